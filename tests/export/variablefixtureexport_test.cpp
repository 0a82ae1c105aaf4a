// Variable fixtures imported and exported again: the two-axis fixture of the
// import tests (built by fontBuilder) as a variable TrueType and as a variable
// CFF2 font, and the committed fixture of tests/fixtures/variable as TrueType
// and WOFF2; each passes ots-sanitize and has the fixture's outlines and
// advances as fontTools instantiates them; a fixture whose masters leave
// points to inference keeps its points at every corner.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <memory>

#include "document/fontcontainer.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "export/woffexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.composites.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"
#include "layout/tablerwtestsupport.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

using qmtest::kPython;
using qmtest::kOts;

// PostScript outputs take their glyph names from the glyph list the program
// loads at start-up.
class VariableFixtureExport : public qmtest::FontDataSuiteOf<::testing::TestWithParam<bool>> {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kPython) || !QFileInfo::exists(kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
    fixture = qmtest::TestOutputPath(QStringLiteral("variable_export_source.ttf"));
    const tablerwtest::TToolRun made =
        tablerwtest::RunTool(kPython, {qmtest::FixturePath(QStringLiteral("make_variable_font.py")), fixture});
    if (made.ExitCode != 0) GTEST_SKIP() << "fontTools cannot build the fixture: " << made.Output.toStdString();
    AppSettings().FontExportForceNotdef = true;
  }
  QString fixture;
};

}  // namespace

TEST_P(VariableFixtureExport, EveryNamedInstanceHasTheFixtureOutlines) {
  const bool asCFF2 = GetParam();
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  options.ExportAsCFF = asCFF2;
  const QByteArray font = qmtest::ImportAndExport(doc, fixture, options);
  ASSERT_TRUE(doc.IsVariable());

  QStringList tags;
  for (const auto& t : qmtest::ReadSfntTables(font)) tags << QString::fromLatin1(t.Tag);
  for (const char* tag : {"fvar", "STAT", "avar"}) EXPECT_TRUE(tags.contains(tag)) << tag;
  EXPECT_EQ(tags.contains("CFF2"), asCFF2);
  EXPECT_TRUE(tags.contains("HVAR"));  // CFF2 has no phantom points; TrueType shapers read HVAR first
  EXPECT_EQ(tags.contains("gvar"), !asCFF2);
  EXPECT_EQ(tags.contains("glyf"), !asCFF2);

  const QString path = tablerwtest::SaveFile(
      qmtest::TestOutputPath(asCFF2 ? QStringLiteral("variable_export.otf") : QStringLiteral("variable_export.ttf")),
      font);
  ASSERT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
  const tablerwtest::TToolRun oracle =
      tablerwtest::RunTool(kPython, {qmtest::FixturePath(QStringLiteral("varexport_oracle.py")), fixture, path});
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output.toStdString();
  const QStringList lines = oracle.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  int instances = 0;
  for (const QString& line : lines) instances += line.startsWith(QStringLiteral("INSTANCE ")) ? 1 : 0;
  EXPECT_EQ(instances, 3) << oracle.Output.toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("OK")) << oracle.Output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Outlines, VariableFixtureExport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) {
                           return std::string(aInfo.param ? "CFF2" : "TrueType");
                         });

// The committed fixture of tests/fixtures/variable (make_variable_fixtures.py):
// a STAT with an axis fvar lacks, STAT axis names that are not the registry's,
// MVAR and GDEF stores with a region where both axes combine, and gvar deltas
// with inferred points. Its TrueType and WOFF2 exports pass ots-sanitize and
// give the fixture's outlines, advances and MVAR values at every master
// location and at each axis's ends, with the fixture's fvar and STAT axes and
// names.
class VariableStatAxesExport : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kPython) || !QFileInfo::exists(kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
    AppSettings().FontExportForceNotdef = true;
  }
};

TEST_P(VariableStatAxesExport, ReproducesTheFixtureEverywhere) {
  const bool asWoff2 = GetParam();
  const QString fixture = qmtest::FixturePath(QStringLiteral("variable/stataxes.ttf"));
  ASSERT_TRUE(QFileInfo::exists(fixture)) << fixture.toStdString();
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  QByteArray font = qmtest::ImportAndExport(doc, fixture, options);
  ASSERT_TRUE(doc.IsVariable());
  ASSERT_FALSE(font.isEmpty());
  if (asWoff2) {
    TWOFFExporter web;
    TMemoryStream stream(font);
    web.LoadTTFFromStream(stream);
    font = web.SaveWOFF2();
  }
  const QString path = tablerwtest::SaveFile(
      qmtest::TestOutputPath(asWoff2 ? QStringLiteral("stataxes_export.woff2") : QStringLiteral("stataxes_export.ttf")),
      font);
  ASSERT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
  const tablerwtest::TToolRun oracle = tablerwtest::RunTool(
      kPython, {qmtest::FixturePath(QStringLiteral("variable/varinstances_oracle.py")), fixture, path});
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output.toStdString();
  const QStringList lines = oracle.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList fvar, stat;
  int locations = 0;
  for (const QString& line : lines) {
    if (line.startsWith(QStringLiteral("FVAR "))) fvar << line.mid(5);
    if (line.startsWith(QStringLiteral("STAT "))) stat << line.mid(5);
    if (line.startsWith(QStringLiteral("LOCATION "))) ++locations;
  }
  // The STAT-only axis is written with the others, and every axis keeps the
  // names the font gave it, also where fvar and STAT name it apart.
  EXPECT_EQ(fvar, QStringList({QStringLiteral("wght Stroke Weight"), QStringLiteral("opsz Optical size")}));
  EXPECT_EQ(stat, QStringList({QStringLiteral("wght Weight Class"), QStringLiteral("opsz Optical size"),
                               QStringLiteral("ital Slope")}));
  EXPECT_GE(locations, 7) << oracle.Output.toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("OK")) << oracle.Output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, VariableStatAxesExport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) {
                           return std::string(aInfo.param ? "WOFF2" : "TrueType");
                         });

