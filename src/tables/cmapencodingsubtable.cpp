/*
 * Turns a cmap encoding subtable into one in-memory list and back, with edits and queries on that
 * list in between. LoadFromStream reads the format word and hands over to the reader for that
 * format; the readers pass their pairs through Map, which enforces the size limit and checks glyph
 * indexes, except format 14, which fills fSequences under a budget of its own. SaveToStream sorts
 * the list and drops repeats before it picks a writer, and the writers rely on that order to form
 * runs. Lengths and group counts are not known in advance, so they are written as 0 and filled in
 * at the end. The editing and query methods work on fMappings alone.
 */
#include "tables/cmapencodingsubtable.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/unitwarningcollector.h"
#include "tables/format2mappinggroups.h"

namespace qm {

namespace {

// Bad glyph indexes reported one by one per load; with 25 of them, ten get their own warning and
// LoadFromStream adds one closing line with the total of 25.
constexpr int32_t kMaxGlyphWarnings = 10;

// A count of fixed-size records that must fit the bytes left before anything is read.
void RequireRecords(TStream& aStream, int64_t aCount, int64_t aRecordSize, const char* aWhat) {
  // The product is taken in 64 bits, so even a 32-bit count of 0xFFFFFFFF with 12-byte records
  // cannot wrap to a small number and pass.
  aStream.RequireRemaining(aCount * aRecordSize, aWhat);
}

}  // namespace

// Write14 needs this order: entries of one selector must stand together to share a record, and
// ascending bases let neighbours join into ranges. Being stable, the sort leaves duplicates in the
// order they were added.
void TUnicodeVariationSequences::SortForExport() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const TVariationSequence& a, const TVariationSequence& b) {
    return a.Selector != b.Selector ? a.Selector < b.Selector : a.Base < b.Base;
  });
}

const TVariationSequence& TUnicodeVariationSequences::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

// ---- reading

bool TCmapEncodingSubTable::Map(int64_t aCharacter, int64_t aGlyph) {
  // Adds one pair for the readers. False means only that the list is full and reading on is
  // pointless; a pair with a bad glyph index is skipped but still answers true, so the rest of the
  // subtable is read.
  if (fMappings.Count() >= kMaxMappings) {
    // Read0 and Read6 ignore the result and may come here many times; the flag keeps it to one
    // warning per load.
    if (!fBudgetWarned)
      TWarningCollector::AddFmt(
          QStringLiteral("[cmap encoding format %d] more than %d mappings; the rest of the subtable is left out."),
          {int(fFormat), kMaxMappings});
    fBudgetWarned = true;
    return false;
  }
  // A glyph count of 0 switches the check off, which Assign uses. With 100 glyphs, index 99 is
  // kept and 100 is left out. aGlyph is 64 bits wide because a format 12 start glyph plus its
  // offset can pass 32 bits.
  if (fNumGlyphs != 0 && aGlyph >= fNumGlyphs) {
    if (fBadGlyphWarnings++ < kMaxGlyphWarnings)
      TWarningCollector::AddFmt(QStringLiteral("[cmap encoding format %d] A character maps to an invalid glyphindex %d."),
                                {int(fFormat), aGlyph});
    return true;
  }
  fMappings.Add({int32_t(aCharacter), uint16_t(aGlyph)});
  return true;
}

// Replaces the whole content. The stream must stand on the format word, since the offsets used by
// formats 2, 4 and 14 are counted from that position.
void TCmapEncodingSubTable::LoadFromStream(TStream& aStream, int32_t aNumGlyphs) {
  fMappings.Clear();
  fSequences.Clear();
  fNumGlyphs = aNumGlyphs;
  fBadGlyphWarnings = 0;
  fBudgetWarned = false;
  const int64_t start = aStream.Position();
  fFormat = ReadUInt16BE(aStream);
  switch (fFormat) {
    case 0: Read0(aStream); break;
    case 2: Read2(aStream, start); break;
    case 4: Read4(aStream, start); break;
    case 6: Read6(aStream); break;
    case 12:
    case 13: Read12or13(aStream, start); break;
    case 14: Read14(aStream, start); break;
    default:
      TWarningCollector::AddFmt(QStringLiteral("Unsupported cmap encoding format: Format %d"), {int(fFormat)});
      // The object then stands as an empty format 4 subtable; keeping the unknown number would
      // make SaveToStream raise.
      fFormat = 4;
      break;
  }
  if (fBadGlyphWarnings > kMaxGlyphWarnings)
    TWarningCollector::AddFmt(QStringLiteral("[cmap encoding format %d] %d characters map to invalid glyph indexes."),
                              {int(fFormat), fBadGlyphWarnings});
}

