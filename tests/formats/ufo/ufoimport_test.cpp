// The whole UFO import: real UFOs built by fontTools and ufoLib2 from
// installed fonts, compared with what ufoLib2 reads from them; the small
// variants (format 2, background layer, comments in plists); every message
// from a table of small bad UFOs; the values the readers compute; the
// import thread and the font manager's open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QRegularExpression>

#include <atomic>
#include <tuple>
#include <vector>

#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/sourcefontfacts.h"
#include "document/utils.meminifileex.h"
#include "document/univarsequences.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/tagsettings.h"
#include "foundation/applicationsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "formats/ufo/ufoexporter.h"
#include "formats/ufo/ufoimporter.h"
#include "formats/ufo/ufoimporterthread.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// The fixtures the committed script makes, once per test program.
QString FixtureFolder(QString& aSkip) {
  // Both the folder and the reason for skipping are static, so the script runs at most once per
  // process, and a failure is remembered as well: each later call hands back the same reason
  // without another try.
  static QString folder, skip;
  static bool made = false;
  if (!made) {
    made = true;
    folder = qmtest::OutputPath(QStringLiteral("ufofixtures"));
    qmtest::MakeSharedFixtures(QStringLiteral("ufo/make_ufo_fixtures.py"), folder, skip);
    // A run without a reported reason still counts as failed unless the folder holds the script's
    // "done" file, so tests do not go on with a folder that the script left unfinished.
    if (skip.isEmpty() && !QFileInfo::exists(folder + QStringLiteral("/done")))
      skip = QStringLiteral("make_ufo_fixtures.py made no fixtures");
  }
  aSkip = skip;
  return folder;
}

// Text that does not parse gives an empty object instead of an error. Tests that compare against
// the result therefore check first that it holds something, since an empty reference has nothing
// to compare.
QJsonObject ReadJson(const QString& aPath) { return QJsonDocument::fromJson(qmtest::ReadFile(aPath)).object(); }

// "o" for an on-curve point, "." for an off-curve one, per path.
QStringList Contours(const TOutlineElements& aElements, QStringList* aComponents = nullptr) {
  // Paths go into the result and component names into the caller's list, each in element order.
  // How paths and components are mixed within the glyph is not kept, so the two lists are compared
  // apart. Without a list the components are passed over.
  QStringList result;
  for (const TOutlineElement* e : aElements) {
    if (const TOutlinePath* path = e->AsPath()) {
      QString kinds;
      // One character per point in contour order: a closed shape of two line points, two control
      // points, a curve end and a line point reads "oo..oo". The coordinates play no part, so a
      // shifted contour still compares equal.
      for (const TTrueTypePoint* p : path->Contour()) kinds += p->OnCurve ? QLatin1Char('o') : QLatin1Char('.');
      result << kinds;
    } else if (aComponents) {
      // The glyph a component refers to is cast without a check, so this helper is for elements
      // whose components point at glyphs of a font container.
      if (const TOutlineComponent* c = e->AsComponent())
        *aComponents << static_cast<const TGlyphContainer*>(c->Component().Glyph())->Name();
    }
  }
  return result;
}

// One kerning pair in a form that does not depend on how the importer splits pairs into subtables.
// The order runs over both names and then the value, so two lists sorted by it can be compared
// directly, and a pair that occurs twice stays twice and shows as a difference.
struct TUfoKernPair {
  QString First, Second;
  int Value;
  bool operator<(const TUfoKernPair& o) const {
    return std::tie(First, Second, Value) < std::tie(o.First, o.Second, o.Value);
  }
  bool operator==(const TUfoKernPair& o) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it in failure messages. A
// failed comparison then reads "a/b=-7" instead of a dump of the object's bytes, which is why it
// has to stand in the same namespace as the struct.
void PrintTo(const TUfoKernPair& aPair, std::ostream* aOut) {
  *aOut << aPair.First.toStdString() << '/' << aPair.Second.toStdString() << '=' << aPair.Value;
}

// Collects the pairs of the lookups named "Kerning" from all their pair subtables and sorts them.
// A font without such a lookup gives an empty vector, which is what the tests expect where no
// kerning is made.
std::vector<TUfoKernPair> KerningOf(TFontContainer& aFont) {
  std::vector<TUfoKernPair> result;
  TFeatureSetLookupList& lookups = aFont.FeatureSet().Lookups();
  for (int32_t l = 0; l < lookups.Count(); ++l) {
    TAbstractFeatureSetLookup* lookup = lookups.Items(l);
    // The choice is made by name alone, so pair positioning that a feature file brings in under
    // another lookup name is not counted.
    if (lookup->Name() != QLatin1String("Kerning")) continue;
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
      // A subtable of another kind makes the cast null. The test of sub in the loop condition
      // below then passes it over without a branch of its own.
      auto* sub = dynamic_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(s));
      for (int32_t p = 0; sub && p < sub->Items().Count(); ++p) {
        const TGPOSPair* pair = sub->Items().Items(p);
        // A single glyph by its name, whatever its class is called.
        const auto side = [](const TGlyphClass* aClass) {
          // The count is tested before index 0 is read, so a single-glyph class that turns out
          // empty falls back to its class name instead of reading past the end of its list.
          return aClass->Source() == TGlyphClassSource::gcsSingle && aClass->Glyphs().Count() == 1
                     ? aClass->Glyphs()[0]->Name()
                     : aClass->Name();
        };
        // Kerning is read as the advance of the first glyph in the default master. What the pair
        // may hold for the second glyph or for other masters is not part of the comparison.
        result.push_back({side(pair->ClassFirst()), side(pair->ClassSecond()),
                          pair->LayersFirst().DefaultMaster()->Value().XAdvance});
      }
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

// The 7 is the length of "public.", so "public.kern1.O" becomes "kern1.O", the name the imported
// class carries. Names without the prefix pass unchanged. The case where the short name is already
// taken is tested apart, with the groups "x" and "public.x".
QString StripPublic(const QString& aName) {
  return aName.startsWith(QLatin1String("public.")) ? aName.mid(7) : aName;
}

// A small UFO 3 in a folder of its own, from file texts; missing entries
// take a plain default.
class TUfoWriter {
 public:
  // The folder is emptied first. Tests with a table of cases build one writer per case under the
  // same name, and a file that only an earlier case wrote would otherwise still be there and
  // change what the next import reads. Two writers of one name must therefore not be in use at the
  // same time.
  explicit TUfoWriter(const QString& aName) : fFolder(qmtest::TestOutputPath(aName + QStringLiteral(".ufo"))) {
    QDir(fFolder).removeRecursively();
    QDir().mkpath(fFolder + QStringLiteral("/glyphs"));
  }
  static QString Plist(const QString& aBody) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + aBody +
           QStringLiteral("</plist>");
  }
  static QString Dict(const QString& aPairs) { return Plist(QStringLiteral("<dict>") + aPairs + QStringLiteral("</dict>")); }
  // Returns the writer so that calls can be chained. Cases call Plain first and then write a file
  // again under the same name, so the text written last is the one imported; calling Plain after
  // such a file would put the plain text back.
  TUfoWriter& File(const QString& aName, const QString& aText) {
    qmtest::WriteFile(fFolder + QLatin1Char('/') + aName, aText.toUtf8());
    return *this;
  }
  // metainfo, layercontents and the glyphs a, b, c (contents order a, b, c).
  TUfoWriter& Plain() {
    // These are the entries the importer insists on: without metainfo.plist or layercontents.plist
    // it stops with "Required file is missing", as the table of messages shows.
    File(QStringLiteral("metainfo.plist"),
         Dict(QStringLiteral("<key>creator</key><string>test</string><key>formatVersion</key><integer>3</integer>")));
    File(QStringLiteral("layercontents.plist"),
         Plist(QStringLiteral("<array><array><string>public.default</string><string>glyphs</string></array></array>")));
    // The order of the keys matters: without a glyph order in lib.plist the font's glyphs come out
    // in exactly this order.
    File(QStringLiteral("glyphs/contents.plist"),
         Dict(QStringLiteral("<key>a</key><string>a.glif</string><key>b</key><string>b.glif</string>"
                             "<key>c</key><string>c.glif</string>")));
    // The three glyphs differ in name and code point only: the first letter counts up from 0x61
    // and is written as four hexadecimal digits, so "c" gets 0063. Each has one triangle made of
    // line points, so by themselves they say nothing about the font's kind of curve.
    for (const char* name : {"a", "b", "c"})
      File(QStringLiteral("glyphs/%1.glif").arg(QLatin1String(name)),
           QStringLiteral("<?xml version=\"1.0\"?><glyph name=\"%1\" format=\"2\"><advance width=\"500\"/>"
                          "<unicode hex=\"%2\"/><outline><contour><point x=\"0\" y=\"0\" type=\"line\"/>"
                          "<point x=\"0\" y=\"100\" type=\"line\"/><point x=\"100\" y=\"0\" type=\"line\"/>"
                          "</contour></outline></glyph>")
               .arg(QLatin1String(name))
               .arg(0x61 + (name[0] - 'a'), 4, 16, QLatin1Char('0')));
    return *this;
  }
  // Takes the pairs of the dictionary only; the plist frame is added here. A second call replaces
  // the whole file, so all the keys of a case have to be passed at once.
  TUfoWriter& FontInfo(const QString& aPairs) { return File(QStringLiteral("fontinfo.plist"), Dict(aPairs)); }
  TUfoWriter& Lib(const QString& aPairs) { return File(QStringLiteral("lib.plist"), Dict(aPairs)); }
  const QString& Folder() const { return fFolder; }

 private:
  QString fFolder;
};

// The message of a failed import, empty when it went through.
QString ImportError(const QString& aFolder, TFontContainer& aFont) {
  // The font comes from the caller so that its state after a failed import can still be examined,
  // for instance whether every update it began was ended.
  try {
    TUFOImporter(&aFont, aFolder).Import(false, false);
  } catch (const std::exception&) {
    // The description is taken from the exception in flight, so this call has to stay inside the
    // handler: outside it std::current_exception gives nothing.
    return DescribeException(std::current_exception()).Message;
  }
  return QString();
}

// Scripts and mark classes of the anchor features come from the Unicode data.
class UfoImport : public qmtest::FontDataSuite {
 protected:
  // Missing fixtures are a failure here, not a skipped test. A fatal failure in SetUp keeps
  // GoogleTest from running the test body, so the tests can use fFolder without checking it.
  void SetUp() override {
    QString skip;
    fFolder = FixtureFolder(skip);
    if (!skip.isEmpty()) FAIL() << skip.toStdString();
  }
  QString fFolder;
};

}  // namespace

