#pragma once
// The colour tables of a desktop export: 'COLR' version 0 (a base glyph's
// stack of layer glyphs, each with a palette entry), 'CPAL' version 0 (the
// document's palettes) and 'SVG ' (one document per glyph, identical
// documents stored once).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/tablebase.h"
#include "fontdata/utils.colors.h"
#include "foundation/fontoptions.h"
#include "tables/tablesvg.h"  // ColorToCss, SVGStreamToText, ResolveCssVariables

namespace qm {

class TFontContainer;
class TFontTables;

class TColorLayersTable : public TFontTable {
 public:
  struct TBaseGlyph {
    uint16_t Glyph;
    uint16_t FirstLayer;
    uint16_t NumLayers;
  };
  struct TLayer {
    uint16_t Glyph;
    uint16_t PaletteEntry;  // 0xFFFF: the foreground colour
  };

  explicit TColorLayersTable(const TTag& aTableTag = "COLR");
  // Raises EReadError when the records lie past the table.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return BaseGlyphs.empty(); }

  // Base glyphs in ascending glyph order, as readers search them.
  std::vector<TBaseGlyph> BaseGlyphs;
  std::vector<TLayer> GlyphLayers;
};

class TColorPaletteTable : public TFontTable {
 public:
  explicit TColorPaletteTable(const TTag& aTableTag = "CPAL");
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return Palettes.empty(); }

  void Clear();

  uint16_t NumPaletteEntries = 0;
  // Per palette the index of its first colour record.
  std::vector<uint16_t> Palettes;
  std::vector<TAlphaColor> Colors;
};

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
void BuildColorPalettes(TFontContainer& aFont, TColorPaletteTable& aTable);
// The colour layers and SVG documents of every glyph of the copy, as the
// colour format asks for them; either table may be absent.
void BuildColorGlyphs(TFontContainer& aFont, TColorFormat aFormat, TColorLayersTable* aLayers,
                      TSVGDocumentsTable* aDocuments);
// Drops the colour tables the format leaves out, and all three when neither
// 'COLR' nor 'SVG ' holds anything.
void RemoveColorTables(TFontTables& aTables, TColorFormat aFormat);

}  // namespace qm
