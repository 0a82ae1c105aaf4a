// Throughput of the big-endian field routines over a 10 MB buffer of mixed
// fields, the way table readers and writers walk font data.
#include <benchmark/benchmark.h>

#include "benchtools.h"
#include "fontdata/fontdata.streams.h"

using namespace qm;

namespace {

constexpr int64_t kBufferSize = 10 * 1024 * 1024;
// uint16 + int16 + uint32 + Fixed + F2Dot14 + uint8 + uint24 + tag + int64
constexpr int64_t kRecordSize = 2 + 2 + 4 + 4 + 2 + 1 + 3 + 4 + 8;
// The division drops the remainder: 10,485,760 / 30 gives 349,525 records, so the buffer really
// holds 10,485,750 bytes. Throughput is therefore computed from the buffer's size and not from
// kBufferSize.
constexpr int64_t kRecords = kBufferSize / kRecordSize;

// The order and widths here must match the read loop in BM_ReadMixedBigEndianFields and the sum in
// kRecordSize. A field added in one place has to be added in all three.
void WriteRecords(TStream& s) {
  for (int64_t i = 0; i < kRecords; ++i) {
    // The product is formed in 64 bits and cut to its low 32, which scatters the values: record 1
    // gives 2654435761 and record 2 gives 1013904226.
    const uint32_t v = uint32_t(i * 2654435761u);
    WriteUInt16BE(s, uint16_t(v));
    WriteInt16BE(s, int16_t(v >> 7));
    WriteUInt32BE(s, v);
    // Dividing by a million keeps the value within about 2147.5 either side of zero, well inside
    // what a 16.16 number can hold.
    WriteFixedBE(s, double(int32_t(v)) / 1e6);
    // The mask gives at most 32767, and 32767 / 16384 is just under 2, the upper limit of F2Dot14.
    WriteF2Dot14(s, double(v & 0x7FFF) / 16384.0);
    WriteUInt8(s, uint8_t(v));
    WriteUInt24BE(s, v);
    WriteTag(s, "glyf");
    WriteInt64BE(s, int64_t(v) << 20);
  }
}

const QByteArray& Buffer() {
  static const QByteArray bytes = [] {
    TMemoryStream s;
    s.SetSize(kRecords * kRecordSize);
    s.SetPosition(0);
    WriteRecords(s);
    return s.Bytes();
  }();
  return bytes;
}

void BM_ReadMixedBigEndianFields(benchmark::State& state) {
  const QByteArray& bytes = Buffer();
  for (auto _ : state) {
    // A new view per iteration starts reading at the first byte again.
    TBytesViewStream s(bytes.constData(), bytes.size());
    uint64_t sum = 0;
    double fsum = 0;
    for (int64_t i = 0; i < kRecords; ++i) {
      sum += ReadUInt16BE(s);
      // The cast makes a negative value add as its 16-bit pattern: -1 adds 65535.
      sum += uint16_t(ReadInt16BE(s));
      sum += ReadUInt32BE(s);
      sum += uint32_t(ReadFixedRecBE(s).Value());
      fsum += ReadF2Dot14(s);
      sum += ReadUInt8(s);
      sum += ReadUInt24BE(s);
      sum += TagToUInt32(ReadTag(s));
      sum += uint64_t(ReadInt64BE(s));
    }
    // Without a use of the sums the compiler could drop the reads that feed them.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fsum);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadMixedBigEndianFields)->Unit(benchmark::kMillisecond);

void BM_WriteMixedBigEndianFields(benchmark::State& state) {
  const int64_t size = Buffer().size();
  for (auto _ : state) {
    TMemoryStream s;
    s.SetSize(size);  // reserve, as the table writers do not; keeps growth out of the figure
    s.SetPosition(0);
    WriteRecords(s);
    benchmark::DoNotOptimize(s.Bytes().constData());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteMixedBigEndianFields)->Unit(benchmark::kMillisecond);

// Writes the same records with no size set beforehand, so the gap to the benchmark above is the
// cost of growing the stream.
void BM_WriteMixedBigEndianFieldsGrowing(benchmark::State& state) {
  const int64_t size = Buffer().size();
  for (auto _ : state) {
    TMemoryStream s;
    WriteRecords(s);
    benchmark::DoNotOptimize(s.Bytes().constData());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteMixedBigEndianFieldsGrowing)->Unit(benchmark::kMillisecond);

void BM_TableChecksum(benchmark::State& state) {
  const QByteArray& bytes = Buffer();
  for (auto _ : state) {
    TBytesViewStream s(bytes.constData(), bytes.size());
    benchmark::DoNotOptimize(CalcTableChecksum(s, 0, bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_TableChecksum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
