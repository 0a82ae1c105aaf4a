// Automatic naming: names from characters, from what a former name spells,
// from single and ligature substitutions (single ones first, chains over
// several rounds, the feature tag as suffix), and the fall-backs.
#include <gtest/gtest.h>

#include "document/fontcontainer.autonaming.h"
#include "document/fontcontainer.h"
#include "document/glyphnameanalysis.h"
#include "documenttest.h"
#include "fontdata/fontdata.text.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

using namespace qm;

namespace {

// Fixture for the naming tests: a test adds glyphs and lookups to doc, calls Run and compares the
// names in glyph order. Tests that need only the list of sources skip Run and query the feature
// set directly.
class AutoNaming : public qmtest::WithReferenceData {
 protected:
  void SetUp() override {
    doc.FontMasters().AddDefault();
    // The update opened here stays open for the whole test and is closed in TearDown, so every
    // BeginUpdate has its EndUpdate. A test that builds a font of its own has to pair the two
    // itself.
    doc.BeginUpdate();
  }
  void TearDown() override { doc.EndUpdate(false); }

  // Appends a glyph and returns its index, which the tests then use as the glyph id in lookup
  // rules and as the subscript into doc. Without code points the glyph is unencoded, so its name
  // must come from its place, a substitution or its former name.
  int Add(const QString& aName, std::initializer_list<int64_t> aCodepoints = {}) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(aName);
    for (int64_t cp : aCodepoints) doc.AddCharacter(cp, g->GlyphIndex());
    doc.UpdateIndexes();
    return g->GlyphIndex();
  }
  // A lookup of one rule per pair (input ids -> output id) used by the features.
  void Lookup(uint8_t aType, const std::vector<std::pair<std::vector<int>, int>>& aRules,
              std::initializer_list<const char*> aFeatures) {
    TOpenTypeFeatureSet& set = doc.FeatureSet();
    TAbstractFeatureSetLookup* lookup = set.AddLookup(aType);
    // The count is read after the lookup was added, so the names run L1, L2 and so on, and stay
    // distinct within one test.
    lookup->SetName(QStringLiteral("L%1").arg(set.Lookups().Count()));
    // The cast is unchecked: aType must be a lookup type whose subtables are simple substitutions.
    // The tests pass only single and ligature substitution.
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    for (const auto& [input, output] : aRules) {
      auto* item = new TGSUBSimpleItem(&set);
      // Each input id becomes a class of its own, hence one position of the input sequence: {f, i}
      // means f followed by i, not a choice between them.
      for (int id : input) item->Input().Add(set.GlyphClasses().ForceByGlyphId(id));
      item->Output().Add(set.GlyphClasses().ForceByGlyphId(output));
      sub->Items().Add(item);
    }
    // An empty aFeatures leaves the lookup in the feature set without any feature using it, a case
    // that tests below rely on.
    for (const char* tag : aFeatures) set.AddFeature(FeatureTag(tag))->Lookups().AddUnique(lookup);
  }
  void Single(int aFrom, int aTo, std::initializer_list<const char*> aFeatures) {
    Lookup(lookuptype::SingleSubstitution, {{{aFrom}, aTo}}, aFeatures);
  }
  // Glyphs 0 to 2 take special names when unencoded: three encoded ones
  // keep the tests' glyphs out of those places.
  void Fillers() {
    // The names s, e and q are throwaway: the run replaces them by space, exclam and quotedbl from
    // the characters. Because these take indexes 0 to 2, a test's own first glyph gets index 3,
    // which matters for fall-back names such as glyph15.
    Add(QStringLiteral("s"), {0x20});
    Add(QStringLiteral("e"), {0x21});
    Add(QStringLiteral("q"), {0x22});
  }
  // Names all glyphs and returns the names joined by spaces in glyph order, so one string
  // comparison checks both each name and its place.
  QString Run() {
    doc.AutoNameGlyphs();
    doc.UpdateIndexes();
    return qmtest::GlyphNames(doc);
  }
  // GoogleTest builds a new fixture for every test, so glyph indexes start at 0 each time and no
  // lookup carries over.
  TFontContainer doc;
};

}  // namespace

