// voltLib, fontTools' VOLT reader, parses every project our VOLT writer
// makes from a real font's layout: a sample of fonts in every run, every
// installed font of the swept packages before a release.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.h"
#include "support/fontfiles.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kVoltParse = QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt/volt_parse.py");

// The font's layout, or the layout the feature file aFea compiles to on it,
// as a project written into aDir; its path (empty when aFea did not compile).
QString WriteProject(const QString& aFont, const QString& aDir, QString& aWarnings, const QString& aFea = QString()) {
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aFont);
  QString name = QFileInfo(aFont).completeBaseName();
  if (!aFea.isEmpty()) {
    QFile source(aFea);
    if (!source.open(QIODevice::ReadOnly)) return QString();
    TOpenTypeCompiler compiler(&doc.FeatureSet());
    compiler.SetFEAPath(aFea);
    compiler.SetFontContainer(&doc);
    std::unique_ptr<TOpenTypeFeatureSet> result;
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, QString::fromUtf8(source.readAll()), result);
    if (compiler.Status() != TCompileStatus::csSucceeded || !result) return QString();
    doc.BeginUpdate();
    doc.FeatureSet().AssignQM14(*result);
    doc.EndUpdate();
    name = QFileInfo(aFea).dir().dirName() + QLatin1Char('_') + QFileInfo(aFea).completeBaseName();
  }
  const QString project = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &doc.FeatureSet(),
                                                                    QString(), QString(), nullptr, &aWarnings);
  const QString path = aDir + QLatin1Char('/') + name + QStringLiteral(".vtp");
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(project.toUtf8());
  return path;
}

// voltLib's verdict per project: "PATH: ok" or what it refused.
QStringList VoltLibVerdicts(const QStringList& aProjects) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{kVoltParse} + aProjects);
  if (!process.waitForStarted(30000)) return {QStringLiteral("<python did not start>")};
  process.waitForFinished(1800000);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class VoltLibReads : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Context-heavy Arabic and Indic layouts, class kerning, cursive and mark
// attachment, ligature carets.
TEST_P(VoltLibReads, TheProjectWrittenFromTheFont) {
  const QString font = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(font)) GTEST_SKIP() << font.toStdString() << " is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString warnings;
  const QString project = WriteProject(font, dir.path(), warnings);
  const QStringList verdicts = VoltLibVerdicts({project});
  ASSERT_EQ(verdicts.size(), 1) << verdicts.join('\n').toStdString();
  EXPECT_EQ(verdicts.first().toStdString(), (project + QStringLiteral(": ok")).toStdString()) << warnings.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, VoltLibReads,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                           "/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf",
                                           "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"),
                         qmtest::FontFileTestName);

// The feature files of the compiler's peer tests, each compiled onto
// NotoSans: their lookups of every kind, contexts, exceptions, cursive
// and mark attachment, ligature carets.
TEST(VoltLibReads, TheProjectsOfTheFeatureFileFixtures) {
  const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(noto)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList projects;
  std::string warnings;
  for (const char* folder : {"peer", "gpos", "aalt"}) {
    const QDir fixtures(QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/") + QLatin1String(folder));
    const QStringList files = fixtures.entryList({QStringLiteral("*.fea")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << folder;
    for (const QString& file : files) {
      QString written;
      const QString project = WriteProject(noto, dir.path(), written, fixtures.filePath(file));
      ASSERT_FALSE(project.isEmpty()) << fixtures.filePath(file).toStdString() << " did not compile";
      projects << project;
      warnings += written.toStdString();
    }
  }
  const QStringList verdicts = VoltLibVerdicts(projects);
  ASSERT_EQ(verdicts.size(), projects.size()) << verdicts.join('\n').toStdString();
  for (qsizetype i = 0; i < projects.size(); ++i)
    EXPECT_EQ(verdicts[i].toStdString(), (projects[i] + QStringLiteral(": ok")).toStdString()) << warnings;
}

// Every installed font of the swept packages, run before a release:
// ctest -L fontsweep. The refused projects are listed, and kept in the test
// output folder, and the sweep goes on.
TEST(VoltLibSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  const qmtest::TSweepShard shard = qmtest::SweepShard(
      qmtest::PackageFonts({"fonts-noto-core", "fonts-dejavu-core", "fonts-liberation2", "fonts-cantarell",
                            "fonts-sil-charis", "fonts-sil-scheherazade"}));
  ASSERT_FALSE(shard.Fonts.isEmpty());
  QStringList failed;
  int checked = 0;
  // In batches, so a sweep cut short still tells what it found and the
  // projects on disk stay few.
  for (qsizetype start = 0; start < shard.Fonts.size(); start += 40) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList projects;
    for (const QString& font : shard.Fonts.mid(start, 40)) {
      QString warnings;
      projects << WriteProject(font, dir.path(), warnings);
    }
    for (const QString& verdict : VoltLibVerdicts(projects)) {
      ++checked;
      std::cout << verdict.toStdString() << std::endl;
      if (verdict.endsWith(QStringLiteral(": ok"))) continue;
      failed << verdict;
      // Kept in the test output folder, to be read where voltLib stopped.
      const QString project = verdict.section(QStringLiteral(".vtp: "), 0, 0) + QStringLiteral(".vtp");
      const QString kept = qmtest::OutputPath(QFileInfo(project).fileName());
      QFile::remove(kept);
      QFile::copy(project, kept);
    }
  }
  EXPECT_EQ(checked, shard.Fonts.size());
  EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
}
