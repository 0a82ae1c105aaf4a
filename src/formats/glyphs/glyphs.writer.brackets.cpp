/*
 * Moves conditional glyph alternates out of an export copy's feature set and into a per-glyph
 * table of bracket ranges. TakeBracketLayers picks the variations that one bound on the first axis
 * can express, has SingleSubstitutions flatten their lookups to glyph pairs, and records a range
 * for each pair whose glyphs differ. HasBracketName and ReferencedGlyphs then decide which
 * alternates need no record of their own. Deletion comes last and runs from variations to features
 * to lookups, with the reference counts renewed in between, because a count of zero is what
 * permits the next deletion.
 */
#include "formats/glyphs/glyphs.writer.brackets.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/otspec.features.h"
#include "geometry/geometry.composites.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.single.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"

namespace qm {
namespace {

using TGlyphMap = std::map<TGlyphContainer*, TGlyphContainer*>;

// The glyph each glyph becomes through a feature's lookups in turn; false
// when one of them is not a plain single substitution.
bool SingleSubstitutions(const TOpenTypeFeature& aFeature, TGlyphMap& aMap) {
  // One map per lookup, kept apart until the whole feature has been read: the returns of false all
  // come before aMap is touched, so a refused feature adds nothing to it.
  std::vector<TGlyphMap> steps;
  for (TAbstractFeatureSetLookup* lookup : aFeature.Lookups().List()) {
    TGlyphMap& step = steps.emplace_back();
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
      auto* sub = dynamic_cast<TGSUBSingleLookupSub*>(lookup->SubTables().Items(s));
      if (!sub) return false;
      for (int32_t i = 0; i < sub->Items().Count(); ++i) {
        const TGSUBSimpleItem* item = sub->Items().Items(i);
        if (item->Input().Count() != 1 || item->Output().Count() != 1) return false;
        const TGlyphList& from = item->Input().Items(0)->Glyphs();
        const TGlyphList& to = item->Output().Items(0)->Glyphs();
        if (from.Count() != to.Count()) return false;
        for (int32_t g = 0; g < from.Count(); ++g) {
          auto* a = AsGlyphContainer(from.Items(g));
          auto* b = AsGlyphContainer(to.Items(g));
          if (!a || !b) return false;
          step.emplace(a, b);  // the first rule of a glyph wins
        }
      }
    }
  }
  // Collects the inputs of every lookup, not just the first, since a later lookup also acts on
  // glyphs the earlier ones left alone. With a to b in the first lookup and b to c in the second,
  // the inputs are a and b, and both end at c.
  for (const TGlyphMap& step : steps)
    for (const auto& [from, to] : step) aMap.emplace(from, nullptr);
  for (auto& [from, to] : aMap) {
    TGlyphContainer* glyph = from;
    // The glyph is looked up once per lookup, so a swap of a and b inside one lookup does not undo
    // itself; a lookup without a rule for the glyph passes it on unchanged.
    for (const TGlyphMap& step : steps)
      if (auto it = step.find(glyph); it != step.end()) glyph = it->second;
    to = glyph;
  }
  return true;
}

// Named as the reader names an alternate it makes from bracket layers:
// "<glyph>.BRACKET", or "<glyph>.BRACKET.<n>" for a further range.
bool HasBracketName(const TGlyphContainer* aGlyph, const TGlyphContainer* aBase) {
  const QString base = aBase->Name() + QStringLiteral(".BRACKET");
  const QString name = aGlyph->Name();
  if (name == base) return true;
  bool numbered = false;
  // Needs at least one character after the dot, and toUInt must accept the whole rest: for the
  // base A, "A.BRACKET.12" passes, while "A.BRACKET." and "A.BRACKET.alt" do not.
  if (name.size() > base.size() + 1 && name.startsWith(base) && name[base.size()] == QLatin1Char('.'))
    name.mid(base.size() + 1).toUInt(&numbered);
  return numbered;
}

// The glyphs some component or named class uses: those keep their record.
std::unordered_set<const TGlyphContainer*> ReferencedGlyphs(TFontContainer& aFont) {
  std::unordered_set<const TGlyphContainer*> used;
  for (int32_t g = 0; g < aFont.Count(); ++g)
    for (const auto& layer : aFont.Items(g)->Layers()) {
      const TOutlineElements& elements = layer->Outline().ElementsToRead();
      for (int32_t e = 0; e < elements.Count(); ++e)
        if (const auto* member = elements.Items(e)->AsComponent())
          if (const auto* glyph = dynamic_cast<const TGlyphContainer*>(member->Component().Glyph())) used.insert(glyph);
    }
  const TGlyphClassList& classes = aFont.FeatureSet().GlyphClasses();
  for (int32_t c = 0; c < classes.Count(); ++c) {
    const TGlyphClass* glyphClass = classes.Items(c);
    // Membership in a gcsSingle class does not count as a use; AddFeatureData passes over the same
    // source when it lists the classes.
    if (glyphClass->Source() == TGlyphClassSource::gcsSingle) continue;
    for (int32_t i = 0; i < glyphClass->GlyphCount(); ++i) used.insert(AsGlyphContainer(glyphClass->Glyph(i)));
  }
  return used;
}

}  // namespace

