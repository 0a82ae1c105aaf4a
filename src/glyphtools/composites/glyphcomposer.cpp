/*
 * Works out which glyphs of a font make up a composite glyph, working on names and code points and
 * changing nothing in the font. A run starts with ComposeByGlyph, which takes the names, the
 * master code point and a definition from the Unicode store; the result then comes from
 * ComposeByComposite when there is a definition, or from ComposeByLigatureName. Both fill the same
 * composition and validity flag, so the flag must be read before the composition is used. The
 * definition found belongs to the store and is only pointed to.
 */
#include "glyphtools/composites/glyphcomposer.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/utils.unicode.names.h"
#include "glyphtools/composites/compositestores.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

bool IsNonspacingMark(int32_t aCodePoint) {
  const TUnicodeMapping* data = UnicodeInfoOf(aCodePoint);
  return data && data->GeneralCategory == TGeneralCategory::gcNonspacingMark;
}

bool IsNonspacingMarkGlyph(TGlyphContainer* aGlyph) { return aGlyph && IsNonspacingMark(aGlyph->FirstCodePoint()); }

bool IsCasedLetter(int32_t aCodePoint) {
  const TUnicodeMapping* data = UnicodeInfoOf(aCodePoint);
  return data && (data->GeneralCategory == TGeneralCategory::gcUppercaseLetter ||
                  data->GeneralCategory == TGeneralCategory::gcLowercaseLetter);
}

// The glyph-name list's name, else the "uni" form.
QString StandardGlyphName(int32_t aCodePoint) {
  QString name = DefaultGlyphNames ? DefaultGlyphNames->GetGlyphName(aCodePoint) : QString();
  // The fallback pads the hexadecimal code to four digits, or to five above U+FFFF: 0x1E9 becomes
  // "uni01E9" and 0x1F600 becomes "u1F600".
  if (name.isEmpty() && aCodePoint >= 0)
    name = aCodePoint <= 0xFFFF ? QStringLiteral("uni%1").arg(aCodePoint, 4, 16, QLatin1Char('0')).toUpper()
                                : QStringLiteral("u%1").arg(aCodePoint, 5, 16, QLatin1Char('0')).toUpper();
  if (name.startsWith(QLatin1String("UNI"))) name.replace(0, 3, QStringLiteral("uni"));
  else if (name.startsWith(QLatin1Char('U'))) name[0] = QLatin1Char('u');
  return name;
}

// The precomposed double marks are never taken for a pair of marks.
bool IsDoubleMark(int32_t aCodePoint) {
  // The ranges are U+1DC4 to U+1DC9 and U+1DCB to U+1DCC. The gap is U+1DCA, a combining letter r
  // and not a double mark.
  return (aCodePoint >= 7620 && aCodePoint <= 7625) || (aCodePoint >= 7627 && aCodePoint <= 7628);
}

}  // namespace

// ---- components

void TGlyphComponent::BasedOn(const TCommonCompositeMember& aMember, bool aToLowerCase) {
  // A small capital uses the definition of the capital but needs the lower-case glyph, which then
  // gets the suffix: a member U+0041 becomes the single code point U+0061. The member's glyph
  // names are not copied in that case, since they name the capital. A letter without a lower-case
  // mapping keeps its own code point.
  MasterCodePoint = aMember.FirstCodePoint();
  if (aToLowerCase) {
    const TUnicodeMapping* data = UnicodeInfoOf(MasterCodePoint);
    if (!data) return;
    if (data->LowercaseMapping > 0) MasterCodePoint = data->LowercaseMapping;
    CodePoints = {MasterCodePoint};
    return;
  }
  GlyphNames = aMember.GlyphNames;
  CodePoints.clear();
  for (int32_t i = 0; i < aMember.GlyphMappingCount(); ++i) CodePoints.push_back(aMember.GetGlyphMappings(i));
}

void TGlyphComponent::BasedOn(const TCommonComposite& aComposite) {
  GlyphNames.clear();
  CodePoints.clear();
  if (!aComposite.GlyphName.isEmpty()) GlyphNames << aComposite.GlyphName;
  if (aComposite.CodePoint > 0) CodePoints.push_back(aComposite.CodePoint);
}

