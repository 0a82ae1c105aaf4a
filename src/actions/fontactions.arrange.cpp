/*
 * Performs and undoes the moves that reorder, align or space out the selected elements or points
 * of one glyph layer. PerformLayer changes the layer and writes a record of the way back.
 * UndoLayer reads that record, applies it and writes one of the same shape to the output stream,
 * so the same code can serve undo and the replay after it. Reads must therefore follow the order
 * of the writes exactly. The selection held by the action is shared by all layers it runs on, so
 * each index is checked against the layer at hand before a perform uses it.
 */
#include "actions/fontactions.arrange.h"

#include <algorithm>

#include "actions/fontactions.points.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

// The glyph's default master layer when aLayer is a master layer and another
// one: it shows the same element selection.
TGlyphLayerNew* OtherDefaultMaster(TGlyphLayerNew* aLayer) {
  // Null for a helper or other non-master layer, for a layer without a glyph, and for the default
  // master itself, so callers need only one null test before mirroring a selection.
  if (!dynamic_cast<TGlyphLayerMaster*>(aLayer) || !aLayer->Glyph()) return nullptr;
  TGlyphLayerMaster* main = aLayer->Glyph()->Layers().DefaultMaster();
  return main != aLayer ? main : nullptr;
}

// An empty selection is still assigned, which clears the old one, but the layer then keeps its
// current selection mode.
void ShowElementSelection(TGlyphLayerNew* aLayer, const TElementSelection& aSelection) {
  aLayer->Selection().ElementSelection().Assign(aSelection);
  if (!aSelection.IsEmpty()) aLayer->SetSelectionMode(TElementSelectionMode::smElement);
}

// Only the indexes that name elements of this layer.
std::vector<int32_t> ValidIndexes(const TOutlineElements& aElements, const TElementSelection& aSelection) {
  // Keeps the order of the selection, so a caller that needs ascending indexes must sort first.
  std::vector<int32_t> out;
  for (const TElementSelectionItem& item : aSelection)
    if (aElements.ValidIndex(item.ElementIndex)) out.push_back(item.ElementIndex);
  return out;
}

// Called once after whole elements have been moved, when every offset is applied. The point and
// order actions call only Changed().
void Signal(TGlyphLayerNew* aLayer) {
  aLayer->Outline().Changed();
  aLayer->SelectionBoundingBoxes().ResetControlPointContour();
}

}  // namespace

// ---- captions

QString TActionOutlineOrderBase::GetName() const {
  // A name that was set wins over the caption derived from the action.
  if (!fName.isEmpty()) return fName;
  // Indexed by the enumerator's value, so the captions must stay in enum order and the bound below
  // must match their number. A value outside the table gives an empty string.
  static const char* const kNames[] = {"Bring To Front", "Send To Back", "Bring Forward",
                                       "Send Backward",  "Move Up",      "Move Down"};
  const int i = int(OrderAction);
  return i >= 0 && i < 6 ? QString::fromLatin1(kNames[i]) : QString();
}

QString TActionOutlineAlignBase::GetName() const {
  if (!fName.isEmpty()) return fName;
  static const char* const kNames[] = {"Align Left", "Align Center", "Align Right",
                                       "Align Top",  "Align Middle", "Align Bottom"};
  const int i = int(AlignAction);
  return i >= 0 && i < 6 ? QString::fromLatin1(kNames[i]) : QString();
}

QString TActionOutlineDistributeBase::GetName() const {
  if (!fName.isEmpty()) return fName;
  static const char* const kNames[] = {"Distribute Horizontally", "Distribute Vertically"};
  const int i = int(DistributeAction);
  return i >= 0 && i < 2 ? QString::fromLatin1(kNames[i]) : QString();
}

// ---- TActionOutlineElementsOrder

bool TActionOutlineElementsOrder::IncludeLayer(TGlyphLayerNew* aLayer) {
  return !aLayer->Outline().Elements().IsEmpty() && !fElementSelection.IsEmpty();
}

