#include "overlap/merge.qmoperation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contourbuilder.h"
#include "overlap/merge.model.h"
#include "overlap/merge.qmadapter.h"
#include "overlap/mergehelpers.h"

namespace qm {
namespace {

using qmtest::SquarePoints;
using qmtest::TPt;

TOutlinePath* AddQ(TOutlineElements& l, const std::vector<TPt>& p, bool closed = true) {
  return l.AddPath(qmtest::Quadratic(p, closed));
}
TOutlinePath* AddC(TOutlineElements& l, const std::vector<TPt>& p, bool closed = true) {
  return l.AddPath(qmtest::Cubic(p, closed));
}

// Selections are not copyable: one lives per call.
struct Select {
  explicit Select(std::initializer_list<int> indexes) {
    for (const int i : indexes) s.AddSelection(i);
  }
  operator const TElementSelection&() const { return s; }
  TElementSelection s;
};

// Kinds of the elements in order: 'p' closed path, 'o' open path, 'c' component.
std::string Kinds(const TOutlineElements& l) {
  std::string s;
  for (int i = 0; i < l.Count(); ++i) {
    TOutlinePath* p = nullptr;
    s += l.ElementAsPath(i, p) ? (p->Contour().Closed() ? 'p' : 'o') : 'c';
  }
  return s;
}

// Outline area of a path: positive for TrueType outer contours (clockwise)
// and for PostScript ones (counter-clockwise) alike.
double FormatArea(const TContour& c) {
  if (c.BezierCurve() == TBezierCurve::bcQuadraticTTF) return qmtest::SignedArea(*QuadraticContourToMerge(c, 0, nullptr));
  return qmtest::SignedArea(*CubicContourToMerge(c, 0));
}

TEST(ApplyMergeOperation, UnionReplacesOnlyTheSelectedClosedPaths) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 20, 20));                   // 0: selected
  AddQ(list, SquarePoints(10, 10, 30, 30));                 // 1: selected
  AddQ(list, SquarePoints(100, 0, 120, 20));                // 2: not selected
  AddQ(list, {{200, 0}, {210, 10}, {220, 0}}, false);       // 3: open, selected
  list.AddComponent();                                      // 4: selected component
  ApplyMergeOperation(list, Select({0, 1, 3, 4}), TMSIOperation::opUnion, 0);
  EXPECT_EQ(Kinds(list), "poc" "p");
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(list.ElementAsPath(0, p));
  EXPECT_EQ(qmtest::OnCurveRing(p->Contour()).size(), 4u);  // the unselected square stays first
  ASSERT_TRUE(list.ElementAsPath(3, p));
  EXPECT_EQ(p->Contour().Count(), 8);
  EXPECT_EQ(p->Contour().BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_NEAR(FormatArea(p->Contour()), 700, 1e-9);
}

TEST(ApplyMergeOperation, SubtractionLeavesTheRingAndKeepsWhatTookNoPart) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 100, 100));        // 0: unselected subject
  list.AddComponent();                             // 1
  AddQ(list, SquarePoints(25, 25, 75, 75));        // 2: selected clip
  AddQ(list, {{0, 200}, {50, 250}}, false);        // 3: open path
  ApplyMergeOperation(list, Select({2}), TMSIOperation::opSubtraction, 0);
  EXPECT_EQ(Kinds(list), "copp");
  double area = 0;
  for (int i = 2; i < 4; ++i) {
    TOutlinePath* p = nullptr;
    ASSERT_TRUE(list.ElementAsPath(i, p));
    area += FormatArea(p->Contour());
  }
  EXPECT_NEAR(area, 10000 - 2500, 1e-9);
}

TEST(ApplyMergeOperation, IntersectionAndExclusion) {
  TOutlineElements inter(nullptr);
  AddC(inter, Reversed(SquarePoints(0, 0, 40, 40)));
  AddC(inter, Reversed(SquarePoints(20, 20, 60, 60)));
  ApplyMergeOperation(inter, Select({1}), TMSIOperation::opIntersection, 0);
  ASSERT_EQ(inter.Count(), 1);
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(inter.ElementAsPath(0, p));
  EXPECT_NEAR(FormatArea(p->Contour()), 400, 1e-9);

  TOutlineElements xorList(nullptr);
  AddC(xorList, Reversed(SquarePoints(0, 0, 40, 40)));
  AddC(xorList, Reversed(SquarePoints(20, 20, 60, 60)));
  ApplyMergeOperation(xorList, Select({1}), TMSIOperation::opExclusion, 0);
  double area = 0;
  for (int i = 0; i < xorList.Count(); ++i) {
    ASSERT_TRUE(xorList.ElementAsPath(i, p));
    area += FormatArea(p->Contour());
  }
  EXPECT_NEAR(area, 2 * 1600 - 2 * 400, 1e-9);
}

