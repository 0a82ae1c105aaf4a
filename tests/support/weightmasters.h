#pragma once
// One weight axis from 100 to 900 with its default at 400 (normalised
// -1..1), its default master and masters added at the locations asked for,
// and a feature set over a document that reaches them: what the tests of
// GPOS value and anchor layers stand on.
#include <initializer_list>
#include <memory>
#include <utility>

#include "document/fontcontainer.h"
#include "layout/featureset.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

namespace qmtest {

class TWeightMasters {
 public:
  TWeightMasters() {
    qm::TVariationAxis* axis = axes.AddVariationAxis();
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    axes.RebuildIds();
    masters = std::make_unique<qm::TFontMasters>(axes);
    masters->AddDefault();
    set = std::make_unique<qm::TOpenTypeFeatureSet>(&font);
    set->SetVariationModel(masters.get(), &store);
  }
  ~TWeightMasters() { set.reset(); }
  TWeightMasters(const TWeightMasters&) = delete;
  TWeightMasters& operator=(const TWeightMasters&) = delete;

  qm::TFontMaster* Default() const { return masters->DefaultMaster(); }
  // A master at the normalised weight.
  qm::TFontMaster* Master(double aAt) {
    qm::TFontMaster* master = masters->AddMaster(qm::TVarTuple({aAt}));
    masters->RebuildIds();
    return master;
  }

  qm::TFontContainer font;
  qm::TVariationAxes axes;
  std::unique_ptr<qm::TFontMasters> masters;
  qm::TItemVariationStore store;
  std::unique_ptr<qm::TOpenTypeFeatureSet> set;
};

// The master's layer holds exactly these anchors, slot by slot.
inline void SetAnchors(qm::TVarAnchorLayers& aLayers, qm::TFontMaster* aMaster,
                       std::initializer_list<std::pair<int, int>> aPoints) {
  qm::TVarAnchorLayerPrimary* layer = aLayers.ForceMaster(aMaster);
  layer->Anchors().Clear();
  int32_t i = 0;
  for (auto [x, y] : aPoints) {
    qm::TOTGPOSAnchor* anchor = layer->Anchors().ForceAnchor(i++);
    anchor->XCoord = int16_t(x);
    anchor->YCoord = int16_t(y);
  }
}

}  // namespace qmtest
