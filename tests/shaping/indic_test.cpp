// The Indic steps: categories and positions, the syllables, and the dotted
// circles of vowel sequences and broken clusters, on category arrays and on
// segments of a small document.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.indic.h"
#include "shaping/shaping.plan.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

namespace c = indiccat;

// "first-last type" per cluster, serial left out.
QString Clusters(const std::vector<uint8_t>& aSyllables) {
  // Neighbours are joined only while the whole byte is equal, so the serial in the high bits keeps
  // two adjacent clusters of one type apart: 0x10, 0x20 gives two consonant syllables, not one.
  // Empty input gives an empty string.
  QStringList clusters;
  for (size_t first = 0; first < aSyllables.size();) {
    size_t last = first;
    while (last + 1 < aSyllables.size() && aSyllables[last + 1] == aSyllables[first]) ++last;
    // The low four bits of a syllable byte hold the type and the high four the serial, so 0x34 is
    // the third cluster, of type 4, a broken one.
    clusters << QStringLiteral("%1-%2 %3").arg(first).arg(last).arg(SyllableTypeName(aSyllables[first] & 0x0F));
    first = last + 1;
  }
  return clusters.join(QStringLiteral(", "));
}

// Glyph names in segment order, so one string comparison checks both which glyphs are there and
// where an inserted one landed.
QString Names(const TScriptSegment& aSegment) {
  QStringList names;
  for (int i = 0; i < aSegment.Count(); ++i) names << aSegment.Items(i)->GlyphName();
  return names.join(QLatin1Char(' '));
}

// Every line under the trace nodes of that name.
QStringList StepLines(const TScriptSegment& aSegment, const QString& aStep) {
  QStringList lines;
  const TOTLFDebugData* data = aSegment.DebugData();
  // A segment without debug data gives the same empty list as one whose step wrote nothing, so an
  // empty expectation does not tell the two apart.
  if (!data) return lines;
  for (int32_t i = 0; i < data->Count(); ++i) {
    const auto* node = dynamic_cast<const TOTLFDebugGeneric*>(data->Items(i));
    // Nodes of another class or name are skipped. If a step left several nodes of this name, their
    // lines are joined in trace order.
    if (!node || node->DisplayName() != aStep) continue;
    for (int32_t k = 0; k < node->Count(); ++k) lines << node->Items(k)->DisplayName();
  }
  return lines;
}

}  // namespace

TEST(IndicSyllables, TheGrammarCutsCategoriesIntoClusters) {
  // Broken is the expected return value of FindSyllables: true as soon as one cluster of the
  // sequence is broken, even when the others are well formed, as in C H M.
  const struct {
    std::vector<uint8_t> Categories;
    const char* Expected;
    bool Broken;
  } cases[] = {
      // KA VIRAMA SSA; KA, a lone virama, then AA.
      {{c::C, c::H, c::C}, "0-2 consonant syllable", false},
      {{c::C, c::H, c::M}, "0-1 consonant syllable, 2-2 broken cluster", true},
      // A lone sign of any kind is broken, but a lone SMPst is not Indic.
      {{c::M}, "0-0 broken cluster", true},
      {{c::N}, "0-0 broken cluster", true},
      {{c::H}, "0-0 broken cluster", true},
      {{c::SM}, "0-0 broken cluster", true},
      {{c::A}, "0-0 broken cluster", true},
      {{c::MPst}, "0-0 broken cluster", true},
      {{c::SMPst}, "0-0 non indic cluster", false},
      {{c::SMPst, c::C}, "0-0 non indic cluster, 1-1 consonant syllable", false},
      {{c::SMPst, c::SM}, "0-1 broken cluster", true},
      {{c::SMPst, c::SMPst}, "0-1 broken cluster", true},
      {{c::SMPst, c::A}, "0-1 broken cluster", true},
      {{c::SMPst, c::ZWNJ}, "0-1 broken cluster", true},
      {{c::SMPst, c::MPst}, "0-1 broken cluster", true},
      // RA VIRAMA KA; RA VIRAMA before a vowel letter.
      {{c::Ra, c::H, c::C}, "0-2 consonant syllable", false},
      {{c::Ra, c::H, c::V}, "0-2 vowel syllable", false},
      // A ZWJ ends the vowel syllable.
      {{c::V, c::ZWJ, c::C}, "0-1 vowel syllable, 2-2 consonant syllable", false},
      {{c::V, c::N, c::M, c::SM}, "0-3 vowel syllable", false},
      // The dotted circle and a placeholder carry signs.
      {{c::DOTTEDCIRCLE, c::M}, "0-1 standalone cluster", false},
      {{c::PLACEHOLDER, c::M}, "0-1 standalone cluster", false},
      {{c::Symbol, c::N, c::A}, "0-2 symbol cluster", false},
      {{c::Repha, c::M}, "0-1 broken cluster", true},
      {{c::Repha, c::C, c::M}, "0-2 consonant syllable", false},
      // Conjuncts with joiners, a half form and a consonant medial.
      {{c::C, c::N, c::H, c::ZWJ, c::C, c::M, c::SM}, "0-6 consonant syllable", false},
      {{c::C, c::H, c::ZWNJ}, "0-2 consonant syllable", false},
      {{c::C, c::CM, c::M}, "0-2 consonant syllable", false},
      // Foreign and unknown categories stand alone.
      {{c::X}, "0-0 non indic cluster", false},
      {{c::C, 20, c::M}, "0-0 consonant syllable, 1-1 non indic cluster, 2-2 broken cluster", true},
      {{}, "", false},
  };
  for (const auto& test : cases) {
    std::vector<uint8_t> syllables;
    const bool broken = FindSyllables(test.Categories, syllables);
    // One byte per category must come back, also for the empty sequence. The assertion ends the
    // test here, since a wrong length would make the cluster string below meaningless.
    ASSERT_EQ(syllables.size(), test.Categories.size());
    EXPECT_EQ(Clusters(syllables).toStdString(), test.Expected);
    EXPECT_EQ(broken, test.Broken) << test.Expected;
  }
}

