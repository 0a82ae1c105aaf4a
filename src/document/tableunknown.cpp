#include "document/tableunknown.h"

namespace qm {

TTableUnknown* TUnknownTables::TableByTag(const TTag& aTag) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i)->TableTag() == aTag) return Get(i);
  return nullptr;
}

void TUnknownTables::RemoveTable(const TTag& aTag) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Get(i)->TableTag() == aTag) Delete(i);
}

}  // namespace qm
