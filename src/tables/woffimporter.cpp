/*
 * Unpacks a WOFF or WOFF2 web font into the plain sfnt tables held in fFontLight, which the save
 * methods then write out. The signature picks the path: WOFF tables are inflated one by one as the
 * directory is walked, while WOFF2 tables come out of one Brotli block, are cut apart in directory
 * order and, where transformed, rebuilt. The glyf table must be rebuilt before hmtx, whose missing
 * side bearings are the glyphs' xMin values. Table sizes are summed in fReservedBytes and tested
 * before room is made for the unpacked data, and bad input ends in RaiseError.
 */
#include "tables/woffimporter.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "document/streams.streamguard.h"
#include "fontdata/fontdata.glyfflags.h"
#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineencodings.h"
#include "tables/tableloca.h"
#include "tables/woff2knowntags.h"

namespace qm {

namespace {

constexpr uint32_t kSignatureWOFF1 = 0x774F4646;  // "wOFF"
constexpr uint32_t kSignatureWOFF2 = 0x774F4632;  // "wOF2"
constexpr uint32_t kFlavorCollection = 0x74746366;  // "ttcf"
// In a WOFF2 directory entry this index means that the four-byte tag follows. It equals the length
// of kWOFF2KnownTags, so lower indexes stay inside that list.
constexpr int kKnownTagEscape = 63;
// The largest glyph offset a short 'loca' can hold.
constexpr int64_t kMaxShortLocaOffset = 0x1FFFE;

const QString kSizeMismatch = QStringLiteral("Compressed size does not match decompressed size");

QString SizeMismatch(const QString& aTag) { return kSizeMismatch + QStringLiteral(": ") + aTag; }

// Rounds up to a multiple of four, as sfnt tables are laid out: 5 gives 8, while 0 and 8 stay as
// they are.
int64_t Pad4(int64_t aLength) { return (aLength + 3) & ~int64_t(3); }

// One point delta of the glyph stream: how many bits its data gives each
// coordinate, what is added to them and their signs.
struct TTriplet {
  // The bits of x and y together always make whole bytes (8, 16, 24 or 32), so each point's data
  // starts on a byte boundary.
  uint8_t XBits, YBits;
  uint16_t XDelta, YDelta;
  int8_t XSign, YSign;
};

struct TTripletTable {
  TTriplet Items[128];
  constexpr TTripletTable() : Items() {
    for (int i = 0; i < 128; ++i) {
      TTriplet& t = Items[i];
      // The low bit signs x, the next one y; a coordinate without bits is 0.
      const int8_t first = (i & 1) ? 1 : -1, second = (i & 2) ? 1 : -1;
      if (i < 10) {
        // Movement along y alone. Each pair of indexes adds another 256, so index 9 gives 1024
        // plus the data byte, with a positive sign.
        t = {0, 8, 0, uint16_t((i >> 1) << 8), 0, first};
      } else if (i < 20) {
        t = {8, 0, uint16_t(((i - 10) >> 1) << 8), 0, first, 0};
      } else if (i < 84) {
        const int b = i - 20;
        // Both offsets go from 1 to 49 in steps of 16. Index 71 has b = 51, so x gets 49 and y
        // gets 1, both positive.
        t = {4, 4, uint16_t(1 + (b & 0x30)), uint16_t(1 + ((b & 0x0C) << 2)), first, second};
      } else if (i < 120) {
        const int b = i - 84;
        // Each offset is 1, 257 or 513. Index 100 has b = 16, which gives 257 for both, and its
        // two clear low bits make both deltas negative.
        t = {8, 8, uint16_t(1 + ((b / 12) << 8)), uint16_t(1 + (((b % 12) >> 2) << 8)), first, second};
      } else if (i < 124) {
        t = {12, 12, 0, 0, first, second};
      } else {
        t = {16, 16, 0, 0, first, second};
      }
    }
  }
};

constexpr TTripletTable kTriplets;

// One stream of a transformed 'glyf' table: every read is checked against
// its end, which names the stream and the glyph being rebuilt.
class TGlyfWindow {
 public:
  // The glyph number is held by reference, so a window made before the loop over the glyphs still
  // names the current glyph in its errors. The data is not copied and must outlive the window.
  TGlyfWindow(const char* aName, const uint8_t* aData, int64_t aSize, const int32_t& aGlyph)
      : fName(aName), fData(aData), fSize(aSize), fGlyph(aGlyph) {}

