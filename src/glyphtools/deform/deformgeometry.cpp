/*
 * Holds outlines as closed loops of nodes and derives from them segments, curve points, areas,
 * crossings and path text. BuildSegments stores each control point as a mix of one or two node
 * indices, so evaluation reads the present node positions and segments stay valid when nodes move.
 * Smooth flags, in contrast, are measured when the constructor builds the segments, and Transform
 * leaves them alone. The glyph checks flatten contours to polygons whose last point joins the
 * first, then test edges in pairs. Comparisons between two glyphs match contours and nodes by
 * index, so both must list them in the same order.
 */
#include "glyphtools/deform/deformgeometry.h"

#include <algorithm>
#include <cmath>

namespace qm::deform {

double TDPoint::Length() const { return std::sqrt(X * X + Y * Y); }

TDPoint TDPoint::Normalized() const {
  const double l = Length();
  // Too short to have a direction: the result is (0, 0), so callers cannot count on unit length.
  if (l > 1e-12) return {X / l, Y / l};
  return {0, 0};
}

TDMatrix TDMatrix::Scale(double aSX, double aSY, const TDPoint& aCenter) {
  TDMatrix m;
  m.A = aSX;
  m.D = aSY;
  // Chosen so that aCenter maps to itself: with aSX = 2 and center X = 10, E is -10, and 10 stays
  // 10 while 15 becomes 20.
  m.E = aCenter.X - aSX * aCenter.X;
  m.F = aCenter.Y - aSY * aCenter.Y;
  return m;
}

// Factor by which the distance between two parallel lines across the unit normal aN grows. With A
// = 2, D = 1 and B = C = 0, the normal (1, 0) gives v = (0.5, 0) and the result 2. A singular
// matrix gives 1.
double TDMatrix::ThicknessScale(const TDPoint& aN) const {
  const double det = A * D - B * C;
  if (std::fabs(det) < 1e-12) return 1;
  const TDPoint v{(D * aN.X - C * aN.Y) / det, (-B * aN.X + A * aN.Y) / det};
  const double l = v.Length();
  if (l < 1e-12) return 1;
  return 1 / l;
}

TDPoint TDMatrix::ApplyNormal(const TDPoint& aN) const {
  const double det = A * D - B * C;
  // A singular matrix has no inverse to use, so the normal comes back unchanged and not
  // normalised.
  if (std::fabs(det) < 1e-12) return aN;
  return TDPoint{(D * aN.X - C * aN.Y) / det, (-B * aN.X + A * aN.Y) / det}.Normalized();
}

// --- contour -----------------------------------------------------------------

namespace {

// NodeB = -1 marks a control point that is a single node; readers test for it before they index
// with NodeB.
TDeformCtrlRef NodeRef(int i) { return {i, -1, 1.0, 0.0}; }
// The implied curve point halfway between two neighbouring off-curve nodes.
TDeformCtrlRef MidRef(int i, int j) { return {i, j, 0.5, 0.5}; }

}  // namespace

TDeformContour::TDeformContour(std::vector<TDeformNode> aNodes, bool aCubic)
    : fNodes(std::move(aNodes)), fCubic(aCubic) {
  BuildSegments();
}

// Rebuilds the segments from the nodes, so smooth flags are measured anew at the present positions
// and can differ from those of the source.
std::unique_ptr<TDeformContour> TDeformContour::Clone() const {
  return std::make_unique<TDeformContour>(fNodes, fCubic);
}

// Adds the segments between two curve points, given the indices of the off-curve nodes between
// them in contour order.
void TDeformContour::Emit(const TDeformCtrlRef& aStart, const TDeformCtrlRef& aEnd,
                          const std::vector<int>& aPending) {
  TDeformSegment s;
  if (aPending.empty()) {
    s.Kind = TDeformSegmentKind::dskLine;
    s.Count = 2;
    s.Ctrl[0] = aStart;
    s.Ctrl[1] = aEnd;
    fSegments.push_back(s);
    return;
  }
  if (fCubic) {
    if (aPending.size() == 2) {
      s.Kind = TDeformSegmentKind::dskCubic;
      s.Count = 4;
      s.Ctrl[0] = aStart;
      s.Ctrl[1] = NodeRef(aPending[0]);
      s.Ctrl[2] = NodeRef(aPending[1]);
      s.Ctrl[3] = aEnd;
    } else {
      // One handle, or more than a cubic takes: a quadratic through the first.
      s.Kind = TDeformSegmentKind::dskQuadratic;
      s.Count = 3;
      s.Ctrl[0] = aStart;
      s.Ctrl[1] = NodeRef(aPending[0]);
      s.Ctrl[2] = aEnd;
    }
    fSegments.push_back(s);
    return;
  }
  // Each further handle adds an implied point. Handles 1 and 2 between nodes 0 and 3 give the
  // quadratics 0, 1, mid(1, 2) and mid(1, 2), 2, 3.
  TDeformCtrlRef start = aStart;
  for (size_t j = 0; j < aPending.size(); ++j) {
    s.Kind = TDeformSegmentKind::dskQuadratic;
    s.Count = 3;
    s.Ctrl[0] = start;
    s.Ctrl[1] = NodeRef(aPending[j]);
    s.Ctrl[2] = j + 1 == aPending.size() ? aEnd : MidRef(aPending[j], aPending[j + 1]);
    fSegments.push_back(s);
    start = s.Ctrl[2];
  }
}

void TDeformContour::BuildSegments() {
  fSegments.clear();
  const int n = int(fNodes.size());
  fSmoothNode.assign(size_t(n), false);
  // A contour with fewer than two nodes has no segments and no smooth nodes.
  if (n <= 1) return;
  int f = -1;
  for (int i = 0; i < n; ++i)
    if (fNodes[size_t(i)].OnCurve) {
      f = i;
      break;
    }
  std::vector<int> pending;
  if (f < 0) {
    for (int i = 0; i < n; ++i) pending.push_back(i);
    // With no curve point to start from, the loop starts and ends midway between the last and
    // first node.
    const TDeformCtrlRef mid = MidRef(n - 1, 0);
    Emit(mid, mid, pending);
  } else {
    int last = f;
    // Runs to n inclusive so that the walk returns to f and closes the contour. With n = 4 and f =
    // 1, b takes 2, 3, 0, 1. Segment 0 therefore starts at the first on-curve node, which need not
    // be node 0.
    for (int i = 1; i <= n; ++i) {
      const int b = (f + i) % n;
      if (!fNodes[size_t(b)].OnCurve) {
        pending.push_back(b);
        continue;
      }
      Emit(NodeRef(last), NodeRef(b), pending);
      pending.clear();
      last = b;
    }
  }
  // Handles within 3 degrees of opposite; the angle at single precision.
  const double limit = -std::cos(double(float(3.0 * M_PI / 180.0)));
  for (int i = 0; i < n; ++i) {
    const TDeformNode& node = fNodes[size_t(i)];
    const TDeformNode& next = fNodes[size_t((i + 1) % n)];
    const TDeformNode& prev = fNodes[size_t((i - 1 + n) % n)];
    // Only a curve point with a handle on both sides can be smooth; a join with a straight line
    // never is.
    if (!node.OnCurve || next.OnCurve || prev.OnCurve) continue;
    const TDPoint a = next.P - node.P;
    const TDPoint b = prev.P - node.P;
    const double la = a.Length(), lb = b.Length();
    if (la < 1e-9 || lb < 1e-9) continue;
    // Exactly opposite unit vectors have the dot product -1 and the limit is about -0.9986. A
    // value of -0.9995, some 1.8 degrees off, passes and -0.99, some 8 degrees off, does not.
    if ((a * (1 / la)).Dot(b * (1 / lb)) < limit) fSmoothNode[size_t(i)] = true;
  }
}

// A bad segment index throws through at(); aIndex must be below the Count of the segment.
TDPoint TDeformContour::ControlPoint(int aSegment, int aIndex) const {
  const TDeformCtrlRef& r = fSegments.at(size_t(aSegment)).Ctrl[aIndex];
  TDPoint p = fNodes.at(size_t(r.NodeA)).P * r.WeightA;
  if (r.NodeB >= 0) p = p + fNodes.at(size_t(r.NodeB)).P * r.WeightB;
  return p;
}

// Fills the Bernstein weights, which sum to 1, and returns how many were set. Entries beyond that
// count are left untouched, so callers loop up to the count only.
int TDeformContour::Basis(int aSegment, double T, double aWeights[4]) const {
  const double u = 1 - T;
  switch (fSegments.at(size_t(aSegment)).Kind) {
    case TDeformSegmentKind::dskLine:
      aWeights[0] = u;
      aWeights[1] = T;
      return 2;
    case TDeformSegmentKind::dskQuadratic:
      aWeights[0] = u * u;
      aWeights[1] = 2 * u * T;
      aWeights[2] = T * T;
      return 3;
    case TDeformSegmentKind::dskCubic:
      aWeights[0] = u * u * u;
      aWeights[1] = 3 * u * u * T;
      aWeights[2] = 3 * u * T * T;
      aWeights[3] = T * T * T;
      return 4;
  }
  return 0;
}

TDPoint TDeformContour::PointAt(int aSegment, double T) const {
  double w[4];
  const int count = Basis(aSegment, T, w);
  TDPoint p;
  for (int k = 0; k < count; ++k) p = p + ControlPoint(aSegment, k) * w[k];
  return p;
}

TDPoint TDeformContour::DerivativeAt(int aSegment, double T) const {
  const TDeformSegment& s = fSegments.at(size_t(aSegment));
  const double u = 1 - T;
  TDPoint d;
  switch (s.Kind) {
    case TDeformSegmentKind::dskLine:
      d = ControlPoint(aSegment, 1) - ControlPoint(aSegment, 0);
      break;
    case TDeformSegmentKind::dskQuadratic: {
      const TDPoint p0 = ControlPoint(aSegment, 0), p1 = ControlPoint(aSegment, 1), p2 = ControlPoint(aSegment, 2);
      d = (p1 - p0) * (2 * u) + (p2 - p1) * (2 * T);
      break;
    }
    case TDeformSegmentKind::dskCubic: {
      const TDPoint p0 = ControlPoint(aSegment, 0), p1 = ControlPoint(aSegment, 1), p2 = ControlPoint(aSegment, 2),
                    p3 = ControlPoint(aSegment, 3);
      d = (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * T) + (p3 - p2) * (3 * T * T);
      break;
    }
  }
  // The derivative vanishes where control points coincide, as at T = 0 of a cubic whose first
  // handle lies on its start. The chord then stands in as a direction; it is zero too when the
  // ends coincide.
  if (d.Length() < 1e-9) d = ControlPoint(aSegment, s.Count - 1) - ControlPoint(aSegment, 0);
  return d;
}

void TDeformContour::NodeWeights(int aSegment, double T, TNodeWeights& aWeights) const {
  aWeights.clear();
  double w[4];
  const int count = Basis(aSegment, T, w);
  const TDeformSegment& s = fSegments.at(size_t(aSegment));
  for (int k = 0; k < count; ++k) {
    // Sums, because one node can feed several control points. For the control points mid(1, 2), 2,
    // 3 at T = 0.5, node 1 gets 0.125, node 2 gets 0.125 + 0.5 = 0.625 and node 3 gets 0.25.
    aWeights[s.Ctrl[k].NodeA] += w[k] * s.Ctrl[k].WeightA;
    if (s.Ctrl[k].NodeB >= 0) aWeights[s.Ctrl[k].NodeB] += w[k] * s.Ctrl[k].WeightB;
  }
}

// Length of the control polygon: exact for a line and an upper bound for a curve.
double TDeformContour::SegmentLength(int aSegment) const {
  const int count = fSegments.at(size_t(aSegment)).Count;
  double l = 0;
  for (int k = 1; k < count; ++k) l += (ControlPoint(aSegment, k) - ControlPoint(aSegment, k - 1)).Length();
  return l;
}

bool TDeformContour::IsSmooth(int aNode) const {
  return aNode >= 0 && aNode < int(fNodes.size()) && fSmoothNode[size_t(aNode)];
}

void TDeformContour::Transform(const TDMatrix& M) {
  for (TDeformNode& n : fNodes) n.P = M.Apply(n.P);
}

std::vector<int> TDeformContour::FlattenSteps(double aStep) const {
  std::vector<int> steps;
  steps.reserve(fSegments.size());
  // Keeps a zero or negative step from reaching the division below.
  const double step = std::max(aStep, 0.1);
  for (int s = 0; s < SegmentCount(); ++s) {
    if (fSegments[size_t(s)].Kind == TDeformSegmentKind::dskLine) {
      steps.push_back(1);
      continue;
    }
    const double v = std::ceil(SegmentLength(s) / step);
    // Not finite for damaged input: the fewest steps keep the walk bounded.
    steps.push_back(std::isfinite(v) ? int(std::clamp(v, 2.0, 48.0)) : 2);
  }
  return steps;
}

// The same step counts on two contours give points that match index by index, which
// NewSelfIntersections relies on.
std::vector<TDPoint> TDeformContour::FlattenWith(const std::vector<int>& aSteps) const {
  std::vector<TDPoint> points;
  const int count = std::min(SegmentCount(), int(aSteps.size()));
  for (int s = 0; s < count; ++s) {
    const int n = aSteps[size_t(s)];
    // The end point at T = 1 is left out because the next segment starts with it.
    for (int j = 0; j < n; ++j) points.push_back(PointAt(s, double(j) / n));
  }
  return points;
}

// Shoelace sum over the flattened polygon. The sign tells the direction of travel, and a contour
// without segments gives 0.
double TDeformContour::SignedArea(double aStep) const {
  const std::vector<TDPoint> p = Flatten(aStep);
  const size_t n = p.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i].Cross(p[(i + 1) % n]);
  return sum / 2;
}

