// A variable design exported whole, and as static fonts per named instance:
// fontTools' instancer gives every instance of the variable font the outline
// the design interpolates, and a folder export writes the included instances.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/utils.meminifileex.h"
#include "export/exportthreads.h"
#include "export/exporttestsupport.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.vfdefinitions.h"

using namespace qm;

namespace {

class VariableExport : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings().FontExportForceNotdef = true;
    font.GlobalMetrics().fUnitsPerEm = 1000;
    font.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Test Sans"));
    TVariationAxis* wght = font.VariationAxes().AddVariationAxis();
    wght->AxisTag = TTag("wght");
    wght->minValue = 100;
    wght->defaultValue = 400;
    wght->maxValue = 900;
    wght->Names.SetDefaultName(QStringLiteral("Weight"));
    font.VariationAxes().RebuildIds();
    TFontMaster* regular = font.FontMasters().AddDefault();
    font.BeginUpdate();
    font.AddGlyph()->SetName(QStringLiteral(".notdef"));
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("a"));
    font.AddCharacter(0x61, 1);
    font.EndUpdate();
    TGlyphLayerMaster* main = glyph->Layers().ForceMaster(regular, false);
    qmtest::AddRect(main->Outline().Elements(), 0, 0, 100, 100);
    main->Metrics().InitAW(500);
    font.Items(0)->Layers().ForceMaster(regular, false)->Metrics().InitAW(500);
    TFontMaster* bold = font.FontMasters().AddMaster(TVarTuple{1});
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(bold, false);
    qmtest::AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
    layer->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate = {140, 100};
    layer->Metrics().InitAW(600);
    font.Items(0)->Layers().ForceMaster(bold, false)->Metrics().InitAW(500);
    AddInstance(400, "Regular");
    AddInstance(650, "Medium");
    AddInstance(900, "Bold");
    font.FontMasters().InvalidateInstance();
  }

  TVarInstance* AddInstance(double aWeight, const char* aStyle) {
    TVarInstance* instance = font.VarInstances().AddInstance();
    instance->Coordinates.Assign(TVarCoordinates{float(aWeight)});
    instance->StyleName.SetDefaultName(QString::fromLatin1(aStyle));
    instance->NameFontFamily.SetDefaultName(QStringLiteral("Test Sans"));
    instance->NameFontSubfamily.SetDefaultName(QString::fromLatin1(aStyle));
    instance->NamePostScript.SetDefaultName(QStringLiteral("TestSans-") + QString::fromLatin1(aStyle));
    instance->SetInclude(true);
    return instance;
  }

  TFontContainer font;
  TCustomTTFExportOptions options;
};

QStringList Oracle(const QString& aFont) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("var_oracle.py")), aFont});
  if (!process.waitForFinished(300000)) return {QStringLiteral("oracle timed out")};
  QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (process.exitCode() != 0) lines << QString::fromUtf8(process.readAllStandardError());
  return lines;
}

uint32_t CheckedU16(const QByteArray& aData, int aAt) {
  if (aAt < 0 || aAt + 2 > aData.size()) return 0;
  return (uint32_t(uint8_t(aData[aAt])) << 8) | uint8_t(aData[aAt + 1]);
}

// The GSUB table's feature tags and whether it has feature variations.
struct TGsubFacts {
  QStringList Tags;
  bool Variations = false;
};
TGsubFacts GsubFacts(const QByteArray& aFont) {
  TGsubFacts facts;
  for (const auto& t : qmtest::ReadSfntTables(aFont)) {
    if (t.Tag != "GSUB") continue;
    const QByteArray& g = t.Data;
    facts.Variations = CheckedU16(g, 2) == 1 && (CheckedU16(g, 10) << 16 | CheckedU16(g, 12)) != 0;
    const int list = int(CheckedU16(g, 6));
    for (uint32_t i = 0; i < CheckedU16(g, list); ++i) facts.Tags << QString::fromLatin1(g.mid(list + 2 + 6 * int(i), 4));
  }
  return facts;
}

