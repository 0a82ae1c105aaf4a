// The auto metrics wizard: what it opens with from the settings and the
// font, its page paths and refusals, the optical preview, and the font
// manager's command that turns its choice into one undo step.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <functional>

#include "dialogs/autometricsfrm.h"
#include "dialogs/fontdialogs.requests.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/gui/forms.help.h"
#include "metrics/autometrics.engine.h"
#include "outline/outlinemetrics.h"
#include "support/actionharness.h"
#include "support/layoutfacts.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// The wizard's settings, put back when a test ends.
struct TKeptAutoMetricsSettings {
  // Members are initialized in the order they are declared, so this reference has to stay above
  // the values that are read through it.
  TAppSettings& s = AppSettings();
  int32_t Option = s.AutoMetricsOptionIndex, Factor = s.AutoMetricsOpticalFactor,
          Figures = s.AutoMetricsOpticalFigures, Before = s.AutoMetricsWhiteSpaceBefore,
          After = s.AutoMetricsWhiteSpaceAfter, Width = s.AutoMetricsFixedAW;
  QString Preview = s.AutoMetricsOpticalPreview;
  // Restoring in the destructor covers tests that leave early through a failed ASSERT as well.
  ~TKeptAutoMetricsSettings() {
    s.AutoMetricsOptionIndex = Option;
    s.AutoMetricsOpticalFactor = Factor;
    s.AutoMetricsOpticalFigures = Figures;
    s.AutoMetricsWhiteSpaceBefore = Before;
    s.AutoMetricsWhiteSpaceAfter = After;
    s.AutoMetricsFixedAW = Width;
    s.AutoMetricsOpticalPreview = Preview;
  }
};

struct AutoMetricsDialog : ::testing::Test {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    // The undo counts checked below are absolute, so the history has to start empty.
    H.Manager.UndoRedoRepeat().Clear();
  }
  TGlyphContainer* Glyph(int32_t aCodePoint) {
    TGlyphContainer* glyph = nullptr;
    // The check is not fatal because the function returns a value: a missing character is recorded
    // as a failure and the caller gets whatever pointer the lookup left, null by default.
    EXPECT_TRUE(H.Doc().GlyphByCodepoint(aCodePoint, glyph) && glyph);
    return glyph;
  }
  void SetSymbol(bool aSymbol) {
    H.Doc().BeginUpdate();
    H.Doc().SetIsSymbol(aSymbol);
    H.Doc().EndUpdate(false);
  }
  // Columns of the preview that hold ink (dark pixels) between rows aTop
  // and aBottom.
  static std::vector<int> InkColumns(const QImage& aImage, int aTop, int aBottom) {
    // The columns come out in ascending order without repeats, which WidestGap relies on. The top
    // two rows of the picture are never looked at, and the lower end is clipped to the picture, so
    // no pixel outside is read.
    std::vector<int> columns;
    for (int x = 0; x < aImage.width(); ++x)
      for (int y = std::max(aTop, 2); y < std::min(aBottom, aImage.height()); ++y)
        if (qGray(aImage.pixel(x, y)) < 96) {
          // One dark pixel settles the column. A grey below 96 of 255 counts as ink, so faint
          // smoothed edges do not widen a letter.
          columns.push_back(x);
          break;
        }
    return columns;
  }
  // The widest run of columns without ink between the first and last inked column.
  static int WidestGap(const std::vector<int>& aColumns) {
    int widest = 0;
    // Neighbouring columns differ by 1 and give a gap of 0; columns 10, 11 and 15 give 15 - 11 - 1
    // = 3. With no column or a single one the loop does not run and the result is 0.
    for (size_t i = 1; i < aColumns.size(); ++i) widest = std::max(widest, aColumns[i] - aColumns[i - 1] - 1);
    return widest;
  }
  // Declared before H and so destroyed after it: the settings are put back once the manager is
  // gone, and nothing the manager does on its way out can overwrite them.
  TKeptAutoMetricsSettings Kept;
  qmtest::TActionHarness H;
};

