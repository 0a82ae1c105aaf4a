/*
 * Carries out point and contour edits on one layer and records what reverses them. The edits work
 * on the selections held by the action; a replay loads these from the record first, so reading
 * must follow the order of writing exactly. Depending on the edit, the record holds an inverse
 * operation, single points, whole elements or the complete outline. The undo routines write the
 * state they replace in the layout they read, so their output can be replayed again. Deletion is
 * the exception: its undo inserts paths that its separate redo has to remove, and the two records
 * differ in what they store for such a path.
 */
#include "actions/fontactions.points.h"

#include <bit>

#include "actions/fontactions.elements.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "geometry/outlinecontours.corners.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

constexpr uint32_t kPointElementVersion = TOutlineElement::kUniversalVersion;

// No count is written. The reader takes it from the contour, so the contour must be loaded before
// its ids are read.
void WriteNodeIds(TStream& aStream, const TContour& aContour) {
  for (const TTrueTypePoint* p : aContour) WriteInt64(aStream, p->NodeId());
}

void ReadNodeIds(TStream& aStream, TContour& aContour) {
  aStream.RequireRemaining(int64_t(aContour.Count()) * 8, "node ids");
  for (TTrueTypePoint* p : aContour) p->SetNodeId(ReadInt64(aStream));
}

// The path at aIndex, or the list's error for a record that names no path.
TOutlinePath* PathAt(TOutlineElements& aElements, int aIndex) {
  TOutlinePath* path = aElements[aIndex]->AsPath();
  if (!path) throw EOutlineElementError(QStringLiteral("Element %1 is not a path").arg(aIndex));
  return path;
}

}  // namespace

// A quarter of the em, handed to the point deletion as its margin: 250 units for an em of 1000.
double PointDeletionMargin(TFontContainer& aFontContainer) {
  return aFontContainer.GlobalMetrics().fUnitsPerEm * 0.25;
}

bool LayerHasContours(TGlyphLayerNew* aLayer) {
  const TGlyphType type = aLayer->Outline().GlyphType();
  return type == TGlyphType::gtSimple || type == TGlyphType::gtHybrid;
}

// ---- TActionOutlineDeletePoints

bool TActionOutlineDeletePoints::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineDeletePoints::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  // The selection leads the record; DoDeletePoints then appends the element count and the states
  // to the same stream. The layer's own selection is cleared afterwards because its indices belong
  // to the outline before the deletion.
  fPointSelection.SaveToStream(aStream);
  aLayer->Outline().Elements().DoDeletePoints(fPointSelection, Smart, PointDeletionMargin(*fFontContainer), &aStream);
  aLayer->Selection().ClearPointSelection();
  aLayer->Outline().Changed();
}

void TActionOutlineDeletePoints::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TPointSelection selection;
  selection.LoadFromStream(aStreamIn);
  selection.SaveToStream(aStreamOut);
  const int32_t n = ReadInt32(aStreamIn);
  if (n < 0) throw EReadError(QStringLiteral("Deletion record: element count %1").arg(n));
  // An element takes at least its state byte, so a count larger than the bytes left is refused
  // before the outline is touched.
  aStreamIn.RequireRemaining(n, "deletion states");
  WriteInt32(aStreamOut, n);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The index e counts elements as they were before the deletion. State 0 left the element alone,
  // 1 changed its contour, 2 removed the whole path. Ascending order is required: with states 0,
  // 2, 0 the path inserted at 1 pushes its successor to 2, where the next round expects it.
  for (int32_t e = 0; e < n; ++e) {
    const uint8_t state = ReadUInt8(aStreamIn);
    WriteUInt8(aStreamOut, state);
    if (state == 0) continue;
    if (state == 1) {
      TOutlinePath* path = PathAt(elements, e);
      TContour& contour = path->Contour();
      // The present contour and ids go out before the stored ones replace them. ReadNodeIds relies
      // on the point count that LoadFromStream has just set.
      contour.SaveToStream(aStreamOut);
      WriteNodeIds(aStreamOut, contour);
      contour.LoadFromStream(aStreamIn);
      ReadNodeIds(aStreamIn, contour);
      path->Changed();
    } else if (state == 2) {
      // Only the state byte goes out for this path. The redo deletes it again and takes the
      // contour from the outline itself, so there is nothing more to store.
      TOutlinePath* path = elements.InsertPath(e, TBezierCurve::bcQuadraticTTF);
      path->Contour().LoadFromStream(aStreamIn);
      path->SetMask(ReadBoolean(aStreamIn));
      path->SetStrokeAttrs(ReadStrokeAttrsRecord(aStreamIn));
      ReadNodeIds(aStreamIn, path->Contour());
      path->Changed();
    } else {
      throw EReadError(QStringLiteral("Deletion record: state %1 of element %2").arg(state).arg(e));
    }
  }
  // Assigned only now that the deleted points exist again, so that the indices name the points
  // that were selected.
  fPointSelection.Assign(selection);
  PresentPointSelection(aLayer);
  aLayer->Outline().Changed();
}

