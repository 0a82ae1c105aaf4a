#include "document/fontmodel.startup.h"

#include "layout/featureset.apply.h"
#include "shaping/shaping.plan.h"
#include "variations/variations.smartinterpolator.h"

namespace qm {

void InstallFontModelServices() {
  InstallShaperPlans();
  InstallMemberKerning();
  InstallSmartComponentInterpolators();
}

}  // namespace qm
