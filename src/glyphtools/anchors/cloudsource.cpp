/*
 * Tries three sources in turn and stops at the first that yields a mark, so aMarks never mixes two
 * sources and the answered origin names the one that served. Listed names and fallback names both
 * go through AddMarks, which turns them into glyphs of the font; the last attempt walks the font
 * itself. Each attempt drops the base glyph and the glyphs that HasMarkSet finds without a
 * mark-side set for the class.
 */
#include "glyphtools/anchors/cloudsource.h"

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "fontdata/fontdata.scripttags.h"
#include "glyphtools/anchors/anchordata.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

// A glyph without an anchor container counts as having no set, so it is left out of the cloud.
bool HasMarkSet(TFontContainer& aFont, TGlyphContainer* aGlyph, const TAnchorClass* aClass) {
  const TAnchorContainer* container = aFont.FeatureSet().Anchors().ByGlyph(aGlyph);
  return container && container->VarAnchorSetList().FindAnchorSet(aClass, true) != nullptr;
}

// Adds the named marks in order, at most aLimit of them (0: no limit);
// answers how many were added.
int AddMarks(const TSAAnchorData& aData, TFontContainer& aFont, TGlyphContainer* aBase, const TAnchorClass* aClass,
             const QStringList& aNames, int aLimit, std::vector<TGlyphContainer*>& aMarks) {
  int added = 0;
  for (const QString& name : aNames) {
    if (aLimit > 0 && added >= aLimit) break;
    TGlyphContainer* glyph = nullptr;
    const TSAMatchResult mark = aData.ResolveMark(0, name);
    // The data's code point is tried first, so a mark that the font names differently is still
    // found; the name serves when there is no code point or no glyph has it.
    const int32_t cp = mark.Found() && mark.Data->CodePointCount() > 0 ? mark.Data->CodePoints(0) : 0;
    if (cp > 0) aFont.GlyphByCodepoint(cp, glyph);
    if (!glyph) aFont.GlyphByName(name, glyph);
    if (!glyph || glyph == aBase) continue;
    if (std::find(aMarks.begin(), aMarks.end(), glyph) != aMarks.end()) continue;
    if (!HasMarkSet(aFont, glyph, aClass)) continue;
    aMarks.push_back(glyph);
    ++added;
  }
  return added;
}

}  // namespace

TSACloudOrigin TSACloudSource::MarksForAnchor(const TSAAnchorData* aData, TFontContainer* aFont,
                                              TGlyphContainer* aBase, const TAnchorClass* aAnchorClass,
                                              std::vector<TGlyphContainer*>& aMarks) {
  aMarks.clear();
  if (!aData || !aData->Loaded() || !aFont || !aBase || !aAnchorClass) return TSACloudOrigin::coNone;
  const QString className = aAnchorClass->Name();
  int listed = 0;
  const TSAMatchResult base = aData->FindGlyph(aBase->PreferredCodePoint(), aBase->Name());
  if (base.Found()) {
    const QStringList names = base.Data->MarksFor(className);
    // Remembers whether the record listed marks at all: listed but none usable gives
    // coFallbackAbsent, an empty list gives coFallbackEmpty.
    listed = static_cast<int>(names.size());
    if (AddMarks(*aData, *aFont, aBase, aAnchorClass, names, 0, aMarks) > 0) return TSACloudOrigin::coData;
  }
  const TOpenTypeScriptTag script = GlyphScript(*aBase);
  if (!(script == ScriptUnknown)) {
    const QStringList names = aData->FallbackMarks(script, className);
    if (!names.isEmpty() && AddMarks(*aData, *aFont, aBase, aAnchorClass, names, kMaxFallback, aMarks) > 0)
      return listed > 0 ? TSACloudOrigin::coFallbackAbsent : TSACloudOrigin::coFallbackEmpty;
  }
  aMarks.clear();
  for (int32_t i = 0; i < aFont->Count() && static_cast<int>(aMarks.size()) < kMaxFallback; ++i) {
    TGlyphContainer* glyph = aFont->Items(i);
    if (!glyph || glyph == aBase || !HasMarkSet(*aFont, glyph, aAnchorClass)) continue;
    // An unknown script is compared like any other here, so a base without a script gets only
    // marks without one.
    if (!(GlyphScript(*glyph) == script)) continue;
    aMarks.push_back(glyph);
  }
  return aMarks.empty() ? TSACloudOrigin::coNone : TSACloudOrigin::coAnchorName;
}

QString TSACloudSource::OriginName(TSACloudOrigin aOrigin) {
  switch (aOrigin) {
    case TSACloudOrigin::coData: return QStringLiteral("data");
    case TSACloudOrigin::coFallbackEmpty: return QStringLiteral("fallback (broad support)");
    case TSACloudOrigin::coFallbackAbsent: return QStringLiteral("fallback (listed marks absent)");
    case TSACloudOrigin::coAnchorName: return QStringLiteral("font members of this anchor class");
    default: return QStringLiteral("none");
  }
}

}  // namespace qm
