#include "featurecode/otlf.featurebuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/types.mapping.h"
#include "layout/otlf.common.anchors.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otspec.features.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

bool IsNeutral(TOpenTypeScriptTag aScript) { return aScript == ScriptCommon || aScript == ScriptInherited; }

bool SameOrNeutral(TOpenTypeScriptTag aGlyphScript, TOpenTypeScriptTag aScript) {
  return aGlyphScript == aScript || IsNeutral(aGlyphScript);
}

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
  // The census: every script value among the glyphs, once.
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TOpenTypeScriptTag script = GlyphScript(*glyph);
    if (std::find(fScripts.begin(), fScripts.end(), script) == fScripts.end()) fScripts.push_back(script);
  }
  std::stable_sort(fScripts.begin(), fScripts.end(), [](TOpenTypeScriptTag a, TOpenTypeScriptTag b) {
    return ScriptNameOfTagEx(a).compare(ScriptNameOfTagEx(b), Qt::CaseInsensitive) < 0;
  });
  CalcNarrowWidth();
}

void TOpenTypeFeatureBuilder::CalcNarrowWidth() {
  int32_t widest = 0;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (name.LastSuffix() != QLatin1String("narrow")) continue;
    TGlyphContainer* mark = nullptr;
    if (!fFontContainer->GlyphByName(name.GlyphNameWithoutSuffix(), mark) || !mark->IsMarkEx()) continue;
    TGlyphLayerMaster* main = mark->Layers().DefaultMaster();
    if (!main) continue;
    const TDoubleRect box = main->Outline().BoundingBoxInk();
    widest = std::max(widest, int32_t(std::nearbyint(box.Right - box.Left)));
  }
  fNarrowWidth = widest > 0 ? widest : -1;
}

TOpenTypeFeatureBuilder::~TOpenTypeFeatureBuilder() {
  try {
    fFontContainer->EndFastGlyphNameSearch();
  } catch (...) {
  }
}

