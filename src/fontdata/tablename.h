#pragma once
// The OpenType 'name' table: a tree of platform, language and name records,
// read from and written to the sfnt form (with shared string storage), turned
// into and taken from the model's localised names, and asked for the best
// names of a font.
//
// Texts by platform: platforms 0 and 3 store UTF-16BE; platform 1 Macintosh
// Roman bytes; every other platform bytes of the system code page. Windows
// encodings 3, 4 and 5 also pass through the code pages 936, 950 and 949.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/tablebase.h"

namespace qm {

class TSingleNameList;
class TGeneralFontInfoItem;

enum class TValidNameIds : uint8_t { vniAll, vniFontSpecific, vniSubfamily, vniPostScript };

struct TAdditionalFontNameInfo {
  QString PreferredFamily;       // 16
  QString PreferredSubfamily;    // 17
  QString UniqueFontIdentifier;  // 3
  QString Copyright;             // 0
  QString Trademark;             // 7
  QString VersionString;         // 5
  QString Description;           // 10
  QString FontManufacturerName;  // 8
  QString FontVendorLink;        // 11
  QString FontDesigner;          // 9
  QString FontDesignerLink;      // 12
  QString LicenseAgreement;      // 13
  QString LicenseAgreementLink;  // 14
};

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

class TTableName : public TFontTable {
 public:
  static constexpr const char* ClassName() { return "TTableName"; }
  // Raises FontException "Creating Fonttable TTableName with tag %s" for any tag but 'name'.
  explicit TTableName(const TTag& aTableTag = TTag("name"));
  ~TTableName() override;

  // Damage that can be lived with (records past the end, odd lengths, unknown
  // platforms, texts that do not decode) keeps every readable record and is
  // reported to the warning collector; nothing raises.
  void LoadFromStream(TStream& aStream) override;
  // The same for name IDs 1, 2, 4, 6, 16 and 17 only, without the format warning.
  void LoadFromStreamLight(TStream& aStream);
  // Raises FontException, writing nothing, when the table cannot be stored
  // (a text longer than 65535 bytes, a storage offset or record count past
  // what the 16-bit fields hold).
  void SaveToStream(TStream& aStream) const override;

  TNameList NameList;
  int PlatformCount() const { return NameList.Count(); }

  void Clear() { NameList.Clear(); }
  TNamePlatformList* AddPlatform(uint16_t aPlatformID, uint16_t aEncodingID) {
    return NameList.AddPlatform(aPlatformID, aEncodingID);
  }
  void DeletePlatform(uint16_t aPlatformID, uint16_t aEncodingID) { NameList.DeletePlatform(aPlatformID, aEncodingID); }
  void ChangePlatform(uint16_t aPlatformID, uint16_t aSourceEncodingID, uint16_t aDestEncodingID);
  TNamePlatformList* GetPlatform(int aPlatformID, int aEncodingID) const {
    return NameList.GetNamePlatformList(aPlatformID, aEncodingID);
  }
  TNamePlatformList* GetPlatforms(int aIndex) const { return NameList.Get(aIndex); }
  void SetNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID,
                     const QString& aNameString) {
    NameList.SetNameString(aPlatformID, aEncodingID, aLanguageID, aNameID, aNameString);
  }
  void DeleteNameString(uint16_t aPlatformID, uint16_t aEncodingID, uint16_t aLanguageID, uint16_t aNameID) {
    NameList.DeleteNameString(aPlatformID, aEncodingID, aLanguageID, aNameID);
  }
  void RemoveEmptyLanguageLists();

  // The names of one name ID as a localised name (Windows languages kept,
  // a Macintosh text as the default language).
  void FillSingleNameList(TSingleNameList& aSingleNameList, uint16_t aNameID, bool aIsSymbol) const;
  void FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t aNameID) {
    NameList.FromSingleNameList(aSingleNameList, aNameID);
  }
  QString GetBestNameString(bool aIsSymbol, uint16_t aNameID) const;
  TAdditionalFontNameInfo GetAdditionalFontNameInfoEx(int aPrefPlatformID, int aPrefEncodingID) const;
  void AddFontNameInfo(TGeneralFontInfoItem& aItem, int aPrefPlatformID, int aPrefEncodingID) const;

 private:
  void Read(TStream& aStream, bool aLight);
  TNamePlatformList* FindNameIdPlatform(uint16_t aNameID, bool aIsSymbol) const;
  TNamePlatformList* GetPreferredPlatform() const;
};

}  // namespace qm
