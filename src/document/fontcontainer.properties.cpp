/*
 * Measures a font by walking its glyphs and its character list, and derives the summary values and
 * Unicode-range bits from what it finds. CalcCalculatedProperties makes one pass over the glyphs
 * at a given layer, then takes the character extremes and the bounding box from their own
 * functions. The range half builds upward: GetCharacterRangeEx counts characters between two code
 * points, SupportsCharacterRange turns the count into a yes or no, and CalculatedUnicodeRanges
 * sets one bit per supported block. AutoCalcCharRanges is the step that writes results back into
 * the font; the others return them or fill the caller's arguments.
 */
#include "document/fontcontainer.properties.h"

#include "document/characterlist.h"
#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

// Replaced only when strictly greater, so the first glyph keeps a tie.
void Maximum(int32_t aValue, int32_t aIndex, int32_t& aMax, int32_t& aMaxIndex) {
  // A value equal to the starting maximum changes nothing, so if the maximum starts at 0 and the
  // values are all 0, the index stays as the caller set it.
  if (aValue > aMax) {
    aMax = aValue;
    aMaxIndex = aIndex;
  }
}

// The first value counts whatever it is; later ones only when strictly beyond.
void FirstMinimum(int32_t aValue, int32_t aIndex, int32_t& aMin, int32_t& aMinIndex) {
  // The index doubles as the mark for nothing seen yet, so it must be -1 before the first call.
  // Values 30, -5, -5 at glyphs 0, 1, 2 leave -5 with index 1.
  if (aMinIndex == -1 || aValue < aMin) {
    aMin = aValue;
    aMinIndex = aIndex;
  }
}

void FirstMaximum(int32_t aValue, int32_t aIndex, int32_t& aMax, int32_t& aMaxIndex) {
  // Extents can be negative, which is why this one exists beside Maximum: a first value of -12 is
  // taken here, where a maximum starting at 0 would hide it.
  if (aMaxIndex == -1 || aValue > aMax) {
    aMax = aValue;
    aMaxIndex = aIndex;
  }
}

// Bits run from 0 to 127 across four 32-bit words, and nothing checks the range, so a caller must
// stay inside it. Bit 57 lands in Range2 (57 / 32 = 1) at position 25 (57 % 32).
void SetBit(TUnicodeRanges& aRanges, int aBit) {
  uint32_t* words[] = {&aRanges.Range1, &aRanges.Range2, &aRanges.Range3, &aRanges.Range4};
  *words[aBit / 32] |= uint32_t(1) << (aBit % 32);
}

bool HasBit(const TUnicodeRanges& aRanges, int aBit) {
  const uint32_t words[] = {aRanges.Range1, aRanges.Range2, aRanges.Range3, aRanges.Range4};
  return (words[aBit / 32] >> (aBit % 32)) & 1;
}

