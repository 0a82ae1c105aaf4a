// Edits that treat every layer of a glyph alike: forwarded layer operations,
// decompositions, curve types that keep compatible masters compatible, and
// the repair of interpolation kinks between adjacent masters.
#include "outline/glyphlayers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/outlinecontours.compare.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.kinks.h"
#include "geometry/polypolygonunit.optimizer.h"
#include "outline/contouroperations.h"
#include "outline/glyphcore.h"
#include "outline/pathdecorations.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// Two axis values closer than this count as equal when design space locations are compared, so
// rounding noise does not turn a shared coordinate into a second differing axis.
constexpr double kAxisEpsilon = 6.097412109375e-5;

// The angle arrives in radians and leaves in degrees. The kink thresholds further down (6, 3 and
// 0.5) are therefore degrees and have to be changed as such.
double NodeAngle(const TCoordinatePoint& p, const TCoordinatePoint& n, const TCoordinatePoint& q) {
  return AngleBetweenSegments(p, n, q) * kRadToDeg;
}

// A t of 0 gives a and 1 gives b; between X 100 and X 200 a t of 0.25 gives 125. The same t is
// used for a node and both its neighbours, which is what makes the three points belong to one
// instance.
TCoordinatePoint Lerp(const TCoordinatePoint& a, const TCoordinatePoint& b, double t) {
  return TCoordinatePoint{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// The point counts are compared first, so the node and flavour comparisons are reached only by
// contours of equal length.
bool SameShape(const TContour& a, const TContour& b) {
  return a.Count() == b.Count() && CompatibleNodes(a, b) && CompatibleFlavour(a, b);
}

// The largest bend at the node in instances between the two masters; 0 when
// the node cannot kink.
double KinkMeasure(const TContour& c1, const TContour& c2, int i) {
  // A node needs two distinct neighbours to have a bend, so contours of one or two points measure
  // 0, as do pairs that do not match point for point.
  if (c1.Count() != c2.Count() || c1.Count() <= 2 || !SameShape(c1, c2)) return 0;
  if (KinkIsEndpoint(c1, i) || KinkIsEndpoint(c2, i)) return 0;
  // An arm without length has no direction, and an angle taken from it would mean nothing. The
  // test has to precede the sampling.
  if (KinkHasCollapsedImmediateArm(c1, i) || KinkHasCollapsedImmediateArm(c2, i)) return 0;
  double m = 0;
  // Three instances stand in for the whole range between the masters. The masters themselves (t of
  // 0 and 1) are not sampled; DetectInterpolationKink weighs their own bends separately.
  for (double t : {0.25, 0.5, 0.75}) {
    const TCoordinatePoint p = Lerp(c1.PointBefore(i)->Coordinate, c2.PointBefore(i)->Coordinate, t);
    const TCoordinatePoint n = Lerp(c1.Items(i)->Coordinate, c2.Items(i)->Coordinate, t);
    const TCoordinatePoint q = Lerp(c1.PointAfter(i)->Coordinate, c2.PointAfter(i)->Coordinate, t);
    m = std::max(m, NodeAngle(p, n, q));
  }
  return m;
}

}  // namespace

// Decides whether a node that is smooth in both masters visibly breaks between them. The early
// returns run from contour to node to neighbours, so the index and the neighbour pointers are used
// only once the contours are known to match.
bool DetectInterpolationKink(const TContour& c1, const TContour& c2, int i) {
  if (c1.Count() != c2.Count() || c1.Count() <= 2 || !SameShape(c1, c2)) return false;
  if (KinkIsEndpoint(c1, i) || KinkIsEndpoint(c2, i)) return false;
  const TPointInfo i1 = GetPointInfo(c1, i);
  const TPointInfo i2 = GetPointInfo(c2, i);
  // A node that is a corner in either master is meant to bend, so a bend between the masters is no
  // kink there.
  if (!i1.OnCurve || !i1.IsSmooth || !i2.OnCurve || !i2.IsSmooth) return false;
  if (KinkHasCollapsedImmediateArm(c1, i) || KinkHasCollapsedImmediateArm(c2, i)) return false;
  const TTrueTypePoint* p1 = c1.PointBefore(i);
  const TTrueTypePoint* p2 = c2.PointBefore(i);
  const TTrueTypePoint* q1 = c1.PointAfter(i);
  const TTrueTypePoint* q2 = c2.PointAfter(i);
  // Both neighbours must exist and be of the same kind, on-curve or off-curve, in the two masters;
  // otherwise the arms being compared are not the same arms.
  if (!p1 || !p2 || !q1 || !q2 || p1->OnCurve != p2->OnCurve || q1->OnCurve != q2->OnCurve) return false;
  const double a1 = NodeAngle(p1->Coordinate, c1.Items(i)->Coordinate, q1->Coordinate);
  const double a2 = NodeAngle(p2->Coordinate, c2.Items(i)->Coordinate, q2->Coordinate);
  const double m = KinkMeasure(c1, c2, i);
  // The bend must be at least 6 degrees and also exceed the worse master by 3. With master bends
  // of 1 and 2 the limit is 6; with bends of 1 and 5 it is 8, so a node already bent in a master
  // does not count for that alone.
  return m >= 6 && m >= std::max(a1, a2) + 3;
}

namespace {

// Gives null for a missing layer and for a layer without a base. The pointer leads into the base's
// own tuple, so it must not be kept beyond the base.
const TVarTuple* LocationOf(const TGlyphLayerMaster* aLayer) {
  const TBaseLayer* base = aLayer ? aLayer->BaseLayer() : nullptr;
  return base ? &base->GetTuple() : nullptr;
}

// Gives null when the element at the index is not a path. Indices count paths and components
// together, so callers walking the elements have to expect null.
TContour* PathContour(TGlyphLayerNew& aLayer, int aIndex) {
  TOutlinePath* path = nullptr;
  return aLayer.Outline().Elements().ElementAsPath(aIndex, path) ? &path->Contour() : nullptr;
}

// Both a path and a component: the views need not be built to tell.
bool IsHybrid(const TOutlineElements& aElements) {
  bool path = false;
  bool component = false;
  for (const TOutlineElement* e : aElements) {
    (e->ElementType() == TElementType::etPath ? path : component) = true;
    // The scan ends as soon as both kinds have been seen; an outline of one kind is walked to its
    // end.
    if (path && component) return true;
  }
  return false;
}

}  // namespace

// ---- forwarding -------------------------------------------------------------------

void TGlyphLayers::Decompose() {
  for (int i = 0; i < Count(); ++i) Items(i)->Decompose();
  InvalidateInstance();
}

void TGlyphLayers::DecomposeHybrids() {
  // Hybrids are rare: a layer without one, and a glyph without any, stay as
  // they are, selection and instance included.
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    TBaseGlyphLayer* layer = Items(i);
    // The test reads the elements without asking for the contour and component views, which keeps
    // the common case of no hybrid cheap.
    if (!IsHybrid(layer->Outline().ElementsToRead())) continue;
    layer->DecomposeHybrids();
    any = true;
  }
  if (any) InvalidateInstance();
}

