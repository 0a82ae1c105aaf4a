// The older contour engine over real outlines (tests/fixtures/dejavu_outlines.txt):
// a knife cut across the middle of every glyph, quadratic and as exact
// cubics, and the engine union of every glyph with a moved copy of itself.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchtools.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinefixture.h"

using namespace qm;

namespace {

// Every fixture glyph is prepared once in the forms the benchmarks need, and the contour engine
// then cuts or unites them one glyph at a time. The prepared glyphs are shared and constant, so
// each run works on a copy made while the timer is paused. The number of resulting contours is
// summed so that the work has a visible result.
struct TBenchGlyph {
  TOutlineContours Quadratic;
  TOutlineContours Cubic;
  TOutlineContours Overlapping;  // the glyph and its moved copy
  // A horizontal line, wider than the glyph on both sides.
  TLineDouble Cut{};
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
      // The fractional shift keeps each straight horizontal or vertical edge of the copy off the
      // edge it came from.
      for (const auto& c : g.Contours) glyph.Overlapping.Add(qmtest::MakeFixtureContour(c, 37.3, 21.7));
      const TDoubleRect& b = g.ControlBox;
      // The cut runs slightly off the exact middle: bounds of 0 and 1480 give 740.37 instead of
      // 740. The 10 units added at each end carry the line right across the glyph.
      const double y = (b.Top + b.Bottom) / 2 + 0.37;
      glyph.Cut = {TCoordinatePoint{b.Left - 10, y}, TCoordinatePoint{b.Right + 10, y}};
      result.push_back(std::move(glyph));
    }
    return result;
  }();
  return glyphs;
}

void Knife(benchmark::State& state, bool aCubic) {
  const auto& glyphs = Glyphs();
  // The curve kind given to the manager has to match the contour list picked below with the same
  // flag.
  const TBezierCurve kind = aCubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
  int pieces = 0;
  for (auto _ : state) {
    for (const TBenchGlyph& g : glyphs) {
      // The cut cleans up its source: each run gets a fresh copy.
      state.PauseTiming();
      TOutlineContours source;
      source.AddContours(aCubic ? g.Cubic : g.Quadratic);
      state.ResumeTiming();
      // A new manager for each glyph keeps the count below to that glyph's pieces. Its
      // construction is timed, and so is the destruction of manager and source, since the timer is
      // running again when the scope ends.
      TContourMSIManager manager(kind, 0);
      manager.CutThroughContours(source, g.Cut);
      pieces += manager.OutlineContours.Count();
    }
  }
  benchmark::DoNotOptimize(pieces);
  // An item is one glyph, so the quadratic and cubic rates compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}

void BM_KnifeQuadratic(benchmark::State& state) { Knife(state, false); }
void BM_KnifeCubic(benchmark::State& state) { Knife(state, true); }

void BM_EngineUnion(benchmark::State& state) {
  const auto& glyphs = Glyphs();
  int results = 0;
  for (auto _ : state) {
    for (const TBenchGlyph& g : glyphs) {
      // As in Knife, copying the contours stays out of the measured time, and the shared list is
      // left untouched for the next iteration.
      state.PauseTiming();
      TOutlineContours source;
      source.AddContours(g.Overlapping);
      state.ResumeTiming();
      TContourMSIManager manager(TBezierCurve::bcQuadraticTTF, 0);
      // The source already holds both the glyph and its moved copy, so the union works within this
      // single list.
      manager.OverlapAdd(source, TMSIOperation::opUnion);
      results += manager.OutlineContours.Count();
    }
  }
  benchmark::DoNotOptimize(results);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}

}  // namespace

BENCHMARK(BM_KnifeQuadratic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KnifeCubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineUnion)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