QByteArray ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(VariableExport, TrueTypeVariableFontInterpolatesAtEveryInstance) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  TOpenTypeExporter exporter(font, options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  QStringList tags;
  for (const auto& t : qmtest::ReadSfntTables(out.Bytes())) tags << QString::fromLatin1(t.Tag);
  EXPECT_TRUE(tags.contains("fvar") && tags.contains("gvar") && tags.contains("STAT")) << tags.join(' ').toStdString();
  // Advances vary through HVAR as well as the phantom points: shapers read HVAR.
  EXPECT_TRUE(tags.contains("HVAR"));
  const QString path = qmtest::OutputPath(QStringLiteral("exported-variable.ttf"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(out.Bytes());
  }
  if (QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) {
    QProcess ots;
    ots.setProcessChannelMode(QProcess::MergedChannels);
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {path});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
  }
  const QStringList lines = Oracle(path);
  const QString all = lines.join(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QStringLiteral("I 0 a 500 0,0 0,100 100,100 100,0"))) << all.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("I 1 a 550 0,0 0,100 120,100 100,0"))) << all.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("I 2 a 600 0,0 0,100 140,100 100,0"))) << all.toStdString();
}

TEST_F(VariableExport, FolderOfInstancesWritesTheIncludedOnesWithSpreadProgress) {
  font.VarInstances().Items(1)->SetInclude(false);
  options.ExportVar = TExportVar::evAllInstances;
  TOpenTypeExporter exporter(font, options);
  std::vector<std::pair<QString, int32_t>> reports;
  exporter.OnProgress = [&](void*, const QString& aActivity, int32_t aPercent, bool) {
    reports.push_back({aActivity, aPercent});
  };
  QTemporaryDir dir;
  exporter.ExportToFolder(dir.path());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"TestSans-Bold.ttf", "TestSans-Regular.ttf"}));
  // The first output spreads over 0..33, the skipped second reports nothing,
  // the third starts at 66.
  size_t firstEnd = 0;
  while (firstEnd < reports.size() && reports[firstEnd].first != QStringLiteral("Finalizing...")) ++firstEnd;
  ASSERT_LT(firstEnd + 1, reports.size());
  EXPECT_EQ(reports[firstEnd].second, 33);
  EXPECT_GE(reports[firstEnd + 1].second, 66);
  EXPECT_LE(reports[firstEnd + 1].second, 67);
  EXPECT_EQ(reports.back().second, 100);

  // The static bold instance has the bold outline and no variation tables.
  TFontContainer bold;
  TOpenTypeImporter importer(bold);
  importer.ImportFromFile(dir.filePath(QStringLiteral("TestSans-Bold.ttf")));
  EXPECT_FALSE(bold.IsVariable());
  EXPECT_EQ(bold.Items(1)->Layers().DefaultMaster()->Metrics().IntValueAW(), 600);
  QFile file(dir.filePath(QStringLiteral("TestSans-Bold.ttf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  for (const auto& t : qmtest::ReadSfntTables(file.readAll())) {
    EXPECT_NE(t.Tag, "fvar");
    EXPECT_NE(t.Tag, "gvar");
  }
}

// Without an included instance nothing is written, and the failure says why.
TEST_F(VariableExport, AFolderOfInstancesWithoutIncludedOnesSaysSo) {
  for (int32_t i = 0; i < font.VarInstances().Count(); ++i) font.VarInstances().Items(i)->SetInclude(false);
  options.ExportVar = TExportVar::evAllInstances;
  TOpenTypeExporter exporter(font, options);
  QTemporaryDir dir;
  try {
    exporter.ExportToFolder(dir.path());
    ADD_FAILURE() << "the export wrote nothing and did not fail";
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no instances included"))) << e.Message().toStdString();
  }
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// "instances" = 4 in the export settings: one static font per combination
// of the STAT axis values, each at its value's location, not one per named
// instance (Medium at 650 is not written, Bold comes from the value 700).
TEST_F(VariableExport, FolderOfAxisValueInstancesWritesOneFontPerValue) {
  TVariationAxis* wght = font.VariationAxes().Items(0);
  ASSERT_TRUE(font.AddAxisValue(wght, 400, QStringLiteral("Regular"), false));
  ASSERT_TRUE(font.AddAxisValue(wght, 700, QStringLiteral("Bold"), false));
  QTemporaryDir dir;
  TMemIniFile settings;
  settings.WriteInteger(exportsettings::DesktopSection(), QStringLiteral("instances"), 4);
  settings.WriteString(exportsettings::DesktopSection(), QStringLiteral("path"), dir.path());
  TTrueTypeFontExportThread thread(font, &settings);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(600000)) << "the export thread did not end";
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"TestSans-Bold.ttf", "TestSans-Regular.ttf"}));
  const struct {
    const char* File;
    int32_t Advance;  // of "a": 500 at 400, 600 at 900
  } cases[] = {{"TestSans-Regular.ttf", 500}, {"TestSans-Bold.ttf", 560}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TFontContainer back;
    TOpenTypeImporter importer(back);
    importer.ImportFromFile(dir.filePath(QString::fromLatin1(c.File)));
    EXPECT_FALSE(back.IsVariable());
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(back.GlyphByCodepoint(0x61, a));
    EXPECT_EQ(a->Layers().DefaultMaster()->Metrics().IntValueAW(), c.Advance);
  }
  // The document's own instances are left as they were.
  EXPECT_EQ(font.VarInstances().Count(), 3);
}