void TActionOutlineDeletePoints::RedoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TPointSelection selection;
  selection.LoadFromStream(aStreamIn);
  selection.SaveToStream(aStreamOut);
  const int32_t n = ReadInt32(aStreamIn);
  if (n < 0) throw EReadError(QStringLiteral("Deletion record: element count %1").arg(n));
  aStreamIn.RequireRemaining(n, "deletion states");
  WriteInt32(aStreamOut, n);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Marks left from earlier work would make DeleteMarkedElements remove elements that the record
  // does not name.
  elements.ClearMarks();
  for (int32_t e = 0; e < n; ++e) {
    const uint8_t state = ReadUInt8(aStreamIn);
    WriteUInt8(aStreamOut, state);
    if (state == 0) continue;
    TOutlinePath* path = PathAt(elements, e);
    TContour& contour = path->Contour();
    contour.SaveToStream(aStreamOut);
    if (state == 1) {
      WriteNodeIds(aStreamOut, contour);
      contour.LoadFromStream(aStreamIn);
      ReadNodeIds(aStreamIn, contour);
      path->Changed();
    } else if (state == 2) {
      // Mask, stroke attributes and node ids follow the contour in the order in which the undo
      // reads them.
      WriteBoolean(aStreamOut, path->Mask());
      WriteStrokeAttrsRecord(aStreamOut, path->StrokeAttrs());
      WriteNodeIds(aStreamOut, contour);
      // Only marked here and removed together after the loop. Deleting path 1 of 0, 1, 2 at once
      // would move path 2 to index 1, and its state would then be applied to the wrong element.
      path->MarkForDeletion();
    } else {
      throw EReadError(QStringLiteral("Deletion record: state %1 of element %2").arg(state).arg(e));
    }
  }
  elements.DeleteMarkedElements();
  aLayer->Selection().ClearPointSelection();
  aLayer->Outline().Changed();
}

// ---- TActionOutlineTransformPoints

bool TActionOutlineTransformPoints::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

// Whether the inverse matrix takes every selected point back to where it
// was, bit for bit; when rounding makes it miss, the step keeps the outline
// itself, so that undo is exact.
bool TActionOutlineTransformPoints::InverseRestoresExactly(TGlyphLayerNew* aLayer, const TCM& aInverse) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    // An item that names no node is passed over here as it is in ApplyMatrix, so it has no say in
    // the outcome.
    if (!elements.GetNode(item, node)) continue;
    const TCoordinatePoint back =
        TransformCoordinateAffine(aInverse, TransformCoordinateAffine(Matrix, node->Coordinate));
    // Comparing the bits is stricter than ==, which would take -0.0 and 0.0 for the same
    // coordinate.
    if (std::bit_cast<uint64_t>(back.X) != std::bit_cast<uint64_t>(node->Coordinate.X) ||
        std::bit_cast<uint64_t>(back.Y) != std::bit_cast<uint64_t>(node->Coordinate.Y))
      return false;
  }
  return true;
}

void TActionOutlineTransformPoints::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TCM inverse = Matrix;
  // Decided before the points move, because the test sends their present coordinates forth and
  // back. A matrix without an inverse skips the test and leads to the stored outline.
  const bool invertible = MatrixInvert(inverse) && InverseRestoresExactly(aLayer, inverse);
  WriteBoolean(aStream, invertible);
  fPointSelection.SaveToStream(aStream);
  WriteCoordinate(aStream, aLayer->SelectionBoundingBoxes().ControlPoint());
  if (invertible) {
    // The matrix to apply next comes first. For a move by 10 the record holds -10, +10; undo
    // applies -10 and writes +10, -10, from which the redo applies +10.
    WriteMatrix(aStream, inverse);
    WriteMatrix(aStream, Matrix);
  } else {
    aLayer->SaveOutlineToStream(aStream);
  }
  ApplyMatrix(aLayer, Matrix);
}

