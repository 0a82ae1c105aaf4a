// Positioning rules and value records of feature files: messages with their
// places, and the values the rules store.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

#include "feafixture.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

using namespace qm;
using namespace qmtest;

namespace {

// The default value of the first single adjustment of the set's first single lookup.
TOTGPOSValue FirstSingle(const TOpenTypeFeatureSet& aSet) {
  // Lookups are walked in the order of the set, and the cast passes over those that are not single
  // adjustments, so pair or attachment lookups in front do not matter. The value is returned as a
  // copy and does not depend on the set afterwards.
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups())
    if (auto* single = dynamic_cast<TGPOSSingleLookup*>(lookup)) {
      // Nothing is checked for being empty here: a single lookup must hold a subtable with an
      // item, and that item a layer. The tests therefore assert a successful compile of a source
      // with a single rule before they call this.
      auto* sub = static_cast<TGPOSSingleLookupSub*>(single->SubTables().Items(0));
      return sub->Items().Items(0)->Layers().Items(0)->Value();
    }
  // A set without a single lookup yields a default-constructed value instead of a crash, so the
  // caller's comparison has to tell the difference.
  return {};
}

}  // namespace

// Each row pairs a source with the final status and one message that must be among those reported.
// Places are (line: column), both counted from 1. After "feature kern { " the rule starts at
// column 16, so in "pos a 32768;" the number stands at column 22. Messages about a whole rule,
// such as a duplicate or an overlap, carry the column of its "pos", while syntax errors mostly
// point at the offending token.
TEST(FeaPosition, MessagesAtTheirPlaces) {
  using S = TCompileStatus;
  const struct {
    const char* Source;
    S Status;
    // The column depends on which token the compiler holds when it notices the problem. A missing
    // second value record is noticed at the semicolon: in "pos a <0 0 -80 0> b;" that is column
    // 35. Class names are placed after their "@", so "@NOPE" at column 45 is reported at 46. A
    // device table inside a value record is placed at its "<" (31), but one inside an anchor at
    // the word "device" (36, with the "<" at 35).
    const char* Line;
  } cases[] = {
      {"feature kern { pos a <0 0 0 0 <device 12 -1>>; } kern;", S::csFailed,
       "[Error] (1: 31): Syntax error: Not supported"},
      {"feature kern { pos a <NULL>; } kern;", S::csFailed,
       "[Error] (1: 23): Syntax error: Null value record not implemented"},
      {"feature kern { pos a <NOPE>; } kern;", S::csFailed,
       "[Error] (1: 23): Syntax error: Named value record \"NOPE\" not found"},
      {"feature kern { pos a 32768; } kern;", S::csFailed,
       "[Error] (1: 22): Syntax error: Value out of bounds (-32768..32767)"},
      {"feature kern { pos a -32769; } kern;", S::csFailed,
       "[Error] (1: 22): Syntax error: Value out of bounds (-32768..32767)"},
      {"feature kern { pos a <0 0 40000 0>; } kern;", S::csFailed,
       "[Error] (1: 27): Syntax error: Value out of bounds (-32768..32767)"},
      {"feature kern { pos a <0 0 -80 0> b; } kern;", S::csSucceeded, "[Warning] (1: 35): Missing second valuerecord"},
      {"feature curs { pos cursive a <anchor 1 2> <anchor NULL>; subtable; pos cursive b <anchor NULL> <anchor 3 4>; "
       "} curs;",
       S::csSucceeded, "[Warning] (1: 58): Subtable break ignored in a cursive attachment lookup"},
      {"feature kern { pos a 0; } kern;", S::csSucceeded, "[Warning] (1: 16): Empty single \"a\""},
      {"feature kern { pos a 10; pos a 20; } kern;", S::csSucceeded,
       "[Warning] (1: 26): Ignore duplicate single \"a\""},
      {"feature kern { pos [a b] 10; pos [b c] 20; } kern;", S::csSucceeded,
       "[Warning] (1: 30): Class overlap detected in single \"@CG_2\", \"@CG_1\""},
      {"feature kern { pos a b -10; pos a b -20; } kern;", S::csSucceeded,
       "[Warning] (1: 29): Ignore duplicate pair \"a\", \"b\""},
      {"feature kern { pos [a b] c -10; pos [b d] c -20; } kern;", S::csSucceeded,
       "[Hint] (1: 33): A new subtable has been started"},
      {"feature kern { pos a' b; } kern;", S::csFailed, "[Error] (1: 16): Syntax error: Missing contextual statements"},
      {"lookup S { sub a by b; } S;\nfeature kern { pos a' lookup S b; } kern;", S::csFailed,
       "[Error] (2: 30): Syntax error: lookup \"S\" is not GPOS based"},
      {"feature kern { pos a' lookup NOPE b; } kern;", S::csFailed,
       "[Error] (1: 30): Syntax error: lookup \"NOPE\" is not declared"},
      {"feature kern { pos a b c d 10; } kern;", S::csFailed, "[Error] (1: 28): Syntax error: Unexpected \"10\""},
      {"valueRecordDef 10 W;\nvalueRecordDef 20 W;\nfeature kern { pos a <W>; } kern;", S::csSucceeded,
       "[Warning] (2: 1): Redefining named value record \"W\""},
      {"valueRecordDef 10 W;\nfeature kern { pos a 5; } kern;", S::csSucceeded,
       "[Warning] (1: 1): Unreferenced named value record \"W\""},
      {"feature kern { valueRecordDef 10 W; pos a <W>; } kern;", S::csSucceeded,
       "[Warning] (1: 16): Suspicious place to define a named value record"},
      {"markClass acutecomb <anchor 0 500> @TOP;\nfeature mark { pos base a <anchor NOPE> mark @TOP; } mark;",
       S::csFailed, "[Error] (2: 35): Syntax error: Named anchor \"NOPE\" not found"},
      {"markClass acutecomb <anchor 0 500 contourpoint 3> @TOP;", S::csSucceeded,
       "[Warning] (1: 35): Anchor format B not supported"},
      {"markClass acutecomb <anchor 0 500 <device 1 1>> @TOP;", S::csFailed,
       "[Error] (1: 36): Syntax error: Anchor format C not supported"},
      {"anchorDef 1 2 A;\nanchorDef 3 4 A;\nmarkClass acutecomb <anchor A> @TOP;", S::csSucceeded,
       "[Warning] (2: 1): Redefining named anchor \"A\""},
      {"anchorDef 1 2 A;", S::csSucceeded, "[Warning] (1: 1): Unreferenced named anchor \"A\""},
      {"markClass acutecomb <anchor 0 500> @TOP;\nmarkClass acutecomb <anchor 0 500> @TOP;", S::csSucceeded,
       "[Warning] (2: 37): duplicate anchor point \"TOP\" for glyph \"acutecomb\""},
      {"markClass acutecomb <anchor 0 500> @TOP;\nmarkClass acutecomb <anchor 0 600> @TOP;", S::csSucceeded,
       "[Warning] (2: 37): overriding anchor point \"TOP\" for glyph \"acutecomb\""},
      {"markClass acutecomb <anchor 0 500> @TOP;\n"
       "feature mark { pos ligature fi ligComponent <anchor 1 2> mark @TOP; } mark;",
       S::csSucceeded, "[Warning] (2: 32): Missing anchor points on the first component glyph"},
      {"feature mark { pos base a <anchor 1 2> mark @NOPE; } mark;", S::csFailed,
       "[Error] (1: 46): Syntax error: Class \"NOPE\" not found"},
      {"feature kern { pos a (10 wght=900:20); } kern;", S::csSucceeded, "[Warning] (1: 26): Axis wght not found"},
  };
  // The font is made inside the loop, so definitions and lookups from one row cannot reach the
  // next. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the source
  // is printed to show which row it was.
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    EXPECT_EQ(run.Status, c.Status) << c.Source << "\n" << run.All();
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

// Under the missing-glyph option (the UFO and .glyphs imports) a missing
// glyph drops only its rule: it still counts as the operand it stands for,
// so the rule is read in its own form and the rules after it stand.
TEST(FeaPosition, AMissingGlyphDropsOnlyItsRule) {
  // The forms cover a single value, a full value record, a pair with one or two values, a missing
  // glyph on either side, an enumerated class pair and a contextual rule. None of them touches
  // glyph c, which the following rule uses.
  const char* rules[] = {"pos nosuch 10;", "pos nosuch <0 0 10 0>;", "pos nosuch 10 b 10;", "pos nosuch b 10;",
                         "pos a nosuch 10;", "enum pos nosuch [a b] 10;", "pos a' nosuch 10;"};
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    TFeaFont f;
    // The last argument turns the missing-glyph option on. The rule under test is put in front of
    // "pos c 5;", so a parser that lost its place in it would also spoil the rule behind it.
    const TFeaRun run =
        CompileFea(f.Font, QStringLiteral("feature kern { %1 pos c 5; } kern;").arg(QLatin1String(rule)), true);
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
    // The first single value must come from "pos c 5;". Were "pos a nosuch 10;" read as "pos a
    // 10;" once the missing glyph is gone, a single with an advance of 10 would stand first and
    // this would fail.
    EXPECT_EQ(FirstSingle(*run.Set).XAdvance, 5);
  }
  // A rule of three operands is no rule, whether its glyphs are there or not.
  const struct {
    const char* Glyph;
    const char* Line;
  } threes[] = {{"c", "[Error] (1: 26): Syntax error: Unexpected \"10\""},
                {"nosuch", "[Error] (1: 31): Syntax error: Unexpected \"10\""}};
  // Both rows must stop at the value, which shows that the missing glyph was counted. With "c" at
  // column 24 the 10 stands at column 26; "nosuch" takes columns 24 to 29 and moves it to 31. If
  // the missing glyph were not counted, "pos a b 10;" would be a valid pair.
  for (const auto& c : threes) {
    TFeaFont f;
    const TFeaRun run =
        CompileFea(f.Font, QStringLiteral("feature kern { pos a b %1 10; } kern;").arg(QLatin1String(c.Glyph)), true);
    EXPECT_EQ(run.Status, TCompileStatus::csFailed);
    EXPECT_TRUE(run.Has(c.Line)) << run.All();
  }
}

