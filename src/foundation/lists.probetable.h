#pragma once
// A flat hash table of slots probed one after the other (open addressing
// with linear probing): the indexes an open fills for every glyph or class
// (names, anchor containers, glyph classes) file an entry without a heap
// node of its own. The slot type says whether it is filled and gives its
// key's hash; a slot made by its default constructor is free. The table
// keeps at most half its slots filled, and a removed entry pulls the ones
// after it back along their probe sequence, so no probe is ever cut short.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

// The hash of an address key: the low bits of an address repeat, a multiply
// spreads them.
inline size_t ProbeAddressHash(const void* aAddress) {
  const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(aAddress)) * 0x9E3779B97F4A7C15ull;
  return size_t(hash ^ (hash >> 32));
}

// TSlot: default-constructible, movable, with `bool Filled() const` and
// `size_t Hash() const` (asked only of a filled slot).
template <typename TSlot>
class TProbeTable {
 public:
  size_t Count() const { return fCount; }
  bool Empty() const { return fCount == 0; }

  void Clear() {
    fSlots = std::vector<TSlot>();
    fCount = 0;
  }
  // Room for aCount entries without growing.
  void Reserve(size_t aCount) {
    size_t room = 16;
    while (room < 2 * aCount) room *= 2;
    if (room > fSlots.size()) Rehash(room);
  }

  // The filled slot on aHash's probe sequence that aMatch accepts, or null.
  template <typename TMatch>
  TSlot* Find(size_t aHash, TMatch aMatch) {
    if (fCount == 0) return nullptr;
    const size_t mask = fSlots.size() - 1;
    for (size_t at = aHash & mask; fSlots[at].Filled(); at = (at + 1) & mask)
      if (aMatch(fSlots[at])) return &fSlots[at];
    return nullptr;
  }
  template <typename TMatch>
  const TSlot* Find(size_t aHash, TMatch aMatch) const {
    return const_cast<TProbeTable*>(this)->Find(aHash, aMatch);
  }

  // The filled slot aMatch accepts (aAdded false), or else the free slot an
  // entry of aHash goes to (aAdded true), counted already: the caller fills
  // it before the table is used again. May move every slot.
  template <typename TMatch>
  TSlot& FindOrAdd(size_t aHash, TMatch aMatch, bool& aAdded) {
    if (2 * (fCount + 1) > fSlots.size()) Rehash(fSlots.empty() ? 16 : 2 * fSlots.size());
    const size_t mask = fSlots.size() - 1;
    size_t at = aHash & mask;
    for (; fSlots[at].Filled(); at = (at + 1) & mask)
      if (aMatch(fSlots[at])) {
        aAdded = false;
        return fSlots[at];
      }
    aAdded = true;
    ++fCount;
    return fSlots[at];
  }

  // Frees a filled slot of this table; the entries after it on their probe
  // sequences move back, so a slot pointer taken before is stale.
  void Erase(TSlot* aSlot) {
    const size_t mask = fSlots.size() - 1;
    size_t hole = size_t(aSlot - fSlots.data());
    fSlots[hole] = TSlot();
    --fCount;
    for (size_t next = (hole + 1) & mask; fSlots[next].Filled(); next = (next + 1) & mask) {
      // An entry may fill the hole when the hole lies between its home slot and where it is.
      const size_t home = fSlots[next].Hash() & mask;
      if (((next - home) & mask) < ((next - hole) & mask)) continue;
      fSlots[hole] = std::move(fSlots[next]);
      fSlots[next] = TSlot();
      hole = next;
    }
  }

  // Frees every filled slot aGone accepts, then files the rest again.
  template <typename TPredicate>
  void EraseIf(TPredicate aGone) {
    if (fCount == 0) return;
    size_t kept = 0;
    for (TSlot& slot : fSlots)
      if (!slot.Filled()) {
        continue;
      } else if (aGone(std::as_const(slot))) {
        slot = TSlot();
      } else {
        ++kept;
      }
    fCount = kept;
    Rehash(fSlots.size());
  }

  // Every filled slot, in no particular order.
  template <typename TVisit>
  void ForEach(TVisit aVisit) const {
    for (const TSlot& slot : fSlots)
      if (slot.Filled()) aVisit(slot);
  }

 private:
  void Rehash(size_t aSlots) {
    std::vector<TSlot> old(aSlots);
    old.swap(fSlots);
    const size_t mask = fSlots.size() - 1;
    for (TSlot& slot : old) {
      if (!slot.Filled()) continue;
      size_t at = slot.Hash() & mask;
      while (fSlots[at].Filled()) at = (at + 1) & mask;
      fSlots[at] = std::move(slot);
    }
  }

  std::vector<TSlot> fSlots;  // a power of two, at most half of them filled
  size_t fCount = 0;
};

}  // namespace qm