void TCmapEncodingSubTable::Read0(TStream& aStream) {
  const uint16_t length = ReadUInt16BE(aStream);
  fLanguage = ReadUInt16BE(aStream);
  // The length includes the 6 header bytes (format, length, language), so 6 or less leaves no
  // glyph bytes. A length of 106 gives codes 0 to 99, and 262 is the full 256.
  if (length <= 6) {
    TWarningCollector::AddFmt(QStringLiteral("Cmap Format 0 seems to be empty as the length value is %d bytes"),
                              {int(length)});
    return;
  }
  int count = length - 6;
  if (length > 262) {
    TWarningCollector::AddFmt(
        QStringLiteral("Length Cmap Format 0 is limited to 256 glyphs, while this table has a length value of %d bytes"),
        {int(length)});
    count = 256;
  }
  aStream.RequireRemaining(count, "cmap format 0 glyphs");
  for (int k = 0; k < count; ++k) Map(k, ReadUInt8(aStream));
}

// Two-byte codes: the high byte picks a subheader through its key, and the subheader gives the
// range of low bytes and where their glyphs stand.
void TCmapEncodingSubTable::Read2(TStream& aStream, int64_t aStart) {
  const uint16_t length = ReadUInt16BE(aStream);
  fLanguage = ReadUInt16BE(aStream);
  if (length < 512) return;
  aStream.RequireRemaining(512, "cmap format 2 subHeaderKeys");
  std::array<uint16_t, 256> keys{};
  for (uint16_t& key : keys) key = ReadUInt16BE(aStream);
  // The subheaders follow the 6-byte header and the 256 two-byte keys. A key is already a byte
  // offset into them: key 16 leads to aStart + 534, the third 8-byte subheader.
  const int64_t subheaders = aStart + 6 + 512;
  bool firstZeroDone = false;
  bool lowWarned = false;
  for (int hi = 0; hi < 256; ++hi) {
    // Key 0 is shared by the high bytes that have no subheader of their own, so it is expanded
    // only for the first of them. When that is high byte 0, the codes made are the single-byte
    // ones, 0 to 255.
    if (keys[size_t(hi)] == 0) {
      if (firstZeroDone) continue;
      firstZeroDone = true;
    }
    aStream.SetPosition(subheaders + keys[size_t(hi)]);
    const uint16_t firstCode = ReadUInt16BE(aStream);
    const uint16_t entryCount = ReadUInt16BE(aStream);
    const int16_t idDelta = ReadInt16BE(aStream);
    // idRangeOffset is counted from its own position in the stream, so that position is noted
    // before the field is read.
    const int64_t rangeField = aStream.Position();
    const uint16_t idRangeOffset = ReadUInt16BE(aStream);
    for (int j = 0; j < entryCount; ++j) {
      const int low = firstCode + j;
      if (low > 255) {
        // A low byte beyond one byte cannot be a code; it is not mapped.
        if (!lowWarned)
          TWarningCollector::AddFmt(QStringLiteral("[cmap encoding format 2] subheader of high byte %d passes low byte 255"),
                                    {hi});
        lowWarned = true;
        // Leaves only this subheader; the following high bytes are still read.
        break;
      }
      aStream.SetPosition(rangeField + idRangeOffset + 2 * int64_t(j));
      const uint16_t value = ReadUInt16BE(aStream);
      // Zero stands for no glyph and must be tested before idDelta is added, or it would become a
      // real index. Otherwise the sum wraps at 16 bits: value 5 with delta -2 gives glyph 3.
      if (value == 0) continue;
      if (!Map(hi * 256 + low, uint16_t(value + idDelta))) return;
    }
  }
}

