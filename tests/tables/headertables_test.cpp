// head, hhea, maxp, loca, hmtx, vhea, vmtx and post: their byte layouts,
// round trips and export operations.
#include <gtest/gtest.h>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/unitwarningcollector.h"
#include "tablebytes.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablepost.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "variations/variations.instances.h"
#include "variations/fontvariationmetrics.h"

using namespace qm;
using qmtest::Bytes;

namespace {

using qmtest::Written;
using qmtest::Read;
using qmtest::BE16;

// Collects the warnings of one test.
class Warnings {
 public:
  Warnings() {
    // The listener is shared by the whole program and keeps a pointer to this object, so one
    // collector at a time can be active.
    TWarningCollector::SetListener([this](const QString& aText) { fList << aText; });
  }
  // Without this the collector would go on calling into a destroyed object during later tests.
  ~Warnings() { TWarningCollector::SetListener({}); }
  const QStringList& List() const { return fList; }

 private:
  QStringList fList;
};

}  // namespace

// Reading keeps odd values as they are, while writing puts the fixed ones right. The expected
// bytes are therefore the input with four fields replaced, and everything else, including the
// checksum adjustment, has to come back unchanged.
TEST(TableHead, RoundTripRestoresTheFixedFields) {
  TTableHead head;
  TMemoryStream raw;
  WriteUInt32BE(raw, 0x00020000);  // version
  WriteUInt32BE(raw, 0x00018000);  // revision 1.5
  WriteUInt32BE(raw, 0x12345678);  // checksum adjustment
  WriteUInt32BE(raw, 0xDEADBEEF);  // wrong magic
  WriteUInt16BE(raw, 0x000B);      // flags
  WriteUInt16BE(raw, 1000);        // units per em
  WriteInt64BE(raw, 3000000000LL);
  WriteInt64BE(raw, 3000000100LL);
  for (int v : {-100, -200, 900, 800}) WriteInt16BE(raw, int16_t(v));
  WriteUInt16BE(raw, 3);  // mac style
  WriteUInt16BE(raw, 9);  // lowest ppem
  WriteInt16BE(raw, 1);   // direction hint
  WriteInt16BE(raw, 1);   // loca format
  WriteInt16BE(raw, 5);   // glyph data format
  // Guards the hand-made input: a field missing or of the wrong width would shift all those after
  // it.
  ASSERT_EQ(raw.Size(), TTableHead::kSize);
  Read(head, raw.Bytes());
  EXPECT_EQ(head.fMagicNumber, 0xDEADBEEFu);
  EXPECT_EQ(head.UnitsPerEm(), 1000);
  EXPECT_EQ(head.IndexToLocFormat, 1);
  EXPECT_EQ(head.xMin, -100);
  const QByteArray out = Written(head);
  ASSERT_EQ(out.size(), 54);
  QByteArray expected = raw.Bytes();
  // The fields with one permitted value: version 1.0 here, then the magic number, direction hint 2
  // and glyph data format 0.
  expected.replace(0, 4, Bytes({0, 1, 0, 0}));
  expected.replace(12, 4, Bytes({0x5F, 0x0F, 0x3C, 0xF5}));
  expected.replace(48, 2, Bytes({0, 2}));
  expected.replace(52, 2, Bytes({0, 0}));
  // Compared as hex text so that a failure shows the differing bytes in readable form.
  EXPECT_EQ(qmtest::Hex(out), qmtest::Hex(expected));
  // A table shorter than its layout does not read the next table's bytes.
  TTableHead shortHead;
  // Four bytes short of the full 54, so the last fields are missing.
  EXPECT_THROW(Read(shortHead, raw.Bytes().left(50)), EReadError);
}

