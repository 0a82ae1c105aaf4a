/*
 * Turns a glyph's smart layers into delta headers and uses them to rebuild the glyph at a
 * requested smart location. Prepare picks the default layer, collects its smart layers and adds
 * headers from the nearest location outwards, each holding what the earlier ones leave over;
 * PrepareAnchors then does the same for anchors. GenerateInstance normalises the coordinates,
 * applies the outline headers through InterpolateLayer, and passes interpolated anchors to
 * StoreAnchors. Anchors are matched by slot number throughout, and AnchorSetsInOrder defines that
 * numbering. The layers and anchor sets are held as raw pointers, so they must outlive the
 * prepared state.
 */
#include "outline/smartinterpolator.h"

#include <algorithm>

#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.layers.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.locations.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

namespace {

// The first anchor of the default layer of the set's layers.
bool FirstDefaultAnchor(const TVarAnchorSet& aSet, TOTGPOSAnchor& aAnchor) {
  const TVarAnchorLayerPrimary* layer = aSet.AnchorsLayers().DefaultMaster();
  // On false, aAnchor is left untouched, so callers must test the result before using it.
  if (!layer || layer->Anchors().Count() == 0) return false;
  aAnchor.Assign(*layer->Anchors().Item(0));
  return true;
}

// Anchor aIndex of the layer made a copy of aSource, or a NULL anchor.
void SetAnchor(TVarAnchorLayerMaster& aLayer, int32_t aIndex, const TOTGPOSAnchor* aSource) {
  // A missing anchor still fills its slot, because layers are compared slot by slot and a gap
  // would shift the later ones.
  TOTGPOSAnchor* anchor = aLayer.Anchors().ForceAnchor(aIndex);
  if (aSource)
    anchor->Assign(*aSource);
  else
    anchor->IsNULL = true;
}

}  // namespace

TSmartComponentInterpolator::TSmartComponentInterpolator(const TSmartAxes* aSmartAxes, TGlyphLayers* aLayers,
                                                         TGlyphAnchors* aGlyphAnchors, TFontMaster* aMaster)
    : fSmartAxes(aSmartAxes), fLayers(aLayers), fGlyphAnchors(aGlyphAnchors), fMaster(aMaster) {}

TSmartComponentInterpolator::~TSmartComponentInterpolator() = default;

// Headers are dropped before the default anchor layer and the axes, whose raw pointers they were
// given. The constructor's arguments stay, so Prepare can run again.
void TSmartComponentInterpolator::Invalidate() {
  fPrepared = false;
  fDefaultLayer = nullptr;
  fSmartLayers.clear();
  fSearchTuples.clear();
  fGlyphAnchorSets.clear();
  fExtraAnchorSets.clear();
  fTupleVariationHeaders.reset();
  fAnchorVariationHeaders.reset();
  fDefaultAnchorLayer.reset();
  fVariationAxes.reset();
  fDefaultTuple.reset();
}

TGlyphLayerNew* TSmartComponentInterpolator::MasterLayer() const {
  if (!fLayers) return nullptr;
  // A master without a layer of its own falls back to the default master's layer.
  if (fMaster)
    if (TGlyphLayerMaster* own = fLayers->MasterLayerOf(fMaster)) return own;
  return fLayers->DefaultMaster();
}

// Brings a layer's stored tuple to the current axis count: missing values become 0, the axis
// default, and surplus ones are dropped. With three axes, a stored (0.5) gives (0.5, 0, 0).
TVarTuple TSmartComponentInterpolator::SmartTupleOf(const TGlyphLayerSmart& aLayer) const {
  const TVarTuple& own = const_cast<TGlyphLayerSmart&>(aLayer).SmartTuple();
  const int count = fSmartAxes ? fSmartAxes->Count() : 0;
  TVarTuple tuple;
  for (int i = 0; i < count; ++i) tuple.Add(i < own.Count() ? own[i] : 0.0);
  return tuple;
}

bool TSmartComponentInterpolator::FindSE(const TVarTuple& aTuple, TVarTuple& aStartTuple,
                                         TVarTuple& aEndTuple) const {
  std::vector<const TVarTuple*> candidates;
  candidates.reserve(fSearchTuples.size());
  for (const TVarTuple& tuple : fSearchTuples) candidates.push_back(&tuple);
  return FindDeltaRegion(aTuple, candidates, aStartTuple, aEndTuple);
}

