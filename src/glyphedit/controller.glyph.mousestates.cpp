// The release of each gesture of the mouse machine. Every commit goes
// through the selection helper as one undo step; guideline and artwork edits
// are none.
#include "glyphedit/controller.glyph.mousestates.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include <QString>

#include "document/guidelinesettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

using M = TGlyphMode;

// Deletes the guideline at aIndex when there is one.
template <class TList>
bool DeleteGuidelineAt(TList& aList, int32_t aIndex) {
  // The range test comes before BeginUpdate, so a miss opens no bracket. The false result lets a
  // caller chain lists with ||: index -1, or index 3 in a list of 3, falls through to the next
  // list.
  if (aIndex < 0 || aIndex >= aList.Count()) return false;
  aList.BeginUpdate();
  aList.Delete(aIndex);
  aList.EndUpdate();
  return true;
}

// A horizontal or vertical guideline pulled out (aMoved false) or moved to
// aAt: the moved one goes unless Ctrl keeps it, and a release outside the
// paint box places none.
template <class TList>
void CommitAxisGuideline(TList& aList, bool aMoved, int32_t aIndex, bool aCtrl, bool aInside, double aAt) {
  // A pulled guideline has nothing to remove, so outside the box the list is not touched at all. A
  // moved one goes on, because it may still have to be deleted: dropped outside without Ctrl it
  // goes, with Ctrl both steps below are skipped.
  if (!aMoved && !aInside) return;
  aList.BeginUpdate();
  // The index was taken before the list changed, so the delete has to run before the add. An index
  // out of range skips only the delete; the new guideline is still placed.
  if (aMoved && !aCtrl && aIndex >= 0 && aIndex < aList.Count()) aList.Delete(aIndex);
  if (aInside) aList.Add(aAt);
  aList.EndUpdate();
}

}  // namespace

// Does nothing without glyph actions, so the states can call it unchecked; the same holds for
// Repaint.
void TMouseStates::Refresh(TControllerGlyph& c) {
  if (c.fControllerGlyphActions != nullptr) c.fControllerGlyphActions->RefreshGlyph();
}

void TMouseStates::Repaint(TControllerGlyph& c) {
  if (c.fControllerGlyphActions != nullptr) c.fControllerGlyphActions->InvalidatePaintBox();
}

// A release that commits nothing and only puts the controller into the resting mode given at
// construction.
class TMouseStates::TBackTo final : public TState {
 public:
  explicit TBackTo(TGlyphMode aRest) : fRest(aRest) {}
  void Up(TControllerGlyph& c, const TRelease&) const override { c.SetGlyphMode(fRest); }

 private:
  TGlyphMode fRest;
};

class TMouseStates::TToggled final : public TState {
 public:
  // Unlike TBackTo, this also resets the cursor along with the mode.
  void Up(TControllerGlyph& c, const TRelease&) const override {
    c.SetGlyphMode(M::GM_None);
    c.SetCursor(TEditorCursor::ecDefault);
  }
};

class TMouseStates::TIdleClick final : public TState {
 public:
  // A click on a neighbour in the text line edits that glyph.
  void Up(TControllerGlyph& c, const TRelease& aUp) const override { c.TextGlyphAt(aUp.X, aUp.Y, true); }
};

class TMouseStates::TPenTool final : public TState {
 public:
  // No mode is set here: whatever follows a pen release is left to PenMouseUp.
  void Up(TControllerGlyph& c, const TRelease&) const override { c.PenMouseUp(); }
};

class TMouseStates::TRubberBand final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    if (aUp.Layer != nullptr) {
      // Without Shift the old selections are cleared first, so the rectangle replaces them; Shift
      // or colour edit mode keeps them. The order matters, since clearing afterwards would also
      // drop what the rectangle has just selected.
      if (!aUp.Shift.Contains(TShiftStateFlag::ssShift) && !c.InColorEditMode())
        c.ClearAnchorElementPointSelections(*aUp.Layer);
      c.SelectInSlantedRectangle(*aUp.Layer, aUp.Layer->Selection());
    }
    Refresh(c);
    // Reached with a null layer too, so the gesture ends even when there was nothing to select in.
    c.SetGlyphMode(M::GM_None);
  }
};

