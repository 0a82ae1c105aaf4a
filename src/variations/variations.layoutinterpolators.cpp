/*
 * Rebuilds a GPOS value record or a set of anchors at a design-space location as the default layer
 * plus scaled deltas, and derives those deltas from the masters. For a master, AddMasterHeader
 * lets the headers gathered so far interpolate a layer at that master's location, then stores only
 * what still differs from the master's own layer. A header therefore depends on the ones added
 * before it, and the order in which masters arrive matters. Values and anchors take the same path,
 * but values are rounded and held to 16 bits while anchor moves stay fractional.
 */
#include "variations/variations.layoutinterpolators.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/utils.numbers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A 16-bit field grown by a sum that may lead out of its range.
int16_t SaturatedAdd(int16_t aValue, double aSum) {
  // The addition runs in 64 bits so that it cannot wrap before the clamp: 32000 plus 1000 gives
  // 33000, which is stored as 32767.
  const int64_t total = int64_t(aValue) + int64_t(std::nearbyint(aSum));
  return int16_t(std::clamp<int64_t>(total, INT16_MIN, INT16_MAX));
}

const TVarTuple& TupleOf(const TBaseLayer* aLayer) {
  // Static, so the returned reference outlives the call; a null layer gets this empty tuple.
  static const TVarTuple kNone;
  return aLayer ? aLayer->GetTuple() : kNone;
}

}  // namespace

// ---------------------------------------------------------------------------
// GPOS values

void TGPOSValueHeader::BuildDeltas(const IVarValueLayer::TAdjustments& aMaster,
                                   const IVarValueLayer::TAdjustments& aInterpolated) {
  // Clearing first makes a second call replace the deltas. The subtraction is done in 32 bits,
  // because two 16-bit values can lie up to 65535 apart.
  fDeltas.Clear();
  for (size_t i = 0; i < aMaster.size(); ++i) fDeltas.Add(int32_t(aMaster[i]) - aInterpolated[i]);
}

void TGPOSValueHeaders::InterpolateFromDeltas(IVarValueLayer& aTarget, bool aAllowExtrapolation) const {
  const TVarTuple& tuple = TupleOf(aTarget.VarBaseLayer());
  // Contributions are summed unrounded over the headers and rounded once at the end: two headers
  // giving 0.4 each add 1, where rounding each by itself would add 0.
  std::array<float, 4> sums{};
  for (const auto& header : fItems) {
    const double s = header->CalcAxisScalar(tuple, aAllowExtrapolation);
    // A scalar of about 0 means the header has no effect at this location.
    if (SameValueLoose(s, 0)) continue;
    for (int32_t i = 0; i < 4 && i < header->fDeltas.Count(); ++i)
      sums[size_t(i)] = float(double(sums[size_t(i)]) + s * double(header->fDeltas[i]));
  }
  const IVarValueLayer* source = DefaultLayer();
  // A copy, so the target may be the default layer itself. Without a default layer the target's
  // present adjustments are the base.
  IVarValueLayer::TAdjustments value = (source ? *source : aTarget).VarAdjustments();
  for (size_t i = 0; i < value.size(); ++i) value[i] = SaturatedAdd(value[i], sums[i]);
  aTarget.SetVarAdjustments(value);
}

// The headers take their default layer from fLayers, not from aLayers, which is empty after the
// move. This relies on fLayers being declared before fGPOSValueHeaders, and aLayers must not be
// null.
TGPOSValueInterpolator::TGPOSValueInterpolator(const TVariationAxes* aVariationAxes,
                                               std::unique_ptr<IVarValueLayers> aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes),
      fLayers(std::move(aLayers)),
      fGPOSValueHeaders(fLayers->VarDefaultLayer()) {}

TGPOSValueInterpolator::~TGPOSValueInterpolator() = default;

TFontMaster* TGPOSValueInterpolator::GetDefaultMaster() const { return fLayers->VarDefaultMaster(); }

void TGPOSValueInterpolator::CollectMasters() { fLayers->CollectVarMasters(fMasters); }

void TGPOSValueInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                             const TVarTuple& aEndTuple) {
  const IVarValueLayer* layer = fLayers->VarLayerAt(&aMaster);
  if (!layer) return;
  const std::unique_ptr<IVarValueLayer> rebuilt = fLayers->NewVarLayer(TupleOf(layer->VarBaseLayer()));
  // Extrapolation is off while deltas are built; only Generate turns it on.
  fGPOSValueHeaders.InterpolateFromDeltas(*rebuilt, false);
  // The header peaks at the master's tuple. If the earlier headers rebuild 130 there and the
  // master holds 135, its delta is 5, not the whole distance from the default.
  auto header = std::make_unique<TGPOSValueHeader>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  header->BuildDeltas(layer->VarAdjustments(), rebuilt->VarAdjustments());
  if (!header->Useless()) fGPOSValueHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Anchors

TCoordinatePoint TAnchorVariationHeaderEx::GetSingleDelta(int32_t aComponentIndex) const {
  if (aComponentIndex < 0 || aComponentIndex >= int32_t(fDeltas.size())) return {};
  return fDeltas[size_t(aComponentIndex)];
}

void TAnchorVariationHeaderEx::BuildDeltas(const IVarAnchorLayer& aMaster, const IVarAnchorLayer& aInterpolated) {
  fDeltas.clear();
  std::vector<TVarAnchorPosition> rebuilt, master;
  aInterpolated.ReadVarAnchors(rebuilt);
  aMaster.ReadVarAnchors(master);
  // An entry is pushed even when an anchor is invalid on either side, so that delta i keeps
  // belonging to anchor i. The master's list may be shorter than the rebuilt one.
  for (size_t i = 0; i < rebuilt.size(); ++i) {
    const TVarAnchorPosition& own = rebuilt[i];
    if (own.Valid && i < master.size() && master[i].Valid)
      fDeltas.push_back({double(master[i].X - own.X), double(master[i].Y - own.Y)});
    else
      fDeltas.push_back({});
  }
}

// True for an empty delta list as well. A delta of (0.4, -0.3) is useless, one of (0.5, 0) is not.
bool TAnchorVariationHeaderEx::Useless() const {
  return std::all_of(fDeltas.begin(), fDeltas.end(),
                     [](const TCoordinatePoint& d) { return std::abs(d.X) < 0.5 && std::abs(d.Y) < 0.5; });
}

// Tells how well P's deltas times aScale stand in for Q's. With a scale of 0.5, P at (10, 4) and Q
// at (6, 2) differ by 1 in x and 0 in y, so the distance is 1. An anchor that P lacks counts as
// (0, 0).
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

void TAnchorVariationHeadersEx::InterpolateFromDeltas(IVarAnchorLayer& aTarget, bool aAllowExtrapolation) const {
  const IVarAnchorLayer* source = DefaultLayer();
  if (!source) return;
  const TVarTuple& tuple = TupleOf(aTarget.VarBaseLayer());
  // One sum per anchor of the default layer; the loop below stops at the shorter of this list and
  // a header's deltas.
  TCoordinatePointList sums(size_t(source->VarAnchorCount()));
  for (const auto& header : fItems) {
    const double s = header->CalcAxisScalar(tuple, aAllowExtrapolation);
    if (SameValueLoose(s, 0)) continue;
    for (size_t i = 0; i < sums.size() && i < header->fDeltas.size(); ++i) {
      sums[i].X += s * header->fDeltas[i].X;
      sums[i].Y += s * header->fDeltas[i].Y;
    }
  }
  // The default layer may be the target itself: copy first, then move.
  if (source != &aTarget) aTarget.AssignVarAnchors(*source);
  aTarget.MoveVarAnchors(sums);
}

// As with the value interpolator, fLayers has to be initialised before the headers that ask it for
// the default layer.
TAnchorLayerInterpolator::TAnchorLayerInterpolator(const TVariationAxes* aVariationAxes,
                                                   std::unique_ptr<IVarAnchorLayers> aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes),
      fLayers(std::move(aLayers)),
      fAnchorVariationHeaders(fLayers->VarDefaultLayer()) {}

TAnchorLayerInterpolator::~TAnchorLayerInterpolator() = default;

TFontMaster* TAnchorLayerInterpolator::GetDefaultMaster() const { return fLayers->VarDefaultMaster(); }

void TAnchorLayerInterpolator::CollectMasters() { fLayers->CollectVarMasters(fMasters); }

void TAnchorLayerInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                               const TVarTuple& aEndTuple) {
  const IVarAnchorLayer* layer = fLayers->VarLayerAt(&aMaster);
  // A master without an anchor layer adds no header.
  if (!layer) return;
  const std::unique_ptr<IVarAnchorLayer> rebuilt = fLayers->NewVarLayer(TupleOf(layer->VarBaseLayer()));
  fAnchorVariationHeaders.InterpolateFromDeltas(*rebuilt, false);
  auto header = std::make_unique<TAnchorVariationHeaderEx>(aStartTuple, aMaster.GetTuple(), aEndTuple, fVariationAxes);
  header->BuildDeltas(*layer, *rebuilt);
  // A master that the earlier headers already rebuild to within half a unit needs no header of its
  // own.
  if (!header->Useless()) fAnchorVariationHeaders.Add(std::move(header));
}

}  // namespace qm
