#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "fontdata/adobeglyphlistunit.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::WriteFile;

TEST(GlyphNames, LineFormats) {
  TGlyphNames list;
  list.LoadFromStrings({"# 0041;A", ";A", "0041;A;LATIN CAPITAL LETTER A", "0066 0066 0069;ffi", "0066 XYZ;fx",
                        "0062;", "zz;bad", "0063 ;c", "FFFFFFFF;negative", "0064 0065;", "1F600;grinning"},
                       false);
  EXPECT_EQ(list.Count(), 3);  // A, the empty name of U+62, grinning ("0063 " is a one-part sequence)
  EXPECT_EQ(list.GetGlyphName(0x41), "A");
  EXPECT_EQ(list.GetGlyphName(0x62), "");
  EXPECT_TRUE(list.GetItemByCodepoint(0x62).has_value());
  EXPECT_EQ(list.GetUnicodeValueBasic("grinning"), 0x1F600);

  TIntegerList seq{7};
  EXPECT_TRUE(list.GetSequenceCodepoints("ffi", seq));
  EXPECT_EQ(seq.ToCommaSeparated(), "7,102,102,105");
  EXPECT_FALSE(list.GetSequenceCodepoints("fx", seq));
  EXPECT_EQ(list.GetUnicodeValueBasic("fx"), -1);
  EXPECT_THROW(list.GetItem(10), EListError);
}

TEST(GlyphNames, LookupsAndNumberForms) {
  TGlyphNames list;
  list.LoadFromStrings({"0041;A", "0391;A", "00E8;egrave"}, false);
  EXPECT_EQ(list.GetUnicodeValueBasic("A"), 0x41);  // the first of a name wins
  EXPECT_EQ(list.GetUnicodeValueBasic("a"), -1);
  EXPECT_EQ(list.GetUnicodeValue("uni00E9"), 0xE9);
  EXPECT_EQ(list.GetUnicodeValue("u1F600"), 0x1F600);
  EXPECT_EQ(list.GetUnicodeValue("65"), 65);
  EXPECT_EQ(list.GetUnicodeValue("nothing"), -1);

  EXPECT_EQ(list.GetGlyphNameEx(0xE8), "egrave");
  EXPECT_EQ(list.GetGlyphNameEx(0xE9), "u00E9");
  EXPECT_EQ(list.GetGlyphNameEx(0x1F600), "u1F600");
  EXPECT_EQ(list.GetGlyphNameEx(0xD800), "");

  // Sorting by code point switches the lookups to bisection with the same answers.
  list.SortByCodepoint();
  EXPECT_TRUE(list.SortedByCodepoint());
  EXPECT_EQ(list.GetGlyphName(0xE8), "egrave");
  EXPECT_EQ(list.GetGlyphName(0x391), "A");
  EXPECT_EQ(list.GetGlyphName(0x42), "");
  list.SortByGlyphName();
  EXPECT_FALSE(list.SortedByCodepoint());
  EXPECT_EQ(list.GetItem(0).GlyphName, "A");
}

TEST(GlyphNames, ClearForgetsTheCodepointOrder) {
  // Names added after a Clear come in any order; a sorted list that kept
  // bisecting them missed entries.
  TGlyphNames list;
  list.LoadFromStrings({"0041;A", "0042;B"}, false);
  list.SortByCodepoint();
  list.Clear();
  EXPECT_FALSE(list.SortedByCodepoint());
  list.AddName(0x42, "B", false);
  list.AddName(0x41, "A", false);
  list.AddName(0x40, "at", false);
  EXPECT_EQ(list.GetGlyphName(0x41), "A");
  EXPECT_EQ(list.GetGlyphName(0x40), "at");
  list.SortByCodepoint();
  EXPECT_EQ(list.GetItem(0).GlyphName, "at");
  EXPECT_EQ(list.GetGlyphName(0x42), "B");
}

