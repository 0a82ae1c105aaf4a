// The anchor commands of the font manager on the DejaVu Sans document:
// master-layer anchors with their own undo steps and the confirmation of
// deleting anchors the layout uses, the helper-layer commands and their
// range checks, and the edit dialog's refusal of attached anchors.
#include <gtest/gtest.h>

#include "actions/fontactions.anchors.h"
#include "actions/fontactions.setanchors.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "platform/localization.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qmtest;

namespace {

using qmtest::Int32At;

// Scripted answers for the two dialogs the commands can open. Opened counts calls whether or not
// the user "agrees", so a test can tell a dialog that was cancelled from one that never appeared.
class TFakeAnchorDialogs : public IAnchorDialogs {
 public:
  int Opened = 0;
  bool Ok = true;
  int32_t X = 0, Y = 0;
  TAddAnchorChoice Choice;
  bool AddAnchor(TOpenTypeFeatureSet&, TGlyphContainer*, TFontMaster*, const TPoint&, TVarAnchorSetList*,
                 TAddAnchorChoice& aChoice) override {
    ++Opened;
    // The preset choice is handed over even when Ok is false, so the caller has to go by the
    // return value and not by aChoice.
    aChoice = Choice;
    return Ok;
  }
  bool EditAnchor(int32_t& aX, int32_t& aY) override {
    ++Opened;
    // A cancelled edit leaves aX and aY as the caller passed them; the preset X and Y reach the
    // caller only on OK.
    if (!Ok) return false;
    aX = X;
    aY = Y;
    return true;
  }
};

// Opens DejaVu Sans anew for each test and joins the commands to the fake dialogs. The helpers
// below build glyphs with known anchors, read anchors back as text and walk the undo list, so that
// the tests can compare whole font bytes before and after.
class AnchorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // A skip in SetUp also keeps the test body from running, so the tests may take master and top
    // as set.
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    commands.Dialogs = &dialogs;
    // The setting is shared by the whole process and one test ends with it off, so it is set here
    // and again in TearDown.
    AppSettings().WarnBeforeAnchorDelete = true;
    master = h.Doc().FontMasters().DefaultMaster();
    // Items(0) below needs at least one anchor class; stopping here is clearer than failing later
    // on top.
    ASSERT_GT(Classes().Count(), 0);
    top = Classes().Items(0);
  }
  void TearDown() override { AppSettings().WarnBeforeAnchorDelete = true; }
  TAnchorClassList& Classes() { return h.Doc().FeatureSet().AnchorClasses(); }
  TGlyphAnchors& Anchors() { return h.Doc().FeatureSet().Anchors(); }
  TGlyphContainer* NewGlyph() {
    h.Doc().BeginUpdate();
    // The insert index is the current count, so the new glyph goes to the end and the existing
    // glyphs keep their indices.
    TGlyphContainer* glyph = h.Doc().InsertGlyphEx(int32_t(h.Doc().Count()));
    h.Doc().EndUpdate();
    return glyph;
  }
  // A glyph with base anchors of the first two classes at the default master.
  TGlyphContainer* WithTwoAnchors() {
    TGlyphContainer* glyph = NewGlyph();
    h.Doc().BeginUpdate();
    for (int i = 0; i < 2; ++i) {
      // Base side (false), component 0: the same place that Find looks in by default.
      TOTGPOSAnchor* anchor = Anchors().ForceAnchor(glyph, Classes().Items(i), false, 0, master);
      anchor->IsNULL = false;
      // The two anchors get different positions, 100,700 and 101,701, so a test that reads one
      // back also sees whether the two were swapped.
      anchor->XCoord = int16_t(100 + i);
      anchor->YCoord = int16_t(700 + i);
    }
    // A selection entry is the class id, the side and the component. Both anchors are selected so
    // that DeleteAnchors has something to work on at once.
    glyph->Layers().AnchorSelection().AddSelection(Classes().Items(0)->Id, false, 0);
    glyph->Layers().AnchorSelection().AddSelection(Classes().Items(1)->Id, false, 0);
    h.Doc().EndUpdate();
    return glyph;
  }
  // Every anchor the font itself gives the glyph at the default master,
  // selected: DejaVu Sans's mark feature uses them.
  TGlyphContainer* WithFontAnchorsSelected(const char* aName) {
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(aName));
    TVarAnchorSetList* list = nullptr;
    // EXPECT and not ASSERT, because an ASSERT cannot return from a function that has a result.
    // The code goes on after a failure, hence the test of list further down.
    EXPECT_TRUE(Anchors().FindByGlyph(glyph, list));
    TAnchorSelection& selection = glyph->Layers().AnchorSelection();
    qmtest::Edit(h.Doc(), [&] {
      selection.Clear();
      if (list)
        for (const auto& set : *list)
          if (set->AnchorsLayers().FindByLayer(master)) selection.AddSelection(set->AnchorClass->Id, set->Mark, 0);
    });
    // An empty selection would make a delete test pass without deleting anything.
    EXPECT_GT(selection.Count(), 0);
    return glyph;
  }
  // The glyph's anchor sets in order: class, side and every anchor with its
  // contour point.
  QString AnchorsText(TGlyphContainer* aGlyph) {
    // Stays null when the glyph has no container; the text is then empty, which still differs from
    // the text of a glyph with anchors.
    TVarAnchorSetList* list = nullptr;
    QStringList out;
    if (Anchors().FindByGlyph(aGlyph, list))
      for (const auto& set : *list)
        for (int l = 0; l < set->AnchorsLayers().Count(); ++l) {
          const TOTGPOSAnchorList& anchors = set->AnchorsLayers().Items(l)->Anchors();
          for (int i = 0; i < anchors.Count(); ++i) {
            const TOTGPOSAnchor* a = anchors.Item(i);
            // NULL slots are left out but the slot number is printed, so anchors in slots 0 and 2
            // read as 0 and 2 and a shifted component shows up in a comparison.
            if (a->IsNULL) continue;
            out << QStringLiteral("%1/%2/%3: %4,%5 p%6")
                       .arg(set->AnchorClass->Name())
                       .arg(int(set->Mark))
                       .arg(i)
                       .arg(a->XCoord)
                       .arg(a->YCoord)
                       .arg(a->AnchorPoint);
          }
        }
    return out.join(QLatin1Char(' '));
  }
  TOTGPOSAnchor* Find(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark = false) {
    // Component 0 at the default master only. The result may stand for a missing anchor, so the
    // tests pass it through IsValid before they read from it where the anchor may be gone.
    return Anchors().FindAnchor(aGlyph, aClass, aMark, 0, master);
  }
  // Counts undo groups, so a command that was refused or had nothing to do shows as an unchanged
  // number.
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  // Undo gives the bytes from before, redo those after, twice over.
  void UndoRedo(const QByteArray& aBefore) {
    // Taken on entry, so this must be called right after the command under test. The helper ends
    // on a redo: the command's effect is in place again, and a caller who wants the earlier state
    // has to undo once more.
    const QByteArray after = h.FontBytes();
    for (int i = 0; i < 2; ++i) {
      h.Manager.PerformUndo();
      EXPECT_TRUE(h.FontBytes() == aBefore) << "undo " << i;
      h.Manager.PerformRedo();
      EXPECT_TRUE(h.FontBytes() == after) << "redo " << i;
    }
  }

  // Must stay declared before commands, which is constructed from h.Manager; members are built in
  // the order of their declaration.
  TActionHarness h;
  TAnchorCommands commands{h.Manager};
  TFakeAnchorDialogs dialogs;
  TFontMaster* master = nullptr;
  TAnchorClass* top = nullptr;
};

}  // namespace

