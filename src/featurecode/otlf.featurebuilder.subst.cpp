// Single and alternate substitutions from glyph-name suffixes (the generic
// suffix features, stylistic sets, salt, swsh, character variants), the
// ligature features liga, dlig, hlig and hist, small and petite capitals,
// capital spacing, and aalt gathered from the substitutions already made.
#include <QSet>

#include <algorithm>
#include <cmath>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/fontglobalmetrics.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Letters with no, a canonical or a compatibility decomposition pass; a letter with another
// decomposition type gets no capital spacing.
bool DecompositionOk(TDecompositionType aType) {
  return aType == TDecompositionType::dtNone || aType == TDecompositionType::dtCanonical ||
         aType == TDecompositionType::dtCompatibility;
}

// Common and inherited pass along with the seven scripts listed; AddCapitalSpacing asks this
// before it looks at the letter's category.
bool SimpleScriptValue(TOpenTypeScriptTag aScript) {
  if (aScript == ScriptCommon || aScript == ScriptInherited) return true;
  for (const char* tag : {"latn", "grek", "cyrl", "armn", "geor", "runr", "ogam"})
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

// The same glyphs in the same order.
bool SameGlyphs(const TGlyphClass* a, const TGlyphClass* b) {
  // Equal counts come first, so the loop can index both classes with the same i.
  if (a->GlyphCount() != b->GlyphCount()) return false;
  for (int32_t i = 0; i < a->GlyphCount(); ++i)
    if (a->Glyph(i) != b->Glyph(i)) return false;
  return true;
}

}  // namespace

// ---- suffix substitutions

void TOpenTypeFeatureBuilder::CollectSuffixPairs(TOpenTypeScriptTag aScript, const QString& aTag,
                                                 const QString& aSuffix,
                                                 const std::vector<TGeneralCategory>& aCategories, TGlyphs& aSources,
                                                 TGlyphs& aTargets) {
  // Looks for the base of each glyph by name and appends base and glyph at the same index of
  // aSources and aTargets. The two lists must stay parallel, since AddSingleItems pairs them by
  // position. Repeated calls may add to the same lists, as "case" does.
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    TGlyphContainer* base = nullptr;
    if (SuffixIs(name, aSuffix)) base = ByName(name.GlyphNameWithoutLastSuffix());
    if (!base && name.Ligatures().size() == 1) {
      // onesuperior is the sups form of one, oneinferior the subs and sinf form.
      QString ending;
      if (aTag == QLatin1String("subs") || aTag == QLatin1String("sinf"))
        ending = QStringLiteral("inferior");
      else if (aTag == QLatin1String("sups"))
        ending = QStringLiteral("superior");
      // BaseRemoveTail shortens the name in place, so GlyphName() then gives the base: with tag
      // "sups", "onesuperior" looks up "one". For other tags the ending is empty and no lookup by
      // ending is tried.
      if (!ending.isEmpty() && name.BaseRemoveTail(ending)) base = ByName(name.GlyphName());
    }
    if (!base) continue;
    const TOpenTypeScriptTag script = GlyphScript(*base);
    // The script is taken from the base, not from the variant. Common and inherited bases pass for
    // whichever script is asked, so a digit's variant can appear under several scripts.
    if (script != ScriptCommon && script != ScriptInherited && script != aScript) continue;
    // An empty category list means no filter.
    if (!aCategories.empty() &&
        std::find(aCategories.begin(), aCategories.end(), CategoryOf(base)) == aCategories.end())
      continue;
    // A single substitution can hold just one result per input, so the first variant found for a
    // base wins, within this walk and over later calls on the same lists.
    if (std::find(aSources.begin(), aSources.end(), base) != aSources.end()) continue;
    aSources.push_back(base);
    aTargets.push_back(glyph);
  }
  // Only when no glyph name gave a pair does nalt fall back on code points, pairing digits and
  // basic Latin letters with their circled forms. Zero needs a call of its own because its circled
  // form lies apart from the others: 0x31 to 0x39 map to 0x2460 to 0x2468, while 0x30 maps to
  // 0x24EA.
  if (aSources.empty() && aTag == QLatin1String("nalt")) {
    AddCodepointPair(aSources, aTargets, 0x30, 0x24EA);
    for (int32_t i = 0; i < 9; ++i) AddCodepointPair(aSources, aTargets, 0x31 + i, 0x2460 + i);
    for (int32_t i = 0; i < 26; ++i) AddCodepointPair(aSources, aTargets, 0x41 + i, 0x24B6 + i);
    for (int32_t i = 0; i < 26; ++i) AddCodepointPair(aSources, aTargets, 0x61 + i, 0x24D0 + i);
  }
}

