// Printing: the overview's layout and its PDF pages, the property sheet, the
// glyph page and the print dialogs. The PDFs are read back with pdfinfo and
// pdftotext, whose positions are in points (72 per inch) from the top left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <iostream>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRectF>
#include <QRegularExpression>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/printfontoverviewthread.h"
#include "dialogs/printfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.printing.h"
#include "foundation/gui/forms.help.h"
#include "outline/glyphlayer.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Page counts from 1, as PdfWords numbers the pages; the box is in points.
struct TPdfWord {
  int Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  QString Text;
};

// Tells whether the program could be started and ended within ten seconds. The exit code is not
// looked at, so a tool that rejects "-v" still counts as present.
bool HaveTool(const char* aName) {
  QProcess p;
  p.start(QString::fromLatin1(aName), {QStringLiteral("-v")});
  return p.waitForFinished(10000);
}

// Gives -1 when pdfinfo prints no page count, for example because the file does not exist. The
// multiline option is needed since "Pages:" stands at the start of a line in the middle of the
// output.
int PdfPages(const QString& aFile) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {aFile});
  p.waitForFinished(30000);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::vector<TPdfWord> PdfWords(const QString& aFile) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), aFile, QStringLiteral("-")});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  std::vector<TPdfWord> words;
  int page = 0;
  // One pattern matches both page starts and words, so the matches come in document order and a
  // counter is enough to give each word its page. The text is taken as the HTML has it; an entity
  // such as &amp; is not turned back.
  static const QRegularExpression token(
      QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), m.captured(5)});
  }
  return words;
}

// Returns the first word on the page that equals aText as a whole, or null. The pointer leads into
// aWords, so the list has to stay alive and unchanged while it is used.
const TPdfWord* FindWord(const std::vector<TPdfWord>& aWords, int aPage, const QString& aText) {
  for (const TPdfWord& w : aWords)
    if (w.Page == aPage && w.Text == aText) return &w;
  return nullptr;
}

// A PDF job on a page of aWidth × aHeight inches without margins, so that
// printer pixels and the page's points differ only by the resolution.
std::unique_ptr<TPrinterJob> PdfJob(const QString& aFile, int aDpi, double aWidth, double aHeight) {
  auto job = std::make_unique<TPrinterJob>(aFile, aDpi);
  job->Printer().setPageSize(QPageSize(QSizeF(aWidth, aHeight), QPageSize::Inch));
  job->Printer().setPageMargins(QMarginsF(0, 0, 0, 0));
  return job;
}

}  // namespace

// The label is 80 × dpi / 600, and the cell height is (350 + label) × dpi / 600. At 1200 the label
// is 160 and the height (350 + 160) × 2 = 1020, not twice the 430 of 600 dpi.
TEST(PrintLayout, CellsScaleWithTheResolutionButNotTheMargins) {
  struct Case {
    int Dpi, Label, Width, Height, Spacing;
  };
  // At 300 the label is scaled twice in the cell height: (350 + 40) / 2.
  for (const Case& c : {Case{600, 80, 350, 430, 40}, Case{300, 40, 175, 195, 20}, Case{1200, 160, 700, 1020, 80}}) {
    const TOverviewLayout l = OverviewLayout(c.Dpi, 50);
    EXPECT_EQ(l.LabelHeight, c.Label) << c.Dpi;
    EXPECT_EQ(l.CellWidth, c.Width) << c.Dpi;
    EXPECT_EQ(l.CellHeight, c.Height) << c.Dpi;
    EXPECT_EQ(l.CellWidthSpacing, c.Spacing) << c.Dpi;
    EXPECT_EQ(l.CellHeightSpacing, c.Spacing) << c.Dpi;
    // The header height passed in is 50 pixels, so the first row is at 170 for each of the three
    // resolutions.
    EXPECT_EQ(l.FirstRowTop, 60 + 50 + 60) << "the header's 60 above and below it, unscaled";
  }
}

TEST(PrintLayout, RowsWrapAndEveryPageStartsBelowItsHeader) {
  // 2400 × 1800 pixels at 600 under a header 110 high: x up to 2050 gives
  // six columns (100 … 2050), y up to 1370 three rows (230, 700, 1170).
  const std::vector<TOverviewCellPlace> places = OverviewCellPlaces(40, OverviewLayout(600, 110), 2400, 1800);
  ASSERT_EQ(places.size(), 40u);
  EXPECT_EQ(places[0], (TOverviewCellPlace{1, 100, 230}));
  // The sixth cell starts exactly at the limit of 2050, so a cell that just touches the right edge
  // still counts as fitting.
  EXPECT_EQ(places[5], (TOverviewCellPlace{1, 2050, 230}));
  EXPECT_EQ(places[6], (TOverviewCellPlace{1, 100, 700}));
  EXPECT_EQ(places[17], (TOverviewCellPlace{1, 2050, 1170}));
  EXPECT_EQ(places[18], (TOverviewCellPlace{2, 100, 230}));
  EXPECT_EQ(places[36], (TOverviewCellPlace{3, 100, 230}));
  // Cell 39 is the fourth on page 3: 100 + 3 × 390 = 1270.
  EXPECT_EQ(places[39], (TOverviewCellPlace{3, 1270, 230}));
  EXPECT_TRUE(OverviewCellPlaces(0, OverviewLayout(600, 110), 2400, 1800).empty());
  // A header 400 high leaves room for two rows a page (520, 990).
  const std::vector<TOverviewCellPlace> tall = OverviewCellPlaces(19, OverviewLayout(600, 400), 2400, 1800);
  EXPECT_EQ(tall[11], (TOverviewCellPlace{1, 2050, 990}));
  EXPECT_EQ(tall[12], (TOverviewCellPlace{2, 100, 520}));
  EXPECT_EQ(tall[18], (TOverviewCellPlace{2, 100, 990}));
}

