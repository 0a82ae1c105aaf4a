#pragma once
// GPOS attachment: the common base of the attachment subtables, which keeps
// the two sides as glyph class lists and reads Anchor tables into the font's
// glyph anchors, and mark-to-base and mark-to-mark attachment (lookup types 4
// and 6). The subtables keep no coordinates of their own: each mark class of
// a subtable in the font file becomes an anchor class of the font, paired
// here with the glyph class of its marks.
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.objects.h"
#include "layout/otlf.gpos.h"

namespace qm {

class TAnchorClass;
class TGlyphClass;
class TGlyphCore;
class TOTGPOSAnchor;
class TOpenTypeCoverageTable;

enum class TMarkType : uint8_t { mtMarkToBase, mtMarkToMark, mtMarkToLigature };

class TGPOSXXXLookupSub : public TAbstractGPOSLookupSub {
  QM_FEATURESET_OBJECT(TGPOSXXXLookupSub)

 public:
  TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TGPOSXXXLookupSub() override;

  TGlyphClassReferenceList& Base() const { return *fBases; }
  TGlyphClassReferenceList& Mark() const { return *fMarks; }

  bool GetEmpty() const override { return fBases->Count() == 0 || fMarks->Count() == 0; }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void Clear() override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  int32_t GetItemCount() const override { return fBases->GetTotalGlyphCount() * fMarks->GetTotalGlyphCount(); }
  int32_t GetMaxContext() const override { return 1; }
  // A context applies the lookup at the glyph that attaches: a mark, or a
  // glyph with an entry anchor (the mark list both ways).
  bool GetInputClass(int32_t aIndex, TGlyphClass* aClass) override;
  void ReferenceClasses(bool aIncludeSingle) override;
  void RemoveClass(TGlyphClass* aClass) override;
  // The base list's, then the mark list's undo form.
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  // A leaf per base class naming the glyph or being the class (first
  // fields), then the same for the mark classes (second fields).
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;

  // One Anchor table at the stream's position into the glyph's anchor of
  // component 0 (the ligature form: a base-side anchor of that component).
  // Unknown formats keep X and Y; format 2 also its contour point; a format
  // 3 anchor gives its device deltas only in a variable font, as the
  // anchors of the masters at its regions' peaks.
  void ReadAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark);
  void ReadLigatureAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass,
                          int32_t aComponentIndex);

 protected:
  // The glyph of a coverage entry; an id outside the font fails the subtable.
  TGlyphCore* CoveredGlyph(uint16_t aGlyphId) const;

 private:
  void DoReadAnchor(TStream& aStream, TGlyphCore* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                    int32_t aComponentIndex);

  std::unique_ptr<TGlyphClassReferenceList> fBases;
  std::unique_ptr<TGlyphClassReferenceList> fMarks;
};

// A mark class of a subtable tied to the anchor class its marks attach by.
class TMarkBaseSetAnchorPair : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TMarkBaseSetAnchorPair)

 public:
  TMarkBaseSetAnchorPair(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass)
      : TAbstractFeatureSetObject(aFeatureSet), fMarkClass(aMarkClass), fAnchorClass(aAnchorClass) {}

  TGlyphClass* MarkClass() const { return fMarkClass; }
  // A walk's start glyphs follow the mark classes (LayoutEditSerial).
  void SetMarkClass(TGlyphClass* aClass);
  TAnchorClass* AnchorClass() const { return fAnchorClass; }
  void SetAnchorClass(TAnchorClass* aClass) { fAnchorClass = aClass; }
  // The same class objects.
  bool Matches(const TMarkBaseSetAnchorPair& aOther) const {
    return fMarkClass == aOther.fMarkClass && fAnchorClass == aOther.fAnchorClass;
  }

  // Int32 mark class id, Int32 anchor class id (-1: the cursive class).
  // Version 2 has a retired Int32 first; up to version 10 anchor indexes
  // count from 1.
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

 private:
  TGlyphClass* fMarkClass;    // not owned
  TAnchorClass* fAnchorClass;  // not owned
};

class TMarkBaseSetAnchorPairList {
 public:
  explicit TMarkBaseSetAnchorPairList(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  int32_t Count() const { return int32_t(fItems.size()); }
  TMarkBaseSetAnchorPair* Items(int32_t aIndex) const;
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }
  TMarkBaseSetAnchorPair* Add(TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass);
  void Insert(int32_t aIndex, TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass);
  void Delete(int32_t aIndex);
  void Clear();
  // This feature set's classes of the same id and anchor classes of the
  // same name.
  void AssignQM14(const TMarkBaseSetAnchorPairList& aSource);
  // The anchor class of the first pair whose mark class holds the glyph.
  TAnchorClass* AnchorClassByGlyph(const TGlyphCore* aGlyph) const;
  // The first pair of that mark class object; -1 without one.
  int32_t IndexOfMark(const TGlyphClass* aClass) const;
  // Removes the first pair of the class and answers its anchor class.
  TAnchorClass* RemoveByMark(const TGlyphClass* aClass);
  void RemoveClass(const TGlyphClass* aClass);
  void RemoveAnchorClass(const TAnchorClass* aClass);
  void ReplaceAnchorClass(const TAnchorClass* aOld, TAnchorClass* aNew);
  bool Matches(const TMarkBaseSetAnchorPairList& aOther) const;
  void LoadFromProjectStream(TStream& aStream, int32_t aVersion);
  void SaveToProjectStream(TStream& aStream);
  // Int32 count, then position and project form of every pair whose mark
  // class is marked for deletion; loading inserts them at their positions.
  void SaveToUndoStream(TStream& aStream);
  void LoadFromUndoStream(TStream& aStream);

