// The feature-set optimizer's entry points and steps, the naming counters,
// the join/split bookkeeping and the natural order of names.
#include <gtest/gtest.h>

#include "gsubtestsupport.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.optimizer.h"
#include "layout/featureset.scripts.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// The tests build small feature sets in memory, run one optimizer entry point or a feature set
// method on them and compare what is left in the set. The document class supplies the building
// steps: lookups come first, then features that list them, then languages that list the features.
// Its helpers return plain pointers into the set, and several tests compare those same pointers
// after the pass to see which object survived a merge. A derived document further down adds
// masters, code points and anchors for the tests of anchor class merging.
class TOptimizerDocument : public gsubtest::TGSUBDocument {
 public:
  // A single substitution lookup with one rule, so it is not empty.
  TAbstractFeatureSetLookup* Lookup(const char* aName) {
    // The lookup is reached through its subtable's parent. The rule maps glyph 1 to glyph 2;
    // without it the clean-up would count the lookup as empty and drop it.
    auto* sub = AddSub<TGSUBSingleLookupSub>(11);
    sub->Parent()->SetName(QString::fromLatin1(aName));
    AddRule(sub, {{1}}, {{2}});
    return sub->Parent();
  }
  TOpenTypeFeature* Feature(const char* aTag, std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
    TOpenTypeFeature* feature = Set->AddFeature(FeatureTag(aTag));
    for (TAbstractFeatureSetLookup* l : aLookups) feature->Lookups().Add(l);
    return feature;
  }
  TOpenTypeFeatureLanguage* Language(const char* aScript, const char* aLanguage) {
    TOpenTypeFeatureScript* script = Set->Scripts().FindByTag(ScriptTag(aScript));
    // A script is added only when its tag is not there yet, so two calls with "latn" give two
    // languages of one script.
    if (!script) script = Set->AddScript(ScriptTag(aScript));
    // A null language name selects the script's default language.
    return script->ForceLanguage(aLanguage ? TOpenTypeLanguageTag::FromText(aLanguage) : DefaultLanguageTag);
  }
  QStringList FeatureTags() const {
    QStringList tags;
    for (const TOpenTypeFeature* f : Set->Features()) tags << FeatureTagToString(f->Tag());
    return tags;
  }
};

}  // namespace

TEST(NaturalOrder, DigitRunsByValueLettersWithoutCaseThenCodeUnits) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // "ss2" sorts before "ss10" because 2 is less than 10, although the character '2' is greater
  // than '1'. "abc" sorts before "ABD" because case is ignored until the rest is equal. Code units
  // break a tie: "a01" and "a1" have runs of equal value, so '0' before '1' decides, and "Alpha"
  // goes before "alpha" because 'A' is the lower code unit.
  const Case cases[] = {
      {"ss2", "ss10", -1},   {"ss10", "ss2", 1},     {"abc", "ABD", -1},  {"file10b", "file10a", 1},
      {"x", "x", 0},         {"a", "a1", -1},        {"a01", "a1", -1},   {"cv99", "cv100", -1},
      {"Alpha", "alpha", -1}, {"alpha", "Alpha", 1}, {"", "a", -1},
  };
  for (const Case& c : cases) {
    const int r = NaturalCompareStr(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the comparison.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
  }
  const QStringList list = {QStringLiteral("ss10"), QStringLiteral("ss2")};
  EXPECT_GT(NaturalCompareStringListItems(list, 0, 1), 0);
}

