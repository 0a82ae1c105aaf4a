#pragma once
// The measuring half of optical spacing: one glyph rendered into an
// off-screen image and reduced to its left and right ink profiles (one edge
// point per inked pixel row), and for an ordered pair of rasters the gap
// between their ink boxes at which the optical distance between the facing
// profiles meets a target. Distances inside are in pixels.
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TBaseLayer;
class TFontContainer;

struct TPairMetrics {
  bool Found = false;
  int32_t KernValue = 0;  // font units
  int32_t Counter = 0;
  int32_t IterationCount = 0;
};

struct TPixelPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TCloseByInfo {
  bool Found = false;
  TPixelPoint Coordinate;
  double Distance = 0;
  double Angle = 0;
};

class TEdgeInfo {
 public:
  TEdgeInfo(int32_t aX, int32_t aY) { Coordinate = {aX, aY}; }
  // X: the row's first inked column (left profile) or its last (right); Y: the row.
  TPixelPoint Coordinate;
  TCloseByInfo CloseBy;

  bool FoundBetween(double aMinDist, double aMaxDist) const {
    return CloseBy.Found && aMinDist <= CloseBy.Distance && CloseBy.Distance < aMaxDist;
  }
  // A tie keeps the earlier match.
  void ProcessMatch(const TEdgeInfo& aOther, double aDistance);
  void Reset() { CloseBy.Found = false; }
};

// One profile: rows from top to bottom, only rows that hold ink.
class TSideCoordinateList : public std::vector<TEdgeInfo> {
 public:
  void Reset();
};

struct TBandStatistics {
  int32_t Count = 0;
  double Total = 0;
  double Average = 0;
};

struct TGapProfile {
  bool Found = false;
  double Distance = 0;
  int32_t NearCount = 0;
  double NearSum = 0;
  double MinDistance = 0;
  double NearAverage = 0;
  TBandStatistics Band15;
  TBandStatistics Band0to3;
  TBandStatistics Band3to6;
  TBandStatistics Band6to9;
};

class TCharacterRaster {
 public:
  TCharacterRaster(int32_t aGlyphIndex, int32_t aUnitsPerEm);

  int32_t GlyphIndex() const { return fGlyphIndex; }
  int32_t ActualHeight() const { return fActualHeight; }
  int32_t CharWidth() const { return fCharWidth; }
  double OutlineWidth() const { return fOutlineWidth; }
  double Symmetric() const { return fSymmetric; }
  const TSideCoordinateList& SideCoordinatesLeft() const { return fSideCoordinatesLeft; }
  const TSideCoordinateList& SideCoordinatesRight() const { return fSideCoordinatesRight; }
  // A glyph whose components refer to themselves is drawn as nothing.
  bool SkippedRecursive() const { return fSkippedRecursive; }

  void Clear();
  // Renders the glyph's decomposed outline at aLayer onto aBitmap (which
  // takes the height and the width the ink needs) and builds the profiles.
  void PrepareOutline(TFontContainer& aFontContainer, const TBaseLayer* aLayer, QImage& aBitmap, int32_t aHeight,
                      double aScaleFactor);
  void Build(const QImage& aBitmap);
  // Self is the left glyph. Only aScaleFactor and aFaultFactor1 (the target)
  // change the result.
  // Both read the rasters only (the matching runs on copies of the two
  // facing profiles), so pairs may be solved on several threads at once.
  TPairMetrics CalculateOpticalDistance(const TCharacterRaster& aChar, double aScaleFactor, double aDistance,
                                        double aMargin, double aFaultFactor1, double aFaultFactor2) const;
  TGapProfile MeasureAtGap(const TCharacterRaster& aRight, double aScaleFactor, double aGap) const;

  // Tests build profiles directly.
  void SetProfiles(const TSideCoordinateList& aLeft, const TSideCoordinateList& aRight, int32_t aHeight,
                   double aOutlineWidth);
  void CalculateSymmetry();

 private:
  void ScanEdges(const QImage& aBitmap);

  int32_t fGlyphIndex;
  int32_t fUnitsPerEm;
  int32_t fActualHeight = 0;
  int32_t fCharWidth = 0;
  double fOutlineWidth = 0;
  double fSymmetric = 0;
  bool fSkippedRecursive = false;
  std::vector<int32_t> fExtremesLeft;
  std::vector<int32_t> fExtremesRight;
  TSideCoordinateList fSideCoordinatesLeft;
  TSideCoordinateList fSideCoordinatesRight;
};

}  // namespace qm
