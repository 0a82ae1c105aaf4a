#pragma once
// The words of the glyph editor's status bar and the overview's row hints:
// an outline's counts, a layer's point selection, one selected contour and
// one selected component, from the translatable glyph status texts.
#include <QString>

namespace qm {

class TBaseGlyphLayer;
class TCompositeMember;
class TContour;
class TOutlineBase;

// "1 component, 2 contours, 14 nodes"; the empty-outline text for none.
QString OutlineCountsStatusText(TOutlineBase& aOutline);
// The layer's point selection; empty without one.
QString SelectionStatusText(TBaseGlyphLayer& aLayer);
QString ContourStatusText(const TContour& aContour, int aIndex);
QString ComponentStatusText(const TCompositeMember& aMember);

}  // namespace qm
