// The import's steps around the masters: the default master and instance,
// the instances' classes, the caret offsets of slanted masters, the metrics
// composites take from their base component, and the masters the font
// leaves unnamed, named from its instances and coloured.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "foundation/classes.streams.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

void Append16(QByteArray& aBytes, int aValue) {
  aBytes.append(char((aValue >> 8) & 0xFF));
  aBytes.append(char(aValue & 0xFF));
}

// A format 0 'name' table of Windows English records, ids ascending.
QByteArray NameTableOf(const std::vector<std::pair<int, QString>>& aNames) {
  QByteArray records, strings;
  for (const auto& [id, text] : aNames) {
    QByteArray utf16;
    for (QChar c : text) Append16(utf16, c.unicode());
    for (int field : {3, 1, 0x409, id, int(utf16.size()), int(strings.size())}) Append16(records, field);
    strings += utf16;
  }
  QByteArray table;
  Append16(table, 0);
  Append16(table, int(aNames.size()));
  Append16(table, 6 + 12 * int(aNames.size()));
  return table + records + strings;
}

TFontMaster* ImportedDefaultMaster(TFontContainer& aFont, std::vector<qmtest::SfntTable> aTables, TImportContext aContext) {
  TMemoryStream stream(qmtest::BuildSfnt(aTables));
  TOpenTypeImporter importer(aFont);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromStream(stream, aContext);
  return aFont.FontMasters().DefaultMaster();
}

}  // namespace

TEST(ImporterMasters, TheDefaultMasterIsNamedAfterTheStyleAndColoured) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({{".notdef", 500, {}, {}}});
  tables.push_back({"name", NameTableOf({{1, QStringLiteral("Sample")}, {2, QStringLiteral("Bold")},
                                       {17, QStringLiteral("Semibold Wide")}})});
  TFontContainer font;
  TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::Normal);
  ASSERT_TRUE(master);
  EXPECT_EQ(master->Name(), QStringLiteral("Semibold Wide"));
  EXPECT_NE(master->Color(), TAlphaColor(0));
}

TEST(ImporterMasters, ARewrittenWebFontStopsBeforeTheMasters) {
  std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({{".notdef", 500, {}, {}}});
  tables.push_back({"name", NameTableOf({{17, QStringLiteral("Semibold")}})});
  TFontContainer font;
  TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::ForWoffExport);
  ASSERT_TRUE(master);
  EXPECT_EQ(master->Name(), QString());
  EXPECT_EQ(master->Color(), TAlphaColor(0));
}

namespace {

void Append32(QByteArray& aBytes, int64_t aValue) {
  Append16(aBytes, int((aValue >> 16) & 0xFFFF));
  Append16(aBytes, int(aValue & 0xFFFF));
}

struct FvarAxis {
  const char* Tag;
  double Min, Default, Max;
};

// An fvar table of the axes and named instances (subfamily name id, one
// coordinate per axis).
QByteArray FvarTable(const std::vector<FvarAxis>& aAxes, const std::vector<std::vector<double>>& aInstances) {
  const int axes = int(aAxes.size());
  QByteArray table;
  for (int field : {1, 0, 16, 2, axes, 20, int(aInstances.size()), 4 + 4 * axes}) Append16(table, field);
  const auto fixed = [](double aValue) { return int64_t(std::llround(aValue * 65536)); };
  for (const FvarAxis& axis : aAxes) {
    table.append(axis.Tag, 4);
    for (double v : {axis.Min, axis.Default, axis.Max}) Append32(table, fixed(v));
    Append16(table, 0);
    Append16(table, 256);
  }
  int id = 300;
  for (const std::vector<double>& coordinates : aInstances) {
    Append16(table, id++);
    Append16(table, 0);
    for (double v : coordinates) Append32(table, fixed(v));
  }
  return table;
}

// "I": an upright bar from 100 to 200 on an advance of 400.
std::vector<qmtest::SfntTable> BarFont() {
  return qmtest::MiniFontTables({{".notdef", 500, {}, {}},
                                 {"I", 400, {{{100, 0, true}, {100, 700, true}, {200, 700, true}, {200, 0, true}}}, {0x49}}});
}

}  // namespace

