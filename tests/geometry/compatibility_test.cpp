/*
 * Checks how the outlines of two masters are matched point by point, mostly with rounded boxes
 * whose right pairing is known. CompareEx looks for the start point and direction that pair two
 * contours and reports whether a pairing exists; CompareContoursWithOffset scores a given pairing,
 * and CompatibleAngles compares the directions of the steps. CompatibleExtended works on whole
 * outlines, returning a set of issues and leaving recommendations on the contours of its first
 * argument. The tests therefore read results from the first outline, where a later call overwrites
 * what an earlier one left.
 */
#include <gtest/gtest.h>

#include "geometry/geometry.contourlist.compatibility.h"
#include "geometry/outlinecontours.compatibility.h"
#include "outlinefixture.h"

using namespace qm;

namespace {

struct TCompatPt {
  double x, y;
  bool on = true;
};

std::unique_ptr<TContour> MakeContour(const std::vector<TCompatPt>& aPoints, TBezierCurve aKind = TBezierCurve::bcQuadraticTTF) {
  auto c = std::make_unique<TContour>(aKind);
  for (const TCompatPt& p : aPoints) c->AddNewPointDouble(p.x, p.y, p.on);
  return c;
}

// A clockwise rounded box: on-curve corners of the flat sides, off-curve
// points at the corners.
std::vector<TCompatPt> RoundedBox(double x, double y, double w, double h) {
  // Every third point is off the curve (indices 2, 5, 8 and 11). Corners are inset by 20, so both
  // sides must be longer than 40. As the pattern repeats, a start that is wrong by 3 still fits it
  // and has to lose on distance.
  return {{x, y + 20},         {x, y + h - 20},     {x, y + h, false},     {x + 20, y + h},
          {x + w - 20, y + h}, {x + w, y + h, false}, {x + w, y + h - 20}, {x + w, y + 20},
          {x + w, y, false},   {x + w - 20, y},     {x + 20, y},           {x, y, false}};
}

std::unique_ptr<TContour> Copy(const TContour& c) {
  auto copy = std::make_unique<TContour>(c.BezierCurve());
  copy->Assign(c);
  return copy;
}

void Add(TOutlineContours& aList, const std::vector<TCompatPt>& aPoints) { aList.Add(MakeContour(aPoints)); }

}  // namespace

TEST(CompareContours, IdenticalRotatedAndReversed) {
  auto a = MakeContour(RoundedBox(0, 0, 300, 200));
  const TComparedContours same = CompareEx(*a, *Copy(*a));
  EXPECT_TRUE(same.Valid);
  EXPECT_TRUE(same.SameDirection);
  EXPECT_EQ(same.StartIndex, 0);
  EXPECT_EQ(same.Score, 0);

  for (int k : {1, 4, 11}) {
    auto rotated = Copy(*a);
    rotated->SetFirstPoint(k);
    const TComparedContours r = CompareEx(*a, *rotated);
    EXPECT_TRUE(r.Valid) << k;
    EXPECT_TRUE(r.SameDirection) << k;
    // StartIndex is the place of a's first point within the second contour. After SetFirstPoint(4)
    // the old point 0 sits at 12 - 4 = 8.
    EXPECT_EQ(r.StartIndex, a->Count() - k) << k;
    EXPECT_NEAR(r.Score, 0, 1e-9) << k;
  }

  auto reversed = Copy(*a);
  reversed->ChangeDirection();
  const TComparedContours rev = CompareEx(*a, *reversed);
  EXPECT_TRUE(rev.Valid);
  EXPECT_FALSE(rev.SameDirection);
  // ChangeDirection keeps the start point in first place, so only the order of the rest is
  // reversed and the index stays 0.
  EXPECT_EQ(rev.StartIndex, 0);
  EXPECT_NEAR(rev.Score, 0, 1e-9);
  // The pairing found maps the points onto their counterparts.
  EXPECT_NEAR(CompareContoursWithOffset(rev, *a, *reversed, {}, {}), 0, 1e-9);
}

