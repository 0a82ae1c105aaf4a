#pragma once
// A glyph's anchors of one anchor class on every master: one anchor list per
// master, kept in step with the font's masters, with the project and
// universal stream forms, the per-component operations of ligatures and the
// operations that fill missing masters by interpolation.
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.inlinefirst.h"
#include "foundation/utils.exceptions.h"
#include "outline/otlf.common.anchors.h"
#include "variations/variations.layoutlayers.h"

namespace qm {

class TAnchorLayerInterpolator;
class TAnchorsOwner;
class TBaseLayer;
class TFontMaster;
class TFontMasterReferenceList;
class TFontMasters;
class TLayerInterpolated;
class TVarAnchorLayerInstance;
class TVarTuple;

class TVarAnchorLayerMaster : public IVarAnchorLayer {
  QM_OBJECTEX(TVarAnchorLayerMaster, Exception)

 public:
  TVarAnchorLayerMaster() = default;
  TOTGPOSAnchorList& Anchors() { return fAnchors; }
  const TOTGPOSAnchorList& Anchors() const { return fAnchors; }
  virtual const TBaseLayer* BaseLayer() const = 0;

  // IVarAnchorLayer (otlf.gpos.anchors.variations.cpp)
  const TBaseLayer* VarBaseLayer() const override { return BaseLayer(); }
  int32_t VarAnchorCount() const override { return fAnchors.Count(); }
  void ReadVarAnchors(std::vector<TVarAnchorPosition>& aAnchors) const override;
  void AssignVarAnchors(const IVarAnchorLayer& aSource) override;
  void MoveVarAnchors(const TCoordinatePointList& aMoves) override;

  // Int32 count; per anchor a byte (1: present and not NULL) and, after a 1,
  // X and Y as Int32 font units. Loading scales (rounded halves to even),
  // forces the anchors it names and leaves the others as they were.
  void SaveToUniversalStream(TStream& aStream) const;
  void LoadFromUniversalStream(TStream& aStream, double aScale);

 private:
  TOTGPOSAnchorList fAnchors;
};

class TVarAnchorLayerPrimary : public TVarAnchorLayerMaster {
 public:
  explicit TVarAnchorLayerPrimary(TFontMaster* aMaster) : Master(aMaster) {}
  const TBaseLayer* BaseLayer() const override;

  TFontMaster* Master;  // not owned
  bool Ignore = false;
};

class TVarAnchorLayerIntermediate : public TVarAnchorLayerMaster {
 public:
  explicit TVarAnchorLayerIntermediate(const TVarTuple& aTuple);
  ~TVarAnchorLayerIntermediate() override;
  const TBaseLayer* BaseLayer() const override;

 private:
  std::unique_ptr<TLayerInterpolated> fLayer;
};

class TVarAnchorLayerInterpolated : public TVarAnchorLayerIntermediate {
 public:
  using TVarAnchorLayerIntermediate::TVarAnchorLayerIntermediate;
};

// No virtual table: every anchor set holds one in place.
class TVarAnchorLayers {
 public:
  explicit TVarAnchorLayers(const TAnchorsOwner* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  int32_t Count() const { return int32_t(fItems.size()); }
  TVarAnchorLayerPrimary* Items(int32_t aIndex) const;

  // Masters matched by their position in the master list.
  void Assign(const TVarAnchorLayers& aSource);
  // The first anchor of every source master becomes component aComponentIndex
  // (the set is emptied first for component 0).
  void AssignToComponent(const TVarAnchorLayers& aSource, int32_t aComponentIndex);
  // Int32 count; per layer the master's index and the anchor list.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromStreamQM14(TStream& aStream);
  void SetEmpty() { fItems.Clear(); }
  // Each layer's master once, appended to aMasters.
  void CollectMasters(TFontMasterReferenceList& aMasters) const;
  void LockAnchors(bool aLock);
  void RemoveInheritedAnchors();
  void ReferenceAnchor(int32_t aComponentIndex);
  void ClearReferences();
  void ClearInternalFlags();
  // Drops NULL anchors at the end of every layer, then empty layers.
  void Compact();
  void DeleteVarLayers();
  void DeleteMaster(const TFontMaster* aFontMaster);
  // Equal anchor lists layer by layer; masters are not compared.
  bool SameEx(const TVarAnchorLayers& aOther) const;
  // This single-component set equals component aComponentIndex of aOther on
  // every master either of them has.
  bool MatchesComponent(const TVarAnchorLayers& aOther, int32_t aComponentIndex) const;
  // The master's layer, appended without anchors when missing.
  TVarAnchorLayerPrimary* ForceMaster(TFontMaster* aMaster);
  // A layer for aMaster when it has none, interpolated from the others.
  void ForceDefault(TFontMaster* aMaster);
  // An interpolated layer for every font master without one, in master order.
  void ForceIntersections();
  // The master's anchors recomputed from the other layers (its own layer
  // takes no part), or a new interpolated layer when it has none.
  TVarAnchorLayerPrimary* Reinterpolate(TFontMaster* aMaster);
  TVarAnchorLayerPrimary* FindByLayer(const TBaseLayer* aLayer) const;
  // The anchors at aLayer (null: the default master): the layer of an
  // enabled master that holds a valid anchor, else anchors interpolated from
  // the masters over the feature set's axes (none: no anchors). The caller
  // owns the instance.
  std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEx(const TBaseLayer* aLayer);
  bool ContainsAnchor(int32_t aComponentIndex) const;
  bool IsNull() const { return fItems.empty(); }
  int32_t MaxComponents() const;
  // All valid anchors at the index share one X (Y); aValue takes the first.
  bool SameX(int32_t aComponentIndex, int32_t& aValue) const;
  bool SameY(int32_t aComponentIndex, int32_t& aValue) const;
  TVarAnchorLayerPrimary* DefaultMaster() const;
  TDeleteRange ContainsMasterMarkedForDeletion() const;

 private:
  TFontMasters* Masters() const;
  TVarAnchorLayerPrimary* FindByMasterIndex(int32_t aIndex) const;
  // Raises the list's index error for a position outside the master list.
  TVarAnchorLayerPrimary* ForceMasterIndex(int32_t aIndex);
  bool SameCoordinate(int32_t aComponentIndex, int32_t& aValue, bool aX) const;
  // A new layer for aMaster filled by aInterpolator, or empty without one;
  // not yet in the list.
  TVarAnchorLayerPrimary NewInterpolatedLayer(TFontMaster* aMaster, const TAnchorLayerInterpolator* aInterpolator) const;

  const TAnchorsOwner* fFeatureSet;  // the feature set, not owned
  // One layer per master, the first in place (most fonts have one master).
  // The const queries hand out layers for editing.
  mutable TInlineFirstList<TVarAnchorLayerPrimary> fItems;
};
static_assert(sizeof(TVarAnchorLayers) <= 112, "a set's layers fit in 112 bytes");

}  // namespace qm
