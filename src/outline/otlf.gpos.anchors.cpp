/*
 * Keeps one anchor list per master for a glyph's anchor class and passes copying, streaming,
 * comparing, flag and clean-up calls on to those lists. Layers are found by master pointer, or by
 * master index where another set or a stream has to be matched; a missing one is appended, so the
 * layers stand in order of insertion, not of the masters. Masters and axes come from the feature
 * set, and without it nothing can be interpolated. Interpolation reads the live list through
 * TAnchorLayerInterpolator, which is built, prepared and then asked to generate; a new layer joins
 * the list only after that.
 */
#include "outline/otlf.gpos.anchors.h"

#include <algorithm>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "outline/anchorsowner.h"
#include "outline/glyphanchors.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

// Each anchor is a presence byte, then its coordinates: 1 for a plain
// anchor, 2 for one at a contour point, whose point follows (streams of
// anchors without points keep the bytes they always had).
void TVarAnchorLayerMaster::SaveToUniversalStream(TStream& aStream) const {
  WriteInt32(aStream, fAnchors.Count());
  for (int32_t i = 0; i < fAnchors.Count(); ++i) {
    const TOTGPOSAnchor* anchor = fAnchors.Item(i);
    const bool present = TOTGPOSAnchor::IsValid(anchor);
    // Only points 0 to 65535 fit the UInt16 written below; an anchor with another value is written
    // as a plain one and comes back with AnchorPoint -1.
    const bool atPoint = present && anchor->AnchorPoint >= 0 && anchor->AnchorPoint <= 0xFFFF;
    WriteUInt8(aStream, atPoint ? 2 : present ? 1 : 0);
    if (!present) continue;
    WriteInt32(aStream, anchor->XCoord);
    WriteInt32(aStream, anchor->YCoord);
    if (atPoint) WriteUInt16(aStream, uint16_t(anchor->AnchorPoint));
  }
}

void TVarAnchorLayerMaster::LoadFromUniversalStream(TStream& aStream, double aScale) {
  const int32_t count = ReadCheckedCount(aStream, 1, "anchor");
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t present = ReadUInt8(aStream);
    // A NULL entry does not touch the list, so presence bytes 1, 0, 0 loaded into an empty list
    // leave one anchor, not three.
    if (present == 0) continue;
    const int32_t x = ReadInt32(aStream);
    const int32_t y = ReadInt32(aStream);
    const int32_t point = present == 2 ? int32_t(ReadUInt16(aStream)) : -1;
    TOTGPOSAnchor* anchor = fAnchors.ForceAnchor(i);
    // Scaled before rounding and clamping to the 16-bit field: 20000 at scale 2 gives 40000 and is
    // stored as 32767.
    anchor->XCoord = ClampToSmallInt(RoundToInt64(aScale * x));
    anchor->YCoord = ClampToSmallInt(RoundToInt64(aScale * y));
    anchor->AnchorPoint = point;
  }
}

const TBaseLayer* TVarAnchorLayerPrimary::BaseLayer() const { return Master; }

TVarAnchorLayerIntermediate::TVarAnchorLayerIntermediate(const TVarTuple& aTuple)
    : fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

// Defined here because the header only forward-declares TLayerInterpolated, and the unique_ptr
// needs the complete type to delete it.
TVarAnchorLayerIntermediate::~TVarAnchorLayerIntermediate() = default;

const TBaseLayer* TVarAnchorLayerIntermediate::BaseLayer() const { return fLayer.get(); }

// ---------------------------------------------------------------------------

TFontMasters* TVarAnchorLayers::Masters() const { return fFeatureSet ? fFeatureSet->AnchorsMasters() : nullptr; }

TVarAnchorLayerPrimary* TVarAnchorLayers::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return &fItems[size_t(aIndex)];
}

TVarAnchorLayerPrimary* TVarAnchorLayers::FindByMasterIndex(int32_t aIndex) const {
  for (auto& layer : fItems)
    if (layer.Master && layer.Master->ItemIndex() == aIndex) return &layer;
  return nullptr;
}

// An existing layer is returned even before the master list is asked for; only a new layer needs
// the master itself, and without a master list that raises the index error.
TVarAnchorLayerPrimary* TVarAnchorLayers::ForceMasterIndex(int32_t aIndex) {
  if (TVarAnchorLayerPrimary* layer = FindByMasterIndex(aIndex)) return layer;
  TFontMasters* masters = Masters();
  if (!masters) RaiseListIndexError(aIndex);
  TFontMaster* master = masters->Items(aIndex);
  return &fItems.Emplace(master);
}

