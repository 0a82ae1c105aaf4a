// Path decorations where a layer is drawn, flattened, operated on or used as
// a component: always as the contours they stand for, and the layer that
// carries them keeps them unless an operation bakes them in.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <vector>

#include "layout/featureset.h"
#include "document/glyphcontainer.h"
#include "outline/anchorclasses.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphanchors.h"
#include "outline/layertesthelpers.h"
#include "outline/pathdecorations.h"
#include "outline/strokeattrs.h"

namespace {

using namespace qm;
using qmtest::AddRect;

using qmtest::kWhite;
using qmtest::kBlack;

struct LayerDecorations : ::testing::Test {
  explicit LayerDecorations(int aMasters = 1) : Doc(1000, aMasters) {}

  TGlyphContainer* Glyph(const QString& aName) { return Doc.AddGlyph(aName); }

  void Anchor(TGlyphContainer* aGlyph, const QString& aName, double aX, double aY, int aMaster = 0) {
    TOpenTypeFeatureSet& set = Doc.Font.FeatureSet();
    TAnchorClass* c = set.AnchorClasses().ForceClass(aName);
    TVarAnchorSet* anchorSet = set.Anchors().ForceAnchorSet(aGlyph, c, false);
    TOTGPOSAnchor* anchor = anchorSet->AnchorsLayers().ForceMaster(Doc.Master(aMaster))->Anchors().ForceAnchor(0);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }

  // A straight chamfer along both legs of a corner: 20 units on the first
  // master, 40 on the second.
  TGlyphContainer* Chamfer() {
    TGlyphContainer* g = Glyph(QStringLiteral("chamfer"));
    for (int m = 0; m < Doc.Font.FontMasters().Count(); ++m) {
      const double leg = 20.0 * (m + 1);
      qmtest::AddQuadratic(Doc.Layer(g, m)->Outline().Elements(), {{0, -leg}, {leg, 0}}, false);
      Anchor(g, QStringLiteral("origin"), 0, 0, m);
      Anchor(g, QStringLiteral("left"), 0, -leg, m);
      Anchor(g, QStringLiteral("right"), leg, 0, m);
    }
    return g;
  }

  // The square (0,0)-(100,100) with the chamfer on its top left corner.
  TGlyphLayerMaster* ChamferedSquare(TGlyphContainer* aGlyph, int aMaster = 0) {
    TGlyphLayerMaster* layer = Doc.Layer(aGlyph, aMaster);
    TOutlinePath* square = AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
    Decorate(*layer, Chamfer(), TPathDecorationType::pdCorner, square->Contour()[1]->NodeId());
    return layer;
  }

  static TPathDecoration* Decorate(TGlyphLayerNew& aLayer, TGlyphContainer* aGlyph, TPathDecorationType aType,
                                   int64_t aNodeId) {
    TPathDecoration* d = aLayer.PathDecorations().Add();
    d->DecorationType = aType;
    d->Glyph = aGlyph;
    d->NodeId = aNodeId;
    return d;
  }

