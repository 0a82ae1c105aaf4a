// CFF2 tables written from documents: the static layout of a one-master
// font, blends of a two-master font, the rotation of contours that start
// off-curve, subroutines that draw the same paths, and fontTools and
// ots-sanitize reading the assembled fonts.
#include "tables/cff2exporter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "export/exporttestsupport.h"
#include "tables/tablefvar.h"
#include "tables/tablehvar.h"
#include "fontdata/fontdata.streams.h"
#include "tables/tablename.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "outline/layertesthelpers.h"
#include "tables/importtestsupport.h"
#include "tables/tablecff2.h"
#include "tables/tableos_2.h"
#include "tables/truetypefontlight.h"
#include "variations/variations.instances.h"

using namespace qm;
using qmtest::AddCubic;
using qmtest::AddRect;

namespace {

using qmtest::Be16;

using qmtest::Be32;

using TPoints = std::vector<qmtest::TPt>;

// A font of one weight axis; masters are added by the tests.
class CFF2Font : public ::testing::Test {
 protected:
  // Glyph 0 is .notdef from here on, so the first glyph a test adds is font.Items(1). The default
  // master has to exist before the AddGlyph call, which puts the outline in the layer of regular.
  void SetUp() override {
    font.GlobalMetrics().fUnitsPerEm = 1000;
    wght = font.VariationAxes().AddVariationAxis();
    wght->AxisTag = TTag("wght");
    wght->minValue = 100;
    wght->defaultValue = 400;
    wght->maxValue = 900;
    wght->axisNameID = 256;
    font.VariationAxes().RebuildIds();
    regular = font.FontMasters().AddDefault();
    AddGlyph(QStringLiteral(".notdef"), {});
  }

  // Adds a glyph whose contours go into the layer of the default master. Other masters get theirs
  // through SetLayer. The advance of 500 is also the one Assemble gives its MiniGlyph entries, so
  // the two have to change together.
  TGlyphContainer* AddGlyph(const QString& aName, const std::vector<TPoints>& aContours) {
    font.BeginUpdate();
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(aName);
    font.EndUpdate();
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(regular, false);
    for (const TPoints& contour : aContours) AddCubic(layer->Outline().Elements(), contour);
    layer->Metrics().InitAW(500);
    return glyph;
  }

  // The glyph's layer of aMaster with the given contours.
  void SetLayer(TGlyphContainer* aGlyph, TFontMaster* aMaster, const std::vector<TPoints>& aContours) {
    TGlyphLayerMaster* layer = aGlyph->Layers().ForceMaster(aMaster, false);
    // The layer may already hold contours, as when a test replaces a glyph's default outline.
    // Without the Clear the new contours would be appended to the old ones.
    layer->Outline().Elements().Clear();
    for (const TPoints& contour : aContours) AddCubic(layer->Outline().Elements(), contour);
    layer->Metrics().InitAW(500);
  }

  // Each call builds a new exporter from the document as it stands and destroys the previous one.
  // Tests read IsVariable, CharStrings, Subroutines and Warnings from the member afterwards, so
  // those describe the latest Write, and a pointer handed out through aKeep ends with the next
  // call.
  QByteArray Write(bool aSubroutines = true, TCFF2Exporter** aKeep = nullptr) {
    exporter = std::make_unique<TCFF2Exporter>(font, *regular);
    exporter->UseSubroutines = aSubroutines;
    TMemoryStream stream;
    exporter->SaveToStream(stream);
    if (aKeep) *aKeep = exporter.get();
    return stream.Bytes();
  }