void TVarAnchorLayers::Assign(const TVarAnchorLayers& aSource) {
  // Clearing below would empty the source too if a set were assigned to itself.
  if (&aSource == this) return;
  fItems.Clear();
  for (const auto& source : aSource.fItems) {
    if (!source.Master) continue;
    // The index selects this set's own master at that position, so the two sets may use different
    // master lists.
    ForceMasterIndex(source.Master->ItemIndex())->Anchors().Assign(source.Anchors());
  }
}

void TVarAnchorLayers::AssignToComponent(const TVarAnchorLayers& aSource, int32_t aComponentIndex) {
  if (&aSource == this) return;
  // Component 0 starts the ligature afresh, so it has to be assigned before the others: 0, 1, 2
  // builds three components, while a later 0 discards them.
  if (aComponentIndex == 0) fItems.Clear();
  for (const auto& source : aSource.fItems) {
    if (!source.Master || source.Anchors().Count() == 0) continue;
    TOTGPOSAnchor* anchor = ForceMasterIndex(source.Master->ItemIndex())->Anchors().ForceAnchor(aComponentIndex);
    // ForceAnchor has just made the entry non-NULL; Assign copies the source's NULL state over it,
    // so a NULL first anchor stays NULL here.
    anchor->Assign(*source.Anchors().Item(0));
  }
}

void TVarAnchorLayers::SaveToProjectStream(TStream& aStream) const {
  WriteInt32(aStream, Count());
  for (const auto& layer : fItems) {
    WriteInt32(aStream, layer.Master ? layer.Master->ItemIndex() : -1);
    layer.Anchors().SaveToStreamQM14(aStream);
  }
}

void TVarAnchorLayers::LoadFromStreamQM14(TStream& aStream) {
  fItems.Clear();
  const int32_t count = ReadCheckedCount(aStream, 8, "anchor layer");
  TFontMasters* masters = Masters();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    // Checked inside the loop, so a stream with no layers still loads into a set without masters.
    if (!masters) RaiseListIndexError(index);
    // The list loader appends, so two records naming the same master end up one after the other in
    // a single layer.
    ForceMaster(masters->Items(index))->Anchors().LoadFromStreamQM14(aStream);
  }
}

void TVarAnchorLayers::CollectMasters(TFontMasterReferenceList& aMasters) const {
  for (const auto& layer : fItems) aMasters.AddUnique(layer.Master);
}

void TVarAnchorLayers::LockAnchors(bool aLock) {
  for (auto& layer : fItems) layer.Anchors().LockAnchors(aLock);
}

void TVarAnchorLayers::RemoveInheritedAnchors() {
  for (auto& layer : fItems) layer.Anchors().RemoveInheritedAnchors();
}

void TVarAnchorLayers::ReferenceAnchor(int32_t aComponentIndex) {
  for (auto& layer : fItems) layer.Anchors().ReferenceAnchor(aComponentIndex);
}

void TVarAnchorLayers::ClearReferences() {
  for (auto& layer : fItems) layer.Anchors().ClearReferences();
}

void TVarAnchorLayers::ClearInternalFlags() {
  for (auto& layer : fItems) layer.Anchors().ClearInternalFlags();
}

void TVarAnchorLayers::Compact() {
  // Runs backwards because Erase shifts the later layers down. Each layer is trimmed before its
  // count is tested, so one that held nothing but NULL anchors goes as well.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    fItems[size_t(i)].Anchors().Compact();
    if (fItems[size_t(i)].Anchors().Count() == 0) fItems.Erase(size_t(i));
  }
}

void TVarAnchorLayers::DeleteVarLayers() {
  TFontMasters* masters = Masters();
  // Without a master list this is null, and then each layer that has a master is removed.
  const TFontMaster* defaultMaster = masters ? masters->DefaultMaster() : nullptr;
  fItems.EraseIf([defaultMaster](const auto& layer) { return layer.Master != defaultMaster; });
}

void TVarAnchorLayers::DeleteMaster(const TFontMaster* aFontMaster) {
  fItems.EraseIf([aFontMaster](const auto& layer) { return layer.Master == aFontMaster; });
}

// Layers are paired by position, so two sets holding the same masters in a different order can
// compare as different.
bool TVarAnchorLayers::SameEx(const TVarAnchorLayers& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i].Anchors().Matches(aOther.fItems[i].Anchors())) return false;
  return true;
}