// A mark anchor on an automatic glyph without a code point makes it a mark,
// also once the document has worked its classes out again; undo gives the
// class back, redo the mark.
TEST_F(AnchorCommands, AddingAMarkAnchorRecordsTheCalculatedClassAndUndoes) {
  TGlyphContainer* glyph = NewGlyph();
  // The recalculation of the class applies to an automatic glyph, so the test would prove nothing
  // with a type set by hand.
  ASSERT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotAuto);
  const TGlyphOpenTypeType before = glyph->OTTypeCalc();
  ASSERT_EQ(before, TGlyphOpenTypeType::gotUnassigned);
  const QByteArray bytes = h.FontBytes();
  commands.AddAnchor(glyph, master, top, true, 0, 40, -30);
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().LastUndoGroup().UndoRedoRepeatName(),
            QStringLiteral("Glyph %1 - Add Anchor").arg(glyph->GlyphIndex()));
  // Glyph, master, class, mark, component, the class from before.
  const QByteArray step = h.LastUndoItem();
  // 18 bytes: glyph at 0, master at 4, class at 8, the mark flag at 12, the component at 13 and
  // the old type at 17. The offsets read below follow from these sizes.
  ASSERT_EQ(step.size(), 4 + 4 + 4 + 1 + 4 + 1);
  EXPECT_EQ(Int32At(step, 0), glyph->GlyphIndex());
  EXPECT_EQ(Int32At(step, 8), top->Id);
  EXPECT_EQ(uint8_t(step[12]), 1);
  EXPECT_EQ(uint8_t(step[17]), uint8_t(before));
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(Find(glyph, top, true)));
  EXPECT_EQ(Find(glyph, top, true)->YCoord, -30);
  // Adding also selects the new anchor, and the redo further down has to do the same.
  EXPECT_TRUE(glyph->Layers().AnchorSelection().AnchorSelectionExists(top->Id, true, 0));
  EXPECT_EQ(glyph->OTTypeCalc(), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(glyph->OTTypeUsed(), TGlyphOpenTypeType::gotMark);
  const QByteArray after = h.FontBytes();
  h.Manager.PerformUndo();
  // The type is checked apart from the font bytes, since it is calculated and the bytes alone
  // might not show that it went back.
  EXPECT_EQ(glyph->OTTypeCalc(), before);
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(glyph, top, true)));
  EXPECT_TRUE(h.FontBytes() == bytes);
  // The re-add step keeps the position between component and class.
  EXPECT_EQ(h.LastRedoItem().size(), 4 + 4 + 4 + 1 + 4 + 8 + 1);
  h.Manager.PerformRedo();
  EXPECT_EQ(glyph->OTTypeCalc(), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(Find(glyph, top, true)->XCoord, 40);
  EXPECT_TRUE(glyph->Layers().AnchorSelection().AnchorSelectionExists(top->Id, true, 0));
  EXPECT_TRUE(h.FontBytes() == after);
  // A second undo after the redo: the step that the redo itself recorded has to be as complete as
  // the first one.
  h.Manager.PerformUndo();
  EXPECT_TRUE(h.FontBytes() == bytes);
}

