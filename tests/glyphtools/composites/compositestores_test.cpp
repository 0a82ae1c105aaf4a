// The two stores of composite definitions: the file "CompositeData.xml" read
// and written, and the definitions derived from the Unicode data.
#include <gtest/gtest.h>

#include <QFile>

#include "fontdata/utils.unicode.blocks.h"
#include "glyphtools/composites/compositestores.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Every field a definition file carries, for comparing stores.
QString Describe(const TCommonCompositesInstance& aStore) {
  // The store is flattened to text: one "C" line per definition, then its "M" lines for members
  // and "A" lines for alignments, in stored order. Comparing two such strings therefore checks
  // values, counts and order at once, and a failed comparison prints both versions.
  QStringList out;
  for (int i = 0; i < aStore.Count(); ++i) {
    const TCommonComposite* c = aStore.Get(i);
    out << QStringLiteral("C %1 %2 inh %3 %4 %5 %6 [%7|%8|%9|%10] m %11 %12 %13 %14 set %15%16%17%18 swap %19")
               .arg(c->CodePoint).arg(c->GlyphName).arg(c->InheritLSB).arg(c->InheritRSB).arg(c->InheritSB)
               .arg(c->InheritAW).arg(c->InheritFromGlyphLSB, c->InheritFromGlyphRSB, c->InheritFromGlyphSB,
                                      c->InheritFromGlyphAW)
               .arg(c->LSB).arg(c->RSB).arg(c->SB).arg(c->AdvanceWidth).arg(c->SetLSB).arg(c->SetRSB)
               .arg(c->SetSB).arg(c->SetAdvanceWidth).arg(c->SwapSB);
    for (int m = 0; m < c->Count(); ++m) {
      const TCommonCompositeMember* member = c->Get(m);
      QStringList cps;
      // All mapping candidates are listed in order, so a lost or reordered candidate shows up in
      // the comparison.
      for (int k = 0; k < member->GlyphMappingCount(); ++k) cps << QString::number(member->GetGlyphMappings(k));
      out << QStringLiteral("  M id=%1 cp=%2 names=%3 base=%4 pos=%5 xy=%6,%7 scale=%8,%9 flags=%10%11%12%13%14")
                 .arg(member->ObjectId(), cps.join(QLatin1Char(',')), member->GlyphNames.join(QLatin1Char(',')),
                      member->Base(), member->Pos)
                 .arg(member->XPos).arg(member->YPos).arg(member->XScale).arg(member->YScale)
                 .arg(member->TreatAsUppercase).arg(member->TreatAsLowercase).arg(member->UseMetrics)
                 .arg(member->InheritLSB).arg(member->InheritRSB);
    }
    // The enumerations are cast to int because QString::arg has no overload for scoped enums. A
    // difference in them appears as a changed number.
    for (int a = 0; a < c->AlignmentCount(); ++a) {
      const TCommonCompositeAlign* al = c->GetAlignmentItem(a);
      out << QStringLiteral("  A %1 src %2 %3 %4 %5 %6 dst %7 %8 %9 %10 %11")
                 .arg(al->GetName()).arg(int(al->SourceMemberType)).arg(al->SourceMember).arg(int(al->SourcePosition))
                 .arg(int(al->SourceOffsetType)).arg(al->SourceOffset).arg(int(al->DestMemberType)).arg(al->DestMember)
                 .arg(int(al->DestPosition)).arg(int(al->DestOffsetType)).arg(al->DestOffset);
    }
  }
  return out.join(QLatin1Char('\n'));
}

QByteArray Data(const char* aComposites) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATA><Composites>") + aComposites +
         QByteArray("</Composites></DATA>\n");
}

// Gives the message of a failed load, or a null string when the load succeeds. The store belongs
// to the caller, who can then see how many definitions were taken in before the exception. Other
// exception types pass through and fail the test.
QString LoadError(const QByteArray& aBytes, TCommonCompositesInstance& aStore) {
  try {
    aStore.LoadFromStream(aBytes);
  } catch (const ECompositeDataError& e) {
    return e.Message();
  }
  return QString();
}

