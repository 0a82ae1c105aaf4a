#pragma once
// WOFF 1.0 and WOFF2 web fonts turned back into a plain sfnt stream, which
// the ordinary import then reads. The tables keep the web font's directory
// order; WOFF2's transformed 'glyf' and 'loca' are rebuilt through the
// program's own glyph records.
//
// Everything a file declares is checked before it is believed: every table
// and the whole font must fit the sizes the header gives and a global cap,
// zlib and brotli stop at the declared size, and the glyph streams of a
// transformed 'glyf' are read through bounds-checked windows.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "tables/truetypefontlight.h"

namespace qm {

QM_DECLARE_EXCEPTION(EWOFFException, Exception)

struct TWOFF1Header {
  uint32_t Flavor = 0;  // the four bytes as they stand, big-endian
  uint32_t Length = 0;
  uint16_t numTables = 0;
  uint16_t reserved = 0;
  uint32_t totalSfntSize = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  uint32_t metaOffset = 0;
  uint32_t metaLength = 0;
  uint32_t metaOrigLength = 0;
  uint32_t privOffset = 0;
  uint32_t privLength = 0;
};

struct TWOFF2Header {
  uint32_t Flavor = 0;
  uint32_t Length = 0;
  uint16_t numTables = 0;
  uint16_t reserved = 0;
  uint32_t totalSfntSize = 0;
  uint32_t totalCompressedSize = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  uint32_t metaOffset = 0;
  uint32_t metaLength = 0;
  uint32_t metaOrigLength = 0;
  uint32_t privOffset = 0;
  uint32_t privLength = 0;
};

class TWOFFImporter : public TObjectEx {
  QM_OBJECTEX(TWOFFImporter, EWOFFException)

 public:
  // No web font rebuilds into more than this, whatever its header says.
  static constexpr int64_t kMaxSfntSize = int64_t(256) << 20;

  // True when the stream's next four bytes are "wOFF" or "wOF2"; the
  // position is left where it was.
  static bool HasWOFFSignature(TStream& aStream);

  // The whole file through LoadWOFFFromStream.
  void LoadWOFFFromFile(const QString& aFileName);
  // Signature, header and tables from the stream's position; WOFF 1.0
  // offsets count from the stream's start.
  void LoadWOFFFromStream(TStream& aStream);
  // The plain sfnt: the web font's flavor, its directory order, WOFF 1.0
  // checksums or zero ones for WOFF2.
  void SaveTTFToStream(TStream& aStream);
  void SaveTTFToFile(const QString& aFileName);

  int WoffVersion() const { return fWoffVersion; }
  const TWOFF1Header& HeaderWOFF1() const { return fHeaderWOFF1; }
  const TWOFF2Header& HeaderWOFF2() const { return fHeaderWOFF2; }
  TSimpleTrueTypeFont& FontLight() { return fFontLight; }
  // The bytes zlib and brotli gave, summed over the load.
  int64_t DecompressedBytes() const { return fDecompressedBytes; }

 private:
  void LoadWOFF1(TStream& aStream);
  void LoadWOFF2(TStream& aStream);
  // Adds a table's declared size to the font's running total; raises before
  // anything is allocated when the total passes the header's or the cap.
  void ReserveTableBytes(const QString& aTag, int64_t aLength, int64_t aDeclaredTotal);
  QByteArray Inflate(const QString& aTag, const QByteArray& aPacked, uint32_t aOrigLength);
  QByteArray Unbrotli(const QByteArray& aPacked, int64_t aExpected, const QString& aLastTag);
  // Answers each rebuilt glyph's xMin (0 for an empty one), which a
  // transformed hmtx takes side bearings from.
  std::vector<int16_t> RebuildGlyfAndLoca(TTrueTypeTableInfo& aGlyf, TTrueTypeTableInfo& aLoca);
  void RebuildHmtx(TTrueTypeTableInfo& aHmtx, int aVersion, const std::vector<int16_t>& aXMins);

  TSimpleTrueTypeFont fFontLight;
  int fWoffVersion = 0;
  TWOFF1Header fHeaderWOFF1;
  TWOFF2Header fHeaderWOFF2;
  int64_t fReservedBytes = 0;
  int64_t fDecompressedBytes = 0;
};

}  // namespace qm
