// The designer's owner-drawn rows over NotoSans-Regular: the kerning colour
// of pair rows on their pixels at scale 1 and 2, the substitution captions
// and hints, the two-line pair hint, and type-to-select.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "designer/featuretree.h"
#include "designer/glyphpainters.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/otlf.gpos.pair.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Counts exact matches only: the blended pixels at the smooth edges of a glyph are left out, so
// the result is smaller than the drawn area. Alpha is masked off on both sides, and the conversion
// gives each picture the same pixel layout.
int CountColor(const QImage& aImage, const QColor& aColor) {
  const QImage rgb = aImage.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if ((rgb.pixel(x, y) & 0xFFFFFFu) == (aColor.rgb() & 0xFFFFFFu)) ++count;
  return count;
}

class GlyphPainters : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    // Only reached when the font has opened. Otherwise SetUp skips the test, and no test body runs
    // with a null Master.
    Master = H.Doc().FontMasters().DefaultMaster();
  }
  // Gives the class that stands for a single glyph, looked up by the glyph's name. The tests hand
  // the pointer on to pairs and reference lists and do not free it.
  TGlyphClass* Class(const char* aName) {
    return Set().GlyphClasses().ForceByGlyph(H.Glyph(QString::fromLatin1(aName)));
  }
  TOpenTypeFeatureSet& Set() { return H.Doc().FeatureSet(); }
  qmtest::TActionHarness H;
  TFontMaster* Master = nullptr;
};

}  // namespace