// A bare number is an advance along the direction of the feature: 50 becomes XAdvance in kern and
// YAdvance in vkrn. Four numbers in brackets fill X placement, Y placement, X advance and Y
// advance in that order, whatever the feature. A record defined twice gives the later value, -70
// here. One defined outside vkrn keeps its number as an X advance even when vkrn uses it.
TEST(FeaPosition, ValuesAsWritten) {
  const struct {
    const char* Source;
    // The fields are 16 bits wide and signed, so the two limit rows, -32768 and 32767, are held
    // exactly. One step further in either direction is an error in the message table above.
    int16_t X, Y, XAdvance, YAdvance;
  } cases[] = {
      {"feature kern { pos a 50; } kern;", 0, 0, 50, 0},
      {"feature vkrn { pos a 50; } vkrn;", 0, 0, 0, 50},
      {"feature kern { pos a <1 -2 3 -4>; } kern;", 1, -2, 3, -4},
      {"feature kern { pos a -32768; } kern;", 0, 0, -32768, 0},
      {"feature kern { pos a 32767; } kern;", 0, 0, 32767, 0},
      {"valueRecordDef <0 0 -60 0> K;\nvalueRecordDef <0 0 -70 0> K;\nfeature kern { pos a <K>; } kern;", 0, 0, -70, 0},
      {"valueRecordDef 30 K;\nfeature vkrn { pos a <K>; } vkrn;", 0, 0, 30, 0},  // read where it is defined
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    // ASSERT leaves the whole test at the first source that does not compile. That is needed
    // because FirstSingle reads the set without checking that it has contents.
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Source << "\n" << run.All();
    const TOTGPOSValue value = FirstSingle(*run.Set);
    EXPECT_EQ(value.XPlacement, c.X) << c.Source;
    EXPECT_EQ(value.YPlacement, c.Y) << c.Source;
    EXPECT_EQ(value.XAdvance, c.XAdvance) << c.Source;
    EXPECT_EQ(value.YAdvance, c.YAdvance) << c.Source;
  }
}

