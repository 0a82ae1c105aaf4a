// The document walk on small hand-written documents: the font-wide keys,
// axes and custom parameters, masters with metrics, zones and stems, the
// default master, instances and properties, and failures that leave the
// document empty.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/sourcefontfacts.h"
#include "fontdata/fontglobalmetrics.h"
#include "glyphstestsupport.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "support/fontdatasuite.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

using namespace qm;
using qmtest::ErrorOf;
using qmtest::TGlyphsRead;

namespace {

// Reads hand-written .glyphs texts with the parser and checks the font container they fill.
// Document turns a few entries into a complete text by adding the required keys they lack, and
// Load parses it into the fixture's font, keeps the messages and returns the error text, empty
// when the read succeeded. Tests that expect success assert it before they look at the font, as a
// failed read leaves it empty. Several tests load again and again into one font, so a load must
// replace what the one before it left; two of them also clear the font between cases.
class GlyphsDocument : public qmtest::FontDataSuite {
 protected:
  // A document of the given top-level entries; the required keys are added
  // unless aEntries holds them.
  QString Document(const QString& aEntries, int aVersion = 2) {
    QString text = QStringLiteral("{\n");
    if (aVersion != 2) text += QStringLiteral(".formatVersion = %1;\n").arg(aVersion);
    text += aEntries + QLatin1Char('\n');
    // A key counts as given when its name followed by " =" appears anywhere in aEntries, also
    // inside a nested value. Entries must therefore be written with that space, or the default is
    // added beside them.
    for (const char* key : {"unitsPerEm = 1000;", "versionMajor = 1;", "versionMinor = 0;",
                            "fontMaster = ({ id = m1; });", "glyphs = ();"}) {
      const QString entry = QString::fromLatin1(key);
      if (!aEntries.contains(entry.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" =")))
        text += entry + QLatin1Char('\n');
    }
    return text + QLatin1Char('}');
  }
  // Reads aText into font; the messages of the read stay in messages.
  QString Load(const QString& aText) {
    // The reader lives only for this call, so its messages are copied out before it goes, also
    // after a failed read.
    TGlyphsRead read(aText);
    const QString error = ErrorOf([&] { read.Parser->ParseFont(font); });
    messages = read.Messages;
    return error;
  }
  // Looks the master up anew on every call, because a load replaces the masters and an older
  // pointer may be stale.
  TFontMaster* Master(int aIndex) { return font.FontMasters().Items(aIndex); }
  const TAlignmentMetricDef* Zone(const QString& aName) {
    TAlignmentMetricDefs& defs = font.AlignmentMetrics().Defs();
    for (int i = 0; i < defs.Count(); ++i)
      if (defs.Item(i)->DisplayName() == aName || defs.Item(i)->Name == aName) return defs.Item(i);
    return nullptr;
  }

  TFontContainer font;
  QStringList messages;
};

// An axis's user-to-design maps, in their order.
std::vector<std::pair<double, double>> MapsOf(const TVariationAxis& aAxis) {
  // Copied into pairs so that one comparison covers values, count and order.
  std::vector<std::pair<double, double>> maps;
  for (const TAxisValueMap& map : aAxis.AxisValueMaps.Values()) maps.emplace_back(map.fromCoordinate, map.toCoordinate);
  return maps;
}

}  // namespace

// A .glyphs source's first glyph is a glyph like any other, not the missing
// glyph of a font: the document says where it came from, for the export.
TEST_F(GlyphsDocument, TheDocumentIsMarkedAsReadFromASource) {
  // Set to false first, so that the true below can only come from the load.
  font.SourceFacts().FromSource = false;
  ASSERT_EQ(Load(Document(QString())), QString());
  EXPECT_TRUE(font.SourceFacts().FromSource);
}

TEST_F(GlyphsDocument, DefaultMetricsFollowTheUnitsPerEm) {
  const struct {
    int Upm;
    // The defaults are shares of the units per em, rounded: 0.7 for the cap height and 0.5 for the
    // x-height. For 2048 units that is 1433.6, so 1434, and 1024; the underline position is -0.05,
    // so -102.4 becomes -102.
    std::vector<int32_t> Values;  // cap, x, script x and y size, sub and super y offset, strikeout, underline
  } cases[] = {
      {1000, {700, 500, 700, 650, 150, 450, 50, 250, 25, -50}},
      {2048, {1434, 1024, 1434, 1331, 307, 922, 102, 512, 51, -102}},
      {1, {1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},  // 0.5 rounds to even
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Upm);
    ASSERT_EQ(Load(Document(QStringLiteral("unitsPerEm = %1;").arg(c.Upm))), QString());
    const TVariationMetrics& m = Master(0)->Metrics();
    EXPECT_EQ((std::vector<int32_t>{m.CapHeight, m.xHeight, m.SubscriptXSize, m.SubscriptYSize, m.SubscriptYOffset,
                                    m.SuperscriptYOffset, m.StrikeoutSize, m.StrikeoutPosition, m.UnderlineThickness,
                                    m.UnderlinePosition}),
              c.Values);
    EXPECT_EQ(m.SuperscriptXSize, m.SubscriptXSize);
    EXPECT_EQ(m.SuperscriptYSize, m.SubscriptYSize);
    EXPECT_EQ(font.GlobalMetrics().fUnitsPerEm, c.Upm);
  }
}

