/*
 * Pastes a block of copied glyphs into the font as one undoable step. Prepare parses the block
 * into absolute stream positions and settles the selection; PerformFont then writes the state from
 * before, lets Targets pick or append the receiving glyphs and LoadTargets fill them, and closes
 * the record with the numbers of things appended. UndoFont and RedoFont each read one record and
 * write its inverse, both in the same six-word header layout, so they can alternate without end.
 * The selection ties the phases together: what it holds when PerformFont starts is what gets
 * recorded as changed in place, so Prepare has to run first.
 */
#include "actions/fontactions.glyphpaste.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/tagsettings.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Six Int32 offsets make a header of 24 bytes, which is also the smallest offset a block of the
// record can have.
constexpr int kHeaderWords = 6;
// Int32 glyph count plus six Int32 offsets: 4 + 6 * 4 = 28 bytes, so no valid offset in the block
// is smaller.
constexpr int64_t kBlockHeader = 28;
// Layout version handed to the master reader on redo; it has to match what SaveToProjectStream
// writes during undo.
constexpr uint32_t kMasterVersion = 5;

// Positions in the message are absolute in the stream, not relative to the block. Since this does
// not return, the checks in ReadBlock need no branch for the failed case.
[[noreturn]] void BlockError(const QString& aWhat, int64_t aPosition) {
  throw EReadError(QStringLiteral("Glyph exchange block: %1 at position %2").arg(aWhat).arg(aPosition));
}

// The glyph as a step keeps it: record, anchors, helper layers.
void SaveGlyphState(TFontContainer& aFont, TGlyphContainer* aGlyph, TStream& aStream) {
  // The three parts follow each other without lengths between them, so LoadGlyphState has to read
  // them in exactly this order.
  aGlyph->SaveGlyphToStreamQM14(aStream);
  aFont.FeatureSet().Anchors().SaveToUniversalStream(aStream, aGlyph);
  aGlyph->Layers().SaveAuxiliaryToStream(aStream);
}

// Reads back what SaveGlyphState wrote. The anchor scale is fixed at 1.0 because a record holds
// this font's own coordinates, whereas a paste applies Scale.
void LoadGlyphState(TFontContainer& aFont, TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->LoadGlyphFromStreamQM14(aStream, TGlyphContainer::kGlyphRecordVersion);
  aFont.FeatureSet().Anchors().LoadFromUniversalStream(aStream, aGlyph, 1.0);
  aGlyph->Layers().LoadAuxiliaryFromStream(aStream, TGlyphLayers::kLayerVersion, TGlyphLayers::kContainerVersion);
}

// Reads a count and requires room for that many items of at least aMinItem bytes, before a caller
// loops or appends anything on its strength. The product is taken in 64 bits: a count of
// 2,000,000,000 with 16 bytes each would overflow an Int32.
int32_t ReadRecordCount(TStream& aStream, int64_t aMinItem, const char* aWhat) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw EReadError(QStringLiteral("Paste record: %1 count %2").arg(QLatin1String(aWhat)).arg(count));
  aStream.RequireRemaining(int64_t(count) * aMinItem, aWhat);
  return count;
}

// Index taken from a record, checked against the font's present glyph count before it is used.
TGlyphContainer* RecordGlyph(TFontContainer& aFont, int32_t aIndex) {
  CheckListIndex(aIndex, aFont.Count());
  return aFont.Items(aIndex);
}

// The six offsets at the start of a record, counted from Record, the position of the header's
// first byte. A record can therefore start anywhere in the stream.
struct THeader {
  int64_t Record = 0;
  int32_t Offsets[kHeaderWords] = {};
  void Read(TStream& aStream) {
    Record = aStream.Position();
    aStream.RequireRemaining(kHeaderWords * 4, "paste record header");
    for (int32_t& offset : Offsets) offset = ReadInt32(aStream);
  }
  // Positions the stream at block aWord; false for a word of 0.
  bool Seek(TStream& aStream, int aWord) const {
    const int32_t offset = Offsets[aWord];
    if (offset == 0) return false;
    // An offset may equal the distance to the stream's end but not pass it, and may not point back
    // into the header. With Record at 100 and a stream of 400 bytes, offsets 24 to 300 are
    // accepted.
    if (offset < kHeaderWords * 4 || Record + offset > aStream.Size())
      throw EReadError(QStringLiteral("Paste record: block offset %1 outside the record at %2").arg(offset).arg(Record));
    aStream.SetPosition(Record + offset);
    return true;
  }
};