// Glyph pairs sit in front of the class pairs of their lookup, whatever the
// order they are written in; a second value gets a glyph-pair subtable of
// its own.
// A ligature component without anchors is a bare <anchor NULL>, as feaLib
// reads it (and the feature-file writer writes it): the other components
// keep their places.
TEST(FeaPosition, ALigatureComponentOfNoAnchors) {
  TFeaFont f;
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("markClass acutecomb <anchor 0 500> @TOP;\n"
                                                        "feature mark { pos ligature fi <anchor NULL> ligComponent "
                                                        "<anchor 400 700> mark @TOP ligComponent <anchor NULL>; } mark;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // The class is looked up by its name without the "@" it carries in the source.
  TAnchorClass* top = run.Set->AnchorClasses().FindClass(QStringLiteral("TOP"));
  ASSERT_NE(top, nullptr);
  TVarAnchorSet* set = run.Set->Anchors().FindAnchorSet(f.G("fi"), top, false);
  ASSERT_NE(set, nullptr);
  const TOTGPOSAnchorList& anchors = set->AnchorsLayers().Items(0)->Anchors();
  // Component 1 has to exist before it is read below. A count of 2 is accepted, so the list may
  // end before the third component; ValidAnchor(2) must answer false whether that place is empty
  // or past the end.
  ASSERT_GE(anchors.Count(), 2);
  EXPECT_FALSE(anchors.ValidAnchor(0));
  // This has to be an ASSERT, as the next lines go through the pointer that Item(1) returns.
  ASSERT_TRUE(anchors.ValidAnchor(1));
  EXPECT_EQ(anchors.Item(1)->XCoord, 400);
  EXPECT_EQ(anchors.Item(1)->YCoord, 700);
  EXPECT_FALSE(anchors.ValidAnchor(2));
}

// The class pair is written first but must end up last. "pos A a" gives one glyph pair and "enum
// pos [A B] [c d]" gives 2 x 2 = 4, which makes 5 in the first subtable. B b has a value for its
// second glyph as well and sits alone in the second. The class pair [A B] [a b] fills the third.
TEST(FeaPosition, GlyphPairsComeFirst) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("feature kern { pos [A B] [a b] 20; pos A a -80; pos B <0 0 5 0> b <1 0 0 0>; "
                                        "enum pos [A B] [c d] -5; } kern;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  TGPOSPairLookup* lookup = nullptr;
  // The loop does not stop at the first match, so it ends with the last pair lookup of the set.
  // The exact subtable count below then confirms that this lookup holds all the rules.
  for (TAbstractFeatureSetLookup* l : run.Set->Lookups())
    if (auto* pair = dynamic_cast<TGPOSPairLookup*>(l)) lookup = pair;
  ASSERT_NE(lookup, nullptr);
  // The count must be asserted before the helper below is used, since it indexes the subtables and
  // casts them without a check.
  ASSERT_EQ(lookup->SubTables().Count(), 3);
  auto sub = [&](int32_t i) { return static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(i)); };
  EXPECT_TRUE(sub(0)->PairPosFormat1());
  EXPECT_EQ(sub(0)->Items().Count(), 5);  // A a and the four enumerated pairs
  EXPECT_TRUE(sub(1)->PairPosFormat1());
  EXPECT_EQ(sub(1)->Items().Count(), 1);  // B b with its second value
  // A subtable that is not format 1 is the class-based one, format 2 in OpenType terms.
  EXPECT_FALSE(sub(2)->PairPosFormat1());
  EXPECT_EQ(sub(2)->Items().Count(), 1);
  // The pair A a leads its subtable because its rule is written before the enumerated one. Its
  // value belongs to the first glyph, hence LayersFirst.
  EXPECT_EQ(sub(0)->Items().Items(0)->LayersFirst().Items(0)->Value().XAdvance, -80);
}

