// The variation tables of a small variable font: their bytes where the
// layout is fixed, and fontTools decompiling them and instancing the font
// assembled from them at each named instance.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "tables/tableavar.h"
#include "tables/tablefvar.h"
#include "tables/tablegvar.h"
#include "tables/tablehvar.h"
#include "tables/tablemvar.h"
#include "tables/tablestat.h"
#include "outline/layertesthelpers.h"
#include "tables/importtestsupport.h"
#include "tables/tableos_2.h"
#include "tables/tablename.h"
#include "tables/truetypefontlight.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.stat.h"

using namespace qm;
using qmtest::AddRect;

namespace {

using qmtest::Be16;

using qmtest::Be32;

// Two axes, weight used and width not; a default master at weight 400 and
// a bold one at 900; ".notdef" empty and "a" a square whose top right
// corner moves 40 units right in the bold master, 500 wide there 600.
class VariableFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font.GlobalMetrics().fUnitsPerEm = 1000;
    wght = font.VariationAxes().AddVariationAxis();
    wght->AxisTag = TTag("wght");
    wght->minValue = 100;
    wght->defaultValue = 400;
    wght->maxValue = 900;
    wght->axisNameID = 256;
    TVariationAxis* wdth = font.VariationAxes().AddVariationAxis();
    wdth->AxisTag = TTag("wdth");
    wdth->minValue = 75;
    wdth->defaultValue = 100;
    wdth->maxValue = 125;
    wdth->axisNameID = 257;
    // With this axis unused, locations in this font have a single coordinate, the weight. The
    // master tuple and the instance coordinates below are written that way.
    wdth->axisUsed = false;
    font.VariationAxes().RebuildIds();
    TFontMaster* regular = font.FontMasters().AddDefault();
    font.BeginUpdate();
    font.AddGlyph()->SetName(QStringLiteral(".notdef"));
    glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("a"));
    font.EndUpdate();
    TGlyphLayerMaster* main = glyph->Layers().ForceMaster(regular, false);
    AddRect(main->Outline().Elements(), 0, 0, 100, 100);
    main->Metrics().InitAW(500);
    font.Items(0)->Layers().ForceMaster(regular, false)->Metrics().InitAW(500);
    // Master locations are normalized: 1 is the weight axis's maximum, 900, and the default 400 is
    // 0. A weight of 650 is (650 - 400) / (900 - 400) = 0.5.
    bold = font.FontMasters().AddMaster(TVarTuple{1});
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(bold, false);
    AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
    // Point 2 of the rectangle is its top right corner. Only its position changes, so both masters
    // keep the same points in the same order, which interpolation between them needs.
    layer->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate = {140, 100};
    layer->Metrics().InitAW(600);
    // ".notdef" has a bold layer too, but with the same advance and no outline, so it contributes
    // no variation.
    font.Items(0)->Layers().ForceMaster(bold, false)->Metrics().InitAW(500);
  }

  // The weight is given on the user scale, unlike the normalized master location. The default
  // 0xFFFF is fvar's value for an instance without a PostScript name.
  TVarInstance* AddInstance(double aWeight, int aSubfamily, int aPostScript = 0xFFFF, bool aInclude = true) {
    TVarInstance* instance = font.VarInstances().AddInstance();
    instance->Coordinates.Assign(TVarCoordinates{float(aWeight)});
    instance->SubfamilyNameID = aSubfamily;
    instance->PostScriptNameID = aPostScript;
    instance->SetInclude(aInclude);
    return instance;
  }

  // Runs one table's static writer on the fixture's font as it is at that moment. A test that
  // changes the font afterwards has to call this again to see the change.
  QByteArray Table(void (*aWriter)(TFontContainer&, TStream&)) {
    TMemoryStream stream;
    aWriter(font, stream);
    return stream.Bytes();
  }

  TFontContainer font;
  // These pointers refer to objects created through font in SetUp and do not own them.
  TVariationAxis* wght = nullptr;
  TGlyphContainer* glyph = nullptr;
  TFontMaster* bold = nullptr;
};

}  // namespace

