#pragma once
// The bases of the edits that change outlines layer by layer or replace
// whole glyphs: each gives its records the common frame, so that a concrete
// action writes only its own part.
//
// Outline glyph record: Int32 count N of the glyph's master layers, N Int32
// offsets (of each layer record from the start of this record, 0 for a layer
// without one), then the layer records. Layer record of TActionOutlineBaseEx:
// Double left before, Double left after, the path decorations block, then
// the concrete class's change record. Glyph record of TActionGlyphBase: the
// glyph's project form, then its anchors in the universal form.
#include "actions/fontactions.h"

namespace qm {

class TOutlineContours;

class TActionOutlineBase : public TActionBase {
  QM_OBJECTEX(TActionOutlineBase, Exception)

 public:
  using TActionBase::TActionBase;

  TAutoSelect GetAutoSelectAll() const override;
  bool ChangeLiesInGlyph() const override { return true; }
  // Every master layer of the glyph (or the one layer) loses its TrueType
  // instructions, and so do the composites built on it.
  void PrepareGlyph(TGlyphContainer* aGlyph) override;
  void PrepareLayer(TGlyphLayerNew* aLayer) override;
  // One layer record per master layer, until the action aborts; false then.
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

  // Scales and places contours read from EPS artwork by the application's
  // EPS settings, which the first import after a reset fits to the cap height.
  void FitVectorImage(TOutlineContours& aContours);

 private:
  void ReplayGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut, bool aUndo);
};

class TActionOutlineBaseEx : public TActionOutlineBase {
  QM_OBJECTEX(TActionOutlineBaseEx, Exception)

 public:
  using TActionOutlineBase::TActionOutlineBase;

  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  // Moves the outline back to where the change left it before restoring.
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

  // Make the change and write its own record; read it back, write the
  // inverse in the same layout and restore.
  virtual void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) = 0;
  virtual void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) = 0;
  virtual void RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
    UndoLayerChange(aLayer, aStreamIn, aStreamOut);
  }

 private:
  void ReplayLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut, bool aUndo);
};

class TActionGlyphBase : public TActionBase {
  QM_OBJECTEX(TActionGlyphBase, Exception)

 public:
  using TActionBase::TActionBase;

  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

  virtual void ChangeGlyph(TGlyphContainer* aGlyph) = 0;
};

// The master layers of a glyph (kind glkMaster), in layer-list order.
std::vector<TGlyphLayerNew*> GlyphMasterLayers(TGlyphContainer* aGlyph);

}  // namespace qm
