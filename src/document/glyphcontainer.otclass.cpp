// The OpenType class of a single glyph worked out from its code point, its
// name and the glyphs its name refers to (a glyph without a code point that
// carries a mark anchor is a mark), and the class of a composite from its
// components.
#include <algorithm>
#include <optional>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphnameanalysis.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/threading.parallel.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphedits.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

TGlyphContainer* GlyphNamedIn(TFontContainer* aFont, const QString& aName) {
  TGlyphContainer* glyph = nullptr;
  return aFont && aFont->GlyphByName(aName, glyph) ? glyph : nullptr;
}

// A glyph without a code point that neither its name nor the glyphs it names
// class, but that carries a mark anchor, attaches as a mark.
bool UnmappedWithMarkAnchors(TFontContainer* aFont, const TGlyphContainer* aGlyph) {
  return aFont && !aGlyph->IsMapped() && aFont->FeatureSet().Anchors().GlyphHasMarkAnchors(aGlyph);
}

}  // namespace

TGlyphOpenTypeType OTTypeFromCodepoint(int32_t aCodepoint) {
  const TUnicodeMapping* info = UnicodeInfoOf(aCodepoint);
  if (!info) return TGlyphOpenTypeType::gotUnassigned;
  if (info->GeneralCategory == TGeneralCategory::gcNonspacingMark) return TGlyphOpenTypeType::gotMark;
  if (IsLetterCategory(info->GeneralCategory)) return TGlyphOpenTypeType::gotBase;
  switch (info->BidiClass) {
    case TBidiClass::bcLeftToRight:
    case TBidiClass::bcRightToLeft:
    case TBidiClass::bcArabicLetter:
    case TBidiClass::bcEuropeanNumber:
    case TBidiClass::bcArabicNumber:
      return TGlyphOpenTypeType::gotBase;
    default:
      return TGlyphOpenTypeType::gotUnassigned;
  }
}

void TGlyphContainer::InitOTTypeCalc(bool aRecalcOTType) {
  fLigaCompCountCalc = 0;
  if (!aRecalcOTType) return;
  TGlyphOpenTypeType type = OTTypeFromCodepoint(FirstCodePoint());
  const TComplexGlyphName name(fName);
  if (type == TGlyphOpenTypeType::gotUnassigned && !name.SuffixList().isEmpty())
    if (TGlyphContainer* base = GlyphNamedIn(FontContainer(), name.GlyphNameWithoutSuffix()); base && base != this) {
      type = base->fOTTypeCalc;
      if (type == TGlyphOpenTypeType::gotUnassigned) type = SpacingAccentOTType(base->FirstCodePoint());
    }
  if (type == TGlyphOpenTypeType::gotUnassigned && !name.Ligatures().isEmpty()) {
    TGlyphContainer* first = GlyphNamedIn(FontContainer(), name.LigatureWithoutSuffix(0));
    if (!first) first = GlyphNamedIn(FontContainer(), name.Ligatures().first());
    if (first && first != this) type = first->fOTTypeCalc;
  }
  if (type == TGlyphOpenTypeType::gotUnassigned && UnmappedWithMarkAnchors(FontContainer(), this))
    type = TGlyphOpenTypeType::gotMark;
  fOTTypeCalc = type;
  NoteGlyphEdit();
}

TGlyphOpenTypeType TGlyphContainer::OTTypeComplex() {
  if (fOTType == TGlyphOpenTypeType::gotBase || fOTType == TGlyphOpenTypeType::gotLigature ||
      fOTType == TGlyphOpenTypeType::gotMark)
    return fOTType;
  TGlyphOpenTypeType type = OTTypeFromCodepoint(FirstCodePoint());
  const TComplexGlyphName name(fName);
  if (type == TGlyphOpenTypeType::gotUnassigned && name.Ligatures().size() > 1) {
    if (TGlyphContainer* g = GlyphNamedIn(FontContainer(), name.LigatureWithSuffix(0)); g && g != this)
      type = g->OTTypeComplex();
    if (TGlyphContainer* g = GlyphNamedIn(FontContainer(), name.LigatureWithoutSuffix(0)); g && g != this)
      type = g->OTTypeComplex();
  }
  return type;
}

