/*
 * Reads, builds, compacts and writes item variation stores: a list of regions, and subtables whose
 * rows hold one delta per region column. Column i of a row belongs to RegionIndexes[i], so code
 * that moves a column has to move both. Rows are addressed by an outer (subtable) and inner (row)
 * index. MergeVariation returns that pair at once, while entries queued through CollectVariation
 * get theirs from ProcessCollectedEntries, after subtables have been merged. Regions have to be
 * registered through ForceRegion before rows can refer to them.
 */
#include "variations/variations.itemstore.h"

#include <algorithm>
#include <unordered_map>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.format.h"
#include "variations/variations.layoutinterpolators.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Top bit of the word-count field. When set, wide deltas take 4 bytes and narrow ones 2, instead
// of 2 and 1; the other 15 bits are the count.
constexpr uint16_t kLongWords = 0x8000;

// Raises when a count or an index does not fit the 16 bits the file has for it.
void RequireWord(int64_t aValue, const char* aWhat) {
  // 0 and 65535 both pass.
  if (aValue < 0 || aValue > 0xFFFF)
    RaiseFontExceptionFmt(QStringLiteral("Item variation store: %s %d does not fit 16 bits"),
                          {QString::fromLatin1(aWhat), aValue});
}

}  // namespace

// ---------------------------------------------------------------------------
// TMVValueRecords

TMVValueRecord& TMVValueRecords::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

// Records live on the heap, so the returned reference stays valid when the vector grows.
TMVValueRecord& TMVValueRecords::Add() {
  fItems.push_back(std::make_unique<TMVValueRecord>());
  return *fItems.back();
}

// The table is searched by tag, so records have to be in ascending tag order. The stable sort
// keeps records with equal tags in the order they were added.
void TMVValueRecords::SortByTag() {
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return TagToUInt32(a->valueTag) < TagToUInt32(b->valueTag);
  });
}

// ---------------------------------------------------------------------------
// TVariationRegionList

const TVariationRegion& TVariationRegionList::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

// Stores a copy of the three tuples without a link to the axes, and returns its index. Equal
// regions are not looked for here; ForceRegion does that.
int32_t TVariationRegionList::Add(const TVariationRegion& aRegion) {
  fItems.push_back(
      std::make_unique<TVariationRegion>(aRegion.StartTuple(), aRegion.PeakTuple(), aRegion.EndTuple(), nullptr));
  return Count() - 1;
}

int32_t TVariationRegionList::FindEqualRegion(const TVariationRegion& aRegion) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->EqualsEx(aRegion)) return int32_t(i);
  return -1;
}

void TVariationRegionList::LoadFromStream(TStream& aStream, int32_t aAxesCount) {
  const uint16_t axisCount = ReadUInt16BE(aStream);
  const uint16_t regionCount = ReadUInt16BE(aStream);
  // On a mismatch no region is added, and the subtables can still be loaded. GetDelta then skips
  // their columns because the region indexes are not valid.
  if (axisCount != aAxesCount) {
    TWarningCollector::AddFmt(
        QStringLiteral("Item variation store: the region list has %d axes, the font %d; its regions are not used"),
        {int32_t(axisCount), aAxesCount});
    return;
  }
  // Each axis takes three 2-byte values, so 3 regions on 2 axes need 3 * 2 * 6 = 36 bytes.
  aStream.RequireRemaining(int64_t(regionCount) * axisCount * 6, "variation regions");
  fItems.reserve(fItems.size() + regionCount);
  for (int32_t r = 0; r < regionCount; ++r) {
    auto region = std::make_unique<TVariationRegion>();
    for (int32_t a = 0; a < axisCount; ++a) {
      region->StartTuple().Add(ReadF2Dot14(aStream));
      region->PeakTuple().Add(ReadF2Dot14(aStream));
      region->EndTuple().Add(ReadF2Dot14(aStream));
    }
    fItems.push_back(std::move(region));
  }
}

// The tuples of each region need at least aAxisCount values. They are written interleaved, start,
// peak and end for one axis before the next, as LoadFromStream reads them.
void TVariationRegionList::SaveToStream(TStream& aStream, int32_t aAxisCount) const {
  RequireWord(aAxisCount, "axis count");
  RequireWord(Count(), "region count");
  WriteUInt16BE(aStream, uint16_t(aAxisCount));
  WriteUInt16BE(aStream, uint16_t(Count()));
  for (const auto& region : fItems)
    for (int32_t a = 0; a < aAxisCount; ++a) {
      WriteF2Dot14(aStream, region->StartTuple()[a]);
      WriteF2Dot14(aStream, region->PeakTuple()[a]);
      WriteF2Dot14(aStream, region->EndTuple()[a]);
    }
}

// ---------------------------------------------------------------------------
// TDeltaSets

TDeltaSet& TDeltaSets::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

TDeltaSet& TDeltaSets::Add() { return Add(std::make_unique<TDeltaSet>()); }

TDeltaSet& TDeltaSets::Add(std::unique_ptr<TDeltaSet> aRow) {
  fItems.push_back(std::move(aRow));
  return *fItems.back();
}

