// Outline geometry over real outlines (tests/fixtures/dejavu_outlines.txt):
// the four boxes of every glyph, quadratic and as exact cubics, and the
// crossing searches: probe lines through every glyph, and every glyph
// against a moved copy of itself.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchtools.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinefixture.h"

using namespace qm;

namespace {

// One fixture glyph in the forms the benchmarks need, converted beforehand so that no conversion
// is timed. The three outlines come from the same contours, added in the same order.
struct TBenchGlyph {
  TOutlineContours Quadratic;
  TOutlineContours Cubic;
  TOutlineContours Moved;
  std::vector<TLineDouble> Probes;
};

// Loaded on the first call and not changed afterwards. BM_ProbeLines depends on that, since it
// keeps pointers into these glyphs.
const std::vector<TBenchGlyph>& Glyphs() {
  static const std::vector<TBenchGlyph> glyphs = [] {
    std::vector<TBenchGlyph> result;
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    for (const auto& g : qmtest::LoadOutlineFixture(file)) {
      TBenchGlyph glyph;
      for (const auto& c : g.Contours) {
        glyph.Quadratic.Add(qmtest::MakeFixtureContour(c));
        glyph.Cubic.Add(qmtest::MakeFixtureCubicContour(c));
        glyph.Moved.Add(qmtest::MakeFixtureContour(c, 37.3, 21.7));
      }
      for (const auto& probe : g.Probes) glyph.Probes.push_back(probe.Line);
      result.push_back(std::move(glyph));
    }
    return result;
  }();
  return glyphs;
}

// Flattens an outline into one list, losing which contour a segment came from. The crossing
// searches compare segments one by one and don't need to know. The benchmarks call it before their
// loops, so walking the contours is not timed.
std::vector<TContourSegment> SegmentsOf(const TOutlineContours& aOutline) {
  std::vector<TContourSegment> result;
  for (int i = 0; i < aOutline.Count(); ++i)
    aOutline[i].IterateSegments([&](const TContourSegment& s, void*, bool&) { result.push_back(s); }, nullptr);
  return result;
}

// Counts the crossings of a line with one segment. A straight segment gives 0 or 1 directly; a
// curve gives the number of matches the search put into m.
size_t LineWith(const TLineDouble& aLine, const TContourSegment& s) {
  TIntersectingLineBezier m;
  TCoordinatePoint cross;
  switch (s.SegmentType) {
    case TSegmentType::stLine: return TIntersecting::IntersectingLines(aLine, s.ToLine(), nullptr, cross) ? 1 : 0;
    case TSegmentType::stQuadratic:
      TIntersecting::IntersectingBezierWithDoubleLine(s.ToBezierRecQuadratic(), aLine, nullptr, nullptr, m);
      break;
    case TSegmentType::stCubic:
      TIntersecting::IntersectingBezierCubicWithDoubleLine(s.ToBezierRecCubic(), aLine, nullptr, nullptr, m);
      break;
    // Any other segment type leaves m empty and so counts as 0.
    default: break;
  }
  return m.Match.size();
}

void BM_CalcBoundings(benchmark::State& state, bool aCubic, double aAngle) {
  const auto& glyphs = Glyphs();
  for (auto _ : state)
    for (const TBenchGlyph& g : glyphs) benchmark::DoNotOptimize((aCubic ? g.Cubic : g.Quadratic).CalcBoundings(aAngle));
  // Items are glyphs, so the rate reads as glyphs per second whatever the number of contours in
  // each.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}
BENCHMARK_CAPTURE(BM_CalcBoundings, quadratic, false, 0.0);
BENCHMARK_CAPTURE(BM_CalcBoundings, quadratic_slanted, false, -12.0);
BENCHMARK_CAPTURE(BM_CalcBoundings, cubic, true, 0.0);

void BM_ProbeLines(benchmark::State& state, bool aCubic) {
  // The segments are owned here, while the probes are only pointed to in the static glyph list.
  std::vector<std::pair<std::vector<TContourSegment>, const std::vector<TLineDouble>*>> work;
  for (const TBenchGlyph& g : Glyphs()) work.emplace_back(SegmentsOf(aCubic ? g.Cubic : g.Quadratic), &g.Probes);
  // Runs on over all iterations, so its final value grows with the iteration count. It exists to
  // keep the searches from being optimised away and is not a result to compare between runs.
  size_t hits = 0;
  for (auto _ : state)
    for (const auto& [segments, probes] : work)
      for (const TLineDouble& line : *probes)
        for (const TContourSegment& s : segments) hits += LineWith(line, s);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(work.size()));
}
BENCHMARK_CAPTURE(BM_ProbeLines, quadratic, false);
BENCHMARK_CAPTURE(BM_ProbeLines, cubic, true);

// Every segment pair of a glyph and its moved copy; the searches reject the
// pairs whose boxes do not meet themselves.
void BM_CrossingsWithMovedCopy(benchmark::State& state) {
  // Both segment lists are made before timing. Every segment meets every moved one, so the work
  // grows with the square of the outline: 30 segments against 30 make 900 pairs per glyph.
  std::vector<std::pair<std::vector<TContourSegment>, std::vector<TContourSegment>>> work;
  for (const TBenchGlyph& g : Glyphs()) work.emplace_back(SegmentsOf(g.Quadratic), SegmentsOf(g.Moved));
  size_t hits = 0;
  for (auto _ : state)
    for (const auto& [segments, moved] : work)
      for (const TContourSegment& a : segments)
        for (const TContourSegment& b : moved) {
          // A straight segment on either side goes to LineWith, which takes the line first; hence
          // the swapped arguments in the second branch. Two quadratics go to the curve search. A
          // pair of any other kind matches no branch and adds nothing.
          if (a.SegmentType == TSegmentType::stLine) {
            hits += LineWith(a.ToLine(), b);
          } else if (b.SegmentType == TSegmentType::stLine) {
            hits += LineWith(b.ToLine(), a);
          } else if (a.SegmentType == TSegmentType::stQuadratic && b.SegmentType == TSegmentType::stQuadratic) {
            // Declared inside the loop so that each pair starts with no matches and only its own
            // are added.
            TIntersectingBeziers m;
            TIntersecting::IntersectingBeziers(a.ToBezierRecQuadratic(), b.ToBezierRecQuadratic(), nullptr, nullptr, m);
            hits += m.Match.size();
          }
        }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(work.size()));
}
BENCHMARK(BM_CrossingsWithMovedCopy);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
