/*
 * Converts CFF numbers, offsets and INDEX structures between their big-endian bytes and values in
 * memory. An INDEX is loaded by checking its offset array first; its items then either stay in the
 * stream's own memory or are copied, and later methods work from the list of item starts, so both
 * cases look alike until an item is added. The string index loads through a temporary byte INDEX,
 * then keeps a list of strings and a probe table that holds numbers into that list instead of
 * text. Both INDEX writers take their offset width from the same function. The subroutine bias is
 * a stored result, so it has to be calculated again after the item count changes.
 */
#include "tables/cff.primitives.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "document/streams.substream.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// A string's place in this array is its SID, so the order is part of the file format: ".notdef" is
// 0, "space" is 1 and "A" is 34. Inserting, removing or sorting entries would rename glyphs in the
// fonts read and written.
const char* const kStandardStrings[kCFFStandardStringCount] = {
    ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two",
    "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
    "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
    "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde",
    "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
    "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", "endash", "dagger",
    "daggerdbl", "periodcentered", "paragraph", "bullet", "quotesinglbase", "quotedblbase", "quotedblright",
    "guillemotright", "ellipsis", "perthousand", "questiondown", "grave", "acute", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "dieresis", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "emdash",
    "AE", "ordfeminine", "Lslash", "Oslash", "OE", "ordmasculine", "ae", "dotlessi", "lslash", "oslash", "oe",
    "germandbls", "onesuperior", "logicalnot", "mu", "trademark", "Eth", "onehalf", "plusminus", "Thorn",
    "onequarter", "divide", "brokenbar", "degree", "thorn", "threequarters", "twosuperior", "registered",
    "minus", "eth", "multiply", "threesuperior", "copyright", "Aacute", "Acircumflex", "Adieresis", "Agrave",
    "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", "Edieresis", "Egrave", "Iacute", "Icircumflex",
    "Idieresis", "Igrave", "Ntilde", "Oacute", "Ocircumflex", "Odieresis", "Ograve", "Otilde", "Scaron",
    "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Yacute", "Ydieresis", "Zcaron", "aacute", "acircumflex",
    "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex", "edieresis", "egrave",
    "iacute", "icircumflex", "idieresis", "igrave", "ntilde", "oacute", "ocircumflex", "odieresis", "ograve",
    "otilde", "scaron", "uacute", "ucircumflex", "udieresis", "ugrave", "yacute", "ydieresis", "zcaron",
    "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",
    "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader", "zerooldstyle",
    "oneoldstyle", "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle",
    "sevenoldstyle", "eightoldstyle", "nineoldstyle", "commasuperior", "threequartersemdash", "periodsuperior",
    "questionsmall", "asuperior", "bsuperior", "centsuperior", "dsuperior", "esuperior", "isuperior",
    "lsuperior", "msuperior", "nsuperior", "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "ffi",
    "ffl", "parenleftinferior", "parenrightinferior", "Circumflexsmall", "hyphensuperior", "Gravesmall",
    "Asmall", "Bsmall", "Csmall", "Dsmall", "Esmall", "Fsmall", "Gsmall", "Hsmall", "Ismall", "Jsmall",
    "Ksmall", "Lsmall", "Msmall", "Nsmall", "Osmall", "Psmall", "Qsmall", "Rsmall", "Ssmall", "Tsmall",
    "Usmall", "Vsmall", "Wsmall", "Xsmall", "Ysmall", "Zsmall", "colonmonetary", "onefitted", "rupiah",
    "Tildesmall", "exclamdownsmall", "centoldstyle", "Lslashsmall", "Scaronsmall", "Zcaronsmall",
    "Dieresissmall", "Brevesmall", "Caronsmall", "Dotaccentsmall", "Macronsmall", "figuredash",
    "hypheninferior", "Ogoneksmall", "Ringsmall", "Cedillasmall", "questiondownsmall", "oneeighth",
    "threeeighths", "fiveeighths", "seveneighths", "onethird", "twothirds", "zerosuperior", "foursuperior",
    "fivesuperior", "sixsuperior", "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior",
    "oneinferior", "twoinferior", "threeinferior", "fourinferior", "fiveinferior", "sixinferior",
    "seveninferior", "eightinferior", "nineinferior", "centinferior", "dollarinferior", "periodinferior",
    "commainferior", "Agravesmall", "Aacutesmall", "Acircumflexsmall", "Atildesmall", "Adieresissmall",
    "Aringsmall", "AEsmall", "Ccedillasmall", "Egravesmall", "Eacutesmall", "Ecircumflexsmall",
    "Edieresissmall", "Igravesmall", "Iacutesmall", "Icircumflexsmall", "Idieresissmall", "Ethsmall",
    "Ntildesmall", "Ogravesmall", "Oacutesmall", "Ocircumflexsmall", "Otildesmall", "Odieresissmall",
    "OEsmall", "Oslashsmall", "Ugravesmall", "Uacutesmall", "Ucircumflexsmall", "Udieresissmall",
    "Yacutesmall", "Thornsmall", "Ydieresissmall", "001.000", "001.001", "001.002", "001.003", "Black", "Bold",
    "Book", "Light", "Medium", "Regular", "Roman", "Semibold",
};


}  // namespace