TEST_F(AutoMetricsDialog, TheStoredChoicesOpenTheWizardAndFinalizeStoresThem) {
  struct Case {
    int Option;
    const char* Checked;
    const char* EnabledPanels;  // optical, bearings, width, height
  };
  // The stored option is the index of a radio button. The last case, 7, names no button and falls
  // to the last one, the fixed height.
  const Case cases[] = {{0, "rbOptical", "1000"},
                        {1, "rbFixedBearings", "0100"},
                        {2, "rbFixed", "0010"},
                        {3, "rbFixedHeight", "0001"},
                        {7, "rbFixedHeight", "0001"}};
  for (const Case& c : cases) {
    // Every case writes all the settings again before its form is made, so no case depends on what
    // an earlier one left.
    AppSettings().AutoMetricsOptionIndex = c.Option;
    AppSettings().AutoMetricsOpticalFactor = 23;
    AppSettings().AutoMetricsOpticalFigures = 2;
    AppSettings().AutoMetricsOpticalPreview = QStringLiteral("HOH");
    AppSettings().AutoMetricsWhiteSpaceBefore = -40;
    AppSettings().AutoMetricsWhiteSpaceAfter = 70;
    AppSettings().AutoMetricsFixedAW = 1200;
    TAutoMetricsForm form(nullptr, H.Manager);
    form.Initialize();
    SCOPED_TRACE(c.Option);
    auto* checked = form.findChild<QRadioButton*>(QString::fromLatin1(c.Checked));
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->isChecked());
    // The four panel states are joined into one string, so that a failure shows at once which
    // panels were on: "0100" is the bearings panel alone.
    EXPECT_EQ(QStringLiteral("%1%2%3%4")
                  .arg(int(form.pnOptical->isEnabled()))
                  .arg(int(form.pnlFixedBearings->isEnabled()))
                  .arg(int(form.pnFixed->isEnabled()))
                  .arg(int(form.pnlFixedHeight->isEnabled())),
              QString::fromLatin1(c.EnabledPanels));
    EXPECT_EQ(form.seOpticalFactor->value(), 23);
    // The stored figure choice 2 is an index into this box, and its entry reads "No change".
    EXPECT_EQ(form.cbFigures->currentText(), QStringLiteral("No change"));
    EXPECT_EQ(form.edPreview->text(), QStringLiteral("HOH"));
    EXPECT_EQ(form.seWhiteSpaceBefore->value(), -40);
    EXPECT_EQ(form.seWhiteSpaceAfter->value(), 70);
    EXPECT_EQ(form.edAdvanceWidth->value(), 1200);
    // DejaVu Sans: typo ascender 1556, descender -492.
    EXPECT_EQ(form.edVerticalOffset->value(), 1556);
    // The proposed height is the distance from ascender to descender: 1556 - (-492) = 2048.
    EXPECT_EQ(form.edAdvanceHeight->value(), 2048);
    // fontTools' OS/2 recalcAvgCharWidth of DejaVu Sans: the mean of the non-zero advances.
    EXPECT_EQ(form.lblCurrentAdvanceWidth->text(), QStringLiteral("Current Average: 1454"));
    EXPECT_EQ(form.cbRangeGlyphs->currentText(), QStringLiteral("Selected"));
    EXPECT_EQ(form.pcPages->currentWidget(), form.tsParameters);
    EXPECT_FALSE(form.btnBack->isVisible());
  }

  // A click on another radio button moves the enabled panel with it.
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  // A click goes through the same signals as a user's choice, and the panels have to follow it.
  form.rbFixed->click();
  EXPECT_TRUE(form.pnFixed->isEnabled());
  EXPECT_FALSE(form.pnlFixedHeight->isEnabled());
  EXPECT_FALSE(form.edAdvanceHeight->isEnabled());
  // Each field gets a value of its own, so two fields swapped on the way to the settings or the
  // result would be noticed.
  form.seOpticalFactor->setValue(31);
  form.cbFigures->setCurrentIndex(1);
  form.edPreview->setText(QStringLiteral("To"));
  form.seWhiteSpaceBefore->setValue(12);
  form.seWhiteSpaceAfter->setValue(-8);
  form.edAdvanceWidth->setValue(999);
  form.edVerticalOffset->setValue(5);
  form.edAdvanceHeight->setValue(6);
  // Finalize writes the choices to the settings. The vertical offset and the advance height are
  // handed out only through AutoMetricsData, which is why the next form starts again from the
  // font's values.
  form.Finalize();
  EXPECT_EQ(AppSettings().AutoMetricsOptionIndex, 2);
  EXPECT_EQ(AppSettings().AutoMetricsOpticalFactor, 31);
  EXPECT_EQ(AppSettings().AutoMetricsOpticalFigures, 1);
  EXPECT_EQ(AppSettings().AutoMetricsOpticalPreview, QStringLiteral("To"));
  EXPECT_EQ(AppSettings().AutoMetricsWhiteSpaceBefore, 12);
  EXPECT_EQ(AppSettings().AutoMetricsWhiteSpaceAfter, -8);
  EXPECT_EQ(AppSettings().AutoMetricsFixedAW, 999);
  const TAutoMetricsData data = form.AutoMetricsData();
  EXPECT_EQ(data.LeftSideBearing, 12);
  EXPECT_EQ(data.RightSideBearing, -8);
  EXPECT_EQ(data.AdvanceWidth, 999);
  EXPECT_EQ(data.VerticalOffset, 5);
  EXPECT_EQ(data.AdvanceHeight, 6);
  // The option is the third button, index 2 in the settings, and the same choice as an enum value
  // for the caller.
  EXPECT_EQ(form.AutoMetricsOption(), TAutoMetricsOption::amoFixedWidth);
  EXPECT_EQ(form.GetTarget(), TSelectionTarget::stActiveLayer);

  // The next opening: the stored option's button, the vertical values from the font again.
  TAutoMetricsForm again(nullptr, H.Manager);
  again.Initialize();
  EXPECT_TRUE(again.rbFixed->isChecked());
  // The 5 and 6 entered above are gone, because these two fields are filled from the font at each
  // opening.
  EXPECT_EQ(again.edVerticalOffset->value(), 1556);
  EXPECT_EQ(again.edAdvanceHeight->value(), 2048);
}

