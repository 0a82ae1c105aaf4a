#pragma once
// The 'cmap' table: its encoding records, each owning one subtable, read
// and written with identical subtables stored once, the Chinese and Korean
// multi-byte encodings turned to and from Unicode, and the operations with
// which an export builds a character map.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/tablebase.h"
#include "tables/cmapencodingsubtable.h"

namespace qm {

struct TCmapEncodingTableEntry {
  uint16_t PlatFormID = 0;
  uint16_t PlatformSpecificEncodingID = 0;
  TCmapEncodingSubTable CmapEncodingSubTable;
};

class TCmapMappingTable {
 public:
  int32_t Count() const { return int32_t(fEntries.size()); }
  // Raises EListError outside the list.
  TCmapEncodingTableEntry* Get(int32_t aIndex) const;
  // The last record with the pair, or nullptr.
  TCmapEncodingTableEntry* Exists(uint16_t aPlatformID, uint16_t aEncodingID) const;
  // A new record after every lower pair and every equal one; a pair that
  // exists already (platform other than 1) is warned about and answers nullptr.
  TCmapEncodingSubTable* Add(uint16_t aPlatformID, uint16_t aEncodingID);
  // A format below 0 gives the pair's default format.
  TCmapEncodingSubTable* AddNewPlatform(uint16_t aPlatformID, uint16_t aEncodingID, int32_t aFormat);
  // Into the record's subtable; without one a format 4 record is appended.
  void AddMapping(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aGlyphIndex, int32_t aCharacter);
  void Remove(uint16_t aPlatformID, uint16_t aEncodingID);
  void RemoveEmptyEncodingTables();
  void Clear() { fEntries.clear(); }

  static int32_t DefaultFormat(uint16_t aPlatformID, uint16_t aEncodingID);

 private:
  std::vector<std::unique_ptr<TCmapEncodingTableEntry>> fEntries;
};

class TTableCmap : public TFontTable {
 public:
  explicit TTableCmap(const TTag& aTableTag = "cmap");

  // The subtables read with the glyph count given by InitializeNumGlyphs,
  // which is reset afterwards.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;
  // Removes the records with empty subtables first.
  bool IsEmpty() const override;

  void InitializeNumGlyphs(uint16_t aValue) { fInitialNumGlyphs = aValue; }
  int32_t InitialNumGlyphs() const { return fInitialNumGlyphs; }
  uint16_t TableVersionNumber() const { return fTableVersionNumber; }
  uint16_t NumberOfEncodingTables() const { return uint16_t(fMappingTable.Count()); }
  TCmapMappingTable& CmapMappingTable() { return fMappingTable; }

  void Clear() { fMappingTable.Clear(); }
  TCmapEncodingSubTable* AddNewPlatform(uint16_t aPlatformID, uint16_t aEncodingID) {
    return fMappingTable.AddNewPlatform(aPlatformID, aEncodingID, -1);
  }
  TCmapEncodingSubTable* AddForLastResort() { return fMappingTable.AddNewPlatform(3, 10, 13); }
  // Adds the code point to every record in the form its encoding needs.
  void AddCharacterEx(uint16_t aGlyphIndex, int32_t aCodepoint, bool aIsUnicodeFont);
  void Add(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aGlyphIndex, int32_t aCharacter) {
    fMappingTable.AddMapping(aPlatformID, aEncodingID, aGlyphIndex, aCharacter & 0xFFFF);
  }
  void DeletePlatform(uint16_t aPlatformID, uint16_t aEncodingID) { fMappingTable.Remove(aPlatformID, aEncodingID); }

  // -1 when the record or the mapping is missing.
  int32_t GetGlyphIndexFromUnicodeCharMapping(int32_t aCodepoint) const;
  int32_t GetGlyphIndexFromMacCharMapping(int32_t aCode) const;
  int32_t GetGlyphIndexFromSymbolCharMapping(int32_t aCode) const;
  int32_t GetFirstUnicodeCharMappingFromGlyphIndex(int32_t aGlyph) const;
  int32_t GetFirstSymbolCharMappingFromGlyphIndex(int32_t aGlyph) const;
  int32_t GetGlyphIndexFromAdobeStandardEncodingVector(int32_t aCode) const;
  bool GetGlyphIndexFromCharMapping(uint16_t aPlatformID, uint16_t aEncodingID, int32_t aCharacter,
                                    int32_t& aGlyphIndex) const;
  void GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex, int32_t& aFirstCharIndexIndex,
                            int32_t& aLastCharIndexIndex) const;

  // Platform ID in the low 16 bits, encoding ID in the high 16 bits.
  uint32_t GetEncodingEntry(int32_t aIndex) const;
  TCmapEncodingTableEntry* GetCmapEncodingTableEntry(int32_t aIndex) const { return fMappingTable.Get(aIndex); }
  TCmapEncodingTableEntry* GetCmapEncodingTableEntryFromPP(uint16_t aPlatformID, uint16_t aEncodingID) const {
    return fMappingTable.Exists(aPlatformID, aEncodingID);
  }
  TCmapEncodingSubTable* GetCmapEncodingSubTable(uint16_t aPlatformID, uint16_t aEncodingID) const;

  void DeleteGlyphMappings(int32_t aGlyphIndex);
  void InsertGlyphMappings(int32_t aGlyphIndex);
  void Swap(int32_t aGlyph1, int32_t aGlyph2);
  bool RemoveInvalidMappings(int32_t aNumGlyphs);

  // Per record from the last: a uint16 count and that many uint32 characters.
  void SaveGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const;
  void LoadGlyphMappingsFromStream(TStream& aStream, int32_t aGlyphIndex);
  // One total count, then platform, encoding and character per mapping.
  void SaveToOtherFontGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const;

  void CopyFromMacintoshRomanToSymbol();
  void ChangePlatform(uint16_t aPlatformID, uint16_t aSourceEncodingID, uint16_t aDestinationEncodingID);

 private:
  mutable TCmapMappingTable fMappingTable;
  uint16_t fTableVersionNumber = 0;
  int32_t fInitialNumGlyphs = 0;
};

}  // namespace qm
