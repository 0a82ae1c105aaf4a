// Variable CFF2 fonts open with masters at every region of their store,
// each master layer as fontTools draws the glyph there with every blend
// rounded half to even, the HVAR advances per master, and the first Private
// DICT's zones and stems per primary master; the table's structures reject
// damaged counts, offsets and operands with their messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/testsupport.h"
#include "tables/cff2importer.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "tables/varimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::ReadFile;
using namespace qm::cff2;

namespace {

QStringList RunScript(const QString& aScript, const QStringList& aArguments, QString& aSkip) {
  const QStringList lines = qmtest::RunFixtureScript(aScript, aArguments, aSkip);
  if (lines.isEmpty() && aSkip.isEmpty()) aSkip = aScript + QStringLiteral(" printed nothing");
  return lines;
}

// The oracle's form of a layer: "x,y,on" in thousandths, contours by "|".
QString CFF2OutlineText(const TOutlineBase& aOutline) {
  QStringList contours;
  for (const TOutlineElement* e : aOutline.Elements())
    if (const TOutlinePath* path = e->AsPath()) {
      QStringList points;
      for (const TTrueTypePoint* p : path->Contour())
        points << QStringLiteral("%1,%2,%3")
                      .arg(int64_t(std::nearbyint(p->Coordinate.X * 1000)))
                      .arg(int64_t(std::nearbyint(p->Coordinate.Y * 1000)))
                      .arg(p->OnCurve ? 1 : 0);
      contours << points.join(QLatin1Char(' '));
    }
  return contours.isEmpty() ? QStringLiteral("-") : contours.join(QLatin1Char('|'));
}

TVarTuple TupleFromText(const QString& aText) {
  TVarTuple tuple;
  for (const QString& v : aText.split(QLatin1Char(','))) tuple.Add(v.toDouble());
  return tuple;
}

class CFF2FontImport : public ::testing::Test {
 protected:
  void SetUp() override {
    fontPath = qmtest::TestOutputPath(QStringLiteral("cff2_import.otf"));
    QString skip;
    RunScript(QStringLiteral("make_cff2_font.py"), {fontPath}, skip);
    if (!QFileInfo::exists(fontPath)) GTEST_SKIP() << skip.toStdString();
    facts = RunScript(QStringLiteral("cff2_import_oracle.py"), {fontPath}, skip);
    if (facts.isEmpty()) GTEST_SKIP() << skip.toStdString();
  }

  void Import(TFontContainer& aFont, const QByteArray& aBytes) {
    TMemoryStream stream(aBytes);
    TOpenTypeImporter importer(aFont);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromStream(stream);
  }

