/*
 * Shows two designer pages, one for chained context rules and one for reverse chaining, and turns
 * what the user does on them into calls on an editor object. The glyph class lists store no
 * classes: each holds a row count, and its painter asks the editor for a row's class when it
 * draws. User changes travel from signal to handler to Edit, which runs them in the form's
 * InUpdate; the refresh comes back through UpdateViewChain or UpdateViewReverse, which refill the
 * lists when the editor asks and then set the actions. Refilling raises the same signals as a
 * click, so the selection handlers leave early while Quiet is true. Helpers shared by both pages
 * build lists and actions, choose which lookups may be nested and open a nested lookup elsewhere.
 */
#include "designer/designercontextpages.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "designer/activecontext.h"
#include "designer/anchormanagerfrm.h"
#include "designer/codeeditorfrm.h"
#include "designer/designerlistmenu.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/glyphpainters.h"
#include "designer/kerningnewfrms.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.lookuptypes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Pixel height of a class row. With 4 added for the frame it is also the minimum height of the
// class lists and of the chained page's table list.
constexpr int kClassRowHeight = 40;

// Kinds 11 to 17 count as substitution and 1 to 8 as positioning. Kind 0, which callers use for no
// lookup, is in neither range, so code that tests both must have a third outcome, as the "Tables"
// caption does.
bool IsGSUBKind(int aKind) { return aKind >= 11 && aKind <= 17; }
bool IsGPOSKind(int aKind) { return aKind >= 1 && aKind <= 8; }

// The action is a child of aOwner and is also added to its action list, so a command made without
// a tool bar still belongs to the page. aName becomes the object name, by which the action can be
// found.
QAction* MakeAction(QWidget* aOwner, QToolBar* aBar, const char* aName, const char* aCaption) {
  auto* action = new QAction(QString::fromUtf8(aCaption), aOwner);
  action->setObjectName(QString::fromLatin1(aName));
  if (aBar) aBar->addAction(action);
  aOwner->addAction(action);
  return action;
}

// A titled column: the label above the list and its tool bar beside it (a
// bar above would not fit four commands in a third of the page).
QToolBar* AddColumn(QGridLayout* aGrid, int aColumn, QWidget* aParent, const QString& aTitle, QWidget* aList) {
  // The title takes grid row 0, the list with its bar row 1. The returned bar is still empty; the
  // caller fills it with actions. Equal column stretch gives the columns equal shares of spare
  // width.
  auto* title = new QLabel(aTitle, aParent);
  auto* bar = new QToolBar(aParent);
  bar->setOrientation(Qt::Vertical);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addWidget(aList, 1);
  row->addWidget(bar, 0, Qt::AlignTop);
  aGrid->addWidget(title, 0, aColumn);
  aGrid->addLayout(row, 1, aColumn);
  aGrid->setColumnStretch(aColumn, 1);
  return bar;
}

// Creates the list and its painter and ties both to aRowClass, which maps a shown row to a class
// at each paint. A change of rule therefore needs no copying of classes, just a new row count and
// a repaint. aList.List is unset until this has run.
void MakeClassList(TContextClassList& aList, QWidget* aParent, const char* aName, TFontContainer* aFont,
                   const std::function<TGlyphClass*(int)>& aRowClass) {
  aList.List = new TGlyphPainterListView(aParent);
  aList.List->setObjectName(QString::fromLatin1(aName));
  aList.List->SetRowHeight(kClassRowHeight);
  // One row and the frame: the page must leave the preview pane its room.
  aList.List->setMinimumHeight(kClassRowHeight + 4);
  aList.Painter =
      std::make_unique<TListBoxGlyphPainterSingleGroup>(aList.List, aFont, aFont->FontMasters().DefaultMaster());
  // The function is captured by value because it outlives this call. A nil class makes the
  // callback answer false, which is how a row without a class is reported.
  aList.Painter->OnGetSingleGroup = [aRowClass](int aIndex, TGlyphClass*& aClass) {
    aClass = aRowClass(aIndex);
    return aClass != nullptr;
  };
  // The list gets a plain pointer while aList keeps ownership of the painter, so the two have to
  // be parted before the painter goes; the destructor of TContextClassList does that.
  aList.List->SetPainter(aList.Painter.get());
}

// A nil aUp or aDown creates no move action for the list, as on the Includes lists. Code that
// handles the actions in general must therefore expect MoveUp and MoveDown to be missing, as
// EnableRowActions does.
void MakeListActions(TContextClassList& aList, QWidget* aOwner, QToolBar* aBar, const char* aAdd, const char* aDelete,
                     const char* aUp, const char* aDown) {
  aList.Add = MakeAction(aOwner, aBar, aAdd, "Add...");
  aList.Delete = MakeAction(aOwner, aBar, aDelete, "Delete");
  if (aUp) aList.MoveUp = MakeAction(aOwner, aBar, aUp, "Move Up");
  if (aDown) aList.MoveDown = MakeAction(aOwner, aBar, aDown, "Move Down");
}

// The row of aList's class, or nil outside the list.
TGlyphClass* ClassAt(const TGlyphClassReferenceList& aList, int aIndex) {
  return aIndex >= 0 && aIndex < aList.Count() ? aList.Items(aIndex) : nullptr;
}
// Maps a shown backtrack row to the stored order, which runs the other way. With 3 classes row 0
// gives class 2 and row 2 gives class 0; row 3 gives index -1 and row -1 gives index 3, and
// ClassAt answers nil for both. OpenType stores backtrack outwards from the input, so the reversed
// rows read in text order.
TGlyphClass* ReversedClassAt(const TGlyphClassReferenceList& aList, int aIndex) {
  return ClassAt(aList, aList.Count() - 1 - aIndex);
}

// Rebuilds the rows one to one with the records, so a row number is also a record index. A record
// without a lookup still gets a row, with empty text, to keep that match. Nil aTables leaves the
// list empty.
void FillTables(QListWidget* aList, const TContextSubstTableList* aTables, int aSelected) {
  aList->clear();
  if (!aTables) return;
  for (int32_t i = 0; i < aTables->Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = aTables->Items(i)->Table;
    auto* item = new QListWidgetItem(lookup ? lookup->DisplayName() : QString(), aList);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(lookup)));
  }
  // An index out of range, such as -1, leaves the list without a current row. Setting the row
  // raises currentRowChanged just as a click does, so the page's handler relies on Quiet to ignore
  // it.
  if (aSelected >= 0 && aSelected < aList->count()) aList->setCurrentRow(aSelected);
}