// The committed CFF2 fixture draws Aacute and Agrave as A with acute above
// it: Aacute's accent placed apart in each master (its corner master more
// than the two axes add up to), Agrave's at one place in all. Aacute is made
// a composite of A and acute in every master, with that master's offset;
// Agrave one in its default master alone, as a composite whose members'
// places do not vary needs no other layer. Exported as CFF2 (and that as
// WOFF2), both decomposed glyphs still vary as the fixture's: at every master
// location and at each axis's ends fontTools draws both fonts alike, and
// both pass ots-sanitize.
class VariableCompositeCFF2Export : public qmtest::FontDataSuiteOf<::testing::TestWithParam<bool>> {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kPython) || !QFileInfo::exists(kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
    AppSettings().FontExportForceNotdef = true;
  }

  static const TContour& FirstContour(const TOutlineBase& aOutline, bool aLast) {
    const TOutlinePath* found = nullptr;
    for (const TOutlineElement* element : aOutline.Elements())
      if (const TOutlinePath* path = element->AsPath(); path && (aLast || !found)) found = path;
    if (!found) throw Exception(QStringLiteral("no contour"));
    return found->Contour();
  }

  // Every master layer of the glyph becomes A and acute, acute moved to
  // where that master drew it; with aDefaultOnly the other masters' layers
  // are removed first.
  static void Recompose(TFontContainer& aDoc, TGlyphContainer& aGlyph, TGlyphContainer& aBase,
                        TGlyphContainer& aAccent, bool aDefaultOnly) {
    aDoc.BeginUpdate();
    TFontMaster* defaultMaster = aDoc.FontMasters().DefaultMaster();
    for (int m = 0; m < aDoc.FontMasters().Count(); ++m) {
      TFontMaster* master = aDoc.FontMasters()[m];
      if (aDefaultOnly && master != defaultMaster) {
        aGlyph.Layers().DeleteMaster(master);
        continue;
      }
      TGlyphLayerMaster* layer = aGlyph.Layers().FindByMaster(master);
      TGlyphLayerMaster* accent = aAccent.Layers().FindByMaster(master);
      ASSERT_TRUE(layer && accent) << m;
      const TCoordinatePoint placed = (*FirstContour(layer->Outline(), true).begin())->Coordinate;
      const TCoordinatePoint own = (*FirstContour(accent->Outline(), false).begin())->Coordinate;
      layer->Outline().Elements().Clear();
      ASSERT_TRUE(layer->Outline().AddGlyphMember(&aBase));
      ASSERT_TRUE(layer->Outline().AddGlyphMember(&aAccent));
      const TOutlineComponents& members = layer->Outline().Elements().OutlineComponents();
      ASSERT_EQ(members.Count(), 2);
      for (int c = 0; c < 2; ++c) members[c]->SetPlacement(TMemberPlacement::mpManual);
      members[1]->offsetX = placed.X - own.X;
      members[1]->offsetY = placed.Y - own.Y;
    }
    aDoc.EndUpdate();
  }

};

