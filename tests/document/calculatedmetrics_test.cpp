// The metrics the document derives from its glyphs' boxes.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"

using namespace qm;

namespace {

// Fixture with a single document of 1000 units per em, so expected values read directly as
// thousandths of the em. Tests add rectangular glyphs with known boxes, run one calculation and
// read the result from the default master.
class CalculatedMetrics : public qmtest::WithReferenceData {
 protected:
  void SetUp() override {
    doc.Init(false, 0);
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    // The update opened here stays open through the whole test body and is closed in TearDown, so
    // no test has to bracket its own edits.
    doc.BeginUpdate();
  }
  void TearDown() override { doc.EndUpdate(); }
  // Adds a glyph whose ink box is exactly the given rectangle. A negative code point leaves it
  // unmapped, to be found by name or by its box alone.
  TGlyphContainer* Add(const char* aName, int32_t aCodepoint, double aLeft, double aBottom, double aRight,
                       double aTop) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromLatin1(aName));
    if (aCodepoint >= 0) doc.AddCharacter(aCodepoint, glyph->GlyphIndex());
    // A top that is not above the bottom gives a glyph without any contour.
    if (aTop > aBottom) {
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      // Only the first corner spells out std::pair: the list's element type is deduced from it,
      // and the bare braces after it convert to that type.
      for (auto [x, y] : {std::pair{aLeft, aBottom}, {aLeft, aTop}, {aRight, aTop}, {aRight, aBottom}})
        contour->AddNewPointDouble(x, y, true);
      glyph->MainOutline()->Elements().AddPath(std::move(contour));
    }
    return glyph;
  }
  TFontMaster& Master() { return *doc.FontMasters().DefaultMaster(); }
  TFontContainer doc;
};

}  // namespace

// The Latin box runs from -200 to 500, 700 units, and is stretched to fill the em: 500 * 1000 /
// 700 = 714.29 and -200 * 1000 / 700 = -285.71. The expected 715 and -285 still span exactly 1000
// after rounding.
TEST_F(CalculatedMetrics, LineMetricsFromTheLatinAndTheWholeBox) {
  Add("A", 0x41, 0, -200, 600, 500);
  Add("bigsymbol", -1, 0, -250, 600, 950);
  doc.PerformMetricsHorizontal();
  const TVariationMetrics& m = Master().Metrics();
  EXPECT_EQ(m.TypoAscender, 715);  // 500 stretched by 1000 / 700
  EXPECT_EQ(m.TypoDescender, -285);
  // The whole box, -250 to 950, is 1200 high; the typographic span takes 1000 of it and the gap
  // gets the other 200.
  EXPECT_EQ(m.TypoLineGap, 200);
  EXPECT_EQ(m.WinAscent, 950);
  // The descent is a signed coordinate here, negative below the baseline, as is the Descender
  // below.
  EXPECT_EQ(m.WinDescent, -250);
  EXPECT_EQ(Master().MetricsEx().Ascender, 950);
  EXPECT_EQ(Master().MetricsEx().Descender, -250);
  EXPECT_EQ(Master().MetricsEx().LineGap, 0);
}

// The only mapped glyph is an accent 80 units high that floats above the baseline, so its box is
// no measure of a line. The values come from the unmapped glyph instead.
TEST_F(CalculatedMetrics, AFlatLatinBoxFallsBackToAllGlyphs) {
  Add("grave", 0x60, 0, 600, 200, 680);
  Add("tall", -1, 0, -300, 600, 900);
  doc.PerformMetricsHorizontal();
  // f = 900 and e = -300 span more than an em: no stretch; the gap is capped.
  EXPECT_EQ(Master().Metrics().TypoAscender, 900);
  EXPECT_EQ(Master().Metrics().TypoDescender, -300);
  EXPECT_EQ(Master().Metrics().TypoLineGap, 0);
}

