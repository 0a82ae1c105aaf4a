/*
 * Checks code-point lists read from and written to text, glyph lookups in cmap subtables, and the
 * translation of Unicode property codes. The subtables are assembled here word by word, so that
 * lengths, counts and offsets can be damaged on purpose. Lookups receive a subtable without its
 * leading format field and report the glyph together with the character's ordinal and its mapped
 * neighbours. A glyph of -1 means that no segment or group covers the character, while 0 means
 * that it is covered but has no glyph.
 */
#include <gtest/gtest.h>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/types.mapping.h"
#include "foundation/utils.numbers.h"
#include "support/testsupport.h"

using namespace qm;

namespace {
// Returns the message of the parse error, or a null string when the text parses, which equals none
// of the expected messages.
QString ParseError(uint8_t aNotation, const QString& aText) {
  TCharacterSelection s;
  try {
    s.AssignCharactersEx(aNotation, aText);
  } catch (const ECharacterSelectionException& e) {
    return e.Message();
  }
  return QString();
}

// One run of characters, both ends included. When glyphs is filled it needs one entry for each
// character from start to end, because the lookup indexes it by the distance from start.
struct Segment {
  uint16_t start, end;
  // Added to the character modulo 65536 when glyphs is empty: 0x41 with delta 1 gives glyph 0x42,
  // and the closing 0xFFFF with delta 1 wraps to 0.
  int16_t delta;
  std::vector<uint16_t> glyphs;  // non-empty: idRangeOffset into these
};

// A format-4 subtable without its format field, as the lookups are handed it.
QByteArray Format4(const std::vector<Segment>& aSegments, int aLengthAdjust = 0) {
  const int segCount = int(aSegments.size());
  int glyphWords = 0;
  for (const Segment& s : aSegments) glyphWords += int(s.glyphs.size());
  // The fixed part is 16 bytes including the format field, and each segment adds four words. Three
  // segments with three glyph words give 16 + 24 + 6 = 46, while only 44 bytes are written because
  // the format field is left out.
  const int length = 16 + 8 * segCount + 2 * glyphWords;
  TMemoryStream m;
  // The adjustment changes only the claimed length; the arrays are still written in full.
  WriteUInt16BE(m, uint16_t(length + aLengthAdjust));
  WriteUInt16BE(m, 0);
  WriteUInt16BE(m, uint16_t(segCount * 2));
  // The three binary-search helper fields stay 0, so a lookup that finds its segment in these
  // tables cannot depend on them.
  WriteUInt16BE(m, 0);
  WriteUInt16BE(m, 0);
  WriteUInt16BE(m, 0);
  for (const Segment& s : aSegments) WriteUInt16BE(m, s.end);
  // The format puts one reserved word between the end codes and the start codes; without it the
  // later arrays would be read two bytes off.
  WriteUInt16BE(m, 0);
  for (const Segment& s : aSegments) WriteUInt16BE(m, s.start);
  for (const Segment& s : aSegments) WriteInt16BE(m, s.delta);
  int glyphsBefore = 0;
  for (int i = 0; i < segCount; ++i) {
    // With three segments and glyphs only in the second, i is 1 and the offset is 2 * (3 - 1) + 0
    // = 4: it steps over idRangeOffset[1] and idRangeOffset[2] to the first glyph word. An offset
    // of 0 tells the lookup to use the delta alone.
    const Segment& s = aSegments[size_t(i)];
    // From this word to the segment's first glyph word.
    const int offset = s.glyphs.empty() ? 0 : 2 * (segCount - i) + 2 * glyphsBefore;
    WriteUInt16BE(m, uint16_t(offset));
    glyphsBefore += int(s.glyphs.size());
  }
  for (const Segment& s : aSegments)
    for (uint16_t g : s.glyphs) WriteUInt16BE(m, g);
  return m.Bytes();
}

TCharacterMappingInfo Lookup4(const QByteArray& aBytes, int64_t aCodepoint) {
  TMemoryStream m(aBytes);
  return LookupCmapFormat4(m, aCodepoint);
}
}  // namespace