void TCmapEncodingSubTable::Read4(TStream& aStream, int64_t aStart) {
  ReadUInt16BE(aStream);  // length
  fLanguage = ReadUInt16BE(aStream);
  const uint16_t segCountX2 = ReadUInt16BE(aStream);
  const uint16_t searchRange = ReadUInt16BE(aStream);
  const uint16_t entrySelector = ReadUInt16BE(aStream);
  const uint16_t rangeShift = ReadUInt16BE(aStream);
  const int32_t segCount = segCountX2 / 2;
  // The search fields are only compared and reported. Nothing below depends on them, so wrong
  // values do not stop the import.
  const TBinarySearchHeader expected = CalcBinarySearchHeader(uint32_t(segCount), 2);
  if (searchRange != expected.searchRange)
    TWarningCollector::AddFmt(QStringLiteral("Integrity: Cmap SubtableFormat4 SearchRange not correct (%d should be %d)."),
                              {int(searchRange), int(expected.searchRange)});
  if (entrySelector != expected.entrySelector)
    TWarningCollector::AddFmt(
        QStringLiteral("Integrity: Cmap SubtableFormat4 EntrySelector not correct (%d should be %d)."),
        {int(entrySelector), int(expected.entrySelector)});
  if (rangeShift != expected.rangeShift)
    TWarningCollector::AddFmt(QStringLiteral("Integrity: Cmap SubtableFormat4 RangeShift not correct (%d should be %d)."),
                              {int(rangeShift), int(expected.rangeShift)});
  if (segCount == 0) RaiseFontException(QStringLiteral("Cmap Format 4 NumberOfSegments=0 !"));
  // A single segment can only be the terminator, so the subtable has no mappings.
  if (segCount == 1) return;
  // Four parallel arrays follow the 14-byte header, with a 2-byte pad after the first. For 3
  // segments the end codes start at 14, the pad at 20, the start codes at 22, the deltas at 28 and
  // the range offsets at 34, all from aStart.
  const int64_t endCodes = aStart + 14;
  const int64_t startCodes = endCodes + 2 * int64_t(segCount) + 2;
  const int64_t idDeltas = startCodes + 2 * int64_t(segCount);
  const int64_t idRangeOffsets = idDeltas + 2 * int64_t(segCount);
  aStream.SetPosition(endCodes);
  // Eight bytes per segment, two in each of the four arrays.
  RequireRecords(aStream, segCount, 8, "cmap format 4 segments");
  aStream.SetPosition(endCodes + 2 * int64_t(segCount));
  const uint16_t pad = ReadUInt16BE(aStream);
  if (pad != 0) TWarningCollector::AddFmt(QStringLiteral("[cmap encoding format 4] ReservedPad in cmap should be 0 but is %d"), {int(pad)});
  auto at = [&aStream](int64_t aPos) {
    aStream.SetPosition(aPos);
    return ReadUInt16BE(aStream);
  };
  // The last segment, the 0xFFFF terminator, is never read.
  for (int32_t i = 0; i < segCount - 1; ++i) {
    const uint16_t endCode = at(endCodes + 2 * i);
    const uint16_t startCode = at(startCodes + 2 * i);
    const uint16_t idDelta = at(idDeltas + 2 * i);
    const int64_t rangeField = idRangeOffsets + 2 * i;
    const uint16_t idRangeOffset = at(rangeField);
    if (endCode < startCode) continue;
    // The counter is wider than the codes on purpose: a 16-bit one would wrap after 0xFFFF and
    // never pass an end code of 0xFFFF.
    for (int32_t c = startCode; c <= endCode; ++c) {
      uint16_t glyph;
      if (idRangeOffset == 0) {
        // The sum wraps at 65536, which is how a delta lowers the code: code 0x41 with delta
        // 0xFFC4 gives 0x10005, so glyph 5.
        glyph = uint16_t(c + idDelta);
      } else {
        // The offset counts from the segment's own idRangeOffset field, not from the start of the
        // subtable, and advances 2 bytes per code. A stored 0 stays glyph 0 and takes no delta.
        const uint16_t value = at(rangeField + idRangeOffset + 2 * int64_t(c - startCode));
        glyph = (value != 0 && idDelta != 0) ? uint16_t(value + idDelta) : value;
      }
      if (!Map(c, glyph)) return;
    }
  }
}

