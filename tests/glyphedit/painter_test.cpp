// The glyph edit painter: sizes, colour rules, the paint order of a frame
// and what each pass draws, read from a recording surface; the Qt surface
// checked against the off-screen renderer on a real font.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>

#include "document/guidelinesettings.h"
#include "document/quillmarkprojectsettings.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/drawitdirect.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "overlap/strokeexpand.types.h"
#include "painterharness.h"
#include "support/documentedit.h"
#include "support/imagecompare.h"

using namespace qm;
using qmtest::SettingsGuard;

namespace {

TEST(PainterSizes, TablesAt96And144PPI) {
  struct Row {
    int ppi;
    double s1, s1d5;
    int v2, v3, v4, v6, v8, v10, v12, ind, hp, skS, skL, work, ruler;
  };
  for (const Row& r : {Row{96, 1, 1.5, 2, 3, 4, 6, 8, 10, 12, 8, 4, 2, 3, 20, 18},
                       Row{144, 1.5, 2.25, 3, 5, 6, 9, 12, 15, 18, 12, 6, 3, 5, 30, 27}}) {
    SCOPED_TRACE(r.ppi);
    const TPainterSizes s = TPainterSizes::ForPPI(r.ppi, 16, true);
    EXPECT_DOUBLE_EQ(s.DPIValueS1, r.s1);
    EXPECT_DOUBLE_EQ(s.DPIValueS1D5, r.s1d5);
    EXPECT_EQ(
        std::vector<int>({s.DPIValue2, s.DPIValue3, s.DPIValue4, s.DPIValue6, s.DPIValue8, s.DPIValue10, s.DPIValue12,
                          s.IndicatorSizeDiv2, s.WorkingPointHalfSize, s.WorkingPointSkewHalfSizeSmall,
                          s.WorkingPointSkewHalfSizeLarge, s.WorkDist, s.RulerSize}),
        std::vector<int>({r.v2, r.v3, r.v4, r.v6, r.v8, r.v10, r.v12, r.ind, r.hp, r.skS, r.skL, r.work, r.ruler}));
  }
  EXPECT_EQ(TPainterSizes::ForPPI(96, 16, false).RulerSize, 0);
}

TEST(PainterSizes, PensLinesAndHandlePositions) {
  const TPainterSizes s = TPainterSizes::ForPPI(144, 16, true);
  EXPECT_EQ(PenForStyle(TGuideLineStyle::glsDots, 0xFF112233u, s).Dashes, (std::vector<double>{3, 6}));
  EXPECT_EQ(PenForStyle(TGuideLineStyle::glsSelect, 0, s).Dashes, (std::vector<double>{3, 3}));
  EXPECT_EQ(PenForStyle(TGuideLineStyle::glsDash, 0, s).Dashes, (std::vector<double>{6, 6}));
  EXPECT_DOUBLE_EQ(PenForStyle(TGuideLineStyle::glsWorkPoint, 0, s).Width, 1.5);
  EXPECT_DOUBLE_EQ(PenForStyle(TGuideLineStyle::glsCompSelectedPoint, 0, s).Width, 3);
  EXPECT_TRUE(PenForStyle(TGuideLineStyle::glsLine, 0, s).Dashes.empty());
  // A 2-px line from (10, 10) is placed from (9, 9).
  EXPECT_EQ(AlignedPoint(QPointF(10, 10), 2), QPointF(9, 9));
  const QRect r(10, 20, 31, 11);  // 10..41 x 20..31
  EXPECT_EQ(WorkingPointPosition(r, TWorkingPoint::wpLeftTop), QPointF(10, 31));
  EXPECT_EQ(WorkingPointPosition(r, TWorkingPoint::wpTop), QPointF(25, 31));
  EXPECT_EQ(WorkingPointPosition(r, TWorkingPoint::wpRightBottom), QPointF(41, 20));
  EXPECT_EQ(WorkingPointPosition(r, TWorkingPoint::wpCenter), QPointF(25, 25));
}

TEST(PainterSizes, ColourRules) {
  EXPECT_EQ(ClampedFillAlpha(300), 255);
  EXPECT_EQ(ClampedFillAlpha(-4), 0);
  EXPECT_EQ(TextColorFor(0xFFFFFFFFu), 0xFFFFFBF0u);
  EXPECT_EQ(TextColorFor(0xFFE0E0E0u), 0xFFFFFBF0u);  // 53.7 from white
  EXPECT_EQ(TextColorFor(0xFFD0D0D0u), 0xFFD0D0D0u);  // 81.4 from white
  EXPECT_EQ(TextColorFor(0xFF000000u), 0xFF000000u);
  EXPECT_EQ(WithOpacity(0xFF0000FFu, 0.5), 0x800000FFu);
  // The free-draw box: c = max(256, 16 * (upm div 32)).
  const TDoubleRect box = TGlyphEditPainter::DesignSpace(true, 1000);
  EXPECT_EQ(std::vector<double>({box.Left, box.Top, box.Right, box.Bottom}),
            std::vector<double>({-496, -496, 1488, 1488}));
  EXPECT_EQ(TGlyphEditPainter::DesignSpace(true, 512).Right, 768);
  EXPECT_EQ(TGlyphEditPainter::DesignSpace(false, 1000).Left, -16384);
}

TEST(PainterRulers, Steps) {
  EXPECT_DOUBLE_EQ(RulerStep(60, 1), 100);
  EXPECT_DOUBLE_EQ(RulerStep(60, 0.1), 1000);
  EXPECT_DOUBLE_EQ(RulerStep(60, 10), 10);
  EXPECT_DOUBLE_EQ(RulerStep(60, 100), 10);  // never below 10
  EXPECT_DOUBLE_EQ(RulerStep(80, 1), 100);
  EXPECT_DOUBLE_EQ(RulerStep(60, 0.4), 200);
  EXPECT_DOUBLE_EQ(RulerStep(60, 0.2), 500);
  EXPECT_DOUBLE_EQ(RulerStep(60, 0.25), 250);
}

TEST(PainterCaptions, SameHeightJoinsAndSortsHighestFirst) {
  TLineCaptions c;
  c.AddCaption(0, 900, QStringLiteral("Baseline"));
  c.AddCaption(800, 100, QStringLiteral("WinAscent"));
  c.AddCaption(800, 100, QStringLiteral("TypoAscender"));
  c.SortM();
  ASSERT_EQ(c.Items().size(), 2u);
  EXPECT_EQ(c.Items()[0].vCaption, QStringLiteral("WinAscent & TypoAscender"));
  EXPECT_EQ(c.Items()[1].vYOrg, 0);
  EXPECT_EQ(c.ByY(800)->vYCanvas, 100);
  EXPECT_EQ(c.ByY(5), nullptr);
}

}  // namespace