TGlyphsBrackets TakeBracketLayers(TFontContainer& aCopy) {
  TGlyphsBrackets brackets;
  TOpenTypeFeatureSet& set = aCopy.FeatureSet();
  TVariationAxes& axes = aCopy.VariationAxes();
  if (axes.Count() == 0 || set.Variations().Count() == 0) return brackets;
  const TVariationAxis* first = axes.Items(0);
  const TOpenTypeFeatureTagRec rvrn = FeatureTag("rvrn");
  // Scaled to the axis span so that small rounding in the bounds is forgiven: 0.0008 for an axis
  // from 100 to 900, and not less than 0.000001 for a narrow one.
  const double tolerance = 1e-6 * std::max(1.0, first->maxValue - first->minValue);
  std::vector<TOpenTypeFeatureVariation*> taken;
  std::vector<TOpenTypeFeature*> alternates;
  std::unordered_set<const TGlyphContainer*> twins;
  for (int32_t v = 0; v < set.Variations().Count(); ++v) {
    TOpenTypeFeatureVariation* variation = set.Variations().Items(v);
    if (variation->Conditions().Count() != 1 || variation->Substitutions().Count() == 0) continue;
    const TVarCondition* condition = variation->Conditions().Items(0);
    if (condition->Axis != first) continue;
    const bool toMin = std::fabs(condition->MinValue - first->minValue) <= tolerance;
    const bool toMax = std::fabs(condition->MaxValue - first->maxValue) <= tolerance;
    if (toMin == toMax) continue;  // both ends or neither: no bracket says it
    TGlyphMap map;
    bool plain = true;
    for (const auto& substitution : variation->Substitutions())
      if (!substitution->FeatureFrom || !substitution->FeatureTo || !(substitution->FeatureFrom->Tag() == rvrn) ||
          !SingleSubstitutions(*substitution->FeatureTo, map))
        plain = false;
    if (!plain || map.empty()) continue;
    // On an axis from 100 to 900, a condition from 600 to 900 gives HasMin true and the bound 600,
    // and one from 100 to 300 gives HasMin false and the bound 300; the bound is then converted to
    // design units.
    TGlyphsBracket bracket;
    bracket.HasMin = toMax;
    bracket.Bound = first->UserToDesignSpace(toMax ? condition->MinValue : condition->MaxValue);
    for (const auto& [glyph, alternate] : map) {
      // A chain of lookups can lead back to its start. Such a glyph gets no bracket, yet its
      // variation is still taken.
      if (glyph == alternate) continue;
      bracket.Alternate = alternate;
      brackets.ByGlyph[glyph].push_back(bracket);
      // The name alone is not enough: an alternate with a code point of its own keeps its record.
      if (HasBracketName(alternate, glyph) && alternate->CodePoints().Count() == 0) twins.insert(alternate);
    }
    taken.push_back(variation);
    for (const auto& substitution : variation->Substitutions()) alternates.push_back(substitution->FeatureTo);
  }
  // The reader's own twins, used by no component and in no named class, are
  // made again from the bracket layers.
  if (!twins.empty()) {
    const std::unordered_set<const TGlyphContainer*> used = ReferencedGlyphs(aCopy);
    for (const TGlyphContainer* twin : twins)
      if (!used.count(twin)) brackets.Unwritten.insert(twin);
  }
  // The taken variations go with their own features and the lookups nothing
  // else calls; a twin another lookup names keeps its record.
  std::vector<TAbstractFeatureSetLookup*> lookups;
  for (TOpenTypeFeatureVariation* variation : taken) set.DeleteVariation(variation);
  set.UpdateReferenceCounters();
  for (TOpenTypeFeature* feature : alternates)
    if ((set.VarFeatures().IndexOf(feature) >= 0 || set.Features().IndexOf(feature) >= 0) && feature->RefCount() == 0) {
      // Noted before the feature goes, since its lookup list cannot be read afterwards.
      for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) lookups.push_back(lookup);
      set.DeleteFeature(feature);
    }
  // The deleted features no longer count as callers after this, so a lookup that only they used
  // drops to zero.
  set.UpdateReferenceCounters();
  for (TAbstractFeatureSetLookup* lookup : lookups)
    if (set.Lookups().IndexOf(lookup) >= 0 && lookup->RefCount() == 0) set.DeleteLookup(lookup);
  return brackets;
}

}  // namespace qm
