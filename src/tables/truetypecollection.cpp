/*
 * Reads the header and offset table of a font collection, lists its members by name, and writes
 * chosen members out as separate font files. Both the listing and the split rewind the stream and
 * take the member offsets from ReadMemberOffsets, then hand each offset to a fresh
 * TTrueTypeCollectionFont. They share TheGeneralFontInfoList: the extraction fills it in offset
 * order, the caller marks items as Selected, and the split pairs item and offset by index. So the
 * extraction has to run first, on the same collection.
 */
#include "tables/truetypecollection.h"

#include <QDir>
#include <QFileInfo>

#include "document/streams.streamguard.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/threading.progressthread.h"
#include "tables/truetypecollectionfont.h"

namespace qm {

namespace {

constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
constexpr int64_t kHeaderSize = 12;              // tag, version, numFonts
constexpr int64_t kMemberOffsetTableSize = 12;   // a member's sfnt header

bool IsCollectionVersion(uint32_t aVersion) { return aVersion == 0x00010000 || aVersion == 0x00020000; }

}  // namespace

bool TTrueTypeCollection::IsValidTrueTypeCollection(const QString& aFileName, uint32_t& aNumFonts) {
  aNumFonts = 0;
  try {
    if (!QFileInfo(aFileName).isFile()) return false;
    TFileStream file(aFileName, TFileMode::fmOpenRead);
    const int64_t size = file.Size();
    // From here on the subtraction of the header size cannot go negative; at the minimum of 200
    // bytes the next count check allows (200 - 12) / 4 = 47 fonts.
    if (size < 200) return false;
    TStreamGuard stream(file);
    if (ReadUInt32BE(stream) != kCollectionTag) return false;
    if (!IsCollectionVersion(ReadUInt32BE(stream))) return false;
    aNumFonts = ReadUInt32BE(stream);
    if (int64_t(aNumFonts) > (size - kHeaderSize) / 4) return false;
    for (uint32_t i = 0; i < aNumFonts; ++i)
      if (int64_t(ReadUInt32BE(stream)) + kMemberOffsetTableSize > size) return false;
    return true;
  } catch (...) {
    // A read error or a file that cannot be opened counts as "not a collection"; aNumFonts keeps
    // whatever was stored before the failure.
    return false;
  }
}

// Reads from the stream's current position but measures against its full size, so callers go to
// position 0 first.
std::vector<uint32_t> TTrueTypeCollection::ReadMemberOffsets(TStream& aStream) {
  const int64_t size = aStream.Size();
  if (size < kHeaderSize) return {};
  if (ReadUInt32BE(aStream) != kCollectionTag) return {};
  if (!IsCollectionVersion(ReadUInt32BE(aStream))) return {};
  const uint32_t numFonts = ReadUInt32BE(aStream);
  if (numFonts == 0) return {};
  const int64_t room = (size - kHeaderSize) / 4;
  // Must come before the vector is sized, since the count is a raw 32-bit value from the file. A
  // 40-byte stream has room for (40 - 12) / 4 = 7 offsets.
  if (int64_t(numFonts) > room)
    RaiseFontExceptionFmt(QStringLiteral("The collection lists %u fonts, but its %d bytes hold at most %d offsets"),
                          {numFonts, size, room});
  std::vector<uint32_t> offsets(numFonts);
  for (uint32_t i = 0; i < numFonts; ++i) {
    offsets[i] = ReadUInt32BE(aStream);
    // The sum is taken in 64 bits: in 32 bits an offset of 0xFFFFFFF8 plus 12 would wrap to 4 and
    // pass.
    if (int64_t(offsets[i]) + kMemberOffsetTableSize > size)
      RaiseFontExceptionFmt(QStringLiteral("Font %u of the collection starts at %u, past the end of the file (%d bytes)"),
                            {i, offsets[i], size});
  }
  return offsets;
}

void TTrueTypeCollection::ExtractFontInfoFromFile(const QString& aFileName) {
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  ExtractFontInfoFromStream(file);
}

void TTrueTypeCollection::ExtractFontInfoFromStream(TStream& aStream) {
  fFontDataSize = aStream.Size();
  // Emptied before the header is read, so a stream that is no collection also drops the items of
  // an earlier call.
  TheGeneralFontInfoList.Clear();
  TStreamGuard stream(aStream);
  stream.SetPosition(0);
  const std::vector<uint32_t> offsets = ReadMemberOffsets(stream);
  for (const uint32_t offset : offsets) {
    stream.SetPosition(offset);
    TTrueTypeCollectionFont member;
    // Appends exactly one item, which keeps item i and offset i together; the split depends on
    // that.
    member.ExtractFontNameFromStream(stream, TheGeneralFontInfoList);
  }
  QString joined;
  // Two passes are needed because every item gets the complete text: members "A" and "B" both end
  // up with "A & B (TrueType)".
  for (int i = 0; i < TheGeneralFontInfoList.Count(); ++i) {
    const QString& name = TheGeneralFontInfoList.GetGeneralFontInfo(i)->FullFontName();
    joined = joined.isEmpty() ? name : joined + QStringLiteral(" & ") + name;
  }
  if (joined.isEmpty()) return;
  joined += QStringLiteral(" (TrueType)");
  for (int i = 0; i < TheGeneralFontInfoList.Count(); ++i)
    TheGeneralFontInfoList.GetGeneralFontInfo(i)->SetFontNameForRegistry(joined);
}

void TTrueTypeCollection::SaveExtractedTrueTypeFontsToFileFromFile(const QString& aFileName,
                                                                    const QString& aDestFolder,
                                                                    const QString& aDestPrefixFilename) {
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  SaveExtractedTrueTypeFontsToFileFromStream(file, aDestFolder, aDestPrefixFilename);
}

void TTrueTypeCollection::SaveExtractedTrueTypeFontsToFileFromStream(TStream& aStream, const QString& aDestFolder,
                                                                      const QString& aDestPrefixFilename) {
  // The prefix names files, never folders: a name from outside must not
  // place a file anywhere but in the chosen folder.
  if (aDestPrefixFilename.contains(QLatin1Char('/')) || aDestPrefixFilename.contains(QLatin1Char('\\')) ||
      aDestPrefixFilename.contains(QLatin1String("..")))
    RaiseFontExceptionFmt(QStringLiteral("The file name prefix \"%s\" may not hold a path separator or \"..\""),
                          {aDestPrefixFilename});
  QString folder = aDestFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  TStreamGuard stream(aStream);
  stream.SetPosition(0);
  const std::vector<uint32_t> offsets = ReadMemberOffsets(stream);
  if (offsets.empty()) return;
  // Items are matched to offsets by index alone, so an unequal count stops the split before any
  // file is written.
  if (int64_t(offsets.size()) != TheGeneralFontInfoList.Count())
    RaiseFontExceptionFmt(QStringLiteral("The font list holds %d entries, the collection %d fonts"),
                          {TheGeneralFontInfoList.Count(), int64_t(offsets.size())});
  int32_t selected = 0;
  for (int i = 0; i < TheGeneralFontInfoList.Count(); ++i)
    if (TheGeneralFontInfoList.GetGeneralFontInfo(i)->Selected) ++selected;
  int32_t written = 0;
  for (size_t j = 0; j < offsets.size(); ++j) {
    const TGeneralFontInfoItem* item = TheGeneralFontInfoList.GetGeneralFontInfo(int(j));
    if (!item->Selected) continue;
    // The number is the member's index in the collection, not a running count: selecting members 0
    // and 2 gives files ending in 0.ttf and 2.ttf.
    const QString target = folder + aDestPrefixFilename + QString::number(j) + QStringLiteral(".ttf");
    // An item that gets here is selected, so the divisor is at least 1. With three selected, the
    // second has step 33 and base 33 and reports 44, then 55.
    const int32_t step = 100 / selected;
    const int32_t base = written * 100 / selected;
    Progress(QStringLiteral("Extract font ") + item->FullFontName(), base + step / 3);
    TTrueTypeCollectionFont member;
    if (!Terminated()) {
      stream.SetPosition(offsets[j]);
      member.LoadFromStream(stream);
    }
    Progress(QStringLiteral("Saving font file ") + QFileInfo(target).fileName(), base + (2 * step) / 3);
    // Asked again so that a stop during the load or the callback still prevents this file; files
    // already written stay.
    if (!Terminated()) member.SaveToFile(target);
    ++written;
  }
}

void TTrueTypeCollection::Progress(const QString& aActivity, int32_t aPercentage) {
  if (OnProgress) OnProgress(this, aActivity, aPercentage);
}

// Without a CallingThread the split cannot be stopped and runs to its end.
bool TTrueTypeCollection::Terminated() const { return CallingThread && CallingThread->Terminated(); }

}  // namespace qm
