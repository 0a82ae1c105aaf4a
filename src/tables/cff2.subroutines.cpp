#include "tables/cff2.subroutines.h"

#include <algorithm>
#include <cstring>

#include "tables/cff2.writing.h"

namespace qm {

namespace {

// A span is 1 to 15 whole tokens and 4 bytes or more.
constexpr int32_t kMaxSpanTokens = 15;
constexpr int32_t kMinSpanBytes = 4;

struct TSubrOcc {
  int32_t GlyphIdx = 0;
  int32_t StartPos = 0;
};

struct TGlyphReplacement {
  int32_t StartPos = 0;
  int32_t Len = 0;
  int32_t SubrIdx = 0;
};

// A byte run that recurs and is worth a call: its occurrences are Count
// spans from First on in the sorted spans, and Head, the first of them in
// the font, names its bytes (the charstrings keep their bytes until the
// calls are written). Once chosen, First and Count name its surviving
// occurrences instead.
struct TCandidate {
  int64_t Saving = 0;
  uint64_t Hash = 0;
  int32_t Len = 0;
  int32_t Head = 0;
  int32_t First = 0;
  int32_t Count = 0;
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

// The tokens of all charstrings in one row, glyph after glyph, each glyph's
// closed by a slot of its own; a span is named by the slot it starts at.
// Tokens are cut from the bytes alone, so two spans hold equal bytes when
// they hold equal tokens: equal tokens share an id, and a closing slot has
// a negative id no other slot has, so no comparison runs past a glyph. The
// room is a few integers a token however much repeats: a list of every
// repeating span with its place took about fifteen entries a token.
struct TTokenRow {
  explicit TTokenRow(const std::vector<QByteArray>& aCharStrings) {
    const size_t glyphs = aCharStrings.size();
    Data.reserve(glyphs);
    GlyphFirst.reserve(glyphs + 1);
    for (size_t g = 0; g < glyphs; ++g) {
      Data.push_back(reinterpret_cast<const uint8_t*>(aCharStrings[g].constData()));
      GlyphFirst.push_back(int32_t(Start.size()));
      const std::vector<int32_t> boundaries = CFF2TokenBoundaries(aCharStrings[g]);
      Start.insert(Start.end(), boundaries.begin(), boundaries.end());
    }
    GlyphFirst.push_back(int32_t(Start.size()));
    NameTokens();
  }

  int32_t GlyphOf(int32_t aSlot) const {
    return int32_t(std::upper_bound(GlyphFirst.begin(), GlyphFirst.end(), aSlot) - GlyphFirst.begin()) - 1;
  }
  bool Closing(int32_t aSlot, int32_t aGlyph) const { return aSlot + 1 == GlyphFirst[size_t(aGlyph) + 1]; }
  const uint8_t* Bytes(int32_t aSlot, int32_t aGlyph) const { return Data[size_t(aGlyph)] + Start[size_t(aSlot)]; }
  int32_t Length(int32_t aSlot, int32_t aTokens) const {
    return Start[size_t(aSlot + aTokens)] - Start[size_t(aSlot)];
  }

  // Where each glyph's bytes are.
  std::vector<const uint8_t*> Data;
  // The byte where the slot's token starts in its charstring; for a closing
  // slot, the end of the glyph's last token.
  std::vector<int32_t> Start;
  // The first slot of each glyph, then the row's size.
  std::vector<int32_t> GlyphFirst;
  std::vector<int32_t> Id;