namespace qmtest {

// The painter set up from a glyph window as the controller's paint
// preparation does: zoom 1, font (x, y) at pixel (x + 100, 900 - y).
TEST_F(PainterTest, FrameOrderAndWhatEachModeDraws) {
  h.Manager.Project().Grid().SetVisible(true);
  h.Manager.Project().GuideLines().GuidelinesHorizontal().Add(300);
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), "Sketch");
  helper->Outline().Assign(Layer().Outline());
  Drag.StartFrom({0, 100});
  Drag.SetEndPoint({0, 200});
  P.fGlyphMode = TGlyphMode::GM_GuidelineHorizontalStarted;
  Paint();
  ASSERT_FALSE(Rec.Records.empty());
  EXPECT_EQ(Rec.Records.front().Kind, TPaintKind::Clear);
  EXPECT_EQ(Rec.SectionOrder(), QStringLiteral("ACDER"));  // the rulers last
  // The content is clipped inside the rulers; the rulers are drawn after.
  const auto clips = Rec.OfKind(TPaintKind::Clip);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].P1, QPointF(18, 18));

  // Panning: the glyph alone, filled in the text colour, no background passes.
  P.fGlyphMode = TGlyphMode::GM_HandStarted;
  P.fShowAll = false;
  Paint();
  EXPECT_EQ(Rec.SectionOrder(), QStringLiteral("CR"));
  const auto fills = In('C', TPaintKind::FillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Color, 0xFF000000u);
  // The square (100, 0)-(600, 500) lands at (200, 400)-(700, 900).
  EXPECT_EQ(fills[0].Bounds, QRectF(QPointF(200, 400), QPointF(700, 900)));

  // The text tool: background, (text line) and rulers only.
  P.fShowAll = true;
  P.fGlyphMode = TGlyphMode::GM_TextToolStarted;
  Paint();
  EXPECT_EQ(Rec.SectionOrder(), QStringLiteral("BR"));

  // Nothing at all for a zero-sized box or zoom 0.
  P.fGlyphMode = TGlyphMode::GM_None;
  Paint(0, 1200);
  EXPECT_TRUE(Rec.Records.empty());
  F().Zoom = 0;
  Paint();
  EXPECT_TRUE(Rec.Records.empty());
}

TEST_F(PainterTest, MutatingFontShowsTheBackgroundOnly) {
  h.Doc().BeginMutation();
  Paint();
  h.Doc().EndMutation();
  ASSERT_EQ(Rec.Records.size(), 1u);
  EXPECT_EQ(Rec.Records[0].Kind, TPaintKind::Clear);
  EXPECT_EQ(Rec.Records[0].Color, 0xFFFFFFFFu);  // the forced light background
  Paint();
  EXPECT_GT(Rec.Records.size(), 1u);
}

// A worker holds the bracket for its whole change: the frames painted
// meanwhile read no layer (a ThreadSanitizer run sees no race on the points
// the worker writes).
TEST_F(PainterTest, PaintDuringAWorkersChangeReadsNoLayer) {
  AppSettings().FilledOutline = true;
  Prepare();
  TOutlinePath* path = Layer().Outline().Elements().Items(0)->AsPath();
  ASSERT_NE(path, nullptr);
  std::atomic<bool> begun{false}, stop{false};
  std::thread worker([&] {
    h.Doc().BeginMutation();
    begun = true;
    int step = 0;
    while (!stop.load()) {
      for (int i = 0; i < path->Contour().Count(); ++i) path->Contour()[i]->Coordinate.X += (step % 2 ? -1 : 1);
      ++step;
      std::this_thread::yield();
    }
    h.Doc().EndMutation();
  });
  while (!begun.load()) std::this_thread::yield();
  for (int frame = 0; frame < 20; ++frame) {
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, 800, 800, 96);
    ASSERT_EQ(Rec.Records.size(), 1u);
    EXPECT_EQ(Rec.Records[0].Kind, TPaintKind::Clear);
    const QImage image = P.PaintImageCached(QSize(200, 200), 1.0);
    EXPECT_EQ(image.pixel(100, 100), 0xFFFFFFFFu);
  }
  stop = true;
  worker.join();
  Paint();
  EXPECT_FALSE(In('C', TPaintKind::FillPath).empty());
}

