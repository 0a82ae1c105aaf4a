#pragma once
// The interpolators of a glyph's master layers: the outline interpolator,
// which turns the differences between the master layers into tuple
// variation headers and fills any interpolated layer from them, and the
// advance-width interpolator, which does the same for the advance width
// alone (for the horizontal metrics variations).
//
// Masters count when their layer is a master layer that is not ignored and
// the master is enabled; the default master is that of the glyph's default
// master layer.
#include <cstdint>
#include <memory>

#include "variations/variations.headerlists.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

class IVarGlyphLayer;
class IVarGlyphLayers;
class TFontCore;
class TGlyphCore;

class TGlyphLayerInterpolatorEx : public TGlyphLayerInterpolatorBase {
 public:
  TGlyphLayerInterpolatorEx(const TVariationAxes* aVariationAxes, IVarGlyphLayers* aLayers);

  IVarGlyphLayers* Layers() const { return fLayers; }

 protected:
  TFontMaster* GetDefaultMaster() const override;
  void CollectMasters() override;

  IVarGlyphLayers* fLayers;  // not owned
};

class TGlyphLayerInterpolatorGen : public TGlyphLayerInterpolatorEx {
 public:
  using TGlyphLayerInterpolatorEx::TGlyphLayerInterpolatorEx;

  // Writes the interpolated outline and metrics into the layer.
  virtual void InterpolateLayer(IVarGlyphLayer& aLayer) = 0;
  // InterpolateLayer with the layer marked lsInterpolating meanwhile (its
  // change handling then leaves the glyph's interpolators alone).
  void Generate(IVarGlyphLayer& aInstance);
};

class TGlyphLayerInterpolator : public TGlyphLayerInterpolatorGen {
 public:
  TGlyphLayerInterpolator(const TVariationAxes* aVariationAxes, IVarGlyphLayers* aLayers);

  const TTupleVariationHeaders& Headers() const { return fTupleVariationHeaders; }
  TTupleVariationHeaders& Headers() { return fTupleVariationHeaders; }
  // Rebuilds the layer at its location, extrapolation allowed.
  void InterpolateLayer(IVarGlyphLayer& aLayer) override;

 protected:
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  void CombineHeaders() override { fTupleVariationHeaders.DoCombineEx(); }
  // The master layer's deltas against aInterpolated, rebuilt at its location.
  void AddDeltaHeader(IVarGlyphLayer& aInterpolated, IVarGlyphLayer& aMaster, const TVarTuple& aStartTuple,
                      const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple);
  // A header without deltas that makes every location it reaches fail.
  void AddIncompatibleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple);

 private:
  TTupleVariationHeaders fTupleVariationHeaders;
};

// A region with one advance-width delta; useless when the delta is 0.
class TTupleVariationHeaderAdvanceWidth : public TVarBaseHeader {
 public:
  using TVarBaseHeader::TVarBaseHeader;

  int32_t fDeltaAdvanceWidth = 0;
  bool Useless() const override { return fDeltaAdvanceWidth == 0; }
  // Grows the layer's advance width by the scaled delta.
  void Apply(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const;
};

class TTupleVariationHeadersAdvanceWidth : public TObjectVarHeaderList<TTupleVariationHeaderAdvanceWidth> {
 public:
  explicit TTupleVariationHeadersAdvanceWidth(IVarGlyphLayers* aLayers);

  // The layer's outline cleared, the default master layer's metrics, then
  // every header in order.
  void InterpolateFromDeltas(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const;
  double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const override;

 private:
  IVarGlyphLayers* fLayers;  // not owned
};

class TGlyphLayerInterpolatorAdvanceWidth : public TGlyphLayerInterpolatorEx {
 public:
  TGlyphLayerInterpolatorAdvanceWidth(const TVariationAxes* aVariationAxes, IVarGlyphLayers* aLayers);

  const TTupleVariationHeadersAdvanceWidth& Headers() const { return fTupleVariationHeaders; }

 protected:
  void AddMasterHeader(TFontMaster& aMaster, const TVarTuple& aStartTuple, const TVarTuple& aEndTuple) override;
  void CombineHeaders() override { fTupleVariationHeaders.DoCombineEx(); }
  void AddDeltaHeader(IVarGlyphLayer& aInterpolated, IVarGlyphLayer& aMaster, const TVarTuple& aStartTuple,
                      const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple);

 private:
  TTupleVariationHeadersAdvanceWidth fTupleVariationHeaders;
};

// The deltas of an outline header: aTarget minus aRebuilt, point by point,
// component by component (offsets; matrices and smart coordinates into the
// header's lists), then the four phantom entries. The two outlines must
// have the same structure.
void FillOutlineDeltas(TTupleVariationHeader& aHeader, const IVarGlyphLayer& aRebuilt,
                       const IVarGlyphLayer& aTarget);
// The same number of paths and components, path by path the same number of points.
bool SameOutlineStructure(const IVarGlyphLayer& aA, const IVarGlyphLayer& aB);

// The glyph of a layer (through its layer list) and that glyph's font; the
// owners must be set.
TGlyphCore* GlyphOfLayer(const IVarGlyphLayer& aLayer);
TFontCore* FontOfLayer(const IVarGlyphLayer& aLayer);
// The list's glyph; null stays null.
TGlyphCore* GlyphOfLayers(const IVarGlyphLayers& aLayers);
// The list's outline interpolator, built and prepared on first use; an
// object of another class in the slot raises EInvalidCast.
TGlyphLayerInterpolator* LayerInterpolatorOf(IVarGlyphLayers& aLayers);

}  // namespace qm
