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
  // The anchor lists and axes of the glyph's font, in one call as each
  // anchor a placement reads asks for them; false for a glyph of no font.
  struct TAnchorLists {
    TAnchorClassList* Classes = nullptr;
    TGlyphAnchors* Anchors = nullptr;
    TVariationAxes* Axes = nullptr;
  };
  virtual bool FontAnchors(TGlyphContainer& aGlyph, TAnchorLists& aLists) = 0;
};

void InstallDecorationFont(IDecorationFont* aFont);
// The installed one; null when none is.
IDecorationFont* DecorationFont();

}  // namespace qm