// A replay's two records: the stored one, read through its header, and the
// inverse one, written behind a header of its own that Block fills in.
struct TReplayRecords {
  // OutStart is taken before the 24 zero bytes are written, since the inverse record's offsets
  // count from there. A word that Block does not fill in stays 0, which Seek reads as an absent
  // block.
  THeader In;
  TStream& Out;
  int64_t OutStart;
  TReplayRecords(TStream& aIn, TStream& aOut) : Out(aOut), OutStart(aOut.Position()) {
    In.Read(aIn);
    for (int i = 0; i < kHeaderWords; ++i) WriteInt32(aOut, 0);
  }
  // Block aWord of the inverse record starts here, and aIn moves to the
  // stored one's; an optional block the stored record lacks is not written.
  bool Block(TStream& aIn, int aWord, bool aOptional = false) {
    // The stored record is asked first, so a block missing there leaves its word at 0 in the
    // inverse record too, and the next replay skips it in the same way.
    if (aOptional && !In.Seek(aIn, aWord)) return false;
    // If the inverse record starts at 1000 and the output now stands at 1500, block 3 gets the
    // value 500, stored at 1000 + 12. Blocks can thus be written in whatever order a replay needs.
    PatchInt32(Out, OutStart + 4 * aWord, int32_t(Out.Position() - OutStart));
    if (!aOptional) In.Seek(aIn, aWord);
    return true;
  }
};

// Null when no layer is shown or the shown one is not a master; the active-layer branches of
// Prepare and LoadTargets then do nothing.
TFontMaster* ShownMaster(TBaseLayerInstance* aInstance) {
  return aInstance ? dynamic_cast<TFontMaster*>(aInstance->Layer()) : nullptr;
}

// Changed glyphs, as written by PerformFont and both replays: the stored
// state goes into each glyph, its current one into aOut.
void ExchangeChangedGlyphs(TFontContainer& aFont, TSelectedGlyphList* aSelection, TStream& aIn, TStream& aOut) {
  const int32_t count = ReadRecordCount(aIn, 4, "changed glyphs");
  // A glyph's anchors read back join the end of the font's anchor list: the
  // whole list follows the glyphs, taken before any of them changes.
  TMemoryStream anchors;
  // Taken while the font is still in its current state, because the loop below alters the list
  // glyph by glyph.
  aFont.FeatureSet().Anchors().SaveToProjectStream(anchors);
  WriteInt32(aOut, count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aIn);
    TGlyphContainer* glyph = RecordGlyph(aFont, index);
    // The index is written back unchanged, so the inverse block has the same layout and the next
    // replay can run it through this same function.
    WriteInt32(aOut, index);
    // Saving has to come before loading: the load overwrites the state the inverse record needs.
    SaveGlyphState(aFont, glyph, aOut);
    LoadGlyphState(aFont, glyph, aIn);
    if (aSelection) aSelection->SetSelected(index, true);
  }
  aOut.CopyFrom(anchors, 0);
  // aIn now stands right behind the last glyph, where the stored anchor list begins. Loading it
  // last puts the list's order back after the per-glyph loads disturbed it.
  aFont.FeatureSet().Anchors().LoadFromStreamQM14(aIn);
}

}  // namespace

// ---- the block

