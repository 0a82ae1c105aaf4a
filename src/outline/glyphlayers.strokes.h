#pragma once
// Stroke expansion across the layers of a glyph: one split schedule for all
// of them, so their expanded outlines keep one point structure.
#include "geometry/geometry.selections.h"

namespace qm {

class TGlyphLayerList;

// Expands the stroked paths of every layer (only the selected ones when
// aSelection is given and not empty). One layer expands on its own and
// leaves the glyph's instances alone; several share a schedule collected
// over all of them, and the glyphs' instances are dropped afterwards.
void ExpandStrokesCompatible(const TGlyphLayerList* aLayers, const TElementSelection* aSelection);

}  // namespace qm
