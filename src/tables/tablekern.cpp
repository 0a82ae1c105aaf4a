/*
 * Holds kerning pairs in one vector and moves them between the sfnt kern layout and a plain
 * counted list. Loading clears the list, walks the subtables, hands the first usable format 0 one
 * to ReadFormat0 and ends by dropping duplicates. Saving sorts first, because readers may look
 * pairs up by binary search. The sorted flag links these paths: appending clears it, while
 * SortPairs and Clear set it, so repeated saves don't sort again.
 */
#include "tables/tablekern.h"

#include <algorithm>

#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"

namespace qm {

namespace {
constexpr int64_t cPairSize = 6;
constexpr int64_t cSubtableHeaderSize = 14;  // the 6-byte header and the 8-byte search fields
}  // namespace

TTableKern::TTableKern(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag(ClassName(), aTableTag, TTag("kern"));
}

TTableKern::~TTableKern() = default;

// The cap keeps the pair count within the 16-bit count field that both written forms use. A pair
// that happens to arrive in order still clears the flag.
bool TTableKern::AddKerningPairNew(uint16_t aLeft, uint16_t aRight, int16_t aValue) {
  if (GetCount() >= cMaxPairs) return false;
  fKerningPairListNew.push_back(std::make_unique<TKerningPairEx>(TKerningPairEx{aLeft, aRight, aValue}));
  fPairsAreSorted = false;
  return true;
}

// Each pair is its own allocation, so the pointer survives sorting and growth of the list and ends
// only when that pair is removed or the list is cleared. The sorted flag does not notice glyph
// indexes changed through it.
TKerningPairEx* TTableKern::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, GetCount());
  return fKerningPairListNew[size_t(aIndex)].get();
}

void TTableKern::Clear() {
  fKerningPairListNew.clear();
  fPairsAreSorted = true;
}

// Matches by address, not by glyphs, and does nothing for a pointer that is not in the list.
// Erasing keeps the order of the rest, so the sorted flag stays as it is.
void TTableKern::Remove(const TKerningPairEx* aPair) {
  const auto it = std::find_if(fKerningPairListNew.begin(), fKerningPairListNew.end(),
                               [&](const auto& p) { return p.get() == aPair; });
  if (it != fKerningPairListNew.end()) fKerningPairListNew.erase(it);
}

// A linear search, since the list may be unsorted at this point.
int32_t TTableKern::KerningPairIndex(uint16_t aLeft, uint16_t aRight) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    const TKerningPairEx& pair = *fKerningPairListNew[size_t(i)];
    if (pair.Left == aLeft && pair.Right == aRight) return i;
  }
  return -1;
}

void TTableKern::SortPairs() const {
  if (fPairsAreSorted) return;
  // Stability matters to RemoveDuplicates: among equal glyph pairs the one added first stays in
  // front and is the one kept.
  std::stable_sort(fKerningPairListNew.begin(), fKerningPairListNew.end(), [](const auto& a, const auto& b) {
    return a->Left != b->Left ? a->Left < b->Left : a->Right < b->Right;
  });
  fPairsAreSorted = true;
}

void TTableKern::RemoveDuplicates() {
  if (GetCount() < 2) return;
  SortPairs();
  // Walks backwards so that an erase shifts only entries already visited. With (5, 9, -40) added
  // before (5, 9, -20), the second is erased and -40 stays.
  for (int32_t i = GetCount() - 1; i >= 1; --i) {
    const TKerningPairEx& pair = *fKerningPairListNew[size_t(i)];
    const TKerningPairEx& before = *fKerningPairListNew[size_t(i - 1)];
    if (pair.Left == before.Left && pair.Right == before.Right) {
      TWarningCollector::AddFmt(QStringLiteral("kern table has same kerning pair twice (%d, %d) (or more)."),
                                {pair.Left, pair.Right});
      fKerningPairListNew.erase(fKerningPairListNew.begin() + i);
    }
  }
}

void TTableKern::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  Version = ReadUInt16BE(aStream);
  const uint16_t subtables = ReadUInt16BE(aStream);
  int64_t next = start + 4;
  bool haveFormat0 = false;
  for (uint16_t i = 0; i < subtables; ++i) {
    aStream.SetPosition(next);
    const uint16_t subVersion = ReadUInt16BE(aStream);
    const uint16_t length = ReadUInt16BE(aStream);
    const uint16_t coverage = ReadUInt16BE(aStream);
    // The subtable length counts its own 6-byte header, so this gives the next subtable's start
    // however much of the current one is read.
    next += length;
    // The high byte of the coverage word is the format: 0x0001 gives 0, 0x0200 gives 2.
    const int format = coverage >> 8;
    if (format == 0) {
      if (subVersion != 0) {
        TWarningCollector::AddFmt(QStringLiteral("Unsupported Kern SubtableVersion: FormatType %d SubtableVersion %d."),
                                  {format, subVersion});
      } else if (!haveFormat0) {
        haveFormat0 = true;
        ReadFormat0(aStream);
      }
    } else if (format == 2) {
      TWarningCollector::AddFmt(QStringLiteral("Unsupported Kern FormatType %d Version %d."), {format, subVersion});
    } else {
      TWarningCollector::AddFmt(QStringLiteral("Unknown Kern FormatType %d Version %d."), {format, subVersion});
    }
  }
}

