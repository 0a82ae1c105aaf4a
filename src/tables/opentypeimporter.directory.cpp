// The table directory of an sfnt stream and the factory that turns each
// record into its table object.
#include <algorithm>
#include <set>

#include "document/fontcontainer.h"
#include "document/streams.substream.h"
#include "document/tablehinting.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/unitwarningcollector.h"
#include "tables/opentypeimporter.h"
#include "tables/tableavar.h"
#include "tables/tablecff.h"
#include "tables/tablecmap.h"
#include "tables/tablecolr.h"
#include "tables/tablefvar.h"
#include "tables/tablegasp.h"
#include "tables/tablegvar.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tablehvar.h"
#include "tables/tablelist.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablemeta.h"
#include "tables/tablemvar.h"
#include "tables/tablename.h"
#include "tables/tableos_2.h"
#include "tables/tableotbase.h"
#include "tables/tablestat.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"

namespace qm {

namespace {

// Turns the table records of an sfnt stream into loaded table objects. ReadTableDirectory walks
// the records twice, tables with Header rows first, and passes them through LoadFontTable to
// CreateFontTable, which makes the object, gives it values from tables already listed, adds it to
// fFontTables and loads it. That list is the shared state: the accessors at the end search it,
// duplicates are found through it, and MoveKeptTables moves unknown and hinting tables out of it
// into the document. A bad record offset costs a warning, while a table that fails to load raises
// an error.
constexpr int64_t kRecordSize = 16;
constexpr int64_t kOffsetTableSize = 12;

bool IsTag(const TTag& aTag, const char* aText) { return SameTag(aTag, TTag(aText)); }

// Tables kept as uninterpreted bytes; together they may not pass the file's size.
bool IsRawKept(const TFontTable& aTable) {
  return dynamic_cast<const TTableUnknown*>(&aTable) != nullptr ||
         dynamic_cast<const TTableHinting*>(&aTable) != nullptr;
}

}  // namespace

std::unique_ptr<TFontTable> TOpenTypeImporter::CreateTableObject(const TTag& aTag, bool aOutlinesNeeded,
                                                                  bool aAllowUnknown) {
  const TTag tag = NormalizeTag(aTag);
  if (const TTableRow* row = FindTableRow(tag)) {
    // A known row decides alone: a Dropped one gives null even when aAllowUnknown is set, because
    // that switch counts just for tags without a row.
    if (row->Read == TTableRead::Dropped || (row->Read == TTableRead::Outlines && !aOutlinesNeeded)) return nullptr;
    return row->Make(tag);
  }
  return aAllowUnknown ? std::make_unique<TTableUnknown>(tag) : nullptr;
}

// Expects the stream at the offset table. Two origins are in play: the directory itself is
// addressed from start, the position on entry, while the offsets inside the records count from
// aBaseOffset.
void TOpenTypeImporter::ReadTableDirectory(TStream& aStream, int64_t aBaseOffset) {
  const int64_t start = aStream.Position();
  const int64_t streamSize = aStream.Size();
  aStream.RequireRemaining(kOffsetTableSize, "sfnt offset table");
  fVersion = ReadFixedRecBE(aStream);
  const uint16_t numTables = ReadUInt16BE(aStream);
  if (numTables == 0) return;
  // The arithmetic is 64-bit and happens before any record is read. With 10 tables the directory
  // takes 12 + 16 * 10 = 172 bytes, and a stream with fewer left after start ends the import here.
  const int64_t directoryEnd = start + kOffsetTableSize + kRecordSize * numTables;
  if (directoryEnd > streamSize)
    RaiseError(QStringLiteral("The table directory of %d tables needs %d bytes, the file holds %d"),
               {int(numTables), directoryEnd - start, streamSize - start});
  // Table data never starts inside the offset table or the directory.
  const int64_t lowest = std::max<int64_t>(96, kOffsetTableSize + kRecordSize * numTables);

  struct TRange {
    int64_t Begin, End;
    TTag Tag;
  };
  std::vector<TRange> ranges;
  int32_t created = 0;
  // Metrics, cmap and loca need values from other tables, yet the records may come in any order.
  // The first pass therefore loads the tables whose rows are marked Header, the second pass the
  // rest.
  for (const bool secondPass : {false, true}) {
    for (int32_t i = 0; i < numTables; ++i) {
      // Loading a table moves the stream, so each record is sought from start and not read on from
      // the last one.
      aStream.SetPosition(start + kOffsetTableSize + kRecordSize * i);
      const TTag tag = ReadTag(aStream);
      ReadUInt32BE(aStream);  // checksum
      const int64_t offset = ReadUInt32BE(aStream);
      int64_t length = ReadUInt32BE(aStream);
      // An offset equal to the stream's size still passes and leaves a table of length 0. The
      // warning is tied to the first pass, as both passes meet the same bad record.
      if (offset < lowest || aBaseOffset + offset > streamSize) {
        if (!secondPass) TWarningCollector::AddFmt(QStringLiteral("Invalid table offset: %d"), {offset});
        continue;
      }
      // A table running past the end is cut, not refused: with base 0, offset 1000, length 500 and
      // a stream of 1200 bytes, 200 remain. The cut length is what the overlap check and the
      // table's reader get.
      if (length > streamSize - aBaseOffset - offset) length = streamSize - aBaseOffset - offset;
      // Ranges are gathered in one pass so that no record is compared with itself. Empty tables
      // cannot overlap anything and stay out.
      if (!secondPass && length > 0) ranges.push_back({offset, offset + length, tag});
      aStream.SetPosition(aBaseOffset + offset);
      if (LoadFontTable(secondPass, aStream, tag, aBaseOffset + offset, length)) {
        ++created;
        // The directory has the first 20 percent of the progress: after 3 of 12 records this
        // reports 5. A record handled but not kept counts too.
        Progress(RoundToInt(double(created) / numTables * 20));
      }
    }
  }
  // After sorting by start, comparing neighbours is enough to see that an overlap exists. Ends are
  // exclusive, so 100 to 200 followed by 200 to 300 gives no warning, while a second start of 199
  // does. An overlap does not stop the import.
  std::sort(ranges.begin(), ranges.end(), [](const TRange& a, const TRange& b) { return a.Begin < b.Begin; });
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].Begin < ranges[i - 1].End)
      TWarningCollector::AddFmt(QStringLiteral("Font tables %s and %s overlap"),
                                {TagToString(ranges[i - 1].Tag), TagToString(ranges[i].Tag)});
  fFontTables.RemoveEmptyTables();
}

