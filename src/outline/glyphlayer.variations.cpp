// The glyph layers as the variation model's interpolators see them: the
// loops over a layer's points that read them into delta lists and move them
// by the deltas of a header.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masterrefs.h"
#include "variations/variations.masters.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

namespace {

// Only the glyph layers implement IVarGlyphLayer.
const TBaseGlyphLayer& LayerOf(const IVarGlyphLayer& aLayer) { return static_cast<const TBaseGlyphLayer&>(aLayer); }

// The paths and the members of a layer, to read.
std::vector<const TOutlinePath*> PathsOf(const TBaseGlyphLayer& aLayer) {
  // Paths come in element order with components left out, which is the order AddScaledDeltas walks
  // its deltas in. The pointers are borrowed and hold only while the layer's elements stay
  // unchanged.
  std::vector<const TOutlinePath*> paths;
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlinePath* path = elements[i]->AsPath()) paths.push_back(path);
  return paths;
}

std::vector<const TCompositeMember*> MembersOf(const TBaseGlyphLayer& aLayer) {
  std::vector<const TCompositeMember*> members;
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlineComponent* component = elements[i]->AsComponent()) members.push_back(&component->Component());
  return members;
}

template <class T>
T* ItemOf(const std::vector<T*>& aItems, size_t aIndex) {
  // Pairs of layers are walked by the first one's count, so this check catches a second layer with
  // fewer paths or members before the access.
  CheckListIndex(int64_t(aIndex), int64_t(aItems.size()));
  return aItems[aIndex];
}

float SmartAt(const TVarCoordinates& aCoordinates, int aIndex) {
  // A coordinate that is not there counts as 0: for a list holding just 0.5, index 1 gives 0. Only
  // the upper end is tested, so callers must not pass a negative index.
  return aIndex < aCoordinates.Count() ? aCoordinates[aIndex] : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// TBaseGlyphLayer

IVarGlyphLayers* TBaseGlyphLayer::VarOwner() const { return fOwner; }

bool TBaseGlyphLayer::VarIgnored() const {
  // Only a TGlyphLayerNew has an ignore mark, so layers of other types count as not ignored.
  const auto* layer = dynamic_cast<const TGlyphLayerNew*>(this);
  return layer && layer->Ignore();
}

bool TBaseGlyphLayer::VarOutlinesIncompatible() {
  auto* layer = dynamic_cast<TGlyphLayerNew*>(this);
  return layer && layer->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines);
}

void TBaseGlyphLayer::CopyVarOutline(IVarGlyphLayer* aSource) {
  Duplicate_C222(aSource ? static_cast<TBaseGlyphLayer*>(aSource) : nullptr, false, true);
}

void TBaseGlyphLayer::ClearVarOutline() { Outline().Clear(); }

void TBaseGlyphLayer::AssignVarMetrics(const IVarGlyphLayer& aSource) { Metrics().Assign(LayerOf(aSource).Metrics()); }

// AddScaledDeltas writes to the points directly and does not signal the list. A caller can apply
// several headers and report the change once, after the last.
void TBaseGlyphLayer::VarOutlineMoved() { Outline().Elements().Changed(); }

void TBaseGlyphLayer::SetVarInterpolating(bool aInterpolating) {
  if (aInterpolating)
    DoStateChange({TLayerState::lsInterpolating}, {});
  else
    DoStateChange({}, {TLayerState::lsInterpolating});
}

