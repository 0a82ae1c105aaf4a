/*
 * Builds four modal list dialogs over a font's layout model: anchor classes, subtables of a
 * lookup, rules of a context subtable, and a picker of lookups. The three managers share the
 * helpers at the top, which lay out the list beside a column of action buttons and wire the
 * actions to handlers. An edit goes straight to the model, then Fill rebuilds the list from it and
 * UpdateActions sets which actions are enabled. List row and model index therefore agree between
 * edits, and the handlers rely on that. The picker changes nothing and hands back the selected
 * lookups.
 */
#include "designer/anchormanagerfrm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <algorithm>

#include "designer/designer.texts.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/otlf.common.anchors.h"

namespace qm {

namespace {

// Creates the action and its button together and appends the button to aButtons, so the order of
// calls is the order of buttons on screen. The button follows its default action, so enabling or
// disabling the action is enough to update both.
QAction* NewManagerAction(QWidget* aOwner, QVBoxLayout* aButtons, const char* aName, const QString& aText,
                          const QKeySequence& aShortcut = QKeySequence()) {
  auto* action = new QAction(aText, aOwner);
  action->setObjectName(QString::fromLatin1(aName));
  action->setShortcut(aShortcut);
  // The action must belong to a widget of the window for its shortcut to work there.
  aOwner->addAction(action);
  auto* button = new QToolButton(aOwner);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  aButtons->addWidget(button);
  return action;
}

// Installs the list and an empty button column on the form; aButtons is purely an output and its
// old value is overwritten. The returned button is parented to the form but not yet in a layout:
// the caller adds it after its own buttons and a stretch, which puts it at the bottom.
QPushButton* NewManagerLayout(QDialog* aForm, QListWidget* aList, QVBoxLayout*& aButtons) {
  aButtons = new QVBoxLayout();
  auto* layout = new QHBoxLayout(aForm);
  layout->addWidget(aList, 1);
  layout->addLayout(aButtons);
  auto* close = new QPushButton(QStringLiteral("&Close"), aForm);
  close->setObjectName(QStringLiteral("btnClose"));
  // Enter closes the dialog through this button, and the result is Accepted; there is no cancel
  // path, since edits are already in the model.
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, aForm, &QDialog::accept);
  return close;
}

// The subtable and rule managers' actions over their list, in button order
// (Delete before Rename when aDeleteFirst), then the closing button; each runs
// its handler, and Select All selects the whole list.
struct TListManagerActions {
  QAction* Add = nullptr;
  QAction* Rename = nullptr;
  QAction* Delete = nullptr;
  QAction* MoveUp = nullptr;
  QAction* MoveDown = nullptr;
  QAction* SelectAll = nullptr;
};

// Filled by position from a braced list, so the order Add, Rename, Delete, Move, Update matters:
// four of the five members have the same type, and the compiler would not notice two of them
// swapped.
struct TListManagerHandlers {
  std::function<void()> Add, Rename, Delete;
  // Gets the step in rows: -1 for up, 1 for down.
  std::function<void(int)> Move;
  std::function<void()> Update;
};

// Adds the buttons, then the stretch and aClose, and connects everything with aOwner as context,
// so the connections end with the dialog. The caller must store the returned actions before its
// UpdateActions first runs, because that method uses the stored pointers.
TListManagerActions NewListManagerActions(QWidget* aOwner, QVBoxLayout* aButtons, QListWidget* aList,
                                          QPushButton* aClose, bool aDeleteFirst, const TListManagerHandlers& aOn) {
  TListManagerActions a;
  a.Add = NewManagerAction(aOwner, aButtons, "acNewLookup", QStringLiteral("Add..."));
  // Rename and Delete are wrapped in lambdas only so that they can be created in either order; the
  // result struct names them, so callers do not depend on that order.
  const auto rename = [&] {
    a.Rename = NewManagerAction(aOwner, aButtons, "acRename", QStringLiteral("Rename"), QKeySequence(Qt::Key_F2));
  };
  const auto remove = [&] { a.Delete = NewManagerAction(aOwner, aButtons, "acDelete", QStringLiteral("Delete")); };
  if (aDeleteFirst) {
    remove();
    rename();
  } else {
    rename();
    remove();
  }
  a.MoveUp = NewManagerAction(aOwner, aButtons, "acMoveUp", QStringLiteral("Move &Up"));
  a.MoveDown = NewManagerAction(aOwner, aButtons, "acMovedown", QStringLiteral("Move &Down"));
  a.SelectAll = NewManagerAction(aOwner, aButtons, "acEditSelectAll", QStringLiteral("Select &All"),
                                 QKeySequence(Qt::CTRL | Qt::Key_A));
  aButtons->addStretch(1);
  aButtons->addWidget(aClose);
  // Each connection keeps its own copy of the handler. That is needed because aOn usually refers
  // to a temporary that is gone once the constructor's call ends; the Move lambdas copy it for the
  // same reason instead of capturing aOn.
  QObject::connect(a.Add, &QAction::triggered, aOwner, aOn.Add);
  QObject::connect(a.Rename, &QAction::triggered, aOwner, aOn.Rename);
  QObject::connect(a.Delete, &QAction::triggered, aOwner, aOn.Delete);
  QObject::connect(a.MoveUp, &QAction::triggered, aOwner, [move = aOn.Move] { move(-1); });
  QObject::connect(a.MoveDown, &QAction::triggered, aOwner, [move = aOn.Move] { move(1); });
  QObject::connect(a.SelectAll, &QAction::triggered, aOwner, [aList, update = aOn.Update] {
    aList->selectAll();
    // Called directly because itemSelectionChanged does not come when every row was already
    // selected.
    update();
  });
  QObject::connect(aList, &QListWidget::itemSelectionChanged, aOwner, aOn.Update);
  return a;
}

// aValue is both the text first shown and the result; on cancel it keeps its old value and the
// function returns false.
bool RunInputQuery(QWidget* aParent, const QString& aCaption, const QString& aPrompt, QString& aValue) {
  bool ok = false;
  const QString text = QInputDialog::getText(aParent, aCaption, aPrompt, QLineEdit::Normal, aValue, &ok);
  if (ok) aValue = text;
  return ok;
}

}  // namespace

