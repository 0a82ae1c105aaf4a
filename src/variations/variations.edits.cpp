/*
 * Forwards noted edits to one process-wide hook, if set.
 */
#include "variations/variations.edits.h"

#include <atomic>

namespace qm {

namespace {
std::atomic<TVariationEditHook> gHook{nullptr};
}  // namespace

void NoteVariationEdit() {
  // A single load, so the pointer tested is the one called.
  if (const TVariationEditHook hook = gHook.load(std::memory_order_relaxed)) hook();
}

void SetVariationEditHook(TVariationEditHook aHook) { gHook.store(aHook, std::memory_order_relaxed); }

}  // namespace qm
