/*
 * Gathers the facts in stages, from the glyph through the layer and its elements to the selected
 * contours or points. A stage that does not apply returns the struct as filled so far, so the
 * later facts keep their false or zero defaults. Colour editing ends early with order flags of its
 * own, since its stacking order runs the opposite way to that of outline elements. The last stage
 * derives the command flags from the counts and needs the earlier ones to be complete.
 */
#include "glyphedit/controller.glyph.states.h"

#include "document/colorglyphs.h"
#include "document/glyphcontainer.h"
#include "glyphedit/controller.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

TGlyphWindowStates GlyphWindowStates(TControllerGlyph& aController) {
  TGlyphWindowStates s;
  s.ValidGlyph = aController.ValidGlyph();
  s.TextTool = aController.GlyphMode() == TGlyphMode::GM_TextToolStarted;
  if (!s.ValidGlyph || !aController.ValidLayer()) return s;
  TBaseGlyphLayer* layer = aController.ActiveLayer();
  if (layer == nullptr) return s;
  s.ValidLayer = true;
  s.Mode = layer->SelectionMode();
  s.ColorEdit = !s.TextTool && aController.InColorEditMode();
  s.LayerIsMaster = aController.ActiveLayerIsMaster();
  TGlyphLayerSelection& selection = layer->Selection();
  if (s.ColorEdit) {
    // The last colour layer is the frontmost.
    const TElementSelection& colors = selection.ColorGlyphSelection();
    const int32_t count = aController.GlyphContainer()->ColorGlyphs().Count();
    if (colors.Count() == 1) {
      const int32_t i = colors[0].ElementIndex;
      // With 3 colour layers, index 2 can only go back, index 0 only forward, and index 1 both
      // ways.
      s.Front = s.Forward = i < count - 1;
      s.Back = s.Backward = i > 0;
    }
    return s;
  }
  if (!s.LayerIsMaster) return s;
  s.Master = !s.TextTool;
  s.ElementMode = s.Mode == TElementSelectionMode::smElement;
  s.PointMode = s.Mode == TElementSelectionMode::smPoint;
  TOutlineElements& elements = layer->Outline().Elements();
  s.ElementCount = elements.Count();
  s.NonEmpty = s.Master && layer->Outline().GlyphType() != TGlyphType::gtEmpty;
  s.Empty = s.Master && !s.NonEmpty;
  for (int32_t i = 0; i < elements.Count(); ++i) {
    TOutlineElement* e = elements.Items(i);
    s.LayerHasMask |= e->Mask();
    s.LayerHasStroke |= e->AsPath() != nullptr && e->IsStroked();
    s.LayerHasComponent |= e->AsComponent() != nullptr;
    s.LayerHasPath |= e->AsPath() != nullptr;
  }
  if (s.ElementMode) {
    const TElementSelection& selected = selection.ElementSelection();
    s.Elements = selected.Count();
    if (s.Elements == 1 && elements.ValidIndex(selected[0].ElementIndex)) {
      const int32_t i = selected[0].ElementIndex;
      s.OneComponent = elements.Items(i)->AsComponent() != nullptr;
      // Index 0 is the frontmost.
      s.Front = s.Forward = i > 0;
      s.Back = s.Backward = i < elements.Count() - 1;
    } else if (s.Elements > 1 && s.Elements < elements.Count()) {
      // Several, not all: they can go where they are not all already, as
      // one block at the front or at the back.
      int32_t atFront = 0, atBack = 0;
      // Counts how many selected elements already lie in the block they would form at either end.
      // Of 5 elements with 0 and 1 selected, atFront is 2, so they cannot go further forward, and
      // atBack is 0. With 0 and 2 selected atFront is 1, so moving to the front still changes
      // something.
      for (const TElementSelectionItem& item : selected) {
        atFront += item.ElementIndex < s.Elements ? 1 : 0;
        atBack += item.ElementIndex >= elements.Count() - s.Elements ? 1 : 0;
      }
      s.Front = s.Forward = atFront < s.Elements;
      s.Back = s.Backward = atBack < s.Elements;
    }
    bool first = true;
    for (const TElementSelectionItem& item : selected) {
      const int32_t i = item.ElementIndex;
      if (!elements.ValidIndex(i)) continue;
      TOutlineElement* e = elements.Items(i);
      if (first) {
        s.FirstIsMask = e->Mask();
        s.FirstIsStroked = e->IsStroked();
        first = false;
      }
      s.AnyPath |= e->AsPath() != nullptr;
      s.ComponentToDecompose |= e->AsComponent() != nullptr;
    }
  }
  // Without selected elements the whole layer is what would be decomposed, so a component anywhere
  // in it counts.
  if (!s.ElementMode || s.Elements == 0) s.ComponentToDecompose = s.LayerHasComponent;
  if (auto* master = dynamic_cast<TGlyphLayerNew*>(layer); master != nullptr && master->BackgroundIfExists() != nullptr)
    s.HasBackground = !master->BackgroundIfExists()->Outline().IsEmpty();
  if (s.PointMode) {
    const TPointSelection& points = selection.PointSelection();
    s.Points = points.Count();
    for (const TPointSelectionItem& item : points) {
      TTrueTypePoint* node = nullptr;
      if (!elements.GetNode(item, node) || node == nullptr) continue;
      (node->OnCurve ? s.OnCurveSelected : s.OffCurveSelected) = true;
    }
    s.Joinable = s.Points == 2 || s.Points == 4;
    // The count is tested first, so the two items are read only when they exist.
    s.Splittable = s.Points == 2 && points[0].ElementIndex == points[1].ElementIndex;
  }
  if (s.NonEmpty) {
    const int32_t count = s.ElementMode ? s.Elements : s.PointMode ? s.Points : 0;
    s.ChangeDirection = s.ElementMode && s.Elements > 0;
    s.CurvePoints = s.PointMode && s.Points > 0;
    // The point tools change selected points only.
    s.ForceButtons = s.CurvePoints;
    s.Align = count > 1;
    s.Distribute = count > 2;
  } else {
    // The order flags were set without regard to the text tool. NonEmpty is false while typing, so
    // they are withdrawn here.
    s.Front = s.Back = s.Forward = s.Backward = false;
  }
  return s;
}

}  // namespace qm
