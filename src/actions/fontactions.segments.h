#pragma once
// The segment tools and the knife: a point inserted on the segment at a
// position, a segment dragged to a new place, and all contours of a layer
// sliced along a line. Each record starts with the layer's whole outline,
// so undo and redo swap outlines; the split also keeps the point selection
// before and after.
#include "actions/fontactions.outline.h"

namespace qm {

class TActionOutlineContourSplitSegment : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineContourSplitSegment, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TCoordinatePoint Pos{};
  double Margin = 0;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineContourMoveSegment : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineContourMoveSegment, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TCoordinatePoint PosStart{};
  TCoordinatePoint PosEnd{};
  double Margin = 0;

  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineContourKnifeOperation : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineContourKnifeOperation, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TCoordinatePoint PosStart{};
  TCoordinatePoint PosEnd{};
  // Kept for the caller; the cut does not use it.
  double Margin = 0;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// "This operation is not allowed on intersecting contours. ... [Error E8138]"
extern const char* const kKnifeOverlapMessage;

}  // namespace qm