TEST(PrintLayout, LongNamesAreCutToAPrefixAndDots) {
  // Stands in for the font's measure with ten pixels a character, so the cuts can be worked out by
  // hand.
  auto tenEach = [](const QString& aText) { return int(aText.size()) * 10; };
  struct Case {
    const char* Name;
    int Cell;
    const char* Label;
  };
  // Room is there while the cell less the text and 21 stays positive.
  for (const Case& c : {Case{"abc", 100, "abc"}, Case{"abcdefg", 100, "abcdefg"}, Case{"abcdefgh", 100, "abcd..."},
                        Case{"abcdefghijklmnop", 100, "abcd..."}, Case{"abcdef", 40, "..."}, Case{"", 10, ""},
                        Case{"a", 52, "a"}, Case{"ab", 52, "ab"}, Case{"ab", 41, "..."}})
    EXPECT_EQ(OverviewCellLabel(QString::fromLatin1(c.Name), c.Cell, tenEach), QString::fromLatin1(c.Label))
        << c.Name << " in " << c.Cell;
}

class PrintOverview : public ::testing::Test {
 protected:
  void SetUp() override {
    // PdfPages and PdfWords need these two programs. The check comes before the font is opened, so
    // nothing is loaded for a test that cannot run.
    if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    QString skip;
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // The selected glyphs 10, 11, … in a request of their own.
  TPrintOverviewRequest Request(int aSelected) {
    TPrintOverviewRequest r;
    // The request gets a copy of the font, because the worker reads it on its own thread while the
    // harness keeps the original.
    r.Font = std::make_shared<TFontContainer>();
    r.Font->CloneFrom(h.Doc());
    for (int i = 0; i < aSelected; ++i) r.Selection.push_back(10 + i);
    r.FileName = QStringLiteral("/fonts/DejaVuSans.ttf");
    // Stays on even for no glyphs, so Request(0) means an empty selection and not the whole font.
    r.Options.PrintSelection = true;
    return r;
  }
  qmtest::TActionHarness h;
};

TEST_F(PrintOverview, PagesHeadersAndNamesLandWhereTheLayoutSays) {
  struct Case {
    int Dpi;
    int Glyphs;
    int Pages;
    int PerPage;
  };
  // 6 × 3 inches. At 600 the page is 3600 × 1800 pixels: x up to 3250
  // (nine columns 390 apart), y up to 1370 (three rows 470 apart from below
  // the header): 27 a page. At 300 it is 1800 × 900: x up to 1625 (eight
  // columns 195 apart), y up to 705 (three rows 215 apart): 24 a page.
  for (const Case& c : {Case{600, 45, 2, 27}, Case{300, 50, 3, 24}}) {
    SCOPED_TRACE(c.Dpi);
    const QString file = qmtest::TestOutputPath(QStringLiteral("overview-%1.pdf").arg(c.Dpi));
    // A file left by an earlier run would let the checks below pass without any printing.
    QFile::remove(file);
    TPrintOverviewRequest request = Request(c.Glyphs);
    // The selection starts at glyph 10, so the first cell of page 2 holds glyph 10 + 27 = 37 at
    // 600 and 10 + 24 = 34 at 300.
    const QString firstOnPage2 = h.Doc().Items(10 + c.PerPage)->GlyphName();
    std::vector<std::array<int, 4>> progress;
    bool finished = false;
    int firstRow = 0;
    {
      TPrintFontOverviewThread thread(std::move(request), PdfJob(file, c.Dpi, 6, 3));
      thread.OnProgress = [&](int a, int b, int p, int q) { progress.push_back({a, b, p, q}); };
      thread.FinishedPrinting = [&] { finished = true; };
      thread.start();
      ASSERT_TRUE(qmtest::WaitUntil([&] { return finished; }, 60000));
      // The callback sets the flag while the worker may still be running. Waiting for its end
      // comes before the layout is read and the thread object is destroyed.
      thread.wait();
      firstRow = thread.Layout().FirstRowTop;
    }
    // There is one report before the first glyph and one for each glyph. The page number changes
    // with the first glyph of the new page: report 27 still says page 1, report 28 says page 2.
    ASSERT_EQ(progress.size(), size_t(c.Glyphs + 1));
    EXPECT_EQ(progress.front(), (std::array<int, 4>{0, c.Glyphs, 1, c.Pages}));
    EXPECT_EQ(progress[size_t(c.PerPage)], (std::array<int, 4>{c.PerPage, c.Glyphs, 1, c.Pages}));
    EXPECT_EQ(progress[size_t(c.PerPage) + 1], (std::array<int, 4>{c.PerPage + 1, c.Glyphs, 2, c.Pages}));
    EXPECT_EQ(progress.back(), (std::array<int, 4>{c.Glyphs, c.Glyphs, c.Pages, c.Pages}));
    EXPECT_EQ(PdfPages(file), c.Pages);
    const std::vector<TPdfWord> words = PdfWords(file);
    // Points for one printer pixel: 0.12 at 600 dpi and 0.24 at 300, so the left edge of 100
    // pixels lies at 12 or 24 points.
    const double pt = 72.0 / c.Dpi;
    for (int page = 1; page <= c.Pages; ++page) {
      const TPdfWord* header = FindWord(words, page, QStringLiteral("filename:"));
      ASSERT_NE(header, nullptr) << "page " << page;
      const TPdfWord* font = FindWord(words, page, QStringLiteral("Font"));
      ASSERT_NE(font, nullptr);
      EXPECT_NEAR(font->XMin, 100 * pt, 0.5);
      EXPECT_NEAR(font->YMin, 60 * pt, 1.0);
      EXPECT_NE(FindWord(words, page, QStringLiteral("%1/%2").arg(page).arg(c.Pages)), nullptr) << "page " << page;
    }
    EXPECT_NE(FindWord(words, 1, QStringLiteral("out")), nullptr) << "a selection prints \"out of\"";
    // The first cell of page 2 at (100, first row); its label 4 + 10 pixels
    // in and 4 + 1 down.
    const TPdfWord* name = FindWord(words, 2, firstOnPage2);
    ASSERT_NE(name, nullptr) << firstOnPage2.toStdString();
    // The left margin of 100 pixels plus 14 inside the cell is 114 pixels: 13.68 points at 600 dpi
    // and 27.36 at 300.
    EXPECT_NEAR(name->XMin, (100 + 14) * pt, 0.5);
    EXPECT_NEAR(name->YMin, (firstRow + 5) * pt, 1.0);
  }
}

// At the resolution a print job has by default (1200) the header's 12
// points are taller than at 600 or 300; on every page the header ends above
// the first row, no header word inside a cell, and the row keeps the
// header's distance from the page top below it. The cells are found by their
// labels, 4 + 10 pixels in and 4 + 1 down.
TEST_F(PrintOverview, TheHeaderEndsAboveTheFirstRowOnEveryPage) {
  for (const int dpi : {1200, 600, 300}) {
    SCOPED_TRACE(dpi);
    const QString file = qmtest::TestOutputPath(QStringLiteral("overview-header-%1.pdf").arg(dpi));
    QFile::remove(file);
    // Enough glyphs for a second page at each resolution. At 300 five columns fit (100 + 4 × 195 =
    // 880, the limit being 1200 - 175 = 1025), so 30 glyphs make two pages only if the header
    // leaves room for three rows.
    TPrintOverviewRequest request = Request(30);
    bool finished = false;
    {
      TPrintFontOverviewThread thread(std::move(request), PdfJob(file, dpi, 4, 3));
      thread.FinishedPrinting = [&] { finished = true; };
      thread.start();
      ASSERT_TRUE(qmtest::WaitUntil([&] { return finished; }, 60000));
      thread.wait();
      EXPECT_EQ(thread.Failure(), QString());
    }
    ASSERT_EQ(PdfPages(file), 2);
    const std::vector<TPdfWord> words = PdfWords(file);
    const double pt = 72.0 / dpi;
    // Just the cell's width and height are used from this layout, and they do not depend on the
    // header, so its height can be 0 here.
    const TOverviewLayout cell = OverviewLayout(dpi, 0);
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE(page);
      const TPdfWord* font = FindWord(words, page, QStringLiteral("Font"));
      ASSERT_NE(font, nullptr);
      std::vector<TPdfWord> header;
      std::vector<QRectF> cells;
      for (const TPdfWord& w : words) {
        if (w.Page != page) continue;
        // Words whose top is within half a point of "Font" belong to the header line; the others
        // on the page are labels, and a cell's box is worked back from each.
        if (std::abs(w.YMin - font->YMin) < 0.5)
          header.push_back(w);
        else
          cells.emplace_back(w.XMin - 14 * pt, w.YMin - 5 * pt, cell.CellWidth * pt, cell.CellHeight * pt);
      }
      ASSERT_GE(header.size(), 8u) << "\"Font filename: … - Page: p/q\"";
      ASSERT_FALSE(cells.empty());
      // Starts far below any page, so that the first cell found replaces it.
      double headerBottom = 0, firstRow = 1e9;
      for (const TPdfWord& w : header) {
        headerBottom = std::max(headerBottom, w.YMax);
        const QRectF box(QPointF(w.XMin, w.YMin), QPointF(w.XMax, w.YMax));
        for (const QRectF& c : cells) EXPECT_FALSE(box.intersects(c)) << w.Text.toStdString() << " in a cell";
      }
      for (const QRectF& c : cells) firstRow = std::min(firstRow, c.top());
      // The distance is 60 printer pixels at each resolution, which is 3.6 points at 1200 and 14.4
      // at 300.
      EXPECT_NEAR(firstRow - headerBottom, 60 * pt, 1.0);
      EXPECT_NEAR(font->YMin, 60 * pt, 1.0);
    }
  }
}