// Delete, Move Up and Move Down of a list by its shown row.
void EnableRowActions(QAction* aDelete, QAction* aUp, QAction* aDown, int aRow, int aCount) {
  // Of 3 rows, row 0 can move down but not up, row 2 up but not down, and row 1 both ways. Row -1
  // turns off all three actions, and so does an empty list.
  const bool selected = aRow >= 0 && aRow < aCount;
  if (aDelete) aDelete->setEnabled(selected);
  if (aUp) aUp->setEnabled(selected && aRow > 0);
  if (aDown) aDown->setEnabled(selected && aRow < aCount - 1);
}

// The lookup of the list's selected row, read from the rule's records (the
// list's rows may be older than a replaced lookup).
TAbstractFeatureSetLookup* TableOfRow(const QListWidget* aList, const TContextSubstTableList* aTables) {
  // No current item gives row -1. ValidIndex must refuse that, and also a row past the end when
  // the rule has fewer records than the list still shows.
  const int row = aList->currentItem() ? aList->currentRow() : -1;
  return aTables && aTables->ValidIndex(row) ? aTables->Items(row)->Table : nullptr;
}

// Selects the lookup in the tree and makes it the form's active one inside a single update
// bracket. The bracket ends with false because going to a lookup changes no data. A nil lookup, as
// from a row without a table, does nothing.
void GoToLookup(TOpenTypeDesignerForm& aForm, TAbstractFeatureSetLookup* aLookup) {
  if (!aLookup) return;
  aForm.BeginUpdate();
  try {
    aForm.FeaturesFrame()->Tree().SetActiveLookupInLookupsCategory(aLookup);
    aForm.LookupChanged(nullptr, aLookup);
  } catch (...) {
    // BeginUpdate has to be matched on the failing path as well, before the exception goes on to
    // the caller.
    aForm.EndUpdate(false);
    throw;
  }
  aForm.EndUpdate(false);
}

// The nested lookup in the code editor, without showing it. The editors let
// go of the shown lookup meanwhile: a replacement may take rules and
// subtables of other lookups with it.
bool CanOpenInCodeEditor(const TAbstractFeatureSetLookup* aLookup) { return CodeEditorCanEditLookup(aLookup); }

// Releases the shown lookup, opens the nested one, then shows the former again. The check comes
// first, so a lookup the code editor refuses leaves the display as it was.
void OpenInCodeEditor(TOpenTypeDesignerForm& aForm, TAbstractFeatureSetLookup* aLookup) {
  if (!CanOpenInCodeEditor(aLookup)) return;
  TAbstractFeatureSetLookup* shown = aForm.ActiveLookup();
  aForm.LookupChanged(nullptr, nullptr);
  try {
    aForm.OpenLookupInCodeEditor(aLookup, false);
  } catch (...) {
    aForm.LookupChanged(nullptr, shown);
    throw;
  }
  // Opening the code may have removed the lookup that was shown, so its pointer is used again only
  // if the feature set still lists it. Otherwise the editors are left with no lookup.
  aForm.LookupChanged(nullptr, aForm.FeatureSet()->Lookups().IndexOf(shown) >= 0 ? shown : nullptr);
}

// A set hook stands in for the modal loop and its answer is taken as the result. Without one the
// dialog is executed, and anything but Accepted counts as a cancel.
bool RunModal(const std::function<bool(QDialog&)>& aRun, QDialog& aDialog) {
  return aRun ? aRun(aDialog) : aDialog.exec() == QDialog::Accepted;
}

}  // namespace

// ---- shared pieces

TContextClassList::TContextClassList() = default;
// Takes the painter from the list before the painter is destroyed with this object. The page's
// members go before QWidget deletes its child widgets, so the list is still alive here and could
// otherwise paint through a dead pointer.
TContextClassList::~TContextClassList() {
  if (List) List->SetPainter(nullptr);
}

// Qt keeps the current index and the selection apart, so a row can be current without being
// selected. Both are required here; anything else counts as no row, -1.
int TContextClassList::Row() const {
  const QModelIndex index = List->currentIndex();
  return index.isValid() && List->selectionModel()->isSelected(index) ? index.row() : -1;
}

// Sets the row count and the selected row in one step. aSelected is a shown row, so backtrack
// callers pass the reversed index. A value outside 0 to aCount - 1 leaves nothing selected.
void TContextClassList::Fill(int aCount, int aSelected) {
  List->SetCount(aCount);
  if (aSelected >= 0 && aSelected < aCount)
    List->setCurrentIndex(List->model()->index(aSelected, 0));
  else {
    // Selection and current index are both cleared, so neither the highlight nor the keyboard
    // position stays on an old row.
    List->selectionModel()->clearSelection();
    List->setCurrentIndex(QModelIndex());
  }
  // The repaint is needed even when count and selection are unchanged: the painter reads the
  // classes as it draws, and a row may now stand for another class.
  List->viewport()->update();
}

// Leaves out the lookups that a context rule of aActive may not call. An active lookup of kind 16,
// for instance, drops itself, lookups of unknown kind and all positioning kinds 1 to 8, and keeps
// the other substitution lookups. Lookups the rule already uses stay on offer. With no active
// lookup, or one outside a feature set, nothing is excluded.
void ExcludeForContextTables(TSelectLookupTableForm& aForm, const TAbstractFeatureSetLookup* aActive) {
  const int activeKind = aActive ? aActive->GetInternalLookupType() : 0;
  TOpenTypeFeatureSet* set = aActive ? aActive->FeatureSet() : nullptr;
  if (!set) return;
  for (TAbstractFeatureSetLookup* lookup : set->Lookups().List()) {
    const int kind = lookup->GetInternalLookupType();
    if (lookup == aActive || kind == lookuptype::Unknown || (IsGSUBKind(activeKind) && IsGPOSKind(kind)) ||
        (IsGPOSKind(activeKind) && IsGSUBKind(kind)))
      aForm.ExcludeList().Add(lookup);
  }
}

