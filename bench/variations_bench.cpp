// The master grid of a three-axis design space: completing a grid of 27
// masters from its default master, and choosing the region of every master
// among all of them (every ordered pair of masters is tried per master).
#include <benchmark/benchmark.h>

#include "benchtools.h"
#include "variations/variations.axes.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

void ThreeAxes(TVariationAxes& aAxes) {
  for (const char* tag : {"wght", "wdth", "opsz"}) {
    TVariationAxis* axis = aAxes.AddVariationAxis();
    axis->InitByTag(tag);
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
  }
  aAxes.RebuildIds();
}

void FillGrid(TVariationAxes& aAxes, TFontMasters& aMasters) {
  TVarCoordinates lo, def, hi;
  aAxes.SetDSMin(lo);
  aAxes.DefaultCoordinates(def);
  aAxes.SetDSMax(hi);
  aMasters.ForceIntersections(lo, def, hi);
}

void BM_ForceIntersections27(benchmark::State& state) {
  TVariationAxes axes;
  ThreeAxes(axes);
  for (auto _ : state) {
    TFontMasters masters(axes);
    masters.AddDefault();
    FillGrid(axes, masters);
    benchmark::DoNotOptimize(masters.Count());
  }
}
BENCHMARK(BM_ForceIntersections27);

void BM_FindSEEveryMasterOf27(benchmark::State& state) {
  TVariationAxes axes;
  ThreeAxes(axes);
  TFontMasters masters(axes);
  masters.AddDefault();
  FillGrid(axes, masters);
  TFontMasterReferenceList list;
  for (const auto& master : masters) list.AddUnique(master.get());
  TVarTuple start, end;
  for (auto _ : state) {
    int found = 0;
    for (const auto& master : masters) found += list.FindSE(*master, start, end) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * masters.Count());
}
BENCHMARK(BM_FindSEEveryMasterOf27);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
