// The layout of a shaped run: each glyph's drawn origin from its advance and
// the adjustments the positioning lookups left, its cell, lines that break
// at the rectangle's width and at line breaks, right-aligned paragraphs laid
// out from the right, columns for vertical text; moving, resetting and
// querying the laid-out run; the figure widths of the spacing dialogs.
#include <algorithm>
#include <cmath>

#include "fontdata/fontdata.constants.h"
#include "fontdata/fontglobalmetrics.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundInt(double aValue) { return int32_t(std::nearbyint(aValue)); }

bool IsStrong(TBidiClass aClass) {
  return aClass == TBidiClass::bcLeftToRight || aClass == TBidiClass::bcRightToLeft ||
         aClass == TBidiClass::bcArabicLetter;
}

bool IsRightToLeft(TBidiClass aClass) {
  return aClass == TBidiClass::bcRightToLeft || aClass == TBidiClass::bcArabicLetter;
}

// Without a font the result is 0, which makes the margin and the default column cell height in
// CalcPositions 0 as well.
int32_t UnitsPerEm(IShapingFont* aFont) { return aFont ? aFont->ShapingDocument()->GlobalMetrics().fUnitsPerEm : 0; }

// WinDescent is negative below the baseline, so subtracting it adds its depth: 800 and -200 give
// 1000 font units. Without a font the result is kept from going below 0.
int32_t SafeLineHeight(IShapingFont* aFont, const TVariationMetrics& aMetrics) {
  if (aFont) return aFont->ShapingSafeLineHeight(aMetrics);
  return std::max(aMetrics.WinAscent - aMetrics.WinDescent, 0);
}

// The width is in unscaled font units; callers that need pixels multiply by the scale. A null
// outline counts as 0 wide.
double InkWidth(TOutlineBase* aOutline) {
  if (!aOutline) return 0;
  const TDoubleRect box = aOutline->BoundingBoxInk();
  return box.Right - box.Left;
}

}  // namespace

// What the passes of one segment's layout share.
struct TScriptSegment::TLayoutState {
  TRect Rect;         // the layout rectangle
  TDoubleRect Pos;    // the working pen rectangle
  double Scale = 0;
  double VTop = 0;    // the current pen line; in columns the next cell's top
  // Rounded to whole pixels once, so each line or column break in the segment steps by the same
  // amount.
  int32_t LineHeightPx = 0;
  int32_t HclaPx = 0;
  // Keeps the sign of WinDescent: a negative value puts fBottom below the baseline, because it is
  // subtracted from fBase.
  int32_t HcldPx = 0;
  bool First = false;
  bool SingleLine = false;
  bool AutoWrap = false;
  // Points at the flag TGlyphRun::CalcPositions carries from segment to segment, so a line break
  // at the end of one segment is known to the next.
  bool* IsNewLine = nullptr;
  TPointF* Origin = nullptr;
  TGlyphDrawMode DrawMode = TGlyphDrawMode::gdmMonochrome;
};

// ---- segment

TDoubleRect TScriptSegment::RangeBounds(int32_t aFrom, int32_t aTo) const {
  // Only the left and right edges are merged over the range; top and bottom come from the first
  // glyph's fTop and fBase. aFrom must be a valid index, since its glyph is read before the loop.
  const TGlyphPositioning* first = Items(aFrom);
  TDoubleRect r{first->fLeft, first->fTop, first->fRight, first->fBase};
  for (int32_t i = aFrom + 1; i <= aTo; ++i) {
    const TGlyphPositioning* p = Items(i);
    r.Left = std::min(r.Left, p->fLeft);
    r.Right = std::max(r.Right, p->fRight);
  }
  return r;
}

// Both ends are inclusive, and a range with aTo below aFrom moves nothing.
void TScriptSegment::ShiftGlyphs(int32_t aFrom, int32_t aTo, double aDX, double aDY) {
  for (int32_t i = aFrom; i <= aTo; ++i) Items(i)->Offset(aDX, aDY);
}

