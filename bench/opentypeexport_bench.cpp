// Opening NotoSans-Regular and exporting it as TrueType, beside
// ots-sanitize checking the exported file in the same run. The ratio
// counter is our time over ots-sanitize's (whose time includes starting its
// process); the target is 2 at most. The export alone is timed too, on a
// document opened once. QM_BENCH_FONT names another font to open, and
// QM_BENCH_WRITE_TO a file that keeps what the export wrote, so the bytes
// of two builds can be compared. The reference data is loaded first, as the
// program loads it: without it the import takes other roads (naming through
// the glyph list, glyph classes from the Unicode data) and the export writes
// another GDEF table.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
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

const QString kFont = qEnvironmentVariableIsEmpty("QM_BENCH_FONT")
                          ? QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")
                          : qEnvironmentVariable("QM_BENCH_FONT");

QByteArray ReadFont() {
  QFile file(kFont);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Open(TFontContainer& aDoc, const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  TOpenTypeImporter importer(aDoc);
  importer.ImportFromStream(stream);
}

QByteArray Export(TFontContainer& aDoc) {
  TCustomTTFExportOptions options;
  TOpenTypeExporter exporter(aDoc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

// Times, in turn, one ots-sanitize run on the exported file and one of ours
// per iteration, and reports the ratio of the two medians: both see the same
// load on a shared machine. Under callgrind, read the inclusive costs of the
// open and of ExportToStream; the peer's process start is counted too.
template <typename F>
void TimeBesidePeer(benchmark::State& aState, const QByteArray& aWritten, F&& aOurs) {
  aState.counters["font_bytes"] = double(aWritten.size());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("font.ttf"));
  QFile out(file);
  const bool peerReady = out.open(QIODevice::WriteOnly) && out.write(aWritten) == aWritten.size();
  out.close();
  std::vector<double> peerTimes;
  std::vector<double> ourTimes;
  for (auto _ : aState) {
    if (peerReady) {
      const double peer = qmbench::MedianToolSecondsOnFile(QStringLiteral("/usr/bin/ots-sanitize"), file, 1);
      if (peer > 0) peerTimes.push_back(peer);
    }
    QElapsedTimer timer;
    timer.start();
    aOurs();
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    ourTimes.push_back(ours);
    aState.SetIterationTime(ours);
  }
  const auto median = [](std::vector<double>& aTimes) {
    std::sort(aTimes.begin(), aTimes.end());
    return aTimes[aTimes.size() / 2];
  };
  // Every peer run must have passed: a rejected file has no ratio.
  if (peerTimes.empty() || peerTimes.size() != ourTimes.size()) return;
  const double peer = median(peerTimes);
  aState.counters["ots_sanitize_s"] = peer;
  aState.counters["ratio_to_ots_sanitize"] = median(ourTimes) / peer;
}

void BM_OpenAndExportTrueType(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ReadFont();
  if (font.isEmpty()) {
    aState.SkipWithError("NotoSans-Regular is not installed");
    return;
  }
  AppSettings().FontExportForceNotdef = true;
  const auto openAndExport = [&font] {
    TFontContainer doc;
    Open(doc, font);
    return Export(doc);
  };
  const QByteArray written = openAndExport();
  TimeBesidePeer(aState, written, openAndExport);
}
BENCHMARK(BM_OpenAndExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_ExportTrueType(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ReadFont();
  if (font.isEmpty()) {
    aState.SkipWithError("NotoSans-Regular is not installed");
    return;
  }
  AppSettings().FontExportForceNotdef = true;
  TFontContainer doc;
  Open(doc, font);
  const QByteArray written = Export(doc);
  TimeBesidePeer(aState, written, [&doc] { benchmark::DoNotOptimize(Export(doc)); });
  const QString keep = qEnvironmentVariable("QM_BENCH_WRITE_TO");
  if (!keep.isEmpty()) {
    QFile file(keep);
    if (file.open(QIODevice::WriteOnly)) file.write(written);
  }
}
BENCHMARK(BM_ExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