void TOpenTypeFeatureBuilder::AddGenericSubstForScript(TOpenTypeScriptTag aScript, TOpenTypeFeatureTagRec aFeature) {
  const QString tag = FeatureTagToString(aFeature);
  TGlyphs sources, targets;
  CollectSuffixPairs(aScript, tag, tag, {}, sources, targets);
  // For "case" the suffixes are tried in order of preference: "case", then "cap", then "lf" for
  // bases that are numbers. A base that has both a "case" and a "cap" form keeps the "case" one,
  // since its source is already taken.
  if (tag == QLatin1String("case")) {
    CollectSuffixPairs(aScript, tag, QStringLiteral("cap"), {}, sources, targets);
    CollectSuffixPairs(aScript, tag, QStringLiteral("lf"),
                       {TGeneralCategory::gcDecimalNumber, TGeneralCategory::gcLetterNumber,
                        TGeneralCategory::gcOtherNumber},
                       sources, targets);
  }
  // Leaving before ForceNewLookup means that a script without pairs keeps the lookup it may have
  // from an earlier run.
  if (sources.empty()) return;
  // The lookup carries the script's name if at least one base belongs to that script. If all bases
  // are common or inherited, the name starts with "common", and it is then the same for each such
  // script.
  const bool own = std::any_of(sources.begin(), sources.end(),
                               [&](TGlyphContainer* aGlyph) { return GlyphScript(*aGlyph) == aScript; });
  const QString name = (own ? ScriptTagText(aScript) : QStringLiteral("common")) + QLatin1Char('_') + tag;
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, name);
  AddSingleItems(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1"))),
                 sources, targets);
  lookup->SortItems();
  Register(aScript, aFeature, lookup);
}

void TOpenTypeFeatureBuilder::AddGenericSubst(TOpenTypeFeatureTagRec aFeature) {
  for (const TOpenTypeScript& entry : *fScripts)
    if (IsKnownScriptTag(entry.OpenTypeScriptEnum)) AddGenericSubstForScript(entry.OpenTypeScriptEnum, aFeature);
}

void TOpenTypeFeatureBuilder::AddGenericSubstByText(const QString& aText) {
  TOpenTypeFeatureTagRec tag;
  // Text that is no valid feature tag is passed over silently.
  if (TryStrToFeatureTag(aText, tag)) AddGenericSubst(tag);
}

namespace {

// Every suffix of every glyph name, so the numbered features' loops pass over
// the numbers no glyph carries without walking the font each time.
QSet<QString> AllSuffixes(TFontContainer& aFont) {
  QSet<QString> result;
  for (TGlyphContainer* glyph : aFont) {
    const TComplexGlyphName name(glyph->Name());
    for (const QString& suffix : name.SuffixList()) result.insert(suffix);
  }
  return result;
}

}  // namespace

void TOpenTypeFeatureBuilder::AddStylisticSets() {
  // A tag no glyph ends in makes no lookup and leaves an earlier one as it is.
  const QSet<QString> suffixes = AllSuffixes(*fFontContainer);
  for (int n = 0; n <= 99; ++n) {
    // Pads the number to two digits: 7 gives "ss07".
    const QString tag = QStringLiteral("ss%1").arg(n, 2, 10, QLatin1Char('0'));
    if (suffixes.contains(tag)) AddGenericSubstByText(tag);
  }
}