TEST(TableHead, ExportClampsTheBoxAndRaisesTheLowestSize) {
  TGlobalMetrics global;
  global.fUnitsPerEm = 1000;
  global.fLowestRecPPEM = 3;
  // Bit 16 does not fit the 16-bit field and has to vanish, leaving 0x000B.
  global.fFlags = 0x1000B;
  TVarInstance instance;
  // The selection bits are arranged differently from the Mac style: bold moves from bit 5 to bit
  // 0, italic from bit 0 to bit 1 and outline stays at bit 3, which gives 0b1011.
  instance.Selection = (1 << 5) | (1 << 0) | (1 << 3);  // bold, italic, outlined
  TCalculatedProperties calc;
  // Three sides lie outside the signed 16-bit range and end at its limits instead of wrapping to
  // the opposite sign. The fourth is a half, to show the rounding.
  calc.BoundingBoxInfo.BoundingBox = {-40000, -40000.5, 40000, 12.5};
  TTableHead head;
  head.MetricsExport(global, instance, calc);
  EXPECT_EQ(head.LowestRecPPEM, 7);
  EXPECT_EQ(head.xMin, -32768);
  EXPECT_EQ(head.yMin, -32768);
  EXPECT_EQ(head.xMax, 32767);
  EXPECT_EQ(head.yMax, 12);  // halves to even
  EXPECT_EQ(head.fFlags, 0x000B);
  EXPECT_EQ(head.MacStyle, 0b1011);
}

TEST(TableHhea, ReadsWritesAndExports) {
  TTableHhea hhea;
  // Sixteen 16-bit values after the version, 36 bytes in all. 0xFF38 is -200 and 0xFFF6 is -10
  // when read as signed numbers.
  const QByteArray bytes = Bytes({0, 1, 0, 0}) + BE16({800, 0xFF38, 90, 1200, 0xFFF6, 20, 1100, 1, 0, 0, 7, 0, 0, 0, 3, 250});
  Read(hhea, bytes);
  EXPECT_EQ(hhea.Descender, -200);
  EXPECT_EQ(hhea.FReserved1, 7);
  EXPECT_EQ(hhea.FMetricDataFormat, 3);
  EXPECT_EQ(hhea.NumberOfHMetrics, 250);
  // Even the reserved fields, which hold 7 and 3 here, come back as read. It is the export further
  // down that clears them.
  EXPECT_EQ(Written(hhea), bytes);

  TVariationMetricsPrimary metrics(nullptr);
  TVariationMetricsExPrimary extended(nullptr);
  hhea.VariationMetricsImport(metrics, extended);
  EXPECT_EQ(extended.Ascender, 800);
  EXPECT_EQ(extended.LineGap, 90);
  EXPECT_EQ(metrics.CaretSlopeRise, 1);
  TCalculatedProperties calc;
  // These two values do not fit their 16-bit fields and are brought to the nearest limit, 65535
  // and -32768.
  calc.AdvanceWidthMax = 70000;
  calc.MinLeftSideBearing = -40000;
  // The caret offset follows another rule than the values above: 70000 becomes 4464, its low 16
  // bits.
  metrics.CaretOffset = 70000;  // low 16 bits, not clamped
  hhea.MetricsExport(metrics, extended, calc, 12);
  EXPECT_EQ(hhea.AdvanceWidthMax, 65535);
  EXPECT_EQ(hhea.MinLeftSideBearing, -32768);
  EXPECT_EQ(hhea.CaretOffset, int16_t(70000 & 0xFFFF));
  EXPECT_EQ(hhea.FReserved1, 0);
  EXPECT_EQ(hhea.FMetricDataFormat, 0);
  EXPECT_EQ(hhea.NumberOfHMetrics, 12);
}

