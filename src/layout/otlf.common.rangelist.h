#pragma once
// Runs of consecutive glyph ids, the building block of the range formats of
// Coverage and ClassDef tables, and a glyph-to-class entry list for the list
// format of class definitions.
#include <cstdint>
#include <vector>

#include "layout/otlf.common.coverage.h"

namespace qm {

// One run StartGlyph..EndGlyph (inclusive) with a number attached: a class
// id or a start coverage index, depending on the list.
struct TGlyphRangeEntry {
  int32_t StartGlyph = 0;
  int32_t EndGlyph = 0;
  int32_t Data = 0;
};

class TAbstractGlyphRangeList {
 public:
  virtual ~TAbstractGlyphRangeList() = default;

  int32_t Count() const { return int32_t(fItems.size()); }
  const TGlyphRangeEntry& Item(int32_t aIndex) const;
  const std::vector<TGlyphRangeEntry>& Items() const { return fItems; }
  void Clear() { fItems.clear(); }

  // Appends the runs of the list in list order (nothing is sorted, and the
  // list is not cleared first): a repeated glyph or a step down starts a
  // new run.
  void Assign(const TGlyphIdList& aGlyphList) { Assign(aGlyphList.Items()); }
  void Assign(const std::vector<uint16_t>& aGlyphs);
  // By StartGlyph; stable, so equal starts keep their order.
  virtual void SortByRange();

 protected:
  // Gives a completed run its number.
  virtual void AssignEntryValue(TGlyphRangeEntry& aEntry) { aEntry.Data = 0; }

  std::vector<TGlyphRangeEntry> fItems;
};

// Every run gets the list's current ClassId.
class TClassRangeList : public TAbstractGlyphRangeList {
 public:
  int32_t ClassId = 0;

 protected:
  void AssignEntryValue(TGlyphRangeEntry& aEntry) override { aEntry.Data = ClassId; }
};

// Every run gets the coverage index of its first glyph.
class TCoverageRangeList : public TAbstractGlyphRangeList {
 public:
  void SortByRange() override;

 protected:
  void AssignEntryValue(TGlyphRangeEntry& aEntry) override;

 private:
  void RenumberCoverageIndexes();

  int32_t fCoverageIndex = 0;
};

struct TGlyphClassEntry {
  int32_t GlyphId = 0;
  int32_t ClassId = 0;
};

// (glyph, class) pairs; after SortByGlyphId a glyph's first pair is found by
// binary search, before it by a linear one.
class TGlyphClassEntryList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  const TGlyphClassEntry& Item(int32_t aIndex) const;
  const std::vector<TGlyphClassEntry>& Items() const { return fItems; }

  // One entry per glyph of the list, in list order.
  void AddGlyphList(const TGlyphIdList& aGlyphList, int32_t aClassId);
  // The class of the first entry of the glyph; 0 when there is none.
  int32_t GlyphClass(int32_t aGlyphId) const;
  // Stable: a glyph listed twice keeps the class added first in front.
  void SortByGlyphId();

 private:
  std::vector<TGlyphClassEntry> fItems;
  bool fSorted = true;
};

}  // namespace qm
