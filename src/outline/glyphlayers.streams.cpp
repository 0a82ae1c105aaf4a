// The stream forms of a glyph's layer list: the master, helper and smart
// sections of project files, the complete form and the master-deletion form
// of undo steps, the universal form keyed by location, the outline-only
// form; and the list operations the readers need.
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.numbers.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayers.h"
#include "outline/layersidedata.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Writes the value with its lowest byte first, so 258 becomes 2, 1, 0, 0. It fills in counts and
// lengths that are known only after the data has been written; callers set the stream position
// again afterwards.
void WriteUInt32At(TStream& aStream, uint32_t aValue, int64_t aPosition) {
  const uint8_t bytes[4] = {uint8_t(aValue), uint8_t(aValue >> 8), uint8_t(aValue >> 16), uint8_t(aValue >> 24)};
  StreamWriteAt(aStream, bytes, 4, aPosition);
}

// A count read from a stream whose records take at least aMinRecord bytes.
uint32_t ReadCount(TStream& aStream, int64_t aMinRecord, const char* aWhat) {
  const uint32_t count = ReadUInt32(aStream);
  // The product is taken in 64 bits, so a huge count cannot wrap to a small size. It is refused
  // here, before a caller sizes a vector or starts a loop by it.
  aStream.RequireRemaining(int64_t(count) * aMinRecord, aWhat);
  return count;
}

}  // namespace

TFontCore* TGlyphLayers::FontObject() const { return fGlyph ? fGlyph->FontContainer() : nullptr; }

// The lenient lookup: a missing font or an index out of range gives null. Helper and smart layers
// use it because they can do without a master.
TFontMaster* TGlyphLayers::MasterAtIndex(int64_t aIndex) const {
  TFontCore* font = FontObject();
  if (!font || aIndex < 0 || aIndex >= font->FontMasters().Count()) return nullptr;
  return font->FontMasters().Items(static_cast<int>(aIndex));
}

// The strict lookup for records that make no sense without their master. Without a font the count
// is 0, so every index raises and the last line is reached only with a font.
TFontMaster* TGlyphLayers::MasterAtIndexChecked(int64_t aIndex) const {
  TFontCore* font = FontObject();
  const int count = font ? font->FontMasters().Count() : 0;
  // The error takes an int, so a larger index is held at the int limit for the message: 3000000000
  // is reported as 2147483647.
  if (aIndex < 0 || aIndex >= count) RaiseListIndexError(static_cast<int>(std::min<int64_t>(aIndex, INT32_MAX)));
  return font->FontMasters().Items(static_cast<int>(aIndex));
}

uint32_t TGlyphLayers::MasterIndexOf(const TFontMaster* aMaster) {
  return aMaster ? static_cast<uint32_t>(aMaster->ItemIndex()) : 0;
}

// Puts a new layer for the master at the given place, with the index held within the list. The
// list owns the layer; the returned pointer stays good when the list grows, as only the owning
// pointers move. A layer that the master may already have is not looked for.
TGlyphLayerMaster* TGlyphLayers::InsertMaster(int aIndex, TFontMaster* aFontMaster) {
  aIndex = std::clamp(aIndex, 0, Count());
  auto layer = std::make_unique<TGlyphLayerMaster>(this, aFontMaster);
  auto* result = layer.get();
  fItems.insert(fItems.begin() + aIndex, std::move(layer));
  Changed();
  return result;
}

// Asks for all layers what DecomposeDecorationsMarkedForDeletion asks per layer, and stops at the
// first decoration whose glyph is pending deletion.
bool TGlyphLayers::HasDecorationsMarkedForDeletion() const {
  for (const auto& layer : fItems) {
    const TPathDecorations& decorations = layer->PathDecorations();
    for (int32_t i = 0; i < decorations.Count(); ++i) {
      const TGlyphCore* glyph = decorations.Items(i)->Glyph;
      if (glyph && glyph->HasState(TGlyphContainerState::gsDeletePending)) return true;
    }
  }
  return false;
}

void TGlyphLayers::RemoveHelperLayers() {
  // The walk runs backwards, so a deletion shifts only layers that have been looked at already.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->LayerKind() == TGlyphLayerKind::glkHelper) Delete(i);
}

void TGlyphLayers::DeleteSmartLayers() {
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->LayerKind() == TGlyphLayerKind::glkSmart) Delete(i);
  // The smart interpolator depends on the smart layers, so it is invalidated after they are gone.
  InvalidateSmartInterpolator();
}

