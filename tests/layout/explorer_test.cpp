/*
 * Builds small fonts with glyph classes and lookups, then checks the tree that a search for a
 * glyph or class name produces. The root takes a search string, and Update() fills it with a group
 * of matching classes, a group of lookups, or a single info line. Below the lookups come
 * subtables, and below those one leaf per match. Some tests compare the whole tree as indented
 * text, others follow pointers from leaves back to the rules. The rest call BuildExplorer, Find
 * and RemoveUnused directly, without a root.
 */
#include <gtest/gtest.h>

#include "gsubtestsupport.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.lookuptypes.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Glyphs g0 ..., the simple substitutions and the adjustments, one master.
class TExplorerDocument : public gsubtest::TGSUBDocument {
 public:
  TExplorerDocument() : TGSUBDocument(20), Masters(Axes) {
    RegisterGPOSAdjustmentLookups(*Set);
    RegisterGPOSAttachmentLookups(*Set);
    RegisterContextLookups(*Set);
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Set->SetVariationModel(&Masters, &Store);
  }
  // The set was given the addresses of Masters and Store. Members of this class are destroyed
  // before those of the base class, so the set has to go first, while both still exist.
  ~TExplorerDocument() { Set.reset(); }

  TGPOSSingle* AddSingle(TGPOSSingleLookupSub* aSub, TGlyphClass* aClass, int aXAdvance) {
    auto* rule = new TGPOSSingle(Set.get(), aClass);
    // The value is stored in the layer of the default master, which ForceMaster supplies for a
    // rule that has just been made.
    rule->Layers().ForceMaster(Masters.DefaultMaster())->Value().XAdvance = int16_t(aXAdvance);
    aSub->Items().Add(rule);
    return rule;
  }

  TGPOSPair* AddPair(TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond, int aXAdvance) {
    auto* pair = new TGPOSPair(Set.get(), aFirst, aSecond);
    // Only the first glyph of the pair gets a value, so the leaves read like "g4 @caps - wh (-40,
    // 0) no change", where the second side is left as it is.
    pair->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().XAdvance = int16_t(aXAdvance);
    aSub->Items().Add(pair);
    return pair;
  }

  // A rule of single-glyph (or class) positions, named aName.
  TContextRule* AddContextRule(TAbstractContextBaseLookupSub* aSub, const QString& aName,
                               std::initializer_list<TGlyphClass*> aBack, std::initializer_list<TGlyphClass*> aInput,
                               std::initializer_list<TGlyphClass*> aAhead) {
    auto* rule = new TContextRule(Set.get());
    rule->SetName(aName);
    // The backtrack list is kept in the order given, but the explorer shows it reversed: {caps,
    // g6} appears as "Backtrack: g6 @caps". Input and lookahead are shown in list order.
    for (TGlyphClass* c : aBack) rule->BackTrack().Add(c);
    for (TGlyphClass* c : aInput) rule->Input().Add(c);
    for (TGlyphClass* c : aAhead) rule->LookAhead().Add(c);
    aSub->Rules().Add(rule);
    return rule;
  }
  // Asking twice for the same glyph yields the same class object. Tests rely on this when they
  // compare a leaf's class pointer with a later Single(1).
  TGlyphClass* Single(int aGlyph) { return Classes().ForceByGlyphId(aGlyph); }

  // Must be declared before Masters, which is constructed from it, because members are initialized
  // in the order of their declaration.
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
};

// The tree as indented lines: "text" per node, two blanks per level.
void Dump(const TOTLFExplorerBase* aNode, int aDepth, QStringList& aLines) {
  aLines << QString(aDepth * 2, QLatin1Char(' ')) + aNode->DisplayName();
  // A node that is not a group is a leaf and ends the recursion.
  if (const auto* group = dynamic_cast<const TOTLFExplorerGroup*>(aNode))
    for (int32_t i = 0; i < group->Items().Count(); ++i) {
      // Checks the parent link of each child on the way, so comparing a tree as text also verifies
      // its upward links.
      EXPECT_EQ(group->Items()[i]->Parent(), group);
      Dump(group->Items()[i], aDepth + 1, aLines);
    }
}

