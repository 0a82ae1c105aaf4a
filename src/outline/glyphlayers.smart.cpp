// Smart instances of a smart component, the connect chain of an
// all-component layer, and curve types changed on every layer alike.
#include "outline/glyphlayers.h"

#include <cmath>
#include <limits>

#include "foundation/lists.integerlist.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/outlinecontours.extremes.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayers.composites.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Adds a fractional delta to a 16-bit coordinate without wrapping around. The delta is rounded
// first: 32760 plus 10.4 becomes 32770 and is then held at 32767.
int16_t SaturatedAdd(int16_t aValue, double aDelta) {
  const double r = double(aValue) + std::nearbyint(aDelta);
  // Comparisons with a NaN are false, so it would slip past both limits, and converting it to an
  // integer is undefined. The coordinate stays as it was instead.
  if (std::isnan(r)) return aValue;
  if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (r < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return int16_t(r);
}

// The anchor at slot 0 of a smart layer's own set: the layer of the
// instance's master, else the default master's.
TOTGPOSAnchor* SmartSlot0(const TVarAnchorSet& aSet, const TGlyphLayerNew& aLayer) {
  const TVarAnchorLayers& layers = aSet.AnchorsLayers();
  const TVarAnchorLayerPrimary* layer = aLayer.MasterRef() ? layers.FindByLayer(aLayer.MasterRef()) : nullptr;
  if (!layer) layer = layers.DefaultMaster();
  // A set with neither the instance's master nor a default master falls back to its first layer. A
  // set without layers, or one whose slot 0 holds no valid anchor, gives null.
  if (!layer && layers.Count() > 0) layer = layers.Items(0);
  TOTGPOSAnchor* anchor = nullptr;
  return layer && layer->Anchors().ValidAnchor(0, anchor) && anchor->IsValid() ? anchor : nullptr;
}

// The two ends of one smart delta, read as Instance minus Default. The pointers are borrowed: the
// generated instance has to be kept alive by its owner while the delta is in use.
struct TSmartDelta {
  TBaseGlyphLayer* Default;
  TBaseGlyphLayer* Instance;
};

// The contour and component views of an outline, made current.
TOutlineElements& ElementsOf(TBaseGlyphLayer& aLayer) { return aLayer.Outline().Elements(); }

// S += s * (sum of the deltas' weights): each delta is (instance - default)
// with its sign.
void AddPointDeltas(TBaseGlyphLayer& aTarget, const std::vector<std::pair<TSmartDelta, double>>& aDeltas) {
  const TOutlineContours& target = ElementsOf(aTarget).OutlineContours();
  // The views lie in pairs, the default of delta d at 2 * d and its instance at 2 * d + 1. The
  // sums below rely on this order.
  std::vector<const TOutlineContours*> views;
  for (const auto& [delta, weight] : aDeltas) {
    views.push_back(&ElementsOf(*delta.Default).OutlineContours());
    views.push_back(&ElementsOf(*delta.Instance).OutlineContours());
  }
  // One outline with a different number of contours makes pairing by index impossible, so the
  // target then stays as it is.
  for (const TOutlineContours* v : views)
    if (v->Count() != target.Count()) return;
  bool changed = false;
  for (int c = 0; c < target.Count(); ++c) {
    TContour& contour = target.Items(c);
    bool same = true;
    // Point counts are compared contour by contour: a contour that differs in any view is skipped
    // alone, and the others still take their deltas.
    for (const TOutlineContours* v : views) same = same && v->Items(c).Count() == contour.Count();
    if (!same) continue;
    for (int i = 0; i < contour.Count(); ++i) {
      double dx = 0;
      double dy = 0;
      // All weighted differences of a point are summed before the point moves. With weights 0.5
      // and -0.5 and differences of 40 and 10, X moves by 20 - 5 = 15.
      for (size_t d = 0; d < aDeltas.size(); ++d) {
        const TCoordinatePoint& n = views[2 * d + 1]->Items(c).Items(i)->Coordinate;
        const TCoordinatePoint& z = views[2 * d]->Items(c).Items(i)->Coordinate;
        dx += aDeltas[d].second * (n.X - z.X);
        dy += aDeltas[d].second * (n.Y - z.Y);
      }
      contour.Items(i)->Coordinate.X += dx;
      contour.Items(i)->Coordinate.Y += dy;
      changed = true;
    }
  }
  if (changed) aTarget.Outline().Changed();
}

// The counterpart of AddPointDeltas for components: offsets and the four scale values move
// linearly with the same weights. Members are paired by index alone; the glyphs they refer to are
// not compared.
void AddComponentDeltas(TBaseGlyphLayer& aTarget, const std::vector<std::pair<TSmartDelta, double>>& aDeltas) {
  const TOutlineComponents& target = ElementsOf(aTarget).OutlineComponents();
  std::vector<const TOutlineComponents*> views;
  for (const auto& [delta, weight] : aDeltas) {
    views.push_back(&ElementsOf(*delta.Default).OutlineComponents());
    views.push_back(&ElementsOf(*delta.Instance).OutlineComponents());
  }
  for (const TOutlineComponents* v : views)
    if (v->Count() != target.Count()) return;
  for (int c = 0; c < target.Count(); ++c) {
    TCompositeMember& m = *target.Items(c);
    for (size_t d = 0; d < aDeltas.size(); ++d) {
      const TCompositeMember& n = *views[2 * d + 1]->Items(c);
      const TCompositeMember& z = *views[2 * d]->Items(c);
      const double w = aDeltas[d].second;
      m.offsetX += w * (n.offsetX - z.offsetX);
      m.offsetY += w * (n.offsetY - z.offsetY);
      // The scales add up rather than multiply: from a default of 1 to an instance of 1.2, a
      // weight of 0.5 adds 0.1 to the target's own scale.
      m.xScale += w * (n.xScale - z.xScale);
      m.yScale += w * (n.yScale - z.yScale);
      m.scale01 += w * (n.scale01 - z.scale01);
      m.scale10 += w * (n.scale10 - z.scale10);
    }
  }
  if (target.Count() > 0) aTarget.Outline().Changed();
}

// Gathers the weighted differences of all deltas first and passes the four sums to the metrics in
// a single call. Unlike points and components, metrics need no matching structure, so this step is
// never skipped.
void AddMetricDeltas(TBaseGlyphLayer& aTarget, const std::vector<std::pair<TSmartDelta, double>>& aDeltas) {
  double h = 0, aw = 0, v = 0, ah = 0;
  for (const auto& [delta, w] : aDeltas) {
    const TOutlineMetrics& n = delta.Instance->Metrics();
    const TOutlineMetrics& z = delta.Default->Metrics();
    h += w * (n.HorizontalOffset() - z.HorizontalOffset());
    aw += w * double(n.IntValueAW() - z.IntValueAW());
    v += w * (n.VerticalOffset() - z.VerticalOffset());
    ah += w * double(n.IntValueAH() - z.IntValueAH());
  }
  aTarget.Metrics().VFInc(h, aw, v, ah);
}

}  // namespace

