/*
 * Keeps the zone in a function-local static, which C++ initializes once even when threads race to
 * the first call, and converts every time here through that one object.
 */
#include "foundation/utils.localzone.h"

namespace qm {

const QTimeZone& LocalTimeZone() {
  static const QTimeZone zone = [] {
    QTimeZone system = QTimeZone::systemTimeZone();
    return system.isValid() ? system : QTimeZone::utc();
  }();
  return zone;
}

QDateTime LocalNow() { return QDateTime::currentDateTimeUtc().toTimeZone(LocalTimeZone()); }

QDateTime ToLocalZone(const QDateTime& aTime) { return aTime.toTimeZone(LocalTimeZone()); }

QDateTime LocalDateTime(const QDate& aDate, const QTime& aTime) { return QDateTime(aDate, aTime, LocalTimeZone()); }

}  // namespace qm