// A click of the zoom or marquee tool: one step in about the middle of the
// press and release; the marquee of the zoom-out tool steps out.
class TMouseStates::TZoomClick final : public TState {
 public:
  explicit TZoomClick(bool aMarquee) : fMarquee(aMarquee) {}
  // The mode is left alone, so the tool stays in hand for the next click.
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // The two factors are reciprocal, so a step in and a step out cancel: a zoom of 2 becomes 2.5
    // and then 2 again. The plain zoom tool has fMarquee false and always steps in.
    const double factor = fMarquee && c.fInitialZoomMode == TInitialZoomMode::IZM_ZoomOut ? 0.8 : 1.25;
    if (c.fControllerGlyphActions == nullptr) return;
    const TMouseMoveData& m = c.fMouseMoveData;
    c.fControllerGlyphActions->ZoomAtPoint(c.ZoomFactor() * factor,
                                           c.RectCenterPixel({m.fPointFirst.X, m.fPointFirst.Y, m.fPointLast.X,
                                                              m.fPointLast.Y}));
    Refresh(c);
  }

 private:
  bool fMarquee;
};

// The dragged rectangle fills the paint box along its longer side.
class TMouseStates::TZoomRectangle final : public TState {
 public:
  // aTool is the start mode to return to, which keeps the same tool ready for another rectangle.
  TZoomRectangle(bool aMarquee, TGlyphMode aTool) : fMarquee(aMarquee), fTool(aTool) {}
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // Zoom may return early when there are no actions; the mode is still reset after it.
    Zoom(c);
    c.SetGlyphMode(fTool);
  }

 private:
  void Zoom(TControllerGlyph& c) const {
    if (c.fControllerGlyphActions == nullptr) return;
    const TMouseMoveData& m = c.fMouseMoveData;
    // The ruler's size is taken off both width and height, leaving only the area where the glyph
    // is drawn.
    const int32_t ruler = c.fGlyphEditPainter != nullptr ? c.fGlyphEditPainter->fRulerSize : 0;
    const double areaW = c.fControllerGlyphActions->GetPaintBoxWidth() - ruler;
    const double areaH = c.fControllerGlyphActions->GetPaintBoxHeight() - ruler;
    // The drag may run left or up, so the extents are taken without sign.
    const double extW = std::abs(m.fPointLast.X - m.fPointFirst.X);
    const double extH = std::abs(m.fPointLast.Y - m.fPointFirst.Y);
    // This value stands when the rectangle has no extent or the paint box leaves no room beside
    // the ruler, which also keeps the divisions below away from zero.
    double zoom = 100000;
    if (areaW > 0 && areaH > 0) {
      // The side that takes the larger share of the area decides, so the whole rectangle fits.
      // With an area of 800 by 600 and a drag of 200 by 100 the shares are 0.25 and 0.17: the
      // width wins and the zoom grows 4 times. The height would give 6 and cut off the sides.
      const bool horizontal = extW / areaW >= extH / areaH;
      const double ext = horizontal ? extW : extH;
      if (ext > 0) zoom = (horizontal ? areaW : areaH) / ext * c.ZoomFactor();
    }
    if (fMarquee && c.fInitialZoomMode == TInitialZoomMode::IZM_ZoomOut) zoom = zoom != 0 ? 1 / zoom : 100000;
    const TPoint centre = c.RectCenterPixel({m.fPointFirst.X, m.fPointFirst.Y, m.fPointLast.X, m.fPointLast.Y});
    c.fControllerGlyphActions->ZoomAtPoint(zoom, centre);
    c.fControllerGlyphActions->RefreshGlyph();
  }

  bool fMarquee;
  TGlyphMode fTool;
};