// Hands the row over without copying it, so its address stays the same. ProcessCollectedEntries
// relies on this: its entries point at rows while these move between subtables.
std::unique_ptr<TDeltaSet> TDeltaSets::Extract(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  std::unique_ptr<TDeltaSet> row = std::move(fItems[static_cast<size_t>(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  return row;
}

// Tests whether the row needs 8 or 16 bits in the same columns as the first row. With (5, 300)
// first, (-7, 200) passes and (200, 300) does not. The first row can stand for the rest only while
// the rows share one width pattern. aDeltaSet needs at least as many columns as the first row.
bool TDeltaSets::AddDeltaSetMaintainsOptimizedShortDeltaCount(const TDeltaSet& aDeltaSet) const {
  if (fItems.empty()) return true;
  const TDeltaSet& first = *fItems.front();
  for (int32_t j = 0; j < first.Count(); ++j)
    if (FitsInt8(aDeltaSet[j]) != FitsInt8(first[j])) return false;
  return true;
}

bool TDeltaSets::AllZero() const {
  return std::all_of(fItems.begin(), fItems.end(), [](const auto& row) { return row->AllZero(); });
}

// Appends to the rows already present; TItemVariationDataSubtable::Assign clears them first.
void TDeltaSets::Assign(const TDeltaSets& aOther) {
  for (const auto& row : aOther.fItems) fItems.push_back(std::make_unique<TDeltaSet>(*row));
}

// Rows are compared position by position, so the same rows in another order do not match.
bool TDeltaSets::Matches(const TDeltaSets& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i]->Matches(*aOther.fItems[i])) return false;
  return true;
}

// Goes with an insertion into RegionIndexes at the same place. A zero delta adds nothing, so the
// rows keep their meaning.
void TDeltaSets::InsertZero(int32_t aIndex) {
  for (auto& row : fItems) row->Insert(aIndex, 0);
}

// True when there are no rows.
bool TDeltaSets::IndexFitsInINT8(int32_t aIndex) const {
  for (const auto& row : fItems)
    if (!FitsInt8(row->Items(aIndex))) return false;
  return true;
}

// One word count serves all rows of a subtable in the file, so the row with the largest count
// decides.
int32_t TDeltaSets::CalcShortDeltaCount() const {
  int32_t count = 0;
  for (const auto& row : fItems) count = std::max(count, row->CalcShortDeltaCount());
  return count;
}

// Counts the columns in which at least one row needs 16 bits, wherever they stand; Optimize moves
// these to the front. Rows (1, 300) and (2, 5) give 1, for the second column.
int32_t TDeltaSets::CalcOptimizedShortDeltaCount() const {
  if (fItems.empty()) return 0;
  int32_t count = 0;
  for (int32_t j = 0; j < fItems.front()->Count(); ++j)
    if (!IndexFitsInINT8(j)) ++count;
  return count;
}

// ---------------------------------------------------------------------------
// TItemVariationDataSubtable

void TItemVariationDataSubtable::Clear() {
  RegionIndexes.Clear();
  DeltaSets.Clear();
}

void TItemVariationDataSubtable::Assign(const TItemVariationDataSubtable& aSource) {
  Clear();
  RegionIndexes.Assign(aSource.RegionIndexes);
  DeltaSets.Assign(aSource.DeltaSets);
}

int32_t TItemVariationDataSubtable::FindEqualSet(const TDeltaSet& aSet) const {
  for (int32_t i = 0; i < DeltaSets.Count(); ++i)
    if (DeltaSets[i].Matches(aSet)) return i;
  return -1;
}

bool TItemVariationDataSubtable::Same(const TItemVariationDataSubtable& aOther) const {
  return RegionIndexes.Matches(aOther.RegionIndexes) && DeltaSets.Matches(aOther.DeltaSets);
}

// Widens a copy of aOther to this subtable's columns and takes over its rows. With columns [0, 2,
// 5] here, a row (7) for [2] becomes (0, 7, 0). Columns [5, 2] grow to [0, 2, 5, 2], which does
// not match, so the result is false. On failure neither subtable has changed.
bool TItemVariationDataSubtable::Merge(const TItemVariationDataSubtable& aOther) {
  TItemVariationDataSubtable copy;
  copy.Assign(aOther);
  for (int32_t i = 0; i < RegionIndexes.Count(); ++i) {
    if (i < copy.RegionIndexes.Count() && copy.RegionIndexes[i] == RegionIndexes[i]) continue;
    copy.RegionIndexes.Insert(i, RegionIndexes[i]);
    copy.DeltaSets.InsertZero(i);
  }
  if (!copy.RegionIndexes.Matches(RegionIndexes)) return false;
  while (copy.DeltaSets.Count() > 0) DeltaSets.Add(copy.DeltaSets.Extract(0));
  return true;
}

// Moves the columns that fit 8 bits behind those that need 16, keeping the order within both
// kinds. With regions [3, 4, 7] where just 4 is wide, the result is [4, 3, 7]. Rows keep their
// position and address, so row indexes and pointers stay valid.
void TItemVariationDataSubtable::Optimize() {
  int32_t column = 0;
  for (int32_t examined = 0; examined < RegionIndexes.Count(); ++examined) {
    // After a narrow column has gone to the end, the next one has slid into its place, so column
    // advances for wide ones only. The separate count of examined columns ends the loop before
    // moved columns come round again.
    if (!DeltaSets.IndexFitsInINT8(column)) {
      ++column;
      continue;
    }
    const int32_t region = RegionIndexes[column];
    RegionIndexes.Delete(column);
    RegionIndexes.Add(region);
    for (int32_t r = 0; r < DeltaSets.Count(); ++r) {
      TDeltaSet& row = DeltaSets[r];
      const int32_t value = row[column];
      row.Delete(column);
      row.Add(value);
    }
  }
}

int32_t TItemVariationDataSubtable::OptimizedSubtableSize() const {
  // 0 marks a size not worked out yet, which a real size cannot be, as the header alone takes 6
  // bytes. Ten rows of 3 columns, 1 of them wide, take 6 + 2 * 3 + 10 * (2 + 2) = 52 bytes.
  if (fOptimizedSubtableSize == 0) {
    const int32_t columns = RegionIndexes.Count();
    if (columns == 0) {
      fOptimizedSubtableSize = 6;
    } else {
      const int32_t words = DeltaSets.CalcOptimizedShortDeltaCount();
      fOptimizedSubtableSize = 6 + 2 * columns + DeltaSets.Count() * (2 * words + (columns - words));
    }
  }
  return fOptimizedSubtableSize;
}

void TItemVariationDataSubtable::LoadFromStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t itemCount = ReadUInt16BE(aStream);
  const uint16_t wordField = ReadUInt16BE(aStream);
  const uint16_t regionCount = ReadUInt16BE(aStream);
  const bool longWords = (wordField & kLongWords) != 0;
  const int32_t wordCount = wordField & 0x7FFF;
  // The wide columns are the first wordCount ones, so there cannot be more of them than regions.
  if (wordCount > regionCount)
    RaiseFontExceptionFmt(
        QStringLiteral("Item variation data at %d: %d wide deltas for %d regions"),
        {start, wordCount, int32_t(regionCount)});
  aStream.RequireRemaining(2 * int64_t(regionCount), "item variation region indexes");
  RegionIndexes.Reserve(regionCount);
  for (int32_t i = 0; i < regionCount; ++i) RegionIndexes.Add(ReadUInt16BE(aStream));
  const int64_t wide = longWords ? 4 : 2;
  const int64_t narrow = longWords ? 2 : 1;
  // For 3 regions with 1 wide column a row takes 2 + 2 * 1 = 4 bytes, or 4 + 2 * 2 = 8 with long
  // words.
  const int64_t rowSize = wordCount * wide + (regionCount - wordCount) * narrow;
  // Comes before the allocation, so counts the stream cannot back up do not claim memory.
  aStream.RequireRemaining(rowSize * itemCount, "item variation delta sets");
  QByteArray block(int(rowSize * itemCount), Qt::Uninitialized);
  aStream.ReadBuffer(block.data(), block.size());
  const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
  for (int32_t item = 0; item < itemCount; ++item) {
    TDeltaSet& row = DeltaSets.Add();
    row.Reserve(regionCount);
    for (int32_t i = 0; i < regionCount; ++i) {
      const int64_t size = i < wordCount ? wide : narrow;
      // The values are big-endian two's complement, and the casts to the signed type of the stored
      // width extend the sign: the bytes FF FE give -2, not 65534.
      int32_t value = 0;
      if (size == 4)
        value = int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
      else if (size == 2)
        value = int16_t(uint16_t((p[0] << 8) | p[1]));
      else
        value = int8_t(p[0]);
      p += size;
      row.Add(value);
    }
  }
}

