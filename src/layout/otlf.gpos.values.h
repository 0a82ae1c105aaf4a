#pragma once
// The per-master value layers of a GPOS adjustment; the value record itself
// and the ValueFormat vocabulary are fontdata's.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.gposvalue.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.inlinefirst.h"
#include "foundation/utils.exceptions.h"
#include "layout/featureset.editserial.h"
#include "variations/variations.layoutlayers.h"

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasters;
class TLayerInterpolated;
class TOpenTypeFeatureSet;
class TVarTuple;

// The value of one adjustment on one design-space layer, in the feature set
// whose edit serial its edits move (nil: a layer in no set, which moves the
// serial of the items in none).
class TGPOSValueLayerMaster : public IVarValueLayer {
  QM_OBJECTEX(TGPOSValueLayerMaster, Exception)

 public:
  explicit TGPOSValueLayerMaster(const TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}
  // A value reached for writing counts as edited (the pair subtables keep
  // whether any second value is set).
  TOTGPOSValue& Value() {
    LayoutEdited(fFeatureSet);
    return fValue;
  }
  const TOTGPOSValue& Value() const { return fValue; }
  void Clear() {
    LayoutEdited(fFeatureSet);
    fValue.Clear();
  }
  const TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  virtual const TBaseLayer* BaseLayer() const = 0;

  // IVarValueLayer
  const TBaseLayer* VarBaseLayer() const override { return BaseLayer(); }
  TAdjustments VarAdjustments() const override {
    return {fValue.XPlacement, fValue.YPlacement, fValue.XAdvance, fValue.YAdvance};
  }
  void SetVarAdjustments(const TAdjustments& aAdjustments) override {
    TOTGPOSValue& value = Value();
    value.XPlacement = aAdjustments[0];
    value.YPlacement = aAdjustments[1];
    value.XAdvance = aAdjustments[2];
    value.YAdvance = aAdjustments[3];
  }

 private:
  const TOpenTypeFeatureSet* fFeatureSet;  // not owned
  TOTGPOSValue fValue;
};

// The value on a master; Ignore leaves it out as an interpolation source
// while its own value is recomputed.
class TGPOSValueLayerMasterPrimary : public TGPOSValueLayerMaster {
 public:
  TGPOSValueLayerMasterPrimary(TFontMaster* aMaster, const TOpenTypeFeatureSet* aFeatureSet)
      : TGPOSValueLayerMaster(aFeatureSet), Master(aMaster) {}
  void Assign(const TGPOSValueLayerMasterPrimary& aSource);
  const TBaseLayer* BaseLayer() const override;

  TFontMaster* Master;  // not owned
  bool Ignore = false;
};

// A value at a location of its own (interpolation results).
class TGPOSValueLayerIntermediate : public TGPOSValueLayerMaster {
 public:
  // aFeatureSet: the set whose values this layer is made from, if any.
  explicit TGPOSValueLayerIntermediate(const TVarTuple& aTuple, const TOpenTypeFeatureSet* aFeatureSet = nullptr);
  ~TGPOSValueLayerIntermediate() override;
  const TBaseLayer* BaseLayer() const override;

 private:
  std::unique_ptr<TLayerInterpolated> fLayer;
};

class TGPOSValueLayerInterpolated : public TGPOSValueLayerIntermediate {
 public:
  using TGPOSValueLayerIntermediate::TGPOSValueLayerIntermediate;
};

class TGPOSValueLayers;

// The value at any design-space layer: the layers' own value on an enabled
// master that has one, else one interpolated from them, owned here.
class TGPOSLayerInstance : public TObjectEx {
 public:
  TGPOSLayerInstance(TGPOSValueLayers& aLayers, const TBaseLayer* aLayer);
  ~TGPOSLayerInstance() override;
  TGPOSLayerInstance(const TGPOSLayerInstance&) = delete;
  TGPOSLayerInstance& operator=(const TGPOSLayerInstance&) = delete;