  int64_t Remaining() const { return fSize - fPos; }
  // Returns a pointer into the stream and moves past the bytes. Short raises before the position
  // changes, so a read cannot pass the end.
  const uint8_t* Take(int64_t aCount) {
    if (aCount > Remaining()) Short(aCount);
    const uint8_t* p = fData + fPos;
    fPos += aCount;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return uint16_t((p[0] << 8) | p[1]);
  }
  int16_t S16() { return int16_t(U16()); }
  // Reads a count stored in one to three bytes. Codes up to 252 are the value itself, 253
  // announces a full 16-bit value, 255 a byte added to 253 and 254 a byte added to 506. So 255, 10
  // gives 263, and 254, 0 gives 506.
  uint16_t U255() {
    const uint8_t code = U8();
    switch (code) {
      case 253: return U16();
      case 255: return uint16_t(U8() + 253);
      case 254: return uint16_t(U8() + 506);
      default: return code;
    }
  }
  // Raises unless aCount items of at least aItemSize bytes can follow.
  void Require(int64_t aCount, int64_t aItemSize, const char* aWhat) const {
    // Nothing is consumed here, which lets callers refuse an impossible count before they allocate
    // for it.
    if (aCount * aItemSize > Remaining())
      TWOFFImporter::RaiseError(
          QStringLiteral("Glyph %d: %d %s need %d bytes, but the %s stream of the transformed glyf table has %d left"),
          {fGlyph, static_cast<long long>(aCount), aWhat, static_cast<long long>(aCount * aItemSize), fName,
           static_cast<long long>(Remaining())});
  }

 private:
  [[noreturn]] void Short(int64_t aCount) const {
    TWOFFImporter::RaiseError(
        QStringLiteral("Glyph %d: the %s stream of the transformed glyf table ends at byte %d, %d more needed"),
        {fGlyph, fName, static_cast<long long>(fSize), static_cast<long long>(aCount - Remaining())});
  }

  const char* fName;
  const uint8_t* fData;
  int64_t fSize;
  int64_t fPos = 0;
  const int32_t& fGlyph;
};

// The composite stream as the source of the component records' fields.
class TWindowFieldReader : public outlineencoding::IComponentFieldReader {
 public:
  // Holds the importer's own window rather than a copy, so fields read here and the flags and
  // indexes read directly advance one shared position.
  explicit TWindowFieldReader(TGlyfWindow& aWindow) : fWindow(aWindow) {}
  uint8_t U8() override { return fWindow.U8(); }
  uint16_t U16() override { return fWindow.U16(); }

 private:
  TGlyfWindow& fWindow;
};

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

using namespace glyfflags;

}  // namespace

bool TWOFFImporter::HasWOFFSignature(TStream& aStream) {
  // The position is put back whatever was read, so the caller can go on to load from the same
  // place. Fewer than four bytes give false.
  const int64_t start = aStream.Position();
  uint8_t b[4];
  const int64_t got = aStream.Read(b, 4);
  aStream.SetPosition(start);
  if (got != 4) return false;
  const uint32_t signature = Be32(b);
  return signature == kSignatureWOFF1 || signature == kSignatureWOFF2;
}

void TWOFFImporter::LoadWOFFFromFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  LoadWOFFFromStream(stream);
}

void TWOFFImporter::LoadWOFFFromStream(TStream& aStream) {
  TStreamGuard guard(aStream);
  const uint32_t signature = ReadUInt32BE(guard);
  if (signature == kSignatureWOFF1)
    fWoffVersion = 1;
  else if (signature == kSignatureWOFF2)
    fWoffVersion = 2;
  else
    RaiseError(QStringLiteral("Not a valid WOFF file"));
  // Each header is read field by field in file order; WOFF2 has one field more,
  // totalCompressedSize, right after totalSfntSize. The loaders read their directory from where
  // the header ends, so a field skipped here would shift everything after it.
  if (fWoffVersion == 1) {
    TWOFF1Header& h = fHeaderWOFF1;
    h.Flavor = ReadUInt32BE(guard);
    h.Length = ReadUInt32BE(guard);
    h.numTables = ReadUInt16BE(guard);
    h.reserved = ReadUInt16BE(guard);
    h.totalSfntSize = ReadUInt32BE(guard);
    h.majorVersion = ReadUInt16BE(guard);
    h.minorVersion = ReadUInt16BE(guard);
    h.metaOffset = ReadUInt32BE(guard);
    h.metaLength = ReadUInt32BE(guard);
    h.metaOrigLength = ReadUInt32BE(guard);
    h.privOffset = ReadUInt32BE(guard);
    h.privLength = ReadUInt32BE(guard);
    fFontLight.SetHeaderFields(h.Flavor, h.numTables);
    LoadWOFF1(guard);
  } else {
    TWOFF2Header& h = fHeaderWOFF2;
    h.Flavor = ReadUInt32BE(guard);
    h.Length = ReadUInt32BE(guard);
    h.numTables = ReadUInt16BE(guard);
    h.reserved = ReadUInt16BE(guard);
    h.totalSfntSize = ReadUInt32BE(guard);
    h.totalCompressedSize = ReadUInt32BE(guard);
    h.majorVersion = ReadUInt16BE(guard);
    h.minorVersion = ReadUInt16BE(guard);
    h.metaOffset = ReadUInt32BE(guard);
    h.metaLength = ReadUInt32BE(guard);
    h.metaOrigLength = ReadUInt32BE(guard);
    h.privOffset = ReadUInt32BE(guard);
    h.privLength = ReadUInt32BE(guard);
    // Refused before the table directory is read: a collection has a further directory behind it,
    // which LoadWOFF2 would take for compressed data.
    if (h.Flavor == kFlavorCollection) RaiseError(QStringLiteral("WOFF2 collections not supported"));
    fFontLight.SetHeaderFields(h.Flavor, h.numTables);
    LoadWOFF2(guard);
  }
}

