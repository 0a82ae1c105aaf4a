/*
 * Starts the global data module and checks the reference lists it publishes through global
 * pointers: Unicode tables, glyph names, vendors, glyph sets and code pages. InitFontData takes a
 * file from the settings folder before the data folder, and several lists fall back to a built-in
 * copy, with the source noted in the error report. The default glyph names are answered from a
 * cached table until the full list is filled, and much of the code compares those two ways. Only
 * one module may exist at a time, so tests that need a second start end the first module's scope
 * before it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "document/globaldatamodulenon.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/defaultglyphnames.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/fontvendors.h"
#include "fontdata/glyphsets.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "fontdata/utils.unicode.planes.h"
#include "foundation/lists.integerlist.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"
#include "shaping/shaping.unicodescripts.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The warnings issued while it lives.
class WarningSink {
 public:
  // Qt takes a plain function pointer as handler, so the lambda cannot capture and reaches the
  // list through a static pointer. That pointer is set before the handler is installed. Since it
  // is shared, one sink may live at a time; messages are collected here and not passed on to the
  // previous handler.
  WarningSink() {
    sList = &fList;
    fPrevious = qInstallMessageHandler([](QtMsgType aType, const QMessageLogContext&, const QString& aText) {
      if (aType == QtWarningMsg && sList) sList->append(aText);
    });
  }
  // The old handler returns first and the pointer is cleared afterwards, so no message finds the
  // sink's handler with its list already going away.
  ~WarningSink() {
    qInstallMessageHandler(fPrevious);
    sList = nullptr;
  }
  // Counts the warnings that contain the text anywhere, so a file name is enough to find its
  // message.
  int Count(const QString& aText) const { return int(fList.filter(aText).size()); }

 private:
  static inline QStringList* sList = nullptr;
  QStringList fList;
  QtMessageHandler fPrevious;
};

// Creates missing folders and replaces existing content. The assertion returns from this helper
// alone: a failed open marks the test as failed, but the caller goes on. The file is flushed and
// closed when f goes out of scope.
void WriteFile(const QString& aPath, const QByteArray& aText) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << aPath.toStdString();
  f.write(aText);
}

// The value of an error-report information item, empty when not set.
QString InfoItem(const QString& aName) {
  // Builds a whole error report and picks the line that starts with the name and a colon. What
  // follows the last " (" is cut off, so "Name: text [path] (stamp)" gives "text [path]"; this is
  // why tests can compare the end of a value with a file name and "]".
  const QStringList lines = TExceptionHandler::BuildReportText(1, QStringLiteral("test")).split(QLatin1Char('\n'));
  const QString prefix = aName + QStringLiteral(": ");
  for (const QString& line : lines)
    if (line.startsWith(prefix)) {
      QString value = line.mid(prefix.size()).trimmed();
      const qsizetype stamp = value.lastIndexOf(QStringLiteral(" ("));
      return stamp >= 0 ? value.left(stamp) : value;
    }
  return QString();
}

// Every test gets its own settings and cache folders; the data folder is the
// real one unless a test points it elsewhere.
class DataModuleTest : public ::testing::Test {
 protected:
  // The environment is redirected before a test body creates its module, so neither the user's own
  // settings nor an existing cache can influence a result, and nothing is written into them.
  void SetUp() override {
    TExceptionHandler::ResetForTesting();
    fConfig = std::make_unique<qmtest::ScopedEnv>("XDG_CONFIG_HOME", fHome.path());
    fCache = std::make_unique<qmtest::ScopedEnv>("XDG_CACHE_HOME", fCacheHome.path());
  }
  // Asks the program for its settings folder, so it is valid only after SetUp has redirected the
  // environment.
  QString SettingsFile(const QString& aName) { return QDir(TSystemUtils::GetSettingsFolder()).filePath(aName); }
  // Where the default names' table is kept between starts.
  QString NamesCache() const { return fCacheHome.filePath(QStringLiteral("quillmark/defaultnames.cache")); }

  // The folders are declared before the environment guards and so outlive them: the variables are
  // let go while the folders still exist.
  QTemporaryDir fHome;
  QTemporaryDir fCacheHome;
  std::unique_ptr<qmtest::ScopedEnv> fConfig;
  std::unique_ptr<qmtest::ScopedEnv> fCache;
};

// An unreadable file and an empty one both give an empty array. Tests that use the result as a
// reference therefore check its size or emptiness first.
QByteArray FileBytes(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Counts are compared with lower bounds, not exact numbers, so that newer Unicode data does not
// break the test. Single well-known entries show that the columns were read correctly.
TEST_F(DataModuleTest, RealDataLoads) {
  TdmGlobalNon module;
  EXPECT_EQ(dmGlobalNon, &module);
  module.InitFontData();

  EXPECT_GT(UnicodeNames->Count(), 30000);
  EXPECT_GT(UnicodeScripts->Count(), 2000);
  EXPECT_GT(UnicodeBlocks->Count(), 300);
  EXPECT_TRUE(UnicodePlanes->PlaneExists(0));
  EXPECT_GT(ArabicShapingEntries->Count(), 300);
  EXPECT_EQ(ArabicShapingEntries->GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTDualJoining);
  EXPECT_EQ(ArabicShapingEntries->GetArabicShapingEntry(0x41), TOpenTypeJoiningTypes::OTJTUndefined);
  uint32_t mirror = 0;
  // Exists answers through its second argument: for the opening parenthesis 0x28 it gives the
  // closing one, 0x29. A letter such as 0x41 has no mirror.
  EXPECT_TRUE(UnicodeOMPL->Exists(0x28, mirror));
  EXPECT_EQ(mirror, 0x29u);
  EXPECT_FALSE(UnicodeOMPL->Exists(0x41, mirror));
  EXPECT_GT(AGLFNGlyphNames->Count(), 500);
  EXPECT_EQ(AGLFNGlyphNames->GetGlyphName(0xE9), QStringLiteral("eacute"));
  EXPECT_EQ(LegacyGlyphNames->GetNewGlyphName(QStringLiteral("fj")), QStringLiteral("f_j"));
  // The ".case" suffix stays on the new name while the part before it is translated.
  EXPECT_EQ(LegacyGlyphNames->GetNewGlyphName(QStringLiteral("breveacutecomb.case")),
            QStringLiteral("brevecomb_acutecomb.case"));
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ADBE")), QStringLiteral("Adobe"));
  // Vendor tags are four characters long; the space at the end is part of the key.
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("B&H ")), QStringLiteral("Bigelow & Holmes"));
  EXPECT_GT(GlyphSets->Count(), 5);
  EXPECT_TRUE(DefaultGlyphNames->SortedByCodepoint());
  EXPECT_GT(DefaultGlyphNames->Count(), 30000);
  EXPECT_TRUE(InfoItem(QStringLiteral("Unicode.Scripts")).endsWith(QStringLiteral("Unicode/Scripts.txt]")));
  EXPECT_TRUE(InfoItem(QStringLiteral("Unicode.Names")).contains(QStringLiteral(" code points [")));
  EXPECT_TRUE(InfoItem(QStringLiteral("Data.Vendors")).endsWith(QStringLiteral("vendor.dat]")));
  EXPECT_FALSE(InfoItem(QStringLiteral("Data.GlyphList")).startsWith(QStringLiteral("BUILT-IN")));
}

TEST_F(DataModuleTest, SecondInitFontDataGivesTheSameLists) {
  // The default names were appended again behind the sorted ones and then
  // bisected as if still sorted.
  TdmGlobalNon module;
  WarningSink warnings;
  // Real data is present here, so the warning about a missing Scripts.txt must not appear.
  module.InitFontData();
  EXPECT_EQ(warnings.Count(QStringLiteral("Scripts.txt")), 0);
  // Asking for the count fills the default names. The second InitFontData thus meets a filled,
  // sorted list, which is the state the comment above is about.
  const int names = DefaultGlyphNames->Count();
  const int vendors = FontVendorList->Count();
  module.InitFontData();
  EXPECT_EQ(DefaultGlyphNames->Count(), names);
  EXPECT_EQ(FontVendorList->Count(), vendors);
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x416), QStringLiteral("Zhe-cyrl"));
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x1F600), QStringLiteral("grinningface"));
  EXPECT_EQ(DefaultGlyphNames->GetUnicodeValueBasic(QStringLiteral("Alpha-grek")), 0x391);
}

TEST_F(DataModuleTest, OnlyOneModuleAndGlobalsAreClearedAfterwards) {
  {
    TdmGlobalNon module;
    // The refused second module must not disturb the first: the next lines find the global
    // pointers still set, one of them pointing into the first module.
    EXPECT_THROW(TdmGlobalNon(), EGlobalDataModuleError);
    EXPECT_NE(UnicodeNames, nullptr);
    EXPECT_EQ(CodePageResources, &module.bvcrgiCodepages);
  }
  EXPECT_EQ(dmGlobalNon, nullptr);
  EXPECT_EQ(UnicodeNames, nullptr);
  EXPECT_EQ(DefaultGlyphNames, nullptr);
  EXPECT_EQ(CodePageResources, nullptr);
  // Lookups without the lists answer "no data".
  EXPECT_FALSE(IsUnassignedCodepoint(0x378));
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x41), QString());
}

TEST_F(DataModuleTest, NoDataFilesAnywhere) {
  QTemporaryDir emptyData;
  // Points the data folder at an empty one. The fixture's settings folder is empty too, so no
  // place is left to find a file in, and a list either stays empty or comes from its built-in
  // copy.
  qmtest::ScopedEnv data("QUILLMARK_DATA_DIR", emptyData.path());
  TdmGlobalNon module;
  WarningSink warnings;
  module.InitFontData();
  // Said once: without the table every character would count as neutral.
  EXPECT_EQ(warnings.Count(QStringLiteral("Scripts.txt")), 1);

  const QString scripts = InfoItem(QStringLiteral("Unicode.Scripts"));
  const QString names = InfoItem(QStringLiteral("Unicode.Names"));
  EXPECT_TRUE(scripts.startsWith(QStringLiteral("NOT FOUND in any data path ["))) << scripts.toStdString();
  EXPECT_TRUE(names.startsWith(QStringLiteral("NOT FOUND in any data path ["))) << names.toStdString();
  EXPECT_TRUE(names.endsWith(QStringLiteral("Unicode/UnicodeData.txt]"))) << names.toStdString();
  EXPECT_EQ(UnicodeNames->Count(), 0);
  EXPECT_EQ(UnicodeScripts->Count(), 0);
  EXPECT_EQ(UnicodeBlocks->Count(), 0);
  EXPECT_EQ(UnicodePlanes->Count(), 0);
  EXPECT_EQ(GlyphSets->Count(), 0);
  EXPECT_EQ(DefaultGlyphNames->Count(), 0);
  // With the real data this character joins on both sides; without the table it has to be
  // undefined and not a guess.
  EXPECT_EQ(ArabicShapingEntries->GetArabicShapingEntry(0x628), TOpenTypeJoiningTypes::OTJTUndefined);
  // The built-in copies.
  uint32_t mirror = 0;
  EXPECT_TRUE(UnicodeOMPL->Exists(0x5B, mirror));
  EXPECT_EQ(mirror, 0x5Du);
  EXPECT_GT(AGLFNGlyphNames->Count(), 500);
  EXPECT_EQ(AGLFNGlyphNames->GetUnicodeValue(QStringLiteral("Euro")), 0x20AC);
  EXPECT_EQ(LegacyGlyphNames->GetNewGlyphName(QStringLiteral("ffj")), QStringLiteral("f_f_j"));
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ADBE")), QStringLiteral("Adobe"));
  EXPECT_TRUE(InfoItem(QStringLiteral("Data.Vendors")).contains(QStringLiteral("BUILT-IN")));
  EXPECT_TRUE(IsUnassignedCodepoint(0x41));  // no block holds anything
}

TEST_F(DataModuleTest, DataFileThatFailsToLoadFallsBackToTheBuiltInList) {
  // A folder named like the file cannot be read as one: treated as absent.
  // An empty file and a file without one usable line fall back and say so.
  WriteFile(SettingsFile(QStringLiteral("glyphlist.dat")), QByteArray());
  WriteFile(SettingsFile(QStringLiteral("glyphnameslegacy.dat")), "# nothing but comments\n");
  // The hex escape ends before the "g", which is no hex digit, so the line starts with the bytes
  // 1, 2 and 3.
  WriteFile(SettingsFile(QStringLiteral("vendor.dat")), "\x01\x02\x03garbage\n");
  TdmGlobalNon module;
  module.InitFontData();
  EXPECT_GT(AGLFNGlyphNames->Count(), 500);
  EXPECT_GT(LegacyGlyphNames->Count(), 10);
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ADBE")), QStringLiteral("Adobe"));
  const QString glyphList = InfoItem(QStringLiteral("Data.GlyphList"));
  EXPECT_TRUE(glyphList.startsWith(QStringLiteral("BUILT-IN"))) << glyphList.toStdString();
  EXPECT_TRUE(glyphList.contains(QStringLiteral("EMPTY")));
  // The report still names the file that failed, so a user can see which one to repair.
  EXPECT_TRUE(glyphList.endsWith(QStringLiteral("glyphlist.dat]")));
  EXPECT_TRUE(InfoItem(QStringLiteral("Data.Vendors")).startsWith(QStringLiteral("BUILT-IN")));
  EXPECT_TRUE(InfoItem(QStringLiteral("Data.LegacyGlyphNames")).startsWith(QStringLiteral("BUILT-IN")));
}

TEST_F(DataModuleTest, GlyphSetLinesNamingAGlyphGiveItsCharacter) {
  // The sets were read before the glyph list and the default names, so every
  // such line stayed a glyph name.
  WriteFile(SettingsFile(QStringLiteral("GlyphSets/Names.glyphset")), "name=Names\nAacute\nZhe-cyrl\nnosuchglyph\n");
  TdmGlobalNon module;
  module.InitFontData();
  const TGlyphSet* names = nullptr;
  for (int i = 0; i < GlyphSets->Count(); ++i)
    if (GlyphSets->Items(i).Name == QLatin1String("Names")) names = &GlyphSets->Items(i);
  // The set is searched by its name because the data folder's sets are in the list as well. The
  // pointer leads into that list, and the assertions guard it and the three indices used next.
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->Members.size(), 3u);
  EXPECT_EQ(names->Members[0].Codepoint, 0xC1) << "from the glyph list";
  EXPECT_EQ(names->Members[1].Codepoint, 0x416) << "from the default names";
  // A name nobody knows is kept as a member of its own kind; dropping it would lose a glyph from
  // the set.
  EXPECT_EQ(names->Members[2].Kind, TGlyphSetMemberKind::gmkGlyphName);
  EXPECT_EQ(names->Members[2].GlyphName, QStringLiteral("nosuchglyph"));
}

TEST_F(DataModuleTest, UnreadableDataFileFallsBack) {
  // Permission bits do not stop root, so the file would load and the test would fail for no
  // reason.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const QString path = SettingsFile(QStringLiteral("vendor.dat"));
  WriteFile(path, "ZZZZ Unreadable\n");
  // Takes away all permissions after the content is written. The vendor in the file must then be
  // unknown, and the report must say that loading failed instead of calling the file absent.
  QFile::setPermissions(path, QFileDevice::Permissions());
  TdmGlobalNon module;
  module.InitFontData();
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ZZZZ")), QString());
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ADBE")), QStringLiteral("Adobe"));
  EXPECT_TRUE(InfoItem(QStringLiteral("Data.Vendors")).contains(QStringLiteral("LOAD FAILED")));
}

TEST_F(DataModuleTest, SettingsFolderFilesWin) {
  // A vendor file in the settings replaces the whole list, which is why ADBE is unknown
  // afterwards.
  WriteFile(SettingsFile(QStringLiteral("vendor.dat")), "ZZZZ Only in settings\nQQ Two\n");
  // Glyph sets are merged by file instead: a file with a known name takes the place of the data
  // folder's set, and one with a new name is added to the rest.
  WriteFile(SettingsFile(QStringLiteral("GlyphSets/GB2312-80.glyphset")), "name=Mine\nfolder=Chinese\nU+4E00\n");
  WriteFile(SettingsFile(QStringLiteral("GlyphSets/Extra.glyphset")), "name=Extra\nU+0041\n");
  WriteFile(SettingsFile(QStringLiteral("glyphnamesnew.dat")), "0041;Aalt\nE000;privatezero\n");
  TdmGlobalNon module;
  module.InitFontData();
  // A damaged but readable vendor.dat gives what its lines give.
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ZZZZ")), QStringLiteral("Only in settings"));
  EXPECT_EQ(FontVendorList->GetVendor(QStringLiteral("ADBE")), QString());
  int gb = 0;
  bool extra = false;
  for (int i = 0; i < GlyphSets->Count(); ++i) {
    // The file name is compared without regard to case, so a second entry that differs only in
    // case would be counted and break the expected 1.
    if (GlyphSets->Items(i).FileName.compare(QLatin1String("GB2312-80.glyphset"), Qt::CaseInsensitive) == 0) {
      ++gb;
      EXPECT_EQ(GlyphSets->Items(i).Name, QStringLiteral("Mine"));
    }
    extra = extra || GlyphSets->Items(i).Name == QLatin1String("Extra");
  }
  EXPECT_EQ(gb, 1);
  EXPECT_TRUE(extra);
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x41), QStringLiteral("Aalt"));
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0xE000), QStringLiteral("privatezero"));
  ASSERT_TRUE(DefaultGlyphNames->GetItemByCodepoint(0x41).has_value());
  // The correction must replace the entry for 0x41 and not add another beside it, or a search by
  // code point could land on either.
  int entriesForA = 0;
  for (int i = 0; i < DefaultGlyphNames->Count(); ++i) entriesForA += DefaultGlyphNames->GetItem(i).Codepoint == 0x41;
  EXPECT_EQ(entriesForA, 1);
}

// Until the default names are filled, a code point's name, a name's code
// point and a sequence are answered apart, with the corrections, from the
// table made at this start or read from the cache the start before wrote:
// each answer must be the filled list's, for every character's name and
// code point and for names that are corrected away, shared by two code
// points, only in the corrections, sequences, or nobody's.
TEST_F(DataModuleTest, AnswersBeforeTheDefaultNamesAreFilledAreTheFilledLists) {
  // One line for each kind of correction: 0041 gets another name, E000 gets one for the first
  // time, 0044 takes the name 0xE9 already has, 0042 loses its name, and the last line names a
  // sequence of two code points.
  WriteFile(SettingsFile(QStringLiteral("glyphnamesnew.dat")),
            "0041;Aalt\nE000;privatezero\n0044;eacute\n0042;\n0066 0069;f_i_seq\n");
  // The first start makes the table and leaves it in the cache; the second reads it.
  for (const TDefaultNamesTable source : {TDefaultNamesTable::dntMade, TDefaultNamesTable::dntRead}) {
    SCOPED_TRACE(source == TDefaultNamesTable::dntMade ? "table made" : "table read");
    TdmGlobalNon module;
    module.InitFontData();
    ASSERT_FALSE(DefaultGlyphNames->IsFilled());
    // The expectations further down use positions in this list: 0 is "Aalt", 3 "eacute", 4
    // "privatezero", 7 "nosuchname". New names belong behind these.
    QStringList asked{QStringLiteral("Aalt"),    QStringLiteral("A"),       QStringLiteral("B"),
                      QStringLiteral("eacute"),  QStringLiteral("privatezero"), QStringLiteral("uni0041"),
                      QStringLiteral(""),        QStringLiteral("nosuchname"),  QStringLiteral("f_i_seq")};
    std::vector<int32_t> codepoints{0x41, 0x42, 0x44, 0xE9, 0xE000, 0xE001, 0x4E00, 0x10FFFF, -1};
    // Adds the default name and the code point of each entry in the Unicode names, so the
    // comparison covers the whole table and not just the special cases.
    for (int i = 0; i < UnicodeNames->Count(); ++i) {
      asked << DefaultGlyphNameOfMapping(UnicodeNames->Items(i));
      codepoints.push_back(UnicodeNames->Items(i).UnicodeValue);
    }
    std::vector<int32_t> before;
    for (const QString& name : asked) before.push_back(DefaultGlyphNames->GetUnicodeValueBasic(name));
    QStringList namesBefore;
    for (int32_t cp : codepoints) namesBefore << DefaultGlyphNames->GetGlyphName(cp);
    TIntegerList sequenceBefore;
    EXPECT_TRUE(DefaultGlyphNames->GetSequenceCodepoints(QStringLiteral("f_i_seq"), sequenceBefore));
    // "fi" is no sequence, and the failed question must leave the list alone: it is expected to
    // hold the two code points of the call before.
    EXPECT_FALSE(DefaultGlyphNames->GetSequenceCodepoints(QStringLiteral("fi"), sequenceBefore));
    // None of the questions so far may have filled the list. If one had, the comparison below
    // would set the filled list against itself and prove nothing.
    EXPECT_FALSE(DefaultGlyphNames->IsFilled());
    EXPECT_EQ(module.DefaultNamesReport().Table, source);
    EXPECT_EQ(before[0], 0x41);
    EXPECT_EQ(before[3], 0x44);  // the lower of its two code points
    EXPECT_EQ(before[4], 0xE000);
    EXPECT_EQ(before[7], -1);

    // Count fills the list. From here on the same questions are answered by it, so the earlier
    // answers had to be collected before this line.
    ASSERT_GT(DefaultGlyphNames->Count(), 30000);  // filled
    ASSERT_TRUE(DefaultGlyphNames->IsFilled());
    // The counter rises with each difference, but only the first four are printed. It runs on
    // through both loops, so a broken table gives a short log and still fails.
    int differ = 0;
    for (qsizetype i = 0; i < asked.size(); ++i)
      if (DefaultGlyphNames->GetUnicodeValueBasic(asked[i]) != before[size_t(i)] && ++differ < 5)
        ADD_FAILURE() << asked[i].toStdString() << ": " << before[size_t(i)];
    EXPECT_EQ(differ, 0);
    for (size_t i = 0; i < codepoints.size(); ++i)
      if (DefaultGlyphNames->GetGlyphName(codepoints[i]) != namesBefore[qsizetype(i)] && ++differ < 5)
        ADD_FAILURE() << std::hex << codepoints[i] << ": " << namesBefore[qsizetype(i)].toStdString();
    EXPECT_EQ(differ, 0);
    TIntegerList sequenceAfter;
    EXPECT_TRUE(DefaultGlyphNames->GetSequenceCodepoints(QStringLiteral("f_i_seq"), sequenceAfter));
    ASSERT_EQ(sequenceBefore.Count(), 2);
    EXPECT_EQ(sequenceBefore.Items(0), sequenceAfter.Items(0));
    EXPECT_EQ(sequenceBefore.Items(1), 0x69);
  }
}

// The cache is outside input: a file that is not whole and undamaged is
// never taken (its answers would be trusted without a check), the table is
// made again and the file written anew.
TEST_F(DataModuleTest, ADamagedDefaultNamesCacheIsMadeAgain) {
  {
    TdmGlobalNon module;
    module.InitFontData();
  }
  // The file written by an ordinary start serves as the model: the damaged variants are made from
  // it, and it is what the repaired cache must equal.
  const QByteArray good = FileBytes(NamesCache());
  ASSERT_GT(good.size(), 100000);
  // Takes its bytes by value, so the model stays intact. One bit changes and the size does not, so
  // a check of the length alone would miss it.
  const auto flipped = [](QByteArray aBytes, qsizetype aAt) {
    aBytes[aAt] = char(aBytes[aAt] ^ 0x20);
    return aBytes;
  };
  // The offsets follow the file's layout: format at 8, count at 12, key at 16, then the entries,
  // with an 8-byte checksum at the end. A change of that layout has to be carried over here, or
  // the cases damage something other than they say.
  const struct {
    const char* What;
    QByteArray Bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"cut short", good.left(good.size() / 2)},
      {"without its checksum", good.left(good.size() - 8)},
      {"a byte longer", good + '\0'},
      {"another format", flipped(good, 8)},
      {"another count", flipped(good, 12)},
      {"another key", flipped(good, 16)},
      // Both halves of an entry: a code point and a hash.
      {"an entry changed", flipped(good, good.size() / 2)},
      {"an entry's other half changed", flipped(good, good.size() / 2 + 4)},
      {"its checksum changed", flipped(good, good.size() - 1)},
      {"not a table", QByteArray("QMDNAMES").repeated(1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Overwrites the good cache that the previous case left behind.
    WriteFile(NamesCache(), c.Bytes);
    {
      TdmGlobalNon module;
      module.InitFontData();
      EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x416), QStringLiteral("Zhe-cyrl"));
      EXPECT_EQ(DefaultGlyphNames->GetUnicodeValueBasic(QStringLiteral("Alpha-grek")), 0x391);
      // Right answers alone would not do, since a damaged table might still give them. The report
      // shows that the file was refused and the table made from the data.
      EXPECT_EQ(module.DefaultNamesReport().Table, TDefaultNamesTable::dntMade);
    }
    // Comparing whole files works because the same reference data gives the same bytes at each
    // start.
    EXPECT_TRUE(FileBytes(NamesCache()) == good) << "written anew";
  }
}

// A pipe in the cache's place must not hold the start: it is no table, the
// table is made, and the safe save puts a file where the pipe was.
TEST_F(DataModuleTest, APipeInTheDefaultNamesCachesPlaceDoesNotHoldTheStart) {
  // No module has run yet in this test's cache folder, so the folder has to be created before a
  // pipe can be put into it.
  QDir().mkpath(QFileInfo(NamesCache()).absolutePath());
  const QByteArray path = QFile::encodeName(NamesCache());
  // Opening a pipe for reading normally waits until somebody opens it for writing, and here nobody
  // does.
  ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
  // The start runs in another thread so that this one can give up waiting. The module lives and
  // dies inside the lambda, so what the test needs is copied into a pair before it goes.
  auto started = std::async(std::launch::async, [] {
    TdmGlobalNon module;
    module.InitFontData();
    const bool answers = DefaultGlyphNames->GetUnicodeValueBasic(QStringLiteral("Alpha-grek")) == 0x391;
    return std::make_pair(answers, module.DefaultNamesReport().Table);
  });
  if (started.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    // Frees the start held in its open, so the test can end.
    const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    FAIL() << "the start waits on the pipe";
  }
  const auto [answers, table] = started.get();
  EXPECT_TRUE(answers);
  EXPECT_EQ(table, TDefaultNamesTable::dntMade);
  // A pipe is no regular file, so this shows that a new file took its place and that the table was
  // not written into the pipe.
  EXPECT_TRUE(QFileInfo(NamesCache()).isFile());
  EXPECT_GT(FileBytes(NamesCache()).size(), 100000);
}

// The answers come from the table as it was checked: another program cutting
// the file or writing other bytes into it while the module lives changes
// none of them.
TEST_F(DataModuleTest, ADefaultNamesCacheChangedAfterTheStartChangesNoAnswer) {
  {
    TdmGlobalNon module;
    module.InitFontData();
  }
  const QByteArray good = FileBytes(NamesCache());
  ASSERT_GT(good.size(), 100000);
  const auto changes = {std::make_pair("cut to nothing", QByteArray()),
                        std::make_pair("rewritten at its size", QByteArray(good.size(), '\x5a'))};
  for (const auto& [what, bytes] : changes) {
    SCOPED_TRACE(what);
    // The pass before has ruined the file, so the good one is put back; the next check makes sure
    // that this start really read it.
    WriteFile(NamesCache(), good);
    TdmGlobalNon module;
    module.InitFontData();
    ASSERT_EQ(module.DefaultNamesReport().Table, TDefaultNamesTable::dntRead);
    ASSERT_FALSE(DefaultGlyphNames->IsFilled());
    QStringList names;
    // Takes names from across the table, each 97th entry up to 400 names, before the file is
    // touched.
    for (int i = 0; i < UnicodeNames->Count() && names.size() < 400; i += 97)
      if (QString name = DefaultGlyphNameOfMapping(UnicodeNames->Items(i)); !name.isEmpty()) names << name;
    {
      // In place, as another program would: the same file, not a new one.
      QFile file(NamesCache());
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      // Cutting the same file matters. A file swapped in by name would leave the old content in
      // reach of whoever holds it open, while access to a mapping past the new end would kill the
      // process.
      ASSERT_TRUE(file.resize(0));
      ASSERT_EQ(file.write(bytes), bytes.size());
    }
    int wrong = 0;
    for (const QString& name : names) {
      const int32_t codepoint = DefaultGlyphNames->GetUnicodeValueBasic(name);
      // A round trip: the name gives a code point, and that code point must give the same name
      // again. Damaged entries would break one of the two directions.
      if ((codepoint < 0 || DefaultGlyphNameOfCodepoint(codepoint) != name) && ++wrong < 5)
        ADD_FAILURE() << name.toStdString() << ": " << codepoint;
    }
    EXPECT_EQ(wrong, 0);
    // Had the list been filled, the answers would come from the reference data and would say
    // nothing about the table.
    EXPECT_FALSE(DefaultGlyphNames->IsFilled()) << "answered from the table";
  }
}

// The table is kept for the reference data the rules read: a start with
// other data takes none made from the real data, nor the real data's start
// one made from the other. The answers follow the data they came from.
TEST_F(DataModuleTest, ADefaultNamesCacheOfOtherReferenceDataIsNotTaken) {
  QTemporaryDir other;
  // The real folder has to be known, since its files are copied and it is set again explicitly
  // below.
  const QString real = qEnvironmentVariable("QUILLMARK_DATA_DIR");
  ASSERT_FALSE(real.isEmpty());
  // Each case changes one input the names depend on: the glyph list's name for A, a Unicode
  // character name, and the script of a range, on which the ending of "Zhe-cyrl" depends.
  const struct {
    const char* File;
    const char* From;
    const char* To;
    int32_t Codepoint;  // whose name the change moves
  } cases[] = {
      {"glyphlist.dat", "\n0041;A\n", "\n0041;Aother\n", 0x41},
      {"Unicode/UnicodeData.txt", "0416;CYRILLIC CAPITAL LETTER ZHE;", "0416;CYRILLIC CAPITAL LETTER ZZE;", 0x416},
      {"Unicode/Scripts.txt", "0400..0481    ; Cyrillic #", "0400..0481    ; Greek #", 0x416},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // The other data: the files the rules read, one of them changed.
    for (const char* file : {"glyphlist.dat", "Unicode/UnicodeData.txt", "Unicode/Scripts.txt", "Unicode/Blocks.txt"}) {
      QByteArray bytes = FileBytes(real + QLatin1Char('/') + QLatin1String(file));
      ASSERT_FALSE(bytes.isEmpty()) << file;
      if (qstrcmp(file, c.File) == 0) {
        // Replacing text that is not there does nothing, and the "other" data would then be the
        // real data. If the reference files are updated and a line changes, this says so.
        ASSERT_TRUE(bytes.contains(c.From));
        bytes.replace(c.From, c.To);
      }
      // The folder is shared by the cases, but the four files are written again each time, so no
      // change from an earlier case remains.
      WriteFile(other.filePath(QLatin1String(file)), bytes);
    }
    QString realName;
    {
      TdmGlobalNon module;
      module.InitFontData();
      // This start also leaves a cache made from the real data, which the first start of the loop
      // below must refuse.
      realName = DefaultGlyphNameOfCodepoint(c.Codepoint);
    }
    // There is one cache file, and the order makes both directions happen: the other data meets
    // the real data's table, then the real data meets the table just written for the other. Both
    // starts must report a table made anew.
    for (const QString& data : {other.path(), real}) {
      qmtest::ScopedEnv dataDir("QUILLMARK_DATA_DIR", data);
      TdmGlobalNon module;
      module.InitFontData();
      const QString name = DefaultGlyphNameOfCodepoint(c.Codepoint);
      const int32_t codepoint = DefaultGlyphNames->GetUnicodeValueBasic(name);
      EXPECT_EQ(module.DefaultNamesReport().Table, TDefaultNamesTable::dntMade);
      // The name must equal the real one exactly when the data is the real data, so an unchanged
      // name under changed data fails as well.
      EXPECT_EQ(name == realName, data == real) << name.toStdString();
      ASSERT_GT(DefaultGlyphNames->Count(), 30000);  // filled
      // Once filled, the list must agree with what the table answered before, for the name and for
      // the code point.
      EXPECT_EQ(DefaultGlyphNameOfCodepoint(c.Codepoint), name);
      EXPECT_EQ(DefaultGlyphNames->GetUnicodeValueBasic(name), codepoint);
      EXPECT_EQ(codepoint, c.Codepoint);
    }
  }
}

TEST_F(DataModuleTest, PreviewTextsAreSavedAndReadBack) {
  {
    TdmGlobalNon module;
    module.InitFontData();
    // The second text goes beyond ASCII, so it comes back whole only if writing and reading use
    // the same encoding.
    module.PreviewText = {QStringLiteral("Hamburgefonstiv"), QStringLiteral("Ünïcödé ĀĒĪ")};
    module.SaveSettings();
  }
  EXPECT_TRUE(QFileInfo::exists(SettingsFile(QStringLiteral("preview.txt"))));
  TdmGlobalNon again;
  again.InitFontData();
  EXPECT_EQ(again.PreviewText, (QStringList{QStringLiteral("Hamburgefonstiv"), QStringLiteral("Ünïcödé ĀĒĪ")}));
}

TEST_F(DataModuleTest, ListsAreReadSafelyFromWorkerThreads) {
  TdmGlobalNon module;
  module.InitFontData();
  // The workers only count, and the main thread judges after joining them, so a failure gives one
  // message instead of thousands. The module is declared before the threads and they are joined
  // before it ends, which the bare global pointers need.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (DefaultGlyphNames->GetUnicodeValueBasic(QStringLiteral("acutecomb")) != 0x301) ++mismatches;
        if (AGLFNGlyphNames->GetUnicodeValueBasic(QStringLiteral("eacute")) != 0xE9) ++mismatches;
        uint32_t mirror = 0;
        if (!UnicodeOMPL->Exists(0x7B, mirror)) ++mismatches;
        if (ArabicShapingEntries->GetArabicShapingEntry(0x627) != TOpenTypeJoiningTypes::OTJTRightJoining)
          ++mismatches;
        if (!UnicodeNames->GetUnicodeCodePointInfo(0x416)) ++mismatches;
        // A pointer into the shared table, tested for null before use. Other threads look up the
        // same entry at the same time, so a lookup that stored anything in the list would be a
        // race.
        const TUnicodeScript* script = UnicodeScripts->GetScriptBlock(0x416);
        if (!script || ScriptNameOfTag(script->Script) != QStringLiteral("Cyrillic")) ++mismatches;
        if (!IsUnassignedCodepoint(0x378) || IsUnassignedCodepoint(0x41)) ++mismatches;
        if (DefaultGlyphNameOfCodepoint(0x416) != QStringLiteral("Zhe-cyrl")) ++mismatches;
        if (LegacyGlyphNames->GetNewGlyphName(QStringLiteral("fj")) != QStringLiteral("f_j")) ++mismatches;
        if (FontVendorList->GetVendor(QStringLiteral("ADBE")) != QStringLiteral("Adobe")) ++mismatches;
      }
    });
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(DataModuleTest, ListsAreReadSafelyWhenThreadsAskFirst) {
  // The code pages are unpacked and the glyph sets read when first asked;
  // four threads asking first at once get what reading them eagerly gives.
  TdmGlobalNon module;
  module.InitFontData();
  QString path;
  ASSERT_TRUE(TSystemUtils::GetBestDataPath(QString(), QStringLiteral("CodePages.res"), path));
  TMemoryStream file;
  // Reads the same file a second time into an object of the test's own, which gives an expected
  // result that does not pass through the module's unpacking on demand.
  file.LoadFromFile(path);
  TbvcResourceGroupInline eager;
  eager.ReadData(file);
  const QStringList names{QStringLiteral("MSWC1251.dat"), QStringLiteral("MSWC932.dat"), QStringLiteral("OEM.dat")};
  std::vector<QByteArray> expected;
  for (const QString& name : names) {
    TMemoryStream out;
    eager.SaveResourceToStream(name, out);
    // An empty resource would make the later comparison true for a missing one.
    ASSERT_GT(out.Size(), 0) << qPrintable(name);
    expected.push_back(out.Bytes());
  }
  TGlyphSets sets;
  // The sets lie beside the code page file. The fixture's settings folder holds none, so the
  // module's list has to match this one item by item.
  sets.LoadFromFolder(QFileInfo(path).absolutePath() + QStringLiteral("/GlyphSets"));
  ASSERT_GT(sets.Count(), 5);
  std::atomic<int> mismatches{0};
  // Holds the threads back until the last one has been created. Otherwise the first could have
  // finished unpacking before the others begin, and no two would ask first together.
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 3; ++i) {
        // Shifts the starting point by thread: thread 0 asks for 0, 1, 2, thread 1 for 1, 2, 0.
        // Different resources are thus wanted first at the same moment. The thread number is
        // captured by value since the loop goes on changing it.
        const int k = (t + i) % 3;
        TMemoryStream out;
        module.bvcrgiCodepages.SaveResourceToStream(names[k], out);
        if (out.Bytes() != expected[size_t(k)]) ++mismatches;
        if (GlyphSets->Count() != sets.Count() || GlyphSets->Items(k).Name != sets.Items(k).Name ||
            GlyphSets->Items(k).Members.size() != sets.Items(k).Members.size())
          ++mismatches;
      }
    });
  go = true;
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(mismatches.load(), 0);
  // After the joins the unpacked data as a whole must be the same, which would show a resource
  // unpacked twice or in pieces even if the three named ones came out right.
  EXPECT_EQ(module.bvcrgiCodepages.Resource().MemoryStream.Bytes(), eager.Resource().MemoryStream.Bytes());
}
