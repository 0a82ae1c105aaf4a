#include "panels/activeforminfo.h"

namespace qm {

TActiveFormInfo& TActiveFormInfo::Instance() {
  static TActiveFormInfo info;
  return info;
}

void TActiveFormInfo::BeginActivate(QWidget* aFrame, TActiveForm aKind) {
  fPending = aFrame;
  fPendingKind = aFrame ? aKind : TActiveForm::tafNone;
  fPendingSet = true;
}

QWidget* TActiveFormInfo::EndActivate() {
  if (fPendingSet) {
    fActive = fPending;
    fActiveKind = fPending ? fPendingKind : TActiveForm::tafNone;
    fPending = nullptr;
    fPendingSet = false;
  }
  return fActive;
}

void TActiveFormInfo::Forget(const QWidget* aFrame) {
  if (!aFrame) return;
  if (fPending == aFrame) {
    fPending = nullptr;
    fPendingSet = false;
  }
  if (fActive == aFrame) {
    fActive = nullptr;
    fActiveKind = TActiveForm::tafNone;
  }
}

}  // namespace qm
