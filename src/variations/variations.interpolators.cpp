/*
 * Turns the metrics of the primary masters into headers of deltas from which metrics at other
 * locations are interpolated. Prepare drives the steps through virtual methods, and both metric
 * classes share this path but keep their own header list, based on the default master's values.
 * Each header holds what the earlier headers leave unexplained at its master, so the visiting
 * order decides the deltas. The two functions at the end fetch the finished objects from the
 * masters.
 */
#include "variations/variations.interpolators.h"

#include <algorithm>

#include "variations/fontvariationmetrics.h"
#include "variations/variations.accessors.h"
#include "variations/variations.axes.h"

namespace qm {

// ---------------------------------------------------------------------------
// TGlyphLayerInterpolatorBase

TGlyphLayerInterpolatorBase::TGlyphLayerInterpolatorBase(const TVariationAxes* aVariationAxes)
    : fVariationAxes(aVariationAxes) {}

void TGlyphLayerInterpolatorBase::Prepare() {
  CollectMasters();
  AddMasterHeaders();
  CombineHeaders();
}

// The default master gets no header, because its values are the base the deltas are added to.
// Without a default master the others are visited in collected order. A master for which no start
// and end are found is skipped.
void TGlyphLayerInterpolatorBase::AddMasterHeaders() {
  if (fMasters.Count() == 0) return;
  TFontMaster* origin = GetDefaultMaster();
  TFontMasterReferenceList working;
  for (int i = 0; i < fMasters.Count(); ++i)
    if (fMasters[i] != origin) working.Add(fMasters[i]);
  if (origin) working.SortByOrigin(*origin);
  TVarTuple start, end;
  for (int i = 0; i < working.Count(); ++i)
    if (FindMasterSE(*working[i], start, end)) AddMasterHeader(*working[i], start, end);
}

// The search covers all collected masters, the default one included, not just those already
// visited.
bool TGlyphLayerInterpolatorBase::FindMasterSE(const TFontMaster& aMaster, TVarTuple& aStartTuple,
                                               TVarTuple& aEndTuple) const {
  return fMasters.FindSE(aMaster, aStartTuple, aEndTuple);
}

std::unique_ptr<TVariationRegion> TGlyphLayerInterpolatorBase::MasterRegion(const TFontMaster* aMaster) const {
  if (!aMaster) return nullptr;
  TVarTuple start, end;
  if (!FindMasterSE(*aMaster, start, end)) return nullptr;
  return std::make_unique<TVariationRegion>(start, aMaster->GetTuple(), end, fVariationAxes);
}

// The result is 0 for a null master, a null location and a master without a region alike.
double TGlyphLayerInterpolatorBase::MasterRegionScalar(const TFontMaster* aMaster, const TVarTuple* aTuple) const {
  if (!aMaster || !aTuple) return 0;
  const std::unique_ptr<TVariationRegion> region = MasterRegion(aMaster);
  return region ? region->CalcAxisScalar(*aTuple, false) : 0;
}

// ---------------------------------------------------------------------------
// Font metrics

namespace {

// Null without a default master; the header list is then constructed without base values.
const TVariationMetrics* DefaultMetricsOf(const TFontMasters& aMasters) {
  return aMasters.DefaultMaster() ? &aMasters.DefaultMaster()->Metrics() : nullptr;
}

const TMetricsExtended* DefaultMetricsExOf(const TFontMasters& aMasters) {
  return aMasters.DefaultMaster() ? &aMasters.DefaultMaster()->MetricsEx() : nullptr;
}

// Disabled masters and those that are not primary take no part, neither as headers nor as
// neighbours that bound a region.
void CollectPrimaryMasters(const TFontMasters& aMasters, TFontMasterReferenceList& aList) {
  for (int i = 0; i < aMasters.Count(); ++i) {
    TFontMaster* master = aMasters[i];
    if (master->Enabled() && master->IsPrimary()) aList.AddUnique(master);
  }
}

}  // namespace

TFontMetricsInterpolator::TFontMetricsInterpolator(const TVariationAxes* aVariationAxes, TFontMasters& aMasters)
    : TGlyphLayerInterpolatorBase(aVariationAxes),
      fFontMasters(aMasters),
      fFontMetricsHeaders(DefaultMetricsOf(aMasters)) {}

void TFontMetricsInterpolator::CollectMasters() { CollectPrimaryMasters(fFontMasters, fMasters); }

void TFontMetricsInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                               const TVarTuple& aEndTuple) {
  // Interpolates the headers added so far at this master's location. If they give 520 for a field
  // and the master has 560, the new header stores 560 - 520 = 40. Extrapolation is off here,
  // unlike in Generate.
  TVariationMetricsInterpolated rebuilt(aMaster.GetTuple());
  fFontMetricsHeaders.InterpolateFromDeltas(rebuilt, false);
  auto header = std::make_unique<TFontMetricsHeader>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  // Deltas are added in field order, so the position in fDeltas is the field index.
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i)
    header->fDeltas.Add(aMaster.Metrics().Field(i) - rebuilt.Field(i));
  if (!header->Useless()) fFontMetricsHeaders.Add(std::move(header));
}

TFontMetricsExInterpolator::TFontMetricsExInterpolator(const TVariationAxes* aVariationAxes, TFontMasters& aMasters)
    : TGlyphLayerInterpolatorBase(aVariationAxes),
      fFontMasters(aMasters),
      fFontMetricsExHeaders(DefaultMetricsExOf(aMasters)) {}

void TFontMetricsExInterpolator::CollectMasters() { CollectPrimaryMasters(fFontMasters, fMasters); }

void TFontMetricsExInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                                 const TVarTuple& aEndTuple) {
  // The same remainder method as for the plain metrics, with BuildDeltas taking the differences
  // between the master and the rebuilt values.
  TVariationMetricsExInterpolated rebuilt(aMaster.GetTuple());
  fFontMetricsExHeaders.InterpolateFromDeltas(rebuilt, false);
  auto header = std::make_unique<TFontMetricsExHeader>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  header->BuildDeltas(aMaster.MetricsEx(), rebuilt);
  if (!header->Useless()) fFontMetricsExHeaders.Add(std::move(header));
}

// Null still comes back when the slot is empty after EnsureInterpolators, so callers have to test
// for it. The dynamic_cast turns an object of another class into an exception, not a null result.
TFontMetricsInterpolator* MetricsInterpolatorOf(TFontMasters& aMasters) {
  aMasters.EnsureInterpolators();
  TObjectEx* object = aMasters.Interpolator();
  if (!object) return nullptr;
  auto* interpolator = dynamic_cast<TFontMetricsInterpolator*>(object);
  if (!interpolator) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return interpolator;
}

// Works as MetricsInterpolatorOf does, on the slot for extended metrics.
TFontMetricsExInterpolator* MetricsExInterpolatorOf(TFontMasters& aMasters) {
  aMasters.EnsureInterpolators();
  TObjectEx* object = aMasters.InterpolatorEx();
  if (!object) return nullptr;
  auto* interpolator = dynamic_cast<TFontMetricsExInterpolator*>(object);
  if (!interpolator) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return interpolator;
}

}  // namespace qm
