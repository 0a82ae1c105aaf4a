// The mouse-mode machine: what a press hits, how a held move turns a press
// into a drag, and what the release commits through the selection helper.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "document/fontcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.uiservice.h"
#include "foundation/utils.format.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.hittest.h"
#include "layout/featureset.h"
#include "outline/effectiveanchors.h"
#include "document/referenceartwork.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/controller.glyph.mousestates.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

using M = TGlyphMode;

// Compares the modes by their numbers with both ends included. Callers depend on the order in
// which TGlyphMode declares its values, so moving one there can change what is in range.
bool InRange(TGlyphMode aMode, TGlyphMode aFirst, TGlyphMode aLast) {
  return static_cast<int>(aMode) >= static_cast<int>(aFirst) && static_cast<int>(aMode) <= static_cast<int>(aLast);
}

// Corners and edges behave differently when dragged: a corner scales both axes or rotates, an edge
// scales one axis or skews.
bool IsCorner(TWorkingPoint aPoint) {
  return aPoint == TWorkingPoint::wpLeftTop || aPoint == TWorkingPoint::wpRightTop ||
         aPoint == TWorkingPoint::wpRightBottom || aPoint == TWorkingPoint::wpLeftBottom;
}

bool IsEdge(TWorkingPoint aPoint) {
  return aPoint == TWorkingPoint::wpTop || aPoint == TWorkingPoint::wpRight || aPoint == TWorkingPoint::wpBottom ||
         aPoint == TWorkingPoint::wpLeft;
}

// The states a press of the select tool enters before any drag.
bool PressStateOfSelectTool(TGlyphMode aMode) {
  // MouseUp asks this when the right button is released, to find out whether a press has left a
  // state that must be ended. GM_DUMMY belongs to the list because a Shift press that toggles a
  // selection enters it.
  switch (aMode) {
    case M::GM_MoveBearingLeftStart:
    case M::GM_MoveBearingRightStart:
    case M::GM_MoveBearingTopStart:
    case M::GM_MoveBearingBottomStart:
    case M::GM_MovePointsStart:
    case M::GM_MovePointsAlreadySelectedStart:
    case M::GM_MoveElementsStart:
    case M::GM_MoveElementsAlreadySelectedStart:
    case M::GM_OutlineSelectedStart:
    case M::GM_PointWorkingPointStart:
    case M::GM_PointWorkingControlPointStart:
    case M::GM_ContourWorkingPointStart:
    case M::GM_ContourWorkingControlPointStart:
    case M::GM_MoveAnchorStart:
    case M::GM_DUMMY:
      return true;
    default:
      // The guideline presses are covered by their range in the enumeration.
      return InRange(aMode, M::GM_MoveGuidelineDiagonalStart, M::GM_MoveGuidelineVerticalAngleStart);
  }
}

// A press whose held move only turns it into its drag, past a threshold in
// pixels; the presses that also set a cursor or begin a transform are not
// among them.
struct TPlainDragStart {
  // The mode to enter, and the distance in pixels that DragThresholdPassed must confirm before it
  // is entered.
  TGlyphMode Drag;
  int32_t Threshold;
};

std::optional<TPlainDragStart> PlainDragStart(TGlyphMode aMode) {
  // An empty result tells MouseMoveHeld that the mode needs its own case there. The thresholds
  // grow from 1 pixel for the selection band and the zooms to 5 for anchors, so that a slightly
  // shaky click does not shift what it selects.
  switch (aMode) {
    // A press that hit nothing leaves GM_None, so holding and moving from there draws the
    // selection band.
    case M::GM_None: return TPlainDragStart{M::GM_RectangleSelectionStarted, 1};
    case M::GM_ZoomInStart: return TPlainDragStart{M::GM_ZoomInStarted, 1};
    case M::GM_MarqueeZoomStart: return TPlainDragStart{M::GM_MarqueeZoomStarted, 1};
    case M::GM_ArtworkWorkingPointStart: return TPlainDragStart{M::GM_ArtworkWorkingPointStarted, 1};
    case M::GM_ArtworkRotateStart: return TPlainDragStart{M::GM_ArtworkRotateStarted, 1};
    case M::GM_MoveGuidelineDiagonalStart: return TPlainDragStart{M::GM_MoveGuidelineDiagonalStarted, 2};
    case M::GM_GuidelineHorizontalStart: return TPlainDragStart{M::GM_GuidelineHorizontalStarted, 2};
    case M::GM_GuidelineVerticalStart: return TPlainDragStart{M::GM_GuidelineVerticalStarted, 2};
    // Two kinds of press share one drag: turning a horizontal or a vertical guideline gives a
    // diagonal one.
    case M::GM_MoveGuidelineHorizontalAngleStart:
    case M::GM_MoveGuidelineVerticalAngleStart: return TPlainDragStart{M::GM_MoveGuidelineDiagonalAngleStarted, 2};
    case M::GM_MoveBearingLeftStart: return TPlainDragStart{M::GM_MoveBearingLeftStarted, 3};
    case M::GM_MoveBearingRightStart: return TPlainDragStart{M::GM_MoveBearingRightStarted, 3};
    case M::GM_MoveBearingTopStart: return TPlainDragStart{M::GM_MoveBearingTopStarted, 3};
    case M::GM_MoveBearingBottomStart: return TPlainDragStart{M::GM_MoveBearingBottomStarted, 3};
    case M::GM_PointWorkingControlPointStart: return TPlainDragStart{M::GM_PointWorkingControlPointStarted, 4};
    case M::GM_ContourWorkingControlPointStart: return TPlainDragStart{M::GM_ContourWorkingControlPointStarted, 4};
    case M::GM_NewObjectStart: return TPlainDragStart{M::GM_NewObjectStarted, 4};
    case M::GM_MoveAnchorStart: return TPlainDragStart{M::GM_MoveAnchorStarted, 5};
    default: return std::nullopt;
  }
}

TEditorCursor HandleCursor(TWorkingPoint aPoint) {
  // The names follow the font-unit box, not the screen. wpRightTop is drawn at the lower right, as
  // HandlePixel shows, so its diagonal runs from upper left to lower right and takes the NWSE
  // cursor.
  switch (aPoint) {
    case TWorkingPoint::wpTop:
    case TWorkingPoint::wpBottom: return TEditorCursor::ecSizeNS;
    case TWorkingPoint::wpRightTop:
    case TWorkingPoint::wpLeftBottom: return TEditorCursor::ecSizeNWSE;
    case TWorkingPoint::wpRight:
    case TWorkingPoint::wpLeft: return TEditorCursor::ecSizeWE;
    case TWorkingPoint::wpLeftTop:
    case TWorkingPoint::wpRightBottom: return TEditorCursor::ecSizeNESW;
    default: return TEditorCursor::ecDefault;
  }
}

// The pixel point of a handle on a pixel frame. A handle stands where
// DoubleRectWorkingPoint puts it on the font-unit box, whose Top is the
// smaller y: on screen (y down) that is the frame's lower edge.
TPoint HandlePixel(const TRect& r, TWorkingPoint aPoint) {
  const int32_t midX = (r.Left + r.Right) / 2;
  const int32_t midY = (r.Top + r.Bottom) / 2;
  switch (aPoint) {
    // For a frame with Left 10, Top 20, Right 110 and Bottom 220, wpLeftTop lies at (10, 220),
    // wpRight at (110, 120) and wpRightBottom at (110, 20).
    case TWorkingPoint::wpLeftTop: return {r.Left, r.Bottom};
    case TWorkingPoint::wpTop: return {midX, r.Bottom};
    case TWorkingPoint::wpRightTop: return {r.Right, r.Bottom};
    case TWorkingPoint::wpRight: return {r.Right, midY};
    case TWorkingPoint::wpRightBottom: return {r.Right, r.Top};
    case TWorkingPoint::wpBottom: return {midX, r.Top};
    case TWorkingPoint::wpLeftBottom: return {r.Left, r.Top};
    case TWorkingPoint::wpLeft: return {r.Left, midY};
    default: return {midX, midY};
  }
}

// arctan(dx/dy), plus pi below; pi/2 or 3pi/2 on the horizontal.
double HandleAngle(double dx, double dy) {
  // Keeps a zero dy out of the division. A cursor exactly on the centre gives pi/2.
  if (dy == 0) return dx >= 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
  // The angle is measured from the y axis: (10, 10) gives pi/4 and (0, -10) gives pi. Results run
  // from just above -pi/2 to 3pi/2. Where the value jumps, on the side of negative dx, it jumps by
  // a whole turn, which makes no difference to a rotation.
  double a = std::atan(dx / dy);
  if (dy < 0) a += std::numbers::pi;
  return a;
}

}  // namespace

TDoubleRect TControllerGlyph::HitRectUnits(int32_t aX, int32_t aY) {
  TDoubleRect r{};
  // The margin is in pixels, so the catching square keeps its size on screen at every zoom: with a
  // margin of 4 it is 8 pixels wide. Since y runs the other way in font units, the converted
  // corners come out swapped, and NormalizeRect puts them in order.
  const TCoordinatePoint a = CanvasToUnits(aX - fSelectionMargin, aY - fSelectionMargin);
  const TCoordinatePoint b = CanvasToUnits(aX + fSelectionMargin, aY + fSelectionMargin);
  r = {a.X, a.Y, b.X, b.Y};
  r.NormalizeRect();
  return r;
}

int32_t TControllerGlyph::PaintBucketMemberAt(TBaseGlyphLayer& aLayer, const TCoordinatePoint& aUnits) {
  // Returns -1 outside COLR mode and where no member lies under the point. Both the press and the
  // hover of the paint bucket use this method, so the bucket cursor shows just where a press would
  // find a member.
  if (aLayer.SelectionMode() != TElementSelectionMode::smColorCOLR) return -1;
  // The topmost member under the point.
  TElementSelection found;
  if (!aLayer.ColorGlyphAtPos(aUnits, &found) || found.Count() == 0) return -1;
  return found[0].ElementIndex;
}

