// Mark, mkmk, mark-to-ligature and cursive lookups generated from anchors,
// per script of the font's glyphs, on small documents built in the test.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

// Scripts and mark classes come from the Unicode data.
class FeatureBuilder : public qmtest::FontDataSuite {};

struct TGlyphSpec {
  // A negative value adds a glyph without a code point, which a test can then find only by its
  // Name.
  int32_t Codepoint;
  const char* BaseAnchors;  // anchor classes on the base side, blank-separated
  // Written like BaseAnchors. A class named on both sides makes a stacking mark: it attaches to a
  // base and carries further marks itself.
  const char* MarkAnchors;
  // The specs are filled by position, so a glyph that only needs a name still has to spell out the
  // three flags before it.
  bool Ligature = false;
  bool Entry = false;
  bool Exit = false;
  const char* Name = nullptr;  // unencoded when the code point is -1
};

// Fills an empty font from the specs. Anchors are made without coordinates, because the tests here
// look at which lookups and classes arise and not at positions.
void Build(TFontContainer& aFont, const std::vector<TGlyphSpec>& aGlyphs) {
  aFont.ForceDefaultInstance();
  aFont.BeginUpdate();
  for (const TGlyphSpec& spec : aGlyphs) {
    TGlyphContainer* glyph = spec.Codepoint >= 0 ? aFont.AddCharacterEx(spec.Codepoint) : aFont.AddGlyph();
    // A glyph without a given name keeps the one it got on being added: U+0131 is expected as
    // "idotless" further down.
    if (spec.Name) glyph->SetName(QLatin1String(spec.Name));
    // Without the flag the type stays as the font set it when the glyph was added.
    if (spec.Ligature) glyph->SetOTType(TGlyphOpenTypeType::gotLigature);
    TGlyphAnchors& anchors = aFont.FeatureSet().Anchors();
    // Base side first, then mark side. Empty strings yield no parts, so "" adds no anchor and
    // creates no class.
    for (bool mark : {false, true})
      for (const QString& name : QString::fromLatin1(mark ? spec.MarkAnchors : spec.BaseAnchors).split(' ', Qt::SkipEmptyParts))
        anchors.ForceAnchor(glyph, aFont.FeatureSet().AnchorClasses().ForceClass(name), mark, 0, nullptr);
    if (spec.Entry) anchors.ForceEntry(glyph, nullptr);
    if (spec.Exit) anchors.ForceExit(glyph, nullptr);
  }
  aFont.EndUpdate();
}

// "name:feature:flags" per lookup, in list order.
QStringList Lookups(TFontContainer& aFont) {
  QStringList result;
  TOpenTypeFeatureSet& set = aFont.FeatureSet();
  for (int32_t i = 0; i < set.Lookups().Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = set.Lookups().Items(i);
    // A lookup that no feature uses leaves the middle part empty, as in "Mine::0".
    QStringList features;
    for (TOpenTypeFeature* feature : set.Features().List())
      if (feature->Lookups().IndexOf(lookup) >= 0) features << FeatureTagToString(feature->Tag());
    // Several features in the set can have the same tag and share a lookup; the tag is to appear
    // once.
    features.removeDuplicates();
    // The flags are the OpenType lookup flags as a decimal sum: 1 is right to left, 8 ignores
    // marks, so 9 means both.
    result << QStringLiteral("%1:%2:%3").arg(lookup->Name(), features.join(QLatin1Char(','))).arg(lookup->Flags());
  }
  return result;
}

// "class=glyph glyph" for the classes the builder names.
QStringList Classes(TFontContainer& aFont) {
  QStringList result;
  TGlyphClassList& classes = aFont.FeatureSet().GlyphClasses();
  for (int32_t i = 0; i < classes.Count(); ++i) {
    TGlyphClass* c = classes.Items(i);
    // Only classes of the font's own list count here; others, such as the single-glyph ones that
    // DescribeBuilt spells out, would swamp the result.
    if (c->Source() != TGlyphClassSource::gcsFont) continue;
    QStringList glyphs;
    // Glyphs appear as hexadecimal code points in class order, so the expected strings check the
    // order as well as the members.
    for (TGlyphContainer* g : AsGlyphContainers(c->Glyphs())) glyphs << QString::number(g->PreferredCodePoint(), 16);
    result << c->Name() + QLatin1Char('=') + glyphs.join(QLatin1Char(' '));
  }
  return result;
}

}  // namespace

