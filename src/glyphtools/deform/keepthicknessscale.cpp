/*
 * Scales layers in groups and writes a group back only when its whole result can be stored. Each
 * outline is first turned into a deform glyph kept in a work list that runs parallel to aLayers;
 * layers of equal structure then share one session, so they are corrected as masters of one glyph.
 * The session scales about the origin, and each layer is shifted to its own reference point
 * afterwards. Outlines are told of the change once all groups are finished.
 */
#include "glyphtools/deform/keepthicknessscale.h"

#include <QString>

#include <cmath>
#include <exception>
#include <memory>

#include "document/fontcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "glyphtools/deform/deformoutline.h"
#include "glyphtools/deform/deformsession.h"
#include "metrics/stems.font.h"
#include "outline/outlinebase.h"

namespace qm::deform {

TStemPriors StemPriorsForLayer(TStemsFont* aStems, const TBaseLayer* aLayer) {
  TStemPriors priors;
  if (!aStems) return priors;
  TStemValues values;
  aStems->Materialize(aLayer, values);
  const TStemDefs& defs = aStems->Defs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TStemDef* def = defs.Item(i);
    double width = 0;
    // Written as !(width > 0) so that a NaN is left out as well.
    if (!values.TryGetValue(def->ID(), width) || !(width > 0)) continue;
    if (def->Orientation == TStemOrientation::soHorizontal)
      priors.Horizontal.push_back(width);
    else
      priors.Vertical.push_back(width);
  }
  return priors;
}

// The test is an equality of structure, so two glyphs that both match a third match each other;
// the grouping below relies on this and compares with the first member only.
bool DeformGlyphsCompatible(const TDeformGlyph& aGlyph, const TDeformGlyph& aOther) {
  if (aGlyph.Count() != aOther.Count()) return false;
  for (int i = 0; i < aGlyph.Count(); ++i) {
    const TDeformContour& a = aGlyph.Contour(i);
    const TDeformContour& b = aOther.Contour(i);
    if (a.Cubic() != b.Cubic() || a.Nodes().size() != b.Nodes().size()) return false;
    for (size_t k = 0; k < a.Nodes().size(); ++k)
      if (a.Nodes()[k].OnCurve != b.Nodes()[k].OnCurve) return false;
  }
  return true;
}

namespace {

// What a layer's outline can store.
bool Storable(const TDeformGlyph& aGlyph) {
  // NaN would pass the range comparisons, as each of them is false for it; the finite test is what
  // stops it. The limits themselves are allowed, but 32767.4 is not.
  for (int i = 0; i < aGlyph.Count(); ++i)
    for (const TDeformNode& n : aGlyph.Contour(i).Nodes())
      if (!std::isfinite(n.P.X) || !std::isfinite(n.P.Y) || n.P.X < -32768 || n.P.X > 32767 || n.P.Y < -32768 ||
          n.P.Y > 32767)
        return false;
  return true;
}

struct TLayerWork {
  std::unique_ptr<TDeformGlyph> Glyph;
  // These point at the outline's own contours, so the outline must outlive the work list, and
  // writing through them changes the layer.
  std::vector<TContour*> Contours;
  bool Done = false;
};

}  // namespace

