/*
 * Thickens or thins an outline by shifting its edges sideways, and turns a contour into a stroke
 * that runs out and back. The shift builds a temporary contour from the crossings of neighbouring
 * shifted edges and splits a corner that would shoot out too far into a flagged pair of bevel
 * points. A walk over its segments then rebuilds the caller's contour, replacing a bevel by the
 * crossing of the segments around it where they cross. The temporary contour is rotated for that
 * walk, so the old first point is tracked and put back in front at the end.
 */
#include "geometry/outlinecontours.thickness.h"

#include <cmath>
#include <vector>

#include "geometry/geometry.bezier.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.editing.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;
constexpr TTrueTypePointFlag kBevel = TTrueTypePointFlag::ttpfCustom;
// Tells the second point of a bevel pair from the first while the contour is
// rebuilt; the rebuilt points carry no flags.
constexpr TTrueTypePointFlag kBevelSecond = TTrueTypePointFlag::ttpfCornerEnd;

// The angle is in degrees: 0 gives (-SX, 0) and 90 gives (0, SY), so the two sizes act separately
// on the horizontal and the vertical shift.
TCoordinatePoint Offset(double aAngle, double SX, double SY) {
  const double a = aAngle * kDegToRad;
  return {-SX * std::cos(a), SY * std::sin(a)};
}

// The walk state of the corner repair: the rebuilt contour and where the
// point that should stay first ended up.
struct TFixCornersWalk {
  TContourFixCorners* Visitor = nullptr;
  int AnchorIndex = 0;     // the temporary contour's index whose point comes first
  int AnchorOutput = -1;  // where it (or what replaced it) was appended
};

void AppendOn(TContour& c, const TCoordinatePoint& p) { c.AddNewCoordinatePoint(p, true); }
void AppendOff(TContour& c, const TCoordinatePoint& p) { c.AddNewCoordinatePoint(p, false); }