// Colour members are not cleared here. The knife and new-object presses, which must drop those
// too, clear them in a separate call.
void TControllerGlyph::ClearAnchorElementPointSelections(TBaseGlyphLayer& aLayer) {
  aLayer.Selection().AnchorSelection().Clear();
  aLayer.Selection().ClearElementSelection();
  aLayer.Selection().ClearContourSelection();
  aLayer.Selection().ClearPointSelection();
}

// ---- MouseDown

void TControllerGlyph::MouseDown(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY) {
  // Switched on for every press, even one that returns early; MouseUp switches it off again.
  SetAutoScroll(true);
  if (RulersShown() && aButton == TMouseButton::mbLeft) {
    const int32_t r = fGlyphEditPainter->fRulerSize;
    // A press on a ruler pulls out a new guideline: the ruler along the top gives a horizontal
    // one, the ruler at the left a vertical one. With a ruler size of 20, a press at (5, 200)
    // starts a vertical guideline, and one at (5, 5), in the corner, does nothing.
    const bool inX = aX < r, inY = aY < r;
    if (inX || inY) {
      if (inX && inY) return;
      if (Guidelines().ShowGuideLines()) {
        // This path returns before the general setup below, so it has to record the button, the
        // first and last positions and the drag start itself.
        fLeftMouseButtonDown = true;
        SetGlyphMode(inY ? M::GM_GuidelineHorizontalStart : M::GM_GuidelineVerticalStart);
        fMouseMoveData.SetFirst(aShift, aX, aY);
        fMouseMoveData.SetLast(aShift, aX, aY);
        fDragData.StartFrom(CanvasToUnits(aX, aY));
        fDragData.UpdateShift(aShift);
      }
      // With the guidelines hidden the press still ends here, so a click on a ruler does not reach
      // the glyph behind it.
      return;
    }
  }
  // A second button pressed during a drag is ignored; it would otherwise overwrite the start of
  // the running drag.
  if (fLeftMouseButtonDown) return;
  // Both flags describe a single press and must not survive from the one before.
  fGestureCancelled = false;
  fMoveStartedFromLasso = false;
  if (aButton == TMouseButton::mbLeft) fLeftMouseButtonDown = true;
  fMouseMoveData.SetFirst(aShift, aX, aY);
  fMouseMoveData.SetLast(aShift, aX, aY);
  fDragData.StartFrom(CanvasToUnits(aX, aY));
  fDragData.UpdateShift(aShift);
  // Despite its name this start point is in use: the hand, the resize, the rotation and the skew
  // all measure from it, in pixels.
  StartPointObsolete = {aX, aY};
  // The second press of a double click records its position and button but hits nothing, so the
  // selection made by the first press stays.
  if (aShift.Contains(TShiftStateFlag::ssDouble)) return;
  ResetGuidelineHit();
  if (aButton == TMouseButton::mbMiddle) {
    // The middle button acts like a held Space bar, with the same latch and the same mode; MouseUp
    // undoes both.
    if (fGlyphMode == M::GM_None && !fKeyAlreadyDownSpacebar) {
      fKeyAlreadyDownSpacebar = true;
      SetGlyphMode(M::GM_HandStart);
      SetCursor(TEditorCursor::ecHandPoint);
    }
    // MouseMove sends a move to MouseMoveHeld by this flag, so the middle button has to set it as
    // well, although the left one is not down.
    fLeftMouseButtonDown = true;
  }
  // Grabbing the view needs no glyph, so it is dealt with before the ValidGlyph check and outside
  // the font update.
  if (fGlyphMode == M::GM_HandStart) {
    SetGlyphMode(M::GM_HandStarted);
    return;
  }
  if (!ValidGlyph()) return;
  BeginFontUpdate();
  try {
    fCursorPositionInUnits = CanvasToUnits(aX, aY);
    TBaseGlyphLayer* layer = ActiveLayer();
    const bool left = aButton == TMouseButton::mbLeft;
    switch (fGlyphMode) {
      case M::GM_None:
        MouseDownNone(aButton, aShift, aX, aY);
        break;
      case M::GM_ZoomInStart:
        // Alt reverses the direction the tool was started with: Alt on a zoom-in tool zooms out,
        // and Alt on a zoom-out tool zooms in. Zooming out happens at once, by 0.8 around the
        // cursor. For zooming in, the mode stays as it is, so that a held move can open a marquee.
        if (left && (aShift.Contains(TShiftStateFlag::ssAlt) != (fInitialZoomMode == TInitialZoomMode::IZM_ZoomOut))) {
          if (fControllerGlyphActions != nullptr) {
            fControllerGlyphActions->ZoomAtPoint(ZoomFactor() * 0.8, {aX, aY});
            fControllerGlyphActions->RefreshGlyph();
          }
          SetGlyphMode(M::GM_ZoomOutStarted);
        }
        break;
      case M::GM_FreeDrawStart:
      case M::GM_FreeDrawRestart:
        // A first stroke starts with an empty layer. In GM_FreeDrawRestart the earlier strokes are
        // kept and this one is added to them.
        if (fGlyphMode == M::GM_FreeDrawStart) fFreeDrawLayer.Clear();
        SetCursor(TEditorCursor::ecFreeDrawBusy);
        // Any button but the left erases.
        fFreeDrawLayer.Start(fCursorPositionInUnits.X, fCursorPositionInUnits.Y, AppSettings().FreeDrawBrushWidth,
                             left);
        SetGlyphMode(M::GM_FreeDrawStarted);
        if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
        break;
      case M::GM_FreehandStart:
        if (!left) break;
        // With the lasso tool, a press on a point or an element moves that object instead of
        // starting a lasso. The hit methods have then already set the move mode, and the flag
        // records that the move began in the lasso tool. Shift skips this, so a lasso can start on
        // top of an object in order to add to the selection.
        if (!aShift.Contains(TShiftStateFlag::ssShift) && layer != nullptr &&
            ((layer->SelectionMode() == TElementSelectionMode::smPoint && HitPoint(*layer, aShift, aX, aY, false)) ||
             (layer->SelectionMode() == TElementSelectionMode::smElement &&
              HitElement(*layer, aShift, aX, aY, false)))) {
          fMoveStartedFromLasso = true;
          break;
        }
        fFreehandContour->Clear();
        SetGlyphMode(M::GM_FreehandStarted);
        fFreehandContour->AddNewCoordinatePoint(fCursorPositionInUnits, true);
        // Without Shift the lasso starts from an empty selection. PreviewSelection relies on this
        // having been done at the press and clears only for the band.
        if (!aShift.Contains(TShiftStateFlag::ssShift) && layer != nullptr) layer->Selection().ClearSelections();
        break;
      case M::GM_UserDefinedContour:
        PenMouseDown(aButton, aShift, aX, aY);
        break;
      case M::GM_MeasureStart:
        if (!left) break;
        ClearMeasureInk();
        // The end point is moved to the cursor and snapped first, and the snapped result then
        // becomes the start as well. The measurement therefore begins with no length, at a snapped
        // place.
        fDragData.MoveTo(fCursorPositionInUnits);
        SnapMeasureEnd();
        fDragData.SnapStart(fDragData.PointEndUnits());
        fDragData.SetEndPoint(fDragData.PointEndUnits());
        SetGlyphMode(M::GM_MeasureStarted);
        if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
        break;
      case M::GM_KnifeStart:
      case M::GM_NewObjectStart:
        if (!left) break;
        if (layer != nullptr) {
          ClearAnchorElementPointSelections(*layer);
          layer->Selection().ClearColorGlyphSelection();
        }
        // The start is snapped for both tools, but only the knife goes to its started mode here. A
        // new object waits for a held move of 4 pixels, so that a plain click draws no shape.
        SnapDragStart(aX, aY);
        if (fGlyphMode == M::GM_KnifeStart) {
          SetGlyphMode(M::GM_KnifeStarted);
          if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
        }
        break;
      case M::GM_PaintBucket:
        // Any button: the colour member under the cursor takes the entry
        // chosen in the palette panel, as one undo step.
        if (layer != nullptr && fControllerGlyphActions != nullptr) {
          // The hit test needs no selected member: what counts is the member under the cursor, and
          // -1 means there is nothing to paint.
          const int32_t member = PaintBucketMemberAt(*layer, fCursorPositionInUnits);
          if (member >= 0)
            TPaletteCommands(fFontManager)
                .ApplyColorPaletteIndex(GlyphIndex(), member, fControllerGlyphActions->GetSelectedPaletteIndex());
        }
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    // No mouse event raises: the failure shows in the status bar.
    ReportMouseError(e);
  }
  // Reached after a reported failure too, since the catch block does not rethrow; the update
  // opened above is closed either way.
  EndFontUpdate();
}

bool TControllerGlyph::HitPoint(TBaseGlyphLayer& aLayer, TShiftState aShift, int32_t aX, int32_t aY, bool aToggle) {
  TGlyphLayerSelection& selection = aLayer.Selection();
  const bool shift = aShift.Contains(TShiftStateFlag::ssShift);
  int element = -1, point = -1;
  TTrueTypePoint* node = nullptr;
  const TBestPointOptions options{!shift, true, false};
  if (!aLayer.Outline().Elements().BestPointInRectangle(HitRectUnits(aX, aY), &selection.PointSelection(), options,
                                                        element, point, node))
    return false;
  // Done before the choice of mode, so every kind of press on a point hands the node to the drag
  // data.
  fDragData.SnapSelectedPoint(node);
  if (aToggle && shift) {
    // GM_DUMMY has no drag in PlainDragStart or in MouseMoveHeld, so moving on after a Shift click
    // does not drag the points just toggled.
    SetGlyphMode(M::GM_DUMMY);
    selection.PointSelection().ToggleSelection(element, point);
  } else if (selection.PointSelectionExists(element, point)) {
    // Pressing a point that is already selected keeps the whole selection, so a drag takes all of
    // it along. The separate mode lets the release tell this press from one that selected the
    // point.
    SetGlyphMode(M::GM_MovePointsAlreadySelectedStart);
  } else {
    SetGlyphMode(M::GM_MovePointsStart);
    // An unselected point becomes the only selection. Its mode is set back to moving, so the
    // handles of an earlier resize do not appear around it.
    ClearAnchorElementPointSelections(aLayer);
    selection.AddPointSelection(element, point);
    selection.SetPointSelectionMode(TPointSelectionMode::psmMove);
  }
  return true;
}

bool TControllerGlyph::HitElement(TBaseGlyphLayer& aLayer, TShiftState aShift, int32_t aX, int32_t aY,
                                  bool aToggle) {
  TGlyphLayerSelection& selection = aLayer.Selection();
  // In point mode only components can be hit as elements; there a path is edited through its
  // points and segments.
  TElementTypes types{TElementType::etComponent};
  if (aLayer.SelectionMode() == TElementSelectionMode::smElement) types.Include(TElementType::etPath);
  TElementSelection found;
  if (!aLayer.Outline().Elements().ElementsAtPos(CanvasToUnits(aX, aY), PixelsToUnits(fDragDist), found, types) ||
      found.Count() == 0)
    return false;
  // The first element found is the default, but one that is already selected takes precedence.
  // With two overlapping shapes, pressing again on the selected one thus keeps hold of it even if
  // the other comes first in the list.
  int element = found[0].ElementIndex;
  for (const TElementSelectionItem& item : found)
    if (selection.ElementSelectionExists(item.ElementIndex)) {
      element = item.ElementIndex;
      break;
    }
  if (aToggle && aShift.Contains(TShiftStateFlag::ssShift)) {
    SetGlyphMode(M::GM_DUMMY);
    if (selection.ElementSelectionExists(element))
      selection.RemoveElementSelection(element);
    else
      selection.AddElementSelection(element);
  } else if (selection.ElementSelectionExists(element)) {
    // As with points, pressing a selected element leaves the selection whole for the drag.
    SetGlyphMode(M::GM_MoveElementsAlreadySelectedStart);
  } else {
    SetGlyphMode(M::GM_MoveElementsStart);
    ClearAnchorElementPointSelections(aLayer);
    selection.AddElementSelection(element);
    // A fresh selection begins with resize handles; S or a change of mode brings the others.
    aLayer.SetContourSelectionMode(TContourSelectionMode::csmResize);
  }
  return true;
}

bool TControllerGlyph::MouseDownAnchors(TShiftState aShift, int32_t aX, int32_t aY) {
  // Anchors that are hidden or locked cannot be hit, so the press goes on to whatever lies beneath
  // them.
  if (!AppSettings().ShowAnchors || AppSettings().LockAnchors || !ValidLayer()) return false;
  TBaseGlyphLayer* layer = ActiveLayer();
  TAnchorSelection found;
  if (layer == nullptr || !AnchorsInRectangleEx(layer, HitRectUnits(aX, aY), &found) || found.Count() == 0)
    return false;
  TAnchorSelection& selection = fGlyphContainer->Layers().AnchorSelection();
  // A selected anchor is preferred among several at the same place, so a drag moves the one the
  // user has chosen.
  TAnchorSelectionItem item = found[0];
  for (const TAnchorSelectionItem& candidate : found)
    if (selection.AnchorSelectionExists(candidate.AnchorClassIndex, candidate.Mark, candidate.ComponentIndex)) {
      item = candidate;
      break;
    }
  // An anchor that cannot be edited in the active layer may still be selected. It gets GM_DUMMY
  // below instead of a start mode, so no drag can follow.
  const bool editable = EditableAnchorForActiveLayer(item.AnchorClassIndex, item.Mark, item.ComponentIndex) != nullptr;
  if (editable) {
    // Snapping starts at the anchor, not at the cursor beside it.
    const TEffectiveAnchors anchors(Font().FeatureSet().Anchors(), fGlyphContainer, layer, nullptr);
    if (const TEffectiveAnchor* a = anchors.Find(item.AnchorClassIndex, item.Mark, item.ComponentIndex))
      fDragData.SnapStart(TCoordinatePoint{double(a->X), double(a->Y)});
  }
  // Read before the selection changes below, as the plain press must know whether to keep the
  // current selection.
  const bool selected = selection.AnchorSelectionExists(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
  if (aShift.Contains(TShiftStateFlag::ssShift)) {
    SetGlyphMode(M::GM_DUMMY);
    selection.ToggleSelection(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
  } else {
    SetGlyphMode(editable ? M::GM_MoveAnchorStart : M::GM_DUMMY);
    if (!selected) {
      ClearAnchorElementPointSelections(*layer);
      selection.AddSelection(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
    }
  }
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
  return true;
}

bool TControllerGlyph::MouseDownNone(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY) {
  const bool left = aButton == TMouseButton::mbLeft;
  const bool shift = aShift.Contains(TShiftStateFlag::ssShift);
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return false;
  // The context menu keeps the picture selected.
  if (aButton == TMouseButton::mbRight && ArtworkContextActive()) {
    const TRect frame = ArtworkPixelRect();
    if (aX >= frame.Left && aX <= frame.Right && aY >= frame.Top && aY <= frame.Bottom) return true;
  }
  TGlyphLayerSelection& selection = layer->Selection();
  const TElementSelectionMode mode = layer->SelectionMode();
  // From here on the first hit wins, and handled closes the later tests. The order is anchors,
  // picture handles, selection handles, points, decorations, elements, segments, bearings,
  // guidelines and at last the picture itself. MouseMoveHover follows much the same order, so a
  // change here usually needs one there.
  bool handled = MouseDownAnchors(aShift, aX, aY);
  // The colour modes have a short list of their own and return from this block; points, paths and
  // pictures cannot be hit in them.
  if (InColorEditMode()) {
    if (mode == TElementSelectionMode::smColorCOLR) {
      TElementSelection found;
      if (layer->ColorGlyphAtPos(CanvasToUnits(aX, aY), &found) && found.Count() > 0) {
        // As for elements, a member that is already selected is preferred to the first one found.
        int member = found[0].ElementIndex;
        for (const TElementSelectionItem& item : found)
          if (selection.ColorGlyphSelectionExists(item.ElementIndex)) {
            member = item.ElementIndex;
            break;
          }
        if (shift) {
          SetGlyphMode(M::GM_DUMMY);
          if (selection.ColorGlyphSelectionExists(member))
            selection.RemoveColorGlyphSelection(member);
          else
            selection.AddColorGlyphSelection(member);
        } else if (!selection.ColorGlyphSelectionExists(member)) {
          selection.ClearColorGlyphSelection();
          selection.AddColorGlyphSelection(member);
        }
        handled = true;
      }
    }
    if (!handled && left) handled = BearingAt(aShift, aX, aY) || GuidelineAt(aShift, aX, aY);
    // A miss without Shift clears the colour selection, whichever button was pressed.
    if (!handled && !shift) selection.ClearColorGlyphSelection();
    return handled;
  }
  if (!handled && left && ArtworkSelectionValid()) {
    // Handles react to the left button alone, so a context-menu press near one does not begin a
    // transform.
    const TWorkingPoint wp = ArtworkHandleAt(aX, aY);
    if (wp != TWorkingPoint::wpNone) {
      fArtworkWorkingPoint = wp;
      // The matrix is saved at the press, before the first drag step can change it.
      fArtworkOriginalMatrix = fSelectedArtworkItem->Matrix();
      SetGlyphMode(fArtworkRotateMode ? M::GM_ArtworkRotateStart : M::GM_ArtworkWorkingPointStart);
      handled = true;
    }
  }
  if (!handled && left && mode == TElementSelectionMode::smElement) {
    const TWorkingPoint wp = WorkingPointAt(aX, aY);
    // Rotate-and-skew mode also offers the control point, which has a press mode of its own. In
    // resize mode a hit on it is ignored.
    if (layer->ContourSelectionMode() == TContourSelectionMode::csmRotateAndSkew) {
      if (wp == TWorkingPoint::wpControlPoint) {
        SetGlyphMode(M::GM_ContourWorkingControlPointStart);
        handled = true;
      } else if (wp != TWorkingPoint::wpNone) {
        SetGlyphMode(M::GM_ContourWorkingPointStart);
        handled = true;
      }
    } else if (wp != TWorkingPoint::wpNone && wp != TWorkingPoint::wpControlPoint) {
      SetGlyphMode(M::GM_ContourWorkingPointStart);
      handled = true;
    }
    // The later steps depend on this: BeginResize takes the fixed point from it, BeginSkew the
    // pivot, and TransformStep the choice between skewing and rotating.
    if (handled) fActiveWorkingPoint = wp;
  }
  if (!handled && left) {
    const TWorkingPoint wp = WorkingPointAt(aX, aY);
    const TPointSelectionMode psm = layer->PointSelectionMode();
    // Points in move mode have no handles to catch, so neither branch applies to them.
    if (psm == TPointSelectionMode::psmResize && wp != TWorkingPoint::wpNone && wp != TWorkingPoint::wpControlPoint) {
      SetGlyphMode(M::GM_PointWorkingPointStart);
      handled = true;
    } else if (psm == TPointSelectionMode::psmRotateAndSkew && wp != TWorkingPoint::wpNone) {
      SetGlyphMode(wp == TWorkingPoint::wpControlPoint ? M::GM_PointWorkingControlPointStart
                                                       : M::GM_PointWorkingPointStart);
      handled = true;
    }
    if (handled) fActiveWorkingPoint = wp;
  }
  if (!handled && mode == TElementSelectionMode::smPoint) handled = HitPoint(*layer, aShift, aX, aY, true);
  if (!handled) {
    // A click on a drawn decoration selects the node it sits on.
    const TCoordinatePoint units = CanvasToUnits(aX, aY);
    // An entry without a contour is skipped. The first decoration whose outline is near enough
    // wins, and its node becomes the only selection, ready to be dragged.
    for (const TDecorationHitContour& hit : DecorationHitContours)
      if (hit.Contour != nullptr && PointOnOutline(*hit.Contour, units, PixelsToUnits(fDragDist))) {
        ClearAnchorElementPointSelections(*layer);
        selection.AddPointSelection(hit.ContourIndex, hit.NodeIndex);
        SetGlyphMode(M::GM_MovePointsStart);
        handled = true;
        break;
      }
  }
  // HitElement chooses by the selection mode itself, so in point mode this can catch a component
  // but not a path.
  if (!handled) handled = HitElement(*layer, aShift, aX, aY, true);
  if (!handled && mode == TElementSelectionMode::smPoint &&
      layer->Outline().Elements().PointOnOutline(CanvasToUnits(aX, aY), PixelsToUnits(fDragDist))) {
    SetGlyphMode(M::GM_OutlineSelectedStart);
    SetCursor(TEditorCursor::ecSegment);
    handled = true;
  }
  if (!handled && left) handled = BearingAt(aShift, aX, aY) || GuidelineAt(aShift, aX, aY);
  // The picture comes last because it lies behind everything else; an element or a guideline over
  // it is picked first.
  if (!handled && left && PickArtworkAt(aX, aY)) {
    ClearAnchorElementPointSelections(*layer);
    handled = true;
  }
  // The modes set above show whether this press took hold of the picture. Any other press drops
  // the picture's selection.
  const bool artworkMode = fGlyphMode == M::GM_MoveArtworkStart || fGlyphMode == M::GM_ArtworkWorkingPointStart ||
                           fGlyphMode == M::GM_ArtworkRotateStart;
  if (!artworkMode) ClearArtworkSelection();
  // Pressing on nothing without Shift clears the selection, and a held move then draws a band that
  // starts from nothing. With Shift the selection stays and the band adds to it.
  if (!handled && !shift) ClearAnchorElementPointSelections(*layer);
  if (fControllerGlyphActions != nullptr && handled) fControllerGlyphActions->RefreshGlyph();
  return handled;
}

// ---- MouseMove

void TControllerGlyph::MouseMove(TShiftState aShift, int32_t aX, int32_t aY) {
  // Stored before the early returns, so it holds the true position even over a ruler or outside
  // the paint box.
  fLastMousePos = {aX, aY};
  if (RulersShown()) {
    const int32_t r = fGlyphEditPainter->fRulerSize;
    // Over a ruler a move does nothing except when a guideline is being pulled out of it. Other
    // drags pause there, keeping the data of their last position.
    const bool pulling = fGlyphMode == M::GM_GuidelineHorizontalStart || fGlyphMode == M::GM_GuidelineHorizontalStarted ||
                         fGlyphMode == M::GM_GuidelineVerticalStart || fGlyphMode == M::GM_GuidelineVerticalStarted;
    if ((aX < r || aY < r) && !pulling) {
      SetCursor(TEditorCursor::ecDefault);
      return;
    }
  }
  // A move without ssLeft shows that the button was let go where no release arrived. The hand is
  // exempt, as the middle button drives it without ssLeft.
  if (fLeftMouseButtonDown && fGlyphMode != M::GM_HandStarted && !aShift.Contains(TShiftStateFlag::ssLeft))
    fLeftMouseButtonDown = false;  // released outside
  // A repeated event with the same position and modifiers brings nothing new and is dropped.
  if (fMouseMoveData.SameLast(aShift, aX, aY)) return;
  fMouseMoveData.SetLast(aShift, aX, aY);
  fDragData.UpdateShift(aShift);
  const TCoordinatePoint units = CanvasToUnits(aX, aY);
  // The position data is brought up to date before the paint-box check, so a drag that leaves the
  // box still knows where the cursor is. The steps below, and the preview methods, read it from
  // here.
  fDragData.MoveTo(units);
  EndPointUnitsObsolete = units;
  fCursorPositionInUnits = units;
  const bool pulling = fGlyphMode == M::GM_GuidelineHorizontalStarted || fGlyphMode == M::GM_GuidelineVerticalStarted;
  if (!InsidePaintBox(aX, aY) && !pulling) return;
  TEditorCursor cursor = TEditorCursor::ecDefault;
  const bool zoomOut = fInitialZoomMode == TInitialZoomMode::IZM_ZoomOut;
  switch (fGlyphMode) {
    case M::GM_ZoomInStart:
    case M::GM_ZoomInStarted:
      // The same reversal by Alt as in the press, so the cursor announces the direction a click
      // will take.
      cursor = aShift.Contains(TShiftStateFlag::ssAlt) != zoomOut ? TEditorCursor::ecZoomOut : TEditorCursor::ecZoomIn;
      break;
    case M::GM_MarqueeZoomStart:
    case M::GM_MarqueeZoomStarted: cursor = zoomOut ? TEditorCursor::ecZoomOut : TEditorCursor::ecZoomIn; break;
    case M::GM_UserDefinedContour: cursor = TEditorCursor::ecAddContour; break;
    case M::GM_HandStart:
    case M::GM_HandStarted: cursor = TEditorCursor::ecHandPoint; break;
    case M::GM_FreehandStart:
    case M::GM_FreehandStarted: cursor = TEditorCursor::ecFreehand; break;
    case M::GM_MeasureStart:
    case M::GM_MeasureStarted: cursor = TEditorCursor::ecMeasure; break;
    case M::GM_FreeDrawStart:
    case M::GM_FreeDrawRestart: cursor = TEditorCursor::ecFreeDraw; break;
    case M::GM_FreeDrawStarted: cursor = TEditorCursor::ecFreeDrawBusy; break;
    case M::GM_KnifeStart:
    case M::GM_KnifeStarted: cursor = TEditorCursor::ecKnife; break;
    case M::GM_NewObjectStart:
    case M::GM_NewObjectStarted:
      cursor = fObjectType == TNewObjectType::Rectangle ? TEditorCursor::ecNewRectangle : TEditorCursor::ecNewEllipse;
      break;
    default: break;
  }
  // A failure during a move is shown in the status bar with a beep. Unlike ReportMouseError, this
  // leaves the button flag set, so the drag can go on with the next move.
  try {
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->UpdateStatus();
    if (fLeftMouseButtonDown)
      MouseMoveHeld(aShift, aX, aY, cursor);
    else
      MouseMoveHover(aShift, aX, aY, cursor);
  } catch (const std::exception& e) {
    if (fControllerGlyphActions != nullptr)
      fControllerGlyphActions->DoUpdateStatusBar(QString::fromUtf8(e.what()), StatusGlyphInfo(), 0);
    fFontManager.UI().Beep();
  }
  // During a held move ecDefault means that the step had no cursor to suggest, and the one already
  // shown stays. Without a button, the default is a real answer and is set.
  if (!fLeftMouseButtonDown || cursor != TEditorCursor::ecDefault) SetCursor(cursor);
  if (AppSettings().ShowRulers && fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::MouseMoveHeld(TShiftState aShift, int32_t aX, int32_t aY, TEditorCursor& aCursor) {
  // The plain presses are settled by the table. Until the threshold is passed nothing happens, and
  // a press found in the table does not reach the switch below.
  if (const std::optional<TPlainDragStart> start = PlainDragStart(fGlyphMode)) {
    if (DragThresholdPassed(start->Threshold)) SetGlyphMode(start->Drag);
    return;
  }
  const bool ctrl = IncludesCtrl(aShift);
  // Most drags only ask for a repaint. The moved shape is worked out by PreviewLayer from the drag
  // data that MouseMove has just updated, and the layer itself stays unchanged until the release.
  auto repaint = [this] {
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  };
  // The point, element and segment drags: each starts past 4 pixels with its
  // cursor, and keeps the cursor and repaints while it runs.
  const TEditorCursor elementsCursor = ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecMoveContour;
  const auto startDrag = [&](TEditorCursor aDragCursor, TGlyphMode aStarted) {
    if (!DragThresholdPassed(4)) return;
    aCursor = aDragCursor;
    SetGlyphMode(aStarted);
  };
  const auto dragging = [&](TEditorCursor aDragCursor) {
    aCursor = aDragCursor;
    repaint();
  };
  switch (fGlyphMode) {
    case M::GM_HandStarted:
      // Scrolls by the distance since the last move and then makes this position the new start.
      // Going from x 100 to x 90 scrolls by 10. Without the reset, each move would add the whole
      // distance again.
      if (fControllerGlyphActions != nullptr)
        fControllerGlyphActions->ScrollByInteger(StartPointObsolete.X - aX, StartPointObsolete.Y - aY);
      StartPointObsolete = {aX, aY};
      break;
    case M::GM_MovePointsStart:
    case M::GM_MovePointsAlreadySelectedStart:
      startDrag(TEditorCursor::ecMovePoint, M::GM_MovePointsStarted);
      break;
    case M::GM_MovePointsStarted:
      dragging(TEditorCursor::ecMovePoint);
      break;
    case M::GM_MoveElementsStart:
    case M::GM_MoveElementsAlreadySelectedStart:
      startDrag(elementsCursor, M::GM_MoveElementsStarted);
      break;
    case M::GM_MoveElementsStarted:
      dragging(elementsCursor);
      break;
    case M::GM_OutlineSelectedStart:
      startDrag(TEditorCursor::ecSegment, M::GM_OutlineSelectedStarted);
      break;
    case M::GM_OutlineSelectedStarted:
      dragging(TEditorCursor::ecSegment);
      break;
    case M::GM_PointWorkingPointStart:
      if (DragThresholdPassed(4)) {
        SetGlyphMode(M::GM_PointWorkingPointStarted);
        // BeginResize records the box and the fixed point once, at the start of the drag. Later
        // moves call UpdateResize alone, which measures against that record.
        if (PointSelectionMode() == TPointSelectionMode::psmResize) BeginResize(true, aShift, aX, aY);
      }
      break;
    case M::GM_PointWorkingPointStarted:
      if (PointSelectionMode() == TPointSelectionMode::psmResize) UpdateResize(aShift, aX, aY);
      repaint();
      break;
    case M::GM_ContourWorkingPointStart:
      if (DragThresholdPassed(4)) {
        SetGlyphMode(M::GM_ContourWorkingPointStarted);
        // The true marks the first step, in which a resize or a skew takes its reference values;
        // the steps after it pass false.
        TransformStep(aShift, aX, aY, true);
      }
      break;
    case M::GM_ContourWorkingPointStarted:
      TransformStep(aShift, aX, aY, false);
      repaint();
      break;
    case M::GM_MoveGuidelineDiagonalAngleStart:
      // This press is not in PlainDragStart because it shows its cursor from the first move on,
      // before the threshold is passed.
      if (DragThresholdPassed(2)) SetGlyphMode(M::GM_MoveGuidelineDiagonalAngleStarted);
      aCursor = ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecSizeAll;
      break;
    case M::GM_MoveGuidelineHorizontalStart:
    case M::GM_MoveGuidelineHorizontalStarted:
    case M::GM_MoveGuidelineVerticalStart:
    case M::GM_MoveGuidelineVerticalStarted: {
      // Covers both the press and the drag mode. Horizontal lines travel up and down and so take
      // the vertical split cursor, vertical lines the other one; Ctrl shows that a copy will be
      // made.
      const bool horizontal =
          fGlyphMode == M::GM_MoveGuidelineHorizontalStart || fGlyphMode == M::GM_MoveGuidelineHorizontalStarted;
      if ((fGlyphMode == M::GM_MoveGuidelineHorizontalStart || fGlyphMode == M::GM_MoveGuidelineVerticalStart) &&
          DragThresholdPassed(2))
        SetGlyphMode(horizontal ? M::GM_MoveGuidelineHorizontalStarted : M::GM_MoveGuidelineVerticalStarted);
      aCursor = ctrl ? TEditorCursor::ecDuplicate : horizontal ? TEditorCursor::ecVSplit : TEditorCursor::ecHSplit;
      repaint();
      break;
    }
    case M::GM_MoveGuidelineDiagonalAngleStarted:
      if (fControllerGlyphActions != nullptr) {
        // The pivot is where the turn started.
        fDragData.SetGuidelinePos(fDragData.PointStartUnits());
        const QString text = Format(GlyphStatusText(QStringLiteral("GlyphStatus.DiagonalGuideline")),
                                    {RoundToInt(fDragData.GuidelinePos().X), RoundToInt(fDragData.GuidelinePos().Y),
                                     fDragData.GuidelineAngle()});
        fControllerGlyphActions->DoUpdateStatusBar(text, QString(), 0);
      }
      repaint();
      break;
    case M::GM_UserDefinedContour:
    case M::GM_UserDefinedContourDragging:
    case M::GM_UserDefinedContourSelect:
    case M::GM_UserDefinedContourSelectMove:
      aCursor = TEditorCursor::ecAddContour;
      PenMouseMoveHeld(aShift, aX, aY);
      break;
    case M::GM_FreeDrawStarted:
      // The shift state goes along with the point, as the layer is not told the modifiers in any
      // other way.
      fFreeDrawLayer.Move(fCursorPositionInUnits.X, fCursorPositionInUnits.Y, aShift);
      repaint();
      break;
    case M::GM_FreehandStarted:
      fFreehandContour->AddNewCoordinatePoint(fCursorPositionInUnits, true);
      repaint();
      break;
    case M::GM_MoveArtworkStart:
      // PreviewLayer has no case for the picture's drags. Each held move goes to a DragArtwork
      // method instead.
      if (DragThresholdPassed(1)) {
        aCursor = TEditorCursor::ecSizeAll;
        SetGlyphMode(M::GM_MoveArtworkStarted);
      }
      break;
    case M::GM_MoveArtworkStarted:
      aCursor = TEditorCursor::ecSizeAll;
      DragArtworkMove();
      break;
    case M::GM_ArtworkWorkingPointStarted:
      DragArtworkScale();
      break;
    case M::GM_ArtworkRotateStarted:
      DragArtworkRotate();
      break;
    case M::GM_RectangleSelectionStarted:
    case M::GM_ZoomInStarted:
    case M::GM_MarqueeZoomStarted:
    case M::GM_MoveBearingLeftStarted:
    case M::GM_MoveBearingRightStarted:
    case M::GM_MoveBearingTopStarted:
    case M::GM_MoveBearingBottomStarted:
    case M::GM_PointWorkingControlPointStarted:
    case M::GM_ContourWorkingControlPointStarted:
    case M::GM_MoveGuidelineDiagonalStarted:
    case M::GM_GuidelineHorizontalStarted:
    case M::GM_GuidelineVerticalStarted:
    case M::GM_MeasureStarted:
    case M::GM_KnifeStarted:
    case M::GM_NewObjectStarted:
    case M::GM_MoveAnchorStarted:
      repaint();
      break;
    default:
      break;
  }
}

void TControllerGlyph::MouseMoveHover(TShiftState aShift, int32_t aX, int32_t aY, TEditorCursor& aCursor) {
  // Most tools finish within this switch. Only the pen and GM_None break out of it and go on to
  // the hit tests below.
  switch (fGlyphMode) {
    case M::GM_UserDefinedContour:
      HoverNewContour(aX, aY);
      break;
    case M::GM_FreeDrawStarted:
      // An erasing stroke is drawn with the right button.
      fFreeDrawLayer.Move(fCursorPositionInUnits.X, fCursorPositionInUnits.Y, aShift);
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
      return;
    case M::GM_FreeDrawStart:
    case M::GM_FreeDrawRestart:
      // The brush preview follows the setting.
      fFreeDrawLayer.SetBrushWidth(AppSettings().FreeDrawBrushWidth);
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
      return;
    case M::GM_MeasureStart:
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
      return;
    case M::GM_FreehandStart:
      // The lasso shows what lies under the cursor, since a press on an object moves it.
      UpdateHover(aX, aY);
      return;
    case M::GM_NewObjectStart:
      // The shape's start follows the cursor, snapped as the press will snap it.
      if (ValidLayer()) SnapDragStart(aX, aY);
      return;
    case M::GM_PaintBucket:
      if (TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr)
        if (PaintBucketMemberAt(*layer, CanvasToUnits(aX, aY)) >= 0) aCursor = TEditorCursor::ecPaintBucket;
      return;
    case M::GM_None:
      UpdateHover(aX, aY);
      break;
    default:
      return;
  }
  if (!ValidGlyph()) return;
  TBaseGlyphLayer* layer = ActiveLayer();
  bool hit = false;
  const bool ctrl = IncludesCtrl(aShift);
  // The anchors come first, under the same conditions as in MouseDownAnchors. No list is passed,
  // because here it only matters whether there is one.
  if (layer != nullptr && AppSettings().ShowAnchors && !AppSettings().LockAnchors &&
      AnchorsInRectangleEx(layer, HitRectUnits(aX, aY), nullptr)) {
    aCursor = TEditorCursor::ecMovePoint;
    hit = true;
  }
  // In COLR mode a colour member under the anchor changes the cursor to the selecting one.
  // Otherwise the empty branch that follows keeps the anchor's cursor and skips the other outline
  // tests.
  if (hit && InColorEditMode()) {
    if (layer->SelectionMode() == TElementSelectionMode::smColorCOLR &&
        layer->ColorGlyphAtPos(CanvasToUnits(aX, aY), nullptr))
      aCursor = TEditorCursor::ecSelectContour;
  } else if (hit) {
  } else if (layer != nullptr && InColorEditMode()) {
    if (layer->SelectionMode() == TElementSelectionMode::smColorCOLR &&
        layer->ColorGlyphAtPos(CanvasToUnits(aX, aY), nullptr)) {
      aCursor = TEditorCursor::ecSelectContour;
      hit = true;
    }
  } else if (layer != nullptr) {
    const TWorkingPoint artworkHandle = ArtworkHandleAt(aX, aY);
    if (artworkHandle != TWorkingPoint::wpNone) {
      hit = true;
      // When the picture is being resized the cursor follows the handle's direction. In rotate
      // mode, top and bottom handles show a sideways cursor, left and right ones an up-and-down
      // cursor, and the corners the rotation cursor.
      if (!fArtworkRotateMode)
        aCursor = HandleCursor(artworkHandle);
      else if (artworkHandle == TWorkingPoint::wpTop || artworkHandle == TWorkingPoint::wpBottom)
        aCursor = TEditorCursor::ecSizeWE;
      else if (artworkHandle == TWorkingPoint::wpLeft || artworkHandle == TWorkingPoint::wpRight)
        aCursor = TEditorCursor::ecSizeNS;
      else
        aCursor = TEditorCursor::ecRotate;
    }
    // Once a picture handle has been hit the selection handles are not searched, so the cursor
    // agrees with the press.
    const TWorkingPoint wp = hit ? TWorkingPoint::wpNone : WorkingPointAt(aX, aY);
    const TUserSelector selector = layer->Selection().UserSelector();
    if (selector == TUserSelector::usResize && wp != TWorkingPoint::wpNone && wp != TWorkingPoint::wpControlPoint) {
      aCursor = HandleCursor(wp);
      hit = true;
    } else if (selector == TUserSelector::usRotateAndSkew && wp != TWorkingPoint::wpNone) {
      hit = true;
      // A skew drags an edge along itself: the top and bottom handles go sideways, the left and
      // right ones up and down.
      if (wp == TWorkingPoint::wpTop || wp == TWorkingPoint::wpBottom)
        aCursor = TEditorCursor::ecSizeWE;
      else if (wp == TWorkingPoint::wpLeft || wp == TWorkingPoint::wpRight)
        aCursor = TEditorCursor::ecSizeNS;
      else if (wp == TWorkingPoint::wpControlPoint)
        aCursor = TEditorCursor::ecSizeAll;
      else if (IsCorner(wp))
        aCursor = TEditorCursor::ecRotate;
    }
    // A point near the cursor counts as a hit but leaves the cursor shape as it is; the hit merely
    // stops the tests further down.
    if (!hit && layer->SelectionMode() == TElementSelectionMode::smPoint) hit = PointsNear(aX, aY);
    if (!hit) {
      // The same choice of types as in HitElement, so the cursor does not promise a path that a
      // press in point mode would not select.
      TElementTypes types{TElementType::etComponent};
      if (layer->SelectionMode() == TElementSelectionMode::smElement) types.Include(TElementType::etPath);
      TElementSelection found;
      if (layer->Outline().Elements().ElementsAtPos(CanvasToUnits(aX, aY), PixelsToUnits(fDragDist), found, types) &&
          found.Count() > 0) {
        aCursor = ctrl ? TEditorCursor::ecDuplicate : TEditorCursor::ecSelectContour;
        hit = true;
      }
    }
    if (!hit && layer->SelectionMode() == TElementSelectionMode::smPoint &&
        layer->Outline().Elements().PointOnOutline(CanvasToUnits(aX, aY), PixelsToUnits(fDragDist))) {
      aCursor = TEditorCursor::ecSegment;
      hit = true;
    }
    if (!hit && ArtworkAt(aX, aY) != nullptr) {
      aCursor = TEditorCursor::ecSizeAll;
      hit = true;
    }
  }
  TMetricsSettings& metrics = Project().Settings().Metrics();
  if (!hit && layer != nullptr && metrics.Visible() && !metrics.Locked()) {
    const TPoint p{aX, aY};
    if (BearingLineAt(p, 1) || BearingLineAt(p, 2)) {
      aCursor = TEditorCursor::ecHSplit;
      hit = true;
    } else if (BearingLineAt(p, 3) || BearingLineAt(p, 4)) {
      aCursor = TEditorCursor::ecVSplit;
      hit = true;
    }
  }
  if (!hit && FindGuidelineAt(aX, aY)) {
    hit = true;
    // FindGuidelineAt leaves its result in the index fields, which are read at once, before
    // another search can change them. Ctrl then replaces the cursor by the copying one, and Shift,
    // without Ctrl, by the turning one.
    if (TheHorizontalGuidelineIndex >= 0)
      aCursor = TEditorCursor::ecVSplit;
    else if (TheVerticalGuidelineIndex >= 0)
      aCursor = TEditorCursor::ecHSplit;
    else
      aCursor = TEditorCursor::ecSizeAll;
    if (ctrl)
      aCursor = TEditorCursor::ecDuplicate;
    else if (aShift.Contains(TShiftStateFlag::ssShift))
      aCursor = TEditorCursor::ecGuidelineAngle;
  }
  // A neighbour in the text line: a click there edits it.
  if (!hit && TextGlyphAt(aX, aY, false)) {
    aCursor = TEditorCursor::ecHandPoint;
    hit = true;
  }
  if (!hit) aCursor = TEditorCursor::ecDefault;
}

// ---- MouseUp

void TControllerGlyph::MouseUp(TMouseButton aButton, TShiftState aShift, int32_t aX, int32_t aY) {
  if (fGestureCancelled) {  // Esc ended this press: its release does nothing
    fGestureCancelled = false;
    SetAutoScroll(false);
    return;
  }
  // A release whose press was not seen here, or was already written off by MouseMove, has nothing
  // to finish.
  if (fGlyphMode == M::GM_None && aButton == TMouseButton::mbLeft && !fLeftMouseButtonDown) return;
  SetAutoScroll(false);
  if (aButton == TMouseButton::mbMiddle) {
    // Ends the hand that the middle press began. The flag is also cleared when the middle press
    // had started no hand, because that press set it in any case.
    if (fKeyAlreadyDownSpacebar) {
      fKeyAlreadyDownSpacebar = false;
      SetGlyphMode(M::GM_None);
      SetCursor(TEditorCursor::ecDefault);
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshMouseCursor();
    }
    fLeftMouseButtonDown = false;
    return;
  }
  // The final position goes in before anything is committed: CommitHandleTransform reads it back
  // from fMouseMoveData, and the snapping works on fDragData.
  fMouseMoveData.SetLast(aShift, aX, aY);
  fDragData.UpdateShift(aShift);
  fDragData.MoveTo(CanvasToUnits(aX, aY));
  BeginFontUpdate();
  try {
    fCursorPositionInUnits = CanvasToUnits(aX, aY);
    // The state describes the buttons still held after this release. Letting go of the right
    // button while the left one is down therefore does not end the left one's drag.
    if (!aShift.Contains(TShiftStateFlag::ssLeft)) fLeftMouseButtonDown = false;
    CheckActiveLayer();
    if (aButton == TMouseButton::mbRight) {
      if (fGlyphMode == M::GM_FreeDrawStarted) {
        // The right button ends an erasing stroke as the left one a drawn one.
        TMouseStates::Of(fGlyphMode)->Up(*this, {aShift, aX, aY, nullptr});
      } else if (PressStateOfSelectTool(fGlyphMode)) {
        // A right press (the context menu's) selects but starts no gesture:
        // its release leaves no press state behind for the next left press.
        EndLassoMove();
      }
    } else {
      MouseUpLeft(aShift, aX, aY);
    }
    // Back without a tool, the cursor is reset, as a drag may have left its own behind.
    if (fGlyphMode == M::GM_None) SetCursor(TEditorCursor::ecDefault, true);
    if (CompositeDoubleClick) {
      // Cleared before the call, so the request is used up even if editing fails with an
      // exception.
      CompositeDoubleClick = false;
      if (EditSelectedComponent()) {
        // This return skips the closing call at the end of the method and so has to close the
        // update itself.
        EndFontUpdate();
        return;
      }
    }
    if (GuidelineDoubleClick) {
      GuidelineDoubleClick = false;
      EditGuidelineAt(aX, aY);
    }
  } catch (const std::exception& e) {
    // No mouse event raises: the failure shows in the status bar.
    ReportMouseError(e);
  }
  EndFontUpdate();
}

void TControllerGlyph::EndMove() { EndLassoMove(); }

void TControllerGlyph::EditGuidelineAt(int32_t aX, int32_t aY) {
  // Searches again at the given position, which sets the index fields read below; they may still
  // hold the result of an earlier move.
  if (fControllerGlyphActions == nullptr || !FindGuidelineAt(aX, aY)) return;
  TGuideLineSettings& g = Guidelines();
  // Stays null when no index is set or the list does not have that guideline, and the method then
  // ends without opening the editor.
  TGuideline* guideline = nullptr;
  if (TheHorizontalGuidelineIndex >= 0)
    guideline = g.GuidelinesHorizontal().Get(TheHorizontalGuidelineIndex);
  else if (TheVerticalGuidelineIndex >= 0)
    guideline = g.GuidelinesVertical().Get(TheVerticalGuidelineIndex);
  else if (TheDiagonalGuidelineIndex >= 0)
    guideline = g.GuidelinesDiagonal().Get(TheDiagonalGuidelineIndex);
  if (guideline == nullptr) return;
  fControllerGlyphActions->EditGuideline(g, guideline);
  if (fControllerFontActions != nullptr) fControllerFontActions->UpdateAllGlyphForms();
}

void TControllerGlyph::ReportMouseError(const std::exception& aError) {
  // The button counts as released after a failure, so the next move is a hover and does not
  // continue a half-started drag.
  fLeftMouseButtonDown = false;
  if (fControllerGlyphActions != nullptr)
    fControllerGlyphActions->DoUpdateStatusBar(QString::fromUtf8(aError.what()), StatusGlyphInfo(), 0);
}

void TControllerGlyph::MouseUpLeft(TShiftState aShift, int32_t aX, int32_t aY) {
  // The layer is null when there is no valid glyph, and each state has to allow for that. What a
  // release does is looked up by mode, and a mode without an entry does nothing.
  const TMouseStates::TRelease up{aShift, aX, aY, ValidGlyph() ? ActiveLayer() : nullptr};
  if (const TMouseStates::TState* state = TMouseStates::Of(fGlyphMode)) state->Up(*this, up);
}

// ---- handles

TWorkingPoint TControllerGlyph::WorkingPointAt(int32_t aX, int32_t aY) {
  uint16_t handles = 0;
  TRect frame, hitFrame;
  TPoint control;
  if (!GetSelectionHandles(handles, frame, hitFrame, control) || handles == 0) return TWorkingPoint::wpNone;
  const TPoint cursor{aX, aY};
  TBaseGlyphLayer* layer = ActiveLayer();
  // The control point is tried before the handles, so it wins where a small selection brings them
  // close together. It counts in rotate-and-skew mode only.
  if (layer != nullptr && layer->Selection().UserSelector() == TUserSelector::usRotateAndSkew &&
      WithinRadius(cursor, control, fSelectionMargin))
    return TWorkingPoint::wpControlPoint;
  // The value of each working point is also its bit number in handles, so a handle with value 3 is
  // tested with the mask 8. The loop needs the eight values from wpLeftTop to wpLeft to stay next
  // to each other. If several handles are in reach, the first one wins.
  for (int w = static_cast<int>(TWorkingPoint::wpLeftTop); w <= static_cast<int>(TWorkingPoint::wpLeft); ++w) {
    if ((handles & (1u << w)) == 0) continue;
    if (WithinRadius(cursor, HandlePixel(hitFrame, static_cast<TWorkingPoint>(w)), fSelectionMargin))
      return static_cast<TWorkingPoint>(w);
  }
  return TWorkingPoint::wpNone;
}

void TControllerGlyph::BeginResize(bool aPoints, TShiftState aShift, int32_t aX, int32_t aY) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // Starts from a new record because an edge handle sets just one of the two scales in
  // UpdateResize; the other must not keep a value from an earlier drag.
  fResizeRecord = TResizeRecord();
  fResizeRecord.V2ActiveWorkingPoint = fActiveWorkingPoint;
  fResizeRecord.V2BoundingRectOrg =
      aPoints ? layer->SelectionBoundingBoxes().Point() : layer->SelectionBoundingBoxes().Elements();
  // The handle opposite the grabbed one stays in place, and the scaling is measured from it.
  // Grabbing the right edge, for instance, fixes the left one.
  fResizeRecord.V2PointOrgFrom =
      DoubleRectWorkingPoint(fResizeRecord.V2BoundingRectOrg, OppositeWorkingPoint(fActiveWorkingPoint));
  fResizeRecord.V2PointOrgTo = DoubleRectWorkingPoint(fResizeRecord.V2BoundingRectOrg, fActiveWorkingPoint);
  fResizeRecord.V2PointNewTo = fResizeRecord.V2PointOrgTo;
  // The first step is computed at once, so the record already fits the cursor when the first
  // preview is drawn.
  UpdateResize(aShift, aX, aY);
}

void TControllerGlyph::UpdateResize(TShiftState aShift, int32_t aX, int32_t aY) {
  // F is the fixed point and T the place where the grabbed handle stood at the start. Every step
  // is computed from these two and not from the previous step, so rounding does not add up during
  // the drag.
  const TCoordinatePoint F = fResizeRecord.V2PointOrgFrom;
  const TCoordinatePoint T = fResizeRecord.V2PointOrgTo;
  const double dx = T.X - F.X, dy = T.Y - F.Y;
  const TWorkingPoint wp = fResizeRecord.V2ActiveWorkingPoint;
  EndPointObsolete = {aX, aY};
  EndPointUnitsObsolete = CanvasToUnits(aX, aY);
  // The box must measure more than 0.1 units in each direction that is to be scaled. A flat
  // selection would otherwise be divided by a dx or dy near zero.
  bool room = false;
  if (wp == TWorkingPoint::wpTop || wp == TWorkingPoint::wpBottom)
    room = std::fabs(dy) > 0.1;
  else if (wp == TWorkingPoint::wpLeft || wp == TWorkingPoint::wpRight)
    room = std::fabs(dx) > 0.1;
  else if (IsCorner(wp))
    room = std::fabs(dx) > 0.1 && std::fabs(dy) > 0.1;
  const double moved = std::hypot(aX - StartPointObsolete.X, aY - StartPointObsolete.Y);
  if (!room || moved <= 0.5) {
    // With too little room or hardly any movement the end goes back to the start, and the scales
    // in the record stay as they were.
    EndPointObsolete = StartPointObsolete;
    EndPointUnitsObsolete = CanvasToUnits(StartPointObsolete.X, StartPointObsolete.Y);
    return;
  }
  // A corner keeps the proportions unless Shift is held. Alt switches the snapping off.
  const bool proportional = IsCorner(wp) && !aShift.Contains(TShiftStateFlag::ssShift);
  bool snapped = false;
  if (!aShift.Contains(TShiftStateFlag::ssAlt)) snapped = SnapResize(aShift, aX, aY, proportional);
  fResizeRecord.V2PointNewTo = EndPointUnitsObsolete;
  // The scale is the new distance from the fixed point over the old one. With F (0, 0), T (100,
  // 200) and the cursor at (150, 220), ScaleX is 1.5 and ScaleY 1.1. Dragging past the fixed point
  // makes a scale negative, which mirrors the selection.
  const double rx = EndPointUnitsObsolete.X - F.X, ry = EndPointUnitsObsolete.Y - F.Y;
  if (wp == TWorkingPoint::wpTop || wp == TWorkingPoint::wpBottom) {
    fResizeRecord.ScaleY = ry / dy;
  } else if (wp == TWorkingPoint::wpLeft || wp == TWorkingPoint::wpRight) {
    fResizeRecord.ScaleX = rx / dx;
  } else {
    fResizeRecord.ScaleX = rx / dx;
    fResizeRecord.ScaleY = ry / dy;
  }
  if (proportional && !snapped) {
    // big refers to the larger scale in the record, which is brought down to the size of the
    // smaller one. The 1.5 and 1.1 from above become 1.1 and 1.1, and the end point moves to (110,
    // 220). copysign keeps a mirrored axis mirrored: -1.5 becomes -1.1. A snapped end is left
    // where it is.
    double& big = std::fabs(fResizeRecord.ScaleX) > std::fabs(fResizeRecord.ScaleY) ? fResizeRecord.ScaleX
                                                                                     : fResizeRecord.ScaleY;
    const double small = &big == &fResizeRecord.ScaleX ? fResizeRecord.ScaleY : fResizeRecord.ScaleX;
    big = std::copysign(std::fabs(small), big);
    EndPointUnitsObsolete = {F.X + dx * fResizeRecord.ScaleX, F.Y + dy * fResizeRecord.ScaleY};
    fResizeRecord.V2PointNewTo = EndPointUnitsObsolete;
  }
}

void TControllerGlyph::UpdateRotation(TShiftState aShift, int32_t aX, int32_t aY) {
  const TCoordinatePoint centre = ContourSelectionControlPointUnits();
  const TPoint c = UnitsToCanvas(centre);
  // Both angles are taken in pixels around the centre. With the centre at (100, 100), a press at
  // (100, 50) gives pi and a cursor at (150, 100) gives pi/2. The difference of -pi/2 is a quarter
  // turn clockwise on screen.
  RotateAngleStart = HandleAngle(StartPointObsolete.X - c.X, StartPointObsolete.Y - c.Y);
  RotateAngleEnd = HandleAngle(aX - c.X, aY - c.Y);
  // Measured from the press each time, so the angle does not build up from step to step. Shift
  // rounds the difference, not the two angles.
  double a = RotateAngleEnd - RotateAngleStart;
  if (aShift.Contains(TShiftStateFlag::ssShift)) a = SnapRotationStep(a);
  fRotateRecord.PerformPoint = centre;
  fRotateRecord.TheAngle = a;
}

void TControllerGlyph::BeginSkew(TShiftState aShift, int32_t aX, int32_t aY) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  const TDoubleRect r = layer->SelectionBoundingBoxes().Elements();
  // The fixed point lies on the side opposite the grabbed handle, so that side stays put while the
  // grabbed one slides. Bottom is the larger y here, as in the other boxes in font units.
  switch (fActiveWorkingPoint) {
    case TWorkingPoint::wpTop:
    case TWorkingPoint::wpRight: fSkewRecord.PerformPoint = {r.Left, r.Bottom}; break;
    case TWorkingPoint::wpBottom: fSkewRecord.PerformPoint = {r.Left, r.Top}; break;
    case TWorkingPoint::wpLeft: fSkewRecord.PerformPoint = {r.Right, r.Bottom}; break;
    default: break;
  }
  UpdateSkew(aShift, aX, aY);
}

void TControllerGlyph::UpdateSkew(TShiftState aShift, int32_t aX, int32_t aY) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  const TDoubleRect r = layer->SelectionBoundingBoxes().Elements();
  const TCoordinatePoint start = CanvasToUnits(StartPointObsolete.X, StartPointObsolete.Y);
  const TCoordinatePoint now = CanvasToUnits(aX, aY);
  double f = 0, e = 0;
  // A selection without height or width gives 0 and so no skew, instead of a division by zero.
  auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.0; };
  switch (fActiveWorkingPoint) {
    // The slant is the sideways movement over the height. For a box from Top 0 to Bottom 700,
    // moving the top handle by 70 gives f = 0.1 and an AngleX of about -0.1 radians, or -5.7
    // degrees. The opposite handle divides by the negative height, so the same movement there
    // slants the other way.
    case TWorkingPoint::wpTop: f = ratio(now.X - start.X, r.Bottom - r.Top); break;
    case TWorkingPoint::wpBottom: f = ratio(now.X - start.X, r.Top - r.Bottom); break;
    case TWorkingPoint::wpRight: e = ratio(now.Y - start.Y, r.Left - r.Right); break;
    case TWorkingPoint::wpLeft: e = ratio(now.Y - start.Y, r.Right - r.Left); break;
    default: break;
  }
  // Each handle sets just one of f and e, so the other angle is zero and the selection skews along
  // one axis.
  fSkewRecord.AngleX = -std::atan(f);
  fSkewRecord.AngleY = -std::atan(e);
  if (aShift.Contains(TShiftStateFlag::ssShift)) fSkewRecord.RoundToDegrees();
}

void TControllerGlyph::TransformStep(TShiftState aShift, int32_t aX, int32_t aY, bool aBegin) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // The selection mode and the grabbed handle decide together: resize, skew for an edge, rotation
  // for the rest. CommitHandleTransform and PreviewTransform make the same choice to pick the
  // record filled here, so the three must change together.
  if (layer->ContourSelectionMode() == TContourSelectionMode::csmResize) {
    if (aBegin)
      BeginResize(false, aShift, aX, aY);
    else
      UpdateResize(aShift, aX, aY);
  } else if (IsEdge(fActiveWorkingPoint)) {
    if (aBegin)
      BeginSkew(aShift, aX, aY);
    else
      UpdateSkew(aShift, aX, aY);
  } else {
    // A rotation needs no first step, because UpdateRotation derives its centre and both angles
    // anew each time.
    UpdateRotation(aShift, aX, aY);
  }
}

void TControllerGlyph::CommitHandleTransform() {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // Takes the position that MouseUp has just stored, not that of the last move.
  const TShiftState shift = fMouseMoveData.fShiftLast;
  const int32_t x = fMouseMoveData.fPointLast.X, y = fMouseMoveData.fPointLast.Y;
  if (fGlyphMode == M::GM_PointWorkingPointStarted) {
    // For points only the resize is carried out here; another point mode commits nothing.
    if (layer->PointSelectionMode() != TPointSelectionMode::psmResize) return;
    UpdateResize(shift, x, y);
    fSelection.GlyphTransformSelectedPoints(QStringLiteral("Stretch Points"), fResizeRecord.Matrix());
    return;
  }
  // One more step at the release position, so the matrix that is applied belongs to the place
  // where the button was let go.
  TransformStep(shift, x, y, false);
  if (layer->ContourSelectionMode() == TContourSelectionMode::csmResize)
    fSelection.GlyphTransformSelectedElements(QStringLiteral("Stretch Elements"), fResizeRecord.Matrix());
  else if (IsEdge(fActiveWorkingPoint))
    fSelection.GlyphTransformSelectedElements(QStringLiteral("Skew Elements"), fSkewRecord.Matrix());
  else
    fSelection.GlyphTransformSelectedElements(QStringLiteral("Rotate Elements"), fRotateRecord.Matrix());
}

// ---- preview

std::unique_ptr<TGlyphLayerTemp> TControllerGlyph::MakeMovingLayer() {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  // A preview needs both the active layer and a base layer, whose tuple the copy takes over.
  // Callers must allow for null.
  if (layer == nullptr || fBaseLayerInstance->Layer() == nullptr) return nullptr;
  auto temp = std::make_unique<TGlyphLayerTemp>(&fGlyphContainer->Layers(), fBaseLayerInstance->Layer()->GetTuple(),
                                                fActiveLayerMaster != nullptr ? fActiveLayerMaster->Master() : nullptr);
  // The copy has the same elements in the same order as the layer, so the indexes of the layer's
  // selection can be used on it. Changes go to the copy and leave the glyph alone.
  temp->Outline().Assign(layer->Outline());
  // The dragged copy keeps the layer's decorations on its nodes.
  if (auto* decorated = dynamic_cast<TGlyphLayerNew*>(layer))
    temp->PathDecorations().Assign(decorated->PathDecorations());
  return temp;
}

void TControllerGlyph::PreviewMoveElements(TGlyphLayerTemp& aLayer) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // The final snapping of the drag, as the release snaps it.
  if (fGlyphMode == M::GM_MoveAnchorStarted)
    SnapAnchorDrag();
  else
    SnapElementsBox();
  // The selection is read from the real layer and applied to the copy by index.
  const TElementSelection& selection = layer->Selection().ElementSelection();
  // Read after the snap call above, so that the offset takes its result into account. The lock
  // below may then set one of the two to zero.
  double dx = fDragData.DiffUnits().X, dy = fDragData.DiffUnits().Y;
  if (ValidGlyph())
    TOutlineCommands::LockEngineOwnedAxes(fGlyphContainer, aLayer.Outline().Elements(), selection, dx, dy);
  if (dx != fDragData.DiffUnits().X || dy != fDragData.DiffUnits().Y) {
    // The selected anchors, drawn at the drag's offset, keep the locked axis too.
    const TCoordinatePoint start = fDragData.PointStartUnits(), end = fDragData.PointEndUnits();
    // If dx was locked to 0, the end takes the x of the start, and the same goes for y. Whatever
    // is drawn from the drag data then moves like the elements do.
    fDragData.SetEndPoint({dx == 0 ? start.X : end.X, dy == 0 ? start.Y : end.Y});
  }
  TCM m = MatrixIdentity();
  MatrixTranslate(m, dx, dy);
  // An index that does not exist in the copy is skipped.
  for (const TElementSelectionItem& item : selection)
    if (aLayer.Outline().Elements().ValidIndex(item.ElementIndex))
      aLayer.Outline().Elements().Items(item.ElementIndex)->TransMatrix(m);
}

