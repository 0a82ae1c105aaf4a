// The glyph sort orders of the document and of plain glyph lists.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sorting.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "foundation/classes.streams.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

using namespace qm;
using qmtest::GlyphNames;
using qmtest::RecordingListener;

namespace {

// Each test describes its font to Build as pairs of name and code point, then sorts it and
// compares the row of glyph names. The order of the pairs is the starting glyph order, which
// matters because several sorts leave equal or unencoded glyphs in their former order. A list
// needs at least two pairs if neither of Init's glyphs is to keep its own name.
class Sorting : public qmtest::WithReferenceData {
 protected:
  // Init's two glyphs are renamed to the first two names (and lose their
  // characters); the others are appended.
  void Build(std::initializer_list<std::pair<const char*, int32_t>> aGlyphs) {
    doc.Init(false, 0);
    doc.BeginUpdate();
    int i = 0;
    for (auto [name, cp] : aGlyphs) {
      TGlyphContainer* glyph = i < 2 ? doc[i] : doc.AddGlyph();
      if (i < 2) doc.DeleteByGlyph(glyph);
      glyph->SetName(QString::fromLatin1(name));
      // -1 stands for no character. The test is >= 0 because 0 is a real code point here, the one
      // given to .null.
      if (cp >= 0) doc.AddCharacter(cp, glyph->GlyphIndex());
      ++i;
    }
    doc.EndUpdate();
  }
  // Looks a glyph up by its current name, so a renamed glyph answers only to the new one. An
  // unknown name is reported as a test failure, and the test runs on.
  TGlyphContainer* G(const char* aName) {
    TGlyphContainer* glyph = nullptr;
    EXPECT_TRUE(doc.GlyphByName(QString::fromLatin1(aName), glyph)) << aName;
    return glyph;
  }
  TFontContainer doc;
};

using qmtest::AddSquare;

}  // namespace

TEST_F(Sorting, RecommendedOrderOfTheFifteenGlyphs) {
  Build({{"foo", -1},
         {"one.sups", -1},
         {"space", 0x20},
         {"A", 0x41},
         {"a", 0x61},
         {"Aacute", 0xC1},
         {"aacute", 0xE1},
         {"a.sc", -1},
         {"f", 0x66},
         {"i", 0x69},
         {"zero", 0x30},
         {"onehalf", 0xBD},
         {"uni0301", 0x301},
         {".notdef", -1},
         {"f_i", -1}});
  doc.BeginUpdate();
  G("uni0301")->SetOTType(TGlyphOpenTypeType::gotMark);
  doc.EndUpdate();
  RecordingListener listener;
  doc.AddListener(&listener);
  doc.SortGlyphs(TGlyphSortBy::gsbRecommended);
  doc.RemoveListener(&listener);
  // a.sc stands with the capitals because its key is built on A. one.sups has no glyph named one
  // in this font and ends up in the unencoded tail behind foo, as f_i does further down once f and
  // i are renamed.
  EXPECT_EQ(GlyphNames(doc),
            QStringLiteral(".notdef space A Aacute a.sc a aacute f f_i i uni0301 zero onehalf foo one.sups"));
  EXPECT_TRUE(listener.fOwnLog.join(' ').contains(QStringLiteral("indexes"))) << listener.fOwnLog.join('|').toStdString();
  for (int i = 0; i < doc.Count(); ++i) EXPECT_EQ(doc[i]->GlyphIndex(), i);
  // The keys that decide it: case, the base letter, suffixes after the plain form.
  EXPECT_EQ(RecommendedSortKey(*G("A")), QStringLiteral("20-latn-10--0-A"));
  // The key of A is the beginning of this one, which puts the plain letter directly before its
  // accented forms.
  EXPECT_EQ(RecommendedSortKey(*G("Aacute")), QStringLiteral("20-latn-10--0-A-Aacute"));
  EXPECT_EQ(RecommendedSortKey(*G("a.sc")), QStringLiteral("20-latn-10-sc-1-A"));
  EXPECT_EQ(RecommendedSortKey(*G("uni0301")), QStringLiteral("25-mark--0-000301"));
  EXPECT_EQ(RecommendedSortKey(*G("onehalf")), QStringLiteral("35--0-1-num-30-0007D0"));
  EXPECT_EQ(RecommendedSortKey(*G("space")), QStringLiteral("10-4--0"));
  EXPECT_EQ(RecommendedSortKey(*G(".notdef")), QStringLiteral("10-1"));

  // Without f and i, f_i has no usable part and joins the unencoded tail
  // in its former order.
  doc.BeginUpdate();
  G("f")->SetName(QStringLiteral("ff"));
  G("i")->SetName(QStringLiteral("ii"));
  doc.EndUpdate();
  doc.SortGlyphs(TGlyphSortBy::gsbRecommended);
  EXPECT_TRUE(GlyphNames(doc).endsWith(QStringLiteral("onehalf f_i foo one.sups"))) << GlyphNames(doc).toStdString();
}

