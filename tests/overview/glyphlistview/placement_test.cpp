/*
 * Checks how a stored position text becomes a window's rectangle again, and how a bevelled panel
 * paints itself. The placement tests write a comma-separated text under one registry key, restore
 * it into a new widget and compare the geometry and the maximized state. They share that key, so a
 * block relies either on its own Store or on the text left by the block before it. One of them
 * starts this same executable again as a child process, because the set of screens is fixed by the
 * platform configuration at start-up.
 */
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "foundation/gui/forms.placement.h"
#include "overview/glyphlistview/bvcpanel.h"
#include "overview/glyphlistview/windowplacement.h"
#include "platform/registry.h"

using namespace qm;

namespace {

const QString kWindow = QStringLiteral("Main Window");

// The assertion returns from this helper and not from the test, so after a failed write the caller
// carries on with the old value.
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
    // The second number marks the window as maximized, and the last four are left, top, width and
    // height.
    Store(QStringLiteral("1,1,100,50,800,600"));
    QWidget form;
    EXPECT_TRUE(RestoreMainWindowPlacement(&form, kWindow, true, true));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // The stored rectangle is the one to return to, so it is read from normalGeometry and not from
    // the geometry of the maximized window.
    EXPECT_EQ(form.normalGeometry(), QRect(100, 50, 800, 600));
  }
  {
    // Maximizing not allowed, or no show command: the restored rectangle only.
    QWidget form;
    // Still reads the text stored by the block above, whose second number asks for a maximized
    // window.
    EXPECT_TRUE(RestoreMainWindowPlacement(&form, kWindow, false, true));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.geometry(), QRect(100, 50, 800, 600));
    QWidget other;
    EXPECT_TRUE(RestoreMainWindowPlacement(&other, kWindow, true, false));
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);
  }
  {
    // The last number repeats: left, top, width and height are all 100.
    Store(QStringLiteral("1,0,100"));
    QWidget form;
    EXPECT_TRUE(RestoreMainWindowPlacement(&form, kWindow, true, true));
    EXPECT_EQ(form.geometry(), QRect(100, 100, 100, 100));
  }
  struct TCase {
    const char* Text;
    const char* Why;
  };
  // The rectangle's centre decides whether a position is usable. For 9000,9000,800,600 it is
  // 9400,9300. In the last case 2147483600 plus half of 800 is 2147484000, more than a 32-bit int
  // can hold, so the sum must not wrap round into a plausible coordinate.
  for (const TCase& c : {TCase{"1,x,100,50,800,600", "a field that is no number"},
                         TCase{"1,0,,50,800,600", "an empty field"},
                         TCase{"", "nothing stored"},
                         TCase{"1,0,9000,9000,800,600", "a centre on no screen"},
                         TCase{"1,0,100,50,0,600", "no width"},
                         TCase{"1,0,2147483600,50,800,600", "a centre beyond any coordinate"}}) {
    Store(QString::fromLatin1(c.Text));
    QWidget form;
    // Moves the widget away first, so the default bounds must have been set by the call.
    form.move(10, 10);
    EXPECT_FALSE(RestoreMainWindowPlacement(&form, kWindow, true, true)) << c.Why;
    EXPECT_EQ(form.geometry(), DefaultBounds()) << c.Why;
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized) << c.Why;
  }
  // A missing value is a different case from the empty text above, and both must give the default.
  DeleteRegistryValue(PositionKeyPath(kWindow), QStringLiteral("Position"));
  QWidget form;
  EXPECT_FALSE(RestoreMainWindowPlacement(&form, kWindow, true, true)) << "no value at all";
  EXPECT_EQ(form.geometry(), DefaultBounds());
}

