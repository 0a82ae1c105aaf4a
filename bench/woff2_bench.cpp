// Writing NotoSans-Regular as WOFF2 (the glyf transform and brotli at
// quality 11) beside woff2_compress on the same file, and reading it back
// (woff2_compress's NotoSans-Regular.woff2 rebuilt into a plain sfnt: brotli,
// the glyf and loca rebuild) beside woff2_decompress on the same file, each
// in turn in one run. Both sides run as processes of their own (ours
// bench_child) and are timed in wall seconds from start to end; the ratio
// counters are our median over the tool's. The targets are 1.5 for the
// writing and 3 for the reading at most.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchtools.h"

namespace {

const QString kFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
const QString kChild = QStringLiteral(QM_BENCH_CHILD);
const QString kCompress = QStringLiteral("/usr/bin/woff2_compress");
const QString kDecompress = QStringLiteral("/usr/bin/woff2_decompress");

// aBytes written to aPath; false when they cannot be.
bool Save(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

void BM_WriteWOFF2(benchmark::State& state) {
  const QByteArray font = qmbench::ReadInput(state, kFont);
  if (font.isEmpty()) return;
  if (!QFileInfo::exists(kCompress)) return qmbench::Fail(state, kCompress + QStringLiteral(" is not installed"));
  // The tool writes font.woff2 beside its input.
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("font.ttf"));
  if (!Save(copy, font)) return qmbench::Fail(state, QStringLiteral("cannot write a copy of the font"));
  const QString ours = dir.filePath(QStringLiteral("ours.woff2"));
  qmbench::TimeBesidePeer(
      state, "woff2_compress", "ratio_to_woff2_compress",
      [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("woff2"), copy, ours}); },
      [&] { return qmbench::ChildSeconds(kCompress, {copy}); });
  state.SetBytesProcessed(int64_t(state.iterations()) * font.size());
  state.counters["woff2_bytes"] = double(QFileInfo(ours).size());
  state.counters["woff2_compress_bytes"] = double(QFileInfo(dir.filePath(QStringLiteral("font.woff2"))).size());
}
BENCHMARK(BM_WriteWOFF2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ReadWOFF2(benchmark::State& state) {
  const QByteArray font = qmbench::ReadInput(state, kFont);
  if (font.isEmpty()) return;
  if (!QFileInfo::exists(kCompress) || !QFileInfo::exists(kDecompress))
    return qmbench::Fail(state, QStringLiteral("woff2_compress and woff2_decompress are not installed"));
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("font.ttf"));
  const QString web = dir.filePath(QStringLiteral("font.woff2"));
  if (!Save(copy, font) || qmbench::ChildSeconds(kCompress, {copy}) < 0 || !QFileInfo::exists(web))
    return qmbench::Fail(state, QStringLiteral("woff2_compress did not write the WOFF2 file"));
  // woff2_decompress writes font.ttf beside its input again.
  const QString ours = dir.filePath(QStringLiteral("ours.ttf"));
  qmbench::TimeBesidePeer(
      state, "woff2_decompress", "ratio_to_woff2_decompress",
      [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("unwoff2"), web, ours}); },
      [&] { return qmbench::ChildSeconds(kDecompress, {web}); });
  state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(web).size());
  state.counters["sfnt_bytes"] = double(QFileInfo(ours).size());
}
BENCHMARK(BM_ReadWOFF2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