// The first definition mixes the accepted spellings: decimal, $ and 0x numbers, blanks around
// text, switches in several letter cases, and offsets as percentage, em and plain number. The
// second has escaped characters in its names and a member without an id. A change here affects
// both the reading test and the round-trip test.
const char* kFull = R"(
  <Composite>
    <GlyphMapping>$1EA4</GlyphMapping>
    <GlyphName> Acircumflexacute </GlyphName>
    <InheritLSB>65</InheritLSB><InheritRSB>0x41</InheritRSB><InheritSB>66</InheritSB><InheritAdvanceWidth>67</InheritAdvanceWidth>
    <InheritFromGlyphLSB> A </InheritFromGlyphLSB><InheritFromGlyphRSB>B</InheritFromGlyphRSB>
    <InheritFromGlyphSB>C</InheritFromGlyphSB><InheritFromGlyphAW>D</InheritFromGlyphAW>
    <LSB>-12</LSB><RSB>30</RSB><SB>7</SB><AdvanceWidth>1200</AdvanceWidth><SwapSB>true</SwapSB>
    <Member id=" a "><GlyphMapping>65</GlyphMapping><GlyphMapping>0x391</GlyphMapping><GlyphName>A</GlyphName>
      <TreatAsUppercase>TRUE</TreatAsUppercase><UseMetrics>True</UseMetrics></Member>
    <Member id="b"><GlyphName>circumflexcomb.case</GlyphName><Base>a</Base><Pos>Auto</Pos>
      <XPos>70000</XPos><YPos>-20</YPos><XScale>0.75</XScale><YScale>1.5e0</YScale>
      <TreatAsLowercase>TRUE</TreatAsLowercase><InheritLSB>TRUE</InheritLSB><InheritRSB>TRUE</InheritRSB></Member>
    <AlignHorizontal><Source><Member>a</Member><Position>Center</Position><Offset>50%</Offset></Source>
      <Dest><Member>b</Member><Position>right</Position><Offset>0.1EM</Offset></Dest></AlignHorizontal>
    <AlignVertical><Source><Position>CapHeight</Position><Offset>-40</Offset></Source>
      <Dest><Member>b</Member><Position>0</Position></Dest></AlignVertical>
  </Composite>
  <!-- a comment between definitions -->
  <Composite><GlyphName>a&amp;b&lt;c&#x0416;</GlyphName><Member><GlyphName>x&amp;y</GlyphName><Pos>Next</Pos></Member></Composite>
)";

}  // namespace

TEST(CompositeDataFile, ReadsEveryElement) {
  TCommonCompositesInstance store;
  store.LoadFromStream(Data(kFull));
  ASSERT_EQ(store.Count(), 2);
  const TCommonComposite* c = store.Get(0);
  // The $ prefix marks a hexadecimal number, just as 0x does for InheritRSB below.
  EXPECT_EQ(c->CodePoint, 0x1EA4);
  // The blanks around the name in the XML are stripped; the id " a " of the first member is
  // treated likewise.
  EXPECT_EQ(c->GlyphName, QStringLiteral("Acircumflexacute"));
  EXPECT_EQ(c->InheritRSB, 0x41);
  EXPECT_EQ(c->InheritAW, 67);
  EXPECT_EQ(c->InheritFromGlyphLSB, QStringLiteral("A"));
  // The four Set switches have no element of their own: they turn on because the metric element is
  // present. SwapSB is read from its own text, "true".
  EXPECT_TRUE(c->SetLSB && c->SetRSB && c->SetSB && c->SetAdvanceWidth && c->SwapSB);
  EXPECT_EQ(c->LSB, -12);
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(c->Get(0)->ObjectId(), QStringLiteral("a"));
  EXPECT_EQ(c->Get(0)->GlyphMappingCount(), 2);  // both candidates, in order
  EXPECT_EQ(c->Get(0)->GetGlyphMappings(1), 0x391);
  EXPECT_EQ(c->Get(1)->XPos, 4464);  // the low 16 bits of 70000
  // Scales accept exponent notation: "1.5e0" is read as 1.5.
  EXPECT_EQ(c->Get(1)->YScale, 1.5);
  EXPECT_TRUE(c->Get(1)->AutoPos());
  ASSERT_EQ(c->AlignmentCount(), 2);
  const TCommonCompositeAlign* h = c->GetAlignmentItem(0);
  EXPECT_EQ(h->GetName(), QStringLiteral("AlignHorizontal"));
  EXPECT_EQ(h->SourceOffsetType, TAlignmentOffsetType::aotPercentage);
  // A percentage is held as a fraction, so "50%" becomes 0.5 and the offset type records the unit.
  EXPECT_DOUBLE_EQ(h->SourceOffset, 0.5);
  // The unit suffix is matched without regard to case: the input says "0.1EM". The number is kept
  // as 0.1 em and not converted to font units.
  EXPECT_EQ(h->DestOffsetType, TAlignmentOffsetType::aotEm);
  EXPECT_DOUBLE_EQ(h->DestOffset, 0.1);
  EXPECT_EQ(h->DestPosition, TAlignmentPosition::apRight);
  const TCommonCompositeAlign* v = c->GetAlignmentItem(1);
  // This Source has no Member element, which is valid and gives amtNone.
  EXPECT_EQ(v->SourceMemberType, TAlignmentMemberType::amtNone);
  EXPECT_EQ(v->SourceOffsetType, TAlignmentOffsetType::aotValue);
  EXPECT_DOUBLE_EQ(v->SourceOffset, -40);
  // The input is "0", an alternative spelling of the baseline position.
  EXPECT_EQ(v->DestPosition, TAlignmentPosition::apBaseLine);
  // Both the named entities and the numeric reference &#x0416; are resolved into plain characters
  // in memory; the writer has to escape them again.
  EXPECT_EQ(store.Get(1)->GlyphName, QStringLiteral("a&b<c\u0416"));
  EXPECT_EQ(store.Get(1)->Get(0)->GlyphNames, QStringList{QStringLiteral("x&y")});
}

