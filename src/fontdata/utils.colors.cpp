/*
 * Does integer arithmetic on packed colours, with no shared state beyond two constant tables.
 * Channel shifts take a colour apart into bytes, add in int, clamp to 0..255 and pack again.
 * System colours have to pass through ColorToRGBValue before their bytes mean red, green and blue,
 * and alpha colours through SwapRedBlue before they enter a routine for the other layout. The
 * contrast and naming routines are built from these steps.
 */
#include "fontdata/utils.colors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

// Values have red in the low byte: 0x9999FF is red 255, green 153, blue 153. Order counts, because
// ColorNameOf lets a later entry win where two are in reach.
const TColorEntry kColorNames[] = {
    {0x9999FF, "Red"},     {0xFF999A, "Blue"},        {0x99FF9A, "Light Green"}, {0xCD99FF, "Orchid"},
    {0xFFFF99, "Cyan"},    {0xFFCD99, "Cyan"},        {0xFD99FF, "Magenta"},     {0x99FEFF, "Yellow"},
    {0x99CCFF, "Orange"},  {0x99FFCD, "Sulu"},        {0xCDFF99, "Aquamarine"},  {0xCC99FF, "Rose"},
    {0x00FFF7, "Yellow"},  {0xC91780, "Purple"},      {0xAB5CFA, "Pink"},        {0x61F2AB, "Green"},
    {0x404040, "Dark Gray"},
};

// Standard values of the system colours (index in the low byte of a negative colour).
const TColor kSystemColors[] = {
    0xC8D0D4, 0x984E00, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
    0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
    0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800,
    0xF0F0F0,
};

int Clamp(int aValue) { return std::clamp(aValue, 0, 255); }

}  // namespace

void ZeroFill(void* aBlock, int64_t aCount) {
  // The count is tested while still signed; a negative one cast to size_t would become huge.
  if (aBlock && aCount > 0) std::memset(aBlock, 0, static_cast<size_t>(aCount));
}

TColor MakeRGB(int aRed, int aGreen, int aBlue) {
  // Bytes are masked, not clamped, so 300 becomes 44. Bits 24-31 stay 0, so the result is never
  // taken for a system colour.
  return static_cast<TColor>((aRed & 0xFF) | ((aGreen & 0xFF) << 8) | ((aBlue & 0xFF) << 16));
}

TColor MakeRGBClamped(int aRed, int aGreen, int aBlue) { return MakeRGB(Clamp(aRed), Clamp(aGreen), Clamp(aBlue)); }

uint8_t GetRedByte(TColor aColor) { return static_cast<uint8_t>(aColor & 0xFF); }
uint8_t GetGreenByte(TColor aColor) { return static_cast<uint8_t>((aColor >> 8) & 0xFF); }
uint8_t GetBlueByte(TColor aColor) { return static_cast<uint8_t>((aColor >> 16) & 0xFF); }

void SplitRGB(TAlphaColor aColor, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue) {
  aRed = static_cast<uint8_t>(aColor >> 16);
  aGreen = static_cast<uint8_t>(aColor >> 8);
  aBlue = static_cast<uint8_t>(aColor);
}

void SplitARGB(TAlphaColor aColor, uint8_t& aAlpha, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue) {
  aAlpha = static_cast<uint8_t>(aColor >> 24);
  SplitRGB(aColor, aRed, aGreen, aBlue);
}

TAlphaColor MakeAlphaColor(uint8_t aRed, uint8_t aGreen, uint8_t aBlue, uint8_t aAlpha) {
  return (static_cast<uint32_t>(aAlpha) << 24) | (static_cast<uint32_t>(aRed) << 16) |
         (static_cast<uint32_t>(aGreen) << 8) | aBlue;
}

uint8_t GetAlphaByte(TAlphaColor aColor) { return static_cast<uint8_t>(aColor >> 24); }

TAlphaColor SetAlphaByte(TAlphaColor aColor, int aAlpha) {
  if (aAlpha < 0) return aColor & 0x00FFFFFFu;
  return (aColor & 0x00FFFFFFu) | (static_cast<uint32_t>(std::min(aAlpha, 255)) << 24);
}

uint32_t SwapRedBlue(uint32_t aValue) {
  return ((aValue & 0xFF) << 16) | (aValue & 0xFF00) | ((aValue >> 16) & 0xFF);
}

TColor ColorToRGBValue(TColor aColor) {
  if (aColor < 0) {
    const int index = aColor & 0xFF;
    // Only the low byte picks the entry: 0x80000005 gives entry 5, 0xFFFFFF. Indexes past the
    // table's end, such as 255 from -1, give black.
    if (index < static_cast<int>(sizeof kSystemColors / sizeof kSystemColors[0])) return kSystemColors[index];
    return 0;
  }
  return aColor & 0xFFFFFF;
}