// The grammar written out again as patterns over one letter per category,
// each cluster the longest match of any form (the earlier form among equally
// long ones): every short sequence and many longer ones must cut the same.
TEST(IndicSyllables, TheCutAgreesWithTheGrammarWrittenAsPatterns) {
  // A category's value is its index in this string, so the order of the letters must follow the
  // category values. C is 1 and H is 4, which turns C, H, C into "CHC".
  const std::string letters = "XCVNHnjMSAPDRmprcYs";  // by category, X to CS
  const std::string modifier = "(n?R)?(NN?)?";
  const std::string reph = "(rH|p)";
  const std::string consonant = "[Cr]j?" + modifier;
  const std::string matra = "([jn]*(M|S?m)N?H?)";
  const std::string tail = "([jn]?SS?n?)?A*";
  const std::string halant = "([jn]?H(jN?)?)";
  // Every part is optional, so this also matches nothing at all. C N H ZWJ C M SM becomes
  // "CNHjCMS": the consonant "CN", the halant "Hj" with its consonant "C", the matra "M", then the
  // tail "S". "Hn" stands only after the repeated group, so C H ZWJ C stays one cluster while C H
  // ZWNJ C is cut after the ZWNJ.
  const std::string complexTail = "(" + halant + consonant + ")*c?(" + halant + "|Hn|" + matra + "*)" + tail;
  // The index of a form is written out as the syllable type, so the forms must stay in the order
  // of the type values: consonant, vowel, standalone, symbol, broken. The same order settles ties
  // between equally long matches.
  const std::regex forms[] = {
      std::regex("[ps]?" + consonant + complexTail),
      std::regex(reph + "?V" + modifier + "(j|" + complexTail + ")"),
      std::regex("([ps]?P|" + reph + "?D)" + modifier + complexTail),
      std::regex("YN?" + tail),
      std::regex(reph + "?" + modifier + complexTail),
  };
  // Builds the expected syllable bytes the slow way: at each start it tries every form, takes the
  // longest match and goes on behind it.
  auto expected = [&](const std::vector<uint8_t>& aCategories) {
    std::string text;
    // SMPst has no letter in the string and shares that of SM, because the patterns treat the two
    // alike. The one difference, a lone SMPst, is put right after the matching.
    for (uint8_t category : aCategories) text += category == c::SMPst ? 'S' : letters[category];
    std::vector<uint8_t> syllables(text.size());
    uint8_t serial = 0;
    for (size_t start = 0; start < text.size();) {
      // Lengths are tried from the longest down and must exceed this value, so a later form wins
      // only with a strictly longer match, and the empty match that the last form allows is never
      // taken. Whole-range matches are used because a regex search takes the first alternative
      // that works, which need not give the longest match.
      size_t best = 0;
      uint8_t type = uint8_t(TIndicSyllableType::istNonIndic);
      for (uint8_t f = 0; f < std::size(forms); ++f)
        for (size_t length = text.size() - start; length > best; --length)
          if (std::regex_match(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(start + length),
                               forms[f])) {
            best = length;
            type = f;
            break;
          }
      // A lone SMPst has matched the broken form as "S" and is turned into a non-Indic cluster
      // here. SMPst, SM matches two letters and stays broken.
      if (best <= 1 && aCategories[start] == c::SMPst) type = uint8_t(TIndicSyllableType::istNonIndic);
      // Where no form matches, one category is still consumed with the non-Indic type set above.
      // Without this the loop would never advance.
      best = std::max<size_t>(best, 1);
      // Serials run from 1 to 15 and then return to 1. They have only four bits, and since 0 is
      // left out, a byte of 0 can mean that no syllable was set.
      serial = serial >= 15 ? 1 : uint8_t(serial + 1);
      std::fill_n(syllables.begin() + std::ptrdiff_t(start), best, uint8_t(serial << 4 | type));
      start += best;
    }
    return syllables;
  };
  // The values from X to CS and SMPst make 20 categories, which give 20 single sequences and 400
  // pairs, so every sequence of up to two of them is compared.
  std::vector<uint8_t> alphabet;
  for (uint8_t category = 0; category <= c::CS; ++category) alphabet.push_back(category);
  alphabet.push_back(c::SMPst);
  std::vector<std::vector<uint8_t>> sequences;
  for (uint8_t a : alphabet) {
    sequences.push_back({a});
    for (uint8_t b : alphabet) sequences.push_back({a, b});
  }
  // The seed is fixed and the generator's output is laid down by the C++ standard, so a failing
  // sequence comes back on every run. Taking remainders keeps that true across libraries, which
  // the standard distributions would not guarantee.
  std::mt19937 random(42);
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 3 to 12, as the shorter ones are already covered completely.
    std::vector<uint8_t> sequence(3 + random() % 10);
    // Mostly the categories clusters are made of, so long clusters occur.
    for (uint8_t& category : sequence)
      category = random() % 4 == 0 ? alphabet[random() % alphabet.size()]
                                   : std::array<uint8_t, 6>{c::C, c::H, c::M, c::N, c::ZWJ, c::Ra}[random() % 6];
    sequences.push_back(sequence);
  }
  for (const std::vector<uint8_t>& sequence : sequences) {
    std::vector<uint8_t> syllables;
    FindSyllables(sequence, syllables);
    const std::vector<uint8_t> want = expected(sequence);
    EXPECT_EQ(syllables, want) << Clusters(syllables).toStdString() << " / " << Clusters(want).toStdString();
    // Stops at the first difference, so one error in the grammar does not print thousands of
    // failures.
    if (syllables != want) break;
  }
}

