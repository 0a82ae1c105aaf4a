/*
 * Performs and undoes outline edits on glyph layers: joining, splitting, breaking, rounding and
 * validating contours, and changing backgrounds, masks and strokes. Apart from the background
 * swap, which is its own inverse, a perform method first writes the state it is about to change to
 * the record, and its undo writes the current state out before loading the recorded one. For the
 * general outline operations, PerformGlyph may first settle a choice on the default master, and
 * RunOperation then picks the edit by fActionType. The contour edits build new contours from the
 * old ones, add them as paths, delete the sources and select by the indexes that hold after the
 * deletion.
 */
#include "actions/fontactions.generic.h"

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "geometry/contoursmsi.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

// A new closed contour of aSource's curve kind.
std::unique_ptr<TContour> NewContourLike(const TContour& aSource) {
  // Only the curve kind is taken over, neither points nor the open state, so a caller that wants
  // an open contour has to call SetClosed(false) itself.
  return std::make_unique<TContour>(aSource.BezierCurve());
}

// The points aFrom .. aTo of aSource (both included, no wrap), with all
// their attributes.
void CopyRange(TContour& aDest, const TContour& aSource, int aFrom, int aTo) {
  // A range with aFrom above aTo copies nothing, and callers count on it: breaking a closed
  // contour at point 0 asks for 0 .. -1, and a tail may start past the last point.
  for (int i = aFrom; i <= aTo && i < aSource.Count(); ++i)
    if (i >= 0) aDest.AddCopy(*aSource[i]);
}

// The new paths go to the end, then the sources are deleted; the new paths'
// indexes afterwards.
std::vector<int> ReplaceElements(TOutlineElements& aElements, std::vector<std::unique_ptr<TContour>> aContours,
                                 std::initializer_list<const TOutlineElement*> aSources) {
  // Pointers are kept because the deletion below shifts the indexes. With elements P, Q and Q
  // replaced by two paths, the new ones are added at 2 and 3 and end up at 1 and 2.
  std::vector<TOutlinePath*> added;
  for (auto& contour : aContours) added.push_back(aElements.AddPath(std::move(contour)));
  // Marks left from earlier work would delete elements that are not sources here.
  aElements.ClearMarks();
  for (const TOutlineElement* source : aSources) {
    // The same source may be listed twice, as when a contour is joined with itself. Nothing is
    // deleted until all are marked, so the second lookup finds the same element and marks it
    // again.
    const int index = aElements.IndexOf(source);
    if (index >= 0) aElements[index]->MarkForDeletion();
  }
  // This ends the life of the source paths, so a caller's references to their contours must not be
  // used after this function returns.
  aElements.DeleteMarkedElements();
  std::vector<int> indexes;
  for (TOutlinePath* path : added) indexes.push_back(aElements.IndexOf(path));
  return indexes;
}

// Replaces the selection rather than adding to it; an empty index list therefore leaves nothing
// selected.
void SelectElements(TGlyphLayerNew* aLayer, const std::vector<int>& aIndexes) {
  TGlyphLayerSelection& selection = aLayer->Selection();
  selection.ClearSelections();
  for (int index : aIndexes) selection.AddElementSelection(index);
}

// The index may lie one step outside the contour, such as -1 or Count(), because RealPoint wraps
// it round. The contour must not be empty.
bool OnCurveAt(const TContour& aContour, int aIndex) { return aContour.RealPoint(aIndex)->OnCurve; }

}  // namespace

// ---- TActionOutlineGeneric

TAutoSelect TActionOutlineGeneric::GetAutoSelectAll() const {
  // Rounding gives an empty selection a meaning of its own: MakeRoundPlans then plans all paths.
  // Point selections matter there too, so nothing is selected automatically.
  if (fActionType == TActionType::atOutlineRoundCorners) return {};
  return TActionOutlineBaseEx::GetAutoSelectAll();
}

// Keeps out layers on which the operation could do nothing: empty outlines, a mask flattening
// without any mask, and a join or split without exactly two selected points.
bool TActionOutlineGeneric::IncludeLayer(TGlyphLayerNew* aLayer) {
  const TOutlineElements& elements = aLayer->Outline().Elements();
  if (elements.IsEmpty()) return false;
  switch (fActionType) {
    case TActionType::atOutlineDecomposeMask:
      return std::any_of(elements.begin(), elements.end(), [](const TOutlineElement* e) { return e->Mask(); });
    case TActionType::atOutlineJoinContours:
    case TActionType::atOutlineSplitContours:
      return fPointSelection.Count() == 2;
    default:
      return true;
  }
}

