/*
 * Moves the selected points of a contour and then repairs the points around them, in two passes
 * that hand over their results as flags on the points. The preparing pass walks overlapping
 * triples p, q, r, so that every point is the middle one once, and decides from the coordinates
 * before the move which neighbour must give way. The performing pass moves the selection, switches
 * point kinds, snaps flagged runs to an axis and then restores smoothness or symmetry, in that
 * order, because each step works on the coordinates left by the one before.
 */
#include "geometry/outlinecontours.movepoints.h"

#include <cmath>

#include "geometry/geometry.curves.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.direction.h"

namespace qm {

namespace {

using F = TTrueTypePointFlag;
using A = TPointAction;

bool Has(const TTrueTypePoint* p, F aFlag) { return p->Flags.Contains(aFlag); }
bool Selected(const TTrueTypePoint* p) { return Has(p, F::ttpfSelected); }
void Set(TTrueTypePoint* p, F aFlag) { p->Flags.Include(aFlag); }

// Equal distances count as horizontal, so an exact diagonal and two coincident points both take
// the horizontal branch in the callers.
bool MoreVertical(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  return std::abs(b.Y - a.Y) > std::abs(b.X - a.X);
}

struct TTriple {
  TTrueTypePoint* p;
  TTrueTypePoint* q;
  TTrueTypePoint* r;
  int qIndex;
};

// The triple starts at i, so the point under examination is i + 1: in a contour of 10 points, i =
// 9 gives the points 9, 0 and 1 with qIndex 0.
TTriple TripleAt(const TContour& c, int i) {
  return {c.PointNear(i, 0), c.PointNear(i, 1), c.PointNear(i, 2), c.RealIndex(int64_t(i) + 1)};
}

void PrepareSmoothness(const TContour& c, const TTriple& t, TPointActions aActions) {
  TTrueTypePoint *p = t.p, *q = t.q, *r = t.r;
  if (SmoothNodeKind(p->Coordinate, q->Coordinate, r->Coordinate) != 0) Set(q, F::ttpIsSmooth);
  // Lets through only angles between 150 and 210, both excluded; the negated form also turns away
  // an angle that is not a number.
  if (!(std::abs(AngleAtIndex(c, t.qIndex) - 180) < 30)) return;
  const bool forceAlign = aActions.Contains(A::paForceAlign);
  // Alignment takes precedence: a node close to an axis gets align marks and none of the G1 marks
  // below, while with paForceAlign a node away from both axes falls through and is made smooth
  // instead.
  if (forceAlign && AlmostHorizontalOrVerticalAtIndex(c, t.qIndex)) {
    auto align = [&] {
      Set(p, F::ttpfAlign);
      Set(q, F::ttpfAlign);
      Set(r, F::ttpfAlign);
    };
    // All three points are marked together, since Perform aligns a triple only when p, q and r all
    // carry the mark.
    if (!p->OnCurve && (Selected(p) || Selected(q))) align();
    if (!r->OnCurve && (Selected(r) || Selected(q))) align();
    return;
  }
  if (!forceAlign && !aActions.Contains(A::paSetForceG1)) return;
  // In a quadratic contour the node gives way and slides onto the line of its neighbours, so q
  // carries the mark; in a cubic one the handles give way and carry it.
  if (c.BezierCurve() == TBezierCurve::bcQuadraticTTF) {
    Set(q, F::ttpfG1);
  } else if (!p->OnCurve && !r->OnCurve) {
    if ((Selected(p) && Selected(r)) || Selected(q)) {
      Set(p, F::ttpfG1BS);
      Set(r, F::ttpfG1BS);
    } else if (Selected(p)) {
      // The selected handle itself is marked, so it is turned to suit the untouched opposite one.
      // PrepareCubicHandles does the reverse and marks the opposite handle.
      Set(p, F::ttpfG1);
    } else if (Selected(r)) {
      Set(r, F::ttpfG1);
    }
  } else {
    if (!p->OnCurve && (Selected(p) || Selected(q))) Set(p, F::ttpfG1);
    if (!r->OnCurve && (Selected(r) || Selected(q))) Set(r, F::ttpfG1);
  }
}

// Decides how the handles of a cubic node answer a move. A handle that gets selected is shifted by
// the same offset as the node; one that gets a mark is recomputed afterwards. It runs after
// PrepareSmoothness on the same triple, because it adds to the selection which that function
// reads.
void PrepareCubicHandles(const TTriple& t, TPointActions aActions) {
  TTrueTypePoint *p = t.p, *q = t.q, *r = t.r;
  const bool keep = aActions.Contains(A::paKeepG1) || aActions.Contains(A::paKeepC1);
  if (!p->OnCurve && q->OnCurve && !r->OnCurve) {
    if (Selected(q) && !aActions.Contains(A::paSet)) {
      if (aActions.Contains(A::paMoveForceC1)) {
        Set(p, F::ttpfC1BS);
        Set(r, F::ttpfC1BS);
      } else if (aActions.Contains(A::paMoveForceG1)) {
        Set(p, F::ttpfG1BS);
        Set(r, F::ttpfG1BS);
      } else if (!Selected(p) && !Selected(r) && !aActions.Contains(A::paForceAlign) &&
                 !aActions.Contains(A::paKeepOnInLine) && keep) {
        // The node is dragged alone, so both handles join the selection and all three points shift
        // equally, which preserves the angle and both handle lengths.
        Set(p, F::ttpfSelected);
        Set(r, F::ttpfSelected);
      }
    } else if (!Selected(q) && Selected(p) != Selected(r)) {
      // One handle is dragged while the node stands still, so the opposite handle has to adapt.
      TTrueTypePoint* target = Selected(p) ? r : p;
      const bool forceG1 = aActions.Contains(A::paMoveForceG1);
      const bool keepG1 = aActions.Contains(A::paKeepG1);
      if (aActions.Contains(A::paMoveForceC1)) {
        Set(target, F::ttpfC1);
      } else {
        // The kind is measured before the move. Kind 0 reacts only to a forced G1, kind 1 can be
        // kept G1, and only the remaining kinds can be kept C1, so paKeepC1 alone does not tie the
        // handles of a kind 1 node.
        switch (SmoothNodeKind(p->Coordinate, q->Coordinate, r->Coordinate)) {
          case 0:
            if (forceG1) Set(target, F::ttpfG1);
            break;
          case 1:
            if (forceG1 || keepG1) Set(target, F::ttpfG1);
            break;
          default:
            if (aActions.Contains(A::paKeepC1))
              Set(target, F::ttpfC1);
            else if (forceG1 || keepG1)
              Set(target, F::ttpfG1);
            break;
        }
      }
    }
  } else if (q->OnCurve && Selected(q) && p->OnCurve != r->OnCurve && !aActions.Contains(A::paSet) &&
             !aActions.Contains(A::paForceAlign) && !aActions.Contains(A::paKeepOnInLine) && keep) {
    Set(p->OnCurve ? r : p, F::ttpfSelected);  // a node between a line and a curve drags its handle
  }
}

// The pair on one exact vertical (or horizontal) line through its midpoint,
// keeping its length and which end is lower (or left).
void AlignPair(TTrueTypePoint* p, TTrueTypePoint* q) {
  const TCoordinatePoint a = p->Coordinate, b = q->Coordinate;
  const TCoordinatePoint m = CoordinateMidPoint(a, b);
  // For (0, 0) and (6, 8) the midpoint is (3, 4) and half is 5; the pair is more vertical than
  // horizontal and becomes (3, -1) and (3, 9).
  const double half = CoordinateDistance(a, b) / 2;
  if (MoreVertical(a, b)) {
    const double sign = a.Y <= b.Y ? 1 : -1;
    p->Coordinate = {m.X, m.Y - sign * half};
    q->Coordinate = {m.X, m.Y + sign * half};
  } else {
    const double sign = a.X <= b.X ? 1 : -1;
    p->Coordinate = {m.X - sign * half, m.Y};
    q->Coordinate = {m.X + sign * half, m.Y};
  }
}

// A handle turned to the vertical or horizontal through the node.
TCoordinatePoint TurnedHandle(const TCoordinatePoint& aNode, const TCoordinatePoint& aHandle, bool aVertical) {
  // The full distance is kept, not just its part along the axis: from node (0, 0) the handle (3,
  // 4) turned vertical becomes (0, 5). A handle level with the node on the chosen axis goes to the
  // positive side.
  const double d = CoordinateDistance(aNode, aHandle);
  if (aVertical) return {aNode.X, aNode.Y + (aHandle.Y < aNode.Y ? -d : d)};
  return {aNode.X + (aHandle.X < aNode.X ? -d : d), aNode.Y};
}

}  // namespace

void AlignQuadraticTriple(TTrueTypePoint& p, TTrueTypePoint& q, TTrueTypePoint& r) {
  if (!MoreVertical(p.Coordinate, r.Coordinate)) {
    const int b = RoundToInt((p.Coordinate.Y + q.Coordinate.Y + r.Coordinate.Y) / 3);
    // Points that already round to b keep their fractions: 11.8, 12.1 and 12.3 have the mean 12.07
    // and stay, whereas 10, 11 and 14 have the mean 11.67 and all become 12.
    if (RoundToInt(p.Coordinate.Y) == b && RoundToInt(q.Coordinate.Y) == b && RoundToInt(r.Coordinate.Y) == b) return;
    for (TTrueTypePoint* t : {&p, &q, &r}) t->Coordinate.Y = b;
  } else {
    const int b = RoundToInt((p.Coordinate.X + q.Coordinate.X + r.Coordinate.X) / 3);
    if (RoundToInt(p.Coordinate.X) == b && RoundToInt(q.Coordinate.X) == b && RoundToInt(r.Coordinate.X) == b) return;
    for (TTrueTypePoint* t : {&p, &q, &r}) t->Coordinate.X = b;
  }
}

void AlignCubicHandles(TTrueTypePoint& p, TTrueTypePoint& q, TTrueTypePoint& r) {
  const TCoordinatePoint n = q.Coordinate;
  // The node never moves. With two handles the chord between them picks the axis; with one, the
  // segment between the node and its on-curve neighbour does, so handle and segment get the same
  // axis.
  if (!p.OnCurve && !r.OnCurve) {
    const bool vertical = MoreVertical(p.Coordinate, r.Coordinate);
    p.Coordinate = TurnedHandle(n, p.Coordinate, vertical);
    r.Coordinate = TurnedHandle(n, r.Coordinate, vertical);
  } else if (!p.OnCurve) {
    p.Coordinate = TurnedHandle(n, p.Coordinate, MoreVertical(n, r.Coordinate));
  } else if (!r.OnCurve) {
    r.Coordinate = TurnedHandle(n, r.Coordinate, MoreVertical(p.Coordinate, n));
  }
}

void MoveNodeOntoHandleLine(const TTrueTypePoint& p, TTrueTypePoint& q, const TTrueTypePoint& r) {
  const TCoordinatePoint a = p.Coordinate, b = r.Coordinate, n = q.Coordinate;
  const TLineDouble handles{a, b};
  // A line through the node at right angles to the handle line: for handles (0, 0) and (10, 0) and
  // node (4, 3) it runs from (4, 3) to (4, -7) and crosses at (4, 0).
  const TLineDouble across{n, {n.X + (b.Y - a.Y), n.Y - (b.X - a.X)}};
  TCoordinatePoint x;
  bool sameLine = false;
  if (!TIntersecting::IntersectingFullLines(handles, across, x, sameLine) || sameLine) return;
  if (TIntersecting::SamePoint(n, x, 0.5)) return;
  q.Coordinate = x;
}

void ProjectPointOntoLine(const TCoordinatePoint& a, TTrueTypePoint& p, const TCoordinatePoint& b) {
  p.Coordinate = TIntersecting::ClosestPointOnLine(TLineDouble{a, b}, p.Coordinate);
}

void TransformSelectedPointsPrepare(TContour& aContour, TPointActions aActions) {
  if (aContour.Count() < 3) return;
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  for (int i = 0; i < aContour.Count(); ++i) {
    const TTriple t = TripleAt(aContour, i);
    // A selected neighbour is enough, since moving a handle can break the smoothness of a node
    // that is not selected itself.
    if (t.q->OnCurve && (Selected(t.p) || Selected(t.q) || Selected(t.r))) PrepareSmoothness(aContour, t, aActions);
    if (cubic) PrepareCubicHandles(t, aActions);
  }
}

void TransformSelectedPointsPerform(TContour& aContour, double aOffsetX, double aOffsetY, TPointActions aActions) {
  const int n = aContour.Count();
  if (n == 0) return;
  // Copied before anything moves, because later steps need the old positions to tell how far a
  // node went and which direction a handle had.
  TContour before(aContour.BezierCurve());
  before.Assign(aContour);
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;

  for (TTrueTypePoint* p : aContour) {
    if (!Selected(p)) continue;
    if (aActions.Contains(A::paSetPosX)) p->Coordinate.X = aOffsetX;
    if (aActions.Contains(A::paSetPosY)) p->Coordinate.Y = aOffsetY;
    // One absolute axis switches off the relative move on both, so with paSetPosX alone aOffsetY
    // is ignored and Y stays.
    if (!aActions.Contains(A::paSetPosX) && !aActions.Contains(A::paSetPosY)) {
      p->Coordinate.X += aOffsetX;
      p->Coordinate.Y += aOffsetY;
    }
    // Rounding covers the selected points only and comes before the repairs, which can produce
    // fractions again.
    if (aActions.Contains(A::paSetForceRound)) p->Coordinate = p->Coordinate.Round();
  }

  if (aActions.Contains(A::paSetOnCurve) || aActions.Contains(A::paSetOffCurve))
    for (int i = 0; i < n; ++i) {
      const TTriple t = TripleAt(aContour, i);
      if (!Selected(t.q)) continue;
      if (aActions.Contains(A::paSetOnCurve) && !t.q->OnCurve) {
        if (!cubic) {
          t.q->OnCurve = true;
        } else {  // a cubic handle stays a handle, retracted into its node
          // With a node on both sides the second assignment wins, and the handle ends on the
          // following node.
          if (t.p->OnCurve) t.q->Coordinate = t.p->Coordinate;
          if (t.r->OnCurve) t.q->Coordinate = t.r->Coordinate;
        }
      } else if (aActions.Contains(A::paSetOffCurve) && t.q->OnCurve && !cubic) {
        t.q->OnCurve = false;
      }
    }

  if (aActions.Contains(A::paForceAlign)) {
    // Pairs of nodes go first because this step moves nodes; the next loop then turns the handles
    // around their new positions.
    for (int i = 0; i < n; ++i) {
      TTrueTypePoint* p = aContour.Items(i);
      TTrueTypePoint* q = aContour.PointAfter(i);
      if (p != q && p->OnCurve && q->OnCurve && Has(p, F::ttpfAlign) && Has(q, F::ttpfAlign)) AlignPair(p, q);
    }
    for (int i = 0; i < n; ++i) {
      const TTriple t = TripleAt(aContour, i);
      if (!t.q->OnCurve || (t.p->OnCurve && t.r->OnCurve)) continue;
      if (!Has(t.p, F::ttpfAlign) || !Has(t.q, F::ttpfAlign) || !Has(t.r, F::ttpfAlign)) continue;
      if (cubic)
        AlignCubicHandles(*t.p, *t.q, *t.r);
      else
        AlignQuadraticTriple(*t.p, *t.q, *t.r);
    }
  }

  // The loop writes while it walks, so a triple sees the points that earlier triples have already
  // repaired.
  for (int i = 0; i < n; ++i) {
    const TTriple t = TripleAt(aContour, i);
    TTrueTypePoint *p = t.p, *q = t.q, *r = t.r;
    if (!cubic) {
      if (Has(q, F::ttpfG1)) MoveNodeOntoHandleLine(*p, *q, *r);
      continue;
    }
    if (!p->OnCurve && q->OnCurve && !r->OnCurve) {
      const bool c1bs = Has(p, F::ttpfC1BS) && Has(r, F::ttpfC1BS);
      const bool g1bs = Has(p, F::ttpfG1BS) && Has(r, F::ttpfG1BS);
      if (c1bs || g1bs) {
        // The handles follow the node as far as it moved; a selected handle
        // moved already.
        const TCoordinatePoint moved = q->Coordinate.Subtract(before.Items(t.qIndex)->Coordinate);
        for (TTrueTypePoint* h : {p, r})
          if (!Selected(h)) h->Coordinate = h->Coordinate.Add(moved);
        // Both counterparts are computed before either handle is written, and each handle then
        // goes halfway to its own. With the node at (0, 0) and handles (-10, 0) and (20, 0), C1
        // gives (-15, 0) and (15, 0).
        const TCoordinatePoint a = c1bs ? MirrorPoint(q->Coordinate, r->Coordinate)
                                        : SmoothCounterpart(p->Coordinate, q->Coordinate, r->Coordinate);
        const TCoordinatePoint b = c1bs ? MirrorPoint(q->Coordinate, p->Coordinate)
                                        : SmoothCounterpart(r->Coordinate, q->Coordinate, p->Coordinate);
        p->Coordinate = CoordinateMidPoint(p->Coordinate, a);
        r->Coordinate = CoordinateMidPoint(r->Coordinate, b);
      } else {
        if (Has(p, F::ttpfC1)) p->Coordinate = MirrorPoint(q->Coordinate, r->Coordinate);
        if (Has(r, F::ttpfC1)) r->Coordinate = MirrorPoint(q->Coordinate, p->Coordinate);
      }
    }
    // Kept apart from the branch above because a node between a line and a curve has just one
    // handle; the far end of the line then supplies the direction.
    if (q->OnCurve) {
      if (Has(p, F::ttpfG1)) p->Coordinate = SmoothCounterpart(p->Coordinate, q->Coordinate, r->Coordinate);
      if (Has(r, F::ttpfG1)) r->Coordinate = SmoothCounterpart(r->Coordinate, q->Coordinate, p->Coordinate);
    }
  }

  if (cubic && aActions.Contains(A::paKeepOnInLine))
    for (int i = 0; i < n; ++i) {
      const TTriple t = TripleAt(aContour, i);
      TTrueTypePoint *p = t.p, *q = t.q, *r = t.r;
      if (p->OnCurve || !q->OnCurve || r->OnCurve) continue;
      const bool ps = Selected(p), qs = Selected(q), rs = Selected(r);
      const bool smooth = Has(q, F::ttpIsSmooth);
      // The step acts only when exactly one of the three is selected. At a smooth node the
      // opposite handle sets the line; otherwise the handle's own old position does, so the handle
      // slides along its former line through the node.
      if (ps && !qs && !rs) {
        const TCoordinatePoint from = smooth ? r->Coordinate : before.PointNear(i, 0)->Coordinate;
        ProjectPointOntoLine(from, *p, q->Coordinate);
      } else if (!ps && qs && !rs) {
        // A node dragged alone slides on the line between its handles, which stay where they are.
        ProjectPointOntoLine(p->Coordinate, *q, r->Coordinate);
      } else if (!ps && !qs && rs) {
        const TCoordinatePoint from = smooth ? p->Coordinate : before.PointNear(i, 2)->Coordinate;
        ProjectPointOntoLine(from, *r, q->Coordinate);
      }
    }
}

}  // namespace qm
