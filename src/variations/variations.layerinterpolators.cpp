#include "variations/variations.layerinterpolators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.performancemanager.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.accessors.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

const QString kInterpolateTimer = QStringLiteral("fMasters.Interpolateoutlines");

std::vector<TOutlinePath*> PathsOf(const TBaseGlyphLayer& aLayer) {
  std::vector<TOutlinePath*> paths;
  const TOutlineElements& elements = aLayer.Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (TOutlinePath* path = elements[i]->AsPath()) paths.push_back(path);
  return paths;
}

std::vector<TCompositeMember*> MembersOf(const TBaseGlyphLayer& aLayer) {
  std::vector<TCompositeMember*> members;
  const TOutlineElements& elements = aLayer.Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (TOutlineComponent* component = elements[i]->AsComponent()) members.push_back(&component->Component());
  return members;
}

template <class T>
T* ItemOf(const std::vector<T*>& aItems, size_t aIndex) {
  CheckListIndex(int64_t(aIndex), int64_t(aItems.size()));
  return aItems[aIndex];
}

float SmartAt(const TVarCoordinates& aCoordinates, int aIndex) {
  return aIndex < aCoordinates.Count() ? aCoordinates[aIndex] : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// TGlyphLayerInterpolatorEx, TGlyphLayerInterpolatorGen

TGlyphLayerInterpolatorEx::TGlyphLayerInterpolatorEx(const TVariationAxes* aVariationAxes, TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers) {}

TFontMaster* TGlyphLayerInterpolatorEx::GetDefaultMaster() const {
  const TGlyphLayerMaster* main = fLayers ? fLayers->DefaultMaster() : nullptr;
  return main ? main->Master() : nullptr;
}

void TGlyphLayerInterpolatorEx::CollectMasters() {
  if (!fLayers) return;
  for (const auto& layer : *fLayers) {
    auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
    if (!master || master->Ignore() || !master->Master() || !master->Master()->Enabled()) continue;
    fMasters.AddUnique(master->Master());
  }
}

void TGlyphLayerInterpolatorGen::Generate(TGlyphLayerNew& aInstance) {
  aInstance.DoStateChange({TLayerState::lsInterpolating}, {});
  struct TLeave {
    TGlyphLayerNew& fLayer;
    ~TLeave() { fLayer.DoStateChange({}, {TLayerState::lsInterpolating}); }
  } leave{aInstance};
  InterpolateLayer(aInstance);
}

// ---------------------------------------------------------------------------
// TGlyphLayerInterpolator

TGlyphLayerInterpolator::TGlyphLayerInterpolator(const TVariationAxes* aVariationAxes, TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorGen(aVariationAxes, aLayers), fTupleVariationHeaders(aLayers) {}

void TGlyphLayerInterpolator::InterpolateLayer(TBaseGlyphLayer& aLayer) {
  TPerformanceManager::StartTimer(kInterpolateTimer);
  struct TPause {
    ~TPause() { TPerformanceManager::PauseTimer(kInterpolateTimer); }
  } pause;
  fTupleVariationHeaders.InterpolateFromDeltas(aLayer, true);
}

void TGlyphLayerInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                              const TVarTuple& aEndTuple) {
  TGlyphLayerMaster* layer = fLayers->FindByLayer(&aMaster);
  if (!layer || layer->Ignore()) return;
  TGlyphLayerInterpolated rebuilt(fLayers, aMaster.GetTuple(), nullptr);
  if (layer->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines) ||
      !fTupleVariationHeaders.InterpolateFromDeltas(rebuilt, false)) {
    AddIncompatibleHeader(aStartTuple, aMaster.GetTuple(), aEndTuple);
    return;
  }
  AddDeltaHeader(rebuilt, *layer, aStartTuple, aMaster.GetTuple(), aEndTuple);
}

void TGlyphLayerInterpolator::AddIncompatibleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                                    const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeader>(fTupleVariationHeaders.Reference(), aStartTuple, aPeakTuple,
                                                        aEndTuple, fVariationAxes);
  header->SetIncompatible(true);
  fTupleVariationHeaders.Add(std::move(header));
}

void FillOutlineDeltas(TTupleVariationHeader& aHeader, const TBaseGlyphLayer& aRebuilt,
                       const TBaseGlyphLayer& aTarget) {
  TDeltaList& deltas = aHeader.Deltas();
  const std::vector<TOutlinePath*> rebuiltPaths = PathsOf(aRebuilt);
  const std::vector<TOutlinePath*> targetPaths = PathsOf(aTarget);
  for (size_t c = 0; c < rebuiltPaths.size(); ++c) {
    const TContour& rebuilt = rebuiltPaths[c]->Contour();
    const TContour& master = ItemOf(targetPaths, c)->Contour();
    for (int p = 0; p < rebuilt.Count(); ++p) {
      const TCoordinatePoint& r = rebuilt[p]->Coordinate;
      const TCoordinatePoint& m = master[p]->Coordinate;
      deltas.AddDelta(m.X - r.X, m.Y - r.Y);
    }
  }
  const std::vector<TCompositeMember*> rebuiltMembers = MembersOf(aRebuilt);
  const std::vector<TCompositeMember*> targetMembers = MembersOf(aTarget);
  for (size_t j = 0; j < rebuiltMembers.size(); ++j) {
    const TCompositeMember& r = *rebuiltMembers[j];
    const TCompositeMember& m = *ItemOf(targetMembers, j);
    deltas.AddDelta(m.offsetX - r.offsetX, m.offsetY - r.offsetY);
    aHeader.fTransform.push_back(
        {m.xScale - r.xScale, m.yScale - r.yScale, m.scale01 - r.scale01, m.scale10 - r.scale10});
    TVarCoordinates smart;
    const int count = std::max(m.SmartCoordinates().Count(), r.SmartCoordinates().Count());
    for (int k = 0; k < count; ++k)
      smart.Add(SmartAt(m.SmartCoordinates(), k) - SmartAt(r.SmartCoordinates(), k));
    aHeader.fSmartDeltas.push_back(smart);
  }
  const TOutlineMetrics& rm = aRebuilt.Metrics();
  const TOutlineMetrics& mm = aTarget.Metrics();
  deltas.AddDelta(mm.HorizontalOffset() - rm.HorizontalOffset(), 0);
  deltas.AddDelta(mm.IntValueAW() - rm.IntValueAW(), 0);
  deltas.AddDelta(0, mm.VerticalOffset() - rm.VerticalOffset());
  deltas.AddDelta(0, mm.IntValueAH() - rm.IntValueAH());
}

