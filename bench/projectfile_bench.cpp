// The project file's chunked blocks beside bare zlib at the same level on the
// same 20 MB: writing (deflate, shuffle, copy) and reading (gather, inflate).
// Each iteration times both and reports the container's time over zlib's.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <random>

#include "benchtools.h"
#include "document/quillmarkprojectfile.h"

namespace {

// Compressible like a document: records with varying numbers and names.
const QByteArray& Content() {
  static const QByteArray content = [] {
    // With a fixed seed this generator gives the same numbers on every run, so all runs compress
    // the same bytes.
    std::mt19937 random(11);
    QByteArray data;
    // A record is at most 5 + 5 + 4 = 14 bytes, so the loop overshoots 20 MB by 13 bytes at most.
    // The 64 spare bytes cover that without a reallocation.
    data.reserve(20 * 1024 * 1024 + 64);
    while (data.size() < 20 * 1024 * 1024) {
      data += "glyph";
      data += QByteArray::number(random() % 65536);
      // These four raw bytes are random and hardly compress, while the repeated word and the
      // digits do.
      const uint32_t points = random();
      data.append(reinterpret_cast<const char*>(&points), 4);
    }
    data.truncate(20 * 1024 * 1024);
    return data;
  }();
  return content;
}

QByteArray SaveContainer() {
  qm::TQuillmarkProjectFile file;
  // Fixes the file's random choices, so repeated saves do the same work.
  file.SetRandomSeed(5);
  file.AddFileFromCallback(qm::TBlockTagRec("FONT"), [](const qm::TBlockTagRec&, qm::TStream& aStream) {
    aStream.WriteBuffer(Content().constData(), Content().size());
    return true;
  });
  qm::TMemoryStream out;
  file.SaveToStream(out);
  return out.Bytes();
}

QByteArray ZlibCompress() {
  // The size has two roles: it goes into compress2 as the room available, the worst case for this
  // input, and comes back as the length really written, to which the array is then cut.
  uLongf size = compressBound(uLong(Content().size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Content().constData()),
            uLong(Content().size()), Z_DEFAULT_COMPRESSION);
  out.resize(qsizetype(size));
  return out;
}

double Seconds(const std::function<void()>& aWork) {
  // A steady clock is not moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WriteChunkedBlock(benchmark::State& state) {
  double mine = 0, peer = 0;
  for (auto _ : state) {
    mine += Seconds([] { benchmark::DoNotOptimize(SaveContainer().size()); });
    // Pausing keeps zlib out of the benchmark's own time. Seconds() reads its own clock, so it
    // still measures zlib here.
    state.PauseTiming();
    peer += Seconds([] { benchmark::DoNotOptimize(ZlibCompress().size()); });
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Content().size());
  // The ratio of the summed times: 600 ms against 500 ms gives 1.2, and a value below 1 means the
  // container was faster.
  state.counters["vs_zlib"] = mine / peer;
}
// Real time also covers work done on other threads, which the main thread's CPU time would miss.
BENCHMARK(BM_WriteChunkedBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadChunkedBlock(benchmark::State& state) {
  const QByteArray file = SaveContainer();
  const QByteArray packed = ZlibCompress();
  double mine = 0, peer = 0;
  for (auto _ : state) {
    mine += Seconds([&] {
      qm::TMemoryStream stream(file);
      qm::TQuillmarkProjectFile container;
      container.LoadFromStream(stream);
      // Loading and fetching the block are both timed, so the inflating counts whichever of them
      // does it. The tag has to be the one SaveContainer() wrote.
      benchmark::DoNotOptimize(container.GetStream(qm::TBlockTagRec("FONT"))->Size());
    });
    state.PauseTiming();
    peer += Seconds([&] {
      // zlib has to be told the unpacked room beforehand; it is known here because the packed data
      // came from Content().
      uLongf size = uLongf(Content().size());
      QByteArray out(qsizetype(size), Qt::Uninitialized);
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.constData()),
                 uLong(packed.size()));
      benchmark::DoNotOptimize(out.size());
    });
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Content().size());
  state.counters["vs_zlib"] = mine / peer;
}
BENCHMARK(BM_ReadChunkedBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