void TOpenTypeFeatureBuilder::AddSalt() {
  // Salt shares the Latin ss01 lookup instead of copying it. The lookup is found by name, so the
  // stylistic sets have to be generated before this call to be picked up.
  if (TAbstractFeatureSetLookup* ss01 = FeatureSet->Lookups().FindByName(QStringLiteral("latn_ss01")))
    Register(ScriptTag("latn"), "salt", ss01);
  AddGenericSubst(FeatureTag("salt"));
}

void TOpenTypeFeatureBuilder::AddSwash() { AddGenericSubstByText(QStringLiteral("swsh")); }

void TOpenTypeFeatureBuilder::AddCharacterVariants() {
  // A tag no glyph carries only deletes an earlier lookup of its name.
  const QSet<QString> suffixes = AllSuffixes(*fFontContainer);
  for (int n = 0; n <= 99; ++n) {
    const QString tag = QStringLiteral("cv%1").arg(n, 2, 10, QLatin1Char('0'));
    if (suffixes.contains(tag))
      AddCharacterVariant(tag);
    else
      DeleteLookupByName(QStringLiteral("latn_") + tag);
  }
}

void TOpenTypeFeatureBuilder::AddCharacterVariant(const QString& aText) {
  TOpenTypeFeatureTagRec tag;
  if (!TryStrToFeatureTag(aText, tag)) return;
  // Builds an alternate lookup with one item per base glyph, and in that item one output class per
  // variant. The lookup is made before it is known whether a variant has a base, so an empty one
  // is removed again further down.
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Alternate, QStringLiteral("latn_") + aText);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    if (!name.ContainsSuffix(aText)) continue;
    name.TrimSuffixes(aText);
    TGlyphContainer* base = ByName(name.GlyphName());
    if (!base) continue;
    TGlyphClass* baseClass = Single(base);
    TGSUBSimpleItem* item = nullptr;
    // A second variant of the same base must join the item already there; a new item would give
    // the lookup two entries for one input glyph.
    for (TGSUBSimpleItem* candidate : sub->Items())
      if (candidate->Input().Count() == 1 && SameGlyphs(candidate->Input().Items(0), baseClass)) {
        item = candidate;
        break;
      }
    if (!item) {
      item = new TGSUBSimpleItem(FeatureSet);
      item->Input().Add(baseClass);
      sub->Items().Add(item);
    }
    item->Output().Add(Single(glyph));
  }
  // Checked before Register, so that no feature is made for a lookup that is about to go.
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  for (TGSUBSimpleItem* item : sub->Items()) {
    // Sorts a copy of the output list by glyph name and writes it back slot by slot. The position
    // of an alternate is what an application selects by, so the order should follow the names and
    // not the glyph order of the font.
    std::vector<TGlyphClass*> outputs = item->Output().List();
    std::stable_sort(outputs.begin(), outputs.end(), [](TGlyphClass* a, TGlyphClass* b) {
      return a->Glyph(0)->Name() < b->Glyph(0)->Name();
    });
    for (int32_t i = 0; i < int32_t(outputs.size()); ++i) item->Output().SetItem(i, outputs[size_t(i)]);
  }
  Register(ScriptTag("latn"), tag, lookup);
}

// ---- ligatures

void TOpenTypeFeatureBuilder::AddLigaturesLiga(bool aInclude) {
  // aInclude goes down to each script, because an unchosen liga still has to clear its lookup
  // script by script.
  for (const TOpenTypeScript& entry : *fScripts) AddLigatureFeature(aInclude, FeatureTag("liga"), entry.OpenTypeScriptEnum);
}

