// A TrueType font of one chain of components, each glyph a component of the
// next, opened (the nesting bound cuts it every 65 glyphs in one walk) and
// the opened chain exported as TrueType and as CFF, at 16,000 and 65,000
// links. The links-per-second counter stays level from the short chain to
// the long one when the time grows linearly (it fell with the length while
// the import asked every composite whether it used itself, down the whole
// chain). The export runs with the unused glyphs kept (/0) and left out
// (/1, the program's default): a cut leaves the glyph below it unused, and
// the export leaves out such glyphs a round at a time, one per segment and
// round, so 65 rounds at most where the rounds were as many as the links.
// The fonts are made by tests/fixtures/make_component_chain.py (fontTools)
// into the benchmark folder; without python3 and fontTools the program fails.
//
// The committed font of doubling components (tests/fixtures/componentchain/
// doubling40.ttf, 1.9 KB, made by the same script): g40 would draw 2^40
// triangles. Opened, the points bound cuts every glyph from g15 up to one
// component, so none draws out more than 49,152 points; before the bound
// its CFF export grew past 23 GB in a minute. Its variable version
// (doubling40var.ttf, one axis, two masters) exports as CFF2, whose
// subroutine search meets runs that recur nearly everywhere: it took 964 MB
// while it listed every recurring span. Timed in this process (open, and
// the opened font exported as TrueType, CFF and CFF2), and as a process of
// its own under GNU time (wall seconds and peak memory): bench_child, which
// opens and exports directly, and this program started as
// "bench_componentchain --as-the-menus-do FONT OUT", which opens and exports
// through the font manager's load and export threads, as File > Open and
// File > Export do; there also a designspace of the variable font's two
// masters (made by the script into the benchmark folder).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "export/opentypeexporter.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "outline/componentdepth.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kScript = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/make_component_chain.py");

// The font of aLinks links, made on first use; empty and the benchmark
// failed when it cannot be made.
QByteArray ChainFont(benchmark::State& aState, int aLinks) {
  const QString path = qmbench::BenchFolder(QStringLiteral("componentchain"))
                           .append(QStringLiteral("/chain%1.ttf").arg(aLinks));
  if (!QFileInfo::exists(path)) {
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("ttf"), path, QString::number(aLinks)});
    if (!script.waitForFinished(600000) || script.exitCode() != 0) {
      qmbench::Fail(aState, QStringLiteral("make_component_chain.py made no font: ") +
                                QString::fromUtf8(script.readAllStandardError()));
      return {};
    }
  }
  return qmbench::ReadInput(aState, path);
}

void Open(TFontContainer& aDoc, const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  TOpenTypeImporter(aDoc).ImportFromStream(stream);
}

// The chain as the bound leaves it: g64 nests 64 levels and g65 is empty.
bool CutAsTheBoundSays(TFontContainer& aDoc) {
  TGlyphContainer* last = nullptr;
  TGlyphContainer* cut = nullptr;
  return aDoc.GlyphByName(QStringLiteral("g64"), last) && aDoc.GlyphByName(QStringLiteral("g65"), cut) &&
         ComponentDepth(*last) == kMaxComponentDepth && cut->MainOutline()->Elements().IsEmpty();
}

void Links(benchmark::State& aState) {
  aState.SetItemsProcessed(int64_t(aState.iterations()) * aState.range(0));
}

