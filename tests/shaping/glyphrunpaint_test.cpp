// Painting laid-out runs: glyphs at their pen positions in the run's
// colours, underline from the segment's metrics, the time budget.
#include <gtest/gtest.h>

#include <QImage>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "outline/bitmappool.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinetesthelpers.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "support/fontdatasuite.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Lays out short texts in a small font built in memory, paints them into a QImage and compares
// single pixels and the returned glyph counts. The fixture builds the font and an empty run; a
// test then lays out its text, reads pen positions back from the run and probes the picture
// relative to them. Layout has to come before painting and before any position is read, because
// the run carries the positions from one step to the next. Scale 0.1 is used for both layout and
// painting, so 100 font units are 10 pixels throughout.
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;
constexpr TAlphaColor kBlack = 0xFF000000u;
constexpr TAlphaColor kRed = 0xFFFF0000u;
constexpr TAlphaColor kGreen = 0xFF00FF00u;
constexpr TAlphaColor kBlue = 0xFF0000FFu;

class RunPaint : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    doc.VariationAxes().AddVariationAxis();
    doc.FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
    doc.LayerInstance().SetLayer(doc.FontMasters().DefaultMaster());
    TVariationMetrics& m = doc.FontMasters().DefaultMaster()->Metrics();
    m.WinAscent = 800;
    m.WinDescent = -200;
    // Only the master gets underline values; the separate metrics object filled below sets just
    // ascent and descent. At scale 0.1 these give an underline starting 10 pixels below the
    // baseline and 5 pixels thick.
    m.UnderlinePosition = -100;
    m.UnderlineThickness = 50;
    doc.BeginUpdate();
    // A box glyph 100 wide, ink 10..90 by 0..500; a mark of the same shape.
    Glyph("a", 'a', TGlyphOpenTypeType::gotBase);
    Glyph("acute", 0x0301, TGlyphOpenTypeType::gotMark);
    doc.EndUpdate(false);
    metrics.WinAscent = 800;
    metrics.WinDescent = -200;
    run = std::make_unique<TGlyphRun>(&doc);
  }

  // The outline is a plain rectangle, so a probe 5 pixels right of the pen and 20 above the
  // baseline hits ink for either glyph.
  void Glyph(const char* aName, int32_t aCodePoint, TGlyphOpenTypeType aType) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    g->SetOTType(aType);
    doc.AddCharacter(aCodePoint, g->GlyphIndex());
    TGlyphLayerMaster* layer = g->Layers().ForceMaster(doc.FontMasters().DefaultMaster(), false);
    qmtest::AddQuadratic(layer->Outline().Elements(), {{10, 0}, {10, 500}, {90, 500}, {90, 0}});
    layer->Metrics().InitAW(100);
  }

  // The text laid out on one line from the top at scale 0.1: every glyph 10
  // pixels wide.
  void Layout(const QString& aText) {
    // The text goes into the run as it stands, so a test that lays out several texts needs a new
    // run for each. The rectangle is far wider than the longest text here, 300 glyphs of 10
    // pixels, which keeps that text on one line.
    run->AddString(aText, nullptr);
    run->Prepare(0);
    run->CalcPositions(TRect{0, 0, 100000, 1000}, 0.1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB,
                       metrics, true, false, TGlyphDrawMode::gdmMonochrome);
  }

  static TOutlineDrawOptions Options() {
    TOutlineDrawOptions o;
    o.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
    o.FillOutline = true;
    o.FillColor = kBlack;
    o.LineColor = kRed;
    o.FillBackground = true;
    o.BackgroundColor = kWhite;
    return o;
  }

  static TGlyphRunColors Colors() {
    TGlyphRunColors c;
    InitColorDefaults(c);
    return c;
  }

  // Counts glyphs across segments: with segments of 2 and 1 glyphs, index 2 fails the first check,
  // becomes 0 and picks the first glyph of the second segment. The index must not be negative.
  // Past the end the result is nullptr, so tests assert their highest index before using it.
  TGlyphPositioning* At(int aIndex) const {
    int n = aIndex;
    for (int s = 0; s < run->Count(); ++s) {
      if (n < run->Items(s)->Count()) return run->Items(s)->Items(n);
      n -= run->Items(s)->Count();
    }
    return nullptr;
  }

  // Members are destroyed in reverse order, so the run, which was given a pointer to this font,
  // goes first. Keep the font declared above it.
  TFontContainer doc;
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  std::unique_ptr<TGlyphRun> run;
};