// Takes each font through the checks from the outside in: the glyph order, then every glyph's
// width, outline and code points, then the mark positioning made from the anchors, then the
// kerning. The reference is the JSON file that lies beside each UFO under the same name.
TEST_F(UfoImport, RealUfosReadAsUfoLib2ReadsThem) {
  for (const char* name : {"NotoSans", "Cantarell"}) {
    SCOPED_TRACE(name);
    const QJsonObject oracle = ReadJson(fFolder + QStringLiteral("/%1.json").arg(QLatin1String(name)));
    // Stops at once when the reference could not be read, because the loops over its glyphs and
    // kerning would otherwise run over nothing.
    ASSERT_FALSE(oracle.isEmpty());
    TFontContainer font;
    TUFOImporter importer(&font, fFolder + QStringLiteral("/%1.ufo").arg(QLatin1String(name)));
    importer.Import(false, false);
    EXPECT_EQ(importer.FontWasCFF(), oracle.value(QStringLiteral("cff")).toBool());

    // Contents order, then the lib's glyph order puts the listed glyphs first.
    const QJsonArray glyphs = oracle.value(QStringLiteral("glyphs")).toArray();
    // The expected order is worked out from the reference: names in the glyph order that the font
    // has no glyph for are dropped, a name listed again keeps its first place, and glyphs not
    // listed follow in contents order. With the contents a, b, c and the order c, x, a this gives
    // c, a, b.
    QStringList contents, order;
    for (const QJsonValue& g : glyphs) contents << g.toObject().value(QStringLiteral("name")).toString();
    for (const QJsonValue& g : oracle.value(QStringLiteral("glyphOrder")).toArray())
      if (contents.contains(g.toString()) && !order.contains(g.toString())) order << g.toString();
    for (const QString& g : contents)
      if (!order.contains(g)) order << g;
    // The counts have to agree before the names are compared; a font with a different number of
    // glyphs ends the test here instead of printing a failure for each glyph that follows.
    ASSERT_EQ(font.Count(), glyphs.size());
    QStringList names;
    for (int i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
    EXPECT_EQ(names, order);

    int anchors = 0;
    for (const QJsonValue& value : glyphs) {
      const QJsonObject g = value.toObject();
      const QString glyphName = g.value(QStringLiteral("name")).toString();
      SCOPED_TRACE(glyphName.toStdString());
      TGlyphContainer* glyph = nullptr;
      ASSERT_TRUE(font.GlyphByName(glyphName, glyph));
      TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->Metrics().IntValueAW(), g.value(QStringLiteral("width")).toInt());
      QStringList expected, components, expectedComponents;
      for (const QJsonValue& c : g.value(QStringLiteral("contours")).toArray()) expected << c.toString();
      for (const QJsonValue& c : g.value(QStringLiteral("components")).toArray()) expectedComponents << c.toString();
      // The component names are collected by the same call that lists the contours, so this line
      // has to come before the comparison of the components below it.
      EXPECT_EQ(Contours(layer->Outline().Elements(), &components), expected);
      EXPECT_EQ(components, expectedComponents);
      for (const TOutlineElement* e : layer->Outline().Elements())
        if (const TOutlinePath* path = e->AsPath()) {
          // Each path has to carry the curve kind of the whole font, also a path made of lines
          // alone, since the export goes by this value and not by the points.
          EXPECT_EQ(path->Contour().BezierCurve(),
                    importer.FontWasCFF() ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
        }
      for (const QJsonValue& u : g.value(QStringLiteral("unicodes")).toArray()) {
        // Starts as null and is compared only when the lookup succeeded. Together with the count
        // checked after the loop this shows that the glyph has the listed code points and no
        // others, and that none of them leads to another glyph.
        TGlyphContainer* mapped = nullptr;
        EXPECT_TRUE(font.GlyphByCodepoint(u.toInt(), mapped) && mapped == glyph) << u.toInt();
      }
      EXPECT_EQ(glyph->CodePoints().Count(), g.value(QStringLiteral("unicodes")).toArray().size());
      anchors += int(g.value(QStringLiteral("anchors")).toArray().size());
    }
    // The sum comes from the reference, not from the font. It makes sure the fixture still holds
    // anchors in number, so that the mark checks below have something to work on.
    EXPECT_GT(anchors, 100);
    // The anchors' mark positioning: the Latin letters with "top" over the marks with "_top".
    TAbstractFeatureSetLookup* mark = font.FeatureSet().Lookups().FindByName(QStringLiteral("latn_mark_top"));
    ASSERT_NE(mark, nullptr);
    TOpenTypeFeature* markFeature = font.FeatureSet().Features().FindByTag(FeatureTag("mark"));
    ASSERT_NE(markFeature, nullptr);
    // A lookup that is in the list but not named by the feature would have no effect on text, so
    // the link from "mark" to the lookup is checked as well as the lookup itself.
    EXPECT_GE(markFeature->Lookups().IndexOf(mark), 0);
    TGlyphClass* bases = font.FeatureSet().GlyphClasses().GetClassByName(QStringLiteral("latn_base_top"));
    TGlyphClass* marks = font.FeatureSet().GlyphClasses().GetClassByName(QStringLiteral("latn_mark_top"));
    ASSERT_TRUE(bases && marks);
    TGlyphContainer* letter = nullptr;
    TGlyphContainer* acute = nullptr;
    ASSERT_TRUE(font.GlyphByCodepoint(0x61, letter) && font.GlyphByCodepoint(0x301, acute));
    EXPECT_GE(bases->Glyphs().IndexOf(letter), 0);
    EXPECT_GE(marks->Glyphs().IndexOf(acute), 0);
    // A mark must not be among the bases of its own anchor class: the acute carries "_top" and
    // belongs to the marks alone.
    EXPECT_LT(bases->Glyphs().IndexOf(acute), 0);

    std::vector<TUfoKernPair> expectedKerning;
    for (const QJsonValue& value : oracle.value(QStringLiteral("kerning")).toArray()) {
      const QJsonArray p = value.toArray();
      // The reference holds the group names as they stand in the UFO, so the prefix is taken off
      // both sides here to match the class names that KerningOf reports.
      expectedKerning.push_back({StripPublic(p[0].toString()), StripPublic(p[1].toString()), p[2].toInt()});
    }
    std::sort(expectedKerning.begin(), expectedKerning.end());
    EXPECT_EQ(KerningOf(font), expectedKerning);
    // The import changes the font between a begin and an end of updating. A count other than 0
    // would mean that one of them was left open and the font would go on holding back its
    // notifications.
    EXPECT_EQ(font.UpdateCount(), 0u);
  }
}

// The three UFOs hold the same small font written in different ways, so one set of expectations
// covers them all and only the background differs. That the values agree is the point: neither the
// older format nor comments between plist entries may change what is read.
TEST_F(UfoImport, FormatTwoBackgroundAndCommentedPlists) {
  struct TCase {
    const char* Folder;
    bool Background;
  };
  for (const TCase& c : {TCase{"Ufo2.ufo", false}, TCase{"Background.ufo", true}, TCase{"Comments.ufo", false}}) {
    SCOPED_TRACE(c.Folder);
    TFontContainer font;
    TUFOImporter(&font, fFolder + QLatin1Char('/') + QLatin1String(c.Folder)).Import(false, false);
    QStringList names;
    for (int i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
    EXPECT_EQ(names, (QStringList{"b", "a", "c"}));
    EXPECT_EQ(font.GlobalMetrics().fUnitsPerEm, 1000);
    EXPECT_EQ(font.GlobalMetrics().fFontName.DefaultName(), QStringLiteral("Small"));
    TGlyphContainer* a = nullptr;
    ASSERT_TRUE(font.GlyphByName(QStringLiteral("a"), a));
    // One closed contour of six points, with the two control points of a single cubic segment in
    // the middle.
    EXPECT_EQ(Contours(a->Layers().DefaultMaster()->Outline().Elements()), (QStringList{"oo..oo"}));
    EXPECT_EQ(a->Layers().DefaultMaster()->Metrics().IntValueAW(), 500);
    // Asks for the background without creating one. A font without that layer may answer with null
    // or with an empty layer, and the branch for the other two cases accepts both.
    TGlyphLayerNew* background = a->Layers().DefaultMaster()->BackgroundIfExists();
    if (c.Background) {
      // The pointer is checked with a fatal assertion because the next line reads through it.
      ASSERT_NE(background, nullptr);
      EXPECT_EQ(Contours(background->Outline().Elements()), (QStringList{"ooo"}));
    } else {
      EXPECT_TRUE(!background || background->Outline().IsEmpty());
    }
  }
}

// Contours without curves take the kind cu2qu's font lib key names; without
// it (or with a value it does not know) the font's first curve decides, here
// the cubic one of "b". A curve decides for itself: "b" stays cubic in a
// font the key calls quadratic.
TEST_F(UfoImport, TheFontLibGivesTheCurveKindOfLines) {
  struct TCase {
    const char* Name;
    QString Lib;
    TBezierCurve Lines;
  };
  // Each row gives the lib value and the kind expected for the line contours. "mixed" stands for a
  // value the importer has no meaning for; it has to behave like the row without a key, not fail.
  const TCase cases[] = {
      {"no key", QString(), TBezierCurve::bcCubicCFF},
      {"quadratic", QStringLiteral("quadratic"), TBezierCurve::bcQuadraticTTF},
      {"cubic", QStringLiteral("cubic"), TBezierCurve::bcCubicCFF},
      {"unknown", QStringLiteral("mixed"), TBezierCurve::bcCubicCFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUfoWriter ufo(QStringLiteral("curvekind"));
    ufo.Plain();
    // Replaces "b" by a glyph with two control points and a point of type "curve", which makes it
    // the one glyph in the font with a curve. "a" comes before it in contents.plist, so the kind
    // of "a" cannot be settled from the glyphs read up to that point alone.
    ufo.File(QStringLiteral("glyphs/b.glif"),
             QStringLiteral("<?xml version=\"1.0\"?><glyph name=\"b\" format=\"2\"><advance width=\"500\"/>"
                            "<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"30\" y=\"100\"/>"
                            "<point x=\"70\" y=\"100\"/><point x=\"100\" y=\"0\" type=\"curve\"/></contour></outline></glyph>"));
    // The row without a value writes no lib.plist at all, so it also covers a UFO in which that
    // file is absent.
    if (!c.Lib.isEmpty())
      ufo.Lib(QStringLiteral("<key>%1</key><string>%2</string>").arg(QLatin1String(kCurveTypeLibKey), c.Lib));
    TFontContainer font;
    TUFOImporter(&font, ufo.Folder()).Import(false, false);
    // Gives -1 when the glyph is missing or its first element is not a path, so such a result
    // shows up as a plain mismatch. The first element is read without looking at the count, so the
    // helper is for glyphs with an outline.
    const auto kind = [&font](const char* aGlyph) {
      TGlyphContainer* glyph = nullptr;
      if (!font.GlyphByName(QLatin1String(aGlyph), glyph) || !glyph) return -1;
      const TOutlineElement* e = glyph->Layers().DefaultMaster()->Outline().Elements()[0];
      return e->AsPath() ? int(e->AsPath()->Contour().BezierCurve()) : -1;
    };
    // The triangle of "a" takes the kind the row names, while "b" in the next line is cubic in all
    // four rows, also under the key "quadratic".
    EXPECT_EQ(kind("a"), int(c.Lines));
    EXPECT_EQ(kind("b"), int(TBezierCurve::bcCubicCFF));
  }
}

// Each case starts from a sound small UFO, breaks one thing, and compares the whole text of the
// message. The wording is therefore part of what is fixed here: a change to any message in the
// importer has to be made in this table as well.
TEST_F(UfoImport, EveryMessageFromABadUfo) {
  // The folder name has to be the one the writer in the loop below uses, since the expected
  // messages contain this path. It is cleaned because the message shows the cleaned form.
  const QString glifPath = QDir::cleanPath(qmtest::TestOutputPath(QStringLiteral("bad.ufo")) + QStringLiteral("/glyphs/b.glif"));
  struct TCase {
    const char* Name;
    // Makes the UFO of the case in an empty folder. It need not call Plain: the first case leaves
    // the folder without any file, and the import stops at metainfo.plist.
    std::function<void(TUfoWriter&)> Make;
    // The complete expected text. For a number it shows the value after rounding: an em of -0.2 is
    // reported as 0 and out of range, not as negative, while the integer -1 is turned down for its
    // sign.
    QString Message;
    bool Prefix = false;  // the parser's own reason follows; its column is the last character it read
  };
  using W = TUfoWriter;
  // Every error inside a glyph file names the file and the glyph.
  const QString glif = QStringLiteral("Failed to import UFO ") + glifPath + QStringLiteral(" (glyph \"b\"): ");
  // Keeps only the pointer to the text, which holds because the rows pass string literals and
  // those live as long as the program. A pointer into a temporary string would be dangling by the
  // time the case runs.
  const auto fontinfo = [](const char* aPairs) {
    return [aPairs](W& w) { w.Plain().FontInfo(QString::fromUtf8(aPairs)); };
  };
  // The same for lib.plist, with the same need for text that outlives the table.
  const auto lib = [](const char* aPairs) { return [aPairs](W& w) { w.Plain().Lib(QString::fromUtf8(aPairs)); }; };
  // Columns count to the last character read. "<plist><dict>" ends after 7 + 6 characters, hence
  // column 13; with "</plist>" behind it the mismatch is seen after 8 more, at 21; and "
  // <outline></glyph>" on the second line of the glyph file is 2 + 9 + 8 characters, hence 19.
  const TCase cases[] = {
      {"no metainfo", [](W&) {}, QStringLiteral("Required file is missing: metainfo.plist")},
      {"no layercontents",
       [](W& w) {
         // The file is written and then removed, so everything else the import needs is there and
         // the message can come from this one gap.
         w.Plain();
         QFile::remove(w.Folder() + QStringLiteral("/layercontents.plist"));
       },
       QStringLiteral("Required file is missing: layercontents.plist")},
      {"missing glif", [](W& w) { QFile::remove(w.Plain().Folder() + QStringLiteral("/glyphs/b.glif")); },
       QStringLiteral("Required file is missing: ") + glifPath + QStringLiteral(" (glyph \"b\")")},
      {"glif not XML",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph>\n  <outline></glyph>")); },
       QStringLiteral("Failed to import UFO ") + glifPath + QStringLiteral(" (glyph \"b\"): line 2, column 19: "), true},
      {"plist not XML", [](W& w) { w.Plain().File(QStringLiteral("fontinfo.plist"), QStringLiteral("<plist><dict>")); },
       QStringLiteral("Failed to import UFO fontinfo.plist: line 1, column 13: "), true},
      {"contents not XML", [](W& w) { w.Plain().File(QStringLiteral("glyphs/contents.plist"), QStringLiteral("<plist><dict></plist>")); },
       QStringLiteral("Failed to import UFO glyphs/contents.plist: line 1, column 21: "), true},
      {"bad coordinate",
       [](W& w) {
         // The message quotes the text of the attribute, and the prefix in front tells which glyph
         // file it stands in; without that a user would have to search every glyph for the value.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><contour><point x=\"abc\" y=\"0\" "
                                       "type=\"line\"/></contour></outline></glyph>"));
       },
       glif + QStringLiteral("'abc' is not a valid floating point value")},
      {"coordinate not a number",
       [](W& w) {
         // Number parsers commonly accept "nan", Qt's own among them. The importer has to refuse
         // it in the same words as text that is no number, because a coordinate that equals
         // nothing, itself included, would spoil every later comparison and bounding box.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><contour><point x=\"nan\" y=\"0\" "
                                       "type=\"line\"/></contour></outline></glyph>"));
       },
       glif + QStringLiteral("'nan' is not a valid floating point value")},
      {"infinite offset",
       [](W& w) {
         // The same rule holds for the offset of a component: an infinite value is turned down
         // while it is read and does not reach the outline.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><component base=\"a\" xOffset=\"inf\"/>"
                                       "</outline></glyph>"));
       },
       glif + QStringLiteral("'inf' is not a valid floating point value")},
      {"code point not hexadecimal",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\" format=\"2\"><unicode hex=\"xyz\"/></glyph>")); },
       glif + QStringLiteral("'xyz' is not a valid hexadecimal value")},
      {"code point beyond Unicode",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\" format=\"2\"><unicode hex=\"110000\"/></glyph>")); },
       glif + QStringLiteral("'110000' is not a valid code point")},
      {"layer folder outside the UFO",
       [](W& w) {
         // The folder name climbs out of the UFO with "..". It is refused with the layer and the
         // folder named, whether or not such a folder exists.
         w.Plain().File(QStringLiteral("layercontents.plist"),
                        W::Plist(QStringLiteral("<array><array><string>public.default</string>"
                                                "<string>../other.ufo/glyphs</string></array></array>")));
       },
       QStringLiteral("layercontents.plist: the folder \"../other.ufo/glyphs\" of layer \"public.default\" is not inside the UFO")},
      {"absolute layer folder",
       [](W& w) {
         // An absolute path is refused in the same way, here for the background layer, so the
         // check is not limited to the default layer.
         w.Plain().File(QStringLiteral("layercontents.plist"),
                        W::Plist(QStringLiteral("<array><array><string>public.background</string>"
                                                "<string>/tmp/glyphs</string></array></array>")));
       },
       QStringLiteral("layercontents.plist: the folder \"/tmp/glyphs\" of layer \"public.background\" is not inside the UFO")},
      {"no plist root", [](W& w) { w.Plain().File(QStringLiteral("fontinfo.plist"), QStringLiteral("<dict/>")); },
       QStringLiteral("plist not found")},
      {"no dict", [](W& w) { w.Plain().File(QStringLiteral("fontinfo.plist"), W::Plist(QStringLiteral("<array/>"))); },
       QStringLiteral("dict not found")},
      {"odd dict", fontinfo("<key>familyName</key><string>A</string><key>styleName</key>"),
       QStringLiteral("Not an even number of nodes in dict")},
      {"no key", fontinfo("<string>familyName</string><string>A</string>"), QStringLiteral("key not found")},
      {"layer entry not an array",
       [](W& w) {
         // Type messages end with the kind of the node found and its text, here an array whose
         // only content is "x".
         w.Plain().File(QStringLiteral("layercontents.plist"), W::Plist(QStringLiteral("<array><string>x</string></array>")));
       },
       QStringLiteral("Expecting an array: array - x")},
      {"layer entry of three",
       [](W& w) {
         // An entry must have exactly a layer name and a folder. The text shown is that of all
         // three strings run together, which is why the message ends in "abc".
         w.Plain().File(QStringLiteral("layercontents.plist"),
                        W::Plist(QStringLiteral("<array><array><string>a</string><string>b</string><string>c</string>"
                                                "</array></array>")));
       },
       QStringLiteral("Expecting an array with two strings: array - abc")},
      {"format version as string",
       [](W& w) {
         // The type of the plist element counts, not what its text looks like: "3" as a string is
         // not taken for the integer 3.
         w.Plain().File(QStringLiteral("metainfo.plist"),
                        W::Dict(QStringLiteral("<key>formatVersion</key><string>3</string>")));
       },
       QStringLiteral("Expecting an integer: string - 3")},
      {"width class 10", fontinfo("<key>openTypeOS2WidthClass</key><integer>10</integer>"),
       QStringLiteral("Integer out of range: 10 [1-9]")},
      {"weight class 0", fontinfo("<key>openTypeOS2WeightClass</key><integer>0</integer>"),
       QStringLiteral("Integer out of range: 0 [1-1000]")},
      {"panose of nine",
       fontinfo("<key>openTypeOS2Panose</key><array><integer>1</integer><integer>1</integer><integer>1</integer>"
                "<integer>1</integer><integer>1</integer><integer>1</integer><integer>1</integer><integer>1</integer>"
                "<integer>1</integer></array>"),
       QStringLiteral("Expecting 10 integers")},
      {"unicode range bit 128",
       fontinfo("<key>openTypeOS2UnicodeRanges</key><array><integer>0</integer><integer>128</integer></array>"),
       QStringLiteral("Bit number out of range: 128")},
      {"code page bit 64", fontinfo("<key>openTypeOS2CodePageRanges</key><array><integer>64</integer></array>"),
       QStringLiteral("Bit number out of range: 64")},
      {"negative bit", fontinfo("<key>openTypeHeadFlags</key><array><integer>-1</integer></array>"),
       QStringLiteral("Negative integer value not allowed: integer - -1")},
      {"negative em", fontinfo("<key>unitsPerEm</key><integer>-1</integer>"),
       QStringLiteral("Negative integer value not allowed: integer - -1")},
      {"em of zero", fontinfo("<key>unitsPerEm</key><real>-0.2</real>"), QStringLiteral("Integer out of range: 0 [16-16384]")},
      {"em past the head table", fontinfo("<key>unitsPerEm</key><integer>20000</integer>"),
       QStringLiteral("Integer out of range: 20000 [16-16384]")},
      {"gasp 70000",
       fontinfo("<key>openTypeGaspRangeRecords</key><array><dict><key>rangeMaxPPEM</key><integer>70000</integer>"
                "</dict></array>"),
       QStringLiteral("Integer out of range: 70000 [0-65535]")},
      {"gasp not an array", fontinfo("<key>openTypeGaspRangeRecords</key><string>x</string>"),
       QStringLiteral("Expecting an array: string - x")},
      {"style name as integer", fontinfo("<key>styleName</key><integer>5</integer>"),
       QStringLiteral("Expecting a string: integer - 5")},
      {"real major version", fontinfo("<key>versionMajor</key><real>1.0</real>"),
       QStringLiteral("Expecting an integer: real - 1.0")},
      {"angle as string", fontinfo("<key>italicAngle</key><string>x</string>"),
       QStringLiteral("Expecting an integer or real: string - x")},
      {"blue scale as string", fontinfo("<key>postscriptBlueScale</key><string>x</string>"),
       QStringLiteral("Expecting a value: string - x")},
      {"flags as string", fontinfo("<key>openTypeHeadFlags</key><string>x</string>"),
       QStringLiteral("Expecting bit numbers: string - x")},
      {"blues as string", fontinfo("<key>postscriptBlueValues</key><string>x</string>"),
       QStringLiteral("Expecting array of integers: string - x")},
      {"stems as string", fontinfo("<key>postscriptStemSnapH</key><string>x</string>"),
       QStringLiteral("Expecting array of numbers: string - x")},
      {"bad date", fontinfo("<key>openTypeHeadCreated</key><string>2020-01-01</string>"),
       QStringLiteral("'2020-01-01' is not a valid date and time")},
      {"bad number", fontinfo("<key>xHeight</key><real>5,5</real>"),
       QStringLiteral("'5,5' is not a valid floating point value")},
      {"group not an array",
       [](W& w) { w.Plain().File(QStringLiteral("groups.plist"), W::Dict(QStringLiteral("<key>g</key><string>a</string>"))); },
       QStringLiteral("Expecting an array: string")},
      {"kerning value not a dict",
       [](W& w) { w.Plain().File(QStringLiteral("kerning.plist"), W::Dict(QStringLiteral("<key>a</key><string>b</string>"))); },
       QStringLiteral("dict not found")},
      {"glyph order not an array", lib("<key>public.glyphOrder</key><string>a</string>"), QStringLiteral("array not found")},
      {"skip export not an array", lib("<key>public.skipExportGlyphs</key><dict/>"), QStringLiteral("Expecting an array: dict")},
      {"a colour of three numbers",
       lib("<key>com.github.googlei18n.ufo2ft.colorPalettes</key><array><array><array><real>1</real><real>0</real>"
           "<real>0</real></array></array></array>"),
       QStringLiteral("Expecting four numbers in a colour: array - 3")},
      {"a colour layer without its index",
       lib("<key>com.github.googlei18n.ufo2ft.colorLayers</key><dict><key>b</key><array><array><string>b</string>"
           "</array></array></dict>"),
       QStringLiteral("Expecting a glyph name and a palette index: array - 1")},
      {"bad selector", lib("<key>public.unicodeVariationSequences</key><dict><key>FE0X</key><dict/></dict>"),
       QStringLiteral("'FE0X' is not a valid hexadecimal value")},
      {"mark colour of three",
       [](W& w) {
         // The colour needs four values separated by commas. With three of them the fourth is read
         // as empty text, and that is what the message quotes.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><lib><dict><key>public.markColor</key>"
                                       "<string>1,0,0</string></dict></lib></glyph>"));
       },
       glif + QStringLiteral("'' is not a valid floating point value")},
      // One flags entry per <component>, a missing base among them.
      {"component flags short of the components",
       [](W& w) {
         // Two components stand against one flags entry, and the missing base is counted too, so
         // the entries keep their places beside the components. The lib stands before the outline
         // here and after it in the next cases, so the check has to work in either order.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><lib><dict><key>com.quillmark.editor.componentFlags"
                                       "</key><array><integer>4</integer></array></dict></lib><outline><component "
                                       "base=\"a\"/><component base=\"missing\"/></outline></glyph>"));
       },
       glif + QStringLiteral("com.quillmark.editor.componentFlags lists 1 flags for 2 components")},
      {"component flags not an array",
       [](W& w) {
         // The lib entry has to be an array even for a single component; a bare integer is not
         // accepted as a list of one.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><component base=\"a\"/></outline><lib>"
                                       "<dict><key>com.quillmark.editor.componentFlags</key><integer>4</integer></dict>"
                                       "</lib></glyph>"));
       },
       glif + QStringLiteral("com.quillmark.editor.componentFlags: expecting an array of integers: integer")},
      {"component flags of a string",
       [](W& w) {
         // The array is right and its one entry is not: the elements are checked for their type
         // one by one, and the message shows the offending text.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><component base=\"a\"/></outline><lib>"
                                       "<dict><key>com.quillmark.editor.componentFlags</key><array><string>4</string>"
                                       "</array></dict></lib></glyph>"));
       },
       glif + QStringLiteral("com.quillmark.editor.componentFlags: expecting an integer: string - 4")},
      {"component flags beyond a word",
       [](W& w) {
         // 65536 is one more than the upper end of the permitted range, which runs from -1 to
         // 65535 with both ends included.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><component base=\"a\"/></outline><lib>"
                                       "<dict><key>com.quillmark.editor.componentFlags</key><array><integer>65536"
                                       "</integer></array></dict></lib></glyph>"));
       },
       glif + QStringLiteral("com.quillmark.editor.componentFlags: flags out of range: 65536 [-1-65535]")},
      {"glif lib without dict",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\" format=\"2\"><lib/></glyph>")); },
       glif + QStringLiteral("dict not found")},
      {"glif without format",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\"/>")); },
       glif + QStringLiteral("format not found")},
      {"glif format 3",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\" format=\"3\"/>")); },
       glif + QStringLiteral("Unsupported Glyph Interchange Format: 3")},
      {"glif of another root",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<outline/>")); },
       glif + QStringLiteral("glyph not found")},
      {"unicode without hex",
       [](W& w) { w.Plain().File(QStringLiteral("glyphs/b.glif"), QStringLiteral("<glyph name=\"b\" format=\"2\"><unicode/></glyph>")); },
       glif + QStringLiteral("hex not found")},
      {"unknown point type",
       [](W& w) {
         // An unknown type stops the import instead of being taken for a line or a control point,
         // either of which would change the shape without notice.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><contour><point x=\"0\" y=\"0\" "
                                       "type=\"spline\"/></contour></outline></glyph>"));
       },
       glif + QStringLiteral("Unknown point type: spline")},
      {"unknown smooth",
       [](W& w) {
         // The same strictness for the smooth attribute: a value the importer does not know is an
         // error, not a silent "no".
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><contour><point x=\"0\" y=\"0\" "
                                       "type=\"line\" smooth=\"maybe\"/></contour></outline></glyph>"));
       },
       glif + QStringLiteral("Unknown point smooth: maybe")},
      {"no point",
       [](W& w) {
         // An element other than a point inside a contour is reported as the missing point, not
         // passed over.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><contour><pt/></contour></outline></glyph>"));
       },
       glif + QStringLiteral("point not found")},
      {"no base",
       [](W& w) {
         // A component without the base attribute is an error, unlike a base that names a glyph
         // the font lacks, which the flags case above counts as a component.
         w.Plain().File(QStringLiteral("glyphs/b.glif"),
                        QStringLiteral("<glyph name=\"b\" format=\"2\"><outline><component/></outline></glyph>"));
       },
       glif + QStringLiteral("base not found")},
      {"family class of three",
       fontinfo("<key>openTypeOS2FamilyClass</key><array><integer>1</integer><integer>2</integer><integer>3</integer>"
                "</array>"),
       QStringLiteral("Expecting 2 integers")},
      {"panose as string", fontinfo("<key>openTypeOS2Panose</key><string>x</string>"),
       QStringLiteral("Expecting array of integers: string - x")},
      {"name records not an array", fontinfo("<key>openTypeNameRecords</key><dict/>"), QStringLiteral("Expecting an array: dict - ")},
      {"name record of a negative id",
       fontinfo("<key>openTypeNameRecords</key><array><dict><key>nameID</key><integer>-2</integer></dict></array>"),
       QStringLiteral("Negative integer value not allowed: integer - -2")},
      {"vendor as integer", fontinfo("<key>openTypeOS2VendorID</key><integer>4</integer>"),
       QStringLiteral("Expecting a string: integer - 4")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The writer clears the folder again for each case, so whatever one case broke cannot reach
    // the next. Its name has to stay in step with the path built at the top of the test.
    TUfoWriter writer(QStringLiteral("bad"));
    c.Make(writer);
    // A new font per case as well, so glyphs read before an earlier failure are not there when the
    // next import starts.
    TFontContainer font;
    const QString message = ImportError(writer.Folder(), font);
    // For messages that end in the XML parser's own words only the beginning is fixed, and the
    // second condition makes sure that some reason does follow it.
    if (c.Prefix)
      EXPECT_TRUE(message.startsWith(c.Message) && message.size() > c.Message.size()) << message.toStdString();
    else
      EXPECT_EQ(message, c.Message);
    // The import leaves by an exception in all these cases, at very different points. The count
    // has to be 0 each time, so the update is ended on the way out of a failure too.
    EXPECT_EQ(font.UpdateCount(), 0u);
  }
}

