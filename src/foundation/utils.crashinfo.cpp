#include "foundation/utils.crashinfo.h"
#include "foundation/utils.localzone.h"

#include <algorithm>
#include <cstring>

namespace qm::crashinfo {

namespace {
// Initial-exec TLS of the executable: reading it from a signal handler needs no
// allocation.
thread_local char tThreadName[128] = {0};
}  // namespace

void SetCurrentThreadName(const QString& aName) {
  const QByteArray utf8 = aName.toUtf8();
  size_t n = std::min<size_t>(static_cast<size_t>(utf8.size()), sizeof(tThreadName) - 1);
  // Never cut inside a UTF-8 sequence.
  while (n > 0 && n < static_cast<size_t>(utf8.size()) && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(tThreadName, utf8.constData(), n);
  tThreadName[n] = 0;
}

const char* CurrentThreadName() { return tThreadName; }

TDateTime DateTimeOf(const QDateTime& aTime) {
  const QDateTime local = ToLocalZone(aTime);
  const QTime t = local.time();
  const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(local.date()));
  const double time = ((t.hour() * 60.0 + t.minute()) * 60.0 + t.second() + t.msec() / 1000.0) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

TDateTime Now() { return DateTimeOf(LocalNow()); }

}  // namespace qm::crashinfo
