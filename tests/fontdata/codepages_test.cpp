/*
 * Covers the way from characters to glyphs of installed fonts: code page conversion, choice of a
 * cmap subtable, and the Arabic joining and mirroring lists. A font's cmap table is kept in
 * TheMappingStream, and both the preferred mapping and the glyph lookups are worked out from those
 * bytes, so tests can put a handmade table there without any font. Tests that need an installed
 * font or a system data file leave that part out when it is absent.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <random>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unicodeunit4ic.h"
#include "support/testsupport.h"

using namespace qm;

// Each pair is checked in both directions. A double-byte code carries its lead byte in the high
// half, so 0xD2BB stands for the bytes D2 BB.
TEST(CodePages, SingleCharacters) {
  struct Case {
    int32_t codepoint;
    int codePage;
    int32_t code;
  };
  const Case cases[] = {
      {0x4E00, 936, 0xD2BB},  {0x4E00, 950, 0xA440}, {0xAC00, 949, 0xB0A1}, {0x3042, 932, 0x82A0},
      {0xAC00, 1361, 0x8861}, {0x41, 1252, 0x41},    {0x20AC, 1252, 0x80},  {0xE9, 10000, 0x8E},
      {0x0E01, 874, 0xA1},    {0x0416, 1251, 0xC6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCodePageChar(c.codepoint, c.codePage), c.code) << c.codePage << " " << c.codepoint;
    EXPECT_EQ(CodePageCharToUnicode(c.code, c.codePage), c.codepoint) << c.codePage << " " << c.code;
  }
  // Edge values: negative, a lone lead byte, a character the code page lacks, an unknown code page.
  EXPECT_EQ(UnicodeToCodePageChar(-1, 936), -1);
  EXPECT_EQ(CodePageCharToUnicode(-1, 936), -1);
  EXPECT_EQ(CodePageCharToUnicode(0xD2, 936), -1);
  // The two directions fail differently: a character the code page lacks becomes a question mark,
  // while a code that cannot be decoded, or an unknown code page, gives -1.
  EXPECT_EQ(UnicodeToCodePageChar(0x0E01, 936), '?');
  EXPECT_EQ(CodePageCharToUnicode(0x81, 1252), 0x81);  // undefined in CP1252, kept as its C1 value
  EXPECT_EQ(CodePageCharToUnicode(0x41, 99999), -1);
}

TEST(CodePages, Texts) {
  const QString text = QString::fromUtf8("SimSun \xE5\xAE\x8B\xE4\xBD\x93");
  const QByteArray bytes = UnicodeToCodePage(text, 936);
  // The seven ASCII characters take one byte each and the two ideographs two bytes each, eleven in
  // all.
  EXPECT_EQ(qmtest::Hex(bytes), "53 69 6D 53 75 6E 20 CB CE CC E5");
  EXPECT_EQ(CodePageBytesToUnicode(bytes, 936), text);
  EXPECT_EQ(UnicodeToCodePage(QString(), 936), QByteArray());

  // Units carrying one byte each, or two bytes of a double-byte character.
  QString oneByteUnits;
  // The cast to uint8_t keeps the unit below 0x100. Where char is signed, the byte CB would
  // otherwise be extended to 0xFFCB and no longer look like a single byte.
  for (char b : bytes) oneByteUnits += QChar(char16_t(uint8_t(b)));
  EXPECT_EQ(CodePageToUnicode(oneByteUnits, 936), text);
  // Here each unit holds a whole character with the lead byte on top, so two units decode to two
  // ideographs.
  const QString packed = QString::fromUtf16(u"\xCBCE\xCCE5");
  EXPECT_EQ(CodePageToUnicode(packed, 936), QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93"));
  EXPECT_EQ(CodePageToUnicode(QString::fromUtf16(u"\x00CB"), 936), "");  // half a character
  EXPECT_EQ(CodePageToUnicode(QString(), 936), "");
}

TEST(InstalledFontMappings, ReadsTheCmapOfTheAskedFamilyOnly) {
  TFontCharacterMappings mappings;
  EXPECT_EQ(mappings.GetPreferredMappingFromStream(), TPreferredMapping::pmUndefined);
  // Without a loaded table the lookup hands the code point back as the index and -1 as the glyph.
  const TCharacterMappingInfo none = mappings.GetGlyphIndexFromStream(0x41);
  EXPECT_EQ(none.UnicodeMappingIndex, 0x41);
  EXPECT_EQ(none.GlyphIndex, -1);

  // An unknown family gives -4 and leaves the stream empty; no substitute font's table may slip
  // in, because its glyph numbers would belong to another font.
  EXPECT_EQ(mappings.GetFontDataMappings("Quillmark No Such Family", false, false), -4);
  EXPECT_EQ(mappings.TheMappingStream.Size(), 0);
  EXPECT_EQ(mappings.GetFontDataMappingsFromFile("/nonexistent/font.ttf"), -4);

  // The skip ends the test here, so everything above must hold on a machine without this font.
  if (!QFile::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "DejaVu is not installed";
  // The family name is matched without regard to letter case.
  ASSERT_EQ(mappings.GetFontDataMappings("dejavu sans", false, false), 0);
  EXPECT_GT(mappings.TheMappingStream.Size(), 0);
  const TPreferredMapping preferred = mappings.GetPreferredMappingFromStream();
  EXPECT_TRUE(preferred == TPreferredMapping::pmMicrosoftBMP || preferred == TPreferredMapping::pmMicrosoftFull);
  const TCharacterMappingInfo a = mappings.GetGlyphIndexFromStream(0x41);
  const TCharacterMappingInfo b = mappings.GetGlyphIndexFromStream(0x42);
  EXPECT_GT(a.GlyphIndex, 0);
  // In this font A and B have neighbouring glyphs, and as consecutive characters their mapping
  // indexes also differ by one.
  EXPECT_EQ(b.GlyphIndex, a.GlyphIndex + 1);
  EXPECT_EQ(b.UnicodeMappingIndex, a.UnicodeMappingIndex + 1);
  EXPECT_EQ(a.NextCharacterValue, 0x42);
  EXPECT_EQ(mappings.GetGlyphIndexFromStream(0x10FFFD).GlyphIndex, -1);

  ASSERT_EQ(mappings.GetFontDataMappings("DejaVu Sans", true, true), 0);
  EXPECT_GT(mappings.GetGlyphIndexFromStream(0x41).GlyphIndex, 0);
}

TEST(InstalledFontMappings, PreferredMappingAndSymbolArea) {
  // Builds a whole cmap table from platform and encoding pairs. Since all records share one
  // subtable, the results differ only through the mapping that is chosen.
  auto cmapWith = [](const std::vector<std::pair<int, int>>& aRecords) {
    TMemoryStream m;
    WriteUInt16BE(m, 0);
    WriteUInt16BE(m, uint16_t(aRecords.size()));
    // The subtable starts behind the four header bytes and eight bytes for each record, at 28 when
    // there are three.
    const uint32_t subtable = 4 + 8 * uint32_t(aRecords.size());
    for (const auto& r : aRecords) {
      WriteUInt16BE(m, uint16_t(r.first));
      WriteUInt16BE(m, uint16_t(r.second));
      WriteUInt32BE(m, subtable);
    }
    // One format-4 subtable shared by all records: F041..F042 and the closing segment.
    for (uint16_t v : std::initializer_list<uint16_t>{4, 32, 0, 4, 0, 0, 0, 0xF042, 0xFFFF, 0, 0xF041, 0xFFFF,
                                                      0x0FC2 /* F041 + delta = 3 */, 1, 0, 0})
      WriteUInt16BE(m, v);
    return m.Bytes();
  };
  TFontCharacterMappings mappings;
  mappings.TheMappingStream.SetBytes(cmapWith({{0, 3}, {3, 1}, {3, 10}}));
  // The full Unicode record wins over the BMP one although it comes last; in the next table the
  // symbol record wins over the BMP one.
  EXPECT_EQ(mappings.GetPreferredMappingFromStream(), TPreferredMapping::pmMicrosoftFull);
  mappings.TheMappingStream.SetBytes(cmapWith({{3, 0}, {3, 1}}));
  EXPECT_EQ(mappings.GetPreferredMappingFromStream(), TPreferredMapping::pmSymbol);
  EXPECT_EQ(mappings.GetGlyphIndexFromStream(0x41).GlyphIndex, 3);  // looked up as F041
  // Under a symbol mapping callers pass the plain code. Asking for 0xF041 itself finds nothing,
  // even though the subtable contains it.
  EXPECT_EQ(mappings.GetGlyphIndexFromStream(0xF041).GlyphIndex, -1);
  mappings.TheMappingStream.SetBytes(cmapWith({{3, 3}}));
  EXPECT_EQ(mappings.GetPreferredMappingFromStream(), TPreferredMapping::pmMicrosoftPRC);
  EXPECT_EQ(mappings.GetGlyphIndexFromStream(0xF041).GlyphIndex, -1);

  // A record count and offsets past the end are not followed.
  QByteArray damaged = cmapWith({{3, 1}});
  // Byte 3 is the low byte of the record count, now 50 for a single record. Byte 11 is the low
  // byte of that record's offset, which goes from 12 to 240 in a table of 44 bytes.
  damaged[3] = char(50);
  damaged[11] = char(0xF0);
  mappings.TheMappingStream.SetBytes(damaged);
  EXPECT_NO_THROW(mappings.GetGlyphIndexFromStream(0x41));

  // Seeded random damage to records, offsets and subtables: the lookups find
  // what they find and never read outside the table.
  const QByteArray good = cmapWith({{0, 3}, {3, 0}, {3, 1}, {3, 10}});
  // The fixed seed repeats the same damage on every run, and a failure prints the bytes that
  // caused it.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    QByteArray bad = good;
    // One to four bytes are overwritten, then about one round in four also cuts the table,
    // possibly down to nothing.
    for (int n = 1 + int(random() % 4); n > 0; --n) bad[int(random() % bad.size())] = char(random());
    if (random() % 4 == 0) bad.truncate(int(random() % bad.size()));
    mappings.TheMappingStream.SetBytes(bad);
    // The codes cover a plain letter, both characters of the symbol area, one beyond the BMP and a
    // negative value, so that different lookup paths meet the damage.
    for (int64_t cp : {int64_t(0x41), int64_t(0xF041), int64_t(0xF042), int64_t(0x1F600), int64_t(-1)})
      ASSERT_NO_THROW(mappings.GetGlyphIndexFromStream(cp)) << qmtest::Hex(bad).toStdString();
  }
}