// Master names need not be unique: a folder of masters writes each master
// once, two masters of one name included (the second file moves the first
// aside under the existing-file rule).
TEST_F(VariableExport, FolderOfMastersWritesEachMasterEvenUnderOneName) {
  for (int32_t i = 0; i < font.FontMasters().Count(); ++i) font.FontMasters().Items(i)->SetName(QStringLiteral("Same"));
  options.ExportVar = TExportVar::evAllMasters;
  TOpenTypeExporter exporter(font, options);
  QTemporaryDir dir;
  exporter.ExportToFolder(dir.path());
  const QStringList files = QDir(dir.path()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
  QList<int32_t> advances;
  for (const QString& file : files) {
    TFontContainer back;
    TOpenTypeImporter importer(back);
    importer.ImportFromFile(dir.filePath(file));
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(back.GlyphByCodepoint(0x61, a));
    advances << a->Layers().DefaultMaster()->Metrics().IntValueAW();
  }
  std::sort(advances.begin(), advances.end());
  EXPECT_EQ(advances, (QList<int32_t>{500, 600}));
}

// A definition's stored file name comes from the project: its base name lands
// in the chosen folder as a safe file name, and a name leading out of the
// folder is refused with a warning naming the definition, while the others
// are still written.
TEST_F(VariableExport, DefinitionFileNamesStayInTheFolder) {
  QTemporaryDir parent;
  const QString folder = parent.filePath(QStringLiteral("out"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const struct {
    const char* Name;
    const char* FileName;
  } definitions[] = {
      {"Up", "../Escaped.ttf"},
      {"Far up", "sub/../../../Escaped2.ttf"},
      {"Absolute", "/tmp/QuillmarkAbsolute.ttf"},
      {"Sub", "sub/Kept.ttf"},
      {"Named/By:Name", ""},
      {"Dots", ".."},
  };
  for (const auto& d : definitions) {
    auto definition = std::make_unique<TVFVariableFont>();
    definition->SetName(QString::fromUtf8(d.Name));
    definition->SetFileName(QString::fromUtf8(d.FileName));
    font.VariableFonts().Add(std::move(definition));
  }
  options.ExportVar = TExportVar::evVariable;
  TOpenTypeExporter exporter(font, options);
  exporter.ExportToFolder(folder);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"Kept.ttf", "NamedByName.ttf"}));
  EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/QuillmarkAbsolute.ttf")));
  const QString cleanFolder = QDir::cleanPath(folder);
  EXPECT_EQ(exporter.Warnings(),
            (QStringList{
                QStringLiteral("Variable font \"Up\" was not written: its file name \"../Escaped.ttf\" leaves the folder \"%1\".")
                    .arg(cleanFolder),
                QStringLiteral("Variable font \"Far up\" was not written: its file name \"sub/../../../Escaped2.ttf\" leaves the "
                               "folder \"%1\".")
                    .arg(cleanFolder),
                QStringLiteral("Variable font \"Absolute\" was not written: its file name \"/tmp/QuillmarkAbsolute.ttf\" leaves "
                               "the folder \"%1\".")
                    .arg(cleanFolder),
                QStringLiteral("Variable font \"Dots\" was not written: its file name \"..\" leaves the folder \"%1\".")
                    .arg(cleanFolder),
            }));
}