TEST(NamingHelpers, CountersAndJoinSplitBookkeeping) {
  TFeatureNamingCounter features;
  // Asking for the count of an unseen tag gives 0 and does not advance it: the first increment
  // below still returns 1.
  EXPECT_EQ(features.GetCount(FeatureTag("liga")), 0);
  EXPECT_EQ(features.IncGetCount(FeatureTag("liga")), 1);
  EXPECT_EQ(features.IncGetCount(FeatureTag("kern")), 1);
  EXPECT_EQ(features.IncGetCount(FeatureTag("liga")), 2);
  EXPECT_EQ(features.GetCount(FeatureTag("liga")), 2);

  TOptimizerDocument doc;
  TLookupNamingCounter lookups;
  TAbstractFeatureSetLookup* a = doc.Lookup("a");
  // A lookup is counted under its type. Counting this one and then the bare number 11 therefore
  // reaches 2, while 14 starts at 1 again.
  EXPECT_EQ(lookups.IncGetCount(a), 1);
  EXPECT_EQ(lookups.IncGetCount(11), 2);
  EXPECT_EQ(lookups.IncGetCount(14), 1);

  TOptimizerDocument other;
  TJoinSplitHelper helper;
  // The two features live in different sets. An entry is found by the target set together with the
  // source feature, so the same source looked up with its own set finds nothing.
  TOpenTypeFeature* source = doc.Feature("liga", {});
  TOpenTypeFeature* copy = other.Feature("liga", {});
  helper.Add(other.Set.get(), source, copy);
  TAbstractFeatureSetObject* found = nullptr;
  EXPECT_TRUE(helper.Find(other.Set.get(), source, found));
  EXPECT_EQ(found, copy);
  EXPECT_FALSE(helper.Find(doc.Set.get(), source, found));
  // A second entry of the pair does not replace the first.
  helper.Add(other.Set.get(), source, other.Feature("kern", {}));
  EXPECT_TRUE(helper.Find(other.Set.get(), source, found));
  EXPECT_EQ(found, copy);
  EXPECT_EQ(helper.Count(), 2);
}

TEST(FeatureSetOptimizer, DuplicateFeaturesMergeIntoTheEarliest) {
  TOptimizerDocument doc;
  TAbstractFeatureSetLookup* l1 = doc.Lookup("l1");
  TAbstractFeatureSetLookup* l2 = doc.Lookup("l2");
  TOpenTypeFeature* first = doc.Feature("liga", {l1, l2});
  // The same two lookups in the opposite order still make this a duplicate of the first feature.
  // The third has only l1, so it stays although its tag is equal.
  TOpenTypeFeature* second = doc.Feature("liga", {l2, l1});
  TOpenTypeFeature* other = doc.Feature("liga", {l1});
  TOpenTypeFeatureLanguage* both = doc.Language("latn", nullptr);
  both->Features().Add(first);
  both->Features().Add(second);
  TOpenTypeFeatureLanguage* later = doc.Language("latn", "TRK ");
  later->Features().Add(second);
  later->Features().Add(other);
  TOpenTypeFeatureSetOptimizer(doc.Set.get()).OptimizeForSave();
  ASSERT_EQ(doc.Set->Features().Count(), 2);
  EXPECT_EQ(doc.Set->Features().Items(0), first);
  EXPECT_EQ(both->Features().List(), (std::vector<TOpenTypeFeature*>{first}));
  // This language never listed the first feature. Its reference to the removed duplicate is
  // redirected, keeps its place before the other feature, and must not be left pointing at the
  // removed one.
  EXPECT_EQ(later->Features().List(), (std::vector<TOpenTypeFeature*>{first, other}));
}

TEST(FeatureSetOptimizer, AnEmptySizeFeatureSurvivesOnlyWithADesignSize) {
  // The optimizer's pass and the set's preparation for writing, which runs it.
  for (bool prepare : {false, true})
    for (uint16_t designSize : {uint16_t(0), uint16_t(120)}) {
      TOptimizerDocument doc;
      doc.Set->FeatureParams().OTLFFeatureParamOpticalSize().DesignSize = designSize;
      doc.Language("DFLT", nullptr)->Features().Add(doc.Feature("size", {}));
      // "salt" has no lookups either and goes in all four runs, which shows that the design size
      // rescues only "size".
      doc.Language("DFLT", nullptr)->Features().Add(doc.Feature("salt", {}));
      if (prepare)
        doc.Set->PrepareForSave();
      else
        TOpenTypeFeatureSetOptimizer(doc.Set.get()).OptimizeForSave();
      EXPECT_EQ(doc.FeatureTags(), designSize ? QStringList{QStringLiteral("size")} : QStringList{})
          << designSize << " " << prepare;
    }
}

