// The deformation of one contour of 3000 nodes: the whole session (measure,
// junction search, four passes of solving) at 50 % horizontal keeping the
// stroke, and one contour solve by itself, banded and, at a size the dense
// reference can take, dense. Target: the session under 2 s.
#include <cmath>

#include "benchtools.h"
#include "glyphtools/deform/contourdeformer.h"
#include "glyphtools/deform/deformsession.h"

namespace {

using namespace qm::deform;

// A "C": a thick arc of 300 degrees as one quadratic contour of aNodes nodes,
// on- and off-curve nodes taking turns, outer side out and inner side back.
std::unique_ptr<TDeformGlyph> ArcStroke(int aNodes) {
  const int half = aNodes / 2;
  std::vector<TDeformNode> nodes;
  const double from = 30 * M_PI / 180, to = 330 * M_PI / 180;
  for (int side = 0; side < 2; ++side) {
    const double r = side == 0 ? 350 : 270;
    for (int i = 0; i < half; ++i) {
      const double t = side == 0 ? double(i) / (half - 1) : 1 - double(i) / (half - 1);
      const double a = from + (to - from) * t;
      nodes.push_back({{400 + r * std::cos(a), 350 + r * std::sin(a)}, i % 2 == 0 || i == half - 1,
                       int(nodes.size())});
    }
  }
  auto g = std::make_unique<TDeformGlyph>();
  g->Add(std::make_unique<TDeformContour>(nodes, false));
  return g;
}

void BM_DeformSession(benchmark::State& aState) {
  const auto glyph = ArcStroke(int(aState.range(0)));
  for (auto _ : aState) {
    TGlyphDeformSession session(TDeformSessionSettings::ForUnitsPerEm(1000));
    TDeformMasterResults results;
    session.Run({{glyph.get(), {}}}, TDMatrix::Scale(0.5, 1, {0, 0}), 1.0, results);
    if (results.size() != 1 || results[0]->Participating == 0 || results[0]->Passes == 0)
      qmbench::Fail(aState, QStringLiteral("the session measured nothing to keep"));
    benchmark::DoNotOptimize(results[0]->MaxNodeMove);
  }
}
BENCHMARK(BM_DeformSession)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ContourSolve(benchmark::State& aState) {
  const auto glyph = ArcStroke(int(aState.range(0)));
  const TDeformContour& contour = glyph->Contour(0);
  std::vector<TDeformTarget> targets;
  for (int s = 0; s < contour.SegmentCount(); ++s) {
    const TDPoint n = contour.DerivativeAt(s, 0.5).Perp().Normalized();
    targets.push_back({0, s, 0.5, n, 3.0 * std::sin(s * 0.1), 1.0});
  }
  const TContourDeformer deformer(TSolverSettings::Default());
  const TSolveMethod method = aState.range(1) ? TSolveMethod::smDense : TSolveMethod::smBanded;
  std::vector<TDPoint> moves;
  for (auto _ : aState) {
    if (!deformer.Displacements(contour, targets, nullptr, method, moves))
      qmbench::Fail(aState, QStringLiteral("the solve failed"));
    benchmark::DoNotOptimize(moves.data());
  }
}
BENCHMARK(BM_ContourSolve)
    ->Args({3000, 0})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
