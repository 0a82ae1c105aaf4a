// The FONT block of a project file: the document's header with its table of
// section offsets and the sections in their fixed order, the glyph-outline,
// character, helper-layer and layer-anchor sections, the legacy font names
// and the "LUTL" and "GLYF" blocks of older projects, and the pass that
// connects components to their glyphs after loading.
//
// Every reader sees its section through the block window: counts and
// offsets are checked against it before use, and any failure becomes one
// project exception naming the block, the section or glyph and the offset.
#include <QtGlobal>

#include <new>
#include <utility>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/quillmarkprojectfile.h"
#include "document/quillmarkprojectproperties.h"
#include "document/streams.substream.h"
#include "document/zonesandstems.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayers.h"
#include "outline/layersidedata.h"

namespace qm {

namespace {

// Four bytes each for version and font id, one for each of two booleans, two zero bytes, then a
// 4-byte offset per slot: 12 + 22 * 4 = 100. A new slot changes this number, kSlotCount and kSlots
// together.
constexpr int kHeaderSize = 100;
constexpr int kSlotCount = 22;
// The least a glyph record takes: header, last change, name and note lengths.
constexpr int64_t kMinGlyphRecord = 12 + 8 + 2 + 2;

using GS = TGlyphContainerState;

[[noreturn]] void RaiseProject(const QString& aMessage) { throw EQuillmarkProjectException(aMessage); }

// Runs aRead; whatever it raises leaves as one project exception prefixed
// with aPlace. A project exception keeps its message after the prefix.
template <class F>
void Guarded(const QString& aPlace, F&& aRead) {
  // Calls nest, so the prefixes build a path from the outside in: the section's place, then "glyph
  // 12 at offset 5000", then the cause. bad_alloc is caught ahead of std::exception, its base
  // class, or its own text would not be reached.
  try {
    aRead();
  } catch (const Exception& e) {
    RaiseProject(aPlace + QStringLiteral(": ") + e.Message());
  } catch (const std::bad_alloc&) {
    RaiseProject(aPlace + QStringLiteral(": out of memory"));
  } catch (const std::exception& e) {
    RaiseProject(aPlace + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
  }
}

struct TSlotInfo {
  const char* Name;
  int MinVersion;  // the first block version with the slot
};

// Indexed by slot number minus one. The versions must not decrease down the table, because the
// header reader stops at the first slot newer than the block.
constexpr TSlotInfo kSlots[kSlotCount] = {
    {"axes", 0},
    {"masters", 0},
    {"named instances", 0},
    {"style attributes", 0},
    {"global metrics", 0},
    {"font names", 0},
    {"palettes", 0},
    {"glyph tags", 0},
    {"glyph outlines", 0},
    {"characters", 0},
    {"OpenType layout", 0},
    {"variation sequences", 0},
    {"gasp ranges", 0},
    {"kept tables", 0},
    {"hinting tables", 0},
    {"note", 0},
    {"variable-font export sets", 19},
    {"helper layers", 21},
    {"background-layer anchors", 22},
    {"smart-layer anchors", 28},
    {"alignment zones", 30},
    {"stems", 31},
};

// aSlot counts from 1 as in the header, and aOffset is relative to the start of the block, not of
// the file.
QString SectionPlace(int aSlot, int64_t aOffset) {
  return QStringLiteral("FONT block, section \"%1\" (slot %2) at offset %3")
      .arg(QLatin1String(kSlots[aSlot - 1].Name))
      .arg(aSlot)
      .arg(aOffset);
}

}  // namespace

// ---- writing --------------------------------------------------------------------------------

void TFontContainer::SaveToProjectStreamEx(TStream& aStream) {
  // Offsets in the header count from here, so the block can be written at any position of a larger
  // stream.
  const int64_t start = aStream.Position();
  // Zeros hold the header's place, since the offsets are known only after the sections are
  // written. The real header overwrites them at the end and must take exactly the same 100 bytes.
  const QByteArray header(kHeaderSize, '\0');
  aStream.WriteBuffer(header.constData(), header.size());
  // Entry 0 is unused so that slot numbers index directly. A slot that is not written keeps offset
  // 0, which the reader takes as absent; slots 6 and 16 stay so here.
  uint32_t slotOffsets[kSlotCount + 1] = {};
  // The offset is noted before the section writes its first byte, so the reader can seek straight
  // to the section's own header.
  auto section = [&](int aSlot, auto&& aWrite) {
    slotOffsets[aSlot] = uint32_t(aStream.Position() - start);
    aWrite();
  };
  section(1, [&] { fVariationAxes->SaveToProjectStream(aStream); });
  section(2, [&] { fFontMasters->SaveToProjectStream(aStream); });
  section(3, [&] { fVarInstances->SaveToProjectStream(aStream); });
  section(4, [&] { fStyleAttributes->SaveToProjectStream(aStream); });
  section(5, [&] { fGlobalMetrics->SaveToStream(aStream); });
  section(7, [&] { fPalettes->SaveToStream(aStream); });
  section(8, [&] { fTags->SaveToStream(aStream); });
  section(9, [&] { SaveGlyphOutlinesToProjectStream(aStream); });
  section(10, [&] { SaveCharactersToStream(aStream); });
  section(11, [&] { fFeatureSet->SaveToProjectStreamEx(aStream); });
  section(12, [&] { fUniVarSequences->SaveToStream(aStream); });
  section(13, [&] { fGaspRanges->SaveToStream(aStream); });
  section(14, [&] { fUnknownTables->SaveToStream(aStream); });
  section(15, [&] { fHintingTables->SaveToStream(aStream); });
  // With no export sets the slot stays 0, and the reader accepts that because slots above 15 are
  // optional.
  if (fVariableFonts->Count() > 0) section(17, [&] { fVariableFonts->SaveToStream(aStream); });
  section(18, [&] { SaveHelperLayersToStream(aStream); });
  section(19, [&] { SaveBackgroundAnchorsToStream(aStream); });
  section(20, [&] { SaveSmartAnchorsToStream(aStream); });
  // Without zone support the font has none, and the two slots stay empty.
  if (fZonesAndStems) {
    section(21, [&] { fZonesAndStems->SaveZonesToProjectStream(aStream); });
    section(22, [&] { fZonesAndStems->SaveStemsToProjectStream(aStream); });
  }
  const int64_t end = aStream.Position();
  // Goes back to fill in the header. The end was saved first, and the stream returns there so that
  // the caller's next write follows the block.
  aStream.SetPosition(start);
  WriteUInt32(aStream, kProjectStreamVersion);
  WriteUInt32(aStream, fFontId);
  WriteBoolean(aStream, fIsSymbol);
  WriteBoolean(aStream, fIncludesVertical);
  WriteUInt8(aStream, 0);
  WriteUInt8(aStream, 0);
  // All slots are written, absent ones as 0, because the reader decides from the version alone how
  // many offsets the header holds.
  for (int slot = 1; slot <= kSlotCount; ++slot) WriteUInt32(aStream, slotOffsets[slot]);
  aStream.SetPosition(end);
}

// The section holds its version, the glyph count, the number of record ends, those ends, and then
// the records in glyph order. The ends are collected while the records are written and filled in
// afterwards.
void TFontContainer::SaveGlyphOutlinesToProjectStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const int32_t count = Count();
  WriteUInt32(aStream, kGlyphOutlinesVersion);
  WriteUInt32(aStream, uint32_t(count));
  // Room for the count of ends and the ends themselves. With 3 glyphs that is 16 bytes after the 8
  // already written, so the first record begins at offset 24 of the section.
  const QByteArray table(4 + 4 * qsizetype(count), '\0');
  aStream.WriteBuffer(table.constData(), table.size());
  std::vector<uint32_t> entries(size_t(count), 0);
  static const QString activity = QStringLiteral("Processing glyph outlines");
  const fontsidedata::TBareGlyphRecords bare;
  for (int32_t i = 0; i < count; ++i) {
    // The division is reached only with at least one glyph, as an empty font does not enter the
    // loop.
    DoProgress(activity, static_cast<int32_t>(std::nearbyint(double(i) / count * 100.0)));
    TGlyphContainer* glyph = Items(i);
    try {
      glyph->SaveGlyphToStreamQM14(aStream);
    } catch (const EQuillmarkProjectException&) {
      // A project exception passes on with its message unchanged; only the other kinds are turned
      // into one here.
      throw;
    } catch (const Exception& e) {
      // Whatever a nested writer refuses, the message names the glyph.
      RaiseProject(QStringLiteral("Glyph %1: %2").arg(glyph->DisplayName(), e.Message()));
    }
    WritePaddingToAlignment(aStream, 4);
    // Taken after the padding, so the end of one record is also the start of the next and no
    // separate start offsets are needed.
    entries[size_t(i)] = uint32_t(aStream.Position() - start);
  }
  const int64_t end = aStream.Position();
  // Skips the version and glyph count, which are already final, and overwrites the zeros with the
  // count of ends and the ends.
  aStream.SetPosition(start + 8);
  WriteUInt32(aStream, uint32_t(count));
  for (uint32_t e : entries) WriteUInt32(aStream, e);
  aStream.SetPosition(end);
}

// A glyph count, then one piece per glyph in glyph order. There is no offset table, so each glyph
// must write a piece the reader can consume exactly, even when it has no helper layers.
void TFontContainer::SaveHelperLayersToStream(TStream& aStream) {
  const layersidedata::TBareRecords bare;
  WriteUInt32(aStream, uint32_t(Count()));
  for (TGlyphContainer* glyph : fItems) glyph->Layers().SaveAuxiliaryToStream(aStream);
}

void TFontContainer::SaveBackgroundAnchorsToStream(TStream& aStream) {
  SaveLayerAnchorsSection(aStream, TLayerAnchorSectionKind::lasMasterBackground);
}

void TFontContainer::SaveSmartAnchorsToStream(TStream& aStream) {
  SaveLayerAnchorsSection(aStream, TLayerAnchorSectionKind::lasSmartOwn);
}

// Shared by the background and smart-layer sections, which differ only in the kind passed to each
// glyph. As with the helper layers, the pieces follow one another without offsets.
void TFontContainer::SaveLayerAnchorsSection(TStream& aStream, TLayerAnchorSectionKind aKind) {
  WriteUInt32(aStream, uint32_t(Count()));
  for (TGlyphContainer* glyph : fItems) glyph->SaveLayerAnchorsChunk(aStream, aKind);
}

// ---- reading --------------------------------------------------------------------------------

void TFontContainer::LoadFromProjectStreamEx(TStream& aStream) {
  const int64_t start = aStream.Position();
  // The window starts at the block, so a header offset is directly a position in it. It runs to
  // the end of the given stream, which is therefore taken as the end of the block.
  TSubStream block(aStream, start, aStream.Size() - start);
  const int64_t size = block.Size();
  uint32_t version = 0;
  uint32_t slotOffsets[kSlotCount + 1] = {};
  // Grows with each offset read and ends as the size of the header this version really has; the
  // section check uses it as the lowest valid offset.
  int headerSize = 12;
  Guarded(QStringLiteral("FONT block header"), [&] {
    // 76 bytes: the 12 fixed ones and the 16 slots that exist from version 0 on.
    block.RequireRemaining(12 + 16 * 4, "FONT block header");
    version = ReadUInt32(block);
    fFontId = ReadUInt32(block);
    fIsSymbol = ReadBoolean(block);
    fIncludesVertical = ReadBoolean(block);
    block.Seek(2, TSeekOrigin::soCurrent);
    // A later version is read as the current one.
    const uint32_t effective = std::min(version, kProjectStreamVersion);
    // A version 21 block has slots 1 to 18, which makes its header 12 + 4 * 18 = 84 bytes. Slot 19
    // needs version 22, so the loop stops there and the rest keep offset 0.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      if (int(effective) < kSlots[slot - 1].MinVersion) break;
      slotOffsets[slot] = ReadUInt32(block);
      headerSize = 12 + 4 * slot;
    }
  });
  // Limited here too, since the value inside the header reader is local and the section readers
  // below are given this one.
  version = std::min(version, kProjectStreamVersion);
  const int blockVersion = int(version);