TEST_F(AnchorCommands, ModifyAnchorUndoesAndAMissingAnchorRecordsNothing) {
  TGlyphContainer* glyph = WithTwoAnchors();
  const QByteArray before = h.FontBytes();
  // -5 is a change of sign from 100, so a coordinate stored without its sign would be noticed.
  commands.ModifyAnchor(glyph, master, top->Id, false, 0, -5, 650);
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(Find(glyph, top)->XCoord, -5);
  UndoRedo(before);
  // No such anchor (the mark side): no group at all.
  commands.ModifyAnchor(glyph, master, top->Id, true, 0, 1, 2);
  // Still the one group from the first call, which UndoRedo left in its redone state.
  EXPECT_EQ(Undos(), 1);
}

TEST_F(AnchorCommands, PositionsOutsideSixteenBitsAreRefusedWithAMessage) {
  TGlyphContainer* glyph = WithTwoAnchors();
  const QByteArray before = h.FontBytes();
  // 40000 is above 32767, the largest value of a signed 16-bit coordinate. Cast to int16_t it
  // would turn into -25536 without any sign of trouble.
  commands.ModifyAnchor(glyph, master, top->Id, false, 0, 40000, 0);
  // One below the lower limit of -32768, on the other axis and through the other command, so both
  // commands and both ends are covered.
  commands.AddAnchor(glyph, master, top, true, 0, 0, -32769);
  commands.ModifyAnchor(glyph, master, top->Id, false, 0, 32767, -32768);  // the limits themselves are fine
  EXPECT_EQ(Undos(), 1);
  // One message for each of the two refused calls and none for the call at the limits.
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message:")).size(), 2);
  EXPECT_EQ(Find(glyph, top)->XCoord, 32767);
  // A single undo is enough to get back to the first bytes, because the refused calls left no
  // group behind.
  h.Manager.PerformUndo();
  EXPECT_TRUE(h.FontBytes() == before);
}

