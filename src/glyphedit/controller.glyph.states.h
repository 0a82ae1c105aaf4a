#pragma once
// What a glyph window's commands can act on, worked out once from its
// controller: whether it shows a glyph and a layer, the text tool and the
// colour edit modes, a master layer and whether its outline is empty, the
// selected contours and points, and from them which order, alignment and
// point commands have something to act on. The main window's command states
// and the window's own context menus read these same facts.
#include <cstdint>

#include "fontdata/fontdata.types.h"

namespace qm {

class TControllerGlyph;

struct TGlyphWindowStates {
  bool ValidGlyph = false;  // a glyph is shown
  bool ValidLayer = false;  // ... with an active layer
  bool TextTool = false;    // the text tool is typing (GM_TextToolStarted)
  bool ColorEdit = false;   // a colour edit mode, outside the text tool
  // The active layer is a master's, whatever the mode.
  bool LayerIsMaster = false;
  // A master layer edited as an outline: not in a colour mode, not typing.
  bool Master = false;
  // ... with an outline (not of type gtEmpty), or without one.
  bool NonEmpty = false;
  bool Empty = false;
  TElementSelectionMode Mode = TElementSelectionMode::smUnknown;
  // Contour and point mode on a master layer.
  bool ElementMode = false;
  bool PointMode = false;
  // The layer's elements, the selected ones (contour mode) and the selected
  // points (point mode).
  int32_t ElementCount = 0;
  int32_t Elements = 0;
  int32_t Points = 0;
  // Where the one selected element (or colour layer) can move in the order;
  // several elements, not all of them, can move every way.
  bool Front = false, Back = false, Forward = false, Backward = false;
  bool Align = false;            // two or more selected
  bool Distribute = false;       // three or more selected
  bool CurvePoints = false;      // points selected in point mode
  bool ForceButtons = false;     // ... for the point tools
  bool ChangeDirection = false;  // contours selected in contour mode
  // The context menu's own facts of the selection.
  bool OneComponent = false;  // exactly one selected element, a component
  bool Joinable = false, Splittable = false;
  bool FirstIsMask = false, FirstIsStroked = false, AnyPath = false;
  bool LayerHasMask = false, LayerHasStroke = false;
  bool LayerHasComponent = false, LayerHasPath = false;
  // A component among the selected elements (any, with none selected).
  bool ComponentToDecompose = false;
  // Of the selected points: one off the curve, one on it.
  bool OffCurveSelected = false, OnCurveSelected = false;
  // The master layer's background holds an outline.
  bool HasBackground = false;
};

TGlyphWindowStates GlyphWindowStates(TControllerGlyph& aController);

}  // namespace qm
