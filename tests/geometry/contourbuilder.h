#pragma once
// Small contours written as point lists, and the real outlines of the
// fixture, for the geometry tests.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "geometry/outlinefixture.h"
#include "support/testsupport.h"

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

// The square x0..x1, y0..y1 as on-curve points, clockwise in Y-up coordinates.
inline std::vector<TPt> SquarePoints(double x0, double y0, double x1, double y1) {
  return {{x0, y0, true}, {x0, y1, true}, {x1, y1, true}, {x1, y0, true}};
}

inline std::vector<TPt> Reversed(std::vector<TPt> aPoints) {
  std::reverse(aPoints.begin(), aPoints.end());
  return aPoints;
}

inline qm::TOutlineContours Layer(const std::vector<std::vector<TPt>>& aContours,
                                  qm::TBezierCurve aKind = qm::TBezierCurve::bcQuadraticTTF) {
  qm::TOutlineContours layer;
  for (const auto& points : aContours) layer.Add(BuildContour(aKind, points));
  return layer;
}

// The rounded on-curve points of a contour, rotated to start at the smallest
// (x, y): the same ring whatever its start point.
inline std::vector<qm::TCoordinatePoint> OnCurveRing(const qm::TContour& aContour) {
  std::vector<qm::TCoordinatePoint> ring;
  for (const qm::TTrueTypePoint* p : aContour)
    if (p->OnCurve) ring.push_back(p->Coordinate.Round());
  auto less = [](const qm::TCoordinatePoint& a, const qm::TCoordinatePoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  };
  std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end(), less), ring.end());
  return ring;
}

// The glyphs of the real-outline fixture, read once per test program.
inline const std::vector<TFixtureGlyph>& FixtureGlyphs() {
  static const std::vector<TFixtureGlyph> glyphs =
      LoadOutlineFixture(FixturePath(QStringLiteral("dejavu_outlines.txt")));
  return glyphs;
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

// Point by point, with the index of the first difference in the message.
inline void ExpectSamePoints(const std::vector<TPt>& aGot, const std::vector<TPt>& aExpected, double aTolerance = 1e-9) {
  ASSERT_EQ(aGot.size(), aExpected.size());
  for (size_t i = 0; i < aGot.size(); ++i) {
    EXPECT_NEAR(aGot[i].X, aExpected[i].X, aTolerance) << "point " << i;
    EXPECT_NEAR(aGot[i].Y, aExpected[i].Y, aTolerance) << "point " << i;
    EXPECT_EQ(aGot[i].On, aExpected[i].On) << "point " << i;
  }
}

// The two points within aTolerance of each other on both axes.
inline bool Near(const qm::TCoordinatePoint& a, const qm::TCoordinatePoint& b, double aTolerance = 1e-9) {
  return std::abs(a.X - b.X) <= aTolerance && std::abs(a.Y - b.Y) <= aTolerance;
}

// The same for a contour's points.
inline void ExpectPoints(const qm::TContour& aContour, const std::vector<TPt>& aExpected, double aTolerance = 1e-9) {
  ExpectSamePoints(PointsOf(aContour), aExpected, aTolerance);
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
