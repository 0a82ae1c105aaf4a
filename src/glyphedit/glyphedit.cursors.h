#pragma once
// The editor's cursors: the system shapes, and the program's own as they are
// registered with the screen (drawn at 1x and 2x, picked by pixel ratio).
#include <QCursor>

#include "glyphedit/controller.glyph.types.h"

namespace qm {

QCursor EditorCursor(TEditorCursor aCursor, double aDevicePixelRatio);

}  // namespace qm
