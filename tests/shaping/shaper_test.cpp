#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "shaping/shaping.inputmatch.h"
#include "shaping/shaping.shaper.h"

using namespace qm;

namespace {

using C = TShaperGlyphClass;

// A glyph array built by hand: each glyph a class, a state and whether it is
// in the (single) mark filter of the test.
class FakeGlyphs : public IShaperGlyphs {
 public:
  struct G {
    C cls = C::sgcBase;
    TShaperGlyphState state;
    bool inFilter = false;
  };
  std::vector<G> glyphs;
  const IShaperMarkFilter* filter = reinterpret_cast<const IShaperMarkFilter*>(this);

  G& Add(C aClass, int32_t aCodePoint = 'a') {
    G g;
    g.cls = aClass;
    g.state = TShaperGlyphState::ForCodePoint(aCodePoint);
    glyphs.push_back(g);
    return glyphs.back();
  }
  int32_t GlyphCount() override { return int32_t(glyphs.size()); }
  void GetGlyph(int32_t aIndex, const IShaperMarkFilter* aMarkFilter, TShaperMatchGlyph& aGlyph) override {
    const G& g = glyphs.at(size_t(aIndex));
    aGlyph.State = g.state;
    aGlyph.GlyphClass = g.cls;
    aGlyph.InMarkFilter = aMarkFilter && g.cls == C::sgcMark && g.inFilter;
  }
};

class AnyTest : public IShaperMatchTest {
 public:
  std::function<bool(int32_t, int32_t)> fn;
  std::vector<std::pair<int32_t, int32_t>> asked;
  bool Matches(int32_t aIndex, int32_t aPosition) override {
    asked.emplace_back(aIndex, aPosition);
    return fn ? fn(aIndex, aPosition) : true;
  }
};

TShaperLookupContext Gsub(bool aAutoZWJ = true, bool aAutoZWNJ = true) {
  TShaperLookupContext c;
  c.Active = true;
  c.Table = TShaperTable::sttGSUB;
  c.Mask.Global = true;
  c.AutoZWJ = aAutoZWJ;
  c.AutoZWNJ = aAutoZWNJ;
  return c;
}

TShaperLookupContext Gpos(bool aAutoZWJ = true) {
  TShaperLookupContext c = Gsub(aAutoZWJ);
  c.Table = TShaperTable::sttGPOS;
  return c;
}

}  // namespace

TEST(ShaperState, NineBytesWithTheBitLayout) {
  EXPECT_EQ(sizeof(TShaperGlyphState), 9u);
  TShaperGlyphState s;
  s.SetLigPropsForLigature(5, 3);
  EXPECT_EQ(s.LigProps, 5 * 32 + 16 + 3);
  EXPECT_TRUE(s.IsLigatureBase());
  EXPECT_EQ(s.LigId(), 5);
  EXPECT_EQ(s.LigComp(), 0);  // a base is on no component
  EXPECT_EQ(s.LigNumComps(C::sgcLigature), 3);
  EXPECT_EQ(s.LigNumComps(C::sgcBase), 1);  // only a ligature counts components
  s.SetLigPropsForMark(7, 18);              // the component keeps four bits
  EXPECT_EQ(s.LigProps, 7 * 32 + 2);
  EXPECT_EQ(s.LigComp(), 2);
  EXPECT_FALSE(s.IsLigatureBase());

  // Byte order of the record: UnicodeProps, SpaceFallback, GlyphProps,
  // NoGlyphClass, LigProps, IndicCategory, IndicPosition, Syllable, Mask.
  TShaperGlyphState b;
  b.Mask = TShaperMask(uint8_t(0x41));
  b.Syllable = 0x23;
  b.LigProps = 0x99;
  b.Substitute();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&b);
  EXPECT_EQ(bytes[2], 1);  // sgpSubstituted is bit 0
  EXPECT_EQ(bytes[4], 0x99);
  EXPECT_EQ(bytes[7], 0x23);
  EXPECT_EQ(bytes[8], 0x41);
  EXPECT_TRUE(b.Mask.Contains(TShaperMaskFeature::smfRphf));
  EXPECT_TRUE(b.Mask.Contains(TShaperMaskFeature::smfInit));
}

