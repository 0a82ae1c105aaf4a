// The designspace import: a family fontTools wrote (two continuous axes with
// maps, a discrete axis, rules, labels, instances, a variable font and a
// sparse layer source) against what fontTools reads from it; failing
// sources; an abort in the thread; the font manager's open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <map>
#include <utility>

#include "document/fontcontainer.h"
#include "document/sourcefontfacts.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "fontmanager/truetypefontmanager.h"
#include "formats/ufo/designspaceexporter.h"
#include "formats/ufo/designspaceimporter.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.vfdefinitions.h"

using namespace qm;

namespace {

// The fixtures a committed script makes into a folder, once per test program.
QString ScriptFolder(const char* aScript, const char* aFolder, QString& aSkip) {
  // The result is kept for the life of the program, a failure included: every later test asking
  // for the same script gets the same skip text without running it again.
  static std::map<QString, std::pair<QString, QString>> made;  // by script: the folder and the skip
  const QString script = QString::fromLatin1(aScript);
  auto found = made.find(script);
  if (found == made.end()) {
    const QString folder = qmtest::OutputPath(QString::fromLatin1(aFolder));
    QString skip;
    qmtest::MakeSharedFixtures(QStringLiteral("ufo/") + script, folder, skip);
    // The script writes "done" as a sign that it finished. A run that reports no problem but
    // leaves no such file is turned into a failure here, before tests read half a folder.
    if (skip.isEmpty() && !QFileInfo::exists(folder + QStringLiteral("/done")))
      skip = script + QStringLiteral(" made no fixtures");
    found = made.emplace(script, std::make_pair(folder, skip)).first;
  }
  // The folder is returned even when the script failed, so a caller must look at aSkip before
  // using it.
  aSkip = found->second.second;
  return found->second.first;
}

// The tests of this family share one folder. Those that write a changed designspace put it beside
// the original under another name, so the relative source paths still resolve and the original
// stays as it was.
QString FamilyFolder(QString& aSkip) { return ScriptFolder("make_ufo_fixtures.py", "dsfixtures", aSkip); }

// Both overloads give plain vectors of double, so a location from the import and one from the JSON
// can be compared directly and gtest prints their numbers on failure.
std::vector<double> Values(const TVarCoordinates& aCoordinates) {
  std::vector<double> result;
  for (int i = 0; i < aCoordinates.Count(); ++i) result.push_back(aCoordinates[i]);
  return result;
}

std::vector<double> Values(const QJsonArray& aArray) {
  std::vector<double> result;
  for (const QJsonValue& v : aArray) result.push_back(v.toDouble());
  return result;
}

// An empty result means the import succeeded, which is why the tests compare it with QString().
// The exception is described inside the catch block because std::current_exception() is only set
// there.
QString DesignspaceImportError(const QString& aPath, TFontContainer& aFont) {
  try {
    TDesignSpaceImporter(&aFont, aPath).Import();
  } catch (const std::exception&) {
    return DescribeException(std::current_exception()).Message;
  }
  return QString();
}

// Holds what the tests share: the folder with the family and the facts fontTools read from it,
// loaded anew for each test.
class DesignSpaceImport : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    fFolder = FamilyFolder(skip);
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
    // its fixtures. It counts as a failure and not as a skip.
    if (!skip.isEmpty()) FAIL() << skip.toStdString();
    fOracle = QJsonDocument::fromJson(qmtest::ReadFile(fFolder + QStringLiteral("/family.json"))).object();
    // An unreadable or broken JSON file gives an empty object. Stopping here matters because loops
    // over its arrays would otherwise run zero times and compare nothing.
    ASSERT_FALSE(fOracle.isEmpty());
  }
  QString Designspace() const { return fFolder + QStringLiteral("/family/Family.designspace"); }
  QString fFolder;
  QJsonObject fOracle;
};

}  // namespace

