// The byte forms of CFF2 tables and the subroutine extraction over
// hand-made charstrings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "tables/cff2.subroutines.h"
#include "tables/cff2.writing.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

QByteArray CharStringInteger(int32_t aValue) {
  QByteArray out;
  CFF2WriteCharStringInteger(out, aValue);
  return out;
}

// Numbers followed by an operator byte.
QByteArray Token(std::initializer_list<int32_t> aValues, int aOperator) {
  QByteArray out;
  for (int32_t v : aValues) CFF2WriteCharStringInteger(out, v);
  out.append(char(aOperator));
  return out;
}

// The extraction written plainly, to hold the real one to: every span of 1
// to 15 whole tokens and 4 bytes or more gathered by its bytes; the runs
// worth a call taken the most saving first (equal savings by hash, length
// and first occurrence), each keeping the occurrences no chosen run touched.
std::vector<QByteArray> PlainExtraction(std::vector<QByteArray>& aCharStrings) {
  using TPlace = std::pair<int, int>;  // glyph, start
  std::map<QByteArray, std::vector<TPlace>> spans;
  for (int g = 0; g < int(aCharStrings.size()); ++g) {
    const std::vector<int32_t> b = CFF2TokenBoundaries(aCharStrings[size_t(g)]);
    for (size_t s = 0; s < b.size(); ++s)
      for (size_t j = 1; j <= 15 && s + j < b.size(); ++j)
        if (b[s + j] - b[s] >= 4) spans[aCharStrings[size_t(g)].mid(b[s], b[s + j] - b[s])].push_back({g, b[s]});
  }
  struct TRun {
    int64_t Saving;
    uint64_t Hash;
    QByteArray Bytes;
    std::vector<TPlace> Places;
  };
  const auto saving = [](int64_t aCount, int64_t aLength) { return (aCount - 1) * aLength - 3 * aCount; };
  std::vector<TRun> runs;
  for (const auto& [bytes, places] : spans) {
    if (places.size() < 2 || saving(int64_t(places.size()), bytes.size()) <= 0) continue;
    uint64_t hash = uint64_t(bytes.size());
    for (const char c : bytes) hash = (hash * 2654435761ULL) ^ uint8_t(c);
    runs.push_back({saving(int64_t(places.size()), bytes.size()), hash, bytes, places});
  }
  std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) {
    if (a.Saving != b.Saving) return a.Saving > b.Saving;
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    if (a.Bytes.size() != b.Bytes.size()) return a.Bytes.size() < b.Bytes.size();
    return a.Places.front() < b.Places.front();
  });
  std::vector<std::vector<bool>> taken;
  for (const QByteArray& c : aCharStrings) taken.emplace_back(size_t(c.size()), false);
  std::vector<TRun> chosen;
  for (TRun& run : runs) {
    const int length = int(run.Bytes.size());
    std::vector<TPlace> kept;
    for (const TPlace& p : run.Places) {
      const auto& mask = taken[size_t(p.first)];
      if (std::any_of(mask.begin() + p.second, mask.begin() + p.second + length, [](bool t) { return t; })) continue;
      if (!kept.empty() && kept.back().first == p.first && p.second < kept.back().second + length) continue;
      kept.push_back(p);
    }
    if (kept.size() < 2 || saving(int64_t(kept.size()), length) <= 0) continue;
    for (const TPlace& p : kept)
      std::fill(taken[size_t(p.first)].begin() + p.second, taken[size_t(p.first)].begin() + p.second + length, true);
    run.Places = kept;
    chosen.push_back(run);
  }
  std::map<TPlace, std::pair<int, int>> calls;  // place: length, subroutine
  std::vector<QByteArray> subroutines;
  for (const TRun& run : chosen) {
    for (const TPlace& p : run.Places) calls[p] = {int(run.Bytes.size()), int(subroutines.size())};
    subroutines.push_back(run.Bytes);
  }
  const int bias = CFF2SubrBias(int32_t(subroutines.size()));
  std::vector<QByteArray> rebuilt(aCharStrings.size());
  std::vector<int> at(aCharStrings.size(), 0);
  for (const auto& [place, call] : calls) {
    const QByteArray& source = aCharStrings[size_t(place.first)];
    QByteArray& out = rebuilt[size_t(place.first)];
    out += source.mid(at[size_t(place.first)], place.second - at[size_t(place.first)]);
    CFF2WriteCharStringIntegerUnchecked(out, call.second - bias);
    out.append(char(10));
    at[size_t(place.first)] = place.second + call.first;
  }
  for (size_t g = 0; g < aCharStrings.size(); ++g)
    aCharStrings[g] = rebuilt[g] + aCharStrings[g].mid(at[g]);
  return subroutines;
}

}  // namespace

