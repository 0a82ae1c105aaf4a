/*
 * Packs an sfnt font into WOFF and WOFF2 bytes. Loading reads the same stream twice: the importer
 * parses it, which gives the saves 'head' and 'loca', while fFontLight supplies the raw tables
 * that get packed. SaveWOFF compresses table by table with zlib; SaveWOFF2 first regroups 'glyf'
 * and 'loca' through BuildTransformedGlyf, then compresses the joined tables as one Brotli stream.
 * That transform is kept in members until the next load, along with the decoded sizes and offset
 * format SaveWOFF2 needs. A font must be loaded before either save.
 */
#include "export/woffexporter.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <QFile>

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.glyfflags.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.woff2integers.h"
#include "tables/opentypeimporter.h"
#include "tables/tablehead.h"
#include "tables/tableloca.h"

namespace qm {

namespace {

using namespace glyfflags;

// Appends big-endian, the byte order of sfnt and WOFF; bits above the low 16 are dropped, which
// Put32 relies on for its lower half.
void Put16(QByteArray& aOut, uint32_t aValue) {
  aOut.append(char((aValue >> 8) & 0xFF));
  aOut.append(char(aValue & 0xFF));
}

void Put32(QByteArray& aOut, uint32_t aValue) {
  Put16(aOut, aValue >> 16);
  Put16(aOut, aValue & 0xFFFF);
}

// Overwrites bytes that must already exist. The savers reserve zeroed space first and fill it in
// once lengths and offsets are known.
void Set16(QByteArray& aOut, qsizetype aAt, uint32_t aValue) {
  aOut[aAt] = char((aValue >> 8) & 0xFF);
  aOut[aAt + 1] = char(aValue & 0xFF);
}

void Set32(QByteArray& aOut, qsizetype aAt, uint32_t aValue) {
  Set16(aOut, aAt, aValue >> 16);
  Set16(aOut, aAt + 2, aValue & 0xFFFF);
}

// Bounds-checked reads from one glyph's record; a short record names the glyph.
class TGlyphCursor {
 public:
  // Keeps only a pointer, so the table bytes must outlive the cursor.
  TGlyphCursor(const uint8_t* aData, qsizetype aSize, int32_t aGlyph) : fData(aData), fSize(aSize), fGlyph(aGlyph) {}
  // Called before each read and before the position moves, so a failing read leaves the cursor
  // where it was. Asking for zero bytes at the very end passes.
  void Need(qsizetype aCount) const {
    if (fPos + aCount > fSize)
      throw EWOFFExportException(QStringLiteral("Glyph %1: its glyf record of %2 bytes ends before byte %3")
                                     .arg(fGlyph)
                                     .arg(fSize)
                                     .arg(fPos + aCount));
  }
  uint8_t U8() {
    Need(1);
    return fData[fPos++];
  }
  uint16_t U16() {
    Need(2);
    const uint16_t v = uint16_t((fData[fPos] << 8) | fData[fPos + 1]);
    fPos += 2;
    return v;
  }
  int16_t S16() { return int16_t(U16()); }
  // Answers a pointer into the record itself, not a copy.
  const uint8_t* Take(qsizetype aCount) {
    Need(aCount);
    const uint8_t* p = fData + fPos;
    fPos += aCount;
    return p;
  }
  qsizetype Pos() const { return fPos; }