void TControllerGlyph::PreviewMovePoints(TGlyphLayerTemp& aLayer) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // Kept as a separate statement on purpose of order: the snapping has to be finished before
  // DiffUnits is read for the call below. Its result carries the point actions as bits.
  const TPointActions actions = TPointActions::FromBits(static_cast<uint32_t>(SnapMovedPoints()));
  aLayer.Outline().Elements().DoMovePoints(layer->Selection().PointSelection(), fDragData.DiffUnits().X,
                                           fDragData.DiffUnits().Y, actions, 0, nullptr);
}

void TControllerGlyph::PreviewTransform(TGlyphLayerTemp& aLayer) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  TOutlineElements& elements = aLayer.Outline().Elements();
  if (layer->SelectionMode() == TElementSelectionMode::smElement) {
    // Uses the matrix the last mouse move left in its record and computes nothing new. The resize
    // matrix is the default, replaced when the handles rotate or skew.
    TCM m = fResizeRecord.Matrix();
    if (layer->ContourSelectionMode() != TContourSelectionMode::csmResize)
      m = IsEdge(fActiveWorkingPoint) ? fSkewRecord.Matrix() : fRotateRecord.Matrix();
    for (const TElementSelectionItem& item : layer->Selection().ElementSelection())
      if (elements.ValidIndex(item.ElementIndex)) elements.Items(item.ElementIndex)->TransMatrix(m);
  } else if (layer->SelectionMode() == TElementSelectionMode::smPoint &&
             layer->PointSelectionMode() == TPointSelectionMode::psmResize) {
    const TCM m = fResizeRecord.Matrix();
    // Each selected node is looked up in the copy, and one that cannot be found is left out.
    for (const TPointSelectionItem& item : layer->Selection().PointSelection()) {
      TTrueTypePoint* node = nullptr;
      if (elements.GetNode(item, node)) node->TransMatrix(m);
    }
  }
}