void TItemVariationDataSubtable::SaveToStream(TStream& aStream) const {
  const int32_t columns = RegionIndexes.Count();
  RequireWord(DeltaSets.Count(), "row count");
  RequireWord(columns, "region count");
  // The count describes the columns as they stand, so the data is smallest when Optimize has run
  // first.
  const int32_t words = DeltaSets.CalcShortDeltaCount();
  // Everything is gathered here first, so an exception from one of the checks leaves aStream
  // untouched.
  QByteArray out;
  // Appends the low 16 bits, high byte first: -2 becomes FF FE.
  auto word = [&out](int32_t v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
  };
  word(DeltaSets.Count());
  word(words);
  word(columns);
  for (int32_t region : RegionIndexes) {
    RequireWord(region, "region index");
    word(region);
  }
  for (int32_t r = 0; r < DeltaSets.Count(); ++r) {
    const TDeltaSet& row = DeltaSets[r];
    // The file has no row length of its own, so a row of another length would shift all the data
    // after it.
    if (row.Count() != columns)
      RaiseFontExceptionFmt(QStringLiteral("Item variation data: row %d has %d deltas for %d regions"),
                            {r, row.Count(), columns});
    for (int32_t i = 0; i < columns; ++i) {
      const int32_t value = row[i];
      if (i < words) {
        // Deltas are written with at most 16 bits; the long form that LoadFromStream accepts is
        // not produced here.
        if (!FitsInt16(value))
          RaiseFontExceptionFmt(QStringLiteral("Delta %d does not fit the 16 bits of the item variation store"),
                                {value});
        word(value);
      } else {
        // Relies on the word count covering the columns that need 16 bits, since just the low byte
        // is kept: -3 becomes FD.
        out.append(char(value & 0xFF));
      }
    }
  }
  aStream.WriteBuffer(out.constData(), out.size());
}

// ---------------------------------------------------------------------------
// TItemVariationDataSubtables

TItemVariationDataSubtable& TItemVariationDataSubtables::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

// The subtable lives on the heap, so references and pointers to it survive growth of the list and
// deletion of other subtables.
TItemVariationDataSubtable& TItemVariationDataSubtables::Add() {
  fItems.push_back(std::make_unique<TItemVariationDataSubtable>());
  return *fItems.back();
}

void TItemVariationDataSubtables::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

// Compares addresses, not contents; FindEqualSubtable compares contents.
int32_t TItemVariationDataSubtables::IndexOf(const TItemVariationDataSubtable* aSubtable) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].get() == aSubtable) return int32_t(i);
  return -1;
}

// The word counts are compared after halving, so 2 and 3 match each other, but 1 and 2 do not. The
// columns have to be the same regions in the same order.
int32_t TItemVariationDataSubtables::FindOptimalOuterIndex(const TItemVariationDataSubtable& aOther) const {
  const int32_t wanted = aOther.DeltaSets.CalcShortDeltaCount() / 2;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->RegionIndexes.Matches(aOther.RegionIndexes) &&
        fItems[i]->DeltaSets.CalcShortDeltaCount() / 2 == wanted)
      return int32_t(i);
  return -1;
}

