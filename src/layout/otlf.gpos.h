#pragma once
// The bases of every GPOS lookup and subtable, and the ValueRecord writing
// that the adjustment subtables share.
#include <cstdint>

#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"

namespace qm {

class TGPOSValueLayers;
class TTableOptimizer;

class TAbstractGPOSLookupSub : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TAbstractGPOSLookupSub)

 public:
  using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;

  // One ValueRecord of the default master's value: the fields the format
  // names, XPlacement, YPlacement, XAdvance, YAdvance, then a device word
  // per device bit. Variation tables are not written here yet: a device
  // word is a NULL offset.
  static void WriteValueRecord(TStream& aStream, uint16_t aValueFormat, const TGPOSValueLayers& aLayers,
                               TTableOptimizer* aOptimizer);
  // A 16-bit zero per set bit among bits 0..7.
  static void WriteEmptyValueRecord(TStream& aStream, uint16_t aValueFormat);
};

class TAbstractGPOSLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TAbstractGPOSLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
};

}  // namespace qm