// Settles on the default master what the glyph's layers have to share, the join side or the corner
// plans, before the base class takes over. Without a default master nothing is shared, and each
// layer decides for itself.
bool TActionOutlineGeneric::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  if (fActionType == TActionType::atOutlineJoinContours) {
    // The masters' gaps may differ: one side for all keeps them compatible.
    TGlyphLayerMaster* main = aGlyph->Layers().DefaultMaster();
    fJoinSide = main ? JoinSide(main) : -1;
    // The destructor restores -1, meaning undecided, on every way out including an exception, so
    // the next glyph cannot inherit this glyph's side.
    struct TReset {
      int& Side;
      ~TReset() { Side = -1; }
    } reset{fJoinSide};
    return TActionOutlineBaseEx::PerformGlyph(aGlyph, aStream);
  }
  if (fActionType != TActionType::atOutlineRoundCorners) return TActionOutlineBaseEx::PerformGlyph(aGlyph, aStream);
  if (TGlyphLayerMaster* main = aGlyph->Layers().DefaultMaster()) {
    MakeRoundPlans(main);
    fRoundPlansReady = true;
  }
  // The plans stay in their vectors after the call, but with the flag down RoundCorners no longer
  // uses them and makes new ones for the layer it is given.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fRoundPlansReady};
  return TActionOutlineBaseEx::PerformGlyph(aGlyph, aStream);
}

// The whole outline is recorded before the operation runs, so an operation that finds nothing to
// do and returns early still leaves a valid record for undo.
void TActionOutlineGeneric::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveOutlineToStream(aStream);
  RunOperation(aLayer);
  aLayer->Outline().Changed();
}

void TActionOutlineGeneric::UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  // The current outline has to be written before the load replaces it; otherwise the step could
  // not be taken the other way.
  aLayer->SaveOutlineToStream(aStreamOut);
  aLayer->LoadOutlineFromStream(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
  // The selection holds element and point indexes of the outline just replaced, which may not
  // exist in the loaded one.
  aLayer->Selection().Clear();
}

// Runs the edit that fActionType names; an unknown type changes nothing. Operations that may
// remove or renumber points or elements also clear or rebuild the selection, since it refers to
// them by index.
void TActionOutlineGeneric::RunOperation(TGlyphLayerNew* aLayer) {
  TOutlineBase& outline = aLayer->Outline();
  TGlyphLayerSelection& selection = aLayer->Selection();
  const TAppSettings& settings = AppSettings();
  switch (fActionType) {
    case TActionType::atOutlineDecomposeComponents:
      // What came out of the components, marked selected, is what the user
      // goes on with; with no component among them nothing changed.
      if (outline.DecomposeSelectedComponents(fElementSelection)) {
        selection.ClearSelections();
        outline.Elements().UpdateSelection(selection.ElementSelection());
      }
      break;
    case TActionType::atOutlineDecomposeMask: {
      const TOutlineElements& elements = outline.Elements();
      const bool hasMask = std::any_of(elements.begin(), elements.end(), [](const TOutlineElement* e) { return e->Mask(); });
      const bool hasStroke =
          std::any_of(elements.begin(), elements.end(), [](const TOutlineElement* e) { return e->AsPath() && e->IsStroked(); });
      // Strokes are expanded before the masks are flattened, and only when the layer has both a
      // mask and a stroked path. With no mask the strokes stay live.
      if (hasMask && hasStroke) aLayer->ExpandStrokes(nullptr);
      aLayer->FlattenMasks();
      selection.Clear();
      break;
    }
    case TActionType::atOutlineJoinContours: JoinContours(aLayer); break;
    case TActionType::atOutlineSplitContours: SplitContours(aLayer); break;
    case TActionType::atOutlineSplitSelfIntersectingContours: SplitSelfIntersectingContours(aLayer); break;
    case TActionType::atOutlineOptimizeContours:
      outline.Elements().OptimizeSelectedContours(fElementSelection);
      // Only the point indexes are dropped here; the selected elements stay selected.
      selection.ClearPointSelection();
      break;
    case TActionType::atOutlineRoundCorners: RoundCorners(aLayer); break;
    case TActionType::atOutlineBreakAtSelectedPoint: BreakAtSelectedPoint(aLayer); break;
    case TActionType::atOutlineValidationAddOnCurveExtremes:
      aLayer->AddOnCurveExtremes(settings.LocalExtremeCoordinatesDetection);
      selection.Clear();
      break;
    case TActionType::atOutlineValidationFixDuplicateKnots:
      outline.FixDuplicateKnots();
      selection.Clear();
      break;
    case TActionType::atOutlineValidationRemoveRedundantPoints:
      outline.RemoveRedundantPoints(settings.DiagonalRedundantOnCurvePointsDetection,
                                    settings.DiagonalRedundantOffCurvePointsDetection,
                                    settings.MaximumRedundantOnCurvePointsDistance,
                                    settings.MaximumRedundantOffCurvePointsDistance);
      selection.Clear();
      break;
    case TActionType::atOutlineValidationRemoveDuplicateElements:
      outline.RemoveDuplicateElements();
      selection.Clear();
      break;
    case TActionType::atOutlineValidationCorrectContourDirections: CorrectContourDirections(aLayer); break;
    case TActionType::atOutlineValidationRemoveMarginalElements:
      outline.RemoveEmptyComponents();
      outline.RemoveContoursWithOneAndTwoPoints();
      selection.Clear();
      break;
    case TActionType::atOutlineAddOverlap: AddOverlap(aLayer); break;
    default: break;
  }
}

