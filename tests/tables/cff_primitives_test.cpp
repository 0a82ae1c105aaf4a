/*
 * Checks the building blocks of the CFF format at byte level, with memory streams in place of
 * fonts: numbers, the operand stack, INDEX structures, strings and the subroutine bias. Values are
 * written to a new stream and compared with expected bytes, and bytes are read back to values,
 * often also checking where the stream stands afterwards. The DICT readers start after an
 * operand's first byte, so the helpers consume that byte first. Bad input has to end in an
 * exception, and in many cases its type or message is checked too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/streams.substream.h"
#include "tables/cff.primitives.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

QByteArray DictInteger(int32_t v) {
  TMemoryStream s;
  CFFWriteDictInteger(s, v);
  return s.Bytes();
}

QByteArray DictReal(double v) {
  TMemoryStream s;
  CFFWriteDictReal(s, v);
  return s.Bytes();
}

// The byte 30, 0x1e, announces a real and has to be consumed first, since CFFReadDictReal starts
// at the nibbles that follow it.
double ReadReal(const QByteArray& aBytes) {
  TMemoryStream s(aBytes);
  EXPECT_EQ(ReadUInt8(s), 30);
  return CFFReadDictReal(s);
}

// The first byte tells the form of the integer, so it is read here and passed on, and the reader
// fetches only the bytes that remain.
int32_t ReadInteger(const QByteArray& aBytes) {
  TMemoryStream s(aBytes);
  const uint8_t b0 = ReadUInt8(s);
  const int32_t v = CFFReadDictInteger(s, b0);
  EXPECT_EQ(s.Position(), s.Size()) << "every byte of the operand is used";
  return v;
}

}  // namespace

TEST(CFFNumbers, DictIntegersTakeTheShortestFormAndReadBack) {
  // The values sit on both sides of each change of form. One byte reaches 107 as 0xf6 - 139; two
  // bytes reach 1131 as (0xfa - 247) * 256 + 0xff + 108; from 1132 on 0x1c brings 16 bits, and
  // from 32768 on 0x1d brings 32.
  const struct { int32_t value; QByteArray bytes; } cases[] = {
      {0, Bytes({0x8b})},
      {107, Bytes({0xf6})},
      {-107, Bytes({0x20})},
      {108, Bytes({0xf7, 0x00})},
      {1131, Bytes({0xfa, 0xff})},
      {-108, Bytes({0xfb, 0x00})},
      {-1131, Bytes({0xfe, 0xff})},
      {1132, Bytes({0x1c, 0x04, 0x6c})},
      {32767, Bytes({0x1c, 0x7f, 0xff})},
      {-32768, Bytes({0x1c, 0x80, 0x00})},
      {32768, Bytes({0x1d, 0x00, 0x00, 0x80, 0x00})},
      {-100000, Bytes({0x1d, 0xff, 0xfe, 0x79, 0x60})},
  };
  for (const auto& c : cases) {
    // Writing and reading are each held against the listed bytes, so a mistake made the same way
    // in both cannot cancel out.
    EXPECT_EQ(Hex(DictInteger(c.value)), Hex(c.bytes)) << c.value;
    EXPECT_EQ(ReadInteger(c.bytes), c.value);
  }
}

TEST(CFFNumbers, CharStringIntegersStopAtSixteenBits) {
  TMemoryStream s;
  CFFWriteCharStringInteger(s, -32768);
  CFFWriteCharStringInteger(s, 32767);
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({0x1c, 0x80, 0x00, 0x1c, 0x7f, 0xff})));
  // The nearest values outside 16 bits on either side; the two limits themselves are written
  // above.
  for (int32_t v : {32768, -32769}) {
    try {
      CFFWriteCharStringInteger(s, v);
      FAIL() << v;
    } catch (const FontException&) {
      FAIL() << "a general error, not a font error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString("Can't store this value %1").arg(v));
    }
  }
}

TEST(CFFNumbers, ByteThatStartsNoOperandIsRejected) {
  TMemoryStream s;
  for (int b : {0, 27, 31, 255}) {
    try {
      // The stream is empty, so the byte must be refused before anything is read, or a read error
      // would come instead of this message.
      CFFReadDictInteger(s, uint8_t(b));
      FAIL() << b;
    } catch (const FontException& e) {
      EXPECT_EQ(e.Message(), QString("Wrong DICT byte %1").arg(b));
    }
  }
}

TEST(CFFNumbers, TruncatedIntegerNamesItsPlace) {
  // 0x1c promises two more bytes and only one is there.
  TMemoryStream s(Bytes({0x1c, 0x01}));
  ReadUInt8(s);
  EXPECT_THROW(CFFReadDictInteger(s, 0x1c), EReadError);
}

TEST(CFFNumbers, RealsAreWrittenAsTheirNibbles) {
  // Each nibble is one character, with a for the point, e for the minus sign and f for the end.
  // -2.25 becomes e 2 a 2 5 f, which fills three bytes; 0.039625 takes eight nibbles, so a whole
  // byte of f follows.
  EXPECT_EQ(Hex(DictReal(0.039625)), Hex(Bytes({0x1e, 0x0a, 0x03, 0x96, 0x25, 0xff})));
  EXPECT_EQ(Hex(DictReal(-2.25)), Hex(Bytes({0x1e, 0xe2, 0xa2, 0x5f})));
  EXPECT_EQ(Hex(DictReal(1.5)), Hex(Bytes({0x1e, 0x1a, 0x5f})));
}

TEST(CFFNumbers, RealsReadBackToTheSameDouble) {
  // Small values need an exponent; the text is never cut, so nothing is lost.
  for (double v : {-1.23456789e-05, 1.0 / 2048, 0.000488281, 1e-12, 123456789.125, -7.0, 0.1, 3e20, 2.5e-300}) {
    const double back = ReadReal(DictReal(v));
    // The tolerance scales with the value: 1e-12 must come back to within 1e-21, so a small number
    // that was read as zero would fail.
    EXPECT_NEAR(back, v, std::abs(v) * 1e-9) << v;
  }
}

TEST(CFFNumbers, RealNibblesRead) {
  // The nibble f ends the real in either half of its byte; what follows
  // that byte is the DICT's next operand or operator.
  const struct {
    // The nibbles b and c stand for an exponent and a negative exponent: 2b 3f reads as 2E3 = 2000
    // and 2c 3f as 2E-3 = 0.002.
    QByteArray bytes;
    double value;
    // The stream position after the real, counted from its 0x1e byte. In 1e 15 f0 8b the end
    // nibble lies in the third byte, so the position is 3 and 8b is left for the next read.
    int64_t end;
  } cases[] = {
      {Bytes({0x1e, 0x1a, 0x5f}), 1.5, 3},
      {Bytes({0x1e, 0x1a, 0x5d, 0xff}), 1.5, 4},  // d adds nothing
      {Bytes({0x1e, 0xe2, 0xa2, 0x5f}), -2.25, 4},
      {Bytes({0x1e, 0x2b, 0x3f}), 2000, 3},
      {Bytes({0x1e, 0x2c, 0x3f}), 0.002, 3},
      {Bytes({0x1e, 0x15, 0xff}), 15, 3},
      {Bytes({0x1e, 0x15, 0xf0, 0x8b}), 15, 3},  // the low half after a high f is padding
      {Bytes({0x1e, 0x0a, 0x03, 0x96, 0x2f, 0x0c, 0x09}), 0.03962, 5},
      {Bytes({0x1e, 0x0a, 0x03, 0x96, 0xf2, 0x0c, 0x09}), 0.0396, 5},
      {Bytes({0x1e, 0xf1, 0x5f}), 0, 2},  // ends at once: no digits
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.bytes);
    ReadUInt8(s);
    EXPECT_DOUBLE_EQ(CFFReadDictReal(s), c.value) << Hex(c.bytes).toStdString();
    EXPECT_EQ(s.Position(), c.end) << Hex(c.bytes).toStdString();
  }
}

TEST(CFFNumbers, UnterminatedRealIsAnErrorNotALoop) {
  // Runs past the data: a read error with its place.
  EXPECT_THROW(ReadReal(Bytes({0x1e, 0x12, 0x34})), EReadError);
  // 64 nibbles without an end.
  QByteArray longReal(1, char(0x1e));
  // Forty bytes are 80 nibbles, more than the 64 allowed, so the limit is met before the data runs
  // out and the error is not a plain read error. Offset 1 in the message is where the nibbles
  // begin, after the 0x1e.
  longReal.append(QByteArray(40, char(0x11)));
  try {
    ReadReal(longReal);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().startsWith("Unterminated real number at offset 1")) << e.what();
  }
}

TEST(CFFNumbers, FixedCharStringOperand) {
  // These four bytes are the number itself, in 16.16 form, without the byte 255 that introduces it
  // in a charstring: 0xfffe is -2 and 0x8000 adds a half, which gives -1.5.
  TMemoryStream s(Bytes({0xff, 0xfe, 0x80, 0x00}));
  EXPECT_DOUBLE_EQ(CFFReadFixed(s), -1.5);
}

TEST(CFFOperandStack, LimitsAndOrder) {
  TCFFOperandStack st;
  // Fills the stack to its limit of 48 with the values 0 to 47.
  for (int i = 0; i < 48; ++i) st.Push(i);
  try {
    st.Push(48);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), "Stack overflow");
  }
  // The refused push left nothing behind, as the last value is still 47. Shift takes from the
  // bottom and Pop from the top, and after these three calls 45 of the 48 remain.
  EXPECT_EQ(st.Shift(), 0);
  EXPECT_EQ(st.Pop(), 47);
  EXPECT_EQ(st.Shift(), 1);
  EXPECT_EQ(st.Top, 45);
  try {
    st.CheckEmpty(true);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), "Expected empty stack but still 45 items left");
  }
  // With false, leftover operands are accepted, though the same stack was refused with true just
  // above.
  st.CheckEmpty(false);
  st.ClearStack();
  st.CheckEmpty(true);
  EXPECT_THROW(st.Pop(), FontException);
  EXPECT_THROW(st.Shift(), FontException);
}

namespace {

TCFFIndex IndexOf(int aCount, int aSize) {
  TCFFIndex index;
  for (int i = 0; i < aCount; ++i) index.Add(QByteArray(aSize, char('a' + i)));
  return index;
}

QByteArray SavedIndex(const TCFFIndex& aIndex) {
  TMemoryStream s;
  aIndex.SaveToStream(s);
  return s.Bytes();
}

}  // namespace

TEST(CFFIndex, EmptyIsTwoBytes) {
  // An empty INDEX is its count alone, with neither an offset size nor offsets after it.
  EXPECT_EQ(Hex(SavedIndex(TCFFIndex())), "00 00");
  // The extra 0x55 belongs to whatever follows, and the position check shows that it is not read.
  TMemoryStream s(Bytes({0, 0, 0x55}));
  TCFFIndex index;
  index.LoadFromStream(s);
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(s.Position(), 2);
}

TEST(CFFIndex, OffSizeCountsTheOffsetsWithTheData) {
  // Ten items of 25 bytes: 250 + 10 does not stay below 256.
  EXPECT_EQ(uint8_t(SavedIndex(IndexOf(10, 25))[2]), 2);
  // Byte 2, after the 16-bit count, is the offset size. Nine items give 225 + 9 = 234, which still
  // fits one byte.
  EXPECT_EQ(uint8_t(SavedIndex(IndexOf(9, 25))[2]), 1);
  // The offsets count at their own width: 65000 bytes and 300 offsets of two bytes make 65600, too
  // much for 16 bits, so three bytes are used. In the same way 16777000 + 900 passes 16777215.
  EXPECT_EQ(CFFIndexOffSize(65000, 300), 3);
  EXPECT_EQ(CFFIndexOffSize(16777000, 300), 4);
}

TEST(CFFIndex, RoundTripLeavesTheStreamAfterTheData) {
  TCFFIndex index;
  index.Add("abc");
  index.Add("");
  index.Add(QByteArray(300, 'z'));
  QByteArray bytes = SavedIndex(index);
  bytes.append("tail");
  TMemoryStream s(bytes);
  TCFFIndex back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Item(0), "abc");
  EXPECT_EQ(back.Item(1), "");
  EXPECT_EQ(back.Item(2), QByteArray(300, 'z'));
  // The data starts after the count, the offset size and four offsets of two bytes each: three
  // items need one offset more than their number.
  EXPECT_EQ(back.ItemPosition(0), 2 + 1 + 4 * 2);
  // The four bytes of the tail stay unread, so a reader can go straight on to the next structure.
  EXPECT_EQ(s.Position(), bytes.size() - 4);
  EXPECT_THROW(back.Item(3), EListError);
  EXPECT_THROW(back.Item(-1), EListError);
}

// Items read from bytes in memory may stay in those bytes; whatever happens
// to the stream, its bytes or their first owner afterwards, the items read
// as they were read, and an item added later is the index's own.
TEST(CFFIndex, ItemsReadFromMemoryKeepTheirBytesWhenTheSourceChanges) {
  TCFFIndex source;
  source.Add("first");
  source.Add("");
  // An item this long forces three-byte offsets, which the position check below counts on.
  source.Add(QByteArray(70000, 'z'));
  const QByteArray index = SavedIndex(source);
  const QByteArray head("head:"), tail(":tail");
  enum class TSource { Owned, Window, Raw, View };
  const struct {
    TSource Kind;
    // Whether the index may keep using the stream's bytes: it does so where the memory is held by
    // a shared QByteArray, and it has to copy where the stream has just a pointer to it.
    bool Shares;
  } cases[] = {{TSource::Owned, true}, {TSource::Window, true}, {TSource::Raw, false}, {TSource::View, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    // Held on the heap so that the bytes can be destroyed while the index is still in use.
    auto owner = std::make_unique<QByteArray>(head + index + tail);
    std::unique_ptr<TMemoryStream> memory;
    std::unique_ptr<TStream> window;
    TStream* stream = nullptr;
    int64_t origin = 0;  // where the stream read by the index begins in *owner
    switch (c.Kind) {
      case TSource::Owned:
        memory = std::make_unique<TMemoryStream>(*owner);
        memory->SetPosition(head.size());
        stream = memory.get();
        break;
      case TSource::Window:
        memory = std::make_unique<TMemoryStream>(*owner);
        window = std::make_unique<TSubStream>(*memory, head.size(), index.size());
        origin = head.size();
        stream = window.get();
        break;
      case TSource::Raw:
        // fromRawData wraps the pointer without owning what is behind it, so items left in these
        // bytes would be lost together with the owner.
        memory = std::make_unique<TMemoryStream>(QByteArray::fromRawData(owner->constData(), owner->size()));
        memory->SetPosition(head.size());
        stream = memory.get();
        break;
      case TSource::View:
        window = std::make_unique<TBytesViewStream>(owner->constData(), owner->size());
        window->SetPosition(head.size());
        stream = window.get();
        break;
    }
    TCFFIndex read;
    read.LoadFromStream(*stream);
    EXPECT_EQ(read.SharesStreamBytes(), c.Shares);
    // A window counts from its own start, so the origin is added to compare the cases by their
    // place in the owner's bytes.
    EXPECT_EQ(stream->Position() + origin, head.size() + index.size());
    EXPECT_EQ(read.ItemPosition(0) + origin, head.size() + 2 + 1 + 4 * 3);
    EXPECT_EQ(read.ItemPosition(2) - read.ItemPosition(1), 0);
    // The source overwritten where the items were, then cleared, then gone.
    if (memory) {
      // The items start 15 bytes after the head. Writing eight bytes from 12 on covers the last
      // offset and the five letters of "first".
      memory->SetPosition(head.size() + 12);
      memory->WriteBuffer("XXXXXXXX", 8);
      memory->Clear();
    }
    owner->fill('Y');
    // The window reads through the memory stream, so it is released before that stream.
    window.reset();
    memory.reset();
    owner.reset();
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Item(0), "first");
    EXPECT_EQ(read.ItemView(1).size(), 0);
    EXPECT_EQ(read.Item(2), QByteArray(70000, 'z'));
    EXPECT_TRUE(SavedIndex(read) == index);
    // A new item is the index's own; the old ones are kept beside it.
    read.Add("added");
    // Adding one item ends the sharing for the whole index, and the earlier items must read the
    // same after that.
    EXPECT_FALSE(read.SharesStreamBytes());
    EXPECT_EQ(read.Item(0), "first");
    EXPECT_EQ(read.Item(3), "added");
    // An item that came from no stream has no position, which is answered as -1.
    EXPECT_EQ(read.ItemPosition(3), -1);
    TCFFIndex expected = source;
    expected.Add("added");
    EXPECT_TRUE(SavedIndex(read) == SavedIndex(expected));
  }
}

TEST(CFFIndex, DamagedIndexesAreRejectedWithTheirPlace) {
  // The bytes are a 16-bit count, the offset size, the offsets and then the data. Offsets count
  // from 1 and may not fall or pass the data: 1, 3, 2 goes back at item 1, and 1, 9 with two data
  // bytes ends too far out for item 0.
  const struct { QByteArray bytes; const char* message; } cases[] = {
      {Bytes({0, 1, 0, 1, 1}), "Invalid offSize 0"},
      {Bytes({0, 1, 5, 0, 0, 0, 0, 1}), "Invalid offSize 5"},
      {Bytes({0, 2, 1, 2, 3, 4, 'a', 'b', 'c'}), "has a first offset of 2"},
      {Bytes({0, 2, 1, 1, 3, 2, 'a', 'b', 'c'}), "has a bad offset 2 for item 1"},
      {Bytes({0, 1, 1, 1, 9, 'a', 'b'}), "has a bad offset 9 for item 0"},
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.bytes);
    TCFFIndex index;
    index.SetName("CharStrings INDEX");
    try {
      index.LoadFromStream(s);
      FAIL() << c.message;
    } catch (const FontException& e) {
      EXPECT_TRUE(e.Message().contains(c.message)) << e.what();
      EXPECT_TRUE(e.Message().contains("CharStrings INDEX at offset 0")) << e.what();
    }
  }
  // A count whose offsets cannot fit the bytes left fails before anything is allocated.
  TMemoryStream s(Bytes({0xff, 0xff, 4, 0, 0, 0, 1}));
  // 65535 items at four bytes an offset would need 65536 * 4 = 262144 bytes, and four are left.
  TCFFIndex index;
  EXPECT_THROW(index.LoadFromStream(s), EReadError);
}

TEST(CFFIndex, TooManyItemsToStore) {
  TCFFIndex index;
  // One more than the 16-bit count can hold. Adding the items is allowed, and only saving them
  // fails.
  for (int i = 0; i < 65536; ++i) index.Add({});
  try {
    SavedIndex(index);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), "Too many items to store");
  }
}

TEST(CFFStrings, StandardAndOwnStringsGetTheirIds) {
  EXPECT_EQ(CFFStandardStringSID("space"), 1);
  EXPECT_EQ(CFFStandardStringSID("Regular"), 388);
  EXPECT_EQ(CFFStandardStringSID("Semibold"), 390);
  // The lookup is case sensitive, and -1 means that the text is not a standard string.
  EXPECT_EQ(CFFStandardStringSID("semibold"), -1);
  EXPECT_STREQ(CFFStandardString(0), ".notdef");
  // The standard strings end at 390; the next number gives an empty text, not an error.
  EXPECT_STREQ(CFFStandardString(391), "");
  TCFFStringIndex strings;
  // The answers are places within this index, starting at 0 and not after the standard strings. A
  // text that is already there gets its old place back.
  EXPECT_EQ(strings.AddUnique("zeta"), 0);
  EXPECT_EQ(strings.AddUnique("alpha"), 1);
  EXPECT_EQ(strings.AddUnique("zeta"), 0);
  EXPECT_EQ(strings.AddUnique("Zeta"), 2);
  TMemoryStream s;
  strings.SaveToStream(s);
  s.SetPosition(0);
  TCFFStringIndex back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.GetString(0), "zeta");  // order of first use, not sorted
  EXPECT_EQ(back.GetString(1), "alpha");
  EXPECT_EQ(back.GetString(3), "");
  // A file's duplicates are kept in place; a string is found at its first.
  TCFFIndex listed;
  for (const char* text : {"b", "a", "b", "c", "a"}) listed.Add(text);
  TMemoryStream file(SavedIndex(listed));
  TCFFStringIndex read;
  read.LoadFromStream(file);
  ASSERT_EQ(read.Count(), 5);
  EXPECT_EQ(read.GetString(2), "b");
  // "a" stands at 1 and 4 in the file and the first place is answered. "d" is new, so it goes to
  // the end at 5, and asking again adds nothing.
  EXPECT_EQ(read.AddUnique("a"), 1);
  EXPECT_EQ(read.AddUnique("c"), 3);
  EXPECT_EQ(read.AddUnique("d"), 5);
  EXPECT_EQ(read.AddUnique("d"), 5);
}

// The String INDEX is written without holding the strings' 8-bit forms as
// items: its bytes are those of an INDEX of them, for every offset size and
// with a character outside Latin-1, which becomes one "?".
TEST(CFFStrings, TheIndexWrittenFromTheStringsEqualsAnIndexOfTheirBytes) {
  struct TCase {
    int Count;
    int Length;
    int OffSize;
  };
  for (const TCase& c : {TCase{0, 0, 0}, TCase{3, 5, 1}, TCase{400, 9, 2}, TCase{3000, 30, 3}}) {
    SCOPED_TRACE(c.Count);
    TCFFStringIndex strings;
    TCFFIndex items;
    for (int i = 0; i < c.Count; ++i) {
      // The number comes first and the padding is never a digit, so the texts are distinct and
      // AddUnique answers i. In every seventh text, beginning with the first, the padding is
      // U+0101, which Latin-1 cannot hold.
      const QString text = QStringLiteral("n%1").arg(i).leftJustified(c.Length, QChar(i % 7 == 0 ? 0x101 : 'x'));
      ASSERT_EQ(strings.AddUnique(text), i);
      items.Add(text.toLatin1());
    }
    TMemoryStream written, expected;
    strings.SaveToStream(written);
    items.SaveToStream(expected);
    EXPECT_TRUE(written.Bytes() == expected.Bytes());
    // An empty index has no offset size byte to look at.
    if (c.Count > 0) {
      EXPECT_EQ(uint8_t(written.Bytes()[2]), c.OffSize);
    }
  }
}

TEST(CFFSubroutines, BiasFollowsTheCount) {
  // The bias steps up at 1240 and at 33900 subroutines, so the counts stand on both sides of each
  // step. Charstring type 1 has no bias, and an index without subroutines still gets 107 for type
  // 2.
  const struct { int count; int type; int bias; } cases[] = {
      {1239, 2, 107}, {1240, 2, 1131}, {33899, 2, 1131}, {33900, 2, 32768}, {5, 1, 0}, {0, 2, 107},
  };
  for (const auto& c : cases) {
    TCFFSubroutines subrs;
    // Empty items will do, since the expected bias depends on how many there are and not on what
    // they hold.
    for (int i = 0; i < c.count; ++i) subrs.Add({});
    subrs.CalculateBias(c.type);
    EXPECT_EQ(subrs.Bias, c.bias) << c.count;
  }
}