TEST(TableMaxp, VersionHalfReadsAsVersionOneWithZeroMaxima) {
  TTableMaxp maxp;
  // The short form for fonts with CFF outlines: version 0.5 and 500 glyphs in 6 bytes. In memory
  // it turns into version 1.0 with every maximum zero, so saving it again writes the full 32
  // bytes.
  Read(maxp, Bytes({0, 0, 0x50, 0, 0x01, 0xF4}));
  EXPECT_EQ(maxp.NumGlyphs(), 500);
  EXPECT_EQ(maxp.fVersion.Value(), 0x00010000);
  EXPECT_EQ(maxp.maxPoints, 0);
  const QByteArray out = Written(maxp);
  EXPECT_EQ(out.size(), 32);
  EXPECT_EQ(out.left(6), Bytes({0, 1, 0, 0, 0x01, 0xF4}));

  // The glyph count followed by the 13 maxima, almost all different, so that two fields read in
  // the wrong order would show.
  const QByteArray full = Bytes({0, 1, 0, 0}) + BE16({3, 10, 2, 30, 4, 2, 5, 6, 7, 8, 9, 10, 11, 2});
  Read(maxp, full);
  EXPECT_EQ(maxp.maxComponentDepth, 2);
  EXPECT_EQ(Written(maxp), full);
  TGlobalMetrics global;
  maxp.GlobalMetricsImport(global);
  EXPECT_EQ(global.fMaxZones, 2);
  EXPECT_EQ(global.fMaxSizeOfInstructions, 10);

  maxp.fVersion = TFixedRec::FromValue(0x00020000);
  TMemoryStream out2;
  try {
    maxp.SaveToStream(out2);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown maxp table version (2,0)"));
  }
  // Version and glyph count are already in the stream when the version is found to be unknown, so
  // a caller must not use the stream after the error.
  EXPECT_EQ(out2.Size(), 6);
}

TEST(TableMaxp, ExportDataTakesHintingMaximaOnlyWhenAsked) {
  TGlobalMetrics global;
  // No zones is not a usable value, so the export raises it to 1 in every case below.
  global.fMaxZones = 0;
  global.fMaxStorage = 40;
  TCalculatedProperties calc;
  calc.MaxPoints = 70;
  calc.MaxSizeOfInstructions = 300;
  calc.MaxComponentDepth = 3;
  struct Case {
    bool AsCFF, Hinting;
    int Version, Zones, Storage, Instructions;
  };
  // With hinting, storage and instruction size are taken over; without it they are 0, even though
  // the font has values for them. The last case asks for the CFF form and gets version 0.5.
  for (const Case& c : {Case{false, true, 0x00010000, 1, 40, 300}, Case{false, false, 0x00010000, 1, 0, 0},
                        Case{true, false, 0x00005000, 1, 0, 0}}) {
    TTableMaxp maxp;
    maxp.ExportData(global, calc, 66000, c.AsCFF, c.Hinting);
    EXPECT_EQ(maxp.fVersion.Value(), c.Version);
    // 66000 exceeds the 16-bit field and is stored as 464, its low 16 bits.
    EXPECT_EQ(maxp.NumGlyphs(), 66000 & 0xFFFF);
    EXPECT_EQ(maxp.maxZones, c.Zones);
    EXPECT_EQ(maxp.maxStorage, c.Storage);
    EXPECT_EQ(maxp.maxSizeOfInstructions, c.Instructions);
    // Component depth does not belong to hinting, so it is set in all three cases, even where the
    // 6-byte form does not store it.
    EXPECT_EQ(maxp.maxComponentDepth, 3);
    EXPECT_EQ(Written(maxp).size(), c.AsCFF ? 6 : 32);
  }
  global.fMaxZones = 2;
  TTableMaxp maxp;
  maxp.ExportData(global, calc, 1, false, true);
  EXPECT_EQ(maxp.maxZones, 2);
}

