// The fixtures glyphsLib wrote from Noto Sans and a two-master Cantarell
// (tests/fixtures/glyphs/make_glyphs_fixtures.py), in format 3, format 2 and
// as packages: each loads with what glyphsLib itself reads from it.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "glyphstestsupport.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using qmtest::kFixtures;

// An unreadable file is only recorded as a failure. The parse then yields an empty object, and the
// size check at the start of the test stops there instead of comparing against nothing.
QJsonObject Expected() {
  QFile file(kFixtures + QStringLiteral("expected.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "run tests/fixtures/glyphs/make_glyphs_fixtures.py";
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Narrows to float because the coordinates and stem widths it is compared with are float vectors,
// and the comparison is exact. A value that is missing or not an array gives an empty vector.
std::vector<float> Floats(const QJsonValue& aArray) {
  std::vector<float> values;
  for (const QJsonValue& v : aArray.toArray()) values.push_back(float(v.toDouble()));
  return values;
}

// Turns a list of bit numbers into a mask for the 64 bits from aFrom on, and ignores numbers
// outside that window. With aFrom 64, the number 70 sets bit 6 and the number 3 sets nothing. The
// one is widened before the shift because shifting a plain int by 32 or more is undefined.
// Repeated numbers do no harm, and a missing list gives 0.
uint64_t BitsOf(const QJsonValue& aArray, int aFrom) {
  uint64_t bits = 0;
  for (const QJsonValue& v : aArray.toArray())
    if (v.toInt() >= aFrom && v.toInt() < aFrom + 64) bits |= uint64_t(1) << (v.toInt() - aFrom);
  return bits;
}

// Holds one container for a whole test, so a test that calls Load repeatedly also relies on each
// load replacing what the one before it left.
class GlyphsFixtures : public qmtest::FontDataSuite {
 protected:
  // The name's suffix picks the entry point, as a package is compiled by a different method than a
  // single file. The assertion at the end returns from Load only, so the calling test runs on with
  // whatever was loaded and the failure is already recorded.
  void Load(const QString& aName) {
    TGlyphsCompiler compiler(&font);
    if (aName.endsWith(QLatin1String(".glyphspackage")))
      compiler.CompileFontPackage(kFixtures + aName);
    else
      compiler.CompileFont(kFixtures + aName);
    ASSERT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded);
  }
  TFontContainer font;
};

}  // namespace

TEST_F(GlyphsFixtures, EachFileLoadsWhatGlyphsLibReads) {
  const QJsonObject expected = Expected();
  const QStringList names{"noto3.glyphs",      "noto2.glyphs",      "noto3.glyphspackage",
                          "cantarell3.glyphs", "cantarell2.glyphs", "cantarell3.glyphspackage"};
  // Together with the contains check in the loop, equal sizes mean that both lists name the same
  // files, so a fixture added to the JSON alone is noticed here.
  ASSERT_EQ(QStringList(expected.keys()).size(), names.size());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(expected.contains(name));
    const QJsonObject e = expected[name].toObject();
    Load(name);
    const TGlobalMetrics& g = font.GlobalMetrics();
    EXPECT_EQ(g.fFontName.DefaultName(), e["familyName"].toString());
    EXPECT_EQ(g.fUnitsPerEm, e["unitsPerEm"].toInt());
    EXPECT_EQ(g.fFontRevision.Major, e["versionMajor"].toInt());
    TFixedRec revision;
    // The font keeps the minor version in fixed-point form, so the expected whole number goes
    // through the conversion before the two are compared.
    DecimalToFixedMinor(revision, e["versionMinor"].toInt());
    EXPECT_EQ(g.fFontRevision.Minor, revision.Minor);
    // The creation time is counted in seconds from the start of 1904 in UTC. Parsing gives a local
    // time, so its date and clock time are taken over unchanged as UTC below; otherwise the result
    // would shift with the time zone of the machine. One day after the start, at midnight, would
    // be 86400.
    const QDateTime date = QDateTime::fromString(e["date"].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(g.fCreated,
              QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime(date.date(), date.time(), Qt::UTC)));

    // Axes and their mappings. glyphsLib gives a format-2 file without the
    // "Axes" parameter its default weight and width axes; such a file has
    // none, and its masters and instances no coordinates.
    const QJsonObject parameters = e["customParameters"].toObject();
    // The format is told from the digit 2 in the file name, so a format-3 fixture must not have a
    // 2 anywhere in its name.
    const bool implicitAxes = name.contains(QLatin1Char('2')) && !parameters.contains("Axes");
    const QJsonArray axes = implicitAxes ? QJsonArray() : e["axes"].toArray();
    // Masters and instances both get their expected coordinates here, so the two follow the same
    // rule for files without axes.
    const auto coordinates = [&](const QJsonValue& aValues) {
      return implicitAxes ? std::vector<float>() : Floats(aValues);
    };
    // Stops on a mismatch because the loop indexes the font's axes by the JSON's count. The axes
    // must also come in the same order.
    ASSERT_EQ(font.VariationAxes().Count(), axes.size());
    for (int a = 0; a < axes.size(); ++a) {
      const TVariationAxis* axis = font.VariationAxes().Items(a);
      EXPECT_EQ(axis->Names.DefaultName(), axes[a]["name"].toString());
      EXPECT_EQ(TagToString(axis->AxisTag), axes[a]["tag"].toString());
      EXPECT_EQ(axis->axisHidden, axes[a]["hidden"].toBool());
    }
    // Files without this parameter give an empty object, and the loop does not run.
    const QJsonObject mappings = parameters["Axis Mappings"].toObject();
    for (const QString& tag : mappings.keys()) {
      TVariationAxis* axis = nullptr;
      ASSERT_TRUE(font.VariationAxes().FindUsedByTag(MakeTag(tag), axis));
      std::vector<std::pair<double, double>> maps, wanted;
      for (const TAxisValueMap& map : axis->AxisValueMaps.Values())
        maps.emplace_back(map.fromCoordinate, map.toCoordinate);
      const QJsonObject pairs = mappings[tag].toObject();
      for (const QString& from : pairs.keys()) wanted.emplace_back(from.toDouble(), pairs[from].toDouble());
      // JSON keys come sorted as text, which puts "100" before "30", so the wanted pairs are
      // sorted again by number. The axis's own pairs are left as they are, which means they must
      // already be stored in ascending order.
      std::sort(wanted.begin(), wanted.end());
      EXPECT_EQ(maps, wanted);
    }

    // Masters with their metrics, zones and stems.
    const QJsonArray masters = e["masters"].toArray();
    // Masters are paired by position from here on, so their order in the file matters as well as
    // their number.
    ASSERT_EQ(font.FontMasters().Count(), masters.size());
    for (int i = 0; i < masters.size(); ++i) {
      const QJsonObject m = masters[i].toObject();
      TFontMaster* master = font.FontMasters().Items(i);
      SCOPED_TRACE(m["name"].toString().toStdString());
      EXPECT_EQ(master->ID(), m["id"].toString());
      EXPECT_EQ(master->Name(), m["name"].toString());
      EXPECT_EQ(master->Coordinates().Values(), coordinates(m["axesValues"]));
      // The master's ascender and descender; its typo parameters override
      // the typo values they also set.
      EXPECT_EQ(master->MetricsEx().Ascender, m["ascender"].toInt());
      EXPECT_EQ(master->MetricsEx().Descender, m["descender"].toInt());
      EXPECT_EQ(master->Metrics().CapHeight, m["capHeight"].toInt());
      EXPECT_EQ(master->Metrics().xHeight, m["xHeight"].toInt());
      // The font keeps this descent negative whatever sign the parameter has: 300 and -300 both
      // expect -300. This and the typo and line gap values are font-wide parameters, so every
      // master must carry the same ones.
      EXPECT_EQ(master->Metrics().WinDescent, -std::abs(parameters["winDescent"].toInt()));
      EXPECT_EQ(master->Metrics().TypoAscender, parameters["typoAscender"].toInt());
      EXPECT_EQ(master->MetricsEx().LineGap, parameters["hheaLineGap"].toInt());
      // Every zone is the overshoot of a built-in or a custom zone's value.
      TAlignmentMetricsFont& zones = font.AlignmentMetrics();
      // Zones are looked up by value and not by index, because the order of the definitions need
      // not be the order of the zones. Position and size must both match, for this master.
      for (const QJsonValue& zone : m["alignmentZones"].toArray()) {
        const int position = zone[0].toInt(), size = zone[1].toInt();
        bool found = false;
        for (int d = 0; d < zones.Defs().Count(); ++d)
          found = found || zones.GetValue(zones.Defs().Item(d), master) == TAlignmentMetricValue::Make(position, size);
        EXPECT_TRUE(found) << position << " " << size;
      }
      for (const char* key : {"verticalStems", "horizontalStems"}) {
        const TStemOrientation orientation =
            key[0] == 'v' ? TStemOrientation::soVertical : TStemOrientation::soHorizontal;
        std::vector<float> widths;
        // Widths are gathered in definition order, and a stem without a value for this master is
        // skipped, so masters may have different numbers of stems. The order must still be that of
        // the JSON list.
        for (int d = 0; d < font.Stems().Defs().Count(); ++d) {
          double width = 0;
          const TStemDef* def = font.Stems().Defs().Item(d);
          if (def->Orientation == orientation && font.Stems().TryGetValue(def, master, width))
            widths.push_back(float(width));
        }
        EXPECT_EQ(widths, Floats(m[key])) << key;
      }
    }
    // Without a named origin the first master is the default one.
    const QString origin = parameters["Variable Font Origin"].toString();
    EXPECT_EQ(font.FontMasters().DefaultMaster()->ID(), origin.isEmpty() ? masters[0]["id"].toString() : origin);

    // Font-wide custom parameters.
    EXPECT_EQ(g.fCodePageRange1, uint32_t(BitsOf(QJsonArray{0, 1}, 0)));  // 1252 and 1250
    // The 128 range bits are cut into two halves of 64 and then into four words of 32. Range 33 is
    // bit 33 of the low half and so bit 1 of the second word; range 70 is bit 6 of the high half
    // and lands in the third word.
    const uint64_t low = BitsOf(parameters["unicodeRanges"], 0), high = BitsOf(parameters["unicodeRanges"], 64);
    EXPECT_EQ((std::vector<uint32_t>{g.fUnicodeRange1, g.fUnicodeRange2, g.fUnicodeRange3, g.fUnicodeRange4}),
              (std::vector<uint32_t>{uint32_t(low), uint32_t(low >> 32), uint32_t(high), uint32_t(high >> 32)}));
    // The parameter lists bit numbers, so a list holding only 2 expects the value 4. Going through
    // 32 bits first keeps a sign from spreading into the upper half of the wider type.
    EXPECT_EQ(uint64_t(uint32_t(g.fFontEmbedding)), BitsOf(parameters["fsType"], 0));

    // Instances.
    const QJsonArray instances = e["instances"].toArray();
    ASSERT_EQ(font.VarInstances().Count(), instances.size());
    // One font-wide list serves all instances. Only its first and last entries, 0 and 9, are
    // compared, which shows that the list was read over its whole length and not shifted.
    const QJsonArray panose = parameters["panose"].toArray();
    for (int i = 0; i < instances.size(); ++i) {
      const QJsonObject w = instances[i].toObject();
      const TVarInstance* instance = font.VarInstances().Items(i);
      EXPECT_EQ(instance->StyleName.DefaultName(), w["name"].toString());
      EXPECT_EQ(instance->Coordinates.Values(), coordinates(w["axesValues"]));
      EXPECT_EQ(instance->WeightClass, WeightClassFromName(w["weightClass"].toString()));
      // The name is turned into a percentage and that into a class, since the instance stores the
      // class number.
      EXPECT_EQ(instance->WidthClass,
                WidthPercentToWidthClass(float(WidthPercentFromName(w["widthClass"].toString()))));
      EXPECT_EQ(instance->Include(), w["exports"].toBool());
      EXPECT_EQ(instance->Panose.FamilyType, panose[0].toInt());
      EXPECT_EQ(instance->Panose.XHeight, panose[9].toInt());
    }

    // Localized properties (format 3 only: glyphsLib writes none in format 2).
    const QJsonObject properties = e["properties"].toObject();
    const QJsonObject family = properties["familyNames"].toObject();
    // 1031 is the Windows language id of German. The count of 2 is the default name plus the
    // German one.
    if (family.contains("deu")) {
      EXPECT_EQ(g.fFontName.NameByLanguage(1031), family["deu"].toString());
      EXPECT_EQ(g.fFontName.Count(), 2);  // no Japanese in the language table
    }
    const QJsonObject designers = properties["designers"].toObject();
    if (designers.contains("fra")) {
      EXPECT_EQ(g.fNameDesigner.DefaultName(), designers["dflt"].toString());
      EXPECT_EQ(g.fNameDesigner.NameByLanguage(1036), designers["fra"].toString());
    }
    if (properties.contains("copyrights")) {
      EXPECT_EQ(g.fNameCopyright.DefaultName(), properties["copyrights"]["dflt"].toString());
    }
  }
}

