// Importing a TrueType font into the document beside ots-sanitize checking
// the same file, in turn in one run. Both sides run as processes of their
// own and are timed in wall seconds from start to end: ours is bench_child
// importing the file (no reference data, the names kept), so each side's
// process start is counted alike. The ratio counter is our median over
// ots-sanitize's.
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
  qmbench::TimeBesidePeer(
      state, "ots_sanitize", "ratio_to_ots", [&] { return qmbench::ChildSeconds(kChild, {QStringLiteral("import"), path}); },
      [&] { return qmbench::ChildSeconds(kOts, {path}); });
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ImportFont)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
