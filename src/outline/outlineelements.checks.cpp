// The element list's validation checks, fixes, decompositions, contour
// operations over all paths and the geometric queries at a position.
#include "outline/outlineelements.h"

#include <memory>

#include "fontdata/fontdata.text.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.corners.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.editing.h"
#include "geometry/outlinecontours.extremes.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/outlinecontours.redundant.h"
#include "geometry/outlinecontours.thickness.h"
#include "outline/outlineelements.glyphs.h"

namespace qm {

// ---------------------------------------------------------------------------
// Checks

bool TOutlineElements::CheckContourDirection(TElementSelection& aContoursWrongDirection,
                                             TElementSelection& aContoursOverlapping) {
  // The loop below reads each contour's stored direction, so the directions are refreshed first.
  // Both selections are only added to, and the result tells whether aContoursWrongDirection holds
  // anything at the end, so it must come in empty.
  UpdateContourDirections();
  TContourPairs pairs;
  BuildContourPairs(pairs, &aContoursOverlapping);
  for (int i = 0; i < Count(); ++i) {
    const TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    if (!c.Closed() || c.Count() <= 2) continue;
    const TContourPairCount counts = pairs.CountAsContour1(&c);
    const int inside = counts.CountSure;
    const int through = counts.CountMaybe;
    if (inside != 0 && through != 0) continue;
    // Directions alternate with nesting, and the two curve kinds start from opposite ones. A
    // quadratic contour inside none has parity 0 and is wrong when counter-clockwise; inside one
    // it has parity 1 and is wrong when clockwise. For cubic CFF the added 1 swaps this: inside
    // none gives (0 + 1) % 2 = 1, so clockwise is wrong.
    const int parity = (c.BezierCurve() == TBezierCurve::bcCubicCFF ? inside + 1 : inside) % 2;
    const TContourDirection d = c.ContourDirectionTmp();
    if ((d == TContourDirection::cdCounterClockwise && parity == 0) ||
        (d == TContourDirection::cdClockwise && parity == 1))
      aContoursWrongDirection.AddSelection(i);
  }
  return !aContoursWrongDirection.IsEmpty();
}

bool TOutlineElements::CheckDuplicateElements(TElementSelection& aSelection, TElementTypes aElementTypes) const {
  bool found = false;
  // Each element is compared with those before it, so the first of a set of equals is never
  // selected: equals at 0, 2 and 5 select 2 and 5. The break keeps an index from being added
  // twice. aSelection is not cleared here.
  for (int i = 1; i < Count(); ++i) {
    const TOutlineElement* e = fItems[static_cast<size_t>(i)];
    if (!aElementTypes.Contains(e->GetElementType())) continue;
    for (int j = 0; j < i; ++j) {
      const TOutlineElement* earlier = fItems[static_cast<size_t>(j)];
      if (!aElementTypes.Contains(earlier->GetElementType()) || !e->IsEqual(*earlier)) continue;
      aSelection.AddSelection(i);
      found = true;
      break;
    }
  }
  return found;
}

bool TOutlineElements::CheckDuplicateContours(TElementSelection& aSelection) const {
  return CheckDuplicateElements(aSelection, {TElementType::etPath});
}

bool TOutlineElements::CheckDuplicateComponents(TElementSelection& aSelection) const {
  return CheckDuplicateElements(aSelection, {TElementType::etComponent});
}

bool TOutlineElements::CheckDuplicateKnots(TPointSelection& aDuplicateKnots) const {
  // The result is read from the selection, so leftovers of an earlier call would count as finds
  // without this.
  aDuplicateKnots.Clear();
  for (int i = 0; i < Count(); ++i)
    if (const TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath())
      qm::CheckDuplicateKnots(path->Contour(), i, &aDuplicateKnots);
  return !aDuplicateKnots.IsEmpty();
}

bool TOutlineElements::CheckEmptyComposites(TElementSelection& aSelection) const {
  aSelection.Clear();
  for (int i = 0; i < Count(); ++i) {
    const TOutlineElement* e = fItems[static_cast<size_t>(i)];
    if (e->AsComponent() && e->IsEmpty()) aSelection.AddSelection(i);
  }
  return !aSelection.IsEmpty();
}

bool TOutlineElements::CheckIntersectingElements(TElementSelection& aIntersectingElements,
                                                 TElementSelection& aIntersectingComponents,
                                                 TCoordinateList* aContoursPoints, TCoordinateList* aComponentsPoints) {
  TDecomposedCachesScope caches(*this);
  TElementSelection duplicates;
  // A duplicate meets its original along its whole outline, which would drown the real crossings.
  // Just the later copies are left out; the first of the equals is still tested.
  CheckDuplicateElements(duplicates, {TElementType::etPath, TElementType::etComponent});
  bool found = false;
  for (int i = 0; i < Count(); ++i) {
    if (duplicates.SelectionExists(i)) continue;
    const TOutlineElement* a = fItems[static_cast<size_t>(i)];
    if (const TOutlinePath* path = a->AsPath())
      if (SelfIntersecting(path->Contour(), aContoursPoints)) {
        aIntersectingElements.AddSelection(i);
        found = true;
      }
    for (int j = i + 1; j < Count(); ++j) {
      if (duplicates.SelectionExists(j)) continue;
      const TOutlineElement* b = fItems[static_cast<size_t>(j)];
      // Only a pair of two components goes to the component selection and points; a path crossing
      // a component is reported with the contours.
      const bool bothComponents = a->AsComponent() && b->AsComponent();
      TCoordinateList* points = bothComponents ? aComponentsPoints : aContoursPoints;
      if (!a->IntersectsWithElement(*b, points)) continue;
      TElementSelection& target = bothComponents ? aIntersectingComponents : aIntersectingElements;
      target.AddSelection(i);
      target.AddSelection(j);
      found = true;
    }
  }
  return found;
}

bool TOutlineElements::CheckRedundantPoints(TPointSelection& aRedundantPoints, TPointSelection& aSuspiciousPoints,
                                            bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                                            double TheMaximumRedundantOnCurvePointDistance,
                                            double TheMaximumRedundantOffCurvePointDistance) const {
  aRedundantPoints.Clear();
  aSuspiciousPoints.Clear();
  bool found = false;
  for (int i = 0; i < Count(); ++i)
    if (const TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath())
      if (qm::CheckRedundantPoints(path->Contour(), i, &aRedundantPoints, &aSuspiciousPoints, AllowOnCurveDiagonals,
                                   AllowOffCurveDiagonals, TheMaximumRedundantOnCurvePointDistance,
                                   TheMaximumRedundantOffCurvePointDistance))
        found = true;
  return found;
}

bool TOutlineElements::CheckScaledComponents(TElementSelection* aSelection) const {
  if (aSelection) aSelection->Clear();
  if (fComponentCount == 0) return false;
  bool found = false;
  for (int i = 0; i < Count(); ++i)
    if (const TOutlineComponent* c = fItems[static_cast<size_t>(i)]->AsComponent())
      if (c->Component().IsScaled()) {
        found = true;
        if (!aSelection) return true;
        aSelection->AddSelection(i);
      }
  return found;
}

bool TOutlineElements::NeedsRemoveContoursWithOneAndTwoPoints(TElementSelection& aSelection) const {
  // The 3 is an exclusive limit: contours with 1 or 2 points are selected, those with 3 stay out.
  return SelectContoursWithFewerPoints(aSelection, 3);
}

bool TOutlineElements::HasOpenContours() const {
  for (const TOutlineElement* e : fItems)
    if (const TOutlinePath* path = e->AsPath())
      if (!path->Contour().Closed()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Fixes and deletions

bool TOutlineElements::CorrectContourDirections(int aStartIndex) {
  TElementSelection wrong;
  TElementSelection overlapping;
  if (!CheckContourDirection(wrong, overlapping)) return false;
  bool any = false;
  for (const TElementSelectionItem& item : wrong) {
    // Contours before aStartIndex are left as they are, though they have counted in the nesting:
    // with aStartIndex 3 only elements 3 and later are turned.
    if (item.ElementIndex < aStartIndex || !ValidIndex(item.ElementIndex)) continue;
    fItems[static_cast<size_t>(item.ElementIndex)]->ChangeContourDirection();
    Changed();
    any = true;
  }
  return any;
}

void TOutlineElements::FixAllNotAreXYValues() {
  if (fComponentCount == 0) return;
  bool anyMatched = false;
  for (const TOutlineElement* e : fItems)
    if (const TOutlineComponent* c = e->AsComponent())
      if (!c->Component().AreXYValues) anyMatched = true;
  if (!anyMatched) return;
  // Decomposed once, before any member is altered, so that each Match1 is looked up in the points
  // as they stood at the start.
  TOutlineElements whole(Parent());
  Decompose(whole);
  for (TOutlineElement* e : fItems) {
    TOutlineComponent* c = e->AsComponent();
    if (!c || c->Component().AreXYValues) continue;
    TCompositeMember& m = c->Component();
    // Set before CopyDecomposed, so the member is placed by its offsets and not by its points. It
    // also stays set when one of the two points is not found; the member then keeps the offsets it
    // has.
    m.AreXYValues = true;
    TTrueTypePoint* parent = nullptr;
    if (!whole.GetNode(m.Match1, parent)) continue;
    TOutlineElements alone(Parent());
    c->CopyDecomposed(alone);
    TTrueTypePoint* child = nullptr;
    if (!alone.GetNode(m.Match2, child)) continue;
    // The child point already carries the member's offsets: move by the rest.
    m.offsetX += parent->Coordinate.X - child->Coordinate.X;
    // With offsetY 10, a parent point at Y 300 and a child point at Y 250, this gives 10 + 50 =
    // 60, which lifts the child point to 300.
    m.offsetY += parent->Coordinate.Y - child->Coordinate.Y;
  }
}

bool TOutlineElements::FixDuplicateKnots() {
  bool any = false;
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath())
      if (qm::FixDuplicateKnots(path->Contour())) {
        Changed();
        any = true;
      }
  return any;
}

void TOutlineElements::ForceFirstOnCurve() {
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) {
      path->Contour().StartWithON();
      path->InvalidateCachedExpansion();
    }
}

bool TOutlineElements::ForceSupportedComponents(bool aKeepEmptyMembers) {
  bool changed = !aKeepEmptyMembers && RemoveEmptyComponents();
  // Runs from the end because DecomposeElement may put several paths in place of one element: if
  // element 2 becomes three paths at 2 to 4, the next index, 1, is still the one meant.
  for (int i = Count() - 1; i >= 0; --i) {
    const TOutlineComponent* c = fItems[static_cast<size_t>(i)]->AsComponent();
    if (c && (c->Component().ScaleOutOfBounds() || c->Component().OppositeDirection)) {
      DecomposeElement(i);
      changed = true;
    }
  }
  return changed;
}

void TOutlineElements::DeleteElements(const TElementSelection& aSelection) {
  // Marks left from earlier work would be deleted along with the selection. Marking first and
  // deleting afterwards keeps the selection's indexes valid, and an index listed twice deletes one
  // element only.
  ClearMarks();
  for (const TElementSelectionItem& item : aSelection) Items(item.ElementIndex)->MarkForDeletion();
  DeleteMarkedElements();
}

void TOutlineElements::DeleteMarkedElements() {
  // Backwards, as each Delete moves the later elements down by one and a forward walk would skip
  // the next.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->Flags.Contains(TElementFlag::efMarkedForDeletion)) Delete(i);
}

void TOutlineElements::DeleteInvalidElements() {
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->IsInvalid()) Delete(i);
}

