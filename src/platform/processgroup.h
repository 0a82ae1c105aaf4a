#pragma once
// A child process with its own process group, so that stopping it also stops
// what it started (a script's programs), and no grandchild outlives a stop.
#include <QProcess>

namespace qm::platform {

// Call before start: the child becomes the leader of a new process group.
void UseOwnProcessGroup(QProcess& aProcess);
// Kills the child's whole group, then reaps the child (at most aWaitMs).
void KillProcessGroup(QProcess& aProcess, int aWaitMs);

}  // namespace qm::platform