std::unique_ptr<TGlyphLayerTemp> TControllerGlyph::PreviewLayer() {
  if (!fAvailable) return nullptr;
  UpdateActiveLayer();
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return nullptr;
  std::unique_ptr<TGlyphLayerTemp> moving;
  // Modes that move outline parts return a changed copy. The others return null, but the case
  // still matters: it snaps the drag data, which has to be done before lines, guidelines or the
  // measurement are drawn from it.
  switch (fGlyphMode) {
    case M::GM_MoveBearingLeftStarted:
    case M::GM_MoveBearingRightStarted:
    case M::GM_MoveGuidelineDiagonalStarted:
      RestartSnapAtCursor();
      ChooseLineDragEnd();
      break;
    case M::GM_MovePointsStarted:
      // Each preview starts again from the cursor, because the snapping and the axis lock change
      // the end point. Otherwise a second repaint at the same position would begin from an end
      // that had already been adjusted.
      RestartSnapAtCursor();
      moving = MakeMovingLayer();
      if (moving) PreviewMovePoints(*moving);
      break;
    case M::GM_MoveElementsStarted:
      RestartSnapAtCursor();
      moving = MakeMovingLayer();
      if (moving) PreviewMoveElements(*moving);
      break;
    // A segment is moved from the press position to the cursor without snapping. The press
    // position is converted from pixels again, with the tolerance that found the segment at the
    // press.
    case M::GM_OutlineSelectedStarted:
      moving = MakeMovingLayer();
      if (moving)
        moving->Outline().Elements().PerformSegmentMove(
            CanvasToUnits(fMouseMoveData.fPointFirst.X, fMouseMoveData.fPointFirst.Y), fCursorPositionInUnits,
            PixelsToUnits(fDragDist));
      break;
    case M::GM_PointWorkingPointStarted:
    case M::GM_ContourWorkingPointStarted:
      moving = MakeMovingLayer();
      if (moving) PreviewTransform(*moving);
      break;
    case M::GM_GuidelineHorizontalStarted:
    case M::GM_MoveGuidelineHorizontalStarted:
    case M::GM_GuidelineVerticalStarted:
    case M::GM_MoveGuidelineVerticalStarted:
      RestartSnapAtCursor();
      SnapGuidelineDrag();
      break;
    // Snaps before the press as well, so the place where a measurement would begin can be seen
    // beforehand.
    case M::GM_MeasureStart:
    case M::GM_MeasureStarted:
      RestartSnapAtCursor();
      SnapMeasureEnd();
      break;
    case M::GM_KnifeStarted:
      RestartSnapAtCursor();
      SnapDragEnd();
      break;
    case M::GM_NewObjectStarted:
      RestartSnapAtCursor();
      SnapDragEnd();
      // Built again at every preview from the snapped start and end.
      fNewObjectContour = BuildObjectContour();
      break;
    case M::GM_MoveAnchorStarted:
      RestartSnapAtCursor();
      // A helper layer's anchors move alone; a master's with the selected
      // elements, as the release moves them.
      if (dynamic_cast<TGlyphLayerDesignHelper*>(fAuxiliaryLayer) != nullptr) {
        SnapAnchorDrag();
        break;
      }
      moving = MakeMovingLayer();
      if (moving)
        PreviewMoveElements(*moving);  // its snapping is the anchor's
      else
        SnapAnchorDrag();
      break;
    case M::GM_None:
      // Without a tool nothing is being dragged, and what is left of the last drag is cleared.
      fDragData.ResetAll();
      break;
    default:
      break;
  }
  return moving;
}

