// The feature file of NotoSans-Regular and of DejaVuSans written through the
// facade, and fontTools dumping the same fonts' GSUB and GPOS as ttx text
// (feadecompile_peer.py), a round of each in turn per iteration, both in wall
// seconds from tables already in memory. The speed-up counter is the peer's
// median over ours.
#include <QFileInfo>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "layout/featureset.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/feadecompile_peer.py");

void WriteBesideTtx(benchmark::State& state, const QString& aPath) {
  if (!QFileInfo::exists(aPath)) return qmbench::Fail(state, aPath + QStringLiteral(" is not installed"));
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(aPath);
  int64_t characters = 0;
  const auto ours = [&]() -> double {
    QString text;
    const double seconds = qmbench::WallSeconds([&] {
      text = TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &font.FeatureSet(),
                                                      QStringLiteral("Bench"), QString());
    });
    characters = text.size();
    return text.contains(QStringLiteral("feature ")) ? seconds : -1;
  };
  qmbench::TimeBesidePeer(
      state, "ttx", "speedup", ours, [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {aPath, QStringLiteral("2")}); },
      true);
  state.counters["characters"] = double(characters);
}

void BM_NotoSansFeatureFile(benchmark::State& state) {
  WriteBesideTtx(state, QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
}
void BM_DejaVuSansFeatureFile(benchmark::State& state) {
  WriteBesideTtx(state, QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}

}  // namespace

BENCHMARK(BM_NotoSansFeatureFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_DejaVuSansFeatureFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
