#pragma once
// Converting contours between quadratic (TrueType) and cubic (PostScript)
// curves: the plain conversion of one contour, the compatible conversion that
// gives every master of a glyph the same quadratic point structure, and the
// fitting of quadratics to one cubic behind both.
//
// Converting also reverses the direction, because the two kinds run opposite
// ways by convention (quadratic clockwise, cubic counter-clockwise).
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.bezier.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TIntegerList;

struct TPointInfo {
  TCoordinatePoint Coordinate;
  bool OnCurve = false;
  bool IsSmooth = false;
};

// The point at aIndex (wrapping); IsSmooth only for an on-curve point of a
// contour of more than two points whose neighbours make it smooth.
TPointInfo GetPointInfo(const TContour& aContour, int aIndex);

// Appends B and C off-curve and D on-curve (fresh node ids, no flags).
void AddCubic(TContour& aContour, const TBezierCubic& aCubic);
// Appends A on-curve, B and C off-curve.
void AddCubicABC(TContour& aContour, const TBezierCubic& aCubic);

// Nothing when the contour already has that kind, else ConvertBezierCurve.
void SetBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance);
// Quadratics become exact cubics (implied on-curve points made explicit);
// cubics become quadratics within aTolerance; lines stay lines. Then the
// direction is reversed. A point that starts a segment keeps its node id.
void ConvertBezierCurve(TContour& aContour, TBezierCurve aBezierCurve, double aTolerance);

// The compatible conversion of a cubic contour. Init, run on the matching
// contour of every master with one shared list, records per segment the
// largest number of quadratics any master needs; Apply then converts with
// exactly those counts. Apply raises EListError when the list has fewer
// entries than the contour has segments. A contour that is already
// quadratic counts one per segment and is left as it is by Apply.
void CompatConvertToQuadraticInit(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance);
void CompatConvertToQuadraticApply(TContour& aContour, TIntegerList& aMaxSegments, double aTolerance);

// One quadratic for a whole cubic: its control and the fitting error.
struct TCubicToQuadraticFit {
  bool Ok = false;
  TCoordinatePoint Control;
  double Error = 0;
};

// The largest distance of samples of the cubic from the quadratic, sampling
// stopped once it reaches aTolerance; 9999 when a sample has no point of the
// quadratic within aTolerance.
double QuadraticFitError(const TBezierQuadratic& aQuadratic, const TBezierCubic& aCubic, double aTolerance);
TCubicToQuadraticFit CubicToSingleQuadratic(const TBezierCubic& aCubic, double aTolerance);

// The smallest number of equal parts each fitted by one quadratic within
// aTolerance; 21 when twenty parts are not enough.
int CountQuadraticsForCubic(const TBezierCubic& aCubic, double aTolerance);
// Appends an on-curve and an off-curve point for each of aCount equal parts,
// fitted or not (at least one part).
void AddQuadraticsForCubic(TContour& aContour, const TBezierCubic& aCubic, double aTolerance, int aCount);
// Appends the on- and off-curve points that stand for the cubic, without its
// end point: split at inflections, then into as few equal parts as fit.
void CubicToQuadraticPoints(TContour& aContour, const TBezierCubic& aCubic, double aTolerance);

}  // namespace qm
