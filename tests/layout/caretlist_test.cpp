// The GDEF ligature caret list from the "caret" anchors and back.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <vector>

#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/testsupport.h"
#include "layouttestsupport.h"
#include "tablerwtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using layouttest::WordAt;

using layouttest::Words;

// The glyph's "caret" anchors on the default master; std::nullopt stands
// for a NULL anchor.
void SetCarets(tablerwtest::TTableDocument& aDoc, int aGlyph, std::initializer_list<std::optional<int>> aCarets) {
  // ForceClass makes the class when the document has none, so a test may call this on a fresh
  // document.
  TAnchorClass* c = aDoc.Set().AnchorClasses().ForceClass(kCaretAnchorClassName);
  TVarAnchorSet* set = aDoc.Set().Anchors().ForceAnchorSet(aDoc.Font.Items(aGlyph), c, false);
  TVarAnchorLayerPrimary* layer = set->AnchorsLayers().ForceMaster(aDoc.Font.FontMasters().DefaultMaster());
  for (const std::optional<int>& caret : aCarets) {
    TOTGPOSAnchor* anchor = layer->Anchors().Add();
    // A NULL anchor also gets coordinate 0, so only this flag tells it from a real caret at 0.
    anchor->IsNULL = !caret.has_value();
    anchor->XCoord = int16_t(caret.value_or(0));
  }
}

// "glyph:caret,caret" per glyph that has carets, in glyph order.
QStringList Carets(tablerwtest::TTableDocument& aDoc) {
  // Only the default master is listed, so a caret that moves in another master shows just its
  // default coordinate. The lines have the same form as the oracle's decoded output, which lets a
  // test compare the two directly.
  QStringList lines;
  const TAnchorClass* c = aDoc.Set().AnchorClasses().FindClass(kCaretAnchorClassName);
  if (!c) return lines;
  for (int32_t i = 0; i < aDoc.Font.Count(); ++i) {
    const TVarAnchorSet* set = aDoc.Set().Anchors().FindAnchorSet(aDoc.Font.Items(i), c, false);
    if (!set) continue;
    QStringList carets;
    const TOTGPOSAnchorList& anchors = set->AnchorsLayers().DefaultMaster()->Anchors();
    // An AnchorPoint of 0 or more means the caret sits on that contour point and prints as "@12";
    // a caret placed by coordinate has -1 there and prints its XCoord.
    for (int32_t k = 0; k < anchors.Count(); ++k)
      carets << (anchors.Item(k)->AnchorPoint >= 0 ? QStringLiteral("@%1").arg(anchors.Item(k)->AnchorPoint)
                                                   : QString::number(anchors.Item(k)->XCoord));
    lines << QStringLiteral("%1:%2").arg(i).arg(carets.join(QLatin1Char(',')));
  }
  return lines;
}

// Has an outside script decode a caret list given as hex ("decode"), or fetch one from a font file
// ("font"). An empty optional means the script gave no answer, so callers must test the result
// before using it.
std::optional<QStringList> CaretOracle(const QStringList& aArguments) {
  return layouttest::RunFixtureOracle(QStringLiteral("caret_oracle.py"), aArguments);
}

}  // namespace

