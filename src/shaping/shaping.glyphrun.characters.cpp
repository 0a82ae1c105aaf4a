// The character steps of a segment before its lookups: mirrored characters
// in right-to-left text, canonical normalization on the plain path and the
// normalizer on the plan path, and the class checks against the characters.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.charactermapedits.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/unicodeunit4ic.h"
#include "fontdata/utils.codepointanswers.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.busyflag.h"
#include "foundation/utils.format.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.invalidmarks.h"
#include "shaping/shaping.normalizer.ucd.h"
#include "shaping/shaping.smartchar.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// What a call keeps on its thread from one call to the next (lists whose
// room stays); a call made while the kept one is in use, as when a layer
// made on first use shapes, takes one of its own.
template <class T>
class TKeptOnThread {
 public:
  TKeptOnThread() : fUse(Slot().InUse) {
    if (fUse.Holds()) {
      fValue = &Slot().Value;
    } else {
      fOwn = std::make_unique<T>();
      fValue = fOwn.get();
    }
  }
  TKeptOnThread(const TKeptOnThread&) = delete;
  TKeptOnThread& operator=(const TKeptOnThread&) = delete;
  T* operator->() const { return fValue; }
  T& operator*() const { return *fValue; }

 private:
  struct TSlot {
    T Value;
    bool InUse = false;
  };
  static TSlot& Slot() {
    static thread_local TSlot tSlot;
    return tSlot;
  }
  TBusyFlagUse fUse;
  std::unique_ptr<T> fOwn;
  T* fValue = nullptr;
};

QString NameOrNullText(const TGlyphCore* aGlyph) {
  return aGlyph ? aGlyph->Name() : QStringLiteral("(NULL)");
}

void AppendDecomposition(int32_t aCodePoint, std::vector<int32_t>& aList) {
  int32_t a = 0, b = 0;
  if (!DecomposeCanonical(aCodePoint, a, b)) {
    aList.push_back(aCodePoint);
    return;
  }
  AppendDecomposition(a, aList);
  if (b) aList.push_back(b);
}

// Whether a record is the font's first glyph standing in for a character
// the font lacks: it takes no lookups, but it is still the character's place
// (a base for the marks after it, a letter that may compose with them).
bool IsMissingCharacter(const TScriptSegment& aSegment, const TGlyphPositioning* aRecord) {
  const IShapingFont* font = aSegment.Font();
  return !aRecord->IncludeGSUB && aRecord->fOriginalCodepoint >= 1 && aRecord->fUnicodeMapping &&
         !aRecord->IsNewLine() && !aRecord->fIsCurrent && font && font->IsFirstGlyph(aRecord->fGlyph);
}

}  // namespace

// ---- the normalizer's view of the document

// The character map's answers for the last font this thread shaped with,
// by code point: a segment asks for each character several times (which
// records stand for their characters, the normalizer, the vowel sequences)
// and the next line asks for the same characters again. An edit of any
// character map, another font or another symbol flag drops them all.
class TScriptSegmentNormalizeFont::TCmapCache : public TCodePointAnswers<TGlyphCore*> {
 public:
  static TCodePointTableKey KeyOf(const IShapingFont* aFont) {
    return {aFont, nullptr, size_t(aFont->ShapingIsSymbol()), CharacterMapEditCount()};
  }
};

TGlyphCore* TScriptSegmentNormalizeFont::CmapGlyph(int32_t aCodePoint) const {
  if (!fFont) return nullptr;
  constinit static thread_local TCmapCache tCmapCache;
  if (!fCmapCache) fCmapCache = &tCmapCache;
  TCmapCache& cache = *fCmapCache;
  if (TGlyphCore* const* kept = cache.Find(TCmapCache::KeyOf(fFont), uint32_t(aCodePoint))) return *kept;
  TGlyphCore* glyph = nullptr;
  int32_t mapped = aCodePoint;
  if (fFont->ShapingIsSymbol() && mapped < 0xF000) mapped = UnicodeToCharCode(mapped);
  if (mapped <= 0 || !fFont->ShapingDocument()->GlyphByCodepoint(mapped, glyph)) glyph = nullptr;
  // The key taken after the lookup: a map that sorts itself during a lookup
  // moves the edit count.
  cache.Store(TCmapCache::KeyOf(fFont), uint32_t(aCodePoint), glyph);
  return glyph;
}

