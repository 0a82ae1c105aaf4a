// The outline issue cache: computed once on the first read, kept until
// invalidated, sorted as the readers expect, and the pairwise checks
// skipped above the validation limits.
#include <gtest/gtest.h>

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