TEST_F(DesignSpaceImport, AxesMastersAndInstancesAsFontToolsReadsThem) {
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(Designspace(), font), QString());
  // The import must close every update it opened on the container; the tests of failing and
  // aborted imports ask the same.
  EXPECT_FALSE(font.IsUpdating());
  // Its first glyph is no missing glyph of a font: the export keeps it.
  EXPECT_TRUE(font.SourceFacts().FromSource);
  TVariationAxes& axes = font.VariationAxes();
  const QJsonArray axesOracle = fOracle.value(QStringLiteral("axes")).toArray();
  // The counts must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(axes.Count(), axesOracle.size());
  for (int i = 0; i < axes.Count(); ++i) {
    const QJsonObject a = axesOracle[i].toObject();
    TVariationAxis* axis = axes.Items(i);
    SCOPED_TRACE(a.value(QStringLiteral("name")).toString().toStdString());
    EXPECT_EQ(axis->InternalName(), a.value(QStringLiteral("name")).toString());
    EXPECT_EQ(QByteArray(axis->AxisTag.Data(), axis->AxisTag.Length()), a.value(QStringLiteral("tag")).toString().toLatin1());
    EXPECT_EQ(axis->axisDiscrete, a.value(QStringLiteral("discrete")).toBool());
    EXPECT_TRUE(axis->axisUsed);
    // The maps are compared as ordered pairs of user and design value, so a swapped direction or a
    // changed order fails as well as a wrong number.
    std::vector<std::pair<double, double>> maps, expected;
    for (const TAxisValueMap& m : axis->AxisValueMaps.Values()) maps.push_back({m.fromCoordinate, m.toCoordinate});
    for (const QJsonValue& m : a.value(QStringLiteral("map")).toArray())
      expected.push_back({m.toArray()[0].toDouble(), m.toArray()[1].toDouble()});
    EXPECT_EQ(maps, expected);
  }
  // The third axis is the discrete one. It lists values instead of a range, and the lowest and
  // highest of them, 0 and 1, become its minimum and maximum.
  EXPECT_EQ(axes.Items(2)->minValue, 0);
  EXPECT_EQ(axes.Items(2)->maxValue, 1);

  // Every source a master at its design location; the default one first.
  const QJsonArray sources = fOracle.value(QStringLiteral("sources")).toArray();
  TFontMasters& masters = font.FontMasters();
  ASSERT_EQ(masters.Count(), sources.size());
  EXPECT_EQ(masters.DefaultMaster()->Name(), QStringLiteral("Regular"));
  for (const QJsonValue& value : sources) {
    const QJsonObject s = value.toObject();
    SCOPED_TRACE(s.value(QStringLiteral("name")).toString().toStdString());
    TVarCoordinates coordinates;
    for (double v : Values(s.value(QStringLiteral("location")).toArray())) coordinates.Add(float(v));
    TFontMaster* master = nullptr;
    // Masters are looked up by location, so the test does not depend on the order after the
    // default one. The comparison that follows then asks for exactly equal numbers.
    ASSERT_TRUE(masters.FindByCoordinates(coordinates, master));
    EXPECT_EQ(Values(master->Coordinates()), Values(s.value(QStringLiteral("location")).toArray()));
  }
  // The sparse source: a layer for its one glyph, none for the others.
  TFontMaster* support = nullptr;
  ASSERT_TRUE(masters.FindByName(QStringLiteral("Support.support"), support));
  TGlyphContainer* a = nullptr;
  TGlyphContainer* b = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("a"), a));
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("b"), b));
  // Fatal, since the next line dereferences the layer.
  ASSERT_NE(a->Layers().FindByMaster(support), nullptr);
  EXPECT_EQ(a->Layers().FindByMaster(support)->Metrics().IntValueAW(), 540);
  EXPECT_EQ(b->Layers().FindByMaster(support), nullptr);
  TFontMaster* bold = nullptr;
  ASSERT_TRUE(masters.FindByName(QStringLiteral("Bold"), bold));
  // "b" does have a layer at Bold, so its absence at the sparse master above comes from that
  // source and not from a glyph that was read without any masters.
  EXPECT_EQ(b->Layers().FindByMaster(bold)->Metrics().IntValueAW(), 580);

  struct TInstance {
    const char* Style;
    int32_t Weight, Width;
  };
  // Width class 5 is the normal width in OpenType and 4 is semi-condensed. The rows follow the
  // order of the instances in the facts file, whose locations are used to find each instance.
  const TInstance instances[] = {{"Regular", 400, 5}, {"Bold", 900, 5}, {"SemiCondensed", 400, 4}};
  const QJsonArray instanceOracle = fOracle.value(QStringLiteral("instances")).toArray();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(instances[i].Style);
    TVarCoordinates coordinates;
    for (double v : Values(instanceOracle[i].toObject().value(QStringLiteral("location")).toArray()))
      coordinates.Add(float(v));
    TVarInstance* instance = nullptr;
    ASSERT_TRUE(font.VarInstances().FindByCoordinates(coordinates, instance));
    EXPECT_EQ(instance->StyleName.DefaultName(), QLatin1String(instances[i].Style));
    EXPECT_EQ(instance->WeightClass, instances[i].Weight);
    EXPECT_EQ(instance->WidthClass, instances[i].Width);
    EXPECT_TRUE(instance->Include());
  }
  // Only the first three instances are compared in detail, but each instance in the font must have
  // a style name.
  for (int i = 0; i < font.VarInstances().Count(); ++i)
    EXPECT_FALSE(font.VarInstances().Items(i)->StyleName.DefaultName().isEmpty());
}

TEST_F(DesignSpaceImport, LabelsRulesAndVariableFonts) {
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(Designspace(), font), QString());
  TStatAxisValues& stat = font.StyleAttributes().StatAxisValues;
  // Format is the STAT axis value format: 1 a single value, 2 a range, 3 a value linked to
  // another, 4 a combination of several axes. Min and Max are compared for format 2 only and
  // Linked for format 3 only, so a 0 in the other rows is not an expectation.
  struct TLabel {
    const char* Name;
    int Format;
    bool Elidable;
    std::vector<double> Values;
    double Min, Max, Linked;
  };
  const TLabel labels[] = {
      {"Regular", 1, true, {400}, 0, 0, 0},   {"Bold", 2, false, {700}, 650, 900, 0},
      {"Book", 3, false, {400}, 0, 0, 700},   {"Upright", 1, true, {0}, 0, 0, 0},
      // User values, as the STAT table holds them (Weight 700 is 134.4 in design space).
      {"Bold Condensed", 4, false, {700, 75, 0}, 0, 0, 0},
  };
  // The row number is used as the index into the STAT values, so their order is checked together
  // with their number.
  ASSERT_EQ(stat.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TLabel& l = labels[i];
    SCOPED_TRACE(l.Name);
    TStatAxisValue* value = stat.Items(i);
    EXPECT_EQ(value->ValueNames.DefaultName(), QLatin1String(l.Name));
    EXPECT_EQ(value->format, l.Format);
    EXPECT_EQ(value->Elidable(), l.Elidable);
    std::vector<double> got;
    for (int k = 0; k < value->axisCombinations.Count(); ++k) got.push_back(value->axisCombinations.Items(k)->value);
    ASSERT_EQ(got.size(), l.Values.size());
    // The tolerance allows for values that went through the axis maps and fixed-point numbers; the
    // range ends and the linked value below must match exactly.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], l.Values[k], 1e-4);
    if (l.Format == 2) {
      EXPECT_EQ(value->rangeMinValue.Major, l.Min);
      EXPECT_EQ(value->rangeMaxValue.Major, l.Max);
    }
    if (l.Format == 3) {
      EXPECT_EQ(value->linkedValue, l.Linked);
    }
  }
  // The first location label is the fifth STAT value, after the labels of the axes. Its first
  // coordinate is compared with the facts too, so the 700 in the table above is confirmed by
  // fontTools.
  const QJsonArray locationLabel = fOracle.value(QStringLiteral("locationLabels")).toArray()[0].toArray()[1].toArray();
  EXPECT_NEAR(stat.Items(4)->axisCombinations.Items(0)->value, locationLabel[0].toDouble(), 1e-4);

  // One feature variation per condition set, with fontTools' normalised ranges.
  TOpenTypeFeatureSet& set = font.FeatureSet();
  // The facts hold the condition sets of the first rule. Each set has to become a variation at the
  // same index.
  const QJsonArray sets = fOracle.value(QStringLiteral("rules")).toArray()[0].toObject().value(QStringLiteral("sets")).toArray();
  ASSERT_EQ(set.Variations().Count(), sets.size());
  for (int v = 0; v < sets.size(); ++v) {
    SCOPED_TRACE(v);
    TOpenTypeFeatureVariation* variation = set.Variations().Items(v);
    const QJsonArray conditions = sets[v].toArray();
    ASSERT_EQ(variation->Conditions().Count(), conditions.size());
    for (int c = 0; c < conditions.size(); ++c) {
      const QJsonArray expected = conditions[c].toArray();
      TVarCondition* condition = variation->Conditions().Items(c);
      EXPECT_EQ(condition->Axis->InternalName(), expected[0].toString());
      // Normalised values run from -1 through 0 at the default to 1, the scale a font's condition
      // table uses, so this also checks that the axis maps were applied.
      EXPECT_NEAR(condition->NormalizedMinValue(), expected[1].toDouble(), 1e-4);
      EXPECT_NEAR(condition->NormalizedMaxValue(), expected[2].toDouble(), 1e-4);
    }
    ASSERT_EQ(variation->Substitutions().Count(), 1);
    TVarFeatureSubstitution* substitution = variation->Substitutions().Items(0);
    EXPECT_EQ(substitution->FeatureFrom->Tag(), FeatureTag("rvrn"));
    EXPECT_EQ(substitution->FeatureTo->Tag(), FeatureTag("rvrn"));
    // The feature to be replaced is empty and its replacement holds one lookup. Outside the
    // conditions nothing is substituted, and inside them exactly this lookup applies.
    EXPECT_EQ(substitution->FeatureFrom->Lookups().Count(), 0);
    ASSERT_EQ(substitution->FeatureTo->Lookups().Count(), 1);
    // The cast gives null for a subtable of another kind; the check after it stops the test before
    // the pointer is used.
    auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(substitution->FeatureTo->Lookups().Items(0)->SubTables().Items(0));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Items().Count(), 1);
  }

  ASSERT_EQ(font.VariableFonts().Count(), 1);
  TVFVariableFont* vf = font.VariableFonts().Items(0);
  EXPECT_EQ(vf->Name(), QStringLiteral("FamilyVF"));
  EXPECT_EQ(vf->FileName(), QStringLiteral("FamilyVF.ttf"));
  ASSERT_EQ(vf->Count(), 3);
  EXPECT_EQ(vf->Items(0)->UserMinimum(), 200);
  EXPECT_EQ(vf->Items(0)->UserMaximum(), 800);
  EXPECT_EQ(vf->Items(0)->UserDefault(), 400);
  // The first subset keeps a range, so it has bounds and a default but no fixed value. The second
  // is the opposite case: Width is pinned at 100 and the user value is the only part included.
  EXPECT_FALSE(vf->Items(0)->Includes().Contains(TVFSubsetInclude::siUserValue));
  EXPECT_EQ(vf->Items(1)->UserValue(), 100);
  EXPECT_EQ(vf->Items(1)->Includes(), TVFSubsetIncludes{TVFSubsetInclude::siUserValue});
}