bool TVarAnchorLayers::MatchesComponent(const TVarAnchorLayers& aOther, int32_t aComponentIndex) const {
  if (MaxComponents() != 1 || !aOther.ContainsAnchor(aComponentIndex)) return false;
  std::vector<TFontMaster*> masters;
  // Masters of both sets are gathered so that one found on a single side counts as a difference. A
  // master in both is listed twice, which only repeats its comparison.
  for (const auto& layer : fItems) masters.push_back(layer.Master);
  for (const auto& layer : aOther.fItems) masters.push_back(layer.Master);
  auto anchorOf = [](const TVarAnchorLayers& aSet, const TFontMaster* aMaster, int32_t aIndex) {
    const TVarAnchorLayerPrimary* layer = aSet.FindByLayer(aMaster);
    TOTGPOSAnchor* anchor = nullptr;
    // A missing layer and an anchor refused by ValidAnchor both give nullptr, so the loop below
    // treats them alike.
    return layer && layer->Anchors().ValidAnchor(aIndex, anchor) ? anchor : nullptr;
  };
  for (const TFontMaster* master : masters) {
    const TOTGPOSAnchor* a = anchorOf(*this, master, 0);
    const TOTGPOSAnchor* b = anchorOf(aOther, master, aComponentIndex);
    if (!a && !b) continue;
    if (!a || !b || !a->Matches(*b)) return false;
  }
  return true;
}

TVarAnchorLayerPrimary* TVarAnchorLayers::ForceMaster(TFontMaster* aMaster) {
  if (TVarAnchorLayerPrimary* layer = FindByLayer(aMaster)) return layer;
  return &fItems.Emplace(aMaster);
}

// Returned by value and left out of the list, so the interpolator can go on reading the existing
// layers while this one is filled.
TVarAnchorLayerPrimary TVarAnchorLayers::NewInterpolatedLayer(TFontMaster* aMaster,
                                                              const TAnchorLayerInterpolator* aInterpolator) const {
  TVarAnchorLayerPrimary layer(aMaster);
  if (aInterpolator) aInterpolator->Generate(layer);
  return layer;
}

void TVarAnchorLayers::ForceDefault(TFontMaster* aMaster) {
  if (!aMaster || FindByLayer(aMaster)) return;
  const TVariationAxes* axes = fFeatureSet ? fFeatureSet->AnchorsAxes() : nullptr;
  std::unique_ptr<TAnchorLayerInterpolator> interpolator;
  // Without axes or any layer to start from, the master still gets a layer, but an empty one.
  if (axes && !fItems.empty()) {
    interpolator = std::make_unique<TAnchorLayerInterpolator>(axes, *this);
    interpolator->Prepare();
  }
  fItems.Append(NewInterpolatedLayer(aMaster, interpolator.get()));
}

void TVarAnchorLayers::ForceIntersections() {
  TFontMasters* masters = Masters();
  if (!masters) return;
  // fFeatureSet needs no test here: Masters() returns null without it.
  const TVariationAxes* axes = fFeatureSet->AnchorsAxes();
  // One interpolator over the layers there were before: the new layers
  // must not feed each other.
  std::unique_ptr<TAnchorLayerInterpolator> interpolator;
  if (axes && !fItems.empty()) {
    interpolator = std::make_unique<TAnchorLayerInterpolator>(axes, *this);
    interpolator->Prepare();
  }
  // Held back until the loop ends, because the interpolator looks at the live list. Appending from
  // inside the loop would put new layers before it.
  std::vector<TVarAnchorLayerPrimary> added;
  for (int32_t i = 0; i < masters->Count(); ++i) {
    TFontMaster* master = masters->Items(i);
    if (!FindByLayer(master)) added.push_back(NewInterpolatedLayer(master, interpolator.get()));
  }
  for (auto& layer : added) fItems.Append(std::move(layer));
}

TVarAnchorLayerPrimary* TVarAnchorLayers::Reinterpolate(TFontMaster* aMaster) {
  const TVariationAxes* axes = fFeatureSet ? fFeatureSet->AnchorsAxes() : nullptr;
  TVarAnchorLayerPrimary* own = FindByLayer(aMaster);
  if (!own) {
    std::unique_ptr<TAnchorLayerInterpolator> interpolator;
    if (axes && !fItems.empty()) {
      interpolator = std::make_unique<TAnchorLayerInterpolator>(axes, *this);
      interpolator->Prepare();
    }
    return &fItems.Append(NewInterpolatedLayer(aMaster, interpolator.get()));
  }
  if (!axes) return own;
  // Interpolated straight from the others: an instance at the master would
  // hand back the layer itself and leave it as it was.
  struct TIgnoreGuard {
    // The destructor clears Ignore even when interpolation throws; a flag left set would keep this
    // master out of later interpolations.
    TVarAnchorLayerPrimary& Layer;
    ~TIgnoreGuard() { Layer.Ignore = false; }
  } guard{*own};
  // Set before the interpolator exists, since its view of the layers skips ignored ones when it
  // collects masters.
  own->Ignore = true;
  TAnchorLayerInterpolator interpolator(axes, *this);
  interpolator.Prepare();
  TVarAnchorLayerInterpolated instance(aMaster->GetTuple());
  interpolator.Generate(instance);
  own->Anchors().Assign(instance.Anchors());
  return own;
}

