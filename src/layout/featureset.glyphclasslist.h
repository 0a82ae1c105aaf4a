#pragma once
// The feature set's owning list of glyph classes (with the built-in "class0"
// at index -1, the fast glyph-id index of single-glyph classes and the
// generated names) and the ordered class references that rules, sub-class
// definitions and the mark filtering sets hold.
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/lists.probetable.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.lists.h"

namespace qm {

enum class TGlyphClassCleanFlag : uint8_t { gcfSingleOnly, gcfDeleteMarked, gcfEmpty };
QM_ENUM_LAST(TGlyphClassCleanFlag, gcfEmpty)
using TGlyphClassCleanFlags = TEnumSet<TGlyphClassCleanFlag>;

class TOTLFExplorerGroup;

// The glyphs one side of a class-based subtable's ClassDef gives a class: a
// glyph it lists in no class is class 0, as shapers read a ClassDef.
class TClassDefGlyphs {
 public:
  void Add(const TGlyphClass* aClass);
  bool Classed(const TGlyphCore* aGlyph) const { return fGlyphs.Find(aGlyph) != nullptr; }

 private:
  TGlyphKeyMap<bool> fGlyphs;
};

class TGlyphClassReferenceList : public TFeatureSetReferenceList<TGlyphClass> {
 public:
  explicit TGlyphClassReferenceList(TOpenTypeFeatureSet* aFeatureSet)
      : TFeatureSetReferenceList<TGlyphClass>(aFeatureSet) {}

  // The union of the referenced classes' flags.
  TGlyphClassFlags Flags() const;

  // The index of an equal class already listed, else aClass appended.
  int32_t AddUnique(TGlyphClass* aClass);
  int32_t FindEqualClass(const TGlyphClass* aClass) const;
  bool Matches(const TGlyphClassReferenceList& aList) const;
  // Lists Matches finds equal share it.
  uint64_t ContentKey() const;
  TGlyphClass* FindClassByGlyph(const TGlyphCore* aGlyph) const;
  // In a listed class other than class0.
  bool ContainsGlyph(const TGlyphCore* aGlyph) const;
  // For class0: in no class of aClassDef, the ClassDef of this list's side;
  // otherwise in the class.
  bool ClassContainsGlyph(int32_t aIndex, const TClassDefGlyphs& aClassDef, const TGlyphCore* aGlyph) const;
  TGlyphCore* FirstGlyph() const;
  int32_t FirstGlyphIndex() const;
  int32_t GetTotalGlyphCount() const;
  void GetFlatClass(TGlyphClass* aClass, bool aUniqueOnly) const;
  // The classes of this set that stand at the source classes' ids.
  void AssignQM14(const TGlyphClassReferenceList& aSource);
  void ReferenceClasses(bool aIncludeSingle);
  void DeleteMarkedGlyphs();
  bool Deleting() const;
  QString Description() const;
  QString DescriptionRev() const;
  // By first glyph index (empty classes first), then the largest class moved
  // to the front: class 0 of a pair-adjustment ClassDef needs no entries.
  void Sort4PairAdjustmentFormat2();
  // By the first glyph's name, then its index; raises for an empty class.
  void SortByGlyphName();

  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;

 protected:
  // Rules read their glyphs through these lists: the apply indexes follow.
  void ItemsChanged(TGlyphClass*) override { LayoutEdited(FeatureSet()); }
};

class TGlyphClassList : public TFeatureSetObjectList<TGlyphClass> {
 public:
  TGlyphClassList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects);
  ~TGlyphClassList() override;

  TGlyphClass* Class0() const { return fClass0.get(); }
  int32_t NonAutoCount() const;

