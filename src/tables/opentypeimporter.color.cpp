// The colour step: CPAL palettes, COLR colour layers and the SVG glyph
// documents into the document.
#include <memory>
#include <vector>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/sourcefontfacts.h"
#include "fontdata/unitwarningcollector.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecolr.h"
#include "tables/tablecpal.h"
#include "tables/tablesvg.h"

namespace qm {

TTableCOLR* TOpenTypeImporter::FontTableCOLR() const { return fFontTables.TableAs<TTableCOLR>("COLR"); }

TTableCPAL* TOpenTypeImporter::FontTableCPAL() const { return fFontTables.TableAs<TTableCPAL>("CPAL"); }

TTableSVG* TOpenTypeImporter::FontTableSVG() const { return fFontTables.TableAs<TTableSVG>("SVG "); }

// The palettes have to come first: ImportColorLayers drops a layer whose palette index the font
// does not know.
void TOpenTypeImporter::ImportColor(const TImportStepTables& aStep) {
  ImportPalettes(aStep);
  ImportColorLayers(aStep);
  ImportSVGDocuments(aStep);
}

void TOpenTypeImporter::ImportPalettes(const TImportStepTables& aStep) {
  if (const TTableCPAL* cpal = aStep.Take<TTableCPAL>("CPAL")) {
    fFontContainer.SourceFacts().CPALTypesOrLabels = cpal->HasTypesOrLabels();
    const int64_t colors = int64_t(cpal->Colors.size());
    for (const TCPALPalette& p : cpal->Palettes) {
      // The palette is still added after the warning. The count is taken before the addition, so
      // it is the zero-based number this palette is about to get.
      if (int64_t(p.FirstColorIndex) + cpal->NumPaletteEntries > colors)
        TWarningCollector::AddFmt(QStringLiteral("CPAL palette %d runs past the colour records"),
                                  {fFontContainer.Palettes().Count()});
      TFontPalette* palette = fFontContainer.Palettes().Add();
      for (int32_t i = 0; i < cpal->NumPaletteEntries; ++i) {
        // A palette whose run passes the colour records gets the rest as
        // the foreground's default colour, so every palette keeps its size.
        const int64_t at = int64_t(p.FirstColorIndex) + i;
        // With 10 colour records, a palette of 4 entries starting at record 8 takes records 8 and
        // 9 and then two default colours.
        palette->Add(at < colors ? cpal->Colors[size_t(at)] : TFontPalette::kDefaultForeground);
      }
    }
  }
  // Runs for a font without a CPAL table as well.
  fFontContainer.InitPalette();
}

void TOpenTypeImporter::ImportColorLayers(const TImportStepTables& aStep) {
  const TTableCOLR* colr = aStep.Take<TTableCOLR>("COLR");
  // A version 1 table is kept whole, its base glyph records with it.
  if (!colr || colr->Version() >= 1) return;
  const int64_t layers = int64_t(colr->GlyphLayers.size());
  for (const TColrBaseGlyph& base : colr->BaseGlyphs) {
    if (!fFontContainer.ValidGlyphId(base.GlyphIndex) || base.NumLayers == 0) continue;
    for (int64_t i = base.FirstLayerIndex; i < int64_t(base.FirstLayerIndex) + base.NumLayers; ++i) {
      // A run past the layer list is cut short: first layer 5 with a count of 3 in a list of 6
      // gives layer 5 alone.
      if (i >= layers) break;
      const TColrGlyphLayer& layer = colr->GlyphLayers[size_t(i)];
      // A layer with an unknown glyph or palette index is left out by itself; the others of the
      // glyph keep their order.
      if (fFontContainer.ValidGlyphId(layer.GlyphIndex) && fFontContainer.ValidPaletteId(layer.PaletteIndex))
        fFontContainer.AddColorLayer(base.GlyphIndex, layer.GlyphIndex, layer.PaletteIndex);
    }
  }
}

void TOpenTypeImporter::ImportSVGDocuments(const TImportStepTables& aStep) {
  const TTableSVG* svg = aStep.Take<TTableSVG>("SVG ");
  if (!svg) return;
  // A document that several records share is parsed once.
  std::vector<std::unique_ptr<TSVGGlyphExtractor>> extractors(svg->SVGDocuments.size());
  for (size_t r = 0; r < svg->SVGDocuments.size(); ++r) {
    const TSVGDocument& record = svg->SVGDocuments[r];
    // A record that shares its document uses the slot of the record it points to, a negative
    // SharedWith its own. If record 2 shares with record 0, both use extractor 0, which is built
    // when first needed.
    const size_t owner = record.SharedWith >= 0 ? size_t(record.SharedWith) : r;
    if (!extractors[owner]) extractors[owner] = std::make_unique<TSVGGlyphExtractor>(record.Document);
    TSVGGlyphExtractor& extractor = *extractors[owner];
    // The 32-bit counter lets a range that ends at glyph 65535 finish; a 16-bit one would wrap to
    // 0 and never pass the end.
    for (int32_t id = record.StartGlyphID; id <= record.EndGlyphID; ++id) {
      // Documents already stored stay in place; ImportFont asks again after the colour step and
      // ends the import there.
      if (CheckAbort()) return;
      if (!fFontContainer.ValidGlyphId(id)) continue;
      TMemoryStream& stream = fFontContainer.Items(id)->ColorSVGDocument();
      stream.Clear();
      // When the extractor finds no part for the glyph, the first glyph of the range gets the
      // whole document. For glyphs 10 to 12 that is glyph 10, so the text is not repeated for 11
      // and 12.
      if (!extractor.GlyphDocument(id, stream) && id == record.StartGlyphID)
        stream.WriteBuffer(record.Document.constData(), record.Document.size());
    }
  }
}

}  // namespace qm
