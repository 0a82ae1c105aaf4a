// The attachment editor on the two-master font (wght 400 and 700): the
// anchor set, layer and anchor a first edit makes on a master, nothing made
// at a location between, ligature components, a first mark class without
// anchor classes, stepping through every glyph pair, and cursive subtables.
#include <gtest/gtest.h>

#include "designer/activemark.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using M = TMarkDataChange;

namespace {

// The tests edit through TActiveGPOSMarkData and then read the feature set's anchors directly with
// Stored, so a value the editor merely shows cannot pass for one that was saved.
class ActiveMark : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the master pointers
    // below are set whenever a body runs.
    if (!H.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    TFontMasters& masters = H.Doc().FontMasters();
    ASSERT_EQ(masters.Count(), 2);
    Default = masters.DefaultMaster();
    // Picking the other master by elimination works because there are exactly two, as asserted
    // above.
    Other = masters.Items(0) == Default ? masters.Items(1) : masters.Items(0);
    // The tests use glyph indices up to 4, so at least five glyphs are needed.
    ASSERT_GE(H.Doc().Count(), 5);
    Top = Set().AnchorClasses().CreateClass(QStringLiteral("test_top"));
  }
  TOpenTypeFeatureSet& Set() { return H.Doc().FeatureSet(); }
  TGlyphContainer* Glyph(int aIndex) { return H.Doc().Items(aIndex); }
  TGlyphClass* Class(std::initializer_list<int> aGlyphs) {
    if (aGlyphs.size() == 1) return Set().GlyphClasses().ForceByGlyphId(*aGlyphs.begin());
    TGlyphClass* group = Set().GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("@c%1").arg(++fClasses));
    for (int glyph : aGlyphs) group->AddGlyph(Glyph(glyph));
    Set().GlyphClasses().Add(group);
    return group;
  }
  // A subtable of the kind with the base and mark classes, mark class k using Top.
  TGPOSXXXLookupSub* Subtable(int aKind, std::initializer_list<TGlyphClass*> aBases,
                              std::initializer_list<TGlyphClass*> aMarks) {
    // The member keeps the lookup for the editor, while the subtable is returned for tests that
    // need it. A second call would replace the pointer but leave the first lookup in the set.
    Lookup = Set().AddLookup(aKind);
    auto* sub = static_cast<TGPOSXXXLookupSub*>(Lookup->AddSubTable());
    for (TGlyphClass* base : aBases) sub->Base().Add(base);
    for (TGlyphClass* mark : aMarks) {
      sub->Mark().Add(mark);
      // Each mark class gets its pair right after it is added, so pair k belongs to mark class k.
      // A subtable that fails the cast gets its base and mark classes but no pairs.
      if (auto* marks = dynamic_cast<TGPOSMarkToXXXLookupSub*>(sub)) marks->Pairs().Add(mark, Top);
    }
    return sub;
  }
  // Looks up the anchor of class Top for one glyph, side, component and master. The result is null
  // when none is stored, which the tests use to show that an edit created nothing.
  TOTGPOSAnchor* Stored(TGlyphContainer* aGlyph, bool aMark, int aIndex, TFontMaster* aMaster) {
    return Set().Anchors().FindAnchor(aGlyph, Top, aMark, aIndex, aMaster);
  }

  qmtest::TActionHarness H;
  TFontMaster* Default = nullptr;
  TFontMaster* Other = nullptr;
  TAnchorClass* Top = nullptr;
  TAbstractFeatureSetLookup* Lookup = nullptr;
  int fClasses = 0;
};

}  // namespace

