// OS/2, gasp and meta: versions, round trips and what they hand to the font.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/generalfontinfo.h"
#include "tablebytes.h"
#include "tables/importtestsupport.h"
#include "tables/tablegasp.h"
#include "tables/tablemeta.h"
#include "tables/tableos_2.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.instances.h"

using namespace qm;

namespace {

using qmtest::Written;
using qmtest::Read;

// Fills the same fields whatever the version, so the writer decides which of them reach the bytes.
// A field the version lacks is dropped there, and the reader has to supply a default for it.
QByteArray OS2Bytes(int aVersion, int aWeight) {
  TTableOS_2 source;
  source.Version = uint16_t(aVersion);
  source.usWeightClass = uint16_t(aWeight);
  source.sxHeight = 480;
  source.usLowerPointSize = 120;
  source.usUpperPointSize = 480;
  return Written(source);
}

}  // namespace

TEST(TableOS2, VersionsReadTheirFieldsAndWriteAtLeastVersionFour) {
  struct Case {
    int Version;
    int Size;
    int WrittenSize;
    int XHeight;
    int Lower, Upper;
  };
  // Sizes grow with the fields each version adds: 78 bytes for version 0, 8 more for the two code
  // page ranges (86), 10 more for five 16-bit fields including sxHeight (96), and 4 more for the
  // optical sizes (100). Below version 5 the point sizes fall back to 0 and 0xFFFF, the widest
  // range.
  const Case cases[] = {{0, 78, 96, 0, 0, 0xFFFF}, {1, 86, 96, 0, 0, 0xFFFF}, {2, 96, 96, 480, 0, 0xFFFF},
                        {4, 96, 96, 480, 0, 0xFFFF}, {5, 100, 100, 480, 120, 480}};
  for (const Case& c : cases) {
    const QByteArray bytes = OS2Bytes(c.Version, 700);
    EXPECT_EQ(bytes.size(), c.Size) << c.Version;
    TTableOS_2 os2;
    Read(os2, bytes);
    // Reading raises an older version to 4, which is why a 78-byte table is written back as 96
    // bytes; version 5 stays as it is.
    EXPECT_EQ(os2.Version, std::max(c.Version, 4));
    EXPECT_EQ(os2.sxHeight, c.XHeight) << c.Version;
    EXPECT_EQ(os2.ulCodePageRange1, c.Version >= 1 ? 1u : 0u);
    EXPECT_EQ(os2.usLowerPointSize, c.Lower);
    EXPECT_EQ(os2.usUpperPointSize, c.Upper);
    EXPECT_EQ(Written(os2).size(), c.WrittenSize) << c.Version;
  }
  // Both weights lie outside 1 to 1000 and are replaced by 400, not clamped to the nearer end.
  for (int weight : {0, 1200}) {
    TTableOS_2 os2;
    Read(os2, OS2Bytes(4, weight));
    EXPECT_EQ(os2.usWeightClass, 400) << weight;
  }
  // The cut at 90 of 96 bytes falls inside the version 2 fields. A table too short for its
  // declared version throws instead of being completed with defaults.
  TTableOS_2 cut;
  EXPECT_THROW(Read(cut, OS2Bytes(4, 400).left(90)), EReadError);
}