// A variable font written to a file by its first definition: an owned
// snapshot becomes the copy itself, where the export used to copy it once
// more, and the file holds the bytes of an export that copies the document,
// subset to the definition's range.
TEST_F(VariableExport, TheFirstDefinitionIsWrittenFromAnOwnedSnapshotItself) {
  auto definition = std::make_unique<TVFVariableFont>();
  definition->SetName(QStringLiteral("Light to Medium"));
  TVFSubset* subset = definition->AddSubset();
  subset->SetName(QStringLiteral("Weight"));
  subset->SetUserMinimum(300);
  subset->SetUserMaximum(650);
  font.VariableFonts().Add(std::move(definition));
  options.ExportVar = TExportVar::evVariable;
  QTemporaryDir dir;
  const QString copied = dir.filePath(QStringLiteral("copied.ttf"));
  const QString taken = dir.filePath(QStringLiteral("taken.ttf"));
  TOpenTypeExporter(font, options).ExportToFile(copied);
  std::unique_ptr<TFontContainer> snapshot = TOpenTypeExporter::Snapshot(font);
  const TFontContainer* own = snapshot.get();
  TOpenTypeExporter exporter(std::move(snapshot), options);
  exporter.ExportToFile(taken);
  EXPECT_EQ(&exporter.FontCopy(), own);
  auto read = [](const QString& aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray bytes = read(taken);
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_TRUE(bytes == read(copied));
  // The axis runs over the definition's range: the minimum and maximum of
  // the first axis record, 16.16 fixed.
  bool fvar = false;
  for (const auto& t : qmtest::ReadSfntTables(bytes)) {
    if (t.Tag != "fvar") continue;
    fvar = true;
    const int axis = int(CheckedU16(t.Data, 4));
    EXPECT_EQ(CheckedU16(t.Data, axis + 4), 300u);
    EXPECT_EQ(CheckedU16(t.Data, axis + 12), 650u);
  }
  EXPECT_TRUE(fvar);
}

// Bold swaps "a" for "a.alt" through an "rvrn" feature variation: the
// variable font keeps the variation, a static instance has it applied to
// its character map and keeps neither the variation nor "rvrn".
TEST_F(VariableExport, StaticInstancesApplyTheirFeatureVariationAndDropRvrn) {
  TFontMaster* regular = font.FontMasters().Items(0);
  TFontMaster* bold = font.FontMasters().Items(1);
  font.BeginUpdate();
  TGlyphContainer* alt = font.AddGlyph();
  alt->SetName(QStringLiteral("a.alt"));
  font.EndUpdate();
  for (TFontMaster* master : {regular, bold}) {
    TGlyphLayerMaster* layer = alt->Layers().ForceMaster(master, false);
    layer->Outline().Elements().Clear();
    qmtest::AddRect(layer->Outline().Elements(), 0, 0, 50, 300);
    layer->Metrics().InitAW(master == regular ? 500 : 600);
  }
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TAbstractFeatureSetLookup* heavy = set.AddLookup(lookuptype::SingleSubstitution);
  heavy->SetName(QStringLiteral("heavy"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(heavy->AddSubTable());
  auto* item = new TGSUBSimpleItem(&set);
  item->Input().Add(set.GlyphClasses().ForceByGlyphId(font.Items(1)->GlyphIndex()));
  item->Output().Add(set.GlyphClasses().ForceByGlyphId(alt->GlyphIndex()));
  sub->Items().Add(item);
  TOpenTypeFeature* rvrn = set.AddFeature(FeatureTag("rvrn"));
  set.Scripts().ForceByEnum(ScriptTag("latn"))->ForceLanguage(DefaultLanguageTag)->Features().Add(rvrn);
  // The replacement is a feature of the set that no language system lists.
  TOpenTypeFeature* replacement = set.AddFeature(FeatureTag("rvrn"));
  replacement->Lookups().Add(heavy);
  TOpenTypeFeatureVariation* variation = set.Variations().AddVariation();
  variation->Conditions().AddConditionUser(font.VariationAxes().Items(0), 600, 900);
  variation->Substitutions().AddSubstitution(rvrn, replacement);
  options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;

  {
    TOpenTypeExporter exporter(font, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    const TGsubFacts facts = GsubFacts(out.Bytes());
    EXPECT_TRUE(facts.Variations);
    EXPECT_TRUE(facts.Tags.contains(QStringLiteral("rvrn"))) << facts.Tags.join(' ').toStdString();
  }
  options.ExportVar = TExportVar::evAllInstances;
  TOpenTypeExporter exporter(font, options);
  QTemporaryDir dir;
  exporter.ExportToFolder(dir.path());
  const struct {
    const char* File;
    const char* Glyph;  // of U+0061
  } cases[] = {{"TestSans-Regular.ttf", "a"}, {"TestSans-Bold.ttf", "a.alt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const QByteArray data = ReadAll(dir.filePath(QString::fromLatin1(c.File)));
    ASSERT_FALSE(data.isEmpty());
    const TGsubFacts facts = GsubFacts(data);
    EXPECT_FALSE(facts.Variations);
    EXPECT_FALSE(facts.Tags.contains(QStringLiteral("rvrn"))) << facts.Tags.join(' ').toStdString();
    TFontContainer back;
    qmtest::ImportWithSourceNames(back, data);
    TGlyphContainer* mapped = nullptr;
    ASSERT_TRUE(back.GlyphByCodepoint(0x61, mapped));
    EXPECT_EQ(mapped->Name(), QString::fromLatin1(c.Glyph));
  }
}

// A single static instance is the location the font window shows, also
// between the masters, without a master of the document standing there.
TEST_F(VariableExport, SingleInstanceIsTheShownLocation) {
  const struct {
    double Location;  // normalised weight
    int32_t Advance;
    double Corner;  // x of the moving point
  } cases[] = {{0, 500, 100}, {0.5, 550, 120}, {1, 600, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Location);
    font.LayerInstance().SetInstance(TVarTuple{c.Location});
    const int32_t masters = font.FontMasters().Count();
    options.ExportVar = TExportVar::evSingleInstance;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TOpenTypeExporter exporter(font, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    EXPECT_EQ(font.FontMasters().Count(), masters);
    out.SetPosition(0);
    TFontContainer back;
    TOpenTypeImporter importer(back);
    importer.ImportFromStream(out);
    EXPECT_FALSE(back.IsVariable());
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(back.GlyphByCodepoint(0x61, a));
    TGlyphLayerMaster* layer = a->Layers().DefaultMaster();
    EXPECT_EQ(layer->Metrics().IntValueAW(), c.Advance);
    EXPECT_NEAR(layer->Outline().BoundingBox().Right, c.Corner, 0.5);
  }
}

// A discrete italic axis interpolates nothing: without definitions of its
// own the font is written as one variable font over the weight, pinned
// upright, named after the font, whether written to a folder or a stream.
TEST_F(VariableExport, ADiscreteAxisWithoutDefinitionsIsPinnedAtItsDefault) {
  font.BeginUpdate();
  TVariationAxis* ital = font.AddVariationAxis(1, false);
  ital->AxisTag = TTag("ital");
  ital->Names.SetDefaultName(QStringLiteral("Italic"));
  ital->axisDiscrete = true;
  ital->minValue = 0;
  ital->maxValue = 1;
  TFontMaster* italic = font.FontMasters().AddMaster();
  italic->SetCoordinates(TVarCoordinates{400, 1});
  italic->SetName(QStringLiteral("Italic"));
  font.MastersChanged();
  font.EndUpdate();
  for (TGlyphContainer* glyph : font) {
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(italic, false);
    layer->Metrics().InitAW(500);
    if (glyph->Name() == QStringLiteral("a")) qmtest::AddRect(layer->Outline().Elements(), 30, 0, 130, 100);
  }
  options.ExportVar = TExportVar::evVariable;
  auto axisTags = [](const QByteArray& aFont) {
    QStringList tags;
    for (const auto& t : qmtest::ReadSfntTables(aFont)) {
      if (t.Tag != "fvar") continue;
      const int at = int(CheckedU16(t.Data, 4));
      const int size = int(CheckedU16(t.Data, 10));
      for (uint32_t i = 0; i < CheckedU16(t.Data, 8); ++i) tags << QString::fromLatin1(t.Data.mid(at + size * int(i), 4));
    }
    return tags;
  };
  QTemporaryDir dir;
  TOpenTypeExporter(font, options).ExportToFolder(dir.path());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Test Sans.ttf"});
  EXPECT_EQ(axisTags(ReadAll(dir.filePath(QStringLiteral("Test Sans.ttf")))), QStringList{"wght"});
  TMemoryStream out;
  TOpenTypeExporter(font, options).ExportToStream(out);
  const QByteArray bytes = out.Bytes();
  EXPECT_EQ(axisTags(bytes), QStringList{"wght"});
  // Upright: the italic master's shifted "a" is not the default outline.
  TFontContainer back;
  qmtest::ImportWithSourceNames(back, bytes);
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(back.GlyphByCodepoint(0x61, a));
  EXPECT_NEAR(a->Layers().DefaultMaster()->Outline().BoundingBox().Left, 0, 0.5);
}
