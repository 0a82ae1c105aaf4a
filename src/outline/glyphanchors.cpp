/*
 * Stores a font's anchors as one container per glyph, in a list whose order is also the order they
 * are saved in. A container holds sets, each for one anchor class on one side, and a set holds a
 * layer of anchors per master. Find methods answer null for whatever is absent, while Force
 * methods create the missing steps on the way down. Glyph look-ups go through an index that is
 * built on demand, so code that removes containers has to call ContainersChanged. Project and undo
 * streams refer to glyphs and classes by index and need both in place first; the universal streams
 * use class names. The last two functions carry the layers' own anchor sets over a change of the
 * class list.
 */
#include "outline/glyphanchors.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The class of the same name in aClasses (made when missing), the entry/exit
// class for a cursive one; null without a class list.
TAnchorClass* ResolveClass(TAnchorClassList* aClasses, const TAnchorClass* aSource) {
  // The result is null only when the class list or the source class is; a name the list lacks is
  // added to it. Cursive is settled first, because the entry/exit class is reached through its own
  // accessor and not by name.
  if (!aClasses || !aSource) return nullptr;
  if (aSource->IsCursive()) return &aClasses->EntryExitClass();
  // A copied list keeps the source's order: the class at the source's
  // index is mostly the one, and one name comparison settles it.
  if (aSource->Id >= 0 && aSource->Id < aClasses->Count())
    if (TAnchorClass* same = aClasses->Items(aSource->Id); same->Name() == aSource->Name()) return same;
  return aClasses->ForceClass(aSource->Name());
}

void DropUnknownClass(const QString& aWhat) {
  TWarningCollector::Add(QStringLiteral("Anchors of %1 dropped: the font has no such anchor class").arg(aWhat));
}

}  // namespace

// ---------------------------------------------------------------------------

static_assert(sizeof(TVarAnchorSet) <= 144, "an anchor set fills one 144-byte slot");

TVarAnchorSet::TVarAnchorSet(TVarAnchorSetList* aParent, TAnchorClass* aAnchorClass, bool aMark)
    : Mark(aMark), AnchorClass(aAnchorClass), fParent(aParent), fLayers(aParent ? aParent->GetFeatureSet() : nullptr) {}

// For a cursive class the side means direction: Mark true is the entry and false the exit. The
// Entry and Exit methods of TGlyphAnchors rely on the same reading, so the two must change
// together.
TAnchorType TVarAnchorSet::AnchorType() const {
  if (AnchorClass && AnchorClass->IsCursive()) return Mark ? TAnchorType::atEntry : TAnchorType::atExit;
  return Mark ? TAnchorType::atMark : TAnchorType::atBase;
}

QString TVarAnchorSet::AnchorClassTypeName() const {
  switch (AnchorType()) {
    case TAnchorType::atEntry:
      return QStringLiteral("Entry");
    case TAnchorType::atExit:
      return QStringLiteral("Exit");
    case TAnchorType::atBase:
      return QStringLiteral("Base");
    case TAnchorType::atMark:
      // Mark leaves the switch for the return at the end, so the function has a result on every
      // path.
      break;
  }
  return QStringLiteral("Mark");
}

// Reads the anchors placed on the given master, or on the default master when aLayer is null, and
// does not interpolate. Without a list, an owner or a default master the null case ends in null.
TOTGPOSAnchor* TVarAnchorSet::FindAnchor(int32_t aIndex, const TBaseLayer* aLayer) const {
  TVarAnchorLayerPrimary* layer = nullptr;
  if (aLayer) {
    layer = fLayers.FindByLayer(aLayer);
  } else {
    TAnchorsOwner* fs = fParent ? fParent->GetFeatureSet() : nullptr;
    TFontMasters* masters = fs ? fs->AnchorsMasters() : nullptr;
    if (masters && masters->DefaultMaster()) layer = fLayers.FindByLayer(masters->DefaultMaster());
  }
  if (!layer) return nullptr;
  return layer->Anchors().Item(aIndex);
}

// Only the base side of a ligature counts more than one: a ligature with three components gives 3
// for a base set and 1 for a mark, entry or exit set. A set outside a glyph's container has no
// glyph to ask and gives 1.
int32_t TVarAnchorSet::UsedAnchorCount() const {
  if (AnchorType() != TAnchorType::atBase) return 1;
  const TAnchorContainer* container = fParent ? fParent->Parent() : nullptr;
  const TGlyphCore* glyph = container ? container->Glyph() : nullptr;
  if (glyph && glyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature) return glyph->LigaCompCountUsed();
  return 1;
}

void TVarAnchorSet::SaveToProjectStream(TStream& aStream) const {
  // Writes the class as its place in the class list, or -1 without a class.
  // TVarAnchorSetList::LoadFromStreamQM14 and LoadFromUndoStreamMasters read the same order: id,
  // side, layers.
  WriteInt32(aStream, AnchorClass ? AnchorClass->Id : -1);
  WriteBoolean(aStream, Mark);
  fLayers.SaveToProjectStream(aStream);
}

// ---------------------------------------------------------------------------

TVarAnchorSetList::TVarAnchorSetList(TAnchorContainer* aParent) : fParent(aParent) {}

// A list outside the font-wide anchors, such as one kept by a layer, has no container and holds
// its owner and class list itself.
TVarAnchorSetList::TVarAnchorSetList(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses)
    : fFeatureSet(aFeatureSet), fClasses(aClasses) {}

TVarAnchorSetList::~TVarAnchorSetList() = default;

TAnchorsOwner* TVarAnchorSetList::GetFeatureSet() const {
  // Inside a container the owner is asked each time and the list's own pointers are not used, so
  // they may stay null.
  if (fParent) return fParent->Owner()->FeatureSet();
  return fFeatureSet;
}

TAnchorClassList* TVarAnchorSetList::Classes() const {
  if (fParent) return &fParent->Owner()->Classes();
  return fClasses;
}

// Has an effect only on a list without a container, since both getters prefer the parent.
// RestoreLayerAnchorClasses uses it to point layer lists at the font's present owner and classes.
void TVarAnchorSetList::SetFeatureSet(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses) {
  fFeatureSet = aFeatureSet;
  fClasses = aClasses;
}

TVarAnchorSet* TVarAnchorSetList::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

// Destroys the set together with its layers and anchors, so pointers taken from it end here.
void TVarAnchorSetList::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

// Goes by address and destroys the set. A pointer that is not in this list changes nothing.
void TVarAnchorSetList::Remove(TVarAnchorSet* aSet) {
  std::erase_if(fItems, [aSet](const auto& s) { return s.get() == aSet; });
}