// The search string has to be set before Update(), which builds the result from it. The root
// itself is not printed. Tests run several searches on one root, so each Update() must also clear
// away the result of the one before.
QStringList Tree(TOTLFExplorerRoot& aRoot, const QString& aSearch) {
  aRoot.SetSearchString(aSearch);
  aRoot.Update();
  QStringList lines;
  for (int32_t i = 0; i < aRoot.Items().Count(); ++i) Dump(aRoot.Items()[i], 0, lines);
  return lines;
}

using layouttest::L;

}  // namespace

// One font with a class, a substitution, a single and a pair adjustment,
// searched for glyphs, classes and texts that name nothing.
TEST(Explorer, ShowsWhereAGlyphOrAClassIsUsed) {
  TExplorerDocument doc;
  TGlyphClass* caps = doc.AddClass(QStringLiteral("caps"), {1, 2, 3});
  doc.AddClass(QStringLiteral("unused"), {2, 9});
  auto* liga = doc.AddSub<TGSUBLigatureLookupSub>(lookuptype::Ligature);
  doc.AddRule(liga, {{1}, {4}}, {{5}});
  auto* single = doc.AddSub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  doc.AddSingle(single, caps, 30);
  auto* pairs = doc.AddSub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  doc.AddPair(pairs, doc.Classes().ForceByGlyphId(4), caps, -40);
  // A lookup whose subtable never names the searched glyph stays out.
  auto* other = doc.AddSub<TGSUBSingleLookupSub>(lookuptype::SingleSubstitution);
  doc.AddRule(other, {{7}}, {{8}});

  // Made after the lookups are in place, and then shared by all the cases below.
  TOTLFExplorerRoot root(&doc.Font, doc.Set.get());
  struct Case {
    const char* search;
    QStringList tree;
  };
  // A glyph search matches rules that name the glyph and rules that use a class holding it: g1
  // finds the ligature directly and the two adjustments through @caps. A class search matches only
  // the class itself, so @caps leaves out the ligature of g1 and has no "Glyph Classes" group. A
  // known name without a use and an unknown name give different info lines, and an empty search
  // gives no line at all.
  const Case cases[] = {
      {"g1",
       L({"Glyph Classes", "  @caps", "Lookups", "  L1", "    Subtable 1 (1/1)", "      g1 g4 -> g5", "  L2",
          "    Subtable 1 (1/3)", "      @caps - wh (30, 0)", "  L3", "    Subtable 1 (1/3)",
          "      g4 @caps - wh (-40, 0) no change"})},
      // Blanks and controls around the name are dropped.
      {" \tg4 ", L({"Lookups", "  L1", "    Subtable 1 (1/1)", "      g1 g4 -> g5", "  L3", "    Subtable 1 (1/3)",
                    "      g4 @caps - wh (-40, 0) no change"})},
      // Only in a class that no rule uses: the class and no lookups.
      {"g9", L({"Glyph Classes", "  @unused"})},
      {"g12", L({"Info: Glyph not used"})},
      {"@caps", L({"Lookups", "  L2", "    Subtable 1 (1/3)", "      @caps - wh (30, 0)", "  L3",
                   "    Subtable 1 (1/3)", "      g4 @caps - wh (-40, 0) no change"})},
      {"@unused", L({"Info: Glyph class not used"})},
      {"@", L({"Info: Search string not found"})},
      {"@nothing", L({"Info: Search string not found"})},
      {"nothing", L({"Info: Search string not found"})},
      {"", L({})},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(root, QString::fromUtf8(c.search)), c.tree) << c.search;
  EXPECT_EQ(root.DisplayName(), QStringLiteral("Root"));
}

