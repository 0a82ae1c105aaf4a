#pragma once
// An sfnt font as its header and raw tables, no table parsed: the web-font
// reader fills it table by table, the web-font writer reads a finished font
// into it, and tests assemble fonts with it.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(ESimpleTrueTypeFontException, Exception)

struct TTrueTypeFontHeader {
  uint32_t SFNTVersion = 0x00010000;  // the four bytes as they stand, big-endian
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
};

struct TTrueTypeTableEntry {
  uint32_t Tag = 0;  // first character in the most significant byte
  uint32_t CheckSum = 0;
  uint32_t Offset = 0;
  uint32_t Length = 0;
};

// The tag "abcd" as a number with 'a' in the high byte.
uint32_t PackTag(const char* aTag);
QString PackedTagToString(uint32_t aTag);
// The sfnt checksum of a table's bytes (padded with zeros to four).
uint32_t CalcTableChecksum(const QByteArray& aData);

class TTrueTypeTableInfoList;

class TTrueTypeTableInfo {
 public:
  int32_t Id() const { return fId; }
  TMemoryStream& Stream() { return fStream; }
  const QByteArray& Bytes() const { return fStream.Bytes(); }
  QString Tag() const { return PackedTagToString(Entry.Tag); }

  TTrueTypeTableEntry Entry;
  int64_t TransformLength = 0;

 private:
  friend class TTrueTypeTableInfoList;
  int32_t fId = 0;
  TMemoryStream fStream;
};

class TTrueTypeTableInfoList {
 public:
  // A new entry at the end, numbered after the last one made.
  TTrueTypeTableInfo& Add();
  // Appends a table with its bytes and their checksum.
  TTrueTypeTableInfo& AddTable(const char* aTag, const QByteArray& aData);
  int32_t NextId() { return ++fLastId; }
  int32_t Count() const { return int32_t(fItems.size()); }
  TTrueTypeTableInfo& Items(int32_t aIndex) { return *fItems[size_t(aIndex)]; }
  const TTrueTypeTableInfo& Items(int32_t aIndex) const { return *fItems[size_t(aIndex)]; }
  // The first entry of the tag in list order, or nullptr.
  TTrueTypeTableInfo* GetTableByTag(const char* aTag) const;
  TTrueTypeTableInfo* GetTableByTag(uint32_t aTag) const;
  void Delete(int32_t aIndex);

  void SortByIndex();
  void SortByOffset();
  // By the tag's bytes in order.
  void SortByWOFF2Order();

 private:
  std::vector<std::unique_ptr<TTrueTypeTableInfo>> fItems;
  int32_t fLastId = 0;
};

class TSimpleTrueTypeFont : public TObjectEx {
  QM_OBJECTEX(TSimpleTrueTypeFont, ESimpleTrueTypeFontException)

 public:
  TTrueTypeTableInfoList& Tables() { return fTables; }
  const TTrueTypeTableInfoList& Tables() const { return fTables; }
  int64_t Size() const { return fSize; }
  TTrueTypeFontHeader Header;

  // Header, directory and every table's bytes from a font at offset 0 of
  // the stream; a directory or table past the end raises with its place.
  bool LoadFromStream(TStream& aStream);
  bool LoadFromFile(const QString& aFileName);
  // Header, directory in list order and the tables, each padded to four.
  // Offsets and lengths are set; checksums are written as held.
  void SaveToStream(TStream& aStream);
  void SaveToFile(const QString& aFileName);
  QByteArray SaveToBytes();
  void SetHeaderFields(uint32_t aSFNTVersion, uint16_t aNumTables);

 private:
  TTrueTypeTableInfoList fTables;
  int64_t fSize = 0;
};

}  // namespace qm