TEST(TableLoca, ReadsBothFormatsAndRefusesOffsetsTheShortFormCannotHold) {
  TTableLoca loca;
  // The table does not record its own glyph count or format, so both must be set before reading.
  loca.NumGlyphs = 3;
  loca.indexToLocFormat = 0;
  // Three glyphs need four offsets, the last marking the end of the data. The fifth value is
  // surplus and must be ignored.
  Read(loca, BE16({0, 5, 5, 9, 0xEEEE}));
  ASSERT_EQ(loca.Count(), 4);
  // The short form stores half the offset, so 9 stands for 18.
  EXPECT_EQ(loca.Get(3).Offset, 18u);
  EXPECT_EQ(Written(loca), BE16({0, 5, 5, 9}));
  loca.indexToLocFormat = 1;
  Read(loca, Bytes({0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1}));
  EXPECT_EQ(loca.Get(1).Offset, 0x10000u);
  // Just 0 and 1 are known formats; another one is refused and not treated as either.
  loca.indexToLocFormat = 2;
  EXPECT_THROW(Read(loca, BE16({0, 0, 0, 0})), FontException);

  struct Case {
    std::vector<uint32_t> Offsets;
    int Format;
  };
  // The largest short offset is 65535 * 2 = 131070. One step more needs the long form, and so does
  // an odd offset like 3, which cannot be halved without loss. No offsets at all leave the short
  // form.
  for (const Case& c : {Case{{0, 2, 131070}, 0}, Case{{0, 2, 131072}, 1}, Case{{0, 3, 4}, 1}, Case{{}, 0}}) {
    TTableLoca l;
    for (uint32_t o : c.Offsets) l.AddOffset(o);
    l.UpdateIndexToLocFormat();
    EXPECT_EQ(l.indexToLocFormat, c.Format) << c.Offsets.size();
  }
  // A short table whose offsets would be written wrapped or halved is refused.
  for (uint32_t bad : {3u, 0x20000u}) {
    TTableLoca l;
    l.NumGlyphs = 1;
    l.AddOffset(0);
    // 3 would be halved to 1 and read back as 2, and 0x20000 would be halved to 0x10000 and wrap
    // to 0.
    l.AddOffset(bad);
    TMemoryStream out;
    EXPECT_THROW(l.SaveToStream(out), FontException) << bad;
  }
  TTableLoca none;
  TMemoryStream out;
  EXPECT_THROW(none.SaveToStream(out), FontException);
  none.NumGlyphs = 2;
  none.AddOffset(0);
  // Two glyphs need three offsets but one was added, so saving runs into the list's bounds check.
  EXPECT_THROW(none.SaveToStream(out), EListError);
}

TEST(TableHmtx, NumberOfLongMetricsFollowsTheTrailingRun) {
  struct Case {
    std::vector<int> Widths;
    int Long;
  };
  // The run of equal widths at the end needs one long record, and its other glyphs keep just a
  // side bearing: five glyphs ending in three times 700 give 3. Equal widths throughout still give
  // 2 and not 1, unless there is a single glyph.
  const Case cases[] = {{{500, 600, 700, 700, 700}, 3}, {{500, 500, 500}, 2}, {{500}, 1}, {{}, 0},
                        {{700, 500, 500}, 2},           {{500, 600}, 2}};
  for (const Case& c : cases) {
    TTableHmtx hmtx;
    for (size_t i = 0; i < c.Widths.size(); ++i) hmtx.AddHorizontalMetrics(int16_t(i), uint16_t(c.Widths[i]));
    hmtx.UpdateNumberOfHMetrics();
    EXPECT_EQ(hmtx.numberOfHMetrics(), c.Long) << c.Widths.size();
    // A long record takes 4 bytes and a short one 2, so the first case has 3 * 4 + 2 * 2 = 16
    // bytes.
    EXPECT_EQ(Written(hmtx).size(), int(c.Long * 4 + (c.Widths.size() - c.Long) * 2));
    // What is written reads back to the same widths.
    TTableHmtx back;
    // Both counts must be set before reading, since the bytes do not say where the long records
    // end.
    back.SetnumberOfHMetrics(hmtx.numberOfHMetrics());
    back.InitializeNumGlyphs(uint16_t(c.Widths.size()));
    Read(back, Written(hmtx));
    for (size_t i = 0; i < c.Widths.size(); ++i) EXPECT_EQ(back.GetHorizontalMetricsWidth(int(i)), c.Widths[i]);
  }
}