// Stricter than the context filter: what remains is single substitution lookups that the rule does
// not use yet. Choosing the same table twice is thus ruled out here. A list without a feature set
// excludes nothing.
void ExcludeForReverseTables(TSelectLookupTableForm& aForm, const TContextSubstTableList& aInRule) {
  TOpenTypeFeatureSet* set = aInRule.FeatureSet();
  if (!set) return;
  for (TAbstractFeatureSetLookup* lookup : set->Lookups().List()) {
    bool inRule = false;
    for (int32_t i = 0; i < aInRule.Count() && !inRule; ++i) inRule = aInRule.Items(i)->Table == lookup;
    if (inRule || lookup->GetInternalLookupType() != lookuptype::SingleSubstitution) aForm.ExcludeList().Add(lookup);
  }
}

// ---- chained context page

TChainedContextPage::TChainedContextPage(TOpenTypeDesignerForm& aForm, TActiveChainedContextData& aEditor)
    : QWidget(&aForm), fForm(aForm), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsChainedContext"));
  // The commands look at Hooks when they are triggered, so a hook replaced after construction
  // takes effect. aClass goes in as the class to start from and comes back as the choice.
  Hooks.PickClass = [this](TGlyphClass*& aClass, bool aAllowClass0) {
    return SelectGlyphOrClass(this, fForm.FontContainer(), fForm.FeatureSet(), aClass, aAllowClass0);
  };
  Hooks.EditClass = [this](TGlyphClass* aClass) { fForm.ShowClassManager(aClass); };
  Build();
  // Qt actions start out enabled, so their states are set once before the first refresh. This must
  // follow Build, which creates the actions, and the hooks, because Edit Class is enabled only
  // with a hook set.
  UpdateActions();
}

TChainedContextPage::~TChainedContextPage() = default;

// True while the form updates its data or its view. Filling a list, the rule box or the spin box
// from code raises the signals of a user change, and without this test a refresh would write back
// into the editor.
bool TChainedContextPage::Quiet() const { return fForm.IsUpdating() || fForm.IsUpdatingView(); }

// The page's way to change its editor. InUpdate gets the change as a function, so the work and the
// form's refresh stay together. The calls on this page pass true, for a new selection as well as
// for changed data.
void TChainedContextPage::Edit(bool aHasChanged, const std::function<void()>& aEdit) {
  fForm.InUpdate(aHasChanged, aEdit);
}