// Each text is read into a list and written back in the same notation. Three or more consecutive
// values become a range, two stay separate. Decimal input also takes $ and 0x prefixes, so "$41,
// 0x42  67" becomes 65-67. Blanks alone can separate values, but a comma and a blank are always
// written.
TEST(CharacterSelection, NotationsBothWays) {
  struct Case {
    uint8_t notation;
    const char* text;
    const char* values;
    const char* written;
  };
  const Case cases[] = {
      {cpnHexadecimalNoPrefix, "41-43, 45", "65,66,67,69", "41-43, 45"},
      {cpnDecimal, "65 66", "65,66", "65, 66"},
      {cpnDecimal, "  $41, 0x42  67 ", "65,66,67", "65-67"},
      {cpnHexadecimalDollar, "$20AC-$20AE", "8364,8365,8366", "$20AC-$20AE"},
      {cpnHexadecimal0x, "0x1F600,0x41", "128512,65", "0x01F600, 0x41"},
      {cpnHexadecimalNoPrefix, "10FFFF", "1114111", "10FFFF"},
      {cpnHexadecimalNoPrefix, "41 , 42", "65,66", "41, 42"},
      {cpnHexadecimalNoPrefix, "41,41", "65", "41"},
      {cpnHexadecimalNoPrefix, "D7FE-E001", "55294,55295,57344,57345", "D7FE, D7FF, E000, E001"},  // no surrogates
      {cpnHexadecimalNoPrefix, "", "", ""},
  };
  for (const Case& c : cases) {
    TCharacterSelection s;
    s.AssignCharactersEx(c.notation, c.text);
    EXPECT_EQ(s.ToCommaSeparated(), c.values) << c.text;
    EXPECT_EQ(s.ToStringEx(c.notation, false), c.written) << c.text;
  }
}

// A value or range read again adds only what it has new, in the order first
// read: six hundred copies of the whole code space hold what one does.
TEST(CharacterSelection, RepeatedRangesAddOnlyWhatIsNew) {
  const struct {
    const char* text;
    // Expected order of first appearance. For "45-46, 41-42, 40-47" the last range finds four of
    // its eight values present and appends just 64, 67, 68 and 71.
    const char* values;
  } cases[] = {
      {"43, 41-44, 42", "67,65,66,68"},
      {"41-43, 42-45, 40-46", "65,66,67,68,69,64,70"},
      {"45-46, 41-42, 40-47", "69,70,65,66,64,67,68,71"},
      {"41-43, 41-43, 41", "65,66,67"},
      {"D7FF-E000, D7FE-E001", "55295,57344,55294,57345"},
  };
  for (const auto& c : cases) {
    TCharacterSelection s;
    s.AssignCharactersEx(cpnHexadecimalNoPrefix, QString::fromLatin1(c.text));
    EXPECT_EQ(s.ToCommaSeparated(), c.values) << c.text;
  }
  QStringList copies;
  for (int i = 0; i < 600; ++i) copies << QStringLiteral("$0-$10FFFF");
  TCharacterSelection all;
  all.AssignCharactersEx(cpnHexadecimalDollar, copies.join(QStringLiteral(", ")));
  // The whole code space less the 2048 surrogates, 1112064 values, however often the range is
  // repeated.
  EXPECT_EQ(all.Count(), 0x110000 - 0x800);
  EXPECT_EQ(all.Items(0), 0);
  EXPECT_EQ(all.Items(all.Count() - 1), 0x10FFFF);
  // The return value is the number of entries removed, so 0 confirms that parsing left no repeats.
  EXPECT_EQ(all.RemoveDuplicates(), 0);
}

