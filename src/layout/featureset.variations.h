#pragma once
// Feature variations: condition sets over the font's axes (user values) with
// the feature substitutions that apply inside them, the matching rule, the
// clean-up, subset and stream forms, and the per-language-system list of
// features with their effective lookups during shaping.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.tuples.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.lookuplist.h"

namespace qm {

class TVariationAxis;
class TBaseLayer;
class TOpenTypeFeature;
class TOpenTypeFeatureReferenceList;

class TVarCondition : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TVarCondition)

 public:
  TVarCondition(TOpenTypeFeatureSet* aFeatureSet, TVariationAxis* aAxis, double aMin, double aMax)
      : TAbstractFeatureSetObject(aFeatureSet), Axis(aAxis), MinValue(aMin), MaxValue(aMax) {}

  TVariationAxis* Axis;  // not owned
  double MinValue;
  double MaxValue;

  double NormalizedMinValue() const;
  double NormalizedMaxValue() const;
  bool Matches(const TVarCondition* aCondition) const;
  // The normalised coordinate in the range, all three on the 2.14 grid.
  bool MatchesT(double aValue) const;
  // Ranges that only touch do not overlap.
  bool Overlaps(const TVarCondition* aCondition) const;
};

class TVarConditions : public TFeatureSetObjectList<TVarCondition> {
 public:
  using TFeatureSetObjectList<TVarCondition>::TFeatureSetObjectList;

  TVarCondition* AddConditionUser(TVariationAxis* aAxis, double aMin, double aMax);
  void Assign(const TVarConditions& aSource);
  TVarCondition* FindByAxis(const TVariationAxis* aAxis) const;
  // Same count, condition by condition in order.
  bool Matches(const TVarConditions& aConditions) const;
  void DeleteVariationAxis(int32_t aIndex);
  QString GetDisplayName() const;
  // Clamps every condition to the box (design-space coordinates by location
  // index); false as soon as one lies outside it.
  bool SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax);
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
};

class TVarFeatureSubstitution : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TVarFeatureSubstitution)

 public:
  TVarFeatureSubstitution(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo)
      : TAbstractFeatureSetObject(aFeatureSet), FeatureFrom(aFrom), FeatureTo(aTo) {}
  TOpenTypeFeature* FeatureFrom;  // not owned
  TOpenTypeFeature* FeatureTo;    // not owned
  bool Matches(const TVarFeatureSubstitution* aOther) const;
};

class TVarFeatureSubstitutions : public TFeatureSetObjectList<TVarFeatureSubstitution> {
 public:
  using TFeatureSetObjectList<TVarFeatureSubstitution>::TFeatureSetObjectList;

  TVarFeatureSubstitution* AddSubstitution(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo);
  bool Matches(const TVarFeatureSubstitutions& aOther) const;
  bool ContainsLookupType(TLookupType aLookupType) const;
  void CleanUp();
  bool Useless() const;
  // By the source feature's position in the feature list (stable); of
  // several from one feature the first stays.
  void SortAndRemoveDupes();
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
};

class TOpenTypeFeatureVariation : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOpenTypeFeatureVariation)

 public:
  explicit TOpenTypeFeatureVariation(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeFeatureVariation() override;

  TVarConditions& Conditions() const { return *fConditions; }
  TVarFeatureSubstitutions& Substitutions() const { return *fSubstitutions; }

  QString GetDisplayNameEx() const override;
  // Normalised values, kept as rounded user values.
  TVarCondition* AddCondition(TVariationAxis* aAxis, double aMin, double aMax);
  bool Matches(const TBaseLayer* aLayer, TLookupType aLookupType) const;
  bool FeatureInUse(const TOpenTypeFeature* aFeature) const;
  bool FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const;
  void DeleteFeature(const TOpenTypeFeature* aFeature);
  void ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
  bool CanReplaceFeature(const TOpenTypeFeature* aOld, const TOpenTypeFeature* aNew) const;
  void ReferenceFeatures();
  void ReferenceLookups();
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
  void SaveToProjectStream(TStream& aStream);

 private:
  std::unique_ptr<TVarConditions> fConditions;
  std::unique_ptr<TVarFeatureSubstitutions> fSubstitutions;
};

class TOpenTypeFeatureVariationList : public TFeatureSetObjectList<TOpenTypeFeatureVariation> {
 public:
  using TFeatureSetObjectList<TOpenTypeFeatureVariation>::TFeatureSetObjectList;

  TOpenTypeFeatureVariation* AddVariation();
  // The features of this set must stand at the source's indexes.
  void Assign(const TOpenTypeFeatureVariationList& aSource);
  TOpenTypeFeatureVariation* FindByConditions(const TVarConditions& aConditions) const;
  TOpenTypeFeatureVariation* FindReplacement(const TBaseLayer* aLayer, TLookupType aLookupType) const;
  bool CanReplaceFeature(const TOpenTypeFeature* aOld, const TOpenTypeFeature* aNew) const;
  bool FeatureInUse(const TOpenTypeFeature* aFeature) const;
  bool FeatureInUseAsFrom(const TOpenTypeFeature* aFeature) const;
  void DeleteFeature(const TOpenTypeFeature* aFeature);
  void ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew);
  void ReferenceFeatures();
  void ReferenceLookups();
  void CleanUp();
  void DeleteVariationAxis(int32_t aIndex);
  void PrepareForFontSave();
  void SubSet(const TVarCoordinates& aCoordinatesMin, const TVarCoordinates& aCoordinatesMax);
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
  // The conditions on axes marked for deletion, per variation.
  void SaveToUndoStreamAxis(TStream& aStream);
  void LoadFromUndoStreamAxis(TStream& aStream);
};

// A feature with the lookups that run for it at the current location.
class TOpenTypeFeatureEx : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TOpenTypeFeatureEx)

 public:
  explicit TOpenTypeFeatureEx(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeFeatureEx() override;
  TOpenTypeFeature* SourceFeature = nullptr;  // not owned
  TOpenTypeFeature* TargetFeature = nullptr;  // not owned
  TFeatureSetLookupReferenceList& TargetLookups() const { return *fTargetLookups; }

 private:
  std::unique_ptr<TFeatureSetLookupReferenceList> fTargetLookups;
};

class TOpenTypeFeatureExList : public TFeatureSetObjectList<TOpenTypeFeatureEx> {
 public:
  using TFeatureSetObjectList<TOpenTypeFeatureEx>::TFeatureSetObjectList;
  void Build(const TOpenTypeFeatureReferenceList& aFeatures);
  int32_t FindByFeature(const TOpenTypeFeature* aFeature) const;
  void ResetTargetLookups();
};

}  // namespace qm