TEST(ShaperState, SubstituteMultiplyAndIndicTests) {
  TShaperGlyphState s = TShaperGlyphState::ForCodePoint(0x200D);
  s.NoGlyphClass = true;
  EXPECT_TRUE(s.IsDefaultIgnorable());
  s.Multiply(2, 1);  // one output: a plain substitution
  EXPECT_TRUE(s.IsSubstituted());
  EXPECT_FALSE(s.IsMultiplied());
  EXPECT_FALSE(s.NoGlyphClass);
  EXPECT_FALSE(s.IsDefaultIgnorable());  // substituted: matched like any glyph

  TShaperGlyphState m;
  m.Multiply(2, 3);
  EXPECT_TRUE(m.IsMultiplied());
  EXPECT_EQ(m.LigComp(), 2);
  EXPECT_EQ(m.LigNumCompsInLigation(C::sgcBase), 0);  // a later output adds no component
  TShaperGlyphState attached;
  attached.SetLigPropsForMark(3, 1);
  attached.Multiply(2, 3);  // an attached glyph keeps its ligature props
  EXPECT_EQ(attached.LigId(), 3);
  EXPECT_EQ(attached.LigComp(), 1);
  attached.GlyphProps.Include(TShaperGlyphProp::sgpLigated);
  EXPECT_FALSE(attached.LigatedAndDidntMultiply());
  attached.ClearLigatedAndMultiplied();
  EXPECT_FALSE(attached.IsLigated());
  EXPECT_FALSE(attached.IsMultiplied());

  TShaperGlyphState i;
  i.IndicCategory = 4;
  EXPECT_TRUE(i.IndicIsOneOf(1u << 4));
  EXPECT_FALSE(i.IndicIsOneOf(1u << 5));
  i.IndicCategory = 32;
  EXPECT_FALSE(i.IndicIsOneOf(0xFFFFFFFFu));
  i.IndicCategory = 4;
  i.GlyphProps.Include(TShaperGlyphProp::sgpLigated);
  EXPECT_FALSE(i.IndicIsOneOf(1u << 4));
}

TEST(ShaperState, UnicodePropsTable) {
  using P = TShaperUnicodeProp;
  const TShaperUnicodeProps hidden{P::supIgnorable, P::supHidden};
  const struct {
    int32_t cp;
    TShaperUnicodeProps props;
  } cases[] = {
      {0x41, {}},
      {0x7F, {}},
      {0x00AD, {P::supIgnorable}},
      {0x034F, hidden},
      {0x180B, hidden},
      {0x180D, hidden},
      {0x180E, {P::supIgnorable}},
      {0x180F, hidden},
      {0x200C, {P::supIgnorable, P::supZWNJ}},
      {0x200D, {P::supIgnorable, P::supZWJ}},
      {0xFE0F, {P::supIgnorable}},
      {0xE001F, {P::supIgnorable}},
      {0xE0020, hidden},
      {0xE007F, hidden},
      {0xE0080, {P::supIgnorable}},
      {0xE0FFF, {P::supIgnorable}},
      {0xE1000, {}},
      {0x1D173, {P::supIgnorable}},
      {0x1D17B, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShaperUnicodeProps(c.cp).Bits, c.props.Bits) << std::hex << c.cp;
  EXPECT_TRUE(IsVariationSelector(0xFE00));
  EXPECT_TRUE(IsVariationSelector(0xE01EF));
  EXPECT_FALSE(IsVariationSelector(0xE01F0));
  EXPECT_FALSE(IsVariationSelector(0x180B));
}

TEST(ShaperState, LigatureIdsRunOneToSevenNeverZero) {
  TShaperLigIds ids;
  std::vector<int> got;
  for (int i = 0; i < 10; ++i) got.push_back(ids.Allocate());
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2, 3}));
  TShaperLigIds wrap;
  wrap.Serial = 255;
  EXPECT_EQ(wrap.Allocate(), 1);
  EXPECT_EQ(wrap.Serial, 1);
  for (int i = 0; i < 600; ++i) EXPECT_NE(wrap.Allocate(), 0);
}