TEST_F(DesignSpaceImport, FailingSourcesEndTheImport) {
  // Each case below makes one change to this text and leaves the rest valid, so the message can
  // only come from that change.
  const QString text = QString::fromUtf8(qmtest::ReadFile(Designspace()));
  struct TCase {
    const char* Name;
    QString From, To, Message;
  };
  // An empty To removes the text, which is how a required attribute is dropped. The line number in
  // the "not XML" case follows from the length of the fixture and changes when lines are added to
  // it. In the last case 1001 open elements inside the root go past the depth limit of 1000.
  const TCase cases[] = {
      {"a missing UFO", QStringLiteral("Family-Bold.ufo"), QStringLiteral("Family-None.ufo"),
       QStringLiteral("Source Bold (Family-None.ufo): ") + fFolder +
           QStringLiteral("/family/Family-None.ufo is not a UFO folder")},
      {"a source that is a file", QStringLiteral("Family-Bold.ufo"), QStringLiteral("Family.designspace"),
       QStringLiteral("Source Bold (Family.designspace): ") + fFolder +
           QStringLiteral("/family/Family.designspace is not a UFO folder")},
      {"a source without metainfo", QStringLiteral("Family-Bold.ufo"), QStringLiteral("Family-Bold.ufo/glyphs"),
       QStringLiteral("Source Bold (Family-Bold.ufo/glyphs): Required file is missing: metainfo.plist")},
      {"a missing layer", QStringLiteral("layer=\"support\""), QStringLiteral("layer=\"gone\""),
       QStringLiteral("Source Support.support (Family-Regular.ufo): Layer \"gone\" is missing from Family-Regular.ufo")},
      {"no tag", QStringLiteral("tag=\"wdth\""), QString(), QStringLiteral("tag not found")},
      {"a default above the maximum", QStringLiteral("maximum=\"900\" default=\"400\""),
       QStringLiteral("maximum=\"900\" default=\"1000\""),
       QStringLiteral("Axis \"Weight\": the default 1000 lies outside the minimum 100 and the maximum 900")},
      {"a minimum above the maximum", QStringLiteral("minimum=\"100\" maximum=\"900\""),
       QStringLiteral("minimum=\"900\" maximum=\"100\""),
       QStringLiteral("Axis \"Weight\": the default 400 lies outside the minimum 900 and the maximum 100")},
      {"two axes of one name", QStringLiteral("name=\"Width\" minimum"), QStringLiteral("name=\"Weight\" minimum"),
       QStringLiteral("Axis \"Weight\" is defined twice")},
      {"no file name", QStringLiteral("filename=\"Family-Italic.ufo\""), QString(), QStringLiteral("filename not found")},
      {"a bad number", QStringLiteral("maximum=\"900\""), QStringLiteral("maximum=\"9x0\""),
       QStringLiteral("'9x0' is not a valid floating point value")},
      {"not XML", QStringLiteral("</designspace>"), QString(),
       QStringLiteral("Failed to import designspace Broken.designspace: line 114, column 0: Premature end of document.")},
      {"nested too deep", QStringLiteral("<axes"), QStringLiteral("<x>").repeated(1001) + QStringLiteral("<axes"),
       QStringLiteral("Failed to import designspace Broken.designspace: line 3, column 3000: elements nested deeper than 1000")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file lies in the family's folder, so sources that were not changed are still found. Its
    // name is part of the XML error messages above.
    const QString path = fFolder + QStringLiteral("/family/Broken.designspace");
    QString changed = text;
    // Proves that the text to change is really there; replacing a string that does not occur would
    // leave the document whole. The replacement then applies to each place where the text occurs.
    ASSERT_TRUE(changed.contains(c.From));
    changed.replace(c.From, c.To);
    qmtest::WriteFile(path, changed.toUtf8());
    TFontContainer font;
    EXPECT_EQ(DesignspaceImportError(path, font), c.Message);
    // A failed import throws from the middle of its work, and the container must not be left in
    // its updating state.
    EXPECT_FALSE(font.IsUpdating());
  }
}

TEST_F(DesignSpaceImport, AnAbortMergesNoAbortedSource) {
  qmtest::TRecordingUIService ui;
  // Each source's import asks several times; stopping in the second leaves the first alone.
  int firstSourceQueries = 0;
  {
    TFontContainer font;
    TDesignSpaceImporter importer(&font, Designspace());
    bool counting = true;
    // This first run never asks to stop. It counts the queries up to and including the first one
    // that sees a master in the font, which marks the point where the first source has been
    // merged.
    importer.OnCheckAbortEx = [&](TObjectEx*, bool&) {
      if (counting) ++firstSourceQueries;
      if (font.FontMasters().Count() > 0) counting = false;
    };
    importer.Import();
  }
  // If the first source asked only once or twice, the thresholds below would not show that an
  // abort can fall inside a source.
  ASSERT_GT(firstSourceQueries, 2);
  // If the count were 10, the two runs would stop at the 11th and the 13th query. Both lie in the
  // second source, one near its start and one further in.
  for (int extra : {1, 3}) {
    SCOPED_TRACE(extra);
    TFontContainer font;
    TDesignSpaceImporterThread thread(&font, Designspace());
    // Atomic because the counter is raised from the thread's work and belongs to the test's own
    // stack. With >= the answer stays "abort" for any later query, however often it is asked.
    std::atomic<int> asked{0};
    thread.OnCheckAbortEx = [&](TObjectEx*, bool& aAbort) { aAbort = ++asked >= firstSourceQueries + extra; };
    const TActionStatus status = ui.RunWithProgress(thread, QStringLiteral("Loading designspace"));
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    // Only the first source may be in the font: the second was stopped half way, and nothing of it
    // may show up as a master.
    EXPECT_EQ(font.FontMasters().Count(), 1);
    EXPECT_EQ(font.FontMasters().DefaultMaster()->Name(), QStringLiteral("Regular"));
    EXPECT_FALSE(font.IsUpdating());
  }
}

TEST_F(DesignSpaceImport, TheFontManagerOpensADesignspace) {
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  const TActionStatus status = manager.LoadFontFromFileEx(Designspace());
  ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  // Five sources, the sparse layer among them, and the four glyphs "a", "b", "dollar" and
  // "dollar.alt". The sparse source adds a master but no glyph.
  EXPECT_EQ(manager.FontContainer().FontMasters().Count(), 5);
  EXPECT_EQ(manager.FontContainer().Count(), 4);
  EXPECT_TRUE(manager.FontContainer().IsVariable());
  // Its default source has no subscript and superscript sizes: the export
  // works them out.
  EXPECT_TRUE(
      manager.Project().ExportSettings().ReadBool(QStringLiteral("options"), QStringLiteral("autometrics"), false));
  // Storing the option checked above is part of opening, so it must not make the project count as
  // changed by the user.
  EXPECT_FALSE(manager.Project().IsDirty());
}

TEST_F(DesignSpaceImport, TheLibAndTheRulesProcessing) {
  const QString text = QString::fromUtf8(qmtest::ReadFile(Designspace()));
  // The text ends in "</designspace>" because it takes the place of that closing tag. "none" is no
  // glyph of the family, so an unknown name in the skip list has to be tolerated. The %1 is filled
  // in by the cases with the Italic location.
  const QString lib = QStringLiteral(
      "<lib><dict><key>com.github.fonttools.varLib.featureVarsFeatureTag</key><string>calt</string>"
      "<key>public.skipExportGlyphs</key><array><string>dollar.alt</string><string>none</string></array>"
      "<key>com.github.googlei18n.ufo2ft.featureWriters</key><array><dict><key>class</key><string>x</string>"
      "</dict></array><key>org.statmake.additionalLocations</key><dict><key>Italic</key><integer>%1</integer>"
      "</dict></dict></lib></designspace>");
  // Tag is the feature the rules must end up in, Variations the number of feature variations, and
  // ItalValues the number of STAT values named "Roman". When Message is set the import fails and
  // these three are not looked at.
  struct TCase {
    const char* Name;
    QString From, To;
    const char* Tag;
    int Variations;
    int ItalValues;
    QString Message;
  };
  // The default feature for rules is rvrn. Processing "last" moves them to rclt, and a tag in the
  // lib replaces the default. An Italic location of 0 adds the "Roman" value while 5 adds none. A
  // rule whose target glyph does not exist is dropped without an error.
  const TCase cases[] = {
      {"lib tag", QStringLiteral("</designspace>"), lib.arg(0), "calt", 2, 1, QString()},
      {"processing last wins", QStringLiteral("<rules>"), QStringLiteral("<rules processing=\"last\">"), "rclt", 2, 0,
       QString()},
      {"a rule of missing glyphs", QStringLiteral("with=\"dollar.alt\""), QStringLiteral("with=\"missing\""), "rvrn", 0, 0,
       QString()},
      {"italic 0.5 adds nothing", QStringLiteral("</designspace>"), lib.arg(QStringLiteral("5")), "calt", 2, 0,
       QString()},
      {"writers not an array", QStringLiteral("</designspace>"),
       QStringLiteral("<lib><dict><key>com.github.googlei18n.ufo2ft.featureWriters</key><dict/></dict></lib>"
                      "</designspace>"),
       "rvrn", 2, 0, QStringLiteral("Expecting an array: dict")},
      {"a label without name", QStringLiteral("<label uservalue=\"0\" name=\"Upright\""), QStringLiteral("<label uservalue=\"0\""),
       "rvrn", 0, 0, QStringLiteral("name not found")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QString changed = text;
    ASSERT_TRUE(changed.contains(c.From));
    changed.replace(c.From, c.To);
    const QString path = fFolder + QStringLiteral("/family/Variant.designspace");
    qmtest::WriteFile(path, changed.toUtf8());
    TFontContainer font;
    EXPECT_EQ(DesignspaceImportError(path, font), c.Message);
    // After an expected failure there is no complete font to look at, so the remaining checks are
    // for the cases that succeed.
    if (!c.Message.isEmpty()) continue;
    TOpenTypeFeatureSet& set = font.FeatureSet();
    EXPECT_EQ(set.Variations().Count(), c.Variations);
    // Two features with the expected tag are wanted in each successful case, even in the one where
    // the rule was dropped and no variation is left.
    int rules = 0;
    for (TOpenTypeFeature* feature : set.Features().List())
      if (feature->Tag() == FeatureTag(c.Tag)) ++rules;
    EXPECT_EQ(rules, 2);
    TGlyphContainer* alt = nullptr;
    ASSERT_TRUE(font.GlyphByName(QStringLiteral("dollar.alt"), alt));
    // The glyph is kept from export only where the lib with the skip list was put in. In the other
    // cases the same glyph must stay exportable, so the expectation is worked out from the case
    // itself.
    EXPECT_EQ(alt->ExportOptions().Contains(TGlyphExportOption::eoNone), c.From == QLatin1String("</designspace>") &&
                                                                              c.To.contains(QLatin1String("skipExport")));
    int ital = 0;
    for (int i = 0; i < font.StyleAttributes().StatAxisValues.Count(); ++i) {
      TStatAxisValue* value = font.StyleAttributes().StatAxisValues.Items(i);
      // The value for upright links 0 to the italic at 1 and is elidable, so "Roman" can be left
      // out of a style name. Its axis is not marked used: it serves the style names and adds
      // nothing for the font to vary over.
      if (value->ValueNames.DefaultName() == QLatin1String("Roman")) {
        ++ital;
        EXPECT_EQ(value->format, 3);
        EXPECT_TRUE(value->Elidable());
        EXPECT_EQ(value->linkedValue, 1);
        EXPECT_FALSE(value->axisCombinations.Items(0)->axis->axisUsed);
      }
    }
    EXPECT_EQ(ital, c.ItalValues);
  }
}

TEST_F(DesignSpaceImport, ProgressRunsOverAllSources) {
  TFontContainer font;
  std::vector<int32_t> seen;
  // The handler only collects the percentages in the order they arrive; the checks below work on
  // that list.
  font.SetOnProgress([&](void*, const QString&, int32_t aPercentage, bool) { seen.push_back(aPercentage); });
  ASSERT_EQ(DesignspaceImportError(Designspace(), font), QString());
  ASSERT_FALSE(seen.empty());
  // Five sources: each fifth in turn, never backwards.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // With five sources each covers 20 percent. The first report must fall in the first fifth, the
  // last in the final one from 80 to 100, and at least one in the middle fifth from 40 to 59. A
  // bar that restarted for each source would fail the sorting check.
  EXPECT_LE(seen.back(), 100);
  EXPECT_GE(seen.back(), 80);
  EXPECT_LT(seen.front(), 20);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t p) { return p >= 40 && p < 60; }));
}

