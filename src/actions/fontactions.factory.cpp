/*
 * Makes a new action object from its kind number by indexing a table of constructor functions
 * generated from the kind list, so the table order is the order of that list.
 */
#include "actions/fontactions.factory.h"

#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.generic.h"
#include "actions/fontactions.kinds.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

namespace {

using TMaker = std::unique_ptr<TActionBase> (*)(TFontContainer*, TActionType, TSelectionTarget);

template <class TAction>
std::unique_ptr<TActionBase> Make(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget) {
  // All action classes in the list need this same three-argument constructor.
  return std::make_unique<TAction>(aFontContainer, aActionType, aTarget);
}

constexpr TMaker kMakers[] = {
#define QM_ACTION_KIND_MAKER(Kind, Class, Parent, Caption) &Make<Class>,
    QM_ACTION_KINDS(QM_ACTION_KIND_MAKER)
#undef QM_ACTION_KIND_MAKER
};
// A list and a count that disagree stop the build here, before a kind could index past the table.
static_assert(sizeof(kMakers) / sizeof(kMakers[0]) == kActionTypeCount);

}  // namespace

std::unique_ptr<TActionBase> CreateActionByType(TFontContainer* aFontContainer, TActionType aActionType,
                                                TSelectionTarget aTarget) {
  const int kind = int(aActionType);
  if (kind < 0 || kind >= kActionTypeCount) throw FontException(QStringLiteral("Unknown action type"));
  return kMakers[kind](aFontContainer, aActionType, aTarget);
}

}  // namespace qm
