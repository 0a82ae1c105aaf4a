#pragma once
// What shaping asks of the font it shapes with beyond its core (the glyphs,
// masters, metrics, shown layer and lookups, read from ShapingDocument()):
// its id, its glyphs by stable id and variation sequence, and a few facts.
// The document's font container implements it. Shaping holds the document's
// glyphs as their cores (outline/glyphcore.h) and reads them directly; a
// record keeps its glyph's class when it takes the glyph, so no lookup asks
// glyph by glyph.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.types.h"
#include "outline/fontcore.h"

namespace qm {

class TBaseLayer;
class TVariationMetrics;

class IShapingFont {
 public:
  virtual ~IShapingFont() = default;

  // ---- the font
  // The document the run shows: its core, which the lookups and readers
  // take, and where the run reads glyphs, masters, metrics and lookups.
  TFontCore* ShapingDocument() const { return fDocument; }
  // The glyph shown for what the font cannot show (null for an empty font),
  // and whether a glyph is it.
  TGlyphCore* FirstGlyph() const { return fDocument->Count() > 0 ? fDocument->Items(0) : nullptr; }
  bool IsFirstGlyph(const TGlyphCore* aGlyph) const {
    const TGlyphCore* first = FirstGlyph();
    return first && aGlyph == first;
  }
  // Distinguishes fonts for caches kept across runs.
  virtual uint32_t ShapingFontId() const = 0;
  virtual bool ShapingIsSymbol() const = 0;
  virtual bool ShapingIncludesVertical() const = 0;
  virtual int32_t ShapingSafeLineHeight(const TVariationMetrics& aActiveMetrics) const = 0;
  // The name the font gives a location: a master's, a named instance's
  // there, else the axes' coordinates.
  virtual QString ShapingLayerName(const TBaseLayer* aLayer) = 0;

  // ---- its glyphs
  // Brings the glyphs' indexes up to date.
  virtual void ShapingUpdateIndexes() = 0;
  virtual bool ShapingGlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph) = 0;
  // The glyph of a variation sequence; null for none.
  virtual TGlyphCore* ShapingVariationGlyph(int32_t aBase, int32_t aSelector) = 0;

 protected:
  explicit IShapingFont(TFontCore* aDocument) : fDocument(aDocument) {}

 private:
  TFontCore* fDocument;
};

}  // namespace qm
