#pragma once
// The build id the linker wrote into a loaded program or library (its GNU
// build-id note): it differs between two links of different code, so what
// a program worked out and kept (a cache) can name the code that made it.
#include <QByteArray>

namespace qm::platform {

// The build id of the loaded object (the program or a shared library) whose
// mapped segments hold aAddress, say a function's; empty when no loaded
// object holds it or that object has no build id.
QByteArray BuildIdOf(const void* aAddress);

}  // namespace qm::platform
