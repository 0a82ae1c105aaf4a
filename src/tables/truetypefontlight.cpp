/*
 * Holds a font as a header and a list of raw tables, and converts between that and the sfnt byte
 * layout. Loading reads the whole directory first and then fetches each table's bytes; saving
 * writes the tables first and then goes back to fill in the directory. The list's order decides
 * the order of both the directory and the data, so any sorting has to happen before a save. Saving
 * also updates the offsets and lengths in the entries themselves.
 */
#include "tables/truetypefontlight.h"

#include <algorithm>

#include "document/streams.streamguard.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

// Tags shorter than four characters are filled with spaces, so "cvt" becomes 0x63767420;
// characters after the fourth are ignored.
uint32_t PackTag(const char* aTag) {
  uint32_t result = 0;
  int i = 0;
  for (; i < 4 && aTag[i] != 0; ++i) result = (result << 8) | uint8_t(aTag[i]);
  for (; i < 4; ++i) result = (result << 8) | uint8_t(' ');
  return result;
}

QString PackedTagToString(uint32_t aTag) {
  QString result;
  for (int shift = 24; shift >= 0; shift -= 8) result += QChar(char16_t((aTag >> shift) & 0xFF));
  return result;
}

// The sum of big-endian 32-bit words, wrapping on overflow. The bytes 00 00 00 01 02 give
// 0x00000001 + 0x02000000 = 0x02000001.
uint32_t CalcTableChecksum(const QByteArray& aData) {
  uint32_t sum = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(aData.constData());
  const qsizetype n = aData.size();
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) sum += (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3];
  uint32_t last = 0;
  for (int k = 0; k < 4; ++k) last = (last << 8) | (i + k < n ? p[i + k] : 0);
  // Only a leftover of one to three bytes adds the zero-filled word; empty data sums to 0.
  if (i < n) sum += last;
  return sum;
}

// Entries are allocated one by one, so a returned reference stays valid while the list grows or is
// sorted, until that entry is deleted. Ids start at 1 and are not reused after a Delete.
TTrueTypeTableInfo& TTrueTypeTableInfoList::Add() {
  auto entry = std::make_unique<TTrueTypeTableInfo>();
  entry->fId = NextId();
  fItems.push_back(std::move(entry));
  return *fItems.back();
}

// The offset stays 0 until SaveToStream assigns it, and the header's table count is not touched.
TTrueTypeTableInfo& TTrueTypeTableInfoList::AddTable(const char* aTag, const QByteArray& aData) {
  TTrueTypeTableInfo& entry = Add();
  entry.Entry.Tag = PackTag(aTag);
  entry.Entry.Length = uint32_t(aData.size());
  entry.Entry.CheckSum = CalcTableChecksum(aData);
  entry.Stream().SetBytes(aData);
  return entry;
}

TTrueTypeTableInfo* TTrueTypeTableInfoList::GetTableByTag(const char* aTag) const { return GetTableByTag(PackTag(aTag)); }

TTrueTypeTableInfo* TTrueTypeTableInfoList::GetTableByTag(uint32_t aTag) const {
  for (const auto& entry : fItems)
    if (entry->Entry.Tag == aTag) return entry.get();
  return nullptr;
}

// The index must be below Count(). The entry is destroyed, so pointers from GetTableByTag to it
// become invalid.
void TTrueTypeTableInfoList::Delete(int32_t aIndex) { fItems.erase(fItems.begin() + aIndex); }

// Ids grow with each Add, so this brings back the order of creation after another sort.
void TTrueTypeTableInfoList::SortByIndex() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a->fId < b->fId; });
}

void TTrueTypeTableInfoList::SortByOffset() {
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->Entry.Offset < b->Entry.Offset; });
}

// Comparing the numbers equals comparing the bytes, as the first character is the highest byte:
// "OS/2" (0x4F...) comes before "cmap" (0x63...).
void TTrueTypeTableInfoList::SortByWOFF2Order() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a->Entry.Tag < b->Entry.Tag; });
}