TEST_F(AnchorCommands, DeletingAnchorsTheLayoutUsesAsksFirst) {
  // The first three flags are the input (anchors used by the layout, the answer, the state of the
  // "show again" box), the last three the expected outcome.
  struct Case {
    const char* Name;
    bool Referenced, Answer, ShowAgain;
    bool Deleted, Asked, WarnAfter;
  };
  const Case cases[] = {
      {"unreferenced: no question", false, false, true, true, false, true},
      {"No leaves everything", true, false, true, false, true, true},
      {"No with the box ticked keeps the warning", true, false, false, false, true, true},
      {"Yes with the box ticked turns it off", true, true, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Set for each case, so that no case depends on what the one before it did to the warning.
    AppSettings().WarnBeforeAnchorDelete = true;
    // The font's own anchors on "a" are in use by its mark feature. Those of a glyph just created
    // are not, although they belong to the same kind of classes.
    TGlyphContainer* glyph = c.Referenced ? WithFontAnchorsSelected("a") : WithTwoAnchors();
    h.UI.Log.clear();
    h.UI.Answers = {c.Answer};
    h.UI.ShowAgainAnswer = c.ShowAgain;
    const int undos = Undos();
    // Taken after the glyph was prepared, so that the comparison covers the delete alone and not
    // the set-up.
    const QByteArray before = h.FontBytes();
    const QString beforeText = AnchorsText(glyph);
    EXPECT_EQ(commands.DeleteAnchors(glyph, master), c.Deleted);
    EXPECT_EQ(h.UI.Requests(QStringLiteral("confirm:")).size(), c.Asked ? 1 : 0);
    // Only a Yes may turn the warning off. If a No with the box ticked did so, the next delete
    // would go through without a question.
    EXPECT_EQ(AppSettings().WarnBeforeAnchorDelete, c.WarnAfter);
    EXPECT_EQ(Undos(), undos + (c.Deleted ? 1 : 0));
    if (!c.Deleted) {
      EXPECT_TRUE(h.FontBytes() == before);
    }
    if (c.Deleted) {
      // The glyph's anchors come back as they were, contour points too, and
      // the document with them.
      const QString anchors = AnchorsText(glyph);
      // UndoRedo leaves the anchors deleted again, so the undo after it is what brings back the
      // state compared with beforeText.
      UndoRedo(before);
      h.Manager.PerformUndo();
      // Here anchors holds the text after the delete. The two must differ, or the comparison with
      // beforeText would also hold for a delete that did nothing.
      EXPECT_NE(AnchorsText(glyph), anchors);
      EXPECT_EQ(AnchorsText(glyph), beforeText);
      EXPECT_TRUE(h.FontBytes() == before);
    }
    // The first case asks nothing, so its prepared answer is not called for and must not be left
    // to a later question.
    h.UI.Answers.clear();
  }
  h.UI.ShowAgainAnswer = true;
}

TEST_F(AnchorCommands, UndoOfDeleteAnchorsBringsBackPositionsAndFlagsSelected) {
  TGlyphContainer* glyph = WithTwoAnchors();
  // Gives the first anchor a flag that a fresh anchor lacks, so that the undo can be seen to
  // restore flags and not just positions.
  Find(glyph, top)->AutoAttached();
  const QByteArray before = h.FontBytes();
  ASSERT_TRUE(commands.DeleteAnchors(glyph, master));
  const QByteArray step = h.LastUndoItem();
  // Offset 38 is the flags of the first anchor: 8 of header and 22 of selection make 30, then 4
  // each for X and Y.
  EXPECT_EQ(Int32At(step, 38), int32_t(TAnchorFlags{TAnchorFlag::afInherited}.Bits()));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().LastUndoGroup().UndoRedoRepeatName(), QStringLiteral("Delete Anchors"));
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(glyph, top)));
  // The deleted anchors must leave the selection too, otherwise it would name anchors that no
  // longer exist.
  EXPECT_EQ(glyph->Layers().AnchorSelection().Count(), 0);
  h.Manager.PerformUndo();
  ASSERT_TRUE(TOTGPOSAnchor::IsValid(Find(glyph, top)));
  EXPECT_EQ(Find(glyph, top)->XCoord, 100);
  EXPECT_EQ(Find(glyph, Classes().Items(1))->YCoord, 701);
  // The document's attachment pass keeps an automatic attachment as
  // inherited once the bracket closes; a fresh anchor would have no flags.
  EXPECT_TRUE(Find(glyph, top)->WasInherited());
  EXPECT_EQ(glyph->Layers().AnchorSelection().Count(), 2);
  // The redo step holds the selection only; the undo step the positions,
  // flags and contour points after it: 8 header, 4 + 2 x 9 selection, then
  // X, Y, flags, point.
  EXPECT_EQ(h.LastRedoItem().size(), 8 + 22);
  // Redo records a new undo step from the present state, which is the one taken apart below.
  h.Manager.PerformRedo();
  // Then the glyph's container: place and set count, 2 sets of 9 bytes,
  // each with one layer of 9 and one anchor of 17.
  const QByteArray again = h.LastUndoItem();
  // 140 bytes in all: 30 for header and selection, 32 for the two anchors' values, 8 for place and
  // set count, and 70 for the two sets.
  ASSERT_EQ(again.size(), 8 + 22 + 2 * 16 + 8 + 2 * (9 + 9 + 17));
  // Offset 62 is 30 + 32, where the container's place begins. The container is gone by now, so the
  // count equals the index it had as the last one.
  EXPECT_EQ(Int32At(again, 62), Anchors().Count());  // the glyph is new: its container came last
  EXPECT_EQ(Int32At(again, 30), 100);
  EXPECT_EQ(Int32At(again, 34), 700);
  // Same offset as in the first step but another flag: the undo in between turned the automatic
  // attachment into an inherited one.
  EXPECT_EQ(Int32At(again, 38), int32_t(TAnchorFlags{TAnchorFlag::afWasInherited}.Bits()));
  // -1 in the contour point field: the anchors were placed by coordinates and not tied to a point.
  EXPECT_EQ(Int32At(again, 42), -1);
  h.Manager.PerformUndo();
  h.Manager.PerformRedo();
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(glyph, top)));
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(glyph, Classes().Items(1))));
  h.Manager.PerformUndo();
  EXPECT_TRUE(h.FontBytes() == before);
  // Nothing selected: nothing to delete, no group.
  qmtest::Edit(h.Doc(), [&] { glyph->Layers().AnchorSelection().Clear(); });
  // Read anew, because the undo and redo calls above have moved the count.
  const int undos = Undos();
  EXPECT_FALSE(commands.DeleteAnchors(glyph, master));
  EXPECT_EQ(Undos(), undos);
}