void TTableKern::ReadFormat0(TStream& aStream) {
  const uint16_t count = ReadUInt16BE(aStream);
  // Braced initialisation evaluates left to right, which keeps the three reads in stream order.
  // The values are only compared; a mismatch warns and the pairs are still read.
  const TBinarySearchHeader stored{ReadUInt16BE(aStream), ReadUInt16BE(aStream), ReadUInt16BE(aStream)};
  const TBinarySearchHeader expected = CalcBinarySearchHeader(count, cPairSize);
  if (stored.searchRange != expected.searchRange)
    TWarningCollector::AddFmt(QStringLiteral("Integrity: Kern SubtableFormat0 SearchRange not correct (%d should be %d)."),
                              {stored.searchRange, expected.searchRange});
  if (stored.entrySelector != expected.entrySelector)
    TWarningCollector::AddFmt(
        QStringLiteral("Integrity: Kern SubtableFormat0 EntrySelector not correct (%d should be %d)."),
        {stored.entrySelector, expected.entrySelector});
  if (stored.rangeShift != expected.rangeShift)
    TWarningCollector::AddFmt(QStringLiteral("Integrity: Kern SubtableFormat0 RangeShift not correct (%d should be %d)."),
                              {stored.rangeShift, expected.rangeShift});
  if (count == 0) return;
  aStream.RequireRemaining(int64_t(count) * cPairSize, "kern pairs");
  fKerningPairListNew.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t left = ReadUInt16BE(aStream);
    const uint16_t right = ReadUInt16BE(aStream);
    const int16_t value = ReadInt16BE(aStream);
    // The result can be ignored: the list was cleared before, and a 16-bit count cannot exceed
    // cMaxPairs.
    AddKerningPairNew(left, right, value);
  }
  RemoveDuplicates();
}

void TTableKern::SaveToStream(TStream& aStream) const {
  SortPairs();
  WriteUInt16BE(aStream, Version);
  const int64_t count = GetCount();
  // An empty table is just the version and a subtable count of zero, 4 bytes.
  if (count == 0) {
    WriteUInt16BE(aStream, 0);
    return;
  }
  // 10920 pairs give 65534 and still fit; 10921 give 65540, which is stored as 4. ReadFormat0 goes
  // by the pair count, not this length.
  const int64_t length = count * cPairSize + cSubtableHeaderSize;
  if (length > 0xFFFF)
    TWarningCollector::AddFmt(
        QStringLiteral("kern table of %d pairs: the subtable length %d does not fit its 16-bit field."),
        {count, length});
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(length & 0xFFFF));
  // Coverage 1 means horizontal kerning in format 0.
  WriteUInt16BE(aStream, 1);
  const TBinarySearchHeader header = CalcBinarySearchHeader(uint32_t(count), cPairSize);
  WriteUInt16BE(aStream, uint16_t(count));
  WriteUInt16BE(aStream, header.searchRange);
  WriteUInt16BE(aStream, header.entrySelector);
  WriteUInt16BE(aStream, header.rangeShift);
  for (const auto& pair : fKerningPairListNew) {
    WriteUInt16BE(aStream, pair->Left);
    WriteUInt16BE(aStream, pair->Right);
    WriteInt16BE(aStream, pair->Value);
  }
}

// Appends to the pairs already held, without clearing or removing duplicates. Once the list is
// full, further pairs are read past but not added.
void TTableKern::LoadKerningPairsFromStream(TStream& aStream) {
  const uint16_t count = ReadUInt16BE(aStream);
  aStream.RequireRemaining(int64_t(count) * cPairSize, "kerning pairs");
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t left = ReadUInt16BE(aStream);
    const uint16_t right = ReadUInt16BE(aStream);
    const int16_t value = ReadInt16BE(aStream);
    AddKerningPairNew(left, right, value);
  }
}

void TTableKern::SaveKerningPairsToStream(TStream& aStream, TSelectedGlyphList& aSelection) const {
  const int64_t countPosition = aStream.Position();
  // A placeholder: the number of matching pairs is known only after the loop, which then goes back
  // to fill it in and returns to the end so that later writes follow the pairs.
  WriteUInt16BE(aStream, 0);
  uint16_t written = 0;
  for (int32_t i = GetCount() - 1; i >= 0; --i) {
    const TKerningPairEx& pair = *fKerningPairListNew[size_t(i)];
    if (!aSelection.GetSelected(pair.Left) && !aSelection.GetSelected(pair.Right)) continue;
    WriteUInt16BE(aStream, pair.Left);
    WriteUInt16BE(aStream, pair.Right);
    WriteInt16BE(aStream, pair.Value);
    ++written;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countPosition);
  WriteUInt16BE(aStream, written);
  aStream.SetPosition(end);
}

}  // namespace qm
