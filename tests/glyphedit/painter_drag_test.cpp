// The frame painted while points are dragged: translucent fills laid over
// in one blend equal Qt's own fill, node pictures from kept sprites equal
// those drawn in place, and the moving copy is drawn as the layer will be
// once the drag is committed, for plain, stroked and open-corner outlines.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/applicationsettings.h"
#include "geometry/outlinecontours.corners.h"
#include "glyphedit/glyphedit.paintsurface.h"
#include "outline/outlinetesthelpers.h"
#include "overlap/strokeexpand.types.h"
#include "painterharness.h"
#include "support/imagecompare.h"

namespace qmtest {

namespace {

int PixelsApart(const QImage& aA, const QImage& aB) {
  int count = 0;
  for (int y = 0; y < aA.height(); ++y)
    for (int x = 0; x < aA.width(); ++x) count += aA.pixel(x, y) != aB.pixel(x, y);
  return count;
}

// A background of stripes, so a fill laid over at a wrong place shows.
QImage Striped(QSize aSize) {
  QImage image(aSize, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < aSize.height(); ++y)
    for (int x = 0; x < aSize.width(); ++x)
      image.setPixel(x, y, ((x / 7 + y / 5) % 2) ? qRgb(250, 240, 200) : qRgb(30, 90, 160));
  return image;
}

// A glyph-like path: a ring of curves with a hole, and a wedge of lines.
QPainterPath GlyphPath(QPointF aAt) {
  QPainterPath path;
  path.addEllipse(QRectF(aAt, QSizeF(180.5, 150.25)));
  path.addEllipse(QRectF(aAt + QPointF(50, 40), QSizeF(70, 60)));
  path.moveTo(aAt + QPointF(200, 10));
  path.lineTo(aAt + QPointF(290, 140));
  path.quadTo(aAt + QPointF(230, 170), aAt + QPointF(190.5, 120.5));
  path.closeSubpath();
  return path;
}

}  // namespace

TEST(PaintSurfaceFill, TranslucentFillsMatchQtsOwnFill) {
  struct TCase {
    const char* Name;
    TAlphaColor Color;
    double Opacity;
    QPointF At;
    bool Clip;
    Qt::FillRule Rule;
  };
  const TCase cases[] = {
      {"glyph fill", 0x1A102030u, 1, {40, 30}, false, Qt::WindingFill},
      {"half opacity", 0xC0D02010u, 0.5, {40.3, 30.7}, false, Qt::OddEvenFill},
      {"nearly opaque", 0xFE00A000u, 1, {10, 10}, false, Qt::WindingFill},
      {"cut by the clip", 0x80FF0000u, 1, {40, 30}, true, Qt::WindingFill},
      {"partly off the canvas", 0x600000FFu, 1, {-90.5, 120}, false, Qt::OddEvenFill},
      {"right and bottom edges", 0x600000FFu, 1, {250, 110}, false, Qt::WindingFill},
  };
  const QRectF clip(60, 50, 150, 80);
  for (const TCase& c : cases) {
    QPainterPath path = GlyphPath(c.At);
    path.setFillRule(c.Rule);
    const QImage background = Striped(QSize(400, 260));
    QImage expected = background;
    {
      QPainter p(&expected);
      p.setRenderHint(QPainter::Antialiasing, true);
      if (c.Clip) p.setClipRect(clip);
      p.setOpacity(c.Opacity);
      p.fillPath(path, QColor::fromRgba(c.Color));
    }
    QImage actual = background;
    {
      TQtPaintSurface surface(actual);
      if (c.Clip) surface.ClipTo(clip);
      surface.FillPath(path, c.Color, c.Opacity);
      // A second fill on the same surface reuses its picture: nothing of
      // the first may come through.
      surface.FillPath(QPainterPath(), c.Color, c.Opacity);
      if (c.Clip) surface.Unclip();
    }
    EXPECT_GT(PixelsApart(actual, background), 2000) << c.Name;
    EXPECT_TRUE(SameWithin(actual, expected, 2)) << c.Name;
  }
  // Two fills in turn, the second smaller: each equals Qt's own.
  const QImage background = Striped(QSize(400, 260));
  QImage expected = background, actual = background;
  const QPainterPath large = GlyphPath({20, 20});
  QPainterPath small;
  small.addEllipse(QRectF(300, 200, 40, 30));
  {
    QPainter p(&expected);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(large, QColor::fromRgba(0x40FF0000u));
    p.fillPath(small, QColor::fromRgba(0x4000FF00u));
  }
  {
    TQtPaintSurface surface(actual);
    surface.FillPath(large, 0x40FF0000u, 1);
    surface.FillPath(small, 0x4000FF00u, 1);
  }
  EXPECT_TRUE(SameWithin(actual, expected, 2));
}

// Node pictures drawn from kept sprites equal the pictures drawn in place,
// for every picture at the sizes of both screen scales and larger, on and
// off the pixel grid, opaque and translucent.
TEST(PaintSurfaceIndicators, KeptPicturesEqualThePicturesDrawnInPlace) {
  struct TCase {
    QPointF Center;
    double Opacity;
  };
  const TCase cases[] = {{{30, 40}, 1}, {{61, 17}, 1}, {{30.5, 40.25}, 1}, {{45, 33}, 0.5}, {{2, 3}, 1}};
  for (double halfSize : {5.0, 7.5, 12.0})
    for (int index : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 17, 18})
      for (const TCase& c : cases) {
        const QImage background = Striped(QSize(80, 60));
        QImage expected = background, actual = background;
        {
          QPainter p(&expected);
          p.setRenderHint(QPainter::Antialiasing, true);
          p.setOpacity(c.Opacity);
          DrawIndicatorPicture(p, c.Center, index, halfSize);
        }
        {
          TQtPaintSurface surface(actual);
          surface.Indicator(c.Center, index, halfSize, c.Opacity);
        }
        EXPECT_GT(PixelsApart(actual, background), 4) << index << " at " << halfSize;
        EXPECT_TRUE(SameWithin(actual, expected, 2))
            << index << " at " << halfSize << ", centre " << c.Center.x() << ", " << c.Center.y();
      }
}

