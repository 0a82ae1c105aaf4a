#pragma once
// A process-wide serial of the layout edits that the lookups' apply indexes
// and the drivers' plans depend on: the glyphs of a class, the rules of a pair
// subtable and their classes, the value layers of adjustments, and the
// structure above the lookups (the lookup list, a feature's lookups and tag,
// a language system's features, the scripts and their language systems).
// Every such edit moves it on; an index or plan made at an older serial is
// made again on its next use, so an edit in any font only costs the next
// shaping pass a rebuild.
#include <atomic>
#include <cstdint>

namespace qm {

inline std::atomic<uint64_t> gLayoutEditSerial{1};

inline uint64_t LayoutEditSerial() { return gLayoutEditSerial.load(std::memory_order_acquire); }
inline void LayoutEdited() { gLayoutEditSerial.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace qm
