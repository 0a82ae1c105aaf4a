// Web fonts: WOFF 1.0 and WOFF2 files of assembled and real fonts, checked
// byte by byte where the format fixes the bytes and through the standard
// decoders (ots-sanitize, woff2_decompress, fontTools) everywhere else.
#include <gtest/gtest.h>

#include <brotli/decode.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "export/woffexporter.h"
#include "fontdata/fontdata.streams.h"
#include "tables/importtestsupport.h"
#include "tables/truetypefontlight.h"
#include "tables/woffimporter.h"
#include "support/fontfiles.h"

using namespace qm;
using qmtest::Be16;
using qmtest::Be32;
using qmtest::InstalledTool;
using qmtest::RunProgram;
using qmtest::WriteFile;

namespace {

// A square of the given size with its corners on-curve.
qmtest::MiniGlyph Square(const QString& aName, int aSize) {
  qmtest::MiniGlyph g;
  g.Name = aName;
  // The contour starts at the origin and climbs first, so the deltas run (0,0), (0,size),
  // (size,0), (0,-size). SimpleGlyphStreams and the hand-written glyph records further down follow
  // the same order.
  g.Contours = {{{0, 0, true}, {0, aSize, true}, {aSize, aSize, true}, {aSize, 0, true}}};
  return g;
}

// 0x00010000 is the sfnt version of fonts with TrueType outlines; the WOFF 1.0 test finds it again
// as the flavor field at offset 4.
QByteArray FontOf(const std::vector<qmtest::SfntTable>& aTables, uint32_t aVersion = 0x00010000) {
  return qmtest::BuildSfnt(aTables, aVersion);
}

struct Web {
  QByteArray Woff;
  QByteArray Woff2;
  // The transformed glyf table before brotli packs it, which lets tests read its header and
  // streams without decompressing a file.
  QByteArray Transform;
};

// One exporter, loaded once, makes the three results, so a test can hold Transform against the
// bytes unpacked from Woff2.
Web Write(const QByteArray& aFont) {
  TWOFFExporter exporter;
  TMemoryStream stream(aFont);
  exporter.LoadTTFFromStream(stream);
  Web result;
  result.Woff = exporter.SaveWOFF();
  result.Woff2 = exporter.SaveWOFF2();
  result.Transform = exporter.TransformedGlyf();
  return result;
}

// The WOFF2 table directory: flags byte, tag, origLength, transformLength (-1 when absent).
struct Woff2Entry {
  // The low six bits hold the index of a known tag, or 63 for a tag spelled out; the top two bits
  // hold the transform version.
  uint8_t Flags = 0;
  QByteArray Tag;
  uint32_t OrigLength = 0;
  // Signed and 64 bits wide, so that -1 stays apart from 0, a real value for a transformed loca,
  // and from any 32-bit length.
  int64_t TransformLength = -1;
};

// Seven bits per byte, highest group first; a set top bit means that another byte follows. 0x81
// 0x00 gives (1 << 7) | 0 = 128. aPos must stand on the first byte of a complete number and ends
// up just behind its last one.
uint32_t ReadBase128(const QByteArray& aData, qsizetype& aPos) {
  uint32_t v = 0;
  for (;;) {
    const uint8_t b = uint8_t(aData[aPos++]);
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) return v;
  }
}

// Entries vary in length, so the start of one is known only after the one before it has been read.
// The position behind the last entry, handed out through aEnd, is where the compressed data
// begins.
std::vector<Woff2Entry> Woff2Directory(const QByteArray& aFile, qsizetype* aEnd = nullptr) {
  std::vector<Woff2Entry> result;
  // The fixed WOFF2 header takes 48 bytes; the table count read below sits at offset 12.
  qsizetype pos = 48;
  for (int i = 0; i < Be16(aFile, 12); ++i) {
    Woff2Entry e;
    e.Flags = uint8_t(aFile[pos++]);
    const int index = e.Flags & 0x3F;
    if (index == 63) {
      e.Tag = aFile.mid(pos, 4);
      pos += 4;
    } else {
      e.Tag = TableTagByIndex(index).toLatin1();
    }
    e.OrigLength = ReadBase128(aFile, pos);
    const int version = e.Flags >> 6;
    const bool glyfOrLoca = e.Tag == "glyf" || e.Tag == "loca";
    // Version 0 means opposite things: for glyf and loca it is the transform, for other tags the
    // plain table. A transform length follows in the transformed case alone: flags 0x0A (glyf,
    // version 0) bring one, 0xCA (glyf, version 3) do not. Reading it in the wrong case would
    // shift the entries that follow.
    if ((glyfOrLoca && version == 0) || (!glyfOrLoca && version != 0)) e.TransformLength = ReadBase128(aFile, pos);
    result.push_back(e);
  }
  if (aEnd) *aEnd = pos;
  return result;
}

