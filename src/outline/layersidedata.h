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

// The same for a helper layer in the helper-layer form, which undo steps of
// the layer structure, glyph lists and pastes keep: the helper's own values,
// then its background's (aBackground null: the helper has none).
void SaveHelperTail(const TOutlineElements& aElements, const TVarAnchorSetList* aAnchors,
                    const TOutlineElements* aBackground, const TVarAnchorSetList* aBackgroundAnchors,
                    TStream& aStream);
void LoadHelperTail(TOutlineElements& aElements, TVarAnchorSetList* aAnchors, TOutlineElements* aBackground,
                    TVarAnchorSetList* aBackgroundAnchors, TStream& aStream, int64_t aEnd);

// While one lives, helper layers on this thread are written without their
// tail: the project's FONT block keeps its bytes; its side block holds the
// values.
class TBareRecords {
 public:
  TBareRecords();
  ~TBareRecords();
  TBareRecords(const TBareRecords&) = delete;
  TBareRecords& operator=(const TBareRecords&) = delete;
  static bool Active();
};

}  // namespace layersidedata
}  // namespace qm
