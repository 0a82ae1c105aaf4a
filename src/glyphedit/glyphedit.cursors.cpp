// The program's cursors are a cross hair with a small badge that names the
// tool; drawn with QPainter so that they need no image files.
#include "glyphedit/glyphedit.cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>
#include <mutex>

namespace qm {

namespace {

Qt::CursorShape SystemShape(TEditorCursor aCursor) {
  switch (aCursor) {
    case TEditorCursor::ecSizeNESW: return Qt::SizeBDiagCursor;
    case TEditorCursor::ecSizeNS: return Qt::SizeVerCursor;
    case TEditorCursor::ecSizeNWSE: return Qt::SizeFDiagCursor;
    case TEditorCursor::ecSizeWE: return Qt::SizeHorCursor;
    case TEditorCursor::ecHSplit: return Qt::SplitHCursor;
    case TEditorCursor::ecVSplit: return Qt::SplitVCursor;
    case TEditorCursor::ecHandPoint: return Qt::OpenHandCursor;
    case TEditorCursor::ecSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// One badge per program cursor, in a 10 x 10 box right below the hot spot.
void DrawBadge(QPainter& p, TEditorCursor aCursor) {
  const QRectF box(17, 17, 10, 10);
  QPainterPath path;
  switch (aCursor) {
    case TEditorCursor::ecZoomIn:
    case TEditorCursor::ecZoomOut:
      p.drawEllipse(box);
      p.drawLine(QPointF(19, 22), QPointF(25, 22));
      if (aCursor == TEditorCursor::ecZoomIn) p.drawLine(QPointF(22, 19), QPointF(22, 25));
      return;
    case TEditorCursor::ecSelectContour:
    case TEditorCursor::ecMoveContour:
      p.drawRect(box);
      if (aCursor == TEditorCursor::ecMoveContour) p.fillRect(box.adjusted(3, 3, -3, -3), Qt::black);
      return;
    case TEditorCursor::ecSelectPoint:
    case TEditorCursor::ecMovePoint:
      p.drawRect(box.adjusted(2, 2, -2, -2));
      if (aCursor == TEditorCursor::ecMovePoint) p.fillRect(box.adjusted(2, 2, -2, -2), Qt::black);
      return;
    case TEditorCursor::ecRotate:
      p.drawArc(box, 30 * 16, 300 * 16);
      return;
    case TEditorCursor::ecAddContour:
      p.drawEllipse(box.adjusted(2, 2, -2, -2));
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      return;
    case TEditorCursor::ecGuidelineAngle:
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      p.drawArc(box, 0, 45 * 16);
      return;
    case TEditorCursor::ecDuplicate:
      p.drawLine(QPointF(19, 22), QPointF(25, 22));
      p.drawLine(QPointF(22, 19), QPointF(22, 25));
      return;
    case TEditorCursor::ecFreehand:
      path.moveTo(17, 25);
      path.cubicTo(20, 15, 23, 30, 27, 19);
      p.drawPath(path);
      return;
    case TEditorCursor::ecMeasure:
      p.drawRect(QRectF(17, 20, 10, 4));
      p.drawLine(QPointF(20, 20), QPointF(20, 22));
      p.drawLine(QPointF(23, 20), QPointF(23, 22));
      return;
    case TEditorCursor::ecKnife:
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      p.drawLine(QPointF(19, 27), QPointF(27, 19));
      return;
    case TEditorCursor::ecNewRectangle:
      p.drawRect(box.adjusted(0, 2, 0, -2));
      return;
    case TEditorCursor::ecNewEllipse:
      p.drawEllipse(box.adjusted(0, 2, 0, -2));
      return;
    case TEditorCursor::ecFreeDraw:
    case TEditorCursor::ecFreeDrawBusy:
      p.setBrush(aCursor == TEditorCursor::ecFreeDraw ? Qt::black : Qt::gray);
      p.drawEllipse(box.adjusted(1, 1, -1, -1));
      return;
    case TEditorCursor::ecPaintBucket:
      path.addRect(QRectF(18, 19, 7, 7));
      p.drawPath(path);
      p.drawLine(QPointF(25, 21), QPointF(27, 25));
      return;
    case TEditorCursor::ecSegment:
      path.moveTo(17, 27);
      path.quadTo(22, 15, 27, 27);
      p.drawPath(path);
      return;
    default:
      return;
  }
}

QCursor Draw(TEditorCursor aCursor, int aScale) {
  QPixmap pixmap(32 * aScale, 32 * aScale);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(aScale, aScale);
    // A white halo keeps the cross visible on dark outlines.
    for (int pass = 0; pass < 2; ++pass) {
      QPen pen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3.0 : 1.0);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(8, 0.5), QPointF(8, 6));
      p.drawLine(QPointF(8, 10), QPointF(8, 15.5));
      p.drawLine(QPointF(0.5, 8), QPointF(6, 8));
      p.drawLine(QPointF(10, 8), QPointF(15.5, 8));
      DrawBadge(p, aCursor);
    }
  }
  pixmap.setDevicePixelRatio(aScale);
  return QCursor(pixmap, 8, 8);
}

}  // namespace

QCursor EditorCursor(TEditorCursor aCursor, double aDevicePixelRatio) {
  const auto number = static_cast<int>(aCursor);
  if (aCursor == TEditorCursor::ecDefault || number >= static_cast<int>(TEditorCursor::ecSizeNESW))
    return QCursor(SystemShape(aCursor));
  const int scale = aDevicePixelRatio > 1.25 ? 2 : 1;
  static std::mutex lock;
  static std::map<std::pair<int, int>, QCursor> made;
  const std::lock_guard guard(lock);
  auto it = made.find({number, scale});
  if (it == made.end()) it = made.emplace(std::pair{number, scale}, Draw(aCursor, scale)).first;
  return it->second;
}

}  // namespace qm