  // An OpenType font of the table and the other tables a reader needs.
  QString Assemble(const QByteArray& aCFF2, const QString& aName) {
    std::vector<qmtest::MiniGlyph> glyphs;
    // Glyph g is mapped to code 0x60 + g, so glyph 1 is reached by "a". Glyph 0 gets no code.
    for (int32_t g = 0; g < font.Count(); ++g)
      glyphs.push_back({font.Items(g)->Name(), 500, {}, g == 0 ? std::vector<int>{} : std::vector<int>{0x60 + g}});
    std::vector<qmtest::SfntTable> tables;
    for (qmtest::SfntTable& t : qmtest::MiniFontTables(glyphs)) {
      // The outlines are in the CFF2 table added below, so the TrueType outline tables are left
      // out.
      if (t.Tag == "glyf" || t.Tag == "loca") continue;
      // The short maxp of a font with CFF outlines: version 0.5, then the glyph count as two
      // bytes, high byte first. A count of 300 gives 1 and 44.
      if (t.Tag == "maxp") t.Data = qmtest::Bytes({0, 0, 0x50, 0, uint8_t(font.Count() >> 8), uint8_t(font.Count() & 0xFF)});
      if (t.Tag == "head") t.Data[51] = 0;  // short loca, unused
      tables.push_back(t);
    }
    tables.push_back({"CFF2", aCFF2});
    TTableOS_2 os2;
    TMemoryStream os2Stream;
    os2.SaveToStream(os2Stream);
    tables.push_back({"OS/2", os2Stream.Bytes()});
    TTableName name;
    // Name 256 is the axisNameID that SetUp gives the weight axis. fvar refers to it by that
    // number, so the name table has to hold it.
    const std::pair<int, const char*> names[] = {{1, "Test"}, {2, "Regular"}, {3, "Test"}, {4, "Test"},
                                                 {6, "Test-Regular"}, {256, "Weight"}, {258, "Bold"}};
    for (const auto& [id, text] : names) name.NameList.SetNameString(3, 1, 0x409, uint16_t(id), QString::fromLatin1(text));
    TMemoryStream nameStream;
    name.SaveToStream(nameStream);
    tables.push_back({"name", nameStream.Bytes()});
    // This asks the exporter of the latest Write, not aCFF2 itself. When two tables are assembled
    // after two writes, both have to be variable or both static, or one font gets the wrong
    // companion tables.
    if (exporter && exporter->IsVariable()) {
      TMemoryStream fvar, hvar;
      TTableFvar::Write(font, fvar);
      TTableHVAR::Write(font, hvar);
      tables.push_back({"fvar", fvar.Bytes()});
      tables.push_back({"HVAR", hvar.Bytes()});
    }
    // The table directory of an sfnt file lists its tags in ascending order, and the tables above
    // were appended in no particular order. Capitals sort before small letters, so CFF2 and OS/2
    // come ahead of cmap and name.
    std::sort(tables.begin(), tables.end(), [](const auto& x, const auto& y) { return x.Tag < y.Tag; });
    const QString path = qmtest::OutputPath(aName + QStringLiteral(".otf"));
    QFile file(path);
    // EXPECT rather than ASSERT, since googletest's ASSERT macros return without a value and this
    // function returns the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(qmtest::BuildSfnt(tables, 0x4F54544F));
    return path;
  }

  // Gives the program's exit code, or -1 when it does not start or runs longer than five minutes,
  // in which case aLines is left as it was. Anything on standard error becomes one last entry
  // after the output lines, so a caller that compares lines has to filter them first.
  static int Run(const QString& aProgram, const QStringList& aArguments, QStringList& aLines) {
    QProcess process;
    process.start(aProgram, aArguments);
    if (!process.waitForFinished(300000)) return -1;
    aLines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (!err.isEmpty()) aLines << err;
    return process.exitCode();
  }

  // fontTools' drawing of every glyph ("G name path" lines), at a user location or the default.
  QStringList Draw(const QString& aFont, const QStringList& aLocation = {}) {
    QStringList lines;
    // Location arguments such as wght=900 follow the font path. A failed run is recorded with its
    // output, and the lines are still returned.
    EXPECT_EQ(Run(QStringLiteral("/usr/bin/python3"),
                  QStringList{qmtest::FixturePath(QStringLiteral("cff2_oracle.py")), aFont} + aLocation, lines),
              0)
        << lines.join(QLatin1Char('\n')).toStdString();
    return lines;
  }

  // Without ots-sanitize installed this returns quietly and the calling test goes on. A failed
  // ASSERT in here leaves this function, not the test that called it.
  void Sanitize(const QString& aFont) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) return;
    QStringList lines;
    QProcess process;
    // Both channels are merged so that the failure message below shows whatever the program
    // printed, on either one.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/ots-sanitize"), {aFont, aFont + QStringLiteral(".sanitized")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
  }

  static bool HaveFontTools() { return QFileInfo::exists(QStringLiteral("/usr/bin/python3")); }

  // Members are destroyed in reverse order, so the exporter, declared last, goes before the font
  // it was constructed from.
  TFontContainer font;
  TVariationAxis* wght = nullptr;
  TFontMaster* regular = nullptr;
  std::unique_ptr<TCFF2Exporter> exporter;
};

