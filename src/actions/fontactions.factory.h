#pragma once
// Every kind back into its action object: what a caller creates by kind, and
// what a replay makes of the kind stored in its step.
#include <memory>

#include "actions/fontactions.h"

namespace qm {

// The class of the kind, created with the kind and target it is given. A
// kind beyond the list (a damaged or foreign step) raises FontException
// "Unknown action type".
std::unique_ptr<TActionBase> CreateActionByType(TFontContainer* aFontContainer, TActionType aActionType,
                                                TSelectionTarget aTarget);

}  // namespace qm