// --- glyph -------------------------------------------------------------------

namespace {

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

TDPoint CrossingPoint(const TDPoint& P0, const TDPoint& P1, const TDPoint& Q0, const TDPoint& Q1) {
  const double den = (P1 - P0).Cross(Q1 - Q0);
  // Nearly parallel edges have no stable crossing, so P0 is returned instead of dividing by almost
  // zero.
  if (std::fabs(den) <= 1e-12) return P0;
  const double t = (Q0 - P0).Cross(Q1 - Q0) / den;
  return P0 + (P1 - P0) * t;
}

double PointEdgeDistance(const TDPoint& P, const TDPoint& A, const TDPoint& B) {
  const TDPoint d = B - A;
  const double l2 = d.Dot(d);
  if (l2 < 1e-24 || d.Length() < 1e-12) return (P - A).Length();
  // The clamp keeps the foot of the perpendicular on the edge; beyond either end the distance is
  // to that end point.
  const double t = std::clamp((P - A).Dot(d) / l2, 0.0, 1.0);
  return (P - (A + d * t)).Length();
}

double EdgeDistance(const TDPoint& P0, const TDPoint& P1, const TDPoint& Q0, const TDPoint& Q1) {
  if (EdgesCross(P0, P1, Q0, Q1)) return 0;
  // Edges that do not cross are closest at an end point of one of them, so four point distances
  // suffice. Touching edges also come out as 0 here.
  return std::min({PointEdgeDistance(P0, Q0, Q1), PointEdgeDistance(P1, Q0, Q1), PointEdgeDistance(Q0, P0, P1),
                   PointEdgeDistance(Q1, P0, P1)});
}

// Calls aVisit(i, j) for every edge pair of polygons a and b that may count:
// neighbouring edges of one polygon are left out. aVisit returns false to stop.
template <class F>
bool WalkEdgePairs(size_t na, size_t nb, bool aSame, F&& aVisit) {
  for (size_t i = 0; i < na; ++i) {
    // Starting at i + 2 visits each pair once and skips the edge that shares a point with i. The
    // first and last edge also share a point, hence the test below: four edges leave only (0, 2)
    // and (1, 3).
    for (size_t j = aSame ? i + 2 : 0; j < nb; ++j) {
      if (aSame && i == 0 && j == na - 1) continue;
      if (!aVisit(i, j)) return false;
    }
  }
  return true;
}

QString FormatCoordinate(double v) {
  // At most two decimals, no trailing zeros, a full stop whatever the locale.
  double r = std::round(v * 100) / 100;
  if (r == 0) r = 0;  // no "-0"
  // Two fixed decimals guarantee a full stop, so trimming zeros stops there: 12.50 becomes 12.5
  // and 100.00 becomes 100, not 1.
  QString s = QString::number(r, 'f', 2);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

QString FormatPoint(const TDPoint& p) { return FormatCoordinate(p.X) + QLatin1Char(' ') + FormatCoordinate(p.Y); }

}  // namespace

bool EdgesCross(const TDPoint& P0, const TDPoint& P1, const TDPoint& Q0, const TDPoint& Q1) {
  const double a = (Q1 - Q0).Cross(P0 - Q0);
  const double b = (Q1 - Q0).Cross(P1 - Q0);
  const double c = (P1 - P0).Cross(Q0 - P0);
  const double d = (P1 - P0).Cross(Q1 - P0);
  // Strict on both sides: a touch or overlap along one line has a zero sign and is not a crossing.
  return Sign(a) * Sign(b) < 0 && Sign(c) * Sign(d) < 0;
}

std::unique_ptr<TDeformGlyph> TDeformGlyph::Clone() const {
  auto g = std::make_unique<TDeformGlyph>();
  for (const auto& c : fContours) g->Add(c->Clone());
  return g;
}

void TDeformGlyph::Transform(const TDMatrix& M) {
  for (auto& c : fContours) c->Transform(M);
}

// Readable text of the contour kinds, node ids and on-curve flags in order, such as "[q5:o 6:x ]".
// Positions are left out, so moving nodes does not change it.
QString TDeformGlyph::TopologyHash() const {
  QString s;
  for (const auto& c : fContours) {
    s += QLatin1Char('[');
    s += c->Cubic() ? QLatin1Char('c') : QLatin1Char('q');
    for (const TDeformNode& n : c->Nodes()) {
      s += QString::number(n.Id);
      s += n.OnCurve ? QLatin1String(":o ") : QLatin1String(":x ");
    }
    s += QLatin1Char(']');
  }
  return s;
}

int TDeformGlyph::OrientationFlips(const TDeformGlyph& aOther, double aStep) const {
  const int count = std::min(Count(), aOther.Count());
  int flips = 0;
  for (int i = 0; i < count; ++i)
    if (Sign(Contour(i).SignedArea(aStep)) != Sign(aOther.Contour(i).SignedArea(aStep))) ++flips;
  return flips;
}

int TDeformGlyph::HandleInversions(const TDeformGlyph& aOther) const {
  const int count = std::min(Count(), aOther.Count());
  int inversions = 0;
  for (int i = 0; i < count; ++i) {
    const std::vector<TDeformNode>& a = Contour(i).Nodes();
    const std::vector<TDeformNode>& b = aOther.Contour(i).Nodes();
    const int n = int(a.size());
    for (int k = 0; k < n; ++k) {
      if (a[size_t(k)].OnCurve) continue;
      int anchor = (k - 1 + n) % n;
      // The handle belongs to the curve point before it, or else to the one after it. An off-curve
      // node between two others has no anchor and is skipped.
      if (!a[size_t(anchor)].OnCurve) anchor = (k + 1) % n;
      if (!a[size_t(anchor)].OnCurve) continue;
      const TDPoint v = a[size_t(k)].P - a[size_t(anchor)].P;
      const TDPoint w = b.at(size_t(k)).P - b.at(size_t(anchor)).P;
      // A negative dot product means the handle turned by more than 90 degrees; handles of no
      // length have no direction to compare.
      if (v.Length() > 1e-9 && w.Length() > 1e-9 && v.Dot(w) < 0) ++inversions;
    }
  }
  return inversions;
}

int TDeformGlyph::SelfIntersections(double aStep) const {
  std::vector<std::vector<TDPoint>> polys;
  for (const auto& c : fContours) polys.push_back(c->Flatten(aStep));
  int count = 0;
  for (size_t a = 0; a < polys.size(); ++a)
    for (size_t b = a; b < polys.size(); ++b) {
      const auto& pa = polys[a];
      const auto& pb = polys[b];
      if (pa.size() <= 2 || pb.size() <= 2) continue;
      WalkEdgePairs(pa.size(), pb.size(), a == b, [&](size_t i, size_t j) {
        if (EdgesCross(pa[i], pa[(i + 1) % pa.size()], pb[j], pb[(j + 1) % pb.size()])) ++count;
        return true;
      });
    }
  return count;
}

std::vector<TDPoint> TDeformGlyph::SelfIntersectionPoints(double aStep, int aMax) const {
  std::vector<TDPoint> points;
  if (aMax <= 0) return points;
  std::vector<std::vector<TDPoint>> polys;
  for (const auto& c : fContours) polys.push_back(c->Flatten(aStep));
  for (size_t a = 0; a < polys.size(); ++a)
    for (size_t b = a; b < polys.size(); ++b) {
      const auto& pa = polys[a];
      const auto& pb = polys[b];
      if (pa.size() <= 2 || pb.size() <= 2) continue;
      const bool more = WalkEdgePairs(pa.size(), pb.size(), a == b, [&](size_t i, size_t j) {
        const TDPoint &p0 = pa[i], &p1 = pa[(i + 1) % pa.size()], &q0 = pb[j], &q1 = pb[(j + 1) % pb.size()];
        if (EdgesCross(p0, p1, q0, q1)) points.push_back(CrossingPoint(p0, p1, q0, q1));
        // Returning false at the limit stops the walk, and the outer loops then return as well.
        return int(points.size()) < aMax;
      });
      if (!more) return points;
    }
  return points;
}

int TDeformGlyph::NewSelfIntersections(const TDeformGlyph& aReference, double aStep, double aTolerance,
                                       std::vector<TDPoint>* aPoints) const {
  const int count = std::min(Count(), aReference.Count());
  std::vector<std::vector<TDPoint>> polys, refs;
  for (int i = 0; i < count; ++i) {
    // Both glyphs use the step counts of the reference, so edge i of one polygon corresponds to
    // edge i of the other even where lengths changed.
    const std::vector<int> steps = aReference.Contour(i).FlattenSteps(aStep);
    polys.push_back(Contour(i).FlattenWith(steps));
    refs.push_back(aReference.Contour(i).FlattenWith(steps));
  }
  int found = 0;
  for (size_t a = 0; a < polys.size(); ++a)
    for (size_t b = a; b < polys.size(); ++b) {
      const auto &pa = polys[a], &pb = polys[b], &ra = refs[a], &rb = refs[b];
      if (pa.size() < 3 || pb.size() < 3 || ra.size() != pa.size() || rb.size() != pb.size()) continue;
      const long na = long(pa.size()), nb = long(pb.size());
      WalkEdgePairs(pa.size(), pb.size(), a == b, [&](size_t i, size_t j) {
        const TDPoint &p0 = pa[i], &p1 = pa[(i + 1) % pa.size()], &q0 = pb[j], &q1 = pb[(j + 1) % pb.size()];
        if (!EdgesCross(p0, p1, q0, q1)) return true;
        // A crossing can slide along the outline as nodes move, so three edges to each side are
        // searched in the reference. On one contour, edges up to seven places apart have a shared
        // point within this window, so with a tolerance of zero or more their crossing is not
        // counted.
        for (int di = -3; di <= 3; ++di)
          for (int dj = -3; dj <= 3; ++dj) {
            // Adding na after the first remainder handles negative indices: edge 0 with di = -3
            // and na = 10 becomes 7.
            const long ri = ((long(i) + di) % na + na) % na;
            const long rj = ((long(j) + dj) % nb + nb) % nb;
            if (EdgeDistance(ra[size_t(ri)], ra[size_t((ri + 1) % na)], rb[size_t(rj)], rb[size_t((rj + 1) % nb)]) <=
                aTolerance)
              return true;  // the reference has it nearby: not new
          }
        ++found;
        if (aPoints) aPoints->push_back(CrossingPoint(p0, p1, q0, q1));
        return true;
      });
    }
  return found;
}

QString TDeformGlyph::ToSvgPath() const {
  QString s;
  for (const auto& c : fContours) {
    if (c->SegmentCount() == 0) continue;
    // Each segment starts where the previous one ended, so only this first start point is written
    // and later commands give just their remaining points.
    s += QLatin1String("M ") + FormatPoint(c->ControlPoint(0, 0));
    for (int k = 0; k < c->SegmentCount(); ++k) {
      switch (c->Segments()[size_t(k)].Kind) {
        case TDeformSegmentKind::dskLine:
          s += QLatin1String(" L ") + FormatPoint(c->ControlPoint(k, 1));
          break;
        case TDeformSegmentKind::dskQuadratic:
          s += QLatin1String(" Q ") + FormatPoint(c->ControlPoint(k, 1)) + QLatin1Char(' ') +
               FormatPoint(c->ControlPoint(k, 2));
          break;
        case TDeformSegmentKind::dskCubic:
          s += QLatin1String(" C ") + FormatPoint(c->ControlPoint(k, 1)) + QLatin1Char(' ') +
               FormatPoint(c->ControlPoint(k, 2)) + QLatin1Char(' ') + FormatPoint(c->ControlPoint(k, 3));
          break;
      }
    }
    s += QLatin1String(" Z ");
  }
  return s;
}

}  // namespace qm::deform
