/*
 * Turns editing requests for helper layers, smart layers and reference artwork into changes of the
 * font the manager holds. The helper and smart requests fill an action object and give it to one
 * shared runner, which calls an optional hook and then the manager, so each request becomes one
 * undo step. Duplicating a smart layer builds a detached copy first and then takes the same path
 * as adding one. The two reference artwork methods use no action: they work directly on the list
 * the glyph gives out for editing, and the hook is not called for them.
 */
#include "fontmanager/truetypefontmanager.layercommands.h"

#include "actions/fontactions.elements.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "fontmanager/truetypefontmanager.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.locations.h"

namespace qm {

// The hook gets the action fully set up but before the manager runs it, so it still sees the font
// unchanged. The action is only borrowed: the caller owns it and must keep it alive until this
// returns.
void TLayerCommands::Run(TActionBase& aAction) {
  if (BeforePerform) BeforePerform(aAction);
  fManager.PerformSelectionAction(aAction);
}

// Shared by the helper requests, which differ only in the change kind and in the fields they fill.
// The glyph comes from the index given here, so the request does not depend on which glyphs are
// selected.
void TLayerCommands::LayerStructure(int32_t aGlyphIndex, TGlyphLayerStructureChangeKind aKind, TFontMaster* aMaster,
                                    int32_t aHelperIndex, const QString& aName) {
  TActionGlyphLayerStructure action(&fManager.FontContainer(), TActionType::atGlyphLayerStructure,
                                    TSelectionTarget::stFont);
  action.SetGlyphIndex(aGlyphIndex);
  action.SetChangeKind(aKind);
  action.SetFontMaster(aMaster);
  action.SetHelperIndex(aHelperIndex);
  action.SetHelperName(aName);
  Run(action);
}

// The helper does not exist yet, so its index is passed as -1 and the master tells where it
// belongs.
void TLayerCommands::ActionGlyphLayerAddHelper(int32_t aGlyphIndex, TFontMaster* aMaster, const QString& aName) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckAddHelperLayer, aMaster, -1, aName);
}

void TLayerCommands::ActionGlyphLayerCopyToNewHelper(int32_t aGlyphIndex, TFontMaster* aMaster, const QString& aName) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckCopyToNewHelperLayer, aMaster, -1, aName);
}

// An existing helper is addressed by its index alone, which is why the master stays null here and
// in the requests below.
void TLayerCommands::ActionGlyphLayerCopyToHelper(int32_t aGlyphIndex, int32_t aHelperIndex) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckCopyToHelperLayer, nullptr, aHelperIndex, {});
}

void TLayerCommands::ActionGlyphLayerSwapWithHelper(int32_t aGlyphIndex, int32_t aHelperIndex) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer, nullptr, aHelperIndex, {});
}

void TLayerCommands::ActionGlyphLayerClearHelper(int32_t aGlyphIndex, int32_t aHelperIndex) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckClearHelperLayer, nullptr, aHelperIndex, {});
}

void TLayerCommands::ActionGlyphLayerRenameHelper(int32_t aGlyphIndex, int32_t aHelperIndex, const QString& aNewName) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckRenameHelperLayer, nullptr, aHelperIndex, aNewName);
}

// The index names the source helper and the name goes to the duplicate.
void TLayerCommands::ActionGlyphLayerDuplicateHelper(int32_t aGlyphIndex, int32_t aHelperIndex, const QString& aName) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckDuplicateHelperLayer, nullptr, aHelperIndex, aName);
}

void TLayerCommands::ActionGlyphLayerDeleteHelper(int32_t aGlyphIndex, int32_t aHelperIndex) {
  LayerStructure(aGlyphIndex, TGlyphLayerStructureChangeKind::glsckDeleteHelperLayer, nullptr, aHelperIndex, {});
}

// Sets what the smart requests have in common, the caption included. The caller gets ownership so
// that it can add the data its change kind needs before running the action.
std::unique_ptr<TActionSmartStructure> TLayerCommands::Smart(int32_t aGlyphIndex, TSmartStructureChangeKind aKind,
                                                             const QString& aCaption) {
  auto action = std::make_unique<TActionSmartStructure>(&fManager.FontContainer(), TActionType::atSmartStructure,
                                                        TSelectionTarget::stFont);
  action->SetName(aCaption);
  action->SetGlyphIndex(aGlyphIndex);
  action->SetChangeKind(aKind);
  return action;
}

// The action takes the axis over, so the caller's pointer is empty afterwards.
void TLayerCommands::ActionSmartAddAxis(int32_t aGlyphIndex, std::unique_ptr<TSmartAxis> aAxis) {
  auto action = Smart(aGlyphIndex, TSmartStructureChangeKind::ssckAddAxis, QStringLiteral("Add Smart Axis"));
  action->SetNewAxis(std::move(aAxis));
  Run(*action);
}

void TLayerCommands::ActionSmartDeleteAxis(int32_t aGlyphIndex, int32_t aAxisIndex) {
  auto action = Smart(aGlyphIndex, TSmartStructureChangeKind::ssckDeleteAxis, QStringLiteral("Delete Smart Axis"));
  action->SetAxisIndex(aAxisIndex);
  Run(*action);
}

void TLayerCommands::ActionSmartAddLayer(int32_t aGlyphIndex, std::unique_ptr<TGlyphLayerSmart> aLayer) {
  auto action = Smart(aGlyphIndex, TSmartStructureChangeKind::ssckAddLayer, QStringLiteral("Add Smart Layer"));
  action->SetNewLayer(std::move(aLayer));
  Run(*action);
}

