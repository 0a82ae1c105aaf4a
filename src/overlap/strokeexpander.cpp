/*
 * Carries a glyph path through stroke expansion and back: the path becomes line, quadratic and
 * cubic segments, the pipeline builds the stroke, and the resulting contours return as point lists
 * in the requested curve kind. Expand drives these steps and appends to the caller's result,
 * leaving it unchanged when the input can't be used.
 */
#include "overlap/strokeexpander.h"

#include "geometry/outlinecontours.conversion.h"
#include "overlap/strokeexpand.envelope.h"
#include "overlap/strokeexpand.pipeline.h"

namespace qm {

using merge::TCurveSegment;
using merge::TCurveSegments;
using merge::TMergePoint;
using merge::TSegmentKind;

namespace {

struct TStrokePathPoint {
  TMergePoint Coord;
  bool OnCurve = false;
};

}  // namespace

// Works in two passes: the first writes out the on-curve points that TrueType quadratics leave
// implied, the second walks the points and emits a segment for each complete run.
std::unique_ptr<merge::TContour> PathToMergeContour(const TContour& aContour) {
  const int n = aContour.Count();
  if (n < 2) return nullptr;
  const bool closed = aContour.Closed();
  std::vector<TStrokePathPoint> pts;
  for (int i = 0; i < n; ++i) {
    const TTrueTypePoint* p = aContour[i];
    pts.push_back({{p->Coordinate.X, p->Coordinate.Y}, p->OnCurve});
    if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF || p->OnCurve) continue;
    // On an open path the last point has no successor, so only closed contours wrap round to the
    // first point here.
    if (i + 1 >= n && !closed) continue;
    // Two off-curve neighbours such as (0, 10) and (10, 10) get an on-curve point at (5, 10)
    // between them.
    const TTrueTypePoint* q = aContour[(i + 1) % n];
    if (!q->OnCurve)
      pts.push_back({{(p->Coordinate.X + q->Coordinate.X) * 0.5, (p->Coordinate.Y + q->Coordinate.Y) * 0.5}, true});
  }
  const int m = static_cast<int>(pts.size());
  if (m < 2) return nullptr;
  // Segments can only start on the curve, so the walk begins at the first such point, even if a
  // closed contour's list opens with a control point.
  int first = -1;
  for (int i = 0; i < m && first < 0; ++i)
    if (pts[static_cast<size_t>(i)].OnCurve) first = i;
  if (first < 0) return nullptr;
  // The index wraps for open paths too, so the limit checks in the walk are what keep an open path
  // from running on to its start.
  auto at = [&](int i) -> const TStrokePathPoint& { return pts[static_cast<size_t>(i % m)]; };
  // Open paths walk to their last point; closed ones back to the start.
  const int limit = closed ? first + m : m - 1;
  TCurveSegments segments;
  int k = first;
  const bool quadratic = aContour.BezierCurve() == TBezierCurve::bcQuadraticTTF;
  while (k < limit) {
    if (!at(k).OnCurve) {  // an off-curve point where a segment should start
      ++k;
      continue;
    }
    if (at(k + 1).OnCurve) {
      if (k + 1 > limit) break;
      segments.push_back(TCurveSegment::Line(at(k).Coord, at(k + 1).Coord));
      k += 1;
    } else if (quadratic) {
      // A curve that lacks its remaining points before the limit is dropped, and the walk ends.
      if (k + 2 > limit) break;
      segments.push_back(TCurveSegment::Quadratic(at(k).Coord, at(k + 1).Coord, at(k + 2).Coord));
      k += 2;
    } else {
      if (k + 3 > limit) break;
      segments.push_back(TCurveSegment::Cubic(at(k).Coord, at(k + 1).Coord, at(k + 2).Coord, at(k + 3).Coord));
      k += 3;
    }
  }
  if (segments.empty()) return nullptr;
  return std::make_unique<merge::TContour>(0, std::move(segments), closed);
}

