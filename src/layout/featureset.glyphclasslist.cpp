/*
 * Holds a font's glyph classes and finds them by name, by glyph or by equal content, creating a
 * class when none fits. An owning list keeps an index that is built at the first look-up; later
 * edits only mark classes as pending, and the next look-up refiles those through SettleIndex. A
 * list that merely views another's classes scans its items and rebuilds its name maps when a
 * serial has moved. Reference lists hold plain pointers to classes, so FreeClasses takes a class
 * out of them before deleting it. Loading, copying and undo rely on list positions, which makes
 * the order of their steps matter.
 */
#include "layout/featureset.glyphclasslist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.performancemanager.h"
#include "foundation/utils.stripedguard.h"
#include "layout/featureset.document.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.explorer.h"
#include "outline/glyphcore.h"

namespace qm {

namespace {

// Letters A to Z compared without regard to case; everything else exactly.
bool SameTextCI(const QString& a, const QString& b) { return a.size() == b.size() && LowerAscii(a) == LowerAscii(b); }

// The glyph objects in their order, for the index by glyphs.
uint64_t ContentKey(const TGlyphList& aGlyphs) { return GlyphListContentKey(aGlyphs); }

// Overwrites the four-byte zero that a writer put down before it knew how many entries would
// follow.
void WriteCountAt(TStream& aStream, int64_t aPosition, int32_t aCount) {
  const int32_t le = aCount;
  StreamWriteAt(aStream, &le, 4, aPosition);
}

}  // namespace

// ---------------------------------------------------------------------------
// TClassDefGlyphs

void TClassDefGlyphs::Add(const TGlyphClass* aClass) {
  // Notes that a glyph belongs to some class, not to which one, so a glyph in two classes is
  // simply marked twice.
  for (const TGlyphCore* g : aClass->Glyphs()) fGlyphs[g] = true;
}

// ---------------------------------------------------------------------------
// TGlyphClassReferenceList

TGlyphClassFlags TGlyphClassReferenceList::Flags() const {
  // The union over the classes: a flag is set if at least one class carries it.
  TGlyphClassFlags flags;
  for (const TGlyphClass* c : fItems) flags = TGlyphClassFlags::FromBits(flags.Bits() | c->Flags().Bits());
  return flags;
}

// Equality is by glyphs in order, not by object. The index returned may be that of another class
// than the one passed in, which is then not added.
int32_t TGlyphClassReferenceList::AddUnique(TGlyphClass* aClass) {
  const int32_t index = FindEqualClass(aClass);
  return index >= 0 ? index : Add(aClass);
}

int32_t TGlyphClassReferenceList::FindEqualClass(const TGlyphClass* aClass) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->Matches(aClass)) return int32_t(i);
  return -1;
}

// Compares pair by pair, so the same classes in another order do not match. A null entry makes the
// answer false, even against another null.
bool TGlyphClassReferenceList::Matches(const TGlyphClassReferenceList& aList) const {
  if (Count() != aList.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i] || !aList.fItems[i] || !fItems[i]->Matches(aList.fItems[i])) return false;
  return true;
}

// Built from the same glyph order that Matches compares, so matching lists share a key. Equal keys
// still need Matches to confirm them.
uint64_t TGlyphClassReferenceList::ContentKey() const {
  uint64_t key = 0x9E3779B97F4A7C15ull ^ uint64_t(Count());
  for (const TGlyphClass* c : fItems) key = (key ^ (c ? GlyphListContentKey(c->Glyphs()) : 0)) * 0x100000001b3ull;
  return key;
}

// Classes may overlap; the first in list order wins.
TGlyphClass* TGlyphClassReferenceList::FindClassByGlyph(const TGlyphCore* aGlyph) const {
  for (TGlyphClass* c : fItems)
    if (c->HoldsGlyph(aGlyph)) return c;
  return nullptr;
}

// Class 0 is passed over because its members are not listed: it stands for the glyphs that no
// other class takes.
bool TGlyphClassReferenceList::ContainsGlyph(const TGlyphCore* aGlyph) const {
  const TGlyphClass* class0 = fFeatureSet ? fFeatureSet->GlyphClasses().Class0() : nullptr;
  for (const TGlyphClass* c : fItems)
    if (c != class0 && c->HoldsGlyph(aGlyph)) return true;
  return false;
}

// Class 0 is answered by absence. If the class definition holds A and B, glyph C is in class 0
// while A is not, whatever glyphs the class 0 object itself holds.
bool TGlyphClassReferenceList::ClassContainsGlyph(int32_t aIndex, const TClassDefGlyphs& aClassDef,
                                                  const TGlyphCore* aGlyph) const {
  const TGlyphClass* c = Items(aIndex);
  if (fFeatureSet && c == fFeatureSet->GlyphClasses().Class0()) return !aClassDef.Classed(aGlyph);
  return c->HoldsGlyph(aGlyph);
}

// Null when the first class is empty; FirstGlyphIndex turns that into -1.
TGlyphCore* TGlyphClassReferenceList::FirstGlyph() const {
  TGlyphCore* glyph = nullptr;
  First()->TryGetPrimaryGlyph(glyph);
  return glyph;
}

int32_t TGlyphClassReferenceList::FirstGlyphIndex() const {
  TGlyphCore* glyph = FirstGlyph();
  return glyph ? glyph->GlyphIndex() : -1;
}

// Counts entries, so a glyph that stands in two classes counts twice.
int32_t TGlyphClassReferenceList::GetTotalGlyphCount() const {
  int32_t total = 0;
  for (const TGlyphClass* c : fItems) total += c->GlyphCount();
  return total;
}

// Appends to what aClass already holds. For A, B and B, C, an empty aClass receives A, B, C with
// aUniqueOnly and A, B, B, C without.
void TGlyphClassReferenceList::GetFlatClass(TGlyphClass* aClass, bool aUniqueOnly) const {
  for (const TGlyphClass* c : fItems) {
    if (aUniqueOnly)
      aClass->AddUniqueByClass(c);
    else
      aClass->AddByClass(c);
  }
}

void TGlyphClassReferenceList::AssignQM14(const TGlyphClassReferenceList& aSource) {
  std::vector<TGlyphClass*> classes;
  classes.reserve(aSource.fItems.size());
  // Goes through this set's own class list for each source class, gathering the results aside and
  // replacing the items once the whole list is done.
  for (const TGlyphClass* c : aSource.fItems) classes.push_back(fFeatureSet->GlyphClasses().GetClass(c));
  fItems = std::move(classes);
  ItemsChanged(nullptr);
}

// Adds one reference for each entry, so a class listed twice is counted twice.
void TGlyphClassReferenceList::ReferenceClasses(bool) {
  for (TGlyphClass* c : fItems) c->Reference();
}

void TGlyphClassReferenceList::DeleteMarkedGlyphs() {
  // Runs backwards so that erasing an entry does not shift those still to be visited. The deletion
  // flags must have been calculated before; the classes themselves are not freed here.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
      fItems.erase(fItems.begin() + i);
      ItemsChanged(nullptr);
    }
}

