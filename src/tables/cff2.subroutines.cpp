#include "tables/cff2.subroutines.h"

#include <algorithm>
#include <bit>

#include "tables/cff2.writing.h"

namespace qm {

namespace {

struct TSubSeqEntry {
  uint64_t Hash = 0;
  int32_t GlyphIdx = 0;  // -1 once taken as an occurrence of an earlier entry
  int32_t StartPos = 0;
  int32_t Len = 0;
};

struct TSubrOcc {
  int32_t GlyphIdx = 0;
  int32_t StartPos = 0;
};

struct TGlyphReplacement {
  int32_t StartPos = 0;
  int32_t Len = 0;
  int32_t SubrIdx = 0;
};

// A candidate names its bytes where its first occurrence stands: the
// charstrings keep their bytes until the calls are written. Its occurrences
// are a run of one list shared by all candidates.
struct TCandidate {
  int64_t Saving = 0;
  int32_t BodyGlyph = 0;
  int32_t BodyStart = 0;
  int32_t Len = 0;
  uint32_t FirstOccurrence = 0;
  uint32_t Occurrences = 0;
};

// The hashes seen, a bit each in two tables: seen once, and seen again. A
// span whose hash was seen once has no equal; one whose bit of the second
// table is set may have (two hashes can share a bit).
class TRepeatedHashes {
 public:
  explicit TRepeatedHashes(size_t aSpans) {
    while ((size_t(1) << fShift) < 8 * aSpans && fShift < 28) ++fShift;
    fSeen.assign((size_t(1) << fShift) / 64 + 1, 0);
    fAgain.assign(fSeen.size(), 0);
  }
  void Note(uint64_t aHash) {
    const size_t bit = Bit(aHash);
    uint64_t& seen = fSeen[bit / 64];
    const uint64_t mask = uint64_t(1) << (bit % 64);
    if (seen & mask) {
      fAgain[bit / 64] |= mask;
      ++fSeenAgain;
    } else {
      seen |= mask;
    }
  }
  // The hashes noted whose bit was noted more than once: on each such bit
  // every one but the first came again.
  size_t RepeatedCount() const {
    size_t bits = 0;
    for (uint64_t word : fAgain) bits += size_t(std::popcount(word));
    return fSeenAgain + bits;
  }
  bool Repeated(uint64_t aHash) const {
    const size_t bit = Bit(aHash);
    return (fAgain[bit / 64] >> (bit % 64)) & 1;
  }

