#pragma once
// Human-readable names of the font model outside the 'name' table:
// TSingleNameList, one localised name (one text per Windows language ID, 1033
// the default), and TNameInfoList, name records keyed by language and name ID
// (name templates and name sets of the variation model). Both own their
// entries and keep them in insertion order.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TStream;
class TIntegerList;

inline constexpr int32_t DefaultNameLanguage = 1033;

class TSingleName {
 public:
  TSingleName(int32_t aLanguage, const QString& aValue) : Language(aLanguage), Value(aValue) {}
  int32_t Language = DefaultNameLanguage;
  QString Value;
  bool IsDefault() const { return Language == DefaultNameLanguage; }
};

class TSingleNameList {
 public:
  TSingleNameList() = default;
  TSingleNameList(const TSingleNameList& aOther) { Assign(aOther); }
  TSingleNameList& operator=(const TSingleNameList& aOther) {
    if (this != &aOther) Assign(aOther);
    return *this;
  }

  int Count() const { return static_cast<int>(fItems.size()); }
  TSingleName* Get(int aIndex) const;  // raises EListError outside the list
  void Clear() { fItems.clear(); }

  QString DefaultName() const { return NameByLanguage(DefaultNameLanguage); }
  void SetDefaultName(const QString& aValue) { ForceName(DefaultNameLanguage, aValue); }
  bool ContainsDefault() const { return FindName(DefaultNameLanguage) != nullptr; }
  int NonDefaultCount() const;

  // Appends without looking for an entry of the language.
  TSingleName* AddName(int32_t aLanguage, const QString& aValue);
  // Sets the first entry of the language, or appends one.
  TSingleName* ForceName(int32_t aLanguage, const QString& aValue);
  TSingleName* ForceName(const QString& aValue) { return ForceName(DefaultNameLanguage, aValue); }
  TSingleName* FindName(int32_t aLanguage) const;
  QString NameByLanguage(int32_t aLanguage) const;
  // Removes every entry of the language.
  void DeleteName(int32_t aLanguage);
  void ClearEmpty();
  void ClearNonDefault();
  void CollectLanguages(TIntegerList& aLanguages) const;
  void Assign(const TSingleNameList& aSource);
  // Sorts both lists by language (a lasting effect), then compares them
  // entry by entry, texts case-sensitively.
  bool Same(TSingleNameList& aOther);

  // UInt32 count; per entry UInt32 language and the text (UInt32 count of
  // UTF-16 units, then the units), little-endian.
  void SaveToStream(TStream& aStream) const;
  // aFromQM14Alfa reads the pre-release form: Int32 count; per entry Int32
  // language, a discarded 32-bit value, Int32 count and the units.
  void LoadFromStream(TStream& aStream, bool aFromQM14Alfa = false);

 private:
  void SortByLanguage();
  std::vector<std::unique_ptr<TSingleName>> fItems;
};

class TNameInfo {
 public:
  TNameInfo(int32_t aLanguageID, int32_t aNameID, const QString& aNameString)
      : LanguageID(aLanguageID), NameID(aNameID), NameString(aNameString) {}
  int32_t LanguageID = DefaultNameLanguage;
  int32_t NameID = 0;
  QString NameString;
};

class TNameInfoList {
 public:
  TNameInfoList() = default;
  TNameInfoList(const TNameInfoList& aOther) { Assign(aOther); }
  TNameInfoList& operator=(const TNameInfoList& aOther) {
    if (this != &aOther) Assign(aOther);
    return *this;
  }

  int Count() const { return static_cast<int>(fItems.size()); }
  TNameInfo* Get(int aIndex) const;  // raises EListError outside the list
  void Clear() { fItems.clear(); }

  TNameInfo* FindByLangName(int32_t aLanguageID, int32_t aNameID) const;
  bool Exists(int32_t aLanguageID, int32_t aNameID) const { return FindByLangName(aLanguageID, aNameID) != nullptr; }
  // Finds the record of the pair or appends one, then sets it.
  TNameInfo* AddName(int32_t aLanguageID, int32_t aNameID, const QString& aContent);
  TNameInfo* ForceName(int32_t aLanguageID, int32_t aNameID, const QString& aContent);
  QString DefaultName(int32_t aNameID) const;
  void SetDefaultName(int32_t aNameID, const QString& aContent) { ForceName(DefaultNameLanguage, aNameID, aContent); }
  // Every non-default entry of the list under aNameID.
  void AddNonDefault(const TSingleNameList& aSingleNameList, int32_t aNameID);
  void DeleteByLanguageName(int32_t aLanguageID, int32_t aNameID);
  // Duplicate pairs of the source collapse, the last text winning.
  void Assign(const TNameInfoList& aSource);
  void SortByNameId();
  // Rewrites the template placeholders of the older project format.
  void UpdateTagsToV5();

  // UInt32 count; per record Int32 language ID, Int32 name ID, Int32 count of
  // UTF-16 units and the units (a count of 0 or less is an empty text).
  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

 private:
  std::vector<std::unique_ptr<TNameInfo>> fItems;
};

// The placeholder rewrite of UpdateTagsToV5 on one text.
QString UpdateNameTemplateTagsToV5(const QString& aText);

}  // namespace qm
