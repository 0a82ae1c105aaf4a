#include "document/defaultnametable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAnyStringView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>
#include <string>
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
constexpr size_t cTableHeaderSize = 32;
// Beyond every code point and far beyond the names of every character.
constexpr uint32_t cMaxEntries = 0x110000;
constexpr uint32_t cMaxNameBytes = uint32_t(1) << 28;

struct TTableLayout {
  size_t Codepoints, Starts, Pairs, Names, Checksum, Size;
};

TTableLayout TableLayoutOf(uint32_t aCount, uint32_t aNameBytes) {
  TTableLayout layout{};
  layout.Codepoints = cTableHeaderSize;
  layout.Starts = layout.Codepoints + 4 * size_t(aCount);
  layout.Pairs = layout.Starts + 4 * (size_t(aCount) + 1);
  layout.Names = layout.Pairs + 8 * size_t(aCount);
  layout.Checksum = (layout.Names + aNameBytes + 7) & ~size_t(7);
  layout.Size = layout.Checksum + 8;
  return layout;
}

void PutWord(char* aAt, uint32_t aValue) { std::memcpy(aAt, &aValue, 4); }

}  // namespace

struct TDefaultNameTable::TMapping {
  void* Address;
  size_t Size;
  TMapping(void* aAddress, size_t aSize) : Address(aAddress), Size(aSize) {}
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;
  ~TMapping() { ::munmap(Address, Size); }
};

TDefaultNameTable::TDefaultNameTable() = default;
TDefaultNameTable::~TDefaultNameTable() = default;

TDefaultNameTable::TDefaultNameTable(TDefaultNameTable&& aOther) noexcept { *this = std::move(aOther); }

TDefaultNameTable& TDefaultNameTable::operator=(TDefaultNameTable&& aOther) noexcept {
  if (this == &aOther) return *this;
  // A block of our own keeps its address when the array moves.
  fMapping = std::move(aOther.fMapping);
  fOwned = std::move(aOther.fOwned);
  fData = std::exchange(aOther.fData, nullptr);
  fSize = std::exchange(aOther.fSize, 0);
  fCount = std::exchange(aOther.fCount, 0);
  fCodepoints = aOther.fCodepoints;
  fStarts = aOther.fStarts;
  fPairs = aOther.fPairs;
  fNames = aOther.fNames;
  aOther.fOwned.clear();
  return *this;
}

uint32_t TDefaultNameTable::NameHash(QStringView aName) {
  uint32_t hash = 2166136261u;
  for (const QChar c : aName) hash = (hash ^ c.unicode()) * 16777619u;
  return hash ^ (hash >> 15);
}

uint32_t TDefaultNameTable::Word(size_t aAt) const {
  uint32_t value;
  std::memcpy(&value, fData + aAt, 4);
  return value;
}

QByteArrayView TDefaultNameTable::NameAt(uint32_t aEntry) const {
  const uint32_t start = StartAt(aEntry);
  return {reinterpret_cast<const char*>(fData + fNames + start), qsizetype(StartAt(aEntry + 1) - start)};
}

bool TDefaultNameTable::NameIs(uint32_t aEntry, QStringView aName) const {
  return QAnyStringView::equal(QUtf8StringView(NameAt(aEntry)), aName);
}

QByteArrayView TDefaultNameTable::NameOf(int32_t aCodepoint) const {
  uint32_t lo = 0, hi = fCount;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (CodepointAt(mid) < aCodepoint)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < fCount && CodepointAt(lo) == aCodepoint) return NameAt(lo);
  return {};
}

