// The other masters behind the edited layer and the compatibility view, on
// the two-master document (wght 400-700, made with fontTools' fontBuilder).
#include <gtest/gtest.h>

#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlineelements.h"
#include "paintergolden.h"
#include "painterharness.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Each option's ordinal becomes a bit position, so options with ordinals 0 and 2 give 1 | 4 = 5.
// The one is widened to 64 bits before the shift, which keeps ordinals up to 63 valid. An empty
// list gives 0.
uint64_t Bits(std::initializer_list<TCompatibilityOption> aOptions) {
  uint64_t bits = 0;
  for (TCompatibilityOption o : aOptions) bits |= uint64_t(1) << static_cast<unsigned>(o);
  return bits;
}

// A test calls Show() to pick the glyph, sets the compatibility bits, then calls Paint() and reads
// the records through In(). Show() has to come before Paint(), because Prepare() copies the glyph
// and layer pointers into the painter.
class PainterMastersTest : public ::testing::Test {
 public:
  void SetUp() override {
    QString skip;
    // Skipping here, like a failed ASSERT in SetUp(), keeps the test body from running, so tests
    // can rely on both masters being set.
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    ASSERT_EQ(h.Doc().FontMasters().Count(), 2);
    regular = h.Doc().FontMasters().DefaultMaster();
    // The list order is not assumed: of the two masters, the one that is not the default is taken
    // as the bold one.
    bold = h.Doc().FontMasters().Items(0) == regular ? h.Doc().FontMasters().Items(1) : h.Doc().FontMasters().Items(0);
    bold->SetColor(0xFF00AAFFu);
    bold->SetVisible(true);
  }
  void Show(const char* aName) {
    glyph = h.Glyph(QString::fromLatin1(aName));
    ASSERT_NE(glyph, nullptr);
    active = glyph->Layers().FindByMaster(regular);
    boldLayer = glyph->Layers().FindByMaster(bold);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(boldLayer, nullptr);
  }
  // Only fills in the painter's inputs and paints nothing. The golden test calls it directly, as
  // it needs its own zoom and renders the frame by another route.
  void Prepare(double aZoom, TCoordinatePoint aScroll) {
    P.fQuillmarkProject = &h.Manager.Project();
    P.fLayer = regular;
    P.fActiveMetrics = &regular->Metrics();
    P.fActiveLayer = active;
    P.fGlyph = glyph;
    P.fScaleFactor = aZoom;
    P.fScrollPos = aScroll;
    P.fDragData = &Drag;
  }
  // Zoom 1; font (x, y) at pixel (x + 100, 900 - y).
  TRecordingPaintSurface& Paint() {
    // The scroll position is in font units, so the origin lands at minus scroll times zoom: here
    // (100, 900), and with zoom 0.3 and scroll (-100, -700) at (30, 210).
    Prepare(1, {-100, -900});
    // Starts from an empty recorder, otherwise a second Paint() in the same test would still find
    // the records of the frame before.
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, 1600, 1200, 96);
    return Rec;
  }
  // Returns copies in paint order: index 0 is the first one drawn, and the result stays valid
  // after the next Paint() replaces Rec.
  std::vector<TPaintRecord> In(char aSection, TPaintKind aKind) const {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : Rec.Records)
      if (r.Section == aSection && r.Kind == aKind) out.push_back(r);
    return out;
  }
  // Font y grows upwards and pixel y downwards, so the box's Bottom, its larger y, gives the upper
  // pixel edge. A box from (100, 0) to (600, 500) becomes pixels (200, 400) to (700, 900). The
  // shift is in pixels, positive y being down.
  QRectF BoldBounds(QPointF aShift = {}) {
    const TDoubleRect box = boldLayer->Outline().BoundingBox();
    return QRectF(QPointF(100 + box.Left, 900 - box.Bottom) + aShift, QPointF(100 + box.Right, 900 - box.Top) + aShift);
  }
  void SetCompatibility(uint64_t aBits) { h.Manager.Project().SetShowCompatibilityBits(aBits); }

  // Declared ahead of the harness, so it is constructed before it and destroyed after it.
  qmtest::SettingsGuard Settings;
  qmtest::TActionHarness h;
  TFontMaster* regular = nullptr;
  TFontMaster* bold = nullptr;
  TGlyphContainer* glyph = nullptr;
  TGlyphLayerMaster* active = nullptr;
  TGlyphLayerMaster* boldLayer = nullptr;
  TGlyphEditPainter P;
  TDragData Drag;
  TRecordingPaintSurface Rec;
};

