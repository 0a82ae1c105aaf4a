// The program's cursors are a cross hair with a small badge that names the
// tool; drawn with QPainter so that they need no image files.
#include "uicommon/programcursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>
#include <mutex>

namespace qm {

namespace {

struct TScreenCursorPair {
  QCursor At1x, At2x;
};

// Guards each access to Table(). The mutex is not recursive, so code that holds it must not call
// another function that locks it.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<int, TScreenCursorPair>& Table() {
  static std::map<int, TScreenCursorPair> table;
  return table;
}

// One badge per program cursor, in a 10 x 10 box right below the hot spot.
void DrawBadge(QPainter& p, int aCursor) {
  // In the 32 x 32 units of Draw: the box ends at 27, so the 3-unit halo around it still fits the
  // pixmap.
  const QRectF box(17, 17, 10, 10);
  QPainterPath path;
  switch (aCursor) {
    case crZoomIn:
    case crZoomOut:
      p.drawEllipse(box);
      p.drawLine(QPointF(19, 22), QPointF(25, 22));
      if (aCursor == crZoomIn) p.drawLine(QPointF(22, 19), QPointF(22, 25));
      return;
    case crSelectContour:
    case crMoveContour:
      p.drawRect(box);
      if (aCursor == crMoveContour) p.fillRect(box.adjusted(3, 3, -3, -3), Qt::black);
      return;
    case crSelectPoint:
    case crMovePoint:
      p.drawRect(box.adjusted(2, 2, -2, -2));
      if (aCursor == crMovePoint) p.fillRect(box.adjusted(2, 2, -2, -2), Qt::black);
      return;
    case crRotate:
      // Qt counts arc angles in sixteenths of a degree: from 30 degrees through 300 more, which
      // leaves a 60-degree gap at the right.
      p.drawArc(box, 30 * 16, 300 * 16);
      return;
    case crAddContour:
      p.drawEllipse(box.adjusted(2, 2, -2, -2));
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      return;
    case crGuidelineAngle:
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      p.drawArc(box, 0, 45 * 16);
      return;
    case crDuplicate:
      p.drawLine(QPointF(19, 22), QPointF(25, 22));
      p.drawLine(QPointF(22, 19), QPointF(22, 25));
      return;
    case crFreehand:
      path.moveTo(17, 25);
      path.cubicTo(20, 15, 23, 30, 27, 19);
      p.drawPath(path);
      return;
    case crMeasure:
      p.drawRect(QRectF(17, 20, 10, 4));
      p.drawLine(QPointF(20, 20), QPointF(20, 22));
      p.drawLine(QPointF(23, 20), QPointF(23, 22));
      return;
    case crKnife:
      p.drawLine(QPointF(17, 27), QPointF(27, 17));
      p.drawLine(QPointF(19, 27), QPointF(27, 19));
      return;
    case crNewRectangle:
      p.drawRect(box.adjusted(0, 2, 0, -2));
      return;
    case crNewEllipse:
      p.drawEllipse(box.adjusted(0, 2, 0, -2));
      return;
    case crFreeDraw:
    case crFreeDrawBusy:
      p.setBrush(aCursor == crFreeDraw ? Qt::black : Qt::gray);
      p.drawEllipse(box.adjusted(1, 1, -1, -1));
      return;
    case crPaintBucket:
      path.addRect(QRectF(18, 19, 7, 7));
      p.drawPath(path);
      p.drawLine(QPointF(25, 21), QPointF(27, 25));
      return;
    case crSegment:
      path.moveTo(17, 27);
      path.quadTo(22, 15, 27, 27);
      p.drawPath(path);
      return;
    // A number without a badge still gets the plain cross hair.
    default:
      return;
  }
}

QCursor Draw(int aCursor, int aScale) {
  QPixmap pixmap(32 * aScale, 32 * aScale);
  pixmap.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the cursor
    // is made from it.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Lets both sizes share one set of coordinates: at scale 2 the same 32 units cover 64 pixels.
    p.scale(aScale, aScale);
    // A white halo keeps the cross visible on dark outlines.
    for (int pass = 0; pass < 2; ++pass) {
      // The white line is 3 units wide and the black one over it 1, so one unit of white shows on
      // each side. The badge is drawn in both passes and gets the same edge.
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
  // Set only after painting: a painter opened on a pixmap with a ratio of 2 scales by itself, and
  // the scale above would then count twice. The hot spot below is in the resulting logical units,
  // so 8, 8 fits both sizes.
  pixmap.setDevicePixelRatio(aScale);
  return QCursor(pixmap, 8, 8);
}

}  // namespace

// Needs the application object to exist, since it paints pixmaps. A cursor missing from this list
// would show as the arrow.
void RegisterProgramCursors() {
  for (const int number : {crZoomIn, crSelectContour, crSelectPoint, crMoveContour, crMovePoint, crRotate,
                           crAddContour, crGuidelineAngle, crDuplicate, crFreehand, crMeasure, crZoomOut, crKnife,
                           crNewRectangle, crNewEllipse, crFreeDraw, crFreeDrawBusy, crPaintBucket, crSegment})
    RegisterScreenCursor(number, Draw(number, 1), Draw(number, 2));
}

void RegisterScreenCursor(int aNumber, const QCursor& aCursor1x, const QCursor& aCursor2x) {
  const std::lock_guard guard(TableLock());
  Table()[aNumber] = TScreenCursorPair{aCursor1x, aCursor2x};
}

bool IsScreenCursorRegistered(int aNumber) {
  const std::lock_guard guard(TableLock());
  return Table().count(aNumber) != 0;
}

// Returns a copy made under the lock, so registering the number again later does not disturb it. A
// ratio of exactly 1.25 still takes the 1x cursor, 1.5 the 2x one.
QCursor ScreenCursor(int aNumber, double aDevicePixelRatio) {
  const std::lock_guard guard(TableLock());
  const auto it = Table().find(aNumber);
  if (it == Table().end()) return QCursor(Qt::ArrowCursor);
  return aDevicePixelRatio > 1.25 ? it->second.At2x : it->second.At1x;
}

}  // namespace qm