TEST_F(AutoNaming, CharactersAndTheFirstGlyphs) {
  // No fillers here, since the first three places are what is tested: glyph 0 has an outline,
  // glyph 1 zero width and glyph 2 a width of 500, all unencoded. They become .notdef, .null and
  // nonmarkingreturn.
  const int notdef = Add(QStringLiteral("x"));
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 9.0}, {9.0, 9.0}}) contour->AddNewPoint(x, y, true);
  doc[notdef]->MainOutline()->Elements().AddPath(std::move(contour));
  doc[Add(QStringLiteral("y"))]->DefaultMetrics()->InitAW(0);
  doc[Add(QStringLiteral("z"))]->DefaultMetrics()->InitAW(500);
  Add(QStringLiteral("whatever"), {0x0D});  // the same name as glyph 2: later in glyph order
  Add(QStringLiteral("foo"), {0x41});
  Add(QString());  // unencoded, no source, no former name
  EXPECT_EQ(Run(), ".notdef .null nonmarkingreturn nonmarkingreturn.1 A glyph5");
}

TEST_F(AutoNaming, SuffixedVariantsFollowTheirBaseAndSpelledNamesExpand) {
  Fillers();
  // The variant stands before its base on purpose: A.sc must come out right although A itself is
  // only the next glyph.
  Add(QStringLiteral("uni0041.sc"));
  Add(QStringLiteral("uni0041"), {0x41});
  Add(QStringLiteral("uni0041.ss01"));
  // Spells f and i by code points, so it becomes f_i. The next glyph already bears that name but
  // comes later in glyph order, and therefore ends as f_i.1.
  Add(QStringLiteral("uni00660069"));
  Add(QStringLiteral("f_i"));
  Add(QStringLiteral("mine"));
  Add(QStringLiteral("uni0041.sc"));  // a second one: unique like every name
  EXPECT_EQ(Run(), "space exclam quotedbl A.sc A A.ss01 f_i f_i.1 mine A.sc.1");
}

// A former name is spelled anew as the full name analysis expands it: the
// run cuts plain names in place, so each kind of name is checked against
// that analysis (a name it cannot expand keeps its former spelling).
TEST_F(AutoNaming, FormerNamesExpandAsTheFullAnalysisExpandsThem) {
  Fillers();
  const QStringList names = {
      "uni0041.sc",      "uni00410042",     "f_f_i",          "f_f_i.liga",   "uni0066_uni0069.ss01",
      "uni0042.",        "uni0043..alt",    "uni0044.sc.",    ".notdef",      "-cyrl",
      "uni0416",         "uni04160417.ss02", "uni0416-cy",    "u1F600.alt",   "uni00A0_uni0045",
      "xyz",             "f__i",            "f_f_j.dup",      "ffj",          "uni0046 .sc",
      "_uni0047",        "\"uni0048\"",   "uni0049-latn.sc", "uni004A_uni004B-arab",
  };
  QStringList expected = {QStringLiteral("space"), QStringLiteral("exclam"), QStringLiteral("quotedbl")};
  for (const QString& name : names) {
    const int index = Add(name);
    // An empty result means there is no newer form of the name, and the name itself is then
    // analysed.
    const QString legacy = NewGlyphNameFromLegacy(name);
    TComplexGlyphName complex(legacy.isEmpty() ? name : legacy);
    QString spelled = complex.ExpandLigatures() ? complex.GlyphName() : name;
    // A name may expand to nothing; the run then falls back to the glyph's index, so the
    // expectation does the same.
    if (spelled.isEmpty()) spelled = QStringLiteral("glyph%1").arg(index);
    // The expected list adds no numbers for duplicates, so a name added to the table must not
    // expand to the same result as another one.
    expected << spelled;
  }
  const QString result = Run();
  EXPECT_EQ(result, expected.join(QLatin1Char(' ')));
  // The table reaches each kind of answer.
  EXPECT_TRUE(result.contains(QLatin1String(" A.sc ")));
  // The spaces on both sides make the check match a whole name: f_f_j.dup, for example, would not
  // satisfy the search for f_f_j below.
  EXPECT_TRUE(result.contains(QLatin1String(" xyz ")));
  EXPECT_TRUE(result.contains(QLatin1String(" f_f_j ")));
}

