// The text line around the edited glyph: its cursor and caret, and the text
// tool's typing.
#include "glyphedit/controller.glyph.h"

namespace qm {

void TControllerGlyph::TextCursorPrevious() {}
void TControllerGlyph::TextCursorNext() {}
QString TControllerGlyph::SmartTextString() const { return {}; }
void TControllerGlyph::RestartCaret() {
  if (fGlyphMode != TGlyphMode::GM_TextToolStarted) return;
  fCaretVisible = true;
  if (fControllerGlyphActions) fControllerGlyphActions->InvalidatePaintBox();
}
void TControllerGlyph::TextToolAddCharacter(QChar) {}
void TControllerGlyph::DblClick() {}

}  // namespace qm
