#pragma once
// What shaping asks of the font it shapes with: its glyphs by code point,
// stable id and definition, the layer it is shown at, its masters, metrics
// and lookups. The document's font container implements it. Shaping holds
// the document's glyphs as their cores (outline/glyphcore.h) and reads them
// directly; a record keeps its glyph's class when it takes the glyph, so no
// lookup asks glyph by glyph.
#include <QString>
#include <cstdint>

#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TFontCore;
class TFontMasters;
class TGlobalMetrics;
class TGlyphCore;
class TGlyphLayers;
class TOpenTypeFeatureSet;
class TVariationMetrics;

class IShapingFont {
 public:
  virtual ~IShapingFont() = default;

  // ---- the font
  // The document the run shows (the handle the lookups and readers take).
  virtual TFontCore* ShapingDocument() = 0;
  // Distinguishes fonts for caches kept across runs.
  virtual uint32_t ShapingFontId() const = 0;
  virtual bool ShapingIsSymbol() const = 0;
  virtual bool ShapingIncludesVertical() const = 0;
  // The font is being changed on another thread: draw nothing of it.
  virtual bool ShapingIsMutating() const = 0;
  virtual TGlobalMetrics& ShapingGlobalMetrics() = 0;
  virtual int32_t ShapingSafeLineHeight(const TVariationMetrics& aActiveMetrics) const = 0;
  virtual TBaseLayerInstance& ShapingLayerInstance() = 0;
  virtual TFontMasters& ShapingFontMasters() = 0;
  virtual TOpenTypeFeatureSet& ShapingFeatureSet() = 0;

  // ---- its glyphs
  virtual int32_t ShapingGlyphCount() const = 0;
  virtual TGlyphCore* ShapingGlyphAt(int32_t aIndex) const = 0;
  // Brings the glyphs' indexes up to date.
  virtual void ShapingUpdateIndexes() = 0;
  virtual bool ShapingGlyphByCodepoint(int64_t aCodePoint, TGlyphCore*& aGlyph) = 0;
  // A glyph name, "uniXXXX" or another definition the document resolves.
  virtual bool ShapingGlyphFromDefinition(const QString& aText, TGlyphCore*& aGlyph) = 0;
  virtual bool ShapingGlyphFromStableId(int64_t aStableId, TGlyphCore*& aGlyph) = 0;
  // The glyph of a variation sequence; nil for none.
  virtual TGlyphCore* ShapingVariationGlyph(int32_t aBase, int32_t aSelector) = 0;
};

}  // namespace qm
