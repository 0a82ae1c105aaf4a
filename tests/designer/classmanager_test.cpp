// The class list and the class manager on a small font whose glyphs are
// named like their roles: the list's filter, order, texts and kept
// selection; the manager's commands on its private copy, what it asks,
// what it leaves of the rules, and that Cancel hands nothing back.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <set>
#include <tuple>

#include "designer/classmanagerfrm.h"
#include "designer/classtree.h"
#include "designer/glyphpainters.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/forms.help.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"

using namespace qm;

namespace {

// The order counts: glyphs are added to the font in this order, and the picker test expects its
// result in it, for example A, B, C, Zeta. New names are best added with that in mind.
const QStringList kGlyphNames{"A", "B", "C", "T", "a", "b", "c", "n", "o", "Zeta", "one", "two"};

// A manager's font of the glyphs above and its feature set.
class TClassFont {
 public:
  // The glyphs are added between BeginUpdate and EndUpdate, so the document takes them as one
  // change.
  TClassFont() {
    Doc().BeginUpdate();
    for (const QString& name : kGlyphNames) Doc().AddGlyph()->SetName(name);
    Doc().EndUpdate(true);
  }
  TFontContainer& Doc() { return Manager.FontContainer(); }
  TOpenTypeFeatureSet& Set() { return Doc().FeatureSet(); }
  // The pointer starts as null and the return value of GlyphByName is not looked at, so a test
  // must ask for names from kGlyphNames.
  TGlyphContainer* G(const QString& aName) {
    TGlyphContainer* glyph = nullptr;
    Doc().GlyphByName(aName, glyph);
    return glyph;
  }
  // Members keep the order of aGlyphs, which is also the order of the member rows. A new class has
  // no references, so the list marks it as not used until a pair, a filter set or an explicit
  // Reference() takes it.
  TGlyphClass* Class(const QString& aName, const QStringList& aGlyphs,
                     TGlyphClassSource aSource = TGlyphClassSource::gcsUser) {
    TGlyphClass* glyphClass = Set().GlyphClasses().AddGlyphClass(aSource, aName);
    Set().GlyphClasses().Add(glyphClass);
    for (const QString& glyph : aGlyphs) glyphClass->AddGlyph(G(glyph));
    return glyphClass;
  }
  // The class that stands for one glyph in a pair. Such classes live in the same list as the named
  // ones, but the class tree and ClassNames leave them out.
  TGlyphClass* Single(const QString& aGlyph) { return Set().GlyphClasses().ForceByGlyph(G(aGlyph)); }
  // A pair lookup with one subtable holding the pairs.
  TGPOSPairLookupSub* Pairs(std::initializer_list<std::pair<TGlyphClass*, TGlyphClass*>> aPairs) {
    // Holding a class in a pair is what makes it count as used, so tests call this to turn a plain
    // class into one with rules. The order of the pairs is that of the argument.
    TAbstractFeatureSetLookup* lookup = Set().AddLookup(lookuptype::PairAdjustment);
    lookup->SetName(QStringLiteral("kern pairs"));
    auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    for (const auto& [first, second] : aPairs) sub->Items().Add(new TGPOSPair(&Set(), first, second));
    return sub;
  }
  // The whole feature set in its saved form. Comparing two of these finds a change in classes,
  // order or rules without naming each one.
  QByteArray ProjectBytes() {
    TMemoryStream stream;
    Set().SaveToProjectStream(stream);
    return stream.Bytes();
  }
  TTrueTypeFontManager Manager;
};

// Reads the set itself, in its own order, whatever the tree filters or sorts. Single-glyph classes
// are skipped because pairs made with Single would otherwise add nameless entries to the expected
// lists.
QStringList ClassNames(const TOpenTypeFeatureSet& aSet) {
  QStringList names;
  for (const TGlyphClass* glyphClass : aSet.GlyphClasses())
    if (!glyphClass->IsSingleClass()) names << glyphClass->Name();
  return names;
}

// The rows as the tree shows them, thus after its filter and sorting. Comparing this with
// ClassNames tells a change of view from a change of the set.
QStringList NodeTexts(const TKerningSetGroupTree& aTree) {
  QStringList texts;
  for (int i = 0; i < aTree.NodeCount(); ++i) texts << TKerningSetGroupTree::NodeText(aTree.NodeClass(i));
  return texts;
}

// Each pair as "first/second" of glyph names (a class by its name).
QStringList PairTexts(const TGPOSPairLookupSub& aSub) {
  // The result is sorted, so a test does not depend on the order in which broken-up rules are
  // written. The "@" keeps a class apart from a glyph of the same name: digits with n reads
  // "@digits/n".
  QStringList texts;
  const auto name = [](const TGlyphClass* c) { return c->IsSingleClass() ? c->Glyph(0)->Name() : "@" + c->Name(); };
  for (const TGPOSPair* pair : aSub.Items()) texts << name(pair->ClassFirst()) + "/" + name(pair->ClassSecond());
  texts.sort();
  return texts;
}

QStringList MemberNames(const TClassManagerForm& aForm) {
  QStringList names;
  for (const TGlyphContainer* glyph : aForm.MemberRows()) names << glyph->Name();
  return names;
}

// The class manager with the boxes it would open answered by the test: typed
// names (none left cancels), the picker's choice, the delete option (-1
// cancels, 2 runs the real dialog).
class TScriptedClassManager : public TClassManagerForm {
 public:
  using TClassManagerForm::TClassManagerForm;
  // Answers are used up from the front. An empty string in the queue is a name that was typed as
  // empty, while an empty queue means Cancel.
  std::deque<QString> Typed;
  // Both are recorded before the answer is decided, so a cancelled question shows up in them as
  // well.
  QStringList Proposed, Captions;
  bool Picker = false;
  std::vector<int32_t> Picked;
  int PickerCalls = 0;
  // What the last picker call was offered as existing members. It is cleared on each call, and a
  // null list leaves it empty.
  std::vector<const TGlyphContainer*> Existing;
  int DeleteOption = -1;
  static constexpr int kRealDialog = 2;