TEST_F(VariableFont, AnUnusedAxisStaysInSTATOnly) {
  AddInstance(400, 258);
  TStatAxisValue* value = font.StyleAttributes().StatAxisValues.AddStatAxisValue();
  value->format = 1;
  value->valueNameID = 260;
  value->SetElidable(true);
  value->AddAxisValue(wght, 400);
  font.StyleAttributes().ElidedFallbackNameID = 2;
  const QByteArray stat = Table(&TTableSTAT::Write);
  // The STAT header is 20 bytes and each axis record takes 8, so the axes start at 20 and the
  // offsets of the axis values at 20 + 2 * 8 = 36.
  EXPECT_EQ(Be16(stat, 6), 2);    // designAxisCount
  EXPECT_EQ(Be32(stat, 8), 20u);  // designAxesOffset
  EXPECT_EQ(Be16(stat, 12), 1);
  EXPECT_EQ(Be32(stat, 14), 36u);
  EXPECT_EQ(Be16(stat, 18), 2);
  EXPECT_EQ(stat.mid(20, 4), QByteArray("wght"));
  EXPECT_EQ(stat.mid(28, 4), QByteArray("wdth"));
  EXPECT_EQ(Be16(stat, 36), 2);  // the value's offset from the offset array
  // format 1, axis 0, flags elidable, name 260, 400.0
  EXPECT_EQ(stat.mid(38), qmtest::Bytes({0, 1, 0, 0, 0, 2, 1, 4, 1, 0x90, 0, 0}));
  // Each of these tables has its axis count at a different offset: 8 in fvar, 6 in avar and 4 in
  // gvar. All three leave out the width axis that STAT lists.
  EXPECT_EQ(Be16(Table(&TTableFvar::Write), 8), 1);
  EXPECT_EQ(Be16(Table(&TTableAvar::Write), 6), 1);
  EXPECT_EQ(Be16(Table(&TTableGvar::Write), 4), 1);
}

TEST_F(VariableFont, STATOffsetsAndValueFormats) {
  // A third axis moves everything behind the axis records by 8 bytes, which checks that the
  // offsets are computed from the axis count.
  font.VariationAxes().AddVariationAxis()->AxisTag = TTag("opsz");
  TStatAxisValue* range = font.StyleAttributes().StatAxisValues.AddStatAxisValue();
  range->format = 2;
  range->valueNameID = 261;
  range->AddAxisValue(wght, 400);
  // FromValue takes the raw 16.16 number, hence the shift, while AddAxisValue and linkedValue take
  // the plain axis value.
  range->rangeMinValue = TFixedRec::FromValue(300 << 16);
  range->rangeMaxValue = TFixedRec::FromValue(500 << 16);
  TStatAxisValue* linked = font.StyleAttributes().StatAxisValues.AddStatAxisValue();
  linked->format = 3;
  linked->valueNameID = 262;
  linked->SetOlderSiblingFont(true);
  linked->AddAxisValue(wght, 400);
  linked->linkedValue = 700;
  const QByteArray stat = Table(&TTableSTAT::Write);
  EXPECT_EQ(Be16(stat, 6), 3);
  EXPECT_EQ(Be32(stat, 14), 44u);  // 20 + 8 * 3
  // Offsets count from the start of the offset array at 44. Two offsets take 4 bytes, so the first
  // value is at 4, and being 20 bytes long in format 2 it puts the second at 24. In the table
  // these are bytes 48 and 68.
  EXPECT_EQ(Be16(stat, 44), 4);    // behind two offsets
  EXPECT_EQ(Be16(stat, 46), 4 + 20);
  // Format 2 holds the nominal value, then the range: 400 is 0x0190, 300 is 0x012C and 500 is
  // 0x01F4, each followed by a zero fraction.
  EXPECT_EQ(stat.mid(48, 20), qmtest::Bytes({0, 2, 0, 0, 0, 0, 1, 5, 1, 0x90, 0, 0, 1, 0x2C, 0, 0, 1, 0xF4, 0, 0}));
  // Format 3 ends with the linked value, 700 or 0x02BC. mid(68) runs to the end of the table, so
  // this also checks that nothing follows the record.
  EXPECT_EQ(stat.mid(68), qmtest::Bytes({0, 3, 0, 0, 0, 1, 1, 6, 1, 0x90, 0, 0, 2, 0xBC, 0, 0}));
}