// The crossing of S with M, appended as the rebuilt points from S's start on;
// false when they do not cross (or the pair of kinds is not tested).
bool AppendCrossing(TContour& out, const TContourSegment& S, const TContourSegment& M, int& aCrossingIndex) {
  // Nothing is appended until a crossing is certain, so after false the caller can still copy S as
  // usual. On success the output ends with what remains of M's handles; M's end point follows as
  // the start of the next segment.
  const TSegmentType ts = S.SegmentType, tm = M.SegmentType;
  const bool lineS = ts == TSegmentType::stLine, lineM = tm == TSegmentType::stLine;
  if (lineS && lineM) {
    TCoordinatePoint x;
    if (!TIntersecting::IntersectingLines(S.ToLine(), M.ToLine(), nullptr, x)) return false;
    AppendOn(out, S.Point1());
    aCrossingIndex = out.Count();
    AppendOn(out, x);
    return true;
  }
  if (lineS || lineM) {
    const TContourSegment& curve = lineS ? M : S;
    const TLineDouble line = (lineS ? S : M).ToLine();
    TIntersectingLineBezier found;
    if (curve.SegmentType == TSegmentType::stQuadratic)
      TIntersecting::IntersectingBezierWithDoubleLine(curve.ToBezierRecQuadratic(), line, nullptr, nullptr, found);
    else if (curve.SegmentType == TSegmentType::stCubic)
      TIntersecting::IntersectingBezierCubicWithDoubleLine(curve.ToBezierRecCubic(), line, nullptr, nullptr, found);
    else
      return false;
    if (!found.FoundIt()) return false;
    // When line and curve meet more than once, the first match decides.
    const double t = found.Match[0].CrossT;
    AppendOn(out, S.Point1());
    // S keeps its part before the crossing and M its part after it. The split point is q[2], with
    // q[1] in the left half and q[3] in the right; a half that is straight loses its handle and
    // becomes a line.
    if (curve.SegmentType == TSegmentType::stQuadratic) {
      const TQuadraticSplitPoints q = QuadraticSplit(curve.ToBezierRecQuadratic(), t);
      if (lineS) {
        aCrossingIndex = out.Count();
        AppendOn(out, q[2]);
        if (!TIntersecting::QuadraticRightHalfIsLine(q)) AppendOff(out, q[3]);
      } else {
        if (!TIntersecting::QuadraticLeftHalfIsLine(q)) AppendOff(out, q[1]);
        aCrossingIndex = out.Count();
        AppendOn(out, q[2]);
      }
    } else {
      // In a cubic split the crossing is q[3]; q[1] and q[2] are the handles before it, q[4] and
      // q[5] those after it.
      const TCubicSplitPoints q = CubicSplit(curve.ToBezierRecCubic(), t);
      if (lineS) {
        aCrossingIndex = out.Count();
        AppendOn(out, q[3]);
        if (!TIntersecting::CubicRightHalfIsLine(q)) {
          AppendOff(out, q[4]);
          AppendOff(out, q[5]);
        }
      } else {
        if (!TIntersecting::CubicLeftHalfIsLine(q)) {
          AppendOff(out, q[1]);
          AppendOff(out, q[2]);
        }
        aCrossingIndex = out.Count();
        AppendOn(out, q[3]);
      }
    }
    return true;
  }
  TIntersectingBeziers found;
  if (ts == TSegmentType::stQuadratic && tm == TSegmentType::stQuadratic)
    TIntersecting::IntersectingBeziers(S.ToBezierRecQuadratic(), M.ToBezierRecQuadratic(), nullptr, nullptr, found);
  else if (ts == TSegmentType::stCubic && tm == TSegmentType::stCubic)
    TIntersecting::IntersectingBeziersCubic(S.ToBezierRecCubic(), M.ToBezierRecCubic(), nullptr, nullptr, found);
  else
    return false;
  if (!found.FoundIt()) return false;
  // Each curve has its own parameter for the same crossing: S is cut at t1 and M at t2. The shared
  // node is taken from S's split and appended once.
  const double t1 = found.Match[0].CrossT1, t2 = found.Match[0].CrossT2;
  AppendOn(out, S.Point1());
  if (ts == TSegmentType::stQuadratic) {
    const TQuadraticSplitPoints qs = QuadraticSplit(S.ToBezierRecQuadratic(), t1);
    if (!TIntersecting::QuadraticLeftHalfIsLine(qs)) AppendOff(out, qs[1]);
    aCrossingIndex = out.Count();
    AppendOn(out, qs[2]);
    const TQuadraticSplitPoints qm = QuadraticSplit(M.ToBezierRecQuadratic(), t2);
    if (!TIntersecting::QuadraticRightHalfIsLine(qm)) AppendOff(out, qm[3]);
  } else {
    const TCubicSplitPoints qs = CubicSplit(S.ToBezierRecCubic(), t1);
    if (!TIntersecting::CubicLeftHalfIsLine(qs)) {
      AppendOff(out, qs[1]);
      AppendOff(out, qs[2]);
    }
    aCrossingIndex = out.Count();
    AppendOn(out, qs[3]);
    const TCubicSplitPoints qm = CubicSplit(M.ToBezierRecCubic(), t2);
    if (!TIntersecting::CubicRightHalfIsLine(qm)) {
      AppendOff(out, qm[4]);
      AppendOff(out, qm[5]);
    }
  }
  return true;
}