void TOpenTypeFeatureBuilder::AddLigaturesDlig() {
  for (const TOpenTypeScript& entry : *fScripts) AddLigatureFeature(true, FeatureTag("dlig"), entry.OpenTypeScriptEnum);
}

void TOpenTypeFeatureBuilder::AddLigatureFeature(bool aInclude, TOpenTypeFeatureTagRec aFeature,
                                                 TOpenTypeScriptTag aScript) {
  // fLigatures is handed to each of the adding calls below and describes this lookup alone, so it
  // has to start empty for each script and feature.
  fLigatures.clear();
  if (!IsKnownScriptTag(aScript)) return;
  const QString tag = FeatureTagToString(aFeature);
  // Made even if aInclude is false: ForceNewLookup takes the place of an earlier run's lookup of
  // this name, and the deletion at the end then leaves none.
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::Ligature, ScriptTagText(aScript) + QLatin1Char('_') + tag);
  ApplyLigatureLookupFlags(lookup, aScript);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  if (aScript == ScriptTag("latn") && tag == QLatin1String("liga")) {
    struct TFixed {
      int32_t Target;
      const char* Name;
      const char* Inputs;
    };
    // The usual Latin ligatures are added without needing a "liga" suffix. A target of 0 stands
    // for a ligature without a code point, which is looked up by name only.
    for (const TFixed& fixed : {TFixed{0xFB03, "f_f_i", "ffi"}, TFixed{0xFB04, "f_f_l", "ffl"},
                                TFixed{0xFB00, "f_f", "ff"}, TFixed{0xFB01, "f_i", "fi"}, TFixed{0xFB02, "f_l", "fl"},
                                TFixed{0, "T_h", "Th"}, TFixed{0, "c_t", "ct"}, TFixed{0, "s_p", "sp"},
                                TFixed{0, "s_t", "st"}}) {
      std::vector<int32_t> inputs;
      // The inputs are plain ASCII, so each character is its own code point: "fi" becomes 0x66,
      // 0x69.
      for (const char* c = fixed.Inputs; *c; ++c) inputs.push_back(int32_t(*c));
      // The glyph name is a fallback: if the code point gave an item, the name is not tried.
      if (fixed.Target && AddCodepointItemByCodepoint(sub, fLigatures, false, fixed.Target, inputs)) continue;
      AddCodepointItemByName(sub, fLigatures, false, QLatin1String(fixed.Name), inputs);
    }
  }
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TOpenTypeScriptTag script = GlyphScript(*glyph);
    // Here the ligature glyph's own script decides, and common or inherited ones are offered to
    // each script.
    if (script != aScript && script != ScriptCommon && script != ScriptInherited) continue;
    TComplexGlyphName name(glyph->Name());
    if (!SuffixIs(name, tag)) continue;
    // The feature suffix has to go before the name is read as components: "c_t.liga" is passed on
    // as "c_t".
    name.RemoveLastSuffix();
    AddNamedLigatureOnce(sub, fLigatures, glyph, name, 2, false);
  }
  // One exit for two cases: the feature was not chosen, or no ligature was found. Both come before
  // Register, so the dropped lookup is never tied to a feature.
  if (!aInclude || sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(aScript, aFeature, lookup);
}

void TOpenTypeFeatureBuilder::AddLigaturesHlig(bool aInclude) {
  fLigatures.clear();
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_hlig"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  // Target first, then inputs: long s (0x17F) followed by t (0x74) becomes the ligature 0xFB05.
  AddCodepointItemByCodepoint(sub, fLigatures, false, 0xFB05, {0x17F, 0x74});
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    // The lookup is registered for Latin only, so names that carry a script part are left out.
    if (!name.Script().isEmpty()) continue;
    if (SuffixIs(name, QStringLiteral("hlig"))) {
      name.RemoveLastSuffix();
      AddNamedLigatureOnce(sub, fLigatures, glyph, name, 2, false);
    } else if (name.Ligatures().size() > 1 && name.Ligatures().first() == QLatin1String("longs")) {
      // A ligature that begins with long s counts as historical without an "hlig" suffix, so its
      // name goes on unchanged.
      AddNamedLigatureOnce(sub, fLigatures, glyph, name, 2, false);
    }
  }
  if (!aInclude || sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(ScriptTag("latn"), "hlig", lookup);
}