TEST(LigCaretList, CaretAnchorsBecomeLigGlyphsInCoordinateOrder) {
  tablerwtest::TTableDocument doc(10);
  EXPECT_TRUE(SaveLigCaretList(doc.Set()).isEmpty());  // no "caret" class
  doc.Set().AnchorClasses().ForceClass(kCaretAnchorClassName);
  EXPECT_TRUE(SaveLigCaretList(doc.Set()).isEmpty());  // no glyph with carets
  SetCarets(doc, 3, {250});
  SetCarets(doc, 7, {600, std::nullopt, 300});  // NULL skipped, then sorted
  SetCarets(doc, 8, {300, 600});                // the same carets: one LigGlyph
  const QByteArray list = SaveLigCaretList(doc.Set());
  ASSERT_GE(list.size(), 10);
  // The list starts with the Coverage offset at byte 0 and the LigGlyph count at 2; the LigGlyph
  // offsets follow from 4 in glyph order. Glyphs 3, 7 and 8 thus have theirs at 4, 6 and 8, and
  // equal words at 6 and 8 mean that 7 and 8 share one table.
  EXPECT_EQ(WordAt(list, 2), 3);
  EXPECT_EQ(WordAt(list, 6), WordAt(list, 8));
  // CaretValue offsets count from the start of their LigGlyph, not of the list, so each lookup
  // below adds the LigGlyph's own offset first.
  const int first = WordAt(list, 4);
  EXPECT_EQ(list.mid(first, 2), Words({1}));                                 // caretCount 1
  EXPECT_EQ(list.mid(first + WordAt(list, first + 2), 4), Words({1, 250}));   // format 1, 250
  if (const std::optional<QStringList> decoded = CaretOracle({QStringLiteral("decode"), QString::fromLatin1(list.toHex())})) {
    EXPECT_EQ(*decoded, QStringList({"3:250", "7:300,600", "8:300,600"}));
  }

  // The GDEF header points at the list.
  const QByteArray gdef = doc.WriteGDEF();
  // Byte 8 of the GDEF header holds the offset of the caret list, and 0 there would mean the table
  // has none.
  ASSERT_GT(WordAt(gdef, 8), 0);
  EXPECT_EQ(gdef.mid(WordAt(gdef, 8), list.size()), list);

  // Read back into another document.
  tablerwtest::TTableDocument other(10);
  TMemoryStream stream(list);
  LoadLigCaretList(other.Set(), stream);
  // The NULL anchor is gone and glyph 7 comes back as 300,600: the written order is kept, not the
  // order in which the anchors were set.
  EXPECT_EQ(Carets(other), QStringList({"3:250", "7:300,600", "8:300,600"}));
}

// The list follows the glyph ids, whatever order the glyphs got their
// anchors in; a glyph with anchors of another class only is left out.
TEST(LigCaretList, GlyphsInIdOrderWhateverOrderTheirAnchorsCameIn) {
  tablerwtest::TTableDocument doc(10);
  // Glyph 9 gets its carets before glyph 2, so a writer that followed the order of creation would
  // put 9 first.
  SetCarets(doc, 9, {100});
  TAnchorClass* other = doc.Set().AnchorClasses().ForceClass(QStringLiteral("top"));
  doc.Set().Anchors().ForceAnchorSet(doc.Font.Items(5), other, false);
  SetCarets(doc, 2, {200});
  const QByteArray list = SaveLigCaretList(doc.Set());
  ASSERT_GE(list.size(), 8);
  EXPECT_EQ(WordAt(list, 2), 2);
  EXPECT_EQ(list.mid(WordAt(list, 0), 8), Words({1, 2, 2, 9}));  // coverage format 1: glyphs 2 and 9
  // LigGlyph offsets run parallel to the Coverage: the first must lead to glyph 2's caret at 200,
  // the second to glyph 9's at 100. Sorting only one of the two would swap the carets.
  const int first = WordAt(list, 4);
  EXPECT_EQ(list.mid(first + WordAt(list, first + 2), 4), Words({1, 200}));
  const int second = WordAt(list, 6);
  EXPECT_EQ(list.mid(second + WordAt(list, second + 2), 4), Words({1, 100}));
}