// ---- anchor manager

TAnchorManagerForm::TAnchorManagerForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAnchorManagerForm"));
  setWindowTitle(QStringLiteral("Anchor Manager"));
  SetupFormFontAndColor(this);
  lbClasses = new QListWidget(this);
  lbClasses->setObjectName(QStringLiteral("lbClasses"));
  // One row at most can be selected, which lets SelectedClass work from the current item alone.
  lbClasses->setSelectionMode(QAbstractItemView::SingleSelection);
  QVBoxLayout* buttons = nullptr;
  btnClose = NewManagerLayout(this, lbClasses, buttons);
  acAdd = NewManagerAction(this, buttons, "acAdd", QStringLiteral("Add..."));
  acRename = NewManagerAction(this, buttons, "acRename", QStringLiteral("Rename"), QKeySequence(Qt::Key_F2));
  acDelete = NewManagerAction(this, buttons, "acDelete", QStringLiteral("&Delete"));
  acMoveUp = NewManagerAction(this, buttons, "acMoveUp", QStringLiteral("Move &Up"));
  acMoveDown = NewManagerAction(this, buttons, "acMoveDown", QStringLiteral("Move &Down"));
  acSortByName = NewManagerAction(this, buttons, "acSortByName", QStringLiteral("Sort &A-Z"));
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  connect(acAdd, &QAction::triggered, this, [this] { Add(); });
  connect(acRename, &QAction::triggered, this, [this] { Rename(); });
  connect(acDelete, &QAction::triggered, this, [this] { Delete(); });
  connect(acMoveUp, &QAction::triggered, this, [this] { Move(-1); });
  connect(acMoveDown, &QAction::triggered, this, [this] { Move(1); });
  connect(acSortByName, &QAction::triggered, this, [this] { SortByName(); });
  connect(lbClasses, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  AfterConstruction();
}

bool TAnchorManagerForm::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) {
  return RunInputQuery(this, aCaption, aPrompt, aValue);
}

// Keeps the pointer without owning it. It has to run before the actions are used, as Fill, Add and
// the other handlers go through fFeatureSet, which is null until then.
void TAnchorManagerForm::Initialize(TOpenTypeFeatureSet* aFeatureSet) {
  fFeatureSet = aFeatureSet;
  Fill(nullptr, 0);
}

QStringList TAnchorManagerForm::Names() const {
  QStringList names;
  for (int i = 0; i < lbClasses->count(); ++i) names << lbClasses->item(i)->text();
  return names;
}

