// The pen tool on the real window: clicks, drags, closing on the first
// point, Enter, Backspace, Esc, the right button, Ctrl, the curve kind, and
// the finished contour in an exported font.
#include <QTemporaryDir>

#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "frameharness.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

namespace {

class PenTool : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    AppSettings().ExchangeOutlineFormat = 3;  // cubic
    Open("empty");
    F().SetActualZoomFactor(1, true);
  }
  void TearDown() override {
    AppSettings().ExchangeOutlineFormat = 1;
    FrameTest::TearDown();
  }
  void Start() { C().NewUserDefinedContour(); }
  void Click(double aX, double aY, Qt::MouseButton aButton = Qt::LeftButton) {
    const QPoint p = Pixel(aX, aY);
    Move(p, Qt::NoButton);
    Press(p, aButton);
    Release(p, aButton);
  }
  // Press at (x, y), drag the handle to (hx, hy), release.
  void ClickDrag(double aX, double aY, double aHX, double aHY, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    const QPoint p = Pixel(aX, aY), q = Pixel(aHX, aHY);
    Move(p, Qt::NoButton);
    Press(p);
    Move((p + q) / 2, Qt::LeftButton, aMods);
    Move(q, Qt::LeftButton, aMods);
    Release(q, Qt::LeftButton, aMods);
  }
  TContour& Work() { return C().NewTrueTypeContour(); }
  std::vector<TCoordinatePoint> Points(const TContour& aContour) {
    std::vector<TCoordinatePoint> out;
    for (int i = 0; i < aContour.Count(); ++i) out.push_back(aContour.Items(i)->Coordinate);
    return out;
  }
  std::vector<bool> OnCurve(const TContour& aContour) {
    std::vector<bool> out;
    for (int i = 0; i < aContour.Count(); ++i) out.push_back(aContour.Items(i)->OnCurve);
    return out;
  }
  int Contours() { return Layer().Outline().Elements().Count(); }
  TContour& Added(int aIndex = 0) {
    TOutlinePath* path = nullptr;
    EXPECT_TRUE(Layer().Outline().Elements().ElementAsPath(aIndex, path));
    return path->Contour();
  }
  void SetOpenContours(int aValue) {
    h.Manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("opencontours"),
                                                       aValue);
  }
};

bool Same(const std::vector<TCoordinatePoint>& a, const std::vector<TCoordinatePoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].X - b[i].X) > 1e-6 || std::fabs(a[i].Y - b[i].Y) > 1e-6) return false;
  return true;
}

std::string Text(const std::vector<TCoordinatePoint>& a) {
  std::string s;
  for (const TCoordinatePoint& p : a) {
    s += '(';
    s += std::to_string(int(p.X));
    s += ',';
    s += std::to_string(int(p.Y));
    s += ')';
  }
  return s;
}

}  // namespace

TEST_F(PenTool, ClickDragTwiceThenTheFirstPointClosesWithTheMirroredHandle) {
  Start();
  ClickDrag(100, 300, 100, 400);  // A, its handle pulled up
  ClickDrag(400, 300, 400, 200);  // B, its outgoing handle pulled down
  EXPECT_EQ(Contours(), 0);       // nothing added yet
  Click(100, 300);                // on A: closes and finishes
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  ASSERT_EQ(Contours(), 1);
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Insert Contour")));
  TContour& c = Added();
  EXPECT_TRUE(c.Closed());
  EXPECT_EQ(c.BezierCurve(), TBezierCurve::bcCubicCFF);
  // A, A's outgoing handle, B's mirrored incoming one, B, B's outgoing
  // handle and A's incoming one: the mirror of A's drag.
  const std::vector<TCoordinatePoint> want = {{100, 300}, {100, 400}, {400, 400}, {400, 300}, {400, 200}, {100, 200}};
  std::vector<TCoordinatePoint> got = Points(c);
  // The direction may have been fixed: compare either way round from A.
  std::vector<TCoordinatePoint> reversed = {got[0]};
  for (size_t i = got.size() - 1; i > 0; --i) reversed.push_back(got[i]);
  EXPECT_TRUE(Same(got, want) || Same(reversed, want)) << Text(got);
  EXPECT_EQ(OnCurve(c), (std::vector<bool>{true, false, false, true, false, false}));
}

