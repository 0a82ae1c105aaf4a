/*
 * Keeps palettes of colours and stacks of glyph layers, joined only by entry indexes: drawing a
 * stack looks up each layer's index in the palette passed in. Edits of a stack end in DoChange,
 * which tells its owner. Palettes tell nobody and know no layers, so whoever inserts or deletes an
 * entry has to renumber the stacks with ShiftEntryIndexes. Saving writes one layout, while loading
 * reads two, chosen by the caller's format number.
 */
#include "document/colorglyphs.h"

#include <algorithm>
#include <array>

#include "document/glyphcontainer.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayers.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"

namespace qm {

// ---- TFontPalette -----------------------------------------------------------------------

TAlphaColor TFontPalette::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fColors[static_cast<size_t>(aIndex)].fColor;
}

void TFontPalette::SetItem(int aIndex, TAlphaColor aColor) {
  CheckListIndex(aIndex, Count());
  fColors[static_cast<size_t>(aIndex)].fColor = aColor;
}

void TFontPalette::Insert(int aIndex, TAlphaColor aColor) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  fColors.insert(fColors.begin() + aIndex, TFontColor{aColor});
}

void TFontPalette::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fColors.erase(fColors.begin() + aIndex);
}

bool TFontPalette::ValidEntryIndex(int32_t aIndex) const {
  return (aIndex >= 0 && aIndex < Count()) || aIndex == kForegroundPaletteEntry;
}

TAlphaColor TFontPalette::GetColor(int32_t aIndex) const {
  if (!ValidEntryIndex(aIndex)) return kDefaultForeground;
  if (aIndex == kForegroundPaletteEntry) return fForegroundColor;
  return fColors[static_cast<size_t>(aIndex)].fColor;
}

int32_t TFontPalette::FindClosestColor(TAlphaColor aColor) const {
  uint8_t r, g, b;
  SplitRGB(aColor, r, g, b);
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is always
  // taken; the strict comparison then keeps the earlier of equals. (250, 10, 0) against (255, 0,
  // 0) gives 25 + 100 = 125.
  int64_t best = 3 * 256 * 256;
  int32_t result = 0;
  for (int i = 0; i < Count(); ++i) {
    uint8_t er, eg, eb;
    SplitRGB(fColors[static_cast<size_t>(i)].fColor, er, eg, eb);
    const int64_t dr = int(er) - int(r), dg = int(eg) - int(g), db = int(eb) - int(b);
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

void TFontPalette::Assign(const TFontPalette& aSource) {
  if (&aSource == this) return;
  fForegroundColor = aSource.fForegroundColor;
  fBackgroundColor = aSource.fBackgroundColor;
  fColors = aSource.fColors;
}

// Twelve bytes of header and four per colour: 19 colours take 88 bytes. No format number is
// written, so the loader has to be told it.
void TFontPalette::SaveToStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fColors.size()));
  WriteUInt32(aStream, fForegroundColor);
  WriteUInt32(aStream, fBackgroundColor);
  for (const TFontColor& c : fColors) WriteUInt32(aStream, c.fColor);
}

void TFontPalette::LoadFromStream(TStream& aStream, int32_t aFormat) {
  fColors.clear();
  if (aFormat >= 20) {
    const uint32_t count = ReadUInt32(aStream);
    fForegroundColor = ReadUInt32(aStream);
    fBackgroundColor = ReadUInt32(aStream);
    // Checked before the resize, so a damaged count can't ask for a huge block; the product is
    // taken in 64 bits, as 0x40000000 * 4 would wrap to 0 in 32.
    aStream.RequireRemaining(int64_t(count) * 4, "palette colours");
    fColors.resize(count);
    for (TFontColor& c : fColors) c.fColor = ReadUInt32(aStream);
    return;
  }
  // The older header takes 10 bytes. Only the two defaults are converted and made opaque; the
  // entries are stored as read, alpha included.
  const uint16_t count = ReadUInt16BE(aStream);
  fForegroundColor = ColorToOpaqueAlphaColor(ReadInt32BE(aStream));
  fBackgroundColor = ColorToOpaqueAlphaColor(ReadInt32BE(aStream));
  aStream.RequireRemaining(int64_t(count) * 4, "palette colours");
  fColors.resize(count);
  for (TFontColor& c : fColors) c.fColor = ReadUInt32BE(aStream);
}

// ---- TPalettesList ----------------------------------------------------------------------

TFontPalette* TPalettesList::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

TFontPalette* TPalettesList::Add() { return Insert(Count()); }