void TGlyphLayers::ForceSupportedComponents(bool aKeepEmptyMembers) {
  for (int i = 0; i < Count(); ++i) Items(i)->ForceSupportedComponents(aKeepEmptyMembers);
  InvalidateInstance();
}

void TGlyphLayers::FlattenComponents() {
  for (int i = 0; i < Count(); ++i) Items(i)->FlattenComponents();
  InvalidateInstance();
}

void TGlyphLayers::DeleteOpenContours() {
  for (int i = 0; i < Count(); ++i) Items(i)->DeleteOpenContours();
}

void TGlyphLayers::DeleteSinglePointContours() {
  for (int i = 0; i < Count(); ++i) Items(i)->DeleteSinglePointContours();
  InvalidateInstance();
}

void TGlyphLayers::ForceFirstOnCurve() {
  for (int i = 0; i < Count(); ++i) Items(i)->ForceFirstOnCurve();
}

void TGlyphLayers::PreventSelectionOutOfBounds() {
  for (int i = 0; i < Count(); ++i) Items(i)->PreventSelectionOutOfBounds();
}

void TGlyphLayers::ProcessElementsOutOfBounds() {
  for (int i = 0; i < Count(); ++i) Items(i)->ProcessElementsOutOfBounds();
  InvalidateInstance();
}

void TGlyphLayers::ResetComposites() {
  for (int i = 0; i < Count(); ++i) Items(i)->ResetComposites();
}

void TGlyphLayers::ResetControlPointContour() {
  for (int i = 0; i < Count(); ++i) Items(i)->SelectionBoundingBoxes().ResetControlPointContour();
}

void TGlyphLayers::ClearInvalidExpressions() {
  for (int i = 0; i < Count(); ++i) Items(i)->Metrics().ClearInvalidExpressions();
}