TEST(ShaperMatcher, LookupPropsAndMasks) {
  TShaperMatchGlyph g;
  const auto* filter = reinterpret_cast<const IShaperMarkFilter*>(&g);
  auto props = [&](bool b, bool l, bool m, const IShaperMarkFilter* f = nullptr) {
    return TShaperLookupProps::Make(b, l, m, f);
  };
  g.GlyphClass = C::sgcBase;
  EXPECT_FALSE(MatchesLookupProps(g, props(true, false, false)));
  g.GlyphClass = C::sgcLigature;
  EXPECT_FALSE(MatchesLookupProps(g, props(false, true, false)));
  EXPECT_TRUE(MatchesLookupProps(g, props(true, false, true)));
  g.GlyphClass = C::sgcMark;
  EXPECT_FALSE(MatchesLookupProps(g, props(false, false, true)));
  EXPECT_FALSE(MatchesLookupProps(g, props(false, false, false, filter)));  // not in the filter
  g.InMarkFilter = true;
  EXPECT_TRUE(MatchesLookupProps(g, props(false, false, false, filter)));
  g.GlyphClass = C::sgcUnclassified;
  EXPECT_TRUE(MatchesLookupProps(g, props(true, true, true, filter)));
  const TShaperLookupProps cleared = props(true, true, true, filter).WithoutIgnoreFlags();
  EXPECT_FALSE(cleared.IgnoreBaseGlyphs || cleared.IgnoreLigatures || cleared.IgnoreMarks);
  EXPECT_EQ(cleared.MarkFilter, filter);

  TShaperLookupMask mask;
  mask.Features = {TShaperMaskFeature::smfHalf};
  EXPECT_FALSE(mask.Covers({TShaperMaskFeature::smfInit}));
  EXPECT_TRUE(mask.Covers({TShaperMaskFeature::smfHalf, TShaperMaskFeature::smfInit}));
  mask.Global = true;
  EXPECT_TRUE(mask.Covers({}));

  FakeGlyphs glyphs;
  glyphs.Add(C::sgcBase).state.Mask = {TShaperMaskFeature::smfPref};
  glyphs.Add(C::sgcMark);
  TShaperLookupContext ctx = Gsub();
  ctx.Mask.Global = false;
  ctx.Mask.Features = {TShaperMaskFeature::smfPref};
  EXPECT_TRUE(LookupMayApplyAt(glyphs, ctx, {}, 0));
  EXPECT_FALSE(LookupMayApplyAt(glyphs, ctx, {}, 1));  // mask not covered
  ctx.Mask.Global = true;
  EXPECT_FALSE(LookupMayApplyAt(glyphs, ctx, props(false, false, true), 1));
}

TEST(ShaperMatcher, MatchInputCountOneAndTheLimit) {
  FakeGlyphs glyphs;
  glyphs.Add(C::sgcLigature).state.SetLigPropsForLigature(2, 3);
  for (int i = 0; i < 70; ++i) glyphs.Add(C::sgcBase);
  AnyTest test;
  std::vector<int32_t> pos;
  int32_t end = -5, comps = -5;
  ASSERT_TRUE(MatchInput(glyphs, Gsub(), {}, 0, 1, &test, pos, end, comps));
  EXPECT_EQ(pos, std::vector<int32_t>{0});
  EXPECT_EQ(end, 1);
  EXPECT_EQ(comps, 3);  // the ligature's stored count
  EXPECT_TRUE(test.asked.empty());
  ASSERT_TRUE(MatchInput(glyphs, Gsub(), {}, 1, 1, &test, pos, end, comps));
  EXPECT_EQ(comps, 1);

  EXPECT_FALSE(MatchInput(glyphs, Gsub(), {}, 1, 65, &test, pos, end, comps));
  EXPECT_EQ(end, 1);  // left as set at the start
  ASSERT_TRUE(MatchInput(glyphs, Gsub(), {}, 1, 64, &test, pos, end, comps));
  EXPECT_EQ(end, 65);
  EXPECT_EQ(comps, 64);
  EXPECT_EQ(test.asked.front(), std::make_pair(2, 0));  // the item after the start is position 0
  EXPECT_EQ(test.asked.back(), std::make_pair(64, 62));
}