// Messages quote the piece at fault, cut to 16 characters in the case of the overlong number. A
// lone surrogate is an error, although a range running across the surrogates just skips them. A
// trailing comma is an error, although an empty text is not. A $ prefix is refused in plain
// hexadecimal, while decimal accepts it.
TEST(CharacterSelection, ParseErrorsNameThePlace) {
  struct Case {
    uint8_t notation;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {cpnHexadecimalNoPrefix, "43-41", "Invalid end of range [43-41]."},
      {cpnHexadecimalNoPrefix, "41,", "Unexpected end of content [41,]."},
      {cpnHexadecimalNoPrefix, "41;42", "Unexpected character [;] near [41;42]."},
      {cpnHexadecimalNoPrefix, "D800", "Invalid code-point [D800]."},
      {cpnHexadecimalNoPrefix, "41, 110000", "Invalid code-point [110000]."},
      {cpnHexadecimalNoPrefix, "$41", "Unexpected content [$41]."},
      {cpnHexadecimalNoPrefix, "41-", "Unexpected content [41-]."},
      {cpnHexadecimalNoPrefix, "41-g", "Unexpected character [g] near [41-g]."},
      {cpnDecimal, "1A", "Unexpected content [1A]."},
      {cpnHexadecimalNoPrefix, "0123456789ABCDEF0123, 41", "Unexpected character [,] near [0123456789ABCDEF]."},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.notation, c.text), c.message) << c.text;

  // The user's notation; on failure the list keeps what came before the fault.
  const uint8_t saved = CurrentCodePointNotation.load();
  // This setting is shared by the whole process and decides how the next calls read and write
  // text. It has to be put back below, or later tests would run under this notation.
  CurrentCodePointNotation = cpnHexadecimalNoPrefix;
  TCharacterSelection s;
  EXPECT_FALSE(s.TryAssignCharactersEx("41, 42, zz"));
  EXPECT_EQ(s.ToCommaSeparated(), "65,66");
  EXPECT_TRUE(s.TryAssignCharactersEx("41"));
  // The stored form uses the $ notation whatever the user has chosen, and the repeated 41
  // disappears on the way.
  EXPECT_EQ(RangeTextToStorage("41-43, 41"), "$41-$43");
  EXPECT_EQ(RangeTextFromStorage("$41, $42"), "41, 42");
  CurrentCodePointNotation = saved;
  // With equal source and target notation the text is returned as it is, even if it could not be
  // parsed. Only a real conversion parses it and can throw.
  EXPECT_EQ(ConvertRangeText(cpnDecimal, cpnDecimal, "not parsed"), "not parsed");
  EXPECT_THROW(ConvertRangeText(cpnDecimal, cpnHexadecimalNoPrefix, "x"), ECharacterSelectionException);
}

TEST(CharacterSelection, ListOperations) {
  TCharacterSelection s{5, 3, 5, 3};
  // Keeps the first occurrence of each value in its place and returns how many were dropped; the
  // sorting variant below gives up the original order.
  EXPECT_EQ(s.RemoveDuplicates(), 2);
  EXPECT_EQ(s.ToCommaSeparated(), "5,3");
  TCharacterSelection t{9, 1, 9, 4, 1};
  EXPECT_EQ(t.SortAndRemoveDuplicates(), 2);
  EXPECT_EQ(t.ToCommaSeparated(), "1,4,9");
  TCharacterSelection u{4, 9, 1};
  TIntegerList other{9, 4, 1};
  // The comparison ignores order and sorts the list passed in, so a caller that needs the old
  // order of its argument must keep a copy.
  EXPECT_TRUE(u.MatchesEx(other));
  EXPECT_EQ(other.ToCommaSeparated(), "1,4,9");
  // The last argument asks for sorted output; as listed, 3, 1, 2 would not form the range 1-3.
  EXPECT_EQ(TCharacterSelection({3, 1, 2}).ToStringEx(cpnDecimal, true), "1-3");

  TCharacterSelection fromText;
  fromText.AssignStringEx(QString::fromUtf8("a b\n\xF0\x9F\x98\x80"), false);
  // The blank and the line break are left out, and the surrogate pair of the emoji counts as one
  // code point, 0x1F600.
  EXPECT_EQ(fromText.ToCommaSeparated(), "97,98,128512");

  // The old stream format is a big-endian 32-bit count followed by that many 32-bit code points,
  // here 0x41 and 0x1F600.
  TMemoryStream stream(qmtest::Bytes({0, 0, 0, 2, 0, 0, 0, 0x41, 0, 1, 0xF6, 0}));
  TCharacterSelection old;
  old.LoadFromStreamQM13(stream);
  EXPECT_EQ(old.ToCommaSeparated(), "65,128512");
}