TEST_F(AutoMetricsDialog, NextAndBackFollowTheChosenMode) {
  struct Case {
    const char* Radio;
    bool Symbol;
    bool Vertical;
    const char* Page;  // after Next; the parameters page when refused
    const char* Message;
  };
  // The symbol flag stops only the optical mode, as the bearings case with the same flag passes.
  // Fixed height is stopped unless the font includes vertical metrics.
  const Case cases[] = {
      {"rbOptical", false, false, "tsOpticalMetrics", ""},
      {"rbOptical", true, false, "tsParameters", "Optical metrics is not suitable for symbol fonts"},
      {"rbFixedBearings", true, false, "tsSelectGlyphs", ""},
      {"rbFixed", false, false, "tsSelectGlyphs", ""},
      {"rbFixedHeight", false, false, "tsParameters",
       "Fixed Height is only useful for fonts that are used for vertical writing. To use this option, first go to "
       "the Font Properties panel, and check the appropriate setting in the Metrics for Vertical Layout section."},
      {"rbFixedHeight", false, true, "tsSelectGlyphs", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Radio) + (c.Symbol ? " symbol" : "") + (c.Vertical ? " vertical" : ""));
    // The document is shared by all cases, so both flags are set every time, also when they are
    // false.
    SetSymbol(c.Symbol);
    H.Doc().SetIncludesVertical(c.Vertical);
    qmtest::TMessages messages;
    TAutoMetricsForm form(nullptr, H.Manager);
    form.Initialize();
    // A child widget counts as visible only while its window is shown, so without this the checks
    // of the Back button could not succeed.
    form.show();
    form.findChild<QRadioButton*>(QString::fromLatin1(c.Radio))->click();
    form.btnNext->click();
    EXPECT_EQ(form.pcPages->currentWidget()->objectName(), QString::fromLatin1(c.Page));
    // The first character of the expected text decides: an empty text means that no message at all
    // may appear.
    EXPECT_EQ(messages.Seen, *c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList{});
    const bool moved = form.pcPages->currentWidget() != form.tsParameters;
    // The second page is the last one, so the same button changes from Next to Finish and back
    // again with the page.
    EXPECT_EQ(form.btnNext->text(), moved ? QStringLiteral("&Finish") : QStringLiteral("&Next"));
    EXPECT_EQ(form.btnBack->isVisible(), moved);
    EXPECT_TRUE(form.isVisible());
    // A refused case ends here, with the wizard still open on its first page and no way back to
    // test.
    if (!moved) continue;
    form.btnBack->click();
    EXPECT_EQ(form.pcPages->currentWidget(), form.tsParameters);
    EXPECT_EQ(form.btnNext->text(), QStringLiteral("&Next"));
    EXPECT_TRUE(form.btnNext->isEnabled());
    EXPECT_FALSE(form.btnBack->isVisible());
    // Going back must not spoil the way forward: the first click returns to the second page and
    // the second one finishes with OK.
    form.btnNext->click();
    form.btnNext->click();
    EXPECT_EQ(form.result(), int(TModalResult::mrOk));
  }
  SetSymbol(false);
}

