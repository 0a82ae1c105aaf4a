// The normalizer against a font of chosen characters: decomposition of what
// the font lacks, canonical order of marks in short runs, recomposition,
// the grapheme joiner, space and hyphen fallbacks, variation sequences,
// Hangul and the Indic exceptions; and the Unicode data under it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "shaping/shaping.normalizer.h"
#include "shaping/shaping.normalizer.ucd.h"

using namespace qm;

namespace {

// Glyph number n + 1 for the n-th listed code point.
class TFakeFont : public IShaperNormalizeFont {
 public:
  // Numbers start at 1 because 0 means "no glyph" in both lookups below. A code point listed twice
  // would keep its later number. Most cases need no variation sequences, hence the empty default.
  TFakeFont(std::vector<int32_t> aCodePoints, std::map<std::pair<int32_t, int32_t>, int32_t> aVariations = {})
      : fVariations(std::move(aVariations)) {
    for (size_t i = 0; i < aCodePoints.size(); ++i) fGlyphs[aCodePoints[i]] = int32_t(i) + 1;
  }
  // On a miss the glyph is set to 0 as well as false being returned, so no number from an earlier
  // call is left in the caller's variable.
  bool NominalGlyph(int32_t aCodePoint, int32_t& aGlyph) override {
    const auto it = fGlyphs.find(aCodePoint);
    aGlyph = it == fGlyphs.end() ? 0 : it->second;
    return aGlyph != 0;
  }
  // Looks up the pair of character and selector as a whole. A selector that has a nominal glyph of
  // its own does not make its sequences known here.
  bool VariationGlyph(int32_t aCodePoint, int32_t aSelector, int32_t& aGlyph) override {
    const auto it = fVariations.find({aCodePoint, aSelector});
    aGlyph = it == fVariations.end() ? 0 : it->second;
    return aGlyph != 0;
  }

 private:
  std::map<int32_t, int32_t> fGlyphs;
  std::map<std::pair<int32_t, int32_t>, int32_t> fVariations;
};

// "cp:glyph" per output character (hex code point), then "->" and the destinations.
QString DescribeNormalized(const TShaperNormalizeResult& aResult) {
  QStringList chars, destinations;
  // Code points are padded to four hex digits, so 'e' with glyph 1 reads "0065:1". A glyph of 0
  // marks a character the font cannot show.
  for (const TShaperNormalizedChar& c : aResult.Chars)
    chars << QStringLiteral("%1:%2").arg(c.CodePoint, 4, 16, QLatin1Char('0')).arg(c.Glyph).toUpper();
  for (int32_t d : aResult.Destinations) destinations << QString::number(d);
  // With no characters both joined lists are empty and only the arrow with its spaces is left,
  // which is what the "empty" case expects.
  return chars.join(QLatin1Char(' ')) + QStringLiteral(" -> ") + destinations.join(QLatin1Char(','));
}

}  // namespace

