#pragma once
// Which document window is the active one. A window that gets the focus
// starts the switch (BeginActivate); the main window completes it in a
// queued call, so a burst of focus changes ends on the last window once.
#include <QPointer>
#include <QWidget>

#include "fontdata/fontdata.types.h"

namespace qm {

class TActiveFormInfo {
 public:
  static TActiveFormInfo& Instance();

  void BeginActivate(QWidget* aFrame, TActiveForm aKind);
  // Makes the pending window the active one; answers it (null when it went).
  QWidget* EndActivate();
  bool Pending() const { return fPendingSet; }
  QWidget* PendingFrame() const { return fPending; }
  QWidget* ActiveFrame() const { return fActive; }
  TActiveForm ActiveKind() const { return fActive ? fActiveKind : TActiveForm::tafNone; }
  // A window that goes is forgotten at once.
  void Forget(const QWidget* aFrame);

 private:
  QPointer<QWidget> fPending;
  TActiveForm fPendingKind = TActiveForm::tafNone;
  bool fPendingSet = false;
  QPointer<QWidget> fActive;
  TActiveForm fActiveKind = TActiveForm::tafNone;
};

}  // namespace qm