// No outline is added, so there is no box to derive from and the preset 777 has to survive the
// call.
TEST_F(CalculatedMetrics, NothingMeasuredKeepsTheLineMetrics) {
  Master().Metrics().TypoAscender = 777;
  doc.PerformMetricsHorizontal();
  EXPECT_EQ(Master().Metrics().TypoAscender, 777);
}

TEST_F(CalculatedMetrics, CapAndXHeightsWithTheirDefaults) {
  // Without an H or an x to measure, the heights are 700 and 500 on this em.
  doc.PerformMetricsCapx();
  EXPECT_EQ(Master().Metrics().CapHeight, 700);
  EXPECT_EQ(Master().Metrics().xHeight, 500);
  Add("H", 0x48, 0, 0, 600, 712.4);
  Add("x", 0x78, 0, 0, 500, 480.5);
  doc.PerformMetricsCapx();
  EXPECT_EQ(Master().Metrics().CapHeight, 712);
  EXPECT_EQ(Master().Metrics().xHeight, 480);  // halves to even
  EXPECT_EQ(doc.CalcCapHeightAverage(&Master()), 712);
  Add("b", 0x62, 0, 0, 500, 700);  // an ascender: not averaged
  // The average is (480.5 + 490) / 2 = 485.25, hence 485. Had the b counted as well, it would be
  // about 557.
  Add("o", 0x6F, 0, -10, 500, 490);
  EXPECT_EQ(doc.CalcxHeightAverage(&Master()), 485);
}

TEST_F(CalculatedMetrics, SuperscriptOffsetNeedsAClearLift) {
  // The digit one is the yardstick, 300 wide and 700 high; the superior and inferior forms are
  // measured against it.
  Add("one", 0x31, 0, 0, 300, 700);
  TGlyphContainer* superior = Add("onesuperior", 0xB9, 0, 400, 200, 860);
  Add("oneinferior", 0x2081, 0, -150, 200, 310);
  doc.AutoCalcAdditionalMetrics();
  const TVariationMetrics& m = Master().Metrics();
  // The superior's box starts at 400, and that bottom edge is the offset.
  EXPECT_EQ(m.SuperscriptYOffset, 400);
  EXPECT_EQ(m.SubscriptYOffset, 150);  // positive below the baseline
  // 200 * 1000 / 300 = 666.67, and for the height 460 * 1000 / 700 = 657.14. The inferior has the
  // same width, so both X sizes agree.
  EXPECT_EQ(m.SuperscriptXSize, 667);  // 200 / 300 of the em
  EXPECT_EQ(m.SuperscriptYSize, 657);  // 460 / 700
  EXPECT_EQ(m.SubscriptXSize, m.SuperscriptXSize);
  // There is no underscore and no em dash in this font, so these three are defaults.
  EXPECT_EQ(m.StrikeoutSize, 50);
  EXPECT_EQ(m.UnderlineThickness, 25);
  EXPECT_EQ(m.UnderlinePosition, -50);

  // The superior is redrawn with its size unchanged, 200 by 460, but with its bottom at 100
  // instead of 400. Only the lift differs from the first run.
  superior->MainOutline()->Elements().Clear();
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0, 100}, {0, 560}, {200, 560}, {200, 100}}) contour->AddNewPoint(x, y, true);
  superior->MainOutline()->Elements().AddPath(std::move(contour));
  superior->MainOutline()->Changed();
  doc.AutoCalcAdditionalMetrics();
  // A lift of 100 is too small to be believed. The result is 450, the same default as for a font
  // without usable digits.
  EXPECT_EQ(Master().Metrics().SuperscriptYOffset, 450);
}