TEST(ArabicShaping, JoiningTypes) {
  TUnicodeArabicShapingEntries entries;
  entries.LoadFromStrings({"# ArabicShaping", "0628; BEH; D; BEH", "0627; ALEF; R; ALEF", "200D; ZWJ; C; No_Joining_Group",
                           "064B; FATHATAN; T; x", "zz; BAD; D; x", "; EMPTY; D; x", "0600; NUMBER SIGN; U; x",
                           "0621; HAMZA; Q; x"});
  // Of the eight lines the comment, the unreadable code and the empty code are dropped. The line
  // with the unknown type Q is kept and counted, though its answer is the same as for an unlisted
  // character.
  EXPECT_EQ(entries.Count(), 6);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTDualJoining);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x627), TOpenTypeJoiningTypes::OTJTRightJoining);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x200D), TOpenTypeJoiningTypes::OTJTJoinCausing);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x64B), TOpenTypeJoiningTypes::OTJTTransparent);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x600), TOpenTypeJoiningTypes::OTJTNonJoining);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x621), TOpenTypeJoiningTypes::OTJTUndefined);
  EXPECT_EQ(entries.GetArabicShapingEntry(0x41), TOpenTypeJoiningTypes::OTJTUndefined);

  const QString real = "/usr/share/unicode/ArabicShaping.txt";
  if (QFile::exists(real)) {
    TUnicodeArabicShapingEntries fromFile;
    fromFile.LoadFromFile(real);
    EXPECT_GT(fromFile.Count(), 300);
    EXPECT_EQ(fromFile.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTDualJoining);
  }
}

