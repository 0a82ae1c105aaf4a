/*
 * Checks the stems report by writing a font list into a temporary folder, running
 * WriteStemsCorpusReport on it and reading the resulting text file back. Sections are found by the
 * start of their heading, and the lines after it are then checked by position or by content. Load
 * times and dates vary between runs, so those lines are matched only by their fixed parts or by a
 * pattern. The tests that load fonts use a fixture class that supplies the reference data, while
 * the frame and nearest-peak tests do without it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/stemscorpusreport.h"
#include "metrics/stems.font.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The newline that ends the file would add an empty last piece, which is removed so that the size
// is the true line count. Blank lines inside stay: "a\n\nb\n" gives "a", "" and "b". A file that
// cannot be opened fails the expectation and gives an empty list.
QStringList ReadLines(const QString& aPath) {
  QFile file(aPath);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The file name is fixed, so a second call with the same folder replaces the first list. The QFile
// is closed on return, which puts the text on disk before the report reads it.
QString WriteList(const QTemporaryDir& aDir, const QString& aText) {
  const QString path = aDir.filePath(QStringLiteral("corpus.txt"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aText.toUtf8());
  return path;
}

// The lines after the first one that starts with aStart.
QStringList After(const QStringList& aLines, const QString& aStart) {
  for (int i = 0; i < aLines.size(); ++i)
    if (aLines[i].startsWith(aStart)) return aLines.mid(i + 1);
  // An empty result means either that no line matched or that the match was the last line, so
  // callers check it before they index into it.
  return {};
}

TEST(StemsCorpusReport, AListOfOnlyCommentsGivesTheFrame) {
  QTemporaryDir dir;
  // Four kinds of line that name no font: a comment, an empty line, one of spaces only and an
  // indented comment.
  const QString list = WriteList(dir, QStringLiteral("# fonts to check\n\n   \n  # indented comment\n"));
  const QString report = WriteStemsCorpusReport(list);
  // The report is written next to the list, not into the current folder.
  EXPECT_EQ(QFileInfo(report).absolutePath(), QFileInfo(list).absolutePath());
  EXPECT_TRUE(QFileInfo(report).fileName().contains(
      QRegularExpression(QStringLiteral("^stems-corpus-report-\\d{4}-\\d\\d-\\d\\d-\\d\\d_\\d\\d_\\d\\d\\.txt$"))))
      << qPrintable(report);
  const QStringList lines = ReadLines(report);
  // The frame is the title, the list's path, a blank line, the summary heading and the column
  // titles. The assert guards the indexing below.
  ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join('\n'));
  EXPECT_TRUE(lines[0].contains(QRegularExpression(
      QStringLiteral("^Stems corpus report - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
  EXPECT_EQ(lines[1], QStringLiteral("list: ") + list);
  EXPECT_TRUE(lines[2].isEmpty());
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("==== summary (")));
  EXPECT_TRUE(lines[3].endsWith(
      QStringLiteral(" ms) - standard stems, authored vs detected; deltas in per mille of the em")));
  // A negative width pads on the right and a positive one on the left, so "font" fills 40 columns
  // from the left edge while "auth V" gets two spaces in front to make 8.
  EXPECT_EQ(lines[4], QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                          .arg(QStringLiteral("font"), -40)
                          .arg(QStringLiteral("master"), -24)
                          .arg(QStringLiteral("auth V"), 8)
                          .arg(QStringLiteral("det V"), 8)
                          .arg(QStringLiteral("dV"), 8)
                          .arg(QStringLiteral("auth H"), 8)
                          .arg(QStringLiteral("det H"), 8)
                          .arg(QStringLiteral("dH"), 8));
}

// Glyph scripts and categories come from the reference data.
class StemsCorpusReportFonts : public qmtest::FontDataSuite {};

TEST_F(StemsCorpusReportFonts, FontsWithAndWithoutStemsAndMissingOnes) {
  const QString cantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  if (!QFile::exists(cantarell)) GTEST_SKIP() << "fonts-cantarell is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fonts")));
  ASSERT_TRUE(QFile::copy(qmtest::FixturePath(QStringLiteral("metrics/stems.ttf")),
                          dir.filePath(QStringLiteral("fonts/stems.ttf"))));
  // The list mixes a comment, a blank line, a relative path with spaces around it, an absolute
  // path and a file that does not exist, so one run covers them all.
  const QString list = WriteList(dir, QStringLiteral("# corpus\n\n  fonts/stems.ttf  \n%1\nmissing.otf\n").arg(cantarell));
  const QStringList lines = ReadLines(WriteStemsCorpusReport(list));
  const QString text = lines.join(QLatin1Char('\n'));

  // The relative path is taken from the list's folder.
  const QStringList fixture = After(lines, QStringLiteral("==== ") + dir.filePath(QStringLiteral("fonts/stems.ttf")));
  ASSERT_FALSE(fixture.isEmpty()) << qPrintable(text);
  EXPECT_TRUE(fixture[0].startsWith(QStringLiteral("  load "))) << qPrintable(fixture[0]);
  // The load time stands between the two checked parts and is left open.
  EXPECT_TRUE(fixture[0].endsWith(QStringLiteral(" ms, 1000 units per em, 27 glyphs"))) << qPrintable(fixture[0]);
  EXPECT_EQ(fixture[1], QStringLiteral("  1 primary master(s)"));
  EXPECT_EQ(fixture[2], QStringLiteral("  authored stems: none"));
  EXPECT_TRUE(fixture.contains(QStringLiteral("  -- master Regular (default), frame 0 deg")));
  EXPECT_TRUE(fixture.contains(QStringLiteral("     V font-wide: 23 glyphs, 51 pairs, 2 peak(s)")));
  // The peak keeps its fraction, 80.5, while the stem detected from this font is given as the
  // whole number 80.
  EXPECT_TRUE(fixture.contains(QStringLiteral("            80.5   55.1%  standard"))) << qPrintable(text);
  EXPECT_TRUE(fixture.contains(QStringLiteral("     detected Vertical vStem0 = 80 (standard)")));
  EXPECT_TRUE(fixture.contains(QStringLiteral("  detector log:")));

  const QStringList cff = After(lines, QStringLiteral("==== ") + cantarell);
  ASSERT_FALSE(cff.isEmpty());
  EXPECT_TRUE(cff[2].startsWith(QStringLiteral("  authored stems: "))) << qPrintable(cff[2]);
  // The prefix check above would also accept "none", so this second check is what shows that stems
  // were found.
  EXPECT_NE(cff[2], QStringLiteral("  authored stems: none"));
  // Cantarell's Private DICT gives StdVW 70.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n      Regular +70\\n")))) << qPrintable(text);
  // The stem's name and the measured peak are left open; only the authored value of 70 is fixed.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("     authored Vertical \\S* = 70  nearest peak [0-9.]+ "))))
      << qPrintable(text);

  const QStringList missing = After(lines, QStringLiteral("==== ") + dir.filePath(QStringLiteral("missing.otf")));
  ASSERT_FALSE(missing.isEmpty());
  // A missing file gets a section of its own and does not stop the run, since the summary is still
  // written.
  EXPECT_EQ(missing[0], QStringLiteral("  not found"));

  // At most six font-wide peaks are listed for each axis.
  for (int i = 0; i < lines.size(); ++i) {
    if (!lines[i].contains(QStringLiteral(" font-wide: "))) continue;
    int listed = 0;
    // Peak rows are known by an indent of at least eight spaces and a percent sign. The count
    // stops at the first line without both, so later rows of the same shape are not added.
    for (int k = i + 1; k < lines.size() && lines[k].startsWith(QStringLiteral("        ")) &&
                        lines[k].contains(QLatin1Char('%'));
         ++k)
      ++listed;
    // The third comma-separated field holds the count: "23 glyphs, 51 pairs, 2 peak(s)" gives "2
    // peak(s)", then "2". With 2 peaks two rows are expected, with 10 only six.
    const int peaks = lines[i].section(QStringLiteral(", "), 2).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_EQ(listed, std::min(peaks, 6)) << qPrintable(lines[i]);
  }

  const QStringList summary = After(lines, QStringLiteral("==== summary"));
  // The column titles and two font rows: the missing font gets no row.
  ASSERT_EQ(summary.size(), 3) << qPrintable(text);
  const QStringList fixtureRow = summary[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Eight columns give only six pieces, because SkipEmptyParts drops the padding and any column
  // left blank. The 80 is the detected vertical stem checked above.
  EXPECT_EQ(fixtureRow, (QStringList{"stems.ttf", "Regular", "-", "80", "-", "70"})) << qPrintable(summary[1]);
  EXPECT_TRUE(summary[2].startsWith(QStringLiteral("Cantarell-Regular.otf"))) << qPrintable(summary[2]);
}

TEST_F(StemsCorpusReportFonts, AtMostSixFontWidePeaksAreListed) {
  QTemporaryDir dir;
  const QString list =
      WriteList(dir, qmtest::FixturePath(QStringLiteral("metrics/manypeaks.ttf")) + QLatin1Char('\n'));
  const QStringList lines = After(ReadLines(WriteStemsCorpusReport(list)), QStringLiteral("     V font-wide: "));
  // Six peak rows and the line after them are indexed below.
  ASSERT_GE(lines.size(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].endsWith(QStringLiteral("%  standard")) ||
                                          lines[i].endsWith(QStringLiteral("%  secondary"))) << qPrintable(lines[i]);
  // The H heading directly after six rows proves that no seventh V peak was listed.
  EXPECT_TRUE(lines[6].startsWith(QStringLiteral("     H font-wide: "))) << qPrintable(lines[6]);
  // After drops the matching line itself, so the whole report is needed to see the heading. Its 10
  // peaks show that the limit shortens the listing and not the count.
  const QStringList all = ReadLines(WriteStemsCorpusReport(list));
  EXPECT_TRUE(all.contains(QStringLiteral("     V font-wide: 10 glyphs, 10 pairs, 10 peak(s)")))
      << qPrintable(all.join(QLatin1Char('\n')));
}

TEST(StemsCorpusReport, NearestPeak) {
  TStemPeaks peaks;
  TStemPeak none;
  // With no peaks there is nothing to choose, and the function says so by returning false.
  EXPECT_FALSE(NearestStemPeak(peaks, 80, none));
  // The widths are deliberately out of order, so the search has to compare distances. From 80 they
  // are 10, 4, 4 and 10.
  for (double w : {70.0, 84.0, 76.0, 90.0}) {
    TStemPeak p;
    p.Width = w;
    peaks << p;
  }
  TStemPeak found;
  ASSERT_TRUE(NearestStemPeak(peaks, 80, found));
  EXPECT_EQ(found.Width, 84);  // 84 and 76 are both 4 away: the first wins
  // A width beyond every peak still finds one: 90 is the closest to 100, at a distance of 10.
  ASSERT_TRUE(NearestStemPeak(peaks, 100, found));
  EXPECT_EQ(found.Width, 90);
}

}  // namespace