  QString fontPath;
  QStringList facts;
};

TEST_F(CFF2FontImport, MastersLayersAdvancesZonesAndStemsAsFontToolsBlendsThem) {
  TFontContainer font;
  qmtest::CollectedWarnings warnings;
  Import(font, ReadFile(fontPath));
  EXPECT_TRUE(warnings.List().isEmpty()) << warnings.List().join(QLatin1Char('\n')).toStdString();
  TFontMasters& masters = font.FontMasters();
  int tuples = 0;
  const auto masterAt = [&](const QString& aTuple) {
    TFontMaster* master = nullptr;
    masters.FindByTuple(TupleFromText(aTuple), master);
    return master;
  };
  for (const QString& line : facts) {
    SCOPED_TRACE(line.toStdString());
    const QStringList f = line.split(QLatin1Char(' '));
    TFontMaster* master = masterAt(f[1]);
    ASSERT_NE(master, nullptr);
    if (f[0] == QLatin1String("T")) {
      ++tuples;
      EXPECT_EQ(master->IsPrimary() || master == masters.DefaultMaster(), f[2] == QLatin1String("1"));
      continue;
    }
    if (f[0] == QLatin1String("G") || f[0] == QLatin1String("W")) {
      const int g = f[2].toInt();
      ASSERT_LT(g, font.Count());
      TGlyphLayerMaster* layer = font.Items(g)->Layers().FindByMaster(master);
      ASSERT_NE(layer, nullptr);
      if (f[0] == QLatin1String("G"))
        EXPECT_EQ(CFF2OutlineText(layer->Outline()), f.mid(3).join(QLatin1Char(' ')));
      else
        EXPECT_EQ(layer->Metrics().IntValueAW(), f[3].toInt());
      continue;
    }
    if (f[0] == QLatin1String("B") || f[0] == QLatin1String("O")) {
      const TAlignmentBlueResult blue = font.AlignmentMetrics().ExportBlueValues(master);
      QStringList values;
      for (const int32_t v : f[0] == QLatin1String("B") ? blue.BlueValues : blue.OtherBlues) values << QString::number(v);
      EXPECT_EQ(values.join(QLatin1Char(' ')), f.mid(2).join(QLatin1Char(' ')));
      continue;
    }
    // H / V: the standard width, then the snap widths.
    const TStemOrientation orientation =
        f[0] == QLatin1String("H") ? TStemOrientation::soHorizontal : TStemOrientation::soVertical;
    double width = 0;
    EXPECT_TRUE(font.Stems().StandardValue(master, orientation, width));
    EXPECT_EQ(width, f[2].toDouble());
    int dropped = 0;
    const QVector<double> snap =
        TStemsCore::ToStaticStemSnap(font.Stems().Defs(), font.Stems().StoredValuesOf(master), orientation, 1000, dropped);
    QStringList values;
    for (const double v : snap) values << QString::number(v);
    EXPECT_EQ(values.join(QLatin1Char(' ')), f.mid(3).join(QLatin1Char(' ')));
  }
  // One master per distinct tuple of the store, the default one included.
  EXPECT_EQ(masters.Count(), tuples);
  EXPECT_EQ(font.AlignmentMetrics().BlueFuzz, 0);
  EXPECT_EQ(font.AlignmentMetrics().BlueShift, 6);
  EXPECT_DOUBLE_EQ(font.AlignmentMetrics().BlueScale, 0.04);
  EXPECT_EQ(font.Items(1)->Name(), QStringLiteral("A"));
}

// The CFF2 table of the fixture patched, in a font of its other tables.
TEST_F(CFF2FontImport, DamagedTablesFailWithTheirMessages) {
  const std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(ReadFile(fontPath));
  QByteArray cff2;
  for (const qmtest::SfntTable& t : tables)
    if (t.Tag == "CFF2") cff2 = t.Data;
  ASSERT_FALSE(cff2.isEmpty());
  // The Top DICT as the fixture writes it: ... <CharStrings offset> 17 ...
  ASSERT_EQ(uint8_t(cff2[15]), 17);
  const auto fontWith = [&](const QByteArray& aCFF2, int aGlyphCountDelta = 0) {
    std::vector<qmtest::SfntTable> copy = tables;
    for (qmtest::SfntTable& t : copy) {
      if (t.Tag == "CFF2") t.Data = aCFF2;
      // maxp's glyph count at bytes 4-5.
      if (t.Tag == "maxp" && aGlyphCountDelta != 0) {
        const int count = ((uint8_t(t.Data[4]) << 8) | uint8_t(t.Data[5])) + aGlyphCountDelta;
        t.Data[4] = char(count >> 8);
        t.Data[5] = char(count & 0xFF);
      }
    }
    return qmtest::BuildSfnt(copy, 0x4F54544F);
  };
  const auto patched = [&](int aAt, std::initializer_list<int> aBytes) {
    QByteArray copy = cff2;
    int i = aAt;
    for (const int b : aBytes) copy[i++] = char(b);
    return copy;
  };
  struct Case {
    const char* what;
    QByteArray font;
    const char* message;
  };
  const Case cases[] = {
      {"major version 3", fontWith(patched(0, {3})), "Invalid CFF2 header"},
      {"header size 4", fontWith(patched(2, {4})), "Invalid CFF2 header"},
      {"one glyph less in maxp", fontWith(cff2, -1), "Glyph count mismatch"},
      // The CharStrings operand (bytes 13-14 of the fixture) as "0 0": the
      // offset lies inside the header.
      {"charstrings inside the header", fontWith(patched(13, {139, 139})), "Invalid CharStringINDEXOffset"},
      {"cut inside the global subroutines' count",
       fontWith(cff2.left(5 + ((uint8_t(cff2[3]) << 8) | uint8_t(cff2[4])) + 2)), "needs 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontContainer font;
    try {
      Import(font, c.font);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
    }
  }
}

TEST_F(CFF2FontImport, AGlyphWhoseCharstringFailsStaysEmptyWithAWarning) {
  std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(ReadFile(fontPath));
  // Glyph C's charstring starts "100 100 rmoveto"; as "100 100 callsubr"
  // it calls a local subroutine its Private DICT does not have.
  bool patched = false;
  for (qmtest::SfntTable& t : tables)
    if (t.Tag == "CFF2") {
      const qsizetype at = t.Data.indexOf(QByteArray::fromHex("efef15bd95c79f"));
      if (at >= 0) {
        t.Data[at + 2] = char(10);
        patched = true;
      }
    }
  ASSERT_TRUE(patched);
  TFontContainer font;
  qmtest::CollectedWarnings warnings;
  Import(font, qmtest::BuildSfnt(tables, 0x4F54544F));
  EXPECT_EQ(warnings.List().size(), 1) << warnings.List().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Glyph 3 could not be read and stays empty"))) <<
      warnings.List().join(QLatin1Char('\n')).toStdString();
  for (int32_t m = 0; m < font.FontMasters().Count(); ++m) {
    const TGlyphLayerMaster* layer = font.Items(3)->Layers().FindByMaster(font.FontMasters().Items(m));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CFF2OutlineText(layer->Outline()), QStringLiteral("-")) << m;
  }
  // The other glyphs are read.
  EXPECT_NE(CFF2OutlineText(font.Items(2)->Layers().DefaultMaster()->Outline()), QStringLiteral("-"));
}

// Every glyph at every master spends from the font's charstring budget.
TEST_F(CFF2FontImport, TheFontsCharstringsShareOneBudget) {
  const QByteArray bytes = ReadFile(fontPath);
  EXPECT_EQ(qmtest::ImportUnderCharStringBudget(bytes, kCFFFontOperationBudget, kCFFFontPointBudget), QString());
  EXPECT_TRUE(qmtest::ImportUnderCharStringBudget(bytes, 0, kCFFFontPointBudget)
                  .startsWith("Charstring operation budget of 0 for the font spent at glyph "));
  EXPECT_TRUE(qmtest::ImportUnderCharStringBudget(bytes, kCFFFontOperationBudget, 0)
                  .startsWith("Charstring point budget of 0 for the font spent at glyph "));
}

TEST_F(CFF2FontImport, AFontWithoutPostNamesTheMissingTables) {
  std::vector<qmtest::SfntTable> tables = qmtest::ReadSfntTables(ReadFile(fontPath));
  std::erase_if(tables, [](const qmtest::SfntTable& t) { return t.Tag == "post"; });
  TFontContainer font;
  try {
    Import(font, qmtest::BuildSfnt(tables, 0x4F54544F));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QLatin1String("CFF, CFF2, post"))) << e.Message().toStdString();
  }
}

