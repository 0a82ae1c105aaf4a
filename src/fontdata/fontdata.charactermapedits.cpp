#include "fontdata/fontdata.charactermapedits.h"

#include <atomic>

namespace qm {

namespace {
// Relaxed: a reader on another thread only needs to see the count move with
// the edit it was handed over with.
std::atomic<uint64_t> gCharacterMapEdits{0};
}  // namespace

uint64_t CharacterMapEditCount() { return gCharacterMapEdits.load(std::memory_order_relaxed); }

void NoteCharacterMapEdit() { gCharacterMapEdits.fetch_add(1, std::memory_order_relaxed); }

}  // namespace qm
