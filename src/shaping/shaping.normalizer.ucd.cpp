/*
 * Answers the normalizer's questions about Unicode data: marks, spaces, combining classes, and
 * canonical splitting and joining. Lookups are binary searches over tables that must be sorted by
 * their search key, while Hangul syllables are computed instead of listed. Splitting and joining
 * go one step at a time, so a caller that wants full decomposition repeats the call on the first
 * part.
 */
#include "shaping/shaping.normalizer.ucd.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

struct TCodeRange {
  int32_t First, Last;
};
struct TClassRange {
  int32_t First, Last, Class;
};
struct TDecomposition {
  int32_t CodePoint, First, Second;
};
struct TComposition {
  int32_t First, Second, Composite;
};

#include "shaping/shaping.normalizer.tables.inc"

// kTBase lies one below the first trailing consonant, so trailing index 0 means none. That makes
// 588 syllables per leading consonant and 11172 in all.
constexpr int32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr int32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

// Needs ranges sorted by First that do not overlap. The search finds the first range starting
// after the code point and steps back one. With ranges 10 to 12 and 20 to 25, 22 lands in the
// second, while 15 steps back to the first, exceeds its Last and gives null.
template <class T, size_t N>
const T* FindRange(const T (&aTable)[N], int32_t aCodePoint) {
  // Below the first range (most running text) there is nothing to search.
  if (aCodePoint < aTable[0].First) return nullptr;
  const T* it = std::upper_bound(aTable, aTable + N, aCodePoint,
                                 [](int32_t aValue, const T& aRange) { return aValue < aRange.First; });
  if (it == aTable) return nullptr;
  --it;
  return aCodePoint <= it->Last ? it : nullptr;
}

// The shaping order of the canonical classes: identity but for these.
std::array<uint8_t, 256> MakeClassMap() {
  std::array<uint8_t, 256> map{};
  for (int i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(i);
  const int pairs[][2] = {{10, 22}, {11, 15}, {12, 16}, {13, 17}, {14, 23}, {15, 18}, {16, 19},  {17, 20},
                          {18, 21}, {19, 14}, {20, 24}, {21, 12}, {22, 25}, {23, 13}, {24, 10},  {25, 11},
                          {27, 28}, {28, 29}, {29, 30}, {30, 31}, {31, 32}, {32, 33}, {33, 27},  {84, 4},
                          {91, 5},  {103, 3}, {130, 132}, {132, 131}};
  // Each pair is applied to the original class, without chaining: 10 becomes 22 and stays so,
  // although 22 itself becomes 25.
  for (const auto& p : pairs) map[size_t(p[0])] = uint8_t(p[1]);
  return map;
}

}  // namespace

bool IsUnicodeMark(int32_t aCodePoint) { return FindRange(kMarkRanges, aCodePoint) != nullptr; }

bool IsUnicodeSpaceSeparator(int32_t aCodePoint) {
  return aCodePoint == 0x20 || aCodePoint == 0xA0 || aCodePoint == 0x1680 ||
         (aCodePoint >= 0x2000 && aCodePoint <= 0x200A) || aCodePoint == 0x202F || aCodePoint == 0x205F ||
         aCodePoint == 0x3000;
}

int32_t CanonicalCombiningClass(int32_t aCodePoint) {
  // Asked for every character of a cluster, often of the same few: the
  // answers are kept per thread by code point.
  struct TEntry {
    int32_t CodePoint = -1;
    int32_t Class = 0;
  };
  // 512 slots by the low nine bits; 0x0301 and 0x0501 share one and replace each other.
  constexpr size_t kMask = 511;
  constinit static thread_local TEntry tEntries[kMask + 1];
  // Negative values must not reach the cache, where -1 marks an empty slot.
  if (aCodePoint < 0 || aCodePoint < kCombiningClassRanges[0].First) return 0;
  TEntry& entry = tEntries[size_t(aCodePoint) & kMask];
  if (entry.CodePoint != aCodePoint) {
    const TClassRange* r = FindRange(kCombiningClassRanges, aCodePoint);
    entry = TEntry{aCodePoint, r ? r->Class : 0};
  }
  return entry.Class;
}

