// TrueType glyph records: reading and writing every glyph record of DejaVu
// Sans (fonts-dejavu-core), and the precise records of the same outlines as
// three masters' layers would write and read them.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QFile>
#include <QHash>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "outline/outlineencodings.h"
#include "outline/outlineelements.h"

using namespace qm;
using namespace qm::outlineencoding;

namespace {

struct TFontRecords {
  QByteArray Data;
  // Start and end byte offsets into Data, the end exclusive, indexed by glyph id. Equal values
  // mean the glyph has no record.
  std::vector<std::pair<uint32_t, uint32_t>> Records;
};

// Big-endian read of four bytes; p + 3 must lie inside the data. Each byte goes through uint8_t
// first, because a signed char of 0x80 or more would otherwise spread its sign into the higher
// bytes. The bytes 00 01 02 03 give 66051.
uint32_t BE32(const QByteArray& d, qsizetype p) {
  return (uint32_t(uint8_t(d[p])) << 24) | (uint32_t(uint8_t(d[p + 1])) << 16) | (uint32_t(uint8_t(d[p + 2])) << 8) |
         uint8_t(d[p + 3]);
}
uint16_t BE16(const QByteArray& d, qsizetype p) { return uint16_t((uint8_t(d[p]) << 8) | uint8_t(d[p + 1])); }

// Reads the font once and works out where each glyph record lies. If the file cannot be opened,
// Records stays empty, and the benchmarks test for that instead of timing nothing.
const TFontRecords& DejaVu() {
  static const TFontRecords font = [] {
    TFontRecords f;
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly)) return f;
    f.Data = file.readAll();
    QHash<QByteArray, uint32_t> offsets;
    // The sfnt header takes 12 bytes, with the table count at byte 4. Directory entries of 16
    // bytes follow, each with its tag at 0 and its table offset at 8: for i = 1 the tag is at byte
    // 28 and the offset at byte 36.
    for (int i = 0; i < BE16(f.Data, 4); ++i) offsets[f.Data.mid(12 + 16 * i, 4)] = BE32(f.Data, 12 + 16 * i + 8);
    const uint32_t head = offsets.value("head"), loca = offsets.value("loca"), glyf = offsets.value("glyf");
    // indexToLocFormat in the head table: zero means 16-bit loca entries, otherwise they are
    // 32-bit.
    const bool longLoca = BE16(f.Data, head + 50) != 0;
    const int count = BE16(f.Data, offsets.value("maxp") + 4);
    // Short loca entries hold half the byte offset, so a stored 300 means byte 600. The widening
    // to 32 bits comes before the doubling.
    auto at = [&](int i) { return longLoca ? BE32(f.Data, loca + 4 * i) : uint32_t(BE16(f.Data, loca + 2 * i)) * 2; };
    // The loca table has one entry more than there are glyphs, so at(i + 1) also exists for the
    // last glyph and marks its end. Adding glyf turns table offsets into file offsets.
    for (int i = 0; i < count; ++i) f.Records.push_back({glyf + at(i), glyf + at(i + 1)});
    return f;
  }();
  return font;
}

// One decoded glyph, holding what SaveGlyphRecord and SavePreciseRecord need. The unique_ptr makes
// it movable but not copyable, hence the std::move when Outlines() stores it.
struct TOutline {
  std::unique_ptr<TOutlineElements> Elements = std::make_unique<TOutlineElements>(nullptr);
  TMemoryStream Code;
  TDoubleRect Box;
};

// Decodes the glyphs once and keeps them for both writing benchmarks. A glyph without a record
// still gets an empty entry, so the index stays the glyph id. Without the font the vector is
// empty, and the callers fail on that.
std::vector<TOutline>& Outlines() {
  static std::vector<TOutline> outlines = [] {
    std::vector<TOutline> result;
    const TFontRecords& font = DejaVu();
    TMemoryStream stream(font.Data);
    for (size_t g = 0; g < font.Records.size(); ++g) {
      TOutline o;
      const auto [start, end] = font.Records[g];
      if (end > start) LoadGlyphRecord(*o.Elements, o.Code, o.Box, stream, int(g), start, end);
      result.push_back(std::move(o));
    }
    return result;
  }();
  return outlines;
}

void BM_ReadAllGlyphRecords(benchmark::State& state) {
  const TFontRecords& font = DejaVu();
  if (font.Records.empty()) return qmbench::Fail(state, QStringLiteral("DejaVu Sans is not installed"));
  TMemoryStream stream(font.Data);
  for (auto _ : state) {
    for (size_t g = 0; g < font.Records.size(); ++g) {
      // New containers for each glyph, so building and freeing them counts as part of the reading
      // time.
      TOutlineElements list(nullptr);
      TMemoryStream code;
      TDoubleRect box;
      const auto [start, end] = font.Records[g];
      if (end > start) LoadGlyphRecord(list, code, box, stream, int(g), start, end);
      benchmark::DoNotOptimize(list.Count());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(font.Records.size()));
}
BENCHMARK(BM_ReadAllGlyphRecords)->Unit(benchmark::kMillisecond);

void BM_WriteAllGlyphRecords(benchmark::State& state) {
  // Fetched before the loop, so the decoding done on the first call stays out of the timing.
  std::vector<TOutline>& outlines = Outlines();
  if (outlines.empty()) return qmbench::Fail(state, QStringLiteral("DejaVu Sans is not installed"));
  for (auto _ : state) {
    TMemoryStream out;
    for (TOutline& o : outlines) SaveGlyphRecord(*o.Elements, o.Code, o.Box, out, false, true);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(outlines.size()));
}
BENCHMARK(BM_WriteAllGlyphRecords)->Unit(benchmark::kMillisecond);

// Three masters' layers of every glyph: the precise records written, then read.
void BM_PreciseRecordsOfThreeMasters(benchmark::State& state) {
  std::vector<TOutline>& outlines = Outlines();
  if (outlines.empty()) return qmbench::Fail(state, QStringLiteral("DejaVu Sans is not installed"));
  for (auto _ : state) {
    TMemoryStream stream;
    for (int master = 0; master < 3; ++master)
      for (const TOutline& o : outlines) SavePreciseRecord(*o.Elements, o.Code, stream);
    // Writing left the position at the end. The loads below are given no offsets, so they depend
    // on starting at 0 and on following the order of writing: master by master, glyph by glyph.
    stream.SetPosition(0);
    // One object serves the loads of all three masters within a round; the next round starts with
    // a new one.
    TRecordBoxes boxes;
    for (int master = 0; master < 3; ++master)
      for (size_t g = 0; g < outlines.size(); ++g) {
        TOutlineElements list(nullptr);
        TMemoryStream code;
        LoadPreciseRecord(list, code, stream, 24, boxes);
        benchmark::DoNotOptimize(list.Count());
      }
  }
}
BENCHMARK(BM_PreciseRecordsOfThreeMasters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