void TWOFFImporter::ReserveTableBytes(const QString& aTag, int64_t aLength, int64_t aDeclaredTotal) {
  // A running total of the sfnt's size, which the loaders start at 12 + 16 * count for its header
  // and directory. With two tables it starts at 44, and a 5-byte table then brings it to 52. The
  // header's own claim is tested first, then the fixed ceiling, which holds even when the header
  // declares more.
  fReservedBytes += Pad4(aLength);
  if (fReservedBytes > aDeclaredTotal)
    RaiseError(QStringLiteral("Table %s: the tables need %d bytes, more than the %d bytes the header declares"),
               {aTag, static_cast<long long>(fReservedBytes), static_cast<long long>(aDeclaredTotal)});
  if (fReservedBytes > kMaxSfntSize)
    RaiseError(QStringLiteral("Table %s: the tables need %d bytes, more than the %d bytes a web font may hold"),
               {aTag, static_cast<long long>(fReservedBytes), static_cast<long long>(kMaxSfntSize)});
}

void TWOFFImporter::LoadWOFF1(TStream& aStream) {
  const uint16_t count = fHeaderWOFF1.numTables;
  aStream.RequireRemaining(int64_t(count) * 20, "WOFF table directory");
  // The whole directory is read up front, because loading a table moves the stream away from it.
  QByteArray directory(qsizetype(count) * 20, Qt::Uninitialized);
  aStream.ReadBuffer(directory.data(), directory.size());
  fReservedBytes = 12 + 16 * int64_t(count);
  const int64_t fileSize = aStream.Size();
  const auto* d = reinterpret_cast<const uint8_t*>(directory.constData());
  for (int i = 0; i < count; ++i, d += 20) {
    TTrueTypeTableInfo& table = fFontLight.Tables().Add();
    table.Entry.Tag = Be32(d);
    const uint32_t offset = Be32(d + 4), compLength = Be32(d + 8), origLength = Be32(d + 12);
    table.Entry.CheckSum = Be32(d + 16);
    table.Entry.Length = origLength;
    const QString tag = table.Tag();
    // A packed table may not be longer than the original. Equal lengths mean that it was stored
    // unpacked, and the end of the loop relies on this to keep such bytes as they are.
    if (compLength > origLength) RaiseError(SizeMismatch(tag));
    ReserveTableBytes(tag, origLength, fHeaderWOFF1.totalSfntSize);
    // Added in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass the test.
    if (int64_t(offset) + compLength > fileSize)
      RaiseError(QStringLiteral("Table %s: its %d bytes at offset %d pass the end of the file (%d bytes)"),
                 {tag, static_cast<long long>(compLength), static_cast<long long>(offset),
                  static_cast<long long>(fileSize)});
    aStream.SetPosition(offset);
    QByteArray data(qsizetype(compLength), Qt::Uninitialized);
    aStream.ReadBuffer(data.data(), compLength);
    if (compLength == origLength)
      table.Stream().SetBytes(std::move(data));
    else
      table.Stream().SetBytes(Inflate(tag, data, origLength));
  }
}

