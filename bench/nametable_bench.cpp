// Reading and writing the 'name' table of a large font (Noto Sans CJK when it
// is installed, else the largest Noto font found), and parsing code-point
// range texts as the character-set fields and transformation programs do.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QDir>
#include <QFileInfo>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.streams.h"
#include "tables/tablename.h"
#include "foundation/utils.numbers.h"

using namespace qm;

namespace {

// Two benchmarks parse and write one font's 'name' table wholly in memory, and a third parses
// range texts without any font. The font is the first CJK path that exists, else the largest file
// in the two Noto directories. Its table is cut out once by walking the font's table directory and
// then cached, so no disk access falls inside the timed loops. Empty bytes make both table
// benchmarks fail.
QString LargestFont() {
  for (const char* cjk : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                          "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf"})
    if (QFileInfo::exists(QString::fromLatin1(cjk))) return QString::fromLatin1(cjk);
  QFileInfo largest;
  for (const char* dir : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"})
    for (const QFileInfo& info : QDir(QString::fromLatin1(dir)).entryInfoList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files))
      if (info.size() > largest.size()) largest = info;
  return largest.absoluteFilePath();
}

// The 'name' table of the file (the first member of a collection).
QByteArray NameTableOf(const QString& aFileName) {
  // Reads big-endian fields in file order, so each read or seek must move by exactly the size of
  // its field for the next one to be right.
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  uint32_t version = ReadUInt32BE(file);
  if (version == 0x74746366) {  // 'ttcf'
    // Skips the collection's version and font count. After the 4-byte tag the position is 4, and 8
    // more gives 12, where the offset of the first font stands.
    file.Seek(8, TSeekOrigin::soCurrent);
    file.SetPosition(ReadUInt32BE(file));
    // Steps over the member's own version field, so that the table count comes next as in a plain
    // font file.
    version = ReadUInt32BE(file);
  }
  const uint16_t numTables = ReadUInt16BE(file);
  // Skips the three 16-bit search fields that end the 12-byte header; the table records follow.
  file.Seek(6, TSeekOrigin::soCurrent);
  for (int i = 0; i < numTables; ++i) {
    const TTag tag = ReadTag(file);
    // The checksum, read only to reach the offset. All 16 bytes of a record are read before the
    // tag is tested, so continue lands on the next record.
    ReadUInt32BE(file);
    const uint32_t offset = ReadUInt32BE(file);
    const uint32_t length = ReadUInt32BE(file);
    if (tag != TTag("name")) continue;
    // Table offsets count from the start of the file, in a collection too, so the member's own
    // offset is not added.
    file.SetPosition(offset);
    file.RequireRemaining(length, "'name' table");
    QByteArray data(int(length), Qt::Uninitialized);
    file.ReadBuffer(data.data(), length);
    return data;
  }
  return QByteArray();
}

const QByteArray& NameBytes() {
  static const QByteArray bytes = [] {
    const QString font = LargestFont();
    return font.isEmpty() ? QByteArray() : NameTableOf(font);
  }();
  return bytes;
}

void BM_NameTableRead(benchmark::State& state) {
  const QByteArray& bytes = NameBytes();
  if (bytes.isEmpty()) return qmbench::Fail(state, QStringLiteral("no Noto font installed"));
  for (auto _ : state) {
    TMemoryStream stream(bytes);
    TTableName table;
    table.LoadFromStream(stream);
    benchmark::DoNotOptimize(table.PlatformCount());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  // Searches for the font again to get its name, after the loop and so outside the timing.
  state.SetLabel(QFileInfo(LargestFont()).fileName().toStdString());
}
BENCHMARK(BM_NameTableRead);

void BM_NameTableWrite(benchmark::State& state) {
  const QByteArray& bytes = NameBytes();
  if (bytes.isEmpty()) return qmbench::Fail(state, QStringLiteral("no Noto font installed"));
  TMemoryStream source(bytes);
  TTableName table;
  // Loaded once before the loop, so that the saving alone is timed.
  table.LoadFromStream(source);
  int64_t written = 0;
  for (auto _ : state) {
    TMemoryStream out;
    table.SaveToStream(out);
    // Summed over the iterations, so the total is passed on as it is, without multiplying by their
    // number.
    written += out.Size();
    benchmark::DoNotOptimize(out.Bytes().constData());
  }
  state.SetBytesProcessed(written);
}
BENCHMARK(BM_NameTableWrite);

// 100,000 range texts of the kinds people type: ranges, lists and single values.
void BM_RangeTextParse100k(benchmark::State& state) {
  const QStringList texts = {
      QStringLiteral("0020-007E, 00A0-00FF"),
      QStringLiteral("0041 0042 0043, 0100-017F, 0192"),
      QStringLiteral("0391-03A9, 03B1-03C9, 2013, 2014, 2018-201E, 20AC"),
      QStringLiteral("1F600-1F64F"),
      QStringLiteral("0E01-0E3A, 0E3F-0E5B"),
  };
  int64_t values = 0;
  for (auto _ : state) {
    TCharacterSelection selection;
    for (int i = 0; i < 100000; ++i) {
      // Cycles through the five texts, so each is parsed 20,000 times per iteration; i = 7 takes
      // index 2, the third text. One selection object is reused for them all.
      selection.AssignCharactersEx(cpnHexadecimalNoPrefix, texts[i % texts.size()]);
      values += selection.Count();
    }
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_RangeTextParse100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
