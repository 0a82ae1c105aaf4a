// The glyphs of the fixtures (tests/fixtures/glyphs/make_glyph_expectations.py)
// load as glyphsLib reads them: order, code points, per-master outlines,
// component matrices, anchors and kerning; a package loads like its file.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <tuple>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "geometry/outlinecontours.h"
#include "glyphstestsupport.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.pair.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"
#include "tables/importtestsupport.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using qmtest::kFixtures;

// The keys of the result are fixture file names. If the file cannot be read the object is empty
// and loops over it do nothing, so the failure recorded here is what keeps such a run from
// passing.
QJsonObject ExpectedGlyphs() {
  QFile file(kFixtures + QStringLiteral("glyphs_expected.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "run tests/fixtures/glyphs/make_glyph_expectations.py";
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Load takes the font as an argument instead of using a member, so a test can hold two fonts side
// by side or start each file with a new one.
class GlyphsGlyphFixtures : public qmtest::FontDataSuite {
 protected:
  // A failed assertion leaves only this helper; the test that called it continues.
  void Load(TFontContainer& aFont, const QString& aName) {
    TGlyphsCompiler compiler(&aFont);
    if (aName.endsWith(QLatin1String(".glyphspackage")))
      compiler.CompileFontPackage(kFixtures + aName);
    else
      compiler.CompileFont(kFixtures + aName);
    ASSERT_EQ(compiler.CompileStatus(), TCompileStatus::csSucceeded) << aName.toStdString();
  }
  // The link runs from character to glyph, so all characters are searched for those that point to
  // this glyph. Sorting makes the result independent of the character list's order; a glyph
  // without code points gives an empty list.
  static QList<int64_t> Codes(TFontContainer& aFont, const TGlyphContainer* aGlyph) {
    QList<int64_t> codes;
    for (int i = 0; i < aFont.Characters().Count(); ++i)
      if (aFont.Characters()[i]->Glyph() == aGlyph) codes << aFont.Characters()[i]->Codepoint();
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  // Every path as "x,y[*]" points, "*" on the curve; "open" at the end of an open one.
  static QStringList Paths(const TOutlineElements& aElements) {
    // Components in the element list are passed over, as AsPath gives null for them. A closed
    // triangle reads "0,0* 100,0* 50,80*". Whole numbers print without a decimal point, so text
    // built from the JSON's doubles can equal text built from the stored points.
    QStringList paths;
    for (int i = 0; i < aElements.Count(); ++i)
      if (const TOutlinePath* path = aElements.Items(i)->AsPath()) {
        QStringList points;
        const TContour& contour = path->Contour();
        for (int p = 0; p < contour.Count(); ++p)
          points << QStringLiteral("%1,%2%3")
                        .arg(contour.Items(p)->Coordinate.X)
                        .arg(contour.Items(p)->Coordinate.Y)
                        .arg(contour.Items(p)->OnCurve ? "*" : "");
        paths << points.join(QLatin1Char(' ')) + (contour.Closed() ? "" : " open");
      }
    return paths;
  }
  // glyphsLib lists a closed path from its second node on: the start node
  // comes last. The program starts it at that node.
  static QString ExpectedPath(const QJsonObject& aPath) {
    const QJsonArray nodes = aPath["nodes"].toArray();
    const bool closed = aPath["closed"].toBool();
    // For a closed path the search runs from the end to the last node on the curve. With five
    // nodes of which the last is on the curve, the order becomes 4, 0, 1, 2, 3. If that last node
    // were off the curve and node 3 on it, the order would be 3, 4, 0, 1, 2. Open paths, and
    // closed ones with no such node after the first, keep their order from 0.
    int start = 0;
    if (closed)
      for (int i = int(nodes.size()) - 1; i > 0; --i)
        if (nodes[i].toArray()[2].toString() != QLatin1String("offcurve")) {
          start = i;
          break;
        }
    QStringList points;
    for (int k = 0; k < nodes.size(); ++k) {
      // The remainder wraps the walk round to the nodes before the start. A path without nodes
      // never gets here, so there is no division by zero.
      const QJsonArray node = nodes[(start + k) % nodes.size()].toArray();
      points << QStringLiteral("%1,%2%3")
                    .arg(node[0].toDouble())
                    .arg(node[1].toDouble())
                    .arg(node[2].toString() != QLatin1String("offcurve") ? "*" : "");
    }
    return points.join(QLatin1Char(' ')) + (closed ? "" : " open");
  }
};

TEST_F(GlyphsGlyphFixtures, GlyphsLoadAsGlyphsLibReadsThem) {
  const QJsonObject expected = ExpectedGlyphs();
  // Anchor names of the fixtures as (class, mark, ligature component).
  const std::map<QString, std::tuple<QString, bool, int>> anchorNames = {
      {"top", {"top", false, 0}}, {"_top", {"top", true, 0}}, {"top_1", {"top", false, 0}},
      {"top_2", {"top", false, 1}}};
  for (const QString& name : expected.keys()) {
    SCOPED_TRACE(name.toStdString());
    // A new font for each file, so nothing is carried over from the one before.
    TFontContainer font;
    Load(font, name);
    const QJsonObject file = expected[name].toObject();
    const QJsonArray glyphs = file["glyphs"].toArray();
    // The font may hold more glyphs than the JSON lists, such as the bracket glyph looked for
    // below. The listed ones must come first and in the same order, since they are fetched by
    // index.
    ASSERT_GE(font.Count(), glyphs.size());
    for (int g = 0; g < glyphs.size(); ++g) {
      const QJsonObject e = glyphs[g].toObject();
      TGlyphContainer* glyph = font.Items(g);
      SCOPED_TRACE(e["name"].toString().toStdString());
      // Stops at a wrong name, because all later checks would compare two different glyphs.
      ASSERT_EQ(glyph->Name(), e["name"].toString());
      QList<int64_t> codes;
      for (const QJsonValue& code : e["unicodes"].toArray()) codes << code.toInteger();
      // Sorted to match Codes, which returns its list in ascending order.
      std::sort(codes.begin(), codes.end());
      EXPECT_EQ(Codes(font, glyph), codes);
      const QJsonObject layers = e["layers"].toObject();
      // Layers are keyed by the id of their master, so each id must lead to a master of the font
      // and then to this glyph's layer for it.
      for (const QString& id : layers.keys()) {
        SCOPED_TRACE(id.toStdString());
        const QJsonObject l = layers[id].toObject();
        TFontMaster* master = nullptr;
        ASSERT_TRUE(font.FontMasters().FindByID(id, master));
        TGlyphLayerMaster* layer = glyph->Layers().FindByMaster(master);
        ASSERT_NE(layer, nullptr);
        EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), l["width"].toDouble());
        // Paths and components share one element list but are listed apart in the JSON. Each kind
        // is picked out and compared in its own order; how the two are mixed is not compared.
        const TOutlineElements& elements = layer->Outline().Elements();
        QStringList paths;
        for (const QJsonValue& path : l["paths"].toArray()) paths << ExpectedPath(path.toObject());
        EXPECT_EQ(Paths(elements), paths);
        // Pointers into the outline, good only as long as the layer is not changed.
        std::vector<const TCompositeMember*> members;
        for (int i = 0; i < elements.Count(); ++i)
          if (const TOutlineComponent* component = elements.Items(i)->AsComponent())
            members.push_back(&component->Component());
        const QJsonArray components = l["components"].toArray();
        ASSERT_EQ(int(members.size()), int(components.size()));
        for (int c = 0; c < components.size(); ++c) {
          const QJsonObject ec = components[c].toObject();
          const TCompositeMember& m = *members[size_t(c)];
          EXPECT_EQ(dynamic_cast<const TGlyphContainer*>(m.Glyph())->Name(), ec["name"].toString());
          const QJsonArray t = ec["transform"].toArray();
          // The order must be that of the JSON's six numbers: the four matrix entries, then the
          // shift. With scale01 and scale10 swapped, components that are only moved or scaled
          // would still match, and just the rotated or slanted ones would fail. The tolerance
          // leaves room for rounding.
          const double actual[] = {m.xScale, m.scale01, m.scale10, m.yScale, m.offsetX, m.offsetY};
          for (int k = 0; k < 6; ++k) EXPECT_NEAR(actual[k], t[k].toDouble(), 1e-6) << "entry " << k;
        }
        // Anchors are kept in the font's feature set and not in the glyph layer, so each is looked
        // up by glyph, class, mark flag, component and master.
        TOpenTypeFeatureSet& set = font.FeatureSet();
        for (const QJsonValue& value : l["anchors"].toArray()) {
          const QJsonArray a = value.toArray();
          const auto known = anchorNames.find(a[0].toString());
          ASSERT_NE(known, anchorNames.end()) << a[0].toString().toStdString();
          const auto& [className, mark, component] = known->second;
          TAnchorClass* anchorClass = set.AnchorClasses().FindClass(className);
          ASSERT_NE(anchorClass, nullptr);
          TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(glyph, anchorClass, mark, component, master);
          ASSERT_NE(anchor, nullptr);
          // Anchor coordinates are whole numbers in the font. In the default rounding mode a half
          // goes to the even neighbour: 60.5 gives 60 and 61.5 gives 62, where std::round would
          // give 61 for the first.
          EXPECT_EQ(anchor->XCoord, std::nearbyint(a[1].toDouble())) << a[0].toString().toStdString();
          EXPECT_EQ(anchor->YCoord, std::nearbyint(a[2].toDouble())) << a[0].toString().toStdString();
        }
      }
    }
    // The bracket layer of V: a glyph of its own under a feature variation. The
    // format-2 file names its bracket only in the layer name, which is not read.
    if (name == QLatin1String("marks3.glyphs")) {
      TGlyphContainer* bracket = nullptr;
      EXPECT_TRUE(font.GlyphByName(QStringLiteral("V.BRACKET"), bracket));
      EXPECT_EQ(font.FeatureSet().Variations().Count(), 1);
    }
    // Kerning: one lookup per direction, a value per master.
    const QJsonObject kerning = file["kerning"].toObject();
    // The lookup's name stands for the direction: right-to-left pairs are expected in "Kerning2"
    // and all others in "Kerning1".
    for (const QString& direction : kerning.keys()) {
      const QString lookupName = direction == QLatin1String("RTL") ? "Kerning2" : "Kerning1";
      TGPOSPairLookup* lookup = nullptr;
      for (int i = 0; i < font.FeatureSet().Lookups().Count(); ++i)
        if (auto* pairs = dynamic_cast<TGPOSPairLookup*>(font.FeatureSet().Lookups().Items(i)))
          if (pairs->Name() == lookupName) lookup = pairs;
      ASSERT_NE(lookup, nullptr) << lookupName.toStdString();
      for (const QJsonValue& value : kerning[direction].toArray()) {
        const QJsonArray k = value.toArray();
        // Class keys start with "@" in the JSON but not in the lookup, so "@A" is searched as "A".
        // Glyph names pass unchanged.
        const auto side = [](const QString& aKey) { return aKey.startsWith('@') ? aKey.mid(1) : aKey; };
        TGPOSPair* pair = lookup->FindPairByNames(side(k[1].toString()), side(k[2].toString()));
        ASSERT_NE(pair, nullptr) << k[1].toString().toStdString() << " " << k[2].toString().toStdString();
        TFontMaster* master = nullptr;
        ASSERT_TRUE(font.FontMasters().FindByID(k[0].toString(), master));
        // Makes a missing master an error: without the flag, a pair with no value for this master
        // would simply skip the comparisons.
        bool found = false;
        for (int i = 0; i < pair->LayersFirst().Count(); ++i)
          if (pair->LayersFirst().Items(i)->Master == master) {
            found = true;
            // Rounded like the anchors, so -60.5 becomes -60. A right-to-left pair carries the
            // amount twice, as advance and as placement, so that the glyph moves along with its
            // narrower advance; a left-to-right pair changes the advance alone.
            const int value = int(std::nearbyint(k[3].toDouble()));
            EXPECT_EQ(pair->LayersFirst().Items(i)->Value().XAdvance, value);
            EXPECT_EQ(pair->LayersFirst().Items(i)->Value().XPlacement, direction == "RTL" ? value : 0);
          }
        EXPECT_TRUE(found) << k[0].toString().toStdString();
      }
    }
  }
}

// Needs no JSON: the font read from the single file is the reference for the one read from the
// package.
TEST_F(GlyphsGlyphFixtures, PackagesLoadLikeTheirFiles) {
  for (const char* base : {"noto3", "cantarell3"}) {
    SCOPED_TRACE(base);
    TFontContainer file, package;
    Load(file, QString::fromLatin1(base) + QStringLiteral(".glyphs"));
    Load(package, QString::fromLatin1(base) + QStringLiteral(".glyphspackage"));
    ASSERT_EQ(package.Count(), file.Count());
    // Two empty fonts would agree on everything, so at least one glyph is required.
    ASSERT_GT(file.Count(), 0);
    for (int g = 0; g < file.Count(); ++g) {
      TGlyphContainer* a = file.Items(g);
      TGlyphContainer* b = package.Items(g);
      ASSERT_EQ(b->Name(), a->Name());
      EXPECT_EQ(Codes(package, b), Codes(file, a));
      // Checked before the loop because layers are compared by index in both fonts.
      ASSERT_EQ(b->Layers().Count(), a->Layers().Count());
      for (int l = 0; l < a->Layers().Count(); ++l) {
        EXPECT_EQ(Paths(b->Layers()[l]->Outline().Elements()), Paths(a->Layers()[l]->Outline().Elements()));
        EXPECT_EQ(b->Layers()[l]->Metrics().ValueAW(), a->Layers()[l]->Metrics().ValueAW());
      }
    }
  }
}

// The project's own export of the Noto-based file shapes like the font
// fontmake builds from it (hb-shape on both; glyph names and advances).
TEST_F(GlyphsGlyphFixtures, TheExportShapesLikeFontmake) {
  const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (shaper.isEmpty()) GTEST_SKIP() << "hb-shape is missing";
  const QJsonObject shaping = ExpectedGlyphs()[QStringLiteral("noto3.glyphs")].toObject()[QStringLiteral("shaping")].toObject();
  // Without this an empty object would run the loop zero times and the test would pass without
  // shaping anything.
  ASSERT_FALSE(shaping.isEmpty()) << "run tests/fixtures/glyphs/make_glyph_expectations.py";
  TFontContainer font;
  Load(font, QStringLiteral("noto3.glyphs"));
  TCustomTTFExportOptions options;
  const QString path = qmtest::TestOutputPath(QStringLiteral("noto3-from-glyphs.ttf"));
  // The exported file has to be written before the loop, where the shaper reads it from disk.
  TOpenTypeExporter(font, options).ExportToFile(path);
  for (const QString& text : shaping.keys()) {
    SCOPED_TRACE(text.toStdString());
    QString output;
    ASSERT_EQ(qmtest::RunProgram(shaper, {QStringLiteral("--no-clusters"), path, text}, &output), 0);
    // Without glyph names in the font HarfBuzz names glyph ids; the export keeps the document's order.
    static const QRegularExpression gid(QStringLiteral("gid(\\d+)"));
    QString named = output.trimmed();
    // The matches come from the untouched output while the replacements go into a copy, so the
    // walk is not disturbed. The word boundaries keep "gid1" from being replaced inside "gid12".
    // An id that occurs twice is replaced everywhere on its first match, and the second finds
    // nothing left to do.
    for (auto it = gid.globalMatch(output.trimmed()); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      named.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(m.captured(0))), font.Items(m.captured(1).toInt())->Name());
    }
    EXPECT_EQ(named, shaping[text].toString());
  }
}

}  // namespace

