#include "foundation/threading.progress.types.h"

namespace qm {

TActionStatus ActionStatusFromThreadState(TProgressThreadState aState, const QString& aFinishedText) {
  TActionStatus status;
  status.Init();
  switch (aState) {
    case TProgressThreadState::tfCompleted:
      status.Success();
      break;
    case TProgressThreadState::tfAbortedByUser:
      status.Abort();
      break;
    case TProgressThreadState::tfError:
      // The reason travels with the failure: the caller shows it to the user.
      status.Failed();
      status.fInfo = aFinishedText;
      break;
    case TProgressThreadState::tfBusy:
      break;
  }
  return status;
}

}  // namespace qm