TEST_F(AutoMetricsDialog, OpticalSpacingCoversTheWholeFontTheOthersTheRangeBox) {
  struct Case {
    const char* Radio;
    int Range;  // 0 All, 1 Selected
    bool Whole;
  };
  // The optical mode ignores the range box, so both of its rows expect the whole font. The other
  // modes cover the whole font only with entry 0.
  const Case cases[] = {{"rbOptical", 1, true},       {"rbOptical", 0, true}, {"rbFixed", 1, false},
                        {"rbFixed", 0, true},         {"rbFixedBearings", 1, false},
                        {"rbFixedBearings", 0, true}};
  for (const Case& c : cases) {
    TAutoMetricsForm form(nullptr, H.Manager);
    form.Initialize();
    form.findChild<QRadioButton*>(QString::fromLatin1(c.Radio))->click();
    // The box lies on a page this test never opens. Its value counts all the same, even for the
    // optical mode, where it must have no effect.
    form.cbRangeGlyphs->setCurrentIndex(c.Range);
    EXPECT_EQ(form.WholeFont(), c.Whole) << c.Radio << ' ' << c.Range;
  }
}

TEST_F(AutoMetricsDialog, HelpOpensThePagesTopicAndTheOpticalPageHasNone) {
  QList<int> opened;
  // The hook refers to the local list, so it is removed again before the list goes out of scope.
  SetHelpHook([&opened](int aTopic) { opened << aTopic; });
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  form.btnHelp->click();
  form.rbFixed->click();
  form.btnNext->click();
  form.btnHelp->click();
  form.btnBack->click();
  form.rbOptical->click();
  form.btnNext->click();
  // The optical page has no topic of its own, so the button is switched off there and comes back
  // with the first page.
  EXPECT_FALSE(form.btnHelp->isEnabled());
  form.btnBack->click();
  EXPECT_TRUE(form.btnHelp->isEnabled());
  SetHelpHook(nullptr);
  // Two clicks, two topics, in the order of the pages: 212 from the parameters page and 181 from
  // the page with the range box.
  EXPECT_EQ(opened, (QList<int>{212, 181}));
}