QByteArray TWOFFImporter::Inflate(const QString& aTag, const QByteArray& aPacked, uint32_t aOrigLength) {
  // One byte more than declared tells a longer stream from an exact one.
  QByteArray out(qsizetype(aOrigLength) + 1, Qt::Uninitialized);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) RaiseError(QStringLiteral("Table %s: zlib cannot start"), {aTag});
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aPacked.constData()));
  z.avail_in = uInt(aPacked.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  // Runs until the stream ends, fails or fills the buffer. Input that is cut off ends the loop
  // too: the call that can make no more progress returns Z_BUF_ERROR.
  int rc = Z_OK;
  while (rc == Z_OK && z.avail_out > 0) rc = inflate(&z, Z_NO_FLUSH);
  const uLong produced = z.total_out;
  // Copied while the stream is still open. With inflateEnd placed ahead of the raises below, none
  // of them leaves zlib's memory behind.
  const QString zlibMessage = z.msg ? QString::fromLatin1(z.msg) : QString();
  inflateEnd(&z);
  fDecompressedBytes += int64_t(produced);
  // Both conditions are needed. For 100 declared bytes the buffer holds 101, and only a stream
  // that has ended after exactly 100 passes; one that ends at 99 or reaches 101 is a size
  // mismatch.
  if (rc == Z_STREAM_END && produced == aOrigLength) {
    out.truncate(qsizetype(aOrigLength));
    return out;
  }
  if (rc == Z_STREAM_END || z.avail_out == 0) RaiseError(SizeMismatch(aTag));
  if (rc == Z_BUF_ERROR) RaiseError(QStringLiteral("Table %s: its zlib data ends early"), {aTag});
  RaiseError(QStringLiteral("Table %s: zlib error %d %s"), {aTag, rc, zlibMessage});
}

void TWOFFImporter::LoadWOFF2(TStream& aStream) {
  const uint16_t count = fHeaderWOFF2.numTables;
  // Every directory entry takes at least two bytes.
  aStream.RequireRemaining(int64_t(count) * 2, "WOFF2 table directory");
  fReservedBytes = 12 + 16 * int64_t(count);
  int64_t expected = 0;
  int hmtxVersion = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t flags = ReadUInt8(aStream);
    // The low six bits index the known tags and the top two give the transform version. So 0x0A is
    // a glyf table in version 0, and 0xCA the same table in version 3.
    const int index = flags & 0x3F;
    const int version = flags >> 6;
    TTrueTypeTableInfo& table = fFontLight.Tables().Add();
    table.Entry.Tag = index == kKnownTagEscape ? ReadUInt32BE(aStream) : PackTag(kWOFF2KnownTags[index]);
    table.Entry.Length = ReadUIntBase128(aStream);
    const QString tag = table.Tag();
    const bool glyfOrLoca = tag == QLatin1String("glyf") || tag == QLatin1String("loca");
    // The version numbers run opposite ways: glyf and loca are stored as they are in version 3,
    // hmtx in version 0. Only a table taken as transformed has a second length in the directory,
    // so a wrong answer here would misread the entries that follow.
    const bool hasTransform = glyfOrLoca ? version != 3 : (tag == QLatin1String("hmtx") && version != 0);
    // The mark for an untransformed table is -1, since 0 can be a real transformed length; this is
    // why later tests use >= 0.
    table.TransformLength = hasTransform ? int64_t(ReadUIntBase128(aStream)) : -1;
    if (hasTransform && !glyfOrLoca) hmtxVersion = version;
    ReserveTableBytes(tag, table.Entry.Length, fHeaderWOFF2.totalSfntSize);
    // Tables lie in the block back to back, transformed ones at their transformed length, so the
    // sum is the exact size the block must unpack to.
    expected += table.TransformLength >= 0 ? table.TransformLength : int64_t(table.Entry.Length);
    if (expected > kMaxSfntSize)
      RaiseError(QStringLiteral("Table %s: the compressed block would hold %d bytes, more than %d"),
                 {tag, static_cast<long long>(expected), static_cast<long long>(kMaxSfntSize)});
  }
  const int64_t packedSize = fHeaderWOFF2.totalCompressedSize;
  if (packedSize > aStream.Remaining())
    RaiseError(QStringLiteral("The compressed block of %d bytes at offset %d passes the end of the file (%d bytes)"),
               {static_cast<long long>(packedSize), static_cast<long long>(aStream.Position()),
                static_cast<long long>(aStream.Size())});
  QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
  aStream.ReadBuffer(packed.data(), packedSize);
  TTrueTypeTableInfoList& tables = fFontLight.Tables();
  // Named in the error when the block holds more than the directory accounts for, a surplus that
  // belongs to no table.
  const QString lastTag = count > 0 ? tables.Items(count - 1).Tag() : QStringLiteral("(none)");
  const QByteArray data = Unbrotli(packed, expected, lastTag);
  packed.clear();

  TTrueTypeTableInfo *glyf = nullptr, *loca = nullptr, *hmtx = nullptr;
  int64_t at = 0;
  for (int i = 0; i < count; ++i) {
    TTrueTypeTableInfo& table = tables.Items(i);
    const int64_t length = table.TransformLength >= 0 ? table.TransformLength : int64_t(table.Entry.Length);
    // Cut with the same lengths that were summed above, so the last piece ends with the block.
    // Every table is filled before any rebuild starts, because the rebuilds look up hhea and head,
    // which may stand anywhere in the directory.
    table.Stream().SetBytes(data.mid(qsizetype(at), qsizetype(length)));
    at += length;
    if (table.TransformLength < 0) continue;
    const QString tag = table.Tag();
    if (tag == QLatin1String("glyf")) glyf = &table;
    if (tag == QLatin1String("loca")) loca = &table;
    if (tag == QLatin1String("hmtx")) hmtx = &table;
  }
  if (!glyf && !loca) {
    if (hmtx) RaiseError(QStringLiteral("Invalid transformed hmtx table: its side bearings need a transformed glyf table"));
    return;
  }
  // The offsets in loca describe the rebuilt glyph records, so neither table can be restored while
  // the other is kept as stored.
  if (!glyf || !loca) RaiseError(QStringLiteral("Invalid transformed table combination"));
  const std::vector<int16_t> xMins = RebuildGlyfAndLoca(*glyf, *loca);
  if (hmtx) RebuildHmtx(*hmtx, hmtxVersion, xMins);
}

