// The glyph grid over NotoSans-Regular at font zoom 48, scrolled page by
// page offscreen: the first pass paints every cell, the second draws the
// pages from the kept cell images (its slowest page is reported; the aim is
// under 16 ms).
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <memory>

#include "benchfontmodel.h"
#include "document/fontcontainer.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// The lambda runs on the first call only, and the static keeps the font until the program ends, so
// the repetitions share one import. A font file that is not installed gives a null pointer, which
// BM_GlyphGridPages reports as a failure before it builds a grid.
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

// Every page once, top to bottom; answers the seconds of each page.
std::vector<double> ScrollPages(TGlyphListView& aGrid) {
  std::vector<double> pages;
  QScrollBar* bar = aGrid.verticalScrollBar();
  // The offset is clamped to the scroll bar's maximum and the loop ends once it has reached it, so
  // the last page is drawn even when it is a partial step. With a maximum of 1000 and a page step
  // of 400 the offsets are 0, 400, 800 and 1000. A maximum of 0 still gives one page.
  for (int offset = 0;; offset += bar->pageStep()) {
    aGrid.SetScrollOffset(std::min(offset, bar->maximum()));
    // grab() renders the viewport before it returns, so the painting falls inside the measured
    // time; a queued update would not.
    pages.push_back(qmbench::WallSeconds([&] { benchmark::DoNotOptimize(aGrid.viewport()->grab()); }));
    if (offset >= bar->maximum()) break;
  }
  return pages;
}

void BM_GlyphGridPages(benchmark::State& state) {
  TFontContainer* font = Font();
  if (!font) return qmbench::Fail(state, QStringLiteral("NotoSans-Regular.ttf not installed"));
  double first = 0, cached = 0, slowest = 0;
  size_t pages = 0;
  for (auto _ : state) {
    TGlyphListView grid;
    grid.resize(1000, 700);
    grid.AssignFont(font);
    auto set = std::make_unique<TResultSet>();
    for (int i = 0; i < font->Count(); ++i) TRow::Create(*set, font->Items(i));
    grid.SetResultSet(std::move(set));
    grid.show();
    // The order matters: the first pass must meet a new grid, and the second needs the images the
    // first one left.
    const std::vector<double> painted = ScrollPages(grid);
    const std::vector<double> kept = ScrollPages(grid);
    for (double s : painted) first += s;
    for (double s : kept) cached += s;
    // Dereferencing max_element needs a non-empty list; ScrollPages adds a page before it can
    // leave its loop.
    slowest = std::max(slowest, *std::max_element(kept.begin(), kept.end()));
    pages = kept.size();
  }
  // Sums are divided by iterations times pages: 20 pages taking 0.1 s in one iteration give 5 ms a
  // page. The lower bound of 1 keeps the divisor from becoming zero through the page count.
  const double n = double(state.iterations()) * double(std::max<size_t>(1, pages));
  state.counters["pages"] = double(pages);
  state.counters["painted_ms_per_page"] = 1000 * first / n;
  state.counters["cached_ms_per_page"] = 1000 * cached / n;
  state.counters["cached_slowest_ms"] = 1000 * slowest;  // aim: under 16
}
BENCHMARK(BM_GlyphGridPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