// Turns the background kept inside a master layer into a helper layer of its own, named Background
// and hidden at first.
void TGlyphLayers::MigrateLegacyMaskToBackground() {
  // Helpers are appended while the walk goes on: it covers the layers that
  // were there before.
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(Items(i));
    if (!layer) continue;
    TBackgroundLayer* background = layer->Background();
    if (!background || background->Outline().Elements().Count() == 0) continue;
    // A master that already has a background helper keeps it, and the one inside its layer then
    // stays where it is. Running the migration again therefore adds no second helper.
    if (FindBackground(layer->Master())) continue;
    auto helper = std::make_unique<TGlyphLayerDesignHelper>(this, layer->Master());
    helper->SetName(QStringLiteral("Background"));
    helper->SetLayerVisible(false);
    helper->Outline().Assign(background->Outline());
    Add(std::move(helper));
    // The old background is cleared only after its outline has been copied into the helper, which
    // by now belongs to the list.
    layer->ClearBackground();
  }
}

// ---------------------------------------------------------------------------
// Anchor lists of layers

void TGlyphLayers::SaveLayerAnchors(TStream& aStream, const TVarAnchorSetList& aAnchors) const {
  aAnchors.SaveToProjectStream(aStream);
}

void TGlyphLayers::LoadLayerAnchors(TStream& aStream, TVarAnchorSetList& aAnchors) const {
  // The list is given the font's anchor owner and classes before it reads, so they are in place
  // while the records come in. Without a font it reads without them.
  if (TFontCore* font = FontObject())
    aAnchors.SetFeatureSet(&font->AnchorsOwner(), &font->AnchorClasses());
  aAnchors.LoadFromStreamQM14(aStream);
}

// Looks at the count and puts the stream back, so the reader that follows finds the list from its
// first byte. Callers use it to avoid creating a background just to hold an empty list.
int TGlyphLayers::PeekAnchorSetCount(TStream& aStream) {
  const int64_t at = aStream.Position();
  const uint32_t count = ReadUInt32(aStream);
  aStream.SetPosition(at);
  return static_cast<int>(count);
}

// Steps over a list that consists of its count alone. That fits only after PeekAnchorSetCount gave
// 0; a filled list would leave its records unread.
void TGlyphLayers::SkipEmptyAnchorBlob(TStream& aStream) {
  aStream.RequireRemaining(4, "anchor set count");
  aStream.Seek(4, TSeekOrigin::soCurrent);
}

// ---------------------------------------------------------------------------
// Master layers

void TGlyphLayers::SaveToStreamQM14(TStream& aStream) {
  // The masters are gathered once and walked twice, first for the layer records and then for the
  // background decorations. Both parts thus have the same order, which the reader uses to pair
  // them, as the second part carries no index.
  std::vector<TGlyphLayerNew*> masters;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster) masters.push_back(layer.get());
  WriteUInt32(aStream, static_cast<uint32_t>(masters.size()));
  for (TGlyphLayerNew* layer : masters) {
    WriteUInt32(aStream, MasterIndexOf(layer->MasterRef()));
    layer->SaveToStreamQM14(aStream);
  }
  // Every master layer gets an entry here. One without a background writes a count of 0, which the
  // reader steps over without creating a background.
  for (TGlyphLayerNew* layer : masters) {
    if (TBackgroundLayer* background = layer->BackgroundIfExists())
      background->PathDecorations().SaveToStream(aStream, &background->Outline().Elements());
    else
      WriteUInt32(aStream, 0);
  }
}

// Replaces the list by the master layers of the stream. It clears first, so it has to run before
// the helper and smart sections are read, whose readers append to the list.
void TGlyphLayers::LoadGlyphFromStreamQM14(TStream& aStream, int aVersion) {
  Clear();
  // An entry takes at least its master index and a tag record.
  const uint32_t count = ReadCount(aStream, 10, "master layers");
  for (uint32_t i = 0; i < count; ++i) {
    // An index without a master raises, and the layers read up to then stay in the list.
    TFontMaster* master = MasterAtIndexChecked(ReadUInt32(aStream));
    AddMaster(master)->LoadFromStreamQM14(aStream, aVersion);
  }
  // The background decorations follow the layer records only from version 22 on; reading them from
  // an older stream would consume whatever comes next.
  if (aVersion >= 22) {
    for (const auto& layer : fItems) {
      if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
      // An empty list needs no background to hold it.
      if (!layer->BackgroundIfExists() && PeekAnchorSetCount(aStream) == 0) {
        SkipEmptyAnchorBlob(aStream);
        continue;
      }
      // Reached for a filled list or for a layer that has a background already. The elements are
      // passed along because the decorations were saved against them.
      TBackgroundLayer* background = layer->Background();
      background->PathDecorations().LoadFromStream(aStream, FontObject(), &background->Outline().Elements(), {},
                                                   aVersion);
    }
  }
  InvalidateCompatibility();
  InvalidateInstance();
}