TEST_F(CalculatedMetrics, DigitsAtGlyphZeroCountAsMissing) {
  // Init has already made the glyph at index 0, so the glyphs added below get later indexes.
  TGlyphContainer* notdef = doc[0];
  doc.AddCharacter(0x30, notdef->GlyphIndex());
  Add("zerosuperior", 0x2070, 0, 400, 200, 860);
  Add("zeroinferior", 0x2080, 0, -150, 200, 310);
  doc.AutoCalcAdditionalMetrics();
  // This value does not tell the two cases apart: 150 is the default and also what the inferior's
  // bottom of -150 would give. The superscript values do, since measuring would give an offset of
  // 400.
  EXPECT_EQ(Master().Metrics().SubscriptYOffset, 150);
  EXPECT_EQ(Master().Metrics().SuperscriptYOffset, 450);
  EXPECT_EQ(Master().Metrics().SuperscriptXSize, 700);
  EXPECT_EQ(Master().Metrics().SuperscriptYSize, 650);
}

TEST_F(CalculatedMetrics, UnderscoreBelowTheBaselineAndAnyEmDash) {
  Master().Metrics().xHeight = 501;
  // This underscore stands on the baseline, from 0 to 40. It is not taken for an underline, so
  // thickness and position stay at their defaults.
  Add("underscore", 0x5F, 0, 0, 500, 40);
  doc.AutoCalcAdditionalMetrics();
  EXPECT_EQ(Master().Metrics().UnderlineThickness, 25);
  EXPECT_EQ(Master().Metrics().UnderlinePosition, -50);
  EXPECT_EQ(Master().Metrics().StrikeoutPosition, 250);  // half the x-height, to even
  // The old mapping goes first, so that looking up the underscore can only find the glyph added
  // next.
  doc.DeleteCharactersByCodepoint(TIntegerList{0x5F});
  Add("underscore.low", 0x5F, 0, -160, 500, -110);
  Add("emdash", 0x2014, 0, 0, 1000, 60);
  doc.AutoCalcAdditionalMetrics();
  // The box from -160 to -110 is 50 thick, and the position is its top edge.
  EXPECT_EQ(Master().Metrics().UnderlineThickness, 50);
  EXPECT_EQ(Master().Metrics().UnderlinePosition, -110);
  // The em dash is accepted although it also stands on the baseline. Its height of 60 is the size
  // and its top edge the position, replacing half the x-height.
  EXPECT_EQ(Master().Metrics().StrikeoutSize, 60);
  EXPECT_EQ(Master().Metrics().StrikeoutPosition, 60);
}

// The fields asked to be kept come back as they were; the others are worked
// out as ever, in every primary master. Their text form names MVAR tags.
TEST_F(CalculatedMetrics, KeptAdditionalMetricsStayAsTheyWere) {
  Master().Metrics().xHeight = 500;
  Add("underscore", 0x5F, 0, -160, 500, -110);
  Add("emdash", 0x2014, 0, 240, 1000, 300);
  // The second master sits at 700, the end of this axis, which makes it a primary master beside
  // the default one at 400.
  TVariationAxis* weight = doc.AddVariationAxis(0, false);
  weight->AxisTag = TTag("wght");
  weight->minValue = 400;
  weight->defaultValue = 400;
  weight->maxValue = 700;
  TFontMaster* bold = doc.FontMasters().AddMaster();
  bold->SetCoordinates(TVarCoordinates{700});
  doc.AxesChanged();
  // If the bold master were not primary, the loops below would prove nothing about masters other
  // than the default.
  ASSERT_TRUE(bold->IsPrimary());
  using A = TAdditionalMetric;
  const TAdditionalMetrics keep{A::amStrikeoutPosition, A::amUnderlineThickness, A::amUnderlinePosition,
                                A::amSuperscriptYOffset};
  // No calculation in this test yields -7, so a field that still holds it was left alone and any
  // other value was worked out.
  for (TFontMaster* master : {&Master(), bold})
    for (int i = 0; i < EnumCount<A>; ++i) AdditionalMetricField(master->Metrics(), A(i)) = -7;
  doc.AutoCalcAdditionalMetrics(keep);
  for (TFontMaster* master : {&Master(), bold}) {
    const TVariationMetrics& m = master->Metrics();
    EXPECT_EQ(m.UnderlinePosition, -7);
    EXPECT_EQ(m.UnderlineThickness, -7);
    EXPECT_EQ(m.StrikeoutPosition, -7);
    EXPECT_EQ(m.SuperscriptYOffset, -7);
    // The dash runs from 240 to 300, which gives 60. The three values after it are defaults, as
    // the font has no digits to measure.
    EXPECT_EQ(m.StrikeoutSize, 60);  // the em dash's, not kept
    EXPECT_EQ(m.SubscriptXSize, 700);
    EXPECT_EQ(m.SuperscriptXSize, 700);
    EXPECT_EQ(m.SubscriptYOffset, 150);
  }
  // Called without a set, nothing is kept and the sentinels are overwritten.
  doc.AutoCalcAdditionalMetrics();
  EXPECT_EQ(Master().Metrics().UnderlinePosition, -110);
  EXPECT_EQ(Master().Metrics().StrikeoutPosition, 300);

  // The tags come out in an order of their own, not in the order in which the set was written
  // above.
  EXPECT_EQ(AdditionalMetricsText(keep), QStringLiteral("spyo stro unds undo"));
  // Reading accepts the tags in any order and with spare spaces.
  EXPECT_EQ(AdditionalMetricsFromText(QStringLiteral(" undo  stro spyo unds ")), keep);
  // Upper case, a tag of some other metric and two tags joined by a comma are each ignored without
  // an error, leaving an empty set.
  EXPECT_EQ(AdditionalMetricsFromText(QStringLiteral("UNDO hasc undo,stro")), TAdditionalMetrics{});
  EXPECT_EQ(AdditionalMetricsFromText(AdditionalMetricsText(TAdditionalMetrics::Full())), TAdditionalMetrics::Full());
}

