// The layout of shaped runs: origins from advances and adjustments, pen
// values, fixed baselines, line breaking and alignment, right-to-left
// paragraphs, columns; moving and querying the laid-out run; figure widths.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using OT = TGlyphOpenTypeType;

class RunLayout : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    doc.BeginUpdate();
    Glyph(".notdef", -1);
    Glyph("a", 'a');
    Glyph("b", 'b');
    Glyph("space", ' ');
    Glyph("acute", 0x0301, OT::gotMark);
    Glyph("beh", 0x0628);
    Glyph("one", '1');
    Glyph("two", '2');
    doc.EndUpdate(false);
    metrics.WinAscent = 800;
    metrics.WinDescent = -200;
    run = std::make_unique<TGlyphRun>(&doc);
  }

  TGlyphContainer* Glyph(const char* aName, int32_t aCodePoint, OT aType = OT::gotBase) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    g->SetOTType(aType);
    if (aCodePoint >= 0) doc.AddCharacter(aCodePoint, g->GlyphIndex());
    return g;
  }
  TGlyphContainer* G(const char* aName) {
    for (int32_t i = 0; i < doc.Count(); ++i)
      if (doc.Items(i)->Name() == QLatin1String(aName)) return doc.Items(i);
    return nullptr;
  }
  // The text as typed, every glyph aWidth wide (line breaks and marks 0).
  void Text(const QString& aText, int32_t aWidth = 100) {
    run->AddString(aText, nullptr);
    run->Prepare(0);
    for (int s = 0; s < run->Count(); ++s)
      for (int i = 0; i < run->Items(s)->Count(); ++i) run->Items(s)->Items(i)->fAdvanceWidth = aWidth;
  }
  // Multi-line layout in a rectangle aWidth wide at scale 1 from (0, 0).
  void Layout(int32_t aWidth, bool aAutoWrap = true, bool aSingleLine = false,
              TWritingMode aMode = TWritingMode::wmHorizontalTB, int32_t aHeight = 10000) {
    run->CalcPositions(TRect{0, 0, aWidth, aHeight}, 1, TPointF{0, 0}, aSingleLine, aAutoWrap, aMode, metrics, false,
                       false, TGlyphDrawMode::gdmMonochrome);
  }
  std::vector<TGlyphPositioning*> Glyphs() const {
    std::vector<TGlyphPositioning*> all;
    for (int s = 0; s < run->Count(); ++s)
      for (int i = 0; i < run->Items(s)->Count(); ++i) all.push_back(run->Items(s)->Items(i));
    return all;
  }
  // "left,base" per glyph.
  QString Places() const {
    QStringList places;
    for (const TGlyphPositioning* p : Glyphs()) places << QStringLiteral("%1,%2").arg(p->fLeft).arg(p->fBase);
    return places.join(QLatin1Char(' '));
  }

  TFontContainer doc;
  TVariationMetricsInterpolated metrics{TVarTuple{}};
  std::unique_ptr<TGlyphRun> run;
};

}  // namespace

TEST_F(RunLayout, AnEmptyRunKeepsItsScaleAndOrigin) {
  run->CalcPositions(TRect{0, 0, 500, 500}, 2, TPointF{7, 9}, false, true, TWritingMode::wmHorizontalTB, metrics, true,
                     false, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(run->Scale(), 1);
  EXPECT_EQ(run->Origin(), (TPointF{0, 0}));
  EXPECT_EQ(run->LineCount(), 0);
  EXPECT_EQ(run->Bottom(), 0);
}

TEST_F(RunLayout, FixedBaselineLiesOneClippingAscentBelowTheOrigin) {
  Text(QStringLiteral("ab"));
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                     true, false, TGlyphDrawMode::gdmColorSVG);
  const auto g = Glyphs();
  EXPECT_EQ(g[0]->fBase, 800);
  EXPECT_EQ(g[0]->fTop, 0);
  EXPECT_EQ(g[0]->fBottom, 1000);
  EXPECT_EQ(g[0]->fLineHeight, 1000);
  EXPECT_EQ(g[1]->fLeft, 100);
  EXPECT_EQ(g[1]->fRight, 200);
  EXPECT_EQ(g[1]->fGlyphDrawMode, TGlyphDrawMode::gdmColorSVG);
  EXPECT_EQ(run->Origin().Y, 800);
  EXPECT_EQ(run->Bottom(), 0);
  EXPECT_EQ(run->LineCount(), 1);

  // Without it the origin is the pen line; at scale 2 everything doubles.
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 2, TPointF{10, 20}, true, false, TWritingMode::wmHorizontalTB, metrics,
                     false, false, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(Places(), QStringLiteral("10,20 210,20"));
  EXPECT_EQ(g[1]->fTop, 20 - 1600);
  EXPECT_EQ(g[1]->fScale, 2);
  EXPECT_EQ(g[1]->fPenAdvance, 100);
}

