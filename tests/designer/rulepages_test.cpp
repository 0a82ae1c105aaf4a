// The designer's rule-based pages offscreen on the designer fixture (a
// chained context lookup [A V] a' c calling a single substitution, a reverse
// chaining lookup o' [a c e], multiple, ligature and four-way alternate
// substitutions): the chained context and reverse chaining pages' lists,
// order, selections, enabling and nested-lookup dialog, and the simple
// substitution page's typed input and output, messages, choices and
// edit-area layout; with grabs at scale 1 and 1.5.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>
#include <stdexcept>

#include "designer/activecontext.h"
#include "designer/activegsubsimple.h"
#include "designer/anchormanagerfrm.h"
#include "designer/classmanagerfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designercanvas.h"
#include "designertestsupport.h"
#include "designer/designer.requests.h"
#include "designer/designercontextpages.h"
#include "designer/designerlistmenu.h"
#include "designer/designersimplepage.h"
#include "designer/glyphpainters.h"
#include "designer/kerningnewfrms.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Stands in for the user's side of the designer: the window is handed to OnDesigner instead of
// being run as a modal dialog. The test for an empty OnDesigner comes first because calling an
// empty std::function throws; with none set the answer is false, the same as a cancel.
class TRulePagesUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  std::function<bool(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override { return OnDesigner && OnDesigner(aForm); }
};

// Takes the first lookup of that kind in list order which has a subtable, so a freshly added
// lookup without one is passed over. Gives nullptr when none fits, which callers must check before
// using the result.
TAbstractFeatureSetLookup* LookupOfKind(TOpenTypeFeatureSet& aSet, int aKind) {
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List())
    if (lookup->GetInternalLookupType() == aKind && lookup->SubTables().Count() > 0) return lookup;
  return nullptr;
}

// The classes an owner-drawn list shows, by their row hints.
QStringList Rows(TGlyphPainterListView* aList) {
  QStringList rows;
  for (int i = 0; i < aList->Count(); ++i) rows << aList->Painter()->Hint(i);
  return rows;
}

QStringList Rows(const QListWidget* aList) {
  QStringList rows;
  for (int i = 0; i < aList->count(); ++i) rows << aList->item(i)->text();
  return rows;
}

QStringList Rows(const QComboBox* aBox) {
  QStringList rows;
  for (int i = 0; i < aBox->count(); ++i) rows << aBox->itemText(i);
  return rows;
}

// Qt keeps the current index and the selection apart, so a row counts here only when it is both
// current and selected. A row that is merely current gives -1, just as an empty list does.
int SelectedRow(TGlyphPainterListView* aList) {
  const QModelIndex index = aList->currentIndex();
  return index.isValid() && aList->selectionModel()->isSelected(index) ? index.row() : -1;
}

// Goes through the view's current index rather than the page's editor, so the page hears of the
// row by the same signals as when a user moves to it.
void SelectRow(TGlyphPainterListView* aList, int aRow) {
  aList->setCurrentIndex(aList->model()->index(aRow, 0));
}

// The row of a glyph in a picker column.
int RowOfGlyph(TPickerColumn& aColumn, const QString& aName) {
  // Rows that carry no glyph are skipped by the null test. A result of -1 means the name is not
  // among the rows now shown, which can also come from the column's filter or kind.
  for (int i = 0; i < aColumn.View.Count(); ++i)
    if (aColumn.View.Items(i)->Glyph() && aColumn.View.Items(i)->Glyph()->Name() == aName) return i;
  return -1;
}

// The base of the page tests: SetUp opens the fixture font and installs the UI double, Open runs a
// test body inside the designer window, and the static helpers reach lookups, classes and the
// active editor. Members are destroyed in reverse order, so fPlacement, declared first, goes last,
// after the harness and the UI double.
class RulePages : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    // Saved before anything can skip: GoogleTest calls TearDown even when SetUp skips, and
    // TearDown writes fWarn back.
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
    QString skip;
    // GTEST_SKIP returns from SetUp, so without the font neither the UI double is installed nor
    // the test body run.
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
  }
  void TearDown() override { AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn; }
  // Runs aBody on the designer window; it is cancelled afterwards.
  void Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    // Guards against a hollow pass: all of a test's expectations sit in aBody, so if the designer
    // never came up the test would succeed without having checked anything.
    bool ran = false;
    // A failed ASSERT inside aBody returns from that inner lambda alone, so this one still goes on
    // to answer false and the window is cancelled as usual.
    UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
      ran = true;
      aBody(aForm);
      return false;
    };
    H.Manager.ShowOpenTypeDesigner(false);
    EXPECT_TRUE(ran);
  }
  // Shows the first lookup of aKind; nil when the fixture has none.
  static TAbstractFeatureSetLookup* Show(TOpenTypeDesignerForm& aForm, int aKind) {
    // Making the lookup active is what switches the editor page. With no lookup of that kind the
    // window keeps the page it had, so the result has to be asserted before the page's controls
    // are read.
    TAbstractFeatureSetLookup* lookup = LookupOfKind(*aForm.FeatureSet(), aKind);
    if (lookup) aForm.LookupChanged(nullptr, lookup);
    return lookup;
  }
  // A refresh of the shown page after an edit made outside the page.
  static void Refresh(TOpenTypeDesignerForm& aForm, const std::function<void()>& aEdit) {
    // The edit runs between BeginUpdate and EndUpdate, so the controls are refreshed once, from
    // the finished state. Edits that go past the editor's own methods must also tell it what
    // changed, with calls such as ForceRebuildListBoxes or InputChanged inside aEdit.
    aForm.BeginUpdate();
    aEdit();
    aForm.EndUpdate(true);
  }
  // Looks up the class that stands for one glyph, by name. Tests compare the returned pointers
  // with those stored in rules, which relies on one name giving the same object each time.
  static TGlyphClass* Single(TOpenTypeDesignerForm& aForm, const char* aGlyph) {
    TGlyphClass* glyphClass = nullptr;
    aForm.FeatureSet()->GlyphClasses().ForceFullByName(QString::fromLatin1(aGlyph), glyphClass);
    return glyphClass;
  }
  // The shown page's editor; a test on the wrong page stops here.
  template <class T>
  static T& EditorOf(TOpenTypeDesignerForm& aForm) {
    // A null ActiveData and an editor of another type both end in the throw. ASSERT cannot serve
    // here, as it needs a function returning void and this one returns a reference.
    auto* editor = dynamic_cast<T*>(aForm.ActiveData());
    if (!editor) throw std::logic_error("another page is shown");
    return *editor;
  }
  // The cast is repeated at each call, so once a command has moved the window to a page of another
  // kind this throws. Anything needed from the chained editor must be fetched before such a
  // command.
  static TActiveChainedContextData& Chain(TOpenTypeDesignerForm& aForm) {
    return EditorOf<TActiveChainedContextData>(aForm);
  }
  static TActiveGSUBSimpleData& Simple(TOpenTypeDesignerForm& aForm) { return EditorOf<TActiveGSUBSimpleData>(aForm); }

  qmtest::TActionHarness H;
  TRulePagesUI UI;
  // Holds the user's setting while the warning is off; with the warning on, cancelling the window
  // could stop to ask a question.
  bool fWarn = true;
  // The tests answer the pickers with kinds of their own; later tests must not open with them.
  designertest::TPickerSettings fPickers;
};

// ---- chained context

TEST_F(RulePages, ChainedPageShowsTheRuleItsTablesAndEmptiesWithoutARule) {
  // The fixture's rule [A V] a' c gives one row in each sequence list. The class [A V] fills one
  // position and so takes one row, not two.
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    ASSERT_EQ(f.pcEditor->currentIndex(), depChainedContext);
    TChainedContextPage& p = *f.tsChainedContext;
    EXPECT_EQ(f.pcEditor->currentWidget(), &p);
    // One rule still reads in the plural.
    EXPECT_EQ(p.lblRules->text(), QStringLiteral("1 rules"));
    EXPECT_EQ(p.cbChainRules->count(), 1);
    EXPECT_EQ(p.cbChainRules->currentIndex(), 0);
    EXPECT_EQ(p.lblChainTables->text(), QStringLiteral("Substitution Tables"));
    EXPECT_EQ(Rows(p.lbChainBack).size(), 1);
    EXPECT_EQ(Rows(p.lbChainInput), QStringList{QStringLiteral("a")});
    EXPECT_EQ(Rows(p.lbChainAhead), QStringList{QStringLiteral("c")});
    ASSERT_EQ(p.lbChainSubst->count(), 1);
    // A record pairs a nested lookup with the input position it applies to: the list shows the
    // lookup's name, and the spin box the position of the selected record.
    const TContextSubstTable* record = Chain(f).SubstTables().Items(0);
    ASSERT_NE(record->Table, nullptr);
    EXPECT_EQ(p.lbChainSubst->item(0)->text(), record->Table->DisplayName());
    EXPECT_EQ(p.lbChainSubst->currentRow(), 0);
    EXPECT_TRUE(p.seSequenceIndex->isEnabled());
    EXPECT_EQ(p.seSequenceIndex->value(), record->Sequence);
    EXPECT_TRUE(p.Input.Add->isEnabled());
    EXPECT_TRUE(p.acSubstAdd->isEnabled());
    EXPECT_TRUE(p.acSubstSelect->isEnabled());
    EXPECT_TRUE(p.acSubstCodeEditor->isEnabled());
    // One row: neither move.
    EXPECT_TRUE(p.acSubstDelete->isEnabled());
    EXPECT_FALSE(p.acSubstMoveUp->isEnabled());
    EXPECT_FALSE(p.acSubstMoveDown->isEnabled());

    // An include class shows whether or not a rule is selected.
    Refresh(f, [&] { Chain(f).AddInputExcl(Single(f, "e")); });
    // Index -1 deselects the rule through the combo box itself, so the page has to clear the three
    // sequence lists and the table list by its own handler.
    p.cbChainRules->setCurrentIndex(-1);
    EXPECT_EQ(Chain(f).SelectedRuleIndex(), -1);
    // The sequences and tables belong to the rule and empty with it, while the class e added above
    // stays in its list because that list does not depend on a rule.
    for (TGlyphPainterListView* list : {p.lbChainBack, p.lbChainInput, p.lbChainAhead}) EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(p.lbChainSubst->count(), 0);
    EXPECT_EQ(Rows(p.lbChainInputExcl), QStringList{QStringLiteral("e")});
    for (TContextClassList* list : {&p.Back, &p.Input, &p.Ahead}) EXPECT_FALSE(list->Add->isEnabled());
    EXPECT_FALSE(p.acSubstAdd->isEnabled());
    EXPECT_FALSE(p.acSubstSelect->isEnabled());
    EXPECT_FALSE(p.seSequenceIndex->isEnabled());
    // With no record to show, the spin box is both disabled and put back to 0, so no old position
    // is left standing.
    EXPECT_EQ(p.seSequenceIndex->value(), 0);
    // The include lists' Add stays; their Delete follows their selection.
    EXPECT_TRUE(p.InputExcl.Add->isEnabled());
    EXPECT_FALSE(p.InputExcl.Delete->isEnabled());
    SelectRow(p.lbChainInputExcl, 0);
    EXPECT_EQ(Chain(f).SelectedInputExcl(), 0);
    EXPECT_TRUE(p.InputExcl.Delete->isEnabled());
    // Include lists take no class 0 and append without a rule.
    bool allowed = true;
    // Takes the place of the class picker. allowed starts as true so that finding it false
    // afterwards proves both that the hook was called and what it was passed.
    p.Hooks.PickClass = [&](TGlyphClass*& aClass, bool aAllowClass0) {
      allowed = aAllowClass0;
      aClass = Single(f, "o");
      return true;
    };
    // The BackExcl list is still empty here, so the new class must land on row 0 and be selected
    // there.
    p.BackExcl.Add->trigger();
    EXPECT_FALSE(allowed);
    EXPECT_EQ(Rows(p.lbChainBackExcl), QStringList{QStringLiteral("o")});
    EXPECT_EQ(SelectedRow(p.lbChainBackExcl), 0);
    // Deleting the sole row leaves nothing to select, and that is what turns Delete off again.
    p.BackExcl.Delete->trigger();
    EXPECT_EQ(p.lbChainBackExcl->Count(), 0);
    EXPECT_FALSE(p.BackExcl.Delete->isEnabled());
  });
}

