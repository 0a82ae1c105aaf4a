// A wheel-zoom sweep on a real glyph window offscreen: Ctrl+wheel steps from
// zoom 0.2 up to 20 and back over the largest glyph of NotoSans-Regular, each
// step's frame painted into the canvas (1000 x 800). Target: 16 ms a step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

#include "benchfontmodel.h"
#include "benchglyphframe.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Members are destroyed in reverse order, so the panel goes before the manager it was given by
// reference.
struct TWindow {
  TTrueTypeFontManager Manager;
  std::unique_ptr<TDockPanelGlyph> Panel;
  int Points = 0;
};

// Opens the font and shows the panel on the first call, then answers the same window. A font that
// does not load gives null; main() checks this before the benchmarks run, so the sweep uses the
// pointer without a test and its timing excludes the set-up.
TWindow* Window() {
  static std::unique_ptr<TWindow> window = [] {
    auto w = std::make_unique<TWindow>();
    if (!w->Manager.LoadFontFromFileEx(QString::fromLatin1(kFont)).IsSuccess()) return std::unique_ptr<TWindow>();
    TFontContainer& font = w->Manager.FontContainer();
    TGlyphContainer* largest = qmbench::LargestGlyph(font, w->Points);
    w->Panel = std::make_unique<TDockPanelGlyph>(nullptr, w->Manager);
    TFrameGlyph& frame = w->Panel->FrameGlyph();
    frame.UpdateLayer(font.FontMasters().DefaultMaster());
    frame.SetGlyphContainer(largest);
    frame.Initialize(nullptr, nullptr, 0);
    w->Panel->resize(1000, 800);
    w->Panel->show();
    // Lets the events queued by resizing and showing be handled before the first measured step.
    QApplication::processEvents();
    return w;
  }();
  return window.get();
}

// Sends one Ctrl+wheel event at 60% of the width and 40% of the height, which is (600, 320) on a
// 1000 x 800 canvas. A delta of 120 is one notch of an ordinary wheel. sendEvent delivers
// directly, so the handler has finished on return and the event can live on the stack.
void Wheel(QWidget& aCanvas, int aDelta) {
  const QPointF at(aCanvas.width() * 0.6, aCanvas.height() * 0.4);
  QWheelEvent e(at, aCanvas.mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, Qt::ControlModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(&aCanvas, &e);
}

void BM_WheelZoomSweep(benchmark::State& state) {
  TWindow* w = Window();
  TFrameGlyph& frame = w->Panel->FrameGlyph();
  QWidget& canvas = frame.PaintBox();
  // Counts over all iterations, as the rate counter below divides by the time of the whole run.
  int steps = 0;
  for (auto _ : state) {
    // Each sweep starts from exactly 0.2, wherever the last downward step of the one before ended.
    frame.SetActualZoomFactor(0.2, true);
    int64_t painted = 0;
    for (int direction : {120, -120}) {
      // Up to 20 and back down to 0.2: about 21 steps each way.
      while (direction > 0 ? frame.ActualZoomFactor() < 20 : frame.ActualZoomFactor() > 0.2) {
        // The zoom factor is the loop's only exit, so a wheel step has to move it towards the
        // limit.
        Wheel(canvas, direction);
        // repaint() paints at once, while update() could merge several steps into one paint.
        canvas.repaint();
        painted += frame.LastFrame().width();
        ++steps;
      }
    }
    benchmark::DoNotOptimize(painted);
    if (frame.FailedPaints() > 0) {
      state.SkipWithError("a paint failed");
      break;
    }
  }
  state.counters["points"] = w->Points;
  // The inverted rate is seconds per step: 42 steps in 0.42 s give 0.01, or 10 ms.
  state.counters["per_step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WheelZoomSweep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qmbench::InstallHooks();
  if (!QFileInfo::exists(QString::fromLatin1(kFont))) {
    std::fprintf(stderr, "%s is not installed (fonts-noto-core)\n", kFont);
    return 1;
  }
  // Has to be set before QApplication is constructed, which is when Qt chooses the platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qmbench::InitFontModel();
  if (Window() == nullptr) {
    std::fprintf(stderr, "%s did not open\n", kFont);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The static window outlives app, and a widget must not be destroyed after its QApplication, so
  // the panel is released here.
  Window()->Panel.reset();
  return 0;
}