// One UFO carries all the values, each chosen so that a wrong conversion would give a different
// number. The comparisons then run through one table, with the glyph properties checked after it.
TEST_F(UfoImport, ReadValues) {
  TUfoWriter writer(QStringLiteral("values"));
  writer.Plain()
      .FontInfo(QStringLiteral(
          "<key>familyName</key><string>Sans</string><key>openTypeNamePreferredFamilyName</key><string> Sans Pro\n"
          "</string><key>unitsPerEm</key><real>1000.4</real><key>ascender</key><integer>800</integer>"
          "<key>descender</key><integer>-200</integer><key>italicAngle</key><real>-12.5</real>"
          "<key>xHeight</key><real>2.5</real><key>capHeight</key><real>3.5</real>"
          "<key>openTypeOS2Panose</key><array><integer>300</integer><integer>1</integer><integer>2</integer>"
          "<integer>3</integer><integer>4</integer><integer>5</integer><integer>6</integer><integer>7</integer>"
          "<integer>8</integer><integer>9</integer></array>"
          "<key>openTypeOS2FamilyClass</key><array><integer>8</integer><integer>1</integer></array>"
          "<key>openTypeOS2VendorID</key><string>AB</string>"
          "<key>openTypeOS2UnicodeRanges</key><array><integer>0</integer><integer>33</integer>"
          "<integer>127</integer></array>"
          "<key>openTypeGaspRangeRecords</key><array><dict><key>rangeMaxPPEM</key><integer>8</integer>"
          "<key>rangeGaspBehavior</key><array><integer>0</integer><integer>33</integer></array></dict></array>"
          "<key>styleMapStyleName</key><string>bold</string>"
          "<key>openTypeOS2WinDescent</key><integer>250</integer>"
          "<key>versionMajor</key><integer>1</integer><key>versionMinor</key><integer>500</integer>"
          "<key>postscriptBlueValues</key><array><integer>-15</integer><integer>0</integer><real>500.6</real>"
          "<string>x</string><integer>515</integer></array>"
          "<key>openTypeHeadCreated</key><string>2020/01/02 03:04:05</string>"
          "<key>openTypeNameRecords</key><array><dict><key>nameID</key><integer>9</integer><key>platformID</key>"
          "<integer>3</integer><key>encodingID</key><integer>1</integer><key>languageID</key><integer>1031</integer>"
          "<key>string</key><string>Gestalter</string></dict></array>"))
      .Lib(QStringLiteral(
          "<key>public.glyphOrder</key><array><string>c</string><string>x</string><string>a</string></array>"
          "<key>public.openTypeCategories</key><dict><key>a</key><string>ligature</string><key>b</key>"
          "<string>unassigned</string></dict><key>public.skipExportGlyphs</key><array><string>b</string></array>"
          "<key>public.openTypeMeta</key><dict><key>dlng</key><array><string>Latn</string><string>Cyrl</string>"
          "</array></dict><key>public.unicodeVariationSequences</key><dict><key>FE00</key><dict><key>61</key>"
          "<string>c</string></dict></dict>"))
      .File(QStringLiteral("glyphs/b.glif"),
            QStringLiteral("<glyph name=\"b\" format=\"2\"><advance width=\"600\"/><lib><dict><key>public.markColor"
                           "</key><string>1,0,0,1</string></dict></lib></glyph>"));
  TFontContainer font;
  ASSERT_EQ(ImportError(writer.Folder(), font), QString());
  // Bit numbers run on across the fields of 32 bits: 0 is bit 0 of the first, 33 is bit 1 of the
  // second and so 2, and 127 is the top bit of the fourth, 0x80000000. The gasp behaviour takes
  // the number modulo 32, so 0 and 33 set bits 0 and 1 and give 3.
  const TGlobalMetrics& g = font.GlobalMetrics();
  const TFontMaster* master = font.FontMasters().DefaultMaster();
  // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Where no key of its own
  // is present, the ascender of 800 serves the win, typo and hhea values alike. The win descent is
  // positive in the UFO and negative in the font, so 250 is stored as -250, while the other two
  // descents take the descender as it is.
  const TVariationMetrics& m = master->Metrics();
  // The italic angle keeps its fraction, unlike the heights. The table holds integers, so the
  // angle is compared times ten, as -125.
  const TMetricsExtended& mx = master->MetricsEx();
  // The Panose digits are bytes: 300 is not refused but wraps to 300 - 256 = 44. The two numbers
  // of the family class share one word, the first in the high byte, so 8 and 1 give 8 * 256 + 1 =
  // 2049.
  TVarInstance& instance = font.GetDefaultVarInstance();
  // Sixty-four bits hold both the negative metrics and the unsigned words with their top bit set,
  // such as 0x80000000, without a change of sign.
  struct TValue {
    const char* What;
    int64_t Got, Expected;
  };
  // The revision 1.500 is 1.5 in 16.16 fixed point, hence 0x18000. The row for the creation date
  // compares two fields of the font with each other: the modification date has to equal the date
  // read. The mark colour "1,0,0,1" is red, green, blue and alpha, and becomes 0xFFFF0000 with the
  // alpha in the highest byte; it is looked up through the tag of "b", the last glyph.
  const TValue values[] = {
      {"units per em 1000.4", g.fUnitsPerEm, 1000},
      {"x-height 2.5", m.xHeight, 2},
      {"cap height 3.5", m.CapHeight, 4},
      {"italic angle -12.5, kept whole", int64_t(mx.ItalicAngle * 10), -125},
      {"win ascent", m.WinAscent, 800},
      {"typo ascender", m.TypoAscender, 800},
      {"hhea ascender", mx.Ascender, 800},
      {"win descent 250 negated", m.WinDescent, -250},
      {"typo descender", m.TypoDescender, -200},
      {"hhea descender", mx.Descender, -200},
      {"typo gap", m.TypoLineGap, 0},
      {"hhea gap", mx.LineGap, 0},
      {"panose 300", instance.Panose.FamilyType, 44},
      {"panose last", instance.Panose.XHeight, 9},
      {"family class", instance.FamilyClass, 2049},
      {"unicode range 1", g.fUnicodeRange1, 1},
      {"unicode range 2", g.fUnicodeRange2, 2},
      {"unicode range 4", g.fUnicodeRange4, int64_t(0x80000000u)},
      {"gasp behaviour [0, 33]", font.GaspRanges().Get(0)->RangeGaspBehavior, 3},
      {"revision", g.fFontRevision.Value(), 0x18000},
      {"created", g.fCreated, g.fModified},
      {"tag colour", font.Tags().TagColor(font.Items(2)->TagObject().TagIndex()), int64_t(0xFFFF0000u)},
      {"sequence", font.UniVarSequences().Count(), 1},
  };
  for (const TValue& v : values) EXPECT_EQ(v.Got, v.Expected) << v.What;
  // The preferred family name goes before the plain one, and the blank in front and the line break
  // behind it are trimmed.
  EXPECT_EQ(g.fFontName.DefaultName(), QStringLiteral("Sans Pro"));
  // The two letters are filled up with blanks to the four bytes of a tag.
  EXPECT_EQ(QByteArray(g.fVendID.Data(), g.fVendID.Length()), QByteArray("AB  "));
  // The style map's lower-case "bold" becomes the subfamily name with a capital.
  EXPECT_EQ(instance.NameFontSubfamily.DefaultName(), QStringLiteral("Bold"));
  // The name record reaches the designer field under the language it states, not as the default
  // name.
  EXPECT_EQ(g.fNameDesigner.NameByLanguage(1031), QStringLiteral("Gestalter"));
  // The tags in the array are joined with a comma and a blank into the one string the font keeps.
  EXPECT_EQ(g.fDataDlng, QStringLiteral("Latn, Cyrl"));
  QStringList names;
  for (int i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
  // The glyph order lists c, x and a. There is no glyph "x", so it leaves no gap, and "b", which
  // is not listed, goes to the end.
  EXPECT_EQ(names, (QStringList{"c", "a", "b"}));
  // The category from the lib sets the type of "a". The indexes used from here on follow the new
  // order: 0 is "c", 1 is "a" and 2 is "b".
  EXPECT_EQ(font.Items(1)->OTType(), TGlyphOpenTypeType::gotLigature);
  // A glyph listed to be left out of the export is still imported, with the option that keeps it
  // out. The next line checks that an unlisted glyph does not get it.
  EXPECT_TRUE(font.Items(2)->ExportOptions().Contains(TGlyphExportOption::eoNone));
  EXPECT_FALSE(font.Items(0)->ExportOptions().Contains(TGlyphExportOption::eoNone));
  EXPECT_EQ(font.Items(2)->Layers().DefaultMaster()->Metrics().IntValueAW(), 600);
}

// The style flags a UFO states: openTypeOS2Selection's bits, bit 7 as the
// typo-metrics flag, and the style map's italic, bold and regular bits with
// head's macStyle; without the selection key the export derives them.
TEST_F(UfoImport, StyleFlagsFromTheSelectionAndTheStyleMap) {
  // Info holds the font info entries of the case and the other fields the state expected after the
  // import. TypoMetrics stands apart because bit 7 of the key goes there and not into Selection.
  struct TCase {
    const char* Name;
    const char* Info;
    bool Stated;
    int32_t Selection;
    uint16_t MacStyle;
    bool TypoMetrics;
  };
  // Bits 7 and 8 with "bold italic" give 0x100 for bit 8, 0x20 for bold and 0x01 for italic,
  // together 0x121, while bit 7 sets the flag instead. Bits 0, 5 and 6 belong to the style map, so
  // with "italic" the third row keeps 0x200 of bit 9 and adds 0x01. In head's style, bold counts 1
  // and italic 2.
  const TCase cases[] = {
      {"bold italic with WWS and typo metrics",
       "<key>openTypeOS2Selection</key><array><integer>7</integer><integer>8</integer></array>"
       "<key>styleMapStyleName</key><string>bold italic</string>",
       true, 0x121, 3, true},
      {"regular with nothing else", "<key>openTypeOS2Selection</key><array/>", true, 0x40, 0, false},
      {"italic, bits 0, 5 and 6 of the key left out",
       "<key>openTypeOS2Selection</key><array><integer>0</integer><integer>5</integer><integer>6</integer>"
       "<integer>9</integer></array><key>styleMapStyleName</key><string>italic</string>",
       true, 0x201, 2, false},
      // Without the key the style map still gives its bits, and typo
      // metrics and WWS stay off, as ufo2ft builds fsSelection.
      {"no selection key", "<key>styleMapStyleName</key><string>bold</string>", true, 0x20, 1, false},
      {"no style map: from the style name", "<key>styleName</key><string>Bold Italic</string>", true, 0x21, 3, false},
      {"no style map, another style", "<key>styleName</key><string>Book</string>", true, 0x40, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUfoWriter writer(QStringLiteral("style-flags"));
    writer.Plain().FontInfo(QLatin1String(c.Info));
    TFontContainer font;
    // The flag is set before the import, so the rows that expect false show that the import clears
    // it and does not just leave a default alone.
    font.GlobalMetrics().fUseTypoMetrics = true;
    ASSERT_EQ(ImportError(writer.Folder(), font), QString());
    const TVarInstance& instance = font.GetDefaultVarInstance();
    EXPECT_EQ(instance.StyleFlagsStated, c.Stated);
    EXPECT_EQ(instance.Selection, c.Selection);
    EXPECT_EQ(instance.MacStyle, c.MacStyle);
    EXPECT_EQ(font.GlobalMetrics().fUseTypoMetrics, c.TypoMetrics);
  }
}

// The minor version counts as digits after the point, filled up to three: 5 stands for .005, and
// 0.005 * 65536 = 327.68 rounds to 328. Longer numbers keep their own digits and are rounded to
// thousandths first: 32768 is .32768, then .328, and gives 21496, while 1005 is .1005, then .100,
// and gives 6554.
TEST_F(UfoImport, VersionMinorIsADecimalFraction) {
  struct TCase {
    int32_t Major, Minor;
    int16_t ExpectedMajor;
    uint16_t ExpectedMinor;
  };
  for (const TCase& c : {TCase{2, 5, 2, 328}, TCase{1, 500, 1, 0x8000}, TCase{1, 0, 1, 0}, TCase{1, 999, 1, 65470},
                         TCase{1, 32768, 1, 21496}, TCase{1, 99999, 2, 0}, TCase{3, 1005, 3, 6554}}) {
    // Rounding can carry into the major number: 1 and 99999 make 1.99999, which rounds to 2.000,
    // so the result is major 2 and minor 0, not a fraction that overflows its 16 bits.
    const TFixedRec revision = UFOFontRevision(c.Major, c.Minor);
    EXPECT_EQ(revision.Major, c.ExpectedMajor) << c.Minor;
    EXPECT_EQ(revision.Minor, c.ExpectedMinor) << c.Minor;
  }
}

// Every case uses the same three glyphs, with an anchor on "a" and its mark counterpart on "c", so
// the mark lookups are expected unless a feature file claims that feature. What varies is the
// groups, the kerning and the features.
TEST_F(UfoImport, KerningGroupsAndFeatures) {
  struct TCase {
    const char* Name;
    const char* Groups;
    const char* Kerning;
    const char* Features;
    // The pairs in the sorted order that KerningOf returns, by first name, then second name, then
    // value.
    std::vector<TUfoKernPair> Expected;
    // The classes made from the groups, in the order of the font's class list, which is not sorted
    // by the test.
    QStringList Classes;
    bool MarkLookups = true;  // from the anchors of "a" and "c"
  };
  // 12.5 and 13.5 round to the even 12 and 14. Names without a glyph or group are dropped, and the
  // pairs under the unknown "missing" are not even read, since the string there would be an error
  // as a number. A group whose members are all absent still makes a class but no pair. With a kern
  // feature in the file neither pairs nor classes come from the plists.
  const TCase cases[] = {
      {"rounding and subtables",
       "<key>public.kern1.O</key><array><string>a</string><string>x</string></array>"
       "<key>public.kern2.O</key><array><string>b</string></array>",
       "<key>public.kern1.O</key><dict><key>public.kern2.O</key><real>12.5</real><key>c</key><real>13.5</real>"
       "<key>nothing</key><integer>5</integer></dict><key>a</key><dict><key>b</key><integer>-7</integer></dict>"
       "<key>missing</key><dict><key>b</key><string>never read</string></dict>",
       nullptr,
       {{"a", "b", -7}, {"kern1.O", "c", 14}, {"kern1.O", "kern2.O", 12}},
       {"kern1.O", "kern2.O"}},
      // "x" exists: "public.x" keeps its prefix, so no two classes share a name.
      {"prefix collisions", "<key>x</key><array><string>a</string></array><key>public.x</key><array><string>b</string></array>",
       "<key>x</key><dict><key>public.x</key><integer>3</integer></dict>", nullptr, {{"x", "public.x", 3}},
       {"x", "public.x"}},
      {"an empty group kerns nothing", "<key>public.kern1.E</key><array><string>none</string></array>",
       "<key>public.kern1.E</key><dict><key>a</key><integer>3</integer></dict>", nullptr, {}, {"kern1.E"}},
      {"a kern feature wins", "<key>g</key><array><string>a</string></array>",
       "<key>a</key><dict><key>b</key><integer>3</integer></dict>",
       "languagesystem DFLT dflt;\nfeature kern { sub a by b; } kern;\n", {}, {}},
      // A mark feature of the file: no mark or cursive lookups from the anchors.
      {"a mark feature wins", "", "<key>a</key><dict><key>b</key><integer>3</integer></dict>",
       "languagesystem DFLT dflt;\nfeature mark { sub a by c; } mark;\n", {{"a", "b", 3}}, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUfoWriter writer(QStringLiteral("kern"));
    writer.Plain()
        .File(QStringLiteral("groups.plist"), TUfoWriter::Dict(QString::fromUtf8(c.Groups)))
        .File(QStringLiteral("kerning.plist"), TUfoWriter::Dict(QString::fromUtf8(c.Kerning)));
    // Without feature text no features.fea is written at all, so these cases also cover a UFO that
    // has no such file.
    if (c.Features) writer.File(QStringLiteral("features.fea"), QString::fromUtf8(c.Features));
    // "a" becomes a Latin letter with the anchor "top". The version written here has no outline,
    // which shows that the positioning needs the anchor and the code point alone.
    writer.File(QStringLiteral("glyphs/a.glif"),
                QStringLiteral("<glyph name=\"a\" format=\"2\"><unicode hex=\"0061\"/><anchor x=\"250\" y=\"500\" "
                               "name=\"top\"/></glyph>"));
    // "c" turns into the combining acute, U+0301, with the anchor "_top". The underscore marks the
    // side that attaches, and the two together give the lookup "latn_mark_top".
    writer.File(QStringLiteral("glyphs/c.glif"),
                QStringLiteral("<glyph name=\"c\" format=\"2\"><unicode hex=\"0301\"/><anchor x=\"0\" y=\"500\" "
                               "name=\"_top\"/></glyph>"));
    TFontContainer font;
    TUFOImporter importer(&font, writer.Folder());
    importer.Import(false, false);
    EXPECT_EQ(KerningOf(font), c.Expected);
    QStringList classes;
    TGlyphClassList& list = font.FeatureSet().GlyphClasses();
    // The list also holds classes from other sources and those made for the anchors, whose names
    // start with "latn_". Both are left out, so what remains is the groups.
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.Items(i)->Source() == TGlyphClassSource::gcsFont && !list.Items(i)->Name().startsWith(QLatin1String("latn_")))
        classes << list.Items(i)->Name();
    EXPECT_EQ(classes, c.Classes);
    // The presence of the lookup is compared with the flag, so the case with its own mark feature
    // fails if lookups from the anchors are made beside it.
    EXPECT_EQ(font.FeatureSet().Lookups().FindByName(QStringLiteral("latn_mark_top")) != nullptr, c.MarkLookups);
  }
}

// A ligature's components are those its numbered anchors give, as ufo2ft
// counts them, whatever its carets say; carets alone give one more than
// themselves.
TEST_F(UfoImport, ALigaturesAnchorsGiveItsComponentsBeforeItsCarets) {
  TUfoWriter writer(QStringLiteral("ligcount"));
  writer.Plain();
  // The glyph has two numbered anchors and two carets. The counts they would give differ, 2 and 3,
  // so the result shows which of them was used.
  writer.File(QStringLiteral("glyphs/a.glif"),
              QStringLiteral("<glyph name=\"a\" format=\"2\"><unicode hex=\"0061\"/>"
                             "<anchor x=\"100\" y=\"500\" name=\"top_1\"/><anchor x=\"300\" y=\"500\" name=\"top_2\"/>"
                             "<anchor x=\"150\" y=\"0\" name=\"caret_1\"/><anchor x=\"250\" y=\"0\" name=\"caret_2\"/>"
                             "</glyph>"));
  writer.File(QStringLiteral("glyphs/b.glif"),
              QStringLiteral("<glyph name=\"b\" format=\"2\"><unicode hex=\"0062\"/>"
                             "<anchor x=\"150\" y=\"0\" name=\"caret_1\"/><anchor x=\"250\" y=\"0\" name=\"caret_2\"/>"
                             "</glyph>"));
  TFontContainer font;
  TUFOImporter(&font, writer.Folder()).Import(false, false);
  TGlyphContainer* anchored = nullptr;
  TGlyphContainer* careted = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("a"), anchored));
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("b"), careted));
  // The anchors top_1 and top_2 make two components. In "b" the two carets divide the glyph into
  // three parts, so three components are expected there.
  EXPECT_EQ(anchored->LigaCompCount(), 2);
  EXPECT_EQ(careted->LigaCompCount(), 3);
}