TEST_F(RulePages, BacktrackIsListedInReadingOrderAndAddGoesNextToTheInput) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    // A live reference into the rule, so the stored order can be compared with the shown one after
    // each command. With n classes, row r shows stored index n - 1 - r.
    TGlyphClassReferenceList& back = Chain(f).BackTrack();
    // Stored [a, c, e], a nearest the input.
    Refresh(f, [&] {
      back.Clear();
      for (const char* name : {"a", "c", "e"}) back.Add(Single(f, name));
      // The classes were put straight into the stored list, past the editor, so it is told to
      // rebuild its list boxes before the update ends.
      Chain(f).ForceRebuildListBoxes();
    });
    EXPECT_EQ(Rows(p.lbChainBack), (QStringList{"e", "c", "a"}));
    // A marker that is neither null nor a real class: it tells a hook that was never called from
    // one called with no class. It is only compared, never dereferenced.
    TGlyphClass* preselected = reinterpret_cast<TGlyphClass*>(1);
    p.Hooks.PickClass = [&](TGlyphClass*& aClass, bool aAllowClass0) {
      preselected = aClass;
      EXPECT_TRUE(aAllowClass0);
      aClass = Single(f, "o");
      return true;
    };
    SelectRow(p.lbChainBack, 0);
    // Row 0 of three shows e, stored at 3 - 1 - 0 = 2.
    EXPECT_EQ(Chain(f).SelectedBackTrack(), 2);
    // The new class does not go beside the selected row e: it is put at stored index 0, nearest
    // the input, which is the bottom row of the list.
    p.Back.Add->trigger();
    EXPECT_EQ(preselected, Single(f, "e")) << "the selected row is offered";
    ASSERT_EQ(back.Count(), 4);
    QStringList stored;
    for (const TGlyphClass* glyphClass : back) stored << glyphClass->DisplayName();
    EXPECT_EQ(stored, (QStringList{"o", "a", "c", "e"}));
    EXPECT_EQ(Rows(p.lbChainBack), (QStringList{"e", "c", "a", "o"}));
    // Selection follows the new class: stored index 0 of four is row 4 - 1 - 0 = 3.
    EXPECT_EQ(SelectedRow(p.lbChainBack), 3);
    // The last row moves up, never down.
    EXPECT_TRUE(p.Back.MoveUp->isEnabled());
    EXPECT_FALSE(p.Back.MoveDown->isEnabled());
    // Up in the list means away from the input, which is a higher stored index: o goes from 0 to
    // 1, the store becomes [a, o, c, e], and the selection goes with o from row 3 to row 2.
    p.Back.MoveUp->trigger();
    EXPECT_EQ(Rows(p.lbChainBack), (QStringList{"e", "c", "o", "a"}));
    EXPECT_EQ(SelectedRow(p.lbChainBack), 2);
    SelectRow(p.lbChainBack, 0);
    EXPECT_FALSE(p.Back.MoveUp->isEnabled());
    EXPECT_TRUE(p.Back.MoveDown->isEnabled());
    // Deleting the last row selects the new last one.
    SelectRow(p.lbChainBack, 3);
    // Row 3 is a, stored at index 0. Its removal leaves [o, c, e] in the store, so the bottom row
    // is now row 2 with o.
    p.Back.Delete->trigger();
    EXPECT_EQ(Rows(p.lbChainBack), (QStringList{"e", "c", "o"}));
    EXPECT_EQ(SelectedRow(p.lbChainBack), 2);
    // A cancelled pick changes nothing.
    p.Hooks.PickClass = [](TGlyphClass*&, bool) { return false; };
    // The hook answers false without touching aClass, so the count stays at the three classes left
    // by the deletion.
    p.Back.Add->trigger();
    EXPECT_EQ(back.Count(), 3);
  });
}

TEST_F(RulePages, EditClassOnlyForAClassOfSeveralGlyphs) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    TGlyphClass* edited = nullptr;
    // Kept so that the window's own handler can be put back further down and tested as well. It
    // has to be set already, or the second half would have nothing to call.
    const auto windowsManager = p.Hooks.EditClass;
    ASSERT_TRUE(windowsManager);
    p.Hooks.EditClass = [&](TGlyphClass* aClass) { edited = aClass; };
    Refresh(f, [&] { Chain(f).ForceRebuildListBoxes(); });
    // The backtrack is the class [A V]; input and lookahead are single glyphs.
    TGlyphClass* backClass = Chain(f).BackTrack().Items(0);
    // Checked first, since the enabling tested next means something only if this class really is
    // not a single-glyph one.
    ASSERT_FALSE(backClass->IsSingleClass());
    EXPECT_TRUE(p.Back.ClassEdit->isEnabled());
    EXPECT_FALSE(p.Input.ClassEdit->isEnabled());
    EXPECT_FALSE(p.Ahead.ClassEdit->isEnabled());
    p.Back.ClassEdit->trigger();
    // The hook is given the very class object in the rule, so pointers can be compared here,
    // unlike with the class manager below.
    EXPECT_EQ(edited, backClass);
    // By default the window's class manager opens on that class.
    p.Hooks.EditClass = windowsManager;
    // The manager works on its own copy, freed with it: what it shows is read while it is open.
    bool shown = false;
    QString shownName;
    // No class has a glyph count of -1, so a value that was never filled in cannot match by
    // accident.
    int32_t shownCount = -1;
    // The answer is set up before the command is triggered, because the manager is modal and the
    // trigger does not return until it has closed.
    designertest::AnswerNextDialog<TClassManagerForm>([&](TClassManagerForm& aForm) {
      if (TGlyphClass* group = aForm.ActiveGroup()) {
        shown = true;
        shownName = group->Name();
        shownCount = group->GlyphCount();
      }
      // Ends the manager without accepting it; the values wanted have been copied out by then.
      aForm.reject();
    });
    p.Back.ClassEdit->trigger();
    // The same class there.
    ASSERT_TRUE(shown);
    // Name and glyph count stand in for identity, since the manager's copy has another address
    // than the class in the rule.
    EXPECT_EQ(shownName, backClass->Name());
    EXPECT_EQ(shownCount, backClass->GlyphCount());
    // Without a class manager there is nothing to do.
    p.Hooks.EditClass = nullptr;
    // Enabling is worked out on a refresh and not when a hook is assigned, so the page is
    // refreshed before the button is looked at.
    Refresh(f, [&] { Chain(f).ForceRebuildListBoxes(); });
    EXPECT_FALSE(p.Back.ClassEdit->isEnabled());
  });
}

