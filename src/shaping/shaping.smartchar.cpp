/*
 * Reads an element as a single code point and refills it in place.
 */
#include "shaping/shaping.smartchar.h"

namespace qm {

int32_t TSmartChar::AsUCS4() const {
  switch (fCharType) {
    case TCharType::ctChar:
      return fCodePoint;
    case TCharType::ctNewline:
      return 13;
    default:
      return 63;
  }
}

// The glyph name, selection flag and destination keep their earlier values.
void TSmartChar::Update(int32_t aCodePoint, int64_t aStableId) {
  fCharType = aCodePoint < 0 ? TCharType::ctStableId : TCharType::ctChar;
  fCodePoint = aCodePoint;
  fStableId = aStableId;
}

}  // namespace qm