TEST_F(GlyphsDocument, RevisionFromMajorAndMinor) {
  const struct {
    int Major, Minor;
    // The minor version counts thousandths, stored as a 16-bit binary fraction: 5 gives 5 / 1000 *
    // 65536 = 327.68, rounded to 328, and 999 gives 65470. The two values outside 0 to 999 give 0
    // and a warning, and the load still succeeds.
    uint16_t Fraction;
    bool Warned;
  } cases[] = {{2, 5, 328, false}, {1, 0, 0, false}, {3, 999, 65470, false}, {1, 1000, 0, true}, {1, -1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Minor);
    ASSERT_EQ(Load(Document(QStringLiteral("versionMajor = %1;\nversionMinor = %2;").arg(c.Major).arg(c.Minor))),
              QString());
    EXPECT_EQ(font.GlobalMetrics().fFontRevision.Major, c.Major);
    EXPECT_EQ(font.GlobalMetrics().fFontRevision.Minor, c.Fraction);
    EXPECT_EQ(!messages.filter(QStringLiteral("[Warning]")).isEmpty(), c.Warned) << messages.join('\n').toStdString();
  }
}

TEST_F(GlyphsDocument, FontWideKeysOfBothVersions) {
  const QString v2 = QStringLiteral(
      "familyName = \"My Sans\";\ncopyright = \"(c) Me\";\ndesigner = Her;\nmanufacturerURL = \"http://x\";\n"
      "date = \"2024-01-02 03:04:05 +0000\";\nnote = \"Font note\";");
  ASSERT_EQ(Load(Document(v2)), QString());
  const TGlobalMetrics& m = font.GlobalMetrics();
  EXPECT_EQ(m.fFontName.DefaultName(), QStringLiteral("My Sans"));
  EXPECT_EQ(m.fNameCopyright.DefaultName(), QStringLiteral("(c) Me"));
  EXPECT_EQ(m.fNameDesigner.DefaultName(), QStringLiteral("Her"));
  EXPECT_EQ(m.fNameVendorURL.DefaultName(), QStringLiteral("http://x"));
  // Seconds since the start of 1904, the epoch of OpenType dates: the Unix time 1704164645 plus
  // 2082844800.
  EXPECT_EQ(m.fCreated, 3787009445);
  EXPECT_EQ(m.fModified, m.fCreated);
  EXPECT_FALSE(m.fUseTypoMetrics);
  // The note belongs to the font in the source but is kept on the default master.
  EXPECT_EQ(font.FontMasters().DefaultMaster()->Note(), QStringLiteral("Font note"));
  EXPECT_EQ(font.StyleAttributes().ElidedFallbackNames.DefaultName(), QStringLiteral("Regular"));

  // Version 3 ignores the version-2 name keys and reads the properties.
  ASSERT_EQ(Load(Document(v2 + QStringLiteral("\nproperties = ({ key = copyrights; value = \"(c) Props\"; });"), 3)),
            QString());
  EXPECT_EQ(font.GlobalMetrics().fNameCopyright.DefaultName(), QStringLiteral("(c) Props"));
  // Zero names show two things: version 3 passes over the designer key, and the Her of the first
  // load is gone.
  EXPECT_EQ(font.GlobalMetrics().fNameDesigner.Count(), 0);
}

TEST_F(GlyphsDocument, VersionTwoMastersOnTheAxesParameter) {
  ASSERT_EQ(Load(Document(QStringLiteral(
                "customParameters = ({ name = Axes; value = ({ Name = Weight; Tag = wght; }, { Name = Width; Tag = "
                "wdth; }, { Name = Italic; Tag = ital; }, { Name = Optical; Tag = opsz; }); });\n"
                "fontMaster = ({ id = m1; weightValue = 700; italicAngle = 12; customValue1 = 5; "
                "weight = Bold; width = Condensed; ascender = 800; descender = -200; capHeight = 720; xHeight = 520; },"
                "{ id = m2; custom = Wide; });"))),
            QString());
  ASSERT_EQ(font.FontMasters().Count(), 2);
  // With the Axes parameter the coordinates come from fixed keys in axis order: weightValue,
  // widthValue, the italic angle for this third axis, and customValue1 for the fourth. Keys a
  // master lacks give 100 for weight and width and 0 for the other two.
  EXPECT_EQ(Master(0)->Coordinates().Values(), (std::vector<float>{700, 100, 12, 5}));
  EXPECT_EQ(Master(1)->Coordinates().Values(), (std::vector<float>{100, 100, 0, 0}));
  // Without a name key, version 2 builds the name from the weight and width keys, or from custom.
  EXPECT_EQ(Master(0)->Name(), QStringLiteral("Bold Condensed"));
  EXPECT_EQ(Master(1)->Name(), QStringLiteral("Wide"));
  const TVariationMetrics& m = Master(0)->Metrics();
  // One ascender key fills the typographic, Windows and plain ascender alike, and the descender
  // does the same with its minus sign kept, even in WinDescent.
  EXPECT_EQ((std::vector<int32_t>{m.TypoAscender, m.WinAscent, Master(0)->MetricsEx().Ascender, m.TypoDescender,
                                  m.WinDescent, Master(0)->MetricsEx().Descender, m.CapHeight, m.xHeight}),
            (std::vector<int32_t>{800, 800, 800, -200, -200, -200, 720, 520}));
  // The version-2 angle is the master's italic angle as well as its coordinate, as glyphsLib reads it.
  EXPECT_EQ(Master(0)->MetricsEx().ItalicAngle, -12);
  EXPECT_EQ(Master(1)->MetricsEx().ItalicAngle, 0);
  // The first master has an angle, so the fallback style name is Italic here and not Regular.
  EXPECT_EQ(font.StyleAttributes().ElidedFallbackNames.DefaultName(), QStringLiteral("Italic"));
}

