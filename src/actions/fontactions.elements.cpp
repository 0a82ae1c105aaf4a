/*
 * Adds, duplicates, transforms, deletes and combines the outline elements of a layer, and changes
 * a component's glyph, its smart coordinates or the stroke attributes of elements. Each step
 * writes a record for its undo, and undo writes the inverse record for redo. What a record holds
 * depends on the step: indexes for added elements, the elements themselves for deleted ones,
 * matrices or elements for a transform, the whole outline for a contour operation. Fields carry no
 * names, so a change to a writer needs the same change in its reader.
 */
#include "actions/fontactions.elements.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.points.h"
#include "layout/featureset.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"

namespace qm {

namespace {

// Element records are read back with this version, so it has to match the layout that saving an
// element writes.
constexpr uint32_t kElementVersion = TOutlineElement::kUniversalVersion;


// The glyph's authored anchor on the layer for a selection item, or null.
TOTGPOSAnchor* SelectedAnchor(TFontContainer* aFont, TGlyphLayerNew* aLayer, const TAnchorSelectionItem& aItem) {
  TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph());
  if (!glyph) return nullptr;
  TOTGPOSAnchor* anchor = aFont->FeatureSet().Anchors().AuthoredAnchor(glyph, aLayer, aItem.AnchorClassIndex,
                                                                       aItem.Mark, aItem.ComponentIndex);
  // An anchor that exists but is marked null counts as missing, so callers need only one test.
  return anchor && !anchor->IsNULL ? anchor : nullptr;
}

// Element indexes that name elements of the list, in selection order.
std::vector<TOutlineElement*> SelectedElements(const TOutlineElements& aElements, const TElementSelection& aSelection) {
  std::vector<TOutlineElement*> out;
  // Indexes this layer lacks are skipped: a selection of 0, 2 and 7 gives two elements in a layer
  // of four. The result holds plain pointers into the list, to be used before elements are
  // deleted.
  for (const TElementSelectionItem& item : aSelection)
    if (aElements.ValidIndex(item.ElementIndex)) out.push_back(aElements[item.ElementIndex]);
  return out;
}

// The added elements' indexes of an undo or redo record, copied to the
// inverse record; false when the record says nothing was added.
bool CopyAddedIndexes(TStream& aIn, TStream& aOut, TElementSelection& aIndexes) {
  const bool added = ReadBoolean(aIn);
  WriteBoolean(aOut, added);
  // The lone false flag is the entire record, so there is nothing more to read and callers return
  // at once.
  if (!added) return false;
  aIndexes.LoadFromStream(aIn);
  aIndexes.SaveToStream(aOut);
  return true;
}

}  // namespace

// The record takes 31 bytes: three doubles of 8, an integer of 4, two cap bytes and one byte for
// Fill. The undo of TActionOutlineStrokeAttrs counts on this size, so a new field changes the
// number there too.
void WriteStrokeAttrsRecord(TStream& aStream, const TStrokeAttrs& aAttrs) {
  WriteDouble(aStream, aAttrs.Width);
  WriteDouble(aStream, aAttrs.Height);
  WriteInt32(aStream, aAttrs.Pos);
  WriteUInt8(aStream, uint8_t(aAttrs.CapStart));
  WriteUInt8(aStream, uint8_t(aAttrs.CapEnd));
  WriteBoolean(aStream, aAttrs.Fill);
  WriteDouble(aStream, aAttrs.MiterLimit);
}

// Reads the fields in the writer's order. The two cap bytes pass through CheckedEnum before they
// become cap kinds.
TStrokeAttrs ReadStrokeAttrsRecord(TStream& aStream) {
  TStrokeAttrs a;
  a.Width = ReadDouble(aStream);
  a.Height = ReadDouble(aStream);
  a.Pos = ReadInt32(aStream);
  a.CapStart = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("cap kind"));
  a.CapEnd = CheckedEnum<TCapKind>(ReadUInt8(aStream), QStringLiteral("cap kind"));
  a.Fill = ReadBoolean(aStream);
  a.MiterLimit = ReadDouble(aStream);
  return a;
}

