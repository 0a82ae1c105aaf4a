/*
 * Exercises the four simple GSUB substitution kinds (single, multiple, alternate and ligature) by
 * comparing rules with hand-written table bytes in both directions. The usual path builds a
 * TGSUBDocument, adds a subtable, fills it through AddRule or Read, then checks the text from
 * Describe or the bytes from Written. Refused input goes through ReadError, which turns a raised
 * Exception into its message. Two tests hand tables to Oracle, which needs fontTools, and skip
 * when it gives no answer. The last tests cover glyph flags, moved code points and randomly
 * changed tables.
 */
#include <gtest/gtest.h>

#include <random>

#include "gsubtestsupport.h"
#include "layout/otlf.exceptions.h"
#include "support/documentedit.h"

using namespace qm;
using namespace gsubtest;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

using layouttest::L;

// Adds a new subtable to aDoc on every call, so repeated use on one document leaves the earlier,
// partly read subtables in place. An empty result stands for a read that raised nothing. Exception
// types other than Exception pass through and fail the calling test.
template <class Sub>
QString ReadError(TGSUBDocument& aDoc, uint8_t aType, const QByteArray& aBytes) {
  Sub* sub = aDoc.AddSub<Sub>(aType);
  try {
    Read(sub, aBytes);
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace

// Format 1 stores one delta for the whole subtable: 5 -> 8 and 6 -> 9 share delta 3. With 6 -> 10
// the deltas are 3 and 4, so format 2 lists the substitutes and the coverage offset grows from 6
// to 10. No rules at all still give a complete table: format 1, delta 0 and a coverage with zero
// ranges.
TEST(GSUBSingle, WritesFormat1ForAConstantDeltaElseFormat2) {
  struct Case {
    std::vector<std::pair<int, int>> pairs;
    QByteArray bytes;
  };
  const Case cases[] = {
      {{{5, 8}, {6, 9}}, Bytes({0, 1, 0, 6, 0, 3, 0, 1, 0, 2, 0, 5, 0, 6})},
      {{{5, 8}, {6, 10}}, Bytes({0, 2, 0, 10, 0, 2, 0, 8, 0, 10, 0, 1, 0, 2, 0, 5, 0, 6})},
      {{}, Bytes({0, 1, 0, 6, 0, 0, 0, 2, 0, 0})},
      // A negative delta is written as its 16-bit form.
      {{{9, 7}}, Bytes({0, 1, 0, 6, 0xFF, 0xFE, 0, 1, 0, 1, 0, 9})},
  };
  for (const Case& c : cases) {
    TGSUBDocument doc;
    auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
    // Every pair becomes a rule of its own with one-glyph classes, so a shared delta has to be
    // found across rules, not inside one.
    for (auto [in, out] : c.pairs) doc.AddRule(sub, {{in}}, {{out}});
    EXPECT_EQ(Hex(Written(sub)), Hex(c.bytes));
  }
}

TEST(GSUBSingle, ReadsFormat1PerGlyphOrAsOneClassRule) {
  TGSUBDocument doc;
  auto* pairs = doc.AddSub<TGSUBSingleLookupSub>(11);
  // Coverage format 1 lists glyphs 10 and 11 one by one, and the read makes a separate rule for
  // each by adding delta 5.
  Read(pairs, Bytes({0, 1, 0, 6, 0, 5, 0, 1, 0, 2, 0, 10, 0, 11}));
  EXPECT_EQ(Describe(pairs->Items()), L({"10 -> 15", "11 -> 16"}));
  EXPECT_TRUE(pairs->Items()[0]->Input()[0]->IsSingleClass());

  auto* classes = doc.AddSub<TGSUBSingleLookupSub>(11);
  // Coverage format 2 holds the range 10 to 12, and the read keeps it together as one class rule:
  // 10 + 5 = 15 up to 12 + 5 = 17.
  Read(classes, Bytes({0, 1, 0, 6, 0, 5, 0, 2, 0, 1, 0, 10, 0, 12, 0, 0}));
  EXPECT_EQ(Describe(classes->Items()), L({"[10 11 12] -> [15 16 17]"}));
  // Class rules need named classes for both sides. The names must differ, or input and output
  // could not be told apart by name.
  const TGlyphClass* in = classes->Items()[0]->Input()[0];
  EXPECT_TRUE(in->Name().startsWith(QStringLiteral("SubstClass"))) << in->Name().toStdString();
  EXPECT_EQ(in->Source(), TGlyphClassSource::gcsFont);
  EXPECT_NE(in->Name(), classes->Items()[0]->Output()[0]->Name());

  // Glyph 0 with delta -1 would be 65535: no rule for it.
  auto* wrap = doc.AddSub<TGSUBSingleLookupSub>(11);
  // The sum is taken modulo 65536: 3 + 0xFFFF wraps to 2, which is a valid glyph, so that rule
  // stays while the one for glyph 0 is dropped.
  Read(wrap, Bytes({0, 1, 0, 6, 0xFF, 0xFF, 0, 1, 0, 2, 0, 0, 0, 3}));
  EXPECT_EQ(Describe(wrap->Items()), L({"3 -> 2"}));
}

// The two formats treat a bad substitute differently. Format 2 leaves out the single rule and
// reads on, while a format 1 range raises for the whole subtable: 36 to 38 with delta 5 gives 41
// to 43 in a font of 40 glyphs.
TEST(GSUBSingle, ReadsFormat2AndRefusesWhatTheFontCannotHold) {
  TGSUBDocument doc(40);
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  // Three covered glyphs, two substitutes: the third has none.
  Read(sub, Bytes({0, 2, 0, 10, 0, 2, 0, 8, 0, 39, 0, 1, 0, 3, 0, 5, 0, 6, 0, 7}));
  // With 40 glyphs the highest index is 39, so 6 -> 39 is the last substitute that still fits; the
  // next case uses 40, the first that does not.
  EXPECT_EQ(Describe(sub->Items()), L({"5 -> 8", "6 -> 39"}));
  // A substitute outside the font makes no rule.
  auto* outside = doc.AddSub<TGSUBSingleLookupSub>(11);
  Read(outside, Bytes({0, 2, 0, 8, 0, 1, 0, 40, 0, 1, 0, 1, 0, 5}));
  EXPECT_EQ(outside->Items().Count(), 0);

  EXPECT_EQ(ReadError<TGSUBSingleLookupSub>(doc, 11, Bytes({0, 3, 0, 0})),
            QStringLiteral("Unknown Single Substitution Table format"));
  // A class rule naming a glyph outside the font refuses the subtable
  // instead of putting glyph 0 in its place.
  EXPECT_FALSE(ReadError<TGSUBSingleLookupSub>(doc, 11, Bytes({0, 1, 0, 6, 0, 5, 0, 2, 0, 1, 0, 36, 0, 38, 0, 0}))
                   .isEmpty());
  // Truncated tables end in an error.
  for (const QByteArray& bytes : {Bytes({0, 2, 0, 6, 0, 9}), Bytes({0, 1, 0, 6}), Bytes({0, 1, 0, 0x40, 0, 1})})
    EXPECT_FALSE(ReadError<TGSUBSingleLookupSub>(doc, 11, bytes).isEmpty()) << Hex(bytes).toStdString();
}

TEST(GSUBSingle, TheFontGetsWhatTheRulesSay) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  // [1 2 3] -> [11 12]: the third input glyph falls back to the first output.
  doc.AddRule(sub, {{1, 2, 3}}, {{11, 12}});
  // The first rule covering a glyph wins.
  doc.AddRule(sub, {{5}}, {{15}});
  doc.AddRule(sub, {{5}}, {{16}});
  // The flat list holds one-to-one pairs. Glyph 3 has no partner in the two-glyph output class and
  // takes 11, and the second rule for glyph 5 adds nothing because 5 is already covered.
  TFlatItemList flat;
  sub->GetFlatList(flat);
  QStringList pairs;
  for (const TFlatListItem& item : flat.Items())
    pairs << QStringLiteral("%1>%2").arg(item.Left->GlyphIndex()).arg(item.Right->GlyphIndex());
  EXPECT_EQ(pairs, L({"1>11", "2>12", "3>11", "5>15"}));
  // Taken before PrepareForFontSave, which replaces the class rules by one rule per glyph. The
  // bytes must be the same on both sides of that step, since it may change the form of the rules
  // but not their effect.
  const QByteArray before = Written(sub);
  sub->PrepareForFontSave();
  EXPECT_EQ(Describe(sub->Items()), L({"1 -> 11", "2 -> 12", "3 -> 11", "5 -> 15"}));
  EXPECT_EQ(Hex(Written(sub)), Hex(before));
}

TEST(GSUBMultiple, ReadsAndWritesSequences) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBMultipleLookupSub>(12);
  // Glyph 5 -> 8 9, glyph 6 deleted.
  const QByteArray bytes = Bytes({0, 1, 0, 10, 0, 2, 0, 18, 0, 24, 0, 1, 0, 2, 0, 5, 0, 6, 0, 2, 0, 8, 0, 9, 0, 0});
  Read(sub, bytes);
  EXPECT_EQ(Describe(sub->Items()), L({"5 -> 8 9", "6 -> "}));
  // A deletion keeps the multiple type although its output is empty; the type cannot be worked out
  // from the number of output glyphs.
  EXPECT_EQ(sub->Items()[1]->GetItemType(), TGSUBSimpleItemType::sitMultiple);
  EXPECT_EQ(Hex(Written(sub)), Hex(bytes));

  // Three sequences face a coverage of two glyphs. The sequence offsets are all 0, yet the error
  // reported is the size mismatch.
  EXPECT_EQ(ReadError<TGSUBMultipleLookupSub>(doc, 12, Bytes({0, 1, 0, 12, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 5,
                                                               0, 6})),
            QStringLiteral("Expecting coverage table to be the same size as number of Sequences"));
  EXPECT_EQ(ReadError<TGSUBMultipleLookupSub>(doc, 12, Bytes({0, 2, 0, 0, 0, 0})),
            QStringLiteral("ReadSubTableMultiple: Only SubstFormat 1 is supported!"));
  // A substitute outside the font refuses the subtable.
  EXPECT_FALSE(ReadError<TGSUBMultipleLookupSub>(doc, 12, Bytes({0, 1, 0, 8, 0, 1, 0, 14, 0, 1, 0, 1, 0, 5, 0, 1,
                                                                  0x7F, 0}))
                   .isEmpty());
}

