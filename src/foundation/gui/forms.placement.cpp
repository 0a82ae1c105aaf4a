/*
 * Writes a window's placement as one text of six numbers to the registry and applies it again
 * later. Both restore functions go through ApplyStoredPlacement, which parses the text, refuses a
 * rectangle whose centre is on no screen's work area, and sets the rectangle before the maximized
 * state. When it answers false it has not changed the form, and the caller then places the window
 * itself: ordinary forms are centred, the main form gets default bounds.
 */
#include "foundation/gui/forms.placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/registry.h"

namespace qm {

namespace {

const QString kPositionValue = QStringLiteral("Position");

// A visible, unmaximized window at 100, 80 of 640 x 480 gives "1,0,100,80,640,480".
// ApplyStoredPlacement reads the fields in this order, so the two must change together.
QString PlacementText(bool aVisible, bool aMaximized, const QRect& aRect) {
  return QStringLiteral("%1,%2,%3,%4,%5,%6")
      .arg(aVisible ? 1 : 0)
      .arg(aMaximized ? 1 : 0)
      .arg(aRect.left())
      .arg(aRect.top())
      .arg(aRect.width())
      .arg(aRect.height());
}

// Placements keep the client rectangle: it is known before a window is shown,
// so a save after a restore gives the same value however often it is done.
QRect CurrentBounds(QWidget* aForm) { return aForm->geometry(); }

// While maximized or full screen, geometry() is the enlarged rectangle, so the one to return to is
// taken from normalGeometry(). If that is not valid, the current rectangle has to do.
QRect NormalBounds(QWidget* aForm) {
  if (aForm->isMaximized() || aForm->isFullScreen()) {
    const QRect normal = aForm->normalGeometry();
    if (normal.isValid()) return normal;
  }
  return CurrentBounds(aForm);
}

QWidget* MainForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("Main Window") || w->inherits("QMainWindow")) return w;
  return nullptr;
}

void CenterOnMainMonitor(QWidget* aForm) {
  QScreen* screen = nullptr;
  // The main form cannot be centred by its own monitor; it falls through to the primary screen, as
  // does a form when no main form is found.
  if (QWidget* main = MainForm(); main && main != aForm) screen = main->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  // A form 800 wide on a work area from 0 to 1920 goes to 560. One 2200 wide would go to -140; the
  // maximum holds it at the left edge, so its top-left corner stays in view.
  const int left = std::max(work.left(), work.left() + (work.width() - aForm->width()) / 2);
  const int top = std::max(work.top(), work.top() + (work.height() - aForm->height()) / 2);
  aForm->move(left, top);
}

// How a field of 2 to 6 that does not read as a number is taken.
enum class TFieldRule {
  frKeepCurrent,  // the window's current value stays (maximized: not)
  frWholeValue,   // the whole value is unusable
};

