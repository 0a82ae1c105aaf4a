// The component bound: depths from the leaves up over every layer, the
// components dropped past 64 levels and the ones that close a cycle, the
// glyphs a paste may cut, and the question an edit asks before it places one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "outline/componentdepth.h"
#include "outline/glyphlayer.h"
#include "outline/layertesthelpers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::AddComponent;
using qmtest::AddRect;

namespace {

// A font of two masters with the helpers the tests build with.
struct TChainFont {
  qmtest::TLayerFont Doc{1000, 2};

  TOutlineElements& Elements(TGlyphContainer* aGlyph, int aMaster = 0) {
    return Doc.Layer(aGlyph, aMaster)->Outline().Elements();
  }
  int Components(TGlyphContainer* aGlyph, int aMaster = 0) { return Elements(aGlyph, aMaster).ComponentCount(); }
  // "c0" a square, every "cN" after it a component of the one before.
  std::vector<TGlyphContainer*> Chain(int aLinks, const QString& aPrefix = QStringLiteral("c")) {
    std::vector<TGlyphContainer*> glyphs;
    for (int i = 0; i <= aLinks; ++i) glyphs.push_back(Doc.AddGlyph(aPrefix + QString::number(i)));
    qmtest::TUpdate update(Doc.Font);
    AddRect(Elements(glyphs[0]), 0, 0, 100, 100);
    for (int i = 1; i <= aLinks; ++i) AddComponent(Elements(glyphs[size_t(i)]), glyphs[size_t(i - 1)], 1, 0);
    return glyphs;
  }
  TComponentBoundReport Bound(TComponentCycleRule aRule = TComponentCycleRule::ccrDropReference,
                              const std::vector<bool>* aMayCut = nullptr) {
    qmtest::TUpdate update(Doc.Font);
    return BoundComponentDepth(Doc.Font, aRule, aMayCut);
  }
};

class ComponentDepthTest : public ::testing::Test, protected TChainFont {};

}  // namespace

// A chain is cut where a link would nest past 64 levels; the part above
// starts again from the empty glyph the cut left.
TEST(ComponentDepth, AChainIsCutEverySixtyFiveGlyphs) {
  struct TCase {
    int Links;
    std::vector<int> Cut;
  };
  const TCase cases[] = {{64, {}}, {65, {65}}, {129, {65}}, {130, {65, 130}}, {200, {65, 130, 195}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Links);
    TChainFont font;
    const std::vector<TGlyphContainer*> chain = font.Chain(c.Links);
    const TComponentBoundReport report = font.Bound();
    std::vector<int32_t> cut;
    for (int g : c.Cut) cut.push_back(chain[size_t(g)]->GlyphIndex());
    EXPECT_EQ(report.Cut, cut);
    EXPECT_EQ(report.Dropped, int32_t(c.Cut.size()));
    for (int i = 0; i <= c.Links; ++i) {
      const bool wasCut = std::find(c.Cut.begin(), c.Cut.end(), i) != c.Cut.end();
      EXPECT_EQ(font.Elements(chain[size_t(i)]).IsEmpty(), wasCut) << i;
      EXPECT_LE(ComponentDepth(*chain[size_t(i)]), kMaxComponentDepth) << i;
    }
    EXPECT_EQ(ComponentDepth(*chain.back()), c.Links % 65);
    EXPECT_EQ(report.Message().isEmpty(), c.Cut.empty());
  }
}

