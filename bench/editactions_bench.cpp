// One generic outline operation over every glyph of DejaVu Sans (more than
// 5000, hinted, so the step also takes and gives back their instructions),
// run through the font manager: the perform, the undo and the redo apart.
// Decompose Components changes every composite, so the run takes a step for
// undo and redo to replay; an operation that changed nothing would take
// none, and the benchmark stops when that happens.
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

// Whether the run took its undo step.
bool Perform(TTrueTypeFontManager& aManager) {
  const int32_t before = aManager.UndoRedoRepeat().UndoCount();
  aManager.PerformActionByType(TActionType::atOutlineDecomposeComponents, TSelectionTarget::stGlyphs, QString());
  return aManager.UndoRedoRepeat().UndoCount() > before;
}

const QString kNoStep = QStringLiteral("the operation took no undo step");

void BM_GenericOperationPerform(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    if (!Perform(*manager)) return qmbench::Fail(state, kNoStep);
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
    if (!Perform(*manager)) return qmbench::Fail(state, kNoStep);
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
    if (!Perform(*manager)) return qmbench::Fail(state, kNoStep);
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