// A glyph of the document is numbered by its place (after the renumbering a
// lookup may leave pending); any other by order of first use after them.
int32_t TScriptSegmentNormalizeFont::GlyphNumber(TGlyphCore* aGlyph) {
  if (!aGlyph) return 0;
  if (!fIndexesCurrent) {
    fFont->ShapingUpdateIndexes();
    fIndexesCurrent = true;
  }
  const TFontCore* document = fFont->ShapingDocument();
  const int32_t index = aGlyph->GlyphIndex();
  if (index >= 0 && index < document->Count() && document->Items(index) == aGlyph) return index + 1;
  const auto it = fNumbers.find(aGlyph);
  if (it != fNumbers.end()) return it->second;
  fGlyphs.push_back(aGlyph);
  const int32_t number = document->Count() + int32_t(fGlyphs.size());
  fNumbers.emplace(aGlyph, number);
  return number;
}

bool TScriptSegmentNormalizeFont::NominalGlyph(int32_t aCodePoint, int32_t& aGlyph) {
  const uint32_t slot = uint32_t(aCodePoint) % kNominals;
  TNominal& kept = fNominals[slot];
  if ((fNominalsHeld >> slot & 1) && kept.CodePoint == aCodePoint) {
    aGlyph = kept.Number;
  } else {
    aGlyph = GlyphNumber(CmapGlyph(aCodePoint));
    kept = TNominal{aCodePoint, aGlyph};
    fNominalsHeld |= uint64_t(1) << slot;
  }
  return aGlyph != 0;
}

bool TScriptSegmentNormalizeFont::VariationGlyph(int32_t aCodePoint, int32_t aSelector, int32_t& aGlyph) {
  aGlyph = 0;
  if (!fFont) return false;
  aGlyph = GlyphNumber(fFont->ShapingVariationGlyph(aCodePoint, aSelector));
  return aGlyph != 0;
}

TGlyphCore* TScriptSegmentNormalizeFont::Glyph(int32_t aNumber) const {
  const int32_t count = fFont ? fFont->ShapingDocument()->Count() : 0;
  if (aNumber >= 1 && aNumber <= count) return fFont->ShapingDocument()->Items(aNumber - 1);
  if (aNumber > count && aNumber - count <= int32_t(fGlyphs.size())) return fGlyphs[size_t(aNumber - count - 1)];
  return fFont ? fFont->FirstGlyph() : nullptr;
}

bool TScriptSegmentNormalizeFont::StandsForCharacter(const TGlyphPositioning* aGlyphPositioning) const {
  const TGlyphPositioning* p = aGlyphPositioning;
  if (p->fOriginalCodepoint < 1 || p->IsNewLine() || p->fIsCurrent) return false;
  TGlyphCore* mapped = CmapGlyph(p->fOriginalCodepoint);
  if (p->IncludeGSUB) return mapped == p->fGlyph;
  return !mapped && fFont && fFont->IsFirstGlyph(p->fGlyph);
}

// ---- the steps

void TScriptSegment::ScriptShapeOpenType() {
  MirrorCharacters();
  // A space the font lacks is drawn with its space glyph and a no-break
  // hyphen with its hyphen, as the normalizer of the plan path does.
  if (IShapingFont* font = Font())
    for (int32_t i = 0; i < Count(); ++i) {
      TGlyphPositioning* p = fItems[size_t(i)].get();
      if (!IsMissingCharacter(*this, p)) continue;
      const int32_t u = p->fOriginalCodepoint;
      const bool space = IsUnicodeSpaceSeparator(u) && SpaceFallbackType(u) != TShaperSpaceType::sstNotSpace;
      if (!space && u != 0x2011) continue;
      TGlyphCore* glyph = nullptr;
      if (!font->ShapingDocument()->GlyphByCodepoint(space ? 0x20 : 0x2010, glyph) || !glyph) continue;
      p->SetGlyph(glyph);
      p->IncludeGSUB = true;
      if (space) p->fShaperState.SpaceFallback = SpaceFallbackType(u);
      GlyphsChangedFrom(i);
    }
  CheckCombiningMarks();
  NormalizeCanonical();
}

void TScriptSegment::ScriptShapeShaper(TShaperNormalization aNormalization) {
  MirrorCharacters();
  CheckCombiningMarks();
  NormalizeRuns(aNormalization);
}