// Picks the records of the current pass: a Header row goes through when aSecondPass is false, any
// other tag, those without a row included, when it is true. True means the record was handled in
// this pass, not that a table was kept, since CreateFontTable may still drop it.
bool TOpenTypeImporter::LoadFontTable(bool aSecondPass, TStream& aStream, const TTag& aTag, int64_t aOffset,
                                      int64_t aLength) {
  const TTableRow* row = FindTableRow(NormalizeTag(aTag));
  const bool header = row && row->Read == TTableRead::Header;
  if (header == aSecondPass) return false;
  CreateFontTable(aStream, aTag, aOffset, aLength);
  return true;
}

// Hands a new table the values it needs but does not store itself, so it must run before
// LoadFromStream. The sources are looked up among the tables already loaded; where one is absent,
// the value is left as the table's constructor set it.
void TOpenTypeImporter::SetUpTable(TFontTable& aTable, int64_t aLength) {
  TTableMaxp* maxp = GetFontTableMaxp();
  if (auto* cmap = dynamic_cast<TTableCmap*>(&aTable)) {
    if (maxp) cmap->InitializeNumGlyphs(maxp->NumGlyphs());
  } else if (auto* hmtx = dynamic_cast<TTableHmtx*>(&aTable)) {
    if (TTableHhea* hhea = GetFontTableHhea()) hmtx->SetnumberOfHMetrics(hhea->NumberOfHMetrics);
    if (maxp) hmtx->InitializeNumGlyphs(maxp->NumGlyphs());
  } else if (auto* vmtx = dynamic_cast<TTableVmtx*>(&aTable)) {
    if (TTableVhea* vhea = GetFontTableVhea()) vmtx->SetNumOfLongVerMetrics(vhea->NumOfLongVerMetrics);
    if (maxp) vmtx->InitializeNumGlyphs(maxp->NumGlyphs());
  } else if (auto* cff = dynamic_cast<TTableCFF*>(&aTable)) {
    if (TTableHead* head = FontTableHead()) cff->SetUnitsPerEm(head->UnitsPerEm());
  } else if (auto* loca = dynamic_cast<TTableLoca*>(&aTable)) {
    if (TTableHead* head = FontTableHead()) {
      loca->indexToLocFormat = head->IndexToLocFormat;
      // loca holds one entry more than there are glyphs, of 2 bytes in format 0 and otherwise 4. A
      // length of 200 gives 99 glyphs in the short format and 49 in the long one.
      const int64_t count = head->IndexToLocFormat == 0 ? aLength / 2 - 1 : aLength / 4 - 1;
      // An empty table computes to -1 and becomes 0. An overlong one is held at 65535, as the
      // narrowing cast would otherwise wrap the count around.
      loca->NumGlyphs = uint16_t(std::clamp<int64_t>(count, 0, 65535));
      // A mismatch is reported, but the count taken from loca's own length stays in force.
      if (maxp && loca->NumGlyphs != maxp->NumGlyphs())
        TWarningCollector::AddFmt(QStringLiteral("numglyphs loca (%d) and maxp (%d) are different."),
                                  {int(loca->NumGlyphs), int(maxp->NumGlyphs())});
    }
  }
}

