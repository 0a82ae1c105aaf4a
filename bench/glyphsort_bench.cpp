// The recommended sort order and the calculated glyph classes over a
// 5000-glyph document: encoded letters of several scripts, numbers, marks,
// suffixed variants keyed by their base and unencoded ligatures keyed by
// their parts, and the release names of its glyphs (target: each under 100 ms).
#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/fontdata.text.h"

using namespace qm;

namespace {

constexpr int cEncoded = 3000;

// Code points from Latin, Greek, Cyrillic, Arabic, numbers and marks; half as
// many ".sc" variants and a third as many two-part ligatures, in a shuffled order.
std::unique_ptr<TFontContainer> MakeDocument() {
  static const int32_t cBlocks[][2] = {{0x20, 0x24F}, {0x370, 0x3FF}, {0x400, 0x52F}, {0x600, 0x6FF},
                                       {0x2070, 0x209F}, {0x2150, 0x218F}, {0x2460, 0x24FF}, {0x300, 0x36F}};
  std::vector<int32_t> codepoints;
  for (const auto& block : cBlocks)
    for (int32_t cp = block[0]; cp <= block[1] && int(codepoints.size()) < cEncoded; ++cp) codepoints.push_back(cp);
  auto doc = std::make_unique<TFontContainer>();
  doc->BeginUpdate();
  const int encoded = int(codepoints.size());
  const int total = 5000;
  doc->SetGlyphCount(total);
  for (int i = 0; i < total; ++i) {
    // A fixed shuffle, so glyphs do not start sorted.
    const int slot = int((int64_t(i) * 2654435761LL) % total);
    TGlyphContainer* glyph = (*doc)[slot];
    if (i < encoded) {
      QString name = DefaultGlyphNameOfCodepoint(codepoints[size_t(i)]);
      if (name.isEmpty()) name = QStringLiteral("uni%1").arg(codepoints[size_t(i)], 4, 16, QLatin1Char('0')).toUpper();
      glyph->SetName(name);
      doc->AddCharacter(codepoints[size_t(i)], slot);
    } else if (i < encoded + 1200) {
      glyph->SetName(DefaultGlyphNameOfCodepoint(codepoints[size_t(i - encoded)]) + QStringLiteral(".sc"));
    } else {
      const int k = i - encoded - 1200;
      glyph->SetName(DefaultGlyphNameOfCodepoint(codepoints[size_t(k % 200 + 33)]) + QLatin1Char('_') +
                     DefaultGlyphNameOfCodepoint(codepoints[size_t(k / 200 + 33)]) + QStringLiteral(".alt"));
    }
  }
  doc->EndUpdate(false);
  return doc;
}

void BM_SortRecommended(benchmark::State& state) {
  TdmGlobalNon data;
  data.InitFontData();
  auto doc = MakeDocument();
  for (auto _ : state) {
    doc->SortGlyphs(TGlyphSortBy::gsbRecommended);
    state.PauseTiming();
    doc->SortGlyphs(TGlyphSortBy::gsbName);  // a different order before the next round
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * doc->Count());
}
BENCHMARK(BM_SortRecommended)->Unit(benchmark::kMillisecond);

// Variants and ligatures settle in the later passes through the fast name search.
void BM_InitOTTypeCalc(benchmark::State& state) {
  TdmGlobalNon data;
  data.InitFontData();
  auto doc = MakeDocument();
  doc->BeginUpdate();
  for (auto _ : state) doc->InitOTTypeCalc(true);
  doc->EndUpdate(false);
  state.SetItemsProcessed(state.iterations() * doc->Count());
}
BENCHMARK(BM_InitOTTypeCalc)->Unit(benchmark::kMillisecond);

// A dispatching end after one glyph's name changed: the usage flags with the
// classes worked out afresh, the dependency walk and automatic positioning.
void BM_EndUpdateAfterARename(benchmark::State& state) {
  TdmGlobalNon data;
  data.InitFontData();
  auto doc = MakeDocument();
  TGlyphContainer* glyph = (*doc)[doc->Count() / 2];
  const QString name = glyph->Name();
  int round = 0;
  for (auto _ : state) {
    doc->BeginUpdate();
    glyph->SetName(++round % 2 ? name + QStringLiteral(".ss01") : name);
    doc->EndUpdate(true);
  }
}
BENCHMARK(BM_EndUpdateAfterARename)->Unit(benchmark::kMillisecond);

// The names an export gives when it writes release names or CFF: each
// unencoded variant and ligature looks its parts up by name.
void BM_ForceValidPostScriptNames(benchmark::State& state) {
  TdmGlobalNon data;
  data.InitFontData();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = MakeDocument();
    state.ResumeTiming();
    doc->ForceValidPostScriptNames(false);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ForceValidPostScriptNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
