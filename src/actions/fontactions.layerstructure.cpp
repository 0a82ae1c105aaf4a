/*
 * Applies an edit to one glyph's layers or smart axes and writes a record from which the edit can
 * be reversed. PerformFont writes the record first and then calls ApplyChange, since the change
 * overwrites or destroys what the record must hold. UndoFont reads such a record and writes the
 * opposite one, so the same method steps in either direction. The smart state also covers
 * components in other glyphs that place the edited one, because their coordinate lists follow its
 * axes. Save and load routines come in pairs that must keep the same order of fields.
 */
#include "actions/fontactions.layerstructure.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

// Passed whenever smart layers are read back. The blocks written here carry no version of their
// own, so this must agree with what SaveSmartToStream writes.
constexpr int kSmartLayersVersion = 13;

// The index may come from an undo record as well as from the action's own field, so it is checked
// before the glyph is fetched.
TGlyphContainer* GlyphAt(TFontContainer* aFont, int32_t aIndex) {
  CheckListIndex(aIndex, aFont->Count());
  return aFont->Items(aIndex);
}

// The master-layer components of aOwner that place aGlyph, in layer and
// element order.
std::vector<TCompositeMember*> MembersPlacing(TGlyphContainer* aOwner, TGlyphContainer* aGlyph) {
  std::vector<TCompositeMember*> result;
  // Converted to the interface type once, so that the comparison below is between pointers of the
  // same type.
  const IMemberGlyph* target = aGlyph;
  for (const auto& layer : aOwner->Layers()) {
    // Saving and loading both go through this filter and this order; the coordinate lists are
    // matched to components by position alone.
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    for (TOutlineElement* element : layer->Outline().Elements()) {
      const TOutlineComponent* component = element->AsComponent();
      if (component && component->Component().Glyph() == target) result.push_back(&component->Component());
    }
  }
  return result;
}

// Writes one entry for each other glyph that places aGlyph. The number of entries is known only
// after the scan, so a zero is written first and overwritten at the end. If glyphs 3 and 7 place
// it, with one and two components, the block is 2, then 3, 1 and one list, then 7, 2 and two
// lists.
void SaveMemberCoordinates(TGlyphContainer* aGlyph, TStream& aStream) {
  TFontContainer* font = aGlyph->FontContainer();
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t count = 0;
  if (font) {
    for (int32_t g = 0; g < font->Count(); ++g) {
      TGlyphContainer* other = font->Items(g);
      // The glyph's own components are left out here; StaticSaveSmartState writes their
      // coordinates separately.
      if (other == aGlyph) continue;
      const std::vector<TCompositeMember*> members = MembersPlacing(other, aGlyph);
      if (members.empty()) continue;
      WriteInt32(aStream, g);
      WriteInt32(aStream, int32_t(members.size()));
      for (TCompositeMember* member : members) member->SmartCoordinates().SaveToStreamQM14(aStream);
      ++count;
    }
  }
  const int64_t end = aStream.Position();
  // Goes back to fill in the count, then returns to the end so that whatever the caller writes
  // next follows the block.
  aStream.SetPosition(countAt);
  WriteInt32(aStream, count);
  aStream.SetPosition(end);
}

// Reads the block of SaveMemberCoordinates and hands each list to the component at the same place
// in MembersPlacing's order. The layers and components of the referring glyphs must therefore
// stand as they did when the block was saved.
void LoadMemberCoordinates(TGlyphContainer* aGlyph, TStream& aStream) {
  TFontContainer* font = aGlyph->FontContainer();
  const int32_t count = ReadInt32(aStream);
  // An entry takes at least 8 bytes, its two Int32 values, so a count of 3 needs 24 bytes to
  // remain. A negative count is taken as 0 here and the loop below does not run.
  aStream.RequireRemaining(int64_t(std::max(count, 0)) * 8, "referring components");
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    const int32_t members = ReadInt32(aStream);
    if (members < 0) throw EReadError(QStringLiteral("Referring components: count %1").arg(members));
    std::vector<TCompositeMember*> targets;
    // When the index names no usable glyph, targets stays empty and the lists of this entry are
    // read without being applied.
    if (font && index >= 0 && index < font->Count() && font->Items(index) != aGlyph)
      targets = MembersPlacing(font->Items(index), aGlyph);
    // Every recorded list is read, even one without a component to take it, to keep the stream in
    // step for the next entry. With 3 lists and 2 components, the third list is read and dropped.
    for (int32_t m = 0; m < members; ++m) {
      TVarCoordinates coordinates;
      coordinates.LoadFromStreamQM14(aStream);
      if (size_t(m) < targets.size()) targets[size_t(m)]->SetSmartCoordinates(coordinates);
    }
  }
}

