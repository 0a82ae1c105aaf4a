// The font's anchor lists as the glyph code reaches them.
#include "document/fontcontainer.h"
#include "layout/featureset.h"

namespace qm {

TGlyphAnchors& TFontContainer::GlyphAnchors() { return fFeatureSet->Anchors(); }

TAnchorClassList& TFontContainer::AnchorClasses() { return fFeatureSet->AnchorClasses(); }

TAnchorsOwner& TFontContainer::AnchorsOwner() { return *fFeatureSet; }

}  // namespace qm