namespace {

enum class TOutlineKind { Plain, Stroked, OpenCorners };

class PainterDragTest : public PainterTest {
 public:
  // The square's layer replaced by an outline of the kind.
  void MakeOutline(TOutlineKind aKind) {
    TOutlineElements& elements = Layer().Outline().Elements();
    elements.Clear();
    switch (aKind) {
      case TOutlineKind::Plain:
        AddQuadratic(elements, {{100, 0}, {100, 500}, {350, 650, false}, {600, 500}, {600, 0}});
        AddQuadratic(elements, {{200, 100}, {500, 100}, {500, 400}, {200, 400}});
        break;
      case TOutlineKind::Stroked: {
        TOutlinePath* line = AddQuadratic(elements, {{100, 100}, {600, 100}, {600, 400}}, false);
        TStrokeAttrs stroke;
        stroke.Width = 60;
        line->SetStrokeAttrs(stroke);
        break;
      }
      case TOutlineKind::OpenCorners: {
        TContour& square = AddCubic(elements, {{100, 0}, {100, 500}, {600, 500}, {600, 0}})->Contour();
        for (TTrueTypePoint* p : square) p->Flags.Include(TTrueTypePointFlag::ttpfExtendCorners);
        ExtendCorners(square);
        break;
      }
    }
  }
  // The moving copy's fill in a recorded frame: the last fill of section C.
  QRectF LayerFill() {
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, 1200, 1200, 96);
    const auto fills = In('C', TPaintKind::FillPath);
    return fills.empty() ? QRectF() : fills.back().Bounds;
  }
};

}  // namespace

// Each frame of a drag: the kept-image frame equals the full paint at both
// screen scales, and the moving copy is drawn as the committed layer is
// (strokes expanded, open corners closed in this font of one master).
TEST_F(PainterDragTest, DraggedFramesEqualTheFullPaintAndTheCommittedLayer) {
  struct TCase {
    TOutlineKind Kind;
    const char* Name;
    bool AllPoints;
  };
  const TCase cases[] = {
      {TOutlineKind::Plain, "plain", false},
      {TOutlineKind::Stroked, "stroked", false},
      {TOutlineKind::OpenCorners, "open corners", true},
  };
  AppSettings().FilledOutline = true;
  AppSettings().GlyphFillAlpha = 26;
  h.Manager.Project().Grid().SetVisible(true);
  for (const TCase& c : cases) {
    MakeOutline(c.Kind);
    Sel().ClearSelections();
    C().SetSelectionMode(TElementSelectionMode::smPoint);
    if (c.AllPoints)
      Sel().SelectAllPoints();
    else
      Sel().AddPointSelection(0, 0);
    TTrueTypePoint* start = nullptr;
    ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, start)) << c.Name;
    const double x = start->Coordinate.X, y = start->Coordinate.Y;
    Prepare();
    const QRectF before = LayerFill();
    ASSERT_FALSE(before.isEmpty()) << c.Name;

    Press(x, y);
    QRectF dragged;
    for (int step = 1; step <= 3; ++step) {
      MoveTo(x - 20 * step, y - 10 * step);
      ASSERT_EQ(C().GlyphMode(), TGlyphMode::GM_MovePointsStarted) << c.Name;
      const TPaintPreview preview = C().PreparePainter(P);
      ASSERT_NE(P.fMovingLayer, nullptr) << c.Name;
      for (double ratio : {1.0, 1.5})
        EXPECT_TRUE(SameWithin(P.PaintImageCached(QSize(700, 600), ratio), P.PaintImage(QSize(700, 600), ratio), 3))
            << c.Name << " step " << step << " at " << ratio;
      dragged = LayerFill();
      P.ForgetPreview();
    }
    EXPECT_NE(dragged, before) << c.Name;
    Release(x - 60, y - 30);
    ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, start)) << c.Name;
    ASSERT_EQ(start->Coordinate.X, x - 60) << c.Name;  // committed
    Prepare();
    EXPECT_EQ(dragged, LayerFill()) << c.Name;
  }
}

}  // namespace qmtest
