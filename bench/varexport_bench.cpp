// Opening the nine-axis variable fixture of tests/fixtures/variable (300
// glyphs, each varying over regions of one and of two axes) and exporting it
// as a variable TrueType font, beside fontTools opening and saving the same
// file in the same run, one warm round of each per iteration in turn, both
// in wall seconds. The counters give both medians and fontTools' time over
// ours (speedup; the target is at least 2). Without the fixture or without
// fontTools the benchmark fails.
#include <benchmark/benchmark.h>

#include <QFile>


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

void BM_OpenAndExportVariable(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = qmbench::ReadInput(aState, kFont);
  if (font.isEmpty()) return;
  AppSettings().FontExportForceNotdef = true;
  qmbench::TimeBesidePeer(
      aState, "fontTools", "speedup",
      [&] { return qmbench::WallSeconds([&] { benchmark::DoNotOptimize(OpenAndExport(font)); }); },
      [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {kFont, QStringLiteral("2")}); }, true);
}
BENCHMARK(BM_OpenAndExportVariable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