class TMouseStates::TBearingDrag final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // Commit reads fGlyphMode to learn which bearing was dragged, so it must run before the mode
    // is reset; the other way round its switch would reach the default and change nothing.
    Commit(c);
    c.SetGlyphMode(M::GM_None);
  }

 private:
  static void Commit(TControllerGlyph& c) {
    TBaseGlyphLayer* layer = c.ActiveLayer();
    if (layer == nullptr) return;
    // Runs before any drag value is read, so that the difference and the end point below are those
    // of the chosen end.
    c.ChooseLineDragEnd();
    const double diffX = c.fDragData.DiffUnits().X;
    const TOutlineMetrics& metrics = layer->Metrics();
    switch (c.fGlyphMode) {
      case M::GM_MoveBearingLeftStarted:
        // Moving the left line right shrinks the left bearing: 50 with a difference of 10 gives
        // 40, and with -10 gives 60. When the advance width is 0 and the line moves right by 1 or
        // more, the other branch adds the distance to the right bearing instead.
        if (metrics.IntValueAW() != 0 || diffX < 1) {
          c.fSelection.OutlineMetricsLSB(metrics.ValueLSBSlanted() - diffX);
          // The outline keeps its place on screen.
          if (c.fControllerGlyphActions != nullptr)
            c.fControllerGlyphActions->ScrollByFloat(static_cast<float>(-diffX), 0);
        } else {
          c.fSelection.OutlineMetricsRSB(metrics.ValueRSBSlanted() + diffX);
        }
        Refresh(c);
        break;
      case M::GM_MoveBearingRightStarted:
        // The sign is the reverse of the left side's: moving this line right by 20 turns a bearing
        // of 30 into 50.
        c.fSelection.OutlineMetricsRSB(metrics.ValueRSBSlanted() + diffX);
        break;
      case M::GM_MoveBearingTopStarted:
        // Top and bottom bearings are measured afresh from the outline's box, not changed by the
        // difference. With Bottom at 700 and the line released at 750 the top bearing becomes 50.
        c.fSelection.OutlineMetricsTSB(c.fDragData.PointEndUnits().Y - layer->Outline().BoundingBox().Bottom);
        break;
      case M::GM_MoveBearingBottomStarted:
        // The mirror case, with the operands swapped so that a line below the box gives a positive
        // value: Top at -10 and a release at -60 give 50.
        c.fSelection.OutlineMetricsBSB(layer->Outline().BoundingBox().Top - c.fDragData.PointEndUnits().Y);
        break;
      default:
        break;
    }
  }
};

class TMouseStates::TSelectionClick final : public TState {
 public:
  // Says which handles a click switches. None is for a press on something that was not yet
  // selected, where the click only ends the move.
  enum class TToggle : uint8_t { None, PointHandles, ContourHandles };
  explicit TSelectionClick(TToggle aToggle) : fToggle(aToggle) {}
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // A click the lasso started keeps the handles as they are.
    if (!c.fMoveStartedFromLasso && aUp.Layer != nullptr) {
      TBaseGlyphLayer& layer = *aUp.Layer;
      // The first click in another mode goes to move; a click in move mode goes on to resize only
      // with more than one point selected, so a single point stays in move mode.
      if (fToggle == TToggle::PointHandles) {
        if (layer.PointSelectionMode() != TPointSelectionMode::psmMove)
          layer.SetPointSelectionMode(TPointSelectionMode::psmMove);
        else if (layer.Selection().PointSelection().Count() > 1)
          layer.SetPointSelectionMode(TPointSelectionMode::psmResize);
      } else if (fToggle == TToggle::ContourHandles) {
        // Resize and rotate-and-skew alternate; from a mode other than resize the click leads to
        // resize.
        layer.SetContourSelectionMode(layer.ContourSelectionMode() == TContourSelectionMode::csmResize
                                          ? TContourSelectionMode::csmRotateAndSkew
                                          : TContourSelectionMode::csmResize);
      }
    }
    // Called on every path, also for a lasso start or a null layer, so the move never stays open.
    c.EndMove();
  }

 private:
  TToggle fToggle;
};

class TMouseStates::TPointMove final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    if (aUp.Layer != nullptr) {
      // The move options are the point actions' bits.
      const TPointActions actions = TPointActions::FromBits(static_cast<uint32_t>(c.SnapMovedPoints()));
      // SnapMovedPoints has run in a statement of its own above. As an argument of this call it
      // would have no fixed order against DiffUnits, and the difference could be read before the
      // snap. The joining distance is kept in pixels and converted to units here.
      c.fSelection.GlyphMoveSelectedPointsAndJoin(c.fDragData.DiffUnits().X, c.fDragData.DiffUnits().Y, actions,
                                                  c.PixelsToUnits(c.fSnapDist));
    }
    c.EndMove();
  }
};

