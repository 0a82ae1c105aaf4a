/*
 * Makes the child leader of its group before its program starts, so its process id, negated, is
 * the target of the group kill.
 */
#include "platform/processgroup.h"

#include <signal.h>
#include <unistd.h>

namespace qm::platform {

void UseOwnProcessGroup(QProcess& aProcess) {
  aProcess.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void KillProcessGroup(QProcess& aProcess, int aWaitMs) {
  const qint64 pid = aProcess.processId();
  if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
  aProcess.kill();
  aProcess.waitForFinished(aWaitMs);
}

}  // namespace qm::platform