// Glyphs g1 to g5 have former names that would be kept if nothing better were found, so the result
// also shows that a substitution source goes before a former name.
TEST_F(AutoNaming, SubstitutionSourcesAndTheirSuffixes) {
  Fillers();
  const int a = Add(QStringLiteral("a"), {0x61});
  const int upperA = Add(QStringLiteral("A"), {0x41});
  const int smcp = Add(QStringLiteral("g1"));
  const int c2sc = Add(QStringLiteral("g2"));
  const int aalt = Add(QStringLiteral("g3"));
  const int chained = Add(QStringLiteral("g4"));
  const int f = Add(QStringLiteral("f"), {0x66});
  const int i = Add(QStringLiteral("i"), {0x69});
  const int both = Add(QStringLiteral("g5"));
  const int ka = Add(QString(), {0x0915});
  const int ssa = Add(QString(), {0x0937});
  const int akhn = Add(QString());
  Add(QString());
  Single(a, smcp, {"salt"});  // the smcp source ranks first although found second
  Single(a, smcp, {"smcp"});
  // The source is the capital A, yet the expected name is a.c2sc: for this feature the base is the
  // small letter, which puts it beside a.smcp.
  Single(upperA, c2sc, {"c2sc"});
  Single(i, aalt, {"aalt"});
  // The suffix the source already has wins over the tag of this lookup: g1 is a.smcp, so g4 is
  // a.smcp too and not a.ss01. That name is taken, which gives a.smcp.1.
  Single(smcp, chained, {"ss01"});  // from g1, itself named from a substitution
  Lookup(lookuptype::Ligature, {{{f, i}, both}}, {"liga"});
  Single(f, both, {"salt"});  // a single source wins over the ligature
  // Both components end in -dev2; the ligature's name carries that ending once, after the joined
  // parts, and then the feature tag: ka_ssa-dev2.akhn.
  Lookup(lookuptype::Ligature, {{{ka, ssa}, akhn}}, {"akhn"});
  EXPECT_EQ(Run(), "space exclam quotedbl a A a.smcp a.c2sc i.aalt a.smcp.1 f i f.salt ka-dev2 ssa-dev2 ka_ssa-dev2.akhn glyph15");
}

TEST_F(AutoNaming, LigaturesOfNamedComponentsAndTheirPositionalForms) {
  Fillers();
  const int f = Add(QStringLiteral("f"), {0x66});
  const int i = Add(QStringLiteral("i"), {0x69});
  const int fi = Add(QStringLiteral("fi_lig"));
  const int unused = Add(QStringLiteral("old"));
  Lookup(lookuptype::Ligature, {{{f, i}, fi}}, {"liga"});
  // A lookup without a feature still counts as a source, so the glyph becomes f_f instead of
  // keeping old.
  Lookup(lookuptype::Ligature, {{{f, f}, unused}}, {});  // no feature: no suffix
  EXPECT_EQ(Run(), "space exclam quotedbl f i f_i.liga f_f");
}

TEST_F(AutoNaming, SourcesNameFromTheirGlyphsNames) {
  // Nothing is ever put into names, so the results here rest on the names set on the glyphs
  // themselves.
  TNewNames names;
  // For positional forms the first part tells whether the ligature joins before it and the last
  // whether it joins after: init with fina joins on neither side and gives isol, medi with fina
  // gives fina. The feature tag is then dropped. Other suffixes of a component, such as ss01, also
  // win over the tag, which is used only when no component has one.
  const struct {
    QStringList parts;
    const char* suffix;
    const char* base;
    const char* expected;
  } cases[] = {
      {{"lam.init", "alef.fina"}, "liga", "lam_alef", "isol"},
      {{"lam.medi", "alef.fina"}, "liga", "lam_alef", "fina"},
      {{"lam.init", "alef.medi"}, "liga", "lam_alef", "init"},
      {{"lam.medi", "alef.medi"}, "rlig", "lam_alef", "medi"},
      {{"ka-deva", "ssa-deva"}, "akhn", "ka_ssa-deva", "akhn"},
      {{"f", "i"}, "liga", "f_i", "liga"},
      {{"f.ss01", "i"}, "liga", "f_i", "ss01"},
  };
  TFontContainer font;
  font.BeginUpdate();
  for (const auto& c : cases) {
    TGNDSubst source;
    source.Suffix = QString::fromLatin1(c.suffix);
    for (const QString& part : c.parts) {
      TGlyphContainer* g = font.AddGlyph();
      g->SetName(part);
      // The order of adding is the order of the components in the name.
      source.Glyphs.Add(g);
    }
    const TGlyphNameInfo info = source.NameFromLigature(names);
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.Base, c.base) << c.parts.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(info.Suffix, c.expected) << c.parts.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(source.NameFromSingle(names).Valid);  // two glyphs
  }
  TGNDSubst single;
  single.Suffix = QStringLiteral("ss02");
  TGlyphContainer* g = font.AddGlyph();
  g->SetName(QStringLiteral("a.ss01"));
  single.Glyphs.Add(g);
  // The glyph's own ss01 is kept and the source's ss02 is not used, the same rule that names
  // chained substitutions.
  const TGlyphNameInfo info = single.NameFromSingle(names);
  EXPECT_EQ(info.Base, "a");
  EXPECT_EQ(info.Suffix, "ss01");
  g->SetName(QString());
  EXPECT_FALSE(single.NameFromSingle(names).Valid);  // not named yet: asked again later
  font.EndUpdate(false);
}