TEST_F(ActiveMark, AFirstEditOnAMasterMakesTheAnchorSetLayerAndAnchor) {
  Subtable(lookuptype::MarkToBase, {Class({1})}, {Class({2})});
  TActiveGPOSMarkData editor(Other);
  editor.SetAnchorClasses(&Set().AnchorClasses());
  editor.SetLookup(Lookup);
  EXPECT_FALSE(editor.IsCursive());
  EXPECT_EQ(editor.GlyphLeft(), Glyph(1));
  EXPECT_EQ(editor.GlyphRight(), Glyph(2));
  EXPECT_EQ(editor.AnchorClass(), Top);
  // Setting the lookup and showing the pair must not create an anchor set; that is left to the
  // first edit.
  ASSERT_EQ(Set().Anchors().FindAnchorSet(Glyph(1), Top, false), nullptr);
  EXPECT_EQ(editor.ValueLeft(), nullptr);
  EXPECT_EQ(editor.ComponentCount(), 1);

  editor.ClearChanges();
  // The y value is above the signed 16-bit maximum, so 40000 has to be stored as 32767, while 120
  // passes unchanged.
  editor.SetValueLeftCoord(120, 40000);
  TOTGPOSAnchor* made = Stored(Glyph(1), false, 0, Other);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->XCoord, 120);
  EXPECT_EQ(made->YCoord, 32767) << "clamped to 16 bits";
  EXPECT_EQ(Stored(Glyph(1), false, 0, Default), nullptr) << "only the shown master";
  ASSERT_NE(editor.ValueLeft(), nullptr);
  EXPECT_EQ(editor.ValueLeft()->XCoord, 120);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(M::mdcValueLeft));

  // Now shown on the master: further edits write it, equal ones change nothing.
  editor.ClearChanges();
  // This repeats the stored value after clamping, 32767 and not 40000, so the editor sees no
  // difference and reports nothing.
  editor.SetValueLeftCoord(120, 32767);
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TMarkDataChanges{});
  editor.SetValueLeftCoord(-5, 7);
  EXPECT_EQ(Stored(Glyph(1), false, 0, Other)->XCoord, -5);
  // Comparing the whole set shows that a plain coordinate change reports the left value and
  // nothing else.
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TMarkDataChanges{M::mdcValueLeft});
  EXPECT_EQ(editor.SelectionToPreviewText(), "/" + Glyph(1)->Name() + "/" + Glyph(2)->Name());

  // A NULL anchor on the master, and the right side is the mark side.
  editor.AnchorFirstAsNull();
  EXPECT_TRUE(Stored(Glyph(1), false, 0, Other)->IsNULL);
  editor.SetValueRightCoord(10, 20);
  // The true argument asks for the mark side. An anchor filed under the base side of glyph 2 would
  // not be found here.
  ASSERT_NE(Stored(Glyph(2), true, 0, Other), nullptr);
  EXPECT_EQ(Stored(Glyph(2), true, 0, Other)->YCoord, 20);
}

TEST_F(ActiveMark, NothingChangesAtALocationBetweenTheMasters) {
  // Glyph 3 is in the class but has no anchor, so a SameFirst that wrongly went through would
  // leave a trace on it.
  TGlyphClass* bases = Class({1, 3});
  Subtable(lookuptype::MarkToBase, {bases}, {Class({2})});
  // The two masters get x 100 and 300, so the location 0.5 has to show 100 + 0.5 * (300 - 100) =
  // 200.
  Set().Anchors().ForceAnchor(Glyph(1), Top, false, 0, Default)->XCoord = 100;
  Set().Anchors().ForceAnchor(Glyph(1), Top, false, 0, Other)->XCoord = 300;
  TLayerInterpolated middle(TVarTuple{0.5});
  TActiveGPOSMarkData editor(Default);
  editor.SetAnchorClasses(&Set().AnchorClasses());
  editor.SetLookup(Lookup);
  // The editor was made on a master and is moved to the location afterwards. From here the value
  // shown is interpolated and belongs to no master that an edit could write to.
  editor.UpdateTuple(&middle);
  ASSERT_NE(editor.ValueLeft(), nullptr);
  EXPECT_EQ(editor.ValueLeft()->XCoord, 200) << "interpolated halfway";
  editor.ClearChanges();
  editor.SetValueLeftCoord(500, 500);
  editor.SetValueRightCoord(500, 500);
  editor.AnchorFirstAsNull();
  editor.AnchorSecondAsNull();
  editor.SameFirst();
  editor.SameSecond();
  // Six edit calls were made, on both sides, and none may report a change or alter the stored
  // anchors checked below.
  EXPECT_EQ(editor.RequiredAdditionalUpdatesUI(), TMarkDataChanges{});
  EXPECT_EQ(Stored(Glyph(1), false, 0, Default)->XCoord, 100);
  EXPECT_EQ(Stored(Glyph(1), false, 0, Other)->XCoord, 300);
  EXPECT_FALSE(Stored(Glyph(1), false, 0, Other)->IsNULL);
  // Glyph 3 would have got a set from SameFirst, and glyph 2 from the edits of the right side.
  EXPECT_EQ(Set().Anchors().FindAnchorSet(Glyph(3), Top, false), nullptr);
  EXPECT_EQ(Set().Anchors().FindAnchorSet(Glyph(2), Top, true), nullptr);

  // On a master SameFirst gives every glyph of the class the shown anchor.
  editor.UpdateTuple(Other);
  // Glyph 1 has x 300 on this master, so glyph 3 receives 300 here. Its default master stays
  // without an anchor, because the copy is made for the shown master alone.
  editor.SameFirst();
  ASSERT_NE(Stored(Glyph(3), false, 0, Other), nullptr);
  EXPECT_EQ(Stored(Glyph(3), false, 0, Other)->XCoord, 300);
  EXPECT_EQ(Stored(Glyph(3), false, 0, Default), nullptr);
}

