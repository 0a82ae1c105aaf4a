/*
 * Keeps recent files with the latest first, each identified by file name and font index together,
 * and stores them in a little-endian binary form. Force brings an entry to the front or creates it
 * there, and Trim cuts the list from the back, so the oldest go first. TRecentFiles joins a
 * project list and a font list, which must be loaded in the order they were saved.
 */
#include "foundation/ravl.recentfiles.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// Smallest stream form of one entry: a one-byte length and the face index.
constexpr int64_t kMinEntryBytes = 1 + 4;
// A 32-bit length takes at most five 7-bit groups.
constexpr int kMaxLengthGroups = 5;

// Goes through a byte array, so the result depends on neither the machine's byte order nor
// alignment.
int64_t ReadInt64LE(TStream& aStream) {
  uint8_t bytes[8];
  aStream.ReadBuffer(bytes, sizeof bytes);
  return qFromLittleEndian<qint64>(bytes);
}

int32_t ReadInt32LE(TStream& aStream) {
  uint8_t bytes[4];
  aStream.ReadBuffer(bytes, sizeof bytes);
  return qFromLittleEndian<qint32>(bytes);
}

void WriteInt64LE(TStream& aStream, int64_t aValue) {
  uint8_t bytes[8];
  qToLittleEndian<qint64>(aValue, bytes);
  aStream.WriteBuffer(bytes, sizeof bytes);
}

void WriteInt32LE(TStream& aStream, int32_t aValue) {
  uint8_t bytes[4];
  qToLittleEndian<qint32>(aValue, bytes);
  aStream.WriteBuffer(bytes, sizeof bytes);
}

// Byte length as 7-bit groups, low group first, high bit on all but the last.
void WriteUtf8String(TStream& aStream, const QString& aText) {
  const QByteArray utf8 = aText.toUtf8();
  // Counts UTF-8 bytes, not characters, since that is what the reader has to fetch.
  uint32_t length = static_cast<uint32_t>(utf8.size());
  do {
    uint8_t group = length & 0x7F;
    length >>= 7;
    // A length of 300 is written as AC 02: the low seven bits are 44 with the high bit set, then
    // 2. An empty string still writes one zero byte.
    if (length != 0) group |= 0x80;
    aStream.WriteBuffer(&group, 1);
  } while (length != 0);
  aStream.WriteBuffer(utf8.constData(), utf8.size());
}

QString ReadUtf8String(TStream& aStream) {
  const int64_t start = aStream.Position();
  uint64_t length = 0;
  for (int i = 0;; ++i) {
    // Stops before a sixth group is read, so damaged data cannot keep the loop running.
    if (i == kMaxLengthGroups)
      throw EReadError(QStringLiteral("Recent files: file name length at position %1 is too long").arg(start));
    uint8_t group = 0;
    aStream.ReadBuffer(&group, 1);
    // Five groups carry up to 35 bits, hence the 64-bit value. AC 02 gives 44 + 2 * 128 = 300.
    length |= static_cast<uint64_t>(group & 0x7F) << (7 * i);
    if ((group & 0x80) == 0) break;
  }
  if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw EReadError(QStringLiteral("Recent files: file name length %1 at position %2 is invalid").arg(length).arg(start));
  // Checked before the buffer is allocated, so a false length cannot claim memory the stream has
  // no data for.
  aStream.RequireRemaining(static_cast<int64_t>(length), "recent file name");
  QByteArray utf8(static_cast<qsizetype>(length), Qt::Uninitialized);
  aStream.ReadBuffer(utf8.data(), static_cast<int64_t>(length));
  return QString::fromUtf8(utf8);
}

}  // namespace

// ---- TRecentFileList --------------------------------------------------------

int TRecentFileList::IndexOf(const QString& aFileName, int32_t aFontIndex) const {
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TRecentFile& item = *fItems[i];
    // The names are compared exactly, case included, so two spellings of one path are separate
    // entries.
    if (item.FontIndex == aFontIndex && item.FileName == aFileName) return static_cast<int>(i);
  }
  return -1;
}

TRecentFile& TRecentFileList::Force(const QString& aFileName, int32_t aFontIndex) {
  const int index = IndexOf(aFileName, aFontIndex);
  if (index >= 0) {
    // Moves one entry forward and keeps the order of the others: index 2 of A B C D gives C A B D.
    // Only the pointers move, so references to entries stay valid.
    std::rotate(fItems.begin(), fItems.begin() + index, fItems.begin() + index + 1);
  } else {
    // The new entry goes in front before trimming, so a full list loses its last entry and not
    // this one.
    fItems.insert(fItems.begin(), std::make_unique<TRecentFile>(TRecentFile{aFileName, aFontIndex}));
    Trim();
  }
  return *fItems.front();
}

void TRecentFileList::Remove(const QString& aFileName, int32_t aFontIndex) {
  const int index = IndexOf(aFileName, aFontIndex);
  if (index >= 0) fItems.erase(fItems.begin() + index);
}

void TRecentFileList::Trim() {
  // Zero or a negative maximum means no limit.
  if (fMax <= 0) return;
  if (fItems.size() > static_cast<size_t>(fMax)) fItems.resize(static_cast<size_t>(fMax));
}

void TRecentFileList::SetMax(int32_t aMax) {
  fMax = aMax;
  Trim();
}

void TRecentFileList::LoadFromStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const int64_t count = ReadInt64LE(aStream);
  // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With 12
  // bytes left at most 2 entries of 5 bytes fit.
  if (count < 0 || count > aStream.Remaining() / kMinEntryBytes)
    throw EReadError(QStringLiteral("Recent files: entry count %1 at position %2 does not fit the %3 bytes left")
                         .arg(count)
                         .arg(start)
                         .arg(aStream.Remaining()));
  // Read everything before changing the list, so a damaged stream adds nothing.
  std::vector<std::unique_ptr<TRecentFile>> loaded;
  loaded.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    auto item = std::make_unique<TRecentFile>();
    item->FileName = ReadUtf8String(aStream);
    item->FontIndex = ReadInt32LE(aStream);
    loaded.push_back(std::move(item));
  }
  // Loaded entries go behind those already present and are not compared with them, so call Clear
  // first to replace the list. Trimming then drops from the loaded end.
  for (auto& item : loaded) fItems.push_back(std::move(item));
  Trim();
}

void TRecentFileList::SaveToStream(TStream& aStream) const {
  // The count takes eight bytes, as LoadFromStream expects, while the font index of each entry
  // takes four.
  WriteInt64LE(aStream, static_cast<int64_t>(fItems.size()));
  for (const auto& item : fItems) {
    WriteUtf8String(aStream, item->FileName);
    WriteInt32LE(aStream, item->FontIndex);
  }
}

// ---- TRecentFiles -----------------------------------------------------------

void TRecentFiles::Clear() {
  fProjects.Clear();
  fFonts.Clear();
}

void TRecentFiles::LoadFromStream(TStream& aStream) {
  // Nothing in the stream marks which list is which; the order alone tells them apart. If the
  // fonts fail to load, the projects have already been added.
  fProjects.LoadFromStream(aStream);
  fFonts.LoadFromStream(aStream);
}

void TRecentFiles::SaveToStream(TStream& aStream) const {
  fProjects.SaveToStream(aStream);
  fFonts.SaveToStream(aStream);
}

}  // namespace qm