void TGlyphLayers::ClearTags() {
  for (int i = 0; i < Count(); ++i) Items(i)->TagObject().SetTagType(TTagType::ttNone);
}

// ---- decompositions -----------------------------------------------------------------

void TGlyphLayers::ForceDecomposedInstances(const TFontMasterReferenceList& aMasters) {
  // An empty list means there is nothing to do at all: the layers that exist are not decomposed
  // either.
  if (aMasters.IsEmpty()) return;
  // The masters get their layers before the decomposition, and the loop below asks Count() afresh,
  // so layers added here are decomposed together with the others.
  for (TFontMaster* master : aMasters) ForceMaster(master, true);
  for (int i = 0; i < Count(); ++i) Items(i)->Decompose();
  InvalidateInstance();
}

void TGlyphLayers::DecomposedComponentsMarkedForDeletion() {
  TFontMasterReferenceList masters;
  // The list is gathered over all layers before any master is forced, because ForceMaster can add
  // to the layers being walked. One layer's need thus gives the named masters a layer of their own
  // before any component is broken up.
  for (int i = 0; i < Count(); ++i) Items(i)->Outline().NeedsSimplification(masters, false);
  for (TFontMaster* master : masters) ForceMaster(master, true);
  for (int i = 0; i < Count(); ++i) Items(i)->DecomposeComponentsMarkedForDeletion();
}

void TGlyphLayers::DecomposeDecorationsMarkedForDeletion() {
  for (const auto& layer : fItems) {
    const TPathDecorations& decorations = layer->PathDecorations();
    bool leaving = false;
    // One decoration whose glyph is pending deletion is enough. The layer is then handed over
    // once, however many of its decorations refer to such glyphs; decorations without a glyph are
    // passed over.
    for (int32_t i = 0; i < decorations.Count() && !leaving; ++i) {
      const TGlyphCore* glyph = decorations.Items(i)->Glyph;
      leaving = glyph && glyph->HasState(TGlyphContainerState::gsDeletePending);
    }
    if (leaving) ContourOperations().DecomposeDecorations(*layer);
  }
}

void TGlyphLayers::DecomposeSmartComponents() {
  bool found = false;
  for (const auto& layer : fItems) {
    // Only master layers decide whether there is work, but once a smart component is found in one
    // of them, Decompose runs over layers of every kind.
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    // Read from the elements: asking the member view would make the list's
    // views, and the export asks this of every glyph of its copy.
    for (const TOutlineElement* e : layer->Outline().ElementsToRead()) {
      const TOutlineComponent* component = e->AsComponent();
      if (component && component->Component().HasSmartCoordinates()) {
        found = true;
        break;
      }
    }
    // The break above leaves only the element loop; this one ends the walk over the layers.
    if (found) break;
  }
  if (!found) return;
  Decompose();
  // The smart layers are dropped only on this path. A glyph without smart components returned
  // earlier and keeps them.
  DeleteSmartLayers();
}

// ---- curve types ----------------------------------------------------------------------

void TGlyphLayers::ForceCompatibleCurves(TBezierCurve aBezierCurve, double aTolerance) {
  // Mostly every path has the curve already (the export asks every glyph):
  // then there is nothing to convert, and the layers are not sorted.
  auto hasOtherCurve = [aBezierCurve](const TOutlineBase& aOutline) {
    for (const TOutlineElement* e : aOutline.ElementsToRead())
      if (const TOutlinePath* path = e->AsPath(); path && path->Contour().BezierCurve() != aBezierCurve) return true;
    return false;
  };
  // The first loop only asks. One path with another curve type in any master layer is enough to
  // start the conversion; helper and smart layers are neither asked nor converted here.
  bool convert = false;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster && hasOtherCurve(layer->Outline())) {
      convert = true;
      break;
    }
  if (!convert) return;
  // Layers with compatible outlines are converted together, element by element, so that their
  // points still correspond afterwards. The incompatible ones have no correspondence to protect
  // and are converted each on its own.
  std::vector<TGlyphLayerNew*> compatible;
  std::vector<TGlyphLayerNew*> incompatible;
  for (const auto& layer : fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkMaster)
      (layer->CompatibleOutlines() ? compatible : incompatible).push_back(layer.get());
  // The main outline supplies the element indices for the compatible group. Without a main outline
  // that group is skipped, while the incompatible layers are still converted.
  if (TOutlineBase* main = MainOutline()) {
    const int count = main->Elements().Count();
    for (int i = 0; i < count; ++i) KeepElementCurvesCompatible(compatible, i, aBezierCurve, aTolerance);
  }
  bool changed = false;
  for (TGlyphLayerNew* layer : incompatible) {
    bool layerChanged = false;
    const TOutlineContours& contours = layer->Outline().Elements().OutlineContours();
    for (int c = 0; c < contours.Count(); ++c) {
      TContour& contour = contours.Items(c);
      // Contours that already have the wanted curve are left untouched, neither converted nor
      // optimized.
      if (contour.BezierCurve() == aBezierCurve) continue;
      SetBezierCurve(contour, aBezierCurve, aTolerance);
      OptimizeContour(contour, 0.5, true);
      layerChanged = true;
    }
    // The outline is told once, after its last contour, and only if one was really converted.
    if (layerChanged) {
      layer->Outline().Changed();
      changed = true;
    }
  }
  // This notification covers the incompatible layers. The compatible group has told its outlines
  // and invalidated the instance inside KeepElementCurvesCompatible.
  if (changed) {
    Changed();
    InterpolationIssues();
  }
}

