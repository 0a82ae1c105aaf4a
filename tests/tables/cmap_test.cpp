// The 'cmap' table and its subtables: readers with their checks and limits,
// the writers byte for byte, and written tables as fontTools decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "tablebytes.h"
#include "tables/cmapencodingsubtable.h"
#include "tables/format2mappinggroups.h"
#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecmap.h"

using namespace qm;
using qmtest::CollectedWarnings;

namespace {

using qmtest::BE16;

// The values are 64-bit so that 0xFFFFFFFF can stand in the list as it is; each is then cut to 32
// bits.
QByteArray BE32(std::initializer_list<int64_t> aValues) {
  TMemoryStream out;
  for (int64_t v : aValues) WriteUInt32BE(out, uint32_t(v));
  return out.Bytes();
}

// With aNumGlyphs left at 0 no glyph index is refused; a positive count drops the mappings to
// glyphs at or past it.
TCmapEncodingSubTable ReadSubtable(const QByteArray& aBytes, int aNumGlyphs = 0) {
  TCmapEncodingSubTable subtable;
  TMemoryStream in(aBytes);
  subtable.LoadFromStream(in, aNumGlyphs);
  return subtable;
}

// Gives "character:glyph" with the character in hexadecimal and the glyph in decimal. The list's
// own order is kept, so a comparison also checks the order.
QString MappingsText(const TCmapEncodingSubTable& aSubtable) {
  QStringList parts;
  for (const TCharacterToGlyphIndexMapping& m : aSubtable.CharacterToGlyphIndexMappings().Items())
    parts << QStringLiteral("%1:%2").arg(m.Character, 0, 16).arg(m.GlyphIndex);
  return parts.join(QLatin1Char(' '));
}

QByteArray WrittenSubtable(TCmapEncodingSubTable& aSubtable) {
  TMemoryStream out;
  aSubtable.SaveToStream(out);
  return out.Bytes();
}

TCmapEncodingSubTable WithMappings(uint16_t aFormat, std::initializer_list<std::pair<int, int>> aMappings) {
  TCmapEncodingSubTable subtable;
  subtable.SetSubTableFormat(aFormat);
  // The pairs read character first, but the method takes the glyph first.
  for (auto [c, g] : aMappings) subtable.AddCharacterToGlyphIndexMappings(uint16_t(g), c);
  return subtable;
}

// Where two byte strings first differ, -1 for none.
int FirstByteDifference(const QByteArray& aA, const QByteArray& aB) {
  // Used for subtables of up to 64 KB, where a position says more in a failure than two byte
  // dumps.
  for (int i = 0; i < std::min(aA.size(), aB.size()); ++i)
    if (aA[i] != aB[i]) return i;
  // When one string is the start of the other, the shorter length is the place where they differ.
  return aA.size() == aB.size() ? -1 : int(std::min(aA.size(), aB.size()));
}

// The segments of a written format 4 subtable: "start-end delta offset" each.
QStringList Format4Segments(const QByteArray& aBytes) {
  TMemoryStream in(aBytes);
  in.SetPosition(6);
  // The field at byte 6 holds twice the segment count.
  const int segCount = ReadUInt16BE(in) / 2;
  QStringList result;
  for (int i = 0; i < segCount; ++i) {
    // The four arrays follow one another, with a two-byte pad after the end codes. For two
    // segments the ends start at 14, the starts at 20, the deltas at 24 and the range offsets at
    // 28.
    in.SetPosition(14 + 2 * i);
    const int end = ReadUInt16BE(in);
    in.SetPosition(16 + 2 * segCount + 2 * i);
    const int start = ReadUInt16BE(in);
    in.SetPosition(16 + 4 * segCount + 2 * i);
    // Read unsigned, so a delta of -47 shows up as 65489.
    const int delta = ReadUInt16BE(in);
    in.SetPosition(16 + 6 * segCount + 2 * i);
    const int offset = ReadUInt16BE(in);
    result << QStringLiteral("%1-%2 %3 %4").arg(start, 0, 16).arg(end, 0, 16).arg(delta).arg(offset);
  }
  return result;
}

}  // namespace

// ---- readers

TEST(CmapSubtableRead, Format0LengthDecidesTheEntries) {
  // The subtable's length field, less the 6 header bytes, gives the number of glyph bytes to read,
  // up to 256.
  struct Case {
    int Length;
    int Mappings;
    const char* Warning;
  };
  // 262 - 6 = 256 is the full table, 300 - 6 = 294 is cut to 256 with a warning, 6 leaves nothing,
  // and 16 gives 10 entries without complaint.
  const Case cases[] = {{262, 256, nullptr}, {300, 256, "limited to 256 glyphs"}, {6, 0, "seems to be empty"},
                        {16, 10, nullptr}};
  for (const Case& c : cases) {
    // A new collector for each case keeps its count from including the warnings of the case
    // before.
    CollectedWarnings warnings;
    QByteArray bytes = BE16({0, c.Length, 0});
    // All 256 bytes are there whatever the length says, so the length field and not the end of the
    // stream decides.
    for (int k = 0; k < 256; ++k) bytes.append(char(k));
    const TCmapEncodingSubTable subtable = ReadSubtable(bytes);
    EXPECT_EQ(subtable.Count(), c.Mappings) << c.Length;
    EXPECT_EQ(warnings.List().size(), c.Warning ? 1 : 0) << c.Length;
    if (c.Warning) {
      EXPECT_TRUE(warnings.Contains(c.Warning)) << c.Length;
    }
  }
}

TEST(CmapSubtableRead, Format4ReadsSegmentsButNeverTheTerminator) {
  // Two segments: 0x41-0x43 by delta 4, and a terminator that claims 0x61-0xFFFF.
  const QByteArray bytes = BE16({4, 0, 0, 4, 4, 1, 0, 0x43, 0x61, 0, 0x41, 0xFFFF, 4, 1, 0, 0});
  CollectedWarnings warnings;
  const TCmapEncodingSubTable subtable = ReadSubtable(bytes);
  // 0x41 + 4 = 69. The length field in these bytes is 0, and the segments are read all the same.
  EXPECT_EQ(MappingsText(subtable), QStringLiteral("41:69 42:70 43:71"));
  EXPECT_TRUE(warnings.List().isEmpty()) << warnings.List().join(' ').toStdString();
  // Only the terminator: nothing, and a wrong search range is reported.
  const TCmapEncodingSubTable only = ReadSubtable(BE16({4, 0, 0, 2, 0, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0}));
  EXPECT_EQ(only.Count(), 0);
  // One segment should give a search range of 2. The earlier bytes hold 4, 1 and 0, the right
  // values for two segments, and so raised no warning.
  EXPECT_TRUE(warnings.Contains("SearchRange not correct (0 should be 2)"));
  // A segment count of 0 lacks even the terminator and is an error, not an empty subtable.
  EXPECT_THROW(ReadSubtable(BE16({4, 0, 0, 0, 0, 0, 0})), FontException);
  // Glyph entries through idRangeOffset: 0 stays 0, others get the delta.
  const QByteArray ranged = BE16({4, 0, 0, 4, 4, 1, 0, 0x42, 0xFFFF, 0, 0x41, 0xFFFF, 10, 1, 4, 0, 0, 7});
  // A range offset counts from its own position: 4 bytes on from the first offset is the first
  // glyph entry. 0x41 finds 0 there and stays 0; 0x42 finds 7 and gets the delta, 7 + 10 = 17.
  EXPECT_EQ(MappingsText(ReadSubtable(ranged)), QStringLiteral("41:0 42:17"));
  // A glyph beyond the font's count is not kept.
  EXPECT_EQ(MappingsText(ReadSubtable(bytes, 70)), QStringLiteral("41:69"));
  // Glyph 69 is the last one in a font of 70; 70 and 71 are dropped, and the warning names 70.
  EXPECT_TRUE(warnings.Contains("A character maps to an invalid glyphindex 70"));
}

