/*
 * Keeps lists that map code points to glyph names and back, and a simpler list that maps old names
 * to new ones. Text is split into lines and semicolon-separated fields, and the results become
 * entries whose names lie in shared byte blocks. Lookups by code point search the entries, by
 * bisection after SortByCodepoint; lookups by name use a hash index that is rebuilt once marked
 * dirty. With a filler set, the readers first ask the prepared answers and run the filler when
 * these leave the question open. Changing entries takes no lock, so changes must be finished
 * before other threads read.
 */
#include "fontdata/adobeglyphlistunit.h"

#include <QFile>
#include <QAnyStringView>
#include <QStringDecoder>
#include <QUtf8StringView>

#include <algorithm>
#include <cstring>
#include <optional>

#include "fontdata/fontdata.text.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.ansi.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

TGlyphNames* AGLFNGlyphNames = nullptr;
TGlyphNames* DefaultGlyphNames = nullptr;
TLegacyGlyphNameList* LegacyGlyphNames = nullptr;

namespace {

// Accepts LF, CR and CR LF, also mixed. Empty lines in between are kept, but a line end at the
// very end adds no empty line: "a\r\nb\n" gives "a" and "b".
QStringList SplitLines(const QString& aText) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = aText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aText[i];
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      lines.append(aText.mid(start, i - start));
      if (c == QLatin1Char('\r') && i + 1 < n && aText[i + 1] == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(aText.mid(start));
  return lines;
}

// aSkip is the length of the byte-order mark in bytes and must not exceed the size of aBytes; the
// callers pass it only after finding the mark.
QString DecodeUtf(const QByteArray& aBytes, QStringConverter::Encoding aEncoding, int aSkip) {
  QStringDecoder decoder(aEncoding);
  return decoder.decode(QByteArrayView(aBytes).sliced(aSkip));
}

// aRest receives the position where NextField goes on. For "0041;A;x" the field is "0041" and
// aRest becomes 5; NextField then returns "A" and sets aRest to 7. Without a semicolon the whole
// line is the field and NextField returns an empty string.
QString FirstField(const QString& aLine, qsizetype& aRest) {
  const qsizetype semi = aLine.indexOf(QLatin1Char(';'));
  if (semi < 0) {
    aRest = aLine.size();
    return aLine;
  }
  aRest = semi + 1;
  return aLine.left(semi);
}

QString NextField(const QString& aLine, qsizetype& aRest) {
  if (aRest >= aLine.size()) {
    aRest = aLine.size();
    return QString();
  }
  const qsizetype semi = aLine.indexOf(QLatin1Char(';'), aRest);
  QString field = semi < 0 ? aLine.mid(aRest) : aLine.mid(aRest, semi - aRest);
  aRest = semi < 0 ? aLine.size() : semi + 1;
  return field;
}

}  // namespace

QStringList ReadTextLinesDetect(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf8, 3));
  if (aBytes.startsWith("\xFF\xFE")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf16LE, 2));
  if (aBytes.startsWith("\xFE\xFF")) return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf16BE, 2));
  return SplitLines(AnsiToString(aBytes));
}

QStringList ReadTextLinesDetect(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ReadTextLinesDetect(file.readAll());
}

// Unlike ReadTextLinesDetect this takes the bytes as UTF-8 whether or not the mark is there, and
// never falls back to the system code page.
QStringList ReadTextLinesUtf8(const QByteArray& aBytes) {
  const int skip = aBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  return SplitLines(DecodeUtf(aBytes, QStringConverter::Utf8, skip));
}

// ---------------------------------------------------------------------------
// TGlyphNames

TGlyphNames::TGlyphNames() = default;
TGlyphNames::~TGlyphNames() = default;

