/*
 * Checks how binary font fields are written to and read from streams: big-endian and little-endian
 * numbers, texts, blocks, geometry records and WOFF2 variable-length integers. The writers are
 * compared with exact byte lists, and the readers then take the same fields back in the order they
 * were written, because the stream holds no field markers. Failing reads must throw and put the
 * position back at the start of the field, and announced lengths are checked against the data that
 * is really there. The later tests cover fixed-point and date conversions, table checksums,
 * padding and the font exceptions.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.woff2integers.h"
#include "foundation/utils.format.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Runs the writer on a fresh, empty memory stream and returns all it wrote, so the expected bytes
// start at offset 0.
QByteArray Written(const std::function<void(TStream&)>& aWrite) {
  TMemoryStream s;
  aWrite(s);
  return s.Bytes();
}

}  // namespace

TEST(FieldStreams, BigEndianFieldsAreByteExact) {
  // Some values need working out. -300 is 65536 - 300 = 0xFED4. Fixed stores value * 65536, so
  // -1.5 is -98304 = 0xFFFE8000, and F2Dot14 stores value * 16384, so -1.0 is 0xC000. TFixedRec
  // lists Minor first in memory, but Major goes first to the stream. The prefix of a UTF-16BE
  // string counts bytes, 6 for "abc", while the short string counts characters.
  const struct {
    const char* what;
    std::function<void(TStream&)> write;
    QByteArray bytes;
  } cases[] = {
      {"uint8", [](TStream& s) { WriteUInt8(s, 0xAB); }, Bytes({0xAB})},
      {"int8", [](TStream& s) { WriteInt8(s, -2); }, Bytes({0xFE})},
      {"uint16", [](TStream& s) { WriteUInt16BE(s, 0x1234); }, Bytes({0x12, 0x34})},
      {"int16", [](TStream& s) { WriteInt16BE(s, -2); }, Bytes({0xFF, 0xFE})},
      {"FWORD", [](TStream& s) { WriteFWordBE(s, -300); }, Bytes({0xFE, 0xD4})},
      {"uint24", [](TStream& s) { WriteUInt24BE(s, 0xFF123456); }, Bytes({0x12, 0x34, 0x56})},
      {"uint32", [](TStream& s) { WriteUInt32BE(s, 0x01020304); }, Bytes({1, 2, 3, 4})},
      {"int32", [](TStream& s) { WriteInt32BE(s, -1); }, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"int64", [](TStream& s) { WriteInt64BE(s, 0x0102030405060708LL); }, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"Fixed", [](TStream& s) { WriteFixedBE(s, -1.5); }, Bytes({0xFF, 0xFE, 0x80, 0x00})},
      {"FixedRec", [](TStream& s) { WriteFixedRecBE(s, TFixedRec{0x0106, 2}); }, Bytes({0, 2, 1, 6})},
      {"F2Dot14", [](TStream& s) { WriteF2Dot14(s, -1.0); }, Bytes({0xC0, 0x00})},
      {"tag", [](TStream& s) { WriteTag(s, "cv"); }, Bytes({'c', 'v', ' ', ' '})},
      {"PANOSE", [](TStream& s) { WritePanose(s, TPanose{2, 0, 5, 3, 0, 0, 0, 0, 0, 9}); },
       Bytes({2, 0, 5, 3, 0, 0, 0, 0, 0, 9})},
      {"UTF-16BE chars", [](TStream& s) { WriteUTF16BEChars(s, QStringLiteral("A\u20AC")); },
       Bytes({0x00, 0x41, 0x20, 0xAC})},
      {"UTF-16BE string", [](TStream& s) { WriteUTF16BEString(s, QStringLiteral("abc")); },
       Bytes({0x00, 0x06, 0, 'a', 0, 'b', 0, 'c'})},
      {"single-byte text", [](TStream& s) { WriteAnsiChars(s, QStringLiteral("\u20ACe\u00E9")); },
       Bytes({0x80, 'e', 0xE9})},
      {"short string", [](TStream& s) { WriteShortAnsiString(s, QStringLiteral("Abc")); }, Bytes({3, 'A', 'b', 'c'})},
      {"offset size 0", [](TStream& s) { WriteUIntNBE(s, 0x11223344, 0); }, Bytes({0x44})},
      {"offset size 3", [](TStream& s) { WriteUIntNBE(s, 0x11223344, 3); }, Bytes({0x22, 0x33, 0x44})},
      {"offset size 9", [](TStream& s) { WriteUIntNBE(s, 0x11223344, 9); }, Bytes({0x11, 0x22, 0x33, 0x44})},
  };
  // An out-of-range argument is trimmed, not refused: uint24 drops the top byte of 0xFF123456, a
  // short tag is filled with blanks, and offset sizes 0 and 9 behave as 1 and 4. Comparing hex
  // text makes a failure readable.
  for (const auto& c : cases) EXPECT_EQ(Hex(Written(c.write)), Hex(c.bytes)) << c.what;
}

TEST(FieldStreams, BigEndianFieldsReadBack) {
  TMemoryStream s;
  WriteUInt8(s, 200);
  WriteInt8(s, -100);
  WriteUInt16BE(s, 0xBEEF);
  WriteInt16BE(s, -32768);
  WriteUInt24BE(s, 0xABCDEF);
  WriteUInt32BE(s, 0xDEADBEEF);
  WriteInt32BE(s, -123456789);
  WriteInt64BE(s, -5);
  WriteFixedBE(s, 1.5);
  WriteF2Dot14(s, 0.25);
  WriteUIntNBE(s, 0x010203, 3);
  WriteTag(s, "ab");
  // The emoji is a surrogate pair, so this text has four UTF-16 units and a length prefix of 8
  // bytes.
  WriteUTF16BEString(s, QStringLiteral("Hi\U0001F600"));
  WriteShortAnsiString(s, QStringLiteral("\u2122x"));
  // The reads below must follow the order of the writes above exactly; one field of a different
  // size would shift all that follow.
  s.SetPosition(0);
  EXPECT_EQ(ReadUInt8(s), 200);
  EXPECT_EQ(ReadInt8(s), -100);
  EXPECT_EQ(ReadUInt16BE(s), 0xBEEF);
  EXPECT_EQ(ReadInt16BE(s), -32768);
  EXPECT_EQ(ReadUInt24BE(s), 0xABCDEFu);
  EXPECT_EQ(ReadUInt32BE(s), 0xDEADBEEFu);
  EXPECT_EQ(ReadInt32BE(s), -123456789);
  EXPECT_EQ(ReadInt64BE(s), -5);
  // The value written as 1.5 is read as its raw parts: Major 1 and Minor 0x8000, which is
  // 32768/65536 = 0.5.
  EXPECT_EQ(ReadFixedRecBE(s), (TFixedRec{0x8000, 1}));
  EXPECT_DOUBLE_EQ(ReadF2Dot14(s), 0.25);
  EXPECT_EQ(ReadUIntNBE(s, 3), 0x010203u);
  EXPECT_EQ(ReadTag(s), TTag("ab  "));
  EXPECT_EQ(ReadUTF16BEString(s), QStringLiteral("Hi\U0001F600"));
  EXPECT_EQ(ReadShortAnsiString(s), QStringLiteral("\u2122x"));
  // Ending exactly at the end shows that the readers together consumed as many bytes as the
  // writers produced.
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(FieldStreams, ShortReadIsAnErrorNamingFieldAndPosition) {
  // The field text must appear in the error message, and size is the full length of the field in
  // bytes. A matrix is nine doubles, 72 bytes, and a coordinate two doubles, 16 bytes.
  const struct {
    const char* field;
    int size;
    std::function<void(TStream&)> read;
  } cases[] = {
      {"uint8", 1, [](TStream& s) { ReadUInt8(s); }},
      {"uint16", 2, [](TStream& s) { ReadUInt16BE(s); }},
      {"int16", 2, [](TStream& s) { ReadInt16BE(s); }},
      {"uint24", 3, [](TStream& s) { ReadUInt24BE(s); }},
      {"uint32", 4, [](TStream& s) { ReadUInt32BE(s); }},
      {"int64", 8, [](TStream& s) { ReadInt64BE(s); }},
      {"Fixed", 4, [](TStream& s) { ReadFixedRecBE(s); }},
      {"F2Dot14", 2, [](TStream& s) { ReadF2Dot14(s); }},
      {"tag", 4, [](TStream& s) { ReadTag(s); }},
      {"PANOSE", 10, [](TStream& s) { ReadPanose(s); }},
      {"offset", 4, [](TStream& s) { ReadUIntNBE(s, 4); }},
      {"uint16", 2, [](TStream& s) { ReadUInt16(s); }},
      {"Double", 8, [](TStream& s) { ReadDouble(s); }},
      {"matrix", 72, [](TStream& s) { ReadMatrix(s); }},
      {"coordinate", 16, [](TStream& s) { ReadCoordinate(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // One byte before the field, then one byte less than it needs.
    TMemoryStream s(QByteArray(c.size, '\x01'));
    // Starting at 1 leaves size - 1 bytes, so a uint8 finds nothing at all and a matrix finds 71
    // of its 72 bytes. It also makes the position in the message differ from zero.
    s.SetPosition(1);
    try {
      c.read(s);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.field))) << e.what();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("at position 1"))) << e.what();
    }
    EXPECT_EQ(s.Position(), 1);  // left where the field began
  }

  // An empty stream gives an error, not a zero.
  TMemoryStream empty;
  EXPECT_THROW(ReadUInt16BE(empty), EReadError);
}

TEST(FieldStreams, PrefixedFieldWithShortBodyLeavesTheStreamWhereItBegan) {
  // A whole prefix, then less body than it announces (or a code without its value).
  const struct {
    const char* field;
    // Each entry stops short in its own way. The UTF-16 prefix promises 4 bytes and 2 follow; the
    // Unicode string promises 2 characters, low byte first, and 1 follows. Code 253 needs two more
    // bytes and 254 needs one. In 0x81 0x82 both bytes carry the continuation bit, so a third is
    // expected. The last entry is complete but too large: its first byte gives 5 bits and the
    // other four 7 each, 33 bits in all.
    QByteArray bytes;
    std::function<void(TStream&)> read;
  } cases[] = {
      {"UTF-16 string", Bytes({0x00, 0x04, 0x00, 0x41}), [](TStream& s) { ReadUTF16BEString(s); }},
      {"short string", Bytes({0x03, 'a'}), [](TStream& s) { ReadShortAnsiString(s); }},
      {"sized block", Bytes({0, 0, 0, 3, 1}),
       [](TStream& s) {
         TMemoryStream block;
         ReadSizedBlock(s, block);
       }},
      {"integer list", Bytes({0, 0, 0, 2, 0, 0, 0, 1}),
       [](TStream& s) {
         TIntegerList list;
         LoadIntegerListBE(s, list);
       }},
      {"Unicode string", Bytes({2, 0, 0, 0, 'a', 0}), [](TStream& s) { ReadUnicodeString(s); }},
      {"255UInt16 word", Bytes({253, 1}), [](TStream& s) { Read255UInt16(s); }},
      {"255UInt16 byte", Bytes({254}), [](TStream& s) { Read255UInt16(s); }},
      {"UIntBase128", Bytes({0x81, 0x82}), [](TStream& s) { ReadUIntBase128(s); }},
      {"UIntBase128 overflow", Bytes({0x9F, 0xFF, 0xFF, 0xFF, 0x7F}), [](TStream& s) { ReadUIntBase128(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The extra leading byte puts the field at position 1, so a reader that rewound to the start
    // of the stream would be noticed.
    TMemoryStream s(QByteArray(1, '\x09') + c.bytes);
    s.SetPosition(1);
    // Any exception type is accepted here, because the overflowing integer is an encoding error
    // and not a short read.
    EXPECT_ANY_THROW(c.read(s));
    EXPECT_EQ(s.Position(), 1);
  }
}

TEST(FieldStreams, CountsAreCheckedBeforeAllocating) {
  // A huge count with almost nothing behind it.
  TMemoryStream list(Bytes({0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 1}));
  // Starts with an element so that the clearing can be seen. The count 0xFFFFFFF0 would be -16 as
  // a signed number, yet it is refused and not taken as an empty list.
  TIntegerList values{7};
  EXPECT_THROW(LoadIntegerListBE(list, values), EReadError);
  EXPECT_EQ(values.Count(), 0);  // cleared first

  // The block announces 0x7FFFFFFF bytes and has 2; the target must not grow before that is
  // noticed.
  TMemoryStream block(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 1, 2}));
  TMemoryStream target;
  EXPECT_THROW(ReadSizedBlock(block, target), EReadError);
  EXPECT_EQ(target.Size(), 0);

  // Here the count is little-endian and in characters: 0x7FFFFFFF is the largest positive one and
  // would need twice as many bytes.
  TMemoryStream text(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}));
  EXPECT_THROW(ReadUnicodeString(text), EReadError);

  // The prefix 0xFFFE announces 65534 bytes, and two are there.
  TMemoryStream utf16(Bytes({0xFF, 0xFE, 0, 'a'}));
  EXPECT_THROW(ReadUTF16BEString(utf16), EReadError);

  TMemoryStream ansi(Bytes({200, 'a'}));
  EXPECT_THROW(ReadShortAnsiString(ansi), EReadError);
  TMemoryStream chars(Bytes({'a', 'b'}));
  // These two readers take the length from the caller and not from a prefix, and they check it
  // against the remaining bytes all the same.
  EXPECT_THROW(ReadAnsiChars(chars, 3), EReadError);
  EXPECT_THROW(ReadUTF16BEChars(chars, 4), EReadError);
}

TEST(FieldStreams, LengthPrefixedTextsTooLongAreRefused) {
  TMemoryStream s;
  // 32767 characters are 65534 bytes, the longest text whose byte count fits the 16-bit prefix;
  // one more character would need 65536.
  WriteUTF16BEString(s, QString(32767, QLatin1Char('x')));
  EXPECT_EQ(s.Size(), 2 + 2 * 32767);
  s.Clear();
  // The length must be checked before the prefix is written, or a refused text would leave a stray
  // half-field in the stream.
  EXPECT_THROW(WriteUTF16BEString(s, QString(32768, QLatin1Char('x'))), FontException);
  EXPECT_EQ(s.Size(), 0);  // nothing written

  // A single length byte holds at most 255, so the total is 256 bytes with the prefix.
  WriteShortAnsiString(s, QString(255, QLatin1Char('y')));
  EXPECT_EQ(s.Size(), 256);
  s.Clear();
  try {
    WriteShortAnsiString(s, QString(256, QLatin1Char('y')));
    ADD_FAILURE() << "no error";
  } catch (const FontException& e) {
    // Expects the base font exception itself, not a class derived from it, with the refused length
    // in its message.
    EXPECT_STREQ(e.ClassName(), "FontException");
    EXPECT_TRUE(e.Message().contains(QStringLiteral("256"))) << e.what();
  }
  EXPECT_EQ(s.Size(), 0);
}

TEST(FieldStreams, SizedBlocksAndIntegerLists) {
  TMemoryStream inner(Bytes({9, 8, 7}));
  inner.SetPosition(2);  // the whole content is written whatever the position
  TMemoryStream s;
  WriteSizedBlock(s, inner);
  // An empty block is still a field: four zero bytes of length and no body.
  WriteSizedBlock(s, TMemoryStream());
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({0, 0, 0, 3, 9, 8, 7, 0, 0, 0, 0})));

  s.SetPosition(0);
  // Filled beforehand to show that reading replaces the old content of the target and does not
  // append to it.
  TMemoryStream back(Bytes({1}));
  ReadSizedBlock(s, back);
  EXPECT_TRUE(SameStreamContent(back, inner));
  // The zero-length block must empty the target, which still holds the three bytes of the first
  // one.
  ReadSizedBlock(s, back);
  EXPECT_EQ(back.Size(), 0);

  TMemoryStream listData(Bytes({0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFE, 0, 1, 0, 0}));
  TIntegerList list;
  LoadIntegerListBE(listData, list);
  // 0xFFFFFFFE is read as signed, -2, and 0x00010000 is 65536.
  EXPECT_EQ(list.Values(), (std::vector<int32_t>{-2, 65536}));
}

TEST(FieldStreams, OddUtf16ByteLengthConsumesEveryByte) {
  // Five bytes hold two whole characters and a lone 0x7F. That byte adds no character but is still
  // consumed, so a following field would start at 'z' where its declared length says it does.
  TMemoryStream s(Bytes({0, 'a', 0, 'b', 0x7F, 'z'}));
  EXPECT_EQ(ReadUTF16BEChars(s, 5), QStringLiteral("ab"));
  EXPECT_EQ(s.Position(), 5);
}

TEST(FieldStreams, LittleEndianFieldsAreByteExact) {
  // Numbers are stored low byte first: 1.0f is 0x3F800000 and becomes 00 00 80 3F. The text prefix
  // is a 32-bit count of characters, so "ab" stores 2 and not 4, and an empty text is four zero
  // bytes.
  const QByteArray bytes = Written([](TStream& s) {
    WriteBoolean(s, true);
    WriteUInt16(s, 0x1234);
    WriteInt32(s, -2);
    WriteUInt32(s, 0x01020304);
    WriteInt64(s, 1);
    WriteSingle(s, 1.0f);
    WriteDouble(s, 1.0);
    WriteUnicodeString(s, QStringLiteral("ab"));
    WriteUnicodeString(s, QString());
  });
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0x01, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                   1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,
                                   0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0})));

  TMemoryStream s(bytes);
  s.SetPosition(0);
  EXPECT_TRUE(ReadBoolean(s));
  EXPECT_EQ(ReadTwoBytes(s), 0x1234);
  EXPECT_EQ(ReadFourBytes(s), -2);
  EXPECT_EQ(ReadUInt32(s), 0x01020304u);
  EXPECT_EQ(ReadInt64(s), 1);
  EXPECT_EQ(ReadSingle(s), 1.0f);
  EXPECT_EQ(ReadDouble(s), 1.0);
  EXPECT_EQ(ReadUnicodeString(s), QStringLiteral("ab"));
  // Qt treats null and empty strings as equal, so this check does not tell which of them is
  // returned.
  EXPECT_EQ(ReadUnicodeString(s), QString());

  // Any non-zero byte is true; a negative count is an empty text.
  TMemoryStream odd(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(ReadBoolean(odd));
  EXPECT_EQ(ReadUnicodeString(odd), QString());
  // One byte for the boolean and four for the count of -1; no body is read for a negative count.
  EXPECT_EQ(odd.Position(), 5);
}

TEST(FieldStreams, GeometryRecordsInFieldOrder) {
  TMemoryStream s;
  WriteCoordinate(s, {1.5, -2});
  WriteDoubleRect(s, MakeDoubleRect(1, 2, 3, 4));
  const TCM m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  WriteMatrix(s, m);
  // All parts are 8-byte doubles: 2 for the point, 4 for the rectangle and 9 for the matrix.
  EXPECT_EQ(s.Size(), 16 + 32 + 72);
  // Jumps over the point to read the rectangle's first two doubles raw, which pins down its field
  // order; a round trip alone would also pass with the fields swapped on both sides.
  s.SetPosition(16);
  EXPECT_EQ(ReadDouble(s), 1);
  EXPECT_EQ(ReadDouble(s), 2);
  s.SetPosition(0);
  EXPECT_EQ(ReadCoordinate(s), (TCoordinatePoint{1.5, -2}));
  EXPECT_EQ(ReadDoubleRect(s), MakeDoubleRect(1, 2, 3, 4));
  EXPECT_EQ(ReadMatrix(s), m);
}

TEST(FieldStreams, FixedAndF2Dot14Conversions) {
  // Compared as unsigned so that the bit pattern can be written in hex: 1.5 * 65536 = 98304 =
  // 0x18000.
  EXPECT_EQ(uint32_t(DoubleToFixed(1.5)), 0x00018000u);
  EXPECT_EQ(uint32_t(DoubleToFixed(-1.5)), 0xFFFE8000u);
  EXPECT_EQ(FixedToDouble(int32_t(0xFFFF0000u)), -1.0);
  EXPECT_EQ(FixedToDouble(int32_t(0xFFFE8000u)), -1.5);
  for (double x : {0.0, 1.0 / 65536, -1.0 / 65536, 3.14159, -32767.99, 32767.5, 0.5 / 65536, 1.5 / 65536})
    EXPECT_EQ(DoubleToFixed(x), RoundToInt(x * 65536)) << x;
  // The fewest decimals that are the same 16.16 value again, across the
  // range a value takes (every seventh one).
  for (const auto& [value, decimal] : {std::pair{-15.3, -15.3}, {-9.9, -9.9}, {-12.0, -12.0}, {1.0 / 65536, 0.00002},
                                       {32767.99999, 32767.99998}, {-32768.0, -32768.0}})
    EXPECT_EQ(ShortestDecimalOfFixed(DoubleToFixed(value)), decimal) << value;
  // Failures are counted and checked once after the sweep, not reported for each of some 77,000
  // values.
  int32_t wrong = 0;
  // The counter is 64 bits wide because the last step goes past INT32_MAX, which would overflow a
  // 32-bit one.
  for (int64_t n = INT32_MIN; n <= INT32_MAX; n += 7919 * 7) wrong += DoubleToFixed(ShortestDecimalOfFixed(int32_t(n))) != n;
  EXPECT_EQ(wrong, 0);

  EXPECT_EQ(DoubleToF2Dot14(-1.0), 0xC000);
  // Values out of range stop at the nearest limit. Without that, 2.5 * 16384 = 40960 would be read
  // back as -1.5.
  EXPECT_EQ(DoubleToF2Dot14(2.5), 0x7FFF);
  EXPECT_EQ(DoubleToF2Dot14(-3.0), 0x8000);
  EXPECT_EQ(DoubleToF2Dot14(0.5 / 16384), 0);  // half to even
  // The largest F2Dot14 value is 32767/16384, one step below 2, while the smallest is exactly -2.
  EXPECT_EQ(F2Dot14ToDouble(0x7FFF), 1.99993896484375);
  EXPECT_EQ(F2Dot14ToDouble(0x8000), -2.0);
  EXPECT_EQ(F2Dot14ToDouble(0xC000), -1.0);
}

TEST(FieldStreams, FixedRecords) {
  TFixedRec f{0x0106, 2};
  // Minor 0x0106 is 262, and 262/65536 is about 0.0040, shown with three decimals.
  EXPECT_EQ(f.ToFontVersionString(), QStringLiteral("2.004"));
  // 0xFFFF/65536 is 0.99998, which would round to 1.000; the text stays at .999 so that it does
  // not suggest the next major version.
  EXPECT_EQ((TFixedRec{0xFFFF, 1}).ToFontVersionString(), QStringLiteral("1.999"));
  EXPECT_TRUE(f.Equals(0x00020106));
  EXPECT_TRUE(SameFixedRec(f, TFixedRec::FromValue(0x00020106)));

  // The decimal counts thousandths: 500/1000 * 65536 = 32768. A full 1000 would be 65536, too
  // large for the 16-bit Minor, and gives 0.
  DecimalToFixedMinor(f, 500);
  EXPECT_EQ(f.Minor, 32768);
  EXPECT_EQ(FixedMinorToDecimal(f), 500);
  DecimalToFixedMinor(f, 1000);
  EXPECT_EQ(f.Minor, 0);

  TFixedRec limit;
  limit.SetIsMax();
  EXPECT_TRUE(FixedRecIsMax(limit));
  EXPECT_EQ(limit.ToStringDec(), QStringLiteral("INF"));
  limit.SetIsMin();
  EXPECT_TRUE(FixedRecIsMin(limit));
  EXPECT_EQ(limit.ToStringDec(), QStringLiteral("-INF"));

  TFixedRec v;
  DoubleToFixedRec(v, -1.25);
  // Minor is never negative, so Major is rounded down: -1.25 is -2 + 0.75, and 0.75 * 65536 =
  // 0xC000.
  EXPECT_EQ(v, (TFixedRec{0xC000, -2}));
  EXPECT_EQ(FixedRecToDouble(v), -1.25);
  EXPECT_EQ(v.ToStringDec(), QStringLiteral("-1.25"));
  DoubleToFixedRec(v, 1.0 / 3);
  // 1/3 is stored as 21845/65536 = 0.33332824707, so the text shows the stored value and not
  // 0.3333333333.
  EXPECT_EQ(v.ToStringDec(), QStringLiteral("0.3333282471"));
  // The text for the user has five decimals and the separator of the user's settings, so the
  // expected text is built from that separator.
  EXPECT_EQ(v.ToStringUI(), QStringLiteral("0") + UserFormatSettings().DecimalSeparator + QStringLiteral("33333"));

  EXPECT_EQ(SwapFixedRec(TFixedRec::FromValue(0x01020304)).Value(), 0x04030201);
  EXPECT_EQ(SwapInt64(0x0102030405060708LL), 0x0807060504030201LL);
  EXPECT_EQ(SwapInt16(0x0180), int16_t(0x8001));
}

TEST(FieldStreams, LongDateTimes) {
  EXPECT_EQ(LongDateTimeToDateTime(0), EncodeDateTime(1904, 1, 1));
  // Times before the 1904 epoch give the epoch itself.
  EXPECT_EQ(LongDateTimeToDateTime(-5), EncodeDateTime(1904, 1, 1));
  EXPECT_EQ(LongDateTimeToDateTime(86400), EncodeDateTime(1904, 1, 2));
  // This is the first second after the year 9999. It falls back to 1462.0, the day number of
  // 1904-01-01, while one second less is still converted.
  EXPECT_EQ(LongDateTimeToDateTime(255485145600), 1462.0);
  EXPECT_NEAR(LongDateTimeToDateTime(255485145599), EncodeDateTime(9999, 12, 31, 23, 59, 59), 1e-6);
  const TDateTime d = EncodeDateTime(2024, 2, 29, 13, 14, 15);
  EXPECT_EQ(LongDateTimeToDateTime(DateTimeToLongDateTime(d)), d);
  // 1/256 day is exactly 337.5 seconds: halves go to the even neighbour.
  EXPECT_EQ(DateTimeToLongDateTime(1462.0 + 1.0 / 256), 338);
  // 3/256 day is 1012.5 seconds and goes down to 1012; rounding halves up would give 1013.
  EXPECT_EQ(DateTimeToLongDateTime(1462.0 + 3.0 / 256), 1012);

  // Local and UTC time differ by the zone's offset at that moment.
  const QDateTime local(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime);
  const TDateTime localValue = EncodeDateTime(2024, 7, 1, 12, 0, 0);
  const TDateTime utc = LocalToUTCDateTime(localValue);
  // The difference in days becomes seconds and is compared with Qt's own offset, so the test holds
  // in whatever time zone it runs.
  EXPECT_NEAR((localValue - utc) * 86400, local.offsetFromUtc(), 1e-3);
  EXPECT_NEAR(UTCToLocalDateTime(utc), localValue, 1e-8);
}

TEST(FieldStreams, Woff2VariableIntegers) {
  // The values sit on both sides of each change of form. Up to 252 one byte is enough. 253 to 508
  // use 0xFF and value - 253, and 509 to 761 use 0xFE and value - 506, so 509 stores 3. From 762
  // on, 0xFD is followed by the whole 16-bit value.
  const struct {
    uint16_t value;
    QByteArray bytes;
  } shortCases[] = {{252, Bytes({0xFC})},       {253, Bytes({0xFF, 0x00})},       {508, Bytes({0xFF, 0xFF})},
                    {509, Bytes({0xFE, 0x03})}, {761, Bytes({0xFE, 0xFF})},       {762, Bytes({0xFD, 0x02, 0xFA})},
                    {0, Bytes({0x00})},         {65535, Bytes({0xFD, 0xFF, 0xFF})}};
  for (const auto& c : shortCases) {
    EXPECT_EQ(Hex(Written([&](TStream& s) { Write255UInt16(s, c.value); })), Hex(c.bytes)) << c.value;
    // The "x" in front shows that the append form keeps what the array already holds.
    QByteArray appended("x");
    Append255UInt16(appended, c.value);
    EXPECT_EQ(Hex(appended), Hex(QByteArray("x") + c.bytes)) << c.value;
    TMemoryStream s(c.bytes);
    EXPECT_EQ(Read255UInt16(s), c.value);
  }

  // Each byte carries 7 bits, highest group first, with the top bit set on all but the last: 128
  // is 1 * 128 + 0, so 0x81 0x00. The largest value needs 4 bits in its first byte and 7 in each
  // of the other four, 32 in total.
  const struct {
    uint32_t value;
    QByteArray bytes;
  } longCases[] = {{0, Bytes({0x00})}, {63, Bytes({0x3F})}, {128, Bytes({0x81, 0x00})},
                   {0xFFFFFFFF, Bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})}};
  for (const auto& c : longCases) {
    EXPECT_EQ(Hex(Written([&](TStream& s) { WriteUIntBase128(s, c.value); })), Hex(c.bytes)) << c.value;
    QByteArray appended("x");
    AppendUIntBase128(appended, c.value);
    EXPECT_EQ(Hex(appended), Hex(QByteArray("x") + c.bytes)) << c.value;
    TMemoryStream s(c.bytes);
    EXPECT_EQ(ReadUIntBase128(s), c.value);
  }

  // Three ways to be invalid: a leading 0x80, which is a useless zero group; a first byte whose
  // bits do not fit in 32; and more than five bytes.
  for (const QByteArray& bad : {Bytes({0x80, 0x01}), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
                                Bytes({0x81, 0x81, 0x81, 0x81, 0x81, 0x01})}) {
    TMemoryStream s(bad);
    try {
      ReadUIntBase128(s);
      ADD_FAILURE() << qPrintable(Hex(bad));
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid UintBase128-encoded")) << qPrintable(Hex(bad));
    }
  }
  // Truncated in the middle: a read error.
  TMemoryStream cut(Bytes({0x81}));
  EXPECT_THROW(ReadUIntBase128(cut), EReadError);
}

TEST(FieldStreams, ChecksumPaddingAndSearchHeader) {
  TMemoryStream s;
  WriteUInt32BE(s, 0xFFFFFFFF);
  WriteUInt32BE(s, 0x00000002);
  WriteUInt8(s, 0x77);
  // Nine bytes are written so far, so three zeros follow to reach 12. At an aligned size, or with
  // an alignment of 1, nothing is added.
  WritePaddingToAlignment(s, 4);
  EXPECT_EQ(s.Size(), 12);
  EXPECT_EQ(Hex(s.Bytes().right(4)), Hex(Bytes({0x77, 0, 0, 0})));
  WritePaddingToAlignment(s, 4);
  WritePaddingToAlignment(s, 1);
  EXPECT_EQ(s.Size(), 12);

  // Modulo 2^32, whole words only.
  EXPECT_EQ(CalcTableChecksum(s, 0, 8), 1u);
  // 0xFFFFFFFF + 2 wraps to 1. The last three bytes of an 11-byte range form no whole word and are
  // left out; with 12 bytes 0x77000000 is added.
  EXPECT_EQ(CalcTableChecksum(s, 0, 11), 1u);
  EXPECT_EQ(CalcTableChecksum(s, 0, 12), 0x77000001u);
  EXPECT_EQ(CalcTableChecksum(s, 4, 8), 0x77000002u);
  // Offset 8 plus length 8 goes past the 12 bytes of the stream.
  EXPECT_THROW(CalcTableChecksum(s, 8, 8), EReadError);

  // The largest power of two not above 12 is 8, which gives 8 * 16 = 128, the exponent 3 and the
  // rest 12 * 16 - 128 = 64. Zero entries have no such power, and all three fields are 0.
  EXPECT_EQ(CalcBinarySearchHeader(12, 16), (TBinarySearchHeader{128, 3, 64}));
  EXPECT_EQ(CalcBinarySearchHeader(1, 6), (TBinarySearchHeader{6, 0, 0}));
  EXPECT_EQ(CalcBinarySearchHeader(0, 16), (TBinarySearchHeader{0, 0, 0}));
  EXPECT_EQ(CalcBinarySearchHeader(16, 16), (TBinarySearchHeader{256, 4, 0}));
}

TEST(FieldStreams, FontExceptionRaisers) {
  try {
    // The arguments are of mixed types, a text for %s and a number for %d.
    RaiseFontExceptionFmt(QStringLiteral("Bad table '%s' at %d"), {"glyf", 12});
    ADD_FAILURE();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Bad table 'glyf' at 12"));
  }
  EXPECT_THROW(RaiseFontException(QStringLiteral("x")), Exception);
  // Builds the exception without throwing it, to check that the derived class reports its own
  // name.
  EXPECT_STREQ(FontExceptionComplete(QStringLiteral("done")).ClassName(), "FontExceptionComplete");
}
