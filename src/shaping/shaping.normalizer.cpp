/*
 * Turns a run of code points into glyph-bearing characters the font can show, and records where
 * each input character went. Run first tries a single pass that accepts an unchanged run; failing
 * that, it decomposes, sorts marks, settles grapheme joiners and recomposes. A stage that rebuilds
 * the list reads fInfo, writes fOut and swaps the two. Ids tie the stages together: fBecame
 * redirects the id of a replaced character to its successor, and the destinations are resolved
 * from it at the end.
 */
#include "shaping/shaping.normalizer.h"

#include "foundation/utils.busyflag.h"
#include "shaping/shaping.normalizer.ucd.h"

namespace qm {

namespace {
constexpr int32_t kCombiningGraphemeJoiner = 0x034F;
constexpr size_t kMaxReorderRun = 32;

// What the normalizer asks of a code point's Unicode data, packed: the
// tables are searched once per code point and thread, not once per use.
enum : uint32_t {
  // Flags start at bit 8 because the low byte holds the combining class, 0 to 255.
  kPropMark = 1u << 8,
  kPropSpace = 1u << 9,
  kPropHidden = 1u << 10,
  kPropDecomposes = 1u << 11,
  kPropStartsComposition = 1u << 12,
  kPropVariationSelector = 1u << 13,
  kPropClassMask = 0xFF,  // the shaping combining class of a mark
};

uint32_t LookUpProps(int32_t aCodePoint) {
  uint32_t props = 0;
  const bool mark = IsUnicodeMark(aCodePoint);
  if (mark) props |= kPropMark;
  if (IsUnicodeSpaceSeparator(aCodePoint)) props |= kPropSpace;
  if (aCodePoint >= 0x80 && mark) props |= uint32_t(ShapingCombiningClass(aCodePoint)) & kPropClassMask;
  if (ShaperUnicodeProps(aCodePoint).Contains(TShaperUnicodeProp::supHidden)) props |= kPropHidden;
  int32_t a = 0, b = 0;
  // Only the yes or no is kept; SplitChar fetches the parts when they are needed.
  if (DecomposeCanonical(aCodePoint, a, b)) props |= kPropDecomposes;
  if (MayStartComposition(aCodePoint)) props |= kPropStartsComposition;
  if (IsVariationSelector(aCodePoint)) props |= kPropVariationSelector;
  return props;
}

// A direct-mapped cache of 1024 slots indexed by the low ten bits. 0x0041 and 0x0441 share slot
// 0x41, so the later one overwrites the earlier; the stored code point tells a hit from a
// collision.
class TPropsCache {
 public:
  uint32_t Props(int32_t aCodePoint) {
    // Values outside Unicode bypass the table. In particular -1 marks an empty slot, so looking it
    // up there would count as a hit with no properties.
    if (aCodePoint < 0 || aCodePoint > 0x10FFFF) return LookUpProps(aCodePoint);
    TEntry& entry = fEntries[size_t(aCodePoint) & kMask];
    if (entry.CodePoint != aCodePoint) entry = TEntry{aCodePoint, LookUpProps(aCodePoint)};
    return entry.Props;
  }

