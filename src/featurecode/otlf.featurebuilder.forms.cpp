// Fractions (frac, numr, dnom, afrc), ordinals, ornaments, the positional
// forms of the joining scripts and the localized forms.
#include <algorithm>
#include <map>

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
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

bool SuffixIs(const TComplexGlyphName& aName, const QString& aSuffix) {
  return !aName.SuffixList().isEmpty() && aName.LastSuffix() == aSuffix;
}

namespace {

bool Contains(const std::vector<TGlyphContainer*>& aList, const TGlyphContainer* aGlyph) {
  return std::find(aList.begin(), aList.end(), aGlyph) != aList.end();
}

const TOpenTypeScriptTag kLatn = ScriptTag("latn");

}  // namespace

// ---- fractions

void TOpenTypeFeatureBuilder::AddFractions(bool aMathProof) {
  // The fraction schemes below use different sets of lookups, and ForceNewLookup replaces just
  // those of the same name. Clearing every name first keeps a change of aMathProof, or a fall back
  // to AddBasicFractions, from leaving lookups of another scheme behind.
  for (const char* name : {"latn_frac_fraction", "latn_frac_figurestonumr", "latn_frac_figurestodnom",
                           "latn_frac_numrparen", "latn_frac_basic", "latn_frac_dnomparen", "latn_frac_numrtodnom_ref",
                           "latn_frac_numrtodnom", "latn_frac_spacetothin_ref", "latn_frac_spacetothin", "latn_frac"})
    DeleteLookupByName(QLatin1String(name));
  AddGenericSubst(FeatureTag("dnom"));
  AddGenericSubst(FeatureTag("numr"));
  // BuildFractions returns false before it has made any class or lookup, so the simple ligatures
  // start from a clean state.
  if (!BuildFractions(aMathProof)) AddBasicFractions();
}