TEST_F(CalculatedMetrics, SafeLineSizes) {
  TVariationMetricsInterpolated m{TVarTuple()};
  m.WinAscent = 80;
  m.WinDescent = -10;
  // 80 + 10 = 90 is too little for a line, so the em of 1000 is used.
  EXPECT_EQ(doc.GetSafeLineHeight(m), 1000);
  m.WinAscent = 900;
  m.WinDescent = -300;
  EXPECT_EQ(doc.GetSafeLineHeight(m), 1200);
  // The difference of these two does not fit in 32 bits; the height has to saturate rather than
  // wrap to a negative number.
  m.WinAscent = INT32_MAX;
  m.WinDescent = INT32_MIN;
  EXPECT_EQ(doc.GetSafeLineHeight(m), INT32_MAX);
  EXPECT_EQ(doc.GetSafeLineWidth(m), 1200);  // no vertical metrics: 1.2 em
  m.VertTypoAscender = 500;
  m.VertTypoDescender = -500;
  // The vertical span is 1000, and 1.2 times that equals the default. The next case, (800 + 500) *
  // 1.2 = 1560, shows that the span is really used.
  EXPECT_EQ(doc.GetSafeLineWidth(m), 1200);
  m.VertTypoAscender = 800;
  EXPECT_EQ(doc.GetSafeLineWidth(m), 1560);
}

TEST_F(CalculatedMetrics, SlantFromTheMasterOrTheSlantAxis) {
  // A null master is allowed and means upright.
  EXPECT_DOUBLE_EQ(doc.SlantData(nullptr).SlantAngle, 0);
  Master().MetricsEx().ItalicAngle = -12;
  Master().Metrics().CaretOffset = 7;
  EXPECT_DOUBLE_EQ(doc.ItalicAngle(&Master()), -12);
  EXPECT_EQ(doc.SlantData(&Master()).SlantOffset, 7);
  // Angles are limited to 60 degrees either way of leaning seen here: -75 is read as -60.
  Master().MetricsEx().ItalicAngle = -75;
  EXPECT_DOUBLE_EQ(doc.ItalicAngle(&Master()), -60);

  TVariationAxis* slant = doc.AddVariationAxis(0, false);
  slant->AxisTag = TTag("slnt");
  slant->minValue = -90;
  slant->defaultValue = 0;
  slant->maxValue = 0;
  TFontMaster* leaning = doc.FontMasters().AddMaster();
  // The coordinate on the slant axis is an angle too and meets the same limit, -80 becoming -60.
  leaning->SetCoordinates(TVarCoordinates{-80});
  doc.AxesChanged();
  EXPECT_DOUBLE_EQ(doc.SlantData(leaning).SlantAngle, -60);
  EXPECT_DOUBLE_EQ(doc.SlantData(&Master()).SlantAngle, 0);  // the axis wins over -75
}

