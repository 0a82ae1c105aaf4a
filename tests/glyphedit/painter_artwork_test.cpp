// Reference artwork and path-decoration markers as the painter draws them:
// decoding, the single-colour reduction, halving, drawing order, the
// selected item's frame, the decoration diamonds and highlights.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "glyphedit/glyphedit.painterartwork.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "paintergolden.h"
#include "painterharness.h"

using namespace qm;

namespace {

QByteArray Encoded(const QImage& aImage, const char* aFormat = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aImage.save(&buffer, aFormat);
  return bytes;
}

QImage Flat(int aW, int aH, QRgb aColor) {
  QImage image(aW, aH, QImage::Format_ARGB32);
  image.fill(aColor);
  return image;
}

// A BMP header that claims aW x aH pixels of 32 bits and carries none.
QByteArray HugeBmpHeader(int32_t aW, int32_t aH) {
  QByteArray b(54, '\0');
  auto put32 = [&b](int at, uint32_t v) { qToLittleEndian<uint32_t>(v, b.data() + at); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(aW));
  put32(22, uint32_t(aH));
  qToLittleEndian<uint16_t>(1, b.data() + 26);
  qToLittleEndian<uint16_t>(32, b.data() + 28);
  b.append(QByteArray(16, '\x7f'));
  return b;
}

TEST(PainterArtwork, SingleColourReduction) {
  const TAlphaColor ink = 0xFF1020F0u;
  // A scan: dark strokes on light paper, a little noise in both.
  QImage scan = Flat(20, 10, 0xFFF4F4F0u);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x) scan.setPixel(x, y, (x + y) % 3 ? 0xFF101010u : 0xFF303028u);
  scan.setPixel(15, 5, 0xFFE0E0E0u);
  scan.setPixel(19, 9, 0x00000000u);  // transparent stays transparent
  scan.setPixel(10, 0, 0x80202020u);  // half transparent and dark: inked, not counted
  RecolorArtwork(scan, ink);
  EXPECT_EQ(scan.pixel(0, 0), ink);
  EXPECT_EQ(scan.pixel(7, 9), ink);
  EXPECT_EQ(scan.pixel(10, 0), ink);
  EXPECT_EQ(scan.pixel(8, 0), 0u);
  EXPECT_EQ(scan.pixel(15, 5), 0u);
  EXPECT_EQ(scan.pixel(19, 9), 0u);

  // One narrow tone range: all of it is ink.
  QImage grey = Flat(6, 6, 0xFF808080u);
  grey.setPixel(2, 2, 0xFF909090u);  // range 16, below 32
  RecolorArtwork(grey, ink);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(grey.pixel(x, y), ink) << x << "," << y;

  // Nothing visible: left as it is.
  QImage clear = Flat(4, 4, 0x00FFFFFFu);
  RecolorArtwork(clear, ink);
  EXPECT_EQ(clear.pixel(1, 1), 0x00FFFFFFu);
}

TEST(PainterArtwork, HalvedWhileAPixelCoversHalfADevicePixel) {
  struct Case {
    int size;
    double scale;
    int halvings;
    int finalSize;
  };
  for (const Case& c : {Case{2000, 0.1, 3, 250}, Case{2000, 0.6, 0, 2000}, Case{2000, 0.5, 1, 1000},
                        Case{6, 0.01, 1, 3}, Case{3, 0.01, 0, 3}}) {
    SCOPED_TRACE(c.size * 1000 + c.scale);
    QImage image = Flat(c.size, c.size, 0xFF000000u);
    double a = c.scale, b = 0, d = 0, e = c.scale;
    EXPECT_EQ(ReduceArtwork(image, a, b, d, e, c.scale), c.halvings);
    EXPECT_EQ(image.width(), c.finalSize);
    // The picture keeps its size in font units.
    EXPECT_DOUBLE_EQ(a * image.width(), c.scale * c.size);
    EXPECT_DOUBLE_EQ(e * image.height(), c.scale * c.size);
  }
}

TEST(PainterArtwork, UndecodableAndOversizedPicturesAreSkipped) {
  TReferenceArtworkItem item;
  item.ImageData().SetBytes(Encoded(Flat(5, 4, 0xFF00FF00u)));
  EXPECT_EQ(DecodeArtworkImage(item).size(), QSize(5, 4));
  item.ImageData().SetBytes(QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
  EXPECT_TRUE(DecodeArtworkImage(item).isNull());
  // 60000 x 60000 x 4 bytes: refused on its header, nothing allocated.
  item.ImageData().SetBytes(HugeBmpHeader(60000, 60000));
  EXPECT_TRUE(DecodeArtworkImage(item).isNull());
  item.ImageData().SetBytes(Encoded(Flat(5, 4, 0xFF00FF00u)));
  item.SetFormat(TReferenceArtworkFormat::rafSVG);
  EXPECT_TRUE(DecodeArtworkImage(item).isNull());
}

}  // namespace

