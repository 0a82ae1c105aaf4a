#pragma once
// The upper half of the layout hierarchy, kept once for both tables: scripts
// with their default and other language systems, language systems as ordered
// references to features, features as a tag with raw FeatureParams and
// ordered references to lookups; and the lists that hold them. Every edit of
// what the drivers choose a language system and plan by (the lists, tags and
// default language systems) moves LayoutEditSerial.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.uniquenames.h"

namespace qm {

class TOpenTypeFeature;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureLanguageList;

class TOpenTypeFeature : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOpenTypeFeature)

 public:
  TOpenTypeFeature(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureTagRec aTag);
  ~TOpenTypeFeature() override;

  TOpenTypeFeatureTagRec Tag() const { return fTag; }
  void SetTag(TOpenTypeFeatureTagRec aTag) {
    fTag = aTag;
    LayoutEdited(FeatureSet());
  }
  TMemoryStream& FeatureParams() const { return *fFeatureParams; }
  TFeatureSetLookupReferenceList& Lookups() const { return *fLookups; }

  QString GetDisplayName() const override;
  QString GetDisplayNameEx() const override;
  bool GetEmpty() const override { return fLookups->Count() == 0; }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

  // Same tag and the same lookups as a multiset (order not compared).
  bool Matches(const TOpenTypeFeature* aFeature) const;
  void ReferenceLookups(bool aIncludeRev);
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup) { fLookups->RemoveAll(aLookup); }

 private:
  TOpenTypeFeatureTagRec fTag;
  std::unique_ptr<TMemoryStream> fFeatureParams;
  std::unique_ptr<TFeatureSetLookupReferenceList> fLookups;
};

class TOpenTypeFeatureList;

class TOpenTypeFeatureReferenceList : public TFeatureSetReferenceList<TOpenTypeFeature> {
 public:
  using TFeatureSetReferenceList<TOpenTypeFeature>::TFeatureSetReferenceList;

  TOpenTypeFeature* FindByTag(TOpenTypeFeatureTagRec aTag) const;
  TOpenTypeFeature* FindByEnum(TOpenTypeFeatureTagRec aTag) const { return FindByTag(aTag); }
  TOpenTypeFeature* FindByName(const QString& aName) const;
  void AddFeaturesByTagByRef(const TFeatureSetObjectList<TOpenTypeFeature>& aFeatures, TOpenTypeFeatureTagRec aTag);
  // The features of this set at the source features' ids.
  void Assign(const TOpenTypeFeatureReferenceList& aSource);
  void ReferenceLookups(bool aIncludeRev);
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
  // Raises "Kerning feature index out of bounds (%d)" for an index that names
  // no feature of the set.
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

 protected:
  void ItemsChanged(TOpenTypeFeature*) override { LayoutEdited(FeatureSet()); }
};

class TOpenTypeFeatureLanguage : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOpenTypeFeatureLanguage)

 public:
  TOpenTypeFeatureLanguage(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureLanguageList* aParent,
                           TOpenTypeLanguageTag aTag);
  ~TOpenTypeFeatureLanguage() override;

  TOpenTypeLanguageTag Tag() const { return fTag; }
  void SetTag(TOpenTypeLanguageTag aTag) {
    fTag = aTag;
    LayoutEdited(FeatureSet());
  }
  TOpenTypeFeatureReferenceList& Features() const { return *fFeatures; }
  TOpenTypeFeatureLanguageList* Parent() const { return fParent; }
  bool IsDefault() const { return fTag.IsDefault(); }
  // The feature written as requiredFeatureIndex, or none; one of Features.
  TOpenTypeFeature* RequiredFeature() const { return fRequiredFeature; }
  void SetRequiredFeature(TOpenTypeFeature* aFeature) {
    fRequiredFeature = aFeature;
    LayoutEdited(FeatureSet());
  }

  QString GetDisplayName() const override;
  bool GetEmpty() const override { return fFeatures->Count() == 0; }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

  bool ContainsFeature(TOpenTypeFeatureTagRec aTag) const { return fFeatures->FindByTag(aTag) != nullptr; }
  bool ContainsFeature(const TOpenTypeFeature* aFeature) const { return fFeatures->Contains(aFeature); }
  void ReferenceFeatures() { fFeatures->ReferenceItems(); }
  void ReferenceLookups(bool aIncludeRev) { fFeatures->ReferenceLookups(aIncludeRev); }
  // The first reference; the required mark goes with the last one.
  void RemoveFeature(TOpenTypeFeature* aFeature);
  // Every reference, and the required mark.
  void DeleteFeature(TOpenTypeFeature* aFeature);
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup) { fFeatures->RemoveLookup(aLookup); }

 private:
  std::unique_ptr<TOpenTypeFeatureReferenceList> fFeatures;
  TOpenTypeLanguageTag fTag;
  TOpenTypeFeatureLanguageList* fParent;       // not owned
  TOpenTypeFeature* fRequiredFeature = nullptr;  // not owned
};

