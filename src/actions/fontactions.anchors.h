#pragma once
// The edits of one layer that are not outline changes: the anchors kept by
// a helper or a smart layer (master-layer anchors are the font's glyph
// anchors and the font manager records them itself), one metric of a smart
// layer, and the placement mode of selected components.
//
// Layer records: the layer's anchor set list in project form (anchor
// actions); the layer's metrics in project form (smart-layer metric); one
// Int32 per listed element, its previous placement or -1 for an element
// that is no component (member placement). The member placement's element
// indices travel in its step header (Int32 count, then the Int32 indices);
// run on a whole glyph it writes an Int32 count of master layers and one
// layer record per master.
#include <vector>

#include "actions/fontactions.h"
#include "geometry/geometry.composites.h"

namespace qm {

class TBaseGlyphLayer;
class TOTGPOSAnchor;

enum class THelperAnchorOperation : uint8_t { haoModify, haoMoveAll, haoAdd, haoDelete };
enum class TSmartAnchorOperation : uint8_t { saoModify, saoAdd, saoDelete };

class TActionHelperAnchorModify : public TActionBase {
  QM_OBJECTEX(TActionHelperAnchorModify, Exception)

 public:
  using TActionBase::TActionBase;

  THelperAnchorOperation Operation = THelperAnchorOperation::haoModify;
  int32_t AnchorClassIndex = 0;
  bool Mark = false;
  int32_t ComponentIndex = 0;
  int32_t NewX = 0, NewY = 0;
  int32_t DiffX = 0, DiffY = 0;
  QString AnchorClassName;

  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionSmartAnchorModify : public TActionBase {
  QM_OBJECTEX(TActionSmartAnchorModify, Exception)

 public:
  // The operation follows the kind (modify, add, delete).
  TActionSmartAnchorModify(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);

  TSmartAnchorOperation Operation = TSmartAnchorOperation::saoModify;
  int32_t AnchorClassIndex = 0;
  bool Mark = false;
  int32_t ComponentIndex = 0;
  int32_t NewX = 0, NewY = 0;

  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionSmartLayerMetric : public TActionBase {
  QM_OBJECTEX(TActionSmartLayerMetric, Exception)

 public:
  using TActionBase::TActionBase;

  TGlyphProperty GlyphProperty = TGlyphProperty::gpUndefined;
  int32_t ValueInt = 0;

  QString GetName() const override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;
};

class TActionMemberPlacement : public TActionBase {
  QM_OBJECTEX(TActionMemberPlacement, Exception)

 public:
  using TActionBase::TActionBase;

  void SetElementIndices(const std::vector<int32_t>& aIndices) { fElementIndices = aIndices; }
  const std::vector<int32_t>& ElementIndices() const { return fElementIndices; }
  TMemberPlacement Placement = TMemberPlacement::mpAutomatic;

  void SaveHeaderToStream(TStream& aStream) override;
  void LoadHeaderFromStream(TStream& aStream) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override;
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  std::vector<int32_t> fElementIndices;
};

// The anchor the designer placed on exactly that layer for its glyph (a
// helper's or smart layer's own, or the glyph anchor of a master layer), or
// null.
TOTGPOSAnchor* LayerAuthoredAnchor(TFontContainer* aFontContainer, TBaseGlyphLayer* aLayer, int32_t aAnchorClassId,
                                   bool aMark, int32_t aComponentIndex);

}  // namespace qm