bool TGlyphClassReferenceList::Deleting() const {
  for (const TGlyphClass* c : fItems)
    if (c->Deleting()) return true;
  return false;
}

QString TGlyphClassReferenceList::Description() const {
  QStringList names;
  for (const TGlyphClass* c : fItems) names << c->GetDisplayName();
  return names.join(QLatin1Char(' '));
}

QString TGlyphClassReferenceList::DescriptionRev() const {
  QStringList names;
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) names << (*it)->GetDisplayName();
  return Trim(names.join(QLatin1Char(' ')));
}

// Orders the classes by first glyph, then brings the one with the most glyphs to the front. With
// sorted sizes 3, 7, 7, 2 the strict comparison picks index 1, the earlier of the two sevens.
// Empty classes report -1 and so sort first.
void TGlyphClassReferenceList::Sort4PairAdjustmentFormat2() {
  Sort([](const TGlyphClass* a, const TGlyphClass* b) { return a->PrimaryGlyphIndex() < b->PrimaryGlyphIndex(); });
  int32_t largest = -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (largest < 0 || fItems[size_t(i)]->GlyphCount() > fItems[size_t(largest)]->GlyphCount()) largest = i;
  if (largest > 0) Move(largest, 0);
}

void TGlyphClassReferenceList::SortByGlyphName() {
  // Checked before sorting, because the comparison asks each class for its glyph 0, which an empty
  // class does not have.
  for (int32_t i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->GetEmpty()) RaiseListIndexError(0);
  Sort([](const TGlyphClass* a, const TGlyphClass* b) {
    const TGlyphCore* ga = a->Glyph(0);
    const TGlyphCore* gb = b->Glyph(0);
    const int order = QString::compare(ga->Name(), gb->Name(), Qt::CaseSensitive);
    if (order != 0) return order < 0;
    // Glyphs of the same name are ordered by index, so the result is definite.
    return ga->GlyphIndex() < gb->GlyphIndex();
  });
}

void TGlyphClassReferenceList::LoadFromProjectStream(TStream& aStream, int32_t) {
  fItems.clear();
  ItemsChanged(nullptr);  // also when a bad id stops the read
  const int32_t count = ReadCheckedCount(aStream, 4, "class reference");
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  fItems.reserve(size_t(count));
  // The stream names classes by their place in the set's class list, with -1 for class 0, so the
  // classes must be loaded before the references.
  for (int32_t i = 0; i < count; ++i) fItems.push_back(classes.GetItem(ReadInt32(aStream)));
}

// Writes the position and class id of each reference marked for deletion. It must run while those
// references are still in place and the ids match the class list, since undo uses both.
void TGlyphClassReferenceList::SaveToUndoStream(TStream& aStream) {
  const int64_t countPosition = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
      WriteInt32(aStream, int32_t(i));
      WriteInt32(aStream, fItems[i]->Id234());
      ++count;
    }
  WriteCountAt(aStream, countPosition, count);
}

// The classes have to be back in the class list first, as the references are found by index there.
// Positions rise through the stream, so inserting in turn restores the old order.
void TGlyphClassReferenceList::LoadFromUndoStream(TStream& aStream) {
  const int32_t count = ReadCheckedCount(aStream, 8, "undo entry");
  const TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t position = ReadInt32(aStream);
    if (position < 0 || position > Count())
      TObjectEx::RaiseError(QStringLiteral("Undo/Redo stream error: Group index out of bounds (%d)"), {position});
    const int32_t classIndex = ReadInt32(aStream);
    // -1 is let through on purpose: it is class 0, which GetItem resolves although it is no item
    // of the list.
    if (classIndex != -1 && !classes.ValidIndex(classIndex))
      TObjectEx::RaiseError(QStringLiteral("Undo/Redo stream error: GroupId out of bounds (%d)"), {classIndex});
    Insert(position, classes.GetItem(classIndex));
  }
}

// ---------------------------------------------------------------------------
// TGlyphClassList

TGlyphClassList::TGlyphClassList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TGlyphClass>(aFeatureSet, aOwnsObjects),
      fClass0(std::make_unique<TGlyphClass>(aFeatureSet, TGlyphClassSource::gcsSystem)) {
  // Class 0 lives beside the items, not among them, so loops over the list do not meet it. It is
  // reached by its name or by the id -1.
  fClass0->SetName(QStringLiteral("class0"));
  fClass0->SetId234(-1);
}

TGlyphClassList::~TGlyphClassList() {
  // The table points at classes that are about to be freed, so it goes first. FreeAll runs here in
  // the body because a class that is still filed calls back into the index as it ends, and the
  // index members must still exist then.
  fSingles.clear();
  FreeAll();
}

int32_t TGlyphClassList::NonAutoCount() const {
  return int32_t(std::count_if(fItems.begin(), fItems.end(), [](const TGlyphClass* c) { return !c->IsSingleClass(); }));
}

// Accepts the same -1 that class 0 carries as its id, so an id read from a stream can be passed
// straight in.
TGlyphClass* TGlyphClassList::GetItem(int32_t aIndex) const {
  if (aIndex == -1) return fClass0.get();
  return Items(aIndex);
}

// Called with the class that came or went, or with null when the change covers more than one. Only
// null, or a class that is not single, moves the serial the view's name maps are checked against.
void TGlyphClassList::ItemsChanged(TGlyphClass* aItem) {
  // Single-glyph classes never answer a name look-up.
  if (!aItem || !aItem->IsSingleClass()) ++fListSerial;
  // NewSingle raises fAddingSingle around its Add, so classes made one after another do not force
  // a rebuild of the whole table at each step.
  if (!fAddingSingle && (!aItem || aItem->IsSingleClass())) fSinglesStale = true;
  // Nothing to keep up yet: the first look-up files whatever is listed by then.
  if (!fIndexBuilt) return;
  if (!aItem) {
    // With no single class to go by, the index is thrown away whole and built again at the next
    // look-up.
    DropIndex();
    return;
  }
  // The entry came, or went: an owning list holds each class once.
  if (!Filed(aItem))
    IndexFile(aItem, fItems.back() == aItem);
  else if (std::find(fItems.begin(), fItems.end(), aItem) == fItems.end())
    IndexRemove(aItem);
}

// Works out where a class belongs as it now stands. A single-glyph class goes under its glyph's
// address, any other under its content key and its name. A single-glyph class that is still empty
// gets no key; aName is set only for named entries.
TGlyphClassList::TIndexEntry TGlyphClassList::IndexEntryOf(const TGlyphClass* aClass, QString& aName) {
  TIndexEntry entry;
  if (!aClass->IsSingleClass()) {
    entry.Kind = TIndexKind::ikContent;
    entry.Key = ContentKey(aClass->Glyphs());
    entry.Named = true;
    aName = aClass->Name();
  } else if (aClass->GlyphCount() > 0) {
    entry.Kind = TIndexKind::ikSingle;
    entry.Key = uint64_t(reinterpret_cast<uintptr_t>(aClass->Glyph(0)));
  }
  return entry;
}