// Needs numerator and denominator forms of all ten digits, a slash and a fraction slash. With
// aMathProof, context rules change figures just around a single slash, leaving other numbers
// alone; without it, each figure is raised and those after a slash are lowered again.
bool TOpenTypeFeatureBuilder::BuildFractions(bool aMathProof) {
  static const char* const digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const auto allDigits = [&](const char* aSuffix) {
    for (const char* digit : digits)
      if (!ByName(QLatin1String(digit) + QLatin1String(aSuffix))) return false;
    return true;
  };
  QString numrSuffix, dnomSuffix;
  // The first suffix that covers all ten digits wins. A font with a full .sups set but no
  // five.numr therefore uses .sups, so that digits of different designs are not mixed.
  for (const char* suffix : {".numr", ".sups", "superior"})
    if (numrSuffix.isEmpty() && allDigits(suffix)) numrSuffix = QLatin1String(suffix);
  for (const char* suffix : {".dnom", ".subs", "inferior"})
    if (dnomSuffix.isEmpty() && allDigits(suffix)) dnomSuffix = QLatin1String(suffix);

  TGlyphs figures, numerators, denominators;
  TGlyphContainer* dpl = nullptr;
  TGlyphContainer* dpr = nullptr;
  // If one of the two suffixes is missing, figures stays empty and the method returns false below.
  if (!numrSuffix.isEmpty() && !dnomSuffix.isEmpty()) {
    const auto firstOf = [&](const QString& aName, std::initializer_list<QString> aSuffixes) -> TGlyphContainer* {
      for (const QString& suffix : aSuffixes)
        if (TGlyphContainer* glyph = ByName(aName + suffix)) return glyph;
      return nullptr;
    };
    // A figure here is any plain glyph that has both forms, so parentheses, commas or letters can
    // take part as well as digits. The three lists are parallel: figures[i] has numerators[i] and
    // denominators[i].
    for (TGlyphContainer* glyph : *fFontContainer) {
      const TComplexGlyphName name(glyph->Name());
      if (!name.Script().isEmpty() || !name.SuffixList().isEmpty() || name.Ligatures().isEmpty()) continue;
      const QString bare = name.GlyphName();
      // The suffix chosen for the digits comes first and the others follow, because punctuation
      // may have its raised form under another suffix than the digits.
      TGlyphContainer* numerator =
          firstOf(bare, {numrSuffix, QStringLiteral(".numr"), QStringLiteral(".sups"), QStringLiteral("superior")});
      TGlyphContainer* denominator =
          firstOf(bare, {dnomSuffix, QStringLiteral(".dnom"), QStringLiteral(".subs"), QStringLiteral("inferior")});
      if (!numerator || !denominator) continue;
      figures.push_back(glyph);
      numerators.push_back(numerator);
      denominators.push_back(denominator);
      const int32_t codepoint = glyph->PreferredCodePoint();
      // The lowered parentheses are kept for the rules that look back for them in a denominator.
      if (codepoint == 0x28) dpl = denominator;
      if (codepoint == 0x29) dpr = denominator;
    }
    // Hyphens borrow the forms of the minus sign.
    if (TGlyphContainer* minus = ByCodepoint(0x2212)) {
      const auto at = std::find(figures.begin(), figures.end(), minus);
      if (at != figures.end()) {
        // The index is kept instead of the iterator, since the push_back calls below may move the
        // contents of figures.
        const size_t i = size_t(at - figures.begin());
        for (int32_t hyphen : {0x2D, 0x2010, 0x2011}) {
          TGlyphContainer* glyph = ByCodepoint(hyphen);
          // A hyphen that has forms of its own is already listed and keeps them.
          if (!glyph || Contains(figures, glyph)) continue;
          figures.push_back(glyph);
          numerators.push_back(numerators[i]);
          denominators.push_back(denominators[i]);
        }
      }
    }
  }
  TGlyphContainer* slash = ByCodepoint(0x2F);
  TGlyphContainer* fractionSlash = ByCodepoint(0x2044);
  // This test stands before the first class is made, so a false return leaves the feature set as
  // it was.
  if (!slash || !fractionSlash || figures.empty()) return false;

  TGlyphClass* f = ForceNewClass(QStringLiteral("latn_figures"));
  TGlyphClass* n = ForceNewClass(QStringLiteral("latn_numerators"));
  TGlyphClass* d = ForceNewClass(QStringLiteral("latn_denominators"));
  // Unique adding matters because hyphens share the forms of the minus sign, and the same
  // numerator can come up several times.
  for (size_t i = 0; i < figures.size(); ++i) {
    f->AddUniqueByGlyph(figures[i]);
    n->AddUniqueByGlyph(numerators[i]);
    d->AddUniqueByGlyph(denominators[i]);
  }
  TGlyphClass* s = Single(slash);
  TGlyphClass* fs = Single(fractionSlash);

  // Makes a one to one lookup without registering it. A caller either registers it, so that it
  // applies everywhere, or hands it to AddRule, so that it applies where a rule matches.
  const auto single = [&](const char* aName, const TGlyphs& aSources, const TGlyphs& aTargets) {
    TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, QLatin1String(aName));
    AddSingleItems(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1"))),
                   aSources, aTargets);
    lookup->SortItems();
    return lookup;
  };
  // Makes a context lookup with the subtable that AddRule expects and registers it under frac at
  // once.
  const auto chained = [&](const char* aName) {
    TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::ChainingContext, QLatin1String(aName));
    lookup->AddSubTable(QStringLiteral("Subtable 1"));
    Register(kLatn, "frac", lookup);
    return lookup;
  };
  // A count of 0 gives an empty sequence, which the rules below use for a figure directly next to
  // the slash.
  const auto repeat = [](TGlyphClass* aClass, int aCount) { return std::vector<TGlyphClass*>(size_t(aCount), aClass); };
  const auto join = [](std::initializer_list<std::vector<TGlyphClass*>> aParts) {
    std::vector<TGlyphClass*> result;
    for (const auto& part : aParts) result.insert(result.end(), part.begin(), part.end());
    return result;
  };

  TAbstractFeatureSetLookup* fraction = single("latn_frac_fraction", {slash}, {fractionSlash});
  if (aMathProof) {
    TAbstractFeatureSetLookup* toNumr = single("latn_frac_figurestonumr", figures, numerators);
    TAbstractFeatureSetLookup* toDnom = single("latn_frac_figurestodnom", figures, denominators);
    TGlyphContainer* leftParen = ByCodepoint(0x28);
    TGlyphContainer* rightParen = ByCodepoint(0x29);
    // Parentheses take part if they have raised and lowered forms, which is what being in figures
    // means.
    const bool parens = leftParen && rightParen && Contains(figures, leftParen) && Contains(figures, rightParen);
    TGlyphClass* pl = parens ? Single(leftParen) : nullptr;
    TGlyphClass* pr = parens ? Single(rightParen) : nullptr;
    if (parens) {
      // Raises a bracketed numerator before the general rules run. In (12)/5 the opening
      // parenthesis matches with k = 2, as two figures, a closing parenthesis and a slash follow.
      // After that 1, 2 and the closing parenthesis are raised because a numerator stands before
      // them, and the slash after a numerator becomes a fraction slash.
      TAbstractFeatureSetLookup* rules = chained("latn_frac_numrparen");
      for (int k = 1; k <= 11; ++k) AddRule(rules, {}, {pl}, join({repeat(f, k), {pr, s}}), toNumr);
      AddRule(rules, {n}, {f}, {}, toNumr);
      AddRule(rules, {n}, {pr}, {}, toNumr);
      AddRule(rules, {fs, d}, {pr}, {}, nullptr);
      AddRule(rules, {n}, {s}, {}, fraction);
      NameRules(rules);
    }
    TAbstractFeatureSetLookup* basic = chained("latn_frac_basic");
    // Dates and other runs of slashes stay as they are.
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) AddRule(basic, {}, {f}, join({repeat(f, i - 1), {s}, repeat(f, j), {s}}), nullptr);
    // A figure behind a slash that was not converted stays plain. In 12/34/56 this holds the 3 and
    // the 5, and the next rule holds the 4 and the 6.
    AddRule(basic, {s}, {f}, {}, nullptr);
    // A figure after an unchanged figure is left alone too, so a number is not raised from its
    // middle. These blocking rules have to come before those that convert.
    AddRule(basic, {f}, {f}, {}, nullptr);
    // With k up to 11 a numerator can have twelve figures. In 12/34 the 1 matches with k = 1 and
    // the 2 with k = 0. In a run of thirteen the first figure finds no match, and the rule above
    // then holds back the rest.
    for (int k = 0; k <= 11; ++k) AddRule(basic, {}, {f}, join({repeat(f, k), {s}}), toNumr);
    // From here the changes feed on each other from left to right: in 12/34 the slash follows a
    // numerator and becomes a fraction slash, the 3 follows that and is lowered, and the 4 is
    // lowered because it follows a denominator.
    AddRule(basic, {n}, {s}, {}, fraction);
    AddRule(basic, {fs}, {f}, {}, toDnom);
    AddRule(basic, {d}, {f}, {}, toDnom);
    NameRules(basic);
    if (parens) {
      TGlyphClass* dplClass = dpl ? Single(dpl) : nullptr;
      TGlyphClass* dprClass = dpr ? Single(dpr) : nullptr;
      TAbstractFeatureSetLookup* rules = chained("latn_frac_dnomparen");
      if (dprClass) AddRule(rules, {dprClass}, {pr}, {}, nullptr);
      AddRule(rules, {fs}, {pl}, {}, toDnom);
      if (dplClass) {
        // The lowered opening parenthesis in the backtrack shows that the figure is inside a
        // bracketed denominator; k allows 0 to 11 lowered figures between the two.
        for (int k = 0; k <= 11; ++k) AddRule(rules, join({{dplClass}, repeat(d, k)}), {f}, {}, toDnom);
        for (int k = 0; k <= 11; ++k) AddRule(rules, join({{dplClass}, repeat(d, k)}), {pr}, {}, toDnom);
      }
      NameRules(rules);
    }
  } else {
    // The three steps depend on their order. For 12/34 the slash becomes a fraction slash, then
    // all four digits become numerators, and then the chained rules lower the 3, which follows the
    // fraction slash, and the 4, which follows a denominator. The 1 and 2 have neither before them
    // and stay raised.
    Register(kLatn, "frac", fraction);
    TAbstractFeatureSetLookup* toNumr = single("latn_frac_figurestonumr", figures, numerators);
    Register(kLatn, "frac", toNumr);
    // The sources are numerators and not plain figures, because the lookup before has already
    // raised them.
    TAbstractFeatureSetLookup* numrToDnom = single("latn_frac_numrtodnom_ref", numerators, denominators);
    TAbstractFeatureSetLookup* rules = chained("latn_frac_numrtodnom");
    AddRule(rules, {fs}, {n}, {}, numrToDnom);
    AddRule(rules, {d}, {n}, {}, numrToDnom);
    NameRules(rules);
  }
  TGlyphContainer* space = ByCodepoint(0x20);
  TGlyphContainer* thin = ByCodepoint(0x2009);
  if (space && thin) {
    TAbstractFeatureSetLookup* ref = single("latn_frac_spacetothin_ref", {space}, {thin});
    TAbstractFeatureSetLookup* rules = chained("latn_frac_spacetothin");
    // Closes up mixed numbers: with aMathProof, in 1 1/2 the first 1 is still a plain figure when
    // this runs, so the space after it becomes a thin space.
    AddRule(rules, {f}, {Single(space)}, {}, ref);
    NameRules(rules);
  }
  return true;
}