 private:
  const uint8_t* fData;
  qsizetype fSize;
  qsizetype fPos = 0;
  int32_t fGlyph;
};

// The size of a simple glyph as a WOFF2 decoder writes it back: header,
// contour ends, instructions, flags with repeat counts and the shortest
// coordinate forms.
uint32_t DecodedSimpleGlyphSize(const std::vector<uint8_t>& aFlags, const std::vector<int32_t>& aXs,
                                const std::vector<int32_t>& aYs, int32_t aContours, uint32_t aInstructionLength,
                                bool aOverlap) {
  // Ten header bytes, two per contour end and two for the instruction length, then the
  // instructions.
  uint32_t size = 10 + 2 * uint32_t(aContours) + 2 + aInstructionLength;
  // No real flag equals -1, so the first point always starts a new run.
  int lastFlag = -1, repeat = 0;
  int32_t lastX = 0, lastY = 0;
  for (size_t p = 0; p < aFlags.size(); ++p) {
    // Of the source flags only the on-curve bit counts; the size bits are worked out again from
    // the deltas, as a decoder does, because the input may use longer forms.
    int flag = (aFlags[p] & kOnCurve) ? kOnCurve : 0;
    if (aOverlap && p == 0) flag |= kOverlapSimple;
    for (const auto& [delta, shortBit, sameBit] : {std::tuple{aXs[p] - lastX, kXShort, kXSame},
                                                   std::tuple{aYs[p] - lastY, kYShort, kYSame}}) {
      if (delta == 0) {
        // An unchanged coordinate costs no bytes: the same bit without the short bit says so. With
        // the short bit, the same bit means a positive delta, so 255 takes one byte and 256 takes
        // two.
        flag |= sameBit;
      } else if (delta > -256 && delta < 256) {
        flag |= shortBit | (delta > 0 ? sameBit : 0);
        size += 1;
      } else {
        size += 2;
      }
    }
    // A run is one flag byte plus, if it repeats, one count byte: five equal flags cost two bytes.
    // The count stops at 255, so the 257th equal flag opens a new run.
    if (flag == lastFlag && repeat != 255) {
      ++repeat;
    } else {
      // The count byte of the run just ended is added only now, when its repeats are known; the
      // last run gets its own after the loop.
      if (repeat != 0) ++size;
      ++size;
      repeat = 0;
    }
    lastFlag = flag;
    lastX = aXs[p];
    lastY = aYs[p];
  }
  if (repeat != 0) ++size;
  return size;
}

// Rounds up to a multiple of four: 13 gives 16, and 16 stays 16.
uint32_t Padded4(uint32_t aSize) { return (aSize + 3) & ~uint32_t(3); }

}  // namespace

// An unknown tag gives kWOFF2KnownTagCount, which SaveWOFF2 writes as the marker that the tag
// itself follows.
int TableTagIndex(uint32_t aPackedTag) {
  for (int i = 0; i < kWOFF2KnownTagCount; ++i)
    if (PackTag(kWOFF2KnownTags[i]) == aPackedTag) return i;
  return kWOFF2KnownTagCount;
}

// Looks at the first four characters only, and a shorter text never matches: a three-letter tag
// needs its trailing space.
int TableTagIndex(const QString& aTag) {
  const QByteArray latin = aTag.left(4).toLatin1();
  for (int i = 0; i < kWOFF2KnownTagCount; ++i)
    if (qstrncmp(kWOFF2KnownTags[i], latin.constData(), 4) == 0 && latin.size() == 4) return i;
  return kWOFF2KnownTagCount;
}

QString TableTagByIndex(int aIndex) {
  if (aIndex < 0 || aIndex >= kWOFF2KnownTagCount)
    throw EWOFFExportException(QStringLiteral("No known WOFF2 table tag has the index %1").arg(aIndex));
  return QString::fromLatin1(kWOFF2KnownTags[aIndex], 4);
}

// Judges by size and signature alone; a file that cannot be opened or has fewer than 100 bytes
// answers false.
bool IsWOFFFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (file.size() < 100) return false;
  const QByteArray signature = file.read(4);
  return signature == "wOFF" || signature == "wOF2";
}

// Appends zeros at the end whatever the current position: size 10 with boundary 4 gains two. The
// position moves to the end only if something is written. Boundaries 0 and 1 return early, which
// also keeps the remainder below from dividing by zero.
void PadStreamToBoundary(TStream& aStream, uint8_t aBoundary) {
  if (aBoundary <= 1) return;
  const int64_t size = aStream.Size();
  const int64_t rest = size % aBoundary;
  if (rest == 0) return;
  aStream.Seek(0, TSeekOrigin::soEnd);
  const char zeros[256] = {};
  aStream.WriteBuffer(zeros, aBoundary - rest);
}

