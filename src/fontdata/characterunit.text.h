#pragma once
// The range text of a code-point selection built only up to a length, so a
// glyph with thousands of code points never makes the whole text to show a
// line of it.
#include <QString>

#include <cstdint>

namespace qm {

class TCharacterSelection;

// The first aMaxLength characters of ToStringEx(aSort); the whole text for a
// negative length.
QString CodePointRangeText(const TCharacterSelection& aSelection, bool aSort, int aMaxLength);

}  // namespace qm