bool TScriptSegment::IsBaseCharAt(int32_t aIndex) const {
  return ValidIndex(aIndex) && TakesPart(aIndex) &&
         fItems[size_t(aIndex)]->fUnicodeMapping->GeneralCategory != TGeneralCategory::gcNonspacingMark;
}

bool TScriptSegment::IsMarkCharAt(int32_t aIndex) const {
  return ValidIndex(aIndex) && TakesPart(aIndex) &&
         fItems[size_t(aIndex)]->fUnicodeMapping->GeneralCategory == TGeneralCategory::gcNonspacingMark;
}

void TScriptSegment::CheckCombiningMarks() {
  if (fRoot && fRoot->AllInstances()) return;
  DecomposeAm();
  // The script's checker, kept by the thread from segment to segment (each
  // check starts with Reset); a check made while dotted circles go in (a
  // layer made on first use may shape) makes its own.
  struct TKeptChecker {
    TOpenTypeScriptTag Script = ScriptNone;
    std::unique_ptr<TAbstractInvalidCombiningMarks> Checker;
    bool InUse = false;
  };
  static thread_local TKeptChecker tKept;
  std::unique_ptr<TAbstractInvalidCombiningMarks> own;
  TAbstractInvalidCombiningMarks* checker = nullptr;
  if (!tKept.InUse && tKept.Checker && tKept.Script == fScript) {
    checker = tKept.Checker.get();
  } else {
    own = InvalidCombiningMarksFor(fScript);
    if (!own) return;
    if (!tKept.InUse) {
      tKept.Checker = std::move(own);
      tKept.Script = fScript;
      checker = tKept.Checker.get();
    } else {
      checker = own.get();
    }
  }
  bool ownBusy = false;
  TBusyFlagUse use(checker == tKept.Checker.get() ? tKept.InUse : ownBusy);
  checker->Reset();
  bool hasBase = false;
  bool counted = false;  // marks counted since the last reset
  for (int32_t i = 0; i < Count(); ++i) {
    const TGlyphPositioning* p = fItems[size_t(i)].get();
    if (!TakesPart(i) && !IsMissingCharacter(*this, p)) continue;
    if (p->fUnicodeMapping->GeneralCategory != TGeneralCategory::gcNonspacingMark) {
      if (counted) checker->Reset();
      counted = false;
      hasBase = true;
      continue;
    }
    bool invalid = !hasBase;
    if (hasBase) {
      checker->AddMark(p->fOriginalCodepoint);
      counted = true;
      invalid = !checker->IsValid();
    }
    if (!invalid) continue;
    if (!InsertDottedCircle(i)) continue;
    if (fDebugData)
      fDebugData->StoreInvalidCombiningMarks(
          Format(QStringLiteral("Inserted dotted circle at index %d because of invalid combining marks"), {i}));
    ++i;  // past the mark
  }
}

void TScriptSegment::DecomposeAm() {
  IShapingFont* font = Font();
  if (!font) return;
  const bool lao = fScript == ScriptTag("lao ");
  if (!lao && fScript != ScriptTag("thai")) return;
  TGlyphCore *nigghahit = nullptr, *aa = nullptr;
  if (!font->ShapingDocument()->GlyphByCodepoint(lao ? 0x0ECD : 0x0E4D, nigghahit) || !nigghahit) return;
  if (!font->ShapingDocument()->GlyphByCodepoint(lao ? 0x0EB2 : 0x0E32, aa) || !aa) return;
  const int32_t am = lao ? 0x0EB3 : 0x0E33;
  auto make = [&](TGlyphCore* aGlyph, int32_t aCodepoint, const TGlyphPositioning* aOld) {
    auto record = std::make_unique<TGlyphPositioning>(this, aGlyph, aOld->fSmartChar, aCodepoint);
    record->fBidiClass = aOld->fBidiClass;
    Adopt(record.get());
    return record;
  };
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!TakesPart(i) || fItems[size_t(i)]->fOriginalCodepoint != am) continue;
    if (lao && !(IsBaseCharAt(i - 2) && IsMarkCharAt(i - 1))) continue;
    std::unique_ptr<TGlyphPositioning> old = Extract(i);
    GlyphsChangedFrom(i - 1);
    if (lao) {
      if (fDebugData)
        fDebugData->StoreRootPlain(Format(
            QStringLiteral("Analyze characters; index %d : vowelsignam-lao -> niggahitacomb-lao and vowelsignaa-lao"), {i}));
      fItems.insert(fItems.begin() + i, make(aa, 0x0EB2, old.get()));
      fItems.insert(fItems.begin() + i - 1, make(nigghahit, 0x0ECD, old.get()));
      if (old->fSmartChar) old->fSmartChar->SetDestination(fItems[size_t(i - 1)].get());
    } else {
      if (fDebugData)
        fDebugData->StoreRootPlain(Format(
            QStringLiteral("Analyze characters; index %d :saraam-thai -> nikhahitcomb-thai and saraaa-thai"), {i}));
      fItems.insert(fItems.begin() + i, make(aa, 0x0E32, old.get()));
      fItems.insert(fItems.begin() + i, make(nigghahit, 0x0E4D, old.get()));
      if (old->fSmartChar) old->fSmartChar->SetDestination(fItems[size_t(i)].get());
    }
  }
}