namespace {

// Orders by element, then by point. JoinContours relies on this: for two points on one contour the
// first has the lower index, and four points fall into a pair for each cut.
std::vector<TPointSelectionItem> SortedPoints(const TPointSelection& aSelection) {
  std::vector<TPointSelectionItem> points(aSelection.begin(), aSelection.end());
  std::sort(points.begin(), points.end(), [](const TPointSelectionItem& a, const TPointSelectionItem& b) {
    return a.ElementIndex != b.ElementIndex ? a.ElementIndex < b.ElementIndex : a.PointIndex < b.PointIndex;
  });
  return points;
}

}  // namespace

// Tells which neighbours of the two selected points complete the cut: 1 for the point after the
// first and the point before the second, 2 for the reverse, 0 when neither can be used. The
// neighbours run in opposite directions so that the joined contour keeps one direction.
int TActionOutlineGeneric::JoinSide(TGlyphLayerNew* aLayer) const {
  const std::vector<TPointSelectionItem> points = SortedPoints(fPointSelection);
  if (points.size() != 2) return 0;
  TOutlineElements& elements = aLayer->Outline().Elements();
  TOutlinePath* path1 = nullptr;
  TOutlinePath* path2 = nullptr;
  if (!elements.ElementAsPath(points[0].ElementIndex, path1) || !elements.ElementAsPath(points[1].ElementIndex, path2))
    return 0;
  const TContour& c1 = path1->Contour();
  const TContour& c2 = path2->Contour();
  const int a = points[0].PointIndex;
  const int b = points[1].PointIndex;
  if (c1.IsEmpty() || c2.IsEmpty() || a < 0 || a >= c1.Count() || b < 0 || b >= c2.Count()) return 0;
  // Cut where the neighbours are nearer, among those on the curve.
  const bool hasA = OnCurveAt(c1, a + 1) && OnCurveAt(c2, b - 1);
  const bool hasB = OnCurveAt(c1, a - 1) && OnCurveAt(c2, b + 1);
  if (!hasA && !hasB) return 0;
  // The 0 for a missing side is only a filler and is never compared: the return line looks at hasA
  // and hasB first. Equal gaps give side 2; gaps of 12 and 30 give side 1.
  const double gapA = hasA ? CoordinateDistance(c1.RealPoint(a + 1)->Coordinate, c2.RealPoint(b - 1)->Coordinate) : 0;
  const double gapB = hasB ? CoordinateDistance(c1.RealPoint(a - 1)->Coordinate, c2.RealPoint(b + 1)->Coordinate) : 0;
  return hasA && (!hasB || gapA < gapB) ? 1 : 2;
}