bool TOutlineElements::DeleteOpenContours() {
  ClearMarks();
  bool any = false;
  for (TOutlineElement* e : fItems)
    if (const TOutlinePath* path = e->AsPath())
      if (!path->Contour().Closed()) {
        e->MarkForDeletion();
        any = true;
      }
  DeleteMarkedElements();
  return any;
}

bool TOutlineElements::DeleteSinglePointContours() { return RemoveContoursWithFewerPoints(2); }

void TOutlineElements::ClearMarks() {
  for (TOutlineElement* e : fItems) e->ClearFlags();
}

void TOutlineElements::MarkAllSelected() {
  for (TOutlineElement* e : fItems) e->MarkSelected();
}

// ---------------------------------------------------------------------------
// Decompositions

void TOutlineElements::DecomposeElement(int aIndex) {
  CheckListIndex(aIndex, Count());
  // The paths take the element's place, so the masks after it still follow.
  TOutlineElements paths(Parent());
  // Copied before the element is deleted, since the copy is made from it. An element that
  // decomposes to nothing simply disappears.
  fItems[static_cast<size_t>(aIndex)]->CopyDecomposed(paths);
  Delete(aIndex);
  int at = aIndex;
  // Moves the paths over in their order: three paths for element 2 end at 2, 3 and 4, and the
  // former element 3 is then at 5.
  while (!paths.IsEmpty()) {
    std::unique_ptr<TOutlineElement> e = paths.Extract(0);
    // The path was made for the local list, which goes at the end of this method, so it must name
    // this list as its parent before it is inserted.
    e->fParent = this;
    if (TOutlinePath* path = e->AsPath()) path->Contour().SetParent(path);
    InsertElement(at++, std::move(e));
  }
}

