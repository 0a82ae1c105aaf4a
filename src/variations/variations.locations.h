#pragma once
// Locations that travel without a font's masters (named lists of axis
// values, each with its own unit), the private axes of a smart component,
// and the outer/inner index pair by which variable font data names a row of
// an item variation store.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.tuples.h"
#include "variations/variations.axes.h"

namespace qm {

class TStream;

class TDSLocation : public TOwnedList<TAxisValue> {
 public:
  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }

  TAxisValue* AddAxisValue(const TTag& aTag, double aValue, TLocationUnit aUnitType,
                           TPositionSpecifier aPositionSpecifier);
  // The first value with exactly this tag.
  TAxisValue* FindAxis(const TTag& aTag) const;

  // Name, UInt32 count, then per value its tag, Double and unit byte. The
  // position specifier is not stored; loading appends.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  QString fName;
};

class TDSLocations : public TOwnedList<TDSLocation> {
 public:
  TDSLocation* FindByName(const QString& aName) const;
};

class TSmartAxis : public TObjectEx {
 public:
  QString Name;
  TTag Tag;
  double MinValue = 0;
  double DefaultValue = 50;
  double MaxValue = 100;
  QString BottomName;
  QString TopName;

  void Assign(const TSmartAxis& aSource) { *this = aSource; }
  // Linear on each side of the default, not clamped; a side without extent gives 0.
  double NormalizeValue(double aUserValue) const;
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);
};

class TSmartAxes : public TOwnedList<TSmartAxis> {
 public:
  void Assign(const TSmartAxes& aSource);
  void SaveToStream(TStream& aStream) const;
  // Clears the list first.
  void LoadFromStream(TStream& aStream);
  // Ignoring ASCII case.
  TSmartAxis* FindByName(const QString& aName) const;
  void DefaultCoordinates(TVarCoordinates& aCoordinates) const;
  // One value per axis; 0 where the coordinates run short.
  TVarTuple NormalizeTuple(const TVarCoordinates& aCoordinates) const;
  bool IsDefault(const TVarCoordinates& aCoordinates) const;
};

class TVarValueRecord : public TObjectEx {
 public:
  uint16_t deltaSetOuterIndex = 0;
  uint16_t deltaSetInnerIndex = 0;

  void Assign(const TVarValueRecord& aSource) {
    deltaSetOuterIndex = aSource.deltaSetOuterIndex;
    deltaSetInnerIndex = aSource.deltaSetInnerIndex;
  }
  bool EqualIndexes(const TVarValueRecord& aOther) const {
    return deltaSetOuterIndex == aOther.deltaSetOuterIndex && deltaSetInnerIndex == aOther.deltaSetInnerIndex;
  }
};

}  // namespace qm