// The decompressed table data of a WOFF2 file, through the standard brotli decoder.
QByteArray Woff2Data(const QByteArray& aFile) {
  // The directory is walked just for its end, because the header stores no offset for the
  // compressed stream, only its size at offset 20.
  qsizetype end = 0;
  Woff2Directory(aFile, &end);
  const uint32_t packed = Be32(aFile, 20);
  // Room for 64 MiB of table data. The one-shot decoder fails if the output does not fit; on
  // success size holds the number of bytes written, and the buffer is cut to it.
  size_t size = 64u << 20;
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  const BrotliDecoderResult rc =
      BrotliDecoderDecompress(packed, reinterpret_cast<const uint8_t*>(aFile.constData() + end), &size,
                              reinterpret_cast<uint8_t*>(out.data()));
  // An empty array stands for a failed decode, which both callers check for.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS) return {};
  out.truncate(qsizetype(size));
  return out;
}

}  // namespace

TEST(WOFF2Triplets, DeltasTakeTheFirstEntryThatHoldsThem) {
  struct Case {
    int Dx, Dy;
    bool On;
    // The top bit (128) marks an off-curve point; the low seven bits select how the deltas are
    // packed and their signs.
    int Flag;
    std::initializer_list<int> Data;
  };
  // For (-64, 64) both magnitudes less one are 63 = 0x3F: the high bits give 0x30 and 0x0C, the
  // signs add 2, so the flag is 20 + 48 + 12 + 2 = 82, and the low nibbles fill the byte 0xFF.
  // (769, 1) is past the limit of 768 and takes twelve bits per delta, 0x301 and 0x001, packed as
  // 30 10 01.
  const Case cases[] = {
      {0, 0, true, 0, {0x00}},
      {3, 0, true, 11, {0x03}},
      {0, -5, false, 128, {0x05}},
      {-3, 0, true, 10, {0x03}},
      {0, 300, true, 3, {0x2C}},       // 300 = 0x12C: its high bits in the flag
      {1, 1, true, 23, {0x00}},        // both within 64, both positive
      {-64, 64, true, 20 + 0x30 + 0x0C + 2, {0xFF}},
      {65, -1, true, 84 + 0 + 0 + 1, {64, 0}},
      {768, 768, false, 128 + 84 + 24 + 8 + 3, {0xFF, 0xFF}},
      {769, 1, true, 120 + 3, {0x30, 0x10, 0x01}},
      {4095, -4095, true, 121, {0xFF, 0xFF, 0xFF}},
      {4096, 0, true, 125, {0x10, 0x00, 0x00, 0x00}},
      {0, 1280, true, 122, {0x00, 0x05, 0x00}},
  };
  for (const Case& c : cases) {
    // A fresh buffer for each case, so the comparison covers the bytes of one point.
    QByteArray data;
    const uint8_t flag = EncodeTriplet(c.Dx, c.Dy, c.On, data);
    EXPECT_EQ(flag, c.Flag) << c.Dx << "," << c.Dy;
    EXPECT_EQ(data, qmtest::Bytes(c.Data)) << c.Dx << "," << c.Dy << ": " << qmtest::Hex(data).toStdString();
  }
}

// Index 63 is the escape for tags outside the known list, CFF2 among them, so it has no tag of its
// own and looking it up must throw. The last index with a tag is 62.
TEST(WOFF2KnownTags, IndexesAndPrivateTags) {
  EXPECT_EQ(TableTagIndex(QStringLiteral("cmap")), 0);
  EXPECT_EQ(TableTagIndex(QStringLiteral("glyf")), 10);
  EXPECT_EQ(TableTagIndex(QStringLiteral("loca")), 11);
  EXPECT_EQ(TableTagIndex(QStringLiteral("CFF ")), 13);
  EXPECT_EQ(TableTagIndex(QStringLiteral("Sill")), 62);
  EXPECT_EQ(TableTagIndex(QStringLiteral("CFF2")), 63);
  EXPECT_EQ(TableTagIndex(QStringLiteral("cmapx")), 0);  // four characters at most
  EXPECT_EQ(TableTagByIndex(36), QStringLiteral("SVG "));
  EXPECT_THROW(TableTagByIndex(63), EWOFFExportException);
}

TEST(WOFFFiles, AreRecognisedFromHundredBytesOn) {
  const QString path = qmtest::OutputPath(QStringLiteral("probe.woff"));
  // The sizes 99 and 100 with the same signature pin down the lower limit, and OTTO at 100 bytes
  // shows that size alone is not enough.
  for (const auto& [size, signature, expected] :
       std::vector<std::tuple<int, QByteArray, bool>>{{99, "wOFF", false}, {100, "wOFF", true}, {100, "wOF2", true},
                                                      {100, "OTTO", false}, {4000, "wOF2", true}}) {
    // What follows the signature is filler and no real header, so recognition has to get by with
    // the size and the first four bytes.
    QByteArray data = signature + QByteArray(size - 4, 'x');
    WriteFile(path, data);
    EXPECT_EQ(IsWOFFFile(path), expected) << size << " " << signature.constData();
  }
  EXPECT_FALSE(IsWOFFFile(qmtest::OutputPath(QStringLiteral("missing.woff"))));
}

TEST(WOFFFiles, PaddingReachesTheNextBoundary) {
  // Sizes already on a boundary, 0 included, gain nothing; 7 gains a single zero byte.
  for (const auto& [size, padded] : std::vector<std::pair<int, int>>{{0, 0}, {1, 4}, {4, 4}, {7, 8}}) {
    TMemoryStream stream(QByteArray(size, 'a'));
    PadStreamToBoundary(stream, 4);
    EXPECT_EQ(stream.Size(), padded);
    EXPECT_EQ(stream.Bytes().mid(size), QByteArray(padded - size, '\0'));
  }
}