void TCmapEncodingSubTable::Read6(TStream& aStream) {
  const uint16_t length = ReadUInt16BE(aStream);
  fLanguage = ReadUInt16BE(aStream);
  if (length == 0) return;
  const uint16_t firstCode = ReadUInt16BE(aStream);
  const uint16_t entryCount = ReadUInt16BE(aStream);
  RequireRecords(aStream, entryCount, 2, "cmap format 6 glyphs");
  // One glyph per code from firstCode on; first code 32 with 3 entries covers 32, 33 and 34.
  for (int k = 0; k < entryCount; ++k) Map(uint16_t(firstCode + k), ReadUInt16BE(aStream));
}

// Both formats share the 12-byte group layout. For the group 65 to 67 with glyph 10, format 12
// counts up to glyphs 10, 11 and 12, while format 13 gives all three glyph 10.
void TCmapEncodingSubTable::Read12or13(TStream& aStream, int64_t) {
  ReadUInt16BE(aStream);  // reserved
  ReadUInt32BE(aStream);  // length
  fLanguage = ReadUInt32BE(aStream);
  const uint32_t numGroups = ReadUInt32BE(aStream);
  RequireRecords(aStream, numGroups, 12, "cmap format 12/13 groups");
  for (uint32_t g = 0; g < numGroups; ++g) {
    const uint32_t first = ReadUInt32BE(aStream);
    const uint32_t last = ReadUInt32BE(aStream);
    const uint32_t glyph = ReadUInt32BE(aStream);
    // A bad group is skipped, not fatal. The upper bound also limits the loop below and keeps the
    // codes within int32_t.
    if (first > 0x10FFFF || last > 0x10FFFF || last < first) {
      TWarningCollector::AddFmt(QStringLiteral("[cmap encoding format %d] invalid character range %d-%d."),
                                {int(fFormat), int64_t(first), int64_t(last)});
      continue;
    }
    for (uint32_t c = first; c <= last; ++c)
      if (!Map(c, fFormat == 12 ? int64_t(glyph) + (c - first) : int64_t(glyph))) return;
  }
}

// Reads variation sequences, with a default and a non-default table per selector. Both offsets
// count from the subtable's start, and 0 means the selector has no such table.
void TCmapEncodingSubTable::Read14(TStream& aStream, int64_t aStart) {
  ReadUInt32BE(aStream);  // length
  const uint32_t numRecords = ReadUInt32BE(aStream);
  if (numRecords == 0) return;
  RequireRecords(aStream, numRecords, 11, "cmap format 14 selector records");
  struct TRecord {
    uint32_t Selector, DefaultOffset, NonDefaultOffset;
  };
  // All records are read before any table, because following an offset moves the stream away from
  // the record list.
  std::vector<TRecord> records(numRecords);
  for (TRecord& r : records) {
    r.Selector = ReadUInt24BE(aStream);
    r.DefaultOffset = ReadUInt32BE(aStream);
    r.NonDefaultOffset = ReadUInt32BE(aStream);
  }
  // One budget for the default and non-default sequences of all selectors together. A few bytes of
  // ranges can expand to many sequences, so the byte checks alone do not limit the list.
  int64_t budget = kMaxMappings;
  for (const TRecord& r : records) {
    if (r.DefaultOffset != 0) {
      aStream.SetPosition(aStart + r.DefaultOffset);
      const uint32_t count = ReadUInt32BE(aStream);
      RequireRecords(aStream, count, 4, "cmap format 14 default ranges");
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t first = ReadUInt24BE(aStream);
        const uint8_t additional = ReadUInt8(aStream);
        // A range covers additional + 1 codes: first 0x4E00 with 2 more gives 0x4E00, 0x4E01 and
        // 0x4E02.
        for (uint32_t c = first; c <= first + additional; ++c) {
          if (--budget < 0) break;
          // A default sequence keeps the base's normal glyph, so it has no index of its own; the
          // negated base marks it, and Write14 tells the two kinds apart by the sign.
          fSequences.AddSequence(int32_t(c), int32_t(r.Selector), -int32_t(c));
        }
      }
    }
    if (r.NonDefaultOffset != 0) {
      aStream.SetPosition(aStart + r.NonDefaultOffset);
      const uint32_t count = ReadUInt32BE(aStream);
      RequireRecords(aStream, count, 5, "cmap format 14 mappings");
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = ReadUInt24BE(aStream);
        const uint16_t glyph = ReadUInt16BE(aStream);
        if (--budget < 0) break;
        fSequences.AddSequence(int32_t(code), int32_t(r.Selector), glyph);
      }
    }
    // The breaks above leave only their innermost loop; this test ends the reading.
    if (budget < 0) {
      TWarningCollector::AddFmt(
          QStringLiteral("[cmap encoding format 14] more than %d variation sequences; the rest is left out."),
          {kMaxMappings});
      return;
    }
  }
}