// Runs once, from the constructor. The widgets and lists come first, then the signals, then the
// commands, because each part uses the objects made by the one before. The callbacks ask the
// editor at the time of the call, so nothing here depends on a rule being selected yet.
void TChainedContextPage::Build() {
  TFontContainer* font = fForm.FontContainer();
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  rows->addWidget(PageControl1);

  // Rules
  auto* rulesPage = new QWidget(PageControl1);
  rulesPage->setObjectName(QStringLiteral("tsRules"));
  auto* rulesRows = new QVBoxLayout(rulesPage);
  auto* ruleRow = new QHBoxLayout;
  lblRules = new QLabel(QStringLiteral("Rule"), rulesPage);
  lblRules->setObjectName(QStringLiteral("lblRules"));
  cbChainRules = new QComboBox(rulesPage);
  cbChainRules->setObjectName(QStringLiteral("cbChainRules"));
  cbChainRules->setMinimumWidth(160);
  spbManageChainRules = new QToolButton(rulesPage);
  spbManageChainRules->setObjectName(QStringLiteral("spbManageChainRules"));
  spbManageChainRules->setText(QStringLiteral("..."));
  spbManageChainRules->setToolTip(QStringLiteral("Manage Rules"));
  ruleRow->addWidget(lblRules);
  ruleRow->addWidget(cbChainRules);
  ruleRow->addWidget(spbManageChainRules);
  ruleRow->addStretch(1);
  rulesRows->addLayout(ruleRow);

  auto* grid = new QGridLayout;
  rulesRows->addLayout(grid, 1);
  // The rule is tested before its classes are touched, so a late paint after the rule has gone
  // draws no class. This list alone on the Rules page is shown in reverse.
  MakeClassList(Back, rulesPage, "lbChainBack", font, [this](int aRow) {
    return fEditor.SelectedRule() ? ReversedClassAt(fEditor.BackTrack(), aRow) : nullptr;
  });
  MakeClassList(Input, rulesPage, "lbChainInput", font,
                [this](int aRow) { return fEditor.SelectedRule() ? ClassAt(fEditor.Input(), aRow) : nullptr; });
  MakeClassList(Ahead, rulesPage, "lbChainAhead", font,
                [this](int aRow) { return fEditor.SelectedRule() ? ClassAt(fEditor.LookAhead(), aRow) : nullptr; });
  // The column needs Back.List, so the class list must have been made before this call. The bar
  // that AddColumn returns takes the four commands.
  MakeListActions(Back, this, AddColumn(grid, 0, rulesPage, QStringLiteral("Backtrack"), Back.List), "acBacktrackAdd",
                  "acBacktrackDelete", "acBacktrackMoveUp", "acBacktrackMoveDown");
  MakeListActions(Input, this, AddColumn(grid, 1, rulesPage, QStringLiteral("Input"), Input.List), "acInputAdd",
                  "acInputDelete", "acInputMoveUp", "acInputMoveDown");
  MakeListActions(Ahead, this, AddColumn(grid, 2, rulesPage, QStringLiteral("Lookahead"), Ahead.List),
                  "acLookaheadAdd", "acLookaheadDelete", "acLookaheadMoveUp", "acLookaheadMoveDown");
  // These three have no tool bar button and are reached through the page's action list. They exist
  // on the chained page's rule lists and not on the Includes lists.
  Back.ClassEdit = MakeAction(this, nullptr, "acBacktrackClassEdit", "Edit Class");
  Input.ClassEdit = MakeAction(this, nullptr, "acInputClassEdit", "Edit Class");
  Ahead.ClassEdit = MakeAction(this, nullptr, "acLookaheadClassEdit", "Edit Class");

  lbChainSubst = new QListWidget(rulesPage);
  lbChainSubst->setObjectName(QStringLiteral("lbChainSubst"));
  lbChainSubst->setMinimumHeight(kClassRowHeight + 4);
  auto* tablesColumn = new QVBoxLayout;
  lblChainTables = new QLabel(QStringLiteral("Substitution Tables"), rulesPage);
  lblChainTables->setObjectName(QStringLiteral("lblChainTables"));
  auto* tablesBar = new QToolBar(rulesPage);
  tablesBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  acSubstAdd = MakeAction(this, tablesBar, "acSubstAdd", "Add...");
  acSubstDelete = MakeAction(this, tablesBar, "acSubstDelete", "Delete");
  acSubstMoveUp = MakeAction(this, tablesBar, "acSubstMoveUp", "Move Up");
  acSubstMoveDown = MakeAction(this, tablesBar, "acSubstMoveDown", "Move Down");
  acSubstSelect = MakeAction(this, nullptr, "acSubstSelect", "Go to");
  acSubstCodeEditor = MakeAction(this, nullptr, "acSubstCodeEditor", "Open in Code Editor");
  auto* sequenceRow = new QHBoxLayout;
  lblSequenceIndex = new QLabel(QStringLiteral("Sequence Index"), rulesPage);
  lblSequenceIndex->setObjectName(QStringLiteral("lblSequenceIndex"));
  seSequenceIndex = new QSpinBox(rulesPage);
  seSequenceIndex->setObjectName(QStringLiteral("seSequenceIndex"));
  // The range of an unsigned 16-bit number, which is how OpenType stores a sequence index.
  seSequenceIndex->setRange(0, 65535);
  sequenceRow->addWidget(lblSequenceIndex);
  sequenceRow->addWidget(seSequenceIndex);
  sequenceRow->addStretch(1);
  auto* tablesTitle = new QHBoxLayout;
  tablesTitle->addWidget(lblChainTables);
  tablesTitle->addWidget(tablesBar);
  tablesTitle->addStretch(1);
  tablesColumn->addLayout(tablesTitle);
  tablesColumn->addWidget(lbChainSubst, 1);
  tablesColumn->addLayout(sequenceRow);
  // The tables span all three columns in row 2. Rows 1 and 2 have the same stretch and share the
  // spare height, while the titles in row 0 keep their own height.
  grid->addLayout(tablesColumn, 2, 0, 1, 3);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(2, 1);
  PageControl1->addTab(rulesPage, QStringLiteral("Rules"));

  // Includes
  auto* includesPage = new QWidget(PageControl1);
  includesPage->setObjectName(QStringLiteral("tsIncludes"));
  auto* includesGrid = new QGridLayout(includesPage);
  // The Includes lists belong to the subtable and work without a selected rule. Backtrack is in
  // stored order here, so its row can be used as an index without turning it round.
  MakeClassList(BackExcl, includesPage, "lbChainBackExcl", font, [this](int aRow) {
    return fEditor.SubTable() ? ClassAt(fEditor.BackTrackExcl(), aRow) : nullptr;
  });
  MakeClassList(InputExcl, includesPage, "lbChainInputExcl", font, [this](int aRow) {
    return fEditor.SubTable() ? ClassAt(fEditor.InputExcl(), aRow) : nullptr;
  });
  MakeClassList(AheadExcl, includesPage, "lbChainAheadExcl", font, [this](int aRow) {
    return fEditor.SubTable() ? ClassAt(fEditor.LookAheadExcl(), aRow) : nullptr;
  });
  MakeListActions(BackExcl, this, AddColumn(includesGrid, 0, includesPage, QStringLiteral("Backtrack"), BackExcl.List),
                  "acBackTrackExclAdd", "acBackTrackExclDel", nullptr, nullptr);
  MakeListActions(InputExcl, this, AddColumn(includesGrid, 1, includesPage, QStringLiteral("Input"), InputExcl.List),
                  "acInputExclAdd", "acInputExclDel", nullptr, nullptr);
  MakeListActions(AheadExcl, this,
                  AddColumn(includesGrid, 2, includesPage, QStringLiteral("Lookahead"), AheadExcl.List),
                  "acLookaheadExclAdd", "acLookaheadExclDel", nullptr, nullptr);
  PageControl1->addTab(includesPage, QStringLiteral("Includes"));

  // Selections
  connect(cbChainRules, &QComboBox::currentIndexChanged, this, [this] { cbChainRulesChange(); });
  // The handlers hang on the list's present selection model. Giving a list another model would
  // replace the selection model and silently cut them off, so the model must stay the same after
  // this point.
  const auto onRow = [this](TContextClassList& aList, void (TChainedContextPage::*aHandler)()) {
    connect(aList.List->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, aHandler] {
      (this->*aHandler)();
    });
  };
  onRow(Back, &TChainedContextPage::lbChainBackClick);
  onRow(Input, &TChainedContextPage::lbChainInputClick);
  onRow(Ahead, &TChainedContextPage::lbChainAheadClick);
  onRow(BackExcl, &TChainedContextPage::lbChainBackExclClick);
  onRow(InputExcl, &TChainedContextPage::lbChainInputExclClick);
  onRow(AheadExcl, &TChainedContextPage::lbChainAheadExclClick);
  connect(lbChainSubst, &QListWidget::currentRowChanged, this, [this] { lbChainSubstClick(); });
  connect(seSequenceIndex, &QSpinBox::valueChanged, this, [this] { seSequenceIndexChange(); });

  // Commands
  const auto on = [this](QAction* aAction, std::function<void()> aDo) {
    connect(aAction, &QAction::triggered, this, [aDo] { aDo(); });
  };
  // The flag passed to AddTo has two jobs: it allows class 0 in the picker, and it tells the rule
  // lists (true) from the subtable's Includes lists (false).
  on(Back.Add, [this] { AddTo(Back, true, [this](TGlyphClass* c) { fEditor.AddBackTrack(c); }); });
  on(Input.Add, [this] { AddTo(Input, true, [this](TGlyphClass* c) { fEditor.AddInput(c); }); });
  on(Ahead.Add, [this] { AddTo(Ahead, true, [this](TGlyphClass* c) { fEditor.AddLookAhead(c); }); });
  on(BackExcl.Add, [this] { AddTo(BackExcl, false, [this](TGlyphClass* c) { fEditor.AddBackTrackExcl(c); }); });
  on(InputExcl.Add, [this] { AddTo(InputExcl, false, [this](TGlyphClass* c) { fEditor.AddInputExcl(c); }); });
  on(AheadExcl.Add, [this] { AddTo(AheadExcl, false, [this](TGlyphClass* c) { fEditor.AddLookAheadExcl(c); }); });
  // The rule is tested again when the command runs, not just when its action is enabled, because
  // an action can be triggered by other code or before the states are refreshed.
  const auto onRule = [this, on](QAction* aAction, std::function<void()> aDo) {
    on(aAction, [this, aDo] {
      if (fEditor.SelectedRule()) Edit(true, aDo);
    });
  };
  const auto onSub = [this, on](QAction* aAction, std::function<void()> aDo) {
    on(aAction, [this, aDo] {
      if (fEditor.SubTable()) Edit(true, aDo);
    });
  };
  onRule(Back.Delete, [this] { fEditor.DeleteBackTrack(); });
  // No row is handed over here, unlike for input and lookahead. The shown backtrack row counts
  // from the end, so as a stored index it would name the wrong class: of 3 classes, row 0 is class
  // 2.
  onRule(Back.MoveUp, [this] { fEditor.MoveSelectedBacktrack(true); });
  onRule(Back.MoveDown, [this] { fEditor.MoveSelectedBacktrack(false); });
  onRule(Input.Delete, [this] { fEditor.DeleteInput(); });
  onRule(Input.MoveUp, [this] { fEditor.MoveInput(Input.Row(), true); });
  onRule(Input.MoveDown, [this] { fEditor.MoveInput(Input.Row(), false); });
  onRule(Ahead.Delete, [this] { fEditor.DeleteLookAhead(); });
  onRule(Ahead.MoveUp, [this] { fEditor.MoveLookahead(Ahead.Row(), true); });
  onRule(Ahead.MoveDown, [this] { fEditor.MoveLookahead(Ahead.Row(), false); });
  onSub(BackExcl.Delete, [this] { fEditor.DeleteBackTrackExcl(); });
  onSub(InputExcl.Delete, [this] { fEditor.DeleteInputExcl(); });
  onSub(AheadExcl.Delete, [this] { fEditor.DeleteLookAheadExcl(); });
  onRule(acSubstDelete, [this] { fEditor.DeleteSubstTable(); });
  onRule(acSubstMoveUp, [this] { fEditor.MoveSubst(lbChainSubst->currentRow(), true); });
  onRule(acSubstMoveDown, [this] { fEditor.MoveSubst(lbChainSubst->currentRow(), false); });
  on(acSubstAdd, [this] { AddSubstTables(); });
  on(acSubstSelect, [this] { GoToSubst(); });
  on(acSubstCodeEditor, [this] { OpenSubstInCodeEditor(); });
  // Takes the list and the selected index as member pointers and reads both when triggered. The
  // index is the editor's own in stored order, not the shown row, so plain ClassAt is right for
  // backtrack too. No rule, no hook or no selected class means nothing happens.
  const auto onClassEdit = [this, on](TContextClassList& aList, TGlyphClassReferenceList& (TActiveChainedContextData::*aOf)()
                                                                     const,
                                      int32_t (TActiveChainedContextData::*aSelected)() const) {
    on(aList.ClassEdit, [this, aOf, aSelected] {
      if (!fEditor.SelectedRule() || !Hooks.EditClass) return;
      if (TGlyphClass* glyphClass = ClassAt((fEditor.*aOf)(), (fEditor.*aSelected)())) Hooks.EditClass(glyphClass);
    });
  };
  onClassEdit(Back, &TActiveChainedContextData::BackTrack, &TActiveChainedContextData::SelectedBackTrack);
  onClassEdit(Input, &TActiveChainedContextData::Input, &TActiveChainedContextData::SelectedInput);
  onClassEdit(Ahead, &TActiveChainedContextData::LookAhead, &TActiveChainedContextData::SelectedLookAhead);
  connect(spbManageChainRules, &QToolButton::clicked, this, [this] { ManageRules(); });
  // The form may have no list menu; the lists then work without one.
  if (TDesignerListMenu* menu = fForm.ListMenu()) {
    for (TContextClassList* list : {&Back, &Input, &Ahead, &BackExcl, &InputExcl, &AheadExcl}) menu->AttachList(list->List);
    menu->AttachList(lbChainSubst);
  }
}