TEST_F(RulePages, TableDialogOffersOnlyLookupsOfTheSameTableAndNeverTheLookupItself) {
  Open([&](TOpenTypeDesignerForm& f) {
    TAbstractFeatureSetLookup* chained = Show(f, lookuptype::ChainingContext);
    ASSERT_NE(chained, nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    QList<TAbstractFeatureSetLookup*> offered;
    // Both variables are captured by reference and steer the one hook through two runs: first
    // nothing is chosen and the dialog is cancelled, then chosen is set and accept is true.
    bool accept = false;
    TAbstractFeatureSetLookup* chosen = nullptr;
    p.Hooks.RunDialog = [&](QDialog& aDialog) {
      auto* form = qobject_cast<TSelectLookupTableForm*>(&aDialog);
      // EXPECT with an explicit return is used because ASSERT returns nothing and so does not
      // compile in a lambda that returns bool.
      EXPECT_NE(form, nullptr);
      if (!form) return false;
      offered.clear();
      for (int i = 0; i < form->lbLookupTables->count(); ++i) {
        // The item carries the lookup's address as a void pointer, so it has to be cast back to
        // the type it was stored as.
        auto* lookup = static_cast<TAbstractFeatureSetLookup*>(
            form->lbLookupTables->item(i)->data(Qt::UserRole).value<void*>());
        offered << lookup;
        // On the first run chosen is null and matches no row, so no row is selected by the hook.
        if (lookup == chosen) form->lbLookupTables->item(i)->setSelected(true);
      }
      return accept;
    };
    p.acSubstAdd->trigger();
    // Internal types from 11 up are the substitution kinds, as the cases in
    // ExclusionsFollowTheActiveLookupsTable show with 11, 14 and 17. The expected number is
    // counted from the set, so the test does not depend on how many lookups the fixture holds.
    int gsub = 0;
    for (TAbstractFeatureSetLookup* lookup : f.FeatureSet()->Lookups().List())
      if (lookup != chained && lookup->GetInternalLookupType() >= 11) ++gsub;
    // The size and the loop after it work together: the loop proves that nothing wrong is offered,
    // the size that nothing suitable was left out.
    EXPECT_EQ(offered.size(), gsub);
    for (TAbstractFeatureSetLookup* lookup : offered) {
      EXPECT_NE(lookup, chained);
      EXPECT_GE(lookup->GetInternalLookupType(), 11) << lookup->Name().toStdString();
    }
    // Cancel changes nothing; OK appends and selects the chosen lookup.
    EXPECT_EQ(Chain(f).SubstTables().Count(), 1);
    chosen = LookupOfKind(*f.FeatureSet(), lookuptype::Ligature);
    ASSERT_NE(chosen, nullptr);
    accept = true;
    p.acSubstAdd->trigger();
    ASSERT_EQ(Chain(f).SubstTables().Count(), 2);
    // The record is appended, so the fixture's own record keeps index 0 and the new one becomes
    // row 1, the last, with no move down.
    EXPECT_EQ(Chain(f).SubstTables().Items(1)->Table, chosen);
    EXPECT_EQ(Rows(p.lbChainSubst).last(), chosen->DisplayName());
    EXPECT_EQ(p.lbChainSubst->currentRow(), 1);
    EXPECT_TRUE(p.acSubstMoveUp->isEnabled());
    EXPECT_FALSE(p.acSubstMoveDown->isEnabled());
    // The sequence index writes the selected record.
    p.seSequenceIndex->setValue(1);
    // Record 1 is the selected one and takes the value, while record 0 keeps its 0. Had the write
    // gone to the first record or to both, one of these two checks would fail.
    EXPECT_EQ(Chain(f).SubstTables().Items(1)->Sequence, 1);
    EXPECT_EQ(Chain(f).SubstTables().Items(0)->Sequence, 0);
    // The selection travels with the moved record, so the ligature lookup is at index 0 and row 0
    // is current.
    p.acSubstMoveUp->trigger();
    EXPECT_EQ(Chain(f).SubstTables().Items(0)->Table, chosen);
    EXPECT_EQ(p.lbChainSubst->currentRow(), 0);
  });
}

TEST_F(RulePages, GoToShowsTheNestedLookup) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    // Fetched before the command: afterwards the simple page is active and Chain would throw.
    TAbstractFeatureSetLookup* nested = Chain(f).SubstTables().Items(0)->Table;
    ASSERT_NE(nested, nullptr);
    f.tsChainedContext->acSubstSelect->trigger();
    EXPECT_EQ(f.ActiveLookup(), nested);
    EXPECT_EQ(f.pcEditor->currentIndex(), depSimple);
  });
}

TEST_F(RulePages, OpenInCodeEditorTakesTheTableRowsLookupAndStaysOnThePage) {
  Open([&](TOpenTypeDesignerForm& f) {
    TAbstractFeatureSetLookup* chained = Show(f, lookuptype::ChainingContext);
    ASSERT_NE(chained, nullptr);
    TAbstractFeatureSetLookup* nested = Chain(f).SubstTables().Items(0)->Table;
    TAbstractFeatureSetLookup* opened = nullptr;
    // Replaces the code editor dialog. It notes the lookup the editor was opened on and answers
    // false, so nothing is compiled on this first pass.
    f.RunCodeEditor = [&](TCodeEditorForm& aForm) {
      opened = aForm.ActiveLookup();
      return false;
    };
    ASSERT_TRUE(f.tsChainedContext->acSubstCodeEditor->isEnabled());
    f.tsChainedContext->acSubstCodeEditor->trigger();
    // The editor opens on the nested lookup of the selected row, although the window's active
    // lookup is the chained one and stays so.
    EXPECT_EQ(opened, nested);
    EXPECT_EQ(f.ActiveLookup(), chained);
    EXPECT_EQ(Rows(f.tsChainedContext->lbChainSubst), QStringList{nested->DisplayName()});
    // Compiled, the lookup's output takes its place in the rule and the list.
    f.RunCodeEditor = [](TCodeEditorForm& aForm) {
      // done() runs the form's own acceptance, and the answer is then read back from its result
      // instead of being taken for granted.
      aForm.done(QDialog::Accepted);
      return aForm.result() == QDialog::Accepted;
    };
    f.tsChainedContext->acSubstCodeEditor->trigger();
    EXPECT_EQ(f.ActiveLookup(), chained);
    // From here on nested is used as an address to compare and not dereferenced, since the lookup
    // has left the set. IndexOf gives -1 for something not in the list.
    EXPECT_EQ(f.FeatureSet()->Lookups().IndexOf(nested), -1);
    ASSERT_EQ(chained->SubTables().Count(), 1);
    // The window must still point at the subtable now in the chained lookup; a pointer kept from
    // before the compile would show up here if the subtable had been replaced.
    EXPECT_EQ(f.ActiveLookupSub(), chained->SubTables().Items(0));
    TAbstractFeatureSetLookup* output = Chain(f).SubstTables().Items(0)->Table;
    ASSERT_NE(output, nullptr);
    // The rule's record must name the new lookup and the set must contain it, otherwise the rule
    // would refer to something that is no longer there.
    EXPECT_NE(output, nested);
    EXPECT_GE(f.FeatureSet()->Lookups().IndexOf(output), 0);
    EXPECT_EQ(Rows(f.tsChainedContext->lbChainSubst), QStringList{output->DisplayName()});
    EXPECT_TRUE(f.tsChainedContext->acSubstCodeEditor->isEnabled());
  });
}

TEST_F(RulePages, RuleManagerRefillsTheRulesWhateverItAnswers) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    // ActiveLookupSub is typed as a general subtable; the rules are reached through the context
    // base class, so the cast also confirms that a context lookup is active.
    auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(f.ActiveLookupSub());
    ASSERT_NE(sub, nullptr);
    bool shown = false;
    p.Hooks.RunDialog = [&](QDialog& aDialog) {
      auto* manager = qobject_cast<TRuleMgr*>(&aDialog);
      EXPECT_NE(manager, nullptr);
      shown = manager != nullptr;
      // The manager edits the subtable in place; a cancel keeps its edits.
      sub->Rules().Add(new TContextRule(f.FeatureSet()));
      // False is what a cancelled dialog answers. The rule has been added all the same, so a page
      // that refilled itself only on acceptance would still say 1 rules.
      return false;
    };
    // The manager opens from a button and not from an action, so it is clicked. The hook runs
    // within the click, which means shown is set once this returns.
    QTest::mouseClick(p.spbManageChainRules, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(p.lblRules->text(), QStringLiteral("2 rules"));
    EXPECT_EQ(p.cbChainRules->count(), 2);
    // The added rule does not take the selection; the rule chosen before stays current.
    EXPECT_EQ(p.cbChainRules->currentIndex(), 0);
  });
}

TEST_F(RulePages, ListsFilledInsideAnUpdateNeverWriteBack) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    // A second input class makes the check meaningful: it is selected at index 1, so moving the
    // list to row 0 below differs from the editor's state.
    Refresh(f, [&] { Chain(f).AddInput(Single(f, "c")); });
    ASSERT_EQ(Chain(f).SelectedInput(), 1);
    // Controls moved while the window is updating (no signal is blocked).
    f.BeginUpdate();
    // Each control is moved to a value the editor does not hold: input row 0 against 1, no table
    // against 0, sequence 3 against 0, no rule against 0. A handler that ignored the running
    // update would therefore change one of the four values read next.
    SelectRow(p.lbChainInput, 0);
    p.lbChainSubst->setCurrentRow(-1);
    p.seSequenceIndex->setValue(3);
    p.cbChainRules->setCurrentIndex(-1);
    EXPECT_EQ(Chain(f).SelectedInput(), 1);
    EXPECT_EQ(Chain(f).SelectedSubstTable(), 0);
    EXPECT_EQ(Chain(f).SubstTables().Items(0)->Sequence, 0);
    EXPECT_EQ(Chain(f).SelectedRuleIndex(), 0);
    // Asks for the lists to be filled again, so that the refresh at the end of the update
    // overwrites what was moved by hand.
    Chain(f).ForceRebuildListBoxes();
    f.EndUpdate(true);
    // The refresh shows the editor's state again.
    EXPECT_EQ(SelectedRow(p.lbChainInput), 1);
    EXPECT_EQ(p.cbChainRules->currentIndex(), 0);
    EXPECT_EQ(p.seSequenceIndex->value(), 0);
    // A user's choice does write.
    SelectRow(p.lbChainInput, 0);
    // The counterpart of the checks above: outside an update the same kind of move reaches the
    // editor.
    EXPECT_EQ(Chain(f).SelectedInput(), 0);
  });
}