// Cuts one segment at each selected place and reconnects the four ends. Two different contours
// become one; two places on one contour split it into two. The layer is left as it was whenever a
// check fails, since all checks come before the first change.
void TActionOutlineGeneric::JoinContours(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  const std::vector<TPointSelectionItem> points = SortedPoints(fPointSelection);
  if (points.size() != 2 && points.size() != 4) return;
  const bool four = points.size() == 4;
  const int e1 = points[0].ElementIndex;
  const int e2 = points[four ? 2 : 1].ElementIndex;
  TOutlinePath* path1 = nullptr;
  TOutlinePath* path2 = nullptr;
  if (!elements.ElementAsPath(e1, path1) || !elements.ElementAsPath(e2, path2)) return;
  const TContour& c1 = path1->Contour();
  const TContour& c2 = path2->Contour();
  // Points are copied unchanged into a contour of the first one's curve kind, so contours of
  // different kinds cannot be merged.
  if (c1.BezierCurve() != c2.BezierCurve() || c1.IsEmpty() || c2.IsEmpty()) return;
  int a = points[0].PointIndex;
  int b = points[four ? 2 : 1].PointIndex;
  if (a < 0 || a >= c1.Count() || b < 0 || b >= c2.Count()) return;
  int p2 = 0;
  int q2 = 0;
  // Four points name both ends of both cuts themselves; with two, the other ends are the
  // neighbours on the chosen side.
  if (four) {
    p2 = c1.RealIndex(points[1].PointIndex);
    q2 = c2.RealIndex(points[3].PointIndex);
  } else {
    // A stored 0 counts as decided: the default master found no usable side, so the test below
    // fails and this layer is left alone too. Only -1 makes the layer choose for itself.
    const int side = fJoinSide >= 0 ? fJoinSide : JoinSide(aLayer);
    // The side chosen on the default master needs its neighbours on the
    // curve here too.
    const bool onCurve = side == 1 ? OnCurveAt(c1, a + 1) && OnCurveAt(c2, b - 1)
                                   : side == 2 && OnCurveAt(c1, a - 1) && OnCurveAt(c2, b + 1);
    if (!onCurve) return;
    if (side == 1) {
      p2 = c1.RealIndex(a + 1);
      q2 = c2.RealIndex(b - 1);
    } else {
      p2 = c1.RealIndex(a - 1);
      q2 = c2.RealIndex(b + 1);
    }
  }
  // Puts the second cut in contour order, so that it runs from b to q2. With four points, b = 0
  // and side 1, q2 is 3 while the point after b is 1; the swap gives b = 3 and q2 = 0.
  if (q2 != c2.RealIndex(b + 1)) std::swap(q2, b);
  int n = 0;
  int c = 0;
  // Does the same for the first cut, which then runs from n to c. With a = 1, side 1 gives n = 1
  // and c = 2, and side 2 gives n = 0 and c = 1.
  if (p2 == c1.RealIndex(a + 1)) {
    n = a;
    c = p2;
  } else {
    n = p2;
    c = a;
  }
  std::vector<std::unique_ptr<TContour>> result;
  auto x = NewContourLike(c1);
  // On one contour the outer part skips from n to q2 and the inner part is c .. b. With eight
  // points, a = 1, b = 5 and side 1, the outer part is 0, 1, 5, 6, 7 and the inner one 2, 3, 4.
  if (path1 == path2) {
    CopyRange(*x, c1, 0, n);
    CopyRange(*x, c1, q2, c1.Count() - 1);
    auto y = NewContourLike(c1);
    CopyRange(*y, c1, c, b);
    result.push_back(std::move(x));
    result.push_back(std::move(y));
  } else {
    CopyRange(*x, c1, 0, n);
    // Walks once round the second contour from q2, wrapping past its end, and so finishes at b,
    // the other end of its cut.
    for (int k = 0; k < c2.Count(); ++k) x->AddCopy(*c2.RealPoint(q2 + k));
    // When c is 0 the cut lies between the last and the first point, and the range 0 .. n has
    // already copied the whole first contour; copying from 0 again would double it.
    if (c != 0) CopyRange(*x, c1, c, c1.Count() - 1);
    result.push_back(std::move(x));
  }
  const std::vector<int> added = ReplaceElements(elements, std::move(result), {path1, path2});
  // Selects the last new path: the merged contour, or the inner part when one contour was split.
  SelectElements(aLayer, {added.back()});
}

// Cuts a contour along the line between two of its points. Both points go into both parts: with
// six points cut at 1 and 4, one part is 0, 1, 4, 5 and the other 1, 2, 3, 4.
void TActionOutlineGeneric::SplitContours(TGlyphLayerNew* aLayer) {
  if (fPointSelection.Count() < 2) return;
  TOutlineElements& elements = aLayer->Outline().Elements();
  const TPointSelectionItem first = fPointSelection[0];
  const TPointSelectionItem second = fPointSelection[1];
  TOutlinePath* path = nullptr;
  if (!elements.ElementAsPath(first.ElementIndex, path)) return;
  const TContour& contour = path->Contour();
  const int lo = std::min(first.PointIndex, second.PointIndex);
  const int hi = std::max(first.PointIndex, second.PointIndex);
  auto a = NewContourLike(contour);
  auto b = NewContourLike(contour);
  for (int i = 0; i < contour.Count(); ++i) {
    const TTrueTypePoint* point = contour[i];
    // New points are made from position and curve flag alone, unlike CopyRange, which carries the
    // other attributes along.
    if (i <= lo || i >= hi) a->AddNewCoordinatePoint(point->Coordinate, point->OnCurve);
    if (i >= lo && i <= hi) b->AddNewCoordinatePoint(point->Coordinate, point->OnCurve);
  }
  std::vector<std::unique_ptr<TContour>> result;
  for (auto* part : {&a, &b}) {
    if ((*part)->IsEmpty()) continue;
    (*part)->ForceValidCurve();
    result.push_back(std::move(*part));
  }
  SelectElements(aLayer, ReplaceElements(elements, std::move(result), {path}));
}

