/*
 * Measures the kerning between two glyphs by shaping them as a run of their own and reading the
 * first glyph's values back. The work is done by an applier function registered beforehand; until
 * then the result stays zero.
 */
#include "shaping/shaping.memberkerning.h"

#include <atomic>
#include <exception>

#include "shaping/shaping.glyphrun.h"

namespace qm {

namespace {

std::atomic<TMemberFeatureApplier> gApplier{nullptr};

}  // namespace

void SetMemberFeatureApplier(TMemberFeatureApplier aApplier) { gApplier.store(aApplier, std::memory_order_release); }

TMemberKerning MemberPairKerning(IShapingFont& aFont, TGlyphCore* aPrevious, TGlyphCore* aGlyph,
                                 TBaseLayer* aLayer) {
  TMemberKerning result;
  // Read once, so the test and the call below use the same pointer. Acquire pairs with the
  // setter's release.
  const TMemberFeatureApplier apply = gApplier.load(std::memory_order_acquire);
  if (!aPrevious || !aGlyph || !apply) return result;
  try {
    TGlyphRun run(&aFont);
    run.AddGlyph(aPrevious, aLayer);
    run.AddGlyph(aGlyph, aLayer);
    if (run.Count() != 1) return result;
    run.Prepare(2000);
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(FeatureTag("kern"));
    TScriptSegment* segment = run.Items(0);
    apply(aFont, segment, tags);
    if (segment->Count() != 2) return result;
    // Only the first glyph's values are returned; what the applier sets on the second is dropped.
    result.XAdvance = segment->Items(0)->fXAdvance;
    result.XPlacement = segment->Items(0)->fXPlacementVal;
  } catch (const std::exception&) {
    // Kerning is a refinement: without it the members abut.
    return TMemberKerning{};
  }
  return result;
}

}  // namespace qm