// The lists are compared whole, so a lookup or class too many fails a case just as an absent one
// does. Each case gets its own font and builder, and nothing carries over.
TEST_F(FeatureBuilder, MarkLookupsFromAnchors) {
  struct TCase {
    const char* Name;
    std::vector<TGlyphSpec> Glyphs;
    QStringList Lookups;
    QStringList Classes;
    // Null means that ClassMarkTop() is to give no class. That holds for the Hebrew cases too,
    // although their fonts do get a class hebr_mark_top.
    const char* MarkTop;
  };
  // An anchor class needs both sides to give a lookup: "B" has a bottom anchor but no mark does,
  // so nothing is made for bottom. A stacking mark such as 300 is listed among the marks and the
  // mkmk bases, but not among the plain bases. For Hebrew, the mark and mkmk lookups carry flag 1
  // and the ligature lookup 0.
  const TCase cases[] = {
      {"a hidden class", {{0x41, "#hidden", ""}, {0x301, "", "#hidden"}}, {}, {}, nullptr},
      {"bases and marks",
       {{0x41, "top", ""}, {0x42, "top bottom", ""}, {0x300, "", "top"}},
       {"latn_mark_top:mark:0"},
       {"latn_base_top=41 42", "latn_mark_top=300"},
       "latn_mark_top"},
      {"a stacking mark",
       {{0x41, "top", ""}, {0x300, "top", "top"}, {0x301, "", "top"}},
       {"latn_mark_top:mark:0", "latn_mkmk_top:mkmk:0"},
       {"latn_base_top=41", "latn_mark_top=300 301", "latn_mkmk_base_top=300", "latn_mkmk_mark_top=300 301"},
       "latn_mark_top"},
      {"ligatures only",
       {{0xFB01, "top", "", true}, {0x300, "", "top"}},
       {"latn_mklg_top:mark:0"},
       {"latn_liga_top=fb01", "latn_mark_top=300"},
       "latn_mark_top"},
      {"right to left",
       {{0x5D0, "top", ""}, {0xFB2E, "top", "", true}, {0x5B8, "top", "top"}, {0x5B7, "", "top"}},
       {"hebr_mark_top:mark:1", "hebr_mkmk_top:mkmk:1", "hebr_mklg_top:mark:0"},
       {"hebr_base_top=5d0", "hebr_liga_top=fb2e", "hebr_mark_top=5b8 5b7", "hebr_mkmk_base_top=5b8",
        "hebr_mkmk_mark_top=5b8 5b7"},
       nullptr},
      // A neutral base and mark only: Latin, present through "B", gets nothing.
      {"neutral glyphs only", {{0x2D, "top", ""}, {0x300, "", "top"}, {0x42, "", ""}}, {}, {}, nullptr},
      // A neutral mark serves the script of the base.
      {"a neutral mark", {{0x300, "", "top"}, {0x5D0, "top", ""}}, {"hebr_mark_top:mark:1"},
       {"hebr_base_top=5d0", "hebr_mark_top=300"}, nullptr},
  };
  for (const TCase& c : cases) {
    // Adds the case name to failure messages, since the checks below are the same lines for each
    // case.
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    Build(font, c.Glyphs);
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddAnchorBased();
    EXPECT_EQ(Lookups(font), c.Lookups);
    EXPECT_EQ(Classes(font), c.Classes);
    // A null name converts to an empty string, which equals the empty one used when there is no
    // class.
    EXPECT_EQ(builder.ClassMarkTop() ? builder.ClassMarkTop()->Name() : QString(), QString::fromLatin1(c.MarkTop));
  }
}

