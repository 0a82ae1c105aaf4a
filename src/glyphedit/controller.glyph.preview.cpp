// The context panels' live previews: smart-component sliders and stroke
// attributes change the layer while the user drags or types, and the commit
// puts the layer back before it runs the one undoable font-manager action.
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

// Preview methods write values straight into the active layer and refresh the view, while each
// Commit method first calls its preview with the original values. The caller must therefore keep
// the values from before the first preview and pass them to the commit. Elements are found by
// index, so their order must not change in between.
void TControllerGlyph::PreviewSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aCoordinates) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  TOutlineComponent* component = nullptr;
  if (!layer->Outline().Elements().ElementAsComponent(aElementIndex, component)) return;
  component->Component().SetSmartCoordinates(aCoordinates);
  // Alignment is updated after the new coordinates are set and before the change notices go out.
  if (auto* layerNew = dynamic_cast<TGlyphLayerNew*>(layer))
    if (TGlyphContainer* glyph = AsGlyphContainer(layerNew->Glyph())) glyph->Layers().UpdateConnectAlignment(*layerNew);
  component->Changed();
  layer->Outline().Changed();
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
}

void TControllerGlyph::CommitSmartCoordinates(int32_t aElementIndex, const TVarCoordinates& aOriginalCoordinates,
                                              const TVarCoordinates& aNewCoordinates) {
  // If a slider went from 100 to 140, this sets 100 again and the action then applies 140. When
  // SyncNeeded is false, the layer stays at the original.
  PreviewSmartCoordinates(aElementIndex, aOriginalCoordinates);
  if (!fSelection.SyncNeeded()) return;
  TLayerCommands(fFontManager).ActionSmartCoordinates(aElementIndex, aNewCoordinates);
}

// The two vectors pair up by position, and surplus entries in the longer one are ignored. Invalid
// indices and elements that are not paths are skipped without shifting the pairs after them.
void TControllerGlyph::PreviewStrokeAttrs(const std::vector<int32_t>& aIndices,
                                          const std::vector<TStrokeAttrs>& aAttrsPerIndex) {
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return;
  TOutlineElements& elements = layer->Outline().Elements();
  for (size_t i = 0; i < aIndices.size() && i < aAttrsPerIndex.size(); ++i) {
    if (!elements.ValidIndex(aIndices[i])) continue;
    TOutlineElement* element = elements.Items(aIndices[i]);
    if (element->AsPath() == nullptr) continue;
    element->SetStrokeAttrs(aAttrsPerIndex[i]);
  }
  layer->Outline().Changed();
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->RefreshGlyph();
}

void TControllerGlyph::CommitStrokeAttrs(const std::vector<int32_t>& aIndices,
                                         const std::vector<TStrokeAttrs>& aOriginalAttrs,
                                         const std::vector<TStrokeAttrs>& aNewAttrs) {
  // Restoring first lets the action start from the attributes the layer had before the preview.
  PreviewStrokeAttrs(aIndices, aOriginalAttrs);
  if (!fSelection.SyncNeeded()) return;
  fSelection.Commands().ActionStrokeAttrs(aIndices, aNewAttrs);
}

}  // namespace qm