// A font gets one default master, the layer shown is that master, and the
// named instance at the default location: the static font's own, included;
// a variable font's added, left out of the export, when fvar names none
// there. The other instances take their classes from their locations.
TEST(ImporterMasters, TheDefaultInstanceAndTheInstancesClasses) {
  struct Case {
    const char* Name;
    QByteArray Fvar;
    int Instances;
    bool DefaultIncluded;
  };
  const Case cases[] = {
      {"static", QByteArray(), 1, true},
      {"variable without a default instance",
       FvarTable({{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}}, {{100, 100}, {700, 150}}), 3, false},
      {"variable with a default instance",
       FvarTable({{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}}, {{100, 100}, {400, 100}, {700, 150}}), 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<qmtest::SfntTable> tables = BarFont();
    if (!c.Fvar.isEmpty()) tables.push_back({"fvar", c.Fvar});
    TFontContainer font;
    TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::Normal);
    ASSERT_TRUE(master);
    EXPECT_EQ(font.FontMasters().Count(), 1);
    EXPECT_EQ(font.LayerInstance().Layer(), master);
    ASSERT_EQ(font.VarInstances().Count(), c.Instances);
    TVarInstance& def = font.GetDefaultVarInstance();
    TVarInstance* atDefault = nullptr;
    EXPECT_TRUE(font.VarInstances().FindByCoordinates(master->Coordinates(), atDefault));
    EXPECT_EQ(atDefault, &def);
    EXPECT_EQ(def.Include(), c.DefaultIncluded);
    EXPECT_TRUE(def.Selected());
    if (c.Fvar.isEmpty()) continue;
    // Thin Normal and Bold Extra-expanded, whatever the default says.
    TVarInstance* thin = font.VarInstances().Items(0);
    TVarInstance* bold = font.VarInstances().Items(c.DefaultIncluded ? 2 : 1);
    EXPECT_EQ(thin->WeightClass, 100);
    EXPECT_EQ(thin->WidthClass, 5);
    EXPECT_EQ(bold->WeightClass, 700);
    EXPECT_EQ(bold->WidthClass, 8);
  }
}

// A font states its caret offset in hhea, 0 included, and keeps it: neither a
// slant axis's angle nor a static italic's makes the import compute one.
TEST(ImporterMasters, TheCaretOffsetTheFontStatesIsKeptAtEverySlant) {
  struct Case {
    const char* Name;
    bool SlantAxis;
  };
  for (const Case& c : {Case{"slant axis", true}, Case{"static italic", false}}) {
    SCOPED_TRACE(c.Name);
    std::vector<qmtest::SfntTable> tables = BarFont();
    if (c.SlantAxis) tables.push_back({"fvar", FvarTable({{"slnt", -12, -10, 0}}, {})});
    for (qmtest::SfntTable& table : tables)
      if (table.Tag == "post" && !c.SlantAxis) table.Data.replace(4, 4, QByteArray::fromHex("fff60000"));  // -10.0
    TFontContainer font;
    TFontMaster* master = ImportedDefaultMaster(font, tables, TImportContext::Normal);
    ASSERT_TRUE(master);
    EXPECT_DOUBLE_EQ(master->MetricsEx().ItalicAngle, -10);
    EXPECT_EQ(master->Metrics().CaretOffset, 0);
  }
}

// A composite whose first component gives its metrics, unscaled and at the
// same advance, takes its side bearing and advance from that component; the
// binding moves nothing of what the font says.
TEST(ImporterMasters, CompositesThatUseTheirBasesMetricsAreBoundToIt) {
  const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  TFontContainer font;
  TOpenTypeImporter importer(font);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(path);
  TGlyphContainer* base = nullptr;
  TGlyphContainer* composite = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("A"), base));
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("Aacute"), composite));
  EXPECT_EQ(composite->Expression(TExpressionDestination::edLSB), QStringLiteral("base()"));
  EXPECT_EQ(composite->Expression(TExpressionDestination::edAW), QStringLiteral("base()"));
  EXPECT_TRUE(base->Expression(TExpressionDestination::edLSB).isEmpty());
  // As the font has them: hmtx 1401 and 16, the component at the origin.
  EXPECT_EQ(composite->DefaultMetrics()->IntValueAW(), 1401);
  EXPECT_EQ(composite->DefaultMetrics()->IntValueLSB(), 16);
  const TOutlineComponent* first = composite->MainOutline()->Elements().Items(0)->AsComponent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Component().offsetX, 0);
  EXPECT_EQ(first->Component().offsetY, 0);
}