// Returns the entry as it was filed, which may differ from what IndexEntryOf would give now.
// Removal needs the old key, since a changed class still sits in its old bucket.
TGlyphClassList::TIndexEntry TGlyphClassList::FiledEntry(const TGlyphClass* aClass) {
  TIndexEntry entry;
  entry.Key = aClass->fFiledKey;
  entry.Kind = TIndexKind(aClass->fFiledKind);
  entry.Pending = aClass->fFiledPending;
  entry.Named = aClass->fFiledNamed;
  return entry;
}

void TGlyphClassList::SetFiled(TGlyphClass* aClass, const TIndexEntry& aEntry) const {
  aClass->fFiledKey = aEntry.Key;
  aClass->fFiledKind = uint8_t(aEntry.Kind);
  aClass->fFiledPending = aEntry.Pending;
  aClass->fFiledNamed = aEntry.Named;
  // This link is what lets the class report its changes and its end. The cast is needed because
  // filing happens inside const look-ups.
  aClass->fIndexList = const_cast<TGlyphClassList*>(this);
}

void TGlyphClassList::ClearFiled(TGlyphClass* aClass) {
  aClass->fFiledKey = 0;
  aClass->fFiledKind = uint8_t(TIndexKind::ikNone);
  aClass->fFiledPending = false;
  aClass->fFiledNamed = false;
  // From here on the class reports to no list, so its entry must already be out of the buckets or
  // about to be cleared with them.
  aClass->fIndexList = nullptr;
}

namespace {

size_t KeyHash(uint64_t aKey) { return ProbeAddressHash(reinterpret_cast<const void*>(uintptr_t(aKey))); }

}  // namespace

// The slot holds some class of the key, not necessarily the first in the list. When aMore is true
// the caller has to fetch the rest and let FirstListed choose.
TGlyphClass* TGlyphClassList::BucketFirst(const TIndexBuckets& aBuckets, uint64_t aKey, bool& aMore) {
  const TBucketSlot* slot = aBuckets.Find(KeyHash(aKey), [&](const TBucketSlot& s) { return s.Key == aKey; });
  aMore = slot && !aBuckets.More.empty() && aBuckets.More.count(aKey);
  return slot ? slot->Class : nullptr;
}

// The slot's class and then the overflow, in no useful order, since removals move entries about.
std::vector<TGlyphClass*> TGlyphClassList::BucketClasses(const TIndexBuckets& aBuckets, uint64_t aKey) {
  std::vector<TGlyphClass*> classes;
  const TBucketSlot* slot = aBuckets.Find(KeyHash(aKey), [&](const TBucketSlot& s) { return s.Key == aKey; });
  if (!slot) return classes;
  classes.push_back(slot->Class);
  if (const auto more = aBuckets.More.find(aKey); more != aBuckets.More.end())
    classes.insert(classes.end(), more->second.begin(), more->second.end());
  return classes;
}

// Files a class under its present state. One class of a key sits in the slot; further ones go to
// the overflow vector, so the common case of a single class needs no vector.
void TGlyphClassList::IndexFile(TGlyphClass* aClass, bool aInOrder) const {
  QString name;
  const TIndexEntry entry = IndexEntryOf(aClass, name);
  if (entry.Kind != TIndexKind::ikNone) {
    TIndexBuckets& buckets = entry.Kind == TIndexKind::ikSingle ? fBySingleGlyph : fByContent;
    bool added = false;
    TBucketSlot& slot =
        buckets.FindOrAdd(KeyHash(entry.Key), [&](const TBucketSlot& s) { return s.Key == entry.Key; }, added);
    if (added) {
      slot = {entry.Key, aClass};
    } else if (slot.Class != aClass && !buckets.MoreAt.count(aClass)) {
      std::vector<TGlyphClass*>& more = buckets.More[entry.Key];
      // Remembers the place in the overflow vector, so the class can later be removed without a
      // search. The size is taken before the push, so it is the new entry's index.
      buckets.MoreAt.emplace(aClass, more.size());
      more.push_back(aClass);
    }
  }
  if (entry.Named) {
    NameFile(fNamed, name, aClass, aInOrder);
    NameFile(fNamedFolded, LowerAscii(name), aClass, aInOrder);
    // Keeps the name as filed. By the time the class is unfiled it may have a new name, and the
    // old one is needed to find its bucket.
    fFiledNames.insert(aClass, name);
  }
  SetFiled(aClass, entry);
}

// The front of a bucket is the answer to a name look-up, so buckets keep the list's order. If the
// first and third class share a name and the second is renamed to it, the bucket must read first,
// second, third.
void TGlyphClassList::NameFile(TNameBuckets& aBuckets, const QString& aKey, TGlyphClass* aClass, bool aInOrder) const {
  std::vector<TGlyphClass*>& classes = aBuckets[aKey];
  if (aInOrder || classes.empty()) {
    classes.push_back(aClass);
    return;
  }
  // Filed out of order (inserted, or renamed in place): the bucket takes the
  // list's order again.
  std::vector<TGlyphClass*> ordered;
  ordered.reserve(classes.size() + 1);
  for (TGlyphClass* c : fItems)
    if (c == aClass || std::find(classes.begin(), classes.end(), c) != classes.end()) ordered.push_back(c);
  classes.swap(ordered);
}

void TGlyphClassList::NameUnfile(TNameBuckets& aBuckets, const QString& aKey, TGlyphClass* aClass) const {
  const auto bucket = aBuckets.find(aKey);
  if (bucket == aBuckets.end()) return;
  std::vector<TGlyphClass*>& classes = bucket.value();
  classes.erase(std::remove(classes.begin(), classes.end(), aClass), classes.end());
  // An empty bucket has to be erased, because FirstNamed takes the front of any bucket it finds.
  if (!classes.empty()) return;
  aBuckets.erase(bucket);
  // A name is free again: a generated one ends in its number.
  if (&aBuckets == &fNamed && !aKey.isEmpty() && aKey.back().isDigit()) fTakenBelow.clear();
}