TEST(GSUBMultiple, ParallelClassesExpandAndEveryInputGlyphIsWritten) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBMultipleLookupSub>(12);
  // Output classes as long as the input class are paired by position, and a one-glyph class is
  // repeated: 1 gives 11 20 and 2 gives 12 20.
  doc.AddRule(sub, {{1, 2}}, {{11, 12}, {20}});
  // The returned bytes are dropped on purpose: the next check looks at the rules as they stand
  // after a write, split into one per glyph.
  Written(sub);
  EXPECT_EQ(Describe(sub->Items()), L({"1 -> 11 20", "2 -> 12 20"}));

  // [1 2 3] -> 11 12: all three input glyphs are substituted.
  auto* all = doc.AddSub<TGSUBMultipleLookupSub>(12);
  doc.AddRule(all, {{1, 2, 3}}, {{11}, {12}});
  // The coverage is one range, 1 to 3. A glyph list takes 4 + 2 * 3 = 10 bytes and a single range
  // 4 + 6 = 10, and at this tie the range form is expected. The three sequences are equal but are
  // written separately, at 22, 28 and 34.
  EXPECT_EQ(Hex(Written(all)), Hex(Bytes({0, 1, 0, 12, 0, 3, 0, 22, 0, 28, 0, 34, 0, 2, 0, 1, 0, 1, 0, 3, 0, 0,
                                          0, 2, 0, 11, 0, 12, 0, 2, 0, 11, 0, 12, 0, 2, 0, 11, 0, 12})));
  // [1 2] with no output: two empty sequences.
  auto* none = doc.AddSub<TGSUBMultipleLookupSub>(12);
  doc.AddRule(none, {{1, 2}}, {});
  // Two glyphs in a row are listed, since 4 + 2 * 2 = 8 bytes is less than the 10 of a range. Each
  // deleted glyph has its own two-byte empty sequence, at 18 and 20.
  EXPECT_EQ(Hex(Written(none)), Hex(Bytes({0, 1, 0, 10, 0, 2, 0, 18, 0, 20, 0, 1, 0, 2, 0, 1, 0, 2, 0, 0, 0, 0})));
}