TEST(CompositeDataFile, WrittenAndReadAgainIsEqualAndEscaped) {
  TCommonCompositesInstance store;
  store.LoadFromStream(Data(kFull));
  const QString path = qmtest::TestOutputPath(QStringLiteral("CompositeData.xml"));
  store.SaveToFile(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Lines end in CR LF, so the file is opened without QIODevice::Text, which would turn the
  // endings into plain newlines on reading.
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  EXPECT_TRUE(bytes.endsWith("</DATA>\r\n"));
  EXPECT_TRUE(bytes.contains("  <!-- 2 Defined -->\r\n"));
  // Markup characters are escaped again, but U+0416 goes out as its two UTF-8 bytes D0 96 and not
  // as a numeric reference.
  EXPECT_TRUE(bytes.contains("<GlyphName>a&amp;b&lt;c\xD0\x96</GlyphName>"));
  EXPECT_TRUE(bytes.contains("      <Member id=\"1\">\r\n"));
  EXPECT_TRUE(bytes.contains("        <Base>a</Base>\r\n"));  // written unchanged
  EXPECT_TRUE(bytes.contains("          <Offset>50%</Offset>\r\n"));
  // The writer uses one spelling per value: "0.1EM" comes back as "0.1em", and the position "0" as
  // "BaseLine".
  EXPECT_TRUE(bytes.contains("          <Offset>0.1em</Offset>\r\n"));
  EXPECT_TRUE(bytes.contains("          <Position>BaseLine</Position>\r\n"));
  TCommonCompositesInstance again;
  again.LoadFromFile(path);
  // Members are renumbered 1, 2, ...: the ids are the only difference.
  QString expected = Describe(store);
  // Numbering restarts in each definition: a and b become 1 and 2, and the member of the second
  // definition, which had no id, becomes 1. The blank after the id in the pattern makes "M id= "
  // match empty ids alone.
  expected.replace(QStringLiteral("M id=a "), QStringLiteral("M id=1 "))
      .replace(QStringLiteral("M id=b "), QStringLiteral("M id=2 "))
      .replace(QStringLiteral("M id= "), QStringLiteral("M id=1 "));
  EXPECT_EQ(Describe(again), expected);
}

TEST(CompositeDataFile, ZeroMetricIsNotWrittenSoItsSwitchIsLost) {
  TCommonCompositesInstance store;
  store.LoadFromStream(Data("<Composite><GlyphMapping>193</GlyphMapping><LSB>0</LSB><RSB>5</RSB></Composite>"));
  // The element's presence sets the switch even though its value is 0. The writer leaves out a
  // zero metric, so the second reading finds no LSB element and the switch stays off. RSB, being
  // 5, survives as the control.
  ASSERT_TRUE(store.Get(0)->SetLSB);
  TCommonCompositesInstance again;
  again.LoadFromStream(store.ToXMLString().toUtf8());
  EXPECT_FALSE(again.Get(0)->SetLSB);
  EXPECT_TRUE(again.Get(0)->SetRSB);
  EXPECT_EQ(again.Get(0)->RSB, 5);
}

TEST(CompositeDataFile, FaultsStopTheReadingWithTheirPlace) {
  struct Case {
    const char* Xml;
    const char* Message;  // part of the message
    int Kept;             // definitions read whole before the fault
  };
  // The messages show how the parser proceeds. In "5em%" the percent sign is taken off first, so
  // the complaint is about '5em'. A fault inside Dest is reported against the enclosing
  // AlignHorizontal. An empty GlyphMapping is an error, not zero. The last document is not well
  // formed and yields no definitions, although its first one is complete; in the first case, which
  // is well formed, the definition before the fault is kept.
  const Case cases[] = {
      {"<Composite><GlyphMapping>65</GlyphMapping></Composite><Composite><Width>3</Width></Composite>",
       "Unknown attribute <Width> at <Composite>", 1},
      {"<Composite><Member><Colour/></Member></Composite>", "Unknown attribute <Colour> at <Member>", 0},
      {"<Composite><AlignVertical><Middle/></AlignVertical></Composite>",
       "Unknown attribute <Middle> at <AlignVertical>", 0},
      {"<Composite><AlignHorizontal><Dest><Pos>1</Pos></Dest></AlignHorizontal></Composite>",
       "Unknown attribute <Pos> at <AlignHorizontal>", 0},
      {"<Composite><GlyphMapping/></Composite>", "'' is not a valid integer value in <GlyphMapping>", 0},
      {"<Composite><GlyphMapping>12a</GlyphMapping></Composite>", "'12a' is not a valid integer", 0},
      {"<Composite><AlignHorizontal><Source><Offset>5em%</Offset></Source></AlignHorizontal></Composite>",
       "'5em' is not a valid floating point value", 0},
      {"<Composite><Member><XScale>big</XScale></Member></Composite>", "'big' is not a valid floating point", 0},
      {"<Composite><GlyphName>A</GlyphName></Composite><Composite>", "line 2, column", 0},
  };
  for (const Case& c : cases) {
    // A fresh store per case keeps the count below from including definitions of an earlier case.
    TCommonCompositesInstance store;
    const QString message = LoadError(Data(c.Xml), store);
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.Message))) << c.Xml << " gave " << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("line "))) << message.toStdString();
    EXPECT_EQ(store.Count(), c.Kept) << c.Xml;
  }
}