// Fallback for fonts without usable numerators and denominators: typed sequences become the
// ready-made Unicode fractions that the font has.
void TOpenTypeFeatureBuilder::AddBasicFractions() {
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_frac"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  struct TFraction {
    int32_t Target;
    const char* Text;
  };
  static const TFraction fractions[] = {
      {0x00BD, "1/2"}, {0x2189, "0/3"}, {0x2153, "1/3"}, {0x2154, "2/3"}, {0x00BC, "1/4"}, {0x00BE, "3/4"},
      {0x2155, "1/5"}, {0x2156, "2/5"}, {0x2157, "3/5"}, {0x2158, "4/5"}, {0x2159, "1/6"}, {0x215A, "5/6"},
      {0x2150, "1/7"}, {0x215B, "1/8"}, {0x215C, "3/8"}, {0x215D, "5/8"}, {0x215E, "7/8"}, {0x2151, "1/9"},
      {0x2152, "1/10"}};
  TGlyphs used;
  for (const TFraction& fraction : fractions) {
    std::vector<int32_t> inputs;
    // The text is plain ASCII, so each character is its own code point: 1/10 gives 31 2F 31 30 in
    // hexadecimal.
    for (const char* c = fraction.Text; *c; ++c) inputs.push_back(int32_t(*c));
    // A fraction is passed over when its glyph, a digit or the slash is absent; the others are
    // still added.
    AddCodepointItemByCodepoint(sub, used, true, fraction.Target, inputs);
  }
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(kLatn, "frac", lookup);
}

