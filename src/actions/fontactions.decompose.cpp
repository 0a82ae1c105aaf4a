/*
 * Turns the components, path decorations, strokes and masks of a glyph or a single layer into
 * plain outlines, and also clears outlines and converts their curves. The perform methods write
 * each part of the old state to a record before they change it. The undo methods write the present
 * state to the output record before they replace it with the one from the input. Selections are
 * cleared or set anew after a restore, because their indexes refer to the outline that was
 * replaced.
 */
#include "actions/fontactions.decompose.h"

#include "document/fontcontainer.h"
#include "document/fontcontainer.glyphoperations.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayers.strokes.h"
#include "outline/outlineelements.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "outline/strokeexpand.schedule.h"
#include "variations/variations.masterrefs.h"

namespace qm {

namespace {

constexpr int kLayerVersion = TGlyphLayers::kLayerVersion;

// A glyph may have no default master, and then there is no selection to clear.
void ClearMainSelection(TGlyphContainer* aGlyph) {
  if (TGlyphLayerMaster* layer = aGlyph->Layers().DefaultMaster()) layer->ClearOwnSelection();
}

// The masters the components are drawn at get a layer of their own, then
// every layer's components become outlines.
void DecomposeComponents(TGlyphContainer* aGlyph) {
  TGlyphLayers& layers = aGlyph->Layers();
  // The list starts empty and carries the masters from the first call to the second, so these two
  // calls cannot change places.
  TFontMasterReferenceList masters;
  layers.NeedsSimplification(masters, true);
  layers.ForceDecomposedInstances(masters);
  layers.ClearInvalidExpressions();
}

TGlyphLayerList MasterLayerList(TGlyphContainer* aGlyph) {
  TGlyphLayerList list;
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph)) list.push_back(layer);
  return list;
}

// Only paths count: a stroke set on another kind of element does not qualify the layer.
bool HasStrokedPath(TGlyphLayerNew* aLayer) {
  for (TOutlineElement* element : aLayer->Outline().Elements())
    if (element->AsPath() && element->IsStroked()) return true;
  return false;
}

// What flattening turns into plain contours.
bool HasFlattenWork(TGlyphLayerNew* aLayer) {
  if (!aLayer->PathDecorations().IsEmpty()) return true;
  for (TOutlineElement* element : aLayer->Outline().Elements()) {
    if (element->AsComponent()) return true;
    if (element->AsPath() && (element->IsStroked() || element->Mask())) return true;
  }
  return false;
}

}  // namespace

// ---- decompose components

bool TActionOutlineDecompose::IncludeGlyph(TGlyphContainer* aGlyph) {
  for (const auto& layer : aGlyph->Layers())
    if (layer->Outline().HasComposites()) return true;
  return false;
}

bool TActionOutlineDecompose::IncludeLayer(TGlyphLayerNew* aLayer) { return aLayer->Outline().HasComposites(); }

// Decomposing can add master layers, so the record holds the complete set of layers and not just
// their outlines.
bool TActionOutlineDecompose::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->Layers().SaveCompleteToStream(aStream);
  DecomposeComponents(aGlyph);
  return true;
}

void TActionOutlineDecompose::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveToStreamQM14(aStream);
  aLayer->Decompose();
  aLayer->Metrics().ClearInvalidExpressions();
}

// The present layers must reach aStreamOut before the load replaces them. Both streams hold the
// same kind of record, so the one written here can be loaded in the same way.
void TActionOutlineDecompose::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  aGlyph->Layers().SaveCompleteToStream(aStreamOut);
  aGlyph->Layers().LoadCompleteFromStream(aStreamIn);
  ClearMainSelection(aGlyph);
}

// Every decomposing edit clears the restored layer's selection, so that no
// index into the outline it replaced survives.
void TActionOutlineDecompose::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveToStreamQM14(aStreamOut);
  aLayer->LoadFromStreamQM14(aStreamIn, kLayerVersion);
  aLayer->ClearOwnSelection();
  aLayer->Outline().Changed();
}

// ---- decompose path decorations

bool TActionOutlineDecomposePathDecorations::IncludeGlyph(TGlyphContainer* aGlyph) {
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph))
    if (!layer->PathDecorations().IsEmpty()) return true;
  return false;
}

bool TActionOutlineDecomposePathDecorations::IncludeLayer(TGlyphLayerNew* aLayer) {
  return !aLayer->PathDecorations().IsEmpty();
}

// Only master layers are decomposed, although the record covers the complete set; the inherited
// UndoGlyph relies on that form.
bool TActionOutlineDecomposePathDecorations::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->Layers().SaveCompleteToStream(aStream);
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph)) TPathDecorationDecomposerV2::DecomposeLayer(*layer);
  return true;
}