void TActionFontGlyphsFromStream::ReadBlock() {
  // Reads only the block's directory, not the glyph sections. It changes nothing in the font, so a
  // malformed block is refused before any edit begins.
  TStream& s = *StreamGlyphData;
  fOffsetStart = s.Position();
  const int64_t size = s.Size() - fOffsetStart;
  if (size < kBlockHeader) BlockError(QStringLiteral("header of %1 bytes").arg(size), fOffsetStart);
  const int32_t count = ReadInt32(s);
  // Each glyph takes at least its name's count and five offsets.
  if (count < 0 || int64_t(count) * 24 > size) BlockError(QStringLiteral("glyph count %1").arg(count), fOffsetStart);
  int32_t offsets[6];
  for (int32_t& offset : offsets) offset = ReadInt32(s);
  for (int i = 0; i < 6; ++i) {
    // The sixth offset, that of the helper-layers list, is the one that may be 0. Each of the
    // others has to leave room for the Int32 count it points at, hence the limit of size - 4.
    if (i == 5 && offsets[i] == 0) continue;
    if (offsets[i] < kBlockHeader || offsets[i] > size - 4)
      BlockError(QStringLiteral("offset %1").arg(offsets[i]), fOffsetStart + 4 + 4 * i);
  }
  s.SetPosition(fOffsetStart + offsets[0]);
  const int32_t names = ReadInt32(s);
  if (names != count) BlockError(QStringLiteral("%1 names for %2 glyphs").arg(names).arg(count), s.Position() - 4);
  fGlyphNames.clear();
  for (int32_t i = 0; i < names; ++i) {
    const int64_t at = s.Position();
    if (s.Remaining() < 4) BlockError(QStringLiteral("name %1 cut short").arg(i), at);
    const int32_t units = ReadInt32(s);
    // The length is checked here because the string is read by a general routine. The product is
    // taken in 64 bits, and the stream then goes back to the count, which ReadUnicodeString reads
    // again itself.
    if (units < 0 || int64_t(units) * 2 > s.Remaining()) BlockError(QStringLiteral("name length %1").arg(units), at);
    s.SetPosition(at);
    fGlyphNames << ReadUnicodeString(s);
  }
  // Turns a list of block-relative offsets into absolute stream positions. An offset of 0 leaves
  // the list empty, which LoadTargets tests for the helper layers; otherwise there has to be one
  // entry for each glyph.
  auto list = [&](int32_t aOffset, std::vector<int64_t>& aList) {
    aList.clear();
    if (aOffset == 0) return;
    s.SetPosition(fOffsetStart + aOffset);
    const int32_t n = ReadInt32(s);
    if (n != count || int64_t(n) * 4 > s.Remaining())
      BlockError(QStringLiteral("offset list of %1 for %2 glyphs").arg(n).arg(count), s.Position() - 4);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t offset = ReadInt32(s);
      if (offset < kBlockHeader || offset >= size) BlockError(QStringLiteral("section offset %1").arg(offset), s.Position() - 4);
      aList.push_back(fOffsetStart + offset);
    }
  };
  list(offsets[1], fOffsetGlyphs);
  list(offsets[2], fOffsetInstances);
  list(offsets[3], fOffsetLayers);
  list(offsets[4], fOffsetAnchors);
  list(offsets[5], fOffsetHelperLayers);
  // Set last, after every check has passed. Prepare may lower it afterwards, while the names and
  // the offset lists keep their full length.
  fGlyphCount = count;
}

// The checked access raises an exception for an entry outside the list rather than seeking to a
// stray position.
void TActionFontGlyphsFromStream::SeekSection(const std::vector<int64_t>& aList, int32_t aGlyph) {
  StreamGlyphData->SetPosition(aList.at(size_t(aGlyph)));
}