// Every component of another glyph placing aGlyph.
template <class F>
void ForEachMemberPlacing(TGlyphContainer* aGlyph, F aDo) {
  TFontContainer* font = aGlyph->FontContainer();
  if (!font) return;
  for (int32_t g = 0; g < font->Count(); ++g) {
    TGlyphContainer* other = font->Items(g);
    if (other == aGlyph) continue;
    // The components are collected before aDo runs. aDo may change their coordinates but must not
    // remove components, as the collected pointers would dangle.
    for (TCompositeMember* member : MembersPlacing(other, aGlyph)) aDo(*member);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Smart structure

TActionSmartStructure::TActionSmartStructure(TFontContainer* aFontContainer, TActionType aActionType,
                                             TSelectionTarget aTarget)
    : TActionBase(aFontContainer, aActionType, aTarget) {}

TActionSmartStructure::~TActionSmartStructure() = default;

void TActionSmartStructure::SetNewAxis(std::unique_ptr<TSmartAxis> aValue) { fNewAxis = std::move(aValue); }

// fNewLayer points at the owned layer, so NewLayer() answers the same way for a layer to add and a
// layer to delete.
void TActionSmartStructure::SetNewLayer(std::unique_ptr<TGlyphLayerSmart> aValue) {
  fOwnedNewLayer = std::move(aValue);
  fNewLayer = fOwnedNewLayer.get();
}

// Drops a layer handed over earlier for adding, since fNewLayer now refers to one the action does
// not own. That layer has to stay alive until the change is applied.
void TActionSmartStructure::SetLayerToDelete(TGlyphLayerSmart* aValue) {
  fOwnedNewLayer.reset();
  fNewLayer = aValue;
}

void TActionSmartStructure::SetBeforeState(std::unique_ptr<TMemoryStream> aValue) { fBeforeState = std::move(aValue); }

// The order of these four parts is the order in which LoadSmartState reads them; a part added to
// one must be added to the other at the same place.
void TActionSmartStructure::StaticSaveSmartState(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->SmartAxes().SaveToStream(aStream);
  aGlyph->Layers().SaveSmartToStream(aStream);
  aGlyph->SaveSmartCoordinatesToStream(aStream);
  SaveMemberCoordinates(aGlyph, aStream);
}

// To be called before the caller edits the glyph itself. PerformFont then records this state
// instead of the one it finds.
void TActionSmartStructure::CaptureBeforeState(TGlyphContainer* aGlyph) {
  fBeforeState = std::make_unique<TMemoryStream>();
  StaticSaveSmartState(aGlyph, *fBeforeState);
}

void TActionSmartStructure::LoadSmartState(TGlyphContainer* aGlyph, TStream& aStream) {
  TGlyphLayers& layers = aGlyph->Layers();
  // The present smart layers go first, so that the recorded ones replace them and are not added to
  // them.
  layers.DeleteSmartLayers();
  aGlyph->LoadSmartAxesFromStream(aStream);
  layers.LoadSmartFromStream(aStream, kSmartLayersVersion);
  aGlyph->LoadSmartCoordinatesFromStream(aStream);
  LoadMemberCoordinates(aGlyph, aStream);
  // Comes last, when axes, layers and coordinates are all in place, so that nothing computed from
  // the former state is kept.
  layers.InvalidateSmartInterpolator();
}

void TActionSmartStructure::PerformFont(TStream& aStream) {
  TGlyphContainer* glyph = GlyphAt(fFontContainer, fGlyphIndex);
  WriteInt32(aStream, fGlyphIndex);
  // A state captured earlier takes precedence: if the caller has already edited the glyph, saving
  // it now would record the edited state and undo would restore nothing.
  if (fBeforeState) {
    // Writing left the position at the end of the stream, so it is rewound before its whole
    // content is copied.
    fBeforeState->SetPosition(0);
    aStream.CopyFrom(*fBeforeState, fBeforeState->Size());
  } else {
    StaticSaveSmartState(glyph, aStream);
  }
  ApplyChange(glyph);
  // Done here and not in ApplyChange, so it also covers the kind for which ApplyChange does
  // nothing because the caller made the edit.
  glyph->Layers().InvalidateSmartInterpolator();
}

// Runs once per action: the axis or layer to add is moved into the glyph, and fNewLayer is cleared
// after use. Undo and redo do not come through here but exchange whole states.
void TActionSmartStructure::ApplyChange(TGlyphContainer* aGlyph) {
  TGlyphLayers& layers = aGlyph->Layers();
  TSmartAxes& axes = aGlyph->EditSmartAxes();
  switch (fChangeKind) {
    case TSmartStructureChangeKind::ssckAddAxis: {
      if (!fNewAxis) return;
      axes.Add(std::move(fNewAxis));
      const int axisCount = axes.Count();
      // Each smart layer gets 0.0 on the new axis, so its place on the existing axes is unchanged:
      // with two axes, a tuple of (1) becomes (1, 0).
      for (const auto& layer : layers) {
        auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get());
        if (!smart) continue;
        while (smart->SmartTuple().Count() < axisCount) smart->SmartTuple().Add(0.0);
        smart->SetName(QString());
      }
      // Components placing this glyph get the default value of each axis they lack. Count() grows
      // with every Add and so names the next axis: a list of 1 value with 3 axes takes the
      // defaults of axes 1 and 2.
      ForEachMemberPlacing(aGlyph, [&axes, axisCount](TCompositeMember& aMember) {
        TVarCoordinates coordinates;
        coordinates.Assign(aMember.SmartCoordinates());
        while (coordinates.Count() < axisCount) coordinates.Add(float(axes.Items(coordinates.Count())->DefaultValue));
        aMember.SetSmartCoordinates(coordinates);
      });
      break;
    }
    case TSmartStructureChangeKind::ssckDeleteAxis: {
      const int axis = fAxisIndex;
      CheckListIndex(axis, axes.Count());
      // Runs backwards because deleting a layer shifts the ones after it.
      for (int i = layers.Count() - 1; i >= 0; --i) {
        auto* smart = dynamic_cast<TGlyphLayerSmart*>(layers.Items(i));
        if (!smart) continue;
        // A layer with a value other than zero on the axis depends on it and is deleted; the
        // others only lose that entry. When axis 1 goes, a layer at (0, 1) is removed and one at
        // (1, 0) becomes (1). The tolerance lets rounding residue count as zero.
        if (axis < smart->SmartTuple().Count() && std::fabs(smart->SmartTuple().Items(axis)) > 1e-12) {
          layers.Delete(i);
          continue;
        }
        if (axis < smart->SmartTuple().Count()) smart->SmartTuple().Delete(axis);
        // Checked apart from the tuple, as the two lists may differ in length.
        if (axis < smart->SmartCoordinates().Count()) smart->SmartCoordinates().Delete(axis);
      }
      axes.Delete(axis);
      ForEachMemberPlacing(aGlyph, [axis](TCompositeMember& aMember) {
        // A list too short to reach the axis holds no value for it and stays as it is.
        if (axis >= aMember.SmartCoordinates().Count()) return;
        TVarCoordinates coordinates;
        coordinates.Assign(aMember.SmartCoordinates());
        coordinates.Delete(axis);
        aMember.SetSmartCoordinates(coordinates);
      });
      break;
    }
    case TSmartStructureChangeKind::ssckAddLayer:
      if (fOwnedNewLayer) layers.Add(std::move(fOwnedNewLayer));
      // The glyph owns the layer from here on, so the action keeps no pointer to it.
      fNewLayer = nullptr;
      break;
    case TSmartStructureChangeKind::ssckDeleteLayer: {
      // The layer is looked up by pointer; with none set, or none found, the glyph keeps all its
      // layers.
      const int index = fNewLayer ? layers.IndexOf(fNewLayer) : -1;
      if (index >= 0) layers.Delete(index);
      fNewLayer = nullptr;
      break;
    }
    // The caller has already changed the properties; only the record and the invalidation in
    // PerformFont remain to be done.
    case TSmartStructureChangeKind::ssckEditProperties:
      break;
  }
}

// The glyph is taken from the record, not from fGlyphIndex. Its present state is written out
// before LoadSmartState replaces it, which gives the opposite step its record.
void TActionSmartStructure::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t index = ReadInt32(aStreamIn);
  TGlyphContainer* glyph = GlyphAt(fFontContainer, index);
  WriteInt32(aStreamOut, index);
  StaticSaveSmartState(glyph, aStreamOut);
  LoadSmartState(glyph, aStreamIn);
}

