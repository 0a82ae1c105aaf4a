// Reading a UFO of 1,000 and of 65,536 glyphs (NotoSans-Regular's outlines
// in turn, written by ufoimport_peer.py) into a new document: our whole
// import beside ufoLib2 opening it with every glyph read (lazy=False); a
// warm round of each in turn per iteration, both in wall seconds. The ratio
// counter is our median over the peer's. Target: 0.5 or less at both sizes,
// and our time per glyph the same at both.
//
// The UFOs are made once in QM_BENCH_DIR, else in a folder in the current
// directory.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "formats/ufo/ufoimporter.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/ufoimport_peer.py");
const QString kNotoSans = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

QString Folder() { return qmbench::BenchFolder(QStringLiteral("ufoimport_bench_files")); }

void BM_UFORead(benchmark::State& state) {
  if (!QFileInfo::exists(kNotoSans)) return qmbench::Fail(state, kNotoSans + QStringLiteral(" is not installed"));
  qmbench::InitFontModel();
  const int count = int(state.range(0));
  const QString ufo = QDir(Folder()).filePath(QStringLiteral("bench%1.ufo").arg(count));
  if (!QFileInfo::exists(ufo + QStringLiteral("/glyphs/contents.plist")) &&
      !qmbench::RunChild(QStringLiteral("/usr/bin/python3"), {kPeer, QStringLiteral("make"), ufo, QString::number(count)}).Ok)
    return qmbench::Fail(state, QStringLiteral("ufoimport_peer.py could not write ") + ufo);
  int32_t glyphs = 0;
  const auto ours = [&]() -> double {
    auto font = std::make_unique<TFontContainer>();
    double seconds = -1;
    try {
      seconds = qmbench::WallSeconds([&] { TUFOImporter(font.get(), ufo).Import(false, false); });
    } catch (const std::exception&) {
      return -1;
    }
    glyphs = font->Count();
    return glyphs == count ? seconds : -1;
  };
  qmbench::TimeBesidePeer(state, "ufoLib2", "ratio", ours,
                          [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {QStringLiteral("read"), ufo, QStringLiteral("2")}); });
  state.counters["glyphs"] = glyphs;
  state.counters["ours_us_per_glyph"] = state.counters["ours_s"] * 1e6 / std::max(1, glyphs);
}

}  // namespace

BENCHMARK(BM_UFORead)->Arg(1000)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
