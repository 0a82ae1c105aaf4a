// A glyph's anchor layers as the variation model's anchor interpolator reads
// them: a view of the layer list (which carries no vtable of its own) and the
// anchor layer's reads and moves, one call per layer.
#include <memory>
#include <vector>

#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.layers.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Adapts a layer set to the interface the interpolator reads. It copies nothing, so each call sees
// the set as it is at that moment, including Ignore flags.
class TAnchorLayersView final : public IVarAnchorLayers {
 public:
  explicit TAnchorLayersView(const TVarAnchorLayers& aLayers) : fLayers(aLayers) {}

  const IVarAnchorLayer* VarDefaultLayer() const override { return fLayers.DefaultMaster(); }
  TFontMaster* VarDefaultMaster() const override {
    const TVarAnchorLayerPrimary* layer = fLayers.DefaultMaster();
    return layer ? layer->Master : nullptr;
  }
  // Only masters that can contribute are collected: not ignored, enabled, and with at least one
  // existing anchor. Reinterpolate relies on the first test to keep a master from feeding its own
  // result.
  void CollectVarMasters(TFontMasterReferenceList& aMasters) const override {
    for (int32_t i = 0; i < fLayers.Count(); ++i) {
      const TVarAnchorLayerPrimary* layer = fLayers.Items(i);
      if (!layer->Ignore && layer->Master && layer->Master->Enabled() && layer->Anchors().ContainsExistingAnchors())
        aMasters.AddUnique(layer->Master);
    }
  }
  const IVarAnchorLayer* VarLayerAt(const TBaseLayer* aLayer) const override { return fLayers.FindByLayer(aLayer); }
  std::unique_ptr<IVarAnchorLayer> NewVarLayer(const TVarTuple& aTuple) const override {
    return std::make_unique<TVarAnchorLayerInterpolated>(aTuple);
  }

 private:
  // Not owned; the set has to outlive the view, and so the interpolator that holds the view.
  const TVarAnchorLayers& fLayers;
};

}  // namespace

TAnchorLayerInterpolator::TAnchorLayerInterpolator(const TVariationAxes* aVariationAxes,
                                                   const TVarAnchorLayers& aLayers)
    : TAnchorLayerInterpolator(aVariationAxes, std::make_unique<TAnchorLayersView>(aLayers)) {}

// NULL anchors are kept as entries marked invalid, so that positions remain component indexes: a
// NULL anchor followed by one at 100, 200 gives two entries, and only the second is valid.
void TVarAnchorLayerMaster::ReadVarAnchors(std::vector<TVarAnchorPosition>& aAnchors) const {
  aAnchors.clear();
  aAnchors.reserve(size_t(fAnchors.Count()));
  for (int32_t i = 0; i < fAnchors.Count(); ++i) {
    const TOTGPOSAnchor* anchor = fAnchors.Item(i);
    aAnchors.push_back({TOTGPOSAnchor::IsValid(anchor), anchor->XCoord, anchor->YCoord});
  }
}

// Only the anchor layers implement IVarAnchorLayer.
void TVarAnchorLayerMaster::AssignVarAnchors(const IVarAnchorLayer& aSource) {
  fAnchors.Assign(static_cast<const TVarAnchorLayerMaster&>(aSource).Anchors());
}

// Moves are matched to anchors by index, and the shorter list ends the loop: three moves on two
// anchors use the first two. Locked anchors stay put, as Move itself checks the lock.
void TVarAnchorLayerMaster::MoveVarAnchors(const TCoordinatePointList& aMoves) {
  for (size_t i = 0; i < aMoves.size() && int32_t(i) < fAnchors.Count(); ++i)
    if (TOTGPOSAnchor* anchor = fAnchors.Item(int32_t(i))) anchor->Move(aMoves[i].X, aMoves[i].Y);
}

}  // namespace qm