// Encodes one point's delta in WOFF2's triplet form: the returned flag byte holds the on-curve
// state, the signs and the high bits, and one to four bytes go to aData. The forms are tried from
// shortest to longest, so the order of the tests matters.
uint8_t EncodeTriplet(int32_t aDx, int32_t aDy, bool aOnCurve, QByteArray& aData) {
  const int32_t ax = std::abs(aDx), ay = std::abs(aDy);
  const int offCurve = aOnCurve ? 0 : 128;
  // A zero delta takes the negative sign: the lower of the two entries that hold it.
  const int xSign = aDx > 0 ? 1 : 0;
  const int ySign = aDy > 0 ? 1 : 0;
  const int xySigns = xSign + 2 * ySign;
  // Vertical moves take flags 0 to 9. For dy = 300 (0x12C) the data byte is 0x2C and the flag is 2
  // + 1 = 3.
  if (aDx == 0 && ay < 1280) {
    aData.append(char(ay & 0xFF));
    return uint8_t(offCurve + ((ay & 0xF00) >> 7) + ySign);
  }
  if (aDy == 0 && ax < 1280) {
    aData.append(char(ax & 0xFF));
    return uint8_t(offCurve + 10 + ((ax & 0xF00) >> 7) + xSign);
  }
  // This form and the next store the size minus one. Neither sees a zero delta: one that passed
  // the tests above has a partner of at least 1280, too large for both. For dx = 20, dy = -3 the
  // data byte is 0x32 and the flag is 20 + 16 + 1 = 37.
  if (ax < 65 && ay < 65) {
    aData.append(char((((ax - 1) & 0xF) << 4) | ((ay - 1) & 0xF)));
    return uint8_t(offCurve + 20 + ((ax - 1) & 0x30) + (((ay - 1) & 0x30) >> 2) + xySigns);
  }
  // One full byte per axis, with two more bits of each in the flag. For dx = 300, dy = 10 the
  // bytes are 0x2B and 0x09 and the flag is 84 + 12 + 3 = 99.
  if (ax < 769 && ay < 769) {
    aData.append(char((ax - 1) & 0xFF));
    aData.append(char((ay - 1) & 0xFF));
    return uint8_t(offCurve + 84 + 12 * (((ax - 1) & 0x300) >> 8) + (((ay - 1) & 0x300) >> 6) + xySigns);
  }
  // Two 12-bit sizes share three bytes: 1000 (0x3E8) and 2000 (0x7D0) become 0x3E, 0x87, 0xD0.
  if (ax < 4096 && ay < 4096) {
    aData.append(char(ax >> 4));
    aData.append(char(((ax & 0xF) << 4) | (ay >> 8)));
    aData.append(char(ay & 0xFF));
    return uint8_t(offCurve + 120 + xySigns);
  }
  // Sizes are cut to 16 bits here. The deltas from BuildTransformedGlyf fit, as each was read from
  // a byte or a signed 16-bit value.
  aData.append(char(ax >> 8));
  aData.append(char(ax & 0xFF));
  aData.append(char(ay >> 8));
  aData.append(char(ay & 0xFF));
  return uint8_t(offCurve + 124 + xySigns);
}

// The importer is built on the container, which therefore has to be initialised first; C++ follows
// the declaration order of the members, not the order of this list.
TWOFFExporter::TWOFFExporter()
    : fFontContainer(std::make_unique<TFontContainer>()),
      fImporter(std::make_unique<TOpenTypeImporter>(*fFontContainer)) {
  fImporter->FixGlyphNames = TFixGlyphNames::fgnNever;
}

TWOFFExporter::~TWOFFExporter() = default;

// Stops work by throwing, so an aborted save returns no partial bytes. The loops call it once per
// table or once per 256 glyphs.
void TWOFFExporter::CheckAborted() const {
  if (fAborted) throw EWOFFExportAborted(QString());
}