// ---- TActionOutlineAddElementsBase

void TActionOutlineAddElementsBase::AddElementsToLayer(TGlyphLayerNew* aLayer, const TOutlineElements& aElements,
                                                       TStream& aStream) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  if (aElements.IsEmpty()) {
    selection.ClearSelections();
    // Adding nothing still needs a record: this flag tells undo and redo that there is nothing to
    // take back.
    WriteBoolean(aStream, false);
    return;
  }
  TOutlineElements& elements = aLayer->Outline().Elements();
  // New elements go to the end, so everything from first on is new. With three present and two
  // added, indexes 3 and 4 are selected and recorded, and the direction fix starts at 3.
  const int first = elements.Count();
  elements.AddElements(aElements);
  if (FixContourDirection) elements.CorrectContourDirections(first);
  selection.ClearSelections();
  for (int i = first; i < elements.Count(); ++i) selection.AddElementSelection(i);
  WriteBoolean(aStream, true);
  // Only the indexes are recorded here; undo saves the elements themselves just before it deletes
  // them.
  selection.ElementSelection().SaveToStream(aStream);
  aLayer->SelectionBoundingBoxes().ResetControlPointContour();
  // The decorations are copied, so the same source list can serve another layer.
  if (Decorations)
    for (int32_t i = 0; i < Decorations->Count(); ++i) aLayer->PathDecorations().Add()->Assign(*Decorations->Items(i));
  aLayer->Outline().Changed();
}

// The elements are written out before the deletion, while the recorded indexes still point at
// them, because redo takes them from this record.
void TActionOutlineAddElementsBase::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TElementSelection indexes;
  if (!CopyAddedIndexes(aStreamIn, aStreamOut, indexes)) return;
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : indexes) elements.SaveElementToStream(aStreamOut, item.ElementIndex);
  elements.DeleteElements(indexes);
  aLayer->Selection().ClearSelections();
  aLayer->Outline().Changed();
}

// Elements return at their recorded indexes, in the order undo saved them. The indexes also become
// the action's own selection, since that is what PresentElementSelection shows; it has to follow
// ClearSelections, which would wipe it.
void TActionOutlineAddElementsBase::RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TElementSelection indexes;
  if (!CopyAddedIndexes(aStreamIn, aStreamOut, indexes)) return;
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : indexes)
    elements.LoadElementFromStream(aStreamIn, item.ElementIndex, kElementVersion);
  aLayer->Selection().ClearSelections();
  fElementSelection.Assign(indexes);
  PresentElementSelection(aLayer);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineAddElements

void TActionOutlineAddElements::Prepare() {
  // This works on the elements that are to be added, before a layer receives them. A preferred
  // format other than the two named leaves their curves as they are.
  if (!Elements) return;
  if (PreferredOutlineFormat == TPreferredBezierCurve::pbcQuadraticTTF)
    Elements->SetAllBezierCurves(TBezierCurve::bcQuadraticTTF, 0.5);
  else if (PreferredOutlineFormat == TPreferredBezierCurve::pbcCubicCFF)
    Elements->SetAllBezierCurves(TBezierCurve::bcCubicCFF, 0.5);
  if (PerformExchangeTransform) {
    // This list only refers to the contours of the paths, so fitting it moves the points of
    // Elements themselves, which is why Elements is told of the change.
    TOutlineContours contours(false);
    for (TOutlineElement* e : *Elements)
      if (TOutlinePath* path = e->AsPath()) contours.AddReference(path->Contour());
    FitVectorImage(contours);
    Elements->Changed();
  }
}

void TActionOutlineAddElements::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  if (!Elements) {
    WriteBoolean(aStream, false);
    return;
  }
  AddElementsToLayer(aLayer, *Elements, aStream);
}

// ---- TActionOutlineAddComponents

