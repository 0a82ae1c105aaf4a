#pragma once
// The edits of whole outline elements: adding given elements, components
// and imported artwork, transforming, duplicating, deleting and combining
// the selected elements, pointing a component at another glyph, and setting
// a component's smart coordinates or the stroke attributes of elements.
//
// Records (little-endian; element block: the element's own stream form,
// typed element block: a type byte before it):
//   added elements: Boolean added; when true the new elements' selection.
//     Its undo record: the Boolean, the selection, then the typed element
//     block of each selected element.
//   transform: Boolean invertible, element selection, pivot (two Doubles),
//     anchor selection; then the matrix that takes the step back and the one
//     that redoes it, or (singular) the element blocks of the selected
//     elements and the anchor blocks of the selected anchors of the layer.
//   delete: the ascending element selection and the typed element blocks.
//   contours operation: the whole outline.
//   replace member: Int32 element index, Int32 glyph index.
//   smart coordinates: Int32 element index, Int32 count, the coordinates when
//     the count is above 0; count -1 for a layer the index names no component
//     of, which a replay skips.
//   stroke attributes: Int32 n, then per entry Int32 element index, Double
//     width, Double height, Int32 pos, UInt8 cap start, UInt8 cap end,
//     Boolean fill and Double miter limit.
#include <QStringList>

#include <memory>
#include <vector>

#include "actions/fontactions.outline.h"
#include "fontdata/fontdata.tuples.h"
#include "overlap/strokeexpand.types.h"

namespace qm {

class TOutlineElements;
class TPathDecorations;

class TActionOutlineAddElementsBase : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineAddElementsBase, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TPreferredBezierCurve PreferredOutlineFormat = TPreferredBezierCurve::pbcAsIsQuadratic;
  bool FixContourDirection = false;
  // Appended to the layer's decorations with the elements; the caller's.
  TPathDecorations* Decorations = nullptr;

  bool IncludeLayer(TGlyphLayerNew*) override { return true; }
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

  // Appends copies of aElements, selects exactly them and writes the record.
  void AddElementsToLayer(TGlyphLayerNew* aLayer, const TOutlineElements& aElements, TStream& aStream);
};

class TActionOutlineAddElements : public TActionOutlineAddElementsBase {
  QM_OBJECTEX(TActionOutlineAddElements, Exception)

 public:
  using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;

  // The caller's list; converted and fitted in place by Prepare.
  TOutlineElements* Elements = nullptr;
  bool PerformExchangeTransform = false;

  void Prepare() override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineAddComponents : public TActionOutlineAddElementsBase {
  QM_OBJECTEX(TActionOutlineAddComponents, Exception)

 public:
  using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;

  // The glyphs to add, by index (the caller's).
  std::vector<int32_t> GlyphList;

  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineDuplicateElements : public TActionOutlineAddElementsBase {
  QM_OBJECTEX(TActionOutlineDuplicateElements, Exception)

 public:
  using TActionOutlineAddElementsBase::TActionOutlineAddElementsBase;

  TCoordinatePoint Offset{};

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineTransformElements : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineTransformElements, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TCM Matrix = MatrixIdentity();

  TAutoSelect GetAutoSelectAll() const override { return {}; }
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ApplyMatrix(TGlyphLayerNew* aLayer, const TCM& aMatrix);
  bool InverseRestoresExactly(TGlyphLayerNew* aLayer, const TCM& aInverse);
  void Changed(TGlyphLayerNew* aLayer);

  // The anchors the step moves: the selected ones that exist on the layer
  // and are not placed by AutoAttach when the step is made. The record keeps
  // them, so a replay moves the same anchors whatever their flags are then.
  TAnchorSelection fAnchors;
};

class TActionOutlineDeleteElements : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineDeleteElements, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineContoursOperation : public TActionOutlineBaseEx {
  QM_OBJECTEX(TActionOutlineContoursOperation, Exception)

 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;

  TMSIOperation Operation = TMSIOperation::opUnion;

  TAutoSelect GetAutoSelectAll() const override { return {}; }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineReplaceGlyphMember : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineReplaceGlyphMember, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  int32_t GlyphIndex = 0;
  int32_t MemberIndex = 0;

  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void SwapMember(TGlyphLayerNew* aLayer, int32_t aMemberIndex, int32_t aGlyphIndex, TStream& aStream);
};

class TActionOutlineSmartCoordinates : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineSmartCoordinates, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  int32_t ElementIndex = 0;
  TVarCoordinates& NewCoordinates() { return fNewCoordinates; }

  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ApplyCoordinates(TGlyphLayerNew* aLayer, int32_t aElementIndex, const TVarCoordinates& aCoordinates,
                        TStream& aStream);

  TVarCoordinates fNewCoordinates;
};

class TActionOutlineStrokeAttrs : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineStrokeAttrs, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  // Entry i of aAttrsPerIndex is the new attributes of element aIndices[i].
  void SetTargets(const std::vector<int32_t>& aIndices, const std::vector<TStrokeAttrs>& aAttrsPerIndex);
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ApplyStrokeAttrs(TGlyphLayerNew* aLayer, const std::vector<int32_t>& aIndices,
                        const std::vector<TStrokeAttrs>& aAttrs, TStream& aStream);

  std::vector<int32_t> fElementIndices;
  std::vector<TStrokeAttrs> fNewAttrsPerElement;
};

// Stroke attributes in record form, the miter limit last.
void WriteStrokeAttrsRecord(TStream& aStream, const TStrokeAttrs& aAttrs);
TStrokeAttrs ReadStrokeAttrsRecord(TStream& aStream);

}  // namespace qm
