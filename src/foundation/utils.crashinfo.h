#pragma once
// What the crash path (a fatal-signal handler) may read: fixed buffers that it
// can use without taking a lock or allocating.
#include <QDateTime>
#include <QString>

#include "foundation/utils.format.h"

namespace qm::crashinfo {

// Copies the name (UTF-8, cut to the buffer) into the calling thread's buffer.
void SetCurrentThreadName(const QString& aName);
// The calling thread's registered name, "" when none; async-signal-safe.
const char* CurrentThreadName();

// A date-time without any other unit's static data, so that it also works
// while the program is still being statically initialised.
TDateTime DateTimeOf(const QDateTime& aTime);
TDateTime Now();

}  // namespace qm::crashinfo