TEST(GSUBAlternate, ReadsAndWritesAlternateSets) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBAlternateLookupSub>(13);
  // 5 -> {8 9 10}; an empty set makes no rule.
  Read(sub, Bytes({0, 1, 0, 10, 0, 2, 0, 18, 0, 26, 0, 1, 0, 2, 0, 5, 0, 6, 0, 3, 0, 8, 0, 9, 0, 10, 0, 0}));
  EXPECT_EQ(Describe(sub->Items()), L({"5 -> 8 9 10"}));
  // The result is shorter than what was read. Glyph 6 had an empty set and so no rule, which
  // leaves one set and moves the coverage from 10 to 8. For multiple substitution an empty
  // sequence is a deletion and does survive.
  EXPECT_EQ(Hex(Written(sub)), Hex(Bytes({0, 1, 0, 8, 0, 1, 0, 14, 0, 1, 0, 1, 0, 5, 0, 3, 0, 8, 0, 9, 0, 10})));

  EXPECT_EQ(ReadError<TGSUBAlternateLookupSub>(doc, 13, Bytes({0, 1, 0, 10, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 5})),
            QStringLiteral("Expecting coverage table to be the same size as number of Alternate Sets"));
  EXPECT_EQ(ReadError<TGSUBAlternateLookupSub>(doc, 13, Bytes({0, 2, 0, 0, 0, 0})),
            QStringLiteral("ReadSubTableAlternate: Only SubstFormat 1 is supported!"));
}

