// The component bounds: depths and points from the leaves up over every
// layer, the components dropped past 64 levels or 65,535 points and the
// ones that close a cycle, the glyphs a paste may cut, and the question an
// edit asks before it places one.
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
  // "d0" of aLeafPoints points (none, a triangle or a square), every "dN"
  // after it two components of the one before: dN draws 2^N times d0.
  std::vector<TGlyphContainer*> Doubling(int aLevels, int aLeafPoints = 4, const QString& aPrefix = QStringLiteral("d")) {
    std::vector<TGlyphContainer*> glyphs;
    for (int i = 0; i <= aLevels; ++i) glyphs.push_back(Doc.AddGlyph(aPrefix + QString::number(i)));
    qmtest::TUpdate update(Doc.Font);
    if (aLeafPoints == 4)
      AddRect(Elements(glyphs[0]), 0, 0, 100, 100);
    else if (aLeafPoints == 3)
      qmtest::AddQuadratic(Elements(glyphs[0]), {{0, 0}, {0, 100}, {100, 0}});
    else
      Doc.Layer(glyphs[0]);
    for (int i = 1; i <= aLevels; ++i) {
      AddComponent(Elements(glyphs[size_t(i)]), glyphs[size_t(i - 1)]);
      AddComponent(Elements(glyphs[size_t(i)]), glyphs[size_t(i - 1)], 1, 0);
    }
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

// Each level of a doubling graph draws twice the one below: a glyph whose
// second component would pass 65,535 points keeps its first, and every
// glyph above it then draws what that one draws. A reference to an empty
// glyph counts one point, so such a graph is bounded in references too.
TEST(ComponentPoints, ADoublingGraphIsCutWhereAGlyphWouldDrawPastTheBound) {
  struct TCase {
    int LeafPoints;
    int FirstCut;  // 65,535 / leaf points, rounded up to a power of two
  };
  for (const TCase c : {TCase{4, 14}, TCase{3, 15}, TCase{0, 16}}) {
    SCOPED_TRACE(c.LeafPoints);
    constexpr int kLevels = 20;
    TChainFont font;
    const std::vector<TGlyphContainer*> d = font.Doubling(kLevels, c.LeafPoints);
    const int64_t most = int64_t(std::max(c.LeafPoints, 1)) << (c.FirstCut - 1);
    EXPECT_EQ(ComponentPoints(*d[size_t(kLevels)]), int64_t(std::max(c.LeafPoints, 1)) << kLevels);
    const TComponentBoundReport report = font.Bound();
    std::vector<int32_t> cut;
    QStringList names;
    for (int i = c.FirstCut; i <= kLevels; ++i) {
      cut.push_back(d[size_t(i)]->GlyphIndex());
      if (names.size() < 10) names << d[size_t(i)]->Name();
    }
    EXPECT_EQ(report.PointsCut, cut);
    EXPECT_EQ(report.PointsDropped, int32_t(cut.size()));
    EXPECT_EQ(report.Dropped, 0);
    EXPECT_EQ(report.Message(), ComponentBoundMessage(TComponentBound::cbPoints, int32_t(cut.size()), names,
                                                      cut.size() > 10));
    for (int i = 0; i <= kLevels; ++i) {
      EXPECT_EQ(font.Components(d[size_t(i)]), i == 0 ? 0 : i < c.FirstCut ? 2 : 1) << i;
      const int64_t drawn = i == 0 ? c.LeafPoints : std::min(int64_t(std::max(c.LeafPoints, 1)) << i, most);
      EXPECT_EQ(ComponentPoints(*d[size_t(i)]), drawn) << i;
    }
    // The first component stays.
    EXPECT_EQ(font.Elements(d[size_t(kLevels)]).Items(0)->AsComponent()->Component().offsetX, 0);
  }
  EXPECT_EQ(ComponentBoundMessage(TComponentBound::cbPoints, 2, {QStringLiteral("a"), QStringLiteral("b")}, true),
            QStringLiteral("Components drawn out to more than 65535 points: 2 references dropped (a, b, \u2026)"));
}

// A glyph's own paths count first, wherever they stand among its elements;
// the components are then taken in order, each that would pass the bound
// dropped and those after it that still fit kept. Another layer draws out
// on its own.
TEST_F(ComponentDepthTest, OwnPathsCountFirstAndLaterComponentsThatFitStay) {
  const std::vector<TGlyphContainer*> d = Doubling(13);  // dN draws 4 * 2^N points
  TGlyphContainer* full = Doc.AddGlyph(QStringLiteral("full"));
  TGlyphContainer* over = Doc.AddGlyph(QStringLiteral("over"));
  {
    qmtest::TUpdate update(Doc.Font);
    // d13 down to d0 draw 65,532 points; the square after them makes 65,536.
    for (int i = 13; i >= 0; --i) AddComponent(Elements(full), d[size_t(i)]);
    AddRect(Elements(full), 0, 0, 10, 10);
    AddComponent(Elements(full, 1), d[13]);
    AddComponent(Elements(full, 1), d[13]);
    // The second d13 passes; d0 after it fits.
    AddComponent(Elements(over), d[13]);
    AddComponent(Elements(over), d[13]);
    AddComponent(Elements(over), d[0]);
  }
  const TComponentBoundReport report = Bound();
  EXPECT_EQ(report.PointsCut, (std::vector<int32_t>{full->GlyphIndex(), over->GlyphIndex()}));
  EXPECT_EQ(report.PointsDropped, 3);
  // full keeps d13 .. d1 and its square; the second master keeps one d13.
  ASSERT_EQ(Elements(full).Count(), 14);
  EXPECT_EQ(Elements(full).Items(12)->AsComponent()->Component().Glyph(), d[1]);
  EXPECT_NE(Elements(full).Items(13)->AsPath(), nullptr);
  EXPECT_EQ(Components(full, 1), 1);
  EXPECT_EQ(ComponentPoints(*full), 65532);
  ASSERT_EQ(Components(over), 2);
  EXPECT_EQ(Elements(over).Items(1)->AsComponent()->Component().Glyph(), d[0]);
  EXPECT_EQ(ComponentPoints(*over), 32772);
}

// A paste cuts the pasted glyph as far as keeps the glyphs that use it, which
// it may not cut, within the points; one whose own paths leave no room
// leaves those glyphs as they are, named for the paste to take back.
TEST_F(ComponentDepthTest, APasteCutsThePastedGlyphForTheGlyphsAboveIt) {
  const std::vector<TGlyphContainer*> d = Doubling(12);  // d12 draws 16,384 points
  TGlyphContainer* pasted = Doc.AddGlyph(QStringLiteral("pasted"));
  TGlyphContainer* user = Doc.AddGlyph(QStringLiteral("user"));
  TGlyphContainer* solid = Doc.AddGlyph(QStringLiteral("solid"));
  TGlyphContainer* holder = Doc.AddGlyph(QStringLiteral("holder"));
  {
    qmtest::TUpdate update(Doc.Font);
    for (int i = 0; i < 3; ++i) AddComponent(Elements(pasted), d[12]);
    AddComponent(Elements(user), pasted);
    AddComponent(Elements(user), pasted, 1, 0);
    for (int i = 0; i < 10000; ++i) AddRect(Elements(solid), 0, 0, 10, 10);
    AddComponent(Elements(holder), solid);
    AddComponent(Elements(holder), solid, 1, 0);
  }
  // user would draw twice 49,152 points: pasted may draw 32,767 at most.
  std::vector<bool> mayCut(size_t(Doc.Font.Count()), false);
  mayCut[size_t(pasted->GlyphIndex())] = true;
  mayCut[size_t(solid->GlyphIndex())] = true;
  const TComponentBoundReport report = Bound(TComponentCycleRule::ccrDropReference, &mayCut);
  EXPECT_EQ(Components(pasted), 1);
  EXPECT_EQ(Components(user), 2);
  EXPECT_EQ(ComponentPoints(*user), 32768);
  // solid's 40,000 points are its own: holder draws out 80,000.
  EXPECT_EQ(Components(holder), 2);
  EXPECT_EQ(report.StillPast, std::vector<int32_t>{holder->GlyphIndex()});
  EXPECT_EQ(report.PointsCut, std::vector<int32_t>{pasted->GlyphIndex()});
  for (const TGlyphContainer* g : d) EXPECT_EQ(Components(const_cast<TGlyphContainer*>(g)), g == d[0] ? 0 : 2);
}

// The question an edit asks about the points: a member fits when the edited
// glyph and every glyph that draws it out (as often as they do) stay within
// 65,535 points. A yes counts as placed, so one edit's members add up.
TEST_F(ComponentDepthTest, AnEditFitsWhenNoGlyphThatDrawsItPassesThePoints) {
  const std::vector<TGlyphContainer*> d = Doubling(13);  // dN draws 4 * 2^N points
  TGlyphContainer* loose = Doc.AddGlyph(QStringLiteral("loose"));
  TGlyphContainer* pair = Doc.AddGlyph(QStringLiteral("pair"));
  TGlyphContainer* mid = Doc.AddGlyph(QStringLiteral("mid"));
  TGlyphContainer* top = Doc.AddGlyph(QStringLiteral("top"));
  {
    qmtest::TUpdate update(Doc.Font);
    AddComponent(Elements(pair), d[13]);
    AddComponent(Elements(mid), d[12]);
    AddComponent(Elements(top), mid);
    AddComponent(Elements(top), mid, 1, 0);
  }
  struct TCase {
    TGlyphContainer* Glyph;
    TGlyphContainer* Member;
    bool Fits;
  };
  // top draws mid twice: mid may grow by 16,383 points.
  const TCase cases[] = {{loose, d[13], true}, {pair, d[13], false}, {mid, d[11], true},
                         {mid, d[12], false},  {top, d[13], false},  {top, d[12], true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Glyph->Name() + QLatin1Char('+') + c.Member->Name()).toStdString());
    EXPECT_EQ(ComponentFitsBound(*c.Glyph, *c.Member), c.Fits);
    TComponentBoundCheck check(Doc.Font);
    EXPECT_EQ(check.Fits(*c.Glyph, *c.Member), c.Fits);
    EXPECT_EQ(check.Refused(TComponentBound::cbPoints), c.Fits ? 0 : 1);
    EXPECT_EQ(check.Refused(TComponentBound::cbDepth), 0);
    if (!c.Fits) {
      EXPECT_EQ(check.LastRefusal(), TComponentBound::cbPoints);
    }
  }
  // Asked twice before either is placed: the second would pass.
  TComponentBoundCheck check(Doc.Font);
  EXPECT_TRUE(check.Fits(*loose, *d[13]));
  EXPECT_FALSE(check.Fits(*loose, *d[13]));
  // Placed, and asked again: the first counts once.
  TComponentBoundCheck placing(Doc.Font);
  qmtest::TUpdate update(Doc.Font);
  EXPECT_TRUE(Doc.Layer(loose)->Outline().AddGlyphMember(d[12], &placing));
  EXPECT_TRUE(Doc.Layer(loose)->Outline().AddGlyphMember(d[12], &placing));
  EXPECT_TRUE(Doc.Layer(loose)->Outline().AddGlyphMember(d[12], &placing));
  EXPECT_TRUE(Doc.Layer(loose)->Outline().AddGlyphMember(d[11], &placing));
  EXPECT_FALSE(Doc.Layer(loose)->Outline().AddGlyphMember(d[11], &placing));
  EXPECT_EQ(ComponentPoints(*loose), 3 * 16384 + 8192);
}

