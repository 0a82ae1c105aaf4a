#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>

#include "fontdata/utils.unicode.names.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

QString DataFile(const QString& aName) {
  return QDir(QString::fromUtf8(QM_SOURCE_DATA_DIR)).filePath(QStringLiteral("Unicode/") + aName);
}

// Makes a list the global instance for the routines that read it.
class GlobalNames {
 public:
  explicit GlobalNames(TUnicodeNames& aNames) : fOld(UnicodeNames) { UnicodeNames = &aNames; }
  ~GlobalNames() { UnicodeNames = fOld; }

 private:
  TUnicodeNames* fOld;
};

const QStringList cLines = {
    QStringLiteral("# comment"),
    QString(),
    QStringLiteral("0000;<control>;Cc;0;BN;;;;;N;NULL;;;;"),
    QStringLiteral("0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;"),
    QStringLiteral("00C5;LATIN CAPITAL LETTER A WITH RING ABOVE;Lu;0;L;0041 030A;;;;N;;;;00E5;"),
    QStringLiteral("00BD;VULGAR FRACTION ONE HALF;No;0;ON;<fraction> 0031 2044 0032;;;1/2;N;;;;;"),
    QStringLiteral("FB01;LATIN SMALL LIGATURE FI;Ll;0;L;<compat> 0066 0069;;;;N;;;;;"),
    QStringLiteral("212B;ANGSTROM SIGN;Lu;0;L;00C5;;;;N;;;;00E5;"),
    QStringLiteral("2067;RIGHT-TO-LEFT ISOLATE;Cf;0;RLI;;;;;N;;;;;"),
    QStringLiteral("0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;"),
    QStringLiteral("0316;COMBINING GRAVE ACCENT BELOW;Mn;220;NSM;;;;;N;;;;;"),
    QStringLiteral("0061;LATIN SMALL LETTER A;Ll;0;L;;;;;N;;;0041;;0041"),
    QStringLiteral("0062;LATIN SMALL LETTER B;Xx;zz;QQ;<bogus> 0063;;;;N;;;;;"),
    QStringLiteral("ZZZZ;NOT A CODE POINT;Lu;0;L;;;;;N;;;;;"),
    QStringLiteral("-041;NEGATIVE;Lu;0;L;;;;;N;;;;;"),
};

// The text with its byte-order mark.
QByteArray Utf16LittleEndian(const QString& aText) {
  QByteArray bytes("\xFF\xFE");
  for (const QChar c : aText) {
    bytes += char(c.unicode() & 0xFF);
    bytes += char(c.unicode() >> 8);
  }
  return bytes;
}

}  // namespace

