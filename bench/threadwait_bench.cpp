// A headless caller waiting on a worker from the main thread: the worker
// hands a number of small calls to the main thread (as an import or export
// reports its progress and warnings) and ends. The time is what the wait
// costs over the work itself, so it shows whether the main thread answers
// each call as it comes and sees the end at once.
#include <benchmark/benchmark.h>

#include <functional>

#include "benchtools.h"
#include "foundation/threading.threadex.h"
#include "foundation/threading.threadlist.h"

using namespace qm;

namespace {

class TCallingWorker : public TThreadEx {
 public:
  explicit TCallingWorker(int aCalls) : TThreadEx(QStringLiteral("TCallingWorker"), true, false), fCalls(aCalls) {}
  ~TCallingWorker() override { TerminateAndWait(); }
  int64_t fAnswered = 0;

 protected:
  void Execute() override {
    for (int i = 0; i < fCalls; ++i) Synchronize([this] { ++fAnswered; }, QStringLiteral("Step"));
  }

 private:
  const int fCalls;
};

void BM_MainThreadWaitsForWorker(benchmark::State& state) {
  if (!IsMainThread()) {
    state.SkipWithError("the benchmark must run on the program's main thread");
    return;
  }
  const int calls = int(state.range(0));
  for (auto _ : state) {
    TCallingWorker worker(calls);
    worker.Start();
    if (!worker.WaitFor() || worker.fAnswered != calls) {
      state.SkipWithError("the worker's calls were not all answered");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_MainThreadWaitsForWorker)->Arg(0)->Arg(1)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
