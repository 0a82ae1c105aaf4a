/*
 * Reads just enough of a font file to list it: its type, its names and its OS/2 details, with no
 * outlines or layout loaded. A quick yes-or-no test stands apart from the extraction and shares no
 * state with it. The extraction walks the table directory once, keeps the name and OS/2 tables,
 * and only notes the presence of others. The cmap scan leaves a preferred platform and encoding,
 * which the name table is then queried with, so names are handled after the walk.
 */
#include "tables/opentypelight.h"

#include <QFileInfo>

#include <memory>

#include "document/streams.streamguard.h"
#include "document/streams.substream.h"
#include "fontdata/fontdata.constants.h"
#include "tables/tablename.h"
#include "tables/tablehead.h"
#include "tables/tableos_2.h"

namespace qm {

namespace {

constexpr uint32_t kVersionTrueType = 0x00010000;
constexpr uint32_t kVersionOTTO = 0x4F54544F;  // "OTTO"

// The kinds of the table registry this reader acts on.
constexpr int kKindCmap = 1;
// These numbers must agree with what KnownTableTagValue returns, as the switch over the directory
// compares against them.
constexpr int kKindGlyf = 5;
constexpr int kKindName = 13;
constexpr int kKindOS2 = 19;
constexpr int kKindFvar = 22;
constexpr int kKindGPOS = 25;
constexpr int kKindGSUB = 26;
constexpr int kKindDSIG = 32;

}  // namespace

void CheckTableInsideStream(TStream& aStream, uint32_t aOffset, uint32_t aLength) {
  // The sum is made in 64 bits: offset 0xFFFFFFF0 with length 0x20 gives 0x100000010, where 32
  // bits would wrap to 0x10 and pass. A table ending exactly at the stream's end is accepted.
  if (uint64_t(aOffset) + aLength > uint64_t(aStream.Size()))
    RaiseFontException(QStringLiteral("This is not a valid font file."));
}

bool TOpenTypeLight::IsValidOpenTypeFont(const QString& aFileName) {
  try {
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    const int64_t size = file.Size();
    if (size < 200) return false;
    TStreamGuard stream(file);
    const uint32_t version = ReadUInt32BE(stream);
    const uint16_t numTables = ReadUInt16BE(stream);
    const QString suffix = QFileInfo(aFileName).suffix().toLower();
    // The suffix ttf or otf spares a file the stricter tests. With 5 tables, such a file can still
    // pass, while one with another suffix is refused here.
    if (suffix != QLatin1String("ttf") && suffix != QLatin1String("otf")) {
      if (numTables < 6 || numTables > 40) return false;
      if (version != kVersionTrueType && version != kVersionOTTO) return false;
    }
    if (numTables == 0) return false;
    // Skips the three binary-search fields, which brings the stream to the first record at byte
    // 12.
    stream.Seek(6, TSeekOrigin::soCurrent);
    for (int i = 0; i < numTables; ++i) {
      const TTag tag = ReadTag(stream);
      // Records are read back to back, so all 16 bytes must be consumed, wanted or not.
      ReadUInt32BE(stream);  // checksum
      const uint32_t offset = ReadUInt32BE(stream);
      const uint32_t length = ReadUInt32BE(stream);
      // One head table inside the file is enough; the other tables' bounds are not tested here.
      if (SameTag(tag, "head") && uint64_t(offset) + length <= uint64_t(size)) return true;
    }
    return false;
  } catch (...) {
    // Any exception, such as from a file that cannot be opened, means "not a font" and never
    // reaches the caller.
    return false;
  }
}

void TOpenTypeLight::ExtractFontInfoFromFile(const QString& aFileName) {
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  ExtractFontInfoFromStream(file);
}

void TOpenTypeLight::ExtractFontInfoFromStream(TStream& aStream) {
  // Forgets the choice of an earlier read; -1 stays if cmap has no Windows subtable.
  fPrefPlatformID = -1;
  fPrefPlatformSpecificEncodingID = -1;
  fFontTables.Clear();
  fFontDataSize = aStream.Size();
  TStreamGuard stream(aStream);
  fVersion = ReadFixedRecBE(stream);
  // Lasts only if the directory is empty; otherwise the tables found decide the type below.
  if (uint32_t(fVersion.Value()) == kVersionOTTO) fGeneralFontInfoItem.SetFVFontType(TFontDataType::fdtOpenTypeCFF);
  const uint16_t numTables = ReadUInt16BE(stream);
  stream.Seek(6, TSeekOrigin::soCurrent);
  const int64_t directory = stream.Position();
  bool trueType = false, variations = false, layout = false;
  for (int i = 0; i < numTables; ++i) {
    // Reading a table moves the shared stream, so each record is sought afresh: the third lies 32
    // bytes after the directory's start.
    stream.SetPosition(directory + 16 * int64_t(i));
    const TTag tag = ReadTag(stream);
    ReadUInt32BE(stream);  // checksum
    const uint32_t offset = ReadUInt32BE(stream);
    const uint32_t length = ReadUInt32BE(stream);
    // Unlike in IsValidOpenTypeFont, a single table out of bounds makes the whole read fail.
    CheckTableInsideStream(stream, offset, length);
    TSubStream window(stream, offset, length);
    TStreamGuard table(window);
    switch (KnownTableTagValue(tag)) {
      case kKindCmap:
        ScanCmap(table);
        break;
      case kKindGlyf:
        trueType = true;
        break;
      case kKindName: {
        auto name = std::make_unique<TTableName>();
        name->LoadFromStreamLight(table);
        fFontTables.Add(std::move(name));
        break;
      }
      case kKindOS2: {
        auto os2 = std::make_unique<TTableOS_2>();
        os2->LoadFromStream(table);
        fFontTables.Add(std::move(os2));
        break;
      }
      case kKindFvar:
        variations = true;
        break;
      case kKindGPOS:
      case kKindGSUB:
      case kKindDSIG:
        layout = true;
        break;
      default:
        break;
    }
  }
  if (numTables > 0) {
    TFontDataType type;
    // With glyf, fvar outranks the layout tables: glyf alone gives fdtTrueType, glyf with GSUB
    // fdtOpenTypeTT, and adding fvar fdtOpenTypeTTVar. Without glyf the font counts as CFF.
    if (trueType)
      type = variations ? TFontDataType::fdtOpenTypeTTVar
                        : (layout ? TFontDataType::fdtOpenTypeTT : TFontDataType::fdtTrueType);
    else
      type = variations ? TFontDataType::fdtOpenTypeCFFVar : TFontDataType::fdtOpenTypeCFF;
    fGeneralFontInfoItem.SetFVFontType(type);
  }
  if (const TTableName* name = FontTableName()) {
    name->AddFontNameInfo(fGeneralFontInfoItem, fPrefPlatformID, fPrefPlatformSpecificEncodingID);
    // Needs both the type set above and the full name. Fonts with glyf outlines get "(TrueType)",
    // even those typed fdtOpenTypeTT.
    const TFontDataType type = fGeneralFontInfoItem.FVFontType();
    const bool cff = type == TFontDataType::fdtOpenTypeCFF || type == TFontDataType::fdtOpenTypeCFFVar;
    fGeneralFontInfoItem.SetFontNameForRegistry(fGeneralFontInfoItem.FullFontName() +
                                                (cff ? QStringLiteral(" (OpenType)") : QStringLiteral(" (TrueType)")));
  }
  if (const TTableOS_2* os2 = FontTableOS_2()) os2->AddGeneralFontInfo(fGeneralFontInfoItem);
}

// Encoding 1 wins wherever it stands; otherwise the first Windows entry does. Entries (3, 10), (3,
// 1) give 1, and (3, 0), (3, 10) give 0.
void TOpenTypeLight::ScanCmap(TStream& aTable) {
  ReadUInt16BE(aTable);  // version
  const uint16_t numTables = ReadUInt16BE(aTable);
  for (int i = 0; i < numTables; ++i) {
    aTable.SetPosition(4 + 8 * int64_t(i));
    const uint16_t platformID = ReadUInt16BE(aTable);
    const uint16_t encodingID = ReadUInt16BE(aTable);
    if (platformID != 3) continue;
    // Must be tested before the platform is set to 3 below, or the first Windows encoding would
    // never be recorded.
    if (fPrefPlatformID != 3) fPrefPlatformSpecificEncodingID = encodingID;
    fPrefPlatformID = 3;
    if (encodingID == 1) fPrefPlatformSpecificEncodingID = 1;
  }
}

TTableHead* TOpenTypeLight::FontTableHead() const { return fFontTables.TableAs<TTableHead>("head"); }
// Null if the font lacks the table, so the extraction tests the result first.
TTableName* TOpenTypeLight::FontTableName() const { return fFontTables.TableAs<TTableName>("name"); }
TTableOS_2* TOpenTypeLight::FontTableOS_2() const { return fFontTables.TableAs<TTableOS_2>("OS/2"); }

}  // namespace qm