TEST(Explorer, LeavesPointAtTheirRulesAndGroupsAtTheirLookups) {
  TExplorerDocument doc;
  TGlyphClass* pairClass = doc.AddClass(QStringLiteral("pc"), {2, 3});
  auto* pairs = doc.AddSub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  // A rule naming the class that also holds the glyph shows once for the
  // glyph when searched by glyph.
  TGPOSPair* rule = doc.AddPair(pairs, pairClass, pairClass, 10);
  auto* subst = doc.AddSub<TGSUBSingleLookupSub>(lookuptype::SingleSubstitution);
  TGSUBSimpleItem* item = doc.AddRule(subst, {{2, 3}}, {{4, 5}});

  TOTLFExplorerRoot root(&doc.Font, doc.Set.get());
  root.SetSearchString(QStringLiteral("g2"));
  root.Update();
  // Glyph 2 is in @pc, so the class group comes first and the lookups are item 1. For a glyph in
  // no listed class they would be item 0.
  ASSERT_EQ(root.Items().Count(), 2);
  auto* lookups = dynamic_cast<TOTLFExplorerLookups*>(root.Items()[1]);
  ASSERT_NE(lookups, nullptr);
  ASSERT_EQ(lookups->Items().Count(), 2);
  auto* pairLookup = dynamic_cast<TOTLFExplorerLookup*>(lookups->Items()[0]);
  ASSERT_NE(pairLookup, nullptr);
  EXPECT_EQ(pairLookup->Lookup(), doc.Set->Lookups()[0]);
  EXPECT_EQ(pairLookup->GetIcon(), LookupTypeImageIndex(lookuptype::PairAdjustment));
  auto* sub = dynamic_cast<TOTLFExplorerLookupSub*>(pairLookup->Items()[0]);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->LookupSub(), pairs);
  ASSERT_EQ(sub->Items().Count(), 1);
  auto* leaf = dynamic_cast<TOTLFExplorerGPOSPair*>(sub->Items()[0]);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GPOSPair(), rule);
  // A rule leaf has no icon of its own and reports -1, while the lookup node above takes the icon
  // of its lookup type.
  EXPECT_EQ(leaf->GetIcon(), -1);
  auto* substLeaf = dynamic_cast<TOTLFExplorerGSUBSimple*>(
      static_cast<TOTLFExplorerGroup*>(static_cast<TOTLFExplorerGroup*>(lookups->Items()[1])->Items()[0])->Items()[0]);
  ASSERT_NE(substLeaf, nullptr);
  EXPECT_EQ(substLeaf->GSUBSimple(), item);
  // AddRule was given glyph numbers and made the classes c1 and c2 for them, which is where these
  // names come from.
  EXPECT_EQ(substLeaf->DisplayName(), QStringLiteral("@c1 -> @c2"));
}

// Each subtable adds a leaf for the glyph and, independently, one for the
// class: a call with both gives two leaves for a rule that matches both.
TEST(Explorer, SubtablesAddOneLeafPerMatchOfGlyphAndOfClass) {
  TExplorerDocument doc;
  TGlyphClass* cls = doc.AddClass(QStringLiteral("k"), {6, 7});
  auto* subst = doc.AddSub<TGSUBSingleLookupSub>(lookuptype::SingleSubstitution);
  doc.AddRule(subst, {{6, 7}}, {{8, 9}});
  // AddRule takes glyph numbers, so the input is replaced with cls itself. A search by class looks
  // for this very object, not for another class with the same glyphs.
  subst->Items()[0]->Input().SetItem(0, cls);
  auto* single = doc.AddSub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  doc.AddSingle(single, cls, 5);
  auto* pairs = doc.AddSub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  doc.AddPair(pairs, doc.Classes().ForceByGlyphId(1), cls, 5);

  struct Case {
    TGlyphContainer* glyph;
    TGlyphClass* glyphClass;
    int leaves;
  };
  // Glyph 1 together with cls gives two leaves in the pair subtable, one for the first side and
  // one for the class on the second. Glyph 0 is in no rule and gives none.
  const Case cases[] = {
      {doc.Glyph(6), nullptr, 1}, {nullptr, cls, 1}, {doc.Glyph(6), cls, 2}, {doc.Glyph(1), cls, 2},
      {nullptr, nullptr, 0},      {doc.Glyph(0), nullptr, 0},
  };
  for (TAbstractFeatureSetLookupSub* table : {static_cast<TAbstractFeatureSetLookupSub*>(subst),
                                              static_cast<TAbstractFeatureSetLookupSub*>(single),
                                              static_cast<TAbstractFeatureSetLookupSub*>(pairs)}) {
    for (const Case& c : cases) {
      // Glyph 1 is only in the pair rule.
      const int expected = (c.glyph == doc.Glyph(1) && table != pairs) ? c.leaves - 1 : c.leaves;
      // A fresh group for each call, because leaves are added to what the group already holds.
      // Called directly, the subtable puts its leaves straight into the group, with no lookup or
      // subtable node between.
      TOTLFExplorerLookups group(&doc.Font, doc.Set.get(), nullptr);
      table->BuildExplorer(&group, c.glyph, c.glyphClass);
      EXPECT_EQ(group.Items().Count(), expected) << table->Parent()->Name().toStdString();
    }
    // Anything but a group gets nothing.
    TOTLFExplorerInfo notAGroup(nullptr, QStringLiteral("x"));
    // There is nothing to compare here: the call must simply return without adding to a node that
    // has no item list.
    table->BuildExplorer(&notAGroup, doc.Glyph(6), cls);
  }
}

