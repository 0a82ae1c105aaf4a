#include "glyphedit/glyphedit.paintsurface.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <map>
#include <utility>

#include "outline/drawitdirect.h"

namespace qm {

namespace {

QPen ToQPen(const TPainterPen& aPen) {
  QPen pen(ToQColor(aPen.Color));
  pen.setWidthF(aPen.Width);
  pen.setCapStyle(aPen.Round ? Qt::RoundCap : Qt::FlatCap);
  pen.setJoinStyle(aPen.Round ? Qt::RoundJoin : Qt::MiterJoin);
  if (!aPen.Dashes.empty() && aPen.Width > 0) {
    // Qt measures dashes in pen widths.
    QList<qreal> pattern;
    for (double d : aPen.Dashes) pattern << d / aPen.Width;
    if (pattern.size() % 2 == 1) pattern << pattern.back();
    pen.setDashPattern(pattern);
    pen.setDashOffset(0);
  }
  return pen;
}

}  // namespace

TQtPaintSurface::TQtPaintSurface(QImage& aImage) : fCanvas(std::make_unique<TDrawCanvas>(aImage)) {
  fActive = fCanvas->BeginScene();
  if (fActive) fCanvas->Painter().setRenderHint(QPainter::Antialiasing, true);
}

TQtPaintSurface::~TQtPaintSurface() {
  if (fActive) fCanvas->EndScene();
}

void TQtPaintSurface::Clear(TAlphaColor aColor) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  p.save();
  p.setClipping(false);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(QRect(0, 0, fCanvas->Width(), fCanvas->Height()), ToQColor(aColor));
  p.restore();
}

void TQtPaintSurface::ClipTo(const QRectF& aRect) {
  if (!fActive) return;
  fCanvas->Painter().save();
  fCanvas->Painter().setClipRect(aRect);
}

void TQtPaintSurface::Unclip() {
  if (fActive) fCanvas->Painter().restore();
}

void TQtPaintSurface::Line(QPointF aP1, QPointF aP2, const TPainterPen& aPen, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  p.setOpacity(aOpacity);
  p.setPen(ToQPen(aPen));
  p.drawLine(aP1, aP2);
  p.setOpacity(1);
}

void TQtPaintSurface::StrokeRect(const QRectF& aRect, const TPainterPen& aPen, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  p.setOpacity(aOpacity);
  p.setPen(ToQPen(aPen));
  p.setBrush(Qt::NoBrush);
  p.drawRect(aRect);
  p.setOpacity(1);
}

void TQtPaintSurface::FillRect(const QRectF& aRect, TAlphaColor aColor, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  p.setOpacity(aOpacity);
  p.fillRect(aRect, ToQColor(aColor));
  p.setOpacity(1);
}