TEST_F(PainterTest, FillAlphaAndTextColour) {
  AppSettings().FilledOutline = true;
  for (auto [alpha, expected] : {std::pair{300, 0xFF000000u}, {-5, 0x00000000u}, {26, 0x1A000000u}}) {
    AppSettings().GlyphFillAlpha = alpha;
    Paint();
    const auto fills = In('C', TPaintKind::FillPath);
    ASSERT_EQ(fills.size(), 1u) << alpha;
    EXPECT_EQ(fills[0].Color, expected) << alpha;
  }
  // A near-white outline colour draws in FF FF FB F0.
  AppSettings().ForceLightGlyphBackground = false;
  P.fTheme.WindowText = 0xFFFAFAFAu;
  AppSettings().GlyphFillAlpha = 255;
  Paint();
  const auto fills = In('C', TPaintKind::FillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Color, 0xFFFFFBF0u);
  // Above 240 the outline's line turns grey (the theme's placeholder colour).
  const auto lines = In('C', TPaintKind::StrokePath);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].Color, P.fTheme.GrayText | 0xFF000000u);
}

TEST_F(PainterTest, GhostWhileDraggingAndHelperLayerColour) {
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), "Sketch");
  helper->Outline().Assign(Layer().Outline());
  helper->SetLayerColor(0xFF0000FFu);
  helper->SetLayerOpacity(0.5);
  Paint();
  auto helperLines = In('D', TPaintKind::StrokePath);
  ASSERT_EQ(helperLines.size(), 1u);
  EXPECT_EQ(helperLines[0].Color, 0x800000FFu);
  helper->SetLayerVisible(false);
  Paint();
  EXPECT_TRUE(In('D', TPaintKind::StrokePath).empty());

  // A moving copy: the original as a light grey ghost, then the copy.
  std::unique_ptr<TGlyphLayerTemp> moving(C().MakeMovingLayer());
  ASSERT_NE(moving, nullptr);
  TCM shift;
  MatrixInitTranslation(shift, 50, 0);
  moving->Outline().Elements().TransMatrix(shift);
  P.fMovingLayer = moving.get();
  Paint();
  const auto strokes = In('C', TPaintKind::StrokePath);
  ASSERT_GE(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].Color, 0xFFC0C0C0u);
  EXPECT_EQ(strokes[0].Bounds.left(), 200);
  EXPECT_EQ(In('C', TPaintKind::FillPath).back().Bounds.left(), 250);
  P.fMovingLayer = nullptr;
}

TEST_F(PainterTest, PlaceholderOfAnEmptyGlyph) {
  Show("empty");  // U+0046, advance 400
  Paint();
  const auto texts = In('C', TPaintKind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("F"));
  EXPECT_EQ(texts[0].Color, 0xFFD8D8D8u);
  EXPECT_EQ(texts[0].PixelSize, 1000);
  // Centred on half the advance: x 100 + 200.
  EXPECT_DOUBLE_EQ((texts[0].P1.x() + texts[0].P2.x()) / 2, 300);
  EXPECT_DOUBLE_EQ(texts[0].P1.y(), 900 - 1080);
  P.fGlyphMode = TGlyphMode::GM_UserDefinedContour;
  Paint();
  EXPECT_TRUE(In('C', TPaintKind::Text).empty());
}

// A suffixed glyph takes its heights from the suffixed "H": its cap height
// line and caption carry the suffix, the font's line keeps its own caption.
TEST_F(PainterTest, SuffixMetricsFromTheSuffixedReference) {
  TMetricReferenceLines lines = h.Manager.Project().Metrics().Lines();
  lines.Include(TMetricReferenceLine::mrlCapHeight);
  lines.Include(TMetricReferenceLine::mrlBaseLine);
  h.Manager.Project().Metrics().SetLines(lines);
  qmtest::Edit(h.Doc(), [&] {
    h.Glyph(QStringLiteral("twosquares"))->SetName(QStringLiteral("H.sups"));  // ink 0 to 200 high
    glyph->SetName(QStringLiteral("A.sups"));
  });
  Paint();
  const std::vector<QString> texts = Texts('A');
  const int32_t fontCap = static_cast<int32_t>(P.fActiveMetrics->CapHeight);
  ASSERT_NE(fontCap, 200);
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("CapHeight.sups 200")), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("CapHeight %1").arg(fontCap)), texts.end());
  // The font's resolved baseline metric stands for the baseline.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), QStringLiteral("Baseline.sups 0")), texts.end());
  // The glyph's cap height line at y 200 (pixel 700) beside the font's.
  bool line = false;
  for (const TPaintRecord& r : In('A', TPaintKind::Line))
    line = line || (r.P1.y() == r.P2.y() && std::abs(r.P1.y() - 700) <= 1);
  EXPECT_TRUE(line);
  // Without the suffix: the plain captions.
  qmtest::Edit(h.Doc(), [&] { glyph->SetName(QStringLiteral("square")); });
  Paint();
  const std::vector<QString> plain = Texts('A');
  EXPECT_NE(std::find(plain.begin(), plain.end(), QStringLiteral("CapHeight %1").arg(fontCap)), plain.end());
  EXPECT_EQ(std::find(plain.begin(), plain.end(), QStringLiteral("CapHeight.sups 200")), plain.end());
}

