/*
 * Keeps the glyph grid's groups and rows in display order. Refresh has the grouped result set
 * build its groups, copies each into fGroups as a caption, a representative row and row pointers,
 * and then sorts. A new sort column or direction only runs SortAll over those copies. The sorter
 * passes itself to the comparer, which reads the columns and directions from it. SetResultSet
 * drops the groups, so a Refresh has to follow before there are rows to show again.
 */
#include "overview/categories/glyphlistview.sorting.h"

#include "overview/categories/categories.framework.h"

#include <algorithm>

namespace qm {

namespace {

int CodePointOf(const TRow& aRow) { return aRow.RowData()->CodePoint(); }

}  // namespace

int TGlyphListViewSortComparer::ItemCompare(const TGlyphListViewSorter& aSorter, const TRow& a, const TRow& b) const {
  int result = 0;
  const TResultSet* resultSet = aSorter.ResultSet();
  // A custom order replaces the chosen column, but the tie-breaks and the item direction below
  // still apply.
  if (resultSet && resultSet->HasCustomOrder()) {
    result = a.Order() - b.Order();
  } else {
    switch (aSorter.SortColumn()) {
      case TSortColumn::scGlyphIndex:
        break;
      case TSortColumn::scCodePoint: {
        const int ca = CodePointOf(a), cb = CodePointOf(b);
        // A negative code point ranks after the real ones: 65 against -1 gives -1, so 65 comes
        // first. The descending flip at the end turns this round as well.
        if (ca < 0 && cb < 0)
          result = a.GlyphIndex() - b.GlyphIndex();
        else if (ca < 0)
          result = 1;
        else if (cb < 0)
          result = -1;
        else
          result = ca - cb;
        break;
      }
      case TSortColumn::scGlyphName:
        result = CompareTextAscii(a.Name(), b.Name());
        break;
      case TSortColumn::scAdvanceWidth:
        result = a.Width() - b.Width();
        break;
      case TSortColumn::scLeftSideBearing:
        result = a.LSB() - b.LSB();
        break;
      case TSortColumn::scRightSideBearing:
        result = a.RSB() - b.RSB();
        break;
    }
  }
  // Equal widths at glyphs 3 and 7 list as 3, 7. The negation comes after the tie-breaks, so
  // descending lists 7, 3.
  if (result == 0) result = a.GlyphIndex() - b.GlyphIndex();
  if (result == 0) result = CodePointOf(a) - CodePointOf(b);
  if (aSorter.ItemSortDirection() == TSortDirection::sdDescending) result = -result;
  return result;
}

// Compares the groups through their representative rows, by full value and not by bucket. Widths
// 503 and 587 fall in buckets 50 and 58, and the order is the same either way.
int TGlyphListViewSortComparer::GroupCompare(const TGlyphListViewSorter& aSorter, const TRow& a, const TRow& b) const {
  int result = 0;
  switch (aSorter.GroupColumn()) {
    case TGroupColumn::gcDefaultGroup:
      result = a.GroupId() - b.GroupId();
      break;
    case TGroupColumn::gcAdvanceWidth:
      result = a.Width() - b.Width();
      break;
    case TGroupColumn::gcLeftSideBearing:
      result = a.LSB() - b.LSB();
      break;
    case TGroupColumn::gcRightSideBearing:
      result = a.RSB() - b.RSB();
      break;
    case TGroupColumn::gcNone:
      break;
  }
  if (aSorter.GroupSortDirection() == TSortDirection::sdDescending) result = -result;
  return result;
}

TGlyphListViewSorter::TGlyphListViewSorter() : fComparer(std::make_unique<TGlyphListViewSortComparer>()) {}

TGlyphListViewSorter::~TGlyphListViewSorter() = default;

void TGlyphListViewSorter::SetResultSet(TResultSet* aResultSet) {
  fResultSet = aResultSet;
  fGrouped = aResultSet ? std::make_unique<TGroupedVirtualResultSet>(aResultSet) : nullptr;
  fGroups.clear();
}

void TGlyphListViewSorter::SetGroupColumn(TGroupColumn aValue) {
  if (aValue == fGroupColumn) return;
  fGroupColumn = aValue;
  Refresh();
}

void TGlyphListViewSorter::SetSortColumn(TSortColumn aValue) {
  if (aValue == fSortColumn) return;
  fSortColumn = aValue;
  SortAll();
}

void TGlyphListViewSorter::SetItemSortDirection(TSortDirection aValue) {
  if (aValue == fItemSortDirection) return;
  fItemSortDirection = aValue;
  SortAll();
}

void TGlyphListViewSorter::SetGroupSortDirection(TSortDirection aValue) {
  if (aValue == fGroupSortDirection) return;
  fGroupSortDirection = aValue;
  SortAll();
}

void TGlyphListViewSorter::Refresh() {
  fGroups.clear();
  try {
    Rebuild();
  } catch (...) {
    // A failed rebuild still sorts what was built and raises the generation, so a view notices the
    // change before the exception goes on.
    SortAll();
    throw;
  }
  SortAll();
}

void TGlyphListViewSorter::Rebuild() {
  if (!fResultSet) return;
  fHasDefault = fResultSet->Groups().HasGrouping();
  // The fallback is local: fGroupColumn keeps the choice, and a later result set with declared
  // groups uses it again.
  const TGroupColumn column =
      fGroupColumn == TGroupColumn::gcDefaultGroup && !fHasDefault ? TGroupColumn::gcNone : fGroupColumn;
  fGrouped->GroupBy(column);
  if (fGrouped->Count() == 0) {
    fGroups.push_back({TGroupedVirtualResultSet::ItemsCaption(fResultSet->Caption(), 0), nullptr, {}});
    return;
  }
  for (int i = 0; i < fGrouped->Count(); ++i) {
    TVirtualResultSet* group = fGrouped->Items(i);
    fGroups.push_back({fGrouped->GetGroupCaption(i), group->Items(0), std::vector<TRow*>(group->begin(), group->end())});
  }
}

void TGlyphListViewSorter::RefreshGroupCaptions() {
  if (!fResultSet || !fGrouped) return;
  for (TGlyphGridGroup& group : fGroups) {
    if (fGrouped->Count() == 0) {
      group.Caption = TGroupedVirtualResultSet::ItemsCaption(fResultSet->Caption(), 0);
      continue;
    }
    // Sorting may have moved fGroups out of step with fGrouped, so a group is found by its first
    // built row, not by its position.
    for (int i = 0; i < fGrouped->Count(); ++i)
      if (fGrouped->Items(i)->Items(0) == group.Data) {
        group.Caption = fGrouped->GetGroupCaption(i);
        break;
      }
  }
}

void TGlyphListViewSorter::SortAll() {
  ++fGeneration;
  if (!fComparer) return;
  const TAbstractGlyphListViewSortComparer& comparer = *fComparer;
  std::stable_sort(fGroups.begin(), fGroups.end(), [&](const TGlyphGridGroup& a, const TGlyphGridGroup& b) {
    // Only the single group of the empty listing has no row, so this never mixes with real
    // comparisons.
    if (!a.Data || !b.Data) return false;
    return comparer.GroupCompare(*this, *a.Data, *b.Data) < 0;
  });
  for (TGlyphGridGroup& group : fGroups)
    std::stable_sort(group.Items.begin(), group.Items.end(),
                     [&](TRow* a, TRow* b) { return comparer.ItemCompare(*this, *a, *b) < 0; });
}

}  // namespace qm