TEST_F(DesignSpaceImport, SourcePathsTakeEitherSlash) {
  TFontContainer font;
  // Import is never called, so the folder need not exist: only the joining of paths is tested.
  const TDesignSpaceImporter importer(&font, QStringLiteral("/fonts/family/Family.designspace"));
  struct TCase {
    const char* FileName;
    const char* Path;
  };
  // Backslashes are read as separators and dot parts are resolved: "..\other\.\A.ufo" beside
  // /fonts/family/Family.designspace becomes /fonts/other/A.ufo. An absolute path ignores the
  // folder of the designspace.
  for (const TCase& c : {TCase{"A.ufo", "/fonts/family/A.ufo"}, TCase{"masters\\A.ufo", "/fonts/family/masters/A.ufo"},
                         TCase{"../other/A.ufo", "/fonts/other/A.ufo"}, TCase{"..\\other\\.\\A.ufo", "/fonts/other/A.ufo"},
                         TCase{"/abs/A.ufo", "/abs/A.ufo"}}) {
    EXPECT_EQ(importer.SourcePath(QLatin1String(c.FileName)), QLatin1String(c.Path)) << c.FileName;
  }
}

// Designspace 5 documents that lean on what the format leaves out: ranges
// open at one end, discrete axes, instances placed by a location label or
// not at all, sources and labels at their axes' defaults.
TEST_F(DesignSpaceImport, Version5AsDesignspaceLibReadsIt) {
  const QJsonObject oracle =
      QJsonDocument::fromJson(qmtest::ReadFile(fFolder + QStringLiteral("/v5.json"))).object();
  // Without this, an unreadable facts file would give empty lists and many of the loops below
  // would pass without comparing anything.
  ASSERT_FALSE(oracle.isEmpty());
  const auto coordinates = [](const QJsonValue& aValue) {
    TVarCoordinates result;
    for (double v : Values(aValue.toArray())) result.Add(float(v));
    return result;
  };
  for (const char* name : {"Labels", "Defaults"}) {
    SCOPED_TRACE(name);
    const QJsonObject expected = oracle.value(QLatin1String(name)).toObject();
    TFontContainer font;
    ASSERT_EQ(DesignspaceImportError(fFolder + QStringLiteral("/v5/%1.designspace").arg(QLatin1String(name)), font),
              QString());
    for (const QJsonValue& value : expected.value(QStringLiteral("sources")).toArray()) {
      const QJsonArray s = value.toArray();
      SCOPED_TRACE(s[0].toString().toStdString());
      TFontMaster* master = nullptr;
      // Each entry holds the name and then the location, filled up with axis defaults where the
      // document leaves a dimension out. Here the lookup goes by name, since the location is what
      // is being tested.
      ASSERT_TRUE(font.FontMasters().FindByName(s[0].toString(), master));
      EXPECT_EQ(Values(master->Coordinates()), Values(s[1].toArray()));
    }
    EXPECT_EQ(font.FontMasters().DefaultMaster()->Name(),
              expected.value(QStringLiteral("sources")).toArray()[0].toArray()[0].toString());
    for (const QJsonValue& value : expected.value(QStringLiteral("instances")).toArray()) {
      const QJsonArray i = value.toArray();
      SCOPED_TRACE(i[0].toString().toStdString());
      TVarInstance* instance = nullptr;
      // Instances are found by location and then compared by name, so an instance placed by a
      // label must end up at that label's coordinates.
      ASSERT_TRUE(font.VarInstances().FindByCoordinates(coordinates(i[1]), instance));
      EXPECT_EQ(instance->StyleName.DefaultName(), i[0].toString());
    }
    // The STAT values: the axes' labels in order, then the location labels.
    TStatAxisValues& stat = font.StyleAttributes().StatAxisValues;
    const QJsonArray axisLabels = expected.value(QStringLiteral("axisLabels")).toArray();
    const QJsonArray locationLabels = expected.value(QStringLiteral("locationLabels")).toArray();
    ASSERT_EQ(stat.Count(), axisLabels.size() + locationLabels.size());
    for (int k = 0; k < axisLabels.size(); ++k) {
      // The entries are, in order: name, format, value, range minimum, range maximum, linked
      // value, elidable, older sibling. A range end that the document leaves open is null.
      const QJsonArray l = axisLabels[k].toArray();
      SCOPED_TRACE(l[0].toString().toStdString());
      TStatAxisValue* value = stat.Items(k);
      EXPECT_EQ(value->ValueNames.DefaultName(), l[0].toString());
      EXPECT_EQ(value->format, l[1].toInt());
      ASSERT_EQ(value->axisCombinations.Count(), 1);
      EXPECT_EQ(value->axisCombinations.Items(0)->value, l[2].toDouble());
      if (value->format == 2) {
        // An open end is the farthest 16.16 value, as fontTools builds it.
        EXPECT_EQ(value->rangeMinValue.Value(), l[3].isNull() ? INT32_MIN : int32_t(l[3].toDouble() * 65536));
        // A 16.16 number is the value times 65536, so a limit of 650 is stored as 42598400. The
        // raw integers are compared, which makes the check exact.
        EXPECT_EQ(value->rangeMaxValue.Value(), l[4].isNull() ? INT32_MAX : int32_t(l[4].toDouble() * 65536));
      }
      if (value->format == 3) {
        EXPECT_EQ(value->linkedValue, l[5].toDouble());
      }
      EXPECT_EQ(value->Elidable(), l[6].toBool());
      EXPECT_EQ(value->OlderSiblingFont(), l[7].toBool());
    }
    for (int k = 0; k < locationLabels.size(); ++k) {
      const QJsonArray l = locationLabels[k].toArray();
      SCOPED_TRACE(l[0].toString().toStdString());
      // Location labels follow the axis labels, so the first of them sits at the index equal to
      // the number of axis labels.
      TStatAxisValue* value = stat.Items(int(axisLabels.size()) + k);
      EXPECT_EQ(value->ValueNames.DefaultName(), l[0].toString());
      EXPECT_EQ(value->format, 4);
      const std::vector<double> want = Values(l[1].toArray());
      // A location label names a value on each axis in the font's axis order, also for axes where
      // the document gave none; the loop below relies on both.
      ASSERT_EQ(value->axisCombinations.Count(), int(want.size()));
      for (int a = 0; a < value->axisCombinations.Count(); ++a) {
        EXPECT_EQ(value->axisCombinations.Items(a)->axis, font.VariationAxes().Items(a));
        EXPECT_NEAR(value->axisCombinations.Items(a)->value, want[size_t(a)], 1e-4);
      }
    }
    // Each variable font keeps the axes and instances designspaceLib gives
    // it; its subsets name the axes by name, whatever their labels say.
    const QJsonArray variableFonts = expected.value(QStringLiteral("variableFonts")).toArray();
    ASSERT_EQ(font.VariableFonts().Count(), variableFonts.size());
    for (int k = 0; k < variableFonts.size(); ++k) {
      const QJsonArray vf = variableFonts[k].toArray();
      SCOPED_TRACE(vf[0].toString().toStdString());
      // The family is imported again for each variable font, because taking a subset changes the
      // container and the next one has to start from the whole document.
      TFontContainer subset;
      ASSERT_EQ(DesignspaceImportError(fFolder + QStringLiteral("/v5/%1.designspace").arg(QLatin1String(name)), subset),
                QString());
      subset.SubSet(*subset.VariableFonts().Items(k));
      QJsonArray axes;
      for (int a = 0; a < subset.VariationAxes().Count(); ++a) {
        const TVariationAxis* axis = subset.VariationAxes().Items(a);
        // An axis that the variable font does not vary over may still be in the container without
        // being marked used, so only used axes go into the comparison.
        if (axis->axisUsed) {
          axes.append(QJsonArray{axis->InternalName(), axis->minValue, axis->defaultValue, axis->maxValue});
        }
      }
      EXPECT_EQ(axes, vf[1].toArray());
      QStringList instances;
      for (int i = 0; i < subset.VarInstances().Count(); ++i) instances << subset.VarInstances().Items(i)->StyleName.DefaultName();
      // Only the names found are sorted here, so the facts file must hold its names in sorted
      // order already.
      instances.sort();
      QStringList want;
      for (const QJsonValue& i : vf[2].toArray()) want << i.toString();
      EXPECT_EQ(instances, want);
    }
  }
}

