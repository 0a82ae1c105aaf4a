/*
 * Holds one global progress object and passes its begin, change, state and end events to
 * registered listeners. A run goes from BeginProgress through any number of updates to
 * EndProgress, and runs cannot nest. Updates and listener calls belong to the main thread; the
 * atomic flag and the mutex let other threads read the current values. The manager's static calls
 * forward to the global object, which the unit initializer creates and deletes.
 */
#include "foundation/gui.applicationprogress.h"

#include "foundation/threading.threadlist.h"

namespace qm {

namespace {

std::atomic<TApplicationProgress*> gApplicationProgress{nullptr};

const bool cRegistered = RegisterUnitInitializer(&ApplicationProgressInitializer);

}  // namespace

TApplicationProgress::~TApplicationProgress() {
  Check(fListeners.isEmpty(), QStringLiteral("Not all application progress listeners have unregistered themselves!"));
}

void TApplicationProgress::CheckMainThread() {
  if (!IsMainThread())
    RaiseError(QStringLiteral("ApplicationProgress not updated from main thread context! Make sure you synchronize!!"));
}

void TApplicationProgress::CheckInProgress() const {
  if (!fInProgress.load()) RaiseError(QStringLiteral("Not in Begin/EndProgress!"));
}

void TApplicationProgress::AddListener(IApplicationProcessListener* aListener) {
  CheckMainThread();
  fListeners.append(aListener);
}

void TApplicationProgress::RemoveListener(IApplicationProcessListener* aListener) {
  CheckMainThread();
  // Takes out one entry. AddListener does not test for duplicates, so a listener added twice is
  // called twice and must be removed twice.
  fListeners.removeOne(aListener);
}

// Listeners are called from a copy of the list, so one may remove itself.
void TApplicationProgress::BeginProgress() {
  {
    std::lock_guard<std::mutex> lock(fValuesLock);
    fProgress = 0;
    fLastAction.clear();
  }
  CheckMainThread();
  if (fInProgress.load()) RaiseError(QStringLiteral("Cannot nest Begin/EndProgress calls!"));
  // Set before the listeners are called, so one that reports progress from ProgressBegin passes
  // CheckInProgress.
  fInProgress.store(true);
  const TApplicationProcessListeners listeners = fListeners;
  for (IApplicationProcessListener* listener : listeners) listener->ProgressBegin(this);
}

void TApplicationProgress::EndProgress() {
  CheckMainThread();
  CheckInProgress();
  const TApplicationProcessListeners listeners = fListeners;
  for (IApplicationProcessListener* listener : listeners) listener->ProgressEnd(this);
  // Cleared after the listeners have run, so InProgress() is still true for them inside
  // ProgressEnd.
  fInProgress.store(false);
}

int32_t TApplicationProgress::Progress() const {
  std::lock_guard<std::mutex> lock(fValuesLock);
  return fProgress;
}

QString TApplicationProgress::LastAction() const {
  std::lock_guard<std::mutex> lock(fValuesLock);
  return fLastAction;
}

void TApplicationProgress::SetProgress(const QString& aAction, int32_t aProgress) {
  {
    std::lock_guard<std::mutex> lock(fValuesLock);
    // With "Export" at 40 stored, a second call with the same pair returns here, even on a worker
    // thread; 41 goes on to the checks.
    if (aAction == fLastAction && aProgress == fProgress) return;
  }
  CheckMainThread();
  CheckInProgress();
  {
    std::lock_guard<std::mutex> lock(fValuesLock);
    fLastAction = aAction;
    fProgress = aProgress;
  }
  // The values lock is already released here. It is not recursive, so a listener that calls
  // Progress() or LastAction() would otherwise deadlock.
  const TApplicationProcessListeners listeners = fListeners;
  for (IApplicationProcessListener* listener : listeners) listener->ProgressChanged(this, aAction, aProgress);
}

// LastAction() returns a copy and frees the lock before the other overload takes it.
void TApplicationProgress::SetProgress(int32_t aProgress) { SetProgress(LastAction(), aProgress); }

void TApplicationProgress::SetProgressState(TApplicationProgressState aState) {
  CheckMainThread();
  CheckInProgress();
  const TApplicationProcessListeners listeners = fListeners;
  for (IApplicationProcessListener* listener : listeners) listener->ProgressStateChanged(this, aState);
}

// ---- TApplicationProgressManager ------------------------------------------

TApplicationProgress* TApplicationProgressManager::Instance() { return gApplicationProgress.load(); }

void TApplicationProgressManager::AddListener(IApplicationProcessListener* aListener) {
  // A listener added while there is no global object is not remembered for later.
  if (TApplicationProgress* progress = Instance()) progress->AddListener(aListener);
}

void TApplicationProgressManager::RemoveListener(IApplicationProcessListener* aListener) {
  if (TApplicationProgress* progress = Instance()) progress->RemoveListener(aListener);
}

void TApplicationProgressManager::BeginProgress() {
  if (TApplicationProgress* progress = Instance()) progress->BeginProgress();
}

void TApplicationProgressManager::EndProgress() {
  if (TApplicationProgress* progress = Instance()) progress->EndProgress();
}

bool TApplicationProgressManager::InProgress() {
  TApplicationProgress* progress = Instance();
  return progress && progress->InProgress();
}

void ApplicationProgressInitializer(TInitializerEvent aEvent) {
  switch (aEvent) {
    case TInitializerEvent::ieRegister:
      TUnitInitializer::Register(&ApplicationProgressInitializer, cApplicationProgressPriority);
      break;
    case TInitializerEvent::ieInitialize:
      delete gApplicationProgress.exchange(new TApplicationProgress);
      break;
    case TInitializerEvent::ieFinalize:
      // The pointer becomes null before the object is deleted, so later calls to Instance() do not
      // get an object that is being destroyed.
      delete gApplicationProgress.exchange(nullptr);
      break;
  }
}

}  // namespace qm