// Ctrl drops a moved copy.
class TMouseStates::TElementMove final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    if (aUp.Layer != nullptr) {
      // Comes before both branches read DiffUnits, so a copy and a move land on the same snapped
      // place. Ctrl counts as it is at the release.
      c.SnapElementsBox();
      if (IncludesCtrl(aUp.Shift))
        c.fSelection.GlyphCopySelectedElements(c.fDragData.DiffUnits().X, c.fDragData.DiffUnits().Y);
      else
        c.fSelection.GlyphMoveSelectedElements(c.fDragData.DiffUnits().X, c.fDragData.DiffUnits().Y);
    }
    c.EndMove();
  }
};

class TMouseStates::TSegmentClick final : public TState {
 public:
  // A click on a segment selects its ends.
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // The press point is used, not the release, so a small slip of the mouse cannot pick another
    // segment. The drag threshold, converted to units, serves as the hit distance.
    c.SelectSegmentAt(c.CanvasToUnits(c.fMouseMoveData.fPointFirst.X, c.fMouseMoveData.fPointFirst.Y),
                      c.PixelsToUnits(c.fDragDist), aUp.Shift.Contains(TShiftStateFlag::ssShift));
    c.SetGlyphMode(M::GM_None);
    Refresh(c);
  }
};

class TMouseStates::TSegmentMove final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // The press point names the segment and the current cursor position is its target. Without a
    // layer nothing moves, but the mode still ends.
    if (aUp.Layer != nullptr)
      c.fSelection.SegmentMove(c.CanvasToUnits(c.fMouseMoveData.fPointFirst.X, c.fMouseMoveData.fPointFirst.Y),
                               c.fCursorPositionInUnits, static_cast<float>(c.PixelsToUnits(c.fDragDist)));
    c.SetGlyphMode(M::GM_None);
  }
};

class TMouseStates::THandleDrag final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // Point and contour handles share this state and it is not told which it serves, so the mode
    // stays in place until the commit has run.
    if (aUp.Layer != nullptr) c.CommitHandleTransform();
    c.SetGlyphMode(M::GM_None);
  }
};

// The rotation centre of the points or of the contours: stored, no step.
class TMouseStates::TCentreDrag final : public TState {
 public:
  explicit TCentreDrag(bool aPoints) : fPoints(aPoints) {}
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // The release position is converted as it is, with no snapping, and no layer is needed.
    const TCoordinatePoint at = c.CanvasToUnits(aUp.X, aUp.Y);
    if (fPoints)
      c.SetPointSelectionControlPointUnits(at);
    else
      c.SetContourSelectionControlPointUnits(at);
    c.SetGlyphMode(M::GM_None);
  }

 private:
  bool fPoints;
};

// Every guideline release: its change in one bracket of the settings, then
// every glyph window is told.
class TMouseStates::TGuidelineDrag : public TState {
 public:
  // Final, so that every guideline gesture keeps this order: snap, open the bracket, commit, close
  // it, leave the mode, tell the windows. Derived states supply only SnapEnd and Commit.
  void Up(TControllerGlyph& c, const TRelease& aUp) const final {
    TGuideLineSettings& g = c.Guidelines();
    const bool inside = c.InsidePaintBox(aUp.X, aUp.Y);
    const bool ctrl = IncludesCtrl(aUp.Shift);
    // Must precede Commit, whose overrides read the end point or the difference from the drag
    // data.
    SnapEnd(c);
    g.BeginUpdate();
    try {
      Commit(c, g, ctrl, inside);
    } catch (...) {
      // Keeps BeginUpdate and EndUpdate paired when Commit throws. The exception then passes on,
      // and the mode change and the window update below are skipped.
      g.EndUpdate();
      throw;
    }
    g.EndUpdate();
    c.SetGlyphMode(M::GM_None);
    if (c.fControllerFontActions != nullptr) c.fControllerFontActions->UpdateAllGlyphForms();
  }