void TWOFFImporter::RebuildHmtx(TTrueTypeTableInfo& aHmtx, int aVersion, const std::vector<int16_t>& aXMins) {
  // Flags, the advance widths of the long metrics, then the side bearings
  // the flags do not leave to the glyphs' xMin: those of the long metrics
  // (bit 0 clear), then those of the glyphs after them (bit 1 clear).
  if (aVersion != 1)
    RaiseError(QStringLiteral("Invalid transformed hmtx table: transform version %d is not defined"), {aVersion});
  const TTrueTypeTableInfo* hhea = fFontLight.Tables().GetTableByTag("hhea");
  if (!hhea || hhea->Bytes().size() < 36)
    RaiseError(QStringLiteral("Invalid transformed hmtx table: the font has no hhea table to give its metrics count"));
  const QByteArray header = hhea->Bytes();
  const auto* h = reinterpret_cast<const uint8_t*>(header.constData());
  // The metrics count is the last 16-bit field of the 36-byte hhea. Each long metric belongs to
  // one glyph, so it cannot exceed the glyph count.
  const int64_t longCount = (h[34] << 8) | h[35];
  const int64_t glyphs = int64_t(aXMins.size());
  if (longCount < 1 || longCount > glyphs)
    RaiseError(QStringLiteral("Invalid transformed hmtx table: %d long metrics for %d glyphs"),
               {static_cast<long long>(longCount), static_cast<long long>(glyphs)});
  const QByteArray source = aHmtx.Bytes();
  const auto* data = reinterpret_cast<const uint8_t*>(source.constData());
  const int64_t size = source.size();
  if (size < 1) RaiseError(QStringLiteral("Invalid transformed hmtx table: it is empty"));
  const uint8_t flags = data[0];
  if (flags & 0xFC) RaiseError(QStringLiteral("Invalid transformed hmtx table: reserved flags 0x%x are set"), {flags & 0xFC});
  const bool longBearings = (flags & 1) == 0, shortBearings = (flags & 2) == 0;
  if (longBearings && shortBearings)
    RaiseError(QStringLiteral("Invalid transformed hmtx table: it stores every side bearing (flags 0)"));
  // With 3 glyphs, 2 long metrics and flags 1, this is 1 + 4 + 0 + 2 = 7 bytes, from which a table
  // of 4 * 2 + 2 * 1 = 10 bytes is made.
  const int64_t needed = 1 + 2 * longCount + (longBearings ? 2 * longCount : 0) +
                         (shortBearings ? 2 * (glyphs - longCount) : 0);
  if (size < needed)
    RaiseError(QStringLiteral("Invalid transformed hmtx table: %d bytes, %d needed for %d glyphs"),
               {static_cast<long long>(size), static_cast<long long>(needed), static_cast<long long>(glyphs)});
  const auto at16 = [data](int64_t aAt) { return uint16_t((data[aAt] << 8) | data[aAt + 1]); };
  // Starts behind the advances and moves only when a bearing was stored, so it never steps over a
  // group that the flags leave out. In the example above it starts at 5, which is the bearing of
  // glyph 2.
  int64_t bearings = 1 + 2 * longCount;
  QByteArray out(qsizetype(4 * longCount + 2 * (glyphs - longCount)), Qt::Uninitialized);
  auto* to = reinterpret_cast<uint8_t*>(out.data());
  for (int64_t g = 0; g < glyphs; ++g) {
    const bool stored = g < longCount ? longBearings : shortBearings;
    // The cast keeps the bit pattern of a negative xMin. A glyph whose xMin stayed 0 gets a
    // bearing of 0.
    const uint16_t lsb = stored ? at16(bearings) : uint16_t(aXMins[size_t(g)]);
    if (stored) bearings += 2;
    // A long metric takes four bytes, advance and bearing, and each later glyph two. Writing the
    // advance moves the pointer on, so the bearing is stored by the same two lines in both cases.
    uint8_t* record = g < longCount ? to + 4 * g : to + 4 * longCount + 2 * (g - longCount);
    if (g < longCount) {
      const uint16_t advance = at16(1 + 2 * g);
      *record++ = uint8_t(advance >> 8);
      *record++ = uint8_t(advance);
    }
    record[0] = uint8_t(lsb >> 8);
    record[1] = uint8_t(lsb);
  }
  aHmtx.Stream().SetBytes(out);
}

