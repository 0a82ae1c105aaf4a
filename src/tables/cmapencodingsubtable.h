#pragma once
// One character-to-glyph subtable of 'cmap': flat mappings and, for format
// 14, Unicode variation sequences. Formats 0, 2, 4, 6, 12, 13 and 14 are read
// into the mappings and rebuilt from them when written.
#include <cstdint>
#include <vector>

#include "tables/fonttables.h"

namespace qm {

class TStream;

struct TVariationSequence {
  int32_t Base = 0;
  int32_t Selector = 0;
  // Negative for a default sequence (the base's own glyph); the reader stores -Base.
  int32_t GlyphIndex = 0;
};

class TUnicodeVariationSequences {
 public:
  void AddSequence(int32_t aBase, int32_t aSelector, int32_t aGlyphIndex) {
    fItems.push_back({aBase, aSelector, aGlyphIndex});
  }
  // By selector, then by base.
  void SortForExport();
  int32_t Count() const { return int32_t(fItems.size()); }
  const TVariationSequence& Get(int32_t aIndex) const;
  void Clear() { fItems.clear(); }
  const std::vector<TVariationSequence>& Items() const { return fItems; }

 private:
  std::vector<TVariationSequence> fItems;
};

class TCmapEncodingSubTable {
 public:
  // At most this many mappings are read into one subtable, whatever its counts say.
  static constexpr int32_t kMaxMappings = 0x110000;

  // Reads the format at the stream position and the rest of the subtable.
  // aNumGlyphs 0 switches the glyph-index check off. Problems are warned
  // about; a format 4 subtable without segments raises FontException.
  void LoadFromStream(TStream& aStream, int32_t aNumGlyphs);
  // Sorts the mappings and writes the subtable at the stream position; the
  // stream must end there (the length is taken from its size).
  void SaveToStream(TStream& aStream);
  void Assign(TCmapEncodingSubTable& aSource);

  uint16_t SubTableFormat() const { return fFormat; }
  void SetSubTableFormat(uint16_t aFormat) { fFormat = aFormat; }
  uint32_t SubTableLanguage() const { return fLanguage; }
  void SetSubTableLanguage(uint32_t aLanguage) { fLanguage = aLanguage; }

  int32_t Count() const { return fMappings.Count(); }
  const TCharacterToGlyphIndexMapping& Get(int32_t aIndex) const { return fMappings.Get(aIndex); }
  TCharacterToGlyphIndexMappings& CharacterToGlyphIndexMappings() { return fMappings; }
  const TCharacterToGlyphIndexMappings& CharacterToGlyphIndexMappings() const { return fMappings; }
  TUnicodeVariationSequences& UnicodeVariationSequences() { return fSequences; }
  const TUnicodeVariationSequences& UnicodeVariationSequences() const { return fSequences; }

  void AddCharacterToGlyphIndexMappings(uint16_t aGlyphIndex, int32_t aCharacter) {
    fMappings.Add({aCharacter, aGlyphIndex});
  }
  void DeleteCharacterValue(uint16_t aGlyphIndex, int32_t aCharacter);
  // A glyph removed from the font: its mappings go, later glyphs move down.
  void DeleteGlyphMappings(int32_t aGlyphIndex);
  void ClearGlyphMappings(int32_t aGlyphIndex);
  // A glyph inserted: glyph indexes at or above it move up.
  void InsertGlyphMappings(int32_t aGlyphIndex);
  void Swap(int32_t aIndex1, int32_t aIndex2);
  void RemoveAbove64K();
  bool RemoveInvalidMappings(int32_t aNumGlyphs);
  void ConvertFromMacToMicrosoftUnicodeBMPOnly();

  int32_t GetGlyphIndex(int32_t aCharacter) const;
  int32_t GlyphsFirstMapping(int32_t aGlyphIndex) const;
  bool GlyphHasMappings(int32_t aGlyphIndex) const { return HasGlyph(aGlyphIndex); }
  bool HasCharacterInUnicodeRange(int32_t aRangeStart, int32_t aRangeEnd) const;
  void GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex, int32_t& aFirstCharIndexIndex,
                            int32_t& aLastCharIndexIndex) const;
  bool SupportsSupplementaryPlanes() const { return fFormat == 12 || fFormat == 13; }
  bool IsEmpty() const { return fMappings.Count() == 0 && fSequences.Count() == 0; }

 private:
  bool HasGlyph(int32_t aGlyphIndex) const;
  // Counts against the budget and checks the glyph; false once the budget is spent.
  bool Map(int64_t aCharacter, int64_t aGlyph);

  void Read0(TStream& aStream);
  void Read2(TStream& aStream, int64_t aStart);
  void Read4(TStream& aStream, int64_t aStart);
  void Read6(TStream& aStream);
  void Read12or13(TStream& aStream, int64_t aStart);
  void Read14(TStream& aStream, int64_t aStart);
  void Write0(TStream& aStream) const;
  void Write4(TStream& aStream, int64_t aStart) const;
  void Write6(TStream& aStream) const;
  void Write12or13(TStream& aStream, int64_t aStart) const;
  void Write14(TStream& aStream, int64_t aStart);

  TCharacterToGlyphIndexMappings fMappings;
  TUnicodeVariationSequences fSequences;
  uint32_t fLanguage = 0;
  uint16_t fFormat = 0;
  // While reading.
  int32_t fNumGlyphs = 0;
  int32_t fBadGlyphWarnings = 0;
  bool fBudgetWarned = false;
};

}  // namespace qm