TEST_F(GlyphsFixtures, FontManagerOpensAVersionTwoFileWithoutAxesAsVariable) {
  // A file of the older version names no axes: its masters stand on weight
  // by their weightValue, and its instances between them.
  const QString path = qmtest::TestOutputPath(QStringLiteral("unnamed-axes.glyphs"));
  // The glyph has a layer for each master, tied to it by layerId, so the file is a complete
  // two-master font without any axis named in it.
  qmtest::WriteFile(path,
                    "{\nfamilyName = Unnamed;\nunitsPerEm = 1000;\nversionMajor = 1;\nversionMinor = 0;\n"
                    "fontMaster = ({ id = m1; weight = Light; weightValue = 30; },"
                    " { id = m2; weight = Bold; weightValue = 150; });\n"
                    "glyphs = ({ glyphname = a; layers = ({ layerId = m1; width = 400; }, { layerId = m2; width = 600; }); });\n"
                    "instances = ({ name = Light; interpolationWeight = 30; weightClass = Light; },"
                    " { name = Bold; interpolationWeight = 150; weightClass = Bold; });\n}");
  // Declared before the manager, which holds a pointer to it, so that it is destroyed after the
  // manager.
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  // Loading through the manager is what matters here: for such a file the compiler alone is
  // expected to leave the axis list empty, as the fixture test above has it.
  const TActionStatus status = manager.LoadFontFromFileEx(path);
  ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  TFontContainer& font = manager.FontContainer();
  EXPECT_TRUE(font.IsVariable());
  const TVariationAxes& axes = font.VariationAxes();
  ASSERT_EQ(axes.Count(), 1);
  EXPECT_EQ(axes.Items(0)->AxisTag, TTag("wght"));
  // The instances' weight classes give the user scale.
  EXPECT_EQ(axes.Items(0)->minValue, 300);
  EXPECT_EQ(axes.Items(0)->maxValue, 700);
  ASSERT_EQ(font.FontMasters().Count(), 2);
  // Coordinates stay on the file's own scale of 30 to 150, while the axis limits above are on the
  // user scale: Light is 300 and Bold is 700.
  EXPECT_EQ(font.FontMasters().Items(0)->Coordinates().Values(), std::vector<float>{30});
  EXPECT_EQ(font.FontMasters().Items(1)->Coordinates().Values(), std::vector<float>{150});
  ASSERT_EQ(font.VarInstances().Count(), 2);
  EXPECT_EQ(font.VarInstances().Items(1)->Coordinates.Values(), std::vector<float>{150});
}