// Classes are compared by address, so a class from another font's list finds nothing even under
// the same name; ResolveClass translates it first.
TVarAnchorSet* TVarAnchorSetList::FindAnchorSet(const TAnchorClass* aAnchorClass, bool aMark) const {
  for (const auto& s : fItems)
    if (s->AnchorClass == aAnchorClass && s->Mark == aMark) return s.get();
  return nullptr;
}

// Keeps the rule of one set per class and side. The pointer stays good while further sets are
// added, because the vector moves the owning pointers and not the sets.
TVarAnchorSet* TVarAnchorSetList::ForceAnchorSet(TAnchorClass* aAnchorClass, bool aMark) {
  if (TVarAnchorSet* s = FindAnchorSet(aAnchorClass, aMark)) return s;
  // A list's first set brings room for three: the heap's smallest block holds
  // three pointers anyway, and a glyph with anchors mostly has two or three
  // sets, which came in three allocations one at a time.
  if (fItems.capacity() == 0) fItems.reserve(3);
  fItems.push_back(std::make_unique<TVarAnchorSet>(this, aAnchorClass, aMark));
  return fItems.back().get();
}

bool TVarAnchorSetList::HasMarkAnchors() const {
  return std::any_of(fItems.begin(), fItems.end(),
                     [](const auto& s) { return s->AnchorType() == TAnchorType::atMark; });
}

// Drops sets whose layers have become null after their own compacting. It runs from the end, so an
// erase does not shift the sets still to be looked at. Set pointers held across this call may be
// gone.
void TVarAnchorSetList::Compact() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    fItems[size_t(i)]->AnchorsLayers().Compact();
    if (fItems[size_t(i)]->AnchorsLayers().IsNull()) fItems.erase(fItems.begin() + i);
  }
}

void TVarAnchorSetList::DeleteClassReferences(const TAnchorClass* aClass) {
  std::erase_if(fItems, [aClass](const auto& s) { return s->AnchorClass == aClass; });
}

// The layer is looked up by the base layer and then removed through the master it names itself.
// Sets left empty are dropped at the end, which DeleteMaster below leaves to its caller.
void TVarAnchorSetList::DeleteLayer(const TBaseLayer* aBaseLayer) {
  for (const auto& s : fItems)
    if (const TVarAnchorLayerPrimary* layer = s->AnchorsLayers().FindByLayer(aBaseLayer))
      s->AnchorsLayers().DeleteMaster(layer->Master);
  Compact();
}

void TVarAnchorSetList::DeleteMaster(const TFontMaster* aFontMaster) {
  for (const auto& s : fItems) s->AnchorsLayers().DeleteMaster(aFontMaster);
}

void TVarAnchorSetList::DeleteVarLayers() {
  for (const auto& s : fItems) s->AnchorsLayers().DeleteVarLayers();
}

void TVarAnchorSetList::ForceDefault(TFontMaster* aMaster) {
  for (const auto& s : fItems) s->AnchorsLayers().ForceDefault(aMaster);
}

void TVarAnchorSetList::ForceIntersections() {
  for (const auto& s : fItems) s->AnchorsLayers().ForceIntersections();
}

void TVarAnchorSetList::Reinterpolate(TFontMaster* aMaster) {
  for (const auto& s : fItems) s->AnchorsLayers().Reinterpolate(aMaster);
}

void TVarAnchorSetList::ClearReferences() {
  for (const auto& s : fItems) s->AnchorsLayers().ClearReferences();
}

void TVarAnchorSetList::ClearInternalFlags() {
  for (const auto& s : fItems) s->AnchorsLayers().ClearInternalFlags();
}

void TVarAnchorSetList::LockAnchors(bool aLock) {
  for (const auto& s : fItems) s->AnchorsLayers().LockAnchors(aLock);
}

void TVarAnchorSetList::SortByAnchorClass() {
  // Sets without a class sort as -1 and come first. The sort is stable, so the base and mark sets
  // of one class keep their order.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return (a->AnchorClass ? a->AnchorClass->Id : -1) < (b->AnchorClass ? b->AnchorClass->Id : -1);
  });
}

void TVarAnchorSetList::MergeSets(const TVarAnchorSetList& aSource) {
  TAnchorClassList* classes = Classes();
  // An assigned list (every glyph's in the export's private copy) takes one
  // allocation; a merge keeps the vector's own growth.
  if (fItems.empty()) fItems.reserve(aSource.fItems.size());
  // The source wins where both lists have a set of the same class and side: Assign replaces its
  // layers as a whole. Sets found only in the target stay as they are, which makes this a merge
  // when the list was not cleared before.
  for (const auto& source : aSource.fItems) {
    TAnchorClass* target = ResolveClass(classes, source->AnchorClass);
    // ResolveClass makes classes that are missing, so this is reached for a source set without a
    // class or a list without a class list.
    if (!target) {
      DropUnknownClass(source->AnchorClass ? source->AnchorClass->Name() : QStringLiteral("a set without class"));
      continue;
    }
    ForceAnchorSet(target, source->Mark)->AnchorsLayers().Assign(source->AnchorsLayers());
  }
}

void TVarAnchorSetList::Assign(const TVarAnchorSetList& aSource) {
  // Clear would empty the source before it was read.
  if (&aSource == this) return;
  Clear();
  MergeSets(aSource);
}

void TVarAnchorSetList::Merge(const TVarAnchorSetList& aSource) {
  if (&aSource == this) return;
  MergeSets(aSource);
}

void TVarAnchorSetList::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, uint32_t(Count()));
  for (const auto& s : fItems) s->SaveToProjectStream(aStream);
}

// Adds to the list without clearing it. The class list must be loaded first, because the ids are
// looked up in it by index.
void TVarAnchorSetList::LoadFromStreamQM14(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // A set record takes at least its id, side and layer count.
  aStream.RequireRemaining(int64_t(count) * 9, "anchor sets");
  TAnchorClassList* classes = Classes();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t id = ReadInt32(aStream);
    const bool mark = ReadBoolean(aStream);
    TAnchorClass* anchorClass = classes ? classes->FindClassByIndex(id) : nullptr;
    if (!anchorClass) {
      // The layers are still read, so the stream stays in step.
      TVarAnchorLayers skipped(GetFeatureSet());
      skipped.LoadFromStreamQM14(aStream);
      DropUnknownClass(QStringLiteral("class id %1").arg(id));
      continue;
    }
    // A second record with the same class and side loads into the set already made, so the one-set
    // rule also holds for what is read.
    ForceAnchorSet(anchorClass, mark)->AnchorsLayers().LoadFromStreamQM14(aStream);
  }
}

// ---------------------------------------------------------------------------

TAnchorContainer::TAnchorContainer(TGlyphAnchors* aOwner, TGlyphCore* aGlyph)
    : fOwner(aOwner), fGlyph(aGlyph), fSets(this) {}

