/*
 * Runs the corpus report on a small set of fonts copied into a temporary folder, then checks the
 * text, the pictures and the numeric helpers behind it. The fixed time passed in decides both the
 * report's name and its heading. Sections are found by their "==== " headings, and each position
 * must lie after the one before, which proves that the report keeps the order of the list.
 * ExpectValidSvg serves both the pictures a run leaves on disk and the one built in memory by
 * DeformSvg.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "devtools/devtools.common.h"
#include "devtools/devtools.deformcorpus.h"
#include "devtoolstest.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qm::devtools;

namespace {

// The macro has to be a string literal, because it is joined to the folder text at compile time.
// aName is relative to tests/devtools and has no leading slash.
QString Fixture(const char* aName) {
  return QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/devtools/") + QString::fromLatin1(aName);
}

class DeformCorpus : public qmtest::FontDataSuite {};

// One line, and xmllint (libxml2-utils, installed by the set-up) reads it.
void ExpectValidSvg(const QString& aFile) {
  QFile file(aFile);
  // An ASSERT here leaves only this helper, so a caller that loops over several files still goes
  // on to the next one.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The tag must follow the three mark bytes directly, so an XML declaration or a space before it
  // fails too.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<svg ")) << qPrintable(aFile);
  EXPECT_FALSE(bytes.contains('\n')) << qPrintable(aFile);
  QProcess lint;
  lint.start(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), aFile});
  // False stands for a program that could not be started as well as for one still running after 30
  // seconds; in both cases the exit code below would mean nothing.
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

// The two fonts are renamed on copying, so the report's rows depend on the names in the list and
// not on those of the fixtures.
TEST_F(DeformCorpus, TheReportRunsEveryListedFontAndNamesTheMissingOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("fonts"))));
  ASSERT_TRUE(QFile::copy(Fixture("deform/twomaster.ttf"), dir.filePath(QStringLiteral("fonts/a.ttf"))));
  ASSERT_TRUE(QFile::copy(Fixture("shaping/fonts/mini.ttf"), dir.filePath(QStringLiteral("fonts/one.ttf"))));
  const QString list = dir.filePath(QStringLiteral("corpus.txt"));
  // Besides two fonts that exist, the list has a comment, an empty line, a path with spaces around
  // it and a path to no file. The first two must give no section, the spaces must be trimmed, and
  // the last must still get a section of its own.
  qmtest::WriteFile(list, "# the corpus\nfonts/a.ttf\n\n  fonts/one.ttf  \nfonts/gone.ttf\n");
  const QString report = DeformCorpusReport(list, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  EXPECT_EQ(report, dir.filePath(QStringLiteral("deform-corpus-report-2024-03-05-14_07_09.txt")));
  const QStringList lines = qmtest::ReadToolLines(report);
  const QString text = lines.join(QLatin1Char('\n'));
  ASSERT_GT(lines.size(), 10) << qPrintable(text);
  EXPECT_EQ(lines[0], QStringLiteral("Deform corpus report - 2024-03-05 14:07:09"));
  EXPECT_EQ(lines[1], QStringLiteral("list: ") + list);

  // The two-master font: "II" is made of components and is not run.
  const int a = lines.indexOf(QStringLiteral("==== ") + dir.filePath(QStringLiteral("fonts/a.ttf")));
  // indexOf gives -1 for an absent heading, and the lines[a + 1] below would then read the wrong
  // row.
  ASSERT_GE(a, 0) << qPrintable(text);
  EXPECT_EQ(lines[a + 1], QStringLiteral("  1000 units per em, 2 master(s) used of 2, tolerance 0.50 u"));
  EXPECT_EQ(lines[a + 2], QStringLiteral("  glyph          master run                smp  resMax resMean  smpMax    move  xNew   inv  flip  vBefore   vAfter     ms"));
  EXPECT_TRUE(text.contains(QStringLiteral("  3 glyph(s) run"))) << ".notdef, I and H, not II";
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\n  II  "))));
  const QRegularExpression row(QStringLiteral(
      "^  I              0      90% x, 100%      +\\d+ +\\d+\\.\\d{3} +\\d+\\.\\d{3} +\\d+\\.\\d{3} +\\d+\\.\\d{2} +\\d+ +\\d+ +\\d+ "
      "+\\d+\\.\\d{2} +\\d+\\.\\d{2} +\\d+$"));
  EXPECT_EQ(lines.filter(row).size(), 1) << qPrintable(text);
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^  I              0\\+1    90% x, 100%      cross-master"))).size(), 1)
      << "the cross-master check in the first run only";
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^  I              1      "))).size(), 4) << "both masters, four runs";

  // One master: no cross-master rows.
  const int one = lines.indexOf(QStringLiteral("==== ") + dir.filePath(QStringLiteral("fonts/one.ttf")));
  ASSERT_GT(one, a);
  const int gone = lines.indexOf(QStringLiteral("==== ") + dir.filePath(QStringLiteral("fonts/gone.ttf")));
  ASSERT_GT(gone, one);
  EXPECT_TRUE(lines.mid(one, gone - one).filter(QStringLiteral("cross-master")).isEmpty());
  EXPECT_EQ(lines[gone + 1], QStringLiteral("  not found"));

  const int summary = lines.indexOf(QRegularExpression(QStringLiteral("==== summary \\(.*")));
  ASSERT_GT(summary, gone);
  EXPECT_EQ(lines[summary + 1], QStringLiteral("font                                 glyphs   runs  topo  xNew   inv  flip   res>  resMax resMean  moveMx  xMast ms/glyph"));
  // 24 runs are 3 glyphs x 2 masters x 4 runs. Summary rows follow the list, so a.ttf is at
  // summary + 2 and gone.ttf, the third font, at summary + 4.
  EXPECT_TRUE(lines[summary + 2].startsWith(QStringLiteral("a.ttf                                     3     24 "))) << qPrintable(lines[summary + 2]);
  for (const QFileInfo& svg : QDir(dir.filePath(QStringLiteral("deform-debug"))).entryInfoList({QStringLiteral("*.svg")}))
    ExpectValidSvg(svg.absoluteFilePath());
  EXPECT_EQ(lines[summary + 4], QStringLiteral("gone.ttf                                  0      0     0     0     0     0      0   0.000   0.000    0.00  0.000      0.0"));
}

TEST_F(DeformCorpus, SamplesThatDoNotQualifyGiveZeroThickness) {
  deform::TDeformGlyph empty;
  // With no sample there is nothing to average; both values must come out as 0.00 and not as the
  // result of a division by zero.
  const TStrokeThickness t = MeasureStrokeThickness(empty, empty, deform::TDeformSessionSettings::ForUnitsPerEm(1000), {}, true);
  EXPECT_EQ(t.Samples, 0);
  EXPECT_EQ(FormatInvariant("%8.2f %8.2f", {t.Before, t.After}), QStringLiteral("    0.00     0.00"));
  // Lists of equal length are averaged pair by pair: (80 + 120) / 2 = 100 and (100 + 140) / 2 =
  // 120.
  const deform::TStemPriors p{{80, 100}, {40}};
  const deform::TStemPriors q{{120, 140}, {60, 70}};
  const deform::TStemPriors mean = AverageStemPriors(p, q);
  EXPECT_EQ(mean.Vertical, (std::vector<double>{100, 120}));
  EXPECT_EQ(mean.Horizontal, (std::vector<double>{40, 60, 70})) << "lists of two lengths are put one after the other";
}

TEST_F(DeformCorpus, APictureIsOneLineOfValidSvg) {
  // The group's scale(1,-1) turns the y axis up, so points are written in font coordinates without
  // a change of sign: 12.34, -5 becomes cx 12.3, cy -5.0 with one decimal.
  const QString svg = DeformSvg(1000, {QStringLiteral("<path fill=\"none\" stroke=\"#999\" stroke-width=\"2\" d=\"M0 0L10 0Z\"/>")},
                                {deform::TDPoint{12.34, -5}});
  EXPECT_FALSE(svg.contains(QLatin1Char('\n')));
  EXPECT_TRUE(svg.startsWith(QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-200 -1250 2000 2000\" width=\"1200\" height=\"1200\"><g "
      "transform=\"scale(1,-1)\">")));
  EXPECT_TRUE(svg.endsWith(QStringLiteral(
      "<circle cx=\"12.3\" cy=\"-5.0\" r=\"14\" fill=\"none\" stroke=\"#e00\" stroke-width=\"4\"/></g></svg>")));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("p.svg"));
  // DeformSvg returns the text without a byte-order mark, and ExpectValidSvg demands one, so it is
  // put in front here.
  qmtest::WriteFile(file, QByteArray("\xEF\xBB\xBF") + svg.toUtf8());
  ExpectValidSvg(file);
}

}  // namespace