// The layer is passed as a plain pointer, not handed over, so it must still exist when the action
// runs.
void TLayerCommands::ActionSmartDeleteLayer(int32_t aGlyphIndex, TGlyphLayerSmart* aLayer) {
  auto action = Smart(aGlyphIndex, TSmartStructureChangeKind::ssckDeleteLayer, QStringLiteral("Delete Smart Layer"));
  action->SetLayerToDelete(aLayer);
  Run(*action);
}

// Unlike its neighbours this passes no new values, only a stream of state the caller prepared, and
// the action takes that stream over.
void TLayerCommands::ActionSmartEditProperties(int32_t aGlyphIndex, std::unique_ptr<TMemoryStream> aBeforeState) {
  auto action = Smart(aGlyphIndex, TSmartStructureChangeKind::ssckEditProperties, QStringLiteral("Smart Properties"));
  action->SetBeforeState(std::move(aBeforeState));
  Run(*action);
}

// Targets the active layer instead of a glyph index, so the element index counts within that
// layer.
void TLayerCommands::ActionSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates) {
  TActionOutlineSmartCoordinates action(&fManager.FontContainer(), TActionType::atOutlineSmartCoordinates,
                                        TSelectionTarget::stActiveLayer);
  action.ElementIndex = aElementIndex;
  action.NewCoordinates().Assign(aCoordinates);
  Run(action);
}

// The undo step is that of an added layer and carries its caption. A null source does nothing.
void TLayerCommands::ActionSmartDuplicateLayer(int32_t aGlyphIndex, TGlyphLayerSmart* aSourceLayer) {
  if (!aSourceLayer) return;
  TFontContainer& font = fManager.FontContainer();
  // Must come before the index is used to fetch the glyph below.
  CheckListIndex(aGlyphIndex, font.Count());
  TGlyphLayers& layers = font.Items(aGlyphIndex)->Layers();
  auto copy = std::make_unique<TGlyphLayerSmart>(&layers);
  copy->SetMaster(aSourceLayer->Master());
  // "Bold" becomes "Bold copy", and a copy of that "Bold copy copy"; the name is not compared with
  // those of other layers.
  copy->SetName(aSourceLayer->Name().isEmpty() ? QStringLiteral("Copy") : aSourceLayer->Name() + QStringLiteral(" copy"));
  copy->SmartTuple().Assign(aSourceLayer->SmartTuple());
  copy->Outline().Assign(aSourceLayer->Outline());
  copy->Metrics().Assign(aSourceLayer->Metrics());
  copy->GetAnchors()->Assign(*aSourceLayer->GetAnchors());
  ActionSmartAddLayer(aGlyphIndex, std::move(copy));
}

// The duplicate keeps the master of its source, and the glyph's list takes ownership of it at the
// end.
void TLayerCommands::ActionDuplicateReferenceArtwork(TGlyphContainer* aGlyph, TReferenceArtworkItem* aSource) {
  if (!aGlyph || !aSource) return;
  auto item = std::make_unique<TReferenceArtworkItem>(aSource->MasterRef());
  item->SetName(aSource->Name().isEmpty() ? QStringLiteral("Copy") : aSource->Name() + QStringLiteral(" copy"));
  item->SetFormat(aSource->Format());
  item->SetMatrix(aSource->Matrix());
  item->SetOpacity(aSource->Opacity());
  item->SetVisible(aSource->Visible());
  item->SetLocked(aSource->Locked());
  item->SetUseSingleColor(aSource->UseSingleColor());
  item->SetSingleColor(aSource->SingleColor());
  if (aSource->HasImage()) item->ImageData().SetBytes(aSource->ImageData().Bytes());
  aGlyph->EditReferenceArtwork().Add(std::move(item));
}

// Moves an item among those of its own master, where position 0 is the front. Example: the list
// holds A1, B1, A2, and A1 and A2 share a master. Sending A1 backward gives position 0 and target
// 1 within A1, A2, which becomes a move from index 0 to index 2 of the whole list.
void TLayerCommands::ReferenceArtworkOrder(TGlyphContainer* aGlyph, TReferenceArtworkItem* aItem,
                                           TOrderAction aOrderAction) {
  if (!aGlyph || !aItem) return;
  TReferenceArtworkItems& items = aGlyph->EditReferenceArtwork();
  const std::vector<TReferenceArtworkItem*> ofMaster = items.FindByMaster(aItem->MasterRef());
  int position = -1;
  for (size_t i = 0; i < ofMaster.size(); ++i)
    if (ofMaster[i] == aItem) position = int(i);
  // An item that is not in this glyph's list leaves the order untouched.
  if (position < 0) return;
  int target = position;
  switch (aOrderAction) {
    case TOrderAction::oaBringToFront: target = 0; break;
    case TOrderAction::oaSendToBack: target = int(ofMaster.size()) - 1; break;
    case TOrderAction::oaBringForward: target = position - 1; break;
    case TOrderAction::oaSendBackward: target = position + 1; break;
    case TOrderAction::oaUp:
    case TOrderAction::oaDown: return;
  }
  // Stops steps past either end: forward from the front gives -1, backward from the last of three
  // gives 3. An item already at the requested end gives its own position.
  if (target < 0 || target >= int(ofMaster.size()) || target == position) return;
  // Positions among one master's items differ from indexes in the whole list as soon as other
  // masters have items between them, and the move below needs the latter.
  auto indexOf = [&items](const TReferenceArtworkItem* aWanted) {
    for (int i = 0; i < items.Count(); ++i)
      if (items.Items(i) == aWanted) return i;
    return -1;
  };
  items.ChangeOrder(indexOf(aItem), indexOf(ofMaster[size_t(target)]));
}

}  // namespace qm