// Besides equal columns it asks for the same width pattern, so that a row of small deltas is not
// placed among rows with wide columns, or the reverse.
int32_t TItemVariationDataSubtables::FindByOuterIndexAndShortDeltaCount(const TIntegerList& aRegionIndexes,
                                                                        const TDeltaSet& aRow) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->RegionIndexes.Matches(aRegionIndexes) &&
        fItems[i]->DeltaSets.AddDeltaSetMaintainsOptimizedShortDeltaCount(aRow))
      return int32_t(i);
  return -1;
}

int32_t TItemVariationDataSubtables::FindEqualRegion(const TIntegerList& aRegionIndexes) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->RegionIndexes.Matches(aRegionIndexes)) return int32_t(i);
  return -1;
}

// aIndexEnd is inclusive. Both ends are limited to the list, so a range outside it gives -1.
int32_t TItemVariationDataSubtables::FindEqualSubtable(const TItemVariationDataSubtable& aOther, int32_t aIndexStart,
                                                       int32_t aIndexEnd) const {
  for (int32_t i = std::max(aIndexStart, 0); i <= aIndexEnd && i < Count(); ++i)
    if (fItems[size_t(i)]->Same(aOther)) return i;
  return -1;
}

namespace {

// A possible merge. Item1 has the fuller columns, but it is Item2 that survives and takes the
// rows. The pointers are not owned, so candidates have to go before their subtable is deleted.
struct TCombinedItems {
  TItemVariationDataSubtable* Item1;
  TItemVariationDataSubtable* Item2;
  int32_t Savings;
};

// Per column of a subtable (as many as its first row has), whether a row
// needs 16 bits there.
using TWordColumns = std::vector<uint8_t>;
TWordColumns WordColumnsOf(const TItemVariationDataSubtable& aItem) {
  const TDeltaSets& rows = aItem.DeltaSets;
  TWordColumns words(size_t(rows.Count() > 0 ? rows[0].Count() : 0), 0);
  for (int32_t r = 0; r < rows.Count(); ++r) {
    const TDeltaSet& row = rows[r];
    for (size_t j = 0; j < words.size(); ++j)
      if (!words[j] && !FitsInt8(row[int32_t(j)])) words[j] = 1;
  }
  return words;
}

// The optimized size of aItem1 merged with aItem2 (TItemVariationDataSubtable::
// Merge, aItem2's rows after aItem1's), worked out from both without making
// the merged subtable: -1 when aItem2's columns are no subsequence of
// aItem1's. aItem2's columns go where Merge puts them, each to the first of
// aItem1's columns from its place on that has its region.
int32_t MergedSize(const TItemVariationDataSubtable& aItem1, const TWordColumns& aWords1,
                   const TItemVariationDataSubtable& aItem2, const TWordColumns& aWords2) {
  const TIntegerList& columns1 = aItem1.RegionIndexes;
  const TIntegerList& columns2 = aItem2.RegionIndexes;
  const int32_t count1 = columns1.Count(), count2 = columns2.Count();
  const int32_t rows1 = aItem1.DeltaSets.Count(), rows2 = aItem2.DeltaSets.Count();
  // The merged rows' columns are its first row's: aItem1's first, else one
  // of aItem2's filled out to aItem1's columns.
  const size_t counted = rows1 > 0 ? aWords1.size() : rows2 > 0 ? size_t(count1) : 0;
  // For columns [0, 2, 5] with 3 rows and column 0 wide, and columns [2] with 2 rows and a wide
  // column, words becomes 2. The size is then 6 + 2 * 3 + 5 * (2 * 2 + 1) = 37.
  int32_t taken = 0, words = 0;
  for (int32_t i = 0; i < count1; ++i) {
    bool word = size_t(i) < counted && rows1 > 0 && aWords1[size_t(i)];
    if (taken < count2 && columns2[taken] == columns1[i]) {
      if (size_t(i) < counted && size_t(taken) < aWords2.size() && aWords2[size_t(taken)]) word = true;
      ++taken;
    }
    words += word ? 1 : 0;
  }
  // A column left over has a region that aItem1 lacks or holds in another order.
  if (taken != count2) return -1;
  if (count1 == 0) return 6;
  return 6 + 2 * count1 + (rows1 + rows2) * (2 * words + (count1 - words));
}

void TryCombination(std::vector<TCombinedItems>& aCandidates, TItemVariationDataSubtable& aItem1,
                    const TWordColumns& aWords1, TItemVariationDataSubtable& aItem2, const TWordColumns& aWords2) {
  // The 4 added to each size below is the subtable's offset in the store's header, which a merge
  // saves once. Sizes 52 and 16 with a merged size of 60 save 56 + 20 - 64 = 12 bytes.
  const int32_t merged = MergedSize(aItem1, aWords1, aItem2, aWords2);
  if (merged < 0) return;
  // The subtables' own sizes are asked only now, as they were when the
  // merged copy was made first: a size is kept from its first request on.
  const int32_t savings =
      (aItem1.OptimizedSubtableSize() + 4) + (aItem2.OptimizedSubtableSize() + 4) - (merged + 4);
  if (savings > 0) aCandidates.push_back({&aItem1, &aItem2, savings});
}

}  // namespace

