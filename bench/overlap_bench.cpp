// The merge engine over real outlines (tests/fixtures/dejavu_outlines.txt):
// overlap removal of every glyph (quadratic and as exact cubics), the union
// of every glyph with a moved copy of itself beside the older contour
// engine's union of the same contours, and stroke expansion of every
// contour at width 20. Compare BM_MergeUnionMovedCopy with BM_OlderEngineUnion.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchtools.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinefixture.h"
#include "overlap/overlapfixture.h"
#include "overlap/strokeexpander.h"

using namespace qm;

namespace {

// Times overlap removal, union and stroking on the same glyphs, held as three contour lists each.
// Glyphs() builds the lists once and returns them const, so the benchmarks share one unchanged
// input. RemoveAll() and Stroke() get a pointer to a member that says which of the three lists to
// use, which keeps the benchmarks themselves to one line. BM_OlderEngineUnion has its own loop
// because its engine is called differently, but it reads the same Overlapping list as
// BM_MergeUnionMovedCopy.
struct TBenchGlyph {
  TOutlineContours Quadratic;
  TOutlineContours Cubic;
  TOutlineContours Overlapping;  // the glyph and its moved copy
};

const std::vector<TBenchGlyph>& Glyphs() {
  static const std::vector<TBenchGlyph> glyphs = [] {
    std::vector<TBenchGlyph> result;
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    for (const auto& g : qmtest::LoadOutlineFixture(file)) {
      TBenchGlyph glyph;
      for (const auto& c : g.Contours) {
        glyph.Quadratic.Add(qmtest::MakeFixtureContour(c));
        glyph.Cubic.Add(qmtest::MakeFixtureCubicContour(c));
        glyph.Overlapping.Add(qmtest::MakeFixtureContour(c));
      }
      // The moved contours follow all the unmoved ones, so a glyph of 2 contours has 4 in
      // Overlapping: 0 and 1 in place, 2 and 3 moved.
      for (const auto& c : g.Contours) glyph.Overlapping.Add(qmtest::MakeFixtureContour(c, 37.3, 21.7));
      result.push_back(std::move(glyph));
    }
    return result;
  }();
  return glyphs;
}

void RemoveAll(benchmark::State& state, TOutlineContours TBenchGlyph::*aList) {
  // Fetched before the loop, so reading the fixture on the first call stays out of the measured
  // time.
  const auto& glyphs = Glyphs();
  int results = 0;
  for (auto _ : state)
    for (const TBenchGlyph& g : glyphs) results += qmtest::RemoveOverlaps(qmtest::RefsOf(g.*aList)).Count();
  benchmark::DoNotOptimize(results);
  // An item is a glyph, not a contour: 5 iterations over 100 glyphs count as 500 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}

void BM_MergeRemoveOverlapsQuadratic(benchmark::State& state) { RemoveAll(state, &TBenchGlyph::Quadratic); }
void BM_MergeRemoveOverlapsCubic(benchmark::State& state) { RemoveAll(state, &TBenchGlyph::Cubic); }
void BM_MergeUnionMovedCopy(benchmark::State& state) { RemoveAll(state, &TBenchGlyph::Overlapping); }

void BM_OlderEngineUnion(benchmark::State& state) {
  const auto& glyphs = Glyphs();
  int results = 0;
  for (auto _ : state) {
    for (const TBenchGlyph& g : glyphs) {
      // The union gets a list of its own, because the shared glyphs are const. Filling that list
      // is not part of the engine's work, so the clock stands still for it.
      state.PauseTiming();
      TOutlineContours source;
      source.AddContours(g.Overlapping);
      state.ResumeTiming();
      // A new manager for each glyph keeps the contours of one union out of the next one's count.
      // Making it is timed along with the union.
      TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
      manager.OverlapAdd(source, TMSIOperation::opUnion);
      results += manager.OutlineContours.Count();
    }
  }
  benchmark::DoNotOptimize(results);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}

void Stroke(benchmark::State& state, TOutlineContours TBenchGlyph::*aList) {
  const auto& glyphs = Glyphs();
  int results = 0;
  for (auto _ : state) {
    for (const TBenchGlyph& g : glyphs) {
      const TOutlineContours& list = g.*aList;
      for (int i = 0; i < list.Count(); ++i) {
        TOutlineContours out;
        // Each contour is stroked by itself into an empty list, so strokes of neighboring contours
        // are not joined here. The contour's own curve type is passed on, which lets one loop
        // serve both the quadratic and the cubic lists.
        TStrokeExpander::Expand(&list[i], 20.0, list[i].BezierCurve(), &out);
        results += out.Count();
      }
    }
  }
  benchmark::DoNotOptimize(results);
  // Counted in glyphs, as in RemoveAll(), although the inner loop works contour by contour.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}

void BM_StrokeWidth20Quadratic(benchmark::State& state) { Stroke(state, &TBenchGlyph::Quadratic); }
void BM_StrokeWidth20Cubic(benchmark::State& state) { Stroke(state, &TBenchGlyph::Cubic); }

}  // namespace

BENCHMARK(BM_MergeRemoveOverlapsQuadratic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRemoveOverlapsCubic)->Unit(benchmark::kMillisecond);
// Benchmarks run in the order of registration, which puts this one and the older engine's union
// next to each other in the report.
BENCHMARK(BM_MergeUnionMovedCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OlderEngineUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeWidth20Quadratic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeWidth20Cubic)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