// Every layer and background counts toward a glyph's depth; a glyph that
// loses a component keeps its other contents.
TEST_F(ComponentDepthTest, EveryLayerCountsAndTheGlyphKeepsItsOtherContents) {
  const std::vector<TGlyphContainer*> deep = Chain(63);
  TGlyphContainer* bold = Doc.AddGlyph(QStringLiteral("bold"));
  TGlyphContainer* back = Doc.AddGlyph(QStringLiteral("back"));
  TGlyphContainer* user = Doc.AddGlyph(QStringLiteral("user"));
  {
    qmtest::TUpdate update(Doc.Font);
    AddRect(Elements(bold), 0, 0, 10, 10);
    AddComponent(Elements(bold, 1), deep.back());  // only the second master nests 64 levels
    AddComponent(Doc.Layer(back)->Background()->Outline().Elements(), deep.back());
    AddRect(Elements(user), 0, 0, 10, 10);
    AddComponent(Elements(user), bold);
    AddComponent(Elements(user), back);
    AddComponent(Elements(user), deep[0]);
  }
  EXPECT_EQ(ComponentDepth(*bold), 64);
  EXPECT_EQ(ComponentDepth(*back), 64);
  const TComponentBoundReport report = Bound();
  EXPECT_EQ(report.Dropped, 2);
  EXPECT_EQ(report.Cut, (std::vector<int32_t>{user->GlyphIndex()}));
  EXPECT_EQ(report.Names, QStringList{QStringLiteral("user")});
  EXPECT_EQ(report.Message(),
            QStringLiteral("Components nested deeper than 64 levels: 2 references dropped (user)"));
  // The path and the shallow component stay, in their order.
  const TOutlineElements& elements = Elements(user);
  ASSERT_EQ(elements.Count(), 2);
  EXPECT_NE(elements.Items(0)->AsPath(), nullptr);
  EXPECT_EQ(elements.Items(1)->AsComponent()->Component().Glyph(), deep[0]);
  EXPECT_EQ(Components(bold, 1), 1);
}

// The message lists the first ten glyphs that lost a component, in glyph
// order, and then "…".
TEST_F(ComponentDepthTest, TheMessageNamesTheFirstTenGlyphs) {
  Chain(65 * 11);
  const TComponentBoundReport report = Bound();
  EXPECT_EQ(report.Message(), QStringLiteral("Components nested deeper than 64 levels: 11 references dropped (c65, c130, "
                                             "c195, c260, c325, c390, c455, c520, c585, c650, \u2026)"));
  EXPECT_EQ(ComponentBoundMessage(1, {QStringLiteral("a")}, false),
            QStringLiteral("Components nested deeper than 64 levels: 1 references dropped (a)"));
}

// A component that leads back to a glyph on the walk nests without end: the
// outline that holds it is cleared (the import and the project), or it goes
// with those past the bound (the sources, whose readers broke their cycles).
TEST(ComponentDepth, ACycleIsClearedOrDroppedAsTheRuleSays) {
  for (const TComponentCycleRule rule : {TComponentCycleRule::ccrClearLayer, TComponentCycleRule::ccrDropReference}) {
    const bool clear = rule == TComponentCycleRule::ccrClearLayer;
    SCOPED_TRACE(clear ? "clear" : "drop");
    TChainFont f;
    TGlyphContainer* self = f.Doc.AddGlyph(QStringLiteral("self"));
    TGlyphContainer* a = f.Doc.AddGlyph(QStringLiteral("a"));
    TGlyphContainer* b = f.Doc.AddGlyph(QStringLiteral("b"));
    {
      qmtest::TUpdate update(f.Doc.Font);
      AddRect(f.Elements(self), 0, 0, 10, 10);
      AddComponent(f.Elements(self), self);
      AddRect(f.Elements(self, 1), 0, 0, 10, 10);
      AddComponent(f.Elements(a), b);
      AddRect(f.Elements(b), 0, 0, 10, 10);
      AddComponent(f.Elements(b), a);
    }
    const TComponentBoundReport report = f.Bound(rule);
    // The walk from a reaches b, whose component closes the ring.
    const std::vector<int32_t> both{self->GlyphIndex(), b->GlyphIndex()};
    EXPECT_EQ(report.Cleared, clear ? both : std::vector<int32_t>());
    EXPECT_EQ(report.Cut, clear ? std::vector<int32_t>() : both);
    EXPECT_EQ(report.Dropped, clear ? 0 : 2);
    EXPECT_EQ(f.Elements(self).Count(), clear ? 0 : 1);
    EXPECT_EQ(f.Elements(self, 1).Count(), 1);  // the other master's layer has no cycle
    EXPECT_EQ(f.Elements(b).Count(), clear ? 0 : 1);
    EXPECT_EQ(f.Components(a), 1);
    EXPECT_EQ(ComponentDepth(*a), 1);
  }
}