// Asks for a class and adds it through aAdd in one update. The picker runs before the update
// begins, so a cancelled choice causes no refresh.
void TChainedContextPage::AddTo(TContextClassList& aList, bool aAllowClass0,
                                const std::function<void(TGlyphClass*)>& aAdd) {
  // The rule lists need a rule, the include lists a subtable.
  if (aAllowClass0 ? !fEditor.SelectedRule() : !fEditor.SubTable()) return;
  TGlyphClass* glyphClass = nullptr;
  // The selected row's class is the picker's starting choice. Asking the painter's callback gives
  // the class as drawn, which covers the reversed backtrack rows without a special case.
  if (aList.Row() >= 0) aList.Painter->OnGetSingleGroup(aList.Row(), glyphClass);
  // A picker that answers true but leaves the class nil adds nothing either.
  if (!Hooks.PickClass || !Hooks.PickClass(glyphClass, aAllowClass0) || !glyphClass) return;
  Edit(true, [&] { aAdd(glyphClass); });
}

// The exclusions must be in place before Initialize, and the chosen lookups are read before
// Finalize.
void TChainedContextPage::AddSubstTables() {
  if (!fEditor.SelectedRule()) return;
  TSelectLookupTableForm form(this, fForm.FeatureSet());
  ExcludeForContextTables(form, fEditor.Lookup());
  form.Initialize();
  if (!RunModal(Hooks.RunDialog, form)) return;
  // One update covers all chosen lookups, so adding five tables refreshes the page once and not
  // five times.
  Edit(true, [&] {
    for (TAbstractFeatureSetLookup* lookup : form.SelectedLookups()) fEditor.AddSubstTable(lookup);
  });
  form.Finalize();
}

// The editor's tables are asked for only with a rule selected; nil stands for none, and TableOfRow
// and its callers accept that.
const TContextSubstTableList* TChainedContextPage::ChainTables() const {
  return fEditor.SelectedRule() ? &fEditor.SubstTables() : nullptr;
}

void TChainedContextPage::GoToSubst() { GoToLookup(fForm, TableOfRow(lbChainSubst, ChainTables())); }