TEST_F(ActiveMark, ALigatureOfThreeComponentsCountsThreeAndANewGlyphStartsAtComponentZero) {
  TGlyphContainer* ligature = Glyph(1);
  // The glyph is made a ligature of three components before the editor receives the lookup, so the
  // count is in place when the editor first shows it.
  H.Doc().BeginUpdate();
  ligature->SetOTType(TGlyphOpenTypeType::gotLigature);
  ligature->SetLigaCompCount(3);
  H.Doc().EndUpdate(true);
  Subtable(lookuptype::MarkToLigature, {Class({1, 3})}, {Class({2})});
  TActiveGPOSMarkData editor(Default);
  editor.SetAnchorClasses(&Set().AnchorClasses());
  editor.SetLookup(Lookup);
  ASSERT_EQ(editor.GlyphLeft(), ligature);
  EXPECT_EQ(editor.ComponentCount(), 3);
  // Components count from 0, so index 2 is the last of the three. The anchor is then stored under
  // that index and not under 0.
  editor.SetComponentIndex(2);
  editor.SetValueLeftCoord(30, 40);
  EXPECT_EQ(Stored(ligature, false, 2, Default)->XCoord, 30);
  EXPECT_EQ(editor.ValueLeft()->YCoord, 40);
  editor.ClearChanges();
  editor.SetGlyphLeft(Glyph(3));
  // Index 2 would be out of range for glyph 3, which has one component, so changing the glyph
  // resets the index and asks for the component list to be rebuilt.
  EXPECT_EQ(editor.ComponentIndex(), 0);
  EXPECT_EQ(editor.ComponentCount(), 1);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(M::mdcRebuildComponentIndex));
}

TEST_F(ActiveMark, SteppingVisitsEveryGlyphPairAndStopsAtBothEnds) {
  // Two base glyphs and two mark glyphs make four pairs.
  Subtable(lookuptype::MarkToBase, {Class({1, 3})}, {Class({2, 4})});
  TActiveGPOSMarkData editor(Default);
  editor.SetAnchorClasses(&Set().AnchorClasses());
  editor.SetLookup(Lookup);
  const auto at = [&editor] {
    return std::make_pair(editor.GlyphLeft()->GlyphIndex(), editor.GlyphRight()->GlyphIndex());
  };
  using Pairs = std::vector<std::pair<int32_t, int32_t>>;
  // The start plus four steps makes five entries. The right glyph moves first, and when its class
  // is used up the left one advances and the right one starts over: 1-2, 1-4, 3-2, 3-4. The fourth
  // step has nowhere to go and repeats 3-4.
  Pairs forward{at()};
  for (int i = 0; i < 4; ++i) {
    editor.SelectNext();
    forward.push_back(at());
  }
  EXPECT_EQ(forward, (Pairs{{1, 2}, {1, 4}, {3, 2}, {3, 4}, {3, 4}}));
  // Going back starts from 3-4, so three steps reach 1-2 and the fourth stays there.
  Pairs back;
  for (int i = 0; i < 4; ++i) {
    editor.SelectPrevious();
    back.push_back(at());
  }
  EXPECT_EQ(back, (Pairs{{3, 2}, {1, 4}, {1, 2}, {1, 2}}));
}

