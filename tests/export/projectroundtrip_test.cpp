// A font saved as a project and opened again exports as it did before the
// save, byte for byte: whatever the document holds and the export writes
// must survive the project file. Opened as a fresh user opens a font and
// exported with the plain options, in its own outline format.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectfile.h"
#include "export/exportoptions.h"
#include "export/exporttestsupport.h"
#include "foundation/applicationsettings.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// Tag -> bytes of each table of an sfnt; empty for what is not one.
QMap<QByteArray, QByteArray> Tables(const QByteArray& aFont) {
  QMap<QByteArray, QByteArray> tables;
  const auto be = [&](qsizetype at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | uint8_t(aFont.at(at + i));
    return value;
  };
  if (aFont.size() < 12) return tables;
  const uint32_t count = be(4, 2);
  if (aFont.size() < 12 + 16 * qsizetype(count)) return tables;
  for (uint32_t i = 0; i < count; ++i) {
    const qsizetype entry = 12 + 16 * qsizetype(i);
    tables.insert(aFont.mid(entry, 4), aFont.mid(be(entry + 8, 4), be(entry + 12, 4)));
  }
  return tables;
}

// The tags whose tables differ, or are in only one of the fonts.
QStringList DifferingTables(const QByteArray& aBefore, const QByteArray& aAfter) {
  const auto before = Tables(aBefore), after = Tables(aAfter);
  QStringList tags;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (after.value(it.key()) != it.value()) tags << QString::fromLatin1(it.key());
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!before.contains(it.key())) tags << QString::fromLatin1(it.key());
  return tags;
}

struct TRoundTripCase {
  const char* Path;  // absolute, or a fixture's path below tests/fixtures/
};

const TRoundTripCase kRoundTripCases[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"},
    {"/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf"},
    {"/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf"},
    {"variable/stataxes.ttf"},
    {"variable/manyaxes.ttf"},
    {"variable/cff2composite.otf"},
};

QString CasePath(const TRoundTripCase& aCase) {
  const QString path = QString::fromLatin1(aCase.Path);
  return path.startsWith(QLatin1Char('/')) ? path : qmtest::FixturePath(path);
}

QByteArray ExportProject(TFontContainer& aDoc, bool aAsCFF) {
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aAsCFF;
  return qmtest::ExportToBytes(aDoc, options);
}

// What changed between the export before a project save and the one after
// the reopen: the differing tables, the project's warnings, or why the
// round trip failed; empty when the exports are equal byte for byte.
QStringList RoundTrip(const QString& aSource) {
  QStringList problems;
  try {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("font.qmp"));
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames =
        AppSettings().FontOpenFriendlyGlyphNames ? TFixGlyphNames::fgnAlways : TFixGlyphNames::fgnAuto;
    importer.ImportFromFile(aSource);
    const bool asCFF = importer.FontWasCFF();
    const QByteArray before = ExportProject(doc, asCFF);
    {
      TQuillmarkProject project;
      project.SetFontContainer(&doc);
      project.SetFileName(file);
      project.SaveToFile();
    }
    TFontContainer reopened;
    TQuillmarkProject project;
    project.SetFontContainer(&reopened);
    project.SetFileName(file);
    project.LoadFromFile();
    problems << project.Warnings();
    const QByteArray after = ExportProject(reopened, asCFF);
    if (before != after) {
      const QString name = qmtest::TestNameFromPath(aSource).c_str();
      qmtest::WriteFile(qmtest::TestOutputPath(name + QStringLiteral(".before.ttf")), before);
      qmtest::WriteFile(qmtest::TestOutputPath(name + QStringLiteral(".after.ttf")), after);
      const QStringList tables = DifferingTables(before, after);
      problems << (tables.isEmpty() ? QStringLiteral("the exports differ") : QStringLiteral("tables differ: ") + tables.join(QLatin1Char(' ')));
    }
  } catch (const Exception& e) {
    problems << QStringLiteral("raised: ") + e.Message();
  } catch (const std::exception& e) {
    problems << QStringLiteral("raised: ") + QString::fromLocal8Bit(e.what());
  }
  return problems;
}

class ProjectRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(CasePath(GetParam()))) GTEST_SKIP() << "font not installed";
  }
  qmtest::TReferenceData fReferenceData;
  qmtest::TFreshUserSettings fFreshUser;
};

std::string CaseName(const ::testing::TestParamInfo<TRoundTripCase>& aInfo) {
  return qmtest::TestNameFromPath(QString::fromLatin1(aInfo.param.Path));
}

}  // namespace

TEST_P(ProjectRoundTrip, ExportsAsBeforeTheSave) { EXPECT_EQ(RoundTrip(CasePath(GetParam())), QStringList()); }

INSTANTIATE_TEST_SUITE_P(Fonts, ProjectRoundTrip, ::testing::ValuesIn(kRoundTripCases), CaseName);

// Every installed font, run before a release: ctest -L fontsweep (its shards
// side by side). Each font's result is printed as it comes.
TEST(ProjectRoundTripSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  qmtest::TReferenceData referenceData;
  qmtest::TFreshUserSettings freshUser;
  const qmtest::TSweepShard shard = qmtest::SweepShard(qmtest::InstalledFontFiles());
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList failed;
  for (const QString& path : shard.Fonts) {
    const QStringList problems = RoundTrip(path);
    std::cout << "[sweep] " << path.toStdString() << (problems.isEmpty() ? ": ok" : ": FAILED\n  ")
              << problems.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    if (!problems.isEmpty()) failed << path;
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.size() << " of " << shard.Fonts.size() << " fonts:\n"
                                << failed.join(QLatin1Char('\n')).toStdString();
}

// ---- projects of the format before the side data ----------------------------

namespace {

const QString kOldFormatFont = QStringLiteral("project/small.ttf");
const QString kOldFormatProject = QStringLiteral("project/oldformat.qmp");

QByteArray FontBlockOfFile(const QString& aPath) {
  TQuillmarkProjectFile file;
  EXPECT_TRUE(file.LoadFromFile(aPath));
  TStream* block = file.GetStream(TBlockTagRec("FONT"));
  EXPECT_NE(block, nullptr);
  const QByteArray bytes = block ? block->ReadAll() : QByteArray();
  file.Close();
  return bytes;
}

}  // namespace

// Wrote the committed fixture once, with the code before the side data was
// stored; kept so the way it was made stays on record. Runs only when asked.
TEST(ProjectFormat, WriteOldFormatFixture) {
  if (!std::getenv("QM_WRITE_PROJECT_FIXTURE")) GTEST_SKIP() << "set QM_WRITE_PROJECT_FIXTURE=1 to rewrite";
  qmtest::TReferenceData referenceData;
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(qmtest::FixturePath(kOldFormatFont));
  TQuillmarkProject project;
  project.SetFontContainer(&doc);
  project.SetFileName(qmtest::FixturePath(kOldFormatProject));
  ASSERT_TRUE(project.SaveToFile());
}

// A project the older format wrote opens, and reading it gives the document
// that format held: saved again, its FONT block has the same bytes.
TEST(ProjectFormat, AnOldFormatProjectOpensAsItWasWritten) {
  qmtest::TReferenceData referenceData;
  const QString path = qmtest::FixturePath(kOldFormatProject);
  ASSERT_TRUE(QFileInfo::exists(path));
  const QByteArray written = FontBlockOfFile(path);
  ASSERT_FALSE(written.isEmpty());

  TFontContainer doc;
  TQuillmarkProject project;
  project.SetFontContainer(&doc);
  project.SetFileName(path);
  project.LoadFromFile();
  EXPECT_TRUE(project.Warnings().isEmpty()) << project.Warnings().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(project.State(), TQMProjectState::psSavedProject);
  EXPECT_GT(doc.Count(), 20);
  EXPECT_TRUE(qmtest::FontBlockBytes(doc) == written);
}