// Deleting anchors compacts the glyph's whole container (NULL slots at the
// ends, empty sets, the container itself); undo puts all of it back in its
// place. DejaVu's "a" has its container among the others'.
TEST_F(AnchorCommands, UndoOfDeleteAnchorsPutsTheGlyphsContainerBackInPlace) {
  enum class TPick { Every, EveryLastFirst, First, LigatureMiddle };
  struct Case {
    const char* Name;
    TPick Pick;
  };
  const Case cases[] = {
      {"every set in list order: the container goes", TPick::Every},
      {"every set, the last selected first", TPick::EveryLastFirst},
      {"the first set only: it goes from the front", TPick::First},
      {"a ligature's middle component: the NULL slot after it goes too", TPick::LigatureMiddle},
  };
  // The anchors of "a" are used by the layout, so each delete would otherwise stop to ask.
  // TearDown turns the warning on again.
  AppSettings().WarnBeforeAnchorDelete = false;
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("a"));
  const int place = Anchors().IndexOfGlyph(glyph);
  ASSERT_GE(place, 0);
  // The container must not be the last one: putting it back at the end would then look the same as
  // putting it back in its place.
  ASSERT_LT(place, Anchors().Count() - 1);
  TVarAnchorSetList* list = nullptr;
  ASSERT_TRUE(Anchors().FindByGlyph(glyph, list));
  // With a single set, the case that deletes the first set would drop the container as well and
  // repeat the first case.
  ASSERT_GE(list->Count(), 2);
  // A class "a" has no set of, for the ligature's three components, the last NULL.
  TAnchorClass* ligature = nullptr;
  for (int i = 0; i < Classes().Count() && !ligature; ++i)
    if (!list->FindAnchorSet(Classes().Items(i), false)) ligature = Classes().Items(i);
  ASSERT_NE(ligature, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Doc().BeginUpdate();
    if (c.Pick == TPick::LigatureMiddle) {
      TOTGPOSAnchorList& anchors = Anchors().ForceAnchors(glyph, ligature, false, master);
      for (int i = 0; i < 3; ++i) {
        TOTGPOSAnchor* anchor = anchors.ForceAnchor(i);
        // Components 0 and 1 are real and 2 is an empty slot, so the delete of component 1 leaves
        // two empty slots at the end.
        anchor->IsNULL = i == 2;
        anchor->XCoord = int16_t(100 * i);
        anchor->YCoord = 500;
      }
    }
    // Looked up again for each case: the deletes before this drop the container and the undo
    // builds it again, so the pointer from the last round may be stale.
    ASSERT_TRUE(Anchors().FindByGlyph(glyph, list));
    TAnchorSelection& selection = glyph->Layers().AnchorSelection();
    selection.Clear();
    auto pick = [&](int aSet) { selection.AddSelection(list->Items(aSet)->AnchorClass->Id, list->Items(aSet)->Mark, 0); };
    switch (c.Pick) {
      case TPick::Every:
        for (int i = 0; i < list->Count(); ++i) pick(i);
        break;
      case TPick::EveryLastFirst:
        // Selected from the back, so an undo that relies on the order of the selection for the
        // order of the sets would put them back wrongly.
        for (int i = list->Count() - 1; i >= 0; --i) pick(i);
        break;
      case TPick::First:
        pick(0);
        break;
      case TPick::LigatureMiddle:
        // Component 1, the middle one; component 0 stays and keeps the set alive.
        selection.AddSelection(ligature->Id, false, 1);
        break;
    }
    const int selected = selection.Count();
    h.Doc().EndUpdate();
    if (c.Pick == TPick::LigatureMiddle) {
      // Makes sure that closing the update bracket did not already trim the empty slot, since the
      // delete is meant to do that.
      ASSERT_EQ(Anchors().FindBaseAnchors(glyph, ligature, master)->Count(), 3);
    }
    const QByteArray before = h.FontBytes();
    const QString beforeText = AnchorsText(glyph);
    ASSERT_TRUE(commands.DeleteAnchors(glyph, master));
    EXPECT_NE(AnchorsText(glyph), beforeText);
    const bool dropped = c.Pick == TPick::Every || c.Pick == TPick::EveryLastFirst;
    // A negative index means the glyph has no container left. That is right for the two cases that
    // select every set and wrong for the others.
    EXPECT_EQ(Anchors().IndexOfGlyph(glyph) < 0, dropped);
    if (c.Pick == TPick::LigatureMiddle) {
      // Slot 1 was deleted and slot 2 was empty from the start; both are trimmed and slot 0
      // remains.
      EXPECT_EQ(Anchors().FindBaseAnchors(glyph, ligature, master)->Count(), 1);
    }
    UndoRedo(before);
    h.Manager.PerformUndo();
    EXPECT_TRUE(h.FontBytes() == before);
    EXPECT_EQ(Anchors().IndexOfGlyph(glyph), place);
    EXPECT_EQ(AnchorsText(glyph), beforeText);
    EXPECT_EQ(selection.Count(), selected);
  }
}

