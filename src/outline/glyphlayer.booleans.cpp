// A layer's boolean contour operations: strokes expanded into plain paths,
// masks cut out of the paths before them, overlaps removed and contours
// joined, through the merge engine.
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "outline/contouroperations.h"
#include "outline/fontcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"

namespace qm {

namespace {

// The merge engine takes no time limit; the value is handed on for when it does.
constexpr int kContourOperationTimeout = 10000;

// A component has no path, so it is neither open nor closed for this test and the next one.
bool IsOpenPath(const TOutlineElement& aElement) {
  const TOutlinePath* path = aElement.AsPath();
  return path && !path->Contour().Closed();
}

bool IsClosedPath(const TOutlineElement& aElement) {
  const TOutlinePath* path = aElement.AsPath();
  return path && path->Contour().Closed();
}

// A missing or an empty selection stands for the whole layer, so every index passes.
bool Selects(const TElementSelection* aSelection, int aIndex) {
  return !aSelection || aSelection->Count() == 0 || aSelection->SelectionExists(aIndex);
}

// An empty selection counts as all here too. Indexes at or above aCount are not looked at.
bool SelectsAll(const TElementSelection& aSelection, int aCount) {
  if (aSelection.Count() == 0) return true;
  for (int i = 0; i < aCount; ++i)
    if (!aSelection.SelectionExists(i)) return false;
  return true;
}

// Writes out the indexes 0 to aCount - 1. With aCount 0 the result is empty, which the other
// helpers read as "everything".
void SelectAll(TElementSelection& aSelection, int aCount) {
  aSelection.Clear();
  for (int i = 0; i < aCount; ++i) aSelection.AddSelection(i);
}

// The target is cleared before the source is read, so the two must be different objects or the
// selection is lost.
void CopySelection(const TElementSelection& aSource, TElementSelection& aTarget) {
  aTarget.Clear();
  for (int i = 0; i < aSource.Count(); ++i) aTarget.AddSelection(aSource.Items(i).ElementIndex);
}

// Expands the stroked paths; aRemapped (optional) receives the new indexes
// of every element aSelection names, so a selection survives the expansion.
void ExpandStrokesInto(TBaseGlyphLayer& aLayer, const TElementSelection* aSelection, TElementSelection* aRemapped) {
  TOutlineElements& elements = aLayer.Outline().Elements();
  bool any = false;
  // The search ends at the first stroked path that is selected. With none, the function returns
  // before it touches the hints or aRemapped, so a caller must have filled aRemapped with the
  // unchanged selection beforehand.
  for (int i = 0; i < elements.Count() && !any; ++i)
    any = elements.Items(i)->AsPath() && elements.Items(i)->IsStroked() && Selects(aSelection, i);
  if (elements.IsEmpty() || !any) return;
  // Pieces per original element, to remap the selection afterwards.
  std::vector<int> pieces(static_cast<size_t>(elements.Count()), 1);
  // Going from the last element down, inserted pieces only shift elements that are already done,
  // so i still matches the original numbering used by aSelection and pieces.
  for (int i = elements.Count() - 1; i >= 0; --i) {
    TOutlinePath* path = elements.Items(i)->AsPath();
    if (!path || !path->IsStroked() || !Selects(aSelection, i)) continue;
    // A path whose expansion yields nothing stays as it is and keeps its piece count of 1.
    const TOutlineContours* expanded = path->GetExpandedContours();
    if (!expanded || expanded->Count() == 0) continue;
    const TBezierCurve kind = path->Contour().BezierCurve();
    const bool mask = path->Mask();
    // The old path is taken out of the list but kept alive until its pieces are copied, because
    // expanded was obtained from it and is still being read.
    std::unique_ptr<TOutlineElement> old = elements.Extract(i);
    for (int c = 0; c < expanded->Count(); ++c) {
      TOutlinePath* piece = elements.InsertPath(i + c, kind);
      piece->Contour().Assign(expanded->Items(c));
      piece->SetMask(mask);
    }
    pieces[static_cast<size_t>(i)] = expanded->Count();
    old.reset();
  }
  aLayer.Outline().RemoveHintingData();
  if (!aRemapped || !aSelection) return;
  aRemapped->Clear();
  // next is the new index of the current original element. With pieces {1, 3, 1} and elements 1
  // and 2 selected, element 1 becomes 1, 2 and 3, next moves to 4, and element 2 becomes 4.
  int next = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (aSelection->SelectionExists(static_cast<int>(i)))
      for (int p = 0; p < pieces[i]; ++p) aRemapped->AddSelection(next + p);
    next += pieces[i];
  }
}

}  // namespace