 protected:
  // A turned or diagonal guideline keeps the cursor as it is (Shift chose
  // the turn).
  virtual void SnapEnd(TControllerGlyph& c) const { c.ChooseLineDragEnd(); }
  // Called with the bracket of the settings already open and the drag end already chosen. An
  // override still brackets the list it changes.
  virtual void Commit(TControllerGlyph& c, TGuideLineSettings& g, bool aCtrl, bool aInside) const = 0;
};

// A horizontal or vertical guideline pulled from a ruler or moved: it snaps
// to the outline.
class TMouseStates::TAxisGuidelineDrag final : public TGuidelineDrag {
 public:
  TAxisGuidelineDrag(bool aHorizontal, bool aMoved) : fHorizontal(aHorizontal), fMoved(aMoved) {}

 protected:
  void SnapEnd(TControllerGlyph& c) const override { c.SnapGuidelineDrag(); }
  void Commit(TControllerGlyph& c, TGuideLineSettings& g, bool aCtrl, bool aInside) const override {
    // Read after the snap. Only one coordinate counts: a release at (120, 300) puts a horizontal
    // guideline at 300 or a vertical one at 120.
    const TCoordinatePoint end = c.fDragData.PointEndUnits();
    if (fHorizontal)
      CommitAxisGuideline(g.GuidelinesHorizontal(), fMoved, c.TheHorizontalGuidelineIndex, aCtrl, aInside, end.Y);
    else
      CommitAxisGuideline(g.GuidelinesVertical(), fMoved, c.TheVerticalGuidelineIndex, aCtrl, aInside, end.X);
  }

 private:
  bool fHorizontal, fMoved;
};

// A moved copy replaces the diagonal guideline unless Ctrl keeps it; released
// outside the paint box it only goes.
class TMouseStates::TDiagonalGuidelineMove final : public TGuidelineDrag {
 protected:
  void Commit(TControllerGlyph& c, TGuideLineSettings& g, bool aCtrl, bool aInside) const override {
    TGuidelinesDiagonal& diagonal = g.GuidelinesDiagonal();
    const int32_t index = c.TheDiagonalGuidelineIndex;
    // With an index out of range there is no guideline to copy or remove, so the release changes
    // nothing.
    if (index < 0 || index >= diagonal.Count()) return;
    diagonal.BeginUpdate();
    // The copy is made while the original still exists, because Duplicate finds it by index.
    if (aInside) {
      if (TGuidelineDiagonal* copy = diagonal.Duplicate(index))
        copy->Move(c.fDragData.DiffUnits().X, c.fDragData.DiffUnits().Y);
    }
    // Relies on Duplicate leaving the original at its index. With Ctrl and a release outside the
    // box neither branch acts, and the guideline stays as it was.
    if (!aCtrl) diagonal.Delete(index);
    diagonal.EndUpdate();
  }
};

// The turned guideline, of whichever kind, becomes a diagonal one through the
// press and the release.
class TMouseStates::TGuidelineTurn final : public TGuidelineDrag {
 protected:
  // Ctrl and the paint box are ignored: the turned guideline is always replaced, wherever the
  // release falls.
  void Commit(TControllerGlyph& c, TGuideLineSettings& g, bool, bool) const override {
    TGuidelinesDiagonal& diagonal = g.GuidelinesDiagonal();
    // The || chain stops at the first list that deletes, so at most one guideline goes. With a
    // horizontal index of -1 and a vertical one of 2 among 5, the vertical goes and the diagonals
    // are not tried. This needs the indices of the kinds not being turned to be out of range.
    DeleteGuidelineAt(g.GuidelinesHorizontal(), c.TheHorizontalGuidelineIndex) ||
        DeleteGuidelineAt(g.GuidelinesVertical(), c.TheVerticalGuidelineIndex) ||
        DeleteGuidelineAt(diagonal, c.TheDiagonalGuidelineIndex);
    const TCoordinatePoint start = c.fDragData.PointStartUnits();
    const TCoordinatePoint end = c.fDragData.PointEndUnits();
    diagonal.BeginUpdate();
    // Both points are rounded to whole units, so (10.4, 20.6) is stored as (10, 21).
    diagonal.Add({RoundToInt(start.X), RoundToInt(start.Y)}, {RoundToInt(end.X), RoundToInt(end.Y)}, 0,
                 TGuideType::gtDiagonalPoints);
    diagonal.EndUpdate();
  }
};

