// The status bar: its panels' widths follow the bar, the progress bar covers
// it, and hints show cleaned in the first panel without hiding the others.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>

#include "app/mainform.h"
#include "app/mainform.statusbar.h"

namespace qm {
namespace {

// Checks the layout arithmetic on plain numbers first, then the same figures on a live window. The
// first panel gets a third of the width, the second the rest less 151, the progress bar the width
// less 4 and the height less 3, with nothing below zero. A bar of 900 by 22 gives 300, 449, 896
// and 19; at width 200 the second panel would be 200 - 66 - 151 = -17 and becomes 0.
TEST(MainFormStatusBar, PanelWidthsComeFromTheBarsClientSize) {
  struct Case {
    int Width, Height;
    TStatusBarLayout Expected;
  } cases[] = {
      {900, 22, {300, 449, 896, 19}},
      {1000, 30, {333, 516, 996, 27}},
      {200, 10, {66, 0, 196, 7}},  // too narrow for the second panel
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TStatusBarLayout got = ArrangeStatusBar(c.Width, c.Height);
    EXPECT_EQ(got.FirstWidth, c.Expected.FirstWidth) << c.Width;
    EXPECT_EQ(got.SecondWidth, c.Expected.SecondWidth) << c.Width;
    EXPECT_EQ(got.ProgressWidth, c.Expected.ProgressWidth) << c.Width;
    EXPECT_EQ(got.ProgressHeight, c.Expected.ProgressHeight) << c.Width;
  }
}

class MainFormStatusBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removed before the form is built, so that a layout file left by an earlier run cannot take
    // part in this one.
    QFile::remove(TMainFormQuillmark::LayoutFileName());
    Form = std::make_unique<TMainFormQuillmark>(QStringList{});
    Form->show();
    QApplication::processEvents();
    Bar = Form->findChild<QStatusBar*>(QStringLiteral("sb"));
    First = Form->findChild<QLabel*>(QStringLiteral("sbPanel0"));
    Second = Form->findChild<QLabel*>(QStringLiteral("sbPanel1"));
    ASSERT_TRUE(Bar && First && Second);
    Bar->setVisible(true);
  }
  // Owns the window. The three raw pointers below are children found by object name, so they are
  // valid only while the form lives.
  std::unique_ptr<TMainFormQuillmark> Form;
  QStatusBar* Bar = nullptr;
  QLabel* First = nullptr;
  QLabel* Second = nullptr;
};

TEST_F(MainFormStatusBarWindow, ThePanelsAndTheProgressBarFollowEveryResize) {
  auto* progress = Form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  ASSERT_TRUE(progress);
  progress->show();
  // The widths go down and then up again, so a layout that only ever grows would fail at 700.
  for (const int width : {1200, 700, 1000}) {
    Form->resize(width, 600);
    QApplication::processEvents();
    const QRect client = Bar->contentsRect();
    ASSERT_GT(client.width(), 0);
    EXPECT_EQ(First->width(), client.width() / 3) << width;
    EXPECT_EQ(Second->width(), client.width() - client.width() / 3 - 151) << width;
    EXPECT_EQ(progress->width(), client.width() - 4) << width;
    EXPECT_EQ(progress->height(), client.height() - 3) << width;
    EXPECT_EQ(progress->x(), client.left() + 2) << width;
  }
}

TEST_F(MainFormStatusBarWindow, AHintShowsCleanedInTheFirstPanelAndThenGoes) {
  First->setText(QStringLiteral("3 glyphs"));
  Second->setText(QStringLiteral("1 item selected"));
  // The ends are trimmed and the line break becomes one space, but the four spaces come out as
  // two, not one.
  QStatusTipEvent hint(QStringLiteral("  Open\r\na    font  "));
  QApplication::sendEvent(Form.get(), &hint);
  EXPECT_EQ(First->text(), QStringLiteral("Open a  font"));
  EXPECT_EQ(Second->text(), QStringLiteral("1 item selected"));
  EXPECT_TRUE(Bar->currentMessage().isEmpty());  // the panels stay in view
  // An empty tip is how Qt announces that the hint is over.
  QStatusTipEvent gone{QString()};
  QApplication::sendEvent(Form.get(), &gone);
  EXPECT_EQ(First->text(), QStringLiteral("3 glyphs"));

  // An action's hint reaches the panel from its menu; a newer status text is
  // kept when the hint goes.
  QAction* options = Form->Action(QStringLiteral("acToolsOptions"));
  ASSERT_TRUE(options->showStatusText(Form->menuBar()));
  EXPECT_EQ(First->text(), QStringLiteral("Quillmark options"));
  // Written while the hint still shows: restoring the text from before the hint would bring back
  // "3 glyphs" here.
  First->setText(QStringLiteral("4 glyphs"));
  QApplication::sendEvent(Form.get(), &gone);
  EXPECT_EQ(First->text(), QStringLiteral("4 glyphs"));
}

}  // namespace
}  // namespace qm