namespace qmtest {

class PainterArtworkTest : public PainterTest {
 public:
  TReferenceArtworkItem* AddArtwork(const QImage& aImage, const TCM& aMatrix = MatrixIdentity()) {
    auto item = std::make_unique<TReferenceArtworkItem>(h.Doc().FontMasters().DefaultMaster());
    item->ImageData().SetBytes(Encoded(aImage));
    item->SetMatrix(aMatrix);
    return glyph->EditReferenceArtwork().Add(std::move(item));
  }
  // The white fills of the handles in section E, in drawing order.
  std::vector<QRectF> HandleBoxes() const {
    std::vector<QRectF> out;
    for (const TPaintRecord& r : Rec.Records) {
      if (r.Section != 'E' || r.Color != 0xFFFFFFFFu || r.Opacity != 0.8) continue;
      if (r.Kind == TPaintKind::FillRect) out.push_back(QRectF(r.P1, r.P2));
      if (r.Kind == TPaintKind::FillPath) out.push_back(r.Bounds);
    }
    return out;
  }
};

TEST_F(PainterArtworkTest, ItemsDrawnBehindEverythingTheFirstOnTop) {
  TReferenceArtworkItem* red = AddArtwork(Flat(100, 50, 0xFFFF0000u));
  TReferenceArtworkItem* blue = AddArtwork(Flat(100, 50, 0xFF0000FFu), MakeMatrix(200, 0, 1, 1, 0, 0));
  TReferenceArtworkItem* svg = AddArtwork(Flat(10, 10, 0xFF00FF00u));
  svg->SetFormat(TReferenceArtworkFormat::rafSVG);
  TReferenceArtworkItem* hidden = AddArtwork(Flat(10, 10, 0xFF00FF00u));
  hidden->SetVisible(false);
  TReferenceArtworkItem* broken = AddArtwork(Flat(10, 10, 0xFF00FF00u));
  broken->ImageData().SetBytes(QByteArray("garbage"));
  red->SetOpacity(0.5);
  Paint();
  const auto pictures = Rec.OfKind(TPaintKind::Picture);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].Section, 'A');
  EXPECT_EQ(pictures[0].Color, 0xFF0000FFu);  // the later item first
  EXPECT_EQ(pictures[1].Color, 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(pictures[1].Opacity, 0.5);
  // Font (0, 0)-(100, 50) at zoom 1 is pixel (100, 850)-(200, 900).
  EXPECT_EQ(pictures[1].Bounds, QRectF(QPointF(100, 850), QPointF(200, 900)));
  EXPECT_EQ(pictures[0].Bounds, QRectF(QPointF(300, 850), QPointF(400, 900)));
  // Before the grid and everything else of the frame.
  const auto first = std::find_if(Rec.Records.begin(), Rec.Records.end(),
                                  [](const TPaintRecord& r) { return r.Kind != TPaintKind::Clear && r.Kind != TPaintKind::Clip; });
  EXPECT_EQ(first->Kind, TPaintKind::Picture);

  // A single-colour item at 0.1 pixel per image pixel: reduced and halved.
  blue->SetUseSingleColor(true);
  blue->SetSingleColor(0xFF00AA00u);
  blue->ImageData().SetBytes(Encoded(Flat(2000, 2000, 0xFF202020u)));
  blue->SetMatrix(MakeMatrix(0, 0, 0.1, 0.1, 0, 0));
  Paint();
  const auto reduced = Rec.OfKind(TPaintKind::Picture);
  ASSERT_EQ(reduced.size(), 2u);
  EXPECT_EQ(reduced[0].P2, QPointF(250, 250));
  EXPECT_EQ(reduced[0].Color, 0xFF00AA00u);
  EXPECT_EQ(reduced[0].Bounds, QRectF(QPointF(100, 700), QPointF(300, 900)));

  // Not on a helper layer (no master of its own), and never in the text tool.
  P.fGlyphMode = TGlyphMode::GM_TextToolStarted;
  Paint();
  EXPECT_TRUE(Rec.OfKind(TPaintKind::Picture).empty());
}

