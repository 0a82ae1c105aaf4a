// The text line around the edited glyph, on the real window: neighbours by
// the text cursor with the line kept still, placeholders, the text tool's
// typing, its caret and its placeholder colour.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/glyphcontainer.h"
#include "document/smarttext.h"
#include "foundation/applicationsettings.h"
#include "frameharness.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphedit/glyphedit.paintsurface.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::FrameTest;
using M = TGlyphMode;

namespace {

class TextLine : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (IsSkipped()) return;
    Open("square");  // "A", advance 700
    F().SetActualZoomFactor(0.5, true);
  }
  TSmartText& Text() { return C().SmartText(); }
  // The records of one paint of the window's painter.
  TRecordingPaintSurface Record() {
    TRecordingPaintSurface surface;
    C().PaintTheGlyph(F().Painter(), surface, Canvas().width(), Canvas().height(), 96);
    return surface;
  }
};

}  // namespace

TEST_F(TextLine, TheEditedGlyphIsTheTextCursorsAndStaysPutWhenTheNeighbourIsTaken) {
  ASSERT_EQ(Text().Count(), 1);
  EXPECT_EQ(Text().CurrentChar()->CodePoint(), 0x41);
  // "AB" with the cursor on A.
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);
  Text().SetCurrent(0);
  ASSERT_EQ(Text().Text(), QStringLiteral("AB"));
  const float screenOfB = F().FontToScreenX(700);  // B starts after A's advance
  const float screenY = F().FontToScreenY(0);
  Key(Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("twosquares"));
  EXPECT_NEAR(F().FontToScreenX(0), screenOfB, 1.0);
  EXPECT_NEAR(F().FontToScreenY(0), screenY, 1.0);
  Key(Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["));
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("square"));
  EXPECT_NEAR(F().FontToScreenX(700), screenOfB, 1.0);
}

TEST_F(TextLine, APlaceholderOrALineBreakIsNotTakenAsTheEditedGlyph) {
  Text().SetCurrent(1);
  Text().AddPlaceholder();
  Text().SetCurrent(0);
  ASSERT_EQ(Text().Count(), 2);
  Key(Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("square"));
  EXPECT_EQ(Text().Current(), 0);
}