// Opens a closed contour at the selected point, or cuts an open one in two there. An off-curve
// point is refused.
void TActionOutlineGeneric::BreakAtSelectedPoint(TGlyphLayerNew* aLayer) {
  if (fPointSelection.Count() != 1) return;
  TOutlineElements& elements = aLayer->Outline().Elements();
  const TPointSelectionItem item = fPointSelection[0];
  TOutlinePath* path = nullptr;
  if (!elements.ElementAsPath(item.ElementIndex, path)) return;
  const TContour& contour = path->Contour();
  const int i = item.PointIndex;
  const int last = contour.Count() - 1;
  if (contour.IsEmpty() || i < 0 || i > last || !contour[i]->OnCurve) return;
  std::vector<std::unique_ptr<TContour>> result;
  bool selectFirstPoint = true;
  if (contour.Closed()) {
    auto open = NewContourLike(contour);
    // The order is turned so that the break comes first. Breaking five points at 2 gives 2, 3, 4,
    // 0, 1 and then a new point at the position of 2, six in all.
    CopyRange(*open, contour, i, last);
    CopyRange(*open, contour, 0, i - 1);
    // The point stands at both ends; the second one is a point of its own.
    open->AddNewCoordinatePoint(contour[i]->Coordinate, true);
    open->SetClosed(false);
    result.push_back(std::move(open));
  } else {
    // An open contour already ends at these points, so there is nothing to cut.
    if (i == 0 || i == last) return;
    auto head = NewContourLike(contour);
    CopyRange(*head, contour, 0, i);
    head->SetClosed(false);
    auto tail = NewContourLike(contour);
    // Head and tail both need the break point: five points cut at 2 give 0, 1, 2 and a new point
    // at 2 followed by 3, 4.
    tail->AddNewCoordinatePoint(contour[i]->Coordinate, true);
    CopyRange(*tail, contour, i + 1, last);
    tail->SetClosed(false);
    result.push_back(std::move(head));
    result.push_back(std::move(tail));
    selectFirstPoint = false;
  }
  for (auto& part : result) part->ForceValidCurve();
  const std::vector<int> added = ReplaceElements(elements, std::move(result), {path});
  TGlyphLayerSelection& selection = aLayer->Selection();
  selection.ClearSelections();
  // Either way the selected point lies at the break: the first point of the opened contour, or the
  // last point of the head, whose count is read again from the stored path.
  if (selectFirstPoint) {
    selection.AddPointSelection(added.front(), 0);
  } else {
    TOutlinePath* head = nullptr;
    if (elements.ElementAsPath(added.front(), head)) selection.AddPointSelection(added.front(), head->Contour().Count() - 1);
  }
}

// Hands all selected paths to one intersection list and replaces them with the contours that come
// back. Selected elements that are not paths are passed over and kept.
void TActionOutlineGeneric::SplitSelfIntersectingContours(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TContourMSIList list;
  std::vector<const TOutlineElement*> sources;
  for (const TElementSelectionItem& item : fElementSelection) {
    TOutlinePath* path = nullptr;
    if (!elements.ElementAsPath(item.ElementIndex, path)) continue;
    list.Add(path->Contour());
    sources.push_back(path);
  }
  if (sources.empty()) return;
  list.SplitSelfIntersectingContours();
  TOutlineContours contours;
  list.AddToContours(contours);
  std::vector<TOutlinePath*> added;
  for (int i = 0; i < contours.Count(); ++i) {
    // The results belong to the local contour list, so each is copied into a contour that the
    // outline can own.
    auto copy = std::make_unique<TContour>(contours[i].BezierCurve());
    copy->Assign(contours[i]);
    added.push_back(elements.AddPath(std::move(copy)));
  }
  elements.ClearMarks();
  // The sources are still in the outline, as only additions have been made, so IndexOf finds them
  // here.
  for (const TOutlineElement* source : sources) elements[elements.IndexOf(source)]->MarkForDeletion();
  elements.DeleteMarkedElements();
  std::vector<int> indexes;
  for (TOutlinePath* path : added) indexes.push_back(elements.IndexOf(path));
  SelectElements(aLayer, indexes);
}