void TGlyphContainer::SetOTType2BasedOnCompositeMembers() {
  TOutlineBase* outline = MainOutline();
  if (!outline || !outline->HasComposites()) return;
  SetOTType(TGlyphOpenTypeType::gotAuto);
  SetLigaCompCount(0);
  const TOutlineElements& elements = outline->Elements();
  int position = 0;
  for (int i = 0; i < elements.Count(); ++i) {
    const TOutlineComponent* c = elements[i]->AsComponent();
    if (!c) continue;
    const int at = position++;
    auto* glyph = dynamic_cast<TGlyphContainer*>(c->Component().Glyph());
    if (!glyph || glyph == this || glyph->OTTypeComplex() != TGlyphOpenTypeType::gotBase) continue;
    if (at == 0) {
      SetOTType(TGlyphOpenTypeType::gotBase);
    } else if (fOTType == TGlyphOpenTypeType::gotBase) {
      SetOTType(TGlyphOpenTypeType::gotLigature);
      SetLigaCompCount(2);
    } else if (fOTType == TGlyphOpenTypeType::gotLigature) {
      const int32_t used = glyph->LigaCompCountUsed();
      SetLigaCompCount(fLigaCompCount + (used >= 2 ? used : 1));
    }
  }
}

}  // namespace qm

namespace qm {

namespace {

// Glyphs per chunk of the class pass's code-point step: a few microseconds
// of work each, so a font of a few hundred glyphs stays on one thread.
constexpr int64_t kParallelGrain = 256;

struct TTypeAndCount {
  TGlyphOpenTypeType Type = TGlyphOpenTypeType::gotUnassigned;
  int32_t Count = 0;
};

// A compatibility ligature of letters counts its letters, through nested
// decompositions; a precomposed letter with a mark stays a base.
TTypeAndCount OTTypeFromDecomposition(int32_t aCodepoint, int aDepth = 0) {
  const TUnicodeMapping* info = UnicodeInfoOf(aCodepoint);
  if (!info) return {};
  if (info->GeneralCategory == TGeneralCategory::gcNonspacingMark) return {TGlyphOpenTypeType::gotMark, 0};
  if (!IsLetterCategory(info->GeneralCategory)) return {};
  if (info->DecompositionMapping1 <= 32 || aDepth > 16) return {TGlyphOpenTypeType::gotBase, 1};
  int32_t sum = 0;
  const int32_t parts[] = {info->DecompositionMapping1, info->DecompositionMapping2, info->DecompositionMapping3,
                           info->DecompositionMapping4};
  for (const int32_t part : parts) {
    if (part <= 0) continue;
    const TTypeAndCount inner = OTTypeFromDecomposition(part, aDepth + 1);
    if (inner.Type == TGlyphOpenTypeType::gotBase || inner.Type == TGlyphOpenTypeType::gotLigature) sum += inner.Count;
  }
  if (sum > 1) return {TGlyphOpenTypeType::gotLigature, sum};
  return {TGlyphOpenTypeType::gotBase, 1};
}

// Split into parts, script and suffixes, the name is one part equal to
// itself, so every name its turn asks for is its own.
bool NamesOnlyItself(const QString& aName) {
  for (const QChar c : aName)
    if (c.unicode() <= 32 || c == u'.' || c == u'-' || c == u'_' || c == u'"') return false;
  return true;
}

// A name taken apart as TComplexGlyphName takes it: its parts, its script
// and its suffixes joined by dots. A name without blanks, controls or quotes
// that does not begin with "_" is cut in place, into views of the name,
// where the full analysis made a list of strings for every name; one object
// takes name after name apart in the room it has.
class TNameParts {
 public:
  TNameParts() = default;
  TNameParts(const TNameParts&) = delete;
  TNameParts& operator=(const TNameParts&) = delete;

