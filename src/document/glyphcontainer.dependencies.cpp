#include "document/glyphcontainer.dependencies.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <typeinfo>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/univarsequences.h"
#include "foundation/threading.parallel.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.names.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "shaping/shaping.unicodescripts.h"
#include "foundation/utils.stripedguard.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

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

// The glyph's preferred code point, without sorting its list: the script
// is read from any thread and a read changes nothing.
int32_t Preferred(const TGlyphContainer& aGlyph) {
  std::vector<int32_t> sorted(aGlyph.CodePoints().begin(), aGlyph.CodePoints().end());
  std::sort(sorted.begin(), sorted.end());
  int32_t result = -1;
  for (int32_t cp : sorted) {
    if (cp >= 32) {
      result = cp;
      if (cp < 0xE000 || cp > 0xF8FF) break;
    } else if (result != 0 && result != 9 && result != 10 && result != 13) {
      result = cp;
    }
  }
  return result > 0 ? result : 0;
}

bool SameCodepoints(const std::vector<int32_t>& aCached, const TIntegerList& aCodepoints) {
  return std::equal(aCached.begin(), aCached.end(), aCodepoints.begin(), aCodepoints.end());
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

// Every glyph's cache shares a few guards, held only while one entry is read or written.
bool TGlyphScriptCache::Find(const QString& aName, const TIntegerList& aCodepoints,
                             TOpenTypeScriptTag& aScript) const {
  const std::lock_guard<std::mutex> lock(StripedGuard(this));
  if (!fEntry || fEntry->Name != aName || !SameCodepoints(fEntry->Codepoints, aCodepoints)) return false;
  aScript = fEntry->Script;
  return true;
}

void TGlyphScriptCache::Store(const QString& aName, const TIntegerList& aCodepoints, TOpenTypeScriptTag aScript) {
  const std::lock_guard<std::mutex> lock(StripedGuard(this));
  if (!fEntry) fEntry = std::make_unique<TEntry>();
  fEntry->Name = aName;
  fEntry->Codepoints.assign(aCodepoints.begin(), aCodepoints.end());
  fEntry->Script = aScript;
}

namespace {

TOpenTypeScriptTag WorkOutScript(TGlyphContainer& aGlyph) {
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
      // Nor does a part of a script without a tag: it would make a glyph mixed.
      if (t == ScriptUnknown) continue;
      s = Combine(s, t);
    }
  }
  return s == ScriptNone ? ScriptUnknown : s;
}

}  // namespace

