/*
 * Builds small contour lists by hand and checks which faults TOutlineElements finds in them and
 * how it repairs them. The checks tell by their result whether something was found and put the
 * element indexes into a selection of the caller, which Indexes turns into a vector for
 * comparison. The fixes change the list itself, so later elements move down after a deletion and
 * the tests read count and positions anew. Square gives clockwise points and Reversed turns them
 * round, which the direction tests build on.
 */
#include <gtest/gtest.h>

#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.direction.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

using qmtest::Indexes;
using Ints = std::vector<int>;

// A clockwise square as cubic points (every point on-curve).
std::vector<TPt> Square(double x0, double y0, double x1, double y1) { return SquarePoints(x0, y0, x1, y1); }

}  // namespace

// The wanted direction depends on the curve kind and on how many contours enclose the contour.
// Quadratic contours run clockwise at even depth and the other way at odd depth; for a lone cubic
// contour the convention is the opposite. In the island case the third square has depth 2, so it
// should be clockwise again and its reversed form is reported as index 2.
TEST(ElementChecks, ContourDirectionByNestingParity) {
  struct Case {
    const char* Name;
    std::vector<std::pair<TBezierCurve, std::vector<TPt>>> Paths;
    bool Closed = true;
    // Expected indexes of wrongly directed contours; an empty list also means that the check must
    // return false.
    Ints Wrong;
  };
  const TBezierCurve q = TBezierCurve::bcQuadraticTTF;
  const TBezierCurve c = TBezierCurve::bcCubicCFF;
  const std::vector<Case> cases = {
      {"quadratic clockwise", {{q, Square(0, 0, 100, 100)}}, true, {}},
      {"quadratic counter-clockwise", {{q, Reversed(Square(0, 0, 100, 100))}}, true, {0}},
      {"cubic clockwise", {{c, Square(0, 0, 100, 100)}}, true, {0}},
      {"cubic counter-clockwise", {{c, Reversed(Square(0, 0, 100, 100))}}, true, {}},
      {"ring: outer clockwise, inner counter-clockwise",
       {{q, Square(0, 0, 100, 100)}, {q, Reversed(Square(20, 20, 80, 80))}},
       true,
       {}},
      {"ring with both clockwise: the inner one",
       {{q, Square(0, 0, 100, 100)}, {q, Square(20, 20, 80, 80)}},
       true,
       {1}},
      {"island in a hole runs clockwise again",
       {{q, Square(0, 0, 100, 100)}, {q, Reversed(Square(20, 20, 80, 80))}, {q, Reversed(Square(40, 40, 60, 60))}},
       true,
       {2}},
      {"a contour crossing one and inside another is not judged",
       {{q, Square(0, 0, 200, 200)}, {q, Square(50, 50, 120, 120)}, {q, Square(100, 100, 150, 150)}},
       true,
       {}},
      {"open contours are never judged", {{q, Reversed(Square(0, 0, 100, 100))}}, false, {}},
      {"two-point contours are never judged", {{q, {{0, 0}, {100, 100}}}}, true, {}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.Name);
    TOutlineElements list(nullptr);
    for (const auto& [kind, points] : cs.Paths) list.AddPath(BuildContour(kind, points, cs.Closed));
    // The check adds to the selections it receives, so each case needs fresh ones.
    TElementSelection wrong, overlapping;
    // The result speaks of direction only: the crossing case expects false although contours 1 and
    // 2 overlap.
    EXPECT_EQ(list.CheckContourDirection(wrong, overlapping), !cs.Wrong.empty());
    EXPECT_EQ(Indexes(wrong), cs.Wrong);
  }
}

TEST(ElementChecks, OverlappingContoursAreReportedAsPairs) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, Square(0, 0, 100, 100));
  AddQuadratic(list, Square(300, 0, 400, 100));
  AddQuadratic(list, Square(50, 50, 150, 150));
  TElementSelection wrong, overlapping;
  list.CheckContourDirection(wrong, overlapping);
  // Squares 0 and 2 share the area from 50 to 100 and both are listed; square 1 lies apart.
  EXPECT_EQ(Indexes(overlapping), (Ints{0, 2}));
}