// A paste cuts only the glyphs it pasted, each no deeper than the glyphs
// that use it leave room for.
TEST_F(ComponentDepthTest, OnlyTheGlyphsThatMayBeCutLoseComponents) {
  const std::vector<TGlyphContainer*> lower = Chain(40, QStringLiteral("low"));
  TGlyphContainer* pasted = Doc.AddGlyph(QStringLiteral("pasted"));
  const std::vector<TGlyphContainer*> upper = Chain(30, QStringLiteral("up"));
  {
    qmtest::TUpdate update(Doc.Font);
    // up0 was a square; now it uses the pasted glyph, which uses low40.
    Elements(upper[0]).Clear();
    AddComponent(Elements(upper[0]), pasted);
    AddComponent(Elements(pasted), lower.back());
  }
  EXPECT_EQ(ComponentDepth(*upper.back()), 30 + 1 + 41);
  std::vector<bool> mayCut(size_t(Doc.Font.Count()), false);
  mayCut[size_t(pasted->GlyphIndex())] = true;
  const TComponentBoundReport report = Bound(TComponentCycleRule::ccrDropReference, &mayCut);
  EXPECT_EQ(report.Cut, (std::vector<int32_t>{pasted->GlyphIndex()}));
  EXPECT_TRUE(Elements(pasted).IsEmpty());
  EXPECT_EQ(Components(upper[0]), 1);
  EXPECT_EQ(ComponentDepth(*upper.back()), 31);
  EXPECT_EQ(ComponentDepth(*lower.back()), 40);
}

// The question an edit asks: a member fits when the glyphs above the edited
// one and those below the member nest no more than 64 levels together.
TEST_F(ComponentDepthTest, AnEditFitsWhenAboveAndBelowStayWithinTheBound) {
  const std::vector<TGlyphContainer*> below = Chain(40, QStringLiteral("b"));
  const std::vector<TGlyphContainer*> above = Chain(20, QStringLiteral("a"));
  TGlyphContainer* loose = Doc.AddGlyph(QStringLiteral("loose"));
  struct TCase {
    TGlyphContainer* Glyph;
    TGlyphContainer* Member;
    int Between;
    bool Fits;
  };
  // a0 has 20 levels above it; b40 nests 40.
  const TCase cases[] = {
      {above[0], below[40], 0, true},   {above[0], below[40], 3, true},  {above[0], below[40], 4, false},
      {above[3], below[40], 4, true},   {loose, below[40], 23, true},    {loose, below[40], 24, false},
      {above[0], loose, 43, true},      {above[0], loose, 44, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Glyph->Name() + QLatin1Char('+') + c.Member->Name() + QLatin1Char('/') + QString::number(c.Between))
                     .toStdString());
    EXPECT_EQ(ComponentFitsBound(*c.Glyph, *c.Member, c.Between), c.Fits);
    TComponentBoundCheck check(Doc.Font);
    EXPECT_EQ(check.Fits(*c.Glyph, *c.Member, c.Between), c.Fits);
    EXPECT_EQ(check.Refused(), c.Fits ? 0 : 1);
  }
  EXPECT_EQ(LevelsAbove(*above[0]), 20);
  EXPECT_EQ(LevelsAbove(*above[20]), 0);
}

// One check through many placements keeps its bound as the components
// arrive: a chain built link by link from the top stops growing at 64
// levels, and the links below the refused one start a chain of their own.
TEST_F(ComponentDepthTest, OneCheckThroughManyPlacementsStopsAtTheBound) {
  std::vector<TGlyphContainer*> glyphs;
  for (int i = 0; i <= 70; ++i) glyphs.push_back(Doc.AddGlyph(QStringLiteral("g%1").arg(i)));
  TComponentBoundCheck check(Doc.Font);
  qmtest::TUpdate update(Doc.Font);
  AddRect(Elements(glyphs[0]), 0, 0, 10, 10);
  std::vector<int> refused;
  for (int i = 70; i >= 1; --i)
    if (!Doc.Layer(glyphs[size_t(i)])->Outline().AddGlyphMember(glyphs[size_t(i - 1)], &check)) refused.push_back(i);
  EXPECT_EQ(refused, std::vector<int>{6});
  EXPECT_EQ(check.Refused(), 1);
  EXPECT_EQ(ComponentDepth(*glyphs[70]), 64);
  EXPECT_EQ(ComponentDepth(*glyphs[5]), 5);
  // Alone, the same question gives the same answers.
  EXPECT_FALSE(Doc.Layer(glyphs[6])->Outline().AddGlyphMember(glyphs[0]));
  EXPECT_TRUE(Doc.Layer(glyphs[70])->Outline().AddGlyphMember(glyphs[5]));
  EXPECT_EQ(ComponentDepth(*glyphs[70]), 64);
}
