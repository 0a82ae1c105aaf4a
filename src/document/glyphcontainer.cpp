#include "document/glyphcontainer.h"

namespace qm {

int32_t TGlyphContainer::GetPreferredCodePoint() {
  fCodepoints.SortByValue();
  int32_t result = -1;
  for (int32_t cp : fCodepoints) {
    if (cp >= 32 && !(cp >= 0xE000 && cp <= 0xF8FF)) return cp;
    if (cp < 32 && (result == 0 || result == 9 || result == 10 || result == 13)) continue;
    result = cp;
  }
  return result;
}

}  // namespace qm
