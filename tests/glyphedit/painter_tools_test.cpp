// What the painter shows of a shape a tool is building: the pen tool's
// contour with the segment to the cursor (open, closing, as a curve, as a
// stroke), the rectangle or ellipse being dragged and its start point, read
// from the recorded primitives at 96 and 144 PPI.
#include <gtest/gtest.h>

#include <QPainterPath>

#include <algorithm>

#include "geometry/outlinecontours.h"
#include "paintergolden.h"
#include "painterharness.h"

using namespace qm;

namespace qmtest {

namespace {

std::unique_ptr<TContour> MakeContour(TBezierCurve aCurve, std::initializer_list<TCoordinatePoint> aPoints,
                                      bool aClosed = true) {
  auto c = std::make_unique<TContour>(aCurve);
  for (const TCoordinatePoint& p : aPoints) c->AddNewCoordinatePoint(p, true);
  c->SetClosed(aClosed);
  return c;
}

std::vector<QPointF> ToolPoints(const QPainterPath& aPath) {
  std::vector<QPointF> out;
  for (int i = 0; i < aPath.elementCount(); ++i) out.push_back(aPath.elementAt(i));
  return out;
}

// A closed path comes back to where it began (the outline code may run a
// contour either way round).
bool Closed(const QPainterPath& aPath) {
  return aPath.elementCount() > 2 && QPointF(aPath.elementAt(0)) == QPointF(aPath.elementAt(aPath.elementCount() - 1));
}

// The points in order from the end at aStart.
std::vector<QPointF> From(const QPainterPath& aPath, QPointF aStart) {
  std::vector<QPointF> points = ToolPoints(aPath);
  if (!points.empty() && points.front() != aStart) std::reverse(points.begin(), points.end());
  return points;
}

}  // namespace

class PainterTools : public PainterTest {
 public:
  void SetUp() override {
    PainterTest::SetUp();
    if (IsSkipped()) return;
    AppSettings().ShowContourDirection = false;
    AppSettings().FilledOutline = true;
    AppSettings().GlyphFillAlpha = 26;
  }
  void TearDown() override {
    h.Manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("opencontours"), 1);
    PainterTest::TearDown();
  }
  // The indicators section E drew after the first aSkip.
  std::vector<std::pair<QPointF, int>> Nodes(size_t aSkip = 0) const {
    std::vector<std::pair<QPointF, int>> out;
    const auto all = In('E', TPaintKind::Indicator);
    for (size_t i = aSkip; i < all.size(); ++i) out.push_back({all[i].P1, all[i].Alignment});
    return out;
  }
  void PenTool(const TContour& aContour, TCoordinatePoint aCursor, bool aOpen) {
    P.fGlyphMode = TGlyphMode::GM_UserDefinedContour;
    P.fUserDefinedContour = &aContour;
    P.fUserDefinedContourPoint = aCursor;
    P.fUserDefinedContourOpen = aOpen;
  }
};

// Font (x, y) is pixel (x + 100, 900 - y).
TEST_F(PainterTools, PenContourRunsToTheCursorOrClosesBackToTheFirstPoint) {
  // The glyph's own point 1 is selected: the preview's nodes never take it.
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  Sel().PointSelection().AddSelection(0, 1);
  const auto contour = MakeContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 200}});
  PenTool(*contour, {300, 200}, true);
  Paint();
  const std::vector<std::pair<QPointF, int>> preview = {{{100, 900}, 6}, {{100, 700}, 6}, {{400, 700}, 6}};
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 4u + 3u);  // the square's four, then the preview's
  EXPECT_EQ(std::vector(nodes.begin() + 4, nodes.end()), preview);
  auto lines = In('E', TPaintKind::StrokePath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Color, 0xFF000000u);  // the outline's text colour
  EXPECT_DOUBLE_EQ(lines[0].Pen.Width, 1);
  EXPECT_EQ(From(lines[0].Path, {100, 900}), (std::vector<QPointF>{{100, 900}, {100, 700}, {400, 700}}));
  EXPECT_TRUE(In('E', TPaintKind::FillPath).empty());  // a bare line, never filled

  // Closing: the segment from the cursor back to the first point.
  P.fUserDefinedContourOpen = false;
  Paint();
  lines = In('E', TPaintKind::StrokePath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Closed(lines[0].Path));
  EXPECT_EQ(ToolPoints(lines[0].Path).size(), 4u);
  EXPECT_TRUE(contour->Closed());  // the controller's contour is left alone
  P.fUserDefinedContourOpen = true;

  // With the canvas hidden the preview alone is drawn; at 144 PPI its nodes
  // are 12 px half size.
  P.fShowAll = false;
  Paint(1200, 1200, 144);
  nodes = Nodes();
  EXPECT_EQ(nodes, preview);
  for (const TPaintRecord& r : In('E', TPaintKind::Indicator)) EXPECT_EQ(r.PixelSize, 12);
  EXPECT_EQ(Rec.SectionOrder(), QStringLiteral("CER"));
}

