// The knife cut along a straight line and the split of self-intersecting
// contours into simple loops.
#include <cstdlib>

#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.contourlist.ops.h"
#include "geometry/outlinecontours.redundant.h"

namespace qm {

namespace {

// A point may be counted twice per link. Take a clockwise contour cut at p and q: the first walk
// counts p at its start and again on closing, q once on arrival. p is then used up at 2, while q
// at 1 can still start the walk for the other half.
bool HasFreeLinks(const TTrueTypePointMSI* p) { return p->HasLinks() && p->AlreadyWalked < 2 * p->LinkCount(); }

// The first point from aFrom on whose links may still start a walk; -1 when none.
int NextWalkStart(const TContourMSI& C, int aFrom) {
  for (int i = aFrom; i < C.Count(); ++i)
    if (HasFreeLinks(C.Items(i))) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Manager

void TContourMSIManager::FinishResults(const TContourMSIList& aResults) {
  aResults.AddToContours(OutlineContours);
  // Cleaning comes before the count test because it can shorten a contour. Both steps run over the
  // whole of OutlineContours, including contours that were there before.
  RemoveRedundantPoints(OutlineContours, false, false, 0, 0);
  for (int i = OutlineContours.Count() - 1; i >= 0; --i)
    if (OutlineContours[i].Count() < 3) OutlineContours.Delete(i);
}

// aSource itself is cleaned in place, while the pieces go to OutlineContours. On an internal
// failure or overlapping contours the new list is still empty, so no piece is added.
TCutThroughResult TContourMSIManager::CutThroughContours(TOutlineContours& aSource, const TLineDouble& aCutLine) {
  if (aSource.IsEmpty()) return TCutThroughResult::ccrNoIntersection;
  RemoveRedundantPoints(aSource, false, false, 0, 0);
  auto L = NewList();
  for (int i = 0; i < aSource.Count(); ++i) {
    const TContour& source = aSource[i];
    if (source.IsEmpty()) continue;
    auto contour = std::make_unique<TContourMSI>(fBezierCurve);
    contour->Assign(source);
    if (contour->IsEmpty()) continue;
    L->Add(contour.release());
  }
  auto N = NewList();
  const TCutThroughResult result = L->PerformCutThroughContours(aCutLine, *N);
  FinishResults(*N);
  return result;
}

// True means that at least two points were left to work on, not that the line hit the contour; an
// uncut contour is passed on as a copy.
bool TContourMSIManager::CutThroughContour(TContour& aSource, const TLineDouble& aCutLine) {
  if (aSource.Count() <= 1) return false;
  RemoveRedundantPoints(aSource, false, false, 0, 0);
  if (aSource.Count() <= 1) return false;
  auto L = NewList();
  auto contour = std::make_unique<TContourMSI>(fBezierCurve);
  contour->Assign(aSource);
  if (!contour->IsEmpty()) L->Add(contour.release());
  auto N = NewList();
  L->PerformCutThroughContours(aCutLine, *N);
  FinishResults(*N);
  return true;
}

// ---------------------------------------------------------------------------
// Knife

TCutThroughResult TContourMSIList::PerformCutThroughContours(const TLineDouble& TheCutLine,
                                                            TContourMSIList& TheNewContourMSIList) {
  TCutThroughResult result = TCutThroughResult::ccrNoIntersection;
  // The cut line is an open contour of its two ends. Nothing holds it but
  // this function: the walks keep the points of it they take.
  auto K = std::make_unique<TContourMSI>(TBezierCurve::bcQuadraticTTF);
  K->AddNewPoint(TheCutLine[0], true);
  K->AddNewPoint(TheCutLine[1], true);
  // The same K meets each contour in turn and collects links to all of them. The trimming and the
  // walks rely on these links, so this pass has to finish before any cutting.
  for (int index = Count() - 1; index >= 0; --index) {
    TContourMSI* B = Get(index);
    if (!PrepairConnectionsBetweenTwoContours(K.get(), B, 2 * B->Count(), true))
      return TCutThroughResult::ccrInternalFailure;
  }
  // Only contours that the line crosses are compared, each pair once. Nested ones pass, as their
  // status is inside or outside; a partial overlap stops the knife before anything is added.
  for (int i = 0; i < Count(); ++i) {
    if (Get(i)->NumberOfConnectionsWithContour(K.get()) <= 0) continue;
    for (int k = 0; k < i; ++k) {
      if (Get(k)->NumberOfConnectionsWithContour(K.get()) <= 0) continue;
      if (Get(i)->OverlapStatus(*Get(k)) == TOverlapStatus::osOverlapping)
        return TCutThroughResult::ccrOverlappingContours;
    }
  }
  // Trim the line to the part between its first and its last crossing.
  if (K->Count() > 1) {
    // With no crossing at all, the last point goes, then the first, and K ends up empty; every
    // contour is then copied uncut.
    if (!K->Last()->HasLinks()) K->Delete(K->Count() - 1);
    if (!K->First()->HasLinks()) K->Delete(0);
  }
  for (int index = Count() - 1; index >= 0; --index)
    if (CutThroughContour(index, K.get(), TheNewContourMSIList)) result = TCutThroughResult::ccrCutPerformed;
  return result;
}

// Each walk follows C to a crossing, turns along the cut line to another crossing and returns to C
// until it is back at its first point. The points passed form one new contour.
bool TContourMSIList::CutThroughContour(int Index, TContourMSI* TheCutContour, TContourMSIList& TheNewContourMSIList) {
  TContourMSI* const C = Get(Index);
  TContourMSI* const K = TheCutContour;
  if (C->IsEmpty()) return false;
  bool cut = false;
  int start = -1;
  if (!K->IsEmpty()) {
    for (int i = 0; i < C->Count(); ++i) {
      const TTrueTypePointMSI* p = C->Items(i);
      if (!p->HasLinks()) continue;
      // Set even when no link is free any more: walks begun on another contour may have used up
      // the points of C, and a copy would then repeat outline already produced.
      cut = true;
      if (HasFreeLinks(p)) {
        start = i;
        break;
      }
    }
  }
  while (start >= 0) {
    CheckTimeout();
    auto* W = new TContourMSI(C->BezierCurve());
    TheNewContourMSIList.Add(W);
    TContourMSI* cur = C;
    int i = start;
    bool backwards = false;
    int j = 0;  // passes through other contours inside C
    int crossings = 0;
    bool closed = false;
    int lastCut = -1;
    for (;;) {
      TTrueTypePointMSI* P = cur->Items(i);
      W->Add(P);
      ++P->AlreadyWalked;
      const TTrueTypePointMSI* looked = P;
      if (W->Count() > 1 && P->HasLinks()) {
        // A link back to C first; else the last one.
        const TCrossContourPointItem* link = nullptr;
        for (const TCrossContourPointItem& item : P->CrossContourPointList.TheList)
          if (item.Contour == C) {
            link = &item;
            break;
          }
        if (link == nullptr) link = &P->CrossContourPointList.TheList.back();
        TContourMSI* const D = link->Contour;
        const int L = D->IndexOf(link->Point);
        ++crossings;
        auto moveOnto = [&](TContourMSI* aContour, int aIndex, bool aBackwards) {
          cur = aContour;
          i = aIndex;
          backwards = aBackwards;
        };
        if (L < 0) {
          // A link to a point no longer in its contour: nothing to follow.
        } else if (D == K) {
          // H1 and H2 lie on the cut line just before and just after the crossing. A direction sum
          // of 0 means not filled, either outside everything or in a hole; at an end of K the
          // missing side also stays 0.
          TCoordinatePoint H1, H2;
          int d1 = 0, d2 = 0;
          if (L > 0) {
            H1 = K->HalfWayAfterPoint(L - 1);
            d1 = GetLocationUnitedDirection(H1);
          }
          if (L < K->Count() - 1) {
            H2 = K->HalfWayAfterPoint(L);
            d2 = GetLocationUnitedDirection(H2);
          }
          // At an end of K the only way on leads to its neighbour. If the walk left K at that
          // neighbour, say at 1 with L now 0, turning would take it straight back, so it stays on
          // C.
          const bool skip = crossings > 1 && crossings % 2 == 1 && std::abs(lastCut - L) == 1 &&
                            (L == 0 || L == K->Count() - 1);
          if (!skip) {
            bool moved = false;
            // Both sides are filled, so the half inside C decides; if both are, the later test
            // wins and the walk goes forward. If neither is, it carries on along C.
            if (d1 != 0 && d2 != 0) {
              if (C->PointInContour(H1)) {
                moveOnto(K, L, true);
                moved = true;
              }
              if (C->PointInContour(H2)) {
                moveOnto(K, L, false);
                moved = true;
              }
            } else if (d1 != 0) {
              moveOnto(K, L, true);
              moved = true;
            } else if (d2 != 0) {
              moveOnto(K, L, false);
              moved = true;
            }
            if (moved) {
              if (L == 0) backwards = false;
              if (L == K->Count() - 1) backwards = true;
            }
          }
          if (W->First()->IsEqual(*P)) closed = true;
          lastCut = L;
        } else if (D == C) {
          moveOnto(C, L, false);
        } else if (closed) {
          moveOnto(D, L, false);
        } else if (C->PointInContour(P->Coordinate) && 0 < i && i < K->Count() - 1) {
          // The walk stays on the cut line and passes through the other contour. One such pass is
          // tolerated; a second ends the walk and its contour is thrown away.
          ++j;
        } else {
          moveOnto(D, L, false);
        }
        TTrueTypePointMSI* here = cur->Items(i);
        // The point the walk leaves from is counted as well as the one it arrived at, which is
        // what makes the limit two per link.
        ++here->AlreadyWalked;
        looked = here;
      }
      // Only K is ever followed backwards; each move onto another contour resets the direction to
      // forward.
      i = backwards ? cur->PreviousIndex(i) : cur->NextIndex(i);
      // An overlong walk is given the same end as one with two passes: it stops and is discarded.
      if (W->Count() > kMaxWalkPoints) j = 2;
      if (j > 1) break;
      // Requiring cur == C keeps the walk from ending while it is still on the cut line or on
      // another contour at the same position.
      if (W->Count() >= 2 && looked->IsEqual(*W->First()) && cur == C) break;
      if (cur == K) lastCut = i;
    }
    if (j > 1) TheNewContourMSIList.Delete(TheNewContourMSIList.IndexOf(W));
    // The search only moves forward, so C gives at most one walk per point. Counts made by a
    // discarded walk remain.
    start = NextWalkStart(*C, start + 1);
  }
  if (!cut) {
    auto* copy = new TContourMSI(C->BezierCurve());
    TheNewContourMSIList.Add(copy);
    copy->ListCopy(*C);
  }
  return cut;
}

// Clockwise contours around the location add 1 and counter-clockwise ones subtract 1: inside a
// clockwise outline gives 1, inside a counter-clockwise hole in it 1 - 1 = 0.
int TContourMSIList::GetLocationUnitedDirection(const TCoordinatePoint& TheLocation) const {
  int result = 0;
  for (TContourMSI* c : ContourList) {
    if (!c->PointInContour(TheLocation)) continue;
    const TContourDirection direction = c->ContourDirection();
    if (direction == TContourDirection::cdClockwise)
      ++result;
    else if (direction == TContourDirection::cdCounterClockwise)
      --result;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Self-intersections

bool TContourMSIList::SplitSelfIntersectingContours() {
  bool split = true;
  // Counting down keeps the indexes still to come valid when a split contour is deleted. The first
  // failure stops the loop.
  for (int index = Count() - 1; index >= 0 && split; --index) split = SplitAtSelfIntersections(index);
  if (split)
    for (int i = Count() - 1; i >= 0; --i)
      if (Get(i)->Count() < 3) Delete(i);
  // Also after a failure part-way: the loops of a contour split before it
  // hold links naming that contour, which is freed.
  for (TContourMSI* c : ContourList) c->ClearConnections();
  return split;
}

bool TContourMSIList::SplitAtSelfIntersections(int Index) {
  TContourMSI* C = Get(Index);
  if (!PrepairConnectionsBetweenTwoContours(C, C, 2 * C->Count(), false)) return false;
  // Every self-crossing now stands twice in C, as two linked point objects.
  int a = -1, b = -1;
  for (int i = 0; i < C->Count(); ++i) {
    if (!C->Items(i)->OnCurve) continue;
    const int other = C->GetIndexOfEqualPoint(*C, i, true);
    if (other >= 0) {
      a = i;
      b = other;
      break;
    }
  }
  // No point met twice means nothing to split, which counts as success; only failing to prepare
  // the links returns false.
  if (a < 0) return true;
  auto* P1 = new TContourMSI(C->BezierCurve());
  Add(P1);
  auto* P2 = new TContourMSI(C->BezierCurve());
  Add(P2);
  // The two runs share out all points, one of the twin points to each. With 8 points, a = 2 and b
  // = 6, P1 gets 2, 3, 4, 5 and P2 gets 6, 7, 0, 1.
  for (int k = a; k != b; k = C->NextIndex(k)) P1->Add(C->Items(k));
  for (int k = b; k != a; k = C->NextIndex(k)) P2->Add(C->Items(k));
  P1->InsertVirtualMidPoints();
  P2->InsertVirtualMidPoints();
  // C must stay until both loops are filled from it. Its removal shifts positions in the list, so
  // the loops are looked up again by pointer.
  Delete(Index);
  // The loops may cross themselves again; what their split gives is not
  // looked at.
  SplitAtSelfIntersections(IndexOf(P2));
  // Splitting P2 may have deleted it and added new loops, so the index of P1 is fetched only now.
  SplitAtSelfIntersections(IndexOf(P1));
  return true;
}

}  // namespace qm
