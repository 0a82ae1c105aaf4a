/*
 * Saves what a transformer run changes and swaps that state with the font's current one on undo
 * and redo. During the run TTransformUndoRecorder collects the old state in separate streams,
 * which Finish joins into one step behind a header of offsets. RecordTransform stores the step as
 * an undo item, while RevertTransform plays it back at once and drops the inverse. Both ways end
 * in ReplayTransform, which writes the current state out before it loads the stored one. Blocks
 * carry few markers of their own, so writers and readers must go through masters, layers and
 * instances in the same order.
 */
#include "fontmanager/truetypefontmanager.transformstep.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layersidedata.h"
#include "outline/outlinebase.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// One Boolean byte and eight Int32 values: 1 + 8 * 4 = 33. No block can start below this offset.
constexpr int64_t kHeaderSize = 33;
constexpr int kProjectVersion = 24;

// Write and Read list the fields in the same order, and a new field has to go into both and into
// kHeaderSize. The zero defaults matter: 0 in Added or Characters means that no such block is
// stored.
struct THeader {
  bool UndoDirection = true;
  int32_t Masters = 0, Touched = 0, AddedCount = 0, Layers = 0, Added = 0, Characters = 0, SelectionApply = 0,
          SelectionOther = 0;

  void Write(TStream& aStream) const {
    WriteBoolean(aStream, UndoDirection);
    for (int32_t value : {Masters, Touched, AddedCount, Layers, Added, Characters, SelectionApply, SelectionOther})
      WriteInt32(aStream, value);
  }
  void Read(TStream& aStream) {
    UndoDirection = ReadBoolean(aStream);
    for (int32_t* value : {&Masters, &Touched, &AddedCount, &Layers, &Added, &Characters, &SelectionApply,
                           &SelectionOther})
      *value = ReadInt32(aStream);
  }
};

TFontMaster* MasterAt(TFontContainer& aFont, int32_t aIndex) {
  if (aIndex < 0 || aIndex >= aFont.FontMasters().Count())
    throw FontException(QStringLiteral("Glyph Transformer: no master %1").arg(aIndex));
  return aFont.FontMasters()[aIndex];
}

TGlyphContainer* GlyphAt(TFontContainer& aFont, int32_t aIndex) {
  if (!aFont.ValidGlyphId(aIndex)) throw FontException(QStringLiteral("Glyph Transformer: no glyph %1").arg(aIndex));
  return aFont.Items(aIndex);
}

// The glyph's master layers of the listed masters, in layer order.
std::vector<TGlyphLayerNew*> ListedLayers(TGlyphContainer* aGlyph, const std::vector<TFontMaster*>& aMasters) {
  std::vector<TGlyphLayerNew*> layers;
  for (int i = 0; i < aGlyph->Layers().Count(); ++i) {
    // Layers that are not master layers are passed over. The stream holds no count or tag per
    // layer, so a replay must find the same layers in the same order as when the state was
    // written.
    auto* master = dynamic_cast<TGlyphLayerMaster*>(aGlyph->Layers()[i]);
    if (master && std::find(aMasters.begin(), aMasters.end(), master->Master()) != aMasters.end())
      layers.push_back(master);
  }
  return layers;
}

std::vector<TFontMaster*> Masters(TFontContainer& aFont, const TIntegerList& aIndexes) {
  std::vector<TFontMaster*> masters;
  for (int32_t index : aIndexes) masters.push_back(MasterAt(aFont, index));
  return masters;
}

void WriteMasterState(TFontContainer& aFont, const std::vector<TFontMaster*>& aMasters, TStream& aStream) {
  for (TFontMaster* master : aMasters) master->SaveToUndoStream(aStream);
  // No instance count is written. The replay reads as many style names as the font has instances
  // then, so that number must not change between saving and replaying.
  for (int i = 0; i < aFont.VarInstances().Count(); ++i) aFont.VarInstances().Items(i)->StyleName.SaveToStream(aStream);
}

