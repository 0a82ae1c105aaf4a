// The designer settings dialog: stored alpha colours shown as window colours
// and stored back unchanged, one page without tabs, a hand-set colour making
// the preset custom, the presets' colours, the font, and Cancel storing
// nothing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "designer/designersettingsfrm.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"
#include "uicommon/colorbutton.h"

using namespace qm;

namespace {

// Opens the designer settings dialog on a chosen page, drives its controls and compares them with
// the application's settings. Those settings are global, so the fixture copies the ones the dialog
// edits before each test, clears the editor text to start from the dialog's defaults, and puts
// everything back afterwards. Open builds and fills the dialog, Finalize writes the controls back,
// and Stored condenses the settings into one string for a comparison before and after. The last
// two tests picture both pages and check texts, layout and swatches.
class DesignerSettingsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    const TAppSettings& s = AppSettings();
    // The positions in this list and the next are the indexes TearDown reads, so a setting added
    // or moved here must change at the same index there.
    fColors = {s.KerningColorGridLines, s.KerningColorBackground, s.KerningColorBaseLine, s.KerningColorAnchorCloud,
               s.OTDGlyphFillColor};
    fSwitches = {s.KerningShowGridLines, s.KerningShowBearingLines, s.KerningShowBaseLine, s.KerningShowAnchorCloud,
                 s.OTDFillGlyphOutlines};
    fCode = s.OTLFEditorSettings;
    AppSettings().OTLFEditorSettings.clear();
  }
  void TearDown() override {
    // The dialog goes before the settings are restored, so anything it might still write on its
    // way out is overwritten below.
    Form.reset();
    TAppSettings& s = AppSettings();
    s.KerningColorGridLines = fColors[0];
    s.KerningColorBackground = fColors[1];
    s.KerningColorBaseLine = fColors[2];
    s.KerningColorAnchorCloud = fColors[3];
    s.OTDGlyphFillColor = fColors[4];
    s.KerningShowGridLines = fSwitches[0];
    s.KerningShowBearingLines = fSwitches[1];
    s.KerningShowBaseLine = fSwitches[2];
    s.KerningShowAnchorCloud = fSwitches[3];
    s.OTDFillGlyphOutlines = fSwitches[4];
    s.OTLFEditorSettings = fCode;
  }
  TFormOpenTypeDesignerSettings& Open(int aPage) {
    // The new dialog replaces the one held before, so a reference from an earlier Open must not be
    // used after this call.
    Form.reset(TBVBaseForm::Make<TFormOpenTypeDesignerSettings>());
    Form->Initialize(aPage);
    return *Form;
  }
  // The ten visual settings and the code editor's text.
  static QString Stored() {
    const TAppSettings& s = AppSettings();
    // Colours are padded to eight hex digits, so the alpha byte takes part in the comparison. The
    // bar lets a test cut off the editor's text, and that text goes in last, so a percent sign
    // with a digit in it is not taken for a place marker.
    return QStringLiteral("%1 %2 %3 %4 %5 %6%7%8%9%10 | %11")
        .arg(s.KerningColorGridLines, 8, 16, QLatin1Char('0'))
        .arg(s.KerningColorBackground, 8, 16, QLatin1Char('0'))
        .arg(s.KerningColorBaseLine, 8, 16, QLatin1Char('0'))
        .arg(s.KerningColorAnchorCloud, 8, 16, QLatin1Char('0'))
        .arg(s.OTDGlyphFillColor, 8, 16, QLatin1Char('0'))
        .arg(int(s.KerningShowGridLines))
        .arg(int(s.KerningShowBearingLines))
        .arg(int(s.KerningShowBaseLine))
        .arg(int(s.KerningShowAnchorCloud))
        .arg(int(s.OTDFillGlyphOutlines))
        .arg(s.OTLFEditorSettings);
  }
  std::unique_ptr<TFormOpenTypeDesignerSettings> Form;

 private:
  std::array<uint32_t, 5> fColors{};
  std::array<bool, 5> fSwitches{};
  QString fCode;
};

}  // namespace