// On a PDF every cell's glyph is a path, not a picture: no image in the
// file, the names as text, a file qpdf accepts, and ink where the glyph goes.
TEST_F(PrintOverview, GlyphsArePaintedAsPathsNotPictures) {
  if (!HaveTool("pdfimages") || !HaveTool("pdftoppm") || !HaveTool("qpdf")) GTEST_SKIP() << "poppler-utils or qpdf missing";
  const QString file = qmtest::TestOutputPath(QStringLiteral("overview-vector.pdf"));
  QFile::remove(file);
  // Request(0) supplies the font copy and the options; the selection is then set by name, since
  // the test needs glyphs known to have ink.
  TPrintOverviewRequest request = Request(0);
  request.Selection = {h.Glyph(QStringLiteral("A"))->GlyphIndex(), h.Glyph(QStringLiteral("g"))->GlyphIndex(),
                       h.Glyph(QStringLiteral("Aring"))->GlyphIndex()};
  bool finished = false;
  int top = 0;
  {
    TPrintFontOverviewThread thread(std::move(request), PdfJob(file, 300, 4, 3));
    thread.FinishedPrinting = [&] { finished = true; };
    thread.start();
    ASSERT_TRUE(qmtest::WaitUntil([&] { return finished; }, 60000));
    thread.wait();
    EXPECT_EQ(thread.Failure(), QString());
    // Copied out while the thread object still exists; the pixel checks further down need it.
    top = thread.Layout().FirstRowTop;
  }
  ASSERT_EQ(PdfPages(file), 1);

  QProcess images;
  images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  ASSERT_TRUE(images.waitForFinished(30000));
  const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // pdfimages prints a title line and a rule even when it lists nothing, so two lines mean no
  // image.
  EXPECT_EQ(lines.size(), 2) << "only the list's header: " << lines.join(QLatin1Char('\n')).toStdString();

  QProcess text;
  text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QStringList words = QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")));
  for (const char* name : {"A", "g", "Aring"}) EXPECT_TRUE(words.contains(QString::fromLatin1(name))) << name;

  QProcess check;
  check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

  // Rendered at the job's resolution, pixels are printer pixels. Each cell
  // is 175 wide and 195 high, 20 apart, from (100, top); its glyph area lies
  // below the 40-pixel label, inside the 4-pixel margin and border.
  const QString prefix = qmtest::TestOutputPath(QStringLiteral("overview-vector"));
  QProcess render;
  render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("300"), file, prefix});
  ASSERT_TRUE(render.waitForFinished(60000));
  // pdftoppm adds the page number and the extension to the prefix it is given.
  const QImage page(prefix + QStringLiteral("-1.pgm"));
  ASSERT_FALSE(page.isNull());
  for (int cell = 0; cell < 3; ++cell) {
    const int left = 100 + cell * 195;
    int ink = 0;
    // The area starts 12 pixels below the label (40 + 12 = 52) and stays 12 inside the other
    // edges, so the border adds no ink. It is 151 × 131 = 19781 pixels, of which about 2 percent
    // have to be dark.
    for (int y = top + 52; y < top + 195 - 12; ++y)
      for (int x = left + 12; x < left + 175 - 12; ++x) ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 400) << "cell " << cell;
  }
}