TEST(CharacterSelection, DisplayText) {
  EXPECT_EQ(CodepointToDisplayText(0x1F600, false), QString::fromUtf16(u"\xD83D\xDE00"));
  // With the flag set, characters from the symbol area are shown as their low byte, so 0xF041
  // appears as A. An ordinary 0x41 then gives an empty text, and a negative code a blank.
  EXPECT_EQ(CodepointToDisplayText(0xF041, true), "A");
  EXPECT_EQ(CodepointToDisplayText(0x41, true), "");
  EXPECT_EQ(CodepointToDisplayText(-1, false), " ");
  EXPECT_EQ(CodepointToDisplayText(0xE9, false), QString::fromUtf8("\xC3\xA9"));
}

TEST(CmapLookup, Format4Segments) {
  const QByteArray table = Format4({{0x41, 0x43, 1, {}}, {0x61, 0x63, 0, {10, 0, 12}}, {0xFFFF, 0xFFFF, 1, {}}});
  TCharacterMappingInfo a = Lookup4(table, 0x41);
  EXPECT_EQ(a.GlyphIndex, 0x42);
  // The index counts mapped characters from the start of the table, so 0x41 is 0 and 0x61, behind
  // the three characters of the first segment, is 3.
  EXPECT_EQ(a.UnicodeMappingIndex, 0);
  EXPECT_EQ(a.PreviousCharacterValue, -1);
  EXPECT_EQ(a.NextCharacterValue, 0x42);

  TCharacterMappingInfo start = Lookup4(table, 0x61);
  EXPECT_EQ(start.GlyphIndex, 10);
  EXPECT_EQ(start.UnicodeMappingIndex, 3);
  EXPECT_EQ(start.PreviousCharacterValue, 0x43);  // the end of the first segment
  EXPECT_EQ(start.NextCharacterValue, 0x62);

  // The segment covers 0x62 but its glyph word is 0, so the result is 0 and not the -1 of an
  // uncovered character.
  EXPECT_EQ(Lookup4(table, 0x62).GlyphIndex, 0);
  TCharacterMappingInfo last = Lookup4(table, 0x63);
  EXPECT_EQ(last.GlyphIndex, 12);
  EXPECT_EQ(last.NextCharacterValue, -1);  // the closing FFFF segment maps nothing

  // A character in a gap still reports its neighbours: the end of the segment before and the start
  // of the one after.
  TCharacterMappingInfo between = Lookup4(table, 0x50);
  EXPECT_EQ(between.GlyphIndex, -1);
  EXPECT_EQ(between.PreviousCharacterValue, 0x43);
  EXPECT_EQ(between.NextCharacterValue, 0x61);

  // A table without the closing segment still finds its last segment.
  const QByteArray open = Format4({{0x41, 0x41, 5, {}}, {0x100, 0x101, 0, {}}});
  EXPECT_EQ(Lookup4(open, 0x101).GlyphIndex, 0x101);
}

TEST(CmapLookup, DamagedSubtablesFindNothingOutsideThem) {
  const QByteArray table = Format4({{0x41, 0x43, 1, {}}, {0x61, 0x63, 0, {10, 11, 12}}, {0xFFFF, 0xFFFF, 1, {}}});
  // Cut inside the glyph array: the segments read, the glyph word past the end gives 0.
  EXPECT_EQ(Lookup4(table.left(table.size() - 2), 0x63).GlyphIndex, 0);
  // The cut takes only the last glyph word, so a segment mapped by delta still answers as before.
  EXPECT_EQ(Lookup4(table.left(table.size() - 2), 0x41).GlyphIndex, 0x42);
  // A length that claims less than the arrays need.
  EXPECT_EQ(Lookup4(Format4({{0x41, 0x43, 1, {}}, {0xFFFF, 0xFFFF, 1, {}}}, -8), 0x41).GlyphIndex, -1);
  // Every prefix of the table, down to nothing, is read without going past it.
  for (int n = 0; n <= table.size(); ++n) EXPECT_NO_THROW(Lookup4(table.left(n), 0x62));
  // An idRangeOffset pointing far outside.
  TMemoryStream m;
  m.WriteBuffer(table.constData(), table.size());
  // In numbers: 14 bytes of header words and reserved word, 18 for three arrays of three words,
  // and 2 to reach the second entry, which is byte 34.
  m.SetPosition(14 + 6 * 3 + 2);  // idRangeOffset[1], behind length and the three arrays before it
  WriteUInt16BE(m, 0x7FFF);
  // The segment itself still matches, so the unreachable glyph word gives 0 and not -1.
  EXPECT_EQ(Lookup4(m.Bytes(), 0x61).GlyphIndex, 0);
}

