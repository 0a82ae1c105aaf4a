/*
 * Hands its initializer over during static initialization; the register event then enters it with
 * its priority, and the finalize event frees the instance.
 */
#include "foundation/utils.performancemanager.h"

namespace qm {

namespace {
const bool gPerformanceManagerRegistered = RegisterUnitInitializer(&PerformanceManagerInitializer);
}  // namespace

void PerformanceManagerInitializer(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) TUnitInitializer::Register(&PerformanceManagerInitializer, 2);
  if (aEvent == TInitializerEvent::ieFinalize) TPerformanceManager::FreeInstance();
}

}  // namespace qm