// Rebuilds the list and chooses the row: that of aSelect if it is in the list, otherwise aRow
// clamped to the rows that exist. After deleting row 3 of four classes, three are left and the
// clamp gives row 2, the new last one.
void TAnchorManagerForm::Fill(TAnchorClass* aSelect, int aRow) {
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  lbClasses->clear();
  for (TAnchorClass* anchorClass : classes) {
    auto* item = new QListWidgetItem(anchorClass->Name(), lbClasses);
    // The class pointer travels with the item as a void*, and SelectedClass must cast it back from
    // the same type. It is valid only while the class exists, so a deletion has to be followed by
    // Fill.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(anchorClass)));
  }
  int row = aSelect ? classes.IndexOf(aSelect) : -1;
  // The inner max keeps the upper bound at 0 for an empty list; std::clamp requires that it is not
  // below the lower bound.
  if (row < 0) row = std::clamp(aRow, 0, std::max(0, classes.Count() - 1));
  if (classes.Count() > 0) lbClasses->setCurrentRow(row);
  UpdateActions();
}

// A current item can remain after its selection was cleared, so both are checked; null means there
// is nothing to act on.
TAnchorClass* TAnchorManagerForm::SelectedClass() const {
  QListWidgetItem* item = lbClasses->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  return static_cast<TAnchorClass*>(item->data(Qt::UserRole).value<void*>());
}

// A cursive class can be moved but not renamed or deleted. With three classes and row 0 selected,
// Move Up is off and Move Down is on, since 0 < 2.
void TAnchorManagerForm::UpdateActions() {
  TAnchorClass* selected = SelectedClass();
  const int row = lbClasses->currentRow();
  const bool editable = selected && !selected->IsCursive();
  acRename->setEnabled(editable);
  acDelete->setEnabled(editable);
  acMoveUp->setEnabled(selected && row > 0);
  acMoveDown->setEnabled(selected && row < lbClasses->count() - 1);
  acSortByName->setEnabled(lbClasses->count() > 1);
}

void TAnchorManagerForm::Add() {
  QString name;
  if (!InputQuery(QStringLiteral("Enter anchor name"), QStringLiteral("Anchor name"), name)) return;
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  // The name is looked up before creation, so a name that FindClass already knows ends in an error
  // message and leaves the list as it was.
  if (classes.FindClass(name)) return DesignerError(DesignerText("AnchorManager.Exists"));
  Fill(classes.CreateClass(name), 0);
}

void TAnchorManagerForm::Rename() {
  TAnchorClass* selected = SelectedClass();
  if (!selected || selected->IsCursive()) return;
  QString name = selected->Name();
  // An unchanged name has to leave here: the lookup below would find the selected class itself and
  // report a duplicate.
  if (!InputQuery(QStringLiteral("Enter new name"), QStringLiteral("New name"), name) || name == selected->Name())
    return;
  if (fFeatureSet->AnchorClasses().FindClass(name)) return DesignerError(DesignerText("AnchorManager.Exists"));
  selected->SetName(name);
  Fill(selected, 0);
}

void TAnchorManagerForm::Delete() {
  TAnchorClass* selected = SelectedClass();
  if (!selected || selected->IsCursive()) return;
  // The row is read before the deletion so that Fill can select the class that moves into its
  // place, or the new last one.
  const int row = lbClasses->currentRow();
  if (!DesignerConfirm(DesignerText("AnchorManager.Delete"))) return;
  // Goes through the feature set rather than the class list, because references to the class have
  // to go with it. The selected pointer must not be used after this call.
  fFeatureSet->DeleteAnchorClass(selected);
  Fill(nullptr, row);
}

// Exchanges the class with its neighbour in the model. A target outside the list does nothing:
// with three classes, row 2 and aDelta 1 give 3, which equals Count. Fill then finds the class
// again by its pointer, so the selection moves along with it.
void TAnchorManagerForm::Move(int aDelta) {
  TAnchorClass* selected = SelectedClass();
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  const int row = classes.IndexOf(selected);
  if (!selected || row < 0 || row + aDelta < 0 || row + aDelta >= classes.Count()) return;
  classes.Exchange(row, row + aDelta);
  Fill(selected, 0);
}