void TChainedContextPage::OpenSubstInCodeEditor() {
  OpenInCodeEditor(fForm, TableOfRow(lbChainSubst, ChainTables()));
}

// Needs a subtable but no selected rule, so the first rule can be made here. The dialog works on
// the subtable directly and not through Edit, which is why the refresh is spelled out: subtables,
// reference counters and tree, then the form's Finalize, and the preview last.
void TChainedContextPage::ManageRules() {
  TAbstractContextBaseLookupSub* sub = fEditor.SubTable();
  if (!sub) return;
  TRuleMgr form(this, sub);
  form.Initialize();
  RunModal(Hooks.RunDialog, form);
  // Whatever it answers, rules may have come and gone.
  fForm.RebuildSubTables();
  fForm.FeatureSet()->UpdateReferenceCounters();
  fForm.RebuildTree(true, false);
  form.Finalize();
  fForm.UpdatePreview(true, true);
}

// -- the refresh

void TChainedContextPage::RebuildChainRules() {
  TAbstractContextBaseLookupSub* sub = fEditor.SubTable();
  const int32_t ruleCount = sub ? sub->Rules().Count() : 0;
  // Without a subtable the label reads "0 rules" and the box stays empty.
  lblRules->setText(QString::number(ruleCount) + QStringLiteral(" rules"));
  // Clearing the box and adding the first entry each change the current index, to -1 and then to
  // 0. Outside a quiet phase the handler would take these for choices and lose the selected rule.
  cbChainRules->clear();
  for (int32_t i = 0; i < ruleCount; ++i) cbChainRules->addItem(sub->Rules().Items(i)->DisplayName());
  // The editor's rule index is checked against the new count, since a rule may have been deleted.
  // With 2 rules an index of 2 becomes -1 and the box shows none.
  cbChainRules->setCurrentIndex(fEditor.SelectedRuleIndex() >= 0 && fEditor.SelectedRuleIndex() < ruleCount
                                    ? fEditor.SelectedRuleIndex()
                                    : -1);
  const bool rule = fEditor.SelectedRule() != nullptr;
  // The rule lists drop to 0 rows without a rule, the Includes lists without a subtable, and the
  // editor is not asked for classes in either case. Backtrack takes the reversed index to match
  // its rows: of 3 classes, a selected class 2 is shown at row 0.
  Back.Fill(rule ? fEditor.BackTrack().Count() : 0, fEditor.SelectedBackTrackReversed());
  Input.Fill(rule ? fEditor.Input().Count() : 0, fEditor.SelectedInput());
  Ahead.Fill(rule ? fEditor.LookAhead().Count() : 0, fEditor.SelectedLookAhead());
  BackExcl.Fill(sub ? fEditor.BackTrackExcl().Count() : 0, fEditor.SelectedBackTrackExcl());
  InputExcl.Fill(sub ? fEditor.InputExcl().Count() : 0, fEditor.SelectedInputExcl());
  AheadExcl.Fill(sub ? fEditor.LookAheadExcl().Count() : 0, fEditor.SelectedLookAheadExcl());
  const int kind = fEditor.Lookup() ? fEditor.Lookup()->GetInternalLookupType() : 0;
  lblChainTables->setText(IsGSUBKind(kind)   ? QStringLiteral("Substitution Tables")
                          : IsGPOSKind(kind) ? QStringLiteral("Positioning Tables")
                                             : QStringLiteral("Tables"));
  FillTables(lbChainSubst, rule ? &fEditor.SubstTables() : nullptr, fEditor.SelectedSubstTable());
}

// The editor names the costly steps it needs, and those are skipped when not asked for. The
// sequence box and the actions are set on each call. The lists come first because the action
// states are worked out from their rows.
void TChainedContextPage::UpdateViewChain() {
  const TChainedContextDataChanges changes = fEditor.RequiredAdditionalUpdatesUI();
  if (changes.Contains(TChainedContextDataChange::ccdcRebuildListBoxes)) RebuildChainRules();
  if (changes.Contains(TChainedContextDataChange::ccdcUpdateRefCounters)) {
    fForm.FeatureSet()->UpdateReferenceCounters();
    fForm.FeaturesFrame()->Tree().viewport()->update();
  }
  // A sequence index belongs to one table record, so the box is on only with a rule and a valid
  // table selected.
  const bool table = fEditor.SelectedRule() && fEditor.SubstTables().ValidIndex(fEditor.SelectedSubstTable());
  lblSequenceIndex->setEnabled(table);
  seSequenceIndex->setEnabled(table);
  // A negative sequence is shown as 0, and so is the absence of a table. A changed value raises
  // valueChanged, which must fall in a quiet phase or the 0 would be written to the editor.
  seSequenceIndex->setValue(table ? std::max(0, fEditor.Sequence()) : 0);
  UpdateActions();
}

// Works from the editor and from the lists as filled, so it has to run after a rebuild. It changes
// no data.
void TChainedContextPage::UpdateActions() {
  const bool rule = fEditor.SelectedRule() != nullptr;
  const auto sequence = [&](TContextClassList& aList, const TGlyphClassReferenceList* aClasses, int32_t aSelected) {
    // This index is in stored order, while the row actions below use the shown row. For backtrack
    // the two differ, so they must not be swapped.
    TGlyphClass* selected = aClasses ? ClassAt(*aClasses, aSelected) : nullptr;
    // A class whose source is a single glyph cannot be opened for editing.
    aList.ClassEdit->setEnabled(Hooks.EditClass && selected && selected->Source() != TGlyphClassSource::gcsSingle);
    aList.Add->setEnabled(rule);
    EnableRowActions(aList.Delete, aList.MoveUp, aList.MoveDown, aList.Row(), aList.List->Count());
  };
  sequence(Back, rule ? &fEditor.BackTrack() : nullptr, fEditor.SelectedBackTrack());
  sequence(Input, rule ? &fEditor.Input() : nullptr, fEditor.SelectedInput());
  sequence(Ahead, rule ? &fEditor.LookAhead() : nullptr, fEditor.SelectedLookAhead());
  // These lists have no move actions. Their Add is not switched here; AddTo turns it away when
  // there is no subtable.
  for (TContextClassList* include : {&BackExcl, &InputExcl, &AheadExcl})
    include->Delete->setEnabled(include->Row() >= 0);
  acSubstAdd->setEnabled(rule);
  const int row = lbChainSubst->currentItem() ? lbChainSubst->currentRow() : -1;
  EnableRowActions(acSubstDelete, acSubstMoveUp, acSubstMoveDown, row, lbChainSubst->count());
  acSubstSelect->setEnabled(row >= 0);
  // The lookup is read from the rule's record and not from the row's stored pointer, as it is when
  // the command itself runs, so the state and the command agree.
  acSubstCodeEditor->setEnabled(row >= 0 && CanOpenInCodeEditor(TableOfRow(lbChainSubst, ChainTables())));
}

