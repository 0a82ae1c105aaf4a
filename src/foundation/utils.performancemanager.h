#pragma once
// Named timing points. Call sites bracket costly steps with StartTimer and
// PauseTimer; the timer engine records nothing in this program.
#include <QString>

#include <cstdint>
#include <initializer_list>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

class TPerformanceManagerInstance : public TObjectEx {
  QM_OBJECTEX(TPerformanceManagerInstance, Exception)
};

class TPerformanceManager : public TSingleton<TPerformanceManagerInstance> {
 public:
  static void StartTimer(const QString&, const QString& = QString()) {}
  static void StartTimer(const QString&, std::initializer_list<TFormatArg>, const QString& = QString()) {}
  // The timer's total in milliseconds: always 0 here.
  static int64_t PauseTimer(const QString&) { return 0; }
  static int64_t PauseTimer(const QString&, std::initializer_list<TFormatArg>) { return 0; }
};

// Registered at priority 2: frees the engine at shut-down (it is never made).
void PerformanceManagerInitializer(TInitializerEvent aEvent);

}  // namespace qm
