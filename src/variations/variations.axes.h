#pragma once
// The design axes of a font. Every position along an axis lives on three
// scales: the user scale (the axis's own range, as 'fvar' publishes it), the
// design space (the user value through the axis value maps; masters and
// instances store their coordinates there) and the normalised scale (-1 at
// the design-space minimum, 0 at the default, +1 at the maximum, linear on
// each side; tuples hold it). The value maps double as the 'avar' segment map.
//
// TVariationAxes numbers the axes: a used axis's LocationIndex is the index
// of its value in every tuple and coordinate list.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/namedatatypes.h"
#include "foundation/utils.exceptions.h"
#include "variations/variations.lists.h"

namespace qm {

class TStream;
class TNameList;
class TIntegerList;
class TBaseLayer;
class TDSLocation;
struct TCombinedAxisProperties;

struct TAxisValueMap {
  double fromCoordinate = 0;  // user value
  double toCoordinate = 0;    // design-space value
  bool operator==(const TAxisValueMap&) const = default;
};

enum class TLocationUnit : uint8_t { luUser, luDesign, luNormalized };
QM_ENUM_LAST(TLocationUnit, luNormalized)

// Exactly at a position, or one 2.14 step above or below it.
enum class TPositionSpecifier : uint8_t { psNone, psPlus, psMinus };
QM_ENUM_LAST(TPositionSpecifier, psMinus)

// One axis position as a source document states it.
class TAxisValue : public TObjectEx {
 public:
  TTag Tag;
  double Value = 0;
  TLocationUnit UnitType = TLocationUnit::luUser;
  TPositionSpecifier PositionSpecifier = TPositionSpecifier::psNone;
};

// User-to-design pairs. The lookups assume ascending from values (and
// ascending to values for the reverse); only FixOrder and Optimize sort.
class TAxisValueMaps {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  const TAxisValueMap& Items(int aIndex) const;  // raises EListError outside the list
  const TAxisValueMap& operator[](int aIndex) const { return Items(aIndex); }
  const std::vector<TAxisValueMap>& Values() const { return fItems; }
  void Clear() { fItems.clear(); }

  void AddMap(double aInput, double aOutput) { fItems.push_back({aInput, aOutput}); }
  void Assign(const TAxisValueMaps& aSource) { fItems = aSource.fItems; }

  // User to design and back; piecewise linear, extrapolating at both ends.
  // Fewer than two pairs is the identity.
  double FromTo(double aValue) const;
  double ToFrom(double aValue) const;
  // Some pair maps a value to another (beyond 1e-4).
  bool NonLinear() const;
  void FixOrder();
  void RemoveDuplicates();
  // Sorted, without repeats, and empty when it maps nothing.
  void Optimize();
  void ClearIfTrivial();

  // UInt32 count, then the pairs as two Doubles; loading appends.
  void LoadFromProjectStream(TStream& aStream);
  void SaveToProjectStream(TStream& aStream) const;

 private:
  std::vector<TAxisValueMap> fItems;
};

class TVariationAxis : public TObjectEx {
  QM_OBJECTEX(TVariationAxis, Exception)
  friend class TVariationAxes;

 public:
  TVariationAxis() = default;

  int ItemIndex() const { return fItemIndex; }
  int LocationIndex() const { return fLocationIndex; }
  const QString& InternalName() const { return fInternalName; }
  void SetInternalName(const QString& aName) { fInternalName = aName; }
  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }
  bool MarkedForDeletion() const { return fMarkedForDeletion; }
  void MarkForDeletion() { fMarkedForDeletion = true; }

  TTag AxisTag;
  uint16_t axisNameID = 0;
  TSingleNameList Names;
  // The name a font's STAT gives the axis where it differs from the fvar
  // name (Names); empty when the two agree, so STAT follows Names.
  uint16_t statAxisNameID = 0;
  TSingleNameList StatNames;
  uint16_t axisOrdering = 0;
  bool axisUsed = true;
  double minValue = 0;
  double defaultValue = 0;
  double maxValue = 0;
  bool axisHidden = false;
  bool axisDiscrete = false;
  TAxisValueMaps AxisValueMaps;

  // The 'fvar' axis flags: bit 0 for a hidden axis.
  int Flags() const { return axisHidden ? 1 : 0; }
  double DesignSpaceMin() const { return UserToDesignSpace(minValue); }
  double DesignSpaceDef() const { return UserToDesignSpace(defaultValue); }
  double DesignSpaceMax() const { return UserToDesignSpace(maxValue); }

  void Assign(const TVariationAxis& aSource);
  // The registered name of the tag, else the tag itself.
  void InitByTag(const TTag& aTag);

