#pragma once
// Deferred freeing: objects handed over from any thread are freed on the
// collector's own thread, in the order they arrived, so that the caller does
// not pay for destroying large object graphs.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

// One handed-over object with the routine that frees it.
struct TGarbageItem {
  void* fObject = nullptr;
  void (*fFree)(void*) = nullptr;

  template <class T>
  static TGarbageItem Of(T* aObject) {
    return TGarbageItem{aObject, [](void* p) { delete static_cast<T*>(p); }};
  }
};

class TGarbageCollectorInstance final : public TThreadEx {
  QM_OBJECTEX(TGarbageCollectorInstance, EThreadExException)

 public:
  // Starts its thread at once.
  TGarbageCollectorInstance();
  // Drains the queue, then ends the thread.
  ~TGarbageCollectorInstance() override;

  // The collector never registers a log tag.
  static int32_t GetClassLogTag() { return 0; }

  void Collect(TGarbageItem aItem);
  void CollectList(const TGarbageItem* aItems, size_t aCount);

  bool Active() const { return fActive.load(); }
  // Switching off waits until every waiting object is freed, running the
  // main thread's synchronized calls meanwhile; from then on hand-overs are
  // freed at once on the caller's thread.
  void SetActive(bool aValue);
  bool IsBusy() const;

  uint32_t Total() const { return fTotal.load(); }
  int64_t Max() const { return fMax.load(); }
  int Waiting() const;
  // "TGarbageCollector fMax: %d | fTotal: %d | fTotal in list: %d"
  QString ResultsText() const;
  void LogResults() const;

 protected:
  void Execute() override;

 private:
  void FreeObject(const TGarbageItem& aItem);

  std::atomic<uint32_t> fTotal{0};
  std::atomic<int64_t> fMax{0};
  std::vector<TGarbageItem> fGarbage;  // guarded by fCriticalSection
  std::vector<TGarbageItem> fSpare;    // the collector thread's own
  mutable std::mutex fCriticalSection;
  std::unique_ptr<TThreadEvent> fEventObject;
  std::atomic<bool> fActive{true};
  int32_t fWorkLoad = 0;  // guarded by fCriticalSection
};

// The class-level facade; the instance starts with the first hand-over.
class TGarbageCollector : public TSingleton<TGarbageCollectorInstance> {
 public:
  template <class T>
  static void Collect(T* aObject) {
    Instance().Collect(TGarbageItem::Of(aObject));
  }
  template <class T>
  static void Collect(std::unique_ptr<T> aObject) {
    Collect(aObject.release());
  }
  // Every object of the list, in list order; the list stays the caller's.
  template <class T>
  static void CollectList(const std::vector<T*>& aList) {
    std::vector<TGarbageItem> items;
    items.reserve(aList.size());
    for (T* object : aList) items.push_back(TGarbageItem::Of(object));
    Instance().CollectList(items.data(), items.size());
  }
  static void LogResults();
  static void SetActive(bool aValue);
};

// Registered at priority 4: frees the collector at shut-down.
void GarbageCollectorInitializer(TInitializerEvent aEvent);

}  // namespace qm
