#pragma once
// Running the optical kerning over the designer: the worker writes the
// working set while the main thread waits in the modal progress dialog,
// whose event loop would still paint the designer and run its timers, and
// both read that set. So the window stays quiet for the run.
#include <QList>
#include <QPointer>

#include "foundation/threading.progress.types.h"

class QTimer;
class QWidget;

namespace qm {

class IUIService;
class TOpticalKerningThread;

// For its scope the window does not paint and its running timers are
// stopped; both are given back at the end (a window already without
// painting, a timer already stopped, stay so). Windows of their own, such
// as the progress dialog, are not touched.
class TQuietWindowScope {
 public:
  explicit TQuietWindowScope(QWidget* aWindow);
  ~TQuietWindowScope();
  TQuietWindowScope(const TQuietWindowScope&) = delete;
  TQuietWindowScope& operator=(const TQuietWindowScope&) = delete;

 private:
  QPointer<QWidget> fWindow;
  bool fUpdatesWereEnabled = false;
  QList<QPointer<QTimer>> fStopped;
};

// Runs the thread behind the progress dialog "Generating kerning", with the
// engine's document in one update bracket and aWindow (may be null) quiet.
TActionStatus RunOpticalKerning(QWidget* aWindow, IUIService& aUI, TOpticalKerningThread& aThread);

}  // namespace qm
