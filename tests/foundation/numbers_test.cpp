/*
 * Pins the exact texts, values and bytes that the number, stream, string list and byte swap
 * helpers give. Several tests run a table of inputs through one function and print the failing
 * input. The stream tests write to a TMemoryStream and rewind it before reading back, since
 * writing and reading share one position. One test changes the code point notation that the whole
 * process shares and puts it back. The file tests write real files and compare what is on disk
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "foundation/fontoptions.h"
#include "foundation/utils.numbers.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

// Notation 0 is decimal, 1 is hex after "$", 2 is hex after "0x" and 3 is bare hex. Hex digits are
// padded to an even count, so 256 gives "0100" and 65536 gives "010000". A negative value shows
// its 32-bit pattern, and an unknown notation such as 7 gives an empty text.
TEST(Numbers, CodePointNotations) {
  const struct {
    uint8_t notation;
    int32_t value;
    const char* text;
  } cases[] = {
      {1, 255, "$FF"},    {2, 256, "0x0100"}, {3, 65536, "010000"}, {0, -5, "-5"},
      {0, 8364, "8364"},  {1, 8364, "$20AC"}, {2, 8364, "0x20AC"},  {3, 8364, "20AC"},
      {3, 16777216, "01000000"}, {1, -1, "$FFFFFFFF"}, {7, 65, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatIntegerAs(c.notation, c.value), QString::fromLatin1(c.text)) << int(c.notation) << " " << c.value;

  EXPECT_EQ(FormatIntegerRangeAs(0, 65, 90), QStringLiteral("65-90"));
  EXPECT_EQ(FormatIntegerRangeAs(0, 65, 65), QStringLiteral("65"));
  // A range whose end lies below its start shows the start alone: 90 is $5A.
  EXPECT_EQ(FormatIntegerRangeAs(1, 90, 65), QStringLiteral("$5A"));
  // Here -1 stands for "no value", while 0 is a real number and keeps its text.
  EXPECT_EQ(IntToStrOrEmpty(-1), QString());
  EXPECT_EQ(IntToStrOrEmpty(0), QStringLiteral("0"));
}

// A "$" or "0x" prefix makes the text hex under notations 0 to 2, and without one it is read as
// decimal, so "41" under notation 1 is 41. Notation 3 reads bare hex, giving 65 for "41", and
// refuses the prefix. Failure is reported as -1, which a caller cannot tell from a parsed -1.
TEST(Numbers, ParsingCodePoints) {
  const struct {
    uint8_t notation;
    const char* text;
    int32_t value;
  } cases[] = {
      {3, " 41 ", 65}, {1, "41", 41},    {0, "x", -1},     {0, "$41", 65},   {2, "0x41", 65},
      {1, "0X1f", 31}, {3, "zz", -1},    {0, "", -1},      {0, "-12", -12},  {3, "$41", -1},
      {0, "4 1", -1},  {0, "99999999999", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseIntegerAs(c.notation, QString::fromLatin1(c.text)), c.value) << int(c.notation) << " " << c.text;

  // The notation is global state, so it is restored below for the tests that run later. The checks
  // in between are EXPECTs, which do not leave the test before the restore.
  const uint8_t saved = CurrentCodePointNotation.load();
  CurrentCodePointNotation = 3;
  EXPECT_EQ(ParseCodePoint(QStringLiteral("20ac")), 8364);
  EXPECT_EQ(FormatIntegerAsCodePoint(8364), QStringLiteral("20AC"));
  CurrentCodePointNotation = saved;
}

// At most ten decimals are kept and trailing zeros are dropped. A value that rounds to zero also
// loses its sign, so -1e-11 gives "0" and not "-0".
TEST(Numbers, FloatTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},
      {1.0, "1"},
      {-2.25, "-2.25"},
      {1.0 / 3, "0.3333333333"},
      {2.0 / 3, "0.6666666667"},
      {1e-11, "0"},
      {-1e-11, "0"},
      {123456.000000000049, "123456"},
      {0.00000000005, "0.0000000001"},  // half away from zero
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrInvariant(c.value), QString::fromLatin1(c.text)) << c.value;

  // The separator depends on the user's settings, so the expected texts are built from it. The
  // flag chooses between two and five decimals at most; whole numbers show none.
  const QChar sep = UserFormatSettings().DecimalSeparator;
  EXPECT_EQ(FloatToStrLocal(1.0 / 3, false), QStringLiteral("0") + sep + QStringLiteral("33"));
  EXPECT_EQ(FloatToStrLocal(1.0 / 3, true), QStringLiteral("0") + sep + QStringLiteral("33333"));
  EXPECT_EQ(FloatToStrLocal(2, true), QStringLiteral("2"));

  EXPECT_EQ(FormatFloatPattern(0.5, QStringLiteral("#.00"), InvariantFormatSettings()), QStringLiteral(".50"));
  // 0.125 is exact in binary, so this is a true tie. It goes away from zero to 0.13, where
  // rounding to even would give 0.12.
  EXPECT_EQ(FormatFloatPattern(0.125, QStringLiteral("0.0#"), InvariantFormatSettings()), QStringLiteral("0.13"));
  EXPECT_EQ(FormatFloatPattern(-0.125, QStringLiteral("0.0#"), InvariantFormatSettings()), QStringLiteral("-0.13"));
  EXPECT_EQ(FormatFloatPattern(2, QStringLiteral("0.0#"), InvariantFormatSettings()), QStringLiteral("2.0"));
}

TEST(Numbers, ParsingFloats) {
  double v = 0;
  EXPECT_TRUE(TryStrToFloatInvariant(QStringLiteral(" 2.5 "), v));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(TryStrToFloatInvariant(QStringLiteral("-1e3"), v));
  EXPECT_EQ(v, -1000);
  EXPECT_TRUE(TryStrToFloatInvariant(QStringLiteral(".5"), v));
  EXPECT_EQ(v, 0.5);
  // The whole text must be a number with a point as separator. "1e999" is refused because it is
  // too large for a double, instead of becoming infinity.
  for (const char* bad : {"1,5", "", "abc", "1.5x", "1e", "1e999", "."})
    EXPECT_FALSE(TryStrToFloatInvariant(QString::fromLatin1(bad), v)) << bad;
  EXPECT_EQ(StrToFloatDefInvariant(QStringLiteral("nope"), 7), 7);
  try {
    StrToFloatInvariant(QStringLiteral("nope"));
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'nope' is not a valid floating point value"));
  }

  TFormatSettings comma;
  comma.DecimalSeparator = QLatin1Char(',');
  EXPECT_TRUE(TryTextToFloat(QStringLiteral("1,25"), v, comma));
  EXPECT_EQ(v, 1.25);
  // The given separator replaces the point, it is not accepted beside it.
  EXPECT_FALSE(TryTextToFloat(QStringLiteral("1.25"), v, comma));
  const QString local = QStringLiteral("3") + UserFormatSettings().DecimalSeparator + QStringLiteral("5");
  EXPECT_EQ(StrToFloatDefLocal(local, 0), 3.5);
}

TEST(Numbers, UnixTimes) {
  // Date values count days from 30 December 1899, which puts the Unix epoch at day 25569.
  EXPECT_EQ(UnixTimeToDateTime(0), 25569.0);
  EXPECT_EQ(UnixTimeToDateTime(86400 * 2), 25571.0);
  EXPECT_EQ(DateTimeToUnixTime(25570.0), 86400);
  // 1/256 day is exactly 337.5 seconds: halves go to the even neighbour.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 1.0 / 256), 338);
  // 3/256 day is 1012.5 seconds, and the even neighbour lies below this time.
  EXPECT_EQ(DateTimeToUnixTime(25569.0 + 3.0 / 256), 1012);

  const int64_t t = 1700000000;
  const QDateTime local = QDateTime::fromSecsSinceEpoch(t).toLocalTime();
  // The offset is the one in force at t itself, as daylight saving may make it differ from
  // today's. The tolerance of 1e-9 day is about 0.09 milliseconds.
  EXPECT_NEAR(UnixTimeToLocalDateTime(t), UnixTimeToDateTime(t) + local.offsetFromUtc() / 86400.0, 1e-9);
}

TEST(Numbers, StringStreamForms) {
  TMemoryStream s;
  StreamWriteString(s, QStringLiteral("A\u20AC"));
  StreamWriteString(s, QString());
  // The prefix is a 32-bit little-endian count of UTF-16 units, not bytes: 2 for four bytes of
  // text. An empty string is the zero count alone.
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({2, 0, 0, 0, 'A', 0, 0xAC, 0x20, 0, 0, 0, 0})));
  s.SetPosition(0);
  EXPECT_EQ(StreamReadString(s), QStringLiteral("A\u20AC"));
  EXPECT_EQ(StreamReadString(s), QString());

  const QStringList lines = {QStringLiteral("one"), QString(), QStringLiteral("thr\u00E9e")};
  TMemoryStream l;
  StringListWriteToStream(lines, l);
  // One count for the list, then each string with its own count: 4 + 10 + 4 + 14 = 32 bytes.
  EXPECT_EQ(l.Size(), 4 + (4 + 6) + 4 + (4 + 10));
  l.SetPosition(0);
  // The old entry shows that reading replaces the list and does not append to it.
  QStringList back = {QStringLiteral("old")};
  StringListReadFromStream(back, l);
  EXPECT_EQ(back, lines);

  // Damaged counts: refused before allocating, negative means empty.
  TMemoryStream bad(Bytes({0x00, 0x00, 0x00, 0x40, 'a', 0}));
  // The count claims 0x40000000 units, but only one unit follows.
  EXPECT_THROW(StreamReadString(bad), EReadError);
  TMemoryStream badList(Bytes({0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}));
  EXPECT_THROW(StringListReadFromStream(back, badList), EReadError);
  // These bytes are -2 as a signed 32-bit count.
  TMemoryStream negative(Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(StreamReadString(negative), QString());
}

TEST(Numbers, StreamWriteAtPatchesAndRestoresThePosition) {
  TMemoryStream s;
  StreamWriteInt32(s, 0);
  StreamWriteInt32(s, 0x11111111);
  const int32_t size = 8;
  // Fills in a size that is known only after the data is written. The position returns to 8, so
  // later writes still go to the end.
  StreamWriteAt(s, &size, 4, 0);
  EXPECT_EQ(s.Position(), 8);
  s.SetPosition(0);
  EXPECT_EQ(StreamReadInt32(s), 8);
  EXPECT_EQ(StreamReadInt32(s), 0x11111111);
}

TEST(Numbers, StringListFiles) {
  const QString path = qmtest::OutputPath(QStringLiteral("lines.txt"));
  StringListSaveToFileUTF8({QStringLiteral("a\u00E9"), QStringLiteral("b")}, path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(Hex(f.readAll()), Hex(Bytes({'a', 0xC3, 0xA9, '\n', 'b'})));  // no mark, no final break
  f.close();
  QStringList lines;
  StringListLoadFromFileUTF8(lines, path);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("a\u00E9"), QStringLiteral("b")}));

  const struct {
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {Bytes({0xEF, 0xBB, 0xBF, 'x', '\r', '\n', 'y', '\r', '\n'}), {"x", "y"}},
      {Bytes({0xFF, 0xFE, 'h', 0, 0xAC, 0x20, '\n', 0, 'i', 0}), {"h\u20AC", "i"}},
      {Bytes({0xFE, 0xFF, 0, 'h', 0, '\r', 0, '\r', 0, 'i'}), {"h", "", "i"}},
      {Bytes({}), {}},
  };
  // The byte order mark selects UTF-8 or either UTF-16 order. CR LF, LF and a lone CR each end a
  // line, so two CRs enclose an empty one, while a final break adds none. The list is not cleared
  // between cases, so each load must replace the previous content.
  for (const auto& c : cases) {
    QFile w(path);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write(c.bytes);
    w.close();
    StringListLoadFromFileUTF8(lines, path);
    EXPECT_EQ(lines, c.lines) << qPrintable(Hex(c.bytes));
  }

  EXPECT_THROW(StringListLoadFromFileUTF8(lines, qmtest::OutputPath(QStringLiteral("missing/none.txt"))),
               EFileStreamError);

  QStringList added;
  // The precision pads with zeros to four digits, and the hex digits come out in upper case
  // although the pattern has a small x.
  StringListAddFormatted(added, QStringLiteral("%s=%.4x"), {"cp", 255});
  EXPECT_EQ(added, QStringList{QStringLiteral("cp=00FF")});
}

TEST(Numbers, ByteSwaps) {
  EXPECT_EQ(Swap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(Swap16(0x1122), 0x2211);

  uint8_t three[3] = {1, 2, 3};
  try {
    // A length that is no multiple of the unit is refused before the first swap, so the caller's
    // data is never left half converted.
    SwapBytes16(three, 3);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid swap count"));
  }
  EXPECT_EQ(three[0], 1);  // nothing changed
  uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_THROW(SwapBytes32(six, 6), Exception);
  EXPECT_EQ(six[0], 1);
  SwapBytes16(six, 6);
  EXPECT_EQ(Hex(QByteArray(reinterpret_cast<char*>(six), 6)), Hex(Bytes({2, 1, 4, 3, 6, 5})));
  uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapBytes32(eight, 8);
  EXPECT_EQ(Hex(QByteArray(reinterpret_cast<char*>(eight), 8)), Hex(Bytes({4, 3, 2, 1, 8, 7, 6, 5})));

  // Unaligned in-place swaps.
  uint8_t buffer[7] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  SwapDWord32InPlace(buffer + 1);
  SwapWord16InPlace(buffer + 5);
  EXPECT_EQ(Hex(QByteArray(reinterpret_cast<char*>(buffer), 7)), Hex(Bytes({0, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55})));
}

TEST(Numbers, ExportInstanceIndexMapping) {
  // Options 3 and 4 trade places, and 5, 6 and -1 fall back to 0.
  const int expected[] = {0, 1, 2, 4, 3, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(FontOptionToIndex(i), expected[i]) << i;
  EXPECT_EQ(FontOptionToIndex(-1), 0);
  EXPECT_EQ(FontOptionToIndex(int(TExportVar::evSingleInstance)), int(TExportVar::evFromAxisValues));
}

TEST(Numbers, AFailedFileSaveLeavesTheOldFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/glyphs.txt";
  const QByteArray old(100, 'o');
  auto writeOld = [&] {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  };
  auto read = [&] {
    QFile f(path);
    // The marker keeps a file that is gone apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  // Four times the limit set below. Plain ASCII without line breaks makes the string list's UTF-8
  // file byte for byte the same as the stream's.
  const QByteArray big(256 * 1024, 'n');
  const std::pair<const char*, std::function<void()>> saves[] = {
      {"memory stream", [&] { TMemoryStream(big).SaveToFile(path); }},
      {"string list", [&] { StringListSaveToFileUTF8({QString::fromLatin1(big)}, path); }},
  };
  for (const auto& [what, save] : saves) {
    SCOPED_TRACE(what);
    // The round before ended with the new content in place, so the old file is written afresh.
    writeOld();
    bool raised = false;
    {
      // The disk "fills up" after 64 KB: the save fails and says so.
      qmtest::FileSizeLimit full(64 * 1024);
      try {
        save();
      } catch (const EFileStreamError& e) {
        // The error counts only if its message names the file the caller asked for.
        raised = e.Message().contains(path);
      }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(read(), old);
    // Hidden files are listed too, so a partly written temporary file left in the folder would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"glyphs.txt"}));
    // With room enough it is replaced whole.
    save();
    EXPECT_EQ(read(), big);
  }
}
