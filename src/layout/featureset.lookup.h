#pragma once
// The base of every lookup: the LookupFlag word, the mark filtering class, the
// owned subtables, the internal lookup type number, and every operation that
// runs over the subtables: counting, editing, reference counting, copying,
// cloning, merging and the project and undo stream forms.
#include <QString>

#include <cstdint>
#include <memory>

#include "layout/featureset.lookupsub.h"
#include "layout/featureset.objects.h"
#include "shaping/shaping.shaper.h"

namespace qm {

class TLookupList;

namespace lookupflag {
inline constexpr uint16_t RightToLeft = 0x0001;
inline constexpr uint16_t IgnoreBaseGlyphs = 0x0002;
inline constexpr uint16_t IgnoreLigatures = 0x0004;
inline constexpr uint16_t IgnoreMarks = 0x0008;
inline constexpr uint16_t UseMarkFilteringSet = 0x0010;
}  // namespace lookupflag

class TAbstractFeatureSetLookup;

// A lookup's filter class seen by the shaping matcher; the lookup owns it,
// so glyph classes carry no second table pointer.
class TLookupMarkFilter final : public IShaperMarkFilter {
 public:
  explicit TLookupMarkFilter(const TAbstractFeatureSetLookup& aLookup) : fLookup(aLookup) {}
  bool HoldsGlyph(const TGlyphCore* aGlyph) const override;