// Which lookups the nested-lookup choice leaves out, on a set of one lookup
// per kind (the dialog itself never lists chained context positioning).
TEST(RulePageTables, ExclusionsFollowTheActiveLookupsTable) {
  // A feature set without a designer window, which lets the exclusion functions be tested on
  // exactly the lookups listed here.
  designertest::TSetDocument d;
  // The lookups are created in this order, and the expected results further down are written in
  // the same order.
  const int kinds[] = {lookuptype::SingleAdjustment, lookuptype::PairAdjustment, lookuptype::ChainedContextPositioning,
                       lookuptype::SingleSubstitution, lookuptype::Ligature, lookuptype::ChainingContext,
                       lookuptype::ReverseChainingContext};
  std::map<int, TAbstractFeatureSetLookup*> byKind;
  // Builds names such as L11. The temporary byte array lives until the end of the full expression,
  // so the pointer given to Lookup holds for the duration of that call.
  for (int kind : kinds) byKind[kind] = d.Lookup(kind, QByteArray::number(kind).prepend("L").constData());
  // Builds the dialog without running it. The exclusions must be made before Initialize, which
  // fills the list from what is left. Types are returned rather than list items because the form
  // is gone when the lambda returns.
  const auto offered = [&](auto aExclude) {
    TSelectLookupTableForm form(nullptr, &d.Set());
    aExclude(form);
    form.Initialize();
    std::vector<int> result;
    for (int i = 0; i < form.lbLookupTables->count(); ++i)
      result.push_back(static_cast<TAbstractFeatureSetLookup*>(
                           form.lbLookupTables->item(i)->data(Qt::UserRole).value<void*>())
                           ->GetInternalLookupType());
    return result;
  };
  // For a chained context substitution the three positioning kinds and the lookup itself drop out
  // of the seven, leaving 11, 14 and 17. For chained positioning the four substitution kinds and
  // the lookup itself go, leaving 1 and 2.
  const struct {
    int Active;
    std::vector<int> Offered;
  } cases[] = {
      {lookuptype::ChainingContext, {11, 14, 17}},
      {lookuptype::ChainedContextPositioning, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Active);
    EXPECT_EQ(offered([&](TSelectLookupTableForm& aForm) { ExcludeForContextTables(aForm, byKind[c.Active]); }),
              c.Offered);
  }
  // A reverse rule: single substitutions only, less those it has.
  TAbstractFeatureSetLookup* second = d.Lookup(lookuptype::SingleSubstitution, "L11b");
  // Starts empty, so at first both single substitutions are offered, the one from the loop and
  // L11b.
  TContextSubstTableList inRule(&d.Set(), true);
  EXPECT_EQ(offered([&](TSelectLookupTableForm& aForm) { ExcludeForReverseTables(aForm, inRule); }),
            (std::vector<int>{11, 11}));
  // With L11b in the rule one single substitution is left, since a table already used is not
  // offered twice.
  inRule.Add(second, 0);
  EXPECT_EQ(offered([&](TSelectLookupTableForm& aForm) { ExcludeForReverseTables(aForm, inRule); }),
            (std::vector<int>{11}));
}

// ---- reverse chaining

TEST_F(RulePages, ReversePageListsTheRuleAndOffersOnlyUnusedSingleSubstitutions) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::ReverseChainingContext), nullptr);
    ASSERT_EQ(f.pcEditor->currentIndex(), depRevChainContext);
    TRevChainContextPage& p = *f.tsRevChainContext;
    auto& editor = EditorOf<TActiveGSUBReverseData>(f);
    // The rule o' [a c e] has nothing before its input, and the three glyphs after it form one
    // class and so one row.
    EXPECT_EQ(p.lbRevChainedBackTrack->Count(), 0);
    ASSERT_EQ(p.lbRevChainedLookahead->Count(), 1);
    QStringList used = Rows(p.lbRevChainSubst);
    ASSERT_EQ(used.size(), 1);
    // Remembered so that it can be left out of the expected count and checked to be absent from
    // the dialog.
    TAbstractFeatureSetLookup* inRule = editor.SubstTables().Items(0)->Table;

    QList<TAbstractFeatureSetLookup*> offered;
    p.Hooks.RunDialog = [&](QDialog& aDialog) {
      auto* form = qobject_cast<TSelectLookupTableForm*>(&aDialog);
      // Testing form inside the loop condition covers a dialog of another type: offered then stays
      // empty, and the assertion after the count stops the test.
      for (int i = 0; form && i < form->lbLookupTables->count(); ++i)
        offered << static_cast<TAbstractFeatureSetLookup*>(
            form->lbLookupTables->item(i)->data(Qt::UserRole).value<void*>());
      // Picks the first lookup on offer, which is why the appended record is compared with
      // offered.first() below.
      if (form && form->lbLookupTables->count() > 0) form->lbLookupTables->item(0)->setSelected(true);
      return true;
    };
    p.acRevSubstAdd->trigger();
    int singles = 0;
    for (TAbstractFeatureSetLookup* lookup : f.FeatureSet()->Lookups().List())
      if (lookup->GetInternalLookupType() == lookuptype::SingleSubstitution && lookup != inRule) ++singles;
    EXPECT_EQ(offered.size(), singles);
    // Needed before first() is used, which requires a list that is not empty.
    ASSERT_FALSE(offered.isEmpty());
    for (TAbstractFeatureSetLookup* lookup : offered) {
      EXPECT_EQ(lookup->GetInternalLookupType(), lookuptype::SingleSubstitution);
      EXPECT_NE(lookup, inRule);
    }
    ASSERT_EQ(editor.SubstTables().Count(), 2);
    // As on the chained page, the lookup goes to the end and its row becomes current, so it can
    // move up but not down.
    EXPECT_EQ(editor.SubstTables().Items(1)->Table, offered.first());
    EXPECT_EQ(p.lbRevChainSubst->currentRow(), 1);
    EXPECT_TRUE(p.acRevSubstMoveUp->isEnabled());
    EXPECT_FALSE(p.acRevSubstMoveDown->isEnabled());

    // Backtrack adds go next to the input, without class 0.
    p.Hooks.PickClass = [&](TGlyphClass*& aClass, bool aAllowClass0) {
      EXPECT_FALSE(aAllowClass0);
      aClass = Single(f, "f");
      return true;
    };
    p.Back.Add->trigger();
    // A second class, i, is added after f to tell the two ends of the list apart; with one class
    // either order would look the same.
    p.Hooks.PickClass = [&](TGlyphClass*& aClass, bool) {
      aClass = Single(f, "i");
      return true;
    };
    p.Back.Add->trigger();
    // Each add goes to stored index 0: after f and then i the store is [i, f], shown reversed as
    // f, i, with i selected on row 1.
    EXPECT_EQ(Rows(p.lbRevChainedBackTrack), (QStringList{"f", "i"}));
    EXPECT_EQ(SelectedRow(p.lbRevChainedBackTrack), 1);
    EXPECT_EQ(editor.BackTrack().Items(0), Single(f, "i"));
  });
}

// Go to and Open in Code Editor follow the table row: off without one (they
// would do nothing), and the code editor also off for a nested lookup it
// cannot take alone (no subtable, or a reverse chaining lookup, which does
// not compile without its set).
TEST_F(RulePages, TheTableRowCommandsOfBothRulePagesNeedARowTheCodeEditorCanOpen) {
  Open([&](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    TAbstractFeatureSetLookup* reverse = LookupOfKind(set, lookuptype::ReverseChainingContext);
    TAbstractFeatureSetLookup* chained = LookupOfKind(set, lookuptype::ChainingContext);
    ASSERT_TRUE(reverse && chained);
    // Created without any subtable, which is the state wanted here. LookupOfKind passes such
    // lookups over, so it cannot be taken for the fixture's own single substitution.
    TAbstractFeatureSetLookup* empty = set.AddLookup(lookuptype::SingleSubstitution);
    ASSERT_EQ(empty->SubTables().Count(), 0);

    // The reverse page: its single substitution, then one without a subtable.
    f.LookupChanged(nullptr, reverse);
    ASSERT_EQ(f.pcEditor->currentIndex(), depRevChainContext);
    TRevChainContextPage& r = *f.tsRevChainContext;
    auto& editor = EditorOf<TActiveGSUBReverseData>(f);
    TAbstractFeatureSetLookup* nested = editor.SubstTables().Items(0)->Table;
    // Brings the rule to two tables, so that each of the two moves can be seen both on and off.
    Refresh(f, [&] { editor.AddSubstTable(empty); });
    ASSERT_EQ(Rows(r.lbRevChainSubst), (QStringList{nested->DisplayName(), empty->DisplayName()}));
    // The expected state of each command per row. With two rows, the first can move down only and
    // the second up only; row -1 stands for no selection and turns all five off. The lookup
    // without a subtable can be gone to but not opened in the code editor.
    const struct {
      const char* Case;
      int Row;
      bool GoTo, CodeEditor, Delete, MoveUp, MoveDown;
    } rows[] = {
        {"the single substitution", 0, true, true, true, false, true},
        {"a lookup without a subtable", 1, true, false, true, true, false},
        {"no row", -1, false, false, false, false, false},
    };
    for (const auto& c : rows) {
      SCOPED_TRACE(c.Case);
      r.lbRevChainSubst->setCurrentRow(c.Row);
      // Confirms that the editor has taken the row before the commands are looked at, because
      // their enabling follows the editor's selection.
      ASSERT_EQ(editor.SelectedSubstTable(), c.Row);
      EXPECT_EQ(r.acRevSubstSelect->isEnabled(), c.GoTo);
      EXPECT_EQ(r.acRevCodeEditor->isEnabled(), c.CodeEditor);
      EXPECT_EQ(r.acRevSubstDelete->isEnabled(), c.Delete);
      EXPECT_EQ(r.acRevSubstMoveUp->isEnabled(), c.MoveUp);
      EXPECT_EQ(r.acRevSubstMoveDown->isEnabled(), c.MoveDown);
      // Add and the sequence lists' Add never depend on a row.
      EXPECT_TRUE(r.acRevSubstAdd->isEnabled());
      EXPECT_TRUE(r.Back.Add->isEnabled());
      EXPECT_TRUE(r.Ahead.Add->isEnabled());
    }
    // With the row: the code editor opens on its lookup and the page stays.
    r.lbRevChainSubst->setCurrentRow(0);
    TAbstractFeatureSetLookup* opened = nullptr;
    f.RunCodeEditor = [&](TCodeEditorForm& aForm) {
      opened = aForm.ActiveLookup();
      return false;
    };
    r.acRevCodeEditor->trigger();
    // The window goes on showing the reverse lookup while the code editor works on the nested one,
    // so opening it does not move the user to another page.
    EXPECT_EQ(opened, nested);
    EXPECT_EQ(f.ActiveLookup(), reverse);
    // Go to shows it.
    r.acRevSubstSelect->trigger();
    EXPECT_EQ(f.ActiveLookup(), nested);
    EXPECT_EQ(f.pcEditor->currentIndex(), depSimple);

    // The chained page: a nested reverse chaining lookup is gone to, not opened alone.
    f.LookupChanged(nullptr, chained);
    ASSERT_EQ(f.pcEditor->currentIndex(), depChainedContext);
    TChainedContextPage& p = *f.tsChainedContext;
    // Puts a reverse chaining lookup behind the single substitution in the chained rule. It has a
    // subtable, so what turns the code editor off for it is its kind.
    Refresh(f, [&] { Chain(f).AddSubstTable(reverse); });
    ASSERT_EQ(p.lbChainSubst->count(), 2);
    // The code editor column is the one that differs between the two lookups, while Go to needs no
    // more than a row.
    const struct {
      const char* Case;
      int Row;
      bool GoTo, CodeEditor;
    } chainRows[] = {
        {"the single substitution", 0, true, true},
        {"the reverse chaining lookup", 1, true, false},
        {"no row", -1, false, false},
    };
    for (const auto& c : chainRows) {
      SCOPED_TRACE(c.Case);
      p.lbChainSubst->setCurrentRow(c.Row);
      ASSERT_EQ(Chain(f).SelectedSubstTable(), c.Row);
      EXPECT_EQ(p.acSubstSelect->isEnabled(), c.GoTo);
      EXPECT_EQ(p.acSubstCodeEditor->isEnabled(), c.CodeEditor);
    }
    // Go to is checked on the row whose code editor command is off, to show that the two do not
    // hang together.
    p.lbChainSubst->setCurrentRow(1);
    p.acSubstSelect->trigger();
    EXPECT_EQ(f.ActiveLookup(), reverse);
    EXPECT_EQ(f.pcEditor->currentIndex(), depRevChainContext);
  });
}

