// Moving every point of 1000 glyphs of DejaVu Sans by (10, 5) through the
// font manager, with the point-move action on the selected glyphs: the
// perform, the undo and the redo apart.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <memory>

#include "benchtools.h"
#include "actions/fontactions.points.h"
#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "outline/glyphlayers.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Times a point move, its undo and its redo separately on one font manager that the three
// benchmarks share. Manager() imports the font and selects the glyphs on its first call, and
// Perform() runs one move on that selection. Since the font is shared, each iteration has to leave
// the points where it found them and the undo history empty. The steps that see to this run while
// the timer is paused.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGlyphs = 1000;

// The manager with the imported font and the first 1000 glyphs that have
// contours selected; null without the font.
TTrueTypeFontManager* Manager() {
  // A null result is kept too: if the font is absent on the first call, later calls return null
  // without looking again.
  static std::unique_ptr<TTrueTypeFontManager> manager = [] {
    std::unique_ptr<TTrueTypeFontManager> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = result->FontContainer();
    TOpenTypeImporter(font).ImportFromFile(QString::fromLatin1(kFont));
    int selected = 0;
    // Ends at 1000 selected glyphs or at the end of the font, whichever comes first. Glyphs
    // without contours are passed over and not counted, so g can go well beyond 1000.
    for (int32_t g = 0; g < font.Count() && selected < kGlyphs; ++g)
      if (LayerHasContours(font.Items(g)->Layers().DefaultMaster())) {
        result->SelectedGlyphList().SetSelected(g, true);
        ++selected;
      }
    // Read after the import, so that it is the master the imported font ends up with.
    result->SelectedLayerInstance().SetLayer(font.FontMasters().DefaultMaster());
    return result;
  }();
  return manager.get();
}

void Perform(TTrueTypeFontManager& aManager) {
  TActionOutlineMovePoints action(&aManager.FontContainer(), TActionType::atOutlineMovePoints,
                                  TSelectionTarget::stGlyphs);
  // A point at (100, 200) goes to (110, 205).
  action.Offset = {10, 5};
  aManager.PerformSelectionAction(action);
}

void BM_MoveAllPointsPerform(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    // SkipWithError only marks the run as failed and does not leave the function; without the
    // return the null manager would be used below.
    return;
  }
  for (auto _ : state) {
    Perform(*manager);
    state.PauseTiming();
    // Without this the moves would add up: after 100 iterations the points would be off by (1000,
    // 500).
    manager->PerformUndo();
    // The undone move is still held for a redo; clearing it keeps the history from growing with
    // the iterations.
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = manager->SelectedGlyphList().Count();
}
BENCHMARK(BM_MoveAllPointsPerform)->Unit(benchmark::kMillisecond);

void BM_MoveAllPointsUndo(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The timed undo needs a move to take back, so one is made first, off the clock.
    Perform(*manager);
    state.ResumeTiming();
    manager->PerformUndo();
    state.PauseTiming();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveAllPointsUndo)->Unit(benchmark::kMillisecond);

void BM_MoveAllPointsRedo(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Perform(*manager);
    // A redo needs a step that has been undone, hence the untimed move and undo before it.
    manager->PerformUndo();
    state.ResumeTiming();
    manager->PerformRedo();
    state.PauseTiming();
    // The redo has moved the points again. Over one iteration x changes by +10, -10, +10 and -10,
    // which brings it back to its start.
    manager->PerformUndo();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveAllPointsRedo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