// Makes the selection equal to the existing glyphs the paste will write to, since PerformFont
// records exactly those as changed. Hinting is marked here as well, because the engine takes it
// out before the change.
void TActionFontGlyphsFromStream::Prepare() {
  if (!StreamGlyphData) return;
  ReadBlock();
  TSelectedGlyphList& selection = *fSelectedGlyphList;
  TFontContainer& font = *fFontContainer;
  switch (PasteDestination) {
    case TPasteDestination::pdSelection:
      if (fGlyphCount >= 2) {
        if (selection.Count() > 1) {
          // Glyphs and selection are paired one to one and the surplus on either side is dropped.
          // Five glyphs onto three selected ones paste the first three; three glyphs onto five
          // selected ones leave the last two alone.
          const int32_t keep = std::min(fGlyphCount, selection.Count());
          selection.DeleteLast(selection.Count() - keep);
          fGlyphCount = keep;
        } else if (selection.Count() == 1) {
          const int32_t first = selection.GetItems(0);
          // A single selected glyph marks where a run starts: four glyphs pasted at index 10 take
          // 10 to 13. The run stops at the end of the font, and Targets gives the glyphs left over
          // no target.
          for (int32_t i = 1; i < fGlyphCount && font.ValidGlyphId(first + i); ++i) selection.SetSelected(first + i, true);
        }
      }
      break;
    case TPasteDestination::pdGlyphsSameName:
    case TPasteDestination::pdGlyphsSameNameAndNonMatching:
      // The caller's selection is replaced by the glyphs whose names match. Names without a match
      // add nothing here; Targets decides whether they get a new glyph.
      selection.Clear();
      for (const QString& name : fGlyphNames) {
        TGlyphContainer* glyph = nullptr;
        if (font.GlyphByName(name, glyph) && glyph) selection.SetSelected(glyph->GlyphIndex(), true);
      }
      break;
    default:
      // The pastes that make new glyphs change no existing one in place, so nothing may stay
      // selected for recording.
      selection.Clear();
      break;
  }
  font.ForceSyncSelection();
  TFontMaster* shown = ShownMaster(fSelectedLayerInstance);
  for (int32_t i = 0; i < selection.Count(); ++i) {
    if (!font.ValidGlyphId(selection.GetItems(i))) continue;
    TGlyphLayers& layers = font.Items(selection.GetItems(i))->Layers();
    // All layers take precedence over the active one, in the same order of tests as in
    // LoadTargets, so the layers marked are those that will be overwritten.
    if (GlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpAllLayers)) {
      for (const auto& layer : layers)
        if (layer->LayerKind() == TGlyphLayerKind::glkMaster) MarkRemoveHinting(layer.get());
    } else if (GlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpActiveLayer) && shown) {
      if (TGlyphLayerMaster* layer = layers.FindByLayer(shown)) MarkRemoveHinting(layer);
    }
  }
}

// One entry for each pasted glyph, or one for each selected glyph when a single glyph goes to
// several. Null entries keep the positions aligned with the block, because LoadTargets finds the
// source by the entry's index. May append glyphs and extend the selection, so PerformFont copies
// the selection first.
std::vector<TGlyphContainer*> TActionFontGlyphsFromStream::Targets() {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList& selection = *fSelectedGlyphList;
  std::vector<TGlyphContainer*> targets;
  switch (PasteDestination) {
    case TPasteDestination::pdSelection: {
      std::vector<int32_t> selected;
      for (int32_t i = 0; i < selection.Count(); ++i) selected.push_back(selection.GetItems(i));
      // One glyph in the block and several selected: each selected glyph receives a copy of it.
      if (fGlyphCount == 1 && selected.size() > 1) {
        for (int32_t index : selected) targets.push_back(font.ValidGlyphId(index) ? font.Items(index) : nullptr);
      } else {
        for (int32_t i = 0; i < fGlyphCount; ++i) {
          int32_t index = -1;
          if (size_t(i) < selected.size())
            index = selected[size_t(i)];
          else if (selected.size() == 1)
            index = selected[0] + i;
          targets.push_back(font.ValidGlyphId(index) ? font.Items(index) : nullptr);
        }
      }
      break;
    }
    case TPasteDestination::pdGlyphsSameName:
    case TPasteDestination::pdGlyphsSameNameAndNonMatching:
      for (const QString& name : fGlyphNames) {
        TGlyphContainer* glyph = nullptr;
        if (!font.GlyphByName(name, glyph)) glyph = nullptr;
        if (!glyph && PasteDestination == TPasteDestination::pdGlyphsSameNameAndNonMatching) glyph = font.AddGlyph();
        if (glyph) selection.SetSelected(glyph->GlyphIndex(), true);
        targets.push_back(glyph);
      }
      break;
    default:
      for (const QString& name : fGlyphNames) {
        TGlyphContainer* existing = nullptr;
        if (PasteDestination == TPasteDestination::pdNewGlyphsAndIgnoreMatching && font.GlyphByName(name, existing) &&
            existing) {
          // The null entry holds the place of the skipped name. Leaving it out would shift the
          // later glyphs onto the wrong sections.
          targets.push_back(nullptr);
          continue;
        }
        TGlyphContainer* glyph = font.AddGlyph();
        selection.SetSelected(glyph->GlyphIndex(), true);
        targets.push_back(glyph);
      }
      break;
  }
  return targets;
}