// Top is both the item count and the next free slot, so the 48th item goes to Values[47] and a
// further push raises before anything is written.
void TCFFOperandStack::Push(double aValue) {
  if (Top >= kCFFStackCapacity) RaiseFontException("Stack overflow");
  Values[Top++] = aValue;
}

double TCFFOperandStack::Pop() {
  if (Top <= 0) RaiseFontException("Stack underflow");
  return Values[--Top];
}

// Takes operands in the order they were pushed, where Pop takes the latest first. The remaining
// items move down one place, so the bottom stays at Values[0] and the cost grows with the stack's
// depth.
double TCFFOperandStack::Shift() {
  if (Top <= 0) RaiseFontException("Stack underflow");
  const double v = Values[0];
  for (int i = 1; i < Top; ++i) Values[i - 1] = Values[i];
  --Top;
  return v;
}

void TCFFOperandStack::CheckEmpty(bool aRaise) const {
  if (Top != 0 && aRaise) RaiseFontExceptionFmt("Expected empty stack but still %d items left", {Top});
}

// The first byte selects the length. One byte covers -107..107 (139 is 0), two bytes reach 1131 in
// either direction: 247 0 is 108, 250 255 is 3 * 256 + 255 + 108 = 1131, and 251 0 is -108. Byte
// 30, which opens a real, raises here like any other unlisted byte, so a caller has to branch on
// it beforehand.
int32_t CFFReadDictInteger(TStream& aStream, uint8_t b0) {
  if (b0 == 28) return ReadInt16BE(aStream);
  if (b0 == 29) return ReadInt32BE(aStream);
  if (b0 >= 32 && b0 <= 246) return int32_t(b0) - 139;
  if (b0 >= 247 && b0 <= 250) return (int32_t(b0) - 247) * 256 + ReadUInt8(aStream) + 108;
  if (b0 >= 251 && b0 <= 254) return -(int32_t(b0) - 251) * 256 - ReadUInt8(aStream) - 108;
  RaiseFontExceptionFmt("Wrong DICT byte %d", {int(b0)});
}

// For example, the bytes E1 A5 C3 FF give "-1.5E-3": nibble C alone stands for "E-", and the first
// F ends the text. Nibble D adds nothing and reading goes on. The limit of 64 nibbles is 32 bytes,
// with the closing F counted among them.
std::string CFFReadDictRealText(TStream& aStream) {
  const int64_t start = aStream.Position();
  std::string text;
  for (int nibbles = 0; nibbles < 64; nibbles += 2) {
    const uint8_t b = ReadUInt8(aStream);
    for (int n : {b >> 4, b & 0xF}) {
      if (n <= 9) text += char('0' + n);
      else if (n == 0xA) text += '.';
      else if (n == 0xB) text += 'E';
      else if (n == 0xC) text += "E-";
      else if (n == 0xE) text += '-';
      // The end, also in the high half: the low one is only padding then.
      else if (n == 0xF) return text;
    }
  }
  RaiseFontExceptionFmt("Unterminated real number at offset %d", {start});
}

