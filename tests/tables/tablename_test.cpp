/*
 * Builds name tables record by record or as raw bytes, runs them through TTableName, and checks
 * the records, the bytes and the warnings that come out. Most tests work with a few helpers:
 * RawTable writes tables that may be damaged, Save and LoadName pass bytes through streams, and
 * Records flattens the tree of platforms, languages and names into a map that can be compared.
 * WarningCapture takes over the shared warning listener, so it has to be in place before the read
 * whose warnings are counted. The last test repeats the round trip with installed fonts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <map>
#include <random>
#include <tuple>

#include "fontdata/fontdata.streams.h"
#include "fontdata/generalfontinfo.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/tablebase.h"
#include "tables/tablename.h"
#include "fontdata/unitwarningcollector.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Collects what the readers report while it lives.
class WarningCapture {
 public:
  // SetListener hands back the listener it replaces. Keeping that one lets captures nest, as long
  // as they end in the reverse order of their making. The lambda holds this, so the object must
  // stay where it was made.
  WarningCapture() {
    fPrevious = TWarningCollector::SetListener([this](const QString& aMsg) { fWarnings.append(aMsg); });
  }
  // The old listener goes back before fWarnings is destroyed, so no warning can reach a list that
  // is gone.
  ~WarningCapture() { TWarningCollector::SetListener(fPrevious); }
  const QStringList& Warnings() const { return fWarnings; }

 private:
  QStringList fWarnings;
  TWarningCollector::TListener fPrevious;
};

QByteArray Save(const TTableName& aTable) {
  TMemoryStream stream;
  aTable.SaveToStream(stream);
  return stream.Bytes();
}

// The stream is fresh, so reading starts at byte 0; the test of reading from a later position
// makes its own stream.
void LoadName(TTableName& aTable, const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  aTable.LoadFromStream(stream);
}

using RecordKey = std::tuple<int, int, int, int>;
// Keyed by platform, encoding, language and name ID, so two tables compare equal whatever order
// their lists are in. Lists with the same IDs fall together, and the later one's text wins.
std::map<RecordKey, QString> Records(const TTableName& aTable) {
  std::map<RecordKey, QString> records;
  for (int p = 0; p < aTable.PlatformCount(); ++p) {
    const TNamePlatformList* platform = aTable.GetPlatforms(p);
    for (int l = 0; l < platform->Count(); ++l) {
      const TNameLanguageList* language = platform->Get(l);
      for (int f = 0; f < language->Count(); ++f)
        records[{platform->PlatformID, platform->PlatformSpecificEncodingID, language->LanguageID,
                 language->Get(f)->NameID}] = language->Get(f)->NameString();
    }
  }
  return records;
}

// A raw table from records given as (platform, encoding, language, name, bytes).
struct RawRecord {
  int platform, encoding, language, name;
  QByteArray text;
  // A value of 0 or more is written as the record's offset in place of the true one, to point a
  // record at the wrong bytes.
  int offsetOverride = -1;
};
// Writes the records in the order given, neither sorted nor with shared texts, so it can make
// tables that Save would write differently. aFormat changes the first field alone; no language tag
// records follow for format 1.
QByteArray RawTable(const std::vector<RawRecord>& aRecords, int aFormat = 0) {
  TMemoryStream s;
  WriteUInt16BE(s, uint16_t(aFormat));
  WriteUInt16BE(s, uint16_t(aRecords.size()));
  // The storage starts after the 6-byte header and 12 bytes for each record: three records put it
  // at 42.
  WriteUInt16BE(s, uint16_t(6 + 12 * aRecords.size()));
  QByteArray storage;
  for (const RawRecord& r : aRecords) {
    WriteUInt16BE(s, uint16_t(r.platform));
    WriteUInt16BE(s, uint16_t(r.encoding));
    WriteUInt16BE(s, uint16_t(r.language));
    WriteUInt16BE(s, uint16_t(r.name));
    WriteUInt16BE(s, uint16_t(r.text.size()));
    // A text's offset is the size of the storage before it is appended. The text is appended even
    // when the offset is overridden, so the records after it still point at their own bytes.
    WriteUInt16BE(s, uint16_t(r.offsetOverride >= 0 ? r.offsetOverride : storage.size()));
    storage += r.text;
  }
  s.WriteBuffer(storage.constData(), storage.size());
  return s.Bytes();
}

// High byte first. A character beyond U+FFFF is two QChars and so becomes its surrogate pair, four
// bytes.
QByteArray Utf16BE(const QString& aText) {
  QByteArray b;
  for (QChar c : aText) {
    b.append(char(c.unicode() >> 8));
    b.append(char(c.unicode() & 0xFF));
  }
  return b;
}

// The bytes of one table of an sfnt file, found through its table directory.
QByteArray SfntTableBytes(const QString& aFileName, const char* aTag) {
  TFileStream file(aFileName, TFileMode::fmOpenRead);
  const uint32_t version = ReadUInt32BE(file);
  if (version == 0x74746366) return QByteArray();  // collections are not read here
  const uint16_t numTables = ReadUInt16BE(file);
  // Skips the three 16-bit search fields that end the 12-byte header, which leaves the stream at
  // the first directory entry.
  file.Seek(6, TSeekOrigin::soCurrent);
  file.RequireRemaining(16 * int64_t(numTables), "table directory");
  for (int i = 0; i < numTables; ++i) {
    const TTag tag = ReadTag(file);
    // The checksum is read only to move past it. All four fields of an entry are taken before the
    // tag is compared, so that a continue always lands on the next 16-byte entry.
    ReadUInt32BE(file);
    const uint32_t offset = ReadUInt32BE(file);
    const uint32_t length = ReadUInt32BE(file);
    if (tag != TTag(aTag)) continue;
    file.SetPosition(offset);
    file.RequireRemaining(length, aTag);
    QByteArray data(int(length), Qt::Uninitialized);
    file.ReadBuffer(data.data(), length);
    return data;
  }
  // A font without the table gives empty bytes, the same answer as for a collection. Callers
  // cannot tell the two apart and skip both.
  return QByteArray();
}

// Directories that do not exist add nothing, so the list is empty when neither is installed.
// Sorting by name within a directory keeps the order steady.
QStringList SystemFonts() {
  QStringList files;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto"})
    for (const QFileInfo& info : QDir(QString::fromLatin1(dir)).entryInfoList({"*.ttf"}, QDir::Files, QDir::Name))
      files.append(info.absoluteFilePath());
  return files;
}

}  // namespace

// ---------------------------------------------------------------------------
// Table base

namespace {
// A second table class that writes whatever bytes it was given.
class TRawTestTable : public TStreamTable {
 public:
  explicit TRawTestTable(const TTag& aTag) : TStreamTable(aTag) {}
};
}  // namespace

// TTableName takes only the tag "name", and the message has to give both the class and the refused
// tag.
TEST(FontTableBase, NameTableRefusesAnotherTag) {
  try {
    TTableName table(TTag("head"));
    FAIL() << "no exception";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Creating Fonttable TTableName with tag head"));
  }
  EXPECT_THROW(TTableName(TTag("nam")), FontException);  // the length counts too
  EXPECT_NO_THROW(TTableName(TTag("name")));
}

TEST(FontTableBase, StreamTableKeepsWholeStreamAndEqualsByBytes) {
  TMemoryStream source(Bytes({1, 2, 3, 4, 5}));
  // LoadFromStream of a raw table takes the whole stream and not just the rest: with the position
  // at 3, all five bytes are still expected.
  source.SetPosition(3);
  TStreamTable raw(TTag("glyf"));
  raw.LoadFromStream(source);
  EXPECT_EQ(raw.Stream().Bytes(), Bytes({1, 2, 3, 4, 5}));

  TStreamTable empty(TTag("STAT"));
  TMemoryStream out;
  empty.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
  // A raw table that holds no bytes still does not count as empty.
  EXPECT_FALSE(empty.IsEmpty());

  // Tables of different classes are equal when they write the same bytes.
  TTableName name;
  // Equality goes by the written bytes and must hold from both sides. Once a second name is set,
  // the bytes differ and so do the tables.
  name.SetNameString(3, 1, 1033, 1, "A");
  TRawTestTable copy(TTag("name"));
  TMemoryStream written(Save(name));
  copy.LoadFromStream(written);
  EXPECT_TRUE(name.Equals(copy));
  EXPECT_TRUE(copy.Equals(name));
  name.SetNameString(3, 1, 1033, 2, "B");
  EXPECT_FALSE(name.Equals(copy));

  TStreamTable partial(TTag("avar"));
  TMemoryStream from(Bytes({9, 8, 7, 6}));
  from.SetPosition(1);
  // CopyFrom, unlike LoadFromStream, starts at the position: from position 1, two bytes of 9 8 7 6
  // are 8 and 7.
  partial.CopyFrom(from, 2);
  EXPECT_EQ(partial.Stream().Bytes(), Bytes({8, 7}));
}

TEST(FontTableBase, AssignCopiesTheStreamForm) {
  TTableName source;
  source.SetNameString(3, 1, 1033, 1, "Family");
  source.SetNameString(1, 0, 0, 1, "Family");
  TTableName target;
  // A record the source does not have, so the comparison below fails if Assign merges instead of
  // replacing.
  target.SetNameString(3, 1, 1031, 9, "old");
  target.Assign(source);
  EXPECT_EQ(Save(target), Save(source));
  EXPECT_EQ(Records(target), Records(source));
}

// ---------------------------------------------------------------------------
// Writing

TEST(NameTable, SmallTableIsByteExact) {
  // The names are added out of order, but records are written sorted by platform, encoding,
  // language and name ID. Three records put the storage at 6 + 36 = 42, or 0x2A. The Windows "Ab"
  // is the start of "Ab Cd", so both records point at offset 2, with lengths 4 and 10.
  TTableName table;
  table.SetNameString(3, 1, 1033, 4, "Ab Cd");
  table.SetNameString(3, 1, 1033, 1, "Ab");
  table.SetNameString(1, 0, 0, 1, "Ab");
  const QByteArray expected = Bytes({
      0x00, 0x00, 0x00, 0x03, 0x00, 0x2A,                                      // format, count, storage
      0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,  // Mac family
      0x00, 0x03, 0x00, 0x01, 0x04, 0x09, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02,  // family inside the full name
      0x00, 0x03, 0x00, 0x01, 0x04, 0x09, 0x00, 0x04, 0x00, 0x0A, 0x00, 0x02,  // full name
      0x41, 0x62,                                                              // Mac bytes
      0x00, 0x41, 0x00, 0x62, 0x00, 0x20, 0x00, 0x43, 0x00, 0x64,              // UTF-16BE
  });
  EXPECT_EQ(Hex(Save(table)), Hex(expected));

  TTableName back;
  LoadName(back, expected);
  EXPECT_EQ(Records(back), Records(table));
}

TEST(NameTable, SharingStaysWithinOneEncoding) {
  TTableName table;
  // The same ASCII text under Windows Unicode, Windows PRC (code-page bytes in
  // 16-bit units give the same bytes) and Macintosh.
  table.SetNameString(3, 1, 1033, 1, "Arial");
  // In UTF-16BE and in the PRC form "Arial" has the same ten bytes, so only the rule about
  // encodings keeps the two apart in the storage.
  table.SetNameString(3, 3, 2052, 1, "Arial");
  table.SetNameString(1, 0, 0, 1, "Arial");
  table.SetNameString(3, 1, 1033, 2, "");  // empty: length 0, never shared
  // Its six bytes are found in the Unicode "Arial" from byte 2 on, one 16-bit unit past the A, so
  // this record adds nothing to the storage.
  table.SetNameString(3, 1, 1033, 6, "ria");
  const QByteArray bytes = Save(table);
  TMemoryStream s(bytes);
  // The written bytes are parsed by hand here, because reading them with TTableName would give the
  // texts but hide where they were placed. The count is at byte 2 and the first record at byte 6.
  s.SetPosition(2);
  const int count = ReadUInt16BE(s);
  ASSERT_EQ(count, 5);
  s.SetPosition(6);
  std::map<RecordKey, std::pair<int, int>> placed;  // length, offset
  for (int i = 0; i < count; ++i) {
    // Each value needs a declaration of its own within the statement, since declarators are
    // evaluated from left to right and the fields have to be read in that order.
    const int p = ReadUInt16BE(s), e = ReadUInt16BE(s), l = ReadUInt16BE(s), n = ReadUInt16BE(s);
    const int length = ReadUInt16BE(s), offset = ReadUInt16BE(s);
    placed[{p, e, l, n}] = {length, offset};
  }
  // Mac (5) + Windows Unicode "Arial" (10) + PRC "Arial" (10), nothing else stored.
  EXPECT_EQ(bytes.size(), 6 + 12 * 5 + 5 + 10 + 10);
  const auto unicode = placed[RecordKey{3, 1, 1033, 1}];
  const auto prc = placed[RecordKey{3, 3, 2052, 1}];
  EXPECT_NE(unicode.second, prc.second);
  EXPECT_EQ((placed[{3, 1, 1033, 2}].first), 0);
  // "ria" sits two units into the Unicode "Arial", on a code-unit boundary.
  EXPECT_EQ((placed[{3, 1, 1033, 6}].second), unicode.second + 2);

  TTableName back;
  LoadName(back, bytes);
  EXPECT_EQ(Records(back), Records(table));
}

TEST(NameTable, EmbeddedZeroEndsTheText) {
  TTableName table;
  // The text ends at the zero both when it is asked for and when it is written: two UTF-16 units,
  // 4 bytes, remain after the header and one record.
  table.SetNameString(3, 1, 1033, 1, QString("Ab") + QChar(0) + "cd");
  QString text;
  ASSERT_TRUE(table.GetPlatform(3, 1)->GetNameStringEx(1033, 1, text));
  EXPECT_EQ(text, "Ab");
  EXPECT_EQ(Save(table).size(), 6 + 12 + 4);
}

// Each case is one record, written and read back by a second table. The texts hold characters
// beyond ASCII wherever the encoding is meant to carry them, so a wrong conversion cannot pass
// unnoticed.
TEST(NameTable, RoundTripOfEveryPlatformAndEncoding) {
  struct Case {
    int platform, encoding, language;
    QString text;
  };
  const std::vector<Case> cases = {
      {0, 3, 0, QString::fromUtf8("Unicode \xF0\x9D\x94\xB8 text")},  // a pair of surrogates
      {1, 0, 0, QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\xA0 \xC3\x9F")},
      {2, 0, 0, QString::fromUtf8("Latin \xC3\xA9")},
      {3, 0, 1033, QString::fromUtf8("Symbol")},
      {3, 1, 1033, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F \xCE\xA9")},
      {3, 1, 1041, QString::fromUtf8("\xE6\x98\x8E\xE6\x9C\x9D")},
      {3, 3, 2052, QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93 SimSun")},
      {3, 4, 1028, QString::fromUtf8("\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94")},
      {3, 5, 1042, QString::fromUtf8("\xEA\xB5\xB4\xEB\xA6\xBC")},
      {3, 10, 1033, QString::fromUtf8("Full \xF0\x9F\x98\x80")},
      {4, 0, 0, QString::fromUtf8("Custom")},
  };
  for (const Case& c : cases) {
    TTableName table;
    table.SetNameString(c.platform, c.encoding, c.language, 1, c.text);
    TTableName back;
    LoadName(back, Save(table));
    QString text;
    // GetPlatform answers null for a missing list, and the next line calls through it, so this has
    // to end the test instead of merely noting the failure.
    ASSERT_NE(back.GetPlatform(c.platform, c.encoding), nullptr) << c.platform << "," << c.encoding;
    EXPECT_TRUE(back.GetPlatform(c.platform, c.encoding)->GetNameStringEx(c.language, 1, text));
    EXPECT_EQ(text, c.text) << c.platform << "," << c.encoding;
  }
}

TEST(NameTable, CodePageRecordsHoldOneUnitForEachCharacter) {
  TTableName table;
  table.SetNameString(3, 3, 2052, 1, QString::fromUtf8("\xE4\xB8\x80" "A"));  // U+4E00 is D2 BB in 936
  // The table has one text, so its last four bytes are that text. The double-byte character fills
  // one 16-bit unit and the single-byte A is padded with a zero in front.
  EXPECT_EQ(Hex(Save(table).right(4)), "D2 BB 00 41");

  // A record as real fonts store it reads and writes back byte for byte, in
  // each of the three double-byte encodings.
  const struct {
    int encoding, language;
    QByteArray stored;
  } records[] = {
      {3, 2052, Bytes({0xD2, 0xBB, 0xB6, 0xFE, 0x00, 0x41})},  // PRC: "一二A"
      {4, 1028, Bytes({0xB2, 0xD3, 0xA9, 0xFA, 0x00, 0x20})},  // Big5
      {5, 1042, Bytes({0xB1, 0xBC, 0xB8, 0xB2, 0x00, 0x31})},  // Wansung
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.encoding);
    const QByteArray raw = RawTable({{3, r.encoding, r.language, 1, r.stored}});
    TTableName font;
    LoadName(font, raw);
    QString text;
    ASSERT_TRUE(font.GetPlatform(3, r.encoding)->GetNameStringEx(r.language, 1, text));
    EXPECT_EQ(text.size(), 3) << "two double-byte characters and one single byte";
    // With one record there is nothing to sort or share, so the written table must match the raw
    // one in full, header included.
    EXPECT_EQ(Hex(Save(font)), Hex(raw));
  }

  // The older form, each byte in a unit of its own, still reads.
  TTableName spread;
  // Here the three units are 0041, 00D2 and 00BB. Joined without their zero bytes they give 41 D2
  // BB, which is an A followed by U+4E00, the same character that is stored as the unit D2BB in
  // the other form.
  LoadName(spread, RawTable({{3, 3, 2052, 1, Bytes({0x00, 0x41, 0x00, 0xD2, 0x00, 0xBB})}}));
  QString text;
  ASSERT_TRUE(spread.GetPlatform(3, 3)->GetNameStringEx(2052, 1, text));
  EXPECT_EQ(text, QString::fromUtf8("A\xE4\xB8\x80"));
}

// Guards against a placing of texts that depends on the order in which names were added. The
// second table is built from records that come in sorted order, the first was not, and both have
// to write the same bytes.
TEST(NameTable, SaveLoadSaveGivesTheSameBytes) {
  // Empty texts beside shared ones, added in an order other than the records'.
  const std::vector<std::vector<std::tuple<int, int, QString>>> tables = {
      {{1, 3, "b"}, {1, 0, ""}, {1, 1, "b"}, {1, 2, ""}, {3, 2, "b"}},
      {{1, 3, "b"}, {1, 2, "X"}, {1, 1, "b"}},
      {{3, 2, ""}, {3, 1, "Family"}, {1, 2, ""}, {1, 1, "Family"}, {3, 3, "mily"}},
  };
  for (const auto& records : tables) {
    TTableName table;
    // The tuples name only platform, name ID and text. Macintosh records get encoding 0 and
    // language 0, the others encoding 1 and language 1033.
    for (const auto& [platform, nameID, text] : records)
      table.SetNameString(platform, platform == 1 ? 0 : 1, platform == 1 ? 0 : 1033, nameID, text);
    const QByteArray first = Save(table);
    TTableName back;
    LoadName(back, first);
    EXPECT_EQ(Hex(Save(back)), Hex(first));
    EXPECT_TRUE(back.Equals(table));
  }
}

TEST(NameTable, TooLargeTablesAreRefusedAndWriteNothing) {
  TTableName longText;
  // 32768 characters take two bytes each, 65536 in all, one more than a record's 16-bit length can
  // hold.
  longText.SetNameString(3, 1, 1033, 1, QString(32768, QChar('x')));  // 65536 bytes
  TMemoryStream stream(Bytes({7, 7}));
  // The stream already holds two bytes and stands behind them, so anything written before the
  // refusal would show. The sizes have to be checked before the first byte goes out.
  stream.SetPosition(2);
  try {
    longText.SaveToStream(stream);
    FAIL() << "no exception";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), "One or more naming fields too large. Check fields in Font Properties dialog.");
  }
  EXPECT_EQ(stream.Bytes(), Bytes({7, 7}));

  // Texts that fit one by one but whose storage passes 65535 bytes.
  TTableName manyTexts;
  // Each text is 40000 bytes, within the limit for one record. The letters a, b and c differ so
  // that no text can be shared; the third would start at 80000, past what a 16-bit offset reaches.
  for (int id = 0; id < 3; ++id) manyTexts.SetNameString(3, 1, 1033, id, QString(20000, QChar('a' + id)));
  EXPECT_THROW(manyTexts.SaveToStream(stream), FontException);
  EXPECT_EQ(stream.Size(), 2);

  // More records than a 16-bit storage offset can pass.
  TTableName manyRecords;
  // 5461 records put the storage at 6 + 12 * 5461 = 65538, too far for the 16-bit field. The text
  // is the same for all, so its size plays no part. With one record deleted the storage starts at
  // 65526, which fits.
  for (int id = 0; id < 5461; ++id) manyRecords.SetNameString(3, 1, 1033, id, "x");
  EXPECT_THROW(manyRecords.SaveToStream(stream), FontException);
  EXPECT_EQ(stream.Size(), 2);
  manyRecords.DeleteNameString(3, 1, 1033, 0);
  EXPECT_NO_THROW(manyRecords.SaveToStream(stream));
}

// ---------------------------------------------------------------------------
// Reading damaged tables

TEST(NameTable, RecordPastTheEndIsSkippedWithAWarning) {
  // The table is 64 bytes long, so offset 500 lies far behind its end. The third record has a true
  // offset and must still be read, which shows that one bad record does not stop the reading.
  QByteArray raw = RawTable({{3, 1, 1033, 1, Utf16BE("One")},
                             {3, 1, 1033, 2, Utf16BE("Two"), 500},
                             {3, 1, 1033, 3, Utf16BE("Three")}});
  // The capture comes before the load, since only warnings reported while it lives are collected.
  WarningCapture capture;
  TTableName table;
  LoadName(table, raw);
  const auto records = Records(table);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records.at({3, 1, 1033, 1}), "One");
  EXPECT_EQ(records.at({3, 1, 1033, 3}), "Three");
  ASSERT_EQ(capture.Warnings().size(), 1);
  // Records are counted from 0 in the message, so this is the one with "Two".
  EXPECT_TRUE(capture.Warnings()[0].contains("record 1")) << capture.Warnings()[0].toStdString();
  // A warning that goes to a listener is not kept in the collector's own list as well.
  EXPECT_TRUE(TWarningCollector::Warnings().isEmpty());
}

TEST(NameTable, DamagedTablesKeepEveryReadableRecord) {
  {  // odd length on a two-byte platform: the last byte is ignored
    WarningCapture capture;
    TTableName table;
    // Five bytes make two units, 0041 and 0042, with one byte left over.
    LoadName(table, RawTable({{3, 1, 1033, 1, Bytes({0, 'A', 0, 'B', 0})}}));
    EXPECT_EQ(Records(table).at({3, 1, 1033, 1}), "AB");
    EXPECT_EQ(capture.Warnings().size(), 1);
  }
  {  // unknown platform: read as single bytes
    WarningCapture capture;
    TTableName table;
    // The record is kept under its odd platform number, with one warning.
    LoadName(table, RawTable({{7, 0, 0, 1, QByteArray("Odd")}}));
    EXPECT_EQ(Records(table).at({7, 0, 0, 1}), "Odd");
    EXPECT_EQ(capture.Warnings().size(), 1);
  }
  {  // record list cut short
    QByteArray raw = RawTable({{3, 1, 1033, 1, Utf16BE("A")}, {3, 1, 1033, 2, Utf16BE("B")}});
    // Leaves the header, the first record and half of the second, 24 bytes. The header still puts
    // the storage at 30, so the first record is whole but its text is gone.
    raw.truncate(6 + 12 + 6);
    WarningCapture capture;
    TTableName table;
    LoadName(table, raw);
    EXPECT_TRUE(Records(table).empty());  // the first text lay behind the cut as well
    EXPECT_GE(capture.Warnings().size(), 1);
  }
  {  // a header alone, and less than a header
    // The first header announces five records and a storage at 66, but nothing follows it. The
    // second is shorter than the 6 bytes of a header.
    for (const QByteArray& raw : {Bytes({0, 0, 0, 5, 0, 66}), Bytes({0, 0, 0})}) {
      WarningCapture capture;
      TTableName table;
      // A table that was in use before must end up empty: a failed read may not leave the old
      // names behind.
      table.SetNameString(3, 1, 1033, 1, "stale");
      EXPECT_NO_THROW(LoadName(table, raw));
      EXPECT_EQ(table.PlatformCount(), 0);
      EXPECT_EQ(capture.Warnings().size(), 1);
    }
  }
  {  // bytes that are no valid text in the code page give an empty text
    WarningCapture capture;
    TTableName table;
    // The record itself stays, with an empty text, and one warning tells of it.
    LoadName(table, RawTable({{3, 3, 2052, 1, Bytes({0x00, 0xFF})}}));
    EXPECT_EQ(Records(table).at({3, 3, 2052, 1}), "");
    EXPECT_EQ(capture.Warnings().size(), 1);
  }
}

TEST(NameTable, RandomDamageIsReadWithoutFailing) {
  // Texts on every platform kind and code-page encoding, then seeded random
  // byte changes and cuts: every damaged table loads (both readers), and what
  // was kept writes out and reads back to the same bytes.
  TTableName table;
  table.SetNameString(0, 3, 0, 1, QString::fromUtf8("Uni \xF0\x9F\x98\x80"));
  table.SetNameString(1, 0, 0, 1, QString::fromUtf8("Mac \xC3\xA9"));
  table.SetNameString(2, 0, 0, 4, "ISO");
  table.SetNameString(3, 1, 1033, 1, "Family");
  table.SetNameString(3, 1, 1033, 4, "Family Bold");
  table.SetNameString(3, 3, 2052, 1, QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93"));
  table.SetNameString(3, 4, 1028, 1, QString::fromUtf8("\xE6\x96\xB0"));
  table.SetNameString(3, 5, 1042, 1, QString::fromUtf8("\xEA\xB5\xB4"));
  const QByteArray good = Save(table);
  // The seed is fixed and the standard lays down the generator's numbers, so a failing round comes
  // back in each run. The messages give the damaged bytes in hex for a test of their own.
  std::mt19937 random(2024);
  WarningCapture capture;
  for (int round = 0; round < 1000; ++round) {
    QByteArray bad = good;
    // One to six bytes get random values, at places that may coincide. About every third table is
    // then cut to a length between 0 and one byte less than it had.
    for (int n = 1 + int(random() % 6); n > 0; --n) bad[int(random() % bad.size())] = char(random());
    if (random() % 3 == 0) bad.truncate(int(random() % bad.size()));
    // Both readers fill the same object, so the full read also has to cope with what the light
    // read left in it.
    TTableName reread;
    TMemoryStream light(bad);
    ASSERT_NO_THROW(reread.LoadFromStreamLight(light)) << Hex(bad).toStdString();
    ASSERT_NO_THROW(LoadName(reread, bad)) << Hex(bad).toStdString();
    // Written once, the table writes the same bytes again (Macintosh bytes
    // without a character, such as 7F, are dropped by the first write).
    const QByteArray written = Save(reread);
    TTableName again;
    LoadName(again, written);
    // Compared with the first write and not with the damaged bytes, which a reader is free to
    // repair or drop in part.
    ASSERT_EQ(Save(again), written) << Hex(bad).toStdString();
  }
}

// The second record is the implausible one. Reading ends there, so "Lost" is missing although its
// record is sound, and the format remains the only thing warned about.
TEST(NameTable, FormatOneWarnsAndStopsAtImplausibleRecords) {
  const QByteArray raw = RawTable({{3, 1, 1033, 1, Utf16BE("Kept")},
                                   {9, 11, 0x8001, 21, Utf16BE("tag")},
                                   {3, 1, 1033, 2, Utf16BE("Lost")}},
                                  1);
  WarningCapture capture;
  TTableName table;
  LoadName(table, raw);
  const auto records = Records(table);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.at({3, 1, 1033, 1}), "Kept");
  ASSERT_EQ(capture.Warnings().size(), 1);
  EXPECT_EQ(capture.Warnings()[0], "(Warning level: low) FormatSelector is supposed to be zero but is 1");
}

TEST(NameTable, LaterRecordReplacesEarlierAndLightReadKeepsFontNames) {
  const QByteArray raw = RawTable({{3, 1, 1033, 1, Utf16BE("First")},
                                   {3, 1, 1033, 1, Utf16BE("Second")},
                                   {3, 1, 1033, 5, Utf16BE("Version")},
                                   {3, 1, 1033, 16, Utf16BE("Typo")}});
  TTableName full;
  LoadName(full, raw);
  // Two records share all four IDs. The later text takes the place of the earlier one, so four raw
  // records make three names.
  EXPECT_EQ(Records(full).at({3, 1, 1033, 1}), "Second");
  EXPECT_EQ(Records(full).size(), 3u);

  TTableName light;
  TMemoryStream s(raw);
  // The light read keeps names 1 and 16 and leaves out the version, name 5.
  light.LoadFromStreamLight(s);
  const auto records = Records(light);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records.count({3, 1, 1033, 5}), 0u);
}

TEST(NameTable, ReadsFromTheStreamPosition) {
  QByteArray raw = Bytes({0xEE, 0xEE, 0xEE}) + RawTable({{3, 1, 1033, 1, Utf16BE("Here")}});
  TMemoryStream s(raw);
  // Offsets count from where the table starts, not from the start of the stream. The storage
  // offset is 18 in the table, so the text is at byte 21 of this stream.
  s.SetPosition(3);
  TTableName table;
  table.LoadFromStream(s);
  EXPECT_EQ(Records(table).at({3, 1, 1033, 1}), "Here");
}

// ---------------------------------------------------------------------------
// Editing and names for the model

TEST(NameTable, TreeEditing) {
  TTableName table;
  table.AddPlatform(3, 1);
  // AddPlatform does not look for an existing list, so the same IDs can occur twice.
  table.AddPlatform(3, 1);  // a second list with the same IDs
  EXPECT_EQ(table.PlatformCount(), 2);
  table.SetNameString(3, 1, 1033, 1, "A");
  EXPECT_EQ(table.GetPlatforms(0)->Count(), 0);  // lookups find the last list
  EXPECT_EQ(table.GetPlatforms(1)->Count(), 1);
  // IDs that match no list give null, not an exception.
  EXPECT_EQ(table.GetPlatform(-1, 1), nullptr);

  try {
    table.DeleteNameString(3, 1, 1033, 2);
    FAIL() << "no exception";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), "Name string not found!");
  }
  // Deleting throws in all three cases: a missing name above, then a missing platform and a
  // missing language.
  EXPECT_THROW(table.DeleteNameString(1, 0, 0, 1), FontException);
  EXPECT_THROW(table.DeleteNameString(3, 1, 1031, 1), FontException);
  table.DeleteNameString(3, 1, 1033, 1);
  // Taking out the last name is not relied on to remove its language list; this call does so.
  // Platform lists stay even when they are empty.
  table.RemoveEmptyLanguageLists();
  EXPECT_EQ(table.GetPlatforms(1)->Count(), 0);
  EXPECT_EQ(table.PlatformCount(), 2);

  // The arguments are the platform, its encoding and the new encoding. Since two lists began as
  // (3, 1), one delete for each pair of IDs is needed to leave the table empty.
  table.ChangePlatform(3, 1, 10);
  EXPECT_NE(table.GetPlatform(3, 10), nullptr);
  table.DeletePlatform(3, 10);
  table.DeletePlatform(3, 1);
  EXPECT_EQ(table.PlatformCount(), 0);
}

TEST(NameTable, FillSingleNameListPrefersWindowsAndTakesMacAsDefault) {
  TTableName macOnly;
  macOnly.SetNameString(1, 0, 0, 1, "Mac Family");
  macOnly.SetNameString(1, 0, 11, 1, "Japanese Mac");
  TSingleNameList names;
  // Without Windows names the Macintosh ones fill a single entry, the default, so two languages
  // leave only one name.
  macOnly.FillSingleNameList(names, 1, false);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.DefaultName(), "Japanese Mac");  // the last Macintosh language wins

  TTableName both;
  both.SetNameString(1, 0, 0, 1, "Mac");
  both.SetNameString(3, 1, 1033, 1, "Win");
  both.SetNameString(3, 1, 1031, 1, "Win de");
  TSingleNameList windows;
  // As soon as there are Windows names, the Macintosh one is left out: two entries, with the 1033
  // text as the default.
  both.FillSingleNameList(windows, 1, false);
  EXPECT_EQ(windows.Count(), 2);
  EXPECT_EQ(windows.DefaultName(), "Win");
  EXPECT_EQ(windows.NameByLanguage(1031), "Win de");

  TTableName symbol;
  symbol.SetNameString(3, 0, 1033, 1, "Sym");
  TSingleNameList symbolNames;
  // The last argument asks for the symbol list, platform 3 with encoding 0, where this table has
  // its only name.
  symbol.FillSingleNameList(symbolNames, 1, true);
  EXPECT_EQ(symbolNames.DefaultName(), "Sym");
  EXPECT_EQ(symbol.GetBestNameString(true, 1), "Sym");
  EXPECT_EQ(symbol.GetBestNameString(false, 1), "Sym");  // found among the Windows lists
  // A name that is nowhere in the table gives an empty text.
  EXPECT_EQ(symbol.GetBestNameString(false, 2), "");
}

TEST(NameTable, FromSingleNameListTouchesOnlyExistingMacAndWindowsLists) {
  TTableName table;
  table.AddPlatform(1, 0);
  table.AddPlatform(3, 1);
  // This list exists but must stay empty: the three records expected below are one Macintosh and
  // two Windows ones.
  table.AddPlatform(0, 3);
  TSingleNameList names;
  names.ForceName(1033, "Name");
  names.ForceName(1031, "Name de");
  table.FromSingleNameList(names, 256);
  auto records = Records(table);
  // The Macintosh list gets just the default name, under language 0, while the Windows list gets
  // one record for each language.
  EXPECT_EQ(records.at({1, 0, 0, 256}), "Name");
  EXPECT_EQ(records.at({3, 1, 1033, 256}), "Name");
  EXPECT_EQ(records.at({3, 1, 1031, 256}), "Name de");
  EXPECT_EQ(records.size(), 3u);

  table.FromSingleNameList(names, 18);  // never on Windows
  EXPECT_EQ(Records(table).count({3, 1, 1033, 18}), 0u);
}

TEST(NameTable, ForceNameStringReusesOnlyAllowedEqualIds) {
  TTableName table;
  table.SetNameString(3, 1, 1033, 2, "Bold");
  table.SetNameString(3, 1, 1033, 256, "Bold");
  table.SetNameString(3, 1, 1033, 258, "Other");
  // 256 and 258 are taken, so the gap between them is the next free ID.
  EXPECT_EQ(table.NameList.GetNextAvailableFontSpecificNameId(), 257);

  TSingleNameList bold;
  bold.ForceName(1033, "Bold");
  // Name 2 has the same text, but it is below the font-specific range that starts at 256, so 256
  // is reused. Asked for a subfamily ID, the same names find 2.
  EXPECT_EQ(table.NameList.ForceNameString(bold, TValidNameIds::vniFontSpecific), 256);
  EXPECT_EQ(table.NameList.ForceNameString(bold, TValidNameIds::vniSubfamily), 2);

  TTableName onlyTwo;
  onlyTwo.SetNameString(3, 1, 1033, 2, "Bold");
  // The only equal name has an ID that is not allowed here, so the text is added a second time
  // under the first free font-specific ID.
  EXPECT_EQ(onlyTwo.NameList.ForceNameString(bold, TValidNameIds::vniFontSpecific), 256);
  EXPECT_EQ(Records(onlyTwo).at({3, 1, 1033, 256}), "Bold");

  // A different set of languages is not the same names.
  TSingleNameList twoLanguages = bold;
  twoLanguages.ForceName(1031, "Fett");
  // All IDs are allowed, yet none holds both languages. The new ID is 257, which also shows that
  // the two calls on this table above reused their IDs and added nothing.
  EXPECT_EQ(table.NameList.ForceNameString(twoLanguages, TValidNameIds::vniAll), 257);
}

TEST(NameTable, FontInformation) {
  TTableName table;
  table.SetNameString(3, 1, 1033, 1, "Family");
  table.SetNameString(3, 1, 1033, 2, "Bold");
  table.SetNameString(3, 1, 1033, 6, "Family-Bold");
  table.SetNameString(3, 1, 1033, 16, " Typo ");
  // The full name, ID 4, exists in German only. The item's full name is therefore expected as
  // family and style put together, while the German text is the name Windows knows.
  table.SetNameString(3, 1, 1031, 4, "Familie Fett");
  table.SetNameString(3, 1, 1033, 5, "Version 1.0");

  TGeneralFontInfoItem item;
  table.AddFontNameInfo(item, 3, 1);
  EXPECT_EQ(item.FullFontName(), "Family Bold");
  EXPECT_EQ(item.FontFamilyName(), "Family");
  EXPECT_EQ(item.FontStyle(), "Bold");
  EXPECT_EQ(item.PreferredFontFamilyName(), "Typo");  // trimmed by the item
  EXPECT_EQ(item.FullFontNameKnownByWindows(), "Familie Fett");

  TGeneralFontInfoItem cff;
  // The type has to be set before the names are added, because it decides the source of the
  // Windows name: for CFF it is the PostScript name, ID 6.
  cff.SetFVFontType(TFontDataType::fdtOpenTypeCFF);
  table.AddFontNameInfo(cff, 3, 1);
  EXPECT_EQ(cff.FullFontNameKnownByWindows(), "Family-Bold");

  // The table has no list (9, 9), and the names are found all the same. The blanks around " Typo "
  // are kept here, unlike in the item above.
  const TAdditionalFontNameInfo info = table.GetAdditionalFontNameInfoEx(9, 9);
  EXPECT_EQ(info.VersionString, "Version 1.0");
  EXPECT_EQ(info.PreferredFamily, " Typo ");

  TTableName macOnly;
  macOnly.SetNameString(1, 0, 0, 4, "Mac Full");
  TGeneralFontInfoItem macItem;
  // Windows names are asked for, but the table has only a Macintosh list, which then supplies the
  // full name.
  macOnly.AddFontNameInfo(macItem, 3, 1);
  EXPECT_EQ(macItem.FullFontName(), "Mac Full");
  EXPECT_EQ(macOnly.GetAdditionalFontNameInfoEx(3, 1).Copyright, "");
}

// ---------------------------------------------------------------------------
// Real fonts

TEST(NameTable, SystemFontsReadAndWriteBackToTheSameRecords) {
  const QStringList fonts = SystemFonts();
  if (fonts.isEmpty()) GTEST_SKIP() << "fonts-dejavu-core and fonts-noto-core are not installed";
  int checked = 0;
  for (const QString& file : fonts) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray raw = SfntTableBytes(file, "name");
    // Empty bytes mean a collection or a font without a name table. Neither counts as checked.
    if (raw.isEmpty()) continue;
    WarningCapture capture;
    TTableName original;
    LoadName(original, raw);
    ASSERT_GT(original.PlatformCount(), 0);
    const QByteArray written = Save(original);
    TTableName reread;
    LoadName(reread, written);
    // Records are compared, not the font's own bytes, because a font may store its texts in
    // another order or share them differently. Bytes are compared only between two writes of this
    // class.
    EXPECT_EQ(Records(reread), Records(original));
    EXPECT_EQ(Save(reread), written);
    // The capture was set up before the first load, so this covers reading the font's table as
    // well as the rewritten one.
    EXPECT_TRUE(capture.Warnings().isEmpty()) << capture.Warnings().join("\n").toStdString();
    EXPECT_FALSE(original.GetBestNameString(false, 1).isEmpty());
    ++checked;
  }
  // Fonts left out by the continue above do not count, so the test cannot pass by skipping nearly
  // everything.
  EXPECT_GT(checked, 20);
}