 private:
  // Ids by a sort of the tokens on their length and bytes.
  void NameTokens() {
    struct TToken {
      int32_t Slot;
      int32_t Glyph;
    };
    std::vector<TToken> tokens;
    tokens.reserve(Start.size() - (GlyphFirst.size() - 1));
    for (int32_t g = 0; g + 1 < int32_t(GlyphFirst.size()); ++g)
      for (int32_t slot = GlyphFirst[size_t(g)]; !Closing(slot, g); ++slot) tokens.push_back({slot, g});
    auto compare = [&](const TToken& a, const TToken& b) {
      const int32_t la = Length(a.Slot, 1), lb = Length(b.Slot, 1);
      if (la != lb) return la < lb ? -1 : 1;
      return std::memcmp(Bytes(a.Slot, a.Glyph), Bytes(b.Slot, b.Glyph), size_t(la));
    };
    std::sort(tokens.begin(), tokens.end(), [&](const TToken& a, const TToken& b) { return compare(a, b) < 0; });
    Id.assign(Start.size(), 0);
    int32_t id = -1;
    for (size_t t = 0; t < tokens.size(); ++t) {
      if (t == 0 || compare(tokens[t - 1], tokens[t]) != 0) ++id;
      Id[size_t(tokens[t].Slot)] = id;
    }
    for (size_t g = 1; g < GlyphFirst.size(); ++g) Id[size_t(GlyphFirst[g] - 1)] = -int32_t(g);
  }
};

// The recurring spans worth a call, each with its occurrences: the token
// slots sorted on their next 15 tokens (aSorted), so the spans of j equal
// tokens lie side by side, and for each the tokens it shares with the one
// before. A run of two or more sharing j tokens is one byte run and all its
// occurrences.
std::vector<TCandidate> FindCandidates(const TTokenRow& aRow, std::vector<int32_t>& aSorted) {
  const std::vector<int32_t>& id = aRow.Id;
  aSorted.clear();
  for (int32_t slot = 0; slot < int32_t(id.size()); ++slot)
    if (id[size_t(slot)] >= 0) aSorted.push_back(slot);
  // A closing slot ends every comparison: no other slot has its id.
  std::sort(aSorted.begin(), aSorted.end(), [&](int32_t a, int32_t b) {
    if (a == b) return false;
    for (int32_t i = 0; i < kMaxSpanTokens; ++i)
      if (id[size_t(a + i)] != id[size_t(b + i)]) return id[size_t(a + i)] < id[size_t(b + i)];
    return false;
  });
  const int32_t n = int32_t(aSorted.size());
  std::vector<uint8_t> shared(size_t(n), 0);
  for (int32_t i = 1; i < n; ++i) {
    const int32_t a = aSorted[size_t(i - 1)], b = aSorted[size_t(i)];
    uint8_t depth = 0;
    while (depth < kMaxSpanTokens && id[size_t(a + depth)] == id[size_t(b + depth)]) ++depth;
    shared[size_t(i)] = depth;
  }
  std::vector<TCandidate> candidates;
  for (int32_t tokens = 1; tokens <= kMaxSpanTokens; ++tokens)
    for (int32_t i = 0; i < n;) {
      int32_t end = i + 1;
      while (end < n && shared[size_t(end)] >= tokens) ++end;
      const int32_t count = end - i;
      if (count >= 2) {
        const int32_t length = aRow.Length(aSorted[size_t(i)], tokens);
        const int64_t saving = SavingOf(count, length);
        if (length >= kMinSpanBytes && saving > 0) {
          const int32_t head = *std::min_element(aSorted.begin() + i, aSorted.begin() + end);
          const uint64_t hash = HashOf(aRow.Bytes(head, aRow.GlyphOf(head)), length);
          candidates.push_back({saving, hash, length, head, i, count});
        }
      }
      i = end;
    }
  return candidates;
}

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
  TTokenRow row(aCharStrings);
  std::vector<int32_t> sorted;
  std::vector<TCandidate> candidates = FindCandidates(row, sorted);
  row.Id = {};
  // The most saving first; among equal savings by hash, length and the
  // place of the first occurrence, so the choice does not hang on the order
  // the search found them in.
  std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    if (a.Saving != b.Saving) return a.Saving > b.Saving;
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    if (a.Len != b.Len) return a.Len < b.Len;
    return a.Head < b.Head;
  });

  auto masks = std::vector<std::vector<bool>>(size_t(glyphs));
  for (int32_t g = 0; g < glyphs; ++g) masks[size_t(g)].assign(size_t(aCharStrings[size_t(g)].size()), false);
  std::vector<int32_t> chosen;
  std::vector<TSubrOcc> survivors;
  std::vector<int32_t> run;
  for (size_t c = 0; c < candidates.size(); ++c) {
    TCandidate& candidate = candidates[c];
    const int32_t length = candidate.Len;
    run.assign(sorted.begin() + candidate.First, sorted.begin() + candidate.First + candidate.Count);
    std::sort(run.begin(), run.end());
    const size_t first = survivors.size();
    for (const int32_t slot : run) {
      const TSubrOcc occ{row.GlyphOf(slot), row.Start[size_t(slot)]};
      const std::vector<bool>& mask = masks[size_t(occ.GlyphIdx)];
      bool free = true;
      for (int32_t i = occ.StartPos; i < occ.StartPos + length && free; ++i) free = !mask[size_t(i)];
      // Occurrences come by glyph and start, so only the last survivor can overlap.
      if (free && survivors.size() > first && survivors.back().GlyphIdx == occ.GlyphIdx &&
          occ.StartPos < survivors.back().StartPos + length)
        free = false;
      if (free) survivors.push_back(occ);
    }
    const size_t surviving = survivors.size() - first;
    if (surviving < 2 || SavingOf(int64_t(surviving), length) <= 0) {
      survivors.resize(first);
      continue;
    }
    candidate.First = int32_t(first);
    candidate.Count = int32_t(surviving);
    chosen.push_back(int32_t(c));
    for (size_t k = first; k < survivors.size(); ++k)
      std::fill(masks[size_t(survivors[k].GlyphIdx)].begin() + survivors[k].StartPos,
                masks[size_t(survivors[k].GlyphIdx)].begin() + survivors[k].StartPos + length, true);
  }
  if (chosen.empty()) return {};
  sorted = {};

  const int32_t bias = CFF2SubrBias(int32_t(chosen.size()));
  // The bodies are taken before any charstring is rewritten.
  std::vector<QByteArray> subroutines;
  subroutines.reserve(chosen.size());
  auto replacements = std::vector<std::vector<TGlyphReplacement>>(size_t(glyphs));
  for (size_t i = 0; i < chosen.size(); ++i) {
    const TCandidate& candidate = candidates[size_t(chosen[i])];
    subroutines.emplace_back(reinterpret_cast<const char*>(row.Bytes(candidate.Head, row.GlyphOf(candidate.Head))),
                             candidate.Len);
    for (int32_t k = candidate.First; k < candidate.First + candidate.Count; ++k)
      replacements[size_t(survivors[size_t(k)].GlyphIdx)].push_back(
          {survivors[size_t(k)].StartPos, candidate.Len, int32_t(i)});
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