// A lower rank is preferred. That is why a lookup used by both ss03 and smcp gives smcp, and why
// aalt, with its very high rank, comes far behind the others here.
TEST(AutoNamingRanks, PreferredFeatureRank) {
  EXPECT_EQ(PreferredFeatureRank(QStringLiteral("liga")), 0);
  EXPECT_EQ(PreferredFeatureRank(QStringLiteral("smcp")), 4);
  EXPECT_EQ(PreferredFeatureRank(QStringLiteral("locl")), 23);
  EXPECT_EQ(PreferredFeatureRank(QStringLiteral("ss01")), 100);
  EXPECT_EQ(PreferredFeatureRank(QStringLiteral("aalt")), 10000);
}

TEST_F(AutoNaming, TheLayoutGivesEachProducingLookupItsOwnFeaturesTag) {
  Fillers();
  const int a = Add(QStringLiteral("a"), {0x61});
  const int b = Add(QStringLiteral("b"), {0x62});
  const int target = Add(QStringLiteral("t"));
  Single(a, target, {"ss03", "smcp"});  // one lookup of two features: the preferred tag
  Single(b, target, {});                // used by no feature: no suffix, none carried over
  Single(a, target, {"cv05", "ss20"});
  Single(b, target, {"aalt"});
  TNewNames names;
  // The data collects the sources of one glyph, here the target that all four lookups produce.
  // Each lookup adds one source, in the order the lookups were made.
  TGlyphNameData data(&names, doc[target]);
  EXPECT_TRUE(GetSuggestedGlyphNameInfo(doc.FeatureSet(), &data));
  QStringList sources;
  for (int i = 0; i < data.Count(); ++i)
    sources << data.Items(i)->Glyphs[0]->Name() + QLatin1Char(':') + data.Items(i)->Suffix;
  EXPECT_EQ(sources, (QStringList{"a:smcp", "b:", "a:ss20", "b:aalt"}));

  // Glyph a is only ever an input, never an output, so there is no source and the call returns
  // false.
  TGlyphNameData none(&names, doc[a]);
  EXPECT_FALSE(GetSuggestedGlyphNameInfo(doc.FeatureSet(), &none));
  EXPECT_EQ(none.Count(), 0);
}

namespace {

// What one data's sources read: each source's glyph names, then its suffix.
QStringList SourcesOf(const TGlyphNameData& aData) {
  QStringList result;
  for (int i = 0; i < aData.Count(); ++i) {
    QStringList glyphs;
    for (TGlyphContainer* g : aData.Items(i)->Glyphs) glyphs << g->Name();
    result << glyphs.join(QLatin1Char(' ')) + QLatin1Char(':') + aData.Items(i)->Suffix;
  }
  return result;
}

}  // namespace