// ---- smart instances -------------------------------------------------------------

std::unique_ptr<TGlyphLayerSmart> TGlyphLayers::SmartInstanceFromBase(TBaseGlyphLayer& aBase,
                                                                      const TVarCoordinates& aSmartCoordinates) {
  const TBaseLayer* baseLayer = aBase.BaseLayer();
  // The cast tells the two cases apart: the base is either a master, or a location between
  // masters, for which m0 is null. Both the identity given to the result and the blending at the
  // end depend on it.
  auto* m0 = const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(baseLayer));
  ISmartComponentInterpolator* i0 = SmartInterpolatorFor(m0);

  auto result = std::make_unique<TGlyphLayerSmart>(this);
  if (m0)
    result->SetMaster(m0);
  else if (baseLayer)
    result->SetInterpolatedBase(baseLayer);
  // The result starts as a copy of the base, and everything after this adds differences to that
  // copy. aBase itself is not written to here.
  result->Outline().Assign(aBase.Outline());
  result->Metrics().Assign(aBase.Metrics());
  if (TPathDecorations* decorations = aBase.GetPathDecorations()) result->PathDecorations().Assign(*decorations);

  TBaseGlyphLayer* d0 = i0 ? i0->DefaultLayer() : nullptr;
  // Without a default smart layer there is nothing to measure a delta from, so the plain copy of
  // the base is the answer. The same holds when no instance can be generated.
  if (!d0) return result;
  const std::unique_ptr<TGlyphLayerSmart> n0 = i0->GenerateInstance(aSmartCoordinates);
  if (!n0) return result;
  // The own delta enters in full, with weight 1. It only borrows n0, which therefore lives until
  // the end of the method, where the blending needs it again.
  const std::vector<std::pair<TSmartDelta, double>> own{{{d0, n0.get()}, 1.0}};
  AddPointDeltas(*result, own);
  AddComponentDeltas(*result, own);
  AddMetricDeltas(*result, own);
  FillSmartInstanceAnchors(*result, aBase, *n0);

  // On a master its own delta is the whole answer. Only a base between masters goes on to the
  // blending.
  if (m0 || !baseLayer) return result;
  // Between masters: each other master's smart delta weighs in by its scalar.
  const TVarTuple tuple = baseLayer->GetTuple();
  // The interpolator has to be brought about before it is fetched on the next line and asked for
  // scalars.
  ForceInterpolator();
  TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(*this);
  for (int i = 0; i < Count(); ++i) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(Items(i));
    // Left out are ignored layers, the layer that d0 already stands for, and masters without smart
    // layers, which have no delta of their own to add.
    if (!layer || layer->Ignore() || static_cast<TBaseGlyphLayer*>(layer) == d0 || !HasSmartLayerFor(layer->Master()))
      continue;
    const double s = interpolator->MasterRegionScalar(layer->Master(), &tuple);
    // A scalar that is no number would spoil every coordinate.
    if (s == 0 || std::isnan(s)) continue;
    ISmartComponentInterpolator* im = SmartInterpolatorFor(layer->Master());
    TBaseGlyphLayer* dm = im ? im->DefaultLayer() : nullptr;
    if (!dm) continue;
    const std::unique_ptr<TGlyphLayerSmart> nm = im->GenerateInstance(aSmartCoordinates);
    if (!nm) continue;
    // Adds s times the difference between this master's delta and the reference delta. If the
    // reference moves a point by 10 and this master by 30, a scalar of 0.5 gives 10 + 0.5 * (30 -
    // 10) = 20.
    const std::vector<std::pair<TSmartDelta, double>> blend{{{dm, nm.get()}, s}, {{d0, n0.get()}, -s}};
    AddPointDeltas(*result, blend);
    AddComponentDeltas(*result, blend);
    AddMetricDeltas(*result, blend);
    const TVarAnchorSetList* a0 = n0->GetAnchors();
    const TVarAnchorSetList* am = nm->GetAnchors();
    TVarAnchorSetList* as = result->GetAnchors();
    // The anchor sets are paired by index, so all three lists must be equally long. Otherwise the
    // anchors stay as they are, while points, components and metrics have already been blended.
    if (!a0 || !am || !as || a0->IsEmpty() || am->Count() != a0->Count() || as->Count() != a0->Count()) continue;
    for (int32_t k = 0; k < a0->Count(); ++k) {
      TOTGPOSAnchor* sa = SmartSlot0(*as->Items(k), *result);
      const TOTGPOSAnchor* za = SmartSlot0(*a0->Items(k), *n0);
      const TOTGPOSAnchor* ma = SmartSlot0(*am->Items(k), *nm);
      // A set that lacks a valid anchor in any of the three layers is skipped alone.
      if (!sa || !za || !ma) continue;
      sa->XCoord = SaturatedAdd(sa->XCoord, s * (ma->XCoord - za->XCoord));
      sa->YCoord = SaturatedAdd(sa->YCoord, s * (ma->YCoord - za->YCoord));
    }
  }
  return result;
}

