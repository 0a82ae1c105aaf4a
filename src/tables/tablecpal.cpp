/*
 * Turns the CPAL table into palettes, each a start index into one shared list of colours, and
 * back. Loading reads the header, visits the optional arrays of version 1, then returns to the
 * indices and goes on to the colours. Index or colour arrays that do not fit raise, while an
 * optional array that does not fit stays empty.
 */
#include "tables/tablecpal.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"

namespace qm {

TTableCPAL::TTableCPAL(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableCPAL", aTableTag, "CPAL"); }

void TTableCPAL::Clear() {
  Palettes.clear();
  Colors.clear();
  PaletteTypes.clear();
  PaletteLabels.clear();
  EntryLabels.clear();
}

// A type of 0 and a label of 0xFFFF count as nothing said, so arrays holding just those values
// answer false, as empty ones do.
bool TTableCPAL::HasTypesOrLabels() const {
  const auto labelled = [](const std::vector<uint16_t>& aLabels) {
    return std::any_of(aLabels.begin(), aLabels.end(), [](uint16_t aId) { return aId != 0xFFFF; });
  };
  return std::any_of(PaletteTypes.begin(), PaletteTypes.end(), [](uint32_t aType) { return aType != 0; }) ||
         labelled(PaletteLabels) || labelled(EntryLabels);
}

void TTableCPAL::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  const int64_t size = aStream.Size() - start;
  fVersion = ReadUInt16BE(aStream);
  if (fVersion > 1) RaiseFontExceptionFmt(QStringLiteral("Unknown CPAL table version (%d)"), {int32_t(fVersion)});
  NumPaletteEntries = ReadUInt16BE(aStream);
  const uint16_t paletteCount = ReadUInt16BE(aStream);
  const uint16_t colorCount = ReadUInt16BE(aStream);
  const uint32_t colorOffset = ReadUInt32BE(aStream);
  // The lists stay empty on this path, but fVersion and NumPaletteEntries keep what the header
  // said.
  if (NumPaletteEntries == 0 || paletteCount == 0 || colorCount == 0) return;
  // NumPaletteEntries must be set by now, since it gives the length of the entry label array. The
  // call leaves the stream where it was, at the indices read next.
  if (fVersion == 1) ReadVersion1Arrays(aStream, start, size, paletteCount);
  aStream.RequireRemaining(2 * int64_t(paletteCount), "CPAL colour record indices");
  Palettes.reserve(paletteCount);
  for (int i = 0; i < paletteCount; ++i) Palettes.push_back({ReadUInt16BE(aStream)});
  if (int64_t(colorOffset) + 4 * int64_t(colorCount) > size)
    RaiseFontException(QStringLiteral("The CPAL colour records run past the table"));
  aStream.SetPosition(start + colorOffset);
  Colors.reserve(colorCount);
  for (int i = 0; i < colorCount; ++i) {
    uint8_t bgra[4];
    aStream.ReadBuffer(bgra, 4);
    // The bytes 10 20 30 FF (hex) become 0xFF302010; SaveToStream takes them apart in the same
    // order.
    Colors.push_back(TAlphaColor(bgra[0]) | TAlphaColor(bgra[1]) << 8 | TAlphaColor(bgra[2]) << 16 |
                     TAlphaColor(bgra[3]) << 24);
  }
}

void TTableCPAL::ReadVersion1Arrays(TStream& aStream, int64_t aStart, int64_t aSize, uint16_t aPaletteCount) {
  // The three offsets follow the palettes' colour record indices.
  const int64_t offsetsAt = 12 + 2 * int64_t(aPaletteCount);
  // With 3 palettes the offsets start at 12 + 6 = 18 and end at 30. In a shorter table all three
  // arrays stay empty.
  if (offsetsAt + 12 > aSize) return;
  const int64_t back = aStream.Position();
  aStream.SetPosition(aStart + offsetsAt);
  const uint32_t typesAt = ReadUInt32BE(aStream);
  const uint32_t labelsAt = ReadUInt32BE(aStream);
  const uint32_t entryLabelsAt = ReadUInt32BE(aStream);
  // An array that runs past the table is left unread: the palettes stand
  // without it.
  const auto fits = [&](uint32_t aAt, int64_t aBytes) {
    // An offset of 0 means the array is absent. The stream moves only when the array fits.
    if (aAt == 0 || int64_t(aAt) + aBytes > aSize) return false;
    aStream.SetPosition(aStart + aAt);
    return true;
  };
  if (fits(typesAt, 4 * int64_t(aPaletteCount)))
    for (int i = 0; i < aPaletteCount; ++i) PaletteTypes.push_back(ReadUInt32BE(aStream));
  if (fits(labelsAt, 2 * int64_t(aPaletteCount)))
    for (int i = 0; i < aPaletteCount; ++i) PaletteLabels.push_back(ReadUInt16BE(aStream));
  if (fits(entryLabelsAt, 2 * int64_t(NumPaletteEntries)))
    for (int i = 0; i < NumPaletteEntries; ++i) EntryLabels.push_back(ReadUInt16BE(aStream));
  aStream.SetPosition(back);
}

void TTableCPAL::SaveToStream(TStream& aStream) const {
  if (fVersion != 0) return;
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, NumPaletteEntries);
  WriteUInt16BE(aStream, uint16_t(Palettes.size()));
  WriteUInt16BE(aStream, uint16_t(Colors.size()));
  WriteUInt32BE(aStream, 0);
  for (const TCPALPalette& p : Palettes) WriteUInt16BE(aStream, uint16_t(p.FirstColorIndex));
  const int64_t colorsAt = aStream.Position() - start;
  for (const TAlphaColor c : Colors) {
    const uint8_t bgra[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    aStream.WriteBuffer(bgra, 4);
  }
  // The colour offset sits at byte 8 of the header. With 2 palettes it becomes 12 + 2 * 2 = 16.
  aStream.SetPosition(start + 8);
  WriteUInt32BE(aStream, uint32_t(colorsAt));
  aStream.Seek(0, TSeekOrigin::soEnd);
}

}  // namespace qm