bool ScaleKeepingThickness(const std::vector<TKeepThicknessLayer>& aLayers, int aUnitsPerEm, TStemsFont* aStems,
                           double aHorizontal, double aVertical, double aCompensation,
                           TKeepThicknessReport* aReport) {
  const double sx = aHorizontal / 100, sy = aVertical / 100;
  const size_t count = aLayers.size();
  std::vector<TLayerWork> work(count);
  for (size_t i = 0; i < count; ++i) {
    TOutlineBase* outline = aLayers[i].Outline;
    if (!outline) {
      work[i].Done = true;
      continue;
    }
    work[i].Glyph = DeformGlyphFromOutlineWithContours(*outline, work[i].Contours);
    if (!work[i].Glyph) {
      // The step still scales what the outline holds besides contours.
      outline->RemoveHintingData();
      work[i].Done = true;
    }
  }
  const TDeformSessionSettings settings = TDeformSessionSettings::ForUnitsPerEm(aUnitsPerEm);
  bool allSolved = true;
  for (size_t g = 0; g < count; ++g) {
    if (work[g].Done) continue;
    // Layer g becomes master 0, whose sample places and junctions lead the whole group. Layers 0,
    // 1 and 2, where only 0 and 2 match, give the groups {0, 2} and {1}.
    std::vector<size_t> members{g};
    for (size_t j = g + 1; j < count; ++j)
      if (!work[j].Done && DeformGlyphsCompatible(*work[g].Glyph, *work[j].Glyph)) members.push_back(j);
    std::vector<TDeformMasterInput> inputs;
    for (size_t m : members) inputs.push_back({work[m].Glyph.get(), StemPriorsForLayer(aStems, aLayers[m].BaseLayer)});

    TGlyphDeformSession session(settings);
    TDeformMasterResults results;
    QString failure;
    try {
      // One matrix serves all members although their reference points may differ; a shift does not
      // change thickness, so it can wait.
      session.Run(inputs, TDMatrix::Scale(sx, sy, {0, 0}), aCompensation / 100, results);
      if (results.size() != members.size()) failure = QStringLiteral("the session gave no result");
    } catch (const std::exception& e) {
      failure = QString::fromLocal8Bit(e.what());
    }
    std::vector<std::unique_ptr<TDeformGlyph>> placed;
    for (size_t k = 0; failure.isEmpty() && k < members.size(); ++k) {
      const TCoordinatePoint& R = aLayers[members[k]].Reference;
      TDMatrix toReference = TDMatrix::Identity();
      // Makes the reference a fixed point: with R.X = 100 and sx = 0.8, the scaled 80 gets 20
      // added and lands on 100 again.
      toReference.E = R.X - sx * R.X;
      toReference.F = R.Y - sy * R.Y;
      results[k]->Glyph->Transform(toReference);
      if (!Storable(*results[k]->Glyph))
        failure = QStringLiteral("a coordinate would not be finite or would leave the range -32768..32767");
      placed.push_back(std::move(results[k]->Glyph));
    }
    if (aReport) {
      ++aReport->Groups;
      aReport->Log << session.Log();
    }
    if (failure.isEmpty()) {
      // No outline of the group has been written before this point, so one bad member leaves the
      // whole group untouched.
      for (size_t k = 0; k < members.size(); ++k) {
        // Instructions no longer fit the moved points.
        aLayers[members[k]].Outline->RemoveHintingData();
        ApplyDeformGlyphToContours(*placed[k], work[members[k]].Contours);
      }
    } else {
      // Kept whole, instructions included.
      allSolved = false;
      if (aReport) {
        QStringList names;
        for (size_t m : members) {
          aReport->Unsolved.push_back(int(m));
          names << QString::number(m);
        }
        aReport->Messages << QStringLiteral("Layers %1 keep their outlines: %2.").arg(names.join(QLatin1String(", ")),
                                                                                     failure);
      }
    }
    // Failed groups are marked too; otherwise their remaining members would be tried again as a
    // smaller group.
    for (size_t m : members) work[m].Done = true;
  }
  for (size_t i = 0; i < count; ++i)
    if (aLayers[i].Outline && work[i].Glyph) aLayers[i].Outline->Changed();
  return allSolved;
}

bool ScaleKeepingThickness(TFontContainer& aFont, const std::vector<TKeepThicknessLayer>& aLayers,
                           double aHorizontal, double aVertical, double aCompensation,
                           TKeepThicknessReport* aReport) {
  return ScaleKeepingThickness(aLayers, aFont.GlobalMetrics().fUnitsPerEm, &aFont.Stems(), aHorizontal, aVertical,
                               aCompensation, aReport);
}

}  // namespace qm::deform