TEST_F(PrintOverview, AnEmptySelectionStartsNoJobButStillFinishes) {
  const QString file = qmtest::TestOutputPath(QStringLiteral("overview-empty.pdf"));
  QFile::remove(file);
  int progress = 0;
  bool finished = false;
  {
    TPrintFontOverviewThread thread(Request(0), PdfJob(file, 600, 4, 3));
    thread.OnProgress = [&](int, int, int, int) { ++progress; };
    thread.FinishedPrinting = [&] { finished = true; };
    thread.start();
    EXPECT_TRUE(qmtest::WaitUntil([&] { return finished; }, 20000));
  }
  // FinishedPrinting has to come even without work, since a caller waits for it. There is no
  // report, and the prepared job must not have created its file.
  EXPECT_EQ(progress, 0);
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PrintOverview, TheProgressWindowClosesWhenTheWorkerEnds) {
  // The requests' own path: the window starts the worker when shown, shows
  // its progress and closes with OK at its end.
  class TPdfRequests : public TPrintRequests {
   public:
    QString File;
    // Neither Accepted (1) nor Rejected (0), so a window that was never run cannot pass for
    // either.
    int Result = -1;
    QString Glyphs;
    std::unique_ptr<IPrintJob> NewPrintJob() override { return PdfJob(File, 300, 4, 3); }

   protected:
    void RunPrintAbort(TPrintAbortForm& aForm) override {
      // Read before exec: showing the window starts the worker, whose reports then replace this
      // text.
      EXPECT_EQ(aForm.lblGlyphNumber->text(), QStringLiteral("Initialising..."));
      EXPECT_EQ(aForm.windowTitle(), QStringLiteral("Printing"));
      Result = aForm.exec();
      // The form belongs to the caller and may not exist after this method returns, so its last
      // text is copied here.
      Glyphs = aForm.lblGlyphNumber->text();
    }
  } requests;
  requests.File = qmtest::TestOutputPath(QStringLiteral("overview-window.pdf"));
  QFile::remove(requests.File);
  requests.PrintOverview(Request(3));
  EXPECT_EQ(requests.Result, QDialog::Accepted);
  EXPECT_EQ(requests.Glyphs, QStringLiteral("glyph 3 out of 3 glyphs"));
  EXPECT_EQ(PdfPages(requests.File), 1);
}

TEST_F(PrintOverview, TerminatingStopsAtTheNextGlyphAbortsAndReportsNothingMore) {
  // Counts the aborts of the PDF job it passes everything else to.
  class TCountingJob : public TPrinterJob {
   public:
    using TPrinterJob::TPrinterJob;
    // A pointer to a counter outside the job: the thread takes the job over, so the test cannot
    // ask the job itself afterwards. It has to be set before the worker starts.
    int* Aborts = nullptr;
    bool Abort() override {
      ++*Aborts;
      return TPrinterJob::Abort();
    }
  };
  int aborts = 0;
  auto job = std::make_unique<TCountingJob>(qmtest::TestOutputPath(QStringLiteral("overview-cancelled.pdf")), 600);
  job->Aborts = &aborts;
  int last = -1;
  bool finished = false;
  TPrintFontOverviewThread thread(Request(30), std::move(job));
  // The worker waits for each report, so the flag is up before glyph 4.
  thread.OnProgress = [&](int aGlyphs, int, int, int) {
    last = aGlyphs;
    if (aGlyphs == 3) thread.Terminate();
  };
  thread.FinishedPrinting = [&] { finished = true; };
  thread.start();
  // Waits for the thread itself and not for the flag, because FinishedPrinting is not called after
  // Terminate and waiting for it would run into the time limit.
  ASSERT_TRUE(qmtest::WaitUntil([&] { return thread.isFinished(); }, 60000));
  // Glyph 4 is neither reported nor printed: the flag raised in report 3 is seen before the next
  // glyph.
  EXPECT_EQ(last, 3);
  EXPECT_EQ(aborts, 1);
  EXPECT_FALSE(finished);
}

// The colon stands at column 24 for shorter labels: "NumGlyphs" has 9 characters and gets 15
// spaces. A label of exactly 24 gets none, and a longer one pushes the colon to the right instead
// of being cut.
TEST(PropertySheet, LabelsArePaddedTo24AndLongerOnesStayWhole) {
  EXPECT_EQ(PropertyLine(QStringLiteral("NumGlyphs"), 6253), QStringLiteral("NumGlyphs               : 6253"));
  EXPECT_EQ(PropertyLine(QStringLiteral("MaxSizeOfInstructions"), 0), QStringLiteral("MaxSizeOfInstructions   : 0"));
  EXPECT_EQ(PropertyLine(QStringLiteral("abcdefghijklmnopqrstuvwx"), -3),
            QStringLiteral("abcdefghijklmnopqrstuvwx: -3"));
  EXPECT_EQ(PropertyLine(QStringLiteral("X Minimum for all glyph bounding boxes"), -2090),
            QStringLiteral("X Minimum for all glyph bounding boxes: -2090"));
}

TEST(PropertySheet, TheSheetOfAFontPrintsItsFigures) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  const QStringList lines = PropertySheetLines(h.Doc());
  // An ASSERT, because the checks below index the list up to 17.
  ASSERT_EQ(lines.size(), 18);
  // fontTools: 6253 glyphs; head's box -2090 -948 3673 2524; the lowest
  // code point 0 (the Mac table's, to .null) and the highest U+1F643.
  EXPECT_EQ(lines[0], QStringLiteral("NumGlyphs               : 6253"));
  EXPECT_EQ(lines[8], QStringLiteral("X Minimum for all glyph bounding boxes: -2090"));
  EXPECT_EQ(lines[9], QStringLiteral("X Maximum for all glyph bounding boxes: 3673"));
  EXPECT_EQ(lines[10], QStringLiteral("Y Minimum for all glyph bounding boxes: -948"));
  EXPECT_EQ(lines[11], QStringLiteral("Y Maximum for all glyph bounding boxes: 2524"));
  EXPECT_EQ(lines[16], QStringLiteral("FirstCharIndex          : 0"));
  // 128579 is U+1F643 in decimal.
  EXPECT_EQ(lines[17], QStringLiteral("LastCharIndex           : 128579"));
  const QString file = qmtest::TestOutputPath(QStringLiteral("properties.pdf"));
  QFile::remove(file);
  {
    // The block ends the job before pdftotext opens the file.
    TPrinterJob job(file, 600);
    PrintFontProperties(h.Manager, job);
  }
  const std::vector<TPdfWord> words = PdfWords(file);
  EXPECT_NE(FindWord(words, 1, QStringLiteral("NumGlyphs")), nullptr);
  EXPECT_NE(FindWord(words, 1, QStringLiteral("6253")), nullptr);
  EXPECT_NE(FindWord(words, 1, QStringLiteral("xMaxExtent")), nullptr);
}

