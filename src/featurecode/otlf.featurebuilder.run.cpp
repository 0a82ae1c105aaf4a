/*
 * Points a temporary builder for the font at the caller's feature set, runs the generators on it,
 * then updates the set's reference counters.
 */
#include "featurecode/otlf.featurebuilder.run.h"

#include "featurecode/otlf.featurebuilder.h"
#include "layout/featureset.h"

namespace qm {

void GenerateFeatures(TFontContainer* aFont, TOpenTypeFeatureSet* aFeatureSet,
                      const TFeatureGenerationOptions& aOptions) {
  TOpenTypeFeatureBuilder builder(aFont);
  builder.FeatureSet = aFeatureSet;
  RunFeatureGenerators(builder, aOptions);
  aFeatureSet->UpdateReferenceCounters();
}

}  // namespace qm