// ---- the list menu

TEST_F(RulePages, SubstitutionTablesMenuOffersTheTableCommands) {
  Open([&](TOpenTypeDesignerForm& f) {
    // Shown first: showing selects the first lookup.
    f.show();
    QApplication::processEvents();
    ASSERT_NE(Show(f, lookuptype::ChainingContext), nullptr);
    ASSERT_NE(f.ListMenu(), nullptr);
    TChainedContextPage& p = *f.tsChainedContext;
    TDesignerListMenu& menu = *f.ListMenu();
    // A right click below the last row leaves none selected.
    QListWidget* tables = p.lbChainSubst;
    // visualItemRect is given in viewport coordinates, and so the mouse events go to the viewport
    // as well. The list has one row, so 20 pixels below its bottom edge there is no item.
    const QPoint below(10, tables->visualItemRect(tables->item(0)).bottom() + 20);
    QTest::mousePress(tables->viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(Chain(f).SelectedSubstTable(), -1);
    // Binding gives the shared menu entries the actions of the control the menu is opened on, here
    // those of the table list.
    menu.Bind(tables);
    // Each menu entry with the page action it must stand for. Comparing the action objects
    // themselves also covers the case of two actions with the same text.
    const std::pair<QAction*, QAction*> bound[] = {
        {menu.miSelectItem, p.acSubstSelect}, {menu.miCodeEditor, p.acSubstCodeEditor},
        {menu.miAddItem, p.acSubstAdd},       {menu.miDeleteItem, p.acSubstDelete},
        {menu.miMoveItemUp, p.acSubstMoveUp}, {menu.miMoveItemDown, p.acSubstMoveDown}};
    for (const auto& [entry, action] : bound) {
      EXPECT_EQ(menu.BoundAction(entry), action) << action->objectName().toStdString();
      EXPECT_TRUE(entry->isVisible());
    }
    EXPECT_EQ(menu.miSelectItem->text(), QStringLiteral("Go to"));
    EXPECT_EQ(menu.miCodeEditor->text(), QStringLiteral("Open in Code Editor"));
    // The entry takes its enabled state from the action, which the click below the rows has just
    // turned off; Add needs a rule and not a row, so it stays on.
    EXPECT_FALSE(menu.miSelectItem->isEnabled()) << "no table row";
    EXPECT_TRUE(menu.miAddItem->isEnabled());
    // Right-clicking the row selects it, and Go to follows.
    QTest::mousePress(tables->viewport(), Qt::RightButton, {}, tables->visualItemRect(tables->item(0)).center());
    EXPECT_EQ(Chain(f).SelectedSubstTable(), 0);
    // Bound again after the selection has changed, as for a menu opened on the new row.
    menu.Bind(tables);
    EXPECT_TRUE(menu.miSelectItem->isEnabled());
    // The backtrack list binds its class actions, the rule list nothing.
    menu.Bind(p.lbChainBack);
    // On a class list the first entry edits the class instead of going to a lookup, which is why
    // its texts were checked while the table list was bound.
    EXPECT_EQ(menu.BoundAction(menu.miSelectItem), p.Back.ClassEdit);
    EXPECT_EQ(menu.BoundAction(menu.miAddItem), p.Back.Add);
    EXPECT_FALSE(menu.miCodeEditor->isVisible());
    ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
    menu.Bind(f.tsSimple->lbSubSingle);
    // On the simple page's rule list none of the six entries may keep an action from the list
    // bound before.
    for (QAction* entry : {menu.miSelectItem, menu.miCodeEditor, menu.miAddItem, menu.miDeleteItem,
                           menu.miMoveItemUp, menu.miMoveItemDown})
      EXPECT_EQ(menu.BoundAction(entry), nullptr);
    // This test has shown the window itself, so it also closes it, through its Cancel button.
    QTest::mouseClick(f.btnCancel, Qt::LeftButton);
  });
}

// ---- simple substitution

TEST_F(RulePages, LigatureInputTakesTypedNamesAndRefusesAClassAsOutput) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
    ASSERT_EQ(f.pcEditor->currentIndex(), depSimple);
    TSimpleSubstPage& p = *f.tsSimple;
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(p.edSubInput->isEnabled());
    // Ligatures list every input, add to the input and replace the output.
    EXPECT_EQ(p.edSubInput->text().count(QLatin1Char(' ')), item->Input().Count() - 1);
    EXPECT_TRUE(p.acSubSingleInputAdd->isEnabled());
    EXPECT_FALSE(p.acSubSingleInputReplace->isEnabled());
    EXPECT_TRUE(p.acSubSingleOutputReplace->isEnabled());
    EXPECT_FALSE(p.acSubSingleOutputAdd->isEnabled());
    // isVisibleTo asks whether the control would show if the page did. The window is not shown in
    // this test, so isVisible would be false for every control.
    EXPECT_FALSE(p.cbSubSingleOutput->isVisibleTo(&p));

    p.edSubInput->setText(QStringLiteral("f i"));
    // Setting the text does not commit it. This is the handler for leaving the box, called
    // directly because no focus change takes place here.
    p.edSubInputExit();
    // Asked for again after the commit instead of relying on the pointer from before it.
    item = Simple(f).SelectedItem();
    ASSERT_EQ(item->Input().Count(), 2);
    EXPECT_EQ(item->Input().Items(0), Single(f, "f"));
    EXPECT_EQ(item->Input().Items(1), Single(f, "i"));
    EXPECT_EQ(p.edSubInput->text(), QStringLiteral("f i"));
    EXPECT_FALSE(p.lblSimpleHintInput->isVisibleTo(&p));
    // Both inputs stand left of the arrow, the output right of it.
    const TSimpleEditAreaLayout layout = p.EditAreaLayout(1.0);
    ASSERT_EQ(layout.InputGlyphs.size(), 2u);
    EXPECT_EQ(layout.InputGlyphs[0]->Name(), QStringLiteral("f"));
    EXPECT_EQ(layout.InputGlyphs[1]->Name(), QStringLiteral("i"));
    ASSERT_EQ(layout.InputOrigins.size(), 2u);
    ASSERT_EQ(layout.OutputOrigins.size(), 1u);
    // Left to right the x values must rise in the order first input, second input, arrow, output.
    EXPECT_FALSE(layout.ArrowLeft);
    EXPECT_LT(layout.InputOrigins[0], layout.InputOrigins[1]);
    EXPECT_LT(layout.InputOrigins[1], layout.ArrowX);
    EXPECT_LT(layout.ArrowX, layout.OutputOrigins[0]);

    // A class of several glyphs cannot be a ligature's output.
    TGlyphClass* several = nullptr;
    TGlyphClassList& classes = f.FeatureSet()->GlyphClasses();
    // Both conditions are needed: a class can be something other than a single-glyph class and
    // still hold one glyph or none. The loop ends at the first match.
    for (int32_t i = 0; i < classes.Count() && !several; ++i)
      if (!classes.Items(i)->IsSingleClass() && classes.Items(i)->GlyphCount() > 1) several = classes.Items(i);
    ASSERT_NE(several, nullptr);
    const QString outputBefore = p.edSubOutput->text();
    // Kept so that the check after the refused entry can tell an untouched output from one
    // replaced by another class.
    TGlyphClass* outputClass = item->Output().Items(0);
    p.edSubOutput->setText(several->DisplayName());
    p.edSubOutputExit();
    EXPECT_EQ(item->Output().Count(), 1);
    EXPECT_EQ(item->Output().Items(0), outputClass);
    EXPECT_TRUE(p.lblSimpleHintOutput->isVisibleTo(&p));
    EXPECT_EQ(p.lblSimpleHintOutput->text(),
              QStringLiteral("The output is not valid for this lookup. Click the Help button for more information."));
    EXPECT_EQ(p.edSubOutput->text(), several->DisplayName()) << "the text stays for correction";
    (void)outputBefore;
  });
}

