// Where the mouse is, apart from dragging: the double-click, a clicked
// segment's ends, a point put on a segment, and the hover marks.
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinecontours.hittest.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {
using M = TGlyphMode;
using SM = TElementSelectionMode;
}  // namespace

// Tries the possible targets in a fixed order: rulers, text glyphs, anchors, guidelines, a new
// point on a segment. The first that takes the double-click ends it; if none does, the selection
// switches between elements and points.
void TControllerGlyph::DblClick() {
  // Rulers: one band only, the corner square where both meet does not count.
  if (RulersShown()) {
    const int32_t r = fGlyphEditPainter->fRulerSize;
    // With a ruler size of 20, (5,200) lies in one band, (5,5) in the corner square and (50,200)
    // in neither, which goes on to the glyph.
    const bool inX = fLastMousePos.X < r, inY = fLastMousePos.Y < r;
    if (inX != inY) {
      SetGlyphMode(M::GM_None);
      if (fControllerGlyphActions != nullptr) fControllerGlyphActions->ApplyGuidelineSettings();
      if (fControllerFontActions != nullptr) fControllerFontActions->UpdateAllGlyphForms();
      return;
    }
    if (inX && inY) return;
  }
  // From here on the place of the press counts, not the last mouse position used for the rulers.
  const TPoint first = fMouseMoveData.fPointFirst;
  if (TextGlyphAt(first.X, first.Y, true)) return;
  if (!ValidLayer()) return;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  // An anchor under the press opens its dialog (when the window has one);
  // the double-click ends there either way.
  if (ActiveLayerIsMaster() && ActiveLayerMaster() != nullptr) {
    TAnchorSelection found;
    if (Font().FeatureSet().Anchors().AnchorsInRectangle(layer, HitRectUnits(first.X, first.Y), &found) &&
        found.Count() > 0) {
      // Just the first anchor found is edited. If its data can't be looked up, the double-click
      // goes on to the tests below.
      const TAnchorSelectionItem item = found[0];
      const TBaseLayer* base = layer->BaseLayer();
      const TOTGPOSAnchor* anchor = Font().FeatureSet().Anchors().FindAnchor(
          fGlyphContainer, item.AnchorClassIndex, item.Mark, item.ComponentIndex, base);
      if (anchor != nullptr) {
        if (AnchorDialogs == nullptr) return;
        TAnchorCommands commands(fFontManager);
        commands.Dialogs = AnchorDialogs;
        commands.EditAnchor(fGlyphContainer, ActiveLayerMaster()->Master(), item.AnchorClassIndex, item.Mark,
                            item.ComponentIndex, anchor->XCoord, anchor->YCoord);
        return;
      }
    }
  }
  // In these modes the double-click ends without inserting a point or switching the selection; the
  // anchor test above still applies.
  switch (fGlyphMode) {
    case M::GM_ZoomInStart:
    case M::GM_UserDefinedContour:
    case M::GM_FreeDrawStart:
    case M::GM_FreeDrawStarted:
    case M::GM_FreeDrawRestart: return;
    default: break;
  }
  // An index of 0 or more marks a guideline; here the double-click is merely noted in a flag.
  if (TheHorizontalGuidelineIndex >= 0 || TheVerticalGuidelineIndex >= 0 || TheDiagonalGuidelineIndex >= 0) {
    GuidelineDoubleClick = true;
    return;
  }
  if (InColorEditMode()) return;
  const SM mode = SelectionMode();
  // A refused insertion falls through, so a double-click beside the outline in point mode switches
  // to element mode.
  if (mode == SM::smPoint && InsertPointOnSegmentAt(first)) return;
  // Set before the switch, so that code run by SetSelectionMode and the refresh can already see
  // it.
  CompositeDoubleClick = true;
  SetSelectionMode(mode == SM::smElement ? SM::smPoint : SM::smElement);
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
}

// Splits the segment under the given canvas position and returns true, or returns false with
// nothing changed if the layer can't be edited, a point is already there, or no outline is near
// enough.
bool TControllerGlyph::InsertPointOnSegmentAt(const TPoint& aCanvasPoint) {
  if (!ValidLayer() || !ActiveLayerIsEditable() || !ActiveMasterUnlocked()) return false;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return false;
  TPointSelection hits;
  if (layer->Outline().Elements().PointsInRectangle(HitRectUnits(aCanvasPoint.X, aCanvasPoint.Y), hits) &&
      hits.Count() > 0)
    return false;
  const TCoordinatePoint pos = CanvasToUnits(aCanvasPoint.X, aCanvasPoint.Y);
  // The tolerance is fixed in pixels and converted for the current zoom: 4 pixels at half a pixel
  // per unit are 8 units.
  const double margin = PixelsToUnits(fDragDist);
  // Tested beforehand because the split below reports nothing back here; both use the same
  // position and margin.
  if (!layer->Outline().Elements().PointOnOutline(pos, margin)) return false;
  fSelection.SplitContourSegmentAtPos(pos, static_cast<float>(margin));
  SetGlyphMode(M::GM_None);
  return true;
}