TEST(CFF2Numbers, CharStringIntegers) {
  const std::pair<int32_t, QByteArray> cases[] = {
      {0, Bytes({139})},           {-107, Bytes({32})},          {107, Bytes({246})},
      {108, Bytes({247, 0})},      {1131, Bytes({250, 255})},    {-108, Bytes({251, 0})},
      {-1131, Bytes({254, 255})},  {1132, Bytes({28, 4, 108})},  {-1132, Bytes({28, 0xFB, 0x94})},
      {32767, Bytes({28, 0x7F, 0xFF})}, {-32768, Bytes({28, 0x80, 0x00})},
  };
  for (const auto& [value, bytes] : cases) EXPECT_EQ(CharStringInteger(value), bytes) << value;
  for (int32_t value : {40000, 32768, -32769}) {
    try {
      CharStringInteger(value);
      ADD_FAILURE() << value << " was written";
    } catch (const ECFF2Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("CFF2: charstring value out of range: %1").arg(value));
    }
  }
}

TEST(CFF2Numbers, DictIntegersAndReals) {
  const std::pair<double, QByteArray> cases[] = {
      {80, Bytes({0x1D, 0x00, 0x00, 0x00, 0x50})},
      {-3, Bytes({0x1D, 0xFF, 0xFF, 0xFF, 0xFD})},
      {82.5, Bytes({0x1E, 0x82, 0xA5, 0xFF})},
      {0.5, Bytes({0x1E, 0x0A, 0x5F})},
      {-0.5, Bytes({0x1E, 0xE0, 0xA5, 0xFF})},
      {80.00000000000001, Bytes({0x1D, 0x00, 0x00, 0x00, 0x50})},  // within the tolerance of a whole number
      {1.0 / 3.0, Bytes({0x1E, 0x0A, 0x33, 0x33, 0x33, 0x33, 0xFF})},  // eight decimals at most
  };
  for (const auto& [value, bytes] : cases) {
    QByteArray out;
    CFF2WriteDictNumber(out, value);
    EXPECT_EQ(out, bytes) << value << ": " << Hex(out).toStdString();
  }
}

TEST(CFF2Index, OffSizeAndLayout) {
  EXPECT_EQ(CFF2IndexOffSize(55, 200), 1);
  EXPECT_EQ(CFF2IndexOffSize(56, 200), 2);
  EXPECT_EQ(CFF2IndexOffSize(65535 - 2 * 10, 10), 2);
  EXPECT_EQ(CFF2IndexOffSize(65536 - 2 * 10, 10), 3);
  QByteArray out;
  CFF2WriteIndex(out, {});
  EXPECT_EQ(out, Bytes({0, 0, 0, 0}));
  out.clear();
  CFF2WriteIndex(out, {Bytes({7, 8}), QByteArray(), Bytes({9})});
  EXPECT_EQ(out, Bytes({0, 0, 0, 3, 1, 1, 3, 3, 4, 7, 8, 9}));
  // 200 items of 55 bytes in all: one-byte offsets; one byte more needs two.
  std::vector<QByteArray> items(200);
  for (int i = 0; i < 55; ++i) items[size_t(i)] = Bytes({1});
  out.clear();
  CFF2WriteIndex(out, items);
  EXPECT_EQ(uint8_t(out[4]), 1);
  EXPECT_EQ(out.size(), 4 + 1 + 201 + 55);
  items[55] = Bytes({1});
  out.clear();
  CFF2WriteIndex(out, items);
  EXPECT_EQ(uint8_t(out[4]), 2);
  EXPECT_EQ(out.size(), 4 + 1 + 2 * 201 + 56);
}

TEST(CFF2Subroutines, BiasFollowsTheCount) {
  EXPECT_EQ(CFF2SubrBias(0), 107);
  EXPECT_EQ(CFF2SubrBias(1239), 107);
  EXPECT_EQ(CFF2SubrBias(1240), 1131);
  EXPECT_EQ(CFF2SubrBias(33899), 1131);
  EXPECT_EQ(CFF2SubrBias(33900), 32768);
}

TEST(CFF2Blends, OperandBatches) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> Operands;
    QByteArray Expected;
  };
  const int b = 139;  // the byte of 0
  const Case cases[] = {
      {"no regions", {{1, {}}, {2, {}}}, Bytes({b + 1, b + 2})},
      {"no delta", {{1, {0, 0}}, {2, {0, 0}}}, Bytes({b + 1, b + 2})},
      {"all vary", {{1, {3, 4}}, {2, {5, 6}}}, Bytes({b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 2, 16})},
      // Runs cost 3 + 2 + 2 = 7 against 3 + 6 + 2 = 11.
      {"the middle one varies", {{1, {0, 0}}, {2, {5, 6}}, {3, {0, 0}}},
       Bytes({b + 1, b + 2, b + 5, b + 6, b + 1, 16, b + 3})},
      // Two runs of one with one region: 3 + 2 + 4 = 9 against 3 + 3 + 2 = 8.
      {"two runs cost more than one blend", {{1, {7}}, {2, {0}}, {3, {8}}},
       Bytes({b + 1, b + 2, b + 3, b + 7, b + 0, b + 8, b + 3, 16})},
  };
  for (const Case& c : cases) {
    TCFF2OperandBatch batch;
    for (const auto& [value, deltas] : c.Operands) batch.Add(value, deltas);
    QByteArray out;
    batch.Flush(out);
    EXPECT_EQ(out, c.Expected) << c.Name << ": " << Hex(out).toStdString();
  }
}