TEST_F(PainterTest, MetricLinesCaptionsAndIndicators) {
  TMetricReferenceLines lines = h.Manager.Project().Metrics().Lines();
  lines.Include(TMetricReferenceLine::mrlWinAscent);
  lines.Include(TMetricReferenceLine::mrlTypoAscender);
  h.Manager.Project().Metrics().SetLines(lines);
  Paint();
  const std::vector<QString> texts = Texts('A');
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("WinAscent & TypoAscender 800")), texts.end());
  EXPECT_TRUE(In('A', TPaintKind::Indicator).empty());

  h.Manager.Project().Metrics().SetLocked(true);
  Paint();
  auto indicators = In('A', TPaintKind::Indicator);
  ASSERT_EQ(indicators.size(), 2u);  // both side bearings
  EXPECT_EQ(indicators[0].Alignment, 17);
  Layer().Metrics().SetTarget(TExpressionDestination::edLSB, TExpressionTarget::etGlyph);
  Paint();
  indicators = In('A', TPaintKind::Indicator);
  ASSERT_EQ(indicators.size(), 2u);
  EXPECT_EQ(indicators[0].Alignment, 18);  // the linked left bearing
  EXPECT_EQ(indicators[1].Alignment, 17);
  // The LSB line at the origin (pixel 100) beside the y axis, the RSB at 700.
  auto vertical = [&](char aSection) {
    std::vector<double> xs;
    for (const TPaintRecord& r : In(aSection, TPaintKind::Line))
      if (r.P1.x() == r.P2.x()) xs.push_back(r.P1.x());
    return xs;
  };
  const auto xs = vertical('A');
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 99.5), 2);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), 799.5), 1);
  // Dragging the left bearing by 30: its line moves to section E.
  P.fGlyphMode = TGlyphMode::GM_MoveBearingLeftStarted;
  Drag.StartFrom({0, 0});
  Drag.SetEndPoint({30, 0});
  Paint();
  const auto xsA = vertical('A');
  EXPECT_EQ(std::count(xsA.begin(), xsA.end(), 99.5), 1);
  EXPECT_EQ(vertical('E'), std::vector<double>({129.5}));
}

TEST_F(PainterTest, GridStepAndDraggedGuidelineGhost) {
  TGridSettings& grid = h.Manager.Project().Grid();
  grid.SetVisible(true);
  grid.SetMinGridUnits(10);
  grid.SetMinGridPixel(8);
  h.Manager.Project().Metrics().SetVisible(false);
  h.Manager.Project().GuideLines().SetShowGuideLines(false);
  F().Zoom = 0.05;
  Paint();
  std::vector<double> xs;
  for (const TPaintRecord& r : In('A', TPaintKind::Line))
    if (r.P1.x() == r.P2.x()) xs.push_back(r.P1.x());
  std::sort(xs.begin(), xs.end());
  ASSERT_GE(xs.size(), 3u);
  EXPECT_DOUBLE_EQ(xs[1] - xs[0], 8);  // 160 units at 0.05

  F().Zoom = 1;
  grid.SetVisible(false);
  TGuideLineSettings& guides = h.Manager.Project().GuideLines();
  guides.SetShowGuideLines(true);
  TGuidelineHorizontal* g = guides.GuidelinesHorizontal().Add(300);
  Drag.StartFrom({0, 300});
  Drag.SetEndPoint({0, 350});
  Drag.SetMovingGuideline(g);
  P.fGlyphMode = TGlyphMode::GM_MoveGuidelineHorizontalStarted;
  Paint();
  const auto old = In('A', TPaintKind::Line);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].P1.y(), 599.5);  // y 900 - 300, half a pixel up
  EXPECT_EQ(old[0].Opacity, 0.5);
  const auto now = In('E', TPaintKind::Line);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].P1.y(), 549.5);
  EXPECT_EQ(now[0].Opacity, 1);
}