// Sorts the model's own list by exchanges, ignoring case. For C, a, B the first pass puts a in
// front, giving a, C, B, and the second exchanges C and B. The selected class stays selected
// wherever it lands; with no selection Fill picks row 0.
void TAnchorManagerForm::SortByName() {
  TAnchorClass* selected = SelectedClass();
  TAnchorClassList& classes = fFeatureSet->AnchorClasses();
  for (int32_t i = 0; i + 1 < classes.Count(); ++i)
    for (int32_t j = i + 1; j < classes.Count(); ++j)
      if (QString::compare(classes.Items(j)->Name(), classes.Items(i)->Name(), Qt::CaseInsensitive) < 0)
        classes.Exchange(i, j);
  Fill(selected, 0);
}

// ---- subtable manager

TSubLookupMgr::TSubLookupMgr(QWidget* aOwner, TAbstractFeatureSetLookup* aLookup)
    : TBVBaseForm(aOwner), fLookup(aLookup) {
  // Unlike the anchor manager, this dialog gets its model object in the constructor, but the list
  // stays empty until Initialize. Several rows may be selected, for deleting together; Rename and
  // Move want exactly one.
  setObjectName(QStringLiteral("TSubLookupMgr"));
  setWindowTitle(QStringLiteral("Subtable Manager"));
  SetupFormFontAndColor(this);
  lbLookups = new QListWidget(this);
  lbLookups->setObjectName(QStringLiteral("lbLookups"));
  lbLookups->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QVBoxLayout* buttons = nullptr;
  btnClose = NewManagerLayout(this, lbLookups, buttons);
  const TListManagerActions actions = NewListManagerActions(
      this, buttons, lbLookups, btnClose, false,
      {[this] { Add(); }, [this] { Rename(); }, [this] { Delete(); }, [this](int aDelta) { Move(aDelta); },
       [this] { UpdateActions(); }});
  acNewLookup = actions.Add;
  acRename = actions.Rename;
  acDelete = actions.Delete;
  acMoveUp = actions.MoveUp;
  acMovedown = actions.MoveDown;
  acEditSelectAll = actions.SelectAll;
  // The list is still empty here, so this turns off all the actions that need a row.
  UpdateActions();
  AfterConstruction();
}

bool TSubLookupMgr::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) {
  return RunInputQuery(this, aCaption, aPrompt, aValue);
}

void TSubLookupMgr::Initialize() { Fill(-1); }

QStringList TSubLookupMgr::Names() const {
  QStringList names;
  for (int i = 0; i < lbLookups->count(); ++i) names << lbLookups->item(i)->text();
  return names;
}

// Rebuilds the list and selects aSelectRow; a row out of range, such as the -1 passed after a
// deletion, leaves nothing current, so Rename, Delete and the moves are disabled.
void TSubLookupMgr::Fill(int aSelectRow) {
  lbLookups->clear();
  for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables().List()) lbLookups->addItem(sub->DisplayName());
  if (aSelectRow >= 0 && aSelectRow < lbLookups->count()) lbLookups->setCurrentRow(aSelectRow);
  UpdateActions();
}

// Walks the list from the top, so the rows come in ascending order whatever order they were
// clicked in.
QList<int> TSubLookupMgr::SelectedRows() const {
  QList<int> rows;
  for (int i = 0; i < lbLookups->count(); ++i)
    if (lbLookups->item(i)->isSelected()) rows << i;
  return rows;
}

void TSubLookupMgr::UpdateActions() {
  const QList<int> rows = SelectedRows();
  const int focused = lbLookups->currentRow();
  acRename->setEnabled(focused >= 0 && rows.size() == 1);
  acDelete->setEnabled(focused >= 0 && !rows.isEmpty());
  acMoveUp->setEnabled(rows.size() == 1 && rows.first() > 0);
  acMovedown->setEnabled(rows.size() == 1 && rows.first() < lbLookups->count() - 1);
}

void TSubLookupMgr::Add() {
  // The suggested name counts from one: with three subtables it is "Subtable 4".
  QString name = QStringLiteral("Subtable %1").arg(fLookup->SubTables().Count() + 1);
  if (!InputQuery(QStringLiteral("Enter subtable name"), QStringLiteral("Subtable name"), name)) return;
  fLookup->AddSubTable(name);
  // Must come before Fill, which shows DisplayName as it stands at that moment. Rename keeps the
  // same order.
  fLookup->CreatePrettySubTableNames(false);
  Fill(fLookup->SubTables().Count() - 1);
}