  // -1 gives class0.
  TGlyphClass* GetItem(int32_t aIndex) const;
  TGlyphClass* GetClass(const TGlyphClass* aClass) const { return GetItem(aClass->Id234()); }
  TGlyphClass* GetClassByName(const QString& aName) const;
  TGlyphClass* GetClassByFullName(const QString& aName) const;
  TGlyphClass* GetClassByNameCI(const QString& aName) const;
  // The number of glyphs over all classes.
  int32_t GetCount() const;
  bool FindByGlyph(const TGlyphCore* aGlyph, TGlyphClass*& aClass) const;
  bool FindByGlyphId(int32_t aGlyphId, TGlyphClass*& aClass) const;
  bool FindByGlyphName(const QString& aGlyphName, TGlyphClass*& aClass) const;
  TGlyphClass* FindClassByGlyph(const TGlyphCore* aGlyph) const;
  bool FindByClass(const TGlyphClass* aSearchClass, TGlyphClass*& aFoundClass) const;
  // An equal class found: aClass is freed and replaced by it (false);
  // otherwise aClass is appended (true).
  bool ForceByClass(TGlyphClass*& aClass);
  TGlyphClass* ForceByGlyph(TGlyphCore* aGlyph);
  // Raises EInvalidGlyphId for an id that names no glyph.
  TGlyphClass* ForceByGlyphId(int32_t aGlyphId);
  bool ForceByGlyphIds(const std::vector<uint16_t>& aGlyphIds, TGlyphClass*& aClass);
  bool ForceByGlyphName(const QString& aGlyphName, TGlyphClass*& aClass);
  TGlyphClass* ForceByName(const QString& aName);
  bool ForceFullByName(const QString& aName, TGlyphClass*& aClass);
  TGlyphClass* AddGlyphClass(TGlyphClassSource aSource, const QString& aName) const;

  void CreateUniqueClassName(TGlyphClass* aClass, const QString& aPrefix, int32_t* aCounter = nullptr) const;
  void CreateUniqueAutoClassName(TGlyphClass* aClass, const QString& aPrefix) const;
  void CreateUniqueContextClassName(TGlyphClass* aClass) const;
  void CreateUniqueM2XClassName(TGlyphClass* aClass, bool aM2B, bool aBase);
  void ForceUniqueCI();
  void ForceValidNames();

  void BeginFastGlyphId();
  void EndFastGlyphId();
  bool IsInFastGlyphId() const { return fSinglesInSync > 0; }
  void RebuildSingles();

  void RemoveUnreferenced(TGlyphClass* aGlyphClass);
  // Frees the classes from aFirst on, taken out of every list that may name
  // them: the classes a part read from a font made before it was dropped.
  void FreeClassesFrom(int32_t aFirst);
  void CalculateClassDeletionFlags();
  // Deletes unreferenced (or, with gcfDeleteMarked, deleted) classes; a class
  // some lookup, class definition or GDEF list still uses stays, and a
  // deleted class is taken out of every list that named it.
  void CleanClasses(TGlyphClassCleanFlags aCleanFlags);
  // Every class's reference count from scratch: what lookups, other
  // classes and the GDEF lists name (the uses CleanClasses keeps).
  void CountReferences();
  void ReferenceClasses(bool aIncludeSingle);
  void Assign(const TGlyphClassList& aSource);
  void AssignByRef(const TGlyphClassList& aList);
  void AssignReferenced(const TGlyphClassList& aList);
  void Merge(const TGlyphClassList& aSource);
  // A class node under the explorer group for every class, single-glyph
  // classes left out, that holds the glyph.
  void BuildExplorer(TOTLFExplorerGroup* aGroup, TGlyphCore* aGlyph) const;

  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;

 protected:
  void ItemsChanged(TGlyphClass* aItem) override;

 private:
  friend class TGlyphClass;

  // A view's index of names: the first class other than single-glyph
  // classes by name, exact and with A to Z folded; rebuilt when the list or
  // a class name changed. An owning list keeps its names in the index below.
  void CheckNameIndex() const;
  // The first listed class other than single-glyph classes of that name,
  // exact or (aFolded) with A to Z folded.
  TGlyphClass* FirstNamed(const QString& aName, bool aFolded) const;

  TGlyphClass* NewSingle(TGlyphCore* aGlyph);

