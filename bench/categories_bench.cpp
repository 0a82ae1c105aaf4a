// The font window's category pass over NotoSans-Regular: a full pass after
// the font changed, and a second one with nothing changed, which the
// fingerprints keep short (its ratio to the first is reported).
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QFileInfo>

#include <chrono>
#include <functional>
#include <memory>

#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "overview/categories/categories.framework.h"
#include "overview/categories/categories.tree.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

TFontContainer* Font() {
  static std::unique_ptr<TFontContainer> font = [] {
    std::unique_ptr<TFontContainer> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    qmbench::InitFontModel();
    result = std::make_unique<TFontContainer>();
    TOpenTypeImporter(*result).ImportFromFile(QString::fromLatin1(kFont));
    return result;
  }();
  return font.get();
}

double Seconds(const std::function<void()>& aWork) {
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration: a fresh tree's first pass (every category counts), then a
// second pass over the unchanged font.
void BM_CategoryPasses(benchmark::State& state) {
  TFontContainer* font = Font();
  if (!font) return qmbench::Fail(state, QStringLiteral("NotoSans-Regular.ttf not installed"));
  double first = 0, second = 0;
  for (auto _ : state) {
    TCategoryManager manager;
    BuildCategoryTree(manager);
    first += Seconds([&] { manager.RecalculateCategories(*font, true); });
    second += Seconds([&] { manager.RecalculateCategories(*font, true); });
  }
  state.counters["first_ms"] = benchmark::Counter(1000 * first / double(state.iterations()));
  state.counters["second_ms"] = benchmark::Counter(1000 * second / double(state.iterations()));
  state.counters["second_to_first"] = second / first;  // target: at most 0.10
}
BENCHMARK(BM_CategoryPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace


int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