// Takes position and margin in font units. If no segment is hit, or the element is not a path, the
// present selection stays as it was.
void TControllerGlyph::SelectSegmentAt(const TCoordinatePoint& aPos, double aMargin, bool aAddToSelection) {
  TBaseGlyphLayer* layer = ValidLayer() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TOutlineElements& elements = layer->Outline().Elements();
  int element = -1, firstIndex = -1, lastIndex = -1;
  if (!elements.SegmentAtPos(aPos, aMargin, element, firstIndex, lastIndex)) return;
  TOutlinePath* path = nullptr;
  if (!elements.ElementAsPath(element, path) || path == nullptr) return;
  const TContour& contour = path->Contour();
  // Both indices are checked before the contour is read with them.
  if (firstIndex < 0 || firstIndex >= contour.Count() || lastIndex < 0 || lastIndex >= contour.Count()) return;
  const bool firstOn = contour[firstIndex]->OnCurve, lastOn = contour[lastIndex]->OnCurve;
  // Begin and end must pair up, so the catch block closes the update before passing an exception
  // on.
  BeginFontUpdate();
  try {
    if (!aAddToSelection) ClearAnchorElementPointSelections(*layer);
    // Both ends of a line; of a curve between an on- and an off-curve point
    // only the on-curve end.
    if (firstOn || !lastOn) layer->Selection().AddPointSelection(element, firstIndex);
    // Two off-curve ends satisfy both conditions, so both get selected; otherwise such a segment
    // would select nothing.
    if (lastOn || !firstOn) layer->Selection().AddPointSelection(element, lastIndex);
    layer->SetPointSelectionMode(TPointSelectionMode::psmMove);
  } catch (...) {
    EndFontUpdate();
    throw;
  }
  EndFontUpdate();
}

// Finds the point and the decoration under the mouse and asks for a repaint when a mark changes.
// fCursorPositionInUnits must already match aX and aY, since the decoration test reads it instead
// of them.
void TControllerGlyph::UpdateHover(int32_t aX, int32_t aY) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) {
    ClearHover();
    return;
  }
  if (layer->SelectionMode() == SM::smPoint) {
    int element = -1, point = -1;
    TTrueTypePoint* node = nullptr;
    const TBestPointOptions options{true, true, false};
    if (layer->Outline().Elements().BestPointInRectangle(HitRectUnits(aX, aY), &layer->Selection().PointSelection(),
                                                         options, element, point, node) &&
        node != nullptr) {
      // The point is remembered by its node id, so moving the mouse within the same point causes
      // no further repaint.
      if (!fHoverPointVisible || fHoverPointNodeId != node->NodeId()) {
        fHoverPointVisible = true;
        fHoverPointNodeId = node->NodeId();
        if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
      }
    } else {
      ClearHover();
    }
  } else {
    // This also resets the decoration index, so the decoration search has to come afterwards.
    ClearHover();
  }
  int32_t decoration = -1;
  const double margin = PixelsToUnits(fDragDist);
  for (size_t i = 0; i < DecorationHitContours.size(); ++i) {
    const TDecorationHitContour& hit = DecorationHitContours[i];
    // The first contour hit wins, so the order of DecorationHitContours decides between
    // overlapping ones; entries without a contour are skipped but keep their index.
    if (hit.Contour != nullptr && PointOnOutline(*hit.Contour, fCursorPositionInUnits, margin)) {
      decoration = static_cast<int32_t>(i);
      break;
    }
  }
  // With no hit decoration is -1, so leaving a decoration counts as a change and removes its mark.
  if (decoration != fHoverDecorationIndex) {
    fHoverDecorationIndex = decoration;
    if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  }
}

void TControllerGlyph::ClearHover() {
  // With no mark showing there is nothing to repaint, which makes repeated calls cheap.
  if (!fHoverPointVisible && fHoverDecorationIndex < 0) return;
  fHoverPointVisible = false;
  fHoverPointNodeId = 0;
  fHoverDecorationIndex = -1;
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
}

}  // namespace qm