TEST(CompositeDataFile, LenientParts) {
  TCommonCompositesInstance store;
  // Another root reads nothing, without error.
  EXPECT_EQ(LoadError("<?xml version=\"1.0\"?><ROOT><Composites><Composite/></Composites></ROOT>", store), QString());
  EXPECT_EQ(store.Count(), 0);
  store.LoadFromStream(Data(R"(<Other/><Composites><Composite/></Composites>
    <Composite><GlyphMapping>1</GlyphMapping><GlyphMapping>2</GlyphMapping>
      <Member id="x" kind="y"><GlyphName>acute</GlyphName></Member>
      <AlignVertical><Source><Position>Above</Position></Source><Dest><Position>baseline</Position></Dest></AlignVertical>
    </Composite>)"));
  EXPECT_EQ(store.Count(), 1);  // nested lists and other elements under the list are not read
  const TCommonComposite* c = store.Get(0);
  // This holds for the definition's own mapping. Inside a Member, repeated GlyphMapping elements
  // add up as candidates instead.
  EXPECT_EQ(c->CodePoint, 2);  // a repeated element overwrites
  EXPECT_EQ(c->Get(0)->ObjectId(), QString());  // two attributes: no id
  // An unknown position word such as "Above" gives apNone without an error, whereas an unknown
  // element stops the reading. Known words match in any letter case, as "baseline" shows.
  EXPECT_EQ(c->GetAlignmentItem(0)->SourcePosition, TAlignmentPosition::apNone);
  EXPECT_EQ(c->GetAlignmentItem(0)->DestPosition, TAlignmentPosition::apBaseLine);
}

TEST(CompositeDataFile, ReadsTheOldLatin1Declaration) {
  TCommonCompositesInstance store;
  // The byte E9 followed by "a" is not valid UTF-8, so the name comes out right only if the
  // declared encoding is followed. The literal is split after \xE9 because "a" and "c" are
  // hexadecimal digits and would otherwise be taken into the escape.
  store.LoadFromStream(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATA><Composites>"
                                  "<Composite><GlyphName>\xE9" "acute</GlyphName></Composite></Composites></DATA>"));
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Get(0)->GlyphName, QStringLiteral("\u00E9acute"));
}