// Each case gets its own small font, so that what the font has or lacks decides between splitting,
// joining and keeping.
TEST(Normalizer, AgainstTheFont) {
  struct Case {
    const char* Name;
    TShaperNormalization Mode;
    // The order counts: the position in this list gives the glyph number seen in Expected. In
    // "e-acute kept" U+00E9 is listed third and so prints as 00E9:3.
    std::vector<int32_t> Font;
    std::vector<int32_t> Input;
    // After the arrow stands one index per input character: the output character it ended in.
    // Joined characters share an index, and a split one points to its first part.
    const char* Expected;
  };
  const auto D = TShaperNormalization::snDefault;
  const auto I = TShaperNormalization::snIndic;
  // "e-acute + dot below" runs through all the steps: U+00E9 splits into e and acute, the dot
  // below (class 220) moves before the acute (230), and e with the dot joins into U+1EB9, glyph 1.
  // The acute stays as glyph 2. Both inputs point to 0, since the e of the first and the dot of
  // the second ended there.
  const Case cases[] = {
      {"e-acute split", D, {'e', 0x0301}, {0x00E9}, "0065:1 0301:2 -> 0"},
      {"e-acute kept", D, {'e', 0x0301, 0x00E9}, {0x00E9}, "00E9:3 -> 0"},
      {"e + acute joined", D, {'e', 0x0301, 0x00E9}, {'e', 0x0301}, "00E9:3 -> 0,0"},
      {"e + acute without the composite", D, {'e', 0x0301}, {'e', 0x0301}, "0065:1 0301:2 -> 0,1"},
      {"marks into canonical order", D, {'a', 0x0301, 0x0323}, {'a', 0x0301, 0x0323},
       "0061:1 0323:3 0301:2 -> 0,2,1"},
      {"marks in order stay", D, {'a', 0x0301, 0x0323}, {'a', 0x0323, 0x0301, 'a'},
       "0061:1 0323:3 0301:2 0061:1 -> 0,1,2,3"},
      {"a conjunct with its sign stays", I, {0x0915, 0x094D, 0x0937, 0x093F}, {0x0915, 0x094D, 0x0937, 0x093F},
       "0915:1 094D:2 0937:3 093F:4 -> 0,1,2,3"},
      {"e-acute + dot below", D, {0x1EB9, 0x0301, 'e', 0x0323}, {0x00E9, 0x0323}, "1EB9:1 0301:2 -> 0,0"},
      // A mark of a lower class between them does not block the join.
      {"acute joins across dot below", D, {'a', 0x0323, 0x0301, 0x00E1}, {'a', 0x0323, 0x0301},
       "00E1:4 0323:2 -> 0,1,0"},
      {"grapheme joiner after 230 before 220 stays", D, {'a', 0x0301, 0x0323, 0x034F}, {'a', 0x0301, 0x034F, 0x0323},
       "0061:1 0301:2 034F:4 0323:3 -> 0,1,2,3"},
      {"em space falls back", D, {' '}, {0x2003}, "2003:1 -> 0"},
      {"ogham space mark has no fallback", D, {' '}, {0x1680}, "1680:0 -> 0"},
      {"no space glyph, no fallback", D, {'a'}, {0x2003}, "2003:0 -> 0"},
      {"non-breaking hyphen", D, {0x2010}, {0x2011}, "2011:1 -> 0"},
      {"hangul into jamo", D, {0x1100, 0x1161, 0x11A8}, {0xAC01}, "1100:1 1161:2 11A8:3 -> 0"},
      {"hangul into LV and T", D, {0xAC00, 0x11A8}, {0xAC01}, "AC00:1 11A8:2 -> 0"},
      {"jamo joined", D, {0x1100, 0x1161, 0xAC00}, {0x1100, 0x1161}, "1100:1 1161:2 -> 0,1"},
      {"rra split by default", D, {0x0930, 0x093C}, {0x0931}, "0930:1 093C:2 -> 0"},
      {"rra kept in Indic", I, {0x0930, 0x093C}, {0x0931}, "0931:0 -> 0"},
      {"yya joined in Indic", I, {0x09AF, 0x09BC, 0x09DF}, {0x09AF, 0x09BC}, "09DF:3 -> 0,0"},
      {"missing with missing parts", D, {'a'}, {0x00E9}, "00E9:0 -> 0"},
      {"empty", D, {'a'}, {}, " -> "},
      {"leading mark", D, {0x0301, 'a'}, {0x0301, 'a'}, "0301:1 0061:2 -> 0,1"},
  };
  for (const Case& c : cases) {
    TFakeFont font(c.Font);
    // Compared as std::string so that a failure prints readable text, with the case's name after
    // it.
    EXPECT_EQ(DescribeNormalized(NormalizeCodePoints(c.Mode, c.Input, font)).toStdString(), c.Expected) << c.Name;
  }
}