class TOpenTypeFeatureLanguageList : public TFeatureSetObjectList<TOpenTypeFeatureLanguage> {
 public:
  TOpenTypeFeatureLanguageList(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureScript* aParent,
                               bool aOwnsObjects = true)
      : TFeatureSetObjectList<TOpenTypeFeatureLanguage>(aFeatureSet, aOwnsObjects), fParent(aParent) {}

  TOpenTypeFeatureScript* Parent() const { return fParent; }
  TOpenTypeFeatureLanguage* FindByTag(TOpenTypeLanguageTag aTag) const;
  TOpenTypeFeatureLanguage* FindByEnum(TOpenTypeLanguageTag aTag) const { return FindByTag(aTag); }
  TOpenTypeFeatureLanguage* ForceByEnum(TOpenTypeLanguageTag aTag);
  TOpenTypeFeatureLanguage* FindByDisplayName(const QString& aName) const;
  void Assign(const TOpenTypeFeatureLanguageList& aSource);
  void DeleteEmptyLanguages();
  void ReferenceFeatures();
  void ReferenceLookups(bool aIncludeRev);
  void RemoveFeature(TOpenTypeFeature* aFeature);
  void SortByName();
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

 protected:
  void ItemsChanged(TOpenTypeFeatureLanguage*) override { LayoutEdited(FeatureSet()); }

 private:
  TOpenTypeFeatureScript* fParent;  // not owned
};

class TOpenTypeFeatureScript : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOpenTypeFeatureScript)

 public:
  TOpenTypeFeatureScript(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeScriptTag aTag);
  ~TOpenTypeFeatureScript() override;

  TOpenTypeScriptTag Tag() const { return fTag; }
  void SetTag(TOpenTypeScriptTag aTag) {
    fTag = aTag;
    LayoutEdited(FeatureSet());
  }
  TOpenTypeFeatureLanguageList& Languages() const { return *fLanguages; }
  TOpenTypeFeatureLanguage* DefaultLanguage() const { return fDefaultLanguage.get(); }
  // Takes ownership; frees the previous one.
  void SetDefaultLanguage(TOpenTypeFeatureLanguage* aLanguage) {
    fDefaultLanguage.reset(aLanguage);
    LayoutEdited(FeatureSet());
  }
  // Gives up the default language system without freeing it.
  TOpenTypeFeatureLanguage* ReleaseDefaultLanguage() {
    LayoutEdited(FeatureSet());
    return fDefaultLanguage.release();
  }

  QString GetDisplayName() const override;
  bool GetEmpty() const override { return !fDefaultLanguage && fLanguages->Count() == 0; }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void Clear() override;

  TOpenTypeFeatureLanguage* AddLanguage(TOpenTypeLanguageTag aTag);
  TOpenTypeFeatureLanguage* ForceLanguage(TOpenTypeLanguageTag aTag);
  bool ContainsLanguage(TOpenTypeLanguageTag aTag) const;
  bool ContainsFeature(const TOpenTypeFeature* aFeature) const;
  void AssignScript(const TOpenTypeFeatureScript& aSource);
  // Whether the font's GSUB (false) or GPOS (true) listed this script, and
  // whether with a default language system, as the import read them. The
  // export lists such a script in that table even when none of the table's
  // features reach it: text of the script then finds no features there,
  // where an unlisted script falls back to the default script's or Latin's.
  // The project keeps them in its side block; a script made in the editor has neither.
  bool ListedIn(bool aGPOS) const { return fListedIn & (aGPOS ? kGPOS : kGSUB); }
  bool ListedWithDefault(bool aGPOS) const { return fListedIn & (aGPOS ? kGPOSDefault : kGSUBDefault); }
  void SetListedIn(bool aGPOS, bool aWithDefault) {
    fListedIn |= aGPOS ? kGPOS : kGSUB;
    if (aWithDefault) fListedIn |= aGPOS ? kGPOSDefault : kGSUBDefault;
  }
  void DeleteEmptyLanguages();
  void ReferenceFeatures();
  void ReferenceLookups(bool aIncludeRev);
  void RemoveFeature(TOpenTypeFeature* aFeature);
  void DeleteFeature(TOpenTypeFeature* aFeature);
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
  // The default language system first, then the others in order.
  template <class F>
  void ForEachLanguage(F aCall) const {
    if (fDefaultLanguage) aCall(fDefaultLanguage.get());
    for (TOpenTypeFeatureLanguage* language : fLanguages->List()) aCall(language);
  }

 private:
  std::unique_ptr<TOpenTypeFeatureLanguageList> fLanguages;
  std::unique_ptr<TOpenTypeFeatureLanguage> fDefaultLanguage;
  TOpenTypeScriptTag fTag;
  static constexpr uint8_t kGSUB = 1, kGPOS = 2, kGSUBDefault = 4, kGPOSDefault = 8;
  uint8_t fListedIn = 0;
};

