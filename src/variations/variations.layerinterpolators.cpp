/*
 * Turns a glyph's master layers into tuple variation headers and fills layers from those headers.
 * Each master is compared with a scratch layer rebuilt from the headers added so far, and just the
 * remaining difference is stored, so the result depends on the order in which masters arrive. The
 * outline and advance-width interpolators share this scheme, but only the outline one has to deal
 * with masters that cannot be interpolated. The free functions at the end walk from a layer or
 * layer list to its glyph, font or interpolator.
 */
#include "variations/variations.layerinterpolators.h"

#include <cmath>

#include "foundation/utils.performancemanager.h"
#include "variations/variations.accessors.h"
#include "variations/variations.glyphlayers.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

const QString kInterpolateTimer = QStringLiteral("fMasters.Interpolateoutlines");

}  // namespace

// ---------------------------------------------------------------------------
// TGlyphLayerInterpolatorEx, TGlyphLayerInterpolatorGen

TGlyphLayerInterpolatorEx::TGlyphLayerInterpolatorEx(const TVariationAxes* aVariationAxes, IVarGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers) {}

TFontMaster* TGlyphLayerInterpolatorEx::GetDefaultMaster() const {
  return fLayers ? fLayers->VarDefaultMaster() : nullptr;
}

// With a null list nothing is collected and GetDefaultMaster gives null.
void TGlyphLayerInterpolatorEx::CollectMasters() {
  if (fLayers) fLayers->CollectVarMasters(fMasters);
}

// The local guard clears the mark on every way out, also when InterpolateLayer throws. It sets the
// mark to false and does not restore an earlier value, so calls on the same layer must not be
// nested.
void TGlyphLayerInterpolatorGen::Generate(IVarGlyphLayer& aInstance) {
  aInstance.SetVarInterpolating(true);
  struct TLeave {
    IVarGlyphLayer& fLayer;
    ~TLeave() { fLayer.SetVarInterpolating(false); }
  } leave{aInstance};
  InterpolateLayer(aInstance);
}

// ---------------------------------------------------------------------------
// TGlyphLayerInterpolator

TGlyphLayerInterpolator::TGlyphLayerInterpolator(const TVariationAxes* aVariationAxes, IVarGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorGen(aVariationAxes, aLayers), fTupleVariationHeaders(aLayers) {}

void TGlyphLayerInterpolator::InterpolateLayer(IVarGlyphLayer& aLayer) {
  TPerformanceManager::StartTimer(kInterpolateTimer);
  // A destructor pauses the timer, so it does not keep running when the interpolation throws.
  struct TPause {
    ~TPause() { TPerformanceManager::PauseTimer(kInterpolateTimer); }
  } pause;
  fTupleVariationHeaders.InterpolateFromDeltas(aLayer, true);
}

void TGlyphLayerInterpolator::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                              const TVarTuple& aEndTuple) {
  IVarGlyphLayer* layer = fLayers->VarLayerAt(&aMaster);
  if (!layer || layer->VarIgnored()) return;
  // A scratch layer at the master's location, freed on return. The master's own layer is only read
  // for comparison and is not what gets rebuilt.
  const std::unique_ptr<IVarGlyphLayer> rebuilt = fLayers->NewVarLayer(aMaster.GetTuple());
  // There is nothing to subtract from when the layer is flagged itself, or when the headers so far
  // cannot be evaluated at this location. The flag is tested first, which spares the rebuild.
  if (layer->VarOutlinesIncompatible() || !fTupleVariationHeaders.InterpolateFromDeltas(*rebuilt, false)) {
    AddIncompatibleHeader(aStartTuple, aMaster.GetTuple(), aEndTuple);
    return;
  }
  AddDeltaHeader(*rebuilt, *layer, aStartTuple, aMaster.GetTuple(), aEndTuple);
}

// The header is added without the Useless test that AddDeltaHeader makes: it carries no deltas,
// yet has to be in the list to mark its region.
void TGlyphLayerInterpolator::AddIncompatibleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                                    const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeader>(fTupleVariationHeaders.Reference(), aStartTuple, aPeakTuple,
                                                        aEndTuple, fVariationAxes);
  header->SetIncompatible(true);
  fTupleVariationHeaders.Add(std::move(header));
}

// The target is the receiver and the rebuilt layer the argument; swapping them would turn the sign
// of the deltas. Structure is not tested here: AddMasterHeader has already diverted layers flagged
// as incompatible.
void FillOutlineDeltas(TTupleVariationHeader& aHeader, const IVarGlyphLayer& aRebuilt,
                       const IVarGlyphLayer& aTarget) {
  aTarget.AppendDeltasAgainst(aHeader, aRebuilt);
}

bool SameOutlineStructure(const IVarGlyphLayer& aA, const IVarGlyphLayer& aB) { return aA.SameVarStructure(aB); }