// Alternative fractions have no code points of their own, so the targets are found by name with
// the suffix .afrc, and the typed sequence is worked out from the numbers beside the name.
void TOpenTypeFeatureBuilder::AddAltFractions() {
  struct TGroup {
    int Denominator;
    std::vector<std::pair<int, const char*>> Names;
  };
  // One half is listed under two names; whichever of them the font has is joined to 1/2.
  static const TGroup groups[] = {
      {2, {{1, "onehalf"}, {1, "oneovertwo"}}},
      {3, {{1, "onethird"}, {2, "twothirds"}}},
      {4, {{1, "onequarter"}, {3, "threequarters"}}},
      {5, {{1, "onefifth"}, {2, "twofifths"}, {3, "threefifths"}, {4, "fourfifths"}}},
      {6, {{1, "onesixth"}, {5, "fivesixths"}}},
      {7,
       {{1, "oneseventh"}, {2, "twosevenths"}, {3, "threesevenths"}, {4, "foursevenths"}, {5, "fivesevenths"},
        {6, "sixsevenths"}}},
      {8, {{1, "oneeighth"}, {3, "threeeighths"}, {5, "fiveeighths"}, {7, "seveneighths"}}},
      {9,
       {{1, "oneninth"}, {2, "twoninths"}, {4, "fourninths"}, {5, "fiveninths"}, {7, "sevenninths"},
        {8, "eightninths"}}},
      {10, {{1, "onetenth"}, {3, "threetenths"}, {7, "seventenths"}, {9, "ninetenths"}}},
      {16,
       {{1, "onesixteenth"}, {3, "threesixteenths"}, {5, "fivesixteenths"}, {7, "sevensixteenths"},
        {9, "ninesixteenths"}, {11, "elevensixteenths"}, {13, "thirteensixteenths"}, {15, "fifteensixteenths"}}},
      {32,
       {{1, "onethirtysecond"}, {3, "threethirtyseconds"}, {5, "fivethirtyseconds"}, {7, "seventhirtyseconds"},
        {9, "ninethirtyseconds"}, {11, "eleventhirtyseconds"}, {13, "thirteenthirtyseconds"},
        {15, "fifteenthirtyseconds"}, {17, "seventeenthirtyseconds"}, {19, "nineteenthirtyseconds"},
        {21, "twentyonethirtyseconds"}, {23, "twentythreethirtyseconds"}, {25, "twentyfivethirtyseconds"},
        {27, "twentyseventhirtyseconds"}, {29, "twentyninethirtyseconds"}, {31, "thirtyonethirtyseconds"}}},
      {64,
       {{1, "onesixtyfourth"},          {3, "threesixtyfourths"},       {5, "fivesixtyfourths"},
        {7, "sevensixtyfourths"},       {9, "ninesixtyfourths"},        {11, "elevensixtyfourths"},
        {13, "thirteensixtyfourths"},   {15, "fifteensixtyfourths"},    {17, "seventeensixtyfourths"},
        {19, "nineteensixtyfourths"},   {21, "twentyonesixtyfourths"},  {23, "twentythreesixtyfourths"},
        {25, "twentyfivesixtyfourths"}, {27, "twentysevensixtyfourths"}, {29, "twentyninesixtyfourths"},
        {31, "thirtyonesixtyfourths"},  {33, "thirtythreesixtyfourths"}, {35, "thirtyfivesixtyfourths"},
        {37, "thirtysevensixtyfourths"}, {39, "thirtyninesixtyfourths"}, {41, "fortyonesixtyfourths"},
        {43, "fortythreesixtyfourths"}, {45, "fortyfivesixtyfourths"},  {47, "fortysevensixtyfourths"},
        {49, "fortyninesixtyfourths"},  {51, "fiftyonesixtyfourths"},   {53, "fiftythreesixtyfourths"},
        {55, "fiftyfivesixtyfourths"},  {57, "fiftysevensixtyfourths"}, {59, "fiftyninesixtyfourths"},
        {61, "sixtyonesixtyfourths"},   {63, "sixtythreesixtyfourths"}}},
  };
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_afrc"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  for (const TGroup& group : groups)
    for (const auto& [numerator, name] : group.Names) {
      // The entry 11 under denominator 16 gives the inputs 1, 1, slash, 1, 6 and the target
      // elevensixteenths.afrc.
      std::vector<int32_t> inputs;
      for (QChar c : QString::number(numerator)) inputs.push_back(c.unicode());
      inputs.push_back(0x2F);
      for (QChar c : QString::number(group.Denominator)) inputs.push_back(c.unicode());
      AddCodepointItemByName(sub, used, true, QLatin1String(name) + QStringLiteral(".afrc"), inputs);
    }
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  // The order of items matters in a ligature lookup, where the first match wins: 1/3 is the
  // beginning of 1/32, and tried first it would leave the 2 behind.
  lookup->SortItems();
  Register(kLatn, "afrc", lookup);
}

// ---- ordinals and ornaments

