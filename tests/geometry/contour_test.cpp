/*
 * Exercises TContour end to end: walking its segments, writing SVG path data, saving and loading
 * its two binary forms, and editing its point list. Each test builds small contours from literal
 * point lists, mostly through Quadratic and Cubic, which return an owning pointer to a closed
 * contour unless told otherwise. Segments and Xs then flatten a contour into plain vectors, so
 * that order and count can be compared directly. Several tests run a chain of edits on one
 * contour, so their later expectations depend on the earlier calls and the steps cannot be
 * reordered.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "geometry/contourbuilder.h"
#include "geometry/outlinecontours.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::BuildContour;
using qmtest::Bytes;
using qmtest::Cubic;
using qmtest::Hex;
using qmtest::Quadratic;
using qmtest::TPt;

namespace {

// Copies each reported segment, so the result can be inspected after the walk ends. The callback
// leaves the abort flag alone and needs no user data, hence the nullptr.
std::vector<TContourSegment> Segments(const TContour& c) {
  std::vector<TContourSegment> result;
  c.IterateSegments([&](const TContourSegment& s, void*, bool&) { result.push_back(s); }, nullptr);
  return result;
}

// X coordinates of the points, for order checks.
std::vector<double> Xs(const TContour& c) {
  std::vector<double> xs;
  for (const TTrueTypePoint* p : c) xs.push_back(p->Coordinate.X);
  return xs;
}

// Expected flags of a segment end that lies at an implied midpoint and not at a stored point. It
// is compared for equality, so an extra flag on such an end fails the test too.
const TTrueTypePointFlags kVirtualOnly{TTrueTypePointFlag::ttpfVirtual};

}  // namespace

TEST(ContourSegments, LinesAndQuadraticsWithExplicitAndImpliedPoints) {
  // on, off, off, on, on: a quadratic to an implied midpoint, one from it,
  // a line and the closing line.
  auto c = Quadratic({{0, 0, true}, {10, 10, false}, {20, 10, false}, {30, 0, true}, {30, -10, true}});
  const auto s = Segments(*c);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].SegmentType, TSegmentType::stQuadratic);
  // The midpoint of the two neighbouring off-curve points: ((10 + 20) / 2, (10 + 10) / 2) = (15,
  // 10).
  EXPECT_EQ(s[0].Point3(), (TCoordinatePoint{15, 10}));
  EXPECT_EQ(s[0].FlagsLast, kVirtualOnly);
  // An implied end has no index of its own, so the segment reports the off-curve point before it.
  // The next segment starts from that same index 1, which keeps the chain of indices unbroken.
  EXPECT_EQ(s[0].LastIndex, 1);
  EXPECT_TRUE(s[0].fIsFirst);
  EXPECT_EQ(s[1].SegmentType, TSegmentType::stQuadratic);
  EXPECT_EQ(s[1].Point1(), (TCoordinatePoint{15, 10}));
  EXPECT_EQ(s[1].FlagsFirst, kVirtualOnly);
  EXPECT_EQ(s[1].FirstIndex, 1);
  EXPECT_EQ(s[1].LastIndex, 3);
  EXPECT_EQ(s[2].SegmentType, TSegmentType::stLine);
  EXPECT_EQ(s[3].SegmentType, TSegmentType::stLine);
  // The closing line runs from point 4 back to the start, so its last index wraps to 0 and does
  // not become 5.
  EXPECT_EQ(s[3].LastIndex, 0);
  EXPECT_TRUE(s[3].fIsLast);
  EXPECT_FALSE(s[2].fIsLast);
  for (size_t i = 1; i < s.size(); ++i) EXPECT_FALSE(s[i].fIsFirst);

  // Open: the closing line is not reported.
  c->SetClosed(false);
  // What remains is the two quadratics and the line from point 3 to point 4.
  EXPECT_EQ(Segments(*c).size(), 3u);
}

TEST(ContourSegments, RingOfOffCurvePointsHasOneCurvePerPoint) {
  auto c = Quadratic({{0, 0, false}, {10, 0, false}, {10, 10, false}, {0, 10, false}});
  const auto s = Segments(*c);
  ASSERT_EQ(s.size(), 4u);
  for (const TContourSegment& seg : s) {
    EXPECT_EQ(seg.SegmentType, TSegmentType::stQuadratic);
    EXPECT_EQ(seg.FlagsFirst, kVirtualOnly);
    EXPECT_EQ(seg.FlagsLast, kVirtualOnly);
  }
  // The segment controlled by point 0 is the one formed at the last index.
  EXPECT_EQ(s[3].Point2(), (TCoordinatePoint{0, 0}));
  // Both ends are midpoints: (0, 10) and (0, 0) give (0, 5), and (0, 0) and (10, 0) give (5, 0).
  // The last segment thus ends where the first one, controlled by point 1, begins.
  EXPECT_EQ(s[3].Point1(), (TCoordinatePoint{0, 5}));
  EXPECT_EQ(s[3].Point3(), (TCoordinatePoint{5, 0}));
}

TEST(ContourSegments, CubicContours) {
  auto c = Cubic({{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}, {5, -5, false}});
  const auto s = Segments(*c);
  // The lone handle before the start forms no segment; it is skipped.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].SegmentType, TSegmentType::stCubic);
  // Point 4 is the end of a cubic, while a quadratic ends at its point 3.
  EXPECT_EQ(s[0].Point4(), (TCoordinatePoint{10, 0}));
  EXPECT_EQ(s[0].LastIndex, 3);

  int index = 3;  // on, off, on from here: undefined in a cubic contour
  EXPECT_EQ(c->GetSegment(index).SegmentType, TSegmentType::stUndefined);
  // The index is passed by reference and moved on. An undefined segment still advances it, here by
  // one point from 3 to 4.
  EXPECT_EQ(index, 4);
  index = 4;  // an off-curve start
  EXPECT_EQ(c->GetSegment(index).SegmentType, TSegmentType::stUndefined);
  // Indices wrap around the ring: with 5 points, -5 is point 0, where the one cubic starts.
  EXPECT_EQ(c->SegmentAtIndex(-5).SegmentType, TSegmentType::stCubic);
}

TEST(ContourSegments, SinglePointIsReportedEvenWhenOpen) {
  for (bool closed : {true, false}) {
    auto c = Quadratic({{7, 8, true}}, closed);
    const auto s = Segments(*c);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].SegmentType, TSegmentType::stPoint);
    EXPECT_TRUE(s[0].fIsFirst && s[0].fIsLast);
    EXPECT_EQ(c->ToPath(false), closed ? QString("M7 8 z") : QString("M7 8"));
  }
  // With no points there is not even a point segment, and the path is an empty string.
  TContour empty(TBezierCurve::bcQuadraticTTF);
  EXPECT_TRUE(Segments(empty).empty());
  EXPECT_EQ(empty.ToPath(true), QString());
}

TEST(ContourSegments, AbortAndRanges) {
  auto c = Quadratic({{0, 0, true}, {10, 0, true}, {10, 10, true}, {0, 10, true}});
  int calls = 0;
  c->IterateSegments([&](const TContourSegment&, void* data, bool& abort) {
    EXPECT_EQ(data, &calls);
    // The flag is written on each call and becomes true on the second. The walk ends after that
    // callback returns, so two of the four segments are seen.
    abort = ++calls == 2;
  }, &calls);
  EXPECT_EQ(calls, 2);
  std::vector<TContourSegment> part;
  // Both ends of the range are inclusive: 2 and 3 give the line from point 2 and the closing line
  // from point 3.
  c->IterateSegmentsRange(2, 3, [&](const TContourSegment& s, void*, bool&) { part.push_back(s); }, nullptr);
  ASSERT_EQ(part.size(), 2u);
  EXPECT_FALSE(part[0].fIsFirst);  // a walk that does not start at 0 has no first segment
  EXPECT_TRUE(part[1].fIsLast);
  calls = 0;
  // A start at the point count (4 points, so the last index is 3) and a range whose end lies
  // before its start both visit nothing. Neither is wrapped around the ring.
  c->IterateSegmentsRange(4, 9, [&](const TContourSegment&, void*, bool&) { ++calls; }, nullptr);
  c->IterateSegmentsRange(2, 1, [&](const TContourSegment&, void*, bool&) { ++calls; }, nullptr);
  EXPECT_EQ(calls, 0);
}

// The expected strings use relative commands in their shortest form: a repeated command letter is
// left out, and a minus sign stands in for the separating space. A closed contour gets its closing
// line written out as well as the z.
TEST(ContourPath, SvgPathData) {
  struct Case {
    const char* name;
    std::unique_ptr<TContour> contour;
    QString expected;
  };
  // Filled by push_back because a Case holds a unique_ptr and can only be moved; an initializer
  // list would have to copy it.
  std::vector<Case> cases;
  cases.push_back(
      {"closed triangle", Quadratic({{0, 0, true}, {100, 0, true}, {100, 100, true}}), "M0 0l100 0 0 100-100-100 z"});
  cases.push_back(
      {"open triangle", Quadratic({{0, 0, true}, {100, 0, true}, {100, 100, true}}, false), "M0 0l100 0 0 100"});
  // Offsets are differences of rounded coordinates; halves go to even.
  cases.push_back({"rounding", Quadratic({{0.5, 1.5, true}, {2.5, 1.5, true}}, false), "M0 2l2 0"});
  // Control and end offsets are both relative to the start of their own curve. The second curve
  // starts at (100, 0), so its control point (150, -100) becomes 50-100 and its end (0, 0) becomes
  // -100 0.
  cases.push_back({"quadratics", Quadratic({{0, 0, true}, {50, 100, false}, {100, 0, true}, {150, -100, false}}),
                   "M0 0q50 100 100 0 50-100-100 0 z"});
  cases.push_back({"quadratic after a line", Quadratic({{0, 0, true}, {10, 0, true}, {20, 10, false}, {30, 0, true}}),
                   "M0 0l10 0q10 10 20 0l-30 0 z"});
  cases.push_back({"cubic", Cubic({{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}}),
                   "M0 0c0 10 10 10 10 0l-10 0 z"});
  for (const Case& c : cases) {
    EXPECT_EQ(c.contour->ToPath(false), c.expected) << c.name;
    // The argument must make no difference for these contours.
    EXPECT_EQ(c.contour->ToPath(true), c.expected) << c.name;
  }
}

TEST(ContourStream, PlainFormIsByteExact) {
  auto c = Quadratic({{1, 2, true}, {-1, 0.5, false}}, false);
  TMemoryStream s;
  c->SaveToStream(s);
  // The header is five bytes: a zero, the curve kind, the closed flag and a 16-bit count with the
  // high byte first. Each point then takes 17 bytes: X and Y as little-endian doubles, followed by
  // the on-curve byte. The value 1.0 therefore ends in F0 3F.
  const QByteArray expected = Bytes({0, 0, 0, 0, 2}) +
                              Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40, 1}) +
                              Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0});
  EXPECT_EQ(Hex(s.Bytes()), Hex(expected));

  auto cubic = Cubic({{3, 4, true}});
  TMemoryStream s2;
  cubic->SaveToStream(s2);
  // Cubic and closed are both stored as 1, the opposite of the header above, so the two bytes are
  // seen to follow their fields.
  EXPECT_EQ(Hex(s2.Bytes().left(5)), Hex(Bytes({0, 1, 1, 0, 1})));

  TContour back(TBezierCurve::bcCubicCFF);
  back.AddNewPoint(9, 9, true);  // cleared by the load
  // Saving leaves the position at the end of the stream, so it has to be rewound before the load.
  s.SetPosition(0);
  back.LoadFromStream(s);
  EXPECT_EQ(back.BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_FALSE(back.Closed());
  ASSERT_EQ(back.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(back[i]->IsEqual(*c->Items(i)));
    // Loaded points are equal in content but are new nodes with ids of their own, unlike the
    // points made by Assign.
    EXPECT_NE(back[i]->NodeId(), c->Items(i)->NodeId());
  }
}

TEST(ContourStream, ProjectFormIsByteExactAndVersioned) {
  auto c = Cubic({{1, 2, true}});
  TMemoryStream s;
  c->SaveToProjectStream(s);
  // The count is 32 bits here, high byte first, and a point takes 18 bytes: a zero, the on-curve
  // byte, then X and Y. The on-curve byte comes before the coordinates, where the plain form has
  // it after them.
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0,
                                       0, 0x40})));
  s.SetPosition(0);
  TContour back(TBezierCurve::bcQuadraticTTF);
  // Curve kind and closed flag start out opposite to the stored values, so the checks below pass
  // only if the load replaces both.
  back.SetClosed(false);
  back.LoadFromProjectStream(s, 3);
  EXPECT_EQ(back.BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_TRUE(back.Closed());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_TRUE(back[0]->IsEqual(*c->Items(0)));

  // Version 2 has no closed byte: the count follows the curve kind, and the
  // closed flag keeps its value.
  TMemoryStream v2(Bytes({0, 0, 0, 0, 0, 1, 0, 0}) + QByteArray(8, '\0') + Bytes({0, 0, 0, 0, 0, 0, 0x24, 0x40}));
  // The load above left the contour closed. Opening it again makes a load that sets the flag
  // distinguishable from one that leaves it alone.
  back.SetClosed(false);
  back.LoadFromProjectStream(v2, 2);
  EXPECT_FALSE(back.Closed());
  ASSERT_EQ(back.Count(), 1);
  EXPECT_FALSE(back[0]->OnCurve);
  EXPECT_EQ(back[0]->Coordinate, (TCoordinatePoint{0, 10}));

  // A negative count reads no points.
  TMemoryStream negative(Bytes({0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}));
  // The count bytes FF FF FF FE are -2 as a signed number. The point left by the previous load
  // must be gone as well, so the contour ends up empty without an error.
  back.LoadFromProjectStream(negative, 3);
  EXPECT_EQ(back.Count(), 0);
}

TEST(ContourStream, DamagedStreamsRaiseBeforeAllocating) {
  struct Case {
    const char* name;
    bool project;
    QByteArray data;
  };
  // The sizes are chosen against the record lengths. The plain header has 4 of its 5 bytes, the
  // next case claims 65535 points but holds the 17 bytes of one, and the project case claims
  // 2147483647 points with 18 bytes present. The last one is a single byte short of its only
  // point.
  const std::vector<Case> cases = {
      {"plain header cut", false, Bytes({0, 0, 1, 0})},
      {"plain count beyond the data", false, Bytes({0, 0, 1, 0xFF, 0xFF}) + QByteArray(17, '\0')},
      {"plain curve kind", false, Bytes({0, 7, 1, 0, 0})},
      {"project count beyond the data", true, Bytes({0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF}) + QByteArray(18, '\0')},
      {"project point cut", true, Bytes({0, 0, 1, 0, 0, 0, 1}) + QByteArray(17, '\0')},
  };
  for (const Case& c : cases) {
    TMemoryStream s(c.data);
    TContour contour(TBezierCurve::bcQuadraticTTF);
    try {
      c.project ? contour.LoadFromProjectStream(s, 3) : contour.LoadFromStream(s);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EReadError& e) {
      EXPECT_FALSE(e.Message().isEmpty()) << c.name;
    }
    // A failed load leaves no partly read points behind.
    EXPECT_EQ(contour.Count(), 0) << c.name;
  }
}

TEST(ContourStream, PlainFormRefusesMoreThan65535Points) {
  TContour c(TBezierCurve::bcQuadraticTTF);
  // 65535 is the largest count that fits the 16-bit field of the plain form.
  for (int i = 0; i < 65535; ++i) c.AddNewPoint(i, 0, true);
  TMemoryStream ok;
  c.SaveToStream(ok);
  EXPECT_EQ(ok.Size(), 5 + 65535 * 17);
  c.AddNewPoint(0, 1, true);
  TMemoryStream s;
  EXPECT_THROW(c.SaveToStream(s), EWriteError);
  // The count is checked before the first byte is written, so a refused save leaves no partial
  // header. The test relies on this, since the same stream is used for the project form next.
  EXPECT_EQ(s.Size(), 0);
  c.SaveToProjectStream(s);  // the project form holds it
  TContour back(TBezierCurve::bcQuadraticTTF);
  s.SetPosition(0);
  back.LoadFromProjectStream(s, 3);
  EXPECT_EQ(back.Count(), 65536);
}

TEST(ContourCopy, AssignKeepsNodesAndAddFromContourMovesThem) {
  auto source = Quadratic({{0, 0, true}, {5, 5, false}}, false);
  TContour copy(TBezierCurve::bcCubicCFF);
  copy.RecommendedSwap = true;
  copy.Assign(*source);
  EXPECT_EQ(copy.BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_FALSE(copy.Closed());
  EXPECT_TRUE(copy.RecommendedSwap);  // not part of a copy
  ASSERT_EQ(copy.Count(), 2);
  // The copy has point objects of its own, but they carry the node ids of the source.
  EXPECT_NE(copy[0], source->Items(0));
  EXPECT_EQ(copy[0]->NodeId(), source->Items(0)->NodeId());

  // The address is taken before the move, so that the check on target can show the object itself
  // was handed over and not copied.
  TTrueTypePoint* moved = source->Items(1);
  TContour target(TBezierCurve::bcQuadraticTTF);
  target.AddFromContour(*source);
  EXPECT_EQ(source->Count(), 0);
  // The source gives up ownership together with its points; otherwise destroying it could free
  // objects that target now holds.
  EXPECT_FALSE(source->OwnsObjects());
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target[1], moved);
  source.reset();  // frees nothing: the points live on in target
  EXPECT_EQ(target[1]->Coordinate, (TCoordinatePoint{5, 5}));
}

TEST(ContourEdits, ChangeDirectionKeepsTheStartOfClosedContours) {
  auto closed = Quadratic({{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, true}});
  closed->ChangeDirection();
  // A closed contour is reversed around its first point, so 0 stays in front and 3, 2, 1 follow.
  // An open one has real ends, which swap, so it is simply reversed.
  EXPECT_EQ(Xs(*closed), (std::vector<double>{0, 3, 2, 1}));
  auto open = Quadratic({{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, true}}, false);
  open->ChangeDirection();
  EXPECT_EQ(Xs(*open), (std::vector<double>{3, 2, 1, 0}));
}

TEST(ContourEdits, NeighboursAndWalks) {
  auto c = Quadratic({{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}});
  // The second argument is an offset, and the sum wraps modulo the 5 points: 3 + 7 = 10 gives 0,
  // and 1 - 13 = -12 gives 3.
  EXPECT_EQ(c->PointNear(0, -1), c->Items(4));
  EXPECT_EQ(c->PointNear(3, 7), c->Items(0));
  EXPECT_EQ(c->PointNear(1, -13), c->Items(3));
  EXPECT_EQ(c->PointBefore(0), c->Items(4));
  EXPECT_EQ(c->PointAfter(4), c->Items(0));
  // The range includes both ends and runs forward through the start: 3, 4, 0, 1 are four points.
  // Indices outside the ring are wrapped first, so -1 to 6 means 4 to 1, which is 4, 0, 1.
  EXPECT_EQ(c->NumberOfPointsInRange(3, 1), 4);
  EXPECT_EQ(c->NumberOfPointsInRange(2, 2), 1);
  EXPECT_EQ(c->NumberOfPointsInRange(-1, 6), 3);

  for (int i = 0; i < 5; ++i)
    if (i != 2) c->Items(i)->MarkForDeletion();
  int index = 0;
  // Point 2 is the only one not marked, but the search starts beside it and does not count it as
  // its own neighbour. The index stops one full lap away: 2 + 5 = 7 forwards and 2 - 5 = -3
  // backwards.
  EXPECT_FALSE(c->NextNotMarkedForDeletion(2, index));
  EXPECT_EQ(index, 7);
  EXPECT_FALSE(c->PreviousNotMarkedForDeletion(2, index));
  EXPECT_EQ(index, -3);
  // Point 0 now qualifies. Forwards it is reached as 5, after the wrap, and backwards as plain 0,
  // so a caller has to wrap the index before using it.
  c->Items(0)->Flags = {};
  EXPECT_TRUE(c->NextNotMarkedForDeletion(2, index));
  EXPECT_EQ(index, 5);  // unwrapped
  EXPECT_TRUE(c->PreviousNotMarkedForDeletion(2, index));
  EXPECT_EQ(index, 0);
}

TEST(ContourEdits, StartPoints) {
  auto c = Quadratic({{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, true}});
  c->StartWithON();  // only two places are tried
  EXPECT_EQ(Xs(*c), (std::vector<double>{0, 1, 2, 3}));
  // Here the on-curve point at index 2 is within reach, whereas the one at index 3 above was not.
  // The points before it move to the end, which keeps the ring order.
  c = Quadratic({{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 0, true}});
  c->StartWithON();
  EXPECT_EQ(Xs(*c), (std::vector<double>{2, 3, 0, 1}));
  // Without any on-curve point the order stays as it is.
  c = Quadratic({{0, 0, false}, {1, 0, false}});
  c->StartWithON();
  EXPECT_EQ(Xs(*c), (std::vector<double>{0, 1}));

  // Points 0 and 1 are equally low, and the greater X wins, so the contour already starts in the
  // right place.
  c = Quadratic({{10, 0, true}, {0, 0, true}, {5, 3, true}});
  c->StartWithOnAtBottomLeft();
  EXPECT_EQ(Xs(*c), (std::vector<double>{10, 0, 5}));
  // The lowest point wins, among equal heights (after rounding) the greatest X.
  c = Quadratic({{5, 3, false}, {1, 0.4, true}, {7, -0.4, true}, {4, -1, false}});
  c->StartWithOnAtBottomLeft();
  // The heights 0.4 and -0.4 both round to 0, so X decides and 7 beats 1. The point at (4, -1) is
  // lower still but off-curve, so it cannot be the start.
  EXPECT_EQ(Xs(*c), (std::vector<double>{7, 4, 5, 1}));
}

TEST(ContourEdits, Rounding) {
  auto c = Quadratic({{0.25, 0.35, true}, {-2.5, 1.5, true}});
  c->RoundCoordinatesEx(1);
  // Halves go to the even digit: 0.25 is 2.5 tenths and becomes 0.2, while 0.35 is 3.5 tenths and
  // becomes 0.4.
  EXPECT_EQ(c->Items(0)->Coordinate, (TCoordinatePoint{0.2, 0.4}));
  EXPECT_EQ(c->Items(1)->Coordinate, (TCoordinatePoint{-2.5, 1.5}));
  // A negative number of decimals acts like zero. It does not round to thousands, which would turn
  // both coordinates into 0.
  for (int decimals : {0, -3}) {
    auto d = Quadratic({{2.5, 3.5, true}});
    d->RoundCoordinatesEx(decimals);
    EXPECT_EQ(d->Items(0)->Coordinate, (TCoordinatePoint{2, 4}));
  }
  c->RoundCoordinates();
  EXPECT_EQ(c->Items(1)->Coordinate, (TCoordinatePoint{-2, 2}));
  c->MovePoints(1.5, -1);
  EXPECT_EQ(c->Items(1)->Coordinate, (TCoordinatePoint{-0.5, 1}));
}

TEST(ContourEdits, MoveRangeTo) {
  auto c = Quadratic({{0, 0, true}, {1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}});
  const TTrueTypePoint* b = c->Items(1);
  TContour target(TBezierCurve::bcQuadraticTTF);
  c->MoveRangeTo(target, 1, 3);
  // The end index is exclusive, so 1 to 3 moves points 1 and 2.
  EXPECT_EQ(Xs(*c), (std::vector<double>{0, 3, 4}));
  EXPECT_EQ(Xs(target), (std::vector<double>{1, 2}));
  EXPECT_EQ(target[0], b);  // the same object
  // Equal indices mean an empty range, not the whole ring.
  c->MoveRangeTo(target, 2, 2);
  EXPECT_EQ(target.Count(), 2);
  // A wrapped range takes the tail and then the head, both half-open.
  c->MoveRangeTo(target, 2, 1);
  // The points were 0, 3, 4. Going from index 2 to index 1 takes the 4 at the tail, then the 0 at
  // the head, and leaves the 3.
  EXPECT_EQ(Xs(*c), (std::vector<double>{3}));
  EXPECT_EQ(Xs(target), (std::vector<double>{1, 2, 4, 0}));
  EXPECT_THROW(c->MoveRangeTo(target, 0, 5), EListError);
}

TEST(ContourEdits, InsertingPoints) {
  auto c = Quadratic({{0, 0, true}, {10, 0, true}});
  // This pointer stays usable through the insertions below: they add entries to the list and do
  // not replace the point object. Its index does change.
  TTrueTypePoint* second = c->Items(1);
  c->InsertNewCoordinatePointBefore(second, {5, 0}, false);
  c->InsertNewCoordinatePointAfter(second, {20, 0}, true);
  c->InsertNewOnCurveCoordinatePoint(0, {-5, 0});
  // An index equal to the count is valid and appends.
  c->InsertNewPointDouble(c->Count(), 30, 0, false);
  EXPECT_EQ(Xs(*c), (std::vector<double>{-5, 0, 5, 10, 20, 30}));
  EXPECT_TRUE(c->Items(0)->OnCurve);
  EXPECT_FALSE(c->Items(5)->OnCurve);
  // A point outside the contour has no position to insert at, so both calls must raise instead of
  // falling back to an end of the list.
  TTrueTypePoint stranger;
  EXPECT_THROW(c->InsertNewCoordinatePointAfter(&stranger, {0, 0}, true), EListError);
  EXPECT_THROW(c->InsertNewCoordinatePointBefore(&stranger, {0, 0}, true), EListError);
  EXPECT_THROW(c->InsertNewCoordinatePoint(7, {0, 0}, true), EListError);
  // The three refused insertions left the list untouched. Index 7 was one past the last valid
  // place, since the contour holds 6 points.
  EXPECT_EQ(c->Count(), 6);
  TTrueTypePoint* flagged = c->AddNewCoordinatePoint({1, 1}, true, {TTrueTypePointFlag::ttpfCustom});
  EXPECT_EQ(flagged->Flags, TTrueTypePointFlags{TTrueTypePointFlag::ttpfCustom});
}

TEST(ContourEdits, FlagsInitialisation) {
  auto c = Quadratic({{0, 0, true}, {1, 1, false}, {2, 0, true}, {3, 0, true}});
  // A flag unrelated to the neighbours is set first, to show that InitFlags replaces the old flags
  // and does not add to them.
  for (TTrueTypePoint* p : *c) p->Flags = {TTrueTypePointFlag::ttpfSelected};
  c->InitFlags();
  // Only on-curve points next to an off-curve one get a flag. Point 1 is off-curve itself and has
  // on-curve neighbours on both sides, so it ends up with none.
  EXPECT_EQ(c->Items(0)->Flags, TTrueTypePointFlags{TTrueTypePointFlag::ttpfNextIsOff});
  EXPECT_TRUE(c->Items(1)->Flags.IsEmpty());
  EXPECT_EQ(c->Items(2)->Flags, TTrueTypePointFlags{TTrueTypePointFlag::ttpfPrevIsOff});
  EXPECT_TRUE(c->Items(3)->Flags.IsEmpty());
  c->MarkAllOrg();
  for (const TTrueTypePoint* p : *c) EXPECT_EQ(p->Flags, TTrueTypePointFlags{TTrueTypePointFlag::ttpfOriginal});
}

TEST(ContourEdits, ImpliedAndAuxiliaryPoints) {
  auto square = Cubic({{0, 0, true}, {30, 0, true}, {30, 30, true}, {0, 30, true}});
  square->AddOffCurvesBetweenOnCurves();
  // Each of the four sides, the closing one included, gets two handles: 4 + 4 * 2 = 12 points.
  ASSERT_EQ(square->Count(), 12);
  int virtuals = 0;
  for (const TTrueTypePoint* p : *square) virtuals += p->IsVirtual() && !p->OnCurve;
  EXPECT_EQ(virtuals, 8);
  EXPECT_TRUE(square->Items(1)->Coordinate.IsEqual({10, 0}));
  EXPECT_TRUE(square->Items(2)->Coordinate.IsEqual({20, 0}));
  // Points 10 and 11 belong to the closing side from (0, 30) to (0, 0) and divide it into thirds.
  EXPECT_TRUE(square->Items(10)->Coordinate.IsEqual({0, 20}));
  EXPECT_TRUE(square->Items(11)->Coordinate.IsEqual({0, 10}));

  auto quad = Quadratic({{0, 0, true}, {10, 0, true}, {10, 10, false}});
  quad->AddOffCurvesBetweenOnCurves();
  // A quadratic contour gets one point per straight side, at its middle. Only the side from 0 to
  // 10 has on-curve points at both ends, so a single 5 is added, and unlike the cubic handles it
  // is not virtual.
  EXPECT_EQ(Xs(*quad), (std::vector<double>{0, 5, 10, 10}));
  EXPECT_FALSE(quad->Items(1)->IsVirtual());

  auto offs = Quadratic({{0, 0, true}, {10, 10, false}, {20, 10, false}, {30, 0, true}});
  offs->FixOffOff();
  ASSERT_EQ(offs->Count(), 5);
  EXPECT_TRUE(offs->Items(2)->OnCurve);
  EXPECT_EQ(offs->Items(2)->Coordinate, (TCoordinatePoint{15, 10}));
  // The two flags set this inserted midpoint apart from the contour's own points.
  EXPECT_EQ(offs->Items(2)->Flags,
            (TTrueTypePointFlags{TTrueTypePointFlag::ttpfMarkForDeletion, TTrueTypePointFlag::ttpfVirtual}));

  auto ring = Quadratic({{0, 0, false}, {10, 0, false}, {10, 10, false}});
  ring->AddOnCurvesBetweenOffCurves();
  EXPECT_EQ(ring->Count(), 6);
  EXPECT_TRUE(ring->Items(5)->OnCurve);
  // The pair of last and first point counts too: (10, 10) and (0, 0) give (5, 5), added at the
  // end. These points carry no flags, unlike those from FixOffOff.
  EXPECT_EQ(ring->Items(5)->Coordinate, (TCoordinatePoint{5, 5}));
  EXPECT_TRUE(ring->Items(5)->Flags.IsEmpty());
}

TEST(ContourEdits, ForceValidCurve) {
  auto c = Cubic({{0, 0, true}, {5, 5, false}, {10, 0, true}});
  c->ForceValidCurve();
  // A cubic needs two handles between on-curve points, so the lone one is duplicated in place.
  ASSERT_EQ(c->Count(), 4);
  EXPECT_FALSE(c->Items(1)->OnCurve);
  EXPECT_FALSE(c->Items(2)->OnCurve);
  EXPECT_EQ(c->Items(1)->Coordinate, c->Items(2)->Coordinate);
  auto three = Cubic({{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 0, true}});
  // The run of three handles gets an on-curve point, which leaves a lone
  // handle before it; the walk goes on backwards and doubles that one too.
  three->ForceValidCurve();
  // Five points, plus the inserted on-curve point and the doubled handle, make seven.
  ASSERT_EQ(three->Count(), 7);
  EXPECT_TRUE(three->Items(3)->OnCurve);
  EXPECT_EQ(three->Items(3)->Coordinate, (TCoordinatePoint{2, 2}));
  EXPECT_EQ(three->Items(1)->Coordinate, three->Items(2)->Coordinate);
  auto quad = Quadratic({{0, 0, true}, {5, 5, false}, {10, 0, true}});
  quad->ForceValidCurve();
  // One off-curve point between two on-curve points is already a complete quadratic, so nothing is
  // added.
  EXPECT_EQ(quad->Count(), 3);
}

TEST(ContourEdits, AsEllipse) {
  auto cubic = Cubic({{1, 1, true}});
  cubic->AsEllipse(0, 0, 100, 50);
  // The single point present before is discarded. Four arcs of one on-curve point and two handles
  // each make 12 points, with the on-curve ones at multiples of 3.
  ASSERT_EQ(cubic->Count(), 12);
  const std::vector<TCoordinatePoint> extremes = {{0, -50}, {-100, 0}, {0, 50}, {100, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(cubic->Items(3 * i)->OnCurve);
    EXPECT_TRUE(cubic->Items(3 * i)->Coordinate.IsEqual(extremes[static_cast<size_t>(i)])) << i;
    EXPECT_FALSE(cubic->Items(3 * i + 1)->OnCurve);
  }
  // The handles are level with the extremes, so those are the box.
  const TDoubleRect box = cubic->CalculateVisualBoundingBox();
  EXPECT_NEAR(box.Left, -100, 1e-9);
  // Bottom holds the greatest Y of the box, not the smallest.
  EXPECT_NEAR(box.Bottom, 50, 1e-9);

  auto quad = Quadratic({});
  quad->AsEllipse(50, 50, 50, 50);
  // The quadratic form uses eight arcs, so on-curve and off-curve points alternate. With centre 50
  // and radius 50, point 2 lies on the diagonal at 50 - 50 * cos 45° = 14.64, and the handles
  // beside the start are 50 * tan 22.5° = 20.71 away from X = 50.
  ASSERT_EQ(quad->Count(), 16);
  EXPECT_TRUE(quad->Items(2)->OnCurve);
  EXPECT_TRUE(quad->Items(2)->Coordinate.IsEqual({14.644660940672624, 14.644660940672624}));
  EXPECT_TRUE(quad->Items(1)->Coordinate.IsEqual({29.28932188134525, 0}));
  EXPECT_TRUE(quad->Items(15)->Coordinate.IsEqual({70.71067811865476, 0}));
}

TEST(ContourEdits, OutOfBoundsUsesRoundedCoordinates) {
  struct Case {
    double x, y;
    bool out;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The limits are those of a signed 16-bit integer, applied after rounding halves to even.
  // 32767.5 becomes 32768 and is out, while -32768.5 becomes -32768 and is still in. NaN needs
  // attention because each ordered comparison with it is false, so testing only for too small or
  // too large would let it through.
  for (const Case& c : std::vector<Case>{{32767.4, 0, false},
                                         {32767.5, 0, true},
                                         {0, -32768.5, false},
                                         {0, -32768.6, true},
                                         {32767, -32768, false},
                                         {-32768, 32767, false},
                                         {std::nan(""), 0, true},
                                         {0, std::nan(""), true},
                                         {inf, 0, true},
                                         {0, -inf, true}}) {
    // The first point is always within range, so a single bad point must be enough.
    auto contour = Quadratic({{0, 0, true}, {c.x, c.y, true}});
    EXPECT_EQ(contour->OutOfBounds(), c.out) << c.x << " " << c.y;
  }
}

TEST(ContourEdits, TransMatrixMovesEveryPoint) {
  auto c = Quadratic({{1, 2, true}, {3, 4, false}});
  // The rows are read as X' = 2X + 10 and Y' = -Y + 5, so (1, 2) becomes (12, 3).
  const TCM m = {2, 0, 10, 0, -1, 5, 0, 0, 1};
  c->TransMatrix(m);
  EXPECT_EQ(c->Items(0)->Coordinate, (TCoordinatePoint{12, 3}));
  EXPECT_EQ(c->Items(1)->Coordinate, (TCoordinatePoint{16, 1}));
  c->TransMatrixComplete(m);
  // Applied to the result of the first call: 2 * 12 + 10 = 34 and -3 + 5 = 2.
  EXPECT_EQ(c->Items(0)->Coordinate, (TCoordinatePoint{34, 2}));
}