bool TScriptSegment::TakesPart(int32_t aIndex) const {
  const TGlyphPositioning* p = fItems[size_t(aIndex)].get();
  return p->IncludeGSUB && p->fUnicodeMapping;
}

void TScriptSegment::MirrorCharacters() {
  IShapingFont* font = Font();
  if (LTR() || !font || !UnicodeOMPL) return;
  const TUnicodeOMPL& pairs = *UnicodeOMPL;
  for (int32_t i = 0; i < Count(); ++i) {
    TGlyphPositioning* p = fItems[size_t(i)].get();
    uint32_t mirror = 0;
    if (!p->IncludeGSUB || p->fOriginalCodepoint < 0 || !pairs.MayExist(uint32_t(p->fOriginalCodepoint)) ||
        !pairs.Exists(uint32_t(p->fOriginalCodepoint), mirror))
      continue;
    TGlyphCore* glyph = nullptr;
    if (!font->ShapingDocument()->GlyphByCodepoint(int64_t(mirror), glyph) || !glyph) {
      // Better the unmirrored character than the first glyph.
      if (fDebugData)
        fDebugData->StoreCharacterLevelMirroring(
            Format(QStringLiteral("Index: %d - %s: no glyph for %s"),
                   {i, NameOrNullText(p->fGlyph), DefaultGlyphNameOfCodepoint(int32_t(mirror))}));
      continue;
    }
    if (fDebugData)
      fDebugData->StoreCharacterLevelMirroring(
          Format(QStringLiteral("Index: %d - %s -> %s"), {i, NameOrNullText(p->fGlyph), NameOrNullText(glyph)}));
    p->SetGlyph(glyph);
    GlyphsChangedFrom(i);
  }
}