TEST_F(PainterTest, DeviceImageAtScale1And1_5) {
  h.Manager.Project().Metrics().SetVisible(false);
  Prepare();
  AppSettings().GlyphFillAlpha = 255;
  const QImage one = P.PaintImage(QSize(800, 1000), 1.0);
  ASSERT_EQ(one.size(), QSize(800, 1000));
  EXPECT_EQ(one.format(), QImage::Format_ARGB32_Premultiplied);
  // Inside the square black, outside white, rulers grey.
  EXPECT_EQ(one.pixel(400, 700), 0xFF000000u);
  EXPECT_EQ(one.pixel(150, 700), 0xFFFFFFFFu);
  // At 1.5 the zoom is the controller's, in device pixels: the square's
  // canvas moves by the scroll alone, and rulers are 27 px.
  const QImage big = P.PaintImage(QSize(800, 1000), 1.5);
  ASSERT_EQ(big.size(), QSize(1200, 1500));
  EXPECT_DOUBLE_EQ(big.devicePixelRatio(), 1.5);
  EXPECT_EQ(big.pixel(400, 700), 0xFF000000u);
  EXPECT_NE(big.pixel(10, 100), 0xFFFFFFFFu);  // ruler face
  EXPECT_NE(big.pixel(24, 100), 0xFFFFFFFFu);
  EXPECT_EQ(big.pixel(40, 100), 0xFFFFFFFFu);
  EXPECT_TRUE(P.PaintImage(QSize(0, 10), 1).isNull());
}

}  // namespace qmtest

namespace qmtest {

// Qt as a peer: the painter's filled outline of every glyph of DejaVu Sans
// against the off-screen renderer's image at the same transform (catches
// y-flips and transform errors; the painter draws the flattened layer).
TEST(PainterPeer, DejaVuSansFillMatchesTheRenderer) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  SettingsGuard settings;
  AppSettings().GlyphFillAlpha = 255;
  AppSettings().FilledOutline = true;
  AppSettings().ShowBackground = false;
  h.Manager.Project().Metrics().SetVisible(false);
  h.Manager.Project().Grid().SetVisible(false);
  h.Manager.Project().GuideLines().SetShowGuideLines(false);
  TGlyphEditPainter p;
  p.fQuillmarkProject = &h.Manager.Project();
  p.fLayer = h.Doc().FontMasters().DefaultMaster();
  p.fShowRulers = false;
  p.fScaleFactor = 0.07;
  p.fScrollPos = {-700, -2100};  // origin at pixel (49, 147)
  const QSize size(200, 200);
  auto ink = [](QRgb c) { return qGray(c) < 128; };
  int64_t inkTotal = 0, differ = 0;
  int drawn = 0;
  for (int i = 0; i < h.Doc().Count(); ++i) {
    TGlyphContainer* glyph = h.Doc().Items(i);
    TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
    if (!layer || layer->Outline().Elements().Count() == 0) continue;
    p.fGlyph = glyph;
    p.fActiveLayer = layer;
    const QImage mine = p.PaintImage(size, 1.0);
    TOutlineDrawOptions options;
    TRecordingPaintSurface unused;
    p.Paint(unused, size.width(), size.height(), 96);  // the frame's options
    p.InitDrawOptions(options);
    QImage peer(size, QImage::Format_ARGB32_Premultiplied);
    peer.fill(Qt::white);
    TOutlinePositionScaleTransformData data;
    data.Layer = p.fLayer;
    data.Origin = {static_cast<float>(p.Origin().x()), static_cast<float>(p.Origin().y())};
    data.Scale = p.fScaleFactor;
    options.FillBackground = false;
    DrawLayerOnBitmap(peer, *layer, options, data);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        const bool a = ink(mine.pixel(x, y)), b = ink(peer.pixel(x, y));
        inkTotal += b;
        differ += a != b;
      }
    ++drawn;
  }
  ASSERT_GT(drawn, 1000);
  ASSERT_GT(inkTotal, 0);
  EXPECT_LE(static_cast<double>(differ) / inkTotal, 0.01) << differ << " of " << inkTotal;
}

}  // namespace qmtest

namespace qmtest {

// The controller's paint: its moving copy reaches the painter for the frame
// only; nothing is painted while the controller is not available.
TEST_F(EditorTest, PaintTheGlyphPreviewsTheDragOnACopy) {
  SettingsGuard settings;
  Show("square");
  TGlyphEditPainter painter;
  TRecordingPaintSurface rec;
  C().SelectAll();
  Press(350, 250);  // inside the selected square
  MoveTo(370, 250);
  MoveTo(400, 250);
  ASSERT_EQ(C().GlyphMode(), TGlyphMode::GM_MoveElementsStarted);
  ASSERT_TRUE(C().PaintTheGlyph(painter, rec, 1200, 1200, 96));
  EXPECT_EQ(painter.fMovingLayer, nullptr);
  std::vector<TPaintRecord> strokes;
  for (const TPaintRecord& r : rec.Records)
    if (r.Section == 'C' && r.Kind == TPaintKind::StrokePath) strokes.push_back(r);
  ASSERT_GE(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].Color, 0xFFC0C0C0u);  // the ghost where the square was
  EXPECT_EQ(strokes[0].Bounds.left(), 200);
  EXPECT_EQ(strokes.back().Bounds.left(), 250);  // the copy, moved by 50
  Release(400, 250);
  C().SetAvailable(false);
  rec.Records.clear();
  EXPECT_FALSE(C().PaintTheGlyph(painter, rec, 1200, 1200, 96));
  EXPECT_TRUE(rec.Records.empty());
}

}  // namespace qmtest

