// Path decorations of the one selected node and the anchor commands of the
// glyph window. Every change is one undoable font-manager action on the
// active layer.
#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"

namespace qm {

namespace {
// Bits 0..2 of a decoration's options: the alignment; bit value 8: fit.
constexpr int32_t kAlignmentBits = 7;
// Kept outside kAlignmentBits, so alignment and fit change independently: options 11 is alignment
// 3 plus fit.
constexpr int32_t kFitFlag = 8;
constexpr int32_t kMiddle = 2;
// Stored for a cap when the caller asks for kMiddle; UpdateDecorationOptions does the mapping, so
// callers pass 2 for a cap too.
constexpr int32_t kCapMiddle = 3;

// Name filter handed to the glyph picker. The strings are function statics, which is what keeps
// the returned reference valid after the call.
const QString& DecorationFilter(TPathDecorationType aType) {
  static const QString corner = QStringLiteral("_corner."), cap = QStringLiteral("_cap."),
                       segment = QStringLiteral("_segment."), none;
  switch (aType) {
    case TPathDecorationType::pdCorner: return corner;
    case TPathDecorationType::pdCap: return cap;
    case TPathDecorationType::pdSegment: return segment;
    default: return none;
  }
}
}  // namespace

// Finds the node the decoration commands work on. It fails without a valid glyph, when the active
// layer is not a TGlyphLayerNew, or unless exactly one point is selected. The two indexes are
// written only on success, but aLayer can be non-null after a false return, so callers must go by
// the result.
bool TControllerGlyph::DecorationNode(TGlyphLayerNew*& aLayer, int32_t& aContourIndex, int32_t& aNodeIndex) {
  // ValidGlyph is tested first, so ActiveLayer is not asked for a layer without a glyph; a layer
  // of another class becomes null through the cast.
  aLayer = ValidGlyph() ? dynamic_cast<TGlyphLayerNew*>(ActiveLayer()) : nullptr;
  if (aLayer == nullptr || aLayer->Selection().PointSelection().Count() != 1) return false;
  const TPointSelectionItem item = aLayer->Selection().PointSelection()[0];
  aContourIndex = item.ElementIndex;
  aNodeIndex = item.PointIndex;
  return true;
}

// The decoration on the selected node, or null when there is no such node or it carries none. The
// pointer leads into the layer's own decorations, so the callers copy what they need from it
// before they run a command that may change them.
TPathDecoration* TControllerGlyph::SelectedDecoration(TGlyphLayerNew*& aLayer, int32_t& aContourIndex,
                                                      int32_t& aNodeIndex) {
  if (!DecorationNode(aLayer, aContourIndex, aNodeIndex)) return nullptr;
  return aLayer->PathDecorations().FindAt(&aLayer->Outline().Elements(), aContourIndex, aNodeIndex);
}

// Asks the user for one glyph through OnSelectGlyphs. A missing callback, a cancelled or empty
// choice and an index the font does not know all give false and leave aGlyphIndex as it was. If
// several glyphs come back, only the first is used.
bool TControllerGlyph::PickDecorationGlyph(TGlyphMemberFormStyle aStyle, TPathDecorationType aType,
                                           int32_t& aGlyphIndex) {
  if (!OnSelectGlyphs) return false;
  std::vector<int32_t> chosen;
  if (!OnSelectGlyphs(aStyle, DecorationFilter(aType), chosen) || chosen.empty()) return false;
  if (!Font().ValidGlyphId(chosen.front())) return false;
  aGlyphIndex = chosen.front();
  return true;
}

void TControllerGlyph::AddPathDecoration(TPathDecorationType aType) {
  TGlyphMemberFormStyle style;
  // Settles the picker's style and also turns away other decoration types before any picker opens,
  // so style is set on each path that goes on.
  switch (aType) {
    case TPathDecorationType::pdCorner: style = TGlyphMemberFormStyle::gmfsPathDecorationCorner; break;
    case TPathDecorationType::pdCap: style = TGlyphMemberFormStyle::gmfsPathDecorationCap; break;
    case TPathDecorationType::pdSegment: style = TGlyphMemberFormStyle::gmfsPathDecorationSegment; break;
    default: return;
  }
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  // The node is checked before the picker, so the user is not asked for a glyph that could not be
  // placed.
  if (!DecorationNode(layer, contour, node)) return;
  int32_t glyph = -1;
  if (!PickDecorationGlyph(style, aType, glyph)) return;
  fSelection.SyncNeeded();
  // A new decoration starts at scale 1.0 on both axes with options 0: alignment 0 and fit off.
  fSelection.Commands().ActionAddPathDecoration(glyph, aType, contour, node, 1.0, 1.0, 0);
}

// Swaps the glyph by removing the decoration and adding one at the same node with the old type,
// scales and options. A cancelled picker returns before the removal, so the old decoration stays.
void TControllerGlyph::ChangePathDecorationGlyph() {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  const TPathDecoration* decoration = SelectedDecoration(layer, contour, node);
  if (decoration == nullptr) return;
  // Taken before the removal frees the decoration.
  const TPathDecorationType type = decoration->DecorationType;
  const double scaleX = decoration->ScaleX, scaleY = decoration->ScaleY;
  const int32_t options = decoration->Options;
  int32_t glyph = -1;
  if (!PickDecorationGlyph(TGlyphMemberFormStyle::gmfsCompositeMemberSingle, type, glyph)) return;
  fSelection.SyncNeeded();
  fSelection.Commands().ActionRemovePathDecoration(contour, node);
  fSelection.SyncNeeded();
  fSelection.Commands().ActionAddPathDecoration(glyph, type, contour, node, scaleX, scaleY, options);
}

void TControllerGlyph::RemovePathDecoration() {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  if (SelectedDecoration(layer, contour, node) == nullptr) return;
  fSelection.SyncNeeded();
  fSelection.Commands().ActionRemovePathDecoration(contour, node);
}

// Takes the node from the selection, then leaves the lookup to GoToPathDecorationSourceAt, which
// also serves callers that name a node which is not selected.
void TControllerGlyph::GoToPathDecorationSource() {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  if (DecorationNode(layer, contour, node)) GoToPathDecorationSourceAt(contour, node);
}

void TControllerGlyph::GoToPathDecorationSourceAt(int32_t aContourIndex, int32_t aNodeIndex) {
  auto* layer = ValidGlyph() ? dynamic_cast<TGlyphLayerNew*>(ActiveLayer()) : nullptr;
  if (layer == nullptr) return;
  const TPathDecoration* decoration =
      layer->PathDecorations().FindAt(&layer->Outline().Elements(), aContourIndex, aNodeIndex);
  // The decoration can exist without a linked glyph; there is then nowhere to jump.
  if (decoration == nullptr || decoration->Glyph == nullptr) return;
  JumpToGlyph(decoration->Glyph->GlyphIndex());
}

// Replaces both scales and passes the present options back unchanged, because the update action
// takes the full set of values.
void TControllerGlyph::UpdateDecorationScale(double aScaleX, double aScaleY) {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  const TPathDecoration* decoration = SelectedDecoration(layer, contour, node);
  if (decoration == nullptr) return;
  const int32_t options = decoration->Options;
  fSelection.SyncNeeded();
  fSelection.Commands().ActionUpdatePathDecoration(contour, node, aScaleX, aScaleY, options);
}

// Sets the alignment, given in aOptions, and keeps the bits above it. For a cap with options 9
// (alignment 1 plus fit), a request for 2 becomes 3, the old value is masked to 8, and 3 | 8
// stores 11.
void TControllerGlyph::UpdateDecorationOptions(int32_t aOptions) {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  const TPathDecoration* decoration = SelectedDecoration(layer, contour, node);
  if (decoration == nullptr) return;
  // A cap's middle has a code of its own.
  if (decoration->DecorationType == TPathDecorationType::pdCap && aOptions == kMiddle) aOptions = kCapMiddle;
  const double scaleX = decoration->ScaleX, scaleY = decoration->ScaleY;
  const int32_t options = aOptions | (decoration->Options & ~kAlignmentBits);
  fSelection.SyncNeeded();
  fSelection.Commands().ActionUpdatePathDecoration(contour, node, scaleX, scaleY, options);
}

void TControllerGlyph::UpdateDecorationFit(bool aFit) {
  TGlyphLayerNew* layer = nullptr;
  int32_t contour = 0, node = 0;
  const TPathDecoration* decoration = SelectedDecoration(layer, contour, node);
  if (decoration == nullptr) return;
  const double scaleX = decoration->ScaleX, scaleY = decoration->ScaleY;
  // Touches the fit bit alone: options 3 become 11 with fit on, and 11 goes back to 3 with it off.
  const int32_t options = aFit ? (decoration->Options | kFitFlag) : (decoration->Options & ~kFitFlag);
  fSelection.SyncNeeded();
  fSelection.Commands().ActionUpdatePathDecoration(contour, node, scaleX, scaleY, options);
}

// ---- context information

void TControllerGlyph::UpdateContextInfo() {
  // From here on exactly one outcome is reported: the first case that matches shows its panel and
  // returns, so the order of the blocks is their priority. A decorated node wins over a smart
  // component, then come a single anchor and the stroked paths.
  if (fControllerGlyphActions == nullptr) return;
  auto* layer = ValidGlyph() ? dynamic_cast<TGlyphLayerNew*>(ActiveLayer()) : nullptr;
  if (layer == nullptr) {
    fControllerGlyphActions->HideContextInfoPanel();
    return;
  }
  TOutlineElements& elements = layer->Outline().Elements();
  TGlyphLayerSelection& selection = layer->Selection();
  // A decorated on-curve node.
  if (selection.PointSelection().Count() == 1) {
    const TPointSelectionItem item = selection.PointSelection()[0];
    TOutlinePath* path = nullptr;
    // The index range is tested before the contour is read. An off-curve or undecorated node is no
    // error; it falls through to the cases below.
    if (elements.ElementAsPath(item.ElementIndex, path) && path != nullptr && item.PointIndex >= 0 &&
        item.PointIndex < path->Contour().Count() && path->Contour()[item.PointIndex]->OnCurve) {
      if (const TPathDecoration* d = layer->PathDecorations().FindAt(&elements, item.ElementIndex, item.PointIndex)) {
        fControllerGlyphActions->ShowContextInfoPanel(1);
        fControllerGlyphActions->ShowDecorationInfo(d->GlyphName(), d->DecorationType, d->ScaleX, d->ScaleY,
                                                    d->Options, item.ElementIndex, item.PointIndex);
        return;
      }
    }
  }
  // A smart component.
  if (selection.ElementSelection().Count() == 1) {
    const int32_t index = selection.ElementSelection()[0].ElementIndex;
    TOutlineComponent* component = nullptr;
    if (elements.ElementAsComponent(index, component) && component != nullptr) {
      auto* glyph = dynamic_cast<TGlyphContainer*>(component->Component().Glyph());
      // Other components, and those whose glyph is missing or of another class, fall through as
      // well.
      if (glyph != nullptr && glyph->IsSmartComponent()) {
        fControllerGlyphActions->ShowContextInfoPanel(3);
        fControllerGlyphActions->ShowSmartComponentInfo(component->Component(), index);
        return;
      }
    }
  }
  // One anchor placed here or inherited, not an interpolated one.
  const TAnchorSelection& anchors = fGlyphContainer->Layers().AnchorSelection();
  // Anchor selection is held by the glyph's layers, not by the layer selection used above.
  if (anchors.Count() == 1) {
    const TAnchorSelectionItem item = anchors[0];
    const TEffectiveAnchors effective(Font().FeatureSet().Anchors(), fGlyphContainer, layer, nullptr);
    const TEffectiveAnchor* anchor = effective.Find(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
    if (anchor != nullptr && anchor->Origin != TAnchorOrigin::aoInterpolated) {
      fControllerGlyphActions->ShowContextInfoPanel(2);
      // An anchor without a class is still shown, with an empty name.
      fControllerGlyphActions->ShowAnchorInfo(anchor->AnchorClass != nullptr ? anchor->AnchorClass->Name() : QString(),
                                              anchor->Mark, anchor->X, anchor->Y);
      return;
    }
  }
  // Stroked paths, in selection order.
  std::vector<int32_t> stroked;
  // Selected elements that are not stroked paths are skipped, so a mixed selection still shows the
  // stroke panel for the paths that qualify.
  for (const TElementSelectionItem& item : selection.ElementSelection()) {
    TOutlinePath* path = nullptr;
    if (elements.ElementAsPath(item.ElementIndex, path) && path != nullptr && path->IsStroked())
      stroked.push_back(item.ElementIndex);
  }
  if (!stroked.empty()) {
    fControllerGlyphActions->ShowContextInfoPanel(4);
    fControllerGlyphActions->ShowStrokeInfo(stroked);
    return;
  }
  // Nothing matched, so details from an earlier selection must not stay on screen.
  fControllerGlyphActions->HideContextInfoPanel();
}

// ---- anchors

TOTGPOSAnchor* TControllerGlyph::EditableAnchorForActiveLayer(int32_t aAnchorClassIndex, bool aMark,
                                                              int32_t aComponentIndex) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return nullptr;
  return Font().FeatureSet().Anchors().AuthoredAnchor(fGlyphContainer, layer, aAnchorClassIndex, aMark,
                                                      aComponentIndex);
}

// Tests the layer's effective anchors against a rectangle, edges included. Interpolated anchors
// count too, since Origin is not looked at. With a null aAnchors it is a plain yes-or-no test.
bool TControllerGlyph::AnchorsInRectangleEx(TBaseGlyphLayer* aLayer, TDoubleRect aRect, TAnchorSelection* aAnchors) {
  // Cleared before the early return, so a false result also leaves the list empty.
  if (aAnchors != nullptr) aAnchors->Clear();
  if (aLayer == nullptr || !ValidGlyph()) return false;
  // A rectangle dragged backwards is put in order first: Left 300 and Right 100 become 100 and
  // 300, without which no X could pass the test below. aRect is a copy, so the caller's stays as
  // it was.
  if (aRect.Left > aRect.Right) std::swap(aRect.Left, aRect.Right);
  if (aRect.Top > aRect.Bottom) std::swap(aRect.Top, aRect.Bottom);
  const TEffectiveAnchors anchors(Font().FeatureSet().Anchors(), fGlyphContainer, aLayer, nullptr);
  bool found = false;
  for (const auto& anchor : anchors) {
    if (anchor->X < aRect.Left || anchor->X > aRect.Right || anchor->Y < aRect.Top || anchor->Y > aRect.Bottom)
      continue;
    found = true;
    // Without a list to fill, the first hit settles the answer.
    if (aAnchors == nullptr) break;
    aAnchors->AddSelection(anchor->ClassId, anchor->Mark, anchor->ComponentIndex);
  }
  return found;
}

bool TControllerGlyph::SelectedAnchorPosition(TPoint& aAt) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return false;
  const TAnchorSelection& selection = fGlyphContainer->Layers().AnchorSelection();
  if (selection.Count() != 1) return false;
  const TAnchorSelectionItem item = selection[0];
  const TEffectiveAnchors anchors(Font().FeatureSet().Anchors(), fGlyphContainer, layer, nullptr);
  const TEffectiveAnchor* anchor = anchors.Find(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
  // The selection may name an anchor the active layer does not have; aAt is then left untouched.
  if (anchor == nullptr) return false;
  aAt = {anchor->X, anchor->Y};
  return true;
}

void TControllerGlyph::UpdateAnchorPosition(int32_t aX, int32_t aY) {
  if (!ValidGlyph() || fGlyphContainer->Layers().AnchorSelection().Count() != 1) return;
  auto* layer = dynamic_cast<TGlyphLayerNew*>(ActiveLayer());
  if (layer == nullptr) return;
  // A copy, so the anchor's key does not depend on the selection list while the command runs.
  const TAnchorSelectionItem item = fGlyphContainer->Layers().AnchorSelection()[0];
  TAnchorCommands(fFontManager).ModifyAnchorEx(fGlyphContainer, layer, item.AnchorClassIndex, item.Mark,
                                               item.ComponentIndex, aX, aY);
}

// Moves by a difference, where UpdateAnchorPosition passes on a position. It acts only while the
// auxiliary layer is a design helper; the cast also gives null when no auxiliary layer is set.
void TControllerGlyph::MoveHelperLayerAnchors(int32_t aDiffX, int32_t aDiffY) {
  if (dynamic_cast<TGlyphLayerDesignHelper*>(fAuxiliaryLayer) == nullptr) return;
  fSelection.SyncNeeded();
  TAnchorCommands(fFontManager).ActionMoveHelperAnchors(aDiffX, aDiffY);
}

// No count is checked here, unlike UpdateAnchorPosition: one call covers any number of selected
// anchors.
void TControllerGlyph::DeleteSelectedAnchors() {
  if (!ValidGlyph()) return;
  auto* layer = dynamic_cast<TGlyphLayerNew*>(ActiveLayer());
  if (layer == nullptr) return;
  TAnchorCommands(fFontManager).DeleteSelectedAnchorsEx(fGlyphContainer, layer);
}

}  // namespace qm
