/*
 * Puts language systems in a fixed order by script and language tag, and keeps lists of lookups
 * without adding one twice. Sorting reads each language's tags through its parent list and script,
 * then compares them script first. The lookup lists hold plain pointers, compare them by address
 * and keep the order of insertion.
 */
#include "layout/featureset.selection.h"

#include <algorithm>

#include "foundation/utils.exceptions.h"
#include "layout/featureset.scripts.h"

namespace qm {

namespace {

// DFLT, then latn, then the rest: latn precedes arab here, though its bytes are greater.
int ScriptRank(const std::array<uint8_t, 4>& aTag) {
  static constexpr std::array<uint8_t, 4> kDflt{'D', 'F', 'L', 'T'};
  static constexpr std::array<uint8_t, 4> kLatn{'l', 'a', 't', 'n'};
  if (aTag == kDflt) return 0;
  if (aTag == kLatn) return 1;
  return 2;
}

int CompareTags(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b) {
  for (size_t i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

}  // namespace

int CompareFeaLanguageSystems(const TLanguageSystemTags& a, const TLanguageSystemTags& b) {
  if (a.Script != b.Script) {
    const int ra = ScriptRank(a.Script);
    const int rb = ScriptRank(b.Script);
    // Two scripts of rank 2 tie here, so arab and cyrl are decided by their bytes.
    if (ra != rb) return ra < rb ? -1 : 1;
    return CompareTags(a.Script, b.Script);
  }
  return CompareTags(a.Language, b.Language);
}

TLanguageSystemTags LanguageSystemTagsOf(const TOpenTypeFeatureLanguage* aLanguage) {
  TLanguageSystemTags tags;
  const TOpenTypeFeatureScript* script = aLanguage->Parent() ? aLanguage->Parent()->Parent() : nullptr;
  for (int i = 0; i < 4; ++i) {
    // Without a parent script the tag is four zeros, which sorts after latn but before other
    // scripts.
    tags.Script[size_t(i)] = script ? uint8_t(script->Tag().Char(i)) : 0;
    tags.Language[size_t(i)] = aLanguage->Tag().Char(i);
  }
  return tags;
}

void TLanguageSystems::SortByFea() {
  // Stable, so languages with equal tags keep their relative order.
  std::stable_sort(begin(), end(), [](const TOpenTypeFeatureLanguage* a, const TOpenTypeFeatureLanguage* b) {
    return CompareFeaLanguageSystems(LanguageSystemTagsOf(a), LanguageSystemTagsOf(b)) < 0;
  });
}

TAbstractFeatureSetLookup* TLookupList::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

int32_t TLookupList::IndexOf(const TAbstractFeatureSetLookup* aLookup) const {
  auto it = std::find(fItems.begin(), fItems.end(), aLookup);
  return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

void TLookupList::AddUnique(TAbstractFeatureSetLookup* aLookup) {
  if (IndexOf(aLookup) < 0) fItems.push_back(aLookup);
}

void TLookupList::AddUniqueRange(const TLookupList& aRange) {
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(aRange.fItems)) AddUnique(lookup);
}

void TLookupList::RemoveRange(const TLookupList& aRange) {
  // Iterates over a copy, since erasing while walking the same vector would invalidate the
  // iterators when a list is removed from itself.
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(aRange.fItems)) {
    const int32_t index = IndexOf(lookup);
    if (index >= 0) fItems.erase(fItems.begin() + index);
  }
}

}  // namespace qm