void TWOFFExporter::LoadTTFFromFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  LoadTTFFromStream(stream);
}

// Both readers start from position 0, hence the second rewind. A transform kept from an earlier
// font is dropped, or SaveWOFF2 would pack the old outlines.
void TWOFFExporter::LoadTTFFromStream(TStream& aStream) {
  aStream.SetPosition(0);
  fImporter->ImportFromStream(aStream, TImportContext::ForWoffExport);
  aStream.SetPosition(0);
  fFontLight.LoadFromStream(aStream);
  fTransformBuilt = false;
  fTransformGlyf.clear();
}

// The savers ask for the version before they build anything, so a font without a usable 'head'
// fails early.
uint16_t TWOFFExporter::MajorVersion() const {
  const TTableHead* head = fImporter->FontTableHead();
  if (!head) RaiseError(QStringLiteral("Input font does not contain a (valid) HEAD table"));
  return uint16_t(head->fFontRevision.Major);
}

uint16_t TWOFFExporter::MinorVersion() const {
  const TTableHead* head = fImporter->FontTableHead();
  if (!head) RaiseError(QStringLiteral("Input font does not contain a (valid) HEAD table"));
  return head->fFontRevision.Minor;
}

// Reserves the 44-byte header and 20 directory bytes per table, appends the data, then fills both
// in. With ten tables the data starts at 244; the start is always a multiple of four.
QByteArray TWOFFExporter::SaveWOFF() {
  CheckAborted();
  const uint16_t major = MajorVersion();
  const uint16_t minor = MinorVersion();
  TTrueTypeTableInfoList& tables = fFontLight.Tables();
  const int32_t count = tables.Count();
  tables.SortByIndex();
  QByteArray out(44 + 20 * qsizetype(count), '\0');
  std::vector<int32_t> byOffset(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) byOffset[size_t(i)] = i;
  // Sorts indices instead of the tables, because each index also gives the table's place in the
  // directory.
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [&](int32_t a, int32_t b) { return tables.Items(a).Entry.Offset < tables.Items(b).Entry.Offset; });
  for (int32_t index : byOffset) {
    CheckAborted();
    const TTrueTypeTableInfo& table = tables.Items(index);
    const QByteArray& data = table.Bytes();
    // compressBound is zlib's worst case, so compress2 cannot run out of room; it then sets
    // packedSize to the real length.
    uLongf packedSize = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    if (rc != Z_OK) RaiseError(QStringLiteral("zlib compression of table %1 failed (%2)").arg(table.Tag()).arg(rc));
    const uint32_t offset = uint32_t(out.size());
    uint32_t compLength;
    // A WOFF reader takes equal compressed and original lengths to mean stored data, so a zlib
    // result that is not strictly smaller must be discarded.
    if (qsizetype(packedSize) < data.size()) {
      out.append(packed.constData(), qsizetype(packedSize));
      compLength = uint32_t(packedSize);
    } else {
      out.append(data);
      compLength = uint32_t(data.size());
    }
    while (out.size() % 4 != 0) out.append('\0');
    // The directory keeps the input's order; the data follows the input's offsets.
    const qsizetype at = 44 + 20 * qsizetype(index);
    Set32(out, at, table.Entry.Tag);
    Set32(out, at + 4, offset);
    Set32(out, at + 8, compLength);
    Set32(out, at + 12, table.Entry.Length);
    Set32(out, at + 16, table.Entry.CheckSum);
  }
  // The header comes last because it holds the total length. The reserved field and the metadata
  // and private block fields stay zero, meaning there are none.
  out.replace(0, 4, "wOFF");
  Set32(out, 4, fFontLight.Header.SFNTVersion);
  Set32(out, 8, uint32_t(out.size()));
  Set16(out, 12, uint16_t(count));
  Set32(out, 16, uint32_t(fFontLight.Size()));
  Set16(out, 20, major);
  Set16(out, 22, minor);
  return out;
}

