// Font files and collections tell their names, style values and outline type
// without an import; collections split into font files of their own that
// fontTools reads as its own extraction; damaged headers and directories end
// in an error, never in a read past the file; the installed fonts are listed
// from them, one entry per face, and follow the files from run to run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <utility>

#include "document/streams.streamguard.h"
#include "fontdata/fontdata.streams.h"
#include "tables/tablename.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypelight.h"
#include "tables/tablehead.h"
#include "tables/installedfonts.h"
#include "tables/tableos_2.h"
#include "tables/truetypecollection.h"
#include "tables/truetypecollectionfont.h"

using namespace qm;
using qmtest::ReadFile;
using qmtest::SfntTable;

namespace {

using qmtest::kPython;
const QString kNotoCJK = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

// Turns any table class with a SaveToStream into the raw bytes an SfntTable carries, so the fonts
// built here hold tables written by the program's own writers.
template <class T>
QByteArray Saved(const T& aTable) {
  TMemoryStream out;
  aTable.SaveToStream(out);
  return out.Bytes();
}

// Writes family, style and full name as name IDs 1, 2 and 4, all under platform 3, encoding 1 and
// language 0x409. No other name record is set.
QByteArray FamilyNameTable(const QString& aFamily, const QString& aStyle, const QString& aFull) {
  TTableName name;
  name.SetNameString(3, 1, 0x409, 1, aFamily);
  name.SetNameString(3, 1, 0x409, 2, aStyle);
  name.SetNameString(3, 1, 0x409, 4, aFull);
  return Saved(name);
}

// Weight and selection bits are the two fields set; the rest keep what a new TTableOS_2 starts
// with.
QByteArray OS2Table(uint16_t aWeight, uint16_t aSelection) {
  TTableOS_2 os2;
  os2.usWeightClass = aWeight;
  os2.fsSelection = aSelection;
  return Saved(os2);
}

// Writes a cmap header and its encoding records with subtable offsets of 0 and no subtables behind
// them. That is enough for a reader that looks at the platform and encoding pairs alone. An empty
// list gives just the four header bytes.
QByteArray CmapRecords(std::initializer_list<std::pair<int, int>> aRecords) {
  TMemoryStream out;
  WriteUInt16BE(out, 0);
  WriteUInt16BE(out, uint16_t(aRecords.size()));
  for (const auto& [platform, encoding] : aRecords) {
    WriteUInt16BE(out, uint16_t(platform));
    WriteUInt16BE(out, uint16_t(encoding));
    WriteUInt32BE(out, 0);
  }
  return out.Bytes();
}

// A font with the tables the light readers look at, padded with a filler
// table to more than 200 bytes.
std::vector<SfntTable> FaceTables(const QString& aFull, std::initializer_list<const char*> aOutlineTags,
                                  uint16_t aWeight = 400) {
  // Tests rely on this order: index 0 is 'head' and index 1 is 'name', and both are replaced or
  // cut by position further down. The outline tables follow from index 3 on.
  std::vector<SfntTable> tables{{"head", Saved(TTableHead())},
                                {"name", FamilyNameTable(aFull, QStringLiteral("Regular"), aFull)},
                                {"OS/2", OS2Table(aWeight, 0x40)}};
  // The outline tables hold 24 filler bytes that no glyph reader could use. They serve because the
  // outline type is told from the tags in the directory, not from the tables' content.
  for (const char* tag : aOutlineTags) tables.push_back({tag, QByteArray(24, char(0x11))});
  return tables;
}

// A collection of the members given: header, every member's offset table and
// directory, then the tables' data, offsets counted from the file's start.
QByteArray BuildCollection(const std::vector<std::vector<SfntTable>>& aMembers, uint32_t aVersion = 0x00010000,
                           int64_t aNumFonts = -1) {
  // All offsets are worked out before the directories are written. For members of 5 and 4 tables
  // the first directory starts at 12 + 4 * 2 = 20, the second at 20 + 12 + 16 * 5 = 112, and the
  // table data at 112 + 12 + 16 * 4 = 188.
  TMemoryStream out;
  WriteUInt32BE(out, 0x74746366);
  WriteUInt32BE(out, aVersion);
  // A given aNumFonts changes this field alone; the offset list below still has one entry per real
  // member. That makes it possible to claim more fonts than the file holds.
  WriteUInt32BE(out, uint32_t(aNumFonts >= 0 ? aNumFonts : int64_t(aMembers.size())));
  int64_t at = 12 + 4 * int64_t(aMembers.size());
  std::vector<int64_t> memberAt;
  for (const auto& member : aMembers) {
    memberAt.push_back(at);
    at += 12 + 16 * int64_t(member.size());
  }
  for (int64_t offset : memberAt) WriteUInt32BE(out, uint32_t(offset));
  std::vector<std::vector<int64_t>> tableAt(aMembers.size());
  for (size_t m = 0; m < aMembers.size(); ++m)
    for (const SfntTable& t : aMembers[m]) {
      // Each table takes its size rounded up to four bytes, so 54 bytes take 56. This must agree
      // with the padding written after each table below, or every later offset would be wrong.
      tableAt[m].push_back(at);
      at += (t.Data.size() + 3) / 4 * 4;
    }
  for (size_t m = 0; m < aMembers.size(); ++m) {
    const uint16_t n = uint16_t(aMembers[m].size());
    WriteUInt32BE(out, 0x00010000);
    WriteUInt16BE(out, n);
    const TBinarySearchHeader search = CalcBinarySearchHeader(n, 16);
    WriteUInt16BE(out, search.searchRange);
    WriteUInt16BE(out, search.entrySelector);
    WriteUInt16BE(out, search.rangeShift);
    for (size_t i = 0; i < aMembers[m].size(); ++i) {
      const SfntTable& t = aMembers[m][i];
      // The tag is padded with spaces or cut to exactly four bytes, so a shorter tag cannot shift
      // the directory.
      out.WriteBuffer(t.Tag.leftJustified(4, ' ', true).constData(), 4);
      // The checksum field stays 0 in the collection. A split font with true checksums therefore
      // got them from the splitter and not from a copied directory entry.
      WriteUInt32BE(out, 0);
      // An Offset or Length of 0 or more in the SfntTable goes into the directory as it stands,
      // while the data is still written at its computed place. This is how tests make an entry
      // point past the file; a negative value means the real figure.
      WriteUInt32BE(out, uint32_t(t.Offset >= 0 ? t.Offset : tableAt[m][i]));
      WriteUInt32BE(out, uint32_t(t.Length >= 0 ? t.Length : t.Data.size()));
    }
  }
  for (const auto& member : aMembers)
    for (const SfntTable& t : member) {
      out.WriteBuffer(t.Data.constData(), t.Data.size());
      WritePaddingToAlignment(out, 4);
    }
  return out.Bytes();
}

// Replaces an existing file of that name and answers its path. An empty string means that opening
// failed or not all bytes were taken, so callers can assert on it. The folder must exist already.
QString WriteOutputFile(const QString& aName, const QByteArray& aBytes) {
  const QString path = qmtest::OutputPath(aName);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size()) return QString();
  return path;
}