  TGPOSValueLayerMaster* Layer() const { return fLayer; }
  bool OwnsLayer() const { return fOwned != nullptr; }

 private:
  TGPOSValueLayerMaster* fLayer = nullptr;
  std::unique_ptr<TGPOSValueLayerMaster> fOwned;
};

// One adjustment per font master; the default master's value is the
// reference. Masters without a value get one interpolated from the others.
// No virtual table: every kerning pair holds two in place.
class TGPOSValueLayers {
 public:
  explicit TGPOSValueLayers(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  int32_t Count() const { return int32_t(fItems.size()); }
  TGPOSValueLayerMasterPrimary* Items(int32_t aIndex) const;
  void Delete(int32_t aIndex);
  void Clear() {
    LayoutEdited(FeatureSet());
    fItems.Clear();
  }

  // Int32 count, then per layer the master's index and the value.
  void SaveToStreamQM14(TStream& aStream) const;
  // Raises the list's index error for a master index the font lacks.
  void LoadFromStreamQM14(TStream& aStream);
  // The older form: one value for the default master.
  void LoadFromStreamQM13(TStream& aStream);
  // Masters matched by identity within one set, else by name (a single
  // master on both sides matches whatever its name).
  void Assign(const TGPOSValueLayers& aSource);
  void DeleteVarLayers();
  void DeleteMaster(const TFontMaster* aFontMaster);
  void LayersToDefault();
  // One zero value for the default master.
  void SetEmpty();
  // The default value's non-zero fields, and a device bit for every field
  // some master changes.
  TValueFormats GetValueFormats() const;
  bool Matches(const TGPOSValueLayers& aOther) const;
  void ClearValues();
  // The master's layer; a missing one is appended, with the value
  // interpolated from the present layers when aInterpolate is set and there
  // are any, else zero.
  TGPOSValueLayerMasterPrimary* ForceMaster(TFontMaster* aMaster, bool aInterpolate = false);
  // A layer for the master, interpolated, when it has none.
  void ForceDefault(TFontMaster* aMaster);
  // An interpolated layer for every master of the font without one, in
  // master order; the values all come from the layers there were before.
  void ForceIntersections();
  // The master's value recomputed from the other layers (the layer itself
  // left out as a source), or a new interpolated layer when it has none.
  TGPOSValueLayerMasterPrimary* Reinterpolate(TFontMaster* aFontMaster);
  // The value at the layer; the caller owns the instance.
  std::unique_ptr<TGPOSLayerInstance> InstanceNeededEx(const TBaseLayer* aLayer);
  TGPOSValueLayerMasterPrimary* AddMaster(TFontMaster* aMaster);
  TGPOSValueLayerMasterPrimary* FindByLayer(const TBaseLayer* aLayer) const;
  // The default master's layer, else the first; nullptr when empty.
  TGPOSValueLayerMasterPrimary* DefaultMaster() const;
  bool AllEmpty() const;
  TDeleteRange ContainsMasterMarkedForDeletion() const;
  // A binary ValueRecord; in a variable font its VariationIndex tables
  // (from aParentTableStartPos) become the values of further masters, which
  // the font gains where it lacks them.
  void ReadValueRecord(TStream& aStream, int64_t aParentTableStartPos, TValueFormats aFields);

 private:
  TFontMasters* Masters() const;
  // The value of aLayer's place, from an instance.
  void InterpolateLayer(TGPOSValueLayerMaster& aLayer);

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  // One layer per master, the first in place (most fonts have one master).
  // The const queries hand out layers for editing.
  mutable TInlineFirstList<TGPOSValueLayerMasterPrimary> fItems;
};
static_assert(sizeof(TOTGPOSValue) == 8, "a value record is 8 bytes");
static_assert(sizeof(TGPOSValueLayers) <= 80, "a pair's value layers fit in 80 bytes");

}  // namespace qm
