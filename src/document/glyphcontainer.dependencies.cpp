#include "document/glyphcontainer.dependencies.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/utils.unicode.names.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

using GS = TGlyphContainerState;

bool InRange(int32_t aCodePoint, int32_t aFirst, int32_t aLast) { return aCodePoint >= aFirst && aCodePoint <= aLast; }

bool IsPrivateUse(int32_t aCodePoint) {
  return InRange(aCodePoint, 0xE000, 0xF8FF) || InRange(aCodePoint, 0xF0000, 0xFFFFD) ||
         InRange(aCodePoint, 0x100000, 0x10FFFD);
}

TOpenTypeScriptTag ScriptOfCodePoint(int32_t aCodePoint) {
  if (aCodePoint <= 0 || IsPrivateUse(aCodePoint) || !UnicodeScripts) return ScriptNone;
  const TUnicodeScript* block = UnicodeScripts->GetScriptBlock(aCodePoint);
  return block ? block->Script : ScriptNone;
}

bool IsOneOf(TOpenTypeScriptTag aScript, std::initializer_list<const char*> aTags) {
  for (const char* tag : aTags)
    if (aScript == ScriptTag(tag)) return true;
  return false;
}

bool IsListedScript(TOpenTypeScriptTag aScript) { return IsOneOf(aScript, {"arab", "cyrl", "grek", "latn", "hebr"}); }

// 0 yields to anything, then inherited, then common; two others give mixed.
TOpenTypeScriptTag Combine(TOpenTypeScriptTag a, TOpenTypeScriptTag b) {
  auto rank = [](TOpenTypeScriptTag s) {
    if (s == ScriptNone) return 0;
    if (s == ScriptInherited) return 1;
    if (s == ScriptCommon) return 2;
    return 3;
  };
  if (a == b) return a;
  const int ra = rank(a);
  const int rb = rank(b);
  if (ra < 3 || rb < 3) return ra >= rb ? a : b;
  return ScriptMixed;
}

int32_t Preferred(TGlyphContainer& aGlyph) {
  const int32_t cp = aGlyph.PreferredCodePoint();
  return cp > 0 ? cp : 0;
}

}  // namespace

TGlyphOpenTypeType SpacingAccentOTType(int32_t aCodePoint) {
  if (aCodePoint <= 0) return TGlyphOpenTypeType::gotUnassigned;
  if (aCodePoint == 0x0060 || aCodePoint == 0x02C6 || aCodePoint == 0x02C7) return TGlyphOpenTypeType::gotMark;
  const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
  if (info && info->DecompositionMapping1 == 0x20 && info->DecompositionMapping2 > 0) {
    const TUnicodeMapping* second = UnicodeNames->GetUnicodeCodePointInfo(info->DecompositionMapping2);
    if (second && second->GeneralCategory == TGeneralCategory::gcNonspacingMark) return TGlyphOpenTypeType::gotMark;
  }
  return TGlyphOpenTypeType::gotUnassigned;
}

TOpenTypeScriptTag GlyphScript(TGlyphContainer& aGlyph) {
  TOpenTypeScriptTag s = ScriptOfCodePoint(Preferred(aGlyph));
  if (s == ScriptNone) {
    const TComplexGlyphName name(aGlyph.Name());
    TFontContainer* font = aGlyph.FontContainer();
    for (int i = 0; i < name.Ligatures().size() && font; ++i) {
      TGlyphContainer* part = nullptr;
      if (!font->GlyphByName(name.LigatureWithoutSuffix(i), part) || !part)
        font->GlyphByName(name.Ligatures().at(i), part);
      if (!part || part == &aGlyph) continue;  // a missing part counts as unknown, which takes no part
      const TOpenTypeScriptTag t = ScriptOfCodePoint(Preferred(*part));
      s = Combine(s, t);
    }
  }
  return s == ScriptNone ? ScriptUnknown : s;
}