TEST(FeatureSetOptimizer, InternalTagsGoAfterCompilingAndLoadingOnly) {
  for (int entry = 0; entry < 3; ++entry) {
    TOptimizerDocument doc;
    TAbstractFeatureSetLookup* l = doc.Lookup("l");
    doc.Language("latn", nullptr)->Features().Add(doc.Feature("z001", {l}));
    doc.Language("latn", nullptr)->Features().Add(doc.Feature("kern", {l}));
    // Here the internal tag is on the language and not on the feature, so both kinds of tag are
    // covered.
    doc.Language("latn", "z002")->Features().Add(doc.Feature("liga", {l}));
    TOpenTypeFeatureSetOptimizer optimizer(doc.Set.get());
    if (entry == 0) optimizer.OptimizeAfterFontCompile();
    if (entry == 1) optimizer.OptimizeAfterFontLoad();
    if (entry == 2) optimizer.OptimizeGeneric();
    TOpenTypeFeatureScript* script = doc.Set->Scripts().FindByTag(ScriptTag("latn"));
    ASSERT_NE(script, nullptr) << entry;
    const bool kept = entry == 2;
    EXPECT_EQ(doc.FeatureTags().contains(QStringLiteral("z001")), kept) << entry;
    // The count is 1 when "z002" is kept, so the default language, which is present too, is not
    // counted in this list.
    EXPECT_EQ(script->Languages().Count() == 1, kept) << entry;
  }
}

TEST(FeatureSetOptimizer, TheGeneralCleanUpDropsWhatNothingUses) {
  // The optimizer's pass and the set's CleanUp, which runs it.
  for (bool member : {false, true}) {
    TOptimizerDocument doc;
    TAbstractFeatureSetLookup* used = doc.Lookup("used");
    doc.Lookup("unused");
    // Added straight to the set, without the helper, this lookup has no subtable. "liga" refers to
    // it, so it must go for being empty and not for being unused.
    TAbstractFeatureSetLookup* empty = doc.Set->AddLookup(11);
    empty->SetName(QStringLiteral("empty"));
    doc.Language("latn", nullptr)->Features().Add(doc.Feature("liga", {used, empty}));
    // The reference from "calt" does not matter for the result: "used" stays because "liga" is
    // reachable from a language, and "calt" itself goes.
    doc.Feature("calt", {used});  // in no language
    doc.Set->AddScript(ScriptTag("grek"));
    if (member)
      doc.Set->CleanUp();
    else
      TOpenTypeFeatureSetOptimizer(doc.Set.get()).OptimizeGeneric();
    QStringList lookups;
    for (const TAbstractFeatureSetLookup* l : doc.Set->Lookups()) lookups << l->Name();
    EXPECT_EQ(lookups, QStringList{QStringLiteral("used")}) << member;
    EXPECT_EQ(doc.FeatureTags(), QStringList{QStringLiteral("liga")}) << member;
    EXPECT_EQ(doc.Set->Scripts().FindByTag(ScriptTag("grek")), nullptr) << member;
    EXPECT_NE(doc.Set->Scripts().FindByTag(ScriptTag("latn")), nullptr) << member;
  }
}