// Coordinates must lie inside the image. The comparison is exact, so probes stay at least two
// pixels from an expected edge, which also absorbs the fraction lost when pen positions are cut to
// int.
TAlphaColor Px(const QImage& aImage, int x, int y) { return aImage.pixel(x, y); }

// The fixture's first glyph is "a": a missing "z" is the missing-glyph box,
// not another "a". At 700 units tall (no cap height), 90 thick, centred in
// the 600-unit advance: 420 wide from 90 to 510, at 0.1 pixels to the unit.
TEST_F(RunPaint, AMissingCharacterIsTheMissingGlyphBoxWithoutANotdef) {
  doc.Items(0)->Layers().DefaultMaster()->Metrics().InitAW(600);
  Layout(QStringLiteral("za"));
  ASSERT_NE(At(1), nullptr);
  QImage picture(200, 100, kDrawImageFormat);
  const TGlyphRunPaintResult result = DrawGlyphRunOnBitmap(picture, *run, nullptr, 0.1, Options(), Colors());
  EXPECT_EQ(result.Count, 2);
  const int base = int(At(0)->GetGlyphDrawPos().Y);
  const int left = int(At(0)->GetGlyphDrawPos().X);
  // Half the height of the box: 700 units are 70 pixels, so this row crosses both sides but
  // neither foot nor top.
  const int mid = base - 35;
  EXPECT_EQ(Px(picture, left + 13, mid), kBlack) << "the box's left side (9..18)";
  EXPECT_EQ(Px(picture, left + 30, mid), kWhite) << "its inside";
  EXPECT_EQ(Px(picture, left + 46, mid), kBlack) << "its right side (42..51)";
  EXPECT_EQ(Px(picture, left + 30, base - 4), kBlack) << "its foot (0..9)";
  EXPECT_EQ(Px(picture, left + 30, base - 66), kBlack) << "its top (61..70)";
  EXPECT_EQ(Px(picture, left + 30, base - 74), kWhite) << "above it";
  EXPECT_EQ(Px(picture, left + 5, mid), kWhite) << "no \"a\" (ink 1..9)";
  // The "a" typed after it is the glyph itself, at the box's advance.
  const int second = int(At(1)->GetGlyphDrawPos().X);
  EXPECT_EQ(second, left + 60);
  EXPECT_EQ(Px(picture, second + 5, mid), kBlack);
  EXPECT_EQ(Px(picture, second + 30, mid), kWhite);
}

TEST_F(RunPaint, GlyphsLandAtTheirPenPositions) {
  Layout(QStringLiteral("aa"));
  ASSERT_NE(At(1), nullptr);
  const TPointF second = At(1)->GetGlyphDrawPos();
  QImage picture(100, 100, kDrawImageFormat);
  // Green appears nowhere in the options, so the white pixels expected below show that painting
  // covered the old content with the background.
  picture.fill(kGreen);
  const TGlyphRunPaintResult result = DrawGlyphRunOnBitmap(picture, *run, nullptr, 0.1, Options(), Colors());
  EXPECT_EQ(result.Count, 2);
  EXPECT_FALSE(result.Cut);
  const int base = int(At(0)->GetGlyphDrawPos().Y);
  const int left0 = int(At(0)->GetGlyphDrawPos().X);
  EXPECT_EQ(Px(picture, left0 + 5, base - 20), kBlack);
  EXPECT_EQ(Px(picture, int(second.X) + 5, base - 20), kBlack);
  EXPECT_EQ(Px(picture, left0 + 5, base + 5), kWhite);  // below the baseline
  EXPECT_EQ(Px(picture, 95, 5), kWhite);
}

