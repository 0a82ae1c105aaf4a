/*
 * Rebuilds a contour with nodes at its curve extremes, and splits curves at a parameter. In the
 * rebuild each source segment is cut at its extremes and the pieces are appended to a separate
 * contour held by the visitor. A segment hands over its start and its controls and leaves its end
 * to the segment that follows, except for an implied end that a cut makes explicit. The source
 * takes over the result after the walk and its closing step are done. The cubic split works on the
 * item from the inflection search, whose index holds as long as the contour's points stay
 * unchanged.
 */
#include "geometry/outlinecontours.extremes.h"

#include <vector>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.curves.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

// Reads the source while the target grows, so the source must not change during the walk. Both
// references must outlive the object, and fSegment is valid only inside Segment, because it points
// at the callback's argument.
class TExtremesWalk {
 public:
  TExtremesWalk(const TContour& aContour, TContourIterationExtremes& aVisitor)
      : fContour(aContour), fVisitor(aVisitor) {}

  void Segment(const TContourSegment& s) {
    if (!fStarted) {
      fFirstStartImplied = s.FirstPointVirtual();
      fStarted = true;
    }
    fSegment = &s;
    switch (s.SegmentType) {
      case TSegmentType::stPoint:
      case TSegmentType::stLine: Add(s.Point1(), true); break;
      case TSegmentType::stQuadratic: Quadratic(s); break;
      case TSegmentType::stCubic: Cubic(s); break;
      default: break;
    }
    // Where the points not yet taken over start: after the end node, or after
    // the control point when the end is implied (it was added already).
    if (s.SegmentType == TSegmentType::stPoint)
      fResumeIndex = s.FirstIndex + 1;
    else if (s.LastIndex < s.FirstIndex)
      fResumeIndex = fContour.Count();
    else
      fResumeIndex = s.LastPointVirtual() ? s.LastIndex + 1 : s.LastIndex;
  }

  // An open contour's walk leaves out the stretch back to the start: its
  // remaining points are taken over as they are.
  void Finish() {
    if (!fVisitor.PerformMethod) return;
    TContour& target = *fVisitor.Contour;
    if (!fContour.Closed()) {
      // For an open contour on, off, on the single quadratic hands over points 0 and 1 and leaves
      // fResumeIndex at 2, so the end node is copied here.
      for (int i = fResumeIndex; i < fContour.Count(); ++i)
        fVisitor.PerformAddToContour(fContour.Items(i)->Coordinate, fContour.Items(i)->OnCurve);
    } else if (fFirstStartImplied && target.Count() > 1 && target.First()->OnCurve && target.Last()->OnCurve &&
               target.First()->Coordinate.IsEqual(target.Last()->Coordinate)) {
      // The implied start made explicit by the first segment and by the last.
      target.Delete(target.Count() - 1);
    }
  }

 private:
  bool Outside(const TCoordinatePoint& p) const { return !TIntersecting::PointInRect(fVisitor.BoundingBox, p); }
  // With Local unset, an extreme inside the box is passed over. The caller then leaves tPrev
  // alone, so the next piece also covers the uncut stretch.
  bool Skip(const TCoordinatePoint& p) const { return !fVisitor.Local && !Outside(p); }

  void Add(const TCoordinatePoint& p, bool aOnCurve) { fVisitor.PerformAddToContour(p, aOnCurve); }

  // An implied start is also the end of the previous segment, which may have
  // made it explicit already.
  void AddStart(const TCoordinatePoint& p) {
    // Compares with the last point of the target, which is why this test applies only when a
    // contour is being built.
    if (fVisitor.PerformMethod && fSegment->FirstPointVirtual()) {
      const TContour& target = *fVisitor.Contour;
      if (!target.IsEmpty() && target.Last()->OnCurve && target.Last()->Coordinate.IsEqual(p)) return;
    }
    Add(p, true);
  }

  // An implied start (the midpoint of two off-curve points) is an extreme when
  // both controls around it share its coordinate and the curves on both sides
  // lie on the same side of it.
  bool ImpliedStartIsExtreme(const TContourSegment& s) {
    TContourSegment r = s.GetPrevSegment();
    if (fVisitor.Round) r.RoundAllIncludingVirtual();
    const TCoordinatePoint p1 = s.Point1(), p2 = s.Point2(), p3 = s.Point3();
    const TCoordinatePoint rc = r.PointBeforeLast();
    const TCoordinatePoint rs = r.Point1();
    bool extreme = false;
    // Example for X: p1 (100, 50) between the controls (100, 80) and (100, 20), with p3.X = 60 and
    // rs.X = 70. The product is -40 * -30 > 0, both curves lie to the left, and p1 is an extreme.
    // With rs.X = 130 the product is negative: the outline passes through the vertical and has no
    // extreme there.
    if (RoundToInt(p1.X) == RoundToInt(p2.X) && RoundToInt(p1.X) == RoundToInt(rc.X) &&
        (p3.X - p1.X) * (rs.X - p1.X) > 0)
      extreme = true;
    if (RoundToInt(p1.Y) == RoundToInt(p2.Y) && RoundToInt(p1.Y) == RoundToInt(rc.Y) &&
        (p3.Y - p1.Y) * (rs.Y - p1.Y) > 0)
      extreme = true;
    if (extreme) fVisitor.AddToExtremeList(p1);
    return extreme;
  }

