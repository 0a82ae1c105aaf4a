#pragma once
// Variable-font export definitions: a variable design exported as several
// variable fonts, each with its name, file name and per-axis limits (user
// values). An axis is looked up by its English name.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "variations/variations.lists.h"

namespace qm {

class TStream;
class TVariationAxis;

enum class TVFSubsetInclude : uint8_t { siUserValue, siUserMinimum, siUserMaximum, siUserDefault };
QM_ENUM_LAST(TVFSubsetInclude, siUserDefault)
using TVFSubsetIncludes = TEnumSet<TVFSubsetInclude>;

class TVFSubset : public TObjectEx {
 public:
  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }
  // Writing a value also includes it.
  double UserValue() const { return fUserValue; }
  void SetUserValue(double aValue);
  double UserMinimum() const { return fUserMinimum; }
  void SetUserMinimum(double aValue);
  double UserMaximum() const { return fUserMaximum; }
  void SetUserMaximum(double aValue);
  double UserDefault() const { return fUserDefault; }
  void SetUserDefault(double aValue);
  TVFSubsetIncludes Includes() const { return fIncludes; }
  void SetIncludes(TVFSubsetIncludes aValue) { fIncludes = aValue; }

  void Assign(const TVFSubset& aSource);
  // Name, the four values (included or not), then the includes as UInt32 bits.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  QString fName;
  double fUserValue = 0;
  double fUserMinimum = 0;
  double fUserMaximum = 0;
  double fUserDefault = 0;
  TVFSubsetIncludes fIncludes;
};

class TVFVariableFont : public TOwnedList<TVFSubset> {
 public:
  const QString& Name() const { return fName; }
  void SetName(const QString& aName) { fName = aName; }
  const QString& FileName() const { return fFileName; }
  void SetFileName(const QString& aFileName) { fFileName = aFileName; }

  TVFSubset* AddSubset();
  void Assign(const TVFVariableFont& aSource);
  // The last subset of that exact name.
  TVFSubset* FindSubset(const QString& aAxisName) const;
  // The user range this font gives an axis (looked up by its English name).
  // Pinned, all three equal: at the default without a subset or for a
  // discrete axis, at the subset's value when it sets one. Otherwise each
  // limit the subset sets, the axis's own for the others.
  void AxisLimits(const TVariationAxis& aAxis, double& aMin, double& aDef, double& aMax) const;
  // Loading appends the subsets it reads.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  QString fName;
  QString fFileName;
};

class TVFVariableFonts : public TOwnedList<TVFVariableFont> {
 public:
  static constexpr uint32_t StreamVersion = 1;

  void Assign(const TVFVariableFonts& aSource);
  void SaveToStream(TStream& aStream) const;
  // Appends. A block of a later version is left unread after its version.
  void LoadFromStream(TStream& aStream);
};

}  // namespace qm