  static TOutlineDrawOptions FillOptions() {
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

  static TOutlinePositionScaleTransformData At(const TBaseGlyphLayer& aLayer) {
    TOutlinePositionScaleTransformData d;
    d.Layer = aLayer.BaseLayer();
    d.Origin = TPointF{10, 110};
    d.Scale = 1;
    return d;
  }

  // The layer drawn plainly into a 120x120 picture, the square at (10,10).
  QImage Plain(TGlyphLayerNew& aLayer, bool aSuppressDecorations = false) {
    QImage picture(120, 120, kDrawImageFormat);
    picture.fill(kWhite);
    TOutlineDrawOptions o = FillOptions();
    o.SuppressDecorations = aSuppressDecorations;
    TDrawCanvas canvas(picture);
    aLayer.DrawOnBitmap(canvas, o, At(aLayer));
    return picture;
  }

  static TAlphaColor Px(const QImage& aImage, int x, int y) { return aImage.pixel(x, y); }
  // In glyph units: (4, 96) lies in the chamfered-off corner, (30, 70) well inside.
  static TAlphaColor Corner(const QImage& aImage) { return Px(aImage, 14, 14); }
  static TAlphaColor Inside(const QImage& aImage) { return Px(aImage, 40, 40); }

  qmtest::TLayerFont Doc;
};

TEST_F(LayerDecorations, APlainDrawingShowsTheDecorationsAndLeavesThemOnTheLayer) {
  TGlyphLayerMaster* layer = ChamferedSquare(Glyph(QStringLiteral("A")));
  const QImage decorated = Plain(*layer);
  EXPECT_EQ(Corner(decorated), kWhite);
  EXPECT_EQ(Inside(decorated), kBlack);
  EXPECT_EQ(layer->PathDecorations().Count(), 1);
  EXPECT_EQ(layer->Outline().Elements().Items(0)->AsPath()->Contour().Count(), 4);
  // Asked to leave them out, the drawing shows the bare corner.
  EXPECT_EQ(Corner(Plain(*layer, true)), kBlack);
}

struct TwoMasterDecorations : LayerDecorations {
  TwoMasterDecorations() : LayerDecorations(2) {}
};

TEST_F(TwoMasterDecorations, ALayerWithoutDecorationsShowsThoseOfTheDefaultMaster) {
  TGlyphContainer* glyph = Glyph(QStringLiteral("A"));
  TGlyphLayerMaster* regular = ChamferedSquare(glyph);
  // The bold master's square has the same nodes, so the decoration finds
  // its corner there.
  TGlyphLayerMaster* bold = Doc.Layer(glyph, 1);
  bold->Outline().Assign(regular->Outline());
  ASSERT_TRUE(bold->PathDecorations().IsEmpty());
  const QImage picture = Plain(*bold);
  EXPECT_EQ(Corner(picture), kWhite);
  EXPECT_TRUE(bold->PathDecorations().IsEmpty());
  EXPECT_EQ(regular->PathDecorations().Count(), 1);
  // Each master shows the decoration glyph at its own location: the bold
  // chamfer cuts (10, 80) off, the regular one leaves it.
  EXPECT_EQ(Px(picture, 20, 30), kWhite);
  EXPECT_EQ(Px(Plain(*regular), 20, 30), kBlack);
}

TEST_F(LayerDecorations, TheFlattenedCopyTurnsTheDecorationsIntoContours) {
  TGlyphLayerMaster* layer = ChamferedSquare(Glyph(QStringLiteral("A")));
  std::unique_ptr<TGlyphLayerTemp> flat = layer->BuildFlattenedTemp();
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat->Outline().Elements().Count(), 1);
  const TContour& contour = flat->Outline().Elements().Items(0)->AsPath()->Contour();
  ASSERT_EQ(contour.Count(), 5);
  EXPECT_EQ(contour[1]->Coordinate, (TCoordinatePoint{0, 80}));
  EXPECT_EQ(contour[2]->Coordinate, (TCoordinatePoint{20, 100}));
  EXPECT_TRUE(flat->PathDecorations().IsEmpty());
  EXPECT_EQ(layer->PathDecorations().Count(), 1);

