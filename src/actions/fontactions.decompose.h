#pragma once
// The edits that turn a glyph's higher-level drawing into plain outlines:
// decomposing components, path decorations and strokes, flattening all of
// them (masks too), editing one path decoration, decomposing one corner and
// clearing outlines; and converting curves between quadratic and cubic.
//
// Records (little-endian):
//   whole glyph: the complete layer record (masters, helpers and smart
//     layers, three sized blocks).
//   one layer: the layer's project record (tag, outline, background,
//     metrics and decorations).
//   clear: the outline glyph frame with, per master layer, the decorations
//     block and the outline; after it the colour members and the SVG
//     document.
//   curves, whole glyph: the decorations block of every layer, then every
//     layer's outline; one layer: its decorations block, its outline and the
//     element selection.
#include "actions/fontactions.outline.h"
#include "outline/pathdecorations.h"

namespace qm {

class TActionOutlineDecompose : public TActionBase {
  QM_OBJECTEX(TActionOutlineDecompose, Exception)

 public:
  using TActionBase::TActionBase;

  bool ChangeLiesInGlyph() const override { return true; }
  // Only what holds a component (in any of the glyph's layers): decomposing
  // anything else would change nothing but drop its instructions. The kinds
  // below test for what they decompose.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineDecomposePathDecorations : public TActionOutlineDecompose {
  QM_OBJECTEX(TActionOutlineDecomposePathDecorations, Exception)

 public:
  using TActionOutlineDecompose::TActionOutlineDecompose;

  // Only what holds a path decoration.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineDecomposeStroke : public TActionOutlineDecompose {
  QM_OBJECTEX(TActionOutlineDecomposeStroke, Exception)

 public:
  using TActionOutlineDecompose::TActionOutlineDecompose;

  // Only what holds a stroked path.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineFlattenOutlines : public TActionOutlineDecompose {
  QM_OBJECTEX(TActionOutlineFlattenOutlines, Exception)

 public:
  using TActionOutlineDecompose::TActionOutlineDecompose;

  // Only what holds a decoration, a component, a stroked path or a mask.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
};

class TActionOutlineModifyPathDecoration : public TActionBase {
  QM_OBJECTEX(TActionOutlineModifyPathDecoration, Exception)

 public:
  using TActionBase::TActionBase;

  int32_t DecoGlyphIndex = -1;
  TPathDecorationType DecorationType = TPathDecorationType::pdCorner;
  int32_t ContourIndex = -1;
  int32_t NodeIndex = -1;
  double ScaleX = 1;
  double ScaleY = 1;
  int32_t Options = 0;
  bool Remove = false;
  bool Update = false;

  bool ChangeLiesInGlyph() const override { return true; }
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineDecomposeCorner : public TActionBase {
  QM_OBJECTEX(TActionOutlineDecomposeCorner, Exception)

 public:
  using TActionBase::TActionBase;

  int32_t ContourIndex = -1;
  int32_t NodeIndex = -1;

  bool ChangeLiesInGlyph() const override { return true; }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionOutlineMakeEmpty : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineMakeEmpty, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void SwapColor(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut);
};

class TActionOutlineConvertCurves : public TActionBase {
  QM_OBJECTEX(TActionOutlineConvertCurves, Exception)

 public:
  using TActionBase::TActionBase;

  TBezierCurve ConvertTo = TBezierCurve::bcCubicCFF;

  QString GetName() const override;
  TAutoSelect GetAutoSelectAll() const override { return {TElementSelectionMode::smElement}; }
  bool ChangeLiesInGlyph() const override { return true; }
  void PrepareGlyph(TGlyphContainer* aGlyph) override { PrepareMasterLayers(aGlyph); }
  void PrepareLayer(TGlyphLayerNew* aLayer) override { MarkRemoveHinting(aLayer); }
  bool IncludeLayer(TGlyphLayerNew* aLayer) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

}  // namespace qm