void TActionOutlineElementsOrder::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Ascending order matters below: the loops rely on it to keep the selected elements in their
  // order relative to one another.
  fElementSelection.SortByIndex();
  elements.ForceValidIndexes();
  TGlyphLayerNew* main = OtherDefaultMaster(aLayer);
  // Elements are held by pointer because every move shifts the indexes of others; each step looks
  // the current place up again with IndexOf.
  std::vector<TOutlineElement*> selected;
  for (int32_t index : ValidIndexes(elements, fElementSelection)) selected.push_back(elements[index]);
  const int count = elements.Count();
  bool moves = true;
  switch (OrderAction) {
    case TOrderAction::oaBringToFront:
      // Place 0 is the front. With A B C D E and C, E selected, C goes to 0 and E to 1, giving C E
      // A B D.
      for (size_t k = 0; k < selected.size(); ++k) elements.MoveEx(elements.IndexOf(selected[k]), int(k));
      break;
    // Works from the last selected element backwards, filling places from the end. With A B C D E
    // and B, D selected, D goes to 4 and then B to 3, giving A C E B D.
    case TOrderAction::oaSendToBack:
      for (size_t k = 0; k < selected.size(); ++k)
        elements.MoveEx(elements.IndexOf(selected[selected.size() - 1 - k]), count - 1 - int(k));
      break;
    case TOrderAction::oaBringForward:
      // Lowest index first, so a selected neighbour does not undo the step. With A B C and B, C
      // selected, B moves to 0 and C to 1, giving B C A; the other way round the two moves would
      // cancel out.
      for (TOutlineElement* e : selected) {
        const int at = elements.IndexOf(e);
        if (at - 1 >= 0) elements.MoveEx(at, at - 1);
      }
      break;
    case TOrderAction::oaSendBackward:
      // The mirror case: the highest index moves first, for the same reason.
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int at = elements.IndexOf(*it);
        if (at + 1 < count) elements.MoveEx(at, at + 1);
      }
      break;
    default:
      moves = false;
      break;
  }
  // The places after the move go into a local selection. fElementSelection must keep the places
  // from before, because the next layer is arranged from the same indexes.
  TElementSelection after;
  if (moves) {
    std::vector<int32_t> places;
    for (TOutlineElement* e : selected) places.push_back(elements.IndexOf(e));
    std::sort(places.begin(), places.end());
    for (int32_t place : places) after.AddSelection(place);
  }
  // Written after the moves, since the record lists the elements in their new order. The old
  // selection precedes the new one because UndoLayer shows the first it reads.
  elements.SaveIndexesToStream(aStream);
  fElementSelection.SaveToStream(aStream);
  aLayer->Selection().ElementSelection().Assign(after);
  if (main) main->Selection().ElementSelection().Assign(after);
  after.SaveToStream(aStream);
  aLayer->Outline().Changed();
}

void TActionOutlineElementsOrder::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TGlyphLayerNew* main = OtherDefaultMaster(aLayer);
  TOutlineElements& elements = aLayer->Outline().Elements();
  elements.RestoreIndexesFromStream(aStreamIn);
  // Saved after the restore, this gives the opposite permutation. If C of A B C went to the front,
  // the record held 2, 0, 1; undoing it writes 1, 2, 0.
  elements.SaveIndexesToStream(aStreamOut);
  TElementSelection shown;
  shown.LoadFromStream(aStreamIn);
  ShowElementSelection(aLayer, shown);
  if (main) ShowElementSelection(main, shown);
  TElementSelection other;
  other.LoadFromStream(aStreamIn);
  // The two selections are written in swapped order, so the next replay shows the other one.
  other.SaveToStream(aStreamOut);
  shown.SaveToStream(aStreamOut);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineElementsAlign

bool TActionOutlineElementsAlign::IncludeLayer(TGlyphLayerNew* aLayer) {
  return !aLayer->Outline().Elements().IsEmpty() && Selected();
}