TEST_F(AutoMetricsDialog, ABlankPreviewShowsPreviewText) {
  AppSettings().AutoMetricsOpticalFactor = 25;
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  // Spaces and tabs count as blank just like an empty text, so the picture never lacks something
  // to show.
  for (const char* blank : {"", "   ", "\t \t"}) {
    form.edPreview->setText(QString::fromLatin1(blank));
    form.btnUpdate->click();
    EXPECT_EQ(form.PreviewedText(), QStringLiteral("Preview Text")) << '"' << blank << '"';
  }
  EXPECT_EQ(form.lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 25"));
  // Both lines are drawn.
  const QImage& image = form.PreviewImage();
  // The upper half of the picture holds the line with the current metrics, the lower half the one
  // with the new spacing; ink is looked for in each.
  EXPECT_FALSE(InkColumns(image, 0, image.height() / 2).empty());
  EXPECT_FALSE(InkColumns(image, image.height() / 2, image.height()).empty());
  // Changing the text or the factor alone does not redraw.
  form.edPreview->setText(QStringLiteral("AV"));
  form.seOpticalFactor->setValue(10);
  // The text and the explanation still belong to the last drawing, so the picture and its caption
  // agree until Update is pressed.
  EXPECT_EQ(form.PreviewedText(), QStringLiteral("Preview Text"));
  EXPECT_EQ(form.lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 25"));
  // Another screen density does.
  form.show();
  // The event is sent directly, so it has been handled when the call returns, and it can live on
  // the stack because sendEvent does not take ownership. The redraw it causes picks up the text
  // and the factor changed above.
  QEvent screenChange(QEvent::ScreenChangeInternal);
  QCoreApplication::sendEvent(&form, &screenChange);
  EXPECT_EQ(form.PreviewedText(), QStringLiteral("AV"));
  EXPECT_EQ(form.lblPreviewExplanation->text(), QStringLiteral("Preview based on glyph spacing factor: 10"));
}

TEST_F(AutoMetricsDialog, ThePreviewsSecondLineSpacesPairsByTheOpticalValue) {
  AppSettings().AutoMetricsOpticalFactor = 25;
  AppSettings().AutoMetricsOpticalFigures = 1;
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  // One character: both lines, and no pair to move.
  form.edPreview->setText(QStringLiteral("A"));
  form.btnUpdate->click();
  EXPECT_EQ(form.PreviewPairAdjustments(), 0);
  const QImage& single = form.PreviewImage();
  const int middle = single.height() / 2;
  // With no pair to space, the two lines have their ink in exactly the same columns.
  EXPECT_EQ(InkColumns(single, 0, middle), InkColumns(single, middle, single.height()));

  // "HH": the blank between the two inks on the second line is the engine's value for the pair.
  form.edPreview->setText(QStringLiteral("HH"));
  form.btnUpdate->click();
  // Two characters form one pair, and its adjustment is counted.
  EXPECT_EQ(form.PreviewPairAdjustments(), 1);
  // A second engine over the same layer supplies the expected value. It is given the form's factor
  // of 25 in two ways, as 0.25 * 1.1 = 0.275 and as 25 itself, so that its result can be compared
  // with the one drawn.
  TOpticalMetrics engine(H.Doc(), H.Doc().LayerInstance().Layer());
  engine.SetUpemPerc(0.25 * 1.1);
  engine.SetFaultFactor1(25);
  const TKernPair* pair = engine.KernValueOfChars('H', 'H');
  ASSERT_NE(pair, nullptr);
  // The pointer and the Found flag are both checked before the value is used, so a pair without a
  // result does not pass as a number.
  ASSERT_TRUE(pair->Found);
  const TOutlineMetrics* h = Glyph('H')->DefaultMetrics();
  ASSERT_NE(h, nullptr);
  const QImage& image = form.PreviewImage();
  // The picture is in device pixels.
  const double ratio = std::max(1.0, form.devicePixelRatioF());
  // This turns font units into pixels of the picture: 2048 units make the em, 96 / 72 turns points
  // into pixels at 96 per inch, and the 28 point size is scaled by the form's density times the
  // device pixel ratio.
  const double scale = ScaleByPPIFloat(28, int(std::lround(FormPPI(&form) * ratio))) * 96 / (2048 * 72.0);
  // The crossbar of an H inks all columns between its stems, so the widest gap of a line can only
  // be the space between the two letters.
  const int firstGap = WidestGap(InkColumns(image, 0, middle));
  const int secondGap = WidestGap(InkColumns(image, middle, image.height()));
  // First line: the font's own bearings (DejaVu Sans has no H H kerning).
  EXPECT_NEAR(firstGap, (h->IntValueRSB() + h->IntValueLSB()) * scale, 2.0);
  // Two pixels of tolerance take up the rounding of positions and the smoothed edges.
  EXPECT_NEAR(secondGap, pair->Value * scale, 2.0);
  // The two lines could agree by chance, and then the check above would pass even if the second
  // line ignored the engine. This rules that out.
  EXPECT_NE(pair->Value, h->IntValueRSB() + h->IntValueLSB()) << "the test would not tell the lines apart";
}

// The pictures of the three pages, and what they show: the wizard's fixed
// size, its texts and which of them are enabled, and widgets that stay in
// their room (at this run's scale and, in a child run, at 1.5).
TEST_F(AutoMetricsDialog, Screenshots) {
  // The pictures and texts below depend on these settings, so they are fixed before the form reads
  // them.
  AppSettings().AutoMetricsOptionIndex = 0;
  AppSettings().AutoMetricsOpticalFactor = 25;
  AppSettings().AutoMetricsOpticalPreview = QStringLiteral("Hamburgefonstiv");
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale goes into the file name, which keeps the pictures of the scaled child run apart from
  // those of this one.
  const QString suffix = QStringLiteral("-") + (scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale));
  // Nothing outside its parent, nothing covering another, nothing below its
  // least size; and every spin box and label of the page shown as wide as it
  // asks to be, as tall as it must be.
  const auto placementFaults = [&form] {
    QStringList faults = qmtest::LayoutFaults(&form);
    // This goes through all descendants, also those on hidden pages, and leaves those out just
    // below.
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      // Visibility is asked relative to the form, so the check holds whether or not the form
      // itself is on the screen.
      if (!widget->isVisibleTo(&form) || !(qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QLabel*>(widget)))
        continue;
      const auto* label = qobject_cast<QLabel*>(widget);
      // A wrapped text takes the width its layout gives it, and the height
      // that width needs.
      const QSize wanted = label != nullptr && label->wordWrap()
                               ? QSize(0, label->heightForWidth(label->width()))
                               : QSize(widget->sizeHint().width(), widget->minimumSizeHint().height());
      // A wrapped label has a wanted width of 0, so only its height can fail; all others are held
      // to their hinted width and least height.
      if (widget->width() < wanted.width() || widget->height() < wanted.height())
        faults << QStringLiteral("%1 %2x%3 below its hint %4x%5")
                      .arg(widget->objectName().isEmpty() ? (label ? label->text() : QString()) : widget->objectName())
                      .arg(widget->width())
                      .arg(widget->height())
                      .arg(wanted.width())
                      .arg(wanted.height());
    }
    return faults;
  };
  // The expected bottom row follows from the forward button: while it still says Next the wizard
  // is on its first page, and there is no Back to list.
  const auto buttons = [](const QString& aHelp, const QString& aNext) {
    QStringList texts{aHelp};
    if (aNext != QStringLiteral("&Next")) texts << QStringLiteral("< &Back");
    return texts << aNext << QStringLiteral("Cancel");
  };

  EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("autometrics-parameters") + suffix).isEmpty());
  EXPECT_EQ(form.size(), QSize(504, 493));
  // The mark "(off)" follows the texts of disabled widgets. With the optical mode chosen the
  // fields of the three other modes are off, but their radio buttons stay on so that they can be
  // picked.
  EXPECT_EQ(qmtest::ShownTexts(&form),
            QStringList({QStringLiteral("[x] &Optical Metrics"),
                         QStringLiteral("This option simplifies one of the most complex and time consuming tasks in "
                                        "font design. It analyzes a set of most common characters to find the best "
                                        "left and right side bearings of each of these glyphs."),
                         QStringLiteral("Fixed &Bearings"), QStringLiteral("0 (off)"), QStringLiteral("0 (off)"),
                         QStringLiteral("Space &before: (off)"), QStringLiteral("Space &after: (off)"),
                         QStringLiteral("&Fixed Width"), QStringLiteral("Current Average: 1454 (off)"),
                         QStringLiteral("0 (off)"), QStringLiteral("Advance &Width: (off)"),
                         QStringLiteral("&Fixed Height"), QStringLiteral("1556 (off)"), QStringLiteral("2048 (off)"),
                         QStringLiteral("&Vertical Offset: (off)"), QStringLiteral("Advance &Height: (off)")}) +
                buttons(QStringLiteral("&Help"), QStringLiteral("&Next")));
  EXPECT_EQ(placementFaults(), QStringList());

  form.btnNext->click();
  EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("autometrics-optical") + suffix).isEmpty());
  // The size must not change from page to page, although the contents differ a lot.
  EXPECT_EQ(form.size(), QSize(504, 493));
  // Help is off on this page, and the forward button already reads Finish.
  EXPECT_EQ(
      qmtest::ShownTexts(&form),
      QStringList({QStringLiteral("25"), QStringLiteral("Glyph spacing &factor (usually between 20 and 30)"),
                   QStringLiteral("Tabular figures"), QStringLiteral("Set character width for &digits as"),
                   QStringLiteral(" Preview "), QStringLiteral("Hamburgefonstiv"), QStringLiteral("&Preview Text:"),
                   QStringLiteral("Update"), QStringLiteral("Preview based on glyph spacing factor: 25"),
                   QStringLiteral("In the preview, the first line shows the current metrics and kerning, "
                                  "while the second line is a rough preview based on the provided spacing "
                                  "factor.")}) +
          buttons(QStringLiteral("&Help (off)"), QStringLiteral("&Finish")));
  EXPECT_EQ(placementFaults(), QStringList());

  // The mode can be changed only on the first page, so the way to the page with the range box
  // leads back through it.
  form.btnBack->click();
  form.rbFixed->click();
  form.btnNext->click();
  EXPECT_FALSE(qmtest::SaveScreenshot(&form, QStringLiteral("autometrics-glyphlist") + suffix).isEmpty());
  EXPECT_EQ(qmtest::ShownTexts(&form), QStringList({QStringLiteral("Glyphs for which you want to generate metrics:"),
                                                    QStringLiteral("Selected")}) +
                                           buttons(QStringLiteral("&Help"), QStringLiteral("&Finish")));
  EXPECT_EQ(placementFaults(), QStringList());
}

