// The element list's edits: point moves with closing and joining of open
// contours and their undo records, segment edits and hit tests, making a
// layer compatible with the main layer, transforms, clean-up and the
// selection queries.
#include "outline/outlineelements.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.compare.h"
#include "geometry/outlinecontours.compatibility.h"
#include "geometry/outlinecontours.corners.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.editing.h"
#include "geometry/outlinecontours.hittest.h"
#include "geometry/outlinecontours.intersections.h"
#include "geometry/outlinecontours.redundant.h"
#include "outline/outlineelements.glyphs.h"

namespace qm {

// ---------------------------------------------------------------------------
// Point moves

namespace {

// True when the point carries at least one of the listed flags, since * gives the intersection of
// the two sets. SaveMovedPointsToStream picks its points by this test, so a flag left out of
// kMoved would leave the points that carry only that flag out of the undo record.
bool IsPointMoved(const TTrueTypePoint& p) {
  static const TTrueTypePointFlags kMoved{TTrueTypePointFlag::ttpfSelected, TTrueTypePointFlag::ttpfG1,
                                          TTrueTypePointFlag::ttpfC1,       TTrueTypePointFlag::ttpfC1BS,
                                          TTrueTypePointFlag::ttpfG1BS,     TTrueTypePointFlag::ttpfAlign};
  return !(p.Flags * kMoved).IsEmpty();
}

bool IsPointSelected(const TTrueTypePoint& p) { return p.Flags.Contains(TTrueTypePointFlag::ttpfSelected); }

bool IsWithinJoinMargin(const TTrueTypePoint& a, const TTrueTypePoint& b, double aJoinMargin) {
  return TIntersecting::DistanceBetweenPoints(a.Coordinate, b.Coordinate) <= aJoinMargin;
}

// Copies of aSource's points from aFrom to aTo (both included), forwards
// when aFrom <= aTo, else backwards.
void AppendContourPoints(TContour& aDest, const TContour& aSource, int aFrom, int aTo) {
  // The order of the two indexes alone sets the direction, so an empty range can't be expressed: 1
  // to 0 means "points 1 and 0, backwards". Callers have to rule out the empty case themselves, as
  // JoinDraggedContours does with its nb >= 1 and na >= 1 tests.
  if (aFrom <= aTo)
    for (int i = aFrom; i <= aTo; ++i) aDest.AddCopy(*aSource.Items(i));
  else
    for (int i = aFrom; i >= aTo; --i) aDest.AddCopy(*aSource.Items(i));
}

}  // namespace

// Writes a count, then one record per moved point: element index, point index, and the point
// itself. Both indexes are positions in the list and contour at the time of saving, so the record
// fits only while no element or point has been added or removed.
void TOutlineElements::SaveMovedPointsToStream(TStream& aStream) const {
  // The count isn't known until all the points have been seen, so a zero holds its place. With two
  // moved points the stream gets 0 and two records, then the 0 is overwritten with 2.
  const int64_t countPosition = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  for (int e = 0; e < Count(); ++e) {
    const TOutlinePath* path = fItems[static_cast<size_t>(e)]->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    for (int i = 0; i < c.Count(); ++i) {
      if (!IsPointMoved(*c.Items(i))) continue;
      WriteInt32(aStream, e);
      WriteInt32(aStream, i);
      c.Items(i)->SaveToStream(aStream);
      ++count;
    }
  }
  aStream.SetPosition(countPosition);
  WriteInt32(aStream, count);
  // Back to the end, or the next write would overwrite the first record.
  aStream.Seek(0, TSeekOrigin::soEnd);
}

// Closes the first open contour whose two ends lie within the margin and of which at least one end
// is selected. It handles one contour per call, and DoMovePoints tries it before joining two
// contours.
bool TOutlineElements::CloseDraggedContour(double aJoinMargin) {
  for (TOutlineElement* e : fItems) {
    TOutlinePath* path = e->AsPath();
    if (!path) continue;
    TContour& c = path->Contour();
    if (c.Closed() || c.Count() < 2) continue;
    TTrueTypePoint* first = c.First();
    TTrueTypePoint* last = c.Last();
    if (!first->OnCurve || !last->OnCurve || !IsWithinJoinMargin(*first, *last, aJoinMargin)) continue;
    if (!IsPointSelected(*first) && !IsPointSelected(*last)) continue;
    // The two ends become one point, and the selected one survives: with only the last selected,
    // the first is deleted. If the first is selected, or both are, the last is deleted.
    if (IsPointSelected(*last) && !IsPointSelected(*first))
      c.Delete(0);
    else
      c.Delete(c.Count() - 1);
    c.SetClosed(true);
    return true;
  }
  return false;
}

// Looks for a selected on-curve end of one open contour that lies near an on-curve end of another,
// and merges the two into the path of the first. The other end needn't be selected. One pair is
// joined per call.
bool TOutlineElements::JoinDraggedContours(double aJoinMargin) {
  for (int a = 0; a < Count(); ++a) {
    TOutlinePath* pathA = fItems[static_cast<size_t>(a)]->AsPath();
    if (!pathA) continue;
    const TContour& ca = pathA->Contour();
    if (ca.Closed() || ca.IsEmpty()) continue;
    for (int endA = 0; endA < 2; ++endA) {
      const TTrueTypePoint& pa = endA == 0 ? *ca.First() : *ca.Last();
      if (!pa.OnCurve || !IsPointSelected(pa)) continue;
      for (int b = 0; b < Count(); ++b) {
        if (b == a) continue;
        TOutlinePath* pathB = fItems[static_cast<size_t>(b)]->AsPath();
        if (!pathB) continue;
        const TContour& cb = pathB->Contour();
        // Both contours must use the same kind of curve, as the joined contour has only one
        // BezierCurve setting for the points of both.
        if (cb.Closed() || cb.IsEmpty() || cb.BezierCurve() != ca.BezierCurve()) continue;
        for (int endB = 0; endB < 2; ++endB) {
          const TTrueTypePoint& pb = endB == 0 ? *cb.First() : *cb.Last();
          if (!pb.OnCurve || !IsWithinJoinMargin(pa, pb, aJoinMargin)) continue;
          // The result is built in a contour of its own, because ca and cb are references into the
          // list and are still being read while points are added.
          TContour joined(ca.BezierCurve());
          const int na = ca.Count() - 1;
          const int nb = cb.Count() - 1;
          // The four cases arrange the points so that the two meeting ends are neighbours, and
          // copy only one of them. With ca = 0 1 2 and cb = 0 1 2, last to first gives ca 0 1 2
          // then cb 1 2, which is five points from six.
          if (endA == 1 && endB == 0) {
            AppendContourPoints(joined, ca, 0, na);
            // A contour of a single point has nothing left once its meeting end is dropped.
            // Without the test, the range 1 to 0 would run backwards from a point that doesn't
            // exist.
            if (nb >= 1) AppendContourPoints(joined, cb, 1, nb);
          } else if (endA == 1 && endB == 1) {
            AppendContourPoints(joined, ca, 0, na);
            // Last meets last, so cb is walked backwards, starting one before its meeting end.
            if (nb >= 1) AppendContourPoints(joined, cb, nb - 1, 0);
          } else if (endA == 0 && endB == 0) {
            AppendContourPoints(joined, ca, na, 0);
            if (nb >= 1) AppendContourPoints(joined, cb, 1, nb);
          } else {
            // First of ca meets last of cb: cb leads so that both keep their direction, and here
            // the shared point comes from cb, with ca added from its second point on.
            AppendContourPoints(joined, cb, 0, nb);
            if (na >= 1) AppendContourPoints(joined, ca, 1, na);
          }
          joined.ForceValidCurve();
          joined.SetClosed(false);
          pathA->Contour().Assign(joined);
          // Deleting shifts the later elements down, so a, b and the references taken from them
          // are no longer to be used; hence the return straight after.
          Delete(b);
          return true;
        }
      }
    }
  }
  return false;
}

// Moves the selected points, and those that follow them, by the offset. The result says only
// whether a contour was closed or two were joined, not whether any point moved. The undo stream,
// if given, gets the selection first and then the moved points; reading it back has to follow that
// order.
bool TOutlineElements::DoMovePoints(const TPointSelection& aPointSelection, double aOffsetX, double aOffsetY,
                                    TPointActions aActions, double aJoinMargin, TStream* aUndoStream) {
  if (aUndoStream) aPointSelection.SaveToStream(*aUndoStream);
  // The flags are set up afresh before the selection is put on the points, as both the moving and
  // the undo record go by them.
  InitContourFlags();
  for (const TPointSelectionItem& item : aPointSelection) {
    TTrueTypePoint* node = nullptr;
    // An item for which GetNode finds no point is passed over.
    if (GetNode(item, node)) node->Flags.Include(TTrueTypePointFlag::ttpfSelected);
  }
  // Joining is the list's business; the contours never see it.
  const TPointActions contourActions = aActions - TPointAction::paJoin;
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) TransformSelectedPointsPrepare(path->Contour(), contourActions);
  // This has to stand between the two loops. The points are picked by their flags, so the
  // preparation comes first, and the record must hold the old coordinates, so the move comes
  // after.
  if (aUndoStream) SaveMovedPointsToStream(*aUndoStream);
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath())
      TransformSelectedPointsPerform(path->Contour(), aOffsetX, aOffsetY, contourActions);
  bool result = false;
  // Joining is tried only if no contour was closed, as || stops at the first success. Both work on
  // the coordinates after the move.
  if (aActions.Contains(TPointAction::paJoin))
    result = CloseDraggedContour(aJoinMargin) || JoinDraggedContours(aJoinMargin);
  Changed();
  return result;
}

