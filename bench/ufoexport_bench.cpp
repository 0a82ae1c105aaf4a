// Writing NotoSerif-Regular as a UFO (its 3,262 glyphs): our exporter, from
// the opened document (its private copy and preparation included), beside
// ufoLib2 saving the same UFO, read whole before its timing
// (ufoexport_peer.py); into a new folder (argument 0), and over the UFO the
// round before wrote (argument 1), where ours syncs and swaps in the new
// folder and the old one goes after the timing; a warm round of each in turn
// per iteration, both in wall seconds. The ratio counter is our median over
// the peer's. Target: 1.0 or less for both, 0.6 or less over the UFO.
// sync_s is the median time our write waits for its files and folders to be
// on disk once the last is written (from the exporter's last progress step
// to the staging folder's synced point): each file's data goes to the disk
// as it is written, so most of that lies within the write, and on ext3/4 or
// xfs one fsync at the end commits every file and folder.
//
// The folders go to QM_BENCH_DIR, else to a folder in the current directory
// (a real disk: on a memory file system nothing is synced).
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "formats/ufo/ufoexporter.h"
#include "foundation/utils.safefolder.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/ufoexport_peer.py");
const QString kNotoSerif = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");

QString Folder() { return qmbench::BenchFolder(QStringLiteral("ufoexport_bench_files")); }

void BM_UFOWriteNotoSerif(benchmark::State& state) {
  if (!QFileInfo::exists(kNotoSerif)) return qmbench::Fail(state, kNotoSerif + QStringLiteral(" is not installed"));
  qmbench::InitFontModel();
  TFontContainer font;
  {
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(kNotoSerif);
  }
  if (font.Count() < 3000) return qmbench::Fail(state, QStringLiteral("NotoSerif opened with too few glyphs"));
  QTemporaryDir dir(QDir(Folder()).filePath(QStringLiteral("run-XXXXXX")));
  if (!dir.isValid()) return qmbench::Fail(state, QStringLiteral("cannot make a folder in ") + Folder());
  // The UFO the peer reads is our own export of the font.
  const QString source = dir.filePath(QStringLiteral("source.ufo"));
  try {
    TUFOExporter exporter;
    exporter.ExportToFolder(font, font.FontMasters().DefaultMaster(), source);
  } catch (const std::exception& e) {
    return qmbench::Fail(state, QStringLiteral("the UFO export failed: %1").arg(QString::fromUtf8(e.what())));
  }
  const bool over = state.range(0) == 1;
  int round = 0;
  std::vector<double> syncs;
  QElapsedTimer clock;
  clock.start();
  qint64 lastStep = -1;
  SetSafeFolderHook([&](TSafeFolderPoint aPoint, const QString&) {
    if (aPoint == TSafeFolderPoint::sfpSynced && lastStep >= 0)
      syncs.push_back(double(clock.nsecsElapsed() - lastStep) / 1e9);
  });
  struct THookGuard {
    ~THookGuard() { SetSafeFolderHook(nullptr); }
  } hookGuard;
  const auto ours = [&]() -> double {
    const QString target = dir.filePath(over ? QStringLiteral("ours-over.ufo") : QStringLiteral("ours%1.ufo").arg(round++));
    double seconds = -1;
    try {
      seconds = qmbench::WallSeconds([&] {
        TUFOExporter exporter;
        // The last step comes right before the sync.
        lastStep = -1;
        exporter.OnProgress = [&](const QString&, int32_t aPercent) {
          if (aPercent >= 99) lastStep = clock.nsecsElapsed();
        };
        exporter.ExportToFolder(font, font.FontMasters().DefaultMaster(), target);
      });
    } catch (const std::exception&) {
      return -1;
    }
    // The old folder, which goes on a thread of its own, is gone before the peer's turn.
    WaitForSafeFolderRemovals();
    if (!QFileInfo::exists(target + QStringLiteral("/glyphs/contents.plist"))) return -1;
    if (!over) QDir(target).removeRecursively();
    return seconds;
  };
  qmbench::TimeBesidePeer(state, "ufoLib2", "ratio", ours, [&] {
    return qmbench::PythonPeerSecondsOnce(
        kPeer, {source, dir.path(), QStringLiteral("2"), over ? QStringLiteral("over") : QStringLiteral("new")});
  });
  state.counters["glyphs"] = double(font.Count());
  if (syncs.empty()) return qmbench::Fail(state, QStringLiteral("the write reported no sync"));
  state.counters["sync_s"] = qmbench::Median(syncs);
}

}  // namespace

BENCHMARK(BM_UFOWriteNotoSerif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