void TSmartComponentInterpolator::Prepare() {
  Invalidate();
  fDefaultLayer = MasterLayer();
  if (fLayers)
    for (const auto& layer : *fLayers) {
      auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get());
      // Smart layers of other masters are skipped, since their deltas would be taken against a
      // different default shape.
      if (smart && (!fDefaultLayer || smart->MasterRef() == fDefaultLayer->MasterRef())) fSmartLayers.push_back(smart);
    }

  const int axisCount = fSmartAxes ? fSmartAxes->Count() : 0;
  fVariationAxes = std::make_unique<TVariationAxes>();
  // The axes mirror the normalised range, so tuples can be used on them without further
  // conversion.
  for (int i = 0; i < axisCount; ++i) {
    TVariationAxis* axis = fVariationAxes->AddVariationAxis();
    axis->minValue = -1;
    axis->defaultValue = 0;
    axis->maxValue = 1;
    axis->axisUsed = true;
  }
  // Created even when no smart layer exists; InterpolateLayer then has nothing to apply and yields
  // the plain default shape.
  fTupleVariationHeaders = std::make_unique<TTupleVariationHeaders>(fLayers);

  if (fDefaultLayer && !fSmartLayers.empty()) {
    fDefaultTuple = std::make_unique<TVarTuple>();
    for (int i = 0; i < axisCount; ++i) fDefaultTuple->Add(0);
    fSearchTuples.push_back(*fDefaultTuple);
    // All locations are gathered before the first header is built, because a region depends on
    // farther layers as well as nearer ones.
    for (const TGlyphLayerSmart* smart : fSmartLayers) fSearchTuples.push_back(SmartTupleOf(*smart));
    // Nearest first; layers at the same distance keep their list order.
    std::stable_sort(fSmartLayers.begin(), fSmartLayers.end(),
                     [this](const TGlyphLayerSmart* a, const TGlyphLayerSmart* b) {
                       return SmartTupleOf(*a).DistanceToDefault() < SmartTupleOf(*b).DistanceToDefault();
                     });
    TVarTuple start, end;
    for (TGlyphLayerSmart* smart : fSmartLayers) {
      const TVarTuple tuple = SmartTupleOf(*smart);
      // A layer without a region, such as one lying at the default location, adds no header.
      if (!FindSE(tuple, start, end)) continue;
      TGlyphLayerInterpolated rebuilt(fLayers, tuple, nullptr);
      // Applies just the headers added so far, so the new one stores the remainder. If they
      // already bring a point from x = 100 to 130 where the smart layer has 150, the header gets
      // 20, not 50. This is why the sort must come first.
      InterpolateLayer(rebuilt, false);
      AddDeltaHeader(rebuilt, *smart, start, tuple, end);
    }
    fTupleVariationHeaders->DoCombineEx();
    PrepareAnchors();
  }
  // Set even when no default layer was found, so GenerateInstance does not prepare again on each
  // call.
  fPrepared = true;
}

bool TSmartComponentInterpolator::InterpolateLayer(TBaseGlyphLayer& aLayer, bool aAllowExtrapolation) const {
  aLayer.Duplicate_C222(fDefaultLayer, false, true);
  bool applied = true;
  if (fTupleVariationHeaders)
    for (const auto& header : *fTupleVariationHeaders)
      if (!header->Apply(aLayer, aAllowExtrapolation)) {
        // Earlier headers may already have moved points and metrics, so a failure clears the
        // outline and restores the metrics instead of leaving a half-applied shape.
        applied = false;
        break;
      }
  if (!applied) {
    aLayer.Outline().Clear();
    if (fDefaultLayer) aLayer.Metrics().Assign(fDefaultLayer->Metrics());
  }
  aLayer.Outline().Elements().Changed();
  return applied;
}

void TSmartComponentInterpolator::AddDeltaHeader(const TBaseGlyphLayer& aInterpolated, const TGlyphLayerSmart& aSmart,
                                                 const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                                 const TVarTuple& aEndTuple) {
  // A smart layer that does not match the default shape is left out.
  if (!SameOutlineStructure(aInterpolated, aSmart)) return;
  auto header = std::make_unique<TTupleVariationHeader>(fTupleVariationHeaders->Reference(), aStartTuple,
                                                        aPeakTuple, aEndTuple, fVariationAxes.get());
  FillOutlineDeltas(*header, aInterpolated, aSmart);
  // The header keeps using fVariationAxes, which therefore has to live as long as the header list.
  if (!header->Useless()) fTupleVariationHeaders->Add(std::move(header));
}

