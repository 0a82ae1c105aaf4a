#pragma once
// Shared steps of the GSUB subtable readers: a coverage table and an offset
// array at the subtable's start.
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/otlf.common.coverage.h"

namespace qm::gsubread {

// Reads the Coverage table at aStart + aOffset and puts the stream back.
inline void CoverageAt(TStream& aStream, int64_t aStart, uint16_t aOffset, TOpenTypeCoverageTable& aCoverage) {
  const int64_t back = aStream.Position();
  aStream.SetPosition(aStart + aOffset);
  aCoverage.LoadFromStream(aStream);
  aStream.SetPosition(back);
}

// aCount uint16 values, checked against the bytes left first.
inline std::vector<uint16_t> Words(TStream& aStream, uint16_t aCount, const char* aWhat) {
  aStream.RequireRemaining(2 * int64_t(aCount), aWhat);
  std::vector<uint16_t> words(aCount);
  for (uint16_t& w : words) w = ReadUInt16BE(aStream);
  return words;
}

}  // namespace qm::gsubread