TEST_F(RunLayout, AdvancesAdjustmentsAndAttachmentsPlaceTheGlyphs) {
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight);
  TGlyphPositioning* a = s->AddGlyph(G("a"), 'a');
  TGlyphPositioning* b = s->AddGlyph(G("b"), 'b');
  TGlyphPositioning* mark = s->AddGlyph(G("acute"), 0x0301);
  TGlyphPositioning* a2 = s->AddGlyph(G("a"), 'a');
  for (TGlyphPositioning* p : {a, b, mark, a2}) p->fAdvanceWidth = 500;
  a->fXAdvance = -20;  // a kerning pair a b
  b->fPlacementGlyphAdjkPos = a;
  b->fXPlacementVal = 7;
  mark->fPlacementGlyphMarkPos = b;  // the mark hangs on b
  mark->fXPlacementMrk = 150;
  mark->fYPlacement = 300;
  mark->fXAdvance = 90;  // a value on a nonspacing mark moves no pen
  Layout(10000);
  EXPECT_EQ(Places(), QStringLiteral("0,0 487,0 637,-300 980,0"));
  EXPECT_EQ(a->fPenAdvance, 480);
  EXPECT_EQ(b->fPenAdvance, 500);
  EXPECT_EQ(b->fPenOffsetX, 7);
  EXPECT_EQ(mark->fPenAdvance, 0);
  EXPECT_EQ(mark->fPenOffsetX, 150 + 7 - 500);  // from the pen after b
  EXPECT_EQ(mark->fPenOffsetY, 300);
  EXPECT_EQ(a2->fRight, 1480);

  // Laid out again, nothing accumulates; at scale 0 the pen values stay.
  Layout(10000);
  EXPECT_EQ(Places(), QStringLiteral("0,0 487,0 637,-300 980,0"));
  run->CalcPositions(TRect{0, 0, 1000, 1000}, 0, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                     false, false, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(a->fPenAdvance, 480);
  EXPECT_EQ(run->LineCount(), 1);  // the line height rounds to 0
}

TEST_F(RunLayout, LinesBreakBeforeTheOverflowingWord) {
  struct Case {
    const char16_t* Text;
    int32_t Width;
    const char* Places;
  };
  const Case cases[] = {
      // The second word does not fit: it starts the next line.
      {u"aa aaa", 450, "0,0 100,0 200,0 0,1000 100,1000 200,1000"},
      // Trailing spaces run past the limit without a wrap.
      {u"aa   ", 250, "0,0 100,0 200,0 300,0 400,0"},
      // A word longer than the line breaks at the glyph that overflows.
      {u"aaaaa", 250, "0,0 100,0 0,1000 100,1000 0,2000"},
      // Marks never break a line.
      {u"a\u0301a\u0301", 150, "0,0 100,0 0,1000 100,1000"},
  };
  for (const Case& c : cases) {
    run->ClearAndInit(false);
    Text(QString::fromUtf16(c.Text));
    Layout(c.Width);
    EXPECT_EQ(Places().toStdString(), c.Places) << QString::fromUtf16(c.Text).toStdString();
  }
  EXPECT_EQ(run->LineCount(), 2);

  // A glyph wider than the line stands alone on its line.
  run->ClearAndInit(false);
  Text(QStringLiteral("aba"));
  Glyphs()[1]->fAdvanceWidth = 500;
  Layout(300);
  EXPECT_EQ(Places(), QStringLiteral("0,0 0,1000 0,2000"));
  EXPECT_EQ(run->LineCount(), 3);

  // Without wrapping, or on a single line, nothing breaks.
  for (bool singleLine : {false, true}) {
    Layout(300, singleLine, singleLine);
    EXPECT_EQ(Places(), QStringLiteral("0,0 100,0 600,0"));
  }
}