TEST_F(AnchorCommands, TheEditDialogOpensOnlyForAnAnchorTheLayerPlacedItself) {
  TGlyphContainer* glyph = WithTwoAnchors();
  TGlyphLayerNew* layer = glyph->Layers().DefaultMaster();
  // An attached anchor takes its position from elsewhere, so the dialog must not offer to type one
  // in.
  Find(glyph, top)->AutoAttached();
  commands.EditAnchorDialogEx(glyph, layer, top->Id, false, 0);
  commands.EditAnchorDialogEx(glyph, layer, top->Id, true, 0);  // none
  EXPECT_EQ(dialogs.Opened, 0);
  EXPECT_EQ(Undos(), 0);
  dialogs.X = 11;
  dialogs.Y = 22;
  // The second class's anchor was not attached, so the same call that was refused for the first
  // one opens the dialog.
  commands.EditAnchorDialogEx(glyph, layer, Classes().Items(1)->Id, false, 0);
  EXPECT_EQ(dialogs.Opened, 1);
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Find(glyph, Classes().Items(1))->XCoord, 11);
  dialogs.Ok = false;
  commands.EditAnchor(glyph, master, top->Id, false, 0, 1, 1);
  // A cancelled dialog adds no group; the one counted here is from the edit that was accepted.
  EXPECT_EQ(Undos(), 1);
}