// -- selection handlers

void TChainedContextPage::cbChainRulesChange() {
  // An empty choice in the box passes -1 on to the editor.
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedRuleIndex(cbChainRules->currentIndex()); });
}
// Hands over the shown row through the reversed setter, which matches the reversed index used when
// the list is filled. The plain setter would select the class at the other end.
void TChainedContextPage::lbChainBackClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedBackTrackReversed(Back.Row()); });
}
// This list is drawn in stored order, so its row goes to the plain setter.
void TChainedContextPage::lbChainBackExclClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedBackTrackExcl(BackExcl.Row()); });
}
void TChainedContextPage::lbChainInputClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedInput(Input.Row()); });
}
void TChainedContextPage::lbChainInputExclClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedInputExcl(InputExcl.Row()); });
}
void TChainedContextPage::lbChainAheadClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedLookAhead(Ahead.Row()); });
}
void TChainedContextPage::lbChainAheadExclClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedLookAheadExcl(AheadExcl.Row()); });
}
void TChainedContextPage::lbChainSubstClick() {
  if (Quiet()) return;
  // Without a current item the editor is told -1, which means no table; the sequence box is then
  // switched off at the next refresh.
  Edit(true, [this] { fEditor.SetSelectedSubstTable(lbChainSubst->currentItem() ? lbChainSubst->currentRow() : -1); });
}
void TChainedContextPage::seSequenceIndexChange() {
  if (Quiet()) return;
  // The value goes to the table record selected in the editor, so the table selection has to be up
  // to date before this runs.
  Edit(true, [this] { fEditor.SetSequence(seSequenceIndex->value()); });
}

// ---- reverse chaining page

TRevChainContextPage::TRevChainContextPage(TOpenTypeDesignerForm& aForm, TActiveGSUBReverseData& aEditor)
    : QWidget(&aForm), fForm(aForm), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsRevChainContext"));
  Hooks.PickClass = [this](TGlyphClass*& aClass, bool aAllowClass0) {
    return SelectGlyphOrClass(this, fForm.FontContainer(), fForm.FeatureSet(), aClass, aAllowClass0);
  };
  Build();
}

TRevChainContextPage::~TRevChainContextPage() = default;

// The same guard as on the chained page: selection handlers must not answer signals raised by a
// refresh.
bool TRevChainContextPage::Quiet() const { return fForm.IsUpdating() || fForm.IsUpdatingView(); }

void TRevChainContextPage::Edit(bool aHasChanged, const std::function<void()>& aEdit) {
  fForm.InUpdate(aHasChanged, aEdit);
}

// Lays out backtrack, lookahead and tables side by side and connects them. This page has no list
// of rules: the lists and commands depend on the subtable alone.
void TRevChainContextPage::Build() {
  TFontContainer* font = fForm.FontContainer();
  auto* grid = new QGridLayout(this);
  MakeClassList(Back, this, "lbRevChainedBackTrack", font,
                [this](int aRow) { return fEditor.SubTable() ? ReversedClassAt(fEditor.BackTrack(), aRow) : nullptr; });
  MakeClassList(Ahead, this, "lbRevChainedLookahead", font,
                [this](int aRow) { return fEditor.SubTable() ? ClassAt(fEditor.LookAhead(), aRow) : nullptr; });
  // No ClassEdit action is made on this page, so Back.ClassEdit and Ahead.ClassEdit must not be
  // used here.
  MakeListActions(Back, this, AddColumn(grid, 0, this, QStringLiteral("Backtrack"), Back.List), "acRevBackTrackAdd",
                  "acRevBackTrackDelete", "acRevBackTrackMoveUp", "acRevBackTrackMoveDown");
  MakeListActions(Ahead, this, AddColumn(grid, 1, this, QStringLiteral("Lookahead"), Ahead.List), "acRevLookAheadAdd",
                  "acRevLookAheadDelete", "acRevLookAheadMoveUp", "acRevLookAheadMoveDown");
  lbRevChainSubst = new QListWidget(this);
  lbRevChainSubst->setObjectName(QStringLiteral("lbRevChainSubst"));
  QToolBar* bar = AddColumn(grid, 2, this, QStringLiteral("Substitution Tables"), lbRevChainSubst);
  acRevSubstAdd = MakeAction(this, bar, "acRevSubstAdd", "Add...");
  acRevSubstDelete = MakeAction(this, bar, "acRevSubstDelete", "Delete");
  acRevSubstMoveUp = MakeAction(this, bar, "acRevSubstMoveUp", "Move Up");
  acRevSubstMoveDown = MakeAction(this, bar, "acRevSubstMoveDown", "Move Down");
  acRevSubstSelect = MakeAction(this, nullptr, "acRevSubstSelect", "Go to");
  acRevCodeEditor = MakeAction(this, nullptr, "acRevCodeEditor", "Open in Code Editor");

  connect(Back.List->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { lbRevChainedBackTrackClick(); });
  connect(Ahead.List->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { lbRevChainedLookaheadClick(); });
  connect(lbRevChainSubst, &QListWidget::currentRowChanged, this, [this] { lbRevChainSubstClick(); });

  // Tests the subtable for all commands of the page, including Go to and the code editor. AddTo
  // and AddSubstTables have no test of their own and rely on this one, so calling them from
  // elsewhere needs the same check.
  const auto on = [this](QAction* aAction, std::function<void()> aDo) {
    connect(aAction, &QAction::triggered, this, [this, aDo] {
      if (fEditor.SubTable()) aDo();
    });
  };
  // Adds the update bracket to the subtable test. Commands that open a dialog use the plain form
  // above and start their update after the dialog has closed.
  const auto edit = [this, on](QAction* aAction, std::function<void()> aDo) {
    on(aAction, [this, aDo] { Edit(true, aDo); });
  };
  on(Back.Add, [this] { AddTo(Back, [this](TGlyphClass* c) { fEditor.AddBackTrack(c); }); });
  on(Ahead.Add, [this] { AddTo(Ahead, [this](TGlyphClass* c) { fEditor.AddLookAhead(c); }); });
  edit(Back.Delete, [this] { fEditor.DeleteBackTrack(); });
  // As on the chained page, backtrack moves name no row, because the shown row runs against the
  // stored order.
  edit(Back.MoveUp, [this] { fEditor.MoveSelectedBacktrack(true); });
  edit(Back.MoveDown, [this] { fEditor.MoveSelectedBacktrack(false); });
  edit(Ahead.Delete, [this] { fEditor.DeleteLookAhead(); });
  edit(Ahead.MoveUp, [this] { fEditor.MoveLookahead(Ahead.Row(), true); });
  edit(Ahead.MoveDown, [this] { fEditor.MoveLookahead(Ahead.Row(), false); });
  edit(acRevSubstDelete, [this] { fEditor.DeleteSubstTable(); });
  edit(acRevSubstMoveUp, [this] { fEditor.MoveSubst(lbRevChainSubst->currentRow(), true); });
  edit(acRevSubstMoveDown, [this] { fEditor.MoveSubst(lbRevChainSubst->currentRow(), false); });
  on(acRevSubstAdd, [this] { AddSubstTables(); });
  on(acRevSubstSelect, [this] { GoToLookup(fForm, TableOfRow(lbRevChainSubst, fEditor.SubTable() ? &fEditor.SubstTables() : nullptr)); });
  if (TDesignerListMenu* menu = fForm.ListMenu()) {
    menu->AttachList(Back.List);
    menu->AttachList(Ahead.List);
    menu->AttachList(lbRevChainSubst);
  }
  on(acRevCodeEditor, [this] {
    OpenInCodeEditor(fForm, TableOfRow(lbRevChainSubst, fEditor.SubTable() ? &fEditor.SubstTables() : nullptr));
  });
}