// A UFO without .notdef exports one drawn as the missing glyph: a frame of
// two contours three quarters of the cap height wide (the cap height below
// a quarter em: 0.7 em), an eightieth of it thick, rounded, times ten, the
// side bearings that thick. The UFO's own first glyph follows it.
TEST_F(UfoImport, ANotdefTheExportMakesIsDrawnFromTheCapHeight) {
  // For a cap height of 700 the width is 700 * 3 / 4 = 525, and 700 / 80 = 8.75 rounds to 9, times
  // ten 90. A cap height of 200 is below 1000 / 4, so 700 is used and the row repeats the first.
  // For 800 the figures are 600 and 10 * 10 = 100.
  const struct {
    int CapHeight, Width, Height, Thickness;
  } cases[] = {{700, 525, 700, 90}, {200, 525, 700, 90}, {800, 600, 800, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CapHeight);
    TUfoWriter writer(QStringLiteral("nonotdef"));
    writer.Plain().FontInfo(
        QStringLiteral("<key>unitsPerEm</key><integer>1000</integer><key>capHeight</key><integer>%1</integer>")
            .arg(c.CapHeight));
    TFontContainer font;
    TUFOImporter(&font, writer.Folder()).Import(false, false);
    EXPECT_TRUE(font.SourceFacts().FromSource);
    TCustomTTFExportOptions options;
    // The names have to be written into the font, because the check below reads the glyphs back by
    // name.
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    const QString path = qmtest::TestOutputPath(QStringLiteral("nonotdef.ttf"));
    TOpenTypeExporter(font, options).ExportToFile(path);
    TFontContainer back;
    TOpenTypeImporter importer(back);
    // Keeps the reader from changing the names it finds, so the list shows what the export wrote.
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(path);
    QStringList names;
    for (TGlyphContainer* glyph : back) names << glyph->Name();
    // The made glyph takes index 0 and the three others keep their order behind it, so glyph
    // indexes in the file are one higher than in the document.
    EXPECT_EQ(names, (QStringList{".notdef", "a", "b", "c"}));
    TGlyphLayerMaster& notdef = *back.Items(0)->Layers().DefaultMaster();
    EXPECT_EQ(notdef.Outline().NumberOfContours(), 2);
    const TDoubleRect box = notdef.Outline().BoundingBox();
    // The y axis points up, so the rectangle's Top holds the lowest y, 0 here, and Bottom the
    // height. For a cap height of 700 the frame runs from 90 to 90 + 525 = 615 across and from 0
    // to 700 upwards.
    EXPECT_EQ((std::vector<double>{box.Left, box.Top, box.Right, box.Bottom}),
              (std::vector<double>{double(c.Thickness), 0, double(c.Thickness + c.Width), double(c.Height)}));
    // The advance is the frame with a bearing of its thickness on both sides: 525 + 2 * 90 = 705
    // in the first row.
    EXPECT_EQ(notdef.Metrics().IntValueAW(), c.Width + 2 * c.Thickness);
  }
}

