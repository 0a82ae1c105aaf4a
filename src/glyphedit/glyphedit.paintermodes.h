/*
 * Stateless tests that tell whether a glyph mode belongs to the hand, free-draw, pen tool or
 * new-object group.
 */
#pragma once
// The groups of glyph modes the painter's passes tell apart.
#include "fontdata/fontdata.types.h"

namespace qm {

inline bool IsHandMode(TGlyphMode aMode) {
  return aMode == TGlyphMode::GM_HandStart || aMode == TGlyphMode::GM_HandStarted;
}

inline bool IsFreeDrawMode(TGlyphMode aMode) {
  return aMode == TGlyphMode::GM_FreeDrawStart || aMode == TGlyphMode::GM_FreeDrawStarted ||
         aMode == TGlyphMode::GM_FreeDrawRestart;
}

inline bool IsPenToolMode(TGlyphMode aMode) {
  // An inclusive range test, so it depends on enumerator order: a mode declared between these two
  // counts as a pen tool mode.
  return aMode >= TGlyphMode::GM_UserDefinedContour_First && aMode <= TGlyphMode::GM_UserDefinedContour_Last;
}

inline bool IsNewObjectMode(TGlyphMode aMode) {
  return aMode == TGlyphMode::GM_NewObjectStart || aMode == TGlyphMode::GM_NewObjectStarted;
}

}  // namespace qm
