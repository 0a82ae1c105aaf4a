#include "document/fontmodel.startup.h"

#include "shaping/shaping.plan.h"
#include "variations/variations.smartinterpolator.h"

namespace qm {

void InstallFontModelServices() {
  InstallShaperPlans();
  InstallSmartComponentInterpolators();
}

}  // namespace qm