// One shared code point is enough, or else one shared glyph name with the same case; the lists
// need not be equal.
bool TGlyphComponent::Matches(const TCommonCompositeMember& aMember) const {
  for (int32_t i = 0; i < aMember.GlyphMappingCount(); ++i)
    if (std::find(CodePoints.begin(), CodePoints.end(), aMember.GetGlyphMappings(i)) != CodePoints.end()) return true;
  for (const QString& name : aMember.GlyphNames)
    if (GlyphNames.contains(name, Qt::CaseSensitive)) return true;
  return false;
}

// ---- composition

TGlyphComponent* TComposition::GetFirstNonMarkBefore(int32_t aIndex) const {
  // The index may lie past the end, in which case the search starts at the last component. A
  // component without code points cannot be told from a base or a mark, so it ends the search with
  // null instead of being skipped.
  for (int32_t i = std::min(aIndex, Count()) - 1; i >= 0; --i) {
    const TGlyphComponent& c = Items(i);
    if (c.CodePoints.empty()) return nullptr;
    if (!IsNonspacingMark(c.FirstCodePoint())) return &Items(i);
  }
  return nullptr;
}

// Tries the definitions first and glyph names second. The result stays invalid when fewer than two
// components remain from aIndex, because a single component is looked up by FindGlyph.
TCompositeInfo TComposition::FindComposite(int32_t aIndex, bool aBaseAsSmallCap) const {
  TCompositeInfo info;
  const int32_t count = Count();
  if (aIndex < 0 || aIndex >= count - 1) return info;
  const int32_t length = count - aIndex;
  const TCommonCompositesInstance& store = TAnchorComposites::Instance();
  for (int32_t d = 0; d < store.Count(); ++d) {
    const TCommonComposite* def = store.Get(d);
    // The definition must cover the tail exactly, member by member and in the same order; a
    // partial match is no use, as the caller removes the whole tail afterwards.
    if (def->Count() != length) continue;
    bool all = true;
    for (int32_t k = 0; k < length && all; ++k) all = Items(aIndex + k).Matches(*def->Get(k));
    if (!all) continue;
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByCodepoint(def->CodePoint, glyph) || !glyph) {
      glyph = nullptr;
      if (!def->GlyphName.isEmpty()) fFontContainer->GlyphByName(def->GlyphName, glyph);
    }
    // A matching definition whose glyph the font lacks does not end the search: a later definition
    // or a name may still give one.
    if (glyph) {
      info.Done(glyph, IsNonspacingMark(def->Get(0)->FirstCodePoint()));
      return info;
    }
  }
  // By name: the marks' names joined, or their short forms run together.
  bool upper = false;
  if (const TGlyphComponent* base = GetFirstNonMarkBefore(aIndex))
    if (const TUnicodeMapping* data = UnicodeInfoOf(base->FirstCodePoint()))
      upper = aBaseAsSmallCap || data->GeneralCategory == TGeneralCategory::gcUppercaseLetter;
  // Two names are built side by side. Marks named "tildecomb" and "acutecomb" give the joined name
  // "tildecomb_acutecomb" and the short name "tildeacutecomb". One name without the "comb" ending
  // rules out the short form for the whole tail.
  bool allMarks = true, shortUsable = true;
  QString joined, shortName;
  for (int32_t k = aIndex; k < count; ++k) {
    const TGlyphComponent& c = Items(k);
    if (c.CodePoints.empty()) return info;
    const int32_t cp = c.FirstCodePoint();
    if (!IsNonspacingMark(cp)) allMarks = false;
    const QString n = StandardGlyphName(cp);
    if (n.isEmpty()) return info;
    if (k > aIndex) joined += QLatin1Char('_');
    joined += n;
    if (n.size() >= 5 && n.endsWith(QLatin1String("comb"))) shortName += n.left(n.size() - 4);
    else shortUsable = false;
  }
  shortName += QLatin1String("comb");
  // The order is the preference: over a capital or small capital the ".case" forms come first, and
  // the plain forms remain as a fallback.
  QStringList candidates;
  if (upper) {
    if (shortUsable) candidates << shortName + QStringLiteral(".case");
    candidates << joined + QStringLiteral(".case");
  }
  if (shortUsable) candidates << shortName;
  candidates << joined;
  for (const QString& name : candidates) {
    TGlyphContainer* glyph = nullptr;
    if (fFontContainer->GlyphByName(name, glyph) && glyph && !IsDoubleMark(glyph->PreferredCodePoint())) {
      info.Done(glyph, allMarks);
      return info;
    }
  }
  return info;
}

