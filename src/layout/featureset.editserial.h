#pragma once
// The serial of a feature set's layout edits, which the lookups' apply
// indexes and the drivers' plans depend on: the glyphs of a class, the rules
// of a subtable and their classes, the value layers of adjustments, and the
// structure above the lookups (the lookup list, a feature's lookups and tag,
// a language system's features, the scripts and their language systems).
// Every such edit gives the set a serial no set has had before; an index or
// plan made at an older serial is made again on its next use, so an edit
// costs only the next shaping pass of its own set a rebuild, and a cache
// kept by set and serial never meets a set made later at the same address.
#include <cstdint>

namespace qm {

class TOpenTypeFeatureSet;

// aSet may be nil (items not in a set share one serial).
uint64_t LayoutEditSerial(const TOpenTypeFeatureSet* aSet);
void LayoutEdited(const TOpenTypeFeatureSet* aSet);

}  // namespace qm
