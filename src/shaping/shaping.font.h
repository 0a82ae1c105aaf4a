#pragma once
// What shaping asks of the font it shapes with: its glyphs by code point,
// stable id and definition, the layer it is shown at, its masters, metrics
// and lookups, and what a record needs of each of its glyphs. The document's
// font container implements it. Shaping holds the document's glyphs as
// handles (TGlyphContainer*) that it hands through to the lookups and to
// whoever reads the run, and asks about them through IShapingGlyphs; a
// record reads what the lookups look at once, when it takes its glyph, so
// no pass asks glyph by glyph.
#include <QString>
#include <cstdint>

#include "fontdata/fontdata.types.h"

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TFontContainer;
class TFontMasters;
class TGlobalMetrics;
class TGlyphContainer;
class TGlyphLayers;
class TOpenTypeFeatureSet;
class TVariationMetrics;

class IShapingFont {
 public:
  virtual ~IShapingFont() = default;

  // ---- the font
  // The document the run shows (the handle the lookups and readers take).
  virtual TFontContainer* ShapingDocument() = 0;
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
  virtual TGlyphContainer* ShapingGlyphAt(int32_t aIndex) const = 0;
  // Brings the glyphs' indexes up to date.
  virtual void ShapingUpdateIndexes() = 0;
  virtual bool ShapingGlyphByCodepoint(int64_t aCodePoint, TGlyphContainer*& aGlyph) = 0;
  // A glyph name, "uniXXXX" or another definition the document resolves.
  virtual bool ShapingGlyphFromDefinition(const QString& aText, TGlyphContainer*& aGlyph) = 0;
  virtual bool ShapingGlyphFromStableId(int64_t aStableId, TGlyphContainer*& aGlyph) = 0;
  // The glyph of a variation sequence; nil for none.
  virtual TGlyphContainer* ShapingVariationGlyph(int32_t aBase, int32_t aSelector) = 0;
};

// What shaping asks of one of the document's glyphs it holds (aGlyph never
// nil). The document installs its answers while its units register: a record
// may hold a glyph outside any run, where no IShapingFont is at hand.
class IShapingGlyphs {
 public:
  virtual ~IShapingGlyphs() = default;
  virtual const QString& GlyphNameOf(const TGlyphContainer* aGlyph) const = 0;
  virtual int64_t GlyphStableIdOf(const TGlyphContainer* aGlyph) const = 0;
  virtual int32_t GlyphIndexOf(const TGlyphContainer* aGlyph) const = 0;
  virtual int32_t GlyphFirstCodePointOf(const TGlyphContainer* aGlyph) const = 0;
  virtual int32_t GlyphPreferredCodePointOf(TGlyphContainer* aGlyph) = 0;
  // The class set on the glyph, and the one it is used with (the computed
  // one for an automatic class).
  virtual TGlyphOpenTypeType GlyphOTTypeOf(const TGlyphContainer* aGlyph) const = 0;
  virtual TGlyphOpenTypeType GlyphOTTypeUsedOf(const TGlyphContainer* aGlyph) const = 0;
  virtual TGlyphLayers& GlyphLayersOf(const TGlyphContainer* aGlyph) = 0;
  // The glyph's own document is being changed on another thread.
  virtual bool GlyphFontIsMutating(const TGlyphContainer* aGlyph) const = 0;
  // The default master of the glyph's own document; nil without one.
  virtual const TBaseLayer* GlyphDefaultLayerOf(const TGlyphContainer* aGlyph) = 0;
  virtual TGlyphDrawMode GlyphDrawModeOf(const TGlyphContainer* aGlyph, TGlyphDrawMode aMode) const = 0;
  // The glyphs of its colour layers, bottom first (nil entries kept).
  virtual int32_t GlyphColorCountOf(const TGlyphContainer* aGlyph) const = 0;
  virtual TGlyphContainer* GlyphColorMemberOf(const TGlyphContainer* aGlyph, int32_t aIndex) const = 0;
};

// Set by the document (the same answers each time).
void SetShapingGlyphs(IShapingGlyphs* aGlyphs);
// Only asked about a glyph, and every glyph comes of the document, which set them.
IShapingGlyphs& ShapingGlyphs();

}  // namespace qm
