#pragma once
// Notices when the desktop's colours or theme change and asks for the theme
// to be applied again, once per change. A palette the program sets sends
// change events of its own; those are not the desktop's and are ignored, so
// applying the theme never triggers itself.
#include <QObject>
#include <QPalette>

#include <functional>

namespace qm {

class TDesktopThemeWatcher : public QObject {
 public:
  // aReapply runs from the event loop, never inside the event that told of
  // the change; the watcher is deaf while it runs.
  explicit TDesktopThemeWatcher(std::function<void()> aReapply, QObject* aParent = nullptr);
  ~TDesktopThemeWatcher() override;

  // Runs aApply (which sets the program's palette or style) deaf to the
  // events it causes, then keeps the palette it left as the program's own.
  void ApplyOwnChange(const std::function<void()>& aApply);
  // How often aReapply ran.
  int ReapplyCount() const { return fReapplyCount; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Schedule();

  std::function<void()> fReapply;
  QPalette fOwnPalette;
  bool fApplying = false;
  bool fPending = false;
  int fReapplyCount = 0;
};

}  // namespace qm