void TOpenTypeFeatureBuilder::AddOrdinals(bool aOrdinalsExt) {
  // The numero sign does not depend on the ordinal letters, so it is built even if no sources are
  // found below.
  AddNumeroLigature();
  TGlyphs sources, targets;
  if (aOrdinalsExt) {
    const std::vector<TGeneralCategory> letters{TGeneralCategory::gcUppercaseLetter,
                                                TGeneralCategory::gcLowercaseLetter};
    CollectSuffixVariants(sources, targets, QStringLiteral("ordn"), letters);
    // Superior letters are taken when there is no .ordn pair at all; the two sets are not mixed.
    if (sources.empty()) CollectSuffixVariants(sources, targets, QStringLiteral("sups"), letters);
  } else {
    // Without the extended set just a and o, in both cases, have ordinals: U+00AA and U+00BA.
    AddCodepointPair(sources, targets, 0x41, 0xAA);
    AddCodepointPair(sources, targets, 0x61, 0xAA);
    AddCodepointPair(sources, targets, 0x4F, 0xBA);
    AddCodepointPair(sources, targets, 0x6F, 0xBA);
  }
  if (!sources.empty()) BuildOrdinals(sources, targets, aOrdinalsExt);
}

void TOpenTypeFeatureBuilder::AddNumeroLigature() {
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_ordn_numero"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  // Both spellings lead to U+2116, so duplicates have to be allowed; otherwise the second would be
  // refused. No is also the beginning of No., so the sequence with the period has to be tried
  // first or the period would be left over.
  AddCodepointItemByCodepoint(sub, used, true, 0x2116, {0x4E, 0x6F, 0x2E});
  AddCodepointItemByCodepoint(sub, used, true, 0x2116, {0x4E, 0x6F});
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(kLatn, "ordn", lookup);
}

// Letters become ordinals after a figure. The substitution itself is not registered and works
// through the chained rules, so letters in ordinary words stay as they are.
void TOpenTypeFeatureBuilder::BuildOrdinals(const TGlyphs& aSources, const TGlyphs& aTargets, bool aExtended) {
  TGlyphClass* figures = ForceNewClass(QStringLiteral("latn_ordn_figures"));
  for (int32_t codepoint = 0x30; codepoint <= 0x39; ++codepoint)
    if (TGlyphContainer* glyph = ByCodepoint(codepoint)) figures->AddUniqueByGlyph(glyph);
  // The period counts as a figure, so the o in 1.o is changed as well as the one in 1o.
  if (TGlyphContainer* period = ByCodepoint(0x2E)) figures->AddUniqueByGlyph(period);
  TGlyphClass* alpha = ForceNewClass(QStringLiteral("latn_ordn_alpha"));
  for (TGlyphContainer* glyph : aSources) alpha->AddUniqueByGlyph(glyph);
  TGlyphClass* ordinals = ForceNewClass(QStringLiteral("latn_ordn"));
  for (TGlyphContainer* glyph : aTargets) ordinals->AddUniqueByGlyph(glyph);
  TAbstractFeatureSetLookup* ref = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_ordn_toordn_ref"));
  AddSingleItems(static_cast<TAbstractGSUBSimpleLookupSub*>(ref->AddSubTable(QStringLiteral("Subtable 1"))), aSources,
                 aTargets);
  TAbstractFeatureSetLookup* rules = ForceNewLookup(lookuptype::ChainingContext, QStringLiteral("latn_ordn_toordn"));
  rules->AddSubTable(QStringLiteral("Subtable 1"));
  Register(kLatn, "ordn", rules);
  AddRule(rules, {figures}, {alpha}, {}, ref);
  // Carries the change through several letters: in 1st the s follows a figure and becomes an
  // ordinal, and the t then follows an ordinal. Without this rule the t would stay as it is.
  if (aExtended) AddRule(rules, {ordinals}, {alpha}, {}, ref);
  NameRules(rules);
}

// Offers ornaments in two ways: as alternates of the bullet, with every ornament in one list, and
// as direct replacements of the basic letters A to Z and a to z. The second lookup is made if at
// least one ornament has such a letter as its base.
void TOpenTypeFeatureBuilder::AddOrnaments() {
  TGlyphs bases, ornaments;
  bool letters = false;
  const auto isBasicLetter = [](int32_t aCodepoint) {
    return (aCodepoint >= 0x41 && aCodepoint <= 0x5A) || (aCodepoint >= 0x61 && aCodepoint <= 0x7A);
  };
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (!SuffixIs(name, QStringLiteral("ornm"))) continue;
    TGlyphContainer* base = ByName(name.GlyphNameWithoutLastSuffix());
    if (!base) continue;
    bases.push_back(base);
    ornaments.push_back(glyph);
    if (isBasicLetter(base->PreferredCodePoint())) letters = true;
  }
  TGlyphContainer* bullet = ByCodepoint(0x2022);
  if (bullet && !ornaments.empty()) {
    TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Alternate, QStringLiteral("latn_ornm_bullet"));
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
    Register(kLatn, "ornm", lookup);
    // A copy is sorted, because bases and ornaments have to stay parallel for the letter lookup
    // below.
    TGlyphs sorted = ornaments;
    // The cast turns a negative code point such as -1 into 4294967295, which is above every real
    // one. The stable sort keeps glyphs with equal keys in font order.
    std::stable_sort(sorted.begin(), sorted.end(), [](TGlyphContainer* a, TGlyphContainer* b) {
      // Glyphs without a code point go last, in glyph order.
      return uint32_t(a->PreferredCodePoint()) < uint32_t(b->PreferredCodePoint());
    });
    AddItem(sub, {bullet}, sorted);
  }
  if (letters) {
    TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_ornm_letters"));
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
    Register(kLatn, "ornm", lookup);
    for (size_t i = 0; i < bases.size(); ++i)
      if (isBasicLetter(bases[i]->PreferredCodePoint())) AddItem(sub, {bases[i]}, {ornaments[i]});
  }
}

