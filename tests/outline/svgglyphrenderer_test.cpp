// SVG colour glyphs drawn by the renderer: palette variables,
// the current colour, the cache's bounds and the pixel limit.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <thread>
#include <QSvgRenderer>

#include "geometry/geometry.composites.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/svgglyphrenderer.h"
#include "outline/outlinetesthelpers.h"

namespace {

using namespace qm;
using qmtest::kBlue;

// A square of ink from (100, -700) to (700, -100) in font units.
QByteArray SvgSquare(const QString& aRootAttributes, const QString& aFill) {
  return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"%1><rect x=\"100\" y=\"-700\" width=\"600\" "
                        "height=\"600\" fill=\"%2\"/></svg>")
      .arg(aRootAttributes, aFill)
      .toUtf8();
}

struct TDrawn {
  bool Result = false;
  QImage Image;
};

// At 1000 units per em onto 100 × 100 pixels, origin at (0, 100): the
// square covers pixels 10 to 70 across and 30 to 90 down.
TDrawn Draw(const QByteArray& aDocument, const std::vector<TAlphaColor>& aPalette, TAlphaColor aCurrent,
            TPointF aOrigin = {0, 100}, double aPainterScale = 1, double aGlyphScale = 0.1) {
  TDrawn drawn;
  drawn.Image = QImage(100, 100, kDrawImageFormat);
  drawn.Image.fill(Qt::white);
  TDrawCanvas canvas(drawn.Image);
  TCanvasScene scene(canvas);
  canvas.Painter().scale(aPainterScale, aPainterScale);
  TOutlinePositionScaleTransformData data;
  data.Origin = aOrigin;
  data.Scale = aGlyphScale;
  drawn.Result = DrawSVGColorGlyph(canvas, aDocument, 1000, aPalette, aCurrent, data);
  return drawn;
}

QRgb At(const TDrawn& aDrawn, int aX, int aY) { return aDrawn.Image.pixel(aX, aY) & 0xFFFFFFu; }