// ---- composer

TGlyphComposer::TGlyphComposer(TFontContainer* aFontContainer, int32_t aNarrowWidth)
    : fFontContainer(aFontContainer), fComposition(aFontContainer), fNarrowWidth(aNarrowWidth) {}

// Returns aGlyph itself when the font has no such variant, so the result is not null for a valid
// glyph, and a caller can compare the pointers to learn whether a variant was found.
TGlyphContainer* TGlyphComposer::Variant(TGlyphContainer* aGlyph, const QString& aSuffix) const {
  TGlyphContainer* variant = nullptr;
  const QString name = TGlyphNameBaseSuffix::FromGlyphName(aGlyph->Name()).GlyphNameWithAdditionalSuffix(aSuffix);
  return fFontContainer->GlyphByName(name, variant) && variant ? variant : aGlyph;
}

// Resets the result, so the flag is false until one of the other two compose methods has run.
void TGlyphComposer::ComposeByGlyph(int32_t aIndex) {
  fIsValid = false;
  fComposition.Clear();
  fCommonComposite = nullptr;
  TGlyphContainer* glyph = fFontContainer->Items(aIndex);
  const TComplexGlyphName name(glyph->Name());
  fGlyphNameBase = name.GlyphNameWithoutSuffix();
  fGlyphNameSuffix = name.GetSuffixes();
  fBaseAsSmallCap = name.HasCapSuffix();
  int32_t a = DefaultGlyphNames ? DefaultGlyphNames->GetUnicodeValue(fGlyphNameBase) : -1;
  if (fBaseAsSmallCap) {
    // Small capitals are composed like capitals.
    if (fGlyphNameBase == QLatin1String("idotaccent")) a = 105;
    else if (fGlyphNameBase == QLatin1String("jdotaccent")) a = 106;
    if (const TUnicodeMapping* data = UnicodeInfoOf(a))
      if (data->UppercaseMapping > 0) a = data->UppercaseMapping;
  }
  TGlyphContainer* named = nullptr;
  // The font's own encoding of the base name wins over the glyph-name list, and the glyph's own
  // code point comes last.
  if (fFontContainer->GlyphByName(fGlyphNameBase, named) && named) fMasterCodepoint = named->FirstCodePoint();
  else if (a > 0) fMasterCodepoint = a;
  else fMasterCodepoint = glyph->FirstCodePoint();

  const TCommonCompositesInstance& store = TAnchorComposites::Instance();
  // From the most to the least specific: the glyph's own code point, its full name, the code point
  // of its base name, then the base name. The last two describe the glyph without its suffix and
  // count only with two or more members.
  fCommonComposite = store.GetByGlyphCodePoint(glyph->FirstCodePoint());
  if (!fCommonComposite) {
    fCommonComposite = store.GetByGlyphName(glyph->Name());
    // An unencoded glyph found by name takes the code point of its first member, so that later
    // steps have a letter or mark to go by.
    if (fCommonComposite && fMasterCodepoint <= 0 && fCommonComposite->Count() > 0)
      fMasterCodepoint = fCommonComposite->Get(0)->FirstCodePoint();
  }
  if (!fCommonComposite) {
    const TCommonComposite* byCode = store.GetByGlyphCodePoint(a);
    if (byCode && byCode->Count() >= 2) fCommonComposite = byCode;
  }
  if (!fCommonComposite) {
    const TCommonComposite* byBase = store.GetByGlyphName(fGlyphNameBase);
    if (byBase && byBase->Count() >= 2) fCommonComposite = byBase;
  }
}