TEST_F(RunLayout, ALineBreakStartsTheNextSegmentAtTheOrigin) {
  Text(QStringLiteral("ab\nb"));
  ASSERT_EQ(run->Count(), 2);
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 1, TPointF{10.25f, 0}, false, true, TWritingMode::wmHorizontalTB,
                     metrics, false, false, TGlyphDrawMode::gdmMonochrome);
  // The next line begins at the unrounded origin, one line height lower.
  EXPECT_EQ(Places(), QStringLiteral("10,0 110,0 210,0 10.25,1000"));
  EXPECT_EQ(run->LineCount(), 2);
  // On a single line the break adds nothing.
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 1, TPointF{10.25f, 0}, true, true, TWritingMode::wmHorizontalTB, metrics,
                     false, false, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(Places(), QStringLiteral("10,0 110,0 210,0 210,0"));
}

TEST_F(RunLayout, ASegmentAfterTheFirstStartsExactlyAtThePen) {
  TScriptSegment* first = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight);
  first->AddGlyph(G("a"), 'a')->fAdvanceWidth = 300;
  TScriptSegment* second = run->AddScriptSegment(ScriptTag("cyrl"), TBidiClass::bcLeftToRight);
  TGlyphPositioning* b = second->AddGlyph(G("b"), 'b');
  b->fAdvanceWidth = 200;
  b->fXPlacementVal = 40;  // dropped: the segment continues the line at the pen
  Layout(5000);
  EXPECT_EQ(b->fLeft, 300);
  EXPECT_EQ(first->NextPos().Left, 300);
  EXPECT_EQ(second->NextPos().Left, 500);  // its cell moved with it
}

TEST_F(RunLayout, RightToLeftParagraphsRunFromTheRight) {
  // Arabic first: the paragraph is right-aligned and the Latin segment that
  // follows lies to the left of the Arabic one.
  Text(QStringLiteral("\u0628\u0628ab"), 500);
  ASSERT_EQ(run->Count(), 2);
  EXPECT_EQ(run->Items(0)->Alignment(), TLeftRight::taRightJustify);
  Layout(3000);
  EXPECT_EQ(Places(), QStringLiteral("2500,0 2000,0 1000,0 1500,0"));
  const auto g = Glyphs();
  EXPECT_EQ(g[0]->fPenAdvance, 500);
  EXPECT_EQ(g[0]->fPenOffsetX, 0);

  // Forced left alignment puts the Arabic at the left edge.
  run->CalcPositions(TRect{0, 0, 3000, 5000}, 1, TPointF{0, 0}, false, true, TWritingMode::wmHorizontalTB, metrics,
                     false, true, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(Places(), QStringLiteral("500,0 0,0 1000,0 1500,0"));

  // Numbers inside right-to-left text run left to right, in the room they
  // take left of the pen: the letters on both sides stay clear of them.
  run->ClearAndInit(false);
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("arab"), TBidiClass::bcArabicLetter);
  for (const char* name : {"beh", "one", "two", "beh"})
    s->AddGlyph(G(name), G(name)->FirstCodePoint())->fAdvanceWidth = 100;
  Layout(3000);
  EXPECT_EQ(Places(), QStringLiteral("2900,0 2700,0 2800,0 2600,0"));
  EXPECT_EQ(s->Items(1)->fPenAdvance, 100);
}

TEST_F(RunLayout, ARightAlignedWordBrokenAcrossLinesStaysInsideTheRectangle) {
  // A Latin word after Arabic in a right-aligned paragraph: it does not fit
  // beside the Arabic, moves down and breaks inside itself; each piece ends
  // at the right edge.
  Text(QStringLiteral("\u0628aaaaa"));
  ASSERT_EQ(run->Count(), 2);
  Layout(250);
  EXPECT_EQ(Places(), QStringLiteral("150,0 50,1000 150,1000 50,2000 150,2000 150,3000"));
  for (const TGlyphPositioning* p : Glyphs()) EXPECT_LE(p->fRight, 250);
}