TEST(CompositeDataFile, AFaultyFileKeepsWhatWasReadAndIsReportedOnce) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("FaultyCompositeData.xml"));
  {
    // The inner block closes the file through the destructor, so its contents are flushed before
    // the store below opens the same path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Data("<Composite><GlyphName>A</GlyphName></Composite>\n<Composite><Bad/></Composite>"));
  }
  // Unlike LoadFromStream, this constructor does not throw on a faulty file. It keeps the
  // definitions read so far and stores the message, with the path added.
  TCommonCompositesInstance1 store(path);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_TRUE(store.LoadError().contains(QStringLiteral("Unknown attribute <Bad> at <Composite>")));
  EXPECT_TRUE(store.LoadError().contains(QStringLiteral("line 3, column")));
  EXPECT_TRUE(store.LoadError().contains(path));
  QString message;
  // TakeLoadError hands the message out once and returns false afterwards, while LoadError still
  // returns it for later queries.
  EXPECT_TRUE(store.TakeLoadError(message));
  EXPECT_EQ(message, store.LoadError());
  EXPECT_FALSE(store.TakeLoadError(message));
  // A file that does not exist counts as an empty store, not as an error to report.
  TCommonCompositesInstance1 missing(path + QStringLiteral(".none"));
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_FALSE(missing.TakeLoadError(message));
}

// Adds nothing to the fixture it derives from; it gives the tests below a suite name of their own
// with the same set-up.
class DerivedComposites : public qmtest::FontDataSuite {};