// Greedy merging: the pair with the largest saving goes first, and the rest is weighed again,
// until no merge saves bytes. Both orders of a pair are tried, because one subtable's columns have
// to contain the other's. Outer and inner indexes taken before this call are no longer valid after
// it.
void TItemVariationDataSubtables::CombineSubtables() {
  std::unordered_map<const TItemVariationDataSubtable*, TWordColumns> words;
  for (auto& item : fItems) words[item.get()] = WordColumnsOf(*item);
  std::vector<TCombinedItems> candidates;
  for (auto& a : fItems)
    for (auto& b : fItems)
      if (a != b) TryCombination(candidates, *a, words[a.get()], *b, words[b.get()]);
  while (!candidates.empty()) {
    size_t best = 0;
    // On equal savings the earlier candidate wins, which keeps the result independent of the map's
    // order.
    for (size_t i = 1; i < candidates.size(); ++i)
      if (candidates[i].Savings > candidates[best].Savings) best = i;
    TItemVariationDataSubtable* item1 = candidates[best].Item1;
    TItemVariationDataSubtable* item2 = candidates[best].Item2;
    // Item2's columns are a subsequence of Item1's: it takes Item1's columns
    // and then Item1's rows.
    for (int32_t i = 0; i < item1->RegionIndexes.Count(); ++i) {
      // The same widening as in Merge, done in place on item2. It cannot fail, since MergedSize
      // has already found that the columns fit.
      if (i < item2->RegionIndexes.Count() && item2->RegionIndexes[i] == item1->RegionIndexes[i]) continue;
      item2->RegionIndexes.Insert(i, item1->RegionIndexes[i]);
      item2->DeltaSets.InsertZero(i);
    }
    while (item1->DeltaSets.Count() > 0) item2->DeltaSets.Add(item1->DeltaSets.Extract(0));
    // item1 is about to be deleted, and item2 has new columns and rows, so candidates naming
    // either are out of date.
    std::erase_if(candidates, [&](const TCombinedItems& c) {
      return c.Item1 == item1 || c.Item2 == item1 || c.Item1 == item2 || c.Item2 == item2;
    });
    words.erase(item1);
    // item1 has no rows left by now, so deleting it does not free a row that an entry still points
    // at.
    Delete(IndexOf(item1));
    // References into an unordered_map survive insertions, so this one stays good during the
    // lookups in the loop below.
    TWordColumns& words2 = words[item2];
    words2 = WordColumnsOf(*item2);
    // Just the pairs with item2 have to be tried again; the other subtables have not changed.
    for (auto& s : fItems) {
      if (s.get() == item2) continue;
      TWordColumns& wordsS = words[s.get()];
      TryCombination(candidates, *s, wordsS, *item2, words2);
      TryCombination(candidates, *item2, words2, *s, wordsS);
    }
  }
}

// ---------------------------------------------------------------------------
// TItemVariationOptimizeEntry

void TItemVariationOptimizeEntry::MoveRegionToFront(int32_t aRegionIndex) {
  // Nothing happens when the region is absent (-1) or already in front (0). Region and delta move
  // together, so the columns stay matched.
  const int32_t position = RegionIndexes.IndexOf(aRegionIndex);
  if (position <= 0) return;
  RegionIndexes.Delete(position);
  RegionIndexes.Insert(0, aRegionIndex);
  const int32_t delta = DeltaSet[position];
  DeltaSet.Delete(position);
  DeltaSet.Insert(0, delta);
}

// False also when the entry has no column for the region.
bool TItemVariationOptimizeEntry::NeedsWord(int32_t aRegionIndex) const {
  const int32_t position = RegionIndexes.IndexOf(aRegionIndex);
  return position >= 0 && !FitsInt8(DeltaSet[position]);
}

// ---------------------------------------------------------------------------
// TItemVariationStore

const TItemVariationOptimizeEntry& TItemVariationStore::QueuedEntry(int32_t aIndex) const {
  CheckListIndex(aIndex, QueuedEntryCount());
  return *fEntries[static_cast<size_t>(aIndex)];
}

// The queued entries go too, so references returned by CollectVariation end here.
void TItemVariationStore::Clear() {
  fVariationRegionList.Clear();
  fItemVariationDataSubtables.Clear();
  fEntries.clear();
}

void TItemVariationStore::LoadFromStream(TStream& aStream, int32_t aAxesCount) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  // With another format the store is left as it was, and no error is raised.
  if (format != 1) return;
  const uint32_t regionListOffset = ReadUInt32BE(aStream);
  const uint16_t subtableCount = ReadUInt16BE(aStream);
  aStream.RequireRemaining(4 * int64_t(subtableCount), "item variation data offsets");
  std::vector<uint32_t> offsets(subtableCount);
  for (uint32_t& offset : offsets) offset = ReadUInt32BE(aStream);
  const int64_t end = aStream.Size();
  // Offsets count from the start of the store, not of the stream. The sum is 64-bit, so a large
  // offset cannot wrap round.
  auto seekTo = [&](uint32_t aOffset, const char* aWhat) {
    if (start + int64_t(aOffset) > end)
      RaiseFontExceptionFmt(QStringLiteral("Item variation store at %d: %s offset %d lies beyond the data"),
                            {start, QString::fromLatin1(aWhat), int64_t(aOffset)});
    aStream.SetPosition(start + aOffset);
  };
  seekTo(regionListOffset, "region list");
  fVariationRegionList.LoadFromStream(aStream, aAxesCount);
  for (uint32_t offset : offsets) {
    TItemVariationDataSubtable& subtable = fItemVariationDataSubtables.Add();
    // A null offset still gets its empty subtable, so that the outer indexes of the following ones
    // stay right.
    if (offset == 0) continue;
    seekTo(offset, "variation data");
    subtable.LoadFromStream(aStream);
  }
}