// ---- kinks --------------------------------------------------------------------------

bool TGlyphLayers::KinkLayersAreAdjacentInDesignSpace(const TGlyphLayerMaster* aLayer1,
                                                      const TGlyphLayerMaster* aLayer2) const {
  const TVarTuple* t1 = LocationOf(aLayer1);
  const TVarTuple* t2 = LocationOf(aLayer2);
  // Layers without a location, or with tuples of different length, cannot be compared and count as
  // not adjacent.
  if (!t1 || !t2 || t1->Count() != t2->Count()) return false;
  int axis = -1;
  for (int k = 0; k < t1->Count(); ++k) {
    if (std::abs(t1->Items(k) - t2->Items(k)) < kAxisEpsilon) continue;
    // A second differing axis ends the test: (0, 0) and (0, 1) may be adjacent, (0, 0) and (1, 1)
    // are not.
    if (axis >= 0) return false;
    axis = k;
  }
  // No differing axis means that both layers share one location, with no instances between them to
  // kink.
  if (axis < 0) return false;
  // The open range is drawn in by the tolerance at both ends, so a further master at the same
  // place as one of the two does not count as lying between them.
  const double lo = std::min(t1->Items(axis), t2->Items(axis)) + kAxisEpsilon;
  const double hi = std::max(t1->Items(axis), t2->Items(axis)) - kAxisEpsilon;
  for (const auto& layer : fItems) {
    auto* other = dynamic_cast<const TGlyphLayerMaster*>(layer.get());
    if (!other || other == aLayer1 || other == aLayer2) continue;
    const TVarTuple* t = LocationOf(other);
    if (!t || t->Count() != t1->Count()) continue;
    bool onLine = true;
    // The axis along which the two layers differ is left out; on every other axis the third master
    // has to agree with them to lie on their line.
    for (int k = 0; k < t->Count() && onLine; ++k)
      if (k != axis) onLine = std::abs(t->Items(k) - t1->Items(k)) < kAxisEpsilon;
    const double v = t->Items(axis);
    // With masters at 0, 0.5 and 1 on one axis, the pair 0 and 1 is refused here while 0 and 0.5
    // as well as 0.5 and 1 pass. Kinks are thus repaired only across spans that no other master
    // divides.
    if (onLine && v > lo && v < hi) return false;
  }
  return true;
}

bool TGlyphLayers::FixKinks(bool aKeepSmoothFlagOnRejection) {
  const bool repaired = WalkKinks(true, aKeepSmoothFlagOnRejection);
  // Compatibility, validation issues and the instance all depend on the moved nodes, so they are
  // invalidated before Changed() is called, and only when a repair stood.
  if (repaired) {
    InvalidateCompatibility();
    InvalidateValidationIssues();
    InvalidateInstance();
    Changed();
  }
  return repaired;
}

// The question runs the same trial as the repair and moves nodes in place while it does, which is
// why the method cannot be const.
bool TGlyphLayers::HasRepairableKinks() { return WalkKinks(false, false); }