// ---- writing

void TCmapEncodingSubTable::SaveToStream(TStream& aStream) {
  // Saving changes the object: the list stays sorted and without repeats afterwards. Write6 takes
  // its first and last code from this order, and Write12or13 builds its groups on it.
  fMappings.SortTheMappings();
  // Every format writes one glyph per character (overlapping segments read
  // as repeats): with the repeats gone a run is no longer cut where one
  // stood, so what is written reads back to the same mappings and writes the
  // same bytes again.
  fMappings.RemoveRepeatedCharacters();
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, fFormat);
  switch (fFormat) {
    case 0: Write0(aStream); break;
    case 2: TFormat2MappingGroups(fLanguage, fMappings).SaveFormat(aStream); break;
    case 4: Write4(aStream, start); break;
    case 6: Write6(aStream); break;
    case 12:
    case 13: Write12or13(aStream, start); break;
    case 14: Write14(aStream, start); break;
    default:
      RaiseFontExceptionFmt(QStringLiteral("Unsupported cmap encoding format: Format %d Version %d"),
                            {int(fFormat), int64_t(fLanguage)});
  }
}

namespace {

// Writes the length as 16 bits at aField, counted from aStart to the stream's end.
void FillLength16(TStream& aStream, int64_t aStart, int64_t aField) {
  // Counts up to the end of the stream, so the subtable must be the last thing in it. A length
  // that does not fit 16 bits is written as 0xFFFF.
  const int64_t end = aStream.Size();
  aStream.SetPosition(aField);
  WriteUInt16BE(aStream, uint16_t(std::min<int64_t>(end - aStart, 0xFFFF)));
  aStream.SetPosition(end);
}

}  // namespace

void TCmapEncodingSubTable::Write0(TStream& aStream) const {
  // SaveToStream has already written the 2-byte format word, so the subtable starts two bytes
  // back.
  const int64_t start = aStream.Position() - 2;
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(fLanguage));
  // Codes without a mapping keep glyph 0. Characters above 255 and glyph indexes above 255 do not
  // fit this format and are left out.
  std::array<uint8_t, 256> glyphs{};
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.Character >= 0 && m.Character <= 255 && m.GlyphIndex <= 255) glyphs[size_t(m.Character)] = uint8_t(m.GlyphIndex);
  aStream.WriteBuffer(glyphs.data(), 256);
  FillLength16(aStream, start, start + 2);
}

