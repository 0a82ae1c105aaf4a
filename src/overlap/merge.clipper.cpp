/*
 * Converts integer paths to the clipping library's types, runs one boolean operation and converts
 * the solution back. BooleanOp sends the operation, fill rule and both path sets through the ToLib
 * overloads and turns the library's exceptions into EMergeError. Area and TrimCollinear work
 * without the library, in 128-bit integers, so their sums and collinearity tests involve no
 * rounding.
 */
#include "overlap/merge.clipper.h"

#include <polyclipping/clipper.hpp>

#include "overlap/merge.model.h"

namespace qm::merge::clipper {

namespace {

// By name: the library's ordinals are not ours.
ClipperLib::ClipType ToLib(ClipType aType) {
  switch (aType) {
    case ClipType::Intersection:
      return ClipperLib::ctIntersection;
    case ClipType::Difference:
      return ClipperLib::ctDifference;
    case ClipType::Xor:
      return ClipperLib::ctXor;
    case ClipType::Union:
      // Union leaves the switch for the final return, which also gives a result for a value
      // outside the enumeration.
      break;
  }
  return ClipperLib::ctUnion;
}

ClipperLib::PolyFillType ToLib(FillRule aRule) {
  switch (aRule) {
    case FillRule::EvenOdd:
      return ClipperLib::pftEvenOdd;
    case FillRule::Positive:
      return ClipperLib::pftPositive;
    case FillRule::Negative:
      return ClipperLib::pftNegative;
    case FillRule::NonZero:
      break;
  }
  return ClipperLib::pftNonZero;
}

ClipperLib::Paths ToLib(const Paths64& aPaths) {
  ClipperLib::Paths paths;
  paths.reserve(aPaths.size());
  for (const Path64& p : aPaths) {
    ClipperLib::Path path;
    path.reserve(p.size());
    for (const Point64& pt : p) {
      // Tested before the library sees the point, so the error can name the coordinate.
      if (pt.X > kMaxCoord || pt.X < -kMaxCoord || pt.Y > kMaxCoord || pt.Y < -kMaxCoord)
        throw EMergeError(QStringLiteral("Coordinate (%1, %2) is outside the range of the polygon clipper")
                              .arg(pt.X)
                              .arg(pt.Y));
      path.emplace_back(pt.X, pt.Y);
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

using Wide = __int128;

// Cross product of (b - a) and (c - b), exact for any accepted coordinate.
Wide Cross(const Point64& a, const Point64& b, const Point64& c) {
  // With coordinates up to 2^62 - 1 the differences still fit 64 bits, each product stays below
  // 2^126 and the result below 2^127.
  return Wide(b.X - a.X) * Wide(c.Y - b.Y) - Wide(b.Y - a.Y) * Wide(c.X - b.X);
}

}  // namespace

Paths64 BooleanOp(ClipType aClipType, FillRule aFillRule, const Paths64& aSubjects, const Paths64& aClips) {
  ClipperLib::Paths solution;
  try {
    ClipperLib::Clipper c;
    // Paths the library rejects (fewer than three distinct points) enclose nothing.
    const bool anySubject = c.AddPaths(ToLib(aSubjects), ClipperLib::ptSubject, true);
    const bool anyClip = c.AddPaths(ToLib(aClips), ClipperLib::ptClip, true);
    // The library reports an empty input as a failure; it is an empty result.
    if (!anySubject && !anyClip) return {};
    // Reached also when only one side has usable paths: a union with nothing must still resolve
    // the other side by the fill rule.
    const ClipperLib::PolyFillType rule = ToLib(aFillRule);
    if (!c.Execute(ToLib(aClipType), solution, rule, rule))
      throw EMergeError(QStringLiteral("The polygon clipper failed"));
  } catch (const ClipperLib::clipperException& e) {
    throw EMergeError(QStringLiteral("The polygon clipper failed: %1").arg(QString::fromUtf8(e.what())));
  }
  Paths64 result;
  result.reserve(solution.size());
  for (const ClipperLib::Path& p : solution) {
    Path64 path;
    path.reserve(p.size());
    for (const ClipperLib::IntPoint& pt : p) path.push_back({pt.X, pt.Y, 0});
    result.push_back(std::move(path));
  }
  return result;
}

double Area(const Path64& aPath) {
  const size_t n = aPath.size();
  if (n < 3) return 0.0;
  Wide twice = 0;
  // The modulo closes the ring from the last point to the first. The square (0,0), (10,0),
  // (10,10), (0,10) sums to 200, so its area is 100; walked the other way it is -100.
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = aPath[i];
    const Point64& b = aPath[(i + 1) % n];
    twice += Wide(a.X) * Wide(b.Y) - Wide(b.X) * Wide(a.Y);
  }
  return static_cast<double>(twice) * 0.5;
}

Path64 TrimCollinear(const Path64& aPath) {
  Path64 ring = aPath;
  // A removal can make a neighbour collinear, so repeat until nothing goes.
  bool removed = true;
  while (removed && ring.size() >= 3) {
    removed = false;
    Path64 kept;
    kept.reserve(ring.size());
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
      // The predecessor is the last vertex kept, so a run of collinear points shrinks within one
      // pass. In (0,0), (5,0), (10,0), (10,10), (0,10) the point (5,0) goes, and (10,0) is then
      // judged against (0,0).
      const Point64& prev = kept.empty() ? ring[n - 1] : kept.back();
      const Point64& next = ring[(i + 1) % n];
      if (ring[i] == prev || Cross(prev, ring[i], next) == 0) {
        removed = true;
        continue;
      }
      kept.push_back(ring[i]);
    }
    ring = std::move(kept);
  }
  if (ring.size() < 3) return {};
  return ring;
}

}  // namespace qm::merge::clipper