TEST_F(GlyphPainters, APairRowIsColouredByItsKerningAtScaleOneAndTwo) {
  // The callback hands out this object's address, so the pair is declared before the painter and
  // outlives it.
  TGPOSPair pair(&Set(), Class("A"), Class("V"));
  TGlyphPainterListView list;
  TListBoxGlyphPainterPairGroup painter(&list, &H.Doc(), Master);
  // Without the caption the glyphs are the only ink in the row, so the pixel counts below measure
  // them alone.
  painter.ShowCaption = false;
  // Returning false tells the painter that there is no data for the row. Row 0 is the only one
  // with a pair; the last check paints row 1.
  painter.OnGetPairGroup = [&pair](int aIndex, TGPOSPair*& aPair, bool& aRTL) {
    aPair = &pair;
    aRTL = false;
    return aIndex == 0;
  };
  list.SetCount(1);
  // The sign of the advance picks the kind: -50 gives 2 and +30 gives 3. A vertical placement
  // comes first: the last case has -50 as well, but its placement of 20 makes it kind 1.
  const struct {
    const char* name;
    int xAdvance, yPlacement, kind;
  } cases[] = {{"-50", -50, 0, 2}, {"+30", 30, 0, 3}, {"y placement", -50, 20, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same value is reused for each case, so both fields are written every time and nothing
    // stays behind from the case before.
    TOTGPOSValue& value = pair.LayersFirst().ForceMaster(Master)->Value();
    value.XAdvance = int16_t(c.xAdvance);
    value.YPlacement = int16_t(c.yPlacement);
    // The size passed in is logical, so ratio 2 gives a picture 480 pixels wide. Ink grows with
    // the area, hence the squared ratio in the threshold: 60 pixels at scale 1, 240 at scale 2.
    for (const double ratio : {1.0, 2.0}) {
      const QImage row = painter.PaintRow(0, QSize(240, 40), ratio, 0);
      EXPECT_EQ(row.width(), int(240 * ratio));
      // Tells the kind of the row painted last, so it is read after PaintRow.
      EXPECT_EQ(painter.LastAccentKind(), c.kind);
      const int kind = CountColor(row, ItemAccentColor(0, c.kind));
      EXPECT_GT(kind, int(60 * ratio * ratio)) << "glyph pixels in the kind's colour at " << ratio;
      // Pixels in another kind's colour would mean a mixed row. The comparison of colours leaves
      // out the case's own kind, and any other that shares its colour.
      for (const int other : {1, 2, 3})
        if (ItemAccentColor(0, other) != ItemAccentColor(0, c.kind)) {
          EXPECT_EQ(CountColor(row, ItemAccentColor(0, other)), 0) << other << " at " << ratio;
        }
    }
  }
  // A row the owner has no data for shows only the background.
  const QImage empty = painter.PaintRow(1, QSize(240, 40), 1.0, 0);
  // All 9600 pixels have the plain background colour, so not one pixel of a glyph was drawn.
  EXPECT_EQ(CountColor(empty, ItemBackgroundColor(0)), 240 * 40);
}

TEST_F(GlyphPainters, APairHintHasTwoLinesAndADeletionShowsEmptyAndDelete) {
  TGPOSPair pair(&Set(), Class("A"), Class("V"));
  TGlyphPainterListView pairs;
  TListBoxGlyphPainterPairGroup pairPainter(&pairs, &H.Doc(), Master);
  pairPainter.OnGetPairGroup = [&pair](int, TGPOSPair*& aPair, bool&) {
    aPair = &pair;
    return true;
  };
  pairs.SetCount(1);
  EXPECT_EQ(pairs.model()->index(0, 0).data(Qt::ToolTipRole).toString(),
            pair.ClassFirst()->DisplayName() + "\r\n" + pair.ClassSecond()->DisplayName());

  // The list "none" stays empty on purpose: a substitution without output is a deletion.
  TGlyphClassReferenceList input(&Set()), none(&Set()), two(&Set());
  input.Add(Class("A"));
  two.Add(Class("B"));
  two.Add(Class("C"));
  TGlyphPainterListView subs;
  TListBoxGlyphPainterSubSingle subPainter(&subs, &H.Doc(), Master);
  // The callback captures this pointer by reference. Pointing it at another list later changes the
  // output the painter sees, without a new callback.
  TGlyphClassReferenceList* output = &none;
  subPainter.OnGetSubSingle = [&](int, TGlyphClassReferenceList*& aIn, TGlyphClassReferenceList*& aOut, bool&) {
    aIn = &input;
    aOut = output;
    return true;
  };
  subPainter.LookupType = 12;
  subs.SetCount(1);
  const QString a = input.First()->DisplayName();
  // The same empty output is worded in two ways: "<empty>" in the caption, "<delete>" in the hint.
  EXPECT_EQ(subPainter.CaptionLines(0), (QStringList{a, "<empty>"}));
  EXPECT_EQ(subs.model()->index(0, 0).data(Qt::ToolTipRole).toString(), a + "\r\n<delete>");
  output = &two;
  const QString b = two.Items(0)->DisplayName(), c = two.Items(1)->DisplayName();
  EXPECT_EQ(subPainter.CaptionLines(0), (QStringList{a, b + " " + c}));
  EXPECT_EQ(subs.model()->index(0, 0).data(Qt::ToolTipRole).toString(), a + "\r\n" + b + " " + c);
  // Only the type changes here, not the data: the two output classes are joined by a space for 12
  // and by a comma for 13.
  subPainter.LookupType = 13;
  EXPECT_EQ(subPainter.CaptionLines(0), (QStringList{a, b + ", " + c}));
  // The row draws: glyphs and the arrow in the text colour.
  subPainter.LookupType = 12;
  const QImage row = subPainter.PaintRow(0, QSize(300, 40), 1.0, 0);
  EXPECT_GT(CountColor(row, ItemTextColor(0)), 100);
}

TEST_F(GlyphPainters, TypingALetterSelectsTheFirstGlyphOfThatCodePointCaseSensitively) {
  TGlyphPainterListView list;
  TListBoxGlyphPainterSingle painter(&list, &H.Doc(), Master);
  // One row for each glyph of the font, so a row number can be compared with a glyph index.
  list.SetCount(int(H.Doc().Count()));
  const int a = H.Doc().GlyphIndexByCodepoint(U'a');
  const int upper = H.Doc().GlyphIndexByCodepoint(U'A');
  ASSERT_GT(a, 0);
  ASSERT_NE(a, upper);
  // The searches follow each other without a pause, and "A" still finds its own glyph: a letter is
  // looked up alone, not joined to the one typed before. The hyphen comes last, because its check
  // needs "A" to be the current row.
  list.keyboardSearch(QStringLiteral("a"));
  EXPECT_EQ(list.currentIndex().row(), a);
  list.keyboardSearch(QStringLiteral("A"));
  EXPECT_EQ(list.currentIndex().row(), upper);
  list.keyboardSearch(QStringLiteral("-"));
  EXPECT_EQ(list.currentIndex().row(), upper) << "not a letter or digit";
  EXPECT_EQ(list.model()->index(a, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("a"));
}

TEST_F(GlyphPainters, APairListAndASubstitutionListAreGrabbed) {
  // The vector owns the pairs and the painter only gets raw pointers, so it is declared first and
  // outlives the list and the painter.
  std::vector<std::unique_ptr<TGPOSPair>> pairs;
  // The values cover tight, zero and wide kerning, so the picture shows each of these rows.
  for (const auto& [left, right, kern] : std::vector<std::tuple<const char*, const char*, int>>{
           {"A", "V", -80}, {"T", "o", -60}, {"L", "T", 0}, {"f", "f", 30}}) {
    pairs.push_back(std::make_unique<TGPOSPair>(&Set(), Class(left), Class(right)));
    pairs.back()->LayersFirst().ForceMaster(Master)->Value().XAdvance = int16_t(kern);
  }
  TGlyphPainterListView pairList;
  pairList.resize(260, 180);
  pairList.SetRowHeight(40);
  TListBoxGlyphPainterPairGroup pairPainter(&pairList, &H.Doc(), Master);
  pairPainter.OnGetPairGroup = [&pairs](int aIndex, TGPOSPair*& aPair, bool&) {
    // The index is checked before it is used on the vector; a row outside it is reported as one
    // without data.
    if (aIndex < 0 || aIndex >= int(pairs.size())) return false;
    aPair = pairs[size_t(aIndex)].get();
    return true;
  };
  pairList.SetCount(int(pairs.size()));
  // Makes the second row the current one, so that the picture also holds a selected row.
  pairList.setCurrentIndex(pairList.model()->index(1, 0));
  pairList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pairList));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // This gives "pairs-1" or, in the scaled run, "pairs-1.5", the name under which the next test
  // looks for the picture.
  const QString suffix = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const QString pairShot = qmtest::SaveScreenshot(&pairList, QStringLiteral("pairs-") + suffix);
  ASSERT_FALSE(pairShot.isEmpty());
  EXPECT_EQ(QImage(pairShot).width(), qRound(260 * pairList.devicePixelRatioF()));
  // Item rectangles are in logical pixels, so row 1 starts at 40 in both runs and only the saved
  // picture grows.
  EXPECT_EQ(pairList.visualRect(pairList.model()->index(1, 0)).top(), 40) << "the rows keep their logical height";

  TGlyphClassReferenceList f(&Set()), fi(&Set()), a(&Set()), alternates(&Set());
  // Two input classes, f and i, against the single output fi: the row shows several glyphs
  // becoming one.
  f.Add(Class("f"));
  f.Add(Class("i"));
  fi.Add(Class("fi"));
  TGlyphPainterListView subList;
  subList.resize(260, 100);
  subList.SetRowHeight(40);
  TListBoxGlyphPainterSubSingle subPainter(&subList, &H.Doc(), Master);
  subPainter.LookupType = 14;
  subPainter.OnGetSubSingle = [&](int aIndex, TGlyphClassReferenceList*& aIn, TGlyphClassReferenceList*& aOut, bool&) {
    aIn = &f;
    aOut = &fi;
    return aIndex == 0;
  };
  // The callback has data for row 0 alone, so the list is also shown with a row that has none.
  subList.SetCount(2);
  subList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&subList));
  EXPECT_FALSE(qmtest::SaveScreenshot(&subList, QStringLiteral("substitutions-") + suffix).isEmpty());
}

