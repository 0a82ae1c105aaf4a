// Gives outline's composite layout the font's kerning between base members
// (outline/glyphlayers.composites.h), installed while the units register.
// CMakeLists.txt keeps this unit in every program that links shaping, though
// nothing calls it by name.
#include "foundation/utils.initializer.h"
#include "outline/glyphlayers.composites.h"
#include "shaping/shaping.memberkerning.h"

namespace qm {

namespace {

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still lay out composites.
void MemberKerningInitializer(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) SetMemberPairKerning(&MemberPairKerning);
}

}  // namespace

}  // namespace qm

// The symbol the linker is told to keep (src/shaping/CMakeLists.txt).
extern "C" const bool qm_shaping_member_kerning = qm::RegisterUnitInitializer(&qm::MemberKerningInitializer);