TEST(GSUBAlternate, BreakingClassesKeepsEveryAlternate) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBAlternateLookupSub>(13);
  // Output positions are joined into one list of alternates here, so {8, 9} and {10} offer 8, 9
  // and 10 for glyph 5.
  doc.AddRule(sub, {{5}}, {{8, 9}, {10}});
  // A class on the input side gives both glyphs the full list 11 12; alternates are not paired by
  // position as in the other kinds.
  doc.AddRule(sub, {{1, 2}}, {{11}, {12}});
  const QByteArray before = Written(sub);
  // Glyph 5 was added first but comes last, because coverage glyphs must rise and the sets follow
  // the coverage order.
  EXPECT_EQ(Hex(before), Hex(Bytes({0, 1, 0, 12, 0, 3, 0, 22, 0, 28, 0, 34, 0, 1, 0, 3, 0, 1, 0, 2, 0, 5, 0, 2, 0,
                                    11, 0, 12, 0, 2, 0, 11, 0, 12, 0, 3, 0, 8, 0, 9, 0, 10})));
  sub->PrepareForFontSave();
  EXPECT_EQ(Describe(sub->Items()), L({"1 -> 11 12", "2 -> 11 12", "5 -> 8 9 10"}));
  EXPECT_EQ(Hex(Written(sub)), Hex(before));
}

// Layout takes the first ligature of a set that matches, so f f i has to precede f f or it could
// not be reached. Among rules of equal length the expected order follows the component glyphs: 4 4
// comes before 4 5, although 4 5 was added first.
TEST(GSUBLigature, WritesLigatureSetsLongestFirst) {
  // f = 4, i = 5, fi = 6, ffi = 7, f_f = 14.
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBLigatureLookupSub>(14);
  doc.AddRule(sub, {{4}, {5}}, {{6}});
  doc.AddRule(sub, {{4}, {4}, {5}}, {{7}});
  doc.AddRule(sub, {{4}, {4}}, {{14}});
  sub->PrepareForFontSave();
  // Ligature offsets count from their set, which starts at 8: offset 14 is byte 22 of the
  // subtable, just after the coverage at 16. The component count includes the first glyph, but
  // that glyph is found in the coverage, so f f i stores count 3 and then just 4 and 5.
  EXPECT_EQ(Hex(Written(sub)), Hex(Bytes({0, 1, 0, 16, 0, 1, 0, 8, 0, 3, 0, 14, 0, 22, 0, 28, 0, 1, 0, 1, 0, 4,
                                          0, 7, 0, 3, 0, 4, 0, 5, 0, 14, 0, 2, 0, 4, 0, 6, 0, 2, 0, 5})));
  // The longest input, 4 4 5, sets the context length.
  EXPECT_EQ(sub->GetMaxContext(), 3);
  EXPECT_EQ(sub->GetFullItemCount(), 3);
}