namespace qmtest {

// The cached frame equals the full one, and follows the view and the layer:
// equal but for anti-aliasing round-off where a kept transparent image is
// composed instead of drawn in place (no channel apart by more than 3).
TEST_F(PainterTest, CachedFrameEqualsTheFullPaint) {
  h.Manager.Project().Grid().SetVisible(true);
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), "Sketch");
  helper->Outline().Assign(Layer().Outline());
  std::unique_ptr<TGlyphLayerTemp> moving(C().MakeMovingLayer());
  TCM shift;
  MatrixInitTranslation(shift, 40, 10);
  moving->Outline().Elements().TransMatrix(shift);
  P.fGlyphMode = TGlyphMode::GM_MovePointsStarted;
  P.fMovingLayer = moving.get();
  for (double ratio : {1.0, 1.5}) {
    Prepare();
    EXPECT_TRUE(SameWithin(P.PaintImageCached(QSize(600, 500), ratio), P.PaintImage(QSize(600, 500), ratio), 3))
        << ratio;
    // A second frame from the kept images, after the copy moved on.
    moving->Outline().Elements().TransMatrix(shift);
    EXPECT_TRUE(SameWithin(P.PaintImageCached(QSize(600, 500), ratio), P.PaintImage(QSize(600, 500), ratio), 3))
        << ratio;
    // The view scrolled: the kept images are rebuilt.
    F().H -= 37;
    Prepare();
    EXPECT_TRUE(SameWithin(P.PaintImageCached(QSize(600, 500), ratio), P.PaintImage(QSize(600, 500), ratio), 3))
        << ratio;
  }
  // A setting the key does not see takes an explicit invalidation.
  h.Manager.Project().Grid().SetVisible(false);
  P.InvalidateStaticLayers();
  EXPECT_TRUE(SameWithin(P.PaintImageCached(QSize(600, 500), 1), P.PaintImage(QSize(600, 500), 1), 3));
  P.fMovingLayer = nullptr;
}

}  // namespace qmtest

namespace qmtest {

TEST_F(PainterTest, NodesArrowsAndSelectedElements) {
  AppSettings().ShowContourDirection = true;
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  Sel().PointSelection().AddSelection(0, 2);
  Paint();
  // The first point is an arrow; the others on-curve nodes, (0, 2) selected.
  auto nodes = In('E', TPaintKind::Indicator);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].Alignment, 6);
  EXPECT_EQ(nodes[1].Alignment, 7);
  EXPECT_EQ(nodes[1].P1, QPointF(700, 400));              // (600, 500)
  EXPECT_EQ(In('E', TPaintKind::StrokePath).size(), 2u);  // outer and inner triangle
  // Not in element mode; there the selected elements are outlined in red.
  C().SetSelectionMode(TElementSelectionMode::smElement);
  Sel().ElementSelection().AddSelection(0);
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Indicator).empty());
  const auto red = In('E', TPaintKind::StrokePath);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].Color, 0xFFFF0000u);
  C().SetSelectionMode(TElementSelectionMode::smPoint);

  TContour& contour = Layer().Outline().Elements().Items(0)->AsPath()->Contour();
  // Coincident first points: no arrow.
  contour.Items(1)->Coordinate = contour.Items(0)->Coordinate;
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::StrokePath).empty());
  EXPECT_EQ(In('E', TPaintKind::Indicator).size(), 3u);
  // A one-point contour: a node and no arrow.
  while (contour.Count() > 1) contour.Delete(contour.Count() - 1);
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::StrokePath).empty());
  nodes = In('E', TPaintKind::Indicator);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].P1, QPointF(200, 900));
}

TEST_F(PainterTest, CurvatureCombIsCapped) {
  AppSettings().ShowCurvatureComb = true;
  Show("path");  // (100, 0) (100, 300)c (300, 500) (500, 300)c (500, 0)
  TContour& contour = Layer().Outline().Elements().Items(0)->AsPath()->Contour();
  contour.Items(1)->Coordinate = {100, 3000};  // a sharp bend at the top
  Paint();
  const auto combs = In('E', TPaintKind::FillPath);
  ASSERT_EQ(combs.size(), 2u);  // one per curve segment
  for (const TPaintRecord& c : combs) {
    EXPECT_EQ(c.Color, 0x304080FFu);
    // Within the curve's reach plus 200 units on either side (zoom 1).
    EXPECT_GE(c.Bounds.left(), 200 - 200 - 1e-6);
    EXPECT_LE(c.Bounds.right(), 600 + 200 + 1e-6);
  }
  AppSettings().ShowCurvatureComb = false;
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::FillPath).empty());
}

}  // namespace qmtest

