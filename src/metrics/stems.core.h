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
  void Assign(const TStemDef& aSource);
  QString DisplayName() const;

 private:
  friend class TStemDefs;
  QString fID;
};

class TStemDefs {
 public:
  int Count() const { return int(fItems.size()); }
  TStemDef* Item(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  TStemDef* FindByID(const QString& aID) const;
  int IndexOfID(const QString& aID) const;
  // An empty name becomes "vStem"/"hStem" and the number of definitions of
  // the orientation already in the list.
  TStemDef* AddNew(TStemOrientation aOrientation, const QString& aName);
  void Delete(int aIndex);
  // Removes and frees the definition; nothing for one not in the list.
  void Remove(const TStemDef* aDef);
  void Clear() { fItems.clear(); }
  QVector<TStemDef*> ByOrientation(TStemOrientation aOrientation) const;
  QVector<TStemDef*> UnscopedByOrientation(TStemOrientation aOrientation) const;
  void MoveTo(int aFromIndex, int aToIndex);
  void Assign(const TStemDefs& aSource);
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  std::vector<std::unique_ptr<TStemDef>> fItems;
};

// Widths keyed by definition id, not rounded; kept sorted by id, so a
// stream written twice is the same.
class TStemValues {
 public:
  int Count() const { return int(fDict.size()); }
  // Raises EListError "Stems: no value for definition %s".
  double GetValue(const QString& aID) const;
  void SetValue(const QString& aID, double aValue) { fDict.insert(aID, aValue); }
  bool TryGetValue(const QString& aID, double& aValue) const;
  bool Contains(const QString& aID) const { return fDict.contains(aID); }
  void Remove(const QString& aID) { fDict.remove(aID); }
  void Clear() { fDict.clear(); }
  QStringList IDs() const { return fDict.keys(); }
  void Assign(const TStemValues* aSource);
  void Prune(const TStemDefs& aDefs);
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  QMap<QString, double> fDict;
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
