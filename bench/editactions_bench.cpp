// One generic outline operation over every glyph of DejaVu Sans (more than
// 5000, hinted, so the step also takes and gives back their instructions),
// run through the font manager: the perform, the undo and the redo apart.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QFileInfo>

#include <memory>

#include "actions/fontactions.h"
#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The manager with the imported font, every glyph selected; null without the font.
TTrueTypeFontManager* Manager() {
  static std::unique_ptr<TTrueTypeFontManager> manager = [] {
    std::unique_ptr<TTrueTypeFontManager> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TTrueTypeFontManager>();
    TOpenTypeImporter(result->FontContainer()).ImportFromFile(QString::fromLatin1(kFont));
    for (int32_t g = 0; g < result->FontContainer().Count(); ++g) result->SelectedGlyphList().SetSelected(g, true);
    result->SelectedLayerInstance().SetLayer(result->FontContainer().FontMasters().DefaultMaster());
    return result;
  }();
  return manager.get();
}

void Perform(TTrueTypeFontManager& aManager) {
  aManager.PerformActionByType(TActionType::atOutlineValidationCorrectContourDirections, TSelectionTarget::stGlyphs,
                               QString());
}

void BM_GenericOperationPerform(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    Perform(*manager);
    state.PauseTiming();
    manager->PerformUndo();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = manager->FontContainer().Count();
}
BENCHMARK(BM_GenericOperationPerform)->Unit(benchmark::kMillisecond);

void BM_GenericOperationUndo(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    state.PauseTiming();
    Perform(*manager);
    state.ResumeTiming();
    manager->PerformUndo();
    state.PauseTiming();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenericOperationUndo)->Unit(benchmark::kMillisecond);

void BM_GenericOperationRedo(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    state.PauseTiming();
    Perform(*manager);
    manager->PerformUndo();
    state.ResumeTiming();
    manager->PerformRedo();
    state.PauseTiming();
    manager->PerformUndo();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenericOperationRedo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
