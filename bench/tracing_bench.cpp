// Tracing a large staircase picture in trace mode (the fit dominates) and in
// pixel mode, on the calling thread. Target: under 10 s for 1200 x 1200.
#include <QImage>
#include <QPainter>

#include "benchtools.h"
#include "glyphtools/tracing/bitmaptracer.h"

namespace {

QImage Staircase(int aSize) {
  QImage image(aSize, aSize, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Steps of 3 pixels leave every edge a run of short segments to fit.
  for (int y = 0; y < aSize; y += 3) painter.fillRect(QRect(0, y, std::min(aSize, y + 3), 3), Qt::black);
  return image;
}

void BM_TraceStaircase(benchmark::State& aState) {
  const QImage picture = Staircase(int(aState.range(0)));
  const bool pixels = aState.range(1) != 0;
  for (auto _ : aState) {
    qm::TBitmapTracer tracer;
    tracer.ConversionBitmapOrg = picture;
    tracer.Settings.Resize = 1.0;
    tracer.Settings.Threshold = 128;
    tracer.Settings.SmoothFilter = 0;
    tracer.Settings.PixelTrace = pixels;
    tracer.Settings.Multiplier = 1.0;
    tracer.ExecuteWithoutMultiThreadingEx();
    if (tracer.Contours.IsEmpty()) qmbench::Fail(aState, "the staircase traced to nothing");
    benchmark::DoNotOptimize(tracer.Contours.Count());
  }
}
BENCHMARK(BM_TraceStaircase)->Args({1200, 0})->Args({1200, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
