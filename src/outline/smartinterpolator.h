#pragma once
// The interpolator of a smart component: a glyph whose shape varies along
// its own smart axes. It builds outline's smart layers from the variation
// model's headers, so it lives with the layers. The smart layers of one master (each at a location of
// the smart axes, normalised to -1 ... 1) become tuple variation headers
// over those axes against the master's layer, the default shape; any smart
// location then gives a new smart layer with the interpolated outline,
// metrics and anchors.
//
// Anchors: one default anchor per anchor set of the glyph, then one per set
// that only smart layers carry; each smart layer with anchors of its own
// adds an anchor header.
//
// Nothing inside follows later changes of the layers: the owner discards
// the interpolator (or calls Invalidate) and builds a new one. The glyph's
// layer list caches one per master through the maker that
// InstallSmartComponentInterpolators installs.
#include <memory>
#include <vector>

#include "fontdata/fontdata.tuples.h"
#include "foundation/utils.exceptions.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.composites.h"

namespace qm {

class TAnchorVariationHeadersEx;
class TFontMaster;
class TGlyphAnchors;
class TSmartAxes;
class TTupleVariationHeaders;
class TVarAnchorLayerMaster;
class TVarAnchorLayerPrimary;
class TVarAnchorSet;
class TVarCoordinates;
class TVariationAxes;

class TSmartComponentInterpolator : public TObjectEx, public ISmartComponentInterpolator {
  QM_CLASS_LOG_TAG(SmartInterpolator)

 public:
  // aGlyphAnchors may be null (no anchors are interpolated); aMaster null
  // stands for the default master.
  TSmartComponentInterpolator(const TSmartAxes* aSmartAxes, TGlyphLayers* aLayers, TGlyphAnchors* aGlyphAnchors,
                              TFontMaster* aMaster);
  ~TSmartComponentInterpolator() override;
  TSmartComponentInterpolator(const TSmartComponentInterpolator&) = delete;
  TSmartComponentInterpolator& operator=(const TSmartComponentInterpolator&) = delete;

  // Builds the headers; again from scratch when called again.
  void Prepare();
  // Back to the state before Prepare.
  void Invalidate();
  bool Prepared() const { return fPrepared; }

  TFontMaster* Master() const { return fMaster; }
  // The master layer that gives the default shape; null without one.
  TGlyphLayerNew* DefaultLayer() const override { return fDefaultLayer; }
  // The smart layers used, nearest to the default first.
  const std::vector<TGlyphLayerSmart*>& SmartLayers() const { return fSmartLayers; }
  // Null before Prepare.
  const TTupleVariationHeaders* Headers() const { return fTupleVariationHeaders.get(); }
  const TAnchorVariationHeadersEx* AnchorHeaders() const { return fAnchorVariationHeaders.get(); }
  const TVarAnchorLayerPrimary* DefaultAnchorLayer() const { return fDefaultAnchorLayer.get(); }
  // Anchor sets only smart layers carry, after the glyph's own.
  const std::vector<TVarAnchorSet*>& ExtraAnchorSets() const { return fExtraAnchorSets; }

  // A new smart layer (the caller owns it) with the outline, metrics and
  // anchors at the smart coordinates, extrapolating beyond the layers;
  // prepares first when needed. Without a default layer it is empty.
  std::unique_ptr<TGlyphLayerSmart> GenerateInstance(const TVarCoordinates& aSmartCoordinates) override;

 protected:
  TGlyphLayerNew* MasterLayer() const;
  // The region of a header peaking at aTuple among the default and the
  // smart layers' locations, ordered per axis; false at the default or
  // when no pair brackets it.
  bool FindSE(const TVarTuple& aTuple, TVarTuple& aStartTuple, TVarTuple& aEndTuple) const;
  // The smart layer's deltas against aInterpolated, rebuilt at its
  // location; nothing when their structures differ or nothing changes.
  void AddDeltaHeader(const TBaseGlyphLayer& aInterpolated, const TGlyphLayerSmart& aSmart,
                      const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple);
  void AddAnchorDeltaHeader(const TVarAnchorLayerMaster& aInterpolated, const TVarAnchorLayerMaster& aPeak,
                            const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple);
  // The default layer's outline and metrics, then every header at the
  // layer's location; false (outline cleared, default metrics) when a
  // header cannot apply.
  bool InterpolateLayer(TBaseGlyphLayer& aLayer, bool aAllowExtrapolation) const;
  void PrepareAnchors();
  // The rebuilt anchors into the smart layer's own anchor sets, in the
  // order of the default anchor layer.
  void StoreAnchors(const TVarAnchorLayerMaster& aInterpolated, TGlyphLayerSmart& aSmart) const;

 private:
  // The layer's location on the smart axes, one value per axis.
  TVarTuple SmartTupleOf(const TGlyphLayerSmart& aLayer) const;
  // The glyph's own anchor sets in order, then the extra ones.
  std::vector<TVarAnchorSet*> AnchorSetsInOrder() const;

  const TSmartAxes* fSmartAxes;  // not owned
  TGlyphLayers* fLayers;         // not owned
  TGlyphAnchors* fGlyphAnchors;  // not owned, may be null
  TFontMaster* fMaster;          // not owned, null: the default master
  bool fPrepared = false;
  TGlyphLayerNew* fDefaultLayer = nullptr;  // not owned
  std::vector<TGlyphLayerSmart*> fSmartLayers;  // not owned
  std::unique_ptr<TTupleVariationHeaders> fTupleVariationHeaders;
  std::unique_ptr<TAnchorVariationHeadersEx> fAnchorVariationHeaders;
  std::unique_ptr<TVarAnchorLayerPrimary> fDefaultAnchorLayer;
  std::vector<TVarAnchorSet*> fGlyphAnchorSets;  // not owned
  std::vector<TVarAnchorSet*> fExtraAnchorSets;  // not owned
  std::unique_ptr<TVariationAxes> fVariationAxes;
  std::unique_ptr<TVarTuple> fDefaultTuple;
  std::vector<TVarTuple> fSearchTuples;  // the default, then every smart layer's location
};

// Makes the layer lists' smart-component instances interpolate: each glyph
// gets, per master, an interpolator of its smart axes, its layers and the
// font's glyph anchors, prepared at once. The program start calls it.
void InstallSmartComponentInterpolators();

}  // namespace qm