void TSubLookupMgr::Rename() {
  const QList<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  TAbstractFeatureSetLookupSub* sub = fLookup->SubTables().Items(rows.first());
  // The box starts from Name, not from the DisplayName shown in the list.
  QString name = sub->Name();
  if (!InputQuery(QStringLiteral("Enter new name"), QStringLiteral("New name"), name)) return;
  sub->SetName(name);
  fLookup->CreatePrettySubTableNames(false);
  Fill(rows.first());
}

void TSubLookupMgr::Delete() {
  QList<int> rows = SelectedRows();
  if (lbLookups->currentRow() < 0 || rows.isEmpty()) return;
  // Deletes from the highest row down, so the remaining indexes stay right. With rows 1 and 3,
  // deleting 1 first would shift the old row 4 into row 3 and remove the wrong subtable.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) fLookup->SubTables().Delete(row);
  Fill(-1);
}

// Takes the row from the selection and checks the target before the exchange; the moved subtable
// is then selected at its new row, so repeated moves carry it further.
void TSubLookupMgr::Move(int aDelta) {
  const QList<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int row = rows.first();
  if (row + aDelta < 0 || row + aDelta >= fLookup->SubTables().Count()) return;
  fLookup->SubTables().Exchange(row, row + aDelta);
  Fill(row + aDelta);
}

// ---- rule manager

TRuleMgr::TRuleMgr(QWidget* aOwner, TAbstractContextBaseLookupSub* aLookupSub)
    : TBVBaseForm(aOwner), fLookupSub(aLookupSub) {
  setObjectName(QStringLiteral("TRuleMgr"));
  setWindowTitle(QStringLiteral("Rule Manager"));
  SetupFormFontAndColor(this);
  lbRules = new QListWidget(this);
  lbRules->setObjectName(QStringLiteral("lbRules"));
  lbRules->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QVBoxLayout* buttons = nullptr;
  btnOk = NewManagerLayout(this, lbRules, buttons);
  // Replaces the name that NewManagerLayout gave the button.
  btnOk->setObjectName(QStringLiteral("btnOk"));
  const TListManagerActions actions = NewListManagerActions(
      this, buttons, lbRules, btnOk, true,
      {[this] { Add(); }, [this] { Rename(); }, [this] { Delete(); }, [this](int aDelta) { Move(aDelta); },
       [this] { UpdateActions(); }});
  acNewLookup = actions.Add;
  acDelete = actions.Delete;
  acRename = actions.Rename;
  acMoveUp = actions.MoveUp;
  acMovedown = actions.MoveDown;
  acEditSelectAll = actions.SelectAll;
  // In extended selection the current row can change while the selection does not, and
  // UpdateActions here depends on both, so the selection signal alone would not be enough.
  connect(lbRules, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
  UpdateActions();
  AfterConstruction();
}

bool TRuleMgr::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) {
  return RunInputQuery(this, aCaption, aPrompt, aValue);
}

void TRuleMgr::Initialize() { Fill(-1); }

QStringList TRuleMgr::Names() const {
  QStringList names;
  for (int i = 0; i < lbRules->count(); ++i) names << lbRules->item(i)->text();
  return names;
}

// Row i shows rule i, so the handlers can use a list row directly as an index into Rules; any
// change to the rules needs a new Fill.
void TRuleMgr::Fill(int aSelectRow) {
  lbRules->clear();
  for (TContextRule* rule : fLookupSub->Rules()) lbRules->addItem(rule->DisplayName());
  if (aSelectRow >= 0 && aSelectRow < lbRules->count()) lbRules->setCurrentRow(aSelectRow);
  UpdateActions();
}

// Works from the current row and the number of selected rows, where the subtable manager takes the
// selected row itself.
void TRuleMgr::UpdateActions() {
  const int i = lbRules->currentRow();
  const int n = int(lbRules->selectedItems().size());
  const int c = lbRules->count();
  acDelete->setEnabled(i >= 0);
  acRename->setEnabled(i >= 0 && n == 1);
  acMoveUp->setEnabled(i > 0 && n == 1);
  acMovedown->setEnabled(i >= 0 && i < c - 1 && n == 1);
}

