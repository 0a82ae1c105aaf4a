/*
 * Checks the bounding boxes of single contours and of whole outlines against boxes worked out by
 * hand and against reference boxes stored with glyph fixtures. Three boxes recur: the full one
 * spans the control points too, the on box spans the on-curve points, and the visual one spans the
 * curve as drawn. Tests of single contours come first, then a sweep over the fixture glyphs, then
 * the outline list with its ranges, copies, transforms and SVG text. Boxes are written as smallest
 * X, smallest Y, largest X, largest Y.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/contourbuilder.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::BuildContour;
using qmtest::FixtureGlyphs;
using qmtest::Quadratic;
using qmtest::TPt;

namespace {

::testing::AssertionResult BoxNear(const TDoubleRect& a, const TDoubleRect& b, double aTolerance) {
  // A difference equal to the tolerance still passes. A NaN on either side makes its comparison
  // false, so such boxes are reported as different.
  if (std::abs(a.Left - b.Left) <= aTolerance && std::abs(a.Top - b.Top) <= aTolerance &&
      std::abs(a.Right - b.Right) <= aTolerance && std::abs(a.Bottom - b.Bottom) <= aTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.Left << ", " << a.Top << ", " << a.Right << ", " << a.Bottom
                                       << ") vs (" << b.Left << ", " << b.Top << ", " << b.Right << ", " << b.Bottom
                                       << ")";
}

const TDoubleRect kEmpty{0, 0, 0, 0};

// The angle is in radians. Points level with aAt stay where they are and others move sideways in
// proportion to their height above or below it.
TSkewRecord Skew(double aAngleX, TCoordinatePoint aAt = {0, 0}) {
  TSkewRecord s;
  s.PerformPoint = aAt;
  s.AngleX = aAngleX;
  return s;
}

TOutlineContours OutlineOf(const qmtest::TFixtureGlyph& aGlyph, bool aCubic = false) {
  TOutlineContours outline;
  for (const auto& c : aGlyph.Contours)
    outline.Add(aCubic ? qmtest::MakeFixtureCubicContour(c) : qmtest::MakeFixtureContour(c));
  return outline;
}

}  // namespace

TEST(ContourBoxes, FullOnAndVisualBoxes) {
  // The arch's height is 2t(1 - t) * 100, which peaks at t = 0.5 with 50. The control point at 100
  // therefore counts for the full box alone, and the on box, spanning just the two ends, is flat.
  auto arch = Quadratic({{0, 0, true}, {50, 100, false}, {100, 0, true}});
  EXPECT_EQ(arch->CalculateFullBoundingBox(), (TDoubleRect{0, 0, 100, 100}));
  EXPECT_EQ(arch->CalculateVisualBoundingBox(), (TDoubleRect{0, 0, 100, 50}));
  EXPECT_EQ(arch->CalculateBoundingBoxOn(), (TDoubleRect{0, 0, 100, 0}));

  auto offs = Quadratic({{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}});
  EXPECT_EQ(offs->CalculateBoundingBoxOn(), (TDoubleRect{0, 0, 100, 100}));  // the implied midpoints
  // Cubic contours have no implied points between off-curve neighbours, so without an on-curve
  // point there is nothing to start a curve from and both boxes fall back to the empty one.
  auto cubicOffs = BuildContour(TBezierCurve::bcCubicCFF, {{0, 10, false}, {100, 0, false}, {100, 100, false}});
  EXPECT_EQ(cubicOffs->CalculateBoundingBoxOn(), kEmpty);
  EXPECT_EQ(cubicOffs->CalculateVisualBoundingBox(), kEmpty);

  // A contour of one point gives a box of zero size at that point, not the empty box at the
  // origin. An outline treats such a contour differently: its visual box leaves it out.
  auto single = Quadratic({{7, -3, true}});
  const TDoubleRect dot{7, -3, 7, -3};
  EXPECT_EQ(single->CalculateFullBoundingBox(), dot);
  EXPECT_EQ(single->CalculateBoundingBoxOn(), dot);
  EXPECT_EQ(single->CalculateVisualBoundingBox(), dot);

  TContour empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(empty.CalculateFullBoundingBox(), kEmpty);
  EXPECT_EQ(empty.CalculateBoundingBoxOn(), kEmpty);
  EXPECT_EQ(empty.CalculateVisualBoundingBox(), kEmpty);

  // The closing stretch of an open contour is not drawn.
  auto open = Quadratic({{0, 0, true}, {10, 0, true}, {10, 10, true}, {-50, 5, false}}, false);
  EXPECT_EQ(open->CalculateVisualBoundingBox(), (TDoubleRect{0, 0, 10, 10}));
  EXPECT_EQ(open->CalculateFullBoundingBox(), (TDoubleRect{-50, 0, 10, 10}));
}

TEST(ContourBoxes, CubicHandlesOutsideTheEnds) {
  // Both handles lie at height 100, so Y = 300t(1 - t), which peaks at 75 for t = 0.5.
  auto c = BuildContour(TBezierCurve::bcCubicCFF, {{0, 0, true}, {0, 100, false}, {100, 100, false}, {100, 0, true}});
  EXPECT_TRUE(BoxNear(c->CalculateVisualBoundingBox(), {0, 0, 100, 75}, 1e-9));
  EXPECT_EQ(c->CalculateFullBoundingBox(), (TDoubleRect{0, 0, 100, 100}));
}

TEST(ContourBoxes, SkewedBox) {
  auto c = Quadratic({{0, 0, true}, {50, 100, false}, {100, 0, true}});
  EXPECT_EQ(c->VisualBoundingBoxSkewed(Skew(0)), c->CalculateVisualBoundingBox());
  // A shear of 45 degrees about the origin: X' = X + Y = 300t - 200t^2 on
  // the arch, largest at t = 0.75 (112.5); the top stays at 50.
  const TDoubleRect box = c->VisualBoundingBoxSkewed(Skew(std::numbers::pi / 4));
  EXPECT_TRUE(BoxNear(box, {0, 0, 112.5, 50}, 1e-9));
  // About another point only the offset changes.
  const TDoubleRect moved = c->VisualBoundingBoxSkewed(Skew(std::numbers::pi / 4, {0, 10}));
  EXPECT_TRUE(BoxNear(moved, {-10, 0, 102.5, 50}, 1e-9));
}

TEST(ContourBoxes, MatchTheReferenceBoxesOfRealGlyphs) {
  // Guards the loop below: a fixture that failed to load would otherwise leave nothing to compare.
  ASSERT_GT(FixtureGlyphs().size(), 300u);
  int strays = 0;
  for (const auto& glyph : FixtureGlyphs()) {
    const std::string name = glyph.Name.toStdString();
    const TOutlineContours outline = OutlineOf(glyph);
    const TOutlineContours cubic = OutlineOf(glyph, true);
    EXPECT_EQ(outline.CalculateContourGlyfBoundings(), glyph.ControlBox) << name;
    const TDoubleRect on = outline.CalculateContourOnBoundings();
    EXPECT_TRUE(glyph.ControlBox.Contains(on) && glyph.TightBox.Contains(on)) << name;
    // A few glyphs carry a stray one-point contour, which the reference
    // counts but the ink box leaves out.
    const bool stray = std::any_of(glyph.Contours.begin(), glyph.Contours.end(),
                                   [](const auto& c) { return c.size() == 1; });
    if (stray) {
      ++strays;
      EXPECT_TRUE(glyph.TightBox.Contains(outline.CalculateContourVisualBoundings())) << name;
      continue;
    }
    EXPECT_TRUE(BoxNear(outline.CalculateContourVisualBoundings(), glyph.TightBox, 1e-6)) << name;
    // The same outline as exact cubics draws the same curves.
    EXPECT_TRUE(BoxNear(cubic.CalculateContourVisualBoundings(), glyph.TightBox, 1e-6)) << name;
  }
  EXPECT_GT(strays, 0);
  const auto u =
      std::find_if(FixtureGlyphs().begin(), FixtureGlyphs().end(), [](const auto& g) { return g.Name == "u"; });
  ASSERT_NE(u, FixtureGlyphs().end());
  EXPECT_EQ(OutlineOf(*u).CalcBoundings(0).BoundingBoxInk, (TDoubleRect{174, -29, 1112, 1120}));
  EXPECT_EQ(OutlineOf(*u).CalcBoundings(0).BoundingBoxPoint, (TDoubleRect{174, -29, 1112, 1147}));
}

TEST(OutlineContours, EmptyAndDegenerateOutlines) {
  TOutlineContours empty;
  EXPECT_TRUE(empty.AllBezierCurves(TBezierCurve::bcCubicCFF));
  EXPECT_EQ(empty.CalculateContourGlyfBoundings(), kEmpty);
  EXPECT_EQ(empty.CalculateContourOnBoundings(), kEmpty);
  EXPECT_EQ(empty.CalculateContourVisualBoundings(), kEmpty);
  EXPECT_EQ(empty.ToPath(false, QString()), QString("<path d=\"\" />"));
  TDoubleRect box{1, 2, 3, 4};
  EXPECT_FALSE(empty.VisualBoundingBoxRange(box, 0, 0));
  EXPECT_EQ(box, (TDoubleRect{1, 2, 3, 4}));
  EXPECT_THROW(empty.CalculateGlyfBoundingBox(0), EListError);

  // One-point contours draw nothing, so the visual box is empty, yet their points still widen the
  // other two: X runs from -5 to 10 and Y from 10 to 20.
  TOutlineContours dots;
  dots.Add(Quadratic({{10, 10, true}}));
  dots.Add(Quadratic({{-5, 20, true}}));
  EXPECT_EQ(dots.CalculateContourVisualBoundings(), kEmpty);
  EXPECT_EQ(dots.CalculateContourGlyfBoundings(), (TDoubleRect{-5, 10, 10, 20}));
  EXPECT_EQ(dots.CalculateContourOnBoundings(), (TDoubleRect{-5, 10, 10, 20}));
}

TEST(OutlineContours, WhichContoursCountForWhichBox) {
  TOutlineContours outline;
  outline.Add(Quadratic({{0, 0, true}, {100, 0, true}, {0, 100, true}}));  // triangle
  outline.Add(Quadratic({{200, -50, true}, {300, 50, true}}));             // two points
  const TBoundingRects rects = outline.CalcBoundings(-12);
  EXPECT_EQ(rects.BoundingBoxInk, (TDoubleRect{0, -50, 300, 100}));
  EXPECT_EQ(rects.BoundingBoxPoint, (TDoubleRect{0, -50, 300, 100}));
  // X' = X + tan(-12 degrees) Y about the origin; the two-point contour does
  // not take part in the slanted box.
  const double t = std::tan(-12 * std::numbers::pi / 180);
  // tan(-12 degrees) is about -0.2126, so the triangle's top point (0, 100) lands near X = -21.3
  // while the two points on the baseline stay put.
  EXPECT_TRUE(BoxNear(rects.BoundingBoxRevSlanted, {100 * t, 0, 100, 100}, 1e-9));

  // An angle this close to zero counts as no slant: the result is then the ink box itself,
  // including the two-point contour that the slanted calculation skips.
  EXPECT_EQ(outline.CalcBoundings(0.00005).BoundingBoxRevSlanted, rects.BoundingBoxInk);
  EXPECT_EQ(outline.CalcBoundings(0).BoundingBoxOn, (TDoubleRect{0, -50, 300, 100}));

  TDoubleRect box;
  EXPECT_TRUE(outline.VisualBoundingBoxRange(box, 0, 0));
  EXPECT_EQ(box, (TDoubleRect{0, 0, 100, 100}));
  box = {};
  EXPECT_FALSE(outline.VisualBoundingBoxRange(box, 1, 1));  // only the two-point contour
  EXPECT_EQ(box, kEmpty);
}

TEST(OutlineContours, RangesOutsideTheListAnswerFalse) {
  TOutlineContours outline;
  for (int i = 0; i < 4; ++i)
    outline.Add(Quadratic({{i * 10.0, 0, true}, {i * 10.0 + 5, 0, true}, {i * 10.0, 5, true}}));
  const TDoubleRect untouched{1, 1, 1, 1};
  struct Case {
    int index, count;
    bool ok;
  };
  // The arguments are a first index and a count, against four contours: 2 with 3 would end at 5
  // and is refused, 2 with 2 ends at 4 and fits. A count of 0 is accepted with index 0 but not
  // with index 1.
  for (const Case& c : std::vector<Case>{{2, 3, false}, {-1, 2, false}, {1, 0, false}, {0, -1, false},
                                         {2, 2, true}, {0, 0, true}, {3, 1, true}}) {
    TDoubleRect box = untouched;
    EXPECT_EQ(outline.VisualBoundingBoxRange(box, c.index, c.count), c.ok) << c.index << "," << c.count;
    if (!c.ok) {
      EXPECT_EQ(box, untouched);
    }
    box = untouched;
    EXPECT_EQ(outline.VisualBoundingBoxRangeSkewed(box, c.index, c.count, 0.2), c.ok) << c.index << "," << c.count;
    if (!c.ok) {
      EXPECT_EQ(box, untouched);
    }
  }
  TDoubleRect box;
  outline.VisualBoundingBoxRange(box, 2, 2);
  // Contours 2 and 3 span X from 20 to 25 and from 30 to 35. Were the second argument a last
  // index, the box would stop at 25.
  EXPECT_EQ(box, (TDoubleRect{20, 0, 35, 5}));
  TDoubleRect skewed;
  ASSERT_TRUE(outline.VisualBoundingBoxRangeSkewed(skewed, 2, 2, 0));
  EXPECT_EQ(skewed, box);
  // Skewed about the centre of the plain box (27.5, 2.5): the points at the
  // top move right by 2.5 tan(a), those at the bottom left by as much.
  const double a = 0.2, d = 2.5 * std::tan(a);
  ASSERT_TRUE(outline.VisualBoundingBoxRangeSkewed(skewed, 2, 2, a));
  // Both outermost X values belong to points on the bottom row, (20, 0) and (35, 0), so both sides
  // move left by d, about 0.507, and the width stays 15.
  EXPECT_TRUE(BoxNear(skewed, {20 - d, 0, 35 - d, 5}, 1e-9));
}

TEST(OutlineContours, CopiesKeepNodesAndTransformsReachEveryContour) {
  TOutlineContours source;
  source.Add(
      BuildContour(TBezierCurve::bcCubicCFF, {{0, 0, true}, {5, 5, false}, {10, 5, false}, {10, 0, true}}, false));
  source.Add(Quadratic({{1, 1, true}}));
  EXPECT_FALSE(source.AllBezierCurves(TBezierCurve::bcCubicCFF));
  TOutlineContours copy;
  copy.Add(Quadratic({{9, 9, true}}));
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[0].BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_FALSE(copy[0].Closed());
  EXPECT_EQ(copy[0].Items(2)->NodeId(), source[0].Items(2)->NodeId());
  EXPECT_NE(copy[0].Items(2), source[0].Items(2));
  // Appending a list to itself has to work on the count from before the call, otherwise a loop
  // would chase its own additions.
  copy.AddContours(copy);
  EXPECT_EQ(copy.Count(), 4);

  // The matrix is stored row by row with the offsets in the third and sixth places, so (1, 1) goes
  // to (101, -9). The source keeps (1, 1), as the copy has points of its own.
  const TCM shift = {1, 0, 100, 0, 1, -10, 0, 0, 1};
  copy.TransMatrix(shift);
  EXPECT_EQ(copy[3].Items(0)->Coordinate, (TCoordinatePoint{101, -9}));
  EXPECT_EQ(source[1].Items(0)->Coordinate, (TCoordinatePoint{1, 1}));
  copy.Delete(0);
  EXPECT_EQ(copy.Count(), 3);
}

TEST(OutlineContours, SvgPathElement) {
  TOutlineContours outline;
  outline.Add(Quadratic({{0, 0, true}, {100, 0, true}, {100, 100, true}}));
  outline.Add(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));  // no segments: skipped
  outline.Add(Quadratic({{10, 10, true}, {20, 20, true}}, false));
  // Numbers after the l are relative steps, the letter is written once for a run, and a minus sign
  // doubles as separator. The closed contour ends with z, the open one does not.
  EXPECT_EQ(outline.ToPath(true, QString()), QString("<path d=\"M0 0l100 0 0 100-100-100 z M10 10l10 10\" />"));
  EXPECT_EQ(outline.ToPath(false, "fill=\"red\""),
            QString("<path d=\"M0 0l100 0 0 100-100-100 z M10 10l10 10\" fill=\"red\"/>"));
}
