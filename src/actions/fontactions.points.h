#pragma once
// The edits of points and contours: deleting, transforming, adding and
// moving points, extending corners, the first point, open and closed paths
// and path directions.
//
// Records (little-endian; point selection block: UInt8 mode, Int32 count,
// Int32 element and point per item; contour block: the contour's plain
// stream; point block: Double x, Double y, Boolean on-curve):
//   delete: the point selection, Int32 element count, one UInt8 state per
//     element: 0 nothing, 1 the path lost points (its contour block and the
//     Int64 node id of every point follow), 2 the path went (its contour
//     block, Boolean mask, the stroke attributes with the miter limit and
//     the node ids follow; a record for redo holds the state alone).
//   transform: Boolean invertible, point selection, pivot; the matrix back
//     and the one again, or (singular) the whole outline.
//   add points / extend corners: element selection, the element blocks,
//     the point selection shown after a replay, the other one.
//   move: Boolean joined; the whole outline, or the point selection, Int32
//     count and per changed point Int32 element, Int32 point, point block.
//   first point: the point selection of the indexes that undo the rotation.
//   toggle open, direction: the element selection.
#include "actions/fontactions.outline.h"
#include "geometry/outlinecontours.movepoints.h"

namespace qm {

class TActionOutlineDeletePoints : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineDeletePoints, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  bool Smart = false;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineTransformPoints : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineTransformPoints, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TCM Matrix = MatrixIdentity();

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ApplyMatrix(TGlyphLayerNew* aLayer, const TCM& aMatrix);
  bool InverseRestoresExactly(TGlyphLayerNew* aLayer, const TCM& aInverse);
};

// Adding points (kind 95) or extending corners (kind 98): the kind decides.
class TActionOutlineAddPointsGeneric : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineAddPointsGeneric, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void AddPoints(TGlyphLayerNew* aLayer);
  void ExtendCorners(TGlyphLayerNew* aLayer);
};

class TActionOutlineMovePoints : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineMovePoints, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TPointActions Actions;
  TCoordinatePoint Offset{};
  double JoinMargin = 0;

  QString GetName() const override;
  TAutoSelect GetAutoSelectAll() const override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineChangeFirstPoint : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineChangeFirstPoint, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void Rotate(TGlyphLayerNew* aLayer, TStream& aStream);
};

class TActionOutlineToggleOpenContours : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineToggleOpenContours, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineContoursDirection : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineContoursDirection, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  // Only the selected contours turn: with none selected nothing is included.
  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeGlyph(TGlyphContainer*) override { return !fElementSelection.IsEmpty(); }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The margin of a smart point deletion: a quarter of the units per em.
double PointDeletionMargin(TFontContainer& aFontContainer);

// A layer whose outline has paths (simple or hybrid).
bool LayerHasContours(TGlyphLayerNew* aLayer);

}  // namespace qm
