#pragma once
// The stems of one font: the definitions, one stored width set per master
// and the ids of the standard vertical and horizontal stems. Widths are
// stored for masters only; any other layer interpolates them from the
// default master and the other primary masters.
#include <QString>

#include <map>
#include <memory>

#include "fontdata/fontdata.tuples.h"
#include "metrics/stems.core.h"

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasters;

class TStemsFont {
 public:
  explicit TStemsFont(TFontMasters* aFontMasters);
  ~TStemsFont();
  TStemsFont(const TStemsFont&) = delete;
  TStemsFont& operator=(const TStemsFont&) = delete;

  TFontMasters* FontMasters() const { return fFontMasters; }
  TStemDefs& Defs() { return fDefs; }
  const TStemDefs& Defs() const { return fDefs; }

  void Clear();
  // Value sets travel by master position.
  void Assign(const TStemsFont* aSource);
  void PruneOrphans();
  // Made empty when missing.
  TStemValues& StoredValuesOf(const TFontMaster* aMaster);
  bool HasStoredValues(const TFontMaster* aMaster) const;
  void InterpolateValuesAt(const TVarTuple& aTuple, TStemValues& aResult);
  void Materialize(const TBaseLayer* aLayer, TStemValues& aResult);
  // Stored widths only.
  bool TryGetValue(const TStemDef* aDef, const TFontMaster* aMaster, double& aValue) const;
  void SetValue(const TStemDef* aDef, const TFontMaster* aMaster, double aValue);
  void RemoveValue(const TStemDef* aDef, const TFontMaster* aMaster);
  // Frees the definition.
  void DeleteDef(TStemDef* aDef);
  QString GetStandardID(TStemOrientation aOrientation) const;
  void SetStandardID(TStemOrientation aOrientation, const QString& aID);
  // The chosen one, else the first of role standard, else the first unscoped.
  TStemDef* StandardDef(TStemOrientation aOrientation) const;
  bool IsStandard(const TStemDef* aDef) const;
  void SetStandard(const TStemDef* aDef);
  bool StandardValue(const TBaseLayer* aLayer, TStemOrientation aOrientation, double& aValue);
  bool LargestValue(const TBaseLayer* aLayer, double& aValue);
  // (primary master, definition) pairs without a stored width.
  int MissingValueCount(int& aMasterCount) const;
  void MergeMasterFrom(const TStemsFont* aSource, const TFontMaster* aSourceMaster, const TFontMaster* aTargetMaster);

  void SaveToProjectStream(TStream& aStream);
  // The masters must be loaded first.
  void LoadFromProjectStream(TStream& aStream);
  void SaveToUndoStream(TStream& aStream) { SaveToProjectStream(aStream); }
  void LoadFromUndoStream(TStream& aStream) { LoadFromProjectStream(aStream); }

 private:
  const TStemValues* FindStored(const TFontMaster* aMaster) const;

  TFontMasters* fFontMasters;  // not owned
  TStemDefs fDefs;
  std::map<const TFontMaster*, std::unique_ptr<TStemValues>> fValues;
  QString fStandardVerticalStemID;
  QString fStandardHorizontalStemID;
};

}  // namespace qm