// ---------------------------------------------------------------------------
// The structures, from bytes.

TIndex LoadIndex(const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  TIndex index;
  index.LoadFromStream(stream);
  return index;
}

using qmtest::ErrorOf;

// count, offSize, offsets, data
QByteArray IndexBytes(uint32_t aCount, int aOffSize, const std::vector<uint32_t>& aOffsets, const QByteArray& aData = {}) {
  TMemoryStream s;
  WriteUInt32BE(s, aCount);
  WriteUInt8(s, uint8_t(aOffSize));
  for (const uint32_t o : aOffsets) WriteUIntNBE(s, o, aOffSize);
  s.WriteBuffer(aData.constData(), aData.size());
  return s.Bytes();
}

TEST(CFF2Structures, IndexCountsOffsetsAndBias) {
  // Count 0: nothing more is read, no bias.
  TMemoryStream empty(qmtest::Bytes({0, 0, 0, 0, 0xEE}));
  TIndex none;
  none.LoadFromStream(empty);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.Bias(), 0);
  EXPECT_EQ(empty.Position(), 4);

  const TIndex two = LoadIndex(IndexBytes(2, 2, {1, 3, 6}, "abcde"));
  EXPECT_EQ(two.GetCount(), 2);
  EXPECT_EQ(two.GetItemInfo(1).Position, 2);
  EXPECT_EQ(two.GetItemInfo(1).Length, 3);
  EXPECT_EQ(two.GetSubrInfo(-107).Length, 2);
  EXPECT_TRUE(ErrorOf([&] { two.GetItemInfo(2); }).contains(QLatin1String("List index out of bounds")));

  struct Bias {
    uint32_t count;
    int32_t bias;
  };
  for (const Bias& b : {Bias{1239, 107}, Bias{1240, 1131}, Bias{33899, 1131}, Bias{33900, 32768}}) {
    const std::vector<uint32_t> offsets(b.count + 1, 1);
    EXPECT_EQ(LoadIndex(IndexBytes(b.count, 1, offsets)).Bias(), b.bias) << b.count;
  }

  struct Bad {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  const Bad cases[] = {
      // 4 billion entries in a table of a dozen bytes: refused before any allocation.
      {"count 0xFFFFFFFF", IndexBytes(0xFFFFFFFF, 4, {1, 1}), "runs past the table"},
      {"offSize 0", IndexBytes(1, 0, {}), "Invalid INDEX OffsetSize"},
      {"offSize 5", IndexBytes(1, 5, {}), "Invalid INDEX OffsetSize"},
      {"falling offsets", IndexBytes(2, 1, {1, 4, 3}, "abc"), "Invalid INDEX offset 3 at entry 2"},
      {"first offset 0", IndexBytes(1, 1, {0, 2}, "ab"), "Invalid INDEX offset 0 at entry 0"},
      {"data past the end", IndexBytes(1, 1, {1, 9}, "ab"), "runs past the table"},
  };
  for (const Bad& c : cases) EXPECT_TRUE(ErrorOf([&] { LoadIndex(c.bytes); }).contains(QLatin1String(c.message))) << c.what;
}

