#pragma once
// Boolean contour operations on the path elements of a glyph layer: the
// layer's remove-overlaps, union, intersection, exclusion and subtraction
// commands and its mask subtraction run through here.
#include <vector>

#include "fontdata/fontdata.types.h"
#include "geometry/geometry.selections.h"
#include "outline/outlineelements.h"

namespace qm {

// Union: the selected closed paths are united. Other operations: the
// unselected closed paths are the subject and the selected ones the clip
// (subtraction takes the selected away from the unselected). Only the path
// elements whose contours went into the operation are replaced; components,
// open paths and everything else stay. An empty result changes nothing but
// the curve kind (mixed kinds are made cubic first). aTimeout is not used.
// Errors of the merge engine pass to the caller, the elements untouched.
void ApplyMergeOperation(TOutlineElements& aElements, const TElementSelection& aSelection, TMSIOperation aOperation,
                         int aTimeout);

// Appends the path elements with a closed contour whose membership in
// aSelectedSet equals aSelected, in element order.
void CollectClosedPathContours(const TOutlineElements& aElements, const std::vector<bool>& aSelectedSet,
                               bool aSelected, std::vector<TOutlinePath*>& aOut);

}  // namespace qm