// A class pair joins the current subtable while each of its classes equals
// or misses every class on its side there; one that overlaps a class without
// equalling it starts a new subtable, and a pair of classes equal to an
// earlier pair's (other class objects, same glyphs) is that pair again.
TEST(FeaPosition, ClassPairsSplitAtOverlapsOnly) {
  // The first subtable opens with @A @R. @C @R joins, as [c d] misses [a b] and the second class
  // is equal. @A2 @R2 has the glyphs of @A @R and is dropped with a warning. @A2 @Z joins, one
  // side being equal and the other disjoint. @BC shares just b with [a b], so -40 opens a second
  // subtable. [a b] in turn overlaps [b c] there, so -50 opens a third.
  TFeaFont f;
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("@A = [a b]; @A2 = [a b]; @C = [c d]; @R = [x y]; @R2 = [x y];\n"
                                                        "@BC = [b c]; @Z = [z];\n"
                                                        "feature kern {\n"
                                                        "pos @A @R -10;\n"
                                                        "pos @C @R -20;\n"
                                                        "pos @A2 @R2 -30;\n"
                                                        "pos @A2 @Z -35;\n"
                                                        "pos @BC @R -40;\n"
                                                        "pos @A @R -50;\n"
                                                        "} kern;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_TRUE(run.Has("[Warning] (6: 1): Ignore duplicate pair \"@A\", \"@R\"")) << run.All();
  TGPOSPairLookup* lookup = nullptr;
  for (TAbstractFeatureSetLookup* l : run.Set->Lookups())
    if (auto* pair = dynamic_cast<TGPOSPairLookup*>(l)) lookup = pair;
  ASSERT_NE(lookup, nullptr);
  // One inner list per subtable keeps the grouping visible, so the comparison fails if a pair
  // lands in the wrong subtable as well as if the order changes.
  std::vector<std::vector<int>> values;
  for (int32_t i = 0; i < lookup->SubTables().Count(); ++i) {
    values.emplace_back();
    for (const TGPOSPair* pair : static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(i))->Items())
      values.back().push_back(pair->LayersFirst().Items(0)->Value().XAdvance);
  }
  // The value -50 is expected although @A @R already stands in the first subtable. The repeated
  // pair is not dropped as a duplicate once another subtable has been started.
  EXPECT_EQ(values, (std::vector<std::vector<int>>{{-10, -20, -35}, {-40}, {-50}}));
}