// Takes a class out using the entry it was filed under, the reverse of IndexFile. It leaves the
// class's own fields alone; callers follow it with ClearFiled.
void TGlyphClassList::IndexUnfile(const TIndexEntry& aEntry, TGlyphClass* aClass) const {
  if (aEntry.Named) {
    const QString name = fFiledNames.take(aClass);
    NameUnfile(fNamed, name, aClass);
    NameUnfile(fNamedFolded, LowerAscii(name), aClass);
  }
  if (aEntry.Kind == TIndexKind::ikNone) return;
  TIndexBuckets& buckets = aEntry.Kind == TIndexKind::ikSingle ? fBySingleGlyph : fByContent;
  TBucketSlot* slot = buckets.Find(KeyHash(aEntry.Key), [&](const TBucketSlot& s) { return s.Key == aEntry.Key; });
  if (!slot) return;
  const auto more = buckets.More.find(aEntry.Key);
  if (slot->Class == aClass) {
    // No other class has this key, so the slot itself can go.
    if (more == buckets.More.end()) {
      buckets.Erase(slot);
      return;
    }
    // Another class of the key takes the slot.
    slot->Class = more->second.back();
    // The class moves from the overflow to the slot, so its remembered place is dropped, and then
    // its last-place copy.
    buckets.MoreAt.erase(slot->Class);
    more->second.pop_back();
    if (more->second.empty()) buckets.More.erase(more);
    return;
  }
  const auto at = buckets.MoreAt.find(aClass);
  if (more == buckets.More.end() || at == buckets.MoreAt.end()) return;
  std::vector<TGlyphClass*>& classes = more->second;
  const size_t index = at->second;
  buckets.MoreAt.erase(at);
  // The last entry fills the gap, so nothing else moves. Removing B from B, C, D puts D at 0,
  // records 0 as its place and leaves D, C.
  if (index + 1 < classes.size()) {
    classes[index] = classes.back();
    buckets.MoreAt[classes[index]] = index;
  }
  classes.pop_back();
  // An empty overflow vector goes as well, because its presence is read as "more than one class of
  // this key".
  if (classes.empty()) buckets.More.erase(more);
}

void TGlyphClassList::IndexRemove(TGlyphClass* aClass) const {
  if (!Filed(aClass)) return;
  // A pending class leaves the pending list too, so that list only ever
  // names classes that are alive and filed.
  if (aClass->fFiledPending) {
    // Searched from the back, where the latest changes are. The base of the next reverse iterator
    // is the forward iterator to the same element, which erase needs.
    const auto at = std::find(fIndexPending.rbegin(), fIndexPending.rend(), aClass);
    if (at != fIndexPending.rend()) fIndexPending.erase(std::next(at).base());
  }
  // The entry is read from the class's fields, so it has to be unfiled before ClearFiled wipes
  // them.
  IndexUnfile(FiledEntry(aClass), aClass);
  ClearFiled(aClass);
}

// Clears the marks of the classes still listed as well as the buckets; a mark left behind would
// keep SettleIndex from filing that class when it builds the index again.
void TGlyphClassList::DropIndex() const {
  // Classes that left the list with this drop are freed right after it; their
  // ends find nothing of theirs filed.
  for (TGlyphClass* c : fItems)
    if (Filed(c)) ClearFiled(c);
  fFiledNames.clear();
  fBySingleGlyph.Clear();
  fByContent.Clear();
  fIndexPending.clear();
  fNamed.clear();
  fNamedFolded.clear();
  fTakenBelow.clear();
  fIndexBuilt = false;
}

bool TGlyphClassList::SettleIndex() const {
  // A class has room for one list's filing fields, and those belong to its owner. A list that only
  // views classes gets false and must search in another way.
  if (!fOwnsObjects) return false;
  // Built on the first look-up, which may come from several readers at once
  // (shaping on one thread, the layout writers on another). Once settled, nothing here writes: the readers that follow
  // look up beside each other without the guard.
  const std::lock_guard<std::mutex> guard(StripedGuard(this));
  if (!fIndexBuilt) {
    // Walking the list from front to back makes each filing in order, so name buckets can be
    // appended to without sorting.
    for (TGlyphClass* c : fItems)
      if (!Filed(c)) IndexFile(c, true);
    // The classes have just been filed as they stand, so no earlier change is left to apply.
    fIndexPending.clear();
    fIndexBuilt = true;
  }
  for (TGlyphClass* c : fIndexPending) {
    // Every class here is alive and filed: one that left the index left
    // this list with it.
    if (!Filed(c) || !c->fFiledPending) continue;
    // Out from under the old key, marks wiped, then in under the new one. Filing first would
    // overwrite the old key and strand the old entry.
    IndexUnfile(FiledEntry(c), c);
    ClearFiled(c);
    IndexFile(c, fItems.back() == c);
  }
  fIndexPending.clear();
  return true;
}

// Picks the candidate that stands earliest in the list, the same answer a plain scan would give.
// Up to eight candidates are compared directly; for more, a hash set keeps the cost for each item
// low.
TGlyphClass* TGlyphClassList::FirstListed(const std::vector<TGlyphClass*>& aCandidates) const {
  if (aCandidates.size() == 1) return aCandidates.front();
  if (aCandidates.size() <= 8) {
    for (TGlyphClass* c : fItems)
      if (std::find(aCandidates.begin(), aCandidates.end(), c) != aCandidates.end()) return c;
    return nullptr;
  }
  const std::unordered_set<const TGlyphClass*> candidates(aCandidates.begin(), aCandidates.end());
  for (TGlyphClass* c : fItems)
    if (candidates.count(c)) return c;
  return nullptr;
}

// Only notes the change. A class that is renamed and then given ten glyphs is queued once and
// refiled once, at the next look-up.
void TGlyphClassList::ClassChanged(TGlyphClass* aClass) {
  if (!fIndexBuilt) return;
  if (!Filed(aClass) || aClass->fFiledPending) return;
  aClass->fFiledPending = true;
  fIndexPending.push_back(aClass);
}

void TGlyphClassList::ClassGone(TGlyphClass* aClass) { IndexRemove(aClass); }

