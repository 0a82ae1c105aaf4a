/*
 * Puts the main window back where the registry says it was, or on default bounds.
 * RestoreMainWindowPlacement parses the stored text, tests the rectangle's centre against the
 * screens and applies it; when a test fails it falls through to SetDefaultWindowBounds. That
 * fallback depends on where the form lies at the time, since it picks the screen from the form's
 * current corner.
 */
#include "overview/glyphlistview/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/gui/forms.placement.h"
#include "platform/registry.h"

namespace qm {

namespace {

// Off all screens, the smallest squared distance to a screen's rectangle wins, the first screen on
// a tie. For x 0 to 1919, the point (2000, 500) gives dx 81, dy 0 and distance 6561.
QScreen* NearestScreen(const QPoint& aPoint) {
  if (QScreen* s = QGuiApplication::screenAt(aPoint)) return s;
  QScreen* best = nullptr;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    const int64_t dx = aPoint.x() < g.left() ? g.left() - aPoint.x() : aPoint.x() > g.right() ? aPoint.x() - g.right() : 0;
    const int64_t dy = aPoint.y() < g.top() ? g.top() - aPoint.y() : aPoint.y() > g.bottom() ? aPoint.y() - g.bottom() : 0;
    const int64_t d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return best ? best : QGuiApplication::primaryScreen();
}

// Under the default rounding mode a half goes to the even neighbour: 52.5 gives 52, 53.5 gives 54.
int RoundHalfEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

}  // namespace

void SetDefaultWindowBounds(QWidget* aForm) {
  if (!aForm) return;
  QScreen* screen = NearestScreen(aForm->geometry().topLeft());
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  // A work area of 1920 x 1040 at the origin gives left 96, top 52, width 1728 and height 936.
  const double w = work.width(), h = work.height();
  aForm->setGeometry(work.left() + RoundHalfEven(0.05 * w), work.top() + RoundHalfEven(0.05 * h),
                     RoundHalfEven(0.9 * w), RoundHalfEven(0.9 * h));
}

bool RestoreMainWindowPlacement(QWidget* aForm, const QString& aWindowName, bool aAllowMaximized,
                                bool aSetShowCommand) {
  if (!aForm) return false;
  QString text;
  int32_t visible = 0, maximized = 0, left = 0, top = 0, width = 0, height = 0;
  // The tokens are taken in stored order and the chain stops at the first failure; visible is read
  // just to reach the numbers behind it.
  const bool parsed = ReadRegistryString(PositionKeyPath(aWindowName), QStringLiteral("Position"), text) &&
                      ExtractIntegerToken(text, visible) && ExtractIntegerToken(text, maximized) &&
                      ExtractIntegerToken(text, left) && ExtractIntegerToken(text, top) &&
                      ExtractIntegerToken(text, width) && ExtractIntegerToken(text, height);
  // A size no window can have is as damaged as a missing number.
  if (parsed && width > 0 && height > 0 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX) {
    // 64 bits keep left + width from overflowing for extreme stored values; the limit on the
    // centre then makes the casts to int lossless.
    const int64_t right = int64_t(left) + width, bottom = int64_t(top) + height;
    const int64_t cx = (int64_t(left) + right) / 2, cy = (int64_t(top) + bottom) / 2;
    if (std::llabs(cx) <= QWIDGETSIZE_MAX && std::llabs(cy) <= QWIDGETSIZE_MAX) {
      const QPoint centre(static_cast<int>(cx), static_cast<int>(cy));
      QScreen* screen = QGuiApplication::screenAt(centre);
      // screenAt tests the full screen, so a centre under a task bar passes it and is turned down
      // here.
      if (screen && screen->availableGeometry().contains(centre)) {
        const bool maximize = maximized != 0 && aAllowMaximized;
        aForm->move(screen->availableGeometry().topLeft());
        // The form must be in its normal state before setGeometry; maximizing comes last, so that
        // the stored rectangle remains the one it is restored to.
        aForm->setWindowState(aForm->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        aForm->setGeometry(left, top, width, height);
        if (aSetShowCommand && maximize) aForm->setWindowState(aForm->windowState() | Qt::WindowMaximized);
        return true;
      }
    }
  }
  SetDefaultWindowBounds(aForm);
  return false;
}

}  // namespace qm