void TScriptSegment::NormalizeCanonical() {
  IShapingFont* font = Font();
  if (!font || fScript == ScriptTag("hebr")) return;
  // The class of a record, -1 where it takes no part; a letter the font
  // lacks takes part, as it may compose with its marks into one it has.
  auto classOf = [this](const TGlyphPositioning* aRecord) {
    return (aRecord->IncludeGSUB && aRecord->fUnicodeMapping) || IsMissingCharacter(*this, aRecord)
               ? CanonicalCombiningClass(aRecord->fOriginalCodepoint)
               : -1;
  };
  // A cluster's lists, kept by the thread so a cluster allocates nothing
  // until it composes; a call made while records are made (a layer made on
  // first use may shape) takes its own.
  struct TLists {
    std::vector<int32_t> Codes;
    TStableIntegerList Marks;
  };
  TKeptOnThread<TLists> lists;
  // A cluster starts at a record of class 0 that takes part, with marks of
  // a class above 0 after it: most records are none, and are passed over
  // with one question each.
  int32_t previous = -1;  // the class of the record before the one at `at`
  for (int32_t at = 0; at < Count(); ++at) {
    const int32_t current = classOf(fItems[size_t(at)].get());
    if (!(previous == 0 && current >= 1)) {
      previous = current;
      continue;
    }
    const int32_t i = at - 1;
    const int32_t first = fItems[size_t(i)]->fOriginalCodepoint;
    int32_t n = 2;
    int32_t next = -1;
    while (i + n < Count() && (next = classOf(fItems[size_t(i + n)].get())) >= 1) ++n;
    // Left as they are, the search goes on after the marks, with the
    // record there as the one before.
    at = i + n;
    previous = i + n < Count() ? next : -1;
    std::vector<int32_t>& list = lists->Codes;
    list.clear();
    AppendDecomposition(first, list);
    for (int32_t k = 1; k < n; ++k) list.push_back(fItems[size_t(i + k)]->fOriginalCodepoint);
    // Stable by class; a cluster is mostly a few marks, sorted in place.
    if (list.size() <= 16) {
      for (size_t k = 1; k < list.size(); ++k) {
        const int32_t moving = list[k];
        const int32_t movingClass = CanonicalCombiningClass(moving);
        size_t j = k;
        for (; j > 0 && CanonicalCombiningClass(list[j - 1]) > movingClass; --j) list[j] = list[j - 1];
        list[j] = moving;
      }
    } else {
      std::stable_sort(list.begin(), list.end(), [](int32_t a, int32_t b) {
        return CanonicalCombiningClass(a) < CanonicalCombiningClass(b);
      });
    }
    if (fScript == ScriptTag("arab")) {
      // Shadda first, then the leading modifier marks above and below.
      TStableIntegerList& marks = lists->Marks;
      marks.clear();
      for (size_t k = 0; k < list.size(); ++k) marks.push_back(TStableInteger::Create(list[k], int32_t(k)));
      ReorderArabicMarks(marks);
      for (size_t k = 0; k < list.size(); ++k) list[k] = marks[k].Value;
    }
    bool composed = false;
    int32_t ab = 0;
    while (list.size() >= 2 && ComposeCanonical(list[0], list[1], ab)) {
      list[0] = ab;
      list.erase(list.begin() + 1);
      composed = true;
    }
    if (!composed) continue;
    std::vector<TGlyphCore*> glyphs;
    for (int32_t cp : list) {
      TGlyphCore* g = nullptr;
      if (!font->ShapingDocument()->GlyphByCodepoint(cp, g) || !g) break;
      glyphs.push_back(g);
    }
    if (glyphs.size() != list.size()) continue;
    bool changed = int32_t(glyphs.size()) != n;
    for (size_t k = 0; !changed && k < glyphs.size(); ++k) changed = glyphs[k] != fItems[size_t(i) + k]->fGlyph;
    if (!changed) continue;
    QString oldNames;
    if (fDebugData)
      for (int32_t k = 0; k < n; ++k) oldNames += QStringLiteral(" ") + fItems[size_t(i + k)]->GlyphName();
    // The new glyphs take over the cluster's smart character.
    TSmartChar* smart = fItems[size_t(i)]->fSmartChar;
    std::vector<TSmartChar*> others;
    for (int32_t k = 0; k < n; ++k) others.push_back(fItems[size_t(i + k)]->fSmartChar);
    const TBidiClass bidi = fItems[size_t(i)]->fBidiClass;
    GlyphsChangedFrom(i);
    fItems.erase(fItems.begin() + i, fItems.begin() + i + n);
    JoiningChanged();
    QString newNames;
    for (size_t k = 0; k < glyphs.size(); ++k) {
      auto record = std::make_unique<TGlyphPositioning>(this, glyphs[k], smart, list[k]);
      TGlyphPositioning* p = Adopt(record.get());
      p->fBidiClass = bidi;
      fItems.insert(fItems.begin() + i + int32_t(k), std::move(record));
      if (fDebugData) newNames += QStringLiteral(" ") + p->GlyphName();
    }
    for (TSmartChar* s : others)
      if (s) s->SetDestination(fItems[size_t(i)].get());
    if (fDebugData) fDebugData->StoreNormalization(Format(QStringLiteral("Index %d : %s -> %s"), {i, oldNames, newNames}));
    // The search goes on from the new record after the cluster's first.
    at = i + 1;
    previous = at < Count() ? classOf(fItems[size_t(at)].get()) : -1;
  }
}

