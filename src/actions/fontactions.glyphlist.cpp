/*
 * Deletes the selected glyphs from a font as one undoable step. The perform pass writes a record
 * of four offsets and four sections (selection, glyphs, dependants, font-wide data), marks the
 * glyphs, and removes them only once everything that relies on the marks has been saved. Undo
 * reinserts the glyphs at their old indexes and then reads the sections back in the same order.
 * For redo it passes on just the selection, from which the perform pass builds a new record.
 */
#include "actions/fontactions.glyphlist.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"

namespace qm {

namespace {

// Offsets count from the start of the record, and its header of four int32 values takes 16 bytes,
// so a smaller offset would point into the header. With a record at 100, offset 16 gives position
// 116. An offset that lands exactly on the end of the stream is accepted.
int64_t CheckedOffset(TStream& aStream, int64_t aRecord, int32_t aOffset, const char* aWhat) {
  if (aOffset < 16 || aRecord + aOffset > aStream.Size())
    throw EReadError(QStringLiteral("Delete record: %1 offset %2 outside the record at %3")
                         .arg(QLatin1String(aWhat))
                         .arg(aOffset)
                         .arg(aRecord));
  return aRecord + aOffset;
}

}  // namespace

// PerformFont uses the list without a null check of its own, so this test has to come first.
bool TActionFontDeleteGlyphs::Perform() { return fSelectedGlyphList && fSelectedGlyphList->Count() > 0; }

void TActionFontDeleteGlyphs::PerformFont(TStream& aStream) {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList& selection = *fSelectedGlyphList;
  // Every index is checked before anything is marked.
  for (int32_t i = 0; i < selection.Count(); ++i) CheckListIndex(selection.GetItems(i), font.Count());

  // The header is written as zeros, and each offset is patched in when its section begins.
  const int64_t record = aStream.Position();
  for (int i = 0; i < 4; ++i) WriteInt32(aStream, 0);
  PatchInt32(aStream, record, int32_t(aStream.Position() - record));
  selection.SaveToStream(aStream);

  PatchInt32(aStream, record + 4, int32_t(aStream.Position() - record));
  for (int32_t i = 0; i < selection.Count(); ++i) {
    TGlyphContainer* glyph = font.Items(selection.GetItems(i));
    // Marking must leave the indexes unchanged, because later turns of this loop still look glyphs
    // up by their old positions.
    glyph->MarkForDeletion();
    glyph->SaveGlyphToStreamQM14(aStream);
    glyph->Layers().SaveAuxiliaryToStream(aStream);
    glyph->SaveBackgroundAnchorsToUndoStream(aStream);
  }

  // The glyphs whose components or decorations place a leaving glyph keep
  // their look as outlines; the record holds their layers from before, all
  // of them (helpers and smart layers are decomposed too).
  PatchInt32(aStream, record + 8, int32_t(aStream.Position() - record));
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t dependants = 0;
  for (TGlyphContainer* glyph : font) {
    if (glyph->HasState(TGlyphContainerState::gsDeletePending)) continue;
    TGlyphLayers& layers = glyph->Layers();
    // Both questions are asked before either decomposition changes the layers, and one saved copy
    // serves both.
    const bool components = layers.HasComponentsMarkedForDeletion();
    const bool decorations = layers.HasDecorationsMarkedForDeletion();
    if (!components && !decorations) continue;
    WriteInt32(aStream, glyph->GlyphIndex());
    const int64_t lengthAt = aStream.Position();
    WriteInt32(aStream, 0);
    layers.SaveCompleteToStream(aStream);
    // The length leaves out its own four bytes: with lengthAt at 200 and the stream now at 504, it
    // is 300.
    PatchInt32(aStream, lengthAt, int32_t(aStream.Position() - lengthAt - 4));
    if (components) layers.DecomposedComponentsMarkedForDeletion();
    if (decorations) layers.DecomposeDecorationsMarkedForDeletion();
    ++dependants;
  }
  PatchInt32(aStream, countAt, dependants);

  PatchInt32(aStream, record + 12, int32_t(aStream.Position() - record));
  font.SaveCharactersMarkedForDeletion(aStream);
  font.SaveOTLFMarkedForDeletion(aStream);
  font.SaveUVSMarkedForDeletion(aStream);
  font.FeatureSet().Anchors().SaveToProjectStream(aStream);

  // Colour members are kept by glyph: none may outlive its glyph. The
  // command refuses a deletion that takes members from a kept colour glyph.
  font.RemoveDeletedGlyphsFromColor();
  // The saves above work from the marks, so they must run before the marked glyphs go.
  font.PrepareForGlyphDeletion();
  font.DeleteMarkedGlyphs();
  // The indexes in the selection refer to the font as it was before the deletion.
  selection.Clear();
  font.FontSettingsChanged();
}

void TActionFontDeleteGlyphs::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList& selection = *fSelectedGlyphList;
  const int64_t record = aStreamIn.Position();
  aStreamIn.RequireRemaining(16, "delete record header");
  int32_t offsets[4];
  for (int32_t& offset : offsets) offset = ReadInt32(aStreamIn);
  aStreamIn.SetPosition(CheckedOffset(aStreamIn, record, offsets[0], "selection"));
  selection.LoadFromStream(aStreamIn);
  selection.SaveToStream(aStreamOut);

