// The outline issue cache: computed once on the first read, kept until
// invalidated, sorted as the readers expect, and the pairwise checks
// skipped above the validation limits.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "outline/layertesthelpers.h"

using namespace qm;
using namespace qmtest;

TEST(OutlineIssuesTest, ChecksRunOnceUntilTheCacheIsInvalidated) {
  TLayerFont f;
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
  TOutlineElements& e = layer->Outline().Elements();
  AddRect(e, 0, 0, 100, 100);
  AddQuadratic(e, {{500, 0}, {500, 10}});  // two points
  AddQuadratic(e, {{300, 0}});             // one point
  TOutlineIssues& issues = layer->Issues();
  EXPECT_FALSE(issues.Calculated());
  EXPECT_EQ(issues.SuspiciousPoints().Count(), 0);
  EXPECT_TRUE(issues.Calculated());
  ASSERT_EQ(issues.OneAndTwoPointsContours().Count(), 2);
  EXPECT_EQ(issues.OneAndTwoPointsContours()[0].ElementIndex, 1);
  EXPECT_EQ(issues.OneAndTwoPointsContours()[1].ElementIndex, 2);

  // A point added without a change signal: the cache answers as before.
  e.Items(1)->AsPath()->Contour().AddNewPointDouble(510, 0, true);
  EXPECT_EQ(issues.OneAndTwoPointsContours().Count(), 2);
  issues.Invalidate();
  EXPECT_FALSE(issues.Calculated());
  ASSERT_EQ(issues.OneAndTwoPointsContours().Count(), 1);
  EXPECT_EQ(issues.OneAndTwoPointsContours()[0].ElementIndex, 2);

  // Any change of the outline reaches the cache through the layer.
  AddQuadratic(e, {{700, 0}});
  EXPECT_FALSE(issues.Calculated());
  EXPECT_EQ(issues.OneAndTwoPointsContours().Count(), 2);
}

TEST(OutlineIssuesTest, PairwiseChecksStopJustAboveTheLimits) {
  TLayerFont f;
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
  TOutlineElements& e = layer->Outline().Elements();
  AddRect(e, 0, 0, 100, 100);
  AddRect(e, 50, 50, 150, 150);
  AddRect(e, 50, 50, 150, 150);
  EXPECT_GT(layer->Issues().IntersectingElements().Count(), 0);
  EXPECT_GT(layer->Issues().DuplicateContours().Count(), 0);

  // Padding contours far away bring the outline to exactly 100 contours...
  for (int i = 3; i < 100; ++i) AddRect(e, 10000 + i * 10, 0, 10000 + i * 10 + 5, 5);
  EXPECT_TRUE(layer->Outline().AllowValidation());
  EXPECT_GT(layer->Issues().IntersectingElements().Count(), 0);
  // ...and one more takes it over the limit: the pairwise checks stop, the
  // others go on.
  AddQuadratic(e, {{20000, 0}});
  EXPECT_FALSE(layer->Outline().AllowValidation());
  EXPECT_EQ(layer->Issues().IntersectingElements().Count(), 0);
  EXPECT_EQ(layer->Issues().DuplicateContours().Count(), 0);
  EXPECT_EQ(layer->Issues().ContoursOverlapping().Count(), 0);
  EXPECT_EQ(layer->Issues().OneAndTwoPointsContours().Count(), 1);
}

TEST(OutlineIssuesTest, SettingsStartAtZeroAndFollowTheApplication) {
  // Before anything copies them (a fresh process), the limits are 0: the
  // layer fixture copies the application's defaults as the editor does.
  TLayerFont f;
  EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfPoints, 1000);
  EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfContours, 100);
  EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers, 25);
  EXPECT_TRUE(TOutlineIssueSettings::LocalExtremeCoordinatesDetection);
  EXPECT_DOUBLE_EQ(TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance, 0.8);
}

