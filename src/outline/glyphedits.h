#pragma once
// A count that moves whenever what a glyph shows may have changed: its
// outline, its metrics, its layers, its class, the masters it is shown at,
// and every document bracket (edits of a glyph's other facts happen inside
// one), and when a glyph is freed. Caches of what glyphs show, kept from one
// shaped line to the next, keep it beside their answers and drop them when
// it has moved.
#include <cstdint>

namespace qm {

uint64_t GlyphEditCount();
// Called where such an edit is made or signalled.
void NoteGlyphEdit();
// Masters and base layers sit below the outlines and note their changes
// through variations' edit hook; this points it here (InstallFontModel
// calls it).
void InstallGlyphEditCounting();

// While one lives on a thread, that thread's edits are counted on the thread
// and move the count all at once when the outermost ends: a glyph copied on
// one of several threads signals a dozen edits, and each was a step on the
// one count all of them share. Only for work nothing reads before it ends.
class TGlyphEditsHeld {
 public:
  TGlyphEditsHeld() noexcept;
  ~TGlyphEditsHeld();
  TGlyphEditsHeld(const TGlyphEditsHeld&) = delete;
  TGlyphEditsHeld& operator=(const TGlyphEditsHeld&) = delete;
};

}  // namespace qm
