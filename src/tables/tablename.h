#pragma once
// The OpenType 'name' table: its records (fontdata/namelist) read from and
// written to the sfnt form (with shared string storage), turned into and
// taken from the model's localised names, and asked for the best names of a
// font.
//
// Texts by platform: platforms 0 and 3 store UTF-16BE; platform 1 Macintosh
// Roman bytes; every other platform bytes of the system code page. Windows
// encodings 3, 4 and 5 also pass through the code pages 936, 950 and 949.
#include <QString>

#include <cstdint>

#include "fontdata/namelist.h"
#include "fontdata/tablebase.h"

namespace qm {

class TSingleNameList;
class TGeneralFontInfoItem;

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