void TOpenTypeFeatureBuilder::AddHist(bool aInclude) {
  fLigatures.clear();
  // A single substitution, although it is filled through the same helpers as the ligatures: each
  // item has one input. As with hlig, it is made before aInclude is tested, so that an unchosen
  // run clears the old lookup.
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_hist"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  // Target first again: s (0x73) is replaced by long s (0x17F).
  AddCodepointItemByCodepoint(sub, fLigatures, false, 0x17F, {0x73});
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    if (!name.Script().isEmpty() || !SuffixIs(name, QStringLiteral("hist"))) continue;
    name.RemoveLastSuffix();
    AddNamedLigatureOnce(sub, fLigatures, glyph, name, 1, true);
  }
  if (!aInclude || sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(ScriptTag("latn"), "hist", lookup);
}

// ---- capitals

void TOpenTypeFeatureBuilder::AddCapitals(TOpenTypeFeatureTagRec aFeature) {
  const QString tag = FeatureTagToString(aFeature);
  QString second, shortSuffix;
  bool upperPass = false;
  // Each tag accepts its own suffix, that of its partner and the short one, so a single set of
  // small capitals can serve both c2sc and smcp. upperPass marks the two tags that start from
  // capitals.
  if (tag == QLatin1String("c2sc")) {
    second = QStringLiteral("smcp"), shortSuffix = QStringLiteral("sc"), upperPass = true;
  } else if (tag == QLatin1String("smcp")) {
    second = QStringLiteral("c2sc"), shortSuffix = QStringLiteral("sc");
  } else if (tag == QLatin1String("c2pc")) {
    second = QStringLiteral("pcap"), shortSuffix = QStringLiteral("pc"), upperPass = true;
  } else if (tag == QLatin1String("pcap")) {
    second = QStringLiteral("c2pc"), shortSuffix = QStringLiteral("pc");
  } else {
    // A tag other than these four makes nothing.
    return;
  }
  const auto capSuffix = [&](const TComplexGlyphName& aName) {
    return SuffixIs(aName, tag) || SuffixIs(aName, second) || SuffixIs(aName, shortSuffix);
  };
  const auto isSource = [](const TGlyphs& aSources, TGlyphContainer* aGlyph) {
    return std::find(aSources.begin(), aSources.end(), aGlyph) != aSources.end();
  };
  TGlyphs sources, targets;
  if (upperPass)
    for (TGlyphContainer* glyph : *fFontContainer) {
      // Lets small capitals named after lowercase letters serve the capitals too. "a.sc" is read
      // as "A.sc", whose base is "A", so the pair is A to a.sc.
      TComplexGlyphName name(glyph->Name());
      if (!name.ToUpperCase() || !capSuffix(name)) continue;
      TGlyphContainer* candidate = ByName(name.GlyphNameWithoutLastSuffix());
      if (!candidate || isSource(sources, candidate)) continue;
      // The candidate loses one suffix, the letter all of them. For "A.ss01.sc" the source is
      // "A.ss01", but the category is read from "A", as a variant may have no code point of its
      // own.
      TGlyphContainer* letter = ByName(name.GlyphNameWithoutSuffix());
      const TUnicodeMapping* mapping = MappingOf(letter);
      if (!mapping || mapping->GeneralCategory == TGeneralCategory::gcLowercaseLetter) continue;
      sources.push_back(candidate);
      targets.push_back(glyph);
    }
  // Keeps the two directions apart: from "a.sc" the tag smcp takes the pair a to a.sc, while c2sc
  // refuses it here because its base is lowercase. Bases in neither case, such as digits, pass for
  // both.
  const TGeneralCategory refused =
      upperPass ? TGeneralCategory::gcLowercaseLetter : TGeneralCategory::gcUppercaseLetter;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (!capSuffix(name)) continue;
    TGlyphContainer* candidate = ByName(name.GlyphNameWithoutLastSuffix());
    // For c2sc and c2pc a capital already paired in the first pass keeps that target.
    if (!candidate || isSource(sources, candidate)) continue;
    const TUnicodeMapping* mapping = MappingOf(ByName(name.GlyphNameWithoutSuffix()));
    if (!mapping || mapping->GeneralCategory == refused) continue;
    sources.push_back(candidate);
    targets.push_back(glyph);
  }
  if (!upperPass) {
    // Dotless i and final sigma take the small capital of i and sigma.
    const size_t pairs = sources.size();
    // The loop appends to sources, so it runs to the count taken beforehand and does not visit its
    // own additions. Entries are read by index, which stays valid when the vectors grow.
    for (size_t i = 0; i < pairs; ++i) {
      TComplexGlyphName name(sources[i]->Name());
      const QString bare = name.GlyphNameWithoutSuffix();
      QString component;
      if (bare == QLatin1String("i"))
        component = QStringLiteral("idotless");
      else if (bare == QLatin1String("sigma-grek"))
        component = QStringLiteral("finalsigma");
      else
        continue;
      // Only the component is exchanged; script and suffixes remain, so "i.ss01" leads to
      // "idotless.ss01".
      name.Ligatures() = QStringList{component};
      TGlyphContainer* glyph = ByName(name.GlyphName());
      if (!glyph || isSource(sources, glyph)) continue;
      sources.push_back(glyph);
      // The added glyph shares the target of the letter it stands beside, which a single
      // substitution allows: many inputs may have the same result.
      targets.push_back(targets[i]);
    }
  }
  // Without pairs an earlier lookup of this name stays as it was.
  if (sources.empty()) return;
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_") + tag);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  Register(ScriptTag("latn"), aFeature, lookup);
  AddSingleItems(sub, sources, targets);
  lookup->SortItems();
}

