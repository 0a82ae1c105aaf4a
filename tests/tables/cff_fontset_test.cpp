/*
 * Tests reading and writing of CFF font sets, with tables built byte by byte and with fixture
 * fonts whose expected values lie in text files. Dict and Index make the parts, BuildCFF joins
 * them into a table with correct offsets, and LoadFontSet or LoadError gives the loaded font or
 * the message of the failure. The writing tests fill an entry, save its charset, Top DICT or
 * Private DICT and compare the bytes. Strings that are not standard get their numbers in order of
 * first use, so the order of the save calls matters there.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <functional>

#include "tables/cff.fontset.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// DICT bytes from "18 r1.5 L300 o18 e30": integers in their shortest form,
// rN reals, LN integers in the 5-byte form (so offsets keep their size),
// oN one-byte operators, eN escaped operators.
QByteArray Dict(const QString& aText) {
  TMemoryStream s;
  // A token with # writes one raw hexadecimal byte. Whatever has none of these prefixes goes
  // through toInt, so a minus sign works and a misspelt token becomes 0.
  for (const QString& t : aText.split(' ', Qt::SkipEmptyParts)) {
    const QString rest = t.mid(1);
    if (t[0] == 'r') CFFWriteDictReal(s, rest.toDouble());
    else if (t[0] == 'L') { WriteUInt8(s, 29); WriteInt32BE(s, rest.toInt()); }
    else if (t[0] == 'o') WriteUInt8(s, uint8_t(rest.toInt()));
    else if (t[0] == 'e') { WriteUInt8(s, 12); WriteUInt8(s, uint8_t(rest.toInt())); }
    else if (t[0] == '#') WriteUInt8(s, uint8_t(rest.toInt(nullptr, 16)));
    else CFFWriteDictInteger(s, t.toInt());
  }
  return s.Bytes();
}

// An INDEX without items is its two-byte count and nothing more; the offsets that the tests expect
// rely on this.
QByteArray Index(const QVector<QByteArray>& aItems) {
  TCFFIndex index;
  for (const QByteArray& item : aItems) index.Add(item);
  TMemoryStream s;
  index.SaveToStream(s);
  return s.Bytes();
}

// A whole CFF table: header, Name INDEX, Top DICT INDEX, String INDEX, an
// empty Global Subr INDEX, then aBlocks; aTopDict gets the blocks' offsets.
QByteArray BuildCFF(const QVector<QByteArray>& aBlocks, const std::function<QString(const QVector<int>&)>& aTopDict,
                    const QStringList& aStrings = {}, int aNames = 1, int aTops = 1,
                    const QByteArray& aHeader = Bytes({1, 0, 4, 4})) {
  QVector<QByteArray> strings;
  for (const QString& s : aStrings) strings << s.toLatin1();
  QVector<QByteArray> names;
  for (int i = 0; i < aNames; ++i) names << QByteArray("Font") + QByteArray::number(i);
  // Each Top DICT gets the same text, so aTopDict runs once for each of them in both passes, the
  // last time with the final offsets.
  auto assemble = [&](const QVector<int>& aOffsets) {
    QVector<QByteArray> tops;
    for (int i = 0; i < aTops; ++i) tops << Dict(aTopDict(aOffsets));
    return aHeader + Index(names) + Index(tops) + Index(strings) + Index({});
  };
  // The first pass uses zeros just to measure what stands before the blocks. The sizes hold in the
  // second pass only if aTopDict writes its offsets with L; in the shortest form a larger offset
  // would take more bytes and push the blocks away from their places.
  QVector<int> offsets(aBlocks.size(), 0);
  int at = int(assemble(offsets).size());
  for (int i = 0; i < aBlocks.size(); ++i) {
    offsets[i] = at;
    at += int(aBlocks[i].size());
  }
  QByteArray result = assemble(offsets);
  for (const QByteArray& b : aBlocks) result += b;
  return result;
}

// Gives the message of an Exception raised while loading; an exception of another type passes
// through to the test.
QString LoadError(const QByteArray& aTable) {
  TCFFFont font;
  TMemoryStream s(aTable);
  try {
    font.LoadFromStream(s);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

std::unique_ptr<TCFFFont> LoadFontSet(const QByteArray& aTable, int aUnitsPerEm = 1000) {
  auto font = std::make_unique<TCFFFont>();
  // Set before loading, so that the value is in place when the Top DICT and its font matrix are
  // read.
  font->UnitsPerEm = aUnitsPerEm;
  TMemoryStream s(aTable);
  font->LoadFromStream(s);
  return font;
}

// Charstrings of three glyphs.
QByteArray ThreeCharStrings() {
  // Byte 14 is endchar, so the three glyphs are valid but empty.
  return Index({QByteArray(1, char(14)), QByteArray(1, char(14)), QByteArray(1, char(14))});
}

QByteArray TableFromFont(const QString& aPath, const char* aTag) {
  QFile f(aPath);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aPath.toStdString();
  const QByteArray font = f.readAll();
  TMemoryStream s(font);
  // The font file has its table count at byte 4 and its 16-byte table records from byte 12 on. A
  // record holds tag, checksum, offset and length in this order.
  s.SetPosition(4);
  const int tables = ReadUInt16BE(s);
  for (int i = 0; i < tables; ++i) {
    s.SetPosition(12 + 16 * i);
    QByteArray tag(4, 0);
    s.ReadBuffer(tag.data(), 4);
    // The checksum is read only to get past it.
    ReadUInt32BE(s);
    const uint32_t offset = ReadUInt32BE(s);
    const uint32_t length = ReadUInt32BE(s);
    if (tag == aTag) return font.mid(int(offset), int(length));
  }
  // A missing table gives an empty array, which the fixture tests check before they load it.
  return {};
}

}  // namespace

TEST(CFFFontSet, FixtureFontEqualsFontTools) {
  const QByteArray table = TableFromFont(qmtest::FixturePath("cff/small.otf"), "CFF ");
  ASSERT_FALSE(table.isEmpty());
  auto font = LoadFontSet(table);
  ASSERT_EQ(font->Count(), 1);
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_EQ(e.Name, "QuillmarkCFFTest");

  QFile f(qmtest::FixturePath("cff/small_outlines.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&f);
  // The n-th G line describes glyph n, so the file has to list the glyphs in font order. A G line
  // has the name and the number of contours; each contour then has a header line with its point
  // count and one line of x, y and an on-curve flag for each point.
  int glyph = 0;
  int glyphsChecked = 0;
  while (!in.atEnd()) {
    const QStringList t = in.readLine().split(' ');
    if (t[0] == "G") {
      SCOPED_TRACE(t[1].toStdString());
      EXPECT_EQ(e.GetGlyphName(glyph), t[1]);
      const TCFFGlyphOutline outline = e.GetGlyphOutline(glyph);
      // A wrong count ends the test at once, because the reads below would otherwise get out of
      // step with the lines of the file.
      ASSERT_EQ(outline.Contours.size(), t[2].toInt());
      for (const TCFFContour& c : outline.Contours) {
        const QStringList header = in.readLine().split(' ');
        ASSERT_EQ(c.size(), header[1].toInt());
        for (const TCFFPoint& p : c) {
          const QStringList pt = in.readLine().split(' ');
          EXPECT_NEAR(p.X, pt[0].toDouble(), 1e-9);
          EXPECT_NEAR(p.Y, pt[1].toDouble(), 1e-9);
          EXPECT_EQ(p.OnCurve, pt[2] == "1");
        }
      }
      ++glyph;
      ++glyphsChecked;
    } else if (t[0] == "P") {
      QVector<double> values;
      for (int i = 2; i < t.size(); ++i) values << t[i].toDouble();
      // The zones are whole numbers while the file is read as doubles, so they are converted for
      // the comparison.
      auto ints = [](const QVector<int32_t>& v) { return QVector<double>(v.begin(), v.end()); };
      const QString& key = t[1];
      // A key without a branch fails the test, so a value added to the file can't go unchecked.
      if (key == "BlueValues") EXPECT_EQ(ints(e.BlueValues), values);
      else if (key == "OtherBlues") EXPECT_EQ(ints(e.OtherBlues), values);
      else if (key == "StemSnapH") EXPECT_EQ(e.StemSnapH, values);
      else if (key == "StemSnapV") EXPECT_EQ(e.StemSnapV, values);
      else if (key == "BlueScale") EXPECT_EQ(e.BlueScale, values[0]);
      else if (key == "BlueShift") EXPECT_EQ(e.BlueShift, values[0]);
      else if (key == "BlueFuzz") EXPECT_EQ(e.BlueFuzz, values[0]);
      else if (key == "StdHW") EXPECT_EQ(e.StdHW, values[0]);
      else if (key == "StdVW") EXPECT_EQ(e.StdVW, values[0]);
      else if (key == "defaultWidthX") EXPECT_EQ(e.DefaultWidthX, values[0]);
      else if (key == "nominalWidthX") EXPECT_EQ(e.NominalWidthX, values[0]);
      else ADD_FAILURE() << key.toStdString();
    }
  }
  // Without this, a text file that ends too early would pass. A glyph number past the end has an
  // empty name instead of raising an error.
  EXPECT_EQ(glyphsChecked, e.GetGlyphCount());
  EXPECT_EQ(e.GetGlyphName(e.GetGlyphCount()), "");
  EXPECT_EQ(e.SubRoutines.Count(), 2);
  EXPECT_EQ(font->SubrsGlobal.Count(), 2);
}

// The four header bytes are major version, minor version, header size and offset size. The three
// refused headers have major version 2, a size below the four bytes themselves and an offset size
// above 4.
TEST(CFFFontSet, HeaderAndSetChecks) {
  auto top = [](const QVector<int>& o) { return QString("L%1 o17").arg(o.value(0)); };
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, top)), "no error");
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, top, {}, 1, 1, Bytes({2, 0, 4, 4}))), "Invalid CFF header");
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, top, {}, 1, 1, Bytes({1, 0, 3, 4}))), "Invalid CFF header");
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, top, {}, 1, 1, Bytes({1, 0, 4, 5}))), "Invalid CFF header");
  // The header size says where the Name INDEX begins, so the extra 0x77 has to be skipped.
  const QByteArray fiveByteHeader = BuildCFF({ThreeCharStrings()}, top, {}, 1, 1, Bytes({1, 0, 5, 4, 0x77}));
  EXPECT_EQ(LoadFontSet(fiveByteHeader)->GetItem(0)->GetGlyphCount(), 3);
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, top, {}, 2, 1)),
            "Invalid CFF data, name index count does not match top dictionary count");
  // Of two fonts in a set only the first is kept.
  auto two = LoadFontSet(BuildCFF({ThreeCharStrings()}, top, {}, 2, 2));
  EXPECT_EQ(two->Count(), 1);
  EXPECT_EQ(two->GetItem(0)->Name, "Font0");
  // The data ends in the middle of the header, which shows up as a read error and not as a message
  // about the header.
  EXPECT_THROW(LoadFontSet(Bytes({1, 0})), EReadError);
}

TEST(CFFFontSet, TopDictValuesAndMatrix) {
  // String numbers 0 to 390 are the standard strings, so 391 is the first entry of the table's own
  // String INDEX, here "1.002".
  auto font = LoadFontSet(BuildCFF({ThreeCharStrings()}, [](const QVector<int>& o) {
    return QString("391 o0 1 e1 r-12.5 e2 -150 e3 70 e4 3 e6 L%1 o17 5 6 7 8 o5 r0.0005 0 0 r0.0005 r0.01 0 e7")
        .arg(o[0]);
  }, {"1.002"}));
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_EQ(e.Version, "1.002");
  EXPECT_TRUE(e.IsFixedPitch);
  EXPECT_EQ(e.ItalicAngle, -12.5);
  EXPECT_EQ(e.UnderlinePosition, -150);
  EXPECT_EQ(e.UnderlineThickness, 70);
  EXPECT_EQ(e.CharStringType, 3);
  // Half the coordinates, and the translation (0.01 em) in font units too.
  const TCoordinatePoint p = TransformCoordinateAffine(e.Matrix2, {100, 40});
  EXPECT_DOUBLE_EQ(p.X, 60);
  EXPECT_DOUBLE_EQ(p.Y, 20);
  // Unknown single bytes are skipped, their operands kept for the next operator.
  auto skipped = LoadFontSet(BuildCFF({ThreeCharStrings()}, [](const QVector<int>& o) {
    return QString("391 o9 o0 L%1 o17").arg(o[0]);
  }, {"v"}));
  EXPECT_EQ(skipped->GetItem(0)->Version, "v");
  // The header takes 4 bytes, the Name INDEX 10 and the start of the Top DICT INDEX 5, which gives
  // offset 19. The byte in the message is the position after the operator: 5 for the offset, 1 for
  // o17 and 2 for e39 make 8.
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, [](const QVector<int>& o) { return QString("L%1 o17 e39").arg(o[0]); })),
            "Wrong DICT bytes 12 39 (Top DICT at offset 19, byte 8)");
  EXPECT_EQ(LoadError(BuildCFF({ThreeCharStrings()}, [](const QVector<int>& o) { return QString("L%1 o17 5 e37").arg(o[0]); })),
            "CFF font not marked containing CID data, yet an FDSelect operator exists (Top DICT at offset 19, byte 9)");
  EXPECT_TRUE(LoadError(BuildCFF({ThreeCharStrings()}, [](const QVector<int>&) { return QString("L99999 o17"); }))
                  .startsWith("The CharStrings offset 99999 lies outside the table"));
}

TEST(CFFFontSet, CharsetsInTheirFormats) {
  // Format 0 lists each number, while formats 1 and 2 give a first number and how many follow it.
  // So 1, 0, 1, 2 means 1, 2 and 3, which makes four names for three glyphs. Bytes 1, 135 are 256
  // + 135 = 391, the table's own string. In a CID font the numbers become cid names, and an
  // unknown format leaves .notdef alone.
  const struct { QByteArray charset; bool cid; QStringList names; } cases[] = {
      {Bytes({1, 0, 1, 2}), false, {".notdef", "space", "exclam", "quotedbl"}},  // the last range is taken whole
      {Bytes({0, 0, 1, 1, 135}), false, {".notdef", "space", "Font0ish"}},
      {Bytes({2, 3, 0xe8, 0, 1}), true, {".notdef", "cid1000", "cid1001"}},
      {Bytes({0, 3, 0xe8, 3, 0xe9}), true, {".notdef", "cid1000", "cid1001"}},
      {Bytes({7}), false, {".notdef"}},
  };
  for (const auto& c : cases) {
    auto font = LoadFontSet(BuildCFF({ThreeCharStrings(), c.charset}, [&](const QVector<int>& o) {
      // The operator e30 marks the font as CID-keyed, which decides how the charset numbers are
      // turned into names.
      return QString(c.cid ? "0 0 0 e30 " : "") + QString("L%1 o17 L%2 o15").arg(o[0]).arg(o[1]);
    }, {"Font0ish"}));
    EXPECT_EQ(font->GetItem(0)->CharSet, c.names) << Hex(c.charset).toStdString();
  }
  // ISOAdobe (offset 0) gives no names.
  auto iso = LoadFontSet(BuildCFF({ThreeCharStrings()}, [](const QVector<int>& o) { return QString("L%1 o17").arg(o[0]); }));
  EXPECT_TRUE(iso->GetItem(0)->CharSet.isEmpty());
  EXPECT_EQ(iso->GetItem(0)->GetGlyphName(1), "");
  // A format 0 charset cut short names its place.
  EXPECT_THROW(LoadFontSet(BuildCFF({ThreeCharStrings(), Bytes({0, 0})}, [](const QVector<int>& o) {
                 // After the format byte only half of a two-byte number is left.
                 return QString("L%1 o17 L%2 o15").arg(o[0]).arg(o[1]);
               })),
               EReadError);
}


TEST(CFFFontSet, CIDKeyedFontUsesTheFontDictOfEachGlyph) {
  // Built in two steps: the blocks first, then a Top DICT that points at them.
  QVector<QByteArray> glyphs;
  // Dict can write charstrings here because small integers are encoded alike in both. Every glyph
  // moves to 0,0, calls local subroutine 0 and ends, so its shape depends wholly on which Private
  // DICT supplies the subroutines.
  for (int i = 0; i < 8; ++i) glyphs << Dict("0 0 o21 -107 o10 o14");
  auto privateBlock = [](int fd) {
    // The subroutine draws a line of 10 units for Font DICT 0 and 20 for Font DICT 1, so the x of
    // a glyph's second point tells which one was used.
    const QByteArray subrs = Index({Dict(QString("%1 0 o5 o11").arg(10 * (fd + 1)))});
    // The Subrs offset counts from the start of the Private DICT. A DICT with offset 0 gives the
    // size, and this size used as the offset places the INDEX right behind it.
    const QByteArray sized = Dict(QString("L0 o19 %1 o20").arg(100 + fd));
    return Dict(QString("L%1 o19 %2 o20").arg(sized.size()).arg(100 + fd)) + subrs;
  };
  const QByteArray priv0 = privateBlock(0), priv1 = privateBlock(1);
  // Serves for both Private DICTs, as 100 and 101 each take one byte.
  const int privSize0 = int(Dict(QString("L0 o19 100 o20")).size());
  auto build = [&](const QByteArray& aFDSelect, int aDicts, const QString& aFontDictExtra) {
    // Blocks: CharStrings, FDSelect, Private 0, Private 1, FDArray, charset.
    QVector<QByteArray> blocks = {Index(glyphs), aFDSelect, priv0, priv1};
    // Entries 2 and 3 of the offsets are the two Private blocks, and fd % 2 picks one of them for
    // each Font DICT.
    auto fdArray = [&](const QVector<int>& o) {
      QVector<QByteArray> dicts;
      for (int fd = 0; fd < aDicts; ++fd)
        dicts << Dict(QString("L%1 L%2 o18 %3").arg(privSize0).arg(o.value(2 + fd % 2)).arg(aFontDictExtra));
      return Index(dicts);
    };
    // The FDArray's size does not depend on the offsets (5-byte forms).
    blocks << fdArray(QVector<int>(6, 0)) << Bytes({2, 0, 1, 0, 6});
    // The lambda stores the offsets at each call and BuildCFF calls it last with the final ones.
    // The FDArray can thus be made again with real offsets and laid over the first one, which has
    // the same size.
    QVector<int> offsets(6, 0);
    QByteArray table = BuildCFF(blocks, [&](const QVector<int>& o) {
      offsets = o;
      return QString("0 0 0 e30 L%1 o17 L%2 e37 L%3 e36 L%4 o15").arg(o[0]).arg(o[1]).arg(o[4]).arg(o[5]);
    });
    const QByteArray realFDArray = fdArray(offsets);
    table.replace(offsets[4], realFDArray.size(), realFDArray);
    return table;
  };
  // Format 3 with two ranges: glyphs from 0 on use Font DICT 0, those from 5 on use 1, and the
  // closing 8 is the glyph count.
  const QByteArray fdSelect3 = Bytes({3, 0, 2, 0, 0, 0, 0, 5, 1, 0, 8});
  auto font = LoadFontSet(build(fdSelect3, 2, ""));
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_TRUE(e.IsCIDFont);
  ASSERT_EQ(e.FDArray.size(), 2u);
  EXPECT_EQ(e.FDSelect, QVector<int32_t>({0, 0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(e.FDArray[0]->DefaultWidthX, 100);
  EXPECT_EQ(e.FDArray[1]->DefaultWidthX, 101);
  EXPECT_EQ(e.CharSet, QStringList({".notdef", "cid1", "cid2", "cid3", "cid4", "cid5", "cid6", "cid7"}));
  EXPECT_EQ(e.GetGlyphOutline(4).Contours[0][1].X, 10);
  EXPECT_EQ(e.GetGlyphOutline(5).Contours[0][1].X, 20);
  // Format 0 with an index beyond the FDArray: an error naming the glyph.
  auto bad = LoadFontSet(build(Bytes({0, 0, 0, 1, 1, 2, 0, 0, 0}), 2, ""));
  try {
    bad->GetItem(0)->GetGlyphOutline(4);
    FAIL();
  } catch (const FontException& ex) {
    EXPECT_EQ(ex.Message(), "Glyph 4 refers to Font DICT 2 of 2");
  }
  EXPECT_EQ(bad->GetItem(0)->GetGlyphOutline(3).Contours[0][1].X, 20);
  // Of the FDSelect formats, this test reads 0 and 3; format 1 is refused while loading.
  EXPECT_EQ(LoadError(build(Bytes({1, 0}), 2, "")), "Unsupported FDSelect format!");
  // A font DICT is no Top DICT: it cannot point at an FDArray (here its own).
  EXPECT_TRUE(LoadError(build(fdSelect3, 2, "L40 e36")).startsWith("A Font DICT cannot hold an FDArray or FDSelect"))
      << LoadError(build(fdSelect3, 2, "L40 e36")).toStdString();
  EXPECT_TRUE(LoadError(build(fdSelect3, 2, "L40 o17")).startsWith("A Font DICT cannot hold CharStrings"));
}

namespace {

// The Private operator o18 takes the size first and then the offset. Both are in the 5-byte form,
// so the Top DICT keeps its length whatever aPrivate holds.
std::unique_ptr<TCFFFont> WithPrivate(const QByteArray& aPrivate) {
  return LoadFontSet(BuildCFF({ThreeCharStrings(), aPrivate}, [&](const QVector<int>& o) {
    return QString("L%1 o17 L%2 L%3 o18").arg(o[0]).arg(aPrivate.size()).arg(o[1]);
  }));
}

// aSize replaces the true size in the Top DICT, which lets a test claim more bytes than the table
// has.
QString PrivateError(const QByteArray& aPrivate, int aSize = -1) {
  try {
    LoadFontSet(BuildCFF({ThreeCharStrings(), aPrivate}, [&](const QVector<int>& o) {
      return QString("L%1 o17 L%2 L%3 o18").arg(o[0]).arg(aSize < 0 ? aPrivate.size() : aSize).arg(o[1]);
    }));
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

QByteArray SavedPrivate(const TCFFFontEntry& aEntry) {
  TMemoryStream s;
  aEntry.SavePrivateDict(s);
  return s.Bytes();
}

}  // namespace

// In the file each zone value is the distance from the one before: -15, 0, 500, 15 is read as -15,
// -15, 485, 500. Stem widths work the same way, with 80 and 10.5 giving 80 and 90.5. The BlueFuzz
// of 0 is written because the format's default is 1.
TEST(CFFPrivateDict, ValuesReadAsAbsoluteAndWriteBackAsDeltas) {
  const QByteArray bytes = Dict("-15 0 500 15 o6 -200 10 o7 80 r10.5 e12 70 e13 r0.0625 e9 0 e11 r5.5 e10 "
                                "r0.05 e18 300 o20 -20 o21 1 e14");
  auto font = WithPrivate(bytes);
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_EQ(e.BlueValues, QVector<int32_t>({-15, -15, 485, 500}));
  EXPECT_EQ(e.OtherBlues, QVector<int32_t>({-200, -190}));
  EXPECT_EQ(e.StemSnapH, QVector<double>({80, 90.5}));
  EXPECT_EQ(e.StemSnapV, QVector<double>({70}));
  EXPECT_EQ(e.BlueScale, 0.0625);
  EXPECT_EQ(e.BlueFuzz, 0);
  EXPECT_EQ(e.BlueShift, 5.5);
  EXPECT_EQ(e.DefaultWidthX, 300);
  EXPECT_EQ(e.NominalWidthX, -20);
  EXPECT_TRUE(e.ForceBold);
  EXPECT_EQ(e.ExpansionFactor, 0.05);
  // Written in the order of the format's table: the deltas again, 80 as an integer, 10.5 as a real, the
  // expansion factor the source gave.
  EXPECT_EQ(Hex(SavedPrivate(e)),
            Hex(Dict("-15 0 500 15 o6 -200 10 o7 80 r10.5 e12 70 e13 r0.0625 e9 r5.5 e10 r0 e11 r0.05 e18 "
                     "300 o20 -20 o21 1 e14")));
}

// A real is stored as half bytes, where a is the decimal point and f the end. In a0 39 6f the f
// fills the low half of the last byte; in 0a 03 96 f0 it fills the high half, and the 0 behind it
// belongs to no operand. Reading on from the wrong place would spoil the operator that follows.
TEST(CFFPrivateDict, RealEndedInTheHighHalfOfItsByteLeavesTheNextOperator) {
  // BlueScale .0396 closed by f0: the 0 is padding, 12 9 the operator.
  auto font =
      WithPrivate(Bytes({30, 0xa0, 0x39, 0x6f, 12, 9}) + Bytes({30, 0x0a, 0x03, 0x96, 0xf0, 12, 10}) + Dict("300 o20"));
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_DOUBLE_EQ(e.BlueScale, 0.0396);
  EXPECT_DOUBLE_EQ(e.BlueShift, 0.0396);
  EXPECT_EQ(e.DefaultWidthX, 300);
}

TEST(CFFPrivateDict, DefaultsWriteNothing) {
  TCFFFont font;
  TCFFFontEntry* e = font.AddEntry();
  EXPECT_TRUE(SavedPrivate(*e).isEmpty());
  // A stem width other than 0 is written even though its Has flag was not set here. 50 goes out as
  // an integer and 80.25 as a real.
  e->StdHW = 50;
  e->StdVW = 80.25;
  EXPECT_EQ(Hex(SavedPrivate(*e)), Hex(Dict("50 o10 r80.25 o11")));
}

// A standard stem a font states as 0 is written as stated, and the family
// zones go out as deltas after the font's own; read back, each is as it was.
TEST(CFFPrivateDict, StatedZeroStemsAndFamilyZonesRoundTrip) {
  TCFFFont font;
  TCFFFontEntry* e = font.AddEntry();
  // With the flag set, a width of 0 is written too. StdVW stays without a flag, so it is absent
  // from the bytes and HasStdVW is still false after reading.
  e->HasStdHW = true;
  e->FamilyBlues = {-20, 0, 500, 510};
  e->FamilyOtherBlues = {-250, -240};
  const QByteArray saved = SavedPrivate(*e);
  EXPECT_EQ(Hex(saved), Hex(Dict("-20 20 500 10 o8 -250 10 o9 0 o10")));
  const auto reread = WithPrivate(saved);
  const TCFFFontEntry& back = *reread->GetItem(0);
  EXPECT_EQ(back.FamilyBlues, e->FamilyBlues);
  EXPECT_EQ(back.FamilyOtherBlues, e->FamilyOtherBlues);
  EXPECT_TRUE(back.HasStdHW);
  EXPECT_EQ(back.StdHW, 0);
  EXPECT_FALSE(back.HasStdVW);
}

// The Top DICT ends at 19 + 17 = 36, two empty INDEXes take it to 40, and the CharStrings INDEX of
// 10 bytes puts the Private DICT at 50. An error inside it names the inner place first and then
// the place in the Top DICT that led there.
TEST(CFFPrivateDict, DamagedPrivateDictsNameTheirPlace) {
  // The Private DICT sits at 50; its Private operator ends at byte 17 of the Top DICT.
  EXPECT_EQ(PrivateError(Dict("5 o1")),
            "Wrong DICT byte 1 (Private DICT at offset 50, byte 2) (Top DICT at offset 19, byte 17)");
  EXPECT_EQ(PrivateError(Dict("5 e40")),
            "Wrong DICT bytes 12 40 (Private DICT at offset 50, byte 3) (Top DICT at offset 19, byte 17)");
  EXPECT_TRUE(PrivateError(Dict("5 o20"), 100).startsWith("The Private DICT at offset 50 with 100 bytes lies outside"));
  // The Subrs offset is relative to the Private DICT, so the message gives 50 + 9999 = 10049.
  EXPECT_TRUE(PrivateError(Dict("L9999 o19")).startsWith("Subrs offset 10049 lies outside the table"));
  // 48 operands without an operator end the DICT.
  QString many;
  for (int i = 0; i < 50; ++i) many += "1 ";
  EXPECT_EQ(PrivateError(Dict(many + "o20")), "no error");
}

// After the format byte come two bytes for each glyph except .notdef, which is implied. "space"
// and "A" are standard strings 1 and 34, "uni0410" becomes 391 (0x187) and "alpha.sc" 392 (0x188).
// The second "uni0410" gets 391 again instead of a new number.
TEST(CFFCharset, WrittenInFormatZeroWithNewStringsInGlyphOrder) {
  TCFFFont font;
  TCFFFontEntry* e = font.AddEntry();
  e->CharSet = {".notdef", "space", "uni0410", "A", "alpha.sc", "uni0410"};
  TMemoryStream s;
  e->SaveCharsetToStream(s);
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({0, 0, 1, 1, 0x87, 0, 34, 1, 0x88, 1, 0x87})));
  EXPECT_EQ(font.GetStringBySID(392), "alpha.sc");
  // Numbers outside the known strings, negative ones included, give an empty string.
  EXPECT_EQ(font.GetStringBySID(393), "");
  EXPECT_EQ(font.GetStringBySID(-1), "");
}

TEST(CFFTopDictWriting, OffsetsAreEstimatedNeverShort) {
  // The blocks follow each other without gaps: 180 + 201 = 381 for the CharStrings and 381 + 5000
  // = 5381 for the Private DICT.
  const TCFFTopDictOffsets o = CFFComputeTopDictOffsets(20, 100, 2, 40, 201, 5000, 30);
  EXPECT_EQ(o.Charset, 180);
  EXPECT_EQ(o.CharStrings, 381);
  EXPECT_EQ(o.Private, 5381);
  // Across the sizes where the operands grow, the Top DICT always ends at or before the charset.
  for (int64_t dict : {0, 30, 60}) {
    for (int64_t charset : {1, 900, 40000}) {
      // An integer operand takes one byte up to 107 and two up to 1131, so these pairs lie on both
      // sides of each step.
      for (int64_t priv : {0, 107, 108, 1131, 1132}) {
        TCFFFont font;
        TCFFFontEntry* e = font.AddEntry();
        e->Version = QString(int(dict), 'v');
        TMemoryStream s;
        const int64_t stringIndex = 3 + dict + 2;
        const TCFFTopDictOffsets w = e->SaveTopDict(s, 20, stringIndex, 2, charset, 70000, priv);
        // The 5 is the frame of the Top DICT INDEX: two bytes of count, one of offset size and two
        // offsets. Space left before the charset is allowed, but an end beyond it would mean that
        // the parts overlap.
        const int64_t topDictEnd = 20 + 5 + s.Size() + stringIndex + 2;
        EXPECT_LE(topDictEnd, w.Charset) << dict << " " << charset << " " << priv;
        EXPECT_EQ(w.CharStrings, w.Charset + charset);
        EXPECT_EQ(w.Private, w.CharStrings + 70000);
      }
    }
  }
}

TEST(CFFTopDictWriting, FieldsInTheirOrderWithCleanedStrings) {
  TCFFFont font;
  TCFFFontEntry* e = font.AddEntry();
  e->CharSet = {".notdef", "a.alt"};
  TMemoryStream charset;
  e->SaveCharsetToStream(charset);  // glyph names first: a.alt is SID 391
  e->Version = "  1.0  ";
  e->Copyright = QString("(c) \u00e9 2026");
  e->FullFontName = "My  Font";
  e->FamilyName = "\t";
  e->Weight = "Regular";
  e->IsFixedPitch = true;
  e->ItalicAngle = -11.5;
  e->UnderlinePosition = -120;
  e->FontBBox = {-10, -200, 900, 800};
  // Of the nine matrix values the six that matter go out as reals, zeros included; 1 / 2048 is
  // 0.00048828125.
  e->Matrix2 = {1.0 / 2048, 0, 0, 0, 1.0 / 2048, 0, 0, 0, 1};
  TMemoryStream s;
  const TCFFTopDictOffsets o = e->SaveTopDict(s, 20, 0, 2, 3, 10, 0);
  // The offsets come from the result of SaveTopDict, so this test fixes the order and form of the
  // fields and not the estimate.
  EXPECT_EQ(Hex(s.Bytes()),
            Hex(Dict(QString("392 o0 393 e0 394 o2 388 o4 1 e1 r-11.5 e2 -120 e3 -10 -200 900 800 o5 "
                             "r0.00048828125 r0 r0 r0.00048828125 r0 r0 e7 %1 o15 %2 o17 0 %3 o18")
                         .arg(o.Charset).arg(o.CharStrings).arg(o.Private))));
  EXPECT_EQ(font.GetStringBySID(392), "1.0");
  EXPECT_EQ(font.GetStringBySID(393), "(c) 2026");
  EXPECT_EQ(font.GetStringBySID(394), "My Font");
}

TEST(CFFFontSet, FixtureOutlinesSurviveTheEncoder) {
  auto font = LoadFontSet(TableFromFont(qmtest::FixturePath("cff/small.otf"), "CFF "));
  const TCFFFontEntry& e = *font->GetItem(0);
  TCFFCharStringEncoder encoder;
  encoder.DefaultWidthX = e.DefaultWidthX;
  encoder.NominalWidthX = e.NominalWidthX;
  // The encoder writes each outline without subroutine calls, so empty lists are enough to read it
  // back.
  TCFFSubroutines none;
  for (int g = 0; g < e.GetGlyphCount(); ++g) {
    const TCFFGlyphOutline original = e.GetGlyphOutline(g);
    TCFFCharStringInterpreter interpreter(none, none, MatrixIdentity());
    const TCFFGlyphOutline back = interpreter.Interpret(encoder.Encode(original.Contours, 600));
    // The encoder starts every contour on an on-curve point and writes whole units, so the
    // original gets the same treatment before it is compared.
    QVector<TCFFContour> expected = original.Contours;
    for (TCFFContour& c : expected) {
      CFFStartWithOn(c);
      for (TCFFPoint& p : c) p = {double(RoundToInt(p.X)), double(RoundToInt(p.Y)), p.OnCurve};
    }
    EXPECT_EQ(back.Contours, expected) << e.GetGlyphName(g).toStdString();
  }
}

TEST(CFFFontSet, DamagedTablesFailCleanly) {
  // Every cut and many single-byte changes of a real table either load or
  // raise the program's own exceptions; the sanitizer build catches any
  // read outside the data.
  const QByteArray table = TableFromFont(qmtest::FixturePath("cff/small.otf"), "CFF ");
  // True means that the table loaded, even if some glyphs failed: each glyph has its own try
  // block, so one bad charstring does not keep the rest from being read. An exception not derived
  // from Exception escapes and fails the test.
  auto tryAll = [](const QByteArray& aBytes) {
    try {
      auto font = LoadFontSet(aBytes);
      for (int i = 0; i < font->Count(); ++i) {
        const TCFFFontEntry& e = *font->GetItem(i);
        for (int g = 0; g < e.GetGlyphCount(); ++g) {
          try {
            e.GetGlyphOutline(g);
          } catch (const Exception&) {
          }
        }
      }
      return true;
    } catch (const Exception&) {
      return false;
    }
  };
  int failedCuts = 0;
  for (int cut = 0; cut < table.size(); ++cut) failedCuts += tryAll(table.left(cut)) ? 0 : 1;
  // At least one cut has to be refused, or the loop would prove nothing.
  EXPECT_GT(failedCuts, 0);
  for (int at = 0; at < table.size(); ++at) {
    for (int value : {0x00, 0x0c, 0x1c, 0xff}) {
      QByteArray changed = table;
      changed[at] = char(value);
      // The result is ignored because a changed byte may leave a table that still loads.
      tryAll(changed);
    }
  }
}

TEST(CFFFontSet, CIDKeyedFixtureEqualsFontTools) {
  const QByteArray table = TableFromFont(qmtest::FixturePath("cff/cid.otf"), "CFF ");
  ASSERT_FALSE(table.isEmpty());
  auto font = LoadFontSet(table);
  const TCFFFontEntry& e = *font->GetItem(0);
  EXPECT_TRUE(e.IsCIDFont);
  QFile f(qmtest::FixturePath("cff/cid_outlines.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&f);
  // Besides the G lines for glyphs, S gives the Font DICT index of every glyph, and F names a Font
  // DICT, a key and its values.
  int glyph = 0;
  while (!in.atEnd()) {
    const QStringList t = in.readLine().split(' ');
    if (t[0] == "G") {
      SCOPED_TRACE(t[1].toStdString());
      EXPECT_EQ(e.GetGlyphName(glyph), t[1]);
      const TCFFGlyphOutline outline = e.GetGlyphOutline(glyph++);
      ASSERT_EQ(outline.Contours.size(), t[2].toInt());
      for (const TCFFContour& c : outline.Contours) {
        // Reads the contour's header line too, whose second word is the point count, so the reads
        // below start at the first point.
        ASSERT_EQ(c.size(), in.readLine().split(' ')[1].toInt());
        for (const TCFFPoint& p : c) {
          const QStringList pt = in.readLine().split(' ');
          EXPECT_EQ(p, (TCFFPoint{pt[0].toDouble(), pt[1].toDouble(), pt[2] == "1"}));
        }
      }
    } else if (t[0] == "S") {
      QVector<int32_t> select;
      for (int i = 1; i < t.size(); ++i) select << t[i].toInt();
      EXPECT_EQ(e.FDSelect, select);
    } else if (t[0] == "F") {
      const size_t fd = size_t(t[1].toInt());
      // Ends the test before an index from the file could reach past the FDArray.
      ASSERT_LT(fd, e.FDArray.size());
      const TCFFFontEntry& d = *e.FDArray[fd];
      if (t[2] == "BlueValues") {
        QVector<int32_t> values;
        for (int i = 3; i < t.size(); ++i) values << t[i].toInt();
        EXPECT_EQ(d.BlueValues, values);
      } else if (t[2] == "StdVW") {
        EXPECT_EQ(d.StdVW, t[3].toDouble());
      } else if (t[2] == "defaultWidthX") {
        EXPECT_EQ(d.DefaultWidthX, t[3].toInt());
      } else if (t[2] == "nominalWidthX") {
        EXPECT_EQ(d.NominalWidthX, t[3].toInt());
      }
    }
  }
  // Shows that the text file covered every glyph of the font.
  EXPECT_EQ(glyph, e.GetGlyphCount());
}