 private:
  size_t Bit(uint64_t aHash) const { return size_t((aHash * 0x9E3779B97F4A7C15ULL) >> (64 - fShift)); }
  int fShift = 16;
  size_t fSeenAgain = 0;
  std::vector<uint64_t> fSeen, fAgain;
};

bool IsPathOperator(uint8_t aByte) {
  switch (aByte) {
    case 4: case 5: case 6: case 7: case 8: case 21: case 22: case 24: case 25: case 26: case 27: case 30: case 31:
      return true;
    default:
      return false;
  }
}

uint64_t HashOf(const uint8_t* aData, int32_t aLength) {
  uint64_t h = uint64_t(aLength);
  for (int32_t i = 0; i < aLength; ++i) h = (h * 2654435761ULL) ^ aData[i];
  return h;
}

int64_t SavingOf(int64_t aCount, int64_t aLength) { return (aCount - 1) * aLength - 3 * aCount; }

}  // namespace

std::vector<int32_t> CFF2TokenBoundaries(const QByteArray& aCharString) {
  const auto* p = reinterpret_cast<const uint8_t*>(aCharString.constData());
  const int32_t n = int32_t(aCharString.size());
  std::vector<int32_t> result{0};
  bool first = true;
  for (int32_t i = 0; i < n;) {
    const uint8_t b = p[i];
    if (b == 28) {
      i += 3;
    } else if (b >= 32 && b <= 246) {
      i += 1;
    } else if (b >= 247 && b <= 254) {
      i += 2;
    } else if (b == 255) {
      i += 5;
    } else if (b == 12) {
      i += 2;
      result.push_back(std::min(i, n));
      first = false;
    } else {
      i += 1;
      if (IsPathOperator(b)) {
        result.push_back(i);
        first = false;
      } else if (b == 15 && first) {
        // The vsindex the charstring opens with stays outside every subroutine.
        result[0] = i;
        first = false;
      }
    }
  }
  return result;
}

std::vector<QByteArray> CFF2ExtractSubroutines(std::vector<QByteArray>& aCharStrings) {
  const int32_t glyphs = int32_t(aCharStrings.size());
  auto boundaries = std::vector<std::vector<int32_t>>(size_t(glyphs));
  size_t totalBoundaries = 0;
  for (int32_t g = 0; g < glyphs; ++g) {
    boundaries[size_t(g)] = CFF2TokenBoundaries(aCharStrings[size_t(g)]);
    totalBoundaries += boundaries[size_t(g)].size();
  }
  // Every span of 1 to 15 whole tokens and 4 bytes or more, with its hash.
  auto forEachSpan = [&](auto&& aVisit) {
    for (int32_t g = 0; g < glyphs; ++g) {
      const std::vector<int32_t>& b = boundaries[size_t(g)];
      const auto* data = reinterpret_cast<const uint8_t*>(aCharStrings[size_t(g)].constData());
      for (size_t s = 0; s + 1 < b.size(); ++s)
        for (size_t j = 1; j <= 15 && s + j < b.size(); ++j) {
          const int32_t length = b[s + j] - b[s];
          if (length >= 4) aVisit(HashOf(data + b[s], length), g, b[s], length);
        }
    }
  };
  // A span whose hash no other span has stands alone in its group, which
  // gives no candidate: only the others are entered. The groups and their
  // order stay, at a fraction of the room.
  std::vector<TSubSeqEntry> entries;
  {
    TRepeatedHashes repeated(15 * totalBoundaries);
    forEachSpan([&](uint64_t aHash, int32_t, int32_t, int32_t) { repeated.Note(aHash); });
    entries.reserve(repeated.RepeatedCount());
    forEachSpan([&](uint64_t aHash, int32_t aGlyph, int32_t aStart, int32_t aLength) {
      if (repeated.Repeated(aHash)) entries.push_back({aHash, aGlyph, aStart, aLength});
    });
  }
  boundaries = {};
  if (entries.size() < 2) return {};
  std::sort(entries.begin(), entries.end(), [](const TSubSeqEntry& a, const TSubSeqEntry& b) {
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    if (a.Len != b.Len) return a.Len < b.Len;
    if (a.GlyphIdx != b.GlyphIdx) return a.GlyphIdx < b.GlyphIdx;
    return a.StartPos < b.StartPos;
  });

  auto bytesAt = [&](int32_t aGlyph, int32_t aStart) { return aCharStrings[size_t(aGlyph)].constData() + aStart; };
  std::vector<TCandidate> candidates;
  std::vector<TSubrOcc> occurrences;
  for (size_t groupStart = 0; groupStart < entries.size();) {
    size_t groupEnd = groupStart + 1;
    while (groupEnd < entries.size() && entries[groupEnd].Hash == entries[groupStart].Hash &&
           entries[groupEnd].Len == entries[groupStart].Len)
      ++groupEnd;
    if (groupEnd - groupStart >= 2) {
      for (size_t h = groupStart; h < groupEnd; ++h) {
        if (entries[h].GlyphIdx == -1) continue;
        const size_t first = occurrences.size();
        occurrences.push_back({entries[h].GlyphIdx, entries[h].StartPos});
        const int32_t length = entries[h].Len;
        const char* head = bytesAt(entries[h].GlyphIdx, entries[h].StartPos);
        for (size_t o = h + 1; o < groupEnd; ++o) {
          if (entries[o].GlyphIdx == -1) continue;
          if (std::equal(head, head + length, bytesAt(entries[o].GlyphIdx, entries[o].StartPos))) {
            occurrences.push_back({entries[o].GlyphIdx, entries[o].StartPos});
            entries[o].GlyphIdx = -1;
          }
        }
        const size_t count = occurrences.size() - first;
        const int64_t saving = SavingOf(int64_t(count), length);
        if (count >= 2 && saving > 0)
          candidates.push_back({saving, entries[h].GlyphIdx, entries[h].StartPos, length, uint32_t(first),
                                uint32_t(count)});
        else
          occurrences.resize(first);
      }
    }
    groupStart = groupEnd;
  }
  entries = {};
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.Saving > b.Saving; });

  auto masks = std::vector<std::vector<bool>>(size_t(glyphs));
  for (int32_t g = 0; g < glyphs; ++g) masks[size_t(g)].assign(size_t(aCharStrings[size_t(g)].size()), false);
  std::vector<int32_t> chosen;
  for (size_t c = 0; c < candidates.size(); ++c) {
    TCandidate& candidate = candidates[c];
    if (candidate.Saving < 1) break;
    const int32_t length = candidate.Len;
    // The survivors are written over the front of the candidate's own run.
    TSubrOcc* run = occurrences.data() + candidate.FirstOccurrence;
    uint32_t surviving = 0;
    for (uint32_t k = 0; k < candidate.Occurrences; ++k) {
      const TSubrOcc occ = run[k];
      const std::vector<bool>& mask = masks[size_t(occ.GlyphIdx)];
      bool free = true;
      for (int32_t i = occ.StartPos; i < occ.StartPos + length && free; ++i) free = !mask[size_t(i)];
      // Occurrences come by glyph and start, so only the last survivor can overlap.
      if (free && surviving > 0 && run[surviving - 1].GlyphIdx == occ.GlyphIdx &&
          occ.StartPos < run[surviving - 1].StartPos + length)
        free = false;
      if (free) run[surviving++] = occ;
    }
    if (surviving < 2 || SavingOf(int64_t(surviving), length) <= 0) continue;
    candidate.Occurrences = surviving;
    chosen.push_back(int32_t(c));
    for (uint32_t k = 0; k < surviving; ++k)
      std::fill(masks[size_t(run[k].GlyphIdx)].begin() + run[k].StartPos,
                masks[size_t(run[k].GlyphIdx)].begin() + run[k].StartPos + length, true);
  }
  if (chosen.empty()) return {};

  const int32_t bias = CFF2SubrBias(int32_t(chosen.size()));
  // The bodies are taken before any charstring is rewritten.
  std::vector<QByteArray> subroutines;
  subroutines.reserve(chosen.size());
  auto replacements = std::vector<std::vector<TGlyphReplacement>>(size_t(glyphs));
  for (size_t i = 0; i < chosen.size(); ++i) {
    const TCandidate& candidate = candidates[size_t(chosen[i])];
    subroutines.emplace_back(bytesAt(candidate.BodyGlyph, candidate.BodyStart), candidate.Len);
    const TSubrOcc* run = occurrences.data() + candidate.FirstOccurrence;
    for (uint32_t k = 0; k < candidate.Occurrences; ++k)
      replacements[size_t(run[k].GlyphIdx)].push_back({run[k].StartPos, candidate.Len, int32_t(i)});
  }
  for (int32_t g = 0; g < glyphs; ++g) {
    std::vector<TGlyphReplacement>& list = replacements[size_t(g)];
    if (list.empty()) continue;
    std::sort(list.begin(), list.end(),
              [](const TGlyphReplacement& a, const TGlyphReplacement& b) { return a.StartPos < b.StartPos; });
    const QByteArray& source = aCharStrings[size_t(g)];
    QByteArray rebuilt;
    int32_t at = 0;
    for (const TGlyphReplacement& r : list) {
      rebuilt.append(source.constData() + at, r.StartPos - at);
      CFF2WriteCharStringIntegerUnchecked(rebuilt, r.SubrIdx - bias);
      rebuilt.append(char(10));
      at = r.StartPos + r.Len;
    }
    rebuilt.append(source.constData() + at, source.size() - at);
    aCharStrings[size_t(g)] = std::move(rebuilt);
  }
  return subroutines;
}

}  // namespace qm