// All code points are tried before any name, each in list order, and the first glyph found wins.
TCompositeInfo TGlyphComposer::FindGlyph(const TGlyphComponent& aCandidate) const {
  TCompositeInfo info;
  for (int32_t cp : aCandidate.CodePoints) {
    TGlyphContainer* glyph = nullptr;
    if (fFontContainer->GlyphByCodepoint(cp, glyph) && glyph) {
      info.Done(glyph, IsNonspacingMarkGlyph(glyph));
      return info;
    }
  }
  for (const QString& name : aCandidate.GlyphNames) {
    TGlyphContainer* glyph = nullptr;
    if (fFontContainer->GlyphByName(name, glyph) && glyph) {
      info.Done(glyph, IsNonspacingMarkGlyph(glyph));
      return info;
    }
  }
  return info;
}

bool TGlyphComposer::IsNarrowBase(int32_t aCodePoint) const {
  TGlyphContainer* glyph = nullptr;
  if (!fFontContainer->GlyphByCodepoint(aCodePoint, glyph) || !glyph) return false;
  const TOutlineMetrics* metrics = glyph->DefaultMetrics();
  // With the width at -1 no base is narrow, since only positive advances are compared. A zero
  // advance does not count as narrow either.
  return metrics && metrics->ValueAW() > 0 && metrics->ValueAW() < fNarrowWidth;
}

// Takes glyphs off the end of the definition until nothing is left, each time preferring one glyph
// that covers several components. For o, horn and acute in a font without a joined horn and acute,
// the acute is taken alone; o and horn are then tried together, and if the font has that glyph the
// result is two components, the o with horn and the acute. One component without a glyph makes the
// whole result invalid.
void TGlyphComposer::ComposeByComposite() {
  fIsValid = true;
  fComposition.Clear();
  if (!fCommonComposite) {
    fIsValid = false;
    return;
  }
  TComposition work(fFontContainer);
  for (int32_t m = 0; m < fCommonComposite->Count(); ++m) {
    auto candidate = std::make_unique<TGlyphComponent>();
    candidate->BasedOn(*fCommonComposite->Get(m), m == 0 && fBaseAsSmallCap);
    work.Add(std::move(candidate));
  }
  static const QStringList kCapSuffixes = {QStringLiteral("c2sc"), QStringLiteral("smcp"), QStringLiteral("c2pc"),
                                           QStringLiteral("pcap")};
  // Starting at 1 keeps the complete definition from being matched, which would return the glyph
  // being composed as its own component. Later rounds may start at 0, because the tail removed by
  // then has made the list shorter.
  int32_t i = 1;
  while (work.Count() > 0) {
    int32_t ccc = -1;
    if (i < work.Count())
      if (const TUnicodeMapping* data = UnicodeInfoOf(work.Items(i).MasterCodePoint))
        ccc = data->CanonicalCombiningClass;
    int32_t start = i;
    TCompositeInfo info = work.FindComposite(i, fBaseAsSmallCap);
    TGlyphContainer* g = info.Valid ? info.Glyph : nullptr;
    if (g && !fGlyphNameSuffix.isEmpty()) g = Variant(g, fGlyphNameSuffix);
    if (!g) {
      // No single glyph covers this tail, so a shorter one is tried. When none is left, the last
      // component is looked up alone, and the index goes back to 0 for the next round.
      ++i;
      if (i < work.Count()) continue;
      start = work.Count() - 1;
      i = 0;
      info = FindGlyph(work.Items(start));
      g = info.Valid ? info.Glyph : nullptr;
      if (g) {
        if (!fGlyphNameSuffix.isEmpty() && fGlyphNameSuffix != QLatin1String("dotless")) {
          TGlyphContainer* variant = Variant(g, fGlyphNameSuffix);
          if (variant == g) {
            // Marks may fall back to a "cap" variant or to their plain form, as a plain accent
            // still fits a suffixed letter. A cased letter may not: without "a.smcp" the
            // composition of "aacute.smcp" fails.
            if (kCapSuffixes.contains(fGlyphNameSuffix)) g = Variant(g, QStringLiteral("cap"));
            // A plain letter must not stand in for a suffixed one.
            if (IsCasedLetter(g->FirstCodePoint())) g = nullptr;
          } else {
            g = variant;
          }
        } else if (const TGlyphComponent* base = work.GetFirstNonMarkBefore(start)) {
          // Narrow forms are only tried without a suffix or with "dotless", and only for a
          // component that follows a narrow base.
          if (IsNarrowBase(base->FirstCodePoint())) g = Variant(g, QStringLiteral("narrow"));
        }
      }
      if (!g) {
        fIsValid = false;
        return;
      }
    }
    const bool isMark = info.Valid ? info.IsMark : IsNonspacingMarkGlyph(g);
    bool useCase = fBaseAsSmallCap;
    if (!useCase)
      if (const TGlyphComponent* base = work.GetFirstNonMarkBefore(start))
        if (const TUnicodeMapping* data = UnicodeInfoOf(base->FirstCodePoint())) {
          if (data->GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
            useCase = true;
          } else if (ccc == 216 || ccc == 230 || ccc == 232) {
            TGlyphContainer* baseGlyph = nullptr;
            if (fFontContainer->GlyphByCodepoint(base->FirstCodePoint(), baseGlyph) && baseGlyph &&
                baseGlyph->MainOutline()) {
              // The ink's top is the box's largest y.
              const double top = baseGlyph->MainOutline()->BoundingBoxInk().Bottom;
              const TGlyphMetrics metrics = fFontContainer->GetMetricsByGlyphNameEx(baseGlyph->Layers().DefaultMaster());
              useCase = std::abs(metrics.xHeight() - top) > std::abs(metrics.CapHeight() - top);
            }
          }
        }
    if (useCase) g = Variant(g, QStringLiteral("case"));
    auto component = std::make_unique<TGlyphComponent>();
    component->MasterCodePoint = work.Items(start).MasterCodePoint;
    component->Glyph = g;
    component->IsMark = isMark;
    // The tail goes from the working list and its glyph goes to the front of the result, so
    // working backwards still leaves the base first.
    work.RemoveFrom(start);
    fComposition.Insert(0, std::move(component));
  }
}

