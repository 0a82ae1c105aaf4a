#pragma once
// The answers a thread last got from one table keyed by code point (the
// Unicode names, the joining types, the mirroring pairs, the script ranges,
// a font's character map): shaping asks for the same characters line after
// line, and a bisection costs far more than a look into these.
//
// Kept answers hold for one state of their table, its key: the table
// object, its storage and size, and a count its loads (or edits) move. A
// question with another key, so a reload or another table, drops them all.
// That is the one rule of every such cache, and it lives here.
//
// The entries are made on a thread's first answer: every thread carries these
// caches in its thread-local block, and most threads never shape.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm {

// The state of a table its answers hold for.
struct TCodePointTableKey {
  const void* Table = nullptr;
  const void* Data = nullptr;
  size_t Size = 0;
  uint64_t Loads = 0;
  bool operator==(const TCodePointTableKey&) const = default;
};

// One kind of table's loads: every load (or clearing) holds a TLoad, which
// moves the count at its start and its end, so no answer taken before or
// during a load holds after it, whatever the list's new storage.
class TCodePointTableLoads {
 public:
  uint64_t Count() const { return fCount.load(std::memory_order_relaxed); }
  // A count every table's loads move: for answers drawn from several tables.
  static uint64_t AnyCount() { return gAnyCount.load(std::memory_order_relaxed); }

  class TLoad {
   public:
    explicit TLoad(TCodePointTableLoads& aLoads) : fLoads(aLoads) { fLoads.Move(); }
    ~TLoad() { fLoads.Move(); }
    TLoad(const TLoad&) = delete;
    TLoad& operator=(const TLoad&) = delete;

   private:
    TCodePointTableLoads& fLoads;
  };

 private:
  void Move() {
    fCount.fetch_add(1, std::memory_order_relaxed);
    gAnyCount.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<uint64_t> fCount{0};
  static inline std::atomic<uint64_t> gAnyCount{0};
};

template <class TValue>
class TCodePointAnswers {
 public:
  // The kept answer for the key, or nil: a few loads and compares, so a
  // caller that has one needs no frame.
  const TValue* Find(const TCodePointTableKey& aKey, uint32_t aCodePoint) const {
    if (!(aKey == fKey) || !fEntries) return nullptr;
    const TEntry& entry = fEntries[aCodePoint & kMask];
    return entry.Stamp == fStamp && entry.CodePoint == aCodePoint ? &entry.Value : nullptr;
  }
  // Keeps an answer for the key; answers of any other key go.
  void Store(const TCodePointTableKey& aKey, uint32_t aCodePoint, const TValue& aValue) {
    if (!(aKey == fKey) || !fEntries) Rebind(aKey);
    fEntries[aCodePoint & kMask] = TEntry{aCodePoint, fStamp, aValue};
  }
  // The kept answer for aKeyOf(), else aLookUp(aCodePoint), kept. Both
  // are small function objects taken by value (a list's address), so the
  // key stays in registers and the look-up is taken out of line: a kept
  // answer is given without a frame.
  template <class TKeyOf, class TLookUp>
  TValue Answer(uint32_t aCodePoint, TKeyOf aKeyOf, TLookUp aLookUp) {
    if (const TValue* kept = Find(aKeyOf(), aCodePoint)) return *kept;
    return LookUpAndKeep(aCodePoint, aKeyOf, aLookUp);
  }

 private:
  static constexpr size_t kMask = 1023;
  struct TEntry {
    uint32_t CodePoint = 0;
    uint32_t Stamp = 0;  // entries of older stamps are empty
    TValue Value{};
  };

  [[gnu::noinline]] void Rebind(const TCodePointTableKey& aKey) {
    fKey = aKey;
    if (!fEntries) {
      fEntries = std::make_unique<TEntry[]>(kMask + 1);
      return;
    }
    if (++fStamp == 0) {  // wrapped: no entry may keep a stamp that comes round again
      for (size_t i = 0; i <= kMask; ++i) fEntries[i] = TEntry{};
      fStamp = 1;
    }
  }
  template <class TKeyOf, class TLookUp>
  [[gnu::noinline]] TValue LookUpAndKeep(uint32_t aCodePoint, TKeyOf aKeyOf, TLookUp aLookUp) {
    const TValue value = aLookUp(aCodePoint);
    Store(aKeyOf(), aCodePoint, value);
    return value;
  }

  TCodePointTableKey fKey;
  uint32_t fStamp = 1;  // never 0, the stamp of an entry never stored
  std::unique_ptr<TEntry[]> fEntries;  // kMask + 1 of them, once stored into
};

}  // namespace qm
