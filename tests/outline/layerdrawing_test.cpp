// Layers drawn into pictures: plain, with the background layer, in colour
// modes and supersampled; and the mask, stroke and join operations the
// flattened drawing rests on.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "document/colorglyphs.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "geometry/outlinecontours.corners.h"
#include "outline/layertesthelpers.h"
#include "outline/strokeattrs.h"
#include "support/documentedit.h"

namespace {

using namespace qm;
using qmtest::AddRect;
using qmtest::TLayerFont;

using qmtest::kWhite;
using qmtest::kBlack;
using qmtest::kRed;
using qmtest::kGreen;
using qmtest::kBlue;

// Tests copy these options and change single fields. Where a picture starts out green, black is
// filled outline, white is painted background, and green means the drawing left the pixel alone.
TOutlineDrawOptions FillOptions() {
  TOutlineDrawOptions o;
  o.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  o.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  o.FillOutline = true;
  o.FillColor = kBlack;
  o.LineColor = kBlack;
  o.FillBackground = true;
  o.BackgroundColor = kWhite;
  return o;
}

// The origin is where the font's (0, 0) lands in the picture; y runs up in the glyph but down in
// the picture, so x = aX + gx * aScale and y = aY - gy * aScale. With At(Layer, 10, 110) a square
// from 0 to 100 covers pixels 10 to 109 both ways, and pixel (60, 60) shows glyph point (50, 50).
TOutlinePositionScaleTransformData At(const TBaseGlyphLayer* aLayer, float aX, float aY, double aScale = 1) {
  TOutlinePositionScaleTransformData d;
  d.Layer = aLayer ? aLayer->BaseLayer() : nullptr;
  d.Origin = TPointF{aX, aY};
  d.Scale = aScale;
  return d;
}

QImage Picture(int w, int h, TAlphaColor aFill) {
  QImage image(w, h, kDrawImageFormat);
  image.fill(aFill);
  return image;
}

using qmtest::Px;

// GoogleTest builds a new fixture for each test, so changes to the font don't carry over. The
// members depend on their declaration order: Glyph is made by Doc, and Layer is looked up from
// Glyph. Elements() hands out the layer's live list.
struct LayerDrawing : ::testing::Test {
  TLayerFont Doc;
  TGlyphContainer* Glyph = Doc.AddGlyph(QStringLiteral("A"), 'A');
  TGlyphLayerMaster* Layer = Doc.Layer(Glyph);
  TOutlineElements& Elements() { return Layer->Outline().Elements(); }
};

TEST_F(LayerDrawing, ALayerDrawsIntoAPictureOverWhatIsThere) {
  AddRect(Elements(), 0, 0, 100, 100);
  QImage picture = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(picture, *Layer, FillOptions(), At(Layer, 10, 110));
  EXPECT_EQ(Px(picture, 60, 60), kBlack);
  EXPECT_EQ(Px(picture, 5, 5), kWhite);

  TOutlineDrawOptions over = FillOptions();
  over.FillBackground = false;
  over.FillColor = kRed;
  QImage second = Picture(120, 120, kGreen);
  Layer->DrawAlpha(second, over, At(Layer, 10, 110));
  EXPECT_EQ(Px(second, 60, 60), kRed);
  EXPECT_EQ(Px(second, 5, 5), kGreen);

  QImage empty;
  DrawLayerOnBitmap(empty, *Layer, FillOptions(), At(Layer, 0, 0));
  EXPECT_TRUE(empty.isNull());
}

TEST_F(LayerDrawing, TheBackgroundLayerShowsFaintlyUnderTheOutlineAndIsNeverMadeByDrawing) {
  AddRect(Elements(), 0, 0, 40, 100);
  TOutlineDrawOptions o = FillOptions();
  o.ShowBackground = true;
  auto draw = [&](QImage& aPicture) {
    TDrawCanvas canvas(aPicture);
    Layer->DrawOnBitmap(canvas, o, At(Layer, 10, 110));
  };
  QImage plain = Picture(120, 120, kGreen);
  // ShowBackground is on while the layer has no background yet. Drawing has to look for one
  // without creating it, or showing a glyph would change the document.
  draw(plain);
  EXPECT_EQ(Layer->BackgroundIfExists(), nullptr);

  // Background() creates the layer that BackgroundIfExists() has just reported missing. Its
  // rectangle lands on pixels 70 to 109, clear of the outline on 10 to 49, so pixel 90 shows the
  // background layer alone.
  AddRect(Layer->Background()->Outline().Elements(), 60, 0, 100, 100);
  QImage picture = Picture(120, 120, kGreen);
  draw(picture);
  EXPECT_EQ(Px(picture, 30, 60), kBlack);
  // The expected red value is 255 * (1 - 60 / 255) = 195; the bounds exclude both solid black and
  // untouched white.
  const TAlphaColor faint = Px(picture, 90, 60);
  EXPECT_GT(qRed(faint), 150);  // black at alpha 60 over white
  EXPECT_LT(qRed(faint), 220);
  EXPECT_EQ(Px(picture, 115, 5), kWhite);

  o.ShowBackground = false;
  QImage without = Picture(120, 120, kGreen);
  draw(without);
  EXPECT_EQ(Px(without, 90, 60), kWhite);
}

TEST_F(LayerDrawing, ColourLayersDrawInTheirPaletteColours) {
  TGlyphContainer* lower = Doc.AddGlyph(QStringLiteral("lower"));
  // The lower layer covers pixels 10 to 69 and the upper one 50 to 109, so pixel 20 is lower
  // alone, 60 is their overlap and 100 is upper alone. The glyph's own outline spans all three and
  // would show black if it were drawn instead.
  AddRect(Doc.Layer(lower)->Outline().Elements(), 0, 0, 60, 100);
  TGlyphContainer* upper = Doc.AddGlyph(QStringLiteral("upper"));
  AddRect(Doc.Layer(upper)->Outline().Elements(), 40, 0, 100, 100);
  AddRect(Elements(), 0, 0, 100, 100);
  TFontPalette* palette = Doc.Font.Palettes().Add();
  const int paletteIndex = Doc.Font.Palettes().Count() - 1;
  palette->Add(kRed);
  palette->Add(kBlue);
  palette->SetForegroundColor(kGreen);
  qmtest::Edit(Doc.Font, [&] {
    Glyph->EditColorGlyphs().Add(lower, 0);
    Glyph->EditColorGlyphs().Add(upper, 1);
  });

  TOutlineDrawOptions o = FillOptions();
  o.GlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
  o.PaletteIndex = paletteIndex;
  QImage picture = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(picture, *Layer, o, At(Layer, 10, 110));
  EXPECT_EQ(Px(picture, 20, 60), kRed);
  EXPECT_EQ(Px(picture, 60, 60), kBlue);  // the later layer lies on top
  EXPECT_EQ(Px(picture, 100, 60), kBlue);
  EXPECT_EQ(Px(picture, 115, 5), kWhite);

  // The foreground entry, and a monochrome drawing of the same glyph.
  qmtest::Edit(Doc.Font, [&] { Glyph->EditColorGlyphs().SetPaletteEntryIndex(0, kForegroundPaletteEntry); });
  QImage foreground = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(foreground, *Layer, o, At(Layer, 10, 110));
  // The same options paint the background, so this pixel would be white if the layer were skipped;
  // the green is the palette's foreground colour and not the picture's fill.
  EXPECT_EQ(Px(foreground, 20, 60), kGreen);
  o.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
  QImage mono = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(mono, *Layer, o, At(Layer, 10, 110));
  EXPECT_EQ(Px(mono, 20, 60), kBlack);

  // A palette the font does not have draws nothing, not even the background.
  o.GlyphDrawMode = TGlyphDrawMode::gdmColorCOLR;
  o.PaletteIndex = paletteIndex + 5;
  QImage none = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(none, *Layer, o, At(Layer, 10, 110));
  EXPECT_EQ(Px(none, 20, 60), kGreen);
  EXPECT_EQ(Px(none, 5, 5), kGreen);
}

TEST_F(LayerDrawing, SupersamplingDrawsLargerAndAveragesDown) {
  // A red square over a transparent picture: the supersampled drawing
  // averages opaque pixels, so it is opaque everywhere; the plain one keeps
  // the transparency around the square.
  AddRect(Elements(), 0, 0, 60, 60);
  TOutlineDrawOptions o = FillOptions();
  o.FillBackground = false;
  o.FillColor = kRed;
  o.SuperSample = true;
  // The left edge sits a third of the way into pixel 10. At factor 3 that is subpixel 31, so of
  // the subpixels 30, 31 and 32 that make up pixel 10 the last two are covered.
  const auto data = At(Layer, 10.3333f, 80);
  struct Case {
    int method, factor, ppi;
    bool supersampled;
  };
  // The last four rows switch supersampling off one condition at a time: 144 ppi, a factor of 1,
  // method 0 and a ppi of 0. The first two rows must stay in front, since results[0] and
  // results[1] are compared below as methods 2 and 1.
  const std::vector<Case> cases = {{2, 3, 96, true}, {1, 3, 96, true}, {2, 3, 144, false},
                                   {2, 1, 96, false}, {0, 3, 96, false}, {2, 3, 0, false}};
  std::vector<QImage> results;
  for (const Case& c : cases) {
    SetSuperSampleMethod(c.method);
    SetSuperSampleFactor(c.factor);
    o.CurrentPPI = c.ppi;
    QImage picture = Picture(100, 100, 0);
    Layer->DrawFlattenedAlpha(picture, o, data);
    EXPECT_EQ(Px(picture, 30, 50), kRed);
    EXPECT_EQ(qAlpha(Px(picture, 90, 90)) == 255, c.supersampled) << c.method << " " << c.factor << " " << c.ppi;
    results.push_back(picture);
  }
  // The method and factor are set outside the options and last beyond the loop, so they are put to
  // 2 and 3 whatever the final case used.
  SetSuperSampleMethod(2);
  SetSuperSampleFactor(3);
  // Both methods give the same picture within rounding; the edge pixel is
  // two thirds covered.
  for (int x = 5; x < 15; ++x) EXPECT_NEAR(qRed(Px(results[0], x, 50)), qRed(Px(results[1], x, 50)), 2) << x;
  // 255 * 2 / 3 = 170; the uncovered third adds no red.
  EXPECT_NEAR(qRed(Px(results[0], 10, 50)), 170, 4);
}

TEST_F(LayerDrawing, DrawingIntoAPainterRectangleKeepsWhatIsAroundIt) {
  AddRect(Elements(), 0, 0, 20, 20);
  QImage target = Picture(100, 100, kGreen);
  TOutlineDrawOptions o = FillOptions();
  o.FillBackground = false;
  {
    QPainter painter(&target);
    Layer->DrawFlattenedCanvas(painter, QRect(50, 50, 40, 40), o, At(Layer, 60, 80));
  }
  EXPECT_EQ(Px(target, 70, 70), kBlack);  // (60 + 10, 80 - 10)
  // (55, 55) is inside the painter rectangle but outside the glyph, which covers pixels 60 to 79.
  // Green there means the drawing is blended in by its alpha, not copied as an opaque block.
  EXPECT_EQ(Px(target, 55, 55), kGreen);
  EXPECT_EQ(Px(target, 10, 10), kGreen);
}

// ---- masks, strokes and joins

std::vector<TDoubleRect> PathBoxes(TOutlineElements& aElements) {
  // Components get a box as well as paths, so the size of the result is the element count. Boxes
  // follow element order; callers sort them before comparing, so the checks don't depend on that
  // order.
  std::vector<TDoubleRect> boxes;
  for (TOutlineElement* e : aElements) boxes.push_back(e->VisualBoundingBox());
  return boxes;
}

TEST_F(LayerDrawing, AMaskCutsOnlyThePathsBeforeIt) {
  AddRect(Elements(), 0, 0, 100, 100);                   // A
  // The mask reaches from -10 to 110, past the square above and below, so it cuts A right through
  // into 0 to 40 and 60 to 100.
  AddRect(Elements(), 40, -10, 60, 110)->SetMask(true);  // M
  AddRect(Elements(), 30, 20, 70, 50);                   // C, after the mask, under it
  Layer->ApplyOrderBasedMaskSubtraction(0, false);
  std::vector<TDoubleRect> boxes = PathBoxes(Elements());
  std::sort(boxes.begin(), boxes.end(), [](const TDoubleRect& a, const TDoubleRect& b) { return a.Right < b.Right; });
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(qmtest::SameRect(boxes[0], TDoubleRect{0, 0, 40, 100})) << qmtest::RectText(boxes[0]);
  EXPECT_TRUE(qmtest::SameRect(boxes[1], TDoubleRect{30, 20, 70, 50})) << qmtest::RectText(boxes[1]);
  EXPECT_TRUE(qmtest::SameRect(boxes[2], TDoubleRect{60, 0, 100, 100})) << qmtest::RectText(boxes[2]);
  for (TOutlineElement* e : Elements()) EXPECT_FALSE(e->Mask());
}

TEST_F(LayerDrawing, AMaskWithNothingBeforeItCutsNothingAndGoes) {
  AddRect(Elements(), 40, -10, 60, 110)->SetMask(true);
  AddRect(Elements(), 0, 0, 100, 100);
  Layer->ApplyOrderBasedMaskSubtraction(0, false);
  ASSERT_EQ(Elements().Count(), 1);
  EXPECT_TRUE(qmtest::SameRect(Elements().Items(0)->VisualBoundingBox(), TDoubleRect{0, 0, 100, 100}));
}

TEST_F(LayerDrawing, OpenPathsAndComponentsEndBehindTheClosedPaths) {
  TGlyphContainer* dot = Doc.AddGlyph(QStringLiteral("dot"));
  AddRect(Doc.Layer(dot)->Outline().Elements(), 0, 0, 10, 10);
  qmtest::AddComponent(Elements(), dot, 500, 0);
  qmtest::AddQuadratic(Elements(), {{0, 300}, {100, 300}}, false);
  AddRect(Elements(), 0, 0, 100, 100);
  AddRect(Elements(), 40, -10, 60, 110)->SetMask(true);
  Layer->ApplyOrderBasedMaskSubtraction(0, false);
  // There are four elements before and after, because the mask goes and the square becomes two
  // halves. The count alone proves little, so the kinds are checked too: closed paths, then the
  // open path, then the component.
  ASSERT_EQ(Elements().Count(), 4);
  EXPECT_NE(Elements().Items(0)->AsPath(), nullptr);
  EXPECT_TRUE(Elements().Items(0)->AsPath()->Contour().Closed());
  EXPECT_TRUE(Elements().Items(1)->AsPath()->Contour().Closed());
  EXPECT_FALSE(Elements().Items(2)->AsPath()->Contour().Closed());
  EXPECT_NE(Elements().Items(3)->AsComponent(), nullptr);
}

TEST_F(LayerDrawing, AContoursOperationWithoutSelectionAppliesTheMasksFirst) {
  AddRect(Elements(), 0, 0, 100, 100);
  AddRect(Elements(), 40, -10, 60, 110)->SetMask(true);
  AddRect(Elements(), 80, 0, 150, 100);
  TElementSelection none;
  Layer->ContoursOperation(none, TMSIOperation::opUnion, 0);
  // The mask cut the first square; an empty selection unites nothing.
  std::vector<TDoubleRect> boxes = PathBoxes(Elements());
  ASSERT_EQ(boxes.size(), 3u);
  std::sort(boxes.begin(), boxes.end(), [](const TDoubleRect& a, const TDoubleRect& b) { return a.Left < b.Left; });
  EXPECT_TRUE(qmtest::SameRect(boxes[0], TDoubleRect{0, 0, 40, 100})) << qmtest::RectText(boxes[0]);
  EXPECT_TRUE(qmtest::SameRect(boxes[1], TDoubleRect{60, 0, 100, 100})) << qmtest::RectText(boxes[1]);
  EXPECT_TRUE(qmtest::SameRect(boxes[2], TDoubleRect{80, 0, 150, 100})) << qmtest::RectText(boxes[2]);

  // With every element selected the union runs over what the masks left.
  TElementSelection all;
  // The indexes are collected after the first call, because applying the masks replaced elements
  // that older indexes would have named.
  for (int i = 0; i < Elements().Count(); ++i) all.AddSelection(i);
  Layer->ContoursOperation(all, TMSIOperation::opUnion, 0);
  boxes = PathBoxes(Elements());
  // 60 to 100 and 80 to 150 overlap and merge into 60 to 150; 0 to 40 touches neither and stays
  // separate.
  ASSERT_EQ(boxes.size(), 2u);
  std::sort(boxes.begin(), boxes.end(), [](const TDoubleRect& a, const TDoubleRect& b) { return a.Left < b.Left; });
  EXPECT_TRUE(qmtest::SameRect(boxes[1], TDoubleRect{60, 0, 150, 100})) << qmtest::RectText(boxes[1]);
}

TEST_F(LayerDrawing, JoinContoursNeedsSomethingToJoin) {
  EXPECT_FALSE(Layer->JoinContours());
  AddRect(Elements(), 0, 0, 100, 100);
  AddRect(Elements(), 200, 0, 300, 100);
  EXPECT_FALSE(Layer->JoinContours());
  EXPECT_EQ(Elements().Count(), 2);
  // The new rectangle overlaps the first one but not the second, so three become two: 0 to 150 and
  // 200 to 300.
  AddRect(Elements(), 50, 0, 150, 100);
  EXPECT_TRUE(Layer->JoinContours());
  EXPECT_EQ(Elements().Count(), 2);
}

TEST_F(LayerDrawing, StrokedPathsBecomeTheirExpansion) {
  TOutlinePath* line = qmtest::AddQuadratic(Elements(), {{0, 0}, {100, 0}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  line->SetStrokeAttrs(stroke);
  line->SetMask(true);
  AddRect(Elements(), 0, 200, 10, 210);
  Layer->ExpandStrokes(nullptr);
  ASSERT_EQ(Elements().Count(), 2);
  const TOutlinePath* expanded = Elements().Items(0)->AsPath();
  ASSERT_NE(expanded, nullptr);
  EXPECT_FALSE(expanded->IsStroked());
  EXPECT_TRUE(expanded->Mask());
  EXPECT_TRUE(expanded->Contour().Closed());
  // A width of 20 puts 10 on either side of the line at y = 0. The x range stays 0 to 100, so
  // these attributes add no caps beyond the ends.
  EXPECT_TRUE(qmtest::SameRect(expanded->VisualBoundingBox(), TDoubleRect{0, -10, 100, 10}, 1e-3))
      << qmtest::RectText(expanded->VisualBoundingBox());
}

TEST_F(LayerDrawing, TheFlattenedCopyOfAPlainLayerIsItsOutline) {
  AddRect(Elements(), 0, 0, 100, 100);
  std::unique_ptr<TGlyphLayerTemp> flat = Layer->BuildFlattenedTemp();
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat->Outline().Elements().Count(), 1);
  EXPECT_TRUE(qmtest::SameRect(flat->Outline().Elements().Items(0)->VisualBoundingBox(), TDoubleRect{0, 0, 100, 100}));
  // A layer in no glyph draws unflattened.
  TGlyphLayerMaster loose(nullptr, Doc.Master());
  EXPECT_EQ(loose.BuildFlattenedTemp(), nullptr);
}

TEST_F(LayerDrawing, TheFlattenedCopyDecomposesComponentsAndAppliesMasks) {
  TGlyphContainer* box = Doc.AddGlyph(QStringLiteral("box"));
  AddRect(Doc.Layer(box)->Outline().Elements(), 0, 0, 100, 100);
  qmtest::AddComponent(Elements(), box);
  AddRect(Elements(), 40, -10, 60, 110)->SetMask(true);
  // The component has to be decomposed before the mask is applied: the mask cuts paths, and here
  // it splits the decomposed square into two.
  std::unique_ptr<TGlyphLayerTemp> flat = Layer->BuildFlattenedTemp();
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->Outline().Elements().Count(), 2);
  for (TOutlineElement* e : flat->Outline().Elements()) EXPECT_NE(e->AsPath(), nullptr);
  // The layer itself keeps its component and mask.
  EXPECT_EQ(Elements().Count(), 2);
  QImage picture = Picture(120, 120, kGreen);
  DrawLayerOnBitmap(picture, *Layer, FillOptions(), At(Layer, 10, 110));
  EXPECT_EQ(Px(picture, 30, 60), kBlack);
  EXPECT_EQ(Px(picture, 60, 60), kWhite);  // cut by the mask
}

// Open corners drawn as crossing legs: in a font of one master the flattened
// copy closes them again, with more masters they stay for interpolation.
TEST(LayerDrawingMasters, OnlyAFontOfOneMasterClosesOpenCornersInTheFlattenedCopy) {
  for (int masters : {1, 2}) {
    TLayerFont doc(1000, masters);
    TGlyphLayerMaster* layer = doc.Layer(doc.AddGlyph(QStringLiteral("o")));
    TContour& square =
        qmtest::AddCubic(layer->Outline().Elements(), {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true)->Contour();
    // The flags are set before ExtendCorners() runs; it then turns each of the four corners into
    // two points, hence the 8.
    for (TTrueTypePoint* p : square) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
    ExtendCorners(square);
    ASSERT_EQ(square.Count(), 8);
    std::unique_ptr<TGlyphLayerTemp> flat = layer->BuildFlattenedTemp();
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(flat->Outline().Elements().Count(), 1);
    EXPECT_EQ(flat->Outline().Elements().Items(0)->AsPath()->Contour().Count(), masters == 1 ? 4 : 8) << masters;
    EXPECT_EQ(square.Count(), 8);
  }
}

// With method 1 the picture is drawn at the factor's size, with origin and
// scale multiplied, and averaged down.
TEST_F(LayerDrawing, SupersamplingByEnlargingDrawsAtTheFactorAndAveragesDown) {
  // At scale 1.3 the rectangle is 48.1 by 29.9 pixels and its edges fall inside pixels, so the
  // averaging has partly covered pixels to work on.
  AddRect(Elements(), 0, 0, 37, 23);
  TOutlineDrawOptions o = FillOptions();
  o.SuperSample = true;
  o.CurrentPPI = 96;
  const auto data = At(Layer, 10.4f, 40.2f, 1.3);
  SetSuperSampleMethod(1);
  SetSuperSampleFactor(3);
  QImage picture = Picture(100, 50, kGreen);
  Layer->DrawFlattenedAlpha(picture, o, data);
  SetSuperSampleMethod(2);

  QImage large = Picture(300, 150, kGreen);
  TOutlineDrawOptions plain = o;
  // Supersampling is off here, because this picture is already three times as large and would
  // otherwise be sampled twice.
  plain.SuperSample = false;
  // The pictures are compared with no tolerance, so origin and scale are multiplied just as the
  // enlarged drawing needs them: 10.4 becomes 31.2, 40.2 becomes 120.6 and 1.3 becomes 3.9.
  Layer->DrawFlattenedAlpha(large, plain, At(Layer, 10.4f * 3, 40.2f * 3, 1.3 * 3));
  QImage expected = Picture(100, 50, kGreen);
  ResampleBitmap(expected, large);
  EXPECT_EQ(picture, expected);
}

}  // namespace