void TActionOutlineTransformPoints::ApplyMatrix(TGlyphLayerNew* aLayer, const TCM& aMatrix) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    if (elements.GetNode(item, node)) node->TransMatrix(aMatrix);
  }
  // All elements are told of the change, not just those with selected points.
  for (TOutlineElement* e : elements) e->Changed();
  aLayer->Outline().Changed();
}

void TActionOutlineTransformPoints::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  const bool invertible = ReadBoolean(aStreamIn);
  WriteBoolean(aStreamOut, invertible);
  fPointSelection.LoadFromStream(aStreamIn);
  const TCoordinatePoint pivot = ReadCoordinate(aStreamIn);
  // Read before the stored pivot replaces it, so that the output gets the control point which the
  // opposite replay has to bring back.
  const TCoordinatePoint current = aLayer->SelectionBoundingBoxes().ControlPoint();
  aLayer->SelectionBoundingBoxes().SetControlPoint(pivot);
  fPointSelection.SaveToStream(aStreamOut);
  WriteCoordinate(aStreamOut, current);
  if (invertible) {
    const TCM back = ReadMatrix(aStreamIn);
    const TCM again = ReadMatrix(aStreamIn);
    WriteMatrix(aStreamOut, again);
    WriteMatrix(aStreamOut, back);
    ApplyMatrix(aLayer, back);
  } else {
    // The outline is swapped as a whole: the present one is saved first, then the stored one is
    // loaded over it.
    aLayer->SaveOutlineToStream(aStreamOut);
    aLayer->LoadOutlineFromStream(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
  }
  PresentPointSelection(aLayer);
}

// ---- TActionOutlineAddPointsGeneric

bool TActionOutlineAddPointsGeneric::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineAddPointsGeneric::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  // AddPoints walks the items from the end and depends on this order. The element selection made
  // from the points then names the paths to be saved.
  fPointSelection.SortByIndex();
  fElementSelection.FromPoints(fPointSelection);
  TOutlineElements& elements = aLayer->Outline().Elements();
  fElementSelection.SaveToStream(aStream);
  // The elements are stored whole before a point is added, so undo replaces them instead of taking
  // single points out.
  for (const TElementSelectionItem& item : fElementSelection) elements[item.ElementIndex]->SaveToStream(aStream);
  fPointSelection.SaveToStream(aStream);
  if (fActionType == TActionType::atOutlineExtendCorner)
    ExtendCorners(aLayer);
  else
    AddPoints(aLayer);
  // The record ends with the selections before and after the change, and a replay swaps the two.
  aLayer->Selection().PointSelection().SaveToStream(aStream);
  aLayer->Outline().Changed();
}

void TActionOutlineAddPointsGeneric::AddPoints(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TPointSelection added;
  // From the last item to the first, so that an insertion does not shift the items still to come:
  // for points 2 and 5 the new point goes in at 6 first, then at 3.
  for (int i = fPointSelection.Count() - 1; i >= 0; --i) {
    const TPointSelectionItem item = fPointSelection.Items(i);
    TOutlinePath* path = nullptr;
    if (!elements.ElementAsPath(item.ElementIndex, path)) continue;
    TContour& contour = path->Contour();
    if (item.PointIndex < 0 || item.PointIndex >= contour.Count()) continue;
    // Entries collected earlier must move up before the new one joins them. In the case of points
    // 2 and 5, the entry 6 becomes 7 once a point is inserted at 3.
    added.PointInserted(item.ElementIndex, item.PointIndex + 1);
    added.AddSelection(item.ElementIndex, item.PointIndex + 1);
    const TCoordinatePoint a = contour.Items(item.PointIndex)->Coordinate;
    const TCoordinatePoint b = contour.PointAfter(item.PointIndex)->Coordinate;
    // The new on-curve point lies halfway to the next point: between (0, 0) and (100, 50) it is
    // placed at (50, 25).
    contour.InsertNewCoordinatePoint(item.PointIndex + 1, TCoordinatePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2}, true);
    path->Changed();
  }
  // A cubic segment keeps two control points: a lone one is doubled.
  for (int e = 0; e < elements.Count(); ++e) {
    TOutlinePath* path = elements[e]->AsPath();
    if (!path || path->Contour().BezierCurve() != TBezierCurve::bcCubicCFF) continue;
    TContour& contour = path->Contour();
    for (int i = contour.Count() - 1; i >= 0; --i) {
      if (contour.Count() < 3 || contour.Items(i)->OnCurve) continue;
      // Off-curve with both neighbours on the curve means a lone control point. The copy goes in
      // behind it at the same coordinates, and the backward loop keeps the indices still to be
      // visited valid.
      if (!contour.PointBefore(i)->OnCurve || !contour.PointAfter(i)->OnCurve) continue;
      contour.InsertNewCoordinatePoint(i + 1, contour.Items(i)->Coordinate, false);
      added.PointInserted(e, i + 1);
      added.AddSelection(e, i + 1);
      path->Changed();
    }
  }
  aLayer->Selection().PointSelection().Assign(added);
}