double CFFReadDictReal(TStream& aStream) {
  // from_chars, as the writer's to_chars: a point whatever the locale.
  const std::string text = CFFReadDictRealText(aStream);
  double v = 0;
  // Only the error code is examined, not where the conversion stopped, so a numeric beginning is
  // enough: "1.5.2" gives 1.5. Empty text and values outside the range of a double give 0 instead
  // of raising.
  if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

// Only the upper half is signed; the fraction is added even for negative numbers. FFFE 8000 is
// therefore -2 + 0.5 = -1.5.
double CFFReadFixed(TStream& aStream) {
  const int16_t whole = ReadInt16BE(aStream);
  const uint16_t fraction = ReadUInt16BE(aStream);
  return whole + fraction / 65536.0;
}

// Picks the shortest form that holds the value, mirroring the ranges of CFFReadDictInteger. For
// 1000, 1000 - 108 = 892 = 3 * 256 + 124, written as 250 124; -1000 has the same remainder and
// becomes 254 124.
void CFFWriteDictInteger(TStream& aStream, int32_t v) {
  if (v >= -107 && v <= 107) {
    WriteUInt8(aStream, uint8_t(v + 139));
  } else if (v >= 108 && v <= 1131) {
    WriteUInt8(aStream, uint8_t((v - 108) / 256 + 247));
    WriteUInt8(aStream, uint8_t((v - 108) % 256));
  } else if (v >= -1131 && v <= -108) {
    WriteUInt8(aStream, uint8_t((-v - 108) / 256 + 251));
    WriteUInt8(aStream, uint8_t((-v - 108) % 256));
  } else if (v >= -32768 && v <= 32767) {
    WriteUInt8(aStream, 28);
    WriteInt16BE(aStream, int16_t(v));
  } else {
    WriteUInt8(aStream, 29);
    WriteInt32BE(aStream, v);
  }
}

void CFFWriteCharStringInteger(TStream& aStream, int32_t aValue) {
  // The check keeps the five-byte form of CFFWriteDictInteger out of charstrings: its lead byte 29
  // is the callgsubr operator there, not a number.
  if (aValue < -32768 || aValue > 32767) throw Exception(Format("Can't store this value %d", {aValue}));
  CFFWriteDictInteger(aStream, aValue);
}

void CFFWriteDictReal(TStream& aStream, double aValue) {
  char buf[64];
  // to_chars picks the shorter of plain and exponent notation, so both reach the loop: 0.0001
  // arrives as "1e-04" and is stored as 1C 04 FF, while 1e20 arrives as "1e+20" and is stored as
  // 1B 20 FF.
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue);
  QVector<uint8_t> nibbles;
  for (const char* p = buf; p < res.ptr; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') nibbles.append(uint8_t(c - '0'));
    else if (c == '.') nibbles.append(0xA);
    else if (c == '-') nibbles.append(0xE);
    else if (c == 'e' || c == 'E') {
      // The minus after the exponent mark is consumed together with it, because nibble C already
      // means "E-"; left to the loop it would add a second sign, nibble E. A plus has no nibble
      // and is dropped.
      if (p + 1 < res.ptr && p[1] == '-') { nibbles.append(0xC); ++p; }
      else { nibbles.append(0xB); if (p + 1 < res.ptr && p[1] == '+') ++p; }
    }
  }
  WriteUInt8(aStream, 30);
  nibbles.append(0xF);
  // One F is required to end the number. The second only fills the last byte when the count is
  // odd, so that the pairs below never read past the end.
  if (nibbles.size() % 2 != 0) nibbles.append(0xF);
  for (int i = 0; i < nibbles.size(); i += 2) WriteUInt8(aStream, uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
}

// A size outside 1..3 is treated as 4, here and in CFFWriteOffset, so a size taken from a file has
// to be checked before it gets here.
uint32_t CFFReadOffset(TStream& aStream, int aOffSize) {
  return ReadUIntNBE(aStream, aOffSize >= 1 && aOffSize <= 3 ? aOffSize : 4);
}

void CFFWriteOffset(TStream& aStream, uint32_t aValue, int aOffSize) {
  WriteUIntNBE(aStream, aValue, aOffSize >= 1 && aOffSize <= 3 ? aOffSize : 4);
}

// The largest offset written is aSum + 1, because offsets start at 1. With at least one item each
// test guarantees that it fits, at times with room to spare: 100 items of 200 bytes in all give
// 300 and so two bytes, though the last offset is only 201.
int CFFIndexOffSize(int64_t aSum, int64_t aCount) {
  if (aSum + aCount < 256) return 1;
  if (aSum + 2 * aCount < 65536) return 2;
  if (aSum + 3 * aCount < 16777216) return 3;
  return 4;
}

// ---------------------------------------------------------------------------

namespace {

// The bytes in memory aStream reads, shared with their owner, and where the
// stream's first byte lies in them; false for a stream over anything else,
// or over bytes Qt does not count references to (QByteArray::fromRawData),
// which could go while the items are still read.
bool SharedBytesOf(TStream& aStream, QByteArray& aBytes, int64_t& aOrigin) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream)) {
    // Bytes Qt holds no room of its own for are someone else's.
    if (memory->Bytes().capacity() < memory->Bytes().size()) return false;
    // Assigning a QByteArray only adds a reference; no bytes are copied. That reference keeps the
    // memory alive after the stream is gone.
    aBytes = memory->Bytes();
    aOrigin = 0;
    return true;
  }
  if (auto* window = dynamic_cast<TSubStream*>(&aStream)) {
    // Windows can be nested, so the parent's origin is found first and this window's offset is
    // added to it: a window at 40 holding a window at 100 gives 140.
    if (!SharedBytesOf(window->Parent(), aBytes, aOrigin)) return false;
    aOrigin += window->Offset();
    return true;
  }
  return false;
}

}  // namespace