void BM_OpenChain(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ChainFont(aState, int(aState.range(0)));
  if (font.isEmpty()) return;
  for (auto _ : aState) {
    TFontContainer doc;
    Open(doc, font);
    aState.PauseTiming();
    if (!CutAsTheBoundSays(doc)) return qmbench::Fail(aState, QStringLiteral("the chain was not cut every 65 glyphs"));
    aState.ResumeTiming();
  }
  Links(aState);
}
BENCHMARK(BM_OpenChain)->Arg(16000)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportChain(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ChainFont(aState, int(aState.range(0)));
  if (font.isEmpty()) return;
  TFontContainer doc;
  Open(doc, font);
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aState.range(1) != 0;
  const bool excluding = AppSettings().FontExportExcludeUnusedGlyphs;
  AppSettings().FontExportExcludeUnusedGlyphs = aState.range(2) != 0;
  aState.SetLabel(options.ExportAsCFF ? "CFF" : "TrueType");
  for (auto _ : aState) {
    TOpenTypeExporter exporter(doc, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    if (out.Size() == 0) {
      AppSettings().FontExportExcludeUnusedGlyphs = excluding;
      return qmbench::Fail(aState, QStringLiteral("the export wrote nothing"));
    }
  }
  AppSettings().FontExportExcludeUnusedGlyphs = excluding;
  Links(aState);
}
BENCHMARK(BM_ExportChain)
    ->ArgsProduct({{16000, 65000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

const QString kDoubling = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/componentchain/doubling40.ttf");
const QString kChild = QStringLiteral(QM_BENCH_CHILD);

// The doubling font as the bound leaves it: g14 and g40 draw 49,152 points.
bool DoublingCut(TFontContainer& aDoc) {
  TGlyphContainer* g14 = nullptr;
  TGlyphContainer* g40 = nullptr;
  return aDoc.GlyphByName(QStringLiteral("g14"), g14) && aDoc.GlyphByName(QStringLiteral("g40"), g40) &&
         ComponentPoints(*g14) == 49152 && ComponentPoints(*g40) == 49152 &&
         g40->MainOutline()->Elements().ComponentCount() == 1;
}

void BM_OpenDoubling(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = qmbench::ReadInput(aState, kDoubling);
  if (font.isEmpty()) return;
  for (auto _ : aState) {
    TFontContainer doc;
    Open(doc, font);
    aState.PauseTiming();
    if (!DoublingCut(doc)) return qmbench::Fail(aState, QStringLiteral("the doubling chain was not cut at g15"));
    aState.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDoubling)->Unit(benchmark::kMillisecond)->Iterations(5);

const QString kDoublingVariable =
    QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/componentchain/doubling40var.ttf");

// 0: the static font as TrueType, 1: as CFF, 2: the variable font as CFF2.
void BM_ExportDoubling(benchmark::State& aState) {
  qmbench::InitFontModel();
  const bool variable = aState.range(0) == 2;
  const QByteArray font = qmbench::ReadInput(aState, variable ? kDoublingVariable : kDoubling);
  if (font.isEmpty()) return;
  TFontContainer doc;
  Open(doc, font);
  if (variable != doc.IsVariable()) return qmbench::Fail(aState, QStringLiteral("the font's masters are not as made"));
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aState.range(0) != 0;
  aState.SetLabel(variable ? "CFF2" : options.ExportAsCFF ? "CFF" : "TrueType");
  for (auto _ : aState) {
    TOpenTypeExporter exporter(doc, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    if (out.Size() == 0) return qmbench::Fail(aState, QStringLiteral("the export wrote nothing"));
  }
}
BENCHMARK(BM_ExportDoubling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

const char* const kAsTheMenusDo = "--as-the-menus-do";

// This program as its own child: aFont opened by the font manager and
// exported as CFF (CFF2 for a variable font) to aOut through File > Export's
// call, both on the manager's threads.
int ExportAsTheMenusDo(const QString& aFont, const QString& aOut) {
  qmbench::InitFontModel();
  TTrueTypeFontManager manager;
  if (!manager.LoadFontFromFileEx(aFont).IsSuccess()) {
    std::fprintf(stderr, "%s did not open\n", qPrintable(aFont));
    return 1;
  }
  TMemIniFileEx& settings = manager.Project().ExportSettings();
  const QString section = QStringLiteral("options.ttf");
  settings.WriteString(section, QStringLiteral("filename"), aOut);
  settings.WriteInteger(section, QStringLiteral("outlinefmt"), 1);
  settings.WriteInteger(section, QStringLiteral("hinting"), 0);
  if (!manager.ExportFontDesktop() || QFileInfo(aOut).size() == 0) {
    std::fprintf(stderr, "%s was not exported\n", qPrintable(aFont));
    return 1;
  }
  return 0;
}

// The designspace of the variable font's two masters, made on first use;
// empty and the benchmark failed when it cannot be made.
QString DoublingDesignspace(benchmark::State& aState) {
  const QString path = qmbench::BenchFolder(QStringLiteral("componentchain"))
                           .append(QStringLiteral("/doubling/doubling.designspace"));
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QProcess script;
  script.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("doubling-designspace"), path, QStringLiteral("40")});
  if (!script.waitForFinished(600000) || script.exitCode() != 0) {
    qmbench::Fail(aState, QStringLiteral("make_component_chain.py made no designspace: ") +
                              QString::fromUtf8(script.readAllStandardError()));
    return {};
  }
  return path;
}

// The doubling fonts as processes of their own: the medians of the wall
// time and of the peak resident memory.
void BM_DoublingAsAProcess(benchmark::State& aState) {
  struct TRow {
    const char* Label;
    bool AsTheMenusDo;
    const char* Mode;  // bench_child's
    int Source;        // 0: the static font, 1: the variable one, 2: the designspace
  };
  static const TRow kRows[] = {{"open", false, "open", 0},
                               {"export", false, "export", 0},
                               {"export-cff", false, "export-cff", 0},
                               {"variable export-cff2", false, "export-cff", 1},
                               {"variable export-cff2 as the menus do", true, nullptr, 1},
                               {"designspace export-cff2 as the menus do", true, nullptr, 2}};
  const TRow& row = kRows[aState.range(0)];
  aState.SetLabel(row.Label);
  const QString source = row.Source == 0 ? kDoubling : row.Source == 1 ? kDoublingVariable : DoublingDesignspace(aState);
  if (source.isEmpty()) return;
  if (!QFileInfo::exists(source)) return qmbench::Fail(aState, source + QStringLiteral(" is missing"));
  if (!row.AsTheMenusDo && !QFileInfo::exists(kChild))
    return qmbench::Fail(aState, kChild + QStringLiteral(" is not built"));
  if (!QFileInfo::exists(qmbench::kGnuTime))
    return qmbench::Fail(aState, qmbench::kGnuTime + QStringLiteral(" is not installed (Debian's time)"));
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("doubling.out"));
  const QString program = row.AsTheMenusDo ? QFile::symLinkTarget(QStringLiteral("/proc/self/exe")) : kChild;
  QStringList arguments = row.AsTheMenusDo ? QStringList{QString::fromLatin1(kAsTheMenusDo)}
                                           : QStringList{QString::fromLatin1(row.Mode)};
  arguments << source;
  if (QLatin1String(row.Label) != QLatin1String("open")) arguments << out;
  std::vector<double> peaks, times;
  for (auto _ : aState) {
    double peak = -1;
    const qmbench::TChildRun run = qmbench::RunMeasured(program, arguments, peak);
    if (!run.Ok || peak < 0)
      return qmbench::Fail(aState, QStringLiteral("%1 failed or gave no peak").arg(QLatin1String(row.Label)));
    // The CFF2 fonts' 42 glyphs take hundreds of kilobytes; a font written
    // without them (none mapped, all left out as unused) a few hundred bytes.
    if (row.Source > 0 && QFileInfo(out).size() < 100000)
      return qmbench::Fail(aState, QStringLiteral("%1 left the glyphs out").arg(QLatin1String(row.Label)));
    peaks.push_back(peak);
    times.push_back(run.Seconds);
    aState.SetIterationTime(run.Seconds);
  }
  aState.counters["peak_mb"] = qmbench::Median(peaks);
  aState.counters["wall_s"] = qmbench::Median(times);
}
BENCHMARK(BM_DoublingAsAProcess)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kAsTheMenusDo) == 0) {
    qmbench::InstallHooks();
    return ExportAsTheMenusDo(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  return qmbench::RunBenchmarks(argc, argv);
}
