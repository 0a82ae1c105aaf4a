// Operations that walk over every glyph of the document (mostly to prepare
// a working copy for export), the glyph-level operations behind them, and a
// few document operations of their own: the component action, the missing
// glyph's outline, moving composite members, keeping one layer's glyphs and
// switching the encoding. None opens an update bracket unless said so.
#include "document/fontcontainer.glyphoperations.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayers.strokes.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

namespace qm {

using GS = TGlyphContainerState;

// ---- glyph-level operations ------------------------------------------------------------------

void TGlyphContainer::ConvertVariableComposites() {
  // Composites are broken up only when the layers disagree in a component's matrix. All others
  // keep their components.
  if (fLayers->InterpolationIssues().Contains(TLayerCompatibilityIssue::lciOutlineGlyphMatrix)) fLayers->Decompose();
}

void TGlyphContainer::DecomposeHybrids() { fLayers->DecomposeHybrids(); }

void TGlyphContainer::DeleteOpenContours() { fLayers->DeleteOpenContours(); }

// Components go first, so the conversion works on plain contours. The start points and the
// one-point contours are dealt with after it, on the final curves.
void TGlyphContainer::ForceCubicBezierCurves() {
  fLayers->Decompose();
  SetAllBezierCurves(TBezierCurve::bcCubicCFF, 0.5, true);
  fLayers->ForceFirstOnCurve();
  fLayers->DeleteSinglePointContours();
}

// Unlike the cubic conversion this does not decompose, so composites survive.
void TGlyphContainer::ForceQuadraticBezierCurves() { SetAllBezierCurves(TBezierCurve::bcQuadraticTTF, 0.5, true); }

void TGlyphContainer::ProcessElementsOutOfBounds() { fLayers->ProcessElementsOutOfBounds(); }

// The layers themselves stay in the glyph. Only their outlines are emptied.
void TGlyphContainer::RemoveAllOutlines() {
  for (const auto& layer : *fLayers) layer->Outline().Clear();
}

// Works on the main outline alone, while the double stroke below goes through every layer.
void TGlyphContainer::PerformSingleStroke() {
  if (TOutlineBase* main = MainOutline()) main->Elements().PerformSingleStroke();
}

void TGlyphContainer::PerformDoubleStroke() {
  for (const auto& layer : *fLayers) layer->Outline().Elements().PerformDoubleStroke();
}

// With aKeepCompatible the layers are converted together, so that their points still correspond.
// Without it each layer is fitted on its own and may end up with a different number of points,
// which matters for a glyph that has to interpolate.
void TGlyphContainer::SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance, bool aKeepCompatible) {
  if (aKeepCompatible) {
    fLayers->ForceCompatibleCurves(aBezierCurve, aTolerance);
    return;
  }
  for (const auto& layer : *fLayers) {
    layer->Outline().Elements().SetAllBezierCurves(aBezierCurve, aTolerance);
    layer->Outline().OptimizeContours(0.5);
  }
}

void TGlyphContainer::SetAllBezierCurvesSel(const TElementSelection& aElementSelection, TBezierCurve aBezierCurve) {
  fLayers->KeepCompatibleCurves(aElementSelection, aBezierCurve);
}

void TGlyphContainer::ClearBackground() {
  for (const auto& layer : *fLayers) layer->ClearBackground();
}

void TGlyphContainer::CopyToBackground() {
  for (const auto& layer : *fLayers) layer->CopyToBackground(false);
}

void TGlyphContainer::SwapWithBackground() {
  for (const auto& layer : *fLayers) layer->SwapWithBackground();
}

// ---- the document-wide loops -------------------------------------------------------------------

void TFontContainer::ClearAnchorSelections() {
  // Asks for an existing selection only, so glyphs that never had one do not get one here.
  for (TGlyphContainer* glyph : fItems)
    if (TAnchorSelection* selection = glyph->Layers().AnchorSelectionIfExists(); selection && !selection->IsEmpty())
      selection->Clear();
}

void TFontContainer::ConvertVariableComposites() {
  for (TGlyphContainer* glyph : fItems) glyph->ConvertVariableComposites();
}

// Looks at the default master only and decomposes no other layer. The glyph aGlyphIndex itself is
// skipped.
void TFontContainer::DecomposeCompositesThatUseGlyph(int32_t aGlyphIndex) {
  for (TGlyphContainer* glyph : fItems) {
    TGlyphLayerMaster* main = glyph->Layers().DefaultMaster();
    if (!main || glyph->GlyphIndex() == aGlyphIndex) continue;
    if (main->Outline().UsesGlyph(aGlyphIndex)) {
      main->Decompose();
      // The default master's outline has just changed, so an instance calculated from it no longer
      // fits.
      glyph->Layers().InvalidateInstance();
    }
  }
}

void TFontContainer::DecomposeHybrids() {
  for (TGlyphContainer* glyph : fItems) glyph->DecomposeHybrids();
}