// Writes the element count, then a state byte for each element, followed by the contour data where
// the state calls for it. Contours in state cdsAll are also removed from the list; in the other
// states the contour is saved but left as it is here.
void TOutlineElements::SaveDeletedContoursToStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  // Marks left from earlier work would otherwise make DeleteMarkedElements remove elements that
  // were never saved.
  ClearMarks();
  for (TOutlineElement* e : fItems) {
    TOutlinePath* path = e->AsPath();
    if (!path) {
      // Elements that aren't paths still take up a byte, so that the position in the stream gives
      // the element's index before the deletion.
      WriteUInt8(aStream, 0);
      continue;
    }
    const TContourDeletionState state = ContourDeletionState(path->Contour());
    WriteUInt8(aStream, static_cast<uint8_t>(state));
    if (state == TContourDeletionState::cdsNone) continue;
    const TContour& c = path->Contour();
    c.SaveToStream(aStream);
    // What the contour block leaves out, so that undo brings back the same
    // path: a removed path's mask and stroke, and every point's node id, on
    // which the path decorations sit.
    if (state == TContourDeletionState::cdsAll) {
      WriteBoolean(aStream, e->Mask());
      const TStrokeAttrs& stroke = e->StrokeAttrs();
      WriteDouble(aStream, stroke.Width);
      WriteDouble(aStream, stroke.Height);
      WriteInt32(aStream, stroke.Pos);
      WriteUInt8(aStream, static_cast<uint8_t>(stroke.CapStart));
      WriteUInt8(aStream, static_cast<uint8_t>(stroke.CapEnd));
      WriteBoolean(aStream, stroke.Fill);
      WriteDouble(aStream, stroke.MiterLimit);
    }
    for (int i = 0; i < c.Count(); ++i) WriteInt64(aStream, c.Items(i)->NodeId());
    // Only marked here: deleting at once would change fItems while the loop runs over it.
    if (state == TContourDeletionState::cdsAll) e->MarkForDeletion();
  }
  DeleteMarkedElements();
}

