#pragma once
// Whether a direct copy (TFontContainer::CloneFrom) copies its glyphs on
// several threads.
//
// A copy made on several threads lies in several cores' caches, and a thread
// that then reads all of it on one core waits longer for it than for a copy
// it made itself. So the copy is spread only where that is paid back:
// - the export thread's snapshot, made on the thread that starts it: the
//   export thread reads it from another core either way;
// - the export's own copy, pinned: each run of kGlyphPassGrain glyphs is
//   copied by the thread that runs the same run in the export's later
//   per-glyph passes (ParallelForPinned), which so find it in their own
//   cache. The export's steps on one thread read the glyphs from the other
//   cores; a copy spread as it came lost more there than it gained.
#include <cstdint>

#include "foundation/utils.busyflag.h"

namespace qm {

// While one lives on a thread, the direct copies made on that thread copy
// their glyphs on several threads.
class TGlyphsCopiedInParallel {
 public:
  TGlyphsCopiedInParallel() noexcept;

 private:
  TBusyFlagUse fUse;
};

// True while a TGlyphsCopiedInParallel lives on the calling thread.
bool GlyphsCopiedInParallel() noexcept;

// The grain of the pinned passes over a copy's glyphs (ParallelForPinned):
// the copy and the passes after it that use it find glyph g on the same
// participant, (g / kGlyphPassGrain) % participants.
constexpr int64_t kGlyphPassGrain = 32;

// While one lives on a thread, the direct copies made on that thread copy
// their glyphs on several threads, pinned: for a caller whose later steps
// read each glyph in pinned passes of the same grain, on the thread that
// wrote it.
class TGlyphsCopiedPinned {
 public:
  TGlyphsCopiedPinned() noexcept;

 private:
  TBusyFlagUse fUse;
};

// True while a TGlyphsCopiedPinned lives on the calling thread.
bool GlyphsCopiedPinned() noexcept;

}  // namespace qm
