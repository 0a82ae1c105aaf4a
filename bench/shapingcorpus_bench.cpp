// Shaping throughput on long running texts, beside libharfbuzz shaping the
// same lines with the same font in the same run: Latin in Noto Sans, Arabic
// in Noto Naskh Arabic and Devanagari in Noto Sans Devanagari. The texts
// (at least 30 KB each) come from files Debian installs, taken by
// shapingcorpus_texts.py at start-up. Each line goes through a run in
// layout mode, every segment through the feature set, as the OpenType
// designer's preview shapes it. Counters: kilobytes of text, glyphs, the
// libharfbuzz time of one pass (median of seven) and our speed as a share
// of libharfbuzz's (speed_vs_harfbuzz; the target is at least 0.5).
#include <benchmark/benchmark.h>
#include <hb.h>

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
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "layout/featureset.h"
#include "shaping/shaping.glyphrun.h"
#include "tables/opentypeimporter.h"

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

class TCorpusFixture {
 public:
  explicit TCorpusFixture(const TCorpus& aCorpus) {
    static QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QUILLMARK_DATA_DIR")) qputenv("QUILLMARK_DATA_DIR", QM_SOURCE_DATA_DIR);
    static TdmGlobalNon* module = [] {
      auto* m = new TdmGlobalNon();
      m->InitFontData();
      return m;
    }();
    (void)module;
    const QString folder = TextFolder();
    if (folder.isEmpty()) return;
    QFile text(QDir(folder).filePath(QString::fromLatin1(aCorpus.Text)));
    QFile font(QString::fromLatin1(aCorpus.Font));
    if (!text.open(QIODevice::ReadOnly) || !font.open(QIODevice::ReadOnly)) return;
    const QByteArray utf8 = text.readAll();
    Bytes = utf8.size();
    Lines = QString::fromUtf8(utf8).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    FontBytes = font.readAll();
    Font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(*Font);
    importer.ImportFromFile(QString::fromLatin1(aCorpus.Font));
    hb_blob_t* blob =
        hb_blob_create(FontBytes.constData(), unsigned(FontBytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    HBFont = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    Buffer = hb_buffer_create();
  }
  ~TCorpusFixture() {
    if (Buffer) hb_buffer_destroy(Buffer);
    if (HBFont) hb_font_destroy(HBFont);
  }

  bool Valid() const { return Font && Font->Count() > 0 && !Lines.isEmpty(); }

  int64_t ShapeOurs() {
    int64_t glyphs = 0;
    for (const QString& line : Lines) {
      TGlyphRun run(Font.get());
      run.AddText(line, nullptr, nullptr);
      run.Prepare(0);
      for (int s = 0; s < run.Count(); ++s) {
        TOpenTypeFeatureTagRecList tags;
        TScriptSegment* segment = run.Items(s);
        Font->FeatureSet().ApplyToRun(segment, tags, 0, true);
        glyphs += segment->Count();
      }
    }
    return glyphs;
  }

  int64_t ShapeHarfBuzz() {
    int64_t glyphs = 0;
    for (const QString& line : Lines) {
      hb_buffer_clear_contents(Buffer);
      hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(line.utf16()), int(line.size()), 0,
                          int(line.size()));
      hb_buffer_guess_segment_properties(Buffer);
      hb_shape(HBFont, Buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(Buffer);
    }
    return glyphs;
  }

  // The median of seven passes, in seconds.
  double HarfBuzzSeconds() {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
      QElapsedTimer timer;
      timer.start();
      benchmark::DoNotOptimize(ShapeHarfBuzz());
      times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  int64_t Bytes = 0;
  QStringList Lines;
  QByteArray FontBytes;  // libharfbuzz's blob reads it in place
  std::unique_ptr<TFontContainer> Font;
  hb_font_t* HBFont = nullptr;
  hb_buffer_t* Buffer = nullptr;
};

void BM_ShapingCorpus(benchmark::State& state) {
  const TCorpus& c = kCorpora[state.range(0)];
  TCorpusFixture fixture(c);
  if (!fixture.Valid()) {
    state.SkipWithError("font or text not available");
    return;
  }
  state.SetLabel(c.Name);
  const double harfBuzz = fixture.HarfBuzzSeconds();
  int64_t glyphs = 0;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) glyphs = fixture.ShapeOurs();
  const double ours = double(timer.nsecsElapsed()) / 1e9 / double(std::max<int64_t>(1, state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * fixture.Bytes);
  state.counters["kilobytes"] = double(fixture.Bytes) / 1000;
  state.counters["glyphs"] = double(glyphs);
  state.counters["harfbuzz_ms"] = harfBuzz * 1000;
  // Our speed as a share of libharfbuzz's: its time over ours.
  state.counters["speed_vs_harfbuzz"] = harfBuzz / ours;
}
BENCHMARK(BM_ShapingCorpus)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShapingCorpusHarfBuzz(benchmark::State& state) {
  const TCorpus& c = kCorpora[state.range(0)];
  TCorpusFixture fixture(c);
  if (!fixture.Valid()) {
    state.SkipWithError("font or text not available");
    return;
  }
  state.SetLabel(c.Name);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.ShapeHarfBuzz());
  state.SetBytesProcessed(int64_t(state.iterations()) * fixture.Bytes);
}
BENCHMARK(BM_ShapingCorpusHarfBuzz)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
