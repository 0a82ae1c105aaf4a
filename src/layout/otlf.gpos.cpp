#include "layout/otlf.gpos.h"

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/otlf.gpos.values.h"
#include "shaping/shaping.glyphrun.h"
#include "variations/variations.layers.h"

namespace qm {

void TAbstractGPOSLookupSub::WriteValueRecord(TStream& aStream, uint16_t aValueFormat, const TGPOSValueLayers& aLayers,
                                              TTableOptimizer*) {
  TOTGPOSValue value;
  if (const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster()) value.Assign(layer->Value());
  if (aValueFormat & 0x0001) WriteInt16BE(aStream, value.XPlacement);
  if (aValueFormat & 0x0002) WriteInt16BE(aStream, value.YPlacement);
  if (aValueFormat & 0x0004) WriteInt16BE(aStream, value.XAdvance);
  if (aValueFormat & 0x0008) WriteInt16BE(aStream, value.YAdvance);
  for (uint16_t bit = 0x0010; bit <= 0x0080; bit <<= 1)
    if (aValueFormat & bit) WriteUInt16BE(aStream, 0);
}

void TAbstractGPOSLookupSub::WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat) {
  for (uint16_t bit = 0x0001; bit <= 0x0080; bit <<= 1)
    if (aValueFormat & bit) WriteUInt16BE(aStream, 0);
}

TOTGPOSValue TAbstractGPOSLookupSub::ValueAtSegment(const TGPOSValueLayers& aLayers, TScriptSegment* aScriptSegment) {
  TOTGPOSValue value;
  const TBaseLayer* layer = aScriptSegment ? aScriptSegment->LayerInstance().Layer() : nullptr;
  const TGPOSValueLayerMasterPrimary* found = layer ? aLayers.FindByLayer(layer) : nullptr;
  if (!found) found = aLayers.DefaultMaster();
  if (found) value.Assign(found->Value());
  return value;
}

}  // namespace qm