  // Slots 1 to 5 and 7 to 15 must hold a section; the others may be 0.
  auto section = [&](int aSlot, auto&& aRead) {
    const uint32_t offset = slotOffsets[aSlot];
    const bool required = aSlot <= 15 && aSlot != 6;
    if (offset == 0 && !required) return;
    const QString place = SectionPlace(aSlot, offset);
    // A required slot with offset 0 fails here, as does an offset that points into the header or
    // past the block. In a version 0 block, offset 60 is refused because the header takes 76
    // bytes.
    if (offset == 0 || offset < uint32_t(headerSize) || int64_t(offset) >= size)
      RaiseProject(place + QStringLiteral(": the offset lies outside the block's sections (block size %1)").arg(size));
    // Each section is found by its offset, so the calls below may run in another order than the
    // file's, and a section that reads too little does not shift the next one.
    block.SetPosition(offset);
    Guarded(place, [&] { aRead(block); });
  };

  // The order of the calls matters. The font names in slot 6 use the axes, masters, instances and
  // metrics read before them, and slots 18 to 20 fill glyphs that exist only once slot 9 has set
  // the glyph count.
  section(1, [&](TStream& s) { fVariationAxes->LoadFromProjectStream(s); });
  section(2, [&](TStream& s) { fFontMasters->LoadFromProjectStream(s); });
  section(3, [&](TStream& s) { fVarInstances->LoadFromProjectStream(s); });
  section(4, [&](TStream& s) { fStyleAttributes->LoadFromProjectStream(s); });
  section(5, [&](TStream& s) { fGlobalMetrics->LoadFromStream(s, blockVersion); });
  section(6, [&](TStream& s) { LoadFontNamesFromStream(s); });
  section(7, [&](TStream& s) { fPalettes->LoadFromStream(s, blockVersion); });
  section(8, [&](TStream& s) { fTags->LoadFromStream(s); });
  // Set while slot 9 is read and handed to slot 18, whose helper layers are read by the outline
  // section's version as well as the block's.
  int outlineVersion = int(kGlyphOutlinesVersion);
  section(9, [&](TStream& s) {
    outlineVersion = int(std::min<uint32_t>(ReadUInt32(s), kGlyphOutlinesVersion));
    // Only a look ahead: the outline reader reads the version itself and counts its record ends
    // from that position, so the stream must be back at the section's start.
    s.Seek(-4, TSeekOrigin::soCurrent);
    LoadGlyphOutlinesFromStreamQM14(s);
  });
  section(10, [&](TStream& s) { LoadChararactersFromStream(s); });
  section(11, [&](TStream& s) { fFeatureSet->LoadFromProjectStreamEx(s); });
  section(18, [&](TStream& s) { LoadHelperLayersFromStream(s, blockVersion, outlineVersion); });
  section(19, [&](TStream& s) { LoadBackgroundAnchorsFromStream(s); });
  section(20, [&](TStream& s) { LoadSmartAnchorsFromStream(s); });
  section(21, [&](TStream& s) { RequiredZonesAndStems().LoadZonesFromProjectStream(s); });
  section(22, [&](TStream& s) { RequiredZonesAndStems().LoadStemsFromProjectStream(s); });
  section(12, [&](TStream& s) { LoadUVSFromStream(s); });
  section(13, [&](TStream& s) { fGaspRanges->LoadFromStream(s); });
  section(14, [&](TStream& s) { fUnknownTables->LoadFromStream(s); });
  section(15, [&](TStream& s) { fHintingTables->LoadFromStream(s); });
  // A note for the whole font becomes the default master's note. Without a default master the text
  // is read and dropped.
  section(16, [&](TStream& s) {
    const QString note = ReadUnicodeString(s);
    if (TFontMaster* master = fFontMasters->DefaultMaster()) master->SetNote(note);
  });
  section(17, [&](TStream& s) { fVariableFonts->LoadFromStream(s); });
  // The helper layers came after the outlines were bounded.
  BoundLoadedComponents();

  TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
  // The default master becomes the current layer and is selected, and so is the instance at its
  // coordinates. If no instance matches, the first one is taken, which the count check above
  // guarantees to exist.
  fLayerInstance->SetLayer(defaultMaster);
  if (defaultMaster) defaultMaster->SetSelected(true);
  if (fVarInstances->Count() > 0) {
    TVarInstance* instance = nullptr;
    if (!defaultMaster || !fVarInstances->FindByCoordinates(defaultMaster->Coordinates(), instance))
      instance = fVarInstances->Items(0);
    instance->SetSelected(true);
  }
  // The sections were read by seeking, so the stream may stand anywhere; it is left at the end of
  // the block.
  aStream.SetPosition(start + size);
}

// The counts and the whole table of record ends are checked before the document is changed, so a
// damaged table fails while the glyphs are still untouched. Then the glyphs are created, each is
// read through a window of its own, and the components are connected.
void TFontContainer::LoadGlyphOutlinesFromStreamQM14(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint32_t version = ReadUInt32(aStream);
  const uint32_t glyphCount = ReadUInt32(aStream);
  const uint32_t entryCount = ReadUInt32(aStream);
  // Offsets first, then at least the smallest record for every glyph.
  if (int64_t(entryCount) * 4 > aStream.Remaining())
    RaiseProject(QStringLiteral("%1 glyph offsets at offset %2 do not fit in the %3 bytes left")
                     .arg(entryCount)
                     .arg(start + 8)
                     .arg(aStream.Remaining()));
  // Fewer records than glyphs is accepted: the glyphs after the last record are created but
  // nothing is read into them.
  if (entryCount > glyphCount)
    RaiseProject(QStringLiteral("%1 glyph records at offset %2 for %3 glyphs").arg(entryCount).arg(start + 8).arg(glyphCount));
  std::vector<uint32_t> entries(entryCount);
  for (uint32_t& e : entries) e = ReadUInt32(aStream);
  const int64_t records = aStream.Position();
  // Bounds the count before any glyph is created, so a damaged number cannot ask for a huge font.
  // At 24 bytes per record, 2400 bytes from the section's start allow at most 100 glyphs. The
  // second test keeps the count within the int32_t that SetGlyphCount is given.
  if (int64_t(glyphCount) * kMinGlyphRecord > aStream.Size() - start || glyphCount > uint32_t(INT32_MAX))
    RaiseProject(QStringLiteral("Glyph count %1 at offset %2 does not fit in the section").arg(glyphCount).arg(start + 4));
  // Each entry ends one record: they ascend from the first record on and
  // stay inside the stream.
  int64_t previous = records;
  for (uint32_t i = 0; i < entryCount; ++i) {
    const int64_t end = start + int64_t(entries[i]);
    // Equal ends pass this check and give an empty window, which is then left to the glyph's own
    // reader. The limit is the end of the stream, not the start of the next section.
    if (end < previous || end > aStream.Size())
      RaiseProject(QStringLiteral("Glyph %1: record end %2 at offset %3 lies outside the section")
                       .arg(i)
                       .arg(entries[i])
                       .arg(start + 12 + 4 * int64_t(i)));
    previous = end;
  }

  // The bracket must be closed on both paths, so the catch block ends it before passing the
  // exception on.
  BeginUpdate();
  try {
    SetGlyphCount(int32_t(glyphCount));
    int64_t recordStart = records;
    for (uint32_t i = 0; i < entryCount; ++i) {
      const int64_t recordEnd = start + int64_t(entries[i]);
      Guarded(QStringLiteral("glyph %1 at offset %2").arg(i).arg(recordStart), [&] {
        // The window keeps a glyph's reader inside its own record, so a wrong length in one glyph
        // cannot consume bytes of the next.
        TSubStream record(aStream, recordStart, recordEnd - recordStart);
        Items(int32_t(i))->LoadGlyphFromStreamQM14(record, int(std::min<uint32_t>(version, kGlyphOutlinesVersion)));
      });
      // Moves to the recorded end whatever the glyph's reader consumed, which also skips the
      // padding after the record.
      aStream.SetPosition(recordEnd);
      recordStart = recordEnd;
    }
    // Runs after the last record because a component may refer to a glyph that comes later in the
    // font.
    InitCompositeConnections();
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

// aVersion is the block's version and aLayerVersion the outline section's. The glyphs must already
// exist, as the pieces are matched to them by index.
void TFontContainer::LoadHelperLayersFromStream(TStream& aStream, int aVersion, int aLayerVersion) {
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count) * 4, "helper layers");
  // The smaller count wins: surplus pieces stay unread, and glyphs beyond the stored count keep
  // what they have.
  const int32_t glyphs = std::min<int64_t>(count, Count());
  for (int32_t i = 0; i < glyphs; ++i)
    Guarded(QStringLiteral("glyph %1 at offset %2").arg(i).arg(aStream.Position()),
            [&] { Items(i)->Layers().LoadAuxiliaryFromStream(aStream, aLayerVersion, aVersion); });
}

