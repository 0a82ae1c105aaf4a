/*
 * Checks how block lists are parsed, searched, extended, measured against character data and
 * grouped into planes. The plain tests build small lists from literal lines, so their expected
 * values can be worked out by hand. The fixture tests share one parsed copy of the Unicode data
 * files, loaded once for the suite. Around each of them the global pointers are set to that copy
 * and then cleared, because free functions such as IsUnassignedCodepoint take no list argument.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "fontdata/utils.unicode.planes.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

QString DataFile(const QString& aName) {
  return QDir(QString::fromUtf8(QM_SOURCE_DATA_DIR)).filePath(QStringLiteral("Unicode/") + aName);
}

// The real blocks and character data as the global instances.
class RealBlocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sNames = new TUnicodeNames();
    sNames->LoadFromFile(DataFile(QStringLiteral("UnicodeData.txt")));
    sBlocks = new TUnicodeBlocks();
    sBlocks->LoadFromFile(DataFile(QStringLiteral("Blocks.txt")));
    // Needs both lists loaded: the character counts and the first and last names come from sNames.
    sBlocks->CalculateBlockSizes(*sNames);
  }
  static void TearDownTestSuite() {
    delete sBlocks;
    delete sNames;
  }
  // The globals only borrow the suite's objects, which stay owned by sNames and sBlocks. Setting
  // them before each test also undoes a test that cleared one.
  void SetUp() override {
    UnicodeNames = sNames;
    UnicodeBlocks = sBlocks;
  }
  void TearDown() override {
    UnicodeNames = nullptr;
    UnicodeBlocks = nullptr;
  }
  // Exact, case-sensitive match. The pointer refers into sBlocks, so it is valid only until the
  // suite is torn down; null means no such block.
  static const TUnicodeBlock* Named(const char* aName) {
    for (int i = 0; i < sBlocks->Count(); ++i)
      if (sBlocks->Items(i).BlockName == QLatin1String(aName)) return &sBlocks->Items(i);
    return nullptr;
  }
  static TUnicodeNames* sNames;
  static TUnicodeBlocks* sBlocks;
};
TUnicodeNames* RealBlocks::sNames = nullptr;
TUnicodeBlocks* RealBlocks::sBlocks = nullptr;

}  // namespace

TEST(UnicodeBlocks, LinesGiveBlocks) {
  TUnicodeBlocks blocks;
  blocks.LoadFromStrings({QStringLiteral("# Blocks-16.0.0.txt"), QString(), QStringLiteral("0000..007F; Basic Latin"),
                          QStringLiteral("0080..00FF;Latin-1 Supplement  "), QStringLiteral("garbage"),
                          QStringLiteral("XYZ..00FF; Bad start")});
  // The comment, the empty line and the line without a range are dropped, while a line with an
  // unreadable start still counts.
  ASSERT_EQ(blocks.Count(), 3);
  EXPECT_EQ(blocks.Items(0).StartCode, 0);
  EXPECT_EQ(blocks.Items(0).EndCode, 0x7F);
  EXPECT_EQ(blocks.Items(0).BlockName, QStringLiteral("Basic Latin"));
  EXPECT_EQ(blocks.Items(1).BlockName, QStringLiteral("Latin-1 Supplement"));
  EXPECT_EQ(blocks.Items(2).StartCode, 0);  // unreadable numbers read as 0
  EXPECT_EQ(blocks.GetUnicodeBlock(0x41), &blocks.Items(0));
  EXPECT_EQ(blocks.GetUnicodeBlock(0x100), nullptr);
  // An end before the start would compute as 3 - 5 + 1 = -1; the size is 1 instead.
  EXPECT_EQ(TUnicodeBlock(5, 3, QString()).BlockSize(), 1);
}

TEST(UnicodeBlocks, SymbolPseudoBlocksAndExtend) {
  TUnicodeBlocks blocks;
  blocks.LoadFromStrings({QStringLiteral("0000..007F; Basic Latin"), QStringLiteral("0100..017F; Latin Extended-A")});
  EXPECT_EQ(blocks.GetUnicodeBlockByValue(0xF041, nullptr, true)->BlockName, QStringLiteral("Symbol"));
  // With the last argument true, the loaded Basic Latin block is passed over even though it
  // contains 0x41.
  EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x41, nullptr, true)->BlockName, QStringLiteral("Reserved"));
  EXPECT_EQ(blocks.GetUnicodeBlockByValue(0, nullptr, true), nullptr);
  EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x10000, nullptr, true), nullptr);
  EXPECT_EQ(blocks.SymbolUnicodeBlock().Size, 224);
  EXPECT_EQ(blocks.PRCBlock().Size, 24068);

  TUnicodeBlocks extended;
  extended.Extend(blocks);
  // The hole between 007F and 0100 becomes a block of its own: 0xFF - 0x80 + 1 = 0x80 code points.
  ASSERT_EQ(extended.Count(), 3);
  EXPECT_EQ(extended.Items(1).BlockName, QStringLiteral("Reserved"));
  EXPECT_EQ(extended.Items(1).StartCode, 0x80);
  EXPECT_EQ(extended.Items(1).EndCode, 0xFF);
  EXPECT_EQ(extended.Items(1).Size, 0x80);
}

TEST_F(RealBlocks, SizesFromTheCharacterData) {
  const TUnicodeBlock* basic = Named("Basic Latin");
  ASSERT_NE(basic, nullptr);
  // SPACE to TILDE is 0x7E - 0x20 + 1 = 95; the block's 33 control codes are not counted.
  EXPECT_EQ(basic->CharCount, 95);
  EXPECT_EQ(basic->CharNameFirst, QStringLiteral("SPACE"));
  EXPECT_EQ(basic->CharNameLast, QStringLiteral("TILDE"));
  EXPECT_TRUE(basic->HasKnownUnicodeNames);
  const TUnicodeBlock* cjk = Named("CJK Unified Ideographs");
  ASSERT_NE(cjk, nullptr);
  EXPECT_FALSE(cjk->HasKnownUnicodeNames);
  // The data file lists only the first and last ideograph, so the count comes from the range, not
  // from the lines.
  EXPECT_EQ(cjk->CharCount, cjk->LastChar + 1 - cjk->StartCode);
  EXPECT_FALSE(Named("Private Use Area")->HasKnownUnicodeNames);
}

TEST_F(RealBlocks, UnassignedCodepoints) {
  EXPECT_TRUE(IsUnassignedCodepoint(0x378));
  // A control code counts as unassigned although the data file has a line for it.
  EXPECT_TRUE(IsUnassignedCodepoint(0x7));
  EXPECT_FALSE(IsUnassignedCodepoint(0x41));
  const TUnicodeBlock* cjk = Named("CJK Unified Ideographs");
  // This code point has no line of its own and is covered only by the block's range.
  EXPECT_FALSE(IsUnassignedCodepoint(cjk->StartCode + 1));
  EXPECT_FALSE(IsUnassignedCodepoint(cjk->LastChar));
  if (cjk->LastChar < cjk->EndCode) {
    EXPECT_TRUE(IsUnassignedCodepoint(cjk->LastChar + 1));
  }
  EXPECT_TRUE(IsUnassignedCodepoint(0x10FFFF + 1));
  // Without a block list the answer is false, even for the code point found unassigned above.
  UnicodeBlocks = nullptr;
  EXPECT_FALSE(IsUnassignedCodepoint(0x378));
}

TEST_F(RealBlocks, PlanesFromBlocks) {
  TUnicodePlanes planes;
  planes.FromBlocks(*sBlocks);
  for (int plane : {0, 1, 2, 3, 14, 15, 16}) EXPECT_TRUE(planes.PlaneExists(plane)) << plane;
  // A plane exists only if some block lies in it.
  for (int plane : {4, 13, 17}) EXPECT_FALSE(planes.PlaneExists(plane)) << plane;
  EXPECT_EQ(planes.MinPlane, 0);
  EXPECT_EQ(planes.MaxPlane, 16);
  const TUnicodePlane& bmp = planes.Items(planes.GetPlaneIndex(0));
  EXPECT_EQ(bmp.StartCode, 0);
  EXPECT_EQ(bmp.EndCode, 0xFFFF);
  EXPECT_EQ(bmp.PlaneName, QStringLiteral("Basic Multilingual Plane"));
  EXPECT_EQ(TUnicodePlanes::GetPlaneName(0x1F600), QStringLiteral("Supplementary Multilingual Plane"));
  EXPECT_EQ(TUnicodePlanes::GetPlaneName(0xE0001), QStringLiteral("Supplementary Special-purpose Plane"));
  // The plane is the code point divided by 0x10000, here 3, which gets a numbered name rather than
  // a descriptive one.
  EXPECT_EQ(TUnicodePlanes::GetPlaneName(0x30000), QStringLiteral("Plane 3"));
  EXPECT_EQ(TUnicodePlanes::GetPlaneName(0x100000), QStringLiteral("Supplementary Private Use Area-B Plane"));

  TUnicodePlanes none;
  none.FromBlocks(TUnicodeBlocks());
  EXPECT_EQ(none.Count(), 0);
  // -1 keeps an empty list distinct from one whose highest plane is 0.
  EXPECT_EQ(none.MaxPlane, -1);
}
