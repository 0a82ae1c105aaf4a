// Reading the glyph variations of the DejaVu fixture with their inferred
// deltas and writing them back, beside fontTools doing the same in the same
// run, a warm round of each in turn per iteration, both in wall seconds (the
// medians and our speed-up, the peer's median over ours, are counters).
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

// QM_SOURCE_DATA_DIR has to be a string literal, since it is joined to the path at compile time.
const QString kFixture = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/variable_glyphs.txt");
const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/gvar_peer.py");

struct Glyph {
  std::shared_ptr<TTupleReferenceOutline> reference;
  QByteArray data;
};

// Filled once by LoadFixture and handed out as const, so the rounds of both benchmarks read the
// same axis count, shared tuples and glyph data.
struct Fixture {
  int32_t axes = 0;
  TVarTuples shared;
  std::vector<Glyph> glyphs;
};

// Parses the fixture on the first call and returns the same object afterwards. The order of the
// records matters: S needs the axis count set by A, and C and V add to the glyph that the last G
// opened, so a G has to come before them. When the file cannot be opened, glyphs stays empty,
// which BM_GvarReadInferWrite tests for.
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
      // readLine keeps the line break, so the last field still carries it until it is trimmed.
      TMemoryStream stream(QByteArray::fromHex(parts[2].trimmed().toLatin1()));
      fixture.shared.LoadFromStream(stream, parts[1].toInt(), fixture.axes);
    } else if (parts[0] == QLatin1String("G")) {
      Glyph g;
      g.reference = std::make_shared<TTupleReferenceOutline>();
      g.reference->ComponentCount = parts[3].toInt();
      fixture.glyphs.push_back(g);
    } else if (parts[0] == QLatin1String("C")) {
      std::vector<TCoordinatePoint> contour;
      // Coordinates start at field 2 in x, y pairs: a line of six fields gives two points, from i
      // = 2 and i = 4. A lone value at the end is dropped.
      for (int i = 2; i + 1 < parts.size(); i += 2) contour.push_back({parts[i].toDouble(), parts[i + 1].toDouble()});
      fixture.glyphs.back().reference->Contours.push_back(contour);
    } else if (parts[0] == QLatin1String("V")) {
      fixture.glyphs.back().data = QByteArray::fromHex(parts[1].trimmed().toLatin1());
    }
  }
  return fixture;
}

void BM_GvarReadInferWrite(benchmark::State& state) {
  const Fixture& fixture = LoadFixture();
  if (fixture.glyphs.empty()) return qmbench::Fail(state, QStringLiteral("fixture not found"));
  int64_t bytes = 0;
  const auto round = [&] {
    // Empty at the start of a round and passed to each glyph's save; the fixture's own tuples
    // serve only the reading.
    TVarTuples shared;
    for (const Glyph& glyph : fixture.glyphs) {
      TTupleVariationHeaders headers(glyph.reference);
      TMemoryStream in(glyph.data);
      headers.LoadFromStream(in, fixture.axes, fixture.shared);
      TMemoryStream out;
      headers.SaveToStream(out, shared);
      // The throughput counts the bytes read, not those written.
      bytes += glyph.data.size();
      benchmark::DoNotOptimize(out.Bytes().constData());
    }
  };
  qmbench::TimeBesidePeer(
      state, "fontTools", "speedup", [&] { return qmbench::WallSeconds(round); },
      [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {kFixture, QStringLiteral("2")}); }, true);
  state.SetBytesProcessed(bytes);
}
// Manual time reports the seconds handed to the library; its own clock would also count the Python
// peer.
BENCHMARK(BM_GvarReadInferWrite)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The reading half alone.
void BM_GvarReadInfer(benchmark::State& state) {
  const Fixture& fixture = LoadFixture();
  for (auto _ : state)
    for (const Glyph& glyph : fixture.glyphs) {
      // Made anew for each glyph, so the time includes building and freeing the headers.
      TTupleVariationHeaders headers(glyph.reference);
      TMemoryStream in(glyph.data);
      headers.LoadFromStream(in, fixture.axes, fixture.shared);
      benchmark::DoNotOptimize(headers.Count());
    }
}
BENCHMARK(BM_GvarReadInfer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