TEST(GlyphNames, FilesAndOverride) {
  const QString base = qmtest::OutputPath("glyphlist.dat");
  // A byte-order mark selects UTF-8; without one the system code page applies.
  WriteFile(base, "\xEF\xBB\xBF# comment\r\n0041;A\r\n00E9;\xC3\xA9t\xC3\xA9\r\n");
  TGlyphNames list;
  list.LoadFromFile(base);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetGlyphName(0xE9), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

  const QString ansi = qmtest::OutputPath("glyphlist-ansi.dat");
  WriteFile(ansi, "00E9;\xE9t\xE9\n");
  TGlyphNames ansiList;
  ansiList.LoadFromFile(ansi);
  EXPECT_EQ(ansiList.GetGlyphName(0xE9), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));

  const QString over = qmtest::OutputPath("glyphnamesnew.dat");
  WriteFile(over, "0041;Acap\n0042;B\n");
  list.OverrideFromFile(over);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetGlyphName(0x41), "Acap");
  EXPECT_EQ(list.GetUnicodeValueBasic("Acap"), 0x41);
  EXPECT_EQ(list.GetUnicodeValueBasic("A"), -1);

  list.LoadFromFile(qmtest::OutputPath("missing.dat"));
  EXPECT_EQ(list.Count(), 0);

  TMemoryStream stream(QByteArray("0043;C\n"));
  list.LoadFromStream(stream);
  EXPECT_EQ(list.GetGlyphName(0x43), "C");

  list.AddName(0x20AC, "Euro", false);
  const QString saved = qmtest::OutputPath("saved.dat");
  list.SaveToFile(saved);
  TGlyphNames reread;
  reread.LoadFromFile(saved);
  EXPECT_EQ(reread.Count(), 2);
  EXPECT_EQ(reread.GetGlyphName(0x20AC), "Euro");

  const QString dupes = qmtest::OutputPath("dupes.txt");
  reread.SaveDupesToFile(dupes);
  QFile f(dupes);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "No dupes!");
}

