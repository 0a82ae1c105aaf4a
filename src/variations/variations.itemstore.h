#pragma once
// The item variation store: a list of variation regions and a list of data
// subtables, each a table of delta rows over a list of region columns. A
// varied item names one row by its (outer, inner) index: outer the subtable,
// inner the row. Rows are stored one at a time (MergeVariation) or queued
// and stored in one optimised pass (CollectVariation, ProcessCollectedEntries).
// The delta-set index map maps item indexes (glyphs) to such index pairs.
//
// Readers check every count and offset against the bytes there are; writers
// refuse a value or a count that does not fit its field (FontException).
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "variations/variations.locations.h"
#include "variations/variations.tuples.h"

namespace qm {

class TAnchorLayerInterpolator;
class TFontMaster;

// An (outer, inner) delta-set index; (0xFFFF, 0xFFFF) means no variation.
struct TDeltaSetIndex {
  static constexpr uint16_t kNone = 0xFFFF;
  uint16_t Outer = kNone;
  uint16_t Inner = kNone;

  bool IsNone() const { return Outer == kNone && Inner == kNone; }
  bool operator==(const TDeltaSetIndex&) const = default;

  static TDeltaSetIndex Of(const TVarValueRecord& aRecord) {
    return {aRecord.deltaSetOuterIndex, aRecord.deltaSetInnerIndex};
  }
  void StoreIn(TVarValueRecord& aRecord) const {
    aRecord.deltaSetOuterIndex = Outer;
    aRecord.deltaSetInnerIndex = Inner;
  }
};

// An 'MVAR' value record: the value tag and its delta-set index.
class TMVValueRecord : public TVarValueRecord {
 public:
  TTag valueTag;
};

class TMVValueRecords {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TMVValueRecord& Items(int32_t aIndex) const;  // raises EListError outside the list
  TMVValueRecord& operator[](int32_t aIndex) const { return Items(aIndex); }
  TMVValueRecord& Add();
  void Clear() { fItems.clear(); }
  // Ascending by the tag's 32-bit value.
  void SortByTag();

 private:
  std::vector<std::unique_ptr<TMVValueRecord>> fItems;
};

// The regions of a store; a region's position is its region index.
class TVariationRegionList {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  const TVariationRegion& Items(int32_t aIndex) const;  // raises EListError outside the list
  const TVariationRegion& operator[](int32_t aIndex) const { return Items(aIndex); }
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  // Appends a copy (without axes) and answers its index.
  int32_t Add(const TVariationRegion& aRegion);
  void Clear() { fItems.clear(); }
  // The first region equal by EqualsEx, -1 when none.
  int32_t FindEqualRegion(const TVariationRegion& aRegion) const;

  // The VariationRegionList at the stream position. A list whose axis count
  // is not aAxesCount loads no region and is reported as a warning.
  void LoadFromStream(TStream& aStream, int32_t aAxesCount);
  // aAxisCount axes of start, peak and end per region.
  void SaveToStream(TStream& aStream, int32_t aAxisCount) const;

 private:
  std::vector<std::unique_ptr<TVariationRegion>> fItems;
};

// The rows of a data subtable; a row's position is its inner index.
class TDeltaSets {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TDeltaSet& Items(int32_t aIndex) const;  // raises EListError outside the list
  TDeltaSet& operator[](int32_t aIndex) const { return Items(aIndex); }
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TDeltaSet& Add();
  TDeltaSet& Add(std::unique_ptr<TDeltaSet> aRow);
  std::unique_ptr<TDeltaSet> Extract(int32_t aIndex);
  void Clear() { fItems.clear(); }

  // True without rows; otherwise every column of aDeltaSet fits a signed
  // byte exactly when the first row's value there does.
  bool AddDeltaSetMaintainsOptimizedShortDeltaCount(const TDeltaSet& aDeltaSet) const;
  bool AllZero() const;
  // Appends copies of the other's rows.
  void Assign(const TDeltaSets& aOther);
  bool Matches(const TDeltaSets& aOther) const;
  void InsertZero(int32_t aIndex);
  bool IndexFitsInINT8(int32_t aIndex) const;
  // The number of leading 16-bit columns the rows need in their present order.
  int32_t CalcShortDeltaCount() const;
  // The number of columns (of the first row) that need 16 bits.
  int32_t CalcOptimizedShortDeltaCount() const;

 private:
  std::vector<std::unique_ptr<TDeltaSet>> fItems;
};

class TItemVariationDataSubtable : public TObjectEx {
  QM_OBJECTEX(TItemVariationDataSubtable, FontException)

