/*
 * Checks that coverage tables, lists of 16-bit glyph ids, survive the trip to and from their two
 * OpenType binary formats. Small helpers build a table from ids, write it to a memory stream, or
 * read bytes back into an id list. Expected bytes are spelled out as big-endian words, so writer
 * and reader are each pinned on their own and not just against each other. The last two tests feed
 * in randomly damaged tables and compare the written ones with what fontTools decodes.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <random>

#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Ids go in exactly as given, neither sorted nor stripped of repeats, so tests can also build
// lists the writer must refuse, such as {7, 5, 6} or {5, 5}.
TOpenTypeCoverageTable CoverageBytes(std::initializer_list<int> aIds) {
  TOpenTypeCoverageTable table;
  for (int id : aIds) table.Add(uint16_t(id));
  return table;
}

QByteArray WrittenCoverage(const TOpenTypeCoverageTable& aTable) {
  TMemoryStream stream;
  aTable.SaveToStream(stream);
  return stream.Bytes();
}

std::vector<uint16_t> ReadCoverage(const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  TOpenTypeCoverageTable table;
  table.LoadFromStream(stream);
  return table.Items();
}

}  // namespace

TEST(CoverageTable, WritesTheSmallerFormatAndFormat2OnATie) {
  struct Case {
    std::initializer_list<int> ids;
    QByteArray bytes;
  };
  // Format 1 takes 4 + 2 bytes per glyph, format 2 takes 4 + 6 bytes per range. {1, 2, 3} is a tie
  // at 10 bytes and {5, 7, 9} is 10 against 22. {5, 6, 7, 8} is 12 against 10, and the empty list
  // ties at 4.
  const Case cases[] = {
      {{1, 2, 3}, Bytes({0, 2, 0, 1, 0, 1, 0, 3, 0, 0})},
      {{5, 7, 9}, Bytes({0, 1, 0, 3, 0, 5, 0, 7, 0, 9})},
      {{}, Bytes({0, 2, 0, 0})},
      {{5, 6, 7, 8}, Bytes({0, 2, 0, 1, 0, 5, 0, 8, 0, 0})},
      // Two ranges: the second starts at coverage index 2.
      {{3, 4, 10, 11, 12, 13}, Bytes({0, 2, 0, 2, 0, 3, 0, 4, 0, 0, 0, 10, 0, 13, 0, 2})},
  };
  for (const Case& c : cases) {
    TOpenTypeCoverageTable table;
    for (int id : c.ids) table.Add(uint16_t(id));
    EXPECT_EQ(Hex(WrittenCoverage(table)), Hex(c.bytes));
  }
}

TEST(CoverageTable, ReadsBothFormatsInFileOrder) {
  // The ranges 10-12 and 3-4 are out of glyph order on purpose: the reader expands them as they
  // come and does not sort.
  EXPECT_EQ(ReadCoverage(Bytes({0, 2, 0, 2, 0, 10, 0, 12, 0, 0, 0, 3, 0, 4, 0, 3})),
            (std::vector<uint16_t>{10, 11, 12, 3, 4}));
  EXPECT_EQ(ReadCoverage(Bytes({0, 1, 0, 3, 0, 7, 0, 5, 0, 7})), (std::vector<uint16_t>{7, 5, 7}));
  // A range that ends before it starts adds nothing; the start index is not used.
  EXPECT_EQ(ReadCoverage(Bytes({0, 2, 0, 2, 0, 9, 0, 8, 0, 0, 0, 1, 0, 1, 0, 99})), (std::vector<uint16_t>{1}));
  EXPECT_TRUE(ReadCoverage(Bytes({0, 1, 0, 0})).empty());
  EXPECT_TRUE(ReadCoverage(Bytes({0, 2, 0, 0})).empty());
  // The end of the stream stands for a count of 0.
  EXPECT_TRUE(ReadCoverage(Bytes({0, 1})).empty());
}

TEST(CoverageTable, ReadingReplacesAndLeavesTheStreamAfterTheTable) {
  TOpenTypeCoverageTable table = CoverageBytes({40, 41});
  // The table takes 4 + 2 * 2 = 8 bytes. The trailing 0xAB belongs to whatever follows it and must
  // stay unread.
  TMemoryStream stream(Bytes({0, 1, 0, 2, 0, 4, 0, 6, 0xAB}));
  table.LoadFromStream(stream);
  EXPECT_EQ(table.Items(), (std::vector<uint16_t>{4, 6}));
  EXPECT_EQ(stream.Position(), 8);
}

TEST(CoverageTable, UnknownFormatsRaiseWithFormatAndPlace) {
  // The leading 0xEE puts the table at position 1, so the reported offset can be told apart from
  // 0. The format word is then bytes 1 and 2, and its low byte, 3 or 0, is what Format() must
  // return.
  for (const QByteArray& bytes : {Bytes({0xEE, 0, 3, 0, 0}), Bytes({0xEE, 0, 0})}) {
    TMemoryStream stream(bytes);
    stream.SetPosition(1);
    TOpenTypeCoverageTable table = CoverageBytes({1});
    try {
      table.LoadFromStream(stream);
      FAIL() << "no exception";
    } catch (const EOTLFTableReaderException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unsupported Coverage table format"));
      EXPECT_EQ(e.Format(), uint8_t(bytes[2]));
      EXPECT_EQ(e.Offset(), 1);
    }
    // The table held glyph 1 before the call, so the old content is dropped even when reading
    // fails.
    EXPECT_EQ(table.Count(), 0);
  }
  // No format word at all reads as format 0.
  TMemoryStream empty;
  TOpenTypeCoverageTable table;
  EXPECT_THROW(table.LoadFromStream(empty), EOTLFTableReaderException);
}

TEST(CoverageTable, TruncatedArrays) {
  // A range array the stream cannot supply whole leaves the table empty.
  EXPECT_TRUE(ReadCoverage(Bytes({0, 2, 0, 2, 0, 1, 0, 3, 0, 0})).empty());
  // A glyph array that is cut short is an error, not a shorter table.
  EXPECT_THROW(ReadCoverage(Bytes({0, 1, 0, 3, 0, 1, 0, 2})), EOTLFTableReaderException);
  // Overlapping ranges may not name more glyphs than a font can hold.
  QByteArray huge = Bytes({0, 2, 0, 2, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0});
  EXPECT_THROW(ReadCoverage(huge), EOTLFTableReaderException);
}

TEST(CoverageTable, BareGlyphArrays) {
  TOpenTypeCoverageTable table = CoverageBytes({9});
  TMemoryStream stream(Bytes({0, 3, 0, 4, 0, 5, 0, 0, 0, 0}));
  // With true the count includes a first glyph that is not stored: a count of 3 is followed by
  // just 4 and 5. The ids are appended to the 9 already there, unlike LoadFromStream, which
  // replaces.
  table.LoadFromStreamFormat1(stream, true);
  EXPECT_EQ(table.Items(), (std::vector<uint16_t>{9, 4, 5}));
  EXPECT_EQ(stream.Position(), 6);
  // A count of 0 has no first glyph to leave out, so it must not turn into -1. Only the count word
  // is consumed.
  table.LoadFromStreamFormat1(stream, true);  // count 0
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(stream.Position(), 8);
  TMemoryStream plain(Bytes({0, 2, 0, 4, 0, 5}));
  table.LoadFromStreamFormat1(plain, false);
  EXPECT_EQ(table.Items(), (std::vector<uint16_t>{9, 4, 5, 4, 5}));
}

TEST(CoverageTable, WritingRefusesWhatNoCoverageCanSay) {
  EXPECT_THROW(WrittenCoverage(CoverageBytes({7, 5, 6})), EOTLFTableWriterException);
  EXPECT_THROW(WrittenCoverage(CoverageBytes({5, 5})), EOTLFTableWriterException);
  TMemoryStream stream;
  EXPECT_THROW(CoverageBytes({2, 1}).SaveToStreamFormat1(stream), EOTLFTableWriterException);
  TOpenTypeCoverageTable sorted = CoverageBytes({7, 5, 6});
  sorted.SortByGlyphIndex();
  EXPECT_EQ(Hex(WrittenCoverage(sorted)), Hex(Bytes({0, 2, 0, 1, 0, 5, 0, 7, 0, 0})));
  // The stream was also handed to the refused write above. Finding just this one table in it shows
  // that the refusal wrote nothing.
  sorted.SaveToStreamFormat1(stream);
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0, 1, 0, 3, 0, 5, 0, 6, 0, 7})));
}

TEST(CoverageTable, AddUniqueAndRoundTripOfEveryGlyph) {
  TOpenTypeCoverageTable table = CoverageBytes({4, 2});
  table.AddUnique(4);
  table.AddUnique(3);
  EXPECT_EQ(table.Items(), (std::vector<uint16_t>{4, 2, 3}));
  TOpenTypeCoverageTable all;
  // These are 65535 ids, the most a 16-bit count can hold. They form one range, hence 4 + 6 = 10
  // bytes. The counter is an int, so it cannot wrap around.
  for (int id = 0; id <= 65534; ++id) all.Add(uint16_t(id));
  const QByteArray bytes = WrittenCoverage(all);
  EXPECT_EQ(bytes.size(), 10);
  EXPECT_EQ(ReadCoverage(bytes), all.Items());
}

TEST(CoverageTable, DamagedTablesEndInAnErrorOrATable) {
  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 random(17);
  const QByteArray good = WrittenCoverage(CoverageBytes({1, 2, 3, 8, 20, 21, 22, 23, 300}));
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes = good;
    if (round % 3 == 0) bytes.truncate(int(random() % (bytes.size() + 1)));
    // Counting down to and including 0 overwrites one to four bytes, possibly the same one twice.
    for (int flips = int(random() % 4); flips >= 0; --flips)
      if (!bytes.isEmpty()) bytes[int(random() % bytes.size())] = char(random());
    TMemoryStream stream(bytes);
    TOpenTypeCoverageTable table;
    try {
      table.LoadFromStream(stream);
      EXPECT_LE(table.Count(), 65536);
      EXPECT_LE(stream.Position(), bytes.size());
    } catch (const EOTLFTableReaderException&) {
    }
  }
}

TEST(CoverageTable, FontToolsDecodesWrittenTablesToTheSameLists) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("coverage_oracle.py"));
  if (!QFileInfo::exists(python) || !QFileInfo::exists(script)) GTEST_SKIP() << "no fontTools oracle";
  std::vector<std::vector<uint16_t>> lists = {{}, {1, 2, 3}, {5, 7, 9}, {0, 1, 2, 10, 11, 40, 65535}};
  std::mt19937 random(5);
  for (int n = 0; n < 20; ++n) {
    std::vector<uint16_t> ids;
    uint32_t id = random() % 50;
    // Each step is at least 1, which keeps the ids strictly ascending as the writer demands. Three
    // steps in four are exactly 1, so runs and gaps mix.
    for (int k = int(random() % 60); k > 0 && id < 65536; --k) {
      ids.push_back(uint16_t(id));
      id += 1 + (random() % 4 == 0 ? random() % 30 : 0);
    }
    lists.push_back(ids);
  }
  QStringList arguments{script};
  for (const auto& ids : lists) {
    TOpenTypeCoverageTable table;
    for (uint16_t g : ids) table.Add(g);
    arguments << QString::fromLatin1(WrittenCoverage(table).toHex());
  }
  QProcess process;
  process.start(python, arguments);
  ASSERT_TRUE(process.waitForFinished(60000));
  if (process.exitCode() != 0 &&
      process.readAllStandardError().contains("No module named"))
    GTEST_SKIP() << "fontTools is not installed";
  ASSERT_EQ(process.exitCode(), 0);
  const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
  // The script prints one line per table in argument order. Splitting after a final newline leaves
  // an extra empty entry, so more lines than tables are accepted.
  ASSERT_GE(lines.size(), int(lists.size()));
  for (size_t i = 0; i < lists.size(); ++i) {
    QStringList expected;
    for (uint16_t g : lists[i]) expected << QString::number(g);
    EXPECT_EQ(lines[int(i)], expected.join(QLatin1Char(' '))) << "table " << i;
  }
}