TEST_F(DesignerSettingsForm, StoredColoursAreShownAsWindowColoursAndStoredBackUnchanged) {
  TAppSettings& s = AppSettings();
  // Stored colours are alpha, red, green, blue from the high byte down, the buttons hold red in
  // the low byte: 0xFF102030 is shown as 0x302010. Three different bytes make a swap visible.
  s.KerningColorGridLines = 0xFF102030u;
  s.KerningColorBackground = 0xFFFFFFFFu;
  s.KerningColorBaseLine = 0xFFFF0000u;
  s.KerningColorAnchorCloud = 0xFF80B0F0u;
  s.OTDGlyphFillColor = 0xFF000000u;
  s.KerningShowGridLines = true;
  s.KerningShowBearingLines = false;
  s.KerningShowAnchorCloud = true;
  TFormOpenTypeDesignerSettings& f = Open(0);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("OpenType Designer Settings"));
  EXPECT_EQ(f.btnGrid->ColorActive(), 0x302010);
  EXPECT_EQ(f.btnBaseLine->ColorActive(), 0x0000FF) << "red in the low byte";
  EXPECT_EQ(f.btnAnchorCloud->ColorActive(), 0xF0B080);
  EXPECT_TRUE(f.cbShowGrid->isChecked());
  EXPECT_FALSE(f.cbShowBearings->isChecked());
  // This switch and the glyph outline one are not set above, so both checks rest on the settings
  // being on when the test starts.
  EXPECT_TRUE(f.cbShowBaseline->isChecked());
  EXPECT_TRUE(f.cbShowAnchorCloud->isChecked());
  EXPECT_TRUE(f.cbFillGlyphOutlines->isChecked());
  EXPECT_TRUE(f.btnBaseLine->btnColorDefault->isChecked()) << "the stored default is the button's Default";
  EXPECT_FALSE(f.btnGrid->btnColorDefault->isChecked());
  const QString before = Stored();
  f.Finalize();
  // The part before the bar holds colours and switches. The editor's text is left out, as Finalize
  // may fill it in where SetUp left it empty.
  EXPECT_EQ(Stored().section(QLatin1Char('|'), 0, 0), before.section(QLatin1Char('|'), 0, 0));
  EXPECT_EQ(s.KerningColorGridLines, 0xFF102030u);
  // A colour chosen by hand is stored opaque.
  f.btnBackground->SetColorActive(MakeRGB(0x12, 0x34, 0x56));
  f.cbShowBearings->setChecked(true);
  f.Finalize();
  // The button holds 0x563412 for this colour; storing reverses the bytes and adds FF as alpha.
  EXPECT_EQ(s.KerningColorBackground, 0xFF123456u);
  EXPECT_TRUE(s.KerningShowBearingLines);
}

TEST_F(DesignerSettingsForm, EachPageOpensAloneWithoutTabs) {
  for (int page : {0, 1}) {
    TFormOpenTypeDesignerSettings& f = Open(page);
    f.show();
    // A widget counts as visible once its window is shown, so without these two calls the checks
    // for hidden controls would pass without proving anything.
    QApplication::processEvents();
    EXPECT_FALSE(f.pcSettings->tabBar()->isVisible()) << page;
    EXPECT_EQ(f.pcSettings->currentIndex(), page);
    EXPECT_EQ(f.cbQuickPick->isVisible(), page == 1) << "the code editor's options only on page 1";
    // One control speaks for each page, so the pair of checks shows that the other page is hidden
    // in both turns.
    EXPECT_EQ(f.btnGrid->isVisible(), page == 0);
  }
}

TEST_F(DesignerSettingsForm, AnEmptyCodeSettingShowsCourierNew8AndTheLightPreset) {
  TFormOpenTypeDesignerSettings& f = Open(1);
  EXPECT_EQ(f.lblSelectedFont->text(), QStringLiteral("Courier New, 8"));
  EXPECT_EQ(f.cbQuickPick->currentText(), QStringLiteral("Default Light"));
  EXPECT_TRUE(f.cbShowLineNumbers->isChecked());
  EXPECT_TRUE(f.cbUseLineWrapping->isChecked());
  EXPECT_EQ(f.cbElement->currentText(), QStringLiteral("Editor"));
  EXPECT_EQ(f.btnForeGroundColor->ColorActive(), 0x000000);
  EXPECT_EQ(f.btnBackgroundColor->ColorActive(), 0xFFFFFF);
  // Index 1 is the line number element. Its colours go into the same two buttons, and this loading
  // must not count as a colour set by hand, or the preset would turn to Custom.
  f.cbElement->setCurrentIndex(1);
  EXPECT_EQ(f.btnForeGroundColor->ColorActive(), 0x808080);
  EXPECT_EQ(f.btnBackgroundColor->ColorActive(), 0xF4F4F4);
  EXPECT_TRUE(f.btnForeGroundColor->btnColorDefault->isChecked()) << "the line numbers' defaults";
  EXPECT_EQ(f.cbQuickPick->currentText(), QStringLiteral("Default Light")) << "showing an element changes no preset";
}