TEST(CFF2Structures, StackLimitsAndKinds) {
  TDictStack stack;
  for (int i = 0; i < TDictStack::kCapacity; ++i) stack.Push(i);
  EXPECT_EQ(ErrorOf([&] { stack.Push(1); }), QStringLiteral("Stack index out of bounds (1025)"));
  EXPECT_EQ(stack.PopInteger(), 1024);
  stack.Clear();
  EXPECT_EQ(ErrorOf([&] { stack.PopFloat(); }), QStringLiteral("Stack index out of bounds (-1)"));
  stack.Push(2.5);
  EXPECT_EQ(ErrorOf([&] { stack.PopInteger(); }), QStringLiteral("Stack contains float, expect Integer"));
  stack.Push(7);
  EXPECT_EQ(stack.PopFloat(), 7.0);
}

template <typename TDict>
TDict LoadDict(const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  TDict dict;
  dict.LoadFromStream(stream, aBytes.size());
  return dict;
}

TEST(CFF2Structures, TopDictMatrixAndOffsets) {
  // [0.0005 0 0 0.0005 0 0]: 5E-4 is nibbles 5 C 4 F.
  const QByteArray scale = qmtest::Bytes({30, 0x5C, 0x4F});
  const QByteArray zero = qmtest::Bytes({139});
  const QByteArray good = scale + zero + zero + scale + zero + zero + qmtest::Bytes({12, 7, 139 + 50, 17});
  const TTopDICT top = LoadDict<TTopDICT>(good);
  EXPECT_EQ(top.fCharStringINDEXOffset, 50);
  // 5E-04 ends with the nibble f in the high half of its last byte; the
  // low half is padding, and the next byte the DICT's next operand.
  const QByteArray padded = qmtest::Bytes({30, 0x5C, 0x04, 0xF0});
  EXPECT_EQ(LoadDict<TTopDICT>(padded + zero + zero + padded + zero + zero + qmtest::Bytes({12, 7, 139 + 50, 17}))
                .fCharStringINDEXOffset,
            50);
  // [0.001 0 0.2 0.001 0 0]: 1E-3 is nibbles 1 C 3 F; 0.2 is nibbles A 2 F F.
  const QByteArray thousandth = qmtest::Bytes({30, 0x1C, 0x3F});
  const QByteArray skewed = thousandth + zero + qmtest::Bytes({30, 0xA2, 0xFF}) + thousandth + zero + zero +
                            qmtest::Bytes({12, 7});
  EXPECT_EQ(ErrorOf([&] { LoadDict<TTopDICT>(skewed); }), QStringLiteral("Invalid matrix"));
  EXPECT_EQ(ErrorOf([&] { LoadDict<TTopDICT>(qmtest::Bytes({30, 0xDD, 0xDF, 17})); }),
            QStringLiteral("Invalid CFFReal "));
  // A FontMatrix short of operands.
  EXPECT_EQ(ErrorOf([&] { LoadDict<TTopDICT>(qmtest::Bytes({139, 12, 7})); }),
            QStringLiteral("Stack index out of bounds (-1)"));
}