bool SameOutlineStructure(const TBaseGlyphLayer& aA, const TBaseGlyphLayer& aB) {
  const std::vector<TOutlinePath*> pathsA = PathsOf(aA), pathsB = PathsOf(aB);
  if (pathsA.size() != pathsB.size() || MembersOf(aA).size() != MembersOf(aB).size()) return false;
  for (size_t c = 0; c < pathsA.size(); ++c)
    if (pathsA[c]->Contour().Count() != pathsB[c]->Contour().Count()) return false;
  return true;
}

void TGlyphLayerInterpolator::AddDeltaHeader(TBaseGlyphLayer& aInterpolated, TGlyphLayerNew& aMaster,
                                             const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                             const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeader>(fTupleVariationHeaders.Reference(), aStartTuple, aPeakTuple,
                                                        aEndTuple, fVariationAxes);
  FillOutlineDeltas(*header, aInterpolated, aMaster);
  if (!header->Useless()) fTupleVariationHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Advance widths

void TTupleVariationHeaderAdvanceWidth::Apply(TBaseGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const {
  const TBaseLayer* base = aGlyphOutlineLayer.BaseLayer();
  const double s = base ? CalcAxisScalar(base->GetTuple(), aAllowExtrapolation) : 0;
  if (std::abs(s) <= LooseEpsilon) return;
  aGlyphOutlineLayer.Metrics().VFInc(0, s * fDeltaAdvanceWidth, 0, 0);
}

TTupleVariationHeadersAdvanceWidth::TTupleVariationHeadersAdvanceWidth(TGlyphLayers* aLayers) : fLayers(aLayers) {
  if (const TGlyphLayerMaster* main = aLayers ? aLayers->DefaultMaster() : nullptr) SetDefault(main->Master());
}

void TTupleVariationHeadersAdvanceWidth::InterpolateFromDeltas(TBaseGlyphLayer& aGlyphOutlineLayer,
                                                               bool aAllowExtrapolation) const {
  aGlyphOutlineLayer.Outline().Clear();
  if (const TGlyphLayerMaster* main = fLayers ? fLayers->DefaultMaster() : nullptr)
    aGlyphOutlineLayer.Metrics().Assign(main->Metrics());
  for (const auto& header : *this) header->Apply(aGlyphOutlineLayer, aAllowExtrapolation);
}

double TTupleVariationHeadersAdvanceWidth::DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const {
  return std::abs(Items(aIndexQ).fDeltaAdvanceWidth - Items(aIndexP).fDeltaAdvanceWidth * aScale);
}

TGlyphLayerInterpolatorAdvanceWidth::TGlyphLayerInterpolatorAdvanceWidth(const TVariationAxes* aVariationAxes,
                                                                         TGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorEx(aVariationAxes, aLayers), fTupleVariationHeaders(aLayers) {}

void TGlyphLayerInterpolatorAdvanceWidth::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                                          const TVarTuple& aEndTuple) {
  TGlyphLayerMaster* layer = fLayers->FindByLayer(&aMaster);
  if (!layer) return;
  TGlyphLayerInterpolated rebuilt(fLayers, layer->BaseLayer()->GetTuple(), nullptr);
  fTupleVariationHeaders.InterpolateFromDeltas(rebuilt, false);
  AddDeltaHeader(rebuilt, *layer, aStartTuple, aMaster.GetTuple(), aEndTuple);
}

void TGlyphLayerInterpolatorAdvanceWidth::AddDeltaHeader(TBaseGlyphLayer& aInterpolated, TGlyphLayerNew& aMaster,
                                                         const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                                         const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeaderAdvanceWidth>(aStartTuple, aPeakTuple, aEndTuple,
                                                                    fVariationAxes);
  header->fDeltaAdvanceWidth = aMaster.Metrics().IntValueAW() - aInterpolated.Metrics().IntValueAW();
  if (!header->Useless()) fTupleVariationHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Accessors

TGlyphContainer* GlyphOfLayer(const TBaseGlyphLayer& aLayer) {
  return aLayer.Owner() ? aLayer.Owner()->GlyphObject() : nullptr;
}

TFontContainer* FontOfLayer(const TBaseGlyphLayer& aLayer) {
  TGlyphContainer* glyph = GlyphOfLayer(aLayer);
  return glyph ? glyph->FontContainer() : nullptr;
}

TGlyphContainer* GlyphOfLayers(const TGlyphLayers& aLayers) { return aLayers.GlyphObject(); }

TGlyphLayerInterpolator* LayerInterpolatorOf(TGlyphLayers& aLayers) {
  aLayers.ForceInterpolator();
  TObjectEx* object = aLayers.Interpolator();
  if (!object) return nullptr;
  auto* interpolator = dynamic_cast<TGlyphLayerInterpolator*>(object);
  if (!interpolator) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return interpolator;
}

}  // namespace qm