void TCmapEncodingSubTable::Write6(TStream& aStream) const {
  const int64_t start = aStream.Position() - 2;
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(fLanguage));
  // -1 means that no code was found yet. Only characters 0 to 255 are written; the sorted list
  // makes the first hit the lowest code and the last hit the highest.
  int first = -1;
  int last = -1;
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.Character >= 0 && m.Character <= 255) {
      if (first < 0) first = m.Character;
      last = m.Character;
    }
  if (first < 0) {
    // With nothing to write, one entry is still stored: code 0 with glyph 0.
    WriteUInt16BE(aStream, 0);
    WriteUInt16BE(aStream, 1);
    WriteUInt16BE(aStream, 0);
  } else {
    WriteUInt16BE(aStream, uint16_t(first));
    WriteUInt16BE(aStream, uint16_t(last - first + 1));
    // The array has no holes, so codes between first and last without a mapping get 0 in place of
    // the -1 from GetGlyphIndex. Characters 65 and 67 give three entries, the middle one 0.
    for (int c = first; c <= last; ++c) WriteUInt16BE(aStream, uint16_t(std::max(GetGlyphIndex(c), 0)));
  }
  FillLength16(aStream, start, start + 2);
}

void TCmapEncodingSubTable::Write12or13(TStream& aStream, int64_t aStart) const {
  WriteUInt16BE(aStream, 0);
  WriteUInt32BE(aStream, 0);
  WriteUInt32BE(aStream, fLanguage);
  WriteUInt32BE(aStream, 0);
  const auto& items = fMappings.Items();
  uint32_t groups = 0;
  size_t i = 0;
  // Sorted: the codes past the Unicode range stand last, and are left out.
  size_t count = items.size();
  while (count > 0 && items[count - 1].Character > 0x10FFFF) --count;
  while (i < count) {
    // Negative characters cannot be written as codes and are stepped over.
    if (items[i].Character < 0) {
      ++i;
      continue;
    }
    // Extends the group while characters follow one another and the glyphs fit the format. The
    // mappings 65 to 10, 66 to 11 and 67 to 20 make two groups in format 12 (65-66 and 67) and
    // three in format 13.
    size_t j = i;
    while (j + 1 < count && items[j + 1].Character == items[j].Character + 1 &&
           (fFormat == 12 ? items[j + 1].GlyphIndex == items[j].GlyphIndex + 1
                          : items[j + 1].GlyphIndex == items[j].GlyphIndex))
      ++j;
    WriteUInt32BE(aStream, uint32_t(items[i].Character));
    WriteUInt32BE(aStream, uint32_t(items[j].Character));
    WriteUInt32BE(aStream, items[i].GlyphIndex);
    ++groups;
    // A repeated character starts no group of its own: the first mapping wins.
    i = j + 1;
    while (i < count && items[i].Character == items[j].Character) ++i;
  }
  const int64_t end = aStream.Size();
  // The length stands after the format and a reserved word, at byte 4, and the group count after
  // the language, at byte 12.
  aStream.SetPosition(aStart + 4);
  WriteUInt32BE(aStream, uint32_t(end - aStart));
  aStream.SetPosition(aStart + 12);
  WriteUInt32BE(aStream, groups);
  aStream.SetPosition(end);
}