// A ligature component with no anchor is "<anchor NULL>" alone, wherever it
// stands, as feaLib reads it (the program's own .glyphs files write the long
// Arabic ligatures so); the anchors after it keep their component numbers.
TEST(FeaPosition, LigatureComponentsWithoutAnchors) {
  // The rows put the empty component at the front, at the end, in the middle and twice in a row.
  // The third row writes the empty anchor with a mark class after it, and it must still count as
  // no anchor.
  const struct {
    const char* Rule;
    std::vector<int> Components;  // those with an anchor, each at x = 10 * (component + 1)
  } cases[] = {
      {"pos ligature fi <anchor NULL> ligComponent <anchor NULL> ligComponent <anchor 30 0> mark @TOP;", {2}},
      {"pos ligature fi <anchor 10 0> mark @TOP ligComponent <anchor NULL>;", {0}},
      {"pos ligature fi <anchor NULL> mark @TOP ligComponent <anchor 20 0> mark @TOP;", {1}},
      {"pos ligature fi <anchor 10 0> mark @TOP ligComponent <anchor NULL> ligComponent <anchor 30 0> mark @TOP;", {0, 2}},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QStringLiteral("markClass acutecomb <anchor 0 500> @TOP;\nfeature mark { ") +
                                               QString::fromLatin1(c.Rule) + QStringLiteral(" } mark;"));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Rule << "\n" << run.All();
    TAnchorClass* top = run.Set->AnchorClasses().FindClass(QStringLiteral("TOP"));
    ASSERT_NE(top, nullptr) << c.Rule;
    TVarAnchorSet* set = run.Set->Anchors().FindAnchorSet(f.G("fi"), top, false);
    ASSERT_NE(set, nullptr) << c.Rule;
    std::vector<int> components;
    const TOTGPOSAnchorList& list = set->AnchorsLayers().DefaultMaster()->Anchors();
    for (int32_t i = 0; i < list.Count(); ++i) {
      // This form of ValidAnchor also hands the anchor back through its second argument, so the
      // pointer is used just for components that have one.
      TOTGPOSAnchor* anchor = nullptr;
      if (!list.ValidAnchor(i, anchor)) continue;
      components.push_back(i);
      // The coordinate encodes the component the anchor was written for. In the first row x = 30
      // belongs to index 2; had the empty components been closed up, it would turn up at index 0,
      // where 10 is expected.
      EXPECT_EQ(anchor->XCoord, 10 * (i + 1)) << c.Rule;
    }
    // Comparing the whole list catches a lost anchor as well as one that appears on an empty
    // component.
    EXPECT_EQ(components, c.Components) << c.Rule;
  }
}