TEST(CFF2Structures, PrivateDictBlendsAndArrays) {
  // BlueValues -10 0 (two values), both blended with one delta each:
  // -10 0 | 5 3 | 2 blend BlueValues.
  const TPrivateDICT all = LoadDict<TPrivateDICT>(qmtest::Bytes({139 - 10, 139, 139 + 5, 139 + 3, 139 + 2, 23, 6}));
  EXPECT_EQ(all.fBlueValues, (QVector<double>{-10, 0}));
  ASSERT_EQ(all.fBlueValueDeltas.size(), 2u);
  EXPECT_EQ(all.fBlueValueDeltas[0][0], 5);
  EXPECT_EQ(all.fBlueValueDeltas[1][0], 3);
  // Only the last of three values blended: the defaults stay, no deltas.
  const QByteArray partly = qmtest::Bytes({139 - 10, 139, 139 + 50, 139 + 4, 139 + 1, 23, 6});
  TMemoryStream partlyStream(partly);
  TPrivateDICT some;
  some.RegionCount = [](int32_t) { return 1; };
  some.LoadFromStream(partlyStream, partly.size());
  EXPECT_EQ(some.fBlueValues, (QVector<double>{-10, 0, 50}));
  EXPECT_TRUE(some.fBlueValueDeltas.empty());
  // FamilyBlues before StdHW: StdHW gets only its own value.
  const TPrivateDICT family = LoadDict<TPrivateDICT>(qmtest::Bytes({139 + 1, 139 + 2, 8, 139 + 60, 10}));
  EXPECT_EQ(family.fStdHW, (QVector<double>{60}));
  // A blended BlueScale keeps its default.
  const TPrivateDICT scale = LoadDict<TPrivateDICT>(qmtest::Bytes({30, 0x0A, 0x05, 0xFF, 139 + 1, 139 + 1, 23, 12, 9}));
  EXPECT_DOUBLE_EQ(scale.fBlueScale, 0.05);
  // vsindex and Subrs are integers.
  const TPrivateDICT subrs = LoadDict<TPrivateDICT>(qmtest::Bytes({139 + 1, 22, 139 + 30, 19}));
  EXPECT_EQ(subrs.fVariationStoreIndex, 1);
  EXPECT_EQ(subrs.fLocalSubrINDEXOffset, 30);
}

TEST(CFF2Structures, FontDictSelectRanges) {
  // Format 3: ranges at 0 (FD 0) and 10 (FD 1), sentinel 20.
  TMemoryStream stream(qmtest::Bytes({3, 0, 2, 0, 0, 0, 0, 10, 1, 0, 20}));
  TFontDICTSelect select(20);
  select.LoadFromStream(stream);
  EXPECT_EQ(select.GetFontDICTIndex(9), 0);
  EXPECT_EQ(select.GetFontDICTIndex(10), 1);
  EXPECT_EQ(select.GetFontDICTIndex(19), 1);
  EXPECT_EQ(ErrorOf([&] { select.GetFontDICTIndex(20); }), QStringLiteral("Glyph index 20 out of bounds"));
  // Ranges that start after glyph 0 leave the first glyphs without a Font DICT.
  TMemoryStream late(qmtest::Bytes({3, 0, 1, 0, 5, 0, 0, 20}));
  TFontDICTSelect gap(20);
  gap.LoadFromStream(late);
  EXPECT_EQ(ErrorOf([&] { gap.GetFontDICTIndex(2); }), QStringLiteral("TFontDICTSelect.GetFontDICTIndex failed"));
  TMemoryStream format0(qmtest::Bytes({0, 1, 0}));
  TFontDICTSelect direct(2);
  direct.LoadFromStream(format0);
  EXPECT_EQ(direct.GetFontDICTIndex(0), 1);
  EXPECT_EQ(ErrorOf([&] { direct.GetFontDICTIndex(2); }), QStringLiteral("Glyph index 2 out of bounds"));
  TMemoryStream bad(qmtest::Bytes({2}));
  TFontDICTSelect other(1);
  EXPECT_EQ(ErrorOf([&] { other.LoadFromStream(bad); }), QStringLiteral("Invalid FontDICTSelect Format"));
}

