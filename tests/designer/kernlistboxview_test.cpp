// The pickers' item list on a ten-glyph set: glyph items alone, the three
// ways a single-glyph class is listed, case-sensitive names, the order of
// classes, and finding the row of a class.
#include <gtest/gtest.h>

#include "designer/kernlistboxview.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"

using namespace qm;
using designertest::TSetDocument;

namespace {

// A row counts as a class when GlyphClass() is non-null. With the kind put before the name, one
// list comparison checks kind, name and order together.
QStringList Names(const TKernListBoxView& aView) {
  QStringList names;
  for (int32_t i = 0; i < aView.Count(); ++i)
    names << (aView.Items(i)->GlyphClass() ? "class " : "glyph ") + aView.Items(i)->Name();
  return names;
}

// The glyph numbers are indexes into aD.Doc. With an empty list the loop does nothing and an empty
// class is added, which the single-glyph test needs. The returned pointer serves to compare rows;
// callers do not delete it.
TGlyphClass* Group(TSetDocument& aD, const char* aName, std::initializer_list<int> aGlyphs) {
  TGlyphClass* group = aD.Set().GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QString::fromLatin1(aName));
  for (int glyph : aGlyphs) group->AddGlyph(aD.Doc.Items(glyph));
  aD.Set().GlyphClasses().Add(group);
  return group;
}

}  // namespace

TEST(KernListBoxView, AnEmptySetGivesEveryGlyphInIndexOrder) {
  TSetDocument d;
  TKernListBoxView view;
  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgBoth, TFilterGlyphType::fgtAll, QString());
  ASSERT_EQ(view.Count(), 10);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(view.Items(i)->Glyph(), d.Doc.Items(i));
    EXPECT_EQ(view.Items(i)->GlyphClass(), nullptr);
  }
  EXPECT_EQ(view.Items(3)->Name(), QStringLiteral("g3"));
}

TEST(KernListBoxView, ASingleGlyphClassIsAClassWithBothKindsLeftOutWithClassesAndAGlyphWithGlyphs) {
  TSetDocument d;
  // Makes a class holding just glyph 4. The assert below stops the test early if it is not a
  // single-glyph class, as the later expectations rest on that.
  TGlyphClass* single = d.Set().GlyphClasses().ForceByGlyphId(4);
  ASSERT_TRUE(single->IsSingleClass());
  // The empty class is there to show that it gets no row, neither with both kinds nor with classes
  // alone.
  Group(d, "empty", {});
  const QString g4 = d.Doc.Items(4)->Name();
  TKernListBoxView view;
  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgBoth, TFilterGlyphType::fgtAll, QString());
  // Ten rows are one class plus nine glyphs: the class takes the place of glyph 4, and the empty
  // class adds nothing.
  ASSERT_EQ(view.Count(), 10);
  EXPECT_EQ(view.Items(0)->GlyphClass(), single);
  for (int32_t i = 1; i < view.Count(); ++i) EXPECT_NE(view.Items(i)->Glyph(), d.Doc.Items(4));
  EXPECT_EQ(view.IndexOfClass(single), 0);

  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgClasses, TFilterGlyphType::fgtAll, QString());
  EXPECT_EQ(view.Count(), 0) << "neither the single-glyph nor the empty class";
  // A class that the filter left out has no row, which is reported as -1.
  EXPECT_EQ(view.IndexOfClass(single), -1);

  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgGlyphs, TFilterGlyphType::fgtAll, QString());
  // Ten again, but now all of them are glyph rows, so glyph 4 is back at row 4.
  ASSERT_EQ(view.Count(), 10);
  EXPECT_EQ(view.Items(4)->Glyph(), d.Doc.Items(4));
  // The row of the class is that of its glyph.
  EXPECT_EQ(view.IndexOfClass(single), 4);
  // Unlike IndexOfClass, this lookup does not fall back to the glyph's row: no item holds the
  // class, so the result is null.
  EXPECT_EQ(view.ItemByClass(single), nullptr);
  // The class is added after the view was built. With two glyphs it has no single glyph whose row
  // could stand for it, hence -1.
  EXPECT_EQ(view.IndexOfClass(Group(d, "unlisted", {1, 2})), -1);
}