// ---------------------------------------------------------------------------
// Glyph layer structure

QString TActionGlyphLayerStructure::GetName() const {
  if (!fName.isEmpty()) return fName;
  switch (fChangeKind) {
    case TGlyphLayerStructureChangeKind::glsckAddHelperLayer: return QStringLiteral("Add Helper Layer");
    case TGlyphLayerStructureChangeKind::glsckCopyToNewHelperLayer: return QStringLiteral("Copy Foreground to New Layer");
    case TGlyphLayerStructureChangeKind::glsckCopyToHelperLayer: return QStringLiteral("Copy Foreground Here");
    case TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer: return QStringLiteral("Swap Layers");
    case TGlyphLayerStructureChangeKind::glsckClearHelperLayer: return QStringLiteral("Clear Layer");
    case TGlyphLayerStructureChangeKind::glsckRenameHelperLayer: return QStringLiteral("Rename Layer");
    case TGlyphLayerStructureChangeKind::glsckDuplicateHelperLayer: return QStringLiteral("Duplicate Helper Layer");
    case TGlyphLayerStructureChangeKind::glsckDeleteHelperLayer: return QStringLiteral("Delete Helper Layer");
  }
  return TActionBase::GetName();
}

void TActionGlyphLayerStructure::SaveHeaderToStream(TStream& aStream) { WriteUInt8(aStream, uint8_t(fChangeKind)); }

