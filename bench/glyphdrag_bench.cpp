// A 60-step point drag in a glyph window over the largest glyph of
// NotoSans-Regular (every point selected), with the preview of each step on
// a throw-away copy of the layer, as a paint of the window makes it. The
// release is outside the timing; the target is 4 ms per step.
#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "benchfontmodel.h"
#include "benchglyphframe.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr int kSteps = 60;

// The view at zoom 1: font (x, y) is pixel (x + 100, 900 - y).
using TBenchFrame = qmbench::TBenchGlyphFrame;

struct TWindow {
  TTrueTypeFontManager Manager;
  TBenchFrame Frame{2000, 2000, 900};
  std::unique_ptr<TGlyphSelectionHelper> Helper;
  std::unique_ptr<TControllerGlyph> Controller;
  TCoordinatePoint Start;  // an on-curve point of the glyph
  int Points = 0;
};

TWindow* Window() {
  static std::unique_ptr<TWindow> window = [] {
    auto w = std::make_unique<TWindow>();
    if (!w->Manager.LoadFontFromFileEx(QString::fromLatin1(kFont)).IsSuccess()) return std::unique_ptr<TWindow>();
    TFontContainer& font = w->Manager.FontContainer();
    TGlyphContainer* largest = qmbench::LargestGlyph(font, w->Points);
    w->Helper = std::make_unique<TGlyphSelectionHelper>(w->Manager);
    w->Controller = std::make_unique<TControllerGlyph>(nullptr, &w->Frame, w->Manager, *w->Helper, nullptr);
    w->Start = qmbench::ReadyForPointDrag(*w->Controller, font, largest);
    return w;
  }();
  return window.get();
}

void BM_PointDragWithPreview(benchmark::State& state) {
  TWindow* w = Window();
  TControllerGlyph& c = *w->Controller;
  const int32_t x = RoundToInt(w->Start.X) + 100, y = 900 - RoundToInt(w->Start.Y);
  const TShiftState held{TShiftStateFlag::ssLeft};
  for (auto _ : state) {
    c.MouseDown(TMouseButton::mbLeft, {}, x, y);
    for (int step = 1; step <= kSteps; ++step) {
      c.MouseMove(held, x + step, y - step / 2);
      benchmark::DoNotOptimize(c.PreviewLayer());
    }
    state.PauseTiming();
    if (c.GlyphMode() != TGlyphMode::GM_MovePointsStarted) {
      state.SkipWithError("the press did not start a point move");
      break;
    }
    c.CancelGesture();  // the document stays as it was for the next round
    c.MouseUp(TMouseButton::mbLeft, {}, x + kSteps, y);
    state.ResumeTiming();
  }
  state.counters["points"] = w->Points;
  state.counters["per_step"] =
      benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PointDragWithPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qmbench::InstallHooks();
  if (!QFileInfo::exists(QString::fromLatin1(kFont))) {
    std::fprintf(stderr, "%s is not installed (fonts-noto-core)\n", kFont);
    return 1;
  }
  qmbench::InitFontModel();
  if (Window() == nullptr) {
    std::fprintf(stderr, "%s did not open\n", kFont);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