TEST(CompareContours, BestStartOfAnotherMaster) {
  // A bolder master of the same box, with its start point moved on by 3.
  auto a = MakeContour(RoundedBox(0, 0, 300, 200));
  auto b = MakeContour(RoundedBox(-15, -5, 330, 210));
  b->SetFirstPoint(3);
  const TComparedContours r = CompareEx(*a, *b);
  ASSERT_TRUE(r.Valid);
  EXPECT_TRUE(r.SameDirection);
  EXPECT_EQ(r.StartIndex, b->Count() - 3);
  EXPECT_GT(r.Score, 0);
}

TEST(CompareContours, InvalidPairings) {
  auto a = MakeContour(RoundedBox(0, 0, 300, 200));
  EXPECT_FALSE(CompareEx(*a, *MakeContour({{0, 0}, {0, 100}, {100, 100}})).Valid);
  EXPECT_FALSE(CompareEx(TContour(TBezierCurve::bcQuadraticTTF), TContour(TBezierCurve::bcQuadraticTTF)).Valid);
  // Narrower than 1.5 units.
  auto thin = MakeContour({{0, 0}, {0, 100}, {1.4, 100}, {1.4, 0}});
  EXPECT_FALSE(CompareEx(*thin, *Copy(*thin)).Valid);
  // The limit itself passes: 1.5 is valid, while 1.4 fails even against an identical copy.
  auto wide = MakeContour({{0, 0}, {0, 100}, {1.5, 100}, {1.5, 0}});
  EXPECT_TRUE(CompareEx(*wide, *Copy(*wide)).Valid);
  // No start and direction matches the on/off pattern.
  auto pattern = MakeContour({{0, 0}, {0, 100, false}, {100, 100, false}, {100, 0}});
  // Two off-curve points against one, so turning or reversing the order cannot make the patterns
  // agree.
  auto other = MakeContour({{0, 0}, {0, 100, false}, {100, 100}, {100, 0}});
  EXPECT_FALSE(CompareEx(*pattern, *other).Valid);

  TComparedContours r;
  EXPECT_EQ(CompareContoursWithOffset(r, *a, *thin, {}, {}), -1);
  EXPECT_EQ(CompareContoursWithOffset(r, TContour(TBezierCurve::bcQuadraticTTF), TContour(TBezierCurve::bcQuadraticTTF),
                                      {}, {}),
            -1);
  // A default result pairs the points in plain order. The offset puts each of the four pairs one
  // unit apart, which adds up to 4.
  EXPECT_NEAR(CompareContoursWithOffset(r, *wide, *Copy(*wide), {1, 0}, {0, 0}), 4, 1e-12);
}

