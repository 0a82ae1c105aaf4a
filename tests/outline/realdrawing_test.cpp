// Every simple glyph of DejaVu Sans drawn by the renderer matches the same
// glyph's outline as the font engine reads it and as fontTools draws it
// unhinted from the file, filled with the same transform.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>

#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <functional>
#include <map>

#include "foundation/classes.streams.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/outlinebase.h"
#include "support/testsupport.h"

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

// The font's simple glyphs as the sfnt tables give them.
struct TFontGlyphs {
  int UnitsPerEm = 0;
  std::map<int, QByteArray> Records;  // glyph id -> glyph record
};

bool ReadFontGlyphs(TFontGlyphs& aGlyphs) {
  QFile file(QString::fromLatin1(kFont));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray font = file.readAll();
  const QByteArray head = Table(font, "head");
  const QByteArray maxp = Table(font, "maxp");
  const QByteArray loca = Table(font, "loca");
  const QByteArray glyf = Table(font, "glyf");
  EXPECT_FALSE(head.isEmpty() || maxp.isEmpty() || loca.isEmpty() || glyf.isEmpty());
  if (head.isEmpty() || maxp.isEmpty() || loca.isEmpty() || glyf.isEmpty()) return false;
  aGlyphs.UnitsPerEm = U16(head, 18);
  const bool longOffsets = U16(head, 50) != 0;
  const int glyphCount = U16(maxp, 4);
  for (int id = 0; id < glyphCount; ++id) {
    const uint32_t start = longOffsets ? U32(loca, 4 * id) : 2u * U16(loca, 2 * id);
    const uint32_t end = longOffsets ? U32(loca, 4 * id + 4) : 2u * U16(loca, 2 * id + 2);
    if (end <= start || int16_t(U16(glyf, start)) <= 0) continue;  // empty or composite
    aGlyphs.Records[id] = glyf.mid(start, end - start);
  }
  return true;
}

// Draws every glyph with the renderer and fills aReference's path of the
// same glyph with the same transform; the ids of the glyphs whose pictures
// differ in more than 1 % of their ink (at least one pixel) go to
// aMismatches. Returns how many glyphs were compared.
int CompareGlyphs(const TFontGlyphs& aGlyphs, const std::function<bool(int, QPainterPath&)>& aReference,
                  QStringList& aMismatches) {
  constexpr int kSize = 112;
  const double scale = 64.0 / aGlyphs.UnitsPerEm;
  TOutlinePositionScaleTransformData data;
  data.Origin = TPointF{24, 80};
  data.Scale = scale;
  TOutlineDrawOptions options;
  options.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
  options.FillOutline = true;
  options.FillColor = 0xFF000000u;
  options.FillBackground = true;
  options.BackgroundColor = 0xFFFFFFFFu;

  int drawn = 0;
  for (const auto& [id, glyph] : aGlyphs.Records) {
    QPainterPath path;
    if (!aReference(id, path)) continue;
    TMemoryStream record;
    record.WriteBuffer(glyph.constData(), glyph.size());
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
    if (different > std::max(1, ink / 100)) aMismatches << QString::number(id);
  }
  return drawn;
}

TEST(RealDrawing, DejaVuGlyphsMatchTheFontEngine) {
  TFontGlyphs glyphs;
  if (!ReadFontGlyphs(glyphs)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  QRawFont raw(QString::fromLatin1(kFont), glyphs.UnitsPerEm, QFont::PreferNoHinting);
  ASSERT_TRUE(raw.isValid());
  QStringList mismatches;
  const int drawn = CompareGlyphs(
      glyphs,
      [&](int aId, QPainterPath& aPath) {
        aPath = raw.pathForGlyph(quint32(aId));
        return true;
      },
      mismatches);
  EXPECT_GT(drawn, 3000);
  // The font engine's paths of a few glyphs carry the font's hinting even
  // when asked not to (point 0 of uni07C8 moves from y 176 to 196), so a
  // handful of glyphs may differ from the font's own outline; the test below
  // holds every glyph to an unhinted reference.
  EXPECT_LE(mismatches.size(), drawn / 200) << "glyphs that differ: " << mismatches.join(QLatin1Char(' ')).toStdString();
}

// The pen path fontTools draws from the font file: "M,x,y L,x,y Q,cx,cy,x,y
// C,... Z" (tests/fixtures/pen_oracle.py).
bool ParsePenPath(const QString& aCommands, QPainterPath& aPath) {
  for (const QString& command : aCommands.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList f = command.split(QLatin1Char(','));
    std::vector<double> v;
    for (qsizetype i = 1; i < f.size(); ++i) {
      bool ok = false;
      v.push_back(f[i].toDouble(&ok));
      if (!ok) return false;
    }
    // Font units have y up, the picture y down, as in the engine's paths.
    for (size_t i = 1; i < v.size(); i += 2) v[i] = -v[i];
    const QString& letter = f[0];
    if (letter == QLatin1String("M") && v.size() == 2)
      aPath.moveTo(v[0], v[1]);
    else if (letter == QLatin1String("L") && v.size() == 2)
      aPath.lineTo(v[0], v[1]);
    else if (letter == QLatin1String("Q") && v.size() == 4)
      aPath.quadTo(v[0], v[1], v[2], v[3]);
    else if (letter == QLatin1String("C") && v.size() == 6)
      aPath.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
    else if (letter == QLatin1String("Z") && v.empty())
      aPath.closeSubpath();
    else
      return false;
  }
  return true;
}

TEST(RealDrawing, EveryDejaVuGlyphMatchesItsUnhintedOutline) {
  TFontGlyphs glyphs;
  if (!ReadFontGlyphs(glyphs)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) GTEST_SKIP() << "no python3";
  QProcess process;
  process.start(python, {qmtest::FixturePath(QStringLiteral("pen_oracle.py")), QString::fromLatin1(kFont)});
  ASSERT_TRUE(process.waitForFinished(300000)) << "the oracle did not finish";
  if (process.exitCode() != 0) {
    const QByteArray err = process.readAllStandardError();
    if (err.contains("No module named")) GTEST_SKIP() << "fontTools is not installed";
    FAIL() << err.toStdString();
  }
  std::map<int, QString> paths;
  for (const QString& line :
       QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    paths[line.left(blank).toInt()] = blank < 0 ? QString() : line.mid(blank + 1);
  }
  // Both read the same glyphs from the file.
  EXPECT_EQ(paths.size(), glyphs.Records.size());
  QStringList unparsed;
  QStringList mismatches;
  const int drawn = CompareGlyphs(
      glyphs,
      [&](int aId, QPainterPath& aPath) {
        const auto it = paths.find(aId);
        if (it == paths.end()) return false;
        if (!ParsePenPath(it->second, aPath)) {
          unparsed << QString::number(aId);
          return false;
        }
        return true;
      },
      mismatches);
  EXPECT_TRUE(unparsed.isEmpty()) << unparsed.join(QLatin1Char(' ')).toStdString();
  EXPECT_GT(drawn, 3000);
  EXPECT_TRUE(mismatches.isEmpty()) << "glyphs that differ: " << mismatches.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
