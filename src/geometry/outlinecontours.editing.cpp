/*
 * Edits outline contours in place and answers a few questions about their size, direction and
 * containment. Deletion runs over flags on the points: DeleteSelectedPointsPrepare widens the
 * marks so that cubic handles stay paired, then DeleteSelectedPointsPerform can refit the
 * neighbouring curves before the marked points go. The smart helpers look at a short window of
 * points that wraps round the ring, and a marked node they cannot refit keeps its mark for the
 * plain deletion that follows. TryGetContourDirection and InContour take their contours as const
 * and leave the points as they were.
 */
#include "geometry/outlinecontours.editing.h"

#include <cmath>

#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.joincurves.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.extremes.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinecontours.intersections.h"

namespace qm {

namespace {

constexpr TTrueTypePointFlag kMarked = TTrueTypePointFlag::ttpfMarkForDeletion;
// Set on points that a smart step has used up. Deleting by this flag removes just those points at
// once, while other marked nodes stay in place for later windows.
constexpr TTrueTypePointFlag kProcessed = TTrueTypePointFlag::ttpfProcessed;

bool Marked(const TTrueTypePoint* p) { return p->Flags.Contains(kMarked); }

bool WithinOne(double a, double b) { return std::abs(a - b) <= 1; }

// Smart deletion in a cubic contour at i; true when the points were joined
// and deleted, so that the same index is to be examined again.
bool SmartDeleteCubicAt(TContour& c, int i, double aMargin) {
  // The window wraps past the end of the contour, so on a contour with fewer than seven points the
  // same point fills more than one slot.
  TTrueTypePoint* p[7];
  for (int k = 0; k < 7; ++k) p[k] = c.RealPoint(int64_t(i) + k);
  auto on = [&](int k) { return p[k]->OnCurve; };
  auto marked = [&](int k) { return Marked(p[k]); };
  const auto at = [&](int k) { return p[k]->Coordinate; };

  // A node and both its handles between two curves.
  if (on(0) && !on(1) && !on(2) && marked(2) && on(3) && marked(3) && !on(4) && marked(4) && !on(5) && on(6)) {
    const TJoinBezierCubicResult join = JoinCubics(at(0), at(1), at(2), at(3), at(4), at(5), at(6), true, aMargin);
    // The marks are still set here, so the node and its handles go in the plain deletion and the
    // outer handles keep their places.
    if (!join.Ok) return false;
    p[1]->Coordinate = join.Control1;
    p[5]->Coordinate = join.Control2;
    // Of on, off, off, on, off, off, on the middle three go, which leaves one cubic with its two
    // refitted handles. Returning true lets that cubic be joined to the next curve from the same
    // index.
    for (int k = 2; k <= 4; ++k) p[k]->MarkProcessed();
    DeleteByFlag(c, kProcessed);
    return true;
  }
  // A node between a line and a curve.
  if (on(0) && !marked(0) && on(1) && marked(1) && !on(2) && !marked(2) && !on(3) && !marked(3) && on(4) &&
      !marked(4)) {
    // The line is passed as a cubic with both handles at its middle: from (0,0) to (100,0) both
    // are (50,0), so the curve still runs along the line.
    const TCoordinatePoint m = CoordinateMidPoint(at(0), at(1));
    const TJoinBezierCubicResult join = JoinCubics(at(0), m, m, at(1), at(2), at(3), at(4), true, aMargin);
    if (join.Ok) {
      p[2]->Coordinate = join.Control1;
      p[3]->Coordinate = join.Control2;
    }
    // The handles have moved but no point is gone yet. The node keeps its mark for the later pass,
    // so the caller must step on to the next index.
    return false;
  }
  // A node between a curve and a line.
  if (on(0) && !marked(0) && !on(1) && !marked(1) && !on(2) && !marked(2) && on(3) && marked(3) && on(4) &&
      !marked(4)) {
    const TCoordinatePoint m = CoordinateMidPoint(at(3), at(4));
    const TJoinBezierCubicResult join = JoinCubics(at(0), at(1), at(2), at(3), m, m, at(4), true, aMargin);
    if (join.Ok) {
      p[1]->Coordinate = join.Control1;
      p[2]->Coordinate = join.Control2;
    }
  }
  return false;
}

// Smart deletion in a quadratic contour (implied points made explicit) at i.
bool SmartDeleteQuadraticAt(TContour& c, int i) {
  TTrueTypePoint* p[5];
  for (int k = 0; k < 5; ++k) p[k] = c.RealPoint(int64_t(i) + k);
  auto on = [&](int k) { return p[k]->OnCurve; };
  auto marked = [&](int k) { return Marked(p[k]); };
  const auto at = [&](int k) { return p[k]->Coordinate; };

  // A marked virtual node between two handles that both stay is left out: it is implied by them,
  // so plain deletion keeps the shape and no merge is needed.
  if (!on(1) && on(2) && marked(2) && !on(3) && !(!marked(1) && p[2]->IsVirtual() && !marked(3))) {
    const TJoinBezierQuadraticResult merge = MergeQuadraticsSimple(at(0), at(1), at(2), at(3), at(4));
    if (!merge.Ok) return false;
    // The node's object carries the merged control on.
    for (int k : {1, 3}) p[k]->Flags += TTrueTypePointFlags{kMarked, kProcessed};
    p[2]->Coordinate = merge.Control;
    p[2]->OnCurve = false;
    // Clearing the flags also clears the deletion mark; with it left on, the final pass would
    // delete the merged control too.
    p[2]->Flags = {};
    DeleteByFlag(c, kProcessed);
    return true;
  }
  if (on(0) && on(1) && marked(1) && !on(2)) {
    // The middle of a line serves as its quadratic control, so line and curve can be merged as two
    // curves. Only the curve's control moves here; the marked node goes in the later pass.
    const TCoordinatePoint m = CoordinateMidPoint(at(0), at(1));
    const TJoinBezierQuadraticResult merge = MergeQuadraticsSimple(at(0), m, at(1), at(2), at(3));
    if (merge.Ok) p[2]->Coordinate = merge.Control;
  } else if (!on(1) && on(2) && marked(2) && on(3)) {
    const TCoordinatePoint m = CoordinateMidPoint(at(2), at(3));
    const TJoinBezierQuadraticResult merge = MergeQuadraticsSimple(at(0), at(1), at(2), m, at(3));
    if (merge.Ok) p[1]->Coordinate = merge.Control;
  }
  return false;
}

// A node whose handle is deleted has no handle on that side any more.
void ForgetDeletedHandles(TContour& c) {
  // Has to run while the marked handles are still in the contour, because their neighbours show
  // which nodes lose one. PairLoneHandles then reads the remaining flags to tell whose handle
  // survived.
  for (int k = 0; k < c.Count(); ++k) {
    const TTrueTypePoint* h = c.Items(k);
    if (h->OnCurve || !Marked(h)) continue;
    TTrueTypePoint* prev = c.RealPoint(int64_t(k) - 1);
    TTrueTypePoint* next = c.RealPoint(int64_t(k) + 1);
    if (prev->OnCurve) prev->Flags.Exclude(TTrueTypePointFlag::ttpfNextIsOff);
    if (next->OnCurve) next->Flags.Exclude(TTrueTypePointFlag::ttpfPrevIsOff);
  }
}

// A handle left alone between two nodes of a cubic contour gets a partner
// at the node whose handle was deleted.
void PairLoneHandles(TContour& c) {
  // Going down keeps the indexes still to be visited valid, since a partner is inserted at i2 or
  // just after it.
  for (int i2 = c.Count() - 1; i2 >= 0 && c.Count() > 0; --i2) {
    const TTrueTypePoint* p = c.RealPoint(int64_t(i2) - 1);
    const TTrueTypePoint* q = c.RealPoint(i2);
    const TTrueTypePoint* r = c.RealPoint(int64_t(i2) + 1);
    if (!p->OnCurve || q->OnCurve || !r->OnCurve) continue;
    // The surviving handle belongs to p, so r gets a handle of zero length at its own coordinate.
    // With nodes (0,0) and (100,0) and the handle (30,50) of the first, the new one lies at
    // (100,0).
    if (p->Flags.Contains(TTrueTypePointFlag::ttpfNextIsOff))
      c.InsertNewCoordinatePoint(i2 + 1, r->Coordinate, false);
    else if (r->Flags.Contains(TTrueTypePointFlag::ttpfPrevIsOff))
      c.InsertNewCoordinatePoint(i2, p->Coordinate, false);
  }
}

}  // namespace

// Makes the closing line explicit: a triangle of three nodes becomes four points, the last a copy
// of the first. With an off-curve point at either end nothing is added.
void PerformSingleStroke(TContour& aContour) {
  if (aContour.Closed() && aContour.Count() > 2 && aContour.First()->OnCurve && aContour.Last()->OnCurve)
    aContour.AddCopy(*aContour.First());
}

// Runs from the end so that a deletion does not shift the points still to be tested. The contour
// may start with an off-curve point afterwards.
void DeleteByFlag(TContour& aContour, TTrueTypePointFlag aFlag) {
  for (int i = aContour.Count() - 1; i >= 0; --i)
    if (aContour.Items(i)->Flags.Contains(aFlag)) aContour.Delete(i);
}

TContourDeletionState ContourDeletionState(const TContour& aContour) {
  int marked = 0;
  for (const TTrueTypePoint* p : aContour) marked += Marked(p) ? 1 : 0;
  // Tested before the zero case, so an empty contour gives cdsAll.
  if (marked == aContour.Count()) return TContourDeletionState::cdsAll;
  return marked == 0 ? TContourDeletionState::cdsNone : TContourDeletionState::cdsSome;
}

void DeleteLastPointIfEqualToFirst(TContour& aContour) {
  if (EqualFirstLastOn(aContour)) aContour.Delete(aContour.Count() - 1);
}

// Run before DeleteSelectedPointsPerform. When a marked node lies between handles A, B and C, D,
// the marks spread to B and C, so A and D remain as the pair of the new curve. This is also the
// pattern that the seven-point case of SmartDeleteCubicAt looks for.
void DeleteSelectedPointsPrepare(TContour& aContour) {
  if (aContour.BezierCurve() != TBezierCurve::bcCubicCFF) return;
  int i = 0;
  while (i < aContour.Count()) {
    bool changed = false;
    int prev1 = 0, prev2 = 0, next1 = 0, next2 = 0;
    if (Marked(aContour.Items(i)) && aContour.PreviousNotMarkedForDeletion(i, prev1) &&
        aContour.PreviousNotMarkedForDeletion(prev1, prev2) && aContour.NextNotMarkedForDeletion(i, next1) &&
        aContour.NextNotMarkedForDeletion(next1, next2)) {
      TTrueTypePoint* p1 = aContour.RealPoint(prev1);
      const TTrueTypePoint* p2 = aContour.RealPoint(prev2);
      TTrueTypePoint* n1 = aContour.RealPoint(next1);
      const TTrueTypePoint* n2 = aContour.RealPoint(next2);
      if (p1->OnCurve) {
        // The remaining handle lies on its own node and has no length, so it can go and leave a
        // straight line.
        if (!n1->OnCurve && n1->Coordinate.IsEqual(n2->Coordinate)) {
          n1->MarkForDeletion();
          changed = true;
        }
      } else if (!n1->OnCurve) {
        if (!p2->OnCurve) {
          p1->MarkForDeletion();
          changed = true;
        }
        if (!n2->OnCurve) {
          n1->MarkForDeletion();
          changed = true;
        }
      } else if (p1->Coordinate.IsEqual(p2->Coordinate)) {
        p1->MarkForDeletion();
        changed = true;
      }
    }
    // After a change the same index is tried again with neighbours further out. This ends because
    // each change marks at least one point that was not marked before.
    if (!changed) ++i;
  }
}

void DeleteSelectedPointsPerform(TContour& aContour, bool aSmart, double aMargin) {
  const int countBefore = aContour.Count();
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  if (aSmart && aContour.Count() > 0) {
    if (cubic) {
      int i = 0;
      while (i < aContour.Count())
        if (!SmartDeleteCubicAt(aContour, i, aMargin)) ++i;
    } else {
      // With the implied nodes in place no two off-curve points are adjacent, so the outer points
      // of the five-point window are real curve ends.
      aContour.FixOffOff();
      int i = 0;
      while (i < aContour.Count())
        if (!SmartDeleteQuadraticAt(aContour, i)) ++i;
    }
  }
  // These steps depend on their order: flags are corrected while the handles exist, then the
  // points go, and only then can lone handles be found.
  if (cubic) ForgetDeletedHandles(aContour);
  DeleteByFlag(aContour, kMarked);
  if (cubic) PairLoneHandles(aContour);
  if (aContour.Count() < countBefore) aContour.StartWithON();
}

// Each test sees the neighbours left by earlier deletions, so a node is judged against the thinned
// contour.
void DeleteRedundantOnBetweenOffs(TContour& aContour) {
  for (int i = aContour.Count() - 1; i >= 0 && aContour.Count() >= 3; --i) {
    if (i >= aContour.Count()) continue;
    if (TIntersecting::IsRedundantOnBetweenOffs(*aContour.PointNear(i, -2), *aContour.PointNear(i, -1),
                                                *aContour.Items(i), *aContour.PointNear(i, 1),
                                                *aContour.PointNear(i, 2)))
      aContour.Delete(i);
  }
}

void RemoveCloseOnOffOn(TContour& aContour) {
  int i = 0;
  while (i < aContour.Count() && aContour.Count() >= 3) {
    TTrueTypePoint* p = aContour.RealPoint(i);
    const TTrueTypePoint* r = aContour.RealPoint(int64_t(i) + 1);
    const TTrueTypePoint* s = aContour.RealPoint(int64_t(i) + 2);
    const TCoordinatePoint pc = p->Coordinate, rc = r->Coordinate, sc = s->Coordinate;
    // Finds a tiny, almost flat curve. For (0,0), (2,0.5), (4,0) both distances are about 2.1 and
    // the handle is 0.5 from the chord, so the three points become one node at (2,0).
    if (p->OnCurve && !r->OnCurve && s->OnCurve && CoordinateDistance(pc, rc) < 6 && CoordinateDistance(rc, sc) < 6 &&
        TIntersecting::DistancePointToLine(rc, TLineDouble{pc, sc}) < 1) {
      const TTrueTypePoint* a = aContour.RealPoint(int64_t(i) - 1);
      const TTrueTypePoint* b = aContour.RealPoint(int64_t(i) + 3);
      // Straight horizontal and vertical runs keep their corner.
      const bool keep = (a->OnCurve && (WithinOne(a->Coordinate.X, pc.X) || WithinOne(a->Coordinate.Y, pc.Y))) ||
                        (b->OnCurve && (WithinOne(b->Coordinate.X, sc.X) || WithinOne(b->Coordinate.Y, sc.Y)));
      if (!keep) {
        p->Coordinate = CoordinateMidPoint(pc, sc);
        // By identity: at the end of the ring r and s lie before p.
        aContour.Remove(const_cast<TTrueTypePoint*>(r));
        aContour.Remove(const_cast<TTrueTypePoint*>(s));
        // Removing points that lie before p shifts its index. The merged node is then examined
        // again with its new neighbours.
        i = aContour.IndexOf(p);
        continue;
      }
    }
    ++i;
  }
}

// Goes by position, not by the virtual flag: between the off-curve points (0,0) and (10,20) a node
// at (5,10) is dropped, as TrueType implies it.
void DeleteVirtualsEx(TContour& aContour) {
  if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF) return;
  for (int i = aContour.Count() - 1; i >= 0 && aContour.Count() >= 3; --i) {
    if (i >= aContour.Count()) continue;
    const TTrueTypePoint* p = aContour.Items(i);
    const TTrueTypePoint* prev = aContour.PointBefore(i);
    const TTrueTypePoint* next = aContour.PointAfter(i);
    if (p->OnCurve && !prev->OnCurve && !next->OnCurve &&
        p->Coordinate.IsEqual(CoordinateMidPoint(prev->Coordinate, next->Coordinate)))
      aContour.Delete(i);
  }
}

