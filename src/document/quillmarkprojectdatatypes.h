#pragma once
// The small records of the project file container: block tags, block flags
// and the format version.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.enumset.h"

namespace qm {

enum class TBlockFlag : uint8_t { bfZlibScrambled };
QM_ENUM_LAST(TBlockFlag, bfZlibScrambled)
// Stored as one byte.
using TBlockFlags = TEnumSet<TBlockFlag>;

// Four ASCII characters in reading order, compared as one 32-bit value
// (the first character in the low byte).
struct TBlockTagRec {
  uint32_t Sig = 0;

  constexpr TBlockTagRec() = default;
  constexpr explicit TBlockTagRec(uint32_t aSig) : Sig(aSig) {}
  // Only the first four characters count; missing ones are 0.
  constexpr TBlockTagRec(const char* aTag) {
    for (int i = 0; i < 4 && aTag && aTag[i] != 0; ++i) Sig |= uint32_t(uint8_t(aTag[i])) << (8 * i);
  }
  constexpr char Char(int aIndex) const { return char((Sig >> (8 * aIndex)) & 0xFF); }
  // The four characters (as Latin-1).
  QString ToString() const;
  constexpr bool operator==(const TBlockTagRec&) const = default;
};

// The format version of a project file: major in the low half of Version.
struct TQMPVersionRec {
  uint16_t VerMajor = 0;
  uint16_t VerMinor = 0;
  constexpr uint32_t Version() const { return uint32_t(VerMajor) | uint32_t(VerMinor) << 16; }
};

}  // namespace qm
