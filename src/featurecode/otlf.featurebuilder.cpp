/*
 * Builds OpenType layout lookups for a font from its glyph names, code points and anchors, and
 * holds the helpers that the feature methods share. The constructor opens the font's fast name
 * search and measures the narrow marks; the destructor closes the search. Lookups are found by
 * fixed names and replaced, so building again renews them instead of piling them up.
 * AddAnchorBased goes through the font's scripts and makes mark positioning before the
 * substitutions that use its top mark class. Glyphs are wrapped in classes and gathered into items
 * or context rules, and a finished lookup is registered under a script and feature.
 */
#include "featurecode/otlf.featurebuilder.h"

#include <algorithm>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/otspec.features.h"
#include "fontdata/utils.unicode.names.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "outline/outlinebase.h"

namespace qm {

namespace {

bool IsNeutral(TOpenTypeScriptTag aScript) { return aScript == ScriptCommon || aScript == ScriptInherited; }

// The arguments are not interchangeable: a neutral glyph fits whatever script is asked for, but a
// glyph of a definite script does not fit a neutral aScript.
bool SameOrNeutral(TOpenTypeScriptTag aGlyphScript, TOpenTypeScriptTag aScript) {
  return aGlyphScript == aScript || IsNeutral(aGlyphScript);
}

// Stricter than SameOrNeutral: a neutral glyph counts just for the listed scripts. A glyph of
// common script is thus taken for arab but turned away for latn.
bool CursiveMatch(TOpenTypeScriptTag aGlyphScript, TOpenTypeScriptTag aScript) {
  if (aGlyphScript == aScript) return true;
  if (!IsNeutral(aGlyphScript)) return false;
  for (const char* tag : {"arab", "syrc", "hebr", "deva", "dev2", "beng", "bng2"})
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

}  // namespace

TOpenTypeFeatureBuilder::TOpenTypeFeatureBuilder(TFontContainer* aFontContainer)
    : FeatureSet(&aFontContainer->FeatureSet()), fFontContainer(aFontContainer) {
  fFontContainer->BeginFastGlyphNameSearch();
  try {
    fScripts = std::make_unique<TOpenTypeScripts>(*fFontContainer);
    CalcNarrowWidth();
  } catch (...) {
    // A destructor does not run for an object whose constructor threw, so the name search opened
    // above has to be closed here.
    fFontContainer->EndFastGlyphNameSearch();
    throw;
  }
}

TOpenTypeFeatureBuilder::~TOpenTypeFeatureBuilder() {
  // An exception leaving a destructor would end the program, so a failure during clean-up is
  // swallowed.
  try {
    fScripts.reset();
    fFontContainer->EndFastGlyphNameSearch();
  } catch (...) {
  }
}

bool TOpenTypeFeatureBuilder::IsRightToLeft(TOpenTypeScriptTag aScript) {
  // Script tags are four characters long, which is why nko carries a trailing space.
  for (const char* tag : {"arab", "hebr", "syrc", "thaa", "nko ", "mand", "adlm", "samr"})
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

// Finds the ink width of the widest plain mark that has a narrow variant; AddNarrowMarkSubst
// treats letters narrower than this as too narrow for the plain mark. It measures the plain mark,
// not the variant: with plain marks 180 and 260.3 wide the result is 260.
void TOpenTypeFeatureBuilder::CalcNarrowWidth() {
  int32_t widest = 0;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (name.SuffixList().isEmpty() || name.LastSuffix() != QLatin1String("narrow")) continue;
    TGlyphContainer* mark = ByName(name.GlyphNameWithoutSuffix());
    if (!mark || !mark->IsMarkEx()) continue;
    TOutlineBase* outline = mark->MainOutline();
    if (!outline) continue;
    const TDoubleRect box = outline->BoundingBoxInk();
    widest = std::max(widest, int32_t(std::nearbyint(box.Right - box.Left)));
  }
  // The value -1 says that no narrow mark was measured; the comparison in AddNarrowMarkSubst then
  // accepts no letter.
  fNarrowWidth = widest > 0 ? widest : -1;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureBuilder::ForceNewLookup(int32_t aType, const QString& aName) {
  // The search comes before the new lookup takes the name, or it could find the new one instead of
  // the old.
  TAbstractFeatureSetLookup* old = FeatureSet->Lookups().FindByName(aName);
  TAbstractFeatureSetLookup* lookup = FeatureSet->AddLookup(aType);
  lookup->SetName(aName);
  if (old) {
    // In the old one's place and features, so a second run changes nothing.
    FeatureSet->ReplaceLookup(old, lookup, true, true);
    // Pointers to the earlier lookup of this name must not be used after this, so callers work
    // with the returned one. It comes back without subtables, and they add their own.
    FeatureSet->DeleteLookup(old);
  }
  return lookup;
}

// An existing class is emptied in place rather than removed and made anew:
// every lookup that names it, as a rule class or as its mark filtering
// class, keeps naming it.
TGlyphClass* TOpenTypeFeatureBuilder::ForceNewClass(const QString& aName) {
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  // A class that stands for a single glyph is not emptied, because items and rules refer to such
  // classes as that glyph.
  if (TGlyphClass* old = classes.GetClassByName(aName); old && !old->IsSingleClass()) {
    old->ClearGlyphs();
    if (old->Source() != TGlyphClassSource::gcsFont) old->SetSource(TGlyphClassSource::gcsFont);
    return old;
  }
  return classes.ForceByName(aName);
}

TGlyphClass* TOpenTypeFeatureBuilder::ForceClassByName(const QString& aName) {
  return FeatureSet->GlyphClasses().ForceByName(aName);
}

// Items and rules hold classes rather than glyphs, so a lone glyph is passed to them through its
// single class.
TGlyphClass* TOpenTypeFeatureBuilder::Single(TGlyphContainer* aGlyph) {
  return FeatureSet->GlyphClasses().ForceByGlyph(aGlyph);
}

void TOpenTypeFeatureBuilder::DeleteLookupByName(const QString& aName) {
  if (TAbstractFeatureSetLookup* lookup = FeatureSet->Lookups().FindByName(aName)) FeatureSet->DeleteLookup(lookup);
}

void TOpenTypeFeatureBuilder::RemoveUnreferenced(TGlyphClass* aClass) {
  FeatureSet->GlyphClasses().RemoveUnreferenced(aClass);
}

void TOpenTypeFeatureBuilder::Register(TOpenTypeScriptTag aScript, TOpenTypeFeatureTagRec aFeature,
                                       TAbstractFeatureSetLookup* aLookup) {
  FeatureSet->AddLookupToFeature(aScript, aFeature, aLookup, false);
}

void TOpenTypeFeatureBuilder::Register(TOpenTypeScriptTag aScript, const char* aFeature,
                                       TAbstractFeatureSetLookup* aLookup) {
  Register(aScript, FeatureTag(aFeature), aLookup);
}

// Gives null for an empty name or one the font lacks. Callers try composed names freely and have
// to test the result.
TGlyphContainer* TOpenTypeFeatureBuilder::ByName(const QString& aName) const {
  TGlyphContainer* glyph = nullptr;
  if (aName.isEmpty() || !fFontContainer->GlyphByName(aName, glyph)) return nullptr;
  return glyph;
}

TGlyphContainer* TOpenTypeFeatureBuilder::ByCodepoint(int32_t aCodepoint) const {
  TGlyphContainer* glyph = nullptr;
  if (!fFontContainer->GlyphByCodepoint(aCodepoint, glyph)) return nullptr;
  return glyph;
}

// Null means that there is no glyph, no Unicode data or no code point; a negative preferred code
// point stands for the last case.
const TUnicodeMapping* TOpenTypeFeatureBuilder::MappingOf(TGlyphContainer* aGlyph) {
  if (!aGlyph || !UnicodeNames) return nullptr;
  const int32_t codepoint = aGlyph->PreferredCodePoint();
  return codepoint < 0 ? nullptr : UnicodeNames->GetUnicodeCodePointInfo(codepoint);
}

// A glyph without Unicode data comes out as unassigned and so fails the letter and mark filters
// used by the builder. For that reason suffixed glyphs are usually judged by the category of their
// base.
TGeneralCategory TOpenTypeFeatureBuilder::CategoryOf(TGlyphContainer* aGlyph) {
  const TUnicodeMapping* mapping = MappingOf(aGlyph);
  return mapping ? mapping->GeneralCategory : TGeneralCategory::gcUnassigned;
}

// The cast is unchecked and takes the first subtable, so aLookup must be a context lookup to which
// AddSubTable has already been applied. AddRule and NameRules both depend on this.
TAbstractContextBaseLookupSub* TOpenTypeFeatureBuilder::ContextSub(TAbstractFeatureSetLookup* aLookup) {
  return static_cast<TAbstractContextBaseLookupSub*>(aLookup->SubTables().Items(0));
}

// The lengths of the lists give the kind of substitution: one to one is a single substitution,
// several to one a ligature, and one to several the choices of an alternate lookup, as
// AddOrnaments uses it.
void TOpenTypeFeatureBuilder::AddItem(TAbstractGSUBSimpleLookupSub* aSub, const TGlyphs& aInputs,
                                      const TGlyphs& aOutputs) {
  auto* item = new TGSUBSimpleItem(FeatureSet);
  for (TGlyphContainer* glyph : aInputs) item->Input().Add(Single(glyph));
  for (TGlyphContainer* glyph : aOutputs) item->Output().Add(Single(glyph));
  aSub->Items().Add(item);
}

void TOpenTypeFeatureBuilder::AddSingleItems(TAbstractGSUBSimpleLookupSub* aSub, const TGlyphs& aInputs,
                                             const TGlyphs& aOutputs) {
  // Lists of different length add nothing at all, since a partial pairing could join the wrong
  // glyphs.
  if (aInputs.size() != aOutputs.size()) return;
  for (size_t i = 0; i < aInputs.size(); ++i) AddItem(aSub, {aInputs[i]}, {aOutputs[i]});
}

// Adds one item from the code points aInputs to aTarget, or nothing at all if the target or one
// input is absent. aUsed collects the targets already served. With aDuplicates false a second
// spelling of a used target is refused; with true it is accepted, as both No and No. may lead to
// the numero sign.
bool TOpenTypeFeatureBuilder::AddCodepointItem(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed, bool aDuplicates,
                                               TGlyphContainer* aTarget, const std::vector<int32_t>& aInputs) {
  if (!aTarget) return false;
  const bool used = std::find(aUsed.begin(), aUsed.end(), aTarget) != aUsed.end();
  if (!aDuplicates && used) return false;
  TGlyphs inputs;
  for (int32_t codepoint : aInputs) {
    TGlyphContainer* glyph = ByCodepoint(codepoint);
    // Nothing has been recorded yet at this point, so after a failed spelling the target is still
    // free for a later one.
    if (!glyph) return false;
    inputs.push_back(glyph);
  }
  if (!used) aUsed.push_back(aTarget);
  AddItem(aSub, inputs, {aTarget});
  return true;
}

bool TOpenTypeFeatureBuilder::AddCodepointItemByName(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed,
                                                     bool aDuplicates, const QString& aTarget,
                                                     const std::vector<int32_t>& aInputs) {
  return AddCodepointItem(aSub, aUsed, aDuplicates, ByName(aTarget), aInputs);
}

bool TOpenTypeFeatureBuilder::AddCodepointItemByCodepoint(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed,
                                                          bool aDuplicates, int32_t aTarget,
                                                          const std::vector<int32_t>& aInputs) {
  return AddCodepointItem(aSub, aUsed, aDuplicates, ByCodepoint(aTarget), aInputs);
}

void TOpenTypeFeatureBuilder::AddCodepointPair(TGlyphs& aSources, TGlyphs& aTargets, int32_t aSource,
                                               int32_t aTarget) {
  TGlyphContainer* source = ByCodepoint(aSource);
  TGlyphContainer* target = ByCodepoint(aTarget);
  // Both glyphs are added or neither, which keeps the two lists parallel for AddSingleItems.
  if (!source || !target) return;
  aSources.push_back(source);
  aTargets.push_back(target);
}

// Tries the component with the suffix of the whole name, then the plain component, then the
// component as listed in the name. A plain glyph that is not a mark ends the search with null, so
// a suffixed ligature is not built from unsuffixed letters.
TGlyphContainer* TOpenTypeFeatureBuilder::ResolveLigatureComponent(const TComplexGlyphName& aName, int aIndex) const {
  if (TGlyphContainer* glyph = ByName(aName.LigatureWithSuffix(aIndex))) return glyph;
  // An unsuffixed component serves only when it is a mark.
  if (TGlyphContainer* glyph = ByName(aName.LigatureWithoutSuffix(aIndex))) return glyph->IsMarkEx() ? glyph : nullptr;
  return ByName(aName.Ligatures().at(aIndex));
}

// aCount is the required number of components when aExact is set and the least number otherwise.
// Inputs are gathered completely before the item is made, so one unresolved component leaves aSub
// unchanged.
bool TOpenTypeFeatureBuilder::AddNamedLigature(TAbstractGSUBSimpleLookupSub* aSub, TGlyphContainer* aTarget,
                                               const TComplexGlyphName& aName, int aCount, bool aExact) {
  const int count = int(aName.Ligatures().size());
  if (aExact ? count != aCount : count < aCount) return false;
  TGlyphs inputs;
  for (int i = 0; i < count; ++i) {
    TGlyphContainer* glyph = ResolveLigatureComponent(aName, i);
    // Sequences that begin with a mark are refused here; AddStackedMarks builds those through
    // AddComponentLigature, which has no such test.
    if (!glyph || (i == 0 && glyph->IsMarkEx())) return false;
    inputs.push_back(glyph);
  }
  AddItem(aSub, inputs, {aTarget});
  return true;
}

bool TOpenTypeFeatureBuilder::AddNamedLigatureOnce(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed,
                                                   TGlyphContainer* aTarget, const TComplexGlyphName& aName,
                                                   int aCount, bool aExact) {
  if (std::find(aUsed.begin(), aUsed.end(), aTarget) != aUsed.end()) return false;
  if (!AddNamedLigature(aSub, aTarget, aName, aCount, aExact)) return false;
  // The target is recorded after success alone, so a name that could not be resolved does not
  // block another name for the same glyph.
  aUsed.push_back(aTarget);
  return true;
}

void TOpenTypeFeatureBuilder::AddComponentLigature(TAbstractGSUBSimpleLookupSub* aSub, TGlyphContainer* aTarget,
                                                   const TComplexGlyphName& aName) {
  TGlyphs inputs;
  for (int i = 0; i < int(aName.Ligatures().size()); ++i) {
    TGlyphContainer* glyph = ResolveLigatureComponent(aName, i);
    if (!glyph) return;
    inputs.push_back(glyph);
  }
  if (!inputs.empty()) AddItem(aSub, inputs, {aTarget});
}

// Appends pairs so that aVariants[i] is the variant of aBases[i]. The lists may already hold
// pairs, and the first variant found for a base wins, so the order of calls sets the preference.
// An empty aCategories accepts any base. With suffix case, acutecomb.case is paired with acutecomb
// if that is in the font and of a wanted category.
void TOpenTypeFeatureBuilder::CollectSuffixVariants(TGlyphs& aBases, TGlyphs& aVariants, const QString& aSuffix,
                                                    const std::vector<TGeneralCategory>& aCategories) {
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (name.SuffixList().isEmpty() || name.LastSuffix() != aSuffix) continue;
    // Just the last suffix is removed, so the base of a.sc.case is a.sc and not a.
    TGlyphContainer* base = ByName(name.GlyphNameWithoutLastSuffix());
    if (!base || std::find(aBases.begin(), aBases.end(), base) != aBases.end()) continue;
    if (!aCategories.empty() &&
        std::find(aCategories.begin(), aCategories.end(), CategoryOf(base)) == aCategories.end())
      continue;
    aBases.push_back(base);
    aVariants.push_back(glyph);
  }
}

// Flags are added to those already set. Ignoring marks lets letters meet across the marks placed
// on them, which cursive joining needs.
void TOpenTypeFeatureBuilder::ApplyLigatureLookupFlags(TAbstractFeatureSetLookup* aLookup,
                                                       TOpenTypeScriptTag aScript) {
  aLookup->SetFlags(uint16_t(aLookup->Flags() | lookupflag::IgnoreMarks |
                             (IsRightToLeft(aScript) ? lookupflag::RightToLeft : 0)));
}

// Adds one context rule. Within a subtable the first matching rule ends the search, so rules have
// to be added from the special to the general. With aLookup null the rule matches and changes
// nothing, which shields a glyph from the rules after it.
void TOpenTypeFeatureBuilder::AddRule(TAbstractFeatureSetLookup* aChained, const std::vector<TGlyphClass*>& aBacktrack,
                                      const std::vector<TGlyphClass*>& aInput,
                                      const std::vector<TGlyphClass*>& aLookAhead,
                                      TAbstractFeatureSetLookup* aLookup) {
  // Callers give the backtrack in reading order: {fs, d} means fs, then d, then the input, and is
  // stored as d, fs.
  auto* rule = new TContextRule(FeatureSet);
  // Stored nearest glyph first.
  for (auto it = aBacktrack.rbegin(); it != aBacktrack.rend(); ++it) rule->BackTrack().Add(*it);
  for (TGlyphClass* c : aInput) rule->Input().Add(c);
  for (TGlyphClass* c : aLookAhead) rule->LookAhead().Add(c);
  // The lookup is applied at position 0, the first input glyph; a ligature lookup started there
  // can take in the following input glyphs as well.
  if (aLookup) rule->SubstTables().Add(aLookup, 0);
  ContextSub(aChained)->Rules().Add(rule);
}

void TOpenTypeFeatureBuilder::NameRules(TAbstractFeatureSetLookup* aChained) {
  ContextSub(aChained)->CreatePrettyRuleNames(false);
}

void TOpenTypeFeatureBuilder::AddAnchorBased() {
  for (const TOpenTypeScript& entry : *fScripts) {
    const TOpenTypeScriptTag script = entry.OpenTypeScriptEnum;
    if (!IsKnownScriptTag(script)) continue;
    // This has to come before the Latin substitutions, because AddDotlessSubst needs the top mark
    // class that it sets.
    AddMarkFeatures(script);
    if (script == ScriptTag("latn")) {
      AddDotlessSubst();
      AddNarrowMarkSubst();
      AddCaseMarkSubst();
      AddCapMarkSubst();
    }
    AddStackedMarks(script);
  }
}

void TOpenTypeFeatureBuilder::AddMarkFeatures(TOpenTypeScriptTag aScript) {
  // The list grows with nothing here, but copy it: class removals touch the set.
  const std::vector<TAnchorClass*> anchorClasses(FeatureSet->AnchorClasses().begin(),
                                                 FeatureSet->AnchorClasses().end());
  // Cursive anchor classes are left to AddCursivePositioning.
  for (TAnchorClass* anchorClass : anchorClasses)
    if (!anchorClass->IsCursive()) AddMarkFeaturesForAnchorClass(aScript, anchorClass);
}

void TOpenTypeFeatureBuilder::AddMarkFeaturesForAnchorClass(TOpenTypeScriptTag aScript, TAnchorClass* aAnchorClass) {
  const QString a = aAnchorClass->Name();
  if (a.startsWith(QLatin1Char('#'))) return;
  // The count is taken before the classes are filled, so that RemoveUnreferenced further down can
  // tell which of them other lookups still use.
  FeatureSet->ClearReferences();
  FeatureSet->Lookups().ReferenceClasses(true);

  const QString s = aScript.ToString();
  // The five classes are made up front under names built from script and anchor, such as
  // latn_base_top and latn_mkmk_mark_top; those that serve no lookup are offered for removal at
  // the end.
  TGlyphClass* bases = ForceNewClass(s + QStringLiteral("_base_") + a);
  TGlyphClass* ligatures = ForceNewClass(s + QStringLiteral("_liga_") + a);
  TGlyphClass* marks = ForceNewClass(s + QStringLiteral("_mark_") + a);
  TGlyphClass* mkmkBases = ForceNewClass(s + QStringLiteral("_mkmk_base_") + a);
  TGlyphClass* mkmkMarks = ForceNewClass(s + QStringLiteral("_mkmk_mark_") + a);

  TGlyphAnchors& anchors = FeatureSet->Anchors();
  // Marks of no script (without a code point, as .case marks and Arabic dots
  // often are) go with the scripts whose bases carry their anchor class.
  std::vector<TGlyphContainer*> unscripted;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TOpenTypeScriptTag script = GlyphScript(*glyph);
    const TGlyphOpenTypeType kind = glyph->OTTypeUsed();
    if (script == ScriptUnknown && kind == TGlyphOpenTypeType::gotMark) {
      unscripted.push_back(glyph);
      continue;
    }
    if (!SameOrNeutral(script, aScript)) continue;
    // The last argument of FindAnchorSet picks the side: true for the anchor by which a mark
    // attaches, false for the one that receives a mark. A mark with both goes into marks and also
    // into mkmkBases, so another mark can stack on it.
    if (anchors.FindAnchorSet(glyph, aAnchorClass, true) && kind == TGlyphOpenTypeType::gotMark) {
      marks->AddGlyph(glyph);
      mkmkMarks->AddGlyph(glyph);
    }
    if (anchors.FindAnchorSet(glyph, aAnchorClass, false)) {
      if (kind == TGlyphOpenTypeType::gotBase)
        bases->AddGlyph(glyph);
      else if (kind == TGlyphOpenTypeType::gotLigature)
        ligatures->AddGlyph(glyph);
      else if (kind == TGlyphOpenTypeType::gotMark)
        mkmkBases->AddGlyph(glyph);
    }
  }
  // Looks for a glyph of exactly this script. Neutral bases do not count, or marks without a
  // script would join every script of the font.
  const auto ownBase = [&](TGlyphClass* aClass) {
    for (TGlyphContainer* glyph : AsGlyphContainers(aClass->Glyphs()))
      if (GlyphScript(*glyph) == aScript) return true;
    return false;
  };
  if (!unscripted.empty() && (ownBase(bases) || ownBase(ligatures)))
    for (TGlyphContainer* glyph : unscripted) {
      if (anchors.FindAnchorSet(glyph, aAnchorClass, true)) {
        marks->AddGlyph(glyph);
        mkmkMarks->AddGlyph(glyph);
      }
      if (anchors.FindAnchorSet(glyph, aAnchorClass, false)) mkmkBases->AddGlyph(glyph);
    }
  // A mark is never a base of its own class.
  std::vector<TGlyphContainer*> keep;
  for (TGlyphContainer* glyph : AsGlyphContainers(bases->Glyphs()))
    if (marks->Glyphs().IndexOf(glyph) < 0) keep.push_back(glyph);
  if (int32_t(keep.size()) != bases->Glyphs().Count()) {
    bases->ClearGlyphs();
    for (TGlyphContainer* glyph : keep) bases->AddGlyph(glyph);
  }
  // A script whose matching glyphs are all neutral gets no mark lookups.
  int own = 0;
  for (TGlyphClass* c : {bases, ligatures, marks})
    for (TGlyphContainer* glyph : AsGlyphContainers(c->Glyphs()))
      if (GlyphScript(*glyph) == aScript) ++own;
  // Emptying the marks is enough: the test below then fails, no lookup is made and all five
  // classes go the way of unused ones.
  if (own == 0) marks->ClearGlyphs();