void TFontContainer::LoadBackgroundAnchorsFromStream(TStream& aStream) {
  LoadLayerAnchorsSection(aStream, TLayerAnchorSectionKind::lasMasterBackground);
}

void TFontContainer::LoadSmartAnchorsFromStream(TStream& aStream) {
  LoadLayerAnchorsSection(aStream, TLayerAnchorSectionKind::lasSmartOwn);
}

// Reads what SaveLayerAnchorsSection wrote, with aKind telling each glyph which layers the piece
// belongs to. The check asks for at least 4 bytes per stored glyph before the loop starts.
void TFontContainer::LoadLayerAnchorsSection(TStream& aStream, TLayerAnchorSectionKind aKind) {
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(int64_t(count) * 4, "layer anchors");
  const int32_t glyphs = std::min<int64_t>(count, Count());
  for (int32_t i = 0; i < glyphs; ++i)
    Guarded(QStringLiteral("glyph %1 at offset %2").arg(i).arg(aStream.Position()),
            [&] { Items(i)->LoadLayerAnchorsChunk(aStream, aKind); });
}

void TFontContainer::LoadFontNamesFromStream(TStream& aStream) {
  TVarInstance* instance = nullptr;
  TFontMaster* master = fFontMasters->DefaultMaster();
  // The names go to the instance at the default master's coordinates. If there is none, or no
  // default master, a new instance is added at the axes' default coordinates to receive them.
  if (!master || !fVarInstances->FindByCoordinates(master->Coordinates(), instance)) {
    instance = fVarInstances->AddInstance();
    fVariationAxes->DefaultCoordinates(instance->Coordinates);
  }
  {
    // A temporary reader of the old names, given the metrics and the instance found above. Its
    // scope ends before FixFontNames runs.
    TFontNaming naming;
    naming.LoadFromStream(aStream, *fGlobalMetrics, *instance);
  }
  FixFontNames();
}

