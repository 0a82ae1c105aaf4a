// Opening the nine-axis variable fixture of tests/fixtures/variable (300
// glyphs, each varying over regions of one and of two axes) and exporting it
// as a variable TrueType font, beside fontTools opening and saving the same
// file in the same run, one run of each per iteration in turn. The counters
// give fontTools' median seconds and its time over ours (the target is at
// least 2). Without the fixture or without fontTools the benchmark fails.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kFont = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/variable/manyaxes.ttf");
const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/varexport_peer.py");

QByteArray ReadFont() {
  QFile file(kFont);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray OpenAndExport(const QByteArray& aFont) {
  TFontContainer doc;
  TMemoryStream in(aFont);
  TOpenTypeImporter importer(doc);
  importer.ImportFromStream(in);
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  TOpenTypeExporter exporter(doc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

double ProcessSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void BM_OpenAndExportVariable(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ReadFont();
  if (font.isEmpty()) {
    std::fprintf(stderr, "bench_varexport: the fixture %s is missing\n", qPrintable(kFont));
    aState.SkipWithError("the fixture tests/fixtures/variable/manyaxes.ttf is missing");
    return;
  }
  AppSettings().FontExportForceNotdef = true;
  std::vector<double> peerTimes, ourTimes;
  for (auto _ : aState) {
    const double peer = qmbench::PythonPeerSeconds(kPeer, {kFont, QStringLiteral("1")}, 300000);
    if (peer <= 0) {
      aState.SkipWithError("fontTools could not open and save the fixture");
      return;
    }
    peerTimes.push_back(peer);
    // Processor seconds, as the peer counts them; the export's own threads
    // are counted with the caller.
    QElapsedTimer timer;
    timer.start();
    const double cpu = ProcessSeconds();
    benchmark::DoNotOptimize(OpenAndExport(font));
    ourTimes.push_back(ProcessSeconds() - cpu);
    aState.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
  }
  const auto median = [](std::vector<double>& aTimes) {
    std::sort(aTimes.begin(), aTimes.end());
    return aTimes[aTimes.size() / 2];
  };
  const double peer = median(peerTimes), ours = median(ourTimes);
  aState.counters["fontTools_s"] = peer;
  aState.counters["our_cpu_s"] = ours;
  aState.counters["speedup"] = ours > 0 ? peer / ours : 0;
}
BENCHMARK(BM_OpenAndExportVariable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int aArgc, char** aArgv) {
  // Missing data is a failure of the run, not a quiet skip.
  if (!QFile::exists(kFont)) {
    std::fprintf(stderr, "bench_varexport: the fixture %s is missing\n", qPrintable(kFont));
    return 1;
  }
  return qmbench::RunBenchmarks(aArgc, aArgv);
}