// Both lists keep a thread's last answers; a reload, another list or a
// failed load must show in the next answer.
TEST(ArabicShaping, AnswersFollowEveryLoadAndEveryList) {
  TUnicodeArabicShapingEntries first, second;
  first.LoadFromStrings({"0628; BEH; D; BEH"});
  second.LoadFromStrings({"0628; BEH; R; BEH", "0A28; OTHER; L; x"});
  // The first round fills the remembered answers and the second meets them again. 0x628 and 0xA28
  // differ by 0x400 and so share their low ten bits; an answer found by place alone would be given
  // for the wrong character.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(first.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTDualJoining);
    EXPECT_EQ(first.GetArabicShapingEntry(0xA28), TOpenTypeJoiningTypes::OTJTUndefined);  // the same place
    EXPECT_EQ(second.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTRightJoining);
    EXPECT_EQ(second.GetArabicShapingEntry(0xA28), TOpenTypeJoiningTypes::OTJTLeftJoining);
  }
  EXPECT_EQ(first.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTDualJoining);  // asked last before its reload
  // The same character was asked just before, so a remembered answer that outlived the reload
  // would still say dual joining.
  first.LoadFromStrings({"0628; BEH; T; BEH"});
  EXPECT_EQ(first.GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTTransparent);

  TUnicodeOMPL pairs, others;
  pairs.LoadFromStrings({"0028; 0029", "0029; 0028"});
  others.LoadFromStrings({"0028; 005D"});
  uint32_t mirror = 0;
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(pairs.Exists(0x28, mirror));
    EXPECT_EQ(mirror, 0x29u);
    EXPECT_TRUE(others.Exists(0x28, mirror));
    EXPECT_EQ(mirror, 0x5Du);
    EXPECT_FALSE(others.Exists(0x29, mirror));
    EXPECT_FALSE(pairs.Exists(0x428, mirror));  // the same place as U+0028
  }
  // Loading replaces the list and does not add to it, so the pair for 0x28 is gone.
  pairs.LoadFromStrings({"0029; 0028"});
  EXPECT_FALSE(pairs.Exists(0x28, mirror));
  EXPECT_TRUE(pairs.Exists(0x29, mirror));
  // A file that cannot be read raises nothing but leaves the list empty, so even the pair found a
  // moment ago is no longer there.
  pairs.LoadFromFile(QStringLiteral("/nonexistent/OpenTypeMirroringPairs.txt"));
  EXPECT_FALSE(pairs.Exists(0x29, mirror));
}

TEST(MirroringPairs, Lookup) {
  TUnicodeOMPL ompl;
  TMemoryStream stream(QByteArray("# comment\n0029; 0028 # RIGHT PARENTHESIS\n0028; 0029 # LEFT PARENTHESIS\n"
                                  "; 0041\n005B; zz\n00AB;00BB\n"));
  ompl.LoadFromStream(stream);
  // Three lines count: the two parentheses and 00AB, which needs no blank after the semicolon. A
  // line without a first code or with an unreadable second one is dropped.
  EXPECT_EQ(ompl.Count(), 3);
  uint32_t mirror = 0;
  EXPECT_TRUE(ompl.Exists(0x28, mirror));
  EXPECT_EQ(mirror, 0x29u);
  EXPECT_TRUE(ompl.Exists(0xAB, mirror));
  EXPECT_EQ(mirror, 0xBBu);
  // 0041 appears only as the second field of a dropped line, and 005B has no readable partner, so
  // neither is found.
  EXPECT_FALSE(ompl.Exists(0x41, mirror));
  EXPECT_FALSE(ompl.Exists(0x5B, mirror));
}