// The caller has made sure of a subtable. The selected row's class is offered first, and class 0
// is not allowed on this page.
void TRevChainContextPage::AddTo(TContextClassList& aList, const std::function<void(TGlyphClass*)>& aAdd) {
  TGlyphClass* glyphClass = nullptr;
  if (aList.Row() >= 0) aList.Painter->OnGetSingleGroup(aList.Row(), glyphClass);
  if (!Hooks.PickClass || !Hooks.PickClass(glyphClass, false) || !glyphClass) return;
  Edit(true, [&] { aAdd(glyphClass); });
}

// Reads the rule's tables at once to exclude them, so a subtable must be present. The chosen
// lookups are then added in a single update.
void TRevChainContextPage::AddSubstTables() {
  TSelectLookupTableForm form(this, fForm.FeatureSet());
  ExcludeForReverseTables(form, fEditor.SubstTables());
  form.Initialize();
  if (!RunModal(Hooks.RunDialog, form)) return;
  Edit(true, [&] {
    for (TAbstractFeatureSetLookup* lookup : form.SelectedLookups()) fEditor.AddSubstTable(lookup);
  });
  form.Finalize();
}

// Refills the three lists from the subtable, or empties them without one. Backtrack gets its
// selected row in reversed order, as it is drawn.
void TRevChainContextPage::RebuildReverseLists() {
  const bool sub = fEditor.SubTable() != nullptr;
  Back.Fill(sub ? fEditor.BackTrack().Count() : 0, fEditor.SelectedBackTrackReversed());
  Ahead.Fill(sub ? fEditor.LookAhead().Count() : 0, fEditor.SelectedLookAhead());
  FillTables(lbRevChainSubst, sub ? &fEditor.SubstTables() : nullptr, fEditor.SelectedSubstTable());
}

// Follows the chained page: rebuild if asked, recount if asked, then set the action states from
// the rows as they now stand. Setting the states before the rebuild would judge them by the old
// rows.
void TRevChainContextPage::UpdateViewReverse() {
  const TRevChainedContextDataChanges changes = fEditor.RequiredAdditionalUpdatesUI();
  if (changes.Contains(TRevChainedContextDataChange::rccdcRebuildListBoxes)) RebuildReverseLists();
  if (changes.Contains(TRevChainedContextDataChange::rccdcUpdateRefCounters)) {
    fForm.FeatureSet()->UpdateReferenceCounters();
    fForm.FeaturesFrame()->Tree().viewport()->update();
  }
  EnableRowActions(Back.Delete, Back.MoveUp, Back.MoveDown, Back.Row(), Back.List->Count());
  EnableRowActions(Ahead.Delete, Ahead.MoveUp, Ahead.MoveDown, Ahead.Row(), Ahead.List->Count());
  const int row = lbRevChainSubst->currentItem() ? lbRevChainSubst->currentRow() : -1;
  // The moves depend on the place in the list: with a single table it can be deleted but not
  // moved.
  EnableRowActions(acRevSubstDelete, acRevSubstMoveUp, acRevSubstMoveDown, row, lbRevChainSubst->count());
  // Go to and the code editor need a table row.
  acRevSubstSelect->setEnabled(row >= 0);
  acRevCodeEditor->setEnabled(row >= 0 && CanOpenInCodeEditor(TableOfRow(lbRevChainSubst, fEditor.SubTable() ? &fEditor.SubstTables() : nullptr)));
}

// The shown row counts from the end, so it needs the reversed setter; lookahead below uses its row
// as it is.
void TRevChainContextPage::lbRevChainedBackTrackClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedBackTrackReversed(Back.Row()); });
}
void TRevChainContextPage::lbRevChainedLookaheadClick() {
  if (Quiet()) return;
  Edit(true, [this] { fEditor.SetSelectedLookAhead(Ahead.Row()); });
}
void TRevChainContextPage::lbRevChainSubstClick() {
  if (Quiet()) return;
  // With no current item the selection becomes -1. Like the other selection handlers it runs as an
  // update with true, so the form refreshes after it.
  Edit(true, [this] {
    fEditor.SetSelectedSubstTable(lbRevChainSubst->currentItem() ? lbRevChainSubst->currentRow() : -1);
  });
}

}  // namespace qm