std::unique_ptr<TGlyphLayerSelection> TControllerGlyph::PreviewSelection() {
  // Only the selection band and the lasso have a selection to preview; null tells the caller to
  // draw the real one.
  const bool band = fGlyphMode == M::GM_RectangleSelectionStarted;
  if (!band && fGlyphMode != M::GM_FreehandStarted) return nullptr;
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return nullptr;
  // The band is shown in every selection mode.
  if (band) SlantedRectangleToLasso();
  // Comes after the band has been given its shape, so that in a colour mode the band is drawn
  // although no outline selection is previewed.
  if (InColorEditMode()) return nullptr;
  // Works on a copy, so the layer's own selection stays as it was while the shape is still
  // changing, and each preview starts from it afresh.
  auto selection = std::make_unique<TGlyphLayerSelection>(layer);
  selection->Assign(layer->Selection());
  // As the release: a band without Shift starts from nothing; the lasso's
  // press has already cleared what it does not add to.
  if (band && !SnapShiftHeld()) {
    selection->ClearElementSelection();
    selection->ClearPointSelection();
  }
  // Toggles against the copy: with Shift held, an object that was selected before and lies inside
  // drops out, and one that was not selected joins.
  ToggleSelectionInLasso(*layer, *selection);
  return selection;
}

}  // namespace qm
