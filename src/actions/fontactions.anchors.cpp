/*
 * Edits anchors on helper and smart layers, the metrics of smart layers and the placement of
 * components, in a form that can be undone. A perform method writes the old state to the stream
 * before it changes anything; the matching undo method writes the current state out and then loads
 * the old one, so its output has the same layout as its input. Layers of the wrong kind are
 * skipped by the same test in both directions and write nothing, which keeps the records aligned.
 * Changes to smart layers also discard the glyph's smart interpolator. The last function only
 * looks up an authored anchor.
 */
#include "actions/fontactions.anchors.h"

#include "actions/fontactions.outline.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using D = TExpressionDestination;

// Ties the list to this font's feature set and anchor classes. It runs before a perform method
// saves or edits the list, and before an undo loads it.
void Attach(TVarAnchorSetList& aList, TFontContainer* aFont) {
  aList.SetFeatureSet(&aFont->FeatureSet(), &aFont->FeatureSet().AnchorClasses());
}

// The saved list replaces the layer's.
void ExchangeAnchors(TVarAnchorSetList& aList, TFontContainer* aFont, TStream& aStreamIn, TStream& aStreamOut) {
  // The current list must go out before Clear, or the opposite step would have nothing to restore.
  // The Clear keeps the loaded sets from joining the present ones.
  aList.SaveToProjectStream(aStreamOut);
  aList.Clear();
  Attach(aList, aFont);
  aList.LoadFromStreamQM14(aStreamIn);
}

// Answers null for a layer that is not a design helper, and the callers then leave without
// touching the streams.
TVarAnchorSetList* HelperAnchors(TGlyphLayerNew* aLayer) {
  return dynamic_cast<TGlyphLayerDesignHelper*>(aLayer) ? aLayer->GetAnchors() : nullptr;
}

// Answers the layer only if it is a smart layer that has an anchor list, so callers may
// dereference GetAnchors() unchecked.
TGlyphLayerSmart* SmartWithAnchors(TGlyphLayerNew* aLayer) {
  auto* smart = dynamic_cast<TGlyphLayerSmart*>(aLayer);
  return smart && smart->GetAnchors() ? smart : nullptr;
}

// Also clears IsNULL, so an empty anchor counts as placed once it gets coordinates. They are
// stored in 16 bits, so callers must stay within -32768 to 32767.
void Int16Coordinates(TOTGPOSAnchor* aAnchor, int32_t aX, int32_t aY) {
  aAnchor->IsNULL = false;
  aAnchor->XCoord = int16_t(aX);
  aAnchor->YCoord = int16_t(aY);
}

// Walks from class to anchor set, to the master's layer, to the component's anchor, and answers
// null at the first step that is missing. It only searches and creates nothing, so a failed lookup
// leaves the list as it was.
TOTGPOSAnchor* MasterAnchor(TVarAnchorSetList& aList, TFontContainer* aFont, int32_t aClass, bool aMark,
                            int32_t aComponent, const TBaseLayer* aMaster) {
  TAnchorClass* anchorClass = aFont->FeatureSet().AnchorClasses().FindClassByIndex(aClass);
  if (!anchorClass) return nullptr;
  TVarAnchorSet* set = aList.FindAnchorSet(anchorClass, aMark);
  if (!set) return nullptr;
  TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(aMaster);
  return layer ? layer->Anchors().FindAnchor(aComponent) : nullptr;
}

// The interpolator is dropped because it was built from the smart layers' former state. The
// outline is told of the change even when the layer's glyph is not a glyph container.
void SmartChanged(TGlyphLayerNew* aLayer) {
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) {
    glyph->Layers().InvalidateSmartInterpolator();
    glyph->AnchorsChanged();
  }
  aLayer->Outline().Changed();
}

}  // namespace

// ---- TActionHelperAnchorModify

