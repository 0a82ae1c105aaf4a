/*
 * Adds, deletes, recomputes or aligns the master layers of glyphs, writing for each glyph a record
 * that undo reads back. Masters are recorded by index and looked up again on undo and redo, so the
 * records hold no pointers. The interpolate, add and delete actions share one helper between
 * perform and redo, which does the change and writes the undo record together. The compatibility
 * and kink actions store the whole glyph instead, because they may alter several layers at once.
 * In each pair, writing and reading must keep the same order.
 */
#include "actions/fontactions.masterlayers.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// The index is 64 bits wide, so any unsigned 32-bit value from a record keeps its size: 4294967295
// is refused as too large instead of turning into -1.
TFontMaster* CheckedMaster(TFontContainer& aFont, int64_t aIndex, const QString& aWhat) {
  TFontMasters& masters = aFont.FontMasters();
  if (aIndex < 0 || aIndex >= masters.Count())
    throw FontException(
        QStringLiteral("%1: master %2 is not in the font (%3 masters)").arg(aWhat).arg(aIndex).arg(masters.Count()));
  return masters.Items(int(aIndex));
}

// The ids are rebuilt first so that ItemIndex gives the master's present place in the list, which
// is what CheckedMaster looks up later.
uint32_t MasterIndex(TFontContainer& aFont, TFontMaster* aMaster) {
  aFont.FontMasters().RebuildIds();
  return uint32_t(aMaster->ItemIndex());
}

// The master the selected layer instance shows, or null at an interpolated location.
TFontMaster* SelectedMaster(TBaseLayerInstance* aInstance) {
  TBaseLayer* layer = aInstance ? aInstance->Layer() : nullptr;
  return layer && layer->IsMaster() ? dynamic_cast<TFontMaster*>(layer) : nullptr;
}

void ClearGlyphMainSelection(TGlyphContainer* aGlyph) {
  if (TGlyphLayerSelection* selection = aGlyph->MainSelection()) selection->Clear();
}

}  // namespace

// ---- interpolate

void TActionFontMastersInterpolate::InterpolateMasterLayer(TGlyphContainer* aGlyph, TStream& aStream,
                                                           TFontMaster* aMaster) {
  // Writes the master index, a flag, and the old layer if there was one. An existing layer is
  // saved before Reinterpolate overwrites it; otherwise ForceMaster creates it. Redo runs through
  // here again and so writes a fresh undo record.
  WriteUInt32(aStream, MasterIndex(*fFontContainer, aMaster));
  if (TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster)) {
    WriteBoolean(aStream, true);
    layer->SaveToStreamQM14(aStream);
    aGlyph->Layers().Reinterpolate(aMaster);
  } else {
    WriteBoolean(aStream, false);
    aGlyph->Layers().ForceMaster(aMaster, true);
  }
}

// The choice depends on the selected master alone, so either every glyph passes or none does.
bool TActionFontMastersInterpolate::IncludeGlyph(TGlyphContainer*) {
  return SelectedMaster(fSelectedLayerInstance) != nullptr;
}

bool TActionFontMastersInterpolate::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  TFontMaster* master = SelectedMaster(fSelectedLayerInstance);
  // Returns before anything is written, so a glyph left out adds no partial record.
  if (!master) return false;
  InterpolateMasterLayer(aGlyph, aStream, master);
  return true;
}

void TActionFontMastersInterpolate::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  const int64_t index = ReadUInt32(aStreamIn);
  TFontMaster* master = CheckedMaster(*fFontContainer, index, Name());
  const bool existed = ReadBoolean(aStreamIn);
  TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(master);
  // Both ways of undoing need the layer: one loads the old content into it, the other deletes it.
  if (!layer)
    throw FontException(QStringLiteral("%1: glyph %2 has no layer of master %3").arg(Name()).arg(aGlyph->Name()).arg(index));
  // Redo needs only the master index, as it computes the interpolation anew.
  WriteUInt32(aStreamOut, uint32_t(index));
  // The flag separates a layer that was overwritten, whose content follows in the stream, from one
  // the action created, which is removed.
  if (existed) {
    layer->LoadFromStreamQM14(aStreamIn, TGlyphLayers::kLayerVersion);
  } else {
    aGlyph->Layers().DeleteMaster(master);
    fFontContainer->MastersChanged();
  }
}

