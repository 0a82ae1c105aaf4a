// Glyph layers: recomputing the cached boxes of every real outline of
// tests/fixtures/dejavu_outlines.txt after a change, and one update pass of
// linked metrics over a chain of 1,000 glyphs, each bound to the one before.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinefixture.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Built on the first call and never deleted, so the font's destructor does not run at exit.
TFontContainer& FixtureFont() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    // The default master has to exist before the loop, where ForceMaster ties each glyph's layer
    // to it.
    f->FontMasters().AddDefault();
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    f->BeginUpdate();
    for (const auto& g : qmtest::LoadOutlineFixture(file)) {
      TGlyphContainer* glyph = f->AddGlyph();
      glyph->SetName(g.Name);
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(f->FontMasters().DefaultMaster(), false);
      for (const auto& c : g.Contours) layer->Outline().Elements().AddPath(qmtest::MakeFixtureContour(c));
    }
    f->EndUpdate();
    return f;
  }();
  return *font;
}

// Each pass marks every outline as changed before asking for its boxes. Without that, passes after
// the first would find the boxes cached and time little more than the lookup.
void BM_BoxRecomputation(benchmark::State& state) {
  TFontContainer& font = FixtureFont();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < font.Count(); ++i) {
      TOutlineBase& outline = font.Items(i)->Layers()[0]->Outline();
      outline.Changed();
      // Both kinds of box are read, and the sum goes to DoNotOptimize, so neither computation can
      // be dropped as unused.
      sum += outline.BoundingBoxInk().Right + outline.BoundingBoxFlattened().Bottom;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BoxRecomputation)->Unit(benchmark::kMillisecond);

void BM_LinkedMetricsChain1000(benchmark::State& state) {
  // A font of its own, built before the timed loop, so making the glyphs and their expressions is
  // not measured.
  TFontContainer font;
  font.FontMasters().AddDefault();
  font.BeginUpdate();
  std::vector<TGlyphContainer*> glyphs;
  for (int i = 0; i < 1000; ++i) {
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("g%1").arg(i));
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(font.FontMasters().DefaultMaster(), false);
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPoint(0, 0, true);
    contour->AddNewPoint(0, 100, true);
    contour->AddNewPoint(100, 100, true);
    contour->AddNewPoint(100, 0, true);
    layer->Outline().Elements().AddPath(std::move(contour));
    layer->Metrics().InitAW(200);
    // g0 gets no expression and so starts the chain. For i = 1 the text is "g0 + 1", for i = 999
    // it is "g998 + 1".
    if (i > 0) {
      layer->Metrics().SetTarget(TExpressionDestination::edLSB, TExpressionTarget::etLayer);
      layer->Metrics().SetExpression(TExpressionDestination::edLSB, QStringLiteral("g%1 + 1").arg(i - 1));
    }
    glyphs.push_back(glyph);
  }
  font.EndUpdate();
  for (auto _ : state) {
    // The update bracket is inside the loop, so its cost is part of each pass. The outlines and
    // expressions stay the same between passes, so later ones evaluate the same chain again.
    font.BeginUpdate();
    // In glyph order, as the document's pass goes: each glyph reads one
    // that is already up to date.
    for (TGlyphContainer* glyph : glyphs) UpdateGlyphLinkedMetrics(*glyph, false);
    font.EndUpdate();
  }
  // The last glyph stands at the end of the chain, so its bearing depends on all the links before
  // it.
  benchmark::DoNotOptimize(glyphs.back()->Layers()[0]->Metrics().IntValueLSB());
}
BENCHMARK(BM_LinkedMetricsChain1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