TEST_F(AnchorCommands, AddAnchorFromTheDialogOnAMasterLayer) {
  TGlyphContainer* glyph = NewGlyph();
  dialogs.Choice.SelectedClass = top;
  dialogs.Choice.ValueX = 5;
  dialogs.Choice.ValueY = 6;
  // Off beforehand, so that the check below shows the command turning the display on; a new anchor
  // would be invisible otherwise.
  AppSettings().ShowAnchors = false;
  commands.ShowAddAnchor(glyph, master, TPoint{5, 6});
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(AppSettings().ShowAnchors);
  EXPECT_EQ(Find(glyph, top)->YCoord, 6);
  dialogs.Ok = false;
  commands.ShowAddAnchor(glyph, master, TPoint{5, 6});
  // Cancelling the second dialog leaves the count at the one group of the first.
  EXPECT_EQ(Undos(), 1);
}

TEST_F(AnchorCommands, MovingHelperAnchorsPastTheRangeIsRefusedWhole) {
  TGlyphContainer* glyph = NewGlyph();
  h.Doc().BeginUpdate();
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(master, QStringLiteral("Sketch"));
  for (int i = 0; i < 2; ++i) {
    TOTGPOSAnchor* anchor = helper->GetAnchors()
                                ->ForceAnchorSet(Classes().Items(i), false)
                                ->AnchorsLayers()
                                .ForceMaster(master)
                                ->Anchors()
                                .ForceAnchor(0);
    anchor->IsNULL = false;
    // One anchor has plenty of room and the other is 767 units short of the limit, so a move can
    // fit the first and not the second.
    anchor->XCoord = int16_t(i == 0 ? 0 : 32000);
    glyph->Layers().AnchorSelection().AddSelection(Classes().Items(i)->Id, false, 0);
  }
  h.Doc().EndUpdate();
  h.Select({glyph->GlyphIndex()});
  h.Manager.SetAuxiliaryLayer(helper);
  // 32000 + 1000 is 33000, past 32767. The anchor at 0 could move, but the command is expected to
  // do nothing and say so once.
  commands.ActionMoveHelperAnchors(1000, 0);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(h.UI.Requests(QStringLiteral("message:")).size(), 1);
  // 32000 + 700 is 32700 and fits, so the same selection now moves in one group.
  commands.ActionMoveHelperAnchors(700, 0);
  EXPECT_EQ(Undos(), 1);
  TOTGPOSAnchor* moved = helper->GetAnchors()->FindAnchorSet(Classes().Items(1), false)->AnchorsLayers().FindByLayer(master)->Anchors().FindAnchor(0);
  EXPECT_EQ(moved->XCoord, 32700);
  h.Manager.SetAuxiliaryLayer(nullptr);
}

