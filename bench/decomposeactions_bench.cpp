// Decomposing the components of every glyph of DejaVu Sans, and converting
// every glyph to cubic curves, through the font manager on all glyphs
// selected: the perform, the undo and the redo apart.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <memory>

#include "benchtools.h"
#include "actions/fontactions.decompose.h"
#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Times two font-wide actions, each split into perform, undo and redo. The benchmarks share one
// manager, which holds the imported font with every glyph selected, and Run takes the action
// through all its phases while the timer runs for only one of them. Every iteration ends with the
// action undone and the history cleared, so that the next iteration, or the next benchmark, finds
// the font as it was. Without the font file the benchmarks are skipped with an error.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The manager with the imported font, every glyph selected; null without it.
TTrueTypeFontManager* Manager() {
  // Built once, on the first call. A missing font is remembered as null too, so the later
  // benchmarks skip without looking again.
  static std::unique_ptr<TTrueTypeFontManager> manager = [] {
    std::unique_ptr<TTrueTypeFontManager> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = result->FontContainer();
    TOpenTypeImporter(font).ImportFromFile(QString::fromLatin1(kFont));
    for (int32_t g = 0; g < font.Count(); ++g) result->SelectedGlyphList().SetSelected(g, true);
    // The layer is chosen along with the glyphs, before any action is performed.
    result->SelectedLayerInstance().SetLayer(font.FontMasters().DefaultMaster());
    return result;
  }();
  return manager.get();
}

// Builds the action for aKind on the selected glyphs; any kind other than the curve conversion is
// taken as decomposing.
void Perform(TTrueTypeFontManager& aManager, TActionType aKind) {
  if (aKind == TActionType::atOutlineConvertCurves) {
    TActionOutlineConvertCurves action(&aManager.FontContainer(), aKind, TSelectionTarget::stGlyphs);
    action.ConvertTo = TBezierCurve::bcCubicCFF;
    aManager.PerformSelectionAction(action);
  } else {
    TActionOutlineDecompose action(&aManager.FontContainer(), aKind, TSelectionTarget::stGlyphs);
    aManager.PerformSelectionAction(action);
  }
}

// aPhase 0: perform, 1: undo, 2: redo.
void Run(benchmark::State& state, TActionType aKind, int aPhase) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // A redo needs an undone action, so both the perform and its undo happen here with the timer
    // paused.
    if (aPhase == 2) {
      Perform(*manager, aKind);
      manager->PerformUndo();
    }
    if (aPhase == 0) state.ResumeTiming();
    // Timed in phase 0. In phase 1 it runs with the timer paused and only gives the undo something
    // to take back.
    if (aPhase != 2) Perform(*manager, aKind);
    if (aPhase == 0) state.PauseTiming();
    if (aPhase == 1) state.ResumeTiming();
    if (aPhase == 2) {
      state.ResumeTiming();
      manager->PerformRedo();
      state.PauseTiming();
    }
    // The measured step in phase 1. In the other phases it runs untimed and puts the font back.
    manager->PerformUndo();
    if (aPhase == 1) state.PauseTiming();
    // Drops the undone action, so the history doesn't grow from one iteration to the next.
    manager->UndoRedoRepeat().Clear();
    // The loop expects a running timer at the end of an iteration, and the PauseTiming at its top
    // needs one too.
    state.ResumeTiming();
  }
  state.counters["glyphs"] = manager->SelectedGlyphList().Count();
}

void BM_DecomposePerform(benchmark::State& s) { Run(s, TActionType::atOutlineDecompose, 0); }
void BM_DecomposeUndo(benchmark::State& s) { Run(s, TActionType::atOutlineDecompose, 1); }
void BM_DecomposeRedo(benchmark::State& s) { Run(s, TActionType::atOutlineDecompose, 2); }
void BM_ToCubicPerform(benchmark::State& s) { Run(s, TActionType::atOutlineConvertCurves, 0); }
void BM_ToCubicUndo(benchmark::State& s) { Run(s, TActionType::atOutlineConvertCurves, 1); }
void BM_ToCubicRedo(benchmark::State& s) { Run(s, TActionType::atOutlineConvertCurves, 2); }
// The count is fixed because the library would otherwise choose it from the measured time alone,
// leaving out the paused phases, which also take time.
BENCHMARK(BM_DecomposePerform)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecomposeUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecomposeRedo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToCubicPerform)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToCubicUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToCubicRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
