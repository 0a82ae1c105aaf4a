// A pair adjustment lookup prepared for a font and written: 100,000 glyph
// pairs (400 first glyphs by 250 second glyphs, split where the subtable
// would outgrow its offsets) and 200 x 200 class pairs of five glyphs each.
// gpospair_peer.py has fontTools' otlLib build and compile the same lookup
// in the same run, a warm round of each in turn per iteration, both in wall
// seconds; our round builds the set with its pairs, prepares, writes and
// frees it, as the peer's builds and compiles. The speed-up counter is the
// peer's median over ours.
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
    f->BeginUpdate();
    for (int i = 0; i < kGlyphs; ++i) f->AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    f->EndUpdate();
    return f;
  }();
  return *font;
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

// One round: the set built with its pairs, prepared and written, as the
// peer builds and compiles its lookup; the bytes written.
int64_t Round(bool aClasses) {
  TFontContainer& font = Font();
  int64_t bytes = 0;
  // Inside an update bracket, as every change of a document's layout is.
  font.BeginUpdate();
  {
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
  }
  font.EndUpdate(false);
  return bytes;
}

void Run(benchmark::State& state, bool aClasses) {
  int64_t bytes = 0;
  const QString kind = aClasses ? QStringLiteral("classes") : QStringLiteral("glyphs");
  qmbench::TimeBesidePeer(
      state, "fontTools", "speedup", [&] { return qmbench::WallSeconds([&] { bytes = Round(aClasses); }); },
      [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {kind, QStringLiteral("2")}); }, true);
  state.counters["bytes"] = double(bytes);
}

void BM_PairGlyphsPrepareAndWrite(benchmark::State& state) { Run(state, false); }
void BM_PairClassesPrepareAndWrite(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_PairGlyphsPrepareAndWrite)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_PairClassesPrepareAndWrite)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
