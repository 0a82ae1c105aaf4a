#pragma once
// Flattening contours into integer polygons under an affine device transform:
// the polygons behind the distance between two contours.
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

class TContour;

class TPolyPolyGon {
 public:
  TPolyPolyGon() = default;
  TPolyPolyGon(const TPolyPolyGon&) = delete;
  TPolyPolyGon& operator=(const TPolyPolyGon&) = delete;

  // Transform unrounded coordinates instead of whole units.
  bool CalculateExactBounding = false;
  bool StartCalculateBoundingRect = false;
  int FBufferSize = 0;        // allocated length of PolysArray
  int NumberOfPoints = 0;     // used length of PolysArray
  int NumberOfContours = 0;   // number of polygons
  int tmpNumberOfPoints = 0;  // vertices of the polygon being built
  TCoordinatePoint PreviousPoint;
  double MinX = 0;
  double MinY = 0;
  double MaxX = 0;
  double MaxY = 0;
  // Lower limit of the subdivision scale.
  double MinScale = 1.0;
  // The vertices of all polygons, one after another.
  std::vector<TPoint> PolysArray;
  // The vertex count of each polygon.
  std::vector<int> PolyCountsArray;
  // The device transform: X = Origin.X + Scale x, Y = Origin.Y - Scale y with
  // x = xscale X' + OffsetX, y = yscale Y' + OffsetY.
  TPoint Origin;
  double Scale = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  double xscale = 0;
  double yscale = 0;
  double scale01 = 0;
  double scale10 = 0;
  TRect DestRect;

  int NumberOfPolygons() const { return NumberOfContours; }

  void Clear();
  // Appends the contour as one polygon (not closed by repeating its first
  // vertex); nothing for fewer than two points, and a polygon of fewer than
  // two vertices is dropped. Curves are subdivided until they are flat or
  // their chords, times max(Scale, MinScale), are one unit or shorter.
  void AddOutlines(const TContour& TheContour, double Scale);

 private:
  TCoordinatePoint Transform(const TCoordinatePoint& aPoint) const;
  void AddVertex(const TCoordinatePoint& aDevicePoint);
  void LineTo(const TCoordinatePoint& aPoint);
  void CurveTo(const TCoordinatePoint& aControl, const TCoordinatePoint& aEnd, double aScale);
  void CubicTo(const TCoordinatePoint& aControl1, const TCoordinatePoint& aControl2, const TCoordinatePoint& aEnd,
               double aScale);
  template <class PointAt>
  void Subdivide(const TCoordinatePoint& L, const TCoordinatePoint& R, double t, double aStep, double aScale,
                 int aDepth, const PointAt& aPointAt);
  void AddQuadraticContour(const TContour& TheContour, double aScale);
  void AddCubicContour(const TContour& TheContour, double aScale);
};

}  // namespace qm
