#pragma once
// Font-level edits of one glyph's layer structure. Both record the affected
// structure as a whole before the change, so undo and redo exchange states.
//
// Smart structure record: Int32 glyph index, then the smart state block from
// before the change. Smart state block: the smart axes, the smart layers
// (with their anchors), the smart coordinates of the glyph's components, then
// Int32 R, the number of other glyphs with master-layer components placing
// this glyph, and per such glyph (ascending index) Int32 index, Int32 C and C
// coordinate lists, in layer and element order.
//
// Layer structure record: Int32 glyph index, then for a swap Int32 helper
// index, for every other kind the layers block: Int32 byte length L, L bytes
// of the master layers in their universal form, then the helper layers. The
// step header holds the change kind (UInt8), so a replayed swap knows it is
// one.
#include <QString>

#include <memory>

#include "actions/fontactions.h"

namespace qm {

class TFontMaster;
class TGlyphLayerSmart;
class TMemoryStream;
class TSmartAxis;

enum class TSmartStructureChangeKind : uint8_t {
  ssckAddAxis,
  ssckDeleteAxis,
  ssckAddLayer,
  ssckDeleteLayer,
  ssckEditProperties
};
QM_ENUM_LAST(TSmartStructureChangeKind, ssckEditProperties)

enum class TGlyphLayerStructureChangeKind : uint8_t {
  glsckAddHelperLayer,
  glsckCopyToNewHelperLayer,
  glsckCopyToHelperLayer,
  glsckSwapWithHelperLayer,
  glsckClearHelperLayer,
  glsckRenameHelperLayer,
  glsckDuplicateHelperLayer,
  glsckDeleteHelperLayer
};
QM_ENUM_LAST(TGlyphLayerStructureChangeKind, glsckDeleteHelperLayer)

class TActionSmartStructure : public TActionBase {
  QM_OBJECTEX(TActionSmartStructure, Exception)

 public:
  // Out of line: the owned axis and layer are incomplete here.
  TActionSmartStructure(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
  ~TActionSmartStructure() override;

  int32_t GlyphIndex() const { return fGlyphIndex; }
  void SetGlyphIndex(int32_t aValue) { fGlyphIndex = aValue; }
  TSmartStructureChangeKind ChangeKind() const { return fChangeKind; }
  void SetChangeKind(TSmartStructureChangeKind aValue) { fChangeKind = aValue; }
  int32_t AxisIndex() const { return fAxisIndex; }
  void SetAxisIndex(int32_t aValue) { fAxisIndex = aValue; }
  // The axis to add: the glyph takes it over when the change is applied.
  TSmartAxis* NewAxis() const { return fNewAxis.get(); }
  void SetNewAxis(std::unique_ptr<TSmartAxis> aValue);
  // The layer to add (taken over by the glyph), or the glyph's own layer to
  // delete (not owned).
  TGlyphLayerSmart* NewLayer() const { return fNewLayer; }
  void SetNewLayer(std::unique_ptr<TGlyphLayerSmart> aValue);
  void SetLayerToDelete(TGlyphLayerSmart* aValue);
  // A smart state block taken before the caller changed the glyph.
  TMemoryStream* BeforeState() const { return fBeforeState.get(); }
  void SetBeforeState(std::unique_ptr<TMemoryStream> aValue);

  static void StaticSaveSmartState(TGlyphContainer* aGlyph, TStream& aStream);
  void SaveSmartState(TGlyphContainer* aGlyph, TStream& aStream) { StaticSaveSmartState(aGlyph, aStream); }
  void CaptureBeforeState(TGlyphContainer* aGlyph);

  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ApplyChange(TGlyphContainer* aGlyph);
  void LoadSmartState(TGlyphContainer* aGlyph, TStream& aStream);

  int32_t fGlyphIndex = 0;
  TSmartStructureChangeKind fChangeKind = TSmartStructureChangeKind::ssckAddAxis;
  int32_t fAxisIndex = 0;
  std::unique_ptr<TSmartAxis> fNewAxis;
  TGlyphLayerSmart* fNewLayer = nullptr;
  std::unique_ptr<TGlyphLayerSmart> fOwnedNewLayer;  // until the glyph takes it
  std::unique_ptr<TMemoryStream> fBeforeState;
};

class TActionGlyphLayerStructure : public TActionBase {
  QM_OBJECTEX(TActionGlyphLayerStructure, Exception)

 public:
  using TActionBase::TActionBase;

  int32_t GlyphIndex() const { return fGlyphIndex; }
  void SetGlyphIndex(int32_t aValue) { fGlyphIndex = aValue; }
  TGlyphLayerStructureChangeKind ChangeKind() const { return fChangeKind; }
  void SetChangeKind(TGlyphLayerStructureChangeKind aValue) { fChangeKind = aValue; }
  TFontMaster* FontMaster() const { return fFontMaster; }
  void SetFontMaster(TFontMaster* aValue) { fFontMaster = aValue; }
  int32_t HelperIndex() const { return fHelperIndex; }
  void SetHelperIndex(int32_t aValue) { fHelperIndex = aValue; }
  const QString& HelperName() const { return fHelperName; }
  void SetHelperName(const QString& aValue) { fHelperName = aValue; }

  QString GetName() const override;
  void SaveHeaderToStream(TStream& aStream) override;
  void LoadHeaderFromStream(TStream& aStream) override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

  static void SaveLayers(TGlyphContainer* aGlyph, TStream& aStream);
  static void LoadLayers(TGlyphContainer* aGlyph, TStream& aStream);

 private:
  void ApplyChange(TGlyphContainer* aGlyph);

  int32_t fGlyphIndex = 0;
  TGlyphLayerStructureChangeKind fChangeKind = TGlyphLayerStructureChangeKind::glsckAddHelperLayer;
  TFontMaster* fFontMaster = nullptr;  // not owned
  int32_t fHelperIndex = -1;
  QString fHelperName;
};

}  // namespace qm