void TGlyphNames::Clear() {
  {
    // A filler may itself call Clear, for instance through LoadFromStream. The recursive lock lets
    // its thread in again, and as fFilling is set the fill state stays untouched; Fill marks the
    // list as filled when the filler returns.
    const std::lock_guard<std::recursive_mutex> lock(fFillLock);
    if (!fFilling) {
      fFill = nullptr;
      fFilled.store(true, std::memory_order_release);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(fNameOfLock);
    fAnswers = {};
  }
  fGlyphNames.clear();
  fNameBlocks.clear();
  fSequences.clear();
  // Entries added from here on come in any order: bisecting them would miss.
  fSortedByCodepoint = false;
  fNameIndexDirty.store(true);
}

void TGlyphNames::SetFiller(std::function<void(TGlyphNames&)> aFill) {
  Clear();
  const std::lock_guard<std::recursive_mutex> lock(fFillLock);
  fFill = std::move(aFill);
  // An empty aFill leaves the list filled, and so simply empty.
  fFilled.store(!fFill, std::memory_order_release);
}

void TGlyphNames::SetFiller(std::function<void(TGlyphNames&)> aFill, TAnswersBeforeFill aAnswers) {
  SetFiller(std::move(aFill));
  const std::lock_guard<std::mutex> lock(fNameOfLock);
  // Fill sets fFilled before it takes this lock to drop the answers. If fFilled is still false
  // here, a later Fill is sure to drop what is stored now; if it is true, the answers would come
  // too late and are not kept.
  if (!fFilled.load(std::memory_order_acquire)) fAnswers = std::move(aAnswers);
}

// The callback runs while fNameOfLock is held, so calls come one at a time, and it must not ask
// this same list for a name: that would lock the mutex twice on one thread. An empty string from
// the callback is a final answer, while nullopt sends the caller on to the filled list.
std::optional<QString> TGlyphNames::NameBeforeFill(int32_t aCodepoint) const {
  const std::lock_guard<std::mutex> lock(fNameOfLock);
  if (!fAnswers.NameOf || fFilled.load(std::memory_order_acquire)) return std::nullopt;
  try {
    return fAnswers.NameOf(aCodepoint);
  } catch (...) {
    return std::nullopt;  // the filled list answers instead
  }
}

// Two cases lead to the filled list: no callback applies, or the callback itself gives nullopt. A
// returned -1 is an answer, meaning that the name is not listed.
std::optional<int32_t> TGlyphNames::CodepointBeforeFill(const QString& aName) const {
  const std::lock_guard<std::mutex> lock(fNameOfLock);
  if (!fAnswers.CodepointOf || fFilled.load(std::memory_order_acquire)) return std::nullopt;
  try {
    return fAnswers.CodepointOf(aName);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<bool> TGlyphNames::SequenceBeforeFill(const QString& aName, TIntegerList& aList) const {
  const std::lock_guard<std::mutex> lock(fNameOfLock);
  if (!fAnswers.SequenceOf || fFilled.load(std::memory_order_acquire)) return std::nullopt;
  // The callback appends straight to the caller's list, so the count before it is kept to take
  // back a partial result.
  const int count = aList.Count();
  try {
    return fAnswers.SequenceOf(aName, aList);
  } catch (...) {
    // The filled list answers instead, from the list as it was.
    while (aList.Count() > count) aList.Delete(aList.Count() - 1);
    return std::nullopt;
  }
}

// Other threads wait on the lock until the fill is done, while the filling thread gets through the
// recursive lock and returns at fFilling. Without that flag, the first AddName inside the filler
// would start the fill again.
void TGlyphNames::Fill() const {
  const std::lock_guard<std::recursive_mutex> lock(fFillLock);
  // Done meanwhile by another thread, or asked from within the filler.
  if (fFilled.load(std::memory_order_relaxed) || fFilling) return;
  // Moved to a local so that whatever the filler captured is released when Fill ends.
  const std::function<void(TGlyphNames&)> fill = std::move(fFill);
  fFill = nullptr;
  fFilling = true;
  try {
    if (fill) fill(const_cast<TGlyphNames&>(*this));
  } catch (...) {
    // A filler that raises anyway leaves what it filled.
  }
  fFilling = false;
  // Set only after the entries are complete: a reader that sees true skips the lock and relies on
  // this release store to see them.
  fFilled.store(true, std::memory_order_release);
  // The list answers from here on.
  const std::lock_guard<std::mutex> names(fNameOfLock);
  fAnswers = {};
}

void TGlyphNames::Reserve(int aCount) {
  EnsureFilled();
  fGlyphNames.reserve(size_t(std::max(aCount, 0)));
}

void TGlyphNames::ShrinkToFit() {
  EnsureFilled();
  // Copied only where much room is left over: for a few bytes, the copy and
  // the old block would both be held at start-up's peak.
  if (fGlyphNames.capacity() - fGlyphNames.size() > fGlyphNames.size() / 8) fGlyphNames.shrink_to_fit();
  // The names fill their blocks; only the last has room to spare.
  if (!fNameBlocks.empty()) fNameBlocks.back().shrink_to_fit();
}

// Writes the size and then the bytes of a name, and returns the block number in the upper 16 bits
// and the offset in the lower 16. A name starting at offset 5 of the third block gives 0x00020005.
uint32_t TGlyphNames::AppendNameTo(std::vector<std::string>& aBlocks, QByteArrayView aUtf8) {
  // Each block is reserved whole and never grows past it, so no name is
  // copied while the list grows; a name longer than a block gets one of its own.
  const uint32_t size = uint32_t(aUtf8.size());
  // Sizes up to 254 take one byte. From 255 on, the byte 0xFF announces a four-byte size, so a
  // name of 300 bytes needs 305.
  const size_t room = (size < 0xFF ? 1 : 5) + size_t(size);
  // The comparison keeps every start offset within 16 bits. After an oversized name it also holds
  // at once, so the next name opens a new block.
  if (aBlocks.empty() || aBlocks.back().size() + room >= cNameBlockSize) {
    // Block numbers must fit 16 bits too; the highest one allowed is 0xFFFF.
    if (aBlocks.size() > cNameAtOffsetMask) throw EListError(QStringLiteral("Too many glyph names"));
    aBlocks.emplace_back().reserve(std::max(room, cNameBlockSize));
  }
  std::string& block = aBlocks.back();
  const uint32_t at = uint32_t((aBlocks.size() - 1) << cNameAtBlockShift) | uint32_t(block.size());
  if (size < 0xFF) {
    block.push_back(char(size));
  } else {
    block.push_back(char(0xFF));
    char bytes[4];
    std::memcpy(bytes, &size, 4);
    block.append(bytes, 4);
  }
  block.append(aUtf8.data(), size_t(size));
  return at;
}

// The part numbers its blocks from 0, as if it were a list of its own; AppendPart shifts the
// numbers later.
void TGlyphNames::TPart::Add(int32_t aCodepoint, QByteArrayView aUtf8) {
  if (aUtf8.isEmpty()) return;
  fEntries.push_back(TEntry{aCodepoint, AppendNameTo(fBlocks, aUtf8)});
}

void TGlyphNames::AppendPart(TPart&& aPart) {
  EnsureFilled();
  if (aPart.fEntries.empty()) return;
  const size_t first = fNameBlocks.size();
  // Checked before anything is changed, so that on this error both the list and the part stay as
  // they were.
  if (first + aPart.fBlocks.size() > size_t(cNameAtOffsetMask) + 1)
    throw EListError(QStringLiteral("Too many glyph names"));
  fNameIndexDirty.store(true);
  fGlyphNames.reserve(fGlyphNames.size() + aPart.fEntries.size());
  // Only the block number moves, the offset stays. With 3 blocks already in the list, a part's
  // 0x00010004 becomes 0x00040004.
  for (const TEntry& entry : aPart.fEntries)
    fGlyphNames.push_back(TEntry{entry.Codepoint, entry.NameAt + uint32_t(first << cNameAtBlockShift)});
  // The list's last block stops taking names; the part's last one goes on
  // with the room it has.
  if (!fNameBlocks.empty()) fNameBlocks.back().shrink_to_fit();
  for (std::string& block : aPart.fBlocks) fNameBlocks.push_back(std::move(block));
  aPart.fEntries = {};
  aPart.fBlocks = {};
}

// The view points into the block itself and is valid only as long as the names are neither cleared
// nor changed; NameOf makes a string of its own.
QByteArrayView TGlyphNames::NameBytes(const TEntry& aEntry) const {
  const char* at = fNameBlocks[aEntry.NameAt >> cNameAtBlockShift].data() + (aEntry.NameAt & cNameAtOffsetMask);
  // Read as unsigned, since a plain char may be negative for sizes above 127. The four-byte form
  // is copied with memcpy because it can start at any offset.
  uint32_t size = uint8_t(*at++);
  if (size == 0xFF) {
    std::memcpy(&size, at, 4);
    at += 4;
  }
  return {at, qsizetype(size)};
}

// An override keeps the entry's place and changes only where its name lies. The index is marked
// dirty in both cases, as it would not find the new name.
void TGlyphNames::AddName(int32_t aCodepoint, const QString& aName, bool aOverride) {
  EnsureFilled();
  fNameIndexDirty.store(true);
  const QByteArray utf8 = aName.toUtf8();
  if (aOverride) {
    const int index = IndexOfCodepoint(aCodepoint);
    if (index >= 0) {
      // The old bytes stay behind: overrides are few.
      fGlyphNames[size_t(index)].NameAt = AppendName(utf8);
      return;
    }
  }
  const uint32_t at = AppendName(utf8);
  fGlyphNames.push_back(TEntry{aCodepoint, at});
}

TGlyphName TGlyphNames::GetItem(int aIndex) const {
  EnsureFilled();
  if (aIndex < 0 || aIndex >= Count())
    RaiseListIndexError(aIndex);
  const TEntry& entry = fGlyphNames[static_cast<size_t>(aIndex)];
  return {entry.Codepoint, NameOf(entry)};
}

// Does not fill the list; the callers do that first. Where a code point is repeated, the scan
// finds its first entry, while bisection may land on any of them.
int TGlyphNames::IndexOfCodepoint(int32_t aCodepoint) const {
  if (fSortedByCodepoint) return FindCodepoint(aCodepoint);
  for (size_t i = 0; i < fGlyphNames.size(); ++i)
    if (fGlyphNames[i].Codepoint == aCodepoint) return int(i);
  return -1;
}

std::optional<TGlyphName> TGlyphNames::GetItemByCodepoint(int32_t aCodepoint) const {
  EnsureFilled();
  const int index = IndexOfCodepoint(aCodepoint);
  if (index < 0) return std::nullopt;
  const TEntry& entry = fGlyphNames[static_cast<size_t>(index)];
  return TGlyphName{entry.Codepoint, NameOf(entry)};
}

int TGlyphNames::FindCodepoint(int32_t aCodepoint) const {
  // Only reached once sorted, so no sorting happens on a reader's thread.
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) >> 1;
    const int32_t value = fGlyphNames[static_cast<size_t>(mid)].Codepoint;
    if (value < aCodepoint) {
      lo = mid + 1;
    } else {
      if (value == aCodepoint) return mid;
      hi = mid - 1;
    }
  }
  return -1;
}

// An empty name from the prepared answers is returned as it is, so asking for an unlisted code
// point does not start the fill either.
QString TGlyphNames::GetGlyphName(int32_t aCodepoint) const {
  if (!fFilled.load(std::memory_order_acquire))
    if (std::optional<QString> name = NameBeforeFill(aCodepoint)) return *name;
  EnsureFilled();
  const int index = IndexOfCodepoint(aCodepoint);
  return index >= 0 ? NameOf(fGlyphNames[size_t(index)]) : QString();
}

QString TGlyphNames::GetGlyphNameEx(int32_t aCodepoint) const {
  QString name = GetGlyphName(aCodepoint);
  // An unlisted 0x41 gives "u0041" and an unlisted 0x1F600 gives "u1F600"; a surrogate such as
  // 0xD800 stays empty.
  if (name.isEmpty() && IsUnicodeScalarValue(aCodepoint))
    name = QStringLiteral("u") + Format(QStringLiteral("%.4x"), {aCodepoint});
  return name;
}

namespace {

// One hash of a name over its UTF-16 units, whether it is asked as a string
// or kept as UTF-8.
uint32_t MixUnit(uint32_t aHash, char16_t aUnit) { return (aHash ^ aUnit) * 16777619u; }

size_t NameHash(QStringView aName) {
  uint32_t hash = 2166136261u;
  for (const QChar c : aName) hash = MixUnit(hash, c.unicode());
  return size_t(hash ^ (hash >> 15)) * 0x9E3779B1u;
}

// Must give the same hash as the overload for UTF-16, or names put into the index as UTF-8 would
// not be found by a QString. For ASCII each byte equals its UTF-16 unit, so no string is made;
// with any other byte the name is converted first.
size_t NameHash(QByteArrayView aUtf8) {
  for (const char c : aUtf8)
    if (uint8_t(c) >= 0x80) return NameHash(QString::fromUtf8(aUtf8));
  uint32_t hash = 2166136261u;
  for (const char c : aUtf8) hash = MixUnit(hash, char16_t(uint8_t(c)));
  return size_t(hash ^ (hash >> 15)) * 0x9E3779B1u;
}

}  // namespace

// At and Set choose the width by whether fWide is empty, so the vector not in use must be emptied.
// The narrow form is taken below 65535 entries, which keeps the largest entry number under the
// value that marks a free slot.
void TGlyphNames::TNameIndex::Assign(size_t aRoom, size_t aEntries) {
  fRoom = aRoom;
  if (aEntries < cNarrowFree) {
    fWide = {};
    fNarrow.assign(aRoom, cNarrowFree);
  } else {
    fNarrow = {};
    fWide.assign(aRoom, cFree);
  }
}

// The flag is tested again under the lock because another thread may have built the index in the
// meantime. The room stays a power of two, so that masking replaces a division: 12 entries fit 16
// slots, 13 need 32.
void TGlyphNames::EnsureNameIndex() const {
  if (!fNameIndexDirty.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(fIndexLock);
  if (!fNameIndexDirty.load(std::memory_order_relaxed)) return;
  // At most three quarters of the room filled.
  size_t room = 16;
  while (room * 3 < fGlyphNames.size() * 4) room *= 2;
  fNameIndex.Assign(room, fGlyphNames.size());
  const size_t mask = room - 1;
  for (size_t i = 0; i < fGlyphNames.size(); ++i) {
    const QByteArrayView name = NameBytes(fGlyphNames[i]);
    size_t at = NameHash(name) & mask;
    bool known = false;
    // Walks on from the hash's slot until a free one or the same name turns up. The free slots
    // left by the room rule guarantee that the walk ends.
    for (uint32_t entry; (entry = fNameIndex.At(at)) != TNameIndex::cFree; at = (at + 1) & mask)
      if (NameBytes(fGlyphNames[entry]) == name) {
        known = true;  // the first entry of a name wins
        break;
      }
    if (!known) fNameIndex.Set(at, uint32_t(i));
  }
  // Cleared last, so a reader that finds it false also sees the finished index.
  fNameIndexDirty.store(false, std::memory_order_release);
}

int32_t TGlyphNames::GetUnicodeValueBasic(const QString& aName) const {
  if (!fFilled.load(std::memory_order_acquire))
    if (const std::optional<int32_t> codepoint = CodepointBeforeFill(aName)) return *codepoint;
  EnsureFilled();
  EnsureNameIndex();
  const size_t mask = fNameIndex.Room() - 1;
  // Follows the same path of slots as the build did; the first free slot proves that the name is
  // not there. Names are compared as UTF-8 against UTF-16 without making a string for each entry.
  for (size_t at = NameHash(QStringView(aName)) & mask;; at = (at + 1) & mask) {
    const uint32_t entry = fNameIndex.At(at);
    if (entry == TNameIndex::cFree) return -1;
    const TEntry& e = fGlyphNames[entry];
    if (QAnyStringView::equal(QUtf8StringView(NameBytes(e)), QStringView(aName))) return e.Codepoint;
  }
}

int32_t TGlyphNames::GetUnicodeValue(const QString& aName) const {
  const int32_t value = GetUnicodeValueBasic(aName);
  return value != -1 ? value : ParseCodepointText(aName);
}

bool TGlyphNames::GetSequenceCodepoints(const QString& aName, TIntegerList& aList) const {
  if (!fFilled.load(std::memory_order_acquire))
    if (const std::optional<bool> found = SequenceBeforeFill(aName, aList)) return *found;
  EnsureFilled();
  const auto it = fSequences.constFind(aName);
  if (it == fSequences.constEnd()) return false;
  for (int32_t cp : it.value()) aList.Add(cp);
  return true;
}

// Takes the first two fields and ignores the rest. "0041;A" adds the name A for 0x41, while "0066
// 0069;f_i" stores a sequence of two code points under f_i. Empty lines and those starting with #
// are passed over.
void TGlyphNames::ParseLine(const QString& aLine, bool aOverride) {
  qsizetype rest = 0;
  const QString first = FirstField(aLine, rest);
  if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) return;
  const QString name = NextField(aLine, rest);
  if (!first.contains(QLatin1Char(' '))) {
    const int32_t cp = ReadHexNumber(first);
    if (cp < 0) return;
    AddName(cp, name, aOverride);
    return;
  }
  QVector<int32_t> sequence;
  for (const QString& part : first.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const int32_t cp = ReadHexNumber(part);
    // One unreadable number drops the whole line, so no shortened sequence is stored.
    if (cp < 0) return;
    sequence.append(cp);
  }
  // A name that already has a sequence gets the new one, whatever aOverride says.
  if (sequence.size() >= 2 && !name.isEmpty()) fSequences.insert(name, sequence);
}

// Adds to what the list holds; callers that want a fresh list call Clear first. Afterwards lookups
// by code point scan until SortByCodepoint is called.
void TGlyphNames::LoadFromStrings(const QStringList& aLines, bool aOverride) {
  EnsureFilled();
  for (const QString& line : aLines) ParseLine(line, aOverride);
  ShrinkToFit();
  fSortedByCodepoint = false;
  // Built now so that readers on other threads never build it.
  EnsureNameIndex();
}

// Clear comes before the read, so a file that cannot be opened leaves an empty list.
void TGlyphNames::LoadFromFile(const QString& aFileName) {
  Clear();
  LoadFromStrings(ReadTextLinesDetect(aFileName), false);
}

void TGlyphNames::LoadFromStream(TStream& aStream) {
  Clear();
  QStringList lines;
  try {
    lines = ReadTextLinesUtf8(aStream.ReadAll());
  } catch (const Exception&) {
    lines.clear();
  }
  LoadFromStrings(lines, false);
}

// Here a file that cannot be opened leaves the list as it was.
void TGlyphNames::OverrideFromFile(const QString& aFileName) {
  EnsureFilled();
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return;
  LoadFromStrings(ReadTextLinesUtf8(file.readAll()), true);
}

void TGlyphNames::SortByCodepoint() {
  EnsureFilled();
  if (fSortedByCodepoint) return;
  // Lists built in code-point order need no sort (and no copy for one);
  // with repeated code points the sort decides their order, as it did.
  const auto notAscending = [](const TEntry& a, const TEntry& b) { return a.Codepoint >= b.Codepoint; };
  if (std::adjacent_find(fGlyphNames.begin(), fGlyphNames.end(), notAscending) != fGlyphNames.end())
    Reorder([](const TEntry& a, const TEntry& b) { return a.Codepoint < b.Codepoint; });
  fSortedByCodepoint = true;
}

// Names are compared case-sensitively by their characters. The order by code point is lost, so the
// flag must be reset or bisection would miss entries.
void TGlyphNames::SortByGlyphName() {
  EnsureFilled();
  Reorder([this](const TEntry& a, const TEntry& b) {
    return QAnyStringView::compare(QUtf8StringView(NameBytes(a)), QUtf8StringView(NameBytes(b)), Qt::CaseSensitive) <
           0;
  });
  fSortedByCodepoint = false;
}

// The order array holds old entry numbers in their new order, and placeOf is its inverse. Code
// points 0x43, 0x41, 0x42 sorted ascending give order 1, 2, 0 and placeOf 2, 0, 1.
template <class TLess>
void TGlyphNames::Reorder(TLess aLess) {
  // Sorted through their numbers, so that a built name index follows its
  // entries: the entry a name found before the sort it finds after it.
  std::vector<uint32_t> order(fGlyphNames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return aLess(fGlyphNames[a], fGlyphNames[b]); });
  std::vector<TEntry> sorted(fGlyphNames.size());
  std::vector<int32_t> placeOf(fGlyphNames.size());
  for (size_t k = 0; k < order.size(); ++k) {
    sorted[k] = fGlyphNames[order[k]];
    placeOf[order[k]] = int32_t(k);
  }
  fGlyphNames = std::move(sorted);
  if (fNameIndexDirty.load()) return;  // built afresh on its next use
  // A slot depends on the name's hash alone, so the slots stay where they are and only the entry
  // numbers in them are replaced.
  for (size_t slot = 0; slot < fNameIndex.Room(); ++slot)
    if (const uint32_t entry = fNameIndex.At(slot); entry != TNameIndex::cFree) fNameIndex.Set(slot, uint32_t(placeOf[entry]));
}