TEST(CmapSubtableRead, OverlappingFormat4SegmentsStopAtTheMappingBudget) {
  // 32 segments that each claim every code of the plane, then the terminator.
  const int segs = 33;
  // A small input that asks for huge work: 32 segments of 65,536 codes are over two million
  // mappings from under 300 bytes. The limit of 1,114,112, which is 17 x 65,536, ends it.
  TMemoryStream s;
  for (int v : {4, 0, 0, 2 * segs, 0, 0, 0}) WriteUInt16BE(s, uint16_t(v));
  for (int i = 0; i < segs; ++i) WriteUInt16BE(s, 0xFFFF);
  WriteUInt16BE(s, 0);
  // The last segment alone starts at 0xFFFF, which makes it a proper terminator.
  for (int i = 0; i < segs; ++i) WriteUInt16BE(s, i == segs - 1 ? 0xFFFF : 0);
  for (int i = 0; i < segs; ++i) WriteUInt16BE(s, 1);
  for (int i = 0; i < segs; ++i) WriteUInt16BE(s, 0);
  CollectedWarnings warnings;
  const TCmapEncodingSubTable subtable = ReadSubtable(s.Bytes());
  EXPECT_EQ(subtable.Count(), TCmapEncodingSubTable::kMaxMappings);
  EXPECT_TRUE(warnings.Contains("more than 1114112 mappings"));
}

TEST(CmapSubtableRead, Format12And13GroupsAreCheckedAgainstTheBytesAndTheBudget) {
  CollectedWarnings warnings;
  // Format, reserved word, length and language. The length is 0 here, so the reader has to check
  // the groups against the bytes there are.
  const QByteArray header12 = BE16({12, 0}) + BE32({0, 0});
  // A bad range and a good one.
  const TCmapEncodingSubTable twelve =
      ReadSubtable(header12 + BE32({3, 0x50, 0x40, 1, 0x110000, 0x110001, 1, 0x1F600, 0x1F602, 9}));
  // A bad group is passed over with a warning and the reading goes on: the good group after the
  // two bad ones is kept whole.
  EXPECT_EQ(MappingsText(twelve), QStringLiteral("1f600:9 1f601:10 1f602:11"));
  // The warning prints the range in decimal: 0x50-0x40 as 80-64.
  EXPECT_TRUE(warnings.Contains("invalid character range 80-64"));
  EXPECT_TRUE(warnings.Contains("invalid character range 1114112-1114113"));
  // Format 13 gives one glyph to the whole group, where format 12 counts the glyph up with the
  // character.
  const TCmapEncodingSubTable thirteen = ReadSubtable(BE16({13, 0}) + BE32({0, 0, 1, 0x20, 0x22, 5}));
  EXPECT_EQ(MappingsText(thirteen), QStringLiteral("20:5 21:5 22:5"));
  // 0xFFFFFFFF groups in a 40-byte table: an error before anything is allocated.
  QByteArray huge = BE16({12, 0}) + BE32({40, 0, 0xFFFFFFFF}) + BE32({0, 0, 0, 0, 0, 0}).left(24);
  // After the 16-byte header there are 24 bytes, room for two groups of 12. The claimed count must
  // be checked against that before memory is set aside for it.
  EXPECT_THROW(ReadSubtable(huge), EReadError);
  // Whole-plane groups repeated: the budget ends the reading.
  const TCmapEncodingSubTable plane = ReadSubtable(header12 + BE32({3, 0, 0x10FFFF, 0, 0, 0x10FFFF, 0, 0, 9, 0}));
  // The first group alone covers 0x110000 characters, which is the whole budget, so the two groups
  // after it add nothing.
  EXPECT_EQ(plane.Count(), TCmapEncodingSubTable::kMaxMappings);
}

TEST(CmapSubtableRead, Format2RefusesLowBytesBeyondOneByte) {
  CollectedWarnings warnings;
  TMemoryStream s;
  for (int v : {2, 0, 0}) WriteUInt16BE(s, uint16_t(v));
  // High byte 0x81 uses subheader 1; all others subheader 0.
  for (int hi = 0; hi < 256; ++hi) WriteUInt16BE(s, hi == 0x81 ? 8 : 0);
  // Subheader 0: codes 0x20, 0x21 from glyph entries 0 and 1.
  for (int v : {0x20, 2, 0, 10}) WriteUInt16BE(s, uint16_t(v));
  // Subheader 1: low bytes 0xFE .. 0x101, the last two beyond a byte.
  for (int v : {0xFE, 4, 1, 6}) WriteUInt16BE(s, uint16_t(v));
  // The glyph entries start at 6 + 512 + 2 x 8 = 534. Subheader 0's range offset lies at 524 and
  // reaches them with 10. Subheader 1's lies at 532, and its 6 leads to 538, the third entry.
  for (int v : {5, 6, 7, 8, 9, 10}) WriteUInt16BE(s, uint16_t(v));
  while (s.Size() < 600) WriteUInt16BE(s, 0);
  // The length is filled in last, when the size after padding is known.
  s.SetPosition(2);
  WriteUInt16BE(s, uint16_t(s.Size()));
  const TCmapEncodingSubTable subtable = ReadSubtable(s.Bytes());
  // For 0x81 the first entry is 7, and its delta of 1 gives glyph 8 for low byte 0xFE and 9 for
  // 0xFF. The codes 0x100 and 0x101 would run into the next high byte and are left out.
  EXPECT_EQ(MappingsText(subtable), QStringLiteral("20:5 21:6 81fe:8 81ff:9"));
  EXPECT_TRUE(warnings.Contains("passes low byte 255"));
}

TEST(CmapSubtableRead, Format14DefaultAndOwnGlyphSequences) {
  TMemoryStream s;
  WriteUInt16BE(s, 14);
  WriteUInt32BE(s, 0);
  // One record. The 10-byte header and an 11-byte record put the default list at 21; its count and
  // single range take 8 bytes, so the other list starts at 29.
  WriteUInt32BE(s, 1);
  WriteUInt24BE(s, 0xFE00);
  WriteUInt32BE(s, 21);
  WriteUInt32BE(s, 29);
  WriteUInt32BE(s, 1);  // default list at 21
  WriteUInt24BE(s, 0x30);
  // The number of further characters: 1 means that 0x30 and 0x31 are both covered.
  WriteUInt8(s, 1);
  WriteUInt32BE(s, 1);  // own-glyph list at 29
  WriteUInt24BE(s, 0x4E00);
  WriteUInt16BE(s, 77);
  const TCmapEncodingSubTable subtable = ReadSubtable(s.Bytes());
  QStringList got;
  for (const TVariationSequence& v : subtable.UnicodeVariationSequences().Items())
    got << QStringLiteral("%1 %2 %3").arg(v.Base, 0, 16).arg(v.Selector, 0, 16).arg(v.GlyphIndex);
  // A sequence that uses the base character's default glyph is kept with the negated base as its
  // glyph: 0x30 is 48, so -48.
  EXPECT_EQ(got, QStringList({"30 fe00 -48", "31 fe00 -49", "4e00 fe00 77"}));
  // A record count that cannot fit fails.
  QByteArray cut = s.Bytes();
  // Bytes 6 to 9 hold the record count. That many records of 11 bytes cannot be in the stream, so
  // reading has to stop before it trusts the number.
  cut.replace(6, 4, BE32({0x10000000}));
  EXPECT_THROW(ReadSubtable(cut), EReadError);
}

