/*
 * Holds the GPOS adjustment of a rule as one value layer per font master and works out values for
 * places that have no layer. Layers are found by the address of their master, and the default
 * master's layer serves as the reference for formats, resets and fallbacks. Streams, font value
 * records and other sets fill the list; ForceMaster, ForceDefault, ForceIntersections and
 * Reinterpolate fill or refresh it by interpolation. Interpolation goes through
 * PreparedInterpolator and Generate, which fall back to the default value when the font has no
 * axes. Methods that change which layers exist report it through LayoutEdited.
 */
#include "layout/otlf.gpos.values.h"

#include <cstdlib>
#include <utility>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.objects.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.masters.h"

// Per-master value layers

namespace qm {

const TBaseLayer* TGPOSValueLayerMasterPrimary::BaseLayer() const { return Master; }

// Copies the master and the value only; the Ignore mark of this layer stays as it is.
void TGPOSValueLayerMasterPrimary::Assign(const TGPOSValueLayerMasterPrimary& aSource) {
  Master = aSource.Master;
  Value().Assign(aSource.Value());
}

// Stands at a free place in the design space: it owns an interpolated layer made from the tuple
// instead of pointing to a font master.
TGPOSValueLayerIntermediate::TGPOSValueLayerIntermediate(const TVarTuple& aTuple,
                                                         const TOpenTypeFeatureSet* aFeatureSet)
    : TGPOSValueLayerMaster(aFeatureSet), fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

TGPOSValueLayerIntermediate::~TGPOSValueLayerIntermediate() = default;

const TBaseLayer* TGPOSValueLayerIntermediate::BaseLayer() const { return fLayer.get(); }

TFontMasters* TGPOSValueLayers::Masters() const { return fFeatureSet ? fFeatureSet->FontMasters() : nullptr; }

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return &fItems[size_t(aIndex)];
}

void TGPOSValueLayers::Delete(int32_t aIndex) {
  // Checked before the edit is reported, so a bad index does not count as a change.
  CheckListIndex(aIndex, Count());
  LayoutEdited(FeatureSet());
  fItems.Erase(size_t(aIndex));
}

void TGPOSValueLayers::SaveToStreamQM14(TStream& aStream) const {
  WriteInt32(aStream, Count());
  for (const auto& layer : fItems) {
    // Masters are stored by their place in the font's list, so that list must be in the same order
    // when the layers are read back.
    WriteInt32(aStream, layer.Master ? layer.Master->ItemIndex() : -1);
    layer.Value().SaveToStreamQM14(aStream);
  }
}

void TGPOSValueLayers::LoadFromStreamQM14(TStream& aStream) {
  Clear();
  const int32_t count = ReadCheckedCount(aStream, 12, "value layer");
  TFontMasters* masters = Masters();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    // Stored layers cannot be placed without masters, so the first one raises the index error; a
    // count of zero passes.
    if (!masters) RaiseListIndexError(index);
    // An index that occurs twice leads to the same layer, and the later value replaces the earlier
    // one.
    TGPOSValueLayerMasterPrimary* layer = ForceMaster(masters->Items(index));
    layer->Value().LoadFromStreamQM14(aStream);
  }
}

void TGPOSValueLayers::LoadFromStreamQM13(TStream& aStream) {
  TOTGPOSValue value;
  value.LoadFromStreamQM14(aStream);
  TFontMasters* masters = Masters();
  AddMaster(masters ? masters->DefaultMaster() : nullptr)->Value().Assign(value);
}

