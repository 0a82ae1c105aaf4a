/*
 * Splits each 16-bit code into a high byte that picks a group and a low byte that indexes the
 * group's glyphs, then writes the groups as big-endian subheaders and arrays. The constructor
 * takes all the decisions: it fills the groups, finds their ranges, lets TryShare place smaller
 * groups inside larger ones and drops groups until Size fits. SaveFormat only lays out that
 * result, so a change to what it writes needs the same change in Size.
 */
#include "tables/format2mappinggroups.h"

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"

namespace qm {

TFormat2MappingGroups::TFormat2MappingGroups(uint32_t aLanguage, const TCharacterToGlyphIndexMappings& aMappings)
    : fLanguage(aLanguage) {
  // The last mapping of a code wins.
  for (const TCharacterToGlyphIndexMapping& m : aMappings.Items()) {
    if (m.Character < 0 || m.Character > 0xFFFF) continue;
    // Code 0x8140 lands in group 0x81 at low byte 0x40.
    fGroups[size_t(m.Character >> 8)].Glyphs[size_t(m.Character & 0xFF)] = m.GlyphIndex;
  }
  // Glyph 0 stands for no glyph in the arrays: a code mapped to it is no
  // mapping, as a reader sees it, and opens no group.
  for (TGroup& group : fGroups) {
    for (int low = 0; low < 256; ++low) {
      if (group.Glyphs[size_t(low)] == 0) continue;
      if (!group.HasMappings) {
        group.HasMappings = true;
        group.FirstLow = uint16_t(low);
      }
      group.HighestLow = uint16_t(low);
    }
    // The range runs from the first to the last mapped low byte, gaps included: 0x40 and 0x43
    // alone give 4 entries, the middle two holding glyph 0.
    if (group.HasMappings) group.EntryCount = uint16_t(group.HighestLow - group.FirstLow + 1);
  }
  // Marks groups whose array another one uses. They may not share in turn, since their own array
  // would then not be written; with the target.Shared test this keeps sharing one level deep.
  std::array<bool, 256> isTarget{};
  // Small groups are placed first. A count of 256 is left out because such a group fills a whole
  // array by itself.
  for (int count = 1; count <= 255; ++count)
    for (int j = 255; j >= 0; --j) {
      if (fGroups[size_t(j)].EntryCount != count || isTarget[size_t(j)]) continue;
      // Only lower high bytes are tried, so the removal from the top further down drops a sharing
      // group before the group it depends on.
      for (int k = 0; k < j; ++k) {
        const TGroup& target = fGroups[size_t(k)];
        if (target.Shared || target.EntryCount < count) continue;
        if (TryShare(j, k)) {
          isTarget[size_t(k)] = true;
          break;
        }
      }
    }
  // Offsets and the length have 16 bits: the highest groups are left out
  // until the rest fits. A group shares only the array of a lower one.
  int leftOutFrom = -1, leftOutTo = -1;
  // Size is taken anew after each removal, as a sharing group frees only its 8-byte subheader
  // while another frees its array too. Group 0 stays, because its subheader is written in any
  // case.
  for (int hi = 255; hi > 0 && Size() > 0xFFFF; --hi) {
    TGroup& group = fGroups[size_t(hi)];
    if (!group.HasMappings) continue;
    // Set once, at the highest group dropped, while leftOutFrom moves down with each further one;
    // together they span the reported range.
    if (leftOutTo < 0) leftOutTo = hi * 256 + group.HighestLow;
    leftOutFrom = hi * 256 + group.FirstLow;
    group = TGroup();
  }
  if (leftOutFrom >= 0)
    TWarningCollector::AddFmt(
        QStringLiteral("cmap format 2 subtable would pass 65535 bytes: the codes %s to %s are left out"),
        {QStringLiteral("0x%1").arg(leftOutFrom, 4, 16, QLatin1Char('0')).toUpper(),
         QStringLiteral("0x%1").arg(leftOutTo, 4, 16, QLatin1Char('0')).toUpper()});
}

int64_t TFormat2MappingGroups::Size() const {
  // Three 16-bit fields (format, length, language) and 256 two-byte subheader keys. With only
  // group 0 mapped over 95 entries the total is 518 + 8 + 190 = 716.
  int64_t size = 6 + 512;
  for (int hi = 0; hi < 256; ++hi) {
    const TGroup& group = fGroups[size_t(hi)];
    if (hi != 0 && !group.HasMappings) continue;
    size += 8;
    if (!group.Shared) size += 2 * int64_t(group.EntryCount);
  }
  return size;
}

// Slides the group's range along the target's and takes the first start where one delta turns
// every target glyph into the group's own. On success the group records where it starts and its
// delta; on failure it is unchanged.
bool TFormat2MappingGroups::TryShare(int aGroup, int aTarget) {
  TGroup& group = fGroups[size_t(aGroup)];
  const TGroup& target = fGroups[size_t(aTarget)];
  const int count = group.EntryCount;
  for (int offset = 0; offset == 0 || offset < target.EntryCount - count; ++offset) {
    const int start = target.FirstLow + offset;
    if (start + count - 1 > target.HighestLow) break;
    const uint16_t base = target.Glyphs[size_t(start)];
    // The difference wraps at 16 bits, as the reader's addition does. Glyphs 10, 11, 0 against 50,
    // 51, 0 give delta -40 and fit. A base of 0 fails at once, because the group's first glyph is
    // never 0.
    const int16_t delta = int16_t(uint16_t(group.Glyphs[group.FirstLow] - base));
    bool fits = true;
    for (int m = 0; m < count && fits; ++m) {
      const uint16_t theirs = target.Glyphs[size_t(start + m)];
      const uint16_t mine = group.Glyphs[size_t(group.FirstLow + m)];
      // A 0 in the shared array means "no glyph" whatever the delta.
      fits = theirs == 0 ? mine == 0 : mine == uint16_t(theirs + delta);
    }
    if (fits) {
      group.Shared = true;
      group.SharedWith = uint8_t(aTarget);
      group.SharedStart = uint8_t(start);
      group.IdDelta = delta;
      return true;
    }
  }
  return false;
}

void TFormat2MappingGroups::SaveFormat(TStream& aStream) const {
  // The caller has just written the two-byte format field; the length counts from there.
  const int64_t formatPos = aStream.Position() - 2;
  WriteUInt16BE(aStream, 0);  // length, filled in below
  WriteUInt16BE(aStream, uint16_t(fLanguage));
  // Subheader 0 is the one of high byte 0, with or without mappings.
  std::array<int, 256> subheader{};
  subheader.fill(-1);
  int subheaders = 0;
  for (int hi = 0; hi < 256; ++hi)
    if (hi == 0 || fGroups[size_t(hi)].HasMappings) subheader[size_t(hi)] = subheaders++;
  // A key is the subheader's index times its 8 bytes. High bytes without a subheader get key 0.
  for (int hi = 0; hi < 256; ++hi) WriteUInt16BE(aStream, uint16_t(std::max(subheader[size_t(hi)], 0) * 8));
  // Where each group's glyph array lies, in bytes from the first array.
  std::array<int64_t, 256> place{};
  int64_t next = 0;
  for (int hi = 0; hi < 256; ++hi)
    if (subheader[size_t(hi)] >= 0 && !fGroups[size_t(hi)].Shared) {
      place[size_t(hi)] = next;
      next += 2 * int64_t(fGroups[size_t(hi)].EntryCount);
    }
  // A second pass, once the arrays have their places. A target starting at low byte 0x40 and
  // shared from 0x42 puts the group 4 bytes into the target's array.
  for (int hi = 0; hi < 256; ++hi) {
    const TGroup& group = fGroups[size_t(hi)];
    if (subheader[size_t(hi)] < 0 || !group.Shared) continue;
    const TGroup& target = fGroups[group.SharedWith];
    place[size_t(hi)] = place[group.SharedWith] + 2 * int64_t(group.SharedStart - target.FirstLow);
  }
  for (int hi = 0; hi < 256; ++hi) {
    const int index = subheader[size_t(hi)];
    if (index < 0) continue;
    const TGroup& group = fGroups[size_t(hi)];
    WriteUInt16BE(aStream, group.FirstLow);
    WriteUInt16BE(aStream, group.EntryCount);
    WriteInt16BE(aStream, group.IdDelta);
    // The offset counts from this field itself, 6 bytes into its subheader. With 3 subheaders,
    // index 1 and place 20 it is 16 + 20 - 6 = 30.
    WriteUInt16BE(aStream, uint16_t((subheaders - index) * 8 + place[size_t(hi)] - 6));
  }
  // The arrays must follow in the order in which place was handed out, or the offsets above point
  // at the wrong glyphs.
  for (int hi = 0; hi < 256; ++hi) {
    const TGroup& group = fGroups[size_t(hi)];
    if (subheader[size_t(hi)] < 0 || group.Shared) continue;
    for (int m = 0; m < group.EntryCount; ++m) WriteUInt16BE(aStream, group.Glyphs[size_t(group.FirstLow + m)]);
  }
  const int64_t end = aStream.Position();
  // The length is known only now, so it is written back over the placeholder and the stream
  // returns to the end.
  aStream.SetPosition(formatPos + 2);
  WriteUInt16BE(aStream, uint16_t(std::min<int64_t>(end - formatPos, 0xFFFF)));
  aStream.SetPosition(end);
}

}  // namespace qm
