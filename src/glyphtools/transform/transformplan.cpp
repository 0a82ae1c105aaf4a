/*
 * Turns a list of glyph indices into a visiting order by giving each valid glyph a depth in the
 * graph of component references. Both constructors end in Build, which marks the range, collects
 * the bases outside it, computes depths recursively and sorts by them. The per-glyph vectors are
 * indexed by glyph index and keep the size the font had at that moment; the queries afterwards
 * read these results.
 */
#include "glyphtools/transform/transformplan.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "foundation/utils.format.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.accessors.h"

namespace qm {

TTransformDependencyPlan::TTransformDependencyPlan(TFontContainer& aFont, const std::vector<int32_t>& aRange)
    : fFont(aFont) {
  Build(aRange);
}

TTransformDependencyPlan::TTransformDependencyPlan(TFontContainer& aFont, const TSelectedGlyphList& aRange)
    : fFont(aFont) {
  std::vector<int32_t> range;
  range.reserve(size_t(aRange.Count()));
  for (int32_t i = 0; i < aRange.Count(); ++i) range.push_back(aRange.GetItems(i));
  Build(range);
}

void TTransformDependencyPlan::Build(const std::vector<int32_t>& aRange) {
  const int32_t count = fFont.Count();
  // The flags must be complete before the bases are examined, since a base may come later in
  // aRange than its composite.
  fInRange.assign(size_t(count), false);
  // -1 means not computed yet, -2 being computed; from 0 up the depth is final.
  fDepth.assign(size_t(count), -1);
  std::vector<int32_t> valid;
  for (int32_t g : aRange)
    if (g >= 0 && g < count) {
      // A glyph listed twice is visited once.
      if (!fInRange[size_t(g)]) valid.push_back(g);
      fInRange[size_t(g)] = true;
    }
  for (int32_t g : valid) {
    bool outside = false;
    for (int32_t b : DirectBases(g))
      if (!fInRange[size_t(b)]) {
        outside = true;
        if (std::find(fOutsideBases.begin(), fOutsideBases.end(), b) == fOutsideBases.end())
          fOutsideBases.push_back(b);
      }
    // Counts glyphs, not references: one composite with two outside bases adds 1 here and up to
    // two entries to fOutsideBases.
    if (outside) ++fCompositesWithOutsideBase;
  }
  std::sort(fOutsideBases.begin(), fOutsideBases.end());
  for (int32_t g : valid) Depth(g);
  fOrder = valid;
  // Indices in fOrder are unique, so the tie-break by index makes the result independent of the
  // selection order.
  std::sort(fOrder.begin(), fOrder.end(), [this](int32_t a, int32_t b) {
    const int32_t da = fDepth[size_t(a)], db = fDepth[size_t(b)];
    return da != db ? da < db : a < b;
  });
}

// Merges the components of all master layers, each base once. Unresolved members, self-references
// and indices beyond the built size are dropped, so callers index fInRange and fDepth with the
// results unchecked.
std::vector<int32_t> TTransformDependencyPlan::DirectBases(int32_t aGlyphIndex) const {
  std::vector<int32_t> bases;
  TGlyphContainer* glyph = fFont.Items(aGlyphIndex);
  const int32_t count = int32_t(fInRange.size());
  for (const auto& layer : glyph->Layers()) {
    if (!dynamic_cast<TGlyphLayerMaster*>(layer.get())) continue;
    const TOutlineComponents& components = layer->Outline().Elements().OutlineComponents();
    for (int i = 0; i < components.Count(); ++i) {
      TGlyphContainer* base = AsGlyphContainer(GlyphOfMember(*components.Items(i)));
      if (!base) continue;
      const int32_t b = base->GlyphIndex();
      if (b < 0 || b >= count || b == aGlyphIndex) continue;
      if (std::find(bases.begin(), bases.end(), b) == bases.end()) bases.push_back(b);
    }
  }
  return bases;
}

int32_t TTransformDependencyPlan::Depth(int32_t aGlyphIndex) {
  int32_t& slot = fDepth[size_t(aGlyphIndex)];
  if (slot >= 0) return slot;
  // Being computed further up: a reference cycle, cut here.
  if (slot == -2) return 0;
  slot = -2;
  // Starting at -1 gives 0 to a glyph without bases in the range. If B uses A, and C uses A and B,
  // the depths are 0, 1 and 2.
  int32_t deepest = -1;
  for (int32_t b : DirectBases(aGlyphIndex))
    if (fInRange[size_t(b)]) deepest = std::max(deepest, Depth(b));
  fDepth[size_t(aGlyphIndex)] = deepest + 1;
  return deepest + 1;
}

bool TTransformDependencyPlan::InRange(int32_t aGlyphIndex) const {
  return aGlyphIndex >= 0 && aGlyphIndex < int32_t(fInRange.size()) && fInRange[size_t(aGlyphIndex)];
}

bool TTransformDependencyPlan::BaseInRange(const TCompositeMember& aMember) const {
  TGlyphContainer* base = AsGlyphContainer(GlyphOfMember(aMember));
  return base && InRange(base->GlyphIndex());
}

int32_t TTransformDependencyPlan::DepthOf(int32_t aGlyphIndex) const {
  return InRange(aGlyphIndex) ? fDepth[size_t(aGlyphIndex)] : -1;
}

QString TTransformDependencyPlan::Summary() const {
  if (fOutsideBases.empty()) return {};
  QStringList names;
  for (int32_t b : fOutsideBases) names << fFont.Items(b)->Name();
  return Format(QStringLiteral("%d selected composite(s) reference %d glyph(s) outside the range: %s"),
                {fCompositesWithOutsideBase, int32_t(fOutsideBases.size()), names.join(QStringLiteral(", "))});
}

}  // namespace qm