// The list below has its Coverage at byte 6 and its LigGlyph at 12, whose offsets 6 and 10 lead to
// the CaretValues at 18 and 22. A point caret stores a point index and no coordinate, so 12 must
// not be sorted against 250.
TEST(LigCaretList, ContourPointCaretsAreKeptInTheirOrder) {
  // Glyph 3: a caret at 250, then one at contour point 12 (format 2).
  const QByteArray list = Words({6, 1, 12, 1, 1, 3, 2, 6, 10, 1, 250, 2, 12});
  tablerwtest::TTableDocument doc(10);
  TMemoryStream stream(list);
  LoadLigCaretList(doc.Set(), stream);
  const TAnchorClass* c = doc.Set().AnchorClasses().FindClass(kCaretAnchorClassName);
  ASSERT_NE(c, nullptr);
  const TOTGPOSAnchorList& anchors =
      doc.Set().Anchors().FindAnchorSet(doc.Font.Items(3), c, false)->AnchorsLayers().DefaultMaster()->Anchors();
  ASSERT_EQ(anchors.Count(), 2);
  EXPECT_EQ(anchors.Item(0)->XCoord, 250);
  EXPECT_EQ(anchors.Item(0)->AnchorPoint, -1);
  EXPECT_EQ(anchors.Item(1)->AnchorPoint, 12);
  // Writing has to pick the format for each caret: format 1 for the one with a coordinate, format
  // 2 for the one with a contour point.
  const QByteArray written = SaveLigCaretList(doc.Set());
  const int ligGlyph = WordAt(written, 4);
  ASSERT_EQ(WordAt(written, ligGlyph), 2);
  EXPECT_EQ(written.mid(ligGlyph + WordAt(written, ligGlyph + 2), 4), Words({1, 250}));
  EXPECT_EQ(written.mid(ligGlyph + WordAt(written, ligGlyph + 4), 4), Words({2, 12}));
  if (const std::optional<QStringList> decoded =
          CaretOracle({QStringLiteral("decode"), QString::fromLatin1(written.toHex())})) {
    EXPECT_EQ(*decoded, QStringList({"3:250,@12"}));
  }
}

TEST(LigCaretList, CaretsThatMoveBetweenMastersWriteFormat3AndReadBack) {
  // Both documents need the same axis and a default master at 0.0, because the stored deltas only
  // have a meaning relative to them.
  auto variable = [](tablerwtest::TTableDocument& aDoc) {
    tablerwtest::AddWeightAxis(aDoc);
    aDoc.Font.FontMasters().DefaultMaster()->SetTuple(TVarTuple({0.0}));
  };
  tablerwtest::TTableDocument doc(10);
  variable(doc);
  TFontMaster* bold = doc.Font.FontMasters().AddMaster(TVarTuple({1.0}));
  doc.Font.FontMasters().RebuildIds();
  SetCarets(doc, 3, {250, 500});
  TAnchorClass* c = doc.Set().AnchorClasses().FindClass(kCaretAnchorClassName);
  TVarAnchorSet* set = doc.Set().Anchors().FindAnchorSet(doc.Font.Items(3), c, false);
  TVarAnchorLayerPrimary* boldLayer = set->AnchorsLayers().ForceMaster(bold);
  // Only the first caret differs between the masters, by 280 - 250 = 30. It alone needs format 3
  // and a delta; the second has equal values and stays in format 1.
  boldLayer->Anchors().ForceAnchor(0)->XCoord = 280;  // moves
  boldLayer->Anchors().ForceAnchor(1)->XCoord = 500;  // stays
  const QByteArray list = SaveLigCaretList(doc.Set());
  const int ligGlyph = WordAt(list, 4);
  ASSERT_EQ(WordAt(list, ligGlyph), 2);
  // Format 3 holds the format, the default coordinate and, at byte 4, an offset from the
  // CaretValue to its device table. That table is a VariationIndex here: outer index 0, inner
  // index 0 and the marker 0x8000, which lead to the single delta set checked below.
  const int first = ligGlyph + WordAt(list, ligGlyph + 2);
  EXPECT_EQ(list.mid(first, 4), Words({3, 250}));
  EXPECT_EQ(list.mid(first + WordAt(list, first + 4), 6), Words({0, 0, 0x8000}));
  EXPECT_EQ(list.mid(ligGlyph + WordAt(list, ligGlyph + 4), 4), Words({1, 500}));
  ASSERT_EQ(doc.Font.ItemVariationStore().ItemVariationDataSubtables().Count(), 1);
  EXPECT_EQ(doc.Font.ItemVariationStore().ItemVariationDataSubtables()[0].DeltaSets[0][0], 30);

  // Read into a font with the same store: the bold master gets its carets.
  tablerwtest::TTableDocument back(10);
  variable(back);
  TMemoryStream storeBytes;
  // The caret list holds only indexes into the variation store, so the store has to be in the
  // second font before the list is read.
  doc.Font.ItemVariationStore().SaveToStream(storeBytes, 1);
  // Saving leaves the position behind the written bytes; loading has to start from the first.
  storeBytes.SetPosition(0);
  back.Font.ItemVariationStore().LoadFromStream(storeBytes, 1);
  TMemoryStream stream(list);
  LoadLigCaretList(back.Set(), stream);
  // This font was given only its default master, so the second one can only come from what was
  // loaded.
  ASSERT_EQ(back.Font.FontMasters().Count(), 2);
  TFontMaster* backBold = back.Font.FontMasters().Items(1);
  const TAnchorClass* backClass = back.Set().AnchorClasses().FindClass(kCaretAnchorClassName);
  const TVarAnchorLayerPrimary* layer =
      back.Set().Anchors().FindAnchorSet(back.Font.Items(3), backClass, false)->AnchorsLayers().FindByLayer(backBold);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Anchors().Count(), 2);
  EXPECT_EQ(layer->Anchors().Item(0)->XCoord, 280);
  // The caret that stays has no delta, yet the bold layer must hold it too, or its carets would no
  // longer match the default master's by index.
  EXPECT_EQ(layer->Anchors().Item(1)->XCoord, 500);
  EXPECT_EQ(SaveLigCaretList(back.Set()), list);
}