void TActionOutlineGeneric::AddOverlap(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The flags must be set up before the loop, which writes the corner flag into them; doing it
  // afterwards could wipe out the marks.
  elements.InitContourFlags();
  for (const TPointSelectionItem& item : fPointSelection) {
    TTrueTypePoint* node = nullptr;
    // The selection reaches ExtendCorners only through this flag, so the points must be marked
    // before that call. Off-curve points are passed over.
    if (elements.GetNode(item, node) && node->OnCurve) node->Flags = TTrueTypePointFlags{TTrueTypePointFlag::ttpfExtendCorners};
  }
  elements.ExtendCorners();
  aLayer->Selection().ClearPointSelection();
  elements.AddOverlap();
}

// Reverses the contours reported as wrongly directed and selects exactly those, so the user sees
// what changed; if none was wrong, the selection ends up empty. The overlapping ones are reported
// too but left unchanged.
void TActionOutlineGeneric::CorrectContourDirections(TGlyphLayerNew* aLayer) {
  TOutlineElements& elements = aLayer->Outline().Elements();
  TElementSelection wrong;
  TElementSelection overlapping;
  elements.CheckContourDirection(wrong, overlapping);
  std::vector<int> reversed;
  for (const TElementSelectionItem& item : wrong) {
    if (!elements.ValidIndex(item.ElementIndex)) continue;
    elements[item.ElementIndex]->ChangeContourDirection();
    reversed.push_back(item.ElementIndex);
  }
  SelectElements(aLayer, reversed);
}

// Planning and applying both take their options from here, so a layer's corners are worked out
// with the same settings as the plans made on the default master.
TRoundCornerOptions TActionOutlineGeneric::RoundCornerOptions() const {
  TRoundCornerOptions options = InitRoundCornerOptions(RoundCornerRadius);
  options.Scope = RoundCornerScope;
  options.MaxAngle = RoundCornerMaxAngle;
  options.Absorb = RoundCornerAbsorb;
  return options;
}

// Decides which corners to round, without changing the outline. Selected elements come first and
// make the point selection irrelevant; otherwise selected points limit the corners; with neither,
// all paths are planned.
void TActionOutlineGeneric::MakeRoundPlans(TGlyphLayerNew* aLayer) {
  const TOutlineElements& elements = aLayer->Outline().Elements();
  const TRoundCornerOptions options = RoundCornerOptions();
  // Both vectors have one entry per element, found by the element's index. An entry left empty
  // means that RoundCorners skips the element.
  fRoundPlans.assign(size_t(elements.Count()), {});
  fRoundAbsorbSets.assign(size_t(elements.Count()), {});
  auto plan = [&](int aIndex, bool aAbsorb) {
    const TOutlinePath* path = elements[aIndex]->AsPath();
    if (!path) return;
    const TContour& contour = path->Contour();
    if (aAbsorb && options.Absorb) {
      TAbsorbSet absorb = FindContourCorners(contour, options);
      if (!absorb.empty()) {
        // The marks go on a copy, because they influence the planning but must not touch the
        // outline yet. RoundCorners puts the same marks on the real contour later.
        TContour copy(contour.BezierCurve());
        copy.Assign(contour);
        MarkContourPoints(copy, absorb);
        fRoundPlans[size_t(aIndex)] = PlanContourCorners(copy, options);
        fRoundAbsorbSets[size_t(aIndex)] = std::move(absorb);
        return;
      }
    }
    fRoundPlans[size_t(aIndex)] = PlanContourCorners(contour, options);
  };
  if (fElementSelection.IsEmpty() && fPointSelection.IsEmpty()) {
    for (int i = 0; i < elements.Count(); ++i) plan(i, true);
  } else if (fElementSelection.IsEmpty()) {
    std::vector<int> order;
    for (const TPointSelectionItem& item : fPointSelection)
      if (elements.ValidIndex(item.ElementIndex) &&
          std::find(order.begin(), order.end(), item.ElementIndex) == order.end())
        order.push_back(item.ElementIndex);
    for (int index : order) {
      // Absorbing is off for selected points. The whole contour is planned first, then the corners
      // at points that are not selected are dropped.
      plan(index, false);
      TContourCornerPlan& items = fRoundPlans[size_t(index)];
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [&](const TCornerPlanItem& p) {
                                   return !fPointSelection.PointSelectionExists(index, p.PointIndex);
                                 }),
                  items.end());
    }
  } else {
    for (const TElementSelectionItem& item : fElementSelection)
      if (elements.ValidIndex(item.ElementIndex)) plan(item.ElementIndex, true);
  }
}