QByteArray TWOFFExporter::TransformedGlyf() {
  if (!fTransformBuilt) BuildTransformedGlyf();
  return fTransformGlyf;
}

// Splits the glyph records into separate streams by kind of data, which Brotli compresses better,
// and adds up what a decoder will write back. 'loca' needs no data of its own, since the decoder
// rebuilds it from the glyph sizes.
void TWOFFExporter::BuildTransformedGlyf() {
  fTransformBuilt = true;
  fTransformGlyf.clear();
  fTransformIndexFormat = -1;
  fTransformDecodedGlyf = 0;
  fTransformDecodedLoca = 0;
  const TTrueTypeTableInfo* glyf = fFontLight.Tables().GetTableByTag("glyf");
  // A font without both tables keeps an empty transform.
  if (!glyf || !fFontLight.Tables().GetTableByTag("loca")) return;
  const TTableLoca* loca = fImporter->FontTableLoca();
  if (!loca) RaiseError(QStringLiteral("Input font does not contain a (valid) loca table"));
  // 'loca' holds one entry more than there are glyphs, so an empty one gives -1 and is rejected
  // below.
  const int32_t numGlyphs = std::min<int32_t>(fFontContainer->Count(), loca->Count() - 1);
  if (numGlyphs < 0) RaiseError(QStringLiteral("Input font does not contain a (valid) loca table"));
  const QByteArray& glyfBytes = glyf->Bytes();
  const auto* glyfData = reinterpret_cast<const uint8_t*>(glyfBytes.constData());

  QByteArray nContourStream, nPointsStream, flagStream, glyphStream, compositeStream, bboxStream, instructionStream;
  // The box bitmap is rounded up to four bytes, the overlap bitmap to single bytes: 33 glyphs need
  // 8 and 5.
  QByteArray bitmap(4 * ((qsizetype(numGlyphs) + 31) / 32), '\0');
  // Simple glyphs whose first flag says their contours overlap.
  QByteArray overlapBitmap((qsizetype(numGlyphs) + 7) / 8, '\0');
  bool anyOverlap = false;
  std::vector<int32_t> xs, ys;
  std::vector<uint8_t> flags;
  // What a decoder writes back: every glyph padded to four bytes.
  uint64_t decodedGlyfSize = 0;
  for (int32_t g = 0; g < numGlyphs; ++g) {
    if ((g & 255) == 0) CheckAborted();
    const uint32_t start = loca->Get(g).Offset;
    const uint32_t end = loca->Get(g + 1).Offset;
    // Everything the cursor reads rests on this check: the record then lies inside the table.
    if (end < start || end > uint32_t(glyfBytes.size()))
      RaiseError(QStringLiteral("Glyph %1: its loca range %2..%3 lies outside the glyf table of %4 bytes")
                     .arg(g)
                     .arg(start)
                     .arg(end)
                     .arg(glyfBytes.size()));
    if (end == start) {
      Put16(nContourStream, 0);
      continue;
    }
    TGlyphCursor cursor(glyfData + start, qsizetype(end - start), g);
    const int16_t nContours = cursor.S16();
    // Braced initialisers are evaluated left to right, so the four reads keep the record's order:
    // xMin, yMin, xMax, yMax.
    const int16_t box[4] = {cursor.S16(), cursor.S16(), cursor.S16(), cursor.S16()};
    auto putBox = [&]() {
      // Bits count from the top of each byte: glyph 10 sets 0x20 in byte 1. The boxes follow in
      // glyph order, so bit and box must be written together.
      bitmap[g >> 3] = char(uint8_t(bitmap[g >> 3]) | (0x80 >> (g & 7)));
      for (int16_t v : box) Put16(bboxStream, uint16_t(v));
    };
    if (nContours == 0) {
      Put16(nContourStream, 0);
      continue;
    }
    if (nContours < 0) {
      Put16(nContourStream, 0xFFFF);
      // Component records are copied unchanged; the loop only walks them to find where they end.
      const qsizetype recordsStart = cursor.Pos();
      uint16_t componentFlags;
      bool haveInstructions = false;
      do {
        componentFlags = cursor.U16();
        cursor.U16();
        // Two bytes of arguments or four, then the scale values: word arguments with separate x
        // and y scales make a record of 12 bytes, including flags and glyph index.
        qsizetype rest = (componentFlags & kArgsAreWords) ? 4 : 2;
        if (componentFlags & kHaveScale)
          rest += 2;
        else if (componentFlags & kHaveXYScale)
          rest += 4;
        else if (componentFlags & kHaveTwoByTwo)
          rest += 8;
        cursor.Take(rest);
        haveInstructions = haveInstructions || (componentFlags & kHaveInstructions);
      } while (componentFlags & kMoreComponents);
      compositeStream.append(reinterpret_cast<const char*>(glyfData + start + recordsStart), cursor.Pos() - recordsStart);
      uint32_t decoded = 10 + uint32_t(cursor.Pos() - recordsStart);
      if (componentFlags & kHaveInstructions) {
        const uint16_t length = cursor.U16();
        Append255UInt16(glyphStream, length);
        instructionStream.append(reinterpret_cast<const char*>(cursor.Take(length)), length);
        decoded += 2 + length;
      }
      decodedGlyfSize += Padded4(decoded);
      // A decoder cannot work out a composite's box from points, so it is always stored.
      putBox();
      continue;
    }
    Put16(nContourStream, uint16_t(nContours));
    int32_t previousEnd = -1;
    for (int c = 0; c < nContours; ++c) {
      const int32_t last = cursor.U16();
      if (last < previousEnd)
        RaiseError(QStringLiteral("Glyph %1: contour %2 ends at point %3, before the end of the contour before it")
                       .arg(g)
                       .arg(c)
                       .arg(last));
      // End points become point counts: ends 3 and 7 give 4 and 4, with -1 as the end before the
      // first contour.
      Append255UInt16(nPointsStream, uint16_t(last - previousEnd));
      previousEnd = last;
    }
    const int32_t pointCount = previousEnd + 1;
    const uint16_t instructionLength = cursor.U16();
    const uint8_t* instructions = cursor.Take(instructionLength);
    flags.assign(size_t(pointCount), 0);
    for (int32_t p = 0; p < pointCount;) {
      const uint8_t f = cursor.U8();
      flags[size_t(p++)] = f;
      // The count says how often the flag occurs again. It is cut off at the last point, so a
      // count that is too large cannot write past the array.
      if (f & kRepeat)
        for (int r = cursor.U8(); r > 0 && p < pointCount; --r) flags[size_t(p++)] = f;
    }
    const bool overlap = pointCount > 0 && (flags[0] & kOverlapSimple);
    if (overlap) {
      overlapBitmap[g >> 3] = char(uint8_t(overlapBitmap[g >> 3]) | (0x80 >> (g & 7)));
      anyOverlap = true;
    }
    xs.assign(size_t(pointCount), 0);
    ys.assign(size_t(pointCount), 0);
    int32_t value = 0;
    for (int32_t p = 0; p < pointCount; ++p) {
      const uint8_t f = flags[size_t(p)];
      // A short delta is an unsigned byte whose sign is in the same bit; a long one with that bit
      // set is zero and takes no bytes. In the record the x values precede the y values, hence two
      // loops in this order.
      if (f & kXShort)
        value += (f & kXSame) ? cursor.U8() : -int32_t(cursor.U8());
      else if (!(f & kXSame))
        value += cursor.S16();
      xs[size_t(p)] = value;
    }
    value = 0;
    for (int32_t p = 0; p < pointCount; ++p) {
      const uint8_t f = flags[size_t(p)];
      if (f & kYShort)
        value += (f & kYSame) ? cursor.U8() : -int32_t(cursor.U8());
      else if (!(f & kYSame))
        value += cursor.S16();
      ys[size_t(p)] = value;
    }
    int32_t px = 0, py = 0;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int32_t p = 0; p < pointCount; ++p) {
      const int32_t x = xs[size_t(p)], y = ys[size_t(p)];
      // One call feeds two streams: the data bytes go to glyphStream, the returned flag to
      // flagStream.
      flagStream.append(char(EncodeTriplet(x - px, y - py, flags[size_t(p)] & kOnCurve, glyphStream)));
      px = x;
      py = y;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
    // The decoder reads this length right after the glyph's triplets, so it must come after the
    // point loop.
    Append255UInt16(glyphStream, instructionLength);
    instructionStream.append(reinterpret_cast<const char*>(instructions), instructionLength);
    decodedGlyfSize += Padded4(DecodedSimpleGlyphSize(flags, xs, ys, nContours, instructionLength, overlap));
    // A decoder computes the box from the points; a stored box that differs is kept.
    if (pointCount == 0 || minX != box[0] || minY != box[1] || maxX != box[2] || maxY != box[3]) putBox();
  }

  QByteArray& out = fTransformGlyf;
  Put16(out, 0);
  // Bit 0: the overlap bitmap follows the streams.
  Put16(out, anyOverlap ? 1 : 0);
  Put16(out, uint16_t(numGlyphs));
  // Short offsets reach 128 KiB: padded glyphs past it need the long form,
  // which the decoded 'head' then names too.
  fTransformIndexFormat = loca->indexToLocFormat == 0 && decodedGlyfSize >= 0x20000 ? 1 : loca->indexToLocFormat;
  Put16(out, uint16_t(fTransformIndexFormat));
  fTransformDecodedGlyf = decodedGlyfSize;
  // One entry more than glyphs: 100 glyphs take 202 bytes in the short form and 404 in the long
  // one.
  fTransformDecodedLoca = (uint64_t(numGlyphs) + 1) * (fTransformIndexFormat == 0 ? 2 : 4);
  // The seven sizes must match the order in which the streams are appended below. The box size
  // covers bitmap and boxes together; the overlap bitmap has no size here, only its option bit.
  Put32(out, uint32_t(nContourStream.size()));
  Put32(out, uint32_t(nPointsStream.size()));
  Put32(out, uint32_t(flagStream.size()));
  Put32(out, uint32_t(glyphStream.size()));
  Put32(out, uint32_t(compositeStream.size()));
  Put32(out, uint32_t(bitmap.size() + bboxStream.size()));
  Put32(out, uint32_t(instructionStream.size()));
  for (const QByteArray* s : {&nContourStream, &nPointsStream, &flagStream, &glyphStream, &compositeStream, &bitmap,
                              &bboxStream, &instructionStream})
    out.append(*s);
  if (anyOverlap) out.append(overlapBitmap);
}