// ---------------------------------------------------------------------------
// Helper layers

namespace {

void SaveHelpers(TGlyphLayers& aLayers, TStream& aStream, bool aUniversal) {
  std::vector<TGlyphLayerDesignHelper*> helpers;
  // Helpers are written in list order. The record fields that follow have to keep step with
  // LoadHelpers, which reads them in the same sequence.
  for (const auto& layer : aLayers)
    if (layer->LayerKind() == TGlyphLayerKind::glkHelper)
      if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(layer.get())) helpers.push_back(helper);
  WriteUInt32(aStream, static_cast<uint32_t>(helpers.size()));
  for (TGlyphLayerDesignHelper* helper : helpers) {
    // A helper without master is written as -1, which reads back as one.
    WriteInt32(aStream, helper->MasterRef() ? helper->MasterRef()->ItemIndex() : -1);
    WriteUTF16BEString(aStream, helper->Name());
    WriteBoolean(aStream, helper->LayerVisible());
    WriteBoolean(aStream, helper->LayerLocked());
    WriteInt32(aStream, static_cast<int32_t>(helper->LayerColor()));
    WriteDouble(aStream, helper->LayerOpacity());
    if (aUniversal)
      helper->SaveToStreamQM14Universal(aStream);
    else
      helper->SaveToStreamQM14(aStream);
    aLayers.SaveLayerAnchors(aStream, *helper->GetAnchors());
    // Only an existing background is asked for, so saving does not create one. Without it a count
    // of 0 holds its place and the record keeps its shape.
    const TBackgroundLayer* background = helper->BackgroundIfExists();
    if (background && background->GetAnchors())
      aLayers.SaveLayerAnchors(aStream, *background->GetAnchors());
    else
      WriteUInt32(aStream, 0);
    // The tail comes last because it refers to the elements and anchors written before it; the
    // reader likewise calls its counterpart once both anchor lists are filled.
    layersidedata::SaveHelperTail(helper->Outline().Elements(), helper->GetAnchors(),
                                  background ? &background->Main().Outline()->Elements() : nullptr,
                                  background ? background->GetAnchors() : nullptr, aStream);
  }
}

}  // namespace

void TGlyphLayers::SaveAuxiliaryToStream(TStream& aStream) { SaveHelpers(*this, aStream, false); }

void TGlyphLayers::SaveAuxiliaryToUniversalStream(TStream& aStream) { SaveHelpers(*this, aStream, true); }

void TGlyphLayers::LoadAuxiliaryFromStream(TStream& aStream, int aVersion, int aContainerVersion) {
  LoadHelpers(aStream, aVersion, aContainerVersion, false, 1.0);
}

void TGlyphLayers::LoadAuxiliaryFromUniversalStream(TStream& aStream, int aVersion, int aContainerVersion,
                                                    double aScale) {
  LoadHelpers(aStream, aVersion, aContainerVersion, true, aScale);
}

