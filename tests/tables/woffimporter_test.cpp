// Web fonts opened like plain fonts: WOFF 1.0 and WOFF2 files rebuilt into an
// sfnt, checked against the font they were made from, against the fixtures'
// damaged fields and against the standard tools (woff2_compress,
// woff2_decompress, ots-sanitize, fontTools).
#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <string>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "export/woffexporter.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/woffimporter.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Be16;
using qmtest::Be32;
using qmtest::InstalledTool;
using qmtest::ReadFile;
using qmtest::RunProgram;
using qmtest::WriteFile;

namespace {

using qmtest::kPython;

QString Woff(const QString& aName) { return qmtest::FixturePath(QStringLiteral("woff/") + aName); }

void Put16(QByteArray& aOut, uint32_t aValue) {
  aOut.append(char((aValue >> 8) & 0xFF));
  aOut.append(char(aValue & 0xFF));
}

void Put32(QByteArray& aOut, uint32_t aValue) {
  Put16(aOut, aValue >> 16);
  Put16(aOut, aValue & 0xFFFF);
}

void PutBase128(QByteArray& aOut, uint32_t aValue) {
  TMemoryStream s;
  WriteUIntBase128(s, aValue);
  aOut.append(s.Bytes());
}

// The sfnt a web font rebuilds into.
QByteArray Rebuild(const QByteArray& aWeb, TWOFFImporter* aImporter = nullptr) {
  TWOFFImporter own;
  TWOFFImporter& importer = aImporter ? *aImporter : own;
  TMemoryStream in(aWeb);
  importer.LoadWOFFFromStream(in);
  TMemoryStream out;
  importer.SaveTTFToStream(out);
  return out.Bytes();
}

// A number in the shortest form that reads back as the same value.
void AppendNumber(std::string& aOut, double aValue) {
  char buffer[32];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, aValue);
  aOut.append(buffer, written.ptr);
}

// What an import gives of a font: per glyph its advance, characters and
// outline (points or components with their placement, and instructions).
QStringList FileDigest(const QString& aPath, QString* aError = nullptr) {
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  try {
    importer.ImportFromFile(aPath);
  } catch (const Exception& e) {
    if (aError) *aError = e.Message();
    return {};
  }
  QMap<int, QStringList> characters;
  for (const auto& c : font.Characters()) characters[c->Glyph()->GlyphIndex()] << QString::number(c->Codepoint(), 16);
  QStringList lines{QStringLiteral("glyphs %1").arg(font.Count())};
  for (int g = 0; g < font.Count(); ++g) {
    TGlyphLayerMaster* layer = font.Items(g)->Layers().DefaultMaster();
    QString line = QStringLiteral("%1 [%2]").arg(g).arg(characters.value(g).join(QLatin1Char(' ')));
    if (!layer) {
      lines << line + QStringLiteral(" no layer");
      continue;
    }
    line += QStringLiteral(" aw %1 ah %2").arg(layer->Metrics().IntValueAW()).arg(layer->Metrics().IntValueAH());
    TOutlineBase& outline = layer->Outline();
    // The points go to one buffer: a chain of QString::arg for each point
    // took most of a large font's check under the sanitizers.
    std::string points;
    for (const TOutlineElement* e : outline.Elements()) {
      if (const TOutlinePath* path = e->AsPath()) {
        points += " |";
        for (const TTrueTypePoint* p : path->Contour()) {
          points += ' ';
          AppendNumber(points, p->Coordinate.X);
          points += ',';
          AppendNumber(points, p->Coordinate.Y);
          if (!p->OnCurve) points += 'o';
        }
      } else if (e->AsComponent()) {
        const TCompositeMember& m = e->AsComponent()->Component();
        points += QStringLiteral(" {%1 %2 %3,%4 %5,%6 %7 %8 %9 %10 r%11 m%12}")
                    .arg(m.GlyphIndexOrg)
                    .arg(m.AreXYValues ? "xy" : "match")
                    .arg(m.offsetX)
                    .arg(m.offsetY)
                    .arg(int(m.Match1))
                    .arg(int(m.Match2))
                    .arg(m.xScale)
                    .arg(m.scale01)
                    .arg(m.scale10)
                    .arg(m.yScale)
                    .arg(m.UseRound ? 1 : 0)
                    .arg(m.UseMetrics ? 1 : 0)
                    .toStdString();
      }
    }
    line += QString::fromLatin1(points.data(), qsizetype(points.size()));
    line += QStringLiteral(" i") + QString::fromLatin1(outline.InstructionStream().Bytes().toHex());
    lines << line;
  }
  return lines;
}

// The first difference of two digests, empty when they agree.
QString FirstLineDifference(const QStringList& aPlain, const QStringList& aWeb) {
  for (qsizetype i = 0; i < std::min(aPlain.size(), aWeb.size()); ++i)
    if (aPlain[i] != aWeb[i])
      return QStringLiteral("plain: %1\nweb:   %2").arg(aPlain[i].left(300), aWeb[i].left(300));
  if (aPlain.size() != aWeb.size()) return QStringLiteral("%1 lines, web %2").arg(aPlain.size()).arg(aWeb.size());
  return {};
}