// Relies on Prepare having set fDefaultLayer, filled fSearchTuples and sorted fSmartLayers.
// Without glyph anchors it returns before creating any anchor headers, which GenerateInstance
// checks for.
void TSmartComponentInterpolator::PrepareAnchors() {
  if (!fGlyphAnchors) return;
  TGlyphCore* glyph = fLayers ? GlyphOfLayers(*fLayers) : nullptr;
  TVarAnchorSetList* sets = nullptr;
  if (TAnchorContainer* container = glyph ? fGlyphAnchors->ByGlyph(glyph) : nullptr)
    sets = &container->VarAnchorSetList();
  if (sets)
    for (const auto& set : *sets) fGlyphAnchorSets.push_back(set.get());
  const int32_t n = int32_t(fGlyphAnchorSets.size());

  fDefaultAnchorLayer = std::make_unique<TVarAnchorLayerPrimary>(fDefaultLayer->MasterRef());
  const TBaseLayer* base = fDefaultLayer->BaseLayer();
  for (int32_t i = 0; i < n; ++i) {
    const std::unique_ptr<TVarAnchorLayerInstance> instance =
        fGlyphAnchorSets[size_t(i)]->AnchorsLayers().InstanceNeededEx(base);
    // This refers into instance, so the anchor must be copied before instance goes out of scope.
    const TOTGPOSAnchorList& anchors = instance->Anchors();
    SetAnchor(*fDefaultAnchorLayer, i, anchors.Count() > 0 ? anchors.Item(0) : nullptr);
  }

  // A set is identified by its anchor class and mark together; the same class with another mark is
  // a separate set.
  const auto inGlyph = [&](const TVarAnchorSet& aSet) {
    return sets && sets->FindAnchorSet(aSet.AnchorClass, aSet.Mark) != nullptr;
  };
  const auto inExtras = [&](const TVarAnchorSet& aSet) {
    return std::any_of(fExtraAnchorSets.begin(), fExtraAnchorSets.end(), [&](const TVarAnchorSet* aExtra) {
      return aExtra->AnchorClass == aSet.AnchorClass && aExtra->Mark == aSet.Mark;
    });
  };
  // Walks the full layer list rather than fSmartLayers. When several layers carry the same extra
  // set, the first in list order supplies its default anchor.
  for (const auto& layer : *fLayers) {
    auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get());
    TVarAnchorSetList* own = smart ? smart->GetAnchors() : nullptr;
    if (!own) continue;
    for (const auto& set : *own) {
      if (!set->AnchorClass || inGlyph(*set) || inExtras(*set)) continue;
      fExtraAnchorSets.push_back(set.get());
      TOTGPOSAnchor first;
      const bool found = FirstDefaultAnchor(*set, first);
      // The set has just been appended, hence the -1: with n = 2 glyph sets, the first extra set
      // takes slot 2 + 1 - 1 = 2.
      SetAnchor(*fDefaultAnchorLayer, n + int32_t(fExtraAnchorSets.size()) - 1, found ? &first : nullptr);
    }
  }

  fAnchorVariationHeaders = std::make_unique<TAnchorVariationHeadersEx>(fDefaultAnchorLayer.get());
  const std::vector<TVarAnchorSet*> order = AnchorSetsInOrder();
  TVarTuple start, end;
  for (TGlyphLayerSmart* smart : fSmartLayers) {
    TVarAnchorSetList* own = smart->GetAnchors();
    const TVarTuple tuple = SmartTupleOf(*smart);
    if (!own || own->IsEmpty() || !FindSE(tuple, start, end)) continue;
    TVarAnchorLayerInterpolated peak(tuple);
    for (size_t k = 0; k < order.size(); ++k) {
      TOTGPOSAnchor first;
      const TVarAnchorSet* match = own->FindAnchorSet(order[k]->AnchorClass, order[k]->Mark);
      // A set this layer lacks peaks at the default anchor, not at the rebuilt one. If earlier
      // headers move x from 300 to 320 here, this header gets -20 and brings it back.
      if (match && FirstDefaultAnchor(*match, first))
        SetAnchor(peak, int32_t(k), &first);
      else
        SetAnchor(peak, int32_t(k), fDefaultAnchorLayer->Anchors().FindAnchor(int32_t(k)));
    }
    TVarAnchorLayerInterpolated rebuilt(tuple);
    fAnchorVariationHeaders->InterpolateFromDeltas(rebuilt, false);
    AddAnchorDeltaHeader(rebuilt, peak, start, tuple, end);
  }
  fAnchorVariationHeaders->DoCombineEx();
}