TEST(IndicSyllables, SerialsRunFromOneToFifteenAndStartAgain) {
  // Consonants without a virama between them do not join, so 17 of them give 17 clusters, enough
  // to pass the wrap after 15.
  const std::vector<uint8_t> categories(17, c::C);
  std::vector<uint8_t> syllables;
  FindSyllables(categories, syllables);
  EXPECT_EQ(syllables[0], 0x10);
  EXPECT_EQ(syllables[14], 0xF0);
  EXPECT_EQ(syllables[15], 0x10);  // the sixteenth cluster: serial 1 again
  EXPECT_EQ(syllables[16], 0x20);
  // The vector still holds the 17 bytes from before. The call must replace them and count from 1
  // again, giving 0x14 for the lone matra and 0x21 for the vowel.
  FindSyllables({c::M, c::V}, syllables);
  EXPECT_EQ(syllables, (std::vector<uint8_t>{0x14, 0x21}));
  // Clusters longer than any usual one are found whole, however long.
  for (const size_t marks : {61u, 62u, 63u, 64u, 200u}) {
    // One consonant syllable of marks + 2 categories, then a vowel letter that must start a new
    // cluster. With 61 marks the syllable covers 0 to 62 and the vowel is at 63, and the other
    // counts move the cut past 64 and far beyond.
    std::vector<uint8_t> longOne{c::C, c::SM};
    longOne.insert(longOne.end(), marks, c::A);
    longOne.push_back(c::V);
    FindSyllables(longOne, syllables);
    EXPECT_EQ(
        Clusters(syllables).toStdString(),
        QStringLiteral("0-%1 consonant syllable, %2-%2 vowel syllable").arg(marks + 1).arg(marks + 2).toStdString());
  }
}