// ---------------------------------------------------------------------------
// Segment edits and hit tests

void TOutlineElements::PerformSegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd,
                                          double aMargin) {
  // Only the first contour that accepts the move is changed. The qm:: is needed because the member
  // of the same name hides the free function.
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath())
      if (qm::PerformSegmentMove(path->Contour(), aPosStart, aPosEnd, aMargin)) {
        Changed();
        return;
      }
}

void TOutlineElements::SplitContourSegmentAtPos(const TCoordinatePoint& aPos, double aMargin,
                                                TPointSelection& aPointSelection) {
  // The selection ends up with just the point index the split reports, or empty if no contour has
  // a segment within the margin.
  aPointSelection.Clear();
  // ElementIndex() is read below, so the indexes stored in the elements must first match their
  // places in the list.
  ForceValidIndexes();
  for (TOutlineElement* e : fItems) {
    TOutlinePath* path = e->AsPath();
    if (!path) continue;
    int pointIndex = -1;
    if (!qm::SplitContourSegmentAtPos(path->Contour(), aPos, aMargin, pointIndex)) continue;
    aPointSelection.AddSelection(e->ElementIndex(), pointIndex);
    Changed();
    return;
  }
}

bool TOutlineElements::PointsInRectangle(TDoubleRect aRect, TPointSelection& aSelection) {
  // The rectangle may have been drawn from any corner. It was passed by value, so the caller's
  // copy keeps its order.
  aRect.NormalizeRect();
  ForceValidIndexes();
  bool any = false;
  for (TOutlineElement* e : fItems) {
    const TOutlinePath* path = e->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    for (int i = 0; i < c.Count(); ++i)
      if (aRect.Contains(c.Items(i)->Coordinate)) {
        // Points are added to what the selection already holds; the result tells whether this call
        // found any.
        aSelection.AddSelection(e->ElementIndex(), i);
        any = true;
      }
  }
  return any;
}