TEST(CmapSubtableRead, UnknownFormatBecomesAnEmptyFormat4) {
  CollectedWarnings warnings;
  const TCmapEncodingSubTable subtable = ReadSubtable(BE16({8, 0, 0}));
  // An unsupported format is no error: the rest of the font can still be read, and the subtable
  // can be filled and written as format 4.
  EXPECT_EQ(subtable.SubTableFormat(), 4);
  EXPECT_EQ(subtable.Count(), 0);
  EXPECT_TRUE(warnings.Contains("Unsupported cmap encoding format: Format 8"));
}

// ---- writers

TEST(CmapSubtableWrite, Format4ChoosesDeltaAndRangeSegments) {
  struct Case {
    std::vector<std::pair<int, int>> Mappings;
    QStringList Segments;
  };
  // Pairs consecutive characters, from `first` on, with the glyphs in the list.
  auto range = [](int first, std::vector<int> glyphs) {
    std::vector<std::pair<int, int>> result;
    for (size_t i = 0; i < glyphs.size(); ++i) result.push_back({first + int(i), glyphs[i]});
    return result;
  };
  // Glyphs that rise with the characters become a delta segment: 70 - 0x41 = 5. Others go through
  // the glyph array: with two segments, offset 4 skips the two range offsets, with three it is 6.
  // After two scattered codes, a run of nine is split off as its own segment and a run of eight
  // stays in the range. 20 - 0x43 is -47, written as 65489.
  const Case cases[] = {
      {range(0x41, {70, 71, 72, 73}), {"41-44 5 0", "ffff-ffff 1 0"}},
      {range(0x41, {9, 3, 7}), {"41-43 0 4", "ffff-ffff 1 0"}},
      {range(0x41, {9, 3, 20, 21, 22, 23, 24, 25, 26, 27, 28}), {"41-42 0 6", "43-4b 65489 0", "ffff-ffff 1 0"}},
      {range(0x41, {9, 3, 20, 21, 22, 23, 24, 25, 26, 27}), {"41-4a 0 4", "ffff-ffff 1 0"}},
      // U+FFFF is never written: the segments are those of the codes before it.
      {range(0xFFFD, {5, 6, 7}), {"fffd-fffe 8 0", "ffff-ffff 1 0"}},
      {range(0xFFFB, {5, 6, 7, 8, 9}), {"fffb-fffe 10 0", "ffff-ffff 1 0"}},
      {range(0xFFFC, {0, 1, 2, 3}), {"fffc-fffe 4 0", "ffff-ffff 1 0"}},
      {range(0xFFFD, {5, 9, 7}), {"fffd-fffe 0 4", "ffff-ffff 1 0"}},
      {{}, {"ffff-ffff 1 0"}},
  };
  for (const Case& c : cases) {
    TCmapEncodingSubTable subtable;
    subtable.SetSubTableFormat(4);
    for (auto [ch, g] : c.Mappings) subtable.AddCharacterToGlyphIndexMappings(uint16_t(g), ch);
    const QByteArray bytes = WrittenSubtable(subtable);
    EXPECT_EQ(Format4Segments(bytes), c.Segments);
    // The length is the subtable's size, and the subtable reads back (U+FFFF aside).
    EXPECT_EQ(ReadUInt16BE(*std::make_unique<TMemoryStream>(bytes.mid(2, 2))), bytes.size());
    // Reading back checks what the segment list cannot show: that the glyph array holds the right
    // entries for the range segments.
    TCmapEncodingSubTable back = ReadSubtable(bytes);
    QString expected;
    for (auto [ch, g] : c.Mappings)
      if (ch != 0xFFFF) expected += QStringLiteral("%1%2:%3").arg(expected.isEmpty() ? "" : " ").arg(ch, 0, 16).arg(g);
    EXPECT_EQ(MappingsText(back), expected);
  }
  // The exact bytes of the first case.
  TCmapEncodingSubTable four = WithMappings(4, {{0x41, 70}, {0x42, 71}, {0x43, 72}, {0x44, 73}});
  // The length is 32: 16 bytes of fixed fields and 8 for each of the two segments. No glyph array
  // is needed.
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(four)),
            qmtest::Hex(BE16({4, 32, 0, 4, 4, 1, 0, 0x44, 0xFFFF, 0, 0x41, 0xFFFF, 5, 1, 0, 0})));
}

TEST(CmapSubtableWrite, Format4PastSixtyFourKilobytesIsCutAtASegmentWithItsTerminator) {
  // Alternating glyphs make every code a range entry: far more than 65535 bytes.
  TCmapEncodingSubTable subtable;
  subtable.SetSubTableFormat(4);
  // Glyphs 9 and 5 in turn leave no two neighbours that a delta could cover. 61,440 codes at two
  // bytes each are 122,880 bytes, while the length field is 16 bits wide.
  for (int c = 0; c < 0xF000; ++c) subtable.AddCharacterToGlyphIndexMappings(uint16_t((c % 2) ? 5 : 9), c);
  CollectedWarnings warnings;
  const QByteArray bytes = WrittenSubtable(subtable);
  EXPECT_LE(bytes.size(), 65535);
  const QStringList segments = Format4Segments(bytes);
  EXPECT_EQ(segments.last(), QStringLiteral("ffff-ffff 1 0"));
  // One warning for the whole cut, not one per character lost.
  ASSERT_EQ(warnings.List().size(), 1);
  EXPECT_TRUE(warnings.List()[0].contains("left out")) << warnings.List()[0].toStdString();
  const TCmapEncodingSubTable back = ReadSubtable(bytes);
  // With two segments the fixed part takes 32 bytes, which leaves room for at most 32,751 glyph
  // entries. The bound makes sure that the cut does not throw away far more than it must.
  ASSERT_GT(back.Count(), 30000);
  // What is kept reads back unchanged, and the warning names the first code left out.
  for (int i = 0; i < back.Count(); i += 997) EXPECT_EQ(back.Get(i).GlyphIndex, (back.Get(i).Character % 2) ? 5 : 9);
  // The characters run from 0 without a gap, so the one after the last kept is the first left out.
  const int firstLeftOut = back.Get(back.Count() - 1).Character + 1;
  EXPECT_TRUE(warnings.Contains(QStringLiteral("U+%1").arg(firstLeftOut, 4, 16, QLatin1Char('0')).toUpper()));
}

TEST(CmapSubtableWrite, Format2GroupsShareGlyphArrays) {
  TCharacterToGlyphIndexMappings mappings;
  // Ten to fourteen under high byte 0x81, fifteen to seventeen under 0x82. The second group is the
  // start of the first with 5 added, so it can use the same array.
  for (int i = 0; i < 5; ++i) mappings.Add({0x8140 + i, uint16_t(10 + i)});
  for (int i = 0; i < 3; ++i) mappings.Add({0x8240 + i, uint16_t(15 + i)});
  TFormat2MappingGroups groups(0, mappings);
  EXPECT_FALSE(groups.Group(0x81).Shared);
  EXPECT_TRUE(groups.Group(0x82).Shared);
  EXPECT_EQ(groups.Group(0x82).SharedWith, 0x81);
  EXPECT_EQ(groups.Group(0x82).SharedStart, 0x40);
  // 10 + 5 = 15: the delta makes the shared entries right for the second group.
  EXPECT_EQ(groups.Group(0x82).IdDelta, 5);
  TCmapEncodingSubTable subtable;
  subtable.SetSubTableFormat(2);
  for (const auto& m : mappings.Items()) subtable.AddCharacterToGlyphIndexMappings(m.GlyphIndex, m.Character);
  const QByteArray bytes = WrittenSubtable(subtable);
  // Three subheaders (high bytes 0, 0x81, 0x82) and one glyph array of five entries.
  EXPECT_EQ(bytes.size(), 6 + 512 + 3 * 8 + 5 * 2);
  // Sharing must not show in what is read: each high byte still gives its own glyphs.
  EXPECT_EQ(MappingsText(ReadSubtable(bytes)),
            QStringLiteral("8140:10 8141:11 8142:12 8143:13 8144:14 8240:15 8241:16 8242:17"));
  // Codes below 0x100 only: one subheader.
  TCmapEncodingSubTable low = WithMappings(2, {{0x20, 3}, {0x22, 4}});
  const QByteArray lowBytes = WrittenSubtable(low);
  // The range 0x20 to 0x22 takes three entries. The unmapped 0x21 in the middle is stored as 0 and
  // does not come back as a mapping.
  EXPECT_EQ(lowBytes.size(), 6 + 512 + 8 + 3 * 2);
  EXPECT_EQ(MappingsText(ReadSubtable(lowBytes)), QStringLiteral("20:3 22:4"));
}

