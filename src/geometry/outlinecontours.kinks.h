#pragma once
// Kinks: visible breaks of direction at on-curve nodes that are meant to be
// smooth. Inside one master the node's neighbours are not in line with it;
// between masters the ratio of a smooth node's two arms differs, so that
// interpolated instances bend there. These are the measures the kink fixers
// compare between masters, and the node position that reaches a target ratio.
//
// The arms of node N at index i run to its list neighbours P (before) and Q
// (after), on- or off-curve, so on a cubic contour they are its handles.
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"

namespace qm {

// The angle in radians between the directions p1->p2 and p2->p3; 0 for a
// straight pass and when either length is 1e-6 or less.
double AngleBetweenSegments(const TCoordinatePoint& p1, const TCoordinatePoint& p2, const TCoordinatePoint& p3);

// A node whose arms bend by less than this (degrees) counts as meant to be
// smooth: the editor's own limit for "nearly straight". The plain smoothness
// test of a node allows only about 1.5 degrees, so a kink would never be a
// candidate.
inline constexpr double kKinkSmoothBendLimit = 30;

// The contour is open and aIndex is its first or last point.
bool KinkIsEndpoint(const TContour& aContour, int aIndex);
// A valid index of a contour of at least three points, not an end of an open
// contour, on-curve, and smooth or bent by less than kKinkSmoothBendLimit.
bool KinkIsSmoothOnCurveCandidate(const TContour& aContour, int aIndex);
// True for a node that is no candidate and for one with an arm of 0.01 or
// shorter.
bool KinkHasCollapsedImmediateArm(const TContour& aContour, int aIndex);
// A bend of at least 10 degrees, or of 4 with one arm 8 times the other, or
// of 2 with 16 times: the long arm magnifies a small bend. Arms of 1 unit or
// shorter never kink.
bool KinkLocalCandidateAt(const TContour& aContour, int aIndex);
// |PN| / |NQ| for a candidate without a collapsed arm, when that ratio lies
// strictly between 1e-6 and half the largest Double; aRatio is 0 otherwise.
bool KinkTryGetDirectionalRatioAt(const TContour& aContour, int aIndex, double& aRatio);
// The node moved by aStrength (0..1) of the way to the point of the line
// P-Q that divides it aTargetRatio : 1. False for no candidate, a collapsed
// arm, a ratio of 1e-6 or less, or a result within 0.01 of P or Q. The
// contour is not changed.
bool KinkTryGetAdjustedNodeCoordinate(const TContour& aContour, int aIndex, double aTargetRatio, double aStrength,
                                      TCoordinatePoint& aNewCoordinate);

}  // namespace qm