// A line, a cubic and a line: the two points marked false are the control points of the curve from
// 0,0 to 100,100. Tests make a bold version by moving point 3, the end of that curve, from x 100
// to 140.
const TPoints kShapeA = {{0, 0}, {0, 50, false}, {50, 100, false}, {100, 100}, {100, 0}};
// Starts off-curve: written from its third point.
const TPoints kShapeO = {{0, -10, false}, {100, -10, false}, {100, 50}, {100, 110, false}, {0, 110, false}, {0, 50}};

}  // namespace

// Pins the layout byte by byte, so any change in the order or the number encoding of the writer
// shows here. The offsets are fixed because the operands are written at a constant five bytes: the
// Top DICT is 6 bytes for CharStrings and 7 for FDArray, and it starts behind the 5-byte header.
TEST_F(CFF2Font, OneMasterIsStatic) {
  AddGlyph(QStringLiteral("a"), {kShapeA});
  const QByteArray table = Write();
  EXPECT_FALSE(exporter->IsVariable());
  // Header, then a 13-byte Top DICT: CharStrings at 22, the FDArray, no vstore.
  EXPECT_EQ(table.left(5), qmtest::Bytes({2, 0, 5, 0, 13}));
  // The operand 22 is where the charstrings start: 5 header bytes, 13 of Top DICT and 4 for the
  // empty global subroutine INDEX.
  EXPECT_EQ(table.mid(5, 6), qmtest::Bytes({29, 0, 0, 0, 22, 17}));
  EXPECT_EQ(uint8_t(table[11]), 29);
  EXPECT_EQ(table.mid(16, 2), qmtest::Bytes({12, 36}));
  EXPECT_EQ(table.mid(18, 4), qmtest::Bytes({0, 0, 0, 0}));  // no global subroutines
  EXPECT_EQ(Be32(table, 22), 2u);                           // two charstrings
  // .notdef has none: its two offsets are equal.
  EXPECT_EQ(uint8_t(table[27]), 1);
  // The INDEX has its count at 22, its offset size at 26 and its offsets from 27. Offsets count
  // from 1, and the first charstring runs from offset 1 to offset 1, so it is empty.
  EXPECT_EQ(uint8_t(table[28]), 1);
  EXPECT_TRUE(exporter->Subroutines().empty());
  // The operand of the FDArray entry: its marker byte is at 11, the four bytes of the offset at
  // 12.
  const uint32_t fdArray = Be32(table, 12);
  // FDArray: one font DICT of 11 bytes pointing at the Private DICT right behind it; no Subrs.
  EXPECT_EQ(table.mid(fdArray, 7), qmtest::Bytes({0, 0, 0, 1, 1, 1, 12}));
  // The font DICT starts at fdArray + 7, behind the INDEX header. Its first operand, the size, has
  // its four bytes at + 8, and the second, the offset, at + 13. The two-operand entry ends with a
  // one-byte operator at + 17, hence the Private DICT at + 18.
  const uint32_t privateSize = Be32(table, fdArray + 8), privateOffset = Be32(table, fdArray + 13);
  EXPECT_EQ(privateOffset, fdArray + 18);
  // Nothing follows the Private DICT in a static table without subroutines.
  EXPECT_EQ(privateOffset + privateSize, uint32_t(table.size()));
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString path = Assemble(table, QStringLiteral("static"));
  Sanitize(path);
  const QStringList lines = Draw(path);
  // FontMatrix is missing from the list since 1000 units per em is what a reader assumes without
  // one.
  EXPECT_TRUE(lines.contains(QStringLiteral("T CharStrings FDArray"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("G a M 0,0 C 0,50 50,100 100,100 L 100,0 Z"))) << lines.join('\n').toStdString();
}

TEST_F(CFF2Font, OtherEmGetsAFontMatrix) {
  font.GlobalMetrics().fUnitsPerEm = 2048;
  AddGlyph(QStringLiteral("a"), {kShapeA});
  const QByteArray table = Write();
  EXPECT_GT(Be16(table, 3), 13);
  // The matrix comes ahead of the 13 bytes the static Top DICT always has, so its two-byte
  // operator ends right before them. With a DICT of 40 bytes those 13 would start at 32 and the
  // operator would be at 30.
  EXPECT_EQ(table.mid(5 + Be16(table, 3) - 13 - 2, 2), qmtest::Bytes({12, 7}));
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QStringList lines = Draw(Assemble(table, QStringLiteral("em2048")));
  EXPECT_TRUE(lines.contains(QStringLiteral("T CharStrings FDArray FontMatrix"))) << lines.join('\n').toStdString();
}

// A charstring operand's integer part is a signed 16-bit number, at most 32767, so a step of 40000
// cannot be written. The exception has to give both the value and the glyph, so that the user can
// find the outline.
TEST_F(CFF2Font, ValuesBeyondSixteenBitsNameTheGlyph) {
  AddGlyph(QStringLiteral("far"), {{{0, 0}, {40000, 0}, {40000, 10}}});
  // Master positions are normalized: 1 is the top of the axis, wght 900, and the default 400 is 0.
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  SetLayer(font.Items(1), bold, {{{0, 0}, {40000, 0}, {40000, 20}}});
  try {
    Write();
    FAIL() << "written";
  } catch (const ECFF2Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("CFF2: charstring value out of range: 40000"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("\"far\""))) << e.Message().toStdString();
  }
}

