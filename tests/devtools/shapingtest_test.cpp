/*
 * Tests the tool that shapes the lines of a corpus and compares the glyphs with the expected ones.
 * The notation tests cover the parts on their own: how glyphs are written, options and code points
 * read, and results counted. The menu test checks which sets are offered for a given folder. The
 * run tests execute whole sets into a temporary folder, giving one .qm.tsv table for each .tests
 * file and a summary.txt, and then follow the same counts from the rows through the set totals to
 * the grand total.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "devtools/devtools.menus.h"
#include "devtools/devtools.shapingtest.h"
#include "devtoolstest.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qm::devtools;

namespace {

QString Corpus() { return QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/devtools/shaping"); }

// These strings are compared with the expected field of the corpus as text, so a different sign,
// separator or rounding would turn a correct shaping result into a failure.
TEST(ShapingTestNotation, GlyphsOptionsAndCodePointsReadAsTheCorpusWritesThem) {
  // The arguments are glyph, x offset, y offset and advance. A zero offset is left out, while the
  // advance is written even when it is 0.
  EXPECT_EQ(FormatGlyph(QStringLiteral("12"), 0, 0, 600), QStringLiteral("12+600"));
  EXPECT_EQ(FormatGlyph(QStringLiteral("12"), -30, 5, 0), QStringLiteral("12@-30,5+0"));
  // Rounding comes before the test for a zero offset: 0.5 and -0.5 both become 0, so no "@" part
  // is written, and 2.5 becomes 2.
  EXPECT_EQ(FormatGlyph(QStringLiteral("a"), 0.5, -0.5, 2.5), QStringLiteral("a+2")) << "halves go to even";

  // Only switching a feature on for the whole text is supported. Switching it off or limiting it
  // to a range is refused, with the setting quoted exactly, as the reason ends up in the status
  // column.
  const struct {
    const char* Options;
    bool Ok;
    const char* Reason;
  } options[] = {
      {"--features=+liga=1", true, ""},
      {"--no-glyph-names --no-clusters --font-funcs=ot", true, ""},
      {"--features=-liga", false, "unsupported feature setting -liga"},
      {"--features=liga=0", false, "unsupported feature setting liga=0"},
      {"--features=kern[3:5]", false, "unsupported feature setting kern[3:5]"},
      {"--shaper=ot", false, "unsupported option --shaper=ot"},
  };
  for (const auto& o : options) {
    // Declared inside the loop, so neither a tag nor a reason can carry over from the row before.
    TOpenTypeFeatureTagRecList tags;
    QString reason;
    EXPECT_EQ(ParseOptions(QString::fromLatin1(o.Options), tags, reason), o.Ok) << o.Options;
    EXPECT_EQ(reason, QString::fromLatin1(o.Reason)) << o.Options;
  }
  TOpenTypeFeatureTagRecList tags;
  QString reason;
  // A bare tag means the same as +tag=1, and the order of the list is kept.
  ASSERT_TRUE(ParseOptions(QStringLiteral("--features=+liga=1,smcp"), tags, reason));
  ASSERT_EQ(tags.Count(), 2);
  EXPECT_EQ(FeatureTagToString(tags.Items(0)), QStringLiteral("liga"));
  EXPECT_EQ(FeatureTagToString(tags.Items(1)), QStringLiteral("smcp"));

  std::vector<int32_t> codepoints;
  // Comma and space both separate, the prefix may be missing or in lower case, and the digits are
  // always hexadecimal: 66 is 0x66, not sixty-six.
  EXPECT_TRUE(ParseCodepoints(QStringLiteral("U+0041, u+1F600,66"), codepoints));
  EXPECT_EQ(codepoints, (std::vector<int32_t>{0x41, 0x1F600, 0x66}));
  // Text without a single code point counts as a failure, just like bad digits, so an empty field
  // cannot pass as an empty string to be shaped.
  EXPECT_FALSE(ParseCodepoints(QStringLiteral("U+ZZ"), codepoints));
  EXPECT_FALSE(ParseCodepoints(QString(), codepoints));
  EXPECT_FALSE(ParseCodepoints(QStringLiteral(",,"), codepoints));
}

TEST(ShapingTestNotation, TheTallyCountsDecidedLinesOnlyInTheRate) {
  TShapingTally tally;
  // Nothing has been decided yet, so a dash stands in place of a division by zero.
  EXPECT_EQ(tally.ToString(), QStringLiteral("lines 0  pass 0  fail 0  skip 0  error 0  pass rate -"));
  tally.Lines = 4;
  tally.Pass = 3;
  tally.Fail = 1;
  EXPECT_EQ(tally.ToString(), QStringLiteral("lines 4  pass 3  fail 1  skip 0  error 0  pass rate 75.00 %"));
  // Two more lines, one skipped and one in error, raise the line count to 6 but leave the rate at
  // 3 / (3 + 1) = 75 %.
  TShapingTally more;
  more.Lines = 2;
  more.Skip = 1;
  more.Error = 1;
  tally.Add(more);
  EXPECT_EQ(tally.ToString(), QStringLiteral("lines 6  pass 3  fail 1  skip 1  error 1  pass rate 75.00 %"));
  // Sets are numbered from 0 in the order A, B, C, L, N, T, U. The letter is case-sensitive, and
  // -1 means no such set.
  EXPECT_EQ(SetIndex(QLatin1Char('U')), 6);
  EXPECT_EQ(SetIndex(QLatin1Char('u')), -1);
  EXPECT_EQ(ScriptTagLabel(ScriptTag("latn")), QStringLiteral("latn"));
  // A tag whose bytes are not printable is shown as "$" and eight hex digits, which keeps control
  // characters out of the table.
  EXPECT_EQ(ScriptTagLabel(TOpenTypeScriptTag::FromSignature(0x01020304u)), QStringLiteral("$01020304"));
}

// The menu is filled as it opens: "Run All Sets" needs the corpus folder, a
// set's item its own folder below it (set U runs set T's folder).
TEST(ShapingTestMenu, ASetWhoseFolderIsMissingIsDisabled) {
  QTemporaryDir corpus;
  ASSERT_TRUE(QDir().mkpath(corpus.filePath(QStringLiteral("L"))));
  ASSERT_TRUE(QDir().mkpath(corpus.filePath(QStringLiteral("T"))));
  QMenu parent;
  TShapingTestDevTools tools(nullptr, &parent);
  QMenu& menu = *tools.Menu();
  // Reads the menu at the moment of the call, so it can be used again after each refill;
  // separators have no text worth comparing and are left out.
  const auto enabled = [&menu] {
    QStringList items;
    for (QAction* action : menu.actions())
      if (!action->isSeparator())
        items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return items;
  };
  tools.CorpusFolder = corpus.path();
  // Emitting the signal by hand fills the menu without opening it. The folder must be set first,
  // because that is when it is looked at.
  emit menu.aboutToShow();
  EXPECT_EQ(enabled(),
            (QStringList{QStringLiteral("Run All Sets"), QStringLiteral("Set A: HarfBuzz Indic tests (off)"),
                         QStringLiteral("Set B: Noto Indic word lists (off)"),
                         QStringLiteral("Set C: Indic edge cases (off)"), QStringLiteral("Set L: Latin control"),
                         QStringLiteral("Set N: Non-Indic baseline (off)"),
                         QStringLiteral("Set T: HarfBuzz lookup tests (AOTS)"),
                         QStringLiteral("Set U: AOTS through the shaper stages")}));
  tools.CorpusFolder = corpus.filePath(QStringLiteral("missing"));
  // The second filling has to replace the first: items left over from before would still be
  // enabled and would fail the check.
  emit menu.aboutToShow();
  for (const QString& item : enabled()) EXPECT_TRUE(item.endsWith(QStringLiteral(" (off)"))) << item.toStdString();
}

class ShapingTestRun : public qmtest::FontDataSuite {};

TEST_F(ShapingTestRun, TheCorpusAgreesWithHarfBuzzAndEveryStatusIsWritten) {
  QTemporaryDir corpus;
  // The committed set L, and a set C of lines that cannot be shaped.
  ASSERT_TRUE(QDir().mkpath(corpus.filePath(QStringLiteral("L"))));
  // The test lines name their font as ../fonts/mini.ttf, relative to their own file, so the fonts
  // folder has to lie beside the set folders.
  ASSERT_TRUE(QDir().mkpath(corpus.filePath(QStringLiteral("fonts"))));
  ASSERT_TRUE(QFile::copy(Corpus() + QStringLiteral("/L/latin.tests"), corpus.filePath(QStringLiteral("L/latin.tests"))));
  ASSERT_TRUE(QFile::copy(Corpus() + QStringLiteral("/fonts/mini.ttf"), corpus.filePath(QStringLiteral("fonts/mini.ttf"))));
  ASSERT_TRUE(QDir().mkpath(corpus.filePath(QStringLiteral("C"))));
  // Seven test lines with numbers 1, 4, 5, 6, 7, 8 and 9, as the empty line and the comment are
  // counted but not run. The font that does not exist is named twice, for the check further down
  // that it is listed once.
  qmtest::WriteFile(corpus.filePath(QStringLiteral("C/bad.tests")),
                    QByteArray("../fonts/mini.ttf;--features=-liga;U+0041;[1+600]\n"
                               "\n"
                               "# a comment\n"
                               "../fonts/mini.ttf;--shaper=ot;U+0041;[1+600]\n"
                               "../fonts/mini.ttf;;U+ZZ;[1+600]\n"
                               "../fonts/mini.ttf;;;[1+600]\n"
                               "../fonts/missing.ttf;;U+0041;[1+600]\n"
                               "../fonts/missing.ttf;;U+0056;[2+600]\n"
                               "only;three;fields\n"));
  QTemporaryDir run;
  TShapingTest test(corpus.path(), run.path());
  int checks = 0;
  test.CheckAbort = [&] { ++checks; };
  // The folder for set A was not made. The letters also give the order of the sets, and L comes
  // before C here although it comes later in the menu.
  test.Execute(QStringLiteral("LCA"));
  // Four lines of set L and seven of set C; set A adds none.
  EXPECT_EQ(checks, 11) << "once per test line";

  const QStringList latin = qmtest::ReadToolLines(run.filePath(QStringLiteral("L/latin.qm.tsv")));
  ASSERT_EQ(latin.size(), 5) << qPrintable(latin.join('\n'));
  EXPECT_EQ(latin[0], QStringLiteral("line\tstatus\tresult\texpected\tnames\tdrawn\tscripts\tunicodes"));
  // value() gives an empty string for a column that is not there, so a short row fails a
  // comparison and does not end the program.
  auto column = [](const QString& aRow, int aIndex) { return aRow.split(QLatin1Char('\t')).value(aIndex); };
  // Comment and "@" lines are not rows but keep the numbering.
  EXPECT_EQ(column(latin[1], 0), QStringLiteral("3"));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(column(latin[row], 1), QStringLiteral("pass")) << qPrintable(latin[row]);
  EXPECT_EQ(column(latin[1], 2), QStringLiteral("[1+520|2+600]")) << "the kern pair, as hb-shape gives it";
  EXPECT_EQ(column(latin[1], 4), QStringLiteral("[A+520|V+600]"));
  EXPECT_EQ(column(latin[1], 6), QStringLiteral("latn"));
  EXPECT_EQ(column(latin[2], 2), QStringLiteral("[5+550]")) << "the ligature";
  EXPECT_EQ(column(latin[4], 0), QStringLiteral("6"));
  // The fourth line of the committed file is meant to disagree, so that the failing status is
  // covered by a real row too.
  EXPECT_EQ(column(latin[4], 1), QStringLiteral("fail"));

  const QStringList bad = qmtest::ReadToolLines(run.filePath(QStringLiteral("C/bad.qm.tsv")));
  ASSERT_EQ(bad.size(), 8) << qPrintable(bad.join('\n'));
  const QStringList statuses{column(bad[1], 1), column(bad[2], 1), column(bad[3], 1), column(bad[4], 1),
                             column(bad[5], 1), column(bad[6], 1), column(bad[7], 1)};
  // The reasons show how the problems are sorted: what the tool does not support or cannot find is
  // a skip, and a line that is itself wrong is an error.
  EXPECT_EQ(statuses, (QStringList{QStringLiteral("skip: unsupported feature setting -liga"),
                                   QStringLiteral("skip: unsupported option --shaper=ot"),
                                   QStringLiteral("error: bad code points"), QStringLiteral("error: bad code points"),
                                   QStringLiteral("skip: font not found"), QStringLiteral("skip: font not found"),
                                   QStringLiteral("error: malformed line")}));
  EXPECT_EQ(column(bad[2], 0), QStringLiteral("4"));
  // Even a line that could not be split fills all eight columns, the last six empty, so every row
  // of the table can be read in the same way.
  EXPECT_EQ(bad[7], QStringLiteral("9\terror: malformed line\t\t\t\t\t\t"));

  const QStringList summary = qmtest::ReadToolLines(run.filePath(QStringLiteral("summary.txt")));
  const QString all = summary.join(QLatin1Char('\n'));
  EXPECT_TRUE(summary.value(0).contains(QRegularExpression(QStringLiteral("^Shaping Test - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
  EXPECT_TRUE(all.contains(QStringLiteral("  set L total                                  lines 4  pass 3  fail 1  skip 0  error 0  pass rate 75.00 %")))
      << qPrintable(all);
  // Four skips and three errors make up the seven lines. None was decided, so the rate is a dash.
  EXPECT_TRUE(all.contains(QStringLiteral("  set C total                                  lines 7  pass 0  fail 0  skip 4  error 3  pass rate -")))
      << qPrintable(all);
  EXPECT_TRUE(all.contains(QStringLiteral("set A\n  folder not found: ") + QDir(corpus.path()).filePath(QStringLiteral("A"))));
  const QString missing = QFileInfo(corpus.filePath(QStringLiteral("fonts/missing.ttf"))).absoluteFilePath();
  EXPECT_EQ(all.count(QStringLiteral("  ") + QDir::cleanPath(missing) + QStringLiteral(": font not found")), 1)
      << "a failed font is listed once";
  // The totals add the two sets: 4 + 7 lines, with 3 passes out of 4 decided. The text is cut off
  // at the bracket because what follows changes from run to run.
  EXPECT_TRUE(all.contains(QStringLiteral("\ntotal: lines 11  pass 3  fail 1  skip 4  error 3  pass rate 75.00 %  (")));
  EXPECT_EQ(test.Verdict(), (QStringList{QStringLiteral("Set L: lines 4  pass 3  fail 1  skip 0  error 0  pass rate 75.00 %"),
                                        QStringLiteral("Set C: lines 7  pass 0  fail 0  skip 4  error 3  pass rate -")}))
      << "no verdict for a set whose folder is missing";
}

TEST_F(ShapingTestRun, EscapeEndsTheRunButTheSummaryIsWritten) {
  QTemporaryDir run;
  TShapingTest test(Corpus(), run.path());
  // Throws at the very first check, before any line of the file is finished. The table is
  // therefore never written, while the summary still gets its total for the set.
  test.CheckAbort = [] { throw EDevToolAbort(QStringLiteral("Aborted")); };
  QString caption = QStringLiteral("Quillmark");
  QStringList captions;
  test.GetCaption = [&] { return caption; };
  // Records the captions without changing the one that GetCaption returns, so the last entry can
  // be "Quillmark" only if the run set it again on its way out.
  test.SetCaption = [&](const QString& aCaption) { captions << aCaption; };
  EXPECT_THROW(test.Execute(QStringLiteral("L")), EDevToolAbort);
  EXPECT_FALSE(QFileInfo::exists(run.filePath(QStringLiteral("L/latin.qm.tsv")))) << "the current file's table is lost";
  const QStringList summary = qmtest::ReadToolLines(run.filePath(QStringLiteral("summary.txt")));
  EXPECT_TRUE(summary.join('\n').contains(QStringLiteral("set L total"))) << qPrintable(summary.join('\n'));
  ASSERT_FALSE(captions.isEmpty());
  EXPECT_EQ(captions.last(), QStringLiteral("Quillmark")) << "the caption is put back";
}

}  // namespace