 public:
  TItemVariationDataSubtable() = default;
  TItemVariationDataSubtable(const TItemVariationDataSubtable&) = delete;
  TItemVariationDataSubtable& operator=(const TItemVariationDataSubtable&) = delete;

  TIntegerList RegionIndexes;  // the region of each column, in column order
  TDeltaSets DeltaSets;        // the rows, one value per column each

  void Clear();
  // Clears, then copies columns and rows.
  void Assign(const TItemVariationDataSubtable& aSource);
  TDeltaSet& AddDeltaSet() { return DeltaSets.Add(); }
  // The first row with the same values, -1 when none.
  int32_t FindEqualSet(const TDeltaSet& aSet) const;
  bool Same(const TItemVariationDataSubtable& aOther) const;
  // Takes in the other's rows when its columns are a subsequence of this
  // one's (zeros fill the columns it lacks); false, and nothing changes,
  // otherwise.
  bool Merge(const TItemVariationDataSubtable& aOther);
  // Byte columns move behind the 16-bit ones, each group in its former order.
  void Optimize();
  // The size in bytes once the columns are ordered: computed at the first
  // request and then kept, also when the subtable changes afterwards (the
  // combiner measures merged subtables by the size they had first).
  int32_t OptimizedSubtableSize() const;
  void InvalidateSize() { fOptimizedSubtableSize = 0; }

  // The ItemVariationData at the stream position.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;
  void DumpToLog() const {}

 private:
  mutable int32_t fOptimizedSubtableSize = 0;
};

class TItemVariationDataSubtables {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  TItemVariationDataSubtable& Items(int32_t aIndex) const;  // raises EListError outside the list
  TItemVariationDataSubtable& operator[](int32_t aIndex) const { return Items(aIndex); }
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  TItemVariationDataSubtable& Add();
  void Delete(int32_t aIndex);
  int32_t IndexOf(const TItemVariationDataSubtable* aSubtable) const;
  void Clear() { fItems.clear(); }

  // The first subtable with the same columns whose 16-bit column count,
  // halved, equals that of aOther's rows; -1 when none.
  int32_t FindOptimalOuterIndex(const TItemVariationDataSubtable& aOther) const;
  // The first subtable with these columns whose rows take aRow without
  // changing the byte or word kind of a column; -1 when none.
  int32_t FindByOuterIndexAndShortDeltaCount(const TIntegerList& aRegionIndexes, const TDeltaSet& aRow) const;
  int32_t FindEqualRegion(const TIntegerList& aRegionIndexes) const;
  // The first index in aIndexStart .. aIndexEnd whose subtable is Same as aOther.
  int32_t FindEqualSubtable(const TItemVariationDataSubtable& aOther, int32_t aIndexStart, int32_t aIndexEnd) const;
  // Merges subtables pairwise while that saves bytes.
  void CombineSubtables();

 private:
  std::vector<std::unique_ptr<TItemVariationDataSubtable>> fItems;
};

// One row queued for the optimised pass.
class TItemVariationOptimizeEntry : public TObjectEx {
 public:
  TIntegerList RegionIndexes;  // its region columns
  TDeltaSet DeltaSet;          // one delta per column
  TDeltaSetIndex ValueRecord;  // filled by ProcessCollectedEntries
  const TDeltaSet* ConnectedDeltaSet = nullptr;  // the stored row that holds its deltas

  // Moves column aRegionIndex, with its delta, to the front when it sits
  // after the first.
  void MoveRegionToFront(int32_t aRegionIndex);
  // aRegionIndex is a column and its delta needs 16 bits.
  bool NeedsWord(int32_t aRegionIndex) const;
};

class TItemVariationStore : public TObjectEx {
  QM_OBJECTEX(TItemVariationStore, FontException)

 public:
  TItemVariationStore() = default;
  TItemVariationStore(const TItemVariationStore&) = delete;
  TItemVariationStore& operator=(const TItemVariationStore&) = delete;

  const TVariationRegionList& VariationRegionList() const { return fVariationRegionList; }
  TItemVariationDataSubtables& ItemVariationDataSubtables() { return fItemVariationDataSubtables; }
  const TItemVariationDataSubtables& ItemVariationDataSubtables() const { return fItemVariationDataSubtables; }
  int32_t QueuedEntryCount() const { return static_cast<int32_t>(fEntries.size()); }
  const TItemVariationOptimizeEntry& QueuedEntry(int32_t aIndex) const;

  void Clear();
  bool IsEmpty() const { return fItemVariationDataSubtables.Count() == 0; }

