#pragma once
// A quick look at one font file: whether it is a TrueType/OpenType font, and
// its names, style values and outline type, read from the table directory,
// 'name', 'OS/2' and the encoding records of 'cmap' without an import. It
// runs on files nobody chose (the installed fonts, on a background thread),
// so every read stays inside the file and inside its table.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/generalfontinfo.h"
#include "tables/fonttables.h"

namespace qm {

class TTableHead;
class TTableName;
class TTableOS_2;

class TOpenTypeLight {
 public:
  TOpenTypeLight() = default;
  TOpenTypeLight(const TOpenTypeLight&) = delete;
  TOpenTypeLight& operator=(const TOpenTypeLight&) = delete;

  // At least 200 bytes, a directory entry "head" that lies inside the file;
  // a file not named .ttf or .otf must also have 6 to 40 tables and version
  // 1.0 or "OTTO". Never raises.
  static bool IsValidOpenTypeFont(const QString& aFileName);

  // Fill GeneralFontInfoItem. A table that lies outside the stream raises
  // FontException "This is not a valid font file."; damage inside a table
  // raises what its reader raises.
  void ExtractFontInfoFromFile(const QString& aFileName);
  void ExtractFontInfoFromStream(TStream& aStream);

  int64_t FontDataSize() const { return fFontDataSize; }
  const TFixedRec& Version() const { return fVersion; }
  TGeneralFontInfoItem& GeneralFontInfoItem() { return fGeneralFontInfoItem; }
  // The platform and encoding the names were looked up under (-1 for none).
  int PrefPlatformID() const { return fPrefPlatformID; }
  int PrefPlatformSpecificEncodingID() const { return fPrefPlatformSpecificEncodingID; }

  // This reader never loads 'head'.
  TTableHead* FontTableHead() const;
  TTableName* FontTableName() const;
  TTableOS_2* FontTableOS_2() const;

 private:
  void ScanCmap(TStream& aTable);

  TFixedRec fVersion;
  TFontTables fFontTables;
  int64_t fFontDataSize = 0;
  int fPrefPlatformID = -1;
  int fPrefPlatformSpecificEncodingID = -1;
  TGeneralFontInfoItem fGeneralFontInfoItem;
};

// Shared by the light readers: the table at aOffset with aLength bytes as a
// window of aStream whose reads raise past its end; a table that does not lie
// inside the stream raises FontException "This is not a valid font file.".
void CheckTableInsideStream(TStream& aStream, uint32_t aOffset, uint32_t aLength);

}  // namespace qm
