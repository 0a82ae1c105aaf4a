#include "metrics/autometrics.raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.records.h"
#include "geometry/geometry.composites.h"
#include "metrics/metrics.glyphoutline.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "variations/variations.masters.h"

namespace qm {

void TEdgeInfo::ProcessMatch(const TEdgeInfo& aOther, double aDistance) {
  if (CloseBy.Found && !(aDistance < CloseBy.Distance)) return;
  CloseBy.Found = true;
  CloseBy.Coordinate = aOther.Coordinate;
  CloseBy.Distance = aDistance;
}

void TSideCoordinateList::Reset() {
  for (TEdgeInfo& edge : *this) edge.Reset();
}

TCharacterRaster::TCharacterRaster(int32_t aGlyphIndex, int32_t aUnitsPerEm)
    : fGlyphIndex(aGlyphIndex), fUnitsPerEm(aUnitsPerEm) {}

void TCharacterRaster::Clear() {
  fExtremesLeft.clear();
  fExtremesRight.clear();
}

void TCharacterRaster::PrepareOutline(TFontContainer& aFontContainer, const TBaseLayer* aLayer, QImage& aBitmap,
                                      int32_t aHeight, double aScaleFactor) {
  TGlyphContainer* glyph =
      fGlyphIndex >= 0 && fGlyphIndex < aFontContainer.Count() ? aFontContainer.Items(fGlyphIndex) : nullptr;
  TFontMaster* hint = nullptr;
  if (!aFontContainer.FontMasters().FindByLayer(aLayer, hint)) hint = aFontContainer.FontMasters().DefaultMaster();
  std::unique_ptr<TGlyphLayerTemp> layer;
  if (glyph && aLayer) {
    bool tooDeep = false;
    layer = DecomposedLayerAt(*glyph, aLayer, hint, tooDeep);
    fSkippedRecursive = tooDeep;
  }
  double left = 0;
  fOutlineWidth = 0;
  if (layer && layer->Outline().HasOutlines()) {
    const TDoubleRect box = layer->Outline().BoundingBoxInk();
    fOutlineWidth = box.Right - box.Left;
    left = box.Left;
  }
  const double L = std::nearbyint(left * aScaleFactor);
  const int32_t w = std::clamp(int32_t(std::nearbyint(fOutlineWidth * aScaleFactor)) + 2, 3, 2000);
  aBitmap = QImage(w + 1, std::max(aHeight, 1), QImage::Format_ARGB32_Premultiplied);
  aBitmap.fill(0xFFFFFFFFu);
  if (layer && layer->Outline().HasOutlines()) {
    TOutlineDrawOptions options;
    aFontContainer.InitOutlineDrawOptions(options, 96, TGlyphDrawMode::gdmMonochrome,
                                          TGlyphOutlineMode::gomFMX_Winding, true, false);
    options.DrawLine = false;
    options.FillBackground = true;
    options.BackgroundColor = 0xFFFFFFFFu;
    TOutlinePositionScaleTransformData data;
    data.Layer = aLayer;
    data.Origin = TPointF{float(1 - L), float(std::nearbyint(aBitmap.height() * 0.75))};
    data.Scale = aScaleFactor;
    TDrawCanvas canvas(aBitmap);
    layer->DrawOnBitmap(canvas, options, data);
  }
  Build(aBitmap);
}

void TCharacterRaster::Build(const QImage& aBitmap) {
  fCharWidth = aBitmap.width();
  fActualHeight = aBitmap.height();
  ScanEdges(aBitmap);
  CalculateSymmetry();
}

void TCharacterRaster::ScanEdges(const QImage& aBitmap) {
  fSideCoordinatesLeft.clear();
  fSideCoordinatesRight.clear();
  const QImage argb = aBitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    int first = -1, last = -1;
    for (int x = 0; x < argb.width(); ++x) {
      const uint32_t a = uint32_t(qAlpha(row[x]));
      const uint32_t luma = (61u * uint32_t(qRed(row[x])) + 174u * uint32_t(qGreen(row[x])) +
                             21u * uint32_t(qBlue(row[x]))) / 256u;
      const uint32_t grey = 255u - (a * (255u - luma)) / 256u;
      if (grey < 200u) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    fSideCoordinatesLeft.emplace_back(first, y);
    fSideCoordinatesRight.emplace_back(last, y);
  }
}

void TCharacterRaster::SetProfiles(const TSideCoordinateList& aLeft, const TSideCoordinateList& aRight,
                                   int32_t aHeight, double aOutlineWidth) {
  fSideCoordinatesLeft = aLeft;
  fSideCoordinatesRight = aRight;
  fActualHeight = aHeight;
  fOutlineWidth = aOutlineWidth;
  CalculateSymmetry();
}

void TCharacterRaster::CalculateSymmetry() {
  fSymmetric = 0;
  const size_t n = fSideCoordinatesLeft.size();
  if (n == 0 || n != fSideCoordinatesRight.size() || fUnitsPerEm <= 0) return;
  std::vector<double> sums(n);
  double total = 0;
  for (size_t i = 0; i < n; ++i) {
    sums[i] = double(fSideCoordinatesLeft[i].Coordinate.X) + fSideCoordinatesRight[i].Coordinate.X;
    total += sums[i];
  }
  const double mean = total / double(n);
  double squares = 0;
  for (double s : sums) squares += (s - mean) * (s - mean);
  const double sd = std::sqrt(squares / double(n));
  const double score = 1 - 10 * sd / fUnitsPerEm;
  fSymmetric = score < 0.99 ? 0 : score;
}

TGapProfile TCharacterRaster::MeasureAtGap(const TCharacterRaster& aRight, double aScaleFactor, double aGap) const {
  TGapProfile result;
  const double w = fOutlineWidth * aScaleFactor;
  TSideCoordinateList left = aRight.fSideCoordinatesLeft;
  TSideCoordinateList right = fSideCoordinatesRight;
  left.Reset();
  right.Reset();
  // Every edge ends holding its nearest edge on the facing side (the
  // earlier one on ties), and m is the smallest distance of all. Rows grow
  // downwards in both profiles, so each search widens from the edge's own
  // row only while the row distance alone could still beat the best found.
  const double shift = w + aGap;
  auto nearest = [shift](const TSideCoordinateList& aFrom, TSideCoordinateList& aTo, bool aToIsLeft) {
    const size_t n = aFrom.size();
    for (TEdgeInfo& edge : aTo) {
      const int32_t y = edge.Coordinate.Y;
      size_t start = size_t(std::lower_bound(aFrom.begin(), aFrom.end(), y,
                                             [](const TEdgeInfo& e, int32_t row) { return e.Coordinate.Y < row; }) -
                            aFrom.begin());
      double best = 0;
      size_t bestIndex = n;
      auto consider = [&](size_t k) {
        const TEdgeInfo& other = aFrom[k];
        // dx runs from the left glyph's right edge to the right glyph's left edge.
        const double dx = aToIsLeft ? double(edge.Coordinate.X - other.Coordinate.X) + shift
                                    : double(other.Coordinate.X - edge.Coordinate.X) + shift;
        const double dy = double(other.Coordinate.Y - y);
        const double d2 = dx * dx + dy * dy;
        if (bestIndex == n || d2 < best || (d2 == best && k < bestIndex)) best = d2, bestIndex = k;
      };
      auto rowFar = [&](size_t k) {
        const double dy = double(aFrom[k].Coordinate.Y - y);
        return bestIndex != n && dy * dy > best;
      };
      for (size_t k = start; k < n && !rowFar(k); ++k) consider(k);
      for (size_t k = start; k-- > 0 && !rowFar(k);) consider(k);
      if (bestIndex == n) continue;
      edge.CloseBy.Found = true;
      edge.CloseBy.Coordinate = aFrom[bestIndex].Coordinate;
      edge.CloseBy.Distance = std::sqrt(best);
    }
  };
  const auto byRow = [](const TEdgeInfo& a, const TEdgeInfo& b) { return a.Coordinate.Y < b.Coordinate.Y; };
  double m = 1234567;
  if (std::is_sorted(left.begin(), left.end(), byRow) && std::is_sorted(right.begin(), right.end(), byRow)) {
    nearest(right, left, true);
    nearest(left, right, false);
    for (const TEdgeInfo& e : right)
      if (e.CloseBy.Found) m = std::min(m, e.CloseBy.Distance);
  } else {
    for (TEdgeInfo& a : right) {
      for (TEdgeInfo& b : left) {
        const double dx = double(b.Coordinate.X - a.Coordinate.X) + shift;
        const double dy = double(a.Coordinate.Y - b.Coordinate.Y);
        const double d = std::sqrt(dx * dx + dy * dy);
        m = std::min(m, d);
        b.ProcessMatch(a, d);
        a.ProcessMatch(b, d);
      }
    }
  }
  auto forEdges = [&](auto&& aVisit) {
    for (const TEdgeInfo& e : left) aVisit(e);
    for (const TEdgeInfo& e : right) aVisit(e);
  };
  forEdges([&](const TEdgeInfo& e) {
    if (e.FoundBetween(0, m + 18)) ++result.NearCount, result.NearSum += e.CloseBy.Distance;
  });
  forEdges([&](const TEdgeInfo& e) {
    if (!e.CloseBy.Found) return;
    const double d = e.CloseBy.Distance;
    if (d >= m && d <= m + 15) {
      ++result.Band15.Count;
      result.Band15.Total += (0.4 * std::sin((d - m) * std::numbers::pi / 15) + 0.7) * d;
    }
  });
  auto band = [&](TBandStatistics& aBand, double aLow, double aHigh) {
    forEdges([&](const TEdgeInfo& e) {
      if (e.FoundBetween(aLow, aHigh)) ++aBand.Count, aBand.Total += e.CloseBy.Distance;
    });
    aBand.Average = aBand.Count > 0 ? aBand.Total / aBand.Count : 0;
  };
  result.Band15.Average = result.Band15.Count > 0 ? result.Band15.Total / result.Band15.Count : 0;
  band(result.Band0to3, m, m + 3);
  band(result.Band3to6, m + 3, m + 6);
  band(result.Band6to9, m + 6, m + 9);
  const int32_t c15 = result.Band15.Count, c3 = result.Band0to3.Count, c6 = result.Band3to6.Count,
                c9 = result.Band6to9.Count;
  if (c15 * 0.3 > c3 + c6) result.Band15.Average *= 0.95;
  if (c15 * 0.4 > c3 + c6 + c9) result.Band15.Average *= 0.95;
  if (result.NearCount > 0) {
    result.Found = true;
    result.NearAverage = result.NearSum / result.NearCount;
    result.MinDistance = m;
    result.Distance = (result.NearAverage + m) / 2;
  }
  return result;
}

TPairMetrics TCharacterRaster::CalculateOpticalDistance(const TCharacterRaster& aChar, double aScaleFactor, double,
                                                        double, double aFaultFactor1, double) const {
  TPairMetrics result;
  const double target = aFaultFactor1;
  double b = 0;
  double step = target;
  TGapProfile profile;
  do {
    profile = MeasureAtGap(aChar, aScaleFactor, b - 2);
    const double v = profile.Band15.Average / (double(profile.NearCount) / std::max(fActualHeight, 1) + 0.5);
    if (!profile.Found || v > target)
      b -= step;
    else
      b += step;
    step /= 2;
  } while (step >= 0.01);
  if (profile.Found) {
    result.Found = true;
    result.KernValue = int32_t(std::nearbyint(b / aScaleFactor));
  }
  return result;
}

}  // namespace qm
