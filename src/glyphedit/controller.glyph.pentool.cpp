// The pen tool: a contour built click by click (drags pull out symmetric
// handles in cubic fonts), added to the glyph as one undo step when finished.
#include <cmath>

#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.hittest.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

using M = TGlyphMode;

// Mouse presses, held moves and releases edit one working contour, fNewTrueTypeContour, and the
// glyph mode says whether the pen is between clicks, pulling a handle, holding an existing point
// or moving one. Positions pass through TrackNewContourPoint, which leaves the snapped point in
// the painter for PenPoint to read. A handle whose segment does not exist yet waits in
// fNewContourPendingOut or fNewContourFirstIn until the next press or the finish writes it into
// the contour. ApplyNewUserDefinedContour hands the result to the selection helper and leaves an
// empty contour behind.
TCoordinatePoint Mirror(const TCoordinatePoint& c, const TCoordinatePoint& p) { return {2 * c.X - p.X, 2 * c.Y - p.Y}; }

// Supplies the cubic handles nobody pulled: from (0, 0) to (300, 0), a t of 1/3 gives (100, 0) and
// 2/3 gives (200, 0), which are the control points of a straight segment.
TCoordinatePoint Between(const TCoordinatePoint& a, const TCoordinatePoint& b, double t) {
  return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

bool IsCubic(const TContour& c) { return c.BezierCurve() == TBezierCurve::bcCubicCFF; }

}  // namespace

bool TControllerGlyph::NewContourStaysOpen() const {
  const auto open = static_cast<TOpenContours>(Project().GetOpenContours());
  return open == TOpenContours::ocSingleStroke || open == TOpenContours::ocDoubleStroke;
}

// Only the flags are cleared; the handle points keep their old values, so read them only under
// their flag.
void TControllerGlyph::ResetNewContourHandles() {
  fNewContourPendingOut = false;
  fNewContourFirstIn = false;
  fNewContourClosingDrag = false;
  if (fGlyphEditPainter) fGlyphEditPainter->fUserDefinedPreviewCurve = false;
}

void TControllerGlyph::NewContourChanged() {
  if (OnAppliedUserAction) OnAppliedUserAction();
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}

// Without a painter this falls back to the unrounded end of the drag, and SetPenPoint does
// nothing.
TCoordinatePoint TControllerGlyph::PenPoint() const {
  return fGlyphEditPainter ? fGlyphEditPainter->fUserDefinedContourPoint : fDragData.PointEndUnits();
}

void TControllerGlyph::SetPenPoint(const TCoordinatePoint& aPoint) {
  if (fGlyphEditPainter) fGlyphEditPainter->fUserDefinedContourPoint = aPoint;
}

// Snapping is measured from a point of the contour: aIndex, or the last point when aIndex is -1 or
// out of range. On an empty contour the drag keeps the start it had.
void TControllerGlyph::TrackNewContourPoint(int32_t aX, int32_t aY, int32_t aIndex) {
  TContour& c = *fNewTrueTypeContour;
  if (c.Count() > 0) {
    const int i = aIndex >= 0 && aIndex < c.Count() ? aIndex : c.Count() - 1;
    // The shift state is put back after StartFrom, so the constraint holds for the move that
    // follows.
    const TShiftState shift = fDragData.Shift();
    fDragData.StartFrom(c.Items(i)->Coordinate);
    fDragData.UpdateShift(shift);
  }
  fDragData.MoveTo(CanvasToUnits(aX, aY));
  if (fGlyphEditPainter) fGlyphEditPainter->fUserDefinedContourOpen = true;
  SnapToGuidelines();
  SnapToOutlinePoints();
  if (Project().ElementsSnapTo()) SnapToContourPoints(c, -1, nullptr);
  SnapToGridLines();
  ChooseEndPoint();
  // Read only after ChooseEndPoint has settled the snaps; rounding keeps new points on whole
  // units.
  const TCoordinatePoint e = fDragData.PointEndUnits();
  SetPenPoint({double(RoundToInt(e.X)), double(RoundToInt(e.Y))});
}