 private:
  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  std::vector<std::unique_ptr<TMarkBaseSetAnchorPair>> fItems;
};

class TGPOSMarkToXXXLookupSub : public TGPOSXXXLookupSub {
  QM_FEATURESET_OBJECT(TGPOSMarkToXXXLookupSub)

 public:
  TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TGPOSMarkToXXXLookupSub() override;

  TMarkBaseSetAnchorPairList& Pairs() const { return *fPairs; }

  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  // The class lists' undo forms, then the pairs'.
  void SaveToUndoStream(TStream& aStream) override;
  void LoadFromUndoStream(TStream& aStream) override;
  void Clear() override;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  void RemoveClass(TGlyphClass* aClass) override;
  void BreakClass(TGlyphClass* aClass) override;
  void AutoClass() override;
  void RemoveAnchorClass(TAnchorClass* aClass) override { fPairs->RemoveAnchorClass(aClass); }
  void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) override { fPairs->ReplaceAnchorClass(aOld, aNew); }
  // Counts the base and mark anchors the pairs use, so a deletion of them is
  // known to reach the layout.
  void ReferenceAnchors() override;
  // The pairs' anchor classes, each once, in the order the bases name them:
  // the bases in glyph order, a ligature's components in turn, a base's
  // classes in pair order; then those no base anchors, in pair order. A
  // feature file's rules name them in this order.
  std::vector<TAnchorClass*> AnchorClassesByBases() const;
  // The pairs, and the mark classes with them, in that order, so that a
  // subtable a feature file makes keeps its order when it is written as a
  // feature file and read again.
  void OrderPairsByBases();
  // MarkBasePos and MarkMarkPos format 1.
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  // The classic path: the preceding base (or mark) and the first base class
  // and pair that hold the two glyphs.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // The glyphs of the mark classes: no other glyph attaches. The key
  // follows which classes the pairs name.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;
  // While the subtable would hold an offset beyond 16 bits it splits, into
  // the subtable after it, half of its bases (or, when the marks take more
  // room, half of its mark classes or marks): a mark whose base one part
  // lacks is attached by the next, so every mark meets the same anchor.
  void PrepareForSave() override;
  // At least WrittenSubTableSize, found without writing: the subtable's own
  // bytes and every part it stores, none of them shared and each coverage
  // in format 1. INT64_MAX when the write would fail or store an anchor
  // that varies (the write adds its deltas to the item variation store).
  int64_t WrittenSizeBound() const;

 protected:
  uint8_t LookupType() const;
  // The bound of the BaseArray and its anchors; INT64_MAX where unknown.
  virtual int64_t BaseArraySizeBound(const std::vector<TGlyphCore*>& aBases,
                                     const std::vector<TAnchorClass*>& aAnchorClasses) const;
  // The BaseArray (Mark2Array) at the stream's position; aAnchorClasses[k]
  // is the subtable's mark class k.
  virtual void ReadBaseArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                             const std::vector<TAnchorClass*>& aAnchorClasses);
  // Written at the stream's position; offsets count from its start, a
  // missing base anchor is a NULL offset.
  virtual void WriteBaseArray(TStream& aStream, const std::vector<TGlyphCore*>& aBases,
                              const std::vector<TAnchorClass*>& aAnchorClasses, TTableOptimizer* aOptimizer);

 private:
  void ReadMarkArray(TStream& aStream, const TOpenTypeCoverageTable& aCoverage,
                     const std::vector<TAnchorClass*>& aAnchorClasses);
  void AutoSplit();
  // Through the shaper's matcher: the base found by the matcher's rules,
  // the ligature component from the glyph states; a base without the
  // class's anchor attaches nothing.
  bool ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex);

  std::unique_ptr<TMarkBaseSetAnchorPairList> fPairs;
};

class TGPOSMarkToXXXLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSMarkToXXXLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;

  TMarkType MarkType() const { return fMarkType; }
  virtual void SetMarkType(TMarkType aType) { fMarkType = aType; }
  uint8_t GetInternalLookupType() const override;
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSMarkToXXXLookupSub(FeatureSet(), this); }

 private:
  TMarkType fMarkType = TMarkType::mtMarkToBase;
};

class TGPOSMarkToMarkLookup : public TGPOSMarkToXXXLookup {
  QM_FEATURESET_OBJECT(TGPOSMarkToMarkLookup)

 public:
  explicit TGPOSMarkToMarkLookup(TOpenTypeFeatureSet* aFeatureSet) : TGPOSMarkToXXXLookup(aFeatureSet) {
    SetMarkType(TMarkType::mtMarkToMark);
  }
};

// Mark-to-base, mark-to-mark, mark-to-ligature and cursive attachment.
void RegisterGPOSAttachmentLookups(TOpenTypeFeatureSet& aSet);

}  // namespace qm