// Gives the class by which marks are sorted for shaping. Arabic shadda, canonical class 33,
// becomes 27 and fatha, class 30, becomes 31, so shadda sorts before fatha. Three code points have
// fixed classes that bypass the map.
int32_t ShapingCombiningClass(int32_t aCodePoint) {
  if (aCodePoint == 0x0F39) return 127;
  if (aCodePoint == 0x0FC6 || aCodePoint == 0x1A60) return 254;
  static const std::array<uint8_t, 256> kMap = MakeClassMap();
  return kMap[size_t(CanonicalCombiningClass(aCodePoint) & 0xFF)];
}

bool DecomposeCanonical(int32_t aAB, int32_t& aA, int32_t& aB) {
  aA = aB = 0;
  const int32_t s = aAB - kSBase;
  if (s >= 0 && s < kSCount) {
    // A syllable with a trailing consonant loses only that: 0xAC01 gives 0xAC00 and 0x11A8. One
    // without splits into its two letters: 0xAC00 gives 0x1100 and 0x1161.
    if (s % kTCount != 0) {
      aA = kSBase + (s / kTCount) * kTCount;
      aB = kTBase + s % kTCount;
    } else {
      aA = kLBase + s / kNCount;
      aB = kVBase + (s % kNCount) / kTCount;
    }
    return true;
  }
  const auto* end = kDecompositions + std::size(kDecompositions);
  const auto* it = std::lower_bound(kDecompositions, end, aAB,
                                    [](const TDecomposition& d, int32_t aValue) { return d.CodePoint < aValue; });
  if (it == end || it->CodePoint != aAB) return false;
  aA = it->First;
  aB = it->Second;
  return true;
}

bool ComposeCanonical(int32_t aA, int32_t aB, int32_t& aAB) {
  aAB = 0;
  if (aA < 1 || aB < 1) return false;
  const int32_t s = aA - kSBase;
  // Only a syllable without a trailing consonant can take one: 0xAC00 with 0x11A8 gives 0xAC01.
  if (s >= 0 && s < kSCount && s % kTCount == 0 && aB > kTBase && aB < kTBase + kTCount) {
    aAB = aA + aB - kTBase;
    return true;
  }
  if (aA >= kLBase && aA < kLBase + kLCount && aB >= kVBase && aB < kVBase + kVCount) {
    aAB = kSBase + ((aA - kLBase) * kVCount + (aB - kVBase)) * kTCount;
    return true;
  }
  const auto* end = kCompositions + std::size(kCompositions);
  // The table must be sorted by First, then Second, for this search to find the pair.
  const auto* it = std::lower_bound(kCompositions, end, std::pair{aA, aB}, [](const TComposition& c, std::pair<int32_t, int32_t> v) {
    return c.First < v.first || (c.First == v.first && c.Second < v.second);
  });
  if (it == end || it->First != aA || it->Second != aB) return false;
  aAB = it->Composite;
  return true;
}

// A quick filter for JoinChars: false rules out a composite, while true only means that
// ComposeCanonical has to decide. Syllables that already have a trailing consonant pass here and
// are turned down there.
bool MayStartComposition(int32_t aA) {
  if (aA < 1) return false;
  if ((aA >= kSBase && aA < kSBase + kSCount) || (aA >= kLBase && aA < kLBase + kLCount)) return true;
  const auto* end = kCompositions + std::size(kCompositions);
  const auto* it = std::lower_bound(kCompositions, end, aA, [](const TComposition& c, int32_t v) { return c.First < v; });
  return it != end && it->First == aA;
}

// 0x1680 counts as a space separator above but has no case here, so ProcessCharacter does not lend
// it the space glyph.
TShaperSpaceType SpaceFallbackType(int32_t aCodePoint) {
  using S = TShaperSpaceType;
  switch (aCodePoint) {
    case 0x0020: case 0x00A0: return S::sstSpace;
    case 0x2000: case 0x2002: return S::sstEm2;
    case 0x2001: case 0x2003: case 0x3000: return S::sstEm;
    case 0x2004: return S::sstEm3;
    case 0x2005: return S::sstEm4;
    case 0x2006: return S::sstEm6;
    case 0x2007: return S::sstFigure;
    case 0x2008: return S::sstPunctuation;
    case 0x2009: return S::sstEm5;
    case 0x200A: return S::sstEm16;
    case 0x202F: return S::sstNarrow;
    case 0x205F: return S::sst4Em18;
    default: return S::sstNotSpace;
  }
}

}  // namespace qm
