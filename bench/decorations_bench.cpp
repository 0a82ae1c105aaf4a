// Path decorations: the hit contours the glyph editor computes on every
// paint, and the decomposition into outline points, on a glyph of the
// real-outline fixture carrying 50 corner decorations.
#include <benchmark/benchmark.h>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinefixture.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/pathdecorations.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Builds a font of two glyphs, a small corner piece and a host outline, and measures how
// decorations that place the corner on the host's nodes are handled. Both benchmarks share this
// font and call Decorate to put the decorations on the host's default layer. Computing the hit
// contours works on the same decorated layer in every iteration. Decomposing rewrites the outline,
// so that benchmark restores the outline and decorates it again before each timed call.
struct TDecoratedFont {
  TFontContainer Font;
  TGlyphContainer* Host = nullptr;
  TGlyphContainer* Corner = nullptr;

  TDecoratedFont() {
    TFontMaster* master = Font.FontMasters().AddDefault();
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    Font.BeginUpdate();
    Corner = Font.AddGlyph();
    Corner->SetName(QStringLiteral("corner"));
    auto piece = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // An open piece: one quadratic curve from (0, 14) to (14, 0), pulled towards the corner by its
    // control point at (3, 3).
    piece->SetClosed(false);
    piece->AddNewPointDouble(0, 14, true);
    piece->AddNewPointDouble(3, 3, false);
    piece->AddNewPointDouble(14, 0, true);
    Corner->Layers().ForceMaster(master, false)->Outline().Elements().AddPath(std::move(piece));
    // The fixture glyph with the most on-curve points.
    std::vector<qmtest::TFixtureGlyph> glyphs = qmtest::LoadOutlineFixture(file);
    size_t best = 0, bestCount = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
      size_t count = 0;
      for (const auto& c : glyphs[g].Contours)
        for (const auto& p : c) count += p.OnCurve ? 1 : 0;
      // Strictly greater, so the first glyph wins a tie.
      if (count > bestCount) {
        best = g;
        bestCount = count;
      }
    }
    Host = Font.AddGlyph();
    Host->SetName(glyphs[best].Name);
    TGlyphLayerMaster* layer = Host->Layers().ForceMaster(master, false);
    for (const auto& c : glyphs[best].Contours) layer->Outline().Elements().AddPath(qmtest::MakeFixtureContour(c));
    Font.EndUpdate();
  }

  // 50 corners on the first on-curve nodes.
  void Decorate(TGlyphLayerNew& aLayer) const {
    // Starts from none, so calling this again on the same layer gives 50 decorations and not 100.
    aLayer.PathDecorations().Clear();
    TOutlineElements& elements = aLayer.Outline().Elements();
    // Both loops test the count, so the work stops at the fiftieth decoration even in the middle
    // of a path. An outline with fewer on-curve nodes gets one decoration for each.
    for (int e = 0; e < elements.Count() && aLayer.PathDecorations().Count() < 50; ++e) {
      TOutlinePath* path = nullptr;
      // Elements that aren't paths have no contour of their own to decorate.
      if (!elements.ElementAsPath(e, path)) continue;
      for (int n = 0; n < path->Contour().Count() && aLayer.PathDecorations().Count() < 50; ++n) {
        if (!path->Contour()[n]->OnCurve) continue;
        TPathDecoration* d = aLayer.PathDecorations().Add();
        d->Glyph = Corner;
        // The decoration refers to its node by id, not by position, so it has to be made from the
        // outline it will be used with.
        d->NodeId = path->Contour()[n]->NodeId();
      }
    }
  }
};

TDecoratedFont& Decorated() {
  static TDecoratedFont* font = new TDecoratedFont();
  return *font;
}

void BM_ComputeHitContours50(benchmark::State& state) {
  TDecoratedFont& f = Decorated();
  TGlyphLayerNew& layer = *f.Host->Layers().DefaultMaster();
  f.Decorate(layer);
  // Kept outside the loop, so one result object serves all iterations.
  TDecorationHitContoursV2 hits;
  for (auto _ : state) {
    TPathDecorationDecomposerV2::ComputeHitContours(layer, hits);
    benchmark::DoNotOptimize(hits.Count());
  }
}
BENCHMARK(BM_ComputeHitContours50)->Unit(benchmark::kMillisecond);

void BM_DecomposeLayer50(benchmark::State& state) {
  TDecoratedFont& f = Decorated();
  TGlyphLayerNew& layer = *f.Host->Layers().DefaultMaster();
  // Taken before the loop, as the decomposition changes the layer's own outline.
  TOutlineBase original(nullptr);
  original.Assign(layer.Outline());
  for (auto _ : state) {
    state.PauseTiming();
    // The outline comes back first and the decorations second, because Decorate reads the node ids
    // of the outline it finds. Both steps are untimed.
    layer.Outline().Assign(original);
    f.Decorate(layer);
    state.ResumeTiming();
    TPathDecorationDecomposerV2::DecomposeLayer(layer);
    benchmark::DoNotOptimize(layer.Outline().Elements().Count());
  }
}
BENCHMARK(BM_DecomposeLayer50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