TEST(IndicTables, CategoriesPositionsAndNames) {
  const struct {
    int32_t CodePoint;
    const char* Category;
    const char* Position;
  } cases[] = {
      {0x0915, "C", "BASE_C"},
      {0x0930, "Ra", "BASE_C"},
      {0x094D, "H", "BELOW_C"},
      {0x093F, "M", "PRE_M"},
      {0x093E, "M", "AFTER_SUB"},
      {0x0902, "SM", "SMVD"},
      {0x0905, "V", "BASE_C"},
      {0x093C, "N", "END"},
      {0x0964, "X", "END"},
      {0x002D, "PLACEHOLDER", "BASE_C"},
      {0x0041, "X", "END"},
      {0x00B2, "SMPst", "SMVD"},
      {0x09FC, "PLACEHOLDER", "BASE_C"},
      {0x0AFC, "A", "SMVD"},
      {0x0A40, "MPst", "AFTER_POST"},
      {0x0BCD, "H", "ABOVE_C"},
      {0x0D4E, "Repha", "END"},
      {0x0A75, "CM", "BASE_C"},
      {0x0CF1, "CS", "BASE_C"},
      {0x102D, "20", "ABOVE_C"},
      {0x17C6, "26", "END"},
      {0x200C, "ZWNJ", "END"},
      {0x200D, "ZWJ", "END"},
      {0x25CC, "DOTTEDCIRCLE", "BASE_C"},
      {0x11301, "SM", "SMVD"},
      {0x116E3, "PLACEHOLDER", "BASE_C"},
      {0x116E4, "X", "END"},
      {-1, "X", "END"},
      {0x0B01, "SM", "BEFORE_SUB"},
      {0x0D4D, "H", "ABOVE_C"},
  };
  for (const auto& test : cases) {
    // One value packs both properties: the category in the low byte, the position in the high
    // byte. The code point -1, which stands for no character, gives X and END like any code point
    // without Indic properties.
    const uint16_t value = IndicCategoryAndPosition(test.CodePoint);
    EXPECT_EQ(IndicCategoryName(uint8_t(value & 0xFF)).toStdString(), test.Category) << std::hex << test.CodePoint;
    EXPECT_EQ(IndicPositionName(uint8_t(value >> 8)).toStdString(), test.Position) << std::hex << test.CodePoint;
  }
  // Values without a name are shown as their number, which is also why the table above expects the
  // categories "20" and "26".
  EXPECT_EQ(IndicPositionName(15), QStringLiteral("15"));
  EXPECT_EQ(SyllableTypeName(5), QStringLiteral("non indic cluster"));
  EXPECT_EQ(SyllableTypeName(6), QStringLiteral("6"));
}

TEST(IndicDottedCircles, VowelSequencesThatLookLikeOtherVowels) {
  // Script is a number, not a tag, and -1 means none. Expected holds the indexes, in the unchanged
  // text, before which a circle belongs: 0905 093E 0915 0905 0945 gives 1 and 4, the second not
  // moved by the first insertion.
  const struct {
    int32_t Script;
    std::vector<int32_t> CodePoints;
    std::vector<int32_t> Expected;
  } cases[] = {
      {0, {0x0905, 0x093E}, {1}},
      {0, {0x0930, 0x094D, 0x0907}, {2}},
      {5, {0x0B85, 0x0BC2}, {1}},
      {0, {0x0905, 0x093E, 0x0915, 0x0905, 0x0945}, {1, 4}},
      {0, {0x0905, 0x0905, 0x093E}, {2}},
      {0, {0x0905}, {}},
      {0, {0x0930, 0x094D}, {}},
      // Another script's sequence, and no script.
      {1, {0x0905, 0x093E}, {}},
      {-1, {0x0905, 0x093E}, {}},
      {8, {0x0D12, 0x0D3E, 0x0D12, 0x0D57}, {1, 3}},
      // First codes far from the script's lowest one, and codes just outside
      // the range of first codes before a sequence.
      {2, {0x0A05, 0x0A72, 0x0A3F, 0x0A73, 0x0A41}, {2, 4}},
      {0, {0x0904, 0x0905, 0x093E, 0x0931, 0x0930, 0x094D, 0x0907}, {2, 6}},
  };
  for (const auto& test : cases)
    EXPECT_EQ(FindVowelConstraints(test.Script, test.CodePoints), test.Expected) << test.Script;
}