// Serves lists that do not own their classes. Their maps are out of date when either serial has
// moved: one for what is listed, the other for names changed anywhere in the set.
void TGlyphClassList::CheckNameIndex() const {
  const uint64_t namesSerial = fFeatureSet ? fFeatureSet->ClassNamesSerial() : 0;
  // The serials are stored after the names, so a reader that finds them
  // current finds the names made for them.
  const auto current = [&](std::memory_order aOrder) {
    return std::atomic_ref<uint64_t>(fIndexListSerial).load(aOrder) == fListSerial &&
           std::atomic_ref<uint64_t>(fIndexNamesSerial).load(aOrder) == namesSerial;
  };
  if (current(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> guard(StripedGuard(this));
  // Asked again under the guard, since another reader may have rebuilt the maps while this one
  // waited.
  if (current(std::memory_order_relaxed)) return;
  fByName.clear();
  fByNameCI.clear();
  for (TGlyphClass* c : fItems) {
    if (c->IsSingleClass()) continue;
    // Keeps the first class of a name, as the front of a bucket does in an owning list, so both
    // kinds of list answer alike.
    if (!fByName.contains(c->Name())) fByName.insert(c->Name(), c);
    const QString lowered = LowerAscii(c->Name());
    if (!fByNameCI.contains(lowered)) fByNameCI.insert(lowered, c);
  }
  std::atomic_ref<uint64_t>(fIndexListSerial).store(fListSerial, std::memory_order_release);
  std::atomic_ref<uint64_t>(fIndexNamesSerial).store(namesSerial, std::memory_order_release);
}

// Null when no class has the name. Single-glyph classes are in neither index, so their names are
// not found here.
TGlyphClass* TGlyphClassList::FirstNamed(const QString& aName, bool aFolded) const {
  if (SettleIndex()) {
    const TNameBuckets& buckets = aFolded ? fNamedFolded : fNamed;
    const auto it = buckets.constFind(aFolded ? LowerAscii(aName) : aName);
    return it == buckets.constEnd() ? nullptr : it.value().front();
  }
  CheckNameIndex();
  return aFolded ? fByNameCI.value(LowerAscii(aName), nullptr) : fByName.value(aName, nullptr);
}

TGlyphClass* TGlyphClassList::GetClassByName(const QString& aName) const {
  // Class 0 is not a list item and so is in no index; its name is tested for first.
  if (aName == QLatin1String("class0")) return fClass0.get();
  return FirstNamed(aName, false);
}

// The leading "@" is required and then cut off: "@caps" looks for "caps", while "caps" gives null.
TGlyphClass* TGlyphClassList::GetClassByFullName(const QString& aName) const {
  if (!aName.startsWith(QLatin1Char('@'))) return nullptr;
  if (aName == QLatin1String("@class0")) return fClass0.get();
  return FirstNamed(aName.mid(1), false);
}

TGlyphClass* TGlyphClassList::GetClassByNameCI(const QString& aName) const { return FirstNamed(aName, true); }

// The number of glyph entries over the classes, not the number of classes.
int32_t TGlyphClassList::GetCount() const {
  int32_t total = 0;
  for (const TGlyphClass* c : fItems) total += c->GlyphCount();
  return total;
}

bool TGlyphClassList::FindByGlyph(const TGlyphCore* aGlyph, TGlyphClass*& aClass) const {
  if (SettleIndex()) {
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(aGlyph));
    bool more = false;
    aClass = BucketFirst(fBySingleGlyph, key, more);
    // Several single-glyph classes may hold the same glyph. The index then gives them unordered,
    // and the one listed first is chosen, as the scan below would do.
    if (more) aClass = FirstListed(BucketClasses(fBySingleGlyph, key));
    return aClass != nullptr;
  }
  for (TGlyphClass* c : fItems)
    if (c->IsSingleClass() && c->GlyphCount() > 0 && c->Glyph(0) == aGlyph) {
      aClass = c;
      return true;
    }
  aClass = nullptr;
  return false;
}

bool TGlyphClassList::FindByGlyphId(int32_t aGlyphId, TGlyphClass*& aClass) const {
  // While the document's glyphs carry their current indexes, the glyph at
  // the id is the one glyph of that index.
  if (fOwnsObjects && fFeatureSet)
    if (const TGlyphCore* glyph = DocumentGlyphWithIndex(fFeatureSet->FontContainer(), aGlyphId))
      return FindByGlyph(glyph, aClass);
  for (TGlyphClass* c : fItems)
    if (c->IsSingleClass() && c->PrimaryGlyphIndex() == aGlyphId && c->GlyphCount() > 0) {
      aClass = c;
      return true;
    }
  aClass = nullptr;
  return false;
}

// Compares with the glyph's name, not the class's, and scans the list, as no index is kept by
// glyph name.
bool TGlyphClassList::FindByGlyphName(const QString& aGlyphName, TGlyphClass*& aClass) const {
  for (TGlyphClass* c : fItems)
    if (c->IsSingleClass() && c->GlyphCount() > 0 && c->Glyph(0)->Name() == aGlyphName) {
      aClass = c;
      return true;
    }
  aClass = nullptr;
  return false;
}

// Takes the first class of any source that holds the glyph; for single-glyph classes alone there
// is FindByGlyph.
TGlyphClass* TGlyphClassList::FindClassByGlyph(const TGlyphCore* aGlyph) const {
  for (TGlyphClass* c : fItems)
    if (c->HoldsGlyph(aGlyph)) return c;
  return nullptr;
}

// Looks for another class with the same glyphs in the same order. The searched class itself is
// left out, so a listed class does not find itself, and single-glyph classes are not considered.
bool TGlyphClassList::FindByClass(const TGlyphClass* aSearchClass, TGlyphClass*& aFoundClass) const {
  aFoundClass = nullptr;
  if (!aSearchClass) return false;
  if (SettleIndex()) {
    std::vector<TGlyphClass*> equal;
    // The bucket holds classes whose keys agree, which is not yet proof; Matches compares the
    // glyphs themselves.
    for (TGlyphClass* c : BucketClasses(fByContent, ContentKey(aSearchClass->Glyphs())))
      if (c != aSearchClass && c->Matches(aSearchClass)) equal.push_back(c);
    if (!equal.empty()) aFoundClass = FirstListed(equal);
    return aFoundClass != nullptr;
  }
  for (TGlyphClass* c : fItems)
    if (!c->IsSingleClass() && c != aSearchClass && c->Matches(aSearchClass)) {
      aFoundClass = c;
      return true;
    }
  aFoundClass = nullptr;
  return false;
}

// In an owning list each item is filed once the index is settled, so the mark in the class
// replaces a scan.
bool TGlyphClassList::Lists(const TGlyphClass* aClass) const {
  return SettleIndex() ? Filed(aClass) : Contains(aClass);
}

// Takes charge of a class made with new. If an equal one is listed, aClass is deleted unless it is
// listed itself, the pointer is changed to the one found, and the result is false. Otherwise the
// class is added if need be and the result is true. Callers must go on with aClass as it stands
// afterwards.
bool TGlyphClassList::ForceByClass(TGlyphClass*& aClass) {
  TGlyphClass* found = nullptr;
  if (FindByClass(aClass, found)) {
    if (!Lists(aClass)) delete aClass;
    aClass = found;
    return false;
  }
  if (!Lists(aClass)) Add(aClass);
  return true;
}

// Does not look for an existing class, so callers search first.
TGlyphClass* TGlyphClassList::NewSingle(TGlyphCore* aGlyph) {
  auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsSingle);
  // With its glyph before it is listed, the class is filed once under it;
  // added after, it was filed empty and filed again at the next look-up.
  c->AddGlyph(aGlyph);
  fAddingSingle = true;
  Add(c);
  fAddingSingle = false;
  // Named after it is listed: renaming a single-glyph class sends no notice, so the index entry
  // just made stays good.
  CreateUniqueClassName(c, QString());
  return c;
}

// Hands out the class already listed for a glyph, so repeated calls with one glyph return the same
// class.
TGlyphClass* TGlyphClassList::ForceByGlyph(TGlyphCore* aGlyph) {
  TGlyphClass* found = nullptr;
  if (FindByGlyph(aGlyph, found)) return found;
  return NewSingle(aGlyph);
}

