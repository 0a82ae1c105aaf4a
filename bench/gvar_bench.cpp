// Reading the glyph variations of the DejaVu fixture with their inferred
// deltas and writing them back, beside fontTools doing the same in the same
// run (its seconds per round and our speed-up are reported as counters).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

#include "benchtools.h"
#include "fontdata/fontdata.streams.h"
#include "variations/variations.tuplevariations.h"

using namespace qm;

namespace {

const QString kFixture = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/variable_glyphs.txt");
const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/gvar_peer.py");

struct Glyph {
  std::shared_ptr<TTupleReferenceOutline> reference;
  QByteArray data;
};

struct Fixture {
  int32_t axes = 0;
  TVarTuples shared;
  std::vector<Glyph> glyphs;
};

const Fixture& LoadFixture() {
  static Fixture fixture;
  if (!fixture.glyphs.empty()) return fixture;
  QFile file(kFixture);
  if (!file.open(QIODevice::ReadOnly)) return fixture;
  while (!file.atEnd()) {
    const QStringList parts = QString::fromLatin1(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    if (parts[0] == QLatin1String("A")) {
      fixture.axes = parts[1].toInt();
    } else if (parts[0] == QLatin1String("S")) {
      TMemoryStream stream(QByteArray::fromHex(parts[2].trimmed().toLatin1()));
      fixture.shared.LoadFromStream(stream, parts[1].toInt(), fixture.axes);
    } else if (parts[0] == QLatin1String("G")) {
      Glyph g;
      g.reference = std::make_shared<TTupleReferenceOutline>();
      g.reference->ComponentCount = parts[3].toInt();
      fixture.glyphs.push_back(g);
    } else if (parts[0] == QLatin1String("C")) {
      std::vector<TCoordinatePoint> contour;
      for (int i = 2; i + 1 < parts.size(); i += 2) contour.push_back({parts[i].toDouble(), parts[i + 1].toDouble()});
      fixture.glyphs.back().reference->Contours.push_back(contour);
    } else if (parts[0] == QLatin1String("V")) {
      fixture.glyphs.back().data = QByteArray::fromHex(parts[1].trimmed().toLatin1());
    }
  }
  return fixture;
}

// fontTools' seconds for one round, measured once.
double PeerSeconds() {
  static const double seconds = qmbench::PythonPeerSeconds(kPeer, {kFixture, QStringLiteral("20")}, 300000);
  return seconds;
}

void BM_GvarReadInferWrite(benchmark::State& state) {
  const Fixture& fixture = LoadFixture();
  if (fixture.glyphs.empty()) {
    state.SkipWithError("fixture not found");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    TVarTuples shared;
    for (const Glyph& glyph : fixture.glyphs) {
      TTupleVariationHeaders headers(glyph.reference);
      TMemoryStream in(glyph.data);
      headers.LoadFromStream(in, fixture.axes, fixture.shared);
      TMemoryStream out;
      headers.SaveToStream(out, shared);
      bytes += glyph.data.size();
      benchmark::DoNotOptimize(out.Bytes().constData());
    }
  }
  state.SetBytesProcessed(bytes);
  const double peer = PeerSeconds();
  if (peer > 0) {
    state.counters["fontTools_s_per_round"] = peer;
    state.counters["speedup"] = benchmark::Counter(peer * double(state.iterations()), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_GvarReadInferWrite)->Unit(benchmark::kMillisecond);

// The reading half alone.
void BM_GvarReadInfer(benchmark::State& state) {
  const Fixture& fixture = LoadFixture();
  for (auto _ : state)
    for (const Glyph& glyph : fixture.glyphs) {
      TTupleVariationHeaders headers(glyph.reference);
      TMemoryStream in(glyph.data);
      headers.LoadFromStream(in, fixture.axes, fixture.shared);
      benchmark::DoNotOptimize(headers.Count());
    }
}
BENCHMARK(BM_GvarReadInfer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
