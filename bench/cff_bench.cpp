// Importing CFF-flavoured fonts into the document (Cantarell-Regular and the
// CID-keyed fixture) beside ots-sanitize checking the same file, in turn in
// one run; both sides run as processes of their own (ours bench_child
// importing the file) and are timed in wall seconds from start to end. The
// ratio counter is our median over ots-sanitize's. And writing Cantarell's
// 'CFF ' table back from the document, which has no peer.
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

const QString kChild = QStringLiteral(QM_BENCH_CHILD);
const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");

void Import(TFontContainer& aDocument, const QByteArray& aBytes) {
  TOpenTypeImporter importer(aDocument);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream stream(aBytes);
  importer.ImportFromStream(stream);
}

void BM_ImportCFFFont(benchmark::State& state) {
  const QString path = FontPath(int(state.range(0)));
  state.SetLabel(QFileInfo(path).fileName().toStdString());
  const QByteArray bytes = qmbench::ReadInput(state, path);
  if (bytes.isEmpty()) return;
  if (!QFileInfo::exists(kOts)) return qmbench::Fail(state, kOts + QStringLiteral(" is not installed"));
  qmbench::TimeBesidePeer(
      state, "ots_sanitize", "ratio_to_ots", [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("import"), path}); },
      [&] { return qmbench::ChildSeconds(kOts, {path}); });
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ImportCFFFont)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

// Charstrings encoded from every glyph's default master layer, charset,
// strings, DICTs and offsets.
void BM_WriteCFFTable(benchmark::State& state) {
  const QByteArray bytes = qmbench::ReadInput(state, FontPath(0));
  if (bytes.isEmpty()) return;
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

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