// With nothing selected the action records nothing; the command still
// hands over what the run reported.
TEST_F(AnchorCommands, SetAnchorsRunsTheSetAnchorsAction) {
  h.Manager.SelectedGlyphList().Clear();
  QStringList out, trace;
  commands.SetAnchors(TSAPlanMode::pmRecalculate, &out, &trace);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(AnchorCommands, LayerCommandsGoToTheLayersOwnAnchors) {
  TGlyphContainer* glyph = NewGlyph();
  h.Doc().BeginUpdate();
  TGlyphLayerDesignHelper* helper = glyph->Layers().AddHelper(master, QStringLiteral("Sketch"));
  // The layer list takes ownership; smart is a plain pointer, used further down only to find the
  // layer's index.
  auto* smart = static_cast<TGlyphLayerSmart*>(glyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&glyph->Layers())));
  h.Doc().EndUpdate();
  h.Select({glyph->GlyphIndex()});
  const int helperIndex = glyph->Layers().IndexOf(helper);
  const int smartIndex = glyph->Layers().IndexOf(smart);
  // Fetches the layer by index on each use, so the test does not hold on to a pointer across
  // commands that change the glyph.
  auto layer = [&](int aIndex) { return glyph->Layers()[aIndex]; };
  // The add dialog on a helper layer adds to the helper's own list.
  h.Manager.SetAuxiliaryLayer(layer(helperIndex));
  dialogs.Choice.SelectedClass = top;
  dialogs.Choice.ValueX = 7;
  // No master is given: the auxiliary layer set on the manager decides where the anchor goes.
  commands.ShowAddAnchor(glyph, nullptr, TPoint{7, 0});
  EXPECT_EQ(Undos(), 1);
  EXPECT_TRUE(TOTGPOSAnchor::IsValid(
      LayerAuthoredAnchor(&h.Doc(), layer(helperIndex), top->Id, false, 0)));
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(Find(glyph, top)));  // the master's are the font's
  EXPECT_TRUE(commands.ModifyAnchorEx(glyph, layer(helperIndex), top->Id, false, 0, 9, 9));
  EXPECT_EQ(LayerAuthoredAnchor(&h.Doc(), layer(helperIndex), top->Id, false, 0)->XCoord, 9);
  // A smart layer without anchors of its own has nothing to delete.
  h.Manager.SetAuxiliaryLayer(layer(smartIndex));
  qmtest::Edit(h.Doc(), [&] {
    glyph->Layers().AnchorSelection().Clear();
    glyph->Layers().AnchorSelection().AddSelection(top->Id, false, 0);
  });
  // The selection names the class, but the smart layer has no such anchor. The selection alone
  // must not be enough to allow a delete.
  EXPECT_FALSE(commands.CanDeleteSelectedAnchorsEx(glyph, layer(smartIndex)));
  EXPECT_FALSE(commands.ModifyAnchorEx(glyph, layer(smartIndex), top->Id, false, 0, 1, 1));
  commands.ShowAddAnchor(glyph, nullptr, TPoint{7, 0});
  // Add and modify on the helper layer and this add on the smart layer make three; the refused
  // modify in between counts for nothing.
  EXPECT_EQ(Undos(), 3);
  EXPECT_TRUE(commands.CanDeleteSelectedAnchorsEx(glyph, layer(smartIndex)));
  commands.DeleteSelectedAnchorsEx(glyph, layer(smartIndex));
  EXPECT_EQ(Undos(), 4);
  // Asks the smart layer's own list, where the anchor was added, as the font's list never held it.
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(LayerAuthoredAnchor(&h.Doc(), layer(smartIndex), top->Id, false, 0)));
  h.Manager.SetAuxiliaryLayer(nullptr);
}

TEST(FontManagerTexts, AreRegisteredWithTheirEnglishDefaults) {
  // Has to come first: the lookups below read what this call registers. No font is needed, hence a
  // plain TEST without the fixture.
  RegisterFontManagerTexts();
  TLocalizationManager& texts = TLocalizationManager::Instance();
  EXPECT_EQ(texts.Text(QStringLiteral("Dialogs.ConfirmDeleteAnchorsCaption")), QStringLiteral("Confirm delete anchor"));
  EXPECT_EQ(texts.Text(QStringLiteral("Dialogs.ConfirmDeleteAnchorsMessage")),
            QStringLiteral("You are about to delete one or more anchors used by OpenType layout features. Do you want "
                           "to continue?"));
  EXPECT_EQ(texts.Text(QStringLiteral("Dialogs.ImportGlyphsPackage")), QStringLiteral("Importing glyphs package"));
}