// ---- older projects -------------------------------------------------------------------------

void TFontContainer::LoadGlyphOutlinesFromStreamQM13(TStream& aStream, bool aDispatch) {
  // Unlike the newer outline section, the numbers here are big-endian and there is a single count.
  // The glyphs must exist beforehand, so more records than glyphs is an error. Record ends count
  // from the block's start.
  const int64_t start = aStream.Position();
  const uint32_t version = ReadUInt32BE(aStream);
  const uint32_t count = ReadUInt32BE(aStream);
  if (int64_t(count) * 4 > aStream.Remaining())
    RaiseProject(QStringLiteral("LUTL block: %1 glyph offsets at offset %2 do not fit").arg(count).arg(start + 4));
  if (count > uint32_t(Count()))
    RaiseProject(QStringLiteral("LUTL block: %1 glyph records at offset %2 for %3 glyphs").arg(count).arg(start + 4).arg(Count()));
  std::vector<uint32_t> entries(count);
  for (uint32_t& e : entries) e = ReadUInt32BE(aStream);
  BeginUpdate();
  try {
    // Marks every glyph that has a record before the first one is read; InitCompositeConnections
    // takes the mark off again once the components are connected.
    for (uint32_t i = 0; i < count; ++i) Items(int32_t(i))->ChangeStates({GS::gsLoading}, {});
    int64_t recordStart = aStream.Position();
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t recordEnd = start + int64_t(entries[i]);
      // Checked as the loop goes, so the glyphs before a bad entry have already been read when it
      // is refused.
      if (recordEnd < recordStart || recordEnd > aStream.Size())
        RaiseProject(QStringLiteral("LUTL block, glyph %1: record end %2 at offset %3 lies outside the block")
                         .arg(i)
                         .arg(entries[i])
                         .arg(start + 8 + 4 * int64_t(i)));
      Guarded(QStringLiteral("LUTL block, glyph %1 at offset %2").arg(i).arg(recordStart), [&] {
        TSubStream record(aStream, recordStart, recordEnd - recordStart);
        Items(int32_t(i))->LoadGlyphOutlineFromProjectStreamQM13(record, int(version));
      });
      aStream.SetPosition(recordEnd);
      recordStart = recordEnd;
    }
    InitCompositeConnections();
  } catch (...) {
    EndUpdate(aDispatch);
    throw;
  }
  EndUpdate(aDispatch);
}

