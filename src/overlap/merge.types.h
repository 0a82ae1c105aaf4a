#pragma once
// The merge engine's own small geometry: double-precision points and
// axis-aligned rectangles. Kept apart from the outline model so that the
// engine can be driven by any caller (layers, strokes, decorations).
#include <cmath>
#include <limits>

namespace qm::merge {

struct TMergePoint {
  double X = 0.0;
  double Y = 0.0;

  static constexpr TMergePoint Create(double AX, double AY) { return TMergePoint{AX, AY}; }

  friend constexpr TMergePoint operator+(const TMergePoint& A, const TMergePoint& B) {
    return {A.X + B.X, A.Y + B.Y};
  }
  friend constexpr TMergePoint operator-(const TMergePoint& A, const TMergePoint& B) {
    return {A.X - B.X, A.Y - B.Y};
  }
  friend constexpr TMergePoint operator*(const TMergePoint& A, double S) { return {A.X * S, A.Y * S}; }
  friend constexpr TMergePoint operator*(double S, const TMergePoint& A) { return {A.X * S, A.Y * S}; }
  friend constexpr bool operator==(const TMergePoint&, const TMergePoint&) = default;
};

// Left/Top hold the smallest coordinates and Right/Bottom the largest; there
// is no screen orientation. Empty is +inf/-inf so that Include works at once.
struct TMergeRect {
  double Left = std::numeric_limits<double>::infinity();
  double Top = std::numeric_limits<double>::infinity();
  double Right = -std::numeric_limits<double>::infinity();
  double Bottom = -std::numeric_limits<double>::infinity();

  static TMergeRect Empty() { return TMergeRect{}; }
  static TMergeRect FromPoints(const TMergePoint& P1, const TMergePoint& P2);
  bool IsEmpty() const { return Left > Right || Top > Bottom; }
  void Include(const TMergePoint& P);
  void Inflate(double Delta);
  // Touching rectangles intersect; an empty one intersects nothing.
  bool Intersects(const TMergeRect& R) const;
};

double DistanceSqr(const TMergePoint& A, const TMergePoint& B);
double Distance(const TMergePoint& A, const TMergePoint& B);
// A square test: each coordinate within Epsilon.
bool SamePoint(const TMergePoint& A, const TMergePoint& B, double Epsilon);
// Distance to the infinite line through A and B; to A when A and B coincide.
double DistanceToLine(const TMergePoint& P, const TMergePoint& A, const TMergePoint& B);
TMergePoint LerpPoint(const TMergePoint& A, const TMergePoint& B, double T);

// |A - B| <= Epsilon.
inline bool SameValueEps(double A, double B, double Epsilon) { return std::fabs(A - B) <= Epsilon; }

}  // namespace qm::merge