// Runs the format-3, format-2 and package forms through the whole opening path, each with a new
// manager, and then one file that cannot be parsed.
TEST_F(GlyphsFixtures, FontManagerOpensThemWithTheirMasters) {
  for (const char* name : {"cantarell3.glyphs", "cantarell2.glyphs", "cantarell3.glyphspackage"}) {
    SCOPED_TRACE(name);
    qmtest::TRecordingUIService ui;
    TTrueTypeFontManager manager;
    manager.SetUIService(&ui);
    const TActionStatus status = manager.LoadFontFromFileEx(kFixtures + QLatin1String(name));
    ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
    const TFontMasters& masters = manager.FontContainer().FontMasters();
    ASSERT_EQ(masters.Count(), 2);
    EXPECT_EQ(masters.Items(0)->Name(), QStringLiteral("Thin"));
    EXPECT_EQ(masters.Items(1)->Name(), QStringLiteral("Bold"));
    // The default is the second master here, so taking the first one regardless would fail.
    // Addresses are compared: it must be the very object in the list.
    EXPECT_EQ(masters.DefaultMaster(), masters.Items(1));
    // The progress text names the kind of source, so it also shows which of the two import paths
    // was taken.
    EXPECT_TRUE(ui.Log.contains(QStringLiteral("progress: Importing glyphs ") +
                                (QString::fromLatin1(name).endsWith("package") ? "package" : "file")))
        << ui.Log.join('\n').toStdString();
    // The palette the export writes is there.
    EXPECT_FALSE(manager.FontContainer().Palettes().IsEmpty());
  }
  // A failed load shows its error and leaves no document behind.
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  const QString broken = qmtest::TestOutputPath(QStringLiteral("broken.glyphs"));
  // The list opened on the fourth line is never closed. In "foo = (1 2;" the semicolon is the
  // eleventh character, which gives the position 4: 11 expected below. The family name stands
  // before the error, so the check for no names shows that values already read are dropped too.
  qmtest::WriteFile(broken, "{\nunitsPerEm = 1000;\nfamilyName = X;\nfoo = (1 2;\n}");
  const TActionStatus status = manager.LoadFontFromFileEx(broken);
  EXPECT_FALSE(status.IsSuccess());
  EXPECT_EQ(manager.FontContainer().FontMasters().Count(), 0);
  EXPECT_EQ(manager.FontContainer().GlobalMetrics().fFontName.Count(), 0);
  // Exactly one entry may match, so an error reported twice fails as well.
  EXPECT_TRUE(ui.Log.filter(QStringLiteral("[Error] (4: 11): Syntax error: Unexpected \";\"")).size() == 1)
      << ui.Log.join('\n').toStdString();
}