TEST_F(PainterMastersTest, OtherMasterBehindInItsColour) {
  Show("square");
  // With no option set the compatibility view is off, which leaves the plain display of visible
  // masters to be tested.
  SetCompatibility(0);
  Paint();
  auto strokes = In('D', TPaintKind::StrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].Color, 0xFF00AAFFu);
  EXPECT_DOUBLE_EQ(strokes[0].Pen.Width, 1);
  EXPECT_EQ(strokes[0].Bounds, BoldBounds());
  auto nodes = In('D', TPaintKind::FillPath);
  // All nodes of the layer are expected in a single fill, not one fill per point.
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].Color, 0xFF00AAFFu);
  // A hidden master is not shown.
  bold->SetVisible(false);
  Paint();
  EXPECT_TRUE(In('D', TPaintKind::StrokePath).empty());
}

TEST_F(PainterMastersTest, CompatibilityViewSideBySide) {
  Show("square");
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copOffset,
                         TCompatibilityOption::copAllMasters}));
  Paint();
  // The bold master to the right by the wider advance and 0.3 em lower.
  const double w = std::max(double(active->Metrics().ValueAW()), double(boldLayer->Metrics().ValueAW()));
  auto strokes = In('D', TPaintKind::StrokePath);
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(strokes[0].Color, 0xFF008000u);  // compatible
  // The shift is the wider advance but at least 500: advances of 600 and 650 give 650, two of 400
  // give 500. The 300 is positive because lower on screen means a larger pixel y.
  EXPECT_EQ(strokes[0].Bounds, BoldBounds(QPointF(std::max(w, 500.0), 300)));
  std::vector<QString> texts;
  for (const TPaintRecord& r : In('D', TPaintKind::Text)) texts.push_back(r.Text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), active->DisplayName()), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), boldLayer->DisplayName()), texts.end());
  // One label for each of the two layers, hence a count and not a mere search.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Contour 0 with 4 points")), 2);
  // Nothing selected, nothing recommended: no connection lines.
  EXPECT_TRUE(In('D', TPaintKind::Line).empty());
}

// The bold master stays right of the regular one when the font lists it
// first: the view goes by the masters' places on the weight axis.
TEST_F(PainterMastersTest, CompatibilityViewGoesByDesignSpaceNotByTheMasterList) {
  Show("square");
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copOffset,
                         TCompatibilityOption::copAllMasters}));
  TFontMasters& masters = h.Doc().FontMasters();
  // Exchanges only if the regular master is first, so the bold one leads whatever order the
  // document came in.
  if (masters.Items(0) == regular) masters.Exchange(0, 1);
  ASSERT_EQ(masters.Items(0), bold);
  Paint();
  const double w = std::max(double(active->Metrics().ValueAW()), double(boldLayer->Metrics().ValueAW()));
  auto strokes = In('D', TPaintKind::StrokePath);
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(strokes[0].Bounds, BoldBounds(QPointF(std::max(w, 500.0), 300)));
}

TEST_F(PainterMastersTest, ConnectionsFollowTheSelection) {
  Show("square");
  // Without copOffset the layers lie on top of each other, so both line ends below use the same
  // unshifted mapping.
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copAllMasters}));
  active->SetSelectionMode(TElementSelectionMode::smPoint);
  active->Selection().AddPointSelection(0, 2);
  Paint();
  auto lines = In('D', TPaintKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  // From the active layer's point 2 to the bold one's, thick for a selected point.
  TOutlinePath* a = active->Outline().Elements().Items(0)->AsPath();
  TOutlinePath* b = boldLayer->Outline().Elements().Items(0)->AsPath();
  const TCoordinatePoint pa = a->Contour()[2]->Coordinate, pb = b->Contour()[2]->Coordinate;
  EXPECT_EQ(lines[0].P1, QPointF(100 + pa.X - 1, 900 - pa.Y - 1));
  EXPECT_EQ(lines[0].P2, QPointF(100 + pb.X - 1, 900 - pb.Y - 1));
  EXPECT_DOUBLE_EQ(lines[0].Pen.Width, 2);
  // Red is kept for mismatches, as the component test below checks.
  EXPECT_NE(lines[0].Color, 0xFFFF0000u);
  // Every point with copAllConnections.
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copAllMasters,
                         TCompatibilityOption::copAllConnections}));
  Paint();
  // The square has four points, and each gets its line although only point 2 is selected.
  EXPECT_EQ(In('D', TPaintKind::Line).size(), 4u);
  // Only masters with problems: both are compatible, so none is shown.
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copIncompatible}));
  Paint();
  EXPECT_TRUE(In('D', TPaintKind::StrokePath).empty());
}

