// Outline elements and selections: selecting every point of a large layer
// (lookups by key, so linear in the points), the element list's project and
// universal stream round trips over the real outlines of
// tests/fixtures/dejavu_outlines.txt, and the best point in a rectangle
// around every on-curve point of them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchtools.h"
#include "foundation/classes.streams.h"
#include "geometry/outlinefixture.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlineelements.h"

using namespace qm;

namespace {

// Times selecting all points, two stream round trips and a point search on outline element lists.
// The selection benchmark builds its own artificial layer, while the other three walk the fixture
// outlines that Layers() hands out. Layers() loads those once, on the first call, and keeps them
// until the program ends. The lists are shared and not const, so a benchmark that changed one
// would change the input of those that run after it; the round trips therefore load into a list of
// their own.
std::vector<std::unique_ptr<TOutlineElements>>& Layers() {
  static std::vector<std::unique_ptr<TOutlineElements>> layers = [] {
    std::vector<std::unique_ptr<TOutlineElements>> result;
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    for (const auto& g : qmtest::LoadOutlineFixture(file)) {
      auto list = std::make_unique<TOutlineElements>(nullptr);
      for (const auto& c : g.Contours) list->AddPath(qmtest::MakeFixtureContour(c));
      result.push_back(std::move(list));
    }
    return result;
  }();
  return layers;
}

// The smallest owner a TGlyphLayerSelection can work on: real elements and selections, but no
// color layers. The count of 0 and the false ink box go together, so only the outline points play
// a part in the timing.
class TBenchLayer : public ILayerSelectionOwner {
 public:
  TOutlineElements Elements{nullptr};
  TAnchorSelection Anchors;
  TElementSelection Colors;
  TOutlineElements& SelectionElements() override { return Elements; }
  TAnchorSelection& GlyphAnchorSelection() override { return Anchors; }
  TElementSelection& GlyphColorGlyphSelection() override { return Colors; }
  int GlyphColorLayerCount() override { return 0; }
  bool GlyphColorLayerInkBox(int, TDoubleRect&) override { return false; }
  TGlyphDrawMode GlyphDrawModeNormalized() override { return TGlyphDrawMode::gdmMonochrome; }
  void ResetControlPointContours() override {}
};

void BM_SelectAllPoints10000(benchmark::State& state) {
  TBenchLayer layer;
  // 100 paths of 100 points.
  for (int p = 0; p < 100; ++p) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // Point i of path p lies at (i, p), so no two points share a place. The flag is false for i =
    // 0, 3, 6 up to 99, which makes 34 false and 66 true in each path.
    for (int i = 0; i < 100; ++i) contour->AddNewPointDouble(i, p, i % 3 != 0);
    layer.Elements.AddPath(std::move(contour));
  }
  TGlyphLayerSelection selection(&layer);
  for (auto _ : state) {
    // Each pass has to start from an empty selection, or the second one would select points that
    // are selected already. The clearing is part of the measured time.
    selection.ClearPointSelection();
    selection.SelectAllPoints();
    benchmark::DoNotOptimize(selection.PointSelection().Count());
  }
}
BENCHMARK(BM_SelectAllPoints10000)->Unit(benchmark::kMillisecond);

void BM_ProjectStreamRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& list : Layers()) {
      TMemoryStream s;
      list->SaveToStreamEx(s);
      // Saving leaves the position behind the last byte written, so the load needs the stream
      // rewound first.
      s.SetPosition(0);
      TOutlineElements back(nullptr);
      back.LoadFromStreamEx(s, 31);
      benchmark::DoNotOptimize(back.Count());
    }
  }
}
BENCHMARK(BM_ProjectStreamRoundTrip)->Unit(benchmark::kMillisecond);

void BM_UniversalStreamRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& list : Layers()) {
      TMemoryStream s;
      list->SaveToStreamUniversal(s);
      s.SetPosition(0);
      TOutlineElements back(nullptr);
      // The loop matches BM_ProjectStreamRoundTrip except for the pair of stream methods, so the
      // two times can be compared directly.
      back.LoadFromStreamUniversal(s);
      benchmark::DoNotOptimize(back.Count());
    }
  }
}
BENCHMARK(BM_UniversalStreamRoundTrip)->Unit(benchmark::kMillisecond);

void BM_BestPointInRectangle(benchmark::State& state) {
  TBestPointOptions options;
  options.PreferOnCurve = true;
  for (auto _ : state) {
    int found = 0;
    for (const auto& list : Layers()) {
      for (const TOutlineElement* e : *list) {
        const TContour& c = e->AsPath()->Contour();
        // Every fourth point is tried: a contour of 10 points gives three searches, at 0, 4 and 8.
        for (int i = 0; i < c.Count(); i += 4) {
          const TCoordinatePoint p = c[i]->Coordinate;
          int element = 0, point = 0;
          TTrueTypePoint* node = nullptr;
          // The rectangle reaches 8 units to each side: the point (100, 50) gives 92, 42, 108, 58.
          // The search runs over the whole list, not just the contour the point came from.
          found +=
              list->BestPointInRectangle({p.X - 8, p.Y - 8, p.X + 8, p.Y + 8}, nullptr, options, element, point, node);
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_BestPointInRectangle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
