// The theme on the real main window offscreen: the bars' and tabs' colours
// of each theme, and the theme applied again once when the desktop's
// colours change, never by the program's own palette.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "app/dm.media.h"
#include "app/mainform.h"
#include "foundation/applicationsettings.h"
#include "platform/widgets/stylecolors.h"
#include "support/testsupport.h"

namespace qm {
namespace {

const QString kCollection = QStringLiteral(QM_TEST_FIXTURES_DIR "/collection/three.ttc");

TEST(StyleColors, TheGradientEndMovesEightStepsAwayFromTheMiddle) {
  const struct {
    QColor Start, End;
  } cases[] = {
      {QColor(128, 128, 128), QColor(136, 136, 136)},  // brightness 128: lighter
      {QColor(129, 129, 129), QColor(121, 121, 121)},
      {QColor(0, 0, 0), QColor(8, 8, 8)},
      {QColor(255, 255, 255), QColor(247, 247, 247)},
      {QColor(255, 0, 0), QColor(255, 8, 8)},  // brightness 76, clamped at 255
      {QColor(0, 255, 0), QColor(0, 247, 0)},  // brightness 149
      {QColor(4, 200, 250), QColor(0, 192, 242)},
  };
  for (const auto& c : cases) EXPECT_EQ(TabGradientEnd(c.Start), c.End) << c.Start.name().toStdString();
}

struct MainFormTheme : ::testing::Test {
  void SetUp() override {
    fPalette = QApplication::palette();
    fStyle = QApplication::style()->name();
    fMode = AppSettings().ThemeMode;
    AppSettings().FactoryDefaults = false;
    AppSettings().OnStartupOpenFonts = false;
    AppSettings().OnStartupShowWelcome = false;
  }
  void TearDown() override {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    AppSettings().ThemeMode = fMode;
    QApplication::setStyle(QStyleFactory::create(fStyle));
    QApplication::setPalette(fPalette);
  }
  TMainFormQuillmark& Make() {
    Form = std::make_unique<TMainFormQuillmark>(QStringList{});
    Form->resize(900, 600);
    Form->show();
    QApplication::processEvents();
    return *Form;
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // A pixel inside tab aIndex, in the first row below its top border, clear of
  // the caption, where the gradient still has its start colour.
  QColor TabPixel(int aIndex) {
    QTabBar* bar = Form->Tabs().tabBar();
    const QImage image = qmtest::GrabWidget(bar);
    const QRect tab = bar->tabRect(aIndex);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int((tab.left() + 3) * ratio), int((tab.top() + 1) * ratio));
  }
  std::unique_ptr<TMainFormQuillmark> Form;
  QPalette fPalette;
  QString fStyle;
  int fMode = 0;
};

TEST_F(MainFormTheme, EachThemeColoursTheBarsAndTheTabs) {
  TMainFormQuillmark& form = Make();
  ASSERT_TRUE(form.LoadFontFile(kCollection, 0));
  ASSERT_TRUE(form.LoadFontFile(kCollection, 1));
  form.Tabs().setCurrentIndex(1);
  const struct {
    const char* Action;
    QPalette Palette;
  } themes[] = {{"acThemeDark", TdmMedia::DarkPalette()}, {"acThemeLight", TdmMedia::LightPalette()}};
  for (const auto& theme : themes) {
    SCOPED_TRACE(theme.Action);
    form.Action(QString::fromLatin1(theme.Action))->trigger();
    Settle();
    EXPECT_EQ(form.menuBar()->palette().color(QPalette::Window), theme.Palette.color(QPalette::Button));
    EXPECT_TRUE(form.menuBar()->autoFillBackground());
    for (const char* bar : {"tbStandard", "tbGrid", "tbGlyph", "tbDrawing", "tbAlignment", "tbOverview", "tbTools"})
      EXPECT_EQ(form.ToolBar(QString::fromLatin1(bar))->palette().color(QPalette::Window),
                theme.Palette.color(QPalette::Window))
          << bar;
    // The current tab starts in the shadow colour, the other in the button face.
    EXPECT_EQ(TabPixel(1).rgb(), theme.Palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(TabPixel(0).rgb(), theme.Palette.color(QPalette::Button).rgb());
    EXPECT_FALSE(qmtest::SaveScreenshot(&form, QString::fromLatin1(theme.Action)).isEmpty());
  }
}

TEST_F(MainFormTheme, ADesktopChangeAppliesTheThemeOnceAndItsOwnPaletteNever) {
  AppSettings().ThemeMode = 2;
  TMainFormQuillmark& form = Make();
  form.ReapplyTheme(false);
  Settle();
  EXPECT_EQ(form.ThemeReapplyCount(), 0) << "the program's own palette is not the desktop's";
  const QColor dark = TdmMedia::DarkPalette().color(QPalette::Window);

  // The desktop's theme changed: every window hears it, one re-application.
  QEvent first(QEvent::ThemeChange);
  QEvent second(QEvent::ThemeChange);
  QApplication::sendEvent(&form, &first);
  QApplication::sendEvent(form.menuBar(), &second);
  EXPECT_EQ(form.ThemeReapplyCount(), 0) << "applied from the event loop, not inside the event";
  Settle();
  EXPECT_EQ(form.ThemeReapplyCount(), 1);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark);
  // The palette that re-application set sent its own events: no second one.
  EXPECT_FALSE(qmtest::WaitUntil([&] { return form.ThemeReapplyCount() > 1; }, 300));

  // A palette set from outside the theme: the theme's comes back, once.
  QApplication::setPalette(QPalette(QColor(200, 30, 30)));
  Settle();
  EXPECT_EQ(form.ThemeReapplyCount(), 2);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark);
  EXPECT_FALSE(qmtest::WaitUntil([&] { return form.ThemeReapplyCount() > 2; }, 300));

  // The theme commands are the program's own changes.
  form.Action(QStringLiteral("acThemeLight"))->trigger();
  Settle();
  EXPECT_EQ(form.ThemeReapplyCount(), 2);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), TdmMedia::LightPalette().color(QPalette::Window));
}

}  // namespace
}  // namespace qm
