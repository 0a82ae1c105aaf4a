#pragma once
// Shared steps of the GSUB subtable readers: a coverage table and an offset
// array at the subtable's start.
#include <QString>
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.readbudget.h"

namespace qm::gsubread {

// Reads the Coverage table at aStart + aOffset and puts the stream back.
inline void CoverageAt(TStream& aStream, int64_t aStart, uint16_t aOffset, TOpenTypeCoverageTable& aCoverage) {
  const int64_t back = aStream.Position();
  aStream.SetPosition(aStart + aOffset);
  aCoverage.LoadFromStream(aStream);
  aStream.SetPosition(back);
}

// aCount uint16 values, checked against the bytes left and charged to the
// table's read budget first.
inline std::vector<uint16_t> Words(TStream& aStream, uint16_t aCount, const char* aWhat) {
  TLayoutReadBudget::RequireRecords(aStream, aCount, 2, aWhat);
  std::vector<uint16_t> words(aCount);
  for (uint16_t& w : words) w = ReadUInt16BE(aStream);
  return words;
}

// The common head of format-1 subtables that give one set per covered glyph
// (multiple, alternate, ligature): format, Coverage offset, set count and set
// offsets. Calls aReadSet(glyph id, stream at the set) for each covered glyph
// in Coverage order.
template <class F>
void ReadCoveredSets(TStream& aStream, const QString& aReader, const char* aOffsetsWhat, const QString& aSetsName,
                     F&& aReadSet) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  if (format != 1)
    throw EOTLFTableReaderException(aReader + QStringLiteral(": Only SubstFormat 1 is supported!"), format, start);
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t setCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = Words(aStream, setCount, aOffsetsWhat);
  TLayoutReadBudget::ChargeObjects(setCount, aOffsetsWhat, start);  // a rule or a set each
  TOpenTypeCoverageTable coverage;
  CoverageAt(aStream, start, coverageOffset, coverage);
  if (coverage.Count() != setCount)
    throw EOTLFTableReaderException(
        QStringLiteral("Expecting coverage table to be the same size as number of ") + aSetsName, format, start);
  for (int32_t k = 0; k < setCount; ++k) {
    const uint16_t glyph = coverage[k];
    aStream.SetPosition(start + offsets[size_t(k)]);
    aReadSet(glyph);
  }
}

}  // namespace qm::gsubread
