#pragma once
// The placement of a corner decoration glyph that has none of the anchors
// "origin", "left" and "right". The piece is drawn with the corner node at
// the glyph's origin, starting on the incoming side and ending on the
// outgoing side; it is rotated into the host corner and its ends are bent
// onto the host's incoming and outgoing lines. The points come out whole,
// rounded halves away from zero.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

struct TCornerV3Input {
  std::vector<TCoordinatePoint> PieceNodes;  // glyph units
  std::vector<bool> PieceOnCurve;
  TCoordinatePoint HostPrev;    // P, before the corner
  TCoordinatePoint HostTarget;  // T, the corner node
  TCoordinatePoint HostNext;    // N, after the corner
  bool TargetOnCurve = true;
  double ScaleX = 1;
  double ScaleY = 1;
  // 0 align to the outgoing segment, 1 to the incoming one, 2 between both,
  // 4 no alignment.
  int32_t Options = 0;
};

struct TDecomposedPointV3 {
  TCoordinatePoint Coordinate;
  bool OnCurve = true;
};

class TPathDecorationDecomposerV3 {
 public:
  // As many points as the piece has; none for a piece of fewer than two
  // points or a corner with a leg shorter than 1e-9.
  static std::vector<TDecomposedPointV3> ComputeCornerTransform(const TCornerV3Input& aInput);
};

// The crossing of the line through A and B with the line through C and D;
// false, with X = (0, 0), for lines parallel within 1e-12.
bool IntersectLinesByPoints(const TCoordinatePoint& aA, const TCoordinatePoint& aB, const TCoordinatePoint& aC,
                            const TCoordinatePoint& aD, TCoordinatePoint& aX);
// The foot of the perpendicular from Q on the line through A and B; A when
// A and B coincide.
TCoordinatePoint ProjectOntoLine(const TCoordinatePoint& aA, const TCoordinatePoint& aB, const TCoordinatePoint& aQ);
// Whole number, halves away from zero.
double RoundHalfAway(double aValue);

}  // namespace qm
