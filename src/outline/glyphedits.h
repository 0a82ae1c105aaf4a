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

}  // namespace qm