// Either button ends its stroke: the left one's drawn, the right one's erased.
class TMouseStates::TFreeDraw final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    c.fFreeDrawLayer.EndStroke();
    // Goes to the restart mode, not to GM_None, so drawing can go on with another stroke.
    c.SetGlyphMode(M::GM_FreeDrawRestart);
    Repaint(c);
  }
};

class TMouseStates::TLasso final : public TState {
 public:
  explicit TLasso(bool aDrawn) : fDrawn(aDrawn) {}
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // The selection is toggled and not replaced, so Shift plays no part here.
    if (fDrawn && aUp.Layer != nullptr) c.ToggleSelectionInLasso(*aUp.Layer, aUp.Layer->Selection());
    Refresh(c);
    // A mere click leaves the mode alone, since Of gives that variant only for GM_FreehandStart,
    // the very mode set here.
    if (fDrawn) c.SetGlyphMode(M::GM_FreehandStart);
  }

 private:
  bool fDrawn;
};

class TMouseStates::TMeasure final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // The ink goes before the refresh, so the redrawn glyph no longer shows it.
    c.ClearMeasureInk();
    Refresh(c);
    c.SetGlyphMode(M::GM_MeasureStart);
  }
};

// A cut that fails says why in the status bar; the tool stays either way.
class TMouseStates::TKnife final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    // The snap is inside the try as well, so a standard exception from either step ends in the
    // status bar and the mode reset below still runs.
    try {
      // The cut runs where the line was shown: snapped as every frame snaps it.
      c.SnapDragEnd();
      if (aUp.Layer != nullptr) c.fSelection.KnifeOperation(c.fDragData.PointStartUnits(), c.fDragData.PointEndUnits());
    } catch (const std::exception& e) {
      if (c.fControllerGlyphActions != nullptr)
        c.fControllerGlyphActions->DoUpdateStatusBar(QString::fromUtf8(e.what()), QString(), 0);
    }
    c.SetGlyphMode(M::GM_KnifeStart);
    Refresh(c);
  }
};

class TMouseStates::TNewObject final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // CreateNewObject takes no arguments and works from the controller's own state, so the drag
    // end has to be snapped first.
    c.SnapDragEnd();
    c.CreateNewObject();
    c.SetGlyphMode(M::GM_NewObjectStart);
  }
};

// A click of the tool puts the shape at its own size where it was pressed,
// on a layer a drag could edit; a jiggle under the drag threshold is no size.
class TMouseStates::TNewObjectClick final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    if (c.ActiveMasterUnlocked()) {
      // Setting the end back to the start makes the drag empty: pressed at (100, 100) and released
      // at (102, 101), it ends at (100, 100) again.
      c.fDragData.SetEndPoint(c.fDragData.PointStartUnits());
      c.CreateNewObject();
    }
    c.SetGlyphMode(M::GM_NewObjectStart);
  }
};

// A helper layer's anchors move in place; a master's through the helper.
class TMouseStates::TAnchorMove final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease& aUp) const override {
    if (aUp.Layer != nullptr) {
      TDragData& drag = c.fDragData;
      // Snaps before either branch reads the difference through the reference.
      c.SnapAnchorDrag();
      // The cast of a null pointer gives null, so having no auxiliary layer takes the master's
      // branch. The helper layer is moved by whole units, 4.6 becoming 5, while the master's
      // branch passes the fraction on.
      if (dynamic_cast<TGlyphLayerDesignHelper*>(c.fAuxiliaryLayer) != nullptr)
        c.MoveHelperLayerAnchors(RoundToInt(drag.DiffUnits().X), RoundToInt(drag.DiffUnits().Y));
      else
        c.fSelection.GlyphMoveSelectedElements(drag.DiffUnits().X, drag.DiffUnits().Y);
    }
    c.SetGlyphMode(M::GM_None);
  }
};

