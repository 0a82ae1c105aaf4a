/*
 * Works out the one GSUB kind a placeholder lookup stands for, folding entry kinds into a
 * subtable's kind and those into the lookup's; sitInvalid ends either fold early.
 */
#include "featurecode/otlf/otlf.compiler.utils.h"

#include "layout/otlf.common.chainedcontext.h"

namespace qm {

std::optional<TGSUBSimpleItemType> CombineCompilerItemTypes(std::optional<TGSUBSimpleItemType> aSoFar,
                                                            TGSUBSimpleItemType aNext) {
  using S = TGSUBSimpleItemType;
  if (aNext == S::sitInvalid) return S::sitInvalid;
  if (!aSoFar) return aNext;
  if (*aSoFar == S::sitInvalid) return S::sitInvalid;
  // Single yields to the other kind from either side: single, ligature, single gives ligature,
  // while ligature followed by multiple falls through to invalid.
  if (aNext == S::sitSingle) return aSoFar;
  if (*aSoFar == S::sitSingle || *aSoFar == aNext) return aNext;
  return S::sitInvalid;
}

TGSUBSimpleItemType TCompilerLookupSub::DetermineItemType() const {
  std::optional<TGSUBSimpleItemType> result;
  for (const TGSUBSimpleItem* item : Items()) {
    result = CombineCompilerItemTypes(result, item->GetItemType());
    if (*result == TGSUBSimpleItemType::sitInvalid) break;
  }
  return result.value_or(TGSUBSimpleItemType::sitSingle);
}

TGSUBSimpleItemType TCompilerLookup::DetermineItemType() const {
  std::optional<TGSUBSimpleItemType> result;
  for (int32_t i = 0; i < SubTables().Count(); ++i) {
    result = CombineCompilerItemTypes(result, Sub(i)->DetermineItemType());
    if (*result == TGSUBSimpleItemType::sitInvalid) break;
  }
  // A lookup without subtables is invalid, but one whose subtable is empty counts as single,
  // because the subtable answers single for no entries.
  return result.value_or(TGSUBSimpleItemType::sitInvalid);
}

// The rules of a context lookup of undecided table; the resolution copies
// them into the chained-context class of the table.
TAbstractFeatureSetLookupSub* TCompilerLookupContext::NewSubTable() {
  return new TGSUBChainedContextLookupSub(FeatureSet(), this);
}

}  // namespace qm
