/*
 * Keeps several named files in one block of bytes and copies them out by name. Build lays the
 * block out as a directory followed by the files' bytes; WriteData and ReadData turn it into the
 * packed stored form and back. A stored file may also be merely named, and Unpack then loads it
 * when the block is first needed. The pending flag and its lock guard that one-time load, while
 * stored data that can't be used ends as a lookup that finds nothing.
 */
#include "document/bvcresourcegroupinline.h"

#include <cstring>

#include "fontdata/fontdata.streams.h"
#include "foundation/bvcundoredorepeatstreamer.h"

namespace qm {

TbvcResourceGroupInline* CodePageResources = nullptr;

namespace {

void WriteShortText(TStream& aStream, const QString& aText) {
  const QByteArray bytes = aText.toLatin1();
  if (bytes.size() > 0xFFFF) throw EResourceGroupError(QStringLiteral("Resource name too long: ") + aText.left(40));
  WriteUInt16(aStream, uint16_t(bytes.size()));
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// A length running past the stream's end raises the read error that SaveResourceToStream takes as
// the end of a damaged directory.
QByteArray ReadShortText(TStream& aStream) {
  const uint16_t length = ReadUInt16(aStream);
  QByteArray bytes(length, '\0');
  aStream.ReadBuffer(bytes.data(), length);
  return bytes;
}

bool SameAsciiText(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

QByteArray TbvcResourceGroup::Build(const std::vector<TEntry>& aEntries) {
  if (aEntries.size() > 0xFFFF) throw EResourceGroupError(QStringLiteral("Too many resources in one group"));
  TMemoryStream directory;
  WriteUInt16(directory, uint16_t(aEntries.size()));
  int64_t directorySize = 2;
  // The directory's size must be known before the first position is written, since positions count
  // from the start of the group. Two entries with one-letter names and sources take 2 + 14 + 14 =
  // 30 bytes, so the first file starts at 30 and, if it has 5 bytes, the second at 35.
  for (const TEntry& entry : aEntries) directorySize += 4 + entry.Name.toLatin1().size() + entry.Source.toLatin1().size() + 8;
  int64_t position = directorySize;
  for (const TEntry& entry : aEntries) {
    WriteShortText(directory, entry.Name);
    WriteShortText(directory, entry.Source);
    WriteUInt32(directory, uint32_t(position));
    WriteUInt32(directory, uint32_t(entry.Data.size()));
    position += entry.Data.size();
  }
  QByteArray data = directory.Bytes();
  for (const TEntry& entry : aEntries) data += entry.Data;
  return data;
}

TbvcResourceGroupInline::TbvcResourceGroupInline(const QString& aName) : fName(aName) {
  fbvcResourceGroup.OnChange = [this] { ResourceChanged(); };
}

TbvcResourceGroupInline::~TbvcResourceGroupInline() { fbvcResourceGroup.OnChange = nullptr; }

void TbvcResourceGroupInline::SetResource(TbvcResourceGroup& aValue) {
  // A file still pending has to be read first, or its later loading would clear the bytes appended
  // here.
  Unpack();
  const QByteArray bytes = aValue.MemoryStream.Bytes();
  TMemoryStream& data = fbvcResourceGroup.MemoryStream;
  data.SetPosition(data.Size());
  data.WriteBuffer(bytes.constData(), bytes.size());
  data.SetPosition(0);
}

void TbvcResourceGroupInline::ReadFileOnFirstUse(const QString& aFileName) {
  std::lock_guard<std::mutex> lock(fPendingLock);
  fbvcResourceGroup.MemoryStream.Clear();
  fPendingFile = aFileName;
  fPending.store(true, std::memory_order_release);
}

void TbvcResourceGroupInline::Unpack() {
  if (!fPending.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(fPendingLock);
  // Another thread may have done the load while this one waited for the lock, so the flag is
  // looked at again.
  if (!fPending.load(std::memory_order_relaxed)) return;
  const QString file = std::move(fPendingFile);
  fPendingFile.clear();
  try {
    TMemoryStream stream;
    stream.LoadFromFile(file);
    // Calls ReadStoredForm rather than ReadData, which would lock the same non-recursive mutex
    // again.
    ReadStoredForm(stream);
  } catch (const std::exception&) {
    fbvcResourceGroup.MemoryStream.Clear();  // gone or unreadable since it was named
  }
  // Set last, so that a thread that sees the flag down without taking the lock also sees the
  // finished data; a failed load lowers it too and isn't tried again.
  fPending.store(false, std::memory_order_release);
}

void TbvcResourceGroupInline::ReadData(TStream& aStream) {
  std::lock_guard<std::mutex> lock(fPendingLock);
  // Cancels a file named earlier, which would otherwise replace this data at the next request.
  fPending.store(false, std::memory_order_relaxed);
  fPendingFile.clear();
  ReadStoredForm(aStream);
}

void TbvcResourceGroupInline::ReadStoredForm(TStream& aStream) {
  TMemoryStream& data = fbvcResourceGroup.MemoryStream;
  data.Clear();
  bool accepted = false;
  aStream.SetPosition(0);
  const int64_t size = aStream.Size();
  if (size > 0) {
    uint8_t length = 0;
    aStream.ReadBuffer(&length, 1);
    if (aStream.Remaining() >= length) {
      QByteArray banner(length, '\0');
      aStream.ReadBuffer(banner.data(), length);
      if (banner.contains(cMarker)) {
        if (aStream.Remaining() > 0) {
          data.SetBytes(aStream.ReadAll());
          try {
            DecompressMemoryStream(data);
            accepted = true;
          } catch (const EZDecompressionError&) {
            data.Clear();
          }
        } else {
          // Nothing after the banner is how WriteData stores an empty group.
          accepted = true;
        }
      }
    }
  }
  if (!accepted) {
    data.Clear();
    // As group data this text can't match a name: its length 22 is taken for the entry count, and
    // "Co" for a name length of 28483, more than the bytes left.
    WriteShortText(data, QStringLiteral("Corrupt resource data."));
  }
  data.SetPosition(0);
}

void TbvcResourceGroupInline::ReadData(const char* aData, int64_t aSize) {
  TBytesViewStream stream(aData, aSize);
  ReadData(stream);
}

void TbvcResourceGroupInline::WriteData(TStream& aStream) {
  Unpack();
  const uint8_t length = uint8_t(std::strlen(cBanner));
  aStream.WriteBuffer(&length, 1);
  aStream.WriteBuffer(cBanner, length);
  const TMemoryStream& data = fbvcResourceGroup.MemoryStream;
  if (data.Bytes().isEmpty()) return;
  TMemoryStream packed(data.Bytes());
  CompressMemoryStream(packed);
  aStream.WriteBuffer(packed.Bytes().constData(), packed.Size());
}

void TbvcResourceGroupInline::SaveResourceToStream(const QString& aResourceName, TStream& aResourceStream) {
  Unpack();
  aResourceStream.SetSize(0);
  aResourceStream.SetPosition(0);
  const QByteArray wanted = aResourceName.toLatin1();
  const QByteArray& group = fbvcResourceGroup.MemoryStream.Bytes();
  if (!group.isEmpty()) {
    TBytesViewStream data(group.constData(), group.size());
    try {
      const uint16_t count = ReadUInt16(data);
      for (uint16_t i = 0; i < count; ++i) {
        const QByteArray name = ReadShortText(data);
        ReadShortText(data);  // where the file came from
        const uint32_t position = ReadUInt32(data);
        const uint32_t size = ReadUInt32(data);
        if (!SameAsciiText(name, wanted)) continue;
        // An entry pointing outside the group is damage, not the file.
        if (int64_t(position) + size > group.size()) break;
        aResourceStream.WriteBuffer(group.constData() + position, size);
        return;
      }
    } catch (const EReadError&) {
      // A damaged directory holds nothing more to find.
    }
  }
  RaiseError(QStringLiteral("Resource ") + aResourceName + QStringLiteral(" not found."));
}

}  // namespace qm
