/*
 * Tests how GPOS attachment subtables (mark-to-base, mark-to-mark, mark-to-ligature and cursive)
 * are read, written, measured, regrouped and saved. Small builders produce big-endian input, Read
 * fills a subtable of a TMarkDocument, and Written gives the bytes back. The subtable holds glyph
 * classes and pairs, while the coordinates live in the document's anchor set, keyed by glyph,
 * anchor class, side, component and master. Output is checked at computed offsets or decoded by
 * fontTools through mark_oracle.py; where fontTools cannot run, those tests skip.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <optional>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.marktoligature.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Layout document that owns the axes, masters and variation store its feature set works with. The
// set is given the addresses of Masters and Store, so both have to outlive it. An update of the
// font stays open from the constructor to the destructor, and everything a test does happens
// inside it.
class TMarkDocument : public layouttest::TLayoutDocument {
 public:
  // A variable document has a weight axis and a Bold master at its maximum.
  explicit TMarkDocument(int32_t aGlyphCount = 40, bool aVariable = false)
      : TLayoutDocument(aGlyphCount), Masters(Axes) {
    RegisterGPOSAttachmentLookups(*Set);
    if (aVariable) {
      TVariationAxis* axis = Axes.AddVariationAxis();
      axis->AxisTag = TTag("wght");
      // With 100, 400 and 900, the default 400 normalizes to 0 and the maximum 900 to 1.0, the
      // position given to the Bold master below.
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    if (aVariable) {
      Bold = Masters.AddMaster(TVarTuple({1.0}));
      Bold->SetName(QStringLiteral("Bold"));
      Masters.RebuildIds();
    }
    Set->SetVariationModel(&Masters, &Store);
    // Reading anchors changes glyphs, as inside a font import.
    Font.BeginUpdate();
  }
  // Closes the update the constructor opened. Set belongs to the base class, so on its own it
  // would be destroyed after Axes, Masters and Store; resetting it here ends the set while the
  // objects it was given still exist.
  ~TMarkDocument() {
    Font.EndUpdate(false);
    Set.reset();
  }

  // Each call makes a new lookup with one subtable, so two calls never share a lookup. The lookup
  // is named by a count taken after it was added. The static_cast is unchecked: aType must be a
  // type whose subtables derive from TGPOSMarkToXXXLookupSub.
  TGPOSMarkToXXXLookupSub* AddSub(uint8_t aType = lookuptype::MarkToBase) {
    TAbstractFeatureSetLookup* lookup = Set->AddLookup(aType);
    lookup->SetName(QStringLiteral("L%1").arg(Set->Lookups().Count()));
    return static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
  }
  // Looks only at component 0 on the default master and gives null when the glyph has no such
  // anchor. Tests that need another ligature component or the Bold master call FindAnchor
  // themselves.
  TOTGPOSAnchor* Anchor(int aGlyph, TAnchorClass* aClass, bool aMark) const {
    return Set->Anchors().FindAnchor(Glyph(aGlyph), aClass, aMark, 0, nullptr);
  }
  // A null aMaster addresses the default master, so a varying anchor takes two calls: one without
  // a master and one with Bold. The coordinates are narrowed to int16_t, the width they have in
  // the font, so values have to lie between -32768 and 32767.
  void SetAnchor(int aGlyph, TAnchorClass* aClass, bool aMark, int aX, int aY, TFontMaster* aMaster = nullptr) {
    TOTGPOSAnchor* anchor = Set->Anchors().ForceAnchor(Glyph(aGlyph), aClass, aMark, 0, aMaster);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }
  // One id goes to ForceByGlyphId, which answers with a single-glyph class. Several ids make a new
  // user class on each call, so asking twice for {1, 2} gives two different classes. Its name uses
  // the count before it is added. Tests that compare classes should therefore keep the returned
  // pointer.
  TGlyphClass* ClassOf(std::vector<int> aIds) {
    if (aIds.size() == 1) return Classes().ForceByGlyphId(aIds[0]);
    auto* c = new TGlyphClass(Set.get(), TGlyphClassSource::gcsUser);
    for (int id : aIds) c->AddGlyphByID(id);
    c->SetName(QStringLiteral("c%1").arg(Classes().Count()));
    Classes().Add(c);
    return c;
  }

  // Declared before Masters because Masters is constructed from it, and members are built in the
  // order of their declaration.
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
  // Stays null in a document that isn't variable. Passing it to SetAnchor there would change the
  // default master's anchor instead of adding a second one.
  TFontMaster* Bold = nullptr;
};

// One record of a MarkArray. Class is written as it stands, without a check against the class
// count, which lets a test produce an out-of-range class. An empty Anchor becomes offset 0.
struct TMarkRec {
  int Glyph, Class;
  std::optional<std::pair<int, int>> Anchor;
};
// One row of a BaseArray. The list may be shorter than the class count; MarkBase writes offset 0
// for the classes it lacks, so {1, {}} is a base without anchors.
struct TBaseRec {
  int Glyph;
  std::vector<std::optional<std::pair<int, int>>> Anchors;  // one per class
};

// Writes the high byte first, as OpenType stores numbers, and keeps the low 16 bits. Negative
// coordinates thus come out in two's complement: -20 gives FF EC.
void AppendU16(QByteArray& aBytes, int aValue) {
  aBytes.append(char((aValue >> 8) & 0xFF));
  aBytes.append(char(aValue & 0xFF));
}

// Builds a format 1 coverage, a count and a plain glyph list. A glyph's position in it is the
// index of its record, and the format wants ascending ids, so callers list their glyphs in that
// order; nothing is sorted here. {10, 11} gives 0001 0002 000A 000B.
QByteArray MarkCoverage(const std::vector<int>& aGlyphs) {
  QByteArray bytes;
  AppendU16(bytes, 1);
  AppendU16(bytes, int(aGlyphs.size()));
  for (int g : aGlyphs) AppendU16(bytes, g);
  return bytes;
}

// A MarkBasePos subtable: header, coverages, MarkArray, BaseArray, each
// anchor in its own table of aAnchorFormat (format 2 carries a point index).
QByteArray MarkBase(int aClassCount, const std::vector<TMarkRec>& aMarks, const std::vector<TBaseRec>& aBases,
                    int aAnchorFormat = 1, int aMarkCountDelta = 0, int aBaseCountDelta = 0) {
  // A table takes 6 bytes in format 1, 8 in format 2 and 10 in format 3. Any other number gets the
  // 6-byte layout under its own format value, which is how a test writes a format OpenType doesn't
  // define.
  auto anchorTable = [&](std::pair<int, int> a) {
    QByteArray t;
    AppendU16(t, aAnchorFormat);
    AppendU16(t, a.first);
    AppendU16(t, a.second);
    if (aAnchorFormat == 2) AppendU16(t, 7);
    if (aAnchorFormat == 3) t += QByteArray(4, '\0');  // no device tables
    return t;
  };
  std::vector<int> markGlyphs, baseGlyphs;
  for (const auto& m : aMarks) markGlyphs.push_back(m.Glyph);
  for (const auto& b : aBases) baseGlyphs.push_back(b.Glyph);
  QByteArray markArray;
  // The delta alters only the stored count, not the records or the coverage, so a nonzero delta
  // makes the two disagree while the offsets stay right.
  AppendU16(markArray, int(aMarks.size()) + aMarkCountDelta);
  QByteArray markAnchors;
  // Anchor offsets count from the start of the MarkArray, past the 2-byte count and 4 bytes for
  // each record. With two marks the first anchor lies at 2 + 4 * 2 = 10.
  const int markAnchorsAt = 2 + 4 * int(aMarks.size());
  for (const auto& m : aMarks) {
    AppendU16(markArray, m.Class);
    if (m.Anchor) {
      AppendU16(markArray, markAnchorsAt + int(markAnchors.size()));
      markAnchors += anchorTable(*m.Anchor);
    } else {
      AppendU16(markArray, 0);
    }
  }
  markArray += markAnchors;
  QByteArray baseArray;
  AppendU16(baseArray, int(aBases.size()) + aBaseCountDelta);
  QByteArray baseAnchors;
  // The BaseArray holds one offset for each base and class, row by row, ahead of its anchors. Two
  // bases with two classes need 2 + 2 * 2 * 2 = 10 bytes, so the first anchor lies at 10 from the
  // array's start.
  const int baseAnchorsAt = 2 + 2 * aClassCount * int(aBases.size());
  for (const auto& b : aBases)
    for (int c = 0; c < aClassCount; ++c) {
      // The size test has to come first: a row may have fewer entries than there are classes, and
      // indexing it then would read past its end.
      if (c < int(b.Anchors.size()) && b.Anchors[size_t(c)]) {
        AppendU16(baseArray, baseAnchorsAt + int(baseAnchors.size()));
        baseAnchors += anchorTable(*b.Anchors[size_t(c)]);
      } else {
        AppendU16(baseArray, 0);
      }
    }
  baseArray += baseAnchors;
  const QByteArray markCoverage = MarkCoverage(markGlyphs), baseCoverage = MarkCoverage(baseGlyphs);
  QByteArray bytes;
  // The header has six 16-bit fields, so the first coverage starts at 12. With one mark and one
  // base each coverage takes 6 bytes, which puts the base coverage at 18 and the MarkArray at 24.
  const int markCoverageAt = 12, baseCoverageAt = markCoverageAt + int(markCoverage.size());
  const int markArrayAt = baseCoverageAt + int(baseCoverage.size());
  const int baseArrayAt = markArrayAt + int(markArray.size());
  AppendU16(bytes, 1);
  AppendU16(bytes, markCoverageAt);
  AppendU16(bytes, baseCoverageAt);
  AppendU16(bytes, aClassCount);
  AppendU16(bytes, markArrayAt);
  AppendU16(bytes, baseArrayAt);
  return bytes + markCoverage + baseCoverage + markArray + baseArray;
}

using layouttest::Written;

using layouttest::Read;

// A class of one glyph prints as a bare id such as 10, any other as a bracketed list such as [11
// 12]. The order is that of the class's own glyph list, so the expected strings also check the
// order.
QString DescribeMark(const TGlyphClass* aClass) {
  QStringList ids;
  for (const TGlyphCore* g : aClass->Glyphs()) ids << QString::number(g->GlyphIndex());
  return ids.size() == 1 ? ids[0] : QLatin1Char('[') + ids.join(QLatin1Char(' ')) + QLatin1Char(']');
}

QStringList DescribeMark(const TGlyphClassReferenceList& aList) {
  QStringList out;
  for (const TGlyphClass* c : aList) out << DescribeMark(c);
  return out;
}

// Null prints as none, which keeps a missing anchor apart from one that exists at 0,0.
QString DescribeMark(const TOTGPOSAnchor* aAnchor) {
  if (!aAnchor) return QStringLiteral("none");
  return QStringLiteral("%1,%2").arg(aAnchor->XCoord).arg(aAnchor->YCoord);
}

// The casts keep a byte of 0x80 or more from being sign-extended where char is signed: 01 F4 gives
// 500. The result is unsigned, and the caller has to make sure that both bytes exist.
int U16At(const QByteArray& aBytes, int aOffset) {
  return (uint8_t(aBytes[aOffset]) << 8) | uint8_t(aBytes[aOffset + 1]);
}

// fontTools' decoding (mark_oracle.py); nullopt when fontTools cannot run.
std::optional<QStringList> MarkOracle(const QStringList& aArguments, const QStringList& aInput = {}) {
  return layouttest::RunFixtureOracle(QStringLiteral("mark_oracle.py"), aArguments, aInput);
}

}  // namespace

TEST(MarkToBase, ReadingMakesAnAnchorClassPerMarkClassAndMovesTheAnchorsIntoTheGlyphs) {
  TMarkDocument doc;
  TAnchorClass* existing = doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  Read(sub, MarkBase(2,
                     {{10, 0, std::pair{100, 500}},
                      {11, 1, std::pair{110, -20}},
                      {12, 1, std::pair{120, -20}},
                      {13, 1, std::nullopt}},
                     {{1, {std::pair{250, 700}, std::pair{250, 0}}}, {2, {std::pair{300, 720}, std::nullopt}}}));
  // The class created beforehand stays at index 0, and the subtable's two mark classes add one
  // each behind it, in mark class order: 1 + 2 = 3.
  ASSERT_EQ(doc.Set->AnchorClasses().Count(), 3);
  TAnchorClass* first = doc.Set->AnchorClasses().Items(1);
  TAnchorClass* second = doc.Set->AnchorClasses().Items(2);
  EXPECT_NE(first->Name(), existing->Name());
  EXPECT_NE(first->Name(), second->Name());

  EXPECT_EQ(DescribeMark(sub->Mark()), QStringList({"10", "[11 12 13]"}));
  // Mark class 0 holds glyph 10 alone and so uses a single-glyph class. The three marks of class 1
  // need a class of their own, whose generated name starts with the prefix checked next.
  EXPECT_TRUE(sub->Mark()[0]->IsSingleClass());
  EXPECT_TRUE(sub->Mark()[1]->Name().startsWith(QStringLiteral("M2B_M_"))) << sub->Mark()[1]->Name().toStdString();
  EXPECT_EQ(DescribeMark(sub->Base()), QStringList({"[1 2]"}));
  EXPECT_TRUE(sub->Base()[0]->Name().startsWith(QStringLiteral("M2B_B_")));
  ASSERT_EQ(sub->Pairs().Count(), 2);
  EXPECT_EQ(sub->Pairs().Items(0)->MarkClass(), sub->Mark()[0]);
  EXPECT_EQ(sub->Pairs().Items(0)->AnchorClass(), first);
  EXPECT_EQ(sub->Pairs().Items(1)->AnchorClass(), second);

  const struct {
    int Glyph;
    TAnchorClass* Class;
    bool Mark;
    const char* Expected;
  } cases[] = {
      {10, first, true, "100,500"}, {11, second, true, "110,-20"}, {12, second, true, "120,-20"},
      {13, second, true, "none"},  // offset 0: no anchor
      {1, first, false, "250,700"}, {1, second, false, "250,0"},  {2, first, false, "300,720"},
      {2, second, false, "none"},   {10, first, false, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DescribeMark(doc.Anchor(c.Glyph, c.Class, c.Mark)), QLatin1String(c.Expected))
        << "glyph " << c.Glyph << (c.Mark ? " mark" : " base");
  // Counts combinations of a base and a mark: bases 1 and 2 against marks 10, 11, 12 and 13 give
  // 8.
  EXPECT_EQ(sub->GetItemCount(), 2 * 4);
  EXPECT_FALSE(sub->GetEmpty());

  // The same subtable again reuses the class of marks, not the anchor classes.
  TGPOSMarkToXXXLookupSub* again = doc.AddSub();
  Read(again, MarkBase(2, {{10, 0, std::pair{1, 1}}, {11, 1, std::nullopt}, {12, 1, std::nullopt}, {13, 1, {}}},
                       {{1, {}}, {2, {}}}));
  EXPECT_EQ(again->Mark()[1], sub->Mark()[1]);
  EXPECT_EQ(again->Base()[0], sub->Base()[0]);
  // The second read adds two anchor classes of its own, 3 + 2 = 5. Anchors are keyed by anchor
  // class, so glyph 10's new anchor at 1,1 cannot overwrite the 100,500 it has from the first
  // subtable.
  EXPECT_EQ(doc.Set->AnchorClasses().Count(), 5);
}

TEST(MarkToBase, AnchorFormatsKeepTheirCoordinates) {
  // OpenType defines no anchor format 5; the reader is expected to take the coordinates from the
  // same place as in format 1.
  for (int format : {1, 2, 3, 5}) {
    TMarkDocument doc;
    TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
    Read(sub, MarkBase(1, {{10, 0, std::pair{-15, 480}}}, {{1, {std::pair{333, 650}}}}, format));
    TAnchorClass* c = sub->Pairs().Items(0)->AnchorClass();
    EXPECT_EQ(DescribeMark(doc.Anchor(10, c, true)), QStringLiteral("-15,480")) << format;
    EXPECT_EQ(DescribeMark(doc.Anchor(1, c, false)), QStringLiteral("333,650")) << format;
    // A contour point is kept and written back; the others write format 1.
    EXPECT_EQ(doc.Anchor(10, c, true)->AnchorPoint, format == 2 ? 7 : -1) << format;
    const QByteArray bytes = Written(sub);
    // Byte 8 of the header holds the MarkArray's offset. In the array the first record's anchor
    // offset follows the count and the mark class, 2 bytes each, hence the + 4 on the next line.
    // It counts from the array, not from the subtable.
    const int markArray = U16At(bytes, 8);
    const int markAnchor = markArray + U16At(bytes, markArray + 4);
    // The expected bytes are the format, X -15 as FFF1 and Y 480 as 01E0, followed in format 2 by
    // the contour point 7.
    if (format == 2)
      EXPECT_EQ(bytes.mid(markAnchor, 8).toHex(), QByteArray("0002fff101e00007"));
    else
      EXPECT_EQ(bytes.mid(markAnchor, 6).toHex(), QByteArray("0001fff101e0")) << format;
  }
}

TEST(MarkToBase, VaryingAnchorsWriteFormat3WithTheirVariationIndexes) {
  TMarkDocument doc(40, true);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  sub->Mark().Add(doc.ClassOf({10}));
  // The pair ties the marks to their anchor class. A mark glyph without one makes the write fail,
  // so a subtable built by hand needs a pair for each class of marks.
  sub->Pairs().Add(sub->Mark()[0], top);
  sub->Base().Add(doc.ClassOf({1, 2}));
  doc.SetAnchor(10, top, true, 100, 500);
  doc.SetAnchor(10, top, true, 100, 500, doc.Bold);  // the same on both masters
  doc.SetAnchor(1, top, false, 300, 700);
  doc.SetAnchor(1, top, false, 300, 760, doc.Bold);  // Y only
  doc.SetAnchor(2, top, false, 300, 700);
  doc.SetAnchor(2, top, false, 340, 700, doc.Bold);  // X only
  const QByteArray bytes = Written(sub);
  const int markArray = U16At(bytes, 8);
  // Both masters agree on this anchor, so it needs no deltas and stays in format 1: X 100 is 0064
  // and Y 500 is 01F4.
  EXPECT_EQ(bytes.mid(markArray + U16At(bytes, markArray + 4), 6).toHex(), QByteArray("00010064" "01f4"));
  const int baseArray = U16At(bytes, 10);
  // There is one mark class, so each base has a single offset after the 2-byte count: glyph 1's at
  // + 2 and glyph 2's at + 4.
  const int first = baseArray + U16At(bytes, baseArray + 2);
  const int second = baseArray + U16At(bytes, baseArray + 4);
  ASSERT_NE(first, second);
  EXPECT_EQ(bytes.mid(first, 8).toHex(), QByteArray("0003012c02bc0000"));  // no X device
  // Format 3 keeps the X device offset at + 6 and the Y device offset at + 8, both counted from
  // the anchor table. The device is a VariationIndex table of an outer index, an inner index and
  // the marker 8000, so these bytes name delta set 0 of subtable 0.
  EXPECT_EQ(bytes.mid(first + U16At(bytes, first + 8), 6).toHex(), QByteArray("000000008000"));
  EXPECT_EQ(bytes.mid(second, 6).toHex(), QByteArray("0003012c02bc"));
  EXPECT_EQ(U16At(bytes, second + 8), 0) << "no Y device";
  EXPECT_EQ(bytes.mid(second + U16At(bytes, second + 6), 6).toHex(), QByteArray("000000018000"));
  ASSERT_EQ(doc.Store.ItemVariationDataSubtables().Count(), 1);
  // One delta set holds glyph 1's Y change, 760 - 700 = 60, the other glyph 2's X change, 340 -
  // 300 = 40. The mark anchor, equal on both masters, adds none.
  EXPECT_EQ(doc.Store.ItemVariationDataSubtables()[0].DeltaSets.Count(), 2);

  // Read back, each master has its anchors again and the bytes repeat.
  TGPOSMarkToXXXLookupSub* back = doc.AddSub();
  Read(back, bytes);
  TAnchorClass* c = back->Pairs().Items(0)->AnchorClass();
  EXPECT_EQ(DescribeMark(doc.Set->Anchors().FindAnchor(doc.Glyph(1), c, false, 0, doc.Bold)), QStringLiteral("300,760"));
  EXPECT_EQ(DescribeMark(doc.Set->Anchors().FindAnchor(doc.Glyph(2), c, false, 0, doc.Bold)), QStringLiteral("340,700"));
  // The bytes contain the variation indexes, so they can only repeat if writing the deltas 60 and
  // 40 a second time finds the delta sets already in the store instead of adding new ones.
  EXPECT_EQ(Written(back).toHex(), bytes.toHex());
}

TEST(MarkToBase, EqualMarkArraysAndVariableAnchorsShareOneTable) {
  TMarkDocument doc(40, true);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  TAnchorClass* bottom = doc.Set->AnchorClasses().CreateUniqueClass();
  TMarkBaseSetAnchorPairList pairs(doc.Set.get());
  TGlyphClass* marks = doc.ClassOf({10, 11});
  pairs.Add(marks, top);
  doc.SetAnchor(10, top, true, 100, 500);
  doc.SetAnchor(11, top, true, 110, 500);
  doc.SetAnchor(3, top, false, 300, 700);
  doc.SetAnchor(3, top, false, 300, 760, doc.Bold);
  doc.SetAnchor(4, top, false, 300, 700);
  doc.SetAnchor(4, top, false, 300, 760, doc.Bold);
  const std::vector<TGlyphCore*> glyphs = {doc.Glyph(10), doc.Glyph(11)};
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  // A store call returns a placeholder, which has to be written at the very position passed to
  // that call; ProcessAll puts the final offset there. Each field takes 2 bytes, so the positions
  // below go up by 2, and moving or adding a field means renumbering those after it.
  auto field = [&](uint32_t aPlaceholder) { WriteUInt16BE(stream, uint16_t(aPlaceholder)); };
  const int64_t at = stream.Position();
  field(optimizer.OptStoreMarkArray(stream, at, TOffsetFormat::ofuint16, *doc.Set, pairs, glyphs, {top}));
  field(optimizer.OptStoreMarkArray(stream, at + 2, TOffsetFormat::ofuint16, *doc.Set, pairs, glyphs, {top}));
  // The same marks with another class number are another table.
  field(optimizer.OptStoreMarkArray(stream, at + 4, TOffsetFormat::ofuint16, *doc.Set, pairs, glyphs, {bottom, top}));
  // Equal varying anchors of two glyphs: one format 3 table, one device.
  field(optimizer.OptStoreAnchorEx(stream, at + 6, TOffsetFormat::ofuint16, *doc.Set, doc.Glyph(3), top, false, 0,
                                   false));
  field(optimizer.OptStoreAnchorEx(stream, at + 8, TOffsetFormat::ofuint16, *doc.Set, doc.Glyph(4), top, false, 0,
                                   false));
  // No anchor: nothing with NULL allowed, else an anchor at (0, 0).
  EXPECT_EQ(optimizer.OptStoreAnchorEx(stream, at + 10, TOffsetFormat::ofuint16, *doc.Set, doc.Glyph(5), top, false,
                                       0, true),
            0u);
  // Fills the field at + 10 with the NULL offset. Without it the next placeholder would land
  // there, and not at the + 12 its call names.
  field(0);
  field(optimizer.OptStoreAnchorEx(stream, at + 12, TOffsetFormat::ofuint16, *doc.Set, doc.Glyph(5), top, false, 0,
                                   false));
  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  EXPECT_EQ(U16At(bytes, 0), U16At(bytes, 2));
  EXPECT_NE(U16At(bytes, 0), U16At(bytes, 4));
  EXPECT_EQ(bytes.mid(U16At(bytes, 0), 2).toHex(), QByteArray("0002"));
  // A mark's class number is the place of its anchor class in the list passed to
  // OptStoreMarkArray: top is 0 in {top} and 1 in {bottom, top}. It follows the array's 2-byte
  // count, hence the + 2.
  EXPECT_EQ(U16At(bytes, U16At(bytes, 0) + 2), 0) << "class 0";
  EXPECT_EQ(U16At(bytes, U16At(bytes, 4) + 2), 1) << "class 1";
  EXPECT_EQ(U16At(bytes, 6), U16At(bytes, 8));
  EXPECT_EQ(U16At(bytes, 10), 0);
  EXPECT_EQ(bytes.mid(U16At(bytes, 12), 6).toHex(), QByteArray("000100000000"));
  // Glyphs 3 and 4 both change Y by 760 - 700 = 60, so a single delta set serves them.
  EXPECT_EQ(doc.Store.ItemVariationDataSubtables()[0].DeltaSets.Count(), 1);
}

TEST(MarkToBase, AVaryingAnchorWithOtherDeltasBehindASharedOneGetsItsOwnDevice) {
  // Glyphs 3 and 4 vary alike: 4 shares 3's table and its device is freed.
  // Glyph 5 has the same coordinates but varies otherwise.
  TMarkDocument doc(40, true);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  for (int glyph : {3, 4, 5}) {
    doc.SetAnchor(glyph, top, false, 300, 700);
    doc.SetAnchor(glyph, top, false, 300, glyph == 5 ? 800 : 760, doc.Bold);
  }
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  for (int glyph : {3, 4, 5})
    WriteUInt16BE(stream, uint16_t(optimizer.OptStoreAnchorEx(stream, stream.Position(), TOffsetFormat::ofuint16,
                                                              *doc.Set, doc.Glyph(glyph), top, false, 0, false)));
  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  EXPECT_EQ(U16At(bytes, 0), U16At(bytes, 2));
  ASSERT_NE(U16At(bytes, 0), U16At(bytes, 4));
  // Field 0 leads to the table glyphs 3 and 4 share, field 4 to glyph 5's. The anchors agree in
  // their first 8 bytes and differ only in the device: a Y change of 60 is delta set 0, glyph 5's
  // change of 100 is delta set 1. Matching on the coordinates alone would give glyph 5 the wrong
  // variation.
  for (int field : {0, 4}) {
    const int anchor = U16At(bytes, field);
    EXPECT_EQ(bytes.mid(anchor, 8).toHex(), QByteArray("0003012c02bc0000")) << field;
    EXPECT_EQ(bytes.mid(anchor + U16At(bytes, anchor + 8), 6).toHex(),
              field == 0 ? QByteArray("000000008000") : QByteArray("000000018000"));
  }
  EXPECT_EQ(doc.Store.ItemVariationDataSubtables()[0].DeltaSets.Count(), 2);
}

TEST(MarkToBase, ASharedVaryingAnchorKeepsNoPointerToTheDevicesItGaveUp) {
  // Glyph 4's anchor equals glyph 3's, both coordinates varying: it takes
  // 3's table and its own two devices are freed. The entry stays in the
  // packer; compared or written later, it must not reach them.
  TMarkDocument doc(40, true);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  for (int glyph : {3, 4}) {
    doc.SetAnchor(glyph, top, false, 300, 700);
    doc.SetAnchor(glyph, top, false, 320, 760, doc.Bold);
  }
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  for (int glyph : {3, 4})
    WriteUInt16BE(stream, uint16_t(optimizer.OptStoreAnchorEx(stream, stream.Position(), TOffsetFormat::ofuint16,
                                                              *doc.Set, doc.Glyph(glyph), top, false, 0, false)));
  // The entry still has its coordinates, 300 as 012C and 700 as 02BC, but both device fields read
  // 0, since the devices they stood for no longer exist.
  EXPECT_EQ(layouttest::SharedEntryBytes(optimizer, 2u).toHex(), QByteArray("0003" "012c" "02bc" "0000" "0000"));

  optimizer.ProcessAll(stream);
  const QByteArray bytes = stream.Bytes();
  ASSERT_EQ(U16At(bytes, 0), U16At(bytes, 2));
  const int table = U16At(bytes, 0);
  EXPECT_EQ(bytes.mid(table, 6).toHex(), QByteArray("0003012c02bc"));
  // X is stored before Y, so its change of 320 - 300 = 20 takes delta set 0 and the Y change of
  // 760 - 700 = 60 takes delta set 1.
  EXPECT_EQ(bytes.mid(table + U16At(bytes, table + 6), 6).toHex(), QByteArray("000000008000"));
  EXPECT_EQ(bytes.mid(table + U16At(bytes, table + 8), 6).toHex(), QByteArray("000000018000"));
}

TEST(MarkToBase, DamagedSubtablesEndInTheirErrors) {
  const std::vector<TBaseRec> bases = {{1, {std::pair{1, 2}, std::pair{3, 4}}}};
  // The mark count case stores 2 for its one mark and the base count case 0 for its one base, so
  // each count disagrees with its coverage. Glyph 400 lies beyond the document's 40 glyphs. The
  // messages are compared whole, so a change of wording in the reader has to be made here too.
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  } cases[] = {
      {"mark class 5 of 2", MarkBase(2, {{10, 5, std::pair{0, 0}}}, bases),
       "MarkToBase/MarkToMark Mark class index out of bounds \"5\""},
      {"mark count", MarkBase(2, {{10, 0, std::pair{0, 0}}}, bases, 1, 1),
       "Invalid GPOS table: MarkCount does not match CoverageCount"},
      {"base count", MarkBase(2, {{10, 0, std::pair{0, 0}}}, bases, 1, 0, -1),
       "Invalid GPOS table: BaseCount does not match CoverageCount"},
      {"glyph outside the font", MarkBase(2, {{400, 0, std::pair{0, 0}}}, bases),
       "Invalid glyph id 400 in an attachment subtable"},
      {"format 2", QByteArray::fromHex("0002000c0012000100180020"), "Unsupported Mark To Base format 2"},
  };
  for (const auto& c : cases) {
    // Each case gets a new document, so whatever a failed read leaves behind cannot affect the
    // next one.
    TMarkDocument doc;
    try {
      Read(doc.AddSub(), c.Bytes);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QLatin1String(c.Message)) << c.Name;
    }
  }
  // Cut anywhere, the subtable fails with an error, never a crash.
  const QByteArray whole = MarkBase(2, {{10, 0, std::pair{0, 0}}, {11, 1, std::pair{5, 5}}}, bases);
  // The longest cut drops just the last byte, the low half of the last base anchor's Y coordinate,
  // and even that has to raise an error.
  for (int cut = 0; cut < whole.size(); ++cut) {
    TMarkDocument doc;
    EXPECT_THROW(Read(doc.AddSub(), whole.left(cut)), Exception) << cut;
  }
}

TEST(MarkToBase, WritingSharesAnchorClassesAndKeepsMissingBaseAnchorsNull) {
  TMarkDocument doc;
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  TAnchorClass* bottom = doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  // Two mark classes share "top": one subtable mark class for both.
  sub->Mark().Add(doc.ClassOf({10}));
  // The ids are given out of order on purpose of the check below: the written subtable lists mark
  // 11 before 12, sorted by glyph id as a coverage needs.
  sub->Mark().Add(doc.ClassOf({12, 11}));
  sub->Mark().Add(doc.ClassOf({13}));
  sub->Pairs().Add(sub->Mark()[0], top);
  sub->Pairs().Add(sub->Mark()[1], top);
  sub->Pairs().Add(sub->Mark()[2], bottom);
  sub->Base().Add(doc.ClassOf({3, 1}));
  doc.SetAnchor(10, top, true, 100, 500);
  doc.SetAnchor(11, top, true, 110, 510);
  doc.SetAnchor(13, bottom, true, 130, -10);  // 12 has no anchor: written at (0, 0)
  doc.SetAnchor(1, top, false, 250, 700);
  doc.SetAnchor(1, bottom, false, 250, 0);
  doc.SetAnchor(3, top, false, 300, 720);  // 3 has no bottom anchor: a NULL offset
  const QByteArray bytes = Written(sub);
  ASSERT_GE(bytes.size(), 12);
  EXPECT_EQ(U16At(bytes, 0), 1);
  EXPECT_EQ(U16At(bytes, 6), 2) << "markClassCount";
  // The written BaseArray directly follows the 12-byte header, unlike in the bytes MarkBase
  // builds, where the coverages come first. The fixed positions in the next checks depend on this.
  EXPECT_EQ(U16At(bytes, 10), 12) << "baseArrayOffset";
  EXPECT_EQ(U16At(bytes, 12), 2) << "baseCount";
  // Base 3 (the second by glyph id) has a NULL bottom anchor.
  EXPECT_NE(U16At(bytes, 14 + 2 * 0), 0);
  // The offsets after the count run base by base, so number b * 2 + c belongs to base b and class
  // c. Number 2 is glyph 3's top anchor and number 3 its bottom one.
  EXPECT_NE(U16At(bytes, 14 + 2 * 2), 0);
  EXPECT_EQ(U16At(bytes, 14 + 2 * 3), 0);

  const std::optional<QStringList> decoded = MarkOracle({QStringLiteral("base"), QString::fromLatin1(bytes.toHex())});
  if (!decoded) GTEST_SKIP() << "fontTools is not available";
  // Each bracket is one mark class, with marks before the bar and bases after it. The dash is
  // glyph 3's NULL offset, while mark 12, which has no anchor either, decodes as 0,0: only the
  // base side keeps a gap.
  EXPECT_EQ(*decoded, QStringList({"[10:100,500 11:110,510 12:0,0 | 1:250,700 3:300,720] "
                                   "[13:130,-10 | 1:250,0 3:-]"}));

  // Read back, the subtable writes the same bytes.
  TGPOSMarkToXXXLookupSub* back = doc.AddSub();
  Read(back, bytes);
  EXPECT_EQ(Written(back), bytes);
}

TEST(MarkToBase, TheSizeBoundNeverFallsBelowTheWrittenSizeAndGivesUpWhereTheWriteWouldFailOrVary) {
  // Distinct anchors on consecutive glyphs: the packer shares none, and the
  // coverages take format 2, so the bound's slack is small beside what an
  // anchor counted too short would lose. With more bases 8 bytes for every
  // (base, class) no longer fit, so the bound counts each anchor the bases
  // have at its own size.
  const struct { int Bases, Format; } cases[] = {{120, 1}, {120, 2}, {2900, 1}, {2900, 2}};
  // Glyphs 1 to baseCount - 1 are bases. At 8 bytes for each base and class the small case needs
  // 119 * 3 * 8 = 2,856 bytes, which fits 16 bits, and the large one 2,899 * 3 * 8 = 69,576, which
  // doesn't.
  for (const auto& [baseCount, format] : cases) {
    SCOPED_TRACE(testing::Message() << baseCount << " bases, format " << format);
    TMarkDocument doc(baseCount + 30);
    std::vector<TMarkRec> marks;
    // The marks start at baseCount + 10, behind the last base, and end at baseCount + 21, inside
    // the document's baseCount + 30 glyphs. Using m in both coordinates makes each anchor
    // different, and m % 3 gives each of the three classes four marks.
    for (int m = 0; m < 12; ++m) marks.push_back({baseCount + 10 + m, m % 3, std::pair(3 * m + 1, -50 - m)});
    marks[5].Anchor.reset();  // written at (0, 0)
    std::vector<TBaseRec> bases;
    for (int b = 1; b < baseCount; ++b) {
      // X grows by 10 for each base and by 1 for each class, so no two base anchors are equal. The
      // largest, 100 + 10 * 2,899 + 2 = 29,092, still fits a signed 16-bit coordinate.
      TBaseRec base{b, {}};
      for (int c = 0; c < 3; ++c)  // every fourth a NULL offset
        base.Anchors.push_back((b + c) % 4 != 0 ? std::optional(std::pair(100 + 10 * b + c, 300 + c)) : std::nullopt);
      bases.push_back(base);
    }
    TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
    Read(sub, MarkBase(3, marks, bases, format));
    const int64_t written = WrittenSubTableSize(*sub);
    // INT64_MAX is how WrittenSubTableSize reports a write that fails. Ruling it out first also
    // keeps the doubling two lines down from overflowing.
    ASSERT_LT(written, INT64_MAX);
    EXPECT_GE(sub->WrittenSizeBound(), written);
    EXPECT_LT(sub->WrittenSizeBound(), 2 * written) << "the bound must spare the write of a subtable like this";
  }
  {
    // A mark without a pair fails the write: only the full measure tells.
    TMarkDocument doc;
    TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
    TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
    sub->Mark().Add(doc.ClassOf({10}));
    sub->Mark().Add(doc.ClassOf({11}));
    // Only mark 10 gets a pair; mark 11 stays without an anchor class.
    sub->Pairs().Add(sub->Mark()[0], top);
    sub->Base().Add(doc.ClassOf({1}));
    doc.SetAnchor(10, top, true, 100, 500);
    doc.SetAnchor(1, top, false, 300, 700);
    EXPECT_EQ(WrittenSubTableSize(*sub), INT64_MAX);
    EXPECT_EQ(sub->WrittenSizeBound(), INT64_MAX);
  }
  {
    // A varying anchor stores its deltas as it is written.
    TMarkDocument doc(40, true);
    TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
    TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
    sub->Mark().Add(doc.ClassOf({10}));
    sub->Pairs().Add(sub->Mark()[0], top);
    sub->Base().Add(doc.ClassOf({1}));
    doc.SetAnchor(10, top, true, 100, 500);
    doc.SetAnchor(1, top, false, 300, 700);
    EXPECT_LT(sub->WrittenSizeBound(), INT64_MAX) << "one master: nothing varies";
    // A Y of 760 against 700 makes this anchor vary, and that alone turns the bound from a usable
    // number into INT64_MAX, which says that there is no estimate.
    doc.SetAnchor(1, top, false, 300, 760, doc.Bold);
    EXPECT_EQ(sub->WrittenSizeBound(), INT64_MAX);
  }
}

TEST(MarkToBase, AutoClassGathersSingleGlyphClassesPerSide) {
  TMarkDocument doc;
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  TAnchorClass* bottom = doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  sub->Base().Add(doc.ClassOf({1}));
  sub->Base().Add(doc.ClassOf({5, 6}));
  sub->Base().Add(doc.ClassOf({2}));
  sub->Mark().Add(doc.ClassOf({20, 21}));
  sub->Mark().Add(doc.ClassOf({10}));
  sub->Mark().Add(doc.ClassOf({12}));
  sub->Mark().Add(doc.ClassOf({11}));
  sub->Pairs().Add(sub->Mark()[0], bottom);
  sub->Pairs().Add(sub->Mark()[1], top);
  sub->Pairs().Add(sub->Mark()[2], bottom);
  sub->Pairs().Add(sub->Mark()[3], top);
  // Classes of several glyphs stay as they are and move ahead of the merged ones. On the base side
  // all single glyphs merge, 1 and 2 into [1 2]. On the mark side only singles with the same
  // anchor class may merge: 10 and 11 share top, while 12, the only single with bottom, stays
  // alone.
  sub->AutoClass();
  EXPECT_EQ(DescribeMark(sub->Base()), QStringList({"[5 6]", "[1 2]"}));
  EXPECT_TRUE(sub->Base()[1]->Name().startsWith(QStringLiteral("M2B_B_")));
  EXPECT_EQ(DescribeMark(sub->Mark()), QStringList({"[20 21]", "[10 11]", "12"}));
  // Four pairs become three, because those of marks 10 and 11 collapse into one for their merged
  // class.
  ASSERT_EQ(sub->Pairs().Count(), 3);
  EXPECT_EQ(sub->Pairs().Items(0)->AnchorClass(), bottom);
  // Each merged class keeps the anchor class of its marks.
  for (const auto& pair : sub->Pairs()) {
    if (pair->MarkClass() == sub->Mark()[1]) {
      EXPECT_EQ(pair->AnchorClass(), top);
    }
  }
}

TEST(MarkToBase, BreakClassGivesSingleGlyphClassesWithTheClassesPair) {
  TMarkDocument doc;
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  TGlyphClass* bases = doc.ClassOf({1, 2});
  TGlyphClass* marks = doc.ClassOf({10, 11});
  sub->Base().Add(bases);
  sub->Mark().Add(marks);
  sub->Pairs().Add(marks, top);
  // The same method serves both sides and finds the class in whichever list holds it. Breaking a
  // base class touches no pair; breaking a mark class has to replace its pair with one for each
  // glyph, or the new classes would have no anchor class.
  sub->BreakClass(bases);
  sub->BreakClass(marks);
  EXPECT_EQ(DescribeMark(sub->Base()), QStringList({"1", "2"}));
  EXPECT_EQ(DescribeMark(sub->Mark()), QStringList({"10", "11"}));
  ASSERT_EQ(sub->Pairs().Count(), 2);
  for (const auto& pair : sub->Pairs()) EXPECT_EQ(pair->AnchorClass(), top);
  EXPECT_EQ(sub->Pairs().AnchorClassByGlyph(doc.Glyph(11)), top);
}

TEST(MarkToBase, ProjectStreamKeepsClassesAndPairs) {
  TMarkDocument doc;
  // Takes the first place in the list, so the subtable's own anchor classes come at 1 and 2. A
  // loader that numbered anchor classes from 0 would then give the pairs the wrong ones.
  doc.Set->AnchorClasses().CreateUniqueClass();
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  Read(sub, MarkBase(2, {{10, 0, std::pair{1, 2}}, {11, 1, std::pair{3, 4}}, {12, 1, std::pair{5, 6}}},
                     {{1, {std::pair{7, 8}}}}));
  doc.Set->GlyphClasses().RebuildIds();
  TMemoryStream stream;
  sub->SaveToProjectStreamQM14(stream);
  TGPOSMarkToXXXLookupSub* loaded = doc.AddSub();
  stream.SetPosition(0);
  // The loader takes the stream's version as an argument; 14 has to match the layout
  // SaveToProjectStreamQM14 has just written.
  loaded->LoadFromProjectStreamQM13(stream, 14);
  // The loader has to stop exactly at the end of its own data, since a byte too many or too few
  // would shift whatever follows it in a longer stream.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(loaded->Matches(sub));
  EXPECT_EQ(DescribeMark(loaded->Mark()), QStringList({"10", "[11 12]"}));

  // Cut short, loading raises a read error.
  const QByteArray whole = stream.Bytes();
  for (int cut : {int(whole.size()) - 1, int(whole.size()) - 8}) {
    TMemoryStream shortStream(whole.left(cut));
    EXPECT_THROW(doc.AddSub()->LoadFromProjectStreamQM13(shortStream, 14), Exception) << cut;
  }
}

TEST(MarkToBase, UndoStreamPutsBackTheClassesAndPairsOfDeletedGlyphs) {
  TMarkDocument doc;
  TGPOSMarkToXXXLookupSub* sub = doc.AddSub();
  Read(sub, MarkBase(2, {{10, 0, std::pair{1, 2}}, {11, 1, std::pair{3, 4}}, {12, 1, std::pair{5, 6}}},
                     {{1, {std::pair{7, 8}}}, {2, {std::pair{9, 9}}}}));
  // Reading has just created glyph classes. The undo stream names a class by its id, as the
  // hand-made stream at the end of this test shows, so the ids are rebuilt before anything is
  // saved.
  doc.Set->GlyphClasses().RebuildIds();
  ASSERT_EQ(DescribeMark(sub->Mark()), QStringList({"10", "[11 12]"}));
  // RemoveClass takes the class out of the subtable, but the object lives on in the document. The
  // pointers kept here let the test check that the undo brings back the same objects and not equal
  // copies.
  TGlyphClass* doomed = sub->Mark().Items(1);
  TAnchorClass* doomedAnchor = sub->Pairs().Items(1)->AnchorClass();
  TMemoryStream undo;
  {
    // The order matters: the deletion flags are computed while glyphs 11 and 12 are pending
    // deletion, and the subtable is saved before the block ends. The stream then holds only what
    // goes away with these two glyphs, not the whole subtable.
    layouttest::TLayoutDocument::TPendingDeletion pending(doc, {11, 12});
    doc.Classes().CalculateClassDeletionFlags();
    sub->SaveToUndoStream(undo);
  }
  // What the deletion takes: the classes of the deleted glyphs and their pair.
  sub->RemoveClass(doomed);
  ASSERT_EQ(DescribeMark(sub->Mark()), QStringList({"10"}));
  ASSERT_EQ(sub->Pairs().Count(), 1);
  undo.SetPosition(0);
  // Restoring merges the saved parts into what is left: the class and its pair return to position
  // 1, behind those of mark 10 that were not removed.
  sub->LoadFromUndoStream(undo);
  EXPECT_EQ(undo.Position(), undo.Size());
  EXPECT_EQ(DescribeMark(sub->Mark()), QStringList({"10", "[11 12]"}));
  EXPECT_EQ(DescribeMark(sub->Base()), QStringList({"[1 2]"}));  // untouched, not doubled
  ASSERT_EQ(sub->Pairs().Count(), 2);
  EXPECT_EQ(sub->Pairs().Items(1)->MarkClass(), doomed);
  EXPECT_EQ(sub->Pairs().Items(1)->AnchorClass(), doomedAnchor);

  // A pair position past the list raises.
  TMemoryStream bad;
  // The two zeros leave the class lists without entries, then one pair follows: its position 7,
  // the id of its glyph class and a last value for its anchor class. The list has two pairs, so
  // position 7 is out of bounds.
  WriteInt32(bad, 0);
  WriteInt32(bad, 0);
  WriteInt32(bad, 1);
  WriteInt32(bad, 7);
  WriteInt32(bad, doomed->Id234());
  WriteInt32(bad, 0);
  bad.SetPosition(0);
  try {
    sub->LoadFromUndoStream(bad);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Undo/Redo stream error: Anchor Pair index out of bounds (7)");
  }
}

TEST(MarkToBase, LookupTypesAndMarkToMarkClassNames) {
  TMarkDocument doc;
  TGPOSMarkToXXXLookupSub* m2m = doc.AddSub(lookuptype::MarkToMark);
  EXPECT_EQ(m2m->Parent()->GetInternalLookupType(), lookuptype::MarkToMark);
  EXPECT_EQ(doc.AddSub()->Parent()->GetInternalLookupType(), lookuptype::MarkToBase);
  // In a mark-to-mark subtable the base side consists of marks too, here 12 and 13. Both sides
  // have two glyphs because only a class of several glyphs gets a generated name with the prefix
  // tested below.
  Read(m2m, MarkBase(1, {{10, 0, std::pair{1, 2}}, {11, 0, std::pair{3, 4}}},
                     {{12, {std::pair{7, 8}}}, {13, {std::pair{7, 9}}}}));
  EXPECT_TRUE(m2m->Mark()[0]->Name().startsWith(QStringLiteral("M2M_M_"))) << m2m->Mark()[0]->Name().toStdString();
  EXPECT_TRUE(m2m->Base()[0]->Name().startsWith(QStringLiteral("M2M_B_"))) << m2m->Base()[0]->Name().toStdString();
}

// A CursivePos subtable; each record's anchors in their own tables.
QByteArray Cursive(const std::vector<std::pair<int, std::pair<std::optional<std::pair<int, int>>,
                                                           std::optional<std::pair<int, int>>>>>& aRecords) {
  std::vector<int> glyphs;
  for (const auto& r : aRecords) glyphs.push_back(r.first);
  const QByteArray coverage = MarkCoverage(glyphs);
  // Anchor offsets count from the start of the subtable, past the 6-byte header, 4 bytes for each
  // record and the coverage. For three records that is 6 + 12 + 10 = 28.
  const int anchorsAt = 6 + 4 * int(aRecords.size()) + int(coverage.size());
  QByteArray records, anchors;
  for (const auto& r : aRecords)
    for (const auto& a : {r.second.first, r.second.second}) {
      // Offset 0 tells that the glyph has no entry or no exit. No table is added, so the offsets
      // of later anchors don't move.
      if (!a) {
        AppendU16(records, 0);
        continue;
      }
      AppendU16(records, anchorsAt + int(anchors.size()));
      AppendU16(anchors, 1);
      AppendU16(anchors, a->first);
      AppendU16(anchors, a->second);
    }
  QByteArray bytes;
  AppendU16(bytes, 1);
  // The coverage comes after the records, so its offset depends on their number: 6 + 4 * 3 = 18
  // for three.
  AppendU16(bytes, 6 + 4 * int(aRecords.size()));
  AppendU16(bytes, int(aRecords.size()));
  return bytes + records + coverage + anchors;
}

TEST(Cursive, EntryAndExitGlyphsReadIntoTheirListsAndWriteBackWithNullOffsets) {
  TMarkDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(lookuptype::CursiveAttachment);
  auto* sub = static_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable());
  const QByteArray original =
      Cursive({{1, {std::pair{10, 20}, std::nullopt}}, {2, {std::pair{30, 40}, std::pair{500, 60}}},
               {3, {std::nullopt, std::pair{700, -80}}}});
  Read(sub, original);
  // Entry anchors go to the mark side and exit anchors to the base side, so glyph 2, which has
  // both, stands in both lists.
  EXPECT_EQ(DescribeMark(sub->Mark()), QStringList({"1", "2"}));
  EXPECT_EQ(DescribeMark(sub->Base()), QStringList({"2", "3"}));
  // Cursive anchors are kept under the set's one EntryExitClass instead of a class for each
  // subtable. The mark flag tells the two apart: true finds the entry, false the exit.
  TAnchorClass* cursive = &doc.Set->AnchorClasses().EntryExitClass();
  EXPECT_EQ(DescribeMark(doc.Anchor(2, cursive, true)), QStringLiteral("30,40"));
  EXPECT_EQ(DescribeMark(doc.Anchor(2, cursive, false)), QStringLiteral("500,60"));
  EXPECT_EQ(DescribeMark(doc.Anchor(1, cursive, false)), QStringLiteral("none"));

  const QByteArray bytes = Written(sub);
  ASSERT_GE(bytes.size(), 18);
  EXPECT_EQ(U16At(bytes, 4), 3) << "entryExitCount";
  // Records of 4 bytes start at 6, each with the entry offset before the exit offset. Glyph 1's
  // exit is therefore at 6 + 2 and glyph 3's entry at 6 + 2 * 4.
  EXPECT_EQ(U16At(bytes, 6 + 2), 0) << "glyph 1 exit";
  EXPECT_EQ(U16At(bytes, 6 + 8), 0) << "glyph 3 entry";
  const std::optional<QStringList> decoded =
      MarkOracle({QStringLiteral("cursive"), QString::fromLatin1(original.toHex()), QString::fromLatin1(bytes.toHex())});
  if (!decoded) GTEST_SKIP() << "fontTools is not available";
  ASSERT_EQ(decoded->size(), 2);
  EXPECT_EQ((*decoded)[0], QStringLiteral("1:10,20/- 2:30,40/500,60 3:-/700,-80"));
  EXPECT_EQ((*decoded)[1], (*decoded)[0]);

  // Other formats leave the subtable empty; a count that differs from the
  // coverage is an error.
  auto* other = static_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable());
  Read(other, QByteArray::fromHex("00020006000000010000"));
  EXPECT_TRUE(other->GetEmpty());
  QByteArray damaged = original;
  // Byte 5 is the low byte of entryExitCount. The count falls from 3 to 2 while the coverage still
  // lists three glyphs.
  damaged[5] = 2;
  try {
    Read(other, damaged);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Expecting coverage table to be the same size as number of EntryExit records"));
  }
}

// A MarkLigPos subtable with one mark (class 0 of aClassCount) and the
// ligatures' components, an anchor per component and class or none.
QByteArray MarkLig(int aClassCount, int aMark,
                   const std::vector<std::pair<int, std::vector<std::vector<std::optional<std::pair<int, int>>>>>>& aLigs) {
  std::vector<int> ligGlyphs;
  for (const auto& l : aLigs) ligGlyphs.push_back(l.first);
  QByteArray markArray;
  // The whole MarkArray: a count of 1, then a record with class 0 and anchor offset 2 + 4 = 6, and
  // at that offset a format 1 anchor at 5,5.
  AppendU16(markArray, 1);
  AppendU16(markArray, 0);
  AppendU16(markArray, 6);
  AppendU16(markArray, 1);
  AppendU16(markArray, 5);
  AppendU16(markArray, 5);
  std::vector<QByteArray> attaches;
  for (const auto& l : aLigs) {
    QByteArray attach, anchors;
    AppendU16(attach, int(l.second.size()));
    // Anchor offsets count from the ligature's own attach table, past its component count and one
    // offset for each component and class. Three components with one class give 2 + 2 * 1 * 3 = 8.
    const int anchorsAt = 2 + 2 * aClassCount * int(l.second.size());
    for (const auto& component : l.second)
      for (int c = 0; c < aClassCount; ++c) {
        if (c >= int(component.size()) || !component[size_t(c)]) {
          AppendU16(attach, 0);
          continue;
        }
        AppendU16(attach, anchorsAt + int(anchors.size()));
        AppendU16(anchors, 1);
        AppendU16(anchors, component[size_t(c)]->first);
        AppendU16(anchors, component[size_t(c)]->second);
      }
    attaches.push_back(attach + anchors);
  }
  QByteArray ligArray;
  AppendU16(ligArray, int(aLigs.size()));
  // Offsets of attach tables count from the start of the LigatureArray. With three ligatures the
  // first table lies at 2 + 2 * 3 = 8, and each next one follows by the size of the table before
  // it.
  int at = 2 + 2 * int(aLigs.size());
  for (const QByteArray& a : attaches) {
    AppendU16(ligArray, at);
    at += int(a.size());
  }
  // Equal ligatures each get their own copy here, so a table shared after writing shows that the
  // packer did the sharing.
  for (const QByteArray& a : attaches) ligArray += a;
  const QByteArray markCoverage = MarkCoverage({aMark}), ligCoverage = MarkCoverage(ligGlyphs);
  QByteArray bytes;
  AppendU16(bytes, 1);
  AppendU16(bytes, 12);
  AppendU16(bytes, 12 + int(markCoverage.size()));
  AppendU16(bytes, aClassCount);
  AppendU16(bytes, 12 + int(markCoverage.size() + ligCoverage.size()));
  AppendU16(bytes, 12 + int(markCoverage.size() + ligCoverage.size() + markArray.size()));
  return bytes + markCoverage + ligCoverage + markArray + ligArray;
}

TEST(MarkToLigature, ComponentsRaiseTheCountAndShareEqualAttachTables) {
  TMarkDocument doc;
  auto* sub = static_cast<TGPOSMarkToLigatureLookupSub*>(doc.AddSub(lookuptype::MarkToLigature));
  EXPECT_EQ(sub->Parent()->GetInternalLookupType(), lookuptype::MarkToLigature);
  using A = std::optional<std::pair<int, int>>;
  const QByteArray original = MarkLig(1, 10,
                                      {{20, {{A{{100, 600}}}, {A{}}, {A{{700, 600}}}}},
                                       {21, {{A{{150, 500}}}}},
                                       {22, {{A{{100, 600}}}, {A{}}, {A{{700, 600}}}}}});
  Read(sub, original);
  EXPECT_EQ(doc.Glyph(20)->LigaCompCount(), 3);
  EXPECT_EQ(doc.Glyph(21)->LigaCompCount(), 2);  // a smaller count stays
  ASSERT_EQ(sub->Base().Count(), 1);
  // Classes of ligatures get the same M2M_B_ prefix as the base side of a mark-to-mark subtable.
  EXPECT_TRUE(sub->Base()[0]->Name().startsWith(QStringLiteral("M2M_B_"))) << sub->Base()[0]->Name().toStdString();
  TAnchorClass* c = sub->Pairs().Items(0)->AnchorClass();
  const TGlyphAnchors& anchors = doc.Set->Anchors();
  EXPECT_EQ(DescribeMark(anchors.FindAnchor(doc.Glyph(20), c, false, 2, nullptr)), QStringLiteral("700,600"));
  // Component 1 has a NULL offset between two components with anchors. It must not become a valid
  // anchor, or it would be written back as a position.
  const TOTGPOSAnchor* gap = anchors.FindAnchor(doc.Glyph(20), c, false, 1, nullptr);
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(gap));

  const QByteArray bytes = Written(sub);
  // The LigatureArray follows the header; ligatures 20 and 22 share one attach table.
  const int ligArray = 12;
  EXPECT_EQ(U16At(bytes, 10), ligArray);
  EXPECT_EQ(U16At(bytes, ligArray), 3);
  // The offsets for ligatures 20, 21 and 22 follow the array's count at + 2, + 4 and + 6. Glyph 21
  // differs in its anchor and its number of components, so it cannot share.
  EXPECT_EQ(U16At(bytes, ligArray + 2), U16At(bytes, ligArray + 6));
  EXPECT_NE(U16At(bytes, ligArray + 2), U16At(bytes, ligArray + 4));
  const std::optional<QStringList> decoded =
      MarkOracle({QStringLiteral("lig"), QString::fromLatin1(original.toHex()), QString::fromLatin1(bytes.toHex())});
  if (!decoded) GTEST_SKIP() << "fontTools is not available";
  ASSERT_EQ(decoded->size(), 2);
  // A slash separates the components of a ligature and a dash stands for a NULL offset, so the
  // string also proves that the gap kept its place between the first and the third component.
  EXPECT_EQ((*decoded)[0], QStringLiteral("[10:5,5 | 20:100,600/-/700,600 21:150,500 22:100,600/-/700,600]"));
  EXPECT_EQ((*decoded)[1], (*decoded)[0]);
}

TEST(Attachment, SubtablesOfRealFontsReadAndWrittenBackDecodeTheSame) {
  const QStringList fonts = {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf")};
  // Indexed by the OpenType lookup type minus 3, so type 4 finds its row at index 1. The rows have
  // to stay in this order without gaps.
  const struct {
    int OpenType;
    uint8_t Type;
    const char* Kind;
  } kinds[] = {{3, lookuptype::CursiveAttachment, "cursive"},
               {4, lookuptype::MarkToBase, "base"},
               {5, lookuptype::MarkToLigature, "lig"},
               {6, lookuptype::MarkToMark, "mark"}};
  int compared = 0;
  for (const QString& path : fonts) {
    // A font that isn't installed is passed over, and the count at the end shows whether any
    // subtable was compared.
    if (!QFileInfo::exists(path)) continue;
    const std::optional<QStringList> listing = MarkOracle({QStringLiteral("font"), path});
    if (!listing) GTEST_SKIP() << "fontTools is not available";
    ASSERT_FALSE(listing->isEmpty());
    ASSERT_TRUE(listing->first().startsWith(QStringLiteral("glyphs "))) << listing->first().toStdString();
    // The listing's first line is the word glyphs, a space and the number of glyphs; the prefix is
    // 7 characters long, so mid(7) leaves the number. The document needs the font's real count,
    // because a glyph id outside it makes the read fail.
    TMarkDocument doc(listing->first().mid(7).toInt());
    QStringList original[4], written[4];
    for (int i = 1; i < listing->size(); ++i) {
      // Each further line holds an OpenType lookup type and the subtable's bytes in hex, separated
      // by one space.
      const QStringList fields = (*listing)[i].split(QLatin1Char(' '));
      ASSERT_EQ(fields.size(), 2);
      const int kind = fields[0].toInt() - 3;
      // Stops a type outside 3 to 6 before it indexes past the four rows and lists.
      ASSERT_TRUE(kind >= 0 && kind < 4);
      TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(kinds[kind].Type);
      TAbstractFeatureSetLookupSub* sub = lookup->AddSubTable();
      Read(sub, QByteArray::fromHex(fields[1].toLatin1()));
      // The cast gives null for a subtable without this base class, which then has no size bound
      // to compare.
      if (const auto* attach = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(sub)) {
        EXPECT_GE(attach->WrittenSizeBound(), WrittenSubTableSize(*sub)) << path.toStdString() << " subtable " << i;
      }
      const QByteArray bytes = Written(sub);
      // Input and output are collected by kind in the same order, so the same position in both
      // lists means the same subtable.
      original[kind] << fields[1];
      written[kind] << QString::fromLatin1(bytes.toHex());
      // Written again from what it wrote, the subtable gives the same bytes.
      TAbstractFeatureSetLookupSub* again = lookup->AddSubTable();
      Read(again, bytes);
      EXPECT_EQ(Written(again), bytes) << path.toStdString() << " subtable " << i;
    }
    for (int kind = 0; kind < 4; ++kind) {
      if (original[kind].isEmpty()) continue;
      const QString name = QLatin1String(kinds[kind].Kind);
      const std::optional<QStringList> a = MarkOracle({name}, original[kind]);
      // One run decodes all subtables of a kind and returns a line for each. The decodings are
      // compared rather than the bytes, since the packer may order and share tables differently
      // from the font.
      const std::optional<QStringList> b = MarkOracle({name}, written[kind]);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->size(), original[kind].size());
      EXPECT_EQ(*b, *a) << path.toStdString() << " " << name.toStdString();
      compared += int(a->size());
    }
  }
  // Zero means that nothing was compared, and the test then reports a skip instead of passing
  // without a check.
  if (compared == 0) GTEST_SKIP() << "no font with attachment subtables installed";
}
