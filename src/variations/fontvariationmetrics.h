#pragma once
// Metrics sets tied to a master or to an interpolated design-space
// location, so the variation model can ask any set for its place.
#include <memory>

#include "variations/variations.layers.h"

namespace qm {

class TFontMaster;
class TFontMasters;

class TVariationMetricsPrimary : public TVariationMetrics {
 public:
  explicit TVariationMetricsPrimary(const TFontMaster* aMaster) : fMaster(aMaster) {}
  // The master's location; an empty tuple without a master.
  const TVarTuple& GetTuple() const override;
  TLayerType GetLayerType() const override { return TLayerType::ltPrimaryMaster; }

  const TFontMaster* fMaster;  // not owned
};

class TVariationMetricsInterpolated : public TVariationMetrics {
 public:
  explicit TVariationMetricsInterpolated(const TVarTuple& aTuple) { fTuple.Assign(aTuple); }
  const TVarTuple& GetTuple() const override { return fTuple; }
  TLayerType GetLayerType() const override { return TLayerType::ltInterpolated; }

  TVarTuple fTuple;  // an own copy

 protected:
  TVarTuple* OwnTuple() override { return &fTuple; }
};

class TVariationMetricsExPrimary : public TMetricsExtended {
 public:
  explicit TVariationMetricsExPrimary(const TFontMaster* aMaster) : fMaster(aMaster) {}
  const TVarTuple& GetTuple() const override;
  TLayerType GetLayerType() const override { return TLayerType::ltPrimaryMaster; }

  const TFontMaster* fMaster;  // not owned
};

class TVariationMetricsExInterpolated : public TMetricsExtended {
 public:
  explicit TVariationMetricsExInterpolated(const TVarTuple& aTuple) { fTuple.Assign(aTuple); }
  const TVarTuple& GetTuple() const override { return fTuple; }
  TLayerType GetLayerType() const override { return TLayerType::ltInterpolated; }

  TVarTuple fTuple;  // an own copy

 protected:
  TVarTuple* OwnTuple() override { return &fTuple; }
};

// The metrics of any layer: a primary master's own (referenced), or
// interpolated ones at a copy of the layer's tuple (owned).
class TMetricsInstance : public TObjectEx {
 public:
  TMetricsInstance(TFontMasters& aFontMasters, const TBaseLayer& aLayer);

  bool OwnsLayer() const { return fOwned != nullptr; }
  TVariationMetrics& Metrics() const { return *fMetrics; }
  TMetricsExtended& MetricsEx() const { return *fMetricsEx; }

 private:
  std::unique_ptr<TVariationMetricsInterpolated> fOwned;
  std::unique_ptr<TVariationMetricsExInterpolated> fOwnedEx;
  TVariationMetrics* fMetrics = nullptr;
  TMetricsExtended* fMetricsEx = nullptr;
};

}  // namespace qm