TEST(ShaperMatcher, JoinersIgnorablesSyllablesAndFilters) {
  // base X base, matching two input glyphs (the start and one more); what
  // the middle glyph X does to the match is the case.
  struct Case {
    const char* what;
    TShaperLookupContext ctx;
    int32_t cp;         // code point of the middle glyph
    C cls;              // its class
    bool substituted;   // a default ignorable already substituted
    bool testAcceptsX;  // the pattern test accepts the middle glyph
    TShaperLookupProps props;
    int expectEnd;      // -1: no match
  };
  TShaperLookupProps none;
  FakeGlyphs tmp;
  const IShaperMarkFilter* filter = tmp.filter;
  const Case cases[] = {
      {"ZWJ, automatic joiners: skipped", Gsub(true), 0x200D, C::sgcUnclassified, false, false, none, 3},
      {"ZWJ, manual joiners: stops", Gsub(false), 0x200D, C::sgcUnclassified, false, false, none, -1},
      {"ZWNJ in GSUB stops", Gsub(), 0x200C, C::sgcUnclassified, false, false, none, -1},
      {"ZWNJ accepted by the pattern", Gsub(), 0x200C, C::sgcUnclassified, false, true, none, 2},
      {"U+034F in GSUB stops", Gsub(), 0x034F, C::sgcUnclassified, false, false, none, -1},
      {"ZWNJ in GPOS skipped", Gpos(), 0x200C, C::sgcUnclassified, false, false, none, 3},
      {"U+034F in GPOS skipped", Gpos(), 0x034F, C::sgcUnclassified, false, false, none, 3},
      {"U+180B in GPOS skipped", Gpos(), 0x180B, C::sgcUnclassified, false, false, none, 3},
      {"ZWJ in GPOS, manual joiners: stops", Gpos(false), 0x200D, C::sgcUnclassified, false, false, none, -1},
      {"soft hyphen skipped", Gsub(), 0x00AD, C::sgcUnclassified, false, false, none, 3},
      {"substituted ignorable matched as a glyph", Gsub(), 0x00AD, C::sgcUnclassified, true, false, none, -1},
      {"mark outside the filter skipped", Gsub(), 'm', C::sgcMark, false, false,
       TShaperLookupProps::Make(false, false, false, filter), 3},
      {"marks ignored", Gsub(), 'm', C::sgcMark, false, false, TShaperLookupProps::Make(false, false, true, nullptr),
       3},
      {"mark matched by the pattern", Gsub(), 'm', C::sgcMark, false, true, none, 2},
  };
  for (const Case& c : cases) {
    FakeGlyphs glyphs;
    glyphs.filter = filter;
    glyphs.Add(C::sgcBase);
    auto& x = glyphs.Add(c.cls, c.cp);
    if (c.substituted) x.state.Substitute();
    glyphs.Add(C::sgcBase);
    AnyTest test;
    test.fn = [&](int32_t i, int32_t) { return i == 2 || (i == 1 && c.testAcceptsX); };
    std::vector<int32_t> pos;
    int32_t end = 0, comps = 0;
    const bool ok = MatchInput(glyphs, c.ctx, c.props, 0, 2, &test, pos, end, comps);
    EXPECT_EQ(ok ? end : -1, c.expectEnd) << c.what;
  }
}

TEST(ShaperMatcher, PerSyllableMatchesStayInTheirSyllable) {
  FakeGlyphs glyphs;
  glyphs.Add(C::sgcBase).state.Syllable = 0x11;
  glyphs.Add(C::sgcBase).state.Syllable = 0x21;
  glyphs.Add(C::sgcBase).state.Syllable = 0x21;
  TShaperLookupContext ctx = Gsub();
  ctx.PerSyllable = true;
  std::vector<int32_t> pos;
  int32_t end = 0, comps = 0;
  EXPECT_FALSE(MatchInput(glyphs, ctx, {}, 0, 2, nullptr, pos, end, comps));
  EXPECT_TRUE(MatchInput(glyphs, ctx, {}, 1, 2, nullptr, pos, end, comps));
  ctx.Table = TShaperTable::sttGPOS;  // GPOS is never per syllable
  EXPECT_TRUE(MatchInput(glyphs, ctx, {}, 0, 2, nullptr, pos, end, comps));
  ctx.Table = TShaperTable::sttGSUB;
  glyphs.glyphs[0].state.Syllable = 0;  // syllable 0 restricts nothing
  EXPECT_TRUE(MatchInput(glyphs, ctx, {}, 0, 2, nullptr, pos, end, comps));
}

TEST(ShaperMatcher, MatchInputKeepsLigatureComponentsApart) {
  // lig(id 1, 2 comps), mark on comp 1, mark on comp 2, base.
  FakeGlyphs glyphs;
  glyphs.Add(C::sgcLigature).state.SetLigPropsForLigature(1, 2);
  glyphs.Add(C::sgcMark).state.SetLigPropsForMark(1, 1);
  glyphs.Add(C::sgcMark).state.SetLigPropsForMark(1, 2);
  glyphs.Add(C::sgcMark).state.SetLigPropsForMark(1, 1);
  std::vector<int32_t> pos;
  int32_t end = 0, comps = 0;
  // A mark ligature from comp 1 into comp 2 fails: the base ligature is not skipped.
  EXPECT_FALSE(MatchInput(glyphs, Gsub(), {}, 1, 2, nullptr, pos, end, comps));
  // With ligatures ignored the match may leave the component.
  EXPECT_TRUE(MatchInput(glyphs, Gsub(), TShaperLookupProps::Make(false, true, false, nullptr), 1, 2, nullptr, pos,
                         end, comps));
  // In GPOS the backward scan is empty: no base, no match.
  EXPECT_FALSE(MatchInput(glyphs, Gpos(), TShaperLookupProps::Make(false, true, false, nullptr), 1, 2, nullptr, pos,
                          end, comps));
  // Start not attached: a glyph on another ligature's component fails.
  FakeGlyphs other;
  other.Add(C::sgcBase);
  other.Add(C::sgcMark).state.SetLigPropsForMark(4, 1);
  EXPECT_FALSE(MatchInput(other, Gsub(), {}, 0, 2, nullptr, pos, end, comps));
  other.glyphs[1].state.SetLigPropsForMark(4, 0);  // id without component is fine
  EXPECT_TRUE(MatchInput(other, Gsub(), {}, 0, 2, nullptr, pos, end, comps));
  EXPECT_EQ(comps, 2);
}