TEST(IndicDottedCircles, BrokenClustersGetTheirCircleAfterALeadingRepha) {
  // Each expected pair is the index where the circle goes in, then the index where its cluster
  // starts. They differ only after a leading Repha: for Repha, Repha, M the clusters are 0-0 and
  // 1-2, which gives {1, 0} and {2, 1}. Both count in the array before any insertion.
  const struct {
    std::vector<uint8_t> Categories;
    std::vector<TIndicDottedCircle> Expected;
  } cases[] = {
      {{c::Repha, c::M}, {{1, 0}}},
      {{c::C, c::H, c::M}, {{2, 2}}},
      {{c::M, c::C, c::H, c::M}, {{0, 0}, {3, 3}}},
      // One reph form per cluster: the first Repha is a cluster of its own.
      {{c::Repha, c::Repha, c::M}, {{1, 0}, {2, 1}}},
      {{c::C, c::M}, {}},
  };
  for (const auto& test : cases) {
    std::vector<uint8_t> syllables;
    // FindBrokenClusters reads the types from these bytes and needs the categories to recognise
    // the Repha, so both arrays must describe the same sequence.
    FindSyllables(test.Categories, syllables);
    EXPECT_EQ(FindBrokenClusters(syllables, test.Categories), test.Expected);
  }
}

namespace {

// A document with Devanagari, Tamil and Malayalam glyphs (and, unless told
// otherwise, a dotted circle), and segments of its characters.
class IndicSteps : public qmtest::FontDataSuite {
 protected:
  void SetUp() override { Build(doc, true); }

  // Static and with the document as a parameter, so a test can build a second document without the
  // circle next to the fixture's own.
  static void Build(TFontContainer& aDoc, bool aWithCircle) {
    aDoc.BeginUpdate();
    // The .notdef glyph must stay first, as it is the one used when the font has no dotted circle,
    // and -1 leaves it without a character. The names are only labels for the expected strings.
    const std::pair<const char*, int32_t> glyphs[] = {
        {".notdef", -1}, {"ka", 0x0915},   {"ssa", 0x0937},   {"ra", 0x0930},     {"virama", 0x094D},
        {"aa", 0x093E},  {"a", 0x0905},    {"i", 0x0907},     {"ivowel", 0x093F}, {"ta", 0x0B85},
        {"uu", 0x0BC2},  {"reph", 0x0D4E}, {"ml_aa", 0x0D3E}, {"ee", 0x0945}};
    for (const auto& [name, codePoint] : glyphs) {
      TGlyphContainer* g = aDoc.AddGlyph();
      g->SetName(QString::fromLatin1(name));
      if (codePoint >= 0) aDoc.AddCharacter(codePoint, g->GlyphIndex());
    }
    // Added last, so the other glyphs are created in the same order with and without a circle.
    if (aWithCircle) {
      TGlyphContainer* g = aDoc.AddGlyph();
      g->SetName(QStringLiteral("uni25CC"));
      aDoc.AddCharacter(0x25CC, g->GlyphIndex());
    }
    aDoc.EndUpdate(false);
  }

  // The script tag chooses which steps apply, not the characters: tests pass Devanagari characters
  // under "latn" or "bng2" to see that nothing happens.
  TScriptSegment* Segment(TGlyphRun& aRun, const char* aScript, std::initializer_list<int32_t> aCodePoints) {
    TScriptSegment* s = aRun.AddScriptSegment(ScriptTag(aScript), TBidiClass::bcLeftToRight);
    TFontContainer* font = AsFontContainer(aRun.FontContainer());
    for (int32_t codePoint : aCodePoints) {
      // Reset for each character, so a failed lookup cannot carry over the glyph of the character
      // before it.
      TGlyphContainer* g = nullptr;
      font->GlyphByCodepoint(codePoint, g);
      s->AddGlyph(g, codePoint);
    }
    s->Start();
    return s;
  }

  // The runs take the address of this document. They are locals of the test bodies, so they are
  // gone before the fixture destroys it.
  TFontContainer doc;
};

}  // namespace

