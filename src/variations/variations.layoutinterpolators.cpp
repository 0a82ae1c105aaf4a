#include "variations/variations.layoutinterpolators.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/utils.numbers.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// A 16-bit field grown by a sum that may lead out of its range.
int16_t SaturatedAdd(int16_t aValue, double aSum) {
  const int64_t total = int64_t(aValue) + int64_t(std::nearbyint(aSum));
  return int16_t(std::clamp<int64_t>(total, INT16_MIN, INT16_MAX));
}

const TVarTuple& TupleOf(const TBaseLayer* aLayer) {
  static const TVarTuple kNone;
  return aLayer ? aLayer->GetTuple() : kNone;
}

}  // namespace

// ---------------------------------------------------------------------------
// GPOS values

int32_t TGPOSValueHeader::GetSingleValue(TValueFormat aValueFormat) const {
  int32_t index;
  switch (aValueFormat) {
    case TValueFormat::vfXPlaDevice: index = 0; break;
    case TValueFormat::vfYPlaDevice: index = 1; break;
    case TValueFormat::vfXAdvDevice: index = 2; break;
    case TValueFormat::vfYAdvDevice: index = 3; break;
    default: return 0;
  }
  return index < fDeltas.Count() ? fDeltas[index] : 0;
}

void TGPOSValueHeader::BuildDeltas(const TOTGPOSValue& aMaster, const TOTGPOSValue& aInterpolated) {
  fDeltas.Clear();
  fDeltas.Add(int32_t(aMaster.XPlacement) - aInterpolated.XPlacement);
  fDeltas.Add(int32_t(aMaster.YPlacement) - aInterpolated.YPlacement);
  fDeltas.Add(int32_t(aMaster.XAdvance) - aInterpolated.XAdvance);
  fDeltas.Add(int32_t(aMaster.YAdvance) - aInterpolated.YAdvance);
}

void TGPOSValueHeaders::InterpolateFromDeltas(TGPOSValueLayerMaster& aTarget, bool aAllowExtrapolation) const {
  const TVarTuple& tuple = TupleOf(aTarget.BaseLayer());
  std::array<float, 4> sums{};
  for (const auto& header : fItems) {
    const double s = header->CalcAxisScalar(tuple, aAllowExtrapolation);
    if (SameValueLoose(s, 0)) continue;
    for (int32_t i = 0; i < 4 && i < header->fDeltas.Count(); ++i)
      sums[size_t(i)] = float(double(sums[size_t(i)]) + s * double(header->fDeltas[i]));
  }
  TOTGPOSValue& value = aTarget.Value();
  if (const TGPOSValueLayerMaster* source = DefaultLayer()) value.Assign(source->Value());
  value.XPlacement = SaturatedAdd(value.XPlacement, sums[0]);
  value.YPlacement = SaturatedAdd(value.YPlacement, sums[1]);
  value.XAdvance = SaturatedAdd(value.XAdvance, sums[2]);
  value.YAdvance = SaturatedAdd(value.YAdvance, sums[3]);
}

TGPOSValueInterpolator::TGPOSValueInterpolator(const TVariationAxes* aVariationAxes, const TGPOSValueLayers& aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers), fGPOSValueHeaders(aLayers.DefaultMaster()) {}

TFontMaster* TGPOSValueInterpolator::GetDefaultMaster() const {
  const TGPOSValueLayerMasterPrimary* layer = fLayers.DefaultMaster();
  return layer ? layer->Master : nullptr;
}

void TGPOSValueInterpolator::CollectMasters() {
  for (int32_t i = 0; i < fLayers.Count(); ++i) {
    const TGPOSValueLayerMasterPrimary* layer = fLayers.Items(i);
    if (!layer->Ignore && layer->Master && layer->Master->Enabled()) fMasters.AddUnique(layer->Master);
  }
}

void TGPOSValueInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                             const TVarTuple& aEndTuple) {
  const TGPOSValueLayerMasterPrimary* layer = fLayers.FindByLayer(&aMaster);
  if (!layer) return;
  TGPOSValueLayerInterpolated rebuilt(TupleOf(layer->BaseLayer()), fLayers.FeatureSet());
  fGPOSValueHeaders.InterpolateFromDeltas(rebuilt, false);
  auto header = std::make_unique<TGPOSValueHeader>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  header->BuildDeltas(layer->Value(), rebuilt.Value());
  if (!header->Useless()) fGPOSValueHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Anchors

TCoordinatePoint TAnchorVariationHeaderEx::GetSingleDelta(int32_t aComponentIndex) const {
  if (aComponentIndex < 0 || aComponentIndex >= int32_t(fDeltas.size())) return {};
  return fDeltas[size_t(aComponentIndex)];
}

void TAnchorVariationHeaderEx::BuildDeltas(const TVarAnchorLayerMaster& aMaster,
                                           const TVarAnchorLayerMaster& aInterpolated) {
  fDeltas.clear();
  const TOTGPOSAnchorList& rebuilt = aInterpolated.Anchors();
  for (int32_t i = 0; i < rebuilt.Count(); ++i) {
    TOTGPOSAnchor* master = nullptr;
    const TOTGPOSAnchor* own = rebuilt.Item(i);
    if (TOTGPOSAnchor::IsValid(own) && aMaster.Anchors().ValidAnchor(i, master) && TOTGPOSAnchor::IsValid(master)) {
      const TPoint d = master->Diff(*own);
      fDeltas.push_back({double(d.X), double(d.Y)});
    } else {
      fDeltas.push_back({});
    }
  }
}

bool TAnchorVariationHeaderEx::Useless() const {
  return std::all_of(fDeltas.begin(), fDeltas.end(),
                     [](const TCoordinatePoint& d) { return std::abs(d.X) < 0.5 && std::abs(d.Y) < 0.5; });
}

double TAnchorVariationHeadersEx::DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const {
  const TAnchorVariationHeaderEx& q = Items(aIndexQ);
  const TAnchorVariationHeaderEx& p = Items(aIndexP);
  double distance = 0;
  for (size_t i = 0; i < q.fDeltas.size(); ++i) {
    const TCoordinatePoint pd = i < p.fDeltas.size() ? p.fDeltas[i] : TCoordinatePoint{};
    distance = std::max({distance, std::abs(pd.X * aScale - q.fDeltas[i].X), std::abs(pd.Y * aScale - q.fDeltas[i].Y)});
  }
  return distance;
}

void TAnchorVariationHeadersEx::InterpolateFromDeltas(TVarAnchorLayerMaster& aTarget, bool aAllowExtrapolation) const {
  const TVarAnchorLayerMaster* source = DefaultLayer();
  if (!source) return;
  const TVarTuple& tuple = TupleOf(aTarget.BaseLayer());
  TCoordinatePointList sums(size_t(source->Anchors().Count()));
  for (const auto& header : fItems) {
    const double s = header->CalcAxisScalar(tuple, aAllowExtrapolation);
    if (SameValueLoose(s, 0)) continue;
    for (size_t i = 0; i < sums.size() && i < header->fDeltas.size(); ++i) {
      sums[i].X += s * header->fDeltas[i].X;
      sums[i].Y += s * header->fDeltas[i].Y;
    }
  }
  // The default layer may be the target itself: copy first, then move.
  if (source != &aTarget) aTarget.Anchors().Assign(source->Anchors());
  for (size_t i = 0; i < sums.size() && int32_t(i) < aTarget.Anchors().Count(); ++i)
    if (TOTGPOSAnchor* anchor = aTarget.Anchors().Item(int32_t(i))) anchor->Move(sums[i].X, sums[i].Y);
}

TAnchorLayerInterpolator::TAnchorLayerInterpolator(const TVariationAxes* aVariationAxes, const TVarAnchorLayers& aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers), fAnchorVariationHeaders(aLayers.DefaultMaster()) {}

TFontMaster* TAnchorLayerInterpolator::GetDefaultMaster() const {
  const TVarAnchorLayerPrimary* layer = fLayers.DefaultMaster();
  return layer ? layer->Master : nullptr;
}

void TAnchorLayerInterpolator::CollectMasters() {
  for (int32_t i = 0; i < fLayers.Count(); ++i) {
    const TVarAnchorLayerPrimary* layer = fLayers.Items(i);
    if (!layer->Ignore && layer->Master && layer->Master->Enabled() && layer->Anchors().ContainsExistingAnchors())
      fMasters.AddUnique(layer->Master);
  }
}

void TAnchorLayerInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                               const TVarTuple& aEndTuple) {
  const TVarAnchorLayerPrimary* layer = fLayers.FindByLayer(&aMaster);
  if (!layer) return;
  TVarAnchorLayerInterpolated rebuilt(TupleOf(layer->BaseLayer()));
  fAnchorVariationHeaders.InterpolateFromDeltas(rebuilt, false);
  auto header = std::make_unique<TAnchorVariationHeaderEx>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  header->BuildDeltas(*layer, rebuilt);
  if (!header->Useless()) fAnchorVariationHeaders.Add(std::move(header));
}

}  // namespace qm