TOpenTypeScriptTag GlyphScript(TGlyphContainer& aGlyph) {
  TOpenTypeScriptTag script;
  if (aGlyph.ScriptCache().Find(aGlyph.Name(), aGlyph.CodePoints(), script)) return script;
  script = WorkOutScript(aGlyph);
  aGlyph.ScriptCache().Store(aGlyph.Name(), aGlyph.CodePoints(), script);
  return script;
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

namespace {

// Whether positioning or the linked metrics will look glyphs up by name:
// only then is the name dictionary worth filling.
bool LooksUpGlyphNames(TFontContainer& aFont) {
  using D = TExpressionDestination;
  const bool metrics = aFont.AutoUpdateLinkedMetrics();
  for (int32_t i = 0; i < aFont.Count(); ++i) {
    TGlyphContainer& glyph = *aFont.Items(i);
    if (glyph.AutoAttach()) return true;
    if (!metrics) continue;
    for (const auto& layer : glyph.Layers())
      for (D metric : {D::edLSB, D::edRSB, D::edAW, D::edTSB, D::edBSB, D::edAH})
        if (!layer->Metrics().ExpressionInEffect(metric).isEmpty()) return true;
  }
  return false;
}

}  // namespace

void ProcessAutoAttach(TFontContainer& aFont) {
  if (aFont.IsReadOnly()) return;
  aFont.FeatureSet().Anchors().ClearInternalFlags();
  for (int32_t i = 0; i < aFont.Count(); ++i)
    aFont.Items(i)->ChangeStates({GS::gsChanging}, {GS::gsAutoAttachProcessed, GS::gsProcessedLinkedMetrics});
  const bool fastNames = LooksUpGlyphNames(aFont);
  if (fastNames) aFont.BeginFastGlyphNameSearch();
  try {
    for (int32_t i = 0; i < aFont.Count(); ++i)
      if (aFont.Items(i)->AutoAttach()) DoPositionGlyphMembers(*aFont.Items(i));
    if (aFont.AutoUpdateLinkedMetrics()) UpdateLinkedMetricsPass(aFont);
  } catch (...) {
    if (fastNames) aFont.EndFastGlyphNameSearch();
    throw;
  }
  if (fastNames) aFont.EndFastGlyphNameSearch();
}

namespace {

// A member's glyph is a document glyph but in tests: its type is compared
// first, which costs a tenth of the cast that finds it.
TGlyphContainer* DocumentGlyph(IMemberGlyph* aMember) {
  if (aMember && typeid(*aMember) == typeid(TGlyphContainer)) return static_cast<TGlyphContainer*>(aMember);
  return dynamic_cast<TGlyphContainer*>(aMember);
}

template <typename TVisit>
void ForEachComponentGlyph(const TOutlineBase& aOutline, TVisit aVisit) {
  for (const TOutlineElement* e : aOutline.Elements())
    if (const TOutlineComponent* c = e->AsComponent())
      if (TGlyphContainer* glyph = DocumentGlyph(c->Component().Glyph())) aVisit(*glyph, *c);
}

}  // namespace

void UpdateLinkedMetricsPass(TFontContainer& aFont) {
  // A changing glyph waits for every changing glyph its components reach,
  // through glyphs that are not changing: those are worked out once, from
  // each changing glyph, and a glyph settles when the last it waits for has.
  // The order is the one sweeps in glyph order give, each sweep settling
  // what is ready when it comes to it: a glyph made ready by one before it
  // in the font settles in the same sweep, by one after it in the next. So a
  // chain of components takes one step per glyph, in whatever order the font
  // holds it. Glyphs in a cycle wait for themselves and stay changing.
  const int32_t count = aFont.Count();
  const size_t total = static_cast<size_t>(count);
  std::vector<int32_t> waits(total, 0);
  std::vector<std::vector<int32_t>> dependents(total);
  std::vector<int32_t> seenBy(total, -1);
  std::vector<TGlyphContainer*> pending;
  const auto indexOf = [&](const TGlyphContainer& aGlyph) {
    const int32_t index = aGlyph.GlyphIndex();
    return index >= 0 && index < count && aFont.Items(index) == &aGlyph ? index : -1;
  };
  using TTurn = std::pair<int32_t, int32_t>;  // sweep, glyph index
  std::priority_queue<TTurn, std::vector<TTurn>, std::greater<TTurn>> ready;
  for (int32_t g = 0; g < count; ++g) {
    TGlyphContainer& glyph = *aFont.Items(g);
    if (!glyph.HasState(GS::gsChanging)) continue;
    const auto& layers = glyph.Layers();
    // Most glyphs have no components: answered without building the walk.
    if (std::any_of(layers.begin(), layers.end(),
                    [](const auto& aLayer) { return aLayer->Outline().Elements().HasComponents(); })) {
      pending.assign(1, &glyph);
      while (!pending.empty()) {
        TGlyphContainer* from = pending.back();
        pending.pop_back();
        for (const auto& layer : from->Layers())
          ForEachComponentGlyph(layer->Outline(), [&](TGlyphContainer& aMember, const TOutlineComponent&) {
            const int32_t m = indexOf(aMember);
            if (m < 0 || seenBy[size_t(m)] == g) return;
            seenBy[size_t(m)] = g;
            if (aMember.HasState(GS::gsChanging)) {
              ++waits[size_t(g)];
              dependents[size_t(m)].push_back(g);
            } else {
              pending.push_back(&aMember);
            }
          });
      }
    }
    if (waits[size_t(g)] == 0) ready.push({0, g});
  }
  while (!ready.empty()) {
    const auto [sweep, g] = ready.top();
    ready.pop();
    TGlyphContainer& glyph = *aFont.Items(g);
    const bool changes = glyph.HasMemberChanges();
    UpdateGlyphLinkedMetrics(glyph, changes);
    glyph.MarkChanged();
    for (const int32_t d : dependents[size_t(g)])
      if (--waits[size_t(d)] == 0) ready.push({d > g ? sweep : sweep + 1, d});
  }
}

namespace {

// The glyphs the main outline's components place.
template <typename TVisit>
void ForEachMainMember(const TGlyphContainer& aGlyph, TVisit aVisit) {
  if (const TOutlineBase* main = aGlyph.MainOutline(); main && main->Elements().HasComponents())
    ForEachComponentGlyph(*main, [&aVisit](TGlyphContainer& aMember, const TOutlineComponent&) { aVisit(aMember); });
}

bool HasDecorations(const TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers())
    if (const TPathDecorations* decorations = layer->GetPathDecorations(); decorations && decorations->Count() > 0)
      return true;
  return false;
}

void MarkColorMembersOf(const TGlyphContainer& aGlyph) {
  for (const TColorGlyph& layer : aGlyph.ColorGlyphs())
    if (layer.fGlyph) layer.fGlyph->DoFlagChange({TGlyphContainerFlag::gfIsColorGlyphMember}, {});
}

// Decorations named after a glyph take it.
void ResolveDecorationGlyphs(TGlyphContainer& aGlyph) {
  TFontContainer* font = aGlyph.FontContainer();
  if (!font) return;
  for (const auto& layer : aGlyph.Layers()) {
    TPathDecorations* decorations = layer->GetPathDecorations();
    if (!decorations) continue;
    for (int32_t d = 0; d < decorations->Count(); ++d) {
      TPathDecoration* decoration = decorations->Items(d);
      if (decoration->Glyph || decoration->GlyphName().isEmpty()) continue;
      TGlyphContainer* named = nullptr;
      if (font->GlyphByName(decoration->GlyphName(), named)) decoration->Glyph = named;
    }
  }
}

}  // namespace

