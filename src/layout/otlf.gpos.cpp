/*
 * Writes GPOS value records and finds the value that applies at a given design location. A record
 * takes its plain numbers from the default master, and its device fields become offsets to
 * VariationIndex tables when the font is variable and an optimizer is given. WriteEmptyValueRecord
 * has to produce the same length as WriteValueRecord for the same format. The two ValueAt methods
 * serve shaping, with the segment form reduced to the layer form.
 */
#include "layout/otlf.gpos.h"

#include <memory>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.layoutinterpolators.h"

namespace qm {

// Fields go out in rising bit order and absent ones take no space. Format 0x0044 gives XAdvance
// followed by the XAdvance device offset, 4 bytes in all. Without a default master layer the plain
// fields come from a default-constructed value.
void TAbstractGPOSLookupSub::WriteValueRecord(TStream& aStream, uint16_t aValueFormat, const TGPOSValueLayers& aLayers,
                                              TTableOptimizer* aOptimizer) {
  TOTGPOSValue value;
  if (const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster()) value.Assign(layer->Value());
  if (aValueFormat & 0x0001) WriteInt16BE(aStream, value.XPlacement);
  if (aValueFormat & 0x0002) WriteInt16BE(aStream, value.YPlacement);
  if (aValueFormat & 0x0004) WriteInt16BE(aStream, value.XAdvance);
  if (aValueFormat & 0x0008) WriteInt16BE(aStream, value.YAdvance);
  if ((aValueFormat & 0x00F0) == 0) return;
  // Only a variable font's values have variations to store; elsewhere a
  // device bit stands for a NULL offset.
  const TOpenTypeFeatureSet* set = aLayers.FeatureSet();
  TItemVariationStore* store = set && set->IsVariable() ? set->ItemVariationStore() : nullptr;
  std::unique_ptr<TGPOSValueInterpolator> interpolator;
  if (store && aOptimizer) {
    // Prepared once and shared by up to four device fields. It exists only if store and aOptimizer
    // are both set, which is what makes it right to dereference them in the loop.
    interpolator = std::make_unique<TGPOSValueInterpolator>(set->VariationAxes(), aLayers);
    interpolator->Prepare();
  }
  for (int32_t field = 4; field <= 7; ++field) {
    if ((aValueFormat & (1u << field)) == 0) continue;
    WriteUInt16BE(aStream,
                  interpolator ? WriteDeviceVariationIndex(aStream, field, *interpolator, *store, *aOptimizer) : 0);
  }
}

// Returns the offset to store, or 0 for a NULL offset. The caller writes the two bytes only after
// this returns, so the stream position used here is that of the offset field itself.
uint16_t TAbstractGPOSLookupSub::WriteDeviceVariationIndex(TStream& aStream, int32_t aField,
                                                           const TGPOSValueInterpolator& aInterpolator,
                                                           TItemVariationStore& aStore, TTableOptimizer& aOptimizer) {
  static constexpr TValueFormat kDevices[4] = {TValueFormat::vfXPlaDevice, TValueFormat::vfYPlaDevice,
                                               TValueFormat::vfXAdvDevice, TValueFormat::vfYAdvDevice};
  if (aField < 4 || aField > 7) return 0;
  const TValueFormat device = kDevices[aField - 4];
  TItemVariationDataSubtable scratch;
  TDeltaSet& row = scratch.AddDeltaSet();
  for (const auto& header : aInterpolator.Headers()) {
    const int32_t delta = header->GetSingleValue(device);
    // Regions without a delta are left out, which keeps RegionIndexes and row in step. Deltas of
    // 0, 15 and -8 give two regions and the row 15, -8.
    if (delta == 0) continue;
    scratch.RegionIndexes.Add(aStore.ForceRegion(*header));
    row.Add(delta);
  }
  const TDeltaSetIndex index = aStore.MergeVariation(scratch);
  if (index.IsNone()) return 0;
  return uint16_t(aOptimizer.OptStoreVariationIndex(aStream, aStream.Position(), TOffsetFormat::ofuint16, index));
}

void TAbstractGPOSLookupSub::WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat) {
  // Format 0x0015 has three bits set and so gives three zero words, 6 bytes, as a full record
  // would. Bits above 0x0080 add nothing in either method.
  for (uint16_t bit = 0x0001; bit <= 0x0080; bit <<= 1)
    if (aValueFormat & bit) WriteUInt16BE(aStream, 0);
}

TOTGPOSValue TAbstractGPOSLookupSub::ValueAtLayer(const TGPOSValueLayers& aLayers, const TBaseLayer* aLayer) {
  TOTGPOSValue value;
  if (aLayers.Count() == 0) return value;
  if (!aLayer) {
    if (const TGPOSValueLayerMasterPrimary* found = aLayers.DefaultMaster()) value.Assign(found->Value());
    return value;
  }
  // The instance only reads the layers: it points at a master's value or
  // interpolates one of its own.
  const TGPOSLayerInstance instance(const_cast<TGPOSValueLayers&>(aLayers), aLayer);
  // The value is copied out because the instance, and a layer it interpolated itself, ends with
  // this function.
  if (instance.Layer()) value.Assign(instance.Layer()->Value());
  return value;
}

TOTGPOSValue TAbstractGPOSLookupSub::ValueAtSegment(const TGPOSValueLayers& aLayers, TScriptSegment* aScriptSegment) {
  // Without a segment the null layer selects the default master's value.
  return ValueAtLayer(aLayers, aScriptSegment ? aScriptSegment->LayerInstance().Layer() : nullptr);
}

}  // namespace qm
