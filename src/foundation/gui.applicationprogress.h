#pragma once
// The one application-wide progress state: windows that listen learn that a
// long operation runs, its action text, its percentage and its state. Main
// thread only; workers reach it through TThreadEx::Synchronize.
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

enum class TApplicationProgressState : uint8_t { apsNormal, apsPause, apsError };

class TApplicationProgress;

class IApplicationProcessListener {
 public:
  virtual ~IApplicationProcessListener() = default;
  virtual void ProgressBegin(TApplicationProgress* aSender) = 0;
  virtual void ProgressEnd(TApplicationProgress* aSender) = 0;
  virtual void ProgressChanged(TApplicationProgress* aSender, const QString& aAction, int32_t aProgress) = 0;
  virtual void ProgressStateChanged(TApplicationProgress* aSender, TApplicationProgressState aState) = 0;
};

// Listeners in registration order; not owned.
using TApplicationProcessListeners = QList<IApplicationProcessListener*>;

class TApplicationProgress : public TObjectEx {
  QM_OBJECTEX(TApplicationProgress, Exception)

 public:
  TApplicationProgress() = default;
  ~TApplicationProgress() override;
  TApplicationProgress(const TApplicationProgress&) = delete;
  TApplicationProgress& operator=(const TApplicationProgress&) = delete;

  void AddListener(IApplicationProcessListener* aListener);
  void RemoveListener(IApplicationProcessListener* aListener);

  // Raises "Cannot nest Begin/EndProgress calls!" when a progress runs.
  void BeginProgress();
  // Raises "Not in Begin/EndProgress!" when none runs.
  void EndProgress();
  // The same text and percentage as before are ignored without any check.
  void SetProgress(const QString& aAction, int32_t aProgress);
  void SetProgress(int32_t aProgress);
  // Passed to the listeners, not kept.
  void SetProgressState(TApplicationProgressState aState);

  // Any thread.
  bool InProgress() const { return fInProgress.load(); }
  int32_t Progress() const;
  QString LastAction() const;

 private:
  static void CheckMainThread();
  void CheckInProgress() const;

  TApplicationProcessListeners fListeners;
  std::atomic<bool> fInProgress{false};
  // The unchanged-value test of SetProgress runs on any thread.
  mutable std::mutex fValuesLock;
  int32_t fProgress = 0;
  QString fLastAction;
};

// The global progress object, which exists between the initializers'
// start-up and shut-down.
class TApplicationProgressManager {
 public:
  TApplicationProgressManager() = delete;

  // Null before start-up and after shut-down; the calls below then do nothing.
  static TApplicationProgress* Instance();
  static void AddListener(IApplicationProcessListener* aListener);
  static void RemoveListener(IApplicationProcessListener* aListener);
  static void BeginProgress();
  static void EndProgress();
  static bool InProgress();
};

// Registered at priority 7: creates the global object on ieInitialize and
// frees it on ieFinalize.
void ApplicationProgressInitializer(TInitializerEvent aEvent);
constexpr int32_t cApplicationProgressPriority = 7;

}  // namespace qm
