// Opening a TrueType font into the document, beside ots-sanitize checking the
// same file in the same run. The ratio counter is the import's time over
// ots-sanitize's (whose time includes starting its process).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>


#include "benchtools.h"
#include "document/fontcontainer.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFonts[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// The median of seven runs of ots-sanitize on the file, in seconds; 0 without the program.
double OtsSeconds(const QString& aFont) {
  return qmbench::MedianToolSecondsOnFile(QStringLiteral("/usr/bin/ots-sanitize"), aFont, 7, 60000);
}

void BM_ImportFont(benchmark::State& state) {
  const QString path = QString::fromLatin1(kFonts[state.range(0)]);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("font not installed");
    return;
  }
  const QByteArray bytes = file.readAll();
  state.SetLabel(QFileInfo(path).fileName().toStdString());
  for (auto _ : state) {
    TFontContainer document;
    TOpenTypeImporter importer(document);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(bytes);
    importer.ImportFromStream(stream);
    benchmark::DoNotOptimize(document.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
  const double ots = OtsSeconds(path);
  if (ots > 0) {
    state.counters["ots_sanitize_s"] = ots;
    // Seconds per import divided by ots-sanitize's seconds.
    state.counters["ratio_to_ots"] = benchmark::Counter(ots, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_ImportFont)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