TEST_F(RulePages, UnknownNamesTurnTheLabelRedUntilAValidEntry) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::SingleSubstitution), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    TGlyphClass* input = item->Input().Items(0);
    // The usual colour is read from the label rather than written down, as it depends on the
    // palette in use.
    const QColor normal = p.lblSubInput2->palette().color(QPalette::WindowText);
    // One good name and one unknown one: the entry is refused as a whole, and f is not taken over
    // on its own.
    p.edSubInput->setText(QStringLiteral("f nosuchglyph"));
    p.edSubInputExit();
    EXPECT_EQ(p.lblSubInput2->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(p.lblSimpleHintInput->text(), QStringLiteral("Incorrect glyph names and/or glyph classes"));
    EXPECT_TRUE(p.lblSimpleHintInput->isVisibleTo(&p));
    EXPECT_EQ(item->Input().Items(0), input);
    // Inside an update the box is not read at all.
    p.edSubInput->setText(QStringLiteral("l"));
    // The entry l is valid and is accepted further down, so the input staying as it was can only
    // be due to the running update.
    f.BeginUpdate();
    p.edSubInputExit();
    f.EndUpdate(false);
    EXPECT_EQ(item->Input().Items(0), input);
    // Leaving the box with a valid name takes it and clears the warning.
    p.edSubInput->setFocus();
    // The box is given focus before its text is set, so that moving on to the output box counts as
    // leaving it.
    p.edSubInput->setText(QStringLiteral("l"));
    p.edSubOutput->setFocus();
    // A window that is not shown and active may not pass focus on. In that case the leave handler
    // is called by hand, so the check does not depend on the platform.
    if (QApplication::focusWidget() != p.edSubOutput) p.edSubInputExit();
    item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Input().Items(0), Single(f, "l"));
    EXPECT_EQ(p.lblSubInput2->palette().color(QPalette::WindowText), normal);
    EXPECT_FALSE(p.lblSimpleHintInput->isVisibleTo(&p));
  });
}

TEST_F(RulePages, EmptyingAMultipleOutputDeletesItWithAWarning) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::MultipleSubstitution), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    // eacute -> e acutecomb: every output shown, added to, no output list.
    EXPECT_EQ(p.edSubOutput->text(), QStringLiteral("e acutecomb"));
    EXPECT_TRUE(p.acSubSingleOutputAdd->isEnabled());
    EXPECT_FALSE(p.acSubSingleOutputReplace->isEnabled());
    EXPECT_FALSE(p.cbSubSingleOutput->isVisibleTo(&p));
    EXPECT_EQ(p.cbSubSingleOutput->count(), 0);
    p.edSubOutput->clear();
    p.edSubOutputExit();
    // The empty output is accepted and the rule stays in place; the hint is a warning and not a
    // refusal.
    EXPECT_EQ(item->Output().Count(), 0);
    // With no output there is also no glyph for the page to show on the output side.
    EXPECT_EQ(Simple(f).GlyphOutput(), nullptr);
    EXPECT_TRUE(p.lblSimpleHintOutput->isVisibleTo(&p));
    EXPECT_EQ(p.lblSimpleHintOutput->text(), QStringLiteral("Avoid using multiple substitution for deletion."));
    // A multiple substitution's input is one glyph.
    TGlyphClass* several = nullptr;
    TGlyphClassList& classes = f.FeatureSet()->GlyphClasses();
    for (int32_t i = 0; i < classes.Count() && !several; ++i)
      if (!classes.Items(i)->IsSingleClass() && classes.Items(i)->GlyphCount() > 1) several = classes.Items(i);
    ASSERT_NE(several, nullptr);
    TGlyphClass* input = item->Input().Items(0);
    p.edSubInput->setText(several->DisplayName());
    p.edSubInputExit();
    // A refused class leaves the stored input object as it was, so the same pointer is expected.
    EXPECT_EQ(item->Input().Items(0), input);
    EXPECT_EQ(p.lblSimpleHintInput->text(),
              QStringLiteral("The input is not valid for this lookup. Click the Help button for more information."));
  });
}

TEST_F(RulePages, AlternateChoicesListFourNamesAndKeepTheThird) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::Alternate), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(p.cbSubSingleOutput->isVisibleTo(&p));
    ASSERT_EQ(p.cbSubSingleOutput->count(), 4);
    // Taken before the choice is made, to show that refilling the box changes neither the names
    // nor their order.
    const QStringList names = Rows(p.cbSubSingleOutput);
    EXPECT_EQ(p.cbSubSingleOutput->currentIndex(), 0);
    p.cbSubSingleOutput->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal the
    // page listens to is sent by hand.
    emit p.cbSubSingleOutput->activated(2);
    ASSERT_NE(Simple(f).GlyphOutput(), nullptr);
    EXPECT_EQ(Simple(f).GlyphOutput()->Name(), names[2]);
    // Refilled, the box still shows the third.
    Refresh(f, [&] { Simple(f).ForceRebuildSelectedItem(); });
    // The rebuild fills the box anew; the chosen alternate has to be restored from the editor, or
    // the index would fall back to the first.
    EXPECT_EQ(Rows(p.cbSubSingleOutput), names);
    EXPECT_EQ(p.cbSubSingleOutput->currentIndex(), 2);
    // The edit area draws the shown alternate.
    const TSimpleEditAreaLayout layout = p.EditAreaLayout(1.0);
    // Only the chosen alternate is laid out, although the rule holds four.
    ASSERT_EQ(layout.OutputGlyphs.size(), 1u);
    EXPECT_EQ(layout.OutputGlyphs[0]->Name(), names[2]);
  });
}

TEST_F(RulePages, SingleOutputChoicesPairEveryInputWithItsOutput) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::SingleSubstitution), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    ASSERT_GE(p.cbSubSingleOutput->count(), 1);
    // Each choice is one pair built from the primary glyphs of the two classes, written as input,
    // arrow and output.
    const TGlyphContainer* in = ClassPrimaryGlyph(item->Input().Items(0));
    const TGlyphContainer* out = ClassPrimaryGlyph(item->Output().Items(0));
    EXPECT_EQ(p.cbSubSingleOutput->itemText(0), in->Name() + QStringLiteral(" -> ") + out->Name());
    EXPECT_EQ(p.cbSubSingleOutput->currentIndex(), 0);
    EXPECT_TRUE(p.acSubSingleInputReplace->isEnabled());
    EXPECT_FALSE(p.acSubSingleInputAdd->isEnabled());

    // Replace on the output leaves the one chosen class.
    Refresh(f, [&] {
      item->Output().Add(Single(f, "i"));
      // The class was added directly to the item, so the editor is told that the output has
      // changed.
      Simple(f).OutputChanged();
    });
    ASSERT_EQ(item->Output().Count(), 2);
    TGlyphClass* preselected = nullptr;
    p.RunDialog = [&](QDialog& aDialog) {
      // A dialog of another type is answered with false, so the replacement fails and the counts
      // below show it.
      auto* form = qobject_cast<TKerningNewSingleForm*>(&aDialog);
      if (!form) return false;
      // Read before the column is touched, because the steps that follow change the selection.
      preselected = ClassOfItem(form->GetSelected(), f.FeatureSet(), false);
      // An old filter text or another kind could keep the glyph out of the rows, and RowOfGlyph
      // would then return -1.
      form->Column().Filter->clear();
        form->Column().Kind->setCurrentIndex(2);  // glyphs
      form->Column().SetCurrentRow(RowOfGlyph(form->Column(), QStringLiteral("l")));
      return true;
    };
    p.acSubSingleOutputReplace->trigger();
    // Two output classes have become one: the chosen class takes the place of the whole list, not
    // just of its last entry.
    item = Simple(f).SelectedItem();
    ASSERT_EQ(item->Output().Count(), 1);
    EXPECT_EQ(item->Output().Items(0), Single(f, "l"));
    EXPECT_EQ(preselected, Single(f, "i")) << "the last output class is offered";
    // Replace on an input of three classes leaves the one chosen.
    Refresh(f, [&] {
      item->Input().Add(Single(f, "f"));
      item->Input().Add(Single(f, "o"));
      Simple(f).InputChanged();
    });
    ASSERT_EQ(item->Input().Count(), 3);
    // The hook set above serves again and picks l once more; preselected now gets the last input
    // class, which is o.
    p.acSubSingleInputReplace->trigger();
    item = Simple(f).SelectedItem();
    ASSERT_EQ(item->Input().Count(), 1);
    EXPECT_EQ(item->Input().Items(0), Single(f, "l"));
    EXPECT_EQ(preselected, Single(f, "o"));
    EXPECT_EQ(p.edSubInput->text(), QStringLiteral("l"));
  });
}

