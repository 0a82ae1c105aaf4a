#pragma once
// A map keyed by glyph object, built once and then only read: open
// addressing over a power-of-two table, so a look-up is a multiply, a shift
// and a compare or two. The apply indexes and class membership use it on
// every glyph of every lookup.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

class TGlyphCore;

template <class V>
class TGlyphKeyMap {
 public:
  bool empty() const { return fCount == 0; }
  size_t size() const { return fCount; }

  // The value of aKey, made with V{} when it is new.
  V& operator[](const TGlyphCore* aKey) {
    if ((fCount + 1) * 2 > fSlots.size()) Grow();
    size_t i = Slot(aKey);
    while (fSlots[i].Used) {
      if (fSlots[i].Key == aKey) return fSlots[i].Value;
      i = (i + 1) & fMask;
    }
    fSlots[i].Used = true;
    fSlots[i].Key = aKey;
    ++fCount;
    return fSlots[i].Value;
  }
  // nullptr when absent.
  const V* Find(const TGlyphCore* aKey) const {
    if (fSlots.empty()) return nullptr;
    for (size_t i = Slot(aKey);; i = (i + 1) & fMask) {
      const TSlot& slot = fSlots[i];
      if (!slot.Used) return nullptr;
      if (slot.Key == aKey) return &slot.Value;
    }
  }
  V* Find(const TGlyphCore* aKey) {
    return const_cast<V*>(static_cast<const TGlyphKeyMap*>(this)->Find(aKey));
  }
  template <class F>
  void ForEach(F&& aVisit) {
    for (TSlot& slot : fSlots)
      if (slot.Used) aVisit(slot.Key, slot.Value);
  }

 private:
  struct TSlot {
    const TGlyphCore* Key = nullptr;
    V Value{};
    bool Used = false;
  };

  size_t Slot(const TGlyphCore* aKey) const {
    // Fibonacci hashing: objects are aligned, so the low bits say little.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(aKey)) * 0x9E3779B97F4A7C15ull) >> fShift) & fMask;
  }
  void Grow() {
    std::vector<TSlot> old;
    old.swap(fSlots);
    const size_t capacity = old.empty() ? 16 : old.size() * 2;
    fSlots.resize(capacity);
    fMask = capacity - 1;
    int bits = 0;
    while ((size_t(1) << bits) < capacity) ++bits;
    fShift = 64 - bits;
    fCount = 0;
    for (TSlot& slot : old)
      if (slot.Used) (*this)[slot.Key] = std::move(slot.Value);
  }

  std::vector<TSlot> fSlots;
  size_t fMask = 0;
  int fShift = 63;
  size_t fCount = 0;
};

}  // namespace qm