 protected:
  bool HasMemberPicker() const override { return Picker; }
  // The picker is always accepted. An empty Picked is therefore an accepted choice of no glyphs,
  // not a cancelled dialog.
  bool PickMembers(const TGlyphContainerList* aExisting, TSelectedGlyphList& aGlyphs) override {
    ++PickerCalls;
    Existing.clear();
    if (aExisting)
      for (const TGlyphContainer* glyph : *aExisting) Existing.push_back(glyph);
    for (int32_t index : Picked) aGlyphs.SetSelected(index, true);
    return true;
  }
  bool InputQuery(const QString& aCaption, const QString&, QString& aValue) override {
    Captions << aCaption;
    // Must come before aValue is overwritten below, since on entry it holds the proposal of the
    // form.
    Proposed << aValue;
    if (Typed.empty()) return false;
    aValue = Typed.front();
    Typed.pop_front();
    return true;
  }
  // kRealDialog is tested first, as it is a marker for this class and must not reach the form as
  // an option. Of the others, 0 deletes the rules along with the class and 1 breaks them up into
  // single glyphs.
  bool AskDeleteOption(int& aOption) override {
    if (DeleteOption == kRealDialog) return TClassManagerForm::AskDeleteOption(aOption);
    if (DeleteOption < 0) return false;
    aOption = DeleteOption;
    return true;
  }
};

// Keeps the sorting setting of the application as it was, starting from aSorted.
struct TSortedSetting {
  // The initializer runs before the constructor's body, so the old value is read before aSorted
  // replaces it. Moving it into the body after the assignment would keep the wrong value.
  bool Kept = AppSettings().GroupManagerSorted;
  explicit TSortedSetting(bool aSorted) { AppSettings().GroupManagerSorted = aSorted; }
  ~TSortedSetting() { AppSettings().GroupManagerSorted = Kept; }
};

// Runs the manager on a small font with sorting off and message boxes answered by a recorder. Show
// opens the form; ClickNode goes through real mouse events, while SelectMembers sets the selection
// directly. Forms are locals of the tests and hold references to F, so they are gone before the
// fixture's members are.
class ClassManager : public ::testing::Test {
 protected:
  // The form shown, on the font's set, with the class named aStart selected.
  std::unique_ptr<TScriptedClassManager> Show(TGlyphClass* aStart = nullptr) {
    // aStart is a class of F's own set, but the form works on a copy. Afterwards ActiveGroup is
    // the class of the same name there, a different pointer.
    auto form = std::make_unique<TScriptedClassManager>(F.Manager, F.Set());
    form->SetActiveGroup(aStart);
    form->Initialize();
    form->show();
    // ClickNode needs row rectangles that have been laid out, so the form is handed over only
    // after the wait for its window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }
  // Without modifiers the click selects the row alone; with Control it adds the row to the
  // selection. The position comes from the view, so the row must be visible in it.
  void ClickNode(TScriptedClassManager& aForm, int aRow, Qt::KeyboardModifiers aModifiers = {}) {
    TKerningSetGroupTree* tree = aForm.Tree();
    const QRect rect = tree->visualRect(tree->model()->index(aRow, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, aModifiers, rect.center());
  }
  // The old selection is dropped first, then rows are added one by one. Select without a clearing
  // flag is what lets {2, 3} end as two selected rows.
  void SelectMembers(TScriptedClassManager& aForm, std::initializer_list<int> aRows) {
    QItemSelectionModel* selection = aForm.lbGlyphsMembers->selectionModel();
    selection->clearSelection();
    for (int row : aRows) selection->select(aForm.lbGlyphsMembers->model()->index(row, 0), QItemSelectionModel::Select);
  }

  // The order of these three matters: the setting is replaced before the font exists, and as
  // members are destroyed in reverse, it is put back last.
  TSortedSetting Sorted{false};
  qmtest::TMessages Messages;
  TClassFont F;
};

}  // namespace

// ---- the class list

TEST(ClassTree, NodeTextsAndHintsFollowTheReferencesTheSourceAndTheGlyphCount) {
  TClassFont f;
  TGlyphClass* eight = f.Class("Eight", {"A", "B", "C", "T", "a", "b", "c", "n"});
  TGlyphClass* five = f.Class("Five", {"A", "B", "C", "T", "a"}, TGlyphClassSource::gcsAuto);
  // One reference is enough to take the mark away. Five gets none, so its text ends in "<- not
  // used!".
  eight->Reference();
  EXPECT_EQ(TKerningSetGroupTree::NodeText(eight), QStringLiteral("Eight (8)"));
  EXPECT_EQ(TKerningSetGroupTree::NodeText(five), QStringLiteral("Five (5) <- not used!"));
  EXPECT_EQ(TKerningSetGroupTree::NodeHint(eight),
            QStringLiteral("Source: User\r\nA\r\nB\r\nC\r\nT\r\na\r\nAnd 3 more glyph(s)"));
  // The hint names at most five glyphs. Eight has 8 - 5 = 3 left over and gets the closing line;
  // Five has exactly five, so there is none.
  EXPECT_EQ(TKerningSetGroupTree::NodeHint(five), QStringLiteral("Source: Auto\r\nA\r\nB\r\nC\r\nT\r\na"));
  for (const auto& [source, text] : std::vector<std::pair<TGlyphClassSource, QString>>{
           {TGlyphClassSource::gcsFont, "Font"},
           {TGlyphClassSource::gcsGDEF, "Unknown"},
           {TGlyphClassSource::gcsUndefined, "Unknown"}})
    EXPECT_EQ(TKerningSetGroupTree::NodeHint(f.Class("S", {}, source)), "Source: " + text) << text.toStdString();
}

TEST(ClassTree, TheFilterIgnoresCaseAndMatchesGlyphNamesButNeverShowsSingleGlyphClasses) {
  TClassFont f;
  f.Class("Caps", {"A", "B"});
  f.Class("lower", {"a", "b"});
  f.Class("greek", {"Zeta"});
  f.Single("Zeta");
  f.Single("a");
  // The tree has no parent and is never shown; the filter and the row texts work without a window.
  TKerningSetGroupTree tree(nullptr, &f.Set());
  // The filter is trimmed, then searched for in class and glyph names. With "a", Caps matches by
  // its own name, lower by its glyph a, and greek by the last letter of Zeta.
  for (const auto& [filter, shown] : std::vector<std::pair<QString, QStringList>>{
           {"", {"Caps (2)", "lower (2)", "greek (1)"}},
           {"CAP", {"Caps (2)"}},
           {"  caps\t", {"Caps (2)"}},
           {"zET", {"greek (1)"}},  // a glyph's name, not the class's
           {"a", {"Caps (2)", "lower (2)", "greek (1)"}},
           {"x", {}}}) {
    tree.SetFilter(filter);
    tree.Rebuild(false, nullptr);
    QStringList texts = NodeTexts(tree);
    // No class here is referenced, so the mark would be on all of them. It is cut off to keep the
    // table to names and counts.
    for (QString& text : texts) text.remove(QStringLiteral(" <- not used!"));
    EXPECT_EQ(texts, shown) << filter.toStdString();
  }
}

TEST(ClassTree, SortedByNameNineComesBeforeTenOtherwiseTheSetsOrderStays) {
  TClassFont f;
  for (const char* name : {"class10", "Class9", "class9", "alt", "class010"}) f.Class(name, {"A"});
  TKerningSetGroupTree tree(nullptr, &f.Set());
  const auto names = [&] {
    QStringList list;
    for (int i = 0; i < tree.NodeCount(); ++i) list << tree.NodeClass(i)->Name();
    return list;
  };
  tree.Rebuild(false, nullptr);
  EXPECT_EQ(names(), (QStringList{"class10", "Class9", "class9", "alt", "class010"}));
  // Takes effect at once, without a Rebuild. Digits compare by value, so 9 comes before 10, and
  // class010 ties with class10. The ties go by character code: "Class9" before "class9" as C is
  // below c, "class010" before "class10" as 0 is below 1.
  tree.SetKeepSortedByName(true);
  // Equal by value and case-folded: the ordinal comparison decides.
  EXPECT_EQ(names(), (QStringList{"alt", "Class9", "class9", "class010", "class10"}));
  // Sorting changes the rows alone, never the set, so turning it off brings back the order in
  // which the classes were added.
  tree.SetKeepSortedByName(false);
  EXPECT_EQ(names(), (QStringList{"class10", "Class9", "class9", "alt", "class010"}));
}

TEST(ClassTree, TheGroupChangeNamesTheOnlySelectedClassAndAKeptSelectionFallsBackToTheFirstNode) {
  TClassFont f;
  TGlyphClass* first = f.Class("first", {"A"});
  TGlyphClass* second = f.Class("second", {"B"});
  TGlyphClass* third = f.Class("third", {"C"});
  TKerningSetGroupTree tree(nullptr, &f.Set());
  std::vector<TGlyphClass*> fired;
  tree.OnGroupChange = [&](TKerningSetGroupTree* aSender, TGlyphClass* aGroup) {
    EXPECT_EQ(aSender, &tree);
    fired.push_back(aGroup);
  };
  // Selected by name: the namesake in another set would do as well.
  tree.Rebuild(false, second);
  EXPECT_EQ(tree.ActiveGroup(), second);
  EXPECT_EQ(tree.FocusedRow(), 1);
  // Adds the third row to the second instead of replacing it. With two classes selected there is
  // no single active one, so the handler is called with null.
  tree.selectionModel()->select(tree.model()->index(2, 0), QItemSelectionModel::Select);
  EXPECT_EQ(tree.ActiveGroup(), nullptr);
  EXPECT_EQ(fired, (std::vector<TGlyphClass*>{second, nullptr}));

  // Keeping the selection across a rebuild, then losing it.
  tree.Rebuild(true, nullptr);
  // The list is filled in row order and holds classes, not row numbers, which is why it can be
  // compared with second and third directly.
  TGlyphClassReferenceList selection(&f.Set());
  tree.GetSelection(selection);
  EXPECT_EQ(std::vector<TGlyphClass*>(selection.begin(), selection.end()), (std::vector<TGlyphClass*>{second, third}));
  tree.SelectRow(2);
  // The tree still has a row for third at this point. The rebuild that follows finds none of the
  // selected classes left and falls back to row 0, which is first.
  f.Set().RemoveClass(third);
  tree.Rebuild(true, nullptr);
  EXPECT_EQ(tree.ActiveGroup(), first);
  EXPECT_EQ(tree.FocusedRow(), 0);
  // Nothing selected and nothing focused: nothing to fall back from.
  tree.selectionModel()->clear();
  // clear() drops the current index together with the selection, which clearSelection() would
  // keep. Without a focused row the rebuild must not pick the first node.
  tree.Rebuild(true, nullptr);
  EXPECT_EQ(tree.SelectedRows(), QList<int>());
}

// ---- the class manager

TEST_F(ClassManager, CancelAfterEditsLeavesTheSetsProjectStreamByteEqualAndOkHandsTheCopyBack) {
  TGlyphClass* caps = F.Class("Caps", {"A", "B", "C", "T"});
  TGlyphClass* lower = F.Class("lower", {"a", "b", "c"});
  F.Class("spare", {"n", "o"});
  F.Pairs({{caps, lower}, {F.Single("T"), F.Single("o")}});
  // Taken after all the setup, as Single and Pairs change the set too.
  const QByteArray before = F.ProjectBytes();
  const QStringList namesBefore = ClassNames(F.Set());

  // Cancel has to come first. The pass with OK changes F's set, after which it could no longer be
  // compared with the bytes taken before.
  for (const bool ok : {false, true}) {
    auto form = Show(caps);
    ASSERT_EQ(form->ActiveGroup(), form->FeatureSet().GlyphClasses().GetClassByName("Caps"));
    EXPECT_NE(form->ActiveGroup(), caps);  // the copy's
    // The first name answers the rename and the second the duplicate, in the order in which the
    // two commands are triggered.
    form->Typed = {"Capitals", "Capitals(2)"};
    form->acRename->trigger();
    form->acDuplicateClass->trigger();
    // Duplicating made the copy the active class, so the renamed one is chosen again. Its members
    // go from A, B, C, T to A, C, T when row 1 is deleted; the selection stays on row 1, now C,
    // and moving it up gives C, A, T.
    form->Tree()->SelectRow(0);
    SelectMembers(*form, {1});
    form->acDeleteMembers->trigger();
    form->acMemberMoveUp->trigger();
    // Option 1 breaks up the rules and keeps the class. This is why lower is still among the names
    // expected after OK.
    form->DeleteOption = 1;
    form->Tree()->SelectRow(1);
    form->acDelClass->trigger();
    QTest::mouseClick(ok ? form->btnOK : form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(form->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    if (!ok) {
      EXPECT_EQ(F.ProjectBytes(), before);
      continue;
    }
    // The step that hands the edited copy back to F's set. It is called for OK alone; after Cancel
    // the form is simply dropped.
    form->Finalize();
    EXPECT_EQ(ClassNames(F.Set()), (QStringList{"Capitals", "lower", "spare", "Capitals(2)"}));
    // Looked up by name again, because caps was taken from the set before the copy came back.
    TGlyphClass* capitals = F.Set().GlyphClasses().GetClassByName("Capitals");
    ASSERT_TRUE(capitals);
    EXPECT_EQ(capitals->Glyph(0)->Name(), QStringLiteral("C"));  // B deleted, C moved up
    EXPECT_EQ(capitals->GlyphCount(), 3);
  }
  // Guards the test itself: had the commands done nothing, the comparison after Cancel would prove
  // nothing.
  EXPECT_NE(namesBefore, ClassNames(F.Set()));
}

TEST_F(ClassManager, NamesAreAskedWithTheirProposalsAndTakenUnchanged) {
  F.Class("Caps", {"A", "B"});
  auto form = Show(F.Set().GlyphClasses().GetClassByName("Caps"));
  EXPECT_EQ(form->lblName->text(), QStringLiteral("Caps"));
  EXPECT_EQ(form->lblSource->text(), QStringLiteral("User"));
  // The duplicate takes the first name with its outer spaces, and F2 takes the empty one. That
  // leaves nothing for the double click, which is therefore cancelled.
  form->Typed = {" Caps copy ", ""};
  form->acDuplicateClass->trigger();
  EXPECT_EQ(form->ActiveGroup()->Name(), QStringLiteral(" Caps copy "));
  EXPECT_EQ(form->ActiveGroup()->Source(), TGlyphClassSource::gcsUser);
  EXPECT_EQ(MemberNames(*form), (QStringList{"A", "B"}));
  QTest::keyClick(form->Tree(), Qt::Key_F2);
  EXPECT_EQ(form->ActiveGroup()->Name(), QString());
  // The member rows are what the painter draws and hints.
  EXPECT_EQ(form->lbGlyphsMembers->Painter()->Hint(1), QStringLiteral("B"));
  EXPECT_EQ(form->lblName->text(), QString());
  // Cancelled: the name stays. A double click renames too.
  const QRect node = form->Tree()->visualRect(form->Tree()->model()->index(1, 0));
  QTest::mouseClick(form->Tree()->viewport(), Qt::LeftButton, {}, node.center());
  QTest::mouseDClick(form->Tree()->viewport(), Qt::LeftButton, {}, node.center());
  EXPECT_EQ(form->ActiveGroup()->Name(), QString());
  EXPECT_EQ(form->Captions, (QStringList{"Enter class name", "Enter new name", "Enter new name"}));
  // A duplicate is proposed the old name with "(2)" added, a rename the current name. The last
  // proposal is empty because the class had been renamed to nothing by then.
  EXPECT_EQ(form->Proposed, (QStringList{"Caps(2)", " Caps copy ", ""}));
  EXPECT_EQ(form->gbClasses->title(), QStringLiteral(" Classes (2) "));
  EXPECT_TRUE(Messages.Seen.isEmpty());
  int topic = 0;
  SetHelpHook([&](int aTopic) { topic = aTopic; });
  QTest::mouseClick(form->btnHelp, Qt::LeftButton);
  SetHelpHook(nullptr);
  EXPECT_EQ(topic, 336);
}

TEST_F(ClassManager, CleanupRemovesTheClassesMarkedUnusedAndKeepsUsedOnes) {
  TGlyphClass* caps = F.Class("Caps", {"A", "B"});
  TGlyphClass* lower = F.Class("lower", {"a", "b"});
  F.Class("spare", {"n"});
  TGlyphClass* filter = F.Class("marks", {"c"});
  // The filter list is the only place that uses this class. No pair names it, so a count of rules
  // alone would take it for unused.
  F.Set().FilterClasses().Add(filter);  // a mark filtering set: in use
  F.Pairs({{caps, lower}});
  auto form = Show();
  EXPECT_EQ(NodeTexts(*form->Tree()),
            (QStringList{"Caps (2)", "lower (2)", "spare (1) <- not used!", "marks (1)"}));
  // A single No is queued. The second cleanup finds no answer waiting, and the recorder's own
  // reply lets it go ahead.
  Messages.Answers = {TModalResult::mrNo};
  form->acCleanup->trigger();
  EXPECT_EQ(Messages.Seen, QStringList{"Are you sure you want to delete all unused classes?"});
  EXPECT_EQ(form->Tree()->NodeCount(), 4);
  form->acCleanup->trigger();
  EXPECT_EQ(NodeTexts(*form->Tree()), (QStringList{"Caps (2)", "lower (2)", "marks (1)"}));
  // Everything in use: nothing goes.
  form->acCleanup->trigger();
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"Caps", "lower", "marks"}));
  EXPECT_EQ(form->gbClasses->title(), QStringLiteral(" Classes (3) "));
}

TEST_F(ClassManager, DeletingClassesTakesTheirRulesOrBreaksThemIntoSingleGlyphEntries) {
  TGlyphClass* caps = F.Class("Caps", {"A", "T"});
  TGlyphClass* lower = F.Class("lower", {"a", "o"});
  TGlyphClass* digits = F.Class("digits", {"one", "two"});
  F.Pairs({{caps, lower}, {digits, F.Single("n")}, {F.Single("C"), F.Single("c")}});

  // Cancelled in the choice dialog: nothing happens.
  auto form = Show();
  // DeleteOption is still -1 here, so the choice is cancelled and all three classes stay.
  form->Tree()->SelectRow(0);
  form->acDelClass->trigger();
  EXPECT_EQ(form->Tree()->NodeCount(), 3);

  // The second option, chosen in the real dialog, on Caps and lower.
  designertest::AnswerNextDialog<TDeleteKernGroupForm>([](TDeleteKernGroupForm& aDialog) {
    // Set up ahead of the key press that opens the dialog, as that call returns only once the
    // dialog is closed. The check shows that deleting the rules is the preselected option.
    EXPECT_TRUE(aDialog.rbDelete->isChecked());
    aDialog.rbBreakUp->setChecked(true);
    QTest::mouseClick(aDialog.btnOK, Qt::LeftButton);
  });
  form->DeleteOption = TScriptedClassManager::kRealDialog;
  // A plain click and then one with Control leave both rows selected. ActiveGroup is null for two
  // classes, yet deleting works on the whole selection.
  ClickNode(*form, 0);
  ClickNode(*form, 1, Qt::ControlModifier);
  EXPECT_EQ(form->ActiveGroup(), nullptr);
  QTest::keyClick(form->Tree(), Qt::Key_Delete);
  // Taken from the form's copy, not from F. The deletions change this subtable in place, so the
  // pointer is used again further down.
  const auto* sub = static_cast<const TGPOSPairLookupSub*>(form->FeatureSet().Lookups().Items(0)->SubTables().Items(0));
  // Caps with A and T against lower with a and o gives 2 x 2 = 4 single pairs. The digits and C/c
  // pairs do not involve the deleted classes and stay as they were.
  EXPECT_EQ(PairTexts(*sub), (QStringList{"@digits/n", "A/a", "A/o", "C/c", "T/a", "T/o"}));
  // The broken-up classes stay, no longer used, and stay selected.
  EXPECT_EQ(NodeTexts(*form->Tree()),
            (QStringList{"Caps (2) <- not used!", "lower (2) <- not used!", "digits (2)"}));
  EXPECT_EQ(form->Tree()->SelectedRows(), (QList<int>{0, 1}));
  EXPECT_EQ(form->ActiveGroup(), nullptr);

  // The first option: digits goes with its rules.
  form->DeleteOption = 0;
  form->Tree()->SelectRow(2);
  form->acDelClass->trigger();
  // Only "@digits/n" is gone. The pairs that came from the breakup no longer depend on a class, so
  // deleting classes cannot reach them.
  EXPECT_EQ(PairTexts(*sub), (QStringList{"A/a", "A/o", "C/c", "T/a", "T/o"}));
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"Caps", "lower"}));
  EXPECT_EQ(form->Tree()->FocusedRow(), 0);
  EXPECT_TRUE(Messages.Seen.isEmpty());
}