TEST(UnicodeNames, LinesGiveMappings) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  ASSERT_EQ(names.Count(), 11);
  for (int i = 1; i < names.Count(); ++i) EXPECT_LT(names.Items(i - 1).UnicodeValue, names.Items(i).UnicodeValue);

  const TUnicodeMapping* a = names.GetUnicodeCodePointInfo(0x41);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->UnicodeName(), QStringLiteral("LATIN CAPITAL LETTER A"));
  EXPECT_EQ(a->GeneralCategory, TGeneralCategory::gcUppercaseLetter);
  EXPECT_EQ(a->CanonicalCombiningClass, 0);
  EXPECT_EQ(a->BidiClass, TBidiClass::bcLeftToRight);
  EXPECT_EQ(a->DecompositionType, TDecompositionType::dtNone);
  EXPECT_EQ(a->DecompositionMapping1, 0);
  EXPECT_EQ(a->UppercaseMapping, -1);
  EXPECT_EQ(a->LowercaseMapping, 0x61);

  const TUnicodeMapping* ring = names.GetUnicodeCodePointInfo(0xC5);
  EXPECT_EQ(ring->DecompositionType, TDecompositionType::dtCanonical);
  EXPECT_EQ(ring->DecompositionMapping1, 0x41);
  EXPECT_EQ(ring->DecompositionMapping2, 0x30A);
  EXPECT_EQ(ring->DecompositionMapping3, -1);
  EXPECT_EQ(ring->DecompositionMapping4, -1);

  const TUnicodeMapping* fi = names.GetUnicodeCodePointInfo(0xFB01);
  EXPECT_EQ(fi->DecompositionType, TDecompositionType::dtCompatibility);
  EXPECT_EQ(fi->DecompositionMapping1, 0x66);
  EXPECT_EQ(fi->DecompositionMapping2, 0x69);
  const TUnicodeMapping* half = names.GetUnicodeCodePointInfo(0xBD);
  EXPECT_EQ(half->DecompositionType, TDecompositionType::dtFraction);
  EXPECT_EQ(half->DecompositionMapping1, 0);

  EXPECT_EQ(names.GetUnicodeCodePointInfo(0x2067)->BidiClass, TBidiClass::bcRightToLeftIsolate);
  const TUnicodeMapping* b = names.GetUnicodeCodePointInfo(0x62);
  EXPECT_EQ(b->BidiClass, TBidiClass::bcUnknown);
  EXPECT_EQ(b->GeneralCategory, TGeneralCategory::gcUnassigned);
  EXPECT_EQ(b->CanonicalCombiningClass, -1);
  EXPECT_EQ(b->DecompositionType, TDecompositionType::dtNone);
  EXPECT_EQ(names.GetUnicode(0), QStringLiteral("<control> [NULL]"));
  EXPECT_EQ(names.GetUnicode(-1), QString());
  EXPECT_EQ(names.GetUnicodeCodePointInfo(0x42), nullptr);
}

// A mapping keeps each field's whole range (code points -1 to U+10FFFF, the
// combining class -1 to 254); a line with a value beyond it is refused whole,
// and the lines around it keep their own fields and names.
TEST(UnicodeNames, FieldsKeepTheirWholeRangeAndLinesBeyondItAreRefused) {
  const QStringList kept = {
      QStringLiteral("10FFFF;LAST;Co;254;L;10FFFE 10FFFD 10FFFC 10FFFB;;;;N;;;10FFFA;10FFF9;"),
      QStringLiteral("10FFFE;MINUS ONES;Cn;;R;0041 ZZZZ;;;;N;;;;;"),
      QStringLiteral("0000;FIRST;Cc;0;BN;;;;;N;;;;;"),
  };
  const QStringList refused = {
      QStringLiteral("110000;CODE POINT TOO LARGE;Lu;0;L;;;;;N;;;;;"),
      QStringLiteral("7FFFFFFF;LARGEST HEX;Lu;0;L;;;;;N;;;;;"),
      QStringLiteral("0042;CLASS 255;Mn;255;NSM;;;;;N;;;;;"),
      QStringLiteral("0043;CLASS 1000;Mn;1000;NSM;;;;;N;;;;;"),
      QStringLiteral("0044;NEGATIVE CLASS;Mn;-2;NSM;;;;;N;;;;;"),
      QStringLiteral("0045;DECOMPOSITION TOO LARGE;Lu;0;L;0041 110000;;;;N;;;;;"),
      QStringLiteral("0046;FOURTH PART TOO LARGE;Lu;0;L;<compat> 0041 0042 0043 200000;;;;N;;;;;"),
      QStringLiteral("0047;UPPER TOO LARGE;Ll;0;L;;;;;N;;;110000;;"),
      QStringLiteral("0048;LOWER TOO LARGE;Lu;0;L;;;;;N;;;;400000;"),
  };
  for (int at = 0; at <= kept.size(); ++at) {
    QStringList lines = kept;
    for (const QString& line : refused) lines.insert(at, line);
    TUnicodeNames names;
    names.LoadFromStrings(lines);
    ASSERT_EQ(names.Count(), 3) << at;

    const TUnicodeMapping* last = names.GetUnicodeCodePointInfo(0x10FFFF);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->UnicodeName(), QStringLiteral("LAST"));
    EXPECT_EQ(last->GeneralCategory, TGeneralCategory::gcPrivateUse);
    EXPECT_EQ(last->CanonicalCombiningClass, 254);
    EXPECT_EQ(last->BidiClass, TBidiClass::bcLeftToRight);
    EXPECT_EQ(last->DecompositionType, TDecompositionType::dtCanonical);
    EXPECT_EQ(last->DecompositionMapping1, 0x10FFFE);
    EXPECT_EQ(last->DecompositionMapping2, 0x10FFFD);
    EXPECT_EQ(last->DecompositionMapping3, 0x10FFFC);
    EXPECT_EQ(last->DecompositionMapping4, 0x10FFFB);
    EXPECT_EQ(last->UppercaseMapping, 0x10FFFA);
    EXPECT_EQ(last->LowercaseMapping, 0x10FFF9);

    const TUnicodeMapping* minus = names.GetUnicodeCodePointInfo(0x10FFFE);
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->UnicodeName(), QStringLiteral("MINUS ONES"));
    EXPECT_EQ(minus->UnicodeNameUtf8(), QByteArrayView("MINUS ONES"));
    EXPECT_EQ(minus->CanonicalCombiningClass, -1);
    EXPECT_EQ(minus->BidiClass, TBidiClass::bcRightToLeft);
    EXPECT_EQ(minus->DecompositionMapping1, 0x41);
    EXPECT_EQ(minus->DecompositionMapping2, -1);
    EXPECT_EQ(minus->DecompositionMapping3, -1);
    EXPECT_EQ(minus->DecompositionMapping4, -1);
    EXPECT_EQ(minus->UppercaseMapping, -1);
    EXPECT_EQ(minus->LowercaseMapping, -1);

    EXPECT_EQ(names.GetUnicode(0), QStringLiteral("FIRST"));
    EXPECT_EQ(names.Items(0).DecompositionMapping1, 0);
    EXPECT_EQ(names.Items(0).UppercaseMapping, -1);
  }
}