void TActionOutlineElementsAlign::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  fElementSelection.SaveToStream(aStream);
  // The common box is complete before anything moves; otherwise the edge to align to would shift
  // while the elements are being aligned.
  TDoubleRect u{};
  bool first = true;
  for (int32_t index : ValidIndexes(elements, fElementSelection)) {
    const TDoubleRect b = elements[index]->VisualBoundingBox();
    if (first) {
      u = b;
      first = false;
    } else {
      u.Left = std::min(u.Left, b.Left);
      u.Top = std::min(u.Top, b.Top);
      u.Right = std::max(u.Right, b.Right);
      u.Bottom = std::max(u.Bottom, b.Bottom);
    }
  }
  // Loops over the whole selection, not just the valid indexes, so each item takes exactly two
  // Doubles in the record. UndoLayer counts on that fixed size.
  for (const TElementSelectionItem& item : fElementSelection) {
    double dx = 0, dy = 0;
    if (elements.ValidIndex(item.ElementIndex)) {
      const TDoubleRect b = elements[item.ElementIndex]->VisualBoundingBox();
      switch (AlignAction) {
        case TAlignAction::aaAlignLeft: dx = u.Left - b.Left; break;
        // With boxes spanning 0 to 100 and 50 to 250 the common centre is 125, so the first moves
        // by 75 and the second by -25.
        case TAlignAction::aaAlignCenter: dx = (u.Right + u.Left) / 2 - (b.Right + b.Left) / 2; break;
        case TAlignAction::aaAlignRight: dx = u.Right - b.Right; break;
        // Y grows upwards: Bottom holds the largest Y of a box and Top the smallest, so aligning
        // to the top uses Bottom.
        case TAlignAction::aaAlignTop: dy = u.Bottom - b.Bottom; break;
        case TAlignAction::aaAlignMiddle: dy = (u.Bottom + u.Top) / 2 - (b.Bottom + b.Top) / 2; break;
        case TAlignAction::aaAlignBottom: dy = u.Top - b.Top; break;
      }
    }
    WriteDouble(aStream, -dx);
    WriteDouble(aStream, -dy);
    if (elements.ValidIndex(item.ElementIndex)) elements[item.ElementIndex]->MoveElement(dx, dy);
  }
  Signal(aLayer);
}

void TActionOutlineElementsAlign::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->Selection().ClearSelections();
  fElementSelection.LoadFromStream(aStreamIn);
  fElementSelection.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  // Two Doubles of 8 bytes per item, checked before the first element is moved.
  aStreamIn.RequireRemaining(int64_t(fElementSelection.Count()) * 16, "align offsets");
  for (const TElementSelectionItem& item : fElementSelection) {
    const double x = ReadDouble(aStreamIn);
    const double y = ReadDouble(aStreamIn);
    // The offset just read is applied below, so its negative is what reverses this step.
    WriteDouble(aStreamOut, -x);
    WriteDouble(aStreamOut, -y);
    if (elements.ValidIndex(item.ElementIndex)) elements[item.ElementIndex]->MoveElement(x, y);
  }
  PresentElementSelection(aLayer);
  Signal(aLayer);
}

// ---- TActionOutlinePointsAlign

bool TActionOutlinePointsAlign::IncludeLayer(TGlyphLayerNew* aLayer) { return LayerHasContours(aLayer) && Selected(); }

void TActionOutlinePointsAlign::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  fPointSelection.SaveToStream(aStream);
  TDoubleRect r{};
  bool first = true;
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    // A point missing from this layer neither widens the box nor, in the loop below, gets a
    // record.
    if (!elements.GetNode(item, node)) continue;
    const TCoordinatePoint c = node->Coordinate;
    if (first) {
      r = TDoubleRect{c.X, c.Y, c.X, c.Y};
      first = false;
    } else {
      r.Left = std::min(r.Left, c.X);
      r.Top = std::min(r.Top, c.Y);
      r.Right = std::max(r.Right, c.X);
      r.Bottom = std::max(r.Bottom, c.Y);
    }
  }
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    if (!elements.GetNode(item, node)) continue;
    // Stores the coordinate itself instead of an offset, and must come before the switch
    // overwrites it.
    WriteCoordinate(aStream, node->Coordinate);
    switch (AlignAction) {
      case TAlignAction::aaAlignLeft: node->Coordinate.X = r.Left; break;
      case TAlignAction::aaAlignCenter: node->Coordinate.X = (r.Right + r.Left) / 2; break;
      case TAlignAction::aaAlignRight: node->Coordinate.X = r.Right; break;
      case TAlignAction::aaAlignTop: node->Coordinate.Y = r.Bottom; break;
      case TAlignAction::aaAlignMiddle: node->Coordinate.Y = (r.Bottom + r.Top) / 2; break;
      case TAlignAction::aaAlignBottom: node->Coordinate.Y = r.Top; break;
    }
    elements[item.ElementIndex]->Changed();
  }
  aLayer->Outline().Changed();
}