  // Appends the store at the stream position (format 1; another format
  // loads nothing). aAxesCount is the number of axes in use. The stream is
  // left after the last subtable read.
  void LoadFromStream(TStream& aStream, int32_t aAxesCount);
  // aAxisCount is the number of axes in use; identical subtables share one copy.
  void SaveToStream(TStream& aStream, int32_t aAxisCount) const;

  // The row's delta at a location, rounded half to even; 0 for no variation
  // and for indexes that name nothing.
  int32_t GetDelta(const TVarTuple& aTuple, int32_t aDeltaOuter, int32_t aDeltaInner) const;
  int32_t GetDelta(const TVarTuple& aTuple, const TDeltaSetIndex& aIndex) const {
    return GetDelta(aTuple, aIndex.Outer, aIndex.Inner);
  }
  // The same over the columns of subtable aDeltaOuter with the given deltas;
  // an invalid outer index or a too short row raises EListError.
  int32_t GetCFF2Delta(const TVarTuple& aTuple, int32_t aDeltaOuter, const TDeltaSet& aDeltaSet) const;

  // The start, peak and end tuples of every region, read-only.
  void AllTuples(TVarTupleRefs& aVarTupleList) const;
  // Those of the regions of subtable aDeltaOuter; nothing for an invalid index.
  void ApplicableTuples(int32_t aDeltaOuter, TVarTupleRefs& aVarTupleList) const;
  // The index of an equal region, or of a copy appended.
  int32_t ForceRegion(const TVariationRegion& aVariationRegion);

  // Stores the columns and first row of a scratch subtable at once and
  // answers where; no variation for an empty or all-zero row.
  TDeltaSetIndex MergeVariation(const TItemVariationDataSubtable& aItemVariationDataSubtable);
  void MergeVariation(const TItemVariationDataSubtable& aItemVariationDataSubtable, TVarValueRecord& aValueRecord) {
    MergeVariation(aItemVariationDataSubtable).StoreIn(aValueRecord);
  }
  // The X (aX) or Y deltas of one anchor index over the interpolator's
  // headers, rounded, stored as one row; no variation when all are 0.
  TDeltaSetIndex StoreAnchorVar(const TAnchorLayerInterpolator& aInterpolator, int32_t aComponentIndex, bool aX);
  // Adds one 'MVAR' value's delta at the master's location to its metrics.
  void Apply(TFontMaster& aFontMaster, const TMVValueRecord& aValueRecord) const;
  // Queues an entry; the store owns it from then on.
  TItemVariationOptimizeEntry& CollectVariation(std::unique_ptr<TItemVariationOptimizeEntry> aEntry);
  // Stores every queued entry and fills its ValueRecord. The queue remains
  // until Clear.
  void ProcessCollectedEntries();

  // The rows as text, one line per row (for the log).
  QString LogStoreText() const;
  void LogStore() const { LogText(LogStoreText()); }
  void LogDeltas(int32_t, int32_t) const {}

 private:
  void SortEntryRegions();

  TVariationRegionList fVariationRegionList;
  TItemVariationDataSubtables fItemVariationDataSubtables;
  std::vector<std::unique_ptr<TItemVariationOptimizeEntry>> fEntries;
};

// The serialized subtables of a store, identical ones written once.
class TVarDataOptimizer {
 public:
  // aOffset: where the data area starts, from the start of the store.
  explicit TVarDataOptimizer(int64_t aOffset) : fOffset(aOffset) {}

  int64_t Offset() const { return fOffset; }
  void SetOffset(int64_t aOffset) { fOffset = aOffset; }
  const TMemoryStream& Stream() const { return fStream; }
  int32_t Count() const { return static_cast<int32_t>(fEntries.size()); }

  // The offset of the subtable's bytes from the start of the store, shared
  // with an identical subtable given before.
  int64_t GetOffset(const TItemVariationDataSubtable& aSubtable);

 private:
  struct TEntry {
    int64_t Offset = 0;
    QByteArray Bytes;
  };
  int64_t fOffset;
  TMemoryStream fStream;
  std::vector<TEntry> fEntries;
};

// One value record per mapped item, in item order.
class TDeltaSetIndexMap {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  const TDeltaSetIndex& Items(int32_t aIndex) const;  // raises EListError outside the list
  void Add(const TDeltaSetIndex& aIndex) { fItems.push_back(aIndex); }
  void Clear() { fItems.clear(); }

  // Drops trailing entries equal to the one before them (from the map
  // itself; the first always stays), then writes the smallest entry size.
  // More than 65535 entries raise FontException.
  void SaveToStream(TStream& aStream);

 private:
  std::vector<TDeltaSetIndex> fItems;
};

}  // namespace qm