// Has two ways to the class. Between BeginFastGlyphId and EndFastGlyphId a table indexed by glyph
// id answers at once; otherwise, or for an id beyond the table, the list is searched.
TGlyphClass* TGlyphClassList::ForceByGlyphId(int32_t aGlyphId) {
  TPerformanceManager::StartTimer(QStringLiteral("TGlyphClassList.ForceByGlyphId"));
  TFontCore* font = fFeatureSet->FontContainer();
  if (!DocumentValidGlyphId(font, aGlyphId))
    throw EInvalidGlyphId(
        QStringLiteral("Glyph id %1 is outside the font's %2 glyphs").arg(aGlyphId).arg(DocumentGlyphCount(font)));
  TGlyphClass* result = nullptr;
  // Single-glyph classes came or went by another path since the table was filled, so its slots
  // cannot be used before a rebuild.
  if (IsInFastGlyphId() && fSinglesStale) RebuildSingles();
  if (IsInFastGlyphId() && size_t(aGlyphId) < fSingles.size()) {
    result = fSingles[size_t(aGlyphId)];
    if (!result) {
      result = NewSingle(DocumentGlyph(font, aGlyphId));
      // The table was kept from going stale by NewSingle, so the new class has to be entered by
      // hand; the next call for this id then finds it.
      fSingles[size_t(aGlyphId)] = result;
    }
  } else if (!FindByGlyphId(aGlyphId, result)) {
    result = NewSingle(DocumentGlyph(font, aGlyphId));
  }
  TPerformanceManager::PauseTimer(QStringLiteral("TGlyphClassList.ForceByGlyphId"));
  return result;
}

// The result is ForceByClass's: true when the new class was kept, false when aClass is an equal
// one already listed.
bool TGlyphClassList::ForceByGlyphIds(const std::vector<uint16_t>& aGlyphIds, TGlyphClass*& aClass) {
  auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
  try {
    c->AddGlyphByIDs(aGlyphIds);
  } catch (...) {
    // A bad id throws before ForceByClass has taken the class over, so it has to be freed here.
    delete c;
    throw;
  }
  aClass = c;
  return ForceByClass(aClass);
}

// True when the class was found or made, false with a null aClass only when the document has no
// glyph of that name. This differs from ForceByGlyphIds, where true means new.
bool TGlyphClassList::ForceByGlyphName(const QString& aGlyphName, TGlyphClass*& aClass) {
  if (FindByGlyphName(aGlyphName, aClass)) return true;
  TGlyphCore* glyph = nullptr;
  if (!DocumentGlyphByName(fFeatureSet->FontContainer(), aGlyphName, glyph)) {
    aClass = nullptr;
    return false;
  }
  aClass = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsSingle);
  aClass->AddGlyph(glyph);
  aClass->SetName(glyph->Name());
  Add(aClass);
  return true;
}

// A class made here is empty and has the font as its source; the caller adds the glyphs.
TGlyphClass* TGlyphClassList::ForceByName(const QString& aName) {
  TGlyphClass* c = GetClassByName(aName);
  if (c) return c;
  c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsFont);
  c->SetName(aName);
  Add(c);
  return c;
}

// Tries the text as a class name with "@" and then as a glyph name, so "@caps" may give a class
// and "A" the single-glyph class of that glyph.
bool TGlyphClassList::ForceFullByName(const QString& aName, TGlyphClass*& aClass) {
  aClass = GetClassByFullName(aName);
  if (aClass) return true;
  return ForceByGlyphName(aName, aClass);
}

// Despite its name it does not list the class, so the caller owns the result until it is added to
// a list.
TGlyphClass* TGlyphClassList::AddGlyphClass(TGlyphClassSource aSource, const QString& aName) const {
  auto* c = new TGlyphClass(fFeatureSet, aSource);
  c->SetName(aName);
  return c;
}

// Builds a base from the prefix and a suffix taken from the glyphs, and adds a number if that base
// is taken. For "CG_" and several glyphs starting with "a", the names tried are "CG__a", "CG__a1",
// "CG__a2" and so on.
void TGlyphClassList::CreateUniqueClassName(TGlyphClass* aClass, const QString& aPrefix, int32_t* aCounter) const {
  // In a read-only document each class gets the same short name, with no search for a free one.
  if (DocumentIsReadOnly(fFeatureSet->FontContainer())) {
    aClass->SetName(QStringLiteral("RO"));
    return;
  }
  int32_t number = (aCounter && *aCounter != 0) ? *aCounter : 1;
  QString suffix;
  if (aClass->GlyphCount() == 1) {
    // Made in its room at once: every single-glyph class of an open is named here.
    const QString name = aClass->Glyph(0)->Name().trimmed();
    suffix.reserve(name.size() + 1);
    suffix += QLatin1Char('_');
    suffix += name;
  } else if (aClass->GlyphCount() > 1) {
    // With several glyphs only a plain letter A to Z or a to z makes a suffix. Otherwise the
    // suffix stays empty and the name goes straight to a number.
    const int32_t codePoint = aClass->Glyph(0)->FirstCodePoint();
    if ((codePoint >= 'A' && codePoint <= 'Z') || (codePoint >= 'a' && codePoint <= 'z'))
      suffix = QLatin1Char('_') + QChar(char16_t(codePoint));
  }
  const QString base = aPrefix + suffix;
  if (!suffix.isEmpty() && !GetClassByName(base)) {
    aClass->SetName(base);
    return;
  }
  // The numbers an earlier search found taken are not asked again.
  const bool indexed = SettleIndex();
  // Numbers below this one are known to be taken. The index is settled first because refiling a
  // renamed class may free a number and clear this record.
  const int32_t takenBelow = indexed ? fTakenBelow.value(base, 1) : 1;
  const bool fromTaken = number <= takenBelow;
  if (fromTaken) number = takenBelow;
  while (GetClassByName(base + QString::number(number))) ++number;
  // Recorded only if the search began at or below the known mark. With 4 known and a counter at 9,
  // the numbers 4 to 8 were not asked for, so calling them taken would be wrong.
  if (indexed && fromTaken) fTakenBelow.insert(base, number);
  aClass->SetName(base + QString::number(number));
  // The number just used, not the next one: a later search starts there, finds it taken and moves
  // on.
  if (aCounter) *aCounter = number;
}

// A class of exactly ten glyphs in which glyph i carries the code point of digit i gets the prefix
// "FIGS". Its first glyph is no letter, so a number follows, as in "FIGS1". The same digits in
// another order keep aPrefix.
void TGlyphClassList::CreateUniqueAutoClassName(TGlyphClass* aClass, const QString& aPrefix) const {
  bool figures = aClass->GlyphCount() == 10;
  for (int32_t i = 0; figures && i < 10; ++i) figures = aClass->Glyph(i)->CodePoints().Contains(0x30 + i);
  CreateUniqueClassName(aClass, figures ? QStringLiteral("FIGS") : aPrefix);
}

void TGlyphClassList::CreateUniqueContextClassName(TGlyphClass* aClass) const {
  CreateUniqueClassName(aClass, QStringLiteral("CG_"));
}

// Each of the four kinds has its own prefix and counter, so their numbers run separately and a
// search resumes where the last of its kind ended.
void TGlyphClassList::CreateUniqueM2XClassName(TGlyphClass* aClass, bool aM2B, bool aBase) {
  if (aM2B && aBase)
    CreateUniqueClassName(aClass, QStringLiteral("M2B_B_"), &fM2BBCounter);
  else if (aM2B)
    CreateUniqueClassName(aClass, QStringLiteral("M2B_M_"), &fM2BMCounter);
  else if (aBase)
    CreateUniqueClassName(aClass, QStringLiteral("M2M_B_"), &fM2MBCounter);
  else
    CreateUniqueClassName(aClass, QStringLiteral("M2M_M_"), &fM2MMCounter);
}