TEST_F(IndicSteps, VowelSequenceCirclesGoInWithTheirTrace) {
  const struct {
    const char* Script;
    std::initializer_list<int32_t> Text;
    const char* Names;
    QStringList Lines;
  } cases[] = {
      {"dev2",
       {0x0905, 0x093E},
       "a uni25CC aa",
       {"Inserted dotted circle at index 1 because of a vowel sequence that looks like another vowel"}},
      {"deva",
       {0x0930, 0x094D, 0x0907},
       "ra virama uni25CC i",
       {"Inserted dotted circle at index 2 because of a vowel sequence that looks like another vowel"}},
      {"tml2",
       {0x0B85, 0x0BC2},
       "ta uni25CC uu",
       {"Inserted dotted circle at index 1 because of a vowel sequence that looks like another vowel"}},
      // The second insertion moves by one for the first.
      {"dev2",
       {0x0905, 0x093E, 0x0915, 0x0905, 0x0945},
       "a uni25CC aa ka a uni25CC ee",
       {"Inserted dotted circle at index 1 because of a vowel sequence that looks like another vowel",
        "Inserted dotted circle at index 5 because of a vowel sequence that looks like another vowel"}},
      // Not an Indic segment; not a sequence of the segment's script.
      {"latn", {0x0905, 0x093E}, "a aa", {}},
      {"bng2", {0x0905, 0x093E}, "a aa", {}},
  };
  for (const auto& test : cases) {
    // A fresh run for each case, so the trace lines of one case cannot show up in the next.
    TGlyphRun run(&doc);
    TScriptSegment* s = Segment(run, test.Script, test.Text);
    // This step goes by the characters, not the categories, so it can run before
    // SetIndicProperties.
    InsertVowelConstraintDottedCircles(*s);
    EXPECT_EQ(Names(*s).toStdString(), test.Names);
    EXPECT_EQ(StepLines(*s, QStringLiteral("Dotted circles")), test.Lines) << test.Names;
    for (int i = 0; i < s->Count(); ++i)
      if (s->Items(i)->GlyphName() == QLatin1String("uni25CC")) {
        EXPECT_EQ(s->Items(i)->OriginalCodepoint(), 0x25CC);
        EXPECT_TRUE(s->Items(i)->IncludeGSUB);
      }
  }
}

TEST_F(IndicSteps, WithoutADottedCircleTheFirstGlyphStandsInForVowelSequences) {
  TFontContainer bare;
  // Declared before the run that points to it, so it is destroyed after that run.
  Build(bare, false);
  TGlyphRun run(&bare);
  TScriptSegment* s = Segment(run, "dev2", {0x0905, 0x093E});
  InsertVowelConstraintDottedCircles(*s);
  ASSERT_EQ(s->Count(), 3);
  EXPECT_EQ(Names(*s), QStringLiteral("a .notdef aa"));
  EXPECT_EQ(s->Items(1)->OriginalCodepoint(), 0x25CC);
  // The circle drawn with .notdef keeps the code point 0x25CC but is left out of GSUB, unlike a
  // real circle glyph, for which IncludeGSUB is true.
  EXPECT_FALSE(s->Items(1)->IncludeGSUB);
  // Broken clusters get none.
  SetIndicProperties(*s);
  TScriptSegment* broken = Segment(run, "dev2", {0x093E});
  SetIndicProperties(*broken);
  // The broken cluster is still found and reported. Only the insertion depends on whether the font
  // has a circle.
  EXPECT_TRUE(SetupIndicSyllables(*broken));
  InsertBrokenClusterDottedCircles(*broken);
  EXPECT_EQ(Names(*broken), QStringLiteral("aa"));
  EXPECT_TRUE(StepLines(*broken, QStringLiteral("Dotted circles")).isEmpty());
}

TEST_F(IndicSteps, ARunThatShapesAllInstancesAtOnceGetsNoCircles) {
  TGlyphRun run(&doc);
  run.SetAllInstances(true);
  TScriptSegment* s = Segment(run, "dev2", {0x0905, 0x093E, 0x0915, 0x094D, 0x093E});
  InsertVowelConstraintDottedCircles(*s);
  SetIndicProperties(*s);
  // The text holds both a vowel sequence and a broken cluster, and the broken one is reported as
  // usual, so it is the two insertion steps that hold back in such a run.
  EXPECT_TRUE(SetupIndicSyllables(*s));
  InsertBrokenClusterDottedCircles(*s);
  EXPECT_EQ(Names(*s), QStringLiteral("a aa ka virama aa"));
}

TEST_F(IndicSteps, SyllablesAreSetAndTracedPerCluster) {
  TGlyphRun run(&doc);
  TScriptSegment* s = Segment(run, "dev2", {0x0915, 0x094D, 0x0937, 0x0915, 0x094D, 0x093E});
  // Must come before SetupIndicSyllables, which cuts the clusters from the categories stored on
  // the glyphs.
  SetIndicProperties(*s);
  EXPECT_EQ(s->Items(0)->IndicCategory(), c::C);
  EXPECT_EQ(s->Items(1)->IndicPosition(), indicpos::BELOW_C);
  EXPECT_TRUE(SetupIndicSyllables(*s));
  EXPECT_EQ(StepLines(*s, QStringLiteral("Syllables")),
            QStringList({"Index 0 - 2 : consonant syllable : ka virama ssa",
                         "Index 3 - 4 : consonant syllable : ka virama", "Index 5 - 5 : broken cluster : aa"}));
  // Serial in the high digit, type in the low one: 0x34 is the third cluster and broken.
  const uint8_t expected[] = {0x10, 0x10, 0x10, 0x20, 0x20, 0x34};
  for (int i = 0; i < s->Count(); ++i) EXPECT_EQ(s->Items(i)->Syllable(), expected[i]) << i;
}