void TActionOutlinePointsAlign::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->Selection().ClearSelections();
  fPointSelection.LoadFromStream(aStreamIn);
  fPointSelection.SaveToStream(aStreamOut);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    // Must skip the same points as PerformLayer did. They have no coordinate in the stream, so
    // reading one here would shift all that follow.
    if (!elements.GetNode(item, node)) continue;
    const TCoordinatePoint stored = ReadCoordinate(aStreamIn);
    WriteCoordinate(aStreamOut, node->Coordinate);
    node->Coordinate = stored;
    elements[item.ElementIndex]->Changed();
  }
  PresentPointSelection(aLayer);
  aLayer->Outline().Changed();
}

// ---- TActionOutlineElementsDistribute

bool TActionOutlineElementsDistribute::IncludeLayer(TGlyphLayerNew* aLayer) {
  return !aLayer->Outline().Elements().IsEmpty() && Selected();
}

void TActionOutlineElementsDistribute::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  fElementSelection.SaveToStream(aStream);
  const bool horizontal = DistributeAction == TDistributeAction::daHorizontally;
  struct TEntry {
    int32_t Index;
    TDoubleRect Box;
    // Left + Right or Top + Bottom is twice the centre, which sorts the same way as the centre.
    double Key;
  };
  std::vector<TEntry> entries;
  for (int32_t index : ValidIndexes(elements, fElementSelection)) {
    const TDoubleRect b = elements[index]->VisualBoundingBox();
    entries.push_back({index, b, horizontal ? b.Left + b.Right : b.Top + b.Bottom});
  }
  // Stable, so elements with equal centres keep their selection order.
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
  const int n = int(entries.size());
  // Without an element between the outer two there is nothing to space. The zero count is still
  // written because UndoLayer always reads one.
  if (n < 3) {
    WriteInt32(aStream, 0);
    return;
  }
  auto centre = [horizontal](const TDoubleRect& b) {
    return horizontal ? (b.Left + b.Right) / 2 : (b.Top + b.Bottom) / 2;
  };
  const double first = centre(entries.front().Box);
  // Centres are spaced evenly, not the gaps between boxes. Centres 0, 10, 20 and 90 give a step of
  // 30, so the inner two move by 20 and 40 and the outer two stay.
  const double step = (centre(entries.back().Box) - first) / (n - 1);
  WriteInt32(aStream, n - 2);
  double running = first;
  for (int i = 1; i <= n - 2; ++i) {
    running += step;
    const double offset = running - centre(entries[size_t(i)].Box);
    const double dx = horizontal ? offset : 0;
    const double dy = horizontal ? 0 : offset;
    WriteInt32(aStream, entries[size_t(i)].Index);
    WriteDouble(aStream, -dx);
    WriteDouble(aStream, -dy);
    elements[entries[size_t(i)].Index]->MoveElement(dx, dy);
  }
  Signal(aLayer);
}