TAnchorContainer::~TAnchorContainer() = default;

// ---------------------------------------------------------------------------

void TAnchorContainerIndex::Clear() {
  fTable.Clear();
  fNullGlyph = nullptr;
}

void TAnchorContainerIndex::Reserve(size_t aCount) { fTable.Reserve(aCount); }

void TAnchorContainerIndex::Insert(const TGlyphCore* aGlyph, TAnchorContainer* aContainer) {
  if (!aGlyph) {
    // The null glyph is kept beside the table, and its first container wins.
    if (!fNullGlyph) fNullGlyph = aContainer;
    return;
  }
  bool added = false;
  TSlot& slot = fTable.FindOrAdd(ProbeAddressHash(aGlyph), [&](const TSlot& s) { return s.Glyph == aGlyph; }, added);
  // An occupied slot is left alone, so the first container inserted for a glyph is the one found,
  // as in a search of the list from the front.
  if (added) slot = {aGlyph, aContainer};
}

// The hash only leads to a slot; the glyph's address decides, so two glyphs with the same hash are
// told apart.
TAnchorContainer* TAnchorContainerIndex::Find(const TGlyphCore* aGlyph) const {
  if (!aGlyph) return fNullGlyph;
  const TSlot* slot = fTable.Find(ProbeAddressHash(aGlyph), [&](const TSlot& s) { return s.Glyph == aGlyph; });
  return slot ? slot->Container : nullptr;
}

// ---------------------------------------------------------------------------

TGlyphAnchors::TGlyphAnchors(TAnchorsOwner* aFeatureSet, TAnchorClassList* aClasses)
    : fFeatureSet(aFeatureSet), fClasses(aClasses) {}

TGlyphAnchors::~TGlyphAnchors() = default;

TFontCore* TGlyphAnchors::FontContainer() const { return fFeatureSet ? fFeatureSet->AnchorsFont() : nullptr; }

TFontMasters* TGlyphAnchors::Masters() const { return fFeatureSet ? fFeatureSet->AnchorsMasters() : nullptr; }

TFontMaster* TGlyphAnchors::DefaultMaster() const {
  TFontMasters* masters = Masters();
  return masters ? masters->DefaultMaster() : nullptr;
}

TAnchorContainer* TGlyphAnchors::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

// Turns an index from a stream or another font into a glyph of this one and raises when there is
// no font or no such glyph. The index is widened before the check, so 4294967295 is refused as too
// large and not taken for -1.
TGlyphCore* TGlyphAnchors::GlyphAtIndex(uint32_t aIndex) const {
  TFontCore* font = FontContainer();
  if (!font) RaiseError(QStringLiteral("Glyph anchors without a font"));
  CheckListIndex(int64_t(aIndex), font->Count());
  return font->Items(int32_t(aIndex));
}

// Builds the index on the first look-up after ContainersChanged and reuses it from then on, so a
// const look-up may write. The index holds plain container pointers: after a removal without
// ContainersChanged it would hand out a destroyed one.
TAnchorContainer* TGlyphAnchors::ByGlyph(const TGlyphCore* aGlyph) const {
  if (!fByGlyphValid) {
    fByGlyph.Clear();
    fByGlyph.Reserve(fItems.size());
    for (const auto& c : fItems) fByGlyph.Insert(c->Glyph(), c.get());
    fByGlyphValid = true;
  }
  return fByGlyph.Find(aGlyph);
}

