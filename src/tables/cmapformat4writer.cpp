// The format 4 writer of a 'cmap' subtable: segments of consecutive codes,
// each either a delta segment (consecutive glyphs) or a range segment with
// its own glyph entries, closed by the 0xFFFF terminator.
#include <QString>

#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "tables/cmapencodingsubtable.h"

namespace qm {

namespace {

struct TSegment {
  int32_t First = 0;  // index of the first mapping
  int32_t Count = 0;  // mappings taken
  uint16_t StartCode = 0xFFFF;
  uint16_t EndCode = 0xFFFF;
  bool Delta = true;
  bool Terminator = false;
};

struct TCode {
  int32_t Character;
  uint16_t Glyph;
};

// The length of the delta run from aStart: each next mapping one code and one glyph higher.
int32_t DeltaRun(const std::vector<TCode>& aCodes, int32_t aStart) {
  int32_t end = aStart;
  while (end + 1 < int32_t(aCodes.size()) && aCodes[size_t(end + 1)].Character == aCodes[size_t(end)].Character + 1 &&
         aCodes[size_t(end + 1)].Glyph == uint16_t(aCodes[size_t(end)].Glyph + 1))
    ++end;
  return end - aStart + 1;
}

TSegment FindSegment(const std::vector<TCode>& aCodes, int32_t aStart) {
  TSegment segment;
  const int32_t count = int32_t(aCodes.size());
  if (aStart >= count) {
    segment.Terminator = true;
    return segment;
  }
  const int32_t run = DeltaRun(aCodes, aStart);
  const int32_t after = aStart + run;
  segment.First = aStart;
  if (run >= 4 || after >= count || aCodes[size_t(after)].Character != aCodes[size_t(after - 1)].Character + 1) {
    segment.Count = run;
  } else {
    int32_t end = aStart;
    while (end + 1 < count && aCodes[size_t(end + 1)].Character == aCodes[size_t(end)].Character + 1) ++end;
    int32_t length = end - aStart + 1;
    if (length >= 10) {
      // A long delta run inside the range becomes a segment of its own.
      for (int32_t i = aStart; i <= end;) {
        const int32_t r = std::min(DeltaRun(aCodes, i), end - i + 1);
        if (r >= 9 && i > aStart) {
          length = i - aStart;
          break;
        }
        i += r;
      }
    }
    segment.Delta = false;
    segment.Count = length;
  }
  segment.StartCode = uint16_t(aCodes[size_t(segment.First)].Character);
  segment.EndCode = uint16_t(aCodes[size_t(segment.First + segment.Count - 1)].Character);
  return segment;
}

QString CodeText(int32_t aCode) { return QStringLiteral("U+") + QString::number(aCode, 16).toUpper().rightJustified(4, QLatin1Char('0')); }

}  // namespace

void TCmapEncodingSubTable::Write4(TStream& aStream, int64_t aStart) const {
  // Codes of the Basic Multilingual Plane only, the first mapping of a code
  // winning. U+FFFF is the terminator's, never written: left out before the
  // segments are found, so that the runs they are found from are the ones
  // written, and what reads back writes the same bytes.
  std::vector<TCode> codes;
  codes.reserve(size_t(fMappings.Count()));
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.Character >= 0 && m.Character < 0xFFFF && (codes.empty() || codes.back().Character != m.Character))
      codes.push_back({m.Character, m.GlyphIndex});

  std::vector<TSegment> segments;
  int64_t size = 16;
  int32_t next = 0;
  int32_t leftOutFrom = -1;
  for (;;) {
    TSegment segment = FindSegment(codes, next);
    if (segment.Terminator) break;
    int64_t bytes = 8 + (segment.Delta ? 0 : 2 * int64_t(segment.EndCode - segment.StartCode + 1));
    // The terminator's 8 bytes must still fit after this segment. A range
    // segment is shortened to the codes that fit; what does not fit is left out.
    if (size + bytes + 8 > 0xFFFF) {
      const int64_t room = (0xFFFF - size - 8 - 8) / 2;
      if (segment.Delta || room < 1) {
        leftOutFrom = segment.First;
        break;
      }
      segment.Count = int32_t(room);
      segment.EndCode = uint16_t(segment.StartCode + room - 1);
      bytes = 8 + 2 * room;
      leftOutFrom = segment.First + segment.Count;
      size += bytes;
      segments.push_back(segment);
      break;
    }
    size += bytes;
    segments.push_back(segment);
    next = segment.First + segment.Count;
  }
  if (leftOutFrom >= 0)
    TWarningCollector::AddFmt(
        QStringLiteral("cmap format 4 subtable would pass 65535 bytes: the code points %s to %s are left out"),
        {CodeText(codes[size_t(leftOutFrom)].Character), CodeText(codes.back().Character)});
  TSegment terminator;
  terminator.Terminator = true;
  segments.push_back(terminator);

  const int32_t segCount = int32_t(segments.size());
  // The words in one buffer, written at once.
  std::vector<uint8_t> out;
  out.reserve(size_t(size + 8));
  auto put = [&out](uint16_t aValue) {
    out.push_back(uint8_t(aValue >> 8));
    out.push_back(uint8_t(aValue & 0xFF));
  };
  put(0);  // length
  put(uint16_t(fLanguage));
  put(uint16_t(2 * segCount));
  const TBinarySearchHeader header = CalcBinarySearchHeader(uint32_t(segCount), 2);
  put(header.searchRange);
  put(header.entrySelector);
  put(header.rangeShift);
  for (const TSegment& s : segments) put(s.EndCode);
  put(0);
  for (const TSegment& s : segments) put(s.StartCode);
  for (const TSegment& s : segments) {
    if (s.Terminator)
      put(1);
    else if (s.Delta)
      put(uint16_t(codes[size_t(s.First)].Glyph - s.StartCode));
    else
      put(0);
  }
  int64_t entries = 0;
  for (int32_t i = 0; i < segCount; ++i) {
    const TSegment& s = segments[size_t(i)];
    if (s.Terminator || s.Delta) {
      put(0);
    } else {
      put(uint16_t(2 * (segCount - i + entries)));
      entries += s.EndCode - s.StartCode + 1;
    }
  }
  for (const TSegment& s : segments) {
    if (s.Terminator || s.Delta) continue;
    // One entry per code of the range; the codes are contiguous.
    for (int32_t c = 0; c <= s.EndCode - s.StartCode; ++c) put(codes[size_t(s.First + c)].Glyph);
  }
  aStream.WriteBuffer(out.data(), int64_t(out.size()));
  const int64_t end = aStream.Size();
  aStream.SetPosition(aStart + 2);
  WriteUInt16BE(aStream, uint16_t(end - aStart));
  aStream.SetPosition(end);
}

}  // namespace qm
