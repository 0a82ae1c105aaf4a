/*
 * Exercises the glyph set parser and folder loader against real Unicode data. The fixture loads
 * names, blocks and a two-entry glyph list once per suite, then publishes them through global
 * pointers before each of its tests and sets those pointers back to null afterwards. Tests feed
 * text lines or temporary folders to a set, then check its members, sections and sort order. The
 * code-point parsing test runs outside the fixture, so it relies on none of that shared state.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/glyphsets.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::WriteFile;

namespace {

QString DataPath(const QString& aName) { return QDir(QString::fromUtf8(QM_SOURCE_DATA_DIR)).filePath(aName); }

// The real character data, blocks and glyph list as the global instances.
class GlyphSetsTest : public ::testing::Test {
 protected:
  // Runs once for the suite, since the tests share these instances instead of reloading the data
  // files. The names must be loaded before the blocks, because CalculateBlockSizes takes them as
  // input.
  static void SetUpTestSuite() {
    sNames = new TUnicodeNames();
    sNames->LoadFromFile(DataPath(QStringLiteral("Unicode/UnicodeData.txt")));
    sBlocks = new TUnicodeBlocks();
    sBlocks->LoadFromFile(DataPath(QStringLiteral("Unicode/Blocks.txt")));
    sBlocks->CalculateBlockSizes(*sNames);
    sGlyphList = new TGlyphNames();
    sGlyphList->LoadFromStrings({QStringLiteral("0061;a"), QStringLiteral("0041;A")}, false);
  }
  static void TearDownTestSuite() {
    delete sGlyphList;
    delete sBlocks;
    delete sNames;
  }
  void SetUp() override {
    UnicodeNames = sNames;
    UnicodeBlocks = sBlocks;
    AGLFNGlyphNames = sGlyphList;
  }
  // Clearing the globals after each test keeps later suites in the same process from seeing
  // pointers that TearDownTestSuite has deleted.
  void TearDown() override {
    UnicodeNames = nullptr;
    UnicodeBlocks = nullptr;
    AGLFNGlyphNames = nullptr;
  }
  static TUnicodeNames* sNames;
  static TUnicodeBlocks* sBlocks;
  static TGlyphNames* sGlyphList;
};
TUnicodeNames* GlyphSetsTest::sNames = nullptr;
TUnicodeBlocks* GlyphSetsTest::sBlocks = nullptr;
TGlyphNames* GlyphSetsTest::sGlyphList = nullptr;

}  // namespace

// A prefix (U+, 0x or $, with either letter case) is required: bare "0041" fails although it is
// valid hex. The upper limit is 0x10FFFF, so "U+110000" fails, as do a prefix without digits and a
// sign after the prefix.
TEST(GlyphSetCodepointText, Forms) {
  const struct {
    const char* text;
    int32_t value;  // -1: not a code-point text
  } cases[] = {{"U+0041", 0x41}, {"u+41", 0x41}, {"0x1F600", 0x1F600}, {"$10FFFF", 0x10FFFF}, {"0X0042", 0x42},
               {"0041", -1},     {"A", -1},      {"U+110000", -1},     {"U+", -1},           {"U+1234567", -1},
               {"U+00G1", -1},   {"$-1", -1}};
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a parser that returns true without storing a
    // result is caught.
    int32_t value = -7;
    const bool ok = TryParseCodepointText(QString::fromLatin1(c.text), value);
    EXPECT_EQ(ok, c.value >= 0) << c.text;
    if (ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(GlyphSetsTest, SettingsRangesAndSections) {
  TGlyphSet set;
  // Both ends of a range belong to it: 0x5A - 0x41 + 1 = 26 members. Setting lines add none, and
  // without a header no section is created.
  set.LoadFromStrings({QStringLiteral("name=Latin Core"), QStringLiteral("folder=Latin"),
                       QStringLiteral("U+0041..U+005A")});
  EXPECT_EQ(set.Name, QStringLiteral("Latin Core"));
  EXPECT_EQ(set.Folder, QStringLiteral("Latin"));
  EXPECT_EQ(set.Members.size(), 26u);
  EXPECT_TRUE(set.Sections.empty());
  // The default order is the largest 32-bit integer, which places sets without an order line after
  // numbered ones in the same folder.
  EXPECT_EQ(set.Order, 2147483647);

  TGlyphSet sections;
  // Sections index into the one flat member list. The first holds members 0 and 1, the second
  // starts at 2. The line "a" becomes code point 0x61 rather than a glyph name, and the
  // non-numeric order line leaves the earlier 12 in place without becoming a member.
  sections.LoadFromStrings({QStringLiteral("# comment"), QStringLiteral("  [ Uppercase ]  "), QStringLiteral("U+0041"),
                            QStringLiteral("0x0042"), QStringLiteral("[Lowercase]"), QStringLiteral("a"),
                            QStringLiteral("order = 12"), QStringLiteral("ORDER=abc")});
  ASSERT_EQ(sections.Sections.size(), 2u);
  EXPECT_EQ(sections.Sections[0]->Name, QStringLiteral("Uppercase"));
  EXPECT_EQ(sections.Sections[0]->StartIndex, 0);
  EXPECT_EQ(sections.Sections[0]->Count, 2);
  EXPECT_EQ(sections.Sections[1]->StartIndex, 2);
  EXPECT_EQ(sections.Sections[1]->Count, 1);
  EXPECT_EQ(sections.Members[2].Kind, TGlyphSetMemberKind::gmkCodepoint);
  EXPECT_EQ(sections.Members[2].Codepoint, 0x61);
  EXPECT_EQ(sections.Order, 12);
  EXPECT_EQ(sections.CodepointCount(sections.Sections[1].get()), 1);
}

TEST_F(GlyphSetsTest, MembersByNameAndUnassignedCodepoints) {
  TGlyphSet set;
  // Two lines yield glyph names: the explicit "glyph:a.sc" and the unresolved "f_f_i". The blank
  // glyph name, the range without prefixes and the reversed range add nothing and raise nothing.
  set.LoadFromStrings({QStringLiteral("glyph:a.sc"), QStringLiteral("GLYPH:  "), QStringLiteral("f_f_i"),
                       QStringLiteral("U+0370..U+037F"), QStringLiteral("0041..005A"),
                       QStringLiteral("U+005A..U+0041")});
  ASSERT_GE(set.Members.size(), 2u);
  EXPECT_EQ(set.Members[0].Kind, TGlyphSetMemberKind::gmkGlyphName);
  EXPECT_EQ(set.Members[0].GlyphName, QStringLiteral("a.sc"));
  EXPECT_EQ(set.Members[0].Codepoint, -1);
  EXPECT_EQ(set.Members[1].GlyphName, QStringLiteral("f_f_i"));
  // U+0370..U+037F spans 16 code points, of which U+0378 and U+0379 are unassigned and skipped,
  // leaving 14 beside the two names.
  EXPECT_EQ(set.Members.size(), 2u + 14u);
  for (const TGlyphSetMember& m : set.Members) {
    EXPECT_NE(m.Codepoint, 0x378);
    EXPECT_NE(m.Codepoint, 0x379);
  }
  EXPECT_EQ(set.CodepointCount(), 14);
}

TEST_F(GlyphSetsTest, FolderLoadingOverridesAndSorts) {
  QTemporaryDir installed, user;
  // Each file isolates one rule. "Latin" and "latin" must group together, a missing name falls
  // back to the file's base name, a file that yields no members is dropped, and the extension
  // matches in any case but has to be a real extension, so a file called just "glyphset" is
  // ignored.
  WriteFile(installed.filePath(QStringLiteral("b.glyphset")), "name=B set\nfolder=Latin\norder=2\nU+0042\n");
  WriteFile(installed.filePath(QStringLiteral("a.glyphset")), "name=A set\nfolder=Latin\nU+0041\n");
  WriteFile(installed.filePath(QStringLiteral("c.glyphset")), "name=C set\nfolder=latin\norder=1\nU+0043\n");
  WriteFile(installed.filePath(QStringLiteral("same.glyphset")), "name=Installed\nfolder=Other\nU+0044\n");
  WriteFile(installed.filePath(QStringLiteral("comments.glyphset")), "# only\n0041..0042\nglyph:\n");
  WriteFile(installed.filePath(QStringLiteral("noname.glyphset")), "folder=Zed\nU+0045\n");
  WriteFile(installed.filePath(QStringLiteral("ignored.txt")), "U+0046\n");
  WriteFile(installed.filePath(QStringLiteral("glyphset")), "U+0046\n");
  WriteFile(installed.filePath(QStringLiteral("Upper.GLYPHSET")), "folder=Zed\nU+0048\n");
  WriteFile(user.filePath(QStringLiteral("SAME.glyphset")), "name=User\nfolder=Other\nU+0047\n");

  TGlyphSets sets;
  sets.LoadFromFolder(installed.path());
  sets.LoadFromFolder(user.path());
  // A folder that does not exist is passed over without an exception, and the sets already loaded
  // stay.
  sets.LoadFromFolder(QStringLiteral("/nonexistent/GlyphSets"));
  QStringList names;
  for (int i = 0; i < sets.Count(); ++i) names << sets.Items(i).Name;
  // Sorted by folder, then order, then name without regard to case. In Latin the orders 1, 2 and
  // default give C, B, A; in Zed, "noname" precedes "Upper", which a case-sensitive comparison
  // would reverse.
  EXPECT_EQ(names, (QStringList{QStringLiteral("C set"), QStringLiteral("B set"), QStringLiteral("A set"),
                                QStringLiteral("User"), QStringLiteral("noname"), QStringLiteral("Upper")}));
  // Replacement goes by file name ignoring case, so SAME.glyphset from the second folder displaces
  // same.glyphset from the first.
  EXPECT_EQ(sets.Items(3).FileName, QStringLiteral("SAME.glyphset"));

  // Named for first use, the folders are read in turn when the sets are
  // first asked for, with what they hold then.
  TGlyphSets later;
  later.LoadFromFoldersOnFirstUse({installed.path(), user.path(), QStringLiteral("/nonexistent/GlyphSets")});
  // Written after the folders were named but before Count() is called, so its presence below
  // proves that reading was deferred.
  WriteFile(user.filePath(QStringLiteral("new.glyphset")), "name=New\nfolder=Zed\nU+0049\n");
  QStringList laterNames;
  for (int i = 0; i < later.Count(); ++i) laterNames << later.Items(i).Name;
  EXPECT_EQ(laterNames, (QStringList{QStringLiteral("C set"), QStringLiteral("B set"), QStringLiteral("A set"),
                                     QStringLiteral("User"), QStringLiteral("New"), QStringLiteral("noname"),
                                     QStringLiteral("Upper")}));
  // A folder loaded directly comes after those named before it.
  TGlyphSets mixed;
  mixed.LoadFromFoldersOnFirstUse({user.path()});
  mixed.LoadFromFolder(installed.path());
  // The user folder holds two sets and the installed one yields six. One file name is shared, so 2
  // + 6 - 1 = 7 remain.
  EXPECT_EQ(mixed.Count(), 7);
  EXPECT_EQ(mixed.Items(3).Name, QStringLiteral("Installed")) << "the installed set replaced the user's";
  // Queues a folder again so that Clear has to forget pending folders as well as loaded sets;
  // otherwise Count() would read it and return a non-zero value.
  mixed.LoadFromFoldersOnFirstUse({user.path()});
  mixed.Clear();
  EXPECT_EQ(mixed.Count(), 0) << "cleared, nothing left to read";
}

TEST_F(GlyphSetsTest, InstalledSetsLoad) {
  TGlyphSets sets;
  sets.LoadFromFolder(DataPath(QStringLiteral("GlyphSets")));
  ASSERT_GT(sets.Count(), 1);
  const TGlyphSet* gb = nullptr;
  for (int i = 0; i < sets.Count(); ++i)
    if (sets.Items(i).FileName == QLatin1String("GB2312-80.glyphset")) gb = &sets.Items(i);
  // Has to be fatal, because the following checks dereference the pointer.
  ASSERT_NE(gb, nullptr);
  // GB 2312 defines 682 non-hanzi characters, 3755 first-level and 3008 second-level hanzi, 7445
  // together.
  EXPECT_EQ(gb->CodepointCount(), 7445);
  ASSERT_EQ(gb->Sections.size(), 3u);
  EXPECT_EQ(gb->Sections[1]->Count, 3755);  // the first level of hanzi
  EXPECT_EQ(gb->Members[gb->Sections[1]->StartIndex].Codepoint, 0x554A);
  for (int i = 0; i < sets.Count(); ++i) EXPECT_GT(sets.Items(i).CodepointCount(), 0) << sets.Items(i).Name.toStdString();
}