TEST_P(VariableCompositeCFF2Export, DecomposedMembersKeepTheirVariations) {
  const bool asWoff2 = GetParam();
  const QString fixture = qmtest::FixturePath(QStringLiteral("variable/cff2composite.otf"));
  ASSERT_TRUE(QFileInfo::exists(fixture)) << fixture.toStdString();
  TFontContainer doc;
  qmtest::ImportWithSourceNames(doc, fixture);
  ASSERT_TRUE(doc.IsVariable());
  ASSERT_EQ(doc.FontMasters().Count(), 4);
  TGlyphContainer *composite = nullptr, *placed = nullptr, *base = nullptr, *accent = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("Aacute"), composite));
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("Agrave"), placed));
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("A"), base));
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("acute"), accent));
  Recompose(doc, *composite, *base, *accent, false);
  Recompose(doc, *placed, *base, *accent, true);
  ASSERT_EQ(composite->Layers().DefaultMaster()->Outline().Elements().OutlineComponents().Count(), 2);
  ASSERT_EQ(placed->Layers().MasterCount(), 1);

  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  options.ExportAsCFF = true;
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
  QByteArray font = qmtest::ExportToBytes(doc, options);
  ASSERT_FALSE(font.isEmpty());
  // The document keeps its composites; only the export's copy is decomposed.
  EXPECT_EQ(composite->Layers().DefaultMaster()->Outline().Elements().OutlineComponents().Count(), 2);
  EXPECT_EQ(placed->Layers().MasterCount(), 1);
  if (asWoff2) {
    TWOFFExporter web;
    TMemoryStream stream(font);
    web.LoadTTFFromStream(stream);
    font = web.SaveWOFF2();
  }
  const QString path = tablerwtest::SaveFile(
      qmtest::TestOutputPath(asWoff2 ? QStringLiteral("cff2composite_export.woff2")
                                     : QStringLiteral("cff2composite_export.otf")),
      font);
  ASSERT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
  const tablerwtest::TToolRun oracle = tablerwtest::RunTool(
      kPython, {qmtest::FixturePath(QStringLiteral("variable/varinstances_oracle.py")), fixture, path});
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output.toStdString();
  const QStringList lines = oracle.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  int locations = 0;
  for (const QString& line : lines) locations += line.startsWith(QStringLiteral("LOCATION ")) ? 1 : 0;
  // Three masters besides the default, and the axes' other ends.
  EXPECT_GE(locations, 5) << oracle.Output.toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("OK")) << oracle.Output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, VariableCompositeCFF2Export, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) {
                           return std::string(aInfo.param ? "WOFF2" : "CFF2");
                         });

// avar values the import turned into rounded user values came back one
// 2.14 unit off (-10354 written as -10355): each pair is written as read,
// in a TrueType and a CFF2 export, as fontTools reads both fonts.
TEST(VariableAvarExport, SegmentMapsAreWrittenAsRead) {
  if (!QFileInfo::exists(kPython) || !QFileInfo::exists(kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString fixture = qmtest::FixturePath(QStringLiteral("variable/avarkept.ttf"));
  const QString dump = QStringLiteral(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "for tag, m in sorted(TTFont(sys.argv[1])['avar'].segments.items()):\n"
      "    print(tag, ' '.join('%d:%d' % (round(k * 16384), round(v * 16384)) for k, v in sorted(m.items())))\n");
  const tablerwtest::TToolRun source = tablerwtest::RunTool(kPython, {QStringLiteral("-c"), dump, fixture});
  ASSERT_EQ(source.ExitCode, 0) << source.Output.toStdString();
  ASSERT_TRUE(source.Output.contains(QStringLiteral("-8192:-10354"))) << source.Output.toStdString();
  for (const bool asCFF2 : {false, true}) {
    SCOPED_TRACE(asCFF2 ? "CFF2" : "TrueType");
    TFontContainer doc;
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evVariable;
    options.ExportAsCFF = asCFF2;
    const QByteArray font = qmtest::ImportAndExport(doc, fixture, options);
    const QString path = tablerwtest::SaveFile(
        qmtest::TestOutputPath(asCFF2 ? QStringLiteral("avarkept.otf") : QStringLiteral("avarkept.ttf")), font);
    ASSERT_FALSE(path.isEmpty());
    const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
    EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
    const tablerwtest::TToolRun exported = tablerwtest::RunTool(kPython, {QStringLiteral("-c"), dump, path});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Output.toStdString();
    EXPECT_EQ(exported.Output, source.Output);
  }
}

// The two-axis fixture leaves points of its masters to inference at deltas
// that are not whole (tests/fixtures/variable/make_inferred_deltas.py): the
// export leaves them to inference too, so at every corner fontTools'
// instancer gives the export's points the source's, where the two headers'
// roundings would otherwise add up (a's point at 36.6 came out at 36).
TEST(VariableInferredDeltasExport, CornersKeepThePointsTheSourceInfers) {
  if (!QFileInfo::exists(kPython) || !QFileInfo::exists(kOts)) GTEST_SKIP() << "python3 or ots-sanitize is missing";
  const QString fixture = qmtest::FixturePath(QStringLiteral("variable/inferred_deltas.ttf"));
  ASSERT_TRUE(QFileInfo::exists(fixture)) << fixture.toStdString();
  TFontContainer doc;
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  const QString path =
      tablerwtest::SaveFile(qmtest::TestOutputPath(QStringLiteral("inferred_deltas_export.ttf")),
                            qmtest::ImportAndExport(doc, fixture, options));
  ASSERT_FALSE(path.isEmpty());
  const tablerwtest::TToolRun ots = tablerwtest::RunTool(kOts, {path});
  EXPECT_EQ(ots.ExitCode, 0) << ots.Output.toStdString();
  const tablerwtest::TToolRun oracle =
      tablerwtest::RunTool(kPython, {qmtest::FixturePath(QStringLiteral("instance_corners_oracle.py")), fixture, path});
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output.toStdString();
  EXPECT_EQ(oracle.Output.trimmed(), QStringLiteral("OK"));
}