// ---------------------------------------------------------------------------
// Contour operations over all paths

void TOutlineElements::ChangeContourDirections() {
  for (TOutlineElement* e : fItems) e->ChangeContourDirection();
}

void TOutlineElements::ChangeThickness(int SizeX, int SizeY) {
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) qm::ChangeThickness(path->Contour(), SizeX, SizeY);
}

void TOutlineElements::MakeHollow(int SizeX, int SizeY) {
  // Each path becomes two. Going down, the copy inserted at i pushes its source to i + 1 and
  // leaves the lower indexes alone: paths at 0 and 1 end as copy, source, copy, source.
  for (int i = Count() - 1; i >= 0; --i) {
    TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath();
    if (!path) continue;
    TContour& own = path->Contour();
    if (!CommonDirection(own)) own.ChangeDirection();
    TOutlinePath* copy = InsertPath(i, TBezierCurve::bcQuadraticTTF);
    copy->Contour().Assign(own);
    // Each contour takes half, by whole-number division: SizeX 5 gives 2 for the copy and -2 for
    // the source, 4 between them.
    qm::ChangeThickness(copy->Contour(), SizeX / 2, SizeY / 2);
    qm::ChangeThickness(own, -(SizeX / 2), -(SizeY / 2));
    // The pair has to run in opposite directions, or a non-zero fill would also fill the inside of
    // the inner contour.
    if (CommonDirection(copy->Contour()))
      own.ChangeDirection();
    else
      copy->Contour().ChangeDirection();
  }
  Changed();
}