// Each mapping keeps its own name however the file is encoded and ordered:
// names live in one block that the mappings point into.
TEST(UnicodeNames, NamesFollowTheirMappingsInEveryEncoding) {
  const struct {
    const char* Label;
    QByteArray Bytes;
    const char* AcuteName;  // UTF-8
  } cases[] = {
      {"ASCII, CR LF, descending",
       "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\r\n0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\r\n"
       "0007;<control>;Cc;0;BN;;;;;N;BELL;;;;\r\n00E9;E ACUTE;Ll;0;L;0065 0301;;;;N;;;00C9;;00C9",
       "E ACUTE"},
      {"UTF-8 with its mark, lone CR",
       "\xEF\xBB\xBF" "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\r0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\r"
       "0007;<control>;Cc;0;BN;;;;;N;BELL;;;;\r00E9;E ACUTE \xC3\xA9;Ll;0;L;0065 0301;;;;N;;;00C9;;00C9\r",
       "E ACUTE \xC3\xA9"},
      {"system code page",
       "00E9;E ACUTE \xE9;Ll;0;L;0065 0301;;;;N;;;00C9;;00C9\n0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
       "0007;<control>;Cc;0;BN;;;;;N;BELL;;;;\n0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\n",
       "E ACUTE \xC3\xA9"},
      {"UTF-16 little-endian",
       Utf16LittleEndian(QStringLiteral("0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n00E9;E ACUTE \u00E9;Ll;0;L;"
                                        "0065 0301;;;;N;;;00C9;;00C9\n0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\n"
                                        "0007;<control>;Cc;0;BN;;;;;N;BELL;;;;")),
       "E ACUTE \xC3\xA9"},
  };
  for (const auto& c : cases) {
    TUnicodeNames names;
    TMemoryStream stream(c.Bytes);
    names.LoadFromStream(stream);
    ASSERT_EQ(names.Count(), 4) << c.Label;
    QStringList got;
    for (int i = 0; i < names.Count(); ++i)
      got << QString::number(names.Items(i).UnicodeValue, 16) + '=' + names.Items(i).UnicodeName();
    EXPECT_EQ(got.join('|'), "7=<control> [BELL]|41=LATIN CAPITAL LETTER A|e9=" + QString::fromUtf8(c.AcuteName) +
                                 "|301=COMBINING ACUTE ACCENT")
        << c.Label;
    const TUnicodeMapping* e = names.GetUnicodeCodePointInfo(0xE9);
    ASSERT_NE(e, nullptr) << c.Label;
    EXPECT_EQ(e->DecompositionMapping1, 0x65) << c.Label;
    EXPECT_EQ(e->DecompositionMapping2, 0x301) << c.Label;
    EXPECT_EQ(e->UppercaseMapping, 0xC9) << c.Label;
    EXPECT_EQ(names.GetUnicodeCodePointInfo(0x301)->CanonicalCombiningClass, 230) << c.Label;
    EXPECT_EQ(e->DecompositionType, TDecompositionType::dtCanonical) << c.Label;
  }
}