// The deltas must be laid out as AppendDeltasAgainst writes them: one for each point in path
// order, one for each component, then four for the metrics. With a scalar of 0.5, a delta of 10
// moves a point by 5.
void TBaseGlyphLayer::AddScaledDeltas(const TTupleVariationHeader& aHeader, double aScalar) {
  const double s = aScalar;
  const TDeltaList& deltas = aHeader.Deltas();
  TOutlineElements& elements = Outline().Elements();
  int32_t i = 0;
  for (int e = 0; e < elements.Count(); ++e) {
    TOutlinePath* path = elements[e]->AsPath();
    if (!path) continue;
    for (TTrueTypePoint* point : path->Contour()) {
      // The index advances before the availability test, since an unavailable delta still takes up
      // its place. Skipping it without counting would shift all later points.
      const TVarDelta& d = deltas[i++];
      if (!d.available) continue;
      point->Coordinate.X += s * d.delta.X;
      point->Coordinate.Y += s * d.delta.Y;
    }
    // The points moved without the path being told, so anything it has cached from their old
    // positions must go.
    path->InvalidateCachedExpansion();
  }
  // Components get a second pass because their deltas follow those of all points, even when
  // components and paths are mixed in the element list. Here j counts components alone and indexes
  // the transform and smart lists, while i carries on through the deltas.
  size_t j = 0;
  for (int e = 0; e < elements.Count(); ++e) {
    TOutlineComponent* component = elements[e]->AsComponent();
    if (!component) continue;
    TCompositeMember& member = component->Component();
    const TVarDelta& d = deltas[i++];
    if (d.available) {
      member.offsetX += s * d.delta.X;
      member.offsetY += s * d.delta.Y;
    }
    // A header may hold fewer transforms than there are components; those beyond its end keep
    // their scale.
    if (j < aHeader.fTransform.size()) {
      const TVarCompMatrix& m = aHeader.fTransform[j];
      member.xScale += s * m.DeltaxScale;
      member.yScale += s * m.DeltayScale;
      member.scale01 += s * m.Deltascale01;
      member.scale10 += s * m.Deltascale10;
    }
    // The member's list is padded with zeros up to the header's length. Coordinates {0.2} with
    // deltas {0.1, 0.4} and scalar 0.5 become {0.25, 0.2}. The work is done on a copy and handed
    // back through the setter.
    if (j < aHeader.fSmartDeltas.size() && aHeader.fSmartDeltas[j].Count() > 0) {
      const TVarCoordinates& smart = aHeader.fSmartDeltas[j];
      TVarCoordinates coordinates;
      coordinates.Assign(member.SmartCoordinates());
      while (coordinates.Count() < smart.Count()) coordinates.Add(0);
      for (int32_t k = 0; k < smart.Count(); ++k)
        coordinates.SetItems(k, float(coordinates[k] + s * smart[k]));
      member.SetSmartCoordinates(coordinates);
    }
    ++j;
  }
  // The metric deltas are taken from the end of the list: horizontal offset and advance width use
  // X, vertical offset and advance height use Y. The list must therefore hold at least these four.
  const int32_t count = deltas.Count();
  Metrics().VFInc(s * deltas[count - 4].delta.X, s * deltas[count - 3].delta.X, s * deltas[count - 2].delta.Y,
                  s * deltas[count - 1].delta.Y);
}

void TBaseGlyphLayer::AddMetricDeltas(double aHorOffset, double aAdvanceWidth, double aVerOffset,
                                      double aAdvanceHeight) {
  Metrics().VFInc(aHorOffset, aAdvanceWidth, aVerOffset, aAdvanceHeight);
}

// Each delta is this layer minus the rebuilt one, so applying the header to the rebuilt layer with
// scalar 1 gives this layer back. A point at 120 here and at 100 in the rebuilt layer gives 20.
// Both layers need the same structure, which SameVarStructure can test beforehand.
void TBaseGlyphLayer::AppendDeltasAgainst(TTupleVariationHeader& aHeader, const IVarGlyphLayer& aRebuilt) const {
  const TBaseGlyphLayer& rebuiltLayer = LayerOf(aRebuilt);
  TDeltaList& deltas = aHeader.Deltas();
  const std::vector<const TOutlinePath*> rebuiltPaths = PathsOf(rebuiltLayer);
  const std::vector<const TOutlinePath*> targetPaths = PathsOf(*this);
  const std::vector<const TCompositeMember*> rebuiltMembers = MembersOf(rebuiltLayer);
  // One delta a point, a member and a phantom point: the list is made once,
  // not doubled while the font's headers are worked out side by side.
  int32_t count = int32_t(rebuiltMembers.size()) + 4;
  for (const TOutlinePath* path : rebuiltPaths) count += path->Contour().Count();
  // New deltas are appended, so the room needed includes those already in the list.
  deltas.Reserve(deltas.Count() + count);
  for (size_t c = 0; c < rebuiltPaths.size(); ++c) {
    const TContour& rebuilt = rebuiltPaths[c]->Contour();
    const TContour& master = ItemOf(targetPaths, c)->Contour();
    for (int p = 0; p < rebuilt.Count(); ++p) {
      const TCoordinatePoint& r = rebuilt[p]->Coordinate;
      const TCoordinatePoint& m = master[p]->Coordinate;
      deltas.AddDelta(m.X - r.X, m.Y - r.Y);
    }
  }
  const std::vector<const TCompositeMember*> targetMembers = MembersOf(*this);
  for (size_t j = 0; j < rebuiltMembers.size(); ++j) {
    const TCompositeMember& r = *rebuiltMembers[j];
    const TCompositeMember& m = *ItemOf(targetMembers, j);
    deltas.AddDelta(m.offsetX - r.offsetX, m.offsetY - r.offsetY);
    // One transform and one smart entry are added for each component, even when nothing differs,
    // so that the component's index finds its own entry in AddScaledDeltas.
    aHeader.fTransform.push_back(
        {m.xScale - r.xScale, m.yScale - r.yScale, m.scale01 - r.scale01, m.scale10 - r.scale10});
    TVarCoordinates smart;
    // The longer list sets the length, and the shorter one counts as zeros past its end: {0.5}
    // against {0.2, 0.3} gives {0.3, -0.3}.
    const int count = std::max(m.SmartCoordinates().Count(), r.SmartCoordinates().Count());
    for (int k = 0; k < count; ++k)
      smart.Add(SmartAt(m.SmartCoordinates(), k) - SmartAt(r.SmartCoordinates(), k));
    aHeader.fSmartDeltas.push_back(smart);
  }
  const TOutlineMetrics& rm = rebuiltLayer.Metrics();
  const TOutlineMetrics& mm = Metrics();
  // These four come last and in this order, because AddScaledDeltas picks them by their distance
  // from the end of the list.
  deltas.AddDelta(mm.HorizontalOffset() - rm.HorizontalOffset(), 0);
  deltas.AddDelta(mm.IntValueAW() - rm.IntValueAW(), 0);
  deltas.AddDelta(0, mm.VerticalOffset() - rm.VerticalOffset());
  deltas.AddDelta(0, mm.IntValueAH() - rm.IntValueAH());
}