QByteArray TWOFFImporter::Unbrotli(const QByteArray& aPacked, int64_t aExpected, const QString& aLastTag) {
  QByteArray out(qsizetype(aExpected), Qt::Uninitialized);
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) RaiseError(QStringLiteral("Brotli cannot start"));
  size_t availableIn = size_t(aPacked.size());
  const auto* nextIn = reinterpret_cast<const uint8_t*>(aPacked.constData());
  size_t availableOut = size_t(aExpected);
  auto* nextOut = reinterpret_cast<uint8_t*>(out.data());
  size_t produced = 0;
  // One call is enough, as it gets all the input and the full output buffer. A wish for more
  // output therefore means that the block exceeds the directory's sum, and a wish for more input
  // that it is cut off.
  const BrotliDecoderResult rc =
      BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut, &produced);
  // The code must be fetched before the state is destroyed; its text can be looked up afterwards.
  // Destroying the state ahead of the raises keeps them from leaking it.
  const BrotliDecoderErrorCode error = BrotliDecoderGetErrorCode(state);
  BrotliDecoderDestroyInstance(state);
  fDecompressedBytes += int64_t(produced);
  if (rc == BROTLI_DECODER_RESULT_SUCCESS && int64_t(produced) == aExpected) return out;
  if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) RaiseError(SizeMismatch(aLastTag));
  if (rc == BROTLI_DECODER_RESULT_ERROR)
    RaiseError(QStringLiteral("Brotli error in the compressed block: %s"),
               {QString::fromLatin1(BrotliDecoderErrorString(error))});
  if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
    RaiseError(QStringLiteral("The compressed block ends early, after %d of its %d bytes"),
               {static_cast<long long>(produced), static_cast<long long>(aExpected)});
  // The stream ended short: name the first table that lacks bytes.
  int64_t at = 0;
  const TTrueTypeTableInfoList& tables = fFontLight.Tables();
  for (int i = 0; i < tables.Count(); ++i) {
    const TTrueTypeTableInfo& t = tables.Items(i);
    at += t.TransformLength >= 0 ? t.TransformLength : int64_t(t.Entry.Length);
    if (at > int64_t(produced)) RaiseError(SizeMismatch(t.Tag()));
  }
  RaiseError(SizeMismatch(aLastTag));
}