  void Quadratic(const TContourSegment& s) {
    const TCoordinatePoint P1 = s.Point1(), P2 = s.Point2(), P3 = s.Point3();
    bool marked = false;
    if (s.FirstPointVirtual() && (fVisitor.Local || Outside(P1))) marked = ImpliedStartIsExtreme(s);
    TExtremes extremes;
    TIntersecting::CalcExtremesQuadratic(extremes, {P1, P2, P3});
    if (extremes.empty()) {
      // An uncut curve keeps its control, so an implied start can stay implied. It is written out
      // only when it is an extreme itself.
      if (!s.FirstPointVirtual() || marked) AddStart(P1);
      Add(P2, false);
      return;
    }
    const size_t n = extremes.size();
    double tPrev = 0;
    // Takes the parameters in ascending order; the extra round k = n adds the rest up to t = 1.
    // For (0, 0), (50, 100), (100, 0) the extreme is at t = 0.5, and the pieces give (0, 0) on,
    // (25, 50) off, (50, 50) on, (75, 50) off.
    for (size_t k = 0; k <= n; ++k) {
      const double t = k < n ? extremes[k] : 1.0;
      if (k < n && Skip(QuadraticBezierPoint(P1, P2, P3, t))) continue;
      const TBezierQuadratic part = QuadraticSubCurve(P1, P2, P3, tPrev, t);
      tPrev = t;
      const TCoordinatePoint &e = part.PointA, &f = part.PointB, &g = part.PointC;
      const bool ef = e.IsEqual(f), fg = f.IsEqual(g);
      // A control that coincides with one end makes the piece straight, so just its start is
      // added. A piece with all three points equal adds nothing.
      if (!ef && fg) {
        AddPiece(e, k);
      } else if (!ef && !fg) {
        AddPiece(e, k);
        Add(f, false);
        if (!e.IsEqual(P1)) fVisitor.AddToExtremeList(e);
        if (!g.IsEqual(P3)) fVisitor.AddToExtremeList(g);
        // The cut replaces the last control, so an implied end would shift. With the controls (50,
        // 100) and (150, -100) it lies at (100, 0); once (75, 50) takes the place of the first,
        // the midpoint would be (112.5, -25).
        if (k == n && s.LastPointVirtual()) Add(g, true);
      } else if (ef && !fg) {
        AddPiece(e, k);
      }
    }
  }

  void Cubic(const TContourSegment& s) {
    const TCoordinatePoint P1 = s.Point1(), P2 = s.Point2(), P3 = s.Point3(), P4 = s.Point4();
    TExtremes extremes;
    TIntersecting::CalcExtremesCubic(extremes, P1, P2, P3, P4);
    if (extremes.empty()) {
      Add(P1, true);
      Add(P2, false);
      Add(P3, false);
      return;
    }
    const size_t n = extremes.size();
    double tPrev = 0;
    for (size_t k = 0; k <= n; ++k) {
      const double t = k < n ? extremes[k] : 1.0;
      if (k < n && Skip(CubicBezierPoint(P1, P2, P3, P4, t))) continue;
      const TBezierCubic part = CubicSubCurve(P1, P2, P3, P4, tPrev, t);
      tPrev = t;
      const TCoordinatePoint &e = part.PointA, &f = part.PointB, &h = part.PointC, &g = part.PointD;
      // Both controls on the start, or both on the end, make a straight piece without handles. If
      // all four points coincide, the piece is dropped.
      if (!e.IsEqual(f) || !e.IsEqual(h)) {
        if (f.IsEqual(g) && h.IsEqual(g)) {
          AddPiece(e, k);
        } else {
          AddPiece(e, k);
          Add(f, false);
          Add(h, false);
          if (!e.IsEqual(P1)) fVisitor.AddToExtremeList(e);
          if (!g.IsEqual(P4)) fVisitor.AddToExtremeList(g);
        }
      } else if (!f.IsEqual(g) || !h.IsEqual(g)) {
        AddPiece(e, k);
      }
    }
  }

  // The first piece starts at the segment's start, later ones at an extreme.
  void AddPiece(const TCoordinatePoint& e, size_t k) {
    if (k == 0 || e.IsEqual(fSegment->Point1()))
      AddStart(e);
    else
      Add(e, true);
  }

  const TContour& fContour;
  TContourIterationExtremes& fVisitor;
  const TContourSegment* fSegment = nullptr;
  bool fStarted = false;
  bool fFirstStartImplied = false;
  int fResumeIndex = 0;
};

}  // namespace