void TOpenTypeFeatureBuilder::AddCapitalSpacing(int32_t aCPSPKind, double aCPSPFactor) {
  // The amount for one side of a glyph, hence the factor 0.5. With 1000 units per em and 5 percent
  // (a factor of 0.05) it is 1000 * 0.5 * 0.05 = 25 units.
  const int32_t fixed =
      aCPSPKind != 0 ? int32_t(std::nearbyint(fFontContainer->GlobalMetrics().fUnitsPerEm * 0.5 * aCPSPFactor)) : 0;
  const auto capitalLike = [](TGlyphContainer* aGlyph, TGeneralCategory aCategory) {
    const TUnicodeMapping* mapping = MappingOf(aGlyph);
    return mapping && mapping->GeneralCategory == aCategory && DecompositionOk(mapping->DecompositionType);
  };
  TGlyphs selected;
  for (TGlyphContainer* glyph : *fFontContainer) {
    TOutlineMetrics* metrics = glyph->DefaultMetrics();
    // Glyphs without metrics, or with an advance width that rounds to 0 or less, get no spacing.
    if (!metrics || std::nearbyint(metrics->ValueAW()) <= 0) continue;
    const TComplexGlyphName name(glyph->Name());
    bool qualifies;
    if (SimpleScriptValue(GlyphScript(*glyph)) && capitalLike(glyph, TGeneralCategory::gcUppercaseLetter)) {
      qualifies = true;
    } else if (SuffixIs(name, QStringLiteral("case"))) {
      TGlyphContainer* base = ByName(name.GlyphNameWithoutLastSuffix());
      qualifies = base && SimpleScriptValue(GlyphScript(*base)) && capitalLike(base, TGeneralCategory::gcLowercaseLetter);
    } else {
      // Glyphs that failed the tests above are judged by their components, and each one must be a
      // capital: "A_E" qualifies, "A_e" does not. A glyph with no components or with an "smcp"
      // suffix is out.
      qualifies = !name.Ligatures().isEmpty() && !name.ContainsSuffix(QStringLiteral("smcp"));
      for (const QString& component : name.Ligatures())
        if (qualifies) qualifies = capitalLike(ByName(component), TGeneralCategory::gcUppercaseLetter);
    }
    if (qualifies) selected.push_back(glyph);
  }
  if (selected.empty()) return;
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleAdjustment, QStringLiteral("latn_cpsp"));
  auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  Register(ScriptTag("latn"), "cpsp", lookup);
  // The adjustments are written to the default master's layer only.
  TFontMaster* master = fFontContainer->FontMasters().DefaultMaster();
  for (TGlyphContainer* glyph : selected) {
    // Kind 0 scales with each glyph: an advance width of 600 at 5 percent gives 600 * 0.5 * 0.05 =
    // 15 units per side.
    const int32_t amount =
        aCPSPKind != 0 ? fixed : int32_t(std::nearbyint(glyph->DefaultMetrics()->ValueAW() * 0.5 * aCPSPFactor));
    // Narrow glyphs can round to 0 and then get no record.
    if (amount <= 0) continue;
    auto* single = new TGPOSSingle(FeatureSet, Single(glyph));
    TOTGPOSValue& value = single->Layers().ForceMaster(master)->Value();
    // Moving the glyph by amount and widening it by twice that puts equal space on both sides: 25
    // units of placement go with 50 of advance. The clamp comes before the cast, so a large value
    // stops at the 16-bit limit and does not wrap around.
    value.XPlacement = int16_t(std::clamp(amount, -32768, 32767));
    value.XAdvance = int16_t(std::clamp(2 * amount, -32768, 32767));
    sub->Items().Add(single);
  }
  // Every amount rounded to 0: a lookup without records would only be dead weight.
  if (sub->Items().Count() == 0) FeatureSet->DeleteLookup(lookup);
}

