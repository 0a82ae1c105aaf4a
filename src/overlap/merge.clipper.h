#pragma once
// The polygon clipper behind the merge engine, on integer paths. This unit
// is the only one that sees the clipping library; everything else uses the
// types below.
#include <cstdint>
#include <vector>

namespace qm::merge::clipper {

// Z is carried for the engine's provenance lookups; the clipper itself
// neither reads nor writes it (solution points come back with Z = 0).
struct Point64 {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Z = 0;
  friend bool operator==(const Point64& A, const Point64& B) { return A.X == B.X && A.Y == B.Y; }
};
using Path64 = std::vector<Point64>;
using Paths64 = std::vector<Path64>;

enum class ClipType { Intersection, Union, Difference, Xor };
enum class FillRule { EvenOdd, NonZero, Positive, Negative };

// Largest magnitude of a coordinate the clipper accepts.
inline constexpr int64_t kMaxCoord = 0x3FFFFFFFFFFFFFFFLL;

// One boolean operation on closed paths, the same fill rule for subject and
// clip. Outer boundaries come back with positive signed area, holes with
// negative. Failures raise EMergeError.
Paths64 BooleanOp(ClipType aClipType, FillRule aFillRule, const Paths64& aSubjects, const Paths64& aClips);

// Signed area (shoelace), positive for counter-clockwise in Y-up axes.
double Area(const Path64& aPath);

// A closed path without repeated vertices and without vertices whose
// neighbours are exactly collinear with them (spikes that turn back
// included); an empty path when fewer than three remain.
Path64 TrimCollinear(const Path64& aPath);

}  // namespace qm::merge::clipper
