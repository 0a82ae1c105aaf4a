// Kerning: the groups of the glyph records become classes, and each kerning
// dictionary one pair lookup with a value per master.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/otspec.features.h"
#include "formats/glyphs/glyphs.parser.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

bool IsKerningGroupClass(const QString& aName) { return aName.startsWith(QLatin1String("MMK_")); }

using TKernSides = std::pair<const TGlyphClass*, const TGlyphClass*>;

// One master's entries as the file gives them.
struct TMasterKerning {
  TFontMaster* Master;
  std::map<TKernSides, int16_t> Values;
};

// What a master applies to a pair it has no entry for: the entries of the
// glyph sides' kerning groups (each glyph side's group by its class).
struct TKernFallback {
  std::map<const TGlyphClass*, const TGlyphClass*> FirstGroup, SecondGroup;

  // A glyph against a glyph falls back to the glyph against the second's
  // group, then the first's group against the glyph, then both groups; a
  // glyph against a group, or a group against a glyph, to both groups; a
  // pair of groups to nothing (0).
  int16_t ValueOf(const TMasterKerning& aMaster, const TGlyphClass* aFirst, const TGlyphClass* aSecond) const {
    const auto group = [](const std::map<const TGlyphClass*, const TGlyphClass*>& aGroups, const TGlyphClass* aSide) {
      const auto it = aGroups.find(aSide);
      return it == aGroups.end() ? aSide : it->second;
    };
    const TGlyphClass* firstGroup = group(FirstGroup, aFirst);
    const TGlyphClass* secondGroup = group(SecondGroup, aSecond);
    for (const TKernSides& sides : {TKernSides{aFirst, secondGroup}, TKernSides{firstGroup, aSecond},
                                    TKernSides{firstGroup, secondGroup}}) {
      if (sides == TKernSides{aFirst, aSecond}) continue;
      const auto it = aMaster.Values.find(sides);
      if (it != aMaster.Values.end()) return it->second;
    }
    return 0;
  }
};

}  // namespace

void TGlyphsParser::ReadKerning() {
  TGlyphClassList& classes = fFontContainer->FeatureSet().GlyphClasses();
  for (const auto& group : fKernGroups) {
    TGlyphClass* glyphClass = classes.ForceByName(group.first);
    for (TGlyphContainer* glyph : group.second)
      if (glyphClass->IndexOfGlyph(glyph) < 0) glyphClass->AddGlyph(glyph);
  }
  const TGlyphsItems& root = fRoot->Children();
  TGlyphsItem* item = nullptr;
  if (IsVersion2()) {
    if (root.Find(QStringLiteral("kerning"), item)) ParseKerning(*item, false);
  } else {
    if (root.Find(QStringLiteral("kerningLTR"), item)) ParseKerning(*item, false);
    if (root.Find(QStringLiteral("kerningRTL"), item)) ParseKerning(*item, true);
  }
}

TGlyphClass* TGlyphsParser::ResolveKerningSide(const QString& aKey) {
  TGlyphClassList& classes = fFontContainer->FeatureSet().GlyphClasses();
  if (aKey.startsWith(QLatin1Char('@'))) return classes.GetClassByName(aKey.mid(1));
  TGlyphContainer* glyph = GlyphNamed(aKey);
  if (!glyph) return nullptr;
  TGlyphClass* glyphClass = classes.ForceByName(aKey);
  if (glyphClass->IndexOfGlyph(glyph) < 0) glyphClass->AddGlyph(glyph);
  return glyphClass;
}