TEST(WOFF1, HeaderDirectoryAndTablesInTheInputOrders) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 100), Square("b", 200)});
  // A table that zlib cannot shrink is kept as it is.
  tables.push_back({"zzzz", qmtest::Bytes({0x91, 0x07, 0x3A})});
  const QByteArray font = FontOf(tables);
  const Web web = Write(font);
  const QByteArray& woff = web.Woff;
  EXPECT_EQ(woff.left(4), QByteArray("wOFF"));
  EXPECT_EQ(Be32(woff, 4), 0x00010000u);
  EXPECT_EQ(Be32(woff, 8), uint32_t(woff.size()));
  EXPECT_EQ(Be16(woff, 12), uint16_t(tables.size()));
  // The size of the font once unpacked. It equals the input's size because WOFF 1.0 gives the
  // tables back unchanged.
  EXPECT_EQ(Be32(woff, 16), uint32_t(font.size()));
  EXPECT_EQ(Be16(woff, 20), 1);  // revision 1.0
  // Five 32-bit fields for the metadata and private data blocks; zero says that neither block
  // exists.
  EXPECT_EQ(woff.mid(24, 20), QByteArray(20, '\0'));
  EXPECT_EQ(woff.size() % 4, 0);
  // The font read back through the program's own reader supplies the expected order, lengths and
  // checksums.
  TSimpleTrueTypeFont input;
  TMemoryStream in(font);
  input.LoadFromStream(in);
  for (int i = 0; i < int(tables.size()); ++i) {
    // The header takes 44 bytes and an entry 20: tag, offset, stored length, original length,
    // checksum. Entry 2 therefore starts at 44 + 40 = 84.
    const qsizetype at = 44 + 20 * i;
    const TTrueTypeTableEntry& e = input.Tables().Items(i).Entry;
    EXPECT_EQ(Be32(woff, at), e.Tag);
    EXPECT_EQ(Be32(woff, at + 12), e.Length);
    EXPECT_EQ(Be32(woff, at + 16), e.CheckSum);
    const uint32_t offset = Be32(woff, at + 4), compLength = Be32(woff, at + 8);
    EXPECT_EQ(offset % 4, 0u);
    const QByteArray stored = woff.mid(offset, compLength);
    // Equal lengths tell a reader that the table is stored uncompressed. A compressed table must
    // therefore be strictly shorter, or its bytes would be taken for the table itself.
    if (compLength == e.Length) {
      EXPECT_EQ(stored, input.Tables().Items(i).Bytes());
    } else {
      EXPECT_LT(compLength, e.Length);
      // uncompress takes the buffer's capacity in size and returns the unpacked length there.
      uLongf size = e.Length;
      QByteArray unpacked(qsizetype(size), '\0');
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                           reinterpret_cast<const Bytef*>(stored.constData()), compLength),
                Z_OK);
      EXPECT_EQ(unpacked, input.Tables().Items(i).Bytes());
    }
    // zlib's own header and checksum need six bytes, so three bytes of data can only grow and have
    // to stay raw.
    if (e.Tag == PackTag("zzzz")) {
      EXPECT_EQ(compLength, 3u);
    }
  }
}

TEST(WOFF2, DirectoryInTagOrderWithPrivateTagsSpelledOut) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 100), Square("b", 200)});
  // The tag is outside the known list and must be spelled out. Its capital Z (0x5A) sorts before
  // lowercase tags, which brings it to entry 0, where its bytes can be checked at a fixed place.
  tables.push_back({"Zpvt", QByteArray(40, 'q')});
  const Web web = Write(FontOf(tables));
  const QByteArray& file = web.Woff2;
  EXPECT_EQ(file.left(4), QByteArray("wOF2"));
  EXPECT_EQ(Be32(file, 8), uint32_t(file.size()));
  EXPECT_EQ(file.size() % 4, 0);
  const std::vector<Woff2Entry> dir = Woff2Directory(file);
  ASSERT_EQ(dir.size(), tables.size());
  // Strictly rising tags also rule out duplicate entries.
  for (size_t i = 1; i < dir.size(); ++i) EXPECT_LT(PackTag(dir[i - 1].Tag.constData()), PackTag(dir[i].Tag.constData()));
  EXPECT_EQ(dir[0].Tag, QByteArray("Zpvt"));
  // The escape index 63 with version 0, which for a table other than glyf and loca means that it
  // is not transformed.
  EXPECT_EQ(dir[0].Flags, 63);
  qsizetype end = 0;
  Woff2Directory(file, &end);
  // The escape byte and the four letters come right behind the 48-byte header. The hex escape in
  // the literal ends at Z, which is no hex digit.
  EXPECT_EQ(file.mid(48, 5), QByteArray("\x3FZpvt"));
  // Every table's data follows in directory order, unpadded; glyf is transformed here.
  const QByteArray data = Woff2Data(file);
  ASSERT_FALSE(data.isEmpty()) << "the standard brotli decoder rejects the stream";
  // The directory holds no offsets: a table's place is the sum of the stored lengths before it,
  // and at adds them up.
  qsizetype at = 0;
  TSimpleTrueTypeFont input;
  TMemoryStream in(FontOf(tables));
  input.LoadFromStream(in);
  for (const Woff2Entry& e : dir) {
    if (e.Tag == "loca") {
      // The decoder rebuilds loca from the glyph data, so the transformed table takes no bytes and
      // at stays where it is.
      EXPECT_EQ(e.TransformLength, 0);
      continue;
    }
    if (e.Tag == "glyf") {
      // Index 10 for glyf with version 0 in the top bits, which for this table means transformed.
      EXPECT_EQ(e.Flags, 10);
      EXPECT_EQ(data.mid(at, e.TransformLength), web.Transform);
      at += e.TransformLength;
      continue;
    }
    EXPECT_EQ(e.Flags & 0xC0, 0);
    EXPECT_EQ(data.mid(at, e.OrigLength), input.Tables().GetTableByTag(e.Tag.constData())->Bytes()) << e.Tag.constData();
    at += e.OrigLength;
  }
  // Bytes left over here would be data that no directory entry accounts for.
  EXPECT_EQ(at, data.size());
}

