// The outline optimizer and the compatibility checks between masters over
// the real outlines of the geometry fixture (a few hundred glyphs of DejaVu
// Sans): quadratic as stored, and the same outlines as exact cubics.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchtools.h"
#include "geometry/geometry.contourlist.compatibility.h"
#include "geometry/outlinecontours.compatibility.h"
#include "geometry/outlinefixture.h"
#include "geometry/polypolygonunit.optimizer.h"

using namespace qm;

namespace {

// Times the optimizer on single contours and three comparison functions on pairs of masters, all
// fed from one outline fixture. The fixture, the contour lists and the master pairs are built on
// first use and kept in function statics. Each benchmark fetches its data before its loop, so
// loading and building are not timed. The shared data is handed out const, and the optimizer,
// which changes its input, works on copies.
struct TGlyphMasters {
  std::unique_ptr<TOutlineContours> Regular;
  std::unique_ptr<TOutlineContours> Bold;  // scaled a little, as a second master
};

const std::vector<qmtest::TFixtureGlyph>& Glyphs() {
  static const auto glyphs =
      qmtest::LoadOutlineFixture(QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt"));
  return glyphs;
}

const std::vector<std::unique_ptr<TContour>>& Contours(bool aCubic) {
  // One list for each curve kind, filled only when that kind is first asked for.
  static std::vector<std::unique_ptr<TContour>> quadratic, cubic;
  std::vector<std::unique_ptr<TContour>>& list = aCubic ? cubic : quadratic;
  if (list.empty())
    for (const auto& g : Glyphs())
      for (const auto& pts : g.Contours)
        list.push_back(aCubic ? qmtest::MakeFixtureCubicContour(pts) : qmtest::MakeFixtureContour(pts));
  return list;
}

const std::vector<TGlyphMasters>& Masters() {
  static std::vector<TGlyphMasters> masters;
  if (masters.empty()) {
    TCM scale = MatrixIdentity();
    // The two factors differ, so the second master is stretched and not merely enlarged, which
    // also changes the angles of slanted segments.
    MatrixScale(scale, 1.08, 1.03);
    for (const auto& g : Glyphs()) {
      TGlyphMasters m{std::make_unique<TOutlineContours>(), std::make_unique<TOutlineContours>()};
      for (const auto& pts : g.Contours) m.Regular->Add(qmtest::MakeFixtureContour(pts));
      // Copied first and scaled after, so Regular keeps its points and both masters have the same
      // contours in the same order. The pair loops rely on this when they index Bold by Regular's
      // count.
      m.Bold->Assign(*m.Regular);
      m.Bold->TransMatrix(scale);
      // A move is required, because the unique_ptr members cannot be copied.
      masters.push_back(std::move(m));
    }
  }
  return masters;
}

// Copying each contour first is part of the measured work (the optimizer
// changes its contour); it is small against the optimizer.
void Optimize(benchmark::State& state, bool aCubic) {
  const auto& contours = Contours(aCubic);
  int64_t points = 0;
  for (auto _ : state) {
    for (const auto& source : contours) {
      TContour c(source->BezierCurve());
      // Optimizing the shared contour itself would leave the later iterations with outlines
      // already optimized.
      c.Assign(*source);
      OptimizeContour(c, 1, true);
      points += c.Count();
    }
  }
  benchmark::DoNotOptimize(points);
  // Items are contours: the number in the list times the iterations.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(contours.size()));
}

void BM_OptimizeQuadratic(benchmark::State& state) { Optimize(state, false); }
void BM_OptimizeCubic(benchmark::State& state) { Optimize(state, true); }

void BM_CompareEx(benchmark::State& state) {
  const auto& masters = Masters();
  int64_t pairs = 0;
  for (auto _ : state)
    for (const TGlyphMasters& m : masters)
      for (int i = 0; i < m.Regular->Count(); ++i) {
        benchmark::DoNotOptimize(CompareEx((*m.Regular)[i], (*m.Bold)[i]));
        // Counts across all iterations, so the total is not multiplied again: 500 pairs over 10
        // iterations would give 5,000.
        ++pairs;
      }
  state.SetItemsProcessed(pairs);
}

void BM_CompatibleAngles(benchmark::State& state) {
  const auto& masters = Masters();
  int64_t pairs = 0;
  for (auto _ : state)
    for (const TGlyphMasters& m : masters)
      for (int i = 0; i < m.Regular->Count(); ++i) {
        benchmark::DoNotOptimize(CompatibleAngles((*m.Regular)[i], (*m.Bold)[i]));
        ++pairs;
      }
  state.SetItemsProcessed(pairs);
}

void BM_CompatibleExtended(benchmark::State& state) {
  const auto& masters = Masters();
  for (auto _ : state)
    for (const TGlyphMasters& m : masters) benchmark::DoNotOptimize(CompatibleExtended(*m.Regular, *m.Bold));
  // An item here is a whole glyph, not a pair of contours, so this rate does not compare directly
  // with those of the two pair benchmarks.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(masters.size()));
}

}  // namespace

// No iteration count is fixed for these five, so the library chooses how often each loop runs.
BENCHMARK(BM_OptimizeQuadratic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeCubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompatibleAngles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompatibleExtended)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