void TGPOSValueLayers::Assign(const TGPOSValueLayers& aSource) {
  // Needed because Clear would otherwise empty the source as well.
  if (&aSource == this) return;
  Clear();
  TFontMasters* masters = Masters();
  TFontMasters* sourceMasters = aSource.Masters();
  // The list has already been cleared, so a set without masters ends up empty.
  if (!masters) return;
  const bool sameSet = aSource.fFeatureSet == fFeatureSet;
  // Between two fonts of one master each, the value carries over whatever the masters are called.
  if (!sameSet && masters->Count() == 1 && sourceMasters && sourceMasters->Count() == 1 && aSource.Count() == 1) {
    ForceMaster(masters->DefaultMaster())->Value().Assign(std::as_const(aSource.fItems).Front().Value());
    return;
  }
  for (const auto& source : aSource.fItems) {
    // A master of this font is itself (another set of the font shares its
    // masters, named or not); a copy of the font has its masters at the same
    // places; another font's master is the one of its name.
    TFontMaster* found = nullptr;
    if (!masters->FindByLayer(source.Master, found) && !sameSet && source.Master) {
      const int index = sourceMasters ? sourceMasters->IndexOf(source.Master) : -1;
      // Place and name must both agree: a source master "Bold" at index 2 takes master 2 here only
      // if that is "Bold" too, otherwise the name is searched for.
      if (index >= 0 && index < masters->Count() && masters->Items(index)->Name() == source.Master->Name())
        found = masters->Items(index);
      else
        masters->FindByName(source.Master->Name(), found);
    }
    // Values of masters with no counterpart in this font are dropped.
    if (found) ForceMaster(found)->Value().Assign(source.Value());
  }
}

void TGPOSValueLayers::DeleteVarLayers() {
  TFontMasters* masters = Masters();
  const TFontMaster* defaultMaster = masters ? masters->DefaultMaster() : nullptr;
  LayoutEdited(FeatureSet());
  // Without a master list the default is null, so just the layers without a master remain.
  fItems.EraseIf([defaultMaster](const auto& layer) { return layer.Master != defaultMaster; });
}

void TGPOSValueLayers::DeleteMaster(const TFontMaster* aFontMaster) {
  LayoutEdited(FeatureSet());
  fItems.EraseIf([aFontMaster](const auto& layer) { return layer.Master == aFontMaster; });
}

void TGPOSValueLayers::LayersToDefault() {
  const TGPOSValueLayerMasterPrimary* reference = DefaultMaster();
  if (!reference) return;
  // Copied out first, because the reference is itself one of the layers written below.
  const TOTGPOSValue value = [&] {
    TOTGPOSValue v;
    v.Assign(reference->Value());
    return v;
  }();
  for (auto& layer : fItems) layer.Value().Assign(value);
}

// Leaves one layer for the default master, unlike Clear, which leaves none.
void TGPOSValueLayers::SetEmpty() {
  Clear();
  TFontMasters* masters = Masters();
  AddMaster(masters ? masters->DefaultMaster() : nullptr);
}

TValueFormats TGPOSValueLayers::GetValueFormats() const {
  const TGPOSValueLayerMasterPrimary* reference = DefaultMaster();
  if (!reference) return {};
  const TOTGPOSValue& base = reference->Value();
  TValueFormats formats = base.ValueFormats();
  // A field needs a device entry once any master departs from the default: XAdvance 50 in the
  // default and 60 in another master adds vfXAdvDevice. The default layer is compared with itself,
  // which adds nothing.
  for (const auto& layer : std::as_const(fItems)) {
    const TOTGPOSValue& v = layer.Value();
    if (v.XPlacement != base.XPlacement) formats.Include(TValueFormat::vfXPlaDevice);
    if (v.YPlacement != base.YPlacement) formats.Include(TValueFormat::vfYPlaDevice);
    if (v.XAdvance != base.XAdvance) formats.Include(TValueFormat::vfXAdvDevice);
    if (v.YAdvance != base.YAdvance) formats.Include(TValueFormat::vfYAdvDevice);
  }
  return formats;
}

bool TGPOSValueLayers::Matches(const TGPOSValueLayers& aOther) const {
  if (Count() != aOther.Count()) return false;
  // Layers are compared by position, so equal layers in another order do not match.
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TGPOSValueLayerMasterPrimary& own = std::as_const(fItems)[i];
    const TGPOSValueLayerMasterPrimary& other = std::as_const(aOther.fItems)[i];
    const TBaseLayer* a = own.BaseLayer();
    const TBaseLayer* b = other.BaseLayer();
    if (!a || !b) {
      // One layer without a master matches only another without one.
      if (a != b) return false;
    } else if (!a->GetTuple().Equals(b->GetTuple())) {
      return false;
    }
    if (!own.Value().Matches(&other.Value())) return false;
  }
  return true;
}