// The rules tried at one start glyph share one TShaperInputMatch: each
// rule's answer, positions, end, components and the questions its pattern
// is asked must be MatchInput's for the rule alone. Glyph arrays of every
// class, joiners and ignorables, ligature components, syllables, masks and
// filters, made from a fixed seed, with rules of every length.
TEST(ShaperMatcher, SharedInputMatchAnswersAsMatchInput) {
  std::mt19937 random(20261228);
  auto pick = [&](int aCount) { return int(random() % unsigned(aCount)); };
  const int32_t codePoints[] = {'a', 'a', 'a', 0x200D, 0x200C, 0x00AD, 0x034F, 0x180B};
  const C classes[] = {C::sgcBase, C::sgcBase, C::sgcMark, C::sgcLigature, C::sgcUnclassified};
  int seconds[3] = {};  // rounds whose second glyph is none, open, or known
  auto compare = [&seconds](FakeGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                    int32_t aStart, const std::vector<std::pair<int32_t, std::function<bool(int32_t, int32_t)>>>& aRules,
                    const std::string& aWhat, bool aSameQuestions = true) {
    TShaperInputMatch shared(aGlyphs, aContext, aProps, aStart);
    // Asked before the rules, as the ligature lookup asks it: a rule of two
    // or more glyphs with a pattern takes that glyph second, or fails.
    const int32_t second = shared.SecondGlyph();
    ++seconds[second == TShaperInputMatch::kNoSecond ? 0 : second == TShaperInputMatch::kSecondOpen ? 1 : 2];
    for (size_t r = 0; r < aRules.size(); ++r) {
      AnyTest alone, sharing;
      alone.fn = sharing.fn = aRules[r].second;
      const bool noTest = !aRules[r].second;
      std::vector<int32_t> positions, sharedPositions{7, 7};
      int32_t end = -3, components = -3, sharedEnd = -4, sharedComponents = -4;
      const bool ok = MatchInput(aGlyphs, aContext, aProps, aStart, aRules[r].first, noTest ? nullptr : &alone,
                                 positions, end, components);
      const bool sharedOk = shared.Match(aRules[r].first, noTest ? nullptr : &sharing, sharedPositions, sharedEnd,
                                         sharedComponents);
      const std::string what = aWhat + " rule " + std::to_string(r);
      ASSERT_EQ(sharedOk, ok) << what;
      EXPECT_EQ(sharedPositions, positions) << what;
      EXPECT_EQ(sharedEnd, end) << what;
      EXPECT_EQ(sharedComponents, components) << what;
      if (aSameQuestions) {
        EXPECT_EQ(sharing.asked, alone.asked) << what;
      }
      if (noTest || aRules[r].first < 2) continue;
      if (second == TShaperInputMatch::kNoSecond) {
        EXPECT_FALSE(ok) << what << " (no second glyph)";
      } else if (second >= 0) {
        if (ok) {
          EXPECT_EQ(positions[1], second) << what;
        }
        if (!aRules[r].second(second, 0)) {
          EXPECT_FALSE(ok) << what << " (second not taken)";
        }
      }
    }
  };
  int matched = 0;
  for (int round = 0; round < 3000; ++round) {
    FakeGlyphs glyphs;
    const int length = 1 + pick(12);
    for (int i = 0; i < length; ++i) {
      auto& g = glyphs.Add(classes[pick(5)], codePoints[pick(8)]);
      if (pick(6) == 0) g.state.Substitute();
      if (pick(3) == 0) {
        if (g.cls == C::sgcLigature && pick(2) == 0)
          g.state.SetLigPropsForLigature(uint8_t(1 + pick(3)), uint8_t(1 + pick(3)));
        else
          g.state.SetLigPropsForMark(uint8_t(pick(4)), uint8_t(pick(4)));
      }
      if (pick(2) == 0) g.state.Multiply(uint8_t(pick(3)), 1 + pick(2));
      g.state.Syllable = uint8_t(pick(3) * 0x10 + 1);
      g.state.Mask = TShaperMask(uint8_t(pick(4)));
      g.inFilter = pick(2) == 0;
    }
    TShaperLookupContext context = pick(3) == 0 ? Gpos(pick(2) == 0) : Gsub(pick(2) == 0, pick(2) == 0);
    context.PerSyllable = pick(2) == 0;
    if (pick(3) == 0) {
      context.Mask.Global = false;
      context.Mask.Features = TShaperMask(uint8_t(1 + pick(3)));
    }
    const TShaperLookupProps props = TShaperLookupProps::Make(pick(4) == 0, pick(3) == 0, pick(3) == 0,
                                                              pick(2) == 0 ? glyphs.filter : nullptr);
    std::vector<std::pair<int32_t, std::function<bool(int32_t, int32_t)>>> rules;
    const int ruleCount = 1 + pick(5);
    for (int r = 0; r < ruleCount; ++r) {
      const int32_t count = pick(20) == 0 ? 65 : pick(6);
      const uint32_t accepted = random();  // which (glyph, position) pairs the pattern takes
      std::function<bool(int32_t, int32_t)> fn;
      if (pick(4) != 0)
        fn = [accepted](int32_t aIndex, int32_t aPosition) {
          return ((accepted >> ((aIndex * 3 + aPosition) % 32)) & 1u) != 0 || (accepted & 0x80000000u) != 0;
        };
      rules.emplace_back(count, fn);
    }
    compare(glyphs, context, props, pick(length), rules, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
    for (const auto& rule : rules) {
      std::vector<int32_t> positions;
      int32_t end = 0, components = 0;
      AnyTest test;
      test.fn = rule.second;
      if (rule.first > 1 && MatchInput(glyphs, context, props, 0, rule.first, rule.second ? &test : nullptr,
                                       positions, end, components))
        ++matched;
    }
  }
  EXPECT_GT(matched, 300);  // the rounds match often enough to compare matches too
  EXPECT_GT(seconds[0], 100);
  EXPECT_GT(seconds[1], 100);
  EXPECT_GT(seconds[2], 100);

  // More ignorables than the shared match keeps room for: the rule is
  // matched alone, with the same answer (its pattern asked again).
  FakeGlyphs joiners;
  joiners.Add(C::sgcBase);
  for (int i = 0; i < 90; ++i) joiners.Add(C::sgcUnclassified, 0x200D);
  joiners.Add(C::sgcBase);
  joiners.Add(C::sgcBase);
  compare(joiners, Gsub(), {}, 0,
          {{3, [](int32_t aIndex, int32_t) { return aIndex > 90; }}, {2, nullptr}, {3, [](int32_t, int32_t) { return true; }}},
          "joiners", false);
}

TEST(ShaperMatcher, BacktrackLookaheadAndSingleSteps) {
  FakeGlyphs glyphs;
  for (int i = 0; i < 5; ++i) glyphs.Add(C::sgcBase);
  glyphs.glyphs[2].cls = C::sgcMark;
  const auto noMarks = TShaperLookupProps::Make(false, false, true, nullptr);
  AnyTest test;
  int32_t start = -1;
  EXPECT_TRUE(MatchBacktrack(glyphs, Gsub(), noMarks, 3, 0, &test, start));
  EXPECT_EQ(start, 3);
  EXPECT_TRUE(MatchBacktrack(glyphs, Gsub(), noMarks, 3, 2, &test, start));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(test.asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}}));
  EXPECT_FALSE(MatchBacktrack(glyphs, Gsub(), noMarks, 3, 3, &test, start));
  EXPECT_EQ(start, 3);

  int32_t endIndex = -1;
  EXPECT_TRUE(MatchLookahead(glyphs, Gsub(), noMarks, 0, 2, 0, &test, endIndex));
  EXPECT_EQ(endIndex, 2);
  test.asked.clear();
  EXPECT_TRUE(MatchLookahead(glyphs, Gsub(), noMarks, 0, 2, 2, &test, endIndex));
  EXPECT_EQ(endIndex, 5);
  EXPECT_EQ(test.asked, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {4, 1}}));
  test.fn = [](int32_t, int32_t p) { return p == 0; };
  EXPECT_FALSE(MatchLookahead(glyphs, Gsub(), noMarks, 0, 2, 2, &test, endIndex));
  EXPECT_EQ(endIndex, 2);

  EXPECT_EQ(SkipNextGlyph(glyphs, Gpos(), noMarks, 1), 3);
  EXPECT_EQ(SkipPrevGlyph(glyphs, Gpos(), noMarks, 3), 1);
  EXPECT_EQ(SkipNextGlyph(glyphs, Gpos(), noMarks, 4), -1);
  EXPECT_EQ(SkipPrevGlyph(glyphs, Gpos(), noMarks, 0), -1);
}