void TItemVariationStore::SaveToStream(TStream& aStream, int32_t aAxisCount) const {
  const int32_t n = fItemVariationDataSubtables.Count();
  RequireWord(n, "subtable count");
  // The region list is written to memory first, because its size decides where the subtables
  // start.
  TMemoryStream regions;
  fVariationRegionList.SaveToStream(regions, aAxisCount);
  // The layout is an 8-byte header, n offsets of 4 bytes, the regions, then the data. With 2
  // subtables and 28 bytes of regions, the regions start at 16 and the data at 44.
  TVarDataOptimizer data(8 + 4 * int64_t(n) + regions.Size());
  std::vector<int64_t> offsets;
  offsets.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) offsets.push_back(data.GetOffset(fItemVariationDataSubtables[i]));
  // Checked before the first write, so a store that is too large leaves aStream untouched.
  if (data.Offset() + data.Stream().Bytes().size() > 0xFFFFFFFFll)
    RaiseFontException(QStringLiteral("Item variation store: the data exceeds 32-bit offsets"));
  WriteUInt16BE(aStream, 1);
  WriteUInt32BE(aStream, uint32_t(8 + 4 * n));
  WriteUInt16BE(aStream, uint16_t(n));
  for (int64_t offset : offsets) WriteUInt32BE(aStream, uint32_t(offset));
  aStream.WriteBuffer(regions.Bytes().constData(), regions.Size());
  aStream.WriteBuffer(data.Stream().Bytes().constData(), data.Stream().Bytes().size());
}

// Adds up delta times region scalar over the columns and rounds once at the end, so that fractions
// are not lost on the way. Scalars 0.5 and 1 with deltas 30 and -4 give 15 - 4 = 11. An index pair
// of none, or one outside the store, means no change and gives 0.
int32_t TItemVariationStore::GetDelta(const TVarTuple& aTuple, int32_t aDeltaOuter, int32_t aDeltaInner) const {
  if (aDeltaOuter == TDeltaSetIndex::kNone && aDeltaInner == TDeltaSetIndex::kNone) return 0;
  if (!fItemVariationDataSubtables.ValidIndex(aDeltaOuter)) return 0;
  const TItemVariationDataSubtable& subtable = fItemVariationDataSubtables[aDeltaOuter];
  if (!subtable.DeltaSets.ValidIndex(aDeltaInner)) return 0;
  const TDeltaSet& row = subtable.DeltaSets[aDeltaInner];
  double sum = 0;
  // Guards against a row whose length differs from the number of regions.
  const int32_t columns = std::min(subtable.RegionIndexes.Count(), row.Count());
  for (int32_t i = 0; i < columns; ++i) {
    const int32_t region = subtable.RegionIndexes[i];
    if (!fVariationRegionList.ValidIndex(region)) continue;
    sum += fVariationRegionList[region].CalcScalar(aTuple) * row[i];
  }
  return RoundToInt(sum);
}

// Evaluates the record at the master's own location and passes the rounded delta on under the
// metric's tag.
void TItemVariationStore::Apply(TFontMaster& aFontMaster, const TMVValueRecord& aValueRecord) const {
  const int32_t delta = GetDelta(aFontMaster.GetTuple(), aValueRecord.deltaSetOuterIndex, aValueRecord.deltaSetInnerIndex);
  if (delta != 0) aFontMaster.Metrics().ProcessDelta(aValueRecord.valueTag, delta);
}

// The deltas come from the caller here, and the store supplies just the regions of the subtable
// aDeltaOuter. That index has to be valid, and aDeltaSet needs a delta for each of the subtable's
// regions.
int32_t TItemVariationStore::GetCFF2Delta(const TVarTuple& aTuple, int32_t aDeltaOuter,
                                          const TDeltaSet& aDeltaSet) const {
  const TItemVariationDataSubtable& subtable = fItemVariationDataSubtables[aDeltaOuter];
  double sum = 0;
  for (int32_t i = 0; i < subtable.RegionIndexes.Count(); ++i) {
    const int32_t region = subtable.RegionIndexes[i];
    const int32_t delta = aDeltaSet[i];
    if (!fVariationRegionList.ValidIndex(region)) continue;
    sum += fVariationRegionList[region].CalcScalar(aTuple) * delta;
  }
  return RoundToInt(sum);
}

void TItemVariationStore::AllTuples(TVarTupleRefs& aVarTupleList) const {
  for (int32_t r = 0; r < fVariationRegionList.Count(); ++r) {
    const TVariationRegion& region = fVariationRegionList[r];
    aVarTupleList.AddUnique(region.StartTuple());
    aVarTupleList.AddUnique(region.PeakTuple());
    aVarTupleList.AddUnique(region.EndTuple());
  }
}

// Like AllTuples, but limited to the regions one subtable uses. An invalid index adds nothing.
void TItemVariationStore::ApplicableTuples(int32_t aDeltaOuter, TVarTupleRefs& aVarTupleList) const {
  if (!fItemVariationDataSubtables.ValidIndex(aDeltaOuter)) return;
  for (int32_t region : fItemVariationDataSubtables[aDeltaOuter].RegionIndexes) {
    if (!fVariationRegionList.ValidIndex(region)) continue;
    const TVariationRegion& r = fVariationRegionList[region];
    aVarTupleList.AddUnique(r.StartTuple());
    aVarTupleList.AddUnique(r.PeakTuple());
    aVarTupleList.AddUnique(r.EndTuple());
  }
}

// Equal regions share one index. Regions are only appended, so an index stays valid until Clear.
int32_t TItemVariationStore::ForceRegion(const TVariationRegion& aVariationRegion) {
  const int32_t index = fVariationRegionList.FindEqualRegion(aVariationRegion);
  return index >= 0 ? index : fVariationRegionList.Add(aVariationRegion);
}

