#pragma once
// The layout model's per-master values as their interpolators see them: one
// master's GPOS value record and one master's anchors of a class, and the
// lists that hold one of them per master. Both sit above the variation
// model: the layout's TGPOSValueLayerMaster implements IVarValueLayer and the
// outline's TVarAnchorLayerMaster implements IVarAnchorLayer, each in place of
// its TObjectEx base (no second vtable pointer). The lists themselves carry
// no vtable (every kerning pair holds two in place), so their folders hand
// the interpolators a small view of a list (IVarValueLayers, IVarAnchorLayers).
// One call per layer, never per anchor.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasterReferenceList;

class IVarValueLayer : public TObjectEx {
 public:
  // X placement, Y placement, X advance, Y advance.
  using TAdjustments = std::array<int16_t, 4>;

  // The layer's place in the design space; null when it has none.
  virtual const TBaseLayer* VarBaseLayer() const = 0;
  virtual TAdjustments VarAdjustments() const = 0;
  // The record becomes these four adjustments (and counts as edited).
  virtual void SetVarAdjustments(const TAdjustments& aAdjustments) = 0;
};

// One anchor of an anchor layer: valid when present and not NULL.
struct TVarAnchorPosition {
  bool Valid = false;
  int32_t X = 0;
  int32_t Y = 0;
};

class IVarAnchorLayer : public TObjectEx {
 public:
  virtual const TBaseLayer* VarBaseLayer() const = 0;
  virtual int32_t VarAnchorCount() const = 0;
  virtual void ReadVarAnchors(std::vector<TVarAnchorPosition>& aAnchors) const = 0;
  // The anchors of aSource, copied.
  virtual void AssignVarAnchors(const IVarAnchorLayer& aSource) = 0;
  // Anchor i moved by aMoves[i], for the anchors both have.
  virtual void MoveVarAnchors(const TCoordinatePointList& aMoves) = 0;
};

// A list of one value (or anchor) layer per master, as an interpolator walks it.
template <class TLayer>
class IVarMasterLayers {
 public:
  virtual ~IVarMasterLayers() = default;
  // The default master's layer; null without one.
  virtual const TLayer* VarDefaultLayer() const = 0;
  virtual TFontMaster* VarDefaultMaster() const = 0;
  // The masters of the layers that take part: not ignored, of an enabled
  // master (anchor layers: with some anchor not NULL).
  virtual void CollectVarMasters(TFontMasterReferenceList& aMasters) const = 0;
  // The layer at aLayer; null without one.
  virtual const TLayer* VarLayerAt(const TBaseLayer* aLayer) const = 0;
  // A new layer at aTuple, owned by the caller.
  virtual std::unique_ptr<TLayer> NewVarLayer(const TVarTuple& aTuple) const = 0;
};

using IVarValueLayers = IVarMasterLayers<IVarValueLayer>;
using IVarAnchorLayers = IVarMasterLayers<IVarAnchorLayer>;

}  // namespace qm