bool InsertOnCurveExtremePoints(TContour& aContour, bool PerformMethod, TCoordinateList* TheIntersectingPoints,
                                bool Local, bool aRound, const TDoubleRect& TheVisualGlyphBoundingBox) {
  TContourIterationExtremes visitor(aContour.BezierCurve());
  visitor.Contour->SetClosed(aContour.Closed());
  visitor.PerformMethod = PerformMethod;
  visitor.ExtremePoints = TheIntersectingPoints;
  visitor.Local = Local;
  visitor.Round = aRound;
  visitor.BoundingBox = TheVisualGlyphBoundingBox;
  TExtremesWalk walk(aContour, visitor);
  aContour.IterateSegments([&](const TContourSegment& s, void*, bool&) { walk.Segment(s); }, &visitor);
  // Returns before anything is assigned, so without extremes the contour keeps its points, node
  // ids and flags.
  if (visitor.ExtremesCount <= 0) return false;
  walk.Finish();
  if (PerformMethod) aContour.Assign(*visitor.Contour);
  return true;
}

TInflectionItem FindFirstInflection(const TContour& aContour) {
  TContourIterationFirstInflection visitor;
  visitor.Inflection.Init();
  aContour.IterateSegments(
      [&](const TContourSegment& s, void*, bool& Abort) {
        if (s.SegmentType != TSegmentType::stCubic) return;
        std::vector<double> inflections;
        if (!CubicInflections(s.ToBezierRecCubic(), inflections)) return;
        visitor.Inflection.Found = true;
        visitor.Inflection.Index = s.FirstIndex;
        // A cubic can have two inflections; the first entry of the list is the one reported.
        visitor.Inflection.T = inflections.front();
        Abort = true;
      },
      &visitor);
  return visitor.Inflection;
}

// Replaces the four points of the segment by the seven of its two halves, which share the node
// q[3]. The new points carry no flags.
void SplitCubicCurve(TContour& aContour, const TInflectionItem& aInflectionItem) {
  const int i = aInflectionItem.Index;
  const double t = aInflectionItem.T;
  if (!aInflectionItem.Found || !aContour.ValidIndex(i) || !(t > 0 && t < 1) || aContour.Count() < 4) return;
  TTrueTypePoint* p[4];
  for (int k = 0; k < 4; ++k) p[k] = aContour.RealPoint(int64_t(i) + k);
  if (!p[0]->OnCurve || p[1]->OnCurve || p[2]->OnCurve || !p[3]->OnCurve) return;
  const bool endIsFirst = aContour.IndexOf(p[3]) == 0;
  const TCubicSplitPoints q =
      CubicSplit({p[0]->Coordinate, p[1]->Coordinate, p[2]->Coordinate, p[3]->Coordinate}, t);
  TTrueTypePoint* inserted[7];
  // Inserting from last to first at the same index leaves the run in ascending order. Numbers 0, 3
  // and 6 are the nodes.
  for (int k = 6; k >= 0; --k)
    inserted[k] = aContour.InsertNewCoordinatePoint(i + 1, ClampCoordinateToInt16(q[static_cast<size_t>(k)]),
                                                    k % 3 == 0);
  inserted[0]->SetNodeId(p[0]->NodeId());
  inserted[6]->SetNodeId(p[3]->NodeId());
  // By identity: on the closing segment the old end node is point 0, not a
  // neighbour of the inserted run.
  for (TTrueTypePoint* old : p) aContour.Remove(old);
  // Keep the start node first when the split segment ran back to it.
  if (endIsFirst) aContour.SetFirstPoint(aContour.IndexOf(inserted[6]));
}

void AddPoint(TContour& aContour, double TheT) {
  if (aContour.Count() < 3) RaisePointIndexError(2, aContour.Count());
  TTrueTypePoint* p = aContour.Items(0);
  TTrueTypePoint* q = aContour.Items(1);
  TTrueTypePoint* r = aContour.Items(2);
  if (!p->OnCurve || q->OnCurve || !r->OnCurve || TheT < 0.001 || TheT > 0.999) return;
  const TCoordinatePoint P = p->Coordinate, Q = q->Coordinate, R = r->Coordinate;
  const TCoordinatePoint M = QuadraticBezierPoint(P, Q, R, TheT);
  // The tangent at TheT is taken as a short chord 0.001 to either side, hence the limits on TheT.
  // The new controls lie where it crosses the old legs: for (0, 0), (50, 100), (100, 0) at 0.5
  // that is close to (25, 50) and (75, 50).
  const TLineDouble tangent{QuadraticBezierPoint(P, Q, R, TheT - 0.001), QuadraticBezierPoint(P, Q, R, TheT + 0.001)};
  TCoordinatePoint crossing;
  if (TIntersecting::IntersectingFullLines({P, Q}, tangent, crossing))
    aContour.InsertNewCoordinatePoint(1, crossing, false);
  // The old control point becomes the new node and keeps its identity. Q is a copy of its former
  // position, which the second crossing still needs.
  q->Coordinate = M;
  q->OnCurve = true;
  // Right after the new node, whether or not the first control was inserted.
  if (TIntersecting::IntersectingFullLines(tangent, {Q, R}, crossing))
    aContour.InsertNewCoordinatePoint(aContour.IndexOf(q) + 1, crossing, false);
}

}  // namespace qm