TEST_F(CalculatedMetrics, CaretOffsetsOnlyWhenNoneIsSet) {
  Master().MetricsEx().ItalicAngle = -10;
  Master().Metrics().CaretOffset = 12;
  // The stem runs from 100 to 200 in an advance of 300, so its upright side bearings are equal.
  // Any offset found comes from the slant alone.
  TGlyphContainer* i = Add("I", 0x49, 100, 0, 200, 700);
  i->DefaultMetrics()->InitAW(300);
  doc.CalcCaretOffsets();
  EXPECT_EQ(Master().Metrics().CaretOffset, 12);
  // Zero counts as not set, so the second call may fill the value in.
  Master().Metrics().CaretOffset = 0;
  doc.CalcCaretOffsets();
  const TOutlineMetrics& lm = *i->DefaultMetrics();
  EXPECT_EQ(Master().Metrics().CaretOffset, RoundToInt((lm.ValueLSBSlanted() - lm.ValueRSBSlanted()) / 2));
  // Guards the comparison above, which would also hold if both sides were zero.
  EXPECT_NE(Master().Metrics().CaretOffset, 0);
}

TEST_F(CalculatedMetrics, ReferenceHeightsOfSuffixedNames) {
  Add("h.sc", -1, 0, -5, 500, 520);
  Add("x.sups", -1, 0, 300, 400, 640);
  Add("H.sups", -1, 0, 310, 400, 800);
  TGlyphContainer* asc = Add("a.sc", -1, 0, 0, 500, 510);
  // The outline of the glyph asked about has no influence, so a box of one unit will do.
  TGlyphContainer* sups = Add("a.sups", -1, 0, 0, 1, 1);
  TGlyphContainer* plain = Add("a", 0x61, 0, 0, 500, 500);
  TGlyphContainer* alt = Add("a.alt", -1, 0, 0, 500, 500);
  // These two heights match no box in the test, so a result equal to them can only come from the
  // master.
  Master().Metrics().xHeight = 480;
  Master().Metrics().CapHeight = 690;

  TGlyphMetrics m = doc.GetMetricsByGlyphNameEx(asc->Layers().DefaultMaster());
  // The small-capital height is the top of h.sc. There is no x.sc, so the x-height stays 0 instead
  // of being borrowed from the master.
  EXPECT_EQ(m.CapHeight(), 520);
  EXPECT_EQ(m.BaseR, -5);
  EXPECT_EQ(m.xHeight(), 0);
  EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{TMetricsOrigin::moSuffixCap, TMetricsOrigin::moSuffixBase}));
  EXPECT_EQ(m.Suffix, QStringLiteral("sc"));

  m = doc.GetMetricsByGlyphName(sups->Layers().DefaultMaster());
  EXPECT_EQ(m.CapHeight(), 800);
  EXPECT_EQ(m.xHeight(), 640);
  EXPECT_EQ(m.BaseR, 300);  // from x.sups, after H.sups

  m = doc.GetMetricsByGlyphName(plain->Layers().DefaultMaster());
  EXPECT_TRUE(m.fMetricsOrigin.IsEmpty());
  // The suffix is there, but no reference glyph carries it. This call then falls back to the
  // master's heights and says so in the origins.
  m = doc.GetMetricsByGlyphNameEx(alt->Layers().DefaultMaster());
  EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{TMetricsOrigin::moDefaultCap, TMetricsOrigin::moDefaultX}));
  EXPECT_EQ(m.CapHeight(), 690);
  EXPECT_EQ(m.xHeight(), 480);
}