void TBaseGlyphLayer::ExpandStrokes(const TElementSelection* aSelection) { ExpandStrokesInto(*this, aSelection, nullptr); }

// Turns mask components into paths, then lets the mask paths cut what lies before them. The hints
// are removed only when one of these steps has run.
void TBaseGlyphLayer::FlattenMasks() {
  // Most layers have no mask: they make no selection, nor a copy of a
  // shared list.
  const TOutlineElements& read = Outline().ElementsToRead();
  if (std::none_of(read.begin(), read.end(), [](const TOutlineElement* e) { return e->Mask(); })) return;
  TOutlineElements& elements = Outline().Elements();
  TElementSelection maskComponents;
  bool maskPaths = false;
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineElement* e = elements.Items(i);
    if (!e->Mask()) continue;
    if (e->AsComponent()) maskComponents.AddSelection(i);
    if (e->AsPath()) maskPaths = true;
  }
  if (maskComponents.Count() == 0 && !maskPaths) return;
  bool ran = false;
  if (maskComponents.Count() > 0) {
    TElementSelection out;
    // Components must be decomposed first, because the subtraction cuts with closed paths only and
    // skips a mask that is still a component.
    Decompose(maskComponents, out);
    ran = true;
  }
  // Asked again because the decomposition has changed the elements: a layer that had only mask
  // components may hold mask paths now.
  maskPaths = std::any_of(elements.begin(), elements.end(),
                          [](const TOutlineElement* e) { return e->Mask() && e->AsPath(); });
  if (maskPaths) {
    ApplyOrderBasedMaskSubtraction(kContourOperationTimeout, false);
    ran = true;
  }
  if (ran) Outline().RemoveHintingData();
}