TEST(Normalizer, SpaceFallbackAndTheJoinersVisibility) {
  TFakeFont font({' ', 'a', 0x0301, 0x0323, 0x034F});
  const TShaperNormalizeResult em = NormalizeCodePoints(TShaperNormalization::snDefault, {0x2003}, font);
  ASSERT_EQ(em.Chars.size(), 1u);
  EXPECT_EQ(em.Chars[0].SpaceFallback, TShaperSpaceType::sstEm);
  const TShaperNormalizeResult plain = NormalizeCodePoints(TShaperNormalization::snDefault, {' '}, font);
  // A space with its own glyph is not a fallback, so the field tells that a substitute was used,
  // not that the character is a space.
  EXPECT_EQ(plain.Chars[0].SpaceFallback, TShaperSpaceType::sstNotSpace);

  // Hidden characters are told as such whether the run is kept as it is or
  // goes through every step (here for the missing 'b').
  TFakeFont tag({'a', 0xE0041});
  for (const std::vector<int32_t>& input :
       {std::vector<int32_t>{'a', 0xE0041, 'a'}, std::vector<int32_t>{'a', 0xE0041, 'b'}}) {
    const TShaperNormalizeResult r = NormalizeCodePoints(TShaperNormalization::snDefault, input, tag);
    ASSERT_EQ(r.Chars.size(), 3u);
    EXPECT_FALSE(r.Chars[0].Hidden);
    // The tag character is hidden although the font has a glyph for it. The third input character
    // is printed to tell the two runs apart.
    EXPECT_TRUE(r.Chars[1].Hidden) << input[2];
  }

  struct Case {
    int32_t Before, After;
    bool Hidden;
  };
  // The joiner stays hidden where it held back a reordering: acute (230) before dot below (220)
  // would otherwise be swapped. With 220 before 230 the marks are in order anyway, so it changed
  // nothing and is not hidden.
  for (const Case& c : {Case{0x0301, 0x0323, true}, Case{0x0323, 0x0301, false}}) {
    const TShaperNormalizeResult r =
        NormalizeCodePoints(TShaperNormalization::snDefault, {'a', c.Before, 0x034F, c.After}, font);
    // The font has no composite of a with either mark, so nothing joins and the joiner is still at
    // index 2.
    ASSERT_EQ(r.Chars.size(), 4u);
    EXPECT_EQ(r.Chars[2].CodePoint, 0x034F);
    EXPECT_EQ(r.Chars[2].Hidden, c.Hidden) << std::hex << c.Before;
  }
}

// Checks both sides of the limit: a run of 32 marks is sorted, one of 33 is left as typed.
TEST(Normalizer, OnlyShortRunsOfMarksAreReordered) {
  TFakeFont font({'a', 0x0301, 0x0323});
  for (const size_t length : {size_t(32), size_t(33)}) {
    std::vector<int32_t> input{'a'};
    // Acute and dot below alternate, starting with the acute, so that sorting has to move marks
    // across the whole run.
    for (size_t i = 0; i < length; ++i) input.push_back(i % 2 ? 0x0323 : 0x0301);
    const TShaperNormalizeResult r = NormalizeCodePoints(TShaperNormalization::snDefault, input, font);
    ASSERT_EQ(r.Chars.size(), input.size());
    std::vector<int32_t> output;
    for (const TShaperNormalizedChar& c : r.Chars) output.push_back(c.CodePoint);
    std::vector<int32_t> sorted{'a'};
    // The dots below (220) go before the acutes (230). Of 32 marks there are 16 of each; an odd
    // length has one more acute.
    sorted.insert(sorted.end(), length / 2, 0x0323);
    sorted.insert(sorted.end(), length - length / 2, 0x0301);
    if (length == 32)
      EXPECT_EQ(output, sorted);
    else
      EXPECT_EQ(output, input);
    // Every input character still finds where it went.
    for (size_t i = 0; i < input.size(); ++i) EXPECT_EQ(r.Chars[size_t(r.Destinations[i])].Source, int32_t(i));
  }
}