void TGlyphsParser::ParseKerning(const TGlyphsItem& aKerning, bool aRightToLeft) {
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  auto* lookup = static_cast<TGPOSPairLookup*>(set.AddLookup(lookuptype::PairAdjustment));
  lookup->SetName(aRightToLeft ? QStringLiteral("Kerning2") : QStringLiteral("Kerning1"));
  if (aRightToLeft) lookup->SetFlags(lookupflag::RightToLeft);
  auto* pairs1 = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  pairs1->SetPairPosFormat1(true);
  auto* pairs2 = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 2")));
  // The groups each glyph kerns in, first side and second side.
  std::map<const TGlyphContainer*, const TGlyphClass*> firstGroups, secondGroups;
  for (const auto& [name, glyphs] : fKernGroups) {
    auto& groups = name.startsWith(QLatin1String("MMK_L_")) ? firstGroups : secondGroups;
    const TGlyphClass* group = set.GlyphClasses().GetClassByName(name);
    for (const TGlyphContainer* glyph : glyphs) groups.emplace(glyph, group);
  }
  TKernFallback fallback;
  const auto sideGroup = [&](std::map<const TGlyphClass*, const TGlyphClass*>& aGroups,
                             const std::map<const TGlyphContainer*, const TGlyphClass*>& aGlyphGroups,
                             const TGlyphsItem& aSide, const TGlyphClass* aClass) {
    if (aSide.Key().startsWith(QLatin1Char('@'))) return;
    const auto it = aGlyphGroups.find(GlyphNamed(aSide.Key()));
    if (it != aGlyphGroups.end()) aGroups.emplace(aClass, it->second);
  };
  std::vector<TMasterKerning> kerning;
  const TGlyphsItems& masters = aKerning.Children();
  for (int m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = nullptr;
    if (!fFontContainer->FontMasters().FindByID(masters[m]->Key(), master)) continue;
    kerning.push_back({master, {}});
    const TGlyphsItems& firsts = masters[m]->Children();
    for (int f = 0; f < firsts.Count(); ++f) {
      CheckAbort();
      TGlyphClass* first = ResolveKerningSide(firsts[f]->Key());
      if (!first) continue;
      sideGroup(fallback.FirstGroup, firstGroups, *firsts[f], first);
      const TGlyphsItems& seconds = firsts[f]->Children();
      for (int s = 0; s < seconds.Count(); ++s) {
        TGlyphClass* second = ResolveKerningSide(seconds[s]->Key());
        if (!second) continue;
        sideGroup(fallback.SecondGroup, secondGroups, *seconds[s], second);
        TGPOSPairLookupSub* sub =
            IsKerningGroupClass(first->Name()) && IsKerningGroupClass(second->Name()) ? pairs2 : pairs1;
        TGPOSPair* pair = nullptr;
        if (!sub->Items().FindPair(first, second, pair)) {
          pair = new TGPOSPair(&set, first, second);
          sub->Items().Add(pair);
        }
        const double value = std::nearbyint(seconds[s]->ValueAsFloat());
        const auto kern = int16_t(std::clamp(value, -32768.0, 32767.0));
        auto& value1 = pair->LayersFirst().AddMaster(master)->Value();
        value1.XAdvance = kern;
        if (aRightToLeft) value1.XPlacement = kern;
        pair->LayersSecond().AddMaster(master);
        kerning.back().Values[{first, second}] = kern;
      }
    }
  }
  // A master that kerns, but not this pair, applies its own kerning to it
  // (a group's value to an exception made in another master), not the
  // value interpolated from the masters that have the pair. A master
  // without any kerning stays out, as in fontmake's builds.
  for (TGPOSPairLookupSub* sub : {pairs1, pairs2})
    for (TGPOSPair* pair : sub->Items())
      for (const TMasterKerning& master : kerning) {
        if (master.Values.empty() || pair->LayersFirst().FindByLayer(master.Master)) continue;
        const int16_t kern = fallback.ValueOf(master, pair->ClassFirst(), pair->ClassSecond());
        auto& value1 = pair->LayersFirst().ForceMaster(master.Master)->Value();
        value1.XAdvance = kern;
        if (aRightToLeft) value1.XPlacement = kern;
        pair->LayersSecond().ForceMaster(master.Master);
      }
  // In the glyph subtable the first pair of two glyphs wins: exceptions of
  // a glyph against a group come before those of a group against a glyph,
  // which the class pairs of the second subtable follow, as the format's
  // builds apply them.
  const auto kind = [](const TGPOSPair* aPair) {
    return (IsKerningGroupClass(aPair->ClassFirst()->Name()) ? 2 : 0) +
           (IsKerningGroupClass(aPair->ClassSecond()->Name()) ? 1 : 0);
  };
  std::vector<TGPOSPair*> ordered;
  ordered.reserve(size_t(pairs1->Items().Count()));
  for (int k = 0; k < 3; ++k)
    for (TGPOSPair* pair : pairs1->Items())
      if (kind(pair) == k) ordered.push_back(pair);
  pairs1->Items().TakeOver(ordered);
  lookup->RemoveEmptySubTables();
  if (lookup->GetEmpty()) {
    set.DeleteLookup(lookup);
    return;
  }
  set.AddLookupToFeature(FeatureTag("kern"), lookup, aRightToLeft ? 1 : 0);
  fKerningLookups.push_back({lookup, uint8_t(aRightToLeft ? 1 : 0)});
}

void TGlyphsParser::AttachKerning() {
  // A file without language systems has no script yet when its kerning is
  // read: the lookups reached no feature, and the kerning was lost.
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  for (const auto& [lookup, direction] : fKerningLookups) {
    bool scripted = false;
    for (const TOpenTypeFeatureScript* script : set.Scripts().List())
      scripted = scripted || (script->Tag() != ScriptTag("DFLT") && MatchesScriptDirection(script->Tag(), direction));
    if (scripted)
      set.AddLookupToFeature(FeatureTag("kern"), lookup, direction);
    else
      set.AddLookupToFeature(ScriptTag("DFLT"), FeatureTag("kern"), lookup, false);
  }
  fKerningLookups.clear();
}

}  // namespace qm