void TActionHelperAnchorModify::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TVarAnchorSetList* list = HelperAnchors(aLayer);
  if (!list) return;
  Attach(*list, fFontContainer);
  // The whole list is saved, whatever the operation, so undo need not know which one ran. It is
  // written even if no anchor turns out to change, since UndoLayer will read it.
  list->SaveToProjectStream(aStream);
  // A helper layer belongs to one master.
  TFontMaster* master = const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(aLayer->BaseLayer()));
  TAnchorSelection& selection = aLayer->GlyphAnchorSelection();
  switch (Operation) {
    case THelperAnchorOperation::haoModify:
      // Sets an absolute position on an anchor that already exists; a missing one is not created.
      if (TOTGPOSAnchor* anchor = MasterAnchor(*list, fFontContainer, AnchorClassIndex, Mark, ComponentIndex, master))
        Int16Coordinates(anchor, NewX, NewY);
      break;
    case THelperAnchorOperation::haoMoveAll:
      for (const TAnchorSelectionItem& item : selection) {
        TOTGPOSAnchor* anchor =
            MasterAnchor(*list, fFontContainer, item.AnchorClassIndex, item.Mark, item.ComponentIndex, master);
        // Moves by a difference: an anchor at (250, 700) with DiffX 10 and DiffY -20 goes to (260,
        // 680). Anchors that are not valid are passed over, since Int16Coordinates would clear
        // their IsNULL.
        if (anchor && anchor->IsValid()) Int16Coordinates(anchor, anchor->XCoord + DiffX, anchor->YCoord + DiffY);
      }
      break;
    case THelperAnchorOperation::haoAdd: {
      // The new anchor is stored under a master, so a layer whose base layer is not a font master
      // gets none. The break comes before ForceClass, so no class is asked for either.
      if (!master) break;
      // The class is given by name here, while the other operations find it by index. The results
      // of the Force calls are used without a null test, so they must answer an object.
      TAnchorClass* anchorClass = fFontContainer->FeatureSet().AnchorClasses().ForceClass(AnchorClassName);
      TVarAnchorSet* set = list->ForceAnchorSet(anchorClass, Mark);
      TOTGPOSAnchor* anchor = set->AnchorsLayers().ForceMaster(master)->Anchors().ForceAnchor(ComponentIndex);
      Int16Coordinates(anchor, NewX, NewY);
      break;
    }
    case THelperAnchorOperation::haoDelete:
      for (const TAnchorSelectionItem& item : selection) {
        TAnchorClass* anchorClass = fFontContainer->FeatureSet().AnchorClasses().FindClassByIndex(item.AnchorClassIndex);
        // A selected item whose class, set or master layer is not found is skipped, and the rest
        // are still deleted.
        TVarAnchorSet* set = anchorClass ? list->FindAnchorSet(anchorClass, item.Mark) : nullptr;
        TVarAnchorLayerPrimary* layer = set ? set->AnchorsLayers().FindByLayer(master) : nullptr;
        if (layer) layer->Anchors().DeleteAnchor(item.ComponentIndex);
      }
      // The items name anchors that are now gone. The clear waits until the loop over the same
      // selection has ended.
      selection.Clear();
      break;
  }
  aLayer->Outline().Changed();
}

void TActionHelperAnchorModify::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TVarAnchorSetList* list = HelperAnchors(aLayer);
  if (!list) return;
  ExchangeAnchors(*list, fFontContainer, aStreamIn, aStreamOut);
  aLayer->Outline().Changed();
}

// ---- TActionSmartAnchorModify

TActionSmartAnchorModify::TActionSmartAnchorModify(TFontContainer* aFontContainer, TActionType aActionType,
                                                   TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget) {
  // These two action types fix the operation at construction; with others Operation keeps its
  // initial value until the caller sets it.
  if (aActionType == TActionType::atOutlineAddSmartAnchor) Operation = TSmartAnchorOperation::saoAdd;
  if (aActionType == TActionType::atOutlineDeleteSmartAnchor) Operation = TSmartAnchorOperation::saoDelete;
}

void TActionSmartAnchorModify::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TGlyphLayerSmart* smart = SmartWithAnchors(aLayer);
  if (!smart) return;
  TVarAnchorSetList& list = *smart->GetAnchors();
  Attach(list, fFontContainer);
  // Saved before the switch, so a case that breaks off early, such as an unknown class, still
  // leaves a record for UndoLayer.
  list.SaveToProjectStream(aStream);
  TAnchorClassList& classes = fFontContainer->FeatureSet().AnchorClasses();
  TAnchorSelection& selection = aLayer->GlyphAnchorSelection();
  switch (Operation) {
    case TSmartAnchorOperation::saoModify: {
      TAnchorClass* anchorClass = classes.FindClassByIndex(AnchorClassIndex);
      TVarAnchorSet* set = anchorClass ? list.FindAnchorSet(anchorClass, Mark) : nullptr;
      // Works on the set's default master layer, where the helper action looks for the master that
      // its layer belongs to.
      TVarAnchorLayerPrimary* layer = set ? set->AnchorsLayers().DefaultMaster() : nullptr;
      if (TOTGPOSAnchor* anchor = layer ? layer->Anchors().FindAnchor(ComponentIndex) : nullptr)
        Int16Coordinates(anchor, NewX, NewY);
      break;
    }
    case TSmartAnchorOperation::saoAdd: {
      TAnchorClass* anchorClass = classes.FindClassByIndex(AnchorClassIndex);
      // The class must already exist: an unknown index adds nothing and leaves the selection
      // alone.
      if (!anchorClass) break;
      // A smart layer without a master of its own stores the anchor under the font's default
      // master.
      TFontMaster* master = smart->Master() ? smart->Master() : fFontContainer->FontMasters().DefaultMaster();
      TVarAnchorSet* set = list.ForceAnchorSet(anchorClass, Mark);
      Int16Coordinates(set->AnchorsLayers().ForceMaster(master)->Anchors().ForceAnchor(ComponentIndex), NewX, NewY);
      // The new anchor becomes the only one selected.
      selection.Clear();
      selection.AddSelection(AnchorClassIndex, Mark, ComponentIndex);
      break;
    }
    case TSmartAnchorOperation::saoDelete: {
      for (const TAnchorSelectionItem& item : selection) {
        TAnchorClass* anchorClass = classes.FindClassByIndex(item.AnchorClassIndex);
        TVarAnchorSet* set = anchorClass ? list.FindAnchorSet(anchorClass, item.Mark) : nullptr;
        TVarAnchorLayerPrimary* layer = set ? set->AnchorsLayers().DefaultMaster() : nullptr;
        if (!layer) continue;
        layer->Anchors().DeleteAnchor(item.ComponentIndex);
        // A set goes once its last existing anchor is deleted. With components 0 and 1 of one set
        // selected, the first deletion keeps the set and the second removes it. The layer pointer
        // must not be used after that; the next item looks up its set afresh.
        if (!layer->Anchors().ContainsExistingAnchors()) list.Remove(set);
      }
      selection.Clear();
      break;
    }
  }
  SmartChanged(aLayer);
}

