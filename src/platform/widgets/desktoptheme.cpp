#include "platform/widgets/desktoptheme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <exception>

namespace qm {

TDesktopThemeWatcher::TDesktopThemeWatcher(std::function<void()> aReapply, QObject* aParent)
    : QObject(aParent), fReapply(std::move(aReapply)), fOwnPalette(QApplication::palette()) {
  // Application-wide: a theme change reaches every window, the palette change the application object.
  qApp->installEventFilter(this);
}

TDesktopThemeWatcher::~TDesktopThemeWatcher() {
  if (qApp) qApp->removeEventFilter(this);
}

void TDesktopThemeWatcher::ApplyOwnChange(const std::function<void()>& aApply) {
  // Deaf until the end, also when aApply throws.
  struct TDeaf {
    TDesktopThemeWatcher& Watcher;
    bool Was;
    ~TDeaf() {
      Watcher.fApplying = Was;
      Watcher.fOwnPalette = QApplication::palette();
    }
  } deaf{*this, fApplying};
  fApplying = true;
  aApply();
}

bool TDesktopThemeWatcher::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (fApplying) return false;
  switch (aEvent->type()) {
    case QEvent::ThemeChange:
      Schedule();
      break;
    case QEvent::ApplicationPaletteChange:
      // Sent to the application object at once, and posted to every widget
      // later: only the first tells of a change, and only one we did not make.
      if (aWatched == qApp && QApplication::palette() != fOwnPalette) Schedule();
      break;
    default:
      break;
  }
  return false;
}

void TDesktopThemeWatcher::Schedule() {
  // One change reaches every window: one re-application for all of them.
  if (fPending) return;
  fPending = true;
  QTimer::singleShot(0, this, [this] {
    fPending = false;
    ++fReapplyCount;
    try {
      ApplyOwnChange(fReapply);
    } catch (const std::exception& e) {
      qWarning("Applying the theme again failed: %s", e.what());
    }
  });
}

}  // namespace qm