void TScriptSegment::NormalizeRuns(TShaperNormalization aNormalization) {
  IShapingFont* font = Font();
  if (!font || !font->FirstGlyph() || (fRoot && fRoot->AllInstances())) return;
  TScriptSegmentNormalizeFont adapter(font);
  int32_t i = 0;
  while (i < Count()) {
    if (!adapter.StandsForCharacter(fItems[size_t(i)].get())) {
      ++i;
      continue;
    }
    int32_t end = i + 1;
    while (end < Count() && adapter.StandsForCharacter(fItems[size_t(end)].get())) ++end;
    i = NormalizeGlyphRange(i, end, aNormalization, adapter);
  }
}

int32_t TScriptSegment::NormalizeGlyphRange(int32_t aStart, int32_t aEnd, TShaperNormalization aNormalization,
                                            TScriptSegmentNormalizeFont& aFont) {
  // The code points and the answer in lists the thread keeps, so a run
  // after run allocates nothing for them; a range normalized while another
  // is (through the font) takes its own.
  struct TLists {
    std::vector<int32_t> Codes;
    TShaperNormalizeResult Result;
  };
  TKeptOnThread<TLists> lists;
  std::vector<int32_t>& codes = lists->Codes;
  codes.clear();
  for (int32_t k = aStart; k < aEnd; ++k) codes.push_back(fItems[size_t(k)]->fOriginalCodepoint);
  NormalizeCodePoints(aNormalization, codes, aFont, lists->Result);
  const TShaperNormalizeResult& result = lists->Result;

  // Each character kept as it was, in its place: the records stay, with
  // only what the normalizer tells of them, as the general case below
  // would leave them.
  bool kept = result.Chars.size() == codes.size();
  for (size_t k = 0; kept && k < codes.size(); ++k) {
    const TShaperNormalizedChar& c = result.Chars[k];
    const TGlyphPositioning* source = fItems[size_t(aStart) + k].get();
    kept = c.Source == int32_t(k) && source->fOriginalCodepoint == c.CodePoint &&
           source->fGlyph == aFont.Glyph(c.Glyph);
  }
  if (kept) {
    for (size_t k = 0; k < codes.size(); ++k) {
      const TShaperNormalizedChar& c = result.Chars[k];
      TGlyphPositioning* p = fItems[size_t(aStart) + k].get();
      if (c.VariationSelector) p->fShaperState.UnicodeProps.Include(TShaperUnicodeProp::supVariationSelector);
      p->fShaperState.SpaceFallback = c.SpaceFallback;
      if (p->IsHidden() && !c.Hidden) p->Unhide();
    }
    for (size_t k = 0; k < codes.size(); ++k) {
      TGlyphPositioning* source = fItems[size_t(aStart) + k].get();
      if (!source->fSmartChar) continue;
      const int32_t d = result.Destinations[k];
      source->fSmartChar->SetDestination(d >= 0 ? fItems[size_t(aStart + d)].get() : nullptr);
    }
    return aEnd;
  }

  std::vector<bool> reused(codes.size(), false);
  std::vector<TGlyphPositioning*> built;  // in output order; reused ones point into fItems
  std::vector<std::unique_ptr<TGlyphPositioning>> created;
  for (const TShaperNormalizedChar& c : result.Chars) {
    TGlyphPositioning* source = fItems[size_t(aStart + c.Source)].get();
    TGlyphCore* glyph = aFont.Glyph(c.Glyph);
    TGlyphPositioning* p = nullptr;
    if (!reused[size_t(c.Source)] && source->fOriginalCodepoint == c.CodePoint && source->fGlyph == glyph) {
      reused[size_t(c.Source)] = true;
      p = source;
    } else {
      created.push_back(std::make_unique<TGlyphPositioning>(this, glyph, source->fSmartChar, c.CodePoint));
      p = Adopt(created.back().get());
      p->IncludeGSUB = c.Glyph != 0;
      p->fBidiClass = source->fBidiClass;
      p->fActions.AddList(source->fActions);
    }
    if (c.VariationSelector) p->fShaperState.UnicodeProps.Include(TShaperUnicodeProp::supVariationSelector);
    p->fShaperState.SpaceFallback = c.SpaceFallback;
    if (p->IsHidden() && !c.Hidden) p->Unhide();
    built.push_back(p);
  }
  // Smart characters point at what their glyph became (the records above
  // pointed them at themselves while they were made).
  for (size_t k = 0; k < codes.size(); ++k) {
    TGlyphPositioning* source = fItems[size_t(aStart) + k].get();
    if (!source->fSmartChar) continue;
    const int32_t d = result.Destinations[k];
    source->fSmartChar->SetDestination(d >= 0 ? built[size_t(d)] : nullptr);
  }
  bool changed = built.size() != codes.size();
  for (size_t k = 0; !changed && k < built.size(); ++k) changed = built[k] != fItems[size_t(aStart) + k].get();
  if (!changed) return aEnd;

  if (fDebugData) {
    size_t out = 0;
    size_t k = 0;
    while (k < codes.size()) {
      size_t clusterEnd = k + 1;
      while (clusterEnd < codes.size() && IsUnicodeMark(codes[clusterEnd])) ++clusterEnd;
      QStringList in, outNames;
      for (size_t m = k; m < clusterEnd; ++m) in << fItems[size_t(aStart) + m]->GlyphName();
      const size_t firstOut = out;
      while (out < built.size() && size_t(result.Chars[out].Source) < clusterEnd) outNames << built[out++]->GlyphName();
      const QString a = in.join(QLatin1Char(' ')), b = outNames.join(QLatin1Char(' '));
      if (a != b)
        fDebugData->StoreNormalization(
            Format(QStringLiteral("Index %d : %s -> %s"), {aStart + int32_t(firstOut), a, b}));
      k = clusterEnd;
    }
  }
  // Swap the range: reused records move, the others are freed here.
  std::vector<std::unique_ptr<TGlyphPositioning>> old;
  for (int32_t k = aStart; k < aEnd; ++k) old.push_back(std::move(fItems[size_t(k)]));
  std::vector<std::unique_ptr<TGlyphPositioning>> replacement;
  size_t next = 0;
  for (TGlyphPositioning* p : built) {
    auto it = std::find_if(old.begin(), old.end(), [p](const std::unique_ptr<TGlyphPositioning>& o) { return o.get() == p; });
    if (it != old.end())
      replacement.push_back(std::move(*it));
    else
      replacement.push_back(std::move(created[next++]));
  }
  GlyphsChangedFrom(aStart);
  fItems.erase(fItems.begin() + aStart, fItems.begin() + aEnd);
  fItems.insert(fItems.begin() + aStart, std::make_move_iterator(replacement.begin()),
                std::make_move_iterator(replacement.end()));
  JoiningChanged();  // reused records may have moved
  return aStart + int32_t(built.size());
}