TEST(LigCaretList, ASharedVaryingCaretKeepsNoPointerToTheDeviceItGaveUp) {
  // Glyph 4's first caret equals glyph 3's only one, moving alike: it takes
  // 3's table and its own device is freed. The entry stays in the packer;
  // compared or written later, it must not reach it.
  tablerwtest::TTableDocument doc(10);
  tablerwtest::AddWeightAxis(doc);
  doc.Font.FontMasters().DefaultMaster()->SetTuple(TVarTuple({0.0}));
  TFontMaster* bold = doc.Font.FontMasters().AddMaster(TVarTuple({1.0}));
  doc.Font.FontMasters().RebuildIds();
  SetCarets(doc, 3, {250});
  SetCarets(doc, 4, {250, 500});
  TAnchorClass* c = doc.Set().AnchorClasses().FindClass(kCaretAnchorClassName);
  std::vector<const TVarAnchorSet*> sets;
  for (int glyph : {3, 4}) {
    TVarAnchorSet* set = doc.Set().Anchors().FindAnchorSet(doc.Font.Items(glyph), c, false);
    // Both first carets go from 250 to 280, so their values and their deltas are alike and the
    // packer can share one table.
    set->AnchorsLayers().ForceMaster(bold)->Anchors().ForceAnchor(0)->XCoord = 280;
    sets.push_back(set);
  }
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  // Each pass hands over the position where its offset will stand, 0 for glyph 3 and 2 for glyph
  // 4, and writes the returned value there. The real offsets can be read from these two places
  // once ProcessAll has run.
  for (const TVarAnchorSet* set : sets)
    WriteUInt16BE(stream, uint16_t(optimizer.OptStoreLigatureGlyph(stream, stream.Position(), TOffsetFormat::ofuint16,
                                                                   doc.Set(), *set)));
  // Checked before ProcessAll: the entry that shares glyph 3's table still has its format and
  // coordinate, but 0 where a device offset would go.
  EXPECT_EQ(layouttest::SharedEntryBytes(optimizer, 1u), Words({3, 250, 0}));

  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  // Two steps lead to a caret: the word at 0 or 2 gives the LigGlyph, and the word 2 bytes into
  // that gives its first caret, counted from the LigGlyph. Equal sums mean both glyphs use the
  // same bytes.
  const int caret3 = WordAt(bytes, 0) + WordAt(bytes, WordAt(bytes, 0) + 2);
  const int caret4 = WordAt(bytes, 2) + WordAt(bytes, WordAt(bytes, 2) + 2);
  EXPECT_EQ(caret3, caret4);
  EXPECT_EQ(bytes.mid(caret3, 4), Words({3, 250}));
  EXPECT_EQ(bytes.mid(caret3 + WordAt(bytes, caret3 + 4), 6), Words({0, 0, 0x8000}));
}