namespace {

// Lines ended by CR LF; a file that cannot be written is left as it was.
void SaveLines(const QString& aFileName, const QStringList& aLines) {
  // Joining puts line ends only between the lines, so the last one is added here.
  const QByteArray bytes = aLines.join(QLatin1String("\r\n")).toUtf8() + "\r\n";
  try {
    SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  } catch (const Exception&) {
  }
}

}  // namespace

void TGlyphNames::SaveToFile(const QString& aFileName) {
  EnsureFilled();
  // This reorders the list itself and not a copy, so GetItem's indexes change with the save.
  SortByCodepoint();
  QStringList lines = {QStringLiteral("# Unicode - Postscript Name mapping"),
                       QStringLiteral("# Based on Adobe Glyph List For New Fonts v1.1 located at"),
                       QStringLiteral("# https://github.com/adobe-type-tools/agl-aglfn")};
  for (const TEntry& item : fGlyphNames) lines.append(Format(QStringLiteral("%.4x;%s"), {item.Codepoint, NameOf(item)}));
  SaveLines(aFileName, lines);
}

// Sorting by name brings equal names next to each other, so comparing neighbours is enough. The
// list stays in that order afterwards. With fewer than two entries no file is written.
void TGlyphNames::SaveDupesToFile(const QString& aFileName) {
  EnsureFilled();
  if (Count() < 2) return;
  SortByGlyphName();
  QStringList lines;
  for (size_t i = 1; i < fGlyphNames.size(); ++i) {
    const TEntry& a = fGlyphNames[i - 1];
    const TEntry& b = fGlyphNames[i];
    // Each equal pair writes both of its entries, so a name held by three entries yields four
    // lines, the middle one twice.
    if (NameBytes(a) == NameBytes(b)) {
      lines.append(Format(QStringLiteral("%.4x;%s"), {a.Codepoint, NameOf(a)}));
      lines.append(Format(QStringLiteral("%.4x;%s"), {b.Codepoint, NameOf(b)}));
    }
  }
  if (lines.isEmpty()) lines.append(QStringLiteral("No dupes!"));
  SaveLines(aFileName, lines);
}