TEST(ApplyMergeOperation, DisjointIntersectionAndEmptySubjectChangeNothing) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 10, 10));
  AddQ(list, SquarePoints(50, 50, 60, 60));
  ApplyMergeOperation(list, Select({1}), TMSIOperation::opIntersection, 0);
  EXPECT_EQ(list.Count(), 2);
  ApplyMergeOperation(list, Select({}), TMSIOperation::opUnion, 0);
  EXPECT_EQ(list.Count(), 2);
  // Everything selected: no unselected subject for a subtraction.
  ApplyMergeOperation(list, Select({0, 1}), TMSIOperation::opSubtraction, 0);
  EXPECT_EQ(list.Count(), 2);
}

// A union of contours that meet nowhere gives them back point for point:
// the elements are left as they were, the same objects in their order, so
// the edit changes nothing of the glyph (nor of its hints).
TEST(ApplyMergeOperation, AUnionOfContoursThatMeetNowhereLeavesThem) {
  TOutlineElements list(nullptr);
  TOutlinePath* first = AddQ(list, SquarePoints(0, 0, 10, 10));
  TOutlinePath* third = AddQ(list, SquarePoints(100, 0, 110, 10));
  TOutlinePath* second = AddQ(list, SquarePoints(50, 0, 60, 10));
  ApplyMergeOperation(list, Select({0, 2}), TMSIOperation::opUnion, 0);
  ASSERT_EQ(list.Count(), 3);
  std::vector<TOutlinePath*> after(3, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.ElementAsPath(i, after[static_cast<size_t>(i)]));
  EXPECT_EQ(after, (std::vector<TOutlinePath*>{first, third, second}));
  // Two of them overlapping: rebuilt, after the one not selected.
  AddQ(list, SquarePoints(55, 5, 70, 20));
  ApplyMergeOperation(list, Select({2, 3}), TMSIOperation::opUnion, 0);
  ASSERT_EQ(list.Count(), 3);
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(list.ElementAsPath(2, p));
  EXPECT_EQ(qmtest::OnCurveRing(p->Contour()).size(), 8u);
  EXPECT_NEAR(FormatArea(p->Contour()), 100 + 225 - 25, 1e-9);
}

// The rebuilt contour's zeros are zeros: a minus zero is another value in
// what the outline stores, so an undo step or a save would see a change.
TEST(ApplyMergeOperation, ARebuiltContourHasNoMinusZeros) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 20, 20));
  AddQ(list, SquarePoints(10, 10, 30, 30));
  ApplyMergeOperation(list, Select({0, 1}), TMSIOperation::opUnion, 0);
  ASSERT_EQ(list.Count(), 1);
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(list.ElementAsPath(0, p));
  int zeros = 0;
  for (int i = 0; i < p->Contour().Count(); ++i)
    for (const double v : {p->Contour()[i]->Coordinate.X, p->Contour()[i]->Coordinate.Y})
      if (v == 0) {
        ++zeros;
        EXPECT_FALSE(std::signbit(v)) << "point " << i;
      }
  EXPECT_GT(zeros, 0);
}

TEST(ApplyMergeOperation, MixedKindsBecomeCubic) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 20, 20));
  AddC(list, Reversed(SquarePoints(10, 10, 30, 30)));
  ApplyMergeOperation(list, Select({0, 1}), TMSIOperation::opUnion, 0);
  ASSERT_EQ(list.Count(), 1);
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(list.ElementAsPath(0, p));
  EXPECT_EQ(p->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_NEAR(FormatArea(p->Contour()), 700, 1e-9);
}

TEST(ApplyMergeOperation, ImpliedPointsComeBackImplied) {
  // A TrueType circle of four off-curve points united with a far square.
  TOutlineElements list(nullptr);
  AddQ(list, {{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}});
  AddQ(list, SquarePoints(300, 0, 310, 10));
  ApplyMergeOperation(list, Select({0, 1}), TMSIOperation::opUnion, 0);
  ASSERT_EQ(list.Count(), 2);
  TOutlinePath* p = nullptr;
  ASSERT_TRUE(list.ElementAsPath(0, p));
  const std::vector<TPt> pts = qmtest::PointsOf(p->Contour());
  ASSERT_EQ(pts.size(), 4u);
  for (const TPt& pt : pts) EXPECT_FALSE(pt.On);
}

TEST(ApplyMergeOperation, EngineErrorsLeaveTheElementsAlone) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 1e16, 1e16));
  AddQ(list, SquarePoints(10, 10, 30, 30));
  EXPECT_THROW(ApplyMergeOperation(list, Select({0, 1}), TMSIOperation::opUnion, 0), merge::EMergeError);
  EXPECT_EQ(list.Count(), 2);
}

TEST(CollectClosedPathContours, ByMembershipSkippingOpenPathsAndComponents) {
  TOutlineElements list(nullptr);
  AddQ(list, SquarePoints(0, 0, 10, 10));
  AddQ(list, {{0, 0}, {5, 5}}, false);
  list.AddComponent();
  AddQ(list, SquarePoints(0, 0, 10, 10));
  std::vector<TOutlinePath*> out;
  CollectClosedPathContours(list, {true, true, true, false}, true, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], list[0]->AsPath());
  out.clear();
  CollectClosedPathContours(list, {true}, false, out);  // missing entries count as unselected
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], list[3]->AsPath());
}

}  // namespace
}  // namespace qm