void TActionOutlineAddComponents::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  selection.ClearSelections();
  // Sorting a copy leaves GlyphList as it was given. Duplicates stay: 7, 3, 7 is added as 3, 7, 7.
  std::vector<int32_t> glyphs = GlyphList;
  std::sort(glyphs.begin(), glyphs.end());
  TOutlineBase& outline = aLayer->Outline();
  for (int32_t index : glyphs) {
    if (index < 0 || index >= fFontContainer->Count()) continue;
    // An addition can fail for reasons other than a bound, so the refusal count is noted first,
    // and a warning is deferred only if the count has grown.
    const int32_t refused = BoundCheck().Refused();
    if (outline.AddGlyphMember(fFontContainer->Items(index), &BoundCheck()))
      selection.AddElementSelection(outline.Elements().Count() - 1);
    else if (BoundCheck().Refused() > refused && aLayer->Glyph())
      DeferPastBound(aLayer->Glyph()->Name(), BoundCheck().LastRefusal());
  }
  // The flag is true even if every glyph was skipped. The index list is then empty, and a reader
  // of the record finds no element to handle.
  WriteBoolean(aStream, true);
  selection.ElementSelection().SaveToStream(aStream);
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) glyph->InternalPropertyChangedAnchors();
}

// ---- TActionOutlineDuplicateElements

bool TActionOutlineDuplicateElements::IncludeLayer(TGlyphLayerNew* aLayer) {
  // Layers that are empty or purely composite are left out.
  const TGlyphType type = aLayer->Outline().GlyphType();
  return type == TGlyphType::gtSimple || type == TGlyphType::gtHybrid;
}

void TActionOutlineDuplicateElements::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TCM matrix = MatrixIdentity();
  MatrixTranslate(matrix, Offset.X, Offset.Y);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The copies are gathered in a list of their own, so the layer's list does not grow while its
  // elements are being copied. AddElementsToLayer then adds, selects and records them like any
  // other new elements.
  TOutlineElements copies(&aLayer->Outline());
  for (TOutlineElement* e : SelectedElements(elements, fElementSelection))
    if (TOutlineElement* copy = copies.AddElement(*e)) {
      copy->TransMatrix(matrix);
      // A copy is a new outline: its points must not share the originals'
      // node ids, or decorations would find two nodes.
      if (TOutlinePath* path = copy->AsPath())
        for (TTrueTypePoint* p : path->Contour()) p->SetNodeId(NewNodeId());
    }
  AddElementsToLayer(aLayer, copies, aStream);
}

// ---- TActionOutlineTransformElements

// Whether the inverse matrix takes every selected element and anchor back to
// what it was, bit for bit. Rounding (a rotation, a scale by a third) and
// anchors cut to whole 16-bit units make it miss; the step then keeps the
// elements themselves, so that undo is exact.
bool TActionOutlineTransformElements::InverseRestoresExactly(TGlyphLayerNew* aLayer, const TCM& aInverse) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The round trip is tried on copies, so the layer itself is not touched.
  TOutlineElements copies(&aLayer->Outline());
  for (TOutlineElement* e : SelectedElements(elements, fElementSelection)) {
    TOutlineElement* copy = copies.AddElement(*e);
    if (!copy) return false;
    copy->TransMatrix(Matrix);
    copy->TransMatrix(aInverse);
    TMemoryStream before, after;
    // Comparing the saved bytes covers all that an element's record holds, not just its
    // coordinates.
    e->SaveToStream(before);
    copy->SaveToStream(after);
    if (before.Bytes() != after.Bytes()) return false;
  }
  for (const TAnchorSelectionItem& item : fAnchors)
    if (TOTGPOSAnchor* anchor = SelectedAnchor(fFontContainer, aLayer, item)) {
      TOTGPOSAnchor copy = *anchor;
      copy.TransMatrix(Matrix, false);
      copy.TransMatrix(aInverse, false);
      // Anchors show why the trial is needed: at half scale, one at 101 goes to 50 or 51 and comes
      // back as 100 or 102, so the test fails.
      if (copy.XCoord != anchor->XCoord || copy.YCoord != anchor->YCoord) return false;
    }
  return true;
}

