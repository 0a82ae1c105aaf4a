#pragma once
// The caches an outline fills on first use (its element lists, its plain and
// flattened boxes) are read by threads that only read the document (shaping,
// drawing a preview). Each is filled under this one lock and flagged ready
// last, so a reader either sees it ready or fills it itself; one lock for all
// outlines, recursive, as a composite's boxes fill its components' on the
// way, and no lock order to keep.
#include <atomic>
#include <mutex>

namespace qm {

std::recursive_mutex& OutlineCacheLock();

// A plain flag read and set as an atomic (the flags live in widely included
// headers as plain bools).
inline bool LoadFlag(const bool& aFlag) {
  return std::atomic_ref<bool>(const_cast<bool&>(aFlag)).load(std::memory_order_acquire);
}
inline void StoreFlag(bool& aFlag, bool aValue) {
  std::atomic_ref<bool>(aFlag).store(aValue, std::memory_order_release);
}

}  // namespace qm