TEST(GlyphPage, TheFileAndGlyphAtTheTopAndTheCountsAtTheBottom) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  struct Case {
    const char* Glyph;
    const char* Counts;
  };
  // fontTools: A has 2 contours of 11 points; Aacute is A and acute, two
  // components and no contour of its own.
  for (const Case& c : {Case{"A", "Number of glyphs: 0, number of contours: 2, number of points: 11."},
                        Case{"Aacute", "Number of glyphs: 2, number of contours: 0, number of points: 0."}}) {
    SCOPED_TRACE(c.Glyph);
    // The manager is given a fixed path, so the name line does not depend on where the test font
    // lies on the machine.
    h.Manager.SetFilename(QStringLiteral("/fonts/DejaVuSans.ttf"));
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(c.Glyph));
    ASSERT_NE(glyph, nullptr);
    const QString file = qmtest::TestOutputPath(QStringLiteral("glyph-%1.pdf").arg(QString::fromLatin1(c.Glyph)));
    QFile::remove(file);
    {
      // Letter at 72: the page takes its 600 itself.
      TPrinterJob job(file, 72);
      job.Printer().setPageSize(QPageSize(QPageSize::Letter));
      job.Printer().setPageMargins(QMarginsF(0, 0, 0, 0));
      TPrintGlyphOptions options;
      options.FillOutlines = true;
      options.PrintPoints = true;
      PrintGlyphLayer(h.Manager, *glyph->Layers().DefaultMaster(), options, job);
      // The job was made with 72 dpi, so 600 here shows that PrintGlyphLayer set the resolution
      // itself.
      EXPECT_EQ(job.Printer().resolution(), 600);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    text.waitForFinished(30000);
    QStringList lines;
    // pdftotext ends a page with a form feed, which trimming removes, so a line holding nothing
    // else is dropped too.
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
    // Printing the points must add no text of its own: just the name line and the counts line are
    // left.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.front(), QStringLiteral("/fonts/DejaVuSans.ttf - ") + QString::fromLatin1(c.Glyph));
    // Compares the beginning only; whatever follows the counts on that line is left open.
    EXPECT_TRUE(lines.back().startsWith(QString::fromLatin1(c.Counts))) << lines.back().toStdString();
    const std::vector<TPdfWord> words = PdfWords(file);
    const TPdfWord* number = FindWord(words, 1, QStringLiteral("Number"));
    ASSERT_NE(number, nullptr);
    // 32 pixels in from the left; the line ends at the page's foot (792).
    EXPECT_NEAR(number->XMin, 32 * 72.0 / 600, 0.5);
    EXPECT_NEAR(number->YMax, 792, 3);
    EXPECT_LT(words.front().YMin, 8) << "the name line starts 32 pixels down";
  }
}

TEST(GlyphPage, WithoutAPrinterBothPrintsSayWhy) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // A PDF job that says it has no printer.
  class TNoPrinter : public TPrinterJob {
   public:
    using TPrinterJob::TPrinterJob;
    // The one thing changed: the job could still write its PDF, so a print that did not ask Ready
    // would go through and reach the ADD_FAILURE below.
    bool Ready() const override { return false; }
  };
  TNoPrinter job(qmtest::TestOutputPath(QStringLiteral("never.pdf")), 600);
  for (int what = 0; what < 2; ++what) {
    try {
      if (what == 0)
        PrintFontProperties(h.Manager, job);
      else
        PrintGlyphLayer(h.Manager, *h.Glyph(QStringLiteral("A"))->Layers().DefaultMaster(), {}, job);
      ADD_FAILURE() << "printed without a printer: " << what;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "No printer is available.");
    }
  }
  // The overview says so before it starts its worker.
  class TNoPrinterRequests : public TPrintRequests {
   public:
    bool Shown = false;
    std::unique_ptr<IPrintJob> NewPrintJob() override {
      return std::make_unique<TNoPrinter>(qmtest::TestOutputPath(QStringLiteral("never.pdf")), 600);
    }

   protected:
    void RunPrintAbort(TPrintAbortForm&) override { Shown = true; }
  } requests;
  TPrintOverviewRequest request;
  request.Font = std::make_shared<TFontContainer>();
  // The request has an empty font and no selection. It still throws, so the printer is checked
  // before the amount of work is looked at, and the window is not run.
  EXPECT_THROW(requests.PrintOverview(std::move(request)), std::runtime_error);
  EXPECT_FALSE(requests.Shown);
  EXPECT_FALSE(QFile::exists(qmtest::TestOutputPath(QStringLiteral("never.pdf"))));
}