void TCmapEncodingSubTable::Write14(TStream& aStream, int64_t aStart) {
  WriteUInt32BE(aStream, 0);
  fSequences.SortForExport();
  struct TSelector {
    int32_t Selector;
    std::vector<int32_t> Defaults;
    std::vector<std::pair<int32_t, int32_t>> NonDefaults;
  };
  std::vector<TSelector> selectors;
  for (const TVariationSequence& s : fSequences.Items()) {
    // Comparing with the last entry is enough because the sort put equal selectors together.
    if (selectors.empty() || selectors.back().Selector != s.Selector) selectors.push_back({s.Selector, {}, {}});
    if (s.GlyphIndex < 0)
      selectors.back().Defaults.push_back(s.Base);
    else
      selectors.back().NonDefaults.push_back({s.Base, s.GlyphIndex});
  }
  WriteUInt32BE(aStream, uint32_t(selectors.size()));
  const int64_t records = aStream.Position();
  // Reserves the 11-byte records first, so the tables can be written behind them and each record
  // filled in once its offsets are known. This sets the end of the stream, so nothing may follow
  // the subtable.
  aStream.SetSize(records + 11 * int64_t(selectors.size()));
  aStream.SetPosition(aStream.Size());
  for (size_t r = 0; r < selectors.size(); ++r) {
    const TSelector& s = selectors[r];
    uint32_t defaultOffset = 0;
    uint32_t nonDefaultOffset = 0;
    if (!s.Defaults.empty()) {
      defaultOffset = uint32_t(aStream.Position() - aStart);
      std::vector<std::pair<int32_t, int32_t>> ranges;
      for (size_t i = 0; i < s.Defaults.size();) {
        // A run stops at 256 codes because the additional count is one byte. A run of 300 becomes
        // a range with 255 more and a second one, starting 256 later, with 43 more.
        size_t j = i;
        while (j + 1 < s.Defaults.size() && s.Defaults[j + 1] == s.Defaults[j] + 1 && j - i < 255) ++j;
        ranges.push_back({s.Defaults[i], int32_t(j - i)});
        i = j + 1;
      }
      WriteUInt32BE(aStream, uint32_t(ranges.size()));
      for (const auto& [first, additional] : ranges) {
        WriteUInt24BE(aStream, uint32_t(first));
        WriteUInt8(aStream, uint8_t(additional));
      }
    }
    if (!s.NonDefaults.empty()) {
      nonDefaultOffset = uint32_t(aStream.Position() - aStart);
      WriteUInt32BE(aStream, uint32_t(s.NonDefaults.size()));
      for (const auto& [base, glyph] : s.NonDefaults) {
        WriteUInt24BE(aStream, uint32_t(base));
        WriteUInt16BE(aStream, uint16_t(glyph));
      }
    }
    // Goes back to fill in this selector's record, then returns to the end, where the next
    // selector's tables are written.
    const int64_t end = aStream.Position();
    aStream.SetPosition(records + 11 * int64_t(r));
    WriteUInt24BE(aStream, uint32_t(s.Selector));
    WriteUInt32BE(aStream, defaultOffset);
    WriteUInt32BE(aStream, nonDefaultOffset);
    aStream.SetPosition(end);
  }
  const int64_t end = aStream.Size();
  aStream.SetPosition(aStart + 2);
  WriteUInt32BE(aStream, uint32_t(end - aStart));
  aStream.SetPosition(end);
}

// ---- maintenance and queries

void TCmapEncodingSubTable::DeleteCharacterValue(uint16_t aGlyphIndex, int32_t aCharacter) {
  // Both the character and the glyph must match; other mappings of either one stay.
  auto& items = fMappings.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const TCharacterToGlyphIndexMapping& m) {
                               return m.Character == aCharacter && m.GlyphIndex == aGlyphIndex;
                             }),
              items.end());
}

// Follows the removal of a glyph from the font: its mappings go and higher indexes move down by
// one, so after deleting 5, glyph 6 is 5. Clearing must come first, or the old 6 would be taken
// for the deleted glyph.
void TCmapEncodingSubTable::DeleteGlyphMappings(int32_t aGlyphIndex) {
  ClearGlyphMappings(aGlyphIndex);
  for (TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex > aGlyphIndex) --m.GlyphIndex;
}

// Drops the glyph's mappings without renumbering the others.
void TCmapEncodingSubTable::ClearGlyphMappings(int32_t aGlyphIndex) {
  auto& items = fMappings.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const TCharacterToGlyphIndexMapping& m) { return m.GlyphIndex == aGlyphIndex; }),
              items.end());
}

// Makes room for a new glyph: inserting at 5 turns 5 into 6 and leaves 4 alone. No mapping points
// to aGlyphIndex afterwards.
void TCmapEncodingSubTable::InsertGlyphMappings(int32_t aGlyphIndex) {
  for (TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex >= aGlyphIndex) ++m.GlyphIndex;
}

void TCmapEncodingSubTable::Swap(int32_t aIndex1, int32_t aIndex2) {
  // The else matters: an entry just changed to aIndex2 must not be tested again, or it would be
  // changed straight back.
  for (TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex == aIndex1)
      m.GlyphIndex = uint16_t(aIndex2);
    else if (m.GlyphIndex == aIndex2)
      m.GlyphIndex = uint16_t(aIndex1);
}