// The first strong glyph in logical order decides. Digits and spaces are passed over, so "12"
// followed by an Arabic letter is right-justified even in a left-to-right segment; with no strong
// glyph the segment's own direction is used.
TLeftRight TScriptSegment::Alignment() const {
  for (const auto& p : fItems)
    if (IsStrong(p->BidiClass()))
      return p->BidiClass() == TBidiClass::bcLeftToRight ? TLeftRight::taLeftJustify : TLeftRight::taRightJustify;
  return LTR() ? TLeftRight::taLeftJustify : TLeftRight::taRightJustify;
}

void TScriptSegment::Scroll(double aX, double aY) {
  for (auto& p : fItems) p->Scroll(aX, aY);
}

// Moves just fLeft; fRight and the vertical edges keep their values.
void TScriptSegment::Adjust(double aDX) {
  for (auto& p : fItems) p->fLeft += aDX;
}

void TScriptSegment::ResetPositions() {
  for (auto& p : fItems) p->ResetPosition();
}

// The boxes are marked as not retrieved rather than recomputed. A new layout calls this first, as
// boxes fetched for the old positions and scale no longer apply.
void TScriptSegment::ClearBoundingBoxes() {
  for (auto& p : fItems) p->fBoundingBoxRetrieved = false;
}

// Tells whether a line may break before this glyph. A mark must stay with its base and a space
// stays at the end of its line, so neither starts a new one; when all instances are shown, each
// item may.
bool TScriptSegment::LineBreaking(int32_t aIndex) const {
  if (fRoot && fRoot->AllInstances()) return true;
  const TGlyphPositioning* p = Items(aIndex);
  return !p->ActsAsMark() && !p->IsSpaceChar();
}