TEST(GlyphPage, BearingsAndGridAreDrawnWhenAsked) {
  // QProcess::execute gives a negative number when the program cannot be started or crashes,
  // whatever exit code the tool itself uses.
  if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) < 0)
    GTEST_SKIP() << "poppler-utils is not installed";
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphLayerMaster& layer = *h.Glyph(QStringLiteral("A"))->Layers().DefaultMaster();
  // The page at 100 dots per inch, as grey levels.
  auto render = [&](bool aGrid, bool aBearings) {
    // The two flags go into the name (lines-00, lines-01, lines-10), so the three renderings do
    // not overwrite each other.
    const QString file = qmtest::TestOutputPath(QStringLiteral("lines-%1%2.pdf").arg(aGrid).arg(aBearings));
    {
      TPrinterJob job(file, 600);
      job.Printer().setPageSize(QPageSize(QPageSize::Letter));
      job.Printer().setPageMargins(QMarginsF(0, 0, 0, 0));
      TPrintGlyphOptions options;
      options.PrintGrid = aGrid;
      options.PrintBearings = aBearings;
      PrintGlyphLayer(h.Manager, layer, options, job);
    }
    const QString png = file + QStringLiteral(".png");
    // With -singlefile no page number is added, so the picture is named after the PDF with ".png"
    // behind it.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                                                   file});
    return QImage(png);
  };
  // fontTools: A advances 1401 with its ink from 16, its left side bearing.
  // s = 1000 / 2048 × 4; the advance is 2736 dots, centred on the 5100 dots
  // of the page: its sides at 1182 and 3918, 197 and 653 at 100 dpi. Row 200
  // (1200 dots) is above the glyph, whose top is at 4950 - 2916 = 2034.
  const QImage plain = render(false, false);
  const QImage bearings = render(false, true);
  const QImage grid = render(true, false);
  ASSERT_FALSE(plain.isNull());
  // 8.5 inches at 100 dpi. The column numbers below hold for this width alone.
  ASSERT_EQ(plain.width(), 850);
  auto level = [](const QImage& aImage, int aX, int aY) { return qGray(aImage.pixel(aX, aY)); };
  for (int x : {197, 653}) {
    EXPECT_EQ(level(plain, x, 200), 255) << x;
    // pdftoppm smooths its output, so a thin line comes out grey; it has to be clearly darker than
    // the paper, not black.
    EXPECT_LT(level(bearings, x, 200), 200) << x;
  }
  EXPECT_EQ(level(bearings, 400, 200), 255) << "nothing between the sides";
  // On a page one inch wide the advance (2736 dots) is wider than the page:
  // the origin is at (600 - 2736) / 2 = -1068 and the glyph is cut on the left.
  const QString narrow = qmtest::TestOutputPath(QStringLiteral("narrow.pdf"));
  {
    TPrinterJob job(narrow, 600);
    job.Printer().setPageSize(QPageSize(QSizeF(1, 11), QPageSize::Inch));
    job.Printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    TPrintGlyphOptions options;
    options.FillOutlines = true;
    PrintGlyphLayer(h.Manager, layer, options, job);
  }
  QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                                 QStringLiteral("-png"), QStringLiteral("-singlefile"), narrow,
                                                 narrow});
  const QImage cut(narrow + QStringLiteral(".png"));
  ASSERT_EQ(cut.width(), 100);
  // What is left is the middle of the crossbar: fontTools finds x = 700,
  // y = 470 inside A; that is dot (-1068 + 1367, 4950 - 918), pixel (50, 672).
  EXPECT_LT(level(cut, 50, 672), 128);
  // Row 600 is dot 3600, which is 1350 dots or about 691 font units above the baseline, in the
  // open part of A over its crossbar.
  EXPECT_EQ(level(cut, 50, 600), 255) << "above the crossbar";
  // The baseline at 4950 dots, row 825, and lines a tenth of an em apart
  // (390.625 dots): one through the origin's column.
  EXPECT_EQ(level(plain, 100, 825), 255);
  EXPECT_LT(level(grid, 100, 825), 230);
  // Row 100 is dot 600, 4350 above the baseline and thus between two horizontal lines (4350 /
  // 390.625 is about 11.1), so this checks the vertical line through the origin.
  EXPECT_LT(level(grid, 197, 100), 255);
}

TEST(PrintDialogs, TheFontDialogOffersTheSelectionOnlyWhenThereIsOne) {
  for (const bool allow : {false, true}) {
    TPrintFontForm form;
    // Has to be set before Initialize, which decides from it whether the "Selected" button is
    // enabled.
    form.AllowSelection = allow;
    form.Initialize();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Font"));
    EXPECT_EQ(form.cbPrintWhat->currentText(), QStringLiteral("Glyphs"));
    EXPECT_TRUE(form.rbRangeAll->isChecked());
    EXPECT_EQ(form.rbRangeSelected->isEnabled(), allow);
    form.cbPrintWhat->setCurrentIndex(1);
    // The second entry, the property sheet, has no range, so both buttons go off. On the way back
    // "All" comes on in both cases but "Selected" only when a selection was allowed.
    EXPECT_FALSE(form.rbRangeAll->isEnabled());
    EXPECT_FALSE(form.rbRangeSelected->isEnabled());
    form.cbPrintWhat->setCurrentIndex(0);
    EXPECT_TRUE(form.rbRangeAll->isEnabled());
    EXPECT_EQ(form.rbRangeSelected->isEnabled(), allow) << "Initialize runs again";
    if (allow) form.rbRangeSelected->setChecked(true);
    form.Finalize();
    EXPECT_EQ(form.PrintOverviewOptions.PrintSelection, allow);
    form.rbRangeAll->setChecked(true);
    // A second Finalize on the same form must clear the option again, not just set it.
    form.Finalize();
    EXPECT_FALSE(form.PrintOverviewOptions.PrintSelection);
  }
}

TEST(PrintDialogs, EachGlyphBoxSetsItsOwnOption) {
  using TField = bool TPrintGlyphOptions::*;
  // Pointers to members pair each box with the option it should set, so one loop can tick a single
  // box and check all four options. A box wired to a neighbour's option fails twice: on its own
  // field and on the other.
  const std::pair<QCheckBox* TPrintGlyphForm::*, TField> boxes[] = {
      {&TPrintGlyphForm::cbPrintGrid, &TPrintGlyphOptions::PrintGrid},
      {&TPrintGlyphForm::cbPrintBearings, &TPrintGlyphOptions::PrintBearings},
      {&TPrintGlyphForm::cbPrintPoints, &TPrintGlyphOptions::PrintPoints},
      {&TPrintGlyphForm::cbFillOutlines, &TPrintGlyphOptions::FillOutlines}};
  for (const auto& [box, field] : boxes) {
    TPrintGlyphForm form;
    for (const auto& [other, unused] : boxes) EXPECT_FALSE((form.*other)->isChecked());
    (form.*box)->setChecked(true);
    form.Finalize();
    for (const auto& [other, otherField] : boxes)
      EXPECT_EQ(form.PrintGlyphOptions.*otherField, otherField == field) << (form.*box)->text().toStdString();
  }
}

