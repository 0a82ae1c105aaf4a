#pragma once
// The feature set's lookups in LookupList order, with their naming rules,
// the set-wide passes over all lookups and the project stream form that
// carries each lookup's internal type number; and a feature's ordered
// references to lookups.
#include <QString>

#include <cstdint>

#include "layout/featureset.editserial.h"
#include "layout/featureset.uniquenames.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.lookup.h"

namespace qm {

enum class TLookupType : uint8_t { ltGSUB, ltGPOS };

class TFeatureSetLookupList : public TFeatureSetObjectList<TAbstractFeatureSetLookup> {
 public:
  explicit TFeatureSetLookupList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true)
      : TFeatureSetObjectList<TAbstractFeatureSetLookup>(aFeatureSet, aOwnsObjects) {}

  TAbstractFeatureSetLookup* FindByName(const QString& aName) const;
  // False for a blank name; otherwise no other lookup's trimmed name equals
  // this one's, letters A to Z compared without regard to case.
  bool HasUniqueName(const TAbstractFeatureSetLookup* aLookup) const;
  // The lookup's name when HasUniqueName holds, else the first free of
  // "<type name><n>" (aUseTypeDesc) or "<name>_<n>", n from 1 on.
  void ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc);
  // Names lookups appended to the list one after another (a source's
  // rules) as ForceUniqueName names them, reading the list's names once and
  // those of lookups appended since at each call, where ForceUniqueName
  // reads them all each time. While it is used the list's lookups are not
  // renamed, removed or put anywhere but at the end.
  class TNamer {
   public:
    explicit TNamer(TFeatureSetLookupList& aList);
    void ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc);

   private:
    TFeatureSetLookupList& fList;
    int32_t fRead = 0;
    TNameTable fNames;
  };
  // "<type name><n>" for the n-th lookup of each type (unnamed ones, or all).
  void CreatePrettyNames(bool aForce);
  void ForceValidNames();
  // A unique name and a first subtable for a lookup made in the editor.
  void InitForFirstUse(TAbstractFeatureSetLookup* aLookup);
  // Copies of the source's lookups, re-created by type through the set.
  void Assign(const TFeatureSetLookupList& aSource);
  void NeedIds() { RebuildIds(); }
  int32_t GetMaxContext() const;
  int32_t MarkGlyphFlags();
  uint16_t UsedLookupFlags() const;

  void ReferenceAnchors();
  void AutoClass();
  void CalculateDeletionFlags();
  void RemoveInvalidItems();
  void Optimize();
  void SortItems();
  void ReferenceClasses(bool aIncludeSingle);
  void ReferenceLookups(bool aIncludeRev);
  void BreakClass(TGlyphClass* aClass);
  void RemoveClass(TGlyphClass* aClass);
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
  void RemoveAnchorClass(TAnchorClass* aAnchorClass);
  void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
  void ResolveLookupReferences(TLookupList* aLookupList);
  void CheckRanges();
  void ForceDefault(TFontMaster* aMaster);
  void ForceIntersections();
  void DeleteMaster(TFontMaster* aMaster);
  void DeleteVarLayers();
  void DeleteEmptySubTables();
  void DeleteEmptyLookups();
  void PrepareForFontSave();
  void PrepareForSave();

  // An unknown lookup (type 0) is followed by a byte naming its table (1
  // GSUB, 2 GPOS) and the 16-bit lookup type it was read with.
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;

 private:
  static constexpr uint8_t kUnknownGSUB = 1;
  static constexpr uint8_t kUnknownGPOS = 2;
  static void SaveUnknownMarker(TStream& aStream, const TAbstractFeatureSetLookup* aLookup);
  TAbstractFeatureSetLookup* CreateUnknownLookup(TStream& aStream);

 protected:
  // The drivers keep their plans by the list's entries (LayoutEditSerial).
  void ItemsChanged(TAbstractFeatureSetLookup*) override { LayoutEdited(FeatureSet()); }
};

class TFeatureSetLookupReferenceList : public TFeatureSetReferenceList<TAbstractFeatureSetLookup> {
 public:
  // A feature's lookups move LayoutEditSerial, as the drivers keep their
  // plans by them; a driver's own working copy (aMovesEditSerial false) must
  // not, or every segment would make the kept plans stale.
  explicit TFeatureSetLookupReferenceList(TOpenTypeFeatureSet* aFeatureSet, bool aMovesEditSerial = true)
      : TFeatureSetReferenceList<TAbstractFeatureSetLookup>(aFeatureSet), fMovesEditSerial(aMovesEditSerial) {}

  template <class L>
  void AppendByRef(const L& aLookups) {
    for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(aLookups.List())) Add(lookup);
  }
  // The lookups of this set at the source lookups' ids.
  void Assign(const TFeatureSetLookupReferenceList& aSource);
  bool ContainsLookupType(TLookupType aLookupType) const;
  TAbstractFeatureSetLookup* FindByName(const QString& aName) const;
  // By position in aLookups; lookups it does not hold come first.
  void ForceFeatureLookupOrder(const TFeatureSetLookupList& aLookups);
  // By internal type, then by id.
  void SortByType();
  void ReferenceLookups(bool aIncludeRev);
  // Raises "Lookup index out of bounds (%d)" for an index that names no lookup.
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

 protected:
  void ItemsChanged(TAbstractFeatureSetLookup*) override {
    if (fMovesEditSerial) LayoutEdited(FeatureSet());
  }

 private:
  const bool fMovesEditSerial;
};

}  // namespace qm
