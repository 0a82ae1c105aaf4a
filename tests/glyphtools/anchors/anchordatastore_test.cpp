/*
 * Checks how the static anchor data store finds, loads and reports on AnchorData.json. The fixture
 * writes a file into the per-user folder, the test calls Reload or Release, and the answers of
 * Loaded, Data, Rules, FileName and LastError are compared. The store's state belongs to the whole
 * process, so whatever one test leaves loaded would decide the answers in the next. After a
 * release the first question triggers the load, which is why some tests ask straight away without
 * a Reload.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/ravl.system.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/anchors/placementrules.h"

using namespace qm;

namespace {

// Loads without an error, so a case built on it passes or fails through what is added around it.
const char* const CleanRecord = R"({"name": "A", "codepoints": ["0041"], "anchors": {"top": ["acutecomb"]}})";

// Puts a data file in the per-user data folder, where the store looks first,
// and takes it away afterwards; the store is released on both ends.
class AnchorDataStoreTest : public ::testing::Test {
 protected:
  // Writes no file yet: a test that skips Write sends the store past the per-user folder to the
  // shipped data.
  void SetUp() override {
    TSAAnchorDataStore::Release();
    fFolder = TSystemUtils::GetSettingsFolder() + QStringLiteral("/Anchors");
    ASSERT_TRUE(QDir().mkpath(fFolder));
    fPath = fFolder + QStringLiteral("/AnchorData.json");
  }
  void TearDown() override {
    // A file left here would be found ahead of the shipped one and change the result of
    // ShippedFileLoadsWithoutAnyProblem.
    QFile::remove(fPath);
    TSAAnchorDataStore::Release();
  }

  // Replaces the whole file without telling the store, so a store that has already loaded needs a
  // Reload or Release to see it. The QFile closes when the function returns, which puts the text
  // on disk before the next load.
  void Write(const QString& aJson) {
    QFile file(fPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aJson.toUtf8());
  }
  // Puts aExtra in front of the glyph list: with "placement": {} it yields {"version": 1,
  // "placement": {}, "glyphs": [...]}. Both texts go into one arg call, so a percent sign followed
  // by a digit in the first is not taken for a placeholder.
  static QString Data(const QString& aGlyphs, const QString& aExtra = QString()) {
    return QStringLiteral("{\"version\": 1, %1\"glyphs\": [%2]}")
        .arg(aExtra.isEmpty() ? QString() : aExtra + QStringLiteral(", "), aGlyphs);
  }

  QString fFolder;
  QString fPath;
};

}  // namespace

TEST_F(AnchorDataStoreTest, ShippedFileLoadsWithoutAnyProblem) {
  // Stops the test on failure, because the lines below go through Data(), which is null when
  // nothing was loaded.
  ASSERT_TRUE(TSAAnchorDataStore::Loaded()) << TSAAnchorDataStore::LastError().toStdString();
  EXPECT_TRUE(TSAAnchorDataStore::LastError().isEmpty());
  EXPECT_TRUE(TSAAnchorDataStore::FileName().endsWith(QLatin1String("/Anchors/AnchorData.json")));
  EXPECT_EQ(TSAAnchorDataStore::Data()->ErrorCount(), 0);
  // A lower bound, so the shipped list can grow without a change here.
  EXPECT_GT(TSAAnchorDataStore::Data()->RecordCount(), 50);
  EXPECT_EQ(TSAAnchorDataStore::Rules(), nullptr);  // the built-in defaults apply
  // Each precomposed letter's base carries the classes of its marks.
  const TSAMatchResult a = TSAAnchorDataStore::Data()->FindGlyph(0x61, QStringLiteral("a"));
  ASSERT_TRUE(a.Found());
  EXPECT_TRUE(a.Data->MarksFor(QStringLiteral("top")).contains(QStringLiteral("acutecomb")));
  EXPECT_TRUE(a.Data->MarksFor(QStringLiteral("ogonek")).contains(QStringLiteral("uni0328")));
  EXPECT_EQ(TSAAnchorDataStore::Data()->MarkNameFor(0x0301), "acutecomb");
}

TEST_F(AnchorDataStoreTest, TheFourReasonsWhyThereIsNoData) {
  // Not found anywhere.
  {
    QTemporaryDir empty;
    const QByteArray saved = qgetenv("QUILLMARK_DATA_DIR");
    // Points the second search place at an empty folder; the per-user folder holds no file at this
    // point either. The release is needed for the store to look again.
    qputenv("QUILLMARK_DATA_DIR", empty.path().toUtf8());
    TSAAnchorDataStore::Release();
    // The answers are copied while the variable still points at the empty folder, and compared
    // after it is put back. Data() below is therefore asked with the old setting in force, so a
    // second attempt would be able to show itself.
    const bool loaded = TSAAnchorDataStore::Loaded();
    const QString error = TSAAnchorDataStore::LastError();
    const QString name = TSAAnchorDataStore::FileName();
    qputenv("QUILLMARK_DATA_DIR", saved);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(name, empty.path() + QStringLiteral("/Anchors/AnchorData.json"));
    EXPECT_EQ(error, QStringLiteral("AnchorData.json was not found (looked last in \"%1\")").arg(name));
    EXPECT_EQ(TSAAnchorDataStore::Data(), nullptr);  // no new attempt until a release
  }
  // Each file fails for one reason. A single bad code point withholds the whole data set, and
  // faulty placement rules withhold even glyph data that is clean in itself.
  struct Case {
    const char* name;
    QString json;
    QString error;  // after the path
  } cases[] = {
      {"load fails", QStringLiteral("{\"version\": 2}"),
       QStringLiteral(" failed to load: unsupported version 2 (this build reads 1)\r\n")},
      {"one lower-case code point",
       Data(QStringLiteral(R"({"name": "a", "codepoints": ["0061", "00e1"], "anchors": {"top": []}})")),
       QStringLiteral(" loaded with 1 error(s): record 0 (a): codepoint \"00e1\" is not uppercase\r\n")},
      {"placement without rules", Data(QString::fromUtf8(CleanRecord), QStringLiteral("\"placement\": {}")),
       QStringLiteral(": placement rules failed to load: \"placement\" carries no \"rules\" array\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.json);
    TSAAnchorDataStore::Reload();
    EXPECT_FALSE(TSAAnchorDataStore::Loaded());
    EXPECT_EQ(TSAAnchorDataStore::Data(), nullptr);
    EXPECT_EQ(TSAAnchorDataStore::Rules(), nullptr);
    EXPECT_EQ(TSAAnchorDataStore::FileName(), fPath);
    EXPECT_EQ(TSAAnchorDataStore::LastError(), fPath + c.error);
  }
}

TEST_F(AnchorDataStoreTest, RulesAreOptionalAndTheirProblemsUnreported) {
  Write(Data(QString::fromUtf8(CleanRecord)));
  TSAAnchorDataStore::Reload();
  EXPECT_TRUE(TSAAnchorDataStore::Loaded());
  EXPECT_EQ(TSAAnchorDataStore::Rules(), nullptr);
  EXPECT_TRUE(TSAAnchorDataStore::LastError().isEmpty());

  // The 5 is not a rule object: it is left out of the count of 1, and neither Loaded nor LastError
  // shows it. A faulty glyph record, by contrast, makes the store report no data.
  Write(Data(QString::fromUtf8(CleanRecord),
             QStringLiteral(R"("placement": {"rules": [{"id": "r", "role": "side"}, 5]})")));
  TSAAnchorDataStore::Reload();
  EXPECT_TRUE(TSAAnchorDataStore::Loaded());
  ASSERT_NE(TSAAnchorDataStore::Rules(), nullptr);
  EXPECT_EQ(TSAAnchorDataStore::Rules()->RuleCount(), 1);
  EXPECT_TRUE(TSAAnchorDataStore::LastError().isEmpty());

  // "rules": [] is the absence of rules, not an error.
  Write(Data(QString::fromUtf8(CleanRecord), QStringLiteral(R"("placement": {"rules": []})")));
  TSAAnchorDataStore::Reload();
  EXPECT_TRUE(TSAAnchorDataStore::Loaded());
  EXPECT_EQ(TSAAnchorDataStore::Rules(), nullptr);
  EXPECT_TRUE(TSAAnchorDataStore::LastError().isEmpty());
}

TEST_F(AnchorDataStoreTest, LoadsOncePerAttempt) {
  Write(Data(QString::fromUtf8(CleanRecord)));
  // No Reload here, since the fixture has released the store and this first question loads the
  // file.
  const TSAAnchorData* first = TSAAnchorDataStore::Data();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->RecordCount(), 1);
  // A changed file is not read again until the store is told so.
  Write(Data(QString::fromUtf8(CleanRecord) + QStringLiteral(R"(, {"name": "B", "codepoints": ["42"], "anchors": {"top": []}})")));
  // The same pointer and the old count show that the second file, with two records, has not been
  // read.
  EXPECT_EQ(TSAAnchorDataStore::Data(), first);
  EXPECT_EQ(TSAAnchorDataStore::Data()->RecordCount(), 1);
  TSAAnchorDataStore::Reload();
  EXPECT_EQ(TSAAnchorDataStore::Data()->RecordCount(), 2);
  Write(QStringLiteral("[]"));
  TSAAnchorDataStore::Release();
  // Release alone reads nothing; this question starts the load that fails on the array.
  EXPECT_FALSE(TSAAnchorDataStore::Loaded());
  EXPECT_EQ(TSAAnchorDataStore::LastError(), fPath + QStringLiteral(" failed to load: root is not a JSON object\r\n"));
}

TEST_F(AnchorDataStoreTest, ALongListOfProblemsIsCut) {
  QString glyphs = QString::fromUtf8(CleanRecord);
  // Adds the numbers 0 to 24 as records 1 to 25 behind the clean record 0, which makes 25 errors.
  for (int i = 0; i < 25; ++i) glyphs += QStringLiteral(", %1").arg(i);
  Write(Data(glyphs));
  TSAAnchorDataStore::Reload();
  const QString error = TSAAnchorDataStore::LastError();
  EXPECT_TRUE(error.startsWith(fPath + QStringLiteral(" loaded with 25 error(s): record 1 is not an object\r\n")));
  EXPECT_TRUE(error.contains(QStringLiteral("record 20 is not an object\r\n")));
  EXPECT_FALSE(error.contains(QStringLiteral("record 21 ")));
  // Twenty problems are listed, records 1 to 20, and the remaining 25 - 20 = 5 are only counted.
  EXPECT_TRUE(error.endsWith(QStringLiteral("record 20 is not an object\r\nand 5 more\r\n")));
}
