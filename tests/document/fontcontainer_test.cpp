/*
 * Drives a TFontContainer through update brackets and compares what its listeners hear with exact
 * event texts. The fixture tests fill a document, clear the log, open a bracket with BeginUpdate,
 * change or mark glyphs, and close it with EndUpdate. Closing with true sends the collected
 * changes as one batch between Begin and End; closing with false sends nothing. The same tests pin
 * down the state around a batch: when glyphs leave the list, when indexes and code points are
 * right again, and when marks on glyphs are reset. The DocumentBasics tests use documents of their
 * own, without a listener, for design space, names and smaller operations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>

#include "document/fontcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.text.h"
#include "foundation/utils.garbagecollector.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"

using namespace qm;
using qmtest::AssertCatcher;
using qmtest::GlyphNames;
using qmtest::RecordingListener;
using GS = TGlyphContainerState;

namespace {

// A document with named glyphs (one character each on U+E000 + index), a
// listener, and brackets that close with dispatch.
class Document : public ::testing::Test {
 protected:
  // Registered before any listener a test adds, and therefore called after it. The tests with a
  // throwing and a leaving listener rely on this order.
  void SetUp() override { doc.AddListener(&listener); }
  // The listener is declared after doc and so destroyed before it; without this call doc would
  // still hold its address at that moment.
  void TearDown() override { doc.RemoveListener(&listener); }

  // The code point follows the glyph's index, so in a document that was empty before, the glyph at
  // index 3 sits on U+E003. Tests use this to look up a glyph's character after the glyph has gone
  // or moved.
  void Fill(const QStringList& aNames) {
    doc.BeginUpdate();
    for (const QString& name : aNames) {
      TGlyphContainer* g = doc.AddGlyph();
      g->SetName(name);
      doc.AddCharacter(0xE000 + g->GlyphIndex(), g->GlyphIndex());
    }
    doc.EndUpdate(true);
    // Drops the events of the filling itself, so that a test compares only what its own changes
    // caused.
    listener.fOwnLog.clear();
  }
  void FillNumbered(int aCount, const char* aPrefix = "g") {
    QStringList names;
    for (int i = 0; i < aCount; ++i) names.append(QLatin1String(aPrefix) + QString::number(i));
    Fill(names);
  }
  // Joins the number each glyph reports, in list order. Numbers that agree with the positions read
  // "0 1 2" and so on; any other text means a glyph with a wrong index.
  QString Indexes() {
    QStringList parts;
    for (TGlyphContainer* g : doc) parts.append(QString::number(g->GlyphIndex()));
    return parts.join(QLatin1Char(' '));
  }
  const QStringList& Log() const { return listener.fOwnLog; }

  TFontContainer doc;
  RecordingListener listener;
};

}  // namespace

// ---- the bracket and its events ---------------------------------------------------------

TEST_F(Document, ListenersHearTheLastRegisteredFirst) {
  QStringList shared;
  RecordingListener a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
  for (RecordingListener* l : {&a, &b, &c}) {
    // A, B and C write into one shared list, which makes the order between them visible. The
    // fixture's listener keeps its own log and does not appear there.
    l->fLog = &shared;
    doc.AddListener(l);
  }
  doc.AddListener(&b);  // twice: heard twice
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("x"));
  doc.EndUpdate(true);
  // Registered as A, B, C, B and called from the back: B, C, B, A. One event goes to all of them
  // before the next event starts.
  EXPECT_EQ(shared, (QStringList{"B:Begin", "C:Begin", "B:Begin", "A:Begin", "B:Inserted x", "C:Inserted x",
                                 "B:Inserted x", "A:Inserted x", "B:End", "C:End", "B:End", "A:End"}));

  doc.RemoveListener(&b);  // the first registration goes: A, C, B remain
  shared.clear();
  doc.BeginUpdate();
  doc.EndUpdate(true);
  EXPECT_EQ(shared, (QStringList{"B:Begin", "C:Begin", "A:Begin", "B:End", "C:End", "A:End"}));
  for (RecordingListener* l : {&a, &b, &c}) doc.RemoveListener(l);
  doc.RemoveListener(&b);  // not registered any more: ignored
}

TEST_F(Document, DeletingTwoGlyphsSendsOneListInReverseOrderAfterRenumbering) {
  FillNumbered(10);
  // Lets the listener note the document's names and indexes while it handles the deletion, which
  // shows what a listener may rely on at that point.
  listener.fDocument = &doc;
  TGlyphContainer* g3 = doc[3];
  TGlyphContainer* g7 = doc[7];
  doc.BeginUpdate();
  g3->MarkForDeletion();
  g7->MarkForDeletion();
  doc.PrepareForGlyphDeletion();
  doc.DeleteMarkedGlyphs();
  EXPECT_EQ(doc.Count(), 10);  // the glyphs stay until the bracket ends
  // The code points are given up as soon as DeleteMarkedGlyphs runs, while the glyph objects stay
  // in the list until the bracket closes.
  EXPECT_EQ(doc.CharacterByCodepoint(0xE003), nullptr);
  EXPECT_FALSE(g3->IsMapped());
  doc.EndUpdate(true);

  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted g7 g3", "End"}));
  // The list is already cut and renumbered when the event arrives: g4 follows one deleted glyph
  // and has index 3, g8 follows two and has index 6.
  EXPECT_EQ(listener.fDocumentDuringDelete,
            (QStringList{"g0:0", "g1:1", "g2:2", "g4:3", "g5:4", "g6:5", "g8:6", "g9:7"}));
  EXPECT_EQ(GlyphNames(doc), "g0 g1 g2 g4 g5 g6 g8 g9");
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0xE008), 6);
}

TEST_F(Document, AnEmptyBracketGivesOnlyBeginAndEnd) {
  doc.BeginUpdate();
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "End"}));
}

TEST_F(Document, OnlyTheOutermostDispatchingEndReportsAndCountsASerial) {
  const int64_t serial = doc.ChangeSerial();
  doc.BeginUpdate();
  doc.FontSettingsChanged();
  // Document-wide flags survive a quiet close and go out with the next dispatch; the serial stays
  // as it was.
  doc.EndUpdate(false);  // quiet: the flag waits
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_EQ(doc.ChangeSerial(), serial);

  doc.BeginUpdate();
  doc.BeginUpdate();
  doc.FontOptionsChanged();
  doc.EndUpdate(true);  // inner: nothing yet
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_TRUE(doc.IsUpdating());
  doc.EndUpdate(true);
  EXPECT_FALSE(doc.IsUpdating());
  // The settings flag left by the quiet bracket and the options flag of the nested one arrive
  // together in a single Font event.
  EXPECT_EQ(Log(), (QStringList{"Begin", "Font settings options", "End"}));
  EXPECT_EQ(doc.ChangeSerial(), serial + 1);

  listener.fOwnLog.clear();
  doc.BeginUpdate();
  doc.EndUpdate(true);  // the flags were cleared by the dispatch
  EXPECT_EQ(Log(), (QStringList{"Begin", "End"}));
  // A dispatching close raises the serial even when nothing changed, hence 2 after two such
  // closes. The quiet and the inner close added nothing.
  EXPECT_EQ(doc.ChangeSerial(), serial + 2);
}

TEST_F(Document, GlyphStatesOfAQuietBracketAreNeverReported) {
  FillNumbered(2);
  doc.BeginUpdate();
  doc[0]->SetName(QStringLiteral("renamed"));
  doc[1]->AnchorSelectionChanged();
  doc.EndUpdate(false);
  // Unlike the document-wide flags, the states of glyphs are wiped by a quiet close, so the rename
  // and the selection change are lost to the next batch.
  EXPECT_TRUE(doc[0]->States().IsEmpty());
  doc.BeginUpdate();
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "End"}));
}

TEST_F(Document, EventsOfOneBatchComeInTheirFixedOrder) {
  FillNumbered(3);
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("new"));
  doc[0]->AnchorsChanged();
  doc[1]->SetName(QStringLiteral("b"));
  doc[1]->AnchorSelectionChanged();
  doc[2]->TagPropertyChanged();
  doc[2]->AnchorSelectionChanged();
  doc.ForceSyncSelection();
  doc.FontSettingsChanged();
  // This glyph was also renamed and had its anchor selection changed. Deletion outranks both, so
  // it shows up under Deleted and nowhere else in the batch.
  doc[1]->MarkForDeletion();
  doc.EndUpdate(true);
  // The order belongs to the dispatch, not to the calls: the insertion was made first but is
  // reported after the deletion and the font flags, which were raised later.
  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted b", "Font settings", "Inserted new", "Changed g0",
                                "Properties g2", "Selection g2", "Sync", "End"}));
}

TEST_F(Document, ForceSyncSelectionAloneRaisesNoFontChange) {
  doc.BeginUpdate();
  doc.ForceSyncSelection();
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "Sync", "End"}));
}

TEST_F(Document, InsertingAtTheFrontReportsNewIndexesAppendingDoesNot) {
  Fill({"a", "b"});
  doc.BeginUpdate();
  TGlyphContainer* front = doc.InsertGlyph(0);
  front->SetName(QStringLiteral("front"));
  doc.EndUpdate(true);
  // Inserting at the front shifts the glyphs behind it, so the indexes flag is raised as well.
  // Appending leaves the other numbers alone and raises no such flag.
  EXPECT_EQ(Log(), (QStringList{"Begin", "Font indexes", "Inserted front", "End"}));
  EXPECT_EQ(Indexes(), "0 1 2");
  EXPECT_EQ(doc.GlyphIndexByName(QStringLiteral("b")), 2);

  listener.fOwnLog.clear();
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("back"));
  EXPECT_EQ(doc.Last()->GlyphIndex(), 3);  // known at once
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "Inserted back", "End"}));

  // With four glyphs, 9 lies beyond the end. The call throws before it changes the list, so the
  // count stays 4.
  EXPECT_THROW(doc.InsertGlyph(9), EListError);
  EXPECT_EQ(doc.Count(), 4);
}

TEST_F(Document, AGlyphCreatedAndDeletedInOneBracketIsOnlyDeleted) {
  Fill({"a"});
  doc.BeginUpdate();
  TGlyphContainer* g = doc.AddGlyph();
  g->SetName(QStringLiteral("brief"));
  // Deletion wins over the new state: listeners are told of the deletion but never of an
  // insertion.
  g->MarkForDeletion();
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted brief", "End"}));
  EXPECT_EQ(GlyphNames(doc), "a");
}

TEST_F(Document, IndexesChangedOutsideABracketAreReportedAtOnce) {
  Fill({"a", "b", "c"});
  doc.MoveGlyph(2, 0);  // no flag of its own
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_EQ(doc.GlyphIndexByName(QStringLiteral("c")), 0);  // lookups renumber first
  // Called without an open bracket, this makes a complete batch of its own, which is why Begin and
  // End appear in the log.
  doc.GlyphIndexesChanged();
  EXPECT_EQ(Log(), (QStringList{"Begin", "Font indexes", "End"}));
  EXPECT_EQ(Indexes(), "0 1 2");
}

TEST_F(Document, MarkedGlyphsMoveToTheEndInReverseOrder) {
  Fill({"A", "B", "C", "D", "E"});
  doc.BeginUpdate();
  doc[1]->MarkForDeletion();
  doc[3]->MarkForDeletion();
  doc.MoveGlyphsMarkedForDeletion();
  // B and D were marked. The unmarked glyphs keep their order, and the marked ones follow with the
  // later one first: D, then B.
  EXPECT_EQ(GlyphNames(doc), "A C E D B");
  EXPECT_TRUE(doc.DirtyGlyphIndexes());
  // Ends only the undo part of the deletion. The glyph now at index 3 is D; it loses the undo
  // state but stays pending, so the bracket's end still removes it.
  doc.DataForUndoStored();
  EXPECT_FALSE(doc[3]->HasState(GS::gsStoreDataForUndo));
  EXPECT_TRUE(doc[3]->HasState(GS::gsDeletePending));
  EXPECT_EQ(Indexes(), "0 1 2 3 4");
  doc.EndUpdate(true);
  EXPECT_EQ(GlyphNames(doc), "A C E");

  // The four-glyph case.
  doc.BeginUpdate();
  // Empties the document first, so that the next Fill starts again at index 0 and U+E000.
  doc.ClearAll();
  doc.EndUpdate(true);
  Fill({"A", "B", "C", "D"});
  doc.BeginUpdate();
  doc[1]->MarkForDeletion();
  doc[3]->MarkForDeletion();
  doc.MoveGlyphsMarkedForDeletion();
  EXPECT_EQ(GlyphNames(doc), "A C D B");
  doc.EndUpdate(true);
}

TEST_F(Document, ClearAllInABracketReportsTheGlyphsDeletedAndFreesThemAfterwards) {
  Fill({"a", "b", "c"});
  listener.fDocument = &doc;
  AssertCatcher catcher;  // freeing glyphs with the fast search open is a breach
  // Opened before the update bracket and closed after it on purpose: the glyphs are freed by
  // EndUpdate while the search is still open, which gives the one message counted below.
  doc.BeginFastGlyphNameSearch();
  doc.BeginUpdate();
  doc.ClearAll();
  TGlyphContainer* found = nullptr;
  EXPECT_FALSE(doc.GlyphByName(QStringLiteral("a"), found));  // never a glyph on its way out
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_EQ(doc.Characters().Count(), 0);
  doc.EndUpdate(true);
  doc.EndFastGlyphNameSearch();
  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted c b a", "End"}));
  // The list was already empty when the Deleted event arrived, so the listener found no glyph to
  // note.
  EXPECT_TRUE(listener.fDocumentDuringDelete.isEmpty());
  EXPECT_EQ(catcher.Messages().size(), 1);
}

TEST_F(Document, StableIdsCountOnAcrossClearAllAndTemporaryGlyphs) {
  doc.BeginUpdate();
  EXPECT_EQ(doc.AddGlyph()->StableId(), 1);
  EXPECT_EQ(doc.AddGlyph()->StableId(), 2);
  EXPECT_EQ(doc.AddGlyph()->StableId(), 3);
  doc.ClearAll();
  EXPECT_EQ(doc.Count(), 0);
  // ClearAll does not restart the counter. An id once given out is not reused, so an id kept from
  // before cannot mean a new glyph.
  EXPECT_EQ(doc.AddGlyph()->StableId(), 4);
  // The caller owns the temporary glyph and it does not join the list, yet it uses up an id: it
  // takes 5 and the next added glyph gets 6.
  std::unique_ptr<TGlyphContainer> temp = doc.CreateTempGlyph();
  EXPECT_EQ(temp->StableId(), 5);
  EXPECT_FALSE(temp->HasState(GS::gsNew));
  EXPECT_EQ(doc.Count(), 1);
  EXPECT_EQ(doc.AddGlyph()->StableId(), 6);
  doc.EndUpdate(true);
  TFontContainer other;
  EXPECT_NE(other.FontId(), doc.FontId());
}

TEST_F(Document, SetGlyphCountNumbersEveryGlyph) {
  doc.BeginUpdate();
  doc.SetGlyphCount(3);
  EXPECT_EQ(Indexes(), "0 1 2");
  doc[0]->SetName(QStringLiteral("kept"));
  doc.SetGlyphCount(5);  // on a filled list: grown, every index right
  EXPECT_EQ(Indexes(), "0 1 2 3 4");
  EXPECT_EQ(doc[0]->Name(), "kept");
  doc.SetGlyphCount(2);
  EXPECT_EQ(Indexes(), "0 1");
  // The numbers are right without a later renumbering pass, both after growing and after cutting.
  EXPECT_FALSE(doc.DirtyGlyphIndexes());
  // Names are joined with blanks, and unnamed glyphs are empty texts: three of them leave three
  // blanks after Deleted, and the unnamed glyph after "kept" leaves one blank at the end.
  doc.EndUpdate(true);
  // The three cut glyphs were made in this bracket: only deleted.
  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted   ", "Inserted kept ", "End"}));
}

// A listener that raises in one event.
class ThrowingListener : public RecordingListener {
 public:
  // Counts before it throws and does not call the base class, so the call is provable through
  // fThrown although nothing is logged.
  void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx&) override {
    ++fThrown;
    throw std::runtime_error("listener failed");
  }
  int fThrown = 0;
};

TEST_F(Document, AListenerThatRaisesStillClosesTheBracket) {
  FillNumbered(2);
  ThrowingListener thrower;
  doc.AddListener(&thrower);  // called before the recording listener
  doc.BeginUpdate();
  TGlyphContainer* added = doc.AddGlyph();
  doc[0]->MarkForDeletion();
  doc.DeleteMarkedGlyphs();
  // EndUpdate must finish its clean-up and still hand the exception to the caller; reaching the
  // line after it counts as a failure.
  try {
    doc.EndUpdate(true);
    ADD_FAILURE() << "the listener's exception was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "listener failed");
  }
  EXPECT_EQ(thrower.fThrown, 1);
  EXPECT_FALSE(doc.IsUpdating());
  EXPECT_EQ(doc.UpdateCount(), 0u);
  EXPECT_FALSE(added->HasState(GS::gsNew));
  // Two glyphs, one added and one deleted, make 2. The deletion was completed although the batch
  // broke off.
  EXPECT_EQ(doc.Count(), 2);
  EXPECT_EQ(doc.Events().DispatchDepth(), 0);
  // The listener behind the thrower heard neither the insertion nor anything
  // after it, but the batch was closed for it.
  EXPECT_EQ(Log(), (QStringList{"Begin", "Deleted g0", "End"}));

  doc.RemoveListener(&thrower);
  listener.fOwnLog.clear();
  // The failed batch leaves nothing behind: a new bracket reports its own glyph only and does not
  // repeat the lost insertion.
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("next"));
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "Inserted next", "End"}));
}

// Unregisters itself when the batch begins (which listeners must not do).
class LeavingListener : public RecordingListener {
 public:
  void BeginDispatch(TFontContainerEventManager* aSender) override {
    // Logs Begin first, then leaves. The listener list shrinks while it is being walked, and the
    // walk must neither skip the fixture's listener nor call this one again.
    RecordingListener::BeginDispatch(aSender);
    aSender->RemoveListener(this);
  }
};

TEST_F(Document, AListenerLeavingDuringACallBreaksNothing) {
  LeavingListener leaving;
  doc.AddListener(&leaving);
  doc.BeginUpdate();
  doc.AddGlyph()->SetName(QStringLiteral("x"));
  doc.EndUpdate(true);
  EXPECT_EQ(leaving.fOwnLog, QStringList{"Begin"});
  EXPECT_EQ(Log(), (QStringList{"Begin", "Inserted x", "End"}));
  EXPECT_EQ(doc.Events().ListenerCount(), 1);
}

TEST_F(Document, ProtocolBreachesAreReported) {
  FillNumbered(1);
  // Collects the messages of broken rules, so the test can go on and check what the document does
  // after each one.
  AssertCatcher catcher;
  doc[0]->MarkChanging();  // outside a bracket
  EXPECT_EQ(catcher.Messages(), QStringList{"Do not change the state outside begin-end-updates!"});
  EXPECT_TRUE(doc[0]->HasState(GS::gsChanging));  // made anyway

  TCharacterContainer* c = doc.CharacterByCodepoint(0xE000);
  doc.RemoveCharacter(c);  // outside a bracket: freed at once
  EXPECT_TRUE(catcher.Messages().contains("RemoveCharacter needs an open update bracket!"));
  EXPECT_EQ(doc.CharacterByCodepoint(0xE000), nullptr);
  // The glyph had this one code point only, so it is unmapped once the character is gone. The
  // pointer c must not be used any more here.
  EXPECT_FALSE(doc[0]->IsMapped());

  doc.EndUpdate(true);
  EXPECT_TRUE(catcher.Messages().contains("EndUpdate without BeginUpdate!"));
  // The surplus close must not push the bracket count below zero, or a later BeginUpdate would not
  // open a bracket.
  EXPECT_FALSE(doc.IsUpdating());
}

TEST_F(Document, GlyphsMarkedButNotDeletedLoseTheirCharactersWithTheBracket) {
  FillNumbered(3);
  doc.BeginUpdate();
  doc[1]->MarkForDeletion();
  doc.EndUpdate(true);  // DeleteMarkedGlyphs was never called
  // The closing bracket itself takes the characters of marked glyphs away: one of three goes, and
  // U+E001 finds nothing.
  EXPECT_EQ(doc.Characters().Count(), 2);
  EXPECT_EQ(doc.CharacterByCodepoint(0xE001), nullptr);
}

TEST_F(Document, AFastSearchOpenWhileGlyphsAreFreedForgetsThem) {
  FillNumbered(3);
  AssertCatcher catcher;
  doc.BeginFastGlyphNameSearch();
  doc.BeginUpdate();
  doc[1]->MarkForDeletion();
  doc.DeleteMarkedGlyphs();
  doc.EndUpdate(true);
  EXPECT_EQ(catcher.Messages(), QStringList{"A fast glyph-name search is open while glyphs are freed!"});
  TGlyphContainer* found = nullptr;
  EXPECT_FALSE(doc.GlyphByName(QStringLiteral("g1"), found));
  EXPECT_TRUE(doc.GlyphByName(QStringLiteral("g2"), found));
  // g2 had index 2 when the search was opened and is now at 1. The search drops the freed glyph
  // and still finds the one that stayed.
  EXPECT_EQ(found, doc[1]);
  doc.EndFastGlyphNameSearch();
}

TEST_F(Document, ClearFlagsClearsAllOrExactlyTheGivenOnes) {
  FillNumbered(2);
  using GF = TGlyphContainerFlag;
  for (TGlyphContainer* g : doc) g->DoFlagChange({GF::gfOTLFGPOS, GF::gfOTLFGSUB, GF::gfUsedBy}, {});
  doc.ClearFlags({GF::gfOTLFGPOS, GF::gfOTLFGSUB});
  EXPECT_EQ(doc[1]->Flags(), TGlyphContainerFlags{GF::gfUsedBy});
  // An empty set means every flag, not none, so a caller that computes its set must take care not
  // to pass an empty one by accident.
  doc.ClearFlags({});
  EXPECT_TRUE(doc[0]->Flags().IsEmpty());
}

TEST_F(Document, ValidationFlagAndMutationDepth) {
  FillNumbered(1);
  doc[0]->SetHasValidationIssues(true);
  // Called outside a bracket, this clears the glyphs at once but sends no batch; the validation
  // flag waits for the next dispatch.
  doc.ClearValidationIssues();
  EXPECT_FALSE(doc[0]->HasValidationIssues());
  doc.BeginUpdate();
  doc.EndUpdate(true);
  EXPECT_EQ(Log(), (QStringList{"Begin", "Font validation", "End"}));

  EXPECT_FALSE(doc.IsMutating());
  doc.BeginMutation();
  doc.BeginMutation();
  // The calls are counted: two begins and one end leave a depth of 1, so the document still counts
  // as mutating.
  doc.EndMutation();
  EXPECT_TRUE(doc.IsMutating());
  doc.EndMutation();
  EXPECT_FALSE(doc.IsMutating());
}

TEST_F(Document, SwitchingLinkedMetricsOnMarksEveryGlyphChanging) {
  FillNumbered(2);
  doc.SetAutoUpdateLinkedMetrics(false);
  EXPECT_TRUE(Log().isEmpty());
  doc.SetAutoUpdateLinkedMetrics(true);
  // Switching on opens and closes a bracket of its own. Marking glyphs as changing gives no event
  // by itself, so only Begin and End are heard.
  EXPECT_EQ(Log(), (QStringList{"Begin", "End"}));
  EXPECT_TRUE(doc.AutoUpdateLinkedMetrics());
  EXPECT_TRUE(doc[0]->States().IsEmpty());  // reset with the bracket
}

TEST(DocumentBasics, ClearAllEmptiesTheDesignSpace) {
  TFontContainer doc;
  EXPECT_EQ(doc.FontMasters().Count(), 0);
  EXPECT_FALSE(doc.IsVariable());
  TVariationAxis* axis = doc.VariationAxes().AddVariationAxis();
  axis->axisUsed = false;
  EXPECT_FALSE(doc.IsVariable());  // a global axis makes no variable font
  axis->axisUsed = true;
  EXPECT_TRUE(doc.IsVariable());
  TFontMaster* master = doc.FontMasters().AddDefault();
  // Points the layer instance at a master that ClearAll is about to remove, so that the test can
  // see the reference being dropped.
  doc.LayerInstance().SetLayer(master);

  doc.BeginUpdate();
  doc.ClearAll();
  doc.EndUpdate(true);
  EXPECT_EQ(doc.VariationAxes().Count(), 0);
  EXPECT_EQ(doc.FontMasters().Count(), 0);
  EXPECT_EQ(doc.FontMasters().DefaultMaster(), nullptr);
  EXPECT_EQ(doc.LayerInstance().Layer(), nullptr);  // never a freed master
  EXPECT_FALSE(doc.IsVariable());
}

TEST(DocumentBasics, DisplayNameOfFamilyAndDefaultStyle) {
  TFontContainer doc;
  TFontMaster* master = doc.FontMasters().AddDefault();
  TVarInstance* away = doc.VarInstances().AddInstance();  // not at the default master
  away->Coordinates = master->Coordinates();
  // One coordinate more than the default master has, so this instance does not match and the
  // default falls back to the list's dummy instance.
  away->Coordinates.Add(1.0);
  away->StyleName.SetDefaultName(QStringLiteral("Black"));
  EXPECT_EQ(&doc.GetDefaultVarInstance(), &doc.VarInstances().Dummy());

  TVarInstance* regular = doc.VarInstances().AddInstance();
  regular->Coordinates = master->Coordinates();
  EXPECT_EQ(&doc.GetDefaultVarInstance(), regular);
  // Both parts are trimmed and the style "Regular" is left out. If nothing remains, as with an
  // empty family and "Regular", the name is "Font".
  const struct {
    const char* family;
    const char* style;
    const char* shown;
  } cases[] = {{"Sans", "Bold", "Sans Bold"}, {" Sans ", " Bold ", "Sans Bold"}, {"Sans", "Regular", "Sans"},
               {"", "Regular", "Font"},        {"", "", "Font"},                {"Sans", "", "Sans"},
               {"", "Italic", "Italic"}};
  for (const auto& c : cases) {
    doc.GlobalMetrics().fFontName.SetDefaultName(QLatin1String(c.family));
    regular->StyleName.SetDefaultName(QLatin1String(c.style));
    EXPECT_EQ(doc.GetDisplayName(), QLatin1String(c.shown)) << c.family << "/" << c.style;
  }
  doc.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Sans"));
  regular->StyleName.SetDefaultName(QStringLiteral("Bold"));
  doc.VariationAxes().AddVariationAxis();  // a variable font shows its family alone
  EXPECT_EQ(doc.GetDisplayName(), "Sans");

  doc.BeginUpdate();
  doc.ClearAll();
  doc.EndUpdate(false);
  EXPECT_EQ(doc.VarInstances().Count(), 0);
  EXPECT_EQ(&doc.GetDefaultVarInstance(), &doc.VarInstances().Dummy());  // no default master either
}

TEST(DocumentBasics, FreshDocumentAndSmallOperations) {
  TFontContainer doc;
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_EQ(doc.FontMasters().Count(), 0);
  EXPECT_EQ(doc.VarInstances().Count(), 0);
  EXPECT_TRUE(doc.AutoUpdateLinkedMetrics());
  EXPECT_FALSE(doc.IsUpdating());
  EXPECT_EQ(doc.ChangeSerial(), 0);
  // The fill value decides between winding and alternate for closed and excluded contours. The
  // stroke cases expect the open-contour mode, one with fill 0 and the other with 1.
  const struct {
    TOpenContours contours;
    int32_t fill;
    TGlyphOutlineMode mode;
  } modes[] = {{TOpenContours::ocClose, 0, TGlyphOutlineMode::gomWinding},
               {TOpenContours::ocExclude, 1, TGlyphOutlineMode::gomAlternate},
               {TOpenContours::ocDoubleStroke, 0, TGlyphOutlineMode::gomOpenContours},
               {TOpenContours::ocSingleStroke, 1, TGlyphOutlineMode::gomOpenContours}};
  for (const auto& m : modes) EXPECT_EQ(TFontContainer::OutlineMode(m.contours, m.fill), m.mode);

  QString activity;
  int32_t percent = -1;
  // Without a callback the call does nothing, so code that reports progress need not ask whether
  // one is set.
  doc.DoProgress(QStringLiteral("nobody listens"), 5);
  doc.SetOnProgress([&](void* aSender, const QString& aActivity, int32_t aPercent, bool aForced) {
    EXPECT_EQ(aSender, &doc);
    EXPECT_FALSE(aForced);
    activity = aActivity;
    percent = aPercent;
  });
  doc.DoProgress(QStringLiteral("Loading"), 40);
  EXPECT_EQ(activity, "Loading");
  EXPECT_EQ(percent, 40);

  TFontContainer source;
  source.BeginUpdate();
  source.SetGlyphCount(2);
  source[1]->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
  source.EndUpdate(false);
  doc.BeginUpdate();
  doc.SetGlyphCount(2);
  // Fields are carried over by glyph index, so both documents need the same count; three glyphs
  // against two throws EListError.
  doc.AssignOtherFields(source);
  EXPECT_EQ(doc[1]->OTTypeCalc(), TGlyphOpenTypeType::gotMark);
  doc.SetGlyphCount(3);
  EXPECT_THROW(doc.AssignOtherFields(source), EListError);
  doc.EndUpdate(false);
}

// ---- deferred freeing -------------------------------------------------------------------

TEST_F(Document, DeletedGlyphsAreFreedOnTheCollectorWhileTheDocumentGoesOn) {
  // Run under ThreadSanitizer too: the collector frees glyphs and characters
  // while the main thread keeps changing the document.
  for (int round = 0; round < 20; ++round) {
    doc.BeginUpdate();
    for (int i = 0; i < 50; ++i) {
      TGlyphContainer* g = doc.AddGlyph();
      g->SetName(QStringLiteral("r%1_%2").arg(round).arg(i));
      // Each round uses 50 code points from a block of 100, so no round meets the characters of an
      // earlier one.
      doc.AddCharacter(0x10000 + round * 100 + i, g->GlyphIndex());
    }
    doc.EndUpdate(true);
    doc.BeginUpdate();
    // Marking moves nothing, so the indexes hold during the loop. In the first round 25 of 50
    // glyphs go; the second starts with 75, and 38 of them have an even index.
    for (TGlyphContainer* g : doc)
      if (g->GlyphIndex() % 2 == 0) g->MarkForDeletion();
    doc.RemoveCharacter(doc.Characters().Last());
    doc.DeleteMarkedGlyphs();
    doc.EndUpdate(true);
    // Touches the glyphs that stay while the collector may still be freeing the others, so any
    // data they share would show up as a race.
    for (TGlyphContainer* g : doc) g->ResetNameChanged();
  }
  // Waits until the collector's queue is empty before the final checks, so that they run on a
  // document whose deleted glyphs have been handed over and processed.
  EXPECT_TRUE(qmtest::WaitUntil([] { return TGarbageCollector::Instance().Waiting() == 0; }));
  EXPECT_GT(doc.Count(), 0);
  for (TGlyphContainer* g : doc)
    for (int32_t cp : g->CodePoints()) EXPECT_EQ(doc.GlyphIndexByCodepoint(cp), g->GlyphIndex());
}

// The glyphs that show an edited outline: the glyph itself, the composites
// and colour glyphs built of it, and a glyph whose selection changed.
TEST_F(Document, OutlineEditsReachTheListenersWithTheGlyphsThatUseThem) {
  doc.BeginUpdate();
  doc.ForceDefaultInstance();
  doc.EndUpdate(true);
  FillNumbered(5);
  doc.BeginUpdate();
  // g1 places g0, g2 places g1; g3 is a colour glyph of g0; g4 is apart.
  doc[1]->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(doc[0]);
  // g2 reaches g0 only through g1, which makes the first case prove that a change passes through
  // more than one level.
  doc[2]->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(doc[1]);
  doc.AddColorLayer(3, 0, 0);
  doc.EndUpdate(true);
  listener.fOwnLog.clear();

  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    QStringList Expected;
  };
  // The edits are stored as functions because each must run inside its own bracket, later in the
  // loop. In the first case g1 and g3 use g0 directly and g2 by way of g1; g4 must not appear.
  const std::vector<TCase> cases = {
      {"a member's outline",
       [&] { qmtest::AddSquare(doc[0]->MainOutline()->Elements(), 0, 0, 10, 10); },
       {"Begin", "Changed g0 g1 g2 g3", "End"}},
      {"a glyph no other uses",
       [&] { qmtest::AddSquare(doc[4]->MainOutline()->Elements(), 0, 0, 10, 10); },
       {"Begin", "Changed g4", "End"}},
      {"a selection",
       [&] { doc[4]->Layers().DefaultMaster()->SelectionChanged(nullptr); },
       {"Begin", "Selection g4", "End"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    listener.fOwnLog.clear();
    doc.BeginUpdate();
    c.Edit();
    doc.EndUpdate(true);
    EXPECT_EQ(Log(), c.Expected);
    // Reported once: the next bracket starts clean.
    listener.fOwnLog.clear();
    doc.BeginUpdate();
    doc.EndUpdate(true);
    EXPECT_EQ(Log(), (QStringList{"Begin", "End"}));
  }
}

// A chain of components as long as a font may hold is walked without the
// stack: each glyph answers once, after its members.
TEST_F(Document, AnEditAtTheEndOfALongComponentChainReachesItsFirstUser) {
  doc.BeginUpdate();
  doc.ForceDefaultInstance();
  std::vector<TGlyphContainer*> chain(100000);
  for (TGlyphContainer*& glyph : chain) glyph = doc.AddGlyph();
  for (size_t i = 1; i < chain.size(); ++i)
    chain[i]->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(chain[i - 1]);
  // Closing here resets the states left by building the chain, so what the next bracket shows
  // comes from the one edit alone.
  doc.EndUpdate(true);
  doc.BeginUpdate();
  qmtest::AddSquare(chain.front()->MainOutline()->Elements(), 0, 0, 10, 10);
  // The answer lies 99,999 links away, at the front of the chain. A walk that called itself for
  // each link could run out of stack here.
  EXPECT_TRUE(chain.back()->HasMemberChanges());
  // A glyph in the middle carries the outline state too, although only the front glyph was edited.
  EXPECT_TRUE(chain[50000]->HasState(GS::gsOutlineChanged));
  doc.EndUpdate(true);
}
