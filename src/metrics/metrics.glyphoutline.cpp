/*
 * Finds a glyph's outline at a layer and copies it, with its components decomposed, into a scratch
 * layer. The nesting check runs before any copying, because a glyph that reaches itself through
 * its components must not get to Decompose. The check walks component references only, sharing one
 * set of glyphs already cleared.
 */
#include "metrics/metrics.glyphoutline.h"

#include <QSet>

#include "document/glyphcontainer.h"
#include "variations/variations.layers.h"
#include "geometry/geometry.composites.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Falls back from the layer for aLayer to the default master and then to the first layer; null
// only when the glyph has no layers.
const TOutlineBase* OutlineFor(const TGlyphContainer& aGlyph, const TBaseLayer* aLayer) {
  const TGlyphLayers& layers = aGlyph.Layers();
  if (const TGlyphLayerMaster* layer = aLayer ? layers.FindByLayer(aLayer) : nullptr) return &layer->Outline();
  if (const TGlyphLayerMaster* layer = layers.DefaultMaster()) return &layer->Outline();
  return layers.IsEmpty() ? nullptr : &layers.Items(0)->Outline();
}

// Depth-first; glyphs already found shallow enough are not walked again.
bool TooDeep(const TGlyphContainer& aGlyph, const TBaseLayer* aLayer, int aDepth, int aLimit,
             QSet<const TGlyphContainer*>& aFine) {
  if (aFine.contains(&aGlyph)) return false;
  // The starting glyph has depth 0, so with a limit of 32 a chain of 33 glyphs passes and a 34th
  // fails. A cycle ends here too, since its depth keeps growing.
  if (aDepth > aLimit) return true;
  const TOutlineBase* outline = OutlineFor(aGlyph, aLayer);
  if (outline) {
    for (const TOutlineElement* element : outline->Elements()) {
      const TOutlineComponent* component = element->AsComponent();
      if (!component) continue;
      const auto* member = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
      if (member && TooDeep(*member, aLayer, aDepth + 1, aLimit, aFine)) return true;
    }
  }
  // Inserted only after its components came back shallow; inserting on entry would make a cycle
  // look finished.
  aFine.insert(&aGlyph);
  return false;
}

}  // namespace

bool ComponentsNestTooDeep(const TGlyphContainer& aGlyph, const TBaseLayer* aLayer, int aLimit) {
  QSet<const TGlyphContainer*> fine;
  return TooDeep(aGlyph, aLayer, 0, aLimit, fine);
}

std::unique_ptr<TGlyphLayerTemp> DecomposedLayerAt(TGlyphContainer& aGlyph, const TBaseLayer* aLayer,
                                                   TFontMaster* aHint, bool& aTooDeep) {
  aTooDeep = ComponentsNestTooDeep(aGlyph, aLayer);
  if (aTooDeep) return nullptr;
  std::unique_ptr<TLayerInstance> instance = aGlyph.Layers().InstanceNeededEx(aLayer);
  auto temp = std::make_unique<TGlyphLayerTemp>(&aGlyph.Layers(), aLayer->GetTuple(), aHint);
  if (instance) temp->Outline().Assign(instance->Layer().Outline());
  temp->Outline().Decompose();
  return temp;
}

std::unique_ptr<TGlyphLayerTemp> DecomposedLayerAt(TGlyphContainer& aGlyph, TFontMaster& aMaster, bool& aTooDeep) {
  return DecomposedLayerAt(aGlyph, &aMaster, &aMaster, aTooDeep);
}

}  // namespace qm
