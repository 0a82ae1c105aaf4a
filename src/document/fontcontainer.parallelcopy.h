#pragma once
// Whether a direct copy (TFontContainer::CloneFrom) copies its glyphs on
// several threads.
//
// Only where another thread goes on with the copy: the export thread's
// snapshot, made on the thread that starts it. A copy made on several
// threads lies in several cores' caches, and a thread that then reads all of
// it on one core waits longer for it than for a copy it made itself (an
// export that copies and goes on on one thread lost more in its later steps
// than the copy gained); the export thread reads the snapshot from another
// core either way.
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

}  // namespace qm