TEST(CmapSubtableWrite, Formats0And6And12And13And14) {
  // Format 0 has one byte per character and per glyph. U+1F600 has no place in it, and glyph 300
  // does not fit.
  TCmapEncodingSubTable zero = WithMappings(0, {{0x41, 3}, {0x1F600, 4}, {0x42, 300}});
  const QByteArray zeroBytes = WrittenSubtable(zero);
  EXPECT_EQ(zeroBytes.size(), 262);
  EXPECT_EQ(uint8_t(zeroBytes[6 + 0x41]), 3);
  // Glyph 0, and not 300 cut to its low byte, which would be 44 and show a wrong glyph.
  EXPECT_EQ(uint8_t(zeroBytes[6 + 0x42]), 0);

  TCmapEncodingSubTable six = WithMappings(6, {{255, 7}});
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(six)), qmtest::Hex(BE16({6, 12, 0, 255, 1, 7})));
  // The single character lies beyond what is written in format 6, so the subtable holds one entry
  // with glyph 0 and is not left without entries.
  TCmapEncodingSubTable sixEmpty = WithMappings(6, {{0x400, 7}});
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(sixEmpty)), qmtest::Hex(BE16({6, 12, 0, 0, 1, 0})));
  // The pairs are out of order and leave a gap: the writer starts at the lowest character and
  // fills 0x21 with 0.
  TCmapEncodingSubTable sixGap = WithMappings(6, {{0x22, 7}, {0x20, 5}});
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(sixGap)), qmtest::Hex(BE16({6, 16, 0, 0x20, 3, 5, 0, 7})));

  // A format 12 group needs characters and glyphs that both rise by one. 0x41 and 0x42 are
  // neighbours, but their glyphs 3 and 9 are not, so there are three groups: 16 + 3 x 12 = 52
  // bytes.
  TCmapEncodingSubTable twelve = WithMappings(12, {{0x1F601, 11}, {0x1F600, 10}, {0x41, 3}, {0x42, 9}});
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(twelve)),
            qmtest::Hex(BE16({12, 0}) + BE32({52, 0, 3, 0x41, 0x41, 3, 0x42, 0x42, 9, 0x1F600, 0x1F601, 10})));
  // In format 13 it is the equal glyph that joins characters: 0x41 and 0x42 make one group.
  TCmapEncodingSubTable thirteen = WithMappings(13, {{0x41, 3}, {0x42, 3}, {0x43, 4}});
  EXPECT_EQ(qmtest::Hex(WrittenSubtable(thirteen)),
            qmtest::Hex(BE16({13, 0}) + BE32({40, 0, 2, 0x41, 0x42, 3, 0x43, 0x43, 4})));

  TCmapEncodingSubTable fourteen;
  fourteen.SetSubTableFormat(14);
  // The higher selector is added first, to see the writer put the selectors in order.
  for (int b = 0; b < 300; ++b) fourteen.UnicodeVariationSequences().AddSequence(0x4E00 + b, 0xFE01, -1);
  fourteen.UnicodeVariationSequences().AddSequence(0x30, 0xFE00, 12);
  const QByteArray bytes = WrittenSubtable(fourteen);
  TMemoryStream in(bytes);
  in.SetPosition(6);
  EXPECT_EQ(ReadUInt32BE(in), 2u);
  EXPECT_EQ(ReadUInt24BE(in), 0xFE00u);  // selectors ascending
  // 10 header bytes, the first record's 11 and the second record's 3-byte selector: here is the
  // offset of the default list for 0xFE01.
  in.SetPosition(10 + 11 + 3);
  const uint32_t defaults = ReadUInt32BE(in);
  in.SetPosition(defaults);
  EXPECT_EQ(ReadUInt32BE(in), 2u);  // 300 bases as 256 + 44
  EXPECT_EQ(ReadUInt24BE(in), 0x4E00u);
  // The count of further characters is one byte, so a range holds at most 256 bases: 255 more
  // after the first, then 43 more after the next.
  EXPECT_EQ(ReadUInt8(in), 255);
  EXPECT_EQ(ReadUInt24BE(in), 0x4E00u + 256);
  EXPECT_EQ(ReadUInt8(in), 43);
  const TCmapEncodingSubTable back = ReadSubtable(bytes);
  EXPECT_EQ(back.UnicodeVariationSequences().Count(), 301);

  TCmapEncodingSubTable bad = WithMappings(7, {{1, 1}});
  TMemoryStream out;
  // An unknown format is refused when writing, though reading one turns it into an empty format 4.
  EXPECT_THROW(bad.SaveToStream(out), FontException);
}