// The table checksum taken over the whole file, the figure that a font's 'head' adjustment brings
// to a known constant.
uint32_t WholeSum(const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  return CalcTableChecksum(stream, 0, aFont.size());
}

struct DirectoryEntry {
  QByteArray Tag;
  uint32_t CheckSum = 0, Offset = 0, Length = 0;
};

// Reads the table count at byte 4, passes over the three search fields and then takes 16 bytes per
// entry from byte 12. The entries stay in file order, which the sort check needs.
std::vector<DirectoryEntry> Directory(const QByteArray& aFont) {
  TMemoryStream in(aFont);
  in.SetPosition(4);
  const uint16_t n = ReadUInt16BE(in);
  in.SetPosition(12);
  std::vector<DirectoryEntry> entries;
  for (int i = 0; i < n; ++i) {
    DirectoryEntry e;
    // The tag needs its four bytes allocated first, since ReadBuffer writes straight into them.
    e.Tag = QByteArray(4, '\0');
    in.ReadBuffer(e.Tag.data(), 4);
    e.CheckSum = ReadUInt32BE(in);
    e.Offset = ReadUInt32BE(in);
    e.Length = ReadUInt32BE(in);
    entries.push_back(e);
  }
  return entries;
}

// The checks every font written from a member passes: a tag-sorted
// directory with true checksums, tables four-byte aligned in the usual
// order, and the whole font summing to 0xB1B0AFBA.
void ExpectWellFormedFont(const QByteArray& aFont) {
  // A failed ASSERT leaves this helper and not the test that called it, so the caller still goes
  // on to compare the tables.
  const std::vector<DirectoryEntry> entries = Directory(aFont);
  ASSERT_FALSE(entries.empty());
  const QList<QByteArray> preferred{"head", "hhea", "maxp", "OS/2", "hmtx", "LTSH", "VDMX", "hdmx", "cmap", "fpgm",
                                    "prep", "cvt ", "loca", "glyf", "kern", "name", "post", "gasp", "PCLT", "DSIG"};
  std::vector<std::pair<uint32_t, QByteArray>> byOffset;
  for (size_t i = 0; i < entries.size(); ++i) {
    const DirectoryEntry& e = entries[i];
    SCOPED_TRACE(e.Tag.toStdString());
    if (i > 0) {
      // The strict comparison also refuses a tag listed twice. It goes by byte value, so capitals
      // sort before small letters: "OS/2" comes before "head".
      EXPECT_LT(entries[i - 1].Tag, e.Tag);
    }
    EXPECT_EQ(e.Offset % 4, 0u);
    // The sum is made in 64 bits; in 32 bits a large offset plus a length could wrap to a small
    // number and pass.
    ASSERT_LE(int64_t(e.Offset) + e.Length, aFont.size());
    TMemoryStream stream(aFont);
    // The sum runs over the padded length, so a 54-byte table is summed over 56 bytes and its
    // padding counts too.
    uint32_t sum = CalcTableChecksum(stream, e.Offset, (e.Length + 3) / 4 * 4);
    // The word at byte 8 of 'head' is the adjustment for the whole file, and the table's own
    // checksum is defined with that word as zero. Subtracting it gives the same result, because
    // the checksum is a plain sum of 32-bit words that wraps.
    if (e.Tag == "head") {
      TMemoryStream head(aFont.mid(e.Offset + 8, 4));
      sum -= ReadUInt32BE(head);
    }
    EXPECT_EQ(e.CheckSum, sum);
    byOffset.push_back({e.Offset, e.Tag});
  }
  // Sorting by offset turns the directory's tag order into the order in which the tables lie in
  // the file.
  std::sort(byOffset.begin(), byOffset.end());
  // The preferred tags come first in their order, the others after them by tag.
  int lastRank = -1;
  // An empty lastOther means that no table outside the preferred list has been met yet. Once one
  // has, a preferred table after it fails.
  QByteArray lastOther;
  for (const auto& [offset, tag] : byOffset) {
    // Tags are compared with all four bytes, so "cvt " needs its trailing space in the list. A tag
    // that is not listed gives -1 and counts among the others.
    const int rank = int(preferred.indexOf(tag));
    if (rank >= 0) {
      EXPECT_TRUE(lastOther.isEmpty()) << tag.toStdString() << " after a table outside the order";
      EXPECT_GT(rank, lastRank) << tag.toStdString();
      lastRank = rank;
    } else {
      // The first table outside the list passes because an empty array sorts before any tag. After
      // that 'GPOS' followed by 'GSUB' passes, and the reverse fails.
      EXPECT_LT(lastOther, tag);
      lastOther = tag;
    }
  }
  // The sum includes the adjustment in 'head', so a single changed word anywhere, padding
  // included, breaks it.
  EXPECT_EQ(WholeSum(aFont), 0xB1B0AFBAu);
}

// The item is returned by value because the reader that holds it ends with this function.
TGeneralFontInfoItem InfoOf(const QByteArray& aFont) {
  TOpenTypeLight light;
  TMemoryStream stream(aFont);
  light.ExtractFontInfoFromStream(stream);
  return light.GeneralFontInfoItem();
}

// Answers the message of the exception the action throws, or an empty string when it returns
// normally. This lets one comparison cover both outcomes. Anything not derived from std::exception
// passes through.
QString WhatOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Light font info

