#pragma once
// The font's gasp ranges kept in step with the masters' own limits.
namespace qm {

class TFontContainer;

// A font without gasp ranges gets the default set for weight 400 (8, 17 and
// 65535 ppem), and every primary master takes their limits as its first ten
// gasp limits. A font with ranges is left alone.
void UpdateGasp(TFontContainer& aFont);

}  // namespace qm