// Setup is the print dialog: with no printer at all it still offers a PDF
// file, which the system printer, and so every later job, then prints to.
TEST(PrintDialogs, SetupChoosesAPdfFileAsThePrinter) {
  const QString file = qmtest::TestOutputPath(QStringLiteral("setup-choice.pdf"));
  // The system printer is shared by the whole program. It is cleared first, so a file name from
  // elsewhere cannot pass for the dialog's choice.
  SystemPrinter().setOutputFileName(QString());
  QStringList seen;
  // Has to be arranged before the click on Setup, since the click does not return until the modal
  // dialog has closed.
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* dialog = qobject_cast<QPrintDialog*>(aModal);
    if (!dialog) {
      seen << QStringLiteral("not a print dialog: ") + aModal->metaObject()->className();
      return;
    }
    seen << dialog->windowTitle();
    // "printers" and "filename" are the object names of the widgets inside Qt's own dialog. The
    // PDF entry is chosen first and the file name typed after it, then OK closes the dialog.
    for (QComboBox* printers : dialog->findChildren<QComboBox*>(QStringLiteral("printers")))
      for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains(QStringLiteral("PDF"))) printers->setCurrentIndex(i);
    for (QLineEdit* name : dialog->findChildren<QLineEdit*>(QStringLiteral("filename"))) name->setText(file);
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->click();
  });
  std::unique_ptr<TPrintFontForm> form(TBVBaseForm::Make<TPrintFontForm>());
  form->btnSetup->click();
  EXPECT_EQ(seen, QStringList{"Printer Setup"});
  EXPECT_EQ(SystemPrinter().outputFileName(), file);
  EXPECT_EQ(SystemPrinter().outputFormat(), QPrinter::PdfFormat);
  // Made without a file of its own, so it takes over what was chosen for the system printer.
  TPrinterJob job;
  EXPECT_TRUE(job.Ready());
  EXPECT_EQ(job.Printer().outputFileName(), file);
  // Without this, later jobs on the system printer in the same run would go on printing to this
  // file.
  SystemPrinter().setOutputFileName(QString());
}

TEST(PrintDialogs, HelpTopicsAndScreenshots) {
  QList<int> opened;
  SetHelpHook([&opened](int aTopic) { opened << aTopic; });
  // The scale goes into the picture's name, so runs at different scales keep their own
  // screenshots.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString suffix = QString::fromLatin1(scale.isEmpty() ? QByteArray("1") : scale);
  const QStringList buttons{QStringLiteral("&Setup..."), QStringLiteral("&Help"), QStringLiteral("OK"),
                            QStringLiteral("Cancel")};
  {
    std::unique_ptr<TPrintFontForm> form(TBVBaseForm::Make<TPrintFontForm>());
    form->btnHelp->click();
    EXPECT_FALSE(qmtest::SaveScreenshot(form.get(), QStringLiteral("printfont-") + suffix).isEmpty());
    EXPECT_EQ(form->size(), QSize(360, 180));
    EXPECT_EQ(qmtest::ShownTexts(form.get()),
              QStringList({QStringLiteral("Glyphs"), QStringLiteral("Print &what:"), QStringLiteral("Print range"),
                           QStringLiteral("[x] All"), QStringLiteral("Selected")}) +
                  buttons);
    EXPECT_EQ(qmtest::LayoutFaults(form.get()), QStringList());
  }
  {
    std::unique_ptr<TPrintGlyphForm> form(TBVBaseForm::Make<TPrintGlyphForm>());
    form->btnHelp->click();
    EXPECT_FALSE(qmtest::SaveScreenshot(form.get(), QStringLiteral("printglyph-") + suffix).isEmpty());
    EXPECT_EQ(form->size(), QSize(360, 149));
    EXPECT_EQ(qmtest::ShownTexts(form.get()),
              QStringList({QStringLiteral("Options"), QStringLiteral("Print Grid"), QStringLiteral("Print Bearings"),
                           QStringLiteral("Print Points"), QStringLiteral("Fill Outlines")}) +
                  buttons);
    EXPECT_EQ(qmtest::LayoutFaults(form.get()), QStringList());
  }
  {
    std::unique_ptr<TPrintAbortForm> form(TBVBaseForm::Make<TPrintAbortForm>(nullptr, nullptr));
    EXPECT_EQ(form->lblPageNumber->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->btnCancel->isDefault());
    EXPECT_FALSE(qmtest::SaveScreenshot(form.get(), QStringLiteral("printabort-") + suffix).isEmpty());
    EXPECT_EQ(form->size(), QSize(200, 93));
    EXPECT_EQ(qmtest::ShownTexts(form.get()),
              (QStringList{QStringLiteral("0"), QStringLiteral("Initialising..."), QStringLiteral("Page number:"),
                           QStringLiteral("Printing glyph:"), QStringLiteral("Cancel")}));
    EXPECT_EQ(qmtest::LayoutFaults(form.get()), QStringList());
  }
  // The hook refers to the local list, so it has to go before the list does.
  SetHelpHook(nullptr);
  EXPECT_EQ(opened, (QList<int>{168, 169}));
}