void TGlyphLayers::LoadHelpers(TStream& aStream, int aVersion, int aContainerVersion, bool aUniversal,
                               double aScale) {
  // The old helpers go first, so the section replaces them instead of adding to them. Master and
  // smart layers stay.
  RemoveHelperLayers();
  // Master, name length, two flags, colour, opacity, tag.
  const uint32_t count = ReadCount(aStream, 4 + 2 + 2 + 4 + 8 + 6, "helper layers");
  for (uint32_t i = 0; i < count; ++i) {
    // The index is read as a signed number: -1, like any index the font does not have, gives a
    // helper without master instead of an error.
    auto helper = std::make_unique<TGlyphLayerDesignHelper>(this, MasterAtIndex(ReadInt32(aStream)));
    helper->SetName(ReadUTF16BEString(aStream));
    helper->SetLayerVisible(ReadBoolean(aStream));
    helper->SetLayerLocked(ReadBoolean(aStream));
    helper->SetLayerColor(static_cast<TAlphaColor>(ReadInt32(aStream)));
    helper->SetLayerOpacity(ReadDouble(aStream));
    if (aUniversal)
      helper->LoadFromStreamQM14Universal(aStream, aVersion, aScale);
    else
      helper->LoadFromStreamQM14(aStream, aVersion);
    if (aVersion >= 15) LoadLayerAnchors(aStream, *helper->GetAnchors());
    // Background anchors depend on the version of the container, not on that of the layer records,
    // so the two version arguments must not be swapped.
    if (aContainerVersion >= 23) {
      if (PeekAnchorSetCount(aStream) != 0)
        LoadLayerAnchors(aStream, *helper->Background()->GetAnchors());
      else
        SkipEmptyAnchorBlob(aStream);
    }
    // Asked for only now, since loading the outline or the anchors above may have created the
    // background.
    TBackgroundLayer* background = helper->BackgroundIfExists();
    layersidedata::LoadHelperTail(helper->Outline().Elements(), helper->GetAnchors(),
                                  background ? &background->Outline().Elements() : nullptr,
                                  background ? background->GetAnchors() : nullptr, aStream, aStream.Size());
    // The helper joins the list only when its whole record has been read. If reading raises before
    // that, the unfinished helper is discarded and the ones before it remain.
    Add(std::move(helper));
  }
}

// ---------------------------------------------------------------------------
// Smart layers

void TGlyphLayers::SaveSmartLayersToStream(TStream& aStream, bool aAnchors) {
  std::vector<TGlyphLayerSmart*> smarts;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkSmart)
      if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get())) smarts.push_back(smart);
  WriteUInt32(aStream, static_cast<uint32_t>(smarts.size()));
  for (TGlyphLayerSmart* smart : smarts) {
    WriteUInt32(aStream, MasterIndexOf(smart->Master()));
    WriteUTF16BEString(aStream, smart->Name());
    // The number of axes is written ahead of the tuple, because the reader has to pass it to the
    // tuple's loader.
    WriteUInt32(aStream, static_cast<uint32_t>(smart->SmartTuple().Count()));
    smart->SmartTuple().SaveToStream(aStream);
    smart->SaveToStreamQM14(aStream);
    // The stream does not record whether anchors were written, so the reader must be called with
    // the same aAnchors value.
    if (aAnchors) SaveLayerAnchors(aStream, *smart->GetAnchors());
  }
}

void TGlyphLayers::LoadSmartLayersFromStream(TStream& aStream, int aVersion, bool aAnchors) {
  // Name length, axis count, tag.
  const uint32_t count = ReadCount(aStream, 2 + 4 + 6, "smart layers");
  for (uint32_t i = 0; i < count; ++i) {
    auto smart = std::make_unique<TGlyphLayerSmart>(this);
    if (aVersion >= 13) {
      const uint32_t index = ReadUInt32(aStream);
      // An index the font does not know leaves the smart layer without a master; the rest of its
      // record is still read.
      if (TFontMaster* master = MasterAtIndex(index)) smart->SetMaster(master);
    }
    smart->SetName(ReadUTF16BEString(aStream));
    const uint32_t axes = ReadUInt32(aStream);
    // Each axis takes 2 bytes, so 3 axes need 6. The check comes before the count is narrowed to
    // an int.
    aStream.RequireRemaining(int64_t(axes) * 2, "smart tuple");
    smart->SmartTuple().Clear();
    smart->SmartTuple().LoadFromStream(aStream, static_cast<int>(axes));
    // Smart layer records are always of the current version.
    smart->LoadFromStreamQM14(aStream, kLayerVersion);
    if (aAnchors) LoadLayerAnchors(aStream, *smart->GetAnchors());
    // Smart layers are appended and existing ones stay, so a caller who wants to replace them has
    // to delete them first.
    Add(std::move(smart));
  }
  InvalidateSmartInterpolator();
}

// ---------------------------------------------------------------------------
// The complete form