// Compares addresses only, so a layer that is not one of the font's masters finds nothing, even at
// the same position in the design space.
TVarAnchorLayerPrimary* TVarAnchorLayers::FindByLayer(const TBaseLayer* aLayer) const {
  for (auto& layer : fItems)
    if (static_cast<const TBaseLayer*>(layer.Master) == aLayer) return &layer;
  return nullptr;
}

bool TVarAnchorLayers::ContainsAnchor(int32_t aComponentIndex) const {
  for (const auto& layer : fItems)
    if (layer.Anchors().ValidAnchor(aComponentIndex)) return true;
  return false;
}

// The longest list counts, NULL entries included; an empty set gives 0.
int32_t TVarAnchorLayers::MaxComponents() const {
  int32_t result = 0;
  for (const auto& layer : fItems) result = std::max(result, layer.Anchors().Count());
  return result;
}

// X values 100, 100, 120 return false with aValue 100. With no valid anchor at the index the
// result is also false, and aValue is 0.
bool TVarAnchorLayers::SameCoordinate(int32_t aComponentIndex, int32_t& aValue, bool aX) const {
  aValue = 0;
  bool found = false;
  for (const auto& layer : fItems) {
    TOTGPOSAnchor* anchor = nullptr;
    if (!layer.Anchors().ValidAnchor(aComponentIndex, anchor)) continue;
    const int32_t value = aX ? anchor->XCoord : anchor->YCoord;
    if (!found) {
      aValue = value;
      found = true;
    } else if (value != aValue) {
      return false;
    }
  }
  return found;
}

bool TVarAnchorLayers::SameX(int32_t aComponentIndex, int32_t& aValue) const {
  return SameCoordinate(aComponentIndex, aValue, true);
}

bool TVarAnchorLayers::SameY(int32_t aComponentIndex, int32_t& aValue) const {
  return SameCoordinate(aComponentIndex, aValue, false);
}

TVarAnchorLayerPrimary* TVarAnchorLayers::DefaultMaster() const {
  if (fItems.empty()) return nullptr;
  TFontMasters* masters = Masters();
  if (masters)
    for (auto& layer : fItems)
      if (layer.Master == masters->DefaultMaster()) return &layer;
  // Falls back to the first layer when the default master has none, so the result's Master need
  // not be the default master.
  return &fItems.Front();
}

std::unique_ptr<TVarAnchorLayerInstance> TVarAnchorLayers::InstanceNeededEx(const TBaseLayer* aLayer) {
  if (!aLayer) {
    if (TVarAnchorLayerPrimary* def = DefaultMaster()) return std::make_unique<TVarAnchorLayerInstance>(def);
    return std::make_unique<TVarAnchorLayerInstance>(std::make_unique<TVarAnchorLayerInterpolated>(TVarTuple()));
  }
  // A disabled master, or one whose layer holds no existing anchor, goes on to interpolation
  // instead of handing out its own layer.
  if (aLayer->Enabled() && dynamic_cast<const TFontMaster*>(aLayer))
    if (TVarAnchorLayerPrimary* own = FindByLayer(aLayer); own && own->Anchors().ContainsExistingAnchors())
      return std::make_unique<TVarAnchorLayerInstance>(own);
  auto layer = std::make_unique<TVarAnchorLayerInterpolated>(aLayer->GetTuple());
  const TVariationAxes* axes = fFeatureSet ? fFeatureSet->AnchorsAxes() : nullptr;
  if (axes && Count() > 0) {
    TAnchorLayerInterpolator interpolator(axes, *this);
    interpolator.Prepare();
    interpolator.Generate(*layer);
  }
  return std::make_unique<TVarAnchorLayerInstance>(std::move(layer));
}

TDeleteRange TVarAnchorLayers::ContainsMasterMarkedForDeletion() const {
  int32_t marked = 0;
  for (const auto& layer : fItems)
    if (layer.Master && layer.Master->MarkedForDeletion()) ++marked;
  // Tested before the zero case, so an empty set (0 of 0) answers drAll. A layer without a master
  // counts as unmarked and rules out drAll for the set.
  if (marked == Count()) return TDeleteRange::drAll;
  return marked == 0 ? TDeleteRange::drNone : TDeleteRange::drSome;
}

}  // namespace qm