TEST(PrintCommands, TheManagerAsksTheDialogsAndPrintsTheirChoice) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  class TScripted : public qmtest::TRecordingUIService, public TPrintRequests {
   public:
    bool Accept = false;
    int What = 0;
    std::vector<bool> Allowed;
    std::vector<QString> Jobs;
    std::vector<int> Overviews;
    QString Folder;
    std::unique_ptr<IPrintJob> NewPrintJob() override {
      // The number is the count before the new entry is added, so the first job is job0.pdf and
      // the second job1.pdf.
      Jobs.push_back(Folder + QStringLiteral("/job%1.pdf").arg(Jobs.size()));
      return std::make_unique<TPrinterJob>(Jobs.back(), 300);
    }
    // Takes the place of the real overview printing: it just notes how many glyphs were selected,
    // so no window and no worker start.
    QString PrintOverview(TPrintOverviewRequest aRequest) override {
      Overviews.push_back(int(aRequest.Selection.size()));
      return {};
    }

   protected:
    bool RunPrintFont(TPrintFontForm& aForm) override {
      // Read before the entry is changed, because choosing the property sheet disables this
      // button.
      Allowed.push_back(aForm.rbRangeSelected->isEnabled());
      aForm.cbPrintWhat->setCurrentIndex(What);
      return Accept;
    }
    bool RunPrintGlyph(TPrintGlyphForm&) override { return Accept; }
  } ui;
  ui.Folder = QFileInfo(qmtest::TestOutputPath(QStringLiteral("job.pdf"))).absolutePath();
  h.Manager.SetUIService(&ui);
  h.Select({});
  PrintFont(h.Manager);
  EXPECT_TRUE(ui.Jobs.empty() && ui.Overviews.empty()) << "cancelled: nothing printed";
  ui.Accept = true;
  PrintFont(h.Manager);
  h.Select({36, 37});
  PrintFont(h.Manager);
  // The cancelled run counts too: its dialog was opened before the answer came, which gives three
  // entries.
  EXPECT_EQ(ui.Allowed, (std::vector<bool>{false, false, true}));
  // Printing the whole font sends an empty selection (0), while the two selected glyphs send 2.
  EXPECT_EQ(ui.Overviews, (std::vector<int>{0, 2}));
  EXPECT_TRUE(ui.Jobs.empty());
  ui.What = 1;
  PrintFont(h.Manager);
  // The property sheet prints through a job of its own instead of the overview, and creates the
  // file.
  ASSERT_EQ(ui.Jobs.size(), 1u);
  EXPECT_TRUE(QFile::exists(ui.Jobs[0]));
  PrintGlyph(h.Manager, *h.Glyph(QStringLiteral("A"))->Layers().DefaultMaster());
  ASSERT_EQ(ui.Jobs.size(), 2u);
  EXPECT_TRUE(QFile::exists(ui.Jobs[1]));
  ui.Accept = false;
  PrintGlyph(h.Manager, *h.Glyph(QStringLiteral("A"))->Layers().DefaultMaster());
  // A cancelled glyph dialog must not ask for a print job, so the count stays where it was.
  EXPECT_EQ(ui.Jobs.size(), 2u);
}

// A printer that cannot start the job (here a PDF file in a folder that does
// not exist, which passes the readiness check): the worker ends, the window
// closes, and the user is told instead of nothing at all.
TEST(PrintCommands, AJobThatCannotStartSaysSo) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  class TNoStart : public qmtest::TRecordingUIService, public TPrintRequests {
   public:
    int Result = -1;
    std::unique_ptr<IPrintJob> NewPrintJob() override {
      return std::make_unique<TPrinterJob>(QStringLiteral("/nonexistent-folder/never.pdf"), 300);
    }

   protected:
    bool RunPrintFont(TPrintFontForm&) override { return true; }
    void RunPrintAbort(TPrintAbortForm& aForm) override { Result = aForm.exec(); }
  } ui;
  // Makes sure the job passes the readiness check; otherwise the test would end in the "No
  // printer" case and not in a failed start.
  ASSERT_TRUE(ui.NewPrintJob()->Ready());
  h.Manager.SetUIService(&ui);
  h.Select({36, 37});
  PrintFont(h.Manager);
  // The window closes with OK although nothing was printed, so its result does not tell of the
  // failure; the message does.
  EXPECT_EQ(ui.Result, QDialog::Accepted);
  EXPECT_EQ(ui.Requests(QStringLiteral("message")),
            QStringList{"message: The printer could not start the print job. Choose another printer or a PDF file "
                        "with Setup."});
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-folder/never.pdf")));
}

// The overview prints the document's current layer, the one the font window
// shows (its slider moves it, not the selection's): a master by its index in
// the copy, a location between the masters interpolated there.
TEST(PrintCommands, TheOverviewPrintsTheLayerTheWindowShows) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  class TCapture : public qmtest::TRecordingUIService, public TPrintRequests {
   public:
    // Hides the recorder's function of the same name, so in this test ui.Requests is the list of
    // captured overview requests.
    std::vector<TPrintOverviewRequest> Requests;
    QString PrintOverview(TPrintOverviewRequest aRequest) override {
      Requests.push_back(std::move(aRequest));
      return {};
    }

   protected:
    bool RunPrintFont(TPrintFontForm&) override { return true; }
  } ui;
  h.Manager.SetUIService(&ui);
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  ASSERT_NE(square, nullptr);
  TFontMasters& masters = h.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  // The masters' order is not assumed: bold is whichever of the two is not the default.
  TFontMaster* bold = masters.Items(1) == masters.DefaultMaster() ? masters.Items(0) : masters.Items(1);
  auto box = [](TLayerInstance& aInstance) { return aInstance.Layer().Outline().BoundingBox(); };
  struct Case {
    const char* Shown;
    std::function<void()> Show;
  };
  const Case cases[] = {
      {"default", [&] { h.Doc().LayerInstance().SetLayer(masters.DefaultMaster()); }},
      {"bold", [&] { h.Doc().LayerInstance().SetLayer(bold); }},
      {"between", [&] { h.Doc().LayerInstance().SetInstance(TVarTuple{0.5}); }},
  };
  std::vector<TDoubleRect> printed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    c.Show();
    // Cleared for each case, so that exactly one request shows that this case printed once, and
    // index 0 is the current one.
    ui.Requests.clear();
    PrintFont(h.Manager);
    ASSERT_EQ(ui.Requests.size(), 1u);
    TPrintOverviewRequest& request = ui.Requests[0];
    // The cell is built from the font copy in the request and the box to compare from the live
    // document. The glyph index is the same in both, as the copy keeps the order.
    std::unique_ptr<TLayerInstance> cell = OverviewCellInstance(request, *request.Font->Items(square->GlyphIndex()));
    std::unique_ptr<TLayerInstance> shown = square->Layers().InstanceNeededEx(h.Doc().LayerInstance().Layer());
    ASSERT_TRUE(cell && shown);
    const TDoubleRect a = box(*cell), b = box(*shown);
    // Compared for exact equality: both boxes must come from the same layer or the same
    // interpolation.
    EXPECT_EQ(std::tuple(a.Left, a.Top, a.Right, a.Bottom), std::tuple(b.Left, b.Top, b.Right, b.Bottom));
    printed.push_back(a);
  }
  // The three cells differ: the default's square, the bold one's, halfway.
  EXPECT_NE(printed[0].Right, printed[1].Right);
  EXPECT_NE(printed[2].Right, printed[0].Right);
  EXPECT_NE(printed[2].Right, printed[1].Right);
}