// Rebuilds the element list in order, so that a mask cuts the closed paths before it and none
// after it. For path A, mask M, path B, M waits until B is reached, is subtracted from A, and B is
// then added uncut. Open paths and unmasked components are set aside and end up behind the closed
// paths.
void TBaseGlyphLayer::ApplyOrderBasedMaskSubtraction(int aTimeout, bool aFlattenOverlapsAfter) {
  TOutlineElements& elements = Outline().Elements();
  if (elements.IsEmpty()) return;
  bool hasMask = false;
  bool hasOther = false;
  for (const TOutlineElement* e : elements) {
    if (e->Mask())
      hasMask = true;
    else if (e->AsComponent() || IsOpenPath(*e))
      hasOther = true;
    if (hasMask && hasOther) break;
  }
  if (!hasMask && !aFlattenOverlapsAfter) return;
  auto flattenOverlaps = [&] {
    if (!aFlattenOverlapsAfter || elements.IsEmpty()) return;
    try {
      ContourOperations().ApplyMergeOperation(elements, TElementSelection(), TMSIOperation::opSubtraction, aTimeout);
    } catch (const Exception&) {
      // Overlaps that cannot be merged are drawn as they are.
    }
  };
  if (!hasMask) {
    flattenOverlaps();
    return;
  }
  // Only a temporary copy made for drawing may lose its masks on a failure;
  // a real layer keeps every path as it was.
  const bool temporary = dynamic_cast<TGlyphLayerTemp*>(this) != nullptr;
  // Holds the original elements for the rebuild and for a rollback. The pending pointers refer
  // into this list, so it must not change while the loop runs.
  TOutlineElements kept(&Outline());
  kept.AddElements(elements);
  elements.Clear();
  TOutlineElements openPaths(&Outline());
  TOutlineElements components(&Outline());
  std::vector<const TOutlineElement*> pending;
  auto applyPending = [&]() -> bool {
    // Masks that follow one another are subtracted in one operation. Masks with no closed path
    // before them have nothing to cut and are simply dropped.
    if (!pending.empty() && !elements.IsEmpty()) {
      TElementSelection masks;
      for (const TOutlineElement* m : pending) {
        elements.AddElement(*m);
        masks.AddSelection(elements.Count() - 1);
      }
      try {
        ContourOperations().ApplyMergeOperation(elements, masks, TMSIOperation::opSubtraction, aTimeout);
      } catch (const Exception& e) {
        if (!temporary) {
          qWarning("Mask subtraction failed, the layer keeps its paths: %s", qPrintable(e.Message()));
          pending.clear();
          return false;
        }
        // The masks added for the failed operation are taken out again, backwards so that a
        // deletion does not shift the indexes still to be checked. The paths are then drawn uncut.
        for (int i = elements.Count() - 1; i >= 0; --i)
          if (elements.Items(i)->Mask() && elements.Items(i)->AsPath()) elements.Delete(i);
      }
    }
    pending.clear();
    return true;
  };
  bool ok = true;
  for (const TOutlineElement* e : kept) {
    if (e->Mask() && IsClosedPath(*e)) {
      pending.push_back(e);
      continue;
    }
    // Any element other than a closed mask ends a run of masks, so the run is applied before this
    // element can join the list and be cut by it.
    if (!(ok = applyPending())) break;
    if (IsClosedPath(*e))
      elements.AddElement(*e);
    else if (e->Mask())
      continue;  // open masks and mask components cut nothing
    else if (e->AsPath())
      openPaths.AddElement(*e);
    else
      components.AddElement(*e);
  }
  // Masks at the end of the list have no later element to trigger them, so they are applied here.
  if (ok) ok = applyPending();
  if (!ok) {
    elements.Clear();
    elements.AddElements(kept);
    return;
  }
  // Runs before the open paths and components return, so the merge sees only the closed contours.
  flattenOverlaps();
  elements.AddElements(openPaths);
  elements.AddElements(components);
}

// Prepares the layer and then merges: decorations, strokes and masks must be resolved in this
// order, since each step changes the element indexes the next one uses. aSelection is rewritten on
// the way. Exceptions from the merge reach the caller, as RemoveOverlap expects.
void TBaseGlyphLayer::ContoursOperation(TElementSelection& aSelection, TMSIOperation aOperation, int aTimeout) {
  TOutlineElements& elements = Outline().Elements();
  // Decorations become contours of their own first; a selection takes in
  // the pieces appended for them.
  if (auto* layer = dynamic_cast<TGlyphLayerNew*>(this)) {
    const int before = elements.Count();
    ContourOperations().DecomposeDecorations(*layer);
    if (aSelection.Count() > 0)
      for (int i = before; i < elements.Count(); ++i)
        if (!aSelection.SelectionExists(i)) aSelection.AddSelection(i);
  }
  // The selection follows the strokes into their pieces.
  const bool all = SelectsAll(aSelection, elements.Count());
  TElementSelection remapped;
  CopySelection(aSelection, remapped);
  ExpandStrokesInto(*this, &aSelection, &remapped);
  CopySelection(remapped, aSelection);
  if (all) {
    // An empty selection stays empty, as it already means the whole layer. A filled one is
    // rebuilt, because flattening the masks may have changed the number of elements.
    const bool wasEmpty = aSelection.Count() == 0;
    FlattenMasks();
    if (!wasEmpty) SelectAll(aSelection, elements.Count());
  } else {
    // With a partial selection, masks remain in the layer but take no part in the operation.
    // Walking backwards keeps the remaining selection positions valid while items are removed.
    for (int i = aSelection.Count() - 1; i >= 0; --i) {
      const int index = aSelection.Items(i).ElementIndex;
      if (elements.ValidIndex(index) && elements.Items(index)->Mask()) aSelection.RemoveSelection(index);
    }
  }
  double maxLeg = 0;
  if (aOperation == TMSIOperation::opUnion && OpenCornerLoopsRemovable(maxLeg))
    elements.RemoveOpenCornerLoops(maxLeg, aSelection.Count() > 0 ? &aSelection : nullptr);
  ContourOperations().ApplyMergeOperation(elements, aSelection, aOperation, aTimeout);
}