// Fresh objects are assigned so that memory, or the hold on a stream's shared bytes, is let go.
// The name stays, since it belongs to the index's role and not to its content.
void TCFFIndex::Clear() {
  fData = QByteArray();
  fStarts = std::vector<uint32_t>();
  fShared = false;
  fLoaded = 0;
  fStreamOrigin = 0;
}

void TCFFIndex::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  const uint16_t count = ReadUInt16BE(aStream);
  // An empty INDEX is just its two count bytes, with no offSize or offsets after them, so the
  // stream already stands at its end.
  if (count == 0) return;
  const uint8_t offSize = ReadUInt8(aStream);
  if (offSize < 1 || offSize > 4)
    RaiseFontException(Format("Invalid offSize %d of the %s at offset %d", {int(offSize), QString(fName), start}));
  // There is one more offset than items, the last marking the end of the data. The count is
  // widened to int before 1 is added, so 65535 items do not wrap to 0. Checking here keeps a large
  // count from causing an allocation for offsets the stream does not hold.
  aStream.RequireRemaining(int64_t(count + 1) * offSize, fName);
  std::vector<uint32_t> offsets(size_t(count) + 1);
  for (int i = 0; i <= count; ++i) offsets[size_t(i)] = CFFReadOffset(aStream, offSize);
  // Offsets count from the byte before the data, which is why 1 is subtracted; the same base makes
  // available the largest offset allowed. If the data starts at 10 in a stream of 20 bytes, the
  // base is 9 and offset 11 ends exactly at 20.
  const int64_t dataStart = aStream.Position() - 1;
  const int64_t available = aStream.Size() - dataStart;
  if (offsets[0] != 1)
    RaiseFontException(Format("The %s at offset %d has a first offset of %d", {QString(fName), start, int64_t(offsets[0])}));
  // Equal neighbours are accepted and make an empty item. Ruling out decreasing offsets is what
  // lets ItemView subtract two unsigned starts without wrapping.
  for (int i = 1; i <= count; ++i) {
    if (offsets[size_t(i)] < offsets[size_t(i) - 1] || int64_t(offsets[size_t(i)]) > available)
      RaiseFontException(Format("The %s at offset %d has a bad offset %d for item %d",
                                {QString(fName), start, int64_t(offsets[size_t(i)]), i - 1}));
  }
  // The items are back to back: offset 1 is the first data byte.
  const int64_t first = aStream.Position();
  const int64_t size = int64_t(offsets[count]) - 1;
  QByteArray shared;
  int64_t origin = 0;
  // Sharing needs the whole data range to lie inside the bytes in memory and its end to fit the
  // 32-bit starts; otherwise the items are copied, which keeps their starts small.
  if (SharedBytesOf(aStream, shared, origin) && origin + first >= 0 && origin + first + size <= shared.size() &&
      origin + first + size <= int64_t(UINT32_MAX)) {
    fData = std::move(shared);
    fShared = true;
    // Chosen so that ItemPosition still answers in the stream's terms. With a window at 100 and
    // data at 20 in it, the first item's start is 120, and 120 - 100 gives 20 again.
    fStreamOrigin = -origin;
    for (uint32_t& o : offsets) o = uint32_t(origin + first + o - 1);
    // Nothing was read from the data in this branch, so the position is moved by hand to where the
    // copying branch ends up by reading.
    aStream.SetPosition(first + size);
  } else {
    fData = QByteArray(qsizetype(size), Qt::Uninitialized);
    aStream.ReadBuffer(fData.data(), size);
    fStreamOrigin = first;
    for (uint32_t& o : offsets) o -= 1;
  }
  // The starts are stored last, and Count depends on them alone, so a load that raises earlier
  // leaves an index without items.
  fStarts = std::move(offsets);
  fLoaded = count;
}