// A message at a file that features.fea includes gives that file's name
// with its line and column; features.fea's own keep their name in front.
TEST_F(UfoImport, AFeatureMessageNamesTheFileItsLineIsIn) {
  TUfoWriter writer(QStringLiteral("includedfea"));
  writer.Plain().File(QStringLiteral("features.fea"), QStringLiteral("lookup UNUSED { sub a by b; } UNUSED;\n"
                                                                     "include(kern.fea);\n"));
  // The second call to Plain writes its own files again and leaves features.fea as it is. The
  // included file begins with an empty line, so its lines cannot be mistaken for those of the
  // outer file.
  writer.Plain().File(QStringLiteral("kern.fea"), QStringLiteral("\nfeature kern {\n  pos a nosuch 10;\n} kern;\n"));
  TFontContainer font;
  TUFOImporter importer(&font, writer.Folder());
  importer.Import(false, false);
  const QString warnings = importer.Warnings().join(QLatin1Char('\n'));
  // Checked in the joined text of all the warnings, so neither their number nor their order
  // matters.
  EXPECT_TRUE(warnings.contains(QStringLiteral("features.fea (1: 1): Unreferenced lookup \"UNUSED\"")))
      << warnings.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("kern.fea (3: 9): Glyph \"nosuch\" not found\n"))) << warnings.toStdString();
}

TEST_F(UfoImport, AFailedFeatureFileWarnsAndLeavesTheFeatureSet) {
  TUfoWriter writer(QStringLiteral("badfea"));
  writer.Plain().File(QStringLiteral("features.fea"), QStringLiteral("feature liga {\n  sub a b by ;\n} liga;\n"));
  TFontContainer font;
  TUFOImporter importer(&font, writer.Folder());
  importer.Import(false, false);
  // A feature file that fails is dropped as a whole; no half-compiled feature stays behind. The
  // glyphs do not depend on it, and the next line checks that all three are there.
  EXPECT_EQ(font.FeatureSet().Features().Count(), 0);
  EXPECT_EQ(font.Count(), 3);
  const QString warnings = importer.Warnings().join(QLatin1Char('\n'));
  EXPECT_TRUE(warnings.contains(QStringLiteral("features.fea (2: "))) << warnings.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("features.fea was not compiled"))) << warnings.toStdString();

  // Opened through the font manager, the font opens and the messages are shown once.
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  ASSERT_TRUE(manager.LoadFontFromFileEx(writer.Folder()).IsSuccess());
  EXPECT_EQ(manager.FontContainer().Count(), 3);
  // Takes the entries for messages shown out of everything the recorder noted. Exactly one is
  // expected: the warnings are gathered into a single message that names the UFO and lists them
  // below.
  const QStringList shown = ui.Log.filter(QStringLiteral("message: "));
  ASSERT_EQ(shown.size(), 1) << ui.Log.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("message: ") + writer.Folder() + QStringLiteral(" was opened with warnings:\n"
                                                                                                  "features.fea (2: ")))
      << shown[0].toStdString();
}

TEST_F(UfoImport, TheThreadEndsAbortedWithTheBracketClosed) {
  TUfoWriter writer(QStringLiteral("abort"));
  writer.Plain();
  qmtest::TRecordingUIService ui;
  // The import is stopped at its first, third and fifth question whether to go on, which are
  // different points of the work. Even this small UFO has to ask at least five times, or the last
  // case would end as a success.
  for (int at : {1, 3, 5}) {
    SCOPED_TRACE(at);
    TFontContainer font;
    TUFOImporterThread thread(&font, writer.Folder());
    // Atomic because the question may be asked on the import's own thread while this one waits for
    // the result.
    std::atomic<int> asked{0};
    // Answers yes from the chosen question on and keeps answering so, so a later check cannot
    // resume an import that was told to stop.
    thread.OnCheckAbortEx = [&](TObjectEx*, bool& aAbort) { aAbort = ++asked >= at; };
    const TActionStatus status = ui.RunWithProgress(thread, QStringLiteral("Loading UFO"));
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    // A cancelled import has to end the update it began just like a finished or a failed one; a
    // font left updating would not tell its listeners about later changes.
    EXPECT_EQ(font.UpdateCount(), 0u);
    EXPECT_FALSE(font.IsUpdating());
  }
}

TEST_F(UfoImport, TheFontManagerOpensAUfo) {
  qmtest::TRecordingUIService ui;
  struct TCase {
    const char* Folder;
    int OutlineFormat;
  };
  for (const TCase& c : {TCase{"NotoSans.ufo", 0}, TCase{"Cantarell.ufo", 1}}) {
    SCOPED_TRACE(c.Folder);
    // The reference has the name of the UFO with another extension, and the glyph count below
    // comes from it.
    const QJsonObject oracle =
        ReadJson(fFolder + QLatin1Char('/') + QString::fromLatin1(c.Folder).replace(QStringLiteral(".ufo"), QStringLiteral(".json")));
    TTrueTypeFontManager manager;
    manager.SetUIService(&ui);
    const TActionStatus status = manager.LoadFontFromFileEx(fFolder + QLatin1Char('/') + QLatin1String(c.Folder));
    ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
    EXPECT_EQ(manager.FontContainer().Count(), oracle.value(QStringLiteral("glyphs")).toArray().size());
    // Opening the UFO sets the outline format for the exports, in the sections for TTF and WOFF
    // alike. The default of 0 is what a missing key reads as, so it is the font that expects 1
    // which shows that the value was written.
    EXPECT_EQ(manager.Project().ExportSettings().ReadInteger(QStringLiteral("options.ttf"), QStringLiteral("outlinefmt"), 0),
              c.OutlineFormat);
    EXPECT_EQ(manager.Project().ExportSettings().ReadInteger(QStringLiteral("options.woff"), QStringLiteral("outlinefmt"), 0),
              c.OutlineFormat);
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(manager.FontContainer().GlyphByCodepoint(0x41, glyph));
    // The letter A has to have an outline, so the manager hands over a font with its shapes and
    // not just a list of glyph names.
    EXPECT_FALSE(glyph->Layers().DefaultMaster()->Outline().IsEmpty());
  }
}

