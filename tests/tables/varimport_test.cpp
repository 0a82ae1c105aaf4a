// A variable TrueType font opens with its axes, named instances through
// avar, STAT, masters at the tuples of its glyph variations, each master
// layer as fontTools' instancer draws the glyph there, and the MVAR metrics
// of the primary masters; damaged variation tables fail with their messages.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/varimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

using namespace qm;

namespace {


// The fields from aFrom on must hold at least aCount entries, as the index is not checked here.
TVarTuple TupleOf(const QStringList& aFields, int aFrom, int aCount) {
  TVarTuple tuple;
  for (int i = 0; i < aCount; ++i) tuple.Add(aFields[aFrom + i].toDouble());
  return tuple;
}

// Elements that are not paths are skipped, and the contours run together in one list, so a
// comparison sees the order of the points but not where a contour ends.
QString Points(TGlyphLayerMaster* aLayer) {
  QStringList points;
  for (const TOutlineElement* e : aLayer->Outline().Elements())
    if (e->AsPath())
      for (const TTrueTypePoint* p : e->AsPath()->Contour())
        points << QStringLiteral("%1,%2").arg(p->Coordinate.X).arg(p->Coordinate.Y);
  return points.join(QLatin1Char(' '));
}

// Equal point lists within one unit per coordinate.
bool Near(const QString& aOurs, const QString& aTheirs) {
  const QStringList a = aOurs.split(QLatin1Char(' ')), b = aTheirs.split(QLatin1Char(' '));
  // A different number of points is a mismatch at once, and it would also break the pairwise
  // indexing below.
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    const QStringList p = a[i].split(QLatin1Char(',')), q = b[i].split(QLatin1Char(','));
    if (std::abs(p[0].toDouble() - q[0].toDouble()) > 1 || std::abs(p[1].toDouble() - q[1].toDouble()) > 1) return false;
  }
  return true;
}

class VariableFontImport : public ::testing::Test {
 protected:
  void SetUp() override {
    fontPath = qmtest::TestOutputPath(QStringLiteral("variable_import.ttf"));
    QString skip;
    // An empty script result alone does not skip the test; the font file must be absent as well.
    if (qmtest::RunFixtureScript(QStringLiteral("make_variable_font.py"), {fontPath}, skip).isEmpty() && !QFileInfo::exists(fontPath))
      GTEST_SKIP() << skip.toStdString();
    facts = qmtest::RunFixtureScript(QStringLiteral("var_import_oracle.py"), {fontPath}, skip);
    if (facts.isEmpty()) GTEST_SKIP() << skip.toStdString();
  }
  QString fontPath;
  // One fact per line, with fields split by spaces; the first field is a letter that selects the
  // check.
  QStringList facts;
};

