// A whole session in the offscreen main window: NotoSans opened, the "o"
// edited through its glyph window (a contour moved, the left bearing
// dragged), exported and read back with fontTools, undone twice and
// exported again.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/mainform.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "document/utils.meminifileex.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/fontwindow.h"
#include "support/recordingui.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

using qmtest::kNoto;

// Values are compared as a whole through the defaulted operator, and the stream operator lets a
// failed comparison print all three by name.
struct TMetrics {
  int XMin = 0, Lsb = 0, Advance = 0;
  bool operator==(const TMetrics&) const = default;
};

std::ostream& operator<<(std::ostream& aStream, const TMetrics& m) {
  return aStream << "xMin " << m.XMin << " lsb " << m.Lsb << " advance " << m.Advance;
}

// What fontTools reads of the "o" of an exported font.
TMetrics FontToolsMetrics(const QString& aFont) {
  // The last argument is the code point in hexadecimal: 6F is "o".
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_TEST_FIXTURES_DIR "/glyphedit/glyph_metrics.py"), aFont, QStringLiteral("6F")});
  // INT32_MIN cannot be mistaken for a real metric. It also remains when the script's output does
  // not have exactly three parts.
  TMetrics m{INT32_MIN, INT32_MIN, INT32_MIN};
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    // ADD_FAILURE records the error and goes on, since the fatal ASSERT macros cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "fontTools could not read " << aFont.toStdString() << ": "
                  << process.readAllStandardError().toStdString();
    return m;
  }
  const QStringList parts = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(u' ');
  if (parts.size() == 3) m = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
  return m;
}

class MainFormSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().ShowRulers = false;
    fForm = std::make_unique<TMainFormQuillmark>(QStringList{});
    fForm->resize(1400, 1000);
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
  }
  void TearDown() override {
    // The manager holds a pointer to fUI, and fForm is declared before fUI, so automatic
    // destruction would remove fUI first. Resetting the form here ends its use of fUI in time.
    fForm.reset();
    AppSettings().FactoryDefaults = false;
  }
  // Exports through the main window's command into the test's folder.
  TMetrics Export(TFrameFont& aFrame, const QString& aName) {
    // The target and the options are written into the project's export settings, from which the
    // command takes them. Each export needs its own name, or a file from an earlier export would
    // hide a failed one.
    TMemIniFileEx& settings = aFrame.FontManager()->Project().ExportSettings();
    const QString file = fDir.filePath(aName);
    settings.WriteString(QStringLiteral("options.ttf"), QStringLiteral("path"), fDir.path());
    settings.WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
    settings.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 0);
    settings.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("outlinefmt"), 0);
    fForm->Action(QStringLiteral("acFileExportTTF"))->trigger();
    // The failure lists the folder's contents and the recorded UI log, which show whether the file
    // got another name or the program reported something.
    if (!QFileInfo::exists(file)) {
      ADD_FAILURE() << "nothing exported to " << file.toStdString() << ": " << QDir(fDir.path()).entryList().join(',').toStdString()
                    << " " << fUI.Log.join('\n').toStdString();
      return {};
    }
    return FontToolsMetrics(file);
  }
  // Takes font coordinates and sends the mouse events straight to the canvas. Both ends must lie
  // inside the canvas, so the caller has to scroll there first. The ASSERT leaves only this
  // function, and the test itself carries on.
  void Drag(TFrameGlyph& aFrame, double aX, double aY, double aToX, double aToY) {
    auto pixel = [&aFrame](double x, double y) {
      return QPoint(static_cast<int>(std::nearbyint(aFrame.FontToScreenX(static_cast<float>(x)))),
                    static_cast<int>(std::nearbyint(aFrame.FontToScreenY(static_cast<float>(y)))));
    };
    QWidget& canvas = aFrame.PaintBox();
    const QPoint p = pixel(aX, aY), q = pixel(aToX, aToY);
    ASSERT_TRUE(canvas.rect().contains(p) && canvas.rect().contains(q)) << p.x() << "," << p.y();
    // Qt tells the button that caused an event from those held during it: a move has no causing
    // button but the left one held, while a release names the left button with none held any more.
    auto send = [&canvas](QEvent::Type aType, QPoint aAt, Qt::MouseButton aButton, Qt::MouseButtons aHeld) {
      QMouseEvent e(aType, QPointF(aAt), canvas.mapToGlobal(QPointF(aAt)), aButton, aHeld, Qt::NoModifier);
      QApplication::sendEvent(&canvas, &e);
    };
    send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    // The move goes by way of the midpoint, so the canvas sees a drag in progress and not a single
    // jump to the end.
    send(QEvent::MouseMove, (p + q) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, q, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, q, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }

  std::unique_ptr<TMainFormQuillmark> fForm;
  qmtest::TRecordingUIService fUI;
  QTemporaryDir fDir;
};