void TActionOutlineAddPointsGeneric::ExtendCorners(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The flags must be reset before the loop marks nodes, since ExtendCorners on the elements works
  // from those marks.
  elements.InitContourFlags();
  std::vector<TGlyphLayerNew*> masters;
  if (TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph())) masters = GlyphMasterLayers(glyph);
  // Answers no when the other layer has no path at that element index or too few points in it, so
  // masters of different structure can be asked as well.
  auto cornerIn = [](TGlyphLayerNew* aOther, int aElement, int aPoint) {
    TOutlinePath* path = nullptr;
    if (!aOther->Outline().Elements().ElementAsPath(aElement, path)) return false;
    return aPoint < path->Contour().Count() && IsCornerNode(path->Contour(), aPoint);
  };
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    if (!elements.GetNode(item, node) || !node->OnCurve) continue;
    // The layer itself is asked first. A node that is no corner here still counts when the point
    // with the same indices in another master is one.
    bool corner = cornerIn(aLayer, item.ElementIndex, item.PointIndex);
    for (size_t m = 0; m < masters.size() && !corner; ++m)
      if (masters[m] != aLayer) corner = cornerIn(masters[m], item.ElementIndex, item.PointIndex);
    if (corner) node->Flags = TTrueTypePointFlags{TTrueTypePointFlag::ttpfExtendCorners};
  }
  elements.ExtendCorners();
  // The added points shift the indices, so the old selection would name other points.
  aLayer->Selection().ClearPointSelection();
}

void TActionOutlineAddPointsGeneric::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn,
                                                    TStream& aStreamOut) {
  aLayer->Selection().ClearSelections();
  fElementSelection.LoadFromStream(aStreamIn);
  fElementSelection.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : fElementSelection) {
    TOutlineElement* e = elements[item.ElementIndex];
    // Saved and loaded one element at a time, in the order of the stored selection, which keeps
    // both streams in step.
    e->SaveToStream(aStreamOut);
    e->LoadFromStream(aStreamIn, kPointElementVersion);
  }
  fPointSelection.LoadFromStream(aStreamIn);
  TPointSelection other;
  other.LoadFromStream(aStreamIn);
  // The selection after the change goes out in first place and the one before it in second. The
  // next replay thus loads and shows the other of the two.
  other.SaveToStream(aStreamOut);
  fPointSelection.SaveToStream(aStreamOut);
  PresentPointSelection(aLayer);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineMovePoints

QString TActionOutlineMovePoints::GetName() const {
  if (!fName.isEmpty()) return fName;
  QString name = QStringLiteral("Move Points");
  // The equality tests match only when that action stands alone, while Contains also matches
  // combinations. A position action wins over the rest, and off-curve wins over on-curve.
  if (Actions == TPointActions{TPointAction::paForceAlign}) name = QStringLiteral("Smooth and Align Curves");
  if (Actions == TPointActions{TPointAction::paSetForceG1}) name = QStringLiteral("Smooth Curves");
  if (Actions.Contains(TPointAction::paSetPosX) || Actions.Contains(TPointAction::paSetPosY))
    return QStringLiteral("Move Points");
  if (Actions.Contains(TPointAction::paSetOnCurve)) name = QStringLiteral("On-Curve Points");
  if (Actions.Contains(TPointAction::paSetOffCurve)) name = QStringLiteral("Off-Curve Points");
  return name;
}

