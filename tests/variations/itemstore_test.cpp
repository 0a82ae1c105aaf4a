/*
 * Checks the item variation store, which keeps deltas in subtables whose columns are regions and
 * whose rows are delta sets, each row found by an outer and an inner index. Rows enter in two
 * ways: MergeVariation places a scratch row at once, while CollectVariation queues entries whose
 * value records are settled by ProcessCollectedEntries. Before writing, columns may be reordered
 * and subtables combined to save bytes, so the tests compare deltas at locations as well as exact
 * bytes and indexes. Loading is tried on round trips, hand-made bytes, damaged data and stores
 * exchanged with FontTools.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"
#include "varoracle.h"

using namespace qm;

namespace {

TVariationRegion Region(const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd) {
  return TVariationRegion(aStart, aPeak, aEnd);
}

// A scratch subtable with the given columns and one row.
void Scratch(TItemVariationDataSubtable& aSubtable, std::initializer_list<int32_t> aColumns,
             std::initializer_list<int32_t> aRow) {
  // Clearing first lets a test fill the same scratch subtable again and again.
  aSubtable.Clear();
  for (int32_t c : aColumns) aSubtable.RegionIndexes.Add(c);
  TDeltaSet& row = aSubtable.AddDeltaSet();
  for (int32_t v : aRow) row.Add(v);
}

QByteArray Written(const TItemVariationStore& aStore, int32_t aAxes) {
  TMemoryStream stream;
  aStore.SaveToStream(stream, aAxes);
  return stream.Bytes();
}

QByteArray Written(const TItemVariationDataSubtable& aSubtable) {
  TMemoryStream stream;
  aSubtable.SaveToStream(stream);
  return stream.Bytes();
}

// Three regions over two axes.
void AddRegions(TItemVariationStore& aStore) {
  // The tests name these regions by their position here: 0 peaks at (1, 0), 1 at (0, 1), 2 at
  // (0.5, 0.5) and 3 at (-1, 0).
  aStore.ForceRegion(Region({0, 0}, {1, 0}, {1, 0}));
  aStore.ForceRegion(Region({0, 0}, {0, 1}, {0, 1}));
  aStore.ForceRegion(Region({0, 0}, {0.5, 0.5}, {1, 1}));
  aStore.ForceRegion(Region({-1, 0}, {-1, 0}, {0, 0}));
}

// The delta an entry's own columns give at a location, rounded.
int32_t Expected(const TItemVariationStore& aStore, const std::vector<int32_t>& aRegions,
                 const std::vector<int32_t>& aDeltas, const TVarTuple& aLocation) {
  // The products are summed as doubles and rounded once at the end; rounding each one would drift
  // from what GetDelta answers.
  double sum = 0;
  for (size_t i = 0; i < aRegions.size(); ++i)
    sum += aStore.VariationRegionList()[aRegions[i]].CalcScalar(aLocation) * aDeltas[i];
  return RoundToInt(sum);
}

}  // namespace

TEST(ItemVariationStore, MergeVariationReusesRowsAndSkipsZeros) {
  TItemVariationStore store;
  AddRegions(store);
  TItemVariationDataSubtable scratch;
  Scratch(scratch, {0, 1}, {0, 0});
  // A row of zeros needs no storage: the index is None and no subtable is made.
  EXPECT_TRUE(store.MergeVariation(scratch).IsNone());
  EXPECT_TRUE(store.IsEmpty());
  Scratch(scratch, {0, 1}, {10, -3});
  const TDeltaSetIndex first = store.MergeVariation(scratch);
  Scratch(scratch, {0, 1}, {10, -3});
  // The same columns and values give back the existing row instead of a second copy.
  EXPECT_EQ(store.MergeVariation(scratch), first);
  Scratch(scratch, {0, 1}, {11, -3});
  EXPECT_EQ(store.MergeVariation(scratch), (TDeltaSetIndex{0, 1}));
  Scratch(scratch, {1, 0}, {11, -3});
  // Column order is part of a subtable's identity here, so (1, 0) does not join the subtable with
  // (0, 1).
  EXPECT_EQ(store.MergeVariation(scratch), (TDeltaSetIndex{1, 0}));
  // Another 16-bit column count halved goes to a new subtable.
  Scratch(scratch, {0, 1}, {1000, 2000});
  EXPECT_EQ(store.MergeVariation(scratch), (TDeltaSetIndex{2, 0}));
  EXPECT_EQ(store.GetDelta({1, 0}, first), 10);
  // Regions 0 and 1 both have scalar 0.5 here, since an axis whose peak is 0 does not limit a
  // region. The sum is 3.5, which rounds to 4.
  EXPECT_EQ(store.GetDelta({0.5, 0.5}, 0, 0), RoundToInt(5 - 1.5));
}

TEST(ItemVariationStore, GetDeltaAnswersZeroForIndexesThatNameNothing) {
  TItemVariationStore store;
  AddRegions(store);
  TItemVariationDataSubtable scratch;
  Scratch(scratch, {0, 7}, {10, 20});  // region 7 does not exist
  const TDeltaSetIndex index = store.MergeVariation(scratch);
  // The column of the unknown region adds nothing, so its 20 is left out and 10 * 1 remains.
  EXPECT_EQ(store.GetDelta({1, 0}, index), 10);
  // This pair of indexes is the OpenType mark for no variation data.
  EXPECT_EQ(store.GetDelta({1, 0}, 0xFFFF, 0xFFFF), 0);
  EXPECT_EQ(store.GetDelta({1, 0}, 3, 0), 0);
  EXPECT_EQ(store.GetDelta({1, 0}, 0, 1), 0);
  // Here the deltas come from the caller and the subtable supplies only the regions, so one delta
  // is needed for each of its two columns.
  TDeltaSet blend{4, 5};
  EXPECT_EQ(store.GetCFF2Delta({1, 0}, 0, blend), 4);
  // Unlike GetDelta, this call throws for a subtable that does not exist, and also for a delta set
  // shorter than the columns.
  EXPECT_THROW(store.GetCFF2Delta({1, 0}, 1, blend), EListError);
  EXPECT_THROW(store.GetCFF2Delta({1, 0}, 0, TDeltaSet{4}), EListError);
}

TEST(ItemVariationStore, DeltasRoundHalfToEvenOnceAfterSumming) {
  TItemVariationStore store;
  // At 0.5 this region's scalar is 0.5, so odd deltas give exact ties: 5 goes down to 2 and 7 goes
  // up to 4.
  store.ForceRegion(Region({0}, {1}, {1}));
  TItemVariationDataSubtable scratch;
  Scratch(scratch, {0}, {5});
  store.MergeVariation(scratch);
  Scratch(scratch, {0}, {7});
  store.MergeVariation(scratch);
  EXPECT_EQ(store.GetDelta({0.5}, 0, 0), 2);  // 2.5
  EXPECT_EQ(store.GetDelta({0.5}, 0, 1), 4);  // 3.5
}

TEST(ItemVariationStore, WordCountFollowsColumnOrderUntilOptimized) {
  TItemVariationStore store;
  store.ForceRegion(Region({0}, {1}, {1}));
  store.ForceRegion(Region({-1}, {-1}, {0}));
  store.ForceRegion(Region({0}, {0.5}, {1}));
  TItemVariationDataSubtable scratch;
  // The word count covers the leading columns up to the last one that needs 16 bits. With 300 in
  // the last column all three are written as words.
  Scratch(scratch, {0, 1, 2}, {1, 2, 300});
  store.MergeVariation(scratch);
  TItemVariationDataSubtable& subtable = store.ItemVariationDataSubtables()[0];
  QByteArray bytes = Written(subtable);
  EXPECT_EQ(qmtest::Hex(bytes), QStringLiteral("00 01 00 03 00 03 00 00 00 01 00 02 00 01 00 02 01 2C"));
  // Moving region 2 to the front lets the word count fall to 1, so that 1 and 2 take a byte each.
  // The region indexes move with their deltas, which keeps the meaning of the row.
  subtable.Optimize();
  bytes = Written(subtable);
  EXPECT_EQ(qmtest::Hex(bytes), QStringLiteral("00 01 00 01 00 03 00 02 00 00 00 01 01 2C 01 02"));
  // Header, three region indexes, then one row of a word and two bytes.
  EXPECT_EQ(subtable.OptimizedSubtableSize(), 6 + 6 + 4);
}

TEST(ItemVariationDataSubtable, MergeTakesSubsequencesOnly) {
  TItemVariationDataSubtable wide, narrow, reversed;
  Scratch(wide, {1, 2, 3}, {1, 2, 3});
  Scratch(narrow, {1, 3}, {7, 9});
  Scratch(reversed, {3, 1}, {5, 6});
  EXPECT_TRUE(wide.Merge(narrow));
  ASSERT_EQ(wide.DeltaSets.Count(), 2);
  // Region 2 is missing from the narrow subtable, so the row gets a zero there.
  EXPECT_EQ(wide.DeltaSets[1].Values(), (std::vector<int32_t>{7, 0, 9}));
  // Both regions exist in the wide subtable but in the other order, so the merge is refused and no
  // row is added.
  EXPECT_FALSE(wide.Merge(reversed));
  EXPECT_EQ(wide.DeltaSets.Count(), 2);
  EXPECT_EQ(narrow.DeltaSets.Count(), 1);  // the other keeps its rows
}

TEST(ItemVariationDataSubtables, CombinerMergesWhereItSavesBytes) {
  TItemVariationDataSubtables subtables;
  Scratch(subtables.Add(), {1, 2}, {3, 4});  // A: 12 bytes
  Scratch(subtables.Add(), {1}, {5});        // B: 9 bytes
  Scratch(subtables.Add(), {2, 1}, {6, 7});  // never merges with either
  EXPECT_EQ(subtables[0].OptimizedSubtableSize(), 12);
  EXPECT_EQ(subtables[1].OptimizedSubtableSize(), 9);
  // A and B together take 6 + 4 + 2 * 2 = 14 bytes. With the 4-byte offset that each subtable
  // costs in the store, merging saves 16 + 13 - 18 = 11.
  subtables.CombineSubtables();
  ASSERT_EQ(subtables.Count(), 2);
  // A was emptied into B and deleted, so B moves up to index 0, with its own row first and A's row
  // after it.
  const TItemVariationDataSubtable& b = subtables[0];
  EXPECT_EQ(b.RegionIndexes.Values(), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(b.DeltaSets.Count(), 2);
  EXPECT_EQ(b.DeltaSets[0].Values(), (std::vector<int32_t>{5, 0}));
  EXPECT_EQ(b.DeltaSets[1].Values(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(subtables[1].RegionIndexes.Values(), (std::vector<int32_t>{2, 1}));
}

// The combiner against the plain way of finding what a merge saves (a
// merged copy made and measured) on random sets of subtables: columns that
// are subsequences of others or not, rows of bytes and of words, subtables
// without rows; each set must end as the same subtables, row for row.
TEST(ItemVariationDataSubtables, CombinerMergesAsMergedCopiesSay) {
  // The combiner's rounds, each pair's savings measured on a merged copy.
  const auto combineByCopies = [](TItemVariationDataSubtables& aSubtables) {
    // What is saved when b's rows go into a's columns, where the 4 is a subtable's offset in the
    // store. The merge is done on a copy, so measuring changes neither subtable. A refused merge
    // counts as 0, which consider leaves out.
    const auto savings = [](TItemVariationDataSubtable& a, TItemVariationDataSubtable& b) {
      TItemVariationDataSubtable copy;
      copy.Assign(a);
      if (!copy.Merge(b)) return 0;
      return (a.OptimizedSubtableSize() + 4) + (b.OptimizedSubtableSize() + 4) - (copy.OptimizedSubtableSize() + 4);
    };
    // The two vectors run in parallel, so an entry has to be added to or erased from both. The
    // pairs hold pointers, which relies on Delete leaving the remaining subtables at the same
    // addresses.
    std::vector<std::pair<TItemVariationDataSubtable*, TItemVariationDataSubtable*>> pairs;
    std::vector<int32_t> saved;
    const auto consider = [&](TItemVariationDataSubtable& a, TItemVariationDataSubtable& b) {
      const int32_t s = savings(a, b);
      if (s > 0) {
        pairs.emplace_back(&a, &b);
        saved.push_back(s);
      }
    };
    // Both directions are tried, because a merge works only when the second one's columns are a
    // subsequence of the first one's.
    for (int32_t i = 0; i < aSubtables.Count(); ++i)
      for (int32_t j = 0; j < aSubtables.Count(); ++j)
        if (i != j) consider(aSubtables[i], aSubtables[j]);
    // Each round takes the largest saving and removes one subtable, so the loop ends when no pair
    // saves anything.
    while (!pairs.empty()) {
      // max_element gives the first of equal values, so a tie goes to the pair considered
      // earliest. The combiner has to settle ties alike, or its rows would come out in another
      // order.
      const size_t best = size_t(std::max_element(saved.begin(), saved.end()) - saved.begin());
      TItemVariationDataSubtable* item1 = pairs[best].first;
      TItemVariationDataSubtable* item2 = pairs[best].second;
      // Widens item2 to item1's columns. With {1, 2, 3} and {1, 3}, position 0 matches, region 2
      // is inserted at 1, and 3 then matches at 2; a row {7, 9} becomes {7, 0, 9}. As item2's
      // columns are a subsequence, both lists end up equal and the rows can be moved over as they
      // are.
      for (int32_t i = 0; i < item1->RegionIndexes.Count(); ++i) {
        if (i < item2->RegionIndexes.Count() && item2->RegionIndexes[i] == item1->RegionIndexes[i]) continue;
        item2->RegionIndexes.Insert(i, item1->RegionIndexes[i]);
        item2->DeltaSets.InsertZero(i);
      }
      while (item1->DeltaSets.Count() > 0) item2->DeltaSets.Add(item1->DeltaSets.Extract(0));
      // Pairs with item1 would point to a deleted subtable, and those with item2 hold savings
      // measured before it grew. Going backwards keeps the positions still to be visited unchanged
      // by an erase.
      for (size_t k = pairs.size(); k-- > 0;)
        if (pairs[k].first == item1 || pairs[k].second == item1 || pairs[k].first == item2 || pairs[k].second == item2) {
          pairs.erase(pairs.begin() + std::ptrdiff_t(k));
          saved.erase(saved.begin() + std::ptrdiff_t(k));
        }
      aSubtables.Delete(aSubtables.IndexOf(item1));
      // Only pairs with the grown item2 need measuring again; the savings between the other
      // subtables still hold.
      for (int32_t i = 0; i < aSubtables.Count(); ++i) {
        if (&aSubtables[i] == item2) continue;
        consider(aSubtables[i], *item2);
        consider(*item2, aSubtables[i]);
      }
    }
  };
  // Flattens a set so that one comparison covers columns, rows and their order. A list of columns
  // ends in -1 and a row in -2, which keeps the two apart; a row may hold these values itself, but
  // the last element is the mark.
  const auto rows = [](const TItemVariationDataSubtables& aSubtables) {
    std::vector<std::vector<int32_t>> all;
    for (int32_t i = 0; i < aSubtables.Count(); ++i) {
      all.push_back(aSubtables[i].RegionIndexes.Values());
      all.back().push_back(-1);
      for (int32_t r = 0; r < aSubtables[i].DeltaSets.Count(); ++r) {
        all.push_back(aSubtables[i].DeltaSets[r].Values());
        all.back().push_back(-2);
      }
    }
    return all;
  };
  // The standard fixes the output of mt19937 for a given seed, so a round that fails can be run
  // again.
  std::mt19937 random(147);
  for (int round = 0; round < 200; ++round) {
    TItemVariationDataSubtables ours, copies;
    const int count = 2 + int(random() % 7);
    for (int t = 0; t < count; ++t) {
      std::vector<int32_t> columns;
      for (int32_t region = 0; region < 6; ++region)
        if (random() % 2) columns.push_back(region);
      // In about one case in four the ends are swapped, giving columns out of ascending order that
      // often cannot merge.
      if (random() % 4 == 0 && columns.size() > 1) std::swap(columns.front(), columns.back());
      const int rowCount = int(random() % 4);
      // Each value is drawn once and put into both sets, so they start out equal.
      for (TItemVariationDataSubtables* set : {&ours, &copies}) {
        TItemVariationDataSubtable& subtable = set->Add();
        for (int32_t c : columns) subtable.RegionIndexes.Add(c);
      }
      for (int r = 0; r < rowCount; ++r) {
        std::vector<int32_t> values;
        // One value in five is drawn from -300 to 299 and may need a word; the others, from -100
        // to 99, fit in a byte.
        for (size_t c = 0; c < columns.size(); ++c)
          values.push_back(random() % 5 == 0 ? int32_t(random() % 600) - 300 : int32_t(random() % 200) - 100);
        for (TItemVariationDataSubtables* set : {&ours, &copies}) {
          TDeltaSet& row = (*set)[t].AddDeltaSet();
          for (int32_t v : values) row.Add(v);
        }
      }
    }
    // Some sizes asked before, as the store asks them: they are kept.
    for (int t = 0; t < count; t += 3) {
      ours[t].OptimizedSubtableSize();
      copies[t].OptimizedSubtableSize();
    }
    ours.CombineSubtables();
    combineByCopies(copies);
    ASSERT_EQ(rows(ours), rows(copies)) << "round " << round;
  }
}

TEST(ItemVariationStore, IdenticalSubtablesAreWrittenOnce) {
  TItemVariationStore store;
  AddRegions(store);
  Scratch(store.ItemVariationDataSubtables().Add(), {0, 1}, {1, 2});
  Scratch(store.ItemVariationDataSubtables().Add(), {0, 1}, {1, 2});
  Scratch(store.ItemVariationDataSubtables().Add(), {0}, {9});
  const QByteArray bytes = Written(store, 2);
  TMemoryStream stream(bytes);
  // Skips the format and the region list offset to reach the subtable count.
  ReadUInt16BE(stream);
  ReadUInt32BE(stream);
  ASSERT_EQ(ReadUInt16BE(stream), 3);
  // Declarators are initialized from left to right, so the three offsets are read in file order.
  const uint32_t a = ReadUInt32BE(stream), b = ReadUInt32BE(stream), c = ReadUInt32BE(stream);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Two 16-bit counts, then four regions with three 2-byte coordinates for each of two axes: 52
  // bytes.
  const int64_t regionList = 4 + 4 * 6 * 2;
  // The header takes 8 bytes and the three offsets 12, so the first subtable follows the region
  // list at 72.
  EXPECT_EQ(a, 8 + 12 + regionList);
  EXPECT_EQ(bytes.size(), int(a) + 12 + 9);  // one copy of the pair and the third
  stream.SetPosition(0);
  TItemVariationStore read;
  read.LoadFromStream(stream, 2);
  // Sharing exists only in the bytes: each offset is loaded as a subtable of its own, so outer
  // indexes stay valid.
  ASSERT_EQ(read.ItemVariationDataSubtables().Count(), 3);
  EXPECT_TRUE(read.ItemVariationDataSubtables()[1].Same(store.ItemVariationDataSubtables()[1]));
  EXPECT_EQ(read.VariationRegionList().Count(), 4);
}

TEST(ItemVariationStore, DeltasBeyond16BitsAreRefused) {
  TItemVariationStore store;
  AddRegions(store);
  Scratch(store.ItemVariationDataSubtables().Add(), {0}, {70000});
  TMemoryStream stream;
  try {
    store.SaveToStream(stream, 2);
    FAIL() << "no error";
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("70000")));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("item variation store")));
  }
  // The deltas are checked before anything is written, so a refused store leaves no partial data
  // behind.
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ItemVariationStore, LongWordsAreReadAsThirtyTwoAndSixteenBits) {
  // One subtable, one region, two columns: word count 1 with LONG_WORDS.
  const QByteArray bytes = qmtest::Bytes({
      0, 1, 0, 0, 0, 12, 0, 1,                           // format, region list at 12, one subtable
      0, 0, 0, 22,                                       // subtable offset
      0, 1, 0, 1, 0, 0, 0x40, 0, 0x40, 0,                // 1 axis, 1 region (0, 1, 1)
      0, 1, 0x80, 1, 0, 2, 0, 0, 0, 0,                   // 1 item, LONG_WORDS | 1, 2 regions: 0, 0
      0, 1, 0x11, 0x70, 0xFF, 0xFE});                    // 70000, then -2
  TMemoryStream stream(bytes);
  TItemVariationStore store;
  store.LoadFromStream(stream, 1);
  ASSERT_EQ(store.ItemVariationDataSubtables().Count(), 1);
  EXPECT_EQ(store.ItemVariationDataSubtables()[0].DeltaSets[0].Values(), (std::vector<int32_t>{70000, -2}));
  // Both columns name region 0, whose scalar is 1 here, so the row is simply summed: 70000 - 2.
  EXPECT_EQ(store.GetDelta({1}, 0, 0), 69998);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ItemVariationStore, ARegionListForOtherAxesIsReportedAndGivesNoDeltas) {
  TItemVariationStore source;
  AddRegions(source);
  Scratch(source.ItemVariationDataSubtables().Add(), {0}, {9});
  TMemoryStream stream(Written(source, 2));
  QStringList warnings;
  const auto previous = TWarningCollector::SetListener([&](const QString& aText) { warnings << aText; });
  TItemVariationStore read;
  // The region list was written for two axes and is now read for three.
  read.LoadFromStream(stream, 3);
  // The listener refers to the local list, so the previous one is put back before the ASSERT,
  // which leaves the test when it fails.
  TWarningCollector::SetListener(previous);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("2 axes")));
  EXPECT_EQ(read.VariationRegionList().Count(), 0);
  // The subtable is still loaded, but its region index now names nothing, so its delta comes out
  // as 0.
  EXPECT_EQ(read.ItemVariationDataSubtables().Count(), 1);
  EXPECT_EQ(read.GetDelta({1, 0, 0}, 0, 0), 0);
}

TEST(ItemVariationStore, OtherFormatsLoadNothing) {
  TMemoryStream stream(qmtest::Bytes({0, 2, 0, 0, 0, 8, 0, 0}));
  TItemVariationStore store;
  store.LoadFromStream(stream, 1);
  EXPECT_TRUE(store.IsEmpty());
}

TEST(ItemVariationStore, DamagedStoresNeverCrash) {
  TItemVariationStore source;
  AddRegions(source);
  Scratch(source.ItemVariationDataSubtables().Add(), {0, 1, 2}, {1, 300, -5});
  Scratch(source.ItemVariationDataSubtables().Add(), {3}, {4});
  source.ItemVariationDataSubtables()[1].AddDeltaSet().Add(-100);
  const QByteArray good = Written(source, 2);
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = good;
    // Every third round is also cut to a random length, down to nothing at all.
    if (round % 3 == 0) bytes.truncate(int(random() % (bytes.size() + 1)));
    // Counting down to 0 inclusive gives one to four overwritten bytes per round.
    for (int flips = int(random() % 4); flips >= 0; --flips)
      if (!bytes.isEmpty()) bytes[int(random() % bytes.size())] = char(random());
    TMemoryStream stream(bytes);
    TItemVariationStore store;
    try {
      // Either the load throws one of the two caught errors, or the loaded rows must be usable:
      // GetDelta is called for each, which also follows damaged region indexes. Another exception
      // type would fail the test.
      store.LoadFromStream(stream, 2);
      for (int32_t o = 0; o < store.ItemVariationDataSubtables().Count(); ++o)
        for (int32_t i = 0; i < store.ItemVariationDataSubtables()[o].DeltaSets.Count(); ++i)
          store.GetDelta({0.5, -0.25}, o, i);
    } catch (const EReadError&) {
    } catch (const FontException&) {
    }
  }
}

TEST(ItemVariationStore, ApplicableTuplesAreTheStoresOwn) {
  TItemVariationStore store;
  AddRegions(store);
  TItemVariationDataSubtable scratch;
  Scratch(scratch, {1, 2}, {1, 1});
  store.MergeVariation(scratch);
  TVarTupleRefs tuples;
  store.ApplicableTuples(0, tuples);
  // (0,0) once, (0,1) once, (0.5,0.5), (1,1).
  ASSERT_EQ(tuples.Count(), 4);
  // The addresses are compared, not the values: the list refers to tuples inside the store's
  // regions, so it must not be used after the store is gone.
  EXPECT_EQ(&tuples[0], &store.VariationRegionList()[1].StartTuple());
  TVarTupleRefs none;
  store.ApplicableTuples(5, none);
  EXPECT_EQ(none.Count(), 0);
  TVarTupleRefs all;
  store.AllTuples(all);
  // The four regions have twelve corners but six different tuples: (0, 0), (1, 0), (0, 1), (0.5,
  // 0.5), (1, 1) and (-1, 0).
  EXPECT_EQ(all.Count(), 6);
}

TEST(ItemVariationStore, QueuedEntriesLandWhereTheirValueRecordsPoint) {
  std::mt19937 random(17);
  TItemVariationStore store;
  for (int r = 0; r < 6; ++r) {
    // Odd regions lie on the first axis and even ones on the second, with peaks from 0.25 to
    // 0.875, all exact in binary.
    const double p = 0.25 + 0.125 * r;
    store.ForceRegion(Region({0, 0}, {r % 2 ? p : 0, r % 2 ? 0 : p}, {r % 2 ? 1.0 : 0.0, r % 2 ? 0.0 : 1.0}));
  }
  struct Original {
    std::vector<int32_t> regions, deltas;
  };
  std::vector<Original> originals;
  for (int e = 0; e < 120; ++e) {
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    Original o;
    for (int r = 0; r < 6; ++r)
      if (random() % 2) {
        // A quarter of the deltas lie from 200 to 699 and need 16 bits; the rest fit in a byte, so
        // entries differ in which columns have to be words.
        const int kind = int(random() % 4);
        const int32_t delta = kind == 0 ? 1 + int(random() % 20) : kind == 1 ? 200 + int(random() % 500) : -int(random() % 50) - 1;
        o.regions.insert(o.regions.begin(), r);  // descending order: the orderer must sort them
        o.deltas.insert(o.deltas.begin(), delta);
      }
    // An entry without regions is skipped in both lists, which keeps originals[e] in step with
    // QueuedEntry(e).
    if (o.regions.empty()) continue;
    entry->RegionIndexes.AddRange(o.regions);
    entry->DeltaSet.AddRange(o.deltas);
    // The store takes ownership of the entry and may reorder it, so the expected values come from
    // the separate copy.
    store.CollectVariation(std::move(entry));
    originals.push_back(o);
  }
  // The value records are read only after this call, which decides where the rows finally lie.
  store.ProcessCollectedEntries();
  const TVarTuple locations[] = {{0.3, 0}, {0, 0.7}, {1, 1}, {0.5, 0.5}, {0.9, 0.2}};
  for (int32_t e = 0; e < store.QueuedEntryCount(); ++e)
    for (const TVarTuple& loc : locations)
      EXPECT_EQ(store.GetDelta(loc, store.QueuedEntry(e).ValueRecord),
                Expected(store, originals[size_t(e)].regions, originals[size_t(e)].deltas, loc))
          << "entry " << e;
  // Every stored subtable has its 16-bit columns first.
  for (int32_t o = 0; o < store.ItemVariationDataSubtables().Count(); ++o) {
    const TItemVariationDataSubtable& s = store.ItemVariationDataSubtables()[o];
    // The first count follows the present column order and the second the best order, so equality
    // means that reordering would save nothing.
    EXPECT_EQ(s.DeltaSets.CalcShortDeltaCount(), s.DeltaSets.CalcOptimizedShortDeltaCount());
  }
  // Written and read back, the deltas stay.
  TMemoryStream stream(Written(store, 2));
  TItemVariationStore read;
  // The same value records are used on the store read back, so writing must not renumber subtables
  // or rows.
  read.LoadFromStream(stream, 2);
  for (int32_t e = 0; e < store.QueuedEntryCount(); ++e)
    EXPECT_EQ(read.GetDelta({0.5, 0.5}, store.QueuedEntry(e).ValueRecord),
              store.GetDelta({0.5, 0.5}, store.QueuedEntry(e).ValueRecord));
}

TEST(ItemVariationStore, EntriesWithTheSameRegionsShareOneOrder) {
  TItemVariationStore store;
  store.ForceRegion(Region({0}, {1}, {1}));
  store.ForceRegion(Region({0}, {0.5}, {1}));
  store.ForceRegion(Region({-1}, {-1}, {0}));
  auto add = [&](std::vector<int32_t> aRegions, std::vector<int32_t> aDeltas) {
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    entry->RegionIndexes.AddRange(aRegions);
    entry->DeltaSet.AddRange(aDeltas);
    store.CollectVariation(std::move(entry));
  };
  // The same two regions are given in either order, with each delta belonging to the region at its
  // own position: region 2 gets 500, 600 and 4, region 0 gets 1, 2 and 3.
  add({2, 0}, {500, 1});
  add({0, 2}, {2, 600});
  add({0, 2}, {3, 4});
  store.ProcessCollectedEntries();
  ASSERT_EQ(store.ItemVariationDataSubtables().Count(), 1);
  const TItemVariationDataSubtable& s = store.ItemVariationDataSubtables()[0];
  // Region 2 needs 16 bits in two entries: it comes first.
  EXPECT_EQ(s.RegionIndexes.Values(), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(s.DeltaSets.Count(), 3);
  // The first subtable (500, 1), (600, 2) merged into the second (4, 3).
  EXPECT_EQ(store.QueuedEntry(1).ValueRecord, (TDeltaSetIndex{0, 2}));
  // At 1 only region 0 is active and at -1 only region 2, so each check reads back a single delta
  // of its entry.
  EXPECT_EQ(store.GetDelta({1}, store.QueuedEntry(1).ValueRecord), 2);
  EXPECT_EQ(store.GetDelta({-1}, store.QueuedEntry(0).ValueRecord), 500);
}

TEST(DeltaSetIndexMap, SmallestEntriesAndTrailingRepeatsDropped) {
  TDeltaSetIndexMap map;
  map.Add({0, 0});
  map.Add({0, 1});
  map.Add({0, 1});
  map.Add({0, 1});
  TMemoryStream stream;
  map.SaveToStream(stream);
  // Entries take one byte with one bit for the inner index. An index past the end of the map means
  // its last entry, so the repeats of 0:1 need not be written.
  EXPECT_EQ(qmtest::Hex(stream.Bytes()), QStringLiteral("00 00 00 02 00 01"));
  // Saving shortens the map itself, not just the output.
  EXPECT_EQ(map.Count(), 2);

  TDeltaSetIndexMap wide;
  wide.Add({2, 300});
  wide.Add({1, 0});
  TMemoryStream wideStream;
  wide.SaveToStream(wideStream);
  // 300 needs 9 inner bits and the entries 2 bytes, which the format byte holds as 8 and 1: 0x18.
  // The first entry is 2 * 512 + 300 = 0x052C and the second 1 * 512 = 0x0200.
  EXPECT_EQ(qmtest::Hex(wideStream.Bytes()), QStringLiteral("00 18 00 02 05 2C 02 00"));
}

TEST(ItemVariationStore, FontToolsReadsTheSameStoreAndDeltas) {
  VAR_REQUIRE_ORACLE();
  std::mt19937 random(23);
  TItemVariationStore store;
  AddRegions(store);
  for (int e = 0; e < 40; ++e) {
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    for (int r = 0; r < 4; ++r)
      if (random() % 3) {
        entry->RegionIndexes.Add(r);
        entry->DeltaSet.Add(random() % 4 == 0 ? int(random() % 3000) - 1500 : int(random() % 41) - 20);
      }
    if (entry->RegionIndexes.Count() > 0) store.CollectVariation(std::move(entry));
  }
  store.ProcessCollectedEntries();
  const QByteArray bytes = Written(store, 2);
  const QStringList locations = {QStringLiteral("0.5,0"), QStringLiteral("1,1"), QStringLiteral("0.3,0.8"),
                                 QStringLiteral("-0.5,0.25"), QStringLiteral("0.75,0.5")};
  TDeltaSetIndexMap map;
  for (int32_t e = 0; e < store.QueuedEntryCount(); ++e) map.Add(store.QueuedEntry(e).ValueRecord);
  TMemoryStream mapStream;
  map.SaveToStream(mapStream);
  QStringList arguments{QStringLiteral("ivs"), vartest::Hex(bytes), QStringLiteral("2"),
                        QString::number(locations.size())};
  arguments += locations;
  arguments << QStringLiteral("dsim") << vartest::Hex(mapStream.Bytes());
  const QStringList lines = vartest::RunOracle(arguments);
  ASSERT_FALSE(lines.isEmpty());
  // The deltas are compared on a store loaded from the same bytes the oracle gets, so reading is
  // tested along with writing.
  TMemoryStream readStream(bytes);
  TItemVariationStore read;
  read.LoadFromStream(readStream, 2);
  int compared = 0;
  // The last line holds the index map and is left for the end; the others give location, outer
  // index, inner index and delta.
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const QStringList parts = lines[i].split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 4);
    const QStringList axes = parts[0].split(QLatin1Char(','));
    const TVarTuple loc{axes[0].toDouble(), axes[1].toDouble()};
    EXPECT_EQ(read.GetDelta(loc, parts[1].toInt(), parts[2].toInt()), parts[3].toInt()) << lines[i].toStdString();
    ++compared;
  }
  int rows = 0;
  for (int32_t o = 0; o < store.ItemVariationDataSubtables().Count(); ++o)
    rows += store.ItemVariationDataSubtables()[o].DeltaSets.Count();
  // Makes sure every row was compared at every location, as the loop alone would also pass with
  // too few lines.
  EXPECT_EQ(compared, rows * int(locations.size()));
  QStringList mapped;
  // The map was shortened when it was saved, so its count matches the entries the oracle could
  // read.
  for (int32_t e = 0; e < map.Count(); ++e)
    mapped << QStringLiteral("%1:%2").arg(map.Items(e).Outer).arg(map.Items(e).Inner);
  EXPECT_EQ(lines.last(), mapped.join(QLatin1Char(' ')));
}

TEST(ItemVariationStore, MvarValuesReachTheMastersMetricsSortedByTag) {
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axes.RebuildIds();
  TFontMasters masters(axes);
  masters.AddDefault();
  TFontMaster* bold = masters.AddMaster(TVarTuple{1});
  TFontMaster* half = masters.AddMaster(TVarTuple{0.5});
  bold->Metrics().xHeight = 500;
  half->Metrics().xHeight = 500;
  TItemVariationStore store;
  store.ForceRegion(Region({0}, {1}, {1}));
  TMVValueRecords records;
  TItemVariationDataSubtable scratch;
  Scratch(scratch, {0}, {40});
  TMVValueRecord& xhgt = records.Add();
  xhgt.valueTag = TTag("xhgt");
  // This form writes the resulting index into the record instead of returning it.
  store.MergeVariation(scratch, xhgt);
  TMVValueRecord& hasc = records.Add();
  hasc.valueTag = TTag("hasc");
  Scratch(scratch, {0}, {0});
  store.MergeVariation(scratch, hasc);
  // An all-zero row leaves the record without a delta set. It is checked through the reference
  // before sorting, after which records are found by position.
  EXPECT_EQ(hasc.deltaSetOuterIndex, 0xFFFF);
  records.SortByTag();
  EXPECT_EQ(records[0].valueTag, TTag("hasc"));
  for (int32_t i = 0; i < records.Count(); ++i) {
    // The delta is taken at the master's own location and added to its metric: the full 40 at 1,
    // but 20 at 0.5.
    store.Apply(*bold, records[i]);
    store.Apply(*half, records[i]);
  }
  EXPECT_EQ(bold->Metrics().xHeight, 540);
  EXPECT_EQ(half->Metrics().xHeight, 520);
  // The hasc tag belongs to this metric, and a record without a delta set leaves it as it was.
  EXPECT_EQ(bold->Metrics().TypoAscender, 0);
}

TEST(ItemVariationStore, StoresBuiltByFontToolsGiveTheSameDeltas) {
  VAR_REQUIRE_ORACLE();
  const QStringList built = vartest::RunOracle({QStringLiteral("buildivs"), QStringLiteral("5"), QStringLiteral("0"),
                                                QStringLiteral("buildivs"), QStringLiteral("9"), QStringLiteral("1")});
  ASSERT_EQ(built.size(), 2);
  const QStringList locations = {QStringLiteral("0.5,0"), QStringLiteral("1,1"), QStringLiteral("0.3,-0.8"),
                                 QStringLiteral("-0.5,0.25"), QStringLiteral("0.75,-0.1")};
  for (const QString& hex : built) {
    TMemoryStream stream(QByteArray::fromHex(hex.toLatin1()));
    TItemVariationStore store;
    store.LoadFromStream(stream, 2);
    // Without this check a store that failed to load could pass with nothing to compare.
    ASSERT_FALSE(store.IsEmpty());
    QStringList arguments{QStringLiteral("ivs"), hex, QStringLiteral("2"), QString::number(locations.size())};
    arguments += locations;
    const QStringList lines = vartest::RunOracle(arguments);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
      const QStringList parts = line.split(QLatin1Char(' '));
      ASSERT_EQ(parts.size(), 4);
      const QStringList axes = parts[0].split(QLatin1Char(','));
      const TVarTuple loc{axes[0].toDouble(), axes[1].toDouble()};
      // The deltas must match as integers, so both sides have to agree on the rounding as well as
      // on the scalars.
      EXPECT_EQ(store.GetDelta(loc, parts[1].toInt(), parts[2].toInt()), parts[3].toInt()) << line.toStdString();
    }
  }
}