namespace {

QString DesignspacePeerCaseFolder(QString& aSkip) {
  return ScriptFolder("make_designspace_peer_cases.py", "dspeercases", aSkip);
}

// fvar's axes and named instances of a font, as fontTools reads them.
QJsonObject FvarFacts(const QString& aFont) {
  // Runs the script that made the fixtures in its --facts mode, so the exported font and the
  // expected one are read by the same code. If it fails, the object holds only "error", and the
  // axes and instances then read as empty lists.
  QString output;
  if (qmtest::RunProgram(qmtest::kPython,
                         {qmtest::FixturePath(QStringLiteral("ufo/make_designspace_peer_cases.py")),
                          QStringLiteral("--facts"), aFont},
                         &output) != 0)
    return {{QStringLiteral("error"), output}};
  // The facts are the last line the script prints; anything the Python libraries print before it
  // is passed over.
  return QJsonDocument::fromJson(output.trimmed().split(QLatin1Char('\n')).last().toUtf8()).object();
}

}  // namespace

// A designspace whose axis has an English <labelname>, with a
// <variable-fonts> element: each variable font it defines has the axes and
// named instances ufo2ft builds into it, the axis named by its English label.
TEST(DesignSpacePeerCases, VariableFontsKeepTheAxesUfo2ftGivesThem) {
  QString skip;
  const QString folder = DesignspacePeerCaseFolder(skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  const QJsonObject oracle = QJsonDocument::fromJson(qmtest::ReadFile(folder + QStringLiteral("/Named.json"))).object();
  // The document defines two variable fonts and the loop below runs over these keys, so the number
  // has to be right for both to be tested.
  ASSERT_EQ(oracle.size(), 2);
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(folder + QStringLiteral("/Named/Named.designspace"), font), QString());
  const QString out = qmtest::TestOutputPath(QStringLiteral("named-vf"));
  // The folder is emptied first, or a font from an earlier run could satisfy the check that the
  // file exists.
  QDir(out).removeRecursively();
  QDir().mkpath(out);
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  TOpenTypeExporter exporter(font, options);
  // Exporting to a folder writes a file for each variable font, named after it with the extension
  // from the options; that is how the loop finds them again.
  exporter.ExportToFolder(out);
  EXPECT_EQ(exporter.Warnings(), QStringList());
  for (const QString& name : oracle.keys()) {
    SCOPED_TRACE(name.toStdString());
    const QString path = out + QLatin1Char('/') + name + options.FileExtension();
    ASSERT_TRUE(QFileInfo::exists(path));
    const QJsonObject ours = FvarFacts(path);
    // Both sides are turned into compact JSON text, so a failure prints the two lists in full
    // where a comparison of arrays would show little.
    for (const char* fact : {"axes", "instances"})
      EXPECT_EQ(QJsonDocument(ours.value(QLatin1String(fact)).toArray()).toJson(QJsonDocument::Compact).toStdString(),
                QJsonDocument(oracle.value(name).toObject().value(QLatin1String(fact)).toArray())
                    .toJson(QJsonDocument::Compact)
                    .toStdString())
          << fact;
  }
}

