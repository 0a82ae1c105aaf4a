// Small interface routines, small controls and the combo box's text hint.
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/bvcadvancedvirtualdrawtree.h"
#include "app/bvcsizegrippanel.h"
#include "app/filesystem.selectfolder.h"
#include "app/ravl.comboboxstylehook.h"
#include "app/ui.routines.h"
#include "platform/widgets/messagedialog.h"

namespace qm {
namespace {

using namespace qmtest;

// The highest position is max - page + 1, so that the last page ends exactly at the maximum: for
// 0..99 and page 10 that is 90, and 95 is brought back to it. Positions below the minimum go up to
// it, and those in between are left alone.
TEST(UiRoutinesTest, ScrollBarClampPosition) {
  EXPECT_EQ(ScrollBarClampPosition(0, 99, 10, 95), 90);
  EXPECT_EQ(ScrollBarClampPosition(0, 99, 10, -5), 0);
  EXPECT_EQ(ScrollBarClampPosition(0, 99, 10, 40), 40);
  // With page 0 nothing is taken off, so the limit lies one past the maximum: 20 - 0 + 1 = 21.
  EXPECT_EQ(ScrollBarClampPosition(10, 20, 0, 25), 20 + 1);
}

TEST(UiRoutinesTest, SetScrollBarParamsKeepsThePageWithinTheRange) {
  // The first line of fields is what goes in, with the position the bar has beforehand; the second
  // is what the Qt bar must hold afterwards.
  struct TCase {
    int min, max, page, small, large, startPosition;
    int qtMin, qtMax, qtPage, position;
    bool enabled;
  };
  // Qt's maximum is the last position the bar can take, not the end of the content, hence 90 for
  // 0..99 with page 10. In the last row page 50 is cut to 20, the maximum becomes 20 - 20 + 1 = 1,
  // and the old position 7 drops to 1.
  const std::vector<TCase> cases = {
      {0, 99, 10, 1, 5, 95, 0, 90, 10, 90, true},
      {0, 99, 10, 1, 5, 40, 0, 90, 10, 40, true},
      {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, false},       // nothing to scroll: disabled at 0
      {5, 3, 0, 1, 1, 0, 5, 6, 0, 5, true},        // a maximum below the minimum becomes the minimum
      {0, 20, 50, 2, 1, 7, 0, 1, 20, 1, true},     // a page above the maximum is cut to it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " page " << c.page);
    QScrollBar bar(Qt::Horizontal);
    // The range is wide enough for each start position, so a changed value afterwards comes from
    // SetScrollBarParams and not from setValue.
    bar.setRange(0, 1000);
    bar.setValue(c.startPosition);
    SetScrollBarParams(&bar, c.min, c.max, c.page, c.small, c.large);
    EXPECT_EQ(bar.minimum(), c.qtMin);
    EXPECT_EQ(bar.maximum(), c.qtMax);
    EXPECT_EQ(bar.pageStep(), c.qtPage);
    EXPECT_EQ(bar.value(), c.position);
    EXPECT_EQ(bar.isEnabled(), c.enabled);
    EXPECT_EQ(bar.singleStep(), c.small);
    // The large step is raised to the small one when it is less: the last row passes 2 and 1, and
    // the property holds 2.
    EXPECT_EQ(bar.property("qmLargeStep").toInt(), std::max(c.small, c.large));
  }
  QScrollBar bar(Qt::Vertical);
  SetScrollBarParams(&bar, 0, 99, 10, 1, 5);
  // This overload reads its limits from the bar, whose maximum already has the page taken off.
  // Subtracting the page again would give 81 instead of 90.
  EXPECT_EQ(ScrollBarClampPosition(&bar, 95), 90);
  EXPECT_EQ(ScrollBarClampPosition(&bar, -5), 0);
}

TEST(UiRoutinesTest, ShortenPathToWidthDropsFoldersBeforeTheFileName) {
  // Given less and less room, every step is taken in turn.
  QStringList tried;
  // The measuring function records each text it is asked about and reports 1000, far above the
  // limit of 10, which drives the routine through its whole sequence.
  const auto neverFits = [&tried](const QString& aText) {
    tried << aText;
    return 1000;
  };
  EXPECT_EQ(ShortenPathToWidth(QStringLiteral("/a/b/c/font.ttf"), neverFits, 10), QStringLiteral("font.ttf"));
  // The bare file name is missing from the measured texts: it is the last resort and is returned
  // without asking for its width.
  EXPECT_EQ(tried, (QStringList{QStringLiteral("/a/b/c/font.ttf"), QStringLiteral("/.../b/c/font.ttf"),
                                QStringLiteral("/.../c/font.ttf"), QStringLiteral("/.../font.ttf"),
                                QStringLiteral(".../font.ttf")}));
  // It stops at the first that fits.
  const QString path = QStringLiteral("/alpha/beta/gamma/font.ttf");
  // One unit per character makes the widths countable: the full path has 26, and the steps after
  // it have 24, 19, 13 and 12. A text exactly as wide as the room fits, as the cases 26 and 12
  // show; at 3 the name comes back although its 8 characters are too wide.
  const auto chars = [](const QString& aText) { return static_cast<int>(aText.size()); };
  const std::vector<std::pair<int, QString>> cases = {
      {26, path},
      {25, QStringLiteral("/.../beta/gamma/font.ttf")},
      {20, QStringLiteral("/.../gamma/font.ttf")},
      {18, QStringLiteral("/.../font.ttf")},
      {12, QStringLiteral(".../font.ttf")},
      {11, QStringLiteral("font.ttf")},
      {3, QStringLiteral("font.ttf")},
  };
  for (const auto& [width, expected] : cases) {
    SCOPED_TRACE(width);
    EXPECT_EQ(ShortenPathToWidth(path, chars, width), expected);
  }
  // Without a folder to drop the name is returned whole, and a file directly under the root loses
  // its slash.
  EXPECT_EQ(ShortenPathToWidth(QStringLiteral("font.ttf"), chars, 1), QStringLiteral("font.ttf"));
  EXPECT_EQ(ShortenPathToWidth(QStringLiteral("/font.ttf"), chars, 1), QStringLiteral("font.ttf"));
  const QFontMetrics metrics{QFont()};
  // The room is measured with the same metrics instead of being a fixed number, so the check does
  // not depend on which font the machine has.
  const int room = metrics.horizontalAdvance(QStringLiteral("/.../gamma/font.ttf"));
  EXPECT_EQ(ShortenPathToWidth(path, metrics, room), QStringLiteral("/.../gamma/font.ttf"));
}

TEST(UiRoutinesTest, ControlContainsScreenPoint) {
  QWidget widget;
  widget.setGeometry(100, 100, 50, 40);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
  EXPECT_TRUE(ControlContainsScreenPoint(&widget, origin));
  // A widget 50 by 40 covers the offsets 0..49 and 0..39, so (49, 39) is its last point and x = 50
  // is already outside.
  EXPECT_TRUE(ControlContainsScreenPoint(&widget, origin + QPoint(49, 39)));
  EXPECT_FALSE(ControlContainsScreenPoint(&widget, origin + QPoint(50, 0)));
  EXPECT_FALSE(ControlContainsScreenPoint(&widget, origin - QPoint(1, 0)));
}

TEST(UiRoutinesTest, ComboBoxContainsScreenPointCoversItsButton) {
  QComboBox box;
  box.addItems({QStringLiteral("one"), QStringLiteral("two")});
  box.setGeometry(100, 100, 120, 24);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QPoint origin = box.mapToGlobal(QPoint(0, 0));
  EXPECT_TRUE(ComboBoxContainsScreenPoint(&box, origin + QPoint(5, 5)));
  // The drop-down button at the right end is part of the box.
  EXPECT_TRUE(ComboBoxContainsScreenPoint(&box, origin + QPoint(119, 23)));
  EXPECT_FALSE(ComboBoxContainsScreenPoint(&box, origin + QPoint(120, 5)));
  EXPECT_FALSE(ComboBoxContainsScreenPoint(&box, origin + QPoint(5, 24)));
  // A null box is accepted and contains no point.
  EXPECT_FALSE(ComboBoxContainsScreenPoint(nullptr, origin));
}

TEST(SmallControlsTest, SelectFolderRefusesAFolderThatIsGone) {
  QTemporaryDir root;
  const QString there = root.filePath(QStringLiteral("there"));
  QDir().mkpath(there);
  QStringList messages;
  // The hook answers in place of a message box, which would wait for a user, and keeps the text
  // for the check at the end.
  SetMessageDialogHook([&messages](const TMessageDialogRequest& aRequest) {
    messages << aRequest.Message;
    return TModalResult::mrOk;
  });
  QString answer;
  // The answer is captured by reference, so each assignment below decides what the next
  // SelectFolder call receives.
  TSelectFolderEx::SetDialogHook([&answer](const QString&, const QString&) { return answer; });
  QString path = QStringLiteral("/start");
  answer = QString();  // Cancel
  EXPECT_FALSE(SelectFolder(path, QStringLiteral("Title")));
  EXPECT_EQ(path, QStringLiteral("/start"));
  answer = there;
  EXPECT_TRUE(SelectFolder(path, QStringLiteral("Title")));
  EXPECT_EQ(path, there);
  answer = root.filePath(QStringLiteral("gone"));
  EXPECT_FALSE(SelectFolder(path, QStringLiteral("Title")));
  // The refused folder is still written to path. A caller therefore has to go by the result and
  // not by whether path has changed.
  EXPECT_EQ(path, answer);
  // One message in all: neither the cancelled dialog nor the existing folder produced any.
  EXPECT_EQ(messages, QStringList{QStringLiteral("The selected folder is not valid. Please try again.")});
  // Both hooks outlive the test while their lambdas refer to its local variables, so they must be
  // replaced before those go out of scope.
  TSelectFolderEx::SetDialogHook({});
  SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
}

TEST(SmallControlsTest, TabsAllShownOrHiddenAndMousePressesVetoed) {
  QTabWidget tabs;
  for (int i = 0; i < 3; ++i) tabs.addTab(new QWidget, QString::number(i));
  tabs.setCurrentIndex(1);
  SetAllTabsVisible(&tabs, false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(tabs.isTabVisible(i));
  // The bar itself is hidden along with its tabs, and it has to come back with them below.
  EXPECT_TRUE(tabs.tabBar()->isHidden());
  EXPECT_EQ(tabs.currentIndex(), 1) << "the page shown stays";
  SetAllTabsVisible(&tabs, true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tabs.isTabVisible(i));
  EXPECT_FALSE(tabs.tabBar()->isHidden());
  EXPECT_EQ(tabs.currentIndex(), 1);

  TAdvancedVirtualDrawTree tree;
  QStandardItemModel model;
  model.appendRow(new QStandardItem(QStringLiteral("first")));
  model.appendRow(new QStandardItem(QStringLiteral("second")));
  tree.setModel(&model);
  tree.resize(200, 100);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  bool allow = false;
  int asked = 0;
  // The handler is asked before the tree acts on the press, and what it leaves in aAllow decides
  // whether the row becomes current.
  tree.OnHandleMouseDown = [&](TAdvancedVirtualDrawTree*, const QModelIndex& aHit, QMouseEvent*, bool& aAllow) {
    ++asked;
    EXPECT_EQ(aHit.data().toString(), QStringLiteral("second"));
    aAllow = allow;
  };
  // visualRect works in viewport coordinates, which is why the clicks go to the viewport and not
  // to the tree.
  const QPoint second = tree.visualRect(model.index(1, 0)).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second);
  // This rules out just the pressed row, since row() is -1 when there is no current item.
  EXPECT_NE(tree.currentIndex().row(), 1) << "vetoed";
  allow = true;
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(tree.currentIndex().row(), 1);
  // Two clicks, two questions: the release that ends each click does not ask again.
  EXPECT_EQ(asked, 2);
}

TEST(SmallControlsTest, TheSizeGripSitsInTheBottomRightCorner) {
  TSizeGripPanel panel;
  panel.resize(300, 200);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // QRect counts its right and bottom edges inclusively, so a panel of 300 by 200 ends at 299 and
  // 199.
  const QRect grip = panel.Grip()->geometry();
  EXPECT_EQ(grip.right(), 299);
  EXPECT_EQ(grip.bottom(), 199);
  EXPECT_GT(grip.width(), 0);
  panel.resize(400, 250);
  // Pending events are handled first, so that the grip has been moved to the new corner when it is
  // read.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.Grip()->geometry().bottomRight(), QPoint(399, 249));
}

TEST(SmallControlsTest, AComboBoxShowsItsHintOnlyWhileNothingIsChosen) {
  const auto grab = [](QComboBox& aBox) { return GrabWidget(&aBox); };
  QComboBox box;
  box.addItems({QStringLiteral("One"), QStringLiteral("Two")});
  box.resize(200, 28);
  box.setCurrentIndex(-1);
  // The picture without a hint is the reference: the hint is painted and not part of the box's
  // text, so it is found by comparing images.
  const QImage empty = grab(box);
  SetComboBoxTextHint(&box, QString());
  EXPECT_EQ(grab(box), empty) << "an empty hint draws nothing extra";
  SetComboBoxTextHint(&box, QStringLiteral("Choose a font"));
  const QImage hinted = grab(box);
  EXPECT_NE(hinted, empty);
  box.setCurrentIndex(0);
  const QImage chosen = grab(box);
  EXPECT_NE(chosen, hinted);
  EXPECT_EQ(box.currentText(), QStringLiteral("One"));
  // Right to left: the hint's ink lies in the right half.
  QComboBox rtl;
  rtl.setLayoutDirection(Qt::RightToLeft);
  rtl.resize(200, 28);
  rtl.addItem(QStringLiteral("x"));
  rtl.setCurrentIndex(-1);
  // With the same box drawn before and after, the pixels that differ belong to the hint and not to
  // the frame or the arrow.
  const QImage rtlEmpty = grab(rtl);
  SetComboBoxTextHint(&rtl, QStringLiteral("Hint"));
  const QImage rtlHinted = grab(rtl);
  // The scan keeps the smallest x at which the two pictures differ, which is where the hint's ink
  // begins.
  int leftmost = rtlHinted.width();
  for (int y = 0; y < rtlHinted.height(); ++y)
    for (int x = 0; x < rtlHinted.width(); ++x)
      if (rtlHinted.pixel(x, y) != rtlEmpty.pixel(x, y)) leftmost = std::min(leftmost, x);
  EXPECT_GT(leftmost, rtlHinted.width() / 2);
}

}  // namespace
}  // namespace qm
