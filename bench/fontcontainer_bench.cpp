// Glyph lookups over a large document, by name (scan and fast bracket) and by
// code point, and the end of a bracket that deletes many glyphs.
#include <benchmark/benchmark.h>

#include <QString>

#include <memory>
#include <vector>

#include "document/fontcontainer.h"

using namespace qm;

namespace {

constexpr int cGlyphs = 60000;

// Glyphs "g0" .. with one character each, from U+10000 on.
std::unique_ptr<TFontContainer> MakeDocument(int aCount) {
  auto doc = std::make_unique<TFontContainer>();
  doc->BeginUpdate();
  doc->SetGlyphCount(aCount);
  for (int i = 0; i < aCount; ++i) {
    (*doc)[i]->SetName(QStringLiteral("g") + QString::number(i));
    doc->AddCharacter(0x10000 + i, i);
  }
  doc->EndUpdate(false);
  return doc;
}

// Names spread over the whole list, so a scan pays half the list on average.
std::vector<QString> SomeNames(int aCount, int aLookups) {
  std::vector<QString> names;
  for (int i = 0; i < aLookups; ++i) names.push_back(QStringLiteral("g") + QString::number((i * 7919) % aCount));
  return names;
}

void BM_GlyphByNameScan(benchmark::State& state) {
  auto doc = MakeDocument(cGlyphs);
  const std::vector<QString> names = SomeNames(cGlyphs, 100);
  for (auto _ : state)
    for (const QString& name : names) {
      TGlyphContainer* g = nullptr;
      benchmark::DoNotOptimize(doc->GlyphByName(name, g));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GlyphByNameScan)->Unit(benchmark::kMillisecond);

void BM_GlyphByNameFast(benchmark::State& state) {
  auto doc = MakeDocument(cGlyphs);
  const std::vector<QString> names = SomeNames(cGlyphs, 10000);
  doc->BeginFastGlyphNameSearch();
  for (auto _ : state)
    for (const QString& name : names) {
      TGlyphContainer* g = nullptr;
      benchmark::DoNotOptimize(doc->GlyphByName(name, g));
    }
  doc->EndFastGlyphNameSearch();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GlyphByNameFast)->Unit(benchmark::kMillisecond);

// Opening the bracket fills the dictionary once.
void BM_BeginFastGlyphNameSearch(benchmark::State& state) {
  auto doc = MakeDocument(cGlyphs);
  for (auto _ : state) {
    doc->BeginFastGlyphNameSearch();
    doc->EndFastGlyphNameSearch();
  }
}
BENCHMARK(BM_BeginFastGlyphNameSearch)->Unit(benchmark::kMillisecond);

void BM_GlyphByCodepoint(benchmark::State& state) {
  auto doc = MakeDocument(cGlyphs);
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) {
      TGlyphContainer* g = nullptr;
      benchmark::DoNotOptimize(doc->GlyphByCodepoint(0x10000 + (i * 7919) % cGlyphs, g));
    }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GlyphByCodepoint)->Unit(benchmark::kMillisecond);

// A dispatching end that removes 10,000 of 60,000 glyphs with their
// characters (the glyphs are freed afterwards on the collector's thread).
// Target: under 50 ms.
void BM_EndUpdateDeleting(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = MakeDocument(cGlyphs);
    doc->BeginUpdate();
    for (int i = 0; i < cGlyphs; i += 6) (*doc)[i]->MarkForDeletion();
    doc->DeleteMarkedGlyphs();
    state.ResumeTiming();
    doc->EndUpdate(true);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EndUpdateDeleting)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
