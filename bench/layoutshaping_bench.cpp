// The feature set applied to text in layout mode, beside HarfBuzz shaping
// the same lines of the same font in the same run: 10,000 Latin words with
// Noto Sans and 2,000 Devanagari words with Noto Sans Devanagari. The font
// is opened through the sfnt import, its GSUB and GPOS are read into the
// document's feature set and its GDEF gives the glyph types, mark attachment
// classes and mark glyph sets. Each iteration times one HarfBuzz pass over
// the lines and then one of ours, in wall seconds, after one untimed pass of
// each; the ratio counter is our median over HarfBuzz's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <iterator>

#include "shapingbench.h"

using namespace qm;

namespace {

struct TCase {
  const char* Font;
  const char16_t* const* Words;
  int WordCount;
  int Total;  // words shaped per iteration
};

const char16_t* const kLatin[] = {
    u"The",    u"quick",   u"brown",   u"fox",     u"jumps",  u"over",     u"lazy",    u"dog",     u"office",
    u"affine", u"fluffy",  u"waffle",  u"AVATAR",  u"Tavern", u"WAVE",     u"Typography", u"kerning", u"fjord",
    u"flow",   u"Yours",   u"Ltd.",    u"P.F.",    u"quartz", u"judge",    u"vow",     u"Sphinx",  u"black",
    u"efficient", u"difficult", u"first", u"final", u"Water",   u"Victory", u"Toyota",  u"Wyoming", u"lively",
    u"reflect", u"shuffle", u"naïve",   u"café",    u"déjà",    u"Ångström", u"Øresund", u"façade",  u"jalapeño"};

const char16_t* const kDevanagari[] = {
    u"हिन्दी",   u"भारत",     u"नमस्ते",   u"क्षत्रिय",  u"प्रकाश",   u"श्रीमान",   u"द्वार",     u"विद्यालय",
    u"कृष्ण",   u"अर्थ",     u"धर्म",     u"कर्म",     u"स्वतंत्र",  u"राष्ट्र",   u"संस्कृत",   u"ज्ञान",
    u"त्रिकोण",  u"पत्र",     u"शब्द",     u"वाक्य",    u"उद्योग",   u"प्रधानमंत्री", u"हृदय",    u"ऋषि",
    u"मुंबई",   u"दिल्ली",   u"कोलकाता",  u"चेन्नई",   u"पुस्तक",   u"विज्ञान",  u"अध्यापक",  u"स्त्री"};

const TCase kCases[] = {
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", kLatin, int(std::size(kLatin)), 10000},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", kDevanagari, int(std::size(kDevanagari)),
     2000},
};

// Lines of ten words drawn from the list by a fixed sequence.
QStringList Lines(const TCase& aCase) {
  QStringList lines;
  QStringList line;
  uint32_t state = 12345;
  for (int i = 0; i < aCase.Total; ++i) {
    state = state * 1103515245u + 12345u;
    line << QString::fromUtf16(aCase.Words[(state >> 16) % uint32_t(aCase.WordCount)]);
    if (line.size() == 10) {
      lines << line.join(QLatin1Char(' '));
      line.clear();
    }
  }
  if (!line.isEmpty()) lines << line.join(QLatin1Char(' '));
  return lines;
}

void BM_LayoutMode(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  qmbench::TShapingFixture fixture(QString::fromLatin1(c.Font), Lines(c));
  if (!fixture.Valid()) return qmbench::Fail(state, QStringLiteral("%1 cannot be opened").arg(QLatin1String(c.Font)));
  state.SetLabel(QString::fromLatin1(c.Font).section(QLatin1Char('/'), -1).toStdString());
  int64_t glyphs = 0;
  qmbench::TimeBesidePeer(
      state, "harfbuzz", "ratio_to_harfbuzz",
      [&] { return qmbench::WallSeconds([&] { glyphs = fixture.ShapeOurs(); }); },
      [&] { return qmbench::WallSeconds([&] { benchmark::DoNotOptimize(fixture.ShapeHarfBuzz()); }); });
  state.counters["words"] = c.Total;
  state.counters["glyphs"] = double(glyphs);
}
BENCHMARK(BM_LayoutMode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

void BM_HarfBuzz(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  qmbench::TShapingFixture fixture(QString::fromLatin1(c.Font), Lines(c));
  if (!fixture.Valid()) return qmbench::Fail(state, QStringLiteral("%1 cannot be opened").arg(QLatin1String(c.Font)));
  state.SetLabel(QString::fromLatin1(c.Font).section(QLatin1Char('/'), -1).toStdString());
  for (auto _ : state) benchmark::DoNotOptimize(fixture.ShapeHarfBuzz());
}
BENCHMARK(BM_HarfBuzz)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
