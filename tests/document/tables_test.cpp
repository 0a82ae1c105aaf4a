/*
 * Checks how font tables kept as raw bytes and kerning pairs are stored, loaded and edited. Many
 * inputs and expected outputs are written byte by byte, so the tests pin the stored layout and not
 * just a round trip, and one test has fontTools read the saved kerning bytes as an independent
 * judge. Damaged input falls into two groups: oddities that are reported as warnings while loading
 * goes on, and data that ends too early, which raises a read error. Warnings reach the tests
 * through a shared listener that a small scoped object replaces and later restores.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "document/selectedglyphlist.h"
#include "document/tablehinting.h"
#include "tables/tablekern.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"

using namespace qm;

namespace {

// Collects the warnings reported while it lives.
class WarningLog {
 public:
  // The listener captures this object, so it must not stay installed after the object is gone. The
  // listener it replaces is kept for the destructor.
  WarningLog() {
    fOld = TWarningCollector::SetListener([this](const QString& aMessage) { fLines.append(aMessage); });
  }
  // Putting the earlier listener back lets logs nest, as long as they are destroyed in reverse
  // order of creation.
  ~WarningLog() { TWarningCollector::SetListener(fOld); }
  QStringList fLines;

 private:
  TWarningCollector::TListener fOld;
};

struct Pair {
  int left, right, value;
  // The defaulted comparison lets EXPECT_EQ compare whole vectors of pairs.
  bool operator==(const Pair&) const = default;
};
// GoogleTest finds this overload by argument type and uses it to print the pairs when a comparison
// fails.
void PrintTo(const Pair& p, std::ostream* os) { *os << "(" << p.left << "," << p.right << "," << p.value << ")"; }

// Keeps the order of the table, so comparing the result also checks sorting and which of two equal
// pairs survived.
std::vector<Pair> PairsOf(const TTableKern& aKern) {
  std::vector<Pair> pairs;
  for (int32_t i = 0; i < aKern.GetCount(); ++i)
    pairs.push_back({aKern.Get(i)->Left, aKern.Get(i)->Right, aKern.Get(i)->Value});
  return pairs;
}

// A kern subtable header and body written by hand.
void WriteSubtable(TStream& s, uint16_t aVersion, uint16_t aCoverage, const std::vector<Pair>& aPairs,
                   int aSearchRange = -1) {
  const TBinarySearchHeader h = CalcBinarySearchHeader(uint32_t(aPairs.size()), 6);
  WriteUInt16BE(s, aVersion);
  // Seven 16-bit header fields make 14 bytes and each pair takes three more fields, 6 bytes. Five
  // pairs give 14 + 30 = 44.
  WriteUInt16BE(s, uint16_t(14 + 6 * aPairs.size()));
  WriteUInt16BE(s, aCoverage);
  WriteUInt16BE(s, uint16_t(aPairs.size()));
  // A negative argument writes the computed search range; any other value goes in as it is, which
  // lets a test store a wrong one.
  WriteUInt16BE(s, aSearchRange < 0 ? h.searchRange : uint16_t(aSearchRange));
  WriteUInt16BE(s, h.entrySelector);
  WriteUInt16BE(s, h.rangeShift);
  for (const Pair& p : aPairs) {
    WriteUInt16BE(s, uint16_t(p.left));
    WriteUInt16BE(s, uint16_t(p.right));
    WriteInt16BE(s, int16_t(p.value));
  }
}

}  // namespace

TEST(KeptTables, ListFormRoundTrips) {
  TUnknownTables tables;
  TTableUnknown* prep = tables.AddTable(TTag("prep"));
  prep->Stream().WriteBuffer("\x01\x02\x03", 3);
  TMemoryStream out;
  tables.SaveToStream(out);
  // The list form starts with the number 2 and the table count 1, then gives tag, byte size and
  // bytes for each table. The numbers are little-endian.
  EXPECT_EQ(out.Bytes(), qmtest::Bytes({2, 0, 0, 0, 1, 0, 0, 0, 'p', 'r', 'e', 'p', 3, 0, 0, 0, 1, 2, 3}));

  THintingTables hinting;
  hinting.AddTable(TTag("cvt "))->Stream().WriteBuffer("\xAA\xBB", 2);
  hinting.AddTable(TTag("fpgm"));
  TMemoryStream stored;
  hinting.SaveToStream(stored);
  stored.SetPosition(0);
  THintingTables back;
  back.AddTable(TTag("prep"));  // loading appends
  back.LoadFromStream(stored);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Get(1)->TableTag(), TTag("cvt "));
  EXPECT_EQ(back.Get(1)->Stream().Bytes(), QByteArray("\xAA\xBB"));
  EXPECT_EQ(back.Get(2)->TableTag(), TTag("fpgm"));
  EXPECT_TRUE(back.Get(2)->Stream().Bytes().isEmpty());
  // The load must stop exactly at the end of the list, so that data stored after it could be read
  // next.
  EXPECT_EQ(stored.Position(), stored.Size());
}

TEST(KeptTables, VersionOneIsEmptyAndDamageIsRefused) {
  // A leading 1 means an empty list: only those four bytes are consumed, and the FF bytes after
  // them are not taken for a count.
  TMemoryStream v1(qmtest::Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  TUnknownTables tables;
  tables.LoadFromStream(v1);
  EXPECT_EQ(tables.Count(), 0);
  EXPECT_EQ(v1.Position(), 4);

  // A count or a byte size beyond the data fails before anything is allocated.
  TMemoryStream hugeCount(qmtest::Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(tables.LoadFromStream(hugeCount), EReadError);
  // The size bytes are 4294967295 when unsigned but -1 when signed, so a signed comparison with
  // the bytes left would let them through.
  TMemoryStream hugeTable(qmtest::Bytes({2, 0, 0, 0, 1, 0, 0, 0, 'p', 'r', 'e', 'p', 0xFF, 0xFF, 0xFF, 0xFF, 1}));
  EXPECT_THROW(tables.LoadFromStream(hugeTable), EReadError);
}

TEST(KeptTables, AssignCopiesAndTagLookUps) {
  TUnknownTables source;
  source.AddTable(TTag("abcd"))->Stream().WriteBuffer("1", 1);
  // A three-letter tag next to "abcd" shows that lookup compares whole tags, not prefixes. "abcd"
  // is there twice to show that lookup returns the first match.
  source.AddTable(TTag("abc"))->Stream().WriteBuffer("2", 1);
  source.AddTable(TTag("abcd"))->Stream().WriteBuffer("3", 1);
  TUnknownTables copy;
  copy.AddTable(TTag("zzzz"));
  // Assign replaces the content, so "zzzz" is gone afterwards, whereas loading from a stream
  // appends.
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_NE(copy.Get(0), source.Get(0));
  EXPECT_EQ(copy.TableByTag(TTag("abcd"))->Stream().Bytes(), QByteArray("1"));
  EXPECT_EQ(copy.TableByTag(TTag("abc"))->Stream().Bytes(), QByteArray("2"));
  EXPECT_EQ(copy.TableByTag(TTag("zzzz")), nullptr);
  // Clearing the source's bytes shows that the copy has its own.
  source.Get(0)->Stream().Clear();
  EXPECT_EQ(copy.Get(0)->Stream().Bytes(), QByteArray("1"));
  // Removing by tag takes out both "abcd" tables, not just the first match that lookup returns.
  copy.RemoveTable(TTag("abcd"));
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.Get(0)->TableTag(), TTag("abc"));
}

TEST(TableKern, RefusesOtherTags) {
  try {
    // The tag comparison respects case, so the constructor throws and FAIL is not reached.
    TTableKern kern(TTag("KERN"));
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Creating Fonttable TTableKern with tag KERN"));
  }
}

TEST(TableKern, WritesSortedFormatZero) {
  TTableKern kern(TTag("kern"));
  const std::vector<Pair> pairs = {{9, 1, -10}, {2, 5, 20}, {2, 3, -30}, {40, 0, 5}, {2, 4, 7}};
  // The pairs are added out of order on purpose; the stored form must be ordered by left and then
  // right glyph for binary search to work.
  for (const Pair& p : pairs) EXPECT_TRUE(kern.AddKerningPairNew(uint16_t(p.left), uint16_t(p.right), int16_t(p.value)));
  TMemoryStream out;
  kern.SaveToStream(out);
  // Version 0 and one subtable, then subtable version 0, length 14 + 5 * 6 = 44, coverage 1 and 5
  // pairs. The largest power of two up to 5 is 4, so the search range is 4 * 6 = 24, the entry
  // selector is 2 and the range shift is 30 - 24 = 6.
  const QByteArray expectedHead = qmtest::Bytes({0, 0, 0, 1, 0, 0, 0, 44, 0, 1, 0, 5, 0, 24, 0, 2, 0, 6});
  EXPECT_EQ(out.Bytes().left(18), expectedHead);
  EXPECT_EQ(out.Size(), 4 + 14 + 30);
  // By now the table in memory has the sorted order too, not only the bytes.
  EXPECT_EQ(PairsOf(kern), (std::vector<Pair>{{2, 3, -30}, {2, 4, 7}, {2, 5, 20}, {9, 1, -10}, {40, 0, 5}}));

  out.SetPosition(0);
  TTableKern back(TTag("kern"));
  WarningLog log;
  back.LoadFromStream(out);
  EXPECT_TRUE(log.fLines.isEmpty()) << log.fLines.join(u'\n').toStdString();
  EXPECT_EQ(PairsOf(back), PairsOf(kern));

  TTableKern empty(TTag("kern"));
  TMemoryStream none;
  empty.SaveToStream(none);
  // Without pairs there is no subtable at all, just version 0 and a subtable count of 0.
  EXPECT_EQ(none.Bytes(), qmtest::Bytes({0, 0, 0, 0}));
}

TEST(TableKern, FontToolsReadsTheSamePairs) {
  TTableKern kern(TTag("kern"));
  // 37 and 53 have no common factor, so the 300 pairs all differ. The glyph indexes stay below 53,
  // within the sixty glyph names the script defines.
  for (int i = 0; i < 300; ++i) kern.AddKerningPairNew(uint16_t(i % 37), uint16_t((i * 7) % 53), int16_t(i - 150));
  kern.RemoveDuplicates();
  TMemoryStream out;
  kern.SaveToStream(out);
  const QString path = qmtest::OutputPath(QStringLiteral("kern.bin"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(out.Bytes());
  // Closing flushes the buffered bytes, so the other process sees the complete file.
  file.close();
  const QString script = QStringLiteral(
      "import sys\n"
      "from fontTools.ttLib import TTFont, newTable\n"
      "f = TTFont()\n"
      "f.setGlyphOrder(['g%d' % i for i in range(60)])\n"
      "t = newTable('kern')\n"
      "t.decompile(open(sys.argv[1], 'rb').read(), f)\n"
      "st = t.kernTables[0]\n"
      "for (l, r), v in sorted(st.kernTable.items(), key=lambda kv: (f.getGlyphID(kv[0][0]), f.getGlyphID(kv[0][1]))):\n"
      "  print(f.getGlyphID(l), f.getGlyphID(r), v)\n");
  QProcess python;
  // The system interpreter, which has fontTools from Debian.
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
  // This is false if the interpreter cannot be started as well as when it runs longer than a
  // minute.
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QStringList expected;
  // The script sorts by left and right glyph index, the order the saved table has, so the lines
  // can be compared one by one.
  for (const Pair& p : PairsOf(kern)) expected << QStringLiteral("%1 %2 %3").arg(p.left).arg(p.right).arg(p.value);
  const QStringList got = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(got, expected);
}

TEST(TableKern, ReadingWarnsAboutWhatItSkips) {
  TMemoryStream in;
  WriteUInt16BE(in, 0);
  WriteUInt16BE(in, 3);
  // The high byte of the coverage word is the format: 0x0201 means format 2, and 0x0001 means
  // format 0.
  WriteSubtable(in, 0, 0x0201, {{1, 2, 3}});                                  // format 2
  // Five pairs call for a search range of 24, not 30. The pair (3, 7) comes twice with different
  // values, to show which one is kept.
  WriteSubtable(in, 0, 0x0001, {{3, 7, -40}, {1, 1, 1}, {3, 7, -50}, {2, 2, 2}, {0, 9, 9}}, 30);
  WriteSubtable(in, 0, 0x0001, {{5, 5, 5}});                                  // a later format 0: ignored
  in.SetPosition(0);
  TTableKern kern(TTag("kern"));
  WarningLog log;
  kern.LoadFromStream(in);
  // The warnings follow the reading order. A wrong search range is only reported, and the pairs of
  // that subtable are still read; the later format 0 subtable adds no warning.
  EXPECT_EQ(log.fLines, (QStringList{QStringLiteral("Unsupported Kern FormatType 2 Version 0."),
                                     QStringLiteral("Integrity: Kern SubtableFormat0 SearchRange not correct (30 should be 24)."),
                                     QStringLiteral("kern table has same kerning pair twice (3, 7) (or more).")}));
  // The first of the equal pairs stays.
  EXPECT_EQ(PairsOf(kern), (std::vector<Pair>{{0, 9, 9}, {1, 1, 1}, {2, 2, 2}, {3, 7, -40}}));

  TMemoryStream odd;
  WriteUInt16BE(odd, 0);
  WriteUInt16BE(odd, 2);
  WriteSubtable(odd, 1, 0x0001, {{1, 2, 3}});
  WriteSubtable(odd, 0, 0x0301, {{1, 2, 3}});
  odd.SetPosition(0);
  log.fLines.clear();
  // The table still holds four pairs from the first load, so the count of 0 also shows that
  // loading discards the old ones.
  kern.LoadFromStream(odd);
  EXPECT_EQ(kern.GetCount(), 0);
  EXPECT_EQ(log.fLines, (QStringList{QStringLiteral("Unsupported Kern SubtableVersion: FormatType 0 SubtableVersion 1."),
                                     QStringLiteral("Unknown Kern FormatType 3 Version 0.")}));
}

TEST(TableKern, ShortOrLyingTablesRaiseInsteadOfReadingGarbage) {
  TMemoryStream in;
  WriteUInt16BE(in, 0);
  WriteUInt16BE(in, 1);
  WriteUInt16BE(in, 0);
  // A length of 14 leaves no room for pairs, while the count two fields later claims 60000.
  WriteUInt16BE(in, 14);
  WriteUInt16BE(in, 1);
  WriteUInt16BE(in, 60000);  // pairs that are not there
  WriteUInt16BE(in, 0);
  WriteUInt16BE(in, 0);
  WriteUInt16BE(in, 0);
  in.SetPosition(0);
  TTableKern kern(TTag("kern"));
  WarningLog log;
  EXPECT_THROW(kern.LoadFromStream(in), EReadError);
  EXPECT_EQ(kern.GetCount(), 0);
  // The header announces one subtable, but only a single byte of it follows.
  TMemoryStream cut(qmtest::Bytes({0, 0, 0, 1, 0}));
  EXPECT_THROW(kern.LoadFromStream(cut), EReadError);
}

TEST(TableKern, PairLimitAndLargeTables) {
  TTableKern kern(TTag("kern"));
  // The limit is 65535, the largest count a 16-bit field can hold. Each pair has a different left
  // glyph, so none is a duplicate.
  for (int i = 0; i < TTableKern::cMaxPairs; ++i) ASSERT_TRUE(kern.AddKerningPairNew(uint16_t(i), 0, 1));
  EXPECT_FALSE(kern.AddKerningPairNew(1, 1, 1));
  EXPECT_EQ(kern.GetCount(), 65535);

  // More than 10920 pairs: the length field keeps its low 16 bits, and says so.
  TTableKern large(TTag("kern"));
  // With 10920 pairs the length is 65534 and still fits. One more pair makes 65540, of which the
  // low 16 bits are 4.
  for (int i = 0; i < 10921; ++i) large.AddKerningPairNew(uint16_t(i), 1, 2);
  WarningLog log;
  TMemoryStream out;
  large.SaveToStream(out);
  EXPECT_EQ(out.Size(), 4 + 14 + 6 * 10921);
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.Bytes().constData());
  EXPECT_EQ((bytes[6] << 8) | bytes[7], (10921 * 6 + 14) & 0xFFFF);
  ASSERT_EQ(log.fLines.size(), 1);
  // The table reads back, as the count is its own field.
  out.SetPosition(0);
  TTableKern back(TTag("kern"));
  back.LoadFromStream(out);
  EXPECT_EQ(back.GetCount(), 10921);
}

TEST(TableKern, PairStreamsOfASelection) {
  TTableKern kern(TTag("kern"));
  for (const Pair& p : std::vector<Pair>{{1, 2, 10}, {3, 4, 20}, {5, 1, 30}, {6, 7, 40}})
    kern.AddKerningPairNew(uint16_t(p.left), uint16_t(p.right), int16_t(p.value));
  TSelectedGlyphList selection;
  selection.SetSelected(1, true);
  selection.SetSelected(7, true);
  TMemoryStream out;
  // The leading byte shows that saving starts at the current position and leaves earlier content
  // alone.
  WriteUInt8(out, 0xEE);
  kern.SaveKerningPairsToStream(out, selection);
  EXPECT_EQ(out.Position(), out.Size());
  // A pair is stored when either of its glyphs is selected, so (3, 4) is left out. After the count
  // come the pairs from last to first, as big-endian 16-bit numbers.
  EXPECT_EQ(out.Bytes(), qmtest::Bytes({0xEE, 0, 3, 0, 6, 0, 7, 0, 40, 0, 5, 0, 1, 0, 30, 0, 1, 0, 2, 0, 10}));

  out.SetPosition(1);
  TTableKern back(TTag("kern"));
  back.LoadKerningPairsFromStream(out);
  // Loading keeps the order of the stream and does not sort, which is why (5, 1) is found at index
  // 1.
  EXPECT_EQ(PairsOf(back), (std::vector<Pair>{{6, 7, 40}, {5, 1, 30}, {1, 2, 10}}));
  EXPECT_EQ(back.KerningPairIndex(5, 1), 1);
  EXPECT_EQ(back.KerningPairIndex(1, 5), -1);
  back.Remove(back.Get(1));
  EXPECT_EQ(back.KerningPairIndex(5, 1), -1);
  EXPECT_EQ(back.GetCount(), 2);
}
