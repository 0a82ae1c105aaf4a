#pragma once
// Stem definitions: named typical stroke widths of one orientation, optionally
// limited to some glyphs, with one width per master; the class-level service
// that interpolates width sets and turns them into the PostScript StemSnap
// arrays and back. A vertical stem is measured horizontally (StemSnapV).
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "metrics/glyphscope.core.h"
#include "metrics/metricdefs.core.h"

namespace qm {

class TStream;

enum class TStemOrientation : uint8_t { soVertical, soHorizontal };
QM_ENUM_LAST(TStemOrientation, soHorizontal)
enum class TStemRole : uint8_t { srNone, srStandard, srSecondary, srHairline };
QM_ENUM_LAST(TStemRole, srHairline)
enum class TStemOrigin : uint8_t { stoNative, stoImported, stoDetected };
QM_ENUM_LAST(TStemOrigin, stoDetected)

class TStemDef {
 public:
  TStemDef();
  TStemDef(TStemOrientation aOrientation, const QString& aName);

  const QString& ID() const { return fID; }
  QString Name;
  TStemOrientation Orientation = TStemOrientation::soVertical;
  TGlyphScope Scope;  // empty: the whole font
  TStemRole Role = TStemRole::srNone;
  TStemOrigin Origin = TStemOrigin::stoNative;
  bool UserEdited = false;  // detection never overwrites its values

  // Every field, the id included.
  void Assign(const TStemDef& aSource) { *this = aSource; }
  QString DisplayName() const;

 private:
  friend struct TStemKind;
  QString fID;
};

// What stems add to the shared definition list and value sets: a width, not
// rounded.
struct TStemKind {
  using Def = TStemDef;
  using Value = double;
  using Sum = double;
  static constexpr const char* kStreamName = "Stems";
  static constexpr const char* kBadLength = "Stems: invalid string length %d";
  static constexpr const char* kValuesName = "stem values";
  static void PutFields(TStream& aStream, const Def& aDef);
  static void GetFields(TStream& aStream, Def& aDef);
  static void PutValue(TStream& aStream, double aValue);
  static double GetValue(TStream& aStream);
  static double Start(double aBase) { return aBase; }
  static void AddDelta(double& aSum, double aScalar, double aValue, double aBase) {
    aSum += aScalar * (aValue - aBase);
  }
  static double Finish(double aSum) { return aSum; }
};

class TStemDefs : public TMetricDefList<TStemKind> {
 public:
  // An empty name becomes "vStem"/"hStem" and the number of definitions of
  // the orientation already in the list.
  TStemDef* AddNew(TStemOrientation aOrientation, const QString& aName);
  QVector<TStemDef*> ByOrientation(TStemOrientation aOrientation) const;
  QVector<TStemDef*> UnscopedByOrientation(TStemOrientation aOrientation) const;
};

class TStemValues : public TMetricValueSet<TStemKind> {
 public:
  // Raises EListError "Stems: no value for definition %s".
  double GetValue(const QString& aID) const;
};

struct TVariableStemSnap {
  QStringList DefIDs;  // ascending default width
  QVector<double> Default;
  QVector<QVector<double>> Masters;  // one array per master given, aligned with DefIDs
  int Dropped = 0;                   // widths that did not fit into the 12 entries
};

class TStemsCore {
 public:
  static constexpr int kMaxSnapEntries = 12;

  static QString NewID();
  static QString OrientationName(TStemOrientation aOrientation);
  static QString RoleName(TStemRole aRole);
  // aMasters and aScalars are index-aligned; entries of aMasters may be null.
  static void Interpolate(const TStemValues* aDefault, const std::vector<const TStemValues*>& aMasters,
                          const std::vector<double>& aScalars, TStemValues& aResult);
  // Unscoped definitions of the orientation, the first 12 with a width,
  // sorted; near-duplicates (within half a unit per thousand em of the last
  // width kept) collapse onto the smaller.
  static QVector<double> ToStaticStemSnap(const TStemDefs& aDefs, const TStemValues& aValues,
                                          TStemOrientation aOrientation, int32_t aUnitsPerEm, int& aDropped);
  static TVariableStemSnap BuildVariableStemSnap(const TStemDefs& aDefs, const TStemValues& aDefaultValues,
                                                 const std::vector<const TStemValues*>& aMasterValues,
                                                 TStemOrientation aOrientation, int32_t aUnitsPerEm);
  // Reuses imported unscoped definitions of the orientation in order, adds
  // more when needed; answers the definition id of each snap entry.
  static QStringList FromStemSnap(TStemDefs& aDefs, TStemValues& aValues, TStemOrientation aOrientation,
                                  const QVector<double>& aSnap);
};

}  // namespace qm