void TSmartComponentInterpolator::AddAnchorDeltaHeader(const TVarAnchorLayerMaster& aInterpolated,
                                                       const TVarAnchorLayerMaster& aPeak, const TVarTuple& aStartTuple,
                                                       const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple) {
  auto header = std::make_unique<TAnchorVariationHeaderEx>(aStartTuple, aPeakTuple, aEndTuple, fVariationAxes.get());
  // The peak comes first here, whereas FillOutlineDeltas takes the interpolated layer first.
  header->BuildDeltas(aPeak, aInterpolated);
  if (!header->Useless()) fAnchorVariationHeaders->Add(std::move(header));
}

// Slot k of the default, peak and rebuilt anchor layers belongs to entry k of this list, so
// changing the order means changing all its users together.
std::vector<TVarAnchorSet*> TSmartComponentInterpolator::AnchorSetsInOrder() const {
  std::vector<TVarAnchorSet*> order = fGlyphAnchorSets;
  order.insert(order.end(), fExtraAnchorSets.begin(), fExtraAnchorSets.end());
  return order;
}

std::unique_ptr<TGlyphLayerSmart> TSmartComponentInterpolator::GenerateInstance(
    const TVarCoordinates& aSmartCoordinates) {
  if (!fPrepared) Prepare();
  auto instance = std::make_unique<TGlyphLayerSmart>(fLayers);
  if (!fDefaultLayer) return instance;
  // The master has to be set before StoreAnchors, which files the anchors under aSmart.Master().
  if (const TBaseLayer* base = fDefaultLayer->BaseLayer(); base && base->IsMaster())
    instance->SetMaster(const_cast<TBaseLayer*>(base)->AsMaster());
  instance->Duplicate_C222(fDefaultLayer, false, true);

  // Without smart axes the tuple is empty.
  const TVarTuple tuple = fSmartAxes ? fSmartAxes->NormalizeTuple(aSmartCoordinates) : TVarTuple();
  TGlyphLayerInterpolated interpolated(fLayers, tuple, nullptr);
  // A failed interpolation leaves the layer empty with the default metrics.
  InterpolateLayer(interpolated, true);
  instance->Duplicate_C222(&interpolated, false, true);

  if (fAnchorVariationHeaders && fAnchorVariationHeaders->Count() > 0) {
    TVarAnchorLayerInterpolated anchors(tuple);
    // Extrapolation is allowed here, as for the outline, so both follow coordinates beyond the
    // outermost layers; while preparing it is off.
    fAnchorVariationHeaders->InterpolateFromDeltas(anchors, true);
    StoreAnchors(anchors, *instance);
  }
  return instance;
}

void TSmartComponentInterpolator::StoreAnchors(const TVarAnchorLayerMaster& aInterpolated,
                                               TGlyphLayerSmart& aSmart) const {
  TVarAnchorSetList* own = aSmart.GetAnchors();
  if (!own) return;
  // Anchors copied along with the layer are removed first, so that just the rebuilt sets remain.
  own->Clear();
  if (!fGlyphAnchors) return;
  const TOTGPOSAnchorList& rebuilt = aInterpolated.Anchors();
  int32_t next = 0;
  for (TVarAnchorSet* source : AnchorSetsInOrder()) {
    TVarAnchorSet* set = own->ForceAnchorSet(source->AnchorClass, source->Mark);
    TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(aSmart.Master());
    // next advances once per set and so stays in step with the slots; sets past the end of the
    // rebuilt list get a layer but no anchor.
    if (next < rebuilt.Count()) layer->Anchors().ForceAnchor(0)->Assign(*rebuilt.Item(next++));
  }
}

void InstallSmartComponentInterpolators() {
  SetSmartInterpolatorFactory([](TGlyphLayers& aLayers, TFontMaster* aMaster) {
    std::unique_ptr<ISmartComponentInterpolator> result;
    IVariationGlyph* glyph = aLayers.VarGlyph();
    // Layers without a variation glyph get a null interpolator. A glyph without a font still gets
    // one, but its anchors are not interpolated.
    if (!glyph) return result;
    IVariationFont* font = glyph->VariationFont();
    auto interpolator = std::make_unique<TSmartComponentInterpolator>(
        &glyph->VariationSmartAxes(), &aLayers, font ? &font->VariationGlyphAnchors() : nullptr, aMaster);
    interpolator->Prepare();
    result = std::move(interpolator);
    return result;
  });
}

}  // namespace qm