// The reverse of DeleteVirtualsEx. It works from the end so that an insertion at i + 1 leaves the
// pairs still to be visited where they were.
void InsertVirtuals(TContour& aContour) {
  if (aContour.BezierCurve() != TBezierCurve::bcQuadraticTTF || aContour.Count() < 2) return;
  for (int i = aContour.Count() - 1; i >= 0; --i) {
    const TTrueTypePoint* a = aContour.Items(i);
    const TTrueTypePoint* b = aContour.PointAfter(i);
    if (a->OnCurve || b->OnCurve) continue;
    aContour.InsertNewCoordinatePoint(i + 1, CoordinateMidPoint(a->Coordinate, b->Coordinate), true)->MarkVirtual();
  }
}

// The stored value can be cdUnknown, as for a figure of eight, whose turns cancel out to about 0.
void UpdateDirection(TContour& aContour) { aContour.SetContourDirectionTmp(ContourDirection(aContour)); }

// Both sides must be small, so a flat contour 100 wide and 0 high is not tiny.
bool IsTiny(const TContour& aContour) {
  const TDoubleRect box = aContour.CalculateFullBoundingBox();
  return DoubleRectWidth(box) < 0.1 && DoubleRectHeight(box) < 0.1;
}

// Unlike ContourDirection this gives a definite answer for small angles too: a total of 0 counts
// as clockwise. The curves are cut first because one turning by more than 180 degrees would count
// with the wrong sign.
TContourDirection TryGetContourDirection(const TContour& aContour) {
  TContour copy(aContour.BezierCurve());
  copy.Assign(aContour);
  InsertOnCurveExtremePoints(copy, true, nullptr, true, false, TDoubleRect());
  return CalcContourAngleInternal(copy) >= 0 ? TContourDirection::cdClockwise : TContourDirection::cdCounterClockwise;
}