// A UFO whose font info has no subscript and superscript sizes opens with
// "Update additional metrics on export" ticked, so its export works them out
// (with the strikeout) instead of writing zeros; one that has them keeps its
// own. The exported OS/2 fields as fontTools reads them.
TEST_F(UfoImport, AUfoWithoutScriptSizesExportsWorkedOutAdditionalMetrics) {
  const QString python = QStringLiteral("/usr/bin/python3");
  // Prints eight numbers on one line: size and offset of the subscript, the same of the
  // superscript, then size and position of the strikeout. The expected strings in the table follow
  // this order.
  const QString read = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\no = TTFont(sys.argv[1])['OS/2']\n"
      "print(o.ySubscriptXSize, o.ySubscriptYSize, o.ySubscriptYOffset, o.ySuperscriptXSize, o.ySuperscriptYSize,"
      " o.ySuperscriptYOffset, o.yStrikeoutSize, o.yStrikeoutPosition)\n");
  struct TCase {
    const char* Name;
    const char* Sizes;  // the font info's own entries
    bool Ticked;
    const char* Exported;
  };
  // Of an em of 1000 the sizes worked out are 700 and 650, with offsets of 150 and 450. In the
  // second row the sizes of 0 count as not stated, but the offset of 99 beside them is a real
  // value and replaces the 150. The third row states all eight and gets them back unchanged.
  const TCase cases[] = {
      {"noscriptsizes", "", true, "700 650 150 700 650 450 50 250"},
      // Sizes of 0 are worked out all the same; the offset stated beside them stays.
      {"zeroscriptsizes",
       "<key>openTypeOS2SubscriptXSize</key><integer>0</integer>"
       "<key>openTypeOS2SuperscriptXSize</key><integer>0</integer>"
       "<key>openTypeOS2SubscriptYOffset</key><integer>99</integer>",
       true, "700 650 99 700 650 450 50 250"},
      {"scriptsizes",
       "<key>openTypeOS2SubscriptXSize</key><integer>600</integer>"
       "<key>openTypeOS2SubscriptYSize</key><integer>550</integer>"
       "<key>openTypeOS2SubscriptYOffset</key><integer>75</integer>"
       "<key>openTypeOS2SuperscriptXSize</key><integer>610</integer>"
       "<key>openTypeOS2SuperscriptYSize</key><integer>560</integer>"
       "<key>openTypeOS2SuperscriptYOffset</key><integer>350</integer>"
       "<key>openTypeOS2StrikeoutSize</key><integer>40</integer>"
       "<key>openTypeOS2StrikeoutPosition</key><integer>300</integer>",
       false, "600 550 75 610 560 350 40 300"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUfoWriter writer(QString::fromLatin1(c.Name));
    // The same em, x-height, ascender and descender for every case, so a difference in the
    // exported numbers comes from the entries the case adds.
    writer.Plain().FontInfo(QStringLiteral("<key>familyName</key><string>Scripts</string>"
                                           "<key>unitsPerEm</key><integer>1000</integer>"
                                           "<key>xHeight</key><integer>500</integer>"
                                           "<key>ascender</key><integer>800</integer>"
                                           "<key>descender</key><integer>-200</integer>") +
                            QString::fromLatin1(c.Sizes));
    qmtest::TRecordingUIService ui;
    TTrueTypeFontManager manager;
    manager.SetUIService(&ui);
    ASSERT_TRUE(manager.LoadFontFromFileEx(writer.Folder()).IsSuccess());
    const TMemIniFileEx& settings = manager.Project().ExportSettings();
    EXPECT_EQ(settings.ReadBool(QStringLiteral("options"), QStringLiteral("autometrics"), false), c.Ticked);
    // The option that opening the UFO ticks belongs to the opened state. It must not count as a
    // change of the user's, or the program would ask to save a font nobody has edited.
    EXPECT_FALSE(manager.Project().IsDirty());
    const QString path = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral(".ttf"));
    // The options are read from the project's settings, so the tick made on opening reaches the
    // export the way it does in the program. Options built directly would not carry it.
    TIniFileTTFExportOptions options(settings, QStringLiteral("options.ttf"));
    TOpenTypeExporter(manager.FontContainer(), options).ExportToFile(path);
    QString output;
    ASSERT_EQ(qmtest::RunProgram(python, {QStringLiteral("-c"), read, path}, &output), 0) << output.toStdString();
    // The line break that Python's print adds is trimmed before the comparison.
    EXPECT_EQ(output.trimmed(), QString::fromLatin1(c.Exported));
  }
}