TEST_F(RunLayout, VerticalTextStandsInColumnsFromTheRight) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  G("a")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  Text(QStringLiteral("aaa"));
  const auto g = Glyphs();
  const double aw = g[0]->Layer()->Metrics().ValueAW();
  ASSERT_GT(aw, 0);
  Layout(3000, true, false, TWritingMode::wmVerticalRL, 2500);
  // One em per cell, right-aligned at the column's edge; the full column
  // continues one line height to the left, at the top.
  EXPECT_EQ(g[0]->fRight, 3000);
  EXPECT_EQ(g[0]->fLeft, 3000 - aw);
  EXPECT_EQ(g[1]->fTop, 1000);
  EXPECT_EQ(g[1]->fBottom, 2000);
  EXPECT_EQ(g[1]->fBase, 1000);
  EXPECT_EQ(g[2]->fRight, 2000);
  EXPECT_EQ(g[2]->fTop, 0);
  EXPECT_EQ(run->Items(0)->NextPos().Bottom, 1000);

  // With vertical metrics a cell is the glyph's advance height.
  doc.SetIncludesVertical(true);
  g[0]->Layer()->Metrics().InitAH(1200);
  ASSERT_EQ(g[0]->Layer()->Metrics().ValueAH(), 1200);
  Layout(3000, false, false, TWritingMode::wmVerticalRL, 2500);
  EXPECT_EQ(g[0]->fBottom, 1200);
  EXPECT_EQ(g[0]->fBase, -800 + g[0]->Layer()->Metrics().VerticalOffset());
}

TEST_F(RunLayout, MovingResettingAndQueryingTheLaidOutRun) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  G("a")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  G("b")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  run->AddString(QStringLiteral("ab"), nullptr);
  run->Prepare(0);
  const auto g = Glyphs();
  const double aw = g[0]->AdvanceWidth();
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 0.5, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                     true, false, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(g[1]->fLeft, aw / 2);
  // Pixels in, divided by the scale; the drawn boxes are the outlines'.
  const TDoubleRect bb = g[0]->Layer()->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome);
  const double y = 400 - (bb.Top + bb.Bottom) / 2 * 0.5;
  const double inA = (bb.Left + 10) * 0.5;
  EXPECT_EQ(run->GlyphAtPos(inA, y, false), g[0]);
  EXPECT_EQ(run->GlyphAtPos(aw / 2 + inA, y, false), g[1]);
  EXPECT_EQ(run->GlyphAtPos(aw * 4, y, false), nullptr);
  TGlyphPositioningList inRect;
  run->AddGlyphsInRect(TRect{0, 0, int32_t(bb.Right * 0.5) - 1, 400}, inRect);
  ASSERT_EQ(inRect.Count(), 1);
  EXPECT_EQ(inRect.Items(0), g[0]);

  run->Scroll(10, 5);
  EXPECT_EQ(g[1]->fLeft, aw / 2 + 10);
  EXPECT_EQ(g[1]->fRight, aw + 10);
  EXPECT_EQ(g[1]->fBase, 405);
  EXPECT_EQ(g[1]->fTop, 5);
  run->Adjust(3);
  EXPECT_EQ(g[1]->fLeft, aw / 2 + 13);
  EXPECT_EQ(g[1]->fRight, aw + 10);

  g[0]->fXAdvance = 30;
  g[0]->fYPlacement = 4;
  run->ResetPositions();
  EXPECT_EQ(g[0]->fXAdvance, 0);
  EXPECT_EQ(g[0]->fYPlacement, 0);
  EXPECT_EQ(g[0]->fLeft, 0);
}

TEST_F(RunLayout, TabularFiguresCentreTheDigitsInEqualCells) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  G("one")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(200, 700, 50, 30);
  G("two")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 700, 50, 40);
  G("a")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 700, 50, 40);
  run->AddString(QStringLiteral("12a"), nullptr);
  run->Prepare(0);
  const auto g = Glyphs();
  ASSERT_EQ(g[0]->AdvanceWidth(), 260);
  ASSERT_EQ(g[1]->AdvanceWidth(), 480);
  for (TGlyphPositioning* p : g) p->fXAdvance = 11;  // an earlier spacing pass

  run->TabularFigures(1, 0);  // proportional figures: no change
  EXPECT_EQ(g[0]->fXAdvance, 11);

  // The cell: round(1.05 * (200 + 400) / 2) = 315; each digit's ink is
  // centred in it, the division truncating toward zero.
  run->TabularFigures(0, 0);
  EXPECT_EQ(g[0]->fXAdvance, 11 + 315 - 260);
  EXPECT_EQ(g[0]->fXPlacementVal, (315 - 200) / 2 - 30);
  EXPECT_EQ(g[1]->fXAdvance, 11 + 315 - 480);
  EXPECT_EQ(g[1]->fXPlacementVal, -42 - 40);
  EXPECT_EQ(g[2]->fXAdvance, 11);  // not a digit

  run->TabularFigures(2, 0);  // no change: the adjustments go
  EXPECT_EQ(g[0]->fXAdvance, 0);
  EXPECT_EQ(g[1]->fXAdvance, 0);
  EXPECT_EQ(g[2]->fXAdvance, 11);

  // A wider cell by a fraction of the em.
  run->TabularFigures(0, 0.2);
  EXPECT_EQ(g[0]->fXAdvance, 378 - 260);
}