  // Ascending indexes: each glyph returns to its old place.
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const int32_t index = selection.GetItems(i);
    // An index equal to the count appends. If glyphs 1 and 4 of five were deleted, three remain;
    // inserting at 1 makes four, and then 4 is the end.
    if (index < 0 || index > font.Count())
      throw EReadError(QStringLiteral("Delete record: glyph index %1 outside the font's %2 glyphs")
                           .arg(index)
                           .arg(font.Count()));
    font.InsertGlyph(index);
  }
  font.UpdateIndexes();
  aStreamIn.SetPosition(CheckedOffset(aStreamIn, record, offsets[1], "glyphs"));
  // Contents are loaded in a second pass, since the saved indexes fit only when every slot is
  // back.
  for (int32_t i = 0; i < selection.Count(); ++i) {
    TGlyphContainer* glyph = font.Items(selection.GetItems(i));
    glyph->LoadGlyphFromStreamQM14(aStreamIn, TGlyphContainer::kGlyphRecordVersion);
    glyph->Layers().LoadAuxiliaryFromStream(aStreamIn, TGlyphLayers::kLayerVersion, TGlyphLayers::kContainerVersion);
    glyph->LoadBackgroundAnchorsFromUndoStream(aStreamIn);
  }

  aStreamIn.SetPosition(CheckedOffset(aStreamIn, record, offsets[2], "dependants"));
  const int32_t dependants = ReadInt32(aStreamIn);
  if (dependants < 0) throw EReadError(QStringLiteral("Delete record: dependant count %1").arg(dependants));
  // Each dependant needs at least 8 bytes, an index and a length, so an oversized count fails
  // before the loop starts.
  aStreamIn.RequireRemaining(int64_t(dependants) * 8, "dependants");
  for (int32_t i = 0; i < dependants; ++i) {
    const int32_t index = ReadInt32(aStreamIn);
    const int32_t length = ReadInt32(aStreamIn);
    CheckListIndex(index, font.Count());
    if (length < 0) throw EReadError(QStringLiteral("Delete record: layers length %1").arg(length));
    aStreamIn.RequireRemaining(length, "dependant layers");
    const int64_t end = aStreamIn.Position() + length;
    font.Items(index)->Layers().LoadCompleteFromStream(aStreamIn);
    // The next entry is found by the stored length, however much the loader has read.
    aStreamIn.SetPosition(end);
  }

  aStreamIn.SetPosition(CheckedOffset(aStreamIn, record, offsets[3], "characters"));
  // No lengths separate these parts, so they must be read in the order PerformFont wrote them.
  font.LoadChararactersUndo(aStreamIn);
  font.LoadKerningPairsUndo(aStreamIn);
  font.LoadUVSUndo(aStreamIn);
  // A restored glyph's anchors would join the end of the font's anchor
  // list: the list comes back as it was, in its order.
  font.FeatureSet().Anchors().LoadFromStreamQM14(aStreamIn);
  font.ForceSyncSelection();
  font.FontSettingsChanged();
}

void TActionFontDeleteGlyphs::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  fSelectedGlyphList->LoadFromStream(aStreamIn);
  PerformFont(aStreamOut);
}

}  // namespace qm