bool TOutlineElements::InsertOnCurveExtremePoints(bool aPerform, TCoordinateList* aIntersectingPoints, bool aLocal,
                                                  bool aRound, const TDoubleRect& aBoundingBox) {
  // There is no early exit, as aIntersectingPoints is passed on for every path. With aPerform
  // false this is a query, and no change is signalled.
  bool any = false;
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath())
      if (qm::InsertOnCurveExtremePoints(path->Contour(), aPerform, aIntersectingPoints, aLocal, aRound, aBoundingBox))
        any = true;
  if (aPerform && any) Changed();
  return any;
}

void TOutlineElements::DoContourAction(TContourAction aAction) {
  bool anyPath = false;
  for (TOutlineElement* e : fItems) {
    TOutlinePath* path = e->AsPath();
    if (!path) continue;
    anyPath = true;
    TContour& c = path->Contour();
    switch (aAction) {
      case TContourAction::caExtendCorners:
        qm::ExtendCorners(c);
        break;
      case TContourAction::caSingleStroke:
        qm::PerformSingleStroke(c);
        break;
      case TContourAction::caDoubleStroke:
        qm::PerformDoubleStroke(c);
        break;
      case TContourAction::caInitFlags:
        c.InitFlags();
        break;
    }
  }
  if (anyPath) Changed();
}

