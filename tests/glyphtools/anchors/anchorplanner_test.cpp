/*
 * Checks the plan made for one glyph from anchor data, its code point, its name, the anchors it
 * already has and a mode. Two cases load small JSON texts and compare the ordered items, the
 * sorting of leftover anchor names and the one-line description; the last one uses the shared data
 * store and an installed font. In the plans a leading underscore stands for the mark side of a
 * class. The shared store is reloaded before its data is fetched and released after the last plan.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/anchors/anchorplanner.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// acutecomb is listed under top by A and by itself, and under bottom by o, which gives it the mark
// sides _top and _bottom. gravecomb and dotbelowcomb are listed but have no record, and the empty
// ogonek list still counts as an anchor to plan.
const char* const PlannerData = R"({"version": 1,
  "markCodePoints": {"acutecomb": "0301"},
  "glyphs": [
    {"name": "A", "codepoints": ["0041"], "anchors": {"top": ["acutecomb", "gravecomb"], "bottom": ["dotbelowcomb"], "ogonek": []}},
    {"name": "acutecomb", "codepoints": ["0301"], "anchors": {"top": ["acutecomb"]}},
    {"name": "o", "codepoints": ["006F"], "anchors": {"bottom": ["acutecomb"]}}
  ]})";

struct TItem {
  const char* name;
  bool markSide;
  TSAPlanAction action;
  // Number of marks the record lists for the class; the mark-side items expected below have 0.
  int marks;
};

void ExpectItems(const TSAAnchorPlan& aPlan, std::initializer_list<TItem> aItems) {
  // A size mismatch leaves this helper before the loop, which would otherwise index past the end
  // of a shorter plan. It does not end the calling test.
  ASSERT_EQ(aPlan.ItemCount(), int(aItems.size()));
  int i = 0;
  for (const TItem& item : aItems) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(aPlan.Items[size_t(i)].AnchorClass, QString::fromLatin1(item.name));
    EXPECT_EQ(aPlan.Items[size_t(i)].IsMarkSide, item.markSide);
    EXPECT_EQ(aPlan.Items[size_t(i)].Action, item.action);
    EXPECT_EQ(aPlan.Items[size_t(i)].MarkCount, item.marks);
    ++i;
  }
}

}  // namespace

TEST(AnchorPlanner, PlansAddResetAndKeep) {
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(QString::fromUtf8(PlannerData)));
  ASSERT_EQ(data.ErrorCount(), 0);
  using A = TSAPlanAction;

  // Record anchors keep their file order.
  const TSAAnchorPlan fresh =
      TSAAnchorPlanner::PlanForGlyph(&data, 0x41, QStringLiteral("A"), {}, TSAPlanMode::pmAddMissing);
  EXPECT_TRUE(fresh.Matched);
  // The code point 0x41 finds the record, so the description shows U+0041 in brackets. The next
  // two plans pass 0, match by name and show the name there.
  EXPECT_EQ(fresh.MatchMethod, TSAMatchMethod::mmCodePoint);
  EXPECT_EQ(fresh.RecordName, "A");
  ExpectItems(fresh, {{"top", false, A::paAdd, 2}, {"bottom", false, A::paAdd, 1}, {"ogonek", false, A::paAdd, 0}});
  EXPECT_EQ(fresh.Describe(), "A [U+0041] add top, add bottom, add ogonek");
  EXPECT_EQ(fresh.AddCount(), 3);
  EXPECT_TRUE(fresh.MarkSideVia.isEmpty());

  // One name for each way of sorting: top is planned, _bottom is a known mark side that this plan
  // does not use and is preserved, caret_1 and Top are unsupported. Top shows that class names are
  // compared with case.
  const QStringList existing = {"top", "_bottom", "caret_1", "Top"};
  const TSAAnchorPlan kept =
      TSAAnchorPlanner::PlanForGlyph(&data, 0, QStringLiteral("A"), existing, TSAPlanMode::pmAddMissing);
  ExpectItems(kept, {{"top", false, A::paKeepExisting, 2}, {"bottom", false, A::paAdd, 1}, {"ogonek", false, A::paAdd, 0}});
  EXPECT_EQ(kept.Preserved, QStringList({"_bottom"}));
  EXPECT_EQ(kept.Unsupported, QStringList({"caret_1", "Top"}));
  EXPECT_EQ(kept.Describe(), "A [A] keep top, add bottom, add ogonek");
  EXPECT_EQ(kept.AddCount(), 2);
  EXPECT_EQ(kept.ResetCount(), 0);

  const TSAAnchorPlan reset =
      TSAAnchorPlanner::PlanForGlyph(&data, 0, QStringLiteral("A"), existing, TSAPlanMode::pmRecalculate);
  // Recalculating turns the keep of an existing anchor into a reset; a missing one is added in
  // both modes.
  ExpectItems(reset, {{"top", false, A::paReset, 2}, {"bottom", false, A::paAdd, 1}, {"ogonek", false, A::paAdd, 0}});
  EXPECT_EQ(reset.ResetCount(), 1);

  // A mark with a record of its own gets both sides.
  const TSAAnchorPlan mark =
      TSAAnchorPlanner::PlanForGlyph(&data, 0x301, QStringLiteral("acutecomb"), {"_top"}, TSAPlanMode::pmAddMissing);
  // _top comes up once although two records list acutecomb under top. The record's own class goes
  // first, the mark sides after it.
  ExpectItems(mark, {{"top", false, A::paAdd, 1}, {"_top", true, A::paKeepExisting, 0}, {"_bottom", true, A::paAdd, 0}});
  EXPECT_EQ(mark.MarkSideVia, "name");
  EXPECT_EQ(mark.Describe(), "acutecomb [U+0301] add top, keep _top, add _bottom");

  // A mark without a record: mark-side items only.
  const TSAAnchorPlan bare =
      TSAAnchorPlanner::PlanForGlyph(&data, 0, QStringLiteral("gravecomb"), {"top"}, TSAPlanMode::pmRecalculate);
  EXPECT_FALSE(bare.Matched);
  EXPECT_TRUE(bare.RecordName.isEmpty());
  ExpectItems(bare, {{"_top", true, A::paAdd, 0}});
  EXPECT_EQ(bare.MarkSideVia, "name");
  // The existing top is not among the planned items, so it is preserved instead of reset, even
  // when recalculating.
  EXPECT_EQ(bare.Preserved, QStringList({"top"}));
  EXPECT_EQ(bare.Describe(), "no data record");

  // No data: nothing planned, nothing sorted.
  const TSAAnchorPlan none =
      TSAAnchorPlanner::PlanForGlyph(nullptr, 0x41, QStringLiteral("A"), existing, TSAPlanMode::pmAddMissing);
  EXPECT_FALSE(none.Matched);
  EXPECT_EQ(none.MatchMethod, TSAMatchMethod::mmNone);
  EXPECT_EQ(none.ItemCount(), 0);
  EXPECT_TRUE(none.Preserved.isEmpty());
  EXPECT_TRUE(none.Unsupported.isEmpty());
}

TEST(AnchorPlanner, MarkSidesFromTheRecordName) {
  // Without "markCodePoints" a glyph matched by its code point alone still
  // finds the mark-side classes of its record's name.
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(QStringLiteral(R"({"version": 1, "glyphs": [
      {"name": "a", "codepoints": ["0061"], "anchors": {"top": ["acutecomb"]}},
      {"name": "acutecomb", "codepoints": ["0301"], "anchors": {"top": []}}]})")));
  const TSAAnchorPlan plan =
      TSAAnchorPlanner::PlanForGlyph(&data, 0x301, QStringLiteral("uni0301"), {}, TSAPlanMode::pmAddMissing);
  ASSERT_TRUE(plan.Matched);
  ASSERT_EQ(plan.ItemCount(), 2);
  // Item 0 is the record's own top, item 1 the mark side found through the name acutecomb, as
  // uni0301 is listed nowhere. MarkSideVia stays empty on this path, so an empty value does not
  // mean that there are no mark-side items.
  EXPECT_EQ(plan.Items[1].AnchorClass, "_top");
  EXPECT_TRUE(plan.MarkSideVia.isEmpty());
  EXPECT_EQ(plan.Items[0].ActionName(), "add");
}

TEST(AnchorPlanner, ShippedDataPlansTopAnchorsOnNotoSans) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TSAAnchorDataStore::Reload();
  ASSERT_TRUE(TSAAnchorDataStore::Loaded()) << TSAAnchorDataStore::LastError().toStdString();
  EXPECT_TRUE(TSAAnchorDataStore::LastError().isEmpty());
  const TSAAnchorData* data = TSAAnchorDataStore::Data();

  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(file);
  for (const char* name : {"A", "E", "a", "e"}) {
    SCOPED_TRACE(name);
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(doc.GlyphByName(QString::fromLatin1(name), glyph));
    QStringList existing;
    TVarAnchorSetList* sets = nullptr;
    if (doc.FeatureSet().Anchors().FindByGlyph(glyph, sets)) {
      // The font's anchor sets are turned into the planner's spelling, with an underscore before a
      // mark-side class; a set without a class has no name to pass and is skipped.
      for (const auto& set : *sets)
        if (set->AnchorClass) existing.append((set->Mark ? QStringLiteral("_") : QString()) + set->AnchorClass->Name());
    }
    const TSAAnchorPlan plan = TSAAnchorPlanner::PlanForGlyph(data, glyph->PreferredCodePoint(), glyph->Name(),
                                                              existing, TSAPlanMode::pmAddMissing);
    EXPECT_TRUE(plan.Matched);
    EXPECT_EQ(plan.MatchMethod, TSAMatchMethod::mmCodePoint);
    bool top = false;
    for (const TSAPlanItem& item : plan.Items) top = top || (item.AnchorClass == QLatin1String("top") && !item.IsMarkSide);
    EXPECT_TRUE(top) << plan.Describe().toStdString();
  }
  // The font's acute accent is matched as a mark through its code point.
  TGlyphContainer* acute = nullptr;
  // A font without this glyph name only skips the block, while the four letters above are
  // required. The last item is compared because mark sides follow the record's own classes.
  if (doc.GlyphByName(QStringLiteral("acutecomb"), acute)) {
    const TSAAnchorPlan plan = TSAAnchorPlanner::PlanForGlyph(data, acute->PreferredCodePoint(), acute->Name(), {},
                                                              TSAPlanMode::pmAddMissing);
    ASSERT_GE(plan.ItemCount(), 1);
    EXPECT_EQ(plan.Items.back().AnchorClass, "_top");
  }
  TSAAnchorDataStore::Release();
}