bool TOpenTypeFeatureBuilder::IsRightToLeft(TOpenTypeScriptTag aScript) {
  for (const char* tag : {"arab", "hebr", "syrc", "thaa", "nko ", "mand", "adlm", "samr"})
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

TAbstractFeatureSetLookup* TOpenTypeFeatureBuilder::ForceNewLookup(int32_t aType, const QString& aName) {
  TAbstractFeatureSetLookup* old = FeatureSet->Lookups().FindByName(aName);
  TAbstractFeatureSetLookup* lookup = FeatureSet->AddLookup(aType);
  lookup->SetName(aName);
  if (old) {
    // In the old one's place and features, so a second run changes nothing.
    FeatureSet->ReplaceLookup(old, lookup, true, true);
    FeatureSet->DeleteLookup(old);
  }
  return lookup;
}

TGlyphClass* TOpenTypeFeatureBuilder::ForceNewClass(const QString& aName) {
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  if (TGlyphClass* old = classes.GetClassByName(aName))
    if (old->Source() != TGlyphClassSource::gcsSingle) FeatureSet->RemoveClass(old);
  TGlyphClass* result = classes.GetClassByName(aName);
  return result ? result : classes.ForceByName(aName);
}

void TOpenTypeFeatureBuilder::RemoveUnreferenced(TGlyphClass* aClass) {
  FeatureSet->GlyphClasses().RemoveUnreferenced(aClass);
}

void TOpenTypeFeatureBuilder::Register(TOpenTypeScriptTag aScript, const char* aFeature,
                                       TAbstractFeatureSetLookup* aLookup) {
  FeatureSet->AddLookupToFeature(aScript, FeatureTag(aFeature), aLookup, false);
}

void TOpenTypeFeatureBuilder::AddAnchorBased() {
  for (TOpenTypeScriptTag script : fScripts) {
    if (!IsKnownScriptTag(script)) continue;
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

// ---- ccmp

namespace {

const char* const kSmallCapSuffixes[] = {"c2sc", "smcp", "c2pc", "pcap", "pc", "sc"};

bool HasSmallCapSuffix(const TComplexGlyphName& aName) {
  for (const char* suffix : kSmallCapSuffixes)
    if (aName.ContainsSuffix(QLatin1String(suffix))) return true;
  return false;
}

// Latin counts Greek and Cyrillic glyphs as its own.
bool LatinFamily(TOpenTypeScriptTag aGlyphScript) {
  return SameOrNeutral(aGlyphScript, ScriptTag("latn")) || aGlyphScript == ScriptTag("grek") ||
         aGlyphScript == ScriptTag("cyrl");
}

bool IsLetter(TGeneralCategory aCategory) {
  return aCategory == TGeneralCategory::gcUppercaseLetter || aCategory == TGeneralCategory::gcLowercaseLetter;
}

}  // namespace

void TOpenTypeFeatureBuilder::CollectSuffixVariants(std::vector<TGlyphContainer*>& aBases,
                                                    std::vector<TGlyphContainer*>& aVariants, const QString& aSuffix,
                                                    bool aMarks) {
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    if (name.LastSuffix() != aSuffix) continue;
    TGlyphContainer* base = nullptr;
    if (!fFontContainer->GlyphByName(name.GlyphNameWithoutLastSuffix(), base)) continue;
    if (std::find(aBases.begin(), aBases.end(), base) != aBases.end()) continue;
    const TGeneralCategory category = base->GeneralCategory();
    if (aMarks ? category != TGeneralCategory::gcNonspacingMark : !IsLetter(category)) continue;
    aBases.push_back(base);
    aVariants.push_back(glyph);
  }
}

void TOpenTypeFeatureBuilder::AddMarkVariantRule(TGlyphClass* aBases, const QString& aMarkClass, const QString& aKind,
                                                 const std::vector<TGlyphContainer*>& aMarks,
                                                 const std::vector<TGlyphContainer*>& aVariants) {
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  TGlyphClass* marks = classes.ForceByName(aMarkClass);
  for (TGlyphContainer* mark : aMarks)
    if (marks->Glyphs().IndexOf(mark) < 0) marks->AddGlyph(mark);
  TAbstractFeatureSetLookup* single =
      ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_ccmp_%1_ref").arg(aKind));
  auto* items = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable(QStringLiteral("Subtable 1")));
  for (size_t i = 0; i < aMarks.size(); ++i) {
    auto item = std::make_unique<TGSUBSimpleItem>(FeatureSet);
    item->Input().Add(classes.ForceByGlyph(aMarks[i]));
    item->Output().Add(classes.ForceByGlyph(aVariants[i]));
    items->Items().Add(item.release());
  }
  TAbstractFeatureSetLookup* chained =
      ForceNewLookup(lookuptype::ChainingContext, QStringLiteral("latn_ccmp_%1").arg(aKind));
  chained->SetFilterClass(marks);
  auto* rules = static_cast<TAbstractContextBaseLookupSub*>(chained->AddSubTable(QStringLiteral("Subtable 1")));
  auto rule = std::make_unique<TContextRule>(FeatureSet);
  rule->BackTrack().Add(aBases);
  rule->Input().Add(marks);
  rule->SubstTables().Add(single, 0);
  rules->Rules().Add(rule.release());
  rules->CreatePrettyRuleNames(false);
  Register(ScriptTag("latn"), "ccmp", chained);
}

void TOpenTypeFeatureBuilder::AddDotlessSubst() {
  if (!fClassMarkTop) return;
  std::vector<TGlyphContainer*> bases, variants;
  for (const auto& pair : {std::pair<int, int>{0x69, 0x131}, std::pair<int, int>{0x6A, 0x237}}) {
    TGlyphContainer* base = nullptr;
    TGlyphContainer* dotless = nullptr;
    if (fFontContainer->GlyphByCodepoint(pair.first, base) && fFontContainer->GlyphByCodepoint(pair.second, dotless)) {
      bases.push_back(base);
      variants.push_back(dotless);
    }
  }
  CollectSuffixVariants(bases, variants, QStringLiteral("dotless"), false);
  if (bases.empty()) return;
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  TGlyphClass* baseClass = classes.ForceByName(QStringLiteral("latn_base_todotless"));
  for (TGlyphContainer* base : bases)
    if (baseClass->Glyphs().IndexOf(base) < 0) baseClass->AddGlyph(base);
  TAbstractFeatureSetLookup* single =
      ForceNewLookup(lookuptype::SingleSubstitution, QStringLiteral("latn_ccmp_todotless_ref"));
  auto* items = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable(QStringLiteral("Subtable 1")));
  for (size_t i = 0; i < bases.size(); ++i) {
    auto item = std::make_unique<TGSUBSimpleItem>(FeatureSet);
    item->Input().Add(classes.ForceByGlyph(bases[i]));
    item->Output().Add(classes.ForceByGlyph(variants[i]));
    items->Items().Add(item.release());
  }
  TAbstractFeatureSetLookup* chained = ForceNewLookup(lookuptype::ChainingContext, QStringLiteral("latn_ccmp_todotless"));
  chained->SetFilterClass(fClassMarkTop);
  auto* rules = static_cast<TAbstractContextBaseLookupSub*>(chained->AddSubTable(QStringLiteral("Subtable 1")));
  auto rule = std::make_unique<TContextRule>(FeatureSet);
  rule->Input().Add(baseClass);
  rule->LookAhead().Add(fClassMarkTop);
  rule->SubstTables().Add(single, 0);
  rules->Rules().Add(rule.release());
  rules->CreatePrettyRuleNames(false);
  Register(ScriptTag("latn"), "ccmp", chained);
}

