#include "foundation/utils.uiservice.h"

#include "foundation/threading.progressthread.h"

namespace qm {

// Without a dialog the work runs to its end on its own thread; the caller
// waits, as it would behind the modal dialog.
TActionStatus TSilentUIService::RunWithProgress(TProgressThreadEx& aThread, const QString&) {
  aThread.Init();
  aThread.Start();
  aThread.WaitFor();
  return ActionStatusFromThreadState(aThread);
}

}  // namespace qm