TCFFGlyphOutline RunCharString(const QByteArray& aCharString, const TIndex* aGlobal = nullptr, const TPrivateDICT* aPrivate = nullptr) {
  TCharString interpreter;
  interpreter.GlobalSubrINDEX = aGlobal;
  interpreter.PrivateDICT = aPrivate;
  TMemoryStream stream(aCharString);
  return interpreter.LoadFromStream(stream, aCharString.size());
}

TEST(CFF2Structures, CharstringContoursMasksAndSubroutineDepth) {
  // A triangle back to its start: the closing point is not repeated.
  const TCFFGlyphOutline triangle = RunCharString(qmtest::Bytes({139 + 10, 139 + 10, 21, 139 + 50, 139, 139 - 50, 139 + 50, 5, 139,
                                                       139 - 50, 5}));
  ASSERT_EQ(triangle.Contours.size(), 1);
  EXPECT_EQ(triangle.Contours[0].size(), 3);
  // Nine stems, the last four implied by the hint mask: two mask bytes, and
  // the mask's bytes are not taken for operators (0x15 would be rmoveto).
  QByteArray masked = qmtest::Bytes({139, 139 + 1, 139, 139 + 1, 139, 139 + 1, 139, 139 + 1, 139, 139 + 1, 18});
  masked += qmtest::Bytes({139, 139 + 1, 139, 139 + 1, 139, 139 + 1, 139, 139 + 1, 19, 0x15, 0x15});
  masked += qmtest::Bytes({139 + 5, 139 + 5, 21, 139 + 10, 6});
  const TCFFGlyphOutline hinted = RunCharString(masked);
  ASSERT_EQ(hinted.Contours.size(), 1);
  EXPECT_EQ(hinted.Contours[0][0].X, 5);
  EXPECT_EQ(hinted.Contours[0][1].X, 15);

  // Global subroutine 0 calls itself: ten calls are read, the eleventh fails.
  const auto chain = [](int aDepth) {
    // Subroutine i calls subroutine i + 1; the last one draws.
    QByteArray data;
    std::vector<uint32_t> offsets{1};
    for (int i = 0; i < aDepth; ++i) {
      data += i + 1 < aDepth ? qmtest::Bytes({139 + (i + 1) - 107, 29}) : qmtest::Bytes({139 + 10, 139 + 10, 21});
      offsets.push_back(uint32_t(data.size() + 1));
    }
    return LoadIndex(IndexBytes(uint32_t(aDepth), 1, offsets, data));
  };
  const QByteArray call0 = qmtest::Bytes({139 - 107, 29});
  const TIndex ten = chain(10);
  EXPECT_EQ(RunCharString(call0, &ten).Contours.size(), 1);
  const TIndex eleven = chain(11);
  EXPECT_EQ(ErrorOf([&] { RunCharString(call0, &eleven); }), QStringLiteral("Subroutine stack limit exceeded 10"));
  // A local call without local subroutines names the missing index.
  const TPrivateDICT empty;
  EXPECT_TRUE(ErrorOf([&] { RunCharString(call0.left(1) + qmtest::Bytes({10}), &ten, &empty); }).contains(QLatin1String("List index")));
}

}  // namespace

namespace {

// An HVAR (or VVAR) of one region, wght (0, 1, 1), and two rows (+30, and
// -20 for HVAR, +20 for VVAR: advance heights stay positive), with the
// advance map (and for VVAR the origin map) given as bytes.
QByteArray GlyphMetricsTable(bool aVertical, const QByteArray& aMap, uint16_t aMajor = 1) {
  const uint32_t header = aVertical ? 24 : 20;
  TMemoryStream store;
  WriteUInt16BE(store, 1);   // format
  WriteUInt32BE(store, 12);  // region list
  WriteUInt16BE(store, 1);
  WriteUInt32BE(store, 28);  // variation data
  WriteUInt16BE(store, 2);   // axes
  WriteUInt16BE(store, 1);   // regions
  for (const double v : {0.0, 1.0, 1.0, 0.0, 0.0, 0.0}) WriteF2Dot14(store, v);
  WriteUInt16BE(store, 2);  // rows
  WriteUInt16BE(store, 1);  // word columns
  WriteUInt16BE(store, 1);  // region indexes
  WriteUInt16BE(store, 0);
  WriteInt16BE(store, 30);
  WriteInt16BE(store, aVertical ? 20 : -20);
  TMemoryStream s;
  WriteUInt16BE(s, aMajor);
  WriteUInt16BE(s, 0);
  WriteUInt32BE(s, header);
  WriteUInt32BE(s, header + uint32_t(store.Size()));  // advance map
  WriteUInt32BE(s, 0);
  WriteUInt32BE(s, 0);
  if (aVertical) WriteUInt32BE(s, header + uint32_t(store.Size()));  // the origin map: the same
  s.WriteBuffer(store.Bytes().constData(), store.Size());
  s.WriteBuffer(aMap.constData(), aMap.size());
  return s.Bytes();
}

}  // namespace

