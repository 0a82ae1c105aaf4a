// The one reader of a window's stored placement, as the dialogs and the main
// window use it: what a value with a failed field keeps (a dialog) or gives
// (the main window), and what each falls back to without a usable value
// (centred, or the main window's default).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

#include "foundation/gui/forms.placement.h"
#include "platform/registry.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

const QString kWindow = QStringLiteral("Main Window");

void Store(const QString& aText) {
  ASSERT_TRUE(WriteRegistryString(PositionKeyPath(kWindow), QStringLiteral("Position"), aText));
}

// 5 % margins and 90 % of the primary screen's work area.
QRect DefaultBounds() {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  return QRect(work.left() + int(std::nearbyint(0.05 * work.width())),
               work.top() + int(std::nearbyint(0.05 * work.height())), int(std::nearbyint(0.9 * work.width())),
               int(std::nearbyint(0.9 * work.height())));
}

}  // namespace

TEST(MainWindowPlacement, StoredValuesRestoreOrFallBackToTheDefault) {
  {
    Store(QStringLiteral("1,1,100,50,800,600"));
    QWidget form;
    EXPECT_TRUE(RestoreMainFormPosition(&form, kWindow, true));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.normalGeometry(), QRect(100, 50, 800, 600));
  }
  {
    // Maximizing not allowed: the restored rectangle only.
    QWidget form;
    EXPECT_TRUE(RestoreMainFormPosition(&form, kWindow, false));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.geometry(), QRect(100, 50, 800, 600));
  }
  struct TCase {
    const char* Text;
    const char* Why;
  };
  for (const TCase& c : {TCase{"x,0,100,50,800,600", "a first field that is no number"},
                         TCase{"", "nothing stored"},
                         TCase{"1,0,9000,9000,800,600", "a centre on no screen"},
                         TCase{"1,0,100,50,0,600", "no width"},
                         TCase{"1,0,2147483600,50,800,600", "a centre beyond any coordinate"}}) {
    Store(QString::fromLatin1(c.Text));
    QWidget form;
    form.move(10, 10);
    EXPECT_FALSE(RestoreMainFormPosition(&form, kWindow, true)) << c.Why;
    EXPECT_EQ(form.geometry(), DefaultBounds()) << c.Why;
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized) << c.Why;
  }
  DeleteRegistryValue(PositionKeyPath(kWindow), QStringLiteral("Position"));
  QWidget form;
  EXPECT_FALSE(RestoreMainFormPosition(&form, kWindow, true)) << "no value at all";
  EXPECT_EQ(form.geometry(), DefaultBounds());
}

// A field that is missing or no number: a dialog keeps its current value
// for it, the main window takes its default placement. A last field without
// a comma after it repeats for both.
TEST(MainWindowPlacement, AFieldThatIsNoNumberKeepsTheDialogsValueAndGivesTheMainWindowItsDefault) {
  struct TCase {
    const char* Text;
    QRect Dialog;
    bool MainRestored;
    const char* Why;
  };
  for (const TCase& c : {TCase{"1,0,100,50,", QRect(100, 50, 300, 200), false, "no width or height"},
                         TCase{"1,0,100,50,400,", QRect(100, 50, 400, 200), false, "no height"},
                         TCase{"1,0,100,50,400,abc", QRect(100, 50, 400, 200), false, "a height that is no number"},
                         TCase{"1,0,,50,800,600", QRect(10, 10, 300, 200), false, "an empty field stops the reading"},
                         TCase{"1,x,100,50,800,600", QRect(100, 50, 800, 600), false, "no maximized state"},
                         TCase{"1,0,100", QRect(100, 100, 100, 100), true, "a last field repeats"}}) {
    Store(QString::fromLatin1(c.Text));
    {
      QWidget form;
      form.setGeometry(10, 10, 300, 200);
      EXPECT_TRUE(RestoreFormPosition(&form, kWindow, true)) << c.Why;
      EXPECT_EQ(form.geometry(), c.Dialog) << c.Why;
      EXPECT_FALSE(form.windowState() & Qt::WindowMaximized) << c.Why;
    }
    QWidget form;
    form.setGeometry(10, 10, 300, 200);
    EXPECT_EQ(RestoreMainFormPosition(&form, kWindow, true), c.MainRestored) << c.Why;
    EXPECT_EQ(form.geometry(), c.MainRestored ? c.Dialog : DefaultBounds()) << c.Why;
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized) << c.Why;
  }
  DeleteRegistryValue(PositionKeyPath(kWindow), QStringLiteral("Position"));
}

// In children on offscreen screens from a configuration file: a placement on
// the second screen returns while it is there and gives the default once it
// is gone.
TEST(MainWindowPlacement, APlacementOnARemovedScreenGivesTheDefault) {
  const QByteArray step = qgetenv("QM_PLACEMENT_CHILD");
  const QString stored = QStringLiteral("1,0,1400,50,900,700");
  if (step == "two") {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    Store(stored);
    QWidget form;
    EXPECT_TRUE(RestoreMainFormPosition(&form, kWindow, true));
    EXPECT_EQ(form.geometry(), QRect(1400, 50, 900, 700));
    return;
  }
  if (step == "one") {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    Store(stored);
    QWidget form;
    EXPECT_FALSE(RestoreMainFormPosition(&form, kWindow, true));
    EXPECT_EQ(form.geometry(), QRect(64, 40, 1152, 720)) << "90 % of 1280 x 800 with 5 % margins";
    return;
  }
  QTemporaryDir dir;
  qmtest::WriteOffscreenScreens(dir.filePath("two.json"), 2);
  qmtest::WriteOffscreenScreens(dir.filePath("one.json"), 1);
  for (const auto& [name, config] : {std::pair{"two", "two.json"}, {"one", "one.json"}})
    EXPECT_TRUE(qmtest::PassesOnScreens(QStringLiteral("MainWindowPlacement.APlacementOnARemovedScreenGivesTheDefault"),
                                        dir.filePath(QString::fromLatin1(config)), QStringLiteral("QM_PLACEMENT_CHILD"),
                                        QString::fromLatin1(name)));
}
