#pragma once
// What the decoration decomposer asks of the font a decorated layer belongs
// to: the decoration glyphs by name, their layers, the default master, and
// the anchor lists and axes their placement reads. The document implements it
// (document/fontcontainer.decorations.cpp) and installs it while the units
// register; without it no decoration finds its glyph, so none is placed.
#include <QString>

namespace qm {

class TAnchorClassList;
class TBaseLayer;
class TFontContainer;
class TGlyphAnchors;
class TGlyphContainer;
class TGlyphLayers;
class TVariationAxes;

class IDecorationFont {
 public:
  virtual ~IDecorationFont() = default;
  // The glyph of that name in aFont, as the font finds it; null when none.
  virtual TGlyphContainer* GlyphByName(TFontContainer& aFont, const QString& aName) = 0;
  virtual TGlyphLayers& GlyphLayers(TGlyphContainer& aGlyph) = 0;
  virtual const TBaseLayer* DefaultMaster(TFontContainer& aFont) = 0;
  // The glyph's font; null for a glyph of no font.
  virtual TFontContainer* FontOfGlyph(TGlyphContainer& aGlyph) = 0;
  virtual TAnchorClassList& AnchorClasses(TFontContainer& aFont) = 0;
  virtual TGlyphAnchors& Anchors(TFontContainer& aFont) = 0;
  virtual TVariationAxes& VariationAxes(TFontContainer& aFont) = 0;
};

void InstallDecorationFont(IDecorationFont* aFont);
// The installed one; null when none is.
IDecorationFont* DecorationFont();

}  // namespace qm