TEST_F(ClassManager, DeletingMembersAsksOnlyWhenAllGoAndSelectsTheRowWhereTheyWere) {
  TGlyphClass* caps = F.Class("Caps", {"A", "B", "C", "T"});
  TGlyphClass* lower = F.Class("lower", {"a", "b"});
  F.Class("spare", {"n", "o"});
  F.Pairs({{caps, lower}});
  const QString used = "Removing all members from a group will also delete the group itself. All lookups using this "
                       "group will be affected as well. Are you sure you want to continue?";
  const QString unused = "Removing all members from a group will also delete the group itself. Are you sure you want "
                         "to continue?";
  auto form = Show(caps);
  const TOpenTypeFeatureSet& set = form->FeatureSet();
  // The last two rows: the row before them is selected.
  SelectMembers(*form, {2, 3});
  // Two of the four members remain, so no question is asked. The deleted rows started at 2, which
  // is now past the end, and the selection goes to row 1.
  QTest::keyClick(form->lbGlyphsMembers, Qt::Key_Delete);
  EXPECT_EQ(MemberNames(*form), (QStringList{"A", "B"}));
  EXPECT_EQ(form->SelectedMemberRows(), QList<int>{1});
  // The first row: the row that took its place.
  SelectMembers(*form, {0});
  // B moves up into row 0, so the selected row number stays the same while the glyph behind it
  // changes.
  form->acDeleteMembers->trigger();
  EXPECT_EQ(MemberNames(*form), QStringList{"B"});
  EXPECT_EQ(form->SelectedMemberRows(), QList<int>{0});
  EXPECT_TRUE(Messages.Seen.isEmpty());

  // All of a used class: the longer question; No changes nothing.
  SelectMembers(*form, {0});
  Messages.Answers = {TModalResult::mrNo};
  form->acDeleteMembers->trigger();
  EXPECT_EQ(Messages.Seen, QStringList{used});
  EXPECT_EQ(ClassNames(set), (QStringList{"Caps", "lower", "spare"}));
  // The queued No was used up by the first try, so this one is accepted. Seen is not cleared in
  // between; the earlier check has already read it.
  form->acDeleteMembers->trigger();
  EXPECT_EQ(ClassNames(set), (QStringList{"lower", "spare"}));
  // The pair of Caps and lower went with Caps, but the subtable itself stays, empty.
  EXPECT_TRUE(set.Lookups().Items(0)->SubTables().Items(0)->GetEmpty());
  EXPECT_EQ(form->ActiveGroup(), nullptr);
  EXPECT_EQ(form->lblName->text(), QStringLiteral("-"));
  EXPECT_FALSE(form->acDeleteMembers->isEnabled());

  // lower lost its only rule with Caps: now the short question.
  Messages.Seen.clear();
  // With Caps gone, row 0 is lower. The pair was its only reference, so it now counts as unused
  // and the question leaves out the part about lookups.
  form->Tree()->SelectRow(0);
  form->lbGlyphsMembers->selectAll();
  form->acDeleteMembers->trigger();
  EXPECT_EQ(Messages.Seen, QStringList{unused});
  EXPECT_EQ(ClassNames(set), QStringList{"spare"});
}

