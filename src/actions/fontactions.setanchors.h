#pragma once
// Set Anchors and Recalculate Anchors: the anchor writer run over the
// selected glyphs, on every master or only the edited one when Edit Across
// Layers is off (then refused away from a master), as one undo step. The
// step's record is the anchor record of the composite edits (the class
// counts, the classes to make again and the font's glyph anchors in project
// form); the run's report, with its summary line, and its trace stay with
// the action.
#include <QStringList>

#include "actions/fontactions.h"
#include "glyphtools/anchors/anchorplanner.h"

namespace qm {

class TSAAnchorData;
class TSAPlacementRules;
class TBaseLayer;
class TFontMaster;

class TActionFontSetAnchors : public TActionBase {
  QM_OBJECTEX(TActionFontSetAnchors, Exception)

 public:
  using TActionBase::TActionBase;

  TSAPlanMode Mode = TSAPlanMode::pmAddMissing;
  // Null: those of the process-wide anchor data store.
  const TSAAnchorData* Data = nullptr;
  const TSAPlacementRules* Rules = nullptr;

  QStringList Report;
  QStringList Trace;

  QString GetName() const override;
  // No step when no glyph is selected, when Edit Across Layers is off and
  // the selected layer is no master's, or without anchor data (the last
  // with a message saying why).
  bool Perform() override;
  // A failure inside the run puts the anchors and classes back before it
  // goes on, so the document is never left half written.
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;

  // Whether a run has a master to write: every master with Edit Across
  // Layers on, else the one shown (none at an in-between location).
  static bool HasLayerToWrite(const TBaseLayer* aShown, bool aEditAcrossLayers);
  // The master written when Edit Across Layers is off (the edited layer's),
  // set by Perform; null: every master.
  TFontMaster* ScopeMaster() const { return fScopeMaster; }

 private:
  TFontMaster* fScopeMaster = nullptr;  // not owned
  const TSAAnchorData* UsedData() const;
  const TSAPlacementRules* UsedRules() const;
};

}  // namespace qm