TEST_F(PainterTools, PenContourCurveHandlesAndStrokedExport) {
  struct Case {
    TBezierCurve Curve;
    std::vector<std::pair<QPointF, int>> Nodes;  // after the contour's two
    size_t PathPoints;
  };
  // A cubic contour takes the two handles as off-curve points; a quadratic
  // one ignores them.
  for (const Case& c : {Case{TBezierCurve::bcCubicCFF, {{{200, 600}, 8}, {{300, 600}, 8}, {{400, 700}, 6}}, 5},
                        Case{TBezierCurve::bcQuadraticTTF, {{{400, 700}, 6}}, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.Curve));
    const auto contour = MakeContour(c.Curve, {{0, 0}, {0, 200}});
    PenTool(*contour, {300, 200}, true);
    P.fUserDefinedPreviewCurve = true;
    P.fUserDefinedPreviewHandle1 = {100, 300};
    P.fUserDefinedPreviewHandle2 = {200, 300};
    Paint();
    EXPECT_EQ(Nodes(2), c.Nodes);
    const auto lines = In('E', TPaintKind::StrokePath);
    ASSERT_EQ(lines.size(), 1u);
    const auto points = From(lines[0].Path, {100, 900});
    ASSERT_EQ(points.size(), c.PathPoints);
    EXPECT_EQ(points.back(), QPointF(400, 700));
    EXPECT_FALSE(Closed(lines[0].Path));
    if (c.Curve == TBezierCurve::bcCubicCFF) {
      EXPECT_EQ(lines[0].Path.elementAt(2).type, QPainterPath::CurveToElement);
      EXPECT_EQ(points[2], QPointF(200, 600));
    }
  }
  P.fUserDefinedPreviewCurve = false;

  // Exported as single strokes: open even while closing, drawn as the glyph
  // is, a stroke of the fill colour 1000 / 128 units wide (scaled) under the line.
  h.Manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("opencontours"), 2);
  const auto contour = MakeContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 200}});
  PenTool(*contour, {300, 200}, false);
  for (auto [ppi, width] : {std::pair{96, 7.0}, {144, 11.0}}) {
    Paint(1200, 1200, ppi);
    const auto lines = In('E', TPaintKind::StrokePath);
    ASSERT_EQ(lines.size(), 2u) << ppi;
    EXPECT_EQ(lines[0].Color, 0x1A000000u) << ppi;
    EXPECT_DOUBLE_EQ(lines[0].Pen.Width, width) << ppi;
    EXPECT_EQ(lines[1].Color, 0xFF000000u) << ppi;
    EXPECT_FALSE(Closed(lines[1].Path)) << ppi;
    EXPECT_EQ(From(lines[1].Path, {100, 900}).back(), QPointF(400, 700)) << ppi;
  }
}

TEST_F(PainterTools, NewObjectOutlineNodesAndStartPoint) {
  C().SetSelectionMode(TElementSelectionMode::smElement);
  const auto box = MakeContour(TBezierCurve::bcQuadraticTTF, {{0, 0}, {0, 100}, {200, 100}, {200, 0}});
  P.fContourNewObject = box.get();
  P.fGlyphMode = TGlyphMode::GM_NewObjectStarted;
  Paint();
  const auto lines = In('E', TPaintKind::StrokePath);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Color, 0xFF000000u);
  EXPECT_EQ(lines[0].Bounds, QRectF(QPointF(100, 800), QPointF(300, 900)));
  EXPECT_TRUE(Closed(lines[0].Path));
  EXPECT_TRUE(In('E', TPaintKind::FillPath).empty());
  EXPECT_EQ(Nodes(), (std::vector<std::pair<QPointF, int>>{{{100, 900}, 6}, {{100, 800}, 6}, {{300, 800}, 6},
                                                           {{300, 900}, 6}}));

  // Before the drag: one node where it will start, following the cursor;
  // the shape of an earlier drag is not shown.
  P.fGlyphMode = TGlyphMode::GM_NewObjectStart;
  Drag.StartFrom({50, 60});
  for (auto [ppi, half] : {std::pair{96, 8.0}, {144, 12.0}}) {
    Paint(1200, 1200, ppi);
    EXPECT_TRUE(In('E', TPaintKind::StrokePath).empty()) << ppi;
    const auto nodes = In('E', TPaintKind::Indicator);
    ASSERT_EQ(nodes.size(), 1u) << ppi;
    EXPECT_EQ(nodes[0].P1, QPointF(150, 840)) << ppi;
    EXPECT_EQ(nodes[0].Alignment, 6) << ppi;
    EXPECT_EQ(nodes[0].PixelSize, half) << ppi;
  }
  // Neither outside the tool.
  P.fGlyphMode = TGlyphMode::GM_None;
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Indicator).empty());
  EXPECT_TRUE(In('E', TPaintKind::StrokePath).empty());
}

// Golden grab: a cubic contour with its start arrow and the curve to the
// cursor with its two handles, over the glyph, at ratio 1 and 1.5.
TEST_F(PainterTools, GoldenPenContourWithItsCurveToTheCursor) {
  AppSettings().ShowContourDirection = true;
  TContour contour(TBezierCurve::bcCubicCFF);
  contour.AddNewCoordinatePoint({100, 0}, true);
  contour.AddNewCoordinatePoint({100, 150}, false);
  contour.AddNewCoordinatePoint({200, 300}, false);
  contour.AddNewCoordinatePoint({350, 300}, true);
  PenTool(contour, {500, 150}, true);
  P.fUserDefinedPreviewCurve = true;
  P.fUserDefinedPreviewHandle1 = {450, 300};
  P.fUserDefinedPreviewHandle2 = {500, 250};
  for (double ratio : {1.0, 1.5}) {
    F().Zoom = 0.4 * ratio;
    F().H = -100;
    F().V = -700;
    Prepare();
    EXPECT_TRUE(MatchesGolden(GoldenFrame(P, QSize(300, 300), ratio), "pentool", ratio));
  }
}

}  // namespace qmtest
