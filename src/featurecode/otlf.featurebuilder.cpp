#include "featurecode/otlf.featurebuilder.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.anchors.h"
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
  for (TOpenTypeScriptTag script : fScripts)
    if (IsKnownScriptTag(script)) AddMarkFeatures(script);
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