  const uint16_t rtl = IsRightToLeft(aScript) ? lookupflag::RightToLeft : 0;
  // Mark to base, mark to ligature and mark to mark share this layout: one base class, one mark
  // class and the anchor class that joins them.
  const auto fill = [&](TAbstractFeatureSetLookup* aLookup, TGlyphClass* aBases, TGlyphClass* aMarks) {
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aLookup->AddSubTable(QStringLiteral("Subtable 1")));
    sub->Base().Add(aBases);
    sub->Mark().Add(aMarks);
    sub->Pairs().Add(aMarks, aAnchorClass);
  };
  bool mkmkMade = false;
  if ((bases->Glyphs().Count() > 0 || ligatures->Glyphs().Count() > 0) && marks->Glyphs().Count() > 0) {
    // Remembered just when the class is really going into a lookup; AddDotlessSubst uses it both
    // as lookahead and as mark filter.
    if (aScript == ScriptTag("latn") && a == QLatin1String("top")) fClassMarkTop = marks;
    if (bases->Glyphs().Count() > 0) {
      TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::MarkToBase, s + QStringLiteral("_mark_") + a);
      lookup->SetFlags(uint16_t(lookup->Flags() | rtl));
      fill(lookup, bases, marks);
      Register(aScript, "mark", lookup);
      // Mark to mark is made together with mark to base and needs glyphs on both sides; otherwise
      // mkmkMade stays false and its two classes are offered for removal.
      if (mkmkBases->Glyphs().Count() > 0 && mkmkMarks->Glyphs().Count() > 0) {
        TAbstractFeatureSetLookup* mkmk = ForceNewLookup(lookuptype::MarkToMark, s + QStringLiteral("_mkmk_") + a);
        mkmk->SetFlags(uint16_t(mkmk->Flags() | rtl));
        fill(mkmk, mkmkBases, mkmkMarks);
        Register(aScript, "mkmk", mkmk);
        mkmkMade = true;
      }
    } else {
      RemoveUnreferenced(bases);
    }
    if (ligatures->Glyphs().Count() > 0) {
      TAbstractFeatureSetLookup* lookup =
          ForceNewLookup(lookuptype::MarkToLigature, s + QStringLiteral("_mklg_") + a);
      if (aScript == ScriptTag("arab")) lookup->SetFlags(uint16_t(lookup->Flags() | lookupflag::RightToLeft));
      fill(lookup, ligatures, marks);
      Register(aScript, "mark", lookup);
    } else {
      RemoveUnreferenced(ligatures);
    }
  } else {
    RemoveUnreferenced(bases);
    RemoveUnreferenced(ligatures);
    RemoveUnreferenced(marks);
  }
  if (!mkmkMade) {
    RemoveUnreferenced(mkmkBases);
    RemoveUnreferenced(mkmkMarks);
  }
}