void TActionFontGlyphsFromStream::LoadTargets(const std::vector<TGlyphContainer*>& aTargets) {
  TFontContainer& font = *fFontContainer;
  TStream& s = *StreamGlyphData;
  const TGlyphPropertyFlags flags = GlyphPropertyFlags;
  // Maps a target entry to its glyph in the block: always 0 for a block with one glyph, so one
  // source can fill many targets, otherwise the entry's own index.
  auto source = [this](size_t aEntry) { return fGlyphCount == 1 ? 0 : int32_t(aEntry); };
  // Names first, so references between the pasted glyphs find their glyphs.
  if (flags.Contains(TGlyphPropertyFlag::gpfName))
    for (size_t i = 0; i < aTargets.size(); ++i) {
      if (!aTargets[i] || source(i) >= fGlyphCount) continue;
      SeekSection(fOffsetGlyphs, source(i));
      aTargets[i]->LoadGlyphDataFromStream(s, {TGlyphPropertyFlag::gpfName}, {}, TCharacterPropertyFlag::cpfNone);
    }
  TFontMaster* shown = ShownMaster(fSelectedLayerInstance);
  for (size_t i = 0; i < aTargets.size(); ++i) {
    TGlyphContainer* target = aTargets[i];
    const int32_t b = source(i);
    if (!target || b >= fGlyphCount) continue;
    SeekSection(fOffsetGlyphs, b);
    target->LoadGlyphDataFromStream(s, flags, MetricsPropertyFlags, CharacterPropertyFlag);
    if (flags.Contains(TGlyphPropertyFlag::gpAllLayers)) {
      SeekSection(fOffsetLayers, b);
      target->Layers().LoadFromUniversalStream(s, SameFont, Scale, flags, MetricsPropertyFlags);
      if (flags.Contains(TGlyphPropertyFlag::gpAnchors)) {
        SeekSection(fOffsetAnchors, b);
        font.FeatureSet().Anchors().LoadFromUniversalStream(s, target, Scale);
      }
    } else if (flags.Contains(TGlyphPropertyFlag::gpActiveLayer) && shown) {
      SeekSection(fOffsetInstances, b);
      target->LoadInstanceFromUniversalStream(s, shown, SameFont, Scale, flags, MetricsPropertyFlags);
    }
    // The list is empty when the block has no helper layers, and seeking in it would raise.
    if (flags.Contains(TGlyphPropertyFlag::gpHelperLayers) && !fOffsetHelperLayers.empty()) {
      SeekSection(fOffsetHelperLayers, b);
      target->Layers().LoadAuxiliaryFromUniversalStream(s, TGlyphLayers::kLayerVersion, TGlyphLayers::kContainerVersion,
                                                        Scale);
    }
  }
}

// ---- perform and replays