TEST(LightFontInfo, ValidFontFilesByNameSizeVersionTableCountAndHead) {
  // Pads every font to at least 300 bytes, so that a refusal comes from the rule under test and
  // not from the file being too small.
  auto padded = [](std::vector<SfntTable> aTables, uint32_t aVersion) {
    QByteArray font = qmtest::BuildSfnt(aTables, aVersion);
    if (font.size() < 300) font.append(QByteArray(300 - font.size(), '\0'));
    return font;
  };
  // Builds a 54-byte 'head' and then distinct four-letter tags, "tabb", "tabc" and so on, until
  // aCount tables are listed.
  auto tables = [](int aCount, bool aHeadInside) {
    std::vector<SfntTable> list{{"head", QByteArray(54, '\0')}};
    // Offset 0x10000 is 65536, well past the end of these small files, while the directory itself
    // stays readable.
    if (!aHeadInside) list[0].Offset = 0x10000;
    for (int i = 1; i < aCount; ++i) list.push_back({QByteArray("tab") + char('a' + i), QByteArray(4, '\0')});
    return list;
  };
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool Valid;
  };
  // The file names are part of each case. Under .dat, 5 and 41 tables are refused and 8 accepted,
  // and version 0x74727565 is refused; under .ttf the same version passes with 5 tables.
  const Case cases[] = {
      {"short.ttf", QByteArray(150, '\0'), false},
      {"five.dat", padded(tables(5, true), 0x00010000), false},
      {"eight.dat", padded(tables(8, true), 0x00010000), true},
      {"eightotto.dat", padded(tables(8, true), 0x4F54544F), true},
      {"eighttrue.dat", padded(tables(8, true), 0x74727565), false},
      {"fortyone.dat", padded(tables(41, true), 0x00010000), false},
      // The extension lifts the count and version rules, not the head rule.
      {"five.ttf", padded(tables(5, true), 0x74727565), true},
      {"five.OTF", padded(tables(5, true), 0x00010000), true},
      {"headoutside.ttf", padded(tables(8, false), 0x00010000), false},
      {"notables.ttf", padded({}, 0x00010000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = WriteOutputFile(QString::fromLatin1(c.Name), c.Bytes);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(TOpenTypeLight::IsValidOpenTypeFont(path), c.Valid);
  }
  // A missing file answers false instead of raising.
  EXPECT_FALSE(TOpenTypeLight::IsValidOpenTypeFont(qmtest::OutputPath(QStringLiteral("missing.ttf"))));
}

TEST(LightFontInfo, OutlineTypeFromTheTablesListed) {
  struct Case {
    std::initializer_list<const char*> Tags;
    uint32_t Version;
    TFontDataType Type;
    const char* RegistrySuffix;
  };
  // Beside 'glyf', any one of GSUB, GPOS or DSIG turns the plain TrueType type into the OpenType
  // one, and the rows with 'fvar' give the variable types. The registry suffix follows the outline
  // kind alone: every 'glyf' row ends in "(TrueType)" and every CFF row in "(OpenType)".
  const Case cases[] = {
      {{"glyf", "loca"}, 0x00010000, TFontDataType::fdtTrueType, " (TrueType)"},
      {{"glyf", "loca", "GSUB"}, 0x00010000, TFontDataType::fdtOpenTypeTT, " (TrueType)"},
      {{"glyf", "GPOS"}, 0x00010000, TFontDataType::fdtOpenTypeTT, " (TrueType)"},
      {{"glyf", "DSIG"}, 0x00010000, TFontDataType::fdtOpenTypeTT, " (TrueType)"},
      {{"glyf", "gvar", "fvar", "GSUB"}, 0x00010000, TFontDataType::fdtOpenTypeTTVar, " (TrueType)"},
      {{"CFF "}, 0x4F54544F, TFontDataType::fdtOpenTypeCFF, " (OpenType)"},
      {{"CFF ", "fvar"}, 0x4F54544F, TFontDataType::fdtOpenTypeCFFVar, " (OpenType)"},
      {{"CFF2", "fvar"}, 0x4F54544F, TFontDataType::fdtOpenTypeCFFVar, " (OpenType)"},
  };
  for (const Case& c : cases) {
    // The lambda is called on the spot to turn the tag list into a string, so a failure names its
    // case by its tags, such as "glyf,loca,GSUB".
    SCOPED_TRACE(QStringList([&] {
                   QStringList l;
                   for (const char* t : c.Tags) l << QString::fromLatin1(t);
                   return l;
                 }())
                     .join(QLatin1Char(','))
                     .toStdString());
    // Weight 700 goes with the style Regular on purpose: the weight must come from 'OS/2', and a
    // heavy weight must not stop the font from counting as regular.
    const TGeneralFontInfoItem info = InfoOf(qmtest::BuildSfnt(FaceTables(QStringLiteral("Quill Sans"), c.Tags, 700), c.Version));
    EXPECT_EQ(info.FVFontType(), c.Type);
    EXPECT_EQ(info.FullFontName(), QStringLiteral("Quill Sans"));
    EXPECT_EQ(info.FontFamilyName(), QStringLiteral("Quill Sans"));
    EXPECT_EQ(info.FontNameForRegistry(), QStringLiteral("Quill Sans") + QLatin1String(c.RegistrySuffix));
    EXPECT_EQ(info.Weight, 700);
    EXPECT_TRUE(info.IsRegular);
  }
}

TEST(LightFontInfo, NamesAreLookedUpUnderTheWindowsEncodingTheCmapOffers) {
  struct Case {
    std::initializer_list<std::pair<int, int>> Records;
    int Platform, Encoding;
  };
  // The platform 3 record with encoding 1 wins wherever it stands in the list, ahead of 0 and 10.
  // Without it the encoding offered is taken, and with no platform 3 record both values are -1.
  const Case cases[] = {
      {{{3, 0}, {3, 1}}, 3, 1},
      {{{3, 1}, {3, 10}}, 3, 1},
      {{{3, 10}}, 3, 10},
      {{{3, 0}}, 3, 0},
      {{{0, 3}, {1, 0}}, -1, -1},
      {{}, -1, -1},
  };
  for (const Case& c : cases) {
    std::vector<SfntTable> tables = FaceTables(QStringLiteral("Quill"), {"glyf"});
    tables.push_back({"cmap", CmapRecords(c.Records)});
    TOpenTypeLight light;
    TMemoryStream stream(qmtest::BuildSfnt(tables));
    light.ExtractFontInfoFromStream(stream);
    EXPECT_EQ(light.PrefPlatformID(), c.Platform);
    EXPECT_EQ(light.PrefPlatformSpecificEncodingID(), c.Encoding);
    // After the extraction the 'name' table is still held and the 'head' table is not. Code that
    // uses the light reader must not expect a 'head' object from it.
    EXPECT_EQ(light.FontTableHead(), nullptr);
    EXPECT_NE(light.FontTableName(), nullptr);
  }
}

TEST(LightFontInfo, RealFontsAndTheVariableFixtures) {
  struct Case {
    QString Path;
    TFontDataType Type;
    QString Full, Registry;
  };
  // Rows with empty names ask for some full name, without saying which; the others compare the
  // full name and the registry name exactly.
  const Case cases[] = {
      {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), TFontDataType::fdtOpenTypeTT,
       QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans (TrueType)")},
      {qmtest::FixturePath(QStringLiteral("cff/small.otf")), TFontDataType::fdtOpenTypeCFF, QString(), QString()},
      {qmtest::FixturePath(QStringLiteral("light/gvar.ttf")), TFontDataType::fdtOpenTypeTTVar, QString(), QString()},
      {qmtest::FixturePath(QStringLiteral("light/cff2.otf")), TFontDataType::fdtOpenTypeCFFVar,
       QStringLiteral("Quillmark CFF2 Regular"), QStringLiteral("Quillmark CFF2 Regular (OpenType)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    // A missing font passes over its own row; a skip here would also drop the fixtures that
    // follow.
    if (!QFileInfo::exists(c.Path)) continue;
    EXPECT_TRUE(TOpenTypeLight::IsValidOpenTypeFont(c.Path));
    // The call needs a variable for the member count. Only its refusal of a single font is
    // checked, not what it leaves there.
    uint32_t members = 7;
    EXPECT_FALSE(TTrueTypeCollection::IsValidTrueTypeCollection(c.Path, members));
    TOpenTypeLight light;
    light.ExtractFontInfoFromFile(c.Path);
    const TGeneralFontInfoItem& info = light.GeneralFontInfoItem();
    EXPECT_EQ(info.FVFontType(), c.Type);
    EXPECT_EQ(light.FontDataSize(), QFileInfo(c.Path).size());
    if (!c.Full.isEmpty()) {
      EXPECT_EQ(info.FullFontName(), c.Full);
      EXPECT_EQ(info.FontNameForRegistry(), c.Registry);
    } else {
      EXPECT_FALSE(info.FullFontName().isEmpty());
    }
    EXPECT_EQ(info.Weight, 400);
  }
}

TEST(LightFontInfo, DamagedDirectoriesRaiseInsteadOfReadingPastTheFile) {
  const QByteArray good = qmtest::BuildSfnt(FaceTables(QStringLiteral("Quill"), {"glyf"}));
  // Puts one extra table behind a set that reads without error on its own, so the error can be
  // traced to the added entry.
  auto withTable = [](SfntTable aExtra) {
    std::vector<SfntTable> tables = FaceTables(QStringLiteral("Quill"), {"glyf"});
    tables.push_back(std::move(aExtra));
    return qmtest::BuildSfnt(tables);
  };
  // Keeps 12 + 16 * 2 = 44 bytes: the header, which announces four tables, and two of the four
  // directory entries.
  QByteArray shortDirectory = good.left(12 + 16 * 2);
  QByteArray manyCmapRecords = CmapRecords({});
  // Bytes 2 and 3 are the record count. Both set to 0xFF announce 65535 records, while the table
  // ends right after them.
  manyCmapRecords[2] = char(0xFF);
  manyCmapRecords[3] = char(0xFF);
  struct Case {
    const char* Name;
    QByteArray Font;
    QString Message;  // empty: any error
  };
  // In the second case offset 0xFFFFFFF0 plus length 0x20 is 0x10 when cut to 32 bits, which lies
  // inside the file. A bounds check must add in a wider type to refuse it. The first case needs no
  // wrap: its length alone passes the end.
  const Case cases[] = {
      {"table past the end", withTable({"kern", QByteArray(8, '\0'), -1, 0x7FFFFFF0}),
       QStringLiteral("This is not a valid font file.")},
      {"offset plus length wraps", withTable({"kern", QByteArray(8, '\0'), 0xFFFFFFF0, 0x20}),
       QStringLiteral("This is not a valid font file.")},
      {"directory cut short", shortDirectory, QString()},
      {"65535 cmap records in 4 bytes", withTable({"cmap", manyCmapRecords}), QString()},
      {"name cut inside its header", withTable({"name", QByteArray(3, '\0')}), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The info read is dropped; the case is about whether an error comes and what it says.
    const QString error = WhatOf([&] { InfoOf(c.Font); });
    EXPECT_FALSE(error.isEmpty());
    if (!c.Message.isEmpty()) {
      EXPECT_EQ(error, c.Message);
    }
  }
}

// ---------------------------------------------------------------------------
// Collections

TEST(Collections, MembersTellTheirNamesTypesAndTheJoinedRegistryName) {
  // The two members differ in outline tables and weight, so values taken from the wrong member
  // would show.
  const QByteArray ttc = BuildCollection({FaceTables(QStringLiteral("Alpha"), {"glyf", "loca"}, 400),
                                          FaceTables(QStringLiteral("Beta"), {"CFF "}, 700)});
  const QString path = WriteOutputFile(QStringLiteral("alphabeta.ttc"), ttc);
  uint32_t numFonts = 0;
  ASSERT_TRUE(TTrueTypeCollection::IsValidTrueTypeCollection(path, numFonts));
  EXPECT_EQ(numFonts, 2u);
  // The two checks exclude each other: a file accepted as a collection is not also taken for a
  // single font.
  EXPECT_FALSE(TOpenTypeLight::IsValidOpenTypeFont(path));
  TTrueTypeCollection collection;
  collection.ExtractFontInfoFromFile(path);
  EXPECT_EQ(collection.FontDataSize(), ttc.size());
  ASSERT_EQ(collection.TheGeneralFontInfoList.Count(), 2);
  const TGeneralFontInfoItem* alpha = collection.TheGeneralFontInfoList.GetGeneralFontInfo(0);
  const TGeneralFontInfoItem* beta = collection.TheGeneralFontInfoList.GetGeneralFontInfo(1);
  EXPECT_EQ(alpha->FullFontName(), QStringLiteral("Alpha"));
  EXPECT_EQ(beta->FullFontName(), QStringLiteral("Beta"));
  // Each member has the collection type of its own outlines, even though both come from one file.
  EXPECT_EQ(alpha->FVFontType(), TFontDataType::fdtTrueTypeCollectionTT);
  EXPECT_EQ(beta->FVFontType(), TFontDataType::fdtTrueTypeCollectionCFF);
  EXPECT_EQ(alpha->Weight, 400);
  EXPECT_EQ(beta->Weight, 700);
  // Both members carry the same registry name: the full names in member order joined by " & ". The
  // suffix is "(TrueType)" for the whole file, also for the member with CFF outlines.
  EXPECT_EQ(alpha->FontNameForRegistry(), QStringLiteral("Alpha & Beta (TrueType)"));
  EXPECT_EQ(beta->FontNameForRegistry(), QStringLiteral("Alpha & Beta (TrueType)"));
}

TEST(Collections, SplitWritesTheSelectedMembersWithProgressAndTheirOwnTables) {
  // The members list different tables, so one copied from a neighbour or left out changes the set.
  // "zzzz" is outside the preferred order and makes the check on the remaining tables apply.
  const std::vector<std::vector<SfntTable>> members{FaceTables(QStringLiteral("Zero"), {"glyf", "loca", "zzzz"}),
                                                    FaceTables(QStringLiteral("One"), {"CFF "}),
                                                    FaceTables(QStringLiteral("Two"), {"CFF ", "GSUB", "DSIG"})};
  const QByteArray ttc = BuildCollection(members);
  const QString path = WriteOutputFile(QStringLiteral("three.ttc"), ttc);
  TTrueTypeCollection collection;
  collection.ExtractFontInfoFromFile(path);
  ASSERT_EQ(collection.TheGeneralFontInfoList.Count(), 3);
  // Members 0 and 2 are selected and 1 is not. The files must then be Font0 and Font2, numbered by
  // place in the collection and not by a running count.
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(2)->Selected = true;
  QStringList progress;
  collection.OnProgress = [&](TTrueTypeCollection* aSender, const QString& aText, int32_t aPercent) {
    EXPECT_EQ(aSender, &collection);
    progress << QStringLiteral("%1 %2").arg(aPercent).arg(aText);
  };
  const QString folder = qmtest::OutputPath(QStringLiteral("split3"));
  // The folder's whole listing is compared below, so files left from an earlier run have to go
  // first.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  collection.SaveExtractedTrueTypeFontsToFileFromFile(path, folder, QStringLiteral("Font"));
  // The percentages are 1, 2, 4 and 5 sixths of 100, cut to whole numbers. Two selected members
  // out of ten give the same figures in the Noto test, so they depend on how many are selected and
  // not on how many there are. The extension is .ttf for the CFF member too.
  EXPECT_EQ(progress, QStringList({QStringLiteral("16 Extract font Zero"), QStringLiteral("33 Saving font file Font0.ttf"),
                                   QStringLiteral("66 Extract font Two"), QStringLiteral("83 Saving font file Font2.ttf")}));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Font0.ttf"), QStringLiteral("Font2.ttf")}));
  for (int member : {0, 2}) {
    SCOPED_TRACE(member);
    const QByteArray font = ReadFile(folder + QStringLiteral("/Font%1.ttf").arg(member));
    ExpectWellFormedFont(font);
    std::map<QByteArray, QByteArray> written;
    for (const SfntTable& t : qmtest::ReadSfntTables(font)) written[t.Tag] = t.Data;
    // Equal counts show that no table was added; the loop below shows that none is missing or
    // changed.
    ASSERT_EQ(written.size(), members[size_t(member)].size());
    for (const SfntTable& t : members[size_t(member)]) {
      SCOPED_TRACE(t.Tag.toStdString());
      QByteArray expected = t.Data;
      // A tag that is missing from the written font gives an empty array here, which then differs
      // from the expected data.
      QByteArray actual = written[t.Tag.leftJustified(4, ' ')];
      // Bytes 8 to 11 of 'head' are the adjustment computed for the new file, so they rightly
      // differ from the member's. Both sides are blanked there, and the rest must be equal.
      if (t.Tag == "head") {
        expected.replace(8, 4, QByteArray(4, '\0'));
        actual.replace(8, 4, QByteArray(4, '\0'));
      }
      EXPECT_EQ(actual, expected);
    }
  }
}

TEST(Collections, DamagedHeadersAreRefusedOrRaiseWithTheirPlace) {
  const std::vector<std::vector<SfntTable>> one{FaceTables(QStringLiteral("One"), {"glyf"})};
  // The header claims 4294967295 fonts while the file has one offset. A reader has to compare the
  // count with the file size before it reserves or reads anything by it.
  QByteArray hugeCount = BuildCollection(one, 0x00010000, 0xFFFFFFFF);
  QByteArray offsetPastEnd = BuildCollection(one);
  // Bytes 12 to 15 are the first member's offset; 0x7F000000 is the 2130706432 in the expected
  // message.
  offsetPastEnd.replace(12, 4, qmtest::Bytes({0x7F, 0, 0, 0}));
  QByteArray offsetAtEnd = BuildCollection(one);
  {
    TMemoryStream out;
    // This offset is inside the file, but just 8 bytes are left there and a font header takes 12.
    // Checking the offset alone against the size would let it through.
    WriteUInt32BE(out, uint32_t(offsetAtEnd.size() - 8));
    offsetAtEnd.replace(12, 4, out.Bytes());
  }
  std::vector<std::vector<SfntTable>> tablePastEnd = one;
  // The length of 0x100000 bytes is far past the end, while the collection header and the member's
  // own header stay intact.
  tablePastEnd[0].push_back({"kern", QByteArray(4, '\0'), -1, 0x100000});
  std::vector<std::vector<SfntTable>> twice = one;
  twice[0].push_back({"name", FamilyNameTable(QStringLiteral("Again"), QStringLiteral("Regular"), QStringLiteral("Again"))});
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool Valid;         // IsValidTrueTypeCollection
    QString InfoError;  // of ExtractFontInfoFromStream; empty: none
    int Members;        // listed when there is no error
  };
  // Valid and InfoError are separate answers. A wrong table inside a member leaves the collection
  // valid and raises on extraction; version 3.0 is not valid, yet extraction ends without an error
  // and lists nothing.
  const Case cases[] = {
      {"numFonts 0xFFFFFFFF", hugeCount, false,
       QStringLiteral("The collection lists 4294967295 fonts, but its %1 bytes hold at most %2 offsets")
           .arg(hugeCount.size())
           .arg((hugeCount.size() - 12) / 4),
       0},
      {"member offset past the end", offsetPastEnd, false,
       QStringLiteral("Font 0 of the collection starts at 2130706432, past the end of the file (%1 bytes)")
           .arg(offsetPastEnd.size()),
       0},
      {"member header past the end", offsetAtEnd, false,
       QStringLiteral("Font 0 of the collection starts at %1, past the end of the file (%2 bytes)")
           .arg(offsetAtEnd.size() - 8)
           .arg(offsetAtEnd.size()),
       0},
      {"version 3.0", BuildCollection(one, 0x00030000), false, QString(), 0},
      {"version 2.0", BuildCollection(one, 0x00020000), true, QString(), 1},
      {"no member", BuildCollection({}, 0x00010000) + QByteArray(200, '\0'), true, QString(), 0},
      {"member table past the end", BuildCollection(tablePastEnd), true, QStringLiteral("This is not a valid font file."),
       0},
      {"a member lists a table twice", BuildCollection(twice), true, QStringLiteral("Table name already exists!"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = c.Bytes;
    // Brings short cases to 200 bytes, so the file size does not decide. The messages above quote
    // the size before this padding, so a case whose message holds a size must reach 200 bytes by
    // itself.
    if (bytes.size() < 200) bytes.append(QByteArray(200 - bytes.size(), '\0'));
    const QString path = WriteOutputFile(QStringLiteral("damaged.ttc"), bytes);
    uint32_t numFonts = 0;
    EXPECT_EQ(TTrueTypeCollection::IsValidTrueTypeCollection(path, numFonts), c.Valid);
    TTrueTypeCollection collection;
    TMemoryStream stream(bytes);
    // An empty InfoError matches the empty string WhatOf answers when nothing is thrown, so this
    // line also checks that the good cases raise no error.
    EXPECT_EQ(WhatOf([&] { collection.ExtractFontInfoFromStream(stream); }), c.InfoError);
    if (c.InfoError.isEmpty()) {
      EXPECT_EQ(collection.TheGeneralFontInfoList.Count(), c.Members);
    }
  }
}

TEST(Collections, SplitRefusesPrefixesThatLeaveTheFolderAndMembersThatDoNotRead) {
  std::vector<std::vector<SfntTable>> members{FaceTables(QStringLiteral("Zero"), {"glyf"}),
                                              FaceTables(QStringLiteral("One"), {"glyf"})};
  const QByteArray good = BuildCollection(members);
  const QString folder = qmtest::OutputPath(QStringLiteral("splitrefused"));
  QDir(folder).removeRecursively();
  // The split writes into "inner", and the folder above it is watched as well: a prefix of
  // "../Font" would put its file there.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
  // A backslash is refused although it is no separator on Linux, and "x..y" is refused although it
  // leaves no folder, because any ".." in the prefix counts.
  for (const QString& prefix : {QStringLiteral("../Font"), QStringLiteral("inner/Font"), QStringLiteral("a\\b"),
                                QStringLiteral(".."), QStringLiteral("x..y")}) {
    SCOPED_TRACE(prefix.toStdString());
    TTrueTypeCollection collection;
    TMemoryStream stream(good);
    collection.ExtractFontInfoFromStream(stream);
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(1)->Selected = true;
    const QString error =
        WhatOf([&] { collection.SaveExtractedTrueTypeFontsToFileFromStream(stream, folder + QStringLiteral("/inner"), prefix); });
    EXPECT_EQ(error, QStringLiteral("The file name prefix \"%1\" may not hold a path separator or \"..\"").arg(prefix));
  }
  // Both folders must be empty, so the prefix has to be refused before any file is created.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(folder + QStringLiteral("/inner")).entryList(QDir::Files).isEmpty());

  // A member whose 'head' is cut short raises its reader's error and leaves no file.
  members[1][0].Data.truncate(20);
  const QByteArray damaged = BuildCollection(members);
  TTrueTypeCollection collection;
  TMemoryStream stream(damaged);
  // This call is outside WhatOf, so listing the members has to succeed with the short 'head'; the
  // error is expected from the split below.
  collection.ExtractFontInfoFromStream(stream);
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(1)->Selected = true;
  EXPECT_FALSE(WhatOf([&] { collection.SaveExtractedTrueTypeFontsToFileFromStream(stream, folder, QStringLiteral("F")); })
                   .isEmpty());
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

// The ten members of Noto Sans CJK; members 0 and 9 split into fonts that
// ots-sanitize accepts and whose tables equal fontTools' own extraction.
TEST(Collections, NotoSansCJKNamesItsMembersAndSplitsAsFontToolsExtracts) {
  if (!QFileInfo::exists(kNotoCJK)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  uint32_t numFonts = 0;
  ASSERT_TRUE(TTrueTypeCollection::IsValidTrueTypeCollection(kNotoCJK, numFonts));
  EXPECT_EQ(numFonts, 10u);
  TTrueTypeCollection collection;
  collection.ExtractFontInfoFromFile(kNotoCJK);
  QStringList names;
  for (int i = 0; i < collection.TheGeneralFontInfoList.Count(); ++i) {
    const TGeneralFontInfoItem* item = collection.TheGeneralFontInfoList.GetGeneralFontInfo(i);
    names << item->FullFontName();
    EXPECT_EQ(item->FVFontType(), TFontDataType::fdtTrueTypeCollectionCFF);
    EXPECT_EQ(item->Weight, 400);
  }
  QStringList expected;
  // The five proportional faces come first and the five monospaced ones after them, in the same
  // region order. Index 3 is therefore "Noto Sans CJK TC" and index 9 "Noto Sans Mono CJK HK".
  for (const char* region : {"JP", "KR", "SC", "TC", "HK"}) expected << QStringLiteral("Noto Sans CJK %1").arg(QLatin1String(region));
  for (const char* region : {"JP", "KR", "SC", "TC", "HK"})
    expected << QStringLiteral("Noto Sans Mono CJK %1").arg(QLatin1String(region));
  EXPECT_EQ(names, expected);
  // Any member would do, since the joined name covers all ten. The suffix is "(TrueType)" although
  // every member has CFF outlines.
  EXPECT_EQ(collection.TheGeneralFontInfoList.GetGeneralFontInfo(3)->FontNameForRegistry(),
            expected.join(QStringLiteral(" & ")) + QStringLiteral(" (TrueType)"));

  collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
  collection.TheGeneralFontInfoList.GetGeneralFontInfo(9)->Selected = true;
  std::vector<int32_t> percentages;
  collection.OnProgress = [&](TTrueTypeCollection*, const QString&, int32_t aPercent) { percentages.push_back(aPercent); };
  const QString folder = qmtest::OutputPath(QStringLiteral("notocjk"));
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  collection.SaveExtractedTrueTypeFontsToFileFromFile(kNotoCJK, folder, QStringLiteral("Font"));
  EXPECT_EQ(percentages, std::vector<int32_t>({16, 33, 66, 83}));
  // The listing is compared before ots-sanitize runs, because that tool writes its own
  // sanitized.ttf into the same folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Font0.ttf"), QStringLiteral("Font9.ttf")}));
  for (int member : {0, 9}) {
    SCOPED_TRACE(member);
    const QString path = folder + QStringLiteral("/Font%1.ttf").arg(member);
    const QByteArray font = ReadFile(path);
    ExpectWellFormedFont(font);
    // Each outside tool is used if it is installed. Without it the test still runs with the checks
    // on names, files and font structure.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) {
      QProcess ots;
      ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {path, folder + QStringLiteral("/sanitized.ttf")});
      ASSERT_TRUE(ots.waitForFinished(120000));
      EXPECT_EQ(ots.exitCode(), 0) << ots.readAllStandardError().toStdString();
    }
    if (QFileInfo::exists(kPython)) {
      QProcess oracle;
      // The script gets the collection, the member number and the font written here, and prints
      // one line per comparison.
      oracle.start(kPython, {qmtest::FixturePath(QStringLiteral("light/collection_oracle.py")), QStringLiteral("compare"),
                             kNotoCJK, QString::number(member), path});
      ASSERT_TRUE(oracle.waitForFinished(120000));
      ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
      const QStringList lines = QString::fromUtf8(oracle.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      // With no output the loop below would check nothing and pass, so a minimum number of lines
      // is asked for.
      EXPECT_GE(lines.size(), 10);
      for (const QString& line : lines) EXPECT_TRUE(line.endsWith(QStringLiteral(" same"))) << line.toStdString();
    }
  }
}

// ---------------------------------------------------------------------------
// Installed fonts

namespace {

// Installs a list of files as the system's fonts for the life of the object.
class InjectedFonts {
 public:
  explicit InjectedFonts(const QStringList& aFiles) { Set(aFiles); }
  // Takes the injected list away even when a failed ASSERT leaves the test early. Otherwise later
  // tests would see these files in place of the system's fonts.
  ~InjectedFonts() { SetInstalledFontSource(nullptr); }
  // Can be called again during the object's life, which is how a test installs or removes files
  // between two updates.
  void Set(const QStringList& aFiles) { SetInstalledFontSource(CreateFileListSource(aFiles)); }
};

// Runs one enumeration to its end; answers how often OnUpdated was called.
int RunUpdate(TInstalledFonts& aList) {
  int updated = 0;
  aList.OnUpdated = [&](TInstalledFonts* aSender) {
    EXPECT_EQ(aSender, &aList);
    ++updated;
  };
  aList.Update();
  // The list must still be updating when Update returns: the run ends later, and its result may
  // not be read before OnUpdated has come.
  EXPECT_TRUE(aList.Updating());
  // Waits up to 30 seconds for the first call. Since the waiting stops there, a second call that
  // came later would not be counted.
  EXPECT_TRUE(qmtest::WaitUntil([&] { return updated > 0; }, 30000));
  // The handler refers to the local counter. Left in place, it would write to a variable that no
  // longer exists at the next update.
  aList.OnUpdated = nullptr;
  return updated;
}

QStringList Entries(const TInstalledFonts& aList) {
  QStringList entries;
  for (int i = 0; i < aList.Count(); ++i) {
    const TFontItem* item = aList.Items(i);
    // One line per entry: file name without folder, index in the collection, family, type and
    // weight. "Three.ttc 1 Ink B OpenType Collection CFF 500" is the second member of Three.ttc.
    entries << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QFileInfo(item->FileName).fileName())
                   .arg(item->CollectionIndex)
                   .arg(item->FontFamilyName, item->FontTypeToString())
                   .arg(item->Weight);
  }
  return entries;
}

}  // namespace

TEST(InstalledFonts, InjectedFilesGiveOneEntryPerFaceAndFollowTheFilesFromRunToRun) {
  const QString folder = qmtest::OutputPath(QStringLiteral("installed"));
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString ttf = WriteOutputFile(QStringLiteral("installed/Quill.ttf"),
                                qmtest::BuildSfnt(FaceTables(QStringLiteral("Quill"), {"glyf", "GSUB"}, 400)));
  const QString ttc = WriteOutputFile(
      QStringLiteral("installed/Three.ttc"),
      BuildCollection({FaceTables(QStringLiteral("Ink A"), {"glyf"}, 300), FaceTables(QStringLiteral("Ink B"), {"CFF "}, 500),
                       FaceTables(QStringLiteral("Ink C"), {"glyf"}, 700)}));
  const QString text = WriteOutputFile(QStringLiteral("installed/readme.txt"), QByteArray(400, 'x'));
  // A listed file that is a font by its name but not by its bytes, and one that is gone.
  const QString fake = WriteOutputFile(QStringLiteral("installed/Fake.ttf"), QByteArray(400, '\0'));
  // Five files are listed, and two of them give entries. The text file, the file of zeros and the
  // missing one must neither appear nor stop the run.
  InjectedFonts fonts({ttf, ttc, text, fake, folder + QStringLiteral("/Gone.ttf")});

  TInstalledFonts list;
  int progress = 0;
  list.OnProgress = [&](TInstalledFonts*) { ++progress; };
  EXPECT_EQ(RunUpdate(list), 1);
  EXPECT_FALSE(list.Updating());
  EXPECT_GE(progress, 2);  // the file list, then at least one batch
  EXPECT_EQ(list.NumberOfFilesFound(), 5);
  // Files that give no entry count as processed too, so the two figures meet at the end of a run.
  EXPECT_EQ(list.NumberOfFilesProcessed(), 5);
  // A single font has collection index -1, and members count from 0. That keeps the faces of one
  // file apart, as they share a file name.
  EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Quill.ttf -1 Quill OpenType TT 400"),
                                        QStringLiteral("Three.ttc 0 Ink A OpenType Collection TT 300"),
                                        QStringLiteral("Three.ttc 1 Ink B OpenType Collection CFF 500"),
                                        QStringLiteral("Three.ttc 2 Ink C OpenType Collection TT 700")}));
  EXPECT_EQ(list.Items(0)->FileSize, QFileInfo(ttf).size());
  // Entries hold the canonical path, so a path with links or ".." in it will not compare equal to
  // the stored one.
  EXPECT_EQ(list.Items(0)->FileName, QFileInfo(ttf).canonicalFilePath());
  // An index outside the list answers null at both ends: -1 and Count() itself.
  EXPECT_EQ(list.GetSafeItem(-1), nullptr);
  EXPECT_EQ(list.GetSafeItem(list.Count()), nullptr);
  EXPECT_EQ(list.GetSafeItem(3), list.Items(3));

  // The collection is uninstalled; the font keeps its entry in place.
  TFontItem* quill = list.Items(0);
  // Set here so that the next run can show that it clears the mark on an entry it keeps.
  quill->Selected = true;
  fonts.Set({ttf, text});
  RunUpdate(list);
  EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Quill.ttf -1 Quill OpenType TT 400")}));
  // The same object, not an equal one: pointers to entries stay good across an update as long as
  // the face is still there.
  EXPECT_EQ(list.Items(0), quill);
  EXPECT_FALSE(quill->Selected);

  // A changed style updates the entry in place; a changed family is another face.
  std::vector<SfntTable> restyled = FaceTables(QStringLiteral("Quill"), {"glyf", "GSUB"}, 400);
  // Index 1 is the 'name' table in the order FaceTables gives. The family stays "Quill" while
  // style and full name change, so the entry must be recognized as the same face.
  restyled[1].Data = FamilyNameTable(QStringLiteral("Quill"), QStringLiteral("Book"), QStringLiteral("Quill Book"));
  WriteOutputFile(QStringLiteral("installed/Quill.ttf"), qmtest::BuildSfnt(restyled));
  RunUpdate(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), quill);
  EXPECT_EQ(quill->Style, QStringLiteral("Book"));
  // From here on the list is read afresh through Entries. The old pointer is not used again, since
  // the entry it pointed to counts as another face.
  WriteOutputFile(QStringLiteral("installed/Quill.ttf"),
            qmtest::BuildSfnt(FaceTables(QStringLiteral("Quill Two"), {"glyf", "GSUB"}, 400)));
  RunUpdate(list);
  EXPECT_EQ(Entries(list), QStringList({QStringLiteral("Quill.ttf -1 Quill Two OpenType TT 400")}));
}

TEST(InstalledFonts, AFontWhoseNamesDoNotReadIsListedAsUnknownType) {
  std::vector<SfntTable> tables = FaceTables(QStringLiteral("Broken"), {"glyf"});
  // The claimed length is far past the end of the file, so extracting the font info raises. The
  // rest of the font is in order.
  tables.push_back({"kern", QByteArray(8, '\0'), -1, 0x7FFFFF00});
  const QString path = WriteOutputFile(QStringLiteral("broken.ttf"), qmtest::BuildSfnt(tables));
  TRegistryFontFileItem file(path);
  file.ProcessFiles();
  // The failed extraction ends in an entry of error type instead of an exception or an empty list,
  // so the file stays visible to the user.
  ASSERT_EQ(file.Count(), 1);
  EXPECT_EQ(file.Items(0)->FVFontType, TFontDataType::fdtError);
  EXPECT_EQ(file.Items(0)->FontTypeToString(), QStringLiteral("Unknown type"));
  EXPECT_EQ(file.Items(0)->CollectionIndex, -1);
}

TEST(InstalledFonts, RegistryCheckComparesCanonicalPathsCaseSensitively) {
  const QString folder = qmtest::OutputPath(QStringLiteral("registry"));
  // The "sub" folder has to exist, because a path such as "sub/../Quill.ttf" resolves to a
  // canonical one only through real folders.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
  const QString font =
      WriteOutputFile(QStringLiteral("registry/Quill.ttf"), qmtest::BuildSfnt(FaceTables(QStringLiteral("Quill"), {"glyf"})));
  const QString link = folder + QStringLiteral("/Link.ttf");
  // Creating a link fails when the name is taken, so one left from an earlier run is removed
  // first. Nothing to remove is fine, and the result is not checked.
  QFile::remove(link);
  ASSERT_TRUE(QFile::link(font, link));
  // The same file is listed twice, each time by a roundabout path. One entry in the count below
  // shows that paths are made canonical and repeats dropped.
  InjectedFonts fonts({folder + QStringLiteral("/sub/../Quill.ttf"), folder + QStringLiteral("/sub/../Quill.ttf")});
  TActiveFontFiles files;
  files.ReadAll();
  EXPECT_EQ(files.Count(), 1);
  EXPECT_TRUE(TInstalledFonts::InFontsRegistry(font));
  // The link is not in the list itself; it is found because it resolves to the listed file.
  EXPECT_TRUE(TInstalledFonts::InFontsRegistry(link));
  EXPECT_TRUE(TInstalledFonts::InFontsRegistry(folder + QStringLiteral("/./Quill.ttf")));
  // Differs from the listed name in one capital, which makes it another file on a case-sensitive
  // file system.
  EXPECT_FALSE(TInstalledFonts::InFontsRegistry(folder + QStringLiteral("/quill.ttf")));
  EXPECT_FALSE(TInstalledFonts::InFontsRegistry(folder + QStringLiteral("/Other.ttf")));
}

TEST(InstalledFonts, FontconfigListsTheInstalledDejaVuSans) {
  const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // Null brings back the system's own source, so the test does not depend on what ran before it.
  SetInstalledFontSource(nullptr);
  EXPECT_TRUE(TInstalledFonts::InFontsRegistry(dejavu));
  // The same file name in another folder is not found: the whole path decides, not the name.
  EXPECT_FALSE(TInstalledFonts::InFontsRegistry(qmtest::OutputPath(QStringLiteral("DejaVuSans.ttf"))));
}