// ---- connect chains ----------------------------------------------------------------

void TGlyphLayers::UpdateConnectAlignment(TGlyphLayerNew& aLayer) {
  TOutlineElements& elements = aLayer.Outline().Elements();
  // Only a layer made purely of components, and of at least two, forms a chain; a single contour
  // rules it out.
  if (elements.OutlineContours().Count() > 0 || elements.OutlineComponents().Count() < 2) return;
  TFontCore* font = FontObject();
  // x and y hold the latest exit point in the layer's coordinates. The next member with an entry
  // is placed so that its entry falls on this point.
  double x = 0;
  double y = 0;
  bool first = true;
  const TOutlineComponents& components = elements.OutlineComponents();
  for (int c = 0; c < components.Count(); ++c) {
    TCompositeMember& member = *components.Items(c);
    auto* glyph = GlyphCoreOf(member.Glyph());
    // A member without a glyph is passed over entirely: it keeps its place and leaves the chain,
    // and the first flag, as they were.
    if (!glyph) continue;
    bool hasExit = false;
    bool hasEntry = false;
    TCoordinatePoint exit;
    TCoordinatePoint entry;
    // Sorts one anchor of the connect class into entry (a mark set) or exit (any other). If a
    // glyph has several such sets of one kind, the last one considered wins.
    auto consider = [&](const TVarAnchorSet& aSet, const TOTGPOSAnchor* aAnchor) {
      if (!aSet.AnchorClass || aSet.AnchorClass->Name() != QLatin1String("connect") || !TOTGPOSAnchor::IsValid(aAnchor))
        return;
      double ax = aAnchor->XCoord;
      double ay = aAnchor->YCoord;
      // The anchor is carried through the member's transformation first, so a scaled member joins
      // at its scaled position. The member's offset is added further down, where the chain is put
      // together.
      TransformPointByMember(&member, ax, ay);
      (aSet.Mark ? entry : exit) = TCoordinatePoint{ax, ay};
      (aSet.Mark ? hasEntry : hasExit) = true;
    };
    // A smart member is shaped by its own coordinates, so its anchors are read from the instance
    // built for them and not from the glyph's shared anchors. Both unique pointers have to outlive
    // the loop over the sets.
    if (member.HasSmartCoordinates() && glyph->IsSmartComponent()) {
      const std::unique_ptr<TLayerInstance> instance = glyph->Layers().InstanceNeededEx(aLayer.BaseLayer());
      const std::unique_ptr<TGlyphLayerSmart> smart =
          glyph->Layers().SmartInstanceFromBase(instance->Layer(), member.SmartCoordinates());
      if (smart->GetAnchors())
        for (const auto& set : *smart->GetAnchors()) consider(*set, SmartSlot0(*set, *smart));
    } else if (font) {
      TGlyphAnchors& anchors = font->GlyphAnchors();
      TVarAnchorSetList* list = nullptr;
      if (anchors.FindByGlyph(glyph, list))
        for (const auto& set : *list) {
          // Each set is evaluated at the base layer of the layer being aligned, so the anchors fit
          // the same place in the design space as its outline.
          const auto instance = anchors.InstanceNeededEx(*set, aLayer.BaseLayer());
          consider(*set, instance->ValidAnchor(0));
        }
    }
    // With the last exit at X 500 and an entry at X 20, the offset becomes 480. An exit at X 520
    // in the same member then moves the chain on to 520 + 480 = 1000.
    if (hasEntry && !first) {
      double ox = x - entry.X;
      double oy = y - entry.Y;
      // An offset that the engine does not own stays as set, and ox is taken from it instead. The
      // exit is then computed from where the member really stands, so the following members attach
      // to it correctly. The Y axis is decided on its own.
      if (member.EngineOwnsX())
        member.offsetX = ox;
      else
        ox = member.offsetX;
      if (member.EngineOwnsY())
        member.offsetY = oy;
      else
        oy = member.offsetY;
      // A member with an entry but no exit leaves x and y alone, so the next entry attaches to the
      // exit of an earlier member.
      if (hasExit) {
        x = exit.X + ox;
        y = exit.Y + oy;
      }
    } else if (hasExit) {
      // The first member, and any later one without an entry, stays where it is; its exit becomes
      // the new point for the chain to go on from.
      x = exit.X + member.offsetX;
      y = exit.Y + member.offsetY;
    }
    first = false;
  }
}