  double UserToDesignSpace(double aValue) const { return AxisValueMaps.FromTo(aValue); }
  double DesignSpaceToUser(double aValue) const { return AxisValueMaps.ToFrom(aValue); }
  double DesignSpaceToNormalized(double aValue) const;
  double NormalizedToDesignSpace(double aValue, bool aAllowExtrapolation) const;
  double UserToNormalized(double aValue) const { return DesignSpaceToNormalized(UserToDesignSpace(aValue)); }
  // Clamped to the axis.
  double NormalizedToUser(double aValue) const { return DesignSpaceToUser(NormalizedToDesignSpace(aValue, false)); }
  double NormalizedToUserRounded(double aValue) const { return RoundToPrecision(NormalizedToUser(aValue)); }
  // A normalised value on the user range alone, without the maps; rounded
  // to the axis precision where that keeps its 2.14 value.
  double NormalizedToUserRange(double aValue) const;
  double AxisValueToDesignSpace(const TAxisValue& aAxisValue) const;
  // The coarsest decimal that stays within the axis resolution.
  double RoundToPrecision(double aValue) const;
  // Always true for an axis not in use.
  bool InRange(double aValue) const;

  void AddMap(double aInput, double aOutput) { AxisValueMaps.AddMap(aInput, aOutput); }
  bool HasAxisValueMaps() const { return AxisValueMaps.Count() >= 3 && DefaultMapIndex() >= 0; }
  int DefaultMapIndex() const;
  // The 'avar' segment map of this axis, big-endian.
  void LoadValueMapsFromStream(TStream& aStream);
  void SaveValueMapsToStream(TStream& aStream) const;
  // Restricts the maps to a sub-range of the user scale; false for a subset
  // that pins one value (nothing changes then).
  bool SubSet(double aMin, double aDef, double aMax);
  QString GetMappingsString() const;
  // Malformed text keeps the maps as they were.
  void SetMappingsString(const QString& aValue);

  void AddToName(TNameList& aNameTable);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  // The name ID of the STAT design axis record, after AddToName.
  uint16_t StatNameID() const { return StatNames.Count() > 0 ? statAxisNameID : axisNameID; }
  // Drops STAT names that say what Names says (after the names are read).
  void DropSameStatNames();

  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);

 private:
  int fItemIndex = 0;
  int fLocationIndex = 0;
  QString fInternalName;
  bool fSelected = false;
  bool fMarkedForDeletion = false;
};

class TVariationAxes : public TOwnedList<TVariationAxis> {
 public:
  static constexpr uint32_t ProjectStreamVersion = 3;

  TVariationAxis* AddVariationAxis(int aIndex = -1);
  void Assign(TVariationAxes& aSource);
  void RebuildIds();
  int Used() const;
  bool ValidAxisId(int aIndex) const { return aIndex >= 0 && aIndex < Used(); }
  TVariationAxis* FirstUsed() const;

  int IndexByTag(const TTag& aTag) const;
  TVariationAxis* FindByTag(const TTag& aTag) const;
  bool FindUsedByTag(const TTag& aTag, TVariationAxis*& aAxis) const;
  int IndexByName(const QString& aName) const;
  TVariationAxis* FindByName(const QString& aName) const;
  int IndexByInternalName(const QString& aName) const;
  TVariationAxis* AxisByOrder(int aOrder) const;

  // The STAT orderings are a permutation of the list positions.
  bool HasValidOrdering() const;
  void FixOrder();

  bool HasAxisValueMaps() const;
  void Optimize();
  void AddToName(TNameList& aNameTable);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void DropSameStatNames();

  void ZeroCoordinates(TVarCoordinates& aCoordinates) const;
  void DefaultCoordinates(TVarCoordinates& aCoordinates) const;
  void SetDSMin(TVarCoordinates& aCoordinates) const;
  void SetDSMax(TVarCoordinates& aCoordinates) const;
  void SetUSMin(TVarCoordinates& aCoordinates) const;
  void SetUSMax(TVarCoordinates& aCoordinates) const;
  void DefaultTuple(TVarTuple& aTuple) const;
  void SetCoordinates(TVarCoordinates& aCoordinates, const TVarTuple& aTuple, bool aAllowExtrapolation) const;
  void SetTuple(TVarTuple& aTuple, const TVarCoordinates& aCoordinates) const;
  void UserToDesignSpace(const TVarCoordinates& aCoordinatesUser, TVarCoordinates& aCoordinatesDS) const;
  void DesignSpaceToUser(const TVarCoordinates& aCoordinatesDS, TVarCoordinates& aCoordinatesUser) const;
  bool IsDefault(const TVarCoordinates& aCoordinates);
  // Drops the directions in which an axis does not extend.
  void NeutralizeTuple(TVarTuple& aTuple) const;
  void SetLocation(TDSLocation& aLocation, const TBaseLayer& aBaseLayer) const;

  QString DisplayName(const TVarCoordinates& aCoordinates) const;
  QString DisplayName(const TVarTuple& aTuple) const;
  QString DisplayName(const TBaseLayer& aLayer) const;

  void ClearSelection();
  void SyncSelection(TIntegerList& aSelection, bool aToList);
  TCombinedAxisProperties CalcCombinedProperties() const;

  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);

 private:
  template <class F>
  void FillUsed(TVarCoordinates& aCoordinates, F aValueOf) const;
};

// Axes owned elsewhere, sortable by STAT ordering.
class TVariationAxesRef : public TRefList<TVariationAxis> {
 public:
  void SortByOrder();
};

}  // namespace qm