TFontPalette* TPalettesList::Insert(int aIndex) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  // Each palette is its own heap block, so pointers handed out stay valid while others are
  // inserted or deleted; the list still owns them.
  return fItems.insert(fItems.begin() + aIndex, std::make_unique<TFontPalette>())->get();
}

void TPalettesList::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

void TPalettesList::Assign(const TPalettesList& aSource) {
  // Without this, clearing the list would empty the source too.
  if (&aSource == this) return;
  fItems.clear();
  for (const auto& palette : aSource.fItems) Add()->Assign(*palette);
}

bool TPalettesList::ValidEntryIndex(int32_t aIndex) const {
  return !fItems.empty() && fItems.front()->ValidEntryIndex(aIndex);
}

// Row order fixes the entry numbers, such as 0 for black and 4 for red. The array size must follow
// the rows: with fewer rows the rest would become black entries.
std::unique_ptr<TFontPalette> TPalettesList::CreateDefaultPalette() {
  static constexpr std::array<std::array<uint8_t, 3>, 19> kColors{{
      {0, 0, 0},     {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {255, 0, 0},
      {255, 123, 0}, {255, 212, 56},  {255, 240, 0},   {8, 255, 0},     {153, 255, 0},
      {178, 242, 61}, {0, 255, 240},  {0, 221, 255},   {167, 245, 240}, {0, 64, 255},
      {0, 136, 255}, {187, 0, 255},   {255, 0, 136},   {255, 103, 178},
  }};
  auto palette = std::make_unique<TFontPalette>();
  for (const auto& rgb : kColors) palette->Add(MakeAlphaColor(rgb[0], rgb[1], rgb[2], 255));
  return palette;
}

void TPalettesList::SaveToStream(TStream& aStream) const {
  // The count is stored in 16 bits, where 65536 would be written as 0.
  if (fItems.size() > 0xFFFF)
    RaiseError(QStringLiteral("Too many palettes (%1): at most 65535 can be stored").arg(fItems.size()));
  WriteUInt16BE(aStream, static_cast<uint16_t>(fItems.size()));
  for (const auto& palette : fItems) palette->SaveToStream(aStream);
}

void TPalettesList::LoadFromStream(TStream& aStream, int32_t aFormat) {
  fItems.clear();
  const uint16_t count = ReadUInt16BE(aStream);
  // Every palette takes at least its header.
  aStream.RequireRemaining(int64_t(count) * (aFormat >= 20 ? 12 : 10), "palettes");
  for (uint16_t i = 0; i < count; ++i) Add()->LoadFromStream(aStream, aFormat);
}

// ---- TColorGlyphs -----------------------------------------------------------------------

TColorGlyphs::TColorGlyphs(TElementSelection* aSelection) : fSelection(aSelection) {
  // A selection passed in is neither owned nor hooked, and has to outlive this stack.
  if (fSelection) return;
  fOwnSelection = std::make_unique<TElementSelection>();
  fSelection = fOwnSelection.get();
  fSelection->SetOnNotify([this](const TElementSelectionItem&, TListNotification) { SelectionNotify(); });
}

TColorGlyphs::~TColorGlyphs() {
  // Members declared after fOwnSelection, the handlers among them, are destroyed before it, so a
  // notice sent while it goes down would reach dead members.
  if (fOwnSelection) fOwnSelection->SetOnNotify(nullptr);
}

const TColorGlyph& TColorGlyphs::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fColorGlyphs[static_cast<size_t>(aIndex)];
}

// Neither argument is checked: a null glyph is stored, and the queries and drawing allow for it;
// an unknown entry paints opaque black through GetColor.
void TColorGlyphs::Add(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
  fColorGlyphs.push_back({aGlyph, aPaletteEntryIndex});
  DoChange();
}

void TColorGlyphs::Insert(int aIndex, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  fColorGlyphs.insert(fColorGlyphs.begin() + aIndex, TColorGlyph{aGlyph, aPaletteEntryIndex});
  DoChange();
}

void TColorGlyphs::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fColorGlyphs.erase(fColorGlyphs.begin() + aIndex);
  DoChange();
}

void TColorGlyphs::Clear() {
  fColorGlyphs.clear();
  DoChange();
}

// aTo is the position in the finished stack: for A B C D, moving 0 to 2 gives B C A D, and moving
// 3 to 1 gives A D B C. The layer is copied first because erase destroys it.
void TColorGlyphs::ChangeGlyphOrder(int aFrom, int aTo) {
  CheckListIndex(aFrom, Count());
  CheckListIndex(aTo, Count());
  const TColorGlyph moved = fColorGlyphs[static_cast<size_t>(aFrom)];
  fColorGlyphs.erase(fColorGlyphs.begin() + aFrom);
  fColorGlyphs.insert(fColorGlyphs.begin() + aTo, moved);
  DoChange();
}