void TActionFontGlyphsFromStream::PerformFont(TStream& aStream) {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList& selection = *fSelectedGlyphList;
  const int64_t record = aStream.Position();
  // Reserves the header; the offsets are patched in as each block's position becomes known.
  for (int i = 0; i < kHeaderWords; ++i) WriteInt32(aStream, 0);
  // These counts from before the paste are the base for the differences written at the end. They
  // are enough to undo the appending, because new items stand at the end of their lists.
  const int32_t glyphs = font.Count();
  const int32_t masters = font.FontMasters().Count();
  const int32_t classes = font.FeatureSet().AnchorClasses().Count();
  const int32_t tags = font.Tags().Count();

  PatchInt32(aStream, record + 4, int32_t(aStream.Position() - record));
  std::vector<int32_t> changed;
  // A copy, because Targets adds the appended glyphs to the selection and those do not belong
  // among the changed ones.
  for (int32_t i = 0; i < selection.Count(); ++i) changed.push_back(selection.GetItems(i));
  WriteInt32(aStream, int32_t(changed.size()));
  for (int32_t index : changed) {
    WriteInt32(aStream, index);
    SaveGlyphState(font, RecordGlyph(font, index), aStream);
  }
  font.FeatureSet().Anchors().SaveToProjectStream(aStream);
  // When the paste leaves characters alone, word 2 stays 0 and the replays skip the character map.
  if (CharacterPropertyFlag != TCharacterPropertyFlag::cpfNone) {
    PatchInt32(aStream, record + 8, int32_t(aStream.Position() - record));
    font.SaveCharactersToStream(aStream);
  }

  // Completes the record with the numbers appended, so it can run only after the paste, whether
  // that succeeded or failed. A font that went from 300 to 303 glyphs gets a 3 in block 0.
  auto counters = [&] {
    PatchInt32(aStream, record + 12, int32_t(aStream.Position() - record));
    WriteInt32(aStream, font.FontMasters().Count() - masters);
    PatchInt32(aStream, record + 16, int32_t(aStream.Position() - record));
    WriteInt32(aStream, font.FeatureSet().AnchorClasses().Count() - classes);
    PatchInt32(aStream, record + 20, int32_t(aStream.Position() - record));
    WriteInt32(aStream, font.Tags().Count() - tags);
    PatchInt32(aStream, record, int32_t(aStream.Position() - record));
    WriteInt32(aStream, font.Count() - glyphs);
  };
  // What the paste may change in place, to tell afterwards whether it did.
  auto inPlace = [&] {
    TMemoryStream state;
    for (int32_t index : changed) SaveGlyphState(font, RecordGlyph(font, index), state);
    font.FeatureSet().Anchors().SaveToProjectStream(state);
    if (CharacterPropertyFlag != TCharacterPropertyFlag::cpfNone) font.SaveCharactersToStream(state);
    return state.Bytes();
  };
  const QByteArray before = inPlace();
  // Held outside the try so that the warning is deferred only for a paste that stands; one that is
  // taken back reports just its error.
  QString bound;
  try {
    LoadTargets(Targets());
    // The pasted glyphs keep within the bounds: only they, recorded above or
    // appended, lose what would pass them. One whose own paths leave a glyph
    // above it past the points takes the paste back.
    std::vector<bool> pasted(size_t(font.Count()), false);
    for (int32_t i = glyphs; i < font.Count(); ++i) pasted[size_t(i)] = true;
    for (const int32_t index : changed)
      if (font.ValidGlyphId(index)) pasted[size_t(index)] = true;
    const TComponentBoundReport report = BoundComponentDepth(font, TComponentCycleRule::ccrDropReference, &pasted);
    if (!report.StillPast.empty()) {
      QStringList names;
      // At most ten names go into the message, however many glyphs are past the bound.
      for (size_t i = 0; i < report.StillPast.size() && i < 10; ++i) names << font.Items(report.StillPast[i])->Name();
      throw FontException(QStringLiteral("The pasted glyphs would make %1 draw out more than %2 points through "
                                         "components; nothing was pasted.")
                              .arg(names.join(QStringLiteral(", ")), QString::number(kMaxComponentPoints)));
    }
    bound = report.Message();
  } catch (...) {
    // A section that does not read, or glyphs the bounds cannot keep, take
    // the whole paste back: the record written so far undoes it, and the
    // step is dropped.
    counters();
    const int64_t end = aStream.Position();
    aStream.SetPosition(record);
    // UndoFont always writes an inverse record; this one has no use, as the step ends here.
    TMemoryStream discard;
    UndoFont(aStream, discard);
    // Cuts the stream back to where the record began, so nothing of the failed paste remains in it
    // before the exception goes on.
    aStream.SetSize(record);
    aStream.SetPosition(record);
    (void)end;
    throw;
  }
  if (!bound.isEmpty()) DeferMessage(bound, TMsgDlgType::mtWarning);
  // No target (no name matched, nothing selected) or the glyphs already as
  // pasted: the paste keeps no step.
  SetChangedNothing(font.Count() == glyphs && font.FontMasters().Count() == masters &&
                    font.FeatureSet().AnchorClasses().Count() == classes && font.Tags().Count() == tags &&
                    inPlace() == before);
  counters();
  font.ForceSyncSelection();
  font.MastersChanged();
}