void UpdateGlyphMemberFlags(TGlyphContainer& aGlyph) {
  ForEachMainMember(aGlyph, [](TGlyphContainer& aMember) {
    aMember.DoFlagChange({TGlyphContainerFlag::gfIsCompositeGlyphMember}, {});
  });
  MarkColorMembersOf(aGlyph);
  ResolveDecorationGlyphs(aGlyph);
}

void UpdateGlyphMemberFlags(TFontContainer& aFont) { UpdateGlyphMemberFlags(aFont, {}); }

void UpdateGlyphMemberFlags(TFontContainer& aFont, const std::function<bool(const TGlyphContainer&)>& aOutlinesMayName) {
  using GF = TGlyphContainerFlag;
  aFont.ClearFlags({GF::gfIsCompositeGlyphMember, GF::gfIsColorGlyphMember, GF::gfUVS});
  // The outlines are read on the worker threads: a look reads its glyph's
  // layers alone and writes only its run's lists, while no glyph changes.
  // The flags are set and the decorations resolved here afterwards; a flag
  // once set stays, and a decoration's glyph is its own glyph's.
  // Pinned with the grain of the copy's passes: in an export's copy a glyph
  // is read on the thread that copied it.
  constexpr int64_t kGrain = kGlyphPassGrain;
  struct TRun {
    std::vector<TGlyphContainer*> Members;
    std::vector<TGlyphContainer*> Decorated;
  };
  const int64_t count = aFont.Count();
  std::vector<TRun> runs(static_cast<size_t>((count + kGrain - 1) / kGrain));
  ParallelForPinned(count, kGrain, [&](int64_t aBegin, int64_t aEnd) {
    TRun& run = runs[static_cast<size_t>(aBegin / kGrain)];
    for (int64_t i = aBegin; i < aEnd; ++i) {
      TGlyphContainer* glyph = aFont.Items(static_cast<int32_t>(i));
      if (aOutlinesMayName && !aOutlinesMayName(*glyph)) continue;
      ForEachMainMember(*glyph, [&run](TGlyphContainer& aMember) { run.Members.push_back(&aMember); });
      if (HasDecorations(*glyph)) run.Decorated.push_back(glyph);
    }
  });
  for (const TRun& run : runs) {
    for (TGlyphContainer* member : run.Members) member->DoFlagChange({GF::gfIsCompositeGlyphMember}, {});
    for (TGlyphContainer* glyph : run.Decorated) ResolveDecorationGlyphs(*glyph);
  }
  for (TGlyphContainer* glyph : aFont) MarkColorMembersOf(*glyph);
  TUniVarSequences& sequences = aFont.UniVarSequences();
  for (int32_t i = 0; i < sequences.Count(); ++i) {
    TGlyphContainer* target = sequences.Get(i)->Glyph;
    if (target) target->DoFlagChange({GF::gfUVS}, {});
  }
}