class TOpenTypeFeatureScriptList : public TFeatureSetObjectList<TOpenTypeFeatureScript> {
 public:
  using TFeatureSetObjectList<TOpenTypeFeatureScript>::TFeatureSetObjectList;

  TOpenTypeFeatureScript* FindByTag(TOpenTypeScriptTag aTag) const;
  TOpenTypeFeatureScript* FindByEnum(TOpenTypeScriptTag aTag) const { return FindByTag(aTag); }
  TOpenTypeFeatureScript* FindByDisplayName(const QString& aName) const;
  TOpenTypeFeatureScript* ForceByEnum(TOpenTypeScriptTag aTag);
  void Assign(const TOpenTypeFeatureScriptList& aSource);
  void DeleteEmptyLanguages();
  void DeleteEmptyScripts();
  void ReferenceFeatures();
  void ReferenceLookups();
  void RemoveFeature(TOpenTypeFeature* aFeature);
  // By tag, the four bytes as a big-endian number ("DFLT" before "arab").
  void SortByName();
  void SortByTag() { SortByName(); }
  void SortScriptLanguagesByName();
  void SortScriptLanguagesByTag() {}
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

 protected:
  void ItemsChanged(TOpenTypeFeatureScript*) override { LayoutEdited(FeatureSet()); }
};

class TOpenTypeFeatureList : public TFeatureSetObjectList<TOpenTypeFeature> {
 public:
  using TFeatureSetObjectList<TOpenTypeFeature>::TFeatureSetObjectList;

  TOpenTypeFeature* FindByName(const QString& aName) const;
  TOpenTypeFeature* FindByTag(TOpenTypeFeatureTagRec aTag) const;
  bool HasUniqueName(const TOpenTypeFeature* aFeature) const;
  bool IncludesLookup(const TAbstractFeatureSetLookup* aLookup) const;
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup);
  // The feature's name when no other holds it (letters A to Z compared
  // without regard to case), else the first free of its tag's short name
  // followed by n, n from 1 on ("_" before n after a digit).
  void ForceUniqueName(TOpenTypeFeature* aFeature);
  // Names features appended to the list one after another (a source's
  // rules) as ForceUniqueName names them, reading the list's names once and
  // those of features appended since at each call. While it is used the
  // list's features are not renamed, removed or put anywhere but at the end.
  class TNamer {
   public:
    explicit TNamer(TOpenTypeFeatureList& aList);
    void ForceUniqueName(TOpenTypeFeature* aFeature);

   private:
    TOpenTypeFeatureList& fList;
    int32_t fRead = 0;
    TNameTable fNames;
  };
  void CreatePrettyNames(bool aForce);
  void ForceValidNames();
  static QString MakeUniqueName(const QStringList& aNames, const QString& aName, const QString& aBase,
                                int32_t aStart, bool aForceNumber);
  void Assign(const TOpenTypeFeatureList& aSource);
  void SortByNaturalName();
  // By tag, the four bytes as a big-endian number.
  void SortByTag();
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;

 protected:
  void ItemsChanged(TOpenTypeFeature*) override { LayoutEdited(FeatureSet()); }
};


}  // namespace qm
