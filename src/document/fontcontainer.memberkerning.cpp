// Gives outline's composite layout the font's kerning between base members
// (outline/glyphlayers.composites.h), installed while the units register.
// The hook passes the document's font and shaping takes the font as shaping
// sees it, so the document, which knows both, installs it. CMakeLists.txt
// keeps this unit in every program that links the document, though nothing
// calls it by name.
#include "document/fontcontainer.h"
#include "foundation/utils.initializer.h"
#include "outline/glyphlayers.composites.h"
#include "shaping/shaping.memberkerning.h"

namespace qm {

namespace {

TMemberKerning FontMemberKerning(TFontCore& aFont, TGlyphCore* aPrevious, TGlyphCore* aGlyph, TBaseLayer* aLayer) {
  return MemberPairKerning(AsFontContainer(aFont), AsGlyphContainer(aPrevious), AsGlyphContainer(aGlyph), aLayer);
}

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still lay out composites.
void MemberKerningInitializer(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) SetMemberPairKerning(&FontMemberKerning);
}

}  // namespace

}  // namespace qm

// The symbol the linker is told to keep (src/document/CMakeLists.txt).
extern "C" const bool qm_document_member_kerning = qm::RegisterUnitInitializer(&qm::MemberKerningInitializer);