// Stores the first row of aSubtable and returns its place, sharing an equal row if the chosen
// subtable has one. Missing columns, missing rows or a row of zeros give a default index pair and
// store nothing. Rows and subtables are just appended here, so pairs returned earlier stay valid.
TDeltaSetIndex TItemVariationStore::MergeVariation(const TItemVariationDataSubtable& aSubtable) {
  if (aSubtable.RegionIndexes.Count() == 0 || aSubtable.DeltaSets.Count() == 0 || aSubtable.DeltaSets[0].AllZero())
    return {};
  int32_t outer = fItemVariationDataSubtables.FindOptimalOuterIndex(aSubtable);
  if (outer < 0) {
    fItemVariationDataSubtables.Add().RegionIndexes.Assign(aSubtable.RegionIndexes);
    outer = fItemVariationDataSubtables.Count() - 1;
  }
  TItemVariationDataSubtable& target = fItemVariationDataSubtables[outer];
  const TDeltaSet& row = aSubtable.DeltaSets[0];
  int32_t inner = target.FindEqualSet(row);
  if (inner < 0) {
    target.DeltaSets.Add(std::make_unique<TDeltaSet>(row));
    inner = target.DeltaSets.Count() - 1;
  }
  RequireWord(outer, "outer index");
  RequireWord(inner, "inner index");
  return {uint16_t(outer), uint16_t(inner)};
}

// Stores one coordinate of an anchor, x or y, as a row with a column per header that changes it.
// Headers with a zero delta get no column, so x and y of one anchor can use different regions. If
// no header changes the coordinate, MergeVariation returns its default pair.
TDeltaSetIndex TItemVariationStore::StoreAnchorVar(const TAnchorLayerInterpolator& aInterpolator,
                                                   int32_t aComponentIndex, bool aX) {
  TItemVariationDataSubtable scratch;
  TDeltaSet& row = scratch.AddDeltaSet();
  for (const auto& header : aInterpolator.Headers()) {
    const TPoint delta = header->GetSingleDelta(aComponentIndex).AsPoint();
    const int32_t value = aX ? delta.X : delta.Y;
    if (value == 0) continue;
    scratch.RegionIndexes.Add(ForceRegion(*header));
    row.Add(value);
  }
  return MergeVariation(scratch);
}

// Takes ownership of the entry. The returned reference lasts until Clear, but its ValueRecord is
// set by ProcessCollectedEntries, not here.
TItemVariationOptimizeEntry& TItemVariationStore::CollectVariation(
    std::unique_ptr<TItemVariationOptimizeEntry> aEntry) {
  fEntries.push_back(std::move(aEntry));
  return *fEntries.back();
}

// Gives entries with the same regions the same column order, with the columns that most often need
// 16 bits in front. Entries can then share subtables, which hold rows of one order only.
void TItemVariationStore::SortEntryRegions() {
  const int32_t regionCount = fVariationRegionList.Count();
  // Moving each region to the front from the highest index down leaves ascending order: [2, 0, 1]
  // becomes [1, 2, 0] and then [0, 1, 2].
  for (int32_t r = regionCount - 1; r >= 0; --r)
    for (auto& entry : fEntries) entry->MoveRegionToFront(r);
  // Groups of entries with the same columns in the same order.
  std::vector<std::vector<TItemVariationOptimizeEntry*>> groups;
  for (auto& entry : fEntries) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
      return g.front()->RegionIndexes.Matches(entry->RegionIndexes);
    });
    if (group == groups.end())
      groups.push_back({entry.get()});
    else
      group->push_back(entry.get());
  }
  // A region and the number of entries in the group that need 16 bits for it.
  struct TFitRecord {
    int32_t RegionIndex;
    int32_t RegionCounter;
  };
  for (const auto& group : groups) {
    std::vector<TFitRecord> records;
    records.reserve(size_t(regionCount));
    for (int32_t r = 0; r < regionCount; ++r) {
      int32_t counter = 0;
      // Entries with a single column are not counted, as they have no order to improve.
      for (const TItemVariationOptimizeEntry* entry : group)
        if (entry->RegionIndexes.Count() >= 2 && entry->NeedsWord(r)) ++counter;
      records.push_back({r, counter});
    }
    // Ascending, because the region moved to the front last ends up first. Counts 0, 3 and 1 for
    // regions 0, 1 and 2 sort to 0, 2, 1, and the moves give the columns [1, 2, 0].
    std::sort(records.begin(), records.end(), [](const TFitRecord& a, const TFitRecord& b) {
      return a.RegionCounter != b.RegionCounter ? a.RegionCounter < b.RegionCounter : a.RegionIndex < b.RegionIndex;
    });
    for (const TFitRecord& record : records)
      for (TItemVariationOptimizeEntry* entry : group) entry->MoveRegionToFront(record.RegionIndex);
  }
}