void TScriptSegment::CalcPositions(const TRect& aRect, double aScale, TPointF& aOrigin, const TDoubleRect& aCurrentPos,
                                   bool aFirst, bool aSingleLine, bool aAutoWrap, TWritingMode aWritingMode,
                                   TLeftRight aAlign, const TVariationMetrics& aActiveMetrics,
                                   TGlyphDrawMode aGlyphDrawMode, bool& aIsNewLine) {
  ReadGlyphClasses();
  // Set before the empty check, so a segment without glyphs hands the pen on unchanged.
  fNextPos = aCurrentPos;
  if (fItems.empty()) return;
  IShapingFont* font = Font();
  const double s = aScale;
  const int32_t upm = UnitsPerEm(font);
  const bool allInstances = fRoot && fRoot->AllInstances();
  TLayoutState state;
  state.Rect = aRect;
  state.Pos = aCurrentPos;
  state.Scale = s;
  state.VTop = aCurrentPos.Top;
  state.LineHeightPx = RoundInt(SafeLineHeight(font, aActiveMetrics) * s);
  state.HclaPx = RoundInt(aActiveMetrics.WinAscent * s);
  state.HcldPx = RoundInt(aActiveMetrics.WinDescent * s);
  state.First = aFirst;
  state.SingleLine = aSingleLine;
  state.AutoWrap = aAutoWrap;
  state.IsNewLine = &aIsNewLine;
  state.Origin = &aOrigin;
  state.DrawMode = aGlyphDrawMode;
  // The division is an integer one: 1000 units per em give 125, which at a scale of 0.1 is 12.5
  // pixels.
  const double margin = (upm / 8) * s;
  double penX = aCurrentPos.Left;
  const double penY = aCurrentPos.Top;

  // Pass 1: the drawn origins.
  if (allInstances) {
    // Subtracting the ink's left edge makes the ink itself start one margin after the pen. With
    // the pen at 10, a margin of 12.5, bb.Left 40 and a scale of 0.1, fLeft is 18.5 and the ink
    // begins at 22.5.
    TGlyphPositioning* p = Items(0);
    TDoubleRect bb;
    if (TGlyphLayerNew* layer = p->Layer()) bb = layer->Outline().BoundingBoxInk();
    p->fLeft = penX + margin - bb.Left * s;
    p->fBase = penY;
  } else {
    auto isNumber = [](const TGlyphPositioning* aGlyph) {
      return aGlyph->BidiClass() == TBidiClass::bcEuropeanNumber || aGlyph->BidiClass() == TBidiClass::bcArabicNumber;
    };
    // Glyphs before the first strong one take the segment's direction; after that each strong
    // glyph sets the direction for the neutrals, marks and numbers that follow it.
    TBidiClass running = LTR() ? TBidiClass::bcLeftToRight : TBidiClass::bcRightToLeft;
    // A number in right-to-left text reads left to right inside the room
    // its digits take to the left of the pen: they overlap nothing.
    bool inNumber = false;
    // The left end of the number's room, where right-to-left text goes on once the digits are
    // placed.
    double numberLeft = 0;
    for (size_t index = 0; index < fItems.size(); ++index) {
      TGlyphPositioning* p = fItems[index].get();
      if (IsStrong(p->BidiClass())) running = p->BidiClass();
      const bool number = isNumber(p);
      if (number && IsRightToLeft(running) && !inNumber) {
        double width = 0;
        for (size_t k = index; k < fItems.size() && isNumber(fItems[k].get()); ++k)
          width += double(fItems[k]->AdvanceWidth()) + fItems[k]->fXAdvance;
        penX -= width * s;
        numberLeft = penX;
        inNumber = true;
      } else if (!number && inNumber) {
        penX = numberLeft;
        inNumber = false;
      }
      // The lookups attach only to earlier glyphs, so the anchor is placed.
      // A mark stands where its base's anchor puts it; a cursive glyph
      // hangs from the glyph before it in the chain, and its cell follows
      // the pen, the attachment having joined the cells at the anchors.
      const TGlyphPositioning* chain = p->fConnectGlyphCursPrev;
      // A cursive link takes precedence: a glyph with a predecessor in the chain ignores its mark
      // anchor, takes its baseline from the chain and its horizontal place from the pen.
      const TGlyphPositioning* anchor = chain ? nullptr : p->fPlacementGlyphMarkPos;
      const double startX = penX, startY = penY;
      const double advance = double(p->AdvanceWidth()) + double(p->fXAdvance);
      // Digits take the left-to-right path even inside right-to-left text; the pen was already
      // moved to the left end of their room.
      if (number || !IsRightToLeft(running)) {
        if (anchor) {
          p->fLeft = anchor->fLeft;
          p->fBase = anchor->fBase;
          if (p->fPlacementGlyphAdjkPos) p->fLeft += (double(anchor->AdvanceWidth()) + anchor->fXAdvance) * s;
        } else {
          p->fLeft = penX;
          p->fBase = chain ? chain->fBase : penY;
        }
        p->fLeft += p->fXPlacementMrk * s;
        // Font units grow upwards and pixels downwards, hence the subtraction: a placement of 100
        // at a scale of 0.1 raises the glyph by 10 pixels.
        p->fBase -= p->fYPlacement * s;
        // A nonspacing mark never moves the pen, whatever a value gave it.
        if ((p->AdvanceWidth() != 0 || p->fXAdvance != 0) &&
            p->OriginalGeneralCategory() != TGeneralCategory::gcNonspacingMark)
          penX = p->fLeft + advance * s;
        // Added after the pen has moved on, so this placement shifts the drawing of this glyph
        // without pushing the next one.
        p->fLeft += p->fXPlacementVal * s;
        // The pen values are turned back into font units, which a zero scale would make a division
        // by zero. With an advance of 500, fXPlacementMrk 20 and fXPlacementVal 30, an unattached
        // glyph gets fPenAdvance 520 and fPenOffsetX 50.
        if (s != 0) {
          p->fPenAdvance = (penX - startX) / s;
          p->fPenOffsetX = (p->fLeft - startX) / s;
          p->fPenOffsetY = (startY - p->fBase) / s;
        }
      } else {
        // A glyph's origin is its left edge, so in right-to-left text the pen steps over the
        // advance first and the glyph is placed where it lands.
        penX -= advance * s;
        if (anchor) {
          p->fLeft = anchor->fLeft;
          p->fBase = anchor->fBase;
        } else {
          p->fLeft = penX;
          p->fBase = chain ? chain->fBase : penY;
        }
        p->fBase -= p->fYPlacement * s;
        p->fLeft += p->fXPlacementMrk * s;
        // A glyph that is not a mark passes its fXPlacementMrk shift on to the pen, so the glyphs
        // after it follow; a mark's shift stays its own.
        if (!p->ActsAsMark()) penX = p->fLeft;
        p->fLeft += p->fXPlacementVal * s;
        if (s != 0) {
          // The advance is counted leftwards and so comes out positive: from 400 to 350 at a scale
          // of 0.1 is 500. The offset is measured from the new pen, the left edge of the cell, not
          // from startX.
          p->fPenAdvance = (startX - penX) / s;
          p->fPenOffsetX = (p->fLeft - penX) / s;
          p->fPenOffsetY = (startY - p->fBase) / s;
        }
      }
    }
  }

  // Pass 2: the cells.
  for (auto& item : fItems) {
    TGlyphPositioning* p = item.get();
    if (allInstances) {
      // The cell is the ink width plus a margin for each side, measured from fLeft.
      p->fRight = p->fLeft + 2 * margin + InkWidth(p->Layer() ? &p->Layer()->Outline() : nullptr) * s;
    } else if (aWritingMode == TWritingMode::wmHorizontalTB) {
      p->fRight = p->fLeft + (double(p->AdvanceWidth()) + p->fXAdvance) * s;
    } else {
      // Right-aligned in the column, one em (or the advance height) tall.
      const TGlyphLayerNew* layer = p->Layer();
      // Replaces the horizontal place from the first pass: in a column the glyph's unadjusted
      // advance width is set against the right edge.
      p->fRight = aCurrentPos.Right;
      p->fLeft = p->fRight - (layer ? layer->Metrics().ValueAW() : 0) * s;
      // VTop serves as the running top here, so each cell begins where the one before ended. With
      // 1000 units per em at a scale of 0.05 the cells are 50 pixels tall and start at 0, 50 and
      // 100 below the pen.
      p->fTop = state.VTop;
      double h = upm;
      if (font && font->ShapingIncludesVertical() && layer && layer->Metrics().ValueAH() > 0)
        h = layer->Metrics().ValueAH();
      p->fBottom = p->fTop + h * s;
      state.VTop = p->fBottom;
    }
    p->fLineHeight = state.LineHeightPx;
  }
  // The passes so far put the whole segment on one line or column; these methods cut it up and set
  // fNextPos. Any other writing mode leaves fNextPos at the pen the segment was given.
  if (aWritingMode == TWritingMode::wmHorizontalTB)
    CalcPositionsHorizontal(state, aAlign);
  else if (aWritingMode == TWritingMode::wmVerticalRL)
    CalcPositionsVertical(state, TLeftRight::taLeftJustify);
}

