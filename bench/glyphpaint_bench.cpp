// Repainting the edit canvas during a point drag over the largest glyph of
// NotoSans-Regular (TrueType) and of Cantarell-Regular (CFF: in a font of one
// master the moving copy's flattening looks for open corners to close),
// every point selected, at 1000 x 800 logical pixels with grid, metric
// lines and a helper layer shown: the frame with its static passes kept in
// images (the moving selection drawn over them) against a full uncached
// paint of the same frames, in one run. Times are wall times: the raster
// engine may wait for its worker threads. Target: 8 ms a frame.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include "benchfontmodel.h"
#include "benchglyphframe.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphedit.painter.h"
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

const char* const kFonts[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                              "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"};
constexpr int kSteps = 20;
const QSize kCanvas(1000, 800);

// The view at zoom 1: font (x, y) is pixel (x + 100, 750 - y).
using TBenchFrame = qmbench::TBenchGlyphFrame;

struct TWindow {
  TTrueTypeFontManager Manager;
  TBenchFrame Frame{1000, 800, 750};
  std::unique_ptr<TGlyphSelectionHelper> Helper;
  std::unique_ptr<TControllerGlyph> Controller;
  TGlyphEditPainter Painter;
  TCoordinatePoint Start;  // an on-curve point of the glyph
  int Points = 0;
};

std::unique_ptr<TWindow> OpenWindow(const char* aFont) {
  auto w = std::make_unique<TWindow>();
  if (!w->Manager.LoadFontFromFileEx(QString::fromLatin1(aFont)).IsSuccess()) return std::unique_ptr<TWindow>();
  TFontContainer& font = w->Manager.FontContainer();
  TGlyphContainer* largest = qmbench::LargestGlyph(font, w->Points);
  w->Manager.Project().Grid().SetVisible(true);
  TGlyphLayerDesignHelper* helper = largest->Layers().AddHelper(font.FontMasters().DefaultMaster(), "Sketch");
  helper->Outline().Assign(largest->Layers().DefaultMaster()->Outline());
  w->Helper = std::make_unique<TGlyphSelectionHelper>(w->Manager);
  w->Controller = std::make_unique<TControllerGlyph>(nullptr, &w->Frame, w->Manager, *w->Helper, &w->Painter);
  w->Start = qmbench::ReadyForPointDrag(*w->Controller, font, largest);
  return w;
}

TWindow* Window(int aFont) {
  static std::unique_ptr<TWindow> windows[2];
  if (!windows[aFont]) windows[aFont] = OpenWindow(kFonts[aFont]);
  return windows[aFont].get();
}

// kSteps frames of one drag, each painted the given way.
template <bool Cached, int Font>
void BM_DragRepaint(benchmark::State& state) {
  TWindow* w = Window(Font);
  TControllerGlyph& c = *w->Controller;
  const int32_t x = RoundToInt(w->Start.X) + 100, y = 750 - RoundToInt(w->Start.Y);
  const TShiftState held{TShiftStateFlag::ssLeft};
  for (auto _ : state) {
    state.PauseTiming();
    c.MouseDown(TMouseButton::mbLeft, {}, x, y);
    for (int step = 1; step <= 10; ++step) c.MouseMove(held, x + step, y - step / 2);
    if (c.GlyphMode() != TGlyphMode::GM_MovePointsStarted) {
      state.SkipWithError(("the press did not start a point move: " + GlyphModeName(c.GlyphMode())).toStdString().c_str());
      break;
    }
    w->Painter.InvalidateStaticLayers();  // the first frame builds the images
    state.ResumeTiming();
    for (int step = 1; step <= kSteps; ++step) {
      c.MouseMove(held, x + 10 + step, y - 5 - step / 2);
      const TPaintPreview preview = c.PreparePainter(w->Painter);
      QImage frame = Cached ? w->Painter.PaintImageCached(kCanvas, 1.0) : w->Painter.PaintImage(kCanvas, 1.0);
      benchmark::DoNotOptimize(frame.constBits());
      w->Painter.ForgetPreview();
    }
    state.PauseTiming();
    c.CancelGesture();  // the document stays as it was for the next round
    c.MouseUp(TMouseButton::mbLeft, {}, x + kSteps, y);
    state.ResumeTiming();
  }
  state.counters["points"] = w->Points;
  state.counters["per_frame"] =
      benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Interleaved: cached, uncached, cached, uncached, for each font.
#define QM_DRAG_REPAINT(font, name)                                                                              \
  BENCHMARK_TEMPLATE(BM_DragRepaint, true, font)->Name("DragRepaintCached/" name)->Unit(benchmark::kMillisecond) \
      ->UseRealTime();                                                                                          \
  BENCHMARK_TEMPLATE(BM_DragRepaint, false, font)->Name("DragRepaintFull/" name)->Unit(benchmark::kMillisecond)  \
      ->UseRealTime();
QM_DRAG_REPAINT(0, "NotoSans")
QM_DRAG_REPAINT(0, "NotoSans")
QM_DRAG_REPAINT(1, "Cantarell")
QM_DRAG_REPAINT(1, "Cantarell")

}  // namespace

int main(int argc, char** argv) {
  qmbench::InstallHooks();
  for (const char* font : kFonts)
    if (!QFileInfo::exists(QString::fromLatin1(font))) {
      std::fprintf(stderr, "%s is not installed (fonts-noto-core, fonts-cantarell)\n", font);
      return 1;
    }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the captions and ruler labels
  qmbench::InitFontModel();
  for (int f = 0; f < 2; ++f)
    if (Window(f) == nullptr) {
      std::fprintf(stderr, "%s did not open\n", kFonts[f]);
      return 1;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