  // The owning list's index of its classes: single-glyph classes by their
  // glyph, every other class by its glyphs and by its name. Built on the
  // first look-up, then
  // kept exact: entries that come or go are taken in or out at once, a class
  // whose glyphs or source change is filed again before the next look-up,
  // and a change of many entries at once (order, clearing) drops it. A view
  // of another list keeps no index and scans.
  enum class TIndexKind : uint8_t { ikNone, ikSingle, ikContent };
  // Kept in the class itself; the name it is filed under is kept apart
  // (fFiledNames): most classes are single-glyph ones, filed by their glyph
  // alone.
  struct TIndexEntry {
    uint64_t Key = 0;
    TIndexKind Kind = TIndexKind::ikNone;
    bool Pending = false;  // changed since it was filed
    bool Named = false;    // filed by name: every class but single-glyph ones
  };
  // A key's first class in one slot; the others of that key (classes of
  // equal content: thousands of empty kerning groups) in the table's side
  // list, so filing and unfiling never walk a run of slots of one key.
  struct TBucketSlot {
    uint64_t Key = 0;
    TGlyphClass* Class = nullptr;  // null: a free slot
    bool Filled() const { return Class != nullptr; }
    size_t Hash() const { return ProbeAddressHash(reinterpret_cast<const void*>(uintptr_t(Key))); }
  };
  struct TIndexBuckets : TProbeTable<TBucketSlot> {
    // The classes of a key beyond its slot's, in no order, and where each stands.
    std::unordered_map<uint64_t, std::vector<TGlyphClass*>> More;
    std::unordered_map<const TGlyphClass*, size_t> MoreAt;
    void Clear() {
      TProbeTable<TBucketSlot>::Clear();
      More.clear();
      MoreAt.clear();
    }
  };
  // The classes of a name in the order of the list.
  using TNameBuckets = QHash<QString, std::vector<TGlyphClass*>>;
  static TIndexEntry IndexEntryOf(const TGlyphClass* aClass, QString& aName);
  // Whether this list's index holds the class, and how.
  bool Filed(const TGlyphClass* aClass) const { return aClass->fIndexList == this; }
  static TIndexEntry FiledEntry(const TGlyphClass* aClass);
  void SetFiled(TGlyphClass* aClass, const TIndexEntry& aEntry) const;
  static void ClearFiled(TGlyphClass* aClass);
  // The classes filed under aKey: the first one filed, and whether there are more.
  static TGlyphClass* BucketFirst(const TIndexBuckets& aBuckets, uint64_t aKey, bool& aMore);
  static std::vector<TGlyphClass*> BucketClasses(const TIndexBuckets& aBuckets, uint64_t aKey);
  // False for a view: the caller scans.
  bool SettleIndex() const;
  // aInOrder: the class comes after every class filed so far.
  void IndexFile(TGlyphClass* aClass, bool aInOrder) const;
  void NameFile(TNameBuckets& aBuckets, const QString& aKey, TGlyphClass* aClass, bool aInOrder) const;
  void NameUnfile(TNameBuckets& aBuckets, const QString& aKey, TGlyphClass* aClass) const;
  void IndexUnfile(const TIndexEntry& aEntry, TGlyphClass* aClass) const;
  void IndexRemove(TGlyphClass* aClass) const;
  void DropIndex() const;
  // Of classes that all qualify, the one that comes first in the list.
  TGlyphClass* FirstListed(const std::vector<TGlyphClass*>& aCandidates) const;
  void ClassChanged(TGlyphClass* aClass);
  void ClassGone(TGlyphClass* aClass);
  // Contains, answered by the index where the list keeps one.
  bool Lists(const TGlyphClass* aClass) const;
  // Takes the classes out of every list that may name them, then frees them.
  void FreeClasses(const std::vector<TGlyphClass*>& aClasses, bool aFromLookups);

  std::unique_ptr<TGlyphClass> fClass0;
  int32_t fM2BBCounter = 0;
  int32_t fM2BMCounter = 0;
  int32_t fM2MBCounter = 0;
  int32_t fM2MMCounter = 0;
  int32_t fSinglesInSync = 0;
  std::vector<TGlyphClass*> fSingles;  // by glyph index, not owned
  // Any change of single-glyph classes from outside ForceByGlyphId makes the
  // index stale; it is rebuilt on the next look-up.
  bool fSinglesStale = false;
  bool fAddingSingle = false;
  uint64_t fListSerial = 1;
  mutable uint64_t fIndexListSerial = 0;
  mutable uint64_t fIndexNamesSerial = 0;
  mutable QHash<QString, TGlyphClass*> fByName;
  mutable QHash<QString, TGlyphClass*> fByNameCI;
  mutable bool fIndexBuilt = false;
  // The name each filed class other than single-glyph ones is filed under.
  mutable QHash<const TGlyphClass*, QString> fFiledNames;
  mutable TIndexBuckets fBySingleGlyph;
  mutable TIndexBuckets fByContent;
  // Filed classes changed since: a class that leaves the index leaves this too.
  mutable std::vector<TGlyphClass*> fIndexPending;
  mutable TNameBuckets fNamed;
  mutable TNameBuckets fNamedFolded;
  // What the generated names found: base + n is taken for every n from 1
  // below the number kept. Names only get taken while none is freed, so the
  // numbers are forgotten when a name ending in a digit is freed.
  mutable QHash<QString, int32_t> fTakenBelow;
};

}  // namespace qm