TEST(VirtualFeatureSet, BorrowsLookupsAndClassesWithoutFreeingThem) {
  TOptimizerDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.Lookup("borrowed");
  TGlyphClass* glyphs = doc.ClassOf({3, 4});
  {
    // The inner block makes the virtual set's destructor run before the last checks. Those read
    // the lookup and the class through the old pointers, which would dangle if the virtual set had
    // freed what it borrowed.
    TVirtualOpenTypeFeatureSet half(&doc.Font);
    half.Lookups().Add(lookup);
    half.GlyphClasses().Add(glyphs);
    half.AddFeature(FeatureTag("liga"))->Lookups().Add(lookup);
    half.AssignQM14(*doc.Set);
    EXPECT_EQ(half.Lookups().Count(), 1);
    EXPECT_EQ(half.Features().Count(), 1);
  }
  EXPECT_EQ(lookup->Name(), "borrowed");
  EXPECT_EQ(glyphs->GlyphCount(), 2);
  EXPECT_EQ(doc.Set->Lookups().IndexOf(lookup), 0);
}

namespace {

// Glyphs with code points, one master, and anchors set by hand.
class TAnchorDocument : public TOptimizerDocument {
 public:
  // The masters are built from the axes, so the axes must be declared first among the members,
  // whatever order this list is written in.
  TAnchorDocument() : Masters(Axes) {
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Set->SetVariationModel(&Masters, &Store);
    Font.BeginUpdate();
    Font.AddCharacter(0x0301, kAcute);
    Font.AddCharacter(0x0061, 2);
    Font.AddCharacter(0x0430, 3);
    Font.EndUpdate(false);
  }
  // The set belongs to the base class and would normally be destroyed after the members here. It
  // holds pointers to the masters and the store, so it is released first, while both still exist.
  ~TAnchorDocument() { Set.reset(); }
  TAnchorClass* Class(const char* aName) { return Set->Anchors().Classes().CreateClass(QString::fromLatin1(aName)); }
  // Coordinates are narrowed to 16 bits, so callers must stay within -32768 to 32767.
  void Anchor(int aGlyph, TAnchorClass* aClass, bool aMark, int aX, int aY) {
    TOTGPOSAnchor* anchor = Set->Anchors().ForceAnchor(Glyph(aGlyph), aClass, aMark, 0, nullptr);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }
  QStringList Names() const {
    QStringList names;
    for (const TAnchorClass* c : Set->Anchors().Classes()) names << c->Name();
    return names;
  }
  static constexpr int kAcute = 1;  // U+0301; 2 is Latin, 3 Cyrillic, the rest have no code point
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
};

}  // namespace

TEST(AnchorClassMerging, ClassesMergeOnlyWhenTheyAgreeOnEnoughGlyphs) {
  for (int bases : {10, 11}) {
    TAnchorDocument doc;
    TAnchorClass* from = doc.Class("Anchor_1");
    TAnchorClass* into = doc.Class("Anchor_2");
    doc.Anchor(10, from, false, 300, 700);
    for (int g = 10; g < 10 + bases; ++g) doc.Anchor(g, into, false, 300, 700);
    TOpenTypeFeatureSetOptimizer(doc.Set.get()).MergeAnchorClasses();
    // One shared glyph of ten bases is a tenth; of eleven it is not.
    EXPECT_EQ(doc.Names().size(), bases == 10 ? 1 : 2) << bases;
    // Every glyph keeps one set per listed class it uses, none of a class gone.
    const TGlyphAnchors& anchors = doc.Set->Anchors();
    for (int32_t i = 0; i < anchors.Count(); ++i) {
      const TVarAnchorSetList& sets = anchors.Items(i)->VarAnchorSetList();
      // The conditional applies to the whole "or" expression. With 10 bases the classes have
      // merged and each glyph has one set; with 11 they stay apart, and only the first entry,
      // glyph 10, holds a set of both classes.
      EXPECT_EQ(sets.Count(), bases == 10 || i > 0 ? 1 : 2) << bases << " glyph entry " << i;
      for (int32_t s = 0; s < sets.Count(); ++s)
        EXPECT_GE(anchors.Classes().IndexOf(sets.Items(s)->AnchorClass), 0) << bases << " glyph entry " << i;
    }
  }
  // A shared glyph placed differently keeps the classes apart.
  TAnchorDocument doc;
  TAnchorClass* from = doc.Class("Anchor_1");
  TAnchorClass* into = doc.Class("Anchor_2");
  doc.Anchor(10, from, false, 300, 700);
  // One unit of difference in x is enough to refuse the merge, although the two classes share
  // their only glyph.
  doc.Anchor(10, into, false, 301, 700);
  TOpenTypeFeatureSetOptimizer optimizer(doc.Set.get());
  EXPECT_FALSE(optimizer.CanMergeAnchorClasses(from, into));
  // The entry and exit class is refused as a source for merging into an ordinary class.
  EXPECT_FALSE(optimizer.CanMergeAnchorClasses(&doc.Set->Anchors().Classes().EntryExitClass(), into));
}