// aList is null whenever the result is false, so a pointer left from an earlier call is not reused
// by mistake.
bool TGlyphAnchors::FindByGlyph(const TGlyphCore* aGlyph, TVarAnchorSetList*& aList) const {
  TAnchorContainer* c = ByGlyph(aGlyph);
  aList = c ? &c->VarAnchorSetList() : nullptr;
  return aList != nullptr;
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSet(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass,
                                            bool aMark) const {
  TVarAnchorSetList* list = nullptr;
  return FindByGlyph(aGlyph, list) ? list->FindAnchorSet(aAnchorClass, aMark) : nullptr;
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetBase(const TGlyphCore* aGlyph, const TAnchorClass* aClass) const {
  return FindAnchorSet(aGlyph, aClass, false);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetMark(const TGlyphCore* aGlyph, const TAnchorClass* aClass) const {
  return FindAnchorSet(aGlyph, aClass, true);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetEntry(const TGlyphCore* aGlyph) const {
  return FindAnchorSet(aGlyph, &fClasses->EntryExitClass(), true);
}

TVarAnchorSet* TGlyphAnchors::FindAnchorSetExit(const TGlyphCore* aGlyph) const {
  return FindAnchorSet(aGlyph, &fClasses->EntryExitClass(), false);
}

// Finds what is placed on the layer itself; a missing set, layer or slot gives null and nothing is
// interpolated. A slot that is found can still hold an unset anchor, so callers that need a
// position test IsValid too.
TOTGPOSAnchor* TGlyphAnchors::FindAnchor(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark,
                                         int32_t aComponentIndex, const TBaseLayer* aLayer) const {
  TVarAnchorSet* set = FindAnchorSet(aGlyph, aAnchorClass, aMark);
  if (!set) return nullptr;
  const TBaseLayer* layer = aLayer ? aLayer : DefaultMaster();
  TVarAnchorLayerPrimary* primary = layer ? set->AnchorsLayers().FindByLayer(layer) : nullptr;
  if (!primary || !primary->Anchors().ValidIndex(aComponentIndex)) return nullptr;
  return primary->Anchors().Item(aComponentIndex);
}

// The id is the class's place in the class list, the same number an anchor selection stores. An id
// without a class gives null.
TOTGPOSAnchor* TGlyphAnchors::FindAnchor(const TGlyphCore* aGlyph, int32_t aAnchorClassId, bool aMark,
                                         int32_t aComponentIndex, const TBaseLayer* aLayer) const {
  TAnchorClass* c = fClasses->FindClassByIndex(aAnchorClassId);
  return c ? FindAnchor(aGlyph, c, aMark, aComponentIndex, aLayer) : nullptr;
}

TOTGPOSAnchor* TGlyphAnchors::FindEntry(const TGlyphCore* aGlyph, const TBaseLayer* aLayer) const {
  return FindAnchor(aGlyph, &fClasses->EntryExitClass(), true, 0, aLayer);
}

TOTGPOSAnchor* TGlyphAnchors::FindExit(const TGlyphCore* aGlyph, const TBaseLayer* aLayer) const {
  return FindAnchor(aGlyph, &fClasses->EntryExitClass(), false, 0, aLayer);
}

// Null means the set has no layer for this master, which differs from a list without anchors. The
// list belongs to the set and goes with it.
TOTGPOSAnchorList* TGlyphAnchors::FindBaseAnchors(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass,
                                                  const TBaseLayer* aLayer) const {
  TVarAnchorSet* set = FindAnchorSetBase(aGlyph, aAnchorClass);
  if (!set) return nullptr;
  const TBaseLayer* layer = aLayer ? aLayer : DefaultMaster();
  TVarAnchorLayerPrimary* primary = layer ? set->AnchorsLayers().FindByLayer(layer) : nullptr;
  return primary ? &primary->Anchors() : nullptr;
}

bool TGlyphAnchors::GlyphHasMarkAnchors(const TGlyphCore* aGlyph) const {
  TVarAnchorSetList* list = nullptr;
  return FindByGlyph(aGlyph, list) && list->HasMarkAnchors();
}

// Appends to aList without clearing it, so several classes can be gathered into one list. A glyph
// already there is not added again, and new ones come in container order.
void TGlyphAnchors::MarksOfClass(const TAnchorClass* aAnchorClass, std::vector<TGlyphCore*>& aList,
                                 const std::function<bool(const TGlyphCore*)>& aUsable) const {
  for (const auto& c : fItems) {
    if (!c->VarAnchorSetList().FindAnchorSet(aAnchorClass, true)) continue;
    if (aUsable && !aUsable(c->Glyph())) continue;
    if (std::find(aList.begin(), aList.end(), c->Glyph()) == aList.end()) aList.push_back(c->Glyph());
  }
}

TOTGPOSAnchor* TGlyphAnchors::AuthoredAnchor(const TGlyphCore* aGlyph, TBaseGlyphLayer* aLayer,
                                             int32_t aAnchorClassId, bool aMark, int32_t aComponentIndex) const {
  // The class is resolved first because all three kinds of layer need it; an unknown id ends the
  // search.
  const TAnchorClass* anchorClass = fClasses->FindClassByIndex(aAnchorClassId);
  if (!anchorClass || !aLayer) return nullptr;
  // Shared by the two layer kinds that keep their own list: a missing anchor layer and a missing
  // component both end in null.
  auto slot = [aComponentIndex](const TVarAnchorLayerPrimary* aAnchorLayer) -> TOTGPOSAnchor* {
    if (!aAnchorLayer || !aAnchorLayer->Anchors().ValidIndex(aComponentIndex)) return nullptr;
    return aAnchorLayer->Anchors().Item(aComponentIndex);
  };
  // A smart layer keeps its own list, and its anchors stand at the default master of each set, not
  // at a master taken from the layer.
  if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(aLayer)) {
    const TVarAnchorSet* set = smart->GetAnchors()->FindAnchorSet(anchorClass, aMark);
    return set ? slot(set->AnchorsLayers().DefaultMaster()) : nullptr;
  }
  // A design helper also has its own list, read at the master it refers to; without that reference
  // there is no place to look.
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(aLayer)) {
    const TVarAnchorSet* set = helper->GetAnchors()->FindAnchorSet(anchorClass, aMark);
    return set && helper->MasterRef() ? slot(set->AnchorsLayers().FindByLayer(helper->MasterRef())) : nullptr;
  }
  // Only a master layer reads the font-wide anchors. The explicit test matters: a null master
  // passed on to FindAnchor would mean the default master and return an anchor of another layer.
  if (auto* master = dynamic_cast<TGlyphLayerMaster*>(aLayer))
    return master->Master() ? FindAnchor(aGlyph, anchorClass, aMark, aComponentIndex, master->Master()) : nullptr;
  return nullptr;
}

bool TGlyphAnchors::AnchorsInRectangle(TBaseGlyphLayer* aGlyphLayer, const TDoubleRect& aRect,
                                       TAnchorSelection* aAnchors) const {
  // The selection is emptied before the early returns, so a false result goes with an empty
  // selection.
  if (aAnchors) aAnchors->Clear();
  const TBaseLayer* base = aGlyphLayer ? aGlyphLayer->BaseLayer() : nullptr;
  TVarAnchorSetList* list = nullptr;
  if (!base || !FindByGlyph(aGlyphLayer->Glyph(), list)) return false;
  TDoubleRect rect = aRect;
  // A rectangle dragged up or to the left has its corners swapped and would contain nothing until
  // put in order.
  rect.NormalizeRect();
  bool found = false;
  for (const auto& set : *list) {
    // A master's own anchors; other locations need the anchor interpolation.
    const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(base);
    if (!layer || !set->AnchorClass) continue;
    const TOTGPOSAnchorList& anchors = layer->Anchors();
    for (int32_t i = 0; i < anchors.Count(); ++i) {
      const TOTGPOSAnchor* anchor = anchors.Item(i);
      if (!anchor->IsValid() || !rect.Contains(TCoordinatePoint{double(anchor->XCoord), double(anchor->YCoord)}))
        continue;
      found = true;
      // Without a selection to fill the question is just whether there is a hit, so the first one
      // ends the search.
      if (!aAnchors) return true;
      aAnchors->AddSelection(set->AnchorClass->Id, set->Mark, i);
    }
  }
  return found;
}

void TGlyphAnchors::CollectMasters(const TGlyphCore* aGlyph, TFontMasterReferenceList& aMasters) const {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return;
  for (const auto& s : *list) s->AnchorsLayers().CollectMasters(aMasters);
}

void TGlyphAnchors::ValidateSelection(const TGlyphCore* aGlyph, const TBaseLayer* aLayer,
                                      TAnchorSelection& aSelection) const {
  // Runs backwards so that a deletion does not move the items still to be checked. An item goes
  // when its anchor is absent or unset on this layer, or on the default master when aLayer is
  // null.
  for (int i = aSelection.Count() - 1; i >= 0; --i) {
    const TAnchorSelectionItem item = aSelection.Items(i);
    if (!TOTGPOSAnchor::IsValid(FindAnchor(aGlyph, item.AnchorClassIndex, item.Mark, item.ComponentIndex, aLayer)))
      aSelection.Delete(i);
  }
}

// Appends a container when the glyph has none. The index gets the new entry at once and need not
// be rebuilt, as an append leaves the other containers where they are.
TVarAnchorSetList& TGlyphAnchors::ForceByGlyph(TGlyphCore* aGlyph) {
  if (TAnchorContainer* c = ByGlyph(aGlyph)) return c->VarAnchorSetList();
  fItems.push_back(std::make_unique<TAnchorContainer>(this, aGlyph));
  if (fByGlyphValid) fByGlyph.Insert(aGlyph, fItems.back().get());
  return fItems.back()->VarAnchorSetList();
}

// Lets a container return to a given place in the saved order. The place is clamped: with three
// containers, -5 means the front and 99 the end. A glyph that already has a container keeps its
// present place.
TVarAnchorSetList& TGlyphAnchors::ForceByGlyphAt(TGlyphCore* aGlyph, int32_t aIndex) {
  if (TAnchorContainer* c = ByGlyph(aGlyph)) return c->VarAnchorSetList();
  const auto at = fItems.begin() + std::clamp<std::ptrdiff_t>(aIndex, 0, std::ptrdiff_t(fItems.size()));
  TAnchorContainer* added = fItems.insert(at, std::make_unique<TAnchorContainer>(this, aGlyph))->get();
  // Inserting in the middle is no danger to the index, which holds container addresses and not
  // positions.
  if (fByGlyphValid) fByGlyph.Insert(aGlyph, added);
  return added->VarAnchorSetList();
}

int32_t TGlyphAnchors::IndexOfGlyph(const TGlyphCore* aGlyph) const {
  const TAnchorContainer* c = ByGlyph(aGlyph);
  if (!c) return -1;
  // The index knows the container but not its place, so the place is found by a scan.
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == c) return int32_t(i);
  return -1;
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSet(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark) {
  // Refused here because a set without a class would be saved with id -1 and dropped again on
  // loading.
  if (!aAnchorClass) RaiseError(QStringLiteral("An anchor set needs an anchor class"));
  return ForceByGlyph(aGlyph).ForceAnchorSet(aAnchorClass, aMark);
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSetEntry(TGlyphCore* aGlyph) {
  return ForceAnchorSet(aGlyph, &fClasses->EntryExitClass(), true);
}

TVarAnchorSet* TGlyphAnchors::ForceAnchorSetExit(TGlyphCore* aGlyph) {
  return ForceAnchorSet(aGlyph, &fClasses->EntryExitClass(), false);
}

TOTGPOSAnchorList& TGlyphAnchors::ForceAnchors(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                               TFontMaster* aMaster) {
  // The master is settled before anything is created, so a font without one raises with no empty
  // container or set left behind.
  TFontMaster* master = aMaster ? aMaster : DefaultMaster();
  if (!master) RaiseError(QStringLiteral("Anchors need a master"));
  return ForceAnchorSet(aGlyph, aAnchorClass, aMark)->AnchorsLayers().ForceMaster(master)->Anchors();
}

TOTGPOSAnchor* TGlyphAnchors::ForceAnchor(TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                          int32_t aComponentIndex, TFontMaster* aMaster) {
  return ForceAnchors(aGlyph, aAnchorClass, aMark, aMaster).ForceAnchor(aComponentIndex);
}

TOTGPOSAnchor* TGlyphAnchors::ForceEntry(TGlyphCore* aGlyph, TFontMaster* aMaster) {
  return ForceAnchor(aGlyph, &fClasses->EntryExitClass(), true, 0, aMaster);
}

TOTGPOSAnchor* TGlyphAnchors::ForceExit(TGlyphCore* aGlyph, TFontMaster* aMaster) {
  return ForceAnchor(aGlyph, &fClasses->EntryExitClass(), false, 0, aMaster);
}

// Removes the anchor and then whatever it leaves empty, up to the glyph's container. A component
// that does not exist still leads to the clean-up and the notice to the glyph; a missing set or
// layer returns before both.
void TGlyphAnchors::DeleteAnchor(TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark,
                                 int32_t aComponentIndex, const TBaseLayer* aActiveLayer) {
  TVarAnchorSet* set = FindAnchorSet(aGlyph, aAnchorClass, aMark);
  if (!set) return;
  const TBaseLayer* layer = aActiveLayer ? aActiveLayer : DefaultMaster();
  TVarAnchorLayerPrimary* primary = layer ? set->AnchorsLayers().FindByLayer(layer) : nullptr;
  if (!primary) return;
  if (primary->Anchors().ValidIndex(aComponentIndex)) primary->Anchors().DeleteAnchor(aComponentIndex);
  // May destroy the set, its layers and the container, so set and primary must not be used after
  // this. The glyph is told afterwards, when the anchors are in their final state.
  CompactGlyph(aGlyph);
  if (aGlyph) aGlyph->AnchorsChanged();
}

void TGlyphAnchors::DeleteByGlyph(const TGlyphCore* aGlyph) {
  std::erase_if(fItems, [aGlyph](const auto& c) { return c->Glyph() == aGlyph; });
  // The index still points at the destroyed container until this is called.
  ContainersChanged();
}

void TGlyphAnchors::LockAnchors(const TGlyphCore* aGlyph, bool aLock) {
  TVarAnchorSetList* list = nullptr;
  if (FindByGlyph(aGlyph, list)) list->LockAnchors(aLock);
}

void TGlyphAnchors::TransMatrix(const TGlyphCore* aGlyph, const TBaseLayer* aLayer, const TCM& aMatrix) {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return;
  // Tells TransMatrix to hold back from the anchors placed by hand: set when the glyph attaches
  // automatically and its linked metrics have been processed.
  const bool inheritedOnly =
      aGlyph->AutoAttach() && aGlyph->States().Contains(TGlyphContainerState::gsProcessedLinkedMetrics);
  const TBaseLayer* layer = aLayer ? aLayer : DefaultMaster();
  for (const auto& s : *list)
    if (TVarAnchorLayerPrimary* primary = layer ? s->AnchorsLayers().FindByLayer(layer) : nullptr)
      primary->Anchors().TransMatrix(aMatrix, inheritedOnly);
}

void TGlyphAnchors::ReferenceAnchor(const TGlyphCore* aGlyph, const TAnchorClass* aAnchorClass, bool aMark,
                                    int32_t aComponentIndex) {
  if (TVarAnchorSet* set = FindAnchorSet(aGlyph, aAnchorClass, aMark))
    set->AnchorsLayers().ReferenceAnchor(aComponentIndex);
}

void TGlyphAnchors::RemoveInheritedAnchors(const TGlyphCore* aGlyph) {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return;
  for (const auto& s : *list) s->AnchorsLayers().RemoveInheritedAnchors();
  // Sets that held nothing but inherited anchors are now empty, and with them perhaps the
  // container.
  CompactGlyph(aGlyph);
}

// Moves one side of one glyph to another class and returns whether anything changed.
// ReplaceAnchorClass does this for all glyphs and both sides.
bool TGlyphAnchors::NormalizeAnchorClass(const TGlyphCore* aGlyph, TAnchorClass* aFromClass,
                                         TAnchorClass* aToClass, bool aMark) {
  if (!aFromClass || !aToClass || aFromClass == aToClass) return false;
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return false;
  TVarAnchorSet* from = nullptr;
  for (const auto& s : *list)
    if (s->AnchorClass == aFromClass && s->Mark == aMark) from = s.get();
  if (!from) return false;
  // Renaming would give two sets of one class and side, so when the target class is already there
  // its anchors stay and the old set is dropped.
  if (list->FindAnchorSet(aToClass, aMark))
    list->Remove(from);
  else
    from->AnchorClass = aToClass;
  return true;
}

void TGlyphAnchors::CompactGlyph(const TGlyphCore* aGlyph) {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) return;
  list->Compact();
  // When the list is empty the whole container goes, so a list reference taken before this call
  // may no longer be valid.
  if (list->IsEmpty()) DeleteByGlyph(aGlyph);
}

// Unlike NormalizeAnchorClass this lets the later set win, whichever class it had. In a glyph with
// a base set of the old class followed by one of the new, both count as bases after the renaming,
// the walk from the end keeps the second and deletes the first.
void TGlyphAnchors::ReplaceAnchorClass(const TAnchorClass* aAnchorClassFrom, TAnchorClass* aAnchorClassTo) {
  for (const auto& c : fItems) {
    TVarAnchorSetList& list = c->VarAnchorSetList();
    // One look at each set renames and counts; only a glyph left with two
    // sets of the class on one side needs the walk that drops the earlier.
    int32_t bases = 0, marks = 0;
    for (const auto& s : list) {
      if (s->AnchorClass == aAnchorClassFrom) s->AnchorClass = aAnchorClassTo;
      if (s->AnchorClass == aAnchorClassTo) ++(s->Mark ? marks : bases);
    }
    if (bases < 2 && marks < 2) continue;
    bool seenBase = false, seenMark = false;
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
      TVarAnchorSet* s = list.Items(i);
      if (s->AnchorClass == aAnchorClassFrom) s->AnchorClass = aAnchorClassTo;
      if (s->AnchorClass != aAnchorClassTo) continue;
      // Base and mark are tracked apart, since one set of the class on each side is allowed.
      bool& seen = s->Mark ? seenMark : seenBase;
      if (seen)
        list.Delete(i);
      else
        seen = true;
    }
  }
}

void TGlyphAnchors::DeleteClassReferences(const TAnchorClass* aClass) {
  for (const auto& c : fItems) c->VarAnchorSetList().DeleteClassReferences(aClass);
  // Glyphs whose sets were all of this class are left with an empty container, which goes here.
  CompactAll();
}

void TGlyphAnchors::DeleteMaster(const TFontMaster* aFontMaster) {
  for (const auto& c : fItems) c->VarAnchorSetList().DeleteMaster(aFontMaster);
  CompactAll();
}

// Has to run while the glyphs still exist, because it reads their state. Containers without a
// glyph are kept.
void TGlyphAnchors::DeleteMarkedGlyphs() {
  std::erase_if(fItems, [](const auto& c) {
    return c->Glyph() && c->Glyph()->States().Contains(TGlyphContainerState::gsDeletePending);
  });
  ContainersChanged();
}

void TGlyphAnchors::DeleteVarLayers() {
  for (const auto& c : fItems) c->VarAnchorSetList().DeleteVarLayers();
}

void TGlyphAnchors::ForceDefault(TFontMaster* aMaster) {
  for (const auto& c : fItems) c->VarAnchorSetList().ForceDefault(aMaster);
}

void TGlyphAnchors::ForceIntersections() {
  for (const auto& c : fItems) c->VarAnchorSetList().ForceIntersections();
}

void TGlyphAnchors::Reinterpolate(TFontMaster* aMaster) {
  for (const auto& c : fItems) c->VarAnchorSetList().Reinterpolate(aMaster);
}

void TGlyphAnchors::ClearReferences() {
  for (const auto& c : fItems) c->VarAnchorSetList().ClearReferences();
}

void TGlyphAnchors::ClearInternalFlags() {
  for (const auto& c : fItems) c->VarAnchorSetList().ClearInternalFlags();
}

void TGlyphAnchors::CompactAll() {
  // Goes from the end so that an erase leaves the positions still to come unchanged.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TVarAnchorSetList& list = fItems[size_t(i)]->VarAnchorSetList();
    list.Compact();
    if (list.IsEmpty()) {
      fItems.erase(fItems.begin() + i);
      ContainersChanged();
    }
  }
}