// The answers a thread keeps must follow every load and every list: a
// reload, a second list asked in turn, a list made where a freed one was, and
// code points that share a place among the kept answers.
TEST(UnicodeNames, AnswersFollowEveryLoadAndEveryList) {
  auto name = [](const TUnicodeNames& aNames, int32_t aCodePoint) {
    const TUnicodeMapping* m = aNames.GetUnicodeCodePointInfo(aCodePoint);
    return m ? m->UnicodeName() : QStringLiteral("-");
  };
  TUnicodeNames first, second;
  first.LoadFromStrings({QStringLiteral("0041;FIRST A;Lu;0;L;;;;;N;;;;;"),
                         QStringLiteral("0441;FIRST CYRILLIC;Ll;0;L;;;;;N;;;;;")});
  second.LoadFromStrings({QStringLiteral("0041;SECOND A;Lu;0;L;;;;;N;;;;;")});
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(name(first, 0x41), QStringLiteral("FIRST A"));
    EXPECT_EQ(name(first, 0x441), QStringLiteral("FIRST CYRILLIC"));  // the same place as U+0041
    EXPECT_EQ(name(first, 0x42), QStringLiteral("-"));
    EXPECT_EQ(name(second, 0x41), QStringLiteral("SECOND A"));
    EXPECT_EQ(name(second, 0x441), QStringLiteral("-"));
  }
  EXPECT_EQ(name(first, 0x41), QStringLiteral("FIRST A"));  // asked last before its reload
  first.LoadFromStrings({QStringLiteral("0042;RELOADED B;Lu;0;L;;;;;N;;;;;")});
  EXPECT_EQ(name(first, 0x41), QStringLiteral("-"));
  EXPECT_EQ(name(first, 0x42), QStringLiteral("RELOADED B"));
  EXPECT_EQ(name(first, -1), QStringLiteral("-"));
  for (int round = 0; round < 4; ++round) {
    // Made and freed in turn, each list often lands where the last one was.
    auto made = std::make_unique<TUnicodeNames>();
    made->LoadFromStrings({QString::asprintf("0041;MADE %d;Lu;0;L;;;;;N;;;;;", round)});
    EXPECT_EQ(name(*made, 0x41), QString::asprintf("MADE %d", round));
    TUnicodeNames empty;
    EXPECT_EQ(name(empty, 0x41), QStringLiteral("-"));
  }
}

TEST(UnicodeNames, CanonicalDecompositionsAreReplacedNotDuplicatedByASecondLoad) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  names.LoadFromStrings(cLines);
  ASSERT_EQ(names.Count(), 11);
  int canonical = 0;
  for (int i = 0; i < names.Count(); ++i)
    if (names.Items(i).DecompositionType == TDecompositionType::dtCanonical) ++canonical;
  EXPECT_EQ(canonical, 2);
  const TUnicodeMapping* angstrom = names.GetUnicodeCodePointInfo(0x212B);
  ASSERT_NE(angstrom, nullptr);
  EXPECT_EQ(angstrom->DecompositionType, TDecompositionType::dtCanonical);
  EXPECT_EQ(angstrom->DecompositionMapping1, 0xC5);
  EXPECT_EQ(angstrom->DecompositionMapping2, -1);  // a singleton
}

