// The grid's groups and order: buckets, declared groups, captions, the sort
// columns with their tie-breaks and directions.
#include <gtest/gtest.h>

#include "categoriestest.h"
#include "overview/categories/glyphlistview.grouping.h"
#include "overview/categories/glyphlistview.sorting.h"

using namespace qm;

namespace {

// The sorter reads rows after SetResultSet and Refresh, so a test can fill rows first. Order joins
// the rows of the groups in display order, so one list checks both the order of groups and the
// order inside them.
class GroupingSorting : public qmtest::CategoryTest {
 protected:
  // Glyph i with advance width aWidths[i].
  void AddWidths(std::initializer_list<int> aWidths) {
    for (int w : aWidths) {
      // The name is built from the count before Add runs, so the number in a glyph's name equals
      // its glyph index: g0, g1 and so on.
      TGlyphContainer* g = Add(qPrintable(QStringLiteral("g%1").arg(doc.Count())));
      g->DefaultMetrics()->InitAW(w);
      TRow::Create(rows, g);
    }
  }
  static QStringList Names(const std::vector<TRow*>& aRows) {
    QStringList names;
    for (TRow* r : aRows) names << r->Name();
    return names;
  }
  QStringList Order() const {
    QStringList names;
    for (const TGlyphGridGroup& g : sorter.Groups()) names << Names(g.Items);
    return names;
  }
  // Declared before sorter, which is given its address, so the rows are destroyed after the
  // sorter.
  TResultSet rows;
  TGlyphListViewSorter sorter;
};

}  // namespace

TEST_F(GroupingSorting, WidthBuckets) {
  // Buckets are ten units wide: 10 / 10 = 1 for g0, while 0 and 9 both give 0 for g1 and g2. The
  // lower bucket comes first although the first row belongs to the upper one.
  AddWidths({10, 0, 9});
  TGroupedVirtualResultSet grouped(&rows);
  grouped.GroupBy(TGroupColumn::gcAdvanceWidth);
  ASSERT_EQ(grouped.Count(), 2);
  EXPECT_EQ(grouped.GetGroupCaption(0), "Width 0 - 9");
  EXPECT_EQ(grouped.GetGroupCaption(1), "Width 10 - 19");
  EXPECT_EQ(Names({grouped.Items(0)->begin(), grouped.Items(0)->end()}), (QStringList{"g1", "g2"}));
  EXPECT_EQ(grouped.Items(1)->Items(0)->Name(), "g0");
  EXPECT_EQ(TGroupedVirtualResultSet::BucketKey(-9), 0);  // toward zero
}

TEST_F(GroupingSorting, DeclaredGroupsAndTheUngroupedCaption) {
  AddWidths({1, 2, 3, 4});
  // The ids first appear in the order 3, 1, 2, so captions running from 1 to 3 show that the
  // groups do not follow the rows.
  const int ids[] = {3, 1, 3, 2};
  for (int i = 0; i < 4; ++i) rows[i]->SetGroupId(ids[i]);
  for (int id : {1, 2, 3}) rows.Groups().Add(id, QStringLiteral("group %1").arg(id));
  rows.SetCaption(QStringLiteral("Glyphs"));
  TGroupedVirtualResultSet grouped(&rows);
  grouped.GroupBy(TGroupColumn::gcDefaultGroup);
  ASSERT_EQ(grouped.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grouped.GetGroupCaption(i), QStringLiteral("group %1").arg(i + 1));

  grouped.GroupBy(TGroupColumn::gcNone);
  ASSERT_EQ(grouped.Count(), 1);
  EXPECT_EQ(Names({grouped.Items(0)->begin(), grouped.Items(0)->end()}), (QStringList{"g0", "g1", "g2", "g3"}));
  EXPECT_EQ(grouped.GetGroupCaption(0), "Glyphs, 4 items");
  EXPECT_EQ(TGroupedVirtualResultSet::ItemsCaption(QStringLiteral("Glyphs"), 1), "Glyphs, 1 item");

  // Without rows there is no group under gcNone either, whereas the sorter shows one empty group
  // for such a set.
  TResultSet empty;
  TGroupedVirtualResultSet none(&empty);
  for (auto column : {TGroupColumn::gcNone, TGroupColumn::gcDefaultGroup, TGroupColumn::gcAdvanceWidth}) {
    none.GroupBy(column);
    EXPECT_EQ(none.Count(), 0);
  }
}