TEST_F(GlyphsDocument, VersionTwoMastersWithoutTheAxesParameter) {
  // The masters stand on weight, width and a custom axis by their keys; the
  // axes they differ on are made, with those before them.
  const struct {
    // An axis is made when the masters differ on it, and the axes before it come along to keep
    // their places: masters that differ only in width get weight as well, at 100 for both. Masters
    // that agree throughout, or a single master, make no axis, and their coordinate lists are
    // empty.
    const char* Masters;
    std::vector<const char*> Tags;
    std::vector<std::vector<float>> Coordinates;
  } cases[] = {
      {"{ id = m1; weightValue = 30; }, { id = m2; weightValue = 150; }", {"wght"}, {{30}, {150}}},
      {"{ id = m1; widthValue = 75; }, { id = m2; }", {"wght", "wdth"}, {{100, 75}, {100, 100}}},
      {"{ id = m1; customValue = 4; weightValue = 90; }, { id = m2; weightValue = 90; }",
       {"wght", "wdth", "XXXX"}, {{90, 100, 4}, {90, 100, 0}}},
      {"{ id = m1; weightValue = 30; }, { id = m2; weightValue = 30; }", {}, {{}, {}}},
      {"{ id = m1; weightValue = 30; }", {}, {{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Masters);
    // Removes the axes of the last case, so that the count below is that of this document alone.
    font.ClearAll();
    ASSERT_EQ(Load(Document(QStringLiteral("fontMaster = (%1);").arg(QString::fromLatin1(c.Masters)))), QString());
    const TVariationAxes& axes = font.VariationAxes();
    ASSERT_EQ(axes.Count(), int(c.Tags.size()));
    for (int a = 0; a < axes.Count(); ++a) EXPECT_EQ(axes.Items(a)->AxisTag, TTag(c.Tags[size_t(a)]));
    ASSERT_EQ(font.FontMasters().Count(), int(c.Coordinates.size()));
    for (int m = 0; m < font.FontMasters().Count(); ++m)
      EXPECT_EQ(Master(m)->Coordinates().Values(), c.Coordinates[size_t(m)]);
  }
  // The names of the three axes.
  ASSERT_EQ(Load(Document(QStringLiteral("fontMaster = ({ id = m1; customValue = 4; }, { id = m2; });"))), QString());
  ASSERT_EQ(font.VariationAxes().Count(), 3);
  EXPECT_EQ(font.VariationAxes().Items(0)->Names.DefaultName(), QStringLiteral("Weight"));
  EXPECT_EQ(font.VariationAxes().Items(1)->Names.DefaultName(), QStringLiteral("Width"));
  EXPECT_EQ(font.VariationAxes().Items(2)->Names.DefaultName(), QStringLiteral("Custom"));
  // The font's mappings reach the axes made for the masters.
  font.ClearAll();
  ASSERT_EQ(Load(Document(QStringLiteral(
                "customParameters = ({ name = \"Axis Mappings\"; value = { wght = { 300 = 30; 700 = 150; }; }; });\n"
                "fontMaster = ({ id = m1; weightValue = 30; }, { id = m2; weightValue = 150; });"))),
            QString());
  ASSERT_EQ(font.VariationAxes().Count(), 1);
  // The range is in user units, the keys of the mapping: 300 to 700, while the masters stand at 30
  // and 150.
  EXPECT_EQ(font.VariationAxes().Items(0)->minValue, 300);
  EXPECT_EQ(font.VariationAxes().Items(0)->maxValue, 700);
}

TEST_F(GlyphsDocument, VersionThreeMastersWithMetricValues) {
  // The number 1 hides an axis but the word true does not, as the third axis shows.
  const QString axes = QStringLiteral(
      "axes = ({ name = Weight; tag = wght; }, { name = Width; tag = wdth; hidden = 1; }, "
      "{ name = Slant; tag = slnt; hidden = true; });");
  // Metric values are matched to these definitions by place alone, so the order here decides that
  // the second value is the cap height. The same type may come twice when one has a filter.
  const QString metrics = QStringLiteral(
      "metrics = ({ type = ascender; }, { type = \"cap height\"; }, { type = \"x-height\"; }, { type = baseline; }, "
      "{ type = descender; }, { type = \"x-height\"; filter = \"case == 1\"; }, { type = \"italic angle\"; });");
  ASSERT_EQ(
      Load(Document(axes + metrics +
                        QStringLiteral("fontMaster = ({ id = m1; axesValues = (300, 75, -5); metricValues = ({ pos = "
                                       "750; }, { pos = 690; over = 10; }, { pos = 480; over = 11; }, { over = -12; }, "
                                       "{ pos = -250; }, { pos = 520; over = 8; }, { pos = 12; }); },"
                                       "{ id = m2; axesValues = (1, 2); metricValues = ({ pos = 700; }); },"
                                       "{ id = m3; });"),
                    3)),
      QString());
  const TVariationAxes& a = font.VariationAxes();
  ASSERT_EQ(a.Count(), 3);
  EXPECT_FALSE(a.Items(0)->axisHidden);
  EXPECT_TRUE(a.Items(1)->axisHidden);
  EXPECT_FALSE(a.Items(2)->axisHidden);
  EXPECT_EQ(a.Items(1)->Names.DefaultName(), QStringLiteral("Width"));
  EXPECT_EQ(Master(0)->Coordinates().Values(), (std::vector<float>{300, 75, -5}));
  // A list of the wrong length is not used in part: even its first value 1 is lost. That differs
  // from a missing list, which gives the defaults for the axes.
  EXPECT_EQ(Master(1)->Coordinates().Values(), (std::vector<float>{0, 0, 0}));      // wrong count
  EXPECT_EQ(Master(2)->Coordinates().Values(), (std::vector<float>{100, 100, 0}));  // missing

  const TVariationMetrics& m = Master(0)->Metrics();
  EXPECT_EQ((std::vector<int32_t>{m.TypoAscender, m.CapHeight, m.xHeight, m.TypoDescender, m.WinDescent}),
            (std::vector<int32_t>{750, 690, 480, -250, -250}));
  // The sign turns, as in version 2: 12 in the source is stored as -12.
  EXPECT_EQ(Master(0)->MetricsEx().ItalicAngle, -12);
  // A shorter list still gives its leading metrics.
  EXPECT_EQ(Master(1)->Metrics().TypoAscender, 700);
  EXPECT_EQ(Master(1)->Metrics().CapHeight, 700);  // the default for 1000 units

  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  const TAlignmentMetricDefs& defs = zones.Defs();
  // FindProxy gives the built-in definition, which takes the x-height without a filter, so 480 and
  // not 520.
  const TAlignmentMetricDef* xHeight = defs.FindProxy(TAlignmentProxy::apXHeight);
  EXPECT_EQ(zones.GetValue(xHeight, Master(0)), TAlignmentMetricValue::Make(480, 11));
  EXPECT_EQ(zones.GetValue(defs.FindProxy(TAlignmentProxy::apCapHeight), Master(0)).Overshoot, 10);
  EXPECT_EQ(zones.GetValue(defs.FindProxy(TAlignmentProxy::apBaseline), Master(0)).Overshoot, -12);
  // The second x-height, with a filter, is a definition of its own.
  int filtered = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const TAlignmentMetricDef* def = defs.Item(i);
    if (def->Kind != TAlignmentMetricKind::amkXHeight || def == xHeight) continue;
    ++filtered;
    EXPECT_EQ(def->Origin, TAlignmentMetricOrigin::amoImported);
    EXPECT_FALSE(def->Scope.IsEmpty());
    EXPECT_EQ(zones.GetValue(def, Master(0)), TAlignmentMetricValue::Make(520, 8));
  }
  EXPECT_EQ(filtered, 1);
}

TEST_F(GlyphsDocument, VersionTwoZonesMatchTheBuiltInsByPosition) {
  // A zone is a position and an overshoot. One whose position equals the baseline or the master's
  // own x-height joins that built-in definition, so 500 in the first master and 510 in the second
  // meet in one. The strings without exactly two numbers are passed over.
  ASSERT_EQ(Load(Document(QStringLiteral(
                "fontMaster = ({ id = m1; xHeight = 500; alignmentZones = (\"{0, -15}\", \"{500, 12}\", \"{720, "
                "12}\", \"{bad}\", \"{1, 2, 3}\"); },"
                "{ id = m2; xHeight = 510; alignmentZones = (\"{800, 9}\", \"{510, 14}\"); });"))),
            QString());
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  const TAlignmentMetricDefs& defs = zones.Defs();
  EXPECT_EQ(zones.GetValue(defs.FindProxy(TAlignmentProxy::apBaseline), Master(0)).Overshoot, -15);
  EXPECT_EQ(zones.GetValue(defs.FindProxy(TAlignmentProxy::apXHeight), Master(0)),
            TAlignmentMetricValue::Make(500, 12));
  EXPECT_EQ(zones.GetValue(defs.FindProxy(TAlignmentProxy::apXHeight), Master(1)),
            TAlignmentMetricValue::Make(510, 14));
  QStringList custom;
  for (int i = 0; i < defs.Count(); ++i)
    if (!defs.Item(i)->IsBuiltIn()) custom << defs.Item(i)->Name;
  // Custom zones are named by their place in the master's list: {720, 12} comes third, so it is
  // Zone 3, and {800, 9} comes first in the other master, so it is Zone 1. Zone 2 fills the gap
  // between them and has no value in the first master.
  EXPECT_EQ(custom, (QStringList{"Zone 1", "Zone 2", "Zone 3"}));
  EXPECT_EQ(zones.GetValue(Zone("Zone 3"), Master(0)), TAlignmentMetricValue::Make(720, 12));
  EXPECT_EQ(zones.GetValue(Zone("Zone 1"), Master(1)), TAlignmentMetricValue::Make(800, 9));
  EXPECT_TRUE(zones.GetValue(Zone("Zone 1"), Master(0)).IsZero());
  EXPECT_TRUE(zones.GetValue(Zone("Zone 2"), Master(0)).IsZero());
}

TEST_F(GlyphsDocument, StemsOfBothVersions) {
  ASSERT_EQ(
      Load(Document(
          QStringLiteral("stems = ({ name = Stem; }, { name = Bar; horizontal = 1; filter = \"case == 2\"; });\n"
                         "fontMaster = ({ id = m1; stemValues = (88, 0); }, { id = m2; stemValues = (120, 40); });"),
          3)),
      QString());
  TStemsFont& stems = font.Stems();
  ASSERT_EQ(stems.Defs().Count(), 2);
  const TStemDef* stem = stems.Defs().Item(0);
  const TStemDef* bar = stems.Defs().Item(1);
  EXPECT_EQ(stem->Orientation, TStemOrientation::soVertical);
  EXPECT_EQ(bar->Orientation, TStemOrientation::soHorizontal);
  EXPECT_FALSE(bar->Scope.IsEmpty());
  double width = 0;
  EXPECT_TRUE(stems.TryGetValue(stem, Master(0), width));
  EXPECT_EQ(width, 88);
  EXPECT_FALSE(stems.TryGetValue(bar, Master(0), width));  // a width of 0 is none
  EXPECT_TRUE(stems.TryGetValue(bar, Master(1), width));
  EXPECT_EQ(width, 40);

  // Version 2 keeps two lists per master, and stems are paired across masters by their place in
  // them: 80 with 150, then 90 with 160.
  ASSERT_EQ(Load(Document(QStringLiteral("fontMaster = ({ id = m1; verticalStems = (80, 90); horizontalStems = (70); "
                                         "}, { id = m2; verticalStems = (150, 160); });"))),
            QString());
  ASSERT_EQ(font.Stems().Defs().Count(), 3);
  std::vector<double> widths;
  // Goes stem by stem and, within a stem, master by master, with -1 for no value. The last pair is
  // therefore 70 and -1, as the second master has no horizontal stems.
  for (int i = 0; i < font.Stems().Defs().Count(); ++i)
    for (int j = 0; j < 2; ++j)
      widths.push_back(font.Stems().TryGetValue(font.Stems().Defs().Item(i), Master(j), width) ? width : -1);
  EXPECT_EQ(widths, (std::vector<double>{80, 150, 90, 160, 70, -1}));
}

TEST_F(GlyphsDocument, DefaultMasterByVariableFontOrigin) {
  const struct {
    // The origin is a master id. An id that no master has, like a missing parameter, falls back to
    // the first master.
    const char* Origin;
    int Default;
  } cases[] = {{"m2", 1}, {"zz", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Origin ? c.Origin : "none");
    const QString parameters =
        c.Origin ? QStringLiteral("customParameters = ({ name = \"Variable Font Origin\"; value = %1; });\n")
                       .arg(QLatin1String(c.Origin))
                 : QString();
    ASSERT_EQ(Load(Document(parameters + QStringLiteral("note = N;\nfontMaster = ({ id = m1; }, { id = m2; });"), 3)),
              QString());
    EXPECT_EQ(font.FontMasters().DefaultMaster(), Master(c.Default));
    EXPECT_TRUE(Master(c.Default)->Selected());
    EXPECT_EQ(Master(c.Default)->Note(), QStringLiteral("N"));
    EXPECT_EQ(Master(1 - c.Default)->Note(), QString());
  }
}

TEST_F(GlyphsDocument, MetricParametersFillEveryMaster) {
  const struct {
    const char* Name;
    const char* Value;
    int32_t TVariationMetrics::*Field;
    // A Windows descent is stored as a negative number whichever sign the source uses, so 250 and
    // -250 give the same value.
    int32_t Expected;
  } cases[] = {
      {"winDescent", "250", &TVariationMetrics::WinDescent, -250},
      {"winDescent", "-250", &TVariationMetrics::WinDescent, -250},
      {"winAscent", "900", &TVariationMetrics::WinAscent, 900},
      {"typoLineGap", "67", &TVariationMetrics::TypoLineGap, 67},
      {"underlinePosition", "-120", &TVariationMetrics::UnderlinePosition, -120},
      {"openTypeOS2StrikeoutSize", "44", &TVariationMetrics::StrikeoutSize, 44},
  };
  for (const auto& c : cases) {
    // The same parameter can stand on the font, where it fills both masters, or on one master,
    // where it sets that master's value.
    for (bool onMaster : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + " " + c.Value + (onMaster ? " on the master" : " on the font"));
      const QString parameter = QStringLiteral("customParameters = ({ name = %1; value = %2; });")
                                    .arg(QLatin1String(c.Name), QLatin1String(c.Value));
      ASSERT_EQ(Load(Document(onMaster ? QStringLiteral("fontMaster = ({ id = m1; %1 }, { id = m2; });").arg(parameter)
                                       : parameter + QStringLiteral("\nfontMaster = ({ id = m1; }, { id = m2; });"))),
                QString());
      EXPECT_EQ(Master(0)->Metrics().*c.Field, c.Expected);
      if (!onMaster) {
        EXPECT_EQ(Master(1)->Metrics().*c.Field, c.Expected);
      }
    }
  }
}