TEST_F(AutoMetricsDialog, ScreenshotsAtOneAndAHalf) {
  // The child run sets this variable. Skipping then keeps a scaled run from starting another one.
  if (!qgetenv("QT_SCALE_FACTOR").isEmpty()) GTEST_SKIP() << "the scaled run itself";
  // Qt reads the scale factor when the application starts, so another scale needs a process of its
  // own.
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("AutoMetricsDialog.Screenshots")));
}

// Works the wizard instead of showing it; Cancel when Accept is false.
class TAutoMetricsRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;
  // May be left empty, which is why it is tested before the call: calling an empty std::function
  // throws.
  std::function<void(TAutoMetricsForm&)> Work;

 protected:
  bool RunAutoMetrics(TAutoMetricsForm& aForm) override {
    if (Work) Work(aForm);
    // The answer is Accept, whatever the clicks in Work did to the form, so a test can press
    // Finish and still have the command see a cancel.
    return Accept;
  }
};
// One object plays both parts: the manager takes it as its UI service, and it answers the request
// to run the wizard.
class TAutoMetricsService : public qmtest::TRecordingUIService, public TAutoMetricsRequests {};

TEST_F(AutoMetricsDialog, TheCommandMakesOkOneStepAndCancelNothing) {
  TAutoMetricsService service;
  H.Manager.SetUIService(&service);
  TGlyphContainer* a = Glyph('A');
  TGlyphContainer* b = Glyph('B');
  // Kept as a number, since the glyph's metrics may be rewritten by the command.
  const int bLsb = b->DefaultMetrics()->IntValueLSB();
  H.Select({a->GlyphIndex()});
  // The same clicks serve the cancelled and the confirmed run. The first Next opens the page with
  // the range box, where entry 1 is the selection, and the second one finishes.
  service.Work = [](TAutoMetricsForm& aForm) {
    aForm.rbFixedBearings->click();
    aForm.seWhiteSpaceBefore->setValue(50);
    aForm.seWhiteSpaceAfter->setValue(60);
    aForm.btnNext->click();
    aForm.cbRangeGlyphs->setCurrentIndex(1);
    aForm.btnNext->click();
  };
  const QByteArray before = H.FontBytes();
  service.Accept = false;
  // The wizard was worked to its end, but the answer is no, so neither the font nor the undo
  // history may change.
  EXPECT_FALSE(H.Manager.ShowAutoMetrics());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(H.FontBytes() == before);

  service.Accept = true;
  EXPECT_TRUE(H.Manager.ShowAutoMetrics());
  // This check is fatal because the name of step 0 is read next.
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetUndoName(0), QStringLiteral("Auto Metrics"));
  EXPECT_EQ(a->DefaultMetrics()->IntValueLSB(), 50);
  EXPECT_EQ(a->DefaultMetrics()->IntValueRSB(), 60);
  // Only the selection: B keeps its bearings.
  EXPECT_EQ(b->DefaultMetrics()->IntValueLSB(), bLsb);
  // Option 1 is the fixed bearings button: the confirmed command has stored the wizard's choices
  // too.
  EXPECT_EQ(AppSettings().AutoMetricsOptionIndex, 1);
  const QByteArray after = H.FontBytes();
  // Without this difference the undo and redo comparisons below would hold for a command that did
  // nothing.
  EXPECT_FALSE(after == before);
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before);
  H.Manager.PerformRedo();
  EXPECT_TRUE(H.FontBytes() == after);
}