// Every early return below destroys the new object and leaves the table list as it was. The order
// of the checks matters: the duplicate check comes before the byte count, so a repeated raw table
// uses up none of the allowance.
void TOpenTypeImporter::CreateFontTable(TStream& aStream, const TTag& aTag, int64_t aOffset, int64_t aLength) {
  std::unique_ptr<TFontTable> table = CreateTableObject(aTag, OutlinesNeeded, OptionAllowUnknownTables);
  if (!table) {
    // Outlines left unread are not the font's loss; any other table is.
    const QString tag = TagToString(NormalizeTag(aTag));
    if (!IsTag(aTag, "glyf") && !IsTag(aTag, "loca") && !fFontContainer.DroppedTables().contains(tag))
      fFontContainer.DroppedTables() << tag;
    return;
  }
  // The long-metrics count comes from the header; without it the metrics
  // cannot be read, and a missing 'hhea' is reported as such.
  if ((dynamic_cast<TTableHmtx*>(table.get()) && !GetFontTableHhea()) ||
      (dynamic_cast<TTableVmtx*>(table.get()) && !GetFontTableVhea())) {
    TWarningCollector::AddFmt(QStringLiteral("Font table %s is ignored: its header table is missing"),
                              {TagToString(aTag)});
    return;
  }
  SetUpTable(*table, aLength);
  // The table loaded first wins; a later record with the same tag is discarded unread.
  if (GetFontTable(aTag)) {
    TWarningCollector::AddFmt(QStringLiteral("Duplicate font table: %s"), {TagToString(aTag)});
    return;
  }
  if (IsRawKept(*table)) {
    // The limit is on the sum, not on one table. In a stream of 1000 bytes with 700 kept, a table
    // of 400 is skipped and the sum stays 700, so a later one of 300 still fits.
    if (fKeptRawBytes + aLength > aStream.Size()) {
      TWarningCollector::AddFmt(QStringLiteral("Font table %s skipped: the kept tables would pass the file's size"),
                                {TagToString(aTag)});
      return;
    }
    fKeptRawBytes += aLength;
  }
  // The list owns the table from here on; listed just borrows it for the load.
  TFontTable* listed = fFontTables.Add(std::move(table));
  try {
    TSubStream window(aStream, aOffset, aLength);
    listed->LoadFromStream(window);
    // The paints of a version 1 table are not modelled: the document keeps
    // its bytes, and the export writes them back while the glyph ids hold.
    if (const auto* colr = dynamic_cast<const TTableCOLR*>(listed); colr && colr->Version() >= 1) {
      // The copy goes straight to the document's unknown tables, because the parsed COLR table
      // already holds this tag in the list. It reads through a second substream, the first having
      // been used by the parser.
      auto kept = std::make_unique<TTableUnknown>(aTag);
      TSubStream bytes(aStream, aOffset, aLength);
      kept->LoadFromStream(bytes);
      fFontContainer.UnknownTables().Add(std::move(kept));
    }
  } catch (const FontException& e) {
    // The reader's own message is kept behind the tag and the offset. aOffset already includes the
    // base, so it is a position in the whole stream.
    RaiseError(QStringLiteral("Font table %s at offset %d: %s"), {TagToString(aTag), aOffset, e.Message()});
  } catch (const Exception& e) {
    RaiseError(QStringLiteral("Font table %s at offset %d: %s"), {TagToString(aTag), aOffset, e.Message()});
  }
}

