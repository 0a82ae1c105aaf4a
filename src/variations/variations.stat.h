#pragma once
// The editable content of the 'STAT' table beyond the design axes: the axis
// value records (formats 1 to 4, each with a name, flags and one or more
// axis/value pairs in user values) and the elided fallback name.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/namedatatypes.h"
#include "variations/variations.lists.h"

namespace qm {

class TStream;
class TNameList;
class TIntegerList;
class TVariationAxis;
class TVariationAxes;
struct TCombinedAxisValueProperties;

class TAxisItem : public TObjectEx {
 public:
  TAxisItem(TVariationAxis* aAxis, double aValue) : axis(aAxis), value(aValue) {}
  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }

  TVariationAxis* axis;  // not owned
  double value;

 private:
  bool fSelected = false;
};

class TAxisCombinations : public TOwnedList<TAxisItem> {
 public:
  explicit TAxisCombinations(TVariationAxes& aVariationAxes) : fVariationAxes(aVariationAxes) {}

  TAxisItem* AddAxisValue(TVariationAxis* aAxis, double aValue);
  // The pairs refer to this combination's axes at the source axes' positions.
  void Assign(const TAxisCombinations& aSource);
  TAxisItem* FindByTag(const TTag& aTag) const;
  void ForceAxisValue(TVariationAxis* aAxis, double aValue);
  bool IncludesAxis(const TVariationAxis* aAxis) const;
  void ClearSelection();
  void SyncSelection(TIntegerList& aSelection, bool aToList);

  // UInt32 count, then per pair the axis's list position (UInt32) and the value.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);
  // aCount big-endian pairs of a UInt16 axis index and a 16.16 value.
  void LoadFromStream(TStream& aStream, int aCount, TVariationAxes& aAxes);

 private:
  TVariationAxes& fVariationAxes;
};

class TStatAxisValue : public TObjectEx {
 public:
  explicit TStatAxisValue(TVariationAxes& aVariationAxes) : axisCombinations(aVariationAxes) {}

  int ItemIndex() const { return fItemIndex; }
  bool OlderSiblingFont() const { return fOlderSiblingFont; }
  void SetOlderSiblingFont(bool aValue) { fOlderSiblingFont = aValue; }
  bool Elidable() const { return fElidable; }
  void SetElidable(bool aValue) { fElidable = aValue; }
  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }
  // Bit 0 older sibling, bit 1 elidable; other bits are ignored.
  uint16_t Flags() const;
  void SetFlags(uint16_t aValue);

  uint16_t format = 0;
  uint16_t valueNameID = 0;
  TSingleNameList ValueNames;
  TFixedRec rangeMinValue;  // the smallest 16.16 value: no lower bound
  TFixedRec rangeMaxValue;  // the largest: no upper bound
  double linkedValue = 0;
  TAxisCombinations axisCombinations;

  void AddAxisValue(TVariationAxis* aAxis, double aValue) { axisCombinations.AddAxisValue(aAxis, aValue); }
  void Assign(const TStatAxisValue& aSource);
  bool ContainsAxis(int aAxisItemIndex) const;
  bool ContainsAxisMarkedForDeletion() const;
  bool InRange(double aValue) const;
  // Trims the record to the limits (user values by location index); false
  // when the record is to be dropped.
  bool SubSet(const TVarCoordinates& aMin, const TVarCoordinates& aMax);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);

  QString FlagsToString() const;
  QString FormatToString() const;
  QString LinkedToString() const;
  QString ValuesToString() const;

  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);

 private:
  friend class TStatAxisValues;
  int fItemIndex = 0;
  bool fOlderSiblingFont = false;
  bool fElidable = false;
  bool fSelected = false;
};

class TStatAxisValues : public TOwnedList<TStatAxisValue> {
 public:
  explicit TStatAxisValues(TVariationAxes& aVariationAxes) : fVariationAxes(aVariationAxes) {}

  TStatAxisValue* AddStatAxisValue();
  TStatAxisValue* InsertStatAxisValue(int aPosition);
  void Assign(const TStatAxisValues& aSource);
  void DeleteVariationAxis(int aAxisItemIndex);
  // The single-pair record on that axis nearest to the value; the first of equals.
  TStatAxisValue* GetBestValue(const TVariationAxis* aAxis, double aValue) const;
  void SubSet(const TVarCoordinates& aMin, const TVarCoordinates& aMax);
  void RebuildIds();
  void ClearSelection();
  void SyncSelection(TIntegerList& aSelection, bool aToList);
  TCombinedAxisValueProperties CalcCombinedProperties() const;

  // Loading clears the list first.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);
  // The records on axes marked for deletion, with their positions.
  void SaveToUndoStreamAxis(TStream& aStream) const;
  void LoadFromUndoStreamAxis(TStream& aStream);

 private:
  TVariationAxes& fVariationAxes;
};

class TStyleAttributes : public TObjectEx {
 public:
  static constexpr uint32_t ProjectStreamVersion = 2;

  explicit TStyleAttributes(TVariationAxes& aVariationAxes) : StatAxisValues(aVariationAxes) {}

  TStatAxisValues StatAxisValues;
  int32_t ElidedFallbackNameID = -1;
  TSingleNameList ElidedFallbackNames;

  void Assign(const TStyleAttributes& aSource);
  void Clear() { StatAxisValues.Clear(); }
  void AddToName(TNameList& aNameTable);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);
};

}  // namespace qm