TEST_F(PainterArtworkTest, SelectedItemFrameAndHandles) {
  TReferenceArtworkItem* item = AddArtwork(Flat(100, 50, 0xFFFF0000u), MakeMatrix(0, 100, 2, 1, 0, 0));
  P.fSelectedArtworkItem = item;
  Paint();
  EXPECT_TRUE(P.IsArtworkSelected());
  // (0, 100)-(200, 150) in font units: pixels (100, 750)-(300, 800).
  auto frames = In('E', TPaintKind::Rect);
  ASSERT_EQ(frames.size(), 9u);  // the frame, then the handles' outlines
  EXPECT_EQ(frames[0].P1, QPointF(99.5, 749.5));
  EXPECT_EQ(frames[0].P2, QPointF(299.5, 799.5));
  EXPECT_EQ(frames[0].Pen.Dashes, (std::vector<double>{2, 2}));
  // Eight square handles: filled white at 0.8, outlined.
  std::vector<QPointF> centres;
  for (const QRectF& r : HandleBoxes()) centres.push_back(r.center());
  EXPECT_EQ(centres, (std::vector<QPointF>{{100, 800}, {200, 800}, {300, 800}, {300, 775}, {300, 750}, {200, 750},
                                          {100, 750}, {100, 775}}));

  // Rotate mode: four round corner handles and four elongated skew handles.
  P.fArtworkRotateMode = true;
  Paint();
  std::vector<QSizeF> sizes;
  for (const QRectF& r : HandleBoxes()) sizes.push_back(r.size());
  EXPECT_EQ(sizes, (std::vector<QSizeF>{{8, 8}, {8, 8}, {8, 8}, {8, 8}, {6, 4}, {6, 4}, {4, 6}, {4, 6}}));

  // Nothing for an item whose picture does not decode.
  const QByteArray good = item->ImageData().Bytes();
  item->ImageData().SetBytes(QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Rect).empty());
  EXPECT_TRUE(Rec.OfKind(TPaintKind::Picture).empty());
  item->ImageData().SetBytes(good);

  // No frame for an SVG item, a hidden one, or while elements are selected.
  P.fArtworkRotateMode = false;
  item->SetFormat(TReferenceArtworkFormat::rafSVG);
  Paint();
  EXPECT_TRUE(In('E', TPaintKind::Rect).empty());
  item->SetFormat(TReferenceArtworkFormat::rafPNG);
  Sel().AddElementSelection(0);
  Paint();
  EXPECT_FALSE(P.IsArtworkSelected());
}

TEST_F(PainterArtworkTest, KeptFrameFollowsAMovedItem) {
  TReferenceArtworkItem* item = AddArtwork(Flat(40, 40, 0xFFFF0000u));
  Prepare();
  QImage before = P.PaintImageCached(QSize(600, 1000), 1.0);
  EXPECT_EQ(before.pixel(120, 880), 0xFFFF0000u);
  item->SetMatrix(MakeMatrix(-50, 0, 1, 1, 0, 0));
  QImage after = P.PaintImageCached(QSize(600, 1000), 1.0);
  EXPECT_EQ(after.pixel(60, 880), 0xFFFF0000u);
  EXPECT_NE(after.pixel(130, 880), 0xFFFF0000u);
}

// ---- path decorations

class PainterDecorationTest : public PainterTest {
 public:
  TPathDecoration* Decorate(TGlyphLayerNew& aLayer, TPathDecorationType aType, int aNode,
                            TGlyphContainer* aGlyph = nullptr) {
    TOutlinePath* path = aLayer.Outline().Elements().Items(0)->AsPath();
    TPathDecoration* d = aLayer.PathDecorations().Add();
    d->DecorationType = aType;
    d->Glyph = aGlyph;
    d->NodeId = path->Contour()[aNode]->NodeId();
    return d;
  }
  std::vector<TPaintRecord> Diamonds() const {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
      if (r.Opacity == 0.8 && r.Bounds.width() == 10) out.push_back(r);
    return out;
  }
};