void TRuleMgr::Add() {
  QString name = QStringLiteral("Rule %1").arg(fLookupSub->Rules().Count() + 1);
  if (!InputQuery(QStringLiteral("Enter rule name"), QStringLiteral("Rule name"), name)) return;
  auto* rule = new TContextRule(fLookupSub->FeatureSet());
  // The rule is named before it joins the list, and the display names are refreshed before Fill
  // reads them.
  rule->SetName(name);
  fLookupSub->Rules().Add(rule);
  fLookupSub->CreatePrettyRuleNames(false);
  Fill(fLookupSub->Rules().Count() - 1);
}

void TRuleMgr::Rename() {
  const int row = lbRules->currentRow();
  if (row < 0 || row >= fLookupSub->Rules().Count()) return;
  TContextRule* rule = fLookupSub->Rules().Items(row);
  QString name = rule->Name();
  if (!InputQuery(QStringLiteral("Enter new name"), QStringLiteral("New name"), name)) return;
  rule->SetName(name);
  fLookupSub->CreatePrettyRuleNames(false);
  Fill(row);
}

void TRuleMgr::Delete() {
  if (lbRules->currentRow() < 0) return;
  // Runs from the last row up, so each deletion shifts only rows already visited. The list widget
  // is left untouched until Fill, so its selection stays readable during the loop.
  for (int row = lbRules->count() - 1; row >= 0; --row)
    if (lbRules->item(row)->isSelected()) fLookupSub->Rules().Delete(row);
  Fill(-1);
}

void TRuleMgr::Move(int aDelta) {
  const int row = lbRules->currentRow();
  if (row < 0 || row + aDelta < 0 || row + aDelta >= fLookupSub->Rules().Count()) return;
  fLookupSub->Rules().Move(row, row + aDelta);
  Fill(row + aDelta);
}

// ---- lookup selection

TSelectLookupTableForm::TSelectLookupTableForm(QWidget* aOwner, TOpenTypeFeatureSet* aFeatureSet)
    : TBVBaseForm(aOwner),
      fFeatureSet(aFeatureSet),
      fExcludeList(std::make_unique<TFeatureSetLookupReferenceList>(aFeatureSet, false)) {
  // The exclusion list starts out empty and is filled by the opener through ExcludeList before
  // Initialize reads it.
  setObjectName(QStringLiteral("TSelectLookupTableForm"));
  setWindowTitle(QStringLiteral("Select lookup table"));
  SetupFormFontAndColor(this);
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  auto* label = new QLabel(QStringLiteral("&Lookup Table:"), this);
  label->setObjectName(QStringLiteral("lbLeftGlyph"));
  lbLookupTables = new QListWidget(this);
  lbLookupTables->setObjectName(QStringLiteral("lbLookupTables"));
  lbLookupTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
  label->setBuddy(lbLookupTables);
  left->addWidget(label);
  left->addWidget(lbLookupTables, 1);
  layout->addLayout(left, 1);
  auto* right = new QVBoxLayout();
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  right->addWidget(btnOK);
  right->addWidget(btnCancel);
  right->addStretch(1);
  layout->addLayout(right);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lbLookupTables, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  AfterConstruction();
}

// Defined here because the header only forward-declares the type held by fExcludeList, and its
// unique_ptr needs the complete type to delete it.
TSelectLookupTableForm::~TSelectLookupTableForm() = default;

// Starts from an empty list, so it can run again after the exclusions change.
void TSelectLookupTableForm::Initialize() {
  lbLookupTables->clear();
  for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups().List()) {
    if (lookup->GetInternalLookupType() == lookuptype::ChainedContextPositioning) continue;
    if (fExcludeList->Contains(lookup)) continue;
    auto* item = new QListWidgetItem(lookup->DisplayName(), lbLookupTables);
    // Rows are fewer than the feature set's lookups once some are skipped, so a row is no index
    // into Lookups; each item carries its lookup's pointer instead.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(lookup)));
  }
}

// Returns the selection whether the dialog was accepted or cancelled, so the opener has to check
// the dialog's result first. The pointers still belong to the feature set.
QList<TAbstractFeatureSetLookup*> TSelectLookupTableForm::SelectedLookups() const {
  QList<TAbstractFeatureSetLookup*> lookups;
  for (int i = 0; i < lbLookupTables->count(); ++i)
    if (lbLookupTables->item(i)->isSelected())
      lookups << static_cast<TAbstractFeatureSetLookup*>(lbLookupTables->item(i)->data(Qt::UserRole).value<void*>());
  return lookups;
}

}  // namespace qm
