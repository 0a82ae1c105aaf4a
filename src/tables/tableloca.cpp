/*
 * Converts glyph data offsets between the 2-byte or 4-byte loca form and a list of plain 32-bit
 * byte offsets. Neither the format nor the glyph count is stored in the table itself, so both
 * fields must be set before loading or saving. When offsets are added by hand,
 * UpdateIndexToLocFormat picks the format before the save.
 */
#include "tables/tableloca.h"

#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

void CheckFormat(int16_t aFormat) {
  if (aFormat != 0 && aFormat != 1)
    RaiseFontExceptionFmt(QStringLiteral("Wrong indexToLocFormat value %d"), {int(aFormat)});
}

}  // namespace

TTableLoca::TTableLoca(const TTag& aTableTag) : TFontTable(aTableTag) {
  CheckTableTag("TTableLoca", aTableTag, "loca");
}

const TIndexToLocation& TTableLoca::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fEntries[size_t(aIndex)];
}

void TTableLoca::LoadFromStream(TStream& aStream) {
  Clear();
  if (NumGlyphs == 0) return;
  CheckFormat(indexToLocFormat);
  // The extra offset marks the end of the last glyph's data.
  const int64_t count = int64_t(NumGlyphs) + 1;
  const int64_t size = count * (indexToLocFormat == 1 ? 4 : 2);
  aStream.RequireRemaining(size, "loca offsets");
  // The offsets in one read, not a stream call per glyph.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  aStream.ReadBuffer(bytes.data(), size);
  fEntries.reserve(size_t(count));
  const uint8_t* at = bytes.data();
  for (int64_t i = 0; i < count; ++i)
    if (indexToLocFormat == 1) {
      AddOffset(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]);
      at += 4;
    } else {
      // Short offsets are stored halved: bytes 01 02 give 0x0102, doubled to 0x0204.
      AddOffset((uint32_t(at[0]) << 8 | at[1]) * 2);
      at += 2;
    }
}

void TTableLoca::SaveToStream(TStream& aStream) const {
  if (NumGlyphs == 0) RaiseFontException(QStringLiteral("Can't save loca table to stream when numglyphs is zero!"));
  CheckFormat(indexToLocFormat);
  const int32_t count = int32_t(NumGlyphs) + 1;
  if (count > Count()) RaiseListIndexError(Count());
  // All offsets are checked before any byte is written, so a misfit leaves the stream untouched.
  if (indexToLocFormat == 0)
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t offset = fEntries[size_t(i)].Offset;
      if ((offset & 1) != 0 || offset > 0x1FFFE)
        RaiseFontExceptionFmt(QStringLiteral("The loca offset %d of glyph %d does not fit the short format"),
                              {int64_t(offset), i});
    }
  // The offsets in one write, not a stream call per glyph.
  const size_t width = indexToLocFormat == 1 ? 4 : 2;
  std::vector<uint8_t> bytes(width * size_t(count));
  uint8_t* out = bytes.data();
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t offset = fEntries[size_t(i)].Offset;
    if (indexToLocFormat == 1) {
      *out++ = uint8_t(offset >> 24);
      *out++ = uint8_t(offset >> 16);
      *out++ = uint8_t(offset >> 8);
      *out++ = uint8_t(offset);
    } else {
      *out++ = uint8_t(offset >> 9);
      *out++ = uint8_t(offset >> 1);
    }
  }
  aStream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TTableLoca::UpdateIndexToLocFormat() {
  uint32_t largest = 0;
  bool even = true;
  for (const TIndexToLocation& entry : fEntries) {
    largest = std::max(largest, entry.Offset);
    if (entry.Offset & 1) even = false;
  }
  // The largest even offset below the limit, 0x1FFFE, halves to 0xFFFF and just fits 16 bits. An
  // empty list gives format 0.
  indexToLocFormat = (even && largest < 0x20000) ? 0 : 1;
}

}  // namespace qm