void TActionFontMastersInterpolate::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  InterpolateMasterLayer(aGlyph, aStreamOut, CheckedMaster(*fFontContainer, ReadUInt32(aStreamIn), Name()));
}

// ---- add a master's layer

void TActionFontMastersAddLayer::ForceMasterLayer(TGlyphContainer* aGlyph, TStream& aStream, TFontMaster* aMaster) {
  // The index is all undo needs: IncludeGlyph admits only glyphs without this layer, so there is
  // no earlier content to keep.
  WriteUInt32(aStream, MasterIndex(*fFontContainer, aMaster));
  aGlyph->Layers().ForceMaster(aMaster, true);
}

bool TActionFontMastersAddLayer::IncludeGlyph(TGlyphContainer* aGlyph) {
  // Glyphs that already have a layer for the master are passed over; otherwise undo would delete a
  // layer the action had not created.
  return FontMaster && aGlyph->Layers().IndexByLayer(FontMaster) == -1;
}

bool TActionFontMastersAddLayer::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  ForceMasterLayer(aGlyph, aStream, FontMaster);
  return true;
}

void TActionFontMastersAddLayer::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  const int64_t index = ReadUInt32(aStreamIn);
  TFontMaster* master = CheckedMaster(*fFontContainer, index, Name());
  WriteUInt32(aStreamOut, uint32_t(index));
  aGlyph->Layers().DeleteMaster(master);
  fFontContainer->MastersChanged();
}

void TActionFontMastersAddLayer::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ForceMasterLayer(aGlyph, aStreamOut, CheckedMaster(*fFontContainer, ReadUInt32(aStreamIn), Name()));
}

// ---- delete the selected master's layer

void TActionFontMastersDeleteLayer::DeleteMasterLayer(TGlyphContainer* aGlyph, TStream& aStream, int32_t aLayerIndex) {
  TGlyphLayers& layers = aGlyph->Layers();
  // On redo the layer index comes from the record, so both its range and the kind of layer it
  // names are checked before anything is written.
  if (aLayerIndex < 0 || aLayerIndex >= layers.Count())
    throw FontException(QStringLiteral("%1: glyph %2 has no layer %3").arg(Name()).arg(aGlyph->Name()).arg(aLayerIndex));
  TGlyphLayerNew* layer = layers.Items(aLayerIndex);
  if (!layer->MasterRef() || layer->LayerKind() != TGlyphLayerKind::glkMaster)
    throw FontException(
        QStringLiteral("%1: layer %2 of glyph %3 is no master layer").arg(Name()).arg(aLayerIndex).arg(aGlyph->Name()));
  // The record is master index, position, layer, then the background outline, which UndoGlyph
  // reads in a step of its own. All of it must be written before Delete removes the layer.
  WriteUInt32(aStream, MasterIndex(*fFontContainer, layer->MasterRef()));
  WriteUInt32(aStream, uint32_t(aLayerIndex));
  layer->SaveToStreamQM14(aStream);
  layer->Background()->Outline().SaveToUniversalStream(aStream);
  layers.Delete(aLayerIndex);
  fFontContainer->MastersChanged();
}

bool TActionFontMastersDeleteLayer::IncludeGlyph(TGlyphContainer* aGlyph) {
  TFontMaster* master = SelectedMaster(fSelectedLayerInstance);
  return master && aGlyph->Layers().IndexByLayer(master) >= 0;
}

bool TActionFontMastersDeleteLayer::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // Should the glyph have no such layer, the index is negative and DeleteMasterLayer throws before
  // writing.
  DeleteMasterLayer(aGlyph, aStream, aGlyph->Layers().IndexByLayer(SelectedMaster(fSelectedLayerInstance)));
  return true;
}

