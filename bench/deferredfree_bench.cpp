// Objects freed per second by the deferred-freeing thread: producers hand
// objects over one by one or as lists; the measured time runs until the
// collector has freed every one of them.
#include <benchmark/benchmark.h>

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "benchtools.h"
#include "foundation/utils.garbagecollector.h"

using namespace qm;

namespace {

// A small object graph with something to free, like a replaced layer.
struct TPayload {
  // Counts over all benchmarks and is never reset, so each iteration waits for a target relative
  // to the count it starts from.
  static inline std::atomic<int64_t> freed{0};
  // Sixteen integers on the heap, so that freeing a payload takes more than one deallocation.
  std::vector<int> points = std::vector<int>(16);
  QString name = QStringLiteral("glyph.layer");
  // Relaxed order is enough, as the waiting thread reads only the number and no data of the freed
  // objects.
  ~TPayload() { freed.fetch_add(1, std::memory_order_relaxed); }
};

// Yields until the count is reached, and would never return if fewer objects were handed over than
// aTarget allows for.
void WaitUntilFreed(int64_t aTarget) {
  while (TPayload::freed.load(std::memory_order_relaxed) < aTarget) std::this_thread::yield();
}

void BM_CollectOneByOne(benchmark::State& state) {
  TGarbageCollectorInstance collector;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Read before the first object is handed over, because the collector may free some while the
    // loop still runs. From a count of 5,000 the target for 1,000 objects is 6,000; read after 300
    // were freed, it would be 6,300 and never reached.
    const int64_t target = TPayload::freed.load() + count;
    for (int i = 0; i < count; ++i) collector.Collect(TGarbageItem::Of(new TPayload));
    WaitUntilFreed(target);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// Real time, because the freeing happens on another thread, whose work the CPU time of this one
// doesn't show.
BENCHMARK(BM_CollectOneByOne)->Arg(1000)->Arg(100000)->UseRealTime();

void BM_CollectList(benchmark::State& state) {
  TGarbageCollectorInstance collector;
  const int count = static_cast<int>(state.range(0));
  // Allocated once and refilled in each iteration, after the wait has seen the previous objects
  // freed.
  std::vector<TGarbageItem> items(static_cast<size_t>(count));
  for (auto _ : state) {
    for (TGarbageItem& item : items) item = TGarbageItem::Of(new TPayload);
    const int64_t target = TPayload::freed.load() + count;
    collector.CollectList(items.data(), items.size());
    WaitUntilFreed(target);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollectList)->Arg(1000)->Arg(100000)->UseRealTime();

// Four producers share one collector; 25,000 objects from each make 100,000, as many as the larger
// runs above, so the rates can be compared.
void BM_CollectFromFourThreads(benchmark::State& state) {
  TGarbageCollectorInstance collector;
  const int perThread = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int64_t target = TPayload::freed.load() + 4LL * perThread;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
      producers.emplace_back([&] {
        for (int i = 0; i < perThread; ++i) collector.Collect(TGarbageItem::Of(new TPayload));
      });
    // A joinable std::thread must be joined before it is destroyed, and these use the collector by
    // reference.
    for (std::thread& t : producers) t.join();
    WaitUntilFreed(target);
  }
  state.SetItemsProcessed(state.iterations() * 4 * perThread);
}
BENCHMARK(BM_CollectFromFourThreads)->Arg(25000)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