uint32_t TDefaultNameTable::FirstOfHash(uint32_t aHash) const {
  uint32_t lo = 0, hi = fCount;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (HashAt(mid) < aHash)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool TDefaultNameTable::Check(uint64_t aKey) {
  if (!fData || fSize < cTableHeaderSize + 8 || std::memcmp(fData, cTableMagic, sizeof cTableMagic) != 0) return false;
  uint64_t key = 0;
  std::memcpy(&key, fData + 16, 8);
  const uint32_t count = Word(12), nameBytes = Word(24);
  if (Word(8) != cTableFormat || key != aKey || Word(28) != 0 || count > cMaxEntries || nameBytes > cMaxNameBytes)
    return false;
  const TTableLayout layout = TableLayoutOf(count, nameBytes);
  if (layout.Size != fSize) return false;
  uint64_t checksum = 0;
  std::memcpy(&checksum, fData + layout.Checksum, 8);
  if (TContentDigest::Of(fData, layout.Checksum) != checksum) return false;
  fCount = count;
  fCodepoints = layout.Codepoints;
  fStarts = layout.Starts;
  fPairs = layout.Pairs;
  fNames = layout.Names;
  // Every look-up below bisects or reads within these, so they are checked
  // whole once: code points ascending, names in order and not empty, pairs
  // ascending and naming entries.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t codepoint = Word(fCodepoints + 4 * size_t(i));
    if (codepoint > uint32_t(TUnicodeMapping::cMaxCodepoint) || (i > 0 && codepoint <= uint32_t(CodepointAt(i - 1))))
      return false;
    if (StartAt(i + 1) <= StartAt(i)) return false;
    if (EntryAt(i) >= count) return false;
    if (i > 0 && (HashAt(i) < HashAt(i - 1) || (HashAt(i) == HashAt(i - 1) && EntryAt(i) <= EntryAt(i - 1))))
      return false;
  }
  return StartAt(0) == 0 && StartAt(count) == nameBytes;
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
  const QByteArray path = QFile::encodeName(aFileName);
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TDefaultNameTable();
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(cTableHeaderSize + 8) &&
      uint64_t(st.st_size) <= TableLayoutOf(cMaxEntries, cMaxNameBytes).Size)
    at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (at == MAP_FAILED) return TDefaultNameTable();
  TDefaultNameTable table;
  table.fMapping = std::make_unique<TMapping>(at, size_t(st.st_size));
  table.fData = static_cast<const unsigned char*>(at);
  table.fSize = size_t(st.st_size);
  if (!table.Check(aKey)) return TDefaultNameTable();
  return table;
}

TDefaultNameTable TDefaultNameTable::Make(const TUnicodeNames& aNames, uint64_t aKey) {
  // Each chunk of characters is worked out into a part of its own; the
  // parts follow each other in code-point order.
  constexpr int64_t cGrain = 2048;
  struct TPart {
    std::vector<int32_t> Codepoints;
    std::vector<uint32_t> Hashes;
    std::vector<uint32_t> Ends;  // of each name in Names
    std::string Names;
  };
  const int64_t characters = aNames.Count();
  std::vector<TPart> parts(size_t((characters + cGrain - 1) / cGrain));
  ParallelFor(characters, cGrain, [&](int64_t aBegin, int64_t aEnd) {
    TPart& part = parts[size_t(aBegin / cGrain)];
    for (int64_t i = aBegin; i < aEnd; ++i) {
      const TUnicodeMapping& m = aNames.Items(int(i));
      // A code point listed twice: the entry its look-up finds.
      if (aNames.GetUnicodeCodePointInfo(m.UnicodeValue) != &m) continue;
      const QString name = DefaultGlyphNameOfMapping(m);
      if (name.isEmpty()) continue;
      part.Codepoints.push_back(m.UnicodeValue);
      part.Hashes.push_back(NameHash(name));
      const QByteArray utf8 = name.toUtf8();
      part.Names.append(utf8.constData(), size_t(utf8.size()));
      part.Ends.push_back(uint32_t(part.Names.size()));
    }
  });
  size_t count = 0, nameBytes = 0;
  for (const TPart& part : parts) {
    count += part.Codepoints.size();
    nameBytes += part.Names.size();
  }
  if (count > cMaxEntries || nameBytes > cMaxNameBytes) throw EListError(QStringLiteral("Too many default glyph names"));
  const TTableLayout layout = TableLayoutOf(uint32_t(count), uint32_t(nameBytes));
  QByteArray bytes(qsizetype(layout.Size), '\0');
  char* data = bytes.data();
  std::memcpy(data, cTableMagic, sizeof cTableMagic);
  PutWord(data + 8, cTableFormat);
  PutWord(data + 12, uint32_t(count));
  std::memcpy(data + 16, &aKey, 8);
  PutWord(data + 24, uint32_t(nameBytes));
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  pairs.reserve(count);
  uint32_t entry = 0, nameStart = 0;
  PutWord(data + layout.Starts, 0);
  for (const TPart& part : parts) {
    std::memcpy(data + layout.Names + nameStart, part.Names.data(), part.Names.size());
    for (size_t i = 0; i < part.Codepoints.size(); ++i, ++entry) {
      PutWord(data + layout.Codepoints + 4 * size_t(entry), uint32_t(part.Codepoints[i]));
      PutWord(data + layout.Starts + 4 * (size_t(entry) + 1), nameStart + part.Ends[i]);
      pairs.emplace_back(part.Hashes[i], entry);
    }
    nameStart += uint32_t(part.Names.size());
  }
  std::sort(pairs.begin(), pairs.end());
  for (size_t i = 0; i < pairs.size(); ++i) {
    PutWord(data + layout.Pairs + 8 * i, pairs[i].first);
    PutWord(data + layout.Pairs + 8 * i + 4, pairs[i].second);
  }
  const uint64_t checksum = TContentDigest::Of(data, layout.Checksum);
  std::memcpy(data + layout.Checksum, &checksum, 8);
  // Checked as a file would be: a character listed out of order is no table.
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