// Passing each result back as aPreviousUnicodeValue steps through the matches. As the first
// fitting entry in list order wins, the steps visit every match only when the list is in
// code-point order.
int32_t TGlyphNames::SearchPartOfName(const QString& aSearchString, int32_t aPreviousUnicodeValue, bool aMatchCase,
                                      bool aFindWholeWordsOnly, bool aSearchBackward) const {
  EnsureFilled();
  return SearchNameParts(
      fGlyphNames, [this](const TEntry& aItem) { return NameOf(aItem); },
      [](const TEntry& aItem) { return aItem.Codepoint; }, aSearchString, aPreviousUnicodeValue, aMatchCase,
      aFindWholeWordsOnly, aSearchBackward);
}

// ---------------------------------------------------------------------------
// TLegacyGlyphNameList

void TLegacyGlyphNameList::LoadFromStrings(const QStringList& aLines) {
  // A load replaces the earlier items. Each line holds the new name first and the old one second;
  // a line without an old name is skipped.
  fItems.clear();
  for (const QString& line : aLines) {
    qsizetype rest = 0;
    const QString first = FirstField(line, rest);
    if (first.isEmpty() || first.startsWith(QLatin1Char('#'))) continue;
    const QString oldName = NextField(line, rest);
    if (oldName.isEmpty()) continue;
    fItems.push_back({first, oldName});
  }
}

void TLegacyGlyphNameList::LoadFromFile(const QString& aFileName) { LoadFromStrings(ReadTextLinesDetect(aFileName)); }

void TLegacyGlyphNameList::LoadFromStream(TStream& aStream) {
  QStringList lines;
  try {
    // Detects the encoding, unlike TGlyphNames::LoadFromStream, which takes its stream as UTF-8. A
    // failed read leaves an empty list.
    lines = ReadTextLinesDetect(aStream.ReadAll());
  } catch (const Exception&) {
    lines.clear();
  }
  LoadFromStrings(lines);
}

// Scans the items in file order, comparing case-sensitively, so of several lines with the same old
// name the earliest one counts.
QString TLegacyGlyphNameList::GetNewGlyphName(const QString& aOldName) const {
  for (const TLegacyGlyphName& item : fItems)
    if (item.GlyphNameOld == aOldName) return item.GlyphNameNew;
  return QString();
}

const TLegacyGlyphName& TLegacyGlyphNameList::GetItem(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

}  // namespace qm