// Breaks greedily. Each break aligns the finished line and moves all remaining glyphs down to the
// next one, so the overflow test can go on comparing cell edges. Marks and spaces are skipped by
// the test, which lets trailing spaces hang past the edge.
void TScriptSegment::CalcPositionsHorizontal(TLayoutState& aState, TLeftRight aAlign) {
  const int32_t last = Count() - 1;
  const bool ltr = LTR();
  const bool left = aAlign == TLeftRight::taLeftJustify;
  TDoubleRect& pos = aState.Pos;
  const TRect& rect = aState.Rect;
  bool& isNewLine = *aState.IsNewLine;
  // breakAfterSpace is the index just after the latest space, -1 while there was none;
  // lastNonSpace is the last glyph before the latest run of spaces. In "ab  cd" they become 4 and
  // 1 when "c" is reached.
  int32_t lineStart = 0, lastNonSpace = 0, breakAfterSpace = -1, i = 0;
  auto item = [this](int32_t aIndex) { return Items(aIndex); };
  while (i <= last) {
    if (!LineBreaking(i)) {
      // Reached for a space whose predecessor is not one, so later spaces of the same run leave
      // the value alone.
      if (!item(i)->ActsAsMark() && i > 0 && !item(i - 1)->IsSpaceChar()) lastNonSpace = i - 1;
      ++i;
      continue;
    }
    bool wrapped = false;
    // The first breakable glyph of a new line is accepted without a width test. That keeps the
    // loop going when a single glyph is wider than the rectangle: it gets a line to itself instead
    // of wrapping again and again.
    if (aState.SingleLine || isNewLine || !aState.AutoWrap) {
      isNewLine = false;
    } else {
      const double width = pos.Right - pos.Left;
      // A line that fills the width exactly counts as overflowing. In right-to-left text the
      // line's first glyph is its rightmost, so the extent is taken from its right edge to this
      // glyph's left.
      const bool overflow = ltr ? item(i)->fRight - item(lineStart)->fLeft >= width
                                : item(lineStart)->fRight - item(i)->fLeft >= width;
      if (overflow) {
        isNewLine = true;
        wrapped = true;
        aState.VTop += aState.LineHeightPx;
        // A break here needs either a space seen earlier or a line that has the full width to
        // itself. Otherwise the segment continues a line begun by another segment, and moving down
        // as a whole may give it enough room.
        if (breakAfterSpace >= 0 || (pos.Left == rect.Left && pos.Right == rect.Right)) {
          // Break before the word that overflowed; align the finished line.
          const bool beforeWord = breakAfterSpace > lastNonSpace;
          if (beforeWord) i = breakAfterSpace;
          if (i > lineStart) {
            // Its far end is the last glyph before its trailing spaces; a
            // line broken inside a word ends just before the glyph that
            // overflowed (an older space must not pull it past the edge).
            const int32_t lineEnd = beforeWord || item(i - 1)->IsSpaceChar() ? lastNonSpace : i - 1;
            double dx;
            if (ltr)
              dx = left ? pos.Left - item(lineStart)->fLeft : pos.Right - item(lineEnd)->fRight;
            else
              dx = left ? pos.Left - item(lineEnd)->fLeft : pos.Right - item(lineStart)->fRight;
            // The glyph at i already belongs to the next line and is left out.
            ShiftGlyphs(lineStart, i - 1, dx, 0);
          }
        } else {
          // The segment began mid-line before any space: its glyphs on this
          // line move to the next one.
          i = lineStart;
        }
        // Wrapped lines get the whole width, whatever part of the first line the earlier segments
        // had used.
        pos.Left = rect.Left;
        pos.Right = rect.Right;
        lineStart = i;
        // Makes the space that ended the old line lose the test breakAfterSpace > lastNonSpace:
        // after a break at 4 both are 4. A word too long for its line is then broken at the glyph
        // that overflows.
        lastNonSpace = i;
        // A provisional place: in right-to-left text it is the right edge of the line's first
        // glyph that lands on rect.Left. The shift that aligns the line when it is finished brings
        // it to its final position.
        ShiftGlyphs(i, last, rect.Left - (ltr ? item(i)->fLeft : item(i)->fRight), aState.LineHeightPx);
      }
    }
    if (i > 0 && item(i - 1)->IsSpaceChar()) breakAfterSpace = i;
    // A glyph that wrapped is examined again as the start of its line.
    if (!wrapped) ++i;
  }

  // What remains from lineStart on is the last line, which the loop has not aligned.
  const TDoubleRect b = RangeBounds(lineStart, last);
  if (left && ltr) {
    // A segment that continues a line starts exactly at the pen.
    if (lineStart > 0 || !aState.First) ShiftGlyphs(lineStart, last, pos.Left - item(lineStart)->fLeft, 0);
    fNextPos.Left = item(last)->fRight;
    fNextPos.Right = rect.Right;
  } else if (left) {
    // The line's first glyph is its rightmost in right-to-left text, so the next segment starts at
    // that glyph's right edge.
    ShiftGlyphs(lineStart, last, pos.Left - b.Left, 0);
    fNextPos.Left = item(lineStart)->fRight;
    fNextPos.Right = rect.Right;
  } else {
    // Right-aligned: the next segment ends where this one begins.
    ShiftGlyphs(lineStart, last, pos.Right - b.Right, 0);
    fNextPos.Left = rect.Left;
    fNextPos.Right = ltr ? item(lineStart)->fLeft : item(last)->fLeft;
  }
  // The next segment starts one line lower at the origin's X, with the right edge open again; in
  // single-line mode it simply goes on beside this one.
  if (EndsWithNewLine() && !isNewLine && !aState.SingleLine) {
    isNewLine = true;
    aState.VTop += aState.LineHeightPx;
    fNextPos.Left = aState.Origin->X;
    fNextPos.Right = rect.Right;
  }
  // Done last, since the shifts above settle fBase. A baseline at 100 with HclaPx 16 and HcldPx -4
  // gives a cell from 84 to 104.
  for (auto& p : fItems) {
    p->fTop = p->fBase - aState.HclaPx;
    p->fBottom = p->fBase - aState.HcldPx;
    p->fScale = aState.Scale;
    p->fGlyphDrawMode = aState.DrawMode;
  }
  fNextPos.Bottom = rect.Bottom;
  // Carries the current pen line, including each wrap and line break, to the next segment.
  fNextPos.Top = aState.VTop;
}