bool TOutlineElements::FindCornerStartPair(TTrueTypePoint*& aPoint1, TOutlinePath*& aPath1, int& aIndex1,
                                           TTrueTypePoint*& aPoint2, TOutlinePath*& aPath2, int& aIndex2) const {
  aPoint1 = aPoint2 = nullptr;
  aPath1 = aPath2 = nullptr;
  aIndex1 = aIndex2 = -1;
  double best = 0;
  // The first corner start in element and point order becomes point 1; point 2 is the flagged
  // point nearest to it among the later ones, on the same path or another.
  for (TOutlineElement* e : fItems) {
    TOutlinePath* path = e->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    // AddOverlap copies the points of path 2 into path 1, which needs both to use the same kind of
    // curve.
    if (aPoint1 && c.BezierCurve() != aPath1->Contour().BezierCurve()) continue;
    for (int i = 0; i < c.Count(); ++i) {
      TTrueTypePoint* p = c.Items(i);
      if (!p->Flags.Contains(TTrueTypePointFlag::ttpfCornerStart)) continue;
      if (!aPoint1) {
        aPoint1 = p;
        aPath1 = path;
        aIndex1 = i;
        continue;
      }
      const double d = CoordinateDistance(aPoint1->Coordinate, p->Coordinate);
      // best holds no distance until point 2 is set, hence the first test. Strictly less keeps the
      // earlier of two equals: distances 40, 25, 25 pick the second candidate.
      if (!aPoint2 || d < best) {
        best = d;
        aPoint2 = p;
        aPath2 = path;
        aIndex2 = i;
      }
    }
  }
  return aPoint1 && aPoint2;
}

void TOutlineElements::AddOverlap() {
  // Every round clears two flags, so the loop ends.
  for (;;) {
    TTrueTypePoint *p1, *p2;
    TOutlinePath *path1, *path2;
    int i1, i2;
    if (!FindCornerStartPair(p1, path1, i1, p2, path2, i2)) return;
    // Cleared before the copying below, so the copy of p2 cannot bring its mark into path 1 and be
    // found again.
    p1->Flags.Clear();
    p2->Flags.Clear();
    // Two corner starts on one contour only lose their flags; there is no second contour to join.
    if (path1 == path2) continue;
    TContour& c1 = path1->Contour();
    const TContour& c2 = path2->Contour();
    const int n = c2.Count();
    for (int k = 1; k <= n; ++k) {
      // Path 2 is spliced in after p1, beginning with the point after p2 and ending with p2
      // itself. With i2 = 2 and n = 4 the points 3, 0, 1, 2 go to i1 + 1 up to i1 + 4.
      const TTrueTypePoint& source = *c2.Items((i2 + k) % n);
      TTrueTypePoint* copy = c1.InsertNewCoordinatePoint(i1 + k, source.Coordinate, source.OnCurve);
      copy->Assign(source);
    }
    Delete(IndexOf(path2));
  }
}

