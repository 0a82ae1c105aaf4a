#include "foundation/gui/forms.placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

#include "platform/registry.h"

namespace qm {

namespace {

const QString kPositionValue = QStringLiteral("Position");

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
  if (QWidget* main = MainForm(); main && main != aForm) screen = main->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  const int left = std::max(work.left(), work.left() + (work.width() - aForm->width()) / 2);
  const int top = std::max(work.top(), work.top() + (work.height() - aForm->height()) / 2);
  aForm->move(left, top);
}

}  // namespace

QString PositionKeyPath(const QString& aWindowName) {
  return QStringLiteral("Software\\Brightvale\\Quillmark\\16.0\\Position\\") + aWindowName;
}

void SaveFormPosition(QWidget* aForm, const QString& aKey, bool aKeepMaximized) {
  if (!aForm) return;
  const bool maximized = aKeepMaximized && aForm->isMaximized();
  WriteRegistryString(PositionKeyPath(aKey), kPositionValue,
                      PlacementText(aForm->isVisible(), maximized, maximized ? NormalBounds(aForm) : CurrentBounds(aForm)));
}

void SaveMainFormPosition(QWidget* aMainForm, const QString& aKey, bool aKeepMaximized) {
  if (!aMainForm) return;
  const bool maximized = aKeepMaximized && aMainForm->isVisible() && aMainForm->isMaximized();
  WriteRegistryString(PositionKeyPath(aKey), kPositionValue,
                      PlacementText(aMainForm->isVisible(), maximized, NormalBounds(aMainForm)));
}

bool RestoreFormPosition(QWidget* aForm, const QString& aKey, bool aAllowMaximize) {
  if (!aForm) return false;
  QString value;
  if (ReadRegistryString(PositionKeyPath(aKey), kPositionValue, value)) {
    int32_t left = aForm->x(), top = aForm->y(), width = aForm->width(), height = aForm->height();
    int32_t visible = 0, maximizedField = 0;
    if (ExtractIntegerToken(value, visible)) {
      bool maximize = false;
      if (ExtractIntegerToken(value, maximizedField)) maximize = maximizedField != 0 && aAllowMaximize;
      ExtractIntegerToken(value, left);
      ExtractIntegerToken(value, top);
      ExtractIntegerToken(value, width);
      ExtractIntegerToken(value, height);
      // A size no window can have is as malformed as a missing field.
      const bool sized = width > 0 && height > 0 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX;
      const int64_t centreX = int64_t(left) + width / 2, centreY = int64_t(top) + height / 2;
      const bool onAxis = std::abs(centreX) <= QWIDGETSIZE_MAX && std::abs(centreY) <= QWIDGETSIZE_MAX;
      const QPoint centre(static_cast<int>(centreX), static_cast<int>(centreY));
      QScreen* screen = sized && onAxis ? QGuiApplication::screenAt(centre) : nullptr;
      if (screen && screen->availableGeometry().contains(centre)) {
        const QRect work = screen->availableGeometry();
        aForm->setWindowState(aForm->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        if (top < work.top()) top = work.top();
        aForm->setGeometry(left, top, width, height);
        if (maximize) aForm->setWindowState(aForm->windowState() | Qt::WindowMaximized);
        return true;
      }
    }
  }
  CenterOnMainMonitor(aForm);
  return false;
}

}  // namespace qm
