// Gestures on a real font opened as the program opens it, exported, and read
// back with fontTools.
#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "editorharness.h"
#include "document/utils.meminifileex.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/recordingui.h"
#include "tables/importtestsupport.h"
#include "shiftstates.h"

using namespace qm;

namespace {

using qmtest::kNotoSans;
using qmtest::kHeld;

// Filled from one line of the metrics script, whose three fields come in the order XMin, Lsb,
// Advance. All three stay 0 when the script gives no line.
struct TMetrics {
  int XMin = 0, Lsb = 0, Advance = 0;
};

// Each test starts with the font loaded, the default master selected and "o" shown. Drag feeds
// mouse events to the controller and Export writes the font and reads its numbers back, so one
// check covers the way from gesture to file.
class RealFont : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(QString::fromLatin1(kNotoSans))) GTEST_SKIP() << "fonts-noto-core is not installed";
    manager.SetUIService(&ui);
    ASSERT_TRUE(manager.LoadFontFromFileEx(QString::fromLatin1(kNotoSans)).IsSuccess());
    manager.SelectedLayerInstance().SetLayer(manager.FontContainer().FontMasters().DefaultMaster());
    w = std::make_unique<qmtest::TGlyphWindow>(manager);
    TGlyphContainer* o = nullptr;
    ASSERT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("o"), o));
    w->Show(o);
    w->Frame.H = -200;
    w->Frame.V = -800;
  }
  void TearDown() override { w.reset(); }

  TMetrics Export(const QString& aName) {
    const QString file = dir.filePath(aName);
    TMemIniFileEx& settings = manager.Project().ExportSettings();
    settings.WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
    settings.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 0);
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot stand in a function that
    // returns a value. For the same reason an empty script result is reported with ADD_FAILURE and
    // zeros are returned.
    EXPECT_TRUE(manager.ExportFontDesktop());
    QString skip;
    const QStringList lines =
        qmtest::RunFixtureScript(QStringLiteral("glyphedit/glyph_metrics.py"), {file, QStringLiteral("6F")}, skip);
    TMetrics m;
    if (lines.isEmpty()) {
      ADD_FAILURE() << "no metrics: " << skip.toStdString();
      return m;
    }
    const QStringList parts = lines.front().split(u' ');
    if (parts.size() == 3) m = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
    return m;
  }
  void Drag(double aX, double aY, double aToX, double aToY) {
    // Both ends are turned into pixels before the press, so nothing the gesture does to the view
    // can shift the target.
    const TPoint p = w->Frame.Pixel(aX, aY), q = w->Frame.Pixel(aToX, aToY);
    TControllerGlyph& c = w->Controller;
    c.MouseDown(TMouseButton::mbLeft, {}, p.X, p.Y);
    c.MouseMove(kHeld, (p.X + q.X) / 2, (p.Y + q.Y) / 2);
    c.MouseMove(kHeld, q.X, q.Y);
    c.MouseUp(TMouseButton::mbLeft, {}, q.X, q.Y);
  }

  TTrueTypeFontManager manager;
  qmtest::TRecordingUIService ui;
  QTemporaryDir dir;
  std::unique_ptr<qmtest::TGlyphWindow> w;
};

}  // namespace

TEST_F(RealFont, MovedContoursAndADraggedBearingReachTheExport) {
  const TMetrics before = Export(QStringLiteral("before.ttf"));
  TControllerGlyph& c = w->Controller;
  c.SetSelectionMode(TElementSelectionMode::smElement);
  c.SelectAll();
  ASSERT_EQ(c.NumberOfSelectedElements(), 2);
  TBaseGlyphLayer& layer = *c.ActiveLayer();
  // An on-curve point of the counter lies on the outline, where a press
  // takes the contours, and inside the selection's frame, away from its handles.
  TTrueTypePoint* node = nullptr;
  // The empty loop stops at the first on-curve point of contour 1, or when GetNode runs out of
  // points. The assertion below tells the two endings apart.
  for (int i = 0; layer.Outline().Elements().GetNode(1, i, node) && !node->OnCurve; ++i) {}
  ASSERT_TRUE(node != nullptr && node->OnCurve);
  // A copy, since the drag changes the node's own coordinate and the start is needed for the
  // comparison.
  const TCoordinatePoint on = node->Coordinate;
  Drag(on.X, on.Y, on.X + 10, on.Y);
  EXPECT_EQ(c.GlyphMode(), TGlyphMode::GM_None);
  // The press, both moves and the release together make one undo step.
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_DOUBLE_EQ(node->Coordinate.X, on.X + 10);
  const TMetrics moved = Export(QStringLiteral("moved.ttf"));
  // Sliding the contours 10 units right takes xMin and the left bearing along, while the advance
  // stays because no metrics line moved.
  EXPECT_EQ(moved.XMin, before.XMin + 10);
  EXPECT_EQ(moved.Lsb, before.Lsb + 10);
  EXPECT_EQ(moved.Advance, before.Advance);

  // The left bearing line 20 units left, below the outline.
  manager.Project().Settings().Metrics().SetVisible(true);
  c.SetSelectionMode(TElementSelectionMode::smPoint);
  const double origin = layer.Metrics().PosLSB();
  Drag(origin, -150, origin - 20, -150);
  EXPECT_EQ(c.GlyphMode(), TGlyphMode::GM_None);
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 2);
  const TMetrics bearing = Export(QStringLiteral("bearing.ttf"));
  // The outline stays where it is and the origin goes 20 units left. Measured from the new origin,
  // the bearing, xMin and advance width each grow by 20.
  EXPECT_EQ(bearing.Lsb, moved.Lsb + 20);
  EXPECT_EQ(bearing.XMin, moved.XMin + 20);
  EXPECT_EQ(bearing.Advance, moved.Advance + 20);
}