void TGlyphLayerInterpolator::AddDeltaHeader(IVarGlyphLayer& aInterpolated, IVarGlyphLayer& aMaster,
                                             const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                             const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeader>(fTupleVariationHeaders.Reference(), aStartTuple, aPeakTuple,
                                                        aEndTuple, fVariationAxes);
  FillOutlineDeltas(*header, aInterpolated, aMaster);
  // A master that the earlier headers already reproduce leaves no useful deltas, and its header is
  // freed here instead of being added.
  if (!header->Useless()) fTupleVariationHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Advance widths

void TTupleVariationHeaderAdvanceWidth::Apply(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const {
  // The layer's location comes from its base layer. Without one the scalar is 0 and the layer is
  // left as it is.
  const TBaseLayer* base = aGlyphOutlineLayer.VarBaseLayer();
  const double s = base ? CalcAxisScalar(base->GetTuple(), aAllowExtrapolation) : 0;
  if (std::abs(s) <= LooseEpsilon) return;
  // The width delta goes in the second argument and the other metrics get 0. With a delta of 40
  // and a scalar of 0.5 the layer's width grows by 20.
  aGlyphOutlineLayer.AddMetricDeltas(0, s * fDeltaAdvanceWidth, 0, 0);
}

TTupleVariationHeadersAdvanceWidth::TTupleVariationHeadersAdvanceWidth(IVarGlyphLayers* aLayers) : fLayers(aLayers) {
  if (TFontMaster* master = aLayers ? aLayers->VarDefaultMaster() : nullptr) SetDefault(master);
}

void TTupleVariationHeadersAdvanceWidth::InterpolateFromDeltas(IVarGlyphLayer& aGlyphOutlineLayer,
                                                               bool aAllowExtrapolation) const {
  // The metrics must be assigned before the loop, because Apply adds to what the layer holds. A
  // default width of 500 with deltas 40 at scalar 0.5 and -10 at scalar 1 gives 500 + 20 - 10 =
  // 510. Without a default layer the assignment is skipped.
  aGlyphOutlineLayer.ClearVarOutline();
  if (const IVarGlyphLayer* main = fLayers ? fLayers->VarDefaultLayer() : nullptr)
    aGlyphOutlineLayer.AssignVarMetrics(*main);
  for (const auto& header : *this) header->Apply(aGlyphOutlineLayer, aAllowExtrapolation);
}

// The result is 0 when Q's delta is exactly P's times aScale: 30 against 60 at scale 0.5 gives |30
// - 30| = 0.
double TTupleVariationHeadersAdvanceWidth::DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const {
  return std::abs(Items(aIndexQ).fDeltaAdvanceWidth - Items(aIndexP).fDeltaAdvanceWidth * aScale);
}

TGlyphLayerInterpolatorAdvanceWidth::TGlyphLayerInterpolatorAdvanceWidth(const TVariationAxes* aVariationAxes,
                                                                         IVarGlyphLayers* aLayers)
    : TGlyphLayerInterpolatorEx(aVariationAxes, aLayers), fTupleVariationHeaders(aLayers) {}

void TGlyphLayerInterpolatorAdvanceWidth::AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple,
                                                          const TVarTuple& aEndTuple) {
  IVarGlyphLayer* layer = fLayers->VarLayerAt(&aMaster);
  if (!layer) return;
  // The scratch layer takes its location from the layer's base layer, which must be set, while the
  // header's peak comes from aMaster. The delta fits only if both give the same location.
  const std::unique_ptr<IVarGlyphLayer> rebuilt = fLayers->NewVarLayer(layer->VarBaseLayer()->GetTuple());
  // No incompatible case is needed: widths can be subtracted whatever the outlines look like.
  fTupleVariationHeaders.InterpolateFromDeltas(*rebuilt, false);
  AddDeltaHeader(*rebuilt, *layer, aStartTuple, aMaster.GetTuple(), aEndTuple);
}

void TGlyphLayerInterpolatorAdvanceWidth::AddDeltaHeader(IVarGlyphLayer& aInterpolated, IVarGlyphLayer& aMaster,
                                                         const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                                         const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TTupleVariationHeaderAdvanceWidth>(aStartTuple, aPeakTuple, aEndTuple,
                                                                    fVariationAxes);
  // Only what the default width and earlier headers do not explain is stored. If they give 600 at
  // this location and the master has 620, the delta is 20; if the master has 600, the header is
  // dropped below.
  header->fDeltaAdvanceWidth = aMaster.VarAdvanceWidth() - aInterpolated.VarAdvanceWidth();
  if (!header->Useless()) fTupleVariationHeaders.Add(std::move(header));
}

// ---------------------------------------------------------------------------
// Accessors

TGlyphCore* GlyphOfLayer(const IVarGlyphLayer& aLayer) {
  IVariationGlyph* glyph = aLayer.VarOwner() ? aLayer.VarOwner()->VarGlyph() : nullptr;
  return glyph ? glyph->VariationGlyphContainer() : nullptr;
}

TFontCore* FontOfLayer(const IVarGlyphLayer& aLayer) {
  IVariationGlyph* glyph = aLayer.VarOwner() ? aLayer.VarOwner()->VarGlyph() : nullptr;
  IVariationFont* font = glyph ? glyph->VariationFont() : nullptr;
  return font ? font->VariationFontContainer() : nullptr;
}

TGlyphCore* GlyphOfLayers(const IVarGlyphLayers& aLayers) {
  IVariationGlyph* glyph = aLayers.VarGlyph();
  return glyph ? glyph->VariationGlyphContainer() : nullptr;
}

// Null means only that the slot gave no object. An object of another class throws, so callers
// cannot mistake it for an empty slot.
TGlyphLayerInterpolator* LayerInterpolatorOf(IVarGlyphLayers& aLayers) {
  TObjectEx* object = aLayers.ForcedVarInterpolator();
  if (!object) return nullptr;
  auto* interpolator = dynamic_cast<TGlyphLayerInterpolator*>(object);
  if (!interpolator) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return interpolator;
}

}  // namespace qm
