// File ▸ Print… in the program: the font window's overview of its selection
// and a glyph window's page, each into a PDF file set up as the printer.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "app/mainform.h"
#include "apptest.h"
#include "dialogs/printfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "support/testsupport.h"

namespace qm {
namespace {

// Returns -1 when pdfinfo does not finish or prints no page count, for instance while the file
// does not exist yet, so a caller can poll with it. The multiline option lets "^" match at the
// start of each output line, since the count is not on the first.
int PdfPages(const QString& aFile) {
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {aFile});
  if (!p.waitForFinished(30000)) return -1;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The "-" argument sends the text to standard output. On failure the result is empty, so a check
// for expected words fails.
QString PdfText(const QString& aFile) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {aFile, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The printer is shared by the tests, so each one sets its output file and TearDown clears the
// name again. A skipped test never creates the form, which is why TearDown checks it first.
struct MainPrint : ::testing::Test {
  void SetUp() override {
    Saved = std::make_unique<qmtest::TSavedAppSettings>();
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupOpenFonts = false;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().FilesFromLastTime2.clear();
    if (!QFileInfo::exists(qmtest::kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
    QProcess probe;
    probe.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
    // A program that cannot be started makes waitForFinished return false, and that is how missing
    // tools are noticed.
    if (!probe.waitForFinished(10000))
      GTEST_SKIP() << "poppler-utils is not installed";
    Form = std::make_unique<TMainFormQuillmark>(QStringList{});
    Form->resize(1100, 800);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(Form->OpenFontFile(qmtest::kNoto, -1));
    QApplication::processEvents();
  }
  void TearDown() override {
    SystemPrinter().setOutputFileName(QString());
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    Saved.reset();
  }
  TTrueTypeFontManager& Manager() const { return *Form->ActiveDocumentPanel()->Frame().FontManager(); }
  TGlyphContainer* Glyph(char32_t aCodePoint) const {
    TFontContainer& font = Manager().FontContainer();
    return font.Items(font.GlyphIndexByCodepoint(aCodePoint));
  }
  std::unique_ptr<qmtest::TSavedAppSettings> Saved;
  std::unique_ptr<TMainFormQuillmark> Form;
};

TEST_F(MainPrint, TheOverviewOfTwoSelectedGlyphsBecomesAOnePagePdf) {
  const QString file = qmtest::TestOutputPath(QStringLiteral("noto-overview.pdf"));
  // A PDF left by an earlier run would satisfy the page count without anything being printed.
  QFile::remove(file);
  SystemPrinter().setOutputFileName(file);
  TSelectedGlyphList& list = Manager().SelectedGlyphList();
  list.Clear();
  list.SetSelected(Glyph(U'A')->GlyphIndex(), true);
  list.SetSelected(Glyph(U'B')->GlyphIndex(), true);
  // Brings the menu up to date with the new selection before the enabled state of the print action
  // is read.
  Form->UpdateMenuItems();
  QAction* print = Form->Action(QStringLiteral("acFilePrint"));
  ASSERT_TRUE(print->isEnabled());
  bool selectable = false;
  // Has to be set up before the trigger, because the dialog is modal and trigger() returns only
  // after it has closed. The cast ignores any other modal window, and the result is kept in a
  // local variable so that it can be checked afterwards.
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* form = dynamic_cast<TPrintFontForm*>(aModal);
    if (!form) return;
    selectable = form->rbRangeSelected->isEnabled();
    form->rbRangeSelected->setChecked(true);
    form->btnOK->click();
  });
  print->trigger();
  EXPECT_TRUE(selectable);
  // The progress window closed itself when the worker was done.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The page count is polled, as the file may not be complete the moment the action returns.
  ASSERT_TRUE(qmtest::WaitUntil([&] { return PdfPages(file) == 1; }, 60000)) << PdfPages(file);
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("2 out of"))) << text;
  EXPECT_TRUE(text.contains(QStringLiteral("Page: 1/1"))) << text;
}

TEST_F(MainPrint, AGlyphWindowPrintsItsGlyphOnOnePage) {
  const QString file = qmtest::TestOutputPath(QStringLiteral("noto-glyph.pdf"));
  QFile::remove(file);
  SystemPrinter().setOutputFileName(file);
  TFrameFont& frame = Form->ActiveFontPanel()->Frame();
  IGlyphEditWindow* window = frame.OpenGlyphEditWindow(Glyph(U'B'), Form->ActiveFontPanel(), 0);
  ASSERT_NE(window, nullptr);
  // Printing follows the active tab, so the glyph window must be the current one. Otherwise the
  // action would not lead to the glyph dialog expected below.
  Form->Tabs().setCurrentWidget(window->Panel());
  QApplication::processEvents();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->UpdateMenuItems();
  qmtest::WhenModalShown([&](QWidget* aModal) {
    if (auto* form = dynamic_cast<TPrintGlyphForm*>(aModal)) form->btnOK->click();
  });
  Form->Action(QStringLiteral("acFilePrint"))->trigger();
  // Read without polling: the page must be finished by the time the action returns.
  EXPECT_EQ(PdfPages(file), 1);
  EXPECT_TRUE(PdfText(file).contains(QStringLiteral(" - B"))) << PdfText(file);
}

}  // namespace
}  // namespace qm