// The name index holds entry numbers: a sort must carry it along, so the
// first entry of a name in load order keeps winning, and a rename moves it.
TEST(GlyphNames, NameIndexFollowsSortsAndRenames) {
  TGlyphNames list;
  list.LoadFromStrings({"0391;A", "0041;A", QString::fromUtf8("00E9;\xC3\xA9t\xC3\xA9"), "0042;B"}, false);
  const auto answers = [&] {
    return QStringList{QString::number(list.GetUnicodeValueBasic("A"), 16),
                       QString::number(list.GetUnicodeValueBasic(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), 16),
                       QString::number(list.GetUnicodeValueBasic("B"), 16),
                       QString::number(list.GetUnicodeValueBasic("b"), 16)}
        .join(' ');
  };
  EXPECT_EQ(answers(), "391 e9 42 -1");
  list.SortByCodepoint();
  EXPECT_EQ(answers(), "391 e9 42 -1");
  EXPECT_EQ(list.GetItem(0).GlyphName, "A");
  EXPECT_EQ(list.GetItem(3).GlyphName, "A");
  list.SortByGlyphName();
  EXPECT_EQ(answers(), "391 e9 42 -1");
  EXPECT_EQ(list.GetItem(3).GlyphName, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
  list.AddName(0x42, "Bee", true);
  EXPECT_EQ(list.GetUnicodeValueBasic("Bee"), 0x42);
  EXPECT_EQ(list.GetUnicodeValueBasic("B"), -1);
  EXPECT_EQ(list.GetGlyphName(0x42), "Bee");
  EXPECT_EQ(list.Count(), 4);
}

// Every name of a list large enough for long probe runs finds its own code
// point, and names that are not listed (prefixes, longer names) find none:
// with entry numbers on both sides of the two-byte slots' edge, and after a
// sort has carried a built index along.
TEST(GlyphNames, EveryNameOfALargeListIsFound) {
  for (const int32_t size : {40000, 65534, 65535, 70000}) {
    TGlyphNames list;
    // Given from the top, so that the sort moves every entry.
    for (int32_t cp = size - 1; cp >= 0; --cp) list.AddName(cp, QStringLiteral("n%1").arg(cp, 0, 36), false);
    for (const bool sorted : {false, true}) {
      if (sorted) list.SortByCodepoint();
      int wrong = 0;
      for (int32_t cp = 0; cp < size; ++cp)
        wrong += list.GetUnicodeValueBasic(QStringLiteral("n%1").arg(cp, 0, 36)) != cp;
      EXPECT_EQ(wrong, 0) << size << " " << sorted;
      for (const char* missing : {"n", "", "N1", "n1 ", "nzzzz", "n0n0"})
        EXPECT_EQ(list.GetUnicodeValueBasic(missing), -1) << missing << " " << size;
    }
    EXPECT_EQ(list.GetItem(size - 1).Codepoint, size - 1);
  }
}

// The names are kept in blocks of 64 KB, each after its size: names that fill
// a block to its last byte, an empty one there, sizes on both sides of the
// one-byte form, one longer than a block, and renames after the last block
// was shrunk all read back as they were given, both ways.
TEST(GlyphNames, NamesReadBackAcrossTheirBlocks) {
  TGlyphNames list;
  std::vector<QString> given;  // by code point
  const auto add = [&](const QString& aName) {
    list.AddName(int32_t(given.size()), aName, false);
    given.push_back(aName);
  };
  add(QString(65529, QLatin1Char('x')));  // with its size, one byte short of a block
  add(QString());                         // in that last byte
  add(QStringLiteral("a"));               // in the next block
  for (const int size : {254, 255, 256}) add(QString(size, QLatin1Char('s')));
  add(QString(70000, QLatin1Char('z')));  // longer than a block
  add(QStringLiteral("d"));
  for (int i = 0; i < 6000; ++i)
    add(i % 97 == 0 ? QString() : QStringLiteral("g%1.%2").arg(i).arg(QString(i % 40, QLatin1Char('q'))));
  list.SortByCodepoint();
  list.ShrinkToFit();
  // Renames land behind the shrunk last block and in new ones.
  for (int32_t cp = 7; cp < int32_t(given.size()); cp += 5) {
    given[size_t(cp)] = QStringLiteral("renamed%1").arg(cp);
    list.AddName(cp, given[size_t(cp)], true);
  }
  list.AddName(2, QString(66000, QLatin1Char('w')), true);
  given[2] = QString(66000, QLatin1Char('w'));
  ASSERT_EQ(list.Count(), int(given.size()));
  int wrong = 0;
  for (int32_t cp = 0; cp < int32_t(given.size()); ++cp) {
    const QString& name = given[size_t(cp)];
    wrong += list.GetGlyphName(cp) != name;
    wrong += list.GetItem(cp).GlyphName != name;
    // The first entry of a name wins; the empty names are many.
    if (!name.isEmpty()) wrong += list.GetUnicodeValueBasic(name) != cp;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(list.GetUnicodeValueBasic(QString()), 1);
  EXPECT_EQ(list.GetUnicodeValueBasic(QStringLiteral("g4.qqqq")), -1);  // U+000C's name before its rename
}

TEST(GlyphNames, SearchPartOfName) {
  TGlyphNames list;
  list.LoadFromStrings({"0042;Bee", "0041;A", "00E0;agrave", "0061;a", "00C0;Agrave"}, false);
  list.SortByCodepoint();
  EXPECT_EQ(list.SearchPartOfName("a", 0x41, false, false, false), 0x61);
  EXPECT_EQ(list.SearchPartOfName("a", 0x61, false, false, false), 0xC0);
  EXPECT_EQ(list.SearchPartOfName("A", 0x41, true, false, false), 0xC0);
  EXPECT_EQ(list.SearchPartOfName("a", 0x61, false, true, false), -1);
  EXPECT_EQ(list.SearchPartOfName("grave", 0xE0, false, false, true), 0xC0);
  EXPECT_EQ(TGlyphNames().SearchPartOfName("a", 0, false, false, false), -1);
}

TEST(GlyphNames, ConcurrentReadersAfterChanges) {
  TGlyphNames list;
  QStringList lines;
  for (int cp = 0x100; cp < 0x1100; ++cp) lines.append(QString("%1;g%2").arg(cp, 4, 16, QChar('0')).arg(cp));
  list.LoadFromStrings(lines, false);
  list.AddName(0x2000, "late", false);  // the index is stale again
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t)
    readers.emplace_back([&] {
      for (int cp = 0x100; cp < 0x1100; cp += 7)
        if (list.GetUnicodeValueBasic(QString("g%1").arg(cp)) != cp) ++wrong;
      if (list.GetUnicodeValueBasic("late") != 0x2000) ++wrong;
    });
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LegacyGlyphNames, Lookup) {
  TLegacyGlyphNameList list;
  list.LoadFromStrings({"# Format: glyphnamenew;glyphnameold;comment(optional)", "f_j;fj", "a_b;;no old name",
                        "brevecomb_acutecomb.case;breveacutecomb.case;stacked", "first;dup", "second;dup"});
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetNewGlyphName("fj"), "f_j");
  EXPECT_EQ(list.GetNewGlyphName("FJ"), "");
  EXPECT_EQ(list.GetNewGlyphName("breveacutecomb.case"), "brevecomb_acutecomb.case");
  EXPECT_EQ(list.GetNewGlyphName("dup"), "first");
}