namespace {

// A file without language systems: its kerning reaches the kern feature of
// the scripts the automatic features make, and DFLT for a direction that has
// none (the right-to-left pairs here).
TEST_F(GlyphsGlyphFixtures, KerningWithoutLanguageSystemsIsKept) {
  const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (shaper.isEmpty()) GTEST_SKIP() << "hb-shape is missing";
  TFontContainer font;
  Load(font, QStringLiteral("marks3.glyphs"));
  TCustomTTFExportOptions options;
  const QString path = qmtest::TestOutputPath(QStringLiteral("marks3-kerning.ttf"));
  TOpenTypeExporter(font, options).ExportToFile(path);
  // Returns the shaper's line with glyph ids in place of names, as "id+advance" joined by bars,
  // with "@x,y" before the advance when a glyph is shifted. The exit code is checked with EXPECT
  // because an assertion that returns cannot stand in a lambda with a result. For the first text
  // below, 500 - 60 gives 440 and the V keeps 500; the third glyph is left open. For the second,
  // 500 - 40 gives 460.
  const auto shaped = [&](const QString& aText) {
    QString output;
    EXPECT_EQ(qmtest::RunProgram(shaper, {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"), path,
                                          aText},
                                 &output),
              0);
    return output.trimmed();
  };
  // A (500) before V: 500 - 60.5 rounded to even; V then A unkerned.
  EXPECT_TRUE(shaped(QStringLiteral("AVA")).startsWith(QStringLiteral("[1+440|2+500|"))) << shaped(QStringLiteral("AVA")).toStdString();
  // alef before beh, right to left: -40 on the alef's advance and placement.
  EXPECT_TRUE(shaped(QStringLiteral("\u0627\u0628")).contains(QStringLiteral("@-40,0+460"))) << shaped(QStringLiteral("\u0627\u0628")).toStdString();
}

}  // namespace