// The lines are read after the lookups have changed the glyphs: they show
// the glyphs the step saw.
TEST_F(IndicSteps, SyllableLinesShowTheGlyphsTheStepSaw) {
  TGlyphRun run(&doc);
  TScriptSegment* s = Segment(run, "dev2", {0x0915, 0x094D, 0x0937, 0x0915});
  SetIndicProperties(*s);
  EXPECT_FALSE(SetupIndicSyllables(*s));  // no broken cluster
  TGlyphContainer* ra = nullptr;
  ASSERT_TRUE(doc.GlyphByCodepoint(0x0930, ra));
  // Changes one glyph of the first cluster and removes another after the step. The line must still
  // name ka, virama and ssa, so its text cannot depend on the segment's current glyphs.
  s->Items(0)->SetGlyph(ra);
  s->Delete(1);
  EXPECT_EQ(StepLines(*s, QStringLiteral("Syllables")),
            QStringList({"Index 0 - 2 : consonant syllable : ka virama ssa", "Index 3 - 3 : consonant syllable : ka"}));
}

TEST_F(IndicSteps, SyllablesStopAtTheBreakPointAndShowInTheGlyphInformation) {
  TGlyphRun run(&doc);
  run.ClearAndInit(true);
  TScriptSegment* s = Segment(run, "dev2", {0x0915, 0x094D, 0x0937, 0x0915, 0x094D, 0x093E});
  SetIndicProperties(*s);
  // The categories are already set here, but the glyph information shows them only once the glyph
  // has a syllable.
  EXPECT_EQ(s->Items(5)->ExtendedGlyphInfo().indexOf(QStringLiteral("category")), -1);
  // The step's node, then one line per cluster: stop after the second line.
  run.SetBreakPoint(run.LastInternalIndex() + 3);
  // The result is true although the broken cluster is the third one, behind the break point: the
  // whole text is searched, and only the tracing and the writing of syllables stop early.
  EXPECT_TRUE(SetupIndicSyllables(*s));
  EXPECT_EQ(StepLines(*s, QStringLiteral("Syllables")).size(), 2);
  EXPECT_EQ(s->Items(3)->Syllable(), 0x20);
  EXPECT_EQ(s->Items(5)->Syllable(), 0);  // after the break point: unchanged
  EXPECT_TRUE(s->Items(0)->ExtendedGlyphInfo().endsWith(
      QStringLiteral(" category: C position: BASE_C syllable: 1 consonant syllable")));
  EXPECT_TRUE(s->Items(4)->ExtendedGlyphInfo().endsWith(
      QStringLiteral(" category: H position: BELOW_C syllable: 2 consonant syllable")));
  // The pauses do nothing at the break point.
  TShaperPlan plan(ScriptTag("dev2"));
  plan.Pause(TShaperPause::shpSetupSyllables, s);
  // The segment does contain a broken cluster, so a false here shows that the pause returned
  // before looking for one.
  EXPECT_FALSE(plan.HasBrokenSyllable());
}

TEST_F(IndicSteps, ABrokenClusterGetsItsCircleAfterTheRepha) {
  TGlyphRun run(&doc);
  // Categories come from the code point, not the segment's script, so the Devanagari characters
  // behind the Malayalam ones form a normal consonant syllable that must get no circle.
  TScriptSegment* s = Segment(run, "mlm2", {0x0D4E, 0x0D3E, 0x0915, 0x093E});
  SetIndicProperties(*s);
  ASSERT_TRUE(SetupIndicSyllables(*s));
  // Gives all glyphs a mask before the insertion, so the check below can see that the circle takes
  // over the mask of its neighbours.
  for (int i = 0; i < s->Count(); ++i) s->Items(i)->SetShaperMask(TShaperMask{TShaperMaskFeature::smfHalf});
  InsertBrokenClusterDottedCircles(*s);
  EXPECT_EQ(Names(*s), QStringLiteral("reph uni25CC ml_aa ka aa"));
  const TGlyphPositioning* circle = s->Items(1);
  // The circle joins the cluster it repairs and so carries the same byte, serial included, instead
  // of opening a new syllable.
  EXPECT_EQ(circle->Syllable(), s->Items(0)->Syllable());
  EXPECT_EQ(circle->Syllable() & 0x0F, int(TIndicSyllableType::istBroken));
  EXPECT_EQ(circle->IndicCategory(), c::DOTTEDCIRCLE);
  // Differs from the table, which gives the character 0x25CC the position BASE_C.
  EXPECT_EQ(circle->IndicPosition(), indicpos::END);
  EXPECT_EQ(circle->ShaperMask(), TShaperMask{TShaperMaskFeature::smfHalf});
  EXPECT_TRUE(circle->ShaperState().NoGlyphClass);
  EXPECT_EQ(circle->OriginalCodepoint(), 0x25CC);
  EXPECT_EQ(StepLines(*s, QStringLiteral("Dotted circles")),
            QStringList({"Inserted dotted circle at index 1 because of a broken cluster"}));
}

