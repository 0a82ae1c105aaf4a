#pragma once
// The scale that keeps stroke thickness: the master layers of one glyph are
// grouped by point compatibility, each group is scaled and corrected by one
// deform session, and the nodes are written back into the layers' contours.
// The Scale step calls ScaleKeepingThickness when it keeps thickness.
#include <QStringList>

#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "glyphtools/deform/deformgeometry.h"
#include "glyphtools/deform/thicknessfield.h"

namespace qm {
class TBaseLayer;
class TFontContainer;
class TOutlineBase;
class TStemsFont;
}  // namespace qm

namespace qm::deform {

// The layer's stem widths; empty without stems. Widths of 0 or less are left
// out.
TStemPriors StemPriorsForLayer(TStemsFont* aStems, const TBaseLayer* aLayer);
// Same contours, node counts, curve kinds and on-curve patterns; positions
// are not compared.
bool DeformGlyphsCompatible(const TDeformGlyph& aGlyph, const TDeformGlyph& aOther);

struct TKeepThicknessLayer {
  // Changed in place through its contour points.
  TOutlineBase* Outline = nullptr;
  // Where the layer's stem widths come from; may be null (no priors).
  const TBaseLayer* BaseLayer = nullptr;
  // The point the layer is scaled about.
  TCoordinatePoint Reference;
};

struct TKeepThicknessReport {
  // Sessions run: one per group of compatible layers.
  int Groups = 0;
  // Indexes into the layer list of the layers left as they were because
  // their group could not be solved; one line per such group in Messages.
  std::vector<int> Unsolved;
  QStringList Messages;
  // The sessions' logs, one after another.
  QStringList Log;
};

// Scales the layers by aHorizontal and aVertical percent, each about its
// reference point, restoring aCompensation percent of the stroke thickness
// the plain scale takes away. A layer without contours of two or more points
// is left alone. A group whose result would hold coordinates that are not
// finite or beyond the 16-bit range keeps its contours and instructions and
// is reported; every other layer loses its instructions.
// Returns false when some group was not solved.
bool ScaleKeepingThickness(const std::vector<TKeepThicknessLayer>& aLayers, int aUnitsPerEm, TStemsFont* aStems,
                           double aHorizontal, double aVertical, double aCompensation,
                           TKeepThicknessReport* aReport = nullptr);
// The same with the font's units per em and stems.
bool ScaleKeepingThickness(TFontContainer& aFont, const std::vector<TKeepThicknessLayer>& aLayers,
                           double aHorizontal, double aVertical, double aCompensation,
                           TKeepThicknessReport* aReport = nullptr);

}  // namespace qm::deform
