#pragma once
// The element-list operations that need the glyphs' layers: flattening
// nested components into components of simple glyphs, and moving members
// against their glyph's imported horizontal difference.
#include "fontdata/fontdata.geometry.h"

namespace qm {

class TOutlineElement;
class TOutlineElements;

// Appends a copy of the element to aDest transformed by aMatrix: a path as
// a path (no mask or stroke), a component of a simple glyph as a component
// with the combined matrix, and a component of a composite glyph as the
// flattened elements of that glyph's layer. A cycle of components ends at
// the glyph where it closes.
void AddFlattened(const TOutlineElement& aElement, TOutlineElements& aDest, const TCM& aMatrix);
void AddFlattened(const TOutlineElements& aElements, TOutlineElements& aDest, const TCM& aMatrix);

// Moves every component by the negated horizontal difference of its glyph's
// default master layer, signalling once per moved component.
void ProcessMemberHorDiff(TOutlineElements& aElements);

}  // namespace qm