// UndoFont chooses the record's form by this kind, so it must be loaded before a stored step is
// replayed. The byte is checked before it becomes an enum value.
void TActionGlyphLayerStructure::LoadHeaderFromStream(TStream& aStream) {
  fChangeKind = CheckedEnum<TGlyphLayerStructureChangeKind>(ReadUInt8(aStream), QStringLiteral("layer structure change"));
}

// The length covers the master layers only: it is measured from behind its own 4 bytes. With the
// field at 100 and the layers ending at 354, it is 354 - 100 - 4 = 250. The helper layers follow
// uncounted.
void TActionGlyphLayerStructure::SaveLayers(TGlyphContainer* aGlyph, TStream& aStream) {
  const int64_t lengthAt = aStream.Position();
  WriteInt32(aStream, 0);
  aGlyph->Layers().SaveToUniversalStream(aStream);
  const int64_t end = aStream.Position();
  aStream.SetPosition(lengthAt);
  WriteInt32(aStream, int32_t(end - lengthAt - 4));
  aStream.SetPosition(end);
  aGlyph->Layers().SaveAuxiliaryToStream(aStream);
}

void TActionGlyphLayerStructure::LoadLayers(TGlyphContainer* aGlyph, TStream& aStream) {
  TGlyphLayers& layers = aGlyph->Layers();
  const int32_t length = ReadInt32(aStream);
  if (length < 0) throw EReadError(QStringLiteral("Layers block: length %1").arg(length));
  aStream.RequireRemaining(length, "layers block");
  const int64_t start = aStream.Position();
  // Reading the master layers drops every other layer; the smart layers are
  // not part of this structure and are put back as they were.
  TMemoryStream smart;
  layers.SaveSmartToStream(smart);
  {
    // The master layers are read from a stream of their own, which ends where their block ends, so
    // that their reader cannot run into the helper layers.
    TMemoryStream block;
    block.CopyFrom(aStream, length);
    block.SetPosition(0);
    layers.LoadFromUniversalStream(block, true, 1.0,
                                   {TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpOutline,
                                    TGlyphPropertyFlag::gpBackground},
                                   {});
  }
  aStream.SetPosition(start + length);
  layers.LoadAuxiliaryFromStream(aStream, TGlyphLayers::kLayerVersion, TGlyphLayers::kContainerVersion);
  // Clears the smart layers before the saved ones are read, so that none can appear twice.
  layers.DeleteSmartLayers();
  smart.SetPosition(0);
  layers.LoadSmartFromStream(smart, kSmartLayersVersion);
}

void TActionGlyphLayerStructure::PerformFont(TStream& aStream) {
  TGlyphContainer* glyph = GlyphAt(fFontContainer, fGlyphIndex);
  WriteInt32(aStream, fGlyphIndex);
  // Swapping is its own inverse, so the helper index is enough to undo it; the other kinds need
  // the layers as they were.
  if (fChangeKind == TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer)
    WriteInt32(aStream, fHelperIndex);
  else
    SaveLayers(glyph, aStream);
  // A helper index naming no helper layer, a missing master, a name it has
  // already or an empty layer cleared: the layers undo would restore are
  // unchanged, no step.
  TMemoryStream before;
  // Saved separately from the record, because a swap's record holds no layers to compare with.
  SaveLayers(glyph, before);
  ApplyChange(glyph);
  TMemoryStream after;
  SaveLayers(glyph, after);
  SetChangedNothing(after.Bytes() == before.Bytes());
}

