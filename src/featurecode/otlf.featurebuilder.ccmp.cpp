// The glyph composition feature ccmp: dotless i and j before top marks, mark
// variants after narrow letters, capitals and small capitals (Latin), and
// ligatures of stacked marks (every script).
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "featurecode/otlf.featurebuilder.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

const std::vector<TGeneralCategory> kLetters{TGeneralCategory::gcUppercaseLetter, TGeneralCategory::gcLowercaseLetter};
const std::vector<TGeneralCategory> kNonspacingMarks{TGeneralCategory::gcNonspacingMark};

// Latin counts Greek and Cyrillic glyphs as its own here.
bool LatinFamily(TGlyphContainer& aGlyph) {
  const TOpenTypeScriptTag script = GlyphScript(aGlyph);
  return script == ScriptTag("latn") || script == ScriptCommon || script == ScriptInherited ||
         script == ScriptTag("grek") || script == ScriptTag("cyrl");
}

bool IsCaseLetter(TGeneralCategory aCategory) {
  return aCategory == TGeneralCategory::gcUppercaseLetter || aCategory == TGeneralCategory::gcLowercaseLetter;
}

}  // namespace

// Sources and targets are parallel lists: aSources[i] becomes aTargets[i], and AddSingleItems adds
// nothing when their lengths differ. The substitution lookup is not registered under ccmp itself
// but reached through the chained rule, so a mark changes just when a glyph of aBases stands
// before it.
void TOpenTypeFeatureBuilder::BuildMarkVariantSubst(TGlyphClass* aBases, TGlyphClass* aMarks, const TGlyphs& aSources,
                                                    const TGlyphs& aTargets, const QString& aName) {
  for (TGlyphContainer* glyph : aSources) aMarks->AddUniqueByGlyph(glyph);
  TAbstractFeatureSetLookup* ref = ForceNewLookup(lookuptype::SingleSubstitution, aName + QStringLiteral("_ref"));
  AddSingleItems(static_cast<TAbstractGSUBSimpleLookupSub*>(ref->AddSubTable(QStringLiteral("Subtable 1"))), aSources,
                 aTargets);
  TAbstractFeatureSetLookup* chained = ForceNewLookup(lookuptype::ChainingContext, aName);
  chained->AddSubTable(QStringLiteral("Subtable 1"));
  // Marks outside aMarks are skipped while matching, so a mark without a variant does not hide the
  // base. With base, m1 and m2, where both marks have variants, m1 is replaced first; its variant
  // is then skipped too, unless it is itself a source, and m2 sees the base directly.
  chained->SetFilterClass(aMarks);
  AddRule(chained, {aBases}, {aMarks}, {}, ref);
  NameRules(chained);
  Register(ScriptTag("latn"), "ccmp", chained);
}

void TOpenTypeFeatureBuilder::AddDotlessSubst() {
  // The class is set by AddMarkFeaturesForAnchorClass, so AddMarkFeatures has to run for latn
  // first. Without top marks nothing calls for a dotless form.
  if (!fClassMarkTop) return;
  TGlyphs bases, variants;
  // The encoded pairs go in first: U+0069 to U+0131 and U+006A to U+0237. CollectSuffixVariants
  // passes over a base already listed, so a glyph named i.dotless does not displace U+0131 when
  // both are there.
  AddCodepointPair(bases, variants, 0x69, 0x131);
  AddCodepointPair(bases, variants, 0x6A, 0x237);
  CollectSuffixVariants(bases, variants, QStringLiteral("dotless"), kLetters);
  if (bases.empty()) return;
  TGlyphClass* baseClass = ForceClassByName(QStringLiteral("latn_base_todotless"));
  for (TGlyphContainer* glyph : bases) baseClass->AddUniqueByGlyph(glyph);
  TAbstractFeatureSetLookup* ref = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_ccmp_todotless_ref"));
  AddSingleItems(static_cast<TAbstractGSUBSimpleLookupSub*>(ref->AddSubTable(QStringLiteral("Subtable 1"))), bases,
                 variants);
  TAbstractFeatureSetLookup* chained = ForceNewLookup(lookuptype::ChainingContext, QStringLiteral("latn_ccmp_todotless"));
  chained->AddSubTable(QStringLiteral("Subtable 1"));
  chained->SetFilterClass(fClassMarkTop);
  // The base is the input and the top mark is lookahead, so the mark itself stays as it is. The
  // filter class lets a mark below the letter stand between the two.
  AddRule(chained, {}, {baseClass}, {fClassMarkTop}, ref);
  NameRules(chained);
  Register(ScriptTag("latn"), "ccmp", chained);
}

void TOpenTypeFeatureBuilder::AddNarrowMarkSubst() {
  TGlyphs marks, variants;
  CollectSuffixVariants(marks, variants, QStringLiteral("narrow"), kNonspacingMarks);
  if (marks.empty()) return;
  TGlyphs bases;
  for (TGlyphContainer* glyph : *fFontContainer) {
    TOutlineMetrics* metrics = glyph->DefaultMetrics();
    if (!metrics || !LatinFamily(*glyph)) continue;
    // A suffixed glyph is judged by its plain letter, since without a code point it has no
    // category of its own.
    TGlyphContainer* letter = ByName(TComplexGlyphName(glyph->Name()).GlyphNameWithoutSuffix());
    if (!letter || !IsCaseLetter(CategoryOf(letter))) continue;
    // With fNarrowWidth at 300, a letter 299 wide qualifies and one 300 wide does not. A font
    // without narrow marks has -1 there, and no positive width is below that.
    const int32_t width = int32_t(std::nearbyint(metrics->ValueAW()));
    if (width > 0 && width < fNarrowWidth) bases.push_back(glyph);
  }
  // A context rule on an empty class does not compile and matches nothing.
  if (bases.empty()) return;
  TGlyphClass* baseClass = ForceClassByName(QStringLiteral("latn_base_narrow"));
  for (TGlyphContainer* glyph : bases) baseClass->AddUniqueByGlyph(glyph);
  BuildMarkVariantSubst(baseClass, ForceClassByName(QStringLiteral("latn_mark_tonarrow")), marks, variants,
                        QStringLiteral("latn_ccmp_tonarrow"));
}