TEST_F(TextLine, TypingInTheTextToolAddsCharactersButNotCtrlCombinations) {
  KeyDown(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  KeyUp(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  ASSERT_EQ(C().GlyphMode(), M::GM_TextToolStarted);
  EXPECT_TRUE(C().CaretVisible());
  const int before = Text().Count();
  Key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  Key(Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
  EXPECT_EQ(Text().Count(), before + 2);
  Key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  EXPECT_EQ(Text().Count(), before + 2);
  EXPECT_TRUE(Text().Text().contains(QStringLiteral("tB")));
  Key(Qt::Key_Escape);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_FALSE(C().CaretVisible());
}

TEST_F(TextLine, SelectAllWhileTypingSelectsTheLineNotTheContours) {
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);  // "AB"
  Text().SetCurrent(0);
  C().SetGlyphMode(M::GM_TextToolStarted);
  C().SelectAll();
  EXPECT_EQ(Text().SelStart(), 0);
  EXPECT_EQ(Text().SelEnd(), 2);
  EXPECT_FALSE(C().HasSelection());
  // Leaving the tool ends the line's selection; resting, Select All takes the outline.
  C().SetGlyphMode(M::GM_None);
  EXPECT_FALSE(Text().HasSelection());
  EXPECT_EQ(Text().Current(), 0);
  C().SelectAll();
  EXPECT_FALSE(Text().HasSelection());
  EXPECT_TRUE(C().HasSelection());
}

TEST_F(TextLine, TheCaretLeansWithTheItalicAngle) {
  h.Doc().FontMasters().DefaultMaster()->MetricsEx().ItalicAngle = 12;
  C().SetGlyphMode(M::GM_TextToolStarted);
  const TRecordingPaintSurface surface = Record();
  std::vector<TPaintRecord> caret;
  for (const TPaintRecord& r : surface.OfKind(TPaintKind::Line))
    if (r.Section == 'B') caret.push_back(r);
  ASSERT_EQ(caret.size(), 1u);
  const double dx = caret[0].P2.x() - caret[0].P1.x(), dy = caret[0].P1.y() - caret[0].P2.y();
  ASSERT_GT(dy, 0);  // drawn upwards
  EXPECT_NEAR(std::atan2(dx, dy) * 180 / M_PI, 12, 0.2);
  // Upright without the angle.
  h.Doc().FontMasters().DefaultMaster()->MetricsEx().ItalicAngle = 0;
  const TRecordingPaintSurface upright = Record();
  for (const TPaintRecord& r : upright.OfKind(TPaintKind::Line))
    if (r.Section == 'B') {
      EXPECT_NEAR(r.P1.x(), r.P2.x(), 1e-9);
    }
}

TEST_F(TextLine, APlaceholderIsDrawnOrangeInTheTextTool) {
  Text().SetCurrent(1);
  Text().AddPlaceholder();
  Text().SetCurrent(0);
  C().SetGlyphMode(M::GM_TextToolStarted);
  const TRecordingPaintSurface surface = Record();
  bool orange = false;
  for (const TPaintRecord& r : surface.OfKind(TPaintKind::FillPath)) orange |= r.Section == 'B' && r.Color == 0xFFFF6600u;
  EXPECT_TRUE(orange);
  // Outside the text tool the edited glyph's slot in the line stays empty.
  C().SetGlyphMode(M::GM_None);
  const TRecordingPaintSurface resting = Record();
  for (const TPaintRecord& r : resting.OfKind(TPaintKind::FillPath)) EXPECT_NE(r.Color, 0xFFFF6600u);
}

// Typed text selected in the text tool sits on the selection colour: its
// cell is filled first, then its glyph drawn over it in the selection's text
// colour (white on the light background, which alone would hide it).
TEST_F(TextLine, SelectedTextIsDrawnOnTheSelectionColour) {
  const bool light = AppSettings().ForceLightGlyphBackground;
  AppSettings().ForceLightGlyphBackground = true;  // select fill FF 4C 63 B1, selected text white
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);  // "AB", B after A's advance of 700
  Text().SetCurrent(0);
  C().SetGlyphMode(M::GM_TextToolStarted);
  Text().SetSelStart(1);
  Text().SetSelEnd(2);
  const TRecordingPaintSurface surface = Record();
  AppSettings().ForceLightGlyphBackground = light;
  int cell = -1, glyph = -1;
  QRectF cellRect;
  for (int i = 0; i < static_cast<int>(surface.Records.size()); ++i) {
    const TPaintRecord& r = surface.Records[i];
    if (r.Section != 'B') continue;
    if (r.Kind == TPaintKind::FillRect && r.Color == 0xFF4C63B1u && cell < 0) {
      cell = i;
      cellRect = QRectF(r.P1, r.P2).normalized();
    }
    if (r.Kind == TPaintKind::FillPath && r.Color == 0xFFFFFFFFu && glyph < 0) glyph = i;
  }
  ASSERT_GE(cell, 0);
  ASSERT_GE(glyph, 0);
  EXPECT_LT(cell, glyph);
  // B's cell: its advance across, the line from the ascender to the descender.
  EXPECT_NEAR(cellRect.left(), F().FontToScreenX(700), 1.0);
  EXPECT_NEAR(cellRect.right(), F().FontToScreenX(1400), 1.0);
  EXPECT_NEAR(cellRect.top(), F().FontToScreenY(800), 1.0);
  EXPECT_NEAR(cellRect.bottom(), F().FontToScreenY(-200), 1.0);
  // Nothing selected: no selection colour.
  Text().SetSelCount(0);
  for (const TPaintRecord& r : Record().OfKind(TPaintKind::FillRect)) EXPECT_NE(r.Color, 0xFF4C63B1u);
}

TEST_F(TextLine, AClickOnANeighbourEditsItAndAPlaceholderIsNotTaken) {
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);  // "AB"
  Text().SetCurrent(0);
  const QPoint onB = Pixel(700 + 100, 100);  // inside twosquares' first square, after A's advance
  const float screenOfB = F().FontToScreenX(700);
  Press(onB);
  Release(onB);
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("twosquares"));
  EXPECT_NEAR(F().FontToScreenX(0), screenOfB, 1.0);
  // A placeholder after it is no glyph to switch to.
  Text().SetCurrent(2);
  Text().AddPlaceholder();
  Text().SetCurrent(1);
  const QPoint onPlaceholder = Pixel(700 + 700 + 100, 100);  // after B
  EXPECT_FALSE(C().TextGlyphAt(onPlaceholder.x(), onPlaceholder.y(), false));
  // A, before B, is found.
  EXPECT_TRUE(C().TextGlyphAt(Pixel(-600, 100).x(), Pixel(-600, 100).y(), false));
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("twosquares"));
}