void TActionGlyphLayerStructure::ApplyChange(TGlyphContainer* aGlyph) {
  TGlyphLayers& layers = aGlyph->Layers();
  TGlyphLayerDesignHelper* helper = nullptr;
  // An index outside the list, or one naming another kind of layer, leaves helper null, and
  // helperMaster with it. The cases below then change nothing.
  if (fHelperIndex >= 0 && fHelperIndex < layers.Count())
    helper = dynamic_cast<TGlyphLayerDesignHelper*>(layers.Items(fHelperIndex));
  TGlyphLayerMaster* helperMaster = helper ? layers.FindByMaster(helper->MasterRef()) : nullptr;
  switch (fChangeKind) {
    case TGlyphLayerStructureChangeKind::glsckAddHelperLayer: {
      if (!fFontMaster) return;
      // Without a given name the helper is numbered by how many the master has: after two helpers
      // comes "Helper 3".
      QString name = fHelperName;
      if (name.isEmpty())
        name = QStringLiteral("Helper %1").arg(int(layers.FindHelpers(fFontMaster).size()) + 1);
      layers.AddHelper(fFontMaster, name);
      break;
    }
    case TGlyphLayerStructureChangeKind::glsckCopyToNewHelperLayer: {
      TGlyphLayerMaster* master = fFontMaster ? layers.FindByMaster(fFontMaster) : nullptr;
      if (!master) return;
      TGlyphLayerDesignHelper* added =
          layers.AddHelper(fFontMaster, fHelperName.isEmpty() ? QStringLiteral("Background") : fHelperName);
      added->Outline().Assign(master->Outline());
      master->CopyMainAnchorsToHelperLayer(added, true);
      break;
    }
    case TGlyphLayerStructureChangeKind::glsckCopyToHelperLayer:
      if (!helperMaster) return;
      helper->Outline().Assign(helperMaster->Outline());
      helperMaster->CopyMainAnchorsToHelperLayer(helper, true);
      break;
    case TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer:
      if (!helperMaster) return;
    {
      // Through a copy: the outline objects stay with their layers, whose
      // metrics measure them.
      TMemoryStream saved;
      // The master's outline goes into the stream, the helper's into the master, and the stream
      // into the helper. The anchors are exchanged separately below.
      helperMaster->SaveOutlineToStream(saved);
      helperMaster->Outline().Assign(helper->Outline());
      saved.SetPosition(0);
      helper->LoadOutlineFromStream(saved, TGlyphLayers::kLayerVersion);
    }
      helperMaster->SwapMainAnchorsWithHelperLayer(helper);
      // The selection was made on the outline that has just been replaced.
      helperMaster->Selection().Clear();
      helperMaster->OutlineChanged(this);
      break;
    case TGlyphLayerStructureChangeKind::glsckClearHelperLayer:
      if (helper) helper->Outline().Clear();
      break;
    case TGlyphLayerStructureChangeKind::glsckRenameHelperLayer:
      if (helper) helper->SetName(fHelperName);
      break;
    case TGlyphLayerStructureChangeKind::glsckDuplicateHelperLayer: {
      if (!helper) return;
      // AddHelper is given only the master and the name; everything else is copied one by one
      // below. A further helper property has to be added here to be duplicated too.
      TGlyphLayerDesignHelper* copy = layers.AddHelper(
          helper->MasterRef(), fHelperName.isEmpty() ? helper->Name() + QStringLiteral(" copy") : fHelperName);
      copy->Outline().Assign(helper->Outline());
      copy->Metrics().Assign(helper->Metrics());
      copy->SetLayerVisible(helper->LayerVisible());
      copy->SetLayerLocked(helper->LayerLocked());
      copy->SetLayerColor(helper->LayerColor());
      copy->SetLayerOpacity(helper->LayerOpacity());
      copy->GetAnchors()->Assign(*helper->GetAnchors());
      break;
    }
    case TGlyphLayerStructureChangeKind::glsckDeleteHelperLayer:
      // A non-null helper implies that fHelperIndex was in range.
      if (helper) layers.Delete(fHelperIndex);
      break;
  }
}

void TActionGlyphLayerStructure::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t index = ReadInt32(aStreamIn);
  TGlyphContainer* glyph = GlyphAt(fFontContainer, index);
  WriteInt32(aStreamOut, index);
  if (fChangeKind == TGlyphLayerStructureChangeKind::glsckSwapWithHelperLayer) {
    const int32_t helper = ReadInt32(aStreamIn);
    WriteInt32(aStreamOut, helper);
    // ApplyChange finds the helper through fHelperIndex, and the step header holds only the change
    // kind, so the fields are filled from the record before the swap is repeated.
    fGlyphIndex = index;
    fHelperIndex = helper;
    ApplyChange(glyph);
    return;
  }
  // Has to precede LoadLayers, which replaces the layers this record is to hold.
  SaveLayers(glyph, aStreamOut);
  LoadLayers(glyph, aStreamIn);
}

}  // namespace qm
