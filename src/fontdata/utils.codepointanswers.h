#pragma once
// The answers a thread last got from one table keyed by code point (the
// Unicode names, the joining types, the mirroring pairs): shaping asks for
// the same characters line after line, and a bisection costs far more than
// a look into these. The answers hold for one state of the table: its
// object, its storage and size, and a count its loads move; any other state
// empties them.
#include <cstddef>
#include <cstdint>

namespace qm {

template <class TValue>
class TCodePointAnswers {
 public:
  void Bind(const void* aTable, const void* aData, size_t aSize, uint64_t aLoads) {
    if (aTable == fTable && aData == fData && aSize == fSize && aLoads == fLoads) return;
    fTable = aTable;
    fData = aData;
    fSize = aSize;
    fLoads = aLoads;
    if (++fStamp == 0) {  // wrapped: no entry may keep a stamp that comes round again
      for (TEntry& entry : fEntries) entry = TEntry{};
      fStamp = 1;
    }
  }
  // The kept answer for the table state, or nil: a few loads and compares,
  // so a caller that has one needs no frame.
  const TValue* FindFor(const void* aTable, const void* aData, size_t aSize, uint64_t aLoads,
                        uint32_t aCodePoint) const {
    if (aTable != fTable || aData != fData || aSize != fSize || aLoads != fLoads) return nullptr;
    return Find(aCodePoint);
  }
  // Nil when no answer is kept for the code point.
  const TValue* Find(uint32_t aCodePoint) const {
    const TEntry& entry = fEntries[aCodePoint & kMask];
    return entry.Stamp == fStamp && entry.CodePoint == aCodePoint ? &entry.Value : nullptr;
  }
  void Store(uint32_t aCodePoint, const TValue& aValue) {
    fEntries[aCodePoint & kMask] = TEntry{aCodePoint, fStamp, aValue};
  }

 private:
  static constexpr size_t kMask = 1023;
  struct TEntry {
    uint32_t CodePoint = 0;
    uint32_t Stamp = 0;  // entries of older stamps are empty
    TValue Value{};
  };
  const void* fTable = nullptr;
  const void* fData = nullptr;
  size_t fSize = 0;
  uint64_t fLoads = 0;
  uint32_t fStamp = 0;
  TEntry fEntries[kMask + 1];
};

}  // namespace qm
