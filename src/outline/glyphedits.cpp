#include "outline/glyphedits.h"

#include <atomic>

namespace qm {

namespace {
// Relaxed: a reader on another thread only needs to see the count move with
// the edit it was handed over with.
std::atomic<uint64_t> gGlyphEdits{0};
}  // namespace

uint64_t GlyphEditCount() { return gGlyphEdits.load(std::memory_order_relaxed); }
void NoteGlyphEdit() { gGlyphEdits.fetch_add(1, std::memory_order_relaxed); }

}  // namespace qm
