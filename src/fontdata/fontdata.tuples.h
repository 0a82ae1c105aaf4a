#pragma once
// Small lists of the font model: design-space tuples (normalised, one Double
// per axis, 2.14 in font files), user-space coordinates (one Single per
// axis), the 'loca' offset array with its short or long form, and the
// findings a validation check attaches to a glyph.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;

// A location in the normalised design space, one value per axis in axis order.
class TVarTuple {
 public:
  TVarTuple() = default;
  TVarTuple(std::initializer_list<double> aValues) : fItems(aValues) {}

  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError outside the list. Inline: regions and tuples are
  // read value by value in the variation model's inner loops.
  double Items(int aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[static_cast<size_t>(aIndex)];
  }
  double operator[](int aIndex) const { return Items(aIndex); }
  void SetItems(int aIndex, double aValue);
  void Add(double aValue) { fItems.push_back(aValue); }
  // Index checks as for Items (an insert may also append at Count).
  void Insert(int aIndex, double aValue);
  void Delete(int aIndex);
  void Move(int aFrom, int aTo);
  void Clear() { fItems.clear(); }
  const std::vector<double>& Values() const { return fItems; }

  void Assign(const TVarTuple& aOther) { fItems = aOther.fItems; }
  // Over this tuple's values; a shorter other tuple raises EListError.
  double Distance(const TVarTuple& aOther) const;
  double DistanceToDefault() const;
  // Same count, and every pair closer than 0.999/16384 (just under one 2.14 unit).
  bool Equals(const TVarTuple& aOther) const;
  bool IsDefault() const;
  // At most one value away from 0.
  bool OnAxis() const;
  // Every value followed by " | ".
  QString ToLogString() const;

  // aAxisCount big-endian 2.14 values.
  void LoadFromStream(TStream& aStream, int aAxisCount);
  void SaveToStream(TStream& aStream) const;
  // A little-endian UInt32 count, then the 2.14 values.
  void LoadFromStreamExOld(TStream& aStream);
  // A little-endian UInt32 count and that many little-endian Doubles.
  void LoadFromStreamEx2(TStream& aStream);
  void SaveToStreamEx2(TStream& aStream) const;

 private:
  std::vector<double> fItems;
};

// Only the sign is meant to be used.
int CompareVarTuples(const TVarTuple& a, const TVarTuple& b);

class TSingleList {
 public:
  TSingleList() = default;
  TSingleList(std::initializer_list<float> aValues) : fItems(aValues) {}
  virtual ~TSingleList() = default;

  int Count() const { return static_cast<int>(fItems.size()); }
  float Items(int aIndex) const;  // raises EListError outside the list
  float operator[](int aIndex) const { return Items(aIndex); }
  void Add(float aValue) { fItems.push_back(aValue); }
  void SetItems(int aIndex, float aValue);
  // Index checks as for Items (an insert may also append at Count).
  void Insert(int aIndex, float aValue);
  void Delete(int aIndex);
  void Move(int aFrom, int aTo);
  void Clear() { fItems.clear(); }
  const std::vector<float>& Values() const { return fItems; }

  // The index of the first item with exactly the value's bits, or the new one's.
  int AddUnique(float aValue);
  void Assign(const TSingleList& aOther) { fItems = aOther.fItems; }
  // Raises EListError on an empty list.
  float Pop();
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }

 protected:
  std::vector<float> fItems;
};

// A location in user coordinates, one value per axis in axis order.
class TVarCoordinates : public TSingleList {
 public:
  using TSingleList::TSingleList;

  bool Equals(const TVarCoordinates& aOther) const;
  // Not an ordering: two lists can each be less than the other.
  bool Less(const TVarCoordinates& aOther) const;
  bool More(const TVarCoordinates& aOther) const;

  void LoadFromStreamQM14(TStream& aStream);
  void SaveToStreamQM14(TStream& aStream) const;
  // Big-endian 16.16 values, no count.
  void SaveToFontStream(TStream& aStream) const;
};

int CompareVarCoordinates(const TVarCoordinates& a, const TVarCoordinates& b);


// The 'loca' offsets (glyphs + 1 of them).
class TOffsets : public TIntegerList {
 public:
  using TIntegerList::TIntegerList;

  // Chooses the form; the short form moves each offset up by the padding the
  // glyph data before it needs to start at an even offset.
  void Finalize();
  TOffsetFormat OffsetFormat() const { return fFormat; }
  const TIntegerList& Offsets16() const { return fOffsets16; }
  int64_t GetSize() const;
  // Finalize must have run first.
  void SaveToFontStream(TStream& aStream) const;
  // Appends aCount + 1 offsets; neither clears nor sets the form.
  void LoadFromFontStream(TStream& aStream, int aCount, TOffsetFormat aFormat);
  void LoadFromStreamQM13(TStream& aStream);

 private:
  TIntegerList fOffsets16;
  TOffsetFormat fFormat = TOffsetFormat::ofuint16;
};

class TValidationDetail {
 public:
  TValidationDetailTypes fDetailTypes;
  TCoordinatePoint fCoordinatePoint;
  int32_t fElementIndex = 0;
  int32_t fPointIndex = 0;
  QString TheCaption;

  void StoreComponent(int32_t aIndex);
  void StoreContour(int32_t aIndex);
  void StorePoint(int32_t aContour, int32_t aPoint);
  void StoreCoordinate(const TCoordinatePoint& p);
};

class TValidationDetails {
 public:
  TValidationDetail* Add(const QString& aCaption);
  TValidationDetail* AddComponent(int32_t aIndex);
  TValidationDetail* AddContour(const QString& aCaption, int32_t aIndex);
  TValidationDetail* AddPoint(const TCoordinatePoint& p);
  TValidationDetail* AddPoint2(int32_t aContour, int32_t aPoint, const TCoordinatePoint& p);
  void Clear() { TheList.clear(); }
  TValidationDetail* Get(int aIndex) const;  // raises EListError outside the list
  int Count() const { return static_cast<int>(TheList.size()); }

 private:
  std::vector<std::unique_ptr<TValidationDetail>> TheList;
};

}  // namespace qm
