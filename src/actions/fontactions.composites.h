#pragma once
// The composite edits: switching a glyph's automatic attachment, turning
// the selected elements of a glyph into a component glyph of their own,
// completing composites (by the glyph composer's anchors or from the
// composite definitions). Set Anchors, which shares the anchor record, is in
// fontactions.setanchors.h.
//
// Anchor record (little endian): Int32 class count to restore, Int32 class
// count when written, the names of the classes to make again when the first
// is larger (each a big-endian UInt16 byte count and UTF-16BE units), then
// the font's glyph anchors in project form.
//
// Complete-composites record: Int32 glyph count, per glyph its Int32 index
// and the glyph in project form, then the anchor record.
//
// Turn-into-component record: the added-glyph record (count 1, the new
// glyph's index), Int32 index of the source glyph, then the source glyph's
// complete layer record.
#include "actions/fontactions.addglyphs.h"

namespace qm {

class TCommonCompositesInstance;
class TGlyphLayerMaster;

class TActionGlyphAutoAttach : public TActionGlyphBase {
  QM_OBJECTEX(TActionGlyphAutoAttach, Exception)

 public:
  using TActionGlyphBase::TActionGlyphBase;

  bool AutoAttach = false;

  // A glyph that attaches so already is left out.
  bool IncludeGlyph(TGlyphContainer* aGlyph) override;
  void ChangeGlyph(TGlyphContainer* aGlyph) override;
};

class TActionFontTurnElementsIntoComponent : public TActionFontAddGlyphs {
  QM_OBJECTEX(TActionFontTurnElementsIntoComponent, Exception)

 public:
  using TActionFontAddGlyphs::TActionFontAddGlyphs;

  QString GlyphName;

  // Nothing to turn (no glyph, or no element selected on the layer the
  // editor shows): no step.
  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  TGlyphContainer* SourceGlyph() const;
  // The master layer whose element selection is turned: the one the editor
  // shows (compatible masters share the main layer's selection).
  TGlyphLayerMaster* SelectionLayer(TGlyphContainer* aGlyph) const;
  void SwapSourceLayers(TStream& aStreamIn, TStream& aStreamOut);
};

// Replays an anchor record: the classes made again or cut back, the glyph
// anchors swapped; aStreamOut gets the inverse record. A count or name that
// runs past the record raises FontException before anything changes.
void UndoAnchorRecord(TFontContainer& aFont, TStream& aStreamIn, TStream& aStreamOut, const QString& aWhat);

class TActionFontCompleteComposites : public TActionBase {
  QM_OBJECTEX(TActionFontCompleteComposites, Exception)

 public:
  using TActionBase::TActionBase;

  TCompleteCompositesAction Action = TCompleteCompositesAction::ccAuto;
  // The definitions of the composite-data path; null: those of
  // "CompositeData.xml".
  const TCommonCompositesInstance* Definitions = nullptr;

  QString GetName() const override;
  // Nothing selected: no step.
  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  // Completes the selected glyphs without recording; the selection becomes
  // the glyphs completed.
  void PerformCompleteCompositesNew();
};

}  // namespace qm
