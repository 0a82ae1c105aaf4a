// Edits that add or retarget a component ask the component bounds first. In
// the committed chain whose g64 nests 64 levels (g0 a square, every gN a
// component of the one before), each edit refuses a component that would
// let a glyph nest deeper, tells it once in the bound's words and leaves
// that glyph as it was; the same edit where there is room goes through. In
// the committed font of doubling components, whose g14 and every glyph
// above it draw 49,152 points, a component that would make some glyph draw
// out more than 65,535 is refused in the points bound's words.
#include <gtest/gtest.h>

#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.color.h"
#include "actions/fontactions.composites.h"
#include "actions/fontactions.elements.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

class ComponentBoundEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    ASSERT_TRUE(h.OpenFont(qmtest::FixturePath(QStringLiteral("componentchain/chain64.ttf")), skip)) << skip.toStdString();
    // "pair" nests one level: a component of g0.
    h.Doc().BeginUpdate();
    TGlyphContainer* pair = h.Doc().AddGlyph();
    pair->SetName(QStringLiteral("pair"));
    pair->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(G(0));
    h.Doc().EndUpdate();
  }
  TGlyphContainer* G(int aLink) { return h.Glyph(QStringLiteral("g%1").arg(aLink)); }
  TGlyphContainer* Pair() { return h.Glyph(QStringLiteral("pair")); }
  TGlyphLayerMaster* Main(TGlyphContainer* aGlyph) { return aGlyph->Layers().DefaultMaster(); }
  // The bound's words for the glyphs refused, as the user is shown them.
  static QStringList Refused(int aCount, const QStringList& aGlyphs) {
    return {QStringLiteral("message: ") + ComponentBoundMessage(aCount, aGlyphs, false)};
  }
  QStringList Messages() { return h.UI.Requests(QStringLiteral("message: ")); }
  void Run(TActionBase& aAction) {
    h.UI.Log.clear();
    h.Manager.PerformSelectionAction(aAction);
  }

  qmtest::TActionHarness h;
};

}  // namespace

