// Recording and undoing a long history of large steps: each step's stream is
// compressed and checksummed when its group closes, checked and inflated when
// it is replayed.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchtools.h"
#include "foundation/bvcundoredorepeatstreamer.h"

using namespace qm;

namespace {

constexpr int kGroups = 1000;
constexpr int kStreamSize = 64 * 1024;

// Outline-like content: small coordinates with some noise, so the streams
// compress the way real glyph data does rather than trivially.
QByteArray GlyphLikeData(uint32_t aSeed) {
  QByteArray data(kStreamSize, Qt::Uninitialized);
  uint32_t state = aSeed * 2654435761u + 1;
  int16_t x = 0;
  for (int i = 0; i + 1 < kStreamSize; i += 2) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<int16_t>(x + int((state >> 24) & 0x1F) - 15);
    data[i] = static_cast<char>(x & 0xFF);
    data[i + 1] = static_cast<char>(x >> 8);
  }
  return data;
}

void Record(TbvcUndoRedoRepeatStreamer& aStore, const QByteArray& aData, const TOnUndoRedoRepeat& aProcedure) {
  aStore.UndoBeginUpdate(QStringLiteral("Edit"));
  aStore.Add(aProcedure)->WriteBuffer(aData.constData(), aData.size());
  aStore.UndoEndUpdate();
}

void BM_Record1000Groups(benchmark::State& state) {
  const QByteArray data = GlyphLikeData(7);
  const TOnUndoRedoRepeat noop = [](TUndoRedoRepeatItem*, TMemoryStream&) {};
  for (auto _ : state) {
    TbvcUndoRedoRepeatStreamer store;
    for (int i = 0; i < kGroups; ++i) Record(store, data, noop);
    benchmark::DoNotOptimize(store.Size());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kGroups) * kStreamSize);
}
BENCHMARK(BM_Record1000Groups)->Unit(benchmark::kMillisecond);

void BM_RecordAndUndo1000Groups(benchmark::State& state) {
  const QByteArray data = GlyphLikeData(11);
  for (auto _ : state) {
    TbvcUndoRedoRepeatStreamer store;
    // Undo records the opposite step as the font manager does: the present
    // state goes into the redo group before the old one is restored.
    TOnUndoRedoRepeat procedure;
    procedure = [&](TUndoRedoRepeatItem*, TMemoryStream& aStream) {
      store.Add(procedure)->WriteBuffer(data.constData(), data.size());
      benchmark::DoNotOptimize(aStream.Bytes().constData());
    };
    for (int i = 0; i < kGroups; ++i) Record(store, data, procedure);
    while (store.CanUndo()) store.PerformUndo();
    benchmark::DoNotOptimize(store.RedoCount());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kGroups) * kStreamSize * 2);
}
BENCHMARK(BM_RecordAndUndo1000Groups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