TEST_F(ClassManager, CommandsAreEnabledOnlyWhereTheyWork) {
  F.Class("one", {"A", "B"});
  F.Class("two", {"a"});
  auto form = Show();
  // No picker yet: adding classes and members stays off.
  form->Tree()->SelectRow(0);
  EXPECT_FALSE(form->acAddClass->isEnabled());
  EXPECT_FALSE(form->acAddMembers->isEnabled());
  EXPECT_TRUE(form->acRename->isEnabled());
  EXPECT_FALSE(form->acGroupMoveUp->isEnabled());
  EXPECT_TRUE(form->acGroupMoveDown->isEnabled());
  // Choosing a class makes its first member the current one: it can move down but not up.
  EXPECT_FALSE(form->acMemberMoveUp->isEnabled());
  EXPECT_TRUE(form->acMemberMoveDown->isEnabled());
  EXPECT_TRUE(form->acSort->isEnabled());
  // The key must respect the disabled command. Without this check, a shortcut could open the
  // picker although the button is off.
  QTest::keyClick(form->Tree(), Qt::Key_Insert);
  EXPECT_EQ(form->PickerCalls, 0);

  // The last class of two, with a single member, so neither the class nor the member has anywhere
  // to go down to.
  form->Tree()->SelectRow(1);
  EXPECT_TRUE(form->acGroupMoveUp->isEnabled());
  EXPECT_FALSE(form->acGroupMoveDown->isEnabled());
  EXPECT_FALSE(form->acMemberMoveDown->isEnabled());  // its only member
  // Sorted by name: no moving, and the setting follows at once.
  form->acGroupsSort->trigger();
  // The setting is written when the command is toggled, not when the form is accepted, which the
  // end of this test relies on.
  EXPECT_TRUE(AppSettings().GroupManagerSorted);
  EXPECT_FALSE(form->acGroupMoveUp->isEnabled());
  form->acGroupMoveUp->trigger();
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"one", "two"}));
  // Select All takes the rows of the list that has the focus.
  form->activateWindow();
  // Keyboard focus is given only within an active window. Select All goes by the focus, so without
  // this wait it could act on the wrong list.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->Tree()->SelectRow(0);
  form->lbGlyphsMembers->setFocus();
  form->acEditSelectAll->trigger();
  EXPECT_EQ(form->SelectedMemberRows(), (QList<int>{0, 1}));
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{0});
  // A right click selects the node under the pointer alone.
  const QRect second = form->Tree()->visualRect(form->Tree()->model()->index(1, 0));
  QTest::mouseClick(form->Tree()->viewport(), Qt::RightButton, {}, second.center());
  // Both rows are not selected yet here, so this shows the right click moving the selection from
  // row 0 to row 1.
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{1});
  // Two classes: only delete applies.
  form->Tree()->setFocus();
  form->acEditSelectAll->trigger();
  EXPECT_EQ(form->Tree()->SelectedRows(), (QList<int>{0, 1}));
  EXPECT_TRUE(form->acDelClass->isEnabled());
  EXPECT_FALSE(form->acRename->isEnabled());
  EXPECT_FALSE(form->acDuplicateClass->isEnabled());
  EXPECT_FALSE(form->acDeleteMembers->isEnabled());
  form->Tree()->selectionModel()->clear();
  EXPECT_FALSE(form->acDelClass->isEnabled());
  EXPECT_FALSE(form->acSort->isEnabled());
  // Cancel drops the edits of the copy, but the sorting setting belongs to the application. The
  // fixture puts it back when the test ends.
  form->reject();
  // Cancelled: the toggled setting stays.
  EXPECT_TRUE(AppSettings().GroupManagerSorted);
}

