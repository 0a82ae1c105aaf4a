/*
 * Turns an SVG glyph document into pixels on a canvas. DrawSVGColorGlyph prepares the text, takes
 * the cache lock and looks up the entry with the parsed document and its measured ink. The ink
 * box, scaled and moved to the glyph's origin, is cut to the visible canvas, and that part alone
 * is rendered into a pooled image and copied over. An entry reference lasts until the cache is
 * next cleared, so the lock is held from the lookup to the end of drawing.
 */
#include "outline/svgglyphrenderer.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

#include "fontdata/svgcolortext.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"

namespace qm {

namespace {
bool RootTagHasViewBox(const QString& aText);
}  // namespace

// Defined here, where QSvgRenderer is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TSVGRenderEntry::TSVGRenderEntry() = default;
TSVGRenderEntry::~TSVGRenderEntry() = default;

TSVGRenderCache& SVGRenderCache() {
  static TSVGRenderCache cache;
  return cache;
}

void TSVGRenderCache::Clear() {
  fEntries.clear();
  fTextLength = 0;
}

TSVGRenderEntry& TSVGRenderCache::Entry(const QString& aSource, int32_t aUnitsPerEm) {
  QString key = QString::number(aUnitsPerEm);
  // The digits before it cannot contain a null character, so this separator keeps size and source
  // from running together in the key.
  key += QChar(0);
  key += aSource;
  if (auto found = fEntries.find(key); found != fEntries.end()) return *found->second;
  // Clearing comes before the insertion, so the new entry survives it. A key longer than the whole
  // text limit is therefore still stored, as the only entry. References returned by earlier calls
  // dangle after this.
  if (int(fEntries.size()) >= kSVGRenderMaxEntries || fTextLength + key.size() > kSVGRenderMaxKeyText) Clear();
  auto entry = std::make_unique<TSVGRenderEntry>();
  auto dom = std::make_unique<QSvgRenderer>(aSource.toUtf8());
  if (dom->isValid()) {
    // The document's user units are font units in a container of one em.
    // Without a view box of its own it gets one as large as the area it is
    // measured over (QtSvg clips to it), drawn onto itself.
    // (QtSvg takes the content's box for a document without one).
    const double em = aUnitsPerEm;
    if (RootTagHasViewBox(aSource)) {
      entry->Target = QRectF(0, 0, em, em);
    } else {
      entry->Target = QRectF(-8 * em, -8 * em, 16 * em, 16 * em);
      dom->setViewBox(entry->Target);
    }
    entry->InkBounds = MeasureSVGInkBounds(*dom, entry->Target, aUnitsPerEm);
    entry->DOM = std::move(dom);
  }
  // Taken before the pointer is moved into the map. The entry lives on the heap, so a later rehash
  // does not move it.
  TSVGRenderEntry& result = *entry;
  // The length must be added before the key is moved from in the next statement.
  fTextLength += key.size();
  fEntries.emplace(std::move(key), std::move(entry));
  return result;
}

QRectF MeasureSVGInkBounds(QSvgRenderer& aDocument, const QRectF& aTarget, int32_t aUnitsPerEm) {
  if (aUnitsPerEm <= 0) return {};
  QImage raster(kSVGInkRaster, kSVGInkRaster, QImage::Format_ARGB32_Premultiplied);
  if (raster.isNull()) return {};
  raster.fill(Qt::transparent);
  // At 1000 units per em s is 0.048 and t is 4000, so unit 0 falls on pixel 192 and the 432 pixels
  // span -4000 to 5000.
  const double s = 48.0 / aUnitsPerEm;
  const double t = 4.0 * aUnitsPerEm;
  {
    QPainter painter(&raster);
    painter.scale(s, s);
    painter.translate(t, t);
    aDocument.render(&painter, aTarget);
  }
  // Inverted start values: the first inked pixel sets all four, and right stays -1 when there is
  // no ink.
  int left = kSVGInkRaster, top = kSVGInkRaster, right = -1, bottom = -1;
  for (int y = 0; y < kSVGInkRaster; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(raster.constScanLine(y));
    for (int x = 0; x < kSVGInkRaster; ++x)
      if (qAlpha(line[x]) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return {};
  // Undoes the painter's scale and shift. At 1000 units per em, ink in columns 192 to 239 gives
  // about -20.8 to 1020.8; column 239 ends at 240, so adding two leaves the same one-pixel margin
  // as on the left.
  const double l = (left - 1) / s - t, tp = (top - 1) / s - t;
  const double r = (right + 2) / s - t, b = (bottom + 2) / s - t;
  return QRectF(QPointF(l, tp), QPointF(r, b));
}

namespace {

// The root start tag: the first "<svg" followed by a blank, "/" or ">", up
// to its ">" outside quoted values. Empty without one.
QString RootTag(const QString& aText, qsizetype& aStart) {
  aStart = -1;
  for (qsizetype at = aText.indexOf(QLatin1StringView("<svg")); at >= 0;
       at = aText.indexOf(QLatin1StringView("<svg"), at + 4)) {
    if (at + 4 >= aText.size()) break;
    const QChar next = aText[at + 4];
    // A longer tag name that merely starts with svg fails this test, and the search goes on behind
    // it.
    if (next == u' ' || next == u'\t' || next == u'\r' || next == u'\n' || next == u'/' || next == u'>') {
      aStart = at;
      break;
    }
  }
  if (aStart < 0) return {};
  qsizetype end = aStart + 4;
  QChar quote;
  for (; end < aText.size(); ++end) {
    const QChar c = aText[end];
    // Within a quoted value only the same quote character has meaning, so a closing bracket inside
    // an attribute does not end the tag.
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      break;
    }
  }
  // For a tag that is never closed, mid stops at the end of the text and returns all that is left.
  return aText.mid(aStart, end - aStart + 1);
}

bool TagHasAttribute(const QString& aTag, QLatin1StringView aName) {
  const QString tag = aTag.toLower();
  const QString name = QString(aName).toLower();
  auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  for (qsizetype at = tag.indexOf(name, 1); at > 0; at = tag.indexOf(name, at + 1)) {
    // Demanding a blank before the name keeps stop-color from counting as color; the test for the
    // equals sign below likewise rejects color-profile.
    if (!blank(tag[at - 1])) continue;
    qsizetype next = at + name.size();
    while (next < tag.size() && blank(tag[next])) ++next;
    if (next < tag.size() && tag[next] == u'=') return true;
  }
  return false;
}

bool RootTagHasViewBox(const QString& aText) {
  qsizetype start = 0;
  return TagHasAttribute(RootTag(aText, start), QLatin1StringView("viewBox"));
}

}  // namespace

bool SvgTagHasColorAttribute(const QString& aTag) { return TagHasAttribute(aTag, QLatin1StringView("color")); }

QString InjectSvgColorAttribute(const QString& aText, TAlphaColor aColor) {
  qsizetype start = -1;
  const QString tag = RootTag(aText, start);
  if (start < 0 || SvgTagHasColorAttribute(tag)) return aText;
  QString result = aText;
  // The offset of four lands right behind the tag name; the leading blank in the inserted text
  // separates the two.
  result.insert(start + 4, QStringLiteral(" color=\"%1\"").arg(ColorToCss(aColor)));
  return result;
}

QString PrepareSVGColorDocument(const QByteArray& aDocument, const std::vector<TAlphaColor>& aPalette,
                                TAlphaColor aCurrentColor) {
  const QVector<TAlphaColor> palette(aPalette.begin(), aPalette.end());
  return InjectSvgColorAttribute(ResolveCssVariables(SVGStreamToText(aDocument), palette), aCurrentColor);
}

namespace {

// The canvas area in drawing units: its corners through the inverse of the
// painter's transform.
QRectF VisibleCanvasRect(TDrawCanvas& aCanvas) {
  const QTransform toUser = aCanvas.Painter().worldTransform().inverted();
  const double w = aCanvas.Width() / aCanvas.Image().devicePixelRatio();
  const double h = aCanvas.Height() / aCanvas.Image().devicePixelRatio();
  const QPointF corners[] = {toUser.map(QPointF(0, 0)), toUser.map(QPointF(w, 0)), toUser.map(QPointF(0, h)),
                             toUser.map(QPointF(w, h))};
  // Under a rotation the mapped corners form no upright rectangle, so the result is their bounding
  // box and can be larger than the area really shown.
  double l = corners[0].x(), r = l, t = corners[0].y(), b = t;
  for (const QPointF& p : corners) {
    l = std::min(l, p.x());
    r = std::max(r, p.x());
    t = std::min(t, p.y());
    b = std::max(b, p.y());
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}

}  // namespace

bool DrawSVGColorGlyph(TDrawCanvas& aCanvas, const QByteArray& aDocument, uint32_t aUnitsPerEm,
                       const std::vector<TAlphaColor>& aPalette, TAlphaColor aCurrentColor,
                       const TOutlinePositionScaleTransformData& aData) {
  // The upper bound keeps the later cast to int32_t in range.
  if (aUnitsPerEm == 0 || aUnitsPerEm > 0x7FFFFFFF || aDocument.isEmpty()) return false;
  const QString text = PrepareSVGColorDocument(aDocument, aPalette, aCurrentColor);
  TSVGRenderCache& cache = SVGRenderCache();
  // Its destructor releases the lock on every way out, the early returns and exceptions included.
  struct TLock {
    TSVGRenderCache& Cache;
    explicit TLock(TSVGRenderCache& aCache) : Cache(aCache) { Cache.Acquire(); }
    ~TLock() { Cache.Release(); }
  } lock(cache);
  TSVGRenderEntry& entry = cache.Entry(text, int32_t(aUnitsPerEm));
  if (!entry.DOM || entry.InkBounds.isEmpty()) return false;
  const double scale = aData.Scale;
  // Font units to drawing units: with scale 0.02 and origin X 100, an ink edge at 50 lands at 101.
  const QRectF target(aData.Origin.X + entry.InkBounds.left() * scale, aData.Origin.Y + entry.InkBounds.top() * scale,
                      entry.InkBounds.width() * scale, entry.InkBounds.height() * scale);
  // A negative scale gives the target a negative size; normalized turns it upright before the
  // intersection.
  const QRectF visible = target.normalized().intersected(VisibleCanvasRect(aCanvas));
  if (visible.isEmpty()) return true;
  const double canvasScale = aCanvas.Image().devicePixelRatio();
  // From here on in whole device pixels, rounded outwards. At a pixel ratio of 2, a visible span
  // of 10.3 to 20.6 becomes pixels 20 to 42, which is drawn back at 10 with width 11.
  const double left = std::floor(visible.left() * canvasScale);
  const double top = std::floor(visible.top() * canvasScale);
  const double width = std::ceil(visible.right() * canvasScale) - left;
  const double height = std::ceil(visible.bottom() * canvasScale) - top;
  // Checked before any image is asked for: a zoom can make the part huge.
  if (width <= 0 || height <= 0 || width * height > double(kSVGRenderMaxPixels)) return false;
  // Both sides are at least 1 and their product is bounded, so each fits an int.
  TPooledBitmap bitmap(static_cast<int>(width), static_cast<int>(height));
  if (bitmap->isNull()) return false;
  if (bitmap->format() != QImage::Format_ARGB32_Premultiplied) return false;
  bitmap->fill(Qt::transparent);
  {
    QPainter painter(&*bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painter calls apply to a point in reverse order: glyph scale, origin, pixel ratio, then the
    // shift that brings the part's corner to pixel 0.
    painter.translate(-left, -top);
    painter.scale(canvasScale, canvasScale);
    painter.translate(aData.Origin.X, aData.Origin.Y);
    painter.scale(scale, scale);
    entry.DOM->render(&painter, entry.Target);
  }
  QPainter& canvas = aCanvas.Painter();
  const bool smooth = canvas.testRenderHint(QPainter::SmoothPixmapTransform);
  // The image already has device resolution, so interpolating it again could only soften it. The
  // canvas gets its own hint back afterwards.
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.drawImage(QRectF(left / canvasScale, top / canvasScale, width / canvasScale, height / canvasScale), *bitmap,
                   QRectF(0, 0, width, height));
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  return true;
}

}  // namespace qm