void TOpenTypeFeatureBuilder::AddNarrowMarkSubst() {
  std::vector<TGlyphContainer*> marks, variants;
  CollectSuffixVariants(marks, variants, QStringLiteral("narrow"), true);
  if (marks.empty()) return;
  TGlyphClass* bases = FeatureSet->GlyphClasses().ForceByName(QStringLiteral("latn_base_narrow"));
  for (TGlyphContainer* glyph : *fFontContainer) {
    TOutlineMetrics* metrics = glyph->DefaultMetrics();
    if (!metrics || !LatinFamily(GlyphScript(*glyph))) continue;
    TGlyphContainer* letter = nullptr;
    if (!fFontContainer->GlyphByName(TComplexGlyphName(glyph->Name()).GlyphNameWithoutSuffix(), letter) ||
        !IsLetter(letter->GeneralCategory()))
      continue;
    const int32_t width = int32_t(std::nearbyint(metrics->ValueAW()));
    if (width > 0 && width < fNarrowWidth && bases->Glyphs().IndexOf(glyph) < 0) bases->AddGlyph(glyph);
  }
  AddMarkVariantRule(bases, QStringLiteral("latn_mark_tonarrow"), QStringLiteral("tonarrow"), marks, variants);
}

void TOpenTypeFeatureBuilder::AddCaseMarkSubst() {
  std::vector<TGlyphContainer*> marks, variants;
  CollectSuffixVariants(marks, variants, QStringLiteral("case"), true);
  CollectSuffixVariants(marks, variants, QStringLiteral("cap"), true);
  if (marks.empty()) return;
  TGlyphClass* bases = FeatureSet->GlyphClasses().ForceByName(QStringLiteral("latn_base_case"));
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!LatinFamily(GlyphScript(*glyph))) continue;
    const TComplexGlyphName name(glyph->Name());
    bool qualifies = false;
    TGlyphContainer* letter = nullptr;
    if (fFontContainer->GlyphByName(name.GlyphNameWithoutSuffix(), letter) && letter->PreferredCodePoint() >= 0) {
      const TGeneralCategory category = letter->GeneralCategory();
      qualifies = HasSmallCapSuffix(name) ? IsLetter(category) : category == TGeneralCategory::gcUppercaseLetter;
    }
    if (!qualifies) qualifies = glyph->PreferredCodePoint() >= 0 && glyph->GeneralCategory() == TGeneralCategory::gcUppercaseLetter;
    if (qualifies && bases->Glyphs().IndexOf(glyph) < 0) bases->AddGlyph(glyph);
  }
  AddMarkVariantRule(bases, QStringLiteral("latn_mark_tocase"), QStringLiteral("tocase"), marks, variants);
}

