#pragma once
// Stroke widths measured in outlines already flattened into polygons: pairs
// of opposite, nearly parallel edges with ink between them, collected as
// weighted samples in a histogram whose peaks are the standard width,
// secondary widths and hairlines. Knows nothing of fonts or masters.
#include <QVector>

#include <cstdint>
#include <map>
#include <vector>

namespace qm {

struct TStemPoint {
  double X = 0;
  double Y = 0;
  static TStemPoint Make(double aX, double aY) { return {aX, aY}; }
};

// A closed polygon: the last point connects back to the first. Polygons of
// fewer than three points are ignored everywhere.
using TStemPolygon = std::vector<TStemPoint>;
using TStemPolygons = std::vector<TStemPolygon>;

// Same order as TStemOrientation: vertical stems are measured along X.
enum class TStemAxis : uint8_t { saVertical, saHorizontal };
enum class TStemPeakRole : uint8_t { sprStandard, sprSecondary, sprHairline };

struct TStemMeasureSettings {
  int32_t UnitsPerEm = 1000;
  double ParallelDegrees = 5;
  double MinEdgeLength = 8;  // also the sampling step of the ink test
  double MinOverlapFraction = 0.15;
  double MaxWidth = 400;
  double MaxWidthToLengthRatio = 3;
  double BinSize = 1;
  double PeakSignificance = 0.2;
  double PeakSeparation = 4;
  double PeakSeparationFraction = 0.03;
  double PeakMinShare = 0.1;
  double HairlineFraction = 0.5;

  // A value of 0 or less is taken as 1000.
  static TStemMeasureSettings ForUnitsPerEm(int32_t aUnitsPerEm);
};

// One accepted outline edge for an axis; "along" runs with the stem,
// "across" is the coordinate the width is measured in.
struct TAxisEdge {
  double Along1 = 0;
  double Along2 = 0;
  double Across1 = 0;  // at the Along1 end
  double Across2 = 0;
  double Length = 0;
  // +1: the ink lies towards smaller across-values.
  double Outward = 0;

  double AcrossAt(double aAlong) const;
};

struct TStemPeak {
  double Width = 0;
  double Weight = 0;
  TStemPeakRole Role = TStemPeakRole::sprStandard;
  int32_t Rank = 0;
};
using TStemPeaks = QVector<TStemPeak>;

class TStemMeasure {
 public:
  // Non-zero winding over all polygons of the set together.
  static bool Inside(const TStemPolygons& aPolygons, const TStemPoint& aPoint);
  // Appends one width and one weight (the overlap) per pair; the number of pairs.
  static int FindPairs(const TStemPolygons& aPolygons, TStemAxis aAxis, const TStemMeasureSettings& aSettings,
                       std::vector<double>& aWidths, std::vector<double>& aWeights);
  // The weighted median lean of near-vertical edges, positive when the top
  // leans right; 0 below 3 degrees or without votes.
  static double EstimateSlantDegrees(const TStemPolygons& aPolygons, const TStemMeasureSettings& aSettings);
  // Sheared back to upright; the cosine factor turns horizontal distances
  // across a leaning stem into its perpendicular thickness.
  static TStemPolygons Deslant(const TStemPolygons& aPolygons, double aSlantDegrees);
};

class TStemHistogram {
 public:
  TStemHistogram(const TStemMeasureSettings& aSettings, TStemAxis aAxis);

  TStemAxis Axis() const { return fAxis; }
  int32_t PairCount() const { return fPairCount; }
  double TotalWeight() const { return fTotalWeight; }
  void Clear();
  // A weight of 0 or less is ignored.
  void AddWidth(double aWidth, double aWeight);
  // Every pair found with its overlap times aWeight; the number of pairs.
  int AddPolygons(const TStemPolygons& aPolygons, double aWeight);
  // Strongest first.
  TStemPeaks Peaks() const;

 private:
  TStemMeasureSettings fSettings;
  TStemAxis fAxis;
  std::map<int64_t, double> fBins;
  int32_t fPairCount = 0;
  double fTotalWeight = 0;
};

}  // namespace qm