// Resting over a neighbour in the text line shows the hand, which a click
// there follows; over the edited glyph's empty room, the default cursor.
TEST_F(TextLine, TheHandShowsOverANeighbourInTheLine) {
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);  // "AB", B from 700 to 1400
  Text().SetCurrent(0);
  Move(Pixel(1000, 100), Qt::NoButton);  // inside B's first square
  EXPECT_EQ(C().LastCursor(), TEditorCursor::ecHandPoint);
  Move(Pixel(-300, 100), Qt::NoButton);  // left of the line
  EXPECT_EQ(C().LastCursor(), TEditorCursor::ecDefault);
}

// While typing, the line stays where the text tool found it as the caret moves
// along it; leaving the tool makes the glyph under the caret the edited one,
// and the view scrolls so that the line does not move then either.
TEST_F(TextLine, TheLineStaysPutWhileTypingAndWhenTheToolIsLeft) {
  Text().SetCurrent(1);
  Text().AddCharacter(0x42, 0, false);  // "AB"
  Text().SetCurrent(0);
  // The left edges of the glyphs' fills on screen, wherever the pass.
  auto lefts = [&] {
    std::vector<double> out;
    for (const TPaintRecord& r : Record().OfKind(TPaintKind::FillPath))
      if (r.Section == 'B' || r.Section == 'C') out.push_back(r.Bounds.left());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  const std::vector<double> resting = lefts();
  ASSERT_EQ(resting.size(), 2u);  // A edited, B beside it
  KeyDown(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  KeyUp(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
  ASSERT_EQ(C().GlyphMode(), M::GM_TextToolStarted);
  EXPECT_EQ(lefts(), resting);
  Key(Qt::Key_Right);  // the caret onto B
  ASSERT_EQ(Text().Current(), 1);
  EXPECT_EQ(lefts(), resting);
  Key(Qt::Key_Escape);
  ASSERT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(C().GlyphContainer()->Name(), QStringLiteral("twosquares"));
  EXPECT_EQ(lefts(), resting);
}

// Enter in the text tool breaks the line: what follows starts the next
// line at the left edge, one line height lower.
TEST_F(TextLine, ALineBreakStartsTheNextLine) {
  Text().SetCurrent(1);
  Text().AddNewline();
  Text().AddCharacter(0x41, 0, false);
  Text().SetCurrent(0);
  Record();
  const TGlyphRun* run = F().Painter().fTextRun;
  ASSERT_NE(run, nullptr);
  std::vector<const TGlyphPositioning*> glyphs;
  for (int s = 0; s < run->Count(); ++s)
    for (int i = 0; i < run->Items(s)->Count(); ++i) glyphs.push_back(run->Items(s)->Items(i));
  ASSERT_EQ(glyphs.size(), 3u);
  ASSERT_TRUE(glyphs[1]->IsNewLine());
  EXPECT_DOUBLE_EQ(glyphs[2]->fLeft, glyphs[0]->fLeft);
  EXPECT_GT(glyphs[0]->fLineHeight, 0);
  EXPECT_DOUBLE_EQ(glyphs[2]->fBase, glyphs[0]->fBase + glyphs[0]->fLineHeight);
}
