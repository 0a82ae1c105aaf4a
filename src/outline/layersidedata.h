#pragma once
// What a layer's outline and its own anchor list hold beyond the records the
// layer streams always had: components' TrueType flags, strokes' miter
// limits and the contour points of anchors. It closes a layer's part of the
// background form and of the universal record, where undo steps and layer
// copies keep it: a tag and a byte length that every reader of those forms
// steps over, written only when some value differs from its default, so the
// forms keep their bytes for layers without such values.
#include <cstdint>

#include "foundation/classes.streams.h"

namespace qm {

class TOutlineElements;
class TVarAnchorSetList;

namespace layersidedata {

// aAnchors may be null: the layer has no anchor list of its own.
void SaveTail(const TOutlineElements& aElements, const TVarAnchorSetList* aAnchors, TStream& aStream);
// Reads the tail at the stream's position if one is there before aEnd, and
// applies the entries that fit (an element list of another length or an
// anchor that is not there is left as it is); otherwise the position stays.
void LoadTail(TOutlineElements& aElements, TVarAnchorSetList* aAnchors, TStream& aStream, int64_t aEnd);

}  // namespace layersidedata
}  // namespace qm