// Gives the saved order: containers by glyph index, sets by class id, with a missing glyph or
// class first as -1. The index stays good, as the containers change places but not addresses.
void TGlyphAnchors::SortEx() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return (a->Glyph() ? a->Glyph()->GlyphIndex() : -1) < (b->Glyph() ? b->Glyph()->GlyphIndex() : -1);
  });
  for (const auto& c : fItems) c->VarAnchorSetList().SortByAnchorClass();
}

// Pairs glyphs by index and not by name, so this font must have the source's glyphs in the same
// order; an index beyond its glyphs raises. Containers come over in the source's order and classes
// by name.
void TGlyphAnchors::Assign(const TGlyphAnchors& aSource) {
  if (&aSource == this) return;
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const auto& source : aSource.fItems) {
    TGlyphCore* glyph = GlyphAtIndex(uint32_t(source->Glyph()->GlyphIndex()));
    fItems.push_back(std::make_unique<TAnchorContainer>(this, glyph));
    ContainersChanged();
    fItems.back()->VarAnchorSetList().Assign(source->VarAnchorSetList());
  }
}

void TGlyphAnchors::Merge(const TGlyphAnchors& aSource) {
  if (&aSource == this) return;
  for (const auto& source : aSource.fItems) {
    TGlyphCore* glyph = GlyphAtIndex(uint32_t(source->Glyph()->GlyphIndex()));
    // A glyph that has anchors keeps its sets, apart from those of a class and side the source
    // also has, which are replaced. Other glyphs get a new container at the end.
    if (TAnchorContainer* existing = ByGlyph(glyph)) {
      existing->VarAnchorSetList().Merge(source->VarAnchorSetList());
    } else {
      fItems.push_back(std::make_unique<TAnchorContainer>(this, glyph));
      if (fByGlyphValid) fByGlyph.Insert(glyph, fItems.back().get());
      fItems.back()->VarAnchorSetList().Assign(source->VarAnchorSetList());
    }
  }
}

