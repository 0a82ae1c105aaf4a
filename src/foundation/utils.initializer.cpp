#include "foundation/utils.initializer.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

struct TInitializerRegistry {
  std::vector<TInitializerEntry> entries;
  QStringList failures;
  std::atomic<uint8_t> state{TUnitInitializer::stOpen};
  std::mutex failuresLock;

  ~TInitializerRegistry() {
    // The process ends between Initialize and a finished Finalize: say so, but
    // never raise out of static destruction (that would abort the process).
    // Units that were only registered have nothing to finalize.
    const uint8_t s = state.load();
    if (s >= TUnitInitializer::stInitializing && s != TUnitInitializer::stFinalized && !entries.empty())
      std::fputs("TUnitInitializer.Destroy : State != finalized\n", stderr);
  }
};

TInitializerRegistry& InitializerRegistry() {
  static TInitializerRegistry registry;
  return registry;
}

void RecordFailure(TInitializerEvent aEvent, int32_t aPriority, const QString& aMessage) {
  TInitializerRegistry& r = InitializerRegistry();
  std::lock_guard<std::mutex> lock(r.failuresLock);
  const QString event = aEvent == TInitializerEvent::ieInitialize ? QStringLiteral("Initialize")
                                                                   : QStringLiteral("Finalize");
  r.failures.append(QStringLiteral("%1 %2: %3").arg(event).arg(aPriority).arg(aMessage));
}

void Run(const TInitializerEntry& aEntry, TInitializerEvent aEvent) {
  try {
    aEntry.fProc(aEvent);
  } catch (const std::exception& e) {
    RecordFailure(aEvent, aEntry.fPriority, QString::fromUtf8(e.what()));
  } catch (...) {
    RecordFailure(aEvent, aEntry.fPriority, QStringLiteral("unknown exception"));
  }
}

}  // namespace

void TUnitInitializer::Register(TInitializerProc aInitializerProc, int32_t aPriority) {
  TInitializerRegistry& r = InitializerRegistry();
  if (r.state.load() != stOpen)
    throw Exception(QStringLiteral(
        "TUnitInitializer.RegisterFinalizer : You are too late, register process already completed!\""));
  r.entries.push_back(TInitializerEntry{aPriority, aInitializerProc});
}

void TUnitInitializer::RegisterDone() {
  TInitializerRegistry& r = InitializerRegistry();
  if (r.state.load() != stOpen) throw Exception(QStringLiteral("TUnitInitializer.RegisterDone : Invalid State Change!\""));
  r.state = stRegistrationClosed;
}

void TUnitInitializer::Initialize() {
  TInitializerRegistry& r = InitializerRegistry();
  const uint8_t state = r.state.load();
  if (state != stOpen && state != stRegistrationClosed)
    throw Exception(QStringLiteral("TUnitInitializer.Initialize : Already initialized!\""));
  r.state = stInitializing;
  std::sort(r.entries.begin(), r.entries.end(),
            [](const TInitializerEntry& a, const TInitializerEntry& b) { return a.fPriority < b.fPriority; });
  for (const TInitializerEntry& entry : r.entries) Run(entry, TInitializerEvent::ieInitialize);
  r.state = stInitialized;
}

void TUnitInitializer::Finalize() {
  TInitializerRegistry& r = InitializerRegistry();
  if (r.state.load() != stInitialized)
    throw Exception(QStringLiteral("TUnitInitializer.Finalize : State != initialized!"));
  r.state = stFinalizing;
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) Run(*it, TInitializerEvent::ieFinalize);
  r.state = stFinalized;
}

uint8_t TUnitInitializer::State() { return InitializerRegistry().state.load(); }

QStringList TUnitInitializer::Failures() {
  TInitializerRegistry& r = InitializerRegistry();
  std::lock_guard<std::mutex> lock(r.failuresLock);
  return r.failures;
}

void TUnitInitializer::ResetForTesting() {
  TInitializerRegistry& r = InitializerRegistry();
  r.entries.clear();
  {
    std::lock_guard<std::mutex> lock(r.failuresLock);
    r.failures.clear();
  }
  r.state = stOpen;
}

bool RegisterUnitInitializer(TInitializerProc aProc) {
  aProc(TInitializerEvent::ieRegister);
  return true;
}

}  // namespace qm
