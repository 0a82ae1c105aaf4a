// Intersection and validation markers from the layer's issue cache.
#include <gtest/gtest.h>

#include "document/quillmarkproject.h"
#include "outline/outlineelements.h"
#include "outline/outlineissues.h"
#include "painterharness.h"

using namespace qm;

namespace qmtest {

// Checks which issue markers reach the recorded frame as the display switches and the project's
// open-contour mode change. Each test builds an outline, invalidates the layer's issues, sets the
// switches, paints, and then reads the indicators back from section E. Later steps change one
// setting and paint again, so a marker that comes or goes can be put down to that setting. The
// three application switches are shared state, saved before each test and put back after it.
class PainterIssuesTest : public PainterTest {
 public:
  void SetUp() override {
    PainterTest::SetUp();
    fIntersections = AppSettings().ShowIntersections;
    fWarnings = AppSettings().ShowWarningPoints;
    fDetection = AppSettings().EnableGlyphProblemDetection;
    // The checks' limits, as the application copies them in at start-up.
    CopyOutlineIssueSettingsFromApplication();
  }
  void TearDown() override {
    AppSettings().ShowIntersections = fIntersections;
    AppSettings().ShowWarningPoints = fWarnings;
    AppSettings().EnableGlyphProblemDetection = fDetection;
    PainterTest::TearDown();
  }
  // The indicators of that picture in section E, in drawing order.
  std::vector<QPointF> Markers(int aIndex) const {
    std::vector<QPointF> out;
    // For an indicator record, Alignment holds the picture index: 2 is looked up for crossings and
    // 3 for warnings.
    for (const TPaintRecord& r : In('E', TPaintKind::Indicator))
      if (r.Alignment == aIndex) out.push_back(r.P1);
    return out;
  }
  // The mode is stored as the enum's integer value in the project's export settings, not in
  // AppSettings, so it takes effect at the next Paint.
  void SetOpenContours(TOpenContours aMode) {
    h.Manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("opencontours"),
                                                      static_cast<int>(aMode));
  }
  bool fIntersections = false, fWarnings = false, fDetection = true;
};

TEST_F(PainterIssuesTest, IntersectionsMarkedUnlessOpenContoursAreStrokes) {
  glyph = Show("twosquares");
  // The second square moved onto the first: (200, 50)-(400, 250) over (50, 0)-(250, 200).
  TOutlinePath* second = Layer().Outline().Elements().Items(1)->AsPath();
  second->Contour().MovePoints(-100, 50);
  Layer().Issues().Invalidate();
  AppSettings().ShowIntersections = true;
  AppSettings().EnableGlyphProblemDetection = true;
  SetOpenContours(TOpenContours::ocExclude);
  Paint();
  const TCoordinateList& crossings = Layer().Issues().IntersectingContoursPoints();
  // Without a crossing, the comparison below would pass on two empty lists.
  ASSERT_GT(crossings.Count(), 0);
  std::vector<QPointF> expected;
  // Font units are rounded, then shifted to pixels at zoom 1 with y flipped: the crossing at (250,
  // 50) lands on (350, 850).
  for (int i = 0; i < crossings.Count(); ++i)
    expected.push_back(QPointF(100 + std::nearbyint(crossings[i].X), 900 - std::nearbyint(crossings[i].Y)));
  EXPECT_EQ(Markers(2), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), QPointF(300, 700)), expected.end());  // (200, 200)
  for (TOpenContours stroked : {TOpenContours::ocSingleStroke, TOpenContours::ocDoubleStroke}) {
    SetOpenContours(stroked);
    Paint();
    EXPECT_TRUE(Markers(2).empty());
  }
  // Back to the mode that showed markers, so that only the detection switch can account for their
  // absence.
  SetOpenContours(TOpenContours::ocExclude);
  AppSettings().EnableGlyphProblemDetection = false;
  Paint();
  EXPECT_TRUE(Markers(2).empty());
}

TEST_F(PainterIssuesTest, ShortContoursAndDuplicateKnotsWarned) {
  glyph = Show("empty");
  TOutlinePath* one = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  one->Contour().AddNewCoordinatePoint({200, 300}, true);
  TOutlinePath* box = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  // The second and third knots coincide at (0, 100), which makes the duplicate.
  for (TCoordinatePoint p : {TCoordinatePoint{0, 0}, {0, 100}, {0, 100}, {100, 100}, {100, 0}})
    box->Contour().AddNewCoordinatePoint(p, true);
  Layer().Issues().Invalidate();
  AppSettings().ShowWarningPoints = true;
  AppSettings().EnableGlyphProblemDetection = true;
  SetOpenContours(TOpenContours::ocExclude);
  Paint();
  // Only the two expected positions are looked up, so further warnings on these outlines would not
  // fail the test.
  std::vector<QPointF> warnings = Markers(3);
  // The one-point contour at (200, 300), pixel (300, 600), and the doubled
  // knot at (0, 100), pixel (100, 800).
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), QPointF(300, 600)), warnings.end());
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), QPointF(100, 800)), warnings.end());
  // Exported as strokes, a one-point contour is a dot: not flagged.
  SetOpenContours(TOpenContours::ocSingleStroke);
  // The outline is unchanged and not invalidated again: the new mode alone has to drop the dot's
  // warning.
  Paint();
  warnings = Markers(3);
  EXPECT_EQ(std::find(warnings.begin(), warnings.end(), QPointF(300, 600)), warnings.end());
  // The stroke mode spares only the one-point contour; the doubled knot stays flagged.
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), QPointF(100, 800)), warnings.end());
  // Switched off: nothing.
  AppSettings().ShowWarningPoints = false;
  Paint();
  EXPECT_TRUE(Markers(3).empty());
}

}  // namespace qmtest