// Masters whose "S.closed" has one contour in one and two in the other:
// ufo2ft refuses the document; the export writes the glyph without
// variations and says which glyph, which master and how it differs, the
// compatible glyph keeping its variations.
TEST(DesignSpacePeerCases, IncompatibleMastersAreNamedByTheExport) {
  QString skip;
  const QString folder = DesignspacePeerCaseFolder(skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  const QJsonObject oracle =
      QJsonDocument::fromJson(qmtest::ReadFile(folder + QStringLiteral("/Incompatible.json"))).object();
  // Confirms that the peer really refuses this fixture. If it ever accepted it, the comparison
  // below would rest on nothing.
  EXPECT_EQ(oracle.value(QStringLiteral("error")).toString(), QStringLiteral("fonts contains incompatible glyphs: 'S.closed'"));
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(folder + QStringLiteral("/Incompatible/Incompatible.designspace"), font), QString());
  TCustomTTFExportOptions options;
  options.ExportVar = TExportVar::evVariable;
  TOpenTypeExporter exporter(font, options);
  const QString path = qmtest::TestOutputPath(QStringLiteral("incompatible.ttf"));
  exporter.ExportToFile(path);
  // The whole list is compared, so a second warning, for instance one about the compatible glyph,
  // would fail the test too.
  EXPECT_EQ(exporter.Warnings(),
            QStringList{QStringLiteral("The masters of glyph \"S.closed\" are not compatible (Bold: 2 contours, the "
                                       "default master 1); it is written without variations.")});
  QString output;
  // Glyphs with an empty list of variations are filtered out by v[g], so a glyph that is listed in
  // gvar but does not vary does not count.
  ASSERT_EQ(qmtest::RunProgram(qmtest::kPython,
                               {QStringLiteral("-c"),
                                QStringLiteral("import sys; from fontTools.ttLib import TTFont; "
                                               "v = TTFont(sys.argv[1])['gvar'].variations; "
                                               "print(sorted(g for g in v if v[g]))"),
                                path},
                               &output),
            0)
      << output.toStdString();
  EXPECT_EQ(output.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("['S']"));
}

