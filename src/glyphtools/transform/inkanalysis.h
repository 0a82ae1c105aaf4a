#pragma once
// The ink of a glyph for measuring: its contours flattened into polygons
// (curves cut into pieces no longer than the step), asked whether a point
// lies in the ink (non-zero winding) and where a ray first crosses an edge.
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class TContour;
class TOutlineContours;

class TInkAnalysis {
 public:
  struct THit {
    TCoordinatePoint Point;
    double Distance = 0;
  };

  // aStep: the longest piece a curve is cut into, in font units (at least 0.01).
  TInkAnalysis(const TOutlineContours& aContours, double aStep);

  bool Inside(const TCoordinatePoint& aPoint) const;
  // The first crossing with an edge within aMaxDistance along the unit
  // direction aDirection; false when there is none.
  bool Raycast(const TCoordinatePoint& aOrigin, const TCoordinatePoint& aDirection, double aMaxDistance,
               THit& aHit) const;
  int PolygonCount() const { return static_cast<int>(fPolygons.size()); }

 private:
  void AddContour(const TContour& aContour);
  std::vector<std::vector<TCoordinatePoint>> fPolygons;
  std::vector<TDoubleRect> fBounds;
  double fStep;
};

}  // namespace qm
