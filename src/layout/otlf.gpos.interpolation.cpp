// The layout's per-master values as the variation model's interpolators
// read them: a view of the value layer list (which carries no vtable of its
// own) and the parts of the value interpolator that take the layout's own
// types.
#include <memory>
#include <vector>

#include "layout/otlf.gpos.values.h"
#include "variations/variations.layers.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Keeps a reference to the list and copies nothing. The interpolator built from it below takes
// over the view but not the layers, so aLayers has to outlive that interpolator.
class TValueLayersView final : public IVarValueLayers {
 public:
  explicit TValueLayersView(const TGPOSValueLayers& aLayers) : fLayers(aLayers) {}

  const IVarValueLayer* VarDefaultLayer() const override { return fLayers.DefaultMaster(); }
  TFontMaster* VarDefaultMaster() const override {
    const TGPOSValueLayerMasterPrimary* layer = fLayers.DefaultMaster();
    return layer ? layer->Master : nullptr;
  }
  // A layer counts when it is not ignored and has an enabled master. AddUnique keeps a master that
  // several layers share from entering twice.
  void CollectVarMasters(TFontMasterReferenceList& aMasters) const override {
    for (int32_t i = 0; i < fLayers.Count(); ++i) {
      const TGPOSValueLayerMasterPrimary* layer = fLayers.Items(i);
      if (!layer->Ignore && layer->Master && layer->Master->Enabled()) aMasters.AddUnique(layer->Master);
    }
  }
  const IVarValueLayer* VarLayerAt(const TBaseLayer* aLayer) const override { return fLayers.FindByLayer(aLayer); }
  std::unique_ptr<IVarValueLayer> NewVarLayer(const TVarTuple& aTuple) const override {
    return std::make_unique<TGPOSValueLayerInterpolated>(aTuple, fLayers.FeatureSet());
  }

 private:
  const TGPOSValueLayers& fLayers;
};

}  // namespace

// ---------------------------------------------------------------------------
// GPOS values

TGPOSValueInterpolator::TGPOSValueInterpolator(const TVariationAxes* aVariationAxes, const TGPOSValueLayers& aLayers)
    : TGPOSValueInterpolator(aVariationAxes, std::make_unique<TValueLayersView>(aLayers)) {}

// Turns a device bit of the value format into a position in fDeltas. The positions follow the
// order BuildDeltas passes the fields in, so vfYAdvDevice reads fDeltas[3]. Any other format
// answers 0.
int32_t TGPOSValueHeader::GetSingleValue(TValueFormat aValueFormat) const {
  int32_t index;
  switch (aValueFormat) {
    case TValueFormat::vfXPlaDevice: index = 0; break;
    case TValueFormat::vfYPlaDevice: index = 1; break;
    case TValueFormat::vfXAdvDevice: index = 2; break;
    case TValueFormat::vfYAdvDevice: index = 3; break;
    default: return 0;
  }
  // With fewer deltas than the index needs, the field counts as not varying.
  return index < fDeltas.Count() ? fDeltas[index] : 0;
}

// Both lists have to name the fields in the same order, since deltas are paired by position and
// GetSingleValue finds them again by that position.
void TGPOSValueHeader::BuildDeltas(const TOTGPOSValue& aMaster, const TOTGPOSValue& aInterpolated) {
  BuildDeltas({aMaster.XPlacement, aMaster.YPlacement, aMaster.XAdvance, aMaster.YAdvance},
              {aInterpolated.XPlacement, aInterpolated.YPlacement, aInterpolated.XAdvance, aInterpolated.YAdvance});
}

}  // namespace qm
