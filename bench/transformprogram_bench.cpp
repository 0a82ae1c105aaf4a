// A five-step transformation program (scale, rotate, mirror, skew, round
// coordinates) run over every glyph of DejaVu Sans, each step with its
// dependency plan, undo hook and coordinate check, as the glyph transformer
// runs it. Target: under 5 s. The font is imported anew, untimed, for each
// iteration.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void BM_FiveStepProgram(benchmark::State& aState) {
  if (!QFileInfo::exists(QString::fromLatin1(kFont)))
    return qmbench::Fail(aState, QStringLiteral("%1 is not installed (fonts-dejavu-core)").arg(QLatin1String(kFont)));
  qmbench::InitFontModel();
  TTransformProgram program;
  auto scale = std::make_unique<TTransformFeatureOutlineScale>();
  scale->Horizontal = 90;
  scale->Vertical = 95;
  program.Add(std::move(scale));
  program.Add(std::make_unique<TTransformFeatureOutlineRotate>());
  program.Add(std::make_unique<TTransformFeatureOutlineMirror>());
  program.Add(std::make_unique<TTransformFeatureOutlineSkew>());
  program.Add(std::make_unique<TTransformFeatureOutlineRound>());
  int32_t glyphs = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter(*font).ImportFromFile(QString::fromLatin1(kFont));
    TTransformRunOptions options;
    for (int32_t i = 0; i < font->Count(); ++i) options.Range.push_back(i);
    int32_t saved = 0;
    options.BeforeGlyphChange = [&](TGlyphContainer&) { ++saved; };
    glyphs = font->Count();
    aState.ResumeTiming();
    const TTransformRunResult result = RunTransformProgram(*font, program, options);
    if (saved != glyphs || !result.Lines.isEmpty())
      qmbench::Fail(aState, QStringLiteral("the run did not transform every glyph: %1").arg(result.Lines.join(u' ')));
    aState.PauseTiming();
    font.reset();
    aState.ResumeTiming();
  }
  aState.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_FiveStepProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
