#pragma once
// Checks and conversions of tag texts typed by users or read from sources.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"

namespace qm {

// "z", then "z" or a digit, then two digits.
bool IsZDigitsTag(uint32_t aTag);
// 1 to 4 characters in 0x20..0x7E, not blank after trimming.
bool IsValidTagString(const QString& aText);
// Four blanks overwritten by the text's bytes (CP1252); false, leaving aTag
// unchanged, for an invalid text.
bool TryStringToTag(const QString& aText, TTag& aTag);

}  // namespace qm