void TActionOutlineDecomposePathDecorations::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveToStreamQM14(aStream);
  TPathDecorationDecomposerV2::DecomposeLayer(*aLayer);
  aLayer->Outline().Changed();
}

// ---- decompose strokes

bool TActionOutlineDecomposeStroke::IncludeGlyph(TGlyphContainer* aGlyph) {
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph))
    if (HasStrokedPath(layer)) return true;
  return false;
}

bool TActionOutlineDecomposeStroke::IncludeLayer(TGlyphLayerNew* aLayer) { return HasStrokedPath(aLayer); }

// Decorations are decomposed first, while the nodes they sit on still exist. Cap indexes are
// captured just before the expansion, which replaces elements and so makes the old indexes stale.
// The masters are expanded in one call to keep them compatible. Afterwards caps[i] belongs to
// masters[i], so both loops must walk the same list in the same order.
bool TActionOutlineDecomposeStroke::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->Layers().SaveCompleteToStream(aStream);
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  for (TGlyphLayerNew* layer : masters) TPathDecorationDecomposerV2::DecomposeLayer(*layer);
  std::vector<std::vector<TCapReindexInfo>> caps;
  for (TGlyphLayerNew* layer : masters) caps.push_back(TPathDecorationDecomposerV2::CaptureCapsForReindex(*layer));
  const TGlyphLayerList list = MasterLayerList(aGlyph);
  if (!list.empty()) ExpandStrokesCompatible(&list, &fElementSelection);
  for (size_t i = 0; i < masters.size(); ++i)
    TPathDecorationDecomposerV2::UpdateCapIndicesAfterExpansion(*masters[i], caps[i]);
  ClearMainSelection(aGlyph);
  return true;
}

void TActionOutlineDecomposeStroke::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveToStreamQM14(aStream);
  TPathDecorationDecomposerV2::DecomposeLayer(*aLayer);
  const std::vector<TCapReindexInfo> caps = TPathDecorationDecomposerV2::CaptureCapsForReindex(*aLayer);
  {
    // The braces end the scope right after the expansion, so the keep-overlaps setting does not
    // reach the calls below.
    TStrokeKeepOverlapsScope keep(true);
    aLayer->ExpandStrokes(&fElementSelection);
  }
  TPathDecorationDecomposerV2::UpdateCapIndicesAfterExpansion(*aLayer, caps);
  aLayer->Outline().Changed();
}

// ---- flatten

bool TActionOutlineFlattenOutlines::IncludeGlyph(TGlyphContainer* aGlyph) {
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph))
    if (HasFlattenWork(layer)) return true;
  return false;
}

bool TActionOutlineFlattenOutlines::IncludeLayer(TGlyphLayerNew* aLayer) { return HasFlattenWork(aLayer); }

// Decorations go first, while their nodes exist, then strokes, components and masks. The expansion
// gets null where the stroke action passes its element selection, so flattening does not depend on
// what is selected.
bool TActionOutlineFlattenOutlines::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->Layers().SaveCompleteToStream(aStream);
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph)) TPathDecorationDecomposerV2::DecomposeLayer(*layer);
  const TGlyphLayerList list = MasterLayerList(aGlyph);
  if (!list.empty()) ExpandStrokesCompatible(&list, nullptr);
  DecomposeComponents(aGlyph);
  FlattenMasksOf(*aGlyph);
  // Subtracting masks changes the point structure of each layer on its
  // own: with several masters the layers would stop being compatible.
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  // The masters are listed again because decomposing may have added some. With two or more of them
  // this step is left out, and only a sole master has its masks subtracted.
  if (masters.size() == 1) masters.front()->ApplyOrderBasedMaskSubtraction(0, true);
  ClearMainSelection(aGlyph);
  return true;
}

void TActionOutlineFlattenOutlines::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveToStreamQM14(aStream);
  TPathDecorationDecomposerV2::DecomposeLayer(*aLayer);
  {
    TStrokeKeepOverlapsScope keep(true);
    aLayer->ExpandStrokes(nullptr);
  }
  aLayer->FlattenMasks();
  aLayer->Decompose();
  // Subtraction comes last, once strokes and components have become contours that it can work on.
  aLayer->ApplyOrderBasedMaskSubtraction(0, true);
  aLayer->Outline().Changed();
}

// ---- one path decoration