// Builds the directory and the joined table data in one loop, so both share one order, which the
// decoder needs to split the single Brotli stream again.
QByteArray TWOFFExporter::SaveWOFF2() {
  CheckAborted();
  const uint16_t major = MajorVersion();
  const uint16_t minor = MinorVersion();
  TTrueTypeTableInfoList& tables = fFontLight.Tables();
  tables.SortByWOFF2Order();
  // Looked up after the sort, because the loop recognises the two tables by their addresses.
  const TTrueTypeTableInfo* glyf = tables.GetTableByTag("glyf");
  const TTrueTypeTableInfo* loca = tables.GetTableByTag("loca");
  bool transform = false;
  if (glyf && loca) {
    // This call also sets the decoded sizes and the offset format used in the loop.
    const QByteArray& data = TransformedGlyf();
    // Compares sizes before Brotli; if the transform is larger than both tables together, they are
    // stored as they are.
    transform = data.size() <= qsizetype(glyf->Entry.Length) + qsizetype(loca->Entry.Length);
  }
  QByteArray out(48, '\0');
  QByteArray buffer;
  // The font a decoder writes: header, directory and every table padded to
  // four bytes, 'glyf' and 'loca' as it rebuilds them from the transform.
  uint64_t sfntSize = 12 + 16 * uint64_t(tables.Count());
  for (int32_t i = 0; i < tables.Count(); ++i) {
    CheckAborted();
    const TTrueTypeTableInfo& table = tables.Items(i);
    const int index = TableTagIndex(table.Entry.Tag);
    const bool isGlyf = &table == glyf, isLoca = &table == loca;
    const uint64_t decoded = transform && isGlyf   ? fTransformDecodedGlyf
                             : transform && isLoca ? fTransformDecodedLoca
                                                   : uint64_t(table.Entry.Length);
    sfntSize += (decoded + 3) & ~uint64_t(3);
    uint8_t flagsByte = uint8_t(index);
    // For 'glyf' and 'loca' WOFF2 reads version 0 in the top two bits as transformed and 3 as
    // untransformed; for other tables 0 means untransformed.
    if ((isGlyf || isLoca) && glyf && loca && !transform) flagsByte |= 0xC0;
    out.append(char(flagsByte));
    if (index == kWOFF2KnownTagCount) Put32(out, table.Entry.Tag);
    // A transformed table's origLength is the length the decoder rebuilds:
    // every glyph padded to four bytes, 'loca' in the length its format gives.
    AppendUIntBase128(out, transform && (isGlyf || isLoca) ? uint32_t(decoded) : table.Entry.Length);
    if (transform && isGlyf) {
      AppendUIntBase128(out, uint32_t(fTransformGlyf.size()));
      buffer.append(fTransformGlyf);
    } else if (transform && isLoca) {
      // A transformed 'loca' has a transform length of 0 and adds nothing to the buffer.
      AppendUIntBase128(out, 0);
    } else if (transform && table.Entry.Tag == PackTag("head") && table.Bytes().size() >= 54) {
      // Patches a copy at byte 50, the offset format, so the loaded table keeps its value. The
      // size test above ensures those bytes exist.
      QByteArray head = table.Bytes();
      Set16(head, 50, uint16_t(fTransformIndexFormat));
      buffer.append(head);
    } else {
      buffer.append(table.Bytes());
    }
  }
  // Last chance to stop: the Brotli call below runs to its end.
  CheckAborted();
  size_t packedSize = BrotliEncoderMaxCompressedSize(size_t(buffer.size()));
  // Brotli answers 0 when its bound does not fit in size_t.
  if (packedSize == 0) packedSize = size_t(buffer.size()) + 1024;
  QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, size_t(buffer.size()),
                             reinterpret_cast<const uint8_t*>(buffer.constData()), &packedSize,
                             reinterpret_cast<uint8_t*>(packed.data())))
    RaiseError(QStringLiteral("Brotli compression error"));
  // packedSize is now the real length; the header states it without the padding that follows.
  out.append(packed.constData(), qsizetype(packedSize));
  while (out.size() % 4 != 0) out.append('\0');
  out.replace(0, 4, "wOF2");
  Set32(out, 4, fFontLight.Header.SFNTVersion);
  Set32(out, 8, uint32_t(out.size()));
  Set16(out, 12, uint16_t(tables.Count()));
  Set32(out, 16, uint32_t(sfntSize));
  Set32(out, 20, uint32_t(packedSize));
  Set16(out, 24, major);
  Set16(out, 26, minor);
  // Puts the tables back in the order SaveWOFF uses.
  tables.SortByIndex();
  return out;
}

// The bytes are complete in memory before the file is touched, so a failed conversion leaves an
// existing file alone.
void TWOFFExporter::SaveWOFFToFileWoff(const QString& aFileName) { TMemoryStream(SaveWOFF()).SaveToFile(aFileName); }

void TWOFFExporter::SaveWOFFToFileWoff2(const QString& aFileName) {
  TMemoryStream(SaveWOFF2()).SaveToFile(aFileName);
}

}  // namespace qm
