/*
 * Runs the anchor writer over the selected glyphs as one undoable step. Perform checks that there
 * is something to write and settles fScopeMaster, so it has to run before PerformFont, which
 * passes that master on. PerformFont records the class count and the anchors before the run; this
 * one record restores them after an exception, shows whether the run changed anything, and is what
 * UndoFont reads.
 */
#include "actions/fontactions.setanchors.h"

#include <vector>

#include "actions/fontactions.composites.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/anchors/fontwriter.h"
#include "glyphtools/anchors/placementrules.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

QString TActionFontSetAnchors::GetName() const {
  if (!fName.isEmpty()) return fName;
  return Mode == TSAPlanMode::pmRecalculate ? QStringLiteral("Recalculate Anchors") : QStringLiteral("Set Anchors");
}

const TSAAnchorData* TActionFontSetAnchors::UsedData() const { return Data ? Data : TSAAnchorDataStore::Data(); }

// The choice hangs on Data, not on Rules: with Data set, Rules is returned even when it is null,
// so a caller's data is never paired with the store's rules.
const TSAPlacementRules* TActionFontSetAnchors::UsedRules() const {
  if (Data) return Rules;
  return TSAAnchorDataStore::Rules();
}

bool TActionFontSetAnchors::HasLayerToWrite(const TBaseLayer* aShown, bool aEditAcrossLayers) {
  // Edits kept to one layer write that master's anchors only; an in-between
  // location is no master's.
  return aEditAcrossLayers || (aShown != nullptr && aShown->IsMaster());
}

bool TActionFontSetAnchors::Perform() {
  fScopeMaster = nullptr;
  if (!fSelectedGlyphList || fSelectedGlyphList->Count() == 0) return false;
  TBaseLayer* layer = fSelectedLayerInstance ? fSelectedLayerInstance->Layer() : nullptr;
  if (!HasLayerToWrite(layer, fEditAcrossLayers)) return false;
  // A null fScopeMaster means every master, so a layer without a master of its own must stop here
  // and not go on with null.
  if (!fEditAcrossLayers && !fFontContainer->FontMasters().FindByLayer(layer, fScopeMaster)) return false;
  const TSAAnchorData* data = UsedData();
  if (!data || !data->Loaded()) {
    QString why = Data ? QString() : TSAAnchorDataStore::LastError();
    if (why.isEmpty()) why = QStringLiteral("no anchor data is loaded");
    DeferMessage(QStringLiteral("%1: %2; nothing was written.").arg(GetName(), why), TMsgDlgType::mtWarning);
    return false;
  }
  return true;
}

void TActionFontSetAnchors::PerformFont(TStream& aStream) {
  TAnchorClassList& classes = fFontContainer->FeatureSet().AnchorClasses();
  const int32_t classesBefore = classes.Count();
  // Two Int32 counts head the record, at bytes 0 and 4, and the anchors start at byte 8. The
  // second count is filled in after the run, hence the later moves to position 4.
  TMemoryStream record;
  WriteInt32(record, classes.Count());
  WriteInt32(record, 0);  // the count after the run
  fFontContainer->FeatureSet().Anchors().SaveToProjectStream(record);

  std::vector<TGlyphContainer*> glyphs;
  for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
    const int32_t index = fSelectedGlyphList->GetItems(i);
    // Indexes that are no valid glyph ids are left out and do not fail the run.
    if (fFontContainer->ValidGlyphId(index)) glyphs.push_back(fFontContainer->Items(index));
  }
  Report.clear();
  Trace.clear();
  TSAWriteCounts counts;
  try {
    TSAFontWriter::Run(fFontContainer, glyphs, UsedData(), UsedRules(), Mode, &Report, counts, &Trace, fScopeMaster);
  } catch (...) {
    // Classes made by the run go again, the anchors come back as they were.
    record.SetPosition(4);
    // The undo reads the record from its start and needs both counts. With 3 classes before and 5
    // at the failure, the head becomes 3, 5.
    WriteInt32(record, classes.Count());
    record.SetPosition(0);
    TMemoryStream discarded;
    UndoAnchorRecord(*fFontContainer, record, discarded, GetName());
    throw;
  }
  Report.append(TSAFontWriter::DescribeCounts(counts));
  // Every anchor where it was and no class made: nothing to undo.
  TMemoryStream now;
  fFontContainer->FeatureSet().Anchors().SaveToProjectStream(now);
  // mid(8) skips the two counts, so the bytes compared are the anchors alone; the class count is
  // compared separately.
  SetChangedNothing(classes.Count() == classesBefore && now.Bytes() == record.Bytes().mid(8));
  record.SetPosition(4);
  WriteInt32(record, classes.Count());
  aStream.WriteBuffer(record.Bytes().constData(), record.Size());
}

void TActionFontSetAnchors::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  UndoAnchorRecord(*fFontContainer, aStreamIn, aStreamOut, GetName());
}

}  // namespace qm
