// The CFF font entry made from a document: its dictionary values from the
// default instance and the export master, and Cantarell's entry written
// back into the font passing ots-sanitize.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "document/fontcontainer.h"
#include "export/exporttestsupport.h"
#include "export/truetypetocff.h"
#include "fontdata/fontglobalmetrics.h"
#include "support/testsupport.h"
#include "tables/cff.fontset.h"
#include "tables/importtestsupport.h"
#include "tables/tablecff.h"
#include "tables/truetypefontlight.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kCantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf");

// Entry points into the table that Table owns and is valid only as long as that table lives.
// Moving the struct hands over the unique_ptr but leaves the table where it is, so returning a
// Converted by value keeps Entry usable.
struct Converted {
  std::unique_ptr<TTableCFF> Table;
  TCFFFontEntry* Entry = nullptr;
  QStringList Warnings;
};

// The font must already have a default master, since the pointer is dereferenced without a check.
// Each call fills a new table, and its entry 0 and the warnings are read only after Convert() has
// run.
Converted Convert(TFontContainer& aFont, const TCalculatedProperties& aProperties = {}) {
  Converted result;
  result.Table = std::make_unique<TTableCFF>(TTag("CFF "));
  TTrueTypeToCFFConverter converter(aFont, *aFont.FontMasters().DefaultMaster(), aProperties, *result.Table);
  converter.Convert();
  result.Entry = result.Table->CFFFont().GetItem(0);
  result.Warnings = converter.Warnings();
  return result;
}

// A font of one empty glyph with a default master and its default instance.
class CFFEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    font.GlobalMetrics().fUnitsPerEm = 1000;
    font.ForceDefaultInstance();
    font.BeginUpdate();
    font.AddGlyph()->SetName(QStringLiteral(".notdef"));
    font.AddGlyph()->SetName(QStringLiteral("A"));
    font.EndUpdate();
  }
  // Relies on ForceDefaultInstance() in SetUp having put the default instance at index 0.
  TVarInstance& Instance() { return *font.VarInstances()[0]; }
  TFontContainer font;
};

}  // namespace

TEST_F(CFFEntry, ForceBoldFromWeightClassOrTheBoldBit) {
  struct Case {
    int Weight, Selection;
    bool Bold;
  };
  // The weight limit lies between 599 and 600. At weight 500 the result depends on the selection
  // bits alone: bit 5 is the OS/2 bold bit and forces bold, while bit 6, the regular bit, does
  // not.
  for (const Case& c : {Case{400, 0, false}, Case{599, 0, false}, Case{600, 0, true}, Case{500, 1 << 5, true},
                        Case{500, 1 << 6, false}}) {
    Instance().WeightClass = c.Weight;
    Instance().Selection = c.Selection;
    EXPECT_EQ(Convert(font).Entry->ForceBold, c.Bold) << c.Weight << " " << c.Selection;
  }
}

TEST_F(CFFEntry, TopDictValues) {
  TFontMaster& master = *font.FontMasters().DefaultMaster();
  master.Metrics().UnderlinePosition = -100;
  master.Metrics().UnderlineThickness = 51;
  master.MetricsEx().ItalicAngle = -11.5;
  font.GlobalMetrics().fUnitsPerEm = 2048;
  // The version is the 16.16 revision in decimal with three places: the fraction 0x0106 is 262,
  // and 262 / 65536 is 0.003998, so 2 and that fraction give "2.004".
  font.GlobalMetrics().fFontRevision = TFixedRec{0x0106, 2};
  font.GlobalMetrics().fNameCopyright.SetDefaultName(QStringLiteral("(c) Someone"));
  Instance().NamePostScript.SetDefaultName(QStringLiteral("Test-Regular"));
  Instance().NameFontFamily.SetDefaultName(QStringLiteral("Test"));
  Instance().NameFontSubfamily.SetDefaultName(QStringLiteral("Regular"));
  Instance().NameFullFontName.SetDefaultName(QStringLiteral("Test Regular"));
  // In PANOSE, proportion 9 of family type 2 (Latin text) means monospaced. IsFixedPitch is
  // expected to follow from these two values.
  Instance().Panose.FamilyType = 2;
  Instance().Panose.Proportion = 9;
  TCalculatedProperties properties;
  properties.AvgCharWidth = 480;
  // The sides are given as left, top, right, bottom, with Top holding the lower y value.
  properties.BoundingBoxInfo.BoundingBox = TDoubleRect{-20.5, -210.4, 1000.6, 900.5};
  const Converted c = Convert(font, properties);
  const TCFFFontEntry& e = *c.Entry;
  // CFF places the underline by the centre of its stroke, so half the thickness comes off the
  // position: 51 / 2 is 25 in whole numbers, and -100 - 25 is -125. Rounding -125.5 half to even
  // would give -126.
  EXPECT_EQ(e.UnderlinePosition, -125);
  EXPECT_EQ(e.UnderlineThickness, 51);
  EXPECT_DOUBLE_EQ(e.ItalicAngle, -11.5);
  // The font matrix scales font units to the em, so its two diagonal values are 1 / 2048 for this
  // font.
  EXPECT_DOUBLE_EQ(e.Matrix2[0], 1.0 / 2048);
  EXPECT_DOUBLE_EQ(e.Matrix2[4], 1.0 / 2048);
  EXPECT_EQ(e.Matrix2[1], 0);
  EXPECT_EQ(e.Matrix2[3], 0);
  EXPECT_EQ(e.Version, QStringLiteral("2.004"));
  EXPECT_EQ(e.Name, QStringLiteral("Test-Regular"));
  EXPECT_EQ(e.FamilyName, QStringLiteral("Test"));
  // The entry's weight is the subfamily name, not a number or a word derived from WeightClass.
  EXPECT_EQ(e.Weight, QStringLiteral("Regular"));
  EXPECT_EQ(e.FullFontName, QStringLiteral("Test Regular"));
  EXPECT_EQ(e.Copyright, QStringLiteral("(c) Someone"));
  EXPECT_TRUE(e.IsFixedPitch);
  EXPECT_EQ(e.DefaultWidthX, 200);
  EXPECT_EQ(e.NominalWidthX, 480);
  // Each side goes to the nearest whole number, not outwards: -20.5 gives -20, -210.4 gives -210
  // and 1000.6 gives 1001.
  EXPECT_EQ(e.FontBBox.Left, -20);
  EXPECT_EQ(e.FontBBox.Top, -210);
  EXPECT_EQ(e.FontBBox.Right, 1001);
  EXPECT_EQ(e.FontBBox.Bottom, 900);  // half to even
  EXPECT_EQ(e.CharSet, (QStringList{".notdef", "A"}));
  // Without stem definitions there are no stems.
  EXPECT_EQ(e.StdHW, 0);
  EXPECT_EQ(e.StdVW, 0);
  EXPECT_TRUE(e.StemSnapH.isEmpty());
  EXPECT_TRUE(e.StemSnapV.isEmpty());
}