// The same walk as the horizontal one with height in place of width: cells are compared by top and
// bottom, and a break moves the remaining glyphs to a new column. The alignment argument is
// unused, as columns start at the top.
void TScriptSegment::CalcPositionsVertical(TLayoutState& aState, TLeftRight) {
  const int32_t last = Count() - 1;
  TDoubleRect& pos = aState.Pos;
  const TRect& rect = aState.Rect;
  bool& isNewLine = *aState.IsNewLine;
  int32_t lineStart = 0, lastNonSpace = 0, breakAfterSpace = -1, i = 0;
  auto item = [this](int32_t aIndex) { return Items(aIndex); };
  while (i <= last) {
    if (!LineBreaking(i)) {
      if (!item(i)->ActsAsMark() && i > 0 && !item(i - 1)->IsSpaceChar()) lastNonSpace = i - 1;
      ++i;
      continue;
    }
    bool wrapped = false;
    // As with lines, the first breakable glyph of a column is taken without a test, so a cell
    // taller than the rectangle cannot stall the loop.
    if (aState.SingleLine || isNewLine || !aState.AutoWrap) {
      isNewLine = false;
    } else if (item(i)->fBottom - item(lineStart)->fTop >= pos.Bottom - pos.Top) {
      isNewLine = true;
      wrapped = true;
      // Without a space or a column of full height, the glyphs from lineStart on move to the next
      // column together.
      if (breakAfterSpace >= 0 || (pos.Top == rect.Top && pos.Bottom == rect.Bottom)) {
        if (breakAfterSpace > lastNonSpace) i = breakAfterSpace;
        ShiftGlyphs(lineStart, i - 1, 0, pos.Top - item(lineStart)->fTop);
      } else {
        i = lineStart;
      }
      pos.Top = rect.Top;
      pos.Bottom = rect.Bottom;
      lineStart = i;
      lastNonSpace = i;
      // The next column stands one line height further left, at the top.
      ShiftGlyphs(i, last, -aState.LineHeightPx, rect.Top - item(i)->fTop);
    }
    if (i > 0 && item(i - 1)->IsSpaceChar()) breakAfterSpace = i;
    if (!wrapped) ++i;
  }
  // Brings the last column's first cell to the pen's top, as each finished column was in the loop.
  ShiftGlyphs(lineStart, last, 0, pos.Top - item(lineStart)->fTop);
  fNextPos.Top = rect.Top;
  fNextPos.Bottom = item(last)->fBottom;
  IShapingFont* font = Font();
  const bool vertical = font && font->ShapingIncludesVertical();
  for (auto& p : fItems) {
    const TGlyphLayerNew* layer = p->Layer();
    // The baseline is worked out from the final cell top; the value of the first pass is replaced.
    p->fBase = vertical ? p->fTop - aState.HclaPx + (layer ? layer->Metrics().VerticalOffset() : 0) * aState.Scale
                        : p->fTop;
    p->fScale = aState.Scale;
    p->fGlyphDrawMode = aState.DrawMode;
  }
  fNextPos.Left = rect.Left;
}