TEST(LigCaretList, DamagedListsRaise) {
  struct Case {
    QByteArray bytes;
    const char* message;
  };
  // The Coverage at 6, the LigGlyph at 12 with its CaretValue at 16.
  const Case cases[] = {
      {Words({6, 1, 12, 1, 1, 3, 1, 4, 1, 250}), nullptr},
      {Words({6, 2, 12, 1, 1, 3, 1, 4, 1, 250}).left(4), "counts"},
      {Words({6, 1, 12, 1, 1, 3, 1, 4, 9, 250}), "Unknown CaretValue format (9)"},
      {Words({6, 1, 12, 1, 1, 30, 1, 4, 1, 250}), "LigCaretList glyph 30 is outside the font"},
      {Words({8, 2, 14, 14, 1, 1, 3, 1, 4, 1, 250}), "LigCaretList: Coverage(1) and LigGlyph(2) counts do not match"},
  };
  // A null message means the bytes must load. "counts" is no real text: it accepts a read error or
  // a reader exception with any message, as for the second case, whose 4 bytes announce two
  // LigGlyphs and end before their offsets. Any other text must match the exception's message
  // exactly.
  for (const Case& c : cases) {
    tablerwtest::TTableDocument doc(10);
    TMemoryStream stream(c.bytes);
    try {
      LoadLigCaretList(doc.Set(), stream);
      EXPECT_EQ(c.message, nullptr) << c.bytes.toHex().toStdString();
    } catch (const EOTLFTableReaderException& e) {
      ASSERT_NE(c.message, nullptr) << e.Message().toStdString();
      if (QByteArray(c.message) != "counts") {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
      }
    } catch (const EReadError&) {
      EXPECT_EQ(QByteArray(c.message ? c.message : ""), "counts");
    }
  }
  // The first case reads one caret of 250 at glyph 3.
  tablerwtest::TTableDocument doc(10);
  TMemoryStream stream(cases[0].bytes);
  LoadLigCaretList(doc.Set(), stream);
  EXPECT_EQ(Carets(doc), QStringList({"3:250"}));
}

TEST(LigCaretList, ARealFontsCaretsReadAndWriteBackTheSame) {
  int compared = 0;
  for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"}) {
    // A font that is not installed is passed over, so the test can also run with just one of them.
    if (!QFileInfo::exists(QString::fromLatin1(path))) continue;
    const std::optional<QStringList> listing = CaretOracle({QStringLiteral("font"), QString::fromLatin1(path)});
    if (!listing) GTEST_SKIP() << "fontTools is not available";
    ASSERT_EQ(listing->size(), 2);
    // The first line of the listing has seven characters before the number that sizes the
    // document; the second line is the caret list in hex. The document needs enough glyphs,
    // because the reader refuses a glyph id outside the font.
    tablerwtest::TTableDocument doc(listing->first().mid(7).toInt());
    TMemoryStream stream(QByteArray::fromHex(listing->at(1).toLatin1()));
    LoadLigCaretList(doc.Set(), stream);
    const QByteArray written = SaveLigCaretList(doc.Set());
    // Both lists are compared as decoded carets and not as bytes, since the same carets can be
    // packed in more than one way.
    const std::optional<QStringList> ours = CaretOracle({QStringLiteral("decode"), QString::fromLatin1(written.toHex())});
    const std::optional<QStringList> theirs = CaretOracle({QStringLiteral("decode"), listing->at(1)});
    ASSERT_TRUE(ours && theirs);
    EXPECT_EQ(*ours, *theirs) << path;
    EXPECT_EQ(Carets(doc), *theirs) << path;
    ++compared;
  }
  // Without this the test would pass although nothing had been compared.
  if (compared == 0) GTEST_SKIP() << "no font with carets installed";
}