bool TSimpleTrueTypeFont::LoadFromStream(TStream& aStream) {
  if (aStream.Size() < 12) RaiseError(QStringLiteral("Not a valid TrueTypeFont"));
  fSize = aStream.Size();
  TStreamGuard guard(aStream);
  Header.SFNTVersion = ReadUInt32BE(guard);
  Header.numTables = ReadUInt16BE(guard);
  Header.searchRange = ReadUInt16BE(guard);
  Header.entrySelector = ReadUInt16BE(guard);
  Header.rangeShift = ReadUInt16BE(guard);
  for (int i = 0; i < Header.numTables; ++i) {
    // Entries are appended to whatever the list holds, so a font should be loaded into a fresh
    // object.
    TTrueTypeTableInfo& entry = fTables.Add();
    entry.Entry.Tag = ReadUInt32BE(guard);
    entry.Entry.CheckSum = ReadUInt32BE(guard);
    entry.Entry.Offset = ReadUInt32BE(guard);
    entry.Entry.Length = ReadUInt32BE(guard);
  }
  for (int32_t i = 0; i < fTables.Count(); ++i) {
    TTrueTypeTableInfo& entry = fTables.Items(i);
    // An empty table needs no bytes, so its offset is not checked.
    if (entry.Entry.Length == 0) continue;
    // Widened to 64 bits so that a large offset plus length cannot wrap; it also precedes the
    // allocation, which is thereby bounded by the stream's size.
    if (int64_t(entry.Entry.Offset) + entry.Entry.Length > fSize)
      RaiseError(QStringLiteral("Table %1 at %2 with %3 bytes runs past the end of the font (%4 bytes)")
                     .arg(entry.Tag())
                     .arg(entry.Entry.Offset)
                     .arg(entry.Entry.Length)
                     .arg(fSize));
    guard.SetPosition(entry.Entry.Offset);
    QByteArray data(qsizetype(entry.Entry.Length), Qt::Uninitialized);
    guard.ReadBuffer(data.data(), data.size());
    entry.Stream().SetBytes(std::move(data));
  }
  return true;
}

bool TSimpleTrueTypeFont::LoadFromFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  return LoadFromStream(stream);
}

void TSimpleTrueTypeFont::SaveToStream(TStream& aStream) {
  // Offsets are stored as plain stream positions, so the font has to begin at 0.
  aStream.SetPosition(0);
  const uint32_t n = uint32_t(fTables.Count());
  const TBinarySearchHeader search = n == 0 ? TBinarySearchHeader{} : CalcBinarySearchHeader(n, 16);
  WriteUInt32BE(aStream, Header.SFNTVersion);
  // Written as the header holds it, while the search fields and the directory follow the list;
  // SetHeaderFields must have been given the matching count.
  WriteUInt16BE(aStream, Header.numTables);
  WriteUInt16BE(aStream, search.searchRange);
  WriteUInt16BE(aStream, search.entrySelector);
  WriteUInt16BE(aStream, search.rangeShift);
  const QByteArray directory(qsizetype(16 * n), '\0');
  // A placeholder that puts the first table behind the directory: with three tables at 12 + 48 =
  // 60.
  aStream.WriteBuffer(directory.constData(), directory.size());
  for (int32_t i = 0; i < fTables.Count(); ++i) {
    TTrueTypeTableInfo& entry = fTables.Items(i);
    entry.Entry.Offset = uint32_t(aStream.Position());
    // The length without padding, taken from the current bytes. The checksum is not renewed here,
    // so whoever replaces a table's bytes has to set it.
    entry.Entry.Length = uint32_t(entry.Bytes().size());
    aStream.WriteBuffer(entry.Bytes().constData(), entry.Bytes().size());
    WritePaddingToAlignment(aStream, 4);
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(12);
  for (int32_t i = 0; i < fTables.Count(); ++i) {
    const TTrueTypeTableEntry& e = fTables.Items(i).Entry;
    WriteUInt32BE(aStream, e.Tag);
    WriteUInt32BE(aStream, e.CheckSum);
    WriteUInt32BE(aStream, e.Offset);
    WriteUInt32BE(aStream, e.Length);
  }
  // Leaves the stream behind the last table's padding instead of behind the directory.
  aStream.SetPosition(end);
}

void TSimpleTrueTypeFont::SaveToFile(const QString& aFileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(aFileName);
}

QByteArray TSimpleTrueTypeFont::SaveToBytes() {
  TMemoryStream stream;
  SaveToStream(stream);
  return stream.Bytes();
}

// The header's search fields need no setting, since SaveToStream derives its own.
void TSimpleTrueTypeFont::SetHeaderFields(uint32_t aSFNTVersion, uint16_t aNumTables) {
  Header.SFNTVersion = aSFNTVersion;
  Header.numTables = aNumTables;
}

}  // namespace qm