// A second click on the selected picture swaps its scale and rotate handles.
class TMouseStates::TArtworkClick final : public TState {
 public:
  void Up(TControllerGlyph& c, const TRelease&) const override {
    // The click that first selects a picture leaves the handles as they are; only a later one
    // flips the flag.
    if (c.fArtworkAlreadySelected) c.fArtworkRotateMode = !c.fArtworkRotateMode;
    c.SetGlyphMode(M::GM_None);
    c.ArtworkSelectionShown();
  }
};

// The last step of a picture's move, scale or turn; a move only repaints.
class TMouseStates::TArtworkDrag final : public TState {
 public:
  using TStep = void (TControllerGlyph::*)();
  TArtworkDrag(TStep aStep, bool aSelectionShown) : fStep(aStep), fSelectionShown(aSelectionShown) {}
  // The step runs while the drag mode is still set; only then is the mode cleared and the view
  // updated.
  void Up(TControllerGlyph& c, const TRelease&) const override {
    (c.*fStep)();
    c.SetGlyphMode(M::GM_None);
    if (fSelectionShown)
      c.ArtworkSelectionShown();
    else
      Repaint(c);
  }

 private:
  TStep fStep;
  bool fSelectionShown;
};

// Maps a mode to the state that handles its release, or to null. The states are constant objects
// built once on the first call, so the pointer stays valid and the caller must not delete it. They
// are shared between controllers, so a state must hold nothing about a single gesture; that
// belongs in the controller.
const TMouseStates::TState* TMouseStates::Of(TGlyphMode aMode) {
  using TToggle = TSelectionClick::TToggle;
  static const TBackTo idle(M::GM_None), hand(M::GM_HandStart), zoom(M::GM_ZoomInStart);
  static const TToggled toggled;
  static const TIdleClick idleClick;
  static const TPenTool pen;
  static const TRubberBand rubberBand;
  static const TZoomClick zoomClick(false), marqueeClick(true);
  static const TZoomRectangle zoomRectangle(false, M::GM_ZoomInStart), marquee(true, M::GM_MarqueeZoomStart);
  static const TBearingDrag bearing;
  static const TSelectionClick selected(TToggle::None), pointHandles(TToggle::PointHandles),
      contourHandles(TToggle::ContourHandles);
  static const TPointMove pointMove;
  static const TElementMove elementMove;
  static const TSegmentClick segmentClick;
  static const TSegmentMove segmentMove;
  static const THandleDrag handle;
  static const TCentreDrag pointCentre(true), contourCentre(false);
  // The first flag says horizontal and the second says moved; swapping them would still compile.
  static const TAxisGuidelineDrag pulledHorizontal(true, false), movedHorizontal(true, true),
      pulledVertical(false, false), movedVertical(false, true);
  static const TDiagonalGuidelineMove diagonal;
  static const TGuidelineTurn turn;
  static const TFreeDraw freeDraw;
  static const TLasso lassoClick(false), lasso(true);
  static const TMeasure measure;
  static const TKnife knife;
  static const TNewObject newObject;
  static const TNewObjectClick newObjectClick;
  static const TAnchorMove anchor;
  static const TArtworkClick artworkClick;
  static const TArtworkDrag artworkMove(&TControllerGlyph::DragArtworkMove, false),
      artworkScale(&TControllerGlyph::DragArtworkScale, true), artworkTurn(&TControllerGlyph::DragArtworkRotate, true);
  // In many pairs the mode ending in Start means pressed but not dragged, and Started means
  // dragged. The first therefore gets a click state or idle, and the second the state that
  // commits.
  switch (aMode) {
    case M::GM_UserDefinedContour:
    case M::GM_UserDefinedContourDragging:
    case M::GM_UserDefinedContourSelect:
    case M::GM_UserDefinedContourSelectMove: return &pen;
    case M::GM_HandStarted: return &hand;
    case M::GM_None: return &idleClick;
    case M::GM_RectangleSelectionStarted: return &rubberBand;
    case M::GM_ZoomInStart: return &zoomClick;
    case M::GM_MarqueeZoomStart: return &marqueeClick;
    case M::GM_ZoomInStarted: return &zoomRectangle;
    // The release of this mode changes no zoom and only returns to the zoom tool's start mode.
    case M::GM_ZoomOutStarted: return &zoom;
    case M::GM_MarqueeZoomStarted: return &marquee;
    case M::GM_MoveBearingLeftStarted:
    case M::GM_MoveBearingRightStarted:
    case M::GM_MoveBearingTopStarted:
    case M::GM_MoveBearingBottomStarted: return &bearing;
    case M::GM_MovePointsStart:
    case M::GM_MoveElementsStart: return &selected;
    case M::GM_MovePointsAlreadySelectedStart: return &pointHandles;
    case M::GM_MoveElementsAlreadySelectedStart: return &contourHandles;
    case M::GM_MovePointsStarted: return &pointMove;
    case M::GM_MoveElementsStarted: return &elementMove;
    case M::GM_OutlineSelectedStart: return &segmentClick;
    case M::GM_OutlineSelectedStarted: return &segmentMove;
    case M::GM_PointWorkingPointStarted:
    case M::GM_ContourWorkingPointStarted: return &handle;
    case M::GM_PointWorkingControlPointStarted: return &pointCentre;
    case M::GM_ContourWorkingControlPointStarted: return &contourCentre;
    case M::GM_GuidelineHorizontalStarted: return &pulledHorizontal;
    case M::GM_MoveGuidelineHorizontalStarted: return &movedHorizontal;
    case M::GM_GuidelineVerticalStarted: return &pulledVertical;
    case M::GM_MoveGuidelineVerticalStarted: return &movedVertical;
    case M::GM_MoveGuidelineDiagonalStarted: return &diagonal;
    // The only turning mode that commits here, which is why TGuidelineTurn looks through all three
    // lists.
    case M::GM_MoveGuidelineDiagonalAngleStarted: return &turn;
    case M::GM_FreeDrawStarted: return &freeDraw;
    case M::GM_FreehandStart: return &lassoClick;
    case M::GM_FreehandStarted: return &lasso;
    case M::GM_MeasureStart:
    case M::GM_MeasureStarted: return &measure;
    case M::GM_KnifeStarted: return &knife;
    case M::GM_NewObjectStart: return &newObjectClick;
    case M::GM_NewObjectStarted: return &newObject;
    case M::GM_MoveAnchorStarted: return &anchor;
    case M::GM_MoveArtworkStart: return &artworkClick;
    case M::GM_MoveArtworkStarted: return &artworkMove;
    case M::GM_ArtworkWorkingPointStarted: return &artworkScale;
    case M::GM_ArtworkRotateStarted: return &artworkTurn;
    case M::GM_DUMMY: return &toggled;
    // Presses that never passed their drag threshold.
    case M::GM_MoveBearingLeftStart:
    // These go back to GM_None without a commit, so a press with no real drag leaves the glyph and
    // the guidelines unchanged.
    case M::GM_MoveBearingRightStart:
    case M::GM_MoveBearingTopStart:
    case M::GM_MoveBearingBottomStart:
    case M::GM_PointWorkingPointStart:
    case M::GM_PointWorkingControlPointStart:
    case M::GM_ContourWorkingPointStart:
    case M::GM_ContourWorkingControlPointStart:
    case M::GM_MoveGuidelineDiagonalStart:
    case M::GM_MoveGuidelineDiagonalAngleStart:
    case M::GM_GuidelineHorizontalStart:
    case M::GM_MoveGuidelineHorizontalStart:
    case M::GM_MoveGuidelineHorizontalAngleStart:
    case M::GM_GuidelineVerticalStart:
    case M::GM_MoveGuidelineVerticalStart:
    case M::GM_MoveGuidelineVerticalAngleStart:
    case M::GM_MoveAnchorStart:
    case M::GM_ArtworkWorkingPointStart:
    case M::GM_ArtworkRotateStart: return &idle;
    // A mode without an entry has no release action, so the caller has to test for null. A new
    // mode with a release of its own needs a case above.
    default: return nullptr;
  }
}

}  // namespace qm