// ---- aalt

void TOpenTypeFeatureBuilder::AddAaltAlternate(TAbstractGSUBSimpleLookupSub* aAlternates, TGlyphContainer* aSource,
                                               TGlyphContainer* aAlternate) {
  // Sources with a preferred code point below 0x20, control characters or a negative value, get no
  // aalt entry.
  if (aSource->PreferredCodePoint() < 0x20) return;
  if (aSource->ColorGlyphs().Contains(aAlternate)) return;
  TGlyphClass* source = Single(aSource);
  TGSUBSimpleItem* item = nullptr;
  // All alternates of one source are gathered in one item; AddAalt later relies on the item's
  // output count to choose the lookup.
  for (TGSUBSimpleItem* candidate : aAlternates->Items())
    if (candidate->Input().Count() == 1 && SameGlyphs(candidate->Input().Items(0), source)) {
      item = candidate;
      break;
    }
  if (!item) {
    item = new TGSUBSimpleItem(FeatureSet);
    item->Input().Add(source);
    aAlternates->Items().Add(item);
  }
  TGlyphClass* alternate = Single(aAlternate);
  // The same pair can arrive by several lookups, for example from both ss01 and salt; it is listed
  // once.
  for (TGlyphClass* output : item->Output())
    if (output->Matches(alternate)) return;
  item->Output().Add(alternate);
}