void TFontContainer::LoadGlyphPropsFromStreamQM13(TStream& aStream, int32_t aGlyphCount) {
  const uint32_t version = ReadUInt32(aStream);
  // Version 0 ends the reading right after the version number, leaving the glyphs as they are.
  if (version == 0) return;
  aStream.Seek(4, TSeekOrigin::soCurrent);
  // The records carry no offsets, so each begins where the one before it stopped. Reading ends at
  // the smaller of the given count and the document's own, and the stream is left there.
  const int32_t count = std::min(aGlyphCount, Count());
  BeginUpdate();
  try {
    for (int32_t i = 0; i < count; ++i)
      Guarded(QStringLiteral("GLYF block, glyph %1 at offset %2").arg(i).arg(aStream.Position()),
              [&] { Items(i)->LoadPropertiesFromStreamQM13(aStream, int(version)); });
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// ---- composite connections ------------------------------------------------------------------

void TFontContainer::InitCompositeConnections() {
  // Visits every layer of every glyph and, where a layer has one, its background. It needs all
  // outlines in place, so both outline readers call it after their last record.
  for (TGlyphContainer* glyph : fItems)
    for (const auto& layer : glyph->Layers()) {
      layer->InitCompositeConnections();
      if (TBackgroundLayer* background = layer->BackgroundIfExists()) background->InitCompositeConnections();
    }
  // An outline whose components lead back to its glyph is cleared, and
  // components past the nesting bound go, in one walk from the leaves up.
  BoundLoadedComponents();
  // The loading mark comes off only after the component bounds are applied, and from all glyphs,
  // including those that had no record.
  for (TGlyphContainer* glyph : fItems) glyph->ChangeStates({}, {GS::gsLoading});
}

// A project load runs this twice: when the outlines are connected, and again after the helper
// layers, which can bring in components of their own. Each run adds at most one message for the
// user of the load.
void TFontContainer::BoundLoadedComponents() {
  const QString message = BoundComponentDepth(*this, TComponentCycleRule::ccrClearLayer).Message();
  if (!message.isEmpty()) fLoadMessages << message;
}

// Hands the collected messages over and leaves the list empty, so a second call returns nothing
// until another load adds some.
QStringList TFontContainer::TakeLoadMessages() { return std::exchange(fLoadMessages, {}); }

}  // namespace qm