// A table writes each subtable straight from its mappings: what a reload of
// the written bytes would give back must write the same bytes again.
TEST(CmapSubtableWrite, WrittenBytesReadBackAndWriteTheSameBytes) {
  using TMappings = std::vector<std::pair<int, int>>;
  // A glyph step of 1 gives a run that deltas and format 12 can join, a step of 0 repeats one
  // glyph as format 13 wants it, and larger steps give runs that neither can join.
  auto run = [](int aFirst, int aCount, int aGlyph, int aGlyphStep) {
    TMappings result;
    for (int i = 0; i < aCount; ++i) result.push_back({aFirst + i, aGlyph + i * aGlyphStep});
    return result;
  };
  auto join = [](std::initializer_list<TMappings> aParts) {
    TMappings result;
    for (const TMappings& part : aParts) result.insert(result.end(), part.begin(), part.end());
    return result;
  };
  // The same input that overflows format 4 above; it is also used to overflow format 2.
  TMappings alternating;
  for (int c = 0; c < 0xF000; ++c) alternating.push_back({c, (c % 2) ? 5 : 9});
  const std::vector<std::pair<const char*, TMappings>> cases = {
      {"empty", {}},
      {"one", {{0x41, 3}}},
      {"latin run", run(0x20, 95, 1, 1)},
      {"scattered", {{0x20, 7}, {0x22, 4}, {0x7F, 300}, {0xE9, 2}, {0x131, 9}, {0x4E00, 12}}},
      {"glyph zero", {{0x20, 0}, {0x21, 0}, {0x22, 5}, {0x8140, 0}, {0x8141, 6}, {0x8250, 0}, {0x1F600, 0}}},
      {"repeated characters", {{0x41, 3}, {0x41, 4}, {0x42, 5}, {0x8141, 6}, {0x8141, 7}, {0x1F600, 8}, {0x1F600, 9}}},
      // The repeat broke the run in two groups, which read back as one.
      {"a repeat inside a run",
       {{0x41, 3}, {0x42, 4}, {0x42, 9}, {0x43, 5}, {0x44, 6}, {0x10001, 7}, {0x10001, 7}, {0x10002, 7}, {0x10003, 7}}},
      {"above the BMP", join({run(0xFFF0, 16, 40, 1), run(0x10000, 5, 60, 0), run(0x1F600, 20, 70, 1)})},
      // A delta run into U+FFFF, and a range that ends on it.
      {"up to U+FFFF", run(0xFFFC, 4, 0, 1)},
      {"a range up to U+FFFF", {{0xFFF0, 3}, {0xFFF1, 9}, {0xFFF2, 4}, {0xFFFD, 7}, {0xFFFE, 8}, {0xFFFF, 9}}},
      {"past the code space", {{0x41, 3}, {0x10FFFF, 4}, {0x110000, 5}, {0x7FFFFFFF, 6}, {-1, 7}}},
      {"runs and ranges", join({run(0x100, 3, 10, 1), run(0x103, 9, 50, 2), run(0x10C, 12, 90, 1), run(0x118, 4, 7, 0),
                                run(0x8100, 30, 200, 3)})},
      {"65535 bytes of format 4", alternating},
  };
  for (const uint16_t format : {0, 2, 4, 6, 12, 13})
    for (const auto& [name, mappings] : cases) {
      TCmapEncodingSubTable subtable;
      subtable.SetSubTableFormat(format);
      // Format 12 has a 32-bit language field. 0x10002 does not fit in 16 bits and would come back
      // as 2 if it were cut on the way.
      subtable.SetSubTableLanguage(format == 12 ? 0x10002 : 2);
      for (auto [c, g] : mappings) subtable.AddCharacterToGlyphIndexMappings(uint16_t(g), c);
      CollectedWarnings warnings;
      const QByteArray bytes = WrittenSubtable(subtable);
      // The formats with 16-bit lengths leave out what does not fit, and say so.
      if (format <= 6) {
        EXPECT_LE(bytes.size(), 65535) << "format " << format << ", " << name;
      }
      // The size picks out the alternating case; no other list here is that long.
      if ((format == 2 || format == 4) && mappings.size() == alternating.size()) {
        EXPECT_TRUE(warnings.Contains(QStringLiteral("left out"))) << "format " << format;
      }
      // The second writing is compared with the first and not with the input, because formats may
      // rightly drop characters they cannot hold. What was written must survive unchanged.
      TCmapEncodingSubTable back = ReadSubtable(bytes);
      EXPECT_EQ(FirstByteDifference(WrittenSubtable(back), bytes), -1) << "format " << format << ", " << name;
    }

  // Overlapping format 4 segments read as repeated characters, the first
  // segment's glyph found first: what they write reads back and writes the
  // same bytes.
  const int delta1 = (2 - 0x41) & 0xFFFF, delta2 = (10 - 0x42) & 0xFFFF;
  const QByteArray overlapping = BE16({4, 40, 0, 6, 4, 1, 2, 0x43, 0x44, 0xFFFF, 0, 0x41, 0x42, 0xFFFF, delta1, delta2,
                                       1, 0, 0, 0});
  for (const uint16_t format : {4, 12}) {
    TCmapEncodingSubTable read = ReadSubtable(overlapping);
    // Changing the format keeps the mappings, so the repeated characters also go through the
    // format 12 writer.
    read.SetSubTableFormat(format);
    const QByteArray bytes = WrittenSubtable(read);
    // 0x42 and 0x43 lie in both segments and keep the first one's glyphs, 3 and 4. 0x44 is found
    // in the second alone and gets 12.
    EXPECT_EQ(MappingsText(ReadSubtable(bytes)), QStringLiteral("41:2 42:3 43:4 44:12")) << "format " << format;
    TCmapEncodingSubTable back = ReadSubtable(bytes);
    EXPECT_EQ(FirstByteDifference(WrittenSubtable(back), bytes), -1) << "overlapping segments as format " << format;
  }

  using TSequences = std::vector<std::array<int, 3>>;
  TSequences many;
  // Each seventh base has a glyph of its own and the six between use the default, so the default
  // list is broken into many short ranges.
  for (int b = 0; b < 300; ++b) many.push_back({0x4E00 + b, 0xFE01, b % 7 ? -1 : 20 + b});
  const std::vector<std::pair<const char*, TSequences>> sequences = {
      {"none", {}},
      {"default and own glyph", {{0x42, 0xFE00, 77}, {0x41, 0xFE00, -1}, {0x1F600, 0xFE0F, -1}}},
      {"the same base twice", {{0x41, 0xFE00, 5}, {0x41, 0xFE00, -1}, {0x41, 0xFE00, 6}, {0x41, 0xE0100, -1}}},
      {"long default runs", many},
  };
  for (const auto& [name, list] : sequences) {
    TCmapEncodingSubTable subtable;
    subtable.SetSubTableFormat(14);
    // -1 stands for the default glyph when a sequence is added.
    for (const auto& [base, selector, glyph] : list) subtable.UnicodeVariationSequences().AddSequence(base, selector, glyph);
    const QByteArray bytes = WrittenSubtable(subtable);
    TCmapEncodingSubTable back = ReadSubtable(bytes);
    EXPECT_EQ(FirstByteDifference(WrittenSubtable(back), bytes), -1) << "format 14, " << name;
  }
}

// ---- the table

TEST(CmapTable, RecordsAreSortedDuplicatesWarnedAndEqualSubtablesShared) {
  CollectedWarnings warnings;
  TTableCmap cmap;
  auto* unicode = cmap.AddNewPlatform(3, 1);
  auto* mac = cmap.AddNewPlatform(1, 0);
  auto* uniPlatform = cmap.AddNewPlatform(0, 3);
  ASSERT_TRUE(unicode && mac && uniPlatform);
  // A second record for the same platform and encoding is refused with a null pointer, which
  // callers have to expect.
  EXPECT_EQ(cmap.AddNewPlatform(3, 1), nullptr);
  EXPECT_TRUE(warnings.Contains("PlatFormID 3 and PlatformSpecificEncodingID 1 already exists"));
  EXPECT_NE(cmap.AddNewPlatform(1, 0), nullptr);  // Macintosh records may repeat
  // Both Macintosh records go here, and one is added back. The table then has three records, and
  // `mac` is not used from here on.
  cmap.DeletePlatform(1, 0);
  cmap.AddNewPlatform(1, 0);
  for (int c : {0x41, 0x42, 0xE9, 0xF8FF}) cmap.AddCharacterEx(uint16_t(c - 0x30), c, true);
  // An entry packs the encoding in the high word and the platform in the low one, so 0x00030000 is
  // (0,3). It was added last and stands first, since the records are kept in order of platform and
  // encoding.
  EXPECT_EQ(cmap.GetEncodingEntry(0), 0x00030000u);
  EXPECT_EQ(cmap.GetEncodingEntry(2), 0x00010003u);
  EXPECT_EQ(cmap.GetGlyphIndexFromMacCharMapping(0x8E), 0xE9 - 0x30);  // é in Mac Roman
  TMemoryStream out;
  cmap.SaveToStream(out);
  TMemoryStream in(out.Bytes());
  // Skips the version and the record count; each record is then platform and encoding, 4 bytes,
  // and a 4-byte offset.
  ReadUInt32BE(in);
  QList<uint32_t> offsets;
  for (int i = 0; i < 3; ++i) {
    ReadUInt32BE(in);
    offsets << ReadUInt32BE(in);
  }
  EXPECT_EQ(offsets[0], offsets[2]);  // (0,3) and (3,1) hold the same bytes
  EXPECT_NE(offsets[0], offsets[1]);
  TTableCmap back;
  in.SetPosition(0);
  back.LoadFromStream(in);
  EXPECT_EQ(back.NumberOfEncodingTables(), 3);
  EXPECT_EQ(back.GetGlyphIndexFromUnicodeCharMapping(0xF8FF), 0xF8FF - 0x30);
  // -1 tells a character that is not mapped from one mapped to glyph 0.
  EXPECT_EQ(back.GetGlyphIndexFromUnicodeCharMapping(0x1F600), -1);

  // Shared only while both hold the same: each record then reads back its own.
  const auto readBack = [](TTableCmap& aCmap) {
    TMemoryStream bytes;
    aCmap.SaveToStream(bytes);
    TMemoryStream in(bytes.Bytes());
    auto result = std::make_unique<TTableCmap>();
    result->LoadFromStream(in);
    return result;
  };
  // One of the two sharing records changes. If it still shared its bytes, the other would gain or
  // lose U+0043.
  uniPlatform->AddCharacterToGlyphIndexMappings(7, 0x43);
  std::unique_ptr<TTableCmap> apart = readBack(cmap);
  ASSERT_EQ(apart->NumberOfEncodingTables(), 3);
  // The glyph expected for U+0043: 7 under platform 0 and none under platform 3.
  for (const auto& [platform, glyph] : {std::pair(0, 7), std::pair(3, -1)}) {
    const TCmapEncodingSubTable* sub = apart->GetCmapEncodingSubTable(uint16_t(platform), platform == 0 ? 3 : 1);
    ASSERT_NE(sub, nullptr) << platform;
    EXPECT_EQ(sub->GetGlyphIndex(0x43), glyph) << platform;
  }
  // The same mappings, one list out of order: still the same bytes, shared.
  unicode->AddCharacterToGlyphIndexMappings(7, 0x43);
  // The list is disturbed behind the subtable's back. Sharing must go by the bytes to be written,
  // where the order is restored, and not by the list.
  std::swap(uniPlatform->CharacterToGlyphIndexMappings().Items()[0],
            uniPlatform->CharacterToGlyphIndexMappings().Items()[1]);
  TMemoryStream again;
  cmap.SaveToStream(again);
  TMemoryStream records(again.Bytes());
  ReadUInt32BE(records);
  QList<uint32_t> shared;
  for (int i = 0; i < 3; ++i) {
    ReadUInt32BE(records);
    shared << ReadUInt32BE(records);
  }
  EXPECT_EQ(shared[0], shared[2]);
}