// A list with a filler and a single-name rule: names asked one by one come
// from the rule and run no filler; a lookup by name, a count or a change
// fills the list, which answers from then on. With rules for code points
// and sequences too, those lookups fill nothing either, and a rule that
// cannot answer leaves the question to the filled list.
TEST(GlyphNames, SingleNamesBeforeTheFillAndTheFilledList) {
  std::atomic<int> fills{0}, asked{0};
  const auto fill = [&](TGlyphNames& aList) {
    ++fills;
    for (int32_t cp = 0x41; cp <= 0x5A; ++cp) aList.AddName(cp, QString(QChar(cp)) + QStringLiteral("name"), false);
  };
  const auto nameOf = [&](int32_t aCodepoint) {
    ++asked;
    return aCodepoint >= 0x41 && aCodepoint <= 0x5A ? QString(QChar(aCodepoint)) + QStringLiteral("name") : QString();
  };
  TGlyphNames list;
  list.SetFiller(fill, nameOf);
  EXPECT_EQ(list.GetGlyphName(0x42), "Bname");
  EXPECT_EQ(list.GetGlyphName(0x30), "");
  EXPECT_EQ(list.GetGlyphNameEx(0x30), "u0030");
  EXPECT_EQ(fills.load(), 0);
  EXPECT_FALSE(list.IsFilled());
  const int askedBefore = asked.load();
  EXPECT_EQ(list.GetUnicodeValueBasic("Cname"), 0x43);
  EXPECT_EQ(fills.load(), 1);
  EXPECT_TRUE(list.IsFilled());
  EXPECT_EQ(list.GetGlyphName(0x44), "Dname");
  EXPECT_EQ(asked.load(), askedBefore);  // the filled list answers
  list.AddName(0x44, "Dother", true);
  EXPECT_EQ(list.GetGlyphName(0x44), "Dother");

  TGlyphNames answered;
  TGlyphNames::TAnswersBeforeFill answers;
  answers.NameOf = nameOf;
  answers.CodepointOf = [](const QString& aName) -> std::optional<int32_t> {
    if (aName == QLatin1String("unknowable")) return std::nullopt;
    return aName.size() == 5 && aName.endsWith(QLatin1String("name")) ? int32_t(aName[0].unicode()) : -1;
  };
  answers.SequenceOf = [](const QString& aName, TIntegerList& aList) {
    if (aName != QLatin1String("A_B")) return false;
    aList.Add(0x41);
    aList.Add(0x42);
    return true;
  };
  answered.SetFiller(fill, answers);
  const int fillsBefore = fills.load();
  TIntegerList sequence;
  sequence.Add(7);
  EXPECT_EQ(answered.GetUnicodeValueBasic("Ename"), 0x45);
  EXPECT_EQ(answered.GetUnicodeValueBasic("nothing"), -1);
  EXPECT_EQ(answered.GetUnicodeValue("uni0030"), 0x30);
  EXPECT_TRUE(answered.GetSequenceCodepoints("A_B", sequence));
  EXPECT_EQ(sequence.Count(), 3);
  EXPECT_EQ(sequence.Last(), 0x42);
  EXPECT_FALSE(answered.GetSequenceCodepoints("B_A", sequence));
  EXPECT_EQ(fills.load(), fillsBefore);
  EXPECT_FALSE(answered.IsFilled());
  EXPECT_EQ(answered.GetUnicodeValueBasic("unknowable"), -1);  // asked of the list, which it fills
  EXPECT_EQ(fills.load(), fillsBefore + 1);
  EXPECT_EQ(answered.GetUnicodeValueBasic("Fname"), 0x46);
}
