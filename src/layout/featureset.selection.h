#pragma once
// Small selection types: a script and language system chosen together, a
// list of language systems in feature-file order, and a plain list of
// lookups collected without duplicates.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

class TOpenTypeFeatureScript;
class TOpenTypeFeatureLanguage;
class TAbstractFeatureSetLookup;

struct TScriptLanguageInfo {
  TOpenTypeFeatureScript* Script = nullptr;      // not owned
  TOpenTypeFeatureLanguage* Language = nullptr;  // not owned

  void Init() {
    Script = nullptr;
    Language = nullptr;
  }
  bool IsValid() const { return Script && Language; }
};

// A script tag and a language tag as their four characters in reading order;
// the default language system is four zero bytes.
struct TLanguageSystemTags {
  std::array<uint8_t, 4> Script{};
  std::array<uint8_t, 4> Language{};
};

// Feature-file order: "DFLT" first, then "latn", then the other scripts by
// tag; within a script the language tags, the default first. Answers < 0,
// 0 or > 0.
int CompareFeaLanguageSystems(const TLanguageSystemTags& a, const TLanguageSystemTags& b);

// The tags of a language system and of the script that holds it.
TLanguageSystemTags LanguageSystemTagsOf(const TOpenTypeFeatureLanguage* aLanguage);

class TLanguageSystems : public std::vector<TOpenTypeFeatureLanguage*> {
 public:
  // Sorts in feature-file order; equal pairs keep their order.
  void SortByFea();
};

// A non-owning list of lookups.
class TLookupList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TAbstractFeatureSetLookup* Items(int32_t aIndex) const;
  const std::vector<TAbstractFeatureSetLookup*>& List() const { return fItems; }
  void Add(TAbstractFeatureSetLookup* aLookup) { fItems.push_back(aLookup); }
  void Clear() { fItems.clear(); }
  int32_t IndexOf(const TAbstractFeatureSetLookup* aLookup) const;
  void AddUnique(TAbstractFeatureSetLookup* aLookup);
  void AddUniqueRange(const TLookupList& aRange);
  // Removes the first occurrence of each lookup of the range.
  void RemoveRange(const TLookupList& aRange);

 private:
  std::vector<TAbstractFeatureSetLookup*> fItems;
};

}  // namespace qm