TEST_F(PainterDecorationTest, DiamondsOnDecoratedNodesColouredByKind) {
  auto& layer = dynamic_cast<TGlyphLayerNew&>(Layer());
  Decorate(layer, TPathDecorationType::pdCorner, 0);
  Decorate(layer, TPathDecorationType::pdCap, 1);
  Decorate(layer, TPathDecorationType::pdSegment, 2);
  Decorate(layer, TPathDecorationType::pdBrush, 3);
  TPathDecoration* vanished = layer.PathDecorations().Add();
  vanished->NodeId = 987654321;  // no such node
  Paint();
  const auto diamonds = Diamonds();
  ASSERT_EQ(diamonds.size(), 4u);
  // Square (100, 0), (100, 500), (600, 500), (600, 0): radius DPIValue4 + 1.
  const std::vector<std::pair<QPointF, TAlphaColor>> expected = {
      {{200, 900}, 0xFF2090E0u}, {{200, 400}, 0xFF20B050u}, {{700, 400}, 0xFFB07020u}, {{700, 900}, 0xFF2090E0u}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(diamonds[i].Bounds, QRectF(expected[i].first - QPointF(5, 5), QSizeF(10, 10))) << i;
    EXPECT_EQ(diamonds[i].Color, expected[i].second) << i;
  }
  int outlines = 0;
  for (const TPaintRecord& r : In('E', TPaintKind::StrokePath))
    if (r.Color == 0xFF000000u && r.Opacity == 0.6 && r.Bounds.width() == 10) ++outlines;
  EXPECT_EQ(outlines, 4);

  // At 144 PPI the radius is 6 + 1.
  Paint(1200, 1200, 144);
  bool found = false;
  for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
    found = found || (r.Opacity == 0.8 && r.Bounds.width() == 14 && r.Color == 0xFF20B050u);
  EXPECT_TRUE(found);

  // Not while an artwork item is selected, nor in a colour-glyph selection.
  auto item = std::make_unique<TReferenceArtworkItem>(h.Doc().FontMasters().DefaultMaster());
  item->ImageData().SetBytes(Encoded(Flat(10, 10, 0xFF000000u)));
  P.fSelectedArtworkItem = glyph->EditReferenceArtwork().Add(std::move(item));
  Paint();
  EXPECT_TRUE(Diamonds().empty());
}

TEST_F(PainterDecorationTest, AnotherLayerShowsTheDefaultMastersDecorations) {
  TGlyphLayerMaster* master = glyph->Layers().DefaultMaster();
  ASSERT_NE(master, nullptr);
  // A helper layer with the square's outline but no decorations of its own.
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), "Copy");
  helper->Outline().Assign(master->Outline());
  Decorate(*master, TPathDecorationType::pdCap, 2);
  Prepare();
  P.fActiveLayer = helper;
  Rec = TRecordingPaintSurface();
  P.Paint(Rec, 1200, 1200, 96);
  const auto diamonds = Diamonds();
  ASSERT_EQ(diamonds.size(), 1u);
  EXPECT_EQ(diamonds[0].Bounds.center(), QPointF(700, 400));
  // The helper has no decorations of its own to hit.
  ASSERT_NE(P.DecorationHitContours(), nullptr);
  EXPECT_EQ(P.DecorationHitContours()->Count(), 0);
}

}  // namespace qmtest

namespace qmtest {

// A layer without decorations of its own (a helper here, an interpolated
// layer alike) is drawn with the default master's, as if they were its own;
// a dragged copy keeps the decorations of the layer it copies.
TEST_F(PainterDecorationTest, ALayerWithoutItsOwnIsDrawnWithTheDefaultMastersDecorations) {
  TGlyphLayerMaster* master = glyph->Layers().DefaultMaster();
  ASSERT_NE(master, nullptr);
  TGlyphContainer* piece = h.Glyph(QStringLiteral("path"));
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), "Copy");
  helper->Outline().Assign(master->Outline());
  // What section C draws for the edited layer: its paths.
  auto drawn = [&](TBaseGlyphLayer* aLayer) {
    Prepare();
    P.fActiveLayer = aLayer;
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, 1200, 1200, 96);
    std::vector<QPainterPath> paths;
    for (TPaintKind kind : {TPaintKind::FillPath, TPaintKind::StrokePath})
      for (const TPaintRecord& r : In('C', kind)) paths.push_back(r.Path);
    return paths;
  };
  const auto plain = drawn(helper);
  Decorate(*master, TPathDecorationType::pdCorner, 1, piece);
  const auto fromMaster = drawn(helper);
  EXPECT_NE(fromMaster, plain);

  // The same as with that decoration on the helper itself.
  master->PathDecorations().Clear();
  Decorate(*helper, TPathDecorationType::pdCorner, 1, piece);
  EXPECT_EQ(drawn(helper), fromMaster);

  // The dragged copy of the master, decorated again, draws it too.
  helper->PathDecorations().Clear();
  Decorate(*master, TPathDecorationType::pdCorner, 1, piece);
  std::unique_ptr<TGlyphLayerTemp> moving(C().MakeMovingLayer());
  ASSERT_NE(moving, nullptr);
  EXPECT_EQ(moving->PathDecorations().Count(), 1);
  Prepare();
  P.fMovingLayer = moving.get();
  const auto dragged = drawn(&Layer());
  P.fMovingLayer = nullptr;
  EXPECT_EQ(dragged.back(), fromMaster.back());
}