// Needs at least two parts. A missing part or one that is not a mark clears the flag but the loop
// goes on, so an invalid result may still hold some components.
void TGlyphComposer::ComposeByLigatureName(int32_t aIndex) {
  fIsValid = false;
  fComposition.Clear();
  TComplexGlyphName name(fFontContainer->Items(aIndex)->Name());
  if (!name.ExpandLigatures() || name.Ligatures().size() <= 1) return;
  fIsValid = true;
  for (int32_t i = 0; i < int32_t(name.Ligatures().size()); ++i) {
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphFromDefinition(name.LigatureWithoutSuffix(i), glyph) || !glyph) {
      fIsValid = false;
      continue;
    }
    if (!glyph->IsMark()) fIsValid = false;
    auto component = std::make_unique<TGlyphComponent>();
    component->MasterCodePoint = glyph->PreferredCodePoint();
    component->Glyph = glyph;
    component->IsMark = glyph->IsMark();
    fComposition.Add(std::move(component));
  }
}

bool TGlyphComposer::IsMark() const {
  for (int32_t i = 0; i < fComposition.Count(); ++i)
    if (!fComposition.Items(i).IsMark) return false;
  return true;
}

// Judged by the members of the definition, not by the glyphs chosen for them.
bool TGlyphComposer::IsStackingCombiningMarks() const {
  if (!fCommonComposite || fCommonComposite->Count() <= 1) return false;
  for (int32_t i = 0; i < fCommonComposite->Count(); ++i)
    if (!IsNonspacingMark(fCommonComposite->Get(i)->FirstCodePoint())) return false;
  return true;
}

// Elements that are not components are passed over, so contours beside the components do not make
// a difference. The glyphs are compared as pointers, after a cast to the same base type, and the
// order counts.
bool TGlyphComposer::SameMembers(TGlyphContainer* aGlyph) const {
  TOutlineBase* outline = aGlyph ? aGlyph->MainOutline() : nullptr;
  if (!outline) return false;
  std::vector<const IMemberGlyph*> glyphs;
  TOutlineElements& elements = outline->Elements();
  for (int32_t e = 0; e < elements.Count(); ++e)
    if (TOutlineComponent* component = elements[e]->AsComponent()) glyphs.push_back(component->Component().Glyph());
  if (int32_t(glyphs.size()) != fComposition.Count()) return false;
  for (int32_t i = 0; i < fComposition.Count(); ++i)
    if (glyphs[size_t(i)] != static_cast<const IMemberGlyph*>(fComposition.Items(i).Glyph)) return false;
  return true;
}

}  // namespace qm
