#pragma once
// One member of a TrueType/OpenType collection: read from its offset table
// inside the collection (tables as bytes, 'head' and 'name' as objects) and
// written as a font file of its own with a tag-sorted directory, the tables
// in the usual order, each padded to four bytes, and the checksum adjustment
// that makes the whole font sum to 0xB1B0AFBA.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/generalfontinfo.h"
#include "tables/fonttables.h"

namespace qm {

class TTableHead;
class TTableName;
class TTableOS_2;

class TTrueTypeCollectionFont {
 public:
  TTrueTypeCollectionFont() = default;
  TTrueTypeCollectionFont(const TTrueTypeCollectionFont&) = delete;
  TTrueTypeCollectionFont& operator=(const TTrueTypeCollectionFont&) = delete;

  // The member whose offset table starts at the stream's position (offsets
  // count from the stream's start). A table outside the stream raises
  // FontException "This is not a valid font file."; a tag listed twice
  // "Table %s already exists!"; a damaged 'head' or 'name' what its reader
  // raises. The tables read so far stay.
  void LoadFromStream(TStream& aStream);
  // Only 'name' and 'OS/2'; appends one item with the member's names, style
  // values and outline type (TrueType when a 'glyf' table is listed, else CFF).
  void ExtractFontNameFromStream(TStream& aStream, TGeneralFontInfoList& aList);

  // From the stream's position; leaves it after the last table.
  void SaveToStream(TStream& aStream);
  // Through a temporary file renamed over the target.
  void SaveToFile(const QString& aFileName);

  TFixedRec FVersion;
  TFontTables FontTables;
  QStringList PreferredTableOffsetOrderStringList;

  int32_t NumberOfTables() const { return FontTables.Count(); }
  bool TrueTypeBasedOutlines() const { return fTrueTypeBasedOutlines; }
  TTableHead* FontTableHead() const;
  TTableName* FontTableName() const;
  TTableOS_2* FontTableOS_2() const;

 private:
  bool fTrueTypeBasedOutlines = false;
};

}  // namespace qm