// Brings one master's anchors in from another font. Glyphs are matched by name, because the fonts
// may order them differently, and glyphs this font lacks are passed over.
void TGlyphAnchors::ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource,
                                 const TFontMaster* aSrcMaster) {
  if (!aDstMaster) return;
  // Each set already here gets a layer for the new master first, so sets the source has no
  // counterpart for are not left without one.
  for (const auto& c : fItems)
    for (const auto& s : c->VarAnchorSetList()) s->AnchorsLayers().ForceMaster(aDstMaster);
  TFontCore* font = FontContainer();
  if (!font) return;
  for (const auto& source : aSource.fItems) {
    TGlyphCore* glyph = nullptr;
    if (!source->Glyph() || !font->GlyphByName(source->Glyph()->Name(), glyph) || !glyph) continue;
    for (const auto& sourceSet : source->VarAnchorSetList()) {
      // Classes the source uses and this font lacks are added by name.
      TAnchorClass* target = ResolveClass(fClasses, sourceSet->AnchorClass);
      if (!target) continue;
      TOTGPOSAnchorList& anchors = ForceAnchorSet(glyph, target, sourceSet->Mark)->AnchorsLayers().ForceMaster(aDstMaster)->Anchors();
      // The source master's own anchors, or those interpolated there when it
      // has none of its own: the master's outline arrives interpolated too.
      const std::unique_ptr<TVarAnchorLayerInstance> at = aSource.InstanceNeededEx(*sourceSet, aSrcMaster);
      anchors.Assign(at->Anchors());
    }
  }
}