TEST_F(RunPaint, SelectionAndMarkColoursReplaceTheFillUnlessKept) {
  Layout(QStringLiteral("aa\u0301"));
  ASSERT_NE(At(2), nullptr);
  ASSERT_TRUE(At(2)->ActsAsMark());
  TGlyphPositioningList selected;
  // The second "a" is both selected and a base glyph; red is expected, so selection wins over the
  // base colour.
  selected.Add(At(1));
  TGlyphRunColors colors = Colors();
  colors.KeepFillColor = false;
  colors.UseMarkColors = true;
  colors.BaseColor = kGreen;
  colors.MarkColor = kBlue;
  QImage picture(100, 100, kDrawImageFormat);
  ASSERT_EQ(PaintGlyphRun(picture, *run, &selected, 0.1, Options(), colors).Count, 3);
  const int base = int(At(0)->GetGlyphDrawPos().Y);
  // Captures the picture by reference, so the same lambda reads the new pixels after the second
  // painting.
  auto inkOf = [&](int i) { return Px(picture, int(At(i)->GetGlyphDrawPos().X) + 5, base - 20); };
  EXPECT_EQ(inkOf(0), kGreen);
  EXPECT_EQ(inkOf(1), kRed);
  EXPECT_EQ(inkOf(2), kBlue);

  colors.KeepFillColor = true;
  PaintGlyphRun(picture, *run, &selected, 0.1, Options(), colors);
  EXPECT_EQ(inkOf(0), kBlack);
}

TEST_F(RunPaint, UnderlineComesFromTheSegmentMetrics) {
  Layout(QStringLiteral("a"));
  run->SetUnderline(true);
  QImage picture(100, 200, kDrawImageFormat);
  PaintGlyphRun(picture, *run, nullptr, 0.1, Options(), Colors());
  const int base = int(At(0)->GetGlyphDrawPos().Y);
  const int x = int(At(0)->GetGlyphDrawPos().X) + 5;
  // From 10 to 15 pixels below the baseline.
  EXPECT_EQ(Px(picture, x, base + 12), kRed);
  EXPECT_EQ(Px(picture, x, base + 5), kWhite);
  EXPECT_EQ(Px(picture, x, base + 20), kWhite);
}

TEST_F(RunPaint, TheTimeBudgetStopsLongRunsOnly) {
  struct Case {
    int glyphs;
    int expected;
    bool cut;
  };
  for (const Case& c : std::vector<Case>{{300, 201, true}, {150, 150, false}}) {
    // A fresh run keeps the 300 glyphs of the first case out of the second.
    run = std::make_unique<TGlyphRun>(&doc);
    Layout(QString(c.glyphs, QLatin1Char('a')));
    // Every reading of the clock is ten milliseconds later: the glyphs are slow.
    int64_t now = 0;
    TGlyphRunPaintOptions paint;
    paint.Clock = [&now] { return now += 10; };
    QImage picture(50, 50, kDrawImageFormat);
    const TGlyphRunPaintResult result = PaintGlyphRun(picture, *run, nullptr, 0.1, Options(), Colors(), paint);
    // Slowness alone does not cut a run: 150 glyphs finish under the same clock that stops 300 at
    // 201. The count also includes glyphs beyond the 50-pixel picture, since 150 glyphs span 1500
    // pixels.
    EXPECT_EQ(result.Count, c.expected) << c.glyphs;
    EXPECT_EQ(result.Cut, c.cut) << c.glyphs;
  }
}

TEST_F(RunPaint, EmptyPicturesAndLineBreaksDrawNothing) {
  Layout(QStringLiteral("a\na"));
  // A default-constructed QImage is null and has no pixels, so the count is 0.
  QImage empty;
  EXPECT_EQ(DrawGlyphRunOnBitmap(empty, *run, nullptr, 0.1, Options(), Colors()).Count, 0);
  QImage picture(100, 300, kDrawImageFormat);
  // The line break is counted along with the two letters, giving 3.
  EXPECT_EQ(PaintGlyphRun(picture, *run, nullptr, 0.1, Options(), Colors()).Count, 3);
}

}  // namespace