void TColorGlyphs::SetPaletteEntryIndex(int aIndex, int32_t aPaletteEntryIndex) {
  CheckListIndex(aIndex, Count());
  fColorGlyphs[static_cast<size_t>(aIndex)].fPaletteEntryIndex = aPaletteEntryIndex;
  DoChange();
}

// Copies the glyph pointers, not the glyphs, so both stacks refer to the same glyphs. Selection,
// states and handlers stay this stack's own.
void TColorGlyphs::Assign(const TColorGlyphs& aSource) {
  if (&aSource == this) return;
  fColorGlyphs.clear();
  for (const TColorGlyph& c : aSource.fColorGlyphs) fColorGlyphs.push_back(c);
  DoChange();
}

bool TColorGlyphs::Contains(const TGlyphContainer* aGlyph) const {
  return std::any_of(fColorGlyphs.begin(), fColorGlyphs.end(),
                     [aGlyph](const TColorGlyph& c) { return c.fGlyph == aGlyph; });
}

bool TColorGlyphs::ContainsMarkedComponent() const {
  return std::any_of(fColorGlyphs.begin(), fColorGlyphs.end(), [](const TColorGlyph& c) {
    return c.fGlyph && c.fGlyph->HasFlag(TGlyphContainerFlag::gfUsedBy);
  });
}

bool TColorGlyphs::HasMemberChanges() const {
  return std::any_of(fColorGlyphs.begin(), fColorGlyphs.end(), [](const TColorGlyph& c) {
    return c.fGlyph && c.fGlyph->HasState(TGlyphContainerState::gsOutlineChanged);
  });
}

bool TColorGlyphs::UsesColor(int32_t aIndex) const {
  return std::any_of(fColorGlyphs.begin(), fColorGlyphs.end(),
                     [aIndex](const TColorGlyph& c) { return c.fPaletteEntryIndex == aIndex; });
}

TDoubleRect TColorGlyphs::GetBoundingBox(const TBaseLayer* aLayer) const {
  TDoubleRect result{};
  // A union starting from the zero rectangle would pull in the origin: a box from 100 to 300 would
  // grow to 0 to 300.
  bool first = true;
  for (const TColorGlyph& c : fColorGlyphs) {
    if (!c.fGlyph) continue;
    const TDoubleRect box = c.fGlyph->BoundingBoxInk(aLayer);
    result = first ? box : UnionDoubleRect(result, box);
    first = false;
  }
  return result;
}

void TColorGlyphs::DrawOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions,
                                const TOutlinePositionScaleTransformData& aData, const TFontPalette& aPalette) const {
  if (fColorGlyphs.empty()) {
    DrawBackgroundAndMetrics(aCanvas, aOptions, aData);
    return;
  }
  TCanvasScene scene(aCanvas);
  if (!scene.Active()) return;
  // aOptions is a copy, so changes made for one layer carry over to the next but not to the
  // caller.
  for (const TColorGlyph& c : fColorGlyphs) {
    if (aOptions.FillOutline) aOptions.FillColor = aPalette.GetColor(c.fPaletteEntryIndex);
    if (c.fGlyph) {
      std::unique_ptr<TLayerInstance> instance = c.fGlyph->Layers().InstanceNeededEx(aData.Layer);
      instance->Layer().Outline().DrawOnBitmap(aCanvas, aOptions, aData);
    } else {
      DrawBackgroundAndMetrics(aCanvas, aOptions, aData);
    }
    // Background and metrics come with the first layer only.
    aOptions.FillBackground = false;
    aOptions.ShowMetrics = false;
  }
}

// Deleting entry 3 calls for (4, -1): index 5 becomes 4, while a layer on 3 keeps 3 and now shows
// the entry that moved there. However many layers move, one change is told, and none if none
// moved.
void TColorGlyphs::ShiftEntryIndexes(int32_t aFrom, int32_t aDelta) {
  bool changed = false;
  for (TColorGlyph& c : fColorGlyphs)
    if (c.fPaletteEntryIndex >= aFrom && c.fPaletteEntryIndex != kForegroundPaletteEntry) {
      c.fPaletteEntryIndex += aDelta;
      changed = true;
    }
  if (changed) DoChange();
}

void TColorGlyphs::DoChange() {
  if (fOnChange) fOnChange(this);
}

void TColorGlyphs::SelectionNotify() {
  // Set before the handler runs, so the handler can read it from States; it stays until
  // ResetStates. Only a stack with its own selection gets here.
  fStates.Include(TLayerState::lsSelectionChanged);
  if (fOnSelectionChange) fOnSelectionChange(this);
}

}  // namespace qm
