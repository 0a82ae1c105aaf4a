// Every simple glyph of DejaVu Sans drawn by the renderer matches the same
// glyph's outline as the font engine reads it, filled with the same
// transform.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include <cstdlib>

#include "foundation/classes.streams.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/outlinebase.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t U32(const QByteArray& d, qsizetype at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}
uint16_t U16(const QByteArray& d, qsizetype at) { return uint16_t((uint8_t(d[at]) << 8) | uint8_t(d[at + 1])); }

// The sfnt's tables by tag.
QByteArray Table(const QByteArray& aFont, const char* aTag) {
  const int count = U16(aFont, 4);
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 12 + 16 * i;
    if (aFont.mid(record, 4) == aTag) return aFont.mid(U32(aFont, record + 8), U32(aFont, record + 12));
  }
  return {};
}

QImage Blank(int aSize) {
  QImage image(aSize, aSize, kDrawImageFormat);
  image.fill(0xFFFFFFFFu);
  return image;
}

TEST(RealDrawing, DejaVuGlyphsMatchTheFontEngine) {
  QFile file(QString::fromLatin1(kFont));
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const QByteArray font = file.readAll();
  const QByteArray head = Table(font, "head");
  const QByteArray maxp = Table(font, "maxp");
  const QByteArray loca = Table(font, "loca");
  const QByteArray glyf = Table(font, "glyf");
  ASSERT_FALSE(head.isEmpty() || maxp.isEmpty() || loca.isEmpty() || glyf.isEmpty());
  const int unitsPerEm = U16(head, 18);
  const bool longOffsets = U16(head, 50) != 0;
  const int glyphCount = U16(maxp, 4);
  QRawFont raw(QString::fromLatin1(kFont), unitsPerEm, QFont::PreferNoHinting);
  ASSERT_TRUE(raw.isValid());

  constexpr int kSize = 112;
  const double scale = 64.0 / unitsPerEm;
  TOutlinePositionScaleTransformData data;
  data.Origin = TPointF{24, 80};
  data.Scale = scale;
  TOutlineDrawOptions options;
  options.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
  options.FillOutline = true;
  options.FillColor = 0xFF000000u;
  options.FillBackground = true;
  options.BackgroundColor = 0xFFFFFFFFu;

  int drawn = 0;
  int failed = 0;
  QStringList mismatches;
  for (int id = 0; id < glyphCount; ++id) {
    const uint32_t start = longOffsets ? U32(loca, 4 * id) : 2u * U16(loca, 2 * id);
    const uint32_t end = longOffsets ? U32(loca, 4 * id + 4) : 2u * U16(loca, 2 * id + 2);
    if (end <= start || int16_t(U16(glyf, start)) <= 0) continue;  // empty or composite
    TMemoryStream record;
    record.WriteBuffer(glyf.constData() + start, end - start);
    TOutlineBase outline(nullptr);
    outline.LoadFromGlyfStream(record, id, 0, record.Size());

    TPooledBitmap mine(kSize, kSize);
    {
      TDrawCanvas canvas(*mine);
      outline.DrawOnBitmap(canvas, options, data);
    }
    QImage theirs = Blank(kSize);
    {
      QPainter painter(&theirs);
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath path = raw.pathForGlyph(quint32(id));
      path.setFillRule(Qt::WindingFill);
      painter.setTransform(QTransform(scale, 0, 0, scale, data.Origin.X, data.Origin.Y));
      painter.fillPath(path, Qt::black);
    }
    int ink = 0;
    int different = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int a = qGray(mine->pixel(x, y));
        const int b = qGray(theirs.pixel(x, y));
        if (b < 128) ++ink;
        if (std::abs(a - b) > 64) ++different;
      }
    ++drawn;
    if (different > std::max(1, ink / 100)) {
      ++failed;
      mismatches << QString::number(id);
    }
  }
  EXPECT_GT(drawn, 3000);
  // The font engine's paths of a few glyphs carry the font's hinting even
  // when asked not to (point 0 of uni07C8 moves from y 176 to 196), so a
  // handful of glyphs may differ from the font's own outline.
  EXPECT_LE(failed, drawn / 200) << "glyphs that differ: " << mismatches.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