void TFontContainer::ForceSupportedComponents() {
  for (TGlyphContainer* glyph : fItems) glyph->Layers().ForceSupportedComponents();
}

// Apart from the three conditional actions and comNoChange, every action decomposes all glyphs.
// The layers of a glyph are tested and decomposed as a whole, so one scaled or overlapping
// component is enough.
void TFontContainer::ProcessComponentAction(TComponentAction aComponentAction) {
  if (aComponentAction == TComponentAction::comNoChange) return;
  for (TGlyphContainer* glyph : fItems) {
    TGlyphLayers& layers = glyph->Layers();
    bool decompose = false;
    switch (aComponentAction) {
      case TComponentAction::comDecomposeOverlapping: decompose = layers.ContainsOverlappingComponents(); break;
      case TComponentAction::comDecomposeScaled: decompose = layers.ContainsScaledComponent(); break;
      case TComponentAction::comDecomposeOverScal:
        decompose = layers.ContainsScaledComponent() || layers.ContainsOverlappingComponents();
        break;
      default: decompose = true; break;
    }
    if (decompose) layers.Decompose();
  }
}

void TFontContainer::DeleteOpenContours() {
  for (TGlyphContainer* glyph : fItems) glyph->DeleteOpenContours();
}

// Stops at the first glyph with an open contour.
bool TFontContainer::HasOpenContours() const {
  for (TGlyphContainer* glyph : fItems)
    if (glyph->Layers().HasOpenContours()) return true;
  return false;
}

void TFontContainer::FixLSB() {
  for (TGlyphContainer* glyph : fItems)
    if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) main->Metrics().FixLSB();
}

void TFontContainer::FlattenComponents() {
  for (TGlyphContainer* glyph : fItems) glyph->Layers().FlattenComponents();
}

// The instance is invalidated once, after the last layer, since any of the layers may have
// contributed to it.
void FlattenMasksOf(TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers()) layer->FlattenMasks();
  aGlyph.Layers().InvalidateInstance();
}

void TFontContainer::FlattenMasks() {
  for (TGlyphContainer* glyph : fItems) FlattenMasksOf(*glyph);
}

// 8 percent of the em, but at least 60 units: 80 at 1000 units per em, while 500 would give 40 and
// is raised to 60.
double TFontContainer::OpenCornerMaxLeg() const { return std::max(60.0, fGlobalMetrics->fUnitsPerEm * 0.08); }

bool RemoveOpenCornerLoopsOf(TGlyphContainer& aGlyph, double aMaxLeg) {
  // Looked for first: a list shared with the document is copied only where
  // a loop goes.
  bool any = false;
  // The removal stands before the "or", so it also runs for the remaining layers once one has
  // reported a change.
  for (const auto& layer : aGlyph.Layers())
    if (layer->Outline().ElementsToRead().HasOpenCornerLoops(aMaxLeg))
      any = layer->Outline().Elements().RemoveOpenCornerLoops(aMaxLeg, nullptr) || any;
  return any;
}

void TFontContainer::RemoveOpenCornerLoops() {
  const double maxLeg = OpenCornerMaxLeg();
  for (TGlyphContainer* glyph : fItems) RemoveOpenCornerLoopsOf(*glyph, maxLeg);
}

// Collects the glyph's primary and intermediate masters and expands them in one call, so that the
// results stay compatible with each other. aScratch is cleared on entry and afterwards holds plain
// pointers into this glyph's layers, so callers must not use them once the layers change.
void ExpandStrokesOf(TGlyphContainer& aGlyph, TGlyphLayerList& aScratch) {
  aScratch.clear();
  for (const auto& layer : aGlyph.Layers()) {
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    const TBaseLayer* base = layer->BaseLayer();
    // A master layer without a base layer, or with one of another type, keeps its strokes.
    if (base &&
        (base->GetLayerType() == TLayerType::ltPrimaryMaster || base->GetLayerType() == TLayerType::ltIntermediateMaster))
      aScratch.push_back(layer.get());
  }
  // A glyph without a suitable master is left as it is.
  if (!aScratch.empty()) ExpandStrokesCompatible(&aScratch, nullptr);
}

void TFontContainer::ExpandStrokes() {
  // One list for every glyph's masters, not one made for each glyph.
  TGlyphLayerList masters;
  for (TGlyphContainer* glyph : fItems) ExpandStrokesOf(*glyph, masters);
}

void TFontContainer::ForceCubicBezierCurves() {
  for (TGlyphContainer* glyph : fItems) glyph->ForceCubicBezierCurves();
}

void TFontContainer::ForceQuadraticBezierCurves() {
  for (TGlyphContainer* glyph : fItems) glyph->ForceQuadraticBezierCurves();
}

void TFontContainer::ProcessElementsOutOfBounds() {
  for (TGlyphContainer* glyph : fItems) glyph->ProcessElementsOutOfBounds();
}

