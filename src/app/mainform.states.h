#pragma once
// The state the main window's command states are decided from, gathered
// once per refresh from the active window: a font and its overview with the
// selected glyph count, or a glyph window with what its controller says of
// the glyph, the layer, the mode and the selection (the one answer the glyph
// window's context menus read too), and the three status-bar texts.
#include <QString>

#include <cstdint>

#include "glyphedit/controller.glyph.states.h"

namespace qm {

class TFrameFont;
class TFrameGlyph;

struct TMenuState {
  TFrameFont* Font = nullptr;    // the active document's font window (with F)
  TFrameGlyph* Glyph = nullptr;  // the active glyph window (with Gl)
  bool F = false;    // the active document's font window is there and available
  bool Ov = false;   // ... and it is the active window
  int32_t n = 0;     // the overview's selected glyphs
  bool S = false;    // Ov and n > 0
  bool Gl = false;   // a glyph window is the active, available window
  bool T = false;    // F and its text tool is typing
  bool VG = false;   // F, a glyph window, and it shows a glyph
  bool VL = false;   // VG and an active layer
  bool CE = false;   // VL, not T, a colour edit mode
  bool M = false;    // VL, not CE, not T, a master layer
  bool NE = false;   // M and an outline
  bool E = false;    // M and no outline
  // The glyph window's facts (all false without VL): its mode, the order,
  // alignment and point flags and the selection counts.
  TGlyphWindowStates Glyphs;
  QString Status[3];
};

}  // namespace qm