// The tables of an sfnt by tag.
QMap<QByteArray, QByteArray> TablesOf(const QByteArray& aFont) {
  QMap<QByteArray, QByteArray> result;
  for (const qmtest::SfntTable& t : qmtest::ReadSfntTables(aFont)) result.insert(t.Tag, t.Data);
  return result;
}

QByteArray Brotli(const QByteArray& aData) {
  size_t size = BrotliEncoderMaxCompressedSize(size_t(aData.size())) + 64;
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (!BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, size_t(aData.size()),
                             reinterpret_cast<const uint8_t*>(aData.constData()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    return {};
  out.truncate(qsizetype(size));
  return out;
}

// One table of a hand-made WOFF2 file.
struct Woff2Table {
  QByteArray Tag;
  QByteArray Data;  // as it stands in the compressed block
  int Version = 0;
  int64_t TransformLength = -1;  // written when 0 or more
  int64_t OrigLength = -1;       // -1: the data's size
};

// A WOFF2 file of the tables, their data compressed as one brotli block
// (aBlock replaces the block when given).
QByteArray BuildWoff2(const std::vector<Woff2Table>& aTables, const QByteArray& aBlock = {},
                      uint32_t aFlavor = 0x00010000) {
  QByteArray directory, data;
  int64_t total = 12 + 16 * int64_t(aTables.size());
  for (const Woff2Table& t : aTables) {
    const int index = TableTagIndex(QString::fromLatin1(t.Tag));
    directory.append(char(index | (t.Version << 6)));
    if (index == 63) directory.append(t.Tag);
    const int64_t orig = t.OrigLength >= 0 ? t.OrigLength : t.Data.size();
    PutBase128(directory, uint32_t(orig));
    if (t.TransformLength >= 0) PutBase128(directory, uint32_t(t.TransformLength));
    data.append(t.Data);
    total += (orig + 3) / 4 * 4;
  }
  const QByteArray packed = aBlock.isNull() ? Brotli(data) : aBlock;
  QByteArray out("wOF2");
  Put32(out, aFlavor);
  Put32(out, 0);  // length, set below
  Put16(out, uint16_t(aTables.size()));
  Put16(out, 0);
  Put32(out, uint32_t(std::min<int64_t>(total, 0xFFFFFFFF)));
  Put32(out, uint32_t(packed.size()));
  Put16(out, 1);
  Put16(out, 0);
  for (int i = 0; i < 5; ++i) Put32(out, 0);
  out.append(directory);
  out.append(packed);
  while (out.size() % 4) out.append('\0');
  const QByteArray length = [&] {
    QByteArray b;
    Put32(b, uint32_t(out.size()));
    return b;
  }();
  out.replace(8, 4, length);
  return out;
}

// The streams of a transformed glyf table, filled by the tests.
struct GlyfStreams {
  uint16_t NumGlyphs = 0;
  uint16_t IndexFormat = 0;
  QByteArray Contours, Points, Flags, Glyphs, Composites, Bitmap, Boxes, Instructions;
  QByteArray Bytes() const {
    QByteArray out;
    Put32(out, 0);
    Put16(out, NumGlyphs);
    Put16(out, IndexFormat);
    QByteArray bitmap = Bitmap;
    const QByteArray* all[] = {&Contours, &Points, &Flags, &Glyphs, &Composites, &bitmap, &Boxes, &Instructions};
    bitmap.resize(4 * ((NumGlyphs + 31) / 32), '\0');
    for (const QByteArray* s : {&Contours, &Points, &Flags, &Glyphs, &Composites}) Put32(out, uint32_t(s->size()));
    Put32(out, uint32_t(bitmap.size() + Boxes.size()));
    Put32(out, uint32_t(Instructions.size()));
    for (const QByteArray* s : all) out.append(*s);
    return out;
  }
};

// A font of the mini builder's tables with glyf and loca replaced by the
// transformed streams (maxp keeps the builder's glyph count).
QByteArray Woff2WithGlyf(const GlyfStreams& aStreams, int aGlyphs) {
  std::vector<qmtest::MiniGlyph> glyphs(size_t(std::max(aGlyphs, 1)));
  for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i].Name = QStringLiteral("g%1").arg(i);
  std::vector<Woff2Table> tables;
  for (const qmtest::SfntTable& t : qmtest::MiniFontTables(glyphs)) {
    if (t.Tag == "glyf") {
      tables.push_back({"glyf", aStreams.Bytes(), 0, aStreams.Bytes().size(), 0});
    } else if (t.Tag == "loca") {
      tables.push_back({"loca", {}, 0, 0, 4 * (aGlyphs + 1)});
    } else {
      QByteArray data = t.Data;
      if (t.Tag == "head") {
        data[50] = 0;
        data[51] = char(aStreams.IndexFormat);
        data[17] = char(uint8_t(data[17]) | 0x02);  // outlines stay where their points are
      }
      tables.push_back({t.Tag, data});
    }
  }
  return BuildWoff2(tables);
}

// One contour per glyph whose points come from (flag, data bytes) pairs.
GlyfStreams SimpleGlyphs(const std::vector<std::vector<std::pair<uint8_t, QByteArray>>>& aGlyphs) {
  GlyfStreams s;
  s.NumGlyphs = uint16_t(aGlyphs.size());
  for (const auto& points : aGlyphs) {
    Put16(s.Contours, points.empty() ? 0 : 1);
    if (points.empty()) continue;
    TMemoryStream count;
    Write255UInt16(count, uint16_t(points.size()));
    s.Points.append(count.Bytes());
    for (const auto& [flag, data] : points) {
      s.Flags.append(char(flag));
      s.Glyphs.append(data);
    }
    s.Glyphs.append('\0');  // no instructions
  }
  return s;
}

// The points of a glyph after an import of the bytes.
QString PointsOf(const QByteArray& aFont, int aGlyph, QString* aError = nullptr) {
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  try {
    TMemoryStream stream(aFont);
    importer.ImportFromStream(stream);
  } catch (const Exception& e) {
    if (aError) *aError = e.Message();
    return {};
  }
  if (aGlyph >= font.Count()) return QStringLiteral("no glyph");
  QStringList points;
  for (const TOutlineElement* e : font.Items(aGlyph)->Layers().DefaultMaster()->Outline().Elements())
    if (const TOutlinePath* path = e->AsPath())
      for (const TTrueTypePoint* p : path->Contour())
        points << QStringLiteral("%1,%2%3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? "" : "o");
  return points.join(QLatin1Char(' '));
}

QString RebuildError(const QByteArray& aWeb, TWOFFImporter* aImporter = nullptr) {
  try {
    Rebuild(aWeb, aImporter);
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(no error)");
}

}  // namespace

// ---------------------------------------------------------------------------
// The fixtures: standard writers' output and one damaged field each

TEST(WOFFImport, DamagedFieldsStopTheLoadWithTheirMessage) {
  struct Case {
    const char* File;
    const char* Message;  // the whole message, or its start when it ends in "..."
  };
  const Case cases[] = {
      {"woff1_longer.woff", "Compressed size does not match decompressed size: glyf"},
      {"woff1_shorter.woff", "Compressed size does not match decompressed size: glyf"},
      {"woff1_comp_above_orig.woff", "Compressed size does not match decompressed size: name"},
      {"woff1_past_end.woff", "Table post: its 46 bytes at offset 65536 pass the end of the file (1584 bytes)"},
      {"woff1_total_too_small.woff", "Table name: the tables need 1464 bytes, more than the 1412 bytes the header declares"},
      {"woff1_zlib_cut.woff", "Table glyf: its zlib data ends early"},
      {"woff2_glyf_only.woff2", "Invalid transformed table combination"},
      {"woff2_hmtx_reserved.woff2", "Invalid transformed hmtx table: reserved flags 0x4 are set"},
      {"woff2_hmtx_no_flags.woff2", "Invalid transformed hmtx table: it stores every side bearing (flags 0)"},
      {"woff2_hmtx_short.woff2", "Invalid transformed hmtx table: 5 bytes, 7 needed for 6 glyphs"},
      {"woff2_hmtx_plain_glyf.woff2", "Invalid transformed hmtx table: its side bearings need a transformed glyf "
                                      "table"},
      {"woff2_composite_no_box.woff2", "Bounding Box required for composite glyphs"},
      {"woff2_contours_minus2.woff2", "Invalid nContour value"},
      {"woff2_block_longer.woff2", "Compressed size does not match decompressed size: post"},
      {"woff2_block_shorter.woff2", "Compressed size does not match decompressed size: post"},
      {"woff2_collection.woff2", "WOFF2 collections not supported"},
      {"base.ttf", "Not a valid WOFF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const QByteArray file = ReadFile(Woff(QString::fromLatin1(c.File)));
    ASSERT_FALSE(file.isEmpty());
    QString expected = QString::fromLatin1(c.Message);
    const QString message = RebuildError(file);
    if (expected.endsWith(QLatin1String("...")))
      EXPECT_TRUE(message.startsWith(expected.chopped(3))) << message.toStdString();
    else
      EXPECT_EQ(message, expected);
    if (QString::fromLatin1(c.File).endsWith(QLatin1String(".ttf"))) continue;
    // The import road gives the same text as its own font exception.
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    try {
      importer.ImportFromFile(Woff(QString::fromLatin1(c.File)));
      ADD_FAILURE() << "the import accepted the file";
    } catch (const FontException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(WOFFImport, StandardFilesOpenLikeTheirFont) {
  const QStringList plain = FileDigest(Woff(QStringLiteral("base.ttf")));
  ASSERT_EQ(plain.size(), 7);  // the count line and six glyphs
  for (const char* name : {"woff1_stored.woff", "woff1_zlib.woff", "woff2_fonttools.woff2", "woff2_null_transform.woff2"}) {
    SCOPED_TRACE(name);
    QString error;
    const QStringList web = FileDigest(Woff(QString::fromLatin1(name)), &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(FirstLineDifference(plain, web), QString());
  }
}

// A transformed hmtx takes the side bearings its flags leave out from the
// glyphs' xMin: every one, the monospaced ones only, the proportional ones
// only. fontTools decodes each file to the same tables.
TEST(WOFFImport, TransformedHmtxIsRebuiltAsFontToolsDecodesIt) {
  if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "python3 is missing";
  for (const char* name : {"woff2_hmtx.woff2", "woff2_hmtx_lsb.woff2", "woff2_hmtx_mono_lsb.woff2"}) {
    SCOPED_TRACE(name);
    const QString web = Woff(QString::fromLatin1(name));
    QByteArray sfnt;
    try {
      sfnt = Rebuild(ReadFile(web));
    } catch (const Exception& e) {
      FAIL() << e.Message().toStdString();
    }
    const QString rebuilt = qmtest::OutputPath(QString::fromLatin1(name) + QStringLiteral(".ttf"));
    WriteFile(rebuilt, sfnt);
    QString output;
    ASSERT_EQ(RunProgram(kPython, {qmtest::FixturePath(QStringLiteral("woff2_oracle.py")), web, rebuilt}, &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), QStringLiteral("OK"));
    // The import road opens it too.
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    EXPECT_NO_THROW(importer.ImportFromFile(web));
    EXPECT_EQ(font.Count(), 6);
  }
}

TEST(WOFFImport, RebuiltSfntKeepsFlavorOrderAndChecksums) {
  const QByteArray base = ReadFile(Woff(QStringLiteral("base.ttf")));
  const std::vector<qmtest::SfntTable> original = qmtest::ReadSfntTables(base);
  struct Case {
    const char* File;
    bool Zlib;
    bool Checksums;  // WOFF 1.0 keeps them, WOFF2 has none
  };
  for (const Case& c : {Case{"woff1_stored.woff", false, true}, Case{"woff1_zlib.woff", true, true},
                        Case{"woff2_null_transform.woff2", true, false}}) {
    SCOPED_TRACE(c.File);
    TWOFFImporter importer;
    const QByteArray sfnt = Rebuild(ReadFile(Woff(QString::fromLatin1(c.File))), &importer);
    EXPECT_EQ(sfnt.left(4), base.left(4));
    EXPECT_EQ(c.Zlib, importer.DecompressedBytes() > 0);
    const std::vector<qmtest::SfntTable> rebuilt = qmtest::ReadSfntTables(sfnt);
    ASSERT_EQ(rebuilt.size(), original.size());
    for (size_t i = 0; i < rebuilt.size(); ++i) {
      EXPECT_EQ(rebuilt[i].Tag, original[i].Tag);
      // A WOFF2 writer marks head as transformed (flags bit 11) and changes its checksum adjustment.
      if (!c.Checksums && rebuilt[i].Tag == "head") continue;
      EXPECT_EQ(rebuilt[i].Data, original[i].Data) << rebuilt[i].Tag.constData();
      EXPECT_EQ(Be32(sfnt, 12 + 16 * qsizetype(i) + 4), c.Checksums ? Be32(base, 12 + 16 * qsizetype(i) + 4) : 0u);
      EXPECT_EQ(Be32(sfnt, 12 + 16 * qsizetype(i) + 8) % 4, 0u);
    }
  }
}

TEST(WOFFImport, RebuiltLocaHasAFourByteAlignedOffsetPerGlyph) {
  const QByteArray sfnt = Rebuild(ReadFile(Woff(QStringLiteral("woff2_fonttools.woff2"))));
  const QMap<QByteArray, QByteArray> tables = TablesOf(sfnt);
  const QByteArray loca = tables.value("loca");
  const bool shortLoca = Be16(tables.value("head"), 50) == 0;
  const int size = shortLoca ? 2 : 4;
  ASSERT_EQ(loca.size(), 7 * size);  // six glyphs
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 7; ++i) offsets.push_back(shortLoca ? 2u * Be16(loca, 2 * i) : Be32(loca, 4 * i));
  for (uint32_t o : offsets) EXPECT_EQ(o % 4, 0u);
  EXPECT_EQ(offsets[1], offsets[2]);  // the empty space glyph
  EXPECT_EQ(offsets.back(), uint32_t(tables.value("glyf").size()));
}

// ---------------------------------------------------------------------------
// The transformed glyf table, from streams made here

TEST(WOFF2Glyf, TripletsMoveFromThePreviousPoint) {
  // Flag 0 with byte 5: 5 below, on-curve; flag 0x8A with byte 5: 5 to the
  // left, off-curve; then the other classes of the triplet table.
  const GlyfStreams streams = SimpleGlyphs({{
      {0x00, qmtest::Bytes({5})},
      {0x8A, qmtest::Bytes({5})},
      {0x01, qmtest::Bytes({3})},        // y +3
      {0x0B + 2, qmtest::Bytes({4})},    // x + (256 + 4)
      {20 + 3, qmtest::Bytes({0x21})},   // x +(1+2), y +(1+1)
      {84 + 0, qmtest::Bytes({9, 7})},   // x -(1+9), y -(1+7)
      {120 + 1, qmtest::Bytes({0x12, 0x34, 0x56})},  // x +0x123, y -0x456
      {124 + 2, qmtest::Bytes({0x01, 0x00, 0x02, 0x00})},  // x -256, y +512
  }});
  QString error;
  const QString points = PointsOf(Woff2WithGlyf(streams, 1), 0, &error);
  EXPECT_EQ(error, QString());
  EXPECT_EQ(points, QStringLiteral("0,-5 -5,-5o -5,-2 255,-2 258,0 248,-8 539,-1118 283,-606"));
}

TEST(WOFF2Glyf, CompositesAndInstructionsComeFromTheirStreams) {
  GlyfStreams s = SimpleGlyphs({{{0x14, qmtest::Bytes({7})}, {0x00, qmtest::Bytes({9})}}, {}});
  // Glyph 0's instructions: two bytes.
  s.Glyphs.chop(1);
  s.Glyphs.append(char(2));
  s.Instructions.append(qmtest::Bytes({0xB0, 0x01}));
  // Glyph 1: three members of glyph 0: moved by (-3, 300); placed by
  // matching its point 0 to point 1 of the composite so far; moved by (10, 20)
  // and scaled 0.5, with one instruction after the last.
  s.Contours = qmtest::Bytes({0x00, 0x01, 0xFF, 0xFF});
  s.NumGlyphs = 2;
  s.Composites = qmtest::Bytes({0x00, 0x23, 0, 0, 0xFF, 0xFD, 0x01, 0x2C,   // words, xy, more
                                0x00, 0x20, 0, 0, 1, 0,                       // point numbers, more
                                0x01, 0x0A, 0, 0, 10, 20, 0x20, 0x00});       // xy, scale, instructions
  s.Glyphs.append(char(1));
  s.Instructions.append(char(0x2F));
  s.Bitmap = qmtest::Bytes({0x40});
  for (int v : {-10, 0, 200, 400}) Put16(s.Boxes, uint16_t(v));
  s.IndexFormat = 1;
  const QByteArray web = Woff2WithGlyf(s, 2);
  const QByteArray sfnt = Rebuild(web);
  const QMap<QByteArray, QByteArray> tables = TablesOf(sfnt);
  const QByteArray glyf = tables.value("glyf");
  const QByteArray loca = tables.value("loca");
  ASSERT_EQ(loca.size(), 12);
  const QByteArray composite = glyf.mid(Be32(loca, 4), Be32(loca, 8) - Be32(loca, 4));
  // The box comes from the bounding-box stream, the members keep their
  // placement (the matched one its point numbers), the instruction follows.
  EXPECT_EQ(composite.left(10), qmtest::Bytes({0xFF, 0xFF, 0xFF, 0xF6, 0, 0, 0, 200, 1, 144}));
  EXPECT_EQ(composite.mid(10, 25), qmtest::Bytes({0x00, 0x23, 0, 0, 0xFF, 0xFD, 0x01, 0x2C, 0x00, 0x20, 0, 0, 1, 0,
                                                  0x01, 0x0A, 0, 0, 10, 20, 0x20, 0x00, 0x00, 0x01, 0x2F}));
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  TMemoryStream stream(web);
  importer.ImportFromStream(stream);
  ASSERT_EQ(font.Count(), 2);
  TOutlineBase& simple = font.Items(0)->Layers().DefaultMaster()->Outline();
  EXPECT_EQ(simple.InstructionStream().Bytes(), qmtest::Bytes({0xB0, 0x01}));
  TOutlineBase& outline = font.Items(1)->Layers().DefaultMaster()->Outline();
  ASSERT_EQ(outline.Elements().Count(), 3);
  struct Placement {
    double X, Y, Scale;
  };
  // Glyph 0's points are (-1, -8) and (-1, -17): the second member's point 0
  // lands on the first member's point 1, (-4, 283).
  const Placement expected[] = {{-3, 300, 1}, {-3, 291, 1}, {10, 20, 0.5}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TCompositeMember& m = outline.Elements().Items(i)->AsComponent()->Component();
    EXPECT_EQ(m.GlyphIndexOrg, 0);
    EXPECT_EQ(m.offsetX, expected[i].X);
    EXPECT_EQ(m.offsetY, expected[i].Y);
    EXPECT_EQ(m.xScale, expected[i].Scale);
    EXPECT_EQ(m.yScale, expected[i].Scale);
  }
  EXPECT_EQ(outline.InstructionStream().Bytes(), qmtest::Bytes({0x2F}));
}

// Every stream of the transform ends where it ends: a read past it is an
// error naming the stream and the glyph, never a zero.
TEST(WOFF2Glyf, StreamsThatEndEarlyAreErrors) {
  const auto valid = [] {
    GlyfStreams s = SimpleGlyphs({{{0x14, qmtest::Bytes({7})}, {0x00, qmtest::Bytes({9})}}, {}});
    s.Glyphs.chop(1);
    s.Glyphs.append(char(1));
    s.Instructions.append(char(0xB0));
    s.Contours = qmtest::Bytes({0x00, 0x01, 0xFF, 0xFF});
    s.NumGlyphs = 2;
    Put16(s.Composites, 0x0002 | 0x0100);
    Put16(s.Composites, 0);
    s.Composites.append(qmtest::Bytes({5, 6}));
    s.Glyphs.append(char(1));
    s.Instructions.append(char(0x2F));
    s.Bitmap = qmtest::Bytes({0x40});
    for (int v : {0, 0, 10, 10}) Put16(s.Boxes, uint16_t(v));
    return s;
  };
  ASSERT_EQ(RebuildError(Woff2WithGlyf(valid(), 2)), QStringLiteral("(no error)"));
  struct Case {
    QByteArray GlyfStreams::*Stream;
    const char* Expected;
  };
  const Case cases[] = {
      {&GlyfStreams::Contours, "Glyph 0: 2 glyphs' contour counts need 4 bytes, but the contour count stream"},
      {&GlyfStreams::Points, "Glyph 0: 1 contours' point counts need 1 bytes, but the point count stream"},
      {&GlyfStreams::Flags, "Glyph 0: 2 points' flags need 2 bytes, but the flag stream"},
      {&GlyfStreams::Glyphs, "Glyph 1: the glyph stream of the transformed glyf table ends at byte 3, 1 more needed"},
      {&GlyfStreams::Composites, "Glyph 1: the composite stream of the transformed glyf table ends at byte 5"},
      {&GlyfStreams::Boxes, "Glyph 1: the bounding box stream of the transformed glyf table ends at byte 11"},
      {&GlyfStreams::Instructions, "Glyph 1: the instruction stream of the transformed glyf table ends at byte 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    GlyfStreams s = valid();
    (s.*c.Stream).chop(1);
    const QString message = RebuildError(Woff2WithGlyf(s, 2));
    EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.Expected))) << message.toStdString();
  }
  // A stream size past the table's end.
  GlyfStreams s = valid();
  QByteArray bytes = s.Bytes();
  bytes[8 + 4 * 4 + 3] = char(0x7F);  // the composite stream's size
  const QByteArray web = BuildWoff2({{"glyf", bytes, 0, bytes.size(), 0}, {"loca", {}, 0, 0, 12}});
  EXPECT_EQ(RebuildError(web),
            QStringLiteral("Substream offset is out of range: the composite stream of the transformed glyf table"));
}

// Counts the streams cannot hold are refused before anything is made for them.
TEST(WOFF2Glyf, CountsAreCheckedAgainstTheirStreams) {
  struct Case {
    const char* Name;
    GlyfStreams Streams;
    const char* Expected;
  };
  GlyfStreams glyphs;
  glyphs.NumGlyphs = 0xFFFF;
  glyphs.Contours = qmtest::Bytes({0, 0});
  GlyfStreams contours = SimpleGlyphs({{{0x00, qmtest::Bytes({1})}}});
  contours.Contours = qmtest::Bytes({0x7F, 0xFF});
  GlyfStreams points = SimpleGlyphs({{{0x00, qmtest::Bytes({1})}}});
  points.Points = qmtest::Bytes({253, 0xFF, 0xFF});
  GlyfStreams many = SimpleGlyphs({{{0x00, qmtest::Bytes({1})}}});
  many.Contours = qmtest::Bytes({0, 2});
  many.Points = qmtest::Bytes({253, 0xFF, 0xFF, 253, 0xFF, 0xFF});
  const Case cases[] = {
      {"glyphs", glyphs, "Glyph 0: 65535 glyphs' contour counts need 131070 bytes, but the contour count stream"},
      {"contours", contours, "Glyph 0: 32767 contours' point counts need 32767 bytes, but the point count stream"},
      {"points", points, "Glyph 0: 65535 points' flags need 65535 bytes, but the flag stream"},
      {"two full contours", many, "Glyph 0: its 131070 points pass the 65535 a glyph record holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString message = RebuildError(Woff2WithGlyf(c.Streams, 1));
    EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.Expected))) << message.toStdString();
  }
}

// Rebuilt glyphs that no longer fit a short loca get a long one, and head says so.
TEST(WOFF2Glyf, GlyphsPastTheShortLocaRangeGetALongLoca) {
  for (const int pointsPerGlyph : {100, 25000}) {
    SCOPED_TRACE(pointsPerGlyph);
    std::vector<std::vector<std::pair<uint8_t, QByteArray>>> glyphs(3);
    for (auto& g : glyphs)
      for (int p = 0; p < pointsPerGlyph; ++p) g.push_back({uint8_t(20 + (p % 4)), qmtest::Bytes({0x11})});
    GlyfStreams s = SimpleGlyphs(glyphs);
    s.IndexFormat = 0;
    const QByteArray web = Woff2WithGlyf(s, 3);
    const QMap<QByteArray, QByteArray> tables = TablesOf(Rebuild(web));
    const int64_t glyfSize = tables.value("glyf").size();
    const bool longLoca = glyfSize > 0x1FFFE;
    EXPECT_EQ(longLoca, pointsPerGlyph == 25000) << glyfSize;
    EXPECT_EQ(Be16(tables.value("head"), 50), longLoca ? 1 : 0);
    const QByteArray loca = tables.value("loca");
    ASSERT_EQ(loca.size(), longLoca ? 16 : 8);
    EXPECT_EQ(longLoca ? int64_t(Be32(loca, 12)) : 2 * int64_t(Be16(loca, 6)), glyfSize);
    QString error;
    const QString points = PointsOf(web, 2, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(points.count(QLatin1Char(' ')) + 1, pointsPerGlyph);
  }
}

// ---------------------------------------------------------------------------
// Bombs: the bytes produced stay within what the file declares

TEST(WOFFBombs, DecompressionStopsAtTheDeclaredSize) {
  // A 1 KiB WOFF file whose table declares 1 GiB: refused before anything is inflated.
  {
    QByteArray file("wOFF");
    Put32(file, 0x00010000);
    Put32(file, 1024);
    Put16(file, 1);
    Put16(file, 0);
    Put32(file, 0x40000100);  // totalSfntSize
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    file.append("glyf");
    Put32(file, 64);
    Put32(file, 1024 - 64);
    Put32(file, 0x40000000);
    Put32(file, 0);
    file.resize(1024, char(0x78));
    TWOFFImporter importer;
    TMemoryStream in(file);
    EXPECT_THROW(importer.LoadWOFFFromStream(in), EWOFFException);
    EXPECT_EQ(importer.DecompressedBytes(), 0);
  }
  // A table that declares 1 KiB but whose zlib data inflates to 1 GiB: zlib
  // stops one byte past the declared size.
  {
    QByteArray packed;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (int i = 0; i < 1024; ++i) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
      z.avail_in = uInt(zeros.size());
      const int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = uInt(chunk.size());
        deflate(&z, flush);
        packed.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
      } while (z.avail_out == 0);
    }
    EXPECT_EQ(z.total_in, uLong(1) << 30);
    deflateEnd(&z);
    QByteArray file("wOFF");
    Put32(file, 0x00010000);
    Put32(file, uint32_t(64 + packed.size()));
    Put16(file, 1);
    Put16(file, 0);
    Put32(file, 12 + 16 + 1024);
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    file.append("glyf");
    Put32(file, 64);
    Put32(file, uint32_t(packed.size()));
    Put32(file, 1024);
    Put32(file, 0);
    file.append(packed);
    TWOFFImporter importer;
    TMemoryStream in(file);
    try {
      importer.LoadWOFFFromStream(in);
      ADD_FAILURE() << "the bomb was accepted";
    } catch (const EWOFFException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Compressed size does not match decompressed size: glyf"));
    }
    EXPECT_LE(importer.DecompressedBytes(), 1025);
  }
  // A WOFF2 file whose tables declare 1 MiB in all, with a brotli block of
  // 4 GiB: brotli stops at 1 MiB.
  {
    const QByteArray block = ReadFile(Woff(QStringLiteral("brotli_4gib.bin")));
    ASSERT_FALSE(block.isEmpty());
    const QByteArray web =
        BuildWoff2({{"head", QByteArray(54, '\0'), 0, -1, 54}, {"zzzz", {}, 0, -1, (1 << 20) - 54}}, block);
    TWOFFImporter importer;
    TMemoryStream in(web);
    try {
      importer.LoadWOFFFromStream(in);
      ADD_FAILURE() << "the bomb was accepted";
    } catch (const EWOFFException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Compressed size does not match decompressed size: zzzz"));
    }
    EXPECT_LE(importer.DecompressedBytes(), 1 << 20);
  }
  // Declared sizes past the global cap are refused before brotli runs.
  {
    const QByteArray web = BuildWoff2({{"zzzz", {}, 0, -1, int64_t(1) << 30}}, QByteArray("\x3b", 1));
    TWOFFImporter importer;
    EXPECT_TRUE(RebuildError(web, &importer).contains(QLatin1String("more than")));
    EXPECT_EQ(importer.DecompressedBytes(), 0);
  }
}

// ---------------------------------------------------------------------------
// Real fonts through the standard writers

namespace {

// Opens a font, its fontTools WOFF 1.0 forms (compressed and stored) and its
// woff2_compress form, and compares them; the rebuilt WOFF2 sfnt must pass
// ots-sanitize and agree with woff2_decompress's outside glyf and loca.
void CheckWebFontsOf(const QString& aPath) {
  SCOPED_TRACE(aPath.toStdString());
  const QString compress = InstalledTool("woff2_compress"), decompress = InstalledTool("woff2_decompress"),
                ots = InstalledTool("ots-sanitize");
  if (compress.isEmpty() || decompress.isEmpty() || ots.isEmpty())
    GTEST_SKIP() << "woff2_compress, woff2_decompress or ots-sanitize is not installed";
  if (!QFileInfo::exists(kPython)) GTEST_SKIP() << "no python3";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("font.") + QFileInfo(aPath).suffix());
  ASSERT_TRUE(QFile::copy(aPath, copy));
  QString error;
  const QStringList plain = FileDigest(aPath, &error);
  ASSERT_FALSE(plain.isEmpty()) << error.toStdString();
  QString output;
  for (const char* form : {"zlib", "stored"}) {
    SCOPED_TRACE(form);
    const QString woff = dir.filePath(QStringLiteral("font.%1.woff").arg(QLatin1String(form)));
    ASSERT_EQ(RunProgram(kPython, {qmtest::FixturePath(QStringLiteral("write_webfont.py")), aPath, woff,
                                   QString::fromLatin1(form)},
                         &output),
              0)
        << output.toStdString();
    const QStringList web = FileDigest(woff, &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(FirstLineDifference(plain, web), QString());
  }
  ASSERT_EQ(RunProgram(compress, {copy}, &output), 0) << output.toStdString();
  const QString woff2 = dir.filePath(QStringLiteral("font.woff2"));
  const QStringList web = FileDigest(woff2, &error);
  EXPECT_EQ(error, QString());
  EXPECT_EQ(FirstLineDifference(plain, web), QString());

  const QByteArray sfnt = Rebuild(ReadFile(woff2));
  const QString rebuilt = dir.filePath(QStringLiteral("rebuilt.ttf"));
  WriteFile(rebuilt, sfnt);
  EXPECT_EQ(RunProgram(ots, {rebuilt, dir.filePath(QStringLiteral("sanitized.ttf"))}, &output), 0)
      << output.toStdString();
  QFile::remove(copy);
  ASSERT_EQ(RunProgram(decompress, {woff2}, &output), 0) << output.toStdString();
  const QMap<QByteArray, QByteArray> ours = TablesOf(sfnt);
  const QMap<QByteArray, QByteArray> theirs = TablesOf(ReadFile(dir.filePath(QStringLiteral("font.ttf"))));
  EXPECT_EQ(ours.keys(), theirs.keys());
  for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
    if (it.key() == "glyf" || it.key() == "loca") continue;
    QByteArray a = ours.value(it.key()), b = it.value();
    if (it.key() == "head" && a.size() >= 54 && b.size() >= 54) {
      for (QByteArray* h : {&a, &b}) {
        h->replace(8, 4, QByteArray(4, '\0'));
        h->replace(50, 2, QByteArray(2, '\0'));
      }
    }
    EXPECT_EQ(a, b) << "table " << it.key().constData();
  }
}

}  // namespace

