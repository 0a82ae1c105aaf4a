// The optical kerning thread on NotoSans-Regular's default master: a new
// lookup over the font's whole Latin repertoire (classes grouped by their
// optical sides, then every class pair measured), run on its worker as the
// designer runs it. No peer does the same work; the figures stand alone.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "designer/opticalkerningthread.h"
#include "document/fontcontainer.h"
#include "foundation/utils.uiservice.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/autometrics.engine.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace {

const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

void BM_OpticalKerningNewLookup(benchmark::State& state) {
  if (!QFileInfo::exists(kNoto)) return qmbench::Fail(state, kNoto + QStringLiteral(" is not installed"));
  qmbench::InitFontModel();
  int32_t pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qm::TFontContainer doc;
    qm::TOpenTypeImporter(doc).ImportFromFile(kNoto);
    auto* lookup = static_cast<qm::TGPOSPairLookup*>(doc.FeatureSet().AddLookup(qm::lookuptype::PairAdjustment));
    lookup->AddSubTable();
    qm::TOpticalMetrics engine(doc, doc.FontMasters().DefaultMaster());
    qm::TOpticalKerningSettings settings;
    settings.SpacingFactor = 27;
    settings.TrimValue = 10;
    settings.ApplyTo(engine);
    qm::TOpticalKerningThread thread;
    thread.Lookup = lookup;
    thread.OpticalMetrics = &engine;
    qm::TSilentUIService ui;
    state.ResumeTiming();
    if (!ui.RunWithProgress(thread, QString()).IsSuccess())
      return qmbench::Fail(state, QStringLiteral("the run failed: ") + thread.FinishedText());
    pairs = lookup->GetItemCount();
  }
  state.counters["pairs"] = pairs;
  if (pairs == 0) qmbench::Fail(state, QStringLiteral("the run made no pair"));
}
BENCHMARK(BM_OpticalKerningNewLookup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