void TOpenTypeFeatureBuilder::AddCapMarkSubst() {
  std::vector<TGlyphContainer*> marks, variants;
  CollectSuffixVariants(marks, variants, QStringLiteral("cap"), true);
  if (marks.empty()) return;
  TGlyphClass* bases = ForceNewClass(QStringLiteral("latn_base_cap"));
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!LatinFamily(GlyphScript(*glyph))) continue;
    const TComplexGlyphName name(glyph->Name());
    if (!HasSmallCapSuffix(name)) continue;
    TGlyphContainer* letter = nullptr;
    if (fFontContainer->GlyphByName(name.GlyphNameWithoutSuffix(), letter) && IsLetter(letter->GeneralCategory()))
      bases->AddGlyph(glyph);
  }
  if (bases->Glyphs().Count() == 0) {
    FeatureSet->ClearReferences();
    FeatureSet->Lookups().ReferenceClasses(true);
    RemoveUnreferenced(bases);
    return;
  }
  AddMarkVariantRule(bases, QStringLiteral("latn_mark_tocap"), QStringLiteral("tocap"), marks, variants);
}

void TOpenTypeFeatureBuilder::AddStackedMarks(TOpenTypeScriptTag aScript) {
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::Ligature, aScript.ToString() + QStringLiteral("_ccmp_mark_stacked"));
  if (IsRightToLeft(aScript)) lookup->SetFlags(uint16_t(lookup->Flags() | lookupflag::RightToLeft));
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TComplexGlyphName name(glyph->Name());
    const QStringList& parts = name.Ligatures();
    if (parts.size() < 2) continue;
    // A stacked mark: its first component, with the script part, is a mark of the script.
    TGlyphContainer* first = nullptr;
    if (!fFontContainer->GlyphByName(name.LigatureWithoutSuffix(0), first) || !first->IsMarkEx() ||
        !UsedWithScript(*first, aScript))
      continue;
    // Each component with the script part and the suffixes; else without the
    // suffixes when that is a mark; else the bare component.
    std::vector<TGlyphContainer*> components;
    for (int i = 0; i < parts.size(); ++i) {
      TGlyphContainer* component = nullptr;
      if (!fFontContainer->GlyphByName(name.LigatureWithSuffix(i), component)) {
        if (fFontContainer->GlyphByName(name.LigatureWithoutSuffix(i), component)) {
          if (!component->IsMarkEx()) component = nullptr;
        } else if (!fFontContainer->GlyphByName(parts[i], component)) {
          component = nullptr;
        }
      }
      if (!component) break;
      components.push_back(component);
    }
    if (components.size() != size_t(parts.size())) continue;
    const auto add = [&](const std::vector<TGlyphContainer*>& aSequence) {
      auto item = std::make_unique<TGSUBSimpleItem>(FeatureSet);
      for (TGlyphContainer* component : aSequence) item->Input().Add(classes.ForceByGlyph(component));
      item->Output().Add(classes.ForceByGlyph(glyph));
      sub->Items().Add(item.release());
    };
    add(components);
    if (aScript == ScriptTag("arab")) add(std::vector<TGlyphContainer*>(components.rbegin(), components.rend()));
  }
  if (sub->Items().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  sub->SortItems();
  Register(aScript, "ccmp", lookup);
}

void TOpenTypeFeatureBuilder::AddMarkFeatures(TOpenTypeScriptTag aScript) {
  // The list grows with nothing here, but copy it: class removals touch the set.
  const std::vector<TAnchorClass*> anchorClasses(FeatureSet->AnchorClasses().begin(),
                                                 FeatureSet->AnchorClasses().end());
  for (TAnchorClass* anchorClass : anchorClasses)
    if (!anchorClass->IsCursive()) AddMarkFeaturesForAnchorClass(aScript, anchorClass);
}

