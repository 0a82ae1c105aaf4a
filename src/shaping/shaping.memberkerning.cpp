#include "shaping/shaping.memberkerning.h"

#include <exception>

#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

TMemberKerning MemberPairKerning(IShapingFont& aFont, TGlyphContainer* aPrevious, TGlyphContainer* aGlyph,
                                 TBaseLayer* aLayer) {
  TMemberKerning result;
  if (!aPrevious || !aGlyph) return result;
  try {
    TGlyphRun run(&aFont);
    run.AddGlyph(aPrevious, aLayer);
    run.AddGlyph(aGlyph, aLayer);
    if (run.Count() != 1) return result;
    run.Prepare(2000);
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(FeatureTag("kern"));
    TScriptSegment* segment = run.Items(0);
    ApplyFeatureSetToRun(aFont.ShapingFeatureSet(), segment, tags, 0, false);
    if (segment->Count() != 2) return result;
    result.XAdvance = segment->Items(0)->fXAdvance;
    result.XPlacement = segment->Items(0)->fXPlacementVal;
  } catch (const std::exception&) {
    // Kerning is a refinement: without it the members abut.
    return TMemberKerning{};
  }
  return result;
}

}  // namespace qm