TEST_F(CFF2FontImport, GlyphMetricsVariationsOfBothMapFormats) {
  struct Case {
    const char* what;
    QByteArray map;
    std::vector<int> deltas;  // per glyph at wght 1 (HVAR's); the last repeats
  };
  const Case cases[] = {
      // Format 0, one-byte entries of 4 inner bits: glyph 0 row 1, glyph 1 row 0.
      {"format 0", qmtest::Bytes({0, 0x03, 0, 2, 0x01, 0x00}), {-20, 30, 30}},
      // Format 1: a 32-bit count, two-byte entries of 8 inner bits.
      {"format 1", qmtest::Bytes({1, 0x17, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0}), {30, -20, 30}},
      // An inner index that names no row varies nothing.
      {"no row", qmtest::Bytes({0, 0x03, 0, 1, 0x07}), {0, 0, 0}},
  };
  TFontMaster* bold = nullptr;
  for (const bool vertical : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (vertical ? " VVAR" : " HVAR"));
      TFontContainer font;
      Import(font, ReadFile(fontPath));
      ASSERT_TRUE(font.FontMasters().FindByTuple(TupleFromText(QStringLiteral("1,0")), bold) && bold);
      std::vector<int> before;
      for (int g = 0; g < font.Count(); ++g) {
        const TOutlineMetrics& m = font.Items(g)->Layers().DefaultMaster()->Metrics();
        before.push_back(vertical ? m.IntValueAH() : m.IntValueAW());
      }
      TMemoryStream table(GlyphMetricsTable(vertical, c.map));
      TVarImporter importer(font);
      if (vertical)
        importer.LoadFromStreamVVAR(table);
      else
        importer.LoadFromStreamHVAR(table);
      for (int g = 0; g < font.Count(); ++g) {
        int delta = c.deltas[size_t(std::min<int>(g, int(c.deltas.size()) - 1))];
        if (vertical && delta < 0) delta = -delta;
        const TOutlineMetrics& m = font.Items(g)->Layers().FindByMaster(bold)->Metrics();
        EXPECT_EQ(vertical ? m.IntValueAH() : m.IntValueAW(), before[size_t(g)] + delta) << g;
        if (vertical) {
          EXPECT_EQ(m.VerticalOffset(), delta) << g;
        }
        // The default master keeps its own.
        const TOutlineMetrics& d = font.Items(g)->Layers().DefaultMaster()->Metrics();
        EXPECT_EQ(vertical ? d.IntValueAH() : d.IntValueAW(), before[size_t(g)]) << g;
      }
    }

  // Another major version changes nothing; a map that runs past the table fails.
  TFontContainer font;
  Import(font, ReadFile(fontPath));
  ASSERT_TRUE(font.FontMasters().FindByTuple(TupleFromText(QStringLiteral("1,0")), bold) && bold);
  const int advance = font.Items(1)->Layers().FindByMaster(bold)->Metrics().IntValueAW();
  TVarImporter importer(font);
  TMemoryStream newer(GlyphMetricsTable(false, qmtest::Bytes({0, 0x03, 0, 1, 0x01}), 2));
  importer.LoadFromStreamHVAR(newer);
  EXPECT_EQ(font.Items(1)->Layers().FindByMaster(bold)->Metrics().IntValueAW(), advance);
  TMemoryStream huge(GlyphMetricsTable(false, qmtest::Bytes({1, 0x17, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1})));
  EXPECT_TRUE(ErrorOf([&] { importer.LoadFromStreamHVAR(huge); }).contains(QLatin1String("runs past the table")));
}