std::unique_ptr<TContour> MergeContourToPath(const merge::TContour* aContour, TBezierCurve aBezierCurve) {
  if (aContour == nullptr || aContour->SegmentCount() == 0) return nullptr;
  TBezierCurve working = aBezierCurve;
  const int kind = ContourCurveKind(aContour);
  // The segments' own kind takes precedence over the requested one while points are written; only
  // a contour of lines starts out in the requested kind.
  if (kind == 2) working = TBezierCurve::bcCubicCFF;
  if (kind == 1) working = TBezierCurve::bcQuadraticTTF;
  auto result = std::make_unique<TContour>(working);
  for (const TCurveSegment& s : aContour->Segments()) {
    // The end point isn't written, because the next segment, or the first one in a closed contour,
    // starts there.
    result->AddNewPointDouble(s.P0.X, s.P0.Y, true);
    if (s.Kind == TSegmentKind::skQuadratic) {
      if (working == TBezierCurve::bcCubicCFF) {
        // Only a contour that mixes in cubics gets here. The quadratic is raised to an identical
        // cubic: (0, 0), (30, 60), (60, 0) gets the control points (20, 40) and (40, 40).
        const TMergePoint c1 = (s.P0 + s.P1 * 2.0) * (1.0 / 3.0);
        const TMergePoint c2 = (s.P2 + s.P1 * 2.0) * (1.0 / 3.0);
        result->AddNewPointDouble(c1.X, c1.Y, false);
        result->AddNewPointDouble(c2.X, c2.Y, false);
      } else {
        result->AddNewPointDouble(s.P1.X, s.P1.Y, false);
      }
    } else if (s.Kind == TSegmentKind::skCubic) {
      result->AddNewPointDouble(s.P1.X, s.P1.Y, false);
      result->AddNewPointDouble(s.P2.X, s.P2.Y, false);
    }
  }
  result->SetClosed(aContour->Closed());
  // The union returns outer boundaries counter-clockwise, the PostScript
  // direction. A quadratic contour takes the TrueType direction, so that a
  // stroke never cancels the other contours of its glyph where they overlap;
  // the kind conversion below turns the direction with the kind.
  if (working == TBezierCurve::bcQuadraticTTF) result->ChangeDirection();
  if (working != aBezierCurve) SetBezierCurve(*result, aBezierCurve, 0.5);
  return result;
}

void TStrokeExpander::Expand(const TContour* aContour, const TStrokeAttrs& aAttrs, TBezierCurve aBezierCurve,
                             TOutlineContours* aResult) {
  if (aContour == nullptr || aContour->Count() < 2 || aResult == nullptr || aAttrs.Width < 0.1) return;
  // Resolving must come before the pipeline, which uses Height and MiterLimit as they are.
  const TStrokeAttrs attrs = ResolvedStrokeAttrs(aAttrs);
  const std::unique_ptr<merge::TContour> path = PathToMergeContour(*aContour);
  if (!path) return;
  const std::unique_ptr<TStrokeDebugSnapshot> snapshot = RunStrokePipeline(*path, attrs);
  if (!snapshot || snapshot->Rebuilt == nullptr) return;
  for (const auto& c : *snapshot->Rebuilt) {
    std::unique_ptr<TContour> outline = MergeContourToPath(c.get(), aBezierCurve);
    if (outline && outline->Count() > 0) aResult->Add(std::move(outline));
  }
}

// A centred stroke with equal width and height and round caps; the remaining attributes are the
// defaults, and the input checks are left to the other overload.
void TStrokeExpander::Expand(const TContour* aContour, double aWidth, TBezierCurve aBezierCurve,
                             TOutlineContours* aResult) {
  TStrokeAttrs attrs = TStrokeAttrs::Default();
  attrs.Width = aWidth;
  attrs.Height = aWidth;
  attrs.Pos = 0;
  attrs.CapStart = TCapKind::ckRound;
  attrs.CapEnd = TCapKind::ckRound;
  Expand(aContour, attrs, aBezierCurve, aResult);
}

}  // namespace qm