void TFontContainer::RemoveAllGlyphOutlines() {
  for (TGlyphContainer* glyph : fItems) glyph->RemoveAllOutlines();
}

void TFontContainer::SetUseMetricsExpressions() {
  for (TGlyphContainer* glyph : fItems) glyph->SetUseMetricsExpressions();
}

void TFontContainer::PerformSingleStroke() {
  for (TGlyphContainer* glyph : fItems) glyph->PerformSingleStroke();
}

void TFontContainer::PerformDoubleStroke() {
  for (TGlyphContainer* glyph : fItems) glyph->PerformDoubleStroke();
}

// ---- document operations of their own -----------------------------------------------------------

void TFontContainer::ForceNotdefOutline(TGlyphContainer* aGlyph) {
  if (!aGlyph) return;
  // An outline that already has content is kept. A glyph with no main outline at all goes on and
  // gets one.
  if (TOutlineBase* main = aGlyph->MainOutline())
    if (!main->IsEmpty()) return;
  // Drops every layer, not just the empty main one. The loop then creates one layer for each font
  // master.
  aGlyph->Layers().Clear();
  const int32_t upm = fGlobalMetrics->fUnitsPerEm;
  for (int m = 0; m < fFontMasters->Count(); ++m) {
    TFontMaster* master = fFontMasters->Items(m);
    int32_t height = master->Metrics().CapHeight;
    // A cap height under a quarter of the em is taken as unusable. At 1000 units per em, 200 is
    // replaced by 700, while 250 is still accepted.
    if (upm / 4.0 > height) height = RoundToInt(upm * 0.7);
    // Whole-number division rounds down: a height of 700 gives 525, and 710 gives 532.
    const int32_t width = height * 3 / 4;
    // About an eighth of the height, rounded to a multiple of ten: 700 gives 8.75, then 9, then
    // 90.
    const int32_t thickness = RoundToInt(height * 0.0125) * 10;
    TGlyphLayerMaster* layer = aGlyph->Layers().ForceMaster(master, false);
    layer->AddMissingGlyphOutlines(width, height, thickness, thickness);
  }
}

// Shifts aMember horizontally where a glyph uses it in its main outline. Other layers are not
// moved.
void TFontContainer::MoveCompositeMembers(TGlyphContainer* aMember, double aDiffX) {
  for (TGlyphContainer* glyph : fItems)
    if (TOutlineBase* main = glyph->MainOutline()) main->MoveGlyph(aMember, aDiffX, 0);
}

// Runs inside an update bracket, in two passes. The first marks the glyphs that have the layer,
// the second marks for deletion whatever is not generic by then. The first pass must be complete
// before the second begins.
void TFontContainer::RemoveGlyphsWithoutLayer(const TBaseLayer* aLayer) {
  BeginUpdate();
  try {
    for (TGlyphContainer* glyph : fItems)
      if (glyph->Layers().FindByLayer(aLayer)) glyph->MarkGeneric(aLayer);
    for (TGlyphContainer* glyph : fItems)
      if (!glyph->HasState(GS::gsGeneric)) glyph->MarkForDeletion();
    // These steps need the deletion marks, so they follow both passes, and the color data is
    // cleaned before the deletion is prepared.
    RemoveDeletedGlyphsFromColor();
    PrepareForGlyphDeletion();
    DataForUndoStored();
  } catch (...) {
    // Closed with the same argument as on success, so a failure leaves the bracket balanced.
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

namespace {

// Overwrites the values of every instance, not just the default one.
void SetInstanceClassification(TVarInstances& aInstances, int32_t aFamilyClass, const TPanose& aPanose) {
  for (int i = 0; i < aInstances.Count(); ++i) {
    aInstances.Items(i)->FamilyClass = aFamilyClass;
    aInstances.Items(i)->Panose = aPanose;
  }
}

}  // namespace

void TFontContainer::ConvertToSymbolEx() {
  SetIsSymbol(true);
  TPanose panose;
  panose.FamilyType = 5;
  panose.Weight = 1;
  panose.Contrast = 1;
  // 12 << 8 is 3072, with 12 in the high byte and a subclass of 0 in the low byte.
  SetInstanceClassification(*fVarInstances, 12 << 8, panose);
  // Comes last, when the symbol flag and the classification are already set.
  AutoCalcCharRanges(*this);
}

// Does not bring back the values from before ConvertToSymbolEx. Each instance gets family class 0
// and a fresh Panose with only the family type set.
void TFontContainer::ConvertToUnicodeEx() {
  SetIsSymbol(false);
  TPanose panose;
  panose.FamilyType = 2;
  SetInstanceClassification(*fVarInstances, 0, panose);
  AutoCalcCharRanges(*this);
}

void TFontContainer::AdjustKerningPairs(int32_t, int32_t, int32_t) {}

}  // namespace qm