void ClearBit(TUnicodeRanges& aRanges, int aBit) {
  uint32_t* words[] = {&aRanges.Range1, &aRanges.Range2, &aRanges.Range3, &aRanges.Range4};
  *words[aBit / 32] &= ~(uint32_t(1) << (aBit % 32));
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference can be
// kept. A bit may own several rows, as bit 9 owns four; CalculatedUnicodeRanges tests each row by
// itself, and one supported row is enough to set the bit.
const std::vector<TUnicodeRangeBlock>& UnicodeRangeBlocks() {
  static const std::vector<TUnicodeRangeBlock> blocks = {
      {0, 0x0020, 0x007E},     {1, 0x00A0, 0x00FF},     {2, 0x0100, 0x017F},     {3, 0x0180, 0x024F},
      {4, 0x0250, 0x02AF},     {4, 0x1D00, 0x1D7F},     {4, 0x1D80, 0x1DBF},     {5, 0x02B0, 0x02FF},
      {5, 0xA700, 0xA71F},     {6, 0x0300, 0x036F},     {6, 0x1DC0, 0x1DFF},     {7, 0x0370, 0x03FF},
      {8, 0x2C80, 0x2CFF},     {9, 0x0400, 0x04FF},     {9, 0x0500, 0x052F},     {9, 0x2DE0, 0x2DFF},
      {9, 0xA640, 0xA69F},     {10, 0x0530, 0x058F},    {11, 0x0590, 0x05FF},    {12, 0xA500, 0xA63F},
      {13, 0x0600, 0x06FF},    {13, 0x0750, 0x077F},    {14, 0x07C0, 0x07FF},    {15, 0x0900, 0x097F},
      {16, 0x0980, 0x09FF},    {17, 0x0A00, 0x0A7F},    {18, 0x0A80, 0x0AFF},    {19, 0x0B00, 0x0B7F},
      {20, 0x0B80, 0x0BFF},    {21, 0x0C00, 0x0C7F},    {22, 0x0C80, 0x0CFF},    {23, 0x0D00, 0x0D7F},
      {24, 0x0E00, 0x0E7F},    {25, 0x0E80, 0x0EFF},    {26, 0x10A0, 0x10FF},    {26, 0x2D00, 0x2D2F},
      {27, 0x1B00, 0x1B7F},    {28, 0x1100, 0x11FF},    {29, 0x1E00, 0x1EFF},    {29, 0x2C60, 0x2C7F},
      {29, 0xA720, 0xA7FF},    {30, 0x1F00, 0x1FFF},    {31, 0x2000, 0x206F},    {31, 0x2E00, 0x2E7F},
      {32, 0x2070, 0x209F},    {33, 0x20A0, 0x20CF},    {34, 0x20D0, 0x20FF},    {35, 0x2100, 0x214F},
      {36, 0x2150, 0x218F},    {37, 0x2190, 0x21FF},    {37, 0x27F0, 0x27FF},    {37, 0x2900, 0x297F},
      {37, 0x2B00, 0x2BFF},    {38, 0x2200, 0x22FF},    {38, 0x2A00, 0x2AFF},    {38, 0x27C0, 0x27EF},
      {38, 0x2980, 0x29FF},    {39, 0x2300, 0x23FF},    {40, 0x2400, 0x243F},    {41, 0x2440, 0x245F},
      {42, 0x2460, 0x24FF},    {43, 0x2500, 0x257F},    {44, 0x2580, 0x259F},    {45, 0x25A0, 0x25FF},
      {46, 0x2600, 0x26FF},    {47, 0x2700, 0x27BF},    {48, 0x3000, 0x303F},    {49, 0x3040, 0x309F},
      {50, 0x30A0, 0x30FF},    {50, 0x31F0, 0x31FF},    {51, 0x3100, 0x312F},    {51, 0x31A0, 0x31BF},
      {52, 0x3130, 0x318F},    {53, 0xA840, 0xA87F},    {54, 0x3200, 0x32FF},    {55, 0x3300, 0x33FF},
      {56, 0xAC00, 0xD7AF},    {58, 0x10900, 0x1091F},  {59, 0x4E00, 0x9FFF},    {59, 0x2E80, 0x2EFF},
      {59, 0x2F00, 0x2FDF},    {59, 0x2FF0, 0x2FFF},    {59, 0x3400, 0x4DBF},    {59, 0x20000, 0x2A6DF},
      {59, 0x3190, 0x319F},    {61, 0x31C0, 0x31EF},    {61, 0xF900, 0xFAFF},    {61, 0x2F800, 0x2FA1F},
      {62, 0xFB00, 0xFB4F},    {63, 0xFB50, 0xFDFF},    {64, 0xFE20, 0xFE2F},    {65, 0xFE10, 0xFE1F},
      {65, 0xFE30, 0xFE4F},    {66, 0xFE50, 0xFE6F},    {67, 0xFE70, 0xFEFF},    {68, 0xFF00, 0xFFEF},
      {69, 0xFFF0, 0xFFFF},    {70, 0x0F00, 0x0FFF},    {71, 0x0700, 0x074F},    {72, 0x0780, 0x07BF},
      {73, 0x0D80, 0x0DFF},    {74, 0x1000, 0x109F},    {75, 0x1200, 0x137F},    {75, 0x1380, 0x139F},
      {75, 0x2D80, 0x2DDF},    {76, 0x13A0, 0x13FF},    {77, 0x1400, 0x167F},    {78, 0x1680, 0x169F},
      {79, 0x16A0, 0x16FF},    {80, 0x1780, 0x17FF},    {80, 0x19E0, 0x19FF},    {81, 0x1800, 0x18AF},
      {82, 0x2800, 0x28FF},    {83, 0xA000, 0xA48F},    {83, 0xA490, 0xA4CF},    {84, 0x1700, 0x171F},
      {84, 0x1720, 0x173F},    {84, 0x1740, 0x175F},    {84, 0x1760, 0x177F},    {85, 0x10300, 0x1032F},
      {86, 0x10330, 0x1034F},  {87, 0x10400, 0x1044F},  {88, 0x1D000, 0x1D0FF},  {88, 0x1D100, 0x1D1FF},
      {88, 0x1D200, 0x1D24F},  {89, 0x1D400, 0x1D7FF},  {91, 0xFE00, 0xFE0F},    {91, 0xE0100, 0xE01EF},
      {92, 0xE0000, 0xE007F},  {93, 0x1900, 0x194F},    {94, 0x1950, 0x197F},    {95, 0x1980, 0x19DF},
      {96, 0x1A00, 0x1A1F},    {97, 0x2C00, 0x2C5F},    {98, 0x2D30, 0x2D7F},    {99, 0x4DC0, 0x4DFF},
      {100, 0xA800, 0xA82F},   {101, 0x10000, 0x1007F}, {101, 0x10080, 0x100FF}, {101, 0x10100, 0x1013F},
      {102, 0x10140, 0x1018F}, {103, 0x10380, 0x1039F}, {104, 0x103A0, 0x103DF}, {105, 0x10450, 0x1047F},
      {106, 0x10480, 0x104AF}, {107, 0x10800, 0x1083F}, {108, 0x10A00, 0x10A5F}, {109, 0x1D300, 0x1D35F},
      {110, 0x12000, 0x123FF}, {110, 0x12400, 0x1247F}, {111, 0x1D360, 0x1D37F}, {112, 0x1B80, 0x1BBF},
      {113, 0x1C00, 0x1C4F},   {114, 0x1C50, 0x1C7F},   {115, 0xA880, 0xA8DF},   {116, 0xA900, 0xA92F},
      {117, 0xA930, 0xA95F},   {118, 0xAA00, 0xAA5F},   {119, 0x10190, 0x101CF}, {120, 0x101D0, 0x101FF},
      {121, 0x102A0, 0x102DF}, {121, 0x10280, 0x1029F}, {121, 0x10920, 0x1093F}, {122, 0x1F030, 0x1F09F},
      {122, 0x1F000, 0x1F02F},
  };
  return blocks;
}

// Glyphs without outlines are passed over, so an empty box at the origin can't stretch the result.
// If no glyph has outlines, the caller gets the values Init gave.
TBoundingBoxInfo CalculateFontBoundingBox(TFontContainer& aFont, const TBaseLayer* aLayer) {
  TBoundingBoxInfo info;
  info.Init();
  bool first = true;
  for (int32_t i = 0; i < aFont.Count(); ++i) {
    // The instance is held for the whole pass because outline is a reference reached through it.
    std::unique_ptr<TLayerInstance> instance = aFont.Items(i)->Layers().InstanceNeededEx(aLayer);
    TOutlineBase& outline = instance->Layer().Outline();
    if (!outline.HasOutlines()) continue;
    const TDoubleRect box = outline.BoundingBox();
    // The first box seeds all four edges and indexes. Starting from zeros instead would pull a
    // font whose glyphs span 50 to 400 out to a left edge of 0.
    if (first) {
      first = false;
      info.BoundingBox = box;
      info.xMinIndex = info.xMaxIndex = info.yMinIndex = info.yMaxIndex = i;
      continue;
    }
    // Top is the low y edge and Bottom the high one, hence yMinIndex goes with Top. Each comma
    // expression keeps an edge and its glyph index in step, and the strict tests leave a tie with
    // the earlier glyph.
    if (box.Left < info.BoundingBox.Left) info.BoundingBox.Left = box.Left, info.xMinIndex = i;
    if (box.Right > info.BoundingBox.Right) info.BoundingBox.Right = box.Right, info.xMaxIndex = i;
    if (box.Top < info.BoundingBox.Top) info.BoundingBox.Top = box.Top, info.yMinIndex = i;
    if (box.Bottom > info.BoundingBox.Bottom) info.BoundingBox.Bottom = box.Bottom, info.yMaxIndex = i;
  }
  return info;
}

void GetMinMaxIndexValues(TFontContainer& aFont, int32_t& aFirstIndex, int32_t& aLastIndex,
                          int32_t& aFirstCharIndexIndex, int32_t& aLastCharIndexIndex) {
  // The results for a font with no usable character are set up front; the two scans below
  // overwrite them only when they find one.
  aFirstIndex = 0;
  aLastIndex = 0;
  aFirstCharIndexIndex = -1;
  aLastCharIndexIndex = -1;
  TCharacterList& characters = aFont.Characters();
  int32_t dummy = 0;
  characters.Find(0, dummy);  // sorts the map when needed
  const auto usable = [](TCharacterContainer* c) {
    // An entry counts when it has a real code point and a glyph behind it other than glyph 0; the
    // null test must come before the index is read.
    return c->Codepoint() >= 0 && c->Glyph() && c->Glyph()->GlyphIndex() > 0;
  };
  for (int32_t i = 0; i < characters.Count(); ++i) {
    TCharacterContainer* c = characters.GetItem(i);
    if (!usable(c)) continue;
    aFirstIndex = int32_t(c->Codepoint());
    aFirstCharIndexIndex = c->Glyph()->GlyphIndex();
    break;
  }
  // The same test from the other end. With one usable character both scans stop on it, so first
  // and last agree.
  for (int32_t i = characters.Count() - 1; i >= 0; --i) {
    TCharacterContainer* c = characters.GetItem(i);
    if (!usable(c)) continue;
    aLastIndex = int32_t(c->Codepoint());
    aLastCharIndexIndex = c->Glyph()->GlyphIndex();
    break;
  }
}

// Horizontal and vertical values, counts and widths come from one walk, with glyph i measured at
// aLayer. The walk asks for an instance per glyph, and the bounding box call at the end walks the
// font again, so the cost grows with the glyph count twice over.
TCalculatedProperties CalcCalculatedProperties(TFontContainer& aFont, const TBaseLayer* aLayer) {
  TCalculatedProperties p;
  p.Init();
  // Summed in 64 bits, so that many wide glyphs can't overflow the total before it is divided.
  int64_t sumAW = 0;
  int64_t countAW = 0;
  for (int32_t i = 0; i < aFont.Count(); ++i) {
    std::unique_ptr<TLayerInstance> instance = aFont.Items(i)->Layers().InstanceNeededEx(aLayer);
    TGlyphLayerNew& layer = instance->Layer();
    TOutlineBase& o = layer.Outline();
    const TOutlineMetrics& m = layer.Metrics();

    const int32_t points = o.NumberOfPoints();
    p.TotalPoints += points;
    Maximum(points, i, p.MaxPoints, p.MaxPointsIndex);
    Maximum(o.NumberOfContours(), i, p.MaxContours, p.MaxContoursIndex);
    Maximum(o.NumberOfCompositePoints(), i, p.MaxCompositePoints, p.MaxCompositePointsIndex);
    Maximum(o.NumberOfCompositeContours(), i, p.MaxCompositeContours, p.MaxCompositeContoursIndex);
    Maximum(o.NumberOfComponentsElements(), i, p.MaxComponentElements, p.MaxComponentElementsIndex);
    Maximum(o.NumberOfComponentDepth(), i, p.MaxComponentDepth, p.MaxComponentDepthIndex);
    Maximum(o.SizeOfInstructions(), i, p.MaxSizeOfInstructions, p.MaxSizeOfInstructionsIndex);

    const int32_t aw = m.IntValueAW();
    // Glyphs of zero width, such as combining marks, stay out of the average: widths 500, 0 and
    // 700 give 1200 / 2 = 600, not 400.
    if (aw > 0) {
      sumAW += aw;
      ++countAW;
    }
    Maximum(aw, i, p.AdvanceWidthMax, p.AdvanceWidthMaxIndex);
    const bool hasOutlines = o.HasOutlines();
    const TDoubleRect box = hasOutlines ? o.BoundingBox() : TDoubleRect();
    // Side bearings and the horizontal extent are taken from glyphs with outlines alone, so that a
    // space doesn't set a minimum.
    if (hasOutlines) {
      const int32_t lsb = m.IntValueHmxtLSB();
      FirstMinimum(lsb, i, p.MinLeftSideBearing, p.MinLeftSideBearingIndex);
      FirstMinimum(m.IntValueHmxtRSB(), i, p.MinRightSideBearing, p.MinRightSideBearingIndex);
      // The extent is the left side bearing plus the width of the box: a bearing of 40 with a box
      // from 10 to 510 gives 540.
      FirstMaximum(lsb + RoundToInt(box.Right - box.Left), i, p.MaxXExtent, p.MaxXExtentIndex);
    }
    // The vertical values count every glyph, with or without outlines.
    Maximum(m.IntValueAH(), i, p.AdvanceHeightMax, p.AdvanceHeightMaxIndex);
    const int32_t tsb = m.IntValueHmxtTSB();
    FirstMinimum(tsb, i, p.MinTopSideBearing, p.MinTopSideBearingIndex);
    FirstMinimum(m.IntValueHmxtBSB(), i, p.MinBottomSideBearing, p.MinBottomSideBearingIndex);
    FirstMaximum(tsb + RoundToInt(box.Bottom - box.Top), i, p.MaxYExtent, p.MaxYExtentIndex);
  }

  GetMinMaxIndexValues(aFont, p.FirstCharacter, p.LastCharacter, p.FirstCharacterIndex, p.LastCharacterIndex);
  // The space of a symbol font sits in the private area at U+F020. When the font doesn't map the
  // expected space, the value falls back to 0.
  p.BreakChar = aFont.IsSymbol() ? 0xF020 : 0x0020;
  if (aFont.GlyphIndexByCodepoint(p.BreakChar) < 0) p.BreakChar = 0;

  // An empty font (or one without widths) keeps 0 rather than dividing by zero.
  if (countAW > 0) {
    // Integer division drops the fraction: 1201 over 2 glyphs gives 600.
    p.AvgCharWidth = int32_t(sumAW / countAW);
    // A monospaced design: the average is the width of its "a".
    if (aFont.GetDefaultVarInstance().Panose.Proportion == 9) {
      TGlyphContainer* a = nullptr;
      if (aFont.GlyphByCodepoint(0x61, a) && a)
        if (TGlyphLayerMaster* master = a->Layers().DefaultMaster()) {
          // Read at the default master whatever aLayer is, while the average comes from aLayer.
          // The replacement needs a width below 70 percent of the average: with an average of
          // 1000, an "a" of 600 takes over and one of 750 does not.
          const int32_t width = master->Metrics().IntValueAW();
          if (p.AvgCharWidth * 0.7 > width) p.AvgCharWidth = width;
        }
    }
  }
  p.BoundingBoxInfo = CalculateFontBoundingBox(aFont, aLayer);
  return p;
}

// Runs the complete measurement and keeps one number, so a caller that needs more than the average
// does better to call CalcCalculatedProperties once.
int32_t CalculateAvgCharWidth(TFontContainer& aFont) {
  return CalcCalculatedProperties(aFont, aFont.FontMasters().DefaultMaster()).AvgCharWidth;
}

// Relies on the character list being in code point order once Find has run. The start position is
// found by search, then the walk goes forward and stops at the first code point past the end.
TCharRangeInfo GetCharacterRangeEx(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd,
                                   TCharacterRange* aCharacterRange) {
  TCharRangeInfo info;
  if (aFont.IsSymbol()) return info;
  // Control characters are cut off here. A request for U+0000 to U+001F gets a start of 0x20,
  // which lies past its end, and returns zeros; a reversed range ends the same way.
  const int64_t start = std::max<int64_t>(aCodepointStart, 0x20);
  if (aCodepointEnd < start) return info;
  TCharacterList& characters = aFont.Characters();
  int32_t s = 0;
  characters.Find(start, s);
  // Find lands on any one of equal code points: step back to the first.
  while (s > 0 && characters.GetItem(s - 1)->Codepoint() >= start) --s;
  // For entries 0x41, 0x41, 0x42 and a range of 0x41 to 0x41, both equal entries are counted and
  // 0x42 ends the loop.
  for (int32_t i = s; i < characters.Count(); ++i) {
    TCharacterContainer* c = characters.GetItem(i);
    if (c->Codepoint() > aCodepointEnd) break;
    if (c->IsUndefined())
      ++info.CountUndefined;
    else
      ++info.CountDefined;
    // Undefined characters are handed over too, so the list can be longer than CountDefined. It is
    // not cleared first, which lets a caller gather several ranges in one list.
    if (aCharacterRange) aCharacterRange->push_back(c);
  }
  return info;
}

int32_t GetCharacterRange(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd,
                          TCharacterRange* aCharacterRange) {
  return GetCharacterRangeEx(aFont, aCodepointStart, aCodepointEnd, aCharacterRange).CountDefined;
}

bool SupportsCharacterRange(TFontContainer& aFont, int64_t aCodepointStart, int64_t aCodepointEnd) {
  // The 95 code points of U+0020 to U+007E need 0.95, so one character is enough; the 20992 of
  // U+4E00 to U+9FFF need 209.92, so 210. The size is taken from the bounds as given, before the
  // cut at U+0020.
  const int32_t count = GetCharacterRange(aFont, aCodepointStart, aCodepointEnd, nullptr);
  // An empty intersection never counts as support.
  return count > 0 && double(count) >= double(aCodepointEnd - aCodepointStart + 1) * 0.01;
}

TUnicodeRanges CalculatedUnicodeRanges(TFontContainer& aFont) {
  TUnicodeRanges ranges;
  if (aFont.IsSymbol()) return ranges;
  // The bit is tested before the block, so once one row of a bit has passed, its further rows cost
  // no search.
  for (const TUnicodeRangeBlock& block : UnicodeRangeBlocks())
    if (!HasBit(ranges, block.Bit) && SupportsCharacterRange(aFont, block.First, block.Last)) SetBit(ranges, block.Bit);
  // These three tests are for presence alone: a single defined character sets the bit, without the
  // hundredth that blocks need.
  if (GetCharacterRange(aFont, 0x10000, 0x10FFFF, nullptr) > 0) SetBit(ranges, 57);
  if (GetCharacterRange(aFont, 0xE000, 0xF8FF, nullptr) > 0) SetBit(ranges, 60);
  // Two adjoining private-use planes share bit 90, and a character in either one sets it.
  if (GetCharacterRange(aFont, 0xF0000, 0xFFFFF, nullptr) > 0 || GetCharacterRange(aFont, 0x100000, 0x10FFFF, nullptr) > 0)
    SetBit(ranges, 90);
  // Mathematical operators alone are the symbols of a text font, not math support.
  if (HasBit(ranges, 38) && !HasBit(ranges, 7)) ClearBit(ranges, 38);
  return ranges;
}

// The Unicode ranges are stored before the code pages are computed, so the code page calls see a
// font that already holds the new values.
void AutoCalcCharRanges(TFontContainer& aFont) {
  TGlobalMetrics& metrics = aFont.GlobalMetrics();
  const TUnicodeRanges ranges = CalculatedUnicodeRanges(aFont);
  metrics.fUnicodeRange1 = ranges.Range1;
  metrics.fUnicodeRange2 = ranges.Range2;
  metrics.fUnicodeRange3 = ranges.Range3;
  metrics.fUnicodeRange4 = ranges.Range4;
  // The previous first code page word goes in as an argument, and the new one waits in a local
  // until the second word is computed, so that second call still finds the old word in the font.
  const uint32_t range1 = CodePages().CalculatedCodePageRange1(aFont, metrics.fCodePageRange1);
  metrics.fCodePageRange2 = CodePages().CalculatedCodePageRange2(aFont);
  metrics.fCodePageRange1 = range1;
}

}  // namespace qm
