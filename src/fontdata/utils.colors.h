#pragma once
// Colour values and the small routines that pack, split, blend, measure and
// name them. Two layouts: a colour (TColor: red bits 0-7, green 8-15, blue
// 16-23; negative values are system colours) and an alpha colour
// (TAlphaColor: blue 0-7, green 8-15, red 16-23, alpha 24-31).
#include <QString>

#include <cstdint>

namespace qm {

using TColor = int32_t;
using TAlphaColor = uint32_t;

struct TColorEntry {
  TColor Color;
  QString Name;
};

void ZeroFill(void* aBlock, int64_t aCount);
TColor MakeRGB(int aRed, int aGreen, int aBlue);
TColor MakeRGBClamped(int aRed, int aGreen, int aBlue);
uint8_t GetRedByte(TColor aColor);
uint8_t GetGreenByte(TColor aColor);
uint8_t GetBlueByte(TColor aColor);
void SplitRGB(TAlphaColor aColor, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue);
void SplitARGB(TAlphaColor aColor, uint8_t& aAlpha, uint8_t& aRed, uint8_t& aGreen, uint8_t& aBlue);
TAlphaColor MakeAlphaColor(uint8_t aRed, uint8_t aGreen, uint8_t aBlue, uint8_t aAlpha);
uint8_t GetAlphaByte(TAlphaColor aColor);
// A negative alpha removes the alpha byte; otherwise it becomes min(alpha, 255).
TAlphaColor SetAlphaByte(TAlphaColor aColor, int aAlpha);
// Exchanges bits 0-7 and 16-23 and clears bits 24-31: converts between the layouts.
uint32_t SwapRedBlue(uint32_t aValue);
// The RGB value of a colour, system colours resolved to their standard values.
TColor ColorToRGBValue(TColor aColor);
TAlphaColor ColorToAlphaColorWithAlpha(TColor aColor, uint8_t aAlpha);
TAlphaColor ColorToOpaqueAlphaColor(TColor aColor);
TAlphaColor AdjustColorChannels(TAlphaColor aColor, int aAmount);
TColor AddToChannels(TColor aColor, int aAmount);
int ColorLightness(TColor aColor);
TColor ContrastTextColor(TColor aColor);
TColor ShiftColorForContrast(TColor aColor, int aAmount);
TAlphaColor ContrastAlphaColor(TAlphaColor aColor);
int AlphaColorLuminance(TAlphaColor aColor);
TAlphaColor BlackOrWhiteByLuminance(TAlphaColor aColor);
TAlphaColor BlendColors(TAlphaColor aColorA, TAlphaColor aColorB, int aPercent);
double ColorDistanceRaw(uint32_t aX, uint32_t aY);
double ColorDistance(uint32_t aX, uint32_t aY);
// The name of the last named colour within distance 32, or empty.
QString ColorNameOf(TAlphaColor aColor);

constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0;
constexpr TAlphaColor claWhite = 0xFFFFFFFFu;
constexpr TAlphaColor claBlack = 0xFF000000u;

// The colour with its alpha byte full. A Qt colour's rgb() is already laid out
// as an alpha colour, so Opaque(aQColor.rgb()) serves Qt colours too.
constexpr TAlphaColor Opaque(TAlphaColor aColor) { return aColor | claBlack; }

}  // namespace qm