void TCFFIndex::SaveToStream(TStream& aStream) const {
  const int count = Count();
  if (count > 65535) RaiseFontException("Too many items to store");
  WriteUInt16BE(aStream, uint16_t(count));
  if (count == 0) return;
  const int64_t sum = int64_t(fStarts.back()) - fStarts.front();
  const int offSize = CFFIndexOffSize(sum, count);
  WriteUInt8(aStream, uint8_t(offSize));
  // Starts may be positions deep inside a shared file, so they are counted again from the first
  // one: 120, 130 become 1, 11. The items lie back to back, which allows the single write that
  // follows.
  for (const uint32_t at : fStarts) CFFWriteOffset(aStream, at - fStarts.front() + 1, offSize);
  aStream.WriteBuffer(fData.constData() + fStarts.front(), sum);
}

// The view points into fData without copying, so an Add, Clear or load can leave it dangling; Item
// gives a copy to keep.
QByteArrayView TCFFIndex::ItemView(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(Format("%s item index out of bounds (%d)", {QString(fName), aIndex}));
  const uint32_t at = fStarts[size_t(aIndex)];
  return QByteArrayView(fData.constData() + at, qsizetype(fStarts[size_t(aIndex) + 1] - at));
}

void TCFFIndex::Add(const QByteArray& aItem) {
  if (fShared) {
    // Items of its own from here on: the shared bytes are left to their owner.
    const uint32_t from = fStarts.front();
    // Only the range the items cover is copied, not the whole file. Starts and stream origin shift
    // by the same amount in opposite directions, so positions stay put: start 120 with origin -100
    // becomes start 0 with origin 20.
    fData = QByteArray(fData.constData() + from, qsizetype(fStarts.back() - from));
    for (uint32_t& o : fStarts) o -= from;
    fStreamOrigin += from;
    fShared = false;
  }
  // The first item needs a start as well as an end, since n items take n + 1 entries. From here on
  // fData ends where the last item does, which the append relies on.
  if (fStarts.empty()) fStarts.push_back(uint32_t(fData.size()));
  if (int64_t(fStarts.back()) + aItem.size() > int64_t(UINT32_MAX))
    throw EListError(Format("%s items are too large", {QString(fName)}));
  fData.append(aItem);
  fStarts.push_back(uint32_t(fData.size()));
}

// Only the first fLoaded items came from a stream. Items appended with Add have no place there and
// answer -1, as does an index out of range.
int64_t TCFFIndex::ItemPosition(int aIndex) const {
  if (aIndex < 0 || aIndex >= fLoaded) return -1;
  return fStreamOrigin + fStarts[size_t(aIndex)];
}

// ---------------------------------------------------------------------------

void TCFFStringIndex::Clear() {
  fStrings = QStringList();
  fLookup.Clear();
}

void TCFFStringIndex::Reserve(int aCount) {
  if (aCount <= fStrings.size()) return;
  fStrings.reserve(aCount);
  fLookup.Reserve(size_t(aCount));
}

namespace {

// Folds a 64-bit hash into the 32 bits a slot stores, so the upper half still takes part.
// Different strings can share a value, which is why lookups also compare the text.
uint32_t StringHash(const QString& aText) {
  const size_t hash = qHash(aText);
  return uint32_t(hash ^ (uint64_t(hash) >> 32));
}

}  // namespace

int TCFFStringIndex::AddUnique(const QString& aText) {
  const uint32_t hash = StringHash(aText);
  bool added = false;
  // The stored hash is compared first, so the text is fetched only for a likely match. Slot
  // numbers are one higher than the list index because 0 marks a free slot: the first string is
  // stored as 1 and answered as 0.
  TSlot& slot = fLookup.FindOrAdd(
      hash, [&](const TSlot& aSlot) { return aSlot.HashValue == hash && fStrings[aSlot.Number - 1] == aText; }, added);
  if (!added) return int(slot.Number) - 1;
  fStrings.append(aText);
  // A slot that was just added is still unfilled, and has to get its number before the next
  // lookup. Appending to fStrings leaves the table alone, so the reference is still good.
  slot = {uint32_t(fStrings.size()), hash};
  return int(fStrings.size()) - 1;
}