void TGlyphPositioning::CursForceBaseline() {
  int32_t sum = 0;
  TGlyphPositioning* g = this;
  // A chain never loops back on itself; the bound keeps a damaged one finite.
  for (int guard = 0; g->fConnectGlyphCursPrev && guard < 1 << 20; ++guard) {
    sum += g->fYPlacement;
    g = g->fConnectGlyphCursPrev;
  }
  // The chain hangs from its last glyph, which stays where it was placed.
  g->fYPlacement = fCursiveOwnY - sum;
}

void TScriptSegment::AlignCursive() {
  for (auto& item : fItems) {
    TGlyphPositioning* first = item.get();
    if (first->fConnectGlyphCursPrev || !first->NeedsCursAlignment) continue;
    TGlyphPositioning* chosen = nullptr;
    int guard = 0;
    for (TGlyphPositioning* g = first->fConnectGlyphCursNext; g && g != first && guard < 1 << 20;
         g = g->fConnectGlyphCursNext, ++guard)
      if (g->fCursiveAdjust) chosen = g;
    if (chosen) chosen->CursForceBaseline();
  }
  for (auto& item : fItems) item->NeedsCursAlignment = false;
}

namespace {

// The glyphs a pass has met, by address, in a per-thread table with open
// addressing: one pass per traced segment, so the table is reused.
class TSeenGlyphs {
 public:
  void Reset(size_t aCount) {
    size_t size = 16;
    while (size < 2 * aCount) size *= 2;
    fSlots.assign(size, nullptr);
    fShift = unsigned(64 - std::countr_zero(size));
  }
  // True the first time a glyph is given.
  bool Insert(const TGlyphCore* aGlyph) {
    const size_t mask = fSlots.size() - 1;
    for (size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(aGlyph)) * 0x9E3779B97F4A7C15ull) >> fShift);;
         i = (i + 1) & mask) {
      if (fSlots[i] == aGlyph) return false;
      if (!fSlots[i]) {
        fSlots[i] = aGlyph;
        return true;
      }
    }
  }

 private:
  std::vector<const TGlyphCore*> fSlots;
  unsigned fShift = 60;
};

