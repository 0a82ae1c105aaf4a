#pragma once
// The bases of every GPOS lookup and subtable, and the ValueRecord writing
// that the adjustment subtables share.
#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"

namespace qm {

class TBaseLayer;
class TGPOSValueInterpolator;
class TGPOSValueLayers;
class TItemVariationStore;
class TOTGPOSValue;
class TScriptSegment;
class TTableOptimizer;

class TAbstractGPOSLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TAbstractGPOSLookupSub)

 public:
  using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;

  // One ValueRecord of the default master's value: the fields the format
  // names, XPlacement, YPlacement, XAdvance, YAdvance, then a device word
  // per device bit: in a variable font the offset of a VariationIndex table
  // stored through the packer (from its SubOffset), NULL where the field
  // does not vary.
  static void WriteValueRecord(TStream& aStream, uint16_t aValueFormat, const TGPOSValueLayers& aLayers,
                               TTableOptimizer* aOptimizer);
  // The variation of field aField (4..7: XPlacement, YPlacement, XAdvance,
  // YAdvance) over the interpolator's headers as one row of the store and
  // its VariationIndex table in the packer; answers the word for the
  // device field at the stream's position, 0 when the field does not vary.
  static uint16_t WriteDeviceVariationIndex(TStream& aStream, int32_t aField,
                                            const TGPOSValueInterpolator& aInterpolator, TItemVariationStore& aStore,
                                            TTableOptimizer& aOptimizer);
  // A 16-bit zero per set bit among bits 0..7.
  static void WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat);
  // The value at a layer: a master's own value, else one interpolated from
  // the masters' (between masters, or for a master the rule holds no value
  // for); the default master's without a layer; zero without values.
  static TOTGPOSValue ValueAtLayer(const TGPOSValueLayers& aLayers, const TBaseLayer* aLayer);
  // ValueAtLayer at the segment's layer.
  static TOTGPOSValue ValueAtSegment(const TGPOSValueLayers& aLayers, TScriptSegment* aScriptSegment);

 protected:
  // The undo record of a master deletion: a patched Int32 count, then per
  // rule that holds a marked master a byte (1: the rule goes whole), its
  // Int32 index and its project form.
  template <class TList, class FRange>
  static void SaveMasterDeletionUndo(TStream& aStream, const TList& aItems, FRange&& aRangeOf) {
    const int64_t countAt = aStream.Position();
    WriteInt32(aStream, 0);
    int32_t records = 0;
    for (int32_t i = 0; i < aItems.Count(); ++i) {
      auto* item = aItems.Items(i);
      const TDeleteRange range = aRangeOf(*item);
      if (range == TDeleteRange::drNone) continue;
      WriteUInt8(aStream, range == TDeleteRange::drAll ? 1 : 0);
      WriteInt32(aStream, i);
      item->SaveToProjectStreamQM14(aStream);
      ++records;
    }
    const int64_t end = aStream.Position();
    aStream.SetPosition(countAt);
    WriteInt32(aStream, records);
    aStream.SetPosition(end);
  }
};

class TAbstractGPOSLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TAbstractGPOSLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
};

}  // namespace qm
