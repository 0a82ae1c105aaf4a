// A pair adjustment lookup prepared for a font and written: 100,000 glyph
// pairs (400 first glyphs by 250 second glyphs, split where the subtable
// would outgrow its offsets) and 200 x 200 class pairs of five glyphs each.
// gpospair_peer.py has fontTools' otlLib build and compile the same lookup
// in the same run (its seconds per round and our speed-up are counters).
#include <benchmark/benchmark.h>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.tableoptimizer.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/gpospair_peer.py");
constexpr int kGlyphs = 2200;

TFontContainer& Font() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    for (int i = 0; i < kGlyphs; ++i) f->AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    return f;
  }();
  return *font;
}

double PeerSeconds(const QString& aKind) {
  return qmbench::PythonPeerSeconds(kPeer, {aKind, QStringLiteral("1")}, 600000);
}

TGlyphClass* UserClass(TOpenTypeFeatureSet* aSet, int aFirst, int aCount) {
  auto* c = new TGlyphClass(aSet, TGlyphClassSource::gcsUser);
  for (int g = aFirst; g < aFirst + aCount; ++g) c->AddGlyphByID(g);
  c->SetName(QStringLiteral("k%1").arg(aFirst));
  aSet->GlyphClasses().Add(c);
  return c;
}

void AddPair(TOpenTypeFeatureSet* aSet, TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond,
             int aValue) {
  auto* pair = new TGPOSPair(aSet, aFirst, aSecond);
  pair->LayersFirst().SetEmpty();
  pair->LayersFirst().Items(0)->Value().XAdvance = int16_t(aValue);
  pair->LayersSecond().SetEmpty();
  aSub->Items().Add(pair);
}

void Run(benchmark::State& state, bool aClasses) {
  TFontContainer& font = Font();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<TOpenTypeFeatureSet>(&font);
    RegisterGPOSAdjustmentLookups(*set);
    TAbstractFeatureSetLookup* lookup = set->AddLookup(2);
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    TGlyphClassList& classes = set->GlyphClasses();
    if (aClasses) {
      std::vector<TGlyphClass*> firsts, seconds;
      for (int i = 0; i < 200; ++i) firsts.push_back(UserClass(set.get(), 5 * i, 5));
      for (int i = 0; i < 200; ++i) seconds.push_back(UserClass(set.get(), 1000 + 5 * i, 5));
      for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) AddPair(set.get(), sub, firsts[i], seconds[j], -(i + j) % 97 - 1);
    } else {
      classes.BeginFastGlyphId();
      for (int a = 0; a < 400; ++a)
        for (int b = 0; b < 250; ++b)
          AddPair(set.get(), sub, classes.ForceByGlyphId(a), classes.ForceByGlyphId(400 + b), -(a + b) % 97 - 1);
      classes.EndFastGlyphId();
    }
    state.ResumeTiming();

    ResetAutoSplitCounter();
    lookup->PrepareForFontSave();
    lookup->PrepareForSave();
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
  state.counters["bytes"] = double(bytes);
  static double peer[2] = {-1, -1};
  if (peer[aClasses] < 0) peer[aClasses] = PeerSeconds(aClasses ? QStringLiteral("classes") : QStringLiteral("glyphs"));
  if (peer[aClasses] > 0) {
    state.counters["fontTools_s_per_round"] = peer[aClasses];
    state.counters["speedup"] =
        benchmark::Counter(peer[aClasses] * double(state.iterations()), benchmark::Counter::kIsRate);
  }
}

void BM_PairGlyphsPrepareAndWrite(benchmark::State& state) { Run(state, false); }
void BM_PairClassesPrepareAndWrite(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_PairGlyphsPrepareAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairClassesPrepareAndWrite)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