// The repair of FixKinks; without aApply the walk stops at the first repair
// that would stand, and every node it tried, that one too, goes back as it
// was, so the real run meets the same contours.
bool TGlyphLayers::WalkKinks(bool aApply, bool aKeepSmoothFlagOnRejection) {
  if (Count() < 2) return false;
  // The default master serves as the reference: in a pair that contains it, it becomes nearLayer
  // and its nodes stay where they are.
  const TGlyphLayerMaster* def = DefaultMaster();
  bool repaired = false;
  for (int i = 0; i < Count(); ++i) {
    auto* li = dynamic_cast<TGlyphLayerMaster*>(Items(i));
    if (!li) continue;
    for (int j = i + 1; j < Count(); ++j) {
      auto* lj = dynamic_cast<TGlyphLayerMaster*>(Items(j));
      if (!lj || !KinkLayersAreAdjacentInDesignSpace(li, lj)) continue;
      // nearLayer gives the proportion to follow and farLayer is the one whose nodes move. Without
      // a default master, or without the locations to compare, the earlier layer in the list stays
      // the reference.
      TGlyphLayerMaster* nearLayer = li;
      TGlyphLayerMaster* farLayer = lj;
      if (lj == def) {
        std::swap(nearLayer, farLayer);
      } else if (li != def && def && LocationOf(def) && LocationOf(li) && LocationOf(lj)) {
        // With neither layer being the default, the one closer to it becomes the reference. At
        // equal distances the earlier one stays.
        if (LocationOf(lj)->Distance(*LocationOf(def)) < LocationOf(li)->Distance(*LocationOf(def)))
          std::swap(nearLayer, farLayer);
      }
      const int count = li->Outline().Elements().Count();
      // Elements are paired by index, so layers with different element counts have no pairing and
      // the whole pair is skipped.
      if (count != lj->Outline().Elements().Count()) continue;
      bool farChanged = false;
      for (int e = 0; e < count; ++e) {
        TContour* nearContour = PathContour(*nearLayer, e);
        TContour* farContour = PathContour(*farLayer, e);
        // A component at this index in either layer, or contours that do not match, rule out only
        // this element; the remaining ones are still tried.
        if (!nearContour || !farContour || !SameShape(*nearContour, *farContour)) continue;
        for (int k = 0; k < farContour->Count(); ++k) {
          if (!DetectInterpolationKink(*nearContour, *farContour, k)) continue;
          double rNear = 0;
          double rFar = 0;
          if (!KinkTryGetDirectionalRatioAt(*nearContour, k, rNear) ||
              !KinkTryGetDirectionalRatioAt(*farContour, k, rFar))
            continue;
          const double lo = std::min(rNear, rFar);
          // A ratio at or near zero would make the division blow up, so it counts as the largest
          // possible difference. Otherwise ratios of 0.5 and 0.52 give 1.04 and are left alone,
          // while 0.5 and 1 give 2 and go on to the trial.
          const double quotient = lo <= 1e-6 ? std::numeric_limits<double>::max() : std::max(rNear, rFar) / lo;
          if (quotient < 1.1) continue;
          const double before = KinkMeasure(*nearContour, *farContour, k);
          if (before <= 1e-6) continue;
          TTrueTypePoint* node = farContour->Items(k);
          const TCoordinatePoint old = node->Coordinate;
          const bool wasSmooth = node->Flags.Contains(TTrueTypePointFlag::ttpIsSmooth);
          TCoordinatePoint adjusted;
          if (!KinkTryGetAdjustedNodeCoordinate(*farContour, k, rNear, 0.7, adjusted)) continue;
          // The node is moved on trial, in the contour itself, because KinkMeasure reads the
          // contour. The old position and flag were kept beforehand so that either outcome can be
          // undone.
          node->Coordinate = adjusted;
          node->Flags.Include(TTrueTypePointFlag::ttpIsSmooth);
          const double after = KinkMeasure(*nearContour, *farContour, k);
          // The move must win at least half a degree: a bend of 8 has to come down to 7.5 or less,
          // else the node returns to its old place.
          const bool stands = after <= before - 0.5;
          if (stands && !aApply) {
            // Only asked: the node goes back as it was.
            node->Coordinate = old;
            if (!wasSmooth) node->Flags.Exclude(TTrueTypePointFlag::ttpIsSmooth);
            return true;
          }
          if (stands) {
            // The hinting data belonged to the outline before the node moved, so it is removed
            // with the first repair and not just at the end.
            farLayer->Outline().RemoveHintingData();
            farChanged = true;
            repaired = true;
          } else {
            node->Coordinate = old;
            if (!wasSmooth && !aKeepSmoothFlagOnRejection) node->Flags.Exclude(TTrueTypePointFlag::ttpIsSmooth);
          }
        }
      }
      // One notification per pair covers all nodes moved in the far layer. Later pairs read the
      // contours as repaired here, so the order of the layers has a bearing on the result.
      if (farChanged) farLayer->Outline().Changed();
    }
  }
  return repaired;
}

}  // namespace qm
