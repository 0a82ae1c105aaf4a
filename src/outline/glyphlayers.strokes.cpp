/*
 * Expands stroked paths so that the outlines of all given layers stay point-compatible. With
 * several layers it walks their paths twice under one shared context: the first walk collects
 * splits, their union is computed, and the second walk expands with that union forced. Only then
 * do the layers expand their strokes. The context is not passed to the paths but put in force by a
 * scope object.
 */
#include "outline/glyphlayers.strokes.h"

#include <set>

#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/strokeexpand.schedule.h"

namespace qm {

namespace {

// Asks every selected stroked path of every layer for its expansion, with
// the schedule told which path it is.
void ExpandAll(const TGlyphLayerList& aLayers, const TElementSelection* aSelection, TStrokeScheduleContext& aContext) {
  // A null or empty selection means no filter, so every stroked path is taken.
  const bool selected = aSelection && aSelection->Count() > 0;
  for (TBaseGlyphLayer* layer : aLayers) {
    TOutlineElements& elements = layer->Outline().Elements();
    for (int i = 0; i < elements.Count(); ++i) {
      TOutlinePath* path = elements.Items(i)->AsPath();
      if (!path || !path->IsStroked() || (selected && !aSelection->SelectionExists(i))) continue;
      // Without dropping the cached result, the forced walk could get back the contours of the
      // collecting walk.
      path->InvalidateCachedExpansion();
      aContext.CurrentPathIndex = i;
      path->GetExpandedContours();
    }
  }
}

bool AnyStroked(const TGlyphLayerList& aLayers) {
  for (TBaseGlyphLayer* layer : aLayers)
    for (const TOutlineElement* e : layer->Outline().Elements())
      if (e->IsStroked() && e->AsPath()) return true;
  return false;
}

}  // namespace

void ExpandStrokesCompatible(const TGlyphLayerList* aLayers, const TElementSelection* aSelection) {
  // Most glyphs have no stroke: nothing is expanded and nothing changes.
  if (!aLayers || aLayers->empty() || !AnyStroked(*aLayers)) return;
  TStrokeKeepOverlapsScope keep(true);
  if (aLayers->size() == 1) {
    aLayers->front()->ExpandStrokes(aSelection);
    return;
  }
  TStrokeScheduleContext context;
  {
    // Covers both walks and the final expansion; the union must come between the walks, since it
    // needs the splits of every layer.
    TStrokeScheduleScope scope(&context);
    context.Mode = TStrokeScheduleMode::smCollect;
    ExpandAll(*aLayers, aSelection, context);
    context.ComputeUnion(1e-6);
    context.Mode = TStrokeScheduleMode::smForced;
    ExpandAll(*aLayers, aSelection, context);
    for (TBaseGlyphLayer* layer : *aLayers) layer->ExpandStrokes(aSelection);
  }
  // Layers may share an owner; the set invalidates each one once.
  std::set<TGlyphLayers*> owners;
  for (TBaseGlyphLayer* layer : *aLayers)
    if (layer->Owner()) owners.insert(layer->Owner());
  for (TGlyphLayers* owner : owners) owner->InvalidateInstance();
}

}  // namespace qm
