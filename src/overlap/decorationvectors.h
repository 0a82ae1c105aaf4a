#pragma once
// The plane vector arithmetic the path decoration decomposers place their
// pieces with: points taken as vectors, angles in radians.

#include <cmath>
#include <numbers>

#include "fontdata/fontdata.geometry.h"

namespace qm::decorationvectors {

inline constexpr double kPi = std::numbers::pi;

inline TCoordinatePoint Sub(const TCoordinatePoint& a, const TCoordinatePoint& b) { return {a.X - b.X, a.Y - b.Y}; }
inline TCoordinatePoint Add(const TCoordinatePoint& a, const TCoordinatePoint& b) { return {a.X + b.X, a.Y + b.Y}; }
inline TCoordinatePoint Mul(const TCoordinatePoint& a, double s) { return {a.X * s, a.Y * s}; }
inline double Cross(const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X * b.Y - a.Y * b.X; }
inline double Dot(const TCoordinatePoint& a, const TCoordinatePoint& b) { return a.X * b.X + a.Y * b.Y; }
inline double Len(const TCoordinatePoint& a) { return std::hypot(a.X, a.Y); }
inline double Angle(const TCoordinatePoint& v) { return std::atan2(v.Y, v.X); }
inline TCoordinatePoint Rot(const TCoordinatePoint& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.X * c - v.Y * s, v.X * s + v.Y * c};
}
// The direction halfway between two directions.
inline double MeanDirection(double a, double b) {
  return std::atan2(std::sin(a) + std::sin(b), std::cos(a) + std::cos(b));
}

}  // namespace qm::decorationvectors