// Where the regions of two rules meet, both apply, as varLib builds the font
// (ufo2ft's font shapes "a$" as "b dollar.alt" at Weight 700, Width 75): a
// variation for each overlap goes first with the lookups of both, and the
// designspace export leaves it out again, so a round trip adds no rule.
TEST_F(DesignSpaceImport, OverlappingRulesApplyTogether) {
  QString text = QString::fromUtf8(qmtest::ReadFile(Designspace()));
  // Adds a rule on Width alone, from 50 to 70 in design units, which the axis map turns into 75 to
  // 85 in user units. It crosses both condition sets of the dollar rule.
  text.replace(QStringLiteral("</rules>"),
               QStringLiteral("<rule name=\"ab\"><conditionset><condition name=\"Width\" minimum=\"50\" maximum=\"70\"/>"
                              "</conditionset><sub name=\"a\" with=\"b\"/></rule></rules>"));
  // The variable font normally pins Width at 100 and limits Weight to 200 to 800. Both limits are
  // removed, so that the exported font reaches the corner where the two rules meet.
  text.replace(QStringLiteral("<axis-subset name=\"Width\" uservalue=\"100\"/>"), QStringLiteral("<axis-subset name=\"Width\"/>"));
  text.replace(QStringLiteral("userminimum=\"200\" usermaximum=\"800\" userdefault=\"400\""), QString());
  const QString path = fFolder + QStringLiteral("/family/Overlapping.designspace");
  qmtest::WriteFile(path, text.toUtf8());
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(path, font), QString());

  // The dollar rule's two condition sets each meet the ab rule's; the second
  // lies inside it.
  const auto describe = [](TFontContainer& aFont) {
    QStringList lines;
    for (const TOpenTypeFeatureVariation* v : aFont.FeatureSet().Variations().List()) {
      QStringList parts;
      for (const TVarCondition* c : v->Conditions().List())
        parts << QStringLiteral("%1 %2..%3").arg(TagToString(c->Axis->AxisTag)).arg(c->MinValue, 0, 'f', 1).arg(c->MaxValue, 0, 'f', 1);
      for (const TAbstractFeatureSetLookup* lookup : v->Substitutions().Items(0)->FeatureTo->Lookups().List()) {
        const auto* sub = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0));
        parts << (sub && sub->Items().Count() == 1 ? sub->Items().Items(0)->Input().Items(0)->Glyphs()[0]->Name() : QStringLiteral("?"));
      }
      lines << parts.join(QStringLiteral(", "));
    }
    return lines;
  };
  // The overlaps have to stand first because a shaper uses the first variation whose conditions
  // match and no other. At Weight 700 and Width 75 the first line matches and gives both lookups;
  // if "wght 636.8..900.0, dollar" came before it, the "a" would stay unchanged.
  const QStringList expected{
      QStringLiteral("wght 549.1..900.0, wdth 75.0..85.0, dollar, a"),
      QStringLiteral("wght 636.8..900.0, wdth 75.0..85.0, dollar, a"),
      QStringLiteral("wght 636.8..900.0, dollar"),
      QStringLiteral("wdth 75.0..85.0, wght 549.1..900.0, dollar"),
      QStringLiteral("wdth 75.0..85.0, a"),
  };
  EXPECT_EQ(describe(font), expected);

  const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  // Shaping is an extra check: without hb-shape only this block is left out and the rest of the
  // test still runs.
  if (!shaper.isEmpty()) {
    const QString out = qmtest::TestOutputPath(QStringLiteral("overlapping-vf"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evVariable;
    TOpenTypeExporter exporter(font, options);
    exporter.ExportToFolder(out);
    const QString vf = out + QStringLiteral("/FamilyVF") + options.FileExtension();
    ASSERT_TRUE(QFileInfo::exists(vf));
    // The four corners: neither rule, the dollar rule alone, the "a" rule alone, and both
    // together. The last is the one that needs the overlap variation.
    const struct {
      const char* Location;
      QStringList Glyphs;
    } cases[] = {{"wght=400,wdth=100", {"a", "dollar"}},
                 {"wght=700,wdth=100", {"a", "dollar.alt"}},
                 {"wght=400,wdth=75", {"b", "dollar"}},
                 {"wght=700,wdth=75", {"b", "dollar.alt"}}};
    // When the document has no .notdef of its own the export puts one in front and all glyph ids
    // move up by one. Then gid3 is the document's glyph 2; with its own .notdef first the ids
    // match.
    const int notdef = font.Items(0)->Name() == QLatin1String(".notdef") ? 0 : 1;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Location);
      QString result;
      qmtest::RunProgram(shaper, {QStringLiteral("--no-positions"), QStringLiteral("--no-clusters"),
                                  QStringLiteral("--variations=") + QLatin1String(c.Location), vf, QStringLiteral("a$")},
                         &result);
      QStringList glyphs;
      // The result looks like [b|dollar.alt]: the brackets are taken off and the rest is split at
      // the bars.
      for (const QString& g : result.trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char('|'))) {
        // Without glyph names in the font HarfBuzz names glyph ids: the export keeps the document's order
        // behind the .notdef it adds.
        glyphs << (g.startsWith(QLatin1String("gid")) ? font.Items(g.mid(3).toInt() - notdef)->Name() : g);
      }
      EXPECT_EQ(glyphs, c.Glyphs);
    }
  }

  const QString written = qmtest::TestOutputPath(QStringLiteral("overlapping-export"));
  QDir(written).removeRecursively();
  QDir().mkpath(written);
  TDesignSpaceExporter().ExportToFile(font, written + QStringLiteral("/Overlapping.designspace"));
  const QString exported = QString::fromUtf8(qmtest::ReadFile(written + QStringLiteral("/Overlapping.designspace")));
  // Five variations go back to two rules, the dollar rule with its two condition sets and the "a"
  // rule. The search text includes the closing bracket, so "<rules>" is not counted.
  EXPECT_EQ(exported.count(QStringLiteral("<rule>")), 2) << exported.toStdString();
  TFontContainer back;
  ASSERT_EQ(DesignspaceImportError(written + QStringLiteral("/Overlapping.designspace"), back), QString());
  // The import works the overlaps out afresh from the two rules, so the result is the same five
  // lines, with none doubled by the round trip.
  EXPECT_EQ(describe(back), expected);

  // Twenty rules of one region, as a designspace gives one rule per glyph,
  // meet there once: one variation with all twenty lookups, and one where
  // each of the dollar rule's regions meets theirs.
  QString many = text;
  // This must be the very text inserted further up, character for character; otherwise the
  // replacement below finds nothing and only one rule is left.
  const QString rule = QStringLiteral("<rule name=\"ab\"><conditionset><condition name=\"Width\" minimum=\"50\" "
                                      "maximum=\"70\"/></conditionset><sub name=\"a\" with=\"b\"/></rule>");
  many.replace(rule, rule.repeated(20));
  qmtest::WriteFile(path, many.toUtf8());
  TFontContainer twenty;
  // The importer is kept in a variable here because its warnings are wanted after the import.
  TDesignSpaceImporter importer(&twenty, path);
  importer.Import();
  EXPECT_EQ(importer.Warnings(), QStringList());
  const QStringList lines = describe(twenty);
  // Three overlaps, the two condition sets of the dollar rule, and the twenty single rules make
  // 25. Rules sharing one region are taken together, where combining them one by one would
  // multiply the variations.
  ASSERT_EQ(lines.size(), 3 + 2 + 20);
  const QString a20 = QStringLiteral(", a").repeated(20);
  // The overlaps with the most conditions and lookups come first: the dollar rule's two regions,
  // each with all twenty, and then the twenty by themselves.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("wght 549.1..900.0, wdth 75.0..85.0, dollar") + a20,
                                          QStringLiteral("wght 636.8..900.0, wdth 75.0..85.0, dollar") + a20,
                                          QStringLiteral("wdth 75.0..85.0") + a20}));
  TDesignSpaceExporter().ExportToFile(twenty, written + QStringLiteral("/Twenty.designspace"));
  // The three overlaps are left out again: one dollar rule and twenty others are written.
  EXPECT_EQ(QString::fromUtf8(qmtest::ReadFile(written + QStringLiteral("/Twenty.designspace"))).count(QStringLiteral("<rule>")), 21);
}

