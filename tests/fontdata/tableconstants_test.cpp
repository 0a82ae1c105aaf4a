/*
 * Guards the constant tables for font tables, variation axes, Panose digits, Unicode ranges and
 * code pages. Besides spot checks on single entries, loops verify that related tables agree with
 * one another, so an edit to one table that forgets its counterpart fails here.
 */
#include <gtest/gtest.h>

#include <set>

#include "fontdata/fontdata.constants.h"
#include "fontdata/ranges.codepages.h"
#include "fontdata/ranges.unicode.h"

using namespace qm;

TEST(TableConstants, TableTags) {
  EXPECT_EQ(KnownTableTagValue(QString("OS/2")), 19);
  // Tags count with their padding: "cvt " is known, "cvt" is not. 0 means unknown, so no real
  // table may use it as its value.
  EXPECT_EQ(KnownTableTagValue(QString("cvt ")), 2);
  EXPECT_EQ(KnownTableTagValue(QString("cvt")), 0);
  EXPECT_EQ(KnownTableTagValue(QString("zzzz")), 0);
  EXPECT_EQ(KnownTableTagValue(TTag("name")), 13);
  EXPECT_EQ(KnownTableDescription("glyf"), "Glyph data");
  EXPECT_EQ(KnownTableDescription("zzzz"), "");
  std::set<QString> tags;
  std::set<int> kinds;
  for (const TTableTagEntry& e : TableTagList) {
    EXPECT_EQ(strlen(e.Tag), 4u) << e.Tag;
    tags.insert(e.Tag);
    kinds.insert(e.Kind);
  }
  // Sets drop repeats, so equal sizes prove that no tag and no kind value occurs twice.
  EXPECT_EQ(tags.size(), TableTagList.size());
  EXPECT_EQ(kinds.size(), TableTagList.size());
  // The write orders are plain strings; a mistyped tag would get the value 0 and be reported here.
  for (const char* tag : TrueTypeTableOrder) EXPECT_NE(KnownTableTagValue(QString(tag)), 0) << tag;
  for (const char* tag : CffTableOrder) EXPECT_NE(KnownTableTagValue(QString(tag)), 0) << tag;
}

TEST(TableConstants, AxesPanoseAndFormats) {
  QString name;
  EXPECT_TRUE(GetAxisNameOfTag(TTag("wdth"), name));
  EXPECT_EQ(name, "Width");
  EXPECT_FALSE(GetAxisNameOfTag(TTag("WDTH"), name));
  // A failed lookup clears the output, which still held "Width" from the call before.
  EXPECT_EQ(name, "");
  EXPECT_TRUE(GetAxisNameOfTag(TTag("XTRA"), name));
  EXPECT_EQ(name, "Counter Width");

  // The arguments are family type, digit position and value. Values 0 and 1 are "Any" and "No
  // Fit", so a digit's own names start at 2. Combinations without a name return empty text.
  EXPECT_EQ(PanoseValueName(2, 1, 2), "Latin Text");
  EXPECT_EQ(PanoseValueName(2, 1, 5), "Latin Symbol (Pictorial)");
  EXPECT_EQ(PanoseValueName(2, 3, 0), "Any");
  EXPECT_EQ(PanoseValueName(2, 3, 1), "No Fit");
  EXPECT_EQ(PanoseValueName(2, 3, 2), "Very Light");
  EXPECT_EQ(PanoseValueName(3, 6, 9), "Very High");  // shares the text contrast names
  EXPECT_EQ(PanoseValueName(5, 8, 2), "No Width");
  EXPECT_EQ(PanoseValueName(2, 3, 12), "");
  EXPECT_EQ(PanoseValueName(4, 3, 2), "");

  EXPECT_EQ(PanoseSymbolDefault.FamilyType, 5);
  EXPECT_EQ(PanoseSymbolDefault.Proportion, 0);
  EXPECT_EQ(PanoseSymbolDefault.Weight, 1);
  // The fraction is written as a hex digit: 2.5 is 0x00025000, not the arithmetic 16.16 value
  // 0x00028000.
  EXPECT_EQ(VersionFixed2_5.Value(), 0x00025000);
  EXPECT_EQ(VersionFixed0_5.Value(), 0x00005000);
  EXPECT_STREQ(GlyphOpenTypeTypeNames[5], "Automatic");
  EXPECT_STREQ(PreferredFeatureTags[23], "locl");
}

TEST(RangeTables, UnicodeAndCodePageBits) {
  auto has = [](std::span<const TUnicodeRangesEntry> t, int bit) { return !UnicodeRangeDescription(t, bit).isEmpty(); };
  EXPECT_FALSE(has(UnicodeRangesV1, 57));
  EXPECT_FALSE(has(UnicodeRangesV3, 53));
  EXPECT_TRUE(has(UnicodeRangesV2, 57));
  EXPECT_EQ(UnicodeRangeDescription(UnicodeRangesV4, 127), "Reserved for process-internal usage");
  EXPECT_EQ(UnicodeRangesForVersion(1).size(), 68u);
  EXPECT_EQ(UnicodeRangesForVersion(3).size(), 87u);
  EXPECT_EQ(UnicodeRangesForVersion(5).size(), 128u);
  // The arrays are wrapped in spans to give the initializer list a single element type. Strictly
  // rising bits also rule out duplicates.
  for (auto table : {std::span<const TUnicodeRangesEntry>(UnicodeRangesV1), std::span<const TUnicodeRangesEntry>(UnicodeRangesV2),
                     std::span<const TUnicodeRangesEntry>(UnicodeRangesV3), std::span<const TUnicodeRangesEntry>(UnicodeRangesV4)})
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].Bit, table[i].Bit);

  // Bit 0 is a valid answer, so a code page without a bit has to return -1.
  EXPECT_EQ(CodePageToRangeBit(1252), 0);
  EXPECT_EQ(CodePageToRangeBit(437), 63);
  EXPECT_EQ(CodePageToRangeBit(65001), -1);
  EXPECT_STREQ(CodePageRangeNames[57], "IBM Cyrillic; primarily Russian (855)");
  EXPECT_EQ(QString::fromUtf8(CodePageBitTable[18].Description), QString::fromUtf8("Chinese: Simplified chars\xE2\x80\x94PRC and Singapore"));
  // Cross-checks two tables: the name stored at a row's bit must contain its code page number, as
  // the one at bit 63 must for 437.
  for (const TheCodepageRecord& row : CodePageBitTable)
    EXPECT_TRUE(QString::fromUtf8(CodePageRangeNames[size_t(row.Bit)]).contains(QString::number(row.CodePage)))
        << row.CodePage;
}