void TActionFontGlyphsFromStream::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList* selection = fSelectedGlyphList;
  if (selection) selection->Clear();
  // The changed glyphs come first and the appended glyphs are deleted last, so the indices in the
  // record stay valid throughout. The record may come from a finished paste or from the failure
  // path in PerformFont.
  TReplayRecords records(aStreamIn, aStreamOut);

  records.Block(aStreamIn, 1);
  ExchangeChangedGlyphs(font, selection, aStreamIn, aStreamOut);

  records.Block(aStreamIn, 0);
  const int32_t added = ReadInt32(aStreamIn);
  if (added < 0 || added > font.Count()) throw EReadError(QStringLiteral("Paste record: %1 glyphs appended").arg(added));
  WriteInt32(aStreamOut, added);
  // The appended glyphs are the last ones: with 303 glyphs and 3 added, indices 300 to 302. They
  // are saved while the pasted masters, classes and tags still exist, and marking alone leaves the
  // count as it is.
  for (int32_t i = font.Count() - added; i < font.Count(); ++i) {
    TGlyphContainer* glyph = font.Items(i);
    glyph->MarkForDeletion();
    SaveGlyphState(font, glyph, aStreamOut);
  }

  if (records.Block(aStreamIn, 2, true)) {
    // Save first, then load: the map with the paste's characters is what redo will need.
    font.SaveCharactersToStream(aStreamOut);
    font.LoadChararactersFromStream(aStreamIn);
  }

  records.Block(aStreamIn, 3);
  const int32_t masters = ReadInt32(aStreamIn);
  // At least one master has to remain, so a number equal to the count is refused too. Anchor
  // classes and tags may go down to none.
  if (masters < 0 || masters >= font.FontMasters().Count())
    throw EReadError(QStringLiteral("Paste record: %1 masters appended").arg(masters));
  WriteInt32(aStreamOut, masters);
  for (int32_t i = font.FontMasters().Count() - masters; i < font.FontMasters().Count(); ++i)
    font.FontMasters().Items(i)->SaveToProjectStream(aStreamOut);
  // All masters are saved in list order before the first is deleted, so redo appends them in that
  // same order. Deletion works from the end and leaves the earlier masters at their indices.
  for (int32_t i = 0; i < masters; ++i) font.DeleteMaster(font.FontMasters().Count() - 1);

  records.Block(aStreamIn, 4);
  TAnchorClassList& classList = font.FeatureSet().AnchorClasses();
  const int32_t classes = ReadInt32(aStreamIn);
  if (classes < 0 || classes > classList.Count())
    throw EReadError(QStringLiteral("Paste record: %1 anchor classes appended").arg(classes));
  WriteInt32(aStreamOut, classes);
  for (int32_t i = classList.Count() - classes; i < classList.Count(); ++i)
    WriteUnicodeString(aStreamOut, classList.Items(i)->Name());
  for (int32_t i = 0; i < classes; ++i) classList.Remove(classList.Items(classList.Count() - 1));

  records.Block(aStreamIn, 5);
  TTagSettings& tagList = font.Tags();
  const int32_t tags = ReadInt32(aStreamIn);
  if (tags < 0 || tags > tagList.Count()) throw EReadError(QStringLiteral("Paste record: %1 tags appended").arg(tags));
  WriteInt32(aStreamOut, tags);
  for (int32_t i = tagList.Count() - tags; i < tagList.Count(); ++i) {
    WriteInt32(aStreamOut, int32_t(tagList.Items(i)->TagColor()));
    WriteUnicodeString(aStreamOut, tagList.Items(i)->TagDescription());
  }
  // The list is rebuilt rather than shortened: with 5 tags and 2 appended, the first 3 are copied
  // out, the list is cleared and the 3 are added again. The copies are needed because Clear drops
  // the entries they come from.
  if (tags > 0) {
    std::vector<std::pair<TAlphaColor, QString>> kept;
    for (int32_t i = 0; i < tagList.Count() - tags; ++i)
      kept.emplace_back(tagList.Items(i)->TagColor(), tagList.Items(i)->TagDescription());
    tagList.Clear();
    for (const auto& [color, description] : kept) {
      TTagEntry* entry = tagList.AddTag();
      entry->SetTagColor(color);
      entry->SetTagDescription(description);
    }
    tagList.RebuildIds();
  }

  font.PrepareForGlyphDeletion();
  font.DeleteMarkedGlyphs();
  font.ForceSyncSelection();
  font.MastersChanged();
}

