// The text form of glyph-name lists: ranges, tokens, the duplicate test, the
// entry limit and the way back to compact text; definitions against a font.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/utils.loop.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

using namespace qm;

namespace {

class GlyphNameLists : public qmtest::WithReferenceData {
 protected:
  static QString Read(const QString& aText, bool* aComplete = nullptr) {
    QStringList list;
    const bool complete = GlyphNamesFromText(aText, list, true);
    if (aComplete) *aComplete = complete;
    return list.join(QLatin1Char('|'));
  }
};

}  // namespace

TEST_F(GlyphNameLists, RangesAndTokens) {
  const struct {
    const char* text;
    const char* entries;
  } cases[] = {
      {"a-c, x", "a|b|c|x"},
      {"zero-two", "zero|one|two"},
      {"zero.sups-two.sups", "zero.sups|one.sups|two.sups"},
      {"08-11", "08|09|10|11"},
      {"uni0041-uni0043", "uni0041|uni0042|uni0043"},
      {"uFFFE-u10001", "u0FFFE|u0FFFF|u10000|u10001"},
      {"$41-$43", "$0041|$0042|$0043"},
      {"0x41-0x42", "0x0041|0x0042"},
      {"A.sc-C.sc", "A.sc|B.sc|C.sc"},
      {"u0041-u1F600", "u0041-u1F600"},        // across the surrogate block
      {"uniD7FF-uniE000", "uniD7FF-uniE000"},  // one entry
      {"uni0041-uni0043.sc", "uni0041-uni0043.sc"},
      {"a-bb", "a-bb"},
      {"z-a", "z-a"},
      {"1-10", "1-10"},
      {"1-3", "1|2|3"},
      {"01-03", "01|02|03"},
      {"\"a-b\" a|b", "a-b"},             // the same name twice
      {"\"say \"\"hi\"\"\" x", "say \"hi\"|x"},
      {"A uni0041 A.sc uni0041.sc $41", "A|A.sc"},
      {"f_i=f+i f_i", "f_i=f+i"},
      {"a\r\nb\tc,,d", "a|b|c|d"},
      {"\"open", "open"},  // no closing quote: the quote is dropped
      {"- x", "-x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(QString::fromUtf8(c.text)), c.entries) << c.text;
}

TEST_F(GlyphNameLists, StopsAtTenThousandEntries) {
  bool complete = true;
  QStringList list;
  EXPECT_FALSE(GlyphNamesFromText(QStringLiteral("uni4E00-uni9FFF"), list, true));
  EXPECT_EQ(list.size(), kMaxGlyphNameListEntries);
  EXPECT_EQ(list.last(), "uni750F");

  QStringList names;
  for (int i = 0; i < kMaxGlyphNameListEntries + 1; ++i) names << QStringLiteral("g%1").arg(i);
  Read(names.join(QLatin1Char(' ')), &complete);
  EXPECT_FALSE(complete);
  names.removeLast();
  EXPECT_EQ(Read(names.join(QLatin1Char(' ')), &complete).count(QLatin1Char('|')), kMaxGlyphNameListEntries - 1);
  EXPECT_TRUE(complete);  // exactly the limit is the whole text
}

TEST(GlyphNameListText, CompactTextWithRangesAndQuotes) {
  const struct {
    QStringList list;
    const char* text;
  } cases[] = {
      {{"a", "b", "c"}, "a-c"},
      {{"a", "b"}, "a b"},
      {{"a", "b", "c", "d", "f"}, "a-d f"},
      {{"uni0041", "uni0042", "uni0043"}, "uni0041-uni0043"},
      {{"one", "two", "three"}, "one-three"},
      {{"my name", "say \"hi\"", "ka-deva"}, "\"my name\" \"say \"\"hi\"\"\" \"ka-deva\""},
      {{"a", "c", "d"}, "a c d"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphNamesToText(c.list), c.text) << c.text;
  // The text reads back to the same names.
  QStringList back;
  GlyphNamesFromText(QStringLiteral("\"my name\" \"say \"\"hi\"\"\" \"ka-deva\""), back, true);
  EXPECT_EQ(back, (QStringList{"my name", "say \"hi\"", "ka-deva"}));
}

// Written and read back, a list keeps its names: a name "-" is no range
// dash, "a,b" no two names, blanks at either end stay; so does every name
// of printable characters without "=", which starts a definition.
TEST(GlyphNameListText, EveryNameSurvivesTheWayThereAndBack) {
  const QStringList lists[] = {
      {"-"},           {"a,b"},          {" a", "b "},          {"a", "-", "b"}, {"-", "a"},
      {"a|b", "a-b"},  {"x\nnewline"},  {"say \"hi\""},          {"\""},          {"\"\""},
      {"a", "b", "c"}, {"-", ".", "/"},  {"ka-deva", "a-c"},     {"a, b", "a ,b"}, {",", "|"},
  };
  for (const QStringList& list : lists) {
    QStringList back;
    EXPECT_TRUE(GlyphNamesFromText(GlyphNamesToText(list), back, true));
    EXPECT_EQ(back, list) << GlyphNamesToText(list).toStdString();
  }
  QStringList names;
  for (char16_t c = 0x21; c <= 0x7E; ++c) {
    if (c == u'=') continue;
    const QString one(QChar{c});
    for (const QString& name : {one, one + one, QStringLiteral(" ") + one, one + QStringLiteral(" "),
                                QStringLiteral("a") + one + QStringLiteral("b"), one + QStringLiteral(".alt")}) {
      QStringList back;
      GlyphNamesFromText(GlyphNamesToText({name}), back, true);
      EXPECT_EQ(back, QStringList{name}) << GlyphNamesToText({name}).toStdString();
    }
  }
}

TEST(GlyphNameListText, LoopInfo) {
  TLoopInfo info = GetLoopInfo(QStringLiteral("u0041"), QStringLiteral("u1F600"));
  EXPECT_EQ(info.vLoopType, TLoopType::ltNone);
  info = GetLoopInfo(QStringLiteral("u0041"), QStringLiteral("u0045"));
  EXPECT_EQ(info.vLoopType, TLoopType::ltHex);
  EXPECT_EQ(info.vLength, 4);
  EXPECT_EQ(info.GenerateName(0x1F), "u001F");
  EXPECT_TRUE(IsCodepointRange(0xE000, 0x10FFFF, true));
  EXPECT_FALSE(IsCodepointRange(0xE000, 0x10000, false));
  EXPECT_FALSE(IsCodepointRange(0xD7FF, 0xE000, true));
  EXPECT_EQ(NumberWordToDigit(QStringLiteral("seven")), '7');
  EXPECT_EQ(NumberWordToDigit(QStringLiteral("Seven")), -1);
  EXPECT_EQ(DigitToNumberWord('x'), "");
}

namespace {

class GlyphDefinitions : public qmtest::WithReferenceData {
 protected:
  void SetUp() override {
    doc.Init(false, 0);
    doc.GlobalMetrics().fUnitsPerEm = 1000;
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(GlyphDefinitions, CountsNewOrExistingEntries) {
  QStringList text{QStringLiteral("space .notdef a-c"), QStringLiteral("x=space+space")};
  EXPECT_EQ(doc.CheckGlyphDefinitions(text, true, true, true), 4);   // a b c x are new
  EXPECT_EQ(doc.CheckGlyphDefinitions(text, true, false, true), 2);  // space and .notdef exist
  EXPECT_EQ(text.size(), 2);                                          // read whole: left as typed

  QStringList many{QStringLiteral("uni4E00-uni9FFF")};
  EXPECT_EQ(doc.CheckGlyphDefinitions(many, true, true, true), kMaxGlyphNameListEntries);
  EXPECT_EQ(many, QStringList{"uni4E00-uni750F"});  // cut to what was read, in compact form
}

TEST_F(GlyphDefinitions, NewGlyphsTakeTheirCharacterWhenItIsFree) {
  doc.DoAddGlyphByDefinition(QStringLiteral("uni0041"), 2, true);
  TGlyphContainer* a = doc[2];
  EXPECT_EQ(a->Name(), "A");
  EXPECT_EQ(a->FirstCodePoint(), 0x41);
  EXPECT_EQ(a->DefaultMetrics()->IntValueAW(), 800);  // a letter without an outline: 0.8 em

  doc.DoAddGlyphByDefinition(QStringLiteral("uni0041"), 3, true);
  EXPECT_EQ(doc[3]->Name(), "uni0041");
  EXPECT_FALSE(doc[3]->IsMapped());
}

TEST_F(GlyphDefinitions, DefinitionsReplaceTheDefaultMasterOutline) {
  doc.DoAddGlyphByDefinition(QStringLiteral("A"), 2, true);
  doc.DoAddGlyphByDefinition(QStringLiteral("acutecomb"), 3, true);
  doc.DoAddGlyphByDefinition(QStringLiteral("Aacute"), 4, true);
  TGlyphContainer* aacute = doc[4];
  doc.DoAddGlyphByDefinition(QStringLiteral("Aacute=A+acutecomb+nosuchglyph"), 4, false);
  const TOutlineElements& elements = aacute->MainOutline()->Elements();
  ASSERT_EQ(elements.Count(), 2);
  QStringList parts;
  for (int i = 0; i < elements.Count(); ++i) parts << elements[i]->AsComponent()->Component().Glyph()->GlyphName();
  EXPECT_EQ(parts, (QStringList{"A", "acutecomb"}));
  EXPECT_EQ(aacute->OTType(), TGlyphOpenTypeType::gotBase);

  // Without components the outline is left empty and a base gets 0.8 em.
  aacute->DefaultMetrics()->InitAW(123);
  doc.DoAddGlyphByDefinition(QStringLiteral("Aacute"), 4, false);
  EXPECT_EQ(elements.Count(), 0);
  EXPECT_EQ(aacute->DefaultMetrics()->IntValueAW(), 800);
  EXPECT_NE(doc[3]->DefaultMetrics()->IntValueAW(), 800);  // a mark keeps its width
}
