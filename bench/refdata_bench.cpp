// Start-up cost of the reference data (every user pays it), the default
// glyph names made on their first read, and the default glyph-name lookups
// made while characters are added to a font.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/globaldatamodulenon.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/defaultglyphnames.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"

using namespace qm;

namespace {

using qmbench::PrepareEnvironment;

// Start-up until the reference data is ready (the default glyph names are
// made when first read, below). Target: 0.1 s.
void BM_InitFontData(benchmark::State& state) {
  PrepareEnvironment();
  for (auto _ : state) {
    state.PauseTiming();
    auto module = std::make_unique<TdmGlobalNon>();
    state.ResumeTiming();
    module->InitFontData();
    state.PauseTiming();
    module.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitFontData)->Unit(benchmark::kMillisecond);

// The first read of the default glyph names, which makes all of them.
void BM_DefaultNamesFirstRead(benchmark::State& state) {
  PrepareEnvironment();
  for (auto _ : state) {
    state.PauseTiming();
    auto module = std::make_unique<TdmGlobalNon>();
    module->InitFontData();
    state.ResumeTiming();
    benchmark::DoNotOptimize(DefaultGlyphNames->Count());
    state.PauseTiming();
    module.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DefaultNamesFirstRead)->Unit(benchmark::kMillisecond);

class Loaded {
 public:
  Loaded() {
    PrepareEnvironment();
    fModule = std::make_unique<TdmGlobalNon>();
    fModule->InitFontData();
    for (int i = 0; i < UnicodeNames->Count(); ++i) fCodepoints.push_back(UnicodeNames->Items(i).UnicodeValue);
  }
  std::unique_ptr<TdmGlobalNon> fModule;
  std::vector<int32_t> fCodepoints;
};

Loaded& Data() {
  static Loaded loaded;
  return loaded;
}

// The listed default name of every assigned code point.
void BM_DefaultNameLookup(benchmark::State& state) {
  const std::vector<int32_t>& codepoints = Data().fCodepoints;
  for (auto _ : state)
    for (int32_t cp : codepoints) benchmark::DoNotOptimize(DefaultGlyphNameOfCodepoint(cp));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codepoints.size()));
}
BENCHMARK(BM_DefaultNameLookup)->Unit(benchmark::kMillisecond);

// The way back: the code point of every default name.
void BM_DefaultNameReverseLookup(benchmark::State& state) {
  Data();
  std::vector<QString> names;
  for (int i = 0; i < DefaultGlyphNames->Count(); ++i) names.push_back(DefaultGlyphNames->GetItem(i).GlyphName);
  for (auto _ : state)
    for (const QString& name : names) benchmark::DoNotOptimize(DefaultGlyphNames->GetUnicodeValueBasic(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_DefaultNameReverseLookup)->Unit(benchmark::kMillisecond);

// The naming rules themselves, the bulk of InitFontData's own work.
void BM_DefaultNameRules(benchmark::State& state) {
  Data();
  for (auto _ : state)
    for (int i = 0; i < UnicodeNames->Count(); ++i)
      benchmark::DoNotOptimize(DefaultGlyphNameOfMapping(UnicodeNames->Items(i)));
  state.SetItemsProcessed(state.iterations() * UnicodeNames->Count());
}
BENCHMARK(BM_DefaultNameRules)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
