// Curve-kind conversion over real outlines (tests/fixtures/dejavu_outlines.txt):
// every glyph from quadratic to cubic and back, and the compatible conversion
// of two masters.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchtools.h"
#include "foundation/lists.integerlist.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinefixture.h"

namespace {

// Measures curve conversion on contours read once from the outline fixture and shared by the three
// benchmarks. The shared contours are never changed: each pass copies one into a working contour
// and converts the copy in place. Two benchmarks convert single contours, to cubic and back or to
// cubic only; the third converts pairs that stand for two masters and have to get matching
// segments. The rates they report count contours, or pairs in the third.
const std::vector<std::unique_ptr<qm::TContour>>& Contours() {
  static const std::vector<std::unique_ptr<qm::TContour>> contours = [] {
    std::vector<std::unique_ptr<qm::TContour>> result;
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    // Flattens the glyphs into one list, since the conversions work on one contour at a time.
    for (const auto& g : qmtest::LoadOutlineFixture(file))
      for (const auto& c : g.Contours) result.push_back(qmtest::MakeFixtureContour(c));
    return result;
  }();
  return contours;
}

void BM_ToCubicAndBack(benchmark::State& state) {
  // Benchmark arguments are integers, so the tolerance comes in hundredths: 25 is 0.25 and 100 is
  // 1.
  const double tolerance = double(state.range(0)) / 100;
  qm::TContour work(qm::TBezierCurve::bcQuadraticTTF);
  for (auto _ : state)
    for (const auto& contour : Contours()) {
      // Starts again from the fixture's contour; without the copy, each pass would convert the
      // result of the one before.
      work.Assign(*contour);
      qm::SetBezierCurve(work, qm::TBezierCurve::bcCubicCFF, tolerance);
      qm::SetBezierCurve(work, qm::TBezierCurve::bcQuadraticTTF, tolerance);
      // Uses the result, so that the compiler can't drop the work as dead.
      benchmark::DoNotOptimize(work.Count());
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Contours().size()));
}
BENCHMARK(BM_ToCubicAndBack)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// The first half of the round trip at tolerance 1; set against BM_ToCubicAndBack/100, it shows
// what the way back costs.
void BM_ToCubic(benchmark::State& state) {
  qm::TContour work(qm::TBezierCurve::bcQuadraticTTF);
  for (auto _ : state)
    for (const auto& contour : Contours()) {
      work.Assign(*contour);
      qm::SetBezierCurve(work, qm::TBezierCurve::bcCubicCFF, 1);
      benchmark::DoNotOptimize(work.Count());
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Contours().size()));
}
BENCHMARK(BM_ToCubic)->Unit(benchmark::kMillisecond);

void BM_CompatibleToQuadratic(benchmark::State& state) {
  // The two masters, paired by index and prepared before the timed loop.
  std::vector<std::unique_ptr<qm::TContour>> light, bold;
  for (const auto& contour : Contours()) {
    light.push_back(std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF));
    light.back()->Assign(*contour);
    qm::SetBezierCurve(*light.back(), qm::TBezierCurve::bcCubicCFF, 1);
    bold.push_back(std::make_unique<qm::TContour>(qm::TBezierCurve::bcCubicCFF));
    // Copied after the conversion to cubic, so both masters have the same points and differ only
    // by the matrix below, which scales, skews and shifts them.
    bold.back()->Assign(*light.back());
    bold.back()->TransMatrix({1.6, 0.35, 10, 0.05, 1.1, 0, 0, 0, 1});
  }
  qm::TContour a(qm::TBezierCurve::bcCubicCFF), b(qm::TBezierCurve::bcCubicCFF);
  for (auto _ : state)
    for (size_t i = 0; i < light.size(); ++i) {
      a.Assign(*light[i]);
      b.Assign(*bold[i]);
      // One list for both contours, new for each pair. Init runs on both before Apply runs on
      // either, so the list has taken in both masters by the time the first of them is rebuilt.
      qm::TIntegerList segments;
      qm::CompatConvertToQuadraticInit(a, segments, 1);
      qm::CompatConvertToQuadraticInit(b, segments, 1);
      qm::CompatConvertToQuadraticApply(a, segments, 1);
      qm::CompatConvertToQuadraticApply(b, segments, 1);
      benchmark::DoNotOptimize(a.Count() + b.Count());
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(light.size()));
}
BENCHMARK(BM_CompatibleToQuadratic)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
