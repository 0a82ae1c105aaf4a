/*
 * Carries out three undoable edits: setting a glyph's automatic attachment, moving selected
 * elements into a new component glyph, and completing composites. For the two font-wide edits,
 * Perform decides whether there is a step to make, and PerformFont then changes the font while
 * writing the state from before the change to a stream. Undo reads that stream in exactly the
 * order it was written, and writes the current state to a second stream in the same layout, so the
 * step can be reversed again. Reads and writes must therefore be changed together.
 */
#include "actions/fontactions.composites.h"

#include <algorithm>
#include <vector>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

namespace qm {

bool TActionGlyphAutoAttach::IncludeGlyph(TGlyphContainer* aGlyph) { return aGlyph->AutoAttach() != AutoAttach; }

void TActionGlyphAutoAttach::ChangeGlyph(TGlyphContainer* aGlyph) { aGlyph->SetAutoAttach(AutoAttach); }

// ---- turning elements into a component

TGlyphContainer* TActionFontTurnElementsIntoComponent::SourceGlyph() const {
  // Only the first selected glyph is used, however many are selected. An empty list or an index
  // outside the font gives null.
  if (!fSelectedGlyphList || fSelectedGlyphList->Count() == 0) return nullptr;
  const int32_t index = fSelectedGlyphList->GetItems(0);
  return fFontContainer->ValidGlyphId(index) ? fFontContainer->Items(index) : nullptr;
}

TGlyphLayerMaster* TActionFontTurnElementsIntoComponent::SelectionLayer(TGlyphContainer* aGlyph) const {
  // With fAuxiliaryLayer set, no layer instance, or no matching master in this glyph, the default
  // master is used. That may be null too, so Perform checks the result.
  if (!fAuxiliaryLayer && fSelectedLayerInstance)
    if (TGlyphLayerMaster* shown = aGlyph->Layers().FindByLayer(fSelectedLayerInstance->Layer())) return shown;
  return aGlyph->Layers().DefaultMaster();
}

bool TActionFontTurnElementsIntoComponent::Perform() {
  TGlyphContainer* glyph = SourceGlyph();
  if (!glyph) return false;
  TGlyphLayerMaster* main = SelectionLayer(glyph);
  if (!main) return false;
  const TElementSelection& selection = main->Selection().ElementSelection();
  const TOutlineElements& elements = main->Outline().Elements();
  bool any = false;
  // The new glyph nests one level below the glyph and takes its members
  // with it.
  int levels = 1;
  // Indexes outside the element list are skipped, so a selection made up only of such indexes
  // counts as nothing selected.
  for (const TElementSelectionItem& item : selection) {
    if (item.ElementIndex < 0 || item.ElementIndex >= elements.Count()) continue;
    any = true;
    if (const TOutlineComponent* component = elements[item.ElementIndex]->AsComponent())
      if (const TGlyphCore* member = GlyphCoreOf(component->Component().Glyph())) {
        const int below = ComponentDepth(*member);
        // The 2 covers the new glyph and the member inside it: a member of depth 0 needs 2 levels,
        // one of depth 3 needs 5. A negative depth gives one more than the limit, and the max
        // keeps that value through later elements.
        levels = below < 0 ? kMaxComponentDepth + 1 : std::max(levels, below + 2);
      }
  }
  if (!any) return false;
  if (BoundCheck().FitsLevels(*glyph, levels)) return true;
  // The glyph's name is reported as being past the depth bound, and returning false means no step
  // is made.
  DeferPastBound(glyph->Name(), TComponentBound::cbDepth);
  return false;
}

// Depends on Perform having returned true for the same selection, since neither the source glyph
// nor its layer is checked for null here.
void TActionFontTurnElementsIntoComponent::PerformFont(TStream& aStream) {
  TGlyphContainer* source = SourceGlyph();
  const int32_t sourceIndex = source->GlyphIndex();
  TGlyphLayerMaster* selectionLayer = SelectionLayer(source);
  TElementSelection selection;
  // A copy is needed because ClearOwnSelection in the loop below would otherwise empty the
  // selection before later masters are handled.
  selection.Assign(selectionLayer->Selection().ElementSelection());
  // An index names the same element on every master only when the masters
  // are compatible; otherwise the selection is that of one layer alone.
  const bool everyMaster = source->Layers().CompatibleLayers();
  TGlyphContainer* added = nullptr;
  RecordAdded(aStream, [&] {
    // Inserting right after the source leaves the source's own index unchanged, so sourceIndex
    // stays valid for the record.
    added = fFontContainer->InsertGlyphEx(sourceIndex + 1);
    fFontContainer->UpdateIndexes();
    Added(added, aStream);
  });
  WriteInt32(aStream, sourceIndex);
  // Must come before the loop that moves elements, as undo restores the source from these bytes.
  source->Layers().SaveCompleteToStream(aStream);
  added->SetName(fFontContainer->ForceUniqueGlyphName(added, GlyphName));
  for (TGlyphLayerNew* layer : GlyphMasterLayers(source)) {
    auto* master = dynamic_cast<TGlyphLayerMaster*>(layer);
    if (!master || !master->Master()) continue;
    if (!everyMaster && master != selectionLayer) continue;
    TGlyphLayerMaster* target = added->Layers().ForceMaster(master->Master(), false);
    target->Metrics().Assign(layer->Metrics());
    TOutlineElements& elements = layer->Outline().Elements();
    for (const TElementSelectionItem& item : selection) {
      if (item.ElementIndex < 0 || item.ElementIndex >= elements.Count()) continue;
      target->Outline().Elements().AddElement(*elements[item.ElementIndex]);
      // Elements are only marked here and deleted after the loop, so that the selected indexes
      // stay valid. With 1 and 3 selected, deleting 1 at once would shift the old 3 to 2.
      elements[item.ElementIndex]->MarkForDeletion();
    }
    elements.DeleteMarkedElements();
    elements.AddComponent()->Component().SetGlyphAndIndex(added);
    target->Outline().Changed();
    layer->Outline().Changed();
    layer->ClearOwnSelection();
  }
}

void TActionFontTurnElementsIntoComponent::SwapSourceLayers(TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t index = ReadInt32(aStreamIn);
  if (!fFontContainer->ValidGlyphId(index))
    throw FontException(QStringLiteral("Turn Elements into Component: glyph %1 is outside the font's %2 glyphs")
                            .arg(index)
                            .arg(fFontContainer->Count()));
  // The index goes out unchanged and the current layers are saved before the load replaces them,
  // so the output can be fed to this method again to swap back.
  WriteInt32(aStreamOut, index);
  fFontContainer->UpdateIndexes();
  TGlyphLayers& layers = fFontContainer->Items(index)->Layers();
  layers.SaveCompleteToStream(aStreamOut);
  layers.LoadCompleteFromStream(aStreamIn);
  // The selection refers to elements by index, and those elements have just been replaced.
  if (TGlyphLayerMaster* main = layers.DefaultMaster()) main->ClearOwnSelection();
}

// The source glyph gets its own elements back before the new glyph goes:
// removing a glyph that is still used as a component would change its user.
void TActionFontTurnElementsIntoComponent::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const int64_t added = aStreamIn.Position();
  const int32_t count = ReadInt32(aStreamIn);
  if (count < 0) throw FontException(QStringLiteral("Turn Elements into Component: damaged count %1").arg(count));
  // Checked before the seek, in 64 bits so that a large count cannot overflow the multiplication.
  aStreamIn.RequireRemaining(int64_t(count) * 4, "added glyphs");
  // Skips the added-glyph part to reach the source's part first. With a count of 1, that part is 8
  // bytes: the count and one index.
  aStreamIn.SetPosition(aStreamIn.Position() + int64_t(count) * 4);
  // The source's inverse is produced first but belongs second in the output, so it waits here
  // until the added-glyph record is written.
  TMemoryStream source;
  SwapSourceLayers(aStreamIn, source);
  const int64_t end = aStreamIn.Position();
  aStreamIn.SetPosition(added);
  TActionFontAddGlyphs::UndoFont(aStreamIn, aStreamOut);
  // The base undo read the earlier part of the record, so the position is put back to the end of
  // the whole record.
  aStreamIn.SetPosition(end);
  source.SetPosition(0);
  aStreamOut.CopyFrom(source, source.Size());
}