TEST_F(AutoNaming, EachLookupGivesAGlyphTheSourcesOfItsFirstProducingSubtable) {
  Fillers();
  const int a = Add(QStringLiteral("a"), {0x61});
  const int b = Add(QStringLiteral("b"), {0x62});
  const int c = Add(QStringLiteral("c"), {0x63});
  const int f = Add(QStringLiteral("f"), {0x66});
  const int i = Add(QStringLiteral("i"), {0x69});
  const int t = Add(QStringLiteral("t"));
  const int x = Add(QStringLiteral("x"));
  TOpenTypeFeatureSet& set = doc.FeatureSet();
  // Builds one class of several glyphs, in contrast to the fixture's Lookup with one glyph per
  // class. Order and repeats in aIds matter, as single substitution pairs input and output by
  // position.
  auto cls = [&](std::vector<uint16_t> aIds) {
    TGlyphClass* result = nullptr;
    set.GlyphClasses().ForceByGlyphIds(aIds, result);
    return result;
  };
  using TRules = std::vector<std::pair<std::vector<TGlyphClass*>, TGlyphClass*>>;
  // Like the fixture's Lookup, but with several subtables in one lookup and exactly one feature,
  // since the choice among subtables is what this test is about.
  auto lookup = [&](uint8_t aType, std::initializer_list<TRules> aSubTables, const char* aFeature) {
    TAbstractFeatureSetLookup* l = set.AddLookup(aType);
    l->SetName(QStringLiteral("L%1").arg(set.Lookups().Count()));
    for (const TRules& rules : aSubTables) {
      auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(l->AddSubTable());
      for (const auto& [input, output] : rules) {
        auto* item = new TGSUBSimpleItem(&set);
        for (TGlyphClass* in : input) item->Input().Add(in);
        item->Output().Add(output);
        sub->Items().Add(item);
      }
    }
    set.AddFeature(FeatureTag(aFeature))->Lookups().AddUnique(l);
  };
  // The second subtable is the first to produce t; the third adds nothing.
  lookup(lookuptype::SingleSubstitution,
         {{{{cls({uint16_t(a)})}, cls({uint16_t(x)})}},
          {{{cls({uint16_t(b)})}, cls({uint16_t(t)})}},
          {{{cls({uint16_t(c)})}, cls({uint16_t(t)})}, {{cls({uint16_t(a)})}, cls({uint16_t(x)})}}},
         "smcp");
  // t stands twice in the output: it pairs with a only; the second rule's
  // input is too short to reach t.
  lookup(lookuptype::SingleSubstitution,
         {{{{cls({uint16_t(a), uint16_t(b), uint16_t(c)})}, cls({uint16_t(t), uint16_t(x), uint16_t(t)})},
           {{cls({uint16_t(c)})}, cls({uint16_t(x), uint16_t(t)})}}},
         "ss01");
  // A ligature produces the first glyph of its output only.
  lookup(lookuptype::Ligature,
         {{{{cls({uint16_t(f)}), cls({uint16_t(i)})}, cls({uint16_t(t)})},
           {{cls({uint16_t(a)}), cls({uint16_t(b)})}, cls({uint16_t(x), uint16_t(t)})}}},
         "liga");

  // For x, the first smcp subtable already gives a. In ss01 the first rule pairs b with x at the
  // second position and the second rule pairs c with x at the first, so both count. The ligature a
  // b has x first in its output and counts for x, not for t. Ligature sources stand first although
  // that lookup was added last.
  const struct {
    int glyph;
    QStringList sources;
  } cases[] = {
      {t, {"f i:liga", "b:smcp", "a:ss01"}},
      {x, {"a b:liga", "a:smcp", "b:ss01", "c:ss01"}},
      {a, {}},
      {t, {"f i:liga", "b:smcp", "a:ss01"}},  // asked twice: each data gets its own
  };
  TNewNames names;
  // The unique pointers own the data, while asked only borrows them for the call, so together has
  // to outlive it.
  std::vector<std::unique_ptr<TGlyphNameData>> together;
  std::vector<TGlyphNameData*> asked;
  for (const auto& k : cases) {
    together.push_back(std::make_unique<TGlyphNameData>(&names, doc[k.glyph]));
    asked.push_back(together.back().get());
  }
  // One call fills the data of all glyphs asked for. The loop then asks for each glyph alone and
  // expects the same sources, so the two ways of asking cannot drift apart.
  GetSuggestedGlyphNameInfo(set, asked);
  for (size_t n = 0; n < std::size(cases); ++n) {
    EXPECT_EQ(SourcesOf(*together[n]), cases[n].sources) << doc[cases[n].glyph]->Name().toStdString();
    TGlyphNameData alone(&names, doc[cases[n].glyph]);
    EXPECT_EQ(GetSuggestedGlyphNameInfo(set, &alone), !cases[n].sources.isEmpty());
    EXPECT_EQ(SourcesOf(alone), cases[n].sources) << doc[cases[n].glyph]->Name().toStdString();
  }
}

