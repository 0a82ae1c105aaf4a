/*
 * Runs the stem detector on imported fixture fonts and checks the measured groups, the stored
 * widths and the report lines. Open fills the document, measuring turns its masters into groups of
 * glyph and pair counts, and Apply writes the resulting definitions and widths into a TStemsFont
 * built on the same masters. Measuring and applying share one report list, which keeps growing
 * within a test, so tests that check a second run clear it first. The last test needs no font and
 * checks the evidence rule on hand-made counts.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "metrics/stems.detect.h"
#include "metrics/stems.font.h"
#include "fontdata/fontdata.geometry.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

// The fixture fonts come from tests/fixtures/make_stems_fixture.py:
// capitals with stems 84 and bars 70, lowercase with stems 80 and bars 72.
class StemDetection : public qmtest::FontDataSuite {
 protected:
  // Must return void, because a failing ASSERT_GT leaves the function with a plain return.
  void Open(const char* aName) {
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(qmtest::FixturePath(QStringLiteral("metrics/") + QLatin1String(aName)));
    ASSERT_GT(doc.Count(), 10);
  }
  TFontMaster* Default() { return doc.FontMasters().DefaultMaster(); }
  // Gives the first master that is not the default one, compared by pointer. It is null when the
  // font has a single master, so callers assert on it.
  TFontMaster* Other() {
    for (int i = 0; i < doc.FontMasters().Count(); ++i)
      if (doc.FontMasters().Items(i) != Default()) return doc.FontMasters().Items(i);
    return nullptr;
  }
  // Measures and applies in one step. Detector and measurements end with the call, so two calls in
  // one test are linked only through the document, aStems and the report. The result is what Apply
  // returns.
  int Detect(TStemsFont& aStems, const std::vector<TFontMaster*>& aMasters, bool aOnlyMissing) {
    TStemDetector detector(doc, &report);
    TStemMasterMeasurements measurements;
    detector.MeasureAllMasters(aMasters, measurements);
    return detector.Apply(aStems, measurements, aOnlyMissing);
  }
  // The value starts at -1, a width no test expects, so a missing entry also shows up in the
  // caller's comparison. EXPECT is used since ASSERT cannot return from a function with a result.
  double Width(TStemsFont& aStems, const TStemDef* aDef, const TFontMaster* aMaster) {
    double value = -1;
    EXPECT_TRUE(aStems.TryGetValue(aDef, aMaster, value)) << qPrintable(aDef->DisplayName());
    return value;
  }
  // Compares whole lines, so the indent and the padding between columns are part of the match.
  bool Reported(const QString& aLine) const { return report.contains(aLine); }

  // As a fixture member it outlives the TStemsFont objects in the test bodies, which are built on
  // a pointer to its masters.
  TFontContainer doc;
  QStringList report;
};

TEST_F(StemDetection, TheLowercaseGroupGivesTheStandardVerticalStem) {
  Open("stems.ttf");
  TStemDetector detector(doc, &report);
  TStemMasterMeasurements measurements;
  detector.MeasureAllMasters({Default()}, measurements);
  ASSERT_EQ(measurements.size(), 1u);
  const TStemMasterMeasurement& m = *measurements[0];
  EXPECT_FALSE(m.ReferenceOnly);
  // The suffixed H.alt and n.sc and the mark stay out; the composite Aacute
  // counts with the capitals, the Greek capital has its own group.
  EXPECT_EQ(m.FontWide().GlyphCount, 23);
  TGlyphScope upper;
  upper.ScriptTag = QStringLiteral("latn");
  upper.CaseFilter = TGlyphCaseFilter::gcfUpper;
  upper.Category = TGlyphCategoryFilter::gcaLetter;
  ASSERT_NE(m.FindGroup(upper), nullptr);
  EXPECT_EQ(m.FindGroup(upper)->GlyphCount, 10);
  TGlyphScope greek = upper;
  greek.ScriptTag = QStringLiteral("grek");
  ASSERT_NE(m.FindGroup(greek), nullptr);
  EXPECT_EQ(m.FindGroup(greek)->GlyphCount, 1);
  // The group exists, but one glyph is below the minimum of five that evidence needs.
  EXPECT_FALSE(m.FindGroup(greek)->HasEvidence());

  TStemsFont stems(&doc.FontMasters());
  // The result agrees with the three definitions checked below for this one master: vertical 80
  // and 84, horizontal 70.
  EXPECT_EQ(detector.Apply(stems, measurements, false), 3);
  TStemDef* vertical = stems.StandardDef(TStemOrientation::soVertical);
  ASSERT_NE(vertical, nullptr);
  // The lowercase group picks the width, yet the definition itself is not limited to a scope.
  EXPECT_TRUE(vertical->Scope.IsEmpty());
  EXPECT_EQ(vertical->Role, TStemRole::srStandard);
  EXPECT_EQ(vertical->Origin, TStemOrigin::stoDetected);
  // The measured 80.50 is stored as the whole number 80; in the same way 84.50 becomes 84 and
  // 70.50 becomes 70.
  EXPECT_EQ(Width(stems, vertical, Default()), 80);
  TStemDef* horizontal = stems.StandardDef(TStemOrientation::soHorizontal);
  ASSERT_NE(horizontal, nullptr);
  // The capitals' bars decide the horizontal standard.
  EXPECT_EQ(Width(stems, horizontal, Default()), 70);
  ASSERT_EQ(stems.Defs().Count(), 3);
  EXPECT_EQ(stems.Defs().Item(1)->Role, TStemRole::srSecondary);
  EXPECT_EQ(Width(stems, stems.Defs().Item(1), Default()), 84);

  // Holds lines from measuring as well as from Apply, so Apply has to add to the report and not
  // restart it. Only the first line is also checked for its position.
  const QStringList expected{
      QStringLiteral("master Regular: upright"),
      QStringLiteral("  vertical stems, whole font: 23 glyphs, 51 pairs"),
      QStringLiteral("       80.50  weight  42112.0  standard"),
      QStringLiteral("       84.50  weight  34300.0  secondary"),
      QStringLiteral("  vertical stems, latn + lower + letter: 12 glyphs, 28 pairs"),
      QStringLiteral("  vStem0                   Regular  width 80 (measured 80.50)"),
      QStringLiteral("  vStem0                   Regular  standard from [latn + lower + letter]: 80.50"),
      QStringLiteral("  hStem0                   Regular  standard from [latn + upper + letter]: 70.50"),
  };
  for (const QString& line : expected) EXPECT_TRUE(Reported(line)) << qPrintable(line);
  EXPECT_EQ(report.first(), expected.first());
}

TEST_F(StemDetection, UserEditedDefinitionsKeepTheirWidths) {
  Open("stems.ttf");
  TStemsFont stems(&doc.FontMasters());
  Detect(stems, {Default()}, false);
  TStemDef* vertical = stems.StandardDef(TStemOrientation::soVertical);
  ASSERT_NE(vertical, nullptr);
  // 77 differs from the detected 80, so an overwritten width would be noticed.
  stems.SetValue(vertical, Default(), 77);
  vertical->UserEdited = true;
  report.clear();
  Detect(stems, {Default()}, false);
  EXPECT_TRUE(Reported(QStringLiteral("  vStem0                   Regular  kept: edited by the user")));
  EXPECT_EQ(Width(stems, vertical, Default()), 77);
}

TEST_F(StemDetection, RoleBeatsWidthWhenMatching) {
  Open("stems.ttf");
  TStemsFont stems(&doc.FontMasters());
  TStemDef* standard = stems.Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("Main"));
  // This definition has a role but no width yet, so the role is all that can match it to the 80
  // peak.
  standard->Role = TStemRole::srStandard;
  TStemDef* sameWidth = stems.Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("SameWidth"));
  stems.SetValue(sameWidth, Default(), 84);
  TStemDef* secondary = stems.Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("Second"));
  secondary->Role = TStemRole::srSecondary;
  Detect(stems, {Default()}, false);
  // The 84 peak is secondary: it goes to the definition of that role, not
  // to the one that already has exactly that width.
  EXPECT_EQ(Width(stems, secondary, Default()), 84);
  EXPECT_EQ(Width(stems, standard, Default()), 80);
  EXPECT_EQ(Width(stems, sameWidth, Default()), 84);
  EXPECT_TRUE(Reported(QStringLiteral("  Second                   Regular  width 84 (measured 84.50)")));
  // The existing definition was filled; detection did not put a standard one of its own in its
  // place.
  EXPECT_EQ(stems.StandardDef(TStemOrientation::soVertical), standard);
}

TEST_F(StemDetection, MissingWidthsModeFillsTheBoldMaster) {
  Open("stems2m.ttf");
  ASSERT_EQ(doc.FontMasters().Count(), 2);
  TFontMaster* bold = Other();
  ASSERT_NE(bold, nullptr);
  TStemsFont stems(&doc.FontMasters());
  // The first run sees the default master alone: it creates the definitions and leaves the bold
  // master without widths.
  Detect(stems, {Default()}, false);
  const int defs = stems.Defs().Count();
  TStemDef* vertical = stems.StandardDef(TStemOrientation::soVertical);
  ASSERT_NE(vertical, nullptr);
  ASSERT_EQ(Width(stems, vertical, Default()), 80);
  EXPECT_FALSE(stems.HasStoredValues(bold));

  report.clear();
  // The default master is passed again although it has its widths. In this mode they stay as they
  // are, and no definitions are added.
  const int stored = Detect(stems, {Default(), bold}, true);
  EXPECT_GT(stored, 0);
  EXPECT_EQ(stems.Defs().Count(), defs);
  const double boldWidth = Width(stems, vertical, bold);
  EXPECT_NEAR(boldWidth, 100, 1);
  EXPECT_EQ(boldWidth, std::nearbyint(boldWidth));
  // Horizontal bars keep their height in the bold master.
  EXPECT_NEAR(Width(stems, stems.StandardDef(TStemOrientation::soHorizontal), bold), 70, 1);
  EXPECT_EQ(Width(stems, vertical, Default()), 80);
}

TEST_F(StemDetection, AComponentReferringToItsOwnGlyphIsSkippedWithALine) {
  Open("stems.ttf");
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("Aacute"), glyph));
  // The edit is closed with EndUpdate before the detector reads the outlines.
  doc.BeginUpdate();
  TOutlineComponent* loop = glyph->Layers().DefaultMaster()->Outline().Elements().AddComponent();
  loop->Component().SetGlyphAndIndex(glyph);
  doc.EndUpdate();
  TStemDetector detector(doc, &report);
  auto m = detector.MeasureMaster(*Default());
  // One less than the 23 glyphs of the unchanged font: the loop costs only Aacute, and measuring
  // goes on with the rest.
  EXPECT_EQ(m->FontWide().GlyphCount, 22);
  EXPECT_TRUE(Reported(QStringLiteral("  Aacute skipped: its components refer to themselves")));
}

TEST_F(StemDetection, LeaningStemsWithoutAnItalicAngleAreMeasuredInTheirFrame) {
  Open("stems.ttf");
  TCM skew = MatrixIdentity();
  MatrixSkew(skew, 10 * M_PI / 180, 0);
  doc.BeginUpdate();
  for (int32_t i = 0; i < doc.Count(); ++i) {
    TOutlineBase& outline = doc.Items(i)->Layers().DefaultMaster()->Outline();
    // A composite follows its skewed members.
    if (!outline.Elements().HasComponents()) outline.TransMatrix(skew);
  }
  doc.EndUpdate();
  // Skewing the outlines leaves the declared angle at 0, which is the condition for estimating the
  // slant.
  ASSERT_EQ(Default()->MetricsEx().ItalicAngle, 0);
  TStemDetector detector(doc, &report);
  auto m = detector.MeasureMaster(*Default());
  EXPECT_TRUE(m->SlantEstimated);
  EXPECT_NEAR(m->SlantDegrees, 10, 1e-6);
  EXPECT_EQ(report.first(),
            QStringLiteral("master Regular: no italic angle declared, stems lean 10.0 degrees - measured in that frame"));
  // Across the leaning stems: their perpendicular thickness, 80 cos 10 degrees.
  double width = 0;
  // The skew keeps the horizontal distance at 80, so the thickness across the stem is about 78.8.
  ASSERT_TRUE(m->FontWide().MainWidth(TStemAxis::saVertical, width));
  EXPECT_NEAR(width, 80 * std::cos(10 * M_PI / 180), 1);
  // A declared angle is taken as it is.
  report.clear();
  // The declared angle is negative for stems leaning to the right, while the report gives the lean
  // as a positive 10.0.
  Default()->MetricsEx().ItalicAngle = -10;
  m = detector.MeasureMaster(*Default());
  EXPECT_FALSE(m->SlantEstimated);
  EXPECT_EQ(report.first(), QStringLiteral("master Regular: measured in the frame of the italic angle (10.0 degrees)"));
}

TEST(StemGroupMeasurement, EvidenceNeedsFiveGlyphsAndTwentyPairs) {
  struct TCase {
    int glyphs, vertical, horizontal;
    bool evidence;
  };
  // Twenty pairs must come from one axis: 20 and 0 are enough, 19 and 19 are not added up. With
  // four glyphs even 100 pairs on both axes do not count.
  const TCase cases[] = {{4, 100, 100, false}, {5, 20, 0, true}, {5, 0, 20, true}, {5, 19, 19, false}};
  for (const TCase& c : cases) {
    TStemGroupMeasurement g;
    g.GlyphCount = c.glyphs;
    g.PairCount = {c.vertical, c.horizontal};
    EXPECT_EQ(g.HasEvidence(), c.evidence) << c.glyphs << " " << c.vertical << " " << c.horizontal;
  }
  TStemGroupMeasurement empty;
  // Starts at a value other than zero to show that a failed call resets the width to 0.
  double width = 5;
  EXPECT_FALSE(empty.MainWidth(TStemAxis::saVertical, width));
  EXPECT_EQ(width, 0);
}

}  // namespace
}  // namespace qm