// Applies the plans by element index, so the plans of the default master meet the element at the
// same position in each other layer. A layer with fewer elements uses only the plans it has
// elements for.
void TActionOutlineGeneric::RoundCorners(TGlyphLayerNew* aLayer) {
  if (!fRoundPlansReady) MakeRoundPlans(aLayer);
  TOutlineElements& elements = aLayer->Outline().Elements();
  const TRoundCornerOptions options = RoundCornerOptions();
  for (size_t i = 0; i < fRoundPlans.size() && int(i) < elements.Count(); ++i) {
    if (fRoundPlans[i].empty()) continue;
    TOutlinePath* path = elements[int(i)]->AsPath();
    if (!path) continue;
    TContour& contour = path->Contour();
    // The marks must be in place before the corners are planned again, as they were on the copy in
    // MakeRoundPlans.
    if (!fRoundAbsorbSets[i].empty()) MarkContourPoints(contour, fRoundAbsorbSets[i]);
    // The stored plan supplies the corners, and PlanContourCornersAt works them out again on this
    // layer's own contour, whose coordinates may differ from the default master's.
    ApplyContourCornerPlan(contour, PlanContourCornersAt(contour, fRoundPlans[i], options));
    path->Changed();
  }
  aLayer->Selection().Clear();
}

// ---- background, mask and stroke

namespace {

// The TrueType instructions belong to the layer's glyph record, not to the
// outline object the swap moves: they stay on the layer, or the engine's
// hinting restore (after the records) would put them into the background.
void SwapKeepingInstructions(TGlyphLayerNew* aLayer) {
  // Both sets of instructions have to be saved before the swap and loaded after it, each into the
  // side it came from.
  TMemoryStream main;
  aLayer->Outline().SaveHintingDataToStream(main);
  TBackgroundLayer* background = aLayer->Background();
  TMemoryStream back;
  if (background) background->Outline().SaveHintingDataToStream(back);
  aLayer->SwapWithBackground();
  // Writing left the stream at its end; without the rewind the load would start there.
  main.SetPosition(0);
  aLayer->Outline().LoadHintingDataFromStream(main);
  if (background) {
    back.SetPosition(0);
    background->Outline().LoadHintingDataFromStream(back);
  }
}

}  // namespace

void TActionOutlineSwapWithBackground::PerformLayerChange(TGlyphLayerNew* aLayer, TStream&) {
  SwapKeepingInstructions(aLayer);
}

// Swapping a second time restores the first state, so nothing is written to or read from the
// record.
void TActionOutlineSwapWithBackground::UndoLayerChange(TGlyphLayerNew* aLayer, TStream&, TStream&) {
  SwapKeepingInstructions(aLayer);
}

namespace {

// A background counts as present when it has outline elements or anchors; one that exists but is
// empty does not count.
bool HoldsBackground(TGlyphLayerNew* aLayer) {
  TBackgroundLayer* background = aLayer->BackgroundIfExists();
  if (background == nullptr) return false;
  const TVarAnchorSetList* anchors = background->GetAnchors();
  return !background->Outline().IsEmpty() || (anchors != nullptr && !anchors->IsEmpty());
}

}  // namespace

// Clearing the background needs one, whatever the outline holds; a layer
// without one keeps its hinting too.
void TActionOutlineBackgroundGeneric::PrepareGlyph(TGlyphContainer* aGlyph) {
  if (fActionType == TActionType::atOutlineClearBackground && !IncludeGlyph(aGlyph)) return;
  TActionOutlineBase::PrepareGlyph(aGlyph);
}

// Uses the same test as IncludeLayer, so a layer that the action will not clear is not prepared
// for a change either.
void TActionOutlineBackgroundGeneric::PrepareLayer(TGlyphLayerNew* aLayer) {
  if (fActionType == TActionType::atOutlineClearBackground && !HoldsBackground(aLayer)) return;
  TActionOutlineBase::PrepareLayer(aLayer);
}