TEST_F(AutoMetricsDialog, TheRangeBoxDecidesTheGlyphsOfAFixedWidth) {
  TAutoMetricsService service;
  H.Manager.SetUIService(&service);
  TGlyphContainer* a = Glyph('A');
  TGlyphContainer* b = Glyph('B');
  const int widthB = b->DefaultMetrics()->IntValueAW();
  H.Select({a->GlyphIndex()});
  struct Case {
    int Range;
    int Width;
    int ExpectedB;
  };
  // The order matters. The first case covers only the selected A, so B must still have its first
  // width; the second covers all glyphs and sets B to 800.
  const Case cases[] = {{1, 900, widthB}, {0, 800, 800}};
  for (const Case& c : cases) {
    // The lambda refers to the loop's case, so it is set again in every turn and is called only
    // within that turn.
    service.Work = [&c](TAutoMetricsForm& aForm) {
      aForm.rbFixed->click();
      aForm.edAdvanceWidth->setValue(c.Width);
      aForm.btnNext->click();
      aForm.cbRangeGlyphs->setCurrentIndex(c.Range);
      aForm.btnNext->click();
    };
    EXPECT_TRUE(H.Manager.ShowAutoMetrics());
    EXPECT_EQ(a->DefaultMetrics()->IntValueAW(), c.Width) << c.Range;
    EXPECT_EQ(b->DefaultMetrics()->IntValueAW(), c.ExpectedB) << c.Range;
  }
  // Each confirmed command makes its own step, also when it repeats the same kind of change.
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 2);
}