TEST(CmapLookup, Format12Groups) {
  TMemoryStream m;
  WriteUInt16BE(m, 0);
  // The length counts the format field that is not written: 16 bytes of header and 12 for each of
  // the two groups.
  WriteUInt32BE(m, 16 + 2 * 12);
  WriteUInt32BE(m, 0);
  WriteUInt32BE(m, 2);
  // Each group is first character, last character and first glyph. 0x1F601 is one past the start
  // of the second group, hence glyph 100 + 1.
  for (uint32_t v : {0x41u, 0x5Au, 3u, 0x1F600u, 0x1F64Fu, 100u}) WriteUInt32BE(m, v);
  const QByteArray table = m.Bytes();
  auto lookup = [](const QByteArray& b, int64_t cp) {
    TMemoryStream s(b);
    return LookupCmapFormat12(s, cp);
  };
  TCharacterMappingInfo smile = lookup(table, 0x1F601);
  EXPECT_EQ(smile.GlyphIndex, 101);
  // The first group holds 26 characters, 0x41 to 0x5A, which take the indexes 0 to 25.
  EXPECT_EQ(smile.UnicodeMappingIndex, 26 + 1);
  EXPECT_EQ(smile.PreviousCharacterValue, 0x1F600);
  EXPECT_EQ(lookup(table, 0x60).NextCharacterValue, 0x1F600);

  // A group count far beyond the data reads only the groups that are there.
  QByteArray inflated = table;
  // Byte 13 is the low byte of the group count, which rises from 2 to 127.
  inflated[13] = char(0x7F);
  EXPECT_EQ(lookup(inflated, 0x42).GlyphIndex, 4);
  // Four bytes less removes the second group's first glyph; the incomplete group is ignored as a
  // whole, so the character is not found.
  EXPECT_EQ(lookup(inflated.left(inflated.size() - 4), 0x1F601).GlyphIndex, -1);
}

// The width rules come from the general category: Mn asks for zero width, Zs for a positive one,
// and Lm for neither. Unknown codes fall back to a neutral value and do not fail. An empty
// decomposition tag means canonical, since the Unicode data marks only the other kinds with a tag.
TEST(UnicodeMapping, CategoriesAndCodes) {
  TUnicodeMapping m;
  m.GeneralCategory = GeneralCategoryFromCode("Mn");
  EXPECT_TRUE(m.RequiresZeroAW());
  EXPECT_FALSE(m.RequiresPositiveAW());
  m.GeneralCategory = GeneralCategoryFromCode("Zs");
  EXPECT_TRUE(m.RequiresPositiveAW());
  m.GeneralCategory = GeneralCategoryFromCode("Lm");
  EXPECT_FALSE(m.RequiresPositiveAW());
  EXPECT_FALSE(m.RequiresZeroAW());
  m.GeneralCategory = GeneralCategoryFromCode("Cc");
  EXPECT_TRUE(m.IsControl());
  EXPECT_EQ(GeneralCategoryFromCode("??"), TGeneralCategory::gcUnassigned);
  EXPECT_EQ(GeneralCategoryCode(TGeneralCategory::gcFinalPunctuation), "Pf");
  EXPECT_EQ(BidiClassFromCode("NSM"), TBidiClass::bcNonspacingMark);
  EXPECT_EQ(BidiClassFromCode("PDI"), TBidiClass::bcPopDirectionalIsolate);
  EXPECT_EQ(BidiClassFromCode(""), TBidiClass::bcUnknown);
  EXPECT_EQ(DecompositionTypeFromTag(""), TDecompositionType::dtCanonical);
  EXPECT_EQ(DecompositionTypeFromTag("super"), TDecompositionType::dtSuperscript);
  EXPECT_EQ(DecompositionTypeFromTag("compat"), TDecompositionType::dtCompatibility);
}
