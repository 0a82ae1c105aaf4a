#pragma once
// GPOS lookup type 2: pair adjustment (kerning). A rule names a class for
// each glyph of the pair and a value per font master for each; the subtable
// decides at save time whether it is written as glyph pairs (PairPos
// format 1) or class pairs (format 2), and splits itself while it is too
// large for 16-bit offsets.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/featureset.editserial.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.objects.h"
#include "layout/otlf.gpos.h"
#include "layout/otlf.gpos.values.h"

namespace qm {

class TGlyphClass;
class TOpenTypeCoverageTable;

class TGPOSPair : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TGPOSPair)

 public:
  TGPOSPair(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aFirst, TGlyphClass* aSecond);

  TGlyphClass* ClassFirst() const { return fClassFirst; }
  TGlyphClass* ClassSecond() const { return fClassSecond; }
  void SetClassFirst(TGlyphClass* aClass) {
    fClassFirst = aClass;
    LayoutEdited(FeatureSet());
  }
  void SetClassSecond(TGlyphClass* aClass) {
    fClassSecond = aClass;
    LayoutEdited(FeatureSet());
  }
  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t aIndex) { fItemIndex = aIndex; }
  TGPOSValueLayers& LayersFirst() const { return fLayersFirst; }
  TGPOSValueLayers& LayersSecond() const { return fLayersSecond; }

  uint16_t GetValueFormatsFirst() const { return ValueFormatsToWord(fLayersFirst.GetValueFormats()); }
  uint16_t GetValueFormatsSecond() const { return ValueFormatsToWord(fLayersSecond.GetValueFormats()); }
  bool Matches(const TGPOSPair* aPair) const;
  // Plain kerning: nothing on the second glyph, only the advance (and, right
  // to left, the equal placement) on the first.
  bool IsBasic(bool aRTL) const;
  bool AllEmpty() const { return fLayersFirst.AllEmpty() && fLayersSecond.AllEmpty(); }
  TDeleteRange ContainsMasterMarkedForDeletion() const;

  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  // Int32 first class id (-1: class0), int32 second class id, then both
  // layer lists (the single-value form up to version 10).
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToStreamQM14(TStream& aStream) { SaveToProjectStreamQM14(aStream); }

 private:
  // First, so it fills the word the base ends in.
  int32_t fItemIndex = 0;
  TGlyphClass* fClassFirst;   // not owned
  TGlyphClass* fClassSecond;  // not owned
  // Held in place: a font's pairs run to thousands, most with one master.
  // The const rule hands its values out for editing.
  mutable TGPOSValueLayers fLayersFirst;
  mutable TGPOSValueLayers fLayersSecond;
};

class TGlyphClassReferenceList;

class TGPOSPairList : public TFeatureSetObjectList<TGPOSPair> {
 public:
  explicit TGPOSPairList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true)
      : TFeatureSetObjectList<TGPOSPair>(aFeatureSet, aOwnsObjects) {}

  bool FindPair(const TGlyphClass* aFirst, const TGlyphClass* aSecond, TGPOSPair*& aPair) const;
  uint16_t GetValueFormatsLeft() const;
  uint16_t GetValueFormatsRight() const;
  void AssignQM14(const TGPOSPairList& aSource);
  // class0 first in both, then every class once, in rule order; rules
  // lacking a class are left out.
  void CollectClasses(TGlyphClassReferenceList& aFirst, TGlyphClassReferenceList& aSecond) const;
  // The distinct first glyphs in rule order (a repeat of the glyph added
  // last is skipped).
  void BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const;
  void DeleteMarkedGlyphs();
  void RebuildItemIndexes();
  void ReferenceClasses(bool aIncludeSingle);
  void RemoveDuplicates();
  void RemoveInvalidItems();
  // By first, then second primary glyph, stable; of equal keys every rule
  // but the first is marked -1.
  void SortByGlyphIndex();
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;
  // Makes aItems the entries (owned when the list owns its entries); the
  // old entries are dropped without being freed and aItems is emptied.
  void TakeOver(std::vector<TGPOSPair*>& aItems);

 protected:
  void ItemsChanged(TGPOSPair*) override { LayoutEdited(FeatureSet()); }
};

enum class TPairLookupSaveFormat : uint8_t { plsfUndefined, plsfSingle, plsfClasses };
QM_ENUM_LAST(TPairLookupSaveFormat, plsfClasses)

struct TOverlappingClasses {
  bool IsOverlapping = false;
  QString Info;
};

class TGPOSPairLookupSub : public TAbstractGPOSLookupSub {
  QM_FEATURESET_OBJECT(TGPOSPairLookupSub)

 public:
  TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TGPOSPairLookupSub() override;

  TGPOSPairList& Items() const { return *fItems; }
  bool PairPosFormat1() const { return fPairPosFormat1; }
  // The start glyphs a walk asks follow the format (LayoutEditSerial).
  void SetPairPosFormat1(bool aValue) {
    if (fPairPosFormat1 == aValue) return;
    fPairPosFormat1 = aValue;
    LayoutEdited(FeatureSet());
  }
  TPairLookupSaveFormat SaveFormat() const { return fSaveFormat; }
  void SetSaveFormat(TPairLookupSaveFormat aFormat) { fSaveFormat = aFormat; }

