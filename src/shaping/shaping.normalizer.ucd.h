#pragma once
// The Unicode data of the normalizer, compiled in and searched by bisection:
// combining marks, space separators, combining classes (canonical and the
// shaping order), canonical decompositions and primary composites, and the
// width a missing space falls back to.
#include <cstdint>

#include "shaping/shaping.shaper.h"

namespace qm {

// General category Mn, Mc or Me.
bool IsUnicodeMark(int32_t aCodePoint);
// General category Zs.
bool IsUnicodeSpaceSeparator(int32_t aCodePoint);
// 0 outside every range.
int32_t CanonicalCombiningClass(int32_t aCodePoint);
// The canonical class remapped into the order shaping sorts marks in.
int32_t ShapingCombiningClass(int32_t aCodePoint);
// One step; aB is 0 for a singleton. Hangul syllables algorithmically.
bool DecomposeCanonical(int32_t aAB, int32_t& aA, int32_t& aB);
// The primary composite of the pair.
bool ComposeCanonical(int32_t aA, int32_t aB, int32_t& aAB);
// False when ComposeCanonical fails for aA with every second code point.
bool MayStartComposition(int32_t aA);
TShaperSpaceType SpaceFallbackType(int32_t aCodePoint);

}  // namespace qm