// Like PointsInRectangle, but with a contour as the region. It too adds to the selection without
// clearing it.
bool TOutlineElements::PointsInContour(const TContour& aContour, TPointSelection& aSelection) {
  ForceValidIndexes();
  bool any = false;
  for (TOutlineElement* e : fItems) {
    const TOutlinePath* path = e->AsPath();
    if (!path) continue;
    const TContour& c = path->Contour();
    for (int i = 0; i < c.Count(); ++i)
      if (PointInContour(aContour, c.Items(i)->Coordinate, 0)) {
        aSelection.AddSelection(e->ElementIndex(), i);
        any = true;
      }
  }
  return any;
}

bool TOutlineElements::PointOnOutline(const TCoordinatePoint& aPos, double aMargin) const {
  bool any = false;
  for (const TOutlineElement* e : fItems)
    if (const TOutlinePath* path = e->AsPath())
      if (qm::PointOnOutline(path->Contour(), aPos, aMargin)) any = true;
  return any;
}

// The first path in list order with a segment near the position wins. On failure all three indexes
// are -1. The element index is the loop's own counter, so this const method needs no refresh of
// the stored indexes.
bool TOutlineElements::SegmentAtPos(const TCoordinatePoint& aPos, double aMargin, int& aElementIndex, int& aFirstIndex,
                                    int& aLastIndex) const {
  aElementIndex = aFirstIndex = aLastIndex = -1;
  for (int i = 0; i < Count(); ++i) {
    const TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath();
    if (!path) continue;
    int first = -1, last = -1;
    if (!qm::SegmentAtPos(path->Contour(), aPos, aMargin, first, last)) continue;
    aElementIndex = i;
    aFirstIndex = first;
    aLastIndex = last;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Making a layer compatible with the main layer

namespace {

// Null is the answer for an element that isn't a component, so comparing two results means
// something only after IsComponentAt has been asked, as the callers do.
const IMemberGlyph* GlyphAt(const TOutlineElements& aList, int aIndex) {
  TOutlineComponent* c = nullptr;
  return aList.ElementAsComponent(aIndex, c) ? c->Component().Glyph() : nullptr;
}

bool IsComponentAt(const TOutlineElements& aList, int aIndex) {
  TOutlineComponent* c = nullptr;
  return aList.ElementAsComponent(aIndex, c);
}

// Both elements must be components: the results of ElementAsComponent aren't tested, and the
// pointers would stay null for a path.
double OffsetDistance(const TOutlineElements& a, int i, const TOutlineElements& b, int j) {
  TOutlineComponent *ca = nullptr, *cb = nullptr;
  a.ElementAsComponent(i, ca);
  b.ElementAsComponent(j, cb);
  return CoordinateDistance({ca->Component().offsetX, ca->Component().offsetY},
                            {cb->Component().offsetX, cb->Component().offsetY});
}

}  // namespace

// Works in three passes: give each component of the main list a counterpart with the same glyph at
// its position, rearrange components of equal glyph by their offsets, then drop the surplus. Paths
// between them may shift, which is why MakePathsCompatible runs afterwards.
void TOutlineElements::MakeComponentsCompatible(TOutlineElements& aMainElements) {
  TOutlineElements& main = aMainElements;
  for (int i = 0; i < main.Count(); ++i) {
    if (!IsComponentAt(main, i)) continue;
    const IMemberGlyph* glyph = GlyphAt(main, i);
    int found = -1;
    // Positions before i are settled, so the search starts at i. With main A B and this list B A,
    // i = 0 finds A at 1 and moves it to 0, which gives A B.
    for (int j = i; j < Count() && found < 0; ++j) {
      if (!IsComponentAt(*this, j) || GlyphAt(*this, j) != glyph) continue;
      // A component that already matches its own position stays there.
      if (j != i && j < main.Count() && IsComponentAt(main, j) && GlyphAt(*this, j) == GlyphAt(main, j)) continue;
      found = j;
    }
    if (found >= 0) {
      if (found != i) Move(found, std::min(i, Count() - 1));
    } else {
      // This list may be shorter than i; the copy then goes at its end.
      TOutlineComponent* inserted = InsertComponent(std::min(i, Count()));
      TOutlineComponent* source = nullptr;
      main.ElementAsComponent(i, source);
      inserted->Component().AssignEx(source->Component());
    }
  }
  for (int i = 0; i < main.Count(); ++i) {
    if (!IsComponentAt(main, i) || !IsComponentAt(*this, i)) continue;
    int candidate = -1;
    double value = -1;
    // Several components may share a glyph, so the glyph alone doesn't tell which belongs to
    // which. The distance between offsets decides.
    const double dA = OffsetDistance(main, i, *this, i);
    for (int j = i + 1; j < Count(); ++j) {
      // Only a component of the same glyph may trade places: another glyph
      // there would break the very compatibility this makes.
      if (!IsComponentAt(*this, j) || GlyphAt(*this, j) != GlyphAt(main, i)) continue;
      const double dB = OffsetDistance(main, i, *this, j);
      double pairValue;
      if (j < main.Count()) {
        if (!IsComponentAt(main, j) || GlyphAt(main, j) != GlyphAt(main, i)) continue;
        const double dC = OffsetDistance(main, j, *this, i);
        // Both crossed distances must be less than half the present one, so that small differences
        // between layers don't reorder anything. With main offsets at x = 0 and 100 and this
        // list's at 100 and 0, dA is 100 and dB and dC are 0, so j qualifies. With dB at 50 it
        // wouldn't, as 100 > 100 fails.
        if (!(dA > 2 * dB && dA > 2 * dC)) continue;
        pairValue = dB + dC;
      } else {
        // The main list has no element at j to measure against, so dB alone is tested.
        if (!(dA > 2 * dB)) continue;
        pairValue = dB + dA;
      }
      if (pairValue > value) {
        value = pairValue;
        candidate = j;
      }
    }
    if (candidate >= 0) Move(i, candidate);
  }
  int components = 0;
  for (const TOutlineElement* e : main)
    if (e->AsComponent()) ++components;
  ClearMarks();
  int seen = 0;
  // The first components stay, as many as the main list has, and later ones are marked. With 2 in
  // the main list and 3 here, the third goes. Paths don't raise seen, because && stops before the
  // increment.
  for (TOutlineElement* e : fItems)
    if (e->AsComponent() && ++seen > components) e->MarkForDeletion();
  DeleteMarkedElements();
}

// For each position that both lists have, looks among this list's later contours for a better
// partner to the main contour, exchanges it in, and then takes over the main contour's start point
// and direction. Only paths are exchanged with paths, so the places of the components stay as they
// were.
void TOutlineElements::MakePathsCompatible(TOutlineElements& aMainElements) {
  TOutlineElements& main = aMainElements;
  auto contourOf = [](const TOutlineElements& aList, int aIndex) -> TContour* {
    TOutlinePath* p = nullptr;
    return aList.ElementAsPath(aIndex, p) ? &p->Contour() : nullptr;
  };
  for (int i = 0; i < main.Count() && i < Count(); ++i) {
    TComparedContours R;
    R.Valid = false;
    // After an exchange the new contour at i is compared again, as yet another may suit better.
    // The limit of six ends the search if exchanges keep occurring. R describes the contour that
    // is at i when the loop ends, either from comparing it in place or from the exchange that
    // brought it there.
    for (int passNo = 0; passNo < 6; ++passNo) {
      int candidate = -1;
      double s = -1;
      R = TComparedContours();
      R.Valid = false;
      TContour* Qi = contourOf(main, i);
      TContour* Pi = contourOf(*this, i);
      if (Qi && Pi) {
        const TComparedContours A = CompareEx(*Qi, *Pi);
        R = A;
        for (int j = i + 1; j < Count(); ++j) {
          TContour* Pj = contourOf(*this, j);
          if (!Pj) continue;
          const TComparedContours B = CompareEx(*Qi, *Pj);
          if (!B.Valid) continue;
          // The present contour can't be matched at all, so a later one that can is taken without
          // weighing scores. Each further valid one replaces it.
          if (!A.Valid) {
            candidate = j;
            s = -1;
            R = B;
          } else if (j >= main.Count()) {
            if (A.Score * 2 > B.Score) {
              candidate = j;
              s = -1;
              R = B;
            }
          } else if (TContour* Qj = contourOf(main, j)) {
            // An exchange affects two positions, so all four pairings are needed: A and D as the
            // contours lie now, B and Cj as they would lie crossed.
            const TComparedContours Cj = CompareEx(*Qj, *Pi);
            const TComparedContours D = CompareEx(*Qj, *Pj);
            // A coarse filter by score before the measures that take position into account. With A
            // + D = 10, a crossed sum of 15 passes, as 20 > 15, and one of 20 doesn't.
            if (!Cj.Valid || !D.Valid || !((A.Score + D.Score) * 2 > B.Score + Cj.Score)) continue;
            // The midpoints between the two centres in each list serve as common reference points.
            // Exchanging the two contours leaves them unchanged, so all four measures below rest
            // on the same base.
            const TCoordinatePoint m1 = CoordinateMidPoint(CalcCenter(*Qi), CalcCenter(*Qj));
            const TCoordinatePoint m2 = CoordinateMidPoint(CalcCenter(*Pi), CalcCenter(*Pj));
            const double a = CompareContoursWithOffset(A, *Qi, *Pi, m1, m2);
            const double d = CompareContoursWithOffset(D, *Qj, *Pj, m1, m2);
            const double b = CompareContoursWithOffset(B, *Qi, *Pj, m1, m2);
            const double c = CompareContoursWithOffset(Cj, *Qj, *Pi, m1, m2);
            const double h = (b + c) / 2;
            // Both present pairings must be worse than the mean of the crossed ones. With b = 10
            // and c = 12, h is 11: a = 30 and d = 25 pass, but a = 30 and d = 8 don't, as one
            // contour already lies well.
            if (!(a > h && d > h)) continue;
            if (candidate < 0) {
              candidate = j;
              s = b;
              R = B;
            } else if (s > b) {
              candidate = j;
              s = -1;
              R = B;
            }
          }
        }
      }
      if (candidate < 0) break;
      Exchange(candidate, i);
    }
    if (R.Valid) {
      TContour* c = contourOf(*this, i);
      if (c) {
        // StartIndex counts the points in the order in which they were compared, so the start is
        // set before a change of direction reorders them.
        if (R.StartIndex != 0) c->SetFirstPoint(R.StartIndex);
        if (!R.SameDirection) c->ChangeDirection();
      }
    }
  }
}

void TOutlineElements::PerformMakeCompatible(TOutlineElements& aMainElements) {
  // The main layer is its own model; going on would edit the very list being read as the pattern.
  if (&aMainElements == this) return;
  // Components come first: moving, inserting and deleting them shifts the paths, and the path pass
  // pairs contours by position.
  MakeComponentsCompatible(aMainElements);
  MakePathsCompatible(aMainElements);
  Changed();
}

// ---------------------------------------------------------------------------
// Transforms

void TOutlineElements::TransMatrix(const TCM& aMatrix) {
  for (TOutlineElement* e : fItems) e->TransMatrix(aMatrix);
}

void TOutlineElements::TransMatrixEx(const TCM& aMatrix) {
  for (TOutlineElement* e : fItems) e->TransMatrixEx(aMatrix);
}

void TOutlineElements::TransMatrixFollowing(const TCM& aMatrix, const TBaseTransformLookup* aLookup) {
  for (TOutlineElement* e : fItems) e->TransMatrixFollowing(aMatrix, aLookup);
}

// Transforms each element about a corner of its own bounding box instead of one common origin.
void TOutlineElements::TransMatrixSolo(const TCM& aMatrix, TCornerKind aCornerKind) {
  for (TOutlineElement* e : fItems) {
    const TCoordinatePoint pivot = DoubleRectCornerKindPoint(e->VisualBoundingBox(), aCornerKind);
    TCM to, back;
    MatrixInitTranslation(to, pivot.X, pivot.Y);
    MatrixInitTranslation(back, -pivot.X, -pivot.Y);
    // Read from right to left: bring the pivot to the origin, apply the matrix, bring it back.
    // With the pivot at (100, 50) and a scale of 2, the point (110, 50) becomes (10, 0), then (20,
    // 0), then (120, 50), while the pivot itself stays put.
    e->TransMatrix(MatrixMultiply(MatrixMultiply(to, aMatrix), back));
  }
}

// ---------------------------------------------------------------------------
// Element-wise operations and clean-up

void TOutlineElements::OptimizeContours(double aTolerance) {
  for (TOutlineElement* e : fItems) e->OptimizeContour(aTolerance);
}

void TOutlineElements::OptimizeSelectedContours(const TElementSelection& aSelection) {
  // The indexes aren't checked here, unlike in SelectionInfo, so the selection must belong to the
  // list in its present state. The tolerance is fixed, where OptimizeContours leaves it to the
  // caller.
  for (const TElementSelectionItem& item : aSelection) Items(item.ElementIndex)->OptimizeContour(2.0);
}

void TOutlineElements::RoundCoordinates() {
  for (TOutlineElement* e : fItems) e->RoundCoordinates();
}

void TOutlineElements::RoundCoordinatesEx(int aDecimals) {
  for (TOutlineElement* e : fItems) e->RoundCoordinatesEx(aDecimals);
}

void TOutlineElements::SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance) {
  for (TOutlineElement* e : fItems) e->SetBezierCurve(aBezierCurve, aTolerance);
}

void TOutlineElements::ResetComposites() {
  // A list without components is done at once. This relies on fComponentCount being kept in step
  // with every insertion and deletion.
  if (fComponentCount == 0) return;
  for (TOutlineElement* e : fItems)
    if (TOutlineComponent* c = e->AsComponent()) c->Component().Reset();
}

void TOutlineElements::ResetCompositePlacements() {
  if (fComponentCount == 0) return;
  for (TOutlineElement* e : fItems)
    if (TOutlineComponent* c = e->AsComponent()) c->Component().ResetPlacement();
}

bool TOutlineElements::UsesGlyph(int aGlyphIndex) const {
  // Asked of every list before a component goes in: a list of paths answers
  // without its elements.
  if (fComponentCount == 0) return false;
  return outlineglyphs::ElementsUseGlyph(*this, aGlyphIndex);
}

void TOutlineElements::ProcessElementsOutOfBounds() {
  // Old marks are cleared first, so that only the elements found out of bounds here are deleted.
  ClearMarks();
  for (TOutlineElement* e : fItems)
    if (e->OutOfBounds()) e->MarkForDeletion();
  DeleteMarkedElements();
}

bool TOutlineElements::RemoveOpenCornerLoops(double aMaxLeg, const TElementSelection* aSelection) {
  // A null selection and an empty one both mean the whole list.
  const bool restricted = aSelection && !aSelection->IsEmpty();
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    if (restricted && !aSelection->SelectionExists(i)) continue;
    TOutlineElement* e = fItems[static_cast<size_t>(i)];
    TOutlinePath* path = e->AsPath();
    // Masks and stroked paths are left alone. HasOpenCornerLoops applies the same conditions, so
    // the two must be changed together.
    if (!path || e->Mask() || e->IsStroked()) continue;
    if (qm::RemoveOpenCornerLoops(path->Contour(), aMaxLeg)) {
      e->Changed();
      any = true;
    }
  }
  return any;
}