// Tries three things in order: take an existing point, split a segment, append a point. False
// means that the press was not used and the contour is unchanged.
bool TControllerGlyph::PenMouseDown(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY) {
  TContour& c = *fNewTrueTypeContour;
  const bool left = aButton == TMouseButton::mbLeft;
  if (left && c.Count() > 0) {
    // A point of the working contour under the cursor: point 0 first.
    const TDoubleRect r = HitRectUnits(aX, aY);
    // Point 0 wins because a click on it finishes the contour; otherwise the highest index wins.
    // With points 2 and 5 under the cursor the result is 5, with 0 and 5 it is 0.
    int found = -1;
    for (int i = 0; i < c.Count(); ++i) {
      const TCoordinatePoint& p = c.Items(i)->Coordinate;
      if (p.X >= std::min(r.Left, r.Right) && p.X <= std::max(r.Left, r.Right) && p.Y >= std::min(r.Top, r.Bottom) &&
          p.Y <= std::max(r.Top, r.Bottom)) {
        if (found < 0 && i == 0) {
          found = 0;
          break;
        }
        found = i;
      }
    }
    // Nothing is edited yet: the release or a drag past the threshold decides what the press
    // meant.
    if (found >= 0) {
      fNewContourPointIndex = found;
      SetGlyphMode(M::GM_UserDefinedContourSelect);
      return true;
    }
    int inserted = -1;
    // The tolerance is in pixels turned into units, so it feels the same at every zoom. The new
    // point goes straight into the move mode and follows the mouse without a threshold.
    if (c.Count() > 1 && SplitContourSegmentAtPos(c, CanvasToUnits(aX, aY), PixelsToUnits(fDragDist), inserted)) {
      fNewContourPointIndex = inserted;
      SetGlyphMode(M::GM_UserDefinedContourSelectMove);
      NewContourChanged();
      return true;
    }
  }
  // The right button adds an off-curve point, but only to a quadratic contour that already has a
  // point.
  const bool offCurve = aButton == TMouseButton::mbRight && c.Count() > 0 && !IsCubic(c);
  if (!left && !offCurve) return false;
  fDragData.UpdateShift(aShift);
  TrackNewContourPoint(aX, aY, -1);
  // The first point fixes the curve type. The assignment destroys the contour c refers to, so the
  // code below must use work.
  if (c.Count() == 0) {
    const TPreferredBezierCurve format = TOutlineCommands::PreferredOutlineFormat(fFontManager);
    const bool cubic = format == TPreferredBezierCurve::pbcAsIsCubic || format == TPreferredBezierCurve::pbcCubicCFF;
    fNewTrueTypeContour =
        std::make_unique<TContour>(cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
    ResetNewContourHandles();
  }
  TContour& work = *fNewTrueTypeContour;
  const TCoordinatePoint p = PenPoint();
  // A handle pulled from the last point makes this segment a curve. With the last point at (0, 0),
  // the handle at (50, 80) and p at (300, 0), it adds (50, 80) and (200, 0) off-curve, and then p.
  if (left && IsCubic(work) && fNewContourPendingOut && work.Count() > 0) {
    const TCoordinatePoint last = work.Items(work.Count() - 1)->Coordinate;
    work.AddNewCoordinatePoint(fNewContourPendingOutPoint, false);
    work.AddNewCoordinatePoint(Between(last, p, 2.0 / 3), false);
  }
  fNewContourPendingOut = false;
  work.AddNewCoordinatePoint(p, !offCurve);
  NewContourChanged();
  return true;
}

void TControllerGlyph::PenMouseMoveHeld(TShiftState aShift, int32_t aX, int32_t aY) {
  TContour& c = *fNewTrueTypeContour;
  switch (fGlyphMode) {
    case M::GM_UserDefinedContour: {
      // A lone cubic point can be dragged because its handles wait outside the contour; a lone
      // quadratic one has no segment to bend.
      const bool enough = c.Count() > 1 || (c.Count() == 1 && IsCubic(c));
      if (!enough || !DragThresholdPassed(4)) return;
      SetGlyphMode(M::GM_UserDefinedContourDragging);
      TrackNewContourPoint(aX, aY, -1);
      const int n = c.Count();
      if (IsCubic(c)) {
        // Both handles go in before the last point: [A, B] becomes [A, A, H, B], the first handle
        // resting on A. If the press already added handles, this is skipped.
        if (n > 1 && c.Items(n - 2)->OnCurve) {
          // The last segment becomes a curve.
          const TCoordinatePoint previous = c.Items(n - 2)->Coordinate;
          c.InsertNewCoordinatePoint(n - 1, previous, false);
          c.InsertNewCoordinatePoint(n, PenPoint(), false);
        }
        DragNewContourHandle();
      } else {
        c.InsertNewCoordinatePoint(n - 1, PenPoint(), false);
      }
      NewContourChanged();
      return;
    }
    case M::GM_UserDefinedContourDragging: {
      TrackNewContourPoint(aX, aY, -1);
      if (IsCubic(c)) {
        DragNewContourHandle();
      } else if (c.Count() > 1 && !c.Items(c.Count() - 2)->OnCurve) {
        // The control point lies opposite the cursor: with the last point at (100, 100) and the
        // pen at (130, 140) it goes to (70, 60).
        c.Items(c.Count() - 2)->Coordinate = Mirror(c.Items(c.Count() - 1)->Coordinate, PenPoint());
      }
      NewContourChanged();
      return;
    }
    case M::GM_UserDefinedContourSelect:
      if (!DragThresholdPassed(4)) return;
      SetGlyphMode(M::GM_UserDefinedContourSelectMove);
      // Decided once, as the drag begins: dragging point 0 either closes the contour or, where
      // that is not possible, moves the point.
      fNewContourClosingDrag = fNewContourPointIndex == 0 && CanCloseNewContourByDrag();
      [[fallthrough]];
    case M::GM_UserDefinedContourSelectMove:
      if (fNewContourClosingDrag)
        DragNewContourClosingHandle();
      else
        MoveNewContourPoint();
      NewContourChanged();
      return;
    default:
      (void)aShift;
      return;
  }
}

void TControllerGlyph::HoverNewContour(int32_t aX, int32_t aY) {
  TrackNewContourPoint(aX, aY, -1);
  UpdateNewContourPreviewCurve();
  // Hovering leaves the contour as it is, so this repaints without reporting a user action.
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::PenMouseUp() {
  switch (fGlyphMode) {
    case M::GM_UserDefinedContour:
    case M::GM_UserDefinedContourDragging:
      SetGlyphMode(M::GM_UserDefinedContour);
      break;
    case M::GM_UserDefinedContourSelect:
      // A click on point 0 that never became a drag finishes the contour; on another point it
      // changes nothing.
      if (fNewContourPointIndex == 0)
        ApplyNewUserDefinedContour();
      else
        SetGlyphMode(M::GM_UserDefinedContour);
      break;
    case M::GM_UserDefinedContourSelectMove:
      if (fNewContourClosingDrag) {
        fNewContourClosingDrag = false;
        ApplyNewUserDefinedContour();
      } else {
        SetGlyphMode(M::GM_UserDefinedContour);
      }
      break;
    default:
      break;
  }
}

// Needs a cubic contour that is to be closed and has at least two on-curve points.
bool TControllerGlyph::CanCloseNewContourByDrag() const {
  const TContour& c = *fNewTrueTypeContour;
  if (!IsCubic(c) || NewContourStaysOpen()) return false;
  int on = 0;
  for (int i = 0; i < c.Count(); ++i) on += c.Items(i)->OnCurve ? 1 : 0;
  return on > 1;
}

void TControllerGlyph::DragNewContourHandle() {
  TContour& c = *fNewTrueTypeContour;
  if (c.Count() == 0) return;
  const TCoordinatePoint P = c.Items(c.Count() - 1)->Coordinate, C = PenPoint();
  fNewContourPendingOut = true;
  fNewContourPendingOutPoint = C;
  // Ctrl breaks the symmetry: only the outgoing handle follows the pen. A lone point has no
  // incoming segment, so its mirrored handle is kept for the closing one.
  if (!IncludesCtrl(fMouseMoveData.fShiftLast)) {
    if (c.Count() == 1) {
      fNewContourFirstIn = true;
      fNewContourFirstInPoint = Mirror(P, C);
    } else if (!c.Items(c.Count() - 2)->OnCurve) {
      c.Items(c.Count() - 2)->Coordinate = Mirror(P, C);
    }
  }
  UpdateNewContourPreviewCurve();
}

void TControllerGlyph::DragNewContourClosingHandle() {
  TContour& c = *fNewTrueTypeContour;
  if (c.Count() == 0) return;
  TrackNewContourPoint(fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y, 0);
  const TCoordinatePoint F = c.Items(0)->Coordinate, C = PenPoint();
  fNewContourFirstIn = true;
  fNewContourFirstInPoint = Mirror(F, C);
  // Point 1, if off-curve, is the first point's outgoing handle; it follows the pen so that the
  // join stays smooth.
  if (!IncludesCtrl(fMouseMoveData.fShiftLast) && c.Count() > 1 && !c.Items(1)->OnCurve) c.Items(1)->Coordinate = C;
  // Puts the pen point back on the first point, where the previewed closing segment has to end.
  SetPenPoint(F);
  UpdateNewContourPreviewCurve();
}

// Shows the curve the next press or the closing release would add, so its thirds must match those
// in PenMouseDown and ApplyNewUserDefinedContour.
void TControllerGlyph::UpdateNewContourPreviewCurve() {
  if (fGlyphEditPainter == nullptr) return;
  TGlyphEditPainterBase& p = *fGlyphEditPainter;
  p.fUserDefinedPreviewCurve = false;
  const TContour& c = *fNewTrueTypeContour;
  if (!IsCubic(c) || c.Count() == 0 || !c.Items(c.Count() - 1)->OnCurve) return;
  const TCoordinatePoint A = c.Items(c.Count() - 1)->Coordinate, C = PenPoint();
  if (fNewContourClosingDrag) {
    p.fUserDefinedPreviewCurve = true;
    p.fUserDefinedPreviewHandle1 = fNewContourPendingOut ? fNewContourPendingOutPoint : Between(A, C, 1.0 / 3);
    p.fUserDefinedPreviewHandle2 = fNewContourFirstInPoint;
  } else if (fGlyphMode == M::GM_UserDefinedContour && fNewContourPendingOut) {
    p.fUserDefinedPreviewCurve = true;
    p.fUserDefinedPreviewHandle1 = fNewContourPendingOutPoint;
    p.fUserDefinedPreviewHandle2 = Between(A, C, 2.0 / 3);
  }
}

void TControllerGlyph::MoveNewContourPoint() {
  TContour& c = *fNewTrueTypeContour;
  const int i = fNewContourPointIndex, n = c.Count();
  if (i < 0 || i >= n) return;
  TrackNewContourPoint(fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y, i);
  const TCoordinatePoint C = PenPoint();
  TTrueTypePoint* point = c.Items(i);
  // Taken before the point moves, since its handles need the same offset.
  const TCoordinatePoint d{C.X - point->Coordinate.X, C.Y - point->Coordinate.Y};
  point->Coordinate = C;
  if (IncludesCtrl(fMouseMoveData.fShiftLast) || !IsCubic(c)) return;
  // Wraps round the contour in both directions; n is added because % keeps the sign. With n = 4,
  // at(-1) is item 3 and at(5) is item 1.
  auto at = [&](int k) { return c.Items(((k % n) + n) % n); };
  if (point->OnCurve) {
    for (TTrueTypePoint* q : {at(i - 1), at(i + 1)})
      if (q != point && !q->OnCurve) q->Coordinate = {q->Coordinate.X + d.X, q->Coordinate.Y + d.Y};
    // Waiting handles are not in the contour yet, so they are shifted separately.
    if (i == n - 1 && fNewContourPendingOut)
      fNewContourPendingOutPoint = {fNewContourPendingOutPoint.X + d.X, fNewContourPendingOutPoint.Y + d.Y};
    if (i == 0 && fNewContourFirstIn)
      fNewContourFirstInPoint = {fNewContourFirstInPoint.X + d.X, fNewContourFirstInPoint.Y + d.Y};
    return;
  }
  // For a moved handle, finds its on-curve neighbour and the handle beyond it. In [A, H1, H2, B,
  // H3, ...], moving H2 mirrors H3 about B.
  TTrueTypePoint* anchor = nullptr;
  TTrueTypePoint* opposite = nullptr;
  if (n > 2 && at(i - 1)->OnCurve) {
    anchor = at(i - 1);
    opposite = at(i - 2);
  } else if (n > 2 && at(i + 1)->OnCurve) {
    anchor = at(i + 1);
    opposite = at(i + 2);
  }
  if (anchor != nullptr && opposite != nullptr && opposite != point && !opposite->OnCurve)
    opposite->Coordinate = Mirror(anchor->Coordinate, C);
}

void TControllerGlyph::ApplyNewUserDefinedContour() {
  TContour& c = *fNewTrueTypeContour;
  c.SetClosed(!NewContourStaysOpen());
  // Writes the closing curve if either end has a waiting handle, filling in the other at a third;
  // with neither, the contour closes with a straight line.
  if (c.Closed() && IsCubic(c) && c.Count() > 1 && c.Items(c.Count() - 1)->OnCurve &&
      (fNewContourPendingOut || fNewContourFirstIn)) {
    const TCoordinatePoint A = c.Items(c.Count() - 1)->Coordinate, F = c.Items(0)->Coordinate;
    c.AddNewCoordinatePoint(fNewContourPendingOut ? fNewContourPendingOutPoint : Between(A, F, 1.0 / 3), false);
    c.AddNewCoordinatePoint(fNewContourFirstIn ? fNewContourFirstInPoint : Between(A, F, 2.0 / 3), false);
  }
  ResetNewContourHandles();
  // A closed contour needs three points, handles included; an open one needs just one.
  if (c.Count() > 2 || (!c.Closed() && c.Count() > 0)) {
    TOutlineContours list;
    list.Add(std::move(fNewTrueTypeContour));
    // The move leaves the member null while other methods dereference it unchecked, so a fresh
    // contour takes its place. Its type is provisional: the first press chooses again.
    fNewTrueTypeContour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    if (ValidLayer()) fSelection.ActionOutlineAddContours(QStringLiteral("Insert Contour"), list, true);
  } else {
    c.Clear();
  }
  SetGlyphMode(M::GM_None);
  SetCursor(TEditorCursor::ecDefault);
}

// Takes back the last on-curve point with the handles of its segment.
void TControllerGlyph::ApplyBackNewUserDefinedContour() {
  TContour& c = *fNewTrueTypeContour;
  if (c.Count() == 0) return;
  fNewContourPendingOut = false;
  const int n = c.Count();
  const TTrueTypePoint* beforeLast = c.Items((n - 2 + n) % n);
  if (n > 1 && !beforeLast->OnCurve) {
    if (IsCubic(c)) {
      // The previous point's outgoing handle becomes a waiting one again, unless it lies within
      // 0.5 of that point. [A, H1, H2, B] ends as [A] with H1 waiting.
      if (n > 3 && c.Items(n - 4)->OnCurve &&
          !TIntersecting::SamePoint(c.Items(n - 3)->Coordinate, c.Items(n - 4)->Coordinate, 0.5)) {
        fNewContourPendingOut = true;
        fNewContourPendingOutPoint = c.Items(n - 3)->Coordinate;
      }
      c.Delete(c.Count() - 1);
      c.Delete(c.Count() - 1);
    } else {
      c.Delete(c.Count() - 1);
    }
  }
  if (c.Count() > 0) c.Delete(c.Count() - 1);
  if (c.Count() == 0) ResetNewContourHandles();
  UpdateNewContourPreviewCurve();
  NewContourChanged();
}

// Shows the finished shape by changing the painter only. Its conditions repeat those of
// ApplyNewUserDefinedContour and must change with them.
void TControllerGlyph::ApplyPreviewNewUserDefinedContour() {
  if (fGlyphEditPainter == nullptr) return;
  TContour& c = *fNewTrueTypeContour;
  if (c.Count() == 0) return;
  TGlyphEditPainterBase& p = *fGlyphEditPainter;
  p.fUserDefinedPreviewCurve = false;
  if (NewContourStaysOpen()) {
    p.fUserDefinedContourOpen = true;
  } else {
    p.fUserDefinedContourOpen = false;
    const TCoordinatePoint F = c.Items(0)->Coordinate;
    SetPenPoint(F);
    if (IsCubic(c) && c.Count() > 1 && c.Items(c.Count() - 1)->OnCurve && (fNewContourPendingOut || fNewContourFirstIn)) {
      const TCoordinatePoint A = c.Items(c.Count() - 1)->Coordinate;
      p.fUserDefinedPreviewCurve = true;
      p.fUserDefinedPreviewHandle1 = fNewContourPendingOut ? fNewContourPendingOutPoint : Between(A, F, 1.0 / 3);
      p.fUserDefinedPreviewHandle2 = fNewContourFirstIn ? fNewContourFirstInPoint : Between(A, F, 2.0 / 3);
    }
  }
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::CancelNewUserDefinedContour() {
  ResetNewContourHandles();
  fNewTrueTypeContour->Clear();
  SetGlyphMode(M::GM_None);
  SetCursor(TEditorCursor::ecDefault);
}

}  // namespace qm