TEST_F(UfoImport, FileKindsAndReorderingFromAPlist) {
  struct TName {
    const char* Name;
    bool Glyphs, Plist, DesignSpace;
  };
  // The kind is told by the end of the name, without regard to case. The dot is needed, so "plist"
  // alone is not a plist file, nor is a name with another extension behind it, and a shortened
  // "designspac" does not match.
  for (const TName& n : {TName{"A.GLYPHS", true, false, false}, TName{"a.Plist", false, true, false},
                         TName{"x.DesignSpace", false, false, true}, TName{"a.plist.bak", false, false, false},
                         TName{"plist", false, false, false}, TName{"d/x.designspac", false, false, false}}) {
    SCOPED_TRACE(n.Name);
    EXPECT_EQ(IsGlyphsFileName(QLatin1String(n.Name)), n.Glyphs);
    EXPECT_EQ(IsPlistFileName(QLatin1String(n.Name)), n.Plist);
    EXPECT_EQ(IsDesignSpaceFileName(QLatin1String(n.Name)), n.DesignSpace);
  }

  TUfoWriter writer(QStringLiteral("order"));
  writer.Plain();
  struct TCase {
    const char* Name;
    QString File;
    QStringList Order;
    QString Message;
  };
  // All the cases write to this one file, each replacing the text of the last. In spite of its
  // name the file exists whenever the reordering runs.
  const QString missing = writer.Folder() + QStringLiteral("/none.plist");
  // The text "<plist" is six characters long and ends there, hence column 6. Both failing rows
  // expect the order a, b, c: a file that cannot be read leaves the glyphs where they were.
  const TCase cases[] = {
      {"listed first", TUfoWriter::Dict(QStringLiteral("<key>public.glyphOrder</key><array><string>c</string>"
                                                         "<string>a</string><string>c</string><string>b</string>"
                                                         "</array><key>public.skipExportGlyphs</key><array>"
                                                         "<string>a</string></array>")),
       {"a", "c", "b"}, QString()},
      {"no order", TUfoWriter::Dict(QStringLiteral("<key>other</key><string>x</string>")), {"a", "b", "c"}, QString()},
      {"not XML", QStringLiteral("<plist"), {"a", "b", "c"}, QStringLiteral("Failed to open file ") + missing + QStringLiteral(": line 1, column 6: Premature end of document.")},
      {"no dict", TUfoWriter::Plist(QString()), {"a", "b", "c"}, QStringLiteral("dict not found")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    // A fresh import per case, so each reordering starts from a, b, c and not from what the last
    // one left.
    TUFOImporter(&font, writer.Folder()).Import(false, false);
    writer.File(QStringLiteral("none.plist"), c.File);
    QString message;
    try {
      // The importer is given the path of a plist here and not of a UFO folder; this call reads
      // the one file and imports nothing.
      TUFOImporter(&font, missing).ReorderGlyphsFromFile();
    } catch (const std::exception&) {
      message = DescribeException(std::current_exception()).Message;
    }
    EXPECT_EQ(message, c.Message);
    QStringList names;
    for (int i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
    // A name listed twice takes its last place: "c" follows "a".
    EXPECT_EQ(names, c.Order);
    // The reordering reads the glyph order alone.
    for (TGlyphContainer* glyph : font) EXPECT_FALSE(glyph->ExportOptions().Contains(TGlyphExportOption::eoNone));
  }
}

// The imported font exported and shaped by HarfBuzz: the UFO's kerning and
// the mark attachment from its anchors, against the numbers ufoLib2 read.
TEST_F(UfoImport, TheImportedFontShapesWithItsKerningAndMarks) {
  // Both programs are looked up on the machine, and the test is skipped without them, unlike the
  // fixtures, whose absence is a failure.
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  const QString shaper = qmtest::InstalledTool(QStringLiteral("hb-shape"));
  if (ots.isEmpty() || shaper.isEmpty()) GTEST_SKIP() << "ots-sanitize or hb-shape is missing";
  for (const char* name : {"NotoSans", "Cantarell"}) {
    SCOPED_TRACE(name);
    const QJsonObject oracle = ReadJson(fFolder + QStringLiteral("/%1.json").arg(QLatin1String(name)));
    // Indexed by name, since the shaper's answers are turned into glyph names before widths and
    // anchors are looked up.
    std::map<QString, QJsonObject> glyphs;
    for (const QJsonValue& g : oracle.value(QStringLiteral("glyphs")).toArray())
      glyphs[g.toObject().value(QStringLiteral("name")).toString()] = g.toObject();
    TFontContainer font;
    TUFOImporter(&font, fFolder + QStringLiteral("/%1.ufo").arg(QLatin1String(name))).Import(false, false);
    TCustomTTFExportOptions options;
    const QString path = qmtest::TestOutputPath(QStringLiteral("%1-from-ufo.ttf").arg(QLatin1String(name)));
    TOpenTypeExporter(font, options).ExportToFile(path);
    QString output;
    // The sanitizer checks the structure of the exported file first; positions read from a font it
    // rejects would say little.
    ASSERT_EQ(qmtest::RunProgram(ots, {path}, &output), 0) << output.toStdString();

    // "name=cluster@dx,dy+advance" per glyph.
    const auto shape = [&](const QString& aText) {
      QString result;
      qmtest::RunProgram(shaper, {QStringLiteral("--no-clusters"), path, aText}, &result);
      std::vector<std::tuple<QString, int, int, int>> out;
      // An item such as "acute@-250,10+0" gives the name, the two offsets and the advance. The
      // shaper writes the part from "@" when an offset is not zero; without it the captures are
      // empty and read as 0, which is the offset meant.
      static const QRegularExpression item(QStringLiteral("([^|\\[\\]=@+]+)(?:@(-?\\d+),(-?\\d+))?\\+(-?\\d+)"));
      for (auto it = item.globalMatch(result); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Without glyph names in the font HarfBuzz names glyph ids; the export keeps the document's order.
        QString glyph = m.captured(1);
        // "gid36" stands for glyph index 36. The number after the three letters is an index into
        // the font, which works as long as the export neither drops nor moves a glyph before it.
        if (glyph.startsWith(QLatin1String("gid"))) glyph = font.Items(glyph.mid(3).toInt())->Name();
        out.emplace_back(glyph, m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
      }
      return out;
    };
    // Each anchor in the reference is an array of name, x and y, so index 1 asks for x and 2 for
    // y. A missing anchor is reported as a failure and gives 0, since the helper has to return a
    // number and cannot end the test itself.
    const auto anchor = [&](const QString& aGlyph, const char* aAnchor, int aIndex) {
      for (const QJsonValue& a : glyphs[aGlyph].value(QStringLiteral("anchors")).toArray())
        if (a.toArray()[0].toString() == QLatin1String(aAnchor)) return int(std::lround(a.toArray()[aIndex].toDouble()));
      ADD_FAILURE() << aGlyph.toStdString() << " has no " << aAnchor;
      return 0;
    };
    const auto width = [&](const QString& aGlyph) { return glyphs[aGlyph].value(QStringLiteral("width")).toInt(); };

    const auto kerned = shape(QStringLiteral("AV"));
    ASSERT_EQ(kerned.size(), 2u);
    // Kerning shows as a shorter advance of the first glyph: its width in the UFO less the 62
    // units of the pair.
    EXPECT_EQ(std::get<3>(kerned[0]), width(QStringLiteral("A")) - 62);
    const auto classKerned = shape(QStringLiteral("Ta"));
    ASSERT_EQ(classKerned.size(), 2u);
    // The name comes from the shaped result and not from the letter in the text, so the width
    // belongs to the glyph that was really placed.
    EXPECT_EQ(std::get<3>(classKerned[0]), width(std::get<0>(classKerned[0])) - 74);

    // A letter without a precomposed accented form, so the mark stays a glyph of its own.
    const auto marked = shape(QString::fromUtf16(u"x\u0301"));
    ASSERT_EQ(marked.size(), 2u);
    const QString base = std::get<0>(marked[0]), mark = std::get<0>(marked[1]);
    // The mark is drawn after the pen has moved on by the base's width, so its offset has to take
    // that back. With a base anchor at 250, a mark anchor at 0 and a width of 500 it would be 250
    // - 0 - 500 = -250.
    EXPECT_EQ(std::get<1>(marked[1]), anchor(base, "top", 1) - anchor(mark, "_top", 1) - width(base))
        << base.toStdString() << " " << mark.toStdString();
    // The pen does not move vertically in a horizontal line, so the y offset is the difference of
    // the two anchors alone.
    EXPECT_EQ(std::get<2>(marked[1]), anchor(base, "top", 2) - anchor(mark, "_top", 2));
  }
}

// A vendor id is always four bytes: shorter text is filled up with blanks, longer text is cut
// after the fourth character, and an empty string gives four blanks. None of these is an error.
TEST_F(UfoImport, VendorIdsAreFourCharacters) {
  struct TCase {
    const char* Vendor;
    QByteArray Expected;
  };
  // Strings are read trimmed, so leading blanks go too.
  for (const TCase& c : {TCase{"AB", "AB  "}, TCase{"ABCDE", "ABCD"}, TCase{"", "    "}, TCase{"  XY", "XY  "}}) {
    SCOPED_TRACE(c.Vendor);
    TUfoWriter writer(QStringLiteral("vendor"));
    writer.Plain().FontInfo(QStringLiteral("<key>openTypeOS2VendorID</key><string>%1</string>").arg(QLatin1String(c.Vendor)));
    TFontContainer font;
    ASSERT_EQ(ImportError(writer.Folder(), font), QString());
    const TTag& tag = font.GlobalMetrics().fVendID;
    EXPECT_EQ(QByteArray(tag.Data(), tag.Length()), c.Expected);
  }
}

namespace {

// Unused glyphs kept in (or left out of) the exports of one block.
class TUnusedGlyphsKept {
 public:
  // The setting says what to exclude and the argument what to keep, hence the negation. It applies
  // to the whole program while the object lives, so the object is put in a block around the one
  // export it is meant for.
  explicit TUnusedGlyphsKept(bool aKept) { AppSettings().FontExportExcludeUnusedGlyphs = !aKept; }
  // Puts the former value back when the block ends, also when the export leaves it by an
  // exception, so the next case does not inherit the change.
  ~TUnusedGlyphsKept() { AppSettings().FontExportExcludeUnusedGlyphs = fExclude; }
  // A copy would restore the setting a second time at a moment of its own, so copying is ruled
  // out.
  TUnusedGlyphsKept(const TUnusedGlyphsKept&) = delete;
  TUnusedGlyphsKept& operator=(const TUnusedGlyphsKept&) = delete;

 private:
  // Read by the member initializer, which runs before the constructor's body changes the setting.
  // Assigned after that line in the body, it would hold the new value and restore nothing.
  const bool fExclude = AppSettings().FontExportExcludeUnusedGlyphs;
};

QString PeerCaseFolder(QString& aSkip) {
  static QString folder, skip;
  static bool made = false;
  if (!made) {
    made = true;
    // A folder and a script of its own, kept apart from the other fixtures, so these cases are
    // made only when a test asks for them.
    folder = qmtest::OutputPath(QStringLiteral("ufopeercases"));
    qmtest::MakeSharedFixtures(QStringLiteral("ufo/make_ufo_peer_cases.py"), folder, skip);
    if (skip.isEmpty() && !QFileInfo::exists(folder + QStringLiteral("/done")))
      skip = QStringLiteral("make_ufo_peer_cases.py made no fixtures");
  }
  aSkip = skip;
  return folder;
}

}  // namespace

// Small UFOs of what real sources hold, each imported, exported and read by
// ufo_peer_facts.py beside the font ufo2ft builds from the same UFO: Arabic
// kerning with a feature file that names arab, a mark without a code point
// (with and without a feature that reaches it), kerning exceptions of every
// kind over one pair, a first glyph other than .notdef, ligature anchors and
// carets as ufo2ft names them (and a UFO written from them built again by
// ufo2ft, with the anchors of its source), a COLRv1 paint graph,
// the keys ufo2ft falls back for (em, underline, fsSelection, PostScript
// name), head flags a font without instructions states, vertical metrics
// with all three vhea metrics only, and BlueValues without a baseline pair
// at 0.
TEST_F(UfoImport, PeerCasesBuildAsUfo2ftBuildsThem) {
  // Both tools are needed for every case: one checks each exported file and the other does the
  // shaping whose results are among the facts.
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  if (ots.isEmpty() || qmtest::InstalledTool(QStringLiteral("hb-shape")).isEmpty())
    GTEST_SKIP() << "ots-sanitize or hb-shape is missing";
  QString skip;
  const QString folder = PeerCaseFolder(skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  struct TCase {
    const char* Name;
    // The keys to compare, the same in the reference and in the output of the facts script. An
    // empty list still takes the case through the import, the warning, the export and the
    // sanitizer.
    QStringList Facts;
    const char* Warning = nullptr;  // a warning of the import starts so
    bool KeepUnused = false;        // exported with unused glyphs, as ufo2ft keeps them
    bool ThroughUfo = false;        // also written as a UFO, which ufo2ft builds as it built the source
  };
  // The four facts that follow from the naming and em keys, shared by the cases that leave out or
  // state those keys.
  const QStringList naming{"fsSelection", "name6", "underline", "unitsPerEm"};
  const TCase cases[] = {
      {"ArabicKerning", {"shape", "marks"}},
      {"UnencodedMark", {"marks", "shape"}},
      {"BareMark", {"marks"}, nullptr, true},
      {"KerningPrecedence", {"shape"}},
      {"NoNotdef", {"glyphOrder"}, nullptr, true},
      {"Unencoded", {"glyphOrder"}, nullptr, true},
      {"Ligature", {"shape", "marks", "carets", "glyphClasses"}, nullptr, false, true},
      {"ColorV1", {}, "lib.plist: com.github.googlei18n.ufo2ft.colorLayers: the COLR version 1 paint graphs of 1 glyph(s) "
                      "are not imported: A"},
      {"NoUnitsPerEm", naming},
      {"Blues", {"blues"}},
      {"BluesNoBaseline", {"blues"}},
      {"Defaults", naming},
      {"BoldItalic", naming},
      {"Selection", naming},
      {"StatedLines", {"underline", "strikeout"}},
      {"HeadFlags", {"headFlags"}},
      {"Vertical", {"vertical"}},
      {"HalfVertical", {"vertical"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QJsonObject oracle = ReadJson(folder + QStringLiteral("/%1.json").arg(QLatin1String(c.Name)));
    ASSERT_FALSE(oracle.isEmpty());
    TFontContainer font;
    TUFOImporter importer(&font, folder + QStringLiteral("/%1.ufo").arg(QLatin1String(c.Name)));
    ASSERT_NO_THROW(importer.Import(false, false));
    if (c.Warning) {
      // Warnings are compared entry by entry, so the text in the table has to be the whole warning
      // and not just its beginning.
      EXPECT_TRUE(importer.Warnings().contains(QString::fromUtf8(c.Warning))) << importer.Warnings().join(QLatin1Char('\n')).toStdString();
    }
    // The hinting values go to a CFF font; the others are compared in a
    // TrueType font, which names its glyphs as the document does.
    TCustomTTFExportOptions options;
    // The file is compact-outline or TrueType depending on what is compared: alignment zones have
    // a place in the former, and the extension below follows the choice.
    options.ExportAsCFF = c.Facts.contains(QStringLiteral("blues"));
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    const QString path = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + (options.ExportAsCFF ? QStringLiteral(".otf") : QStringLiteral(".ttf")));
    {
      // The block ends right after the export, so the setting is back before anything else of the
      // case runs.
      const TUnusedGlyphsKept kept(c.KeepUnused);
      TOpenTypeExporter(font, options).ExportToFile(path);
    }
    QString output;
    ASSERT_EQ(qmtest::RunProgram(ots, {path}, &output), 0) << output.toStdString();
    // The facts of a font (or of the font ufo2ft builds from a UFO) beside ufo2ft's.
    const auto compareFacts = [&](const QString& aBuilt) {
      // The texts to shape are the keys of the reference's "shape" object, so both fonts are
      // shaped with the same strings. Without such an object no text is passed.
      QStringList arguments{qmtest::FixturePath(QStringLiteral("ufo/ufo_peer_facts.py")), aBuilt};
      arguments << oracle.value(QStringLiteral("shape")).toObject().keys();
      ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, arguments, &output), 0) << output.toStdString();
      // The facts are the last line of the output; lines that the libraries may print before it
      // are passed over.
      const QJsonObject ours =
          QJsonDocument::fromJson(output.trimmed().split(QLatin1Char('\n')).last().toUtf8()).object();
      ASSERT_FALSE(ours.isEmpty()) << output.toStdString();
      for (const QString& fact : c.Facts)
        EXPECT_EQ(ours.value(fact), oracle.value(fact))
            << fact.toStdString() << ": ours " << QJsonDocument(QJsonObject{{fact, ours.value(fact)}}).toJson(QJsonDocument::Compact).toStdString()
            << ", ufo2ft's " << QJsonDocument(QJsonObject{{fact, oracle.value(fact)}}).toJson(QJsonDocument::Compact).toStdString();
    };
    compareFacts(path);
    const bool blues = c.Facts.contains(QStringLiteral("blues"));
    // The rest writes a UFO from the imported font and is for the cases that ask for it and those
    // with alignment zones.
    if (!c.ThroughUfo && !blues) continue;
    // A UFO written from the import, read by ufoLib2 beside its source: aRead
    // says what of the font f the two must share.
    const QString source = folder + QStringLiteral("/%1.ufo").arg(QLatin1String(c.Name));
    const QString written = qmtest::TestOutputPath(QString::fromLatin1(c.Name) + QStringLiteral("-written.ufo"));
    // Runs one expression over the source and over the written UFO and compares what is printed. A
    // failed run returns from this helper before the two results are indexed, so a list with one
    // entry is not read past its end.
    const auto sameThroughUfoLib2 = [&](const char* aRead) {
      QStringList read;
      for (const QString& ufo : {source, written}) {
        ASSERT_EQ(qmtest::RunProgram(qmtest::kPython,
                                     {QStringLiteral("-c"),
                                      QStringLiteral("import sys, ufoLib2; f = ufoLib2.Font.open(sys.argv[1]); print(%1)")
                                          .arg(QLatin1String(aRead)),
                                      ufo},
                                     &output),
                  0)
            << output.toStdString();
        read << output.trimmed();
      }
      EXPECT_EQ(read[1].toStdString(), read[0].toStdString()) << aRead;
    };
    // The folder of an earlier run is removed first, so a file that the exporter no longer writes
    // cannot be read as part of the result.
    QDir(written).removeRecursively();
    TUFOExporter().ExportToFolder(font, font.FontMasters().DefaultMaster(), written);
    if (c.ThroughUfo) {
      SCOPED_TRACE("the UFO written from the import");
      // The script is given a UFO here instead of a font file: it has ufo2ft build it, and the
      // result has to show the same facts as the build from the source.
      compareFacts(written);
      // The anchors are compared sorted, with glyph, name and position, so their order in the
      // files does not matter while every renamed or moved one does.
      sameThroughUfoLib2("sorted((g.name, a.name, a.x, a.y) for g in f for a in g.anchors)");
    }
    // The arrays its source gave.
    if (blues) sameThroughUfoLib2("f.info.postscriptBlueValues or [], f.info.postscriptOtherBlues or []");
  }
}

// A UFO that states its underline and strikeout but no script sizes opens,
// through the font manager, with the update of the additional metrics
// ticked: its export works out the sub- and superscript values and writes
// the lines the source states, as ufo2ft does, also after the project is
// saved and opened again. A tick of the user's works every value out again,
// the lines from the underscore and the em dash.
TEST_F(UfoImport, TheImportsMetricsUpdateKeepsTheLinesTheSourceStates) {
  QString skip;
  const QString folder = PeerCaseFolder(skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  const QJsonObject oracle = ReadJson(folder + QStringLiteral("/StatedLines.json"));
  // One fact as JSON text, which a failure shows.
  const auto fact = [](const QJsonObject& aFacts, const char* aName) {
    // A fact that is absent reads as an empty array and prints as "[]", so it fails against any
    // list with numbers in it.
    return QJsonDocument(aFacts.value(QLatin1String(aName)).toArray()).toJson(QJsonDocument::Compact).toStdString();
  };
  // Pins the values the source states. They differ from those worked out at the end of the test,
  // so keeping them and replacing them cannot look alike.
  ASSERT_EQ(fact(oracle, "underline"), "[-200,20]");
  ASSERT_EQ(fact(oracle, "strikeout"), "[280,30]");
  // Worked out without digits: 0.7 and 0.65 em, offsets of 0.15 and 0.45 em.
  const std::string workedOutScripts = "[700,650,0,150,700,650,0,450]";
  // Exports with the options stored in the manager's project and returns the facts of the file.
  // The old file is removed first, so an export that wrote nothing is not hidden by the result of
  // an earlier run.
  const auto exported = [](TTrueTypeFontManager& aManager, const char* aName) {
    const QString path = qmtest::TestOutputPath(QString::fromLatin1(aName) + QStringLiteral(".ttf"));
    QFile::remove(path);
    TIniFileTTFExportOptions options(aManager.Project().ExportSettings(), QStringLiteral("options.ttf"));
    TOpenTypeExporter(aManager.FontContainer(), options).ExportToFile(path);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("ufo/ufo_peer_facts.py")), path},
                                 &output),
              0)
        << output.toStdString();
    return QJsonDocument::fromJson(output.trimmed().split(QLatin1Char('\n')).last().toUtf8()).object();
  };
  const QString shared = QStringLiteral("options");
  const QString project = qmtest::TestOutputPath(QStringLiteral("StatedLines.qmp"));
  QFile::remove(project);
  {
    // The first manager lives in a block of its own and is gone before the project is opened
    // again, so what the second one knows comes from the saved file.
    qmtest::TRecordingUIService ui;
    TTrueTypeFontManager manager;
    manager.SetUIService(&ui);
    ASSERT_TRUE(manager.LoadFontFromFileEx(folder + QStringLiteral("/StatedLines.ufo")).IsSuccess());
    const TMemIniFileEx& settings = manager.Project().ExportSettings();
    EXPECT_TRUE(settings.ReadBool(shared, QStringLiteral("autometrics"), false));
    // The setting lists the values the update must leave alone: the two of the strikeout and the
    // two of the underline. The script sizes are not in it, so they are worked out.
    EXPECT_EQ(settings.ReadString(shared, QStringLiteral("autometricskept"), QString()),
              QStringLiteral("strs stro unds undo"));
    const QJsonObject facts = exported(manager, "StatedLines-imported");
    EXPECT_EQ(fact(facts, "underline"), fact(oracle, "underline"));
    EXPECT_EQ(fact(facts, "strikeout"), fact(oracle, "strikeout"));
    EXPECT_EQ(fact(facts, "scripts"), workedOutScripts);
    // The project gets its file name before it is saved, since the font was opened from a UFO and
    // that is not the file to write to.
    manager.Project().SetFileName(project);
    ASSERT_TRUE(manager.SaveFontToProject(false));
  }
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager reopened;
  reopened.SetUIService(&ui);
  ASSERT_TRUE(reopened.LoadFontFromFileEx(project).IsSuccess());
  // The same three checks as before the save. They can hold only if the tick and the list of kept
  // values were both stored in the project.
  QJsonObject facts = exported(reopened, "StatedLines-reopened");
  EXPECT_EQ(fact(facts, "underline"), fact(oracle, "underline"));
  EXPECT_EQ(fact(facts, "strikeout"), fact(oracle, "strikeout"));
  EXPECT_EQ(fact(facts, "scripts"), workedOutScripts);
  // Unticked and ticked again, as the option's box writes it.
  TMemIniFileEx& settings = reopened.Project().ExportSettings();
  // Unticking takes the update of the metrics out of the options altogether, which the next check
  // reads back through the same class the export uses.
  WriteAutoMetricsOption(settings, false);
  EXPECT_FALSE(TIniFileTTFExportOptions(settings, QStringLiteral("options.ttf"))
                   .AutoCalcs.Contains(TExportAutoCalc::eacMetrics));
  WriteAutoMetricsOption(settings, true);
  // Ticking again does not bring the list back, so the stated values have lost their protection
  // from here on.
  EXPECT_FALSE(settings.ValueExists(shared, QStringLiteral("autometricskept")));
  facts = exported(reopened, "StatedLines-ticked");
  // The source's -200 and 20 give way to values worked out from the glyphs, and the strikeout does
  // so as well. The script values stay the same, since they were worked out in each of the
  // exports.
  EXPECT_EQ(fact(facts, "underline"), "[-110,50]");
  EXPECT_EQ(fact(facts, "strikeout"), "[300,60]");
  EXPECT_EQ(fact(facts, "scripts"), workedOutScripts);
}