TEST(UnicodeNames, DescriptionsAndCategories) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  EXPECT_EQ(names.GetCharacterDescription(0xC5, false), QStringLiteral("Latin capital letter A with ring above"));
  EXPECT_EQ(names.GetCharacterDescription(0x42, false), QString());
  EXPECT_EQ(names.GetCharacterGeneralCategory(0x41, false), QStringLiteral("Lu"));
  EXPECT_EQ(names.GetCharacterGeneralCategory(0x41, true), QString());
  EXPECT_EQ(GeneralCategoryAbbreviation(TGeneralCategory::gcPrivateUse), QStringLiteral("Co"));
  EXPECT_EQ(GeneralCategoryFromAbbreviation(QStringLiteral("Mn")), TGeneralCategory::gcNonspacingMark);
  EXPECT_EQ(GeneralCategoryFromAbbreviation(QStringLiteral("mn")), TGeneralCategory::gcUnassigned);
  EXPECT_EQ(names.SearchPartOfName(QStringLiteral("latin"), 0x41, false, false, false), 0x61);
  EXPECT_EQ(names.SearchPartOfName(QStringLiteral("latin"), 0x61, false, false, true), 0x41);
  EXPECT_EQ(names.SearchPartOfName(QStringLiteral("latin"), 0x41, true, false, false), -1);
}

TEST(UnicodeNames, WhiteSpaceAndInvisibleCharacters) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  GlobalNames global(names);
  for (int32_t cp : {0x20, 0xA0, 0xAD, 0x200B, 0xFE0F, 0x2067, -5, 0x7F, 0xFFFC})
    EXPECT_TRUE(IsWhiteSpaceOrInvisible(cp)) << std::hex << cp;
  for (int32_t cp : {0x41, 0x2012, 0xC5}) EXPECT_FALSE(IsWhiteSpaceOrInvisible(cp)) << std::hex << cp;
}

TEST(UnicodeNames, MarkReordering) {
  TUnicodeNames names;
  names.LoadFromFile(DataFile(QStringLiteral("UnicodeData.txt")));
  GlobalNames global(names);

  TStableIntegerList cluster = {{0x61, 0}, {0x301, 1}, {0x316, 2}};
  ReorderByCombiningClass(cluster);
  EXPECT_EQ(cluster[0].Value, 0x61);
  EXPECT_EQ(cluster[1].Value, 0x316);
  EXPECT_EQ(cluster[2].Value, 0x301);

  // Equal classes keep their order; unknown code points compare equal.
  TStableIntegerList equal = {{0x301, 0}, {0x300, 1}, {0x378, 2}};
  ReorderByCombiningClass(equal);
  EXPECT_EQ(equal[0].Value, 0x301);
  EXPECT_EQ(equal[1].Value, 0x300);

  TStableIntegerList arabic = {{0x628, 0}, {0x651, 1}, {0x654, 2}};
  ReorderArabicMarks(arabic);
  ASSERT_EQ(arabic.size(), 3u);
  EXPECT_EQ(arabic[0].Value, 0x628);
  EXPECT_EQ(arabic[0].Index, -1);
  EXPECT_EQ(arabic[1].Value, 0x654);
  EXPECT_EQ(arabic[2].Value, 0x651);

  // Shadda moves to the front of the marks, then the leading modifier mark
  // of the below run to the very front.
  TStableIntegerList marks = {{0x628, 0}, {0x64E, 1}, {0x651, 2}, {0x655, 3}, {0x650, 4}};
  ReorderArabicMarks(marks);
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[1].Value, 0x655);
  EXPECT_EQ(marks[2].Value, 0x651);
  EXPECT_EQ(marks[3].Value, 0x64E);
  EXPECT_EQ(marks[4].Value, 0x650);

  // A mark of the run that is no modifier mark ends the moving for that run.
  TStableIntegerList stopped = {{0x628, 0}, {0x653, 1}, {0x654, 2}};
  ReorderArabicMarks(stopped);
  EXPECT_EQ(stopped[1].Value, 0x653);
  EXPECT_EQ(stopped[2].Value, 0x654);

  TStableIntegerList empty;
  EXPECT_THROW(ReorderArabicMarks(empty), EListError);
}

