// Peak memory (resident set) before anything is opened (our reference data
// loaded, fontTools imported), of opening a font, and of opening and
// exporting it, beside fontTools doing the same (fonttools_peer.py): Noto
// Serif and Noto Sans Regular, the first font of Noto Sans CJK Regular's
// collection, two variable fonts from npm that scripts/setup.sh installs
// (roboto-flex, thirteen axes, and recursive, five), decoded from their
// WOFF2 files and exported as variable fonts, the two CFF2 variable fonts of
// Source Sans 3 VF (upright and italic, from the npm package source-sans,
// which scripts/setup.sh installs beside the benchmarks' other fonts),
// exported as variable CFF2 fonts, and the variable doubling font of
// tests/fixtures/componentchain (1.9 KB, one axis), whose components the
// bound cuts to 49,152 points a glyph, exported as variable TrueType.
// Our open and export take File > Open and File > Export's road (bench_child
// export-program): the program's load thread, then its export thread, which
// exports a snapshot of the document on the worker; the snapshot's copy and
// the subroutine search are what such an export adds to the open. fontTools
// writes the boxes of the doubling font as read: its sums would walk the
// 2^40 members of the last glyph.
// Each side runs as a child process of its own (our side bench_child), in
// turn, started by GNU time, which reports the child's ru_maxrss: a child
// this program spawns itself counts this program's resident pages from
// before its exec in its own ru_maxrss, which hid every peak below ours.
// On the doubling font our peak is mostly the process itself: a program that
// links Qt Gui and does nothing peaks near 14.5 MB (its libraries' exit code
// alone adds 1.9 MB), and the road maps nearly every 64 KB window of our own
// code (the kernel maps a faulted page's whole window), some 4 MB, where
// fontTools holds 15 MB in all.
// Counters: both medians of the peak in megabytes and of the wall time, and
// ratio_to_fonttools, our peak over fontTools'; the targets are 1.2 for the
// open and 1.5 for the export. The start row fails when a program that only
// opens fonts maps the PDF library (qpdf, which brings TLS libraries with it):
// only the user interface reads PDF artwork.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <string>
#include <vector>

#include "benchtools.h"
#include "foundation/classes.streams.h"
#include "tables/truetypecollection.h"
#include "tables/woffimporter.h"

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/fonttools_peer.py");
const QString kChild = QStringLiteral(QM_BENCH_CHILD);

struct TFont {
  const char* Name;
  // A WOFF2 file: within the web fonts' folder; "bench:": within the
  // benchmarks' fonts folder.
  const char* Path;
  // What installs it, named when it is missing.
  const char* Package;
  // fontTools writes the glyph boxes as read.
  bool PeerKeepsBoxes = false;
};
const TFont kFonts[] = {
    {"NotoSerif-Regular", "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf", "the Debian package fonts-noto-core"},
    {"NotoSansCJK-Regular", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
     "the Debian package fonts-noto-cjk"},
    {"roboto-flex (variable)", "@fontsource-variable/roboto-flex/files/roboto-flex-latin-full-normal.woff2",
     "the npm package @fontsource-variable/roboto-flex"},
    {"recursive (variable)", "@fontsource-variable/recursive/files/recursive-latin-full-normal.woff2",
     "the npm package @fontsource-variable/recursive"},
    {"NotoSans-Regular", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "the Debian package fonts-noto-core"},
    {"SourceSans3VF-Upright (CFF2 variable)", "bench:source-sans/VF/SourceSans3VF-Upright.otf",
     "the npm package source-sans"},
    {"SourceSans3VF-Italic (CFF2 variable)", "bench:source-sans/VF/SourceSans3VF-Italic.otf",
     "the npm package source-sans"},
    {"doubling40var (variable, composites)", QM_SOURCE_DATA_DIR "/../tests/fixtures/componentchain/doubling40var.ttf",
     "the repository (tests/fixtures/make_component_chain.py doubling-variable)", true}};
constexpr int kFontCount = int(sizeof(kFonts) / sizeof(kFonts[0]));

