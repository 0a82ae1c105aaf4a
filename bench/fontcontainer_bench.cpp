// Glyph lookups over a large document, by name (scan and fast bracket) and by
// code point, the end of a bracket that deletes many glyphs, and the passes
// that once grew with the square of what they went over: freeing a glyph of
// a million code points, a long chain of linked metrics and the PostScript
// names of a font of many repeated names.
#include <benchmark/benchmark.h>

#include <QString>

#include <memory>
#include <vector>

#include "benchtools.h"
#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "foundation/lists.integerlist.h"
#include "outline/outlinemetrics.h"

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

// A blank fallback font: one glyph of every code point but the surrogates,
// copied and freed. Each freed character searched its glyph's list from the
// front, so freeing took minutes; now both take one pass.
void BM_CopyAndFreeAMillionCodePoints(benchmark::State& state) {
  TIntegerList all;
  for (int32_t cp = 0; cp < 0x110000; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) all.Add(cp);
  TFontContainer source;
  source.BeginUpdate();
  source.SetGlyphCount(2);
  source.AddCharacters(all, 1);
  source.EndUpdate(false);
  for (auto _ : state) {
    auto copy = std::make_unique<TFontContainer>();
    copy->CloneFrom(source);
    copy.reset();
  }
  state.SetItemsProcessed(state.iterations() * all.Count());
}
BENCHMARK(BM_CopyAndFreeAMillionCodePoints)->Unit(benchmark::kMillisecond)->Iterations(3);

// A thousand glyphs whose widths each follow the next: settled whole from
// the first glyph, in steps of a bounded depth.
void BM_LinkedMetricsChain(benchmark::State& state) {
  qmbench::InitFontModel();
  const int count = int(state.range(0));
  TFontContainer doc;
  doc.Init(false, 0);
  doc.BeginUpdate();
  std::vector<TGlyphContainer*> chain;
  for (int i = 0; i < count; ++i) {
    chain.push_back(doc.AddGlyph());
    chain.back()->SetName(QStringLiteral("g%1").arg(i));
  }
  for (int i = 0; i + 1 < count; ++i) {
    chain[size_t(i)]->SetExpressionAW(QStringLiteral("g%1 + 1").arg(i + 1));
    chain[size_t(i)]->DefaultMetrics()->SetTarget(TExpressionDestination::edAW, TExpressionTarget::etGlyph);
  }
  doc.EndUpdate();
  int step = 0;
  for (auto _ : state) {
    doc.BeginUpdate();
    chain.back()->DefaultMetrics()->InitAW(100 + step++ % 7);
    ProcessAutoAttach(doc);
    doc.EndUpdate();
  }
  if (chain.front()->DefaultMetrics()->IntValueAW() < count) state.SkipWithError("the chain was not settled");
}
BENCHMARK(BM_LinkedMetricsChain)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The PostScript names of 60,000 glyphs of which every tenth repeats a name
// already taken.
void BM_ForceValidPostScriptNames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = MakeDocument(cGlyphs);
    doc->BeginUpdate();
    for (int i = 0; i < cGlyphs; i += 10) (*doc)[i]->SetName(QStringLiteral("g1"));
    doc->EndUpdate(false);
    state.ResumeTiming();
    doc->ForceValidPostScriptNames(true);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * cGlyphs);
}
BENCHMARK(BM_ForceValidPostScriptNames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
