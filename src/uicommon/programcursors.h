#pragma once
// The program's own cursors, registered with the screen under fixed numbers
// at start-up, each drawn at 1x and 2x; a window picks the one for its
// screen's pixel ratio.
#include <QCursor>

namespace qm {

enum TProgramCursor : int {
  crZoomIn = 5,
  crSelectContour = 7,
  crSelectPoint = 8,
  crMoveContour = 9,
  crMovePoint = 10,
  crRotate = 11,
  crAddContour = 12,
  crGuidelineAngle = 13,
  crDuplicate = 14,
  crFreehand = 15,
  crMeasure = 16,
  crZoomOut = 17,
  crKnife = 18,
  crNewRectangle = 19,
  crNewEllipse = 20,
  crFreeDraw = 21,
  crFreeDrawBusy = 22,
  crPaintBucket = 23,
  crSegment = 24,
};

// Draws and registers every program cursor; a second call registers them anew.
void RegisterProgramCursors();

// The screen's cursor table: a number holds a cursor for 1x and one for 2x.
void RegisterScreenCursor(int aNumber, const QCursor& aCursor1x, const QCursor& aCursor2x);
bool IsScreenCursorRegistered(int aNumber);
// The registered cursor for a pixel ratio (2x above 1.25), the arrow for a
// number nothing was registered under.
QCursor ScreenCursor(int aNumber, double aDevicePixelRatio);

}  // namespace qm