TEST(ElementFixes, CorrectContourDirectionsFromAStartIndex) {
  TOutlineElements list(nullptr);
  // The squares are 100 wide and start 200 apart, so none encloses another and all three are
  // wrong.
  for (int i = 0; i < 3; ++i) AddQuadratic(list, Reversed(Square(i * 200, 0, i * 200 + 100, 100)));
  int changes = 0;
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  // Only elements from the start index on are turned, which leaves 0 and 1 wrong for the check
  // below.
  EXPECT_TRUE(list.CorrectContourDirections(2));
  EXPECT_GT(changes, 0);
  TElementSelection wrong, overlapping;
  list.CheckContourDirection(wrong, overlapping);
  EXPECT_EQ(Indexes(wrong), (Ints{0, 1}));
  // A start index past the end changes nothing and raises no exception.
  EXPECT_FALSE(list.CorrectContourDirections(5));
  EXPECT_TRUE(list.CorrectContourDirections(0));
  TElementSelection after;  // the check adds to what it is given
  EXPECT_FALSE(list.CheckContourDirection(after, overlapping));
}

TEST(ElementFixes, MakeHollowGivesARing) {
  struct Case {
    int Size;
    double Offset;
  };
  // The offset is half the size with the fraction dropped towards zero: 5 gives 2 and -7 gives -3.
  for (const Case& c : std::vector<Case>{{20, 10}, {5, 2}, {-7, -3}}) {
    SCOPED_TRACE(c.Size);
    TOutlineElements list(nullptr);
    AddQuadratic(list, Square(0, 0, 100, 100));
    list.MakeHollow(c.Size, c.Size);
    ASSERT_EQ(list.Count(), 2);
    const TContour& outer = list[0]->AsPath()->Contour();
    const TContour& inner = list[1]->AsPath()->Contour();
    const TDoubleRect ob = outer.CalculateFullBoundingBox();
    const TDoubleRect ib = inner.CalculateFullBoundingBox();
    // Element 0 is moved outwards and element 1 inwards by the offset: for size 20 they span -10
    // to 110 and 10 to 90. A negative size swaps this, so for -7 element 0 spans 3 to 97 and
    // element 1 spans -3 to 103.
    EXPECT_NEAR(ob.Left, -c.Offset, 1e-9);
    EXPECT_NEAR(ob.Right, 100 + c.Offset, 1e-9);
    EXPECT_NEAR(ib.Left, c.Offset, 1e-9);
    EXPECT_NEAR(ib.Bottom, 100 - c.Offset, 1e-9);
    // With a negative size element 0 is the smaller contour, so the directions are checked for
    // positive sizes only.
    if (c.Size > 0) {
      EXPECT_EQ(ContourDirection(outer), TContourDirection::cdClockwise);
      EXPECT_EQ(ContourDirection(inner), TContourDirection::cdCounterClockwise);
    }
  }
  // A counter-clockwise square is turned to the convention first.
  TOutlineElements list(nullptr);
  AddQuadratic(list, Reversed(Square(0, 0, 100, 100)));
  list.MakeHollow(20, 20);
  EXPECT_EQ(ContourDirection(list[0]->AsPath()->Contour()), TContourDirection::cdClockwise);
  EXPECT_EQ(ContourDirection(list[1]->AsPath()->Contour()), TContourDirection::cdCounterClockwise);
}

TEST(ElementQueries, ElementsAtPosPutsTheInnermostFirst) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, Square(0, 0, 100, 100));
  AddQuadratic(list, Square(500, 0, 600, 100));
  AddQuadratic(list, Reversed(Square(20, 20, 80, 80)));
  TElementSelection hits;
  EXPECT_TRUE(list.ElementsAtPos({50, 50}, 0, hits, {TElementType::etPath, TElementType::etComponent}));
  // The order of the selection matters here: the inner square comes first although it was added
  // last.
  EXPECT_EQ(Indexes(hits), (Ints{2, 0}));
  EXPECT_TRUE(list.ElementsAtPos({10, 10}, 0, hits, {TElementType::etPath}));
  // The selection still held two hits from the call before, so ElementsAtPos replaces its content.
  // CheckContourDirection, in contrast, adds to it.
  EXPECT_EQ(Indexes(hits), (Ints{0}));
  EXPECT_FALSE(list.ElementsAtPos({300, 300}, 0, hits, {TElementType::etPath}));
  EXPECT_TRUE(hits.IsEmpty());
  // The point lies inside two paths, but only components are asked for.
  EXPECT_FALSE(list.ElementsAtPos({50, 50}, 0, hits, {TElementType::etComponent}));

  // Crossing contours: the shorter wins.
  TOutlineElements crossing(nullptr);
  AddQuadratic(crossing, Square(0, 0, 100, 100));
  AddQuadratic(crossing, Square(50, 50, 90, 150));
  EXPECT_TRUE(crossing.ElementsAtPos({70, 70}, 0, hits, {TElementType::etPath}));
  // Neither contour encloses the other. The second measures 2 * (40 + 100) = 280 around, the first
  // 400, so index 1 leads.
  EXPECT_EQ(Indexes(hits), (Ints{1, 0}));
}