TEST_F(GlyphsDocument, FontCustomParameters) {
  ASSERT_EQ(Load(Document(QStringLiteral(
                "customParameters = ("
                "{ name = codePageRanges; value = (1250, 437); },"
                "{ name = openTypeOS2CodePageRanges; value = (1252, \"bit 63\", 9999, \"bit 64\"); },"
                "{ name = unicodeRanges; value = (0, 33, 127, 128, -1); },"
                "{ name = openTypeOS2Type; value = (1); },"
                "{ name = fsType; value = (2, 3, 40); },"
                "{ name = \"Use Typo Metrics\"; value = 1; },"
                "{ name = vendorID; value = ABCDE; },"
                "{ name = trademark; disabled = 1; value = Off; },"
                "{ name = trademark; value = On; },"
                "{ name = description; value = Described; },"
                "{ name = blueFuzz; value = 2; },"
                "{ name = blueScale; value = 0.05; },"
                "{ name = \"Color Palettes\"; value = ((( 255, 0, 0, 255), (0, 255), (1, 2, 3, 4)), ((9, 9), (8, 8), "
                "(7, 7))); });"))),
            QString());
  const TGlobalMetrics& m = font.GlobalMetrics();
  EXPECT_EQ(m.fCodePageRange1, 1u);  // 1252; the later list replaces the earlier one
  // Bit 63 is bit 31 of the second word, since the 64 bits are split into two words of 32.
  EXPECT_EQ(m.fCodePageRange2, 0x80000000u);
  EXPECT_EQ(m.fUnicodeRange1, 1u);
  // Bit 33 is bit 1 of the second word, 33 - 32, which has the value 2; bit 127 is likewise the
  // top bit of the fourth.
  EXPECT_EQ(m.fUnicodeRange2, 2u);
  EXPECT_EQ(m.fUnicodeRange3, 0u);
  EXPECT_EQ(m.fUnicodeRange4, 0x80000000u);
  // Bits 2 and 3 give 4 + 8 = 12, and bit 40 is left out. The value 1 of openTypeOS2Type would
  // have given 2, so fsType wins over it.
  EXPECT_EQ(m.fFontEmbedding, 12);  // from fsType
  EXPECT_TRUE(m.fUseTypoMetrics);
  // A vendor tag has four characters, so the fifth is cut off.
  EXPECT_EQ(TagToString(m.fVendID), QStringLiteral("ABCD"));
  EXPECT_EQ(m.fNameTrademark.Count(), 0);  // a disabled entry ends the search
  EXPECT_EQ(m.fNameDescription.DefaultName(), QStringLiteral("Described"));
  EXPECT_EQ(font.AlignmentMetrics().BlueFuzz, 2);
  EXPECT_DOUBLE_EQ(font.AlignmentMetrics().BlueScale, 0.05);
  ASSERT_EQ(font.Palettes().Count(), 2);
  EXPECT_EQ(font.Palettes().Items(0)->Count(), 3);
  // Colours are packed as alpha, red, green, blue. Two numbers are a grey and its alpha: (0, 255)
  // becomes 0xFF000000 and (7, 7) becomes 0x07070707.
  EXPECT_EQ(font.Palettes().Items(0)->Items(0), 0xFFFF0000u);
  EXPECT_EQ(font.Palettes().Items(0)->Items(1), 0xFF000000u);
  EXPECT_EQ(font.Palettes().Items(1)->Items(2), 0x07070707u);
  // Every number that does not fit its field is reported, none wrapped.
  EXPECT_EQ(messages, (QStringList{
                          "[Warning] (2: 264): Embedding bits 40 lie outside 0 to 31 and are left out.",
                          "[Warning] (2: 194): Unicode range bit 128 lies outside 0 to 127 and is left out.",
                          "[Warning] (2: 199): Unicode range bit -1 lies outside 0 to 127 and is left out.",
                          "[Warning] (2: 130): Code page 9999 has no code-page range bit and is left out.",
                          "[Warning] (2: 136): Code-page range bit 64 lies outside 0 to 63 and is left out.",
                      }))
      << messages.join('\n').toStdString();
}