TEST_F(FeatureBuilder, CursiveLookupsPerScript) {
  TFontContainer font;
  // A neutral kashida with an exit joins Arabic, not Latin.
  Build(font, {{0x628, "", "", false, true, true}, {0x640, "", "", false, false, true}, {0x41, "", "", false, true, false},
               {0x42, "", "", false, false, false}});
  TOpenTypeFeatureBuilder builder(&font);
  // Cursive anchors have a call of their own; AddAnchorBased, used for the marks, is not needed
  // here.
  builder.AddCursivePositioning();
  // The scripts come from data/Unicode/Scripts.txt: without it there are no lookups to read.
  ASSERT_EQ(Lookups(font), (QStringList{"arab_curs:curs:9", "latn_curs:curs:8"}));
  TOpenTypeFeatureSet& set = font.FeatureSet();
  const auto sides = [&](const char* aName) {
    // The cast and the unchecked FindByName rely on the assert above, which has established that
    // both lookups exist under these names. In a cursive subtable the exits are in Base() and the
    // entries in Mark().
    auto* sub = static_cast<TGPOSXXXLookupSub*>(set.Lookups().FindByName(QLatin1String(aName))->SubTables().Items(0));
    QStringList exits, entries;
    for (int32_t i = 0; i < sub->Base().Count(); ++i)
      exits << QString::number(sub->Base().Items(i)->Glyphs()[0]->PreferredCodePoint(), 16);
    for (int32_t i = 0; i < sub->Mark().Count(); ++i)
      entries << QString::number(sub->Mark().Items(i)->Glyphs()[0]->PreferredCodePoint(), 16);
    return exits.join(QLatin1Char(' ')) + QStringLiteral(" / ") + entries.join(QLatin1Char(' '));
  };
  // U+0628 has both anchors and stands on both sides; the kashida has only an exit and stands on
  // the left alone.
  EXPECT_EQ(sides("arab_curs"), QStringLiteral("628 640 / 628"));
  // The left side is empty because U+0041 has only an entry. U+0042, with no cursive anchor, is in
  // neither lookup.
  EXPECT_EQ(sides("latn_curs"), QStringLiteral(" / 41"));
}

TEST_F(FeatureBuilder, ASecondRunReplacesItsLookupsInPlace) {
  TFontContainer font;
  Build(font, {{0x41, "top", ""}, {0x300, "top", "top"}, {0x301, "", "top"}, {0x628, "", "", false, true, true}});
  // A lookup of the user's before the generated ones stays first.
  font.FeatureSet().AddLookup(lookuptype::SingleAdjustment)->SetName(QStringLiteral("Mine"));
  // A new builder for each run, so the second has to recognise the earlier lookups from the font
  // itself and not from anything the first builder remembered.
  for (int run = 0; run < 2; ++run) {
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddCursivePositioning();
    builder.AddAnchorBased();
  }
  // The exact list shows that the second run neither added copies nor moved a lookup. The user's
  // lookup belongs to no feature, hence its empty middle part.
  EXPECT_EQ(Lookups(font), (QStringList{"Mine::0", "arab_curs:curs:9", "latn_mark_top:mark:0", "latn_mkmk_top:mkmk:0"}));
  QStringList classes = Classes(font);
  // The filter looks for a substring; the equals sign ties it to the end of the class name. A
  // count of one means that the class was reused and not added again.
  EXPECT_EQ(classes.filter(QStringLiteral("latn_mark_top=")).size(), 1);
}

namespace {

// "lookup: input > output" items of a simple subtable, or "rule: backtrack | input | lookahead -> lookup" of a
// chained one, by glyph names.
QString DescribeBuilt(TFontContainer& aFont, const char* aLookup) {
  TAbstractFeatureSetLookup* lookup = aFont.FeatureSet().Lookups().FindByName(QLatin1String(aLookup));
  // "none" lets a test state that a lookup must not exist, in the same way as it states a content.
  if (!lookup) return QStringLiteral("none");
  const auto names = [](const TGlyphClassReferenceList& aList) {
    QStringList out;
    for (int32_t i = 0; i < aList.Count(); ++i) {
      const TGlyphClass* c = aList.Items(i);
      // Named classes are shown as "@name" without their members; only single-glyph classes are
      // spelled out by glyph name. A changed class content therefore does not show in this text.
      if (c->Source() != TGlyphClassSource::gcsSingle) {
        out << QLatin1Char('@') + c->Name();
        continue;
      }
      for (TGlyphContainer* g : AsGlyphContainers(c->Glyphs())) out << g->Name();
    }
    return out.join(QLatin1Char(' '));
  };
  QStringList out;
  // Only the first subtable is described. If it is neither a simple substitution nor a chained
  // context, the result is an empty string.
  TAbstractFeatureSetLookupSub* sub = lookup->SubTables().Items(0);
  if (auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(sub)) {
    for (int32_t i = 0; i < simple->Items().Count(); ++i)
      out << names(simple->Items().Items(i)->Input()) + QStringLiteral(" > ") + names(simple->Items().Items(i)->Output());
  } else if (auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
    for (TContextRule* rule : context->Rules().List()) {
      QStringList applied;
      // A rule names the lookups it applies, so the link from a chained lookup to its "_ref"
      // partner is checked as well.
      for (TContextSubstTable* t : rule->SubstTables().List()) applied << (t->Table ? t->Table->Name() : QStringLiteral("?"));
      // An empty part leaves its blanks standing, so expected strings can begin with " | " or
      // contain "|  ->".
      out << names(rule->BackTrack()) + QStringLiteral(" | ") + names(rule->Input()) + QStringLiteral(" | ") +
                 names(rule->LookAhead()) + QStringLiteral(" -> ") + applied.join(QLatin1Char(','));
    }
    // The filter belongs to the lookup and not to a rule, so it comes once, as a last item. Marks
    // outside that class are skipped in matching: a mark below would not hide the top mark after
    // it.
    if (lookup->FilterClass()) out << QStringLiteral("filter @") + lookup->FilterClass()->Name();
  }
  return out.join(QStringLiteral("; "));
}

}  // namespace

