// The engine's own boolean operation: cut all contours at their mutual
// crossings, walk the smallest closed regions bounded by the parts between
// crossings, give each region a winding sum from the source contours, keep
// the regions the operation wants and join neighbouring kept regions along
// their shared edges.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.contourlist.ops.h"

namespace qm {

namespace {

// Limit on the walks waiting in CollectWalks for one source contour. A round that starts with more
// than this many raises an error instead of letting the queue grow further.
constexpr int kMaxPendingWalks = 400;

[[noreturn]] void RaiseUndecidableWalk() {
  throw EContoursMSI(QStringLiteral("Operation failed: too many or too complex contours. [Error E8132]"));
}

// The contribution of one source contour to a winding sum. A contour of unknown direction counts
// 0, so it covers a region without changing its sum.
int DirectionSign(TContourMSI& aContour) {
  switch (aContour.ContourDirection()) {
    case TContourDirection::cdClockwise: return 1;
    case TContourDirection::cdCounterClockwise: return -1;
    default: return 0;
  }
}

int Sign(int aValue) { return (aValue > 0) - (aValue < 0); }

// The status is that of the contour asked, relative to the one passed in: true means the first
// lies within the second or coincides with it.
bool InsideOrEqual(TOverlapStatus aStatus) {
  return aStatus == TOverlapStatus::osEqual || aStatus == TOverlapStatus::osInside;
}

// The root is left out because the results are only compared with each other.
double SquaredDistance(const TCoordinatePoint& a, const TCoordinatePoint& b) {
  const double dx = a.X - b.X, dy = a.Y - b.Y;
  return dx * dx + dy * dy;
}

// The contour being built by a region walk. A point is refused (the walk
// turned back) when it is an on-curve point equal to the point before last.
class TWalkTarget {
 public:
  explicit TWalkTarget(TContourMSI& aContour) : fContour(aContour) {}

  // Returns false only when the walk turned back: after A, B a further on-curve A is refused. An
  // on-curve repeat of the last point is accepted but not stored, so switching between contours at
  // a shared point leaves no double point. Off-curve points are stored even when they repeat the
  // last one.
  bool Append(TTrueTypePointMSI* Q) {
    if (fContour.IsEmpty()) {
      fContour.Add(Q);
      return true;
    }
    if (Q->OnCurve && fContour.Count() >= 2 && Q->IsEqual(*fContour.Items(fContour.Count() - 2))) return false;
    if (Q->IsEqual(*fContour.Last()) && Q->OnCurve) return true;
    fContour.Add(Q);
    return true;
  }
  bool EqualsFirst(const TTrueTypePointMSI* Q) const { return !fContour.IsEmpty() && Q->IsEqual(*fContour.First()); }
  bool EqualsBeforeLast(const TTrueTypePointMSI* Q) const {
    return fContour.Count() >= 2 && Q->IsEqual(*fContour.Items(fContour.Count() - 2));
  }