TEST(CFF2Blends, ManyRegionsSplitTheBlendWithinTheStack) {
  // Six varying operands of 100 regions each need 6 * 101 + 1 = 607 entries.
  TCFF2OperandBatch batch;
  for (int i = 0; i < 6; ++i) batch.Add(i, std::vector<int32_t>(100, 1));
  QByteArray out;
  batch.Flush(out);
  // Every byte is a one-byte number but the blend operators, whose count is
  // the byte before them: replay the stack.
  int stack = 0, maxDepth = 0, blends = 0;
  for (int i = 0; i < out.size(); ++i) {
    const uint8_t v = uint8_t(out[i]);
    if (v == 16) {
      const int count = int(uint8_t(out[i - 1])) - 139;
      stack -= count * 100 + 1;
      ++blends;
      continue;
    }
    ++stack;
    maxDepth = std::max(maxDepth, stack);
  }
  EXPECT_GE(blends, 2);
  EXPECT_LE(maxDepth, kCFF2MaxStack);
  EXPECT_EQ(stack, 6);
  // One region more than the stack can carry for a single operand.
  TCFF2OperandBatch tooMany;
  tooMany.Add(1, std::vector<int32_t>(kCFF2MaxStack, 1));
  QByteArray ignored;
  EXPECT_THROW(tooMany.Flush(ignored), ECFF2Exception);
}

TEST(CFF2Subroutines, TokensEndWithPathOperators) {
  const QByteArray cs = Token({1}, 15) + Token({1, 2}, 5) + Token({3, 4, 5, 6, 7, 8, 2}, 16) + Token({}, 8) +
                        Token({1}, 4);
  // The leading vsindex stays before the first boundary; blend belongs to its curve.
  EXPECT_EQ(CFF2TokenBoundaries(cs), (std::vector<int32_t>{2, 5, 14, 16}));
}

TEST(CFF2Subroutines, WhatIsWorthACall) {
  const QByteArray t8 = Token({200, 300, 400, 5}, 8);  // 8 bytes
  const QByteArray t6 = Token({200, 300, 5}, 8);       // 6 bytes
  const QByteArray t4 = Token({200, 5}, 5);            // 4 bytes
  ASSERT_EQ(t8.size(), 8);
  ASSERT_EQ(t6.size(), 6);
  ASSERT_EQ(t4.size(), 4);
  struct Case {
    const char* Name;
    QByteArray Token;
    int Uses;
    bool Extracted;
  };
  const Case cases[] = {{"8 bytes twice", t8, 2, true},  {"6 bytes twice", t6, 2, false},
                        {"4 bytes 3 times", t4, 3, false}, {"4 bytes 4 times", t4, 4, false},
                        {"4 bytes 5 times", t4, 5, true}};
  for (const Case& c : cases) {
    std::vector<QByteArray> charStrings(size_t(c.Uses), c.Token);
    charStrings.push_back(Token({9}, 4));
    const std::vector<QByteArray> subrs = CFF2ExtractSubroutines(charStrings);
    if (!c.Extracted) {
      EXPECT_TRUE(subrs.empty()) << c.Name;
      EXPECT_EQ(charStrings[0], c.Token) << c.Name;
      continue;
    }
    ASSERT_EQ(subrs.size(), 1u) << c.Name;
    EXPECT_EQ(subrs[0], c.Token) << c.Name;
    // Subroutine 0 minus the bias 107 is the single byte 32.
    for (int i = 0; i < c.Uses; ++i) EXPECT_EQ(charStrings[size_t(i)], Bytes({32, 10})) << c.Name;
    EXPECT_EQ(charStrings.back(), Token({9}, 4));
  }
}