// ---- curve types on every layer ------------------------------------------------------

void TGlyphLayers::KeepCompatibleCurves(const TElementSelection& aElementSelection, TBezierCurve aBezierCurve) {
  std::vector<TGlyphLayerNew*> layers;
  // Every layer takes part here, helper and smart layers included, whereas ForceCompatibleCurves
  // passes only the compatible master layers.
  for (const auto& layer : fItems) layers.push_back(layer.get());
  for (int i = 0; i < aElementSelection.Count(); ++i)
    KeepElementCurvesCompatible(layers, aElementSelection.Items(i).ElementIndex, aBezierCurve, 0.5);
}

void TGlyphLayers::KeepElementCurvesCompatible(const std::vector<TGlyphLayerNew*>& aLayers, int aIndex,
                                               TBezierCurve aBezierCurve, double aTolerance) {
  // The main outline decides for all layers: if its element is no path or already has the wanted
  // curve, no layer is touched at this index.
  TOutlineBase* main = MainOutline();
  TOutlinePath* mainPath = nullptr;
  if (!main || !main->Elements().ElementAsPath(aIndex, mainPath) || mainPath->Contour().BezierCurve() == aBezierCurve)
    return;
  std::vector<std::pair<TGlyphLayerNew*, TContour*>> paths;
  for (TGlyphLayerNew* layer : aLayers) {
    TOutlinePath* path = nullptr;
    // Layers whose element at this index is not a path are left out of the group. The contour
    // pointers lead into the outlines, so everything below edits the layers in place.
    if (layer->Outline().Elements().ElementAsPath(aIndex, path)) paths.emplace_back(layer, &path->Contour());
  }
  if (aBezierCurve == TBezierCurve::bcCubicCFF) {
    // Each converted layer tells its views and caches.
    for (auto& [layer, contour] : paths) {
      SetBezierCurve(*contour, TBezierCurve::bcCubicCFF, 0.5);
      layer->Outline().Changed();
    }
    InvalidateInstance();
    return;
  }
  // Beyond the cubic case handled above, only the quadratic conversion exists; any other curve
  // type leaves the contours unchanged.
  if (aBezierCurve != TBezierCurve::bcQuadraticTTF) return;
  // Every layer splits where any layer inflects; a split leaves the rest of
  // the curve free of that inflection, and the passes are capped so that a
  // split that cannot take effect ends the loop.
  int passes = 0;
  int total = 0;
  for (auto& [layer, contour] : paths) total += contour->Count();
  // The limit grows with the number of points in all layers together: 20 points allow 4 * 20 + 16
  // = 96 passes.
  const int maxPasses = 4 * total + 16;
  while (passes++ < maxPasses) {
    TInflectionItem found;
    // The first inflection in any layer is enough for one pass. The search starts over after each
    // split, because the split shifts the point indices behind it.
    for (auto& [layer, contour] : paths) {
      found = FindFirstInflection(*contour);
      if (found.Found) break;
    }
    if (!found.Found) break;
    int after = 0;
    // The inflection found in one contour is used to split all of them at the same place, also
    // those that do not inflect there, so that the layers keep matching points.
    for (auto& [layer, contour] : paths) {
      SplitCubicCurve(*contour, found);
      after += contour->Count();
    }
    // If the total number of points did not grow, the split had no effect and the same inflection
    // would be found again, so the loop ends before reaching the limit.
    if (after == total) break;
    total = after;
  }
  TIntegerList plan;
  // The shared plan must have seen every contour before the first one is converted. Joining the
  // two loops would convert the early layers by a plan that does not yet know the needs of the
  // later ones.
  for (auto& [layer, contour] : paths) CompatConvertToQuadraticInit(*contour, plan, aTolerance);
  for (auto& [layer, contour] : paths) {
    CompatConvertToQuadraticApply(*contour, plan, aTolerance);
    layer->Outline().Changed();
  }
  InvalidateInstance();
}

}  // namespace qm