void FixCornersSegment(const TContourSegment& S, void* aData, bool& /*Abort*/) {
  auto* walk = static_cast<TFixCornersWalk*>(aData);
  TContourFixCorners* v = walk->Visitor;
  TContour& out = *v->Contour;
  // A repaired corner has already written the bevel edge and the segment after it, so both are
  // passed over.
  if (v->SkipCount >= 1) {
    --v->SkipCount;
    return;
  }
  // S ends in the first point of a bevel pair, which makes N the bevel edge and M the segment that
  // leaves the second point.
  if (S.FlagsLast.Contains(kBevel) && !S.FlagsLast.Contains(kBevelSecond)) {
    const TContourSegment N = S.GetNextSegment();
    const TContourSegment M = N.GetNextSegment();
    // Only a bevel the walk reaches in order is repaired: one that wraps past
    // the walk's start would be rebuilt twice.
    const bool inOrder = N.FirstIndex > S.FirstIndex && M.FirstIndex > N.FirstIndex;
    // Read before AppendCrossing extends the output, because this is where the start of S will
    // land.
    const int before = out.Count();
    int crossing = -1;
    if (inOrder && AppendCrossing(out, S, M, crossing)) {
      if (S.FirstIndex == walk->AnchorIndex) walk->AnchorOutput = before;
      // Both bevel points give way to the crossing, so it also takes over the role of an anchor
      // that was one of them.
      if (N.FirstIndex == walk->AnchorIndex || M.FirstIndex == walk->AnchorIndex) walk->AnchorOutput = crossing;
      v->SkipCount = 2;
      return;
    }
  }
  // From here a segment adds its start and its handles but not its end, which the next segment
  // adds. A bevel that was not repaired passes through here too and remains as a flat edge.
  if (S.FirstIndex == walk->AnchorIndex) walk->AnchorOutput = out.Count();
  switch (S.SegmentType) {
    case TSegmentType::stPoint:
    case TSegmentType::stLine: AppendOn(out, S.Point1()); break;
    case TSegmentType::stQuadratic:
      // A virtual start is left out, because two neighbouring off-curve points of a quadratic
      // contour imply the node between them.
      if (!S.FirstPointVirtual()) AppendOn(out, S.Point1());
      AppendOff(out, S.Point2());
      break;
    case TSegmentType::stCubic:
      AppendOn(out, S.Point1());
      AppendOff(out, S.Point2());
      AppendOff(out, S.Point3());
      break;
    default: break;
  }
}

}  // namespace