TEST_F(GlyphPainters, TheListsAreGrabbedAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // A missing font has already skipped the test in SetUp, so a failure here comes from the scaled
  // run itself.
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GlyphPainters.APairListAndASubstitutionListAreGrabbed")));
  const QImage scaled(qmtest::OutputPath(QStringLiteral("GlyphPainters.APairListAndASubstitutionListAreGrabbed.pairs-1.5.png")));
  ASSERT_FALSE(scaled.isNull());
  EXPECT_EQ(scaled.width(), 390) << "260 pixels, one and a half times";
}

TEST_F(GlyphPainters, AClassRowIsInTheAccentColourAndASingleGlyphInTheTextColour) {
  TGlyphClass* group = Set().GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("@round"));
  group->AddGlyph(H.Glyph(QStringLiteral("O")));
  group->AddGlyph(H.Glyph(QStringLiteral("Q")));
  Set().GlyphClasses().Add(group);
  TGlyphClass* single = Class("O");
  TGlyphPainterListView list;
  TListBoxGlyphPainterSingleGroup painter(&list, &H.Doc(), Master);
  painter.ShowCaption = false;
  painter.OnGetSingleGroup = [&](int aIndex, TGlyphClass*& aGroup) {
    aGroup = aIndex == 0 ? group : single;
    return true;
  };
  list.SetCount(2);
  // Both rows stand for the glyph O, in different colours. The number of accent pixels here must
  // therefore equal the number of text pixels in the other row; drawing the Q as well would upset
  // that.
  const QImage groupRow = painter.PaintRow(0, QSize(200, 40), 1.0, 0);
  // The O's ring covers 60 whole pixels at this size.
  EXPECT_EQ(CountColor(groupRow, ItemAccentColor(0, 0)), CountColor(painter.PaintRow(1, QSize(200, 40), 1.0, 0), ItemTextColor(0)));
  // Needed besides the equality, which two rows without any ink would also meet.
  EXPECT_GT(CountColor(groupRow, ItemAccentColor(0, 0)), 30);
  const QImage singleRow = painter.PaintRow(1, QSize(200, 40), 1.0, 0);
  EXPECT_EQ(CountColor(singleRow, ItemAccentColor(0, 0)), 0);
  EXPECT_GT(CountColor(singleRow, ItemTextColor(0)), 30);
  EXPECT_EQ(list.model()->index(0, 0).data(Qt::ToolTipRole).toString(), group->DisplayName());
  // A selected row draws on the selection colour.
  const QImage selected = painter.PaintRow(1, QSize(200, 40), 1.0, 1);
  // More than half of the 8000 pixels must have the selection's background; the glyph takes up
  // only a small part of the row.
  EXPECT_GT(CountColor(selected, ItemBackgroundColor(1)), 200 * 40 / 2);
}
