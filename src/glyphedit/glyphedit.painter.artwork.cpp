// Reference artwork behind the outline (section A) and the selected item's
// frame and handles (section E).
#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "foundation/debug.logging.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphedit/glyphedit.painterartwork.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"

namespace qm {

namespace {

// PaintReferenceArtwork and IsArtworkSelected share this test, so an item that is not painted gets
// no frame either.
bool Drawable(const TReferenceArtworkItem& aItem) {
  return aItem.Visible() && aItem.HasImage() && aItem.Format() != TReferenceArtworkFormat::rafSVG;
}

// The weights add up to 256, so white gives exactly 255 and the result can index the 256-entry
// histogram. Pure red gives 61 * 255 / 256 = 60.
int Luminance(QRgb aPixel) { return (61 * qRed(aPixel) + 174 * qGreen(aPixel) + 21 * qBlue(aPixel)) / 256; }

}  // namespace

// Returns a null image for an item without a picture, an SVG, an oversized picture or unreadable
// data. Otherwise the pixels are plain ARGB32, the format RecolorArtwork reads.
QImage DecodeArtworkImage(const TReferenceArtworkItem& aItem) {
  if (!aItem.HasImage() || aItem.Format() == TReferenceArtworkFormat::rafSVG) return {};
  QByteArray bytes = aItem.ImageData().Bytes();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The stored header can claim any size: nothing is allocated for it until
  // it fits the allocation limit.
  const QSize size = reader.size();
  const int limitMB = QImageReader::allocationLimit();
  // Counts four bytes a pixel, in doubles because 100000 x 100000 would overflow an int. A limit
  // of 0 means unlimited, and a size the header does not tell is left to read().
  if (size.isValid() && limitMB > 0 &&
      double(size.width()) * double(size.height()) * 4.0 > double(limitMB) * 1024.0 * 1024.0) {
    TLogCollector::LogWarning(QStringLiteral("Reference artwork \"%s\" skipped: %d x %d pixels exceed the image size limit"),
               {aItem.Name(), size.width(), size.height()});
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    TLogCollector::LogWarning(QStringLiteral("Reference artwork \"%s\" skipped: %s"), {aItem.Name(), reader.errorString()});
    return {};
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Entries are matched by the address and length of the data, not by its content. The returned
// reference holds only until the next call, which may move or drop entries.
const QImage& TArtworkImageCache::Image(const TReferenceArtworkItem& aItem) {
  const QByteArray& bytes = aItem.ImageData().Bytes();
  for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
    if (it->Data.constData() == bytes.constData() && it->Data.size() == bytes.size()) {
      // Moves the hit to the back, so the front is the entry unused for longest: a hit on A turns
      // A, B, C into B, C, A, and B is the next to go.
      std::rotate(it, it + 1, fEntries.end());
      return fEntries.back().Image;
    }
  if (fEntries.size() >= kMaxEntries) fEntries.erase(fEntries.begin());
  // A failed decode is kept as a null image too, so bad data is not decoded and logged again on
  // each frame.
  fEntries.push_back({bytes, DecodeArtworkImage(aItem)});
  return fEntries.back().Image;
}

// Turns the picture into one colour on transparency, splitting dark from light at a threshold
// taken from its own luminances. The caller's copy shares its pixels with the cache until
// scanLine() detaches it.
void RecolorArtwork(QImage& aImage, TAlphaColor aColor) {
  if (aImage.isNull()) return;
  if (aImage.format() != QImage::Format_ARGB32) aImage = aImage.convertToFormat(QImage::Format_ARGB32);
  // Fully opaque pixels alone shape the threshold; half-transparent ones are merely sorted by it.
  std::array<int64_t, 256> histogram{};
  int64_t visible = 0, opaque = 0;
  for (int y = 0; y < aImage.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(aImage.constScanLine(y));
    for (int x = 0; x < aImage.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      ++visible;
      if (qAlpha(line[x]) == 255) {
        ++histogram[Luminance(line[x])];
        ++opaque;
      }
    }
  }
  if (visible == 0) return;
  // 256 lies above any luminance: without an opaque pixel, whatever is visible takes the colour.
  int threshold = 256;
  if (opaque > 0) {
    int lo = 0, hi = 255;
    while (histogram[lo] == 0) ++lo;
    while (histogram[hi] == 0) --hi;
    // A nearly even picture has no two classes to split. With luminances from 200 to 220 the
    // threshold becomes 221 and its opaque pixels are all coloured.
    if (hi - lo < 32) {
      threshold = hi + 1;
    } else {
      // Otsu: the first split with the largest between-class variance.
      double best = -1;
      int64_t w0 = 0;
      double sum0 = 0, total = 0;
      for (int i = lo; i <= hi; ++i) total += double(i) * histogram[i];
      for (int t = lo; t < hi; ++t) {
        w0 += histogram[t];
        sum0 += double(t) * histogram[t];
        const int64_t w1 = opaque - w0;
        if (w0 == 0 || w1 == 0) continue;
        const double m0 = sum0 / w0, m1 = (total - sum0) / w1;
        const double v = double(w0) * double(w1) * (m0 - m1) * (m0 - m1);
        // The strict comparison keeps the first of equal splits. For 100 black and 300 white
        // pixels, t = 0 gives 100 * 300 * 255 * 255, later ones only tie, and the threshold is 1.
        if (v > best) {
          best = v;
          threshold = t + 1;
        }
      }
    }
  }
  for (int y = 0; y < aImage.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(aImage.scanLine(y));
    for (int x = 0; x < aImage.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      line[x] = Luminance(line[x]) < threshold ? QRgb(aColor) : 0;
    }
  }
}

// Halves the picture while it is drawn at half size or less and scales the matrix columns to
// match, so its place on the canvas stays. A scale of 0.2 goes to 0.4 and 0.8: two halvings, aA
// four times as large for an even width.
int ReduceArtwork(QImage& aImage, double& aA, double& aB, double& aD, double& aE, double aPixelScale) {
  int halvings = 0;
  double p = aPixelScale;
  while (p <= 0.5 && aImage.width() > 3 && aImage.height() > 3) {
    const int w = aImage.width() / 2, h = aImage.height() / 2;
    QImage half(w, h, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    {
      QPainter painter(&half);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QRectF(0, 0, w, h), aImage);
    }
    // The true ratio, not 2, as an odd width loses a pixel: 101 becomes 50, a factor of 2.02.
    const double fx = double(aImage.width()) / w, fy = double(aImage.height()) / h;
    aA *= fx;
    aD *= fx;
    aB *= fy;
    aE *= fy;
    p *= std::min(fx, fy);
    aImage = std::move(half);
    ++halvings;
  }
  return halvings;
}

// ---- the painter's passes

TFontMaster* TGlyphEditPainter::ActiveArtworkMaster() const {
  auto* master = dynamic_cast<TGlyphLayerMaster*>(fActiveLayer);
  return fGlyph && master && fActiveLayer->IsMaster() ? master->Master() : nullptr;
}

bool TGlyphEditPainter::IsArtworkSelected() const {
  if (!fSelectedArtworkItem || !Drawable(*fSelectedArtworkItem)) return false;
  return !fActiveLayer || fActiveLayer->Selection().ElementSelection().Count() == 0;
}

// Whatever PaintReferenceArtwork reads from an item must be mixed in here, or the kept section A
// goes on showing the old state.
uint64_t TGlyphEditPainter::ArtworkKey() const {
  TFontMaster* master = ActiveArtworkMaster();
  if (!master) return 0;
  // The items change in place (drags, panel values): their drawn state is
  // hashed so the kept section A follows them.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const TReferenceArtworkItem* item : fGlyph->ReferenceArtwork().FindByMaster(master)) {
    mix(reinterpret_cast<uintptr_t>(item));
    for (int i = 0; i < 6; ++i) {
      uint64_t bits = 0;
      const double v = item->Matrix()[i];
      std::memcpy(&bits, &v, sizeof bits);
      mix(bits);
    }
    uint64_t opacity = 0;
    const double o = item->Opacity();
    std::memcpy(&opacity, &o, sizeof opacity);
    mix(opacity);
    mix((item->Visible() ? 1 : 0) | (item->UseSingleColor() ? 2 : 0) | (uint64_t(item->Format()) << 2));
    mix(item->SingleColor());
    mix(uint64_t(item->ImageData().Bytes().size()));
    mix(reinterpret_cast<uintptr_t>(item->ImageData().Bytes().constData()));
  }
  return h;
}

void TGlyphEditPainter::PaintReferenceArtwork() {
  TFontMaster* master = ActiveArtworkMaster();
  if (!master) return;
  const std::vector<TReferenceArtworkItem*> items = fGlyph->ReferenceArtwork().FindByMaster(master);
  // The first item ends on top. A moved item's matrix already holds the drag.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const TReferenceArtworkItem& item = **it;
    if (!Drawable(item)) continue;
    QImage image = fArtworkImages->Image(item);
    if (image.isNull()) continue;
    const TCM& m = item.Matrix();
    double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    if (item.UseSingleColor()) RecolorArtwork(image, item.SingleColor());
    const double s = fScaleFactor;
    // The longer of the two transformed pixel axes counts, so a stretched picture keeps the detail
    // of its larger direction.
    ReduceArtwork(image, a, b, d, e, s * std::max(std::hypot(a, d), std::hypot(b, e)));
    const double height = image.height();
    // Image rows run down while the matrix counts y up from the bottom edge, hence the flipped
    // signs and the shift by the height. That height is the reduced one, matching the scaled b and
    // e.
    const QTransform transform(s * a, -s * d, -s * b, s * e, ToCanvasX(b * height + c), ToCanvasY(e * height + f));
    fSurface->Picture(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), transform,
                      std::clamp(item.Opacity(), 0.0, 1.0));
  }
}