TEST(CmapTable, ReadingKeepsTheFirstOfARepeatedRecordAndSortsThem) {
  CollectedWarnings warnings;
  const QByteArray f6 = BE16({6, 12, 0, 0x41, 1, 9});
  TMemoryStream s;
  WriteUInt16BE(s, 0);
  WriteUInt16BE(s, 4);
  const std::pair<int, int> records[] = {{3, 1}, {0, 3}, {1, 0}, {3, 1}};
  for (auto [p, e] : records) {
    WriteUInt16BE(s, uint16_t(p));
    WriteUInt16BE(s, uint16_t(e));
    // 36 = 4 header bytes + 4 records of 8. All four records point to the same subtable.
    WriteUInt32BE(s, 36);
  }
  s.WriteBuffer(f6.constData(), f6.size());
  TTableCmap cmap;
  s.SetPosition(0);
  cmap.LoadFromStream(s);
  ASSERT_EQ(cmap.NumberOfEncodingTables(), 3);
  // Read in the order (3,1), (0,3), (1,0), with (3,1) repeated, and held as (0,3), (1,0), (3,1).
  EXPECT_EQ(cmap.GetEncodingEntry(0), 0x00030000u);
  EXPECT_EQ(cmap.GetEncodingEntry(1), 0x00000001u);
  EXPECT_EQ(cmap.GetEncodingEntry(2), 0x00010003u);
  EXPECT_TRUE(warnings.Contains("PlatFormID 3 and PlatformSpecificEncodingID 1 already exists"));
  // A record pointing past the table is a clear error.
  QByteArray bad = s.Bytes();
  // Byte 8 is the offset field of the first record: 4 header bytes, then 4 for platform and
  // encoding.
  bad.replace(8, 4, BE32({5000}));
  TMemoryStream badStream(bad);
  EXPECT_THROW(cmap.LoadFromStream(badStream), FontException);
}

TEST(CmapTable, AddCharacterExFollowsEachEncoding) {
  TTableCmap cmap;
  cmap.AddNewPlatform(3, 1);
  cmap.AddNewPlatform(3, 10);
  cmap.AddNewPlatform(1, 0);
  // U+1F600 lies above 0xFFFF, so it goes to the (3,10) record and is kept out of (3,1), whose
  // characters are 16-bit.
  cmap.AddCharacterEx(5, 0x1F600, true);
  cmap.AddCharacterEx(6, 13, true);
  EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1)->GetGlyphIndex(0x1F600), -1);
  EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 10)->GetGlyphIndex(0x1F600), 5);
  EXPECT_EQ(cmap.GetGlyphIndexFromMacCharMapping(13), 6);
  TTableCmap symbol;
  symbol.AddNewPlatform(3, 0);
  symbol.AddNewPlatform(1, 0);
  // In a symbol font the characters sit at 0xF000 and up: 0xF041 reaches the Macintosh record as
  // 0x41. The symbol lookups below also speak in the low byte, both for the argument and for the
  // result.
  symbol.AddCharacterEx(7, 0xF041, false);
  EXPECT_EQ(symbol.GetGlyphIndexFromMacCharMapping(0x41), 7);
  EXPECT_EQ(symbol.GetGlyphIndexFromSymbolCharMapping(0x41), 7);
  EXPECT_EQ(symbol.GetFirstSymbolCharMappingFromGlyphIndex(7), 0x41);
  // IsEmpty drops the records without mappings.
  TTableCmap empty;
  empty.AddNewPlatform(3, 1);
  // The question changes the table: a record without mappings is removed by asking, so a pointer
  // to its subtable must not be used after this call.
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.NumberOfEncodingTables(), 0);
}

TEST(CmapTable, ChineseEncodingLosesCodesThatDoNotConvert) {
  // (3,3) is GBK: 0xB0A1 is U+554A; 0xFFFF converts to nothing.
  const QByteArray f12 = BE16({12, 0}) + BE32({40, 0, 2, 0xB0A1, 0xB0A1, 4, 0xFFFF, 0xFFFF, 5});
  TMemoryStream s;
  for (int v : {0, 1, 3, 3}) WriteUInt16BE(s, uint16_t(v));
  // One record: the subtable starts at 4 + 8 = 12.
  WriteUInt32BE(s, 12);
  s.WriteBuffer(f12.constData(), f12.size());
  s.SetPosition(0);
  TTableCmap cmap;
  cmap.LoadFromStream(s);
  // Once loaded, the subtable holds Unicode characters and not the codes of the file, so lookups
  // need no knowledge of the encoding. The code without a counterpart is gone.
  EXPECT_EQ(MappingsText(*cmap.GetCmapEncodingSubTable(3, 3)), QStringLiteral("554a:4"));
}