TEST_F(DesignerSettingsForm, TheDarkPresetShowsSilverOnBlack) {
  TFormOpenTypeDesignerSettings& f = Open(1);
  // Index 2 is the dark preset. Its colours also reach the buttons by loading, which has to be
  // told apart from a change by hand.
  f.cbQuickPick->setCurrentIndex(2);
  EXPECT_EQ(f.btnForeGroundColor->ColorActive(), 0xC0C0C0);
  EXPECT_EQ(f.btnBackgroundColor->ColorActive(), 0x000000);
  EXPECT_EQ(f.cbQuickPick->currentIndex(), 2) << "loading the preset's colours keeps the preset";
  f.Finalize();
  EXPECT_EQ(f.CodeSettings().QuickPick(), TQuickPickSetting::qpsDark);
  EXPECT_FALSE(AppSettings().OTLFEditorSettings.contains(QStringLiteral("colors."))) << "presets store no colours";
}

TEST_F(DesignerSettingsForm, AHandSetColourMakesThePresetCustomAndOkStoresTheFourColours) {
  TFormOpenTypeDesignerSettings& f = Open(1);
  // A colour set on the button from outside the dialog's own loading counts as set by hand.
  f.btnForeGroundColor->SetColorActive(MakeRGB(0x11, 0x22, 0x33));
  EXPECT_EQ(f.cbQuickPick->currentText(), QStringLiteral("Custom"));
  EXPECT_EQ(f.CodeSettings().EditorForeColor(), MakeRGB(0x11, 0x22, 0x33));
  EXPECT_EQ(f.btnBackgroundColor->ColorActive(), 0xFFFFFF) << "the other colours stay";
  f.cbUseLineWrapping->click();
  EXPECT_FALSE(f.CodeSettings().UseLineWrapping());
  f.Finalize();
  const QString text = AppSettings().OTLFEditorSettings;
  // Colours are stored as decimal numbers: 16777215 is 0xFFFFFF, 8421504 is 0x808080 and 16053492
  // is 0xF4F4F4. One colour was changed, yet all four are written, since Custom has no preset to
  // take the others from.
  for (const QString& line : {QStringLiteral("[colors.editor]"), QStringLiteral("foreground=%1").arg(MakeRGB(0x11, 0x22, 0x33)),
                              QStringLiteral("background=16777215"), QStringLiteral("[colors.linenumbers]"),
                              QStringLiteral("foreground=8421504"), QStringLiteral("background=16053492"),
                              QStringLiteral("quickpick=0"), QStringLiteral("uselinewrapping=0")})
    EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
  // Opened again, the custom colours come back.
  TFormOpenTypeDesignerSettings& again = Open(1);
  // Open has deleted the first dialog, so f is not to be used from here on, and these values can
  // have come back through the stored text alone.
  EXPECT_EQ(again.cbQuickPick->currentText(), QStringLiteral("Custom"));
  EXPECT_EQ(again.btnForeGroundColor->ColorActive(), MakeRGB(0x11, 0x22, 0x33));
}

TEST_F(DesignerSettingsForm, SelectTakesTheChosenFont) {
  TFormOpenTypeDesignerSettings& f = Open(1);
  // The callback gets the font by reference and returns whether the choice was accepted, so no
  // font dialog has to be operated.
  f.ChooseFont = [](QWidget*, QFont& aFont) {
    aFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    aFont.setPointSize(11);
    return true;
  };
  QTest::mouseClick(f.btnSelectFont, Qt::LeftButton);
  EXPECT_EQ(f.lblSelectedFont->text(), QStringLiteral("DejaVu Sans Mono, 11"));
  // The size is changed although the answer is false: a dialog that took the font without looking
  // at the answer would show 30.
  f.ChooseFont = [](QWidget*, QFont& aFont) {
    aFont.setPointSize(30);
    return false;
  };
  QTest::mouseClick(f.btnSelectFont, Qt::LeftButton);
  EXPECT_EQ(f.lblSelectedFont->text(), QStringLiteral("DejaVu Sans Mono, 11")) << "a cancelled font dialog";
  f.Finalize();
  EXPECT_TRUE(AppSettings().OTLFEditorSettings.contains(QStringLiteral("editorfont=DejaVu Sans Mono, 11")))
      << AppSettings().OTLFEditorSettings.toStdString();
}

