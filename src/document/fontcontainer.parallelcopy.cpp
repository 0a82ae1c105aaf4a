#include "document/fontcontainer.parallelcopy.h"

namespace qm {

namespace {
thread_local bool tInParallel = false;
}  // namespace

TGlyphsCopiedInParallel::TGlyphsCopiedInParallel() noexcept : fUse(tInParallel) {}

bool GlyphsCopiedInParallel() noexcept { return tInParallel; }

}  // namespace qm
