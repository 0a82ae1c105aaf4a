/*
 * Hands out the masters' own variation axes, or null without masters.
 */
#include "outline/anchorsowner.h"

#include "variations/variations.masters.h"

namespace qm {

TVariationAxes* TAnchorsOwner::AnchorsAxes() const { return fFontMasters ? &fFontMasters->VariationAxes() : nullptr; }

}  // namespace qm