// An attachment subtable's mark classes go in the order a writer of the set
// names them (bases in glyph order, a ligature's components in turn, a
// base's classes as its rule lists them), not the order of the rules: a
// font written from the set and read back then has them in that order
// again. The mark list keeps the pairs' order.
TEST(FeaPosition, AttachmentMarkClassesInTheOrderTheBasesNameThem) {
  // In the first row the rule for b comes first, but a precedes b in the font, so a's BOTTOM
  // leads. In the third, a names TOP, then b names BOTTOM and TOP again; a class keeps its first
  // place, giving "TOP BOTTOM". The expected strings also rest on the glyph order of the test
  // font, in which acutecomb precedes gravecomb and fi precedes f_f.
  const struct {
    const char* Rules;
    const char* Order;
  } cases[] = {
      {"pos base b <anchor 1 1> mark @TOP; pos base a <anchor 2 2> mark @BOTTOM;", "BOTTOM TOP"},
      {"pos base a <anchor 1 1> mark @TOP; pos base b <anchor 2 2> mark @BOTTOM;", "TOP BOTTOM"},
      {"pos base b <anchor 1 1> mark @BOTTOM <anchor 2 2> mark @TOP; pos base a <anchor 3 3> mark @TOP;", "TOP BOTTOM"},
      {"pos base a <anchor 1 1> mark @BOTTOM <anchor 2 2> mark @TOP;", "BOTTOM TOP"},
      {"pos mark gravecomb <anchor 1 1> mark @TOP; pos mark acutecomb <anchor 2 2> mark @BOTTOM;", "BOTTOM TOP"},
      {"pos ligature f_f <anchor 1 1> mark @TOP; pos ligature fi <anchor 2 2> mark @BOTTOM;", "BOTTOM TOP"},
      {"pos ligature fi <anchor NULL> ligComponent <anchor 1 1> mark @TOP <anchor 2 2> mark @BOTTOM;", "TOP BOTTOM"},
      {"pos ligature fi <anchor 1 1> mark @BOTTOM ligComponent <anchor 2 2> mark @TOP;", "BOTTOM TOP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rules);
    TFeaFont f;
    // TOP is declared before BOTTOM in each source, so the rows expecting "BOTTOM TOP" also show
    // that the order of the markClass statements does not decide.
    const TFeaRun run = CompileFea(f.Font, QStringLiteral("markClass x <anchor 0 500> @TOP;\n"
                                                          "markClass y <anchor 0 -10> @BOTTOM;\n"
                                                          "feature mark { ") +
                                               QString::fromLatin1(c.Rules) + QStringLiteral(" } mark;"));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
    // The rules of a row must share one lookup with one subtable. Were they spread over several,
    // the order inside the first would prove nothing.
    ASSERT_EQ(run.Set->Lookups().Count(), 1);
    ASSERT_EQ(run.Set->Lookups().Items(0)->SubTables().Count(), 1);
    // The cast goes to the type that the base, mark and ligature attachment subtables have in
    // common, so one check serves all rows.
    auto* sub = dynamic_cast<TGPOSMarkToXXXLookupSub*>(run.Set->Lookups().Items(0)->SubTables().Items(0));
    ASSERT_NE(sub, nullptr);
    QStringList pairs, marks;
    for (const auto& pair : sub->Pairs()) pairs << pair->AnchorClass()->Name();
    for (const TGlyphClass* mark : sub->Mark()) marks << mark->Name();
    EXPECT_EQ(pairs.join(u' ').toStdString(), c.Order);
    // The anchor class names and the mark glyph class names must match place by place, because the
    // mark list runs parallel to the pairs.
    EXPECT_EQ(marks, pairs);
  }
}

namespace {

// Per input glyph of the aalt feature's lookups: "a>a.sc b.sc".
std::vector<std::string> AaltRules(const TOpenTypeFeatureSet& aSet) {
  std::vector<std::string> rules;
  TOpenTypeFeature* aalt = aSet.Features().FindByTag(FeatureTag("aalt"));
  // A missing aalt feature and one without lookups both give an empty list. A caller that has to
  // tell them apart must look the feature up itself.
  if (!aalt) return rules;
  for (int32_t i = 0; i < aalt->Lookups().Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = aalt->Lookups().Items(i);
    // Just the first subtable of each lookup is read, and one that is not a simple substitution is
    // skipped. Rules therefore come out lookup by lookup, not sorted by glyph.
    auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0));
    if (!sub) continue;
    for (const TGSUBSimpleItem* item : sub->Items()) {
      // The input and each output are represented by the first glyph of their class. The text is
      // complete only for classes of a single glyph, as in the aalt rules tested here.
      std::string rule = item->Input().Items(0)->Glyphs().Items(0)->Name().toStdString() + ">";
      for (const TGlyphClass* c : item->Output()) rule += c->Glyphs().Items(0)->Name().toStdString() + " ";
      // Each output adds a space after its name, and cutting the last character removes the final
      // one: "a>e a.sc b.sc " becomes "a>e a.sc b.sc".
      rules.push_back(rule.substr(0, rule.size() - 1));
    }
  }
  return rules;
}

}  // namespace

