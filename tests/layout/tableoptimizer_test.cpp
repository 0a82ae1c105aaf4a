/*
 * Checks how TTableOptimizer lays out tables behind a stream's contents and fills in the offsets
 * that lead to them. A store call records a table together with the position of its field and
 * returns a placeholder, which the caller writes at that position. ProcessAll then appends the
 * recorded tables and replaces the placeholders by distances from the sub-offset in force when
 * each table was stored, so the fields have to be written before it runs. Overlapping of tables
 * depends on a global application setting that ScopedCompression holds for a block, while equal
 * ligature sets are shared with or without it. Entries may also be collected in a second packer
 * and taken over, which has to give the same bytes as direct store calls.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>

#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Switches the overlap placement for one test.
class ScopedCompression {
 public:
  // The old value is read before the body overwrites it, so nested or successive scopes each put
  // back what they found.
  explicit ScopedCompression(bool aOn) : fOld(AppSettings().FontExportCompressOTLF) {
    AppSettings().FontExportCompressOTLF = aOn;
  }
  // Restoring in the destructor also covers a test that leaves early through ASSERT, FAIL or an
  // exception; otherwise the setting would leak into the tests that run after it.
  ~ScopedCompression() { AppSettings().FontExportCompressOTLF = fOld; }

 private:
  bool fOld;
};

// Ids are narrowed to 16 bits, the size of a glyph id in the font tables. The callers here pass
// them in ascending order.
TOpenTypeCoverageTable Coverage(std::initializer_list<int> aIds) {
  TOpenTypeCoverageTable table;
  for (int id : aIds) table.Add(uint16_t(id));
  return table;
}

// Writes the field's placeholder where the writer stands.
void Field16(TStream& aStream, uint32_t aPlaceholder) { WriteUInt16BE(aStream, uint16_t(aPlaceholder)); }

using layouttest::WordAt;

// A subtable of a format word and two coverage offsets.
QByteArray TwoCoverages(const TOpenTypeCoverageTable& aFirst, const TOpenTypeCoverageTable& aSecond) {
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  WriteUInt16BE(stream, 1);
  Field16(stream, optimizer.OptStoreCoverage(stream, stream.Position(), TOffsetFormat::ofuint16, aFirst));
  Field16(stream, optimizer.OptStoreCoverage(stream, stream.Position(), TOffsetFormat::ofuint16, aSecond));
  optimizer.ProcessAll(stream);
  // ProcessAll has to leave the stream standing at its end, so that a caller can go on writing
  // behind the placed tables.
  EXPECT_EQ(stream.Position(), stream.Size());
  return stream.Bytes();
}

QByteArray Table(std::initializer_list<int> aBytes) { return Bytes(aBytes); }

}  // namespace

TEST(TableOptimizer, IdenticalPlainTablesShareOnlyWithCompression) {
  const TOpenTypeCoverageTable a = Coverage({5, 7, 9});
  {
    ScopedCompression off(false);
    // The header takes 6 bytes and each coverage 10 (format 1, count 3, glyphs 5, 7, 9). Without
    // overlap the copies stand one after the other, at 6 and at 6 + 10 = 16.
    EXPECT_EQ(Hex(TwoCoverages(a, a)),
              Hex(Bytes({0, 1, 0, 6, 0, 16, 0, 1, 0, 3, 0, 5, 0, 7, 0, 9, 0, 1, 0, 3, 0, 5, 0, 7, 0, 9})));
  }
  {
    ScopedCompression on(true);
    // The second coverage is found whole inside the first, so both fields hold 6 and the stream
    // ends 10 bytes earlier.
    EXPECT_EQ(Hex(TwoCoverages(a, a)), Hex(Bytes({0, 1, 0, 6, 0, 6, 0, 1, 0, 3, 0, 5, 0, 7, 0, 9})));
  }
}

TEST(TableOptimizer, CompressionOverlapsATableWithTheTailOfTheOnePlacedBefore) {
  ScopedCompression on(true);
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  WriteUInt16BE(stream, 0xAAAA);
  // The small table is stored first, but the largest goes first: no overlap
  // is possible in the first round.
  Field16(stream, optimizer.OptStoreTable(stream, 2, TOffsetFormat::ofuint16, Table({0, 3, 0, 9})));
  // The literals 2 and 4 are the field positions behind the leading word. With both fields written
  // the header is 6 bytes long, which is where the first table lands.
  Field16(stream, optimizer.OptStoreTable(stream, 4, TOffsetFormat::ofuint16, Table({0, 1, 0, 2, 0, 3})));
  optimizer.ProcessAll(stream);
  // Big at 6; small starts with the big one's last two bytes: at 10.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0xAA, 0xAA, 0, 10, 0, 6, 0, 1, 0, 2, 0, 3, 0, 9})));
}

TEST(TableOptimizer, CompressionPrefersLargerOverlapThenLargerTableThenListOrder) {
  ScopedCompression on(true);
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  // The first table is the longest and the others are built around it: one lies inside it, two
  // begin with its end, and the rest test the ties. List order decides between [6 7] and [9 9],
  // which are equally long and overlap nothing by then, so they go to 20 and 22.
  for (const QByteArray& bytes : {Table({1, 2, 3, 4, 5, 6}), Table({6, 7}), Table({5, 6, 8}), Table({9, 9}),
                                  Table({8, 8}), Table({3, 4})}) {
    Field16(stream, optimizer.OptStoreTable(stream, stream.Position(), TOffsetFormat::ofuint16, bytes));
  }
  optimizer.ProcessAll(stream);
  // [1..6] first (largest); [5 6 8] overlaps by 2, [6 7] only by 1; [3 4]
  // lies inside the first table; then [8 8] overlaps [5 6 8] by 1; [9 9]
  // follows with no overlap.
  const QByteArray bytes = stream.Bytes();
  // The six 16-bit fields fill the first 12 bytes. The tables hold 16 bytes in all but need only
  // 12 once overlapped.
  EXPECT_EQ(Hex(bytes.mid(12)), Hex(Bytes({1, 2, 3, 4, 5, 6, 8, 8, 6, 7, 9, 9})));
  EXPECT_EQ(WordAt(bytes, 0), 12);
  EXPECT_EQ(WordAt(bytes, 2), 20);
  EXPECT_EQ(WordAt(bytes, 4), 16);
  EXPECT_EQ(WordAt(bytes, 6), 22);
  EXPECT_EQ(WordAt(bytes, 8), 18);
  EXPECT_EQ(WordAt(bytes, 10), 14);
}

namespace {

// The greedy overlap placement spelled out table by table: each round,
// every table found whole in the one placed last takes its first place
// there; of the others, the one whose start matches the longest end of the
// one placed last follows it, overlapping that end (the larger table, then
// the earlier one, on a tie). Answers each table's place.
std::vector<int64_t> PlainGreedy(const std::vector<QByteArray>& aTables, QByteArray& aOut) {
  // A place of -1 marks a table still waiting. Real places are zero or more, so the test for a
  // placed table is a simple sign check.
  std::vector<int64_t> at(aTables.size(), -1);
  QByteArray tail;
  for (;;) {
    int best = -1;
    int64_t bestOverlap = 0;
    for (size_t k = 0; k < aTables.size(); ++k) {
      if (at[k] >= 0) continue;
      const QByteArray& table = aTables[k];
      // An empty tail means that nothing can be found, not even an empty table. This covers the
      // first round and also the round after an empty table was placed.
      const int64_t found = table.size() <= tail.size() && !tail.isEmpty() ? tail.indexOf(table) : -1;
      if (found >= 0) {
        // The tail is the end of the output, so it starts at its size less the tail's. With 18
        // bytes written, a tail of 6 and a match at 2 inside it, the place is 18 - 6 + 2 = 14.
        at[k] = aOut.size() - tail.size() + found;
        continue;
      }
      // A match over the table's full length was already handled as a table found whole, so at
      // most size - 1 bytes can overlap. The outer max keeps an empty table from giving -1.
      int64_t overlap = std::max<int64_t>(0, std::min<int64_t>(tail.size(), table.size() - 1));
      while (overlap > 0 && tail.right(int(overlap)) != table.left(int(overlap))) --overlap;
      // Both comparisons are strict, so on a full tie the table met first stays chosen. That is
      // what makes list order the last criterion.
      if (best < 0 || overlap > bestOverlap || (overlap == bestOverlap && table.size() > aTables[best].size())) {
        best = int(k);
        bestOverlap = overlap;
      }
    }
    // No candidate is left only when each table has a place, including those found whole during
    // this very pass.
    if (best < 0) return at;
    // The table starts inside the bytes already written, and only its remainder is appended. For
    // [5 6 8] after [1 2 3 4 5 6], with 18 bytes out and an overlap of 2, it starts at 16 and adds
    // the single byte 8.
    at[best] = aOut.size() - bestOverlap;
    aOut += aTables[best].mid(int(bestOverlap));
    // The tail becomes the whole table rather than just the bytes appended, so the next one may
    // reach back into the shared part as well.
    tail = aTables[best];
  }
}

}  // namespace

// Random tables over few byte values, with copies, beginnings and ends of
// earlier ones among them: many overlap, lie inside others or tie, so the
// packer's indexed search must pick what the plain search picks.
TEST(TableOptimizer, CompressionPlacesAsThePlainGreedySearch) {
  ScopedCompression on(true);
  struct TCase {
    uint32_t Seed;
    int Tables;
    int MaxSize;
    int Values;
  };
  // The cases go from a single table to 300. The last one uses one byte value, so the longest
  // table contains all the others. Even the largest case stays below 8,000 bytes, far inside the
  // range of a 16-bit offset.
  for (const TCase& c : {TCase{1, 1, 6, 2}, TCase{2, 8, 6, 2}, TCase{3, 40, 10, 2}, TCase{4, 40, 10, 3},
                         TCase{5, 120, 16, 3}, TCase{6, 120, 4, 2}, TCase{7, 300, 24, 4}, TCase{8, 60, 40, 1}}) {
    SCOPED_TRACE(c.Seed);
    std::mt19937 random(c.Seed);
    // The remainder is taken by hand because the C++ standard fixes the output of mt19937 but not
    // that of its distributions. A seed therefore gives the same tables on each platform, and a
    // failing case can be repeated from the traced seed.
    auto below = [&](int aLimit) { return int(random() % uint32_t(aLimit)); };
    std::vector<QByteArray> tables;
    for (int i = 0; i < c.Tables; ++i) {
      QByteArray table;
      if (!tables.empty() && below(3) == 0) {
        const QByteArray& earlier = tables[size_t(below(int(tables.size())))];
        // The extra 1 makes both the empty piece and the full length possible, so cut tables can
        // be empty or plain copies.
        const int length = below(int(earlier.size()) + 1);
        switch (below(3)) {
          case 0: table = earlier; break;
          case 1: table = earlier.left(length); break;
          default: table = earlier.right(length); break;
        }
      } else {
        // Size zero is allowed too, which brings in tables without any bytes.
        const int size = below(c.MaxSize + 1);
        for (int b = 0; b < size; ++b) table.append(char(below(c.Values)));
      }
      tables.push_back(table);
    }
    const int header = 2 * c.Tables;
    // PlainGreedy appends to this buffer, which already holds the zeroed header. The places it
    // returns thus count the header and can be written as offsets unchanged.
    QByteArray expected(header, '\0');
    const std::vector<int64_t> at = PlainGreedy(tables, expected);
    for (int i = 0; i < c.Tables; ++i) {
      // Offsets are stored high byte first, as the packer writes them.
      expected[2 * i] = char(at[size_t(i)] >> 8);
      expected[2 * i + 1] = char(at[size_t(i)] & 0xFF);
    }

    TMemoryStream stream;
    TTableOptimizer optimizer(&stream);
    for (const QByteArray& table : tables)
      Field16(stream, optimizer.OptStoreTable(stream, stream.Position(), TOffsetFormat::ofuint16, table));
    optimizer.ProcessAll(stream);
    // Comparing the whole stream checks the order of placement and the patched fields at once.
    EXPECT_EQ(Hex(stream.Bytes()), Hex(expected));
  }
}

TEST(TableOptimizer, EqualLigatureSetsAreStoredOnce) {
  for (bool compress : {false, true}) {
    ScopedCompression setting(compress);
    TMemoryStream stream;
    TTableOptimizer optimizer(&stream);
    // Each item holds a ligature glyph and its components. The first component is counted but not
    // written: {7, {4, 4, 5}} becomes 7, count 3, 4, 5.
    const std::vector<TLigatureGlyphs> set = {{7, {4, 4, 5}}, {14, {4, 4}}};
    Field16(stream, optimizer.OptStoreLigatureSetGlyphs(stream, 0, TOffsetFormat::ofuint16, set));
    Field16(stream, optimizer.OptStoreLigatureSetGlyphs(stream, 2, TOffsetFormat::ofuint16, set));
    // One ligature differs: not the same set.
    Field16(stream, optimizer.OptStoreLigatureSetGlyphs(stream, 4, TOffsetFormat::ofuint16, {{7, {4, 4, 5}}}));
    // The first set adds itself and two ligatures, the repeated one a single entry that refers to
    // the first, and the third itself and one ligature: 3 + 1 + 2 = 6.
    EXPECT_EQ(optimizer.Count(), 6);
    optimizer.ProcessAll(stream);
    const QByteArray bytes = stream.Bytes();
    // Sharing works on the stored contents and not on the overlap setting, so the first two fields
    // agree in both rounds. The first set takes 6 bytes (a count and two offsets), which puts the
    // differing set at 12.
    EXPECT_EQ(WordAt(bytes, 0), 6);
    EXPECT_EQ(WordAt(bytes, 2), 6);
    EXPECT_EQ(WordAt(bytes, 4), 12);
    // The sets first, their offsets from each set's start, then the ligatures;
    // with compression the third set's ligature is found inside the first's.
    EXPECT_EQ(Hex(bytes.mid(6, 10)), Hex(Bytes({0, 2, 0, 10, 0, 18, 0, 1, 0, compress ? 4 : 18})));
    EXPECT_EQ(Hex(bytes.mid(16)), compress ? Hex(Bytes({0, 7, 0, 3, 0, 4, 0, 5, 0, 14, 0, 2, 0, 4}))
                                           : Hex(Bytes({0, 7, 0, 3, 0, 4, 0, 5, 0, 14, 0, 2, 0, 4, 0, 7, 0, 3, 0,
                                                        4, 0, 5})));
  }
}

TEST(TableOptimizer, SixteenBitOffsetsFitUpTo65535) {
  for (int gap : {65535, 65536}) {
    TMemoryStream stream;
    TTableOptimizer optimizer(&stream);
    optimizer.SetContext(QStringLiteral("lookup \"liga1\" subtable \"Subtable 1\""));
    Field16(stream, optimizer.OptStoreTable(stream, 0, TOffsetFormat::ofuint16, Table({0, 1, 0, 0})));
    // Tables are appended at the stream's end and the offset counts from 0, so the stream's size
    // before processing is exactly the offset that has to fit.
    stream.SetSize(gap);
    if (gap == 65535) {
      optimizer.ProcessAll(stream);
      EXPECT_EQ(WordAt(stream.Bytes(), 0), 65535);
      continue;
    }
    for (bool compress : {false, true}) {
      ScopedCompression setting(compress);
      // Each round starts again from the same length, whatever the failed run before it may have
      // appended.
      stream.SetSize(gap);
      TTableOptimizer again(&stream);
      again.SetContext(optimizer.Context());
      // The placeholder returned is dropped because the field at 0 already holds one from the
      // first store. This packer only needs to know where the field is.
      again.OptStoreTable(stream, 0, TOffsetFormat::ofuint16, Table({0, 1, 0, 0}));
      try {
        again.ProcessAll(stream);
        FAIL() << "no overflow";
      } catch (const TableOptimizerOffsetException& e) {
        const QString message = e.Message();
        EXPECT_TRUE(message.startsWith(QStringLiteral(
            "The OpenType layout data of lookup \"liga1\" subtable \"Subtable 1\" does not fit: an internal offset of "
            "65536 bytes exceeds the 65,535-byte (16-bit) limit of the OpenType format. ")))
            << message.toStdString();
        // The advice in the message follows the setting in force: it suggests switching the
        // optimization on only where that is not already done.
        EXPECT_EQ(message.contains(QStringLiteral("The storage is already optimized")), compress);
        EXPECT_EQ(message.contains(QStringLiteral("Enabling \"Optimize storage of OpenType layout features\"")),
                  !compress);
      }
    }
  }
}

TEST(TableOptimizer, AContextMakerIsAskedOnlyByAnOverflowAndNamesTheEntriesStoredUnderIt) {
  // Two subtables' tables, the second's behind a gap its 16-bit field cannot
  // span; the entries are stored in a plan of their own and taken, or
  // stored directly. Each names the context under which it came.
  for (bool take : {false, true}) {
    SCOPED_TRACE(take ? "taken" : "stored");
    int asked = 0;
    // Builds a context maker that counts its calls, so the test can tell whether a text was
    // produced at all and how often.
    auto maker = [&asked](const char* aName) {
      return [&asked, aName] {
        ++asked;
        return QString::fromLatin1(aName);
      };
    };
    for (int gap : {100, 70000}) {
      asked = 0;
      TMemoryStream stream;
      TTableOptimizer optimizer(&stream);
      TMemoryStream own;
      TTableOptimizer plan;
      plan.SetContext(maker("the plan"));
      TTableOptimizer& first = take ? plan : optimizer;
      // An entry keeps the context current at the time it is stored, so this has to be set before
      // the store call below.
      if (!take) optimizer.SetContext(maker("subtable 1"));
      Field16(take ? own : stream, first.OptStoreTable(take ? own : stream, 0, TOffsetFormat::ofuint16, Table({0, 1})));
      if (take) {
        // Taken entries come under the taker's current context and not the one of the plan they
        // were stored in. The message checked below therefore names subtable 1 in both variants.
        optimizer.SetContext(maker("subtable 1"));
        ASSERT_TRUE(optimizer.TakeEntries(plan, 0, plan.Count(), 0));
        // The plan's bytes bring their placeholders along. They land at position 0, which matches
        // the last argument of TakeEntries.
        stream.WriteBuffer(own.Bytes().constData(), own.Bytes().size());
      }
      optimizer.SetContext(maker("subtable 2"));
      stream.SetSize(gap);
      stream.SetPosition(gap);
      // The second subtable counts its offsets from its own start, so its field stays small behind
      // any gap. Only the first subtable's field has to span the gap.
      optimizer.SetSubOffset(gap);
      Field16(stream, optimizer.OptStoreTable(stream, gap, TOffsetFormat::ofuint16, Table({0, 2, 0, 3})));
      stream.SetPosition(gap + 2);
      // The first table's field stands at 0 and its table behind the gap.
      if (gap == 100) {
        optimizer.ProcessAll(stream);
        // A layout that fits asks for no context text, so building a costly description is put off
        // until an error needs it.
        EXPECT_EQ(asked, 0);
        continue;
      }
      try {
        optimizer.ProcessAll(stream);
        FAIL() << "no overflow";
      } catch (const TableOptimizerOffsetException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The OpenType layout data of subtable 1 does not fit")))
            << e.Message().toStdString();
      }
      // The overflow asked for the one context it names; the maker of the plan and that of the
      // second subtable were left alone.
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(optimizer.Context(), QStringLiteral("subtable 2"));
      EXPECT_EQ(optimizer.Entry(optimizer.Count() - 1)->Context(), QStringLiteral("subtable 2"));
      EXPECT_EQ(optimizer.Entry(0)->Context(), QStringLiteral("subtable 1"));
      // The contexts were read four times, counting the exception, yet only two texts were made,
      // one for each subtable.
      EXPECT_EQ(asked, 2) << "each text is made once";
    }
  }
}

TEST(TableOptimizer, OverflowWithoutContextAndThirtyTwoBitFields) {
  TMemoryStream stream;
  // The second argument is the base the offsets are counted from.
  TTableOptimizer optimizer(&stream, 10);
  WriteUInt32BE(stream, optimizer.OptStoreTable(stream, 0, TOffsetFormat::ofuint32, Table({0, 1})));
  // This is the upper half of the 32-bit placeholder, which differs from the 0x7337 of a 16-bit
  // field.
  EXPECT_EQ(WordAt(stream.Bytes(), 0), 0x1973);
  stream.SetSize(70000);
  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  // Measured from the packer's offset.
  EXPECT_EQ(Hex(bytes.left(4)), Hex(Bytes({0, 1, 0x11, 0x66})));

  // A table before the base gives a negative offset.
  TMemoryStream back;
  back.SetSize(8);
  TTableOptimizer negative(&back, 100);
  // The table lands at 8, behind the existing bytes, and 8 - 100 gives -92. An offset below zero
  // is refused like one that is too large.
  negative.OptStoreTable(back, 0, TOffsetFormat::ofuint16, Table({0, 1}));
  try {
    negative.ProcessAll(back);
    FAIL() << "no overflow";
  } catch (const TableOptimizerOffsetException& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("The OpenType layout data does not fit: an internal offset of -92 bytes exceeds the "
                       "65,535-byte (16-bit) limit")))
        << e.Message().toStdString();
  }
}

TEST(TableOptimizer, DummyModeMeasuresWithoutPatchingOrRaising) {
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  // Has to be set before ProcessAll: an offset of 70000 in a 16-bit field would raise otherwise.
  optimizer.SetDummyMode(true);
  Field16(stream, optimizer.OptStoreTable(stream, 0, TOffsetFormat::ofuint16, Table({0, 1, 0, 0})));
  stream.SetSize(70000);
  optimizer.ProcessAll(stream);
  // The stream still grows by the table's 4 bytes, so sizes stay right, while the field keeps its
  // placeholder.
  EXPECT_EQ(stream.Size(), 70004);
  EXPECT_EQ(WordAt(stream.Bytes(), 0), 0x7337);
}

TEST(TableOptimizer, StreamSizeIsWhatProcessAllAppends) {
  for (bool compress : {false, true}) {
    ScopedCompression setting(compress);
    // Mixes a repeated coverage, a glyph array and a repeated ligature set, so the measured size
    // has to account for sharing as well as overlap. The same lambda fills both streams to keep
    // them comparable.
    auto fill = [](TStream& aStream, TTableOptimizer& aOptimizer) {
      WriteUInt16BE(aStream, 1);
      const TOpenTypeCoverageTable a = Coverage({1, 2, 3, 9});
      Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, a));
      Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, a));
      Field16(aStream, aOptimizer.OptStoreGlyphArray(aStream, aStream.Position(), TOffsetFormat::ofuint16, {9, 4}));
      Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                            {{7, {1, 2}}, {8, {1}}}));
      Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                            {{7, {1, 2}}, {8, {1}}}));
    };
    TMemoryStream measured;
    TTableOptimizer measuring(&measured);
    fill(measured, measuring);
    // Measuring has to come out at the appended size without touching the stream, which keeps its
    // leading word and five fields: 12 bytes.
    const int64_t size = measuring.StreamSize();
    EXPECT_EQ(measured.Size(), 12);

    TMemoryStream written;
    TTableOptimizer writing(&written);
    fill(written, writing);
    writing.ProcessAll(written);
    EXPECT_EQ(written.Size() - 12, size);
    // Measuring leaves the entries as they were stored.
    measuring.ProcessAll(measured);
    EXPECT_EQ(Hex(measured.Bytes()), Hex(written.Bytes()));
  }
}

TEST(TableOptimizer, EntriesTakenFromAPackerOfTheirOwnGiveWhatTheStoreCallsWouldGive) {
  // A subtable with a coverage, a glyph array counted from a record inside
  // it, and ligature sets, one repeated; written behind another subtable
  // whose own set may equal one of them.
  auto subtable = [](TStream& aStream, TTableOptimizer& aOptimizer) {
    const int64_t start = aStream.Position();
    WriteUInt16BE(aStream, 1);
    Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                 Coverage({3, 5, 8})));
    const int64_t base = aOptimizer.SubOffset();
    // The glyph array's offset counts from the record that starts here. The old base is put back
    // afterwards, since the sets that follow count from the subtable again.
    aOptimizer.SetSubOffset(aStream.Position());
    WriteUInt16BE(aStream, 0xAAAA);
    Field16(aStream, aOptimizer.OptStoreGlyphArray(aStream, aStream.Position(), TOffsetFormat::ofuint16, {9, 4, 2}));
    aOptimizer.SetSubOffset(base);
    for (const std::vector<TLigatureGlyphs>& set :
         {std::vector<TLigatureGlyphs>{{7, {3, 4}}}, std::vector<TLigatureGlyphs>{{8, {5, 6, 6}}},
          std::vector<TLigatureGlyphs>{{7, {3, 4}}}})
      Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16, set));
    EXPECT_GT(aStream.Position(), start);
  };
  for (bool compress : {false, true})
    for (bool equalSet : {false, true}) {
      SCOPED_TRACE(testing::Message() << "compress " << compress << ", equal set before " << equalSet);
      ScopedCompression setting(compress);
      // With glyph 8 this set equals the second one of the subtable behind it; with 9 it does not.
      // That decides whether the plan's entries can be taken.
      auto before = [&](TStream& aStream, TTableOptimizer& aOptimizer) {
        WriteUInt16BE(aStream, 2);
        Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                     Coverage({1, 2})));
        const std::vector<TLigatureGlyphs> set = {{uint16_t(equalSet ? 8 : 9), {5, 6, 6}}};
        Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16, set));
      };
      TMemoryStream direct;
      TTableOptimizer calls(&direct);
      before(direct, calls);
      const int64_t at = direct.Size();
      // The second subtable's base has to be set before its store calls, because each entry takes
      // the base in force at that moment.
      calls.SetSubOffset(at);
      subtable(direct, calls);
      calls.ProcessAll(direct);

      TMemoryStream taken;
      TTableOptimizer into(&taken);
      before(taken, into);
      TMemoryStream own;
      TTableOptimizer plan;
      subtable(own, plan);
      // The result is dropped: the call is here to show that measuring a plan first does not
      // disturb taking its entries.
      plan.StreamSize();
      ASSERT_EQ(taken.Size(), at);
      into.SetSubOffset(at);
      const int32_t count = into.Count();
      // The plan was filled from position 0, so its positions and bases have to be moved by the
      // place where its bytes will stand.
      const bool took = into.TakeEntries(plan, 0, plan.Count(), at);
      // Direct store calls would share the set stored earlier, while the plan holds a copy of its
      // own. Refusing is what keeps the two ways byte for byte equal.
      EXPECT_EQ(took, !equalSet) << "an equal set stored before refuses the entries";
      if (took) {
        taken.SetPosition(at);
        taken.WriteBuffer(own.Bytes().constData(), own.Bytes().size());
      } else {
        // A refusal leaves no entries behind, so the caller can fall back to ordinary store calls
        // on the same packer.
        EXPECT_EQ(into.Count(), count);
        subtable(taken, into);
      }
      into.ProcessAll(taken);
      EXPECT_EQ(Hex(taken.Bytes()), Hex(direct.Bytes()));
    }
}

TEST(TableOptimizer, PartsFromAnotherStreamAreRefused) {
  TMemoryStream destination;
  TMemoryStream other;
  TTableOptimizer optimizer(&destination);
  try {
    // A packer bound to a destination checks the stream passed to each store call, since a
    // position in another stream would mean nothing there.
    optimizer.OptStoreTable(other, 0, TOffsetFormat::ofuint16, Table({1}));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TTableOptimizer.CheckStream Mismatch!"));
  }
  // Without a destination any stream is taken.
  TTableOptimizer free;
  free.OptStoreTable(other, 0, TOffsetFormat::ofuint16, Table({1}));
  free.OptStoreTable(destination, 0, TOffsetFormat::ofuint16, Table({1}));
  EXPECT_EQ(free.Count(), 2);
}

TEST(TableOptimizer, ASharedSetNeverPointsBeforeItsBase) {
  // Subtable 1 and its parts, then subtable 2 behind them with an equal set:
  // sharing would need a negative offset, so the set is stored again.
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  const std::vector<TLigatureGlyphs> set = {{7, {4, 5}}};
  WriteUInt16BE(stream, 4);
  Field16(stream, optimizer.OptStoreLigatureSetGlyphs(stream, 2, TOffsetFormat::ofuint16, set));
  // Placing the first subtable's parts here fixes its set at 4, in front of where the second
  // subtable will start.
  optimizer.ProcessAll(stream);
  const int64_t second = stream.Size();
  optimizer.SetSubOffset(second);
  WriteUInt16BE(stream, 4);
  // The first subtable ends at 14, so sharing the set at 4 would need 4 - 14 = -10.
  Field16(stream, optimizer.OptStoreLigatureSetGlyphs(stream, second + 2, TOffsetFormat::ofuint16, set));
  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  EXPECT_EQ(WordAt(bytes, 2), 4);
  // The new copy stands directly behind the second subtable's word and field, so its offset is 4,
  // as in the first subtable.
  EXPECT_EQ(WordAt(bytes, int(second) + 2), 4);
  EXPECT_EQ(Hex(bytes.mid(int(second) + 4)), Hex(Bytes({0, 1, 0, 4, 0, 7, 0, 2, 0, 5})));

  // Before the parts are placed the second subtable shares the first set.
  TMemoryStream shared;
  TTableOptimizer once(&shared);
  WriteUInt16BE(shared, 4);
  Field16(shared, once.OptStoreLigatureSetGlyphs(shared, 2, TOffsetFormat::ofuint16, set));
  once.SetSubOffset(4);
  WriteUInt16BE(shared, 4);
  Field16(shared, once.OptStoreLigatureSetGlyphs(shared, 6, TOffsetFormat::ofuint16, set));
  once.ProcessAll(shared);
  // Both subtables take 8 bytes and the one set follows at 8. The first field holds 8, and the
  // second, counted from base 4, holds 8 - 4 = 4.
  EXPECT_EQ(Hex(shared.Bytes()), Hex(Bytes({0, 4, 0, 8, 0, 4, 0, 4, 0, 1, 0, 4, 0, 7, 0, 2, 0, 5})));
}

TEST(TableOptimizer, AnEmptySetBehindASharedOneKeepsItsOwnTable) {
  // Two equal sets (the second shared with the first), then an empty set of
  // the same kind: the empty one must point at a table with no entries, not
  // at the first set's entries.
  using TStore = std::function<uint32_t(TTableOptimizer&, TStream&, bool)>;
  const std::vector<std::pair<const char*, TStore>> kinds = {
      {"ligature set",
       [](TTableOptimizer& aOptimizer, TStream& aStream, bool aFull) {
         return aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                     aFull ? std::vector<TLigatureGlyphs>{{7, {4, 5}}}
                                                           : std::vector<TLigatureGlyphs>{});
       }},
      {"rule set", [](TTableOptimizer& aOptimizer, TStream& aStream, bool aFull) {
         return OptStoreChainedSequenceRuleSet(aOptimizer, aStream, aStream.Position(),
                                               aFull ? std::vector<QByteArray>{Table({0, 0, 0, 1, 0, 0, 0, 0})}
                                                     : std::vector<QByteArray>{});
       }}};
  for (const auto& [name, store] : kinds)
    for (bool compress : {false, true})
      for (bool taken : {false, true}) {
        SCOPED_TRACE(testing::Message() << name << ", compress " << compress << ", taken " << taken);
        ScopedCompression setting(compress);
        TMemoryStream stream;
        TTableOptimizer optimizer(&stream);
        Field16(stream, store(optimizer, stream, true));
        Field16(stream, store(optimizer, stream, true));
        // The empty set stands in a subtable of its own at 4.
        optimizer.SetSubOffset(4);
        bool took = false;
        if (taken) {
          // Written on its own, its entries taken over.
          TMemoryStream own;
          TTableOptimizer plan;
          Field16(own, store(plan, own, false));
          plan.StreamSize();
          took = optimizer.TakeEntries(plan, 0, plan.Count(), 4);
          EXPECT_TRUE(took) << "no table stored before equals the empty set";
          // The stream stands at 4 behind the two fields, the same place that was passed to
          // TakeEntries.
          if (took) stream.WriteBuffer(own.Bytes().constData(), own.Bytes().size());
        }
        if (!took) Field16(stream, store(optimizer, stream, false));
        optimizer.ProcessAll(stream);
        const QByteArray bytes = stream.Bytes();
        // The two full sets are shared, so their fields are equal. This sets up the state in which
        // the empty set could be led astray.
        EXPECT_EQ(WordAt(bytes, 0), WordAt(bytes, 2));
        EXPECT_EQ(WordAt(bytes, WordAt(bytes, 0)), 1) << "the full set's count";
        // The third field counts from the base 4, so that has to be added before its place can be
        // compared with the first set's.
        const int empty = 4 + WordAt(bytes, 4);
        EXPECT_NE(empty, WordAt(bytes, 0));
        EXPECT_EQ(WordAt(bytes, empty), 0) << "the empty set's count";
      }
}

TEST(TableOptimizer, AFileStreamGetsTheBytesOfAStreamInMemory) {
  // Offsets are patched in the bytes of a stream in memory and through the
  // stream otherwise: 16- and 32-bit fields, shared tables, a recursive one.
  auto fill = [](TStream& aStream, TTableOptimizer& aOptimizer) {
    WriteUInt16BE(aStream, 1);
    for (const TOpenTypeCoverageTable& coverage : {Coverage({2, 4}), Coverage({5}), Coverage({2, 4})})
      Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage));
    WriteUInt32BE(aStream, aOptimizer.OptStoreTable(aStream, aStream.Position(), TOffsetFormat::ofuint32,
                                                    Table({0, 9, 0, 8})));
    Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                          {{9, {2, 3}}, {7, {2}}}));
  };
  for (bool compress : {false, true}) {
    ScopedCompression setting(compress);
    TMemoryStream memory;
    TTableOptimizer inMemory(&memory);
    fill(memory, inMemory);
    inMemory.ProcessAll(memory);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.bin"));
    {
      // The inner block destroys the stream before the file is opened again for reading.
      TFileStream file(path, TFileMode::fmCreate);
      TTableOptimizer inFile(&file);
      fill(file, inFile);
      inFile.ProcessAll(file);
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(Hex(written.readAll()), Hex(memory.Bytes())) << compress;
    // Two streams left unpatched would be equal as well, so this checks that the first coverage
    // field really was replaced.
    EXPECT_NE(WordAt(memory.Bytes(), 2), 0x7337);
  }
}

TEST(TableOptimizer, TakenEntriesLiveWhicheverPackerIsFreedFirst) {
  // A plan's coverage, glyph array and ligature set (with its child), taken
  // by a packer that is processed after the plan is freed, or freed before
  // the plan; a plan that gave entries refuses to give or process them
  // again, and one cleared may be used anew.
  auto fill = [](TStream& aStream, TTableOptimizer& aOptimizer) {
    WriteUInt16BE(aStream, 1);
    Field16(aStream, aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                 Coverage({2, 4})));
    Field16(aStream, aOptimizer.OptStoreGlyphArray(aStream, aStream.Position(), TOffsetFormat::ofuint16, {6, 7}));
    Field16(aStream, aOptimizer.OptStoreLigatureSetGlyphs(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                          {{9, {2, 3}}}));
  };
  TMemoryStream direct;
  TTableOptimizer calls(&direct);
  fill(direct, calls);
  calls.ProcessAll(direct);
  for (bool planFirst : {true, false}) {
    SCOPED_TRACE(planFirst ? "plan freed first" : "taker freed first");
    TMemoryStream own;
    auto plan = std::make_unique<TTableOptimizer>();
    fill(own, *plan);
    TMemoryStream taken;
    auto taker = std::make_unique<TTableOptimizer>(&taken);
    ASSERT_TRUE(taker->TakeEntries(*plan, 0, plan->Count(), 0));
    taken.WriteBuffer(own.Bytes().constData(), own.Bytes().size());
    // Taking twice raises instead of returning false, unlike the refusal over an equal set: the
    // entries now belong to the taker, and a second owner would place them again.
    EXPECT_THROW(taker->TakeEntries(*plan, 0, 1, 0), Exception);
    EXPECT_THROW(plan->StreamSize(), Exception);
    EXPECT_THROW(plan->ProcessAll(own), Exception);
    if (planFirst) {
      plan.reset();
      // The plan is gone by now, so the taker must own all it needs, the ligature set's child
      // included.
      taker->ProcessAll(taken);
      EXPECT_EQ(Hex(taken.Bytes()), Hex(direct.Bytes()));
    } else {
      taker.reset();
      // Clearing lifts the refusals above. The plan can then be filled and processed like a new
      // one, even though the packer that took its first entries is already freed.
      plan->ClearFull();
      TMemoryStream again;
      fill(again, *plan);
      plan->ProcessAll(again);
      EXPECT_EQ(Hex(again.Bytes()), Hex(direct.Bytes()));
    }
  }
}

TEST(TableOptimizer, ClearFullForgetsEarlierParts) {
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  const std::vector<TLigatureGlyphs> set = {{7, {4, 5}}};
  optimizer.OptStoreLigatureSetGlyphs(stream, 0, TOffsetFormat::ofuint16, set);
  optimizer.ClearFull();
  EXPECT_EQ(optimizer.Count(), 0);
  optimizer.OptStoreLigatureSetGlyphs(stream, 0, TOffsetFormat::ofuint16, set);
  // Two entries, the set and its ligature, show that it was stored in full. A remembered set would
  // have given a single entry referring to the old one, so Use() has to be null.
  EXPECT_EQ(optimizer.Count(), 2);
  EXPECT_EQ(optimizer.Entry(0)->Use(), nullptr);
  // Processing twice places only the new parts.
  optimizer.ProcessAll(stream);
  const int64_t size = stream.Size();
  // Parts already placed are not appended a second time, so callers may process after each
  // subtable.
  optimizer.ProcessAll(stream);
  EXPECT_EQ(stream.Size(), size);
}

TEST(TableOptimizer, CountsBeyondSixteenBitsRaise) {
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  // The table's count is a 16-bit word, so 65535 glyphs is the most it can state. One more raises
  // at the store call, before any bytes are written.
  EXPECT_THROW(optimizer.OptStoreGlyphArray(stream, 0, TOffsetFormat::ofuint16, std::vector<uint16_t>(65536, 1)),
               EOTLFTableWriterException);
  EXPECT_NO_THROW(optimizer.OptStoreGlyphArray(stream, 0, TOffsetFormat::ofuint16, std::vector<uint16_t>(65535, 1)));
  // The number of ligatures in a set is a 16-bit count too and has the same limit.
  EXPECT_THROW(optimizer.OptStoreLigatureSetGlyphs(stream, 0, TOffsetFormat::ofuint16,
                                                   std::vector<TLigatureGlyphs>(65536)),
               EOTLFTableWriterException);
}

TEST(TableOptimizer, InstantVariantsWriteTheirFieldAndClassDefinitionsArePlain) {
  ScopedCompression on(true);
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  TOTClassDef classDef;
  // The class comes first and the glyph second: the table written below starts at glyph 5 and
  // lists the classes 1 and 2.
  classDef.AddSingle(1, 5);
  classDef.AddSingle(2, 6);
  // These variants write the placeholder at the stream's position themselves, so no Field16 goes
  // around them.
  optimizer.OptStoreInstantClassDefinition(stream, classDef);
  optimizer.OptStoreInstantCoverage(stream, Coverage({5, 6}));
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0x73, 0x37, 0x73, 0x37})));
  optimizer.ProcessAll(stream);
  // The larger class definition goes first; the coverage starts with its
  // last four bytes.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0, 4, 0, 10, 0, 1, 0, 5, 0, 2, 0, 1, 0, 2, 0, 5, 0, 6})));
}