  // The flattened drawings show the chamfer; they suppress the decorations
  // only because the copy has them as contours already.
  QImage picture(120, 120, kDrawImageFormat);
  layer->DrawFlattenedAlpha(picture, FillOptions(), At(*layer));
  EXPECT_EQ(Corner(picture), kWhite);
  EXPECT_EQ(Inside(picture), kBlack);
}

TEST_F(LayerDecorations, AComponentDecomposesWithItsGlyphsDecorations) {
  TGlyphContainer* base = Glyph(QStringLiteral("base"));
  TGlyphLayerMaster* baseLayer = ChamferedSquare(base);
  TGlyphContainer* composite = Glyph(QStringLiteral("composite"));
  TGlyphLayerMaster* layer = Doc.Layer(composite);
  qmtest::AddComponent(layer->Outline().Elements(), base, 0, 0);

  TOutlineElements pieces(&layer->Outline());
  layer->Outline().Elements().Decompose(pieces);
  ASSERT_EQ(pieces.Count(), 1);
  EXPECT_EQ(pieces.Items(0)->AsPath()->Contour().Count(), 5);
  EXPECT_EQ(baseLayer->PathDecorations().Count(), 1);

  const QImage picture = Plain(*layer);
  EXPECT_EQ(Corner(picture), kWhite);
  EXPECT_EQ(Inside(picture), kBlack);
}

// A component's pieces keep what their paths are: a mask still cuts in the
// composite and a stroke still draws as a stroke.
TEST_F(LayerDecorations, AComponentsPiecesKeepTheirMasksAndStrokes) {
  TGlyphContainer* base = Glyph(QStringLiteral("base"));
  TOutlineElements& source = Doc.Layer(base)->Outline().Elements();
  AddRect(source, 0, 0, 100, 100);
  AddRect(source, 40, -10, 60, 110)->SetMask(true);
  TOutlinePath* line = qmtest::AddQuadratic(source, {{0, 200}, {100, 200}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 0.05;  // too thin to expand: decomposed as the stroked path itself
  line->SetStrokeAttrs(stroke);

  TGlyphContainer* composite = Glyph(QStringLiteral("composite"));
  TGlyphLayerMaster* layer = Doc.Layer(composite);
  qmtest::AddComponent(layer->Outline().Elements(), base, 0, 0);
  TOutlineElements pieces(&layer->Outline());
  layer->Outline().Elements().Decompose(pieces);
  ASSERT_EQ(pieces.Count(), 3);
  EXPECT_FALSE(pieces.Items(0)->Mask());
  EXPECT_TRUE(pieces.Items(1)->Mask());
  EXPECT_TRUE(pieces.Items(2)->IsStroked());

  // A mask component makes every piece a mask.
  layer->Outline().Elements().Items(0)->SetMask(true);
  TOutlineElements masks(&layer->Outline());
  layer->Outline().Elements().Decompose(masks);
  for (TOutlineElement* e : masks) EXPECT_TRUE(e->Mask());

  // Drawn flattened, the composite shows the cut of the mask.
  layer->Outline().Elements().Items(0)->SetMask(false);
  QImage picture(120, 120, kDrawImageFormat);
  layer->DrawFlattenedAlpha(picture, FillOptions(), At(*layer));
  EXPECT_EQ(Px(picture, 30, 60), kBlack);
  EXPECT_EQ(Px(picture, 60, 60), kWhite);
}

TEST_F(LayerDecorations, AContoursOperationBakesTheDecorationsInAndSelectsWhatTheyAdd) {
  // A cap on a stroked path comes as a closed path of its own, after the
  // path: a selection of the path takes it in, so the union joins both.
  TGlyphContainer* cap = Glyph(QStringLiteral("cap"));
  qmtest::AddQuadratic(Doc.Layer(cap)->Outline().Elements(), {{0, 0}, {10, -10}, {20, 0}}, false);
  TGlyphLayerMaster* layer = Doc.Layer(Glyph(QStringLiteral("A")));
  TOutlinePath* line = qmtest::AddQuadratic(layer->Outline().Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  line->SetStrokeAttrs(stroke);
  Decorate(*layer, cap, TPathDecorationType::pdCap, line->Contour()[0]->NodeId());
  AddRect(layer->Outline().Elements(), 200, 0, 300, 100);  // not selected, stays apart

  TElementSelection selection;
  selection.AddSelection(0);
  layer->ContoursOperation(selection, TMSIOperation::opUnion, 0);
  EXPECT_TRUE(layer->PathDecorations().IsEmpty());
  TOutlineElements& elements = layer->Outline().Elements();
  ASSERT_EQ(elements.Count(), 2);
  std::vector<TDoubleRect> boxes;
  for (TOutlineElement* e : elements) boxes.push_back(e->VisualBoundingBox());
  std::sort(boxes.begin(), boxes.end(), [](const TDoubleRect& a, const TDoubleRect& b) { return a.Left < b.Left; });
  EXPECT_TRUE(qmtest::SameRect(boxes[0], TDoubleRect{-10, -10, 10, 100}, 1e-3)) << qmtest::RectText(boxes[0]);
  EXPECT_TRUE(qmtest::SameRect(boxes[1], TDoubleRect{200, 0, 300, 100})) << qmtest::RectText(boxes[1]);
}

// The flattened boxes measure the outline as drawn: masks cut, strokes
// expanded, decorations placed; the plain boxes measure the bare paths.
TEST_F(LayerDecorations, FlattenedBoxesMeasureTheOutlineAsDrawn) {
  struct Case {
    const char* Name;
    std::function<void(TGlyphLayerMaster&)> Build;
    TDoubleRect Plain;
    TDoubleRect Flattened;
  };
  const std::vector<Case> cases = {
      {"mask",
       [](TGlyphLayerMaster& l) {
         AddRect(l.Outline().Elements(), 0, 0, 100, 100);
         AddRect(l.Outline().Elements(), 50, -10, 150, 110)->SetMask(true);
       },
       {0, -10, 150, 110},
       {0, 0, 50, 100}},
      {"stroke",
       [](TGlyphLayerMaster& l) {
         TOutlinePath* line = qmtest::AddQuadratic(l.Outline().Elements(), {{0, 0}, {0, 100}}, false);
         TStrokeAttrs stroke;
         stroke.Width = 20;
         line->SetStrokeAttrs(stroke);
       },
       {0, 0, 0, 100},
       {-10, 0, 10, 100}},
      {"cap decoration",
       [this](TGlyphLayerMaster& l) {
         TGlyphContainer* cap = Glyph(QStringLiteral("cap"));
         qmtest::AddQuadratic(Doc.Layer(cap)->Outline().Elements(), {{0, 0}, {10, -10}, {20, 0}}, false);
         TOutlinePath* line = qmtest::AddQuadratic(l.Outline().Elements(), {{0, 0}, {0, 100}}, false);
         TStrokeAttrs stroke;
         stroke.Width = 20;
         line->SetStrokeAttrs(stroke);
         Decorate(l, cap, TPathDecorationType::pdCap, line->Contour()[0]->NodeId());
       },
       {0, 0, 0, 100},
       {-10, -10, 10, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphLayerMaster* layer = Doc.Layer(Glyph(QString::fromLatin1(c.Name)));
    c.Build(*layer);
    TOutlineBase& outline = layer->Outline();
    EXPECT_TRUE(qmtest::SameRect(outline.BoundingBoxInk(), c.Plain, 1e-3)) << qmtest::RectText(outline.BoundingBoxInk());
    EXPECT_TRUE(qmtest::SameRect(outline.BoundingBoxInkFlattened(), c.Flattened, 1e-3))
        << qmtest::RectText(outline.BoundingBoxInkFlattened());
    EXPECT_TRUE(qmtest::SameRect(outline.BoundingBoxFlattened(), c.Flattened, 1e-3))
        << qmtest::RectText(outline.BoundingBoxFlattened());
    // Measuring changed nothing on the layer itself.
    EXPECT_TRUE(qmtest::SameRect(outline.BoundingBoxInk(), c.Plain, 1e-3));
  }

  // A change reaches the flattened boxes: the mask made a plain path adds
  // its square.
  TGlyphContainer* masked = nullptr;
  ASSERT_TRUE(Doc.Font.GlyphByName(QStringLiteral("mask"), masked));
  TOutlineBase& outline = Doc.Layer(masked)->Outline();
  outline.Elements().Items(1)->SetMask(false);
  EXPECT_TRUE(qmtest::SameRect(outline.BoundingBoxInkFlattened(), TDoubleRect{0, -10, 150, 110}, 1e-3))
      << qmtest::RectText(outline.BoundingBoxInkFlattened());
}

// Deleting a decoration glyph bakes the decorations of the layers that name
// it into their contours; a layer whose decorations stay names no such glyph.
TEST_F(LayerDecorations, DecorationsNamingALeavingGlyphBecomeContours) {
  TGlyphContainer* glyph = Glyph(QStringLiteral("A"));
  TGlyphLayerMaster* layer = ChamferedSquare(glyph);
  TGlyphContainer* chamfer = AsGlyphContainer(layer->PathDecorations().Items(0)->Glyph);
  TGlyphContainer* other = Glyph(QStringLiteral("B"));
  TGlyphLayerMaster* kept = Doc.Layer(other);
  TOutlinePath* square = AddRect(kept->Outline().Elements(), 0, 0, 100, 100);
  Decorate(*kept, Chamfer(), TPathDecorationType::pdCorner, square->Contour()[1]->NodeId());

  // Nothing leaves yet: nothing changes.
  glyph->Layers().DecomposeDecorationsMarkedForDeletion();
  EXPECT_EQ(layer->PathDecorations().Count(), 1);
  EXPECT_EQ(layer->Outline().Elements().Items(0)->AsPath()->Contour().Count(), 4);

  // The glyph about to leave is marked inside the bracket that would remove
  // it, and unmarked before the bracket ends.
  Doc.Font.BeginUpdate();
  chamfer->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
  for (TGlyphContainer* g : {glyph, other}) g->Layers().DecomposeDecorationsMarkedForDeletion();
  EXPECT_TRUE(layer->PathDecorations().IsEmpty());
  const TContour& contour = layer->Outline().Elements().Items(0)->AsPath()->Contour();
  ASSERT_EQ(contour.Count(), 5);
  EXPECT_EQ(contour[1]->Coordinate, (TCoordinatePoint{0, 80}));
  EXPECT_EQ(contour[2]->Coordinate, (TCoordinatePoint{20, 100}));
  EXPECT_EQ(kept->PathDecorations().Count(), 1);
  EXPECT_EQ(kept->Outline().Elements().Items(0)->AsPath()->Contour().Count(), 4);
  chamfer->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
  Doc.Font.EndUpdate();
}

// After a swap with the background each outline belongs to the layer that now
// holds it: the master's flattened box is measured from its new outline.
TEST_F(LayerDecorations, ASwappedOutlineIsMeasuredAsPartOfItsNewLayer) {
  TGlyphLayerMaster* layer = Doc.Layer(Glyph(QStringLiteral("swap")));
  AddRect(layer->Outline().Elements(), 200, 0, 300, 100);
  TOutlinePath* line = qmtest::AddQuadratic(layer->Background()->Outline().Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  line->SetStrokeAttrs(stroke);
  EXPECT_TRUE(qmtest::SameRect(layer->Outline().BoundingBoxInkFlattened(), TDoubleRect{200, 0, 300, 100}, 1e-3));

  layer->SwapWithBackground();
  TOutlineBase& master = layer->Outline();
  TOutlineBase& background = layer->Background()->Outline();
  EXPECT_EQ(master.Parent(), layer);
  EXPECT_EQ(background.Parent(), layer->Background());
  EXPECT_TRUE(qmtest::SameRect(master.BoundingBoxInkFlattened(), TDoubleRect{-10, 0, 10, 100}, 1e-3))
      << qmtest::RectText(master.BoundingBoxInkFlattened());
  EXPECT_TRUE(qmtest::SameRect(background.BoundingBoxInkFlattened(), TDoubleRect{200, 0, 300, 100}, 1e-3))
      << qmtest::RectText(background.BoundingBoxInkFlattened());
}

}  // namespace