void TCmapEncodingSubTable::RemoveAbove64K() {
  auto& items = fMappings.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const TCharacterToGlyphIndexMapping& m) { return m.Character > 0xFFFF; }),
              items.end());
}

bool TCmapEncodingSubTable::RemoveInvalidMappings(int32_t aNumGlyphs) {
  bool removed = false;
  // Runs from the end so that a Delete shifts only entries already looked at.
  for (int32_t i = fMappings.Count() - 1; i >= 0; --i) {
    const TCharacterToGlyphIndexMapping m = fMappings.Get(i);
    if (m.GlyphIndex > aNumGlyphs) {
      TWarningCollector::AddFmt(
          QStringLiteral("[fixed] TCmapEncodingSubTable with FSubTableFormat %d has illegal mapping from glyph index "
                         "%d to character %d."),
          {int(fFormat), int(m.GlyphIndex), m.Character});
      fMappings.Delete(i);
      removed = true;
    }
  }
  return removed;
}

// Rewrites the characters in place. Mappings to glyph 0 and characters without a positive Unicode
// value are deleted. The new codes may be out of order until SaveToStream sorts them.
void TCmapEncodingSubTable::ConvertFromMacToMicrosoftUnicodeBMPOnly() {
  for (int32_t i = fMappings.Count() - 1; i >= 0; --i) {
    TCharacterToGlyphIndexMapping& m = fMappings.Get(i);
    const int32_t unicode = MacRomanToUnicode(m.Character);
    if (unicode <= 0 || m.GlyphIndex == 0)
      fMappings.Delete(i);
    else
      m.Character = unicode;
  }
}

// A linear search where the first match wins. -1 means not mapped, which differs from a mapping to
// glyph 0.
int32_t TCmapEncodingSubTable::GetGlyphIndex(int32_t aCharacter) const {
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.Character == aCharacter) return m.GlyphIndex;
  return -1;
}

// First in list order, which is the lowest character only while the list is sorted.
int32_t TCmapEncodingSubTable::GlyphsFirstMapping(int32_t aGlyphIndex) const {
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex == aGlyphIndex) return m.Character;
  return -1;
}

bool TCmapEncodingSubTable::HasGlyph(int32_t aGlyphIndex) const {
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex == aGlyphIndex) return true;
  return false;
}

// Both ends are included. Mappings to glyph 0 do not count, since they show no real glyph for the
// character.
bool TCmapEncodingSubTable::HasCharacterInUnicodeRange(int32_t aRangeStart, int32_t aRangeEnd) const {
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items())
    if (m.GlyphIndex != 0 && m.Character >= aRangeStart && m.Character <= aRangeEnd) return true;
  return false;
}

// The arguments are input as well as output. A bound of 0 or less counts as not set; a positive
// one stays unless a mapping goes beyond it, so passing the results on gathers the extremes over
// several subtables. Glyph 0 is ignored.
void TCmapEncodingSubTable::GetMinMaxIndexValues(int32_t& aFirstIndex, int32_t& aLastIndex,
                                                 int32_t& aFirstCharIndexIndex, int32_t& aLastCharIndexIndex) const {
  for (const TCharacterToGlyphIndexMapping& m : fMappings.Items()) {
    if (m.GlyphIndex == 0) continue;
    if (aFirstIndex <= 0 || m.Character < aFirstIndex) {
      aFirstIndex = m.Character;
      aFirstCharIndexIndex = m.GlyphIndex;
    }
    if (aLastIndex <= 0 || m.Character > aLastIndex) {
      aLastIndex = m.Character;
      aLastCharIndexIndex = m.GlyphIndex;
    }
  }
}

// Copies by saving and loading, so only what the source's format can store comes across; format 0,
// for example, loses characters above 255. The source is sorted and loses its repeats on the way.
// If saving raises, this object is still unchanged.
void TCmapEncodingSubTable::Assign(TCmapEncodingSubTable& aSource) {
  TMemoryStream stream;
  aSource.SaveToStream(stream);
  stream.SetPosition(0);
  LoadFromStream(stream, 0);
}

}  // namespace qm