// Puts things back in another order than undo took them away: masters, classes and tags first,
// then the glyphs whose records are loaded with these in place. The offsets in the header make
// this order possible.
void TActionFontGlyphsFromStream::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  TFontContainer& font = *fFontContainer;
  TSelectedGlyphList* selection = fSelectedGlyphList;
  if (selection) selection->Clear();
  TReplayRecords records(aStreamIn, aStreamOut);

  records.Block(aStreamIn, 3);
  const int32_t masters = ReadRecordCount(aStreamIn, 4, "masters");
  WriteInt32(aStreamOut, masters);
  for (int32_t i = 0; i < masters; ++i) font.FontMasters().AddMaster()->LoadFromProjectStream(aStreamIn, kMasterVersion);

  records.Block(aStreamIn, 4);
  const int32_t classes = ReadRecordCount(aStreamIn, 4, "anchor classes");
  WriteInt32(aStreamOut, classes);
  for (int32_t i = 0; i < classes; ++i) font.FeatureSet().AnchorClasses().CreateClass(ReadUnicodeString(aStreamIn));

  records.Block(aStreamIn, 5);
  // A tag takes at least 8 bytes: its colour and the length of its description.
  const int32_t tags = ReadRecordCount(aStreamIn, 8, "tags");
  WriteInt32(aStreamOut, tags);
  for (int32_t i = 0; i < tags; ++i) {
    TTagEntry* entry = font.Tags().AddTag();
    entry->SetTagColor(TAlphaColor(ReadInt32(aStreamIn)));
    entry->SetTagDescription(ReadUnicodeString(aStreamIn));
  }

  records.Block(aStreamIn, 0);
  const int32_t added = ReadRecordCount(aStreamIn, 16, "appended glyphs");
  WriteInt32(aStreamOut, added);
  std::vector<TGlyphContainer*> glyphs;
  // All glyphs are appended before any is loaded, so a record referring to another appended glyph
  // finds it already in the font.
  for (int32_t i = 0; i < added; ++i) glyphs.push_back(font.AddGlyph());
  for (TGlyphContainer* glyph : glyphs) {
    LoadGlyphState(font, glyph, aStreamIn);
    if (selection) selection->SetSelected(glyph->GlyphIndex(), true);
  }

  // Has to follow the appended glyphs: the anchor list at the end of this block was taken during
  // undo while they were still in the font, so it covers their anchors as well.
  records.Block(aStreamIn, 1);
  ExchangeChangedGlyphs(font, selection, aStreamIn, aStreamOut);

  if (records.Block(aStreamIn, 2, true)) {
    font.SaveCharactersToStream(aStreamOut);
    font.LoadChararactersFromStream(aStreamIn);
  }
  font.ForceSyncSelection();
  font.MastersChanged();
}

}  // namespace qm
