#pragma once
// The working model of a 'cmap' format 2 subtable while it is written: one
// group of low bytes per high byte, groups that can share another group's
// glyph array through an idDelta, and the subheaders that point at them.
#include <array>
#include <cstdint>

#include "tables/fonttables.h"

namespace qm {

class TStream;

class TFormat2MappingGroups {
 public:
  // Groups the mappings of codes up to 0xFFFF and decides the sharing; the
  // highest groups are left out, with a warning, where the subtable would
  // pass 65535 bytes.
  TFormat2MappingGroups(uint32_t aLanguage, const TCharacterToGlyphIndexMappings& aMappings);
  // Everything after the format field; the stream is left at its end.
  void SaveFormat(TStream& aStream) const;
  // The bytes SaveFormat writes, the format field included.
  int64_t Size() const;

  struct TGroup {
    uint16_t FirstLow = 0;
    uint16_t HighestLow = 0;
    uint16_t EntryCount = 0;
    int16_t IdDelta = 0;
    bool Shared = false;     // this group uses another's glyph array
    uint8_t SharedWith = 0;  // that group's high byte
    uint8_t SharedStart = 0; // the low byte in that group where this one starts
    bool HasMappings = false;
    std::array<uint16_t, 256> Glyphs{};
  };
  const TGroup& Group(int aHighByte) const { return fGroups[size_t(aHighByte)]; }

 private:
  bool TryShare(int aGroup, int aTarget);
  uint32_t fLanguage;
  std::array<TGroup, 256> fGroups;
};

}  // namespace qm
