// Stem detection, zone detection with the shipped Latin set, and the
// optical side-bearing thread, each on the default master of
// NotoSans-Regular. No peer does the same work; the figures stand alone.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QStringList>

#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "metrics/alignmentmetrics.detect.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/autometrics.engine.h"
#include "metrics/autometrics.thread.h"
#include "metrics/charmetrics.h"
#include "metrics/stems.detect.h"
#include "metrics/stems.font.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace {

// Three benchmarks measure different analyses of one document, which is opened on first use and
// then shared. Each iteration builds its detector or engine and its result objects anew, so their
// construction is part of the time. Each Apply or thread run yields a count that the next
// iteration overwrites, and after the loop a count of zero fails the benchmark, so that a run
// which found nothing is not reported as a fast one.
const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The font, opened once; null and the benchmark failed when it is missing.
qm::TFontContainer* Noto(benchmark::State& aState) {
  static std::unique_ptr<qm::TFontContainer> doc;
  // Tested on each call while doc is null, so a missing file is looked for again by the next
  // benchmark. Once doc is set the import is not repeated.
  if (!doc && QFileInfo::exists(kNoto)) {
    qmbench::InitFontModel();
    doc = std::make_unique<qm::TFontContainer>();
    qm::TOpenTypeImporter importer(*doc);
    importer.ImportFromFile(kNoto);
  }
  // Also catches an import that left the document without a default master, which the callers use
  // without a check of their own.
  if (!doc || !doc->FontMasters().DefaultMaster()) {
    qmbench::Fail(aState, kNoto + QStringLiteral(" cannot be read"));
    return nullptr;
  }
  return doc.get();
}

void BM_StemDetection(benchmark::State& state) {
  qm::TFontContainer* doc = Noto(state);
  if (!doc) return;
  qm::TFontMaster* master = doc->FontMasters().DefaultMaster();
  int stored = 0;
  for (auto _ : state) {
    QStringList report;
    qm::TStemDetector detector(*doc, &report);
    qm::TStemMasterMeasurements measurements;
    // The list holds the default master alone, so other masters of the document add nothing to the
    // time.
    detector.MeasureAllMasters({master}, measurements);
    qm::TStemsFont stems(&doc->FontMasters());
    stored = detector.Apply(stems, measurements, false);
  }
  if (stored == 0) qmbench::Fail(state, QStringLiteral("no stem width was detected"));
}
BENCHMARK(BM_StemDetection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZoneDetection(benchmark::State& state) {
  qm::TFontContainer* doc = Noto(state);
  if (!doc) return;
  const qm::TAlignmentZoneSet* latin = qm::TAlignmentZoneSets::Instance().Find(QStringLiteral("latn"));
  // The set is looked up before the loop, so finding it is not timed; a failed lookup reports the
  // error text kept by the sets themselves.
  if (!latin) return qmbench::Fail(state, qm::TAlignmentZoneSets::Instance().LastError());
  qm::TFontMaster* master = doc->FontMasters().DefaultMaster();
  int written = 0;
  for (auto _ : state) {
    qm::TAlignmentDetector detector(*doc, nullptr);
    qm::TAlignmentMeasurements measurements;
    detector.Measure(*latin, *master, measurements);
    qm::TAlignmentMetricsFont metrics(&doc->FontMasters());
    metrics.SetDetached(true);
    written = detector.Apply(metrics, QStringLiteral("latn"), false, *master, measurements);
  }
  if (written == 0) qmbench::Fail(state, QStringLiteral("no zone was detected"));
}
BENCHMARK(BM_ZoneDetection)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpticalThread(benchmark::State& state) {
  qm::TFontContainer* doc = Noto(state);
  if (!doc) return;
  int entries = 0;
  for (auto _ : state) {
    qm::TOpticalMetrics engine(*doc, doc->FontMasters().DefaultMaster());
    engine.SetFaultFactor1(20);
    // The thread gets plain pointers to the engine and this list. Both are declared before it and
    // so are destroyed after it.
    qm::TCharMetricsObjectList list;
    qm::TOpticalMetricsThread thread;
    thread.OpticalMetrics = &engine;
    thread.vCharMetricsList = &list;
    thread.ExecuteByPenscribe();
    // Read straight after the call, so the entries must be complete when ExecuteByPenscribe
    // returns.
    entries = list.Count();
  }
  if (entries == 0) qmbench::Fail(state, QStringLiteral("the thread computed no bearing"));
}
BENCHMARK(BM_OpticalThread)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