void TGlyphAnchors::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, uint32_t(Count()));
  for (const auto& c : fItems) {
    // The glyph is stored as an index, so the glyphs must be loaded in the same order before
    // LoadFromStreamQM14 can place the anchors.
    WriteUInt32(aStream, uint32_t(c->Glyph()->GlyphIndex()));
    c->VarAnchorSetList().SaveToProjectStream(aStream);
  }
}

void TGlyphAnchors::LoadFromStreamQM14(TStream& aStream) {
  Clear();
  // Project and undo data have the same form: a count, then glyph index and sets. Loading a
  // project differs only in starting from nothing.
  LoadFromUndoStream(aStream);
}

// Saves the containers of glyphs about to be deleted, so it has to run while they are still marked
// and present.
void TGlyphAnchors::SaveToUndoStream(TStream& aStream) const {
  const int64_t countPosition = aStream.Position();
  // The number of records is known only after the walk, so a zero holds its place and is
  // overwritten at the end. The stream must allow going back, and the position is put at the end
  // again so that later writes follow the last record.
  WriteUInt32(aStream, 0);
  uint32_t count = 0;
  for (const auto& c : fItems) {
    if (!c->Glyph()->States().Contains(TGlyphContainerState::gsDeletePending)) continue;
    WriteUInt32(aStream, uint32_t(c->Glyph()->GlyphIndex()));
    c->VarAnchorSetList().SaveToProjectStream(aStream);
    ++count;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countPosition);
  WriteUInt32(aStream, count);
  aStream.SetPosition(end);
}

// Adds to what is there. The restored glyphs must be back at their old indexes first, or the sets
// would go to other glyphs.
void TGlyphAnchors::LoadFromUndoStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // A glyph record takes at least its index and set count.
  aStream.RequireRemaining(int64_t(count) * 8, "anchor containers");
  for (uint32_t i = 0; i < count; ++i) {
    TGlyphCore* glyph = GlyphAtIndex(ReadUInt32(aStream));
    ForceByGlyph(glyph).LoadFromStreamQM14(aStream);
  }
}

// Writes one record per set and not per glyph, since a master's deletion touches single sets. A
// glyph with three such sets has its index written three times.
void TGlyphAnchors::SaveToUndoStreamMasters(TStream& aStream) const {
  const int64_t countPosition = aStream.Position();
  WriteUInt32(aStream, 0);
  uint32_t count = 0;
  for (const auto& c : fItems) {
    for (const auto& s : c->VarAnchorSetList()) {
      // Sets with no layer at a master marked for deletion are unchanged by it and are left out.
      if (s->AnchorsLayers().ContainsMasterMarkedForDeletion() == TDeleteRange::drNone) continue;
      WriteUInt32(aStream, uint32_t(c->Glyph()->GlyphIndex()));
      s->SaveToProjectStream(aStream);
      ++count;
    }
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countPosition);
  WriteUInt32(aStream, count);
  aStream.SetPosition(end);
}

void TGlyphAnchors::LoadFromUndoStreamMasters(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // The smallest record is glyph index, class id, side and layer count: 4 + 4 + 1 + 4 = 13 bytes.
  aStream.RequireRemaining(int64_t(count) * 13, "anchor sets");
  for (uint32_t i = 0; i < count; ++i) {
    TGlyphCore* glyph = GlyphAtIndex(ReadUInt32(aStream));
    const int32_t id = ReadInt32(aStream);
    const bool mark = ReadBoolean(aStream);
    TAnchorClass* anchorClass = fClasses->FindClassByIndex(id);
    if (!anchorClass) {
      // The layers of an unknown class are read into a throwaway object, so that the next record
      // starts at the right byte.
      TVarAnchorLayers skipped(fFeatureSet);
      skipped.LoadFromStreamQM14(aStream);
      DropUnknownClass(QStringLiteral("class id %1").arg(id));
      continue;
    }
    ForceAnchorSet(glyph, anchorClass, mark)->AnchorsLayers().LoadFromStreamQM14(aStream);
  }
}

// Names classes by name and masters by their design-space location, so the data can be read where
// ids and masters differ. A glyph without anchors writes a count of 0, which the reader takes as
// an order to remove them.
void TGlyphAnchors::SaveToUniversalStream(TStream& aStream, const TGlyphCore* aGlyph) const {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) {
    WriteUInt32(aStream, 0);
    return;
  }
  TFontMasters* masters = Masters();
  WriteUInt32(aStream, uint32_t(list->Count()));
  for (const auto& s : *list) {
    const bool cursive = s->AnchorClass && s->AnchorClass->IsCursive();
    WriteBoolean(aStream, cursive);
    // The entry/exit class is told by the flag alone and has no name in the stream; both loaders
    // must skip the name under the same condition.
    if (!cursive) WriteUnicodeString(aStream, s->AnchorClass ? s->AnchorClass->Name() : QString());
    WriteBoolean(aStream, s->Mark);
    const TVarAnchorLayers& layers = s->AnchorsLayers();
    WriteUInt32(aStream, uint32_t(layers.Count()));
    for (int32_t k = 0; k < layers.Count(); ++k) {
      const TVarAnchorLayerPrimary* layer = layers.Items(k);
      TDSLocation location;
      // Without masters, or for a layer without one, the location is written as it was made.
      if (masters && layer->Master) masters->VariationAxes().SetLocation(location, *layer->Master);
      location.SaveToStream(aStream);
      layer->SaveToUniversalStream(aStream);
    }
  }
}