TEST(TableOS2, ImportsAndExportsTheFontsValues) {
  TTableOS_2 os2;
  os2.usWinDescent = 500;
  // Bit 7 (0x80) selects the typographic metrics and bit 0 (0x01) marks italic. The import sets
  // the global flag from bit 7 and still keeps the whole value, 0x81, in the instance.
  os2.fsSelection = 0x80 | 0x01;
  os2.achVendID = "QMRK";
  // Bit 31 is the symbol character set, which makes IsSymbol true below.
  os2.ulCodePageRange1 = 0x80000001u;
  TGlobalMetrics global;
  TVariationMetricsPrimary metrics(nullptr);
  TVarInstance instance;
  os2.GlobalMetricsImport(global);
  os2.VariationMetricsImport(metrics);
  os2.VarInstanceImport(instance);
  EXPECT_TRUE(global.fUseTypoMetrics);
  EXPECT_EQ(TagToString(global.fVendID), QStringLiteral("QMRK"));
  // The table stores the descent as a positive distance and the metrics as a negative coordinate,
  // so the sign flips on import and again on export.
  EXPECT_EQ(metrics.WinDescent, -500);
  EXPECT_EQ(metrics.TypoAscender, 1491);
  EXPECT_EQ(instance.Selection, 0x81);
  TGeneralFontInfoItem item;
  os2.AddGeneralFontInfo(item);
  EXPECT_TRUE(item.IsSymbol);
  EXPECT_EQ(item.Italic, 1);
  EXPECT_FALSE(item.IsRegular);

  TCalculatedProperties calc;
  calc.FirstCharacter = 0x20;
  calc.LastCharacter = 0x1F600;
  calc.BreakChar = 0x20;
  // The global flag decides bit 7 on export: the instance still holds 0x81, yet fsSelection comes
  // out as 0x01.
  global.fUseTypoMetrics = false;
  TTableOS_2 out;
  out.ExportData(global, metrics, instance, calc, true);
  EXPECT_EQ(out.Version, 1);
  EXPECT_EQ(Written(out).size(), 86);
  EXPECT_EQ(out.usWinDescent, 500);
  EXPECT_EQ(out.fsSelection, 0x01);
  // 0x1F600 does not fit 16 bits and is capped at 0xFFFF; plain truncation would give 0xF600.
  EXPECT_EQ(out.usLastCharIndex, 0xFFFF);
  TTableOS_2 back;
  Read(back, Written(out));
  TVariationMetricsPrimary again(nullptr);
  back.VariationMetricsImport(again);
  EXPECT_EQ(again.WinDescent, -500);
  // With the last argument false the same object grows from 86 to 96 bytes, so the version 1 set
  // by the earlier export does not stick.
  out.ExportData(global, metrics, instance, calc, false);
  EXPECT_EQ(Written(out).size(), 96);
}

TEST(TableGasp, RangesStaySortedAndTheVersionFollowsTheFlags) {
  TTableGasp gasp;
  TMemoryStream in;
  // Version 0, three ranges, then pairs of size and behaviour deliberately out of order: 65535, 8,
  // 16.
  for (int v : {0, 3, 65535, 10, 8, 2, 16, 3}) WriteUInt16BE(in, uint16_t(v));
  Read(gasp, in.Bytes());
  ASSERT_EQ(gasp.Count(), 3);
  EXPECT_EQ(gasp.Get(0).RangeMaxPPEM, 8);
  EXPECT_EQ(gasp.Get(2).RangeMaxPPEM, 65535);
  // Behaviour 10 needs version 1.
  const QByteArray out = Written(gasp);
  EXPECT_EQ(qmtest::Hex(out), qmtest::Hex(qmtest::Bytes({0, 1, 0, 3, 0, 8, 0, 2, 0, 16, 0, 3, 0xFF, 0xFF, 0, 10})));
  TTableGasp v2;
  qmtest::CollectedWarnings warnings;
  // The range itself is well formed, but version 2 is unknown, so the table is left empty without
  // a warning.
  Read(v2, qmtest::Bytes({0, 2, 0, 1, 0, 8, 0, 2}));
  EXPECT_EQ(v2.Count(), 0);
  EXPECT_TRUE(warnings.List().isEmpty());
  // A count of 65535 ranges needs 262140 bytes and only two follow, so the read throws.
  TTableGasp huge;
  EXPECT_THROW(Read(huge, qmtest::Bytes({0, 1, 0xFF, 0xFF, 0, 8})), EReadError);
}

TEST(TableGasp, OnlyTheFirstTenRangesMeetTheMasterMetrics) {
  TTableGasp gasp;
  // Sizes run from 10 to 110, one range more than the ten the metrics exchange.
  for (int i = 0; i < 11; ++i) gasp.AddRange(10 * (i + 1), 2);
  TVariationMetricsPrimary metrics(nullptr);
  gasp.VariationMetricsImport(metrics);
  EXPECT_EQ(metrics.GetGasp(9), 100);
  // Export writes 1000 to 1009 over the first ten sizes only; the eleventh range keeps its 110.
  for (int i = 0; i < 10; ++i) metrics.SetGasp(i, 1000 + i);
  gasp.MetricsExport(metrics);
  EXPECT_EQ(gasp.Get(9).RangeMaxPPEM, 1009);
  EXPECT_EQ(gasp.Get(10).RangeMaxPPEM, 110);
  gasp.SetSingleGrayRange();
  EXPECT_EQ(qmtest::Hex(Written(gasp)), qmtest::Hex(qmtest::Bytes({0, 1, 0, 1, 0xFF, 0xFF, 0, 10})));
}