void ChangeThickness(TContour& aContour, int SizeX, int SizeY) {
  const int n0 = aContour.Count();
  if (n0 == 0) return;
  // Serves as the yardstick for overlong corners; sizes 10 and 10 give 14.14.
  const double len = std::sqrt(double(SizeX) * SizeX + double(SizeY) * SizeY);
  double SX = SizeX, SY = SizeY;
  // Cubic contours run the other way round: their outer side is the other side.
  if (aContour.BezierCurve() == TBezierCurve::bcCubicCFF) {
    SX = -SX;
    SY = -SY;
  }
  aContour.InitFlags();
  InsertVirtuals(aContour);

  TContour temp(aContour.BezierCurve());
  // Counted again, because InsertVirtuals can add points.
  const int n = aContour.Count();
  for (int i = 0; i < n; ++i) {
    const TTrueTypePoint* prev = aContour.PointBefore(i);
    const TTrueTypePoint* cur = aContour.Items(i);
    const TTrueTypePoint* next = aContour.PointAfter(i);
    const TCoordinatePoint pc = cur->Coordinate;
    const double a1 = CoordinateAngleTo(prev->Coordinate, pc);
    const TCoordinatePoint o1 = Offset(a1, SX, SY);
    const TLineDouble L1{prev->Coordinate.Add(o1), pc.Add(o1)};
    const double a2 = CoordinateAngleTo(pc, next->Coordinate);
    // This value stands when both edges run in nearly the same direction, since their shifted
    // lines are then parallel and have no usable crossing.
    TCoordinatePoint X = pc.Add(o1);
    bool tooLong = false;
    TLineDouble L2{};
    if (std::abs(a1 - a2) > 0.01) {
      const TCoordinatePoint o2 = Offset(a2, SX, SY);
      L2 = {pc.Add(o2), next->Coordinate.Add(o2)};
      TIntersecting::IntersectingFullLines(L1, L2, X);
      const double m = CoordinateDistance(pc, X);
      const double d1 = CoordinateDistance(X, TIntersecting::ClosestPointOnLine(L1, pc));
      const double d2 = CoordinateDistance(X, TIntersecting::ClosestPointOnLine(L2, pc));
      // With both sizes 10 the limits are 28.28 and 84.85. A corner shifted by 30 lies 28.28 from
      // each foot, which sums to 86.57, and is cut; one shifted by 29 sums to 83.44 and stays
      // pointed.
      tooLong = GreaterValue(m, 2 * len) && GreaterValue(m + d1 + d2, 6 * len);
    }
    if (tooLong && cur->OnCurve) {
      // The two points are the feet of the old corner on its shifted edges. Only the second
      // carries kBevelSecond, which lets the walk recognise where a bevel begins.
      temp.AddNewCoordinatePoint(TIntersecting::ClosestPointOnLine(L1, pc), true, {kBevel});
      temp.AddNewCoordinatePoint(TIntersecting::ClosestPointOnLine(L2, pc), true, {kBevel, kBevelSecond});
    } else if (tooLong) {
      // A handle cannot be split in two without changing its curve, so it stays a single point,
      // moved by the first edge's offset, or against it when the angles differ by 90 or more.
      temp.AddNewCoordinatePoint(std::abs(a1 - a2) < 90 ? pc.Add(o1) : pc.Subtract(o1), false, cur->Flags);
    } else {
      temp.AddNewCoordinatePoint(X, cur->OnCurve, cur->Flags);
    }
  }

  // The loop above reads the old neighbours of every point, so the contour can be emptied only
  // now.
  aContour.Clear();
  // The walk starts where the plain walk would (the first on-curve point),
  // moved on past bevel points so that no bevel straddles the walk's start.
  const int count = temp.Count();
  int first = 0;
  while (first < count && !temp.Items(first)->OnCurve) ++first;
  if (first == count) {  // no segment to walk (a ring of handles): keep the offset points
    aContour.AddFromContour(temp);
    for (TTrueTypePoint* p : aContour) p->Flags = {};
    return;
  }
  // Remains the starting point when every on-curve point belongs to a bevel.
  int start = first;
  for (int k = 0; k < count; ++k) {
    const TTrueTypePoint* p = temp.Items((first + k) % count);
    if (p->OnCurve && !p->Flags.Contains(kBevel)) {
      start = (first + k) % count;
      break;
    }
  }
  temp.SetFirstPoint(start);

  TContourFixCorners visitor;
  visitor.Contour = &aContour;
  TFixCornersWalk walk;
  walk.Visitor = &visitor;
  // Converts the old first point into an index of the rotated contour: with 10 points, first 0 and
  // start 2 it is now at 8.
  walk.AnchorIndex = (first - start + count) % count;
  temp.IterateSegments(FixCornersSegment, &walk);
  // An output index of 0 needs no rotation, and -1 means that the anchor was not written.
  if (walk.AnchorOutput > 0) aContour.SetFirstPoint(walk.AnchorOutput);
}

void PerformDoubleStroke(TContour& aContour) {
  const int n = aContour.Count();
  if (n <= 2) return;
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  if (!aContour.Closed()) {
    if (cubic && (!aContour.First()->OnCurve || !aContour.Last()->OnCurve)) return;
    // Open points A B C D become A B C D C B. The turning points are not repeated, and n was read
    // beforehand, so the added copies are not walked themselves.
    for (int i = n - 2; i >= 1; --i) aContour.AddCopy(*aContour.Items(i));
  } else {
    if (cubic && !aContour.First()->OnCurve) return;
    // Closed points A B C D become A B C D A D C B: the first point is repeated to complete the
    // way out before the way back begins.
    aContour.AddCopy(*aContour.First());
    for (int i = n - 1; i >= 1; --i) aContour.AddCopy(*aContour.Items(i));
  }
}

}  // namespace qm