// A designspace keeps, on the update its import ticks, the values every
// source states: a value one source leaves out is worked out in all.
TEST_F(UfoImport, ADesignspaceKeepsTheValuesEverySourceStates) {
  const QString lines = QStringLiteral(
      "<key>postscriptUnderlinePosition</key><integer>-200</integer>"
      "<key>postscriptUnderlineThickness</key><integer>20</integer>");
  const QString strikeout = QStringLiteral("<key>openTypeOS2StrikeoutSize</key><integer>30</integer>");
  // Both sources state the underline, and only the first adds the strikeout size. Neither gives a
  // strikeout position or any script size.
  const struct {
    const char* Name;
    QString Info;
  } sources[] = {{"LinesRegular", lines + strikeout}, {"LinesBold", lines}};
  QStringList folders;
  for (const auto& source : sources) {
    TUfoWriter writer(QString::fromLatin1(source.Name));
    writer.Plain().FontInfo(
        QStringLiteral("<key>familyName</key><string>Lines</string><key>unitsPerEm</key><integer>1000</integer>"
                       "<key>xHeight</key><integer>500</integer>") +
        source.Info);
    // The designspace names its sources relative to itself, so the bare folder name is enough as
    // long as it is written into the same output folder.
    folders << QFileInfo(writer.Folder()).fileName();
  }
  const QString designspace = qmtest::TestOutputPath(QStringLiteral("Lines.designspace"));
  qmtest::WriteFile(designspace,
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<designspace format=\"4.1\"><axes>"
                                   "<axis tag=\"wght\" name=\"Weight\" minimum=\"400\" maximum=\"700\" "
                                   "default=\"400\"/></axes><sources>"
                                   "<source filename=\"%1\" name=\"Regular\" stylename=\"Regular\">"
                                   "<location><dimension name=\"Weight\" xvalue=\"400\"/></location></source>"
                                   "<source filename=\"%2\" name=\"Bold\" stylename=\"Bold\">"
                                   "<location><dimension name=\"Weight\" xvalue=\"700\"/></location></source>"
                                   "</sources></designspace>\n")
                        .arg(folders[0], folders[1])
                        .toUtf8());
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;
  manager.SetUIService(&ui);
  const TActionStatus status = manager.LoadFontFromFileEx(designspace);
  ASSERT_TRUE(status.IsSuccess()) << status.fInfo.toStdString();
  // Two masters have to come out of the two sources, or the list checked below would say nothing
  // about what they have in common.
  ASSERT_EQ(manager.FontContainer().FontMasters().Count(), 2);
  const TMemIniFileEx& settings = manager.Project().ExportSettings();
  EXPECT_TRUE(settings.ReadBool(QStringLiteral("options"), QStringLiteral("autometrics"), false));
  // The kept values are those both sources share. The strikeout size is dropped because the second
  // source lacks it: worked out in one master and stated in the other, it would vary between them
  // for no reason in the design.
  EXPECT_EQ(settings.ReadString(QStringLiteral("options"), QStringLiteral("autometricskept"), QString()),
            QStringLiteral("unds undo"));
}

// A chain of 100,000 glyphs, each a component of the next, listed so that
// every component comes later in contents.plist: the import writes each
// glyph once and settles the chain's metrics in one step per glyph, and no
// walk over the chain recurses (a stack a long chain overflows). The UFO is
// made once and kept, as the other shared fixtures are.
TEST_F(UfoImport, AChainOfAHundredThousandComponents) {
  const QString folder = qmtest::OutputPath(QStringLiteral("ufochain"));
  QString skip;
  // The script is handed the folder directly, and the reason it gives is the only thing checked
  // here; the exact glyph count after the import shows whether the chain is complete.
  qmtest::MakeSharedFixtures(QStringLiteral("ufo/make_ufo_chain.py"), folder, skip);
  ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
  TFontContainer font;
  ASSERT_EQ(ImportError(folder + QStringLiteral("/chain.ufo"), font), QString());
  ASSERT_EQ(font.Count(), 100000);
  // Looks at the start, the middle and the end of the chain. It begins at 1 because "g0" is the
  // bottom of the chain and has no glyph before it.
  for (const int i : {1, 50000, 99999}) {
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(font.GlyphByName(QStringLiteral("g%1").arg(i), glyph));
    const TOutlineElements& elements = glyph->MainOutline()->Elements();
    // The number of elements is checked before the first is taken, so a glyph whose component was
    // lost ends the test here.
    ASSERT_EQ(elements.Count(), 1);
    const TOutlineComponent* component = elements[0]->AsComponent();
    ASSERT_TRUE(component);
    EXPECT_EQ(static_cast<const TGlyphContainer*>(component->Component().Glyph())->Name(), QStringLiteral("g%1").arg(i - 1));
    // Each link is shifted by one unit against the glyph below it, and the outline keeps that
    // single step, not the sum along the chain.
    EXPECT_EQ(component->Component().offsetX, 1);
  }
}

// An anchor whose number is past the last component an anchor may name,
// written either way, makes no component (one per number below it were
// made): it keeps its whole name with a warning naming the glyph, and the
// sound one beside it gives the ligature its components.
TEST_F(UfoImport, AnAnchorNumberPastTheLastComponentKeepsItsWholeName) {
  TFontContainer font;
  TUFOImporter importer(&font, qmtest::FixturePath(QStringLiteral("anchorbound/Bound.ufo")));
  importer.Import(false, false);
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("f_i"), glyph));
  // The anchor numbered 2 gives the ligature two components. Had the 300 or the 400000000 been
  // accepted, the count would be that number instead.
  EXPECT_EQ(glyph->LigaCompCount(), 2);
  TOpenTypeFeatureSet& set = font.FeatureSet();
  const struct {
    const char* Class;
    int32_t Components;
    // Component counts from 0, so the last row asks for index 1, the second component, and expects
    // the anchor at x 400. The two refused names are classes of their own with a single component,
    // and their anchor is at index 0.
    int32_t Component, X;
  } cases[] = {{"top_ligComponent_400000000", 1, 0, 100}, {"top_300", 1, 0, 200}, {"top", 2, 1, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    const TAnchorClass* anchorClass = set.AnchorClasses().FindClass(QString::fromLatin1(c.Class));
    ASSERT_NE(anchorClass, nullptr);
    const TVarAnchorSet* anchors = set.Anchors().FindAnchorSet(glyph, anchorClass, false);
    ASSERT_NE(anchors, nullptr);
    // The number of components in the set shows that a refused number did not stretch it: one
    // entry, not one for each number below it.
    EXPECT_EQ(anchors->AnchorsLayers().DefaultMaster()->Anchors().Count(), c.Components);
    const TOTGPOSAnchor* anchor = set.Anchors().FindAnchor(glyph, anchorClass, false, c.Component, nullptr);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->XCoord, c.X);
  }
  const QStringList& warnings = importer.Warnings();
  // The expected text is built by the function that words this message, so the test fixes the
  // name, the number and the glyph it is about, not the wording.
  for (const auto& [name, number] : {std::pair<const char*, int64_t>{"top_ligComponent_400000000", 400000000},
                                     std::pair<const char*, int64_t>{"top_300", 300}})
    EXPECT_TRUE(warnings.contains(QStringLiteral("Glyph 'f_i': ") +
                                  AnchorComponentPastLast(QString::fromLatin1(name), number)))
        << warnings.join(QLatin1Char('\n')).toStdString();
}

// Kerning values and anchors are 16-bit fields: one beyond them takes the
// nearest end with a warning that names it, not a number wrapped to the
// other sign (40000 read as -25536); those within stay as they are.
TEST_F(UfoImport, KerningAndAnchorsBeyondSixteenBitsTakeTheNearestEnd) {
  TUfoWriter writer(QStringLiteral("sixteen"));
  writer.Plain();
  // The values are rounded before they are checked against the range: -32768.4 becomes -32768 and
  // is still inside, so it gives no warning, while -40000.5 becomes -40000, is cut to -32768, and
  // the warning shows the rounded number.
  writer.File(QStringLiteral("kerning.plist"),
              TUfoWriter::Dict(QStringLiteral("<key>a</key><dict><key>b</key><integer>40000</integer><key>c</key>"
                                              "<real>-32768.4</real></dict><key>b</key><dict><key>c</key>"
                                              "<real>-40000.5</real></dict>")));
  // "top" is beyond the range in x alone, so its y of -12 has to stay. "bottom" sits exactly on
  // both ends, which belong to the range.
  writer.File(QStringLiteral("glyphs/b.glif"),
              QStringLiteral("<?xml version=\"1.0\"?><glyph name=\"b\" format=\"2\"><advance width=\"500\"/>"
                             "<anchor x=\"40000\" y=\"-12\" name=\"top\"/><anchor x=\"32767\" y=\"-32768\" name=\"bottom\"/>"
                             "<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"0\" y=\"100\" type=\"line\"/>"
                             "<point x=\"100\" y=\"0\" type=\"line\"/></contour></outline></glyph>"));
  TFontContainer font;
  TUFOImporter importer(&font, writer.Folder());
  importer.Import(false, false);
  EXPECT_EQ(KerningOf(font), (std::vector<TUfoKernPair>{{QStringLiteral("a"), QStringLiteral("b"), 32767},
                                                        {QStringLiteral("a"), QStringLiteral("c"), -32768},
                                                        {QStringLiteral("b"), QStringLiteral("c"), -32768}}));
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("b"), glyph));
  TOpenTypeFeatureSet& set = font.FeatureSet();
  // Both anchors are read from component 0, the one component of a glyph that is not a ligature.
  for (const auto& [name, x, y] : {std::tuple<const char*, int, int>{"top", 32767, -12}, {"bottom", 32767, -32768}}) {
    SCOPED_TRACE(name);
    const TAnchorClass* anchorClass = set.AnchorClasses().FindClass(QString::fromLatin1(name));
    ASSERT_NE(anchorClass, nullptr);
    const TOTGPOSAnchor* anchor = set.Anchors().FindAnchor(glyph, anchorClass, false, 0, nullptr);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->XCoord, x);
    EXPECT_EQ(anchor->YCoord, y);
  }
  // The whole list is compared, so a warning about a value inside the range would fail the test
  // too. The glyphs are read before the kerning, hence the order.
  EXPECT_EQ(importer.Warnings(),
            (QStringList{QStringLiteral("Glyph 'b': the anchor \"top\" at 40000, -12 lies outside -32768 to 32767; it is placed at 32767, -12"),
                         QStringLiteral("kerning.plist: the value 40000 of the pair \"a\" \"b\" lies outside -32768 to 32767; 32767 is used"),
                         QStringLiteral("kerning.plist: the value -40000 of the pair \"b\" \"c\" lies outside -32768 to 32767; -32768 is used")}));
}

// A contents.plist that lists a glyph name twice makes one glyph, in the
// name's first place, of the last file listed, as ufoLib2 reads it, with a
// warning: not two glyphs of one name, which a font cannot tell apart.
TEST_F(UfoImport, AGlyphListedTwiceIsOneGlyphOfItsLastFile) {
  TUfoWriter writer(QStringLiteral("twice"));
  writer.Plain();
  // The second entry for "a" gives its file a folder. The name is cut to "c.glif" before it is
  // read, so the file is the one Plain wrote into "glyphs" and the folder "sub" need not exist.
  writer.File(QStringLiteral("glyphs/contents.plist"),
              TUfoWriter::Dict(QStringLiteral("<key>a</key><string>a.glif</string><key>b</key><string>b.glif</string>"
                                              "<key>a</key><string>sub/c.glif</string>")));
  TFontContainer font;
  TUFOImporter importer(&font, writer.Folder());
  importer.Import(false, false);
  QStringList names;
  for (const TGlyphContainer* glyph : font) names << glyph->Name();
  EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  TGlyphContainer* glyph = nullptr;
  // U+0063 is the code point in c.glif. It leads to the glyph "a", so the name comes from
  // contents.plist and not from the name attribute inside the file.
  ASSERT_TRUE(font.GlyphByCodepoint(0x63, glyph));
  EXPECT_EQ(glyph->Name(), QStringLiteral("a"));
  // The code point of a.glif is not in the font, so the first file listed leaves nothing behind.
  EXPECT_FALSE(font.GlyphByCodepoint(0x61, glyph));
  // One warning for the name, quoting the file that was read in the end. That no glyph is called
  // "c" gives no message, since contents.plist does not list one.
  EXPECT_EQ(importer.Warnings(),
            QStringList{QStringLiteral("contents.plist lists the glyph \"a\" more than once; its last file, c.glif, is read")});
}
