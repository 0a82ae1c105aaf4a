// Opening CFF-flavoured fonts into the document (Cantarell-Regular and the
// CID-keyed fixture) beside ots-sanitize checking the same file in the same
// run, and writing Cantarell's 'CFF ' table back from the document. The ratio
// counter is the import's time over ots-sanitize's (whose time includes
// starting its process).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include "benchtools.h"
#include "document/fontcontainer.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecff.h"

using namespace qm;

namespace {

QString FontPath(int aIndex) {
  if (aIndex == 0) return QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  return QDir(QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/cff")).absoluteFilePath(QStringLiteral("cid.otf"));
}

// The median of seven runs of ots-sanitize on the file, in seconds; 0 without the program.
double OtsSeconds(const QString& aFont) {
  return qmbench::MedianToolSecondsOnFile(QStringLiteral("/usr/bin/ots-sanitize"), aFont, 7, 60000);
}

bool ReadFont(const QString& aPath, QByteArray& aBytes) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  aBytes = file.readAll();
  return true;
}

void Import(TFontContainer& aDocument, const QByteArray& aBytes) {
  TOpenTypeImporter importer(aDocument);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream stream(aBytes);
  importer.ImportFromStream(stream);
}

void BM_ImportCFFFont(benchmark::State& state) {
  const QString path = FontPath(int(state.range(0)));
  QByteArray bytes;
  if (!ReadFont(path, bytes)) {
    state.SkipWithError("font not installed");
    return;
  }
  state.SetLabel(QFileInfo(path).fileName().toStdString());
  for (auto _ : state) {
    TFontContainer document;
    Import(document, bytes);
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
BENCHMARK(BM_ImportCFFFont)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Charstrings encoded from every glyph's default master layer, charset,
// strings, DICTs and offsets.
void BM_WriteCFFTable(benchmark::State& state) {
  QByteArray bytes;
  if (!ReadFont(FontPath(0), bytes)) {
    state.SkipWithError("font not installed");
    return;
  }
  TFontContainer document;
  Import(document, bytes);
  int64_t written = 0;
  for (auto _ : state) {
    TTableCFF table(TTag("CFF "));
    TCFFFontEntry* entry = table.CFFFont().AddEntry();
    entry->FontContainer = &document;
    entry->Name = QStringLiteral("Cantarell-Regular");
    entry->Matrix2 = {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1};
    TMemoryStream stream;
    table.SaveToStream(stream);
    written = stream.Size();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * written);
  state.counters["glyphs"] = document.Count();
}
BENCHMARK(BM_WriteCFFTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