TEST_F(GlyphsDocument, AxisMappingsOfUsedAxes) {
  ASSERT_EQ(
      Load(Document(
          QStringLiteral("axes = ({ name = Weight; tag = wght; });\ncustomParameters = ({ name = \"Axis "
                         "Mappings\"; value = { wght = { 700 = 150; 100 = 30; 400 = 90; }; wdth = { 100 = 1; }; "
                         "}; });\nfontMaster = ({ id = m1; axesValues = (30); }, { id = m2; axesValues = (150); });"),
          3)),
      QString());
  const TVariationAxis* weight = font.VariationAxes().Items(0);
  // The mapping is written as 700, 100, 400 but comes out sorted by user value. The entry for wdth
  // names an axis the font lacks and is passed over without an error.
  EXPECT_EQ(MapsOf(*weight), (std::vector<std::pair<double, double>>{{100, 30}, {400, 90}, {700, 150}}));
  EXPECT_EQ(weight->minValue, 100);
  EXPECT_EQ(weight->maxValue, 700);
}

TEST_F(GlyphsDocument, AxisLocationsOfEveryMasterMapTheAxis) {
  // One template serves both masters: %1 is the user value at which a master stands on the Weight
  // axis.
  const QString location = QStringLiteral(
      "customParameters = ({ name = \"Axis Location\"; value = ({ Axis = Weight; Location = %1; }); });");
  const struct {
    const char* Case;
    QString Masters;
    QString FontParameters;
    // Locations make a map only when both masters have one and they say something new. With one
    // master unplaced, or places equal to the coordinates, the map stays empty and the range is
    // the masters' own, 30 to 150. A mapping on the font takes precedence: 200 to 800 and not 100
    // to 700.
    std::vector<std::pair<double, double>> Maps;
    double Minimum, Maximum;
  } cases[] = {
      {"every master placed",
       QStringLiteral("{ id = m1; axesValues = (30); %1 }, { id = m2; axesValues = (150); %2 }")
           .arg(location.arg(100), location.arg(700)),
       QString(), {{100, 30}, {700, 150}}, 100, 700},
      {"one master unplaced",
       QStringLiteral("{ id = m1; axesValues = (30); %1 }, { id = m2; axesValues = (150); }").arg(location.arg(100)),
       QString(), {}, 30, 150},
      {"places equal to the coordinates",
       QStringLiteral("{ id = m1; axesValues = (30); %1 }, { id = m2; axesValues = (150); %2 }")
           .arg(location.arg(30), location.arg(150)),
       QString(), {}, 30, 150},
      {"the font's mappings win",
       QStringLiteral("{ id = m1; axesValues = (30); %1 }, { id = m2; axesValues = (150); %2 }")
           .arg(location.arg(100), location.arg(700)),
       QStringLiteral("customParameters = ({ name = \"Axis Mappings\"; value = { wght = { 200 = 30; 800 = 150; }; }; });"),
       {{200, 30}, {800, 150}}, 200, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    font.ClearAll();
    ASSERT_EQ(Load(Document(QStringLiteral("axes = ({ name = Weight; tag = wght; });\n%1\nfontMaster = (%2);")
                                .arg(c.FontParameters, c.Masters),
                            3)),
              QString());
    const TVariationAxis* weight = font.VariationAxes().Items(0);
    EXPECT_EQ(MapsOf(*weight), c.Maps);
    EXPECT_EQ(weight->minValue, c.Minimum);
    EXPECT_EQ(weight->maxValue, c.Maximum);
  }
}

TEST_F(GlyphsDocument, Instances) {
  ASSERT_EQ(Load(Document(QStringLiteral(
                "familyName = Fam;\n"
                "customParameters = ({ name = Axes; value = ({ Name = Weight; Tag = wght; }, { Name = Width; Tag = "
                "wdth; }, { Name = Grade; Tag = GRAD; }); }, { name = panose; value = (2, 11, 5, 2, 4, 5, 4, 2, 2, "
                "4); });\n"
                "instances = ("
                "{ name = Variable; type = variable; },"
                "{ name = Light; interpolationWeight = 300; interpolationCustom = 7; weightClass = Light; },"
                "{ name = Bold; exports = 0; interpolationWidth = 75; widthClass = \"Semi-Condensed\"; "
                "customParameters = ({ name = weightClass; value = 600; }, { name = familyName; disabled = 1; value "
                "= X; }, { name = familyName; value = Y; }); weightClass = Bold; },"
                "{ name = Heavy; weightClass = 1200; widthClass = 3; customParameters = ({ name = panose; value = "
                "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }); });"))),
            QString());
  TVarInstances& instances = font.VarInstances();
  // Four entries are in the list, but the one of type variable is not an instance on the axes and
  // is passed over.
  ASSERT_EQ(instances.Count(), 3);
  TVarInstance* light = instances.Items(0);
  TVarInstance* bold = instances.Items(1);
  TVarInstance* heavy = instances.Items(2);
  EXPECT_EQ(light->StyleName.DefaultName(), QStringLiteral("Light"));
  // The weight, width and custom keys go to the first three axes; one left out gives 100, 100 or
  // 0.
  EXPECT_EQ(light->Coordinates.Values(), (std::vector<float>{300, 100, 7}));
  EXPECT_EQ(bold->Coordinates.Values(), (std::vector<float>{100, 75, 0}));
  EXPECT_TRUE(light->Include());
  EXPECT_FALSE(bold->Include());
  EXPECT_EQ(light->WeightClass, 300);
  EXPECT_EQ(bold->WeightClass, 700);  // the key wins over the parameter
  // Class names are turned into their numbers: Semi-Condensed is width 4, as Light is weight 300.
  EXPECT_EQ(bold->WidthClass, 4);
  EXPECT_EQ(bold->NameTypographicFamily.Count(), 0);  // the disabled entry ends the search
  EXPECT_EQ(heavy->WeightClass, 1000);
  EXPECT_EQ(heavy->WidthClass, 3);
  // An instance without panose digits of its own takes the font's, whose second is 11; Heavy
  // brings its own, whose second is 2.
  EXPECT_EQ(light->Panose.SerifStyle, 11);
  EXPECT_EQ(heavy->Panose.SerifStyle, 2);
  EXPECT_EQ(messages.filter(QStringLiteral("weightClass 1200 lies outside 1 to 1000; 1000 is used.")).size(), 1)
      << messages.join('\n').toStdString();
}

TEST_F(GlyphsDocument, LocalizedPropertiesAndInstanceFamilies) {
  ASSERT_EQ(Load(Document(
                QStringLiteral("properties = ("
                               "{ key = familyNames; values = ({ language = dflt; value = Fam; }, { language = deu; "
                               "value = \"Fam DE\"; }, { language = jpn; value = \"Fam JA\"; }); },"
                               "{ key = designers; value = Solo; },"
                               "{ key = vendorID; value = GOOGLE; },"
                               "{ key = unknownKey; value = 1; });\n"
                               "instances = ("
                               "{ name = Bold; properties = ({ key = familyNames; values = ({ language = dflt; value = "
                               "\"Fam Condensed\"; }); }, { key = postscriptFontName; value = \"Fam-CondBold\"; }); },"
                               "{ name = Regular; properties = ({ key = familyNames; value = Fam; }); },"
                               "{ name = Italic; properties = ({ key = familyNames; value = Other; }); });"),
                3)),
            QString());
  const TGlobalMetrics& m = font.GlobalMetrics();
  EXPECT_EQ(m.fFontName.DefaultName(), QStringLiteral("Fam"));
  // 1031 is the Windows language number for German, deu in the source.
  EXPECT_EQ(m.fFontName.NameByLanguage(1031), QStringLiteral("Fam DE"));
  EXPECT_EQ(m.fFontName.Count(), 2);  // no Japanese in the language table
  EXPECT_EQ(m.fNameDesigner.DefaultName(), QStringLiteral("Solo"));
  EXPECT_EQ(TagToString(m.fVendID), QStringLiteral("GOOG"));
  TVarInstances& instances = font.VarInstances();
  // The instance's family "Fam Condensed" begins with the font's family, so the rest moves into
  // the style name and no separate family is kept. Fam itself leaves no rest and Other does not
  // begin with Fam; both stay as families of their own.
  EXPECT_EQ(instances.Items(0)->StyleName.DefaultName(), QStringLiteral("Condensed Bold"));
  EXPECT_EQ(instances.Items(0)->NameTypographicFamily.Count(), 0);
  EXPECT_EQ(instances.Items(0)->NamePostScriptCIDFindfontName.DefaultName(), QStringLiteral("Fam-CondBold"));
  EXPECT_EQ(instances.Items(1)->StyleName.DefaultName(), QStringLiteral("Regular"));
  EXPECT_EQ(instances.Items(1)->NameTypographicFamily.DefaultName(), QStringLiteral("Fam"));
  EXPECT_EQ(instances.Items(2)->NameTypographicFamily.DefaultName(), QStringLiteral("Other"));
}

TEST_F(GlyphsDocument, FailuresLeaveTheDocumentEmpty) {
  // Builds a complete document and cuts out the line of one key. The pattern starts at a line
  // break and runs to the next, so the key must stand on its own line, as Document writes it.
  const auto without = [&](const char* aKey) {
    QString text = Document(QStringLiteral("familyName = Fam;"));
    text.remove(
        QRegularExpression(QStringLiteral("\\n%1 = [^\\n]*").arg(QRegularExpression::escape(QLatin1String(aKey)))));
    return text;
  };
  const struct {
    QString Source;
    QString Error;
  } cases[] = {
      {without("unitsPerEm"), QStringLiteral("Key unitsPerEm not found.")},
      {without("versionMajor"), QStringLiteral("Key versionMajor not found.")},
      {without("versionMinor"), QStringLiteral("Key versionMinor not found.")},
      {without("fontMaster"), QStringLiteral("Key fontMaster not found.")},
      {without("glyphs"), QStringLiteral("Key glyphs not found.")},
      {Document(QStringLiteral("fontMaster = ({ name = Bold; });")),
       QStringLiteral("Key id not found in fontMaster -> 0. ((2, 15)  -> )")},
      {Document(QStringLiteral("axes = ({ name = Weight; });"), 3),
       QStringLiteral("Key tag not found in axes -> 0. ((3, 9)  -> )")},
      {Document(QStringLiteral("instances = ({ weightClass = Bold; });")),
       QStringLiteral("Key name not found in instances -> 0. ((2, 14)  -> )")},
      {Document(QStringLiteral("unitsPerEm = 0;")),
       QStringLiteral("line 2 at position 1 unitsPerEm 0 lies outside 1 to 16384.")},
      {Document(QStringLiteral("unitsPerEm = 20000;")),
       QStringLiteral("line 2 at position 1 unitsPerEm 20000 lies outside 1 to 16384.")},
      {Document(QStringLiteral("versionMajor = 70000;")),
       QStringLiteral("line 2 at position 1 versionMajor 70000 lies outside 0 to 32767.")},
      {Document(QStringLiteral("unitsPerEm = big;")), QStringLiteral("'big' is not a valid integer value")},
      {QStringLiteral("{ familyName = Fam; unitsPerEm = 1000; versionMajor = 1; versionMinor = 0; fontMaster = ({ id "
                      "= m1; }); glyphs = (); date = \"someday\"; }"),
       QStringLiteral("'someday' is not a valid date and time")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source.toStdString());
    // A good document goes in first, so that the empty font afterwards must come from the failed
    // read clearing it, not from a font that was never filled.
    ASSERT_EQ(Load(Document(QStringLiteral("familyName = Fam;"))), QString());
    ASSERT_EQ(font.FontMasters().Count(), 1);
    EXPECT_EQ(Load(c.Source), c.Error);
    EXPECT_EQ(font.FontMasters().Count(), 0);
    EXPECT_EQ(font.GlobalMetrics().fFontName.Count(), 0);
    EXPECT_EQ(font.GlobalMetrics().fUnitsPerEm, TGlobalMetrics().fUnitsPerEm);
    // A failure must also close the update it opened, or the count would stay above zero.
    EXPECT_EQ(font.UpdateCount(), 0u);
  }
}
