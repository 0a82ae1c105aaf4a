// The painter's free-draw pass: strokes with the round brush in the outline
// colour (erasers in the background's), a click as a dot, and the brush
// preview between strokes only.
#include <gtest/gtest.h>

#include "glyphedit/freedraw.h"
#include "painterharness.h"

using namespace qm;

namespace {

class FreeDrawPaint : public qmtest::PainterTest {
 protected:
  std::vector<TPaintRecord> Round() {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : In('E', TPaintKind::StrokePath))
      if (r.Pen.Round) out.push_back(r);
    return out;
  }
  std::vector<TPaintRecord> Brush() {
    std::vector<TPaintRecord> out;
    for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
      if (r.Color == 0xFFA9A9A9u && r.Opacity == 0.2) out.push_back(r);
    return out;
  }
  TFreeDrawLayer layer;
};

}  // namespace

TEST_F(FreeDrawPaint, StrokesErasersDotsAndTheBrushPreview) {
  F().Zoom = 0.5;
  layer.Start(100, 100, 60, true);
  layer.Move(300, 100, {});
  layer.EndStroke();
  layer.Start(200, 200, 41, false);
  layer.Move(200, 0, {});
  layer.EndStroke();
  layer.Start(400, 400, 20, true);  // a click
  layer.EndStroke();
  layer.SetBrushWidth(80);
  P.fFreeDrawLayer = &layer;
  P.fGlyphMode = TGlyphMode::GM_FreeDrawRestart;
  Paint();
  const auto strokes = Round();
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].Pen.Width, 30);  // Round(60 x 0.5)
  EXPECT_EQ(strokes[1].Pen.Width, 20);  // 20.5 rounds to even
  EXPECT_EQ(strokes[0].Pen.Color, P.ForegroundColor());
  EXPECT_EQ(strokes[1].Pen.Color, P.BackgroundColor());
  EXPECT_NEAR(strokes[0].Bounds.width(), 100, 1);
  const auto brush = Brush();
  ASSERT_EQ(brush.size(), 1u);
  EXPECT_NEAR(brush[0].Bounds.width(), 80 * 0.5, 0.5);
  // The click: a filled dot of the brush's size.
  bool dot = false;
  for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
    dot |= r.Color == P.ForegroundColor() && std::abs(r.Bounds.width() - 10) < 0.5;
  EXPECT_TRUE(dot);
  // While a stroke is drawn there is no brush preview; outside the tool no strokes.
  P.fGlyphMode = TGlyphMode::GM_FreeDrawStarted;
  Paint();
  EXPECT_TRUE(Brush().empty());
  EXPECT_EQ(Round().size(), 2u);
  P.fGlyphMode = TGlyphMode::GM_None;
  Paint();
  EXPECT_TRUE(Round().empty());
}