// ---- positional forms

void TOpenTypeFeatureBuilder::AddIMF(TOpenTypeFeatureTagRec aFeature) {
  const QString tag = FeatureTagToString(aFeature);
  // These three features belong to Syriac alone, so the other scripts are not tried.
  if (tag == QLatin1String("med2") || tag == QLatin1String("fin2") || tag == QLatin1String("fin3")) {
    AddPositionalForms(aFeature, ScriptTag("syrc"));
    return;
  }
  for (const TOpenTypeScript& entry : *fScripts)
    if (IsKnownScriptTag(entry.OpenTypeScriptEnum)) AddPositionalForms(aFeature, entry.OpenTypeScriptEnum);
}

// Finds the plain glyph for each positional form, first by its Unicode decomposition and then by
// its name. Both glyphs have to fit the script, and a lookup without items is deleted instead of
// registered.
void TOpenTypeFeatureBuilder::AddPositionalForms(TOpenTypeFeatureTagRec aFeature, TOpenTypeScriptTag aScript) {
  const QString tag = FeatureTagToString(aFeature);
  TDecompositionType wanted = TDecompositionType::dtNone;
  // Tested before the first letters, because isol also begins with i and would otherwise be taken
  // for an initial form.
  if (tag == QLatin1String("isol"))
    wanted = TDecompositionType::dtIsolated;
  else if (tag.startsWith(QLatin1Char('f')))
    wanted = TDecompositionType::dtFinal;
  else if (tag.startsWith(QLatin1Char('i')))
    wanted = TDecompositionType::dtInitial;
  else if (tag.startsWith(QLatin1Char('m')))
    wanted = TDecompositionType::dtMedial;
  // Neutral glyphs are accepted for the listed scripts, in which shared characters take part in
  // shaping; for other scripts the glyph has to be of the script itself.
  const auto complexMatch = [&](TGlyphContainer* aGlyph) {
    const TOpenTypeScriptTag script = GlyphScript(*aGlyph);
    if (script == aScript) return true;
    if (script != ScriptCommon && script != ScriptInherited) return false;
    for (const char* t : {"arab", "syrc", "hebr", "thaa", "thai", "deva", "dev2", "beng", "bng2", "telu", "tel2"})
      if (aScript == ScriptTag(t)) return true;
    return false;
  };
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::SingleSubstitution, aScript.ToString() + QLatin1Char('_') + tag);
  if (IsRightToLeft(aScript)) lookup->SetFlags(uint16_t(lookup->Flags() | lookupflag::RightToLeft));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  for (TGlyphContainer* glyph : *fFontContainer) {
    TGlyphContainer* source = nullptr;
    if (const TUnicodeMapping* mapping = MappingOf(glyph); mapping && mapping->DecompositionType == wanted) {
      // Two shapes of decomposition give a source. A letter form has one character, as U+FE91 has
      // 0628. An isolated mark has a space before it, as U+FE76 has 0020 064E, and there the
      // second character counts. Longer sequences have no single source and are left out.
      if (mapping->DecompositionMapping1 > 0x20 && mapping->DecompositionMapping2 <= 0)
        source = ByCodepoint(mapping->DecompositionMapping1);
      else if (mapping->DecompositionMapping1 == 0x20 && mapping->DecompositionMapping2 > 0x20)
        source = ByCodepoint(mapping->DecompositionMapping2);
    }
    // Forms without a code point, or without a usable decomposition, are found by name: a glyph
    // with the suffix init belongs to the glyph named without it.
    if (!source) {
      const TComplexGlyphName name(glyph->Name());
      if (SuffixIs(name, tag)) source = ByName(name.GlyphNameWithoutLastSuffix());
    }
    // A glyph must not replace itself, and both ends of the substitution have to fit the script.
    if (source && source != glyph && complexMatch(source) && complexMatch(glyph)) AddItem(sub, {source}, {glyph});
  }
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  Register(aScript, aFeature, lookup);
}

// ---- localized forms

TOpenTypeFeature* TOpenTypeFeatureBuilder::ForceLoclFeature(TOpenTypeScriptTag aScript,
                                                            TOpenTypeLanguageTag aLanguage,
                                                            TAbstractFeatureSetLookup* aLookup) {
  // Puts aLookup into the locl feature of one language system, making the language and the feature
  // where they are missing. The feature is returned so that ShareLoclFeature can give it to
  // related languages.
  const TOpenTypeFeatureTagRec locl = FeatureTag("locl");
  TOpenTypeFeatureScript* script = FeatureSet->Scripts().ForceByEnum(aScript);
  TOpenTypeFeatureLanguage* language = script->Languages().FindByTag(aLanguage);
  TOpenTypeFeature* feature = nullptr;
  if (language) {
    feature = language->Features().FindByTag(locl);
  } else {
    // A new language system starts with the script's default features.
    language = script->ForceLanguage(aLanguage);
    // In OpenType a language system stands in place of the default one and does not add to it, so
    // without this copy text in the language would lose the script's other features. The default
    // locl is left out, because the language needs its own forms.
    if (TOpenTypeFeatureLanguage* dflt = script->DefaultLanguage())
      for (TOpenTypeFeature* f : dflt->Features())
        if (f->Tag() != locl) language->Features().Add(f);
  }
  if (!feature) {
    feature = FeatureSet->AddFeature(locl);
    FeatureSet->Features().ForceUniqueName(feature);
    language->Features().Add(feature);
  }
  // Unique adding keeps a repeated build from listing the same lookup twice.
  feature->Lookups().AddUnique(aLookup);
  FeatureSet->ReferencesChanged();
  return feature;
}