TEST(WOFF2, TransformLargerThanTheTablesKeepsTheirBytes) {
  // One empty glyph: loca holds 8 bytes, the transform at least its 36-byte header.
  const Web web = Write(FontOf(qmtest::MiniFontTables({qmtest::MiniGlyph{QStringLiteral(".notdef"), 500, {}, {}}})));
  const std::vector<Woff2Entry> dir = Woff2Directory(web.Woff2);
  int seen = 0;
  for (const Woff2Entry& e : dir) {
    if (e.Tag != "glyf" && e.Tag != "loca") continue;
    // Version 3 in the top two bits marks these two tables as untransformed: 10 + 192 = 0xCA and
    // 11 + 192 = 0xCB. They have to switch together, since a transformed loca has no bytes of its
    // own and depends on a transformed glyf.
    EXPECT_EQ(e.Flags, e.Tag == "glyf" ? 0xCA : 0xCB);
    EXPECT_EQ(e.TransformLength, -1);
    ++seen;
  }
  // Without this count a directory lacking both tables would pass, as the loop would have checked
  // nothing.
  EXPECT_EQ(seen, 2);
}

TEST(WOFF2, BoundingBoxBitmapHasOneBitPerGlyphInWholeWords) {
  // The bitmap takes 4 * ((glyphs + 31) / 32) bytes in integer arithmetic: 32 glyphs give 63 / 32
  // = 1 word, 33 give 64 / 32 = 2 words.
  for (const auto& [glyphs, bitmapBytes] : std::vector<std::pair<int, int>>{{9, 4}, {32, 4}, {33, 8}, {64, 8}}) {
    std::vector<qmtest::MiniGlyph> list;
    for (int g = 0; g < glyphs; ++g) list.push_back(Square(QStringLiteral("g%1").arg(g), 100 + g));
    const QByteArray t = Write(FontOf(qmtest::MiniFontTables(list))).Transform;
    ASSERT_GE(t.size(), 36);
    // The glyph count sits at offset 4. The seven stream sizes start at offset 8, so that of the
    // box stream, the sixth, is at 8 + 4 * 5 = 28.
    EXPECT_EQ(Be16(t, 4), glyphs);
    // Squares need no explicit box: the stream is the bitmap alone, all zero.
    EXPECT_EQ(Be32(t, 28), uint32_t(bitmapBytes)) << glyphs;
  }
}

TEST(WOFF2, SimpleGlyphStreams) {
  // Glyph 1: a triangle with an off-curve point; its stored box is the points' box.
  qmtest::MiniGlyph tri;
  tri.Name = QStringLiteral("tri");
  tri.Contours = {{{0, 0, true}, {3, 0, true}, {3, -5, false}}};
  const QByteArray t = Write(FontOf(qmtest::MiniFontTables({Square("a", 10), tri}))).Transform;
  // The transform's header takes 36 bytes: four 16-bit fields and seven 32-bit stream sizes.
  qsizetype at = 36;
  // The streams lie back to back, so the start of one follows from the sizes before it. The lambda
  // moves at forward and must be called for fields 0 to 6 in order, without gaps.
  auto stream = [&](int field) {
    const QByteArray s = t.mid(at, Be32(t, 8 + 4 * field));
    at += s.size();
    return s;
  };
  EXPECT_EQ(stream(0), qmtest::Bytes({0, 1, 0, 1}));  // nContours per glyph
  EXPECT_EQ(stream(1), qmtest::Bytes({4, 3}));        // points per contour
  // Each glyph counts from (0,0). Square: (0,0) (0,10) (10,0) (0,-10);
  // triangle: (0,0) (3,0) (0,-5) off-curve; each glyph ends with its instruction length 0.
  EXPECT_EQ(stream(2), qmtest::Bytes({0, 1, 11, 0, 0, 11, 128}));
  // Read along with the flags: 1 with 10 is (0,10), 11 with 10 is (10,0), 0 with 10 is (0,-10),
  // and 128 with 5 is the off-curve (0,-5). The fifth and the last byte are the instruction
  // lengths, which have no flag.
  EXPECT_EQ(stream(3), qmtest::Bytes({0, 10, 10, 10, 0, 0, 3, 5, 0}));
  EXPECT_EQ(stream(4), QByteArray());
  // One bitmap word for two glyphs, with no bit set and therefore no box behind it.
  EXPECT_EQ(stream(5), QByteArray(4, '\0'));
  EXPECT_EQ(stream(6), QByteArray());
  // Nothing follows the seven streams, because neither glyph carries the overlap flag.
  EXPECT_EQ(at, t.size());
}