// A background is drawn only behind its own glyph: it draws out within the
// bound on its own, and a glyph whose background holds more points than a
// TrueType glyph still counts as a component what its layers draw out.
TEST_F(ComponentDepthTest, ABackgroundDrawsOutOnItsOwn) {
  const std::vector<TGlyphContainer*> d = Doubling(13);  // d13 draws 32,768 points
  TGlyphContainer* traced = Doc.AddGlyph(QStringLiteral("traced"));
  TGlyphContainer* user = Doc.AddGlyph(QStringLiteral("user"));
  TGlyphContainer* behind = Doc.AddGlyph(QStringLiteral("behind"));
  {
    qmtest::TUpdate update(Doc.Font);
    AddRect(Elements(traced), 0, 0, 10, 10);
    for (int i = 0; i < 17000; ++i) AddRect(Doc.Layer(traced)->Background()->Outline().Elements(), 0, 0, 10, 10);
    AddComponent(Elements(user), traced);
    AddComponent(Elements(user), traced, 1, 0);
    AddRect(Elements(behind), 0, 0, 10, 10);
    AddComponent(Doc.Layer(behind)->Background()->Outline().Elements(), d[13]);
    AddComponent(Doc.Layer(behind)->Background()->Outline().Elements(), d[13], 1, 0);
  }
  EXPECT_EQ(ComponentPoints(*traced), 4);
  EXPECT_EQ(ComponentPoints(*behind), 4);
  EXPECT_TRUE(ComponentFitsBound(*user, *traced));
  const TComponentBoundReport report = Bound();
  EXPECT_EQ(report.PointsCut, std::vector<int32_t>{behind->GlyphIndex()});
  EXPECT_EQ(Components(user), 2);
  EXPECT_EQ(Doc.Layer(behind)->Background()->Outline().Elements().ComponentCount(), 1);
}