void TOutlineElements::DoDeletePoints(const TPointSelection& aPointSelection, bool aSmart, double aMargin,
                                      TStream* aUndoStream) {
  // Old marks must go first, or their points would be deleted as well.
  InitContourFlags();
  for (const TPointSelectionItem& item : aPointSelection) {
    TTrueTypePoint* node = nullptr;
    if (GetNode(item, node)) node->MarkForDeletion();
  }
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) DeleteSelectedPointsPrepare(path->Contour());
  // Placed between prepare and perform: the points to go are marked, and still there to be saved.
  if (aUndoStream) SaveDeletedContoursToStream(*aUndoStream);
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) DeleteSelectedPointsPerform(path->Contour(), aSmart, aMargin);
  Changed();
}

// ---------------------------------------------------------------------------
// Components

// Asked of every layer of every glyph when a glyph's side bearing moves.
void TOutlineElements::MoveGlyph(const IMemberGlyph* aGlyph, double aDiffX, double aDiffY) {
  if (fComponentCount == 0) return;
  for (TOutlineElement* e : fItems) {
    TOutlineComponent* c = e->AsComponent();
    if (!c || c->Component().Glyph() != aGlyph) continue;
    c->Component().Move(aDiffX, aDiffY);
    Changed();
  }
}

// ---------------------------------------------------------------------------
// Geometric queries

bool TOutlineElements::ElementsAtPos(const TCoordinatePoint& aPos, double aMargin, TElementSelection& aSelection,
                                     TElementTypes aElementTypes) {
  aSelection.Clear();
  TDecomposedCachesScope caches(*this);
  const TContour* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    const TOutlineElement* e = fItems[static_cast<size_t>(i)];
    if (!aElementTypes.Contains(e->GetElementType())) continue;
    const TContour* hit = e->PointInElement(aPos, aMargin);
    if (!hit) continue;
    if (!best) {
      aSelection.AddFirstSelection(i);
      best = hit;
      continue;
    }
    TCoordinateList touching;
    bool wins;
    // Contours that cross are ranked by length, the shorter one winning. Otherwise the new one
    // wins when it lies inside the best so far, tested with a point of it that is not a touching
    // point. For a ring, the inner contour wins whichever comes first.
    if (OverlapsWithContourInternaly(*best, *hit, false, nullptr, &touching)) {
      wins = CalcContourLength(*hit) < CalcContourLength(*best);
    } else {
      TCoordinatePoint inner;
      wins = GetPointNotInList(*hit, touching, inner) && PointInContourInternally(*best, inner, aMargin);
    }
    if (wins) {
      aSelection.AddFirstSelection(i);
      best = hit;
    } else {
      aSelection.AddSelection(i);
    }
  }
  return !aSelection.IsEmpty();
}

bool TOutlineElements::ElementsInContour(const TContour& aContour, TElementSelection* aSelection, bool aAll) {
  TDecomposedCachesScope caches(*this);
  int inside = 0;
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)]->ElementInContour(aContour)) {
      ++inside;
      if (aSelection) aSelection->AddSelection(i);
    }
  // aAll asks for every element, otherwise one is enough: 2 of 3 inside gives false with aAll and
  // true without. With aAll an empty list gives true, as 0 == 0.
  return aAll ? inside == Count() : inside > 0;
}

bool TOutlineElements::IntersectsWithContour(const TContour& aContour, TCoordinateList* aPoints) const {
  // Goes through all elements even after a hit, so that aPoints can take the crossings of each.
  bool any = false;
  for (const TOutlineElement* e : fItems)
    if (e->IntersectsWithContour(aContour, aPoints)) any = true;
  return any;
}

bool TOutlineElements::IntersectsWithElement(const TOutlineElement& aElement, TCoordinateList* aPoints) const {
  bool any = false;
  for (const TOutlineElement* e : fItems)
    if (e->IntersectsWithElement(aElement, aPoints)) any = true;
  return any;
}

}  // namespace qm