// For a, the block's own "sub a by e" leads although it is written after the feature statements.
// Then a.sc comes from salt and b.sc from smcp; the e that smcp also offers is already listed and
// is not repeated.
TEST(FeaAalt, OwnRulesFirstThenFeaturesInLookupOrder) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("feature aalt { feature salt; feature smcp; sub a by e; } aalt;\n"
                                        "feature salt { sub a by a.sc; sub b by c; } salt;\n"
                                        "feature smcp { sub [a b] from [b.sc e]; } smcp;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // b: c from salt, then b.sc from smcp; the single lookup holds none of them.
  const std::vector<std::string> expected{"a>e a.sc b.sc", "b>c b.sc e"};
  EXPECT_EQ(AaltRules(*run.Set), expected);
}

// The order of the blocks matters: the same "feature salt;" that gathers rules when aalt comes
// first finds none when salt is already behind it. The compile still succeeds.
TEST(FeaAalt, BlockAfterItsFeaturesCollectsNothing) {
  TFeaFont f;
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("feature salt { sub a by a.sc; } salt;\nfeature aalt { feature salt; } aalt;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_TRUE(AaltRules(*run.Set).empty());
  TOpenTypeFeature* aalt = run.Set->Features().FindByTag(FeatureTag("aalt"));
  // Either result is accepted, no aalt feature at all or one without lookups.
  if (aalt) {
    EXPECT_EQ(aalt->Lookups().Count(), 0);
  }
}

// The first two rows are errors and the last is a warning, so the status is left out and the
// message alone is checked. The self-reference is placed at the tag, column 24, the other two at
// the start of their rule, column 16.
TEST(FeaAalt, RefusedForms) {
  const struct {
    const char* Source;
    const char* Line;
  } cases[] = {
      {"feature aalt { feature aalt; } aalt;",
       "[Error] (1: 24): Syntax error: Can not include aalt feature to itself; all single and alternate "
       "substitutions will be added"},
      {"feature aalt { sub f i by fi; } aalt;",
       "[Error] (1: 16): Syntax error: Ligature substitution not allowed in aalt"},
      {"feature aalt { sub a by a; } aalt;",
       "[Warning] (1: 16): Possible useless entry as input and output are the same: a"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

// GlyphClassDef changes the glyphs only when the change list of a real
// compile is applied; a syntax check leaves them as they were.
TEST(FeaTable, GlyphClassDefAppliedOnlyAfterARealCompile) {
  // Glyph b starts as a ligature and is not named in the table, so its type shows at each stage
  // whether the glyphs have been written to: unchanged after the syntax check and the compile,
  // reset once the list is applied.
  TFeaFont f;
  f.Font.BeginUpdate();
  f.G("b")->SetOTType(TGlyphOpenTypeType::gotLigature);
  f.Font.EndUpdate();
  // The four parts are base, ligature, mark and component glyphs, the last left empty. Glyph a is
  // in both the base and the mark class to provoke the conflict; the first assignment wins, so it
  // stays a base.
  const QString source = QStringLiteral("table GDEF {\n  GlyphClassDef [a c], [fi], [acutecomb a], ;\n} GDEF;");
  std::vector<std::string> lines;
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  compiler.SetFontContainer(&f.Font);
  // The handler keeps a reference to the list of lines, which must outlive the compiler. Being
  // declared first, the list is destroyed last.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
  });
  compiler.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, source);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  EXPECT_TRUE(compiler.TakeDocumentChanges().IsEmpty());
  EXPECT_EQ(f.G("b")->OTType(), TGlyphOpenTypeType::gotLigature);
  // The syntax check may have reported messages too. Clearing them ensures that the warning looked
  // for below comes from the real compile.
  lines.clear();
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source, result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[Warning] (2: 30): Can not assign Glyph \"a\" to Mark as it is already assigned to Base"),
            lines.end())
      << testing::PrintToString(lines);
  EXPECT_EQ(f.G("b")->OTType(), TGlyphOpenTypeType::gotLigature);  // nothing written during the compile
  const TDocumentChangeList changes = compiler.TakeDocumentChanges();
  // The whole GlyphClassDef statement makes one change, not one per glyph.
  ASSERT_EQ(changes.Count(), 1);
  changes.Apply(f.Font);
  EXPECT_EQ(f.G("a")->OTType(), TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(f.G("c")->OTType(), TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(f.G("fi")->OTType(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(f.G("acutecomb")->OTType(), TGlyphOpenTypeType::gotMark);
  // Left out of the statement: class 0, as feaLib gives it.
  EXPECT_EQ(f.G("b")->OTType(), TGlyphOpenTypeType::gotUnassigned);
}

// The status is not compared, as the rows mix warnings and errors. Unsupported tables and
// statements are warnings, while unknown words, mismatched tags and bad numbers are errors placed
// at the token itself: in "table GDEF { } GDFE;" the closing tag at column 16. The OS/2 limits run
// from the lowest signed to the highest unsigned 16-bit value, so 70000 is refused.
TEST(FeaTable, Messages) {
  const struct {
    const char* Source;
    const char* Line;
  } cases[] = {
      {"table BASE { HorizAxis.BaseTagList ideo romn; } BASE;", "[Warning] (1: 1): Table \"BASE\" not supported"},
      {"table GDEF { Attach a 1; } GDEF;", "[Warning] (1: 14): Ignore unsupported Attach"},
      {"table GDEF { } GDFE;", "[Error] (1: 16): Syntax error: Table tag mismatch \"GDEF\" \"GDFE\""},
      {"table GDEF { Nonsense; } GDEF;", "[Error] (1: 14): Syntax error: Unexpected \"Nonsense\""},
      {"table OS/2 { TypoAscender 70000; } OS/2;",
       "[Error] (1: 27): Syntax error: Value out of bounds (-32768..65535)"},
      // Numbers are digits: the words a conversion would take are not, and
      // a revision is a 16.16 number.
      {"table head { FontRevision inf; } head;", "[Error] (1: 27): Syntax error: Unexpected \"inf\""},
      {"table head { FontRevision nan; } head;", "[Error] (1: 27): Syntax error: Unexpected \"nan\""},
      {"table head { FontRevision 1e30; } head;",
       "[Error] (1: 27): Syntax error: Value out of bounds (-32768..32767)"},
      {"table head { FontRevision -40000.5; } head;",
       "[Error] (1: 27): Syntax error: Value out of bounds (-32768..32767)"},
      {"conditionset C { wght nan 700; } C;", "[Error] (1: 23): Syntax error: Unexpected \"nan\""},
      {"locationDef wght=infu @X;", "[Error] (1: 18): Syntax error: Unexpected \"infu\""},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

TEST(FeaTable, MetricsReachEveryMasterOrTheDefaultOnly) {
  TFeaFont f;
  f.Font.BeginUpdate();
  TFontMaster* second = f.Font.FontMasters().AddMaster();
  f.Font.EndUpdate();
  TFontMaster* first = f.Font.FontMasters().DefaultMaster();
  // The default must still be the original master, or the checks that set the two apart would
  // compare one master with itself.
  ASSERT_NE(first, second);
  // A bare number is meant for all masters, a number in parentheses without a location for the
  // default one. So 900, 250 and 12 must reach both, and 800 just the first.
  const QString source = QStringLiteral(
      "table OS/2 { TypoAscender 900; winDescent 250; } OS/2;\n"
      "table hhea { Ascender (800); LineGap 12; } hhea;\n");
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  compiler.SetFontContainer(&f.Font);
  // The syntax check runs first on the same compiler and must leave no changes behind; otherwise
  // the list applied later could hold entries that did not come from the compile.
  compiler.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, source);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  EXPECT_TRUE(compiler.TakeDocumentChanges().IsEmpty());
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, source, result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  // Both masters still read 0 after a successful compile, which shows that the values wait in the
  // change list.
  for (TFontMaster* master : {first, second}) {
    EXPECT_EQ(master->Metrics().TypoAscender, 0);  // nothing written during the compile
  }
  compiler.TakeDocumentChanges().Apply(f.Font);
  for (TFontMaster* master : {first, second}) {
    EXPECT_EQ(master->Metrics().TypoAscender, 900);
    // The source gives winDescent as the positive distance 250, but the metrics hold it as a
    // coordinate below the baseline, so the sign is turned.
    EXPECT_EQ(master->Metrics().WinDescent, -250);
    EXPECT_EQ(master->MetricsEx().LineGap, 12);
  }
  EXPECT_EQ(first->MetricsEx().Ascender, 800);
  // The added master keeps the 0 it had, since "(800)" names no location for it.
  EXPECT_EQ(second->MetricsEx().Ascender, 0);
}