void TGlyphLayers::SaveCompleteToStream(TStream& aStream) {
  // Writes a length, then the content. The length is first written as 0 and filled in afterwards:
  // a block starting at 100 with 50 bytes of content ends at 154, and 154 - 100 - 4 gives 50.
  auto block = [&aStream](const std::function<void()>& aWrite) {
    const int64_t at = aStream.Position();
    WriteUInt32(aStream, 0);
    aWrite();
    const int64_t end = aStream.Position();
    WriteUInt32At(aStream, static_cast<uint32_t>(end - at - 4), at);
    aStream.SetPosition(end);
  };
  // The order of master, helper and smart blocks is fixed. The blocks carry no tags, so
  // LoadCompleteFromStream knows them only by their place.
  block([&] { SaveToStreamQM14(aStream); });
  block([&] { SaveAuxiliaryToStream(aStream); });
  block([&] { SaveSmartToStream(aStream); });
}

void TGlyphLayers::LoadCompleteFromStream(TStream& aStream) {
  // Each block is read from a copy of its bytes: a block reader cannot run
  // into the next one, and the next starts where the length says.
  auto block = [&aStream](const std::function<void(TStream&)>& aRead) {
    const uint32_t length = ReadUInt32(aStream);
    // The length is checked against the stream before the bytes are copied.
    aStream.RequireRemaining(length, "layer block");
    TMemoryStream bytes;
    bytes.CopyFrom(aStream, length);
    // The copy leaves the memory stream at its end, so it has to be rewound for the reader.
    bytes.SetPosition(0);
    aRead(bytes);
  };
  // The form stores no version, so the current ones are passed. It can be read only by code with
  // the same record layout, which suits undo steps but not files.
  block([this](TStream& s) { LoadGlyphFromStreamQM14(s, kLayerVersion); });
  block([this](TStream& s) { LoadAuxiliaryFromStream(s, kLayerVersion, kContainerVersion); });
  block([this](TStream& s) {
    // The smart layers present are removed so that those of the block replace them.
    DeleteSmartLayers();
    LoadSmartFromStream(s, kLayerVersion);
  });
  InvalidateCompatibility();
  InvalidateInstance();
}

// ---------------------------------------------------------------------------
// Master deletion

void TGlyphLayers::SaveToUndoStreamMasters(TStream& aStream) {
  const int64_t at = aStream.Position();
  // The number of layers is known only after the walk, so a 0 holds its place and is overwritten
  // at the end.
  WriteUInt32(aStream, 0);
  uint32_t count = 0;
  for (int i = 0; i < Count(); ++i) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(Items(i));
    if (!layer || !layer->Master() || !layer->Master()->MarkedForDeletion()) continue;
    // The position counts in the full list, including the layers that will stay, and the records
    // come in ascending order. Reinsertion depends on both.
    WriteUInt32(aStream, static_cast<uint32_t>(i));
    WriteUInt32(aStream, MasterIndexOf(layer->Master()));
    layer->SaveToStreamQM14(aStream);
    ++count;
  }
  const int64_t end = aStream.Position();
  WriteUInt32At(aStream, count, at);
  aStream.SetPosition(end);
}

void TGlyphLayers::LoadFromUndoStreamMasters(TStream& aStream) {
  // The smallest record has 14 bytes: position, master index and a tag record.
  const uint32_t count = ReadCount(aStream, 14, "master layers");
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t position = ReadUInt32(aStream);
    // The index refers to the font's list of masters, so the deleted masters have to be back in
    // their old places before the layers are read.
    TFontMaster* master = MasterAtIndexChecked(ReadUInt32(aStream));
    // Inserting in ascending order restores the old places: of A, B, C, D with B and D deleted, A
    // and C remain; B goes in at 1, then D at 3. A position beyond the end is held at the end.
    InsertMaster(static_cast<int>(std::min<uint32_t>(position, uint32_t(Count()))), master)
        ->LoadFromStreamQM14(aStream, kLayerVersion);
  }
  InvalidateCompatibility();
  InvalidateInstance();
}

// ---------------------------------------------------------------------------
// The universal form

