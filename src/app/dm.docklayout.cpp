/*
 * Brings floating windows back to where the user can reach them. The rectangle functions do the
 * calculation on given work areas, and two functions at the end apply them to widgets, moving a
 * window only when its rectangle changes. Both ways choose the monitor by NearestArea, measured
 * from the centre of the window.
 */
#include "app/dm.docklayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <climits>

#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {

QList<QRect> WorkAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  return areas;
}

// Zero inside the rectangle or on its edge. For an area 1920 wide at 0, right() is 1919, so a
// point at x = 2019 level with it gives 100 * 100 = 10000. The products are made in 64 bits so
// that far points do not overflow.
int64_t DistanceSquared(const QRect& aRect, const QPoint& aPoint) {
  const int dx = aPoint.x() < aRect.left() ? aRect.left() - aPoint.x()
                 : aPoint.x() > aRect.right() ? aPoint.x() - aRect.right()
                                              : 0;
  const int dy = aPoint.y() < aRect.top() ? aRect.top() - aPoint.y()
                 : aPoint.y() > aRect.bottom() ? aPoint.y() - aRect.bottom()
                                               : 0;
  return int64_t{dx} * dx + int64_t{dy} * dy;
}

}  // namespace

// Of equally near areas the first wins; an empty list gives a null rectangle.
QRect NearestArea(const QList<QRect>& aAreas, const QPoint& aPoint) {
  QRect best;
  int64_t bestDistance = INT64_MAX;
  for (const QRect& area : aAreas) {
    const int64_t distance = DistanceSquared(area, aPoint);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = area;
    }
  }
  return best;
}

QRect RepairFloatingRect(const QRect& aRect, int aIndex, const QList<QRect>& aWorkAreas) {
  QRect rect = aRect;
  // Comes first because the points tested below depend on the size.
  if (rect.width() > 20000 || rect.height() > 20000) rect.setSize(QSize(200, 200));
  if (aWorkAreas.isEmpty()) return rect;
  const QPoint topMiddle(rect.left() + rect.width() / 2, rect.top());
  const QPoint centre = rect.center();
  const QRect area = NearestArea(aWorkAreas, centre);
  if (area.contains(topMiddle) && area.contains(centre)) return rect;
  // The index staggers the windows so that they do not cover each other: index 2 in an area of
  // 1920 x 1040 at 0, 0 goes to 192, 104.
  rect.moveTopLeft(area.topLeft() + QPoint(aIndex * (area.width() / 20), aIndex * (area.height() / 20)));
  return rect;
}

// The + 1 makes up for QRect's right() and bottom() lying one pixel inside the edge. At 96 ppi in
// an area of 1920 x 1040, the top stays within 0 to 1008, and the left of a window 300 wide within
// -236 to 1856.
QRect KeepRectOnScreen(const QRect& aRect, const QRect& aWorkArea, int aPPI) {
  const int m = ScaleByPPI(32, aPPI);
  QRect rect = aRect;
  if (rect.top() < aWorkArea.top())
    rect.moveTop(aWorkArea.top());
  else if (rect.top() > aWorkArea.bottom() + 1 - m)
    rect.moveTop(aWorkArea.bottom() + 1 - m);
  if (rect.left() < aWorkArea.left() + 2 * m - rect.width())
    rect.moveLeft(aWorkArea.left() + 2 * m - rect.width());
  else if (rect.left() > aWorkArea.right() + 1 - 2 * m)
    rect.moveLeft(aWorkArea.right() + 1 - 2 * m);
  return rect;
}

void RepairDockLayout(const QList<QWidget*>& aFloatingSites) {
  const QList<QRect> areas = WorkAreas();
  for (int i = 0; i < aFloatingSites.size(); ++i) {
    QWidget* window = aFloatingSites[i];
    // A missing window is passed over but still uses up its index.
    if (!window) continue;
    const QRect repaired = RepairFloatingRect(window->geometry(), i, areas);
    if (repaired != window->geometry()) window->setGeometry(repaired);
  }
}

void KeepFloatingPanelOnScreen(QWidget* aFloatingWindow) {
  if (!aFloatingWindow || !aFloatingWindow->isWindow()) return;
  // The frame is measured with its title bar, which suits move(), as that places the frame too.
  const QRect frame = aFloatingWindow->frameGeometry();
  const QRect area = NearestArea(WorkAreas(), frame.center());
  if (area.isNull()) return;
  const QScreen* screen = QGuiApplication::screenAt(area.center());
  const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
  const QRect kept = KeepRectOnScreen(frame, area, ppi);
  if (kept != frame) aFloatingWindow->move(kept.topLeft());
}

}  // namespace qm