namespace {

// Every field of every mapping, with its name, one line each.
QStringList Fields(const TUnicodeNames& aNames) {
  QStringList lines;
  for (int i = 0; i < aNames.Count(); ++i) {
    const TUnicodeMapping& m = aNames.Items(i);
    lines << QString::asprintf("%X %d %d %d %d %d %d %d %d %d %d ", m.UnicodeValue, m.CanonicalCombiningClass,
                               int(m.GeneralCategory), int(m.BidiClass), int(m.DecompositionType),
                               m.DecompositionMapping1, m.DecompositionMapping2, m.DecompositionMapping3,
                               m.DecompositionMapping4, m.UppercaseMapping, m.LowercaseMapping) +
                 m.UnicodeName();
  }
  return lines;
}

// Raises once more than aLimit bytes have been read.
class TFailingStream : public TMemoryStream {
 public:
  TFailingStream(QByteArray aData, int64_t aLimit) : TMemoryStream(std::move(aData)), fLimit(aLimit) {}
  int64_t Read(void* aBuffer, int64_t aCount) override {
    const int64_t n = TMemoryStream::Read(aBuffer, aCount);
    fRead += n;
    if (fRead > fLimit) throw EReadError(QStringLiteral("stream failed"));
    return n;
  }

 private:
  int64_t fLimit;
  int64_t fRead = 0;
};

}  // namespace

// A plain ASCII file is read from its stream in blocks of 64 KB: a line ending
// (LF, CR LF, CR) or a line cut by a block's end reads as the whole text read
// at once does, and so does the last line without an ending.
TEST(UnicodeNames, AStreamReadInBlocksGivesTheMappingsOfTheWholeText) {
  constexpr int cBlock = 64 * 1024;
  const struct {
    const char* Label;
    int EndAt;           // where the block's end falls in the line after the filler
    const char* Ending;  // of every line
  } cases[] = {{"CR LF cut between CR and LF", 75, "\r\n"},
               {"a line cut in its name", 12, "\n"},
               {"a block ending after a line's LF", 0, "\n"},
               {"a lone CR at a block's last byte", 75, "\r"},
               {"a line cut in its first field", 2, "\r\n"}};
  // 74 bytes: its ending starts at byte 74.
  const QByteArray line = "00C5;LATIN CAPITAL LETTER A WITH RING ABOVE;Lu;0;L;0041 030A;;;;N;;;;00E5;";
  for (const auto& c : cases) {
    QByteArray text;
    for (int cp = 0x100; text.size() < cBlock - 500; ++cp)
      text += QByteArray::number(cp, 16).toUpper() + ";NAME " + QByteArray::number(cp) + ";Ll;" +
              QByteArray::number(cp % 240) + ";L;;;;;N;;;" + QByteArray::number(cp - 1, 16) + ";;" + c.Ending;
    // A comment line fills the block up to the place the case names.
    const qsizetype filler = cBlock - c.EndAt - text.size() - qsizetype(strlen(c.Ending));
    text += "#" + QByteArray(filler - 1, '-') + c.Ending;
    ASSERT_EQ(text.size() + c.EndAt, cBlock) << c.Label;
    // An empty line between two lines.
    text += line + c.Ending + c.Ending + QByteArray(line).replace("00C5;", "00C6;") + c.Ending;
    for (int cp = 0x3000; text.size() < 3 * cBlock; ++cp)
      text += QByteArray::number(cp, 16).toUpper() + ";IDEOGRAPH " + QByteArray::number(cp) + ";Lo;0;L;;;;;N;;;;;" +
              c.Ending;
    text += "10FFFD;<Plane 16 Private Use, Last>;Co;0;L;;;;;N;;;;;";  // no ending
    TUnicodeNames whole, streamed;
    whole.LoadFromUtf8(text);
    TMemoryStream stream(text);
    streamed.LoadFromStream(stream);
    ASSERT_GT(whole.Count(), 3000) << c.Label;
    EXPECT_EQ(Fields(streamed), Fields(whole)) << c.Label;
    EXPECT_EQ(streamed.GetUnicode(0xC5), QStringLiteral("LATIN CAPITAL LETTER A WITH RING ABOVE")) << c.Label;
    EXPECT_EQ(streamed.GetUnicode(0x10FFFD), QStringLiteral("<Plane 16 Private Use, Last>")) << c.Label;
  }
}

