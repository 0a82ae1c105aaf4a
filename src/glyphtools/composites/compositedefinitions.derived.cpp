// Definitions derived from the Unicode decompositions: a precomposed Latin
// or Cyrillic letter below U+2000 is its base followed by its marks, with the
// base's own decomposition unfolded first.
#include <algorithm>

#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "glyphtools/composites/compositedefinitions.h"
#include "outline/effectiveanchors.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

const TUnicodeMapping* Data(int32_t aCodePoint) {
  return UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

// Any decomposition type counts; the first code point is no blank and the
// second a combining diacritical mark.
const TUnicodeMapping* Qualifying(int32_t aCodePoint) {
  // A null result covers a missing name table, an unknown code point and a decomposition that does
  // not fit, so callers need one test.
  const TUnicodeMapping* data = Data(aCodePoint);
  if (!data || data->DecompositionType == TDecompositionType::dtNone) return nullptr;
  if (data->DecompositionMapping1 == 0x20) return nullptr;
  if (data->DecompositionMapping2 < 0x300 || data->DecompositionMapping2 > 0x36F) return nullptr;
  return data;
}

// GlyphName decides the kind of entry: when it is null the composite gets CodePoint, otherwise it
// gets the name and CodePoint is not used.
struct TFixedAddition {
  int32_t CodePoint;
  const char* GlyphName;
  int32_t Base;
  int32_t Mark;
};
constexpr TFixedAddition kSpecial[] = {
    {0x1E9A, nullptr, 0x61, 0x357},          {0xD8, nullptr, 0x4F, 0x338},
    {0xF8, nullptr, 0x6F, 0x338},            {-1, "iogonek.dotless", 0x131, 0x328},
    {-1, "ibar.dotless", 0x131, 0x335},      {-1, "itildebelow.dotless", 0x131, 0x330},
    {-1, "idotbelow.dotless", 0x131, 0x323}, {-1, "jbar.dotless", 0x237, 0x335},
};

// Suffix first, then the part before it; names without an order compare equal.
bool NameLess(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  auto split = [](const QString& aName, QString& aStem, QString& aSuffix) {
    const qsizetype dot = aName.indexOf(QLatin1Char('.'));
    aStem = Trim(dot < 0 ? aName : aName.left(dot));
    aSuffix = dot < 0 ? QString() : aName.mid(dot + 1);
  };
  QString stemA, suffixA, stemB, suffixB;
  split(a, stemA, suffixA);
  split(b, stemB, suffixB);
  // A name without a dot has an empty suffix and sorts before suffixed ones. "ibar.dotless" and
  // "jbar.dotless" share a suffix, so their stems decide.
  const int bySuffix = suffixA.compare(suffixB, Qt::CaseSensitive);
  if (bySuffix != 0) return bySuffix < 0;
  return stemA.compare(stemB, Qt::CaseSensitive) < 0;
}

}  // namespace

void TCommonComposite::AddMembersFromUnicodeMapping(int32_t aBase, int32_t aMark) {
  // The recursion puts the innermost base first and then the marks from inside out. For base 0xC2
  // and mark 0x301 it first adds 0x41 and 0x302, then 0x301, giving three members.
  if (const TUnicodeMapping* base = Qualifying(aBase)) {
    AddMembersFromUnicodeMapping(base->DecompositionMapping1, base->DecompositionMapping2);
  } else {
    const TUnicodeMapping* mark = Data(aMark);
    // Combining class 230 is a mark above, which replaces the dot of i or j: 0x69 with 0x301
    // becomes 0x131 with 0x301. A mark below, such as 0x323, leaves 0x69 as it is. Just the
    // innermost mark is tested, since outer marks are appended after the base is already stored.
    if (mark && mark->CanonicalCombiningClass == 230) {
      if (aBase == 0x69 || aBase == 0x456) aBase = 0x131;
      else if (aBase == 0x6A) aBase = 0x237;
    }
    // This must follow the dotless replacement, because the mark is adjusted for the base that is
    // really stored.
    aMark = AdjustMarkForBase(aBase, aMark);
    auto member = std::make_unique<TCommonCompositeMember>();
    member->AddGlyphMapping(aBase);
    Add(std::move(member));
  }
  auto member = std::make_unique<TCommonCompositeMember>();
  member->AddGlyphMapping(aMark);
  Add(std::move(member));
}

TCommonComposite* TCommonCompositesInstance::AddDerivedComposite(int32_t aCodePoint, int32_t aBase, int32_t aMark) {
  // No check is made for an existing definition of aCodePoint; lookups return the newest one.
  auto composite = std::make_unique<TCommonComposite>(this);
  composite->CodePoint = aCodePoint;
  composite->AddMembersFromUnicodeMapping(aBase, aMark);
  return Add(std::move(composite));
}

TCommonComposite* TCommonCompositesInstance::AddNamedDerivedComposite(const QString& aGlyphName, int32_t aBase,
                                                                      int32_t aMark) {
  auto composite = std::make_unique<TCommonComposite>(this);
  composite->GlyphName = aGlyphName;
  composite->AddMembersFromUnicodeMapping(aBase, aMark);
  return Add(std::move(composite));
}

void TCommonCompositesInstance::DeriveFromUnicode() {
  // Earlier contents go even when there is no name table, so special additions have to come after
  // this call, and pointers from earlier calls no longer hold.
  Clear();
  if (!UnicodeNames) return;
  const TOpenTypeScriptTag latin = ScriptTag("latn"), cyrillic = ScriptTag("cyrl");
  for (int i = 0; i < UnicodeNames->Count(); ++i) {
    const TUnicodeMapping& data = UnicodeNames->Items(i);
    if (data.UnicodeValue >= 0x2000) continue;
    if (!Qualifying(data.UnicodeValue)) continue;
    auto composite = std::make_unique<TCommonComposite>(this);
    composite->CodePoint = data.UnicodeValue;
    composite->AddMembersFromUnicodeMapping(data.DecompositionMapping1, data.DecompositionMapping2);
    // The script is that of the innermost base, not of the precomposed character. Get(0) cannot
    // fail here, because unfolding adds at least a base and a mark.
    const TOpenTypeScriptTag script =
        UnicodeScripts ? UnicodeScripts->GetScript(composite->Get(0)->FirstCodePoint()) : ScriptNone;
    if (script == latin || script == cyrillic) Add(std::move(composite));
  }
}

void TCommonCompositesInstance::AddSpecialComposites() {
  for (const TFixedAddition& a : kSpecial) {
    if (a.GlyphName) AddNamedDerivedComposite(QLatin1String(a.GlyphName), a.Base, a.Mark);
    else AddDerivedComposite(a.CodePoint, a.Base, a.Mark);
  }
}

void TCommonCompositesInstance::SortComposites() {
  // Definitions with a code point come first in ascending order, then the named ones. The sort has
  // to be stable: lookups return the last of several equal entries, so their order of addition
  // must survive.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    const bool codeA = a->CodePoint >= 0, codeB = b->CodePoint >= 0;
    if (codeA && codeB) return a->CodePoint < b->CodePoint;
    if (codeA != codeB) return codeA;
    return NameLess(a->GlyphName, b->GlyphName);
  });
}

}  // namespace qm