void TGPOSValueLayers::ClearValues() {
  for (auto& layer : fItems) layer.Clear();
}

// Appends without looking for an existing layer of this master; ForceMaster is the one that looks
// first.
TGPOSValueLayerMasterPrimary* TGPOSValueLayers::AddMaster(TFontMaster* aMaster) {
  LayoutEdited(FeatureSet());
  return &fItems.Emplace(aMaster, fFeatureSet);
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::FindByLayer(const TBaseLayer* aLayer) const {
  for (auto& layer : fItems)
    if (static_cast<const TBaseLayer*>(layer.Master) == aLayer) return &layer;
  return nullptr;
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::DefaultMaster() const {
  if (fItems.empty()) return nullptr;
  TFontMasters* masters = Masters();
  if (masters)
    for (auto& layer : fItems)
      if (layer.Master == masters->DefaultMaster()) return &layer;
  // With no layer for the default master, the first layer stands in, so the result is null only
  // for an empty list.
  return &fItems.Front();
}

bool TGPOSValueLayers::AllEmpty() const {
  for (const auto& layer : std::as_const(fItems))
    if (!layer.Value().Empty()) return false;
  return true;
}

TDeleteRange TGPOSValueLayers::ContainsMasterMarkedForDeletion() const {
  int32_t marked = 0;
  for (const auto& layer : fItems)
    if (layer.Master && layer.Master->MarkedForDeletion()) ++marked;
  // Tested before the zero case, so an empty list answers drAll.
  if (marked == Count()) return TDeleteRange::drAll;
  return marked == 0 ? TDeleteRange::drNone : TDeleteRange::drSome;
}

void TGPOSValueLayers::ReadValueRecord(TStream& aStream, int64_t aParentTableStartPos, TValueFormats aFields) {
  Clear();
  TFontMasters* masters = Masters();
  TOTGPOSValue value;
  // The two arrays run in parallel, and their order is the order of the fields in the record:
  // first the values, then the device offsets.
  static constexpr TValueFormat kValues[4] = {TValueFormat::vfXPlacement, TValueFormat::vfYPlacement,
                                              TValueFormat::vfXAdvance, TValueFormat::vfYAdvance};
  static constexpr TValueFormat kDevices[4] = {TValueFormat::vfXPlaDevice, TValueFormat::vfYPlaDevice,
                                               TValueFormat::vfXAdvDevice, TValueFormat::vfYAdvDevice};
  for (TValueFormat field : kValues)
    if (aFields.Contains(field)) value.SetValueByFormat(field, ReadInt16BE(aStream));
  AddMaster(masters ? masters->DefaultMaster() : nullptr)->Value().Assign(value);
  uint16_t offsets[4] = {0, 0, 0, 0};
  // The offsets are consumed even when the font is not variable, so the stream still ends behind
  // the record.
  for (int i = 0; i < 4; ++i)
    if (aFields.Contains(kDevices[i])) offsets[i] = ReadUInt16BE(aStream);
  TItemVariationStore* store = fFeatureSet ? fFeatureSet->ItemVariationStore() : nullptr;
  if (!fFeatureSet || !fFeatureSet->IsVariable() || !store || !masters) return;

  struct TVariation {
    uint16_t Outer, Inner;
    TValueFormat Field;
  };
  std::vector<TVariation> variations;
  // Following the offsets moves the stream away; the end of the record is kept so the next record
  // can be read from there.
  const int64_t resume = aStream.Position();
  for (int i = 0; i < 4; ++i) {
    if (offsets[i] < 1) continue;
    // Device offsets count from the start of the parent table, not from the value record.
    aStream.SetPosition(aParentTableStartPos + offsets[i]);
    const uint16_t outer = ReadUInt16BE(aStream);
    const uint16_t inner = ReadUInt16BE(aStream);
    const uint16_t deltaFormat = ReadUInt16BE(aStream);
    if (deltaFormat != 0x8000) continue;  // device tables of formats 1 to 3 carry no variation
    variations.push_back({outer, inner, kValues[i]});
    TVarTupleRefs tuples;
    store->ApplicableTuples(outer, tuples);
    // Makes sure a layer exists at each place where the deltas of this outer index apply, before
    // any delta is added.
    for (int32_t t = 0; t < tuples.Count(); ++t) {
      TVarTuple tuple;
      tuple.Assign(tuples[t]);
      ForceMaster(masters->ForceMaster(tuple, true));
    }
  }
  // Deltas are relative to the default value, so each layer restarts from it, replacing anything
  // ForceMaster put there. With XAdvance 50 and a delta of 10 at a master, its layer ends at 60.
  LayersToDefault();
  for (const TVariation& variation : variations)
    for (auto& layer : fItems) {
      if (!layer.Master) continue;
      const int32_t delta = store->GetDelta(layer.Master->GetTuple(), variation.Outer, variation.Inner);
      if (delta != 0)
        layer.Value().SetValueByFormat(variation.Field, layer.Value().ValueByFormat(variation.Field) + delta);
    }
  aStream.SetPosition(resume);
}

}  // namespace qm

// ---------------------------------------------------------------------------
// Interpolated values

namespace qm {

namespace {

// A prepared value interpolator over the layers, or none when the font has
// no variation axes to interpolate along.
std::unique_ptr<TGPOSValueInterpolator> PreparedInterpolator(TOpenTypeFeatureSet* aFeatureSet,
                                                             TGPOSValueLayers& aLayers) {
  // Null is a valid answer that Generate understands, so callers pass it on unchecked.
  const TVariationAxes* axes = aFeatureSet ? aFeatureSet->VariationAxes() : nullptr;
  if (!axes) return nullptr;
  auto interpolator = std::make_unique<TGPOSValueInterpolator>(axes, aLayers);
  interpolator->Prepare();
  return interpolator;
}

// The interpolated value at the target's place; without an interpolator
// the default master's value.
void Generate(const TGPOSValueInterpolator* aInterpolator, const TGPOSValueLayers& aLayers,
              TGPOSValueLayerMaster& aTarget) {
  if (aInterpolator) {
    aInterpolator->Generate(aTarget);
    return;
  }
  // Cleared first, so an empty list leaves an empty value rather than the target's old one.
  aTarget.Value().Clear();
  if (const TGPOSValueLayerMasterPrimary* reference = aLayers.DefaultMaster()) aTarget.Value().Assign(reference->Value());
}

}  // namespace

TGPOSLayerInstance::TGPOSLayerInstance(TGPOSValueLayers& aLayers, const TBaseLayer* aLayer) {
  // An enabled layer with its own entry is handed out directly, not as a copy, so a change made
  // through the instance reaches the list. A disabled layer is interpolated even when it has an
  // entry.
  if (aLayer && aLayer->Enabled()) fLayer = aLayers.FindByLayer(aLayer);
  if (fLayer) return;
  // A null layer stands for the place of an empty tuple.
  static const TVarTuple kDefault;
  fOwned = std::make_unique<TGPOSValueLayerInterpolated>(aLayer ? aLayer->GetTuple() : kDefault, aLayers.FeatureSet());
  const std::unique_ptr<TGPOSValueInterpolator> interpolator = PreparedInterpolator(aLayers.FeatureSet(), aLayers);
  Generate(interpolator.get(), aLayers, *fOwned);
  fLayer = fOwned.get();
}

TGPOSLayerInstance::~TGPOSLayerInstance() = default;

std::unique_ptr<TGPOSLayerInstance> TGPOSValueLayers::InstanceNeededEx(const TBaseLayer* aLayer) {
  return std::make_unique<TGPOSLayerInstance>(*this, aLayer);
}

void TGPOSValueLayers::InterpolateLayer(TGPOSValueLayerMaster& aLayer) {
  const std::unique_ptr<TGPOSLayerInstance> instance = InstanceNeededEx(aLayer.BaseLayer());
  // The instance may hand back the very layer that was passed in, and then there is nothing to
  // copy.
  if (instance->Layer() != &aLayer) aLayer.Value().Assign(instance->Layer()->Value());
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
  // An existing layer is returned with its value untouched; aInterpolate matters for new ones
  // only.
  if (TGPOSValueLayerMasterPrimary* layer = FindByLayer(aMaster)) return layer;
  LayoutEdited(FeatureSet());
  TGPOSValueLayerMasterPrimary layer(aMaster, fFeatureSet);
  // Interpolated before it joins the list, so the new layer has no part in its own value. An empty
  // list offers nothing to interpolate from.
  if (aInterpolate && !fItems.empty()) InterpolateLayer(layer);
  return &fItems.Append(std::move(layer));
}

void TGPOSValueLayers::ForceDefault(TFontMaster* aMaster) {
  if (FindByLayer(aMaster)) return;
  TGPOSValueLayerMasterPrimary layer(aMaster, fFeatureSet);
  {
    // The scope ends the interpolator, which was built over this list, before the list grows.
    const std::unique_ptr<TGPOSValueInterpolator> interpolator = PreparedInterpolator(fFeatureSet, *this);
    Generate(interpolator.get(), *this, layer);
  }
  LayoutEdited(FeatureSet());
  fItems.Append(std::move(layer));
}

void TGPOSValueLayers::ForceIntersections() {
  TFontMasters* masters = Masters();
  if (!masters) return;
  // New layers wait here until all are generated, so each value comes from the layers present at
  // the start and not from one just made. With masters A to D and layers for A and B, both C and D
  // derive from A and B alone.
  std::vector<TGPOSValueLayerMasterPrimary> added;
  std::unique_ptr<TGPOSValueInterpolator> interpolator;
  bool prepared = false;
  for (int32_t i = 0; i < masters->Count(); ++i) {
    TFontMaster* master = masters->Items(i);
    if (FindByLayer(master)) continue;
    // Prepared once, at the first missing master, and not at all when none is missing. The flag is
    // needed because the interpolator may rightly be null.
    if (!prepared) {
      interpolator = PreparedInterpolator(fFeatureSet, *this);
      prepared = true;
    }
    Generate(interpolator.get(), *this, added.emplace_back(master, fFeatureSet));
  }
  // Released before the list it was built over changes.
  interpolator.reset();
  if (!added.empty()) LayoutEdited(FeatureSet());
  for (auto& layer : added) fItems.Append(std::move(layer));
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::Reinterpolate(TFontMaster* aFontMaster) {
  if (TGPOSValueLayerMasterPrimary* layer = FindByLayer(aFontMaster)) {
    // Generated straight from the other layers: an instance would hand back
    // the master's own layer and leave the value as it was.
    struct TIgnoreGuard {
      TGPOSValueLayerMasterPrimary* Layer;
      ~TIgnoreGuard() { Layer->Ignore = false; }
    } guard{layer};
    // Must be set before the interpolator is prepared, which is when the layers are taken in.
    layer->Ignore = true;
    const std::unique_ptr<TGPOSValueInterpolator> interpolator = PreparedInterpolator(fFeatureSet, *this);
    // Generated into a separate holder, so the stored value changes only once the result is
    // complete.
    TGPOSValueLayerInterpolated result(aFontMaster ? aFontMaster->GetTuple() : TVarTuple(), fFeatureSet);
    Generate(interpolator.get(), *this, result);
    layer->Value().Assign(result.Value());
    return layer;
  }
  // No layer yet: one is interpolated from those present and appended, so the caller gets a layer
  // in either case.
  TGPOSValueLayerMasterPrimary layer(aFontMaster, fFeatureSet);
  InterpolateLayer(layer);
  LayoutEdited(FeatureSet());
  return &fItems.Append(std::move(layer));
}

}  // namespace qm