TEST_F(Sorting, NumbersSortByValueWithinTheirGroup) {
  const struct {
    int32_t cp;
    const char* key;
  } cases[] = {{0x246B, "38--0-1-num-40-00000C"}, {0x2460, "38--0-1-num-40-000001"},
               {0x3251, "38--0-1-num-40-000015"}, {0x00B9, "31--0-1-num-20-000001"},
               {0x2075, "31--0-1-num-20-000005"}, {0x2083, "32--0-1-num-22-102083"},
               {0x2157, "35--0-1-num-30-00138B"}, {0x215C, "35--0-1-num-30-001F42"},
               {0x324A, "38--0-1-num-54-00001E"}, {0x0665, "38--0-1-num-90-000665"}};
  Build({{".notdef", -1}, {"space", 0x20}});
  doc.BeginUpdate();
  TGlyphContainer* glyph = doc.AddGlyph();
  doc.EndUpdate();
  for (const auto& c : cases)
    EXPECT_EQ(CodepointSortKey(c.cp, *glyph, QString(), false), QString::fromLatin1(c.key)) << std::hex << c.cp;
  // Other categories, modifiers, scripts without a group of their own.
  EXPECT_EQ(CodepointSortKey(0x2C, *glyph, QString(), false), QStringLiteral("60-dunno-47--0-2-cp-00002C"));
  EXPECT_EQ(CodepointSortKey(0x2C6, *glyph, QString(), false), QStringLiteral("28-mod--0-0002C6"));
  EXPECT_EQ(CodepointSortKey(0x5E, *glyph, QString(), false), QStringLiteral("29-mod--0-00005E"));
  EXPECT_EQ(CodepointSortKey(0x416, *glyph, QStringLiteral("ss01"), true), QStringLiteral("40-cyrl-10-ss01-2-\u0416"));
  EXPECT_EQ(CodepointSortKey(0x915, *glyph, QString(), false), QStringLiteral("70-dev2-13--0-\u0915"));
  // U+0378 is unassigned, so its key ends after the category and holds no code point.
  EXPECT_EQ(CodepointSortKey(0x378, *glyph, QString(), false), QStringLiteral("60-dunno-85"));
  // A letter decomposed twice sorts under its innermost base.
  EXPECT_EQ(CodepointSortKey(0x1E08, *glyph, QString(), false), QStringLiteral("20-latn-10--0-C-Ccedillaacute"));
}

TEST_F(Sorting, CodepointNameTypeAndAlphanumericOrders) {
  Build({{"b", 0x62},
         {"zed", -1},
         {"space", 0x20},
         {"B", 0x42},
         {"nonmarkingreturn", 0x0D},
         {"a", 0x61},
         {"", -1},
         {".null", 0},
         {"A", 0x41},
         {".notdef", -1}});
  doc.SortGlyphs(TGlyphSortBy::gsbCodepoint);
  // Special glyphs first whatever their code points, unencoded ones last in
  // their former order.
  EXPECT_EQ(GlyphNames(doc), QStringLiteral(".notdef .null nonmarkingreturn space A B a b zed "));

  doc.SortGlyphs(TGlyphSortBy::gsbName);
  // Plain text comparison would put the empty name first; here it comes last. Capitals come before
  // small letters.
  EXPECT_EQ(GlyphNames(doc), QStringLiteral(".notdef .null nonmarkingreturn space A B a b zed "));

  doc.SortGlyphs(TGlyphSortBy::gsbAlphanumeric);
  // A and a are equal and keep their former order, both before B/b.
  EXPECT_EQ(GlyphNames(doc), QStringLiteral(".notdef .null nonmarkingreturn space A a B b zed "));

  doc.BeginUpdate();
  AddSquare(G("b")->MainOutline()->Elements(), 0, 0, 10, 10);
  TOutlineComponent* member = G("B")->MainOutline()->Elements().AddComponent();
  member->Component().SetGlyphAndIndex(G("b"));
  AddSquare(G("a")->MainOutline()->Elements(), 0, 0, 10, 10);
  G("a")->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(G("b"));
  doc.EndUpdate();
  doc.SortGlyphs(TGlyphSortBy::gsbGlyphType);
  // After the four special glyphs come those with nothing drawn (A, zed and the nameless one, seen
  // as a double space), then b with contours only, B with a component only, and a with both.
  // Within a type the order left by the previous sort remains.
  EXPECT_EQ(GlyphNames(doc), QStringLiteral(".notdef .null nonmarkingreturn space A zed  b B a"));
}

TEST_F(Sorting, ReorderIndexMovesExactlyTheListedGlyphs) {
  Build({{"a", 0x61}, {"b", 0x62}, {"c", 0x63}, {"d", 0x64}, {"e", 0x65}});
  // Has to run before any number is assigned, since it gives the glyphs their index plus a large
  // offset. Listed glyphs then get small numbers and move to the front: d gets 0 and b gets 2,
  // while a, c and e stay behind them in their old order. The unknown name uses up number 1, and
  // the gap does no harm.
  doc.InitGlyphReordering();
  EXPECT_EQ(doc[2]->GlyphReorderIndex(), 2 + 1008197300);
  // A name list "  d\nmissing\nb": each name trimmed, line numbers as indexes.
  const QStringList lines{QStringLiteral("  d "), QStringLiteral("missing"), QStringLiteral("b")};
  for (int n = 0; n < lines.size(); ++n) {
    TGlyphContainer* glyph = nullptr;
    if (doc.GlyphByName(Trim(lines[n]), glyph)) glyph->SetGlyphReorderIndex(n);
  }
  doc.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
  EXPECT_EQ(GlyphNames(doc), QStringLiteral("d b a c e"));
}