// Frames the upright bounding box of the four transformed corners, so a rotated picture gets a
// frame larger than itself.
void TGlyphEditPainter::DrawArtworkFrame() {
  if (!IsArtworkSelected()) return;
  const QSize size = fArtworkImages->Image(*fSelectedArtworkItem).size();
  if (!size.isValid() || size.isEmpty()) return;
  const TCM& m = fSelectedArtworkItem->Matrix();
  const double w = size.width(), h = size.height();
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  for (const TCoordinatePoint& p : {TCoordinatePoint{0, 0}, TCoordinatePoint{w, 0}, TCoordinatePoint{w, h},
                                    TCoordinatePoint{0, h}}) {
    const double x = m[0] * p.X + m[1] * p.Y + m[2], y = m[3] * p.X + m[4] * p.Y + m[5];
    minX = first ? x : std::min(minX, x);
    maxX = first ? x : std::max(maxX, x);
    minY = first ? y : std::min(minY, y);
    maxY = first ? y : std::max(maxY, y);
    first = false;
  }
  const int left = ToCanvasX(minX), top = ToCanvasY(maxY), right = ToCanvasX(maxX), bottom = ToCanvasY(minY);
  const QRect r(left, top, right - left, bottom - top);
  SetTextPen(TGuideLineStyle::glsSelect);
  fSurface->StrokeRect(AlignedRect(QRectF(left, top, right - left, bottom - top), fPen.Width), fPen, 1);
  // The eight corner and edge handles, or the rotate and skew ones.
  uint16_t all = 0;
  for (int i = static_cast<int>(TWorkingPoint::wpLeftTop); i <= static_cast<int>(TWorkingPoint::wpLeft); ++i)
    all |= static_cast<uint16_t>(1u << i);
  DrawFrameHandles(r, all, fArtworkRotateMode);
}

}  // namespace qm