// The one reader of a placement value. A field without a comma after it is
// read again by every later request, so a value with fewer fields repeats its
// last number. Applies the rectangle when its centre lies in a screen's work
// area.
bool ApplyStoredPlacement(QWidget* aForm, const QString& aKey, bool aAllowMaximize, TFieldRule aRule) {
  QString value;
  if (!ReadRegistryString(PositionKeyPath(aKey), kPositionValue, value)) return false;
  int32_t left = aForm->x(), top = aForm->y(), width = aForm->width(), height = aForm->height();
  int32_t visible = 0, maximizedField = 0;
  // The visible field must read as a number but is not used further: restoring neither shows nor
  // hides the form.
  if (!ExtractIntegerToken(value, visible)) return false;
  bool read = ExtractIntegerToken(value, maximizedField);
  const bool maximize = read && maximizedField != 0 && aAllowMaximize;
  // The call stands before "&& read" so that the remaining fields are still read after one fails;
  // the other way round, short-circuiting would skip them.
  for (int32_t* field : {&left, &top, &width, &height}) read = ExtractIntegerToken(value, *field) && read;
  if (!read && aRule == TFieldRule::frWholeValue) return false;
  // A size no window can have is as malformed as a missing field.
  const bool sized = width > 0 && height > 0 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX;
  // The sum is made in 64 bits because a stored left near the 32-bit limit plus half the width
  // would overflow an int.
  const int64_t centreX = int64_t(left) + width / 2, centreY = int64_t(top) + height / 2;
  const bool onAxis = std::abs(centreX) <= QWIDGETSIZE_MAX && std::abs(centreY) <= QWIDGETSIZE_MAX;
  const QPoint centre(static_cast<int>(centreX), static_cast<int>(centreY));
  // The centre decides, not the corners. A window at 2000 and 800 wide has its centre at 2400 and
  // is refused on a lone screen 1920 wide; one at 1500 has it at 1900 and may hang over the edge.
  QScreen* screen = sized && onAxis ? QGuiApplication::screenAt(centre) : nullptr;
  if (!screen || !screen->availableGeometry().contains(centre)) return false;
  const QRect work = screen->availableGeometry();
  // The maximized and minimized states are cleared first, so that the rectangle goes to a normal
  // window.
  aForm->setWindowState(aForm->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  if (top < work.top()) top = work.top();
  aForm->setGeometry(left, top, width, height);
  // Maximizing comes after setGeometry, so the stored rectangle is the one the window returns to
  // when it is restored.
  if (maximize) aForm->setWindowState(aForm->windowState() | Qt::WindowMaximized);
  return true;
}

// A point on no screen goes to the screen with the smallest squared distance to its rectangle; on
// a tie the earlier screen in the list wins. The answer may be null when there are no screens.
QScreen* NearestScreen(const QPoint& aPoint) {
  if (QScreen* s = QGuiApplication::screenAt(aPoint)) return s;
  QScreen* best = nullptr;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    // An axis on which the point lies within the screen's span adds nothing: a point 100 to the
    // left of a screen, level with it, has distance 100 * 100 + 0 = 10000.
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

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

}  // namespace

QString PositionKeyPath(const QString& aWindowName) {
  return QStringLiteral("Software\\Brightvale\\Quillmark\\16.0\\Position\\") + aWindowName;
}

void SaveFormPosition(QWidget* aForm, const QString& aKey, bool aKeepMaximized) {
  if (!aForm) return;
  // With aKeepMaximized false, a maximized form is stored as unmaximized with its present,
  // enlarged rectangle.
  const bool maximized = aKeepMaximized && aForm->isMaximized();
  WriteRegistryString(PositionKeyPath(aKey), kPositionValue,
                      PlacementText(aForm->isVisible(), maximized, maximized ? NormalBounds(aForm) : CurrentBounds(aForm)));
}

void SaveMainFormPosition(QWidget* aMainForm, const QString& aKey, bool aKeepMaximized) {
  if (!aMainForm) return;
  // Unlike SaveFormPosition, this keeps the flag only for a visible window and stores the normal
  // rectangle whatever the flag says.
  const bool maximized = aKeepMaximized && aMainForm->isVisible() && aMainForm->isMaximized();
  WriteRegistryString(PositionKeyPath(aKey), kPositionValue,
                      PlacementText(aMainForm->isVisible(), maximized, NormalBounds(aMainForm)));
}

bool RestoreFormPosition(QWidget* aForm, const QString& aKey, bool aAllowMaximize) {
  if (!aForm) return false;
  if (ApplyStoredPlacement(aForm, aKey, aAllowMaximize, TFieldRule::frKeepCurrent)) return true;
  CenterOnMainMonitor(aForm);
  return false;
}

bool RestoreMainFormPosition(QWidget* aMainForm, const QString& aKey, bool aAllowMaximize) {
  if (!aMainForm) return false;
  if (ApplyStoredPlacement(aMainForm, aKey, aAllowMaximize, TFieldRule::frWholeValue)) return true;
  SetDefaultWindowBounds(aMainForm);
  return false;
}

void SetDefaultWindowBounds(QWidget* aForm) {
  if (!aForm) return;
  QScreen* screen = NearestScreen(aForm->geometry().topLeft());
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  const double w = work.width(), h = work.height();
  // A work area of 1920 x 1040 at 0, 0 gives a window at 96, 52 of 1728 x 936.
  aForm->setGeometry(work.left() + RoundHalfEven(0.05 * w), work.top() + RoundHalfEven(0.05 * h),
                     RoundHalfEven(0.9 * w), RoundHalfEven(0.9 * h));
}

}  // namespace qm
