#pragma once
// Interpolators of the layout model's per-master values: a GPOS value record
// (four adjustments) and a glyph's anchors of one class. Both follow the
// preparation order of every interpolator; their owners make one for a
// single operation and free it afterwards.
//
// They read and write the layers through variations.layoutlayers.h. What
// takes the layers' own types is defined with those types: the value
// interpolator's constructor over a list, the value-format lookup and the
// deltas of two value records in layout/otlf.gpos.interpolation.cpp, the
// anchor interpolator's constructor over a list in
// outline/otlf.gpos.anchors.variations.cpp.
#include <cstdint>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "variations/variations.headerlists.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.layoutlayers.h"

namespace qm {

class TGPOSValueLayers;
class TOTGPOSValue;
class TVarAnchorLayers;
enum class TValueFormat : uint8_t;

// X placement, Y placement, X advance, Y advance.
class TGPOSValueHeader : public TVarIntegerHeader {
 public:
  using TVarIntegerHeader::TVarIntegerHeader;
  // The delta a variation device bit stands for; 0 for any other bit.
  int32_t GetSingleValue(TValueFormat aValueFormat) const;
  // The master's value minus the rebuilt one.
  void BuildDeltas(const IVarValueLayer::TAdjustments& aMaster, const IVarValueLayer::TAdjustments& aInterpolated);
  void BuildDeltas(const TOTGPOSValue& aMaster, const TOTGPOSValue& aInterpolated);
};

class TGPOSValueHeaders : public TObjectVarIntegerHeaderList<TGPOSValueHeader> {
 public:
  explicit TGPOSValueHeaders(const IVarValueLayer* aDefault) : TObjectVarIntegerHeaderList(aDefault) {}
  const IVarValueLayer* DefaultLayer() const { return static_cast<const IVarValueLayer*>(fDefault); }
  // The default value plus the rounded sums at the target's location; a sum
  // beyond the 16-bit range stops at its end.
  void InterpolateFromDeltas(IVarValueLayer& aTarget, bool aAllowExtrapolation) const;
};

// One (dx, dy) per anchor index of the default anchor layer.
class TAnchorVariationHeaderEx : public TVarBaseHeader {
 public:
  using TVarBaseHeader::TVarBaseHeader;

  TCoordinatePointList fDeltas;
  // (0, 0) for an index without a delta.
  TCoordinatePoint GetSingleDelta(int32_t aComponentIndex) const;
  // Per anchor of the rebuilt layer: master minus rebuilt where both are
  // valid anchors, else (0, 0).
  void BuildDeltas(const IVarAnchorLayer& aMaster, const IVarAnchorLayer& aInterpolated);
  // Every delta below 0.5 in both coordinates.
  bool Useless() const override;
};

class TAnchorVariationHeadersEx : public TObjectVarHeaderList<TAnchorVariationHeaderEx> {
 public:
  explicit TAnchorVariationHeadersEx(const IVarAnchorLayer* aDefault) : TObjectVarHeaderList(aDefault) {}
  const IVarAnchorLayer* DefaultLayer() const { return static_cast<const IVarAnchorLayer*>(fDefault); }
  // The larger of the x and y differences over the anchors.
  double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const override;
  // The default anchors moved by the sums at the target's location; without
  // a default layer the target keeps its anchors.
  void InterpolateFromDeltas(IVarAnchorLayer& aTarget, bool aAllowExtrapolation) const;
};

class TGPOSValueInterpolator : public TGlyphLayerInterpolatorBase {
 public:
  // Over the layout's list (through a view of it), or over any view.
  TGPOSValueInterpolator(const TVariationAxes* aVariationAxes, const TGPOSValueLayers& aLayers);
  TGPOSValueInterpolator(const TVariationAxes* aVariationAxes, std::unique_ptr<IVarValueLayers> aLayers);
  ~TGPOSValueInterpolator() override;

  const TGPOSValueHeaders& Headers() const { return fGPOSValueHeaders; }
  // The value at the instance's location, extrapolation allowed.
  void Generate(IVarValueLayer& aInstance) const { fGPOSValueHeaders.InterpolateFromDeltas(aInstance, true); }

 protected:
  TFontMaster* GetDefaultMaster() const override;
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  // Layers not ignored whose master is enabled.
  void CollectMasters() override;
  void CombineHeaders() override { fGPOSValueHeaders.DoCombineEx(); }

 private:
  std::unique_ptr<IVarValueLayers> fLayers;
  TGPOSValueHeaders fGPOSValueHeaders;
};

class TAnchorLayerInterpolator : public TGlyphLayerInterpolatorBase {
 public:
  TAnchorLayerInterpolator(const TVariationAxes* aVariationAxes, const TVarAnchorLayers& aLayers);
  TAnchorLayerInterpolator(const TVariationAxes* aVariationAxes, std::unique_ptr<IVarAnchorLayers> aLayers);
  ~TAnchorLayerInterpolator() override;

  const TAnchorVariationHeadersEx& Headers() const { return fAnchorVariationHeaders; }
  void Generate(IVarAnchorLayer& aInstance) const {
    fAnchorVariationHeaders.InterpolateFromDeltas(aInstance, true);
  }

 protected:
  TFontMaster* GetDefaultMaster() const override;
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  // Layers not ignored, of an enabled master, with some anchor not NULL.
  void CollectMasters() override;
  void CombineHeaders() override { fAnchorVariationHeaders.DoCombineEx(); }

 private:
  std::unique_ptr<IVarAnchorLayers> fLayers;
  TAnchorVariationHeadersEx fAnchorVariationHeaders;
};

}  // namespace qm