TEST_F(ActiveMark, CursiveKeepsTheEntryExitClassAndChangeAnchorDoesNothing) {
  Subtable(lookuptype::CursiveAttachment, {Class({1})}, {Class({2})});
  TActiveGPOSMarkData editor(Default);
  editor.SetAnchorClasses(&Set().AnchorClasses());
  editor.SetLookup(Lookup);
  // The class comes from the anchor class list itself and not from Top, which the fixture made.
  TAnchorClass* entryExit = &Set().AnchorClasses().EntryExitClass();
  EXPECT_TRUE(editor.IsCursive());
  EXPECT_EQ(editor.AnchorClass(), entryExit);
  // Top is an existing class of the same list, so it is the cursive lookup that makes this call do
  // nothing.
  editor.ChangeAnchor(Top);
  EXPECT_EQ(editor.AnchorClass(), entryExit);
  // The left anchor is the exit of the left glyph, the right one the entry.
  editor.SetValueLeftCoord(600, 0);
  editor.SetValueRightCoord(0, 10);
  ASSERT_NE(Set().Anchors().FindExit(Glyph(1), Default), nullptr);
  EXPECT_EQ(Set().Anchors().FindExit(Glyph(1), Default)->XCoord, 600);
  ASSERT_NE(Set().Anchors().FindEntry(Glyph(2), Default), nullptr);
  EXPECT_EQ(Set().Anchors().FindEntry(Glyph(2), Default)->YCoord, 10);
}

// This runs without the fixture because ActiveMark creates Top in its SetUp, and the case needs a
// feature set with no anchor class at all.
TEST(ActiveMarkClasses, AFirstMarkClassWithoutAnchorClassesMakesOneAndDeletingKeepsThePairsInStep) {
  designertest::TSetDocument d;
  TAbstractFeatureSetLookup* lookup = d.Set().AddLookup(lookuptype::MarkToBase);
  auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
  ASSERT_EQ(d.Set().AnchorClasses().Count(), 0);
  TActiveGPOSMarkData editor(nullptr);
  editor.SetAnchorClasses(&d.Set().AnchorClasses());
  editor.SetLookup(lookup);
  editor.ClearChanges();
  TGlyphClass* first = d.Set().GlyphClasses().ForceByGlyphId(1);
  editor.AddMark(first);
  ASSERT_EQ(d.Set().AnchorClasses().Count(), 1);
  TAnchorClass* made = d.Set().AnchorClasses().Items(0);
  EXPECT_FALSE(made->Name().isEmpty());
  EXPECT_EQ(editor.AnchorClass(), made);
  ASSERT_EQ(sub->Pairs().Count(), 1);
  // The pair must point to the very class in the list, the same object the editor shows, and not
  // to a copy.
  EXPECT_EQ(sub->Pairs().Items(0)->AnchorClass(), made);
  EXPECT_EQ(editor.GroupRight(), first);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(M::mdcRebuildAnchorCombo));
  // A second one takes the class already there.
  TGlyphClass* second = d.Set().GlyphClasses().ForceByGlyphId(2);
  editor.AddMark(second);
  EXPECT_EQ(d.Set().AnchorClasses().Count(), 1);
  ASSERT_EQ(sub->Pairs().Count(), 2);
  EXPECT_EQ(sub->Pairs().Items(1)->MarkClass(), second);
  // Deleting the first mark class deletes its pair and shows the next class.
  editor.SetGroupRight(first);
  // The first mark class is selected again beforehand, since DeleteMark works on the selected one.
  // Its pair has to go too, or pair 0 would still name the deleted class while mark 0 is already
  // the second.
  editor.DeleteMark();
  ASSERT_EQ(sub->Mark().Count(), 1);
  ASSERT_EQ(sub->Pairs().Count(), 1);
  EXPECT_EQ(sub->Pairs().Items(0)->MarkClass(), second);
  EXPECT_EQ(editor.GroupRight(), second);
  // With the last mark class gone there is nothing left to select, so both the group and the glyph
  // on the right become null.
  editor.DeleteMark();
  EXPECT_EQ(sub->Pairs().Count(), 0);
  EXPECT_EQ(editor.GroupRight(), nullptr);
  EXPECT_EQ(editor.GlyphRight(), nullptr);
}
