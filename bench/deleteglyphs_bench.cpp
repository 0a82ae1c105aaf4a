// Deleting 500 glyphs of DejaVu Sans through the font manager, the
// references to them in the other glyphs turned into outlines: the perform
// and the undo apart.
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

// Two benchmarks share one font manager, built on first use and kept for the rest of the process,
// and time opposite halves of the same cycle. Each iteration selects and deletes the same block of
// glyphs, undoes the deletion and clears the undo history, with the timer paused around whichever
// half is not being measured. When the font file is absent the manager is null and both benchmarks
// stop with a failure.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kDeleted = 500;

// The static initializer runs once. Both benchmarks call this before their timing loops, so the
// import never counts towards a result.
TTrueTypeFontManager* Manager() {
  static std::unique_ptr<TTrueTypeFontManager> manager = [] {
    std::unique_ptr<TTrueTypeFontManager> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TTrueTypeFontManager>();
    TOpenTypeImporter(result->FontContainer()).ImportFromFile(QString::fromLatin1(kFont));
    result->SelectedLayerInstance().SetLayer(result->FontContainer().FontMasters().DefaultMaster());
    return result;
  }();
  return manager.get();
}

// The Latin letters and their accented forms are among the first glyphs:
// many of them are members of composites further on.
void SelectAndDelete(TTrueTypeFontManager& aManager) {
  // The manager keeps its selection between calls, so it is rebuilt each time: glyph indexes 30 to
  // 529.
  aManager.SelectedGlyphList().Clear();
  for (int32_t g = 30; g < 30 + kDeleted; ++g) aManager.SelectedGlyphList().SetSelected(g, true);
  aManager.PerformActionByType(TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont, QString());
}

void BM_DeleteGlyphsPerform(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    SelectAndDelete(*manager);
    state.PauseTiming();
    // The next iteration deletes by the same indexes, so the glyphs must be back by then.
    manager->PerformUndo();
    // Clearing stops each iteration's step from adding to the history of the shared manager.
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = kDeleted;
}
BENCHMARK(BM_DeleteGlyphsPerform)->Unit(benchmark::kMillisecond);

void BM_DeleteGlyphsUndo(benchmark::State& state) {
  TTrueTypeFontManager* manager = Manager();
  if (!manager) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) {
    state.PauseTiming();
    // The deletion is only preparation here; the timer runs for PerformUndo alone.
    SelectAndDelete(*manager);
    state.ResumeTiming();
    manager->PerformUndo();
    state.PauseTiming();
    manager->UndoRedoRepeat().Clear();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = kDeleted;
}
BENCHMARK(BM_DeleteGlyphsUndo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
