#pragma once
// A count that moves whenever a character map of the process may answer a
// code point differently: a character given another code point, a map's
// characters added, removed or reordered. Caches of code point lookups keep
// it beside their answers and drop them when it has moved.
#include <cstdint>

namespace qm {

uint64_t CharacterMapEditCount();

}  // namespace qm
