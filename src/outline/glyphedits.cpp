#include "outline/glyphedits.h"

#include <atomic>

#include "variations/variations.edits.h"

namespace qm {

namespace {
// Relaxed: a reader on another thread only needs to see the count move with
// the edit it was handed over with.
std::atomic<uint64_t> gGlyphEdits{0};

struct THeldEdits {
  int Depth = 0;
  uint64_t Count = 0;
};
thread_local THeldEdits tHeld;
}  // namespace

void InstallGlyphEditCounting() { SetVariationEditHook(&NoteGlyphEdit); }

uint64_t GlyphEditCount() { return gGlyphEdits.load(std::memory_order_relaxed); }

void NoteGlyphEdit() {
  THeldEdits& held = tHeld;
  if (held.Depth > 0) [[unlikely]] {
    ++held.Count;
    return;
  }
  gGlyphEdits.fetch_add(1, std::memory_order_relaxed);
}

TGlyphEditsHeld::TGlyphEditsHeld() noexcept { ++tHeld.Depth; }

TGlyphEditsHeld::~TGlyphEditsHeld() {
  THeldEdits& held = tHeld;
  if (--held.Depth > 0 || held.Count == 0) return;
  gGlyphEdits.fetch_add(held.Count, std::memory_order_relaxed);
  held.Count = 0;
}

}  // namespace qm