TEST(ShaperMatcher, MarksAttachableAndLigatureComponents) {
  auto mark = [](uint8_t id, uint8_t comp) {
    TShaperGlyphState s;
    s.SetLigPropsForMark(id, comp);
    return s;
  };
  EXPECT_TRUE(MarksAttachable(mark(0, 0), mark(0, 0)));
  EXPECT_TRUE(MarksAttachable(mark(2, 1), mark(2, 1)));
  EXPECT_FALSE(MarksAttachable(mark(2, 1), mark(2, 2)));
  EXPECT_TRUE(MarksAttachable(mark(2, 0), mark(3, 1)));  // the first is itself a ligature
  EXPECT_TRUE(MarksAttachable(mark(3, 1), mark(2, 0)));
  EXPECT_FALSE(MarksAttachable(mark(2, 1), mark(3, 1)));
  EXPECT_FALSE(MarksAttachable(mark(0, 0), mark(3, 1)));

  TShaperGlyphState lig;
  lig.SetLigPropsForLigature(3, 3);
  EXPECT_EQ(LigatureComponentForMark(lig, mark(3, 1), 3), 0);
  EXPECT_EQ(LigatureComponentForMark(lig, mark(3, 2), 3), 1);
  EXPECT_EQ(LigatureComponentForMark(lig, mark(3, 5), 3), 2);
  EXPECT_EQ(LigatureComponentForMark(lig, mark(3, 0), 3), 2);
  EXPECT_EQ(LigatureComponentForMark(lig, mark(4, 1), 3), 2);  // another ligature's mark
  TShaperGlyphState plain;
  EXPECT_EQ(LigatureComponentForMark(plain, mark(0, 1), 3), 2);
}