TEST(WOFFExporter, ErrorsAndAbort) {
  // A glyph record shorter than its contour count needs.
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 10), Square("b", 20)});
  TWOFFExporter aborted;
  TMemoryStream stream(FontOf(tables));
  aborted.LoadTTFFromStream(stream);
  // The abort comes after a successful load, and both writers must refuse afterwards: the first
  // exception does not clear the request.
  aborted.Abort();
  EXPECT_THROW(aborted.SaveWOFF(), EWOFFExportAborted);
  EXPECT_THROW(aborted.SaveWOFF2(), EWOFFExportAborted);

  TWOFFExporter empty;
  // Eight bytes are fewer than the 12-byte sfnt header.
  TMemoryStream tooShort(QByteArray(8, '\0'));
  EXPECT_ANY_THROW(empty.LoadTTFFromStream(tooShort));
}

TEST(WOFFExporter, DamagedGlyphRecordNamesTheGlyph) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 10), Square("b", 20)});
  // Byte 1 is the low byte of the big-endian contour count that opens glyph 0's record. The record
  // keeps the length of a one-contour square, too short for the 80 bytes that 40 end points need.
  for (qmtest::SfntTable& t : tables)
    if (t.Tag == "glyf") t.Data[1] = char(40);  // glyph 0 claims 40 contours
  TWOFFExporter exporter;
  TMemoryStream stream(FontOf(tables));
  // The damage can surface on import or on export. The test is about the export's message, so a
  // refusal on import skips it instead of failing it.
  try {
    exporter.LoadTTFFromStream(stream);
  } catch (const Exception&) {
    GTEST_SKIP() << "the import itself refuses the font";
  }
  try {
    exporter.SaveWOFF2();
    FAIL() << "no error";
  } catch (const EWOFFExportException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Glyph 0:"))) << e.Message().toStdString();
  }
}