// Adding members: g0 has 64 levels above it and takes nothing; g64 takes a
// member that nests no deeper than its own; g1 has 63 above and takes a
// member of no levels but not one of one.
TEST_F(ComponentBoundEdits, AddingMembers) {
  struct TCase {
    int Glyph;
    QString Member;
    bool Added;
  };
  const TCase cases[] = {{0, QStringLiteral(".notdef"), false},
                         {64, QStringLiteral("g0"), true},
                         {64, QStringLiteral("pair"), true},
                         {1, QStringLiteral(".notdef"), true},
                         {1, QStringLiteral("pair"), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE((QStringLiteral("g%1 + ").arg(c.Glyph) + c.Member).toStdString());
    TGlyphContainer* glyph = G(c.Glyph);
    const int before = Main(glyph)->Outline().Elements().Count();
    h.Select({glyph->GlyphIndex()});
    TActionOutlineAddComponents add(&h.Doc(), TActionType::atOutlineAddGlyphMembers, TSelectionTarget::stAllLayers);
    add.GlyphList = {h.Glyph(c.Member)->GlyphIndex()};
    Run(add);
    EXPECT_EQ(Main(G(c.Glyph))->Outline().Elements().Count(), before + (c.Added ? 1 : 0));
    EXPECT_EQ(Messages(), c.Added ? QStringList() : Refused(1, {glyph->Name()}));
    EXPECT_LE(ComponentDepth(*G(64)), kMaxComponentDepth);
    if (c.Added) h.Manager.PerformUndo();
  }
}

// Replacing a member: g1's g0 by pair would make g64 nest 65 levels; g64's
// g63 by pair makes it nest two.
TEST_F(ComponentBoundEdits, ReplacingAMember) {
  auto replace = [&](TGlyphContainer* aGlyph, TGlyphContainer* aMember) {
    h.Select({aGlyph->GlyphIndex()});
    TActionOutlineReplaceGlyphMember action(&h.Doc(), TActionType::atOutlineReplaceGlyphMember,
                                            TSelectionTarget::stAllLayers);
    action.MemberIndex = 0;
    action.GlyphIndex = aMember->GlyphIndex();
    Run(action);
    return qmtest::Outline(Main(h.Doc().Items(aGlyph->GlyphIndex())));
  };
  EXPECT_EQ(replace(G(1), Pair()), QStringList{QStringLiteral("component g0")});
  EXPECT_EQ(Messages(), Refused(1, {QStringLiteral("g1")}));
  EXPECT_EQ(replace(G(64), Pair()), QStringList{QStringLiteral("component pair")});
  EXPECT_EQ(Messages(), QStringList());
  EXPECT_EQ(ComponentDepth(*G(64)), 2);
}

// Turning elements into a component puts a level between the glyph and
// them: g0's square cannot go, pair's component can.
TEST_F(ComponentBoundEdits, TurningElementsIntoAComponent) {
  auto turn = [&](TGlyphContainer* aGlyph) {
    h.Select({aGlyph->GlyphIndex()});
    Main(aGlyph)->Selection().ClearSelections();
    Main(aGlyph)->Selection().AddElementSelection(0);
    TActionFontTurnElementsIntoComponent action(&h.Doc(), TActionType::atFontTurnElementsIntoComponent,
                                                TSelectionTarget::stFont);
    action.GlyphName = QStringLiteral("piece");
    const int32_t glyphs = h.Doc().Count();
    Run(action);
    return h.Doc().Count() - glyphs;
  };
  EXPECT_EQ(turn(G(0)), 0);
  EXPECT_EQ(Messages(), Refused(1, {QStringLiteral("g0")}));
  EXPECT_EQ(qmtest::Outline(Main(G(0))).size(), 1);
  EXPECT_EQ(turn(Pair()), 1);
  EXPECT_EQ(Messages(), QStringList());
  EXPECT_EQ(ComponentDepth(*Pair()), 2);
}

// Glyphs from definitions take the members that fit and tell of the others.
TEST_F(ComponentBoundEdits, GlyphsFromDefinitions) {
  QStringList formulas{QStringLiteral("deep=g64+g0"), QStringLiteral("shallow=g63+g0")};
  TActionFontFormulaNew insert(&h.Doc(), TActionType::atFontFormulaNew, TSelectionTarget::stFont);
  insert.StartIndex = h.Doc().Count();
  insert.Formulas = &formulas;
  Run(insert);
  EXPECT_EQ(qmtest::Outline(Main(h.Glyph(QStringLiteral("deep")))), QStringList{QStringLiteral("component g0")});
  EXPECT_EQ(qmtest::Outline(Main(h.Glyph(QStringLiteral("shallow")))),
            (QStringList{QStringLiteral("component g63"), QStringLiteral("component g0")}));
  EXPECT_EQ(Messages(), Refused(1, {QStringLiteral("deep")}));

  h.Select({Pair()->GlyphIndex()});
  TActionGlyphCustomFormula custom(&h.Doc(), TActionType::atGlyphCustomFormula, TSelectionTarget::stGlyphs);
  custom.Formula = QStringLiteral("g64");
  Run(custom);
  EXPECT_TRUE(Main(Pair())->Outline().Elements().IsEmpty());
  EXPECT_EQ(Messages(), Refused(1, {QStringLiteral("pair")}));
}

// A colour glyph turned monochrome takes its components like any other
// edit: g64 as a colour layer of pair would nest pair 65 levels.
TEST_F(ComponentBoundEdits, AColourGlyphTurnedMonochrome) {
  h.Doc().BeginUpdate();
  h.Doc().InitPalette();
  h.Doc().AddColorLayer(Pair()->GlyphIndex(), G(64)->GlyphIndex(), 0);
  h.Doc().AddColorLayer(Pair()->GlyphIndex(), G(0)->GlyphIndex(), 0);
  h.Doc().EndUpdate();
  h.Select({Pair()->GlyphIndex()});
  TActionGlyphCOLRtoMono mono(&h.Doc(), TActionType::atGlyphCOLRtoMono, TSelectionTarget::stGlyphs);
  Run(mono);
  EXPECT_EQ(qmtest::Outline(Main(Pair())), QStringList{QStringLiteral("component g0")});
  EXPECT_EQ(Messages(), Refused(1, {QStringLiteral("pair")}));
}

namespace {

class PointBoundEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    ASSERT_TRUE(h.OpenFont(qmtest::FixturePath(QStringLiteral("componentchain/doubling40.ttf")), skip))
        << skip.toStdString();
  }
  TGlyphContainer* G(int aLevel) { return h.Glyph(QStringLiteral("g%1").arg(aLevel)); }
  QStringList Messages() { return h.UI.Requests(QStringLiteral("message: ")); }

  qmtest::TActionHarness h;
};

}  // namespace

// g14 draws g1 8,192 times: three more points in g1 are 24,576 more in g14.
// g15 and the glyphs above draw g15 once each.
TEST_F(PointBoundEdits, AddingMembersThatWouldDrawPastThePoints) {
  struct TCase {
    int Glyph;
    int Member;
    bool Added;
  };
  const TCase cases[] = {{40, 14, false}, {14, 13, false}, {14, 12, true}, {1, 0, false}, {15, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("g%1 + g%2").arg(c.Glyph).arg(c.Member).toStdString());
    TGlyphContainer* glyph = G(c.Glyph);
    const int before = glyph->Layers().DefaultMaster()->Outline().Elements().Count();
    h.Select({glyph->GlyphIndex()});
    TActionOutlineAddComponents add(&h.Doc(), TActionType::atOutlineAddGlyphMembers, TSelectionTarget::stAllLayers);
    add.GlyphList = {G(c.Member)->GlyphIndex()};
    h.UI.Log.clear();
    h.Manager.PerformSelectionAction(add);
    EXPECT_EQ(G(c.Glyph)->Layers().DefaultMaster()->Outline().Elements().Count(), before + (c.Added ? 1 : 0));
    EXPECT_EQ(Messages(), c.Added ? QStringList()
                                  : QStringList{QStringLiteral("message: ") +
                                                ComponentBoundMessage(TComponentBound::cbPoints, 1, {glyph->Name()},
                                                                      false)});
    EXPECT_LE(ComponentPoints(*G(40)), kMaxComponentPoints);
    if (c.Added) h.Manager.PerformUndo();
  }
}