void TOpenTypeFeatureBuilder::AddCaseMarkSubst() {
  TGlyphs marks, variants;
  // The order sets the preference: a mark with both a case and a cap variant is paired with the
  // case one, because the second call skips bases already listed.
  CollectSuffixVariants(marks, variants, QStringLiteral("case"), kNonspacingMarks);
  CollectSuffixVariants(marks, variants, QStringLiteral("cap"), kNonspacingMarks);
  if (marks.empty()) return;
  TGlyphs bases;
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!LatinFamily(*glyph)) continue;
    const TComplexGlyphName name(glyph->Name());
    bool qualifies = false;
    TGlyphContainer* letter = ByName(name.GlyphNameWithoutSuffix());
    if (letter && MappingOf(letter)) {
      const TGeneralCategory category = CategoryOf(letter);
      // Small capitals of lowercase letters count as capitals here; without a cap suffix the plain
      // letter has to be uppercase itself.
      qualifies = name.HasCapSuffix() ? IsCaseLetter(category) : category == TGeneralCategory::gcUppercaseLetter;
    }
    // Second chance through the glyph's own code point, for names that do not lead to an uppercase
    // letter.
    if (!qualifies) qualifies = CategoryOf(glyph) == TGeneralCategory::gcUppercaseLetter;
    if (qualifies) bases.push_back(glyph);
  }
  if (bases.empty()) return;
  TGlyphClass* baseClass = ForceClassByName(QStringLiteral("latn_base_case"));
  for (TGlyphContainer* glyph : bases) baseClass->AddUniqueByGlyph(glyph);
  BuildMarkVariantSubst(baseClass, ForceClassByName(QStringLiteral("latn_mark_tocase")), marks, variants,
                        QStringLiteral("latn_ccmp_tocase"));
}

void TOpenTypeFeatureBuilder::AddCapMarkSubst() {
  TGlyphs marks, variants;
  CollectSuffixVariants(marks, variants, QStringLiteral("cap"), kNonspacingMarks);
  if (marks.empty()) return;
  // The class is made or emptied before the bases are known, so the empty case below has to take
  // it out again.
  TGlyphClass* baseClass = ForceNewClass(QStringLiteral("latn_base_cap"));
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!LatinFamily(*glyph)) continue;
    const TComplexGlyphName name(glyph->Name());
    if (!name.HasCapSuffix()) continue;
    TGlyphContainer* letter = ByName(name.GlyphNameWithoutSuffix());
    if (letter && IsCaseLetter(CategoryOf(letter))) baseClass->AddGlyph(glyph);
  }
  if (baseClass->GlyphCount() == 0) {
    // Recount first, so the removal sees what still uses the class.
    FeatureSet->ClearReferences();
    FeatureSet->Lookups().ReferenceClasses(true);
    RemoveUnreferenced(baseClass);
    return;
  }
  BuildMarkVariantSubst(baseClass, ForceClassByName(QStringLiteral("latn_mark_tocap")), marks, variants,
                        QStringLiteral("latn_ccmp_tocap"));
}

// Ligatures come from two places: glyph names made of components, and Unicode compatibility
// decompositions. A glyph handled by its name skips the second way. When neither gives an item the
// lookup is deleted, and what an earlier run left under that name is gone as well.
void TOpenTypeFeatureBuilder::AddStackedMarks(TOpenTypeScriptTag aScript) {
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::Ligature, aScript.ToString() + QStringLiteral("_ccmp_mark_stacked"));
  if (IsRightToLeft(aScript)) lookup->SetFlags(uint16_t(lookup->Flags() | lookupflag::RightToLeft));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  const auto markOfScript = [&](TGlyphContainer* aGlyph) {
    return aGlyph && aGlyph->IsMarkEx() && UsedWithScript(*aGlyph, aScript);
  };
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    if (name.Ligatures().size() >= 2 && markOfScript(ByName(name.LigatureWithoutSuffix(0)))) {
      AddComponentLigature(sub, glyph, name);
      // Arabic marks can be typed in either order, so the reversed sequence leads to the same
      // glyph.
      if (aScript == ScriptTag("arab")) {
        name.ReverseLigatures();
        AddComponentLigature(sub, glyph, name);
      }
      continue;
    }
    if (!markOfScript(glyph)) continue;
    const TUnicodeMapping* mapping = MappingOf(glyph);
    // Accepts isolated forms that decompose to a space and two further characters, as U+FC60 does
    // to 0020 064E 0651. The space is a mere carrier and is dropped; the other two are entered in
    // both orders.
    if (!mapping || mapping->DecompositionType != TDecompositionType::dtIsolated ||
        mapping->DecompositionMapping1 != 0x20 || mapping->DecompositionMapping2 <= 0x20 ||
        mapping->DecompositionMapping3 <= 0x20)
      continue;
    TGlyphContainer* second = ByCodepoint(mapping->DecompositionMapping2);
    TGlyphContainer* third = ByCodepoint(mapping->DecompositionMapping3);
    if (!second || !third) continue;
    AddItem(sub, {second, third}, {glyph});
    AddItem(sub, {third, second}, {glyph});
  }
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(aScript, "ccmp", lookup);
}

}  // namespace qm