// Places the queued entries and gives them their index pairs. The steps depend on each other:
// columns are ordered before rows are grouped, subtables are merged before their columns are
// optimized, and indexes are read once rows have stopped moving.
void TItemVariationStore::ProcessCollectedEntries() {
  SortEntryRegions();
  for (auto& entry : fEntries) {
    int32_t outer =
        fItemVariationDataSubtables.FindByOuterIndexAndShortDeltaCount(entry->RegionIndexes, entry->DeltaSet);
    if (outer < 0) {
      fItemVariationDataSubtables.Add().RegionIndexes.Assign(entry->RegionIndexes);
      outer = fItemVariationDataSubtables.Count() - 1;
    }
    TItemVariationDataSubtable& subtable = fItemVariationDataSubtables[outer];
    const int32_t inner = subtable.FindEqualSet(entry->DeltaSet);
    if (inner >= 0) {
      // Keeps the row's address rather than its index, because merging changes the indexes but
      // moves rows without reallocating them.
      entry->ConnectedDeltaSet = &subtable.DeltaSets[inner];
    } else {
      entry->ConnectedDeltaSet = &subtable.DeltaSets.Add(std::make_unique<TDeltaSet>(entry->DeltaSet));
    }
  }
  fItemVariationDataSubtables.CombineSubtables();
  // Final place of each row by address. Entries with equal deltas in one subtable share a row and
  // so receive the same pair.
  std::unordered_map<const TDeltaSet*, TDeltaSetIndex> places;
  for (int32_t outer = 0; outer < fItemVariationDataSubtables.Count(); ++outer) {
    TItemVariationDataSubtable& subtable = fItemVariationDataSubtables[outer];
    // Runs after the merging, since merged-in columns change which ones are narrow. It has to
    // happen before saving to keep the word count low.
    subtable.Optimize();
    RequireWord(outer, "outer index");
    for (int32_t inner = 0; inner < subtable.DeltaSets.Count(); ++inner) {
      RequireWord(inner, "inner index");
      places.emplace(&subtable.DeltaSets[inner], TDeltaSetIndex{uint16_t(outer), uint16_t(inner)});
    }
  }
  for (auto& entry : fEntries) {
    const auto place = places.find(entry->ConnectedDeltaSet);
    if (place == places.end()) RaiseFontException(QStringLiteral("Could not find variation value record info!"));
    entry->ValueRecord = place->second;
  }
}

// One line of deltas per row, in outer and then inner order, with no mark between subtables.
QString TItemVariationStore::LogStoreText() const {
  QString text = QStringLiteral("    <----- LogStore -----> \n");
  for (int32_t s = 0; s < fItemVariationDataSubtables.Count(); ++s) {
    const TItemVariationDataSubtable& subtable = fItemVariationDataSubtables[s];
    for (int32_t r = 0; r < subtable.DeltaSets.Count(); ++r) {
      for (int32_t value : subtable.DeltaSets[r]) text += Format(QStringLiteral("  %d"), {value});
      text += QLatin1Char('\n');
    }
  }
  text += QLatin1Char('\n');
  return text;
}

// ---------------------------------------------------------------------------
// TVarDataOptimizer

int64_t TVarDataOptimizer::GetOffset(const TItemVariationDataSubtable& aSubtable) {
  // Subtables count as equal when their saved bytes are equal, and the later one gets the offset
  // of the earlier. With fOffset 44 and a first subtable of 20 bytes, a different second one gets
  // 64 and a copy of the first gets 44.
  TMemoryStream bytes;
  aSubtable.SaveToStream(bytes);
  for (const TEntry& entry : fEntries)
    if (entry.Bytes == bytes.Bytes()) return fOffset + entry.Offset;
  // The size is taken before the bytes are written, as it is the place where they will start.
  fEntries.push_back({fStream.Size(), bytes.Bytes()});
  fStream.SetPosition(fStream.Size());
  fStream.WriteBuffer(bytes.Bytes().constData(), bytes.Size());
  return fOffset + fEntries.back().Offset;
}

// ---------------------------------------------------------------------------
// TDeltaSetIndexMap

const TDeltaSetIndex& TDeltaSetIndexMap::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

// Shortens the map itself: repeats at the end are dropped, because readers use the last entry for
// indexes beyond it. [A, B, B, B] becomes [A, B], and at least one entry of a filled map stays.
void TDeltaSetIndexMap::SaveToStream(TStream& aStream) {
  while (fItems.size() > 1 && fItems[fItems.size() - 1] == fItems[fItems.size() - 2]) fItems.pop_back();
  if (fItems.size() > 0xFFFF)
    RaiseFontExceptionFmt(QStringLiteral("Delta-set index map: %d entries do not fit 16 bits"),
                          {int64_t(fItems.size())});
  uint32_t maxOuter = 0;
  uint32_t maxInner = 0;
  for (const TDeltaSetIndex& entry : fItems) {
    maxOuter = std::max<uint32_t>(maxOuter, entry.Outer);
    maxInner = std::max<uint32_t>(maxInner, entry.Inner);
  }
  // Number of bits up to the highest one set: 0 gives 0, 5 gives 3 and 300 gives 9.
  auto bitLength = [](uint32_t v) {
    int bits = 0;
    while (v) {
      ++bits;
      v >>= 1;
    }
    return bits;
  };
  const int outerBits = bitLength(maxOuter);
  // The format stores this count less one, so it has to be at least 1 even when all inner indexes
  // are 0.
  const int innerBits = std::max(1, bitLength(maxInner));
  // Rounds the bits up to whole bytes. A largest outer index of 2 and inner index of 300 need 2 +
  // 9 = 11 bits, so 2 bytes, and the format word below is 1 * 16 + 8 = 24.
  const int entrySize = (outerBits + innerBits - 1) / 8 + 1;
  WriteUInt16BE(aStream, uint16_t((entrySize - 1) * 16 + (innerBits - 1)));
  WriteUInt16BE(aStream, uint16_t(fItems.size()));
  // The outer index goes above the inner bits: outer 2 and inner 300 with 9 inner bits give 2 *
  // 512 + 300 = 1324.
  for (const TDeltaSetIndex& entry : fItems)
    WriteUIntNBE(aStream, (uint32_t(entry.Outer) << innerBits) | entry.Inner, entrySize);
}

}  // namespace qm