void TActionOutlineModifyPathDecoration::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  // The record is written even if nothing ends up changing, so undo finds a layer record to load
  // in every case.
  aLayer->SaveToStreamQM14(aStream);
  TPathDecorations& decorations = aLayer->PathDecorations();
  const TOutlineElements& elements = aLayer->Outline().Elements();
  // Remove deletes the decoration at the given contour and node, Update rewrites its scales and
  // options, and with neither set a new one is added. If both are set, Remove wins. If no
  // decoration is found there, the layer keeps what it has.
  if (Remove || Update) {
    TPathDecoration* found = decorations.FindAt(&elements, ContourIndex, NodeIndex);
    if (found && Remove) {
      // Delete takes an index while FindAt gives a pointer, hence the search. It stops at the
      // first match, because found must not be used after the deletion.
      for (int32_t i = 0; i < decorations.Count(); ++i)
        if (decorations.Items(i) == found) {
          decorations.Delete(i);
          break;
        }
    } else if (found) {
      found->ScaleX = ScaleX;
      found->ScaleY = ScaleY;
      found->Options = Options;
    }
  } else if (DecoGlyphIndex >= 0 && DecoGlyphIndex < fFontContainer->Count()) {
    // Reached only with a valid glyph index, so the default of -1 adds nothing.
    TGlyphContainer* glyph = fFontContainer->Items(DecoGlyphIndex);
    TPathDecoration* decoration = decorations.Add();
    decoration->DecorationType = DecorationType;
    decoration->Glyph = glyph;
    decoration->SetGlyphName(glyph->Name());
    // The position is stored as a node id rather than as indexes. If the element is not a path or
    // an index is out of range, the decoration is still added and keeps the NodeId it was created
    // with.
    if (ContourIndex >= 0 && ContourIndex < elements.Count())
      if (TOutlinePath* path = elements[ContourIndex]->AsPath())
        if (NodeIndex >= 0 && NodeIndex < path->Contour().Count())
          decoration->NodeId = path->Contour()[NodeIndex]->NodeId();
    decoration->ScaleX = ScaleX;
    decoration->ScaleY = ScaleY;
    decoration->Options = Options;
  }
  aLayer->Outline().Changed();
}

// The whole layer is swapped, not the one decoration, so adding, updating and removing share the
// same undo.
void TActionOutlineModifyPathDecoration::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveToStreamQM14(aStreamOut);
  aLayer->LoadFromStreamQM14(aStreamIn, kLayerVersion);
  aLayer->Outline().Changed();
  aLayer->ClearOwnSelection();
}

// ---- one corner

bool TActionOutlineDecomposeCorner::IncludeLayer(TGlyphLayerNew* aLayer) {
  // FindAt gives null for a node without a decoration, and a decoration of another type is turned
  // away as well.
  const TPathDecoration* found = aLayer->PathDecorations().FindAt(&aLayer->Outline().Elements(), ContourIndex, NodeIndex);
  return found && found->DecorationType == TPathDecorationType::pdCorner;
}

void TActionOutlineDecomposeCorner::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveToStreamQM14(aStream);
  TPathDecorationDecomposerV2::DecomposeCornerAt(*aLayer, ContourIndex, NodeIndex);
  aLayer->Outline().Changed();
}

void TActionOutlineDecomposeCorner::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveToStreamQM14(aStreamOut);
  aLayer->LoadFromStreamQM14(aStreamIn, kLayerVersion);
  aLayer->Outline().Changed();
  aLayer->ClearOwnSelection();
}

// ---- clear

bool TActionOutlineMakeEmpty::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // The base call writes the layers' part of the record; the colour data and the SVG document
  // follow it. SwapColor reads them in this order, and the colour is cleared only after both are
  // saved.
  const bool goOn = TActionOutlineBase::PerformGlyph(aGlyph, aStream);
  aGlyph->SaveColorDataToStream(aStream);
  aGlyph->ColorSVGDocumentToStreamEx(aStream);
  aGlyph->ClearColor();
  return goOn;
}

// The decorations are written while the elements they refer to still exist. Only the outline is
// cleared afterwards; the decorations stay on the layer.
void TActionOutlineMakeEmpty::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  SavePathDecorationsBlock(aLayer, aStream);
  aLayer->SaveOutlineToStream(aStream);
  aLayer->Outline().Clear();
  aLayer->Outline().Changed();
}

void TActionOutlineMakeEmpty::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  SavePathDecorationsBlock(aLayer, aStreamOut);
  aLayer->SaveOutlineToStream(aStreamOut);
  // The decorations stand before the outline in the record but refer to its nodes, so they wait in
  // memory until the outline is loaded.
  std::unique_ptr<TMemoryStream> decorations = ReadSizedStream(aStreamIn);
  aLayer->LoadOutlineFromStream(aStreamIn, kLayerVersion);
  // The block of an emptied layer holds no decorations (they sit on nodes it
  // no longer has): a redo keeps them on the layer, as the clear did.
  if (decorations->Size() >= 4 && ReadInt32(*decorations) != 0) {
    // The test above used up the four bytes of the count, and the loader starts at the current
    // position.
    decorations->SetPosition(0);
    LoadPathDecorationsBlock(aLayer, *decorations, fFontContainer);
  }
  aLayer->ClearOwnSelection();
  aLayer->Outline().Changed();
}

