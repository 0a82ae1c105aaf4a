#pragma once
// Named instances: locations of the design space with a style name, an
// optional PostScript name, and the names and OS/2 values the instance gets
// as a static font. Coordinates are design-space values, one per used axis
// at the axis's location index.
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
class TVariationAxes;
struct TCombinedInstanceProperties;

class TVarInstance : public TObjectEx {
 public:
  static constexpr uint32_t ProjectStreamVersion = 4;
  // The PostScript name ID of an instance without a PostScript name.
  static constexpr int32_t NoPostScriptNameID = 0xFFFF;

  int ItemIndex() const { return fItemIndex; }
  bool Include() const { return fInclude; }
  void SetInclude(bool aValue) { fInclude = aValue; }
  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }

  TVarCoordinates Coordinates;
  TSingleNameList StyleName;
  TSingleNameList NamePostScript;
  TSingleNameList NameTypographicFamily;
  TSingleNameList NameTypographicSubfamily;
  TSingleNameList NameFontFamily;
  TSingleNameList NameFontSubfamily;
  TSingleNameList NameUniqueFontID;
  TSingleNameList NameFullFontName;
  TSingleNameList NameVersion;
  TSingleNameList NameCompatibleFull;
  TSingleNameList NamePostScriptCIDFindfontName;
  TSingleNameList NameWWSFamily;
  TSingleNameList NameWWSSubfamily;
  int32_t WeightClass = 400;
  int32_t WidthClass = 5;
  int32_t FamilyClass = 0;  // class in the high byte, subclass in the low byte
  TPanose Panose;
  int32_t Selection = 0;
  // The style flags as an imported font stated them, Selection (OS/2
  // fsSelection) and MacStyle (head macStyle), which its export keeps; where
  // no font stated them the export derives both from the style name.
  bool StyleFlagsStated = false;
  uint16_t MacStyle = 0;
  // OS/2 fsSelection as an export writes it, bit 7 aside (it follows the
  // font's typo-metrics flag): Selection when stated, else derived from the
  // style name.
  int32_t ExportedSelection(bool aSymbol, bool aVariable) const;
  int32_t SubfamilyNameID = -1;
  int32_t PostScriptNameID = -1;
  uint16_t flags = 0;  // of the 'fvar' instance record

  void Assign(const TVarInstance& aSource);
  void AddToName(TNameList& aNameTable);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream, uint32_t aVersion);

 private:
  friend class TVarInstances;
  int fItemIndex = 0;
  bool fInclude = false;
  bool fSelected = false;
};

class TVarInstances : public TOwnedList<TVarInstance> {
 public:
  explicit TVarInstances(TVariationAxes& aVariationAxes);

  // Not in the list: the default instance when none lies at the default master.
  TVarInstance& Dummy() { return fDummy; }
  int IncludesCount() const;

  TVarInstance* AddInstance();
  // Empties the list and gives the placeholder the values of a new instance.
  void Reset();
  void DeleteInstance(int aIndex) { Delete(aIndex); }
  void Assign(const TVarInstances& aSource);
  // Within 1e-4 on every coordinate; -1 when none.
  int FindByCoordinates(const TVarCoordinates& aCoordinates) const;
  bool FindByCoordinates(const TVarCoordinates& aCoordinates, TVarInstance*& aInstance) const;
  TVarInstance* FindBySubfamilyName(const QString& aName) const;
  TVarInstance* ForceInstance(const TVarCoordinates& aCoordinates);
  void SetFirst(const TVarCoordinates& aCoordinates);
  void SortByTags();
  void AddToName(TNameList& aNameTable);
  bool ProcessNaming(int32_t aLanguageID, int32_t aNameID, const QString& aNameString);
  // Whether the 'fvar' instance records carry a PostScript name ID.
  bool IncludesPostScriptNames() const;
  // 'wght' and 'wdth' value maps from the weight and width classes.
  void ForceAxisMappings();

  void AddVariationAxis(int aIndex);
  void DeleteVariationAxis(int aIndex);
  void MoveVariationAxis(int aIndexFrom, int aIndexTo);
  void SaveToUndoStreamAxis(TStream& aStream) const;
  void LoadFromUndoStreamAxis(TStream& aStream);

  // Loading clears the list first.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);

  void RebuildIds();
  void ClearSelection();
  TVarInstance* SingleSelected() const;
  void SyncSelection(TIntegerList& aSelection, bool aToList);
  TCombinedInstanceProperties CalcCombinedProperties() const;

 private:
  TVariationAxes& fVariationAxes;
  TVarInstance fDummy;
};

}  // namespace qm