void TActionOutlineTransformElements::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TCM inverse = Matrix;
  // The anchors are collected afresh from this layer, and before InverseRestoresExactly, which
  // reads them. Those that attach automatically are left out, so neither the transform nor the
  // record touches them.
  fAnchors.Clear();
  for (const TAnchorSelectionItem& item : aLayer->Selection().AnchorSelection())
    if (TOTGPOSAnchor* anchor = SelectedAnchor(fFontContainer, aLayer, item))
      if (!anchor->AutoAttach()) fAnchors.AddSelection(item.AnchorClassIndex, item.Mark, item.ComponentIndex);
  // MatrixInvert works in place and fails on a matrix such as a scale by zero; the trial is then
  // not run. The result picks the form of the record: two matrices, or the saved elements and
  // anchors.
  const bool invertible = MatrixInvert(inverse) && InverseRestoresExactly(aLayer, inverse);
  WriteBoolean(aStream, invertible);
  fElementSelection.SaveToStream(aStream);
  WriteCoordinate(aStream, aLayer->SelectionBoundingBoxes().ControlPoint());
  fAnchors.SaveToStream(aStream);
  if (invertible) {
    // The matrix to apply next stands first: undo applies the first one and writes the pair in
    // swapped order.
    WriteMatrix(aStream, inverse);
    WriteMatrix(aStream, Matrix);
  } else {
    TOutlineElements& elements = aLayer->Outline().Elements();
    // The old state has to be saved before ApplyMatrix below changes the same elements and anchors
    // in place.
    for (TOutlineElement* e : SelectedElements(elements, fElementSelection)) e->SaveToStream(aStream);
    for (const TAnchorSelectionItem& item : fAnchors)
      if (TOTGPOSAnchor* anchor = SelectedAnchor(fFontContainer, aLayer, item)) anchor->SaveToStreamQM14(aStream);
  }
  ApplyMatrix(aLayer, Matrix);
}

void TActionOutlineTransformElements::ApplyMatrix(TGlyphLayerNew* aLayer, const TCM& aMatrix) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (TOutlineElement* e : SelectedElements(elements, fElementSelection)) e->TransMatrix(aMatrix);
  for (const TAnchorSelectionItem& item : fAnchors)
    if (TOTGPOSAnchor* anchor = SelectedAnchor(fFontContainer, aLayer, item)) anchor->TransMatrix(aMatrix, false);
  Changed(aLayer);
}

// Anchors are not part of the outline, so the glyph is told about them separately. A change to a
// smart layer also makes the glyph's interpolator out of date.
void TActionOutlineTransformElements::Changed(TGlyphLayerNew* aLayer) {
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) {
    glyph->AnchorsChanged();
    if (dynamic_cast<TGlyphLayerSmart*>(aLayer)) glyph->Layers().InvalidateSmartInterpolator();
  }
  aLayer->Outline().Changed();
}

void TActionOutlineTransformElements::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                      TStream& aStreamOut) {
  const bool invertible = ReadBoolean(aStreamIn);
  WriteBoolean(aStreamOut, invertible);
  fElementSelection.LoadFromStream(aStreamIn);
  const TCoordinatePoint pivot = ReadCoordinate(aStreamIn);
  // The present control point is read before the recorded one replaces it, so the inverse record
  // can bring it back.
  const TCoordinatePoint current = aLayer->SelectionBoundingBoxes().ControlPoint();
  aLayer->SelectionBoundingBoxes().SetControlPoint(pivot);
  fAnchors.LoadFromStream(aStreamIn);
  aLayer->Selection().AnchorSelection().Assign(fAnchors);
  fElementSelection.SaveToStream(aStreamOut);
  WriteCoordinate(aStreamOut, current);
  fAnchors.SaveToStream(aStreamOut);
  if (invertible) {
    const TCM back = ReadMatrix(aStreamIn);
    const TCM again = ReadMatrix(aStreamIn);
    // A record that held the inverse and then Matrix goes out as Matrix and then the inverse.
    WriteMatrix(aStreamOut, again);
    WriteMatrix(aStreamOut, back);
    ApplyMatrix(aLayer, back);
  } else {
    TOutlineElements& elements = aLayer->Outline().Elements();
    for (TOutlineElement* e : SelectedElements(elements, fElementSelection)) {
      // Each element is saved just before it is overwritten. They are changed in place, so no
      // index shifts between the two records.
      e->SaveToStream(aStreamOut);
      e->LoadFromStream(aStreamIn, kElementVersion);
    }
    for (const TAnchorSelectionItem& item : fAnchors)
      if (TOTGPOSAnchor* anchor = SelectedAnchor(fFontContainer, aLayer, item)) {
        anchor->SaveToStreamQM14(aStreamOut);
        anchor->LoadFromStreamQM14(aStreamIn);
      }
    // In the other branch ApplyMatrix has already announced the change.
    Changed(aLayer);
  }
  PresentElementSelection(aLayer);
}