void TFontContainer::UpdateUsageFlags(bool aRecalcOTType) {
  // The member flags first: a variation sequence's glyph is reachable, so
  // the substitutions from it reach their glyphs too.
  UpdateGlyphMemberFlags(*this);
  FeatureSet().MarkGlyphFlags(aRecalcOTType);
}

namespace {

// The advance width of the glyph aMember places, at its default master;
// null when it has none.
std::optional<int> MemberAdvance(const TCompositeMember& aMember) {
  TGlyphContainer* glyph = DocumentGlyph(aMember.Glyph());
  TGlyphLayerMaster* theirs = glyph ? glyph->Layers().DefaultMaster() : nullptr;
  if (!theirs) return std::nullopt;
  return theirs->Metrics().IntValueAW();
}

// The members' flags are all as a font stated them, and the advance widths
// still say what the stated use-my-metrics says: a composite edited since
// (a member added or reset, an advance width changed) is worked out anew.
bool KeepsStatedFlags(const TOutlineElements& aElements, int aWidth) {
  for (const TOutlineElement* e : aElements)
    if (const TOutlineComponent* c = e->AsComponent()) {
      const TCompositeMember& m = c->Component();
      if (!m.FlagsStated) return false;
      if (m.UseMetrics && MemberAdvance(m) != aWidth) return false;
    }
  return true;
}

}  // namespace

void UpdateUseMyMetrics(TGlyphContainer& aGlyph) {
  TGlyphLayerMaster* main = aGlyph.Layers().DefaultMaster();
  if (!main) return;
  // The members in element order, without a list made for each glyph.
  const TOutlineElements& elements = main->Outline().Elements();
  if (!elements.HasComponents()) return;
  const int width = main->Metrics().IntValueAW();
  if (KeepsStatedFlags(elements, width)) return;
  for (TOutlineElement* e : elements)
    if (TOutlineComponent* c = e->AsComponent()) c->Component().UseMetrics = false;
  for (TOutlineElement* e : elements) {
    TOutlineComponent* c = e->AsComponent();
    if (!c) continue;
    if (c->Component().IdentityMatrix() && MemberAdvance(c->Component()) == width) {
      c->Component().UseMetrics = true;
      return;
    }
  }
}

void UpdateUseMyMetrics(TFontContainer& aFont) {
  for (TGlyphContainer* glyph : aFont) UpdateUseMyMetrics(*glyph);
}