TEST(KernListBoxView, NamesMatchCaseSensitivelyAndTheLargerClassComesFirst) {
  TSetDocument d;
  d.Doc.BeginUpdate();
  // Without regard to case the filter "A" would find this name too; glyph 2 is the one that should
  // match.
  d.Doc.Items(1)->SetName(QStringLiteral("a"));
  d.Doc.Items(2)->SetName(QStringLiteral("A.alt"));
  d.Doc.EndUpdate(true);
  TKernListBoxView view;
  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgGlyphs, TFilterGlyphType::fgtAll,
                           QStringLiteral("A"));
  EXPECT_EQ(Names(view), QStringList{"glyph A.alt"});

  // The classes are added in an order other than the expected one. "early" starts at glyph 3 and
  // comes before the two that start at glyph 5; of those, the one with three glyphs comes before
  // the one with two.
  TGlyphClass* small = Group(d, "small", {5, 6});
  TGlyphClass* large = Group(d, "large", {5, 6, 7});
  TGlyphClass* early = Group(d, "early", {3});
  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgClasses, TFilterGlyphType::fgtAll, QString());
  ASSERT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Items(0)->GlyphClass(), early);
  EXPECT_EQ(view.Items(1)->GlyphClass(), large);
  EXPECT_EQ(view.Items(2)->GlyphClass(), small);
  EXPECT_EQ(view.ItemByClass(small), view.Items(2));
  EXPECT_EQ(view.IndexOfClass(large), 1);

  // Both kinds: classes before glyphs; a class's glyphs are still listed as glyphs.
  view.BuildFromKerningSet(&d.Doc, &d.Set(), false, TFilterClassGlyph::fcgBoth, TFilterGlyphType::fgtAll,
                           QStringLiteral("l"));
  // The text matches inside a name: "l" occurs in early, large, small and A.alt, but not in glyph
  // 1's name "a". Class names carry a leading @ that Group was not given.
  EXPECT_EQ(Names(view), (QStringList{"class @early", "class @large", "class @small", "glyph A.alt"}));
}

TEST(KernListBoxView, TheTypeFilterFollowsTheFirstGlyphsType) {
  TSetDocument d;
  d.Doc.BeginUpdate();
  for (int glyph : {2, 3}) d.Doc.Items(glyph)->SetOTType(TGlyphOpenTypeType::gotMark);
  d.Doc.EndUpdate(true);
  // Both classes hold glyphs 3 and 4 and differ in which comes first. Glyph 3 is a mark and glyph
  // 4 is not, so the filter can tell them apart by the first glyph alone.
  TGlyphClass* marks = Group(d, "marks", {3, 4});
  Group(d, "bases", {4, 3});
  TKernListBoxView view;
  view.BuildFromKerningSet(&d.Doc, &d.Set(), true, TFilterClassGlyph::fcgBoth, TFilterGlyphType::fgtMark, QString());
  // The bases class starts with a base; g3 stays a glyph too, as it has no class of its own.
  ASSERT_EQ(view.Count(), 3);
  // Three rows are the marks class followed by the two mark glyphs, 2 and 3.
  EXPECT_EQ(view.Items(0)->GlyphClass(), marks);
  EXPECT_EQ(view.Items(1)->Glyph(), d.Doc.Items(2));
  EXPECT_EQ(view.Items(2)->Glyph(), d.Doc.Items(3));
  // Class 0 is offered with the type filter fgtAll only, and sorts first.
  view.BuildFromKerningSet(&d.Doc, &d.Set(), true, TFilterClassGlyph::fcgClasses, TFilterGlyphType::fgtAll, QString());
  // Class 0 and the two groups make three. The third argument is true here; with false, in the
  // test before, the same two filters listed just the groups.
  ASSERT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Items(0)->GlyphClass(), d.Set().GlyphClasses().Class0());
}
