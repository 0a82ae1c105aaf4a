#pragma once
// Moves the nodes of one deform contour so that chosen curve points move by
// chosen distances along chosen normals while the contour keeps its shape:
// points do not slide, smooth nodes stay smooth, neighbours move together,
// nothing moves without need. One weighted least-squares problem in the node
// displacements, solved once through its normal equations.
//
// Every row of the problem touches nodes that lie close together along the
// closed contour, so the normal matrix is banded with a wrap-around. The
// nodes are ordered 0, n−1, 1, n−2, … so that the wrap-around falls inside
// the band, and a banded Cholesky solves it in O(n·b²) for band width b.
#include <vector>

#include "glyphtools/deform/deformgeometry.h"

namespace qm::deform {

struct TSolverSettings {
  // Keeps a target point from sliding along the curve, relative to its weight.
  double TangentialWeight = 0.3;
  // Pulls every displacement towards zero.
  double ZeroWeight = 0.02;
  double SmoothWeight = 1.0;
  // Moving neighbours together; halved at CouplingLength font units apart.
  double CouplingWeight = 2.0;
  double CouplingLength = 20.0;
  double Ridge = 1e-6;

  static TSolverSettings Default() { return {}; }
};

// A curve point of the contour to move by Delta along the unit Normal.
struct TDeformTarget {
  int Contour = 0;
  int Segment = 0;
  double T = 0;
  TDPoint Normal;
  double Delta = 0;
  double Weight = 0;
};

// A node to bring onto the line through P across Normal, or onto P itself
// when Normal is (near) zero.
struct TNodeTarget {
  int Node = 0;
  TDPoint P;
  TDPoint Normal;
  double Weight = 0;
};

enum class TSolveMethod {
  smBanded,
  // The plain dense factorisation of the whole system: the reference the
  // banded solve is checked against.
  smDense,
};

class TContourDeformer {
 public:
  explicit TContourDeformer(const TSolverSettings& aSettings) : fSettings(aSettings) {}

  // The largest node move applied, 0 when nothing was applied (no nodes, or
  // a system that is not positive definite or not finite; aFailed then tells
  // the second case). aNodeTargets may be null.
  double Solve(TDeformContour& aContour, const std::vector<TDeformTarget>& aTargets,
               const std::vector<TNodeTarget>* aNodeTargets, TSolveMethod aMethod = TSolveMethod::smBanded,
               bool* aFailed = nullptr) const;
  // The displacements without applying them; false when the solve fails.
  bool Displacements(const TDeformContour& aContour, const std::vector<TDeformTarget>& aTargets,
                     const std::vector<TNodeTarget>* aNodeTargets, TSolveMethod aMethod,
                     std::vector<TDPoint>& aMoves) const;

 private:
  TSolverSettings fSettings;
};

}  // namespace qm::deform