void TActionOutlineElementsDistribute::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->Selection().ClearSelections();
  fElementSelection.LoadFromStream(aStreamIn);
  fElementSelection.SaveToStream(aStreamOut);
  PresentElementSelection(aLayer);
  const int32_t m = ReadInt32(aStreamIn);
  if (m < 0) throw EReadError(QStringLiteral("Distribution record: count %1").arg(m));
  // Each entry is one Int32 and two Doubles, 20 bytes.
  aStreamIn.RequireRemaining(int64_t(m) * 20, "distribution entries");
  WriteInt32(aStreamOut, m);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (int32_t i = 0; i < m; ++i) {
    const int32_t index = ReadInt32(aStreamIn);
    const double x = ReadDouble(aStreamIn);
    const double y = ReadDouble(aStreamIn);
    WriteInt32(aStreamOut, index);
    WriteDouble(aStreamOut, -x);
    WriteDouble(aStreamOut, -y);
    elements[index]->MoveElement(x, y);
  }
  Signal(aLayer);
}

// ---- TActionOutlinePointsDistribute

bool TActionOutlinePointsDistribute::IncludeLayer(TGlyphLayerNew* aLayer) {
  return LayerHasContours(aLayer) && Selected();
}

void TActionOutlinePointsDistribute::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  fPointSelection.SaveToStream(aStream);
  const bool horizontal = DistributeAction == TDistributeAction::daHorizontally;
  auto value = [&](const TPointSelectionItem& aItem, double& aValue) {
    TTrueTypePoint* node = nullptr;
    if (!elements.GetNode(aItem, node)) return false;
    aValue = horizontal ? node->Coordinate.X : node->Coordinate.Y;
    return true;
  };
  // Sorts a copy, leaving fPointSelection in the order already saved.
  std::vector<TPointSelectionItem> items(fPointSelection.begin(), fPointSelection.end());
  std::stable_sort(items.begin(), items.end(), [&](const TPointSelectionItem& a, const TPointSelectionItem& b) {
    double va = 0, vb = 0;
    if (!value(a, va) || !value(b, vb)) return false;
    return va < vb;
  });
  const int n = int(items.size());
  double first = 0, last = 0;
  if (n < 3 || !value(items.front(), first) || !value(items.back(), last)) {
    WriteInt32(aStream, 0);
    return;
  }
  const double step = (last - first) / (n - 1);
  WriteInt32(aStream, n - 2);
  double running = first;
  for (int i = 1; i <= n - 2; ++i) {
    const TPointSelectionItem& item = items[size_t(i)];
    // Advances before the existence test, so an inner point this layer lacks still takes up its
    // step and the later points keep their spacing.
    running += step;
    WriteInt32(aStream, item.ElementIndex);
    WriteInt32(aStream, item.PointIndex);
    TTrueTypePoint* node = nullptr;
    // Both indexes are already written, so the entry counts towards n - 2 even without a
    // coordinate.
    if (!elements.GetNode(item, node)) continue;
    WriteCoordinate(aStream, node->Coordinate);
    (horizontal ? node->Coordinate.X : node->Coordinate.Y) = running;
    elements[item.ElementIndex]->Changed();
  }
  aLayer->Outline().Changed();
}

void TActionOutlinePointsDistribute::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->Selection().ClearSelections();
  fPointSelection.LoadFromStream(aStreamIn);
  fPointSelection.SaveToStream(aStreamOut);
  PresentPointSelection(aLayer);
  const int32_t m = ReadInt32(aStreamIn);
  if (m < 0) throw EReadError(QStringLiteral("Distribution record: count %1").arg(m));
  // Only a lower limit: 8 bytes for the two indexes, as the coordinate is absent for a missing
  // point.
  aStreamIn.RequireRemaining(int64_t(m) * 8, "distribution entries");
  WriteInt32(aStreamOut, m);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (int32_t i = 0; i < m; ++i) {
    const int32_t e = ReadInt32(aStreamIn);
    const int32_t p = ReadInt32(aStreamIn);
    WriteInt32(aStreamOut, e);
    WriteInt32(aStreamOut, p);
    TTrueTypePoint* node = nullptr;
    // The indexes are copied to the output before this test, so the new record has the same gaps
    // as the one being read.
    if (!elements.GetNode(e, p, node)) continue;
    const TCoordinatePoint stored = ReadCoordinate(aStreamIn);
    WriteCoordinate(aStreamOut, node->Coordinate);
    node->Coordinate = stored;
    elements[e]->Changed();
  }
  aLayer->Outline().Changed();
}

}  // namespace qm
