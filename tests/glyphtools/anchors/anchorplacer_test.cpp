/*
 * Checks how anchor positions are worked out from a glyph's ink box, metrics and outline. Input
 * builds a glyph, TRuleFixture turns strategy objects into a loaded rule, and ByRule passes both
 * to the placer; the result is compared by position and by the Method text, which names the path
 * taken. Strategies that scan the outline run against a table of fixed answers, so the expected
 * numbers also pin the heights asked for. The built-in defaults, used without a rule or when a
 * rule cannot run, and the real outline probe have tests of their own.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>
#include <map>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "glyphtools/anchors/anchorplacer.h"
#include "glyphtools/anchors/placementrules.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// An outline probe with fixed answers per height (or per x for VertTopY);
// a height it does not know is a miss.
class TTableProbe : public ISAOutlineProbe {
 public:
  // Keys are compared as exact doubles, so an entry answers only if the placer asks at precisely
  // that height. A changed scan offset therefore shows up as a miss and a different Method, not as
  // a slightly different x.
  std::map<double, double> Left, Right, CentreLeft, Top;
  bool MostLeftX(double aY, double& aX) const override { return Get(Left, aY, aX); }
  bool MostRightX(double aY, double& aX) const override { return Get(Right, aY, aX); }
  bool CenterLeftX(double aY, double& aX) const override { return Get(CentreLeft, aY, aX); }
  bool VertTopY(double aX, double& aY) const override { return Get(Top, aX, aY); }

 private:
  // A miss also sets the value to 0, the same contract the real probe is held to in
  // ProbeOverNothing.
  static bool Get(const std::map<double, double>& aMap, double aAt, double& aValue) {
    const auto it = aMap.find(aAt);
    aValue = it == aMap.end() ? 0 : it->second;
    return it != aMap.end();
  }
};

// A lower-case "a" with x-height 500, cap height 700, ascender 760, descender -240 and advance
// 600. ScriptTop, ItalicTan and Probe are left as the type sets them, so a test that needs one of
// these assigns it. HasInk is set even for an empty box, which lets the tests tell a missing
// outline from a box without area.
TSAPlaceInput Input(int aLeft, int aRight, int aBottom, int aTop, int aUpem = 1000) {
  TSAPlaceInput input;
  input.Ink = {aLeft, aRight, aBottom, aTop};
  input.HasInk = true;
  input.HasLayer = true;
  input.Metrics.UnitsPerEm = aUpem;
  input.Metrics.XHeight = 500;
  input.Metrics.CapHeight = 700;
  input.Metrics.Ascender = 760;
  input.Metrics.Descender = -240;
  input.Metrics.AdvanceWidth = 600;
  input.GlyphName = QStringLiteral("a");
  input.Category = QStringLiteral("Ll");
  return input;
}

// One rule from its x, y and stack objects.
class TRuleFixture {
 public:
  // The three objects go into the JSON as raw text, so a test can pass something that is no
  // object, such as []. The selector names the glyph "a", but the tests hand the rule straight to
  // the placer, which then runs it for other glyph names and other anchors as well.
  explicit TRuleFixture(const QString& aX, const QString& aY, const QString& aStack = QString()) {
    const QString json = QStringLiteral(R"({"placement": {"rules": [{"id": "r", "role": "base", "class": "top", "select": {"names": ["a"]}, "x": %1, "y": %2%3}]}})")
                             .arg(aX, aY, aStack.isEmpty() ? QString() : QStringLiteral(", \"stack\": ") + aStack);
    // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does not
    // allow that.
    EXPECT_TRUE(fRules.LoadFromJson(json)) << json.toStdString();
  }
  // Points into fRules, so the fixture has to outlive every use of the rule.
  const TSARule* Rule() const { return &fRules.Rules(0); }

 private:
  TSAPlacementRules fRules;
};

// The rule lives only as long as this call; what the tests look at afterwards is the returned
// placement.
TSAPlacement ByRule(const TSAPlaceInput& aInput, const char* aX, const char* aY) {
  TRuleFixture rule(QString::fromUtf8(aX), QString::fromUtf8(aY));
  return TSAAnchorPlacer::PlaceByRule(aInput, QStringLiteral("top"), rule.Rule());
}

}  // namespace

TEST(AnchorPlacer, InkBox) {
  const TSAInkBox box{-3, 0, 10, 21};
  // Centre and middle use integer division, which cuts towards zero: (-3 + 0) / 2 gives -1, and
  // (10 + 21) / 2 gives 15.
  EXPECT_EQ(box.CentreX(), -1);
  EXPECT_EQ(box.Width(), 3);
  EXPECT_EQ(box.MiddleY(), 15);
  EXPECT_FALSE(box.IsEmpty());
  EXPECT_TRUE((TSAInkBox{5, 5, 0, 100}).IsEmpty());
  EXPECT_TRUE((TSAInkBox{0, 100, 7, 7}).IsEmpty());
  // Reversed edges count as empty, just like a width or height of 0.
  EXPECT_TRUE((TSAInkBox{10, 0, 0, 100}).IsEmpty());
}

TEST(AnchorPlacer, BoxStrategies) {
  struct Case {
    const char* name;
    TSAPlaceInput input;
    const char* x;
    const char* y;
    int px, py;
    const char* method;
  };
  // The plain lower-case glyph: ink 200 wide with its centre at 200, top at 480. A frac of 0.25
  // gives 100 + 0.25 * 200 = 150. The offset "S40" adds 20 and "S20" adds 10 at 1000 units per em,
  // while plain numbers such as 7 are added as they stand.
  TSAPlaceInput wide = Input(100, 300, 0, 480);
  TSAPlaceInput odd = Input(100, 300, 0, 480);
  // An odd advance shows the rounding of the centre: 501 / 2 is expected as 250.
  odd.Metrics.AdvanceWidth = 501;
  // Ink 200 wide counts as a thin stem at 2048 units per em and the anchor goes 150 to the left of
  // it, 100 - 150 = -50.
  TSAPlaceInput big = Input(100, 300, 0, 480, 2048);
  // Ink 300 wide is no longer thin, so x falls back to half the width: 100 + 150 = 250.
  TSAPlaceInput bigWide = Input(100, 400, 0, 480, 2048);
  TSAPlaceInput upper = Input(100, 300, 0, 680);
  upper.GlyphName = QStringLiteral("A");
  // The category alone makes this a capital for capOrXHeight and metricByCase, so y becomes 700
  // and not 500.
  upper.Category = QStringLiteral("Lu");
  // The category stays Ll here and in the next glyph; it is the name's ending, .sc.cap or .case,
  // that selects the cap height.
  TSAPlaceInput smallCap = Input(100, 300, 0, 680);
  smallCap.GlyphName = QStringLiteral("a.sc.cap");
  TSAPlaceInput caseForm = Input(100, 300, 0, 680);
  caseForm.GlyphName = QStringLiteral("a.case");
  // The script line is not set. A chain of several names skips it and takes xHeight, whereas a
  // single name is kept and gives 0. A list holding nothing but blanks and a comma ends as "chain
  // unresolved", also at 0.
  TSAPlaceInput noScriptTop = Input(100, 300, 0, 480);
  // The constant 650 is 70 away from this ink top, more than the 40 allowed, so y switches to 720.
  TSAPlaceInput inkTop720 = Input(100, 300, 0, 720);
  // Here the distance is 30, within the 40, so the constant stays.
  TSAPlaceInput inkTop680 = Input(100, 300, 0, 680);
  // Strategy, metric and edge names match in any case, while Method repeats metric and switch
  // names as the rule spells them. An unknown metric counts as 0, so metricBlend from an
  // unresolved line gives 0 + 0.25 * (700 - 0) = 175. In "const rounds" the expected 13 fits 12.5
  // going to the even 12 before the offset of 1; adding first and rounding 13.5 would give 14. A
  // whenAbsDiffGt of 0 turns the switch off, though the descender lies 240 from the ink bottom.
  const Case cases[] = {
      {"centerX / metric", wide, R"({"strategy": "centerX"})", R"({"strategy": "metric", "name": "xHeight"})", 200, 500,
       "inkCentre / xHeight"},
      {"fracWidth", wide, R"({"strategy": "fracWidth", "frac": 0.25})", R"({"strategy": "metric", "name": "XHEIGHT", "offset": "S40"})",
       150, 520, "inkLeft+0.250*width / XHEIGHT"},
      {"fracWidth default", wide, R"({"strategy": "FracWidth"})", R"({"strategy": "metric", "name": "nothing", "offset": 7})",
       200, 7, "inkLeft+0.500*width / nothing"},
      {"advanceCenter", odd, R"({"strategy": "advanceCenter"})", R"({"strategy": "centerY"})", 250, 240,
       "advanceCentre / inkMiddle"},
      {"advanceEdge", odd, R"({"strategy": "advanceEdge", "edge": "RIGHT"})", R"({"strategy": "inkEdge", "edge": "bottom", "offset": -10})",
       501, -10, "advanceRight / inkBottom"},
      {"inkEdge", wide, R"({"strategy": "inkEdge", "edge": "right", "offset": "S20"})", R"({"strategy": "inkEdge"})", 310, 480,
       "inkRight / inkTop"},
      {"thinStemX thin", big, R"({"strategy": "thinStemX"})", R"({"strategy": "capOrXHeight"})", -50, 500,
       "thinStem / xHeight"},
      {"thinStemX wide", bigWide, R"({"strategy": "thinStemX"})", R"({"strategy": "capOrXHeight"})", 250, 500,
       "thinStem fallbackFrac / xHeight"},
      {"capOrXHeight upper", upper, R"({"strategy": "centerX"})", R"({"strategy": "capOrXHeight"})", 200, 700,
       "inkCentre / capHeight"},
      {"metricByCase Lu", upper, R"({"strategy": "centerX"})", R"({"strategy": "metricByCase"})", 200, 700,
       "inkCentre / capHeight"},
      {"metricByCase .case", caseForm, R"({"strategy": "centerX"})", R"({"strategy": "metricByCase", "lc": "ascender"})", 200,
       700, "inkCentre / capHeight"},
      {"metricByCase .sc.cap", smallCap, R"({"strategy": "centerX"})", R"({"strategy": "capOrXHeight"})", 200, 700,
       "inkCentre / capHeight"},
      {"metricByCase lower", wide, R"({"strategy": "centerX"})", R"({"strategy": "metricByCase", "lc": "ascender"})", 200, 760,
       "inkCentre / ascender"},
      {"metricBlend", wide, R"({"strategy": "centerX"})", R"({"strategy": "metricBlend"})", 200, 600,
       "inkCentre / xHeight+0.50*(capHeight-xHeight)"},
      {"metricBlend unresolved", wide, R"({"strategy": "centerX"})", R"({"strategy": "metricBlend", "lo": "scriptTop, hebrewTop", "frac": 0.25})",
       200, 175, "inkCentre / unresolved+0.25*(capHeight-unresolved)"},
      {"metricChain", noScriptTop, R"({"strategy": "centerX"})", R"({"strategy": "metricChain", "names": ["scriptTop", " xHeight"]})",
       200, 500, "inkCentre / xHeight"},
      {"metricChain single", noScriptTop, R"({"strategy": "centerX"})", R"({"strategy": "metricChain", "names": "scriptTop"})",
       200, 0, "inkCentre / scriptTop"},
      {"metricChain none", noScriptTop, R"({"strategy": "centerX"})", R"({"strategy": "metricChain", "names": " , "})", 200, 0,
       "inkCentre / chain unresolved"},
      {"const switches", inkTop720, R"({"strategy": "centerX"})",
       R"({"strategy": "const", "value": 650, "switchTo": "inkEdge.top", "whenAbsDiffGt": 40})", 200, 720,
       "inkCentre / const -> inkEdge.top"},
      {"const stays", inkTop680, R"({"strategy": "centerX"})",
       R"({"strategy": "const", "value": 650, "switchTo": "inkEdge.top", "whenAbsDiffGt": 40})", 200, 650,
       "inkCentre / const"},
      {"const rounds", wide, R"({"strategy": "centerX"})", R"({"strategy": "const", "value": 12.5, "offset": 1})", 200, 13,
       "inkCentre / const"},
      {"switch to the bottom", wide, R"({"strategy": "centerX"})",
       R"({"strategy": "metric", "name": "descender", "switchTo": "InkEdge.Bottom", "whenAbsDiffGt": 1})", 200, 0,
       "inkCentre / descender -> InkEdge.Bottom"},
      {"switch without threshold", wide, R"({"strategy": "centerX"})",
       R"({"strategy": "metric", "name": "descender", "switchTo": "inkEdge.bottom", "whenAbsDiffGt": 0})", 200, -240,
       "inkCentre / descender"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSAPlacement p = ByRule(c.input, c.x, c.y);
    EXPECT_TRUE(p.Placed);
    EXPECT_EQ(p.X, c.px);
    EXPECT_EQ(p.Y, c.py);
    EXPECT_EQ(p.Method, QString::fromUtf8(c.method));
    EXPECT_EQ(p.RuleId, "r");
    EXPECT_FALSE(p.UsedFallback);
  }
}

TEST(AnchorPlacer, ProbeStrategies) {
  // The table probe is filled per case by setUp; an empty setUp makes every scan miss.
  struct Case {
    const char* name;
    double tan;
    const char* x;
    const char* y;
    std::function<void(TTableProbe&)> setUp;
    int px, py;
    const char* method;
  };
  // The x scan depends on the finished y: with y at 600 the default scan runs at 608, and an
  // offset of -200 moves it to 400. From the ink top at 700 the default is 692. On an italic, x is
  // then carried along the slant from the scan height to y: a middle of 300 found at 0 with
  // tangent -0.2 becomes 300 + 0.2 * 600 = 420. With italicComp "FALSE" the scanned x stays as it
  // is.
  const Case cases[] = {
      {"scanlineMid upright", 0, R"({"strategy": "scanlineMid"})", R"({"strategy": "const", "value": 600})",
       [](TTableProbe& p) { p.Left[608] = 150; p.Right[608] = 350; }, 250, 600, "scanlineMid / const"},
      {"scanlineMid italic", -0.2, R"({"strategy": "scanlineMid", "scanAt": "baseline"})", R"({"strategy": "const", "value": 600})",
       [](TTableProbe& p) { p.Left[0] = 250; p.Right[0] = 350; }, 420, 600, "scanlineMid / const"},
      {"scanlineMid italic from 400", -0.2, R"({"strategy": "scanlineMid", "offset": -200, "frac": 0})", R"({"strategy": "const", "value": 600})",
       [](TTableProbe& p) { p.Left[400] = 300; p.Right[400] = 500; }, 340, 600, "scanlineMid / const"},
      {"italicComp false", -0.2, R"({"strategy": "scanlineMid", "offset": -200, "frac": 0, "italicComp": "FALSE"})",
       R"({"strategy": "const", "value": 600})", [](TTableProbe& p) { p.Left[400] = 300; p.Right[400] = 500; }, 300, 600,
       "scanlineMid / const"},
      {"scanlineMid widened", 0, R"({"strategy": "scanlineMid", "scanAt": "inkTop", "widen": -100})", R"({"strategy": "inkEdge"})",
       [](TTableProbe& p) { p.Left[692] = 180; p.Right[692] = 220; p.Left[600] = 120; p.Right[600] = 360; }, 240, 700,
       "scanlineMid / inkTop"},
      {"scanlineMid missed", 0, R"({"strategy": "scanlineMid"})", R"({"strategy": "inkEdge"})", [](TTableProbe&) {}, 200, 700,
       "scanlineMid missed -> inkCentre / inkTop"},
      {"stem centreLeft", 0, R"({"strategy": "scanlineMid", "stem": "CENTERLEFT", "scanAt": "inkBottom", "offset": 50})",
       R"({"strategy": "inkEdge"})", [](TTableProbe& p) { p.CentreLeft[50] = 131.5; }, 132, 700, "stem centreLeft / inkTop"},
      {"stem centreLeft missed", 0, R"({"strategy": "scanlineMid", "stem": "centerLeft"})", R"({"strategy": "inkEdge"})",
       [](TTableProbe&) {}, 200, 700, "stem centreLeft missed -> inkCentre / inkTop"},
      {"scanlineEdge hit", 0, R"({"strategy": "scanlineEdge", "edge": "Left", "push": 5})", R"({"strategy": "inkEdge"})",
       [](TTableProbe& p) { p.Left[708] = 111.4; }, 116, 700, "scanlineEdge Left / inkTop"},
      {"scanlineEdge fallbackFrac", 0, R"({"strategy": "scanlineEdge", "fallbackFrac": 0.2, "push": 10})",
       R"({"strategy": "inkEdge"})", [](TTableProbe&) {}, 150, 700, "scanlineEdge missed -> fallbackFrac / inkTop"},
      {"scanlineEdge inkEdge", 0, R"({"strategy": "scanlineEdge"})", R"({"strategy": "inkEdge"})", [](TTableProbe&) {}, 292,
       700, "scanlineEdge missed -> inkEdge / inkTop"},
      {"bowlEdgeMid right", 0, R"({"strategy": "bowlEdgeMid"})", R"({"strategy": "inkEdge"})",
       [](TTableProbe& p) { p.Right[600] = 280; }, 290, 700, "bowlEdgeMid right / inkTop"},
      {"bowlEdgeMid left at the baseline", 0, R"({"strategy": "bowlEdgeMid", "side": "left", "scanAt": "baseline"})",
       R"({"strategy": "inkEdge"})", [](TTableProbe& p) { p.Left[0] = 121; }, 110, 700, "bowlEdgeMid left / inkTop"},
      {"bowlEdgeMid missed", -0.2, R"({"strategy": "bowlEdgeMid"})", R"({"strategy": "inkEdge"})", [](TTableProbe&) {}, 200, 700,
       "bowlEdgeMid missed -> inkCentre / inkTop"},
      // The scan whose midpoint lies furthest right wins, though another is wider.
      {"topWidestMid", 0, R"({"strategy": "topWidestMid"})", R"({"strategy": "inkEdge"})",
       [](TTableProbe& p) {
         // The three heights lie 8, 49 and 147 below the ink top of 700. If the placer asked at
         // others, the case would end as missed.
         p.Left[692] = 150; p.Right[692] = 250;   // mid 200
         p.Left[651] = 200; p.Right[651] = 260;   // mid 230, narrowest
         p.Left[553] = 100; p.Right[553] = 340;   // mid 220, widest
       },
       230, 700, "topWidestMid / inkTop"},
      {"topWidestMid missed italic", -0.2, R"({"strategy": "topWidestMid"})", R"({"strategy": "inkEdge"})", [](TTableProbe&) {},
       202, 700, "topWidestMid missed -> inkCentre / inkTop"},
      {"hornMarkY", 0, R"({"strategy": "centerX"})", R"({"strategy": "hornMarkY"})", [](TTableProbe& p) { p.Top[108] = 655.5; },
       200, 656, "inkCentre / hornMarkY"},
      {"hornMarkY missed", 0, R"({"strategy": "centerX"})", R"({"strategy": "hornMarkY"})", [](TTableProbe&) {}, 200, 500,
       "inkCentre / hornMarkY missed -> xHeight"},
  };
  // Some expected values come from the ink box 100 to 300. A bowl edge at 280 gives (280 + 300) /
  // 2 = 290. A missed scanlineEdge with fallbackFrac 0.2 and push 10 gives 100 + 40 + 10 = 150;
  // without fallbackFrac it gives the right ink edge less 8, 292. A missed topWidestMid on the
  // italic still follows the slant from 692 to 700, 200 + 1.6, rounded to 202, while a missed
  // bowlEdgeMid stays at 200.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table per case, so that no entry of an earlier case can turn an intended miss into a
    // hit.
    auto table = std::make_shared<TTableProbe>();
    c.setUp(*table);
    TSAPlaceInput input = Input(100, 300, 0, 700);
    input.Metrics.ItalicTan = c.tan;
    // The input shares ownership of the table, which has to be filled before the placer runs.
    input.Probe = table;
    const TSAPlacement p = ByRule(input, c.x, c.y);
    EXPECT_TRUE(p.Placed);
    EXPECT_EQ(p.X, c.px);
    EXPECT_EQ(p.Y, c.py);
    EXPECT_EQ(p.Method, QString::fromUtf8(c.method));
    EXPECT_FALSE(p.UsedFallback);
  }
}

TEST(AnchorPlacer, ScanlineEdgeMissOnAWideGlyph) {
  TSAPlaceInput input = Input(100, 600, 0, 700);
  input.Probe = std::make_shared<TTableProbe>();  // misses everywhere
  const TSAPlacement p = ByRule(input, R"({"strategy": "scanlineEdge", "fallbackFrac": 0.2, "push": 10})",
                                R"({"strategy": "inkEdge"})");
  // The fraction scales with the ink: 100 + 0.2 * 500 + 10 = 210, where the 200 wide glyph above
  // gives 150.
  EXPECT_EQ(p.X, 210);
  EXPECT_EQ(p.Method, "scanlineEdge missed -> fallbackFrac / inkTop");
}

TEST(AnchorPlacer, FallbacksAndNotes) {
  // The ink top of 1010 lies 10 above the cap height set below. The default snaps it to 1000,
  // while a plain inkEdge rule would stay at 1010, so y shows which of the two ran.
  TSAPlaceInput input = Input(100, 300, 0, 1010);
  input.Metrics.CapHeight = 1000;
  // Each rule loads without complaint, since the loader accepts unknown strategy names; the placer
  // is the one to turn them down. "advanceCentre" differs from the known "advanceCenter" in its
  // spelling alone.
  struct Case {
    const char* name;
    const char* x;
    const char* y;
    const char* reason;
    bool runnable;  // only the probe is missing
  } cases[] = {
      {"probe without a probe", R"({"strategy": "scanlineMid"})", R"({"strategy": "inkEdge"})",
       "the rule probes the outline and no probe was supplied", true},
      {"unknown x", R"({"strategy": "advanceCentre"})", R"({"strategy": "inkEdge"})",
       "x strategy \"advanceCentre\" needs the outline probe layer", false},
      {"no x name", R"({"edge": "left"})", R"({"strategy": "inkEdge"})", "x strategy \"\" needs the outline probe layer", false},
      {"unknown y", R"({"strategy": "centerX"})", R"({"strategy": "baselineish"})", "y strategy \"baselineish\" is not implemented", false},
      {"no y", R"({"strategy": "centerX"})", "[]", "the rule names no x or y strategy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuleFixture rule(QString::fromUtf8(c.x), QString::fromUtf8(c.y));
    // CanExecute looks at the rule by itself. The scanlineMid rule counts as runnable although
    // this input has no probe and the placement falls back.
    EXPECT_EQ(TSAAnchorPlacer::CanExecute(rule.Rule()), c.runnable);
    const TSAPlacement p = TSAAnchorPlacer::PlaceByRule(input, QStringLiteral("top"), rule.Rule());
    // The built-in default's position, with the reason.
    EXPECT_TRUE(p.Placed);
    EXPECT_EQ(p.X, 200);
    EXPECT_EQ(p.Y, 1000);
    EXPECT_TRUE(p.UsedFallback);
    EXPECT_EQ(p.FallbackReason, QString::fromUtf8(c.reason));
    EXPECT_EQ(p.Method, QStringLiteral("inkCentre / inkTop snapped capHeight [fallback: %1]").arg(QString::fromUtf8(c.reason)));
    EXPECT_EQ(p.RuleId, "r");
    // An anchor name the default does not know stays unplaced, with the note alone.
    const TSAPlacement unknown = TSAAnchorPlacer::PlaceByRule(input, QStringLiteral("Top"), rule.Rule());
    EXPECT_FALSE(unknown.Placed);
    EXPECT_EQ(unknown.Method, QStringLiteral(" [fallback: %1]").arg(QString::fromUtf8(c.reason)));
  }
  // A null rule is allowed in all three queries: no unsupported strategy, not executable, no probe
  // needed.
  EXPECT_EQ(TSAAnchorPlacer::UnsupportedStrategy(nullptr), "");
  EXPECT_FALSE(TSAAnchorPlacer::CanExecute(nullptr));
  EXPECT_FALSE(TSAAnchorPlacer::NeedsProbe(nullptr));
  // A y strategy can need the probe too, and CanExecute stays true because the strategy itself is
  // known.
  TRuleFixture horn(QStringLiteral(R"({"strategy": "centerX"})"), QStringLiteral(R"({"strategy": "HORNMARKY"})"));
  EXPECT_TRUE(TSAAnchorPlacer::NeedsProbe(horn.Rule()));
  EXPECT_TRUE(TSAAnchorPlacer::CanExecute(horn.Rule()));

  // No ink: not placed, whatever the rule.
  TSAPlaceInput blank = Input(0, 0, 0, 0);
  const TSAPlacement none = ByRule(blank, R"({"strategy": "centerX"})", R"({"strategy": "inkEdge"})");
  EXPECT_FALSE(none.Placed);
  EXPECT_EQ(none.Method, "no ink");
  EXPECT_EQ(none.RuleId, "r");

  // italicComp on a box strategy of an italic master is noted, not applied.
  TSAPlaceInput italic = Input(100, 300, 0, 700);
  italic.Metrics.ItalicTan = -0.2;
  // UsedFallback is set although x and y come from the rule itself, so the flag also marks a rule
  // that was carried out in part. Method then ends in a note of its own and not in a fallback
  // text.
  const TSAPlacement box = ByRule(italic, R"({"strategy": "centerX", "italicComp": "true"})", R"({"strategy": "inkEdge"})");
  EXPECT_TRUE(box.Placed);
  EXPECT_EQ(box.X, 200);
  EXPECT_TRUE(box.UsedFallback);
  EXPECT_EQ(box.FallbackReason, "italicComp on a box-only strategy is not implemented");
  EXPECT_EQ(box.Method, "inkCentre / inkTop [no italic compensation]");
  // The same rule on an upright glyph has nothing to compensate, so nothing is noted.
  const TSAPlacement upright = ByRule(Input(100, 300, 0, 700), R"({"strategy": "centerX", "italicComp": "true"})",
                                      R"({"strategy": "inkEdge"})");
  EXPECT_FALSE(upright.UsedFallback);

  // Without a rule: the built-in default, without a rule id.
  const TSAPlacement byDefault = TSAAnchorPlacer::PlaceByRule(input, QStringLiteral("top"), nullptr);
  EXPECT_EQ(byDefault.Method, "inkCentre / inkTop snapped capHeight");
  EXPECT_TRUE(byDefault.RuleId.isEmpty());
}

TEST(AnchorPlacer, Stacking) {
  // A combining mark whose ink spans 200 to 300 across and 600 to 700 up, slanted with tangent
  // -0.2.
  TSAPlaceInput mark = Input(200, 300, 600, 700);
  mark.Metrics.ItalicTan = -0.2;
  // The mark's own position is (250, 600); the stack sits 20 above its ink.
  TRuleFixture rule(QStringLiteral(R"({"strategy": "centerX"})"), QStringLiteral(R"({"strategy": "inkEdge", "edge": "bottom"})"),
                    QStringLiteral(R"({"strategy": "InkEdge", "offset": 20})"));
  const TSAPlacement stack = TSAAnchorPlacer::PlaceStackByRule(mark, QStringLiteral("_top"), rule.Rule());
  EXPECT_TRUE(stack.Placed);
  // The stack y is 700 + 20 = 720, which is 120 above the mark's own anchor at 600. Following the
  // slant, x moves from 250 by 0.2 * 120 = 24. Without that shift a second mark would stand off
  // the slanted axis.
  EXPECT_EQ(stack.X, 274);
  EXPECT_EQ(stack.Y, 720);
  EXPECT_EQ(stack.Method, "stack inkTop");
  EXPECT_EQ(stack.RuleId, "r");
  EXPECT_FALSE(stack.UsedFallback);

  TRuleFixture below(QStringLiteral(R"({"strategy": "centerX"})"), QStringLiteral(R"({"strategy": "inkEdge"})"),
                     QStringLiteral(R"({"strategy": "inkEdge", "edge": "Bottom", "offset": "-S40"})"));
  // Stays 0 for the rest of the test, so scaled offsets must not divide by it.
  mark.Metrics.UnitsPerEm = 0;  // sizes then count against 1000 units
  const TSAPlacement under = TSAAnchorPlacer::PlaceStackByRule(mark, QStringLiteral("_bottom"), below.Rule());
  // The scaled offset "-S40" comes to -20 against 1000 units, so y is 600 - 20.
  EXPECT_EQ(under.Y, 580);
  // The mark's own y is its ink top of 700, so the slant now pulls x to the left: 250 - 24 = 226.
  EXPECT_EQ(under.X, 250 + RoundToInt(0.2 * (580 - 700)));
  EXPECT_EQ(under.Method, "stack inkBottom");

  TRuleFixture metric(QStringLiteral(R"({"strategy": "centerX"})"), QStringLiteral(R"({"strategy": "inkEdge"})"),
                      QStringLiteral(R"({"strategy": "metric"})"));
  // A stack runs on the inkEdge strategy; with "metric" the result stays unplaced and no default
  // steps in. The same holds for a rule without a stack object, for no rule at all and for an
  // empty box.
  EXPECT_FALSE(TSAAnchorPlacer::PlaceStackByRule(mark, QStringLiteral("_top"), metric.Rule()).Placed);
  TRuleFixture noStack(QStringLiteral(R"({"strategy": "centerX"})"), QStringLiteral(R"({"strategy": "inkEdge"})"));
  EXPECT_FALSE(TSAAnchorPlacer::PlaceStackByRule(mark, QStringLiteral("_top"), noStack.Rule()).Placed);
  EXPECT_FALSE(TSAAnchorPlacer::PlaceStackByRule(mark, QStringLiteral("_top"), nullptr).Placed);
  TSAPlaceInput blank = Input(0, 0, 0, 0);
  EXPECT_FALSE(TSAAnchorPlacer::PlaceStackByRule(blank, QStringLiteral("_top"), rule.Rule()).Placed);
}

TEST(AnchorPlacer, BuiltInDefaults) {
  struct Case {
    const char* name;
    const char* anchor;
    TSAPlaceInput input;
    bool placed;
    int px, py;
    const char* method;
  };
  // 10 above the cap height, near enough to snap at 1000 units per em.
  TSAPlaceInput capTop = Input(100, 300, 0, 1010);
  capTop.Metrics.CapHeight = 1000;
  // 25 above the cap height is too far. The ascender is raised so that it lies out of reach as
  // well.
  TSAPlaceInput farTop = Input(100, 300, 0, 1025);
  farTop.Metrics.CapHeight = 1000;
  farTop.Metrics.Ascender = 1100;
  // The bottom at -5 snaps to the baseline at 0, but the centre uses the raw ink: (-5 + 500) / 2 =
  // 247.
  TSAPlaceInput below = Input(100, 300, -5, 500);
  TSAPlaceInput ties = Input(100, 300, 0, 510);
  // The top at 510 is 10 from both the x-height of 500 and this line, so the order in which the
  // lines are tried decides.
  ties.Metrics.ScriptTop = 520;
  // The bottom lies exactly on the descender. It is still reported as snapped, although the value
  // does not change.
  TSAPlaceInput exact = Input(100, 300, -240, 500);
  // A mark attaches by the side facing its base: "_top" takes the ink bottom at 600, "_bottomleft"
  // the ink top at 700. That top equals the cap height, and the Method without "snapped" shows
  // that mark anchors are not drawn to a line.
  TSAPlaceInput mark = Input(100, 300, 600, 700);
  TSAPlaceInput hebrew = Input(100, 300, -10, 510);
  hebrew.Script = TSAPlaceScript::psHebrew;
  // Hebrew takes x from the advance of 600 and y from fixed lines: the top goes to 540 and not to
  // the ink top at 510, the bottom to 0 and not to -10. Center and ogonek keep the general rules.
  hebrew.Metrics.ScriptTop = 540;
  TSAPlaceInput hebrewNoTop = hebrew;
  // With no script line the top goes to the x-height of 500.
  hebrewNoTop.Metrics.ScriptTop = 0;
  TSAPlaceInput hebrewNoAdvance = hebrew;
  // Without an advance there is no middle or edge to take, so x comes from the ink: centre 200,
  // right edge 300.
  hebrewNoAdvance.Metrics.AdvanceWidth = 0;
  // Has width but no height, which already makes the box empty.
  TSAPlaceInput blank = Input(100, 300, 0, 0);
  TSAPlaceInput noInk = Input(100, 300, 0, 700);
  // The box itself is valid here, so the flag alone must stop the placement.
  noInk.HasInk = false;
  // In the unplaced cases X, Y and Method keep their empty values; Place gives no "no ink" text as
  // PlaceByRule does.
  const Case cases[] = {
      {"top snaps to the cap height", "top", capTop, true, 200, 1000, "inkCentre / inkTop snapped capHeight"},
      {"top beyond the snap distance", "top", farTop, true, 200, 1025, "inkCentre / inkTop"},
      {"bottom snaps to the baseline", "bottom", below, true, 200, 0, "inkCentre / inkBottom snapped baseline"},
      {"equal distances keep the first", "topleft", ties, true, 100, 520, "inkLeft / inkTop snapped scriptTop"},
      {"a line at distance 0", "bottomright", exact, true, 300, -240, "inkRight / inkBottom snapped descender"},
      {"center is not snapped", "center", below, true, 200, 247, "inkCentre / inkMiddle"},
      {"ogonek", "ogonek", below, true, 300, 0, "inkRight / inkBottom snapped baseline"},
      {"topright", "topright", farTop, true, 300, 1025, "inkRight / inkTop"},
      {"bottomleft", "bottomleft", mark, true, 100, 600, "inkLeft / inkBottom"},
      {"mark top", "_top", mark, true, 200, 600, "inkCentre / inkBottom"},
      {"mark topright", "_topright", mark, true, 200, 600, "inkCentre / inkBottom"},
      {"mark bottom", "_bottomleft", mark, true, 200, 700, "inkCentre / inkTop"},
      {"mark center", "_center", mark, true, 200, 650, "inkCentre / inkMiddle"},
      {"mark ogonek", "_ogonek", mark, true, 100, 700, "inkLeft / inkTop"},
      {"mark other", "_caret", mark, false, 0, 0, ""},
      {"capital Top", "Top", capTop, false, 0, 0, ""},
      {"empty name", "", capTop, false, 0, 0, ""},
      {"underscore alone", "_", capTop, false, 0, 0, ""},
      {"empty box", "top", blank, false, 0, 0, ""},
      {"no ink", "top", noInk, false, 0, 0, ""},
      {"hebrew topleft", "topleft", hebrew, true, 0, 540, "advanceLeft / hebrewTop"},
      {"hebrew top without a script line", "top", hebrewNoTop, true, 300, 500, "advanceCentre / xHeight"},
      {"hebrew bottomright", "bottomright", hebrew, true, 600, 0, "advanceRight / baseline"},
      {"hebrew bottom without advance", "bottom", hebrewNoAdvance, true, 200, 0, "inkCentre (no advance) / baseline"},
      {"hebrew topright without advance", "topright", hebrewNoAdvance, true, 300, 540, "inkRight (no advance) / hebrewTop"},
      {"hebrew center takes the general rule", "center", hebrew, true, 200, 250, "inkCentre / inkMiddle"},
      {"hebrew ogonek is snapped", "ogonek", hebrew, true, 300, 0, "inkRight / inkBottom snapped baseline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Place takes no rule, so neither a rule id nor a fallback may appear in the result.
    const TSAPlacement p = TSAAnchorPlacer::Place(c.input, QString::fromLatin1(c.anchor));
    EXPECT_EQ(p.Placed, c.placed);
    EXPECT_EQ(p.X, c.px);
    EXPECT_EQ(p.Y, c.py);
    EXPECT_EQ(p.Method, QString::fromUtf8(c.method));
    EXPECT_TRUE(p.RuleId.isEmpty());
    EXPECT_FALSE(p.UsedFallback);
  }
}

TEST(AnchorPlacer, SnapAndScript) {
  TSAPlaceMetrics metrics;
  metrics.XHeight = 500;
  // Starts with a leftover text to prove that SnapY clears the name when nothing snaps.
  QString name = QStringLiteral("stale");
  // 505 is just 5 away from the x-height, yet without an em size there is no snap distance and the
  // value comes back unchanged.
  EXPECT_EQ(TSAAnchorPlacer::SnapY(505, metrics, true, name), 505);  // units per em 0
  EXPECT_TRUE(name.isEmpty());
  metrics.UnitsPerEm = 2048;  // snap distance 40
  // The limit itself still snaps: 540 is exactly 40 from 500, while 541 below is not moved.
  EXPECT_EQ(TSAAnchorPlacer::SnapY(540, metrics, true, name), 500);
  EXPECT_EQ(name, "xHeight");
  EXPECT_EQ(TSAAnchorPlacer::SnapY(541, metrics, true, name), 541);
  EXPECT_TRUE(name.isEmpty());
  // The third argument chooses the set of lines, true for the upper ones and false for the lower
  // ones.
  EXPECT_EQ(TSAAnchorPlacer::SnapY(35, metrics, false, name), 0);
  EXPECT_EQ(name, "baseline");
  EXPECT_EQ(TSAAnchorPlacer::SnapY(35, metrics, true, name), 35);  // the baseline is a lower line only

  // The name returned tells which line was used; it is the x-height until ScriptTop is set.
  EXPECT_EQ(TSAAnchorPlacer::HebrewTop(metrics, name), 500);
  EXPECT_EQ(name, "xHeight");
  metrics.ScriptTop = 530;
  EXPECT_EQ(TSAAnchorPlacer::HebrewTop(metrics, name), 530);
  EXPECT_EQ(name, "hebrewTop");

  EXPECT_EQ(TSAAnchorPlacer::ScriptOf(ScriptTag("hebr").Signature), TSAPlaceScript::psHebrew);
  EXPECT_EQ(TSAAnchorPlacer::ScriptOf(ScriptTag("arab").Signature), TSAPlaceScript::psDefault);
  // A number that is not the Hebrew tag gets the default script.
  EXPECT_EQ(TSAAnchorPlacer::ScriptOf(4), TSAPlaceScript::psDefault);
}

TEST(AnchorPlacer, ProbeOverARealOutline) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  // The rest needs a real font, so a machine without it skips the test and does not fail.
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(file);
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(doc.GlyphByName(QStringLiteral("H"), glyph));
  // A plain pointer into the document's glyph. The document is declared first and so outlives both
  // probes built on it.
  TOutlineBase* outline = &glyph->Layers().DefaultMaster()->Outline();
  const TDoubleRect ink = outline->BoundingBoxInk();
  const TSAOutlineProbe probe(outline);

  double x = 0;
  ASSERT_TRUE(probe.MostLeftX(100, x));
  // At height 100 the line crosses the straight stems of the H, so the outermost crossings agree
  // with the ink box.
  EXPECT_NEAR(x, ink.Left, 1e-6);
  ASSERT_TRUE(probe.MostRightX(100, x));
  EXPECT_NEAR(x, ink.Right, 1e-6);
  // The middle of the left stem lies between the ink's left edge and the
  // middle of the glyph.
  ASSERT_TRUE(probe.CenterLeftX(100, x));
  EXPECT_GT(x, ink.Left);
  // A quarter of the sum is about half the way to the glyph's centre, tight enough to tell the
  // middle of the stem from the middle of the H.
  EXPECT_LT(x, (ink.Left + ink.Right) / 4);
  // Through the middle of the H the top is the crossbar's, far below the stems' tops.
  double y = 0;
  ASSERT_TRUE(probe.VertTopY((ink.Left + ink.Right) / 2, y));
  // In this rectangle Top is the lowest y and Bottom the highest, which is why the result lies
  // above Top and below Bottom.
  EXPECT_GT(y, ink.Top);
  EXPECT_LT(y, ink.Bottom * 0.7);
  // One unit inside the left edge the vertical line runs up the stem and leaves it at the highest
  // ink.
  ASSERT_TRUE(probe.VertTopY(ink.Left + 1, y));
  EXPECT_NEAR(y, ink.Bottom, 1e-6);
  // Lines that miss answer false and 0.
  y = 7;
  // Both variables hold 7 before the call, so the 0 that follows must come from the probe.
  EXPECT_FALSE(probe.VertTopY(ink.Right + 50, y));
  EXPECT_EQ(y, 0);
  x = 7;
  EXPECT_FALSE(probe.MostLeftX(ink.Bottom + 50, x));
  EXPECT_EQ(x, 0);

  // Placing on it: the right edge at the x-height band.
  TSAPlaceInput input;
  // The ink box lists left, right, bottom, top, so the rectangle's Top, the lower value, goes in
  // third place.
  input.Ink = {RoundToInt(ink.Left), RoundToInt(ink.Right), RoundToInt(ink.Top), RoundToInt(ink.Bottom)};
  input.HasInk = true;
  input.Metrics.UnitsPerEm = 1000;
  // Sets the cap height to the ink top, so the metric strategy has a line that fits this glyph.
  input.Metrics.CapHeight = input.Ink.Top;
  input.Probe = std::make_shared<TSAOutlineProbe>(outline);
  // The scan runs 100 above the ink bottom, through the right stem. With a push of 0 the found
  // edge is not moved, so x must equal the ink's right edge.
  TRuleFixture rule(QStringLiteral(R"({"strategy": "scanlineEdge", "push": 0, "scanAt": "inkBottom", "offset": 100})"),
                    QStringLiteral(R"({"strategy": "metric", "name": "capHeight"})"));
  const TSAPlacement p = TSAAnchorPlacer::PlaceByRule(input, QStringLiteral("topright"), rule.Rule());
  EXPECT_EQ(p.Method, "scanlineEdge right / capHeight");
  EXPECT_EQ(p.X, input.Ink.Right);
}

TEST(AnchorPlacer, ProbeOverNothing) {
  // A probe without an outline has to answer like one whose lines all miss: false, with the value
  // set to 0.
  const TSAOutlineProbe probe(nullptr);
  double v = 5;
  EXPECT_FALSE(probe.MostLeftX(0, v));
  EXPECT_EQ(v, 0);
  // Set back to 5 before each call, or the 0 left by the previous one would satisfy the next
  // check.
  v = 5;
  EXPECT_FALSE(probe.MostRightX(0, v));
  EXPECT_EQ(v, 0);
  v = 5;
  EXPECT_FALSE(probe.CenterLeftX(0, v));
  EXPECT_EQ(v, 0);
  v = 5;
  EXPECT_FALSE(probe.VertTopY(0, v));
  EXPECT_EQ(v, 0);
}
