// The progress beside the window, the desktop entry's tasks and the theme.
#include <QApplication>
#include <QFile>
#include <QStyle>

#include "app/dm.docklayout.h"
#include "app/dm.media.h"
#include "app/globaldatamodule.h"
#include "foundation/applicationsettings.h"
#include "platform/widgets/messagedialog.h"

namespace qm {
namespace {

// The data module listens to the application-wide progress and mirrors it on the taskbar. Position
// 37 of 100 reads as 370 per mille; pausing must leave the position alone, and the end hides the
// bar without clearing it, so the last update still carries 37.
TEST(TaskbarProgressTest, FollowsTheApplicationWideProgress) {
  TdmGlobal global;
  std::vector<std::tuple<TProgressState, int, int>> shown;
  global.TaskbarProgress1.SetUpdateHandler([&shown](const TTaskbarProgress& aProgress) {
    shown.emplace_back(aProgress.State(), aProgress.Position(), aProgress.MaxPos());
  });
  TApplicationProgress progress;
  progress.AddListener(&global);
  progress.BeginProgress();
  progress.SetProgress(QStringLiteral("Exporting"), 37);
  EXPECT_EQ(global.TaskbarProgress1.State(), TProgressState::pbsNormal);
  EXPECT_EQ(global.TaskbarProgress1.PerMille(), 370);
  progress.SetProgressState(TApplicationProgressState::apsPause);
  EXPECT_EQ(global.TaskbarProgress1.State(), TProgressState::pbsPaused);
  EXPECT_EQ(global.TaskbarProgress1.Position(), 37) << "paused at the same place";
  progress.SetProgressState(TApplicationProgressState::apsError);
  EXPECT_EQ(global.TaskbarProgress1.State(), TProgressState::pbsError);
  progress.EndProgress();
  EXPECT_EQ(global.TaskbarProgress1.State(), TProgressState::pbsNoProgress);
  EXPECT_FALSE(global.TaskbarProgress1.ShowsBar());
  progress.RemoveListener(&global);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.back(), std::make_tuple(TProgressState::pbsNoProgress, 37, 100));
  // A handler that fails never reaches the caller.
  global.TaskbarProgress1.SetUpdateHandler([](const TTaskbarProgress&) { throw Exception(QStringLiteral("x")); });
  // SetError is called directly, as the listener is already removed. The handler's exception must
  // stay inside and the change must still take hold: the bar reads 1000 per mille, full.
  EXPECT_NO_THROW(global.TaskbarProgress1.SetError());
  EXPECT_EQ(global.TaskbarProgress1.PerMille(), 1000);
}

TEST(JumpListTest, TheNewProjectTaskIsWrittenOnceAndIsTheCommittedDesktopEntry) {
  TdmGlobal global;
  TTaskBarJumpList& list = global.JumpList();
  EXPECT_EQ(list.CommitCount(), 1) << "ShowRecent and the task inside one update";
  EXPECT_EQ(list.ApplicationId, QStringLiteral("Brightvale.Quillmark.16"));
  ASSERT_EQ(list.Tasks().Count(), 1);
  EXPECT_EQ(list.Tasks().GetItem(0).Title, QStringLiteral("New project"));
  EXPECT_EQ(list.Tasks().GetItem(0).Arguments, QStringLiteral("/newproject"));
  EXPECT_THROW(list.Tasks().GetItem(1), EListError);
  list.AddSimpleTask(QStringLiteral("Second"), QString(), QString());
  EXPECT_EQ(list.CommitCount(), 2);
  QFile committed(QStringLiteral(QM_SOURCE_DATA_DIR "/quillmark.desktop"));
  ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
  // The expected text comes from a fresh module, because this list now holds the second task too.
  // The comparison is exact, so a change to the built-in task needs the committed file changed
  // with it.
  EXPECT_EQ(QString::fromUtf8(committed.readAll()), TdmGlobal().JumpList().DesktopEntryText(QStringLiteral("quillmark")));
}

TEST(MediaModuleTest, ThemesAndTheResetOfferedWhileCtrlIsHeld) {
  struct TCase {
    int mode;
    QString style;
    QString dock;
    bool dark;
  };
  // Read before the first TdmMedia is made, since creating one can change the application's style.
  // Mode 3 runs last, after four modes that set fusion, and so shows that the desktop's own style
  // comes back.
  const QString desktopStyle = QApplication::style()->name();
  // Modes 0 and 7 end up light just as 1 does. The row for mode 3 expects a light window colour,
  // so it relies on a light desktop.
  const std::vector<TCase> cases = {{1, QStringLiteral("fusion"), QStringLiteral("Light"), false},
                                    {2, QStringLiteral("fusion"), QStringLiteral("Dark"), true},
                                    {7, QStringLiteral("fusion"), QStringLiteral("Light"), false},
                                    {0, QStringLiteral("fusion"), QStringLiteral("Light"), false},
                                    {3, desktopStyle, QStringLiteral("System"), false}};
  QStringList asked;
  SetMessageDialogHook([&asked](const TMessageDialogRequest& aRequest) {
    asked << aRequest.Message;
    return TModalResult::mrNo;
  });
  // As a new user starts: an earlier test of the same process may have left
  // the factory defaults asked for, which skip the theme.
  AppSettings().FactoryDefaults = false;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    AppSettings().ThemeMode = c.mode;
    // The modifiers come from a function passed in, so no real key is involved. This one reports
    // none, and no question may be asked in the whole loop.
    TdmMedia media([] { return Qt::KeyboardModifiers(); });
    EXPECT_EQ(media.fDPStyle, c.dock);
    EXPECT_EQ(media.DarkTheme(), c.dark);
    EXPECT_EQ(QApplication::style()->name().toLower(), c.style.toLower());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, c.dark);
  }
  EXPECT_TRUE(asked.isEmpty());
  // Ctrl held: answering No changes nothing; Yes sets the factory defaults and skips the theme.
  TdmMedia declined([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
  EXPECT_FALSE(AppSettings().FactoryDefaults);
  SetMessageDialogHook([&asked](const TMessageDialogRequest& aRequest) {
    asked << aRequest.Message;
    return TModalResult::mrYes;
  });
  // Mode 2 gave the style Dark in the table, so an empty fDPStyle below shows that the theme was
  // skipped.
  AppSettings().ThemeMode = 2;
  TdmMedia accepted([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
  EXPECT_TRUE(AppSettings().FactoryDefaults);
  EXPECT_TRUE(accepted.fDPStyle.isEmpty()) << "no theme applied";
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], TdmMedia::ResetPromptText());
  AppSettings().FactoryDefaults = false;
  AppSettings().ThemeMode = 0;
  // The hooks above hold a reference to asked, which ends with this test, so one without captures
  // replaces them and answers OK from here on.
  SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
  EXPECT_TRUE(TdmMedia::DesktopUsesDarkTheme(TdmMedia::DarkPalette()));
  EXPECT_FALSE(TdmMedia::DesktopUsesDarkTheme(TdmMedia::LightPalette()));
  EXPECT_EQ(TdmMedia().Logo(300).size(), QSize(300, 66));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(DockLayoutTest, FloatingSitesOfALoadedLayoutComeBackToAMonitor) {
  const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
  struct TCase {
    const char* name;
    QRect rect;
    int index;
    QRect expected;
  };
  // Each index adds 64 across and 49 down, so index 2 lands at 1920 + 128 = 2048 and 98. Index 0
  // adds nothing, which puts the rectangle with its top at -150 in the corner although its lowest
  // 50 rows were on screen. The absurd width resets both sides to 200 but keeps the position.
  const std::vector<TCase> cases = {
      {"on screen stays", QRect(100, 100, 300, 200), 0, QRect(100, 100, 300, 200)},
      {"on the second monitor stays", QRect(2000, 50, 300, 200), 1, QRect(2000, 50, 300, 200)},
      {"a gone monitor to the nearest, offset by its index", QRect(5000, 300, 300, 200), 2,
       QRect(1920 + 2 * 64, 2 * 49, 300, 200)},
      {"title bar above the screen", QRect(100, -150, 300, 200), 0, QRect(0, 0, 300, 200)},
      {"absurd size", QRect(100, 100, 30000, 400), 0, QRect(100, 100, 200, 200)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RepairFloatingRect(c.rect, c.index, areas), c.expected);
  }
}

// Two margins stay visible sideways: at 96 dpi a panel 300 wide at -290 shows only 10 pixels and
// moves to 64 - 300 = -236, and one at 1900 moves back to 1856. The top stops at 0, while one
// margin is enough at the bottom, so 1030 becomes 1008.
TEST(DockLayoutTest, AFloatingPanelKeepsTwoMarginsOnScreen) {
  const QRect area(0, 0, 1920, 1040);
  // m = 32 at 96 dpi, 48 at 144.
  const std::vector<std::tuple<QRect, int, QRect>> cases = {
      {QRect(100, 100, 300, 200), 96, QRect(100, 100, 300, 200)},
      {QRect(-290, 100, 300, 200), 96, QRect(64 - 300, 100, 300, 200)},
      {QRect(1900, 100, 300, 200), 96, QRect(1920 - 64, 100, 300, 200)},
      {QRect(100, -20, 300, 200), 96, QRect(100, 0, 300, 200)},
      {QRect(100, 1030, 300, 200), 96, QRect(100, 1040 - 32, 300, 200)},
      {QRect(-290, 100, 300, 200), 144, QRect(96 - 300, 100, 300, 200)},
  };
  for (const auto& [rect, ppi, expected] : cases) {
    SCOPED_TRACE(testing::Message() << rect.x() << "," << rect.y() << " at " << ppi);
    EXPECT_EQ(KeepRectOnScreen(rect, area, ppi), expected);
  }
}

}  // namespace
}  // namespace qm
