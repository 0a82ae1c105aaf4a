/*
 * Pins down how glyph lists turn into runs and how a TOTClassDef is filled, written and read back,
 * mostly against hand-written table bytes. The helpers form a chain: ClassDef builds a table from
 * nested lists, WrittenClassDef gives its bytes, ReadClassDef parses bytes, and ClassLists and
 * Runs flatten results into vectors that compare in one expectation. The tests share no state. One
 * of them hands its tables to an external Python process as a second decoder and is skipped where
 * that is not available.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <random>

#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.rangelist.h"
#include "layout/otlf.exceptions.h"
#include "layouttestsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

TGlyphIdList Ids(std::initializer_list<int> aIds) {
  TGlyphIdList list;
  for (int id : aIds) list.Add(uint16_t(id));
  return list;
}

// Each tuple is start glyph, end glyph and Data. Data holds the class id in a class list and the
// coverage index of the run's first glyph in a coverage list.
std::vector<std::tuple<int, int, int>> Runs(const TAbstractGlyphRangeList& aList) {
  std::vector<std::tuple<int, int, int>> runs;
  for (const TGlyphRangeEntry& e : aList.Items()) runs.emplace_back(e.StartGlyph, e.EndGlyph, e.Data);
  return runs;
}

// ClassLists 1, 2, ... from the lists given (class 0 stays empty).
TOTClassDef ClassDef(std::initializer_list<std::initializer_list<int>> aClasses) {
  TOTClassDef classDef;
  int c = 1;
  for (const auto& glyphs : aClasses) {
    // Needed for an empty inner list, where AddSingle never runs and the class would otherwise not
    // be asked for.
    classDef.ForceClass(c);
    for (int g : glyphs) classDef.AddSingle(c, uint16_t(g));
    ++c;
  }
  return classDef;
}

QByteArray WrittenClassDef(TOTClassDef& aClassDef) {
  TMemoryStream stream;
  aClassDef.SaveToStream(stream);
  return stream.Bytes();
}

TOTClassDef ReadClassDef(const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  TOTClassDef classDef;
  classDef.LoadFromStream(stream);
  return classDef;
}

// The outer index is the class number, so the first element is class 0 and expected values must
// include it even when it is empty.
std::vector<std::vector<uint16_t>> ClassLists(const TOTClassDef& aClassDef) {
  std::vector<std::vector<uint16_t>> classes;
  for (int c = 0; c < aClassDef.ClassCount(); ++c) classes.push_back(aClassDef.GetClass(c).Items());
  return classes;
}

}  // namespace

TEST(GlyphRangeList, RunsFollowTheListOrder) {
  TClassRangeList classes;
  classes.ClassId = 7;
  classes.Assign(Ids({3, 4, 5, 9, 10}));
  EXPECT_EQ(Runs(classes), (std::vector<std::tuple<int, int, int>>{{3, 5, 7}, {9, 10, 7}}));

  TCoverageRangeList coverage;
  coverage.Assign(Ids({3, 4, 5, 9, 10}));
  // The second run starts after the three glyphs 3, 4 and 5, hence index 3.
  EXPECT_EQ(Runs(coverage), (std::vector<std::tuple<int, int, int>>{{3, 5, 0}, {9, 10, 3}}));

  // A repeat or a step down starts a new run; nothing is sorted.
  TClassRangeList odd;
  odd.Assign(Ids({8, 8, 9, 2}));
  EXPECT_EQ(Runs(odd), (std::vector<std::tuple<int, int, int>>{{8, 8, 0}, {8, 9, 0}, {2, 2, 0}}));
  odd.Assign(Ids({}));
  // Assign appends: an empty list adds no run, and the three runs from before stay.
  EXPECT_EQ(odd.Count(), 3);
}

TEST(GlyphRangeList, SortingCoverageRunsRenumbersTheirStartIndexes) {
  TCoverageRangeList coverage;
  coverage.Assign(Ids({9, 10}));
  // The index continues across calls: 9 and 10 took 0 and 1, so this run starts at 2.
  coverage.Assign(Ids({3, 4, 5}));
  EXPECT_EQ(Runs(coverage), (std::vector<std::tuple<int, int, int>>{{9, 10, 0}, {3, 5, 2}}));
  coverage.SortByRange();
  EXPECT_EQ(Runs(coverage), (std::vector<std::tuple<int, int, int>>{{3, 5, 0}, {9, 10, 3}}));
  // The index goes on after the renumbered runs.
  coverage.Assign(Ids({20}));
  // The two sorted runs hold 3 + 2 glyphs, so the next index is 5.
  EXPECT_EQ(coverage.Item(2).Data, 5);
}

TEST(GlyphRangeList, GlyphClassEntriesAnswerTheFirstClassOfAGlyph) {
  TGlyphClassEntryList entries;
  entries.AddGlyphList(Ids({9, 4}), 2);
  entries.AddGlyphList(Ids({4, 1}), 3);
  EXPECT_EQ(entries.GlyphClass(4), 2);
  EXPECT_EQ(entries.GlyphClass(1), 3);
  EXPECT_EQ(entries.GlyphClass(5), 0);
  // Glyph 4 has two entries, for class 2 and then class 3. Sorting must keep them in that order,
  // or the answer for glyph 4 would change below.
  entries.SortByGlyphId();
  EXPECT_EQ(entries.Item(0).GlyphId, 1);
  EXPECT_EQ(entries.GlyphClass(4), 2);
  EXPECT_EQ(entries.GlyphClass(9), 2);
  EXPECT_EQ(entries.GlyphClass(5), 0);
}

TEST(ClassDef, WritesTheSmallerFormatAndTheRangeFormatOnATie) {
  struct Case {
    std::initializer_list<std::initializer_list<int>> classes;
    QByteArray bytes;
  };
  // A list takes 6 bytes plus 2 for each glyph id from the smallest to the largest; ranges take 4
  // bytes plus 6 per run. In the first case 5 to 20 is 16 ids, so 6 + 32 = 38, against 4 + 12 = 16
  // for two runs.
  const Case cases[] = {
      // 38 bytes as a list, 16 as ranges.
      {{{5, 6, 7, 8}, {20}}, Bytes({0, 2, 0, 2, 0, 5, 0, 8, 0, 1, 0, 20, 0, 20, 0, 2})},
      // 10 bytes as a list, 16 as ranges.
      {{{5}, {6}}, Bytes({0, 1, 0, 5, 0, 2, 0, 1, 0, 2})},
      // Only class 0: no ranges.
      {{}, Bytes({0, 2, 0, 0})},
      {{{}, {}}, Bytes({0, 2, 0, 0})},
      // 12 bytes either way.
      {{{3, 4, 5}}, Bytes({0, 2, 0, 1, 0, 3, 0, 5, 0, 1})},
      // Glyphs in no class inside the list format's span get class 0.
      {{{5, 7}}, Bytes({0, 1, 0, 5, 0, 3, 0, 1, 0, 0, 0, 1})},
      // Unsorted classes are written sorted.
      {{{8, 7, 6, 5}, {20}}, Bytes({0, 2, 0, 2, 0, 5, 0, 8, 0, 1, 0, 20, 0, 20, 0, 2})},
      {{{30, 31}, {10, 11}}, Bytes({0, 2, 0, 2, 0, 10, 0, 11, 0, 2, 0, 30, 0, 31, 0, 1})},
  };
  for (const Case& c : cases) {
    TOTClassDef classDef = ClassDef(c.classes);
    EXPECT_EQ(Hex(WrittenClassDef(classDef)), Hex(c.bytes));
  }
}

TEST(ClassDef, AGlyphInTwoClassesFallsBackToTheListFormat) {
  // Ranges cannot express the overlap; the list format writes the first class.
  TOTClassDef classDef = ClassDef({{5, 6, 7, 8, 9, 10}, {7}});
  EXPECT_EQ(Hex(WrittenClassDef(classDef)), Hex(Bytes({0, 1, 0, 5, 0, 6, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1})));
  // The lowest class number wins, whichever class was filled first; the
  // span starts at the smallest glyph of any class.
  TOTClassDef later;
  later.AddSingle(3, 9);
  later.AddSingle(3, 6);
  later.AddSingle(2, 12);
  later.AddSingle(1, 6);
  later.AddSingle(2, 9);
  // Seven values for glyphs 6 to 12: glyph 6 is in classes 1 and 3 and gets 1, glyph 9 is in 2 and
  // 3 and gets 2, glyph 12 gets 2, and the gaps get 0.
  EXPECT_EQ(Hex(WrittenClassDef(later)),
            Hex(Bytes({0, 1, 0, 6, 0, 7, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2})));
  // A glyph listed twice in one class is no overlap for the list format either.
  TOTClassDef twice = ClassDef({{4, 4}});
  EXPECT_EQ(Hex(WrittenClassDef(twice)), Hex(Bytes({0, 1, 0, 4, 0, 1, 0, 1})));
}

TEST(ClassDef, NeitherFormatFitsRaises) {
  // Overlapping classes that span the whole id range fit neither format.
  TOTClassDef classDef = ClassDef({{0, 65535}, {0}});
  TMemoryStream stream;
  try {
    classDef.SaveToStream(stream);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TOTClassDef.SaveToStream failed."));
  }
  // The failure must come before the first byte is written, so a caller's stream is left without
  // half a table.
  EXPECT_EQ(stream.Size(), 0);
  // Without the overlap the ranges carry it.
  TOTClassDef wide = ClassDef({{0, 65535}});
  EXPECT_EQ(Hex(WrittenClassDef(wide)),
            Hex(Bytes({0, 2, 0, 2, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1})));
}

TEST(ClassDef, ReadsBothFormats) {
  TOTClassDef list = ReadClassDef(Bytes({0, 1, 0, 5, 0, 3, 0, 2, 0, 0, 0, 1}));
  EXPECT_EQ(ClassLists(list), (std::vector<std::vector<uint16_t>>{{6}, {7}, {5}}));
  // A glyph of class value 0 is listed in class 0 explicitly.
  EXPECT_EQ(list.ClassOf(6), 0);
  // 0 means listed with class value 0; -1 below means the glyph is in no list at all.
  EXPECT_EQ(list.ClassOf(5), 2);
  EXPECT_EQ(list.ClassOf(8), -1);

  // Glyph ids of the list format wrap at 16 bits.
  TOTClassDef wrap = ReadClassDef(Bytes({0, 1, 0xFF, 0xFF, 0, 2, 0, 1, 0, 1}));
  // The second glyph is 65535 + 1, which wraps to 0.
  EXPECT_EQ(wrap.GetClass(1).Items(), (std::vector<uint16_t>{65535, 0}));

  // An inverted range is skipped, the others kept.
  TOTClassDef ranges = ReadClassDef(Bytes({0, 2, 0, 3, 0, 10, 0, 8, 0, 1, 0, 20, 0, 21, 0, 3, 0, 2, 0, 2, 0, 1}));
  // Class 2 is named by no range but exists, because class numbers are list positions and class 3
  // needs the ones below it.
  EXPECT_EQ(ClassLists(ranges), (std::vector<std::vector<uint16_t>>{{}, {2}, {}, {20, 21}}));
}

TEST(ClassDef, ReadingReplacesAndStopsAfterTheTable) {
  TOTClassDef classDef = ClassDef({{1, 2}, {3}});
  TMemoryStream stream(Bytes({0, 2, 0, 1, 0, 4, 0, 4, 0, 1, 0xAB}));
  classDef.LoadFromStream(stream);
  EXPECT_EQ(ClassLists(classDef), (std::vector<std::vector<uint16_t>>{{}, {4}}));
  // The table is a 4-byte header and one 6-byte range; the trailing 0xAB must stay unread.
  EXPECT_EQ(stream.Position(), 10);
}

TEST(ClassDef, AnUnknownFormatRaisesWithFormatAndPlace) {
  TMemoryStream stream(Bytes({0xFF, 0, 3, 0, 0}));
  stream.SetPosition(1);
  TOTClassDef classDef = ClassDef({{1}});
  try {
    classDef.LoadFromStream(stream);
    FAIL() << "no exception";
  } catch (const EOTLFTableReaderException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unsupported classtable version 3"));
    EXPECT_EQ(e.Format(), 3);
    // The offset is where the table starts, not the position after the format word, which would be
    // 3.
    EXPECT_EQ(e.Offset(), 1);
  }
}

TEST(ClassDef, DamagedTablesEndInAnErrorOrAValidResult) {
  // Short tables raise; ranges naming more glyphs than a font can hold too.
  for (const QByteArray& bytes : {Bytes({}), Bytes({0}), Bytes({0, 1, 0, 5}), Bytes({0, 1, 0, 5, 0, 3, 0, 1}),
                                  Bytes({0, 2, 0, 2, 0, 1, 0, 2, 0, 1}),
                                  Bytes({0, 2, 0, 2, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 2})}) {
    // The last input names glyphs 0 to 65535 and then 0 again, 65537 in all. The one before it
    // announces two ranges and carries one.
    TMemoryStream stream(bytes);
    TOTClassDef classDef;
    EXPECT_ANY_THROW(classDef.LoadFromStream(stream)) << Hex(bytes).toStdString();
  }
  // A fixed seed gives the same byte strings on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int n = 0; n < 300; ++n) {
    QByteArray bytes;
    bytes.append(char(0));
    // Format 1 or 2, so that the random bytes get past the format check into the parsing code.
    bytes.append(char(1 + random() % 2));
    for (int k = int(random() % 40); k > 0; --k) bytes.append(char(random() % 256));
    TMemoryStream stream(bytes);
    TOTClassDef classDef;
    // An Exception is an accepted outcome; an exception of another type escapes the handler and
    // fails the test.
    try {
      classDef.LoadFromStream(stream);
      int64_t glyphs = 0;
      for (int c = 0; c < classDef.ClassCount(); ++c) glyphs += classDef.GetClass(c).Count();
      EXPECT_LE(glyphs, 65536);
      EXPECT_LE(stream.Position(), bytes.size());
    } catch (const Exception&) {
    }
  }
}

TEST(ClassDef, ClassListOperations) {
  TOTClassDef classDef;
  EXPECT_EQ(classDef.ClassCount(), 1);
  // The range is empty as 10 lies above 9, yet classes 1 to 3 are still created.
  classDef.AddRange(3, 10, 9);
  EXPECT_EQ(ClassLists(classDef), (std::vector<std::vector<uint16_t>>{{}, {}, {}, {}}));
  classDef.AddRange(1, 7, 9);
  classDef.MoveToClass(8, 1, 5);
  EXPECT_EQ(ClassLists(classDef), (std::vector<std::vector<uint16_t>>{{}, {7, 9}, {}, {}, {}, {8}}));
  // Moving a glyph to the class it is already in is allowed. The next two calls raise because
  // glyph 8 is no longer in class 1 and because class 9 does not exist.
  classDef.MoveToClass(8, 5, 5);
  EXPECT_THROW(classDef.MoveToClass(8, 1, 2), EListError);
  EXPECT_THROW(classDef.MoveToClass(8, 9, 2), EListError);
  EXPECT_THROW(classDef.GetClass(6), EListError);
  // Appends a new class after the last one, here 6, and keeps the given order.
  classDef.AddFromGlyphIds({4, 2});
  EXPECT_EQ(classDef.GetClass(6).Items(), (std::vector<uint16_t>{4, 2}));

  TOTClassDef copy;
  copy.Assign(classDef);
  classDef.AddSingle(1, 50);
  EXPECT_EQ(copy.GetClass(1).Items(), (std::vector<uint16_t>{7, 9}));
  // Clear leaves an empty class 0, while ClearFull removes that too; AddSingle then has to
  // recreate classes 0 to 2.
  copy.Clear();
  EXPECT_EQ(ClassLists(copy), (std::vector<std::vector<uint16_t>>{{}}));
  copy.ClearFull();
  EXPECT_EQ(copy.ClassCount(), 0);
  copy.AddSingle(2, 3);
  EXPECT_EQ(ClassLists(copy), (std::vector<std::vector<uint16_t>>{{}, {}, {3}}));
}

TEST(ClassDef, WrittenTablesReadBackAndDecodeTheSameWithFontTools) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("gsub_oracle.py"));
  if (!QFileInfo::exists(python) || !QFileInfo::exists(script)) GTEST_SKIP() << "no fontTools oracle";
  std::mt19937 random(3);
  std::vector<TOTClassDef> tables;
  for (int n = 0; n < 25; ++n) {
    TOTClassDef classDef;
    std::vector<uint16_t> glyphs;
    // The ids strictly rise, so no glyph repeats and none can land in two classes. About a third
    // of the steps add a gap of up to 19, which varies the number of runs.
    for (int g = int(random() % 30), k = int(random() % 80); k > 0; --k, g += 1 + int(random() % 3 == 0) * int(random() % 20))
      glyphs.push_back(uint16_t(g));
    std::shuffle(glyphs.begin(), glyphs.end(), random);
    const int classes = 1 + int(random() % 6);
    for (uint16_t g : glyphs) classDef.AddSingle(1 + int(random() % classes), g);
    tables.push_back(classDef);
  }
  QStringList arguments{script, QStringLiteral("classdef")};
  std::vector<QString> expected;
  for (TOTClassDef& classDef : tables) {
    const QByteArray bytes = WrittenClassDef(classDef);
    arguments << QString::fromLatin1(bytes.toHex());
    QStringList pairs;
    std::vector<std::pair<int, int>> all;
    // Starts at 1 because the expected text leaves out class 0.
    for (int c = 1; c < classDef.ClassCount(); ++c)
      for (uint16_t g : classDef.GetClass(c).Items()) all.emplace_back(g, c);
    std::sort(all.begin(), all.end());
    for (auto [g, c] : all) pairs << QStringLiteral("%1:%2").arg(g).arg(c);
    expected.push_back(pairs.join(QLatin1Char(' ')));
    // Our own reader gives back the same classes, class 0 apart.
    TOTClassDef back = ReadClassDef(bytes);
    for (int c = 1; c < classDef.ClassCount(); ++c) {
      if (classDef.GetClass(c).Count() == 0) continue;
      // The glyphs were added shuffled and are read back in table order, so this holds only if
      // saving has sorted the lists of classDef itself. The comparison must therefore come after
      // the write.
      EXPECT_EQ(back.GetClass(c).Items(), classDef.GetClass(c).Items());
    }
  }
  QProcess process;
  process.start(python, arguments);
  ASSERT_TRUE(process.waitForFinished(60000));
  if (process.exitCode() != 0 && process.readAllStandardError().contains("No module named"))
    GTEST_SKIP() << "fontTools is not installed";
  ASSERT_EQ(process.exitCode(), 0);
  const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
  // Must stop the test here, since the loop below indexes lines by table. More lines are fine: a
  // final newline leaves an empty last element.
  ASSERT_GE(lines.size(), int(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[int(i)], expected[i]) << "table " << i;
}

TEST(ClassDef, ClassesFromGlyphClassesKeepTheirOrder) {
  layouttest::TLayoutDocument doc(12);
  TOTClassDef classDef;
  classDef.AddFromGlyphClass(doc.AddClass(QStringLiteral("a"), {9, 3, 4}));
  classDef.AddFromGlyphClass(doc.AddClass(QStringLiteral("b"), {}));
  classDef.AddFromGlyphClass(doc.AddClass(QStringLiteral("c"), {11}));
  // The empty class still takes number 2, so the third one becomes 3.
  EXPECT_EQ(ClassLists(classDef), (std::vector<std::vector<uint16_t>>{{}, {9, 3, 4}, {}, {11}}));
  // Class 1 splits into runs 3 to 4 and 9. Three ranges take 22 bytes, against 24 for a list over
  // glyphs 3 to 11.
  EXPECT_EQ(Hex(WrittenClassDef(classDef)), Hex(Bytes({0, 2, 0, 3, 0, 3, 0, 4, 0, 1, 0, 9, 0, 9, 0, 1, 0, 11, 0, 11, 0, 3})));
}