// Only counts are compared: paths, components, and the points of each path pair. Positions, point
// types and the glyphs that components name are not looked at, so two layers that differ there
// still pass.
bool TBaseGlyphLayer::SameVarStructure(const IVarGlyphLayer& aOther) const {
  const TBaseGlyphLayer& other = LayerOf(aOther);
  const std::vector<const TOutlinePath*> pathsA = PathsOf(*this), pathsB = PathsOf(other);
  if (pathsA.size() != pathsB.size() || MembersOf(*this).size() != MembersOf(other).size()) return false;
  for (size_t c = 0; c < pathsA.size(); ++c)
    if (pathsA[c]->Contour().Count() != pathsB[c]->Contour().Count()) return false;
  return true;
}

int32_t TBaseGlyphLayer::VarAdvanceWidth() const { return Metrics().IntValueAW(); }

void TBaseGlyphLayer::ReadReferenceOutline(TTupleReferenceOutline& aReference) const {
  const TOutlineElements& elements = Outline().ElementsToRead();
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineElement* element = elements[i];
    if (const TOutlinePath* path = element->AsPath()) {
      // The contour is filled in place through the reference, which stays valid because no other
      // contour is added before it is complete. Contours and component count add to what
      // aReference already holds.
      std::vector<TCoordinatePoint>& contour = aReference.Contours.emplace_back();
      contour.reserve(size_t(path->Contour().Count()));
      for (const TTrueTypePoint* point : path->Contour()) contour.push_back(point->Coordinate);
    } else if (element->AsComponent()) {
      ++aReference.ComponentCount;
    }
  }
}

// ---------------------------------------------------------------------------
// TGlyphLayers

IVarGlyphLayer* TGlyphLayers::VarDefaultLayer() const { return DefaultMaster(); }

TFontMaster* TGlyphLayers::VarDefaultMaster() const {
  const TGlyphLayerMaster* main = DefaultMaster();
  return main ? main->Master() : nullptr;
}

void TGlyphLayers::CollectVarMasters(TFontMasterReferenceList& aMasters) const {
  for (const auto& layer : *this) {
    auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
    // A layer contributes its master only when it is not ignored and the master exists and is
    // enabled. AddUnique keeps a master already collected from appearing twice.
    if (!master || master->Ignore() || !master->Master() || !master->Master()->Enabled()) continue;
    aMasters.AddUnique(master->Master());
  }
}

IVarGlyphLayer* TGlyphLayers::VarLayerAt(const TBaseLayer* aLayer) const { return FindByLayer(aLayer); }

IVarGlyphLayer* TGlyphLayers::VarLayerOfMaster(const TFontMaster* aMaster) const { return FindByMaster(aMaster); }

IVarGlyphLayer* TGlyphLayers::AddVarMasterLayer(TFontMaster* aMaster) { return AddMaster(aMaster); }

std::unique_ptr<IVarGlyphLayer> TGlyphLayers::NewVarLayer(const TVarTuple& aTuple) {
  // The new layer names this list as its owner but is not added to it, so its lifetime is the
  // caller's.
  return std::make_unique<TGlyphLayerInterpolated>(this, aTuple, nullptr);
}

TObjectEx* TGlyphLayers::ForcedVarInterpolator() {
  // Forcing comes first so that the interpolator has been made by the time it is returned.
  ForceInterpolator();
  return Interpolator();
}

}  // namespace qm