TEST_F(ClassManager, TheFormStartsSortedFromTheSetting) {
  // Replaces the false set by the fixture, which still restores the value from before the test.
  AppSettings().GroupManagerSorted = true;
  // Added so that the order of the set, b10, b9, a, differs from the sorted one, a, b9, b10. A
  // comparison by characters would put b10 before b9.
  for (const char* name : {"b10", "b9", "a"}) F.Class(name, {"A"});
  auto form = Show(F.Set().GlyphClasses().GetClassByName("b9"));
  EXPECT_TRUE(form->acGroupsSort->isChecked());
  EXPECT_EQ(form->ActiveGroup(), form->FeatureSet().GlyphClasses().GetClassByName("b9"));
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{1});
  EXPECT_EQ(form->lblName->text(), QStringLiteral("b9"));
  EXPECT_EQ(NodeTexts(*form->Tree()), (QStringList{"a (1) <- not used!", "b9 (1) <- not used!", "b10 (1) <- not used!"}));
  // The class list keeps its own order.
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"b10", "b9", "a"}));
}

TEST_F(ClassManager, MovingAClassPassesTheClassesTheFilterHidesAndKeepsTheirOrder) {
  for (const auto& [name, glyph] : std::vector<std::pair<QString, QString>>{
           {"kern1", "A"}, {"hidden1", "B"}, {"hidden2", "C"}, {"kern2", "T"}, {"kern3", "a"}})
    F.Class(name, {glyph});
  // A single-glyph class at the end of the list, which the tree does not show and which must not
  // disturb the moves.
  F.Single("n");
  auto form = Show();
  // Setting the text is enough to rebuild the list; the capitals show again that case does not
  // count.
  form->edFilter->setText(QStringLiteral("KERN"));
  ASSERT_EQ(form->Tree()->NodeCount(), 3);
  form->Tree()->SelectRow(1);  // kern2
  // The move is counted in visible rows. The one above kern2 is kern1, so kern2 goes from index 3
  // to index 0, in front of it, and the two hidden classes keep their order.
  form->acGroupMoveUp->trigger();
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"kern2", "kern1", "hidden1", "hidden2", "kern3"}));
  EXPECT_EQ(form->Tree()->NodeClass(0)->Name(), QStringLiteral("kern2"));
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{0});
  form->Tree()->SelectRow(1);  // kern1
  // The visible row below kern1 is kern3, so kern1 lands right behind it at the end, passing
  // hidden1 and hidden2 on the way.
  form->acGroupMoveDown->trigger();
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"kern2", "hidden1", "hidden2", "kern3", "kern1"}));
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{2});
  EXPECT_FALSE(form->acGroupMoveDown->isEnabled());
  // The filter cleared: the list shows the set's new order.
  form->edFilter->clear();
  // All five named classes are listed again, so kern1 moves from row 2 to row 4 and the selection
  // follows the class, not the row.
  EXPECT_EQ(form->Tree()->NodeClass(4)->Name(), QStringLiteral("kern1"));
  EXPECT_EQ(form->Tree()->SelectedRows(), QList<int>{4});
}