 private:
  const TAbstractFeatureSetLookup& fLookup;
};

class TAbstractFeatureSetLookup : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TAbstractFeatureSetLookup)

 public:
  explicit TAbstractFeatureSetLookup(TOpenTypeFeatureSet* aFeatureSet);
  // Frees the subtables at once, on the thread that frees the lookup.
  ~TAbstractFeatureSetLookup() override;

  uint16_t Flags() const { return fFlags; }
  void SetFlags(uint16_t aValue) { fFlags = aValue; }
  TGlyphClass* FilterClass() const { return fFilterClass; }
  // The filter class as the shaping matcher asks it; nil without one.
  const IShaperMarkFilter* MarkFilter() const { return fFilterClass ? &fMarkFilter : nullptr; }
  // Keeps the USE_MARK_FILTERING_SET bit in step with the class.
  void SetFilterClass(TGlyphClass* aValue);
  void UpdateFlags();
  TFeatureSetLookupSubList& SubTables() const { return *fSubTables; }
  int32_t ItemCount() const { return GetItemCount(); }
  int32_t FullItemCount() const { return SubTables().GetFullItemCount(); }
  int32_t ContextInputCount() const { return GetContextInputCount(); }

  // "Name (items/full)" or shorter forms, " <- not used!" when unreferenced.
  QString GetDisplayNameEx() const override;
  bool GetEmpty() const override { return fSubTables->Count() == 0; }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  void AssignContentByRef(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;
  void Clear() override;
  void LoadFromUndoStream(TStream& aStream) override;

  virtual int32_t GetItemCount() const { return fSubTables->GetItemCount(); }
  virtual void ImportMaster(TFontMaster*, TAbstractFeatureSetLookup*, TFontMaster*) {}
  virtual bool RunModeIsReverse(TScriptSegment*, int32_t) const { return false; }
  virtual int32_t GetContextInputCount() const;
  virtual uint8_t GetInternalLookupType() const { return 0; }
  // A cursive attachment, modelled or kept as the bytes it was read from.
  virtual bool AttachesCursively() const;
  // A new subtable of this lookup's subtable class, not yet in a list.
  virtual TAbstractFeatureSetLookupSub* NewSubTable();
  virtual void DeleteMarkedGlyphs();
  virtual void PrepareForFontSave() { fSubTables->PrepareForFontSave(); }
  virtual void BreakClass(TGlyphClass* aClass) { fSubTables->BreakClass(aClass); }
  virtual void RemoveLookup(TAbstractFeatureSetLookup*) {}
  virtual void Optimize() {}
  // Copies a lookup of the same type of this feature set; raises
  // "Lookup type mismatch" otherwise.
  virtual void Clone(TAbstractFeatureSetLookup* aLookup);
  virtual bool GetInputClass(int32_t aIndex, TGlyphClass* aClass) { return fSubTables->GetInputClass(aIndex, aClass); }
  virtual bool IsGPOS() const;
  virtual bool IsGSUB() const;
  virtual void CreatePrettySubTableNames(bool aForce);
  virtual void GetUsedLookups(TLookupList*, int32_t) {}

  TAbstractFeatureSetLookupSub* AddSubTable();
  TAbstractFeatureSetLookupSub* AddSubTable(const QString& aName);
  // Raises when the lookup class has no subtable class.
  TAbstractFeatureSetLookupSub* CreateSubTable();
  // True when a subtable applied at the glyph.
  bool ApplyToRun1255(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
    return fSubTables->ApplyAt(aScriptSegment, aIndex, aAlternateIndex);
  }
  // The whole segment; raises "Shaping engine out of time" when the run's
  // budget is spent.
  void ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex);
  int32_t GetMaxContext() const { return fSubTables->GetMaxContext(); }
  bool IsChainedContext() const;
  bool IsUnknown() const { return GetInternalLookupType() == 0; }
  QString LookupTypeDescription() const;
  QString TraceLookupType() const override { return LookupTypeDescription(); }
  int32_t TraceLookupIcon() const override;
  bool Matches(const TAbstractFeatureSetLookup* aLookup) const;
  // Lookups Matches finds equal share it.
  uint64_t ContentHash() const;
  // Moves the subtables of another lookup here, named after it.
  void MergeWith(TAbstractFeatureSetLookup* aLookup);
  void NormalizeMarks();
  void RemoveClass(TGlyphClass* aClass);
  void RemoveEmptySubTables() { fSubTables->RemoveEmptySubTables(); }
  void AutoClass() { fSubTables->AutoClass(); }
  void BreakReferencedClasses() { fSubTables->BreakReferencedClasses(); }
  void CalculateDeletionFlags() { fSubTables->CalculateDeletionFlags(); }
  void ClearValues() { fSubTables->ClearValues(); }
  void MoveCodepoints() { fSubTables->MoveCodepoints(); }
  void ReferenceAnchors() { fSubTables->ReferenceAnchors(); }
  void SortItems() { fSubTables->SortItems(); }
  void ReferenceClasses(bool aIncludeSingle);
  void ReferenceLookups(bool aIncludeRev) { fSubTables->ReferenceLookups(aIncludeRev); }
  void RemoveAnchorClass(TAnchorClass* aAnchorClass);
  void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) { fSubTables->ReplaceAnchorClass(aOld, aNew); }
  void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    fSubTables->ReplaceLookup(aOld, aNew);
  }
  void Reinterpolate(TFontMaster* aMaster);
  void RemoveInvalidItems() { fSubTables->RemoveInvalidItems(); }
  int32_t MarkGlyphFlags() { return fSubTables->MarkGlyphFlags(); }
  void ResolveLookupReferences(TLookupList* aLookupList) { fSubTables->ResolveLookupReferences(aLookupList); }
  void PrepareForSave() { fSubTables->PrepareForSave(); }
  // Two signed 32-bit values: -1, then the filter class's id or -1.
  void LoadFilterClass(TStream& aStream);
  void SaveFilterClass(TStream& aStream) const;
  void LoadFromUndoStreamMasters(TStream& aStream) { fSubTables->LoadFromUndoStreamMasters(aStream); }
  void SaveToUndoStreamMasters(TStream& aStream) { fSubTables->SaveToUndoStreamMasters(aStream); }

 protected:
  uint16_t fFlags = 0;
  TGlyphClass* fFilterClass = nullptr;  // not owned
  std::unique_ptr<TFeatureSetLookupSubList> fSubTables;

 private:
  TLookupMarkFilter fMarkFilter{*this};
};

}  // namespace qm