// Where scripts/setup.sh installs the npm web fonts (QM_WEB_FONTS, as the
// tests read it).
QString WebFontPath(const char* aFile) {
  QString folder = qEnvironmentVariable("QM_WEB_FONTS");
  if (folder.isEmpty()) {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    folder = cache + QStringLiteral("/quillmark/webfonts");
  }
  return folder + QStringLiteral("/node_modules/") + QString::fromLatin1(aFile);
}

// Where scripts/setup.sh installs the benchmarks' own fonts from npm
// (QM_BENCH_FONTS), apart from the web fonts, which the tests' sweeps read.
QString BenchFontPath(const QString& aFile) {
  QString folder = qEnvironmentVariable("QM_BENCH_FONTS");
  if (folder.isEmpty()) {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    folder = cache + QStringLiteral("/quillmark/benchfonts");
  }
  return folder + QStringLiteral("/node_modules/") + aFile;
}

QString FontPath(const TFont& aFont) {
  const QString path = QString::fromLatin1(aFont.Path);
  if (path.startsWith(QLatin1String("bench:"))) return BenchFontPath(path.mid(6));
  return path.endsWith(QLatin1String(".woff2")) ? WebFontPath(aFont.Path) : path;
}

// Both sides run, fontTools first; false (the benchmark failed) when either
// failed or gave no peak.
bool RunBoth(benchmark::State& aState, const QStringList& aPeerArguments, const QStringList& aOurArguments,
             std::vector<double>& aPeerPeaks, std::vector<double>& aOurPeaks, qmbench::TChildRun& aOur,
             qmbench::TChildRun& aPeer) {
  if (!QFileInfo::exists(qmbench::kGnuTime)) {
    qmbench::Fail(aState, qmbench::kGnuTime + QStringLiteral(" is not installed (Debian's time)"));
    return false;
  }
  double peerPeak = -1, ourPeak = -1;
  aPeer = qmbench::RunMeasured(QStringLiteral("/usr/bin/python3"), aPeerArguments, peerPeak);
  aOur = qmbench::RunMeasured(kChild, aOurArguments, ourPeak);
  if (!aPeer.Ok || !aOur.Ok) {
    qmbench::Fail(aState, !aPeer.Ok ? QStringLiteral("fontTools failed (is python3-fonttools installed?)")
                                   : QStringLiteral("bench_child failed"));
    return false;
  }
  if (peerPeak < 0 || ourPeak < 0) {
    qmbench::Fail(aState, QStringLiteral("time reported no peak"));
    return false;
  }
  aPeerPeaks.push_back(peerPeak);
  aOurPeaks.push_back(ourPeak);
  return true;
}

// The font both sides open: the file itself, a collection's first font
// written out on its own (by our splitter, once) into aDir, or a WOFF2 file
// rebuilt into a plain sfnt there (by our reader, once).
QString FontToOpen(const TFont& aFont, const QTemporaryDir& aDir) {
  const QString path = FontPath(aFont);
  if (path.endsWith(QLatin1String(".woff2"))) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray web = in.readAll();
    qm::TWOFFImporter importer;
    qm::TMemoryStream stream(web), sfnt;
    importer.LoadWOFFFromStream(stream);
    importer.SaveTTFToStream(sfnt);
    const QString decoded = QDir(aDir.path()).filePath(QStringLiteral("web.ttf"));
    QFile out(decoded);
    if (!out.open(QIODevice::WriteOnly) || out.write(sfnt.Bytes()) != sfnt.Size()) return {};
    return decoded;
  }
  if (!path.endsWith(QLatin1String(".ttc"))) return path;
  qm::TTrueTypeCollection collection;
  collection.ExtractFontInfoFromFile(path);
  if (collection.TheGeneralFontInfoList.Count() == 0) return {};
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
  collection.SaveExtractedTrueTypeFontsToFileFromFile(path, aDir.path(), QStringLiteral("member"));
  return QDir(aDir.path()).filePath(QStringLiteral("member0.ttf"));
}