 private:
  TContourMSI& fContour;
};

}  // namespace

// ---------------------------------------------------------------------------
// Manager

bool TContourMSIManager::OverlapAdd(TOutlineContours& aSource, TMSIOperation aOperation) {
  if (aSource.IsEmpty()) return false;
  // This changes the caller's contours in place, also when the operation later returns false.
  RemoveRedundantPoints(aSource, false, false, 0, 0);
  auto L = NewList();
  for (int i = 0; i < aSource.Count(); ++i) {
    const TContour& source = aSource[i];
    if (source.IsEmpty()) continue;
    auto contour = std::make_unique<TContourMSI>(source.BezierCurve());
    contour->Assign(source);
    contour->InsertVirtualMidPoints();
    // Checked again after the midpoints are inserted, because the copy can end up empty although
    // the source was not. The unique_ptr then frees it.
    if (contour->IsEmpty()) continue;
    L->Add(contour.release());
  }
  // Has to come before the pairs are prepared, since it changes which contours there are to pair.
  L->SplitSelfIntersectingContours();
  for (int i = 0; i < L->Count(); ++i)
    for (int j = i + 1; j < L->Count(); ++j) {
      TContourMSI* a = L->Get(i);
      TContourMSI* b = L->Get(j);
      // One pair that cannot be prepared ends the whole operation before any result is handed
      // over.
      if (!L->PrepairConnectionsBetweenTwoContours(a, b, a->Count() + b->Count() + 20, false)) return false;
    }
  auto R = NewList();
  // The order matters: equal regions go first so that each is weighed once, and SelectForOperation
  // reads the winding sums that AssignWinding stores.
  CollectWalks(*L, *R);
  R->RemoveEqualContours();
  R->AssignWinding(*L);
  R->SelectForOperation(*L, aOperation);
  FinishResults(*R);
  return true;
}

// Finds the regions belonging to each source contour in two stages. Walks from its crossings with
// other contours fill the queue P; then each queued contour is walked again against contours it
// has not yet been combined with. One that yields no further walk is a finished region and moves
// to R.
void TContourMSIManager::CollectWalks(TContourMSIList& L, TContourMSIList& R) {
  for (int ci = 0; ci < L.Count(); ++ci) {
    TContourMSI* C = L.Get(ci);
    auto P = NewList();
    bool started = false;
    for (int a = 0; a < C->Count(); ++a) {
      // The links may grow while walking; take them as they are now.
      const std::vector<TCrossContourPointItem> links = C->Items(a)->CrossContourPointList.TheList;
      for (const TCrossContourPointItem& link : links) {
        TContourMSI* D = link.Contour;
        if (D == C || C->TheProcessedContours->ContainsContour(D)) continue;
        // Each start gets its own empty target. A walk that fails destroys it, and a walk that
        // closes hands it to P.
        if (WalkElementaryContour(C, D, std::make_unique<TContourMSI>(fBezierCurve), a, true, *P)) started = true;
      }
    }
    while (P->Count() > 0) {
      if (P->Count() > kMaxPendingWalks)
        throw EContoursMSI(QStringLiteral("Operation failed: too many or too complex contours. [Error E8131]"));
      TContourMSI* c = P->Get(0);
      bool closedAny = false;
      for (int a = 0; a < c->Count(); ++a) {
        CheckTimeout();
        const TTrueTypePointMSI* point = c->Items(a);
        if (!point->HasLinks()) continue;
        // In this stage the first link of a point alone decides which contour is tried there.
        TContourMSI* D = point->CrossContourPointList.TheList.front().Contour;
        if (D == c || c->TheProcessedContours->ContainsContour(D)) continue;
        if (WalkElementaryContour(c, D, std::make_unique<TContourMSI>(fBezierCurve), a, true, *P)) closedAny = true;
      }
      // R takes the pointer before P drops it, so this relies on Delete leaving the contour itself
      // alive.
      if (!closedAny) R.Add(c);
      // New walks were added behind c, so c is still at index 0.
      P->Delete(0);
      // The same region is usually reached from several of its crossings. Removing the copies in
      // each round keeps the queue short and saves walking them again.
      P->RemoveEqualContours();
    }
    // No walk closed, either because nothing crosses this contour or because all its walks were
    // given up. The contour then counts as a region as it stands.
    if (!started) {
      auto* copy = new TContourMSI(C->BezierCurve());
      R.Add(copy);
      copy->ListCopy(*C);
    }
  }
}

// Walks one region: along C from point a, over to D where D runs into the inside of C, and back to
// C where D crosses it again. When the next point equals the first one, W is complete and passes
// to P with the result true. False means that the walk turned back, circled, grew too long or
// never used D; W is then discarded.
bool TContourMSIManager::WalkElementaryContour(TContourMSI* C, TContourMSI* D, std::unique_ptr<TContourMSI> W,
                                               int a, bool first, TContourMSIList& P) {
  // W inherits the contours already combined into C and adds D. CollectWalks skips the contours in
  // this set, so the walks that follow from W do not take D again.
  W->TheProcessedContours->ListCopy(*C->TheProcessedContours);
  W->TheProcessedContours->Add(D);
  TWalkTarget target(*W);
  bool walkedD = false;
  int i = a;
  bool skipLinks = first;  // no switching where the walk starts
  std::vector<int> returns;  // where the walk came back to C
  for (int steps = 0;; ++steps) {
    CheckTimeout();
    TTrueTypePointMSI* Q = C->Items(i);
    if (!target.Append(Q)) return false;
    if (!skipLinks && Q->HasLinks()) {
      // Whether and which way to switch to D here.
      bool switched = false;
      int k = -1;
      bool backwards = false;
      const std::vector<TCrossContourPointItem> links = Q->CrossContourPointList.TheList;
      for (const TCrossContourPointItem& link : links) {
        if (link.Contour != D) continue;
        const int index = D->IndexOf(link.Point);
        if (index < 0) continue;
        // The edges of D before and after the crossing are each judged by their halfway point,
        // because the crossing itself lies on the outline of C. For index 0 this asks for the edge
        // after point -1, the closing edge of D.
        const TPointLocationMSI before = C->PointLocationHalfWayAfterPoint(*D, index - 1);
        const TPointLocationMSI after = C->PointLocationHalfWayAfterPoint(*D, index);
        const bool beforeInside = before == TPointLocationMSI::plInside;
        const bool afterInside = after == TPointLocationMSI::plInside;
        // Only the edge behind the crossing lies inside C, so the walk has to follow D backwards
        // to get there. The first link that decides a direction wins over later ones of this kind.
        if (beforeInside && !afterInside) {
          if (!switched) {
            switched = true;
            k = index;
            backwards = true;
          }
        } else if (beforeInside && afterInside) {
          // Two links at one point that call for different treatment leave no reliable direction,
          // so the operation stops rather than build a wrong region.
          if (switched) RaiseUndecidableWalk();
          switched = true;
          k = index;
          // Both edges of D lead inside, so the walk takes the neighbour nearer to where it came
          // from. With squared distances of 1 to the previous neighbour and 25 to the next it goes
          // backwards; a tie goes forwards.
          const TCoordinatePoint beforeLast =
              W->Count() >= 2 ? W->Items(W->Count() - 2)->Coordinate : W->Last()->Coordinate;
          backwards = SquaredDistance(beforeLast, D->RealPoint(int64_t(index) - 1)->Coordinate) <
                      SquaredDistance(beforeLast, D->RealPoint(int64_t(index) + 1)->Coordinate);
        } else if (afterInside) {
          if (!switched) {
            switched = true;
            k = index;
            backwards = false;
          }
        } else if (switched) {
          RaiseUndecidableWalk();
        }
      }
      if (switched) {
        // Along D from k until it leaves C again (or the region closes).
        int m = k;
        int returnIndex = -1;
        for (;;) {
          CheckTimeout();
          // Steps before reading, because the point at k coincides with the crossing that is
          // already in W.
          m = backwards ? D->PreviousIndex(m) : D->NextIndex(m);
          TTrueTypePointMSI* R = D->Items(m);
          // The region may close while still on D, without coming back to C.
          if (target.EqualsFirst(R)) {
            P.Add(W.release());
            return true;
          }
          // A region should not need more points than both contours have together: with 4 and 6
          // points the walk is given up once W holds 11.
          if (W->Count() > C->Count() + D->Count() || target.EqualsBeforeLast(R)) return false;
          if (!target.Append(R)) return false;
          walkedD = true;
          if (!R->HasLinks()) continue;
          const std::vector<TCrossContourPointItem> back = R->CrossContourPointList.TheList;
          for (const TCrossContourPointItem& link : back) {
            // Only a crossing with C itself leads back to it.
            if (!link.Point->OnCurve) continue;
            const int inC = C->GetIndexOfEqualPointByPoint(*link.Point);
            if (inC < 0) continue;
            // D crosses the linked contour here only if exactly one of its two edges at this point
            // lies inside. If both or neither do, it merely touches, and the walk stays on D.
            const TPointLocationMSI lb = link.Contour->PointLocationHalfWayAfterPoint(*D, m - 1);
            const TPointLocationMSI la = link.Contour->PointLocationHalfWayAfterPoint(*D, m);
            const bool opposite = (lb == TPointLocationMSI::plInside) != (la == TPointLocationMSI::plInside);
            if (!opposite) continue;
            returnIndex = inC;
            break;
          }
          if (returnIndex >= 0) break;
        }
        // The walk goes on after the point where it came back to C. Coming
        // back to the same point twice, it circles a loop that never reaches
        // its start.
        if (std::find(returns.begin(), returns.end(), returnIndex) != returns.end()) return false;
        returns.push_back(returnIndex);
        // The return point is already in W as a point of D. Its links are not examined again,
        // since the step below moves straight on to the next point of C.
        i = returnIndex;
      }
    }
    skipLinks = false;
    // Back on C: on to the next point.
    i = C->NextIndex(i);
    if (W->Count() > kMaxWalkPoints) return false;
    if (target.EqualsFirst(C->Items(i))) {
      // Closing without having used D only retraces C, which is not a new region.
      if (!walkedD) return false;
      P.Add(W.release());
      return true;
    }
    // Bounds the loop by steps as well as by points, because a step that repeats the last point
    // does not make W longer.
    if (steps > 2 * (C->Count() + D->Count()) + kMaxWalkPoints) return false;
  }
}

// ---------------------------------------------------------------------------
// Region lists

void TContourMSIList::RemoveEqualContours() {
  // Of equal contours the last one survives. Deleting at k moves the contour at i down by one, so
  // i follows it: in A, B, A the first A goes, i drops from 2 to 1 and still names the remaining
  // A.
  for (int i = Count() - 1; i > 0; --i) {
    CheckTimeout();
    if (i >= Count()) continue;
    for (int k = i - 1; k >= 0; --k) {
      if (Get(k)->IsEqual(*Get(i))) {
        Delete(k);
        --i;
      }
    }
  }
}

// Works like RemoveEqualContours, but two contours with the same outline and opposite directions
// both stay.
void TContourMSIList::RemoveDuplicates() {
  for (int i = Count() - 1; i > 0; --i) {
    if (i >= Count()) continue;
    for (int k = i - 1; k >= 0; --k) {
      if (Get(k)->IsEqualSameDirection(*Get(i))) {
        Delete(k);
        --i;
      }
    }
  }
}

// Sums the directions of the source contours that contain or equal each region. A region inside
// two clockwise contours gets 2, one inside a clockwise and a counter-clockwise contour gets 0. It
// runs from the end because regions are deleted on the way.
void TContourMSIList::AssignWinding(const TContourMSIList& TheInitialContours) {
  for (int ri = Count() - 1; ri >= 0; --ri) {
    TContourMSI* r = Get(ri);
    int sum = 0;
    bool related = false;
    bool insideOrEqual = false;
    for (TContourMSI* K : TheInitialContours.ContourList) {
      CheckTimeout();
      const TOverlapStatus status = r->OverlapStatus(*K);
      if (status != TOverlapStatus::osNotOverlapping) related = true;
      if (!InsideOrEqual(status)) continue;
      insideOrEqual = true;
      sum += DirectionSign(*K);
      if (status == TOverlapStatus::osEqual) {
        K->IsValidElementaryContour = true;
        K->ElementDepth = 1;
      }
    }
    // The region has to do with some source contour but lies within none, so it is no part of the
    // covered area. A region unrelated to all of them stays, with the sum 0.
    if (related && !insideOrEqual) {
      Delete(ri);
      continue;
    }
    r->UnitedDirection = sum;
    r->ElementDepth = 1;
  }
}

// The depth is the number of other regions that contain or equal this one. Three nested regions
// get 0, 1 and 2; two equal regions count each other and both get 1.
void TContourMSIList::CalculateElementDepth2() {
  for (TContourMSI* r : ContourList) {
    int depth = 0;
    for (TContourMSI* o : ContourList) {
      // Every pair of regions: with many regions this outlasts the walks.
      CheckTimeout();
      if (o != r && InsideOrEqual(r->OverlapStatus(*o))) ++depth;
    }
    r->ElementDepth2 = depth;
  }
}

// The parent is the deepest of the containing regions, so the depths from CalculateElementDepth2
// must be set first. Equal regions do not count as parents, and a region inside no other gives
// nullptr.
TContourMSI* TContourMSIList::GetParentContour(const TContourMSI* aContour) const {
  TContourMSI* parent = nullptr;
  for (TContourMSI* o : ContourList) {
    if (o == aContour || aContour->OverlapStatus(*o) != TOverlapStatus::osInside) continue;
    if (parent == nullptr || o->ElementDepth2 > parent->ElementDepth2) parent = o;
  }
  return parent;
}

void TContourMSIList::SelectForOperation(const TContourMSIList& /*TheInitialContours*/, TMSIOperation TheOperation) {
  auto S = NewList();
  S->ListCopy(*this);
  // 1. The operation's own filter. A region it removes that lies inside a
  // region it keeps stays as an uncovered island (winding 0), so that it
  // becomes a hole there: the counters of an intersection.
  auto passes = [TheOperation](const TContourMSI* c) {
    // With two overlapping clockwise squares the shared region has the sum 2 and the remaining
    // parts have 1. Intersection therefore keeps the shared region, exclusion the other parts, and
    // any other operation keeps all of them.
    const bool within = c->UnitedDirection >= -1 && c->UnitedDirection <= 1;
    if (TheOperation == TMSIOperation::opIntersection) return !within;
    if (TheOperation == TMSIOperation::opExclusion) return within;
    return true;
  };
  std::vector<TContourMSI*> kept, islands, removed;
  for (TContourMSI* c : S->ContourList) (passes(c) ? kept : removed).push_back(c);
  for (TContourMSI* c : removed) {
    CheckTimeout();
    const bool island = std::any_of(kept.begin(), kept.end(), [&](const TContourMSI* k) {
      return c->OverlapStatus(*k) == TOverlapStatus::osInside;
    });
    if (island)
      islands.push_back(c);
    else
      S->Delete(S->IndexOf(c));
  }
  for (TContourMSI* c : islands) c->UnitedDirection = 0;
  // 2, 3. Nesting depths; every region clockwise.
  S->CalculateElementDepth2();
  // With every region clockwise, two neighbours run along their common edge in opposite
  // directions. JoinContours finds shared edges by exactly that.
  for (TContourMSI* c : S->ContourList)
    if (c->ContourDirection() == TContourDirection::cdCounterClockwise) c->Reverse();
  // 4. Join the regions of one depth and one sign of winding.
  int maxDepth = 0;
  for (const TContourMSI* c : S->ContourList) maxDepth = std::max(maxDepth, c->ElementDepth2);
  for (int depth = maxDepth; depth >= 0; --depth) {
    for (int sign = -1; sign <= 1; ++sign) {
      auto group = NewList();
      // Moves the matching regions from S to the group, from the end so that deleting does not
      // skip any.
      for (int i = S->Count() - 1; i >= 0; --i) {
        TContourMSI* c = S->Get(i);
        if (c->ElementDepth2 != depth || Sign(c->UnitedDirection) != sign) continue;
        group->Add(c);
        S->Delete(i);
      }
      if (group->Count() == 0) continue;
      group->JoinContours();
      // Joined regions return with the same depth, but splitting may have changed their winding.
      // One that went from 0 to 1 is picked up again by the pass for sign 1.
      S->Append(*group);
    }
  }
  // 5. Of two equal regions the shallower one goes.
  for (int i = 0; i < S->Count(); ++i)
    for (int k = i + 1; k < S->Count(); ++k) {
      TContourMSI* a = S->Get(i);
      TContourMSI* b = S->Get(k);
      // Regions are only marked with -1 here, so the indices of both loops stay valid. Marked ones
      // are passed over, which leaves one of several equal regions. At equal depth the earlier one
      // goes.
      if (a->ElementDepth2 < 0 || b->ElementDepth2 < 0 || !a->IsEqual(*b)) continue;
      if (b->ElementDepth2 < a->ElementDepth2)
        b->ElementDepth2 = -1;
      else
        a->ElementDepth2 = -1;
    }
  for (int i = S->Count() - 1; i >= 0; --i)
    if (S->Get(i)->ElementDepth2 == -1) S->Delete(i);
  // The deletions have changed the nesting, and the steps below go by these depths.
  S->CalculateElementDepth2();
  // 6. Directions by nesting.
  maxDepth = 0;
  for (const TContourMSI* c : S->ContourList) maxDepth = std::max(maxDepth, c->ElementDepth2);
  // For a region with no covered region directly around it: uncovered ones are dropped, negative
  // ones made counter-clockwise, positive ones left clockwise.
  auto topLevelRule = [](TContourMSI* c) {
    if (c->UnitedDirection == 0) return false;
    if (c->UnitedDirection < 0 && c->ContourDirection() == TContourDirection::cdClockwise) c->Reverse();
    return true;
  };
  // Goes from the outside in, so that the parents at one level have been dropped or given their
  // direction before the regions inside them are judged. A region whose parent was dropped finds
  // the next one further out, or none.
  for (int depth = 0; depth <= maxDepth; ++depth) {
    std::vector<TContourMSI*> dropped;
    for (TContourMSI* c : S->ContourList) {
      if (c->ElementDepth2 != depth) continue;
      CheckTimeout();
      const TContourMSI* p = depth == 0 ? nullptr : S->GetParentContour(c);
      bool keep = true;
      if (p == nullptr || p->UnitedDirection == 0) {
        keep = topLevelRule(c);
      } else if (c->UnitedDirection != 0) {
        // The area is already covered by the parent, so its outline would add nothing.
        keep = false;
      } else {
        const TContourDirection direction = c->ContourDirection();
        // An uncovered region inside a covered one is a hole and must run against its parent:
        // counter-clockwise in a positive one, clockwise in a negative one.
        if ((p->UnitedDirection > 0 && direction == TContourDirection::cdClockwise) ||
            (p->UnitedDirection < 0 && direction == TContourDirection::cdCounterClockwise))
          c->Reverse();
      }
      if (!keep) dropped.push_back(c);
    }
    // Deleted after the loop, because it iterates over the same list.
    for (TContourMSI* c : dropped) S->Delete(S->IndexOf(c));
  }
  // 7.
  ListCopy(*S);
}

// ---------------------------------------------------------------------------
// Joining along shared edges

void TContourMSIList::JoinContours() {
  // Each contour with itself first.
  for (int i = Count() - 1; i >= 0; --i) {
    TContourMSI* c = Get(i);
    auto loops = NewList();
    if (!JoinTwoContours(c, c, *loops)) continue;
    Delete(i);
    // The loops are appended behind the positions still to come, so they are not joined with
    // themselves a second time.
    Append(*loops);
  }
  auto aside = NewList();
  // Tries the last contour against all others. A joined result replaces both and is tried again,
  // as it may now border on further contours; one without a partner is put aside. Each contour
  // thus ends up joined with all the neighbours it can reach.
  while (Count() > 1) {
    CheckTimeout();
    TContourMSI* last = Get(Count() - 1);
    bool handled = false;
    for (int k = Count() - 2; k >= 0 && !handled; --k) {
      TContourMSI* other = Get(k);
      // Same outline in opposite directions: the pair is reduced to the other contour without a
      // join.
      if (last->IsEqual(*other) && !last->IsEqualSameDirection(*other)) {
        Delete(Count() - 1);
        handled = true;
        break;
      }
      auto joined = NewList();
      if (JoinTwoContours(last, other, *joined)) {
        // The higher index goes first, so that k still names the other contour.
        Delete(Count() - 1);
        Delete(k);
        Append(*joined);
        handled = true;
      }
    }
    if (!handled) {
      aside->Add(last);
      Delete(Count() - 1);
    }
  }
  Append(*aside);
}

bool TContourMSIList::JoinTwoContours(TContourMSI* aContourA, TContourMSI* aContourB, TContourMSIList& aResult) {
  for (TTrueTypePointMSI* p : *aContourA) p->AlreadyWalked = 0;
  for (TTrueTypePointMSI* p : *aContourB) p->AlreadyWalked = 0;
  // Fewer than two points make no edge that could be shared.
  if (aContourA->Count() < 2 || aContourB->Count() < 2) return false;
  return JoinAlongSharedEdges(aContourA, aContourB, aResult) || JoinAlongSharedEdges(aContourB, aContourA, aResult);
}

namespace {

// The index in aOther of the point equal to aContour's edge start at aIndex
// when aOther holds that edge the other way round (its end directly before
// its start); -1 otherwise. On the same contour the edge itself is skipped.
int ReversedEdgeIndex(const TContourMSI& aContour, int aIndex, const TContourMSI& aOther) {
  // For the edge from (0,0) to (10,0) this looks for (10,0) followed by (0,0) in the other contour
  // and returns the index of (0,0). The index may be -1 or lead past the last point, so it depends
  // on RealPoint wrapping around.
  const TTrueTypePointMSI* p = aContour.RealPoint(aIndex);
  const TTrueTypePointMSI* q = aContour.RealPoint(int64_t(aIndex) + 1);
  for (int j = 0; j < aOther.Count(); ++j) {
    if (&aOther == &aContour && aOther.RealIndex(j) == aContour.RealIndex(aIndex)) continue;
    if (aOther.Items(j)->IsEqual(*p) && aOther.RealPoint(int64_t(j) - 1)->IsEqual(*q)) return j;
  }
  return -1;
}

}  // namespace

// Starts a walk at each point where a shared stretch begins, and collects the joined outlines in
// aResult. Returns false if there is no such point, which includes contours whose edges are all
// shared.
bool TContourMSIList::JoinAlongSharedEdges(TContourMSI* aContourA, TContourMSI* aContourB, TContourMSIList& aResult) {
  bool joined = false;
  for (int i = 0; i < aContourA->Count(); ++i) {
    TTrueTypePointMSI* p = aContourA->Items(i);
    if (!p->OnCurve || p->AlreadyWalked > 0) continue;
    if (ReversedEdgeIndex(*aContourA, i, *aContourB) < 0) continue;
    // If the edge before is shared too, this point lies within the shared stretch and would not be
    // on the joined outline.
    if (ReversedEdgeIndex(*aContourA, i - 1, *aContourB) >= 0) continue;
    bool switched = false;
    std::unique_ptr<TContourMSI> M = JoinWalk(aContourA, aContourB, i, switched);
    // A walk that never changed contour has only gone round one of them, so nothing was joined.
    if (M == nullptr || !switched) continue;
    // Only the sign is carried over: regions with windings 2 and 1 join into one with 1.
    M->UnitedDirection = Sign(aContourA->UnitedDirection);
    M->ElementDepth = aContourA->ElementDepth;
    M->ElementDepth2 = aContourA->ElementDepth2;
    SplitAtRepeatedPoints(M.release(), *aContourA, aResult);
    joined = true;
  }
  return joined;
}

// Goes round both contours, leaving out the edges they share. Squares (0,0) (0,10) (10,10) (10,0)
// and (10,0) (10,10) (20,10) (20,0) share an edge. Starting at (10,10), the walk changes to the
// second square, adds (20,10), (20,0) and (10,0), changes back there and ends with (0,0) and
// (0,10): one outline of six points.
std::unique_ptr<TContourMSI> TContourMSIList::JoinWalk(TContourMSI* aContourA, TContourMSI* aContourB, int aStart,
                                                       bool& aSwitched) {
  auto M = std::make_unique<TContourMSI>(aContourA->BezierCurve());
  TContourMSI* cur = aContourA;
  TContourMSI* other = aContourB;
  int i = aStart;
  aSwitched = false;
  for (int steps = 0;; ++steps) {
    if (steps > kMaxWalkPoints)
      throw EContoursMSI(QStringLiteral("Operation failed, contours too complex. [Error E8137]"));
    // Steps that add no point mean the walk is jumping on the spot; about a hundred of them in
    // total end it without a result.
    if (steps > M->Count() + 100) return nullptr;
    TTrueTypePointMSI* p = cur->Items(i);
    if (!M->IsEmpty() && p->IsEqual(*M->First())) return M;
    if (M->IsEmpty() || !p->IsEqual(*M->Last())) M->Add(p);
    ++p->AlreadyWalked;
    // Where the edge ahead is shared the other way round, go on along the
    // other contour from its point here.
    if (p->OnCurve) {
      const int j = ReversedEdgeIndex(*cur, i, *other);
      if (j >= 0) {
        // The contour just left becomes the other one, so the next shared edge leads back to it.
        // When a contour is joined with itself only the index changes.
        std::swap(cur, other);
        i = j;
        aSwitched = true;
        ++cur->Items(i)->AlreadyWalked;
      }
    }
    i = cur->NextIndex(i);
  }
}

// Divides an outline that passes the same point twice into separate loops, which replace it in
// aResult. For A B C D B E the loops are B C D and B E A. Both have fewer points than the outline,
// so the recursion ends.
void TContourMSIList::SplitAtRepeatedPoints(TContourMSI* aContour, TContourMSI& aTemplate,
                                            TContourMSIList& aResult) {
  aResult.Add(aContour);
  for (int i = 0; i < aContour->Count(); ++i) {
    if (!aContour->Items(i)->OnCurve) continue;
    for (int j = i + 1; j < aContour->Count(); ++j) {
      if (!aContour->Items(j)->IsEqual(*aContour->Items(i))) continue;
      auto* first = new TContourMSI(aContour->BezierCurve());
      auto* second = new TContourMSI(aContour->BezierCurve());
      for (int k = i; k < j; ++k) first->Add(aContour->Items(k));
      for (int k = j; k != i; k = aContour->NextIndex(k)) second->Add(aContour->Items(k));
      for (TContourMSI* loop : {first, second}) {
        loop->UnitedDirection = aContour->UnitedDirection;
        loop->ElementDepth = aContour->ElementDepth;
        loop->ElementDepth2 = aContour->ElementDepth2;
      }
      aResult.Delete(aResult.IndexOf(aContour));
      SplitAtRepeatedPoints(first, aTemplate, aResult);
      SplitAtRepeatedPoints(second, aTemplate, aResult);
      // The loops have been handled by the calls above, and aContour is no longer in the result.
      return;
    }
  }
  // A loop that runs against the contour it came from encloses what that one
  // leaves out.
  const TContourDirection direction = aContour->ContourDirection();
  const TContourDirection reference = aTemplate.ContourDirection();
  if (direction != reference && direction != TContourDirection::cdUnknown &&
      reference != TContourDirection::cdUnknown)
    aContour->UnitedDirection = aContour->UnitedDirection != 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Further list operations

void TContourMSIList::Split(int aContourIndex, int aPointIndex1, int aPointIndex2) {
  TContourMSI* c = Get(aContourIndex);
  if (!c->ValidIndex(aPointIndex1) || !c->ValidIndex(aPointIndex2)) RaisePointIndexError(aPointIndex2, c->Count());
  auto* first = new TContourMSI(c->BezierCurve());
  Add(first);
  auto* second = new TContourMSI(c->BezierCurve());
  Add(second);
  // Both pieces contain both split points. Splitting six points at 1 and 4 gives 1 2 3 4 and 4 5 0
  // 1. The test comes after the Add so that the end point is included.
  for (int k = aPointIndex1;; k = c->NextIndex(k)) {
    first->Add(c->Items(k));
    if (k == aPointIndex2) break;
  }
  for (int k = aPointIndex2;; k = c->NextIndex(k)) {
    second->Add(c->Items(k));
    if (k == aPointIndex1) break;
  }
  // The new pieces were added at the end, so the index still names the old contour.
  Delete(aContourIndex);
}

void TContourMSIList::MarkUnwantedContours() {
  for (int i = 0; i < Count(); ++i) {
    TContourMSI* a = Get(i);
    if (!a->IsWanted) continue;
    for (int k = i + 1; k < Count() && a->IsWanted; ++k) {
      TContourMSI* b = Get(k);
      // More than one connection rules out both contours. The inner loop then stops, as a needs no
      // further test.
      if (a->NumberOfConnectionsWithContour(b) > 1) {
        a->IsWanted = false;
        b->IsWanted = false;
      }
    }
  }
}

void TContourMSIList::RemoveOverlappingContours() {
  for (int i = 0; i < Count(); ++i)
    for (int k = i + 1; k < Count(); ++k) {
      TContourMSI* a = Get(i);
      TContourMSI* b = Get(k);
      if (a->OverlapStatus(*b) != TOverlapStatus::osOverlapping) continue;
      const TContourDirection da = a->ContourDirection();
      const TContourDirection db = b->ContourDirection();
      const bool opposite = (da == TContourDirection::cdClockwise && db == TContourDirection::cdCounterClockwise) ||
                            (da == TContourDirection::cdCounterClockwise && db == TContourDirection::cdClockwise);
      if (opposite) {
        a->IsWanted = false;
        b->IsWanted = false;
      }
    }
  // Deleting waits until all pairs are tested, so a contour already marked can still rule out
  // others. Contours marked unwanted before the call go here as well.
  for (int i = Count() - 1; i >= 0; --i)
    if (!Get(i)->IsWanted) Delete(i);
}

void TContourMSIList::RemoveUnwantedOriginals(const TContourMSIList& TheInitialContourMSIList) {
  for (const TContourMSI* initial : TheInitialContourMSIList.ContourList) {
    if (initial->IsWanted) continue;
    for (int i = Count() - 1; i >= 0; --i)
      if (Get(i)->IsEqual(*initial)) Delete(i);
  }
}

// Accepts regions in repeated passes until a pass adds none, then deletes the rest. A region needs
// a known direction and must not partly overlap any initial contour. Repeating is necessary
// because a region around an initial contour has to wait until the region equal to that contour is
// accepted.
void TContourMSIList::PerformActualOperation(const TContourMSIList& TheInitialContourMSIList,
                                             TMSIOperation /*TheOperation*/) {
  std::vector<TContourMSI*> accepted;
  std::vector<TContourMSI*> pending = ContourList;
  bool progress = true;
  while (progress) {
    progress = false;
    for (size_t n = 0; n < pending.size();) {
      TContourMSI* r = pending[n];
      CheckTimeout();
      bool ok = r->ContourDirection() != TContourDirection::cdUnknown;
      for (TContourMSI* K : TheInitialContourMSIList.ContourList) {
        if (!ok) break;
        const TOverlapStatus status = r->OverlapStatus(*K);
        if (status == TOverlapStatus::osOverlapping) ok = false;
        // An initial contour inside the region must equal a region accepted before.
        if (status == TOverlapStatus::osOutside) {
          ok = std::any_of(accepted.begin(), accepted.end(), [&](const TContourMSI* a) { return a->IsEqual(*K); });
        }
      }
      if (ok) {
        accepted.push_back(r);
        // The next region moves to position n, so n is not advanced.
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(n));
        progress = true;
      } else {
        ++n;
      }
    }
  }
  for (TContourMSI* r : pending) Delete(IndexOf(r));
}

}  // namespace qm
