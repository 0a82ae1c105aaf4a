// The program's own cursors are those registered with the screen at start-up;
// the rest are the system's shapes.
#include "glyphedit/glyphedit.cursors.h"

#include "uicommon/programcursors.h"

namespace qm {

namespace {

Qt::CursorShape SystemShape(TEditorCursor aCursor) {
  switch (aCursor) {
    case TEditorCursor::ecSizeNESW: return Qt::SizeBDiagCursor;
    case TEditorCursor::ecSizeNS: return Qt::SizeVerCursor;
    case TEditorCursor::ecSizeNWSE: return Qt::SizeFDiagCursor;
    case TEditorCursor::ecSizeWE: return Qt::SizeHorCursor;
    case TEditorCursor::ecHSplit: return Qt::SplitHCursor;
    case TEditorCursor::ecVSplit: return Qt::SplitVCursor;
    case TEditorCursor::ecHandPoint: return Qt::OpenHandCursor;
    case TEditorCursor::ecSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

QCursor EditorCursor(TEditorCursor aCursor, double aDevicePixelRatio) {
  const auto number = static_cast<int>(aCursor);
  if (aCursor == TEditorCursor::ecDefault || number >= static_cast<int>(TEditorCursor::ecSizeNESW))
    return QCursor(SystemShape(aCursor));
  // The editor's numbers are the screen's.
  return ScreenCursor(number, aDevicePixelRatio);
}

}  // namespace qm
