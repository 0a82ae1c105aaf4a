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

// The median of five runs of ots-sanitize on the exported file, in seconds;
// 0 without the program or when it rejects the file.
double PeerSeconds(const QByteArray& aFont) {
  return qmbench::MedianToolSeconds(aFont, QStringLiteral("/usr/bin/ots-sanitize"), QStringLiteral("font.ttf"));
}

void AddPeer(benchmark::State& aState, const QByteArray& aWritten) {
  aState.counters["font_bytes"] = double(aWritten.size());
  const double peer = PeerSeconds(aWritten);
  if (peer <= 0) return;
  aState.counters["ots_sanitize_s"] = peer;
  aState.counters["ratio_to_ots_sanitize"] =
      benchmark::Counter(peer, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenAndExportTrueType(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ReadFont();
  if (font.isEmpty()) {
    aState.SkipWithError("NotoSans-Regular is not installed");
    return;
  }
  AppSettings().FontExportForceNotdef = true;
  QByteArray written;
  for (auto _ : aState) {
    TFontContainer doc;
    Open(doc, font);
    written = Export(doc);
  }
  AddPeer(aState, written);
}
BENCHMARK(BM_OpenAndExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(3);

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
  QByteArray written;
  for (auto _ : aState) written = Export(doc);
  AddPeer(aState, written);
  const QString keep = qEnvironmentVariable("QM_BENCH_WRITE_TO");
  if (!keep.isEmpty()) {
    QFile file(keep);
    if (file.open(QIODevice::WriteOnly)) file.write(written);
  }
}
BENCHMARK(BM_ExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