void TCFFStringIndex::LoadFromStream(TStream& aStream) {
  TCFFIndex raw;
  raw.SetName("String INDEX");
  // The INDEX is read into a local object before Clear, so a malformed one raises while the
  // strings held so far are untouched.
  raw.LoadFromStream(aStream);
  Clear();
  Reserve(raw.Count());
  // The file's order and duplicates are kept; a name is found at its first place.
  for (int i = 0; i < raw.Count(); ++i) {
    // Latin-1 maps each byte to one character, so any byte value survives loading and is written
    // back the same by toLatin1.
    const QString s = QString::fromLatin1(raw.ItemView(i));
    const uint32_t hash = StringHash(s);
    bool added = false;
    TSlot& slot = fLookup.FindOrAdd(
        hash, [&](const TSlot& aSlot) { return aSlot.HashValue == hash && fStrings[aSlot.Number - 1] == s; }, added);
    fStrings.append(s);
    // A repeated string joins the list but does not take over the slot. For "a", "b", "a" the list
    // holds three entries, and AddUnique("a") answers 0.
    if (added) slot = {uint32_t(fStrings.size()), hash};
  }
}

void TCFFStringIndex::SaveToStream(TStream& aStream) const {
  // As an INDEX of the strings' 8-bit forms, each made when it is measured
  // and again when it is written, never all of them at once: a font's glyph
  // names are most of them.
  if (fStrings.size() > 65535) RaiseFontException("Too many items to store");
  WriteUInt16BE(aStream, uint16_t(fStrings.size()));
  if (fStrings.isEmpty()) return;
  std::vector<uint32_t> sizes;
  sizes.reserve(size_t(fStrings.size()));
  int64_t sum = 0;
  for (const QString& s : fStrings) {
    // The size measured is that of the converted text, because the offsets go out before the data
    // and have to match the bytes the second conversion produces.
    sizes.push_back(uint32_t(s.toLatin1().size()));
    sum += sizes.back();
  }
  const int offSize = CFFIndexOffSize(sum, fStrings.size());
  WriteUInt8(aStream, uint8_t(offSize));
  // Each further offset is the end of one string and the start of the next: "ab" and "c" give 1,
  // 3, 4.
  uint32_t offset = 1;
  CFFWriteOffset(aStream, offset, offSize);
  for (const uint32_t size : sizes) {
    offset += size;
    CFFWriteOffset(aStream, offset, offSize);
  }
  for (const QString& s : fStrings) {
    const QByteArray bytes = s.toLatin1();
    aStream.WriteBuffer(bytes.constData(), bytes.size());
  }
}

QString TCFFStringIndex::GetString(int aIndex) const {
  return aIndex >= 0 && aIndex < fStrings.size() ? fStrings[aIndex] : QString();
}

// A subroutine call stores its number minus the bias, and each step keeps that within a short
// operand. With 1239 subroutines the operands run from -107 to 1131, at most two bytes; with 33899
// the highest is 33898 - 1131 = 32767, the top of the 16-bit form.
void TCFFSubroutines::CalculateBias(int32_t aCharStringType) {
  if (aCharStringType == 1) Bias = 0;
  else if (Count() < 1240) Bias = 107;
  else if (Count() < 33900) Bias = 1131;
  else Bias = 32768;
}

// An SID outside the table gives an empty string, never null, so the result can be used as text
// directly.
const char* CFFStandardString(int aSID) {
  return aSID >= 0 && aSID < kCFFStandardStringCount ? kStandardStrings[aSID] : "";
}

// Searches the table from the start, so a name that is not standard costs a full pass. Characters
// outside Latin-1 turn into a question mark, which no standard string contains, so such a name
// cannot match by accident.
int CFFStandardStringSID(const QString& aText) {
  const QByteArray latin = aText.toLatin1();
  for (int i = 0; i < kCFFStandardStringCount; ++i)
    if (latin == kStandardStrings[i]) return i;
  return -1;
}

}  // namespace qm