TEST_F(ClassManager, MembersMoveAndSortByName) {
  F.Class("mixed", {"two", "a", "T", "one"});
  auto form = Show(F.Set().GlyphClasses().GetClassByName("mixed"));
  SelectMembers(*form, {1});
  // Row 1 is a, which changes places with T and takes the selection along to row 2.
  form->acMemberMoveDown->trigger();
  EXPECT_EQ(MemberNames(*form), (QStringList{"two", "T", "a", "one"}));
  EXPECT_EQ(form->SelectedMemberRows(), QList<int>{2});
  form->acSort->trigger();
  // Sorting members is case-sensitive, unlike the class list: T comes before a. Ignoring case
  // would give a, one, T, two.
  EXPECT_EQ(MemberNames(*form), (QStringList{"T", "a", "one", "two"}));
  // The current member stays current.
  EXPECT_EQ(form->SelectedMemberRows(), QList<int>{1});
  // Read from the class itself, which shows that sorting changes its glyph order and not just the
  // rows.
  EXPECT_EQ(form->ActiveGroup()->Glyph(3)->Name(), QStringLiteral("two"));
}

TEST_F(ClassManager, WithAPickerClassesAndMembersComeFromItsChoice) {
  F.Class("Caps", {"C"});
  auto form = Show();
  form->Picker = true;
  // Picker is changed after the form was set up, so the commands have to be evaluated again before
  // acAddClass becomes enabled.
  form->UpdateActions();
  ASSERT_TRUE(form->acAddClass->isEnabled());
  // Nothing picked: nothing asked.
  form->acAddClass->trigger();
  EXPECT_TRUE(form->Captions.isEmpty());
  // A name cancelled: nothing added.
  form->Picked = {F.G("T")->GlyphIndex(), F.G("A")->GlyphIndex()};
  // Glyphs are picked this time, but Typed is empty, so the name question is cancelled and the
  // choice is lost with it.
  form->acAddClass->trigger();
  EXPECT_EQ(ClassNames(form->FeatureSet()), QStringList{"Caps"});
  form->Typed = {"new"};
  QTest::keyClick(form->Tree(), Qt::Key_Insert);
  // Two questions for three tries: the first ended before a name was needed, the second was
  // cancelled, the third answered.
  EXPECT_EQ(form->Captions, (QStringList{"Enter class name", "Enter class name"}));
  EXPECT_EQ(ClassNames(form->FeatureSet()), (QStringList{"Caps", "new"}));
  EXPECT_EQ(form->ActiveGroup()->Source(), TGlyphClassSource::gcsUser);
  EXPECT_EQ(form->Existing, std::vector<const TGlyphContainer*>{});
  // T was picked before A, yet A comes first, as the selection is read out in glyph order.
  EXPECT_EQ(MemberNames(*form), (QStringList{"A", "T"}));

  // Members: the class's glyphs offered as existing, the result in glyph order.
  form->Tree()->SelectRow(0);
  form->Picked = {F.G("B")->GlyphIndex(), F.G("Zeta")->GlyphIndex(), F.G("A")->GlyphIndex()};
  QTest::keyClick(form->lbGlyphsMembers, Qt::Key_Insert);
  // The picker is offered C, and its choice adds to the class: A, B and Zeta join C, which moves
  // from row 0 to row 2.
  EXPECT_EQ(form->Existing, std::vector<const TGlyphContainer*>{F.G("C")});
  EXPECT_EQ(MemberNames(*form), (QStringList{"A", "B", "C", "Zeta"}));
  // The member that was current stays current.
  EXPECT_EQ(form->SelectedMemberRows(), QList<int>{2});
  EXPECT_EQ(NodeTexts(*form->Tree()), (QStringList{"Caps (4) <- not used!", "new (2) <- not used!"}));
}

