// The font as the decoration decomposer of overlap/ sees it
// (overlap/decorationfont.h), installed while the units register.
// CMakeLists.txt keeps this unit in every program that links the document,
// though nothing calls it by name.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.initializer.h"
#include "layout/featureset.h"
#include "overlap/decorationfont.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

class TDocumentDecorationFont final : public IDecorationFont {
 public:
  TGlyphContainer* GlyphByName(TFontContainer& aFont, const QString& aName) override {
    TGlyphContainer* glyph = nullptr;
    aFont.GlyphByName(aName, glyph);
    return glyph;
  }
  TGlyphLayers& GlyphLayers(TGlyphContainer& aGlyph) override { return aGlyph.Layers(); }
  const TBaseLayer* DefaultMaster(TFontContainer& aFont) override { return aFont.FontMasters().DefaultMaster(); }
  TFontContainer* FontOfGlyph(TGlyphContainer& aGlyph) override { return aGlyph.FontContainer(); }
  TAnchorClassList& AnchorClasses(TFontContainer& aFont) override { return aFont.FeatureSet().AnchorClasses(); }
  TGlyphAnchors& Anchors(TFontContainer& aFont) override { return aFont.FeatureSet().Anchors(); }
  TVariationAxes& VariationAxes(TFontContainer& aFont) override { return aFont.VariationAxes(); }
};

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still decompose decorations.
void DecorationFontInitializer(TInitializerEvent aEvent) {
  static TDocumentDecorationFont font;
  if (aEvent == TInitializerEvent::ieRegister) InstallDecorationFont(&font);
}

}  // namespace

}  // namespace qm

// The symbol the linker is told to keep (src/document/CMakeLists.txt).
extern "C" const bool qm_document_decoration_font = qm::RegisterUnitInitializer(&qm::DecorationFontInitializer);