TEST(GSUBLigature, ClassRulesStandForEveryCombination) {
  TGSUBDocument doc;
  auto* parallel = doc.AddSub<TGSUBLigatureLookupSub>(14);
  // Outputs are assigned with the last input position changing fastest: 1 3 -> 11, 1 4 -> 12, 2 3
  // -> 13, 2 4 -> 14. The class must therefore list 2 * 2 = 4 ligatures in that order. In the next
  // rule the single output 20 serves both combinations.
  doc.AddRule(parallel, {{1, 2}, {3, 4}}, {{11, 12, 13, 14}});
  doc.AddRule(parallel, {{1, 2}, {5}}, {{20}});
  // Counts the combinations before anything is expanded: 4 from the first rule and 2 from the
  // second.
  EXPECT_EQ(parallel->GetFullItemCount(), 6);
  const QByteArray before = Written(parallel);
  parallel->PrepareForFontSave();
  // The expanded rules are sorted across their origins, so 1 5 from the second rule lands between
  // 1 4 and 2 3.
  EXPECT_EQ(Describe(parallel->Items()), L({"1 3 -> 11", "1 4 -> 12", "1 5 -> 20", "2 3 -> 13", "2 4 -> 14",
                                            "2 5 -> 20"}));
  EXPECT_EQ(Hex(Written(parallel)), Hex(before));
}

TEST(GSUBLigature, ReadsLigaturesAndRefusesDamage) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBLigatureLookupSub>(14);
  const QByteArray bytes = Bytes({0, 1, 0, 16, 0, 1, 0, 8, 0, 3, 0, 14, 0, 22, 0, 28, 0, 1, 0, 1, 0, 4,
                                  0, 7, 0, 3, 0, 4, 0, 5, 0, 14, 0, 2, 0, 4, 0, 6, 0, 2, 0, 5});
  Read(sub, bytes);
  EXPECT_EQ(Describe(sub->Items()), L({"4 4 5 -> 7", "4 4 -> 14", "4 5 -> 6"}));
  EXPECT_EQ(Hex(Written(sub)), Hex(bytes));

  // componentCount 0: a rule with an output and no input.
  auto* empty = doc.AddSub<TGSUBLigatureLookupSub>(14);
  // Glyph 4 is covered, but with a component count of 0 it is not added to the input. Code that
  // walks such rules must cope with an empty Input().
  Read(empty, Bytes({0, 1, 0, 8, 0, 1, 0, 14, 0, 1, 0, 1, 0, 4, 0, 1, 0, 4, 0, 9, 0, 0}));
  EXPECT_EQ(Describe(empty->Items()), L({" -> 9"}));
  EXPECT_EQ(empty->Items()[0]->GetItemType(), TGSUBSimpleItemType::sitLigature);

  EXPECT_EQ(ReadError<TGSUBLigatureLookupSub>(doc, 14, Bytes({0, 1, 0, 10, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 4})),
            QStringLiteral("Expecting coverage table to be the same size as number of Ligature Sets"));
  // Two bytes hold nothing but the format, so this message also shows that the format is checked
  // before any further field is read.
  EXPECT_EQ(ReadError<TGSUBLigatureLookupSub>(doc, 14, Bytes({0, 2})),
            QStringLiteral("ReadSubTableLigature: Only SubstFormat 1 is supported!"));
  // A ligature glyph outside the font refuses the subtable.
  EXPECT_FALSE(ReadError<TGSUBLigatureLookupSub>(doc, 14, Bytes({0, 1, 0, 8, 0, 1, 0, 14, 0, 1, 0, 1, 0, 4, 0, 1,
                                                                  0, 4, 0x7F, 0, 0, 1}))
                   .isEmpty());
}

