// Opening NotoSans-Regular and exporting it as TrueType beside ots-sanitize
// reading the same file and writing the font it accepts, in turn in one run
// (BM_OpenAndExportTrueType): both sides run as processes of their own (ours
// bench_child) and are timed in wall seconds from start to end, so each
// side's process start is counted alike; the ratio counter is our median over
// ots-sanitize's. The export alone is timed too, on a document opened once
// in this process (BM_ExportTrueType): a process peer has no like time for
// it, so it has no ratio. QM_BENCH_FONT names another font to open, and
// QM_BENCH_WRITE_TO a file that keeps what the export wrote, so the bytes of
// two builds can be compared. BM_ExportCJKAsCFF exports the first font of
// Noto Sans CJK Regular's collection (65,535 CID-keyed glyphs) as CFF on a
// document opened once, the export alone timed; BM_OpenAndExportCJKAsCFF
// opens and exports that font as a process of its own (bench_child) beside
// fontTools opening it (every charstring decompiled) and saving it
// (fonttools_peer.py), in turn in one run. Both check the export with
// ots-sanitize and fail when it refuses it. The reference data is loaded first, as the
// program loads it: without it the import takes other roads (naming through
// the glyph list, glyph classes from the Unicode data) and the export writes
// another GDEF table.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"
#include "tables/opentypeimporter.h"
#include "tables/truetypecollection.h"

using namespace qm;

namespace {

const QString kFont = qEnvironmentVariableIsEmpty("QM_BENCH_FONT")
                          ? QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")
                          : qEnvironmentVariable("QM_BENCH_FONT");

void Open(TFontContainer& aDoc, const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  TOpenTypeImporter importer(aDoc);
  importer.ImportFromStream(stream);
}

QByteArray Export(TFontContainer& aDoc, bool aCFF = false) {
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aCFF;
  TOpenTypeExporter exporter(aDoc, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  return out.Bytes();
}

const QString kChild = QStringLiteral(QM_BENCH_CHILD);
const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");

void BM_OpenAndExportTrueType(benchmark::State& aState) {
  if (qmbench::ReadInput(aState, kFont).isEmpty()) return;
  if (!QFileInfo::exists(kOts)) return qmbench::Fail(aState, kOts + QStringLiteral(" is not installed"));
  QTemporaryDir dir;
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  const QString theirs = dir.filePath(QStringLiteral("ots.ttf"));
  qmbench::TimeBesidePeer(
      aState, "ots_sanitize", "ratio_to_ots_sanitize",
      [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("export"), kFont, ours}); },
      [&] { return qmbench::ChildSeconds(kOts, {kFont, theirs}); });
  aState.counters["font_bytes"] = double(QFileInfo(ours).size());
}
BENCHMARK(BM_OpenAndExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void BM_ExportTrueType(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = qmbench::ReadInput(aState, kFont);
  if (font.isEmpty()) return;
  TFontContainer doc;
  Open(doc, font);
  const QByteArray written = Export(doc);
  for (auto _ : aState) aState.SetIterationTime(qmbench::WallSeconds([&doc] { benchmark::DoNotOptimize(Export(doc)); }));
  aState.counters["font_bytes"] = double(written.size());
  const QString keep = qEnvironmentVariable("QM_BENCH_WRITE_TO");
  if (!keep.isEmpty()) {
    QFile file(keep);
    if (file.open(QIODevice::WriteOnly)) file.write(written);
  }
}
BENCHMARK(BM_ExportTrueType)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

const QString kCJK = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
const QString kFontTools = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/fonttools_peer.py");

// The first font of the CJK collection as a file of its own in aDir; empty,
// and the benchmark failed, when it cannot be had.
QString ExtractCJK(benchmark::State& aState, const QTemporaryDir& aDir) {
  if (!QFileInfo::exists(kCJK)) {
    qmbench::Fail(aState, kCJK + QStringLiteral(" is not installed (fonts-noto-cjk)"));
    return {};
  }
  TTrueTypeCollection collection;
  collection.ExtractFontInfoFromFile(kCJK);
  if (collection.TheGeneralFontInfoList.Count() == 0) {
    qmbench::Fail(aState, QStringLiteral("no font in ") + kCJK);
    return {};
  }
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
  collection.SaveExtractedTrueTypeFontsToFileFromFile(kCJK, aDir.path(), QStringLiteral("member"));
  return aDir.filePath(QStringLiteral("member0.ttf"));
}

// Whether ots-sanitize accepts the font at aPath; the benchmark fails when not.
bool OtsAccepts(benchmark::State& aState, const QString& aPath) {
  if (!QFileInfo::exists(kOts)) {
    qmbench::Fail(aState, kOts + QStringLiteral(" is not installed"));
    return false;
  }
  if (qmbench::ChildSeconds(kOts, {aPath}) < 0) {
    qmbench::Fail(aState, QStringLiteral("ots-sanitize refuses the export ") + aPath);
    return false;
  }
  return true;
}

void BM_ExportCJKAsCFF(benchmark::State& aState) {
  qmbench::InitFontModel();
  QTemporaryDir dir;
  const QString member = ExtractCJK(aState, dir);
  if (member.isEmpty()) return;
  const QByteArray font = qmbench::ReadInput(aState, member);
  if (font.isEmpty()) return;
  TFontContainer doc;
  TMemoryStream stream(font);
  TOpenTypeImporter importer(doc);
  importer.ImportFromStream(stream);
  if (!importer.FontWasCFF()) return qmbench::Fail(aState, QStringLiteral("the first font of the collection is not CFF"));
  QByteArray written;
  for (auto _ : aState) aState.SetIterationTime(qmbench::WallSeconds([&] { written = Export(doc, true); }));
  aState.counters["glyphs"] = double(doc.Count());
  aState.counters["font_bytes"] = double(written.size());
  const QString out = dir.filePath(QStringLiteral("export.otf"));
  QFile file(out);
  if (!file.open(QIODevice::WriteOnly) || file.write(written) != written.size())
    return qmbench::Fail(aState, QStringLiteral("cannot write ") + out);
  file.close();
  OtsAccepts(aState, out);
}
BENCHMARK(BM_ExportCJKAsCFF)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_OpenAndExportCJKAsCFF(benchmark::State& aState) {
  QTemporaryDir dir;
  const QString member = ExtractCJK(aState, dir);
  if (member.isEmpty()) return;
  if (!QFileInfo::exists(kFontTools)) return qmbench::Fail(aState, kFontTools + QStringLiteral(" is missing"));
  const QString ours = dir.filePath(QStringLiteral("ours.otf"));
  const QString theirs = dir.filePath(QStringLiteral("fonttools.otf"));
  qmbench::TimeBesidePeer(
      aState, "fonttools", "ratio_to_fonttools",
      [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("export"), member, ours}); },
      [&] { return qmbench::ChildSeconds(QStringLiteral("/usr/bin/python3"), {kFontTools, QStringLiteral("export"), member, theirs}); });
  if (!QFileInfo::exists(ours)) return;
  aState.counters["font_bytes"] = double(QFileInfo(ours).size());
  OtsAccepts(aState, ours);
}
BENCHMARK(BM_OpenAndExportCJKAsCFF)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
