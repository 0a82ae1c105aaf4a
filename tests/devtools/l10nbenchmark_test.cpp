/*
 * Runs the localization benchmark on tiny language files and checks which rows its CSV file holds,
 * in which order, leaving the timings alone. Cases reduces each row to case, detail and run
 * number, so that the sequence of steps can be compared as a list. The tests differ in what the
 * last argument gives: no folder, a folder with translations.json, or a folder without it. All of
 * them work on the one TLocalizationManager instance, which the fixture resets after each test.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "devtools/devtools.l10nbenchmark.h"
#include "devtoolstest.h"
#include "platform/localization.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qm::devtools;

namespace {

// The cases and details of the rows, without the timings.
QStringList Cases(const QStringList& aCsv) {
  // The heading row is skipped. "Quillmark Localization;context;languages
  // requested;0;2.0000;count" becomes "context/languages requested/0"; value() gives an empty
  // string for a field that a short row lacks, so such a row shows up as a difference and not as a
  // crash.
  QStringList cases;
  for (const QString& row : aCsv.mid(1)) {
    const QStringList f = row.split(QLatin1Char(';'));
    cases << f.value(1) + QLatin1Char('/') + f.value(2) + QLatin1Char('/') + f.value(3);
  }
  return cases;
}

// Both folders are members, so they are deleted only after TearDown has run, when the manager no
// longer points into fLanguages.
class L10nBenchmark : public ::testing::Test {
 protected:
  void SetUp() override {
    qmtest::WriteFile(fLanguages.filePath(QStringLiteral("de.json")), R"({"texts": {"a": "A-de"}})");
    qmtest::WriteFile(fLanguages.filePath(QStringLiteral("nl.json")), R"({"texts": {"a": "A-nl"}})");
  }
  void TearDown() override {
    // The manager outlives the test; without this, later tests in the same process would start
    // with this folder and language.
    TLocalizationManager::Instance().SetLanguagesFolder(QString());
    TLocalizationManager::Instance().SetLanguage(QStringLiteral("en"));
  }
  QTemporaryDir fLanguages, fOut;
};

TEST_F(L10nBenchmark, WithoutTranslationsJsonThereAreNoJsonRows) {
  const QString file = fOut.filePath(QStringLiteral("bench.csv"));
  // Two languages and two runs; the empty last argument leaves the JSON part out altogether.
  RunL10nBenchmark(L10nBench(), file, fLanguages.path(), {QStringLiteral("de"), QStringLiteral("nl")}, 2, QString());
  bool bom = false;
  const QStringList csv = qmtest::ReadToolLines(file, &bom);
  EXPECT_TRUE(bom);
  ASSERT_FALSE(csv.isEmpty());
  EXPECT_EQ(csv[0], QStringLiteral("engine;case;detail;run;value;unit"));
  // Run number 0 marks rows written once for the whole benchmark; each run adds seven rows of its
  // own. With two runs that makes 2 + 2 x 7 + 2 = 18 rows.
  EXPECT_EQ(Cases(csv),
            (QStringList{"context/languages requested/0", "memory/allocated before/0", "discover/make languages known/1",
                         "discover/languages found/1", "switch/de/1", "switch same/de/1", "switch/nl/1", "switch same/nl/1",
                         "relocalize/all open forms/1", "discover/make languages known/2", "discover/languages found/2",
                         "switch/de/2", "switch same/de/2", "switch/nl/2", "switch same/nl/2",
                         "relocalize/all open forms/2", "memory/allocated after/0", "context/sink/0"}));
  // Two languages are asked for but three are found, because English counts without having a file.
  EXPECT_EQ(csv[1], QStringLiteral("Quillmark Localization;context;languages requested;0;2.0000;count"));
  EXPECT_EQ(csv[4], QStringLiteral("Quillmark Localization;discover;languages found;1;3.0000;count"))
      << "de, nl and English";
  EXPECT_EQ(csv.last(), QStringLiteral("Quillmark Localization;context;sink;0;0.0000;ignore"));
}

TEST_F(L10nBenchmark, TheCombinedFileIsLoadedAndItsLanguagesSwitchedTo) {
  QTemporaryDir json;
  // The text for "a" differs from the one in de.json, so the lookup at the end of the test shows
  // which source is in use. Two of the three languages have no texts and are counted all the same.
  qmtest::WriteFile(json.filePath(QStringLiteral("translations.json")),
                    R"({"de": {"texts": {"a": "A-json"}}, "nl": {"texts": {}}, "ja": {"texts": {}}})");
  const QString file = fOut.filePath(QStringLiteral("bench.csv"));
  RunL10nBenchmark(L10nBench(), file, fLanguages.path(), {QStringLiteral("de")}, 1, json.path());
  const QStringList cases = Cases(qmtest::ReadToolLines(file));
  const QStringList tail = cases.mid(cases.indexOf(QStringLiteral("memory/allocated after/0")));
  EXPECT_EQ(tail, (QStringList{"memory/allocated after/0", "json/load translations.json/1", "json/languages found/1",
                               "json switch/de/1", "json switch same/de/1", "memory/allocated after json/0",
                               "context/sink/0"}));
  const QStringList csv = qmtest::ReadToolLines(file);
  EXPECT_TRUE(csv.contains(QStringLiteral("Quillmark Localization;json;languages found;1;3.0000;count")));
  // The JSON part loads other texts into the shared manager. "A-json" here would mean that the
  // benchmark had not gone back to the folder of language files.
  ASSERT_TRUE(TLocalizationManager::Instance().SetLanguage(QStringLiteral("de")));
  EXPECT_EQ(TLocalizationManager::Instance().Text(QStringLiteral("a")), QStringLiteral("A-de"))
      << "the language files are in force again";
}

TEST_F(L10nBenchmark, AnUnreadableCombinedFileEndsTheJsonRunsAtOnce) {
  QTemporaryDir json;
  const QString file = fOut.filePath(QStringLiteral("bench.csv"));
  // The folder exists but is empty. Three runs are asked for, yet only run 1 appears: its load and
  // count rows are written, no switch rows follow, and the closing rows still come.
  RunL10nBenchmark(L10nBench(), file, fLanguages.path(), {QStringLiteral("de")}, 3, json.path());
  const QStringList cases = Cases(qmtest::ReadToolLines(file));
  const QStringList tail = cases.mid(cases.indexOf(QStringLiteral("memory/allocated after/0")));
  EXPECT_EQ(tail, (QStringList{"memory/allocated after/0", "json/load translations.json/1", "json/languages found/1",
                               "memory/allocated after json/0", "context/sink/0"}));
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator keeps no glibc statistics: unknown.
  EXPECT_EQ(AllocatedBytes(), -1);
#else
  EXPECT_GT(AllocatedBytes(), 0);
#endif
}

}  // namespace
