#pragma once
// The pieces both side-data forms share: the font's side block and a
// layer's tail. A sub-record is a four-character tag, its byte length and an
// entry count; components' TrueType flags are one set of bits in both, so
// either form reads what the other wrote.
#include <array>
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.composites.h"

namespace qm::sidedata {

using TRecordTag = std::array<char, 4>;

constexpr TRecordTag kComponentFlags{'C', 'F', 'L', 'G'};
constexpr TRecordTag kMiterLimits{'M', 'I', 'T', 'R'};

constexpr uint16_t kStated = 1, kXYValues = 2, kRound = 4, kMetrics = 8, kOverlap = 16, kScaledOffset = 32,
                   kUnscaledOffset = 64;

inline uint16_t MemberBits(const TCompositeMember& aMember) {
  return uint16_t((aMember.FlagsStated ? kStated : 0) | (aMember.AreXYValues ? kXYValues : 0) |
                  (aMember.UseRound ? kRound : 0) | (aMember.UseMetrics ? kMetrics : 0) |
                  (aMember.OverlapCompound ? kOverlap : 0) | (aMember.ScaledComponentOffset ? kScaledOffset : 0) |
                  (aMember.UnscaledComponentOffset ? kUnscaledOffset : 0));
}

inline void SetMemberBits(TCompositeMember& aMember, uint16_t aBits) {
  aMember.FlagsStated = aBits & kStated;
  aMember.AreXYValues = aBits & kXYValues;
  aMember.UseRound = aBits & kRound;
  aMember.UseMetrics = aBits & kMetrics;
  aMember.OverlapCompound = aBits & kOverlap;
  aMember.ScaledComponentOffset = aBits & kScaledOffset;
  aMember.UnscaledComponentOffset = aBits & kUnscaledOffset;
}

// A flags entry is worth writing when it differs from a plain member's.
inline bool MemberNeedsEntry(const TCompositeMember& aMember) {
  return MemberBits(aMember) != kXYValues || aMember.Match1 != 0 || aMember.Match2 != 0;
}

// A sub-record's entries gathered in memory; WriteTo puts the tag, the byte
// length and the entry count before them, and writes nothing without entries.
class TRecord {
 public:
  TMemoryStream& Stream() { return fStream; }
  void Counted() { ++fCount; }
  void WriteTo(TStream& aStream, const TRecordTag& aTag) {
    if (fCount == 0) return;
    aStream.WriteBuffer(aTag.data(), 4);
    WriteUInt32(aStream, uint32_t(4 + fStream.Size()));
    WriteUInt32(aStream, fCount);
    fStream.SetPosition(0);
    aStream.CopyFrom(fStream, 0);
  }

 private:
  TMemoryStream fStream;
  uint32_t fCount = 0;
};

// A tail: the tag, the body's byte length and the body, after a record of
// its own; an empty body writes nothing.
inline void WriteTail(TStream& aStream, const TRecordTag& aTag, TMemoryStream& aBody) {
  if (aBody.Size() == 0) return;
  aStream.WriteBuffer(aTag.data(), 4);
  WriteUInt32(aStream, uint32_t(aBody.Size()));
  aBody.SetPosition(0);
  aStream.CopyFrom(aBody, 0);
}

// The end of the tail tagged aTag that starts at the stream's position and
// fits before aEnd, the stream then at its body; otherwise -1, the stream
// where it was (the record has no tail, or what follows is something else).
inline int64_t ReadTailHeader(TStream& aStream, const TRecordTag& aTag, int64_t aEnd) {
  const int64_t at = aStream.Position();
  if (aEnd - at < 8) return -1;
  TRecordTag tag;
  aStream.ReadBuffer(tag.data(), 4);
  const uint32_t length = ReadUInt32(aStream);
  if (tag != aTag || int64_t(length) > aEnd - aStream.Position()) {
    aStream.SetPosition(at);
    return -1;
  }
  return aStream.Position() + length;
}

}  // namespace qm::sidedata