TEST(Explorer, ClassListSkipsSingleGlyphClasses) {
  TExplorerDocument doc;
  // This makes a class that holds glyph 3 and nothing else. It matches the glyph, yet it must not
  // appear among the names below.
  doc.Classes().ForceByGlyphId(3);
  doc.AddClass(QStringLiteral("a"), {3, 4});
  doc.AddClass(QStringLiteral("b"), {5});
  // A class that came from the font is listed like the others, and the position of the glyph
  // inside the class does not matter.
  doc.AddClass(QStringLiteral("c"), {4, 3}, TGlyphClassSource::gcsFont);
  TOTLFExplorerClasses classes(&doc.Font, doc.Set.get(), nullptr);
  classes.Find(doc.Glyph(3));
  QStringList names;
  for (int32_t i = 0; i < classes.Items().Count(); ++i) names << classes.Items()[i]->DisplayName();
  EXPECT_EQ(names, L({"@a", "@c"}));
  // A search without a glyph adds nothing and also keeps the two classes found before, so Find
  // does not clear the list.
  classes.Find(nullptr);
  EXPECT_EQ(classes.Items().Count(), 2);
}

// Groups without leaves below them go, however deep; leaves stay.
TEST(Explorer, RemoveUnusedPrunesEmptyBranches) {
  TExplorerDocument doc;
  TOTLFExplorerLookups top(&doc.Font, doc.Set.get(), nullptr);
  EXPECT_TRUE(top.IsEmpty());
  // Each node is given the group that will own it as its parent. Add takes over the unique_ptr and
  // returns a plain pointer, which is valid only while the node stays in the tree.
  auto* a = top.Items().Add(std::make_unique<TOTLFExplorerLookups>(&doc.Font, doc.Set.get(), &top));
  auto* deep = a->Items().Add(std::make_unique<TOTLFExplorerClasses>(&doc.Font, doc.Set.get(), a));
  deep->Items().Add(std::make_unique<TOTLFExplorerClasses>(&doc.Font, doc.Set.get(), deep));
  auto* b = top.Items().Add(std::make_unique<TOTLFExplorerLookups>(&doc.Font, doc.Set.get(), &top));
  auto* keep = b->Items().Add(std::make_unique<TOTLFExplorerClasses>(&doc.Font, doc.Set.get(), b));
  keep->Items().Add(std::make_unique<TOTLFExplorerClasses>(&doc.Font, doc.Set.get(), keep));
  keep->Items().Add(std::make_unique<TOTLFExplorerInfo>(keep, QStringLiteral("leaf")));
  // The group counts as empty although it has a child, because no leaf exists anywhere below it.
  // The info line under keep makes top non-empty.
  EXPECT_TRUE(a->IsEmpty());
  EXPECT_FALSE(top.IsEmpty());
  // This destroys a and deep, so those pointers must not be used afterwards. b and keep survive,
  // and keep loses only its empty child.
  top.RemoveUnused();
  ASSERT_EQ(top.Items().Count(), 1);
  EXPECT_EQ(top.Items()[0], b);
  ASSERT_EQ(keep->Items().Count(), 1);
  EXPECT_EQ(keep->Items()[0]->DisplayName(), QStringLiteral("Info: leaf"));
}

TEST(Explorer, AttachmentAndContextLeavesTellTheirSide) {
  TExplorerDocument doc;
  TGlyphClass* base = doc.AddClass(QStringLiteral("base"), {1});
  TGlyphClass* mark = doc.AddClass(QStringLiteral("mark"), {2});
  TOTLFExplorerLookups group(&doc.Font, doc.Set.get(), nullptr);
  TOTLFExplorerGPOSXXX first(&group), second(&group), none(&group);
  first.GlyphClassFirst = base;
  second.GlyphClassFirst = base;
  // With both classes set the second side wins, so the leaf reads "... - @mark" and does not
  // mention @base.
  second.GlyphClassSecond = mark;
  EXPECT_EQ(first.DisplayName(), QStringLiteral("@base - ..."));
  EXPECT_EQ(second.DisplayName(), QStringLiteral("... - @mark"));
  EXPECT_EQ(none.DisplayName(), QString());

  TGlyphClassReferenceList back(doc.Set.get()), input(doc.Set.get()), ahead(doc.Set.get());
  back.Add(base);
  back.Add(mark);
  input.Add(mark);
  // A plain class serves as the rule here and shows with its "@". The TContextRule leaves of the
  // next test show the bare rule name, such as "r1".
  auto* rule = doc.AddClass(QStringLiteral("rule"), {});
  TOTLFExplorerContextRule context(&group, rule, &back, &input, &ahead);
  EXPECT_EQ(context.DisplayName(), QStringLiteral("@rule -> Backtrack: @mark @base Input: @mark Lookahead: "));
  EXPECT_EQ(context.ContextRule(), rule);
}

