#pragma once
// The editor's cursors: the system shapes, and the program's own drawn at
// 1x or 2x by the screen's pixel ratio (made once per ratio and kept).
#include <QCursor>

#include "glyphedit/controller.glyph.types.h"

namespace qm {

QCursor EditorCursor(TEditorCursor aCursor, double aDevicePixelRatio);

}  // namespace qm