TEST_F(DesignerSettingsForm, CancelAfterChangesStoresNothing) {
  // Set before Open and in a short form, so even a rewrite of the same preset with more lines
  // would show in the comparison.
  AppSettings().OTLFEditorSettings = QStringLiteral("[options]\nquickpick=2\n");
  const QString before = Stored();
  for (int page : {0, 1}) {
    TFormOpenTypeDesignerSettings& f = Open(page);
    // Controls of both pages are changed in each turn, the hidden page's too, so Cancel has
    // changes to drop on either.
    f.btnGrid->SetColorActive(MakeRGB(1, 2, 3));
    f.cbShowGrid->click();
    f.cbFillGlyphOutlines->click();
    f.btnForeGroundColor->SetColorActive(MakeRGB(4, 5, 6));
    f.cbShowLineNumbers->click();
    f.ChooseFont = [](QWidget*, QFont& aFont) {
      aFont.setPointSize(20);
      return true;
    };
    QTest::mouseClick(f.btnSelectFont, Qt::LeftButton);
    f.show();
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Stored(), before) << page;
  }
}

TEST_F(DesignerSettingsForm, HelpOpensItsTopic) {
  TFormOpenTypeDesignerSettings& f = Open(0);
  int topic = 0;
  // The local is captured by reference and ends before TearDown deletes the dialog, so the
  // callback is good for clicks inside this test.
  f.OnHelp = [&topic](int aTopic) { topic = aTopic; };
  QTest::mouseClick(f.btnHelp, Qt::LeftButton);
  EXPECT_EQ(topic, 349);
  EXPECT_TRUE(HelpTopicPath(349).endsWith(QStringLiteral("349.html")));
}

// The pictures of both pages, at this run's scale and in a child run at 1.5,
// and what they show: the page alone in the window, its texts and switches,
// the swatches of its colours, each in the room its layout gives it.
TEST_F(DesignerSettingsForm, Screenshots) {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale is part of the picture's name, which keeps the run at 1.5 from overwriting the
  // pictures of this one.
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const QStringList buttons{QStringLiteral("&OK"), QStringLiteral("&Cancel"), QStringLiteral("&Help")};
  const QStringList texts[] = {
      QStringList{QStringLiteral(" Colors "), QStringLiteral("[x] Show grid"), QStringLiteral("[x] Show bearings"),
                  QStringLiteral("[x] Show baseline"), QStringLiteral("[x] Fill glyph outlines"),
                  QStringLiteral("Show anchor cloud"), QStringLiteral("Grid"), QStringLiteral("Background"),
                  QStringLiteral("Baseline"), QStringLiteral("Glyph outlines"), QStringLiteral("Anchor cloud")} +
          buttons,
      QStringList{QStringLiteral(" Editor Options "), QStringLiteral("Courier New, 8"), QStringLiteral("Select"),
                  QStringLiteral("[x] Show line numbers"), QStringLiteral("[x] Use line wrapping"),
                  QStringLiteral("Font:"), QStringLiteral(" Colors "), QStringLiteral("Default Light"),
                  QStringLiteral("Editor"), QStringLiteral("Quick pick:"), QStringLiteral("Element:"),
                  QStringLiteral("Foreground:"), QStringLiteral("Background:")} +
          buttons};
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    TFormOpenTypeDesignerSettings& f = Open(page);
    f.PrepareScreenshot();
    f.show();
    QApplication::processEvents();
    ASSERT_FALSE(qmtest::SaveScreenshot(&f, QStringLiteral("designersettings-%1-").arg(page) + name).isEmpty());
    // Widget sizes are in device-independent pixels, so the same size holds in the scaled run.
    EXPECT_EQ(f.size(), QSize(336, 391));
    EXPECT_EQ(qmtest::ShownTexts(&f), texts[page]);
    EXPECT_EQ(qmtest::LayoutFaults(&f), QStringList());
    const std::vector<TSpTBXColorButton*> colours =
        page == 0 ? std::vector<TSpTBXColorButton*>{f.btnGrid, f.btnBackground, f.btnBaseLine, f.btnGlyphFillColor,
                                                    f.btnAnchorCloud}
                  : std::vector<TSpTBXColorButton*>{f.btnForeGroundColor, f.btnBackgroundColor};
    QStringList swatches;
    for (TSpTBXColorButton* button : colours) swatches << button->SwatchColor().name();
    // The background swatch is expected in the window colour, which depends on the style in use,
    // so it is read from the palette and not written as a number.
    const QString window = QApplication::palette(&f).color(QPalette::Window).name();
    const QStringList expected[] = {{QStringLiteral("#c0c0c0"), window, QStringLiteral("#ff0000"),
                                     QStringLiteral("#000000"), QStringLiteral("#000080")},
                                    {QStringLiteral("#000000"), QStringLiteral("#ffffff")}};
    EXPECT_EQ(swatches, expected[page]);
  }
}

TEST_F(DesignerSettingsForm, ScreenshotsAtOneAndAHalf) {
  // Qt reads the scale at start-up, so another scale needs a process of its own; the skip keeps
  // that process from starting a further one.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("DesignerSettingsForm.Screenshots")));
}
