#pragma once
// The gestures of the glyph controller's mouse machine, one state object
// each: what letting go of the left button commits in the glyph modes a
// state runs in. TControllerGlyph::MouseUpLeft only looks the state up.
// A friend of the controller: the states reach its drag data and commits.
#include <cstdint>

#include "fontdata/fontdata.types.h"
#include "glyphedit/glyphedit.common.h"

namespace qm {

class TBaseGlyphLayer;
class TControllerGlyph;
class TGuideLineSettings;

struct TMouseStates {
  struct TRelease {
    TShiftState Shift;
    int32_t X = 0, Y = 0;
    TBaseGlyphLayer* Layer = nullptr;  // the edited layer of a valid glyph, or null
  };

  class TState {
   public:
    virtual ~TState() = default;
    virtual void Up(TControllerGlyph& c, const TRelease& aUp) const = 0;
  };

  // The state aMode runs in; null where its release does nothing.
  static const TState* Of(TGlyphMode aMode);

  // A press that made no gesture, or one done at its press: back to the rest.
  class TBackTo;
  // A click whose press did all its work (a Shift toggle, an anchor that may
  // not move): back to idle with the default cursor.
  class TToggled;
  class TIdleClick;
  class TPenTool;
  class TRubberBand;
  class TZoomClick;
  class TZoomRectangle;
  class TBearingDrag;
  // A click that selected, or one on the selection that toggles its handles.
  class TSelectionClick;
  class TPointMove;
  class TElementMove;
  class TSegmentClick;
  class TSegmentMove;
  class THandleDrag;
  class TCentreDrag;
  // Guidelines: the horizontal and vertical drags are one state by axis.
  class TGuidelineDrag;
  class TAxisGuidelineDrag;
  class TDiagonalGuidelineMove;
  class TGuidelineTurn;
  class TFreeDraw;
  class TLasso;
  class TMeasure;
  class TKnife;
  class TNewObject;
  class TNewObjectClick;
  class TAnchorMove;
  class TArtworkClick;
  class TArtworkDrag;

 private:
  static void Refresh(TControllerGlyph& c);
  static void Repaint(TControllerGlyph& c);
};

}  // namespace qm