namespace {

// One font through both writers and the standard decoders.
void CheckWebFonts(const QString& aPath) {
  // The sweep calls this for many fonts; the trace puts the font's path into a failure message.
  SCOPED_TRACE(aPath.toStdString());
  const QString ots = InstalledTool("ots-sanitize"), decompress = InstalledTool("woff2_decompress");
  // Skips and failed assertions leave this function, not its caller, so the sweep goes on with the
  // next font.
  if (ots.isEmpty() || decompress.isEmpty()) GTEST_SKIP() << "ots-sanitize or woff2_decompress is not installed";
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray font = file.readAll();
  const Web web = Write(font);
  const QString base = qmtest::OutputPath(QFileInfo(aPath).completeBaseName());
  WriteFile(base + QStringLiteral(".woff"), web.Woff);
  WriteFile(base + QStringLiteral(".woff2"), web.Woff2);
  QString output;
  EXPECT_EQ(RunProgram(ots, {base + QStringLiteral(".woff")}, &output), 0) << output.toStdString();
  EXPECT_FALSE(Woff2Data(web.Woff2).isEmpty()) << "the standard brotli decoder rejects the stream";
  EXPECT_EQ(RunProgram(ots, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
  // A file left over from an earlier run could otherwise pass for the decoder's output.
  QFile::remove(base + QStringLiteral(".ttf"));
  ASSERT_EQ(RunProgram(decompress, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
  // The header's totalSfntSize is the size of the font the decoder wrote.
  EXPECT_EQ(Be32(web.Woff2, 16), uint32_t(QFileInfo(base + QStringLiteral(".ttf")).size()));
  // The script gets the source font and the decoded one. Both its exit code and its printed OK are
  // checked.
  ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"),
                       {qmtest::FixturePath(QStringLiteral("woff2_oracle.py")), aPath, base + QStringLiteral(".ttf")},
                       &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
  // The program opens its own WOFF2 and rebuilds the source's tables.
  const QString ours = base + QStringLiteral(".reread.ttf");
  try {
    TWOFFImporter reader;
    reader.LoadWOFFFromFile(base + QStringLiteral(".woff2"));
    reader.SaveTTFToFile(ours);
  } catch (const Exception& e) {
    FAIL() << "our reader refuses our WOFF2: " << e.Message().toStdString();
  }
  // The same script judges the reread font, so the program's own reader is held to the same
  // measure as woff2_decompress.
  ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"),
                       {qmtest::FixturePath(QStringLiteral("woff2_oracle.py")), aPath, ours}, &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
  // The decoded fonts go once the end is reached; a return on a failed assertion leaves them on
  // disk. The .woff and .woff2 files stay in either case.
  for (const QString& suffix : {QStringLiteral(".ttf"), QStringLiteral(".reread.ttf")}) QFile::remove(base + suffix);
}

// woff2_decompress decodes the WOFF2, and fontTools finds the decoded font
// equal to the input.
void ExpectDecodesToTheInput(const QByteArray& aFont, const QByteArray& aWoff2, const QString& aName) {
  // A failure in here ends this function and not the calling test, which is why the callers make
  // it their last step.
  const QString decompress = InstalledTool("woff2_decompress");
  if (decompress.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
    GTEST_SKIP() << "woff2_decompress or python3 is missing";
  const QString base = qmtest::OutputPath(aName);
  // The input gets its own suffix because the decoder writes base + ".ttf" and would overwrite it.
  WriteFile(base + QStringLiteral(".input.ttf"), aFont);
  WriteFile(base + QStringLiteral(".woff2"), aWoff2);
  QString output;
  ASSERT_EQ(RunProgram(decompress, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
  ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"),
                       {qmtest::FixturePath(QStringLiteral("woff2_oracle.py")), base + QStringLiteral(".input.ttf"),
                        base + QStringLiteral(".ttf")},
                       &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
}

}  // namespace

class WebFont : public ::testing::TestWithParam<const char*> {};

TEST_P(WebFont, DecodesToTheInput) {
  const QString path = QString::fromLatin1(GetParam());
  // A missing font skips its own instance, so the suite runs with the fonts the machine has.
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  CheckWebFonts(path);
}

// One font per script and outline kind, the largest of each package included.
INSTANTIATE_TEST_SUITE_P(RealFonts, WebFont,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
                                           "/usr/share/fonts/truetype/awami/AwamiNastaliq-Regular.ttf"),
                         qmtest::FontFileTestName);

// Every installed font; run with QM_FONT_SWEEP=1 (it takes long).
TEST(WebFontSweep, EveryInstalledFont) {
  // Any non-empty value switches the sweep on, even 0.
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  const QStringList fonts = qmtest::InstalledFontFiles();
  for (const QString& path : fonts) CheckWebFonts(path);
}

// A simple glyph's overlap flag has no place in the point flags of the
// transform: it travels in the overlap bitmap behind the streams.
TEST(WOFF2, OverlapFlagsTravelInTheirBitmap) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 10), Square("b", 20), Square("c", 30)});
  for (qmtest::SfntTable& t : tables)
    if (t.Tag == "glyf") {
      // Each square's record: 10 header bytes, its end point, no instructions, then the flags.
      const qsizetype record = t.Data.size() / 3;
      // The flags start at 10 + 2 + 2 = 14. 0x40 is the overlap bit, which belongs on the first
      // point's flag of a simple glyph.
      t.Data[record + 14] = char(uint8_t(t.Data[record + 14]) | 0x40);
    }
  const QByteArray font = FontOf(tables);
  const Web web = Write(font);
  // Bit 0 of the option flags announces the bitmap.
  EXPECT_EQ(Be16(web.Transform, 2), 1);  // optionFlags
  // Bits count from the top: glyph 0 would be 0x80, glyph 1 is 0x40.
  EXPECT_EQ(web.Transform.right(1), qmtest::Bytes({0x40}));  // glyph 1 of 3
  // The header has no size field for this bitmap, so its length shows as what remains behind the
  // seven streams. It is rounded to bytes, not to words like the box bitmap: three glyphs need one
  // byte.
  qsizetype streams = 36;
  for (int i = 0; i < 7; ++i) streams += Be32(web.Transform, 8 + 4 * i);
  EXPECT_EQ(web.Transform.size(), streams + 1);
  // Without the flag there is no bitmap.
  const Web plain = Write(FontOf(qmtest::MiniFontTables({Square("a", 10), Square("b", 20)})));
  EXPECT_EQ(Be16(plain.Transform, 2), 0);
  const QString decompress = InstalledTool("woff2_decompress");
  if (decompress.isEmpty()) GTEST_SKIP() << "woff2_decompress is not installed";
  const QString base = qmtest::OutputPath(QStringLiteral("overlap"));
  WriteFile(base + QStringLiteral(".woff2"), web.Woff2);
  QString output;
  EXPECT_EQ(RunProgram(decompress, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
}

// A simple glyph whose stored box is not its points' box keeps it: the
// decoder would compute the points' box otherwise.
TEST(WOFF2, StoredBoxThatDiffersFromThePointsIsKept) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({Square("a", 10), Square("b", 20)});
  for (qmtest::SfntTable& t : tables)
    if (t.Tag == "glyf") {
      // The two records have equal length, so the second starts in the middle of the table.
      const qsizetype second = t.Data.size() / 2;
      // Contour count, xMin and yMin take two bytes each, so xMax is at offsets 6 and 7, low byte
      // last.
      t.Data[second + 7] = char(25);  // glyph 1's xMax: 25 instead of 20
    }
  const QByteArray font = FontOf(tables);
  const Web web = Write(font);
  const QByteArray& t = web.Transform;
  qsizetype at = 36;
  // Steps over the first five streams to reach the box stream.
  for (int i = 0; i < 5; ++i) at += Be32(t, 8 + 4 * i);
  // Four bytes of bitmap and one box of four 16-bit values.
  EXPECT_EQ(Be32(t, 28), 4u + 8u);
  // 0x40 is glyph 1's bit, counted from the top. The box follows as xMin, yMin, xMax, yMax = 0, 0,
  // 25, 20.
  EXPECT_EQ(t.mid(at, 12), qmtest::Bytes({0x40, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0, 20}));
  ExpectDecodesToTheInput(font, web.Woff2, QStringLiteral("storedbox"));
}

// A decoder pads every glyph to four bytes. Glyph data kept below 128 KiB
// by two-byte padding can pass it then: the short offsets would wrap, so the
// transform names the long form and 'head' says so too.
TEST(WOFF2, GlyphsPaddedByTheDecoderPastShortOffsetsTakeLongOnes) {
  const QString decompress = InstalledTool("woff2_decompress");
  if (decompress.isEmpty()) GTEST_SKIP() << "woff2_decompress is not installed";
  // A square in its shortest form: 21 bytes, 22 in the font, 24 decoded.
  const QByteArray square = qmtest::Bytes({0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 3, 0, 0,  //
                                           0x31, 0x35, 0x33, 0x15, 10, 10, 10, 0});
  // In the square above, 14 bytes reach up to the instruction length, then come four flags and
  // three one-byte deltas. 0x31 keeps both coordinates, 0x35 moves y by +10, 0x33 moves x by +10,
  // 0x15 moves y by -10. The last 0 is padding, because short offsets can only name even
  // positions.
  const struct {
    // Short offsets are stored halved in 16 bits and so reach 131070. Decoded, 5600 glyphs take
    // 5600 * 24 = 134400 bytes and need long offsets; 5000 take 120000 and do not. With 22 bytes
    // per glyph the input stays below the limit both times, at 123200 and 110000.
    int Glyphs;
    uint16_t DecodedFormat;
  } cases[] = {{5600, 1}, {5000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Glyphs);
    std::vector<qmtest::MiniGlyph> glyphs;
    for (int g = 0; g < c.Glyphs; ++g) glyphs.push_back(Square(QStringLiteral("g%1").arg(g), 10));
    std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables(glyphs);
    for (qmtest::SfntTable& t : tables) {
      // glyf, head and loca are replaced together, since the records, the offset format and the
      // offsets have to agree.
      if (t.Tag == "glyf") t.Data = square.repeated(c.Glyphs);
      // Byte 51 is the low byte of indexToLocFormat; 0 selects short offsets.
      if (t.Tag == "head") t.Data[51] = 0;
      if (t.Tag == "loca") {
        TMemoryStream loca;
        // One entry more than there are glyphs, the last one marking the end of the table. The
        // halved offsets rise by 11, up to 5600 * 11 = 61600, which fits 16 bits.
        for (int g = 0; g <= c.Glyphs; ++g) WriteUInt16BE(loca, uint16_t(g * square.size() / 2));
        t.Data = loca.Bytes();
      }
    }
    const QByteArray font = FontOf(tables);
    const QString base = qmtest::OutputPath(QStringLiteral("padded%1").arg(c.Glyphs));
    QString output;
    WriteFile(base + QStringLiteral(".woff2"), Write(font).Woff2);
    ASSERT_EQ(RunProgram(decompress, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
    QFile decodedFile(base + QStringLiteral(".ttf"));
    ASSERT_TRUE(decodedFile.open(QIODevice::ReadOnly));
    QByteArray head, loca, glyf;
    for (const qmtest::SfntTable& t : qmtest::ReadSfntTables(decodedFile.readAll())) {
      if (t.Tag == "head") head = t.Data;
      if (t.Tag == "loca") loca = t.Data;
      if (t.Tag == "glyf") glyf = t.Data;
    }
    ASSERT_GE(head.size(), 54);
    EXPECT_EQ(Be16(head, 50), c.DecodedFormat);
    EXPECT_EQ(glyf.size(), 24 * c.Glyphs);
    // The offsets are read in the form the decoded head names, so a loca written in the other form
    // fails here on its size.
    const bool long_ = Be16(head, 50) == 1;
    ASSERT_EQ(loca.size(), (c.Glyphs + 1) * (long_ ? 4 : 2));
    // Every glyph's offset, as the decoded head reads them.
    for (int g = 0; g <= c.Glyphs; ++g) {
      const uint32_t offset = long_ ? Be32(loca, 4 * g) : 2u * Be16(loca, 2 * g);
      if (offset != uint32_t(24 * g)) {
        ADD_FAILURE() << "glyph " << g << " at " << offset;
        // One wrong offset is enough; thousands more could follow from the same cause.
        break;
      }
    }
  }
}

// The header's totalSfntSize is the size of the font the WOFF2 decodes to,
// not that of the input: glyphs in their shortest form, two-byte padded in
// the input, come back padded to four bytes; a transform kept out and a CFF
// font come back as they went in.
TEST(WOFF2, TotalSfntSizeIsTheDecodedFontsSize) {
  const QString decompress = InstalledTool("woff2_decompress");
  if (decompress.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
    GTEST_SKIP() << "woff2_decompress or python3 is missing";
  // A square in its shortest form: 21 bytes, 22 in the font, 24 decoded.
  const QByteArray square = qmtest::Bytes({0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 3, 0, 0,  //
                                           0x31, 0x35, 0x33, 0x15, 10, 10, 10, 0});
  const int glyphs = 20;
  std::vector<qmtest::MiniGlyph> squares;
  for (int g = 0; g < glyphs; ++g) squares.push_back(Square(QStringLiteral("g%1").arg(g), 10));
  std::vector<qmtest::SfntTable> odd = qmtest::MiniFontTables(squares);
  for (qmtest::SfntTable& t : odd) {
    if (t.Tag == "glyf") t.Data = square.repeated(glyphs);
    if (t.Tag == "head") t.Data[51] = 0;
    if (t.Tag == "loca") {
      TMemoryStream loca;
      for (int g = 0; g <= glyphs; ++g) WriteUInt16BE(loca, uint16_t(g * square.size() / 2));
      t.Data = loca.Bytes();
    }
  }
  QFile cff(qmtest::FixturePath(QStringLiteral("cff/small.otf")));
  ASSERT_TRUE(cff.open(QIODevice::ReadOnly));
  const struct {
    const char* Name;
    QByteArray Font;
    // In the first case 20 records grow from 22 to 24 bytes, 440 to 480 in total, so the font
    // gains glyphs * 2 = 40. Both totals are multiples of four, so the padding between tables does
    // not change.
    int64_t DecodedMinusInput;
  } cases[] = {
      {"odd", FontOf(odd), glyphs * 2},
      {"kept", FontOf(qmtest::MiniFontTables({qmtest::MiniGlyph{QStringLiteral(".notdef"), 500, {}, {}}})), 0},
      {"cff", cff.readAll(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray woff2 = Write(c.Font).Woff2;
    const QString base = qmtest::OutputPath(QStringLiteral("sfntsize-%1").arg(QLatin1String(c.Name)));
    WriteFile(base + QStringLiteral(".woff2"), woff2);
    // Without this, a file from an earlier run could be measured in place of the decoder's output.
    QFile::remove(base + QStringLiteral(".ttf"));
    QString output;
    ASSERT_EQ(RunProgram(decompress, {base + QStringLiteral(".woff2")}, &output), 0) << output.toStdString();
    const int64_t decoded = QFileInfo(base + QStringLiteral(".ttf")).size();
    EXPECT_EQ(Be32(woff2, 16), uint32_t(decoded));
    // Ties the decoded size to a difference worked out beforehand, independent of the header
    // field.
    EXPECT_EQ(decoded - c.Font.size(), c.DecodedMinusInput);
    // fontTools reads the same field and decodes the file.
    ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                         "[f[t] for t in f.keys()]; print(f.reader.totalSfntSize)"),
                          base + QStringLiteral(".woff2")},
                         &output),
              0)
        << output.toStdString();
    // The script loads each table before it prints, so a table that fontTools cannot decode ends
    // it with an error and the exit code shows it.
    EXPECT_EQ(output.trimmed(), QString::number(decoded));
  }
}

// Point counts of 506 to 508 fit both two-byte forms of a 255UInt16; they
// are written with code 255 like every count from 253 on, and the standard
// decoder reads them back as the same counts.
TEST(WOFF2, PointCountsNearTheSecondByteCodeDecode) {
  std::vector<qmtest::MiniGlyph> glyphs{Square("a", 10)};
  // Code 255 is followed by the count less 253: 505 gives 252, 506 gives 253, 508 gives 255. A
  // byte holds no more, so 509 changes to code 254 with 509 - 506 = 3. The other form of 506 would
  // be 254, 0.
  const struct {
    int points;
    QByteArray bytes;
  } cases[] = {{505, qmtest::Bytes({255, 252})}, {506, qmtest::Bytes({255, 253})},
               {508, qmtest::Bytes({255, 255})}, {509, qmtest::Bytes({254, 3})}};
  // The square is glyph 0; its count of 4 lies below 253 and takes a single byte.
  QByteArray expected = qmtest::Bytes({4});
  for (const auto& c : cases) {
    qmtest::MiniGlyph g;
    g.Name = QStringLiteral("n%1").arg(c.points);
    std::vector<std::tuple<int, int, bool>> contour;
    // x grows by one at each point, so no two points coincide, and one point in three is
    // off-curve.
    for (int i = 0; i < c.points; ++i) contour.emplace_back(i, (i % 7) * 10, i % 3 != 1);
    g.Contours = {contour};
    glyphs.push_back(g);
    expected += c.bytes;
  }
  const QByteArray font = FontOf(qmtest::MiniFontTables(glyphs));
  const Web web = Write(font);
  // The first stream's size is at offset 8 and the second's at 12, so the second starts at 36 plus
  // the first size.
  const QByteArray& t = web.Transform;
  // The points-per-contour stream follows the contour counts.
  EXPECT_EQ(t.mid(36 + Be32(t, 8), Be32(t, 12)), expected);
  ExpectDecodesToTheInput(font, web.Woff2, QStringLiteral("pointcounts"));
}