TEST(TableHmtx, ShortMetricsRepeatTheLastLongAdvance) {
  TTableHmtx hmtx;
  hmtx.SetnumberOfHMetrics(2);
  hmtx.InitializeNumGlyphs(5);
  // Two long records, then three bare side bearings. Glyphs 2 to 4 take the width 600 of the last
  // long record.
  Read(hmtx, BE16({500, 10, 600, 20, 30, 40, 50}));
  ASSERT_EQ(hmtx.Count(), 5);
  EXPECT_EQ(hmtx.GetHorizontalMetricsWidth(4), 600);
  EXPECT_EQ(hmtx.GetHorizontalMetricsLeftSide(4), 50);
  // The older average counts every glyph: 2900 / 5 = 580.
  EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion012(), (500 + 600 * 4) / 5);
  // A negative width cannot be stored and becomes 0.
  hmtx.SetHorizontalMetricsWidth(0, -20);
  EXPECT_EQ(hmtx.GetHorizontalMetricsWidth(0), 0);
  // The newer average leaves out glyphs of zero width, so after the change it is 2400 / 4 = 600
  // and not 2400 / 5.
  EXPECT_EQ(hmtx.CalculatedAvgCharWidthVersion3(), 600);
  try {
    hmtx.GetHorizontalMetricsWidth(5);
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("GetHorizontalMetricsWidth"));
  }
  EXPECT_THROW(hmtx.GetHorizontalMetricsLeftSide(-1), FontException);
  // More long metrics than glyphs read only the glyphs.
  TTableHmtx wide;
  // The header promises nine long records for two glyphs. Reading stops at the glyph count, so the
  // 8 bytes are enough.
  wide.SetnumberOfHMetrics(9);
  wide.InitializeNumGlyphs(2);
  Read(wide, BE16({500, 10, 600, 20}));
  EXPECT_EQ(wide.Count(), 2);

  TTableHmtx zero;
  // Glyphs but no long record: there is no width for the short records to repeat, so the table is
  // refused.
  zero.InitializeNumGlyphs(3);
  try {
    Read(zero, BE16({1, 2, 3, 4}));
    FAIL();
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("hmtx numberOfHMetrics is zero while numGlyphs>0 !!"));
  }
  // A table too short for its glyphs fails before anything is allocated.
  TTableHmtx huge;
  huge.SetnumberOfHMetrics(65535);
  huge.InitializeNumGlyphs(65535);
  EXPECT_THROW(Read(huge, BE16({1, 2})), EReadError);
}

TEST(TableVmtx, VerticalMetricsAndHeader) {
  TTableVmtx vmtx;
  vmtx.SetNumOfLongVerMetrics(1);
  vmtx.InitializeNumGlyphs(3);
  // One height of 1000 serves all three glyphs; 80, 90 and 100 are their top side bearings.
  Read(vmtx, BE16({1000, 80, 90, 100}));
  EXPECT_EQ(vmtx.GetVerticalMetricsHeight(2), 1000);
  EXPECT_EQ(vmtx.GetVerticalMetricsTopSide(2), 100);
  EXPECT_THROW(vmtx.GetVerticalMetricsTopSide(3), FontException);
  TTableVmtx zero;
  zero.InitializeNumGlyphs(1);
  EXPECT_THROW(Read(zero, BE16({1, 2})), FontException);

  TTableVhea vhea;
  // A new table is written as version 1.1, whose fraction is stored as 0x1000. A version 1.0 that
  // was read stays 1.0.
  EXPECT_EQ(Written(vhea).left(4), Bytes({0, 1, 0x10, 0}));
  const QByteArray bytes = Bytes({0, 1, 0, 0}) + BE16({880, 0xFF88, 0, 1000, 5, 6, 990, 0, 1, 0, 1, 2, 3, 4, 9, 3});
  Read(vhea, bytes);
  EXPECT_EQ(Written(vhea), bytes);
  TVariationMetricsPrimary metrics(nullptr);
  vhea.VariationMetricsImport(metrics);
  EXPECT_EQ(metrics.VertTypoAscender, 880);
  EXPECT_EQ(metrics.VertTypoDescender, -120);
  EXPECT_EQ(metrics.VertCaretSlopeRise, 0);
  TCalculatedProperties calc;
  // A negative maximum does not fit the unsigned field and becomes 0 instead of wrapping to a
  // large height.
  calc.AdvanceHeightMax = -5;
  vhea.MetricsExport(metrics, calc);
  EXPECT_EQ(vhea.advanceHeightMax, 0);
  // Unlike the horizontal header, this export is not given the number of long records and leaves
  // the one that was read.
  EXPECT_EQ(vhea.NumOfLongVerMetrics, 3);
}