TEST_F(MainFormSession, EditThroughTheGlyphWindowExportUndoTwiceAndExportAgain) {
  ASSERT_TRUE(fForm->OpenFontFile(kNoto, -1));
  TFrameFont& frame = fForm->ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  manager.SetUIService(&fUI);
  // Picks the default master, so the edits go to the layer whose metrics are compared after
  // export.
  manager.SelectedLayerInstance().SetLayer(manager.FontContainer().FontMasters().DefaultMaster());
  // The reference values come from an export of the unedited font, so later differences are due to
  // the edits and not to the export itself.
  const TMetrics opened = Export(frame, QStringLiteral("opened.ttf"));

  TGlyphContainer* o = nullptr;
  ASSERT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("o"), o));
  frame.SelectGlyph(o->GlyphIndex());
  frame.OpenEditWindowsForSelection();
  QApplication::processEvents();
  auto* panel = dynamic_cast<TDockPanelGlyph*>(fForm->Tabs().currentWidget());
  ASSERT_NE(panel, nullptr) << "the glyph window is the current tab";
  TFrameGlyph& glyph = panel->FrameGlyph();
  // One pixel per unit, so a drag moves whole units.
  glyph.SetActualZoomFactor(1.0, true);
  QApplication::processEvents();
  TControllerGlyph& c = glyph.ControllerGlyph();
  c.SetSelectionMode(TElementSelectionMode::smElement);
  c.SelectAll();
  // The "o" has two contours, the outer one and the counter. Both must be selected, or the drag
  // would move only one of them and the change in xMin would not follow.
  ASSERT_EQ(c.NumberOfSelectedElements(), 2);
  TBaseGlyphLayer& layer = *c.ActiveLayer();
  TTrueTypePoint* node = nullptr;
  // Finds the first on-curve node of contour 1. The loop has no body: it ends when GetNode finds
  // no further node or when the node is on the curve.
  for (int i = 0; layer.Outline().Elements().GetNode(1, i, node) && !node->OnCurve; ++i) {}
  ASSERT_TRUE(node != nullptr && node->OnCurve);
  // A copy, because the node moves with the drag and its new position is compared with this one.
  const TCoordinatePoint on = node->Coordinate;
  // Bring the counter's node into the middle of the canvas.
  const QPoint middle = glyph.PaintBox().rect().center();
  // Scrolls by the distance between the node and the middle, which keeps both ends of the
  // following drags within the canvas.
  glyph.ScrollByFloat(glyph.FontToScreenX(static_cast<float>(on.X)) - middle.x(),
                      glyph.FontToScreenY(static_cast<float>(on.Y)) - middle.y());
  QApplication::processEvents();
  Drag(glyph, on.X, on.Y, on.X + 10, on.Y);
  ASSERT_EQ(manager.UndoRedoRepeat().UndoCount(), 1) << "the contours moved as one step";
  EXPECT_DOUBLE_EQ(node->Coordinate.X, on.X + 10);

  // The left bearing line, left of the outline.
  manager.Project().Settings().Metrics().SetVisible(true);
  c.SetSelectionMode(TElementSelectionMode::smPoint);
  glyph.PaintBox().update();
  QApplication::processEvents();
  // Read after the first drag, so the line is grabbed where it is now. The height of the node is
  // reused because it is already scrolled into view.
  const double origin = layer.Metrics().PosLSB();
  Drag(glyph, origin, on.Y, origin - 20, on.Y);
  ASSERT_EQ(manager.UndoRedoRepeat().UndoCount(), 2) << "the bearing moved as one step";

  const TMetrics edited = Export(frame, QStringLiteral("edited.ttf"));
  EXPECT_EQ(edited.XMin, opened.XMin + 10 + 20);
  EXPECT_EQ(edited.Lsb, opened.Lsb + 10 + 20);
  EXPECT_EQ(edited.Advance, opened.Advance + 20);

  // The steps are undone in reverse: first the bearing, then the contours. The last export must
  // then match the first in all three values, so neither step may leave a remainder.
  fForm->Action(QStringLiteral("acEditUndo"))->trigger();
  fForm->Action(QStringLiteral("acEditUndo"))->trigger();
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(Export(frame, QStringLiteral("undone.ttf")), opened);
}

}  // namespace
}  // namespace qm
