// Glyph layer streams: the master-layer sections of every real outline of
// tests/fixtures/dejavu_outlines.txt drawn on three masters, written and
// read back, and the universal form of the same glyphs.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "geometry/outlinefixture.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Glyphs holds the drawn sources and Targets the glyphs that are read into, with Targets[i] the
// copy of Glyphs[i]. The font owns both; the vectors only point into it.
struct TThreeMasterFont {
  TFontContainer Font;
  std::vector<TGlyphContainer*> Glyphs;
  std::vector<TGlyphContainer*> Targets;

  TThreeMasterFont() {
    // The axis comes first, as the masters appended below are placed by tuples of one coordinate,
    // 1.0 and -1.0.
    Font.VariationAxes().AddVariationAxis();
    Font.FontMasters().AddDefault();
    Font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
    Font.FontMasters().AppendNewMaster(TVarTuple{-1.0}, false);
    const QString file = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    Font.BeginUpdate();
    for (const auto& g : qmtest::LoadOutlineFixture(file)) {
      TGlyphContainer* glyph = Font.AddGlyph();
      glyph->SetName(g.Name);
      for (int m = 0; m < 3; ++m) {
        TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(Font.FontMasters().Items(m), false);
        for (const auto& c : g.Contours) layer->Outline().Elements().AddPath(qmtest::MakeFixtureContour(c, m, 0));
      }
      Glyphs.push_back(glyph);
      // The copy gets a name but no layers here; reading a stream back fills it.
      TGlyphContainer* target = Font.AddGlyph();
      target->SetName(g.Name + QStringLiteral(".copy"));
      Targets.push_back(target);
    }
    Font.EndUpdate();
  }
};

// Both benchmarks share this font, so the targets keep the layers read by earlier iterations, and
// only the very first read goes into untouched glyphs.
TThreeMasterFont& Fixture() {
  static TThreeMasterFont* font = new TThreeMasterFont();
  return *font;
}

void BM_MasterSectionsWriteAndRead(benchmark::State& state) {
  TThreeMasterFont& f = Fixture();
  // One bracket around the whole loop keeps the cost of closing the update out of the timing.
  f.Font.BeginUpdate();
  for (auto _ : state) {
    TMemoryStream stream;
    for (TGlyphContainer* g : f.Glyphs) g->Layers().SaveToStreamQM14(stream);
    // The sections lie back to back with no index, so after this rewind they have to be read in
    // the order they were written, each load going on where the last one stopped.
    stream.SetPosition(0);
    for (TGlyphContainer* g : f.Targets) g->Layers().LoadGlyphFromStreamQM14(stream, TGlyphLayers::kLayerVersion);
    benchmark::DoNotOptimize(stream.Position());
  }
  f.Font.EndUpdate();
  // An item is one glyph both written and read, with its three master layers.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.Glyphs.size()));
}
BENCHMARK(BM_MasterSectionsWriteAndRead)->Unit(benchmark::kMillisecond);

void BM_UniversalLayersWriteAndRead(benchmark::State& state) {
  TThreeMasterFont& f = Fixture();
  const TGlyphPropertyFlags flags{TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpMetrics};
  f.Font.BeginUpdate();
  for (auto _ : state) {
    TMemoryStream stream;
    std::vector<int64_t> starts;
    for (TGlyphContainer* g : f.Glyphs) {
      // The start of each glyph's data is noted before it is written, so the reading below can
      // seek to it and does not depend on where the previous load ended.
      starts.push_back(stream.Position());
      g->Layers().SaveToUniversalStream(stream);
    }
    for (size_t i = 0; i < f.Targets.size(); ++i) {
      stream.SetPosition(starts[i]);
      f.Targets[i]->Layers().LoadFromUniversalStream(stream, true, 1.0, flags, {});
    }
    benchmark::DoNotOptimize(stream.Size());
  }
  f.Font.EndUpdate();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.Glyphs.size()));
}
BENCHMARK(BM_UniversalLayersWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