TEST_F(GroupingSorting, CodePointOrderPutsUnmappedLast) {
  for (auto [name, cp] : {std::pair{"c", 0x63}, {"x", -1}, {"a", 0x61}, {"y", -1}}) {
    TGlyphContainer* g = cp < 0 ? Add(name) : Add(name, {cp});
    TRow::Create(rows, g);
  }
  sorter.SetResultSet(&rows);
  sorter.Refresh();
  EXPECT_EQ(Order(), (QStringList{"c", "x", "a", "y"}));  // by glyph index
  // An unmapped glyph has no code point to compare, so x and y follow 0x61 and 0x63 and keep glyph
  // order between themselves.
  sorter.SetSortColumn(TSortColumn::scCodePoint);
  EXPECT_EQ(Order(), (QStringList{"a", "c", "x", "y"}));
  // Descending reverses the whole list, so the unmapped glyphs come first here.
  sorter.SetItemSortDirection(TSortDirection::sdDescending);
  EXPECT_EQ(Order(), (QStringList{"y", "x", "c", "a"}));
  // The direction outlives a change of column: the names are listed descending too.
  sorter.SetSortColumn(TSortColumn::scGlyphName);
  EXPECT_EQ(Order(), (QStringList{"y", "x", "c", "a"}));
}

TEST_F(GroupingSorting, TiesCustomOrderAndGroups) {
  AddWidths({500, 300, 500, 300});
  sorter.SetResultSet(&rows);
  sorter.Refresh();
  ASSERT_EQ(sorter.Groups().size(), 1u);  // no declared groups: the ungrouped listing
  sorter.SetSortColumn(TSortColumn::scAdvanceWidth);
  EXPECT_EQ(Order(), (QStringList{"g1", "g3", "g0", "g2"}));  // equal widths by glyph index
  // The tie-break turns with the direction, so g2 precedes g0 at width 500.
  sorter.SetItemSortDirection(TSortDirection::sdDescending);
  EXPECT_EQ(Order(), (QStringList{"g2", "g0", "g3", "g1"}));

  // Glyphs 0 to 3 get the numbers 2, 0, 3 and 1, so g1 leads with 0 and g2 closes with 3.
  for (int i = 0; i < 4; ++i) rows[i]->SetOrder(std::vector<int>{2, 0, 3, 1}[size_t(i)]);
  rows.SetHasCustomOrder(true);
  sorter.SetItemSortDirection(TSortDirection::sdAscending);
  EXPECT_EQ(Order(), (QStringList{"g1", "g3", "g0", "g2"}));  // the order numbers, not the widths

  rows.SetHasCustomOrder(false);
  sorter.SetGroupColumn(TGroupColumn::gcAdvanceWidth);
  ASSERT_EQ(sorter.Groups().size(), 2u);
  EXPECT_EQ(sorter.Groups()[0].Caption, "Width 300 - 309");
  // Groups have a direction of their own, apart from that of the items.
  sorter.SetGroupSortDirection(TSortDirection::sdDescending);
  EXPECT_EQ(sorter.Groups()[0].Caption, "Width 500 - 509");
}

TEST_F(GroupingSorting, AnEmptySetShowsOneEmptyGroup) {
  rows.SetCaption(QStringLiteral("Unused"));
  sorter.SetResultSet(&rows);
  sorter.Refresh();
  ASSERT_EQ(sorter.Groups().size(), 1u);
  EXPECT_EQ(sorter.Groups()[0].Caption, "Unused, 0 items");
  // The entry carries just a caption and has no group behind it, so a reader of Data must expect
  // null.
  EXPECT_EQ(sorter.Groups()[0].Data, nullptr);
  rows.SetCaption(QStringLiteral("Other"));
  sorter.RefreshGroupCaptions();
  EXPECT_EQ(sorter.Groups()[0].Caption, "Other, 0 items");
}
