#pragma once
// A glyph's layers as the outline interpolators see them. The outlines sit
// above the variation model, so the interpolators read and move a layer's
// points through these: one call per layer or per header, never per point
// (the loops over the points are the layers' own). The outlines'
// TBaseGlyphLayer implements IVarGlyphLayer (it is the only class that
// does) and TGlyphLayers implements IVarGlyphLayers. Both take the place of
// their TObjectEx base, so that a layer keeps one vtable pointer: a master
// layer fills one 304-byte slot.
#include <cstdint>
#include <memory>

#include "fontdata/fontdata.tuples.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class IVarGlyphLayers;
class IVariationGlyph;
class TBaseLayer;
class TFontMaster;
class TFontMasterReferenceList;
class TTupleVariationHeader;
struct TTupleReferenceOutline;

class IVarGlyphLayer : public TObjectEx {
 public:
  // The layer's place in the design space; null when it has none.
  virtual const TBaseLayer* VarBaseLayer() const = 0;
  // The layer list that owns the layer; null for a free layer.
  virtual IVarGlyphLayers* VarOwner() const = 0;
  // A master layer left out of interpolation.
  virtual bool VarIgnored() const = 0;
  // Its outline cannot be interpolated with the default master's.
  virtual bool VarOutlinesIncompatible() = 0;

  // The default master's outline of the layer's own glyph, its path
  // decorations bound to the copied nodes.
  virtual void CopyDefaultVarOutline() = 0;
  // aSource's outline and metrics; a null source clears the outline.
  virtual void CopyVarOutline(IVarGlyphLayer* aSource) = 0;
  virtual void ClearVarOutline() = 0;
  virtual void AssignVarMetrics(const IVarGlyphLayer& aSource) = 0;
  // The points moved in place: boxes and element lists follow.
  virtual void VarOutlineMoved() = 0;
  // Marks the layer as being interpolated (its change handling then leaves
  // the glyph's interpolators alone), or no longer.
  virtual void SetVarInterpolating(bool aInterpolating) = 0;

  // Adds aScalar times the header's deltas to the points, the components
  // (offsets, matrices, smart coordinates) and the metrics.
  virtual void AddScaledDeltas(const TTupleVariationHeader& aHeader, double aScalar) = 0;
  // Grows the horizontal offset, advance width, vertical offset and
  // advance height.
  virtual void AddMetricDeltas(double aHorOffset, double aAdvanceWidth, double aVerOffset,
                               double aAdvanceHeight) = 0;
  // This layer minus aRebuilt into the header: point by point, component by
  // component (offsets; matrices and smart coordinates into the header's
  // lists), then the four phantom entries. Same structure required.
  virtual void AppendDeltasAgainst(TTupleVariationHeader& aHeader, const IVarGlyphLayer& aRebuilt) const = 0;
  // The same number of paths and components, path by path the same number
  // of points.
  virtual bool SameVarStructure(const IVarGlyphLayer& aOther) const = 0;
  virtual int32_t VarAdvanceWidth() const = 0;
  // The contours' points and the number of components.
  virtual void ReadReferenceOutline(TTupleReferenceOutline& aReference) const = 0;
};

class IVarGlyphLayers : public TObjectEx {
 public:
  // The glyph's default master layer; null without one.
  virtual IVarGlyphLayer* VarDefaultLayer() const = 0;
  // The master of the default master layer; null without one.
  virtual TFontMaster* VarDefaultMaster() const = 0;
  // The masters of the master layers not ignored whose master is enabled.
  virtual void CollectVarMasters(TFontMasterReferenceList& aMasters) const = 0;
  // The master layer at aLayer, or of aMaster, null when there is none.
  virtual IVarGlyphLayer* VarLayerAt(const TBaseLayer* aLayer) const = 0;
  virtual IVarGlyphLayer* VarLayerOfMaster(const TFontMaster* aMaster) const = 0;
  // A new master layer of aMaster, owned by the list.
  virtual IVarGlyphLayer* AddVarMasterLayer(TFontMaster* aMaster) = 0;
  // A new layer of this glyph at aTuple, not in the list; the caller owns it.
  virtual std::unique_ptr<IVarGlyphLayer> NewVarLayer(const TVarTuple& aTuple) = 0;
  // The glyph; null for a list of no glyph.
  virtual IVariationGlyph* VarGlyph() const = 0;
  // The list's outline interpolator, made and prepared when missing.
  virtual TObjectEx* ForcedVarInterpolator() = 0;
};

}  // namespace qm
