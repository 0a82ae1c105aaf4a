// A whole feature set at the size of a large project: 3,000 glyph classes,
// 500 single-substitution lookups of 20 rules each, 40 features hung in 10
// language systems. Timed: the project stream written and read back, and
// the reference-count pass. No other program keeps this model, so there is
// no peer.
#include <benchmark/benchmark.h>

#include <memory>

#include "benchtools.h"
#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.single.h"

using namespace qm;

namespace {

// Glyph ids, class indexes and feature numbers below are all taken modulo these sizes, so each can
// be changed alone without an index leaving its range.
constexpr int kGlyphs = 4000;
constexpr int kClasses = 3000;
constexpr int kLookups = 500;
constexpr int kRules = 20;
constexpr int kFeatures = 40;

// Built on the first call and never deleted, so the container outlives every set constructed over
// it, the one kept by Sample included.
TFontContainer& Font() {
  static TFontContainer* font = [] {
    auto* f = new TFontContainer();
    for (int i = 0; i < kGlyphs; ++i) f->AddGlyph()->SetName(QStringLiteral("glyph%1").arg(i));
    return f;
  }();
  return *font;
}

// The simple GSUB lookups are registered on the set before anything else touches it. BuildSet adds
// lookups to such a set, and the load benchmark reads the stream into one.
std::unique_ptr<TOpenTypeFeatureSet> NewSet() {
  auto set = std::make_unique<TOpenTypeFeatureSet>(&Font());
  RegisterGSUBSimpleLookups(*set);
  return set;
}

std::unique_ptr<TOpenTypeFeatureSet> BuildSet() {
  auto set = NewSet();
  TGlyphClassList& classes = set->GlyphClasses();
  for (int c = 0; c < kClasses; ++c) {
    TGlyphClass* glyphClass = classes.AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("class%1").arg(c));
    // Neighbouring classes start seven glyphs apart and take four ids in a row, wrapping at the
    // end of the font: class 0 holds 0 to 3, class 1 holds 7 to 10, and class 571 holds 3997,
    // 3998, 3999 and 0.
    for (int g = 0; g < 4; ++g) glyphClass->AddGlyphByID((c * 7 + g) % kGlyphs);
    classes.Add(glyphClass);
  }
  set->BeginUpdate();
  const char* scripts[] = {"latn", "cyrl", "grek", "arab", "hebr"};
  for (const char* s : scripts) set->AddScript(ScriptTag(s))->AddLanguage(LanguageTag("TRK"));
  for (int l = 0; l < kLookups; ++l) {
    TAbstractFeatureSetLookup* lookup = set->AddLookup(11);
    lookup->SetName(QStringLiteral("lookup%1").arg(l));
    // The cast is unchecked. It relies on the number passed to AddLookup giving subtables of this
    // type, so the two must change together.
    auto* sub = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable());
    for (int r = 0; r < kRules; ++r) {
      auto* item = new TGSUBSimpleItem(set.get());
      // Each rule maps one class to the next. Lookup 0 starts with class 0 to class 1, and lookup
      // 149 ends with class 2999 to class 0. The 10,000 rules go round the 3,000 classes more than
      // three times, so classes are shared between lookups.
      item->Input().Add(classes.Items((l * kRules + r) % kClasses));
      item->Output().Add(classes.Items((l * kRules + r + 1) % kClasses));
      sub->Items().Add(item);
    }
    // Zero padding keeps the tag at four characters, f000 to f039. Lookup 0 and lookup 40 both
    // land in f000. As 500 is 12 * 40 + 20, the first 20 features get 13 lookups and the rest 12.
    const QByteArray tag = QByteArray("f") + QByteArray::number(l % kFeatures).rightJustified(3, '0');
    set->AddLookupToFeature(FeatureTag(tag.constData()), lookup);
  }
  set->EndUpdate();
  return set;
}

// One set serves all three benchmarks, so a change made to it by one would be seen by those that
// run later.
TOpenTypeFeatureSet& Sample() {
  static TOpenTypeFeatureSet* set = BuildSet().release();
  return *set;
}

void BM_SaveProjectStream(benchmark::State& state) {
  TOpenTypeFeatureSet& set = Sample();
  int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    set.SaveToProjectStreamEx(stream);
    bytes = stream.Size();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveProjectStream)->Unit(benchmark::kMillisecond);

void BM_LoadProjectStream(benchmark::State& state) {
  TMemoryStream stream;
  Sample().SaveToProjectStreamEx(stream);
  for (auto _ : state) {
    // Making the empty set, rewinding the stream and freeing the loaded set stay off the clock,
    // which leaves only the load itself in the figure.
    state.PauseTiming();
    auto set = NewSet();
    stream.SetPosition(0);
    state.ResumeTiming();
    set->LoadFromProjectStreamEx(stream);
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * stream.Size());
}
BENCHMARK(BM_LoadProjectStream)->Unit(benchmark::kMillisecond);

void BM_UpdateReferenceCounters(benchmark::State& state) {
  TOpenTypeFeatureSet& set = Sample();
  for (auto _ : state) set.UpdateReferenceCounters();
}
BENCHMARK(BM_UpdateReferenceCounters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