TEST_F(PainterDecorationTest, HoveredAndSelectedDecorationsOutlined) {
  auto& layer = dynamic_cast<TGlyphLayerNew&>(Layer());
  TGlyphContainer* piece = h.Glyph(QStringLiteral("path"));
  Decorate(layer, TPathDecorationType::pdCorner, 1, piece);
  Decorate(layer, TPathDecorationType::pdCorner, 3, piece);
  Paint();
  ASSERT_NE(P.DecorationHitContours(), nullptr);
  ASSERT_EQ(P.DecorationHitContours()->Count(), 2);
  auto outlines = [this] {
    std::vector<double> out;
    for (const TPaintRecord& r : In('E', TPaintKind::StrokePath))
      if (r.Color == 0xFF2090E0u && r.Pen.Width == 3) out.push_back(r.Opacity);
    return out;
  };
  EXPECT_TRUE(outlines().empty());  // neither hovered nor selected

  P.fHoverDecorationIndex = 1;
  Paint();
  EXPECT_EQ(outlines(), (std::vector<double>{0.7}));
  const auto texts = In('E', TPaintKind::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().Text, QStringLiteral("path"));
  EXPECT_DOUBLE_EQ(texts.back().Opacity, 0.9);
  // Node 3 at (600, 0) is pixel (700, 900): the label right of it, above.
  EXPECT_EQ(texts.back().P1, QPointF(706, 882));

  // The selected node's decoration at 0.45 under the hovered one; once
  // when it is the hovered one.
  Sel().AddPointSelection(0, 1);
  Paint();
  EXPECT_EQ(outlines(), (std::vector<double>{0.45, 0.7}));
  P.fHoverDecorationIndex = 0;
  Paint();
  EXPECT_EQ(outlines(), (std::vector<double>{0.7}));
  P.fHoverDecorationIndex = 7;  // out of range: none
  Sel().ClearPointSelection();
  Paint();
  EXPECT_TRUE(outlines().empty());
}

}  // namespace qmtest

namespace qmtest {

namespace {

// A picture with gradients both ways and a dark diagonal, so that a flip,
// an offset or a wrong scale shows.
QImage GradientPicture() {
  QImage image(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, x == y ? qRgb(20, 20, 20) : qRgb(60 + 4 * x, 220 - 5 * y, 140));
  return image;
}

// The view of the golden scenes: zoom 0.4 per unit of device pixel ratio,
// font x -100 at the left edge and y 700 at the top.
void GoldenView(TTestFrame& aFrame, double aRatio) {
  aFrame.Zoom = 0.4 * aRatio;
  aFrame.H = -100;
  aFrame.V = -700;
}

}  // namespace

TEST_F(PainterArtworkTest, GoldenPictureWithItsFrame) {
  TReferenceArtworkItem* item = AddArtwork(GradientPicture(), MakeMatrix(0, 100, 5, 5, 0, 0));
  item->SetOpacity(0.6);
  P.fSelectedArtworkItem = item;
  for (bool rotate : {false, true})
    for (double ratio : {1.0, 1.5}) {
      P.fArtworkRotateMode = rotate;
      GoldenView(F(), ratio);
      Prepare();
      EXPECT_TRUE(MatchesGolden(GoldenFrame(P, QSize(300, 300), ratio), rotate ? "artwork_rotate" : "artwork", ratio));
    }
}

TEST_F(PainterDecorationTest, GoldenMarkersWithTheHoveredPiece) {
  auto& layer = dynamic_cast<TGlyphLayerNew&>(Layer());
  TGlyphContainer* piece = h.Glyph(QStringLiteral("path"));
  Decorate(layer, TPathDecorationType::pdCorner, 1, piece);
  Decorate(layer, TPathDecorationType::pdCap, 2);
  Decorate(layer, TPathDecorationType::pdSegment, 3);
  Paint();  // fills the hit contours the hover reads
  P.fHoverDecorationIndex = 0;
  for (double ratio : {1.0, 1.5}) {
    GoldenView(F(), ratio);
    Prepare();
    EXPECT_TRUE(MatchesGolden(GoldenFrame(P, QSize(300, 300), ratio), "decorations", ratio));
  }
}

}  // namespace qmtest
