#pragma once
// The SVG colour glyphs of the off-screen renderer (drawitdirect draws a
// glyph's SVG form through it): it prepares a glyph's document (palette variables resolved,
// the current colour set on the root), parses it with QtSvg once per
// prepared text and size, measures where it has ink, and paints only the
// visible part of that ink at device resolution into a pooled image.
//
// One cache serves the process, under one lock: parsed documents are shared
// between the threads that draw. It is emptied whole when it would pass 2048
// entries or 32 Mi characters of keys; a document QtSvg cannot read is kept
// as an empty entry, so it is parsed once.
#include <QByteArray>
#include <QMutex>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fontdata/utils.colors.h"

class QPainter;
class QSvgRenderer;

namespace qm {

class TDrawCanvas;
struct TOutlinePositionScaleTransformData;

inline constexpr int kSVGRenderMaxEntries = 2048;
inline constexpr int64_t kSVGRenderMaxKeyText = 0x2000000;
inline constexpr int64_t kSVGRenderMaxPixels = 0x4000000;
inline constexpr int kSVGInkRaster = 432;

struct TSVGRenderEntry {
  TSVGRenderEntry();
  ~TSVGRenderEntry();
  // Null when the text could not be parsed.
  std::unique_ptr<QSvgRenderer> DOM;
  // In document units; empty when nothing has ink.
  QRectF InkBounds;
  // Where the document is rendered, in font units.
  QRectF Target;
};

class TSVGRenderCache {
 public:
  void Acquire() { fLock.lock(); }
  void Release() { fLock.unlock(); }
  // The entry of the prepared text at that size, made when missing; the
  // caller holds the lock.
  TSVGRenderEntry& Entry(const QString& aSource, int32_t aUnitsPerEm);
  int Count() const { return int(fEntries.size()); }
  int64_t TextLength() const { return fTextLength; }
  void Clear();

 private:
  QMutex fLock;
  std::unordered_map<QString, std::unique_ptr<TSVGRenderEntry>> fEntries;
  int64_t fTextLength = 0;
};

TSVGRenderCache& SVGRenderCache();

// The text the cache keys and parses: decoded, palette variables resolved,
// the current colour on the root unless it sets its own.
QString PrepareSVGColorDocument(const QByteArray& aDocument, const std::vector<TAlphaColor>& aPalette,
                                TAlphaColor aCurrentColor);
QString InjectSvgColorAttribute(const QString& aText, TAlphaColor aColor);
bool SvgTagHasColorAttribute(const QString& aTag);
// The ink of a document at 48 pixels per em over -4 to +5 em, one pixel of
// margin before and two after.
QRectF MeasureSVGInkBounds(QSvgRenderer& aDocument, const QRectF& aTarget, int32_t aUnitsPerEm);

// True when it painted or the glyph lies outside the visible area.
bool DrawSVGColorGlyph(TDrawCanvas& aCanvas, const QByteArray& aDocument, uint32_t aUnitsPerEm,
                       const std::vector<TAlphaColor>& aPalette, TAlphaColor aCurrentColor,
                       const TOutlinePositionScaleTransformData& aData);

}  // namespace qm