bool UsedWithScript(TGlyphContainer& aGlyph, TOpenTypeScriptTag aScript) {
  const int32_t cp = Preferred(aGlyph);
  if (cp > 0 && ScriptOfCodePoint(cp) == aScript) return true;
  if (IsOneOf(aScript, {"latn", "grek", "cyrl"}) && (InRange(cp, 0x0300, 0x036F) || InRange(cp, 0x1AB0, 0x1AFF)))
    return true;
  if (aScript == ScriptTag("cyrl")) return InRange(cp, 0x0400, 0x052F);
  if (aScript == ScriptTag("hebr")) return InRange(cp, 0x0590, 0x05FF);
  if (aScript == ScriptTag("arab")) return InRange(cp, 0x0600, 0x06FF);
  if (aScript == ScriptTag("syrc")) return InRange(cp, 0x0700, 0x074F);
  if (aScript == ScriptTag("thaa")) return InRange(cp, 0x0780, 0x07BF);
  if (aScript == ScriptTag("nko")) return InRange(cp, 0x07C0, 0x07FF);
  if (aScript == ScriptTag("samr")) return InRange(cp, 0x0800, 0x083F);
  return false;
}

bool UsedWithScriptOf(TGlyphContainer& aGlyph, TGlyphContainer& aBase) {
  const TOpenTypeScriptTag s = GlyphScript(aBase);
  if (!IsListedScript(s)) return true;
  if (UsedWithScript(aGlyph, s)) return true;
  const TOpenTypeScriptTag t = GlyphScript(aGlyph);
  if (t == s) return true;
  const int32_t c = Preferred(aGlyph);
  if (InRange(c, 0x0300, 0x036F) || InRange(c, 0x1AB0, 0x1AFF) || InRange(c, 0x1DC0, 0x1DFF) ||
      InRange(c, 0x02B0, 0x02FF) || c == 0x0060 || c == 0x00A8 || c == 0x00AF || c == 0x00B4 || c == 0x00B8)
    return IsOneOf(s, {"latn", "grek", "cyrl"});
  if (InRange(c, 0x0590, 0x05FF) || InRange(c, 0xFB1D, 0xFB4F)) return s == ScriptTag("hebr");
  if (InRange(c, 0x0600, 0x06FF) || InRange(c, 0x0750, 0x077F) || InRange(c, 0x0870, 0x08FF) ||
      InRange(c, 0xFB50, 0xFDFF) || InRange(c, 0xFE70, 0xFEFF))
    return s == ScriptTag("arab");
  return !IsListedScript(t);
}

void DoPositionGlyphMembers(TGlyphContainer& aGlyph) {
  if (aGlyph.HasState(GS::gsAutoAttachProcessed)) return;
  aGlyph.ChangeStates({GS::gsAutoAttachProcessed, GS::gsPropertyChanged}, {});
  TGlyphAnchors* anchors = aGlyph.FontContainer() ? &aGlyph.FontContainer()->FeatureSet().Anchors() : nullptr;
  if (anchors) anchors->LockAnchors(&aGlyph, true);
  try {
    aGlyph.Layers().DoPositionGlyphMembers();
    UpdateGlyphLinkedMetrics(aGlyph, false);
  } catch (...) {
    if (anchors) anchors->LockAnchors(&aGlyph, false);
    throw;
  }
  if (anchors) anchors->LockAnchors(&aGlyph, false);
}

void ProcessAutoAttach(TFontContainer& aFont) {
  if (aFont.IsReadOnly()) return;
  aFont.FeatureSet().Anchors().ClearInternalFlags();
  for (int32_t i = 0; i < aFont.Count(); ++i)
    aFont.Items(i)->ChangeStates({GS::gsChanging}, {GS::gsAutoAttachProcessed, GS::gsProcessedLinkedMetrics});
  for (int32_t i = 0; i < aFont.Count(); ++i)
    if (aFont.Items(i)->AutoAttach()) DoPositionGlyphMembers(*aFont.Items(i));
}

}  // namespace qm