TEST_F(DerivedComposites, TheStoreFromUnicodeData) {
  const TCommonCompositesInstance& store = TAnchorComposites::Instance();
  // Pins the total, so a change in the Unicode data or in the derivation rules shows here even if
  // it touches none of the code points listed below.
  EXPECT_EQ(store.Count(), 559);
  // Collects the code point of each member in order. An empty list means either that there is no
  // definition or that it has no members, so the empty cases below do not tell the two apart.
  auto members = [&](int32_t aCodePoint) {
    QList<int32_t> out;
    if (const TCommonComposite* c = store.GetByGlyphCodePoint(aCodePoint))
      for (int i = 0; i < c->Count(); ++i) {
        // A derived member has exactly one candidate, so taking its first code point loses
        // nothing.
        EXPECT_EQ(c->Get(i)->GlyphMappingCount(), 1);
        out << c->Get(i)->FirstCodePoint();
      }
    return out;
  };
  struct Case {
    int32_t CodePoint;
    QList<int32_t> Members;
  };
  // The expected members differ from plain Unicode decomposition in places. U+00ED takes the
  // dotless i (0x131) under its accent, but U+012F keeps 0x69 because the ogonek sits below. The
  // caron of U+013D becomes 0x315, and the cedilla becomes 0x312 on U+0123 and 0x326 on U+0122,
  // while U+015E keeps 0x327. U+1D5 is resolved down to its base and two marks, and U+00D8 gets an
  // overlay although Unicode gives it no decomposition.
  const Case cases[] = {
      {0xC0, {0x41, 0x300}},   {0xED, {0x131, 0x301}},          {0x12F, {0x69, 0x328}},
      {0x1D5, {0x55, 0x308, 0x304}}, {0x1E2F, {0x131, 0x308, 0x301}}, {0x13D, {0x4C, 0x315}},
      {0x123, {0x67, 0x312}},  {0x457, {0x131, 0x308}},         {0x1E9B, {0x17F, 0x307}},
      {0x122, {0x47, 0x326}},  {0x15E, {0x53, 0x327}},          {0xD8, {0x4F, 0x338}},
      {0x1E9A, {0x61, 0x357}}, {0xA8, {}},                      {0x1C4, {}},
      {0x3AC, {}},             {0x456, {}},                     {0x2126, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(members(c.CodePoint), c.Members) << std::hex << c.CodePoint;
  // Code points ascending first, then the named ones by suffix and stem.
  QStringList named;
  // Starts below the lowest code point so that the first comparison passes. The strict comparison
  // in the loop also rules out duplicates.
  int32_t last = -1;
  for (int i = 0; i < store.Count(); ++i) {
    const TCommonComposite* c = store.Get(i);
    if (c->CodePoint >= 0) {
      // Once a definition without a code point has been seen, a later one with a code point breaks
      // the order.
      EXPECT_TRUE(named.isEmpty()) << "code point after a name at " << i;
      EXPECT_GT(c->CodePoint, last);
      last = c->CodePoint;
    } else {
      named << c->GlyphName;
    }
  }
  EXPECT_EQ(named, (QStringList{"idotaccent", "jdotaccent", "ibar.dotless", "idotbelow.dotless", "iogonek.dotless",
                                "itildebelow.dotless", "jbar.dotless"}));
  // Definitions known by name alone also hold a negative code point, so a search for -1 must not
  // return one of them.
  EXPECT_EQ(members(-1), QList<int32_t>{});
  const TCommonComposite* jdot = store.GetByGlyphName(QStringLiteral("jdotaccent"));
  ASSERT_NE(jdot, nullptr);
  // The dotted j is built from the dotless j, U+0237, and the dot above, U+0307, so the dot
  // becomes a mark of its own.
  EXPECT_EQ(jdot->Get(0)->FirstCodePoint(), 0x237);
  EXPECT_EQ(jdot->Get(1)->FirstCodePoint(), 0x307);
}

TEST_F(DerivedComposites, FriendlyNames) {
  // One object is reused and just its code point changes, so the name has to be worked out from
  // the current code point on each call, not kept from the call before.
  TCommonComposite c;
  struct Case {
    int32_t CodePoint;
    const char* Name;
  };
  for (const Case& k : {Case{0x1EA4, "Acircumflexacute"}, Case{0x12F, "iogonek"}, Case{0xC1, "Aacute"}}) {
    c.CodePoint = k.CodePoint;
    EXPECT_EQ(c.FriendlyName(), QString::fromLatin1(k.Name)) << std::hex << k.CodePoint;
  }
}

TEST_F(DerivedComposites, BlockLinesInTheWrittenFile) {
  // The headings come from the block table; without it the counts below would fail for a reason
  // unrelated to the writer.
  ASSERT_TRUE(UnicodeBlocks && UnicodeBlocks->Count() > 0);
  TCommonCompositesInstance store;
  store.LoadFromStream(Data("<Composite><GlyphName>one</GlyphName></Composite>"
                            "<Composite><GlyphName>two</GlyphName></Composite>"
                            "<Composite><GlyphMapping>193</GlyphMapping></Composite>"));
  const QString text = store.ToXMLString();
  EXPECT_EQ(text.count(QStringLiteral("<!-- \u00B6\u00B6 Unmapped Glyphs -->\r\n")), 1);
  // Three definitions give two headings: the two unmapped glyphs share one, and 193 brings in the
  // heading of its Unicode block. A heading per definition would give three.
  EXPECT_EQ(text.count(QStringLiteral("<!-- \u00B6\u00B6 ")), 2);
  // The friendly name is written as a comment behind the opening tag: 193 is U+00C1, hence Aacute.
  // The mapping itself is written in decimal.
  EXPECT_TRUE(text.contains(QStringLiteral("    <Composite><!-- Aacute -->\r\n      <GlyphMapping>193</GlyphMapping>")));
}