TEST(GSUBLookups, FontToolsDecodesWrittenSubtablesAsTheRulesSay) {
  // A fixed seed gives the same tables on every run, so a mismatch can be repeated. Adding or
  // removing a draw changes all tables after it.
  std::mt19937 random(23);
  const int glyphs = 300;
  TGSUBDocument doc(glyphs);
  QStringList single{QStringLiteral("single")}, multiple{QStringLiteral("multiple")},
      alternate{QStringLiteral("alternate")}, ligature{QStringLiteral("ligature")};
  std::vector<QString> expectSingle, expectMultiple, expectAlternate, expectLigature;
  auto id = [&] { return int(random() % glyphs); };
  for (int n = 0; n < 8; ++n) {
    // Single: random pairs, also class rules; the first rule per glyph wins.
    auto* s = doc.AddSub<TGSUBSingleLookupSub>(11);
    std::map<int, int> pairs;
    // Zero rules are possible, so empty subtables are part of the check and their expected line is
    // an empty string.
    for (int r = int(random() % 30); r > 0; --r) {
      // Separate declarators are evaluated from left to right, which fixes which draw becomes the
      // input. Two calls inside one argument list would leave that order open.
      const int in = id(), out = id();
      doc.AddRule(s, {{in}}, {{out}});
      // emplace leaves an existing entry alone, which mirrors the rule that the first one for a
      // glyph wins. Assigning with [] would keep the last.
      pairs.emplace(in, out);
    }
    QStringList text;
    for (auto [a, b] : pairs) text << QStringLiteral("%1>%2").arg(a).arg(b);
    expectSingle.push_back(text.join(QLatin1Char(' ')));
    single << QString::fromLatin1(Written(s).toHex());

    auto* m = doc.AddSub<TGSUBMultipleLookupSub>(12);
    std::map<int, QString> sequences;
    for (int r = int(random() % 20); r > 0; --r) {
      const int in = id();
      std::vector<TPosition> out;
      QStringList seq;
      // Draws zero to three glyphs; with none the rule deletes its input and the expected text
      // ends at the sign, as in 5>.
      for (int k = int(random() % 4); k > 0; --k) {
        out.push_back({id()});
        seq << QString::number(out.back()[0]);
      }
      doc.AddRule(m, {{in}}, out);
      sequences.emplace(in, seq.join(QLatin1Char(',')));
    }
    text.clear();
    for (auto& [a, seq] : sequences) text << QStringLiteral("%1>%2").arg(a).arg(seq);
    expectMultiple.push_back(text.join(QLatin1Char(' ')));
    multiple << QString::fromLatin1(Written(m).toHex());

    auto* a = doc.AddSub<TGSUBAlternateLookupSub>(13);
    std::map<int, QString> sets;
    for (int r = int(random() % 20); r > 0; --r) {
      const int in = id();
      TPosition alternates;
      // Between one and four alternates, so no set is empty. A glyph drawn twice is kept twice in
      // the expected text.
      for (int k = 1 + int(random() % 4); k > 0; --k) alternates.push_back(id());
      doc.AddRule(a, {{in}}, {alternates});
      QStringList set;
      for (int g : alternates) set << QString::number(g);
      sets.emplace(in, set.join(QLatin1Char(',')));
    }
    text.clear();
    for (auto& [g, set] : sets) text << QStringLiteral("%1>%2").arg(g).arg(set);
    expectAlternate.push_back(text.join(QLatin1Char(' ')));
    alternate << QString::fromLatin1(Written(a).toHex());

    auto* l = doc.AddSub<TGSUBLigatureLookupSub>(14);
    for (int r = int(random() % 25); r > 0; --r) {
      std::vector<TPosition> components;
      // Components come from 12 glyphs only, which makes shared first glyphs, common prefixes and
      // repeated inputs likely.
      for (int k = 1 + int(random() % 3); k > 0; --k) components.push_back({int(random() % 12)});
      doc.AddRule(l, components, {{id()}});
    }
    // The expected text is taken from the prepared rules, so this must run before the loop below.
    // The comparison thus ties the bytes to the prepared rules; what preparing itself does is
    // pinned by the ligature tests above.
    l->PrepareForFontSave();
    std::vector<std::pair<int, QString>> ligatures;
    for (const TGSUBSimpleItem* item : l->Items()) {
      QStringList parts;
      for (const TGlyphClass* c : item->Input()) parts << QString::number(c->PrimaryGlyphIndex());
      ligatures.emplace_back(item->Input()[0]->PrimaryGlyphIndex(),
                             parts.join(QLatin1Char(',')) + QLatin1Char('>') +
                                 QString::number(item->Output()[0]->PrimaryGlyphIndex()));
    }
    // Groups the ligatures by first glyph, as the sets are. The sort has to be stable because the
    // order inside a set decides which ligature matches first.
    std::stable_sort(ligatures.begin(), ligatures.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    text.clear();
    for (auto& entry : ligatures) text << entry.second;
    expectLigature.push_back(text.join(QLatin1Char(' ')));
    ligature << QString::fromLatin1(Written(l).toHex());
  }
  for (auto [arguments, expected] : {std::pair{single, expectSingle}, std::pair{multiple, expectMultiple},
                                     std::pair{alternate, expectAlternate}, std::pair{ligature, expectLigature}}) {
    // One call decodes all tables of a kind; the first argument names the kind and the rest are
    // the tables in hex.
    const std::optional<QStringList> lines = Oracle(arguments);
    if (!lines) GTEST_SKIP() << "fontTools is not available";
    // Stops before the loop indexes lines by table number. An empty table must still yield a line,
    // or the results would shift.
    ASSERT_EQ(lines->size(), int(expected.size())) << arguments[0].toStdString();
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ((*lines)[int(i)], expected[i]) << arguments[0].toStdString() << " table " << i;
  }
}

TEST(GSUBLookups, SubtablesOfRealFontsReadAndWrittenBackDecodeTheSame) {
  const QStringList fonts = {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansElymaic-Regular.ttf")};
  // Indexed by the lookup type from the listing, so slot 0 is a filler and the types must lie
  // between 1 and 4.
  const QStringList kinds = {QString(), QStringLiteral("single"), QStringLiteral("multiple"),
                             QStringLiteral("alternate"), QStringLiteral("ligature")};
  int compared = 0;
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    const std::optional<QStringList> listing = Oracle({QStringLiteral("font"), path});
    if (!listing) GTEST_SKIP() << "fontTools is not available";
    ASSERT_FALSE(listing->isEmpty());
    ASSERT_TRUE(listing->first().startsWith(QStringLiteral("glyphs "))) << listing->first().toStdString();
    // The first line is the word glyphs, a space and the count; mid(7) skips the seven characters
    // before the number. The document needs the font's real glyph count, or valid glyph indices
    // would be refused.
    TGSUBDocument doc(listing->first().mid(7).toInt());
    std::map<int, std::pair<QStringList, QStringList>> byKind;  // originals, written
    for (int i = 1; i < listing->size(); ++i) {
      const QStringList fields = (*listing)[i].split(QLatin1Char(' '));
      ASSERT_EQ(fields.size(), 2);
      const int type = fields[0].toInt();
      const QByteArray bytes = QByteArray::fromHex(fields[1].toLatin1());
      TAbstractGSUBSimpleLookupSub* sub = nullptr;
      // Lookup types 1 to 4 of the font correspond to the types 11 to 14 that the document uses.
      switch (type) {
        case 1: sub = doc.AddSub<TGSUBSingleLookupSub>(11); break;
        case 2: sub = doc.AddSub<TGSUBMultipleLookupSub>(12); break;
        case 3: sub = doc.AddSub<TGSUBAlternateLookupSub>(13); break;
        default: sub = doc.AddSub<TGSUBLigatureLookupSub>(14); break;
      }
      TMemoryStream stream(bytes);
      // Not guarded by a try: a subtable of an installed font has to load, and an exception here
      // fails the test.
      sub->LoadFromFontStream(stream);
      byKind[type].first << fields[1];
      byKind[type].second << QString::fromLatin1(Written(sub).toHex());
    }
    for (auto& [type, tables] : byKind) {
      const std::optional<QStringList> original = Oracle({kinds[type]}, tables.first);
      const std::optional<QStringList> written = Oracle({kinds[type]}, tables.second);
      ASSERT_TRUE(original && written);
      ASSERT_EQ(original->size(), tables.first.size());
      // Compares decoded text instead of bytes, since the same rules may be laid out differently,
      // for instance with a coverage list where the writer picks ranges.
      EXPECT_EQ(*written, *original) << path.toStdString() << " lookup type " << type;
      compared += int(original->size());
    }
  }
  // Without this a machine that has none of the fonts would report a pass although nothing was
  // compared.
  if (compared == 0) GTEST_SKIP() << "no font with simple substitutions installed";
}

TEST(GSUBLookups, GlyphBookkeepingFollowsTheRules) {
  TGSUBDocument doc;
  // Single: mapped 1 and 2 go to 11 and 12; unmapped 3 flags nothing.
  qmtest::Edit(doc.Font, [&] {
    doc.Font.AddCharacter(0x61, 1);
    doc.Font.AddCharacter(0x62, 2);
  });
  auto* single = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.AddRule(single, {{1, 2}}, {{11, 12}});
  doc.AddRule(single, {{3}}, {{13}});
  // The result counts newly flagged glyphs, here 11 and 12. Glyph 13 stays out because its input
  // has no code point.
  EXPECT_EQ(single->MarkGlyphFlags(), 2);
  EXPECT_TRUE(doc.Glyph(11)->HasFlag(TGlyphContainerFlag::gfOTLFGSUB));
  EXPECT_TRUE(doc.Glyph(12)->HasFlag(TGlyphContainerFlag::gfOTLFGSUB));
  EXPECT_FALSE(doc.Glyph(13)->HasFlag(TGlyphContainerFlag::gfOTLFGSUB));
  // Flagged once only.
  EXPECT_EQ(single->MarkGlyphFlags(), 0);

  // Alternates of a used glyph are all flagged.
  auto* alternate = doc.AddSub<TGSUBAlternateLookupSub>(13);
  doc.AddRule(alternate, {{1}}, {{20, 21}, {22}});
  // Glyph 1 is mapped, so 20, 21 and 22 from both output positions are flagged.
  EXPECT_EQ(alternate->MarkGlyphFlags(), 3);

  // A ligature of two base glyphs becomes a ligature of two components.
  qmtest::Edit(doc.Font, [&] {
    doc.Glyph(1)->SetOTType(TGlyphOpenTypeType::gotBase);
    doc.Glyph(2)->SetOTType(TGlyphOpenTypeType::gotBase);
  });
  auto* ligature = doc.AddSub<TGSUBLigatureLookupSub>(14);
  doc.AddRule(ligature, {{1}, {2}}, {{25}});
  // Marking also sets the type and component count of glyph 25. The base types of glyphs 1 and 2
  // therefore have to be in place before the call.
  EXPECT_EQ(ligature->MarkGlyphFlags(), 1);
  EXPECT_EQ(doc.Glyph(25)->OTTypeCalc(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(doc.Glyph(25)->LigaCompCountCalc(), 2);

  // The code points move to the glyphs that replace them.
  doc.Font.BeginUpdate();
  // Comes last because it takes the code points away from glyphs 1 and 2, on which the flagging
  // above depends.
  single->MoveCodepoints();
  doc.Font.EndUpdate(false);
  EXPECT_FALSE(doc.Glyph(1)->IsMapped());
  EXPECT_EQ(doc.Glyph(11)->FirstCodePoint(), 0x61);
  EXPECT_EQ(doc.Glyph(12)->FirstCodePoint(), 0x62);
}

TEST(GSUBLookups, DamagedSubtablesEndInAnErrorOrAWritableResult) {
  // Valid subtables of each kind, damaged at random: every read either
  // raises or leaves rules that can be written again.
  const std::vector<std::pair<uint8_t, QByteArray>> tables = {
      {11, Bytes({0, 2, 0, 10, 0, 2, 0, 8, 0, 9, 0, 1, 0, 2, 0, 5, 0, 6})},
      {11, Bytes({0, 1, 0, 6, 0, 5, 0, 2, 0, 1, 0, 10, 0, 12, 0, 0})},
      {12, Bytes({0, 1, 0, 10, 0, 2, 0, 18, 0, 24, 0, 1, 0, 2, 0, 5, 0, 6, 0, 2, 0, 8, 0, 9, 0, 0})},
      {13, Bytes({0, 1, 0, 10, 0, 2, 0, 18, 0, 26, 0, 1, 0, 2, 0, 5, 0, 6, 0, 3, 0, 8, 0, 9, 0, 10, 0, 0})},
      {14, Bytes({0, 1, 0, 16, 0, 1, 0, 8, 0, 3, 0, 14, 0, 22, 0, 28, 0, 1, 0, 1, 0, 4, 0, 7, 0, 3, 0, 4, 0, 5, 0,
                  14, 0, 2, 0, 4, 0, 6, 0, 2, 0, 5})},
  };
  std::mt19937 random(17);
  for (const auto& [type, bytes] : tables) {
    for (int n = 0; n < 200; ++n) {
      // A new document per attempt keeps rules and classes of an earlier read from affecting the
      // next one.
      TGSUBDocument doc(40);
      QByteArray damaged = bytes;
      // The positions may coincide and a new value may equal the old one, so up to three bytes
      // change.
      for (int k = 0; k < 3; ++k) damaged[int(random() % damaged.size())] = char(random() % 256);
      // The length runs from 0 to the full size, so both an empty and an uncut table can occur;
      // the 18-byte first table is cut to 0 to 18 bytes.
      damaged.truncate(int(random() % (damaged.size() + 1)));
      // The type is known only at run time, so AddSub with its template argument does not fit. The
      // cast relies on types 11 to 14 creating simple substitution subtables; another type in the
      // list would break it.
      auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(doc.Set->AddLookup(type)->AddSubTable());
      TMemoryStream stream(damaged);
      try {
        sub->LoadFromFontStream(stream);
      } catch (const Exception&) {
        // A refusal by Exception is an accepted outcome. Any other exception type leaves the test
        // body and fails it.
        continue;
      }
      // Runs on whatever the read accepted, including odd rules such as a ligature without input,
      // and must not raise either.
      sub->PrepareForFontSave();
      EXPECT_NO_THROW(Written(sub));
    }
  }
}
