#pragma once
// One glyph of the document: the part the font-data layer and the smart text
// touch (its code points and its stable id).
#include <cstdint>

#include "fontdata/characterunit.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TGlyphContainer : public TObjectEx {
  QM_OBJECTEX(TGlyphContainer, Exception)

 public:
  TCharacterSelection fCodepoints;
  int64_t fStableId = 0;

  // Sorts the code points (a lasting effect) and answers the first of 32 or
  // more outside the private use area E000..F8FF; else the last examined,
  // where a control code point following 0, 9, 10 or 13 gives way to that
  // earlier one; -1 without code points.
  int32_t GetPreferredCodePoint();
};

}  // namespace qm
