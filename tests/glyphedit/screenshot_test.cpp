// A glyph window on NotoSans-Regular's "a" at scale 1 and, in a child
// process, at QT_SCALE_FACTOR 1.5. Both grabs are kept as test artefacts;
// the 1.5 one, brought back to logical size, shows the same picture (the
// canvas is painted in device pixels and nothing is scaled twice).
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTabWidget>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const char* const kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Shows "a" in an 800 x 600 canvas and writes the canvas grab to aFile.
QImage ShowA(const QString& aFile) {
  // Set here so that the parent and the child process paint the same rulers and scrollbars.
  AppSettings().ShowRulers = true;
  AppSettings().ShowScrollbars = true;
  TTrueTypeFontManager manager;
  EXPECT_TRUE(manager.LoadFontFromFileEx(QString::fromLatin1(kNoto)).IsSuccess());
  TGlyphContainer* a = nullptr;
  EXPECT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("a"), a));
  QTabWidget tabs;
  QWidget* parent = new QWidget();
  tabs.addTab(parent, QStringLiteral("NotoSans"));
  auto* panel = new TDockPanelGlyph(parent, manager);
  TFrameGlyph& frame = panel->FrameGlyph();
  frame.UpdateLayer(manager.FontContainer().FontMasters().DefaultMaster());
  frame.SetGlyphContainer(a);
  frame.Initialize(&tabs, parent, 0);
  tabs.setCurrentWidget(panel);
  tabs.show();
  QApplication::processEvents();
  // The canvas gets its size from the layout, so the outer widget is resized by what the canvas
  // lacks: a canvas of 780 x 540 adds 20 x 60. Events must run before the size is read again, and
  // six rounds bound the loop.
  for (int i = 0; i < 6 && frame.PaintBox().size() != QSize(800, 600); ++i) {
    tabs.resize(tabs.size() + QSize(800, 600) - frame.PaintBox().size());
    QApplication::processEvents();
  }
  EXPECT_EQ(frame.PaintBox().size(), QSize(800, 600));
  frame.ControllerGlyph().CenterAndZoomGlyph();
  const QImage shot = frame.PaintBox().grab().toImage();
  // Read after the grab, which makes the canvas paint.
  EXPECT_EQ(frame.FailedPaints(), 0);
  EXPECT_TRUE(shot.save(aFile));
  // Deleted while the tab widget and the manager still exist. A destroyed QWidget leaves its
  // parent's child list, so the parent does not delete it a second time.
  delete panel;
  return shot;
}

}  // namespace

TEST(GlyphWindowShot, AtScaleOneAndAHalfTheCanvasShowsTheSamePictureInDevicePixels) {
  if (!QFileInfo::exists(QString::fromLatin1(kNoto))) GTEST_SKIP() << "fonts-noto-core is not installed";
  const QString one = qmtest::TestOutputPath(QStringLiteral("glyphwindow-a-1x.png"));
  const QString big = qmtest::TestOutputPath(QStringLiteral("glyphwindow-a-1.5x.png"));
  // The same test runs in both processes. The variable marks the child, which saves the large
  // picture and returns before it could start a process of its own.
  if (qgetenv("QM_GLYPH_SHOT_CHILD") == "1") {
    const QImage shot = ShowA(big);
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), 1.5);
    EXPECT_EQ(shot.size(), QSize(1200, 900));
    return;
  }
  const QImage small = ShowA(one);
  ASSERT_EQ(small.size(), QSize(800, 600));
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QM_GLYPH_SHOT_CHILD"), QStringLiteral("1"));
  // Qt reads this variable when the application object starts, so the scale needs a new process.
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The filter has to repeat this test's suite and name exactly. If it matches nothing, the child
  // runs no test and writes no picture.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=GlyphWindowShot.AtScaleOneAndAHalfTheCanvasShowsTheSamePictureInDevicePixels")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAll();
  ASSERT_EQ(child.exitCode(), 0) << output.right(3000).constData();
  QImage large(big);
  ASSERT_EQ(large.size(), QSize(1200, 900));
  const QImage back = large.scaled(800, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32);
  const QImage base = small.convertToFormat(QImage::Format_ARGB32);
  // Dark pixels (the outline, nodes, texts) of the two pictures nearly coincide.
  int dark = 0, missing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // Grey up to 96 counts as dark here, but up to 160 is accepted in the scaled picture,
      // because smoothing lightens thin lines.
      if (qGray(base.pixel(x, y)) > 96) continue;
      ++dark;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) {
          const int xx = x + dx, yy = y + dy;
          // The bounds come first, so pixel() is not called with a position outside the image.
          near = xx >= 0 && yy >= 0 && xx < 800 && yy < 600 && qGray(back.pixel(xx, yy)) < 160;
        }
      if (!near) ++missing;
    }
  // Keeps a nearly blank picture from passing: 20 dark pixels with none missing would satisfy the
  // next check, as 0 < 1.
  EXPECT_GT(dark, 1000);
  // Under a twentieth may lack a partner within two pixels: of 1001 dark pixels, at most 49.
  EXPECT_LT(missing, dark / 20) << missing << " of " << dark;
}