TEST_F(FeatureBuilder, GlyphCompositionWithTheMarks) {
  struct TCase {
    const char* Name;
    std::vector<TGlyphSpec> Glyphs;
    // Unlike the table for the mark lookups, this lists only the lookups a case is about; others
    // may arise unchecked.
    std::vector<std::pair<const char*, QString>> Expected;  // lookup, description
  };
  // The acute and grave need names because variants and stacks are found by name: "acutecomb.case"
  // belongs to "acutecomb", and "acutecomb_gravecomb" is made of both.
  const TGlyphSpec i{0x69, "top", ""}, dotless{0x131, "top", ""}, acute{0x301, "", "top", false, false, false, "acutecomb"},
      grave{0x300, "", "top", false, false, false, "gravecomb"};
  // For the dotless i the letter is the input and the mark the lookahead, so the letter changes.
  // For the case and cap variants the letter is the backtrack and the mark the input, so the mark
  // changes. The narrow lookup is "none" because that font has no ".narrow" glyph.
  const TCase cases[] = {
      {"dotless i before top marks",
       {i, dotless, acute, {0x41, "top", ""}},
       {{"latn_ccmp_todotless", QStringLiteral(" | @latn_base_todotless | @latn_mark_top -> latn_ccmp_todotless_ref; "
                                                "filter @latn_mark_top")},
        {"latn_ccmp_todotless_ref", QStringLiteral("i > idotless")}}},
      {"no top class", {i, dotless, {0x301, "", "bottom"}, {0x41, "bottom", ""}},
       {{"latn_ccmp_todotless", QStringLiteral("none")}}},
      {"case and cap variants",
       {acute, {-1, "", "top", false, false, false, "acutecomb.case"}, {-1, "", "top", false, false, false, "acutecomb.cap"},
        {0x41, "top", "", false, false, false, "A"}, {0x61, "top", "", false, false, false, "a"},
        {-1, "top", "", false, false, false, "a.sc"}},
       {{"latn_ccmp_tocase_ref", QStringLiteral("acutecomb > acutecomb.case")},
        {"latn_ccmp_tocase", QStringLiteral("@latn_base_case | @latn_mark_tocase |  -> latn_ccmp_tocase_ref; "
                                             "filter @latn_mark_tocase")},
        {"latn_ccmp_tocap_ref", QStringLiteral("acutecomb > acutecomb.cap")},
        {"latn_ccmp_tocap", QStringLiteral("@latn_base_cap | @latn_mark_tocap |  -> latn_ccmp_tocap_ref; "
                                            "filter @latn_mark_tocap")},
        {"latn_ccmp_tonarrow", QStringLiteral("none")}}},
      {"stacked marks", {acute, grave, {-1, "", "top", false, false, false, "acutecomb_gravecomb"}, {0x41, "top", ""}},
       {{"latn_ccmp_mark_stacked", QStringLiteral("acutecomb gravecomb > acutecomb_gravecomb")}}},
      // The script part follows the components: shadda_fatha-ar is shadda-ar and fatha-ar.
      {"stacked Arabic marks in both orders",
       {{0x628, "top", ""}, {0x651, "", "top", false, false, false, "shadda-ar"},
        {0x64E, "", "top", false, false, false, "fatha-ar"}, {-1, "", "top", false, false, false, "shadda_fatha-ar"}},
       {{"arab_ccmp_mark_stacked", QStringLiteral("shadda-ar fatha-ar > shadda_fatha-ar; "
                                                  "fatha-ar shadda-ar > shadda_fatha-ar")}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    Build(font, c.Glyphs);
    TOpenTypeFeatureBuilder builder(&font);
    // The composition lookups need no call of their own: this one makes them along with the mark
    // lookups, whose top class they use.
    builder.AddAnchorBased();
    for (const auto& [lookup, expected] : c.Expected) EXPECT_EQ(DescribeBuilt(font, lookup), expected) << lookup;
  }
}

TEST_F(FeatureBuilder, NarrowMarksAfterNarrowLetters) {
  TFontContainer font;
  Build(font, {{0x301, "", "top", false, false, false, "acutecomb"},
               {-1, "", "top", false, false, false, "acutecomb.narrow"},
               {0x69, "top", "", false, false, false, "i"},
               {0x6D, "top", "", false, false, false, "m"}});
  // The mark 300 wide; "i" 200 wide is narrower, "m" 800 wide is not.
  const auto box = [&](const char* aName, int aWidth, int aInk) {
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(font.GlyphByName(QLatin1String(aName), glyph));
    TGlyphLayerMaster* main = glyph->Layers().DefaultMaster();
    main->Metrics().InitAW(aWidth);
    TOutlinePath* path = main->Outline().Elements().AddPath(TBezierCurve::bcCubicCFF);
    for (const auto& p : {std::pair<int, int>{0, 0}, {0, 100}, {aInk, 100}, {aInk, 0}}) path->Contour().AddNewPoint(p.first, p.second, true);
    // The points were added to the contour directly, so the path and then the outline are told of
    // the change before the builder measures them.
    path->Changed();
    main->Outline().Changed();
  };
  // The mark has no advance but 300 of ink, so the expected 300 can only come from the ink. The
  // letters lie clearly on either side of it by both measures: "i" with 200 and 100, "m" with 800
  // and 700.
  box("acutecomb", 0, 300);
  box("i", 200, 100);
  box("m", 800, 700);
  // Created only after the boxes are drawn, since the width asked for next depends on them.
  TOpenTypeFeatureBuilder builder(&font);
  EXPECT_EQ(builder.NarrowWidth(), 300);
  builder.AddAnchorBased();
  EXPECT_EQ(DescribeBuilt(font, "latn_ccmp_tonarrow_ref"), QStringLiteral("acutecomb > acutecomb.narrow"));
  TGlyphClass* bases = font.FeatureSet().GlyphClasses().GetClassByName(QStringLiteral("latn_base_narrow"));
  // An assert, because the class is dereferenced right after.
  ASSERT_NE(bases, nullptr);
  QStringList names;
  for (TGlyphContainer* g : AsGlyphContainers(bases->Glyphs())) names << g->Name();
  // The exact list also shows that "m" was left out.
  EXPECT_EQ(names, QStringList{"i"});
}

TEST_F(FeatureBuilder, IsolatedFormsOfTwoMarksStackBothWays) {
  TFontContainer font;
  // U+FC5E is the isolated form of space, dammatan (U+064C) and shadda (U+0651).
  Build(font, {{0x628, "top", ""}, {0x64C, "", "top", false, false, false, "dammatan-ar"},
               {0x651, "", "top", false, false, false, "shadda-ar"}, {0xFC5E, "", "", false, false, false, "shaddadammatan-ar"}});
  // A presentation form is no mark by its character; the designer made it one.
  font.BeginUpdate();
  // The index follows the order of the specs, so 3 is the presentation form. Its type is set
  // before the builder is created.
  font.Items(3)->SetOTType(TGlyphOpenTypeType::gotMark);
  font.EndUpdate();
  TOpenTypeFeatureBuilder builder(&font);
  builder.AddAnchorBased();
  // The name has no underscore to split, so the components come from the character's
  // decomposition, with the space left out. The order there, dammatan before shadda, is the first
  // item; the reverse is the second, so either typing order gives the same glyph.
  EXPECT_EQ(DescribeBuilt(font, "arab_ccmp_mark_stacked"),
            QStringLiteral("dammatan-ar shadda-ar > shaddadammatan-ar; shadda-ar dammatan-ar > shaddadammatan-ar"));
}