TEST_F(RunLayout, AnAlignedCursiveChainEndsOnThePenLine) {
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("arab"), TBidiClass::bcArabicLetter);
  const int32_t y[] = {5, 30, -10};
  for (int i = 0; i < 3; ++i) {
    TGlyphPositioning* p = s->AddGlyph(G("beh"), 0x0628);
    p->fAdvanceWidth = 300;
    p->fYPlacement = y[i];
    p->fCursiveAdjust = true;
    if (i > 0) {
      p->fConnectGlyphCursPrev = s->Items(i - 1);
      s->Items(i - 1)->fConnectGlyphCursNext = p;
    }
  }
  s->Items(2)->SequenceNeedsCursAlignment();
  s->AlignCursive();
  run->CalcPositions(TRect{0, 0, 5000, 5000}, 1, TPointF{0, 0}, true, false, TWritingMode::wmHorizontalTB, metrics,
                     true, false, TGlyphDrawMode::gdmMonochrome);
  // Each member hangs on its predecessor; the last marked one is on the
  // pen line, the first carries minus the others' placements.
  EXPECT_EQ(s->Items(2)->fBase, 800);
  EXPECT_EQ(s->Items(1)->fBase, 800 - 10);
  EXPECT_EQ(s->Items(0)->fBase, 800 + 20);
  EXPECT_EQ(s->Items(0)->fPenOffsetY, -20);
  // Across, a chain member follows the pen (its attachment joins the cells
  // by their advances, none here), right to left.
  EXPECT_EQ(s->Items(1)->fLeft, s->Items(0)->fLeft - 300);
}

TEST_F(RunLayout, TheLineHeightIsTheClippingExtentOrTheEm) {
  struct Case {
    int32_t Ascent, Descent, LineHeight;
  };
  // Below a tenth of the em the extent is not trusted.
  for (const Case& c : {Case{800, -300, 1100}, Case{80, -10, 1000}, Case{100, 0, 100}, Case{0, 0, 1000}}) {
    metrics.WinAscent = c.Ascent;
    metrics.WinDescent = c.Descent;
    EXPECT_EQ(doc.GetSafeLineHeight(metrics), c.LineHeight) << c.Ascent << " " << c.Descent;
    run->ClearAndInit(false);
    Text(QStringLiteral("a\nb"));
    Layout(5000);
    EXPECT_EQ(Glyphs().back()->fBase, c.LineHeight);
  }
}

TEST_F(RunLayout, AllInstancesRunsSetEachInstanceInItsInkBoxWithMargins) {
  TFontMaster* master = doc.FontMasters().AddDefault();
  doc.LayerInstance().SetLayer(master);
  G("a")->Layers().ForceMaster(master, false)->AddMissingGlyphOutlines(400, 600, 50, 50);
  run->SetAllInstances(true);
  for (int i = 0; i < 2; ++i) run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight)->AddGlyph(G("a"), 'a');
  const auto g = Glyphs();
  const TDoubleRect ink = g[0]->Layer()->Outline().BoundingBoxInk();
  Layout(5000);
  // An eighth of the em on each side of the ink.
  EXPECT_EQ(g[0]->fLeft, 125 - ink.Left);
  EXPECT_EQ(g[0]->fRight, g[0]->fLeft + 250 + (ink.Right - ink.Left));
  // The next instance continues at the pen.
  EXPECT_EQ(g[1]->fLeft, g[0]->fRight);
}
