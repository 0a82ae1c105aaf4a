#pragma once
// The edits of the selected glyphs' master layers: re-creating a glyph's
// layer of a master by interpolation, adding the layer of a master, deleting
// the layer of the selected master, making the master layers compatible and
// repairing their interpolation kinks.
//
// Per-glyph records (little-endian):
//   interpolate: UInt32 master index, Boolean the layer existed, and then
//     the layer before the change; its undo writes the master index only;
//   add layer: UInt32 master index;
//   delete layer: UInt32 master index, UInt32 position in the layer list,
//     the layer, and the outline of its background; its undo writes the
//     position only;
//   make compatible, fix kinks: the whole glyph before the change.
#include <set>

#include "actions/fontactions.h"

namespace qm {

class TFontMaster;

class TActionFontMastersInterpolate : public TActionBase {
  QM_OBJECTEX(TActionFontMastersInterpolate, Exception)

 public:
  using TActionBase::TActionBase;

  // Only at a master: at an interpolated location no glyph is included.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void InterpolateMasterLayer(TGlyphContainer* aGlyph, TStream& aStream, TFontMaster* aMaster);
};

class TActionFontMastersAddLayer : public TActionBase {
  QM_OBJECTEX(TActionFontMastersAddLayer, Exception)

 public:
  using TActionBase::TActionBase;

  TFontMaster* FontMaster = nullptr;  // not owned

  // The glyphs that have no layer of the master.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void ForceMasterLayer(TGlyphContainer* aGlyph, TStream& aStream, TFontMaster* aMaster);
};

class TActionFontMastersDeleteLayer : public TActionBase {
  QM_OBJECTEX(TActionFontMastersDeleteLayer, Exception)

 public:
  using TActionBase::TActionBase;

  // The glyphs that have a layer of the selected master.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  void DeleteMasterLayer(TGlyphContainer* aGlyph, TStream& aStream, int32_t aLayerIndex);
};

class TActionFontMastersMakeCompatible : public TActionBase {
  QM_OBJECTEX(TActionFontMastersMakeCompatible, Exception)

 public:
  using TActionBase::TActionBase;

  // Glyphs with several layers, a default master and interpolation issues.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The interpolation kinks of the selected glyphs repaired; only glyphs with a
// repair that stands are recorded, and nothing at all when none has one.
class TActionFontMastersFixKinks : public TActionBase {
  QM_OBJECTEX(TActionFontMastersFixKinks, Exception)

 public:
  using TActionBase::TActionBase;

  void PrepareGlyph(TGlyphContainer* aGlyph) override;
  bool Perform() override { return !fGlyphs.empty(); }
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  std::set<const TGlyphContainer*> fGlyphs;
};

}  // namespace qm