TEST(AnchorClassMerging, ALaterMergeSeesTheGlyphsAnEarlierOneMoved) {
  // Anchor_2 merges into Anchor_3 first (they share glyph 10), which then
  // holds bases 10 to 20. Whether Anchor_1 joins depends on those bases: it
  // shares two of them placed alike (a tenth of eleven), or it shares 10
  // alike but 12 placed apart. Glyph 10 keeps the set later in its list,
  // whichever class it had first.
  struct Case {
    // In the second case a check against the bases Anchor_3 had at the start, glyph 10 alone,
    // would see full agreement and merge. Only the moved glyph 12, at x 300 against 305 here,
    // keeps the classes apart.
    std::vector<std::pair<int, int>> first;  // Anchor_1's bases and their x
    int classesLeft;
  };
  // The order in which the classes get their anchor on glyph 10 sets the order of that glyph's
  // list, so both orders are tried and must end with the same number of classes.
  for (bool thirdFirst : {true, false})
    for (const Case& c : {Case{{{15, 300}, {16, 300}}, 1}, Case{{{10, 300}, {12, 305}}, 2}}) {
      TAnchorDocument doc;
      TAnchorClass* first = doc.Class("Anchor_1");
      TAnchorClass* second = doc.Class("Anchor_2");
      TAnchorClass* third = doc.Class("Anchor_3");
      if (thirdFirst) doc.Anchor(10, third, false, 300, 700);
      for (int g = 10; g <= 20; ++g) doc.Anchor(g, second, false, 300, 700);
      if (!thirdFirst) doc.Anchor(10, third, false, 300, 700);
      for (const auto& [glyph, x] : c.first) doc.Anchor(glyph, first, false, x, 700);
      TOpenTypeFeatureSetOptimizer(doc.Set.get()).MergeAnchorClasses();
      EXPECT_EQ(doc.Names().size(), c.classesLeft)
          << thirdFirst << " " << doc.Names().join(QLatin1Char(' ')).toStdString();
    }
}

TEST(AnchorClassMerging, ClassesAreNamedAfterTheirMarks) {
  struct Case {
    int secondBase;  // the base glyph of the class with fewer bases
    const char* derived;
  };
  // Both classes have the acute as their mark and so want the name "top". The one with two bases
  // gets it. The other is told apart by script when its base is the Cyrillic glyph 3, and by a
  // number when its base is glyph 20, which has no code point to give a script.
  for (const Case& c : {Case{3, "top-cyrl"}, Case{20, "top2"}}) {
    TAnchorDocument doc;
    TAnchorClass* busy = doc.Class("Anchor_1");
    TAnchorClass* quiet = doc.Class("Anchor_2");
    doc.Anchor(2, busy, false, 300, 700);
    doc.Anchor(21, busy, false, 300, 700);
    doc.Anchor(TAnchorDocument::kAcute, busy, true, 0, 500);
    doc.Anchor(c.secondBase, quiet, false, 300, 700);
    doc.Anchor(TAnchorDocument::kAcute, quiet, true, 10, 500);  // placed apart: no merge
    TOpenTypeFeatureSetOptimizer(doc.Set.get()).MergeAnchorClasses();
    EXPECT_EQ(doc.Names(), QStringList({QStringLiteral("top"), QString::fromLatin1(c.derived)})) << c.derived;
  }
}
