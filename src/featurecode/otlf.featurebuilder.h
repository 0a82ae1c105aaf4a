#pragma once
// Generating the standard layout features from what a font holds: glyph-name
// suffixes and ligature names, the glyphs' code points read against the
// Unicode data, and the glyphs' anchors. Every generator names its lookups by
// script and feature (or a fixed name); running it again replaces each
// lookup of the same name in place, keeping its position and its features.
// Callers run the generators in the designer's order: locl (custom, common),
// liga, hist and hlig, dlig, anchors, frac, afrc, ornm, cpsp, c2sc and smcp,
// c2pc and pcap, stylistic sets, salt, character variants, ordn, swsh, the
// generic suffix features, curs, the positional forms, and aalt last.
#include <QString>

#include <memory>
#include <vector>

#include "document/opentypescripts.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "fontdata/types.mapping.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractGSUBSimpleLookupSub;
class TAbstractContextBaseLookupSub;
class TAnchorClass;
class TComplexGlyphName;
class TFontContainer;
class TGlyphClass;
class TGlyphContainer;
class TGSUBSimpleList;
class TOpenTypeFeature;
class TOpenTypeFeatureSet;

class TOpenTypeFeatureBuilder : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureBuilder, Exception)

 public:
  // The font's glyph names are looked up fast until the builder is freed, so
  // they must not change meanwhile.
  explicit TOpenTypeFeatureBuilder(TFontContainer* aFontContainer);
  ~TOpenTypeFeatureBuilder() override;
  TOpenTypeFeatureBuilder(const TOpenTypeFeatureBuilder&) = delete;
  TOpenTypeFeatureBuilder& operator=(const TOpenTypeFeatureBuilder&) = delete;

  // The font's own set unless pointed elsewhere (a copy of the same font).
  TOpenTypeFeatureSet* FeatureSet = nullptr;

  // frac, numr and dnom; aMathProof leaves dates and other slash runs alone.
  // The frac lookups are rebuilt at the end of the lookup list.
  void AddFractions(bool aMathProof);
  void AddAltFractions();
  void AddOrnaments();
  void AddOrdinals(bool aOrdinalsExt);
  // Kind 0: a share of each glyph's advance; any other kind: of the em.
  void AddCapitalSpacing(int32_t aCPSPKind, double aCPSPFactor);
  // smcp, c2sc, pcap or c2pc.
  void AddCapitals(TOpenTypeFeatureTagRec aFeature);
  void AddStylisticSets();
  void AddSalt();
  void AddCharacterVariants();
  void AddSwash();
  // Every glyph X.T becomes the substitute of X, per script.
  void AddGenericSubst(TOpenTypeFeatureTagRec aFeature);
  void AddCursivePositioning();
  // isol, init, medi, fina for every script; med2, fin2, fin3 for Syriac.
  void AddIMF(TOpenTypeFeatureTagRec aFeature);
  // Without aInclude the generator removes its lookup.
  void AddHist(bool aInclude);
  void AddLigaturesLiga(bool aInclude);
  void AddLigaturesHlig(bool aInclude);
  void AddLigaturesDlig();
  void AddAalt();
  // Per script: mark, mkmk and mark-to-ligature lookups for every anchor
  // class, then the ccmp compositions.
  void AddAnchorBased();
  void AddLoclCustom();
  void AddLoclCommon();

  const TOpenTypeScripts& Scripts() const { return *fScripts; }
  // The Latin mark class of the anchor class "top", once made.
  TGlyphClass* ClassMarkTop() const { return fClassMarkTop; }
  // Ink width of the widest mark that has a narrow variant; -1 without one.
  int32_t NarrowWidth() const { return fNarrowWidth; }

  static bool IsRightToLeft(TOpenTypeScriptTag aScript);

 private:
  using TGlyphs = std::vector<TGlyphContainer*>;

  // ---- shared machinery
  void CalcNarrowWidth();
  TAbstractFeatureSetLookup* ForceNewLookup(int32_t aType, const QString& aName);
  TGlyphClass* ForceNewClass(const QString& aName);
  TGlyphClass* ForceClassByName(const QString& aName);
  TGlyphClass* Single(TGlyphContainer* aGlyph);
  void DeleteLookupByName(const QString& aName);
  void RemoveUnreferenced(TGlyphClass* aClass);
  void Register(TOpenTypeScriptTag aScript, TOpenTypeFeatureTagRec aFeature, TAbstractFeatureSetLookup* aLookup);
  void Register(TOpenTypeScriptTag aScript, const char* aFeature, TAbstractFeatureSetLookup* aLookup);
  TGlyphContainer* ByName(const QString& aName) const;
  TGlyphContainer* ByCodepoint(int32_t aCodepoint) const;
  static const TUnicodeMapping* MappingOf(TGlyphContainer* aGlyph);
  static TGeneralCategory CategoryOf(TGlyphContainer* aGlyph);
  // The lookup's only subtable as a rule list.
  static TAbstractContextBaseLookupSub* ContextSub(TAbstractFeatureSetLookup* aLookup);
  void AddItem(TAbstractGSUBSimpleLookupSub* aSub, const TGlyphs& aInputs, const TGlyphs& aOutputs);
  void AddSingleItems(TAbstractGSUBSimpleLookupSub* aSub, const TGlyphs& aInputs, const TGlyphs& aOutputs);
  // Inputs by code point to a target; false when a code point has no glyph
  // or the target was used already (unless aDuplicates).
  bool AddCodepointItem(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed, bool aDuplicates,
                        TGlyphContainer* aTarget, const std::vector<int32_t>& aInputs);
  bool AddCodepointItemByName(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed, bool aDuplicates,
                              const QString& aTarget, const std::vector<int32_t>& aInputs);
  bool AddCodepointItemByCodepoint(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed, bool aDuplicates,
                                   int32_t aTarget, const std::vector<int32_t>& aInputs);
  void AddCodepointPair(TGlyphs& aSources, TGlyphs& aTargets, int32_t aSource, int32_t aTarget);
  TGlyphContainer* ResolveLigatureComponent(const TComplexGlyphName& aName, int aIndex) const;
  bool AddNamedLigature(TAbstractGSUBSimpleLookupSub* aSub, TGlyphContainer* aTarget, const TComplexGlyphName& aName,
                        int aCount, bool aExact);
  bool AddNamedLigatureOnce(TAbstractGSUBSimpleLookupSub* aSub, TGlyphs& aUsed, TGlyphContainer* aTarget,
                            const TComplexGlyphName& aName, int aCount, bool aExact);
  void AddComponentLigature(TAbstractGSUBSimpleLookupSub* aSub, TGlyphContainer* aTarget,
                            const TComplexGlyphName& aName);
  void CollectSuffixVariants(TGlyphs& aBases, TGlyphs& aVariants, const QString& aSuffix,
                             const std::vector<TGeneralCategory>& aCategories);
  static void ApplyLigatureLookupFlags(TAbstractFeatureSetLookup* aLookup, TOpenTypeScriptTag aScript);
  // One chained rule: backtrack in reading order, input, lookahead; aLookup
  // applied at input position 0 (none stops matching there).
  void AddRule(TAbstractFeatureSetLookup* aChained, const std::vector<TGlyphClass*>& aBacktrack,
               const std::vector<TGlyphClass*>& aInput, const std::vector<TGlyphClass*>& aLookAhead,
               TAbstractFeatureSetLookup* aLookup);
  static void NameRules(TAbstractFeatureSetLookup* aChained);

  // ---- mark and cursive attachment
  void AddMarkFeatures(TOpenTypeScriptTag aScript);
  void AddMarkFeaturesForAnchorClass(TOpenTypeScriptTag aScript, TAnchorClass* aAnchorClass);
  void AddCursiveForScript(TOpenTypeScriptTag aScript);

  // ---- ccmp
  void AddDotlessSubst();
  void AddNarrowMarkSubst();
  void AddCaseMarkSubst();
  void AddCapMarkSubst();
  // The chained lookup with its reference lookup and one rule.
  void BuildMarkVariantSubst(TGlyphClass* aBases, TGlyphClass* aMarks, const TGlyphs& aSources,
                             const TGlyphs& aTargets, const QString& aName);
  void AddStackedMarks(TOpenTypeScriptTag aScript);

  // ---- suffix substitutions
  void AddGenericSubstByText(const QString& aText);
  void AddGenericSubstForScript(TOpenTypeScriptTag aScript, TOpenTypeFeatureTagRec aFeature);
  void CollectSuffixPairs(TOpenTypeScriptTag aScript, const QString& aTag, const QString& aSuffix,
                          const std::vector<TGeneralCategory>& aCategories, TGlyphs& aSources, TGlyphs& aTargets);
  void AddCharacterVariant(const QString& aText);

  // ---- ligatures
  void AddLigatureFeature(bool aInclude, TOpenTypeFeatureTagRec aFeature, TOpenTypeScriptTag aScript);

  // ---- fractions, ordinals, ornaments
  bool BuildFractions(bool aMathProof);
  void AddBasicFractions();
  void AddNumeroLigature();
  void BuildOrdinals(const TGlyphs& aSources, const TGlyphs& aTargets, bool aExtended);

  // ---- positional and localized forms
  void AddPositionalForms(TOpenTypeFeatureTagRec aFeature, TOpenTypeScriptTag aScript);
  TOpenTypeFeature* ForceLoclFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                     TAbstractFeatureSetLookup* aLookup);
  void ShareLoclFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage, TOpenTypeFeature* aFeature,
                        TAbstractFeatureSetLookup* aLookup);
  void AddLoclCatalan();
  void AddLoclDutch();
  void AddLoclRomanian();
  void AddLoclTurkish();
  void AddLoclForLanguage(const QString& aText);

  // ---- aalt
  void AddAaltAlternate(TAbstractGSUBSimpleLookupSub* aAlternates, TGlyphContainer* aSource,
                        TGlyphContainer* aAlternate);
  void RegisterAalt(TAbstractFeatureSetLookup* aLookup, TOpenTypeFeature*& aCreated);

  TFontContainer* fFontContainer;
  TGlyphs fLigatures;
  std::unique_ptr<TOpenTypeScripts> fScripts;
  TGlyphClass* fClassMarkTop = nullptr;
  int32_t fNarrowWidth = -1;
};

// Whether aName's last suffix is aSuffix.
bool SuffixIs(const TComplexGlyphName& aName, const QString& aSuffix);

}  // namespace qm
