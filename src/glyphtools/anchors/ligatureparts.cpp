/*
 * Finds the glyphs that fill the slots of a ligature. Resolve asks ResolveGlyphParts for a flat
 * list from one of three sources, hands it to ExpandParts, which replaces nested ligatures in
 * place by calling ResolveGlyphParts and itself again, and accepts the outcome only if its length
 * equals the count the glyph declares. MemberSlotCount takes a shorter way: the declared count if
 * above 1, else the length of the unexpanded list. Each source helper expects an empty list and
 * empties it again when it fails after adding parts, so the next source starts clean.
 */
#include "glyphtools/anchors/ligatureparts.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/utils.unicode.names.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.accessors.h"

namespace qm {

namespace {

// A preferred code point of 0 or less counts as unset, and the first code point stands in for it.
int32_t PartCodePoint(TGlyphContainer* aGlyph) {
  const int32_t cp = aGlyph->PreferredCodePoint();
  return cp > 0 ? cp : aGlyph->FirstCodePoint();
}

// The answer comes from the font's anchor data, not from the Unicode category.
bool IsMarkGlyph(TFontContainer* aFont, TGlyphContainer* aGlyph) {
  return aFont->FeatureSet().Anchors().IsAttachableMarkMember(aGlyph);
}

void AddPart(TSALigParts& aParts, TGlyphContainer* aGlyph, int32_t aCp) {
  aParts.push_back(TSALigPart{aGlyph->Name(), aCp, aGlyph});
}

// Null both when the name table is absent and when there is no code point, so callers need a
// single test.
const TUnicodeMapping* LigatureUnicodeData(int32_t aCp) {
  return UnicodeNames && aCp > 0 ? UnicodeNames->GetUnicodeCodePointInfo(aCp) : nullptr;
}

bool IsLetter(const TUnicodeMapping* aData) {
  switch (aData->GeneralCategory) {
    case TGeneralCategory::gcUppercaseLetter:
    case TGeneralCategory::gcLowercaseLetter:
    case TGeneralCategory::gcTitlecaseLetter:
    case TGeneralCategory::gcModifierLetter:
    case TGeneralCategory::gcOtherLetter: return true;
    default: return false;
  }
}

// A name piece that matches no glyph, or matches a mark, is dropped and the rest still counts.
// With f_f_i and no glyph for i, the list is f, f and the answer is true; if the glyph declares 3,
// the count check in Resolve then refuses it.
bool FromName(TFontContainer* aFont, TGlyphContainer* aGlyph, TSALigParts& aParts) {
  const TComplexGlyphName name(aGlyph->Name());
  if (name.Ligatures().size() <= 1) return false;
  for (int i = 0; i < int(name.Ligatures().size()); ++i) {
    TGlyphContainer* part = nullptr;
    if (aFont->GlyphFromDefinition(name.LigatureWithoutSuffix(i), part) && part && !IsMarkGlyph(aFont, part))
      AddPart(aParts, part, PartCodePoint(part));
  }
  if (aParts.size() >= 2) return true;
  aParts.clear();
  return false;
}

// Stricter than the name split: one letter without a usable glyph gives up the whole source
// instead of shortening the list.
bool FromDecomposition(TFontContainer* aFont, int32_t aCp, TSALigParts& aParts) {
  const TUnicodeMapping* data = LigatureUnicodeData(aCp);
  if (!data || !IsLetter(data) || data->DecompositionMapping1 <= 0 || data->DecompositionMapping2 <= 0) return false;
  const int32_t codes[4] = {data->DecompositionMapping1, data->DecompositionMapping2, data->DecompositionMapping3,
                            data->DecompositionMapping4};
  for (int32_t code : codes) {
    // The mappings are filled from the front, so the first empty one ends the list.
    if (code <= 0) break;
    const TUnicodeMapping* part = LigatureUnicodeData(code);
    // Skipping these marks keeps accented letters from passing as ligatures: mappings 0x65, 0x301
    // leave the single part 0x65, and one part is too few.
    if (part && part->GeneralCategory == TGeneralCategory::gcNonspacingMark) continue;
    TGlyphContainer* glyph = nullptr;
    if (!part || !IsLetter(part) || !aFont->GlyphByCodepoint(code, glyph) || !glyph || IsMarkGlyph(aFont, glyph)) {
      aParts.clear();
      return false;
    }
    AddPart(aParts, glyph, code);
  }
  if (aParts.size() >= 2) return true;
  aParts.clear();
  return false;
}

// Consulted only for a glyph that itself declares two or more components. The parts come in the
// order of the outline's component list, not by position on the page.
bool FromComponents(TFontContainer* aFont, TGlyphContainer* aGlyph, TSALigParts& aParts) {
  if (aGlyph->LigaCompCountUsed() <= 1) return false;
  TGlyphLayerMaster* first = nullptr;
  // Takes the first layer that is a master; the cast gives null for other kinds of layer, and the
  // loop passes over them.
  for (const auto& layer : aGlyph->Layers())
    if ((first = dynamic_cast<TGlyphLayerMaster*>(layer.get())) != nullptr) break;
  if (!first) return false;
  const TOutlineComponents& members = first->Outline().Elements().OutlineComponents();
  for (int i = 0; i < members.Count(); ++i) {
    TGlyphContainer* glyph = AsGlyphContainer(GlyphOfMember(*members[i]));
    if (glyph && !IsMarkGlyph(aFont, glyph)) AddPart(aParts, glyph, PartCodePoint(glyph));
  }
  if (aParts.size() >= 2) return true;
  aParts.clear();
  return false;
}

}  // namespace

// aOfCp matters to the decomposition alone; without a code point the other two sources are still
// tried. On failure both aParts and aVia are left empty.
bool TSALigature::ResolveGlyphParts(TFontContainer* aFont, TGlyphContainer* aOfGlyph, int32_t aOfCp,
                                    TSALigParts& aParts, QString& aVia) {
  aParts.clear();
  aVia.clear();
  if (!aFont || !aOfGlyph) return false;
  if (FromName(aFont, aOfGlyph, aParts)) {
    aVia = QStringLiteral("name-split");
    return true;
  }
  if (aOfCp > 0 && FromDecomposition(aFont, aOfCp, aParts)) {
    aVia = QStringLiteral("decomposition");
    return true;
  }
  if (FromComponents(aFont, aOfGlyph, aParts)) {
    aVia = QStringLiteral("components");
    return true;
  }
  return false;
}

// aVisited holds the names on the path from the root down to this list, so the caller must have
// put the root's own name in. On failure aParts may be left partly expanded; Resolve clears it.
bool TSALigature::ExpandParts(TFontContainer* aFont, TSALigParts& aParts, QStringList& aVisited, int aDepth,
                              QString& aWhy) {
  aWhy.clear();
  // Tested before the parts are looked at, so a call at the limit fails even if its list holds
  // nothing to expand.
  if (aDepth >= kMaxDepth) {
    aWhy = QStringLiteral("ligature-recursion-depth");
    return false;
  }
  size_t b = 0;
  while (b < aParts.size()) {
    TGlyphContainer* glyph = aParts[b].Glyph;
    // The declared count alone decides whether a part is expanded; a part declaring fewer than 2
    // stays as it is, even if its name could be split.
    if (!glyph || glyph->LigaCompCountUsed() < 2) {
      ++b;
      continue;
    }
    const int declared = glyph->LigaCompCountUsed();
    if (aVisited.contains(glyph->Name(), Qt::CaseInsensitive)) {
      aWhy = QStringLiteral("ligature-recursion-cycle (%1)").arg(glyph->Name());
      return false;
    }
    TSALigParts sub;
    QString via;
    if (!ResolveGlyphParts(aFont, glyph, aParts[b].Cp, sub, via)) {
      aWhy = QStringLiteral("ligature-slot-mismatch (part %1 declares %2, unresolvable)")
                 .arg(aParts[b].Name, QString::number(declared));
      return false;
    }
    // The name stays listed only while its own parts are expanded, so the same ligature may occur
    // twice side by side without being taken for a cycle. It is removed before ok is tested, which
    // keeps the list balanced on failure too.
    aVisited.append(glyph->Name());
    const bool ok = ExpandParts(aFont, sub, aVisited, aDepth + 1, aWhy);
    aVisited.removeLast();
    if (!ok) return false;
    // sub is fully expanded by now, so the declared count is held against the final parts, not
    // against the direct ones.
    if (int(sub.size()) != declared) {
      aWhy = QStringLiteral("ligature-slot-mismatch (part %1 declares %2, resolved %3)")
                 .arg(aParts[b].Name, QString::number(declared), QString::number(sub.size()));
      return false;
    }
    // With parts A, B, C and B giving x, y, the list becomes A, x, y, C and b moves from 1 to 3,
    // past the parts that are already expanded.
    aParts.erase(aParts.begin() + ptrdiff_t(b));
    aParts.insert(aParts.begin() + ptrdiff_t(b), sub.begin(), sub.end());
    b += sub.size();
  }
  return true;
}

QString TSALigature::ClassDisplayName(TGlyphContainer* aGlyph) {
  switch (aGlyph->OTTypeUsed()) {
    case TGlyphOpenTypeType::gotUnassigned: return QStringLiteral("Unassigned");
    case TGlyphOpenTypeType::gotBase: return QStringLiteral("Base");
    case TGlyphOpenTypeType::gotLigature: return QStringLiteral("Ligature");
    case TGlyphOpenTypeType::gotMark: return QStringLiteral("Mark");
    case TGlyphOpenTypeType::gotComponent: return QStringLiteral("Component");
    case TGlyphOpenTypeType::gotAuto: return QStringLiteral("Automatic");
  }
  return QString();
}

bool TSALigature::Resolve(TFontContainer* aFont, TGlyphContainer* aGlyph, int32_t aCp, TSALigParts& aParts,
                          QString& aVia, QString& aWhy) {
  aParts.clear();
  aVia.clear();
  aWhy.clear();
  // A null font or glyph is refused here too, which is why aGlyph can be dereferenced below.
  if (!ResolveGlyphParts(aFont, aGlyph, aCp, aParts, aVia)) return false;
  QStringList visited{aGlyph->Name()};
  const bool ok = ExpandParts(aFont, aParts, visited, 0, aWhy);
  if (!ok) {
    aParts.clear();
    return false;
  }
  const int declared = aGlyph->LigaCompCountUsed();
  // Tested after the expansion so that the message can tell how many parts were found and by which
  // source. aVia keeps its value on this refusal.
  if (aGlyph->OTTypeUsed() != TGlyphOpenTypeType::gotLigature || declared <= 1) {
    aWhy = QStringLiteral("OT class %1, LigaCompCountUsed %2 -- %3 part(s) by %4 not taken")
               .arg(ClassDisplayName(aGlyph), QString::number(declared), QString::number(aParts.size()), aVia);
    aParts.clear();
    return false;
  }
  if (declared != int(aParts.size())) {
    aWhy = QStringLiteral("ligature-slot-mismatch (declared=%1 resolved=%2)")
               .arg(QString::number(declared), QString::number(aParts.size()));
    aParts.clear();
    return false;
  }
  return true;
}

// A declared count above 1 is returned without touching the cache. The cache key is the glyph name
// alone, so one cache must serve one font and one resolver.
int TSALigature::MemberSlotCount(TFontContainer* aFont, TGlyphContainer* aRef, const TSACodePointResolver& aResolveCp,
                                 QHash<QString, int>* aCache) {
  if (!aRef) return 1;
  int v = aRef->LigaCompCountUsed();
  if (v > 1) return v;
  if (aCache) {
    auto it = aCache->constFind(aRef->Name());
    if (it != aCache->constEnd()) return it.value();
  }
  int32_t cp = 0;
  if (aResolveCp) {
    cp = aResolveCp(aRef);
  } else {
    cp = aRef->PreferredCodePoint();
    if (cp < 1) cp = aRef->FirstCodePoint();
  }
  v = 1;
  TSALigParts parts;
  QString via;
  // A glyph without parts counts as one slot, and that 1 is cached as well, so the search is not
  // repeated for it.
  if (ResolveGlyphParts(aFont, aRef, cp, parts, via) && parts.size() >= 2) v = int(parts.size());
  if (aCache) aCache->insert(aRef->Name(), v);
  return v;
}

}  // namespace qm