void BM_PeakMemory(benchmark::State& aState) {
  const TFont& font = kFonts[aState.range(0)];
  const bool exporting = aState.range(1) != 0;
  aState.SetLabel(std::string(font.Name) + (exporting ? " open+export" : " open"));
  if (!QFileInfo::exists(FontPath(font)))
    return qmbench::Fail(aState, QStringLiteral("%1 is not installed: %2 has it (scripts/setup.sh installs it)")
                                     .arg(FontPath(font), QLatin1String(font.Package)));
  if (!QFileInfo::exists(kChild)) return qmbench::Fail(aState, kChild + QStringLiteral(" is not built"));
  QTemporaryDir dir;
  QString source;
  try {
    source = FontToOpen(font, dir);
  } catch (const std::exception& e) {
    return qmbench::Fail(aState, QStringLiteral("preparing %1: %2").arg(FontPath(font), QString::fromUtf8(e.what())));
  }
  if (!QFileInfo::exists(source)) return qmbench::Fail(aState, QStringLiteral("%1 gave no font").arg(FontPath(font)));
  std::vector<double> ourPeaks, peerPeaks, ourTimes, peerTimes;
  int run = 0;
  for (auto _ : aState) {
    QStringList ours{exporting ? QStringLiteral("export-program") : QStringLiteral("open"), source};
    QStringList theirs{kPeer, exporting ? QStringLiteral("export") : QStringLiteral("open"), source};
    if (exporting) {
      // Ours writes into a folder, as File > Export does: an empty one each
      // run, so that every run does the same work. Over the last run's file
      // the export would move that aside first, asking fontconfig whether
      // it is an installed font, which fontTools, overwriting, never does.
      const QString folder = dir.filePath(QStringLiteral("ours%1").arg(run));
      QDir().mkpath(folder);
      ours << folder;
      theirs << dir.filePath(QStringLiteral("fonttools%1.out").arg(run));
      ++run;
    }
    if (font.PeerKeepsBoxes) theirs << QStringLiteral("keep-boxes");
    qmbench::TChildRun our, peer;
    if (!RunBoth(aState, theirs, ours, peerPeaks, ourPeaks, our, peer)) return;
    peerTimes.push_back(peer.Seconds);
    ourTimes.push_back(our.Seconds);
    aState.SetIterationTime(our.Seconds);
  }
  const double peak = qmbench::Median(ourPeaks), peerPeak = qmbench::Median(peerPeaks);
  aState.counters["ours_peak_mb"] = peak;
  aState.counters["fonttools_peak_mb"] = peerPeak;
  aState.counters["ratio_to_fonttools"] = peerPeak > 0 ? peak / peerPeak : 0;
  aState.counters["target"] = exporting ? 1.5 : 1.2;
  aState.counters["ours_s"] = qmbench::Median(ourTimes);
  aState.counters["fonttools_s"] = qmbench::Median(peerTimes);
}
BENCHMARK(BM_PeakMemory)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kFontCount - 1, 1), {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What every session holds before its first font: the process with our
// reference data, against Python with fontTools imported.
void BM_PeakMemoryAtStart(benchmark::State& aState) {
  if (!QFileInfo::exists(kChild)) return qmbench::Fail(aState, kChild + QStringLiteral(" is not built"));
  // The libraries a program that opens fonts maps, as its own map lists them.
  const qmbench::TChildRun libraries = qmbench::RunChild(kChild, {QStringLiteral("libraries")});
  if (!libraries.Ok) return qmbench::Fail(aState, QStringLiteral("bench_child libraries failed"));
  for (const char* pdf : {"libqpdf", "libgnutls"})
    if (libraries.Standard.find(pdf) != std::string::npos)
      return qmbench::Fail(aState, QStringLiteral("a program that only opens fonts maps %1").arg(QLatin1String(pdf)));
  std::vector<double> ourPeaks, peerPeaks;
  for (auto _ : aState) {
    qmbench::TChildRun our, peer;
    if (!RunBoth(aState, {kPeer, QStringLiteral("start")}, {QStringLiteral("start")}, peerPeaks, ourPeaks, our, peer))
      return;
    aState.SetIterationTime(our.Seconds);
  }
  const double peak = qmbench::Median(ourPeaks), peerPeak = qmbench::Median(peerPeaks);
  aState.counters["ours_peak_mb"] = peak;
  aState.counters["fonttools_peak_mb"] = peerPeak;
  aState.counters["ratio_to_fonttools"] = peerPeak > 0 ? peak / peerPeak : 0;
}
BENCHMARK(BM_PeakMemoryAtStart)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
