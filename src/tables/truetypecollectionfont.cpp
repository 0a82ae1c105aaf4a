/*
 * Reads one font out of a collection and writes it as a font that stands alone. LoadFromStream
 * takes in all the listed tables for a later save, while ExtractFontNameFromStream reads just what
 * a list entry needs. Both walk the same 16-byte directory records and add to FontTables and
 * fTrueTypeBasedOutlines without resetting them, so each object should serve a single read.
 * SaveToStream then lays the tables out anew, with offsets counted from the new font's start, and
 * computes the checksums from the bytes it has written.
 */
#include "tables/truetypecollectionfont.h"

#include <memory>

#include "document/streams.streamguard.h"
#include "document/streams.substream.h"
#include "document/tableunknown.h"
#include "tables/tablelist.h"
#include "tables/tablename.h"
#include "foundation/utils.safefile.h"
#include "tables/opentypelight.h"
#include "tables/tablehead.h"
#include "tables/tableos_2.h"

namespace qm {

namespace {

constexpr uint32_t kWholeFontSum = 0xB1B0AFBA;

// The stored checksum has no field here because SaveToStream computes a new one for each table.
struct TDirectoryEntry {
  TTag Tag;
  uint32_t Offset = 0;
  uint32_t Length = 0;
};

TDirectoryEntry ReadDirectoryEntry(TStream& aStream) {
  TDirectoryEntry entry;
  entry.Tag = ReadTag(aStream);
  ReadUInt32BE(aStream);  // checksum
  entry.Offset = ReadUInt32BE(aStream);
  entry.Length = ReadUInt32BE(aStream);
  // Checked here so that both readers can open a window on the table without testing its range
  // again.
  CheckTableInsideStream(aStream, entry.Offset, entry.Length);
  return entry;
}

}  // namespace

void TTrueTypeCollectionFont::LoadFromStream(TStream& aStream) {
  TStreamGuard stream(aStream);
  FVersion = ReadFixedRecBE(stream);
  const uint16_t numTables = ReadUInt16BE(stream);
  // Skips the three 16-bit search fields; they follow from the table count and are recomputed on
  // saving.
  stream.Seek(6, TSeekOrigin::soCurrent);
  const int64_t directory = stream.Position();
  for (int i = 0; i < numTables; ++i) {
    // Reading a table moves the stream, so each record is sought afresh. For a member at 100 the
    // directory starts at 112 and record 2 at 144.
    stream.SetPosition(directory + 16 * int64_t(i));
    const TDirectoryEntry entry = ReadDirectoryEntry(stream);
    if (SameTag(entry.Tag, "glyf")) fTrueTypeBasedOutlines = true;
    std::unique_ptr<TFontTable> created;
    // 'head' has to be an object because SaveToStream changes its checksum adjustment; a 'glyf'
    // table is noted above but still kept as bytes.
    if (SameTag(entry.Tag, "head"))
      created = std::make_unique<TTableHead>();
    else if (SameTag(entry.Tag, "name"))
      created = std::make_unique<TTableName>();
    else
      created = std::make_unique<TTableUnknown>(entry.Tag);
    // Listed before it is read, so that a table that fails to read still
    // counts as present.
    TFontTable* table = FontTables.Add(std::move(created));
    TSubStream window(stream, entry.Offset, entry.Length);
    TStreamGuard guarded(window);
    table->LoadFromStream(guarded);
  }
}

void TTrueTypeCollectionFont::ExtractFontNameFromStream(TStream& aStream, TGeneralFontInfoList& aList) {
  TStreamGuard stream(aStream);
  FVersion = ReadFixedRecBE(stream);
  const uint16_t numTables = ReadUInt16BE(stream);
  stream.Seek(6, TSeekOrigin::soCurrent);
  const int64_t directory = stream.Position();
  for (int i = 0; i < numTables; ++i) {
    stream.SetPosition(directory + 16 * int64_t(i));
    const TDirectoryEntry entry = ReadDirectoryEntry(stream);
    std::unique_ptr<TFontTable> created;
    if (SameTag(entry.Tag, "glyf"))
      fTrueTypeBasedOutlines = true;
    else if (SameTag(entry.Tag, "name"))
      created = std::make_unique<TTableName>();
    else if (SameTag(entry.Tag, "OS/2"))
      created = std::make_unique<TTableOS_2>();
    // Tables not needed for the list are passed over unread, 'glyf' included: its presence in the
    // directory is enough.
    if (!created) continue;
    TFontTable* table = FontTables.Add(std::move(created));
    TSubStream window(stream, entry.Offset, entry.Length);
    TStreamGuard guarded(window);
    table->LoadFromStream(guarded);
  }
  // Added only after the tables have been read, so a damaged table raises without leaving a
  // half-filled item in the list.
  TGeneralFontInfoItem* item = aList.Add();
  item->SetFVFontType(fTrueTypeBasedOutlines ? TFontDataType::fdtTrueTypeCollectionTT
                                             : TFontDataType::fdtTrueTypeCollectionCFF);
  if (const TTableName* name = FontTableName()) name->AddFontNameInfo(*item, -1, -1);
  if (const TTableOS_2* os2 = FontTableOS_2()) os2->AddGeneralFontInfo(*item);
}

void TTrueTypeCollectionFont::SaveToStream(TStream& aStream) {
  // The font may begin anywhere in the stream, so table offsets are stored relative to this
  // position. The stream must also be readable, as checksums are taken from it.
  const int64_t start = aStream.Position();
  const int32_t numTables = NumberOfTables();
  const TBinarySearchHeader search = CalcBinarySearchHeader(uint32_t(numTables), 16);
  WriteFixedRecBE(aStream, FVersion);
  WriteUInt16BE(aStream, uint16_t(numTables));
  WriteUInt16BE(aStream, search.searchRange);
  WriteUInt16BE(aStream, search.entrySelector);
  WriteUInt16BE(aStream, search.rangeShift);
  if (numTables == 0) return;

  TTableHead* head = FontTableHead();
  // The format computes both the 'head' checksum and the whole-font sum with this field at zero,
  // so it is cleared before any table is written.
  if (head) head->fCheckSumAdjustment = 0;
  const int64_t directory = start + 12;
  const int64_t headerLength = 12 + 16 * int64_t(numTables);
  // The directory is filled in as the tables are written.
  const QByteArray emptyDirectory(qsizetype(16 * numTables), '\0');
  // Reserves the directory's room so that table data starts behind it; with 10 tables that is 12 +
  // 160 = 172 bytes from the start.
  aStream.WriteBuffer(emptyDirectory.constData(), emptyDirectory.size());

  PreferredTableOffsetOrderStringList = TableWriteOrder(false);
  FontTables.InitialisePreferredTableOffsetOrder(PreferredTableOffsetOrderStringList);
  const TPreferredTableOffsetOrder& order = FontTables.PreferredTableOffsetOrder();

  uint32_t total = 0;
  int64_t adjustmentAt = -1;
  for (int32_t i = 0; i < order.Count(); ++i) {
    const TPreferredTableOffsetOrderItem& item = order.Get(i);
    const int64_t offset = aStream.Position();
    // The adjustment field lies 8 bytes into 'head'; its place is kept for the patch at the end.
    if (item.FontTable == head) adjustmentAt = offset + 8;
    item.FontTable->SaveToStream(aStream);
    // Taken before the padding: the directory holds the true length, while the checksum covers the
    // padded bytes. A 54-byte table at 172 ends at 226 and is padded to 228.
    const int64_t length = aStream.Position() - offset;
    WritePaddingToAlignment(aStream, 4);
    const int64_t end = aStream.Position();
    const uint32_t checksum = CalcTableChecksum(aStream, offset, end - offset);
    total += checksum;
    // Tables are written in the preferred order, but each record goes to the slot given by its own
    // directory index.
    aStream.SetPosition(directory + 16 * int64_t(item.OffsetTableIndex));
    WriteTag(aStream, item.FontTable->TableTag());
    WriteUInt32BE(aStream, checksum);
    WriteUInt32BE(aStream, uint32_t(offset - start));
    WriteUInt32BE(aStream, uint32_t(length));
    aStream.SetPosition(end);
  }
  const int64_t end = aStream.Position();
  if (adjustmentAt >= 0) {
    // The header and directory can be summed only now that all records are filled in.
    total += CalcTableChecksum(aStream, start, headerLength);
    // Unsigned wraparound is intended: a total of 0xB1B0AFBB gives 0xFFFFFFFF, and adding that
    // back yields 0xB1B0AFBA. The checksum in the 'head' record stays the one taken with a zero
    // field.
    head->fCheckSumAdjustment = kWholeFontSum - total;
    aStream.SetPosition(adjustmentAt);
    WriteUInt32BE(aStream, head->fCheckSumAdjustment);
  }
  aStream.SetPosition(end);
}

void TTrueTypeCollectionFont::SaveToFile(const QString& aFileName) {
  SaveFileSafely(aFileName, [this](TStream& aStream) { SaveToStream(aStream); });
}

TTableHead* TTrueTypeCollectionFont::FontTableHead() const { return FontTables.TableAs<TTableHead>("head"); }
TTableName* TTrueTypeCollectionFont::FontTableName() const { return FontTables.TableAs<TTableName>("name"); }
TTableOS_2* TTrueTypeCollectionFont::FontTableOS_2() const { return FontTables.TableAs<TTableOS_2>("OS/2"); }

}  // namespace qm
