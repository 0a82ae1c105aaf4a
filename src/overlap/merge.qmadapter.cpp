/*
 * Converts outline contours, stored as points with on-curve flags, to segment-based merge contours
 * and back. On the way in, implied on-curve points of quadratic contours are inserted and their
 * keys collected. The way back uses the same key set to recognise those points and remove them
 * again where the curve still implies them. The list functions apply the single-contour
 * conversions and drop contours that come out empty.
 */
#include "overlap/merge.qmadapter.h"

#include <cmath>

namespace qm {

using merge::TCurveSegment;
using merge::TCurveSegments;
using merge::TMergePoint;

namespace {

// A point in merge coordinates, with Y already negated.
struct TExpandedPoint {
  TMergePoint Coord;
  bool OnCurve = false;
};

}  // namespace

merge::TMergeOperation MSIOperationToMergeOperation(TMSIOperation aOperation) {
  switch (aOperation) {
    case TMSIOperation::opIntersection:
      return merge::TMergeOperation::moIntersection;
    case TMSIOperation::opExclusion:
      return merge::TMergeOperation::moXor;
    case TMSIOperation::opSubtraction:
      return merge::TMergeOperation::moDifference;
    case TMSIOperation::opUnion:
      break;
  }
  return merge::TMergeOperation::moUnion;
}

// Counts in half units, because the midpoint of two whole-number coordinates can fall on a half:
// (10.5, -3) gives "21:-6".
QString ImpliedPointKey(double X, double Y) {
  // Coordinates no integer holds (damaged points) share one key that no
  // sound point can have.
  auto part = [](double v) {
    const double d = std::nearbyint(2.0 * v);
    // The bound keeps the cast to qint64 within range; a NaN fails the comparison as well and so
    // gets the question mark.
    return std::fabs(d) < 9.0e18 ? QString::number(static_cast<qint64>(d)) : QStringLiteral("?");
  };
  return part(X) + QLatin1Char(':') + part(Y);
}

std::unique_ptr<merge::TContour> QuadraticContourToMerge(const TContour& aContour, int aId,
                                                         TImpliedPointKeys* aImpliedKeys) {
  const int n = aContour.Count();
  if (n < 2) return nullptr;
  std::vector<TExpandedPoint> pts;
  pts.reserve(static_cast<size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    const TTrueTypePoint* a = aContour[i];
    const TTrueTypePoint* b = aContour[(i + 1) % n];
    pts.push_back({{a->Coordinate.X, -a->Coordinate.Y}, a->OnCurve});
    // Between off-curve points (0, 0) and (10, 20) lies the implied point (5, 10), stored as (5,
    // -10). Its key is taken before mirroring, since the way back looks it up in outline
    // coordinates.
    if (!a->OnCurve && !b->OnCurve) {
      const double mx = (a->Coordinate.X + b->Coordinate.X) * 0.5;
      const double my = (a->Coordinate.Y + b->Coordinate.Y) * 0.5;
      pts.push_back({{mx, -my}, true});
      if (aImpliedKeys != nullptr) aImpliedKeys->insert(ImpliedPointKey(mx, my));
    }
  }
  const int m = static_cast<int>(pts.size());
  // Segments must start on the curve. A contour made up of off-curve points alone starts at one of
  // its implied points.
  int first = -1;
  for (int i = 0; i < m && first < 0; ++i)
    if (pts[static_cast<size_t>(i)].OnCurve) first = i;
  if (first < 0) return nullptr;
  auto at = [&](int i) -> const TExpandedPoint& { return pts[static_cast<size_t>(((i % m) + m) % m)]; };
  TCurveSegments segments;
  int k = first;
  // Takes one step for a line and two for a curve until it is back at the start. For on, off, on
  // that is a curve, then the line that closes the contour.
  do {
    // After the expansion an off-curve point always has on-curve neighbours.
    if (at(k + 1).OnCurve) {
      segments.push_back(TCurveSegment::Line(at(k).Coord, at(k + 1).Coord));
      k += 1;
    } else {
      segments.push_back(TCurveSegment::Quadratic(at(k).Coord, at(k + 1).Coord, at(k + 2).Coord));
      k += 2;
    }
  } while (k - first < m);
  return std::make_unique<merge::TContour>(aId, std::move(segments), true);
}

// Expects off-curve points in pairs between on-curve ones, and keeps Y as it is. Off-curve points
// at the front are skipped at first and picked up by the last curve through the wrapped index:
// with off, on, on, off the curve from point 2 uses points 2, 3, 0, 1.
std::unique_ptr<merge::TContour> CubicContourToMerge(const TContour& aContour, int aId) {
  const int n = aContour.Count();
  if (n < 2) return nullptr;
  auto at = [&](int i) { return aContour[i % n]; };
  auto pt = [&](int i) { return TMergePoint{at(i)->Coordinate.X, at(i)->Coordinate.Y}; };
  TCurveSegments segments;
  int b = 0;
  while (b < n) {
    if (!at(b)->OnCurve) {
      ++b;
    } else if (at(b + 1)->OnCurve) {
      segments.push_back(TCurveSegment::Line(pt(b), pt(b + 1)));
      ++b;
    } else {
      segments.push_back(TCurveSegment::Cubic(pt(b), pt(b + 1), pt(b + 2), pt(b + 3)));
      b += 3;
    }
  }
  if (segments.empty()) return nullptr;
  return std::make_unique<merge::TContour>(aId, std::move(segments), true);
}

// Writes a segment's start and control points but not its end, which is the start of the next
// segment. This relies on the segments forming a closed chain.
std::unique_ptr<TContour> MergeContourToOutline(const merge::TContour& aContour, TBezierCurve aKind,
                                                const TImpliedPointKeys* aImpliedKeys) {
  auto result = std::make_unique<TContour>(aKind);
  const bool quadratic = aKind == TBezierCurve::bcQuadraticTTF;
  const double ySign = quadratic ? -1.0 : 1.0;
  // Adding zero turns a minus zero (a flipped 0) into 0: the outline stores
  // and compares its coordinates as written.
  auto add = [&](const TMergePoint& p, bool on) { result->AddNewPointDouble(p.X + 0.0, ySign * p.Y + 0.0, on); };
  for (const TCurveSegment& s : aContour.Segments()) {
    add(s.P0, true);
    if (s.Kind == merge::TSegmentKind::skQuadratic) {
      add(s.P1, false);
    } else if (s.Kind == merge::TSegmentKind::skCubic) {
      add(s.P1, false);
      add(s.P2, false);
    }
  }
  if (quadratic && aImpliedKeys != nullptr && !aImpliedKeys->isEmpty() && result->Count() > 2) {
    // Runs backwards so that a deletion does not shift the points still to be visited. The count
    // is read anew in each round, and at least two points remain.
    for (int i = result->Count() - 1; i >= 0; --i) {
      const int n = result->Count();
      if (n <= 2) break;
      const TTrueTypePoint* p = (*result)[i];
      const TTrueTypePoint* prev = (*result)[(i + n - 1) % n];
      const TTrueTypePoint* next = (*result)[(i + 1) % n];
      if (!p->OnCurve || prev->OnCurve || next->OnCurve) continue;
      if (!aImpliedKeys->contains(ImpliedPointKey(p->Coordinate.X, p->Coordinate.Y))) continue;
      const double mx = (prev->Coordinate.X + next->Coordinate.X) * 0.5;
      const double my = (prev->Coordinate.Y + next->Coordinate.Y) * 0.5;
      // The key alone is not enough, as a cut may have moved the neighbours. With neighbours (4,
      // 8) and (10, 20) the midpoint is (7, 14), so a point at (5, 10) stays explicit.
      if (std::fabs(p->Coordinate.X - mx) <= 0.5 && std::fabs(p->Coordinate.Y - my) <= 0.5) result->Delete(i);
    }
  }
  return result;
}

merge::TContourList OutlineContoursToMerge(const TOutlineContourRefs& aContours, int aIdBase,
                                           TImpliedPointKeys* aImpliedKeys, TBezierCurve /*aKind*/) {
  merge::TContourList result;
  for (size_t i = 0; i < aContours.size(); ++i) {
    const TContour& c = *aContours[i];
    const int id = aIdBase + static_cast<int>(i);
    // The contour's own kind picks the conversion. Ids follow positions in the input: with base 3,
    // if the second of three contours gives nothing, the others still get 3 and 5.
    std::unique_ptr<merge::TContour> m = c.BezierCurve() == TBezierCurve::bcQuadraticTTF
                                             ? QuadraticContourToMerge(c, id, aImpliedKeys)
                                             : CubicContourToMerge(c, id);
    if (m) result.push_back(std::move(m));
  }
  return result;
}

TOutlineContours MergeContoursToOutline(const merge::TContourList& aList, TBezierCurve aKind,
                                        const TImpliedPointKeys* aImpliedKeys) {
  TOutlineContours result;
  for (const auto& c : aList) {
    std::unique_ptr<TContour> o = MergeContourToOutline(*c, aKind, aImpliedKeys);
    if (o->Count() > 0) result.Add(std::move(o));
  }
  return result;
}

// Appends to aOut without clearing it, and hands over no ownership.
void FilterContoursByCurveKind(const TOutlineContourRefs& aContours, TBezierCurve aKind, TOutlineContourRefs& aOut) {
  for (TContour* c : aContours)
    if (c->BezierCurve() == aKind) aOut.push_back(c);
}

}  // namespace qm