TAlphaColor ColorToAlphaColorWithAlpha(TColor aColor, uint8_t aAlpha) {
  const TColor rgb = ColorToRGBValue(aColor);
  return MakeAlphaColor(GetRedByte(rgb), GetGreenByte(rgb), GetBlueByte(rgb), aAlpha);
}

TAlphaColor ColorToOpaqueAlphaColor(TColor aColor) { return ColorToAlphaColorWithAlpha(aColor, 255); }

TAlphaColor AdjustColorChannels(TAlphaColor aColor, int aAmount) {
  uint8_t a, r, g, b;
  SplitARGB(aColor, a, r, g, b);
  return MakeAlphaColor(static_cast<uint8_t>(Clamp(r + aAmount)), static_cast<uint8_t>(Clamp(g + aAmount)),
                        static_cast<uint8_t>(Clamp(b + aAmount)), a);
}

TColor AddToChannels(TColor aColor, int aAmount) {
  // The bytes are used as they stand, so a system colour must be resolved before the call.
  return MakeRGBClamped(GetRedByte(aColor) + aAmount, GetGreenByte(aColor) + aAmount, GetBlueByte(aColor) + aAmount);
}

int ColorLightness(TColor aColor) {
  // The weights add up to 0.99, so white measures 252, not 255.
  return static_cast<int>(
      std::nearbyint(0.21 * GetRedByte(aColor) + 0.71 * GetGreenByte(aColor) + 0.07 * GetBlueByte(aColor)));
}

// Exactly 128 still counts as dark. Pure red measures 54 and gets white text, pure green 181 and
// gets black.
TColor ContrastTextColor(TColor aColor) { return ColorLightness(ColorToRGBValue(aColor)) <= 128 ? clWhite : clBlack; }

TColor ShiftColorForContrast(TColor aColor, int aAmount) {
  // The sign of the amount is ignored; lightness alone sets the direction. With 16, 0x404040 (63)
  // becomes 0x505050 and 0xF0F0F0 (238) becomes 0xE0E0E0.
  const int amount = std::abs(aAmount);
  return AddToChannels(aColor, ColorLightness(aColor) <= 128 ? amount : -amount);
}

TAlphaColor ContrastAlphaColor(TAlphaColor aColor) {
  // The swap also clears the alpha byte. Without that, an opaque colour would turn negative in the
  // cast and be looked up as a system colour.
  return ColorToOpaqueAlphaColor(ContrastTextColor(static_cast<TColor>(SwapRedBlue(aColor))));
}

int AlphaColorLuminance(TAlphaColor aColor) {
  uint8_t a, r, g, b;
  SplitARGB(aColor, a, r, g, b);
  // The weights total 256, so l stays within 0..255. The next step lays the colour over white by
  // its alpha: alpha 0 gives 255 whatever the colour, and black at alpha 128 gives 255 - 127 =
  // 128.
  const int l = (61 * r + 174 * g + 21 * b) / 256;
  return 255 - (a * (255 - l)) / 256;
}

TAlphaColor BlackOrWhiteByLuminance(TAlphaColor aColor) {
  return AlphaColorLuminance(aColor) > 128 ? claWhite : claBlack;
}

TAlphaColor BlendColors(TAlphaColor aColorA, TAlphaColor aColorB, int aPercent) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = (aColorA >> shift) & 0xFF, b = (aColorB >> shift) & 0xFF;
    // aPercent is the share of aColorA, and adding 50 rounds halves up: 30 percent of 255 over 0
    // is 7700 / 100 = 77. Alpha is mixed like the other channels. Percentages outside 0..100
    // overshoot and are clamped below.
    const int mixed = (aPercent * a + (100 - aPercent) * b + 50) / 100;
    result |= static_cast<uint32_t>(Clamp(mixed)) << shift;
  }
  return result;
}

double ColorDistanceRaw(uint32_t aX, uint32_t aY) {
  double sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double d = static_cast<double>((aX >> shift) & 0xFF) - static_cast<double>((aY >> shift) & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

double ColorDistance(uint32_t aX, uint32_t aY) { return ColorDistanceRaw(SwapRedBlue(aX), SwapRedBlue(aY)); }

QString ColorNameOf(TAlphaColor aColor) {
  const uint32_t color = SwapRedBlue(aColor);
  QString name;
  // There is no early exit, so the last match stands. 0xFFFF9999 is swapped to 0x9999FF and named
  // "Red".
  for (const TColorEntry& entry : kColorNames)
    if (ColorDistanceRaw(color, static_cast<uint32_t>(entry.Color)) <= 32.0) name = entry.Name;
  return name;
}

}  // namespace qm