TEST(ElementQueries, ElementsInContourCountsAllOrAny) {
  TOutlineElements list(nullptr);
  const auto frame = Quadratic(Square(-10, -10, 250, 250));
  EXPECT_TRUE(list.ElementsInContour(*frame, nullptr, true));  // an empty list lies inside
  EXPECT_FALSE(list.ElementsInContour(*frame, nullptr, false));
  AddQuadratic(list, Square(0, 0, 100, 100));
  AddQuadratic(list, Square(200, 200, 300, 300));
  TElementSelection inside;
  // The last argument chooses between all (true) and any (false). The second square reaches to
  // 300, past the frame's edge at 250, and a contour that is only partly inside does not count.
  EXPECT_FALSE(list.ElementsInContour(*frame, &inside, true));
  EXPECT_TRUE(list.ElementsInContour(*frame, &inside, false));
  EXPECT_EQ(Indexes(inside), (Ints{0}));
}

TEST(ElementChecks, DuplicatesAndIntersections) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, Square(0, 0, 100, 100));
  AddQuadratic(list, Square(0, 0, 100, 100));
  AddQuadratic(list, Square(50, 50, 150, 150));
  // The path runs along both diagonals of its box, so it crosses itself at (350, 50) and is an
  // intersecting element without any partner.
  AddQuadratic(list, {{300, 0}, {400, 100}, {400, 0}, {300, 100}});  // a bow tie
  TElementSelection duplicates;
  EXPECT_TRUE(list.CheckDuplicateContours(duplicates));
  // Only the later copy is reported, so removing what is listed keeps the first one.
  EXPECT_EQ(Indexes(duplicates), (Ints{1}));
  TElementSelection none;
  EXPECT_FALSE(list.CheckDuplicateComponents(none));

  TElementSelection elements, components;
  TCoordinateList contourPoints, componentPoints;
  EXPECT_TRUE(list.CheckIntersectingElements(elements, components, &contourPoints, &componentPoints));
  // The duplicate takes no part; the first copy is still tested.
  EXPECT_EQ(Indexes(elements), (Ints{0, 2, 3}));
  EXPECT_TRUE(components.IsEmpty());
  // Squares 0 and 2 cross where the right and upper edges of the first meet the sides of the
  // other, at (100, 50) and (50, 100).
  EXPECT_TRUE(contourPoints.HasEqual({100, 50}));
  EXPECT_TRUE(contourPoints.HasEqual({50, 100}));
  EXPECT_TRUE(contourPoints.HasEqual({350, 50}));
  EXPECT_TRUE(list.RemoveDuplicateContours());
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.RemoveDuplicateContours());
}

TEST(ElementChecks, EmptyListsFindNothing) {
  TOutlineElements list(nullptr);
  TElementSelection a, b;
  TPointSelection p, q;
  TCoordinateList points;
  EXPECT_FALSE(list.CheckContourDirection(a, b));
  EXPECT_FALSE(list.CheckIntersectingElements(a, b, &points, &points));
  EXPECT_FALSE(list.CheckDuplicateKnots(p));
  EXPECT_FALSE(list.CheckRedundantPoints(p, q, true, true, 1, 1));
  EXPECT_FALSE(list.CheckEmptyComposites(a));
  EXPECT_FALSE(list.HasOpenContours());
  EXPECT_FALSE(list.ContainsScaledComponent());
}

TEST(ElementChecks, FewPointsAndOpenContours) {
  TOutlineElements list(nullptr);
  // The elements are, in order: a path without points, one with a single point, one with two, an
  // open square and a component.
  list.AddPath(TBezierCurve::bcQuadraticTTF);
  AddQuadratic(list, {{0, 0}});
  AddQuadratic(list, {{0, 0}, {10, 10}});
  AddQuadratic(list, Square(0, 0, 10, 10), false);
  list.AddComponent();
  TElementSelection few;
  EXPECT_TRUE(list.NeedsRemoveContoursWithOneAndTwoPoints(few));
  EXPECT_EQ(Indexes(few), (Ints{0, 1, 2}));
  EXPECT_TRUE(list.HasOpenContours());
  EXPECT_TRUE(list.DeleteSinglePointContours());
  // Of five elements the empty path and the single point are gone, so the empty one counts as
  // well.
  EXPECT_EQ(list.Count(), 3);  // the two-point path stays
  EXPECT_EQ(list[0]->AsPath()->Contour().Count(), 2);
  EXPECT_TRUE(list.DeleteOpenContours());
  EXPECT_FALSE(list.HasOpenContours());
  EXPECT_FALSE(list.DeleteOpenContours());
  // The unresolved component and an empty path are invalid.
  list.AddPath(TBezierCurve::bcCubicCFF);
  list.DeleteInvalidElements();
  // The closed path with two points is what remains: few points alone do not make an element
  // invalid.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list[0]->AsPath());
}

