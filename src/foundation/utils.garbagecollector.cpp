#include "foundation/utils.garbagecollector.h"

#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.performancemanager.h"

namespace qm {

namespace {
const bool gGarbageCollectorRegistered = RegisterUnitInitializer(&GarbageCollectorInitializer);
}  // namespace

TGarbageCollectorInstance::TGarbageCollectorInstance()
    : TThreadEx(QStringLiteral("TGarbageCollectorInstance"), false, false) {
  fEventObject = CreateNamedObjectEvent(this, QStringLiteral("fEventObject"));
  AfterConstruction();
}

TGarbageCollectorInstance::~TGarbageCollectorInstance() {
  // In a forked child the collector thread does not exist: nothing can drain.
  if (!InOwnerProcess()) return;
  SetActive(false);
  Terminate();
  fEventObject->SetEvent();
  WaitFor();
  LogResults();
  // Anything that slipped in after the thread ended is still freed, never lost.
  std::vector<TGarbageItem> rest;
  {
    std::lock_guard<std::mutex> lock(fCriticalSection);
    rest.swap(fGarbage);
  }
  for (const TGarbageItem& item : rest) FreeObject(item);
}

void TGarbageCollectorInstance::Collect(TGarbageItem aItem) {
  fTotal.fetch_add(1);
  bool freeNow;
  {
    std::lock_guard<std::mutex> lock(fCriticalSection);
    freeNow = Terminated() || !fActive.load();
    if (!freeNow && aItem.fObject) fGarbage.push_back(aItem);
  }
  if (freeNow)
    FreeObject(aItem);
  else if (aItem.fObject)
    fEventObject->SetEvent();
}

void TGarbageCollectorInstance::CollectList(const TGarbageItem* aItems, size_t aCount) {
  fTotal.fetch_add(1);
  bool freeNow;
  {
    std::lock_guard<std::mutex> lock(fCriticalSection);
    freeNow = Terminated() || !fActive.load();
    if (!freeNow) {
      TPerformanceManager::StartTimer(QStringLiteral("TGarbageCollector.CollectList"));
      fGarbage.reserve(fGarbage.size() + aCount);
      fGarbage.insert(fGarbage.end(), aItems, aItems + aCount);
      TPerformanceManager::PauseTimer(QStringLiteral("TGarbageCollector.CollectList"));
    }
  }
  if (freeNow) {
    TPerformanceManager::StartTimer(QStringLiteral("TGarbageCollector.Collect-Instant"));
    for (size_t i = 0; i < aCount; ++i) FreeObject(aItems[i]);
    TPerformanceManager::PauseTimer(QStringLiteral("TGarbageCollector.Collect-Instant"));
  } else {
    fEventObject->SetEvent();
  }
}

void TGarbageCollectorInstance::SetActive(bool aValue) {
  {
    std::lock_guard<std::mutex> lock(fCriticalSection);
    fActive.store(aValue);
  }
  if (aValue) return;
  // A destructor in the queue may wait for the main thread: keep its calls running.
  while (IsBusy()) {
    CheckSynchronize();
    Sleep(10);
  }
}

bool TGarbageCollectorInstance::IsBusy() const {
  std::lock_guard<std::mutex> lock(fCriticalSection);
  return !fGarbage.empty() || fWorkLoad > 0;
}

int TGarbageCollectorInstance::Waiting() const {
  std::lock_guard<std::mutex> lock(fCriticalSection);
  return static_cast<int>(fGarbage.size());
}

QString TGarbageCollectorInstance::ResultsText() const {
  return SafeFormat(QStringLiteral("TGarbageCollector fMax: %d | fTotal: %d | fTotal in list: %d"),
                    {static_cast<long long>(fMax.load()), static_cast<unsigned>(fTotal.load()), Waiting()});
}

void TGarbageCollectorInstance::LogResults() const { LogMessage(ResultsText()); }

void TGarbageCollectorInstance::FreeObject(const TGarbageItem& aItem) {
  if (!aItem.fObject || !aItem.fFree) return;
  try {
    aItem.fFree(aItem.fObject);
  } catch (...) {
    // One failing destructor must not stop the collector: report and go on.
    TExceptionHandler::HandleCurrentException();
  }
}

void TGarbageCollectorInstance::Execute() {
  for (;;) {
    fEventObject->WaitFor(cWaitInfinite);
    if (CheckTerminated()) break;
    std::vector<TGarbageItem>& batch = fSpare;
    {
      std::lock_guard<std::mutex> lock(fCriticalSection);
      batch.swap(fGarbage);
      fWorkLoad = static_cast<int32_t>(batch.size());
    }
    const int64_t size = static_cast<int64_t>(batch.size());
    int64_t max = fMax.load();
    while (size > max && !fMax.compare_exchange_weak(max, size)) {
    }
    for (const TGarbageItem& item : batch) FreeObject(item);
    batch.clear();  // keeps its capacity for the next pass
    {
      std::lock_guard<std::mutex> lock(fCriticalSection);
      fWorkLoad = 0;
    }
    if (CheckTerminated()) break;
  }
}

void TGarbageCollector::LogResults() { Instance().LogResults(); }

void TGarbageCollector::SetActive(bool aValue) { Instance().SetActive(aValue); }

void GarbageCollectorInitializer(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) TUnitInitializer::Register(&GarbageCollectorInitializer, 4);
  if (aEvent == TInitializerEvent::ieFinalize) TGarbageCollector::FreeInstance();
}

}  // namespace qm