TEST(SVGGlyphRenderer, PaletteVariablesAndTheCurrentColour) {
  SVGRenderCache().Clear();
  const std::vector<TAlphaColor> three{0xFF111111u, 0xFF222222u, 0xFF333333u};
  const std::vector<TAlphaColor> four{0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF00FF00u};
  struct TCase {
    const char* Name;
    QByteArray Document;
    std::vector<TAlphaColor> Palette;
    QRgb Expected;
  };
  const TCase cases[] = {
      {"fallback past the palette", SvgSquare({}, QStringLiteral("var(--color3, #ff0000)")), three, 0xFF0000},
      {"the fourth colour", SvgSquare({}, QStringLiteral("var(--color3, #ff0000)")), four, 0x00FF00},
      {"no fallback", SvgSquare({}, QStringLiteral("var(--color7)")), three, 0x000000},
      {"current colour from the foreground", SvgSquare({}, QStringLiteral("currentColor")), three, 0x0000FF},
      {"the root's own colour", SvgSquare(QStringLiteral(" color=\"red\""), QStringLiteral("currentColor")), three,
       0xFF0000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDrawn drawn = Draw(c.Document, c.Palette, kBlue);
    EXPECT_TRUE(drawn.Result);
    EXPECT_EQ(At(drawn, 40, 60), c.Expected);
    EXPECT_EQ(At(drawn, 5, 60), 0xFFFFFFu);   // left of the ink
    EXPECT_EQ(At(drawn, 40, 95), 0xFFFFFFu);  // below the baseline's square
  }
}

TEST(SVGGlyphRenderer, ColorAttributeIsFoundOnTheRootOnly) {
  struct TCase {
    const char* Text;
    bool Injected;
  };
  for (const TCase& c : {TCase{"<svg><g color=\"red\"/></svg>", true}, TCase{"<svg color = 'red'>", false},
                         TCase{"<svg\tCOLOR=\"red\">", false}, TCase{"<svg stop-color=\"red\">", true},
                         TCase{"<svgfoo/><svg a=\">\">", true}, TCase{"<svgfoo/>", false}}) {
    SCOPED_TRACE(c.Text);
    const QString text = QString::fromLatin1(c.Text);
    const QString out = InjectSvgColorAttribute(text, 0xFF0000FFu);
    EXPECT_EQ(out != text, c.Injected);
    if (c.Injected) {
      EXPECT_TRUE(out.contains(QStringLiteral("<svg color=\"#0000ff\"")));
    }
  }
}

TEST(SVGGlyphRenderer, CacheEntriesAndBounds) {
  TSVGRenderCache& cache = SVGRenderCache();
  cache.Clear();
  const QByteArray document = SvgSquare({}, QStringLiteral("var(--color0)"));
  Draw(document, {0xFF111111u}, kBlue);
  Draw(document, {0xFF222222u}, kBlue);
  Draw(document, {0xFF222222u}, kBlue);
  EXPECT_EQ(cache.Count(), 2);

  // A document that cannot be parsed is tried once and stays empty.
  const QByteArray broken("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
  EXPECT_FALSE(Draw(broken, {}, kBlue).Result);
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_FALSE(Draw(broken, {}, kBlue).Result);
  EXPECT_EQ(cache.Count(), 3);

  cache.Clear();
  for (int i = 0; i < kSVGRenderMaxEntries; ++i) cache.Entry(QStringLiteral("<svg id=\"%1\"/>").arg(i), 1000);
  EXPECT_EQ(cache.Count(), kSVGRenderMaxEntries);
  cache.Entry(QStringLiteral("<svg id=\"last\"/>"), 1000);
  EXPECT_EQ(cache.Count(), 1);

  // The key text: a second long document would pass the limit and empties
  // the cache first.
  cache.Clear();
  const QString padding(int(kSVGRenderMaxKeyText / 2), u' ');
  cache.Entry(QStringLiteral("<svg>") + padding + QStringLiteral("</svg>"), 1000);
  cache.Entry(QStringLiteral("<svg >") + padding + QStringLiteral("</svg>"), 1000);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_LE(cache.TextLength(), kSVGRenderMaxKeyText);
  cache.Clear();
}

TEST(SVGGlyphRenderer, OutOfViewAndTooLarge) {
  SVGRenderCache().Clear();
  const QByteArray document = SvgSquare({}, QStringLiteral("#ff0000"));
  // Scrolled away: nothing to paint, which counts as done.
  const TDrawn away = Draw(document, {}, kBlue, {-10000, 100});
  EXPECT_TRUE(away.Result);
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) EXPECT_EQ(At(away, x, y), 0xFFFFFFu);
  // A painter zoomed out 200 times under a glyph at 100 pixels per unit:
  // the visible part would be 19000 × 19000 pixels, refused before any image
  // is lent.
  const int pooled = BitmapPool().Count();
  const TDrawn huge = Draw(document, {}, kBlue, {-9000, 69000}, 0.005, 100);
  EXPECT_FALSE(huge.Result);
  EXPECT_EQ(BitmapPool().Count(), pooled);
  // Ink beyond five em to the right is cut from the measured bounds.
  const QByteArray wide = QStringLiteral(
                              "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"-500\" width=\"9000\" "
                              "height=\"100\" fill=\"red\"/></svg>")
                              .toUtf8();
  SVGRenderCache().Acquire();
  const QRectF bounds = SVGRenderCache().Entry(QString::fromUtf8(wide), 1000).InkBounds;
  SVGRenderCache().Release();
  EXPECT_LE(bounds.right(), 5000 + 2 * 1000 / 48.0 + 1);
  EXPECT_NEAR(bounds.left(), 0, 1000 / 48.0 + 1);
}

TEST(SVGGlyphRenderer, ThreadsShareTheCache) {
  SVGRenderCache().Clear();
  const QByteArray document = SvgSquare({}, QStringLiteral("var(--color0)"));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // A few colours shared between the threads, so entries are found
        // and made by several at once.
        const TAlphaColor color = 0xFF000000u | uint32_t((t + i) % 5) << 16;
        const TDrawn drawn = Draw(document, {color}, kBlue);
        if (!drawn.Result || At(drawn, 40, 60) != (color & 0xFFFFFFu)) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(SVGRenderCache().Count(), 5);
  SVGRenderCache().Clear();
}

}  // namespace