void TOpenTypeFeatureBuilder::AddMarkFeaturesForAnchorClass(TOpenTypeScriptTag aScript, TAnchorClass* aAnchorClass) {
  const QString a = aAnchorClass->Name();
  if (a.startsWith(QLatin1Char('#'))) return;
  FeatureSet->ClearReferences();
  FeatureSet->Lookups().ReferenceClasses(true);

  const QString s = aScript.ToString();
  TGlyphClass* bases = ForceNewClass(s + QStringLiteral("_base_") + a);
  TGlyphClass* ligatures = ForceNewClass(s + QStringLiteral("_liga_") + a);
  TGlyphClass* marks = ForceNewClass(s + QStringLiteral("_mark_") + a);
  TGlyphClass* mkmkBases = ForceNewClass(s + QStringLiteral("_mkmk_base_") + a);
  TGlyphClass* mkmkMarks = ForceNewClass(s + QStringLiteral("_mkmk_mark_") + a);

  TGlyphAnchors& anchors = FeatureSet->Anchors();
  std::vector<TGlyphContainer*> ownScript;
  for (TGlyphContainer* glyph : *fFontContainer) {
    const TOpenTypeScriptTag script = GlyphScript(*glyph);
    if (!SameOrNeutral(script, aScript)) continue;
    const TGlyphOpenTypeType kind = glyph->OTTypeUsed();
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
  // A mark is never a base of its own class.
  std::vector<TGlyphContainer*> keep;
  for (TGlyphContainer* glyph : bases->Glyphs())
    if (marks->Glyphs().IndexOf(glyph) < 0) keep.push_back(glyph);
  if (int32_t(keep.size()) != bases->Glyphs().Count()) {
    bases->ClearGlyphs();
    for (TGlyphContainer* glyph : keep) bases->AddGlyph(glyph);
  }
  // A script whose matching glyphs are all neutral gets no mark lookups.
  int own = 0;
  for (TGlyphClass* c : {bases, ligatures, marks})
    for (TGlyphContainer* glyph : c->Glyphs())
      if (GlyphScript(*glyph) == aScript) ++own;
  if (own == 0) marks->ClearGlyphs();

  const uint16_t rtl = IsRightToLeft(aScript) ? lookupflag::RightToLeft : 0;
  const auto fill = [&](TAbstractFeatureSetLookup* aLookup, TGlyphClass* aBases, TGlyphClass* aMarks) {
    auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aLookup->AddSubTable(QStringLiteral("Subtable 1")));
    sub->Base().Add(aBases);
    sub->Mark().Add(aMarks);
    sub->Pairs().Add(aMarks, aAnchorClass);
  };
  bool mkmkMade = false;
  if ((bases->Glyphs().Count() > 0 || ligatures->Glyphs().Count() > 0) && marks->Glyphs().Count() > 0) {
    if (aScript == ScriptTag("latn") && a == QLatin1String("top")) fClassMarkTop = marks;
    if (bases->Glyphs().Count() > 0) {
      TAbstractFeatureSetLookup* lookup = ForceNewLookup(lookuptype::MarkToBase, s + QStringLiteral("_mark_") + a);
      lookup->SetFlags(uint16_t(lookup->Flags() | rtl));
      fill(lookup, bases, marks);
      Register(aScript, "mark", lookup);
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
  for (TOpenTypeScriptTag script : fScripts)
    if (IsKnownScriptTag(script)) AddCursiveForScript(script);
}

void TOpenTypeFeatureBuilder::AddCursiveForScript(TOpenTypeScriptTag aScript) {
  TAbstractFeatureSetLookup* lookup =
      ForceNewLookup(lookuptype::CursiveAttachment, aScript.ToString() + QStringLiteral("_curs"));
  lookup->SetFlags(uint16_t(lookup->Flags() | lookupflag::IgnoreMarks |
                            (IsRightToLeft(aScript) ? lookupflag::RightToLeft : 0)));
  auto* sub = static_cast<TGPOSXXXLookupSub*>(lookup->AddSubTable(QStringLiteral("Subtable 1")));
  TGlyphAnchors& anchors = FeatureSet->Anchors();
  TGlyphClassList& classes = FeatureSet->GlyphClasses();
  for (TGlyphContainer* glyph : *fFontContainer) {
    if (!CursiveMatch(GlyphScript(*glyph), aScript)) continue;
    if (anchors.FindAnchorSetExit(glyph)) sub->Base().AddUnique(classes.ForceByGlyph(glyph));
    if (anchors.FindAnchorSetEntry(glyph)) sub->Mark().AddUnique(classes.ForceByGlyph(glyph));
  }
  if (sub->Base().Count() == 0 && sub->Mark().Count() == 0) {
    FeatureSet->DeleteLookup(lookup);
    return;
  }
  Register(aScript, "curs", lookup);
}

}  // namespace qm
