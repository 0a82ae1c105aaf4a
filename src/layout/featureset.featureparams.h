#pragma once
// The parameters of the "size", ssNN and cvNN features: values and
// user-interface names per language, the FeatureParams tables and name
// records an export writes, the names an import keeps, and their part of
// the feature set's project stream.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "fontdata/characterunit.h"
#include "fontdata/namedatatypes.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "layout/featureset.objects.h"

namespace qm {

class TNameList;
class TOpenTypeFeatureList;

// Hands out font-specific name ids (256 and up) that no record uses and
// that this export has not handed out yet.
class TNameIdAllocator {
 public:
  explicit TNameIdAllocator(const TNameList& aNames) : fNames(aNames) {}
  uint16_t Next() { return Block(1); }
  // The lowest run of aCount consecutive free ids; raises when none is left.
  uint16_t Block(int32_t aCount);

 private:
  bool Free(uint32_t aId) const;
  const TNameList& fNames;
  std::set<uint32_t> fTaken;
};

class TFeatureParamOpticalSize {
 public:
  uint16_t DesignSize = 0;
  uint16_t SubfamilyValue = 0;
  uint16_t UISubfamilyNameID = 0;
  uint16_t RangeStartAfter = 0;
  uint16_t RangeEndAt = 0;
  TNameInfoList Names;

  bool IncludesContent() const { return DesignSize != 0; }
  void Assign(const TFeatureParamOpticalSize& aSource);
  void Clear();
  bool AddNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures, TNameIdAllocator& aIds);
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
};

class TFeatureParamStylisticSets {
 public:
  TFeatureParamStylisticSets();
  // Entry i: the UINameID the font's ss<i+1> carried, -1 when none.
  TIntegerList Ids;
  // NameID is the set number 1 to 20.
  TNameInfoList Names;

  bool AddNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void AddSet(int32_t aIndex, const TNameInfoList& aNames);
  // The held names of one set (copies).
  void GetNamesByStylisticSet(int32_t aIndex, TNameInfoList& aNames) const;
  bool IncludesStylisticSet(int32_t aIndex) const;
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void Assign(const TFeatureParamStylisticSets& aSource) { Names.Assign(aSource.Names); }
  void Clear() { Names.Clear(); }
  void AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures, TNameIdAllocator& aIds);
  void LoadFromStream(TStream& aStream) { Names.LoadFromStream(aStream); }
  void SaveToStream(TStream& aStream) const { Names.SaveToStream(aStream); }
};

// Name kinds of a character variant.
namespace cvname {
inline constexpr int32_t Label = 1;
inline constexpr int32_t Tooltip = 2;
inline constexpr int32_t SampleText = 3;
inline constexpr int32_t FirstParameter = 100;  // 100 + k: label of named parameter k
}  // namespace cvname

class TCharacterVariant {
 public:
  TNameInfoList Names;  // NameID: the kind
  TCharacterSelection Characters;
  uint16_t FeatUiLabelNameId = 0;
  bool IsAvailable = false;
  uint16_t NumberOfNamedParameters = 0;
  uint16_t FirstParamUiLabelNamedId = 0;
  uint16_t FeatUiTooltipNameId = 0;
  uint16_t SampleTextNameId = 0;

  void Init();
  bool IsEmpty() const { return Names.Count() == 0 && Characters.Count() == 0; }
  void Assign(const TCharacterVariant& aSource);
  void Clear();
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
};

class TFeatureParamCharacterVariants {
 public:
  static constexpr int32_t VariantCount = 99;
  TFeatureParamCharacterVariants();
  TCharacterVariant& Items(int32_t aIndex) const { return *fItems.at(size_t(aIndex)); }

  bool IncludesCharacterVariant(int32_t aIndex) const;
  // A cvNN FeatureParams table at the stream's position into variant aIndex.
  void LoadFeatureParamsFromStream(int32_t aIndex, TStream& aStream);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void Assign(const TFeatureParamCharacterVariants& aSource);
  void Clear();
  void AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures, TNameIdAllocator& aIds);
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  std::vector<std::unique_ptr<TCharacterVariant>> fItems;
};

class TFeatureParams {
 public:
  TFeatureParamCharacterVariants& OTLFFeatureParamCharacterVariants() { return fCharacterVariants; }
  TFeatureParamOpticalSize& OTLFFeatureParamOpticalSize() { return fOpticalSize; }
  TFeatureParamStylisticSets& OTLFFeatureParamStylisticSets() { return fStylisticSets; }

  // Gives the names ids in the name table and writes the features'
  // FeatureParams: character variants, then "size", then stylistic sets.
  void AddToName(TNameList& aNameTable, TOpenTypeFeatureList& aFeatures);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void Assign(const TFeatureParams& aSource);
  void Clear();
  void LoadFromProjectStream(TStream& aStream);
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion);
  void SaveToProjectStream(TStream& aStream) const;

 private:
  TFeatureParamCharacterVariants fCharacterVariants;
  TFeatureParamOpticalSize fOpticalSize;
  TFeatureParamStylisticSets fStylisticSets;
};

enum class TFeatureParamType : uint8_t { fptUnknown, fptsize, fptsset, fptcvar };
QM_ENUM_LAST(TFeatureParamType, fptcvar)

// A named parameter block the feature-file compiler collects.
class TFeatureParam : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TFeatureParam)

 public:
  TFeatureParam(TOpenTypeFeatureSet* aFeatureSet, const QString& aName);
  TCharacterVariant* CharacterVariant() const { return fCharacterVariant.get(); }
  TNameInfoList* StylisticSet() const { return fStylisticSet.get(); }
  TFeatureParamOpticalSize* OpticalSize() const { return fOpticalSize.get(); }
  TFeatureParamType FeatureParamType() const { return fType; }
  // Creates the object of the kind.
  void SetFeatureParamType(TFeatureParamType aType);
  bool GetEmpty() const override { return false; }

 private:
  std::unique_ptr<TCharacterVariant> fCharacterVariant;
  std::unique_ptr<TNameInfoList> fStylisticSet;
  std::unique_ptr<TFeatureParamOpticalSize> fOpticalSize;
  TFeatureParamType fType = TFeatureParamType::fptUnknown;
};

class TFeatureParamList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TFeatureParam* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  TFeatureParam* AddFeatureParam(TOpenTypeFeatureSet* aFeatureSet, const QString& aName);
  // The last one of that name.
  TFeatureParam* FindByName(const QString& aName) const;

 private:
  std::vector<std::unique_ptr<TFeatureParam>> fItems;
};

}  // namespace qm