void TOpenTypeFeatureBuilder::ShareLoclFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                               TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) {
  // Differs from ForceLoclFeature when the language has no locl yet: it then receives aFeature
  // itself and not a new feature. Since the object is shared, a lookup added to it later reaches
  // each language that holds it. A language with its own locl keeps that and gains just the
  // lookup.
  const TOpenTypeFeatureTagRec locl = FeatureTag("locl");
  TOpenTypeFeatureScript* script = FeatureSet->Scripts().ForceByEnum(aScript);
  TOpenTypeFeatureLanguage* language = script->Languages().FindByTag(aLanguage);
  if (!language) {
    language = script->ForceLanguage(aLanguage);
    if (TOpenTypeFeatureLanguage* dflt = script->DefaultLanguage())
      for (TOpenTypeFeature* f : dflt->Features())
        if (f->Tag() != locl) language->Features().Add(f);
  }
  if (TOpenTypeFeature* own = language->Features().FindByTag(locl))
    own->Lookups().AddUnique(aLookup);
  else
    language->Features().Add(aFeature);
  FeatureSet->ReferencesChanged();
}

void TOpenTypeFeatureBuilder::AddLoclCommon() {
  AddLoclCatalan();
  AddLoclDutch();
  AddLoclRomanian();
  AddLoclTurkish();
}

// In Catalan a middle dot between two l belongs to the first. In col·lega the rule takes l and the
// dot as input with the second l as lookahead, and the ligature makes them U+0140; the second l is
// not touched.
void TOpenTypeFeatureBuilder::AddLoclCatalan() {
  // This also guarantees that the middle dot looked up again below is not null.
  if (!ByCodepoint(0xB7)) return;
  TAbstractFeatureSetLookup* ref = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_locl_CAT_cmn_ref"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(ref->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  AddCodepointItemByCodepoint(sub, used, true, 0x13F, {0x4C, 0xB7});
  AddCodepointItemByCodepoint(sub, used, true, 0x140, {0x6C, 0xB7});
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(ref);
    return;
  }
  ref->SortItems();
  TAbstractFeatureSetLookup* rules = ForceNewLookup(lookuptype::ChainingContext, QStringLiteral("latn_locl_CAT_cmn"));
  rules->AddSubTable(QStringLiteral("Subtable 1"));
  // The feature gets the context lookup, not the ligature one, so a dot after an l that is not
  // followed by another l stays separate.
  ForceLoclFeature(kLatn, LanguageTag("CAT "), rules);
  TGlyphClass* middleDot = Single(ByCodepoint(0xB7));
  // The letter after the dot has to be the same glyph as the one before it, so mixed case does not
  // match.
  for (int32_t letter : {0x4C, 0x6C})
    if (TGlyphContainer* glyph = ByCodepoint(letter))
      AddRule(rules, {}, {Single(glyph), middleDot}, {Single(glyph)}, ref);
  NameRules(rules);
}

