#pragma once

// A lock for what many objects of one type make on first use or cache: one
// of a few mutexes, chosen by the object's address. Each type has its own
// set, held for that type's own work alone, so it orders against no other
// lock (a class list's guard may be held while a class takes its own).

#include <array>
#include <cstdint>
#include <mutex>

namespace qm {

template <class T>
std::mutex& StripedGuard(const T* aObject) {
  static std::array<std::mutex, 16> guards;
  return guards[(reinterpret_cast<uintptr_t>(aObject) >> 6) % guards.size()];
}

}  // namespace qm