  // The number of parts of aName, counted without taking it apart.
  static int32_t CountOf(const QString& aName) {
    if (!IsPlain(aName)) {
      TNameParts parts;
      parts.Parse(aName);
      return parts.Count();
    }
    // The parts are before the first dot and the first hyphen: none when
    // the name begins with either.
    if (aName.isEmpty() || aName.front() == u'_' || aName.front() == u'.' || aName.front() == u'-') return 0;
    int32_t count = 1;
    for (const QChar c : aName) {
      if (c == u'.' || c == u'-') break;
      if (c == u'_') ++count;
    }
    return count;
  }

  // Takes aName apart; the views point into it (or into this object).
  void Parse(const QString& aName) {
    fParts.clear();
    fScript = QStringView();
    fSuffixes = QStringView();
    if (!IsPlain(aName)) {
      Analyse(aName);
      return;
    }
    if (aName.startsWith(u'_')) return;
    QStringView rest(aName);
    const qsizetype dot = rest.indexOf(u'.');
    if (dot >= 0) {
      fSuffixes = rest.mid(dot + 1);
      rest = rest.left(dot);
    }
    const qsizetype hyphen = rest.indexOf(u'-');
    if (hyphen >= 0) {
      fScript = rest.mid(hyphen + 1);
      rest = rest.left(hyphen);
    }
    if (rest.isEmpty()) return;
    for (qsizetype start = 0;;) {
      const qsizetype end = rest.indexOf(u'_', start);
      fParts.push_back(rest.mid(start, end < 0 ? rest.size() - start : end - start));
      if (end < 0) break;
      start = end + 1;
    }
  }

  int32_t Count() const { return int32_t(fParts.size()); }
  // Whether spelling aSpelling differs from the one before it.
  bool SpellsAnew(int aSpelling) const {
    return aSpelling == 0 || (aSpelling == 1 ? !fSuffixes.isEmpty() : !fScript.isEmpty());
  }
  // Part aIndex with the script and the suffixes (aSpelling 0), with the
  // script (1), or bare (2), written into aText.
  void Spell(int32_t aIndex, int aSpelling, QString& aText) const {
    aText.resize(0);
    aText.append(fParts[size_t(aIndex)]);
    if (aSpelling == 2) return;
    if (!fScript.isEmpty()) {
      aText.append(u'-');
      aText.append(fScript);
    }
    if (aSpelling == 0 && !fSuffixes.isEmpty()) {
      aText.append(u'.');
      aText.append(fSuffixes);
    }
  }

 private:
  static bool IsPlain(const QString& aName) {
    for (const QChar c : aName)
      if (c.unicode() <= 32 || c == u'"') return false;
    return true;
  }
  void Analyse(const QString& aName) {
    fComplex.emplace(aName);
    fOwnedScript = fComplex->Script();
    fOwnedSuffixes = fComplex->GetSuffixes();
    fScript = fOwnedScript;
    fSuffixes = fOwnedSuffixes;
    for (const QString& part : fComplex->Ligatures()) fParts.push_back(part);
  }

