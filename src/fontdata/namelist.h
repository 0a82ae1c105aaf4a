#pragma once
// The records of an OpenType 'name' table: platform lists holding language
// lists holding name fields, and the choice of a name ID for a localised
// name. The table's byte form is tables/tablename's.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TSingleNameList;

enum class TValidNameIds : uint8_t { vniAll, vniFontSpecific, vniSubfamily, vniPostScript };

class TNameField {
 public:
  TNameField(uint16_t aNameID, const QString& aNameString) : NameID(aNameID) { SetNameString(aNameString); }
  uint16_t NameID;
  const QString& NameString() const { return fNameString; }
  // A stored text never holds U+0000: only what precedes the first one is kept.
  void SetNameString(const QString& aText);

 private:
  QString fNameString;
};

class TNameLanguageList {
 public:
  explicit TNameLanguageList(uint16_t aLanguageID) : LanguageID(aLanguageID) {}
  uint16_t LanguageID;

  int Count() const { return static_cast<int>(fFields.size()); }
  TNameField* Get(int aIndex) const;
  void Clear() { fFields.clear(); }
  void Delete(int aIndex);
  // Sets the field's text or appends a new field.
  void SetNameString(uint16_t aNameID, const QString& aNameString);
  bool GetNameString(uint16_t aNameID, QString& aNameString) const;
  TNameField* GetField(uint16_t aNameID) const;
  // Raises FontException "Name string not found!" when absent.
  void DeleteNameString(uint16_t aNameID);
  bool ContainsNameId(uint16_t aNameID) const { return GetField(aNameID) != nullptr; }
  void Assign(const TNameLanguageList& aSource, uint16_t aSourcePlatformID, uint16_t aDestPlatformID);

 private:
  std::vector<std::unique_ptr<TNameField>> fFields;
};

class TNamePlatformList {
 public:
  TNamePlatformList(uint16_t aPlatformID, uint16_t aEncodingID)
      : PlatformID(aPlatformID), PlatformSpecificEncodingID(aEncodingID) {}
  uint16_t PlatformID;
  uint16_t PlatformSpecificEncodingID;

  int Count() const { return static_cast<int>(fLanguages.size()); }
  TNameLanguageList* Get(int aIndex) const;
  void Clear() { fLanguages.clear(); }
  void Delete(int aIndex);
  void Remove(const TNameLanguageList* aLanguageList);
  // The language list of that ID, or a new one appended.
  TNameLanguageList* AddLanguage(uint16_t aLanguageID);
  TNameLanguageList* GetNameLanguageList(uint16_t aLanguageID) const;
  void SetNameStringEx(uint16_t aLanguageID, uint16_t aNameID, const QString& aNameString);
  bool GetNameStringEx(uint16_t aLanguageID, uint16_t aNameID, QString& aNameString) const;
  // Raises FontException "Name string not found!" when the language list or field is missing.
  void DeleteNameString(uint16_t aLanguageID, uint16_t aNameID);
  bool ContainsNameId(uint16_t aNameID) const;
  void Assign(const TNamePlatformList& aSource);
  // Drops the language lists that hold no field.
  void RemoveEmptyLanguageLists();

 private:
  std::vector<std::unique_ptr<TNameLanguageList>> fLanguages;
};

class TNameList {
 public:
  int Count() const { return static_cast<int>(fPlatforms.size()); }
  TNamePlatformList* Get(int aIndex) const;
  void Clear() { fPlatforms.clear(); }
  // Appends a new, empty platform list even when one with the same IDs exists.
  TNamePlatformList* AddPlatform(uint16_t aPlatformID, uint16_t aEncodingID);
  void DeletePlatform(uint16_t aPlatformID, uint16_t aEncodingID);
  // The last platform list with these IDs, or null (also for negative IDs).
  TNamePlatformList* GetNamePlatformList(int aPlatformID, int aEncodingID) const;
  // Creates the platform list, language list and field as needed.
  void SetNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID,
                     const QString& aNameString);
  void DeleteNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID);
  // Sets the localised name on every existing Macintosh and Windows platform list.
  void FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t aNameID);
  // An existing name ID (of the kinds aValidNameIds allows) that holds exactly
  // these names, else a new font-specific ID holding them.
  uint16_t ForceNameString(const TSingleNameList& aNames, TValidNameIds aValidNameIds);
  // The smallest ID from 256 up that no platform list holds.
  uint16_t GetNextAvailableFontSpecificNameId() const;

 private:
  TNamePlatformList* GetWindowsPlatform() const;
  std::vector<std::unique_ptr<TNamePlatformList>> fPlatforms;
};

}  // namespace qm