namespace qmtest {

TEST(PainterSizes, MeasureLabels) {
  EXPECT_EQ(MeasureLabel(12.26), QStringLiteral("12.3"));
  EXPECT_EQ(MeasureLabel(12.0), QStringLiteral("12"));
  EXPECT_EQ(MeasureLabel(0.04), QStringLiteral("0"));
}

// The background layer is drawn faintly as it will be exported: a stroked
// path there shows its stroke's outline, not the bare line it follows.
TEST_F(PainterTest, TheBackgroundIsDrawnAsItWillBeExported) {
  AppSettings().ShowBackground = true;
  auto* master = dynamic_cast<TGlyphLayerNew*>(&Layer());
  ASSERT_NE(master, nullptr);
  TOutlinePath* line = master->Background()->Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  line->Contour().AddNewCoordinatePoint({100, 700}, true);
  line->Contour().AddNewCoordinatePoint({600, 700}, true);
  line->Contour().SetClosed(false);
  TStrokeAttrs stroke;
  stroke.Width = 60;
  line->SetStrokeAttrs(stroke);
  Paint();
  double tallest = -1;
  for (TPaintKind kind : {TPaintKind::FillPath, TPaintKind::StrokePath})
    for (const TPaintRecord& r : In('C', kind))
      if ((r.Color >> 24) == 0x3C) tallest = std::max(tallest, r.Bounds.height());
  // Zoom 1: the 60-unit stroke is 60 pixels tall.
  EXPECT_NEAR(tallest, 60, 2);
}

// In COLR colour mode: the background is that of the palette the members are
// drawn in, and selected members get a dotted frame round their box, without
// handles.
TEST_F(PainterTest, ColourModeBackgroundAndMemberFrame) {
  glyph = Show("twosquares");
  w->Helper.Colorize();
  ASSERT_GE(glyph->ColorGlyphs().Count(), 1);
  qmtest::Edit(h.Doc(), [&] {
    if (h.Doc().Palettes().Count() < 2) h.Doc().InsertPalette(h.Doc().Palettes().Count());
    h.Doc().Palettes().Items(0)->SetBackgroundColor(0xFFFFFFFFu);
    h.Doc().Palettes().Items(1)->SetBackgroundColor(0xFF202020u);
    h.Doc().SetColorPaletteIndex(1);
  });
  C().SetSelectionMode(TElementSelectionMode::smColorCOLR);
  Paint();
  ASSERT_FALSE(Rec.Records.empty());
  EXPECT_EQ(Rec.Records.front().Kind, TPaintKind::Clear);
  EXPECT_EQ(Rec.Records.front().Color, 0xFF202020u);
  auto frames = [this] {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : In('E', TPaintKind::Rect))
      if (!r.Pen.Dashes.empty()) out.push_back(r);
    return out;
  };
  EXPECT_TRUE(frames().empty());  // nothing selected
  Sel().AddColorGlyphSelection(0);
  Layer().InvalidateOwnSelectionBoundingBoxes();
  Paint();
  const auto selected = frames();
  ASSERT_EQ(selected.size(), 1u);
  const TDoubleRect box = Layer().SelectionBoundingBoxes().ColorGlyph();
  // Font (x, y) is pixel (x + 100, 900 - y); the frame is pixel-aligned.
  const QRectF r = QRectF(selected[0].P1, selected[0].P2).normalized();
  EXPECT_NEAR(r.left(), box.Left + 100, 1);
  EXPECT_NEAR(r.right(), box.Right + 100, 1);
  EXPECT_NEAR(r.top(), 900 - box.Bottom, 1);
  EXPECT_NEAR(r.bottom(), 900 - box.Top, 1);
  EXPECT_TRUE(In('E', TPaintKind::FillRect).empty());  // no handles
}

TEST_F(PainterTest, SelectionFramesAndHandles) {
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  Layer().SetPointSelectionMode(TPointSelectionMode::psmResize);
  auto handles = [&] {
    std::vector<QPointF> centres;
    for (const TPaintRecord& r : In('E', TPaintKind::FillRect)) centres.push_back((r.P1 + r.P2) / 2);
    return centres;
  };
  // One point: no frame and no handles.
  Sel().PointSelection().AddSelection(0, 1);
  Layer().InvalidateOwnSelectionBoundingBoxes();
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Rect).empty());
  EXPECT_TRUE(handles().empty());
  // A horizontal line (points at y 0): the left and right middle handles only.
  Sel().PointSelection().Clear();
  Sel().PointSelection().AddSelection(0, 0);
  Sel().PointSelection().AddSelection(0, 3);
  Layer().InvalidateOwnSelectionBoundingBoxes();
  Paint();
  EXPECT_EQ(In('E', TPaintKind::Rect).size(), 1u + 2u);                                // the frame, two handle outlines
  EXPECT_EQ(handles(), std::vector<QPointF>({QPointF(700, 900), QPointF(200, 900)}));  // y 0 at pixel 900
  // The same at zoom 0.006: 3 pixels wide, the handles spread over 20.
  F().Zoom = 0.006;
  F().H = -1000;
  F().V = -1000;
  Paint();
  const auto spread = handles();
  ASSERT_EQ(spread.size(), 2u);
  EXPECT_EQ(spread[0].x() - spread[1].x(), 19);  // 3 + 2 * ((20 - 3) div 2)
}

}  // namespace qmtest

