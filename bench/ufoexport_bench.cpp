// Writing NotoSerif-Regular as a UFO (its 3,262 glyphs): our exporter, from
// the opened document (its private copy and preparation included) into a
// new folder, beside ufoLib2 saving the same UFO, read whole before its
// timing, into a new folder (ufoexport_peer.py); a warm round of each in
// turn per iteration, both in wall seconds. The ratio counter is our median
// over the peer's. Target: 1.0 or less.
//
// The folders go to QM_BENCH_DIR, else to a folder in the current directory
// (a real disk: on a memory file system our one sync costs nothing).
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "formats/ufo/ufoexporter.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/ufoexport_peer.py");
const QString kNotoSerif = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");

QString Folder() {
  QString path = qEnvironmentVariable("QM_BENCH_DIR");
  if (path.isEmpty()) path = QDir::current().filePath(QStringLiteral("ufoexport_bench_files"));
  QDir().mkpath(path);
  return path;
}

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
  int round = 0;
  const auto ours = [&]() -> double {
    const QString target = dir.filePath(QStringLiteral("ours%1.ufo").arg(round++));
    double seconds = -1;
    try {
      seconds = qmbench::WallSeconds([&] {
        TUFOExporter exporter;
        exporter.ExportToFolder(font, font.FontMasters().DefaultMaster(), target);
      });
    } catch (const std::exception&) {
      return -1;
    }
    if (!QFileInfo::exists(target + QStringLiteral("/glyphs/contents.plist"))) return -1;
    QDir(target).removeRecursively();
    return seconds;
  };
  qmbench::TimeBesidePeer(state, "ufoLib2", "ratio", ours, [&] {
    return qmbench::PythonPeerSecondsOnce(kPeer, {source, dir.path(), QStringLiteral("2")});
  });
  state.counters["glyphs"] = double(font.Count());
}

}  // namespace

BENCHMARK(BM_UFOWriteNotoSerif)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