TEST(ShaperMatcher, MarksFollowTheFirstOutputOfAMultipleSubstitution) {
  // a -> b c, then a mark: the mark attaches to b unless c is a listed base.
  FakeGlyphs glyphs;
  auto& b = glyphs.Add(C::sgcBase);
  b.state.Multiply(0, 2);
  auto& c = glyphs.Add(C::sgcBase);
  c.state.Multiply(1, 2);
  glyphs.Add(C::sgcMark);
  EXPECT_TRUE(MarkBaseAccepts(glyphs, 0));
  EXPECT_FALSE(MarkBaseAccepts(glyphs, 1));
  EXPECT_EQ(FindPrevBaseGlyph(glyphs, Gpos(), 2, nullptr), 0);
  AnyTest coverage;
  coverage.fn = [](int32_t i, int32_t) { return i == 1; };
  EXPECT_EQ(FindPrevBaseGlyph(glyphs, Gpos(), 2, &coverage), 1);
  TShaperLookupContext masked = Gpos();
  masked.Mask.Global = false;  // the context's mask applies: nothing covered
  EXPECT_EQ(FindPrevBaseGlyph(glyphs, masked, 2, nullptr), -1);
}

namespace {

// Inserts or deletes glyphs at the position it is applied at.
class FakeNested : public IShaperNestedLookups {
 public:
  int32_t length = 10;
  std::vector<int32_t> deltas;  // per record
  std::vector<std::pair<int32_t, int32_t>> applied;
  bool Apply(int32_t aRecord, int32_t aPosition) override {
    applied.emplace_back(aRecord, aPosition);
    length += deltas.at(size_t(aRecord));
    return true;
  }
  int32_t RunLength() override { return length; }
};

}  // namespace