TEST_F(RulePages, AddingARuleFromTwoGlyphsMakesOneInputAndOneOutput) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::SingleSubstitution), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(f.ActiveLookupSub());
    ASSERT_NE(sub, nullptr);
    const int32_t rules = sub->Items().Count();
    // Asked for before the classes are counted: should the class for l have to be made, that
    // happens here and is not put down to the new rule.
    TGlyphClass* existing = Single(f, "l");
    const int32_t classes = f.FeatureSet()->GlyphClasses().Count();
    p.RunDialog = [&](QDialog& aDialog) {
      auto* form = qobject_cast<TKerningNewPairForm*>(&aDialog);
      if (!form) return false;
      // Both columns are freed of their filter and set to glyphs, since each keeps its own
      // settings.
      for (TPickerColumn* column : {&form->Left(), &form->Right()}) {
        column->Filter->clear();
        column->Kind->setCurrentIndex(2);  // glyphs
      }
      form->Left().SetCurrentRow(RowOfGlyph(form->Left(), QStringLiteral("l")));
      form->Right().SetCurrentRow(RowOfGlyph(form->Right(), QStringLiteral("i")));
      return true;
    };
    p.acSubSingleAdd->trigger();
    ASSERT_EQ(sub->Items().Count(), rules + 1);
    TGSUBSimpleItem* item = Simple(f).SelectedItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->Input().Count(), 1);
    ASSERT_EQ(item->Output().Count(), 1);
    EXPECT_EQ(item->Input().Items(0), existing) << "the glyph's class is reused";
    EXPECT_EQ(item->Output().Items(0)->DisplayName(), QStringLiteral("i"));
    EXPECT_TRUE(item->Output().Items(0)->IsSingleClass());
    // At most the class for i may be new, and it may exist already, hence no exact number. Two
    // more classes would mean that l had been made a second time.
    EXPECT_LE(f.FeatureSet()->GlyphClasses().Count(), classes + 1);
    EXPECT_EQ(p.lbSubSingle->Count(), rules + 1);
    // The new rule must be the selected row; its position is asked from the subtable and not
    // assumed to be the last.
    EXPECT_EQ(SelectedRow(p.lbSubSingle), sub->Items().IndexOf(item));
    EXPECT_EQ(p.edSubInput->text(), QStringLiteral("l"));
    EXPECT_EQ(p.edSubOutput->text(), QStringLiteral("i"));
  });
}

TEST_F(RulePages, DeleteAndInsertKeysOnTheRuleList) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(f.ActiveLookupSub());
    ASSERT_NE(sub, nullptr);
    const int32_t rules = sub->Items().Count();
    // Two rules are needed so that row 1 exists for the deletion and one rule is left afterwards.
    ASSERT_GE(rules, 2);
    EXPECT_EQ(p.lbSubSingle->Count(), rules);
    EXPECT_EQ(SelectedRow(p.lbSubSingle), 0);
    SelectRow(p.lbSubSingle, 1);
    EXPECT_EQ(Simple(f).SelectedItem(), sub->Items().Items(1));
    // The key goes to the list itself, so this tests that the list passes Delete on to the page's
    // command.
    QTest::keyClick(p.lbSubSingle, Qt::Key_Delete);
    EXPECT_EQ(sub->Items().Count(), rules - 1);
    EXPECT_EQ(p.lbSubSingle->Count(), rules - 1);
    // Insert opens the new-rule picker; cancelled, nothing is added.
    bool asked = false;
    p.RunDialog = [&](QDialog& aDialog) {
      // Records whether the dialog is the one for a pair of glyphs; the false that follows cancels
      // it.
      asked = qobject_cast<TKerningNewPairForm*>(&aDialog) != nullptr;
      return false;
    };
    QTest::keyClick(p.lbSubSingle, Qt::Key_Insert);
    EXPECT_TRUE(asked);
    EXPECT_EQ(sub->Items().Count(), rules - 1);
  });
}

// Hand-worked layouts at 1000 units per em: c = 10, gap = 400, neg = -100
// unless the first output's bearing is more negative.
TEST(SimpleEditArea, LayoutAndArrowByDirection) {
  // One hand-worked layout. The origins and bands are in font units, and Tip is the arrow's point
  // number 3.
  struct TCase {
    const char* Name;
    std::vector<TSequenceGlyph> Input, Output;
    bool RightToLeft;
    std::vector<double> InputOrigins, OutputOrigins;
    double ArrowX;
    QPointF Tip;
    std::vector<double> InputBands = {};  // empty: the bands start at the origins
  };
  // The values are bearing, advance width and where the ink starts. In these two the ink starts at
  // the bearing, so origins and bands agree.
  const TSequenceGlyph in{50, 500, 50}, out{30, 600, 30};
  // The first output, or the last one right to left, sits at 0. For ltr the arrow is at -100 - 400
  // = -500 and the input at -500 - 500 = -1000; a bearing of -150 gives -550 and -1050. Right to
  // left, an output of 600 puts the arrow at 600 and the input at 600 + 400 = 1000. Two outputs of
  // 300 and 200 give origins 200 and 0, the arrow at 500 and the input at 900.
  const TCase cases[] = {
      {"ltr", {in}, {out}, false, {-1000}, {0}, -500, {-500 + 440, 240}},
      // The output's negative bearing moves everything left of it further left.
      {"ltr negative lsb", {in}, {{-150, 600, -150}}, false, {-1050}, {0}, -550, {-550 + 440, 240}},
      // Ink that does not start at the bearing shifts the origin by the difference.
      {"ltr ink offset", {{50, 500, 80}}, {out}, false, {-1030}, {0}, -500, {-60, 240}, {-970}},
      {"rtl", {in}, {out}, true, {1000}, {0}, 600, {640, 240}},
      // Right to left, each sequence is laid from its last glyph.
      {"rtl two outputs", {in}, {{10, 300, 10}, {20, 200, 20}}, true, {900}, {200, 0}, 500, {540, 240}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSimpleEditAreaLayout layout = LayoutSimpleEditArea(c.Input, c.Output, 1000, 1.0, c.RightToLeft);
    // Comparing doubles exactly is fine here, as the expected values are whole numbers that a
    // double holds exactly.
    EXPECT_EQ(layout.InputOrigins, c.InputOrigins);
    EXPECT_EQ(layout.OutputOrigins, c.OutputOrigins);
    // In the ink offset case the origin is -1000 + (50 - 80) = -1030, while the band starts at
    // -970; the two have to be kept apart.
    EXPECT_EQ(layout.InputBands, c.InputBands.empty() ? c.InputOrigins : c.InputBands);
    EXPECT_EQ(layout.OutputBands, c.OutputOrigins);
    EXPECT_EQ(layout.ArrowX, c.ArrowX);
    EXPECT_EQ(layout.ArrowLeft, c.RightToLeft);
    ASSERT_EQ(layout.Arrow.size(), 7u);
    // The outline has seven points and the tip is the middle one, so index 3 serves in both
    // directions.
    EXPECT_EQ(layout.Arrow[3], c.Tip);
    // The tip is the arrow's outermost point in its direction.
    for (const QPointF& point : layout.Arrow)
      EXPECT_TRUE(c.RightToLeft ? point.x() >= c.Tip.x() : point.x() <= c.Tip.x());
  }
  // The measures follow the screen's PPI.
  const TSimpleEditAreaLayout scaled = LayoutSimpleEditArea({in}, {out}, 1000, 1.5, false);
  // At 1.5 the fixed measures grow, 100 to 150 and 400 to 600, but the advance of 500 is in font
  // units and stays, which gives -1250.
  EXPECT_EQ(scaled.InputOrigins, std::vector<double>{-150 - 500 - 600});
  // The arrow starts at -150 - 600 = -750, its tip is 440 * 1.5 = 660 further on at -90, and its
  // height of 240 becomes 360.
  EXPECT_EQ(scaled.Arrow[3], QPointF(-150 - 600 + 660, 360));
}

TEST_F(RulePages, RightToLeftLookupDrawsTheOutputLeftOfTheInput) {
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    f.cbRightToLeft->setChecked(true);
    // Bit 0 of an OpenType lookup's flags is the right-to-left flag; the check box has to set it
    // on the active lookup before the layout can follow.
    EXPECT_EQ(Simple(f).Flags() & 1, 1);
    const TSimpleEditAreaLayout layout = p.EditAreaLayout(1.0);
    EXPECT_TRUE(layout.ArrowLeft);
    ASSERT_FALSE(layout.InputOrigins.empty());
    ASSERT_FALSE(layout.OutputOrigins.empty());
    EXPECT_LT(layout.OutputOrigins[0], layout.ArrowX);
    // All inputs stand beyond the arrow, whatever number of them the rule has.
    for (double x : layout.InputOrigins) EXPECT_GT(x, layout.ArrowX);
    // The first input stands rightmost.
    if (layout.InputOrigins.size() > 1) {
      EXPECT_GT(layout.InputOrigins[0], layout.InputOrigins[1]);
    }
  });
}

TEST_F(RulePages, TheEditAreaDrawsTheArrowAndTheGlyphsWhereTheLayoutSays) {
  Open([&](TOpenTypeDesignerForm& f) {
    f.show();
    // A fixed size gives the canvas the same room on each run, which the sampled points depend on.
    f.resize(980, 700);
    QApplication::processEvents();
    for (const bool rightToLeft : {false, true}) {
      SCOPED_TRACE(rightToLeft);
      ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
      // Set in both passes, so the left-to-right pass does not rely on the flag the lookup came
      // with.
      f.cbRightToLeft->setChecked(rightToLeft);
      QApplication::processEvents();
      TDesignerCanvas& canvas = *f.Panel14;
      EXPECT_EQ(canvas.parentWidget(), f.tsSimple->pnlSimpleVisualArea);
      EXPECT_TRUE(canvas.isVisible());
      const TSimpleEditAreaLayout layout = f.tsSimple->EditAreaLayout(1.0);
      // At a tenth of the size, with the arrow in the centre, the arrow and the first glyph on
      // either side are meant to fall inside the image; at() checks this for each point.
      canvas.SetZoomFactor(0.1);
      canvas.CenterOnPoint(layout.ArrowX, 300);
      const QImage image = canvas.Render();
      // The image is in device pixels while the canvas converts to logical ones, so a point must
      // be multiplied by this ratio before it is read.
      const double ratio = canvas.PaintBox()->devicePixelRatioF();
      const auto at = [&](double aX, double aY) {
        const QPoint pixel = (QPointF(canvas.FontToCanvasX(aX), canvas.FontToCanvasY(aY)) * ratio).toPoint();
        // Reported here because a pixel outside the image would otherwise appear as nothing more
        // than a wrong colour.
        EXPECT_TRUE(image.rect().contains(pixel)) << aX << ", " << aY;
        return image.pixelColor(pixel);
      };
      // The arrow's shaft, c = 10 at 1000 units per em.
      const double shaft = layout.ArrowX + (rightToLeft ? 26 : 22) * 10;
      EXPECT_EQ(at(shaft, 240), QColor(0, 0, 128));
      // The fixture's glyphs are filled boxes from their bearing up.
      ASSERT_FALSE(layout.OutputGlyphs.empty());
      // Half an advance past the start of the band is well inside a filled box, so the sample does
      // not touch an edge.
      EXPECT_EQ(at(layout.OutputBands[0] + layout.OutputAdvances[0] / 2, 300).rgb(), QColor(Qt::black).rgb());
      EXPECT_EQ(at(layout.InputBands[0] + layout.InputAdvances[0] / 2, 300).rgb(), QColor(Qt::black).rgb());
    }
  });
}

