// A single-substitution lookup of 20,000 glyph rules made ready for a font
// and written: the rules sorted and freed of duplicates, the subtable split
// where it would outgrow its offsets, every subtable written through the
// packer with the storage optimization off (argument 0) and on (1). Nothing
// else keeps this editable model, so there is no peer to run beside it.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.tableoptimizer.h"

using namespace qm;

namespace {

constexpr int kRules = 20000;
constexpr int kGlyphs = 40000;

TFontContainer& Font() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    for (int i = 0; i < kGlyphs; ++i) f->AddGlyph()->SetName(QStringLiteral("glyph%1").arg(i));
    return f;
  }();
  return *font;
}

void BM_PrepareSplitAndWriteSingleRules(benchmark::State& state) {
  TFontContainer& font = Font();
  const bool compress = state.range(0) != 0;
  const bool before = AppSettings().FontExportCompressOTLF;
  AppSettings().FontExportCompressOTLF = compress;
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<TOpenTypeFeatureSet>(&font);
    RegisterGSUBSimpleLookups(*set);
    TGlyphClassList& classes = set->GlyphClasses();
    TAbstractFeatureSetLookup* lookup = set->AddLookup(11);
    auto* sub = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable());
    classes.BeginFastGlyphId();
    for (int i = 0; i < kRules; ++i) {
      auto* item = new TGSUBSimpleItem(set.get());
      // Scattered inputs with changing deltas: format 2 with many ranges.
      const int input = (i * 7919) % kRules;
      item->Input().Add(classes.ForceByGlyphId(input));
      item->Output().Add(classes.ForceByGlyphId(kRules + (i * 13) % kRules));
      sub->Items().Add(item);
    }
    classes.EndFastGlyphId();
    state.ResumeTiming();

    lookup->PrepareForSave();
    lookup->PrepareForFontSave();
    TMemoryStream stream;
    TTableOptimizer optimizer(&stream);
    for (TAbstractFeatureSetLookupSub* table : lookup->SubTables()) {
      optimizer.SetSubOffset(stream.Size());
      table->SaveToFontStream(stream, &optimizer);
      optimizer.ProcessAll(stream);
      optimizer.ClearFull();
    }
    bytes = stream.Size();

    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  AppSettings().FontExportCompressOTLF = before;
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kRules);
}
BENCHMARK(BM_PrepareSplitAndWriteSingleRules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