TEST_F(VariableFontImport, AxesInstancesStatMastersAndLayersAsFontToolsReadsThem) {
  TFontContainer font;
  // The collector has to exist before the import starts, or the warnings would go past it.
  qmtest::CollectedWarnings warnings;
  TOpenTypeImporter(font).ImportFromFile(fontPath);
  EXPECT_TRUE(warnings.List().isEmpty()) << warnings.List().join(QLatin1Char('\n')).toStdString();
  TVariationAxes& axes = font.VariationAxes();
  TFontMasters& masters = font.FontMasters();
  // Each tuple in the facts is this many numbers wide, so the fields behind it start at 1 + used.
  const int used = axes.Used();
  // The counters axis and value double as positions in the font's lists, so the A and V lines must
  // come in the same order as the imported items.
  int axis = 0, instance = 0, value = 0, tuples = 0, caretMasters = 0;
  for (const QString& line : facts) {
    SCOPED_TRACE(line.toStdString());
    const QStringList f = line.split(QLatin1Char(' '));
    if (f[0] == QLatin1String("A")) {
      ASSERT_LT(axis, axes.Count());
      // The position moves on here, so in the checks below axis is already the number of axes
      // seen.
      const TVariationAxis* a = axes.Items(axis++);
      EXPECT_EQ(TagToString(a->AxisTag), f[1]);
      EXPECT_EQ(a->minValue, f[2].toDouble());
      EXPECT_EQ(a->defaultValue, f[3].toDouble());
      EXPECT_EQ(a->maxValue, f[4].toDouble());
      EXPECT_EQ(a->axisHidden, f[5] == QLatin1String("1"));
      EXPECT_EQ(a->axisNameID, f[6].toInt());
      EXPECT_TRUE(a->axisUsed);
      // After the increment, 1 means the first axis: that one alone is selected.
      EXPECT_EQ(a->Selected(), axis == 1);
    } else if (f[0] == QLatin1String("I")) {
      ++instance;
      const TVarInstance* i = nullptr;
      // Instances are matched by name ID and not by position, so their order in the list is not
      // tested.
      for (int32_t k = 0; k < font.VarInstances().Count(); ++k)
        if (font.VarInstances().Items(k)->SubfamilyNameID == f[1].toInt()) i = font.VarInstances().Items(k);
      ASSERT_NE(i, nullptr);
      EXPECT_TRUE(i->Include());
      EXPECT_EQ(i->PostScriptNameID, f[2] == QLatin1String("-") ? int32_t(TVarInstance::NoPostScriptNameID) : f[2].toInt());
      ASSERT_EQ(i->Coordinates.Count(), used);
      // The font holds design coordinates and the facts hold normalized ones, so each is converted
      // through its axis first. The index k serves both lists, which needs the used axes to stand
      // at the front of the axis list.
      for (int k = 0; k < used; ++k)
        EXPECT_NEAR(axes.Items(k)->DesignSpaceToNormalized(i->Coordinates[k]), f[3 + k].toDouble(), 1e-3) << k;
    } else if (f[0] == QLatin1String("E")) {
      EXPECT_EQ(font.StyleAttributes().ElidedFallbackNameID, f[1].toInt());
    } else if (f[0] == QLatin1String("D")) {
      const TVariationAxis* a = axes.FindByTag(TTag(f[1].toLatin1().constData()));
      ASSERT_NE(a, nullptr);
      // The name ID of a used axis is compared on its A line, so below only the unused ones need
      // that check.
      EXPECT_EQ(a->axisOrdering, f[3].toInt());
      // A design axis that fvar lacks joins the list unused, with its name.
      if (!a->axisUsed) {
        EXPECT_EQ(a->axisNameID, f[2].toInt());
      }
    } else if (f[0] == QLatin1String("V")) {
      TStatAxisValues& values = font.StyleAttributes().StatAxisValues;
      ASSERT_LT(value, values.Count());
      const TStatAxisValue* v = values.Items(value++);
      EXPECT_EQ(v->format, f[1].toInt());
      EXPECT_EQ(v->valueNameID, f[2].toInt());
      EXPECT_EQ(v->Selected(), value == 1);
    } else if (f[0] == QLatin1String("T")) {
      ++tuples;
      TFontMaster* master = nullptr;
      // The master comes back through the reference argument, so both the result and the pointer
      // are checked. The other branches assert the same, because they go on to dereference it.
      EXPECT_TRUE(masters.FindByTuple(TupleOf(f, 1, used), master) && master);
    } else if (f[0] == QLatin1String("P")) {
      TFontMaster* master = nullptr;
      ASSERT_TRUE(masters.FindByTuple(TupleOf(f, 1, used), master) && master);
      // The glyph index follows the tuple. With two axes, fields 1 and 2 are the tuple, 3 is the
      // glyph and the points begin at 4.
      TGlyphLayerMaster* layer = font.Items(f[1 + used].toInt())->Layers().FindByMaster(master);
      ASSERT_NE(layer, nullptr);
      const QString theirs = f.mid(2 + used).join(QLatin1Char(' '));
      EXPECT_TRUE(Near(Points(layer), theirs)) << Points(layer).toStdString() << " / " << theirs.toStdString();
    } else if (f[0] == QLatin1String("K")) {
      // The carets of a master the GDEF store varies; other masters
      // interpolate theirs.
      TFontMaster* master = nullptr;
      ASSERT_TRUE(masters.FindByTuple(TupleOf(f, 1, used), master) && master);
      const TAnchorClass* carets = font.FeatureSet().AnchorClasses().FindClass(kCaretAnchorClassName);
      ASSERT_NE(carets, nullptr);
      const TVarAnchorSet* set = font.FeatureSet().Anchors().FindAnchorSet(font.Items(f[1 + used].toInt()), carets, false);
      ASSERT_NE(set, nullptr);
      QStringList defaults;
      // The default master's carets are checked on each K line, whichever master the line names,
      // since the default positions must not change with it.
      for (int32_t k = 0; k < set->AnchorsLayers().DefaultMaster()->Anchors().Count(); ++k)
        defaults << QString::number(set->AnchorsLayers().DefaultMaster()->Anchors().Item(k)->XCoord);
      EXPECT_EQ(defaults, (QStringList{QStringLiteral("200"), QStringLiteral("300")}));
      if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(master)) {
        // Counting the layers found lets the end of the test fail if this branch was never
        // entered.
        ++caretMasters;
        QStringList xs;
        for (int32_t k = 0; k < layer->Anchors().Count(); ++k) xs << QString::number(layer->Anchors().Item(k)->XCoord);
        // The caret positions are compared as text, without the tolerance that outline points get,
        // and in order.
        EXPECT_EQ(xs, f.mid(2 + used));
      }
    } else if (f[0] == QLatin1String("M")) {
      TFontMaster* master = nullptr;
      ASSERT_TRUE(masters.FindByTuple(TupleOf(f, 1, used), master) && master);
      EXPECT_TRUE(master->IsPrimary());
      // The facts give MVAR values as deltas, so the expected metric is the default master's plus
      // the delta.
      const TVariationMetrics& base = masters.DefaultMaster()->Metrics();
      const int32_t delta = f[2 + used].toInt();
      // Tags other than xhgt all land on CapHeight, so a further metric in the facts needs a
      // branch of its own.
      if (f[1 + used] == QLatin1String("xhgt")) {
        EXPECT_EQ(master->Metrics().xHeight, base.xHeight + delta);
      } else {
        EXPECT_EQ(master->Metrics().CapHeight, base.CapHeight + delta);
      }
    }
  }
  // The loop checks only what the facts list; these totals also catch axes or values that the
  // import added beyond them.
  EXPECT_EQ(axis, used);
  // Without this, facts with no instance line would pass unnoticed.
  EXPECT_GT(instance, 0);
  EXPECT_EQ(value, font.StyleAttributes().StatAxisValues.Count());
  // One master per distinct tuple, and the default one.
  EXPECT_EQ(masters.Count(), tuples + 1);
  EXPECT_GT(tuples, 0);
  // The format 3 caret made a caret layer at the peak of its region.
  EXPECT_GE(caretMasters, 1);
  EXPECT_EQ(font.Items(3)->OTType(), TGlyphOpenTypeType::gotLigature);
}