 private:
  static constexpr size_t kMask = 1023;
  struct TEntry {
    int32_t CodePoint = -1;
    uint32_t Props = 0;
  };
  TEntry fEntries[kMask + 1];
};

// One cache per thread, so no locking is needed.
constinit thread_local TPropsCache tPropsCache;

uint32_t PropsOf(int32_t aCodePoint) { return tPropsCache.Props(aCodePoint); }
bool IsSelector(int32_t aCodePoint) { return (PropsOf(aCodePoint) & kPropVariationSelector) != 0; }

}  // namespace

TShaperNormalizeResult NormalizeCodePoints(TShaperNormalization aNormalization,
                                           const std::vector<int32_t>& aCodePoints, IShaperNormalizeFont& aFont) {
  TNormalizer normalizer(aNormalization, aFont);
  return normalizer.Run(aCodePoints);
}

void NormalizeCodePoints(TShaperNormalization aNormalization, const std::vector<int32_t>& aCodePoints,
                         IShaperNormalizeFont& aFont, TShaperNormalizeResult& aResult) {
  TNormalizer normalizer(aNormalization, aFont);
  normalizer.Run(aCodePoints, aResult);
}

// Derives the fields that depend on the code point and clears the two fallback fields. Id, Source
// and Glyph stay untouched, which lets recomposition call it on an entry whose code point has just
// changed.
void TNormalizer::InitCharProps(TNormalizerInfo& aInfo) {
  const uint32_t props = PropsOf(aInfo.CodePoint);
  aInfo.IsMark = (props & kPropMark) != 0;
  aInfo.IsSpace = (props & kPropSpace) != 0;
  aInfo.CombiningClass = int32_t(props & kPropClassMask);
  aInfo.Hidden = (props & kPropHidden) != 0;
  aInfo.VariationSelector = false;
  aInfo.SpaceFallback = TShaperSpaceType::sstNotSpace;
}

// The Indic mode keeps four letters whole even though they have a canonical decomposition, so the
// cached flag alone does not settle whether a character splits.
bool TNormalizer::SplitChar(int32_t aAB, int32_t& aA, int32_t& aB) const {
  if (!(PropsOf(aAB) & kPropDecomposes)) return false;
  if (fNormalization == TShaperNormalization::snIndic &&
      (aAB == 0x0931 || aAB == 0x09DC || aAB == 0x09DD || aAB == 0x0B94))
    return false;
  return DecomposeCanonical(aAB, aA, aB);
}

bool TNormalizer::JoinChars(int32_t aA, int32_t aB, int32_t& aAB) const {
  const uint32_t props = PropsOf(aA);
  if (fNormalization == TShaperNormalization::snIndic) {
    if (props & kPropMark) return false;
    // Unicode excludes 0x09DF from composition, so this pair is joined by hand.
    if (aA == 0x09AF && aB == 0x09BC) {
      aAB = 0x09DF;
      return true;
    }
  }
  if (!(props & kPropStartsComposition)) return false;
  return ComposeCanonical(aA, aB, aAB);
}

// A new id points at itself, which means it has not been redirected.
int32_t TNormalizer::AllocateId() {
  fBecame.push_back(int32_t(fBecame.size()));
  return int32_t(fBecame.size()) - 1;
}

int32_t TNormalizer::ResolveId(int32_t aId) const {
  // Redirects always point at an older or a derived id; a bound keeps a
  // damaged chain from looping.
  for (size_t guard = 0; guard <= fBecame.size(); ++guard) {
    const int32_t next = fBecame[size_t(aId)];
    if (next == aId) return aId;
    aId = next;
  }
  return aId;
}

// The entry keeps its id and source, so a copied character needs no redirect.
void TNormalizer::CopyCurrent(int32_t aGlyph) {
  TNormalizerInfo info = fInfo[size_t(fIdx)];
  info.Glyph = aGlyph;
  fOut.push_back(info);
  ++fIdx;
}

// Adds a part of the current character under a fresh id but with the same source. It does not
// advance fIdx, as one character may yield several parts; ProcessCharacter skips it afterwards.
void TNormalizer::EmitDerived(int32_t aCodePoint, int32_t aGlyph) {
  TNormalizerInfo info;
  info.CodePoint = aCodePoint;
  info.Glyph = aGlyph;
  info.Source = fInfo[size_t(fIdx)].Source;
  info.Id = AllocateId();
  InitCharProps(info);
  fOut.push_back(info);
}

// Emits the parts of aAB and returns how many; 0 means nothing was written and the caller may try
// something else. The first part is split further by recursion. 0x1EC7 splits into 0x1EB9 and
// 0x0302: with aShortest and a glyph for 0x1EB9 that gives two parts, otherwise 0x1EB9 is split
// too, giving 0x0065, 0x0323 and 0x0302.
int32_t TNormalizer::DecomposeInto(bool aShortest, int32_t aAB) {
  int32_t a = 0, b = 0, aGlyph = 0, bGlyph = 0;
  if (!SplitChar(aAB, a, b)) return 0;
  // The second part's glyph is checked before anything is emitted, so a failure leaves fOut
  // unchanged. A b of 0 means there is no second part.
  if (b && !Nominal(b, bGlyph)) return 0;
  const bool hasA = Nominal(a, aGlyph);
  int32_t count = 0;
  if (aShortest && hasA) {
    EmitDerived(a, aGlyph);
    count = 1;
  } else {
    count = DecomposeInto(aShortest, a);
    if (count == 0) {
      if (!hasA) return 0;
      EmitDerived(a, aGlyph);
      count = 1;
    }
  }
  if (b) {
    EmitDerived(b, bGlyph);
    ++count;
  }
  return count;
}

// Tries, in order, the whole glyph (if aShortest), the parts, the whole glyph, a space, a hyphen
// and finally glyph 0. Each way out advances fIdx by exactly one, which the loops of the callers
// rely on.
void TNormalizer::ProcessCharacter(bool aShortest) {
  const int32_t u = fInfo[size_t(fIdx)].CodePoint;
  int32_t glyph = 0;
  if (aShortest && Nominal(u, glyph)) return CopyCurrent(glyph);
  const size_t before = fOut.size();
  if (DecomposeInto(aShortest, u) > 0) {
    // The character is gone from the output, so its id now leads to the first of its parts.
    Redirect(fInfo[size_t(fIdx)].Id, fOut[before].Id);
    return Skip();
  }
  if (!aShortest && Nominal(u, glyph)) return CopyCurrent(glyph);
  int32_t space = 0;
  const TShaperSpaceType fallback = SpaceFallbackType(u);
  if (IsUnicodeSpaceSeparator(u) && fallback != TShaperSpaceType::sstNotSpace && Nominal(0x20, space)) {
    // The code point stays and only the glyph is borrowed: 0x2003 without a glyph gets that of
    // 0x20 and is marked sstEm, so its intended width is still known.
    fInfo[size_t(fIdx)].SpaceFallback = fallback;
    return CopyCurrent(space);
  }
  if (u == 0x2011 && Nominal(0x2010, glyph)) return CopyCurrent(glyph);
  CopyCurrent(0);
}

// Handles a base with its marks up to aEnd. Without a variation selector everything is decomposed
// as far as the font allows; with one, characters are copied whole, since the selector applies to
// the undivided base.
void TNormalizer::ProcessCluster(int32_t aEnd) {
  bool variation = false;
  for (int32_t i = fIdx; i < aEnd; ++i) variation = variation || IsSelector(fInfo[size_t(i)].CodePoint);
  if (!variation) {
    while (fIdx < aEnd) ProcessCharacter(false);
    return;
  }
  int32_t glyph = 0;
  // Stops one short of the end so that fIdx + 1 is valid; the character that may remain is copied
  // after the loop.
  while (fIdx < aEnd - 1) {
    TNormalizerInfo& next = fInfo[size_t(fIdx + 1)];
    if (!IsSelector(next.CodePoint)) {
      if (!Nominal(fInfo[size_t(fIdx)].CodePoint, glyph)) glyph = 0;
      CopyCurrent(glyph);
      continue;
    }
    if (fFont.VariationGlyph(fInfo[size_t(fIdx)].CodePoint, next.CodePoint, glyph)) {
      // The font merged base and selector into one glyph, so the selector is skipped and its id
      // leads to the base.
      Redirect(next.Id, fInfo[size_t(fIdx)].Id);
      CopyCurrent(glyph);
      Skip();
    } else {
      if (!Nominal(fInfo[size_t(fIdx)].CodePoint, glyph)) glyph = 0;
      CopyCurrent(glyph);
      // CopyCurrent has moved fIdx on to the selector. The changes must precede its own copy, and
      // dropping IsMark gives it class 0, so marks are not sorted across it and it is not joined
      // to the base.
      TNormalizerInfo& selector = fInfo[size_t(fIdx)];
      selector.VariationSelector = true;
      selector.IsMark = false;
      selector.IsSpace = false;
      selector.CombiningClass = 0;
      if (!Nominal(selector.CodePoint, glyph)) glyph = 0;
      CopyCurrent(glyph);
    }
    // Further selectors in a row are copied without asking the font for a variation.
    while (fIdx < aEnd && IsSelector(fInfo[size_t(fIdx)].CodePoint)) {
      if (!Nominal(fInfo[size_t(fIdx)].CodePoint, glyph)) glyph = 0;
      CopyCurrent(glyph);
    }
  }
  if (fIdx < aEnd) {
    if (!Nominal(fInfo[size_t(fIdx)].CodePoint, glyph)) glyph = 0;
    CopyCurrent(glyph);
  }
}

namespace {

// The working lists of a run, kept per thread so their room is reused by
// the next run; a run nested in another (through the font adapter) makes
// its own.
struct TRunBuffers {
  std::vector<TNormalizerInfo> Info, Out;
  std::vector<int32_t> Became, PlaceOfId;
  bool InUse = false;
};

thread_local TRunBuffers tRunBuffers;

}  // namespace

TShaperNormalizeResult TNormalizer::Run(const std::vector<int32_t>& aCodePoints) {
  TShaperNormalizeResult result;
  Run(aCodePoints, result);
  return result;
}

void TNormalizer::Run(const std::vector<int32_t>& aCodePoints, TShaperNormalizeResult& aResult) {
  TShaperNormalizeResult& result = aResult;
  result.Chars.clear();
  result.Destinations.clear();
  const int32_t n = int32_t(aCodePoints.size());
  if (n == 0) return;

  // Most runs come out as they went in: every character has its glyph, none
  // splits, selects a variation or is a grapheme joiner, the marks stand in
  // canonical order and no mark may join the character it would join. Such
  // a run is answered without the steps below.
  result.Chars.reserve(size_t(n));
  TPropsCache& cache = tPropsCache;
  int32_t previousClass = 0, starter = 0;
  uint32_t starterProps = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t u = aCodePoints[size_t(i)];
    const uint32_t props = cache.Props(u);
    if (i == 0) starterProps = props;
    int32_t a = 0, b = 0, glyph = 0, composite = 0;
    // The decomposition flag is confirmed by SplitChar, because the Indic mode leaves some flagged
    // letters whole.
    if ((props & kPropVariationSelector) || u == kCombiningGraphemeJoiner ||
        ((props & kPropDecomposes) && SplitChar(u, a, b)) || !Nominal(u, glyph))
      break;
    const int32_t mark = (props & kPropMark) != 0;
    const int32_t combiningClass = mark ? int32_t(props & kPropClassMask) : 0;
    // Equal classes are in order: 220 then 230 passes, 230 then 220 leaves for the full path.
    if (combiningClass != 0 && previousClass > combiningClass) break;
    // Only a code point that may start a composite (or the Indic yya) joins.
    const int32_t starterCode = aCodePoints[size_t(starter)];
    if (i > 0 && mark && ((starterProps & kPropStartsComposition) || starterCode == 0x09AF) &&
        JoinChars(starterCode, u, composite))
      break;
    previousClass = combiningClass;
    if (combiningClass == 0) {
      starter = i;
      starterProps = props;
    }
    result.Chars.push_back(TShaperNormalizedChar{u, glyph, i, (props & kPropHidden) != 0, false,
                                                 TShaperSpaceType::sstNotSpace});
  }
  // A full list means that no character broke the loop. A partial one is thrown away and the run
  // starts over.
  if (int32_t(result.Chars.size()) == n) {
    result.Destinations.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) result.Destinations[size_t(i)] = i;
    return;
  }
  result.Chars.clear();

  // Swaps the thread's lists into the normalizer and, in the destructor, back again, also when an
  // exception leaves Run. Use is declared before Buffers because the latter's initializer asks it.
  // If the lists are already in use, Buffers is null and the normalizer works with its own.
  struct TBorrowed {
    TNormalizer& Normalizer;
    TBusyFlagUse Use;
    TRunBuffers* Buffers;
    explicit TBorrowed(TNormalizer& aNormalizer)
        : Normalizer(aNormalizer), Use(tRunBuffers.InUse), Buffers(Use.Holds() ? &tRunBuffers : nullptr) {
      Swap();
    }
    ~TBorrowed() { Swap(); }
    void Swap() {
      if (!Buffers) return;
      Normalizer.fInfo.swap(Buffers->Info);
      Normalizer.fOut.swap(Buffers->Out);
      Normalizer.fBecame.swap(Buffers->Became);
    }
  } borrowed(*this);
  std::vector<int32_t> ownPlaces;
  std::vector<int32_t>& placeOfId = borrowed.Buffers ? borrowed.Buffers->PlaceOfId : ownPlaces;
  fInfo.assign(size_t(n), TNormalizerInfo{});
  // Ids have to restart at 0 so that the id of input character i is i; the last line of Run
  // depends on that.
  fBecame.clear();
  bool hasJoiner = false;
  for (int32_t i = 0; i < n; ++i) {
    TNormalizerInfo& info = fInfo[size_t(i)];
    info.CodePoint = aCodePoints[size_t(i)];
    info.Source = i;
    info.Id = AllocateId();
    InitCharProps(info);
    hasJoiner = hasJoiner || info.CodePoint == kCombiningGraphemeJoiner;
  }

  // Decomposition.
  const bool shortest = fNormalization == TShaperNormalization::snDefault;
  bool allSimple = true;
  fOut.clear();
  fOut.reserve(size_t(n) + 8);
  fIdx = 0;
  // Each round takes the characters before the next marked base, then that base with its marks.
  // For a, b, mark, c the first round handles a alone and b with its mark; the second handles c.
  while (fIdx < n) {
    int32_t end = fIdx + 1;
    while (end < n && !fInfo[size_t(end)].IsMark) ++end;
    if (end < n) --end;  // the base before the mark goes with its cluster
    if (shortest) {
      int32_t glyph = 0;
      while (fIdx < end && Nominal(fInfo[size_t(fIdx)].CodePoint, glyph)) CopyCurrent(glyph);
    }
    while (fIdx < end) ProcessCharacter(shortest);
    if (fIdx >= n) break;
    int32_t clusterEnd = fIdx + 1;
    while (clusterEnd < n && fInfo[size_t(clusterEnd)].IsMark) ++clusterEnd;
    ProcessCluster(clusterEnd);
    allSimple = false;
  }
  fInfo.swap(fOut);

  // Canonical order of marks, in runs short enough to sort.
  if (!allSimple) {
    size_t i = 0;
    while (i < fInfo.size()) {
      if (ClassOf(fInfo[i]) == 0) {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < fInfo.size() && ClassOf(fInfo[end]) != 0) ++end;
      // The sort is quadratic, so longer runs keep their order. The strict comparison leaves marks
      // of equal class in their given order, as canonical ordering requires.
      if (end - i <= kMaxReorderRun)
        for (size_t k = i + 1; k < end; ++k) {
          const TNormalizerInfo moving = fInfo[k];
          size_t j = k;
          while (j > i && ClassOf(fInfo[j - 1]) > ClassOf(moving)) {
            fInfo[j] = fInfo[j - 1];
            --j;
          }
          fInfo[j] = moving;
        }
      i = end;
    }
  }

  // A grapheme joiner between marks already in order is shown.
  if (hasJoiner)
    for (size_t i = 1; i + 1 < fInfo.size(); ++i)
      if (fInfo[i].CodePoint == kCombiningGraphemeJoiner) {
        const int32_t next = ClassOf(fInfo[i + 1]);
        // The joiner has class 0 and so keeps the marks around it from being sorted. Between
        // classes 220 and 230 it held nothing apart and is shown; between 230 and 220 it prevented
        // a swap and stays hidden.
        if (next == 0 || next >= ClassOf(fInfo[i - 1])) fInfo[i].Hidden = false;
      }

  // Recomposition.
  if (!allSimple && !fInfo.empty()) {
    fOut.clear();
    fOut.push_back(fInfo[0]);
    size_t starter = 0;
    for (size_t i = 1; i < fInfo.size(); ++i) {
      const TNormalizerInfo& c = fInfo[i];
      int32_t composite = 0, glyph = 0;
      // A mark may join the starter only if it follows directly or the last kept character has a
      // lower class; one of equal or higher class blocks it. Only marks join, so conjoining Hangul
      // jamo stay separate. Without a glyph for the composite the pair is left split.
      if (c.IsMark && (starter == fOut.size() - 1 || ClassOf(fOut.back()) < ClassOf(c)) &&
          JoinChars(fOut[starter].CodePoint, c.CodePoint, composite) && Nominal(composite, glyph)) {
        // The starter keeps its id, so the absorbed mark and whatever led to it now resolve to the
        // composite.
        Redirect(c.Id, fOut[starter].Id);
        TNormalizerInfo& s = fOut[starter];
        s.CodePoint = composite;
        s.Glyph = glyph;
        InitCharProps(s);
        continue;
      }
      fOut.push_back(c);
      if (ClassOf(c) == 0) starter = fOut.size() - 1;
    }
    fInfo.swap(fOut);
  }

  result.Chars.reserve(fInfo.size());
  for (const TNormalizerInfo& info : fInfo)
    result.Chars.push_back(
        TShaperNormalizedChar{info.CodePoint, info.Glyph, info.Source, info.Hidden, info.VariationSelector,
                              info.SpaceFallback});
  // Each id's first place in the output, so every input finds its own at once.
  placeOfId.assign(fBecame.size(), -1);
  for (size_t k = fInfo.size(); k-- > 0;) placeOfId[size_t(fInfo[k].Id)] = int32_t(k);
  result.Destinations.assign(size_t(n), -1);
  // Take 0x00E9 and 0x0323 in a font with all glyphs needed. The first becomes e (id 2) and 0x0301
  // (id 3), with id 0 redirected to 2. Sorting puts 0x0323 before 0x0301, and it joins e as
  // 0x1EB9, redirecting id 1 to 2. Both inputs therefore resolve to place 0, and 0x0301 follows at
  // place 1.
  for (int32_t i = 0; i < n; ++i) result.Destinations[size_t(i)] = placeOfId[size_t(ResolveId(i))];
}

}  // namespace qm
