/*
 * Installs shaper plans, member kerning and smart-component interpolators by calling their
 * installers in turn.
 */
#include "document/fontmodel.startup.h"

#include "layout/featureset.apply.h"
#include "outline/smartinterpolator.h"
#include "shaping/shaping.plan.h"

namespace qm {

void InstallFontModelServices() {
  InstallShaperPlans();
  InstallMemberKerning();
  InstallSmartComponentInterpolators();
}

}  // namespace qm
