// Glyph classes at font scale: a single-glyph class for every glyph of a
// 65,535-glyph font forced in fast glyph-id mode, as the layout table reader
// does, a class list of 20,000 classes saved to and loaded from its project
// stream, and the mark attachment classes of a GDEF that numbers one glyph's
// class 65535 (65,535 classes named one by one took seconds), and kerning
// groups read as a UFO import reads them, half of them empty (so of equal
// content) beside groups of one glyph each. No other program keeps this
// model, so there is no peer.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.reader.gdef.h"

using namespace qm;

namespace {

TFontContainer& Font() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    for (int i = 0; i < 65535; ++i) f->AddGlyph()->SetName(QStringLiteral("glyph%1").arg(i));
    return f;
  }();
  return *font;
}

// Every glyph's class made, named and indexed (the set's set-up and tear-down
// are outside the timing).
void BM_ForceSingleClassesFast(benchmark::State& state) {
  TFontContainer& font = Font();
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<TOpenTypeFeatureSet>(&font);
    TGlyphClassList& classes = set->GlyphClasses();
    state.ResumeTiming();
    classes.BeginFastGlyphId();
    for (int32_t id = 0; id < font.Count(); ++id) benchmark::DoNotOptimize(classes.ForceByGlyphId(id));
    classes.EndFastGlyphId();
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Font().Count());
}
BENCHMARK(BM_ForceSingleClassesFast)->Unit(benchmark::kMillisecond);

// The same classes found again, as a second table's reader does.
void BM_FindSingleClassesFast(benchmark::State& state) {
  TFontContainer& font = Font();
  TOpenTypeFeatureSet set(&font);
  TGlyphClassList& classes = set.GlyphClasses();
  for (int32_t id = 0; id < font.Count(); ++id) classes.ForceByGlyphId(id);
  for (auto _ : state) {
    classes.BeginFastGlyphId();
    for (int32_t id = 0; id < font.Count(); ++id) benchmark::DoNotOptimize(classes.ForceByGlyphId(id));
    classes.EndFastGlyphId();
  }
  state.SetItemsProcessed(state.iterations() * Font().Count());
}
BENCHMARK(BM_FindSingleClassesFast)->Unit(benchmark::kMillisecond);

void BM_ClassListSaveLoad(benchmark::State& state) {
  TFontContainer& font = Font();
  TOpenTypeFeatureSet source(&font);
  TGlyphClassList& classes = source.GlyphClasses();
  for (int i = 0; i < 20000; ++i) {
    auto* c = new TGlyphClass(&source, i % 3 ? TGlyphClassSource::gcsUser : TGlyphClassSource::gcsSingle);
    c->SetName(QStringLiteral("class%1").arg(i));
    for (int g = 0; g < 1 + i % 8; ++g) c->AddGlyphByID((i * 7 + g * 13) % font.Count());
    classes.Add(c);
  }
  for (int i = 1; i < 20000; i += 10) classes.Items(i)->SubClasses().Add(classes.Items(i - 1));
  for (auto _ : state) {
    TMemoryStream stream;
    classes.RebuildIds();
    classes.SaveToProjectStream(stream);
    stream.SetPosition(0);
    TOpenTypeFeatureSet target(&font);
    target.GlyphClasses().LoadFromProjectStream(stream, 12);
    benchmark::DoNotOptimize(target.GlyphClasses().Count());
  }
}
BENCHMARK(BM_ClassListSaveLoad)->Unit(benchmark::kMillisecond);

// A 22-byte GDEF whose MarkAttachClassDef gives glyph 1 the class 65535.
void BM_ReadGDEFOfClass65535(benchmark::State& state) {
  const QByteArray table = QByteArray::fromHex("00010000000000000000000c" "0002000100010001ffff");
  for (auto _ : state) {
    state.PauseTiming();
    auto font = std::make_unique<TFontContainer>();
    for (int i = 0; i < 4; ++i) font->AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
    state.ResumeTiming();
    TMemoryStream stream(table);
    TGDEFOpenTypeFeatureSetReader(&font->FeatureSet()).LoadFromStream(stream);
    benchmark::DoNotOptimize(font->FeatureSet().AttachClasses().Count());
    state.PauseTiming();
    font.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadGDEFOfClass65535)->Unit(benchmark::kMillisecond);

}  // namespace

// N empty groups, then N groups of one glyph each, made by name and filled as
// the UFO importer does while the class index is kept, then one look-up that
// settles the index. Linear in N: twice the groups, about twice the time.
void BM_EqualContentGroups(benchmark::State& state) {
  TFontContainer& font = Font();
  const int32_t count = int32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto set = std::make_unique<TOpenTypeFeatureSet>(&font);
    TGlyphClassList& classes = set->GlyphClasses();
    TGlyphClass* found = nullptr;
    classes.FindByGlyph(font.Items(0), found);
    state.ResumeTiming();
    for (int32_t i = 0; i < count; ++i) classes.ForceByName(QStringLiteral("empty%1").arg(i));
    for (int32_t i = 0; i < count; ++i)
      classes.ForceByName(QStringLiteral("one%1").arg(i))->AddGlyph(font.Items(i + 1));
    benchmark::DoNotOptimize(classes.FindByGlyph(font.Items(1), found));
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EqualContentGroups)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
