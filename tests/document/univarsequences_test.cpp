/*
 * Tests the list of Unicode variation sequences that a font document keeps: its binary and text
 * forms, look-ups, sorting, comparison and what happens to it when glyphs are deleted. The fixture
 * fills a document with glyphs g0 to g19, so a glyph's name tells its original index, and turns a
 * list into strings or raw bytes that can be compared. The text tests go through a file on disk
 * and depend on the global CurrentCodePointNotation, which affects writing as well as reading. A
 * test that changes this global sets it to cpnHexadecimalDollar before it ends, because the value
 * outlives the test.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "document/fontcontainer.h"
#include "document/univarsequences.h"
#include "foundation/utils.numbers.h"

using namespace qm;

namespace {

class Sequences : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.BeginUpdate();
    for (int i = 0; i < 20; ++i) doc.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    doc.EndUpdate(true);
  }
  QByteArray Stored(const TUniVarSequences& aList) {
    TMemoryStream out;
    aList.SaveToStream(out);
    return out.Bytes();
  }
  QStringList Entries(const TUniVarSequences& aList) {
    QStringList entries;
    for (int32_t i = 0; i < aList.Count(); ++i) {
      const TUniVarSequence* s = aList.Get(i);
      // Numbers come out as lower-case hexadecimal without padding, so 0x845B, 0xE0100 and glyph
      // 12 give "845b e0100 g12". The glyph is dereferenced, so an entry without one must not be
      // in the list.
      entries << QStringLiteral("%1 %2 %3").arg(s->Base, 0, 16).arg(s->Selector, 0, 16).arg(s->Glyph->Name());
    }
    return entries;
  }
  TFontContainer doc;
  // Bound to the list inside doc, so doc has to stay declared first: members are initialised in
  // declaration order.
  TUniVarSequences& uvs = doc.UniVarSequences();
};

}  // namespace

TEST_F(Sequences, StreamFormAndLoading) {
  EXPECT_EQ(Stored(uvs), qmtest::Bytes({0, 0, 0, 0}));
  uvs.AddSequence(0x845B, 0xE0100, doc[12]);
  // A big-endian 32-bit count, then twelve bytes per entry: base, selector and glyph index, again
  // 32 bits each. Glyph 12 ends the entry as 0x0C.
  EXPECT_EQ(Stored(uvs), qmtest::Bytes({0, 0, 0, 1, 0, 0, 0x84, 0x5B, 0, 0x0E, 0x01, 0, 0, 0, 0, 0x0C}));

  // Three entries, the second naming the glyph count: it is skipped.
  TMemoryStream in(qmtest::Bytes({0, 0, 0, 3,                                   //
                                  0, 0, 0x8F, 0xBB, 0, 0x0E, 0x01, 0x00, 0, 0, 0, 2,   //
                                  0, 0, 0x8F, 0xBB, 0, 0x0E, 0x01, 0x01, 0, 0, 0, 20,  //
                                  0xFF, 0xFF, 0xFF, 0xFF, 0, 0x0E, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Loading replaces the list, so the 0x845B entry added above is gone. The third entry is dropped
  // as well, its glyph index being far out of range, but skipped entries are still consumed and
  // the stream ends up at its end.
  doc.LoadUVSFromStream(in);
  EXPECT_EQ(Entries(uvs), QStringList{"8fbb e0100 g2"});
  EXPECT_EQ(in.Position(), in.Size());
  // A count beyond the data fails before anything is read.
  TMemoryStream lying(qmtest::Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0}));
  EXPECT_THROW(doc.LoadUVSFromStream(lying), EReadError);
}

TEST_F(Sequences, LookUpsSortingAndComparison) {
  uvs.AddSequence(0x8FBB, 0xE0101, doc[1]);
  uvs.AddSequence(0x845B, 0xE0100, doc[2]);
  uvs.AddSequence(0x8FBB, 0xE0100, doc[3]);
  uvs.AddSequence(0x845B, 0xE0100, doc[4]);
  EXPECT_TRUE(uvs.Exists(0x845B, 0xE0100));
  EXPECT_FALSE(uvs.Exists(0x845B, 0xE0101));
  // Two entries share this base and selector; the look-up returns the one added first, g2 and not
  // g4.
  EXPECT_EQ(uvs.VariationGlyph(0x845B, 0xE0100), doc[2]);
  EXPECT_EQ(uvs.VariationGlyph(0x1234, 0xFE00), nullptr);

  TFontContainer otherDoc;
  otherDoc.BeginUpdate();
  for (int i = 0; i < 20; ++i) otherDoc.AddGlyph()->SetName(QStringLiteral("h%1").arg(i));
  otherDoc.EndUpdate(true);
  TUniVarSequences& copy = otherDoc.UniVarSequences();
  copy.Assign(uvs);
  // Assign carries glyphs over by index, not by name: the entry for g1 now points to h1 of the
  // other document.
  EXPECT_EQ(copy.Get(0)->Glyph, otherDoc[1]);
  EXPECT_TRUE(copy.EqualsBinary(uvs));

  uvs.SortByBase();
  // Ordered by base, then by selector. The two equal pairs keep the order in which they were
  // added, g2 before g4.
  EXPECT_EQ(Entries(uvs), (QStringList{"845b e0100 g2", "845b e0100 g4", "8fbb e0100 g3", "8fbb e0101 g1"}));
  // The entries are the same, but the comparison is sensitive to their order and only uvs was
  // sorted.
  EXPECT_FALSE(copy.EqualsBinary(uvs));

  // A shorter document cannot take the entries.
  TFontContainer small;
  small.BeginUpdate();
  small.AddGlyph();
  small.EndUpdate(true);
  // The only glyph here has index 0, while the entries refer to indexes 1 to 4.
  EXPECT_THROW(small.UniVarSequences().Assign(uvs), EListError);
}

TEST_F(Sequences, DeletedGlyphsTakeTheirSequencesAndIndexesFollow) {
  uvs.AddSequence(0x845B, 0xE0100, doc[5]);
  uvs.AddSequence(0x845B, 0xE0101, doc[9]);
  uvs.AddSequence(0x8FBB, 0xE0100, doc[5]);
  doc.BeginUpdate();
  // Two sequences use g5 and both must go with it; the one for g9 stays. Marking comes first, then
  // the preparation, then the deletion, all inside one update.
  doc[5]->MarkForDeletion();
  doc.PrepareForGlyphDeletion();
  doc.DeleteMarkedGlyphs();
  doc.EndUpdate(true);
  EXPECT_EQ(Entries(uvs), QStringList{"845b e0101 g9"});
  // g9 is now glyph 8.
  EXPECT_EQ(Stored(uvs).mid(12), qmtest::Bytes({0, 0, 0, 8}));
  doc.BeginUpdate();
  doc.ClearAll();
  doc.EndUpdate(true);
  EXPECT_EQ(uvs.Count(), 0);
}

TEST_F(Sequences, TextFile) {
  CurrentCodePointNotation = cpnHexadecimal0x;
  uvs.AddSequence(0x845B, 0xE0100, doc[12]);
  uvs.AddSequence(0x8FBB, 0xE0101, doc[3]);
  const QString path = qmtest::OutputPath(QStringLiteral("sequences.uvs"));
  uvs.SaveToFile(path);
  TUniVarSequences back(&doc);
  back.LoadFromFile(path);
  EXPECT_EQ(Entries(back), Entries(uvs));

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Only the first g7 line and the last line yield entries. Comments, an unknown glyph, an
  // unreadable selector, a negative base, a lone field and an empty line are passed over without
  // failing the load. LF and CRLF endings may be mixed.
  file.write("\xEF\xBB\xBF# comment\r\n"
             "0x845B 0xE0100 g7\r\n"
             "  #0x845B 0xE0100 g1\n"
             "0x845B 0xE0100 nosuchglyph\n"
             "0x845B zzz g2\n"
             "-5 0xE0100 g2\n"
             "0x845B\n"
             "\n"
             "0x8FBB 0xFE00 g19 trailing words\n");
  file.close();
  back.LoadFromFile(path);
  EXPECT_EQ(Entries(back), (QStringList{"845b e0100 g7", "8fbb fe00 g19"}));
  CurrentCodePointNotation = cpnHexadecimalDollar;
}

namespace {

QStringList LoadLines(TFontContainer& aDoc, const QByteArray& aText) {
  const QString path = qmtest::OutputPath(QStringLiteral("lines.uvs"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aText);
  // Closing flushes the buffered text, so that the load below sees the whole file.
  file.close();
  TUniVarSequences list(&aDoc);
  list.LoadFromFile(path);
  QStringList entries;
  for (int32_t i = 0; i < list.Count(); ++i)
    entries << QStringLiteral("%1 %2 %3").arg(list.Get(i)->Base).arg(list.Get(i)->Selector).arg(list.Get(i)->Glyph->Name());
  return entries;
}

}  // namespace

TEST_F(Sequences, EveryNotationReadsPrefixedFieldsAndBareDigitsByItsOwnRule) {
  struct Case {
    uint8_t notation;
    QByteArray line;
    QStringList expected;
  };
  const QStringList a{"65 65024 g1"};
  // A $ or 0x prefix means hexadecimal whatever the notation. Bare digits follow the notation: "65
  // 65024" is decimal under the prefixed ones, while "0041 FE00" is hexadecimal under
  // cpnHexadecimalNoPrefix. Both give 65 and 65024.
  const Case cases[] = {
      {cpnHexadecimalDollar, "$0041 $FE00 g1\r\n", a},
      {cpnHexadecimalDollar, "65 65024 g1\r\n", a},
      {cpnHexadecimalDollar, "0x0041 0xFE00 g1\r\n", a},
      {cpnDecimal, "$0041 0XFE00 g1\r\n", a},
      {cpnHexadecimal0x, "65 65024 g1\r\n", a},
      {cpnHexadecimalNoPrefix, "$0041 $FE00 g1\r\n", a},
      {cpnHexadecimalNoPrefix, "0x0041 0xFE00 g1\r\n", a},
      {cpnHexadecimalNoPrefix, "0041 FE00 g1\r\n", a},
      // Bare hexadecimal digits under a prefixed notation are no number.
      {cpnHexadecimalDollar, "0041 FE00 g1\r\n", {}},
      // A leading blank, two blanks, a tab-only gap or a missing name skip the line.
      {cpnHexadecimalDollar, " $0041 $FE00 g1\r\n", {}},
      {cpnHexadecimalDollar, "$0041  $FE00 g1\r\n", {}},
      {cpnHexadecimalDollar, "$0041 $FE00  g1\r\n", {}},
      {cpnHexadecimalDollar, "$0041 $FE00\r\n", {}},
      {cpnHexadecimalDollar, "$0041 $FE00 nosuchglyph\r\n", {}},
      {cpnHexadecimalDollar, "-1 $FE00 g1\r\n", {}},
      // What follows the glyph name is not read.
      {cpnHexadecimalDollar, "$0041 $FE00 g1 # the letter A\r\n", a},
  };
  for (const Case& c : cases) {
    CurrentCodePointNotation = c.notation;
    // The casts print the notation as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(LoadLines(doc, c.line), c.expected) << int(c.notation) << " " << c.line.constData();
  }
  CurrentCodePointNotation = cpnHexadecimalDollar;
}

TEST_F(Sequences, TheWrittenFileReadsBackInEachNotationWithDuplicatesKept) {
  uvs.AddSequence(0x41, 0xFE00, doc[1]);
  // Same base and selector as the entry before, with another glyph: neither saving nor loading may
  // merge the two.
  uvs.AddSequence(0x41, 0xFE00, doc[2]);
  uvs.AddSequence(0x845B, 0xE0100, doc[3]);
  const QString path = qmtest::OutputPath(QStringLiteral("notations.uvs"));
  for (const uint8_t notation : {cpnDecimal, cpnHexadecimalDollar, cpnHexadecimal0x, cpnHexadecimalNoPrefix}) {
    CurrentCodePointNotation = notation;
    uvs.SaveToFile(path);
    TUniVarSequences back(&doc);
    back.LoadFromFile(path);
    EXPECT_EQ(Entries(back), Entries(uvs)) << int(notation);
  }
  CurrentCodePointNotation = cpnHexadecimalNoPrefix;
  uvs.SaveToFile(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Without a prefix the digits are padded to an even count: 0x41 stays 41, but 0xE0100 becomes
  // 0E0100. The two heading lines start with # and are skipped on loading.
  EXPECT_EQ(file.readAll(), QByteArray("# Unicode Variation Sequences\r\n# Base Selector GlyphName\r\n"
                                       "41 FE00 g1\r\n41 FE00 g2\r\n845B 0E0100 g3\r\n"));
  CurrentCodePointNotation = cpnHexadecimalDollar;
}
