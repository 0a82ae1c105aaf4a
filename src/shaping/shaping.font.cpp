/*
 * Shares one process-wide object, which must be set before it is fetched.
 */
#include "shaping/shaping.font.h"

#include <atomic>

namespace qm {

namespace {
std::atomic<IShapingGlyphs*> gShapingGlyphs{nullptr};
}  // namespace

void SetShapingGlyphs(IShapingGlyphs* aGlyphs) { gShapingGlyphs.store(aGlyphs, std::memory_order_release); }

// Acquire pairs with the setter's release, making writes before it visible.
IShapingGlyphs& ShapingGlyphs() { return *gShapingGlyphs.load(std::memory_order_acquire); }

}  // namespace qm