TEST(CmapTable, WrittenSubtablesDecodeTheSameInFontTools) {
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) GTEST_SKIP() << "no python3";
  // A font of 400 glyphs whose cmap holds the four forms an export writes.
  std::vector<qmtest::MiniGlyph> glyphs(400);
  for (size_t g = 0; g < glyphs.size(); ++g) glyphs[g].Name = g == 0 ? ".notdef" : QStringLiteral("g%1").arg(g);
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables(glyphs);
  TTableCmap cmap;
  cmap.AddNewPlatform(0, 5);
  cmap.AddNewPlatform(1, 0)->SetSubTableFormat(6);
  cmap.AddNewPlatform(3, 1);
  cmap.AddNewPlatform(3, 10);
  std::vector<std::pair<int, int>> chars;
  for (int c = 0x20; c < 0x7F; ++c) chars.push_back({c, c - 0x1F});
  // Scattered characters with glyphs between 200 and 349 that neither rise by one nor repeat, so
  // they cannot be joined into runs.
  for (int c = 0x400; c < 0x460; c += 3) chars.push_back({c, 200 + (c * 7) % 150});
  // Ends at 0xFFFE because format 4 does not write U+FFFF. The glyphs 380 to 394 stay below the
  // font's 400.
  for (int c = 0xFFF0; c <= 0xFFFE; ++c) chars.push_back({c, 380 + c - 0xFFF0});
  for (int c = 0x1F600; c < 0x1F610; ++c) chars.push_back({c, 300 + c - 0x1F600});
  for (auto [c, g] : chars) cmap.AddCharacterEx(uint16_t(g), c, true);
  auto& uvs = cmap.GetCmapEncodingSubTable(0, 5)->UnicodeVariationSequences();
  uvs.AddSequence(0x41, 0xFE00, -1);
  uvs.AddSequence(0x42, 0xFE00, 77);
  uvs.AddSequence(0x1F600, 0xFE0F, -1);
  TMemoryStream bytes;
  cmap.SaveToStream(bytes);
  // The other tables come from the small font as they are, which gives fontTools a complete file
  // to open.
  for (auto& t : tables)
    if (t.Tag == "cmap") t.Data = bytes.Bytes();
  const QString file = qmtest::OutputPath(QStringLiteral("cmapforms.ttf"));
  TMemoryStream font(qmtest::BuildSfnt(tables));
  font.SaveToFile(file);
  QProcess process;
  process.start(python, {qmtest::FixturePath(QStringLiteral("sfnt_oracle.py")), file});
  ASSERT_TRUE(process.waitForFinished(120000));
  // A python without fontTools skips the test. Any other failure of the script goes on to the
  // check below and fails it.
  if (process.exitCode() != 0 && process.readAllStandardError().contains("No module named"))
    GTEST_SKIP() << "fontTools is not installed";
  ASSERT_EQ(process.exitCode(), 0);
  const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split('\n');
  // The first 16 hexadecimal digits of the SHA-1 over the joined parts. Text and separator have to
  // match the script's exactly, or equal mappings would give different digests.
  auto digest = [](const QStringList& aParts) {
    return QString::fromLatin1(
        QCryptographicHash::hash(aParts.join(' ').toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
  };
  // What each record should hold, from the characters added.
  auto expect = [&](int aPlatform, int aEncoding) {
    QMap<int, int> map;
    for (auto [c, g] : chars) {
      if (aPlatform == 1) {
        const int mac = UnicodeToMacRoman(c);
        // A character that Mac Roman lacks gives a negative code and is left out. Code 240 is
        // expected with glyph 0.
        if (mac >= 0 && g != 0) map.insert(mac, mac == 240 ? 0 : g);
      } else if (c <= 0xFFFF || aEncoding == 10) {
        map.insert(c, g);
      }
    }
    QStringList parts;
    // Entries with glyph 0 are left out of the text, so the gaps that format 6 fills with 0 do not
    // count as mappings.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
      if (it.value() != 0) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return QStringLiteral("%1 %2").arg(parts.size()).arg(digest(parts));
  };
  QStringList subtables;
  for (const QString& line : lines)
    if (line.startsWith("S ")) subtables << line;
  ASSERT_EQ(subtables.size(), 4) << lines.join('\n').toStdString();
  // The (0,5) record holds sequences and no plain mappings, so just its format is checked here.
  // Its content is the "V" line below.
  EXPECT_TRUE(subtables[0].startsWith("S 0 5 14")) << subtables[0].toStdString();
  EXPECT_EQ(subtables[1], QStringLiteral("S 1 0 6 ") + expect(1, 0));
  EXPECT_EQ(subtables[2], QStringLiteral("S 3 1 4 ") + expect(3, 1));
  EXPECT_EQ(subtables[3], QStringLiteral("S 3 10 12 ") + expect(3, 10));
  // Base, selector and glyph in decimal: 65024 is 0xFE00, 65039 is 0xFE0F and 128512 is U+1F600.
  // -1 marks a default glyph.
  EXPECT_TRUE(lines.contains(QStringLiteral("V 3 ") + digest({"65:65024:-1", "66:65024:77", "128512:65039:-1"})))
      << lines.join('\n').toStdString();
}

TEST(CmapSubtableMaintenance, GlyphEditsRenumberTheMappings) {
  struct Case {
    const char* Name;
    std::function<void(TCmapEncodingSubTable&)> Edit;
    const char* After;
  };
  // Deleting glyph 2 moves 3 down to 2, and inserting at 2 moves 2 and 3 up. Clearing removes the
  // mappings and keeps the other numbers, for a glyph that stays in the font. The limit given to
  // the last case is itself still valid. Glyph 0 is left alone by all of them.
  const Case cases[] = {
      {"delete glyph 2", [](TCmapEncodingSubTable& s) { s.DeleteGlyphMappings(2); }, "41:1 43:2 44:0"},
      {"clear glyph 2", [](TCmapEncodingSubTable& s) { s.ClearGlyphMappings(2); }, "41:1 43:3 44:0"},
      {"insert at 2", [](TCmapEncodingSubTable& s) { s.InsertGlyphMappings(2); }, "41:1 42:3 43:4 44:0"},
      {"swap 1 and 3", [](TCmapEncodingSubTable& s) { s.Swap(1, 3); }, "41:3 42:2 43:1 44:0"},
      {"one value", [](TCmapEncodingSubTable& s) { s.DeleteCharacterValue(2, 0x42); }, "41:1 43:3 44:0"},
      {"invalid above 2", [](TCmapEncodingSubTable& s) { EXPECT_TRUE(s.RemoveInvalidMappings(2)); }, "41:1 42:2 44:0"},
  };
  for (const Case& c : cases) {
    TCmapEncodingSubTable subtable = WithMappings(4, {{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 0}});
    c.Edit(subtable);
    EXPECT_EQ(MappingsText(subtable), QString::fromLatin1(c.After)) << c.Name;
  }
  TCmapEncodingSubTable subtable = WithMappings(12, {{0x41, 1}, {0x1F600, 2}, {0x20, 0}, {0x42, 1}});
  EXPECT_EQ(subtable.GetGlyphIndex(0x42), 1);
  EXPECT_EQ(subtable.GetGlyphIndex(0x43), -1);
  // Both 0x41 and 0x42 lead to glyph 1; the first is returned.
  EXPECT_EQ(subtable.GlyphsFirstMapping(1), 0x41);
  EXPECT_TRUE(subtable.GlyphHasMappings(2));
  EXPECT_FALSE(subtable.GlyphHasMappings(5));
  EXPECT_TRUE(subtable.HasCharacterInUnicodeRange(0x1F000, 0x1FFFF));
  EXPECT_FALSE(subtable.HasCharacterInUnicodeRange(0x20, 0x20));  // glyph 0 does not count
  int first = 0, last = 0, firstGlyph = -1, lastGlyph = -1;
  subtable.GetMinMaxIndexValues(first, last, firstGlyph, lastGlyph);
  // 0x20 is the lowest character but leads to glyph 0, so the range starts at 0x41.
  EXPECT_EQ(first, 0x41);
  EXPECT_EQ(last, 0x1F600);
  EXPECT_EQ(lastGlyph, 2);
  subtable.RemoveAbove64K();
  // U+1F600 is the one mapping above 0xFFFF of the four.
  EXPECT_EQ(subtable.Count(), 3);
  TCmapEncodingSubTable mac = WithMappings(6, {{0x41, 1}, {0x8E, 2}, {0x20, 0}});
  mac.ConvertFromMacToMicrosoftUnicodeBMPOnly();
  // The Macintosh code 0x8E becomes U+00E9, and the mapping to glyph 0 is dropped on the way.
  EXPECT_EQ(MappingsText(mac), QStringLiteral("41:1 e9:2"));
}

TEST(CmapTable, GlyphMappingStreamsAndPlatformConversions) {
  TTableCmap cmap;
  cmap.AddNewPlatform(3, 1);
  cmap.AddNewPlatform(1, 0);
  for (int c : {0x41, 0x42, 0xE9}) cmap.AddCharacterEx(7, c, true);
  cmap.AddCharacterEx(8, 0x43, true);
  TMemoryStream saved;
  // Writes, for each record, a 16-bit count and then the 32-bit codes of the glyph. The codes are
  // in the record's own encoding, so é is 0xE9 in one and 0x8E in the other.
  cmap.SaveGlyphMappingsToStream(saved, 7);
  // Per record from the last: (3,1) then (1,0).
  EXPECT_EQ(qmtest::Hex(saved.Bytes()),
            qmtest::Hex(BE16({3}) + BE32({0x41, 0x42, 0xE9}) + BE16({3}) + BE32({0x41, 0x42, 0x8E})));
  TTableCmap other;
  other.AddNewPlatform(3, 1);
  other.AddNewPlatform(1, 0);
  // The stream does not name the records. The receiving table therefore needs the same records as
  // the one that saved, here (3,1) and (1,0).
  saved.SetPosition(0);
  other.LoadGlyphMappingsFromStream(saved, 2);
  EXPECT_EQ(other.GetGlyphIndexFromUnicodeCharMapping(0xE9), 2);
  EXPECT_EQ(other.GetGlyphIndexFromMacCharMapping(0x8E), 2);
  TMemoryStream toOther;
  // This form puts platform and encoding before the code, so the stream says where each belongs.
  // It runs from the first record to the last, the other way round from the one above.
  cmap.SaveToOtherFontGlyphMappingsToStream(toOther, 8);
  EXPECT_EQ(qmtest::Hex(toOther.Bytes()), qmtest::Hex(BE16({2, 1, 0}) + BE32({0x43}) + BE16({3, 1}) + BE32({0x43})));
  EXPECT_EQ(cmap.GetFirstUnicodeCharMappingFromGlyphIndex(8), 0x43);
  // The argument goes both ways: on entry it is the lowest glyph accepted, on success it receives
  // the glyph found.
  int32_t glyph = 8;
  EXPECT_FALSE(cmap.GetGlyphIndexFromCharMapping(3, 1, 0x41, glyph));  // 7 is below 8
  glyph = 0;
  EXPECT_TRUE(cmap.GetGlyphIndexFromCharMapping(3, 1, 0x41, glyph));
  EXPECT_EQ(glyph, 7);
  // StandardEncoding 0xE9 is Oslash: not in the font; 0x41 is A.
  EXPECT_EQ(cmap.GetGlyphIndexFromAdobeStandardEncodingVector(0x41), 7);
  // The document has a character at U+00E9, so finding nothing shows that the code is translated
  // first and not looked up as it stands.
  EXPECT_EQ(cmap.GetGlyphIndexFromAdobeStandardEncodingVector(0xE9), -1);

  // Turns the (3,1) record into (3,0). Its characters move with it: é is then found under its
  // Macintosh code, 0x8E.
  cmap.ChangePlatform(3, 1, 0);
  EXPECT_EQ(cmap.GetCmapEncodingSubTable(3, 1), nullptr);
  EXPECT_EQ(cmap.GetGlyphIndexFromSymbolCharMapping(0x8E), 7);
  // A mapping that the Macintosh record does not have, to see whether the copy below replaces the
  // symbol mappings or adds to them. It replaces them.
  cmap.GetCmapEncodingSubTable(3, 0)->AddCharacterToGlyphIndexMappings(9, 0xF0FF);
  cmap.CopyFromMacintoshRomanToSymbol();
  EXPECT_EQ(cmap.GetGlyphIndexFromSymbolCharMapping(0xFF), -1);
  EXPECT_EQ(cmap.GetGlyphIndexFromSymbolCharMapping(0x41), 7);
  int first = 0, last = 0, firstGlyph = 0, lastGlyph = 0;
  cmap.GetMinMaxIndexValues(first, last, firstGlyph, lastGlyph);
  // The whole-table range speaks of the stored characters, 0xF041 to 0xF08E, and not of low bytes
  // as the symbol lookups do.
  EXPECT_EQ(first, 0xF041);
  EXPECT_EQ(last, 0xF08E);
  EXPECT_TRUE(cmap.RemoveInvalidMappings(7));  // glyphs 8 and 9
  // The result tells whether something was removed, so a second call with the same limit returns
  // false.
  EXPECT_FALSE(cmap.RemoveInvalidMappings(7));
  EXPECT_EQ(cmap.GetGlyphIndexFromMacCharMapping(0x43), -1);
}

// A blank fallback font (tests/fixtures/cmap/make_blank_fixture.py): one
// format 13 subtable maps 1,111,998 code points to one glyph. The reader
// takes every group, and freeing the document, importing the file again into
// it and copying it each take one pass over the characters (each freed
// character once searched its glyph's list from the front: minutes).
TEST(CmapTable, AFormat13FallbackFontIsReadImportedAgainCopiedAndFreedWhole) {
  // 0x110000 code points, less 2,048 surrogates and 66 noncharacters: 1,114,112 - 2,114 =
  // 1,111,998.
  constexpr int32_t kCount = 1111998;
  const QString path = qmtest::FixturePath(QStringLiteral("cmap/blank.ttf"));
  // Run after each step on whichever document should hold the whole font. The ASSERT lines leave
  // this lambda and not the test, so the later steps still run.
  auto check = [&](TFontContainer& aFont, const char* aWhat) {
    SCOPED_TRACE(aWhat);
    TGlyphContainer* blank = nullptr;
    ASSERT_TRUE(aFont.GlyphByName(QStringLiteral("blank"), blank));
    EXPECT_EQ(aFont.Count(), 2);
    // Glyph, document and code point list must agree on the number; a second import that added to
    // the old characters would show up here.
    EXPECT_EQ(blank->MapCount(), kCount);
    EXPECT_EQ(aFont.Characters().Count(), kCount);
    EXPECT_EQ(blank->CodePoints().First(), 0);
    // U+10FFFE and U+10FFFF are noncharacters, which makes 0x10FFFD the last one mapped.
    EXPECT_EQ(blank->CodePoints().Last(), 0x10FFFD);
    // Where the groups split: surrogates and noncharacters stay unmapped.
    for (const int32_t cp : {0xD800, 0xDFFF, 0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x10FFFF})
      EXPECT_EQ(aFont.CharacterByCodepoint(cp), nullptr) << std::hex << cp;
    // The characters on either side of the gaps, plus the first and the last, so a group that is
    // one too short is noticed.
    for (const int32_t cp : {0x0, 0x41, 0xD7FF, 0xE000, 0xFDCF, 0xFDF0, 0xFFFD, 0x10000, 0x1FFFD, 0x20000, 0x10FFFD}) {
      TCharacterContainer* character = aFont.CharacterByCodepoint(cp);
      ASSERT_NE(character, nullptr) << std::hex << cp;
      EXPECT_EQ(character->Glyph(), blank) << std::hex << cp;
    }
  };
  // Held by pointer so that the document can be freed in the middle of the test.
  auto font = std::make_unique<TFontContainer>();
  {
    // The scope ends the importer, which works on the document, before the document is checked.
    TOpenTypeImporter importer(*font);
    importer.ImportFromFile(path);
  }
  check(*font, "imported");
  {
    TOpenTypeImporter importer(*font);
    importer.ImportFromFile(path);
  }
  check(*font, "imported again into the same document");
  TFontContainer copy;
  copy.CloneFrom(*font);
  // The source is freed before the copy is looked at, so a copy that still pointed into it would
  // fail here.
  font.reset();
  check(copy, "copied, the source freed");
}