bool ContainsMarkedComponent(TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers()) {
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    bool marked = false;
    ForEachComponentGlyph(layer->Outline(), [&](TGlyphContainer& aMember, const TOutlineComponent&) {
      if (aMember.HasFlag(TGlyphContainerFlag::gfUsedBy)) marked = true;
    });
    if (marked) return true;
  }
  for (const TColorGlyph& layer : aGlyph.ColorGlyphs())
    if (layer.fGlyph && layer.fGlyph->HasFlag(TGlyphContainerFlag::gfUsedBy)) return true;
  return false;
}

void CopySmartCoordinatesFrom(TGlyphContainer& aGlyph, TGlyphContainer& aSource) {
  const int layers = std::min(aGlyph.Layers().Count(), aSource.Layers().Count());
  for (int l = 0; l < layers; ++l) {
    TGlyphLayerNew* mine = aGlyph.Layers()[l];
    TGlyphLayerNew* theirs = aSource.Layers()[l];
    if (mine->LayerKind() != TGlyphLayerKind::glkMaster || theirs->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    TOutlineElements& to = mine->Outline().Elements();
    const TOutlineElements& from = theirs->Outline().Elements();
    const int count = std::min(to.Count(), from.Count());
    for (int e = 0; e < count; ++e) {
      TOutlineComponent* target = to.Items(e)->AsComponent();
      const TOutlineComponent* source = from.Items(e)->AsComponent();
      if (target && source) target->Component().SetSmartCoordinates(source->Component().SmartCoordinates());
    }
  }
}

bool HasColorMetricsIssues(TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers())
    if (layer->HasColorMetricsIssues()) return true;
  return false;
}

bool HasOutlineMetricsIssues(TGlyphContainer& aGlyph) {
  if (!aGlyph.IsUsed()) return false;
  for (const auto& layer : aGlyph.Layers())
    if (layer->HasOutlineMetricsIssues()) return true;
  TFontContainer* font = aGlyph.FontContainer();
  if (!font || !aGlyph.CodePoints().Contains(0xA0)) return false;
  TGlyphContainer* space = nullptr;
  if (!font->GlyphByCodepoint(0x20, space) || !space) return false;
  TGlyphLayerMaster* mine = aGlyph.Layers().DefaultMaster();
  TGlyphLayerMaster* theirs = space->Layers().DefaultMaster();
  return mine && theirs && mine->Metrics().IntValueAW() != theirs->Metrics().IntValueAW();
}

bool MissingOutlines(TGlyphContainer& aGlyph) {
  aGlyph.SetFallback(-1, QString());
  TFontContainer* font = aGlyph.FontContainer();
  if (aGlyph.IsMapped()) {
    if (!font) return false;
    for (int i = 0; i < aGlyph.MapCount(); ++i) {
      TCharacterContainer* character = font->CharacterByCodepoint(aGlyph.CodePoints()[i]);
      if (character && character->MissingOutlines()) return true;
    }
    return false;
  }
  QString key = TComplexGlyphName::CanonicalKey(aGlyph.Name());
  const qsizetype dot = key.indexOf(QLatin1Char('.'));
  if (dot >= 0) key.truncate(dot);
  QString sample;
  int32_t first = -1;
  int items = 0;
  for (const QString& item : key.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const int32_t cp = ReadHexNumber(item);
    if (cp < 0 || !IsUnicodeScalarValue(cp)) {
      sample.clear();
      items = 0;
      break;
    }
    if (items == 0) first = cp;
    sample += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    ++items;
  }
  if (items > 0) {
    aGlyph.SetFallback(items == 1 ? first : -1, sample);
    return !IsWhiteSpaceOrInvisible(first);
  }
  const TGlyphNameBaseSuffix parts = TGlyphNameBaseSuffix::FromGlyphName(aGlyph.Name());
  const int32_t cp = CodepointFromGlyphNameText(parts.Base);
  if (cp <= 0 || !IsUnicodeScalarValue(cp)) {
    aGlyph.SetFallback(cp, QString());
    return false;
  }
  aGlyph.SetFallback(cp, QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
  return !IsWhiteSpaceOrInvisible(cp);
}

}  // namespace qm
