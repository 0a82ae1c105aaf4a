// Importing a TrueType font into the document beside ots-sanitize checking
// the same file, in turn in one run. Both sides run as processes of their
// own and are timed from start to end, in wall seconds and in the CPU
// seconds of all their threads: ours is bench_child importing the file (no
// reference data, the names kept), so each side's process start is counted
// alike. The ratio counters are our medians over ots-sanitize's (wall, and
// "cpu_" the CPU times).
// BM_OpenFont opens a font as the program opens it (the reference data
// loaded, every glyph named: bench_child open) beside fontTools reading it
// whole, every glyph's outline decompiled (fonttools_peer.py open), both as
// processes of their own, in turn in one run; the ratio counters are our
// medians over fontTools'. Target: 0.5 or less, in CPU time on one core
// (taskset -c N), where every thread's work counts.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include "benchtools.h"

namespace {

const char* const kFonts[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const QString kChild = QStringLiteral(QM_BENCH_CHILD);
const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");

void BM_ImportFont(benchmark::State& state) {
  const QString path = QString::fromLatin1(kFonts[state.range(0)]);
  state.SetLabel(QFileInfo(path).fileName().toStdString());
  const QByteArray bytes = qmbench::ReadInput(state, path);
  if (bytes.isEmpty()) return;
  if (!QFileInfo::exists(kOts)) return qmbench::Fail(state, kOts + QStringLiteral(" is not installed"));
  qmbench::TimeChildBesidePeer(
      state, "ots_sanitize", "ratio_to_ots", [&] { return qmbench::RunChild(kChild, {QStringLiteral("import"), path}); },
      [&] { return qmbench::RunChild(kOts, {path}); });
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ImportFont)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

const char* const kOpenFonts[] = {"/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                                  "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const QString kFontTools = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/fonttools_peer.py");

void BM_OpenFont(benchmark::State& state) {
  const QString path = QString::fromLatin1(kOpenFonts[state.range(0)]);
  state.SetLabel(QFileInfo(path).fileName().toStdString());
  if (qmbench::ReadInput(state, path).isEmpty()) return;
  if (!QFileInfo::exists(kFontTools)) return qmbench::Fail(state, kFontTools + QStringLiteral(" is missing"));
  qmbench::TimeChildBesidePeer(
      state, "fonttools", "ratio_to_fonttools",
      [&] { return qmbench::RunChild(kChild, {QStringLiteral("open"), path}); },
      [&] { return qmbench::RunChild(QStringLiteral("/usr/bin/python3"), {kFontTools, QStringLiteral("open"), path}); });
  state.counters["target"] = 0.5;
}
BENCHMARK(BM_OpenFont)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