// Context and chained-context rules show when any of their sequences names
// the glyph or lists the class; attachment subtables show the matching class
// on its side.
TEST(Explorer, ContextRulesAndAttachmentClassesShowWhereTheyNameTheGlyph) {
  TExplorerDocument doc;
  TGlyphClass* caps = doc.AddClass(QStringLiteral("caps"), {1, 2, 3});
  TGlyphClass* marks = doc.AddClass(QStringLiteral("marks"), {10, 11});
  auto* chained = doc.AddSub<TAbstractContextBaseLookupSub>(lookuptype::ChainingContext);
  doc.AddContextRule(chained, QStringLiteral("r1"), {caps, doc.Single(6)}, {doc.Single(4)}, {doc.Single(5)});
  // No search below touches glyph 8, so r2 must stay out of the trees although its neighbour r1 in
  // the same subtable is shown.
  doc.AddContextRule(chained, QStringLiteral("r2"), {}, {doc.Single(8)}, {});
  // A plain context lookup, which no type number makes.
  auto* contextLookup = new TGPOSContextLookup(doc.Set.get());
  // Made by hand, the lookup needs its name set. It is added before the attachment lookups so that
  // the expected trees run from L1 to L4 in order.
  contextLookup->SetName(QStringLiteral("L2"));
  doc.Set->Lookups().Add(contextLookup);
  auto* context = static_cast<TAbstractContextBaseLookupSub*>(contextLookup->AddSubTable());
  doc.AddContextRule(context, QStringLiteral("p1"), {}, {doc.Single(5), caps}, {});
  auto* attach = doc.AddSub<TGPOSXXXLookupSub>(lookuptype::MarkToBase);
  attach->Base().Add(caps);
  attach->Mark().Add(marks);
  auto* cursive = doc.AddSub<TGPOSXXXLookupSub>(lookuptype::CursiveAttachment);
  cursive->Base().Add(doc.Single(7));
  cursive->Mark().Add(doc.Single(7));
  // AddSub was asked for the general attachment type. This confirms that the lookup type still
  // produced the cursive subtable.
  ASSERT_NE(dynamic_cast<TGPOSCursiveLookupSub*>(cursive), nullptr);

  TOTLFExplorerRoot root(&doc.Font, doc.Set.get());
  struct Case {
    const char* search;
    QStringList tree;
  };
  // Glyph 5 is found in the lookahead of r1 and in the input of p1, glyph 1 in a backtrack, an
  // input and an attachment base. Glyph 7 has no "Glyph Classes" group because only its
  // single-glyph class holds it.
  const Case cases[] = {
      {"g1",
       L({"Glyph Classes", "  @caps", "Lookups", "  L1", "    Subtable 1 (0)",
          "      r1 -> Backtrack: g6 @caps Input: g4 Lookahead: g5", "  L2", "    Subtable 1 (0)",
          "      p1 -> Backtrack:  Input: g5 @caps Lookahead: ", "  L3", "    Subtable 1 (6)", "      @caps - ..."})},
      {"g5",
       L({"Lookups", "  L1", "    Subtable 1 (0)", "      r1 -> Backtrack: g6 @caps Input: g4 Lookahead: g5", "  L2",
          "    Subtable 1 (0)", "      p1 -> Backtrack:  Input: g5 @caps Lookahead: "})},
      {"g11", L({"Glyph Classes", "  @marks", "Lookups", "  L3", "    Subtable 1 (6)", "      ... - @marks"})},
      // Both sides of a cursive attachment hold the glyph.
      {"g7", L({"Lookups", "  L4", "    Subtable 1 (1)", "      g7 - ...", "      ... - g7"})},
      {"@marks", L({"Lookups", "  L3", "    Subtable 1 (6)", "      ... - @marks"})},
      {"g9", L({"Info: Glyph not used"})},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(root, QString::fromUtf8(c.search)), c.tree) << c.search;

  // The leaves point at their rules and carry the glyph with the class.
  root.SetSearchString(QStringLiteral("g2"));
  root.Update();
  auto* lookups = dynamic_cast<TOTLFExplorerLookups*>(root.Items()[1]);
  ASSERT_NE(lookups, nullptr);
  ASSERT_EQ(lookups->Items().Count(), 3);
  // Follows one lookup down to the first leaf of its first subtable. For g2 each of the three
  // lookups has exactly this path.
  const auto leaf = [&](int aLookup) {
    auto* lookup = dynamic_cast<TOTLFExplorerGroup*>(lookups->Items()[aLookup]);
    auto* sub = dynamic_cast<TOTLFExplorerGroup*>(lookup->Items()[0]);
    return sub->Items()[0];
  };
  auto* rule = dynamic_cast<TOTLFExplorerContextRule*>(leaf(0));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->ContextRule(), chained->Rules()[0]);
  auto* side = dynamic_cast<TOTLFExplorerGPOSXXX*>(leaf(2));
  ASSERT_NE(side, nullptr);
  // The leaf keeps the class that matched and also the glyph that was searched for. The side that
  // did not match stays null.
  EXPECT_EQ(side->GlyphClassFirst, caps);
  EXPECT_EQ(side->GlyphFirst, doc.Glyph(2));
  EXPECT_EQ(side->GlyphClassSecond, nullptr);
}