bool TOutlineElements::HasOpenCornerLoops(double aMaxLeg) const {
  for (const TOutlineElement* e : fItems) {
    const TOutlinePath* path = e->AsPath();
    if (path && !e->Mask() && !e->IsStroked() && qm::HasOpenCornerLoops(path->Contour(), aMaxLeg)) return true;
  }
  return false;
}

bool TOutlineElements::SelectContoursWithFewerPoints(TElementSelection& aSelection, int aCount) const {
  aSelection.Clear();
  for (int i = 0; i < Count(); ++i)
    if (const TOutlinePath* path = fItems[static_cast<size_t>(i)]->AsPath())
      if (path->Contour().Count() < aCount) aSelection.AddSelection(i);
  return !aSelection.IsEmpty();
}

bool TOutlineElements::RemoveContoursWithFewerPoints(int aCount) {
  TElementSelection selection;
  if (!SelectContoursWithFewerPoints(selection, aCount)) return false;
  DeleteElements(selection);
  return true;
}

bool TOutlineElements::RemoveDuplicateComponents() {
  TElementSelection selection;
  if (!CheckDuplicateComponents(selection)) return false;
  DeleteElements(selection);
  return true;
}

bool TOutlineElements::RemoveDuplicateContours() {
  TElementSelection selection;
  if (!CheckDuplicateContours(selection)) return false;
  DeleteElements(selection);
  return true;
}

