/*
 * Keeps two flags per thread, each handed to its own scope object on construction and read back by
 * its own query function.
 */
#include "document/fontcontainer.parallelcopy.h"

namespace qm {

namespace {
thread_local bool tInParallel = false;
thread_local bool tPinned = false;
}  // namespace

TGlyphsCopiedInParallel::TGlyphsCopiedInParallel() noexcept : fUse(tInParallel) {}

bool GlyphsCopiedInParallel() noexcept { return tInParallel; }

TGlyphsCopiedPinned::TGlyphsCopiedPinned() noexcept : fUse(tPinned) {}

bool GlyphsCopiedPinned() noexcept { return tPinned; }

}  // namespace qm