TEST_F(VariableFontImport, FromAProjectTheFontIsStatic) {
  QFile file(fontPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TMemoryStream stream(file.readAll());
  TFontContainer font;
  // The bytes are the same as in the test above; only the context differs, and with it the import
  // leaves no used axis and just one master.
  TOpenTypeImporter(font).ImportFromStream(stream, TImportContext::FromProject);
  EXPECT_EQ(font.VariationAxes().Used(), 0);
  EXPECT_EQ(font.FontMasters().Count(), 1);
}

// Damaged variation tables, each alone in a font of the fixture's others.
TEST_F(VariableFontImport, DamagedTablesFailWithTheirMessages) {
  QFile file(fontPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The tables are split once and stay unchanged; each damaged font is built from a fresh copy, so
  // the patches do not add up.
  const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(file.readAll());
  // The patch reaches the data of the table with this tag, and the font is then assembled anew
  // around it. A tag the font lacks leaves it undamaged, and the case then reports that no
  // exception came.
  const auto patched = [&](const char* aTag, auto aPatch) {
    std::vector<qmtest::SfntTable> copy = tables;
    for (qmtest::SfntTable& t : copy)
      if (t.Tag == aTag) aPatch(t.Data);
    return qmtest::BuildSfnt(copy);
  };
  // Writes big-endian, as the tables are stored: 2 at offset 0 becomes the bytes 00 02, which
  // changes the major version and leaves the minor one, hence "2.0" in the messages.
  const auto put16 = [](QByteArray& aData, int aAt, uint16_t aValue) {
    aData[aAt] = char(aValue >> 8);
    aData[aAt + 1] = char(aValue & 0xFF);
  };
  // The message is a fragment that the exception's text must contain, so it may leave out the
  // variable parts. Each lambda has its own type, and std::function lets them share one array.
  struct Case {
    const char* tag;
    std::function<void(QByteArray&)> patch;
    const char* message;
  };
  // Each patch changes a single 16-bit field and leaves the rest of the table intact, so the
  // importer must stop at the check for that field.
  const Case cases[] = {
      {"fvar", [&](QByteArray& d) { put16(d, 0, 2); }, "Unknown fvar table version (2.0)"},
      // 65535 axes of 20 bytes in a table of a few dozen.
      {"fvar", [&](QByteArray& d) { put16(d, 8, 0xFFFF); }, "run past the table"},
      {"fvar", [&](QByteArray& d) { put16(d, 10, 8); }, "Invalid fvar axis record size (8)"},
      {"gvar", [&](QByteArray& d) { put16(d, 0, 3); }, "Unknown gvar table version (3.0)"},
      {"gvar", [&](QByteArray& d) { put16(d, 4, 1); }, "Unexpected value for AxisCount in gvar"},
      {"gvar", [&](QByteArray& d) { put16(d, 12, 7); }, "Unexpected value for GlyphCount in gvar"},
      {"MVAR", [&](QByteArray& d) { put16(d, 0, 2); }, "Unknown MVAR table version (2.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TMemoryStream stream(patched(c.tag, c.patch));
    TFontContainer font;
    try {
      TOpenTypeImporter(font).ImportFromStream(stream);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
    }
  }

  // A glyph whose variation data runs past its own range loses its
  // variations with a warning; the other glyphs keep theirs.
  TFontContainer font;
  qmtest::CollectedWarnings warnings;
  TMemoryStream stream(patched("gvar", [&](QByteArray& d) {
    // The offsets of glyphs 1 and 2 (short form: halves) start at 20: cut
    // glyph 1's range to two bytes.
    const int first = (uint8_t(d[22]) << 8) | uint8_t(d[23]);
    // The offsets are stored halved, so adding 1 moves the end by two bytes: a start of 16 means
    // byte 32, and an end of 17 means byte 34. This entry is also the start of glyph 2, which is
    // why the comparison below uses glyph 3.
    put16(d, 24, uint16_t(first + 1));
  }));
  TOpenTypeImporter(font).ImportFromStream(stream);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Glyph variation data out of bounds for glyph 1"))) <<
      warnings.List().join(QLatin1Char('\n')).toStdString();
  // The damaged glyph keeps its default outline; only its variations are dropped.
  EXPECT_EQ(font.Items(1)->Layers().DefaultMaster() != nullptr, true);
  int layersOfA = 0, layersOfB = 0;
  // FindByMaster gives null for a master at which the glyph has no layer, so each sum counts the
  // masters the glyph is drawn for. Glyph 1 must end up with fewer than the undamaged glyph 3.
  for (int32_t m = 0; m < font.FontMasters().Count(); ++m) {
    layersOfA += font.Items(1)->Layers().FindByMaster(font.FontMasters().Items(m)) != nullptr;
    layersOfB += font.Items(3)->Layers().FindByMaster(font.FontMasters().Items(m)) != nullptr;
  }
  EXPECT_LT(layersOfA, layersOfB);
}

}  // namespace
