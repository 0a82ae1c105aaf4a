#pragma once
// The common subtable of the single, multiple, alternate and ligature
// substitutions and of GSUB lookups of a type without a class of its own:
// it owns the rules and does, once for the four kinds, what only depends on
// the rule form: streams, copies, class breaking, comparison, auto-classing,
// glyph deletion, range checks and the splitting of oversized subtables.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>

#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "foundation/utils.exceptions.h"
#include "layout/otlf.gsub.simple.h"

namespace qm {

class TBreakSingles;

// A subtable's rules glyph by glyph, as the writer lays them out: items with
// the input glyph Left, sorted by glyph id for the coverage.
template <class TItem>
class TFlatItemListOf {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  const TItem& Item(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return fItems[size_t(aIndex)];
  }
  const std::vector<TItem>& Items() const { return fItems; }
  void Add(const TItem& aItem) { fItems.push_back(aItem); }
  // Items of one glyph keep their order. Rules sorted for the save mostly
  // give their glyphs in order already.
  void SortByGlyphId() {
    const auto before = [](const TItem& a, const TItem& b) { return a.Left->GlyphIndex() < b.Left->GlyphIndex(); };
    if (!std::is_sorted(fItems.begin(), fItems.end(), before)) std::stable_sort(fItems.begin(), fItems.end(), before);
  }

 protected:
  std::vector<TItem> fItems;
};

// The position of aGlyph in aClass; -1 when the class lacks it (or is nil).
int32_t GlyphIndexInClass(const TGlyphClass* aClass, const TGlyphCore* aGlyph);

class TAbstractGSUBLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TAbstractGSUBLookupSub)

 public:
  using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;
};

// A split stops here: a rule this large fits no subtable.
inline constexpr int64_t kSubTableSplitEstimate = 65000;

class TAbstractGSUBSimpleLookupSub : public TAbstractGSUBLookupSub {
  QM_FEATURESET_OBJECT(TAbstractGSUBSimpleLookupSub)

 public:
  TAbstractGSUBSimpleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
  ~TAbstractGSUBSimpleLookupSub() override;

  TGSUBSimpleList& Items() const { return *fItems; }

  bool GetEmpty() const override { return fItems->Count() == 0; }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;
  void SaveToUndoStream(TStream& aStream) override;
  void Clear() override;
  // The source must be a rule subtable too.
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void LoadFromUndoStream(TStream& aStream) override;
  void BreakClass(TGlyphClass* aClass) override;
  void RemoveClass(TGlyphClass* aClass) override;
  int32_t GetContextInputCount() const override;
  int32_t GetItemCount() const override { return fItems->Count(); }
  int32_t GetFullItemCount() const override { return fItems->Count(); }
  int32_t GetMaxContext() const override { return 1; }
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  uint64_t ContentHash() const override;
  void AutoClass() override;
  void DeleteMarkedGlyphs() override;
  bool GetInputClass(int32_t aIndex, TGlyphClass* aClass) override;
  // Raises when the glyph-level input or output items exceed 65,535.
  void CheckRanges() override;
  void RemoveInvalidItems() override;
  void ReferenceClasses(bool aIncludeSingle) override;
  // Splits off the rules that no longer fit into a new subtable behind this
  // one; raises when a single rule is too large for any subtable.
  void PrepareForSave() override;
  void PrepareForFontSave() override;
  void SortItems() override;
  void BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) override;

  // Replaces the rule at aIndex by its glyph-level rules, in place.
  void ExpandItem(int32_t aIndex) { ExpandRule(aIndex, nullptr); }
  // The kind's regrouping of glyph rules into class rules.
  virtual void AutoClassItems() {}

  // The first rule that no longer fits; the rule count when all fit.
  int32_t GetSplitIndex() const;
  // Moves the rules from aIndex on into another rule subtable, in order.
  void MoveItemsTo(TAbstractGSUBSimpleLookupSub* aSubTable, int32_t aIndex);

  // The rules whose first input class holds the glyph, in list order;
  // nullptr when there are none. Kept by first glyph until the next layout
  // edit (LayoutEditSerial).
  const std::vector<TGSUBSimpleItem*>* RulesStartingWith(const TGlyphCore* aGlyph);
  // The first glyphs of the rules: every kind answers false at any other.
  bool StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) override;

 protected:
  // Breaks the multi-glyph classes the rules use, then sorts; without such
  // classes it only sorts.
  void BreakUsedClasses();
  // Removes the rule at aIndex from the list without freeing it.
  std::unique_ptr<TGSUBSimpleItem> TakeItem(int32_t aIndex);
  // The kind's expansion of the rule at aIndex; the single-glyph classes
  // come from aSingles while a break of the subtable's classes is under way
  // (null otherwise).
  virtual void ExpandRule(int32_t aIndex, TBreakSingles* aSingles);
  // The glyph's single-glyph class: from aSingles when given, else the
  // class list's ForceByGlyph.
  TGlyphClass* SingleClass(TGlyphCore* aGlyph, TBreakSingles* aSingles) const;
  // The names in range-check and split messages.
  QString LookupDisplayName() const;

  std::unique_ptr<TGSUBSimpleList> fItems;

 private:
  // Expands every rule that names the class.
  void ExpandRulesOf(TGlyphClass* aClass, TBreakSingles* aSingles);

  struct TFirstGlyphIndex;
  std::unique_ptr<TFirstGlyphIndex> fFirstGlyphs;
};

// A subtable of a GSUB lookup whose type has no class of its own: the bytes
// from the subtable's start to the end of the table it was read from (layout
// offsets point forward only, so they hold all it refers to). They live in
// the extra-data block of project streams and are written back unchanged;
// rules it may be given live in project and undo streams like the others.
class TGSUBUnknownLookupSub : public TAbstractGSUBSimpleLookupSub {
  QM_FEATURESET_OBJECT(TGSUBUnknownLookupSub)

 public:
  using TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub;

  const QByteArray& RawData() const { return fRawData; }
  void SetRawData(const QByteArray& aData) { fRawData = aData; }

  bool GetEmpty() const override { return fRawData.isEmpty() && TAbstractGSUBSimpleLookupSub::GetEmpty(); }
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGSUBSimpleLookupSub::SaveToFontStream;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void Clear() override;
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  // The lookup type (uint16), then the bytes.
  void SaveInternalData(TStream& aStream) override;
  void LoadInternalData(TStream& aStream, int32_t aSize) override;

 private:
  QByteArray fRawData;
};

class TAbstractGSUBLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TAbstractGSUBLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
};

class TAbstractGSUBSimpleLookup : public TAbstractGSUBLookup {
  QM_FEATURESET_OBJECT(TAbstractGSUBSimpleLookup)

 public:
  using TAbstractGSUBLookup::TAbstractGSUBLookup;
};

// Keeps the OpenType lookup type it was read with; it is never written with
// lookup type 0.
class TGSUBUnknownLookup : public TAbstractGSUBSimpleLookup {
  QM_FEATURESET_OBJECT(TGSUBUnknownLookup)

 public:
  using TAbstractGSUBSimpleLookup::TAbstractGSUBSimpleLookup;
  uint16_t LookupType() const { return fLookupType; }
  void SetLookupType(uint16_t aType) { fLookupType = aType; }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  uint8_t GetInternalLookupType() const override { return 0; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGSUBUnknownLookupSub(FeatureSet(), this); }
  bool IsGSUB() const override { return true; }
  bool IsGPOS() const override { return false; }

 private:
  uint16_t fLookupType = 0;
};

}  // namespace qm