// Covers four cases in one font: a curve point that moves, a moved point in a contour that gets
// rotated, masters that do not match, and masters that are equal.
TEST_F(CFF2Font, BlendsFollowTheBoldMaster) {
  TGlyphContainer* a = AddGlyph(QStringLiteral("a"), {kShapeA});
  TGlyphContainer* o = AddGlyph(QStringLiteral("o"), {kShapeO});
  TGlyphContainer* c = AddGlyph(QStringLiteral("c"), {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
  AddGlyph(QStringLiteral("d"), {{{0, 0}, {0, 10}, {10, 10}}});
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  TPoints boldA = kShapeA;
  boldA[3].X = 140;
  SetLayer(a, bold, {boldA});
  TPoints boldO = kShapeO;
  // This is the off-curve point the contour starts with. The written contour starts at 100,50, so
  // the point turns up as the first control of the second curve. Both masters have to be rotated
  // alike, or its delta would land on another point.
  boldO[0] = {-20, -30, false};
  SetLayer(o, bold, {boldO});
  // Five points against four: not compatible.
  SetLayer(c, bold, {{{0, 0}, {0, 100}, {50, 120}, {100, 100}, {100, 0}}});
  // Glyph 4 is "d". Its bold outline equals the default one, so there is no delta to write.
  SetLayer(font.Items(4), bold, {{{0, 0}, {0, 10}, {10, 10}}});
  SetLayer(font.Items(0), bold, {});
  font.VarInstances().AddInstance()->Coordinates.Assign(TVarCoordinates{400});
  const QByteArray table = Write();
  EXPECT_TRUE(exporter->IsVariable());
  EXPECT_EQ(exporter->Warnings(), QStringList{QStringLiteral("CFF2: the masters of glyph \"c\" are not compatible; it "
                                                             "is written without variations.")});
  // The 13 bytes of the static Top DICT and 6 more for the variation store: a five-byte operand
  // and its operator.
  EXPECT_EQ(Be16(table, 3), 19);
  EXPECT_EQ(uint8_t(table[5 + 18]), 24);  // vstore last in the Top DICT
  // The glyph without variations and the incompatible one are static: no blend.
  EXPECT_FALSE(exporter->CharStrings()[3].contains(char(16)));
  // Byte 16 is the blend operator in a charstring. The search is not misled by operands here:
  // one-byte operands are the value plus 139, so 10 is 149 and 100 is 239.
  EXPECT_FALSE(exporter->CharStrings()[4].contains(char(16)));
  EXPECT_TRUE(exporter->CharStrings()[1].contains(char(16)));
  // Glyph "a"'s regions are those of the first variation data: no vsindex.
  EXPECT_NE(uint8_t(exporter->CharStrings()[1][1]), 15);
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString path = Assemble(table, QStringLiteral("variable"));
  Sanitize(path);
  // These are the lines drawn at the default location. Within this test the name hides the
  // fixture's master pointer, which Write has already used above.
  const QStringList regular = Draw(path);
  EXPECT_TRUE(regular.contains(QStringLiteral("G a M 0,0 C 0,50 50,100 100,100 L 100,0 Z"))) << regular.join('\n').toStdString();
  EXPECT_TRUE(regular.contains(QStringLiteral("G o M 100,50 C 100,110 0,110 0,50 C 0,-10 100,-10 100,50 Z")))
      << regular.join('\n').toStdString();
  // The incompatible glyph keeps the four points of the default master.
  EXPECT_TRUE(regular.contains(QStringLiteral("G c M 0,0 L 0,100 L 100,100 L 100,0 Z")));
  const QStringList heavy = Draw(path, {QStringLiteral("wght=900")});
  EXPECT_TRUE(heavy.contains(QStringLiteral("G a M 0,0 C 0,50 50,100 140,100 L 100,0 Z"))) << heavy.join('\n').toStdString();
  EXPECT_TRUE(heavy.contains(QStringLiteral("G o M 100,50 C 100,110 0,110 0,50 C -20,-30 100,-10 100,50 Z")))
      << heavy.join('\n').toStdString();
  // 650 lies halfway between 400 and 900, so half of the delta of 40 applies: 100 + 0.5 * 40 =
  // 120.
  const QStringList half = Draw(path, {QStringLiteral("wght=650")});
  EXPECT_TRUE(half.contains(QStringLiteral("G a M 0,0 C 0,50 50,100 120,100 L 100,0 Z"))) << half.join('\n').toStdString();
}

// Six glyphs with the same two contours give the writer sequences worth sharing. One contour
// varies and the other does not, so sharing has to work with and without blends.
TEST_F(CFF2Font, SubroutinesDrawTheSamePaths) {
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  SetLayer(font.Items(0), bold, {});
  TPoints boldA = kShapeA;
  boldA[3].X = 140;
  for (int i = 0; i < 6; ++i) {
    TGlyphContainer* g = AddGlyph(QStringLiteral("a%1").arg(i), {kShapeA, kShapeO});
    SetLayer(g, bold, {boldA, kShapeO});
  }
  const QByteArray plain = Write(false);
  const std::vector<QByteArray> plainCharStrings = exporter->CharStrings();
  // The packed table is written last, so the subroutines read from the exporter below are the ones
  // of this table.
  const QByteArray packed = Write(true);
  ASSERT_FALSE(exporter->Subroutines().empty());
  EXPECT_LT(packed.size(), plain.size());
  // The Private DICT names the Subrs INDEX right behind it.
  const uint32_t fdArray = Be32(packed, 5 + 6 + 1);
  const uint32_t privateSize = Be32(packed, fdArray + 8), privateOffset = Be32(packed, fdArray + 13);
  EXPECT_EQ(uint8_t(packed[privateOffset + privateSize - 1]), 19);
  // The Subrs operand counts from the start of the Private DICT, so an INDEX right behind the DICT
  // has the DICT's own size as its offset. The operand's four bytes stand just before the
  // operator, the last byte.
  EXPECT_EQ(Be32(packed, privateOffset + privateSize - 5), privateSize);
  EXPECT_EQ(Be32(packed, privateOffset + privateSize), uint32_t(exporter->Subroutines().size()));
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString withSubrs = Assemble(packed, QStringLiteral("subrs"));
  Sanitize(withSubrs);
  const QString without = Assemble(plain, QStringLiteral("nosubrs"));
  for (const QStringList& location : {QStringList{}, QStringList{QStringLiteral("wght=900")}}) {
    QStringList a = Draw(withSubrs, location), b = Draw(without, location);
    // The remaining lines describe the DICTs, which differ between the two fonts, or come from
    // standard error.
    a.removeIf([](const QString& l) { return !l.startsWith(QLatin1String("G ")); });
    b.removeIf([](const QString& l) { return !l.startsWith(QLatin1String("G ")); });
    EXPECT_EQ(a, b);
    // Two empty lists would compare equal, so the number of drawn glyphs is checked as well.
    EXPECT_EQ(a.size(), font.Count());
  }
}

TEST_F(CFF2Font, PrivateDictZones) {
  AddGlyph(QStringLiteral("a"), {kShapeA});
  font.AlignmentMetrics().ImportBlueValues(regular, {-10, 0, 500, 510}, {-200, -190});
  QByteArray table = Write();
  ASSERT_FALSE(exporter->IsVariable());
  // Not a skip: the byte checks of the variable table further down have to run without Python too.
  if (HaveFontTools()) {
    const QString path = Assemble(table, QStringLiteral("zones"));
    Sanitize(path);
    const QStringList lines = Draw(path);
    EXPECT_TRUE(lines.contains(QStringLiteral("V BlueValues [-10, 0, 500, 510]"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("V OtherBlues [-200, -190]"))) << lines.join('\n').toStdString();
  }
  // A bold master with higher zones: the Private DICT blends them under its own vsindex.
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  SetLayer(font.Items(0), bold, {});
  TPoints boldA = kShapeA;
  boldA[3].X = 140;
  SetLayer(font.Items(1), bold, {boldA});
  // Zones are stored as steps from the value before: -10, 10, 500, 10 in the default and -12, 12,
  // 520, 12 in the bold. The deltas to blend are therefore -2, 2, 20 and 2.
  font.AlignmentMetrics().ImportBlueValues(bold, {-12, 0, 520, 532}, {-200, -190});
  table = Write();
  const uint32_t fdArray = Be32(table, 5 + 6 + 1);
  const uint32_t privateSize = Be32(table, fdArray + 8), privateOffset = Be32(table, fdArray + 13);
  const QByteArray privateDict = table.mid(privateOffset, privateSize);
  // Stops the test before the next line reads byte 5 of a DICT that is too short.
  ASSERT_GE(privateDict.size(), 6);
  // The operand takes bytes 0 to 4, the operator byte 5. It has to come before the blends, since
  // it selects the variation data they use.
  EXPECT_EQ(uint8_t(privateDict[5]), 22);  // vsindex first
  // In a Private DICT the blend operator is 23, not the 16 of charstrings.
  EXPECT_TRUE(privateDict.contains(char(23)));
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString path = Assemble(table, QStringLiteral("zonesvariable"));
  Sanitize(path);
  const QStringList lines = Draw(path);
  EXPECT_TRUE(lines.contains(QStringLiteral("G a M 0,0 C 0,50 50,100 100,100 L 100,0 Z"))) << lines.join('\n').toStdString();
}

// Cantarell with a second master 10% wider: the default outlines are the
// font's own, and with subroutines every glyph draws as without them.
TEST_F(CFF2Font, CantarellWithAWideMaster) {
  const QString cantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");
  QFile file(cantarell);
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "fonts-cantarell is not installed";
  qmtest::ImportWithSourceNames(font, file.readAll());
  // Write builds the exporter from this member, so it has to point at the default master of the
  // imported document.
  regular = font.FontMasters().DefaultMaster();
  // The same range as in SetUp, so the master placed at 1 below is the one drawn at wght=900.
  TVariationAxis* axis = font.AddVariationAxis(-1, false);
  axis->AxisTag = TTag("wght");
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axis->axisNameID = 256;
  TFontMaster* wide = font.FontMasters().AddMaster(TVarTuple{1});
  for (int32_t g = 0; g < font.Count(); ++g) {
    TGlyphContainer* glyph = font.Items(g);
    TGlyphLayerMaster* main = glyph->Layers().FindByMaster(regular);
    if (!main) continue;
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(wide, false);
    layer->CopyFrom(*main);
    // The layer starts as a copy, so both masters have the same points in the same order and stay
    // compatible. Path points have their x scaled and rounded, 123 becoming 135; elements that are
    // not paths stay as copied.
    for (TOutlineElement* element : layer->Outline().Elements())
      if (TOutlinePath* path = element->AsPath())
        for (TTrueTypePoint* p : path->Contour()) p->Coordinate.X = std::nearbyint(p->Coordinate.X * 1.1);
  }
  const QByteArray plain = Write(false);
  const QByteArray packed = Write(true);
  EXPECT_FALSE(exporter->Subroutines().empty());
  EXPECT_LT(packed.size(), plain.size());
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString withSubrs = Assemble(packed, QStringLiteral("cantarell-subrs"));
  Sanitize(withSubrs);
  const QString without = Assemble(plain, QStringLiteral("cantarell-nosubrs"));
  auto glyphLines = [](QStringList aLines) {
    aLines.removeIf([](const QString& l) { return !l.startsWith(QLatin1String("G ")); });
    return aLines;
  };
  // The reference is the installed font itself, drawn by the same script from its own CFF table.
  const QStringList original = glyphLines(Draw(cantarell));
  const QStringList atDefault = glyphLines(Draw(withSubrs));
  // The loop below indexes both lists by the same number, so a difference in length has to end the
  // test here.
  ASSERT_EQ(atDefault.size(), original.size());
  int differences = 0;
  // Counts all differences but prints the first five, to keep the report readable when many glyphs
  // are wrong.
  for (int i = 0; i < original.size(); ++i)
    if (atDefault[i] != original[i] && ++differences <= 5)
      ADD_FAILURE() << "CFF2 " << atDefault[i].toStdString() << "\nCFF  " << original[i].toStdString();
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(atDefault, glyphLines(Draw(without)));
  // No source font exists for the wide end of the axis, so there the two written fonts are
  // compared with each other.
  EXPECT_EQ(glyphLines(Draw(withSubrs, {QStringLiteral("wght=900")})),
            glyphLines(Draw(without, {QStringLiteral("wght=900")})));
}

// A second master makes the font variable even if it is equal to the default. The table then still
// needs a variation store, here one with nothing in it.
TEST_F(CFF2Font, VariableWithoutVariationsKeepsOneEmptyVariationData) {
  TGlyphContainer* a = AddGlyph(QStringLiteral("a"), {kShapeA});
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  SetLayer(a, bold, {kShapeA});
  SetLayer(font.Items(0), bold, {});
  const QByteArray table = Write();
  ASSERT_TRUE(exporter->IsVariable());
  for (const QByteArray& cs : exporter->CharStrings()) {
    EXPECT_FALSE(cs.contains(char(16)));
    // The size test comes first because the charstring of .notdef is empty and has no second byte.
    EXPECT_FALSE(cs.size() >= 2 && uint8_t(cs[1]) == 15);
  }
  EXPECT_TRUE(exporter->Subroutines().empty());
  // The vstore: its length, format 1, the region list, one data subtable.
  const uint32_t vstore = Be32(table, 5 + 13 + 1);
  // The store is preceded by a 16-bit length that does not count itself. Offsets inside the store
  // count from behind that length, which is why it is cut off here.
  const QByteArray store = table.mid(vstore + 2, Be16(table, vstore));
  EXPECT_EQ(vstore + 2 + Be16(table, vstore), uint32_t(table.size()));
  EXPECT_EQ(Be16(store, 0), 1);
  // In the store the format is at 0, the offset of the region list at 2, the number of data
  // subtables at 6 and the first subtable's offset at 8.
  EXPECT_EQ(Be16(store, 6), 1);                     // one ItemVariationData
  // The region list starts with the axis count, and the region count is the second 16-bit number.
  EXPECT_EQ(Be16(store, Be32(store, 2) + 2), 0);    // no regions
  const uint32_t data = Be32(store, 8);
  EXPECT_EQ(store.mid(data, 6), qmtest::Bytes({0, 0, 0, 0, 0, 0}));  // no items, no columns
}

TEST_F(CFF2Font, PrivateDictStems) {
  AddGlyph(QStringLiteral("a"), {kShapeA});
  TStemsFont& stems = font.Stems();
  TStemDef* h = stems.Defs().AddNew(TStemOrientation::soHorizontal, QStringLiteral("h"));
  TStemDef* v = stems.Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("v"));
  stems.SetStandard(h);
  stems.SetStandard(v);
  stems.SetValue(h, regular, 80);
  // A fraction, so that the writing of real numbers is covered beside the integer 80.
  stems.SetValue(v, regular, 82.5);
  QByteArray table = Write();
  ASSERT_FALSE(exporter->IsVariable());
  if (HaveFontTools()) {
    const QString path = Assemble(table, QStringLiteral("stems"));
    Sanitize(path);
    const QStringList lines = Draw(path);
    EXPECT_TRUE(lines.contains(QStringLiteral("V StdHW 80"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("V StdVW 82.5"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("V StemSnapH [80]"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("V StemSnapV [82.5]"))) << lines.join('\n').toStdString();
  }
  // A bold master with wider stems: the stems blend.
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  SetLayer(font.Items(0), bold, {});
  TPoints boldA = kShapeA;
  boldA[3].X = 140;
  SetLayer(font.Items(1), bold, {boldA});
  // The deltas the checks below expect are 100 - 80 = 20 and 120 - 82.5 = 37.5.
  stems.SetValue(h, bold, 100);
  stems.SetValue(v, bold, 120);
  table = Write();
  const uint32_t fdArray = Be32(table, 5 + 6 + 1);
  // The font DICT gives the size first, at + 8, and the offset at + 13, while mid takes them the
  // other way round.
  const QByteArray privateDict = table.mid(Be32(table, fdArray + 13), Be32(table, fdArray + 8));
  EXPECT_EQ(uint8_t(privateDict[5]), 22);
  // StdHW: 80, its delta 20, count 1, blend, operator 10.
  EXPECT_TRUE(privateDict.contains(qmtest::Bytes({29, 0, 0, 0, 80, 29, 0, 0, 0, 20, 29, 0, 0, 0, 1, 23, 10})))
      << qmtest::Hex(privateDict).toStdString();
  if (!HaveFontTools()) GTEST_SKIP() << "no python3";
  const QString path = Assemble(table, QStringLiteral("stemsvariable"));
  Sanitize(path);
  const QStringList lines = Draw(path);
  // fontTools gives a blended value as the default and its delta.
  for (const char* line : {"P StdHW StdVW StemSnapH StemSnapV vsindex", "V StdHW [80, 20]", "V StdVW [82.5, 37.5]",
                           "V StemSnapH [[80, 20]]", "V StemSnapV [[82.5, 37.5]]"})
    EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n" << lines.join('\n').toStdString();
}

// The 'CFF2' table object: a table read from a font writes its bytes back
// untouched; given the document and its default master it writes what the
// writer writes, and once built it keeps those bytes after the document
// changes. Another tag, or only one of the two, is refused.
TEST_F(CFF2Font, TableObjectWritesThroughTheWriter) {
  EXPECT_THROW(TTableCFF2(TTag("CFF ")), FontException);
  TGlyphContainer* a = AddGlyph(QStringLiteral("a"), {kShapeA});
  TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
  TPoints boldA = kShapeA;
  boldA[3].X = 140;
  SetLayer(a, bold, {boldA});
  SetLayer(font.Items(0), bold, {});
  const QByteArray expected = Write();

  TTableCFF2 read;
  // The length is given since the bytes contain zeros, and without it QByteArray would stop at the
  // first one.
  TMemoryStream source(QByteArray("\x02\x00\x05\x00\x00", 5));
  read.LoadFromStream(source);
  TMemoryStream readBack;
  read.SaveToStream(readBack);
  EXPECT_EQ(readBack.Bytes(), QByteArray("\x02\x00\x05\x00\x00", 5));

  TTableCFF2 table;
  EXPECT_TRUE(table.IsEmpty());
  table.SetFontContainer(&font);
  EXPECT_FALSE(table.IsEmpty());
  TMemoryStream refused;
  EXPECT_THROW(table.SaveToStream(refused), FontException);
  // The refusal comes before any output, so the stream is not left with part of a table.
  EXPECT_EQ(refused.Size(), 0);
  table.SetDefaultMaster(regular);
  TMemoryStream written;
  table.SaveToStream(written);
  EXPECT_EQ(written.Bytes(), expected);
  // Build fixes the bytes and lets go of the document, so later saves no longer depend on it.
  table.Build();
  EXPECT_EQ(table.FontContainer(), nullptr);
  // Replaces the default outline by one of four points, which a table still written from the
  // document would show.
  SetLayer(a, regular, {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
  TMemoryStream kept;
  table.SaveToStream(kept);
  EXPECT_EQ(kept.Bytes(), expected);
}