// ---- TActionOutlineDeleteElements

bool TActionOutlineDeleteElements::IncludeLayer(TGlyphLayerNew* aLayer) {
  return !aLayer->Outline().Elements().IsEmpty();
}

void TActionOutlineDeleteElements::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Only indexes of this layer: the same selection reaches every layer.
  TElementSelection indexes;
  for (const TElementSelectionItem& item : fElementSelection)
    if (elements.ValidIndex(item.ElementIndex)) indexes.AddSelection(item.ElementIndex);
  // Undo puts the elements back one at a time, so their order matters: a selection of 4 and 1 is
  // recorded as 1, 4, and index 4 is a place in the list again when its turn comes.
  indexes.SortByIndex();
  fElementSelection.Assign(indexes);
  indexes.SaveToStream(aStream);
  // Saving has to come before the deletion, which shifts the indexes of the elements that remain.
  for (const TElementSelectionItem& item : indexes) elements.SaveElementToStream(aStream, item.ElementIndex);
  elements.DeleteElements(indexes);
  aLayer->Selection().ClearSelections();
  aLayer->Selection().AnchorSelection().Clear();
  aLayer->Selection().ColorGlyphSelection().Clear();
  aLayer->Outline().Changed();
}

// Only the indexes go into the inverse record. The restored elements are in the layer again, so
// redo can save them itself before it deletes them.
void TActionOutlineDeleteElements::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TElementSelection indexes;
  indexes.LoadFromStream(aStreamIn);
  indexes.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : indexes)
    elements.LoadElementFromStream(aStreamIn, item.ElementIndex, kElementVersion);
  aLayer->Selection().ClearSelections();
  fElementSelection.Assign(indexes);
  PresentElementSelection(aLayer);
  aLayer->Outline().Changed();
}

// Works from the recorded indexes, not from the current selection, and writes indexes and elements
// in the form UndoLayerChange reads.
void TActionOutlineDeleteElements::RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TElementSelection indexes;
  indexes.LoadFromStream(aStreamIn);
  indexes.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : indexes) elements.SaveElementToStream(aStreamOut, item.ElementIndex);
  elements.DeleteElements(indexes);
  aLayer->Selection().ClearSelections();
  aLayer->Outline().Changed();
}

// ---- TActionOutlineContoursOperation

bool TActionOutlineContoursOperation::IncludeLayer(TGlyphLayerNew* aLayer) {
  return aLayer->Outline().GlyphType() != TGlyphType::gtEmpty;
}

void TActionOutlineContoursOperation::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveOutlineToStream(aStream);
  // With nothing selected, a union takes all elements, while the other operations take only the
  // first path.
  if (fElementSelection.IsEmpty()) {
    if (Operation == TMSIOperation::opUnion)
      SelectAllElements(aLayer);
    else
      SelectFirstPath(aLayer);
  }
  // Decomposing can change element indexes, so the selection is handed on through this list
  // instead of fElementSelection. The list as it stands after the operation becomes the selection
  // of both the action and the layer.
  TElementSelection decomposed;
  aLayer->Decompose(fElementSelection, decomposed);
  aLayer->ContoursOperation(decomposed, Operation, 0);
  fElementSelection.Assign(decomposed);
  aLayer->Selection().ClearSelections();
  aLayer->Selection().ElementSelection().Assign(decomposed);
  aLayer->Outline().Changed();
}