TAutoSelect TActionOutlineMovePoints::GetAutoSelectAll() const {
  if (Actions.Contains(TPointAction::paSetOnCurve) || Actions.Contains(TPointAction::paSetOffCurve)) return {};
  return {TElementSelectionMode::smPoint};
}

bool TActionOutlineMovePoints::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineMovePoints::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  // Rounding with nothing selected applies to the whole layer, so the selection must be filled
  // before DoMovePoints gets it.
  if (Actions.Contains(TPointAction::paSetForceRound) && fPointSelection.IsEmpty()) SelectAllPoints(aLayer);
  TMemoryStream outline;
  // Saved beforehand because only the result of DoMovePoints tells which record is needed. If
  // contours were joined, the complete outline is kept; otherwise the list of moved points is
  // enough.
  aLayer->SaveOutlineToStream(outline);
  TMemoryStream points;
  // Offsets are rounded to whole units first, so an offset of 12.4 moves the points by 12.
  const bool joined = aLayer->Outline().Elements().DoMovePoints(fPointSelection, RoundToInt(Offset.X),
                                                                RoundToInt(Offset.Y), Actions, JoinMargin, &points);
  WriteBoolean(aStream, joined);
  if (joined)
    aStream.CopyFrom(outline, 0);
  else
    aStream.CopyFrom(points, 0);
  TPointSelection& shown = aLayer->Selection().PointSelection();
  // The move may leave a different selection in the layer, and the action takes it over; an empty
  // one leaves the action's own in place.
  if (!shown.IsEmpty()) fPointSelection.Assign(shown);
  aLayer->Outline().Changed();
}

void TActionOutlineMovePoints::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  const bool joined = ReadBoolean(aStreamIn);
  WriteBoolean(aStreamOut, joined);
  if (joined) {
    aLayer->SaveOutlineToStream(aStreamOut);
    aLayer->LoadOutlineFromStream(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
    aLayer->Outline().Changed();
    return;
  }
  fPointSelection.LoadFromStream(aStreamIn);
  const int32_t count = ReadInt32(aStreamIn);
  if (count < 0) throw EReadError(QStringLiteral("Moved points: count %1").arg(count));
  // An entry holds two Int32 indices, 8 bytes, and one stored point. The check comes before the
  // output and the outline are touched by the entries.
  aStreamIn.RequireRemaining(int64_t(count) * (8 + TTrueTypePoint::kStreamSize), "moved points");
  fPointSelection.SaveToStream(aStreamOut);
  WriteInt32(aStreamOut, count);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t e = ReadInt32(aStreamIn);
    const int32_t p = ReadInt32(aStreamIn);
    WriteInt32(aStreamOut, e);
    WriteInt32(aStreamOut, p);
    TTrueTypePoint* node = nullptr;
    if (elements.GetNode(e, p, node)) {
      // The node's present state goes out before the stored one overwrites it, so the same entry
      // serves the opposite direction.
      node->SaveToStream(aStreamOut);
      node->LoadFromStream(aStreamIn);
    } else {
      // The entry keeps its place in the record for the next replay.
      TTrueTypePoint stored;
      stored.LoadFromStream(aStreamIn);
      stored.SaveToStream(aStreamOut);
    }
  }
  for (TOutlineElement* e : elements) e->Changed();
  PresentPointSelection(aLayer);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineChangeFirstPoint

bool TActionOutlineChangeFirstPoint::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

// Turns the selected contours to their new first points and writes the selection that turns them
// back. Performing and undoing both run through here.
void TActionOutlineChangeFirstPoint::Rotate(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TPointSelection undo;
  undo.SetPointSelectionMode(fPointSelection.PointSelectionMode());
  TPointSelection first;
  first.SetPointSelectionMode(fPointSelection.PointSelectionMode());
  for (const TPointSelectionItem& item : fPointSelection) {
    TOutlinePath* path = nullptr;
    // Items that name no path or a point out of range keep their index, so the entry stays in the
    // record unchanged.
    int32_t index = item.PointIndex;
    if (elements.ElementAsPath(item.ElementIndex, path)) {
      TContour& contour = path->Contour();
      const int k = item.PointIndex;
      if (k >= 0 && k <= contour.Count()) {
        contour.SetFirstPoint(k);
        // The old first point now lies at Count - k: with 10 points and k = 3 it is at 7, and
        // starting from 7 restores the order. For k = 0 this gives Count itself, which is why the
        // range check lets k equal Count.
        index = contour.Count() - k;
        path->Changed();
      }
    }
    undo.AddSelection(item.ElementIndex, index);
    first.AddSelection(item.ElementIndex, 0);
  }
  undo.SaveToStream(aStream);
  // Replaced only after the loop, which still runs over it. The chosen points are now at index 0
  // of their contours.
  fPointSelection.Assign(first);
  aLayer->Outline().Changed();
}

