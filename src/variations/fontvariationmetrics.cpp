#include "variations/fontvariationmetrics.h"

namespace qm {

namespace {
const TVarTuple& NoTuple() {
  static const TVarTuple empty;
  return empty;
}
}  // namespace

const TVarTuple& TVariationMetricsPrimary::GetTuple() const { return fMaster ? fMaster->GetTuple() : NoTuple(); }
const TVarTuple& TVariationMetricsExPrimary::GetTuple() const { return fMaster ? fMaster->GetTuple() : NoTuple(); }

}  // namespace qm