void TActionFontTurnElementsIntoComponent::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  // The new glyph has to exist again before the source layers that use it as a component are
  // loaded. This order also matches the record's layout.
  TActionFontAddGlyphs::RedoFont(aStreamIn, aStreamOut);
  SwapSourceLayers(aStreamIn, aStreamOut);
}

// ---- complete composites

QString TActionFontCompleteComposites::GetName() const {
  if (!fName.isEmpty()) return fName;
  switch (Action) {
    case TCompleteCompositesAction::ccAuto: return QStringLiteral("Complete Composites - Auto");
    case TCompleteCompositesAction::ccAnchorBased: return QStringLiteral("Complete Composites - Anchor Based");
    case TCompleteCompositesAction::ccAnchorBasedReposition:
      return QStringLiteral("Complete Composites - Anchor Based Reposition");
    case TCompleteCompositesAction::ccCompositeData: return QStringLiteral("Complete Composites - Composite Data");
  }
  return QStringLiteral("Complete Composites");
}

bool TActionFontCompleteComposites::Perform() { return fSelectedGlyphList && fSelectedGlyphList->Count() > 0; }

// The composer also gives the marks it uses their class, advance and anchors:
// every glyph the run changed is recorded, not only the selected ones.
void TActionFontCompleteComposites::PerformFont(TStream& aStream) {
  auto bytesOf = [this](int32_t aIndex) {
    TMemoryStream stream;
    fFontContainer->Items(aIndex)->SaveGlyphToStreamQM14(stream);
    return stream.Bytes();
  };
  const int32_t glyphs = fFontContainer->Count();
  std::vector<QByteArray> before(static_cast<size_t>(glyphs));
  // Which glyphs the run will touch is not known beforehand, so every glyph is serialized. The
  // comparison afterwards relies on glyph indexes staying the same during the run.
  for (int32_t i = 0; i < glyphs; ++i) before[size_t(i)] = bytesOf(i);
  std::vector<int32_t> recorded;
  std::vector<bool> listed(static_cast<size_t>(glyphs), false);
  for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
    const int32_t index = fSelectedGlyphList->GetItems(i);
    // Drops invalid and repeated indexes: a selection of 5, 5, 2 is recorded as 5, 2. This is read
    // before the run because the run replaces the selection.
    if (!fFontContainer->ValidGlyphId(index) || listed[size_t(index)]) continue;
    listed[size_t(index)] = true;
    recorded.push_back(index);
  }
  TAnchorClassList& classes = fFontContainer->FeatureSet().AnchorClasses();
  const int32_t classesBefore = classes.Count();
  TMemoryStream anchors;
  WriteInt32(anchors, classes.Count());
  WriteInt32(anchors, 0);  // the count after the run
  fFontContainer->FeatureSet().Anchors().SaveToProjectStream(anchors);

  PerformCompleteCompositesNew();

  bool changed = false;
  for (int32_t i = 0; i < glyphs; ++i) {
    const bool differs = bytesOf(i) != before[size_t(i)];
    changed = changed || differs;
    // Selected glyphs are recorded even when unchanged, others only when their bytes differ. If 2
    // is selected and the run also alters 7, the record holds 2 and 7.
    if (!listed[size_t(i)] && differs) recorded.push_back(i);
  }
  {
    TMemoryStream now;
    fFontContainer->FeatureSet().Anchors().SaveToProjectStream(now);
    // Skips the two 4-byte counts so that only the anchor data is compared.
    const QByteArray was = anchors.Bytes().mid(8);
    changed = changed || classes.Count() != classesBefore || now.Bytes() != was;
  }
  SetChangedNothing(!changed);
  WriteInt32(aStream, int32_t(recorded.size()));
  for (int32_t index : recorded) {
    WriteInt32(aStream, index);
    // The bytes from before the run are written, as these are what undo loads.
    const QByteArray& bytes = before[size_t(index)];
    aStream.WriteBuffer(bytes.constData(), bytes.size());
  }
  // Overwrites the placeholder zero, the second count at byte 4, now that the run has settled the
  // number of classes.
  anchors.SetPosition(4);
  WriteInt32(anchors, classes.Count());
  aStream.WriteBuffer(anchors.Bytes().constData(), anchors.Size());
  fFontContainer->FontSettingsChanged();
}

