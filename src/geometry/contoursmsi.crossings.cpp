// The crossing search: every place where two engine contours cross (or one
// crosses itself) becomes a point in both point lists, and the two point
// objects are linked. A crossing where the outlines only touch is linked too
// but does not count as a crossing.
#include <algorithm>
#include <cmath>

#include "geometry/contoursmsi.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"

namespace qm {

namespace {

// The index of the segment's first point object in its contour (its list
// index may have moved since the segment was formed).
int StartIndexOf(const TContourMSISegment& aSegment) {
  if (aSegment.PointMSIFirst != nullptr) {
    const int index = aSegment.Source->IndexOf(aSegment.PointMSIFirst);
    if (index >= 0) return index;
  }
  return aSegment.FirstIndex;
}

void MarkEndsReal(const TContourMSISegment& aSegment) {
  if (aSegment.PointMSIFirst != nullptr) aSegment.PointMSIFirst->MarkReal();
  if (aSegment.PointMSILast != nullptr) aSegment.PointMSILast->MarkReal();
}

TTrueTypePointMSI* SplitLineAtCrossing(const TContourMSISegment& aSegment, const TCoordinatePoint& C) {
  const int j = StartIndexOf(aSegment);
  return aSegment.Source->InsertNewPoint(j + 1, C, true);
}

// The parameter of the curve point nearest to C, from the search's estimate
// t: the searches answer the middle of the flat piece in which they found
// the crossing, up to 0.005 away. Splitting there but putting the node at C
// bends both halves (the piece after a crossing near the end became a hook
// that turned back past its own start).
template <class Curve, class PointAt, class Derivative, class SecondDerivative>
double ParameterNear(const Curve& aCurve, const TCoordinatePoint& C, double t, PointAt aPointAt,
                     Derivative aDerivative, SecondDerivative aSecondDerivative) {
  auto distance = [&](double u) { return CoordinateDistance(aPointAt(aCurve, u), C); };
  double best = t;
  double u = t;
  for (int k = 0; k < 8; ++k) {
    const TCoordinatePoint d = aPointAt(aCurve, u).Subtract(C);
    const TCoordinatePoint d1 = aDerivative(aCurve, u);
    const TCoordinatePoint d2 = aSecondDerivative(aCurve, u);
    const double f = d.X * d1.X + d.Y * d1.Y;
    const double df = d1.X * d1.X + d1.Y * d1.Y + d.X * d2.X + d.Y * d2.Y;
    if (!(std::abs(df) > 1e-12)) break;
    u = std::clamp(u - f / df, 0.0, 1.0);
    if (distance(u) < distance(best)) best = u;
  }
  return best;
}

double QuadraticParameterNear(const TBezierQuadratic& q, const TCoordinatePoint& C, double t) {
  // P'(u) = 2 ((1-u)(B-A) + u(C-B)), P'' = 2 (A - 2B + C).
  return ParameterNear(
      q, C, t, QuadraticPointAt,
      [](const TBezierQuadratic& c, double u) {
        return TCoordinatePoint{2 * ((1 - u) * (c.PointB.X - c.PointA.X) + u * (c.PointC.X - c.PointB.X)),
                                2 * ((1 - u) * (c.PointB.Y - c.PointA.Y) + u * (c.PointC.Y - c.PointB.Y))};
      },
      [](const TBezierQuadratic& c, double) {
        return TCoordinatePoint{2 * (c.PointA.X - 2 * c.PointB.X + c.PointC.X),
                                2 * (c.PointA.Y - 2 * c.PointB.Y + c.PointC.Y)};
      });
}

double CubicParameterNear(const TBezierCubic& c, const TCoordinatePoint& C, double t) {
  // The derivatives from the differences of the control points.
  return ParameterNear(
      c, C, t, CubicPointAt,
      [](const TBezierCubic& b, double u) {
        const TBezierQuadratic h{b.PointB.Subtract(b.PointA), b.PointC.Subtract(b.PointB), b.PointD.Subtract(b.PointC)};
        const TCoordinatePoint p = QuadraticPointAt(h, u);
        return TCoordinatePoint{3 * p.X, 3 * p.Y};
      },
      [](const TBezierCubic& b, double u) {
        const TCoordinatePoint e0{b.PointC.X - 2 * b.PointB.X + b.PointA.X, b.PointC.Y - 2 * b.PointB.Y + b.PointA.Y};
        const TCoordinatePoint e1{b.PointD.X - 2 * b.PointC.X + b.PointB.X, b.PointD.Y - 2 * b.PointC.Y + b.PointB.Y};
        return TCoordinatePoint{6 * ((1 - u) * e0.X + u * e1.X), 6 * ((1 - u) * e0.Y + u * e1.Y)};
      });
}

TTrueTypePointMSI* SplitQuadraticAtCrossing(const TContourMSISegment& aSegment, const TCoordinatePoint& C,
                                            double t) {
  TContourMSI& contour = *aSegment.Source;
  MarkEndsReal(aSegment);
  const TBezierQuadratic curve = aSegment.ToBezierRecQuadratic();
  const TQuadraticSplitPoints q = QuadraticSplit(curve, QuadraticParameterNear(curve, C, t));
  const int j = StartIndexOf(aSegment);
  contour.RealPoint(int64_t(j) + 1)->Coordinate = q[3];
  TTrueTypePointMSI* cross = contour.InsertNewPoint(j + 1, C, true);
  contour.InsertNewPoint(j + 1, q[1], false);
  return cross;
}

TTrueTypePointMSI* SplitCubicAtCrossing(const TContourMSISegment& aSegment, const TCoordinatePoint& C, double t) {
  TContourMSI& contour = *aSegment.Source;
  MarkEndsReal(aSegment);
  const TBezierCubic curve = aSegment.ToBezierRecCubic();
  const TCubicSplitPoints q = CubicSplit(curve, CubicParameterNear(curve, C, t));
  const int j = StartIndexOf(aSegment);
  contour.RealPoint(int64_t(j) + 1)->Coordinate = q[4];
  contour.RealPoint(int64_t(j) + 2)->Coordinate = q[5];
  TTrueTypePointMSI* cross = contour.InsertNewPoint(j + 1, C, true);
  contour.InsertNewPoint(j + 1, q[2], false);
  contour.InsertNewPoint(j + 1, q[1], false);
  return cross;
}

// The point object at the crossing C in the segment's contour: its end point
// when that lies at C, else a new on-curve point split into the segment at
// its parameter t. aExactEnd compares the end within 1e-7 instead of 0.001.
TTrueTypePointMSI* PointAtCrossing(const TContourMSISegment& aSegment, const TCoordinatePoint& C, double t,
                                   bool aExactEnd) {
  TTrueTypePointMSI* last = aSegment.PointMSILast;
  if (last != nullptr &&
      (aExactEnd ? last->Coordinate.IsEqual(C) : TIntersecting::SamePointEx(last->Coordinate, C))) {
    last->MarkReal();
    return last;
  }
  switch (aSegment.SegmentType) {
    case TSegmentType::stLine: return SplitLineAtCrossing(aSegment, C);
    case TSegmentType::stQuadratic: return SplitQuadraticAtCrossing(aSegment, C, t);
    case TSegmentType::stCubic: return SplitCubicAtCrossing(aSegment, C, t);
    default: return nullptr;
  }
}

// Inserts the crossing into both contours, links the two point objects and
// classifies the crossing.
void LinkCrossing(TContourMSIIterationIntersecting& s, const TContourMSISegment& F, const TContourMSISegment& G,
                  const TCoordinatePoint& C, double tF, double tG, bool aExactEndG) {
  TTrueTypePointMSI* pointF = PointAtCrossing(F, C, tF, false);
  TTrueTypePointMSI* pointG = PointAtCrossing(G, C, tG, aExactEndG);
  if (pointF == nullptr || pointG == nullptr || pointF == pointG) return;
  if (pointF->IsConnectedWithPoint(pointG)) return;
  pointF->ConnectToOtherContour(G.Source, pointG);
  pointG->ConnectToOtherContour(F.Source, pointF);
  s.ProcessMatch(C, F, G);
}

void CrossLineLine(TContourMSIIterationIntersecting& s, const TContourMSISegment& F, const TContourMSISegment& G,
                   const TCoordinateList& X) {
  TCoordinatePoint cross;
  if (!TIntersecting::IntersectingLines(F.ToLine(), G.ToLine(), &X, cross)) return;
  LinkCrossing(s, F, G, cross, 0, 0, false);
}

void CrossLineQuadratic(TContourMSIIterationIntersecting& s, const TContourMSISegment& F,
                        const TContourMSISegment& G, const TCoordinateList& X) {
  TIntersectingLineBezier result;
  TIntersecting::IntersectingBezierWithDoubleLine(G.ToBezierRecQuadratic(), F.ToLine(), &X,
                                                  s.TheIntersectingPoints.get(), result);
  if (!result.FoundIt()) return;
  const TIntersectingMatchLineBezier& m = result.Match.front();
  LinkCrossing(s, F, G, m.CrossPoint, 0, m.CrossT, true);
}

void CrossLineCubic(TContourMSIIterationIntersecting& s, const TContourMSISegment& F, const TContourMSISegment& G,
                    const TCoordinateList& X) {
  TIntersectingLineBezier result;
  TIntersecting::IntersectingBezierCubicWithDoubleLine(G.ToBezierRecCubic(), F.ToLine(), &X,
                                                       s.TheIntersectingPoints.get(), result);
  if (!result.FoundIt()) return;
  const TIntersectingMatchLineBezier& m = result.Match.front();
  LinkCrossing(s, F, G, m.CrossPoint, 0, m.CrossT, false);
}

void CrossQuadraticQuadratic(TContourMSIIterationIntersecting& s, const TContourMSISegment& F,
                             const TContourMSISegment& G, const TCoordinateList& X) {
  TIntersectingBeziers result;
  TIntersecting::IntersectingBeziers(F.ToBezierRecQuadratic(), G.ToBezierRecQuadratic(), &X,
                                     s.TheIntersectingPoints.get(), result);
  if (!result.FoundIt()) return;
  const TIntersectingMatchBeziers& m = result.Match.front();
  LinkCrossing(s, F, G, m.CrossPoint, m.CrossT1, m.CrossT2, false);
}

void CrossCubicCubic(TContourMSIIterationIntersecting& s, const TContourMSISegment& F, const TContourMSISegment& G,
                     const TCoordinateList& X) {
  TIntersectingBeziers result;
  TIntersecting::IntersectingBeziersCubic(F.ToBezierRecCubic(), G.ToBezierRecCubic(), &X,
                                          s.TheIntersectingPoints.get(), result);
  if (!result.FoundIt()) return;
  const TIntersectingMatchBeziers& m = result.Match.front();
  LinkCrossing(s, F, G, m.CrossPoint, m.CrossT1, m.CrossT2, false);
}

// A crossing at the start of either segment is found as the end of the one
// before it.
void AddSegmentStartPoints(const TContourMSISegment& a, const TContourMSISegment& b, TCoordinateList& X) {
  if (a.PointMSIFirst != nullptr) X.AddCoordinateUnique(a.PointMSIFirst->Coordinate);
  if (b.PointMSIFirst != nullptr) X.AddCoordinateUnique(b.PointMSIFirst->Coordinate);
}

[[noreturn]] void RaiseMixedCurves() {
  throw EContoursMSI(QStringLiteral("Cannot combine cubic with quadratic curves"));
}

void IntersectSegment(const TContourMSISegment& b, void* aData, bool& Abort) {
  auto& s = *static_cast<TContourMSIIterationIntersecting*>(aData);
  const TContourMSISegment a = s.Segment;
  TCoordinateList X;
  if (a.Source == b.Source) {
    if (a.FirstIndex == b.FirstIndex) return;
    // Neighbouring segments never cross at their shared end.
    if (a.FirstIndex == b.LastIndex) X.Add(a.Point1());
    if (a.LastIndex == b.FirstIndex) X.Add(a.LastPoint());
  }
  s.EqualUnconnected(b);
  AddSegmentStartPoints(a, b, X);
  using T = TSegmentType;
  switch (a.SegmentType) {
    case T::stLine:
      if (b.SegmentType == T::stLine)
        CrossLineLine(s, a, b, X);
      else if (b.SegmentType == T::stQuadratic)
        CrossLineQuadratic(s, a, b, X);
      else if (b.SegmentType == T::stCubic)
        CrossLineCubic(s, a, b, X);
      break;
    case T::stQuadratic:
      if (b.SegmentType == T::stLine)
        CrossLineQuadratic(s, b, a, X);
      else if (b.SegmentType == T::stQuadratic)
        CrossQuadraticQuadratic(s, b, a, X);
      else if (b.SegmentType == T::stCubic)
        RaiseMixedCurves();
      break;
    case T::stCubic:
      if (b.SegmentType == T::stLine)
        CrossLineCubic(s, b, a, X);
      else if (b.SegmentType == T::stCubic)
        CrossCubicCubic(s, b, a, X);
      else if (b.SegmentType == T::stQuadratic)
        RaiseMixedCurves();
      break;
    default: break;
  }
  Abort = s.Intersecting;
}

}  // namespace

// ---------------------------------------------------------------------------
// Search state

TContourMSIIterationIntersecting::TContourMSIIterationIntersecting()
    : TheIntersectingPoints(std::make_unique<TCoordinateList>()), TouchingPoints(std::make_unique<TCoordinateList>()) {}

TContourMSIIterationIntersecting::~TContourMSIIterationIntersecting() = default;

void TContourMSIIterationIntersecting::Init() {
  TheIntersectingPoints->Clear();
  TouchingPoints->Clear();
  Intersecting = false;
  SimilarCurve = false;
}

bool TContourMSIIterationIntersecting::EqualUnconnected(const TContourMSISegment& aSegment) {
  TTrueTypePointMSI* mine[2] = {Segment.PointMSIFirst, Segment.PointMSILast};
  TTrueTypePointMSI* theirs[2] = {aSegment.PointMSIFirst, aSegment.PointMSILast};
  for (TTrueTypePointMSI* p : mine) {
    for (TTrueTypePointMSI* q : theirs) {
      if (p == nullptr || q == nullptr || p == q) continue;
      if (!p->IsEqual(*q) || p->IsConnectedWithPoint(q)) continue;
      p->ConnectToOtherContour(aSegment.Source, q);
      q->ConnectToOtherContour(Segment.Source, p);
    }
  }
  return true;
}

void TContourMSIIterationIntersecting::ProcessMatch(const TCoordinatePoint& aCrossPoint,
                                                    const TContourMSISegment& aSegment1,
                                                    const TContourMSISegment& aSegment2) {
  if (aSegment1.OnlyTouches(aCrossPoint, aSegment2)) {
    TouchingPoints->AddCoordinateUnique(aCrossPoint);
    return;
  }
  Intersecting = true;
  TheIntersectingPoints->AddCoordinateUnique(aCrossPoint);
}

// ---------------------------------------------------------------------------
// Pair search

bool TContourMSIList::PrepairConnectionsBetweenTwoContours(TContourMSI* aContourA, TContourMSI* aContourB,
                                                           int aMaxCount, bool aOpen) {
  TContourMSIIterationIntersecting s;
  int i = 0;
  while (i < aContourA->Count()) {
    CheckTimeout();
    const int start = i;
    const TContourMSISegment segment = aContourA->GetSegment(i);
    // An open contour (the knife's line) has no closing segment.
    if (aOpen && i >= aContourA->Count()) break;
    if (segment.SegmentType == TSegmentType::stLine || segment.SegmentType == TSegmentType::stQuadratic ||
        segment.SegmentType == TSegmentType::stCubic) {
      s.Init();
      s.Segment = segment;
      aContourB->IterateSegments(IntersectSegment, &s);
      // The same stretch, now ending at the new crossing, once more.
      if (s.Intersecting) i = start;
    }
    if (aMaxCount < aContourB->Count()) return false;
  }
  return true;
}

}  // namespace qm
