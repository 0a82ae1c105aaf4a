#pragma once
// The local time zone, read once for the life of the process. Local times go
// through it rather than through the C library, whose conversions reread the
// zone (tzset) on every call and so race with any other thread doing the same.
#include <QDateTime>
#include <QTimeZone>

namespace qm {

// Reads the zone on the first call (the program's start-up makes that call);
// later calls answer the same zone. UTC when the system names none.
const QTimeZone& LocalTimeZone();
// The current time in the local zone.
QDateTime LocalNow();
// The same moment in the local zone.
QDateTime ToLocalZone(const QDateTime& aTime);
// A wall-clock date and time of the local zone.
QDateTime LocalDateTime(const QDate& aDate, const QTime& aTime);

}  // namespace qm