  bool GetEmpty() const override { return fItems->Count() == 0; }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override { fItems->SaveToUndoStream(aStream); }
  void Clear() override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromUndoStream(TStream& aStream) override { fItems->LoadFromUndoStream(aStream); }
  // PairPos formats 1 and 2; any other format leaves no rule.
  void LoadFromFontStream(TStream& aStream) override;
  // Format 2 for plsfClasses, else format 1 (which breaks class rules).
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  void DeleteVarLayers() override;
  void ForceDefault(TFontMaster* aMaster) override;
  void ForceIntersections() override;
  void Reinterpolate(TFontMaster* aMaster) override;
  void DeleteMaster(TFontMaster* aMaster) override;
  void BreakClass(TGlyphClass* aClass) override;
  void RemoveClass(TGlyphClass* aClass) override;
  int32_t GetContextInputCount() const override { return 2; }
  int32_t GetItemCount() const override { return fItems->Count(); }
  int32_t GetFullItemCount() const override;
  int32_t GetMaxContext() const override { return 2; }
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  uint64_t ContentHash() const override;
  void ClearValues() override;
  void DeleteMarkedGlyphs() override { fItems->DeleteMarkedGlyphs(); }
  // -1: the first glyphs, 0: the second glyphs.
  bool GetInputClass(int32_t aIndex, TGlyphClass* aClass) override;
  void RemoveInvalidItems() override { fItems->RemoveInvalidItems(); }
  void ReferenceClasses(bool aIncludeSingle) override { fItems->ReferenceClasses(aIncludeSingle); }
  void DeleteMarkedItems() override { fItems->RemoveDuplicates(); }
  // Glyph rules, then blocks of equal kerning among glyphs of equal side
  // bearings become class rules.
  void AutoClass() override;
  // Splits while the written subtable is larger than 65535 bytes; raises
  // when a split cannot make it smaller.
  void PrepareForSave() override;
  // The first rule holding the glyph and the next one the lookup does not
  // skip; a class subtable that covers the first glyph answers true even
  // when no rule pairs it, so later subtables are not tried. A rule whose
  // second class is class0 pairs every glyph that no other second class of
  // the subtable holds, as the written ClassDef2 class 0 does.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // The first glyphs of the rules: at any other ApplyAt answers false
  // before it looks further.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  void PrepareForFontSave() override;
  void SaveInternalData(TStream& aStream) override;
  void LoadFromUndoStreamMasters(TStream& aStream) override;
  void SaveToUndoStreamMasters(TStream& aStream) override;
  void SortItems() override { SortPairs(); }
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;

  void DetermineFormat();
  void DetermineSaveFormat();
  // An all-zero subtable followed by others still writes XAdvance.
  uint16_t GetValueFormatsLeft() const;
  uint16_t GetValueFormatsRight() const { return fItems->GetValueFormatsRight(); }
  bool PairExists(const TGlyphClass* aFirst, const TGlyphClass* aSecond) const;
  TGPOSPair* FindPairByNames(const QString& aFirst, const QString& aSecond) const;
  void SortPairs();
  void RemoveDuplicatePairs();
  // Every class rule replaced in place by its glyph rules.
  void BreakAllItems();
  TOverlappingClasses OverlappingClasses() const;
  // Size of the subtable as written, with everything it refers to;
  // INT64_MAX when a count or offset would not fit its 16 bits.
  int64_t WrittenSize();
  // A size WrittenSize never exceeds, found without writing: every pair set
  // unshared (glyph pairs), or every class pair's cell, with the coverage
  // and each ClassDef at their list sizes (class pairs). INT64_MAX where the
  // write might fail or store variations, or class rules would be broken.
  int64_t WrittenSizeBound() const;

 private:
  // The rule walk shared by both paths; aApplied tells whether a rule
  // matched, the answer whether the subtable counts as applied.
  bool ApplyPair(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aNext, bool& aApplied);
  void LoadFormat1(TStream& aStream, int64_t aStart);
  void LoadFormat2(TStream& aStream, int64_t aStart);
  void SaveFormat1(TStream& aStream, TTableOptimizer* aOptimizer);
  void SaveFormat2(TStream& aStream, TTableOptimizer* aOptimizer);
  void AutoSplit();

  // The rules by first glyph, made on first use and again after any layout
  // edit (LayoutEditSerial).
  struct TApplyIndex;
  TApplyIndex& ApplyIndex();

  std::unique_ptr<TGPOSPairList> fItems;
  std::unique_ptr<TApplyIndex> fApplyIndex;
  bool fPairPosFormat1 = false;
  TPairLookupSaveFormat fSaveFormat = TPairLookupSaveFormat::plsfUndefined;
};

class TGPOSPairLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSPairLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;
  uint8_t GetInternalLookupType() const override { return 2; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSPairLookupSub(FeatureSet(), this); }
  void PrepareForFontSave() override;
  void Optimize() override;
  // The source lookup's values of aSrcMaster become this lookup's values of
  // aDstMaster, rule by rule matched by class names; a missing rule is
  // appended (to the subtable of the source's index, or the last one) with
  // a value for every master, when this font has the glyphs of both sides.
  void ImportMaster(TFontMaster* aDstMaster, TAbstractFeatureSetLookup* aSrcLookup, TFontMaster* aSrcMaster) override;
  void DetermineSaveFormats();
  TGPOSPair* FindPairByNames(const QString& aFirst, const QString& aSecond) const;
};

// Registers the single and pair adjustment lookups (internal types 1, 2).
void RegisterGPOSAdjustmentLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