// A stream that fails while its lines are read leaves the list it had.
TEST(UnicodeNames, AStreamThatFailsLeavesTheListAsItWas) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  const QStringList before = Fields(names);
  QByteArray text;
  for (int cp = 0x100; cp < 0x2100; ++cp)
    text += QByteArray::number(cp, 16) + ";NAME " + QByteArray::number(cp) + ";Ll;0;L;;;;;N;;;;;\n";
  // The text is read three times: for its encoding, for the room, for its lines.
  for (const double passes : {0.5, 1.5, 2.5}) {
    TFailingStream stream(text, int64_t(passes * double(text.size())));
    EXPECT_THROW(names.LoadFromStream(stream), EReadError) << passes;
    EXPECT_EQ(Fields(names), before) << passes;
    EXPECT_EQ(names.GetUnicode(0x41), QStringLiteral("LATIN CAPITAL LETTER A")) << passes;
  }
}

TEST(UnicodeNames, RealFileLoads) {
  TUnicodeNames names;
  names.LoadFromFile(DataFile(QStringLiteral("UnicodeData.txt")));
  EXPECT_GT(names.Count(), 30000);
  EXPECT_EQ(names.GetUnicodeCodePointInfo(0xC5)->DecompositionMapping2, 0x30A);
  EXPECT_EQ(names.GetUnicode(0x20AC), QStringLiteral("EURO SIGN"));
  EXPECT_EQ(names.GetUnicodeCodePointInfo(0x1F600)->GeneralCategory, TGeneralCategory::gcOtherSymbol);
  EXPECT_EQ(names.GetUnicode(0x4E00), QStringLiteral("<CJK Ideograph, First>"));
  // The file read in blocks gives what its whole text gives, to the table's last line.
  QFile file(DataFile(QStringLiteral("UnicodeData.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TUnicodeNames whole;
  whole.LoadFromUtf8(file.readAll());
  EXPECT_EQ(Fields(names), Fields(whole));
  EXPECT_EQ(names.GetUnicode(0), QStringLiteral("<control> [NULL]"));
  EXPECT_EQ(names.GetUnicode(0x10FFFD), QStringLiteral("<Plane 16 Private Use, Last>"));
  EXPECT_ANY_THROW(names.LoadFromFile(QStringLiteral("/nonexistent/UnicodeData.txt")));
}

// Every name of the shipped database reads back exactly from its coded
// form: field 1 of its line, with a control's label in brackets.
TEST(UnicodeNames, EveryNameOfTheDatabaseReadsBackAsItsLineGivesIt) {
  QFile file(DataFile(QStringLiteral("UnicodeData.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  TUnicodeNames names;
  names.LoadFromFile(DataFile(QStringLiteral("UnicodeData.txt")));
  int lines = 0;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(';');
    ASSERT_GE(fields.size(), 11) << line.constData();
    QByteArray expected = fields[1];
    if (expected == "<control>" && !fields[10].isEmpty()) expected += " [" + fields[10] + ']';
    const int32_t cp = fields[0].toInt(nullptr, 16);
    const TUnicodeMapping* m = names.GetUnicodeCodePointInfo(cp);
    ASSERT_NE(m, nullptr) << line.constData();
    ASSERT_EQ(m->UnicodeNameUtf8(), expected) << line.constData();
    ASSERT_EQ(m->UnicodeName(), QString::fromUtf8(expected)) << line.constData();
    ++lines;
  }
  EXPECT_EQ(names.Count(), lines);
  EXPECT_GT(lines, 30000);
}

// Names that the word coding must carry exactly: separators at either end or
// side by side, empty words, bytes beyond ASCII, a single word or a name
// longer than a page of the coded block or than a group of its pages, and
// lists with so many distinct words that their numbers need two and four
// bytes. A name ends at a NUL it holds.
TEST(UnicodeNames, NamesOfAnyShapeReadBackExactly) {
  const QByteArray longWord(3 * 4096 + 17, 'Q');
  QByteArray manyWords;
  for (int i = 0; i < 1500; ++i) manyWords += (i ? (i % 3 ? " " : "-") : "") + QByteArray::number(i % 40);
  const QList<QByteArray> shapes = {"",
                                    " ",
                                    "-",
                                    "--",
                                    "A  B",
                                    "A -B",
                                    "-A-",
                                    " LEADING AND TRAILING ",
                                    "\tTAB\tINSIDE",
                                    "HYPHEN-MINUS",
                                    "E ACUTE \xC3\xA9 AND \xE2\x82\xAC",
                                    "<CJK Ideograph, First>",
                                    longWord,
                                    "BEFORE " + longWord + " AFTER",
                                    QByteArray(40000, 'G') + " LONGER THAN A GROUP",
                                    manyWords,
                                    QByteArray("CUT\0 AT ITS NUL", 16),
                                    "LAST"};
  for (const int distinct : {0, 300, 17000}) {
    QStringList lines;
    int32_t cp = 0x100;
    for (const QByteArray& shape : shapes) {
      lines << QString::asprintf("%04X;", cp++) + QString::fromUtf8(shape) + QStringLiteral(";Lu;0;L;;;;;N;;;;;");
      // Lines of words seen once between the shapes, so that the shapes land
      // at every place of the block's pages.
      for (int i = 0; i < distinct / shapes.size(); ++i, ++cp)
        lines << QString::asprintf("%04X;WORD%05d W%d;Lu;0;L;;;;;N;;;;;", cp, cp, i % 7);
    }
    TUnicodeNames names;
    names.LoadFromStrings(lines);
    ASSERT_EQ(names.Count(), lines.size()) << distinct;
    cp = 0x100;
    for (const QByteArray& shape : shapes) {
      const TUnicodeMapping* m = names.GetUnicodeCodePointInfo(cp++);
      ASSERT_NE(m, nullptr) << distinct;
      const qsizetype nul = shape.indexOf('\0');
      const QByteArray read = nul < 0 ? shape : shape.first(nul);
      EXPECT_EQ(m->UnicodeNameUtf8(), read) << distinct << " " << shape.left(40).constData();
      EXPECT_EQ(m->UnicodeName(), QString::fromUtf8(read)) << distinct;
      for (int i = 0; i < distinct / shapes.size(); ++i, ++cp)
        ASSERT_EQ(names.GetUnicode(cp), QString::asprintf("WORD%05d W%d", int(cp), i % 7)) << distinct;
    }
  }
}

// A mapping named by hand keeps its own bytes, also after it held a coded
// name, and a copy of a listed mapping reads the list's name.
TEST(UnicodeNames, AMappingNamedByHandOrCopiedKeepsItsName) {
  TUnicodeNames names;
  names.LoadFromStrings(cLines);
  TUnicodeMapping copy = *names.GetUnicodeCodePointInfo(0xC5);
  EXPECT_EQ(copy.UnicodeName(), QStringLiteral("LATIN CAPITAL LETTER A WITH RING ABOVE"));
  copy.SetUnicodeName("BY HAND");
  EXPECT_EQ(copy.UnicodeName(), QStringLiteral("BY HAND"));
  EXPECT_EQ(copy.UnicodeNameUtf8(), QByteArray("BY HAND"));
  EXPECT_EQ(TUnicodeMapping().UnicodeName(), QString());
  EXPECT_EQ(names.GetUnicode(0xC5), QStringLiteral("LATIN CAPITAL LETTER A WITH RING ABOVE"));
}