std::vector<int16_t> TWOFFImporter::RebuildGlyfAndLoca(TTrueTypeTableInfo& aGlyf, TTrueTypeTableInfo& aLoca) {
  const QByteArray source = aGlyf.Bytes();
  const auto* data = reinterpret_cast<const uint8_t*>(source.constData());
  const int64_t size = source.size();
  if (size < 36)
    RaiseError(QStringLiteral("The transformed glyf table has %d bytes, fewer than its 36-byte header"),
               {static_cast<long long>(size)});
  const uint16_t numGlyphs = uint16_t((data[4] << 8) | data[5]);
  const uint16_t indexFormat = uint16_t((data[6] << 8) | data[7]);
  static const char* const kNames[7] = {"contour count", "point count", "flag", "glyph",
                                        "composite",     "bounding box", "instruction"};
  int64_t offsets[8];
  // The seven stream sizes stand in bytes 8 to 35, and the streams follow in the order of kNames.
  // Summing in 64 bits and testing each end keeps every window inside the table.
  offsets[0] = 36;
  for (int i = 0; i < 7; ++i) {
    offsets[i + 1] = offsets[i] + Be32(data + 8 + 4 * i);
    if (offsets[i + 1] > size)
      RaiseError(QStringLiteral("Substream offset is out of range: the %s stream of the transformed glyf table"),
                 {kNames[i]});
  }
  int32_t glyph = 0;
  auto window = [&](int i) { return TGlyfWindow(kNames[i], data + offsets[i], offsets[i + 1] - offsets[i], glyph); };
  TGlyfWindow contours = window(0), points = window(1), flags = window(2), glyphs = window(3),
              composites = window(4), boxes = window(5), instructions = window(6);
  TWindowFieldReader compositeFields(composites);
  // One bit per glyph, rounded up to whole 32-bit words: 33 glyphs take 8 bytes. The bitmap is
  // taken off the front of the box stream, which leaves that window at the first stored box.
  const int64_t bitmapSize = 4 * ((int64_t(numGlyphs) + 31) / 32);
  if (boxes.Remaining() < bitmapSize)
    RaiseError(QStringLiteral("The bounding box stream of the transformed glyf table has %d bytes, fewer than the "
                              "%d bytes of its bitmap for %d glyphs"),
               {static_cast<long long>(boxes.Remaining()), static_cast<long long>(bitmapSize), int(numGlyphs)});
  TGlyfWindow bitmap("bounding-box bitmap", boxes.Take(bitmapSize), bitmapSize, glyph);
  contours.Require(numGlyphs, 2, "glyphs' contour counts");

  std::vector<std::unique_ptr<TOutlineBase>> outlines;
  outlines.reserve(numGlyphs);
  uint8_t bits = 0;
  for (glyph = 0; glyph < numGlyphs; ++glyph) {
    outlines.push_back(std::make_unique<TOutlineBase>(nullptr));
    TOutlineBase& outline = *outlines.back();
    if (glyph % 8 == 0) bits = bitmap.U8();
    // The highest bit comes first. Glyph 10 uses the byte fetched at glyph 8, shifted right by 5.
    const bool hasBox = (bits >> (7 - glyph % 8)) & 1;
    const int16_t nContours = contours.S16();
    if (nContours == -1) {
      // A composite's extent depends on the outlines of other glyphs, so its box has to come with
      // it.
      if (!hasBox) RaiseError(QStringLiteral("Bounding Box required for composite glyphs"));
      uint16_t componentFlags = 0;
      do {
        componentFlags = composites.U16();
        TCompositeMember& m = outline.Elements().AddComponent()->Component();
        const uint16_t index = composites.U16();
        outlineencoding::ReadComponentRecord(compositeFields, componentFlags, index, m, false);
      } while (componentFlags & kMoreComponents);
      if (componentFlags & kHaveInstructions) {
        // The length stands in the glyph stream, the bytes in the instruction stream. All glyphs
        // share these streams, so whatever belongs to this one must be consumed before the next
        // begins.
        const uint16_t length = glyphs.U255();
        outline.InstructionStream().SetBytes(
            QByteArray(reinterpret_cast<const char*>(instructions.Take(length)), length));
      }
    } else if (nContours < 0) {
      RaiseError(QStringLiteral("Invalid nContour value"));
    } else if (nContours > 0) {
      // Every contour's point count takes a byte, every point a flag and a data byte.
      points.Require(nContours, 1, "contours' point counts");
      std::vector<uint16_t> counts(static_cast<size_t>(nContours));
      int64_t total = 0;
      for (uint16_t& c : counts) {
        c = points.U255();
        total += c;
      }
      if (total > 0xFFFF)
        RaiseError(QStringLiteral("Glyph %d: its %d points pass the 65535 a glyph record holds"),
                   {glyph, static_cast<long long>(total)});
      flags.Require(total, 1, "points' flags");
      glyphs.Require(total, 1, "points' coordinates");
      // Declared outside the contour loop because the deltas run on: the first point of a contour
      // is relative to the last point of the one before.
      int32_t x = 0, y = 0;
      for (uint16_t count : counts) {
        TContour& contour = outline.Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
        contour.Reserve(count);
        for (uint16_t p = 0; p < count; ++p) {
          const uint8_t flag = flags.U8();
          const TTriplet& t = kTriplets.Items[flag & 0x7F];
          const int bytes = (t.XBits + t.YBits) / 8;
          const uint8_t* b = glyphs.Take(bytes);
          // The bytes form one big-endian number with y in the low bits and x above. For index 71
          // and the data byte 0x25, rawX is 2 and rawY is 5, so x grows by 2 + 49 = 51 and y by 5
          // + 1 = 6.
          uint32_t v = 0;
          for (int k = 0; k < bytes; ++k) v = (v << 8) | b[k];
          const uint32_t rawY = v & ((1u << t.YBits) - 1);
          const uint32_t rawX = (v >> t.YBits) & ((1u << t.XBits) - 1);
          x += t.XSign * int32_t(rawX + t.XDelta);
          y += t.YSign * int32_t(rawY + t.YDelta);
          // The flag's top bit is outside the triplet index and marks an off-curve point.
          contour.AddNewPoint(x, y, (flag & 0x80) == 0);
        }
      }
      // A simple glyph has this length even when it is 0. It follows the last coordinate, so it
      // can be read only after all points.
      const uint16_t length = glyphs.U255();
      if (length > 0)
        outline.InstructionStream().SetBytes(
            QByteArray(reinterpret_cast<const char*>(instructions.Take(length)), length));
    }
    if (hasBox && nContours != 0) {
      const int16_t xMin = boxes.S16(), yMin = boxes.S16(), xMax = boxes.S16(), yMax = boxes.S16();
      outline.WOFF2ForceBoundingBox(xMin, yMin, xMax, yMax);
    }
  }

  TMemoryStream glyfStream;
  TTableLoca loca;
  loca.NumGlyphs = numGlyphs;
  loca.indexToLocFormat = int16_t(indexFormat);
  std::vector<int16_t> xMins(numGlyphs, 0);
  for (glyph = 0; glyph < numGlyphs; ++glyph) {
    const int64_t start = glyfStream.Size();
    loca.AddOffset(uint32_t(start));
    outlines[size_t(glyph)]->SaveToStreamTTF(glyfStream, false, true, false);
    // The record's header box, as a decoder reads it back.
    if (glyfStream.Size() - start >= 10) {
      const uint8_t* record = glyfStream.Memory() + start;
      xMins[size_t(glyph)] = int16_t((record[2] << 8) | record[3]);
    }
    // A short loca stores halved offsets, so records must start at even positions; padding to four
    // ensures that.
    WritePaddingToAlignment(glyfStream, 4);
    if (glyfStream.Size() > kMaxSfntSize)
      RaiseError(QStringLiteral("Glyph %d: the rebuilt glyf table passes %d bytes"),
                 {glyph, static_cast<long long>(kMaxSfntSize)});
    // Freed as soon as it is written, so the outlines shrink while the rebuilt table grows.
    outlines[size_t(glyph)].reset();
  }
  // The closing offset makes one entry more than there are glyphs, since a glyph's length is the
  // distance to the next entry.
  loca.AddOffset(uint32_t(glyfStream.Size()));
  // A short entry is half an offset in 16 bits, so it reaches at most 65535 * 2 = 131070. The
  // format the font asked for is kept up to that size.
  if (loca.indexToLocFormat == 0 && glyfStream.Size() > kMaxShortLocaOffset) {
    // The rebuilt glyphs no longer fit a short 'loca'; 'head' must say so.
    loca.indexToLocFormat = 1;
    if (TTrueTypeTableInfo* head = fFontLight.Tables().GetTableByTag("head"); head && head->Stream().Size() >= 54) {
      QByteArray& bytes = head->Stream().MutableBytes();
      // Bytes 50 and 51 of head hold the loca format. Readers take the entry width from them, so
      // they must change together with loca.
      bytes[50] = 0;
      bytes[51] = 1;
    }
  }
  aGlyf.Stream().SetBytes(glyfStream.Bytes());
  TMemoryStream locaStream;
  if (numGlyphs > 0) loca.SaveToStream(locaStream);
  aLoca.Stream().SetBytes(locaStream.Bytes());
  return xMins;
}

// Both save methods write what the load left in fFontLight, so a load has to come first.
void TWOFFImporter::SaveTTFToStream(TStream& aStream) { fFontLight.SaveToStream(aStream); }

void TWOFFImporter::SaveTTFToFile(const QString& aFileName) { fFontLight.SaveToFile(aFileName); }

}  // namespace qm
