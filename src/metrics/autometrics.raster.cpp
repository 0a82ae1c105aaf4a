/*
 * Draws a glyph into a bitmap, reduces it to the outermost ink column on each side of every inked
 * row, and finds the gap at which two such profiles look a target distance apart. PrepareOutline
 * or SetProfiles has to fill a raster before it can take part in a pair. The solver tries a series
 * of gaps; for each it takes every edge's nearest distance, condenses these into band statistics
 * and moves the gap by a step that halves. Distances and gaps are in raster pixels, while outline
 * widths and the kern value are in font units; the scale factor converts between them.
 */
#include "metrics/autometrics.raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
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
  // The strict comparison keeps the first of two equally near edges, so a tie leaves Coordinate
  // unchanged.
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
  // An index out of range, a null layer and an outline without ink all end alike: width 0, a white
  // image 4 columns wide and two empty profiles, so a pair with this glyph is never found.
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
  // With a box from 50 to 550 and scale 0.2, L is 10, w is 102 and the image is 103 columns wide,
  // which leaves a margin beside the ink. The clamp bounds the image for empty and for very wide
  // outlines.
  const double L = std::nearbyint(left * aScaleFactor);
  const int32_t w = std::clamp(int32_t(std::nearbyint(fOutlineWidth * aScaleFactor)) + 2, 3, 2000);
  aBitmap = QImage(w + 1, std::max(aHeight, 1), QImage::Format_ARGB32_Premultiplied);
  aBitmap.fill(0xFFFFFFFFu);
  if (layer && layer->Outline().HasOutlines()) {
    TOutlineDrawOptions options;
    aFontContainer.InitOutlineDrawOptions(options, 96, TGlyphDrawMode::gdmMonochrome,
                                          TGlyphOutlineMode::gomWinding, true, false);
    options.DrawLine = false;
    options.FillBackground = true;
    options.BackgroundColor = 0xFFFFFFFFu;
    TOutlinePositionScaleTransformData data;
    data.Layer = aLayer;
    // Subtracting L puts the left of the ink at column 1 whatever the glyph's own bearing, so
    // profiles of different glyphs share a starting column. The baseline lies three quarters down,
    // at row 300 of 400, and has to be the same for both glyphs of a pair because their rows are
    // compared directly.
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
      // Blends the pixel over white: opaque black gives 1, opaque white and full transparency give
      // 255. Values below 200 count as ink.
      const uint32_t grey = 255u - (a * (255u - luma)) / 256u;
      if (grey < 200u) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // A row without ink adds to neither list, so both lists keep equal length, entry i is the same
    // row in both, and rows ascend as the fast search needs.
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

// Left plus right column is twice a row's midpoint, so a shape mirrored about a vertical axis has
// the same sum in every row. The spread of the sums therefore measures asymmetry; a slanted shape
// scores 0 even if each row is regular.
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
  // At 1000 units per em a deviation of 0.5 scores 0.995 and is kept, while 2 scores 0.98 and
  // becomes 0.
  fSymmetric = score < 0.99 ? 0 : score;
}

