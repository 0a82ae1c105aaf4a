/*
 * Pins the byte format of the binary writers and readers and the errors raised for damaged input.
 * A framed value is a one-character type tag, a 32-bit little-endian size where the length varies,
 * the payload and a closing '|'; the bare form has the payloads alone. Most tests pass a lambda of
 * writes to one helper to get a block, then read it back in the same order or compare it with a
 * frame assembled by hand. Failing reads go through a second helper that turns the exception into
 * its message, so a table of cases can compare texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "foundation/utils.readerwriter.h"
#include "foundation/utils.serialization.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;

namespace {

// Each call starts with a fresh serializer, so the result holds just what aWrite wrote.
QByteArray Serialize(const std::function<void(TBinarySerializer&)>& aWrite) {
  TBinarySerializer writer;
  aWrite(writer);
  return writer.AsRawByteString();
}

// Builds the expected bytes without the serializer under test. Frame('A', "ab", true) gives 'A',
// 2, 0, 0, 0, 'a', 'b', '|'; with aSized false the four size bytes are left out, as for types of
// fixed width.
QByteArray Frame(char aTag, const QByteArray& aPayload, bool aSized) {
  QByteArray out(1, aTag);
  if (aSized) {
    const auto n = static_cast<uint32_t>(aPayload.size());
    // Lowest byte first: a payload of 258 bytes gives 2, 1, 0, 0.
    out += Bytes({int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF), int(n >> 24)});
  }
  return out + aPayload + '|';
}

// The message of the EReadException that aRead raises, or "" when none.
QString ReadError(const QByteArray& aData, const std::function<void(TBinaryDeSerializer&)>& aRead) {
  TBinaryDeSerializer reader(aData);
  try {
    // Other exception types are not caught here, so they fail the calling test instead of passing
    // for a read error.
    aRead(reader);
  } catch (const EReadException& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace

TEST(BinaryWriter, BufferGrowsBy64KOrByTheCount) {
  TBinarySerializer writer;
  EXPECT_EQ(writer.Capacity(), 65536);
  EXPECT_EQ(writer.Size(), 0);
  const QByteArray big(70000, 'z');
  writer.WriteBytes(big.constData(), big.size());
  // 70000 bytes do not fit in the first 65536, and the count is larger than the 64K step, so the
  // buffer grows by the count: 65536 + 70000 = 135536.
  EXPECT_EQ(writer.Capacity(), 135536);

  TBinarySerializer small;
  const QByteArray chunk(40000, 'q');
  small.WriteBytes(chunk.constData(), chunk.size());
  small.WriteBytes(chunk.constData(), chunk.size());
  // The second chunk brings the need to 80000. A chunk of 40000 is below the step, so the buffer
  // grows by 65536 to 131072.
  EXPECT_EQ(small.Capacity(), 131072);
  small.WriteBytes("ab", 2);
  EXPECT_EQ(small.Size(), 80002);
  EXPECT_EQ(small.AsRawByteString(), chunk + chunk + "ab");
  const std::vector<uint8_t> bytes = small.GetBytes();
  ASSERT_EQ(bytes.size(), 80002u);
  EXPECT_EQ(bytes.back(), 'b');
}

TEST(BinarySerializer, EachTypeHasItsFrame) {
  struct Case {
    const char* what;
    std::function<void(TBinarySerializer&)> write;
    QByteArray expected;
  };
  // The casts pick the overload and with it the tag: uint8_t gives 'B', int8_t 'S' and char 'a'.
  // 'E' carries an eight-byte double. The RawByteString payload contains a '|' of its own, which
  // is why the size and not the terminator has to mark its end. An empty string still writes its
  // four size bytes.
  const std::vector<Case> cases = {
      {"null", [](auto& w) { w.WriteNull(); }, "0|"},
      {"AnsiChar", [](auto& w) { w.Write('q'); }, "aq|"},
      {"AnsiString", [](auto& w) { w.WriteAnsiString("ab"); }, Frame('A', "ab", true)},
      {"Boolean", [](auto& w) { w.Write(true); }, Frame('b', Bytes({1}), false)},
      {"Byte", [](auto& w) { w.Write(uint8_t(0xFE)); }, Frame('B', Bytes({0xFE}), false)},
      {"Cardinal", [](auto& w) { w.Write(uint32_t(0x01020304)); }, Frame('c', Bytes({4, 3, 2, 1}), false)},
      {"raw", [](auto& w) { w.Write("\x01\x02\x03", 3); }, Frame('x', Bytes({1, 2, 3}), true)},
      {"Extended", [](auto& w) { w.Write(1.0); }, Frame('E', Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), false)},
      {"Integer", [](auto& w) { w.WriteInteger(-2); }, Frame('i', Bytes({0xFE, 0xFF, 0xFF, 0xFF}), false)},
      {"Int64", [](auto& w) { w.Write(int64_t(-1)); }, Frame('I', QByteArray(8, char(0xFF)), false)},
      {"RawByteString", [](auto& w) { w.WriteRawByteString(QByteArray("\0|", 2)); }, Frame('r', QByteArray("\0|", 2), true)},
      {"ShortInt", [](auto& w) { w.Write(int8_t(-1)); }, Frame('S', Bytes({0xFF}), false)},
      {"Single", [](auto& w) { w.Write(1.0f); }, Frame('f', Bytes({0, 0, 0x80, 0x3F}), false)},
      {"SmallInt", [](auto& w) { w.Write(int16_t(-2)); }, Frame('s', Bytes({0xFE, 0xFF}), false)},
      {"WideChar", [](auto& w) { w.Write(u'\u20AC'); }, Frame('w', Bytes({0xAC, 0x20}), false)},
      {"string", [](auto& w) { w.Write(QStringLiteral("A\u20AC")); }, Frame('U', Bytes({0x41, 0, 0xAC, 0x20}), true)},
      {"empty string", [](auto& w) { w.Write(QString()); }, Bytes({'U', 0, 0, 0, 0, '|'})},
      {"Word", [](auto& w) { w.Write(uint16_t(0x1234)); }, Frame('m', Bytes({0x34, 0x12}), false)},
      {"UInt64", [](auto& w) { w.Write(uint64_t(1)); }, Frame('C', Bytes({1, 0, 0, 0, 0, 0, 0, 0}), false)},
  };
  for (const Case& c : cases) {
    const QByteArray got = Serialize(c.write);
    EXPECT_EQ(got, c.expected) << c.what << ": " << qmtest::Hex(got).toStdString();
  }
}

TEST(BinarySerializer, EveryTypeReadsBack) {
  // Values sit at the limits of their types where a wrong width or sign would show. The reads
  // below must follow this exact order, since each one expects the next frame.
  const QByteArray data = Serialize([](TBinarySerializer& w) {
    w.WriteNull();
    w.Write('z');
    w.WriteAnsiString("ansi");
    w.Write(false);
    w.Write(uint8_t(255));
    w.Write(uint32_t(4000000000u));
    w.Write("raw!", 4);
    w.Write(-2.5);
    w.Write(int32_t(-123456));
    w.Write(std::numeric_limits<int64_t>::min());
    w.WriteRawByteString(QByteArray("\x00\xFF", 2));
    w.Write(int8_t(-128));
    w.Write(0.25f);
    w.Write(int16_t(-32768));
    w.Write(u'\xE9');
    // The last character lies outside the basic plane and takes two UTF-16 units, so the size must
    // count units and not characters.
    w.Write(QStringLiteral("Quill \U0001F58B"));
    w.Write(uint16_t(65535));
    w.Write(std::numeric_limits<uint64_t>::max());
  });
  TBinaryDeSerializer r(data);
  // Looking at the tag does not consume it: ReadNull still finds it afterwards.
  EXPECT_EQ(r.NextTokenType(), '0');
  r.ReadNull();
  EXPECT_EQ(r.ReadAnsiChar(), 'z');
  EXPECT_EQ(r.ReadAnsiString(), "ansi");
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_EQ(r.ReadByte(), 255);
  EXPECT_EQ(r.ReadCardinal(), 4000000000u);
  // Larger than the stored value on purpose; Read returns the stored length, 4, and not the buffer
  // size.
  char raw[8] = {};
  EXPECT_EQ(r.Read(raw, sizeof raw), 4);
  EXPECT_EQ(QByteArray(raw, 4), "raw!");
  EXPECT_EQ(r.ReadExtended(), -2.5);
  EXPECT_EQ(r.ReadInteger(), -123456);
  EXPECT_EQ(r.ReadInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(r.ReadRawByteString(), QByteArray("\x00\xFF", 2));
  EXPECT_EQ(r.ReadShortInt(), -128);
  EXPECT_EQ(r.ReadSingle(), 0.25f);
  EXPECT_EQ(r.ReadSmallInt(), -32768);
  EXPECT_EQ(r.ReadWideChar(), u'\xE9');
  EXPECT_EQ(r.ReadWideString(), QStringLiteral("Quill \U0001F58B"));
  EXPECT_EQ(r.ReadWord(), 65535);
  EXPECT_EQ(r.ReadUInt64(), std::numeric_limits<uint64_t>::max());
  // Nothing left over means that the terminators were consumed along with the payloads.
  EXPECT_EQ(r.Remaining(), 0);
}

TEST(BinarySerializer, CompatibleTypesConvert) {
  // Returns a shared pointer so that a reader can be made and used in one expression; it lives
  // until that expression ends.
  const auto as = [](const std::function<void(TBinarySerializer&)>& aWrite) {
    return std::make_shared<TBinaryDeSerializer>(Serialize(aWrite));
  };
  // Widening follows the stored type: an unsigned source is extended with zeros, so 0xFFFFFFFF
  // stays 4294967295 and does not become -1.
  EXPECT_EQ(as([](auto& w) { w.Write(uint32_t(0xFFFFFFFF)); })->ReadInt64(), 4294967295ll);
  EXPECT_EQ(as([](auto& w) { w.Write(int8_t(-1)); })->ReadInteger(), -1);
  // A signed source read as unsigned keeps the bits of its own width: int8_t -1 is 0xFF and gives
  // 255, not 65535. The same rule makes int16_t -1 read as 65535 and int32_t -1 as 0xFFFFFFFF
  // below.
  EXPECT_EQ(as([](auto& w) { w.Write(int8_t(-1)); })->ReadWord(), 255);
  EXPECT_EQ(as([](auto& w) { w.Write(int8_t(-1)); })->ReadCardinal(), 255u);
  EXPECT_EQ(as([](auto& w) { w.Write(int8_t(-1)); })->ReadByte(), 255);
  // Equal widths reinterpret the bits: 200 - 256 = -56.
  EXPECT_EQ(as([](auto& w) { w.Write(uint8_t(200)); })->ReadShortInt(), -56);
  EXPECT_EQ(as([](auto& w) { w.Write(uint8_t(200)); })->ReadSmallInt(), 200);
  EXPECT_EQ(as([](auto& w) { w.Write(int8_t(-2)); })->ReadSmallInt(), -2);
  EXPECT_EQ(as([](auto& w) { w.Write(uint16_t(65535)); })->ReadSmallInt(), -1);
  EXPECT_EQ(as([](auto& w) { w.Write(uint16_t(65535)); })->ReadInteger(), 65535);
  EXPECT_EQ(as([](auto& w) { w.Write(int16_t(-1)); })->ReadCardinal(), 65535u);
  EXPECT_EQ(as([](auto& w) { w.Write(int16_t(-1)); })->ReadInt64(), -1);
  EXPECT_EQ(as([](auto& w) { w.Write(uint32_t(0xFFFFFFFF)); })->ReadInteger(), -1);
  EXPECT_EQ(as([](auto& w) { w.Write(int32_t(-1)); })->ReadCardinal(), 0xFFFFFFFFu);
  EXPECT_EQ(as([](auto& w) { w.Write(int32_t(-1)); })->ReadUInt64(), 0xFFFFFFFFull);
  EXPECT_EQ(as([](auto& w) { w.Write(int64_t(-1)); })->ReadUInt64(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(as([](auto& w) { w.Write(uint64_t(1) << 63); })->ReadInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(as([](auto& w) { w.Write(int32_t(-5)); })->ReadSingle(), -5.0f);
  // A double cannot hold 2^64 - 1 exactly; both sides round to 2^64.
  EXPECT_EQ(as([](auto& w) { w.Write(std::numeric_limits<uint64_t>::max()); })->ReadExtended(), 18446744073709551615.0);
  EXPECT_EQ(as([](auto& w) { w.Write(int64_t(-3)); })->ReadExtended(), -3.0);
  EXPECT_EQ(as([](auto& w) { w.Write(0.5f); })->ReadExtended(), 0.5);
  EXPECT_EQ(as([](auto& w) { w.Write(char(0xE9)); })->ReadWideChar(), u'\xE9');
  EXPECT_EQ(as([](auto& w) { w.Write('x'); })->ReadAnsiString(), "x");
  // Ansi text is decoded with a code page in which byte 0x80 is the euro sign, as in Windows-1252,
  // and not as Latin-1.
  EXPECT_EQ(as([](auto& w) { w.WriteAnsiString("\x80 a"); })->ReadString(), QStringLiteral("\u20AC a"));
  EXPECT_EQ(as([](auto& w) { w.Write(char(0x80)); })->ReadString(), QStringLiteral("\u20AC"));
  EXPECT_EQ(as([](auto& w) { w.Write(u'\u0416'); })->ReadString(), QStringLiteral("\u0416"));
  // Tag 'W' is framed by hand because none of the writes tested above produces it; ReadString
  // takes it like 'U'.
  const QByteArray wide = Frame('W', Bytes({0x41, 0, 0x42, 0}), true);
  EXPECT_EQ(TBinaryDeSerializer(wide).ReadString(), "AB");
}

TEST(BinarySerializer, IncompatibleTypesAreRefusedByTag) {
  struct Case {
    std::function<void(TBinarySerializer&)> write;
    std::function<void(TBinaryDeSerializer&)> read;
    const char* message;
  };
  // The message names the stored tag first and the requested one second. The decision rests on the
  // tags, not on the value: an Integer 1 would fit in a Word and is still refused, and an Integer
  // 0 does not pass for null.
  const std::vector<Case> cases = {
      {[](auto& w) { w.Write(uint8_t(1)); }, [](auto& r) { r.ReadBoolean(); }, "Unable to convert \"B\" to \"b\""},
      {[](auto& w) { w.Write(true); }, [](auto& r) { r.ReadByte(); }, "Unable to convert \"b\" to \"B\""},
      {[](auto& w) { w.WriteInteger(1); }, [](auto& r) { r.ReadWord(); }, "Unable to convert \"i\" to \"m\""},
      {[](auto& w) { w.Write(int64_t(1)); }, [](auto& r) { r.ReadInteger(); }, "Unable to convert \"I\" to \"i\""},
      {[](auto& w) { w.Write(1.0); }, [](auto& r) { r.ReadSingle(); }, "Unable to convert \"E\" to \"f\""},
      {[](auto& w) { w.Write(1.0f); }, [](auto& r) { r.ReadInt64(); }, "Unable to convert \"f\" to \"I\""},
      {[](auto& w) { w.Write(QString("s")); }, [](auto& r) { r.ReadAnsiString(); }, "Unable to convert \"U\" to \"A\""},
      {[](auto& w) { w.WriteAnsiString("s"); }, [](auto& r) { r.ReadRawByteString(); }, "Unable to convert \"A\" to \"r\""},
      {[](auto& w) { w.Write(u'w'); }, [](auto& r) { r.ReadAnsiChar(); }, "Unable to convert \"w\" to \"a\""},
      {[](auto& w) { w.WriteNull(); }, [](auto& r) { r.ReadInteger(); }, "Unable to convert \"0\" to \"i\""},
      {[](auto& w) { w.WriteInteger(0); }, [](auto& r) { r.ReadNull(); }, "Unable to convert \"i\" to \"0\""},
      {[](auto& w) { w.Write("ab", 2); }, [](auto& r) { r.ReadString(); }, "Unable to convert \"x\" to \"U\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(Serialize(c.write), c.read), c.message);
}

TEST(BinaryDeSerializer, DamagedFramesFailWithTheirMessage) {
  struct Case {
    QByteArray data;
    std::function<void(TBinaryDeSerializer&)> read;
    const char* message;
  };
  // Captured by reference in the last case, so it has to live until the loop below has run.
  char buffer[2];
  // The second case sets the top bit of the size, which must be reported as 2147483648 and not as
  // a negative number. The 'i' cases lack payload bytes, lack the terminator, or have a wrong
  // character in its place.
  const std::vector<Case> cases = {
      {Bytes({'U', 0xFF, 0, 0, 0, 'a', 0}), [](auto& r) { r.ReadString(); }, "Declared size 255 exceeds the 2 bytes left"},
      {Bytes({'A', 0, 0, 0, 0x80, 'a'}), [](auto& r) { r.ReadAnsiString(); },
       "Declared size 2147483648 exceeds the 1 bytes left"},
      {Bytes({'U', 3, 0, 0, 0, 'a', 'b', 'c', '|'}), [](auto& r) { r.ReadString(); },
       "Declared size 3 of a wide string is odd"},
      {Bytes({'U', 3, 0}), [](auto& r) { r.ReadString(); }, "InternalRead: Insufficient data available"},
      {Bytes({'i', 1, 2}), [](auto& r) { r.ReadInteger(); }, "InternalRead: Insufficient data available"},
      {Bytes({'i', 1, 2, 3, 4}), [](auto& r) { r.ReadInteger(); }, "InternalRead: Insufficient data available"},
      {Bytes({'i', 1, 2, 3, 4, ';'}), [](auto& r) { r.ReadInteger(); }, "Expecting \"|\""},
      {Bytes({}), [](auto& r) { r.NextTokenType(); }, "InternalPeek: Insufficient data available"},
      {Frame('x', "abcd", true), [&](auto& r) { r.Read(buffer, 2); },
       "Binary value of 4 bytes does not fit in a buffer of 2 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.data, c.read), c.message) << qmtest::Hex(c.data).toStdString();

  // The size is checked before any of the payload is read.
  TBinaryDeSerializer reader(Bytes({'U', 0xFF, 0, 0, 0, 'a', 0}));
  EXPECT_THROW(reader.ReadString(), EReadException);
  // One tag byte and four size bytes have been consumed.
  EXPECT_EQ(reader.Position(), 5);
}

TEST(BinaryDeSerializer, EveryCutOfAValidBlockFailsCleanly) {
  const QByteArray data = Serialize([](TBinarySerializer& w) {
    w.WriteInteger(3);
    w.Write(QStringLiteral("abc"));
    w.Write("\x01\x02", 2);
    w.Write(2.0);
    w.WriteRawByteString("rr");
  });
  // Has to mirror the writes above step by step; the full block is read first to prove that it
  // does.
  const auto readAll = [](TBinaryDeSerializer& r) {
    r.ReadInteger();
    r.ReadString();
    char raw[2];
    r.Read(raw, 2);
    r.ReadExtended();
    r.ReadRawByteString();
  };
  EXPECT_EQ(ReadError(data, readAll), "");
  // The cuts run from the empty block to one byte short of the whole, so each lacks at least the
  // last '|' and has to raise an error.
  for (int cut = 0; cut < data.size(); ++cut)
    EXPECT_NE(ReadError(data.left(cut), readAll), "") << "cut at " << cut;
}

TEST(BinaryDeSerializer, MaximumSizeCutsTheValueAndStaysInStep) {
  const QByteArray data = Serialize([](TBinarySerializer& w) {
    w.WriteAnsiString("abc|def");
    w.WriteRawByteString("0123456789");
    w.WriteInteger(42);
  });
  TBinaryDeSerializer r(data);
  // The four characters beyond the maximum are skipped. The '|' inside the value would mislead a
  // reader that searched for the terminator instead of using the stored size.
  EXPECT_EQ(r.ReadAnsiString(3), "abc");
  // A maximum of 0 still steps over the ten payload bytes, or the next read would start in the
  // middle of this value.
  EXPECT_EQ(r.ReadRawByteString(0), "");
  EXPECT_EQ(r.ReadInteger(), 42);
}

TEST(BinaryDeSerializer, CountsAreCheckedAgainstTheBytesLeft) {
  const QByteArray fourInts = Serialize([](TBinarySerializer& w) {
    for (int i = 0; i < 4; ++i) w.WriteInteger(i);
  });  // 24 bytes
  // Puts a count in front of the four integers, each of which takes 1 + 4 + 1 = 6 bytes.
  const auto countThen = [&](int32_t aCount) {
    return Serialize([&](TBinarySerializer& w) { w.WriteInteger(aCount); }) + fourInts;
  };
  {
    TBinaryDeSerializer r(countThen(4));
    // The argument is the least number of bytes an item takes: 4 * 6 = 24 just fits, while 5 * 6 =
    // 30 below does not.
    EXPECT_EQ(r.ReadCount(6), 4);
    EXPECT_EQ(r.Remaining(), 24);
  }
  EXPECT_EQ(ReadError(countThen(5), [](auto& r) { r.ReadCount(6); }), "Item count 5 does not fit in the 24 bytes left");
  EXPECT_EQ(ReadError(countThen(-1), [](auto& r) { r.ReadCount(6); }), "Item count -1 does not fit in the 24 bytes left");
  // The product of these two numbers is far beyond 32 bits, so a check done in int would wrap.
  EXPECT_EQ(ReadError(countThen(0x7FFFFFFF), [](auto& r) { r.ReadCount(0x7FFFFFFF); }),
            "Item count 2147483647 does not fit in the 24 bytes left");
  // Even a caller that claims items take no room gets a count bounded by the block.
  EXPECT_EQ(ReadError(countThen(25), [](auto& r) { r.ReadCount(0); }), "Item count 25 does not fit in the 24 bytes left");
  // The count itself may be stored in a narrower integer type.
  const QByteArray byteCount = Serialize([](TBinarySerializer& w) { w.Write(uint8_t(2)); }) + fourInts;
  EXPECT_EQ(TBinaryDeSerializer(byteCount).ReadCount(6), 2);
}

TEST(BinaryDeSerializer, NewBufferNeedsARawValueOfExactlyItsSize) {
  // The whole frame is 1 + 4 + 3 + 1 = 9 bytes, the number that the messages below refer to.
  const QByteArray three = Frame('x', "abc", true);
  {
    TBinaryDeSerializer r(three);
    const auto block = r.ReadNewBuffer(3);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.get()), 3), "abc");
    EXPECT_EQ(r.Remaining(), 0);
  }
  EXPECT_EQ(ReadError(three, [](auto& r) { r.ReadNewBuffer(2); }), "Expected a binary value of 2 bytes");
  // 9 is not more than the bytes left, so it passes the first check and fails on the stored size;
  // 10 and -1 are stopped before the frame is looked at.
  EXPECT_EQ(ReadError(three, [](auto& r) { r.ReadNewBuffer(9); }), "Expected a binary value of 9 bytes");
  EXPECT_EQ(ReadError(three, [](auto& r) { r.ReadNewBuffer(10); }), "Buffer size 10 does not fit in the 9 bytes left");
  EXPECT_EQ(ReadError(three, [](auto& r) { r.ReadNewBuffer(-1); }), "Buffer size -1 does not fit in the 9 bytes left");
  EXPECT_EQ(ReadError(three, [](auto& r) { r.ReadNewBuffer(0); }), "Expected a binary value of 0 bytes");
  // The size matches here, but the tag is 'r' and not 'x'.
  EXPECT_EQ(ReadError(Frame('r', "", true), [](auto& r) { r.ReadNewBuffer(0); }), "Expected a binary value of 0 bytes");
  TBinaryDeSerializer empty(Frame('x', "", true));
  // An empty block is still a non-null pointer, so callers can tell it from a missing one.
  EXPECT_NE(empty.ReadNewBuffer(0), nullptr);
  EXPECT_EQ(ReadError(Bytes({'x', 3, 0, 0, 0, 'a', 'b', 'c', '!'}), [](auto& r) { r.ReadNewBuffer(3); }),
            "Expecting \"|\"");
}

TEST(BinarySerializer, SizeBeyond32BitsIsRefusedNotCut) {
  TBinarySerializer writer;
  // 2^32 needs a fifth size byte. The check comes before the tag is written, so the writer stays
  // empty after the exception.
  EXPECT_THROW(writer.WriteTypeTag('x', int64_t(1) << 32), EWriteException);
  EXPECT_EQ(writer.Size(), 0);
  // The largest size that fits; just the tag and the size are written, so no payload of that
  // length is needed.
  writer.WriteTypeTag('x', 0xFFFFFFFFll);
  EXPECT_EQ(writer.AsRawByteString(), Bytes({'x', 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(BinaryWriter, BareFormHoldsOnlyThePayloads) {
  TBinaryWriter writer;
  writer.WriteInteger(-2);
  writer.Write(uint16_t(0x0102));
  writer.Write("xyz", 3);
  // Adds no bytes, since null has no payload.
  writer.WriteNull();
  writer.Write(QString("dropped"));  // variable-length values need the framed form
  // The string leaves its UTF-16 units here but no size, so a reader cannot tell where it ends.
  EXPECT_EQ(writer.AsRawByteString(),
            Bytes({0xFE, 0xFF, 0xFF, 0xFF, 2, 1, 'x', 'y', 'z', 'd', 0, 'r', 0, 'o', 0, 'p', 0, 'p', 0, 'e', 0, 'd', 0}));

  const QByteArray data = writer.AsRawByteString();
  auto owned = std::make_unique<uint8_t[]>(static_cast<size_t>(data.size()));
  std::copy(data.begin(), data.end(), owned.get());
  // The reader takes over the array; the size is passed separately because the pointer does not
  // carry it.
  TBinaryReader reader(std::move(owned), data.size());
  EXPECT_EQ(reader.ReadInteger(), -2);
  EXPECT_EQ(reader.ReadWord(), 0x0102);
  char raw[3];
  EXPECT_EQ(reader.Read(raw, 3), 3);
  EXPECT_EQ(QByteArray(raw, 3), "xyz");
  reader.ReadNull();
  // Without a stored size the bare reader returns an empty string and does not move: the position
  // stays at 4 + 2 + 3 = 9.
  EXPECT_EQ(reader.ReadString(), "");
  EXPECT_EQ(reader.Position(), 9);
  // The cast selects the raw pointer overload, as a plain nullptr would also convert to a
  // unique_ptr.
  EXPECT_THROW(TBinaryReader(static_cast<const void*>(nullptr), 4), EReadException);
}