void TGlyphLayers::SaveToUniversalStream(TStream& aStream) {
  std::vector<TGlyphLayerNew*> masters;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster) masters.push_back(layer.get());
  const int64_t start = aStream.Position();
  // Reserves room for the count and one offset per layer, 4 bytes each. With 2 masters the table
  // takes 12 bytes and the first layer starts at offset 12.
  const QByteArray table(int(4 * (masters.size() + 1)), '\0');
  aStream.WriteBuffer(table.constData(), table.size());
  TIntegerList offsets;
  TFontCore* font = FontObject();
  for (TGlyphLayerNew* layer : masters) {
    // Offsets count from the start of this form, not of the stream, so the form can sit anywhere
    // in a larger stream.
    offsets.Add(static_cast<int32_t>(aStream.Position() - start));
    TDSLocation location;
    // The location takes the place of the master index, which would mean nothing in another font.
    // Without a font or a master the location is written as newly constructed.
    if (font && layer->MasterRef()) font->VariationAxes().SetLocation(location, *layer->MasterRef());
    location.SaveToStream(aStream);
    layer->SaveToUniversalStream(aStream);
  }
  const int64_t end = aStream.Position();
  TMemoryStream tableBytes;
  // The list writes its count followed by its values, which fills exactly the room reserved at the
  // start.
  offsets.SaveToStream(tableBytes);
  StreamWriteAt(aStream, tableBytes.Bytes().constData(), tableBytes.Size(), start);
  // The table was written back at the start, so the position has to return to the end for whatever
  // the caller writes next.
  aStream.SetPosition(end);
}

void TGlyphLayers::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                                           TGlyphPropertyFlags aGlyphPropertyFlags,
                                           TMetricsPropertyFlags aMetricsPropertyFlags) {
  const int64_t start = aStream.Position();
  const uint32_t count = ReadCount(aStream, 4, "layer offsets");
  std::vector<uint32_t> offsets(count);
  for (uint32_t& o : offsets) o = static_cast<uint32_t>(ReadInt32(aStream));
  const int64_t available = aStream.Size() - start;
  // All offsets are checked before any layer is touched. Each must point behind the table and
  // before the end of the stream: with 2 layers, anything below 12 is refused.
  for (uint32_t i = 0; i < count; ++i)
    if (offsets[i] < 4 * (count + 1) || int64_t(offsets[i]) >= available)
      RaiseError(QStringLiteral("Invalid layer offset %1 at stream position %2").arg(offsets[i]).arg(start + 4 + 4 * i));
  TFontCore* font = FontObject();
  if (!font) RaiseError(QStringLiteral("Universal layers need the glyph's font"));
  const bool outline = aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpOutline);
  // The mark names the layers read here, so nothing else may carry it.
  for (const auto& layer : fItems) layer->DoStateChange({}, {TLayerState::lsCustom});
  for (uint32_t offset : offsets) {
    // Each layer is reached by its own offset, so a record that is not read to its end does not
    // disturb the next one.
    aStream.SetPosition(start + offset);
    TDSLocation location;
    location.LoadFromStream(aStream);
    // The master at the location, of the same name when there are several:
    // another font names its masters otherwise, and a second master at one
    // location would leave the design space with two sources there.
    TFontMaster* master = font->FontMasters().ForceByLocation(location, false);
    // When the outline is wanted, a master without a layer gets one. Otherwise the record only
    // updates a layer that exists, and is skipped if there is none.
    TGlyphLayerMaster* layer = outline ? ForceMaster(master, false) : FindByMaster(master);
    if (!layer) continue;
    layer->DoStateChange({TLayerState::lsCustom}, {});
    layer->LoadFromUniversalStream(aStream, aSameFont, aScale, aGlyphPropertyFlags, aMetricsPropertyFlags);
  }
  // With the outline the stream replaces the whole list: every layer without the mark goes, helper
  // and smart layers included. Without it no layer is deleted.
  if (outline)
    for (int i = Count() - 1; i >= 0; --i)
      if (!Items(i)->States().Contains(TLayerState::lsCustom)) Delete(i);
  // The mark is needed only during this load and is taken off again, so it does not stay behind as
  // a layer state.
  for (const auto& layer : fItems) layer->DoStateChange({}, {TLayerState::lsCustom});
  InvalidateCompatibility();
  InvalidateInstance();
}

// ---------------------------------------------------------------------------
// Outlines only

void TGlyphLayers::OutlinesSaveToStream(TStream& aStream) const {
  // Neither a count nor any master index is written. The data fits only a list with the same
  // layers in the same order.
  for (const auto& layer : fItems) layer->SaveOutlineToStream(aStream);
}

void TGlyphLayers::OutlinesLoadFromStream(TStream& aStream) {
  // Reads one outline for each layer present, in list order. No layers are added or removed here,
  // so the list must be as it was when the outlines were saved.
  for (const auto& layer : fItems) layer->LoadOutlineFromStream(aStream, kLayerVersion);
  InvalidateCompatibility();
  InvalidateInstance();
}

}  // namespace qm
