#pragma once
// The contour operations behind the glyph editor's edit commands: deleting
// points plainly or smartly (the curve keeps its shape), removing degenerate
// points, turning implied on-curve points of a quadratic contour into
// explicit virtual points and back, and the small queries the commands ask.
//
// The editing layer marks the points to delete (ttpfMarkForDeletion) and sets
// the neighbour flags with InitFlags first; the operations here communicate
// with it only through point flags.
#include "fontdata/fontdata.geometry.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TCoordinateList;

enum class TContourDeletionState : uint8_t { cdsNone, cdsSome, cdsAll };

// A closed contour of more than two points whose first and last points are
// on-curve gets a copy of its first point at the end (the path returns to
// its start explicitly).
void PerformSingleStroke(TContour& aContour);

// Deletes (and frees) every point carrying aFlag.
void DeleteByFlag(TContour& aContour, TTrueTypePointFlag aFlag);
// cdsAll also for an empty contour.
TContourDeletionState ContourDeletionState(const TContour& aContour);
void DeleteLastPointIfEqualToFirst(TContour& aContour);

// Cubic contours: marks the handles that deleting the marked points would
// leave dangling.
void DeleteSelectedPointsPrepare(TContour& aContour);
// Deletes the marked points; with aSmart the neighbouring control points are
// first moved so that the remaining curve follows the deleted part (within
// aMargin for cubics). A marked point that no rule applies to is deleted
// plainly. A cubic handle left alone between two on-curve points gets a
// partner at the neighbouring node.
void DeleteSelectedPointsPerform(TContour& aContour, bool aSmart, double aMargin);

// Contours of at least three points: deletes the on-curve points between two
// off-curve points that the curve does not need.
void DeleteRedundantOnBetweenOffs(TContour& aContour);
// Collapses tiny on-off-on corners (legs under 6 units, the off-curve point
// within 1 of the chord) into one node, unless a straight horizontal or
// vertical run arrives at them.
void RemoveCloseOnOffOn(TContour& aContour);
// Quadratic contours: deletes on-curve points that sit exactly at the
// midpoint of two off-curve neighbours, so they become implied again.
void DeleteVirtualsEx(TContour& aContour);
// Quadratic contours: makes every implied on-curve point explicit, flagged
// ttpfVirtual. DeleteVirtualsEx undoes it.
void InsertVirtuals(TContour& aContour);

// Stores ContourDirection into the contour's ContourDirectionTmp.
void UpdateDirection(TContour& aContour);
// The full box is less than 0.1 wide and less than 0.1 high.
bool IsTiny(const TContour& aContour);
// From the turning angle of a copy with nodes at its extremes: cdClockwise
// or cdCounterClockwise, never undecided.
TContourDirection TryGetContourDirection(const TContour& aContour);
// This contour does not cross aContour and a point of it that does not only
// touch aContour lies inside it.
bool InContour(const TContour& aContour, const TContour& aOther);
// The first on-curve point not in aPoints; else the first midpoint of two
// consecutive on-curve points not in it; else of two off-curve points.
bool GetPointNotInList(const TContour& aContour, const TCoordinateList& aPoints, TCoordinatePoint& aPoint);

}  // namespace qm