void TBaseGlyphLayer::RemoveOverlap() {
  TOutlineElements& elements = Outline().Elements();
  double maxLeg = 0;
  // Corner loops are removed even when no contours overlap, so this comes before the early return
  // below.
  if (OpenCornerLoopsRemovable(maxLeg)) elements.RemoveOpenCornerLoops(maxLeg, nullptr);
  if (Issues().Whole().ContoursOverlapping().Count() == 0) return;
  // A failed union must not leave a half-done outline or lose the hints.
  TOutlineElements kept(&Outline());
  kept.AddElements(elements);
  TElementSelection all;
  SelectAll(all, elements.Count());
  try {
    ContoursOperation(all, TMSIOperation::opUnion, kContourOperationTimeout);
  } catch (const Exception& e) {
    qWarning("Removing the overlaps failed, the outline stays as it was: %s", qPrintable(e.Message()));
    elements.Clear();
    elements.AddElements(kept);
    Outline().Changed();
    return;
  }
  Outline().RemoveHintingData();
}

// Unites the plain closed contours when at least one of them intersects, overlaps or is a
// duplicate. Returns true only after a merge has been made.
bool TBaseGlyphLayer::JoinContours() {
  TOutlineElements& elements = Outline().Elements();
  if (elements.IsEmpty()) return false;
  // Cached findings may describe an earlier outline, and their indexes are compared with the
  // current elements below.
  Issues().Invalidate();
  TOutlineIssues& issues = Issues().Whole();
  TElementSelection& intersecting = issues.IntersectingElements();
  TElementSelection& overlapping = issues.ContoursOverlapping();
  TElementSelection& duplicates = issues.DuplicateContours();
  if (intersecting.Count() == 0 && overlapping.Count() == 0 && duplicates.Count() == 0) return false;
  // Marks the elements that carry a path decoration. They are kept out of the merge, so the
  // element and point a decoration sits on are not merged away.
  std::vector<bool> excluded(static_cast<size_t>(elements.Count()), false);
  if (TPathDecorations* decorations = GetPathDecorations()) {
    for (int d = 0; d < decorations->Count(); ++d) {
      TContour* contour = nullptr;
      int elementIndex = -1;
      int pointIndex = -1;
      if (TPathDecorations::Resolve(decorations->Items(d), &elements, contour, elementIndex, pointIndex) &&
          elements.ValidIndex(elementIndex))
        excluded[static_cast<size_t>(elementIndex)] = true;
    }
  }
  TElementSelection candidates;
  bool needed = false;
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineElement* e = elements.Items(i);
    if (!IsClosedPath(*e) || e->IsStroked() || e->Mask() || excluded[static_cast<size_t>(i)]) continue;
    candidates.AddSelection(i);
    // A problem counts only on a contour that may be merged. If just a stroked path or a mask is
    // affected, nothing is done.
    needed = needed || intersecting.SelectionExists(i) || overlapping.SelectionExists(i) ||
             duplicates.SelectionExists(i);
  }
  if (!needed || candidates.Count() == 0) return false;
  // The merge may renumber the elements, so selected indexes would point at the wrong ones
  // afterwards.
  Selection().ElementSelection().Clear();
  ContourOperations().ApplyMergeOperation(elements, candidates, TMSIOperation::opUnion, 0);
  Outline().Changed();
  return true;
}

}  // namespace qm