void TActionOutlineChangeFirstPoint::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Control points of cubic contours are dropped as starting points, while off-curve points of
  // other contours stay. The loop runs backwards because removal shifts the items behind.
  for (int i = fPointSelection.Count() - 1; i >= 0; --i) {
    const TPointSelectionItem item = fPointSelection.Items(i);
    TOutlinePath* path = nullptr;
    TTrueTypePoint* node = nullptr;
    if (elements.ElementAsPath(item.ElementIndex, path) && elements.GetNode(item, node) &&
        path->Contour().BezierCurve() == TBezierCurve::bcCubicCFF && !node->OnCurve)
      fPointSelection.RemoveSelection(item.ElementIndex, item.PointIndex);
  }
  // Needed before Rotate: a second item of the same element would turn a contour that is already
  // turned, and its index would no longer fit.
  fPointSelection.RestrictOnePerElement();
  Rotate(aLayer, aStream);
  aLayer->Selection().PointSelection().Assign(fPointSelection);
}

void TActionOutlineChangeFirstPoint::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  // The recorded indices already name the way back, so undo is the same turn again. The filtering
  // of PerformLayer is not repeated, since the record was written after it.
  fPointSelection.LoadFromStream(aStreamIn);
  Rotate(aLayer, aStreamOut);
  PresentPointSelection(aLayer);
}

// ---- TActionOutlineToggleOpenContours

bool TActionOutlineToggleOpenContours::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer); }

void TActionOutlineToggleOpenContours::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  // In point mode the contours with selected points are meant, otherwise the selected elements.
  // With an empty selection both cases fall back on all paths.
  if (aLayer->SelectionMode() == TElementSelectionMode::smPoint) {
    if (fPointSelection.IsEmpty())
      SelectAllPaths(aLayer);
    else
      fElementSelection.FromPoints(fPointSelection);
  } else if (fElementSelection.IsEmpty()) {
    SelectAllPaths(aLayer);
  }
  // Written after the fallback has been settled, so that undo toggles the same elements whatever
  // is selected by then.
  fElementSelection.SaveToStream(aStream);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : fElementSelection)
    if (elements.ValidIndex(item.ElementIndex)) elements[item.ElementIndex]->ToggleOpenContour();
  aLayer->Outline().Changed();
}

void TActionOutlineToggleOpenContours::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  fElementSelection.LoadFromStream(aStreamIn);
  fElementSelection.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Toggling twice restores the contour, so the selection is all the record needs.
  for (const TElementSelectionItem& item : fElementSelection) elements[item.ElementIndex]->ToggleOpenContour();
  PresentElementSelection(aLayer);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineContoursDirection

bool TActionOutlineContoursDirection::IncludeLayer(TGlyphLayerNew* aLayer) {
  // Not tied to the glyph type as in the other edits here, but an empty selection leaves the layer
  // out instead of standing for all paths.
  return !aLayer->Outline().Elements().IsEmpty() && !fElementSelection.IsEmpty();
}

void TActionOutlineContoursDirection::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  fElementSelection.SaveToStream(aStream);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : fElementSelection)
    if (elements.ValidIndex(item.ElementIndex)) elements[item.ElementIndex]->ChangeContourDirection();
  aLayer->Outline().Changed();
}

void TActionOutlineContoursDirection::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  fElementSelection.LoadFromStream(aStreamIn);
  // Turning the direction a second time restores it, so undo performs the change again on the
  // stored selection, and PerformLayer writes the record for the redo.
  PerformLayer(aLayer, aStreamOut);
  PresentElementSelection(aLayer);
}

}  // namespace qm