// In children on offscreen screens from a configuration file: a placement on
// the second screen returns while it is there and gives the default once it
// is gone.
TEST(MainWindowPlacement, APlacementOnARemovedScreenGivesTheDefault) {
  // The same test body plays three parts: without the variable it is the parent that starts the
  // children, and with "two" or "one" it is a child on that many screens.
  const QByteArray step = qgetenv("QM_PLACEMENT_CHILD");
  const QString stored = QStringLiteral("1,0,1400,50,900,700");
  if (step == "two") {
    // Confirms that the configuration file took effect before the placement is judged.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    Store(stored);
    QWidget form;
    EXPECT_TRUE(RestoreMainWindowPlacement(&form, kWindow, true, true));
    // The centre is at x = 1400 + 450 = 1850, which lies on the second screen, from 1280 to 2559.
    // With one screen, ending at 1279, the same text is refused.
    EXPECT_EQ(form.geometry(), QRect(1400, 50, 900, 700));
    return;
  }
  if (step == "one") {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    Store(stored);
    QWidget form;
    EXPECT_FALSE(RestoreMainWindowPlacement(&form, kWindow, true, true));
    EXPECT_EQ(form.geometry(), QRect(64, 40, 1152, 720)) << "90 % of 1280 x 800 with 5 % margins";
    return;
  }
  // The directory and its files are removed at the end of the scope, after both children have been
  // waited for.
  QTemporaryDir dir;
  const QString screen1 = QStringLiteral(
      R"({"name": "one", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})");
  const QString screen2 = QStringLiteral(
      R"({"name": "two", "x": 1280, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})");
  qmtest::WriteFile(dir.filePath("two.json"), QStringLiteral(R"({"screens": [%1, %2]})").arg(screen1, screen2).toUtf8());
  qmtest::WriteFile(dir.filePath("one.json"), QStringLiteral(R"({"screens": [%1]})").arg(screen1).toUtf8());
  for (const auto& [name, config] : {std::pair{"two", "two.json"}, {"one", "one.json"}}) {
    QProcess child;
    // The child starts from the full environment and changes two variables, so the rest of the
    // parent's settings still apply.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_PLACEMENT_CHILD"), QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + dir.filePath(config));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter has to spell this test's own name. After a renaming it would select nothing.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MainWindowPlacement.APlacementOnARemovedScreenGivesTheDefault")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << name << ": " << output.right(3000).constData();
    // A run whose filter matches no test also exits with 0, so the output must show that one test
    // really passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << name;
  }
}

TEST(BvcPanel, UnpaintedItShowsOnlyBevelsAndBorder) {
  QWidget parent;
  parent.resize(60, 40);
  // The parent fills itself with green, which shows through wherever the panel does not paint.
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(0, 200, 0));
  palette.setColor(QPalette::Light, QColor(250, 250, 250));
  palette.setColor(QPalette::Dark, QColor(90, 90, 90));
  palette.setColor(QPalette::WindowText, Qt::black);
  parent.setPalette(palette);
  // The parent widget owns the panel and deletes it, so there is no delete here.
  auto* panel = new TBvcPanel(&parent);
  panel->setGeometry(0, 0, 60, 40);
  panel->SetColor(QColor(200, 0, 0));
  // From the left edge the bevel takes columns 0 and 1, the border 2 to 4, and the face begins at
  // 5. Mirrored on the other sides, the face covers x from 5 to 54 and y from 5 to 34, the range
  // the loops below scan.
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  panel->SetCaption(QStringLiteral("MMMMMM"));
  auto rgb = [](const QImage& aImage, int x, int y) { return aImage.pixel(x, y) & 0xFFFFFF; };
  QImage image = qmtest::GrabWidget(&parent).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(rgb(image, 0, 0), 0xFAFAFAu) << "the raised bevel's light side";
  EXPECT_EQ(rgb(image, 1, 20), 0xFAFAFAu);
  EXPECT_EQ(rgb(image, 59, 39), 0x5A5A5Au) << "its dark side";
  EXPECT_EQ(rgb(image, 2, 20), 0xC80000u) << "the border";
  EXPECT_EQ(rgb(image, 4, 20), 0xC80000u);
  EXPECT_EQ(rgb(image, 5, 20), 0x00C800u) << "the face is not painted";
  int black = 0;
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 55; ++x) black += rgb(image, x, y) == 0 ? 1 : 0;
  EXPECT_EQ(black, 0) << "no caption";
  EXPECT_EQ(rgb(image, 30, 20), 0x00C800u);

  panel->SetPaintThePanel(true);
  image = qmtest::GrabWidget(&parent).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(rgb(image, 5, 5), 0xC80000u) << "the face in the panel colour";
  EXPECT_EQ(rgb(image, 0, 0), 0xFAFAFAu);
  int dark = 0;
  // The bare face colour has a grey value of 68, so it stays above the limit of 40 and just the
  // dark caption text is counted.
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 55; ++x) dark += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
  EXPECT_GT(dark, 0) << "the caption";
}