  std::vector<QStringView> fParts;
  QStringView fScript;
  QStringView fSuffixes;
  // What the views of a name analysed in full point into.
  std::optional<TComplexGlyphName> fComplex;
  QString fOwnedScript;
  QString fOwnedSuffixes;
};

}  // namespace

void TFontContainer::InitOTTypeCalc(bool aRecalcOTType) {
  if (!aRecalcOTType) return;
  BeginFastGlyphNameSearch();
  try {
    UpdateIndexes();
    // Settled glyphs; names with fewer parts settle first, so a ligature's
    // parts are classified before the ligature.
    // Only a glyph its code point leaves unsettled needs its name's parts. A
    // name without parts, script, suffixes or blanks names only itself: its
    // turn would find nothing.
    // This step reads only each glyph's own code points and name and the
    // Unicode data (through each thread's own answers), and writes only the
    // glyph's calculated class and count and its slot of the part counts:
    // the glyphs are taken on several threads. It is run twice an open.
    std::vector<int32_t> partCounts(static_cast<size_t>(Count()), 0);
    ParallelFor(Count(), kParallelGrain, [this, &partCounts](int64_t aBegin, int64_t aEnd) {
      for (int64_t i = aBegin; i < aEnd; ++i) {
        TGlyphContainer* glyph = fItems[static_cast<size_t>(i)];
        const TTypeAndCount calc = OTTypeFromDecomposition(glyph->FirstCodePoint());
        glyph->SetOTTypeCalc(calc.Type);
        glyph->SetLigaCompCountCalc(calc.Count);
        if (calc.Type != TGlyphOpenTypeType::gotUnassigned || NamesOnlyItself(glyph->Name())) continue;
        partCounts[static_cast<size_t>(i)] = TNameParts::CountOf(glyph->Name());
      }
    });
    // Before the names' parts, which may still make such a glyph a base or a
    // ligature, and whose variants then follow it; the anchor store's index
    // is built on first use, so not on the threads above.
    for (TGlyphContainer* glyph : *this)
      if (glyph->OTTypeCalc() == TGlyphOpenTypeType::gotUnassigned && UnmappedWithMarkAnchors(this, glyph))
        glyph->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
    // By part count from 1 to 255, then in glyph order; only the glyph itself
    // settles in its turn, so the order is fixed before the first turn.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < Count(); ++i) {
      const int32_t parts = partCounts[static_cast<size_t>(i)];
      if (parts >= 1 && parts <= 255) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&partCounts](int32_t a, int32_t b) {
      return partCounts[static_cast<size_t>(a)] < partCounts[static_cast<size_t>(b)];
    });
    QString candidate;
    TNameParts name;
    for (const int32_t i : order) {
      TGlyphContainer* glyph = Items(i);
      // A turn changes no name, so the parts are those the count came from.
      name.Parse(glyph->Name());
      int32_t total = 0;
      int32_t marks = 0;
      for (int32_t p = 0; p < name.Count(); ++p) {
        // The part with the suffixes, without them, and the bare part: each
        // asked only when the one before named no part. A spelling equal to
        // the one before (no suffixes, or no script) would find the same.
        for (int spelling = 0; spelling < 3; ++spelling) {
          if (!name.SpellsAnew(spelling)) continue;
          name.Spell(p, spelling, candidate);
          // The glyph's own name names no part of it; asking for another glyph
          // of that name scans the whole font, for nearly every glyph.
          if (candidate == glyph->Name()) continue;
          TGlyphContainer* part = nullptr;
          if (!GlyphByNameEx(candidate, glyph, part) || !part || part == glyph) continue;
          TGlyphOpenTypeType type = part->OTTypeUsed();
          if (type == TGlyphOpenTypeType::gotUnassigned) type = SpacingAccentOTType(part->FirstCodePoint());
          if (type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotLigature) {
            total += part->LigaCompCountUsed();
          } else if (type == TGlyphOpenTypeType::gotMark) {
            ++marks;
          } else {
            continue;
          }
          break;
        }
      }
      if (total >= 1) {
        glyph->SetOTTypeCalc(total == 1 ? TGlyphOpenTypeType::gotBase : TGlyphOpenTypeType::gotLigature);
        glyph->SetLigaCompCountCalc(total);
      } else if (marks > 0) {
        glyph->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
      }
    }
  } catch (...) {
    EndFastGlyphNameSearch();
    throw;
  }
  EndFastGlyphNameSearch();
}

}  // namespace qm