// Sources named by their file alone: the default one is imported once, and
// a layer of the same UFO is a source of its own, not the default again.
TEST_F(DesignSpaceImport, SourcesNamedByTheirFileAlone) {
  QString text = QString::fromUtf8(qmtest::ReadFile(Designspace()));
  // Takes the names from the default source and from the sparse one, which point at the same UFO
  // and then differ only by the layer.
  for (const char* attributes : {" name=\"Regular\" stylename=\"Regular\"", " name=\"Support.support\""}) {
    ASSERT_TRUE(text.contains(QLatin1String(attributes)));
    text.remove(QLatin1String(attributes));
  }
  // The default source listed a second time is left out.
  const QString again = QStringLiteral("<source filename=\"Family-Regular.ufo\"><location><dimension name=\"Weight\" "
                                       "xvalue=\"66\"/></location></source></sources>");
  // The repeated entry goes to the end of the list, so the default source has been met before it.
  text.replace(QStringLiteral("</sources>"), again);
  const QString path = fFolder + QStringLiteral("/family/Unnamed.designspace");
  qmtest::WriteFile(path, text.toUtf8());
  TFontContainer font;
  ASSERT_EQ(DesignspaceImportError(path, font), QString());
  // The total is the same as for the unchanged family. A repeat taken as a new source would give
  // six, and the layer mistaken for the default would give four.
  EXPECT_EQ(font.FontMasters().Count(), 5);
}