TEST_F(CFFEntry, LongFullNameIsCutWithAWarning) {
  Instance().NameFullFontName.SetDefaultName(QStringLiteral("A Very Long Family Name Bold"));  // 28
  const Converted cut = Convert(font);
  EXPECT_EQ(cut.Entry->FullFontName, QStringLiteral("A Very Long Family Name Bo"));
  // The warning quotes the name before the cut. Comparing the whole list also checks that the
  // conversion gave no other warning.
  EXPECT_EQ(cut.Warnings, QStringList{QStringLiteral("The full font name \"A Very Long Family Name Bold\" is cut to "
                                                     "26 characters in the CFF table.")});
  // A name without spaces is cut by count in the same way, from 30 characters to 26.
  Instance().NameFullFontName.SetDefaultName(QString(30, QLatin1Char('x')));
  EXPECT_EQ(Convert(font).Entry->FullFontName.size(), 26);
}

// Cantarell read into the document gives its own zones and stems back, and
// the written table, spliced into the font, passes ots-sanitize.
TEST(CFFEntryOfARealFont, CantarellZonesStemsAndSanitizer) {
  QFile file(kCantarell);
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "fonts-cantarell is not installed";
  const QByteArray original = file.readAll();
  TFontContainer font;
  // The file's bytes are kept after the import, because the written table is later spliced into a
  // second copy loaded from them.
  qmtest::ImportWithSourceNames(font, original);
  TCalculatedProperties properties;
  properties.AvgCharWidth = 500;
  properties.BoundingBoxInfo.BoundingBox = TDoubleRect{-100, -300, 1200, 1000};
  const Converted c = Convert(font, properties);
  const TCFFFontEntry& e = *c.Entry;
  // Zones are pairs of lower and upper edge in ascending order. The first pair, -10 to 0, is the
  // baseline's overshoot; zones below the baseline, here -227 to -217, belong in OtherBlues.
  EXPECT_EQ(e.BlueValues, (QVector<int32_t>{-10, 0, 482, 492, 694, 704, 739, 749}));
  EXPECT_EQ(e.OtherBlues, (QVector<int32_t>{-227, -217}));
  EXPECT_EQ(e.StdHW, 80);
  EXPECT_EQ(e.StdVW, 70);
  EXPECT_EQ(e.CharSet.size(), font.Count());

  c.Table->SetUnitsPerEm(font.GlobalMetrics().fUnitsPerEm);
  TMemoryStream cff;
  c.Table->SaveToStream(cff);
  TSimpleTrueTypeFont light;
  TMemoryStream in(original);
  light.LoadFromStream(in);
  TTrueTypeTableInfo* table = light.Tables().GetTableByTag("CFF ");
  ASSERT_NE(table, nullptr);
  table->Stream().SetBytes(cff.Bytes());
  // The directory's checksum covers the table's bytes, so it is computed again from the new ones.
  table->Entry.CheckSum = CalcTableChecksum(cff.Bytes());
  const QString path = qmtest::OutputPath(QStringLiteral("Cantarell-Regular.cff.otf"));
  light.SaveToFile(path);
  // The skip comes after the zone and stem checks and after saving, so without the sanitizer those
  // have still run and the font is there to inspect.
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) GTEST_SKIP() << "no ots-sanitize";
  QProcess ots;
  ots.setProcessChannelMode(QProcess::MergedChannels);
  ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {path, path + QStringLiteral(".sanitized")});
  ASSERT_TRUE(ots.waitForFinished(60000));
  EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
}
