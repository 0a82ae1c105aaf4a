/*
 * Draws small outlines into QImages and checks single pixels, so each drawing rule is tied to a
 * colour at a known place. Font units run upwards and image rows downwards: with origin (10, 110)
 * and scale 1 the font point (x, y) lands at pixel (10 + x, 110 - y). Many tests gather contours
 * in a TSquares, start from the options of DirectFillOptions, change a few fields and let Draw
 * paint through a TDrawCanvas. The others call the background, SVG, selection and bitmap functions
 * directly on an image they hold themselves.
 */
#include "outline/drawitdirect.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <thread>

#include "outline/bitmappool.h"
#include "outline/outlinetesthelpers.h"

namespace {

using namespace qm;
using qmtest::SquarePoints;

using qmtest::kWhite;
using qmtest::kBlack;
using qmtest::kRed;
using qmtest::kGreen;

// The background is filled as well, so a pixel the glyph misses reads as white and not as the
// value the image started with. Tests that look for untouched pixels must turn FillBackground off.
TOutlineDrawOptions DirectFillOptions(TGlyphOutlineMode aMode = TGlyphOutlineMode::gomWinding) {
  TOutlineDrawOptions o;
  o.GlyphOutlineMode = aMode;
  o.FillOutline = true;
  o.DrawLine = false;
  o.FillColor = kBlack;
  o.LineColor = kBlack;
  o.FillBackground = true;
  o.BackgroundColor = kWhite;
  return o;
}

// The scale multiplies font units: DirectAt(0, 10, 0.01) maps 1000 units to 10 pixels. Tests that
// stroke lines pass an origin ending in .5 to put an upright or level line on the centre of a
// pixel row or column.
TOutlinePositionScaleTransformData DirectAt(float aX, float aY, double aScale = 1) {
  TOutlinePositionScaleTransformData d;
  d.Origin = TPointF{aX, aY};
  d.Scale = aScale;
  return d;
}

QImage Image(int w = 120, int h = 120, TAlphaColor aFill = 0) {
  // QImage leaves the pixels of a new image uninitialised, so the fill is needed before anything
  // is compared.
  QImage image(w, h, kDrawImageFormat);
  image.fill(aFill);
  return image;
}

using qmtest::Px;

struct TSquares {
  qmtest::TTestOutline Outline{nullptr};
  // The order of the calls gives the element indexes: the second square added is element 1, which
  // the selection test relies on.
  TSquares& Add(double x0, double y0, double x1, double y1, bool aClosed = true) {
    qmtest::AddQuadratic(Outline.Elements, SquarePoints(x0, y0, x1, y1), aClosed);
    return *this;
  }
  // The image is passed by value, so every call paints its own copy and one TSquares can be drawn
  // repeatedly with different options. The result is seen only through the returned image.
  QImage Draw(const TOutlineDrawOptions& aOptions, const TOutlinePositionScaleTransformData& aData,
              QImage aImage = Image()) {
    TDrawCanvas canvas(aImage);
    DrawElementsOnCanvas(canvas, Outline.Elements, aOptions, aData);
    return aImage;
  }
};

TEST(DrawItDirect, FillsASquareWhereItLies) {
  TSquares s;
  s.Add(0, 0, 100, 100);
  const QImage image = s.Draw(DirectFillOptions(), DirectAt(10, 110));
  // The square covers pixels 10 to 110 both ways, and (60, 60) is its middle, font point (50, 50).
  // Without the flip of the y axis it would start at row 110 and this pixel would be white.
  EXPECT_EQ(Px(image, 60, 60), kBlack);
  EXPECT_EQ(Px(image, 11, 12), kBlack);
  EXPECT_EQ(Px(image, 5, 5), kWhite);
  EXPECT_EQ(Px(image, 115, 60), kWhite);
  EXPECT_EQ(Px(image, 60, 115), kWhite);
}

TEST(DrawItDirect, TheFillRuleDecidesTheOverlapOfTwoSquaresOfOneDirection) {
  TSquares s;
  s.Add(0, 0, 60, 60).Add(40, 40, 100, 100);
  const auto origin = DirectAt(10, 110);
  const QImage winding = s.Draw(DirectFillOptions(TGlyphOutlineMode::gomWinding), origin);
  const QImage alternate = s.Draw(DirectFillOptions(TGlyphOutlineMode::gomAlternate), origin);
  // The overlap (40..60 in font units) lies at pixels 50..70 across, 50..70 down.
  EXPECT_EQ(Px(winding, 60, 60), kBlack);
  // Both squares turn the same way, so in the overlap the winding number is 2, which is not zero
  // and fills. The alternate rule counts two crossings, an even number, and leaves a hole.
  EXPECT_EQ(Px(alternate, 60, 60), kWhite);
  for (const QImage* image : {&winding, &alternate}) {
    EXPECT_EQ(Px(*image, 30, 90), kBlack);  // only the first square
    EXPECT_EQ(Px(*image, 90, 30), kBlack);  // only the second
  }
}

TEST(DrawItDirect, AnOutlineModeThatDoesNotDrawRaisesBeforeDrawing) {
  TSquares s;
  s.Add(0, 0, 100, 100);
  // Green is neither the fill nor the background colour, so a green centre afterwards proves that
  // not even the background was painted before the mode was rejected.
  QImage image = Image(120, 120, kGreen);
  TDrawCanvas canvas(image);
  TOutlineDrawOptions o = DirectFillOptions(TGlyphOutlineMode::gomNotInitialized);
  try {
    DrawElementsOnCanvas(canvas, s.Outline.Elements, o, DirectAt(10, 110));
    // FAIL returns from the test, so the checks below the catch run only after the exception was
    // raised.
    FAIL() << "no exception";
  } catch (const EDrawItDirect& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid GlyphOutlineMode"));
  }
  // The exception must not leave a scene open on the canvas.
  EXPECT_FALSE(canvas.InScene());
  EXPECT_EQ(Px(image, 60, 60), kGreen);
}

TEST(DrawItDirect, WithoutBackgroundFillTheEarlierPixelsStayUnderTheGlyph) {
  TSquares s;
  s.Add(0, 0, 100, 100);
  TOutlineDrawOptions o = DirectFillOptions();
  o.FillBackground = false;
  const QImage image = s.Draw(o, DirectAt(10, 110), Image(120, 120, kGreen));
  EXPECT_EQ(Px(image, 5, 5), kGreen);
  EXPECT_EQ(Px(image, 60, 60), kBlack);
}

TEST(DrawItDirect, OpenContoursAreStrokedFilledOrLeftToTheLineByMode) {
  // An open square: its three sides are drawn, the closing side is not.
  struct Case {
    const char* name;
    TGlyphOutlineMode mode;
    TOpenContourMode open;
    bool editMode;
    bool drawLine;
    TAlphaColor onSide;  // a pixel on the left side; 0: not checked
    TAlphaColor inside;  // the middle
  };
  const std::vector<Case> cases = {
      {"stroked in the fill colour", TGlyphOutlineMode::gomWinding, TOpenContourMode::ocmOpen, false, false, kBlack,
       kWhite},
      {"closed and filled", TGlyphOutlineMode::gomWinding, TOpenContourMode::ocmClose, false, false, 0, kBlack},
      {"edit mode without line", TGlyphOutlineMode::gomWinding, TOpenContourMode::ocmOpen, true, false, kWhite,
       kWhite},
      {"edit mode with the line", TGlyphOutlineMode::gomWinding, TOpenContourMode::ocmOpen, true, true, kRed,
       kWhite},
      {"open-contour mode", TGlyphOutlineMode::gomOpenContours, TOpenContourMode::ocmOpen, false, false, kBlack,
       kWhite},
  };
  for (const Case& c : cases) {
    TSquares s;
    s.Add(0, 0, 100, 100, false);
    TOutlineDrawOptions o = DirectFillOptions(c.mode);
    o.OpenContourMode = c.open;
    o.EditMode = c.editMode;
    o.DrawLine = c.drawLine;
    // Line and fill colour differ here, so the colour found on the side tells which of the two was
    // used for the stroke.
    o.LineColor = kRed;
    o.PenWidth = 3;
    o.StrokeWidth = 3;
    // The left side lies at x = 10.5, the centre of pixel column 10. A stroke 3 wide covers 9 to
    // 12, so that column is fully covered and its colour is exact.
    const QImage image = s.Draw(o, DirectAt(10.5f, 110.5f));
    // For the filled square the edge runs through the middle of column 10, which is then only half
    // covered, so that case leaves the side unchecked.
    if (c.onSide != 0) {
      EXPECT_EQ(Px(image, 10, 60), c.onSide) << c.name;
    }
    EXPECT_EQ(Px(image, 60, 60), c.inside) << c.name;
  }
}

TEST(DrawItDirect, TheOutlineLineUsesTheScaledPenWidth) {
  TSquares s;
  s.Add(0, 0, 100, 100);
  TOutlineDrawOptions o = DirectFillOptions();
  o.FillOutline = false;
  o.DrawLine = true;
  o.LineColor = kRed;
  o.PenWidth = 5;
  // A pen 5 wide around x = 10.5 covers 8 to 13: columns 10 and 12 are red, column 15 is outside.
  const QImage image = s.Draw(o, DirectAt(10.5f, 110.5f));
  EXPECT_EQ(Px(image, 10, 60), kRed);
  EXPECT_EQ(Px(image, 12, 60), kRed);
  EXPECT_EQ(Px(image, 15, 60), kWhite);
  EXPECT_EQ(Px(image, 60, 60), kWhite);
}

TEST(DrawItDirect, ScaledStrokeWidth) {
  struct Case {
    double scale;
    float width;
    float expected;
  };
  // The rows agree with width * min(1, 4 * scale), but at least 1: 2 at scale 0.2 gives 2 * 0.8 =
  // 1.6, 2 at 0.1 gives 0.8 and is raised to 1, and 3 at 0.25 stays 3.
  for (const Case& c : std::vector<Case>{{0.1, 2, 1}, {0.2, 2, 1.6f}, {0.5, 0.5f, 1}, {0.25, 3, 3}, {1, 0, 1}})
    EXPECT_FLOAT_EQ(ScaledStrokeWidth(c.width, DirectAt(0, 0, c.scale)), c.expected) << c.scale << " " << c.width;
}

TEST(DrawItDirect, TagColoursSplitTheBackground) {
  struct Case {
    bool includeLayerTag;
    TAlphaColor glyphTag, layerTag;
    TAlphaColor left, right;
  };
  // A tag colour of 0 means no tag. With the layer tag included the glyph tag owns the left part
  // and the layer tag the right, and a missing one shows the background. Without it the glyph tag
  // takes both sides and the layer colour is ignored.
  const std::vector<Case> cases = {
      {true, 0, kRed, kWhite, kRed},
      {true, kGreen, 0, kGreen, kWhite},
      {true, kGreen, kRed, kGreen, kRed},
      {false, kGreen, kRed, kGreen, kGreen},
      {false, 0, kRed, kWhite, kWhite},
  };
  for (const Case& c : cases) {
    QImage image = Image(100, 20, kBlack);
    TDrawCanvas canvas(image);
    TOutlineDrawOptions o = DirectFillOptions();
    o.IncludeLayerTag = c.includeLayerTag;
    o.GlyphTagColor = c.glyphTag;
    o.LayerTagColor = c.layerTag;
    DrawBackgroundAndMetrics(canvas, o, DirectAt(0, 10));
    EXPECT_EQ(Px(image, 10, 10), c.left);
    EXPECT_EQ(Px(image, 90, 10), c.right);
  }
}

TEST(DrawItDirect, MetricsWithoutAdvanceTintTheWholeImageAndDrawTheBaseline) {
  QImage image = Image(100, 100);
  TDrawCanvas canvas(image);
  TOutlineDrawOptions o = DirectFillOptions();
  o.ShowMetrics = true;
  o.AdvanceWidth = 0;
  o.LineColor = kBlack;
  DrawBackgroundAndMetrics(canvas, o, DirectAt(30.5f, 60.5f));
  const int tinted = qRed(Px(image, 80, 20));
  // 255 * 0.96 is 244.8, so the tolerance accepts 244 to 246 and leaves room for rounding.
  EXPECT_NEAR(tinted, 255 * 0.96, 1.5);
  // The two pixels lie on opposite sides of both the origin line and the baseline, so equal
  // colours show that no side is left clear.
  EXPECT_EQ(Px(image, 80, 20), Px(image, 5, 90));
  EXPECT_LT(qRed(Px(image, 80, 60)), tinted);  // the baseline
  EXPECT_LT(qRed(Px(image, 30, 20)), tinted);  // the origin line
}

TEST(DrawItDirect, MetricsWithAnAdvanceShadeOutsideItAlongTheSlant) {
  QImage image = Image(200, 100);
  TDrawCanvas canvas(image);
  TOutlineDrawOptions o = DirectFillOptions();
  o.ShowMetrics = true;
  o.AdvanceWidth = 100;
  o.SlantAngle = -45;  // leaning forward: one pixel right per pixel up
  DrawBackgroundAndMetrics(canvas, o, DirectAt(50, 80));
  const TAlphaColor shade = Px(image, 20, 79);
  EXPECT_LT(qRed(shade), 255);
  EXPECT_EQ(Px(image, 100, 90), kWhite);  // inside the advance below the baseline
  // Forty pixels above the baseline the edges lie forty pixels further right.
  EXPECT_LT(qRed(Px(image, 85, 40)), 255);
  // On the baseline the edges are at 50 and 150; at row 40 the slant moves them to 90 and 190.
  // Without the slant pixel 85 would be clear and 185 shaded.
  EXPECT_EQ(Px(image, 95, 40), kWhite);
  EXPECT_EQ(Px(image, 185, 40), kWhite);
  EXPECT_LT(qRed(Px(image, 195, 40)), 255);
}

TEST(DrawItDirect, UnderlineAndStrikethroughHangBelowTheirPositions) {
  // The outline stays empty, so the only red comes from the two lines.
  TSquares s;
  TOutlineDrawOptions o = DirectFillOptions();
  o.LineColor = kRed;
  o.AdvanceWidth = 100;
  o.ShowUnderline = true;
  o.UnderlinePosition = -10;
  o.UnderlineThickness = 20;
  o.ShowStrikethrough = true;
  o.StrikethroughPosition = 60;
  o.StrikethroughSize = 10;
  const QImage image = s.Draw(o, DirectAt(10, 100));
  // A position is the top edge of its line. The underline starts at row 100 + 10 = 110 and runs
  // past the image bottom; the strikethrough starts at 100 - 60 = 40 and ends at 50.
  EXPECT_EQ(Px(image, 60, 115), kRed);
  EXPECT_EQ(Px(image, 60, 105), kWhite);
  EXPECT_EQ(Px(image, 60, 45), kRed);
  EXPECT_EQ(Px(image, 60, 55), kWhite);
  EXPECT_EQ(Px(image, 115, 115), kWhite);  // beyond the advance
}

TEST(DrawItDirect, NodesAreDiscsOfTheirOwnRadiusInPixels) {
  TSquares s;
  qmtest::AddQuadratic(s.Outline.Elements, {{0, 0, true}, {50, 100, false}, {100, 0, true}});
  TOutlineDrawOptions o = DirectFillOptions();
  o.FillOutline = false;
  o.ShowNodes = true;
  o.NodeColor = kRed;
  o.NodeRadiusOn = 4;
  o.NodeRadiusOff = 1;
  const QImage image = s.Draw(o, DirectAt(10, 110), Image(200, 200));
  EXPECT_EQ(Px(image, 8, 112), kRed);    // near (0, 0)
  EXPECT_EQ(Px(image, 108, 108), kRed);  // near (100, 0)
  // This pixel is about 3.5 pixels from the node at (60, 10): a disc of radius 4 would cover it,
  // one of radius 1 does not.
  EXPECT_EQ(Px(image, 57, 7), kWhite);   // off-curve (50, 100) has the small radius
  // A disc of radius 1 covers this pixel only in part, so the test asks for mostly red instead of
  // the exact colour.
  EXPECT_LT(qGreen(Px(image, 60, 10)), 128);
}

TEST(DrawItDirect, SelectedElementsAloneAreDrawn) {
  TSquares s;
  s.Add(0, 0, 40, 40).Add(60, 60, 100, 100);
  TElementSelection selection;
  selection.AddSelection(1);
  selection.AddSelection(7);  // no such element
  QImage image = Image();
  TDrawCanvas canvas(image);
  // Index 7 is passed over without an exception, and the valid index beside it is still drawn.
  DrawSelectedElementsOnCanvas(canvas, s.Outline.Elements, selection, DirectFillOptions(), DirectAt(10, 110));
  EXPECT_EQ(Px(image, 30, 90), kWhite);
  EXPECT_EQ(Px(image, 90, 30), kBlack);
}

TEST(DrawItDirect, NestedScenesShareOnePainter) {
  QImage image = Image(10, 10);
  TDrawCanvas canvas(image);
  ASSERT_TRUE(canvas.BeginScene());
  QPainter* outer = &canvas.Painter();
  ASSERT_TRUE(canvas.BeginScene());
  EXPECT_EQ(&canvas.Painter(), outer);
  // Scenes nest by depth: this call closes only the inner one, and the painter lives on until the
  // outer scene ends.
  canvas.EndScene();
  EXPECT_TRUE(canvas.InScene());
  canvas.EndScene();
  EXPECT_FALSE(canvas.InScene());
  EXPECT_THROW(canvas.Painter(), EDrawItDirect);
  QImage empty;
  TDrawCanvas none(empty);
  // A null image offers nothing to paint on, so callers must look at the result of BeginScene.
  EXPECT_FALSE(none.BeginScene());
}

TEST(DrawItDirect, TwoThreadsDrawTheSamePixelsAsOne) {
  TSquares s;
  s.Add(0, 0, 60, 60).Add(40, 40, 100, 100);
  const QImage winding = s.Draw(DirectFillOptions(TGlyphOutlineMode::gomWinding), DirectAt(10, 110));
  const QImage alternate = s.Draw(DirectFillOptions(TGlyphOutlineMode::gomAlternate), DirectAt(10, 110));
  // Both threads may count up at once, hence the atomic; the only assertion waits until they are
  // joined.
  std::atomic<int> differences{0};
  auto work = [&](TGlyphOutlineMode aMode, const QImage& aExpected) {
    for (int i = 0; i < 40; ++i) {
      TPooledBitmap bitmap(120, 120);
      TDrawCanvas canvas(*bitmap);
      // Each round has its own bitmap and canvas, while the elements are shared and only read. The
      // threads use different fill modes, so a mode leaking from one to the other would change the
      // overlap and show as a difference.
      DrawElementsOnCanvas(canvas, s.Outline.Elements, DirectFillOptions(aMode), DirectAt(10, 110));
      if (*bitmap != aExpected) ++differences;
    }
  };
  std::thread a(work, TGlyphOutlineMode::gomWinding, std::cref(winding));
  std::thread b(work, TGlyphOutlineMode::gomAlternate, std::cref(alternate));
  // Both joins must come before the counter is read and before the locals that the threads refer
  // to go out of scope.
  a.join();
  b.join();
  EXPECT_EQ(differences.load(), 0);
}

TEST(DrawItDirect, SVGGlyphsDrawOverTheBackground) {
  QImage image = Image(10, 10, kGreen);
  TDrawCanvas canvas(image);
  const std::vector<TAlphaColor> palette{kRed, kGreen};
  // Without a document only the background is drawn.
  EXPECT_FALSE(
      DrawSVGGlyphOnCanvas(canvas, QByteArray(), 1000, palette, kBlack, DirectFillOptions(), DirectAt(0, 10, 0.01)));
  EXPECT_EQ(Px(image, 5, 5), kWhite);
  // One em of ink in the palette's first colour covers the image.
  const QByteArray square = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"-1000\" width=\"1000\" "
                            "height=\"1000\" fill=\"var(--color0)\"/></svg>";
  // At scale 0.01 the em of 1000 units is 10 pixels. The rectangle reaches from the baseline at
  // row 10 up to row 0, so it fills the image exactly.
  EXPECT_TRUE(DrawSVGGlyphOnCanvas(canvas, square, 1000, palette, kBlack, DirectFillOptions(), DirectAt(0, 10, 0.01)));
  EXPECT_EQ(Px(image, 5, 5), kRed);
}

TEST(DrawItDirect, ResamplingAveragesBoxesAndStretchingReplacesPixels) {
  QImage source(4, 2, kDrawImageFormat);
  source.fill(kWhite);
  source.setPixel(0, 0, kBlack);
  source.setPixel(1, 0, kBlack);
  source.setPixel(0, 1, kBlack);
  QImage target(2, 1, kDrawImageFormat);
  ResampleBitmap(target, source);
  // Each target pixel averages a box of 2 by 2 source pixels: 255 / 4 = 63.75, rounded to 64.
  EXPECT_EQ(qBlue(Px(target, 0, 0)), 64);  // one white pixel of four
  EXPECT_EQ(Px(target, 1, 0), kWhite);
  QImage empty;
  ResampleBitmap(target, empty);  // nothing happens
  EXPECT_EQ(Px(target, 1, 0), kWhite);

  QImage canvasImage = Image(6, 6, kGreen);
  QImage half(1, 1, kDrawImageFormat);
  half.fill(0x80000000u);
  {
    QPainter painter(&canvasImage);
    StretchBitmapToCanvas(painter, QRect(1, 1, 3, 3), half);
  }
  // The half-transparent value arrives unchanged. Blending it over the green would have given an
  // opaque darker green.
  EXPECT_EQ(Px(canvasImage, 2, 2), 0x80000000u);
  EXPECT_EQ(Px(canvasImage, 5, 5), kGreen);
}

TEST(DrawItDirect, WarmUpAndHalfOffsets) {
  // Nothing is compared here; the call only has to return normally.
  WarmUpDrawing();
  // The shift is half the second argument, towards the top left, and the size stays: 10 - 2 / 2 =
  // 9.
  EXPECT_EQ(OffsetRectByHalf(QRectF(10, 10, 5, 5), 2), QRectF(9, 9, 5, 5));
  EXPECT_EQ(OffsetPointByHalf(QPointF(3, 4), 1), QPointF(2.5, 3.5));
}

}  // namespace