TEST(TablePost, FormatsReadAndWriteAsTheirNamesNeed) {
  Warnings warnings;
  // The 32-byte header that all formats share. Just the version changes between the calls, so
  // differences in the results come from the format alone.
  auto header = [](uint32_t aVersion) {
    TMemoryStream s;
    WriteUInt32BE(s, aVersion);
    // The angle is 16.16 fixed point: 0xFFF4 is -12 and the fraction 0x8000 adds a half.
    WriteUInt32BE(s, 0xFFF48000);  // -11.5
    WriteInt16BE(s, -100);
    WriteInt16BE(s, 50);
    for (uint32_t v : {1u, 11u, 12u, 13u, 14u}) WriteUInt32BE(s, v);
    return s.Bytes();
  };
  TTablePost post;
  Read(post, header(0x00010000));
  // Format 1 stores no names. It stands for the 258 standard glyphs in their fixed order, which
  // the reader fills in.
  EXPECT_EQ(post.NumberOfEntries(), 258);
  // The standard order of the 'post' table, its three less common names included.
  for (auto [index, name] : {std::pair{0, ".notdef"}, {172, "nonbreakingspace"}, {210, "apple"}, {250, "Idotaccent"},
                             {257, "dcroat"}})
    EXPECT_EQ(post.GetPostScriptName(index), QString::fromLatin1(name)) << index;
  QByteArray out = Written(post);
  // Written as format 2: the header, a 2-byte count and one 2-byte index for each name, 550 bytes.
  // Standard names need no text of their own.
  EXPECT_EQ(out.size(), 32 + 2 + 2 * 258);
  EXPECT_EQ(out.left(4), Bytes({0, 2, 0, 0}));
  // The memory fields are never kept.
  EXPECT_EQ(out.mid(12, 4), Bytes({0, 0, 0, 1}));
  EXPECT_EQ(out.mid(16, 16), QByteArray(16, '\0'));
  EXPECT_EQ(out.mid(32 + 2 + 2 * 36, 2), Bytes({0, 36}));

  Read(post, header(0x00030000));
  EXPECT_EQ(post.NumberOfEntries(), 0);
  EXPECT_EQ(Written(post).size(), 32);
  Read(post, header(0x00025000));
  // The fraction is shown as its raw number: 0x5000 is 20480. The names of this format are lost,
  // so the table is written as format 3.
  EXPECT_EQ(warnings.List().last(), QStringLiteral("Unsupported Post Space Saving Table FormatType 2.20480"));
  EXPECT_EQ(Written(post).left(4), Bytes({0, 3, 0, 0}));
  Read(post, header(0x00040000));
  EXPECT_TRUE(warnings.List().last().startsWith("[Apple for use with QuickDraw GX]"));

  TMemoryStream metricsSource(header(0x00030000));
  post.LoadFromStream(metricsSource);
  TVariationMetricsExPrimary extended(nullptr);
  TVariationMetricsPrimary metrics(nullptr);
  post.GlobalMetricsImport(extended);
  post.VariationMetricsImport(metrics);
  EXPECT_DOUBLE_EQ(extended.ItalicAngle, -11.5);
  EXPECT_EQ(metrics.UnderlinePosition, -100);
  EXPECT_EQ(metrics.UnderlineThickness, 50);
}