TEST(CompareContours, CompatibleAngles) {
  auto square = MakeContour({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  EXPECT_TRUE(CompatibleAngles(*square, *Copy(*square)));
  // The same square turned by 90 degrees about its centre, points in the same order.
  auto turned = MakeContour({{0, 100}, {100, 100}, {100, 0}, {0, 0}});
  EXPECT_FALSE(CompatibleAngles(*square, *turned));
  EXPECT_FALSE(CompatibleAngles(*square, *MakeContour({{0, 0}, {0, 100}, {100, 100}})));
  // One turned step in twelve is tolerated.
  auto box = MakeContour(RoundedBox(0, 0, 300, 200));
  auto bent = Copy(*box);
  // Point 1 moves from (0, 180) to (40, 20), so the step from (0, 20) turns by 90 degrees while
  // the next one leans by only about 12.5 degrees.
  bent->Items(1)->Coordinate = {40, 20};  // the left side now runs right
  EXPECT_TRUE(CompatibleAngles(*box, *bent));
}

TEST(CompatibleExtended, WithItselfClearsEveryRecommendation) {
  TOutlineContours a;
  Add(a, RoundedBox(0, 0, 300, 200));
  Add(a, RoundedBox(50, 50, 200, 100));
  // Stale values are set first because the call has to clear them, not just leave them alone when
  // nothing is wrong.
  for (int i = 0; i < a.Count(); ++i) {
    a[i].RecommendedStartPoint = 5;
    a[i].RecommendedChangeDirection = true;
    a[i].RecommendedSwap = true;
  }
  TOutlineContours b;
  b.Assign(a);
  EXPECT_TRUE(CompatibleExtended(a, b).IsEmpty());
  for (int i = 0; i < a.Count(); ++i) {
    EXPECT_EQ(a[i].RecommendedStartPoint, 0);
    EXPECT_FALSE(a[i].RecommendedChangeDirection);
    EXPECT_FALSE(a[i].RecommendedSwap);
  }
}

TEST(CompatibleExtended, StartDirectionAndSwapRecommendations) {
  using I = TLayerCompatibilityIssueExtended;
  TOutlineContours a;
  Add(a, RoundedBox(0, 0, 300, 200));
  Add(a, RoundedBox(400, 0, 100, 100));

  TOutlineContours started;
  started.Assign(a);
  started[1].SetFirstPoint(2);
  EXPECT_EQ(CompatibleExtended(a, started), (TInterpolationIssuesExtended{I::lciOutlineContourStart}));
  // The recommended start refers to the other outline's contour: its point 10 of 12 matches the
  // first point of a[1].
  EXPECT_EQ(a[1].RecommendedStartPoint, a[1].Count() - 2);
  EXPECT_EQ(a[0].RecommendedStartPoint, 0);

  TOutlineContours reversed;
  reversed.Assign(started);
  reversed[0].ChangeDirection();
  // Contour 1 still starts elsewhere, but the returned set names the direction alone. The start
  // recommendation on a[1] is kept all the same, so the set does not tell everything.
  EXPECT_EQ(CompatibleExtended(a, reversed), (TInterpolationIssuesExtended{I::lciOutlineContourDirection}));
  EXPECT_TRUE(a[0].RecommendedChangeDirection);
  EXPECT_FALSE(a[1].RecommendedChangeDirection);
  EXPECT_EQ(a[1].RecommendedStartPoint, a[1].Count() - 2);

  // The big and the small box change places in the list of the other master.
  TOutlineContours swapped;
  // Both boxes have twelve points in the same pattern, so their structure cannot reveal the
  // exchange; position and size have to.
  Add(swapped, RoundedBox(400, 0, 100, 100));
  Add(swapped, RoundedBox(0, 0, 300, 200));
  EXPECT_EQ(CompatibleExtended(a, swapped), (TInterpolationIssuesExtended{I::lciOutlineContourSwapped}));
  EXPECT_TRUE(a[0].RecommendedSwap);
  EXPECT_TRUE(a[1].RecommendedSwap);

  TOutlineContours shorter;
  Add(shorter, RoundedBox(0, 0, 300, 200));
  EXPECT_THROW(CompatibleExtended(a, shorter), EListError);
}

TEST(CompatibleExtended, RealOutlinesAgainstABolderMaster) {
  // Every glyph of the fixture against a copy scaled up a little: the same
  // structure in the same order, so nothing is to be recommended.
  const auto glyphs = qmtest::LoadOutlineFixture(qmtest::FixturePath("dejavu_outlines.txt"));
  TCM scale = MatrixIdentity();
  MatrixScale(scale, 1.08, 1.03);
  int checked = 0;
  for (size_t g = 0; g < glyphs.size(); g += 3) {
    TOutlineContours master, bold;
    for (const auto& pts : glyphs[g].Contours) master.Add(qmtest::MakeFixtureContour(pts));
    bold.Assign(master);
    bold.TransMatrix(scale);
    EXPECT_TRUE(CompatibleExtended(master, bold).IsEmpty()) << glyphs[g].Name.toStdString();
    for (int i = 0; i < master.Count(); ++i) {
      const TComparedContours r = CompareEx(master[i], bold[i]);
      // Contours that CompareEx cannot pair, such as very narrow ones, say nothing about start or
      // direction. The count at the end makes sure enough others were checked.
      if (!r.Valid) continue;
      EXPECT_TRUE(r.SameDirection) << glyphs[g].Name.toStdString();
      EXPECT_EQ(r.StartIndex, 0) << glyphs[g].Name.toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}