// The replay's layer loop reads exactly this sequence: index, attachment flag, layers with their
// tails, anchors. With aClear each outline is emptied right after it is saved; the recorder passes
// false, because the run still needs the outlines.
void WriteGlyphState(TFontContainer& aFont, TGlyphContainer* aGlyph, const std::vector<TFontMaster*>& aMasters,
                     TStream& aStream, bool aClear) {
  WriteInt32(aStream, aGlyph->GlyphIndex());
  WriteBoolean(aStream, aGlyph->AutoAttach());
  for (TGlyphLayerNew* layer : ListedLayers(aGlyph, aMasters)) {
    layer->SaveToStreamQM14(aStream);
    // Components' TrueType flags and the like; nothing for a layer without them.
    layersidedata::SaveTail(layer->Outline().Elements(), layer->GetAnchors(), aStream);
    if (aClear) layer->Outline().Clear();
  }
  aFont.FeatureSet().Anchors().SaveToUniversalStream(aStream, aGlyph);
}

// Counts from the start of the stream, so the step being written has to begin at position 0;
// Finish and ReplayTransform both empty their target first. The cast is there because the method
// is called on a const stream.
int32_t Offset(const TStream& aStream) { return int32_t(const_cast<TStream&>(aStream).Position()); }

}  // namespace

// ---- the worker's side

TTransformUndoRecorder::TTransformUndoRecorder(TFontContainer& aFont, const std::vector<int32_t>& aMasters,
                                               const TSelectedGlyphList& aSelection)
    : fFont(aFont) {
  // The indexes come first, since the master state is looked up through them. The recorder must be
  // built before the run changes anything, as masters, characters and selection are captured here.
  for (int32_t index : aMasters) fMasters.Add(index);
  WriteMasterState(fFont, Masters(fFont, fMasters), fMasterState);
  fFont.SaveCharactersToStream(fCharacters);
  aSelection.SaveToStream(fSelectionBefore);
}

void TTransformUndoRecorder::TouchGlyph(TGlyphContainer* aGlyph) {
  if (!aGlyph || fTouched.Contains(aGlyph->GlyphIndex())) return;
  // fTouched and fLayerState grow together: the n-th index belongs to the n-th block. Touching
  // glyphs 7, 3 and 7 again gives the list 7, 3 and two blocks. Indexes identify the glyphs, so
  // the order of existing glyphs must stay put during the run.
  fTouched.Add(aGlyph->GlyphIndex());
  WriteGlyphState(fFont, aGlyph, Masters(fFont, fMasters), fLayerState, false);
}

void TTransformUndoRecorder::Finish(TMemoryStream& aStep, const TSelectedGlyphList& aSelectionAfter) {
  aStep.SetSize(0);
  THeader header;
  // Reserves the header's 33 bytes, so the masters block starts at offset 33. With two masters the
  // index list takes 4 + 2 * 4 = 12 bytes, and their undo data begins at 45.
  header.Write(aStep);
  auto append = [&](TMemoryStream& aPart) {
    aPart.SetPosition(0);
    aStep.CopyFrom(aPart, aPart.Size());
  };
  header.Masters = Offset(aStep);
  fMasters.SaveToStream(aStep);
  append(fMasterState);
  header.Touched = Offset(aStep);
  fTouched.SaveToStream(aStep);
  header.Layers = Offset(aStep);
  append(fLayerState);
  // Only the count is stored. Added stays 0, because the glyphs are still in the font when undo
  // needs them, and the replay saves them before it takes them out.
  header.AddedCount = fAddedCount;
  TMemoryStream charactersNow;
  fFont.SaveCharactersToStream(charactersNow);
  if (charactersNow.Bytes() != fCharacters.Bytes()) {
    header.Characters = Offset(aStep);
    append(fCharacters);
  }
  header.SelectionApply = Offset(aStep);
  append(fSelectionBefore);
  header.SelectionOther = Offset(aStep);
  aSelectionAfter.SaveToStream(aStep);
  // Now that the offsets are known, the header overwrites the reserved bytes; the blocks behind it
  // stay as they are.
  aStep.SetPosition(0);
  header.Write(aStep);
  aStep.SetPosition(0);
}

// ---- the manager's side

void TTransformCommands::RecordTransform(TMemoryStream& aWorkerStream, const TSelectedGlyphList& aSelection) {
  fManager.UndoBeginUpdate(QStringLiteral("Glyph Transformer"));
  try {
    fManager.SelectedGlyphList().Assign(aSelection);
    // The callback holds the manager and not this object, as the undo item outlives the command
    // object.
    TTrueTypeFontManager* manager = &fManager;
    TMemoryStream& item = *fManager.UndoRedoRepeat().Add(
        [manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) { RestoreTransform(*manager, aStep); });
    aWorkerStream.SetPosition(0);
    // The run has already changed the font, so the item just receives a copy of the finished
    // image.
    item.CopyFrom(aWorkerStream, aWorkerStream.Size());
  } catch (...) {
    // The group opened above is closed on failure too, which keeps begin and end paired.
    fManager.EndUndoStep();
    throw;
  }
  fManager.EndUndoStep();
}

