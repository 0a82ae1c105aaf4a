#include "document/defaultnametable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "fontdata/defaultglyphnames.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/threading.parallel.h"
#include "foundation/utils.digest.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.safefile.h"

namespace qm {

namespace {

constexpr char cTableMagic[8] = {'Q', 'M', 'D', 'N', 'A', 'M', 'E', 'S'};
constexpr uint32_t cTableFormat = 1;
constexpr size_t cTableHeaderSize = 24;
// Beyond every code point.
constexpr uint32_t cMaxEntries = 0x110000;

// The bytes of a table of aCount entries; the checksum is the last eight.
size_t TableSizeOf(uint32_t aCount) { return cTableHeaderSize + 8 * size_t(aCount) + 8; }

uint64_t LoadWord64(const unsigned char* aAt) {
  uint64_t value;
  std::memcpy(&value, aAt, 8);
  return value;
}

}  // namespace

TDefaultNameTable::TDefaultNameTable() = default;
TDefaultNameTable::~TDefaultNameTable() = default;

TDefaultNameTable::TDefaultNameTable(TDefaultNameTable&& aOther) noexcept { *this = std::move(aOther); }

TDefaultNameTable& TDefaultNameTable::operator=(TDefaultNameTable&& aOther) noexcept {
  if (this == &aOther) return *this;
  // The block keeps its address when the array moves.
  fOwned = std::move(aOther.fOwned);
  fData = std::exchange(aOther.fData, nullptr);
  fSize = std::exchange(aOther.fSize, 0);
  fCount = std::exchange(aOther.fCount, 0);
  aOther.fOwned.clear();
  return *this;
}

uint32_t TDefaultNameTable::NameHash(QStringView aName) {
  uint32_t hash = 2166136261u;
  for (const QChar c : aName) hash = (hash ^ c.unicode()) * 16777619u;
  return hash ^ (hash >> 15);
}

uint64_t TDefaultNameTable::PairAt(uint32_t aAt) const { return LoadWord64(fData + cTableHeaderSize + 8 * size_t(aAt)); }

uint32_t TDefaultNameTable::FirstOfHash(uint32_t aHash) const {
  uint32_t lo = 0, hi = fCount;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (uint32_t(PairAt(mid) >> 32) < aHash)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool TDefaultNameTable::Check(uint64_t aKey) {
  if (!fData || fSize < TableSizeOf(0) || std::memcmp(fData, cTableMagic, sizeof cTableMagic) != 0) return false;
  uint32_t format = 0, count = 0;
  std::memcpy(&format, fData + 8, 4);
  std::memcpy(&count, fData + 12, 4);
  if (format != cTableFormat || LoadWord64(fData + 16) != aKey || count > cMaxEntries || TableSizeOf(count) != fSize)
    return false;
  if (TContentDigest::Of(fData, fSize - 8) != LoadWord64(fData + fSize - 8)) return false;
  fCount = count;
  // Ascending, so bisection finds every hash's first entry, and each a code point.
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t pair = PairAt(i);
    if (uint32_t(pair) > uint32_t(TUnicodeMapping::cMaxCodepoint) || (i > 0 && pair <= PairAt(i - 1))) return false;
  }
  return true;
}

TDefaultNameTable TDefaultNameTable::FromBytes(QByteArray aBytes, uint64_t aKey) {
  TDefaultNameTable table;
  table.fOwned = std::move(aBytes);
  table.fData = reinterpret_cast<const unsigned char*>(table.fOwned.constData());
  table.fSize = size_t(table.fOwned.size());
  if (!table.Check(aKey)) return TDefaultNameTable();
  return table;
}

TDefaultNameTable TDefaultNameTable::Read(const QString& aFileName, uint64_t aKey) {
  // Only a regular file counts: a pipe or a device in its place must not
  // hold the start, so the open does not wait and the type is checked
  // before a byte is read.
  const QByteArray path = QFile::encodeName(aFileName);
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return TDefaultNameTable();
  struct stat st {};
  QByteArray bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(TableSizeOf(0)) &&
      uint64_t(st.st_size) <= TableSizeOf(cMaxEntries)) {
    // The table is checked and then used from this copy, so another
    // program changing or cutting the file later changes no answer.
    // Sized at once: resize grows an empty array to the next power of two,
    // nearly twice the table.
    bytes = QByteArray(qsizetype(st.st_size), Qt::Uninitialized);
    size_t done = 0;
    while (done < size_t(bytes.size())) {
      const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size()) - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += size_t(got);
    }
    if (done != size_t(bytes.size())) bytes.clear();
  }
  ::close(fd);
  if (bytes.isEmpty()) return TDefaultNameTable();
  return FromBytes(std::move(bytes), aKey);
}

TDefaultNameTable TDefaultNameTable::Make(const TUnicodeNames& aNames, uint64_t aKey) {
  // Each character's entry worked out side by side into its own slot; a
  // character without a name keeps the slot free.
  constexpr uint64_t cFree = UINT64_MAX;
  const int64_t characters = aNames.Count();
  std::vector<uint64_t> pairs(size_t(characters), cFree);
  ParallelFor(characters, 2048, [&](int64_t aBegin, int64_t aEnd) {
    for (int64_t i = aBegin; i < aEnd; ++i) {
      const TUnicodeMapping& m = aNames.Items(int(i));
      // A code point listed twice: the entry its look-up finds.
      if (aNames.GetUnicodeCodePointInfo(m.UnicodeValue) != &m) continue;
      const QString name = DefaultGlyphNameOfMapping(m);
      if (!name.isEmpty()) pairs[size_t(i)] = uint64_t(NameHash(name)) << 32 | uint32_t(m.UnicodeValue);
    }
  });
  pairs.erase(std::remove(pairs.begin(), pairs.end(), cFree), pairs.end());
  if (pairs.size() > cMaxEntries) throw EListError(QStringLiteral("Too many default glyph names"));
  std::sort(pairs.begin(), pairs.end());
  const uint32_t count = uint32_t(pairs.size());
  QByteArray bytes(qsizetype(TableSizeOf(count)), '\0');
  char* data = bytes.data();
  std::memcpy(data, cTableMagic, sizeof cTableMagic);
  std::memcpy(data + 8, &cTableFormat, 4);
  std::memcpy(data + 12, &count, 4);
  std::memcpy(data + 16, &aKey, 8);
  if (count > 0) std::memcpy(data + cTableHeaderSize, pairs.data(), 8 * size_t(count));
  pairs = {};
  const uint64_t checksum = TContentDigest::Of(data, size_t(bytes.size()) - 8);
  std::memcpy(data + bytes.size() - 8, &checksum, 8);
  // Checked as a file would be.
  return FromBytes(std::move(bytes), aKey);
}

void TDefaultNameTable::Save(const QString& aFileName) const {
  if (!IsTable()) return;
  const QFileInfo info(aFileName);
  QDir().mkpath(info.absolutePath());
  RemoveStaleSafeSaveTemps(aFileName);
  SaveFileSafely(aFileName, [this](TStream& aStream) { aStream.WriteBuffer(fData, int64_t(fSize)); });
}

}  // namespace qm