void TActionOutlineContoursOperation::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                      TStream& aStreamOut) {
  // The operation can change any part of the outline, so undo swaps all of it, saving the present
  // one before the load replaces it.
  aLayer->SaveOutlineToStream(aStreamOut);
  aLayer->LoadOutlineFromStream(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
}

// ---- TActionOutlineReplaceGlyphMember

bool TActionOutlineReplaceGlyphMember::IncludeLayer(TGlyphLayerNew* aLayer) {
  const TGlyphType type = aLayer->Outline().GlyphType();
  return type == TGlyphType::gtComposite || type == TGlyphType::gtHybrid;
}

// Gives one component a new glyph and records the one it had, so calling it with the values of a
// record writes the inverse record. Member 2 going from glyph 40 to 55 records 2, 40; undo brings
// back 40 and records 2, 55. The exception is thrown before the first write, so it leaves no
// partial record.
void TActionOutlineReplaceGlyphMember::SwapMember(TGlyphLayerNew* aLayer, int32_t aMemberIndex, int32_t aGlyphIndex,
                                                 TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TOutlineComponent* component = elements[aMemberIndex]->AsComponent();
  if (!component)
    throw FontException(QStringLiteral("Element %1 is not a component").arg(aMemberIndex));
  TGlyphContainer* glyph = fFontContainer->Items(aGlyphIndex);
  WriteInt32(aStream, aMemberIndex);
  const IMemberGlyph* current = component->Component().Glyph();
  // A component with no glyph attached records the index it keeps itself.
  WriteInt32(aStream, current ? current->GlyphIndex() : int32_t(component->Component().GlyphIndexOrg));
  component->Component().SetGlyphAndIndex(glyph);
  component->Changed();
  aLayer->Outline().Changed();
}

void TActionOutlineReplaceGlyphMember::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  // A member that would let some glyph nest past the bound is refused; the
  // record then keeps the member it has.
  TOutlineElements& elements = aLayer->Outline().Elements();
  TOutlineComponent* component = MemberIndex >= 0 && MemberIndex < elements.Count() ? elements[MemberIndex]->AsComponent() : nullptr;
  TGlyphCore* own = aLayer->Glyph();
  if (component && own && fFontContainer->ValidGlyphId(GlyphIndex) &&
      !MemberFits(*own, *fFontContainer->Items(GlyphIndex))) {
    // The record says nothing changed: undo swaps the member with itself.
    const IMemberGlyph* current = component->Component().Glyph();
    WriteInt32(aStream, MemberIndex);
    WriteInt32(aStream, current ? current->GlyphIndex() : int32_t(component->Component().GlyphIndexOrg));
    return;
  }
  SwapMember(aLayer, MemberIndex, GlyphIndex, aStream);
}

void TActionOutlineReplaceGlyphMember::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t member = ReadInt32(aStreamIn);
  const int32_t glyph = ReadInt32(aStreamIn);
  SwapMember(aLayer, member, glyph, aStreamOut);
}

// ---- TActionOutlineSmartCoordinates

void TActionOutlineSmartCoordinates::ApplyCoordinates(TGlyphLayerNew* aLayer, int32_t aElementIndex,
                                                      const TVarCoordinates& aCoordinates, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TOutlineComponent* component = nullptr;
  if (!elements.ElementAsComponent(aElementIndex, component)) {
    // A record all the same, which a replay reads and skips.
    WriteInt32(aStream, aElementIndex);
    // The -1 marks an element that was skipped. It differs from 0, which stands for a component
    // that had no coordinates.
    WriteInt32(aStream, -1);
    return;
  }
  // This is a reference, not a copy, so the old coordinates are written out before
  // SetSmartCoordinates is called.
  const TVarCoordinates& current = component->Component().SmartCoordinates();
  WriteInt32(aStream, aElementIndex);
  WriteInt32(aStream, current.Count());
  if (current.Count() > 0) current.SaveToStreamQM14(aStream);
  component->Component().SetSmartCoordinates(aCoordinates);
  // The alignment is updated once the new coordinates are in and before the changes are announced.
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) glyph->Layers().UpdateConnectAlignment(*aLayer);
  component->Changed();
  aLayer->Outline().Changed();
}

