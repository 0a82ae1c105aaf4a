#pragma once
// The colour tables of a desktop export: 'COLR' version 0 (a base glyph's
// stack of layer glyphs, each with a palette entry) and 'CPAL' version 0
// (the document's palettes) in the import's table objects, and 'SVG ' (one
// document per glyph, identical documents stored once, uncompressed).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/tablebase.h"
#include "fontdata/utils.colors.h"
#include "foundation/fontoptions.h"
#include "tables/tablecolr.h"
#include "tables/tablecpal.h"
#include "tables/tablesvg.h"  // ColorToCss, SVGStreamToText, ResolveCssVariables

namespace qm {

class TFontContainer;
class TFontTables;

class TSVGDocumentsTable : public TFontTable {
 public:
  struct TDocument {
    uint16_t Glyph;
    QByteArray Data;
  };

  explicit TSVGDocumentsTable(const TTag& aTableTag = "SVG ");
  void LoadFromStream(TStream& aStream) override;
  // One record per glyph in glyph order; records with equal bytes share one
  // copy of the document.
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return Documents.empty(); }

  void AddDocument(uint16_t aGlyph, const QByteArray& aData) { Documents.push_back({aGlyph, aData}); }

  std::vector<TDocument> Documents;
};

// The palettes of the copy into 'CPAL': the first palette's size is the
// entry count of every palette.
void BuildColorPalettes(TFontContainer& aFont, TTableCPAL& aTable);
// The layer records a version 0 'COLR' can count and index.
constexpr size_t kCOLRMaxLayers = 0xFFFF;

// The colour layers and SVG documents of every glyph of the copy, as the
// colour format asks for them; either table may be absent. A glyph whose
// layers would pass kCOLRMaxLayers stays out of 'COLR' (its SVG document,
// if any, is written); the answer is then the warning for the export
// report, else empty.
QString BuildColorGlyphs(TFontContainer& aFont, TColorFormat aFormat, TTableCOLR* aLayers,
                         TSVGDocumentsTable* aDocuments);
// Drops the colour tables the format leaves out, and all three when neither
// 'COLR' nor 'SVG ' holds anything.
// A COLR table the document keeps as it was read (version 1) needs the
// palettes: aKeptColr keeps CPAL where the format writes COLR.
void RemoveColorTables(TFontTables& aTables, TColorFormat aFormat, bool aKeptColr = false);

}  // namespace qm