// An opened font hands its ranges, sorted, to the document and their sizes
// to the default master.
TEST(TableGasp, AnOpenedFontKeepsItsRanges) {
  // The first two words are the version and the range count. The second case lists 65535 first, so
  // the expected order can only come from sorting.
  const struct {
    std::vector<int> Table;  // the gasp table's words; empty: no table
    std::vector<std::pair<int, int>> Ranges;
  } cases[] = {
      {{0, 2, 8, 2, 65535, 3}, {{8, 2}, {65535, 3}}},
      {{1, 3, 65535, 15, 8, 10, 17, 5}, {{8, 10}, {17, 5}, {65535, 15}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ranges.size());
    std::vector<qmtest::SfntTable> tables = qmtest::MiniFontTables({{QStringLiteral(".notdef"), 500, {}, {}}});
    if (!c.Table.empty()) {
      TMemoryStream words;
      for (int v : c.Table) WriteUInt16BE(words, uint16_t(v));
      tables.push_back({"gasp", words.Bytes()});
    }
    TMemoryStream stream(qmtest::BuildSfnt(tables));
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromStream(stream);
    std::vector<std::pair<int, int>> ranges;
    for (int32_t i = 0; i < font.GaspRanges().Count(); ++i)
      ranges.push_back({font.GaspRanges().Get(i)->RangeMaxPPEM, font.GaspRanges().Get(i)->RangeGaspBehavior});
    EXPECT_EQ(ranges, c.Ranges);
    // The default master must exist even when there is no gasp table, and the loop below
    // dereferences it.
    ASSERT_TRUE(font.FontMasters().DefaultMaster());
    // Sizes are stored by sorted position: in the second case 17 is listed last but belongs at
    // index 1.
    for (size_t i = 0; i < c.Ranges.size(); ++i)
      EXPECT_EQ(font.FontMasters().DefaultMaster()->Metrics().GetGasp(int(i)), c.Ranges[i].first);
  }
}

TEST(TableMeta, LanguageMapsRoundTripAndLongMapsAreSkipped) {
  TTableMeta meta;
  EXPECT_TRUE(meta.IsEmpty());
  meta.fDataSlng = QStringLiteral("Latn, Cyrl");
  const QByteArray only = Written(meta);
  TMemoryStream s(only);
  // A 16-byte header precedes the map records, and a record's data offset follows its 4-byte tag.
  // One 12-byte record puts the data at 16 + 12 = 28, which shows that the empty fDataDlng gets no
  // record.
  s.SetPosition(16 + 4);
  EXPECT_EQ(ReadUInt32BE(s), 28u);
  meta.fDataDlng = QStringLiteral("Grek \u00E9");
  TTableMeta back;
  Read(back, Written(meta));
  EXPECT_EQ(back.fDataDlng, meta.fDataDlng);
  EXPECT_EQ(back.fDataSlng, meta.fDataSlng);
  TGlobalMetrics global;
  back.GlobalMetricsImport(global);
  EXPECT_EQ(global.fDataSlng, QStringLiteral("Latn, Cyrl"));

  // 10000 is the longest map the reader accepts. One character more still gets written, but
  // reading skips it and leaves the string empty without throwing.
  for (int length : {10000, 10001}) {
    TTableMeta big;
    big.fDataDlng = QString(length, QLatin1Char('a'));
    TTableMeta read;
    Read(read, Written(big));
    EXPECT_EQ(read.fDataDlng.size(), length == 10000 ? 10000 : 0) << length;
  }
  // A map count that cannot fit, and a map beyond the table.
  TTableMeta bad;
  EXPECT_THROW(Read(bad, qmtest::Bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})), EReadError);
  QByteArray far = Written(meta);
  // Bytes 20 to 23 hold the data offset of the first record, here the fDataDlng map. Moving it to
  // 65536 loses that map alone, with a warning, while fDataSlng is still read.
  far.replace(20, 4, qmtest::Bytes({0, 1, 0, 0}));
  qmtest::CollectedWarnings warnings;
  Read(bad, far);
  EXPECT_TRUE(bad.fDataDlng.isEmpty());
  EXPECT_EQ(bad.fDataSlng, meta.fDataSlng);
  EXPECT_TRUE(warnings.Contains("beyond the table"));
}