void TActionOutlineSmartCoordinates::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  ApplyCoordinates(aLayer, ElementIndex, fNewCoordinates, aStream);
}

void TActionOutlineSmartCoordinates::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t index = ReadInt32(aStreamIn);
  const int32_t count = ReadInt32(aStreamIn);
  // The marker is passed on, so the inverse record also has an entry for this element and can be
  // replayed in the same way.
  if (count < 0) {
    WriteInt32(aStreamOut, index);
    WriteInt32(aStreamOut, count);
    return;
  }
  TVarCoordinates coordinates;
  // A count of 0 has no data behind it; applying the empty coordinates brings that state back.
  if (count > 0) coordinates.LoadFromStreamQM14(aStreamIn);
  ApplyCoordinates(aLayer, index, coordinates, aStreamOut);
}

// ---- TActionOutlineStrokeAttrs

void TActionOutlineStrokeAttrs::SetTargets(const std::vector<int32_t>& aIndices,
                                           const std::vector<TStrokeAttrs>& aAttrsPerIndex) {
  fElementIndices = aIndices;
  fNewAttrsPerElement = aAttrsPerIndex;
  // ApplyStrokeAttrs pairs the two lists by position, so they get the same length. Three indexes
  // with two sets of attributes gain a default-constructed third set, and surplus sets are cut
  // off.
  fNewAttrsPerElement.resize(fElementIndices.size());
}

void TActionOutlineStrokeAttrs::ApplyStrokeAttrs(TGlyphLayerNew* aLayer, const std::vector<int32_t>& aIndices,
                                                 const std::vector<TStrokeAttrs>& aAttrs, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  WriteInt32(aStream, int32_t(aIndices.size()));
  for (size_t i = 0; i < aIndices.size(); ++i) {
    const int32_t index = aIndices[i];
    WriteInt32(aStream, index);
    if (!elements.ValidIndex(index)) {
      // The filler keeps one full entry per index, so the count written above stays true. The
      // attributes given for this index are not applied.
      WriteStrokeAttrsRecord(aStream, TStrokeAttrs::Default());
      continue;
    }
    // The old attributes are written before the new ones are set. Undo calls this method with the
    // recorded values and so gets its inverse record in the same form.
    WriteStrokeAttrsRecord(aStream, elements[index]->StrokeAttrs());
    elements[index]->SetStrokeAttrs(aAttrs[i]);
  }
  aLayer->Outline().Changed();
}

void TActionOutlineStrokeAttrs::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  ApplyStrokeAttrs(aLayer, fElementIndices, fNewAttrsPerElement, aStream);
}

void TActionOutlineStrokeAttrs::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t n = ReadInt32(aStreamIn);
  if (n < 0) throw EReadError(QStringLiteral("Stroke record: count %1").arg(n));
  // An entry has 35 bytes, 4 for the index and 31 for the attributes, and the length is checked
  // before the vectors are sized from n. The product is widened because 100,000,000 entries make
  // 3,500,000,000 bytes, more than an int32_t can hold.
  aStreamIn.RequireRemaining(int64_t(n) * 35, "stroke attributes");
  std::vector<int32_t> indices(static_cast<size_t>(n), 0);
  std::vector<TStrokeAttrs> attrs(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    indices[size_t(i)] = ReadInt32(aStreamIn);
    attrs[size_t(i)] = ReadStrokeAttrsRecord(aStreamIn);
  }
  ApplyStrokeAttrs(aLayer, indices, attrs, aStreamOut);
}

}  // namespace qm
