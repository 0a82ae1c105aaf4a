// A real font's GDEF, GSUB and GPOS read into feature sets and written back,
// beside fontTools decompiling and compiling the same three tables in the
// same run (layouttables_peer.py): Noto Nastaliq Urdu (the largest GSUB of
// fonts-noto-core) and Noto Sans, with the packer's storage optimization
// (FontExportCompressOTLF) off and on. As the export does, GSUB and GPOS are
// each read into a set of their own after GDEF, and GDEF is written last
// from the GPOS set. A warm round of each side in turn per iteration, both
// in wall seconds; the speedup counter is fontTools' median over ours.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QMap>

#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.reader.gdef.h"
#include "layout/otlf.reader.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kPeer = QStringLiteral(QM_SOURCE_DATA_DIR "/../bench/layouttables_peer.py");

const char* const kFonts[] = {"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                              "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"};

struct TFontTables {
  QMap<QByteArray, QByteArray> Tables;
  int32_t GlyphCount = 0;
};

// The sfnt's tables by tag.
TFontTables ReadFont(const char* aPath) {
  TFontTables font;
  QFile file(QString::fromLatin1(aPath));
  if (!file.open(QIODevice::ReadOnly)) return font;
  const QByteArray data = file.readAll();
  TMemoryStream stream(data);
  if (data.size() < 12) return font;
  stream.SetPosition(4);
  const uint16_t count = ReadUInt16BE(stream);
  for (uint16_t i = 0; i < count; ++i) {
    stream.SetPosition(12 + 16 * int64_t(i));
    QByteArray tag(4, '\0');
    stream.ReadBuffer(tag.data(), 4);
    ReadUInt32BE(stream);
    const uint32_t offset = ReadUInt32BE(stream), length = ReadUInt32BE(stream);
    font.Tables.insert(tag, data.mid(int(offset), int(length)));
  }
  const QByteArray maxp = font.Tables.value("maxp");
  if (maxp.size() >= 6) font.GlyphCount = (uint8_t(maxp[4]) << 8) | uint8_t(maxp[5]);
  return font;
}

std::unique_ptr<TFontContainer> NewFont(int32_t aGlyphs) {
  auto font = std::make_unique<TFontContainer>();
  font->BeginUpdate();
  for (int32_t i = 0; i < aGlyphs; ++i) font->AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  font->EndUpdate(false);
  if (!font->FontMasters().DefaultMaster()) font->FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
  return font;
}

void ReadInto(TFontContainer& aFont, const TFontTables& aTables, const char* aTag) {
  aFont.BeginUpdate();
  TMemoryStream gdef(aTables.Tables.value("GDEF"));
  TGDEFOpenTypeFeatureSetReader(&aFont.FeatureSet()).LoadFromStream(gdef);
  TMemoryStream table(aTables.Tables.value(aTag));
  if (QByteArray(aTag) == "GPOS") {
    TGPOSOpenTypeFeatureSetReader reader(&aFont.FeatureSet());
    reader.LoadFromStream(table);
  } else {
    TGSUBOpenTypeFeatureSetReader reader(&aFont.FeatureSet());
    reader.LoadFromStream(table);
  }
  aFont.EndUpdate(false);
}

void BM_LayoutTablesReadWrite(benchmark::State& state) {
  qmbench::InitFontModel();
  const char* path = kFonts[state.range(0)];
  const bool compress = state.range(1) != 0;
  static std::map<int64_t, TFontTables> fonts;
  if (!fonts.count(state.range(0))) fonts[state.range(0)] = ReadFont(path);
  const TFontTables& tables = fonts[state.range(0)];
  if (tables.GlyphCount == 0) return qmbench::Fail(state, QStringLiteral("font not installed"));
  state.SetLabel(QString::fromLatin1(path).section(QLatin1Char('/'), -1).toStdString() +
                 (compress ? " compressed" : " plain"));
  const bool before = AppSettings().FontExportCompressOTLF;
  AppSettings().FontExportCompressOTLF = compress;
  int64_t bytes = 0;
  // The documents the tables are read into are made before the round and
  // freed after it, as the peer's font is opened before its round.
  const auto round = [&] {
    std::unique_ptr<TFontContainer> gsub = NewFont(tables.GlyphCount), gpos = NewFont(tables.GlyphCount);
    return qmbench::WallSeconds([&] {
      TMemoryStream gsubOut, gposOut, gdefOut;
      ReadInto(*gsub, tables, "GSUB");
      gsub->FeatureSet().SaveToFontStream(gsubOut);
      ReadInto(*gpos, tables, "GPOS");
      gpos->FeatureSet().SaveToFontStream(gposOut);
      gpos->FeatureSet().SaveToFontGDEFStream(gdefOut);
      bytes = gsubOut.Size() + gposOut.Size() + gdefOut.Size();
    });
  };
  qmbench::TimeBesidePeer(
      state, "fontTools", "speedup", round,
      [&] { return qmbench::PythonPeerSecondsOnce(kPeer, {QString::fromLatin1(path), QStringLiteral("2")}); }, true);
  AppSettings().FontExportCompressOTLF = before;
  state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_LayoutTablesReadWrite)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
