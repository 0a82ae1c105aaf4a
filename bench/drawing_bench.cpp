// The off-screen renderer over the real outlines of
// tests/fixtures/dejavu_outlines.txt: every glyph drawn at 64 × 64 through
// the image pool, against the font engine filling the same glyphs' paths
// from DejaVuSans.ttf into one image (the renderer should take at most
// half as long again).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <memory>
#include <vector>

#include "benchtools.h"
#include "fontdata/fontdata.text.h"
#include "geometry/outlinefixture.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/outlineelements.h"

using namespace qm;

namespace {

// Two benchmarks draw the same glyph set at the same size and position, one through the project's
// renderer and one through QPainter. A shared fixture, loaded once, holds the outline lists for
// the first and the font's own paths for the second, matched by glyph name through the font's
// 'post' table. A Qt application object has to exist before the fonts are used, so main creates it
// before running anything.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A 2048-unit em becomes 64 pixels, so 32 font units make one pixel.
constexpr double kScale = 64.0 / 2048.0;
constexpr float kOriginX = 8;
// With the baseline at row 52, the image has room for 1664 units above it and 384 below.
constexpr float kOriginY = 52;

// Font files are big-endian. Each byte goes through uint8_t first, because a signed char such as
// 0xFF would otherwise extend its sign over the higher bytes.
uint32_t U32(const QByteArray& d, qsizetype at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}
uint16_t U16(const QByteArray& d, qsizetype at) { return uint16_t((uint8_t(d[at]) << 8) | uint8_t(d[at + 1])); }

// Glyph indexes by name from the font's 'post' table (format 2).
QHash<QString, quint32> GlyphIndexes(const QByteArray& aFont) {
  QHash<QString, quint32> result;
  QByteArray post;
  // Table records start at byte 12 and take 16 bytes each: the tag, then a checksum, the offset at
  // +8 and the length at +12.
  for (int i = 0; i < U16(aFont, 4); ++i)
    if (aFont.mid(12 + 16 * i, 4) == "post") post = aFont.mid(U32(aFont, 12 + 16 * i + 8), U32(aFont, 12 + 16 * i + 12));
  // The header takes 32 bytes and the glyph count 2 more. A missing table or another format gives
  // an empty result, and then no font paths are collected.
  if (post.size() < 34 || U32(post, 0) != 0x00020000) return result;
  const int count = U16(post, 32);
  std::vector<QString> extra;
  // The names follow the index array, each with a length byte in front. With 3 glyphs the first
  // name starts at byte 40.
  for (qsizetype at = 34 + 2 * count; at < post.size();) {
    const int length = uint8_t(post[at]);
    extra.push_back(QString::fromLatin1(post.mid(at + 1, length)));
    at += 1 + length;
  }
  // Indexes below 258 name the standard Macintosh glyphs.
  for (int i = 0; i < count; ++i) {
    const int index = U16(post, 34 + 2 * i);
    // Index 258 is the first stored name, extra[0]. An index past the stored names leaves its
    // glyph out of the result.
    if (index < MacGlyphCount)
      result.insert(QString::fromLatin1(MacGlyphTable[size_t(index)].PostScriptName), quint32(i));
    else if (size_t(index - MacGlyphCount) < extra.size())
      result.insert(extra[size_t(index - MacGlyphCount)], quint32(i));
  }
  return result;
}

// The two lists need not run in parallel: a glyph whose name the font lacks has a layer but no raw
// path.
struct TFixture {
  std::vector<std::unique_ptr<TOutlineElements>> Layers;
  std::vector<QPainterPath> RawPaths;
};

TFixture& Fixture() {
  static TFixture fixture = [] {
    TFixture f;
    QFile file(QString::fromLatin1(kFont));
    // If the font cannot be opened, both lists stay empty, the layers included.
    if (!file.open(QIODevice::ReadOnly)) return f;
    const QHash<QString, quint32> indexes = GlyphIndexes(file.readAll());
    // At a pixel size of 2048, without hinting, the paths come out in font units, so kScale fits
    // both sides.
    QRawFont raw(QString::fromLatin1(kFont), 2048, QFont::PreferNoHinting);
    const QString fixtureFile = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/dejavu_outlines.txt");
    for (const auto& g : qmtest::LoadOutlineFixture(fixtureFile)) {
      auto list = std::make_unique<TOutlineElements>(nullptr);
      for (const auto& c : g.Contours) list->AddPath(qmtest::MakeFixtureContour(c));
      f.Layers.push_back(std::move(list));
      if (indexes.contains(g.Name)) f.RawPaths.push_back(raw.pathForGlyph(indexes.value(g.Name)));
    }
    return f;
  }();
  return fixture;
}

TOutlineDrawOptions Options() {
  TOutlineDrawOptions o;
  o.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  o.FillOutline = true;
  o.FillColor = 0xFF000000u;
  // The renderer paints the background itself, which matches the image.fill call on the font
  // engine's side.
  o.FillBackground = true;
  o.BackgroundColor = 0xFFFFFFFFu;
  return o;
}

void BM_RendererDrawsFixtureGlyphs(benchmark::State& aState) {
  TFixture& f = Fixture();
  const TOutlineDrawOptions options = Options();
  TOutlinePositionScaleTransformData data;
  data.Origin = TPointF{kOriginX, kOriginY};
  data.Scale = kScale;
  for (auto _ : aState) {
    for (const auto& layer : f.Layers) {
      // An image is taken from the pool for each glyph, so that cost is measured too.
      TPooledBitmap image(64, 64);
      TDrawCanvas canvas(*image);
      DrawElementsOnCanvas(canvas, *layer, options, data);
      benchmark::DoNotOptimize(image->constBits());
    }
  }
  // Each benchmark counts its own list, which keeps the rates per glyph comparable when the lists
  // differ in length.
  aState.SetItemsProcessed(int64_t(aState.iterations()) * int64_t(f.Layers.size()));
}
BENCHMARK(BM_RendererDrawsFixtureGlyphs)->Unit(benchmark::kMillisecond);

void BM_FontEngineFillsTheSameGlyphs(benchmark::State& aState) {
  TFixture& f = Fixture();
  QImage image(64, 64, kDrawImageFormat);
  const QTransform transform(kScale, 0, 0, kScale, kOriginX, kOriginY);
  for (auto _ : aState) {
    for (const QPainterPath& path : f.RawPaths) {
      image.fill(0xFFFFFFFFu);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setTransform(transform);
      painter.fillPath(path, Qt::black);
      // Painting must end before the pixels are read.
      painter.end();
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  aState.SetItemsProcessed(int64_t(aState.iterations()) * int64_t(f.RawPaths.size()));
}
BENCHMARK(BM_FontEngineFillsTheSameGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is constructed, so it is set first. A value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