// Glyph and class are asked independently: a rule that matches both gets
// two leaves, and so does an attachment class.
TEST(Explorer, ContextAndAttachmentSubtablesAddALeafPerMatch) {
  TExplorerDocument doc;
  TGlyphClass* cls = doc.AddClass(QStringLiteral("k"), {6, 7});
  auto* chained = doc.AddSub<TAbstractContextBaseLookupSub>(lookuptype::ChainingContext);
  doc.AddContextRule(chained, QStringLiteral("r"), {}, {doc.Single(1)}, {cls});
  auto* attach = doc.AddSub<TGPOSXXXLookupSub>(lookuptype::MarkToMark);
  attach->Base().Add(doc.Single(1));
  attach->Mark().Add(cls);

  struct Case {
    TGlyphContainer* glyph;
    TGlyphClass* glyphClass;
    int leaves;
  };
  // Glyph 1 and cls are named by both subtables, in the input and lookahead of the rule and on the
  // two sides of the attachment. The counts therefore hold for both without a correction.
  const Case cases[] = {
      {doc.Glyph(6), nullptr, 1}, {nullptr, cls, 1}, {doc.Glyph(6), cls, 2}, {doc.Glyph(1), cls, 2},
      {nullptr, nullptr, 0},      {doc.Glyph(0), nullptr, 0},
  };
  for (TAbstractFeatureSetLookupSub* table :
       {static_cast<TAbstractFeatureSetLookupSub*>(chained), static_cast<TAbstractFeatureSetLookupSub*>(attach)}) {
    for (const Case& c : cases) {
      TOTLFExplorerLookups group(&doc.Font, doc.Set.get(), nullptr);
      table->BuildExplorer(&group, c.glyph, c.glyphClass);
      EXPECT_EQ(group.Items().Count(), c.leaves) << table->Parent()->Name().toStdString();
    }
    TOTLFExplorerInfo notAGroup(nullptr, QStringLiteral("x"));
    table->BuildExplorer(&notAGroup, doc.Glyph(6), cls);
  }
  // Base-side matches come before mark-side ones.
  TOTLFExplorerLookups group(&doc.Font, doc.Set.get(), nullptr);
  // Searching by class also works with the class of a single glyph. As no glyph is passed, the
  // leaf has its class set and GlyphFirst null.
  attach->BuildExplorer(&group, nullptr, doc.Single(1));
  ASSERT_EQ(group.Items().Count(), 1);
  auto* leaf = dynamic_cast<TOTLFExplorerGPOSXXX*>(group.Items()[0]);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GlyphClassFirst, doc.Single(1));
  EXPECT_EQ(leaf->GlyphFirst, nullptr);
}
