#pragma once
// Small contours written as point lists, for the geometry tests.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "geometry/outlinecontours.h"

namespace qmtest {

struct TPt {
  double X = 0;
  double Y = 0;
  bool On = true;
};

inline std::unique_ptr<qm::TContour> BuildContour(qm::TBezierCurve aKind, const std::vector<TPt>& aPoints,
                                                  bool aClosed = true) {
  auto contour = std::make_unique<qm::TContour>(aKind);
  for (const TPt& p : aPoints) contour->AddNewPointDouble(p.X, p.Y, p.On);
  contour->SetClosed(aClosed);
  return contour;
}

inline std::unique_ptr<qm::TContour> Quadratic(const std::vector<TPt>& aPoints, bool aClosed = true) {
  return BuildContour(qm::TBezierCurve::bcQuadraticTTF, aPoints, aClosed);
}

inline std::unique_ptr<qm::TContour> Cubic(const std::vector<TPt>& aPoints, bool aClosed = true) {
  return BuildContour(qm::TBezierCurve::bcCubicCFF, aPoints, aClosed);
}

inline std::vector<TPt> PointsOf(const qm::TContour& aContour) {
  std::vector<TPt> points;
  for (const qm::TTrueTypePoint* p : aContour) points.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
  return points;
}

inline bool SamePoints(const std::vector<TPt>& a, const std::vector<TPt>& b, double aTolerance = 1e-9) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].On != b[i].On || std::abs(a[i].X - b[i].X) > aTolerance || std::abs(a[i].Y - b[i].Y) > aTolerance)
      return false;
  return true;
}

inline bool AllFinite(const qm::TContour& aContour) {
  for (const qm::TTrueTypePoint* p : aContour)
    if (!std::isfinite(p->Coordinate.X) || !std::isfinite(p->Coordinate.Y)) return false;
  return true;
}

inline std::ostream& operator<<(std::ostream& aOut, const TPt& p) {
  return aOut << '(' << p.X << ", " << p.Y << (p.On ? " on)" : " off)");
}

}  // namespace qmtest
