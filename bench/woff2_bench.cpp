// Writing NotoSans-Regular as WOFF2 (the import, the glyf transform and
// brotli at quality 11) beside woff2_compress on the same file in the same
// run. The ratio counter is our time over woff2_compress's (whose time
// includes starting its process); the target is 1.5 at most.
//
// Reading it back: woff2_compress's NotoSans-Regular.woff2 rebuilt into a
// plain sfnt (brotli, the glyf and loca rebuild) beside woff2_decompress on
// the same file; the target is 3 at most.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "benchtools.h"
#include "export/woffexporter.h"
#include "foundation/classes.streams.h"
#include "tables/woffimporter.h"

using namespace qm;

namespace {

const QString kFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The median of five runs of a woff2 tool on a copy of the file, in seconds; 0 without the program.
double PeerSeconds(const QByteArray& aFont, const QString& aPeer = QStringLiteral("/usr/bin/woff2_compress"),
                   const QString& aName = QStringLiteral("font.ttf")) {
  return qmbench::MedianToolSeconds(aFont, aPeer, aName);
}

void BM_WriteWOFF2(benchmark::State& state) {
  QFile file(kFont);
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("NotoSans-Regular is not installed");
    return;
  }
  const QByteArray font = file.readAll();
  int64_t written = 0;
  for (auto _ : state) {
    TWOFFExporter exporter;
    TMemoryStream stream(font);
    exporter.LoadTTFFromStream(stream);
    written = exporter.SaveWOFF2().size();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * font.size());
  state.counters["woff2_bytes"] = double(written);
  const double peer = PeerSeconds(font);
  if (peer > 0) {
    state.counters["woff2_compress_s"] = peer;
    state.counters["ratio_to_woff2_compress"] =
        benchmark::Counter(peer, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_WriteWOFF2)->Unit(benchmark::kMillisecond)->Iterations(3);

// woff2_compress's form of the font, read back from its temporary folder; empty without the program.
QByteArray CompressedByTheTool(const QByteArray& aFont) {
  const QString tool = QStringLiteral("/usr/bin/woff2_compress");
  if (!QFileInfo::exists(tool)) return {};
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("font.ttf"));
  QFile file(copy);
  if (!file.open(QIODevice::WriteOnly) || file.write(aFont) != aFont.size()) return {};
  file.close();
  QProcess process;
  process.start(tool, {copy});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
  QFile woff2(dir.filePath(QStringLiteral("font.woff2")));
  if (!woff2.open(QIODevice::ReadOnly)) return {};
  return woff2.readAll();
}

void BM_ReadWOFF2(benchmark::State& state) {
  QFile file(kFont);
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("NotoSans-Regular is not installed");
    return;
  }
  const QByteArray web = CompressedByTheTool(file.readAll());
  if (web.isEmpty()) {
    state.SkipWithError("woff2_compress is not installed");
    return;
  }
  int64_t rebuilt = 0;
  for (auto _ : state) {
    TWOFFImporter importer;
    TMemoryStream in(web);
    importer.LoadWOFFFromStream(in);
    TMemoryStream out;
    importer.SaveTTFToStream(out);
    rebuilt = out.Size();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * web.size());
  state.counters["sfnt_bytes"] = double(rebuilt);
  const double peer = PeerSeconds(web, QStringLiteral("/usr/bin/woff2_decompress"), QStringLiteral("font.woff2"));
  if (peer > 0) {
    state.counters["woff2_decompress_s"] = peer;
    state.counters["ratio_to_woff2_decompress"] =
        benchmark::Counter(peer, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_ReadWOFF2)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