// On a real font's layout: the copy of every lookup kind is made and counted,
// Cancel hands nothing back, and OK without edits hands back the same set.
TEST(ClassManagerOnAFont, OkWithoutEditsAndCancelLeaveTheProjectStreamAsItWas) {
  qmtest::TMessages messages;
  // The saved bytes must also survive a sorted list, so this test runs with sorting on.
  TSortedSetting sorted(true);
  qmtest::TActionHarness h;
  QString skip;
  // The font may be absent on a machine. The test is then skipped with the reason given by the
  // harness.
  if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
  const auto bytes = [&] {
    TMemoryStream stream;
    set.SaveToProjectStream(stream);
    return stream.Bytes();
  };
  const QByteArray before = bytes();
  for (const bool ok : {false, true}) {
    TScriptedClassManager form(h.Manager, set);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The title and the tree leave out the classes made automatically, so both are held against
    // NonAutoCount and not the full count.
    EXPECT_EQ(form.gbClasses->title(),
              QStringLiteral(" Classes (%1) ").arg(set.GlyphClasses().NonAutoCount()));
    EXPECT_EQ(form.Tree()->NodeCount(), set.GlyphClasses().NonAutoCount());
    (ok ? form.btnOK : form.btnCancel)->click();
    if (ok) form.Finalize();
    EXPECT_EQ(bytes(), before) << (ok ? "OK" : "Cancel");
  }
  EXPECT_TRUE(messages.Seen.isEmpty());
}

