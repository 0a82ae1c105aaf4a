// Fixed side bearings on every glyph of DejaVu Sans through the font
// manager, composites after the glyphs they are built from: the perform and
// the undo apart.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <memory>

#include "benchtools.h"
#include "actions/fontactions.metrics.h"
#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Both benchmarks run the same loop over one shared font manager, and differ only in which half of
// it the clock sees. Each pass performs the action and then undoes it, so the next perform begins
// from the undone font instead of from bearings already set. The manager is built on first use and
// kept for the whole process, so the import falls outside the timed loop.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The manager with the imported font, every glyph selected; null without it.
TTrueTypeFontManager* Manager() {
  // Built once, null included: if the font is missing at the first call, later calls return null
  // without looking again.
  static std::unique_ptr<TTrueTypeFontManager> manager = [] {
    std::unique_ptr<TTrueTypeFontManager> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = result->FontContainer();
    TOpenTypeImporter(font).ImportFromFile(QString::fromLatin1(kFont));
    // Must follow the import, since Count() gives the range of glyph indices to select.
    for (int32_t g = 0; g < int32_t(font.Count()); ++g) result->SelectedGlyphList().SetSelected(g, true);
    result->SelectedLayerInstance().SetLayer(font.FontMasters().DefaultMaster());
    return result;
  }();
  return manager.get();
}

void Perform(TTrueTypeFontManager& aManager) {
  TActionFontAutoMetrics action(&aManager.FontContainer(), TActionType::atFontAutoMetrics,
                                TSelectionTarget::stFontGlyphs);
  action.AutoMetricsOption = TAutoMetricsOption::amoFixedBearings;
  action.AutoMetricsData.LeftSideBearing = 50;
  action.AutoMetricsData.RightSideBearing = 60;
  aManager.PerformSelectionAction(action);
}

// aUndo false: the perform is timed, true: the undo.
void Run(benchmark::State& state, bool aUndo) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  for (auto _ : state) {
    // The clock is stopped around the half that is not measured: the perform when aUndo is true,
    // the undo otherwise.
    if (aUndo) state.PauseTiming();
    Perform(*manager);
    if (aUndo) state.ResumeTiming();
    if (!aUndo) state.PauseTiming();
    manager->PerformUndo();
    // Drops the history so it does not grow from pass to pass. In the undo run this call lies
    // inside the timed part.
    manager->UndoRedoRepeat().Clear();
    if (!aUndo) state.ResumeTiming();
  }
  state.counters["glyphs"] = manager->SelectedGlyphList().Count();
}

void BM_FixedBearingsPerform(benchmark::State& s) { Run(s, false); }
void BM_FixedBearingsUndo(benchmark::State& s) { Run(s, true); }
BENCHMARK(BM_FixedBearingsPerform)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixedBearingsUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