// ---- run

void TGlyphRun::ClearBoundingBoxes() {
  for (auto& segment : fSegments) segment->ClearBoundingBoxes();
}

// Lays the segments out in order, each starting at the pen its predecessor left in NextPos. The
// alignment comes from the first segment and holds for the whole run. An empty run returns early
// and keeps its earlier scale, origin, bottom and line count.
void TGlyphRun::CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin, bool aSingleLine,
                              bool aAutoWrap, TWritingMode aWritingMode, const TVariationMetrics& aActiveMetrics,
                              bool aFixBaseLine, bool aForceLeftJustify, TGlyphDrawMode aGlyphDrawMode) {
  ClearBoundingBoxes();
  if (fSegments.empty()) return;
  fScale = aScale;
  fOrigin = aOrigin;
  // The caller's origin is the top of the first line: the pen line lies one
  // clipping ascent below it.
  if (aFixBaseLine) fOrigin.Y = float(double(fOrigin.Y) + RoundInt(aActiveMetrics.WinAscent * aScale));
  TRect rect = aRect;
  // The origin replaces the rectangle's left and top, so wrapped lines return to the origin's X
  // and not to aRect.Left.
  rect.Left = RoundInt(fOrigin.X);
  rect.Top = RoundInt(fOrigin.Y);
  TDoubleRect pos{double(rect.Left), double(rect.Top), double(aRect.Right), double(aRect.Bottom)};
  const TLeftRight align = aForceLeftJustify ? TLeftRight::taLeftJustify : fSegments.front()->Alignment();
  // Starts true so that the run's first breakable glyph is placed without a width test.
  bool isNewLine = true;
  for (size_t i = 0; i < fSegments.size(); ++i) {
    TScriptSegment* segment = fSegments[i].get();
    segment->CalcPositions(rect, aScale, fOrigin, pos, i == 0, aSingleLine, aAutoWrap, aWritingMode, align,
                           aActiveMetrics, aGlyphDrawMode, isNewLine);
    pos = segment->NextPos();
  }
  // Takes the ascent off the final pen line again, which gives the top of the last line.
  fBottom = RoundInt(pos.Top) - RoundInt(aActiveMetrics.WinAscent * aScale);
  const int32_t lh = RoundInt(SafeLineHeight(fFont, aActiveMetrics) * aScale);
  // Counted from Y 0 by integer division: with a line height of 24, a pen line at 16 gives 1 line
  // and one at 40 gives 2. A zero line height counts as one line and avoids the division.
  fLineCount = lh > 0 ? RoundInt(pos.Top) / lh + 1 : 1;
}

