#pragma once
// Replacing two neighbouring curve segments by one of the same kind that
// follows them closely, when the node between them is deleted or an outline
// is simplified. The routines compute the new control point(s) and say
// whether the result is acceptable; they change no contour.
//
// Quadratics: A -B- C and C -D- E, joint C. Cubics: P0 P1 P2 P3 and
// P3 P4 P5 P6, joint P3.
#include "fontdata/fontdata.geometry.h"

namespace qm {

struct TJoinBezierQuadraticResult {
  bool Ok = false;
  double Error = 0;  // distance of the joined curve from the two it replaces
  TCoordinatePoint Control;
};

struct TJoinBezierCubicResult {
  bool Ok = false;
  double Error = 0;
  TCoordinatePoint Control1;
  TCoordinatePoint Control2;
};

// The control from the handle ratio at the joint, without any test (Error 100).
TJoinBezierQuadraticResult MergeQuadraticsSimple(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                                 const TCoordinatePoint& C, const TCoordinatePoint& D,
                                                 const TCoordinatePoint& E);
// The ratio estimate, checked against both curves; when that fails and
// aTryCrossing is set, the crossing of the outer handles.
TJoinBezierQuadraticResult MergeQuadratics(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                           const TCoordinatePoint& C, const TCoordinatePoint& D,
                                           const TCoordinatePoint& E, bool aTryCrossing);
// The crossing of the lines A-B and E-D, for a smooth joint only.
TJoinBezierQuadraticResult MergeQuadraticsByCrossing(const TCoordinatePoint& A, const TCoordinatePoint& B,
                                                     const TCoordinatePoint& C, const TCoordinatePoint& D,
                                                     const TCoordinatePoint& E);

// Searches the two controls from the ratio estimate along the outer handle
// directions; candidates are measured within 2 x aMargin. Without
// aAllowExtremes a joined curve may have no extreme.
TJoinBezierCubicResult JoinCubics(const TCoordinatePoint& P0, const TCoordinatePoint& P1, const TCoordinatePoint& P2,
                                  const TCoordinatePoint& P3, const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                  const TCoordinatePoint& P6, bool aAllowExtremes, double aMargin);
// aBest, or the candidate controls when they do at least as well.
TJoinBezierCubicResult GetJoinBezierCubicErrorInfo(const TCoordinatePoint& P0, const TCoordinatePoint& P1,
                                                   const TCoordinatePoint& P2, const TCoordinatePoint& P3,
                                                   const TCoordinatePoint& P4, const TCoordinatePoint& P5,
                                                   const TCoordinatePoint& P6, const TCoordinatePoint& aControl1,
                                                   const TCoordinatePoint& aControl2, bool aAllowExtremes,
                                                   double aMargin, const TJoinBezierCubicResult& aBest);

}  // namespace qm