void TOpenTypeImporter::MoveKeptTables(const TImportStepTables& aHinting) {
  // Counting down keeps the indexes still to be visited valid while Extract removes entries.
  // Unknown tables move whether or not a row of the step names them.
  for (int32_t i = fFontTables.Count() - 1; i >= 0; --i)
    if (dynamic_cast<TTableUnknown*>(fFontTables.Get(i))) {
      std::unique_ptr<TFontTable> table = fFontTables.Extract(i);
      // The dynamic_cast above has proved the type, so the static_cast holds, and release passes
      // ownership on without a copy.
      fFontContainer.UnknownTables().Add(std::unique_ptr<TTableUnknown>(static_cast<TTableUnknown*>(table.release())));
    }
  // In the list's order from its end, as the document has always kept them.
  for (int32_t i = fFontTables.Count() - 1; i >= 0; --i)
    if (aHinting.Take<TTableHinting>(fFontTables.Get(i)->TableTag())) {
      std::unique_ptr<TFontTable> table = fFontTables.Extract(i);
      fFontContainer.HintingTables().Add(std::unique_ptr<TTableHinting>(static_cast<TTableHinting*>(table.release())));
    }
}

// The accessors search the list at each call and hold no pointer, so the answer changes as tables
// load or are moved out. A font without the table gives null, which callers have to expect.
TTableHead* TOpenTypeImporter::FontTableHead() const { return fFontTables.TableAs<TTableHead>("head"); }
TTableHhea* TOpenTypeImporter::GetFontTableHhea() const { return fFontTables.TableAs<TTableHhea>("hhea"); }
TTableHmtx* TOpenTypeImporter::GetFontTableHmtx() const { return fFontTables.TableAs<TTableHmtx>("hmtx"); }
TTableLoca* TOpenTypeImporter::FontTableLoca() const { return fFontTables.TableAs<TTableLoca>("loca"); }
TTableMaxp* TOpenTypeImporter::GetFontTableMaxp() const { return fFontTables.TableAs<TTableMaxp>("maxp"); }
TTableName* TOpenTypeImporter::GetFontTableName() const { return fFontTables.TableAs<TTableName>("name"); }
TTableVhea* TOpenTypeImporter::GetFontTableVhea() const { return fFontTables.TableAs<TTableVhea>("vhea"); }
TTableVmtx* TOpenTypeImporter::GetFontTableVmtx() const { return fFontTables.TableAs<TTableVmtx>("vmtx"); }
TTableCmap* TOpenTypeImporter::GetFontTableCmap() const { return fFontTables.TableAs<TTableCmap>("cmap"); }
TTableGasp* TOpenTypeImporter::GetFontTableGasp() const { return fFontTables.TableAs<TTableGasp>("gasp"); }
TTableMeta* TOpenTypeImporter::GetFontTableMeta() const { return fFontTables.TableAs<TTableMeta>("meta"); }
TTableOS_2* TOpenTypeImporter::GetFontTableOS2() const { return fFontTables.TableAs<TTableOS_2>("OS/2"); }
TTableGlyf* TOpenTypeImporter::GetFontTableGlyf() const { return fFontTables.TableAs<TTableGlyf>("glyf"); }
TTableGDEF* TOpenTypeImporter::GetFontTableGDEF() const { return fFontTables.TableAs<TTableGDEF>("GDEF"); }
TTableGPOS* TOpenTypeImporter::GetFontTableGPOS() const { return fFontTables.TableAs<TTableGPOS>("GPOS"); }
TTableGSUB* TOpenTypeImporter::GetFontTableGSUB() const { return fFontTables.TableAs<TTableGSUB>("GSUB"); }
TTableAvar* TOpenTypeImporter::GetFontTableAvar() const { return fFontTables.TableAs<TTableAvar>("avar"); }
TTableFvar* TOpenTypeImporter::GetFontTableFvar() const { return fFontTables.TableAs<TTableFvar>("fvar"); }
TTableGvar* TOpenTypeImporter::GetFontTableGvar() const { return fFontTables.TableAs<TTableGvar>("gvar"); }
TTableHVAR* TOpenTypeImporter::GetFontTableHVAR() const { return fFontTables.TableAs<TTableHVAR>("HVAR"); }
TTableMVAR* TOpenTypeImporter::GetFontTableMVAR() const { return fFontTables.TableAs<TTableMVAR>("MVAR"); }
TTableSTAT* TOpenTypeImporter::GetFontTableSTAT() const { return fFontTables.TableAs<TTableSTAT>("STAT"); }
TTableVVAR* TOpenTypeImporter::GetFontTableVVAR() const { return fFontTables.TableAs<TTableVVAR>("VVAR"); }

}  // namespace qm