void TActionSmartAnchorModify::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TGlyphLayerSmart* smart = SmartWithAnchors(aLayer);
  if (!smart) return;
  ExchangeAnchors(*smart->GetAnchors(), fFontContainer, aStreamIn, aStreamOut);
  SmartChanged(aLayer);
}

// ---- TActionSmartLayerMetric

QString TActionSmartLayerMetric::GetName() const {
  // A name given to the action wins over the one derived from the property.
  if (!fName.isEmpty()) return fName;
  switch (GlyphProperty) {
    case TGlyphProperty::gpLSB: return QStringLiteral("Set Smart Layer Left Side-bearing");
    case TGlyphProperty::gpRSB: return QStringLiteral("Set Smart Layer Right Side-bearing");
    case TGlyphProperty::gpAW: return QStringLiteral("Set Smart Layer Advance Width");
    case TGlyphProperty::gpTSB: return QStringLiteral("Set Smart Layer Top Side-bearing");
    case TGlyphProperty::gpBSB: return QStringLiteral("Set Smart Layer Bottom Side-bearing");
    case TGlyphProperty::gpAH: return QStringLiteral("Set Smart Layer Advance Height");
    default: return QStringLiteral("Set Smart Layer Metrics");
  }
}

void TActionSmartLayerMetric::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  if (!dynamic_cast<TGlyphLayerSmart*>(aLayer)) return;
  TOutlineMetrics& m = aLayer->Metrics();
  // The complete metrics are saved, not just the property to be set, because setting one value can
  // change others. An unhandled property changes nothing but still has its record.
  m.SaveToStreamQM14(aStream);
  const auto value = TExpressionTarget::etValue;
  switch (GlyphProperty) {
    case TGlyphProperty::gpLSB:
      // The target is switched to a plain value before the number is set; the other cases keep
      // this order too.
      m.SetTarget(D::edLSB, value);
      m.SetLSBValueQM14(ValueInt);
      break;
    case TGlyphProperty::gpRSB:
      // The right side-bearing and the advance width depend on each other, so both become plain
      // values. With a left side-bearing of 50 and an outline 400 wide, a right one of 70 goes
      // with a width of 520.
      m.SetTarget(D::edRSB, value);
      m.SetTarget(D::edAW, value);
      m.SetRSBValueQM14(ValueInt);
      break;
    case TGlyphProperty::gpAW:
      // The same pair as for the right side-bearing, this time led by the width.
      m.SetTarget(D::edRSB, value);
      m.SetTarget(D::edAW, value);
      m.InitAW(ValueInt);
      break;
    case TGlyphProperty::gpTSB:
      m.SetTarget(D::edTSB, value);
      m.SetTSBValueQM14(ValueInt);
      break;
    case TGlyphProperty::gpBSB:
      m.SetTarget(D::edBSB, value);
      m.SetBSBValueQM14(ValueInt);
      break;
    case TGlyphProperty::gpAH:
      m.SetTarget(D::edAH, value);
      m.InitAH(ValueInt);
      break;
    default:
      break;
  }
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) glyph->Layers().InvalidateSmartInterpolator();
  aLayer->Outline().Changed();
}