TEST_F(PenTool, EnterWithTwoPointsAddsNothingUnlessContoursStayOpen) {
  Start();
  Click(100, 200);
  Click(300, 400);
  Key(Qt::Key_Return);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(Contours(), 0);
  EXPECT_EQ(Undos(), 0);
  SetOpenContours(2);  // single stroke
  Start();
  Click(100, 200);
  Click(300, 400);
  Key(Qt::Key_Enter);
  ASSERT_EQ(Contours(), 1);
  EXPECT_FALSE(Added().Closed());
  EXPECT_EQ(Added().Count(), 2);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(PenTool, BackspaceAfterADragRemovesThePointWithItsHandles) {
  Start();
  ClickDrag(100, 300, 100, 400);
  ClickDrag(400, 300, 400, 200);
  ASSERT_EQ(Work().Count(), 4);  // A, A's handle, B's handle, B
  Key(Qt::Key_Backspace);
  EXPECT_TRUE(Same(Points(Work()), {{100, 300}}));
  // A's outgoing handle is pending again.
  EXPECT_TRUE(C().NewContourPendingOut());
  EXPECT_EQ(C().NewContourPendingOutPoint().Y, 400);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Work().Count(), 0);
  EXPECT_EQ(C().GlyphMode(), M::GM_UserDefinedContour);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(PenTool, EscDropsTheContourAndLeavesTheTool) {
  Start();
  Click(100, 200);
  Click(300, 400);
  Click(300, 100);
  Key(Qt::Key_Escape);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(Contours(), 0);
  EXPECT_EQ(Undos(), 0);
  // Also in the middle of a drag; the release adds nothing either.
  Start();
  Click(100, 100);
  const QPoint p = Pixel(300, 300);
  Press(p);
  Move(p + QPoint(30, 30));
  Key(Qt::Key_Escape);
  Release(p + QPoint(30, 30));
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(Contours(), 0);
}

TEST_F(PenTool, TheRightButtonAddsAnOffCurvePointOnlyToAQuadraticContour) {
  Start();
  Click(100, 100);
  Click(200, 300, Qt::RightButton);
  EXPECT_EQ(Work().Count(), 1);  // cubic: nothing
  Key(Qt::Key_Escape);
  AppSettings().ExchangeOutlineFormat = 2;  // quadratic
  Start();
  Click(200, 300, Qt::RightButton);  // an empty contour takes no off-curve point
  EXPECT_EQ(Work().Count(), 0);
  Click(100, 100);
  Click(200, 300, Qt::RightButton);
  Click(300, 100);
  EXPECT_EQ(Work().BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_EQ(OnCurve(Work()), (std::vector<bool>{true, false, true}));
}

TEST_F(PenTool, CtrlBreaksTheHandleSymmetry) {
  Start();
  ClickDrag(100, 300, 100, 400);
  ClickDrag(400, 300, 450, 250, Qt::ControlModifier);
  ASSERT_EQ(Work().Count(), 4);
  EXPECT_TRUE(C().NewContourPendingOut());
  EXPECT_EQ(C().NewContourPendingOutPoint().X, 450);
  // B's incoming handle stays at two thirds of the segment, unmirrored.
  EXPECT_TRUE(Same({Work().Items(2)->Coordinate}, {{300, 300}}));
  Key(Qt::Key_Escape);
  // Without Ctrl it is the mirror of the drag about B.
  Start();
  ClickDrag(100, 300, 100, 400);
  ClickDrag(400, 300, 450, 250);
  EXPECT_TRUE(Same({Work().Items(2)->Coordinate}, {{350, 350}}));
}

TEST_F(PenTool, ThePreferredFormatDecidesTheCurveKind) {
  struct Case {
    int Setting;
    TBezierCurve Kind;
  } cases[] = {{0, TBezierCurve::bcQuadraticTTF}, {1, TBezierCurve::bcCubicCFF}, {2, TBezierCurve::bcQuadraticTTF},
               {3, TBezierCurve::bcCubicCFF}};
  for (const Case& c : cases) {
    AppSettings().ExchangeOutlineFormat = c.Setting;
    Start();
    Click(100, 100);
    EXPECT_EQ(Work().BezierCurve(), c.Kind) << c.Setting;
    Key(Qt::Key_Escape);
  }
}

TEST_F(PenTool, AFinishedContourReachesTheExportInTheEditorsOrder) {
  AppSettings().ExchangeOutlineFormat = 2;
  Start();
  Click(100, 100);
  Click(150, 400, Qt::RightButton);
  Click(350, 400, Qt::RightButton);
  Click(400, 100);
  Click(250, 50, Qt::RightButton);
  Key(Qt::Key_Return);
  ASSERT_EQ(Contours(), 1);
  EXPECT_EQ(Undos(), 1);
  QStringList editor;
  const TContour& c = Added();
  for (int i = 0; i < c.Count(); ++i)
    editor << QStringLiteral("%1,%2,%3")
                  .arg(c.Items(i)->Coordinate.X)
                  .arg(c.Items(i)->Coordinate.Y)
                  .arg(c.Items(i)->OnCurve ? QStringLiteral("on") : QStringLiteral("off"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pen.ttf"));
  TMemIniFileEx& settings = h.Manager.Project().ExportSettings();
  settings.WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
  settings.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 0);
  ASSERT_TRUE(h.Manager.ExportFontDesktop());
  QString skip;
  const QStringList lines =
      qmtest::RunFixtureScript(QStringLiteral("glyphedit/glyph_points.py"), {file, QStringLiteral("46")}, skip);
  ASSERT_EQ(lines.size(), 1) << skip.toStdString();
  // fontTools starts a closed quadratic contour at its first on-curve point,
  // as the editor stores it.
  EXPECT_EQ(lines[0], editor.join(u' '));
}