TEST_F(VariableFont, FvarRecordsOfIncludedInstances) {
  AddInstance(400, 258, 6);
  AddInstance(650, 259, 0xFFFF, false);
  AddInstance(900, 260, 6);
  QByteArray fvar = Table(&TTableFvar::Write);
  // Both included instances use name 6, so the records leave out the PostScript name: 4 bytes plus
  // 4 for the one axis makes 8. The count is 2, as the instance at 650 is not included.
  EXPECT_EQ(fvar.left(16), qmtest::Bytes({0, 1, 0, 0, 0, 16, 0, 2, 0, 1, 0, 20, 0, 2, 0, 8}));
  // The axis record holds the tag, then 100, 400 and 900 in 16.16, the flags and name 256.
  EXPECT_EQ(fvar.mid(16, 20), qmtest::Bytes({'w', 'g', 'h', 't', 0, 100, 0, 0, 1, 0x90, 0, 0, 3, 0x84, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(fvar.mid(36), qmtest::Bytes({1, 2, 0, 0, 1, 0x90, 0, 0, 1, 4, 0, 0, 3, 0x84, 0, 0}));
  // One PostScript name other than 6 or none: every record carries its own.
  font.VarInstances()[1]->SetInclude(true);
  font.VarInstances()[1]->PostScriptNameID = 270;
  fvar = Table(&TTableFvar::Write);
  // Including the instance at 650 gives three records, and its name 270 adds a 2-byte field to
  // each, making 10 bytes. The field sits at byte 8 of a record, so the first is read at 36 + 8
  // and the second at 36 + 10 + 8.
  EXPECT_EQ(Be16(fvar, 12), 3);
  EXPECT_EQ(Be16(fvar, 14), 10);
  EXPECT_EQ(Be16(fvar, 36 + 8), 6);
  EXPECT_EQ(Be16(fvar, 36 + 10 + 8), 270);
}

TEST_F(VariableFont, MVAROnlyForVaryingMetricsSortedByTag) {
  EXPECT_FALSE(TTableMVAR::HasVariableMetrics(font));
  // Without varying metrics the writer still gives a header: record size 8, no records, and the
  // variation store's offset at 12, right behind the header.
  EXPECT_EQ(Table(&TTableMVAR::Write).left(12), qmtest::Bytes({0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, 12}));
  // The metrics are set in an order other than that of their tags, so the sorted records below
  // cannot come from the order of assignment.
  bold->Metrics().xHeight = 20;
  bold->Metrics().CapHeight = 30;
  bold->Metrics().TypoAscender = 10;
  font.FontMasters().InvalidateInstance();
  EXPECT_TRUE(TTableMVAR::HasVariableMetrics(font));
  const QByteArray mvar = Table(&TTableMVAR::Write);
  EXPECT_EQ(Be16(mvar, 8), 3);
  // Three records of 8 bytes follow the 12-byte header, so the store starts at 36 and the tags are
  // at 12, 20 and 28.
  EXPECT_EQ(Be16(mvar, 10), 12 + 24);
  EXPECT_EQ(mvar.mid(12, 4), QByteArray("cpht"));
  EXPECT_EQ(mvar.mid(20, 4), QByteArray("hasc"));
  EXPECT_EQ(mvar.mid(28, 4), QByteArray("xhgt"));
}

TEST_F(VariableFont, HVARMapsEveryGlyph) {
  const QByteArray hvar = Table(&TTableHVAR::Write);
  EXPECT_EQ(Be16(hvar, 0), 1);
  // The store comes right behind the 20-byte header, and the advance map has to lie after it. The
  // two zero offsets further down mean that there are no side bearing maps.
  EXPECT_EQ(Be32(hvar, 4), 20u);
  const uint32_t mapOffset = Be32(hvar, 8);
  EXPECT_GT(mapOffset, 20u);
  EXPECT_EQ(Be32(hvar, 12), 0u);
  EXPECT_EQ(Be32(hvar, 16), 0u);
  // DeltaSetIndexMap format 0: format, entryFormat, mapCount.
  EXPECT_EQ(uint8_t(hvar[mapOffset]), 0);
  // The map has an entry for both glyphs, including ".notdef", whose advance does not vary.
  EXPECT_EQ(Be16(hvar, mapOffset + 2), 2);
}

namespace {

// Returns the script's exit code, or -1 with aLines untouched if it does not finish within five
// minutes. Its error output is added as a last item only when the exit code is not 0, so a failed
// assertion can print it.
int RunVarOracle(const QString& aFont, QStringList& aLines) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("var_oracle.py")), aFont});
  if (!process.waitForFinished(300000)) return -1;
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  aLines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (process.exitCode() != 0) aLines << QString::fromUtf8(process.readAllStandardError());
  return process.exitCode();
}

}  // namespace

