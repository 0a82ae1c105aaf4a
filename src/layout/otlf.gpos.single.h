#pragma once
// GPOS lookup type 1: one adjustment per glyph class, with a value per font
// master; written as SinglePos format 1 when every rule has the same values
// in every master, else format 2.
#include <cstdint>
#include <vector>
#include <memory>

#include "layout/featureset.editserial.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.objects.h"
#include "layout/otlf.gpos.h"
#include "layout/otlf.gpos.values.h"

namespace qm {

class TGlyphClass;
class TOpenTypeCoverageTable;

class TGPOSSingle : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TGPOSSingle)

 public:
  TGPOSSingle(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aGlyphClass);

  TGlyphClass* GlyphClass() const { return fGlyphClass; }
  // A walk's start glyphs follow the rules' classes (LayoutEditSerial).
  void SetGlyphClass(TGlyphClass* aClass);
  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t aIndex) { fItemIndex = aIndex; }
  TGPOSValueLayers& Layers() const { return fLayers; }
  // The first layer's value; raises the list's index error without one.
  const TOTGPOSValue& ValueNoMoreUse() const;

  uint16_t GetValueFormats() const;
  // The same glyphs in the same order and equal values in every layer.
  bool Matches(const TGPOSSingle* aOther) const;
  bool IsEmpty() const;

  // The class of this set with the source class's id, and the layers.
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  // Int32 class id, then the value layers (the single-value form before
  // version 11).
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

 private:
  TGlyphClass* fGlyphClass;  // not owned
  int32_t fItemIndex = 0;
  // Held in place: a set rarely has more than one master. The const rule
  // hands its values out for editing.
  mutable TGPOSValueLayers fLayers;
};

class TGPOSSingleList : public TFeatureSetObjectList<TGPOSSingle> {
 public:
  explicit TGPOSSingleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true)
      : TFeatureSetObjectList<TGPOSSingle>(aFeatureSet, aOwnsObjects) {}

  void AssignQM14(const TGPOSSingleList& aSource);
  bool FindSingle(const TGlyphClass* aClass, TGPOSSingle*& aRule) const;
  // True for one rule or when every rule's layers match the first's.
  bool AllValuesEqual() const;
  uint16_t GetValueFormats() const;
  void FillCoverage(TOpenTypeCoverageTable& aCoverage) const;
  void RebuildItemIndexes();
  // By first glyph, stable; every later rule of the same first glyph is
  // marked (ItemIndex -1).
  void SortByGlyphIndex();
  void DeleteMarkedGlyphs();
  void DeleteMarkedItems();
  void RemoveEmpty();
  void RemoveClass(const TGlyphClass* aClass);
  void ReferenceClasses(bool aIncludeSingle);
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;

 protected:
  // A walk's start glyphs follow the rules.
  void ItemsChanged(TGPOSSingle*) override { LayoutEdited(FeatureSet()); }
};

class TGPOSSingleLookupSub : public TAbstractGPOSLookupSub {
  QM_FEATURESET_OBJECT(TGPOSSingleLookupSub)

 public:
  TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TGPOSSingleLookupSub() override;

  TGPOSSingleList& Items() const { return *fItems; }

  bool GetEmpty() const override { return fItems->Count() == 0; }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;
  void Clear() override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromUndoStream(TStream& aStream) override;
  // SinglePos formats 1 and 2; any other format leaves no rule.
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  void DeleteVarLayers() override;
  void ForceDefault(TFontMaster* aMaster) override;
  void ForceIntersections() override;
  void Reinterpolate(TFontMaster* aMaster) override;
  void DeleteMaster(TFontMaster* aMaster) override;
  void BreakClass(TGlyphClass* aClass) override;
  void RemoveClass(TGlyphClass* aClass) override { fItems->RemoveClass(aClass); }
  int32_t GetItemCount() const override { return fItems->Count(); }
  int32_t GetFullItemCount() const override;
  int32_t GetMaxContext() const override { return 1; }
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  uint64_t ContentHash() const override;
  // Only the glyphs of the rules' classes, which the key names.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  void ClearValues() override;
  void DeleteMarkedGlyphs() override { fItems->DeleteMarkedGlyphs(); }
  bool GetInputClass(int32_t aIndex, TGlyphClass* aClass) override;
  void RemoveInvalidItems() override { fItems->RemoveEmpty(); }
  void ReferenceClasses(bool aIncludeSingle) override { fItems->ReferenceClasses(aIncludeSingle); }
  void DeleteMarkedItems() override { fItems->DeleteMarkedItems(); }
  // Glyph rules, then four or more rules of equal values become one class rule.
  void AutoClass() override;
  // The first rule whose class holds the glyph; the caller picks the glyphs.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // Splits off the rules a format 2 subtable cannot hold into a new
  // subtable right behind this one.
  void PrepareForSave() override;
  void PrepareForFontSave() override;
  void LoadFromUndoStreamMasters(TStream& aStream) override;
  void SaveToUndoStreamMasters(TStream& aStream) override;
  void SortItems() override;
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;

  uint16_t GetValueFormats() const { return fItems->GetValueFormats(); }
  bool ItemExists(const TGlyphClass* aClass) const;
  void MoveItemsTo(TGPOSSingleLookupSub* aSubTable, int32_t aFirst);

 private:
  std::unique_ptr<TGPOSSingleList> fItems;
};

class TGPOSSingleLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSSingleLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;
  uint8_t GetInternalLookupType() const override { return 1; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSSingleLookupSub(FeatureSet(), this); }
  void Optimize() override;
  // The source lookup's values of aSrcMaster become this lookup's values of
  // aDstMaster, rule by rule matched by class name; rules of glyphs or
  // classes this font lacks are left out, missing ones are appended.
  void ImportMaster(TFontMaster* aDstMaster, TAbstractFeatureSetLookup* aSrcLookup, TFontMaster* aSrcMaster) override;

  TGPOSSingle* FindSingleByName(const QString& aName) const;
};

}  // namespace qm
