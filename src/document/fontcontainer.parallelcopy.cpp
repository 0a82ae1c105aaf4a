#include "document/fontcontainer.parallelcopy.h"

namespace qm {

namespace {
thread_local bool tInParallel = false;
}  // namespace

TGlyphsCopiedInParallel::TGlyphsCopiedInParallel() noexcept : fWas(tInParallel) { tInParallel = true; }

TGlyphsCopiedInParallel::~TGlyphsCopiedInParallel() { tInParallel = fWas; }

bool GlyphsCopiedInParallel() noexcept { return tInParallel; }

}  // namespace qm