void TActionFontMastersDeleteLayer::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  const int64_t index = ReadUInt32(aStreamIn);
  TFontMaster* master = CheckedMaster(*fFontContainer, index, Name());
  const int64_t position = ReadUInt32(aStreamIn);
  TGlyphLayers& layers = aGlyph->Layers();
  // A position equal to the count is valid and means the end: with 4 layers, 4 is accepted and 5
  // is refused.
  if (position > layers.Count())
    throw FontException(
        QStringLiteral("%1: position %2 is beyond the %3 layers of glyph %4").arg(Name()).arg(position).arg(layers.Count()).arg(aGlyph->Name()));
  // Redo deletes by position, so the master index is not written.
  WriteUInt32(aStreamOut, uint32_t(position));
  // The layer is read on a layer of its own first, then inserted at its
  // place through the master-layer form, which carries the position.
  TMemoryStream insert;
  {
    // This layer is temporary and stands last in the list. If reading fails it is deleted again,
    // which leaves the glyph with the layers it had.
    TGlyphLayerNew* reading = layers.Add(std::make_unique<TGlyphLayerMaster>(&layers, master));
    try {
      reading->LoadFromStreamQM14(aStreamIn, TGlyphLayers::kLayerVersion);
    } catch (...) {
      layers.Delete(layers.Count() - 1);
      throw;
    }
    WriteUInt32(insert, 1);
    WriteUInt32(insert, uint32_t(position));
    WriteUInt32(insert, uint32_t(index));
    reading->SaveToStreamQM14(insert);
    // The temporary layer goes before the real one is inserted, so that the recorded position
    // applies to the list without it.
    layers.Delete(layers.Count() - 1);
  }
  insert.SetPosition(0);
  layers.LoadFromUndoStreamMasters(insert);
  // The background outline stands behind the layer in aStreamIn and can be loaded only now, when
  // the restored layer is in its place.
  layers.Items(int(position))->Background()->Outline().LoadFromUniversalStream(aStreamIn, 1);
  fFontContainer->MastersChanged();
}

void TActionFontMastersDeleteLayer::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  DeleteMasterLayer(aGlyph, aStreamOut, int32_t(ReadUInt32(aStreamIn)));
}

// ---- make compatible

bool TActionFontMastersMakeCompatible::IncludeGlyph(TGlyphContainer* aGlyph) {
  return aGlyph->Layers().AllowMakeCompatible();
}

bool TActionFontMastersMakeCompatible::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // Saves the whole glyph, since both the kink repair and the matching below may change any of its
  // master layers.
  aGlyph->SaveGlyphToStreamQM14(aStream);
  TGlyphLayers& layers = aGlyph->Layers();
  layers.FixKinks();
  TGlyphLayerMaster* main = layers.DefaultMaster();
  for (int i = 0; i < layers.Count(); ++i) {
    TGlyphLayerNew* layer = layers.Items(i);
    // The default master is the pattern for the others and is not matched to itself; layers of
    // other kinds are left alone.
    if (layer != main && layer->LayerKind() == TGlyphLayerKind::glkMaster) layer->MakeCompatible(main);
  }
  // The outlines may have changed under the selection, so it is dropped; undo does the same after
  // loading.
  ClearGlyphMainSelection(aGlyph);
  return true;
}

void TActionFontMastersMakeCompatible::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // The present glyph is written out before loading replaces it, so the opposite step has its
  // record.
  aGlyph->SaveGlyphToStreamQM14(aStreamOut);
  aGlyph->LoadGlyphFromStreamQM14(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
  ClearGlyphMainSelection(aGlyph);
}

// ---- fix kinks

void TActionFontMastersFixKinks::PrepareGlyph(TGlyphContainer* aGlyph) {
  // The glyphs are gathered here, and IncludeGlyph only looks them up. A glyph not prepared
  // beforehand is left out, even if it has kinks.
  if (aGlyph->Layers().HasRepairableKinks()) fGlyphs.insert(aGlyph);
}

bool TActionFontMastersFixKinks::IncludeGlyph(TGlyphContainer* aGlyph) { return fGlyphs.count(aGlyph) > 0; }

bool TActionFontMastersFixKinks::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // The glyph is saved before the repair, as the record must hold the outlines with their kinks.
  aGlyph->SaveGlyphToStreamQM14(aStream);
  aGlyph->Layers().FixKinks();
  return true;
}

void TActionFontMastersFixKinks::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // Same exchange as for making compatible: the present state goes out first, then the recorded
  // one is loaded.
  aGlyph->SaveGlyphToStreamQM14(aStreamOut);
  aGlyph->LoadGlyphFromStreamQM14(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
}

}  // namespace qm