TEST(TablePost, NamesAreIndexedOnceEachCustomNameWrittenInOrder) {
  TTablePost post;
  for (const char* name : {"A", "A", "uni0394", "", "uni0394"}) post.AddPostScriptName(QString::fromLatin1(name));
  const QByteArray out = Written(post);
  TMemoryStream names(out.mid(32));
  EXPECT_EQ(ReadUInt16BE(names), 5);
  QList<int> indexes;
  for (int i = 0; i < 5; ++i) indexes << ReadUInt16BE(names);
  // A standard name maps to its fixed index, so both "A" give 36. Custom names start at 258 and
  // take a new index each time, even when they repeat or are empty.
  EXPECT_EQ(indexes, QList<int>({36, 36, 258, 259, 260}));
  // The length is given because the empty name is a single zero byte, which would end a C string:
  // 8 + 1 + 8 = 17 bytes.
  EXPECT_EQ(names.ReadAll(), QByteArray("\x07uni0394\x00\x07uni0394", 17));
  TTablePost back;
  Read(back, out);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.GetPostScriptName(i), post.GetPostScriptName(i));
  // Past the end, reading gives an empty name while setting throws.
  EXPECT_EQ(back.GetPostScriptName(5), QString());
  EXPECT_THROW(back.SetPostScriptName(5, "x"), FontException);
  back.SetPostScriptName(0, QString(300, QLatin1Char('a')));
  // A name is stored after a single length byte, so longer text is cut to 255.
  EXPECT_EQ(back.GetPostScriptName(0).size(), 255);
}

TEST(TablePost, CustomIndexBeyondTheNamesIsWarnedAndEmpty) {
  Warnings warnings;
  TMemoryStream s;
  WriteUInt32BE(s, 0x00020000);
  // The other 28 bytes of the header are of no interest here.
  for (int i = 0; i < 7; ++i) WriteUInt32BE(s, 0);
  WriteUInt16BE(s, 4);
  // 258 and 259 are the first two custom names, 3 is a standard one, and 65535 asks for custom
  // name 65535 - 258 = 65277, which does not exist.
  for (int index : {258, 65535, 3, 259}) WriteUInt16BE(s, uint16_t(index));
  WriteShortAnsiString(s, "alpha");
  // The second custom name says 9 bytes where the table holds 2.
  WriteUInt8(s, 9);
  s.WriteBuffer("ab", 2);
  TTablePost post;
  Read(post, s.Bytes());
  EXPECT_EQ(post.NumberOfEntries(), 4);
  EXPECT_EQ(post.GetPostScriptName(0), QStringLiteral("alpha"));
  EXPECT_EQ(post.GetPostScriptName(1), QString());
  EXPECT_EQ(post.GetPostScriptName(2), QStringLiteral("space"));
  EXPECT_EQ(post.GetPostScriptName(3), QString());
  // One warning for the index without a name. The name that is cut off stays empty without a
  // warning of its own.
  ASSERT_EQ(warnings.List().size(), 1);
  EXPECT_TRUE(warnings.List()[0].contains("custom name 65277")) << warnings.List()[0].toStdString();
  // An index array longer than the table fails.
  TTablePost cut;
  // 36 bytes end after the first of the four indices.
  EXPECT_THROW(Read(cut, s.Bytes().left(36)), EReadError);
}

TEST(TableHmtx, InsertDeleteAndSwapKeepTheGlyphCount) {
  TTableHmtx hmtx;
  hmtx.SetnumberOfHMetrics(3);
  hmtx.InitializeNumGlyphs(3);
  Read(hmtx, BE16({500, 1, 600, 2, 700, 3}));
  // The new glyph has zero metrics and the later ones move up by one, so the row is now 500, 0,
  // 600, 700.
  hmtx.Insert(1);
  EXPECT_EQ(hmtx.NumGlyphs(), 4);
  EXPECT_EQ(hmtx.GetHorizontalMetricsWidth(1), 0);
  // Width and side bearing move together. After the deletion below, the former first glyph with
  // bearing 1 is at index 2.
  hmtx.Swap(0, 3);
  EXPECT_EQ(hmtx.GetHorizontalMetricsWidth(0), 700);
  hmtx.Delete(1);
  EXPECT_EQ(hmtx.NumGlyphs(), 3);
  EXPECT_EQ(hmtx.GetHorizontalMetricsLeftSide(2), 1);
  EXPECT_THROW(hmtx.Insert(9), EListError);
  // Index 3 was valid for the swap above, but after the deletion three glyphs are left.
  EXPECT_THROW(hmtx.Swap(0, 3), EListError);
}