void TOpenTypeFeatureBuilder::AddCursivePositioning() {
  for (const TOpenTypeScript& entry : *fScripts)
    if (IsKnownScriptTag(entry.OpenTypeScriptEnum)) AddCursiveForScript(entry.OpenTypeScriptEnum);
}

void TOpenTypeFeatureBuilder::AddCursiveForScript(TOpenTypeScriptTag aScript) {
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::CursiveAttachment, aScript.ToString() + QStringLiteral("_curs"));
  ApplyLigatureLookupFlags(lookup, aScript);
  auto* sub = static_cast<TGPOSXXXLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphAnchors& anchors = FeatureSet->Anchors();
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!CursiveMatch(GlyphScript(*glyph), aScript)) continue;
    // Base takes the glyphs with an exit anchor and Mark those with an entry anchor. A glyph that
    // joins on both sides is in both lists.
    if (anchors.FindAnchorSetExit(glyph)) sub->Base().AddUnique(classes.ForceByGlyph(glyph));
    if (anchors.FindAnchorSetEntry(glyph)) sub->Mark().AddUnique(classes.ForceByGlyph(glyph));
  }
  // One filled side is enough to keep the lookup; it is dropped when no glyph has either anchor.
  if (sub->Base().Count() == 0 && sub->Mark().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  Register(aScript, "curs", lookup);
}

}  // namespace qm