void TOpenTypeFeatureBuilder::RegisterAalt(TAbstractFeatureSetLookup* aLookup, TOpenTypeFeature*& aCreated) {
  const TOpenTypeFeatureTagRec tag = FeatureTag("aalt");
  for (TOpenTypeFeatureScript* script : FeatureSet->Scripts().List()) {
    // Makes sure that the script has a default language, so the loop below reaches at least one
    // language in each script.
    script->ForceLanguage(DefaultLanguageTag);
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
      TOpenTypeFeature* feature = aLanguage->Features().FindByTag(tag);
      // A language that already has an aalt feature keeps it and just gains the lookup. The others
      // share one new feature, made when first needed. aCreated is passed by reference, so the
      // caller's next call uses that feature again.
      if (!feature) {
        if (!aCreated) {
          aCreated = FeatureSet->AddFeature(tag);
          FeatureSet->Features().ForceUniqueName(aCreated);
        }
        feature = aCreated;
        aLanguage->Features().Add(feature);
      }
      // Languages may share a feature, so the lookup can come by more than once; AddUnique enters
      // it a single time.
      feature->Lookups().AddUnique(aLookup);
    });
  }
  FeatureSet->ReferencesChanged();
}

void TOpenTypeFeatureBuilder::AddAalt() {
  TAbstractFeatureSetLookup* substitutes =
      ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("aalt_substitutes"));
  auto* singles = static_cast<TAbstractGSUBSimpleLookupSub*>(substitutes->AddSubTable(QStringLiteral("Subtable 1")));
  TAbstractFeatureSetLookup* alternates = ForceNewLookup(lookuptype::Alternate, QStringLiteral("aalt_alternates"));
  auto* multi = static_cast<TAbstractGSUBSimpleLookupSub*>(alternates->AddSubTable(QStringLiteral("Subtable 1")));
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(FeatureSet->Lookups().List())) {
    // The two lookups being built are in the list too. Reading them would feed aalt its own
    // entries and change the items while they are walked.
    if (lookup == substitutes || lookup == alternates) continue;
    const uint8_t type = lookup->GetInternalLookupType();
    // Only single and alternate substitutions replace one glyph by one other glyph, which is what
    // aalt offers; other lookup types are passed over. Every pair goes into the alternates first,
    // since the number of alternates per source is known only at the end.
    if (type == lookuptype::SingleSubstitution) {
      for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
        TFlatItemList pairs;
        static_cast<TGSUBSingleLookupSub*>(sub)->GetFlatList(pairs);
        for (const TFlatListItem& pair : pairs.Items()) AddAaltAlternate(multi, AsGlyphContainer(pair.Left), AsGlyphContainer(pair.Right));
      }
    } else if (type == lookuptype::Alternate) {
      for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables())
        for (TGSUBSimpleItem* item : static_cast<TAbstractGSUBSimpleLookupSub*>(sub)->Items()) {
          // The first input and output classes are read below, so an item lacking either is
          // skipped.
          if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
          for (TGlyphContainer* source : AsGlyphContainers(item->Input().Items(0)->Glyphs()))
            for (TGlyphContainer* alternate : AsGlyphContainers(item->Output().Items(0)->Glyphs()))
              AddAaltAlternate(multi, source, alternate);
        }
    }
  }
  // Sources with exactly one alternate move to the single substitution lookup: if "a" has only
  // "a.sc" it moves, with "a.sc" and "a.ss01" it stays. The walk goes backwards because Extract
  // closes the gap, which would make a forward walk skip the next item.
  for (int32_t i = multi->Items().Count() - 1; i >= 0; --i)
    if (multi->Items().Items(i)->Output().Count() == 1) singles->Items().Add(multi->Items().Extract(i));
  // Moved from the last to the first: put them back in the order found.
  // (The sort below orders them by glyph anyway.)
  substitutes->SortItems();
  alternates->SortItems();
  // Kept over both rounds of the loop, so that the two lookups end up in the same new feature.
  TOpenTypeFeature* created = nullptr;
  for (TAbstractFeatureSetLookup* lookup : {substitutes, alternates}) {
    // An empty lookup is deleted before it can be registered; if both are empty, no aalt feature
    // is made.
    if (lookup->GetItemCount() == 0) {
      FeatureSet->DeleteLookup(lookup);
      continue;
    }
    RegisterAalt(lookup, created);
  }
}

}  // namespace qm
