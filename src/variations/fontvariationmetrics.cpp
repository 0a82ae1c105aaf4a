/*
 * Gives metrics sets their design-space location, and picks for any layer between a primary
 * master's live metrics and a freshly interpolated pair.
 */
#include "variations/fontvariationmetrics.h"

#include "variations/variations.masters.h"

namespace qm {

namespace {
const TVarTuple& NoTuple() {
  static const TVarTuple empty;
  return empty;
}
}  // namespace

const TVarTuple& TVariationMetricsPrimary::GetTuple() const { return fMaster ? fMaster->GetTuple() : NoTuple(); }
const TVarTuple& TVariationMetricsExPrimary::GetTuple() const { return fMaster ? fMaster->GetTuple() : NoTuple(); }

TMetricsInstance::TMetricsInstance(TFontMasters& aFontMasters, const TBaseLayer& aLayer) {
  TFontMaster* master = nullptr;
  if (aFontMasters.FindByLayer(&aLayer, master) && master->IsPrimary()) {
    // Changes made through Metrics() reach the master itself here, so the master must outlive this
    // instance.
    fMetrics = &master->Metrics();
    fMetricsEx = &master->MetricsEx();
    return;
  }
  // Both sets need their tuple before InterpolateMetrics fills them.
  fOwned = std::make_unique<TVariationMetricsInterpolated>(aLayer.GetTuple());
  fOwnedEx = std::make_unique<TVariationMetricsExInterpolated>(aLayer.GetTuple());
  fMetrics = fOwned.get();
  fMetricsEx = fOwnedEx.get();
  aFontMasters.InterpolateMetrics(*fMetrics, *fMetricsEx);
}

}  // namespace qm