// The base call has to come first: it reads the layers' part and leaves aStreamIn at the colour
// data.
void TActionOutlineMakeEmpty::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  TActionOutlineBase::UndoGlyph(aGlyph, aStreamIn, aStreamOut);
  SwapColor(aGlyph, aStreamIn, aStreamOut);
}

void TActionOutlineMakeEmpty::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  TActionOutlineBase::RedoGlyph(aGlyph, aStreamIn, aStreamOut);
  SwapColor(aGlyph, aStreamIn, aStreamOut);
}

// Both colour parts are saved before either is loaded, in the order PerformGlyph wrote them, so
// one method serves undo and redo. The change is announced last, when both parts are in place.
void TActionOutlineMakeEmpty::SwapColor(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  aGlyph->SaveColorDataToStream(aStreamOut);
  aGlyph->ColorSVGDocumentToStreamEx(aStreamOut);
  aGlyph->LoadColorDataFromStream(aStreamIn);
  aGlyph->ColorSVGDocumentFromStreamEx(aStreamIn);
  aGlyph->ColorPropertyChanged();
}

// ---- curves

QString TActionOutlineConvertCurves::GetName() const {
  if (!fName.isEmpty()) return fName;
  switch (ConvertTo) {
    case TBezierCurve::bcQuadraticTTF: return QStringLiteral("Curves to Quadratic");
    case TBezierCurve::bcCubicCFF: return QStringLiteral("Curves to Cubic");
  }
  return QStringLiteral("Curves");
}

bool TActionOutlineConvertCurves::IncludeLayer(TGlyphLayerNew* aLayer) { return aLayer->Outline().HasContours(); }

bool TActionOutlineConvertCurves::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  TGlyphLayers& layers = aGlyph->Layers();
  // One block is written per layer, helpers included, with no count in front. UndoGlyph walks the
  // layers again and needs the same number in the same order: three layers give three blocks, then
  // the outlines.
  for (const auto& layer : layers) SavePathDecorationsBlock(layer.get(), aStream);
  layers.OutlinesSaveToStream(aStream);
  // Only the all-layers target limits the conversion to the selected elements; any other target
  // converts the whole glyph.
  if (fTarget == TSelectionTarget::stAllLayers)
    aGlyph->SetAllBezierCurvesSel(fElementSelection, ConvertTo);
  else
    aGlyph->SetAllBezierCurves(ConvertTo, 0.5, true);
  // Quadratic and cubic curves need different numbers of points, so the old point indexes would
  // name other points.
  if (TGlyphLayerMaster* main = layers.DefaultMaster()) main->Selection().ClearPointSelection();
  return true;
}

void TActionOutlineConvertCurves::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  SavePathDecorationsBlock(aLayer, aStream);
  aLayer->SaveOutlineToStream(aStream);
  fElementSelection.SaveToStream(aStream);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Indexes this layer lacks are passed over: a selection of 0 and 5 converts only element 0 in a
  // layer of three.
  for (const TElementSelectionItem& item : fElementSelection)
    if (item.ElementIndex >= 0 && item.ElementIndex < elements.Count())
      elements[item.ElementIndex]->SetBezierCurve(ConvertTo, 0.5);
  aLayer->Selection().ClearPointSelection();
  aLayer->Outline().Changed();
}

// For each layer the present block is written and the old one read in the same turn. The old
// blocks are held until the outlines are back, because decorations are loaded against elements.
// They are then matched to layers by position alone.
void TActionOutlineConvertCurves::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  TGlyphLayers& layers = aGlyph->Layers();
  std::vector<std::unique_ptr<TMemoryStream>> decorations;
  for (const auto& layer : layers) {
    SavePathDecorationsBlock(layer.get(), aStreamOut);
    decorations.push_back(ReadSizedStream(aStreamIn));
  }
  layers.OutlinesSaveToStream(aStreamOut);
  layers.OutlinesLoadFromStream(aStreamIn);
  size_t i = 0;
  for (const auto& layer : layers) LoadPathDecorationsBlock(layer.get(), *decorations[i++], fFontContainer);
  ClearMainSelection(aGlyph);
}

// Both streams follow the order of block, outline and selection that PerformLayer set. The
// recorded selection replaces the action's own, is written on unchanged and is then shown on the
// layer.
void TActionOutlineConvertCurves::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  SavePathDecorationsBlock(aLayer, aStreamOut);
  std::unique_ptr<TMemoryStream> decorations = ReadSizedStream(aStreamIn);
  aLayer->SaveOutlineToStream(aStreamOut);
  aLayer->LoadOutlineFromStream(aStreamIn, kLayerVersion);
  LoadPathDecorationsBlock(aLayer, *decorations, fFontContainer);
  fElementSelection.LoadFromStream(aStreamIn);
  fElementSelection.SaveToStream(aStreamOut);
  PresentElementSelection(aLayer);
  aLayer->Outline().Changed();
}

}  // namespace qm