class RepresentativeWebFont : public ::testing::TestWithParam<const char*> {};

TEST_P(RepresentativeWebFont, OpensLikeThePlainFont) {
  const QString path = QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "not installed";
  CheckWebFontsOf(path);
}

// One font per script and outline kind, the largest of each package included.
INSTANTIATE_TEST_SUITE_P(RealFonts, RepresentativeWebFont,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansSignWriting-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf",
                                           "/usr/share/fonts/truetype/charis/CharisSIL-BoldItalic.ttf",
                                           "/usr/share/fonts/truetype/awami/AwamiNastaliq-Regular.ttf"),
                         qmtest::FontFileTestName);

// Every font of the packages above; run with QM_FONT_SWEEP=1 (it takes long).
TEST(WebFontImportSweep, EveryInstalledFont) {
  if (qEnvironmentVariableIsEmpty("QM_FONT_SWEEP")) GTEST_SKIP() << "set QM_FONT_SWEEP=1 to run";
  const QStringList fonts = qmtest::InstalledFontFiles();
  int failures = 0;
  for (const QString& path : fonts) {
    const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    CheckWebFontsOf(path);
    const int after = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    if (after != before) {
      ++failures;
      std::printf("web font sweep: %s failed\n", qPrintable(path));
    }
  }
  std::printf("web font sweep: %lld fonts, %d with failures\n", static_cast<long long>(fonts.size()), failures);
}