void TActionSmartLayerMetric::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  if (!dynamic_cast<TGlyphLayerSmart*>(aLayer)) return;
  // The current metrics go out before the load overwrites them.
  aLayer->Metrics().SaveToStreamQM14(aStreamOut);
  aLayer->Metrics().LoadFromStreamQM14(aStreamIn, 24);
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) glyph->Layers().InvalidateSmartInterpolator();
  aLayer->Outline().Changed();
}

// ---- TActionMemberPlacement

void TActionMemberPlacement::SaveHeaderToStream(TStream& aStream) {
  // The element indexes are stored once here, and the layer records hold only placements in the
  // same order. The header must therefore be loaded before a layer is undone.
  WriteInt32(aStream, int32_t(fElementIndices.size()));
  for (int32_t index : fElementIndices) WriteInt32(aStream, index);
}

void TActionMemberPlacement::LoadHeaderFromStream(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Set Member Placement: damaged element count %1").arg(count));
  // Four bytes per index, multiplied in 64 bits so a large count cannot overflow. The old list is
  // dropped only after this check has passed.
  aStream.RequireRemaining(int64_t(count) * 4, "member placement elements");
  fElementIndices.clear();
  for (int32_t i = 0; i < count; ++i) fElementIndices.push_back(ReadInt32(aStream));
}

namespace {

// Answers null for an index outside the layer's elements, which can happen because one index list
// is applied to several layers.
TOutlineComponent* ComponentAt(TGlyphLayerNew* aLayer, int32_t aIndex) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  if (aIndex < 0 || aIndex >= elements.Count()) return nullptr;
  return elements[aIndex]->AsComponent();
}

}  // namespace

void TActionMemberPlacement::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  for (int32_t index : fElementIndices) {
    if (TOutlineComponent* component = ComponentAt(aLayer, index)) {
      WriteInt32(aStream, int32_t(component->Component().Placement()));
      component->Component().SetPlacement(Placement);
    } else {
      // Fills the slot of an index without a component, so each layer writes exactly one number
      // per index. For indexes 0, 2 and 5 on a layer of three components, the record is two
      // placements and -1.
      WriteInt32(aStream, -1);
    }
  }
  aLayer->Outline().Changed();
}

void TActionMemberPlacement::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  // Checked before the first change, so a record that is too short leaves the layer untouched.
  // Three indexes need 12 bytes.
  aStreamIn.RequireRemaining(int64_t(fElementIndices.size()) * 4, "member placements");
  for (int32_t index : fElementIndices) {
    // Read even when the element is no component, or the following values would go to the wrong
    // elements.
    const int32_t value = ReadInt32(aStreamIn);
    if (TOutlineComponent* component = ComponentAt(aLayer, index)) {
      WriteInt32(aStreamOut, int32_t(component->Component().Placement()));
      // A negative value means that no placement was recorded here, so the component keeps its
      // own.
      if (value >= 0)
        component->Component().SetPlacement(CheckedEnum<TMemberPlacement>(value, QStringLiteral("member placement")));
    } else {
      // Passes the number on unchanged, so the opposite step gets back what this one could not
      // apply.
      WriteInt32(aStreamOut, value);
    }
  }
  aLayer->Outline().Changed();
}

bool TActionMemberPlacement::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // Across layers the same elements change on every master layer.
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  // The layer records carry no layer identity and are matched by position, so the count is what
  // UndoGlyph can check them by.
  WriteInt32(aStream, int32_t(masters.size()));
  for (TGlyphLayerNew* layer : masters) PerformLayer(layer, aStream);
  return true;
}

void TActionMemberPlacement::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  const int32_t count = ReadInt32(aStreamIn);
  // With a different number of master layers the placements would land on the wrong ones. This
  // raises before anything is written or changed.
  if (count != int32_t(masters.size()))
    throw FontException(QStringLiteral("Set Member Placement: glyph %1 (%2) has %3 master layers, the step %4")
                            .arg(aGlyph->GlyphIndex())
                            .arg(aGlyph->Name())
                            .arg(masters.size())
                            .arg(count));
  WriteInt32(aStreamOut, count);
  for (TGlyphLayerNew* layer : masters) UndoLayer(layer, aStreamIn, aStreamOut);
}

// ---- authored anchors

TOTGPOSAnchor* LayerAuthoredAnchor(TFontContainer* aFontContainer, TBaseGlyphLayer* aLayer, int32_t aAnchorClassId,
                                   bool aMark, int32_t aComponentIndex) {
  // A missing font or layer answers null. The glyph is taken from the layer, so the two passed on
  // belong together.
  if (!aFontContainer || !aLayer) return nullptr;
  return aFontContainer->FeatureSet().Anchors().AuthoredAnchor(aLayer->Glyph(), aLayer, aAnchorClassId, aMark,
                                                               aComponentIndex);
}

}  // namespace qm
