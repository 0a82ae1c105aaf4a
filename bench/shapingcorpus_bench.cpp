// Shaping throughput on long running texts, beside libharfbuzz shaping the
// same lines with the same font in the same run: Latin in Noto Sans, Arabic
// in Noto Naskh Arabic and Devanagari in Noto Sans Devanagari. The texts
// (at least 30 KB each) come from files Debian installs, taken by
// shapingcorpus_texts.py at start-up. Each line goes through a run in
// layout mode, every segment through the feature set, as the OpenType
// designer's preview shapes it. Counters: kilobytes of text, glyphs, the
// median times of one libharfbuzz pass and one of ours, taken in turn, and
// our speed as a share of libharfbuzz's (speed_vs_harfbuzz; the target is at
// least 0.5).
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "shapingbench.h"

using namespace qm;

namespace {

struct TCorpus {
  const char* Name;
  const char* Font;
  const char* Text;  // file written by the extraction script
};

const TCorpus kCorpora[] = {
    {"latin", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "latin.txt"},
    {"arabic", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", "arabic.txt"},
    {"devanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "devanagari.txt"},
};

// The texts' folder, filled once by the extraction script; empty on failure.
QString TextFolder() {
  static QTemporaryDir folder;
  static const bool written = [] {
    if (!folder.isValid()) return false;
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QM_SHAPING_TEXTS_SCRIPT), folder.path()});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
      fprintf(stderr, "%s\n", process.readAllStandardError().constData());
      return false;
    }
    return true;
  }();
  return written ? folder.path() : QString();
}

// The corpus's text read from the extraction script's folder, with its size
// in bytes; no lines when the script or the file is missing.
QStringList CorpusLines(const TCorpus& aCorpus, int64_t& aBytes) {
  aBytes = 0;
  const QString folder = TextFolder();
  if (folder.isEmpty()) return {};
  QFile text(QDir(folder).filePath(QString::fromLatin1(aCorpus.Text)));
  if (!text.open(QIODevice::ReadOnly)) return {};
  const QByteArray utf8 = text.readAll();
  aBytes = utf8.size();
  return QString::fromUtf8(utf8).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct TCorpusFixture {
  explicit TCorpusFixture(const TCorpus& aCorpus)
      : Shaping(QString::fromLatin1(aCorpus.Font), CorpusLines(aCorpus, Bytes)) {}

  int64_t Bytes = 0;  // before Shaping, which sets it while it is built
  qmbench::TShapingFixture Shaping;
};

void BM_ShapingCorpus(benchmark::State& state) {
  const TCorpus& c = kCorpora[state.range(0)];
  TCorpusFixture fixture(c);
  if (!fixture.Shaping.Valid()) return qmbench::Fail(state, QStringLiteral("font or text not available"));
  state.SetLabel(c.Name);
  // Each iteration times one libharfbuzz pass and then one of ours, and the
  // ratio is of the two medians: both see the same load on a shared machine,
  // where one median taken before the run and a mean over it did not.
  std::vector<double> harfBuzzTimes;
  std::vector<double> ourTimes;
  int64_t glyphs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(fixture.Shaping.ShapeHarfBuzz());
    const qint64 theirs = timer.nsecsElapsed();
    glyphs = fixture.Shaping.ShapeOurs();
    const double ours = double(timer.nsecsElapsed() - theirs) / 1e9;
    harfBuzzTimes.push_back(double(theirs) / 1e9);
    ourTimes.push_back(ours);
    state.SetIterationTime(ours);
  }
  const auto median = [](std::vector<double>& aTimes) {
    std::sort(aTimes.begin(), aTimes.end());
    return aTimes.empty() ? 0.0 : aTimes[aTimes.size() / 2];
  };
  const double harfBuzz = median(harfBuzzTimes);
  const double ours = std::max(median(ourTimes), 1e-9);
  state.SetBytesProcessed(int64_t(state.iterations()) * fixture.Bytes);
  state.counters["kilobytes"] = double(fixture.Bytes) / 1000;
  state.counters["glyphs"] = double(glyphs);
  state.counters["harfbuzz_ms"] = harfBuzz * 1000;
  state.counters["ours_ms"] = ours * 1000;
  // Our speed as a share of libharfbuzz's: its time over ours.
  state.counters["speed_vs_harfbuzz"] = harfBuzz / ours;
}
BENCHMARK(BM_ShapingCorpus)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

// Three passes exactly, for instruction counts under callgrind
// (--dump-before='*ShapeOurs*'): the timed benchmark's pass count follows the
// machine's load, and its first pass also builds the apply indexes.
void BM_ShapingCorpusThreePasses(benchmark::State& state) {
  const TCorpus& c = kCorpora[state.range(0)];
  TCorpusFixture fixture(c);
  if (!fixture.Shaping.Valid()) return qmbench::Fail(state, QStringLiteral("font or text not available"));
  state.SetLabel(c.Name);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.Shaping.ShapeOurs());
}
BENCHMARK(BM_ShapingCorpusThreePasses)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ShapingCorpusHarfBuzz(benchmark::State& state) {
  const TCorpus& c = kCorpora[state.range(0)];
  TCorpusFixture fixture(c);
  if (!fixture.Shaping.Valid()) return qmbench::Fail(state, QStringLiteral("font or text not available"));
  state.SetLabel(c.Name);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.Shaping.ShapeHarfBuzz());
  state.SetBytesProcessed(int64_t(state.iterations()) * fixture.Bytes);
}
BENCHMARK(BM_ShapingCorpusHarfBuzz)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