void TQtPaintSurface::FillPath(const QPainterPath& aPath, TAlphaColor aColor, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  const double alpha = qAlpha(aColor) / 255.0 * aOpacity;
  if (alpha <= 0) return;
  // The picture is laid in device pixels: a canvas that scales them itself
  // fills directly.
  if (alpha >= 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      fCanvas->Image().devicePixelRatio() != 1) {
    p.setOpacity(aOpacity);
    p.fillPath(aPath, ToQColor(aColor));
    p.setOpacity(1);
    return;
  }
  // Qt blends a translucent fill of many spans on worker threads, a few
  // dozen lines at a time, waiting for each batch: on a large glyph that
  // costs more than the blending. Filled opaque into a picture of the
  // path's box and laid over at the fill's alpha in one blend, the pixels
  // are the same but for rounding.
  QRect box = p.transform().mapRect(aPath.controlPointRect()).toAlignedRect();
  box &= QRect(0, 0, fCanvas->Width(), fCanvas->Height());
  if (p.hasClipping()) box &= p.transform().mapRect(p.clipBoundingRect()).toAlignedRect();
  if (box.isEmpty()) return;
  QImage& layer = fFillLayer;
  if (layer.width() < box.width() || layer.height() < box.height())
    layer = QImage(box.size().expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
  {
    QPainter lp(&layer);
    lp.setCompositionMode(QPainter::CompositionMode_Source);
    lp.fillRect(QRect(QPoint(0, 0), box.size()), Qt::transparent);
    lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    lp.setRenderHints(p.renderHints());
    lp.translate(-box.topLeft());
    lp.setTransform(p.transform(), true);
    lp.fillPath(aPath, ToQColor(aColor | 0xFF000000u));
  }
  p.save();
  p.resetTransform();
  p.setOpacity(alpha);
  p.drawImage(box.topLeft(), layer, QRect(QPoint(0, 0), box.size()));
  p.restore();
}

void TQtPaintSurface::StrokePath(const QPainterPath& aPath, const TPainterPen& aPen, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  p.setOpacity(aOpacity);
  p.strokePath(aPath, ToQPen(aPen));
  p.setOpacity(1);
}

void TQtPaintSurface::Text(const QRectF& aRect, const QString& aText, double aPixelSize, TAlphaColor aColor,
                           int aAlignment, double aOpacity) {
  if (!fActive || aPixelSize <= 0) return;
  QPainter& p = fCanvas->Painter();
  QFont font = p.font();
  font.setPixelSize(std::max(1, static_cast<int>(aPixelSize + 0.5)));
  p.setFont(font);
  p.setOpacity(aOpacity);
  p.setPen(ToQColor(aColor));
  p.drawText(aRect, aAlignment, aText);
  p.setOpacity(1);
}

void DrawIndicatorPicture(QPainter& p, QPointF aCenter, int aIndex, double aHalfSize) {
  const double u = aHalfSize / 8;  // the pictures are drawn on a 16-unit square
  p.save();
  QPen pen(QColor(128, 128, 128));
  pen.setWidthF(1.5 * u);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QColor grey(128, 128, 128), blue(50, 91, 255), green(0, 160, 60);
  if (aIndex == 0 || aIndex == 1) {
    // Anchors: a cross hair with a small square at its centre, doubled
    // when selected.
    QPen hair(Qt::black);
    hair.setWidthF(std::max(1.0, u));
    p.setPen(hair);
    p.drawLine(QPointF(aCenter.x() - 7 * u, aCenter.y()), QPointF(aCenter.x() + 7 * u, aCenter.y()));
    p.drawLine(QPointF(aCenter.x(), aCenter.y() - 7 * u), QPointF(aCenter.x(), aCenter.y() + 7 * u));
    p.drawRect(QRectF(aCenter.x() - 2.5 * u, aCenter.y() - 2.5 * u, 5 * u, 5 * u));
    if (aIndex == 1) p.drawRect(QRectF(aCenter.x() - 4.5 * u, aCenter.y() - 4.5 * u, 9 * u, 9 * u));
  } else if (aIndex == 2) {  // an issue: an orange-red X
    QPen cross(QColor(255, 69, 0));
    cross.setWidthF(2 * u);
    p.setPen(cross);
    p.drawLine(aCenter + QPointF(-5 * u, -5 * u), aCenter + QPointF(5 * u, 5 * u));
    p.drawLine(aCenter + QPointF(-5 * u, 5 * u), aCenter + QPointF(5 * u, -5 * u));
  } else if (aIndex == 3) {  // a warning: an orange ring
    QPen ring(QColor(255, 165, 0));
    ring.setWidthF(2 * u);
    p.setPen(ring);
    p.drawEllipse(aCenter, 5 * u, 5 * u);
  } else if (aIndex >= 6 && aIndex <= 11) {
    // Nodes: squares on the curve, circles off it, larger green rings for
    // smooth nodes; the selected forms filled.
    const bool selected = aIndex % 2 == 1;
    const double r = (aIndex >= 10 ? 4.5 : 3.5) * u;
    const QRectF box(aCenter.x() - r, aCenter.y() - r, 2 * r, 2 * r);
    QPen outline(aIndex >= 10 ? green : grey);
    outline.setWidthF(std::max(1.0, 1.2 * u));
    p.setPen(outline);
    p.setBrush(!selected ? QBrush(Qt::NoBrush) : QBrush(aIndex >= 10 ? green : blue));
    if (aIndex <= 7)
      p.drawRect(box);
    else
      p.drawEllipse(box);
  } else if (aIndex == 17) {  // padlock: shackle over a body
    p.drawArc(QRectF(aCenter.x() - 3.5 * u, aCenter.y() - 7 * u, 7 * u, 8 * u), 0, 180 * 16);
    p.fillRect(QRectF(aCenter.x() - 5 * u, aCenter.y() - 2 * u, 10 * u, 8 * u), QColor(128, 128, 128));
  } else if (aIndex == 18) {  // chain link: two rings across each other
    p.drawRoundedRect(QRectF(aCenter.x() - 7 * u, aCenter.y() - 3 * u, 8 * u, 6 * u), 3 * u, 3 * u);
    p.drawRoundedRect(QRectF(aCenter.x() - 1 * u, aCenter.y() - 3 * u, 8 * u, 6 * u), 3 * u, 3 * u);
  }
  p.restore();
}

namespace {

// Every piece of a picture lies within 7 units (an eighth of the half size)
// of its centre, plus half a pen of at most 2 units or 1 pixel, and a pixel
// of anti-aliasing.
int IndicatorReach(double aHalfSize) { return static_cast<int>(std::ceil(aHalfSize + 2)); }

// The picture drawn once on a transparent square, its centre on a whole
// pixel position as the nodes' centres are.
const QImage& IndicatorSprite(int aIndex, double aHalfSize) {
  thread_local std::map<std::pair<int, double>, QImage> sprites;
  const auto key = std::make_pair(aIndex, aHalfSize);
  auto found = sprites.find(key);
  if (found != sprites.end()) return found->second;
  if (sprites.size() >= 64) sprites.clear();  // sizes change with the screen only
  const int reach = IndicatorReach(aHalfSize);
  QImage sprite(2 * reach + 1, 2 * reach + 1, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  {
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawIndicatorPicture(p, QPointF(reach, reach), aIndex, aHalfSize);
  }
  return sprites.emplace(key, std::move(sprite)).first->second;
}

}  // namespace

void TQtPaintSurface::Indicator(QPointF aCenter, int aIndex, double aHalfSize, double aOpacity) {
  if (!fActive) return;
  QPainter& p = fCanvas->Painter();
  const QPoint whole(static_cast<int>(std::lround(aCenter.x())), static_cast<int>(std::lround(aCenter.y())));
  // Nodes, drawn by the hundred, come from sprites where that gives the
  // same pixels as drawing in place: opaque, the centre on the same pixel
  // phase. (The other pictures are few, and the crossing strokes of some
  // would round differently.)
  if (aIndex >= 6 && aIndex <= 11 && aOpacity == 1 && QPointF(whole) == aCenter && p.transform().isIdentity() &&
      p.compositionMode() == QPainter::CompositionMode_SourceOver && aHalfSize > 0 && aHalfSize < 256 &&
      fCanvas->Image().devicePixelRatio() == 1) {
    const int reach = IndicatorReach(aHalfSize);
    p.drawImage(whole - QPoint(reach, reach), IndicatorSprite(aIndex, aHalfSize));
    return;
  }
  p.save();
  p.setOpacity(aOpacity);
  DrawIndicatorPicture(p, aCenter, aIndex, aHalfSize);
  p.restore();
}

void TQtPaintSurface::Image(QPointF aAt, const QImage& aImage) {
  if (!fActive || aImage.isNull()) return;
  QImage device = aImage;
  device.setDevicePixelRatio(1);  // device pixels onto device pixels
  fCanvas->Painter().drawImage(aAt, device);
}

void TQtPaintSurface::Picture(const QImage& aImage, const QTransform& aTransform, double aOpacity) {
  if (!fActive || aImage.isNull()) return;
  QPainter& painter = fCanvas->Painter();
  painter.save();
  painter.setTransform(aTransform, true);
  painter.setOpacity(aOpacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QPointF(0, 0), aImage);
  painter.restore();
}

TDrawCanvas* TQtPaintSurface::DirectCanvas() { return fActive ? fCanvas.get() : nullptr; }

TPaintRecord& TRecordingPaintSurface::Add(TPaintKind aKind) {
  TPaintRecord& r = Records.emplace_back();
  r.Kind = aKind;
  r.Section = Section;
  return r;
}

void TRecordingPaintSurface::Clear(TAlphaColor aColor) { Add(TPaintKind::Clear).Color = aColor; }

void TRecordingPaintSurface::ClipTo(const QRectF& aRect) {
  TPaintRecord& r = Add(TPaintKind::Clip);
  r.P1 = aRect.topLeft();
  r.P2 = aRect.bottomRight();
}

void TRecordingPaintSurface::Unclip() { Add(TPaintKind::Unclip); }

void TRecordingPaintSurface::Line(QPointF aP1, QPointF aP2, const TPainterPen& aPen, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::Line);
  r.P1 = aP1;
  r.P2 = aP2;
  r.Pen = aPen;
  r.Color = aPen.Color;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::StrokeRect(const QRectF& aRect, const TPainterPen& aPen, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::Rect);
  r.P1 = aRect.topLeft();
  r.P2 = aRect.bottomRight();
  r.Pen = aPen;
  r.Color = aPen.Color;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::FillRect(const QRectF& aRect, TAlphaColor aColor, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::FillRect);
  r.P1 = aRect.topLeft();
  r.P2 = aRect.bottomRight();
  r.Color = aColor;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::FillPath(const QPainterPath& aPath, TAlphaColor aColor, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::FillPath);
  r.Bounds = aPath.boundingRect();
  r.Path = aPath;
  r.Color = aColor;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::StrokePath(const QPainterPath& aPath, const TPainterPen& aPen, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::StrokePath);
  r.Bounds = aPath.boundingRect();
  r.Path = aPath;
  r.Pen = aPen;
  r.Color = aPen.Color;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::Text(const QRectF& aRect, const QString& aText, double aPixelSize, TAlphaColor aColor,
                                  int aAlignment, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::Text);
  r.P1 = aRect.topLeft();
  r.P2 = aRect.bottomRight();
  r.Text = aText;
  r.PixelSize = aPixelSize;
  r.Color = aColor;
  r.Alignment = aAlignment;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::Indicator(QPointF aCenter, int aIndex, double aHalfSize, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::Indicator);
  r.P1 = aCenter;
  r.PixelSize = aHalfSize;
  r.Alignment = aIndex;
  r.Opacity = aOpacity;
}

void TRecordingPaintSurface::Image(QPointF aAt, const QImage& aImage) {
  TPaintRecord& r = Add(TPaintKind::Image);
  r.P1 = aAt;
  r.P2 = aAt + QPointF(aImage.width(), aImage.height());
}

QString TRecordingPaintSurface::SectionOrder() const {
  QString order;
  for (const TPaintRecord& r : Records)
    if (r.Section != 0 && (order.isEmpty() || order.back() != QLatin1Char(r.Section))) order += QLatin1Char(r.Section);
  return order;
}

std::vector<TPaintRecord> TRecordingPaintSurface::OfKind(TPaintKind aKind) const {
  std::vector<TPaintRecord> out;
  for (const TPaintRecord& r : Records)
    if (r.Kind == aKind) out.push_back(r);
  return out;
}

void TRecordingPaintSurface::Picture(const QImage& aImage, const QTransform& aTransform, double aOpacity) {
  TPaintRecord& r = Add(TPaintKind::Picture);
  r.Bounds = aTransform.mapRect(QRectF(0, 0, aImage.width(), aImage.height()));
  r.P2 = QPointF(aImage.width(), aImage.height());
  r.Color = aImage.isNull() ? 0 : aImage.pixel(0, 0);
  r.Opacity = aOpacity;
}

}  // namespace qm