bool InContour(const TContour& aContour, const TContour& aOther) {
  TCoordinateList touching;
  // Once overlap is ruled out, a single point can stand for the whole contour. Points in the
  // touching list are not used for this, and if no other point is found the answer is false.
  if (OverlapsWithContourInternaly(aContour, aOther, false, nullptr, &touching)) return false;
  TCoordinatePoint inner;
  return GetPointNotInList(aContour, touching, inner) && PointInContourInternally(aOther, inner, 0);
}

bool GetPointNotInList(const TContour& aContour, const TCoordinateList& aPoints, TCoordinatePoint& aPoint) {
  for (const TTrueTypePoint* p : aContour)
    if (p->OnCurve && !aPoints.HasEqual(p->Coordinate)) {
      aPoint = p->Coordinate;
      return true;
    }
  // Tries the middles of lines first, then those between two off-curve points, which in a
  // quadratic contour are implied nodes and so lie on the outline. On failure aPoint is left
  // unchanged.
  for (bool onCurve : {true, false})
    for (int i = 0; i < aContour.Count(); ++i) {
      const TTrueTypePoint* a = aContour.Items(i);
      const TTrueTypePoint* b = aContour.PointAfter(i);
      if (a->OnCurve != onCurve || b->OnCurve != onCurve) continue;
      const TCoordinatePoint mid = CoordinateMidPoint(a->Coordinate, b->Coordinate);
      if (!aPoints.HasEqual(mid)) {
        aPoint = mid;
        return true;
      }
    }
  return false;
}

}  // namespace qm