TEST_F(PainterMastersTest, MismatchedComponentsJoinedByARedLine) {
  Show("composite");
  TOutlineComponent* component = boldLayer->Outline().Elements().Items(0)->AsComponent();
  ASSERT_NE(component, nullptr);
  // Only the bold layer's component is pointed at another glyph; the active layer keeps its own,
  // and that difference is the mismatch.
  component->Component().SetGlyphAndIndex(h.Glyph(QStringLiteral("tall")));
  component->Changed();
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copAllMasters}));
  Paint();
  // Nothing is selected in this test, so the line comes from the mismatch alone.
  auto lines = In('D', TPaintKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Color, 0xFFFF0000u);
  const TDoubleRect pa = active->Outline().Elements().Items(0)->AsComponent()->VisualBoundingBox();
  const TDoubleRect pb = component->VisualBoundingBox();
  // Top is the box's smaller font y, so the line joins the corners seen at the lower left. The
  // offset here is half a pixel, against a whole one for the thick line of a selected point.
  EXPECT_EQ(lines[0].P1, QPointF(100 + pa.Left - 0.5, 900 - pa.Top - 0.5));
  EXPECT_EQ(lines[0].P2, QPointF(100 + pb.Left - 0.5, 900 - pb.Top - 0.5));
  // Both layers' component boxes in red, 2 px, at 0.6.
  int boxes = 0;
  for (const TPaintRecord& r : In('D', TPaintKind::Rect))
    if (r.Color == 0xFFFF0000u && r.Pen.Width == 2 && r.Opacity == 0.6) ++boxes;
  EXPECT_EQ(boxes, 2);
}

// Golden grabs: the bold master behind the edited square in its colour;
// the compatibility view of a composite whose bold master names another
// glyph, side by side, with the red line and boxes (labels left out).
TEST_F(PainterMastersTest, GoldenOtherMastersAndTheCompatibilityView) {
  Show("square");
  SetCompatibility(0);
  for (double ratio : {1.0, 1.5}) {
    // Zoom carries the device ratio, and the scroll in font units scales with it: the origin is at
    // pixel (30, 210) for ratio 1 and (45, 315) for 1.5, so both grabs show the same part of the
    // glyph.
    Prepare(0.3 * ratio, {-100, -700});
    EXPECT_TRUE(qmtest::MatchesGolden(qmtest::GoldenFrame(P, QSize(440, 300), ratio), "masters", ratio));
  }
  Show("composite");
  TOutlineComponent* component = boldLayer->Outline().Elements().Items(0)->AsComponent();
  ASSERT_NE(component, nullptr);
  component->Component().SetGlyphAndIndex(h.Glyph(QStringLiteral("tall")));
  component->Changed();
  SetCompatibility(Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copOffset,
                         TCompatibilityOption::copAllMasters}));
  for (double ratio : {1.0, 1.5}) {
    Prepare(0.3 * ratio, {-100, -700});
    EXPECT_TRUE(qmtest::MatchesGolden(qmtest::GoldenFrame(P, QSize(440, 300), ratio), "compatibility", ratio));
  }
}

}  // namespace

namespace qmtest {

// One master: the compatibility view and the master display add nothing.
TEST_F(PainterTest, OneMasterShowsNothingBehind) {
  // Runs once with the view off and once with it on and side by side, since the two draw other
  // masters in different ways.
  for (uint64_t bits : {uint64_t(0), Bits({TCompatibilityOption::copVisible, TCompatibilityOption::copOffset,
                                           TCompatibilityOption::copAllMasters})}) {
    h.Manager.Project().SetShowCompatibilityBits(bits);
    Paint();
    EXPECT_TRUE(In('D', TPaintKind::StrokePath).empty());
    EXPECT_TRUE(In('D', TPaintKind::Line).empty());
  }
}

}  // namespace qmtest