TEST(Normalizer, VariationSequences) {
  // The sequence has glyph 7, apart from the nominal glyphs 1 and 2, so the result shows which
  // lookup was used.
  TFakeFont with({'A', 0xFE00}, {{{'A', 0xFE00}, 7}});
  const TShaperNormalizeResult r = NormalizeCodePoints(TShaperNormalization::snDefault, {'A', 0xFE00}, with);
  ASSERT_EQ(r.Chars.size(), 1u);
  EXPECT_EQ(r.Chars[0].Glyph, 7);
  // The selector is absorbed into the character before it, and both inputs point to that one
  // output.
  EXPECT_EQ(r.Destinations, (std::vector<int32_t>{0, 0}));

  // The same characters, but no sequence is known: A keeps its nominal glyph and the selectors
  // stay in the output as characters of their own.
  TFakeFont without({'A', 0xFE00});
  const TShaperNormalizeResult s =
      NormalizeCodePoints(TShaperNormalization::snDefault, {'A', 0xFE00, 0xFE01, 'A'}, without);
  ASSERT_EQ(s.Chars.size(), 4u);
  EXPECT_EQ(s.Chars[0].Glyph, 1);
  EXPECT_TRUE(s.Chars[1].VariationSelector);
  EXPECT_EQ(s.Chars[1].Glyph, 2);
  EXPECT_EQ(s.Chars[2].Glyph, 0);  // the second selector has no glyph
  EXPECT_EQ(s.Destinations, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(NormalizerData, MarksClassesAndCompositions) {
  EXPECT_TRUE(IsUnicodeMark(0x0300));
  EXPECT_TRUE(IsUnicodeMark(0x093E));  // Mc
  EXPECT_TRUE(IsUnicodeMark(0x20DD));  // Me
  EXPECT_FALSE(IsUnicodeMark('a'));
  EXPECT_TRUE(IsUnicodeSpaceSeparator(0x3000));
  // Zero width space is a format character in Unicode, not a space separator, despite its name.
  EXPECT_FALSE(IsUnicodeSpaceSeparator(0x200B));
  EXPECT_EQ(CanonicalCombiningClass(0x0301), 230);
  EXPECT_EQ(CanonicalCombiningClass(0x0323), 220);
  EXPECT_EQ(CanonicalCombiningClass('a'), 0);
  // The shaping order remaps the Hebrew and Arabic fixed classes.
  EXPECT_EQ(ShapingCombiningClass(0x05B0), 22);  // class 10
  EXPECT_EQ(ShapingCombiningClass(0x0651), 27);  // class 33
  // This Tibetan mark and the Tai Tham sign below have overrides of their own; their canonical
  // classes are 216 and 9. With 254 the latter sorts after marks of class 230.
  EXPECT_EQ(ShapingCombiningClass(0x0F39), 127);
  EXPECT_EQ(ShapingCombiningClass(0x1A60), 254);
  int32_t a = 0, b = 0, ab = 0;
  EXPECT_TRUE(DecomposeCanonical(0x1E69, a, b));  // s with dot below and dot above: one step
  // U+1E63 can itself be split into s and dot below, so a full decomposition has to call again on
  // the first part.
  EXPECT_EQ(a, 0x1E63);
  EXPECT_EQ(b, 0x0307);
  EXPECT_TRUE(DecomposeCanonical(0x212B, a, b));  // Angstrom sign: a singleton
  EXPECT_EQ(a, 0x00C5);
  // A second part of 0 means there is none: the character maps to a single other one.
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(DecomposeCanonical('a', a, b));
  EXPECT_TRUE(ComposeCanonical('A', 0x030A, ab));
  EXPECT_EQ(ab, 0x00C5);
  EXPECT_FALSE(ComposeCanonical(0x0915, 0x093C, ab));  // excluded from composition
  EXPECT_FALSE(ComposeCanonical(0, 0x0301, ab));
  // Hangul is composed by arithmetic: U+11A8 is the first trailing consonant, so the LV syllable
  // U+AC00 moves on by one to U+AC01.
  EXPECT_TRUE(ComposeCanonical(0xAC00, 0x11A8, ab));
  EXPECT_EQ(ab, 0xAC01);
  EXPECT_FALSE(ComposeCanonical(0xAC01, 0x11A8, ab));  // an LVT syllable takes no more
}
