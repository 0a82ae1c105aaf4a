#pragma once
// The composite edits: switching a glyph's automatic attachment, turning
// the selected elements of a glyph into a component glyph of their own, and
// completing composites and setting anchors, which need the glyph composer,
// the composite definitions and the anchor writer: until those are built
// they say so and record nothing.
//
// Turn-into-component record: the added-glyph record (count 1, the new
// glyph's index), Int32 index of the source glyph, then the source glyph's
// complete layer record.
#include "actions/fontactions.addglyphs.h"

namespace qm {

class TActionGlyphAutoAttach : public TActionGlyphBase {
  QM_OBJECTEX(TActionGlyphAutoAttach, Exception)

 public:
  using TActionGlyphBase::TActionGlyphBase;

  bool AutoAttach = false;

  void ChangeGlyph(TGlyphContainer* aGlyph) override;
};

class TActionFontTurnElementsIntoComponent : public TActionFontAddGlyphs {
  QM_OBJECTEX(TActionFontTurnElementsIntoComponent, Exception)

 public:
  using TActionFontAddGlyphs::TActionFontAddGlyphs;

  QString GlyphName;

  // Nothing to turn (no glyph, or no element selected on its main layer):
  // no step.
  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 private:
  TGlyphContainer* SourceGlyph() const;
  void SwapSourceLayers(TStream& aStreamIn, TStream& aStreamOut);
};

enum class TSAPlanMode : uint8_t { pmAddMissing, pmRecalculate };

class TActionFontCompleteComposites : public TActionBase {
  QM_OBJECTEX(TActionFontCompleteComposites, Exception)

 public:
  using TActionBase::TActionBase;

  TCompleteCompositesAction Action = TCompleteCompositesAction::ccAuto;

  QString GetName() const override;
  bool Perform() override;
};

class TActionFontSetAnchors : public TActionBase {
  QM_OBJECTEX(TActionFontSetAnchors, Exception)

 public:
  using TActionBase::TActionBase;

  TSAPlanMode Mode = TSAPlanMode::pmAddMissing;

  QString GetName() const override;
  bool Perform() override;
};

}  // namespace qm