// For clearing, one master with a background is enough to take the glyph in; IncludeLayer then
// leaves out the layers that have none.
bool TActionOutlineBackgroundGeneric::IncludeGlyph(TGlyphContainer* aGlyph) {
  if (fActionType != TActionType::atOutlineClearBackground) return TActionOutlineBase::IncludeGlyph(aGlyph);
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  return std::any_of(masters.begin(), masters.end(), HoldsBackground);
}

bool TActionOutlineBackgroundGeneric::IncludeLayer(TGlyphLayerNew* aLayer) {
  if (fActionType == TActionType::atOutlineClearBackground) return HoldsBackground(aLayer);
  return TActionOutlineBase::IncludeLayer(aLayer);
}

void TActionOutlineBackgroundGeneric::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  // The whole background is recorded whichever action follows, so UndoLayer can restore it without
  // looking at fActionType.
  aLayer->SaveBackgroundToStream(aStream);
  switch (fActionType) {
    case TActionType::atOutlineClearBackground: aLayer->ClearBackground(); break;
    case TActionType::atOutlineAddToBackground: aLayer->CopyToBackground(true); break;
    case TActionType::atOutlineSetAsBackground: aLayer->CopyToBackground(false); break;
    default: break;
  }
}

void TActionOutlineBackgroundGeneric::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveBackgroundToStream(aStreamOut);
  aLayer->LoadBackgroundFromStream(aStreamIn);
}

// Records the mask flags of the layer before changing those of the selected elements. Toggling
// works on each element alone, so a mixed selection stays mixed with the roles exchanged.
void TActionOutlineMaskGeneric::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveMaskFlagsToStream(aStream);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : fElementSelection) {
    if (!elements.ValidIndex(item.ElementIndex)) continue;
    TOutlineElement* element = elements[item.ElementIndex];
    switch (fActionType) {
      case TActionType::atOutlineSetMask: element->SetMask(true); break;
      case TActionType::atOutlineClearMask: element->SetMask(false); break;
      case TActionType::atOutlineToggleMask: element->SetMask(!element->Mask()); break;
      default: break;
    }
  }
}

void TActionOutlineMaskGeneric::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveMaskFlagsToStream(aStreamOut);
  aLayer->LoadMaskFlagsFromStream(aStreamIn);
  aLayer->Outline().Changed();
}

// A width of 0 stands for no stroke. Only the width is changed, so the other stroke attributes
// survive clearing and are there again when a stroke is set later.
void TActionOutlineStrokeGeneric::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  aLayer->SaveStrokeAttrsToStream(aStream);
  TOutlineElements& elements = aLayer->Outline().Elements();
  for (const TElementSelectionItem& item : fElementSelection) {
    if (!elements.ValidIndex(item.ElementIndex)) continue;
    TOutlineElement* element = elements[item.ElementIndex];
    TStrokeAttrs attrs = element->StrokeAttrs();
    const bool stroked = attrs.Width > 0;
    switch (fActionType) {
      case TActionType::atOutlineSetStroke:
        // An element that is already stroked keeps its own width; the continue goes on to the next
        // element, not just out of the switch.
        if (stroked) continue;
        attrs.Width = kDefaultStrokeWidth;
        break;
      case TActionType::atOutlineClearStroke: attrs.Width = 0; break;
      // Toggling twice does not bring back a special width: 40 becomes 0 and then
      // kDefaultStrokeWidth. Undo does bring it back, from the record.
      case TActionType::atOutlineToggleStroke: attrs.Width = stroked ? 0 : kDefaultStrokeWidth; break;
      default: continue;
    }
    element->SetStrokeAttrs(attrs);
  }
}

void TActionOutlineStrokeGeneric::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  aLayer->SaveStrokeAttrsToStream(aStreamOut);
  // The record leaves out the miter limit, which these actions never change:
  // each element keeps its own.
  TOutlineElements& elements = aLayer->Outline().Elements();
  // The limits must be collected before the load, which may overwrite them, and are put back by
  // element index afterwards.
  std::vector<double> miters;
  for (const TOutlineElement* element : elements) miters.push_back(element->StrokeAttrs().MiterLimit);
  aLayer->LoadStrokeAttrsFromStream(aStreamIn);
  for (int i = 0; i < elements.Count() && size_t(i) < miters.size(); ++i) {
    TStrokeAttrs attrs = elements[i]->StrokeAttrs();
    if (attrs.MiterLimit == miters[size_t(i)]) continue;
    attrs.MiterLimit = miters[size_t(i)];
    elements[i]->SetStrokeAttrs(attrs);
  }
  aLayer->Outline().Changed();
}

}  // namespace qm