namespace {

// A facing profile as the nearest-edge search reads it: columns and rows in
// arrays of their own, and the column range of each block of kBlock edges,
// which lets the search step over a block that cannot hold a nearer edge.
constexpr size_t kBlock = 8;

struct TFacing {
  std::vector<int32_t> X, Y, BlockMin, BlockMax;
  bool Sorted = true;
};

TFacing MakeFacing(const TSideCoordinateList& aList) {
  TFacing f;
  const size_t n = aList.size();
  f.X.resize(n);
  f.Y.resize(n);
  for (size_t i = 0; i < n; ++i) {
    f.X[i] = aList[i].Coordinate.X;
    f.Y[i] = aList[i].Coordinate.Y;
    // Equal neighbouring rows still count as sorted; one step back sends the whole pair to the
    // full scan.
    if (i > 0 && f.Y[i] < f.Y[i - 1]) f.Sorted = false;
  }
  // Rounded up, so 20 edges make 3 blocks, the last holding only 4.
  const size_t blocks = (n + kBlock - 1) / kBlock;
  f.BlockMin.assign(blocks, INT32_MAX);
  f.BlockMax.assign(blocks, INT32_MIN);
  for (size_t i = 0; i < n; ++i) {
    f.BlockMin[i / kBlock] = std::min(f.BlockMin[i / kBlock], f.X[i]);
    f.BlockMax[i / kBlock] = std::max(f.BlockMax[i / kBlock], f.X[i]);
  }
  return f;
}

constexpr double kNotFound = std::numeric_limits<double>::quiet_NaN();

// Every edge of aTo gets the distance to its nearest edge of aFrom (NaN with
// none). dx runs from the left glyph's right edge to the right glyph's left
// edge. Rows grow downwards in both, so each search widens from the edge's
// own row only while the row distance alone could still beat the best found,
// and steps over a block whose columns lie too far off. The nearest is the
// smallest squared distance as computed here, whatever the order of the
// visits, so the result is the full scan's.
void NearestDistances(const TFacing& aFrom, const TFacing& aTo, bool aToIsLeft, double aShift,
                      std::vector<double>& aOut) {
  const size_t n = aFrom.X.size();
  aOut.assign(aTo.X.size(), kNotFound);
  if (n == 0) return;
  const int32_t* fx = aFrom.X.data();
  const int32_t* fy = aFrom.Y.data();
  size_t start = 0;
  // start only moves forward across the edges of aTo, which is why both profiles must have
  // ascending rows.
  for (size_t i = 0; i < aTo.X.size(); ++i) {
    const int32_t ex = aTo.X[i], y = aTo.Y[i];
    while (start < n && fy[start] < y) ++start;
    double best = 0;
    bool found = false;
    auto consider = [&](size_t k) {
      const double dx = aToIsLeft ? double(ex - fx[k]) + aShift : double(fx[k] - ex) + aShift;
      const double dy = double(fy[k] - y);
      const double d2 = dx * dx + dy * dy;
      if (!found || d2 < best) best = d2, found = true;
    };
    // The smallest |dx| a block's columns allow.
    auto blockDx = [&](size_t b) {
      // When aTo is the left profile, dx shrinks as the other column grows, so the block's maximum
      // gives the low end. A range of 4 to 9 yields 4, -7 to -3 yields 3, and -2 to 5 yields 0.
      const double lo = aToIsLeft ? double(ex - aFrom.BlockMax[b]) + aShift : double(aFrom.BlockMin[b] - ex) + aShift;
      const double hi = aToIsLeft ? double(ex - aFrom.BlockMin[b]) + aShift : double(aFrom.BlockMax[b] - ex) + aShift;
      return lo > 0 ? lo : (hi < 0 ? -hi : 0.0);
    };
    for (size_t k = start; k < n;) {
      const double dy = double(fy[k] - y);
      if (found && dy * dy > best) break;
      // Skipping is tried only at a block's first edge: going down, that edge has the block's
      // smallest row distance, so the bound holds for all of it. A jump beyond a short last block
      // simply ends the loop.
      if (found && k % kBlock == 0) {
        const double dx = blockDx(k / kBlock);
        if (dx * dx + dy * dy > best) {
          k += kBlock;
          continue;
        }
      }
      consider(k);
      ++k;
    }
    for (size_t k = start; k > 0;) {
      const size_t at = k - 1;
      const double dy = double(fy[at] - y);
      if (found && dy * dy > best) break;
      // Going up, the nearest row of a block is its last one, so the test waits for that index.
      // Setting k to the block's first index makes the previous block's last edge the next one
      // visited.
      if (found && at % kBlock == kBlock - 1) {
        const double dx = blockDx(at / kBlock);
        if (dx * dx + dy * dy > best) {
          k = at + 1 - kBlock;
          continue;
        }
      }
      consider(at);
      k = at;
    }
    aOut[i] = std::sqrt(best);
  }
}

// Profiles in any row order: every edge against every edge.
void FullScanDistances(const TSideCoordinateList& aLeft, const TSideCoordinateList& aRight, double aShift,
                       std::vector<double>& aLeftOut, std::vector<double>& aRightOut, double& aMin) {
  // ProcessMatch writes into the edges, so the scan works on copies, and Reset drops matches that
  // would otherwise survive from another gap.
  TSideCoordinateList left = aLeft, right = aRight;
  left.Reset();
  right.Reset();
  for (TEdgeInfo& a : right) {
    for (TEdgeInfo& b : left) {
      const double dx = double(b.Coordinate.X - a.Coordinate.X) + aShift;
      const double dy = double(a.Coordinate.Y - b.Coordinate.Y);
      const double d = std::sqrt(dx * dx + dy * dy);
      aMin = std::min(aMin, d);
      b.ProcessMatch(a, d);
      a.ProcessMatch(b, d);
    }
  }
  auto out = [](const TSideCoordinateList& aList, std::vector<double>& aOut) {
    aOut.resize(aList.size());
    for (size_t i = 0; i < aList.size(); ++i) aOut[i] = aList[i].CloseBy.Found ? aList[i].CloseBy.Distance : kNotFound;
  };
  out(left, aLeftOut);
  out(right, aRightOut);
}

// The gap's statistics from every edge's nearest distance (NaN: none), the
// right glyph's left edges first; m is the smallest distance of all.
TGapProfile ProfileOf(const std::vector<double>& aLeft, const std::vector<double>& aRight, double m) {
  TGapProfile result;
  auto forEdges = [&](auto&& aVisit) {
    for (double d : aLeft) aVisit(d);
    for (double d : aRight) aVisit(d);
  };
  // Comparisons with NaN fail: an edge without a match counts nowhere.
  auto between = [](double d, double aLow, double aHigh) { return aLow <= d && d < aHigh; };
  forEdges([&](double d) {
    if (between(d, 0, m + 18)) ++result.NearCount, result.NearSum += d;
  });
  forEdges([&](double d) {
    // The weight is 0.7 at both ends of the band and 1.1 in its middle, at m + 7.5. The total is
    // later divided by the plain count, so the average is a weighted reading and not a true mean
    // distance.
    if (d >= m && d <= m + 15) {
      ++result.Band15.Count;
      result.Band15.Total += (0.4 * std::sin((d - m) * std::numbers::pi / 15) + 0.7) * d;
    }
  });
  auto band = [&](TBandStatistics& aBand, double aLow, double aHigh) {
    forEdges([&](double d) {
      if (between(d, aLow, aHigh)) ++aBand.Count, aBand.Total += d;
    });
    aBand.Average = aBand.Count > 0 ? aBand.Total / aBand.Count : 0;
  };
  result.Band15.Average = result.Band15.Count > 0 ? result.Band15.Total / result.Band15.Count : 0;
  // These bands are half open: a distance of exactly m + 3 counts in the second one only.
  band(result.Band0to3, m, m + 3);
  band(result.Band3to6, m + 3, m + 6);
  band(result.Band6to9, m + 6, m + 9);
  const int32_t c15 = result.Band15.Count, c3 = result.Band0to3.Count, c6 = result.Band3to6.Count,
                c9 = result.Band6to9.Count;
  // Both cuts can apply. With 100 edges in the wide band and 10, 15 and 10 in the narrow ones, 30
  // > 25 and 40 > 35, so the average is multiplied by 0.9025. A lower average makes the solver set
  // the pair wider.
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

// The two facing profiles of a pair, made once for all the gaps it tries.
struct TPairFacings {
  TFacing Left, Right;  // the right glyph's left profile, the left glyph's right profile
  std::vector<double> LeftDistances, RightDistances;
};

TGapProfile Measure(TPairFacings& aPair, const TSideCoordinateList& aLeft, const TSideCoordinateList& aRight,
                    double aShift) {
  // A starting value larger than real distances; it stays when either profile is empty, and then
  // nothing is counted and Found remains false.
  double m = 1234567;
  if (aPair.Left.Sorted && aPair.Right.Sorted) {
    NearestDistances(aPair.Right, aPair.Left, true, aShift, aPair.LeftDistances);
    NearestDistances(aPair.Left, aPair.Right, false, aShift, aPair.RightDistances);
    // One list is enough for the minimum, because the closest two edges are each other's nearest
    // and their distance appears in both lists.
    for (double d : aPair.RightDistances)
      if (!std::isnan(d)) m = std::min(m, d);
  } else {
    FullScanDistances(aLeft, aRight, aShift, aPair.LeftDistances, aPair.RightDistances, m);
  }
  return ProfileOf(aPair.LeftDistances, aPair.RightDistances, m);
}

}  // namespace

TGapProfile TCharacterRaster::MeasureAtGap(const TCharacterRaster& aRight, double aScaleFactor, double aGap) const {
  TPairFacings pair{MakeFacing(aRight.fSideCoordinatesLeft), MakeFacing(fSideCoordinatesRight), {}, {}};
  // Both inks start at column 1, so adding the left glyph's scaled width turns a column difference
  // into a gap. With width 100, edges at columns 101 and 1 give 1 - 101 + 100 + aGap, which is
  // aGap.
  return Measure(pair, aRight.fSideCoordinatesLeft, fSideCoordinatesRight, fOutlineWidth * aScaleFactor + aGap);
}

TPairMetrics TCharacterRaster::CalculateOpticalDistance(const TCharacterRaster& aChar, double aScaleFactor, double,
                                                        double, double aFaultFactor1, double) const {
  TPairMetrics result;
  const double target = aFaultFactor1;
  double b = 0;
  double step = target;
  TGapProfile profile;
  TPairFacings pair{MakeFacing(aChar.fSideCoordinatesLeft), MakeFacing(fSideCoordinatesRight), {}, {}};
  const double w = fOutlineWidth * aScaleFactor;
  // With target 10 the steps run 10, 5, 2.5 and so on for ten rounds, and b stays within twice the
  // target either way. The body runs at least once, so a target of 0 still measures the pair and
  // gives a value of 0 if it is found.
  do {
    profile = Measure(pair, aChar.fSideCoordinatesLeft, fSideCoordinatesRight, w + (b - 2));
    // Many near edges enlarge the divisor and make the pair read as closer. At height 400 an
    // average of 12 reads as 8 with 400 near edges but as 20 with 40, so long parallel sides end
    // up further apart than shapes that barely meet. The max keeps an empty height from dividing
    // by zero.
    const double v = profile.Band15.Average / (double(profile.NearCount) / std::max(fActualHeight, 1) + 0.5);
    if (!profile.Found || v > target)
      b -= step;
    else
      b += step;
    step /= 2;
  } while (step >= 0.01);
  // The profile belongs to the last gap tried, before the final move of b, but Found depends on
  // both profiles having edges and not on the gap.
  if (profile.Found) {
    result.Found = true;
    // Back to font units: b of -3.4 at scale 0.2 becomes -17. A negative value draws the glyphs
    // together.
    result.KernValue = int32_t(std::nearbyint(b / aScaleFactor));
  }
  return result;
}

}  // namespace qm