TEST_F(Sorting, SavedOrderComesBackThroughTheUndoStream) {
  Build({{"zero", 0x30}, {"B", 0x42}, {"a", 0x61}, {"foo", -1}, {"A", 0x41}, {"space", 0x20}});
  const QString before = GlyphNames(doc);
  // The sort step writes, for the new order, the index each glyph had.
  TMemoryStream undo;
  doc.BeginUpdate();
  doc.SortGlyphs(TGlyphSortBy::gsbRecommended);
  // Saved after the sort but inside the same update block, while the former indexes can still be
  // told. The new order is space, A, B, a, zero, foo, so the former indexes are 5, 4, 1, 2, 0, 3.
  doc.SaveGlyphOrderToStream(undo);
  doc.EndUpdate();
  const QString sorted = GlyphNames(doc);
  // If the sort changed nothing, the round trip below would prove nothing.
  ASSERT_NE(sorted, before);
  undo.SetPosition(0);
  TMemoryStream redo;
  doc.BeginUpdate();
  // Restoring only hands out reorder indexes; the sort after it moves the glyphs. zero, now fifth,
  // gets 0 and returns to the front. Saving again after that sort gives the stream for redo.
  doc.RestoreGlyphOrderFromStream(undo);
  doc.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
  doc.SaveGlyphOrderToStream(redo);
  doc.EndUpdate();
  EXPECT_EQ(GlyphNames(doc), before);
  redo.SetPosition(0);
  doc.BeginUpdate();
  doc.RestoreGlyphOrderFromStream(redo);
  doc.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
  doc.EndUpdate();
  EXPECT_EQ(GlyphNames(doc), sorted);
}

TEST_F(Sorting, ColourLayerGlyphsFollowTheirBase) {
  Build({{".notdef", -1}, {"space", 0x20}, {"A.layer1", -1}, {"B", 0x42}, {"A", 0x41}, {"A.layer0", -1}});
  doc.BeginUpdate();
  doc.AddDefaultPalette();
  doc.AddColorLayer(G("A")->GlyphIndex(), G("A.layer0")->GlyphIndex(), 0);
  doc.AddColorLayer(G("A")->GlyphIndex(), G("A.layer1")->GlyphIndex(), 1);
  doc.EndUpdate();
  doc.SortGlyphs(TGlyphSortBy::gsbRecommended);
  // The layers come in the order they were added, although A.layer1 starts out ahead of A.layer0,
  // and both stand between A and B.
  EXPECT_EQ(GlyphNames(doc), QStringLiteral(".notdef space A A.layer0 A.layer1 B"));
}

TEST_F(Sorting, GlyphListsSortWithoutTouchingTheFont) {
  Build({{".notdef", -1}, {"space", 0x20}, {"b", 0x62}, {"a", 0x61}, {"c", -1}});
  doc.BeginUpdate();
  for (const char* n : {"a", "b", "c"}) AddSquare(G(n)->MainOutline()->Elements(), 0, 0, 100, 100);
  G("a")->DefaultMetrics()->InitMetrics(10, 500, false);
  G("b")->DefaultMetrics()->InitMetrics(30, 300, false);
  G("c")->DefaultMetrics()->InitMetrics(20, 300, false);
  doc.EndUpdate();
  const QString fontOrder = GlyphNames(doc);
  TGlyphContainerList list;
  for (const char* n : {"a", "c", "b"}) list.Add(G(n));
  auto names = [&list] {
    QStringList result;
    for (TGlyphContainer* g : list) result << g->Name();
    return result.join(' ');
  };
  list.SortByAdvanceWidth();
  EXPECT_EQ(names(), QStringLiteral("b c a"));  // 300, 300 by index, 500
  list.SortByLSB();
  // Left side bearings are 10 for a, 20 for c and 30 for b.
  EXPECT_EQ(names(), QStringLiteral("a c b"));
  list.SortByCodePoint();
  // Unlike the document's code point order, a list puts the unencoded c first.
  EXPECT_EQ(names(), QStringLiteral("c a b"));
  list.SortByGlyphId();
  EXPECT_EQ(names(), QStringLiteral("b a c"));
  list.SortByGlyphName(doc);
  EXPECT_EQ(names(), QStringLiteral("a b c"));
  // space is not in the list, and its SortName is still empty after the sort by name.
  EXPECT_TRUE(G("space")->SortName().isEmpty());
  // The list holds pointers to the font's glyphs and reorders only its own entries.
  EXPECT_EQ(GlyphNames(doc), fontOrder);
}