TEST(ElementFixes, DeleteElementsChecksIndexesBeforeDeleting) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, Square(0, 0, 10, 10));
  AddQuadratic(list, Square(20, 0, 30, 10));
  TElementSelection s;
  s.AddSelection(0);
  s.AddSelection(5);
  // Index 0 is valid, yet it must survive the call: the bad index 5 is found before anything is
  // removed, so a failed call leaves the list whole.
  EXPECT_THROW(list.DeleteElements(s), EListError);
  EXPECT_EQ(list.Count(), 2);
  s.RemoveSelection(5);
  list.DeleteElements(s);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->AsPath()->Contour()[0]->Coordinate.X, 20);
}

TEST(ElementFixes, AddOverlapJoinsAtCornerStartPoints) {
  const TTrueTypePointFlags corner{TTrueTypePointFlag::ttpfCornerStart};
  {
    SCOPED_TRACE("a single flagged point");
    TOutlineElements list(nullptr);
    TOutlinePath* a = AddQuadratic(list, Square(0, 0, 10, 10));
    a->Contour()[1]->Flags = corner;
    list.AddOverlap();
    // A flagged point without a partner changes nothing, and it keeps its flag.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(a->Contour()[1]->Flags, corner);
  }
  {
    SCOPED_TRACE("two flagged points in one contour");
    TOutlineElements list(nullptr);
    TOutlinePath* a = AddQuadratic(list, Square(0, 0, 10, 10));
    a->Contour()[1]->Flags = corner;
    a->Contour()[3]->Flags = corner;
    list.AddOverlap();
    // Two flags in one contour are used up without adding points.
    EXPECT_EQ(a->Contour().Count(), 4);
    EXPECT_TRUE(a->Contour()[1]->Flags.IsEmpty());
    EXPECT_TRUE(a->Contour()[3]->Flags.IsEmpty());
  }
  {
    SCOPED_TRACE("two paths: the second is spliced in after point 1");
    TOutlineElements list(nullptr);
    TOutlinePath* a = AddQuadratic(list, {{0, 0}, {0, 10}, {10, 10}});
    TOutlinePath* b = AddQuadratic(list, {{20, 20}, {30, 20}, {30, 30}});
    TOutlinePath* c = AddQuadratic(list, {{90, 90}, {95, 90}, {95, 95}});
    a->Contour()[1]->Flags = corner;
    b->Contour()[0]->Flags = corner;
    c->Contour()[0]->Flags = corner;  // farther: not the partner
    list.AddOverlap();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], c);
    // From (0, 10) the flagged point (20, 20) is nearer than (90, 90), so b is the partner. Its
    // points go in behind point 1 of a, beginning after the flagged one and ending with it: (30,
    // 20), (30, 30), (20, 20). Then a goes on with (10, 10). The list no longer holds b, so only a
    // and c are looked at afterwards.
    ExpectSamePoints(PointsOf(a->Contour()), {{0, 0}, {0, 10}, {30, 20}, {30, 30}, {20, 20}, {10, 10}});
    EXPECT_EQ(c->Contour()[0]->Flags, corner);  // left alone: it has no partner
  }
}

TEST(ElementFixes, ForceFirstOnCurveAndContourActions) {
  TOutlineElements list(nullptr);
  TOutlinePath* p = AddQuadratic(list, {{0, 0, false}, {10, 0}, {10, 10}});
  int changes = 0;
  // The listener is attached after the path was added, so building the list is not counted.
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  list.ForceFirstOnCurve();
  EXPECT_TRUE(p->Contour()[0]->OnCurve);
  // ForceFirstOnCurve alters the contour without a signal, unlike InitContourFlags, which gives
  // exactly one here.
  EXPECT_EQ(changes, 0);
  list.InitContourFlags();
  EXPECT_EQ(changes, 1);
  TOutlineElements onlyComponents(nullptr);
  onlyComponents.AddComponent();
  int componentChanges = 0;
  onlyComponents.SetOnChange([&](TOutlineElements*) { ++componentChanges; });
  onlyComponents.InitContourFlags();  // no path: no signal
  EXPECT_EQ(componentChanges, 0);
}