// Cleanup takes exactly the classes the list marks unused: here those that
// breaking up every class left unused. The mark filtering sets and the
// classes of context rules stay in use. Cancel then hands nothing back.
TEST(ClassManagerOnAFont, CleanupTakesExactlyTheClassesMarkedUnusedAndCancelKeepsTheFontsSet) {
  qmtest::TMessages messages;
  // Sorting has to be off. The names gathered from the tree are later compared with ClassNames,
  // which follows the set's order, so sorted rows would not match.
  TSortedSetting sorted(false);
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  TMemoryStream before;
  h.Doc().FeatureSet().SaveToProjectStream(before);
  TScriptedClassManager form(h.Manager, h.Doc().FeatureSet());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Tree()->selectAll();
  // With the rules broken up, classes used in pairs alone lose their references, while those held
  // elsewhere keep theirs. That gives cleanup both kinds to tell apart.
  form.DeleteOption = 1;
  form.acDelClass->trigger();
  QStringList used, unused;
  // Sorted into the two lists by the text on screen, so cleanup is measured against what the user
  // sees marked.
  for (int i = 0; i < form.Tree()->NodeCount(); ++i)
    (TKerningSetGroupTree::NodeText(form.Tree()->NodeClass(i)).endsWith(" <- not used!") ? unused : used)
        << form.Tree()->NodeClass(i)->Name();
  // Makes sure the breakup left something to remove; otherwise the cleanup check would pass
  // without cleaning anything.
  EXPECT_FALSE(unused.isEmpty());
  EXPECT_TRUE(used.contains(QStringLiteral("MarkFilteringSet1")));
  form.acCleanup->trigger();
  EXPECT_EQ(ClassNames(form.FeatureSet()), used);
  EXPECT_EQ(NodeTexts(*form.Tree()).filter(" <- not used!"), QStringList());
  // Cancelled after all that: the font's set is as it was.
  form.reject();
  // Read from the document again after the form was rejected, so it shows the font's own set and
  // not the form's copy.
  TMemoryStream after;
  h.Doc().FeatureSet().SaveToProjectStream(after);
  EXPECT_EQ(after.Bytes(), before.Bytes());
}
