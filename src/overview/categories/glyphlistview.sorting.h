#pragma once
// The order of the glyph grid: its groups and the items of each group,
// rebuilt from the grouped result set and kept sorted by the chosen column
// and directions. The grid shows Groups() as they stand.
#include <QString>

#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "overview/categories/glyphlistview.grouping.h"

namespace qm {

enum class TSortColumn : uint8_t {
  scGlyphIndex, scCodePoint, scGlyphName, scAdvanceWidth, scLeftSideBearing, scRightSideBearing
};
enum class TSortDirection : uint8_t { sdAscending, sdDescending };

class TGlyphListViewSorter;

// One group of the grid: its caption, the row that stands for it (none for
// the empty listing) and its items.
struct TGlyphGridGroup {
  QString Caption;
  TRow* Data = nullptr;
  std::vector<TRow*> Items;
};

class TAbstractGlyphListViewSortComparer : public TObjectEx {
 public:
  ~TAbstractGlyphListViewSortComparer() override = default;
  // Negative, zero or positive.
  virtual int ItemCompare(const TGlyphListViewSorter&, const TRow&, const TRow&) const { return 0; }
  virtual int GroupCompare(const TGlyphListViewSorter&, const TRow&, const TRow&) const { return 0; }
};

// Total orders: every comparison ends in the glyph index and the code point.
class TGlyphListViewSortComparer : public TAbstractGlyphListViewSortComparer {
 public:
  int ItemCompare(const TGlyphListViewSorter& aSorter, const TRow& a, const TRow& b) const override;
  int GroupCompare(const TGlyphListViewSorter& aSorter, const TRow& a, const TRow& b) const override;
};

class TGlyphListViewSorter : public TObjectEx {
  QM_OBJECTEX(TGlyphListViewSorter, Exception)

 public:
  TGlyphListViewSorter();
  ~TGlyphListViewSorter() override;

  // The rows the grid shows (not owned); the groups are rebuilt by Refresh.
  void SetResultSet(TResultSet* aResultSet);
  TResultSet* ResultSet() const { return fResultSet; }
  TGroupedVirtualResultSet* GroupedSet() const { return fGrouped.get(); }

  // Null leaves the groups and items in the order they were built.
  TAbstractGlyphListViewSortComparer* Comparer() const { return fComparer.get(); }
  void SetComparer(std::unique_ptr<TAbstractGlyphListViewSortComparer> aComparer) { fComparer = std::move(aComparer); }
  TGroupColumn GroupColumn() const { return fGroupColumn; }
  // A different column rebuilds the groups.
  void SetGroupColumn(TGroupColumn aValue);
  TSortColumn SortColumn() const { return fSortColumn; }
  // A different column or direction sorts again; the groups stay.
  void SetSortColumn(TSortColumn aValue);
  TSortDirection ItemSortDirection() const { return fItemSortDirection; }
  void SetItemSortDirection(TSortDirection aValue);
  TSortDirection GroupSortDirection() const { return fGroupSortDirection; }
  void SetGroupSortDirection(TSortDirection aValue);
  bool HasDefault() const { return fHasDefault; }

  // Rebuilds groups and items, then sorts.
  void Refresh();
  // After the result set's caption or the language changed.
  void RefreshGroupCaptions();
  void SortAll();

  const std::vector<TGlyphGridGroup>& Groups() const { return fGroups; }
  // Counts the rebuilds and sorts, so a view knows when to repaint.
  int Generation() const { return fGeneration; }

 private:
  void Rebuild();

  bool fHasDefault = false;
  TGroupColumn fGroupColumn = TGroupColumn::gcDefaultGroup;
  TSortDirection fGroupSortDirection = TSortDirection::sdAscending;
  TSortDirection fItemSortDirection = TSortDirection::sdAscending;
  TSortColumn fSortColumn = TSortColumn::scGlyphIndex;
  std::unique_ptr<TAbstractGlyphListViewSortComparer> fComparer;
  TResultSet* fResultSet = nullptr;
  std::unique_ptr<TGroupedVirtualResultSet> fGrouped;
  std::vector<TGlyphGridGroup> fGroups;
  int fGeneration = 0;
};

}  // namespace qm