TEST_F(AutoMetricsDialog, OpticalSpacingFromTheCommandIsOneStepOverTheWholeFont) {
  TAutoMetricsService service;
  H.Manager.SetUIService(&service);
  TGlyphContainer* h = Glyph('H');
  TGlyphContainer* o = Glyph('o');
  const int hLsb = h->DefaultMetrics()->IntValueLSB();
  const int oLsb = o->DefaultMetrics()->IntValueLSB();
  // Only H selected, "Selected" shown: optical spacing still reaches o.
  H.Select({h->GlyphIndex()});
  // The spacing factor is on the second page, so it is set after the first Next. There is no range
  // to choose here, and the next click already finishes.
  service.Work = [](TAutoMetricsForm& aForm) {
    aForm.rbOptical->click();
    aForm.btnNext->click();
    aForm.seOpticalFactor->setValue(40);
    aForm.cbFigures->setCurrentIndex(2);
    aForm.btnNext->click();
  };
  const QByteArray before = H.FontBytes();
  EXPECT_TRUE(H.Manager.ShowAutoMetrics());
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(AppSettings().AutoMetricsOpticalFactor, 40);
  // Only the fact of a change is checked. The glyph o was not selected, so its new bearing shows
  // that the range was the whole font.
  EXPECT_NE(h->DefaultMetrics()->IntValueLSB(), hLsb);
  EXPECT_NE(o->DefaultMetrics()->IntValueLSB(), oLsb);
  H.Manager.PerformUndo();
  // One undo has to bring back every glyph, which the comparison of the complete font bytes
  // covers.
  EXPECT_TRUE(H.FontBytes() == before);
}

TEST_F(AutoMetricsDialog, EscapeClosesTheWizardAsCancel) {
  TAutoMetricsForm form(nullptr, H.Manager);
  form.Initialize();
  // The wizard has to be visible first, or the check that it is hidden afterwards would hold
  // without any key.
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  // Any result other than OK will do, as OK is the one that stands for a finished wizard.
  EXPECT_NE(form.result(), int(TModalResult::mrOk));
}

}  // namespace