void TTransformCommands::RevertTransform(TMemoryStream& aWorkerStream) {
  // Receives the inverse that ReplayTransform always writes; it is dropped here, as a reverted run
  // has no redo.
  TMemoryStream scratch;
  aWorkerStream.SetPosition(0);
  fManager.BeginUpdate();
  try {
    ReplayTransform(fManager, aWorkerStream, scratch);
  } catch (...) {
    fManager.EndUpdate();
    throw;
  }
  fManager.EndUpdate();
}

void TTransformCommands::RestoreTransform(TTrueTypeFontManager& aManager, TMemoryStream& aStream) {
  TTrueTypeFontManager* manager = &aManager;
  // The inverse gets the same callback. Whether a replay undoes or redoes is decided by the flag
  // in the step's header, which flips each time.
  TMemoryStream& inverse = *aManager.UndoRedoRepeat().Add(
      [manager](TUndoRedoRepeatItem*, TMemoryStream& aStep) { RestoreTransform(*manager, aStep); });
  aStream.SetPosition(0);
  ReplayTransform(aManager, aStream, inverse);
}

void TTransformCommands::ReplayTransform(TTrueTypeFontManager& aManager, TStream& aStored, TStream& aInverse) {
  TFontContainer& font = aManager.FontContainer();
  // Offsets count from where the step starts in aStored, not from the start of the stream.
  const int64_t start = aStored.Position();
  auto seek = [&](int32_t aOffset, const char* aWhat) {
    // An offset equal to the end is accepted, since a block may be empty: in a step of 100 bytes
    // 33 to 100 pass, 32 and 101 do not.
    if (aOffset < kHeaderSize || start + aOffset > aStored.Size())
      throw FontException(QStringLiteral("Glyph Transformer: the %1 offset %2 lies outside the step").arg(aWhat).arg(aOffset));
    aStored.SetPosition(start + aOffset);
  };
  THeader stored;
  stored.Read(aStored);
  // Every block is checked before anything changes.
  auto check = [&](int32_t aOffset, const char* aWhat) {
    if (aOffset < kHeaderSize || start + aOffset > aStored.Size())
      throw FontException(QStringLiteral("Glyph Transformer: the %1 offset %2 lies outside the step").arg(aWhat).arg(aOffset));
  };
  check(stored.Masters, "masters");
  check(stored.Touched, "touched glyphs");
  check(stored.Layers, "glyph layers");
  check(stored.SelectionApply, "selection");
  check(stored.SelectionOther, "other selection");
  // The optional blocks are checked only when present, because their 0 would fail the range test.
  // Added glyphs are stored only in a redo step.
  if (stored.Characters != 0) check(stored.Characters, "characters");
  if (stored.AddedCount >= 1 && !stored.UndoDirection) check(stored.Added, "added glyphs");
  THeader inverse;
  inverse.UndoDirection = !stored.UndoDirection;
  inverse.AddedCount = stored.AddedCount;
  aInverse.SetSize(0);
  THeader().Write(aInverse);  // room for the header, written last

  // Masters: the current state out, the stored one read below.
  seek(stored.Masters, "masters");
  TIntegerList masterIndexes;
  masterIndexes.LoadFromStream(aStored);
  // Remembers where the masters' stored data begins; it is loaded further down, after the current
  // state has been written out.
  const int64_t masterState = aStored.Position();
  const std::vector<TFontMaster*> masters = Masters(font, masterIndexes);
  inverse.Masters = Offset(aInverse);
  masterIndexes.SaveToStream(aInverse);
  WriteMasterState(font, masters, aInverse);

  // Touched glyphs: their current state out, their layers cleared.
  seek(stored.Touched, "touched glyphs");
  TIntegerList touched;
  touched.LoadFromStream(aStored);
  std::vector<TGlyphContainer*> glyphs;
  // All indexes are resolved before a layer is cleared, so a bad one throws while the outlines are
  // still whole. A touched glyph must exist in both directions: on redo the appended glyphs come
  // back only later.
  for (int32_t index : touched) glyphs.push_back(GlyphAt(font, index));
  inverse.Touched = Offset(aInverse);
  touched.SaveToStream(aInverse);
  inverse.Layers = Offset(aInverse);
  for (TGlyphContainer* glyph : glyphs) WriteGlyphState(font, glyph, masters, aInverse, true);

  // Appended glyphs: undo takes them out, redo appends them again.
  if (stored.AddedCount >= 1) {
    if (stored.UndoDirection) {
      if (stored.AddedCount > font.Count())
        throw FontException(QStringLiteral("Glyph Transformer: %1 added glyphs in a font of %2")
                                .arg(stored.AddedCount)
                                .arg(font.Count()));
      inverse.Added = Offset(aInverse);
      // The added glyphs are the last ones: with 120 glyphs and 3 added, these are 117, 118 and
      // 119.
      for (int32_t i = font.Count() - stored.AddedCount; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        // Saving has to precede the removal of anchors and outlines below, or redo would bring
        // back emptied glyphs.
        glyph->SaveGlyphToStreamQM14(aInverse);
        // Its anchors live in the document's store: kept beside it, and
        // taken out with it so that no anchor names a deleted glyph.
        font.FeatureSet().Anchors().SaveToUniversalStream(aInverse, glyph);
        font.FeatureSet().Anchors().DeleteByGlyph(glyph);
        glyph->MarkForDeletion();
        for (int l = 0; l < glyph->Layers().Count(); ++l) glyph->Layers()[l]->Outline().Clear();
      }
    } else {
      seek(stored.Added, "added glyphs");
      for (int32_t i = 0; i < stored.AddedCount; ++i) {
        // The block was written in ascending order, so appending in reading order keeps the
        // glyphs' sequence. Each one's anchors follow it directly and must be read before the next
        // glyph.
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->LoadGlyphFromStreamQM14(aStored, kProjectVersion);
        font.FeatureSet().Anchors().LoadFromUniversalStream(aStored, glyph, 1.0);
      }
    }
  }

  aStored.SetPosition(masterState);
  for (TFontMaster* master : masters) master->LoadFromUndoStream(aStored);
  for (int i = 0; i < font.VarInstances().Count(); ++i) font.VarInstances().Items(i)->StyleName.LoadFromStream(aStored);

  seek(stored.Layers, "glyph layers");
  for (TGlyphContainer* glyph : glyphs) {
    // The repeated index shows whether the reader is still in step with the blocks. If an earlier
    // glyph took too many or too few bytes, this would normally fail here instead of loading
    // foreign data.
    if (ReadInt32(aStored) != glyph->GlyphIndex())
      throw FontException(QStringLiteral("Glyph Transformer: the layers of glyph %1 are out of place")
                              .arg(glyph->GlyphIndex()));
    glyph->SetAutoAttach(ReadBoolean(aStored));
    for (TGlyphLayerNew* layer : ListedLayers(glyph, masters)) {
      layer->LoadFromStreamQM14(aStored, kProjectVersion);
      layersidedata::LoadTail(layer->Outline().Elements(), layer->GetAnchors(), aStored, aStored.Size());
    }
    font.FeatureSet().Anchors().LoadFromUniversalStream(aStored, glyph, 1.0);
  }

  if (stored.Characters >= 1) {
    // The current map is saved before the stored one replaces it. When the step has no map, the
    // inverse keeps 0 and the map is left alone in both directions.
    inverse.Characters = Offset(aInverse);
    font.SaveCharactersToStream(aInverse);
    seek(stored.Characters, "characters");
    font.LoadChararactersFromStream(aStored);
  }

  seek(stored.SelectionApply, "selection");
  aManager.SelectedGlyphList().LoadFromStream(aStored);
  seek(stored.SelectionOther, "other selection");
  TSelectedGlyphList other;
  other.LoadFromStream(aStored);
  // The two selections change places. If a run began with A and ended with B, undo applies A and
  // writes B as the one to apply on redo, with A as the other. What the user had selected just
  // before the undo is not kept.
  inverse.SelectionApply = Offset(aInverse);
  other.SaveToStream(aInverse);
  inverse.SelectionOther = Offset(aInverse);
  aManager.SelectedGlyphList().SaveToStream(aInverse);

  aInverse.SetPosition(0);
  inverse.Write(aInverse);
  aInverse.SetPosition(0);
  // The font is told of the change only after glyphs, masters, characters and selection are all in
  // place.
  font.FontSettingsChanged();
  font.ForceSyncSelection();
}

}  // namespace qm