// Above the limits the editor shows no overlaps, but the edits that act on
// them still find them: overlap removal (the export's), joining contours,
// the overlap bit of the glyph record and the test for overlapping
// components all run the pairwise checks.
TEST(OutlineIssuesTest, EditsFindOverlapsAboveTheLimits) {
  auto overLimits = [](TOutlineElements& e) {
    AddRect(e, 0, 0, 100, 100);
    AddRect(e, 50, 50, 150, 150);
    for (int i = 2; i < 101; ++i) AddRect(e, 10000 + i * 10, 0, 10000 + i * 10 + 5, 5);
  };
  struct TCase {
    const char* Name;
    std::function<void(TGlyphLayerMaster&)> Run;
    int Elements;
  };
  const std::vector<TCase> cases{
      {"remove overlap", [](TGlyphLayerMaster& l) { l.RemoveOverlap(); }, 100},
      {"join contours", [](TGlyphLayerMaster& l) { EXPECT_TRUE(l.JoinContours()); }, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayerFont f;
    TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
    overLimits(layer->Outline().Elements());
    ASSERT_FALSE(layer->Outline().AllowValidation());
    EXPECT_EQ(layer->Issues().ContoursOverlapping().Count(), 0);
    EXPECT_EQ(layer->Issues().Whole().ContoursOverlapping().Count(), 2);
    c.Run(*layer);
    EXPECT_EQ(layer->Outline().Elements().Count(), c.Elements);
    EXPECT_TRUE(SameRect(layer->Outline().Elements().Items(0)->VisualBoundingBox(), TDoubleRect{0, 0, 150, 150}));
  }

  // The glyph record carries the overlap bit when the export is asked to.
  TLayerFont f;
  TGlyphLayerMaster* layer = f.Layer(f.AddGlyph(QStringLiteral("a")));
  overLimits(layer->Outline().Elements());
  const bool calcOverlap = AppSettings().FontExportCalcOverlap;
  AppSettings().FontExportCalcOverlap = true;
  TMemoryStream record;
  layer->SaveToStreamTTF(record, false);
  AppSettings().FontExportCalcOverlap = calcOverlap;
  const QByteArray bytes = record.Bytes();
  // The first flag follows the header, 101 end points and the empty
  // instruction length.
  const int firstFlag = 10 + 2 * 101 + 2;
  ASSERT_GT(bytes.size(), firstFlag);
  EXPECT_TRUE(uint8_t(bytes[firstFlag]) & 0x40);
}

// Composites whose members cross each other have overlapping components
// (the export's "decompose overlapping components" asks), within the
// limits and above them, as well as members that cross a contour.
TEST(OutlineIssuesTest, MembersThatCrossAreOverlappingComponents) {
  struct TCase {
    const char* Name;
    int Members;
    double Second;  // the second member's offset
    bool Contour;   // a contour across the first member
    bool Overlapping;
  };
  const TCase cases[] = {
      {"members apart", 2, 500, false, false},
      {"members crossing", 2, 50, false, true},
      {"a member crossing a contour", 1, 0, true, true},
      {"26 members, two crossing", 26, 50, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayerFont f;
    TGlyphContainer* square = f.AddGlyph(QStringLiteral("square"));
    AddRect(f.Layer(square)->Outline().Elements(), 0, 0, 100, 100);
    TGlyphContainer* composite = f.AddGlyph(QStringLiteral("composite"));
    TOutlineElements& members = f.Layer(composite)->Outline().Elements();
    for (int i = 0; i < c.Members; ++i) AddComponent(members, square, i == 0 ? 0 : i == 1 ? c.Second : 1000 * i, 0);
    if (c.Contour) AddRect(members, 50, 50, 150, 150);
    EXPECT_EQ(composite->Layers().DefaultMaster()->Outline().AllowValidation(), c.Members <= 25);
    EXPECT_EQ(composite->Layers().ContainsOverlappingComponents(), c.Overlapping);
  }
}