TEST_F(IndicSteps, TheInitialReorderingPauseInsertsOnlyAfterABrokenSyllableWasFound) {
  TGlyphRun run(&doc);
  TScriptSegment* s = Segment(run, "dev2", {0x0915, 0x094D, 0x093E});
  TShaperPlan plan(ScriptTag("dev2"));
  plan.SetupMasks(s);
  // The syllable bytes say broken, but the syllable pause has not run.
  std::vector<uint8_t> syllables;
  // Bytes 0x10, 0x10, 0x24: the last glyph is marked as a broken cluster by hand, without the plan
  // knowing of it.
  FindSyllables({c::C, c::H, c::M}, syllables);
  for (int i = 0; i < s->Count(); ++i) s->Items(i)->SetSyllable(syllables[size_t(i)]);
  plan.Pause(TShaperPause::shpInitialReordering, s);
  EXPECT_EQ(Names(*s), QStringLiteral("ka virama aa"));
  // This pause finds the broken cluster and sets the plan's flag. The test never calls
  // SetIndicProperties itself, so the categories must come from the plan's own calls.
  plan.Pause(TShaperPause::shpSetupSyllables, s);
  EXPECT_TRUE(plan.HasBrokenSyllable());
  // The flag is set now, yet these other pauses must leave the text alone. Only the initial
  // reordering pause acts on it.
  plan.Pause(TShaperPause::shpFinalReordering, s);
  plan.Pause(TShaperPause::shpNone, s);
  EXPECT_EQ(Names(*s), QStringLiteral("ka virama aa"));
  plan.Pause(TShaperPause::shpInitialReordering, s);
  EXPECT_EQ(Names(*s), QStringLiteral("ka virama uni25CC aa"));
}

TEST_F(IndicSteps, TheWholePassMarksEveryGlyphAndReordersNothing) {
  TGlyphRun run(&doc);
  // KA with the I sign (drawn first, but kept after the consonant); a
  // vowel sequence; KA VIRAMA, then a lone AA. The font has no GSUB: the
  // syllables and circles come all the same.
  TScriptSegment* s = Segment(run, "dev2", {0x0915, 0x093F, 0x0905, 0x093E, 0x0915, 0x094D, 0x093E});
  TOpenTypeFeatureTagRecList tags;
  ApplyFeatureSetToRun(doc.FeatureSet(), s, tags, 0, true);
  // The circle at index 3 comes from the vowel sequence 0905 093E, the one at index 7 from the
  // lone aa after ka virama.
  EXPECT_EQ(Names(*s), QStringLiteral("ka ivowel a uni25CC aa ka virama uni25CC aa"));
  // The inserted circles are included, so they must have received the full mask as well.
  for (int i = 0; i < s->Count(); ++i) EXPECT_EQ(s->Items(i)->ShaperMask().Bits, ShaperMaskAll) << i;
  // The lines show the order of the steps. The first circle is already there and forms a
  // standalone cluster with its aa, so vowel sequences are handled before the syllables are cut.
  // The second is absent and the last aa is still at index 7, so broken clusters get theirs
  // afterwards.
  EXPECT_EQ(StepLines(*s, QStringLiteral("Syllables")),
            QStringList({"Index 0 - 1 : consonant syllable : ka ivowel", "Index 2 - 2 : vowel syllable : a",
                         "Index 3 - 4 : standalone cluster : uni25CC aa",
                         "Index 5 - 6 : consonant syllable : ka virama", "Index 7 - 7 : broken cluster : aa"}));
  EXPECT_EQ(StepLines(*s, QStringLiteral("Dotted circles")).size(), 2);
}