// The earliest class keeps its name and later ones that differ only in case get a number. Caps,
// CAPS, caps become Caps, CAPS_1, caps_2, because "caps_1" is already taken without regard to
// case. Single-glyph classes are not renamed.
void TGlyphClassList::ForceUniqueCI() {
  for (int32_t i = 0; i < Count(); ++i) {
    for (int32_t j = i + 1; j < Count(); ++j) {
      TGlyphClass* later = fItems[size_t(j)];
      if (later->IsSingleClass() || !SameTextCI(fItems[size_t(i)]->Name(), later->Name())) continue;
      // A copy, because the class's own name is emptied on the next line.
      const QString base = later->Name();
      later->SetName(QString());
      int32_t n = 1;
      while (GetClassByNameCI(base + QLatin1Char('_') + QString::number(n))) ++n;
      later->SetName(base + QLatin1Char('_') + QString::number(n));
    }
  }
}

void TGlyphClassList::ForceValidNames() {
  for (TGlyphClass* c : fItems) c->ForceValidName();
}

// Calls may be nested: the table is filled when the first begins, and each needs its own
// EndFastGlyphId.
void TGlyphClassList::BeginFastGlyphId() {
  if (!IsInFastGlyphId()) RebuildSingles();
  ++fSinglesInSync;
}

void TGlyphClassList::EndFastGlyphId() {
  // The counter stops at zero, so an extra call does no harm to a later pair.
  if (fSinglesInSync > 0) --fSinglesInSync;
  // Its room goes too: a slot for every glyph of the font.
  if (fSinglesInSync == 0) std::vector<TGlyphClass*>().swap(fSingles);
}

// One slot for each glyph of the font, null where no single-glyph class exists yet. If several
// hold the same glyph the first listed keeps the slot, as a search would find it.
void TGlyphClassList::RebuildSingles() {
  fSinglesStale = false;
  fSingles.assign(size_t(std::max(0, DocumentGlyphCount(fFeatureSet->FontContainer()))), nullptr);
  for (TGlyphClass* c : fItems) {
    if (!c->IsSingleClass() || c->GlyphCount() == 0) continue;
    const int32_t index = c->PrimaryGlyphIndex();
    if (index >= 0 && size_t(index) < fSingles.size() && !fSingles[size_t(index)]) fSingles[size_t(index)] = c;
  }
}

// The reference count must be current, which means CountReferences has run since the last change
// of use.
void TGlyphClassList::RemoveUnreferenced(TGlyphClass* aGlyphClass) {
  if (aGlyphClass->RefCount() == 0 && Contains(aGlyphClass)) FreeClasses({aGlyphClass}, false);
}

void TGlyphClassList::FreeClassesFrom(int32_t aFirst) {
  if (aFirst < 0 || aFirst >= Count()) return;
  // Copies the tail, because FreeClasses replaces fItems while it works. A start outside the list
  // does nothing.
  FreeClasses(std::vector<TGlyphClass*>(fItems.begin() + aFirst, fItems.end()), false);
}

void TGlyphClassList::CalculateClassDeletionFlags() {
  for (TGlyphClass* c : fItems) c->CalculateClassDeletionFlags();
}

// First takes the doomed classes out of the places that name them, then out of the list, and
// deletes them last. With aFromLookups false the lookups are left as they are, so the caller must
// know that they name none of these classes.
void TGlyphClassList::FreeClasses(const std::vector<TGlyphClass*>& aClasses, bool aFromLookups) {
  if (aClasses.empty()) return;
  const std::unordered_set<const TGlyphClass*> doomed(aClasses.begin(), aClasses.end());
  auto purge = [&doomed](TGlyphClassReferenceList& aList) {
    // Backwards, so that extracting an entry does not shift the ones still to be checked.
    for (int32_t i = aList.Count() - 1; i >= 0; --i)
      if (doomed.count(aList.Items(i))) aList.Extract(i);
  };
  for (TGlyphClass* c : fItems)
    if (c->HasSubClasses()) purge(c->SubClasses());
  purge(fFeatureSet->AttachClasses());
  purge(fFeatureSet->FilterClasses());
  if (aFromLookups)
    for (TGlyphClass* c : aClasses) fFeatureSet->Lookups().RemoveClass(c);
  // A null slot reads as "no class yet", so the next request for that glyph id makes a new one and
  // is not handed a freed pointer.
  for (TGlyphClass*& single : fSingles)
    if (doomed.count(single)) single = nullptr;
  std::vector<TGlyphClass*> kept;
  kept.reserve(fItems.size());
  for (TGlyphClass* c : fItems)
    if (!doomed.count(c)) kept.push_back(c);
  // Rebuilt in one pass with the order kept, which stays cheap when many classes go at once.
  fItems.swap(kept);
  // Before the deletes, so the index no longer holds the doomed pointers when their destructors
  // call back.
  ItemsChanged(nullptr);
  if (fOwnsObjects)
    for (TGlyphClass* c : aClasses) delete c;
}

// Has two modes. With gcfDeleteMarked it acts on the deletion flags, which must have been
// calculated; otherwise it frees the classes that nothing refers to.
void TGlyphClassList::CleanClasses(TGlyphClassCleanFlags aCleanFlags) {
  std::vector<TGlyphClass*> doomed;
  if (aCleanFlags.Contains(TGlyphClassCleanFlag::gcfDeleteMarked)) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TGlyphClass* c = fItems[size_t(i)];
      if (c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion))
        doomed.push_back(c);
      else if (c->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting))
        c->RemoveDeletingGlyphs();
    }
    // Lookups may still name a class marked for deletion, so they are cleaned as well.
    FreeClasses(doomed, true);
    return;
  }
  // Counted afresh, then used for a single pass. A class named only by the sub-classes of one
  // being freed still has a count here, so it stays until the next call.
  CountReferences();
  const bool singleOnly = aCleanFlags.Contains(TGlyphClassCleanFlag::gcfSingleOnly);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TGlyphClass* c = fItems[size_t(i)];
    if (c->RefCount() == 0 && (!singleOnly || c->IsSingleClass())) doomed.push_back(c);
  }
  FreeClasses(doomed, false);
}

void TGlyphClassList::CountReferences() {
  // Reference() only adds, so old counts have to go first.
  ClearReferences();
  fFeatureSet->Lookups().ReferenceClasses(true);
  // What other classes and the GDEF lists name is in use too.
  for (TGlyphClass* c : fItems)
    if (c->HasSubClasses()) c->SubClasses().ReferenceClasses(true);
  fFeatureSet->AttachClasses().ReferenceClasses(true);
  fFeatureSet->FilterClasses().ReferenceClasses(true);
}

void TGlyphClassList::ReferenceClasses(bool) {
  for (TGlyphClass* c : fItems) c->Reference();
}