void TOpenTypeFeatureBuilder::AddLoclDutch() {
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::Ligature, QStringLiteral("latn_locl_NLD_cmn"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  const QString upper = QStringLiteral("Iacute_J_acutecomb");
  const QString lower = QStringLiteral("iacute_j_acutecomb");
  // The accented digraph can be typed in several ways: fully decomposed, with a composed i and a
  // combining accent on the j, or with the accent on the i alone. Unicode has no composed j with
  // acute, so the last spelling is accepted too. All of them lead to one glyph per case, which is
  // why duplicates are allowed.
  AddCodepointItemByName(sub, used, true, upper, {0x49, 0x301, 0x4A, 0x301});
  AddCodepointItemByName(sub, used, true, lower, {0x69, 0x301, 0x6A, 0x301});
  AddCodepointItemByName(sub, used, true, upper, {0xCD, 0x4A, 0x301});
  AddCodepointItemByName(sub, used, true, lower, {0xED, 0x6A, 0x301});
  AddCodepointItemByName(sub, used, true, upper, {0xCD, 0x4A});
  AddCodepointItemByName(sub, used, true, lower, {0xED, 0x6A});
  AddCodepointItemByCodepoint(sub, used, true, 0x132, {0x49, 0x4A});
  AddCodepointItemByCodepoint(sub, used, true, 0x133, {0x69, 0x6A});
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  // Some sequences begin others: U+00CD 004A is the start of U+00CD 004A 0301. The longer one has
  // to match first, or the combining accent would be left over.
  lookup->SortItems();
  ForceLoclFeature(kLatn, LanguageTag("NLD "), lookup);
}

void TOpenTypeFeatureBuilder::AddLoclRomanian() {
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_locl_ROM_cmn"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  // Text may carry S and T with cedilla where Romanian wants a comma below, so U+015E, U+015F,
  // U+0162 and U+0163 are shown with the glyphs of U+0218 to U+021B.
  AddCodepointItemByCodepoint(sub, used, true, 0x218, {0x15E});
  AddCodepointItemByCodepoint(sub, used, true, 0x219, {0x15F});
  AddCodepointItemByCodepoint(sub, used, true, 0x21A, {0x162});
  AddCodepointItemByCodepoint(sub, used, true, 0x21B, {0x163});
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  TOpenTypeFeature* feature = ForceLoclFeature(kLatn, LanguageTag("ROM "), lookup);
  // Moldavian uses the same letters and shares the Romanian feature, unless it already has a locl
  // of its own.
  ShareLoclFeature(kLatn, LanguageTag("MOL "), feature, lookup);
}

void TOpenTypeFeatureBuilder::AddLoclTurkish() {
  TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_locl_TRK_cmn"));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphs used;
  // The replacement i keeps its dot where ligatures would take the ordinary i and blur the
  // difference from the dotless letter. Without a glyph named i.dotaccent no lookup is left.
  AddCodepointItemByName(sub, used, true, QStringLiteral("i.dotaccent"), {0x69});
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  lookup->SortItems();
  TOpenTypeFeature* feature = ForceLoclFeature(kLatn, LanguageTag("TRK "), lookup);
  for (const char* language : {"AZE ", "CRT ", "KAZ ", "TAT "})
    ShareLoclFeature(kLatn, LanguageTag(language), feature, lookup);
}

// Goes through the font twice in effect: here it gathers the languages named in glyph suffixes,
// and AddLoclForLanguage then goes over the glyphs again for each of them.
void TOpenTypeFeatureBuilder::AddLoclCustom() {
  QStringList languages;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (name.SuffixList().isEmpty()) continue;
    const TLoclSuffix suffix(name.LastSuffix());
    // One suffix can name several languages, and its glyph then serves each of them.
    for (const QString& language : suffix.Languages())
      if (!languages.contains(language)) languages << language;
  }
  // Sorting makes the order of the new lookups independent of the order of glyphs in the font.
  std::sort(languages.begin(), languages.end());
  for (const QString& language : languages) AddLoclForLanguage(language);
}

void TOpenTypeFeatureBuilder::AddLoclForLanguage(const QString& aText) {
  TOpenTypeLanguageTag language;
  // A text that is no valid language tag is passed over without touching the feature set.
  if (!TryStrToLanguageTag(aText, language)) return;
  TOpenTypeScriptTag script = LanguageTagToScriptTag(language.Signature);
  // A scratch subtable of a lookup kept out of the set's lists.
  std::unique_ptr<TAbstractFeatureSetLookup> scratch(FeatureSet->CreateLookup(lookuptype::Ligature));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(scratch->AddSubTable(QStringLiteral("Subtable 1")));
  for (TGlyphContainer* glyph : *fFontContainer) {
    TComplexGlyphName name(glyph->Name());
    if (name.SuffixList().isEmpty() || !TLoclSuffix(name.LastSuffix()).Languages().contains(aText)) continue;
    // Without the language suffix the name describes what is to be replaced. One component gives a
    // single substitution and several give a ligature, so a minimum of one component lets both
    // through.
    name.RemoveLastSuffix();
    AddNamedLigature(sub, glyph, name, 1, false);
  }
  if (sub->Items().Count() == 0) return;
  if (script == ScriptUnknown) {
    // When the language does not point to a script, the script is taken from the input glyphs.
    script = sub->Items().GetBestInputScript();
    // Figures and punctuation alone give no script of their own.
    if (script == ScriptUnknown || script == ScriptCommon || script == ScriptInherited) script = ScriptTag("DFLT");
  }
  int32_t type;
  // The kind of items decides the lookup type; kinds other than single and ligature produce no
  // lookup.
  switch (sub->Items().GetItemType()) {
    case TGSUBSimpleItemType::sitSingle:
      type = lookuptype::SingleSubstitution;
      break;
    case TGSUBSimpleItemType::sitLigature:
      type = lookuptype::Ligature;
      break;
    default:
      return;
  }
  // The name has no _cmn ending, so this lookup stands beside the one AddLoclTurkish and its like
  // make and does not replace it.
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(type, script.ToString() + QStringLiteral("_locl_") + LanguageTagToString(language));
  // The items are moved and not copied, so type and script have to be settled before this; the
  // scratch subtable is not read again.
  static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")))
      ->Items()
      .AssignMove(sub->Items());
  lookup->SortItems();
  ForceLoclFeature(script, language, lookup);
  // The languages that share the Turkish dotted and dotless i get the same lookup, but through
  // ForceLoclFeature, so a language without a locl receives a feature of its own.
  if (language == LanguageTag("TRK "))
    for (const char* other : {"AZE ", "CRT ", "KAZ ", "TAT "}) ForceLoclFeature(script, LanguageTag(other), lookup);
}

}  // namespace qm