TEST(ShaperMatcher, AdjustMatchPositionsFollowsNestedChanges) {
  {
    FakeNested nested;
    nested.deltas = {2};
    std::vector<int32_t> pos{3, 5, 7};
    const int32_t end = AdjustMatchPositions(pos, 3, 8, {0}, nested);
    EXPECT_EQ(pos, (std::vector<int32_t>{3, 4, 5, 7, 9}));
    EXPECT_EQ(end, 10);
  }
  {
    // Deletes more glyphs than follow: the end stays at the position.
    FakeNested nested;
    nested.deltas = {-6};
    std::vector<int32_t> pos{3, 4, 5};
    const int32_t end = AdjustMatchPositions(pos, 3, 6, {1}, nested);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(pos, (std::vector<int32_t>{3, 4}));
  }
  {
    // A deletion of one at sequence 0 drops the next position; the second
    // record then works on the moved positions; records out of range are skipped.
    FakeNested nested;
    nested.deltas = {-1, 0, 0, 0};
    std::vector<int32_t> pos{1, 2, 4};
    const int32_t end = AdjustMatchPositions(pos, 3, 5, {0, 1, -1, 7}, nested);
    EXPECT_EQ(pos, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(end, 4);
    EXPECT_EQ(nested.applied, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 3}}));
  }
  {
    // Growing beyond 64 positions stops the remaining records.
    FakeNested nested;
    nested.length = 100;
    nested.deltas = {70, 1};
    std::vector<int32_t> pos{0, 1};
    const int32_t end = AdjustMatchPositions(pos, 2, 2, {0, 1}, nested);
    EXPECT_EQ(nested.applied.size(), 1u);
    EXPECT_EQ(end, 72);
    EXPECT_EQ(pos.size(), 2u);
  }
  {
    // A position at or beyond the run length is not applied.
    FakeNested nested;
    nested.length = 3;
    nested.deltas = {1};
    std::vector<int32_t> pos{3};
    EXPECT_EQ(AdjustMatchPositions(pos, 1, 4, {0}, nested), 4);
    EXPECT_TRUE(nested.applied.empty());
  }
}

TEST(ShaperMatcher, LigateInputSetsIdsAndReattachesMarks) {
  // f, mark(on nothing), i, mark  -> a ligature of f and i over the first mark.
  std::vector<TShaperGlyphState> st(4);
  std::vector<TShaperGlyphState*> states;
  for (auto& s : st) states.push_back(&s);
  TShaperLigIds ids;
  LigateInput(states, {0, 2}, {C::sgcBase, C::sgcBase}, ids);
  EXPECT_EQ(st[0].LigId(), 1);
  EXPECT_TRUE(st[0].IsLigatureBase());
  EXPECT_EQ(st[0].LigNumComps(C::sgcLigature), 2);
  EXPECT_TRUE(st[0].IsLigated());
  EXPECT_TRUE(st[0].IsSubstituted());
  EXPECT_EQ(st[1].LigId(), 1);
  EXPECT_EQ(st[1].LigComp(), 1);  // the skipped mark sits on the first component
  EXPECT_EQ(st[3].LigProps, 0);   // the trailing mark was on no ligature

  // Base ligature: a base and marks keep id 0.
  std::vector<TShaperGlyphState> b(2);
  std::vector<TShaperGlyphState*> bp{&b[0], &b[1]};
  LigateInput(bp, {0, 1}, {C::sgcBase, C::sgcMark}, ids);
  EXPECT_EQ(b[0].LigId(), 0);
  EXPECT_EQ(ids.Serial, 1);  // no id taken

  // Mark ligature keeps the first mark's id and component.
  std::vector<TShaperGlyphState> m(2);
  m[0].SetLigPropsForMark(5, 2);
  std::vector<TShaperGlyphState*> mp{&m[0], &m[1]};
  LigateInput(mp, {0, 1}, {C::sgcMark, C::sgcMark}, ids);
  EXPECT_EQ(m[0].LigId(), 5);
  EXPECT_EQ(m[0].LigComp(), 2);
  EXPECT_TRUE(m[0].IsLigated());

  // One glyph: only substituted.
  std::vector<TShaperGlyphState> one(1);
  std::vector<TShaperGlyphState*> op{&one[0]};
  LigateInput(op, {0}, {C::sgcBase}, ids);
  EXPECT_TRUE(one[0].IsSubstituted());
  EXPECT_FALSE(one[0].IsLigated());

  // The marks after the last component that sat on its earlier ligature
  // move onto the new one.
  std::vector<TShaperGlyphState> t(4);
  t[1].SetLigPropsForLigature(3, 2);
  t[2].SetLigPropsForMark(3, 2);
  t[3].SetLigPropsForMark(3, 1);
  std::vector<TShaperGlyphState*> tp{&t[0], &t[1], &t[2], &t[3]};
  TShaperLigIds ids2;
  LigateInput(tp, {0, 1}, {C::sgcBase, C::sgcLigature}, ids2);
  EXPECT_EQ(t[0].LigNumComps(C::sgcLigature), 3);
  EXPECT_EQ(t[2].LigId(), 1);
  EXPECT_EQ(t[2].LigComp(), 3);  // second component of the old ligature = third of the new
  EXPECT_EQ(t[3].LigComp(), 2);
}