TEST(CFF2Subroutines, OverlappingOccurrencesAndTheLeadingVsindex) {
  const QByteArray t = Token({200, 300, 400, 5}, 8);
  // Three equal tokens: the pair occurs twice but overlaps itself, so the
  // single token, used three times, wins.
  std::vector<QByteArray> charStrings{t + t + t};
  std::vector<QByteArray> subrs = CFF2ExtractSubroutines(charStrings);
  ASSERT_EQ(subrs.size(), 1u);
  EXPECT_EQ(subrs[0], t);
  EXPECT_EQ(charStrings[0], Bytes({32, 10, 32, 10, 32, 10}));

  charStrings = {Token({1}, 15) + t, t};
  subrs = CFF2ExtractSubroutines(charStrings);
  ASSERT_EQ(subrs.size(), 1u);
  EXPECT_EQ(subrs[0], t);
  EXPECT_EQ(charStrings[0], Bytes({140, 15, 32, 10}));
  EXPECT_EQ(charStrings[1], Bytes({32, 10}));

  // Nothing shared: nothing changes.
  charStrings = {Token({1, 2}, 5), Token({3, 4}, 5)};
  EXPECT_TRUE(CFF2ExtractSubroutines(charStrings).empty());
  EXPECT_EQ(charStrings[1], Token({3, 4}, 5));
}

TEST(CFF2Subroutines, ALaterCandidateKeepsOnlyTheBytesLeftFree) {
  const QByteArray a = Token({200, 300, 400, 5}, 8);
  const QByteArray b = Token({500, 600, 700, 5}, 8);
  // Three glyphs draw a then b, more draw b alone: a-and-b saves most and
  // takes those three glyphs whole; b keeps the glyphs it has alone (a call
  // when there are two of them, none for one), and a, left without a free
  // occurrence, is dropped.
  struct Case {
    const char* Name;
    int BAlone;
    size_t Subroutines;
  };
  for (const Case& c : {Case{"b alone twice", 2, 2}, Case{"b alone once", 1, 1}}) {
    std::vector<QByteArray> charStrings(3, a + b);
    for (int i = 0; i < c.BAlone; ++i) charStrings.push_back(b);
    const std::vector<QByteArray> subrs = CFF2ExtractSubroutines(charStrings);
    ASSERT_EQ(subrs.size(), c.Subroutines) << c.Name;
    EXPECT_EQ(subrs[0], a + b) << c.Name;
    for (int g = 0; g < 3; ++g) EXPECT_EQ(charStrings[size_t(g)], Bytes({32, 10})) << c.Name;
    if (c.Subroutines == 2) {
      EXPECT_EQ(subrs[1], b) << c.Name;
    }
    for (size_t g = 3; g < charStrings.size(); ++g)
      EXPECT_EQ(charStrings[g], c.Subroutines == 2 ? Bytes({33, 10}) : b) << c.Name;
  }
}

// Charstrings of a few tokens drawn at random (a fixed seed), so that runs
// recur within and across glyphs, past 15 tokens, overlapping, at equal
// savings, after a leading vsindex and in whole copied glyphs: the search
// chooses and writes what the plain extraction does.
TEST(CFF2Subroutines, TheSearchMatchesThePlainExtraction) {
  struct Case {
    const char* Name;
    int Tokens;  // in the font's alphabet
    int MostPerGlyph;
    int Fonts;
  };
  const Case cases[] = {{"two tokens, long glyphs", 2, 300, 20},
                        {"a dozen tokens", 12, 60, 60},
                        {"one token", 1, 100, 10}};
  std::mt19937 random(159);
  const int operators[] = {5, 6, 7, 8, 4, 21, 22, 24, 30, 31};
  for (const Case& c : cases) {
    int withSubroutines = 0;
    for (int font = 0; font < c.Fonts; ++font) {
      std::vector<QByteArray> alphabet;
      for (int t = 0; t < c.Tokens; ++t) {
        QByteArray token;
        for (int k = int(random() % 5); k > 0; --k) CFF2WriteCharStringInteger(token, int(random() % 2000) - 1000);
        // Now and then a blend, which joins the path operator after it.
        if (random() % 4 == 0) token += Token({int(random() % 3), 1}, 16);
        token.append(char(operators[random() % 10]));
        alphabet.push_back(token);
      }
      std::vector<QByteArray> charStrings;
      for (int g = int(1 + random() % 30); g > 0; --g) {
        QByteArray charString;
        if (random() % 4 == 0) charString = Token({int(random() % 3)}, 15);
        for (int k = int(random() % uint32_t(c.MostPerGlyph)); k > 0; --k) charString += alphabet[random() % alphabet.size()];
        if (!charStrings.empty() && random() % 5 == 0) charString = charStrings[random() % charStrings.size()];
        charStrings.push_back(charString);
      }
      std::vector<QByteArray> plain = charStrings;
      const std::vector<QByteArray> expected = PlainExtraction(plain);
      const std::vector<QByteArray> subrs = CFF2ExtractSubroutines(charStrings);
      ASSERT_EQ(subrs, expected) << c.Name << ", font " << font;
      ASSERT_EQ(charStrings, plain) << c.Name << ", font " << font;
      if (!subrs.empty()) ++withSubroutines;
    }
    EXPECT_GT(withSubroutines, c.Fonts / 2) << c.Name;
  }
}
