#pragma once
// Moving the selected points of a contour while the outline keeps its
// character: smooth nodes stay smooth, handles follow their node, symmetric
// handles stay symmetric, nearly straight runs can be snapped to horizontal
// or vertical, and points can be turned on-curve or off-curve.
//
// A move is two calls per contour. Prepare reads the selection
// (ttpfSelected) and the requested actions and marks per point which
// constraint applies (ttpIsSmooth, ttpfG1, ttpfC1, ttpfG1BS, ttpfC1BS,
// ttpfAlign; a handle that follows its node is selected too). Perform moves
// the selected points and repairs their neighbours by those marks. The
// editing layer sets ttpfSelected and clears the marks before Prepare.
#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "geometry/outlinecontours.h"

namespace qm {

enum class TPointAction : uint8_t {
  paKeepG1,             // smooth nodes stay smooth
  paKeepC1,             // symmetric handles stay symmetric
  paKeepOnInLine,       // a cubic node stays in line with its handles
  paMoveForceG1,        // make smooth while moving
  paMoveForceC1,        // make symmetric while moving
  paSetForceG1,         // make nearly straight nodes smooth
  paForceAlign,         // snap nearly straight nodes to horizontal or vertical
  paSetForceHarmonize,  // not used by the point moves
  paSetForceRound,      // whole units after the move
  paSet,                // a setting of values, not a drag: no handle following
  paSetPosX,            // the X offset is an absolute X
  paSetPosY,            // the Y offset is an absolute Y
  paSetOnCurve,         // selected off-curve points become on-curve
  paSetOffCurve,        // selected on-curve points become off-curve (quadratic)
  paJoin                // not used by the point moves
};
QM_ENUM_LAST(TPointAction, paJoin)

// Bit n for the action of ordinal n.
using TPointActions = TEnumSet<TPointAction>;

// Nothing for fewer than three points.
void TransformSelectedPointsPrepare(TContour& aContour, TPointActions aActions);
// Moves by (aOffsetX, aOffsetY), or to it on the axes of paSetPosX and
// paSetPosY. Handles that follow a node move as far as the node did.
void TransformSelectedPointsPerform(TContour& aContour, double aOffsetX, double aOffsetY, TPointActions aActions);

// The three points on one rounded horizontal (or vertical, by the chord
// p-r) line at their mean, unless they are on one already.
void AlignQuadraticTriple(TTrueTypePoint& p, TTrueTypePoint& q, TTrueTypePoint& r);
// The off-curve neighbours of node q turned exactly horizontal or vertical
// from q, keeping their length and side.
void AlignCubicHandles(TTrueTypePoint& p, TTrueTypePoint& q, TTrueTypePoint& r);
// q onto the line p-r (its foot), unless within 0.5 of it already.
void MoveNodeOntoHandleLine(const TTrueTypePoint& p, TTrueTypePoint& q, const TTrueTypePoint& r);
// p onto the infinite line through a and b.
void ProjectPointOntoLine(const TCoordinatePoint& a, TTrueTypePoint& p, const TCoordinatePoint& b);

}  // namespace qm