void TGlyphRun::Scroll(double aX, double aY) {
  for (auto& segment : fSegments) segment->Scroll(aX, aY);
}

void TGlyphRun::Adjust(double aDX) {
  for (auto& segment : fSegments) segment->Adjust(aDX);
}

void TGlyphRun::ResetPositions() {
  for (auto& segment : fSegments) segment->ResetPositions();
}

// Converts pixels to font units with the scale of the last layout; a zero scale cannot be
// inverted, so nothing is found.
TGlyphPositioning* TGlyphRun::GlyphAtPos(double aX, double aY, bool aPrecise) {
  if (fScale == 0) return nullptr;
  return GlyphAtPos(TPointF{float(aX / fScale), float(aY / fScale)}, aPrecise);
}

// Segments are asked in order and the first hit wins.
TGlyphPositioning* TGlyphRun::GlyphAtPos(const TPointF& aPos, bool aPrecise) {
  for (auto& segment : fSegments)
    if (TGlyphPositioning* p = segment->GlyphAtPos(aPos, aPrecise)) return p;
  return nullptr;
}

void TGlyphRun::AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList) {
  for (auto& segment : fSegments) segment->AddGlyphsInRect(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom, aList);
}

// Setting 0 gives the digits a common width, setting 2 clears their advance adjustment, and other
// values change nothing. The glyphs do not move yet: the adjustments take effect at the next
// CalcPositions.
void TGlyphRun::TabularFigures(int32_t aSetting, double aUpemPerc) {
  if (!fFont) return;
  auto digitGlyph = [this](int32_t aCodepoint) {
    TGlyphCore* glyph = nullptr;
    return fFont->ShapingDocument()->GlyphByCodepoint(aCodepoint, glyph) ? glyph : nullptr;
  };
  auto isDigit = [](int32_t aCodepoint) { return aCodepoint >= 0x30 && aCodepoint <= 0x39; };
  if (aSetting == 2) {
    for (auto& segment : fSegments)
      for (int32_t i = 0; i < segment->Count(); ++i)
        if (isDigit(segment->Items(i)->OriginalCodepoint())) segment->Items(i)->fXAdvance = 0;
    return;
  }
  if (aSetting != 0) return;
  int64_t sum = 0;
  int32_t n = 0;
  for (int32_t cp = 0x30; cp <= 0x39; ++cp) {
    TGlyphCore* glyph = digitGlyph(cp);
    if (!glyph) continue;
    // Averages the ink of the digits the font has; a missing one is left out of both the sum and
    // the count.
    sum += RoundInt(InkWidth(glyph->Layers().MainOutline()));
    ++n;
  }
  // A font without digits has no cell to share.
  if (n == 0) return;
  // The average ink width plus 5 percent, widened by aUpemPerc as a fraction: an average of 500
  // gives 525 for 0 and 630 for 0.2.
  const int32_t c = RoundInt((aUpemPerc + 1) * 1.05 * double(sum) / n);
  for (auto& segment : fSegments) {
    const TBaseLayer* layerKey = segment->LayerInstance().Layer();
    for (int32_t i = 0; i < segment->Count(); ++i) {
      TGlyphPositioning* p = segment->Items(i);
      if (!isDigit(p->OriginalCodepoint())) continue;
      // The digit's own glyph, not the one the run may have substituted.
      TGlyphCore* glyph = digitGlyph(p->OriginalCodepoint());
      TGlyphLayerMaster* layer = glyph ? glyph->Layers().FindByLayer(layerKey) : nullptr;
      if (!layer) continue;
      const int32_t h = RoundInt(InkWidth(&layer->Outline()));
      // Added to what fXAdvance already holds, so the cell is c wide when that was 0.
      p->fXAdvance += c - p->AdvanceWidth();
      // Centres the ink in the cell. With c 525, an ink width of 425 and a left bearing of 60 the
      // shift is -10, which leaves 50 units on the left.
      p->fXPlacementVal = (c - h) / 2 - layer->Metrics().IntValueLSB();
    }
  }
}

}  // namespace qm
