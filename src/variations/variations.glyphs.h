#pragma once
// The document's glyph and font as the variation model reaches them. The
// glyph and font (and outline's cores of them, TGlyphCore and TFontCore)
// sit above the variations, so what the interpolators and the typed
// accessors ask of a glyph or a font goes through these: outline's glyph
// core implements IVariationGlyph, the document's TFontContainer
// IVariationFont. The cores are handed back as opaque pointers.
#include "geometry/geometry.composites.h"

namespace qm {

class IVariationFont;
class TFontCore;
class TGlyphAnchors;
class TGlyphCore;
class TOpenTypeFeatureSet;
class TSmartAxes;

class IVariationGlyph : public IMemberGlyph {
 public:
  // The glyph under its own type, for the typed accessors.
  virtual TGlyphCore* VariationGlyphContainer() = 0;
  // Null for a glyph of no font.
  virtual IVariationFont* VariationFont() const = 0;
  virtual const TSmartAxes& VariationSmartAxes() const = 0;
};

class IVariationFont {
 public:
  virtual ~IVariationFont() = default;
  virtual TFontCore* VariationFontContainer() = 0;
  virtual TOpenTypeFeatureSet& VariationFeatureSet() = 0;
  // The glyphs' anchor sets, which smart components interpolate.
  virtual TGlyphAnchors& VariationGlyphAnchors() = 0;
};

}  // namespace qm