thread_local TSeenGlyphs tSeenGlyphs;

// The glyphs found to give no class warning, by number, each with the facts
// stamp of the pass that found it and its address: what the verdict rests
// on (the glyph's character and class, its advance at the layer, the
// Unicode tables) stands while the stamp does, so the next line's passes
// look at such a glyph no more. Numbers past the bound are looked at.
struct TCleanGlyph {
  uint64_t Stamp = 0;
  const TGlyphCore* Glyph = nullptr;
};
constexpr uint32_t kCleanGlyphNumbers = uint32_t(1) << 17;
thread_local std::vector<TCleanGlyph> tCleanGlyphs;

// Makes room for aNumber (below the bound).
void GrowCleanGlyphs(uint32_t aNumber) {
  std::vector<TCleanGlyph>& clean = tCleanGlyphs;
  clean.resize(std::min<size_t>(kCleanGlyphNumbers, std::max<size_t>(1024, aNumber + 1 + clean.size() / 2)));
}

}  // namespace

void TScriptSegment::ValidateGlyphType() {
  if (!fDebugData || !UnicodeNames) return;
  // A pass nested in this one (a layer made on first use may shape) takes a
  // table of its own.
  static thread_local bool tInUse = false;
  TBusyFlagUse use(tInUse);
  TSeenGlyphs own;
  TSeenGlyphs& seen = use.Holds() ? tSeenGlyphs : own;
  // Made when the first glyph not known to be clean comes.
  bool seenReset = false;
  // Outside a pass (no stamp) every glyph is looked at.
  const uint64_t stamp = fFactsStamp;
  TCleanGlyph* table = tCleanGlyphs.data();
  uint32_t tableSize = uint32_t(tCleanGlyphs.size());
  for (const auto& item : fItems) {
    TGlyphCore* glyph = item->fGlyph;
    if (!glyph) continue;
    const uint32_t number = item->fGlyphNumber;
    TCleanGlyph* clean = nullptr;
    if (stamp != 0 && number < kCleanGlyphNumbers) {
      if (number >= tableSize) {
        GrowCleanGlyphs(number);
        table = tCleanGlyphs.data();
        tableSize = uint32_t(tCleanGlyphs.size());
      }
      clean = &table[number];
      if (clean->Stamp == stamp && clean->Glyph == glyph) continue;
    }
    if (!seenReset) {
      seen.Reset(fItems.size());  // at most half full
      seenReset = true;
    }
    if (!seen.Insert(glyph)) continue;
    bool warned = false;
    const int32_t cp = glyph->FirstCodePoint();
    const TUnicodeMapping* m = cp > 0 ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
    if (m) {
      const bool nonspacing = m->GeneralCategory == TGeneralCategory::gcNonspacingMark;
      switch (glyph->OTTypeUsed()) {
        case TGlyphOpenTypeType::gotBase:
          if (nonspacing) {
            fDebugData->StoreWarning(
                Format(QStringLiteral("Character %s is known as a nonspacing mark, but is defined as base."),
                       {glyph->Name()}));
            warned = true;
          }
          break;
        case TGlyphOpenTypeType::gotLigature:
          if (nonspacing) {
            fDebugData->StoreWarning(
                Format(QStringLiteral("Character %s is known as a nonspacing mark, but is defined as ligature."),
                       {glyph->Name()}));
            warned = true;
          }
          break;
        case TGlyphOpenTypeType::gotMark: {
          if (glyph->Layers().Count() == 0) break;
          std::unique_ptr<TLayerInstance> instance =
              glyph->Layers().InstanceNeededEx(fLayerInstance->Layer());
          const int32_t width = instance ? instance->Layer().Metrics().IntValueAW() : 0;
          if (width != 0) {
            fDebugData->StoreWarning(
                Format(QStringLiteral("Glyph %s is marked as nonspacing mark, but has a non-zero advance width: %d."),
                       {glyph->Name(), width}));
            warned = true;
          }
          break;
        }
        default:
          break;
      }
    }
    if (clean && !warned) *clean = TCleanGlyph{stamp, glyph};
  }
}

}  // namespace qm