namespace qmtest {

// The rulers at 96 and 144 PPI: labels only clear of the left 30 and right
// 50 scaled pixels, their ticks in any case; tick lengths, the mouse lines
// and the hinting mark.
TEST_F(PainterTest, RulerLabelsTicksAndMouseLines) {
  struct Case {
    int ppi;
    double h;  // font x at the left edge
    int width;
    QString firstLabel, lastLabel;
    double ruler, tick;  // the ruler's thickness, a labelled tick's length
  };
  // At zoom 1 the labels stand 100 px apart at x = -h + 100 n.
  for (const Case& c : {Case{96, -130, 1180, "0", "900", 18, 7}, Case{96, -140, 1180, "-100", "900", 18, 7},
                        Case{144, -140, 1180, "0", "900", 27, 11}, Case{144, -170, 1180, "-100", "900", 27, 11}}) {
    SCOPED_TRACE(c.ppi * 10000 - c.h);
    F().H = c.h;
    P.fHasHinting = false;
    P.fMouseCanvasPos = {300, 400};
    Paint(c.width, 1000, c.ppi);
    std::vector<QString> labels;
    QString units;
    for (const TPaintRecord& r : In('R', TPaintKind::Text)) {
      if (r.P1.y() != 0) continue;  // the vertical ruler's characters
      if (r.Text == QStringLiteral("units")) {
        units = r.Text;
        EXPECT_EQ(r.P2, QPointF(c.width - 4, c.ruler));
        continue;
      }
      labels.push_back(r.Text);
      EXPECT_EQ(r.P2.y(), c.ruler - c.tick);
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), c.firstLabel);
    EXPECT_EQ(labels.back(), c.lastLabel);
    EXPECT_EQ(units, QStringLiteral("units"));
    // The unlabelled tick at x = 30 or 40 (n = -1) is drawn all the same.
    const double unlabelled = -c.h - 100;
    bool tick = false, mouseX = false, mouseY = false;
    for (const TPaintRecord& r : In('R', TPaintKind::Line)) {
      tick = tick || (r.P1 == QPointF(unlabelled, c.ruler) && r.P2 == QPointF(unlabelled, c.ruler - c.tick));
      if (r.Color != 0xFF1E90FFu) continue;
      mouseX = mouseX || (r.P1 == QPointF(300.5, 0) && r.P2 == QPointF(300.5, c.ruler));
      mouseY = mouseY || (r.P1 == QPointF(0, 400.5) && r.P2 == QPointF(c.ruler, 400.5));
    }
    EXPECT_TRUE(tick);
    EXPECT_TRUE(mouseX);
    EXPECT_TRUE(mouseY);
    EXPECT_TRUE(std::none_of(Rec.Records.begin(), Rec.Records.end(),
                             [](const TPaintRecord& r) { return r.Text == QStringLiteral("H"); }));
  }
  // Hinting: "H" in the corner.
  P.fHasHinting = true;
  Paint(1180, 1000, 144);
  const auto texts = In('R', TPaintKind::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().Text, QStringLiteral("H"));
  EXPECT_EQ(texts.back().P2, QPointF(27, 27));
  // Without rulers nothing is drawn for them.
  P.fHasHinting = false;
  Prepare();
  P.fShowRulers = false;
  Rec = TRecordingPaintSurface();
  P.Paint(Rec, 1180, 1000, 96);
  EXPECT_TRUE(In('R', TPaintKind::Line).empty());
  EXPECT_TRUE(Rec.OfKind(TPaintKind::Clip).empty());
}

// The info texts at the top left inside the rulers, a line apart at the
// scaled sizes.
TEST_F(PainterTest, InfoTextsForAutoAttachAndMixedContours) {
  TOutlineElements& elements = Layer().Outline().Elements();
  for (TBezierCurve curve : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF,
                             TBezierCurve::bcCubicCFF}) {
    TOutlinePath* path = elements.AddPath(curve);
    path->Contour().AddNewPoint(0, 0, true);
    path->Contour().AddNewPoint(10, 10, true);
  }
  qmtest::Edit(h.Doc(), [&] { glyph->SetAutoAttach(true); });
  for (auto [ppi, x, first, line] : {std::tuple{96, 26.0, 26.0, 16.0}, {144, 39.0, 39.0, 24.0}}) {
    Paint(1200, 1200, ppi);
    std::vector<TPaintRecord> info;
    for (const TPaintRecord& r : In('E', TPaintKind::Text))
      if (r.Color == 0xFF000080u) info.push_back(r);
    ASSERT_EQ(info.size(), 2u) << ppi;
    EXPECT_EQ(info[0].Text, QStringLiteral("Auto Attach"));
    EXPECT_EQ(info[1].Text, QStringLiteral("Mixed contours: 3 quadratic, 2 cubic"));
    EXPECT_EQ(info[0].P1, QPointF(x, first)) << ppi;
    EXPECT_EQ(info[1].P1, QPointF(x, first + line)) << ppi;
    EXPECT_EQ(info[0].Alignment, int(Qt::AlignLeft | Qt::AlignTop));
  }
  // One kind only and no flag: nothing.
  while (elements.Count() > 1) elements.Delete(elements.Count() - 1);
  qmtest::Edit(h.Doc(), [&] { glyph->SetAutoAttach(false); });
  Paint();
  for (const TPaintRecord& r : In('E', TPaintKind::Text)) EXPECT_NE(r.Color, 0xFF000080u) << r.Text.toStdString();
}

}  // namespace qmtest
