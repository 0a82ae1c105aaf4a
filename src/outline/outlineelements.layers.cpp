/*
 * Flattens nested components into another element list, and shifts members by their glyph's
 * horizontal difference. The public AddFlattened starts the recursion with a set of glyphs being
 * expanded; Flatten then multiplies matrices on the way down and appends to the destination. A
 * member without a glyph adds nothing.
 */
#include "outline/outlineelements.layers.h"

#include <memory>
#include <unordered_set>

#include "outline/glyphcore.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/variations.accessors.h"

namespace qm {

namespace {

void Flatten(const TOutlineElement& aElement, TOutlineElements& aDest, const TCM& aMatrix,
             std::unordered_set<const TGlyphCore*>& aPath) {
  if (const TOutlinePath* path = aElement.AsPath()) {
    TOutlinePath* copy = aDest.AddPath(path->Contour().BezierCurve());
    copy->Contour().Assign(path->Contour());
    copy->Contour().TransMatrixComplete(aMatrix);
    return;
  }
  const TCompositeMember& member = aElement.AsComponent()->Component();
  TGlyphCore* glyph = GlyphOfMember(member);
  if (!glyph) return;
  const TCM combined = MatrixMultiply(aMatrix, member.Matrix());
  // The instance owns the layer that outline refers to, so it has to live until the recursion
  // below is done.
  const std::unique_ptr<TLayerInstance> instance = glyph->Layers().InstanceNeededEx(aElement.GetBaseLayer());
  TOutlineBase& outline = instance->Layer().Outline();
  // The set holds only the glyphs between the start and this point. Erasing on the way back lets
  // one glyph be expanded twice side by side, while one met inside itself stays a component.
  if (outline.HasComposites() && aPath.insert(glyph).second) {
    for (const TOutlineElement* e : outline.Elements()) Flatten(*e, aDest, combined, aPath);
    aPath.erase(glyph);
    return;
  }
  TOutlineComponent* component = aDest.AddComponent();
  component->Component().SetMatrix(combined);
  SetMemberGlyphAndIndex(component->Component(), glyph);
}

}  // namespace

void AddFlattened(const TOutlineElement& aElement, TOutlineElements& aDest, const TCM& aMatrix) {
  std::unordered_set<const TGlyphCore*> path;
  // The element's own glyph counts as open from the start, so a component leading back to it is
  // not expanded again.
  if (const TGlyphCore* own = aElement.Parent() ? aElement.Parent()->Glyph() : nullptr) path.insert(own);
  Flatten(aElement, aDest, aMatrix, path);
}

void AddFlattened(const TOutlineElements& aElements, TOutlineElements& aDest, const TCM& aMatrix) {
  for (const TOutlineElement* e : aElements) AddFlattened(*e, aDest, aMatrix);
}

void ProcessMemberHorDiff(TOutlineElements& aElements) {
  // Run for every glyph's main layer after an open: a list of paths has
  // nothing to move.
  if (!aElements.HasComponents()) return;
  for (TOutlineElement* e : aElements) {
    TOutlineComponent* component = e->AsComponent();
    if (!component) continue;
    TGlyphCore* glyph = GlyphOfMember(component->Component());
    if (!glyph) continue;
    const TGlyphLayerMaster* main = glyph->Layers().DefaultMaster();
    if (!main) continue;
    const double hd = main->Metrics().HorDiff();
    if (SameValueLoose(hd, 0)) continue;
    // A difference of 30 moves the member 30 units to the left.
    component->Component().Move(-hd, 0);
    aElements.Changed();
  }
}

}  // namespace qm
