#pragma once
// Colour glyphs: a glyph's stack of colour layers (each another glyph of the
// font painted with one palette entry) and the font's palettes. Entry index
// 0xFFFF is no position of a palette: it paints with the foreground colour.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "fontdata/utils.colors.h"
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.selections.h"
#include "outline/glyphlayer.h"

namespace qm {

class TBaseLayer;
class TGlyphContainer;
class TStream;

QM_DECLARE_EXCEPTION(EColorGlyphs, Exception)

inline constexpr int32_t kForegroundPaletteEntry = 0xFFFF;

struct TFontColor {
  TAlphaColor fColor = 0;
};

class TFontPalette : public TObjectEx {
  QM_OBJECTEX(TFontPalette, EColorGlyphs)

 public:
  static constexpr TAlphaColor kDefaultForeground = 0xFF000000u;
  static constexpr TAlphaColor kDefaultBackground = 0xFFFFFFFFu;

  int Count() const { return static_cast<int>(fColors.size()); }
  // EListError outside the palette.
  TAlphaColor Items(int aIndex) const;
  void SetItem(int aIndex, TAlphaColor aColor);
  void Add(TAlphaColor aColor) { fColors.push_back({aColor}); }
  // aIndex may equal Count.
  void Insert(int aIndex, TAlphaColor aColor);
  void Delete(int aIndex);
  void Clear() { fColors.clear(); }

  TAlphaColor ForegroundColor() const { return fForegroundColor; }
  void SetForegroundColor(TAlphaColor aValue) { fForegroundColor = aValue; }
  TAlphaColor BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundColor(TAlphaColor aValue) { fBackgroundColor = aValue; }

  // A position of the palette, or the foreground entry.
  bool ValidEntryIndex(int32_t aIndex) const;
  // Opaque black for an invalid entry; the foreground for 0xFFFF.
  TAlphaColor GetColor(int32_t aIndex) const;
  // The entry nearest in red, green and blue (alpha ignored); the earlier on
  // ties, 0 for an empty palette.
  int32_t FindClosestColor(TAlphaColor aColor) const;
  void Assign(const TFontPalette& aSource);

  // Little-endian count, foreground, background and colours; aFormat below
  // 20 reads the older big-endian form with system colours for the two
  // defaults. Loading clears first.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream, int32_t aFormat);

 private:
  std::vector<TFontColor> fColors;
  TAlphaColor fForegroundColor = kDefaultForeground;
  TAlphaColor fBackgroundColor = kDefaultBackground;
};

class TPalettesList : public TObjectEx {
  QM_OBJECTEX(TPalettesList, EColorGlyphs)

 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // EListError outside the list.
  TFontPalette* Items(int aIndex) const;
  TFontPalette* operator[](int aIndex) const { return Items(aIndex); }
  TFontPalette* Add();
  // aIndex may equal Count.
  TFontPalette* Insert(int aIndex);
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }
  void Assign(const TPalettesList& aSource);

  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  // False without palettes, else the first palette's answer.
  bool ValidEntryIndex(int32_t aIndex) const;
  // The 19 colours a new font starts with.
  static std::unique_ptr<TFontPalette> CreateDefaultPalette();

  // A big-endian 16-bit count, then each palette; more than 65535 palettes
  // are refused before anything is written.
  void SaveToStream(TStream& aStream) const;
  // Clears first; the count is checked against the bytes left.
  void LoadFromStream(TStream& aStream, int32_t aFormat);

 private:
  std::vector<std::unique_ptr<TFontPalette>> fItems;
};

struct TColorGlyph {
  TGlyphContainer* fGlyph = nullptr;  // not owned
  int32_t fPaletteEntryIndex = 0;
};

// The colour layers of one glyph in stacking order (first drawn first).
class TColorGlyphs : public TObjectEx {
  QM_OBJECTEX(TColorGlyphs, EColorGlyphs)

 public:
  using TNotify = std::function<void(TColorGlyphs* aSender)>;

  // The selection of colour layers is the glyph's (its layers keep it and
  // tell of its changes); without one the stack keeps its own and tells
  // OnSelectionChange.
  explicit TColorGlyphs(TElementSelection* aSelection = nullptr);
  ~TColorGlyphs() override;
  TColorGlyphs(const TColorGlyphs&) = delete;
  TColorGlyphs& operator=(const TColorGlyphs&) = delete;

  int Count() const { return static_cast<int>(fColorGlyphs.size()); }
  bool IsEmpty() const { return fColorGlyphs.empty(); }
  // EListError outside the stack.
  const TColorGlyph& Items(int aIndex) const;
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  std::vector<TColorGlyph>::const_iterator begin() const { return fColorGlyphs.begin(); }
  std::vector<TColorGlyph>::const_iterator end() const { return fColorGlyphs.end(); }

  // Each changes the stack, then tells OnChange.
  void Add(TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);
  void Insert(int aIndex, TGlyphContainer* aGlyph, int32_t aPaletteEntryIndex);
  void Delete(int aIndex);
  void Clear();
  void ChangeGlyphOrder(int aFrom, int aTo);
  void SetPaletteEntryIndex(int aIndex, int32_t aPaletteEntryIndex);
  void Assign(const TColorGlyphs& aSource);

  bool Contains(const TGlyphContainer* aGlyph) const;
  // A layer's glyph is marked "used by".
  bool ContainsMarkedComponent() const;
  // A layer's glyph is outline-changed in this update.
  bool HasMemberChanges() const;
  bool UsesColor(int32_t aIndex) const;
  // The union of the layers' ink boxes at aLayer; all zero without layers.
  TDoubleRect GetBoundingBox(const TBaseLayer* aLayer) const;
  // Each layer's glyph at the options' location, filled with its palette
  // colour; background and metrics with the first layer only (alone when
  // the stack is empty).
  void DrawOnBitmap(TDrawCanvas& aCanvas, TOutlineDrawOptions aOptions, const TOutlinePositionScaleTransformData& aData,
                    const TFontPalette& aPalette) const;

  TElementSelection& Selection() { return *fSelection; }
  TLayerStates States() const { return fStates; }
  void ResetStates() { fStates.Clear(); }
  void SetOnChange(TNotify aValue) { fOnChange = std::move(aValue); }
  void SetOnSelectionChange(TNotify aValue) { fOnSelectionChange = std::move(aValue); }

  // Entry bookkeeping of the document: indexes from aPosition on move by
  // aDelta; the foreground entry stays.
  void ShiftEntryIndexes(int32_t aFrom, int32_t aDelta);

 private:
  void DoChange();
  void SelectionNotify();

  std::vector<TColorGlyph> fColorGlyphs;
  std::unique_ptr<TElementSelection> fOwnSelection;
  TElementSelection* fSelection;
  TLayerStates fStates;
  TNotify fOnChange;
  TNotify fOnSelectionChange;
};

}  // namespace qm