// Replaces all of the glyph's anchors on all masters. aScale goes down to the layers, which read
// the coordinates.
void TGlyphAnchors::LoadFromUniversalStream(TStream& aStream, TGlyphCore* aGlyph, double aScale) {
  const uint32_t count = ReadUInt32(aStream);
  // A glyph that keeps anchors keeps its container's place: the project
  // writes containers in list order, so an undo gives the same bytes back.
  TVarAnchorSetList* kept = nullptr;
  // A count of 0 removes the container as well; otherwise an existing one is only emptied and
  // filled again below.
  if (count == 0 || !FindByGlyph(aGlyph, kept)) {
    DeleteByGlyph(aGlyph);
  } else {
    kept->Clear();
    ContainersChanged();
  }
  if (count == 0) return;
  // A cursive set has no name, so its two flags and the layer count, 1 + 1 + 4 bytes, are the
  // least a set can take.
  aStream.RequireRemaining(int64_t(count) * 6, "anchor sets");
  TFontMasters* masters = Masters();
  if (!masters) RaiseError(QStringLiteral("Anchors need the font's masters"));
  for (uint32_t i = 0; i < count; ++i) {
    const bool cursive = ReadBoolean(aStream);
    TAnchorClass* anchorClass =
        cursive ? &fClasses->EntryExitClass() : fClasses->ForceClass(ReadUnicodeString(aStream));
    const bool mark = ReadBoolean(aStream);
    TVarAnchorSet* set = ForceAnchorSet(aGlyph, anchorClass, mark);
    const uint32_t layerCount = ReadUInt32(aStream);
    aStream.RequireRemaining(int64_t(layerCount) * 8, "anchor layers");
    for (uint32_t k = 0; k < layerCount; ++k) {
      TDSLocation location;
      location.LoadFromStream(aStream);
      // The location is turned into a master of this font, which need not be the one the anchors
      // were saved from.
      TFontMaster* master = masters->ForceByLocation(location, false);
      set->AnchorsLayers().ForceMaster(master)->LoadFromUniversalStream(aStream, aScale);
    }
  }
}

// Writes the anchors of one location only, with neither location nor layer count. The reader
// chooses the master, so this pairs with LoadFromUniversalStreamInstance and not with
// LoadFromUniversalStream.
void TGlyphAnchors::SaveToUniversalStreamInstance(TStream& aStream, const TGlyphCore* aGlyph,
                                                  const TBaseLayer* aBaseLayer) const {
  TVarAnchorSetList* list = nullptr;
  if (!FindByGlyph(aGlyph, list)) {
    WriteUInt32(aStream, 0);
    return;
  }
  WriteUInt32(aStream, uint32_t(list->Count()));
  const TBaseLayer* layer = aBaseLayer ? aBaseLayer : DefaultMaster();
  for (const auto& s : *list) {
    const bool cursive = s->AnchorClass && s->AnchorClass->IsCursive();
    WriteBoolean(aStream, cursive);
    if (!cursive) WriteUnicodeString(aStream, s->AnchorClass ? s->AnchorClass->Name() : QString());
    WriteBoolean(aStream, s->Mark);
    // The layer's own anchors, or those interpolated from the masters at a
    // location between them.
    InstanceNeededEx(*s, layer)->Layer().SaveToUniversalStream(aStream);
  }
}

// Replaces the glyph's anchors on one master and leaves those of the others alone.
void TGlyphAnchors::LoadFromUniversalStreamInstance(TStream& aStream, TGlyphCore* aGlyph, double aScale,
                                                    TFontMaster* aBaseLayer) {
  TFontMaster* master = aBaseLayer ? aBaseLayer : DefaultMaster();
  if (!master) RaiseError(QStringLiteral("Anchors need the font's masters"));
  TVarAnchorSetList* list = nullptr;
  // Done before the count is looked at, so that data with no sets still clears this master.
  // DeleteLayer also drops sets that had anchors on no other master; the loop below makes them
  // again if needed.
  if (FindByGlyph(aGlyph, list)) list->DeleteLayer(master);
  const uint32_t count = ReadUInt32(aStream);
  if (count == 0) return;
  // Cursive flag, mark flag and an anchor count at least.
  aStream.RequireRemaining(int64_t(count) * 6, "anchor sets");
  for (uint32_t i = 0; i < count; ++i) {
    const bool cursive = ReadBoolean(aStream);
    TAnchorClass* anchorClass =
        cursive ? &fClasses->EntryExitClass() : fClasses->ForceClass(ReadUnicodeString(aStream));
    const bool mark = ReadBoolean(aStream);
    ForceAnchorSet(aGlyph, anchorClass, mark)->AnchorsLayers().ForceMaster(master)->LoadFromUniversalStream(aStream,
                                                                                                          aScale);
  }
}

// ---------------------------------------------------------------------------

std::unique_ptr<TLayerAnchorClassCapture> CaptureLayerAnchorClasses(TFontCore& aFontContainer) {
  auto capture = std::make_unique<TLayerAnchorClassCapture>();
  auto add = [&capture](TVarAnchorSetList* aList) {
    if (!aList) return;
    // Sets without a class are not recorded and so are left alone by the restoring.
    for (const auto& set : *aList)
      if (set->AnchorClass)
        capture->Entries.push_back({aList, set.get(), set->AnchorClass->Name(), set->AnchorClass->IsCursive()});
  };
  for (int i = 0; i < aFontContainer.Count(); ++i) {
    for (const auto& layer : aFontContainer.Items(i)->Layers()) {
      add(layer->GetAnchors());
      // BackgroundIfExists is asked so that the walk does not create backgrounds.
      if (TBackgroundLayer* background = layer->BackgroundIfExists()) add(background->GetAnchors());
    }
  }
  return capture;
}

// Second half of CaptureLayerAnchorClasses, run once the font has its new classes. Each captured
// set gets the class of the same name again.
void RestoreLayerAnchorClasses(TFontCore& aFontContainer, const TLayerAnchorClassCapture& aCapture) {
  TAnchorsOwner& featureSet = aFontContainer.AnchorsOwner();
  TAnchorClassList& classes = aFontContainer.AnchorClasses();
  for (const TLayerAnchorClassCapture::TEntry& entry : aCapture.Entries) {
    entry.List->SetFeatureSet(&featureSet, &classes);
    // The name is only looked up and not added: a class missing from the new list takes its sets
    // with it. Each set was captured once, so removing one leaves the other entries valid.
    TAnchorClass* anchorClass = entry.Cursive ? &classes.EntryExitClass() : classes.FindClass(entry.Name);
    if (anchorClass)
      entry.Set->AnchorClass = anchorClass;
    else
      entry.List->Remove(entry.Set);
  }
  // Done for all glyphs after the last set has its class, so that nothing worked out with the
  // earlier classes is used again.
  for (int i = 0; i < aFontContainer.Count(); ++i) aFontContainer.Items(i)->Layers().InvalidateSmartInterpolator();
}

}  // namespace qm