void TActionFontCompleteComposites::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const QString what = GetName();
  auto damaged = [&what](const QString& aDetail) {
    return FontException(QStringLiteral("%1: damaged record, %2").arg(what, aDetail));
  };
  fSelectedGlyphList->Clear();
  const int32_t count = ReadInt32(aStreamIn);
  // Each glyph takes at least 4 bytes for its index, so a count of 1000 with 200 bytes left is
  // rejected before the loop starts.
  if (count < 0 || int64_t(count) * 4 > aStreamIn.Remaining()) throw damaged(QStringLiteral("glyph count %1").arg(count));
  WriteInt32(aStreamOut, count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStreamIn);
    if (!fFontContainer->ValidGlyphId(index))
      throw damaged(QStringLiteral("glyph %1 outside the font's %2 glyphs").arg(index).arg(fFontContainer->Count()));
    WriteInt32(aStreamOut, index);
    TGlyphContainer* glyph = fFontContainer->Items(index);
    // Saving must precede loading, or the inverse record would hold the restored state instead of
    // the current one.
    glyph->SaveGlyphToStreamQM14(aStreamOut);
    glyph->LoadGlyphFromStreamQM14(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
    if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) main->ClearOwnSelection();
    // The selection is rebuilt from the record, so it also takes in glyphs that were changed
    // without being selected.
    fSelectedGlyphList->SetSelected(index, true);
  }
  UndoAnchorRecord(*fFontContainer, aStreamIn, aStreamOut, what);
  fFontContainer->FontSettingsChanged();
}

}  // namespace qm
