#pragma once
// Interpolators turn values kept at masters into variation headers and back
// into a value at any location. The base fixes the order of preparation:
// collect the masters, visit them from the nearest to the default master to
// the farthest, find each one's region among the others, add its header
// (what it adds to the nearer masters there), merge headers that add nothing
// new. Masters at the same distance keep their collected order.
//
// The font-metric interpolators carry the 38 font-wide metrics and the
// extended metrics of the primary masters.
#include <memory>
#include <vector>

#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"
#include "variations/variations.metricsheaders.h"
#include "variations/variations.tuples.h"

namespace qm {

class TVariationAxes;

class TGlyphLayerInterpolatorBase : public TObjectEx {
  QM_CLASS_LOG_TAG(Interpolator)

 public:
  explicit TGlyphLayerInterpolatorBase(const TVariationAxes* aVariationAxes);
  TGlyphLayerInterpolatorBase(const TGlyphLayerInterpolatorBase&) = delete;
  TGlyphLayerInterpolatorBase& operator=(const TGlyphLayerInterpolatorBase&) = delete;

  const TVariationAxes* VariationAxes() const { return fVariationAxes; }
  const TFontMasterReferenceList& Masters() const { return fMasters; }

  // Collects the masters, adds their headers and merges them; once, right
  // after construction.
  void Prepare();
  // The master's region among the collected masters (the caller owns it);
  // null for a null master or one without a region.
  std::unique_ptr<TVariationRegion> MasterRegion(const TFontMaster* aMaster) const;
  // How much the master contributes at aTuple, without extrapolation.
  double MasterRegionScalar(const TFontMaster* aMaster, const TVarTuple* aTuple) const;

 protected:
  virtual TFontMaster* GetDefaultMaster() const = 0;
  virtual void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) = 0;
  virtual void CollectMasters() = 0;
  virtual void CombineHeaders() {}

  void AddMasterHeaders();
  bool FindMasterSE(const TFontMaster& aMaster, TVarTuple& aStartTuple, TVarTuple& aEndTuple) const;

  const TVariationAxes* fVariationAxes;  // not owned
  TFontMasterReferenceList fMasters;
};

class TFontMetricsInterpolator : public TGlyphLayerInterpolatorBase {
 public:
  TFontMetricsInterpolator(const TVariationAxes* aVariationAxes, TFontMasters& aMasters);

  const TFontMetricsHeaders& Headers() const { return fFontMetricsHeaders; }
  // The metrics at the instance's location, extrapolation allowed.
  void Generate(TVariationMetrics& aInstance) const { fFontMetricsHeaders.InterpolateFromDeltas(aInstance, true); }
  // Some metric varies.
  bool HasVariableMetrics() const { return !fFontMetricsHeaders.Useless(); }

 protected:
  TFontMaster* GetDefaultMaster() const override { return fFontMasters.DefaultMaster(); }
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  void CollectMasters() override;
  void CombineHeaders() override { fFontMetricsHeaders.DoCombineEx(); }

 private:
  TFontMasters& fFontMasters;  // not owned
  TFontMetricsHeaders fFontMetricsHeaders;
};

class TFontMetricsExInterpolator : public TGlyphLayerInterpolatorBase {
 public:
  TFontMetricsExInterpolator(const TVariationAxes* aVariationAxes, TFontMasters& aMasters);

  const TFontMetricsExHeaders& Headers() const { return fFontMetricsExHeaders; }
  void Generate(TMetricsExtended& aInstance) const { fFontMetricsExHeaders.InterpolateFromDeltas(aInstance, true); }

 protected:
  TFontMaster* GetDefaultMaster() const override { return fFontMasters.DefaultMaster(); }
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  void CollectMasters() override;
  void CombineHeaders() override { fFontMetricsExHeaders.DoCombineEx(); }

 private:
  TFontMasters& fFontMasters;  // not owned
  TFontMetricsExHeaders fFontMetricsExHeaders;
};

// The masters' metric interpolators, both built and prepared when either is
// missing; an object of another class in the slot raises EInvalidCast.
TFontMetricsInterpolator* MetricsInterpolatorOf(TFontMasters& aMasters);
TFontMetricsExInterpolator* MetricsExInterpolatorOf(TFontMasters& aMasters);

}  // namespace qm