// ---- pictures

// ---- the live preview after the pages' edits

class RulePagesPreview : public RulePages {
 protected:
  void SetUp() override {
    TAppSettings& s = AppSettings();
    // The values are listed in the order of the fields of fSaved. They are taken before the base
    // SetUp, which may skip, because TearDown restores them in that case too.
    fSaved = {s.OpenTypeDesignerLayoutMode, s.OpenTypeDesignerPreviewSampleText, s.OpenTypeDesignerPreviewSampleFontSize,
              s.OpenTypeDesignerPreviewScript, s.OpenTypeDesignerPreviewLanguage};
    // Size, script and language are fixed so that the shaped text does not depend on settings left
    // from another run.
    s.OpenTypeDesignerPreviewSampleFontSize = 32;
    s.OpenTypeDesignerPreviewScript.clear();
    s.OpenTypeDesignerPreviewLanguage.clear();
    RulePages::SetUp();
  }
  void TearDown() override {
    // The base part is taken down first, the reverse of SetUp, and the preview settings are put
    // back after it.
    RulePages::TearDown();
    TAppSettings& s = AppSettings();
    s.OpenTypeDesignerLayoutMode = fSaved.LayoutMode;
    s.OpenTypeDesignerPreviewSampleText = fSaved.Text;
    s.OpenTypeDesignerPreviewSampleFontSize = fSaved.Size;
    s.OpenTypeDesignerPreviewScript = fSaved.Script;
    s.OpenTypeDesignerPreviewLanguage = fSaved.Language;
  }
  // Runs aBody on the window shown with aText shaped under the default
  // features; aShapings counts the runs shaped from then on.
  void OpenShaping(const QString& aText, const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    // The sample text reaches the window through the settings, so it has to be there before Open
    // creates the window.
    AppSettings().OpenTypeDesignerPreviewSampleText = aText;
    Open([&](TOpenTypeDesignerForm& f) {
      f.resize(980, 700);
      f.show();
      QApplication::processEvents();
      ASSERT_TRUE(f.ReadyToRock());
      f.cbFeatures->setCurrentIndex(pfcDefault);
      // Attached after the window is shown and the features are chosen, so the shapings done while
      // opening are not counted.
      f.OnShaped = [this](TGlyphRun&) { ++Shapings; };
      aBody(f);
      // Detached before the window is closed, so shaping during closing is not counted either.
      f.OnShaped = nullptr;
    });
  }
  // Not reset between windows opened in one test, so tests note the value before an edit and
  // compare with that.
  int Shapings = 0;

 private:
  struct {
    bool LayoutMode;
    QString Text;
    int32_t Size;
    QString Script, Language;
  } fSaved{};
};

// Each edit reaches the preview's output line at once; the lines before the
// edits are hb-shape's on the fixture under the default features.
TEST_F(RulePagesPreview, EditsOnThePagesReshapeThePreview) {
  // Each case names the text, the lookup to show, the output line before and after, and an edit
  // made through the page's own controls.
  const struct TCase {
    const char* Name;
    const char* Text;
    int Kind;
    const char* Before;
    const char* After;
    std::function<void(TOpenTypeDesignerForm&)> Edit;
  } cases[] = {
      // f f i -> f_f_i becomes f f i -> f_l, typed and left.
      {"simple output typed", "office AVATAR", lookuptype::Ligature, "/o/f_f_i/c/e/space/A/V/A/T/A/R",
       "/o/f_l/c/e/space/A/V/A/T/A/R",
       [](TOpenTypeDesignerForm& f) {
         TSimpleSubstPage& p = *f.tsSimple;
         // Makes sure that the first rule is the selected one; on another rule the edit would
         // leave f_f_i in place.
         ASSERT_EQ(p.edSubInput->text(), QStringLiteral("f f i"));
         p.edSubOutput->setText(QStringLiteral("f_l"));
         p.edSubOutputExit();
       }},
      // The ligature rule deleted: f f and then i.
      {"simple rule deleted", "office", lookuptype::Ligature, "/o/f_f_i/c/e", "/o/f_f/i/c/e",
       [](TOpenTypeDesignerForm& f) { f.tsSimple->acSubSingleDelete->trigger(); }},
      // [A V] a' c without its nested single substitution.
      {"chained table deleted", "Vac", lookuptype::ChainingContext, "/V/a.alt1/c", "/V/a/c",
       [](TOpenTypeDesignerForm& f) {
         // The row is selected explicitly, since Delete acts on the selected table.
         f.tsChainedContext->lbChainSubst->setCurrentRow(0);
         f.tsChainedContext->acSubstDelete->trigger();
       }},
      // The rule manager's changes, whatever it answers.
      {"rule manager", "Vac", lookuptype::ChainingContext, "/V/a.alt1/c", "/V/a/c",
       [](TOpenTypeDesignerForm& f) {
         TChainedContextPage& p = *f.tsChainedContext;
         auto* sub = dynamic_cast<TAbstractContextBaseLookupSub*>(f.ActiveLookupSub());
         ASSERT_NE(sub, nullptr);
         // Deletes the rule and then answers as if cancelled. With the sole rule gone the nested
         // substitution no longer applies, and a.alt1 becomes a again.
         p.Hooks.RunDialog = [sub](QDialog&) {
           sub->Rules().Delete(0);
           return false;
         };
         p.spbManageChainRules->click();
       }},
      // o' [a c e] without its substitution lookup.
      {"reverse table deleted", "oa", lookuptype::ReverseChainingContext, "/o.alt/a", "/o/a",
       [](TOpenTypeDesignerForm& f) {
         f.tsRevChainContext->lbRevChainSubst->setCurrentRow(0);
         f.tsRevChainContext->acRevSubstDelete->trigger();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case opens a designer of its own, and the window before it was cancelled, so an edit is
    // not carried over to the next case.
    OpenShaping(QString::fromLatin1(c.Text), [&](TOpenTypeDesignerForm& f) {
      ASSERT_NE(Show(f, c.Kind), nullptr);
      // Without the expected starting line, the line after the edit would prove nothing about the
      // edit.
      ASSERT_EQ(f.edPreviewOutput->text(), QString::fromLatin1(c.Before));
      const int before = Shapings;
      c.Edit(f);
      // One edit may shape more than once, so the test asks for an increase and not for a number.
      EXPECT_GT(Shapings, before);
      EXPECT_EQ(f.edPreviewOutput->text(), QString::fromLatin1(c.After));
    });
  }
}

// Picking another rule on the simple page leaves the shaped text alone; an
// edit reshapes it even when the result stays the same.
TEST_F(RulePagesPreview, ASelectionAloneDoesNotReshape) {
  OpenShaping(QStringLiteral("office"), [&](TOpenTypeDesignerForm& f) {
    ASSERT_NE(Show(f, lookuptype::Ligature), nullptr);
    TSimpleSubstPage& p = *f.tsSimple;
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e"));
    const int before = Shapings;
    SelectRow(p.lbSubSingle, 1);
    // Shows that the selection really moved to the second rule; otherwise an unchanged count would
    // be no evidence.
    ASSERT_EQ(p.edSubInput->text(), QStringLiteral("f f"));
    EXPECT_EQ(Shapings, before);
    // f f -> f_f becomes f f -> f_i: "office" still takes f f i first.
    p.edSubOutput->setText(QStringLiteral("f_i"));
    p.edSubOutputExit();
    // The output line is the same before and after this edit, so the count is the sole sign that
    // the text was shaped again.
    EXPECT_GT(Shapings, before);
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e"));
  });
}

TEST_F(RulePages, Screenshots) {
  // The same test runs at both scales: without the variable the pictures are named with 1,
  // otherwise with the factor, as in designer-chained-1.5.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const qreal ratio = scale.isEmpty() ? 1.0 : scale.toDouble();
  Open([&](TOpenTypeDesignerForm& f) {
    f.show();
    f.resize(980, 700);
    QApplication::processEvents();
    const struct {
      int Kind;
      int Page;
      const char* Shot;
    } pages[] = {{lookuptype::ChainingContext, depChainedContext, "designer-chained-"},
                 {lookuptype::ReverseChainingContext, depRevChainContext, "designer-reverse-"},
                 {lookuptype::Ligature, depSimple, "designer-simple-"}};
    for (const auto& page : pages) {
      SCOPED_TRACE(page.Shot);
      ASSERT_NE(Show(f, page.Kind), nullptr);
      EXPECT_EQ(f.pcEditor->currentIndex(), page.Page);
      QApplication::processEvents();
      const QString shot = qmtest::SaveScreenshot(&f, QString::fromLatin1(page.Shot) + name);
      ASSERT_FALSE(shot.isEmpty());
      const QImage image(shot);
      // A page that was not painted would have very few colours, so this catches an empty picture
      // without comparing it to a stored one.
      EXPECT_GT(qmtest::DistinctColors(image), 4);
      // At 1.5 the window's 980 logical pixels become 1470 in the picture; the tolerance of 2
      // leaves room for rounding.
      EXPECT_NEAR(image.width(), 980 * ratio, 2);
    }
  });
}

TEST_F(RulePages, ScreenshotsAtOneAndAHalf) {
  // Qt reads this variable when the application starts, so the scale cannot be changed within this
  // process. The skip also keeps a run that is already scaled from starting a further one.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("RulePages.Screenshots")));
}

}  // namespace
