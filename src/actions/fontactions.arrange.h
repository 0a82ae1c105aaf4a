#pragma once
// Arranging the selected elements or points: the stacking order of
// elements, aligning to an edge or centre of their common box, and spacing
// evenly between the outermost two. The font manager runs them on all
// layers of each selected glyph with the same selection indexes.
//
// Records (little-endian):
//   order: per element in its new place Int32 its place before, then the
//     selection shown after a replay and the other one.
//   element align: the element selection, then per selected element
//     Double dx, Double dy that take the move back (0, 0 for an index this
//     layer lacks).
//   point align: the point selection, then per selected point that exists
//     its coordinate before.
//   element distribute: the element selection, Int32 m, then m times Int32
//     element, Double dx, Double dy back.
//   point distribute: the point selection, Int32 m, then m times Int32
//     element, Int32 point and, when the point exists, its coordinate.
//   A distribution of fewer than three, or a point distribution whose
//   first or last point is missing in a layer, writes m = 0.
// Each arranges only what is selected: with nothing selected a glyph or
// layer is not included, and no step is written.
#include "actions/fontactions.outline.h"

namespace qm {

class TActionOutlineOrderBase : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineOrderBase, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;
  TOrderAction OrderAction = TOrderAction::oaBringToFront;
  QString GetName() const override;
  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeGlyph(TGlyphContainer*) override { return Selected(); }

 protected:
  // Something of the kind arranged is selected.
  virtual bool Selected() const { return !fElementSelection.IsEmpty(); }
};

class TActionOutlineAlignBase : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineAlignBase, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;
  TAlignAction AlignAction = TAlignAction::aaAlignLeft;
  QString GetName() const override;
  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeGlyph(TGlyphContainer*) override { return Selected(); }

 protected:
  // Something of the kind arranged is selected.
  virtual bool Selected() const { return !fElementSelection.IsEmpty(); }
};

class TActionOutlineDistributeBase : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineDistributeBase, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;
  TDistributeAction DistributeAction = TDistributeAction::daHorizontally;
  QString GetName() const override;
  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeGlyph(TGlyphContainer*) override { return Selected(); }

 protected:
  // Something of the kind arranged is selected.
  virtual bool Selected() const { return !fElementSelection.IsEmpty(); }
};

class TActionOutlineElementsOrder : public TActionOutlineOrderBase {
  QM_OBJECTEX(TActionOutlineElementsOrder, Exception)

 public:
  using TActionOutlineOrderBase::TActionOutlineOrderBase;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineElementsAlign : public TActionOutlineAlignBase {
  QM_OBJECTEX(TActionOutlineElementsAlign, Exception)

 public:
  using TActionOutlineAlignBase::TActionOutlineAlignBase;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlinePointsAlign : public TActionOutlineAlignBase {
  QM_OBJECTEX(TActionOutlinePointsAlign, Exception)

 public:
  using TActionOutlineAlignBase::TActionOutlineAlignBase;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  bool Selected() const override { return !fPointSelection.IsEmpty(); }
};

class TActionOutlineElementsDistribute : public TActionOutlineDistributeBase {
  QM_OBJECTEX(TActionOutlineElementsDistribute, Exception)

 public:
  using TActionOutlineDistributeBase::TActionOutlineDistributeBase;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlinePointsDistribute : public TActionOutlineDistributeBase {
  QM_OBJECTEX(TActionOutlinePointsDistribute, Exception)

 public:
  using TActionOutlineDistributeBase::TActionOutlineDistributeBase;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  bool Selected() const override { return !fPointSelection.IsEmpty(); }
};

}  // namespace qm