// Makes a deep copy in two passes, classes first and sub-class references second, because a class
// may name one that comes later in the list.
void TGlyphClassList::Assign(const TGlyphClassList& aSource) {
  if (&aSource == this) return;
  FreeAll();
  fSingles.clear();
  fItems.reserve(aSource.fItems.size());
  // Each source class with its copy: a copy's sub-classes are this list's
  // classes, never the source's, which may go before the copy does.
  std::unordered_map<const TGlyphClass*, TGlyphClass*> copies;
  copies.reserve(aSource.fItems.size() + 1);
  // Class 0 is not an item, so its pair is entered by hand; without it, references to class 0
  // would be dropped.
  copies.emplace(aSource.Class0(), Class0());
  for (const TGlyphClass* source : aSource.fItems) {
    auto* c = new TGlyphClass(fFeatureSet, source->Source());
    Add(c);
    // Fills in the name and the glyphs, found by index in this set's font. It throws if the font
    // lacks one, and the class is listed by then, so it is not lost.
    c->AssignByValue(source);
    copies.emplace(source, c);
  }
  for (const TGlyphClass* source : aSource.fItems) {
    if (!source->HasSubClasses()) continue;
    TGlyphClassReferenceList& subClasses = copies.at(source)->SubClasses();
    // A sub-class outside the source list has no copy here: it is left out.
    for (TGlyphClass* sub : source->SubClasses())
      if (const auto it = copies.find(sub); it != copies.end()) subClasses.Add(it->second);
  }
  RebuildIds();
}

// Turns this list into a view of the same class objects. An owning list refuses, since it would
// later free classes that belong to aList.
void TGlyphClassList::AssignByRef(const TGlyphClassList& aList) {
  if (&aList == this) return;
  if (fOwnsObjects) TObjectEx::RaiseError(QStringLiteral("An owning class list cannot become a view of another list"));
  fItems = aList.fItems;
  ItemsChanged(nullptr);
}

void TGlyphClassList::AssignReferenced(const TGlyphClassList& aList) {
  if (&aList == this) return;
  if (fOwnsObjects)
    TObjectEx::RaiseError(QStringLiteral("An owning class list cannot list the classes of another list"));
  // Adds to what the list already holds and does not clear it. The counts are those of the last
  // CountReferences.
  for (TGlyphClass* c : aList.fItems)
    if (c->RefCount() > 0) fItems.push_back(c);
  ItemsChanged(nullptr);
}

void TGlyphClassList::BuildExplorer(TOTLFExplorerGroup* aGroup, TGlyphCore* aGlyph) const {
  if (!aGroup || !aGlyph) return;
  // Single-glyph classes are left out, so the group shows just the named classes that hold the
  // glyph.
  for (TGlyphClass* c : fItems)
    if (!c->IsSingleClass() && c->HoldsGlyph(aGlyph))
      aGroup->Items().Add(std::make_unique<TOTLFExplorerClass>(aGroup, c));
}

// Matches classes by name: one already here has its source and glyphs replaced, not extended, and
// a missing one is created.
void TGlyphClassList::Merge(const TGlyphClassList& aSource) {
  for (const TGlyphClass* source : aSource.fItems) {
    TGlyphClass* c = ForceByName(source->Name());
    // Set separately, because AssignByValue copies the name and the glyphs but not the source.
    c->SetSource(source->Source());
    c->AssignByValue(source);
  }
  RebuildIds();
}

void TGlyphClassList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  FreeAll();
  fSingles.clear();
  // Every class takes at least its two texts, its source byte and its count.
  const int32_t count = ReadCheckedCount(aStream, 13, "glyph class");
  fItems.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsUndefined);
    // Listed before it is read, so a class whose data turns out to be bad already belongs to the
    // list and does not leak.
    Add(c);
    c->LoadFromProjectStreamQM13(aStream, aVersion);
  }
  // Sub-class references may point forward, so they come after all classes.
  RebuildIds();
  for (TGlyphClass* c : fItems) c->SubClasses().LoadFromProjectStream(aStream, aVersion);
  // For these versions a class with one glyph is taken to be a single-glyph class, unless its
  // source says font or user.
  if (aVersion < 5)
    for (TGlyphClass* c : fItems)
      if (c->GlyphCount() == 1 && c->Source() != TGlyphClassSource::gcsFont &&
          c->Source() != TGlyphClassSource::gcsUser)
        c->SetSource(TGlyphClassSource::gcsSingle);
}

void TGlyphClassList::SaveToProjectStream(TStream& aStream) {
  TFeatureSetObjectList<TGlyphClass>::SaveToProjectStream(aStream);
  // The sub-class lists follow after the last class, in list order, which is how
  // LoadFromProjectStream expects them.
  for (TGlyphClass* c : fItems) c->SubClasses().SaveToProjectStream(aStream);
}

// Run it after the deletion flags are set and before the classes go. Action 1 holds a whole class,
// action 2 just the pending glyphs. If class 1 of five goes entirely and class 3 in part, the
// stream has the count 2, then 1, 1 and the full class, then 2, 3 and the glyph entries.
void TGlyphClassList::SaveToUndoStream(TStream& aStream) {
  const int64_t countPosition = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    TGlyphClass* c = fItems[i];
    if (!c->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting)) continue;
    const bool whole = c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion);
    WriteUInt8(aStream, whole ? 1 : 2);
    WriteInt32(aStream, int32_t(i));
    if (whole)
      c->SaveToProjectStreamQM14(aStream);
    else
      c->SaveToUndoStream(aStream);
    ++count;
  }
  WriteCountAt(aStream, countPosition, count);
}

// Each entry takes at least five bytes, an action byte and a four-byte index. Entries were written
// in rising order, so a class put back at 1 makes index 3 valid again for the entry that follows.
void TGlyphClassList::LoadFromUndoStream(TStream& aStream) {
  const int32_t count = ReadCheckedCount(aStream, 5, "undo entry");
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t action = ReadUInt8(aStream);
    const int32_t index = ReadInt32(aStream);
    // An index equal to the count is allowed here, for a class that stood at the end.
    if (index < 0 || index > Count())
      TObjectEx::RaiseError(QStringLiteral("Undo/Redo data corrupted: Invalid class index %d"), {index});
    if (action == 1) {
      auto* c = new TGlyphClass(fFeatureSet, TGlyphClassSource::gcsUndefined);
      try {
        // The undo stream carries no version of its own, so the reader is given a fixed one, which
        // has to suit what SaveToProjectStreamQM14 writes.
        c->LoadFromProjectStreamQM13(aStream, 12);
      } catch (...) {
        delete c;
        throw;
      }
      // Listed only after a complete read; until then a failure deletes the class above and the
      // list stays as it was.
      Insert(index, c);
    } else if (action == 2) {
      Items(index)->LoadFromUndoStream(aStream);
    } else {
      TObjectEx::RaiseError(QStringLiteral("Undo/Redo data corrupted: Invalid class action %d"), {int(action)});
    }
  }
  // Classes put back may be single-glyph classes, so an active table is filled again at once.
  if (IsInFastGlyphId()) RebuildSingles();
}

}  // namespace qm
