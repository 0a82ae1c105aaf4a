#include "tables/cff2.subroutines.h"

#include <algorithm>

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

struct TCandidate {
  QByteArray Body;
  std::vector<TSubrOcc> Occurrences;
  int64_t Saving = 0;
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
  std::vector<TSubSeqEntry> entries;
  entries.reserve(15 * totalBoundaries + 1024);
  for (int32_t g = 0; g < glyphs; ++g) {
    const std::vector<int32_t>& b = boundaries[size_t(g)];
    const auto* data = reinterpret_cast<const uint8_t*>(aCharStrings[size_t(g)].constData());
    for (size_t s = 0; s + 1 < b.size(); ++s)
      for (size_t j = 1; j <= 15 && s + j < b.size(); ++j) {
        const int32_t length = b[s + j] - b[s];
        if (length < 4) continue;
        entries.push_back({HashOf(data + b[s], length), g, b[s], length});
      }
  }
  if (entries.size() < 2) return {};
  std::sort(entries.begin(), entries.end(), [](const TSubSeqEntry& a, const TSubSeqEntry& b) {
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    if (a.Len != b.Len) return a.Len < b.Len;
    if (a.GlyphIdx != b.GlyphIdx) return a.GlyphIdx < b.GlyphIdx;
    return a.StartPos < b.StartPos;
  });

  auto bytesOf = [&](const TSubSeqEntry& e) { return aCharStrings[size_t(e.GlyphIdx)].constData() + e.StartPos; };
  std::vector<TCandidate> candidates;
  for (size_t groupStart = 0; groupStart < entries.size();) {
    size_t groupEnd = groupStart + 1;
    while (groupEnd < entries.size() && entries[groupEnd].Hash == entries[groupStart].Hash &&
           entries[groupEnd].Len == entries[groupStart].Len)
      ++groupEnd;
    if (groupEnd - groupStart >= 2) {
      for (size_t h = groupStart; h < groupEnd; ++h) {
        if (entries[h].GlyphIdx == -1) continue;
        TCandidate candidate;
        candidate.Occurrences.push_back({entries[h].GlyphIdx, entries[h].StartPos});
        const int32_t length = entries[h].Len;
        const char* head = bytesOf(entries[h]);
        for (size_t o = h + 1; o < groupEnd; ++o) {
          if (entries[o].GlyphIdx == -1) continue;
          if (std::equal(head, head + length, bytesOf(entries[o]))) {
            candidate.Occurrences.push_back({entries[o].GlyphIdx, entries[o].StartPos});
            entries[o].GlyphIdx = -1;
          }
        }
        candidate.Saving = SavingOf(int64_t(candidate.Occurrences.size()), length);
        if (candidate.Occurrences.size() >= 2 && candidate.Saving > 0) {
          candidate.Body = QByteArray(head, length);
          candidates.push_back(std::move(candidate));
        }
      }
    }
    groupStart = groupEnd;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.Saving > b.Saving; });

  auto masks = std::vector<std::vector<bool>>(size_t(glyphs));
  for (int32_t g = 0; g < glyphs; ++g) masks[size_t(g)].assign(size_t(aCharStrings[size_t(g)].size()), false);
  std::vector<int32_t> chosen;
  for (size_t c = 0; c < candidates.size(); ++c) {
    TCandidate& candidate = candidates[c];
    if (candidate.Saving < 1) break;
    const int32_t length = int32_t(candidate.Body.size());
    std::vector<TSubrOcc> surviving;
    for (const TSubrOcc& occ : candidate.Occurrences) {
      const std::vector<bool>& mask = masks[size_t(occ.GlyphIdx)];
      bool free = true;
      for (int32_t i = occ.StartPos; i < occ.StartPos + length && free; ++i) free = !mask[size_t(i)];
      // Occurrences come by glyph and start, so only the last survivor can overlap.
      if (free && !surviving.empty() && surviving.back().GlyphIdx == occ.GlyphIdx &&
          occ.StartPos < surviving.back().StartPos + length)
        free = false;
      if (free) surviving.push_back(occ);
    }
    if (surviving.size() < 2 || SavingOf(int64_t(surviving.size()), length) <= 0) continue;
    candidate.Occurrences = std::move(surviving);
    chosen.push_back(int32_t(c));
    for (const TSubrOcc& occ : candidate.Occurrences)
      std::fill(masks[size_t(occ.GlyphIdx)].begin() + occ.StartPos,
                masks[size_t(occ.GlyphIdx)].begin() + occ.StartPos + length, true);
  }
  if (chosen.empty()) return {};

  const int32_t bias = CFF2SubrBias(int32_t(chosen.size()));
  std::vector<QByteArray> subroutines;
  auto replacements = std::vector<std::vector<TGlyphReplacement>>(size_t(glyphs));
  for (size_t i = 0; i < chosen.size(); ++i) {
    const TCandidate& candidate = candidates[size_t(chosen[i])];
    subroutines.push_back(candidate.Body);
    for (const TSubrOcc& occ : candidate.Occurrences)
      replacements[size_t(occ.GlyphIdx)].push_back({occ.StartPos, int32_t(candidate.Body.size()), int32_t(i)});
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