bool TOutlineElements::RemoveEmptyComponents() {
  // Most lists hold no empty member: they need no selection made.
  if (std::none_of(fItems.begin(), fItems.end(),
                   [](const TOutlineElement* e) { return e->AsComponent() && e->IsEmpty(); }))
    return false;
  TElementSelection selection;
  if (!CheckEmptyComposites(selection)) return false;
  DeleteElements(selection);
  return true;
}

bool TOutlineElements::RemoveRedundantPoints(bool AllowOnCurveDiagonals, bool AllowOffCurveDiagonals,
                                             double TheMaximumRedundantOnCurvePointDistance,
                                             double TheMaximumRedundantOffCurvePointDistance) {
  bool any = false;
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath())
      if (qm::RemoveRedundantPoints(path->Contour(), AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                    TheMaximumRedundantOnCurvePointDistance,
                                    TheMaximumRedundantOffCurvePointDistance)) {
        Changed();
        any = true;
      }
  return any;
}

// Looks at each two contours once and records whether they cross or one lies inside the other;
// contours that do neither give no pair. In a cmInside pair the inner contour comes first. The
// optional selection receives only the contours that overlap, and isn't cleared here.
void TOutlineElements::BuildContourPairs(TContourPairs& aPairs, TElementSelection* aSelection) const {
  TCoordinateList touching;
  for (int i = 0; i < Count(); ++i) {
    const TOutlinePath* pi = fItems[static_cast<size_t>(i)]->AsPath();
    if (!pi) continue;
    const TContour& ci = pi->Contour();
    for (int j = i + 1; j < Count(); ++j) {
      const TOutlinePath* pj = fItems[static_cast<size_t>(j)]->AsPath();
      if (!pj) continue;
      const TContour& cj = pj->Contour();
      // The list belongs to one pair of contours; points from an earlier pair would wrongly rule
      // out points in the test below.
      touching.Clear();
      if (OverlapsWithContourInternaly(ci, cj, false, nullptr, &touching)) {
        if (aSelection) {
          aSelection->AddSelection(i);
          aSelection->AddSelection(j);
        }
        // A crossing has no inner or outer contour yet, so it is entered both ways round as a
        // maybe, and FixCertains runs once all the pairs are known.
        aPairs.AddPair(&cj, &ci, TContourMatch::cmThroughMaybe);
        aPairs.AddPair(&ci, &cj, TContourMatch::cmThroughMaybe);
        continue;
      }
      TCoordinatePoint p;
      // The contours don't overlap, so one point tells for the whole contour. It must not be a
      // touching point, since that lies on the other outline and says nothing about inside or
      // outside. If every point of cj touches, the test is tried the other way round.
      if (GetPointNotInList(cj, touching, p) && PointInContourInternally(ci, p, 0))
        aPairs.AddPair(&cj, &ci, TContourMatch::cmInside);
      else if (GetPointNotInList(ci, touching, p) && PointInContourInternally(cj, p, 0))
        aPairs.AddPair(&ci, &cj, TContourMatch::cmInside);
    }
  }
  aPairs.FixCertains();
}

void TOutlineElements::UpdateContourDirections() {
  for (TOutlineElement* e : fItems)
    if (TOutlinePath* path = e->AsPath()) UpdateDirection(path->Contour());
}

TElementSelectionInfo TOutlineElements::SelectionInfo(const TElementSelection& aSelection) const {
  TElementSelectionInfo info;
  for (const TElementSelectionItem& item : aSelection) {
    // Stale indexes are passed over, so the two counts together may be less than the size of the
    // selection.
    if (!ValidIndex(item.ElementIndex)) continue;
    if (fItems[static_cast<size_t>(item.ElementIndex)]->AsComponent())
      ++info.SelectedComponents;
    else
      ++info.SelectedContours;
  }
  return info;
}

// Rebuilds the selection from the elements' own selected state; what it held before is lost. The
// stored indexes are refreshed first because ElementIndex() supplies the entries.
void TOutlineElements::UpdateSelection(TElementSelection& aSelection) {
  aSelection.Clear();
  ForceValidIndexes();
  for (const TOutlineElement* e : fItems)
    if (e->GetSelected()) aSelection.AddSelection(e->ElementIndex());
}

}  // namespace qm