// The tables spliced into the static font of the default outlines: fontTools
// reads them all, and its instancer gives every named instance the outline
// and advance the interpolation gives.
TEST_F(VariableFont, FontToolsInstancesMatchTheInterpolation) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  AddInstance(400, 258);
  AddInstance(650, 259);
  AddInstance(900, 260);
  TStatAxisValue* value = font.StyleAttributes().StatAxisValues.AddStatAxisValue();
  value->format = 1;
  value->valueNameID = 258;
  value->AddAxisValue(wght, 400);
  bold->Metrics().xHeight = 20;
  font.FontMasters().InvalidateInstance();

  qmtest::MiniGlyph notdef{QStringLiteral(".notdef"), 500, {}, {}};
  // gvar stores deltas by point number, so this outline must list the default master's corners in
  // the same order as the layer's rectangle: 0,0, 0,100, 100,100, 100,0.
  qmtest::MiniGlyph a{QStringLiteral("a"), 500, {{{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}}, {97}};
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({notdef, a});
  {
    // MVAR's xhgt varies a field of OS/2.
    TTableOS_2 os2;
    TMemoryStream stream;
    os2.SaveToStream(stream);
    tables.push_back({"OS/2", stream.Bytes()});
    // The names the tables refer to.
    TTableName name;
    const std::pair<int, const char*> names[] = {{1, "Test"}, {2, "Regular"}, {3, "Test"}, {4, "Test"},
                                                 {6, "Test-Regular"}, {256, "Weight"}, {257, "Width"},
                                                 {258, "Regular"}, {259, "Medium"}, {260, "Bold"}};
    // Platform 3, encoding 1, language 0x409 is Windows, Unicode, US English. The list covers the
    // name numbers the variation tables use: 256 and 257 for the axes, 258 to 260 for the
    // instances.
    for (const auto& [id, text] : names) name.NameList.SetNameString(3, 1, 0x409, uint16_t(id), QString::fromLatin1(text));
    TMemoryStream nameStream;
    name.SaveToStream(nameStream);
    tables.push_back({"name", nameStream.Bytes()});
  }
  const std::pair<const char*, void (*)(TFontContainer&, TStream&)> writers[] = {
      {"STAT", &TTableSTAT::Write}, {"avar", &TTableAvar::Write},
      {"fvar", &TTableFvar::Write}, {"gvar", &TTableGvar::Write},
      {"HVAR", &TTableHVAR::Write}, {"MVAR", &TTableMVAR::Write}};
  for (const auto& [tag, writer] : writers) {
    TMemoryStream stream;
    writer(font, stream);
    tables.push_back({tag, stream.Bytes()});
  }
  // An sfnt directory lists its tables in ascending tag order, so the sort has to come after the
  // last table is added.
  std::sort(tables.begin(), tables.end(), [](const auto& x, const auto& y) { return x.Tag < y.Tag; });
  const QString path = qmtest::OutputPath(QStringLiteral("variable.ttf"));
  {
    // The inner scope closes the file before the tools start. Otherwise bytes still in QFile's
    // buffer could be missing from what they read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(qmtest::BuildSfnt(tables));
  }
  // The sanitizer is optional here: without it the test goes on to the fontTools checks.
  if (QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) {
    QProcess ots;
    ots.setProcessChannelMode(QProcess::MergedChannels);
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {path, path + QStringLiteral(".sanitized")});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
  }
  QStringList lines;
  ASSERT_EQ(RunVarOracle(path, lines), 0) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("STAT axes 2 values 1 formats 1"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("fvar axes wght instances 3")));
  EXPECT_TRUE(lines.contains(QStringLiteral("avar axes 1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("gvar axes 1 glyphs 2 varied 1"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("HVAR regions 1 map 2"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("MVAR xhgt")));
  // The corner and the advance at 400, 650 and 900.
  EXPECT_TRUE(lines.contains(QStringLiteral("I 0 a 500 0,0 0,100 100,100 100,0"))) << lines.join('\n').toStdString();
  // Weight 650 lies halfway to the bold master, so the advance is 500 + 0.5 * 100 = 550 and the
  // corner's x is 100 + 0.5 * 40 = 120. The instances at 400 and 900 give the masters themselves.
  EXPECT_TRUE(lines.contains(QStringLiteral("I 1 a 550 0,0 0,100 120,100 100,0"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("I 2 a 600 0,0 0,100 140,100 100,0"))) << lines.join('\n').toStdString();
}

TEST_F(VariableFont, GvarShortOffsetsPadOddData) {
  const QByteArray gvar = Table(&TTableGvar::Write);
  EXPECT_EQ(Be16(gvar, 12), 2);  // glyphCount
  EXPECT_EQ(Be16(gvar, 14), 0);  // short offsets
  const uint16_t sharedCount = Be16(gvar, 6);
  // The offset array has one more entry than there are glyphs. Three short offsets take 6 bytes
  // behind the 20-byte header, and the shared tuples follow at 26.
  EXPECT_EQ(Be32(gvar, 8), 20u + 6);
  const uint32_t dataStart = Be32(gvar, 16);
  // A shared tuple has one 2-byte coordinate per axis, so with one axis the glyph data starts 2
  // bytes further on for each tuple.
  EXPECT_EQ(dataStart, 20u + 6 + 2u * sharedCount);
  EXPECT_EQ(Be16(gvar, 20), 0);
  EXPECT_EQ(Be16(gvar, 22), 0);  // ".notdef" does not vary
  // Short offsets are stored halved and can only reach even positions, which is why glyph data of
  // odd length needs a padding byte. Doubled, the last offset must land exactly on the end of the
  // table.
  const uint32_t end = 2u * Be16(gvar, 24);
  EXPECT_EQ(dataStart + end, uint32_t(gvar.size()));
  // The data of "a" (one tuple variation), padded to an even length.
  const QByteArray data = gvar.mid(dataStart);
  ASSERT_GE(data.size(), 4);
  EXPECT_EQ(data.size() % 2, 0);
  // The low 12 bits are the number of tuple variations and the high bits are flags, so the mask
  // keeps the comparison to the count.
  EXPECT_EQ(Be16(data, 0) & 0x0FFF, 1);
}
