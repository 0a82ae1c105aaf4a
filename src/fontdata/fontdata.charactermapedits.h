#pragma once
// A count that moves whenever a character map of the process may answer a
// code point differently: a character given another code point, a map's
// characters added, removed or reordered. Caches of code point lookups keep
// it beside their answers and drop them when it has moved. The document's
// character lists move it; shaping and the overview read it.
#include <cstdint>

namespace qm {

uint64_t CharacterMapEditCount();
// Called by the character map where such an edit is made.
void NoteCharacterMapEdit();

}  // namespace qm
