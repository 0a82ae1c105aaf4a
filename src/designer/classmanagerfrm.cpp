/*
 * Edits the glyph classes of a font's feature set and the members of each class. Class edits go to
 * a private copy of the set, which FormShow fills and only Finalize writes back. The class tree
 * drives the rest: a change of selection reaches GroupChange, which sets fActiveGroup and lets
 * RefreshMembers rebuild fMemberRows, the table from row to glyph that the list painter reads.
 * Commands change the copy first and then bring the tree, the member list and the enabled actions
 * in line with it. A small second dialog asks what happens to the rules that use a class being
 * deleted.
 */
#include "designer/classmanagerfrm.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "designer/classtree.h"
#include "designer/designer.texts.h"
#include "designer/glyphpainters.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/utils.dialogs.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.lookupclasses.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Classes from the font's layout and from GDEF share one label; a source without a case of its own
// reads as Unknown.
QString MemberSourceText(TGlyphClassSource aSource) {
  switch (aSource) {
    case TGlyphClassSource::gcsAuto:
      return QStringLiteral("Auto");
    case TGlyphClassSource::gcsFont:
    case TGlyphClassSource::gcsGDEF:
      return QStringLiteral("Font");
    case TGlyphClassSource::gcsUser:
      return QStringLiteral("User");
    case TGlyphClassSource::gcsSingle:
      return QStringLiteral("Single");
    default:
      return QStringLiteral("Unknown");
  }
}

// Adding the action to aOwner makes its shortcut work without a menu or toolbar, which
// acEditSelectAll depends on, as it is placed in neither.
QAction* NewAction(QWidget* aOwner, const char* aName, const QString& aText, const QString& aHint,
                   const QKeySequence& aShortcut = QKeySequence()) {
  auto* action = new QAction(aText, aOwner);
  action->setObjectName(QString::fromLatin1(aName));
  action->setToolTip(aHint);
  action->setStatusTip(aHint);
  action->setShortcut(aShortcut);
  aOwner->addAction(action);
  return action;
}

// The menu takes the same action objects as the toolbar, so one change in UpdateActions enables or
// disables a command in both places.
QMenu* NewMenu(QWidget* aOwner, QWidget* aControl, std::initializer_list<QAction*> aActions) {
  auto* menu = new QMenu(aOwner);
  for (QAction* action : aActions) menu->addAction(action);
  aControl->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(aControl, &QWidget::customContextMenuRequested, menu,
                   [menu, aControl](const QPoint& aAt) { menu->popup(aControl->mapToGlobal(aAt)); });
  return menu;
}

}  // namespace

// ---- the delete choice

TDeleteKernGroupForm::TDeleteKernGroupForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TDeleteKernGroupForm"));
  setWindowTitle(QStringLiteral("How to delete the selected class?"));
  SetupFormFontAndColor(this);
  rgDeleteOption = new QGroupBox(QStringLiteral(" Select delete option "), this);
  rgDeleteOption->setObjectName(QStringLiteral("rgDeleteOption"));
  rbDelete = new QRadioButton(QStringLiteral("Delete associated kerning pairs and mark positionings"), rgDeleteOption);
  rbBreakUp = new QRadioButton(
      QStringLiteral("Break up associated kerning pairs and mark positionings into separate entries"), rgDeleteOption);
  rbDelete->setChecked(true);
  auto* options = new QVBoxLayout(rgDeleteOption);
  options->addWidget(rbDelete);
  options->addWidget(rbBreakUp);
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgDeleteOption);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  AfterConstruction();
}

// DeleteClass relies on these numbers: 0 removes the class along with the rules that use it, 1
// breaks the rules up into separate entries.
int TDeleteKernGroupForm::DeleteOption() const { return rbBreakUp->isChecked() ? 1 : 0; }

// ---- the class manager

TClassManagerForm::TClassManagerForm(TTrueTypeFontManager& aFontManager, TOpenTypeFeatureSet& aFeatureSet)
    : TBVBaseForm(nullptr),
      fFontManager(aFontManager),
      fOriginalSet(aFeatureSet),
      fFeatureSet(std::make_unique<TOpenTypeFeatureSet>(aFeatureSet.FontContainer())) {
  // The copy re-creates every lookup by its type, as the designer's set does.
  RegisterDefaultLookupClasses(*fFeatureSet);
  // The copy gets its masters and variation store here, before FormShow assigns the contents.
  fFeatureSet->SetVariationModel(aFeatureSet.FontMasters(), aFeatureSet.ItemVariationStore());
  setObjectName(QStringLiteral("TClassManagerForm"));
  setWindowTitle(QStringLiteral("Class Manager"));
  SetupFormFontAndColor(this);

  acAddClass = NewAction(this, "acAddClass", QStringLiteral("Add Class"), QStringLiteral("Add a class"));
  acDuplicateClass =
      NewAction(this, "acDuplicateClass", QStringLiteral("Duplicate Class"), QStringLiteral("Duplicate a class"));
  acDelClass = NewAction(this, "acDelClass", QStringLiteral("Delete Class"), QStringLiteral("Delete the selected class"));
  acRename = NewAction(this, "acRename", QStringLiteral("Rename"), QStringLiteral("Rename the selected class"),
                       QKeySequence(Qt::Key_F2));
  acGroupsSort = NewAction(this, "acGroupsSort", QStringLiteral("Keep sorted by name"),
                           QStringLiteral("Keep classes sorted by name"));
  acGroupsSort->setCheckable(true);
  acGroupMoveUp = NewAction(this, "acGroupMoveUp", QStringLiteral("Move &Up"), QStringLiteral("Move the selected class up"));
  acGroupMoveDown =
      NewAction(this, "acGroupMoveDown", QStringLiteral("Move &Down"), QStringLiteral("Move the selected class down"));
  acCleanup = NewAction(this, "acCleanup", QStringLiteral("Cleanup"), QStringLiteral("Remove all unused classes"));
  acAddMembers = NewAction(this, "acAddMembers", QStringLiteral("Add..."), QStringLiteral("Add members"));
  acDeleteMembers =
      NewAction(this, "acDeleteMembers", QStringLiteral("Delete"), QStringLiteral("Delete the selected members"));
  acMemberMoveUp =
      NewAction(this, "acMemberMoveUp", QStringLiteral("Move &Up"), QStringLiteral("Move the selected member up"));
  acMemberMoveDown =
      NewAction(this, "acMemberMoveDown", QStringLiteral("Move &Down"), QStringLiteral("Move the selected member down"));
  acSort = NewAction(this, "acSort", QStringLiteral("&Sort"), QStringLiteral("Sort members"));
  acEditSelectAll = NewAction(this, "acEditSelectAll", QStringLiteral("Select &All"), QStringLiteral("Select all"),
                              QKeySequence(Qt::CTRL | Qt::Key_A));

  // Classes: the filter above the tree, the toolbar below.
  gbClasses = new QGroupBox(QStringLiteral(" Classes "), this);
  gbClasses->setObjectName(QStringLiteral("gbClasses"));
  edFilter = new QLineEdit(gbClasses);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  fTree = new TKerningSetGroupTree(gbClasses, fFeatureSet.get());
  tbClasses = new QToolBar(gbClasses);
  tbClasses->setObjectName(QStringLiteral("tbClasses"));
  for (QAction* action : {acAddClass, acDelClass, acGroupsSort, acGroupMoveUp, acGroupMoveDown, acRename, acCleanup})
    tbClasses->addAction(action);
  // Every command in sight: the pane is as wide as its toolbar.
  tbClasses->setMinimumWidth(tbClasses->sizeHint().width());
  auto* classes = new QVBoxLayout(gbClasses);
  classes->setSpacing(ScaleByPPI(8, logicalDpiY()));
  classes->addWidget(edFilter);
  classes->addWidget(fTree, 1);
  classes->addWidget(tbClasses);
  // Unlike the toolbar, the menu offers Duplicate but not Cleanup.
  NewMenu(this, fTree,
          {acAddClass, acDuplicateClass, acDelClass, acGroupsSort, acGroupMoveUp, acGroupMoveDown, acRename});

  auto* info = new QGroupBox(QStringLiteral(" Class Info "), this);
  lblName = new QLabel(QStringLiteral("-"), info);
  lblName->setObjectName(QStringLiteral("lblName"));
  lblSource = new QLabel(QStringLiteral("-"), info);
  lblSource->setObjectName(QStringLiteral("lblSource"));
  auto* infoLayout = new QGridLayout(info);
  infoLayout->addWidget(new QLabel(QStringLiteral("Name"), info), 0, 0);
  infoLayout->addWidget(lblName, 0, 1);
  infoLayout->addWidget(new QLabel(QStringLiteral("Source"), info), 1, 0);
  infoLayout->addWidget(lblSource, 1, 1);
  infoLayout->setColumnStretch(1, 1);

  auto* members = new QGroupBox(QStringLiteral(" Class Members "), this);
  tbMembers = new QToolBar(members);
  tbMembers->setObjectName(QStringLiteral("tbMembers"));
  for (QAction* action : {acAddMembers, acDeleteMembers, acMemberMoveUp, acMemberMoveDown}) tbMembers->addAction(action);
  tbMembers->setMinimumWidth(tbMembers->sizeHint().width());
  lbGlyphsMembers = new TGlyphPainterListView(members);
  lbGlyphsMembers->setObjectName(QStringLiteral("lbGlyphsMembers"));
  // Several members can be deleted in one go, while moving needs exactly one selected row.
  lbGlyphsMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* membersLayout = new QVBoxLayout(members);
  membersLayout->addWidget(tbMembers);
  membersLayout->addWidget(lbGlyphsMembers, 1);
  NewMenu(this, lbGlyphsMembers, {acAddMembers, acDeleteMembers, acMemberMoveUp, acMemberMoveDown, acSort});

  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* right = new QVBoxLayout();
  right->addWidget(info);
  right->addWidget(members, 1);
  auto* panes = new QHBoxLayout();
  panes->addWidget(gbClasses, 1);
  panes->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);

  TFontContainer* font = &fFontManager.FontContainer();
  fPainter = std::make_unique<TListBoxGlyphPainterSingle>(lbGlyphsMembers, font, font->FontMasters().DefaultMaster());
  fPainter->OnGetSingle = [this](int aIndex, TGlyphContainer*& aGlyph, TOTGPOSValue&) {
    // RefreshMembers refills fMemberRows before it sets the list's count, so the two can differ
    // for a moment. A row outside the table is answered with false instead of being read.
    if (aIndex < 0 || aIndex >= int(fMemberRows.size())) return false;
    aGlyph = fMemberRows[size_t(aIndex)];
    return true;
  };
  lbGlyphsMembers->SetPainter(fPainter.get());

  fTree->OnGroupChange = [this](TKerningSetGroupTree*, TGlyphClass* aGroup) { GroupChange(aGroup); };
  fTree->installEventFilter(this);
  lbGlyphsMembers->installEventFilter(this);
  // Going through the action keeps its condition: nothing is renamed unless exactly one class is
  // selected.
  connect(fTree, &QAbstractItemView::doubleClicked, this, [this] {
    if (acRename->isEnabled()) acRename->trigger();
  });
  connect(lbGlyphsMembers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateActions(); });
  // The filter has to be set before Rebuild, which then lays out the rows for the new text on
  // every change of the edit.
  connect(edFilter, &QLineEdit::textChanged, this, [this](const QString& aText) {
    fTree->SetFilter(aText);
    fTree->Rebuild(true, nullptr);
  });

  connect(acAddClass, &QAction::triggered, this, [this] { AddClass(); });
  connect(acDuplicateClass, &QAction::triggered, this, [this] { DuplicateClass(); });
  connect(acDelClass, &QAction::triggered, this, [this] { DeleteClass(); });
  connect(acRename, &QAction::triggered, this, [this] { Rename(); });
  connect(acGroupsSort, &QAction::triggered, this, [this] { ToggleSorted(); });
  connect(acGroupMoveUp, &QAction::triggered, this, [this] { MoveClass(-1); });
  connect(acGroupMoveDown, &QAction::triggered, this, [this] { MoveClass(1); });
  connect(acCleanup, &QAction::triggered, this, [this] { Cleanup(); });
  connect(acAddMembers, &QAction::triggered, this, [this] { AddMembers(); });
  connect(acDeleteMembers, &QAction::triggered, this, [this] { DeleteMembers(); });
  connect(acMemberMoveUp, &QAction::triggered, this, [this] { MoveMember(-1); });
  connect(acMemberMoveDown, &QAction::triggered, this, [this] { MoveMember(1); });
  connect(acSort, &QAction::triggered, this, [this] { SortMembers(); });
  connect(acEditSelectAll, &QAction::triggered, this, [this] { SelectAll(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(HelpContext); });
  resize(sizeHint().expandedTo(QSize(720, 520)));
  UpdateActions();
  AfterConstruction();
}

TClassManagerForm::~TClassManagerForm() {
  // The tree and the list read the copy and the painter until they go.
  lbGlyphsMembers->SetPainter(nullptr);
  // Left to the base class, the tree would be deleted only after this form's members, and the copy
  // it reads would already be gone.
  delete fTree;
  fTree = nullptr;
}

// OK by itself only closes the dialog. The caller has to call this afterwards, or the edits are
// lost with the copy.
void TClassManagerForm::Finalize() { fOriginalSet.AssignQM14(*fFeatureSet); }

void TClassManagerForm::PrepareScreenshot(int) {
  fTree->SelectRow(1);
  btnOK->setFocus();
}

bool TClassManagerForm::HasMemberPicker() const { return fFontManager.HasGlyphMemberPicker(); }

// aExisting is null when the glyphs are for a new class; AddMembers passes the members the class
// already has.
bool TClassManagerForm::PickMembers(const TGlyphContainerList* aExisting, TSelectedGlyphList& aGlyphs) {
  return fFontManager.SelectCompositeGlyphMembers(fFontManager.SelectedLayerInstance(), aGlyphs,
                                                  TGlyphMemberFormStyle::gmfsKerningGroup, -1, aExisting, QString());
}

// aValue is both the suggested text and the result. It stays untouched on Cancel, so callers must
// go by the return value.
bool TClassManagerForm::InputQuery(const QString& aCaption, const QString& aPrompt, QString& aValue) {
  bool ok = false;
  const QString text = QInputDialog::getText(this, aCaption, aPrompt, QLineEdit::Normal, aValue, &ok);
  if (ok) aValue = text;
  return ok;
}

// aOption is written only when the user confirms; on Cancel it keeps the caller's value.
bool TClassManagerForm::AskDeleteOption(int& aOption) {
  TDeleteKernGroupForm form(this);
  if (form.exec() != QDialog::Accepted) return false;
  aOption = form.DeleteOption();
  return true;
}

void TClassManagerForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // A window can be shown more than once, for instance after being hidden. Running FormShow again
  // would overwrite the edits in the copy with the original set.
  if (fShown) return;
  fShown = true;
  FormShow();
}

void TClassManagerForm::FormShow() {
  // The class to start with was named in the designer's set: its namesake
  // here. Taken first, as the sorting below reports an empty choice.
  TGlyphClass* start = fActiveGroup;
  const bool sorted = AppSettings().GroupManagerSorted;
  // setChecked does not emit triggered, so ToggleSorted does not run and the stored setting is not
  // written back while it is being loaded.
  acGroupsSort->setChecked(sorted);
  fTree->SetKeepSortedByName(sorted);
  UpdateActions();
  fFeatureSet->AssignQM14(fOriginalSet);
  // The counts have to fit the rules just copied before they are used, for instance by
  // DeleteMembers when it chooses its warning.
  RecountReferences();
  fTree->Rebuild(false, start);
  // GroupChange refreshes only when the class differs from fActiveGroup, so the list is filled
  // here whatever the tree has reported.
  RefreshMembers(false);
}

// Called after the first load and after classes are removed or broken up, as these steps change
// which rules use which class.
void TClassManagerForm::RecountReferences() { fFeatureSet->GlyphClasses().CountReferences(); }

// Delete and Insert run the same actions as the toolbar. UpdateActions comes first so that the
// enabled state fits the present selection. The key counts as handled even if the action is
// disabled, so the tree or list does not react to it in its own way.
bool TClassManagerForm::eventFilter(QObject* aObject, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    QAction* action = nullptr;
    if (aObject == fTree && key == Qt::Key_Delete) action = acDelClass;
    if (aObject == fTree && key == Qt::Key_Insert) action = acAddClass;
    if (aObject == lbGlyphsMembers && key == Qt::Key_Delete) action = acDeleteMembers;
    if (aObject == lbGlyphsMembers && key == Qt::Key_Insert) action = acAddMembers;
    if (action) {
      UpdateActions();
      if (action->isEnabled()) action->trigger();
      return true;
    }
  }
  return TBVBaseForm::eventFilter(aObject, aEvent);
}

QList<int> TClassManagerForm::SelectedMemberRows() const {
  QList<int> rows;
  for (const QModelIndex& index : lbGlyphsMembers->selectionModel()->selectedIndexes()) rows << index.row();
  // Qt returns the selected indexes in no particular order. DeleteMembers needs them ascending,
  // both to delete from the back and to take the first as the lowest.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Gives -1 for no selection as well as for several rows, so callers need only one test.
int TClassManagerForm::SingleSelectedMember() const {
  const QList<int> rows = SelectedMemberRows();
  return rows.size() == 1 ? rows.first() : -1;
}

void TClassManagerForm::SelectMemberRow(int aRow) {
  // A row outside the list is ignored and the selection stays as it is.
  if (aRow < 0 || aRow >= lbGlyphsMembers->Count()) return;
  lbGlyphsMembers->selectionModel()->setCurrentIndex(lbGlyphsMembers->model()->index(aRow, 0),
                                                     QItemSelectionModel::ClearAndSelect);
}

// With aKeepMember the current glyph is remembered, not its row, because the order may have
// changed. If Z, A, M becomes A, M, Z while M is current, M is found again at row 1 and selected
// there. The glyph must be read before fMemberRows is cleared. If it is gone, or nothing is to be
// kept, the first row is selected.
void TClassManagerForm::RefreshMembers(bool aKeepMember) {
  gbClasses->setTitle(QStringLiteral(" Classes (%1) ").arg(fFeatureSet->GlyphClasses().NonAutoCount()));
  TGlyphContainer* current = nullptr;
  if (aKeepMember) {
    const QModelIndex index = lbGlyphsMembers->currentIndex();
    if (index.isValid() && index.row() < int(fMemberRows.size())) current = fMemberRows[size_t(index.row())];
  }
  fMemberRows.clear();
  if (fActiveGroup) {
    lblName->setText(fActiveGroup->Name());
    lblSource->setText(MemberSourceText(fActiveGroup->Source()));
    fMemberRows = AsGlyphContainers(fActiveGroup->Glyphs()).ToVector();
  } else {
    lblName->setText(QStringLiteral("-"));
    lblSource->setText(QStringLiteral("-"));
  }
  lbGlyphsMembers->SetCount(int(fMemberRows.size()));
  if (!fMemberRows.empty()) {
    auto at = current ? std::find(fMemberRows.begin(), fMemberRows.end(), current) : fMemberRows.end();
    SelectMemberRow(at == fMemberRows.end() ? 0 : int(at - fMemberRows.begin()));
  }
  UpdateActions();
}

void TClassManagerForm::GroupChange(TGlyphClass* aGroup) {
  // Reporting the same class again does not reload the members, so the selection in the member
  // list survives. A null class empties the list and shows dashes.
  if (aGroup != fActiveGroup) {
    fActiveGroup = aGroup;
    RefreshMembers(false);
  }
  UpdateActions();
}

void TClassManagerForm::UpdateActions() {
  // The destructor sets the tree to null, and from then on there is no selection to ask for.
  if (!fTree) return;
  const int classes = int(fTree->SelectedRows().size());
  // The row of the only selected class, or -1 for none or several. With three unsorted classes,
  // Move Up is enabled for rows 1 and 2 and Move Down for rows 0 and 1.
  const int focused = classes == 1 ? fTree->SelectedRows().first() : -1;
  const QList<int> memberRows = SelectedMemberRows();
  const int members = int(memberRows.size());
  const bool sorted = fTree->KeepSortedByName();
  // A new class starts with a choice of glyphs, so without a picker neither classes nor members
  // can be added. Duplicating takes its glyphs from an existing class and does not need one.
  const bool picker = HasMemberPicker();
  acAddClass->setEnabled(picker);
  acDelClass->setEnabled(classes > 0);
  acDuplicateClass->setEnabled(classes == 1);
  acRename->setEnabled(classes == 1);
  acAddMembers->setEnabled(picker && classes == 1);
  acDeleteMembers->setEnabled(classes == 1 && members > 0);
  acGroupMoveUp->setEnabled(!sorted && classes == 1 && focused > 0);
  acGroupMoveDown->setEnabled(!sorted && classes == 1 && focused >= 0 && focused < fTree->NodeCount() - 1);
  acMemberMoveUp->setEnabled(members == 1 && memberRows.first() > 0);
  acMemberMoveDown->setEnabled(members == 1 && memberRows.first() < lbGlyphsMembers->Count() - 1);
  acSort->setEnabled(lbGlyphsMembers->Count() > 0);
  acEditSelectAll->setEnabled(lbGlyphsMembers->Count() > 0 || fTree->NodeCount() > 0);
}

// ---- class commands

void TClassManagerForm::AddClass() {
  if (!HasMemberPicker()) return;
  TSelectedGlyphList glyphs;
  // The glyphs and the name are both asked for before the class is created, so cancelling either
  // step, or picking no glyphs, leaves the copy unchanged.
  if (!PickMembers(nullptr, glyphs) || glyphs.Count() == 0) return;
  QString name;
  if (!InputQuery(QStringLiteral("Enter class name"), QStringLiteral("Class name"), name)) return;
  auto* glyphClass = new TGlyphClass(fFeatureSet.get(), TGlyphClassSource::gcsUser);
  fFeatureSet->GlyphClasses().Add(glyphClass);
  glyphClass->SetName(name);
  for (int32_t i = 0; i < glyphs.Count(); ++i) glyphClass->AddGlyphByID(glyphs.GetItems(i));
  fTree->Rebuild(false, glyphClass);
  RefreshMembers(false);
}

void TClassManagerForm::DuplicateClass() {
  if (!fActiveGroup) return;
  // For a class named "Caps" the suggested name is "Caps(2)", which the user can still change.
  QString name = fActiveGroup->Name() + QStringLiteral("(2)");
  if (!InputQuery(QStringLiteral("Enter class name"), QStringLiteral("Class name"), name)) return;
  // The duplicate is a user class whatever the source of the original, and it takes over the
  // members in their present order.
  auto* glyphClass = new TGlyphClass(fFeatureSet.get(), TGlyphClassSource::gcsUser);
  fFeatureSet->GlyphClasses().Add(glyphClass);
  glyphClass->SetName(name);
  for (TGlyphContainer* glyph : AsGlyphContainers(fActiveGroup->Glyphs())) glyphClass->AddGlyph(glyph);
  fTree->Rebuild(false, glyphClass);
  RefreshMembers(false);
}

void TClassManagerForm::Rename() {
  if (!fActiveGroup) return;
  QString name = fActiveGroup->Name();
  if (!InputQuery(QStringLiteral("Enter new name"), QStringLiteral("New name"), name)) return;
  fActiveGroup->SetName(name);
  fTree->viewport()->update();
  // The name is read back from the class, so the label shows what the class really holds after
  // SetName.
  lblName->setText(fActiveGroup->Name());
}

void TClassManagerForm::DeleteClass() {
  if (fTree->SelectedRows().isEmpty()) return;
  int option = 0;
  if (!AskDeleteOption(option)) return;
  // The classes are collected before the first one goes, because the loop changes the set that the
  // tree's rows stand for. The one answer given above applies to all of them.
  TGlyphClassReferenceList selection(fFeatureSet.get());
  fTree->GetSelection(selection);
  for (TGlyphClass* glyphClass : selection) {
    if (option == 0)
      fFeatureSet->RemoveClass(glyphClass);
    else
      fFeatureSet->BreakClass(glyphClass);
  }
  // The active class may have just been removed. It is cleared before the tree and the list are
  // refreshed, so that neither works with a class that is gone.
  fActiveGroup = nullptr;
  // Removed rules leave other classes unused, a broken-up class is unused.
  RecountReferences();
  fTree->Rebuild(true, nullptr);
  RefreshMembers(false);
}

void TClassManagerForm::Cleanup() {
  if (!DesignerConfirm(DesignerText("ClassManager.Cleanup"))) return;
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  classes.CleanClasses(TGlyphClassCleanFlags{});
  // The active class may have been unused itself. Without this test RefreshMembers could read the
  // name and glyphs of a removed class.
  if (!classes.Contains(fActiveGroup)) fActiveGroup = nullptr;
  fTree->Rebuild(false, fActiveGroup);
  RefreshMembers(false);
}

void TClassManagerForm::ToggleSorted() {
  const bool sorted = acGroupsSort->isChecked();
  fTree->SetKeepSortedByName(sorted);
  // Stored at once and not in the copy, so the choice holds even if the dialog is cancelled.
  AppSettings().GroupManagerSorted = sorted;
  UpdateActions();
}

void TClassManagerForm::MoveClass(int aDelta) {
  const QList<int> rows = fTree->SelectedRows();
  if (fTree->KeepSortedByName() || rows.size() != 1 || !fActiveGroup) return;
  const int row = rows.first();
  const int target = row + aDelta;
  if (target < 0 || target >= fTree->NodeCount()) return;
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // Tree rows and positions in the class list differ when a filter is set, so both ends are looked
  // up by class. If the tree shows the classes at 0, 3 and 5, moving row 2 up moves the class from
  // 5 to 3. This must come before MoveNode, after which the target row would hold the moved class
  // itself.
  classes.Move(classes.IndexOf(fActiveGroup), classes.IndexOf(fTree->NodeClass(target)));
  fTree->MoveNode(row, target);
  fTree->scrollTo(fTree->model()->index(target, 0));
  UpdateActions();
}

// ---- member commands

void TClassManagerForm::AddMembers() {
  if (!fActiveGroup || !HasMemberPicker()) return;
  TSelectedGlyphList glyphs;
  const TGlyphContainerList existing = AsGlyphContainers(fActiveGroup->Glyphs()).ToList();
  if (!PickMembers(&existing, glyphs) || glyphs.Count() == 0) return;
  for (int32_t i = 0; i < glyphs.Count(); ++i) fActiveGroup->AddGlyphByID(glyphs.GetItems(i));
  // This orders the whole class by glyph ID, not just the new members, and so replaces an order
  // made by moving or by sorting on names.
  fActiveGroup->SortByGlyphId();
  fTree->viewport()->update();
  RefreshMembers(true);
}

void TClassManagerForm::DeleteMembers() {
  const QList<int> rows = SelectedMemberRows();
  if (!fActiveGroup || fTree->SelectedRows().size() != 1 || rows.isEmpty()) return;
  // Deleting every member removes the class itself, together with the rules that use it, so this
  // case asks first and has a separate text for a class in use. Anything but Yes leaves all
  // members in place.
  if (rows.size() == int(fMemberRows.size())) {
    const QString text = DesignerText(fActiveGroup->RefCount() > 0 ? "ClassManager.DeleteAllMembersUsed"
                                                                     : "ClassManager.DeleteAllMembers");
    if (LocalizedMessageDlg(text, TMsgDlgType::mtWarning, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), 0) !=
        TModalResult::mrYes)
      return;
    fFeatureSet->RemoveClass(fActiveGroup);
    fActiveGroup = nullptr;
    RecountReferences();
    fTree->Rebuild(false, nullptr);
    RefreshMembers(false);
    return;
  }
  // From the back, so that the rows still to be deleted keep their numbers. With A B C D E and
  // rows 1 and 3, D goes first and then B, leaving A C E; from the front, row 3 would have become
  // E.
  for (int i = rows.size() - 1; i >= 0; --i) {
    fActiveGroup->DeleteGlyph(rows[i]);
    fMemberRows.erase(fMemberRows.begin() + rows[i]);
  }
  lbGlyphsMembers->SetCount(int(fMemberRows.size()));
  const int lowest = rows.first();
  // The lowest deleted row now holds the member that followed it, here C at row 1. If the deleted
  // rows were at the end, the new last row is taken. At least one member is left at this point, so
  // the result is never -1.
  SelectMemberRow(lowest < int(fMemberRows.size()) ? lowest : lowest - 1);
  fTree->viewport()->update();
  // The row selected above is now the current one, so the refresh finds its glyph again and the
  // selection stays there.
  RefreshMembers(true);
}

void TClassManagerForm::MoveMember(int aDelta) {
  const int row = SingleSelectedMember();
  const int target = row + aDelta;
  // Without a single selected member row is -1. It is tested by itself because a step down would
  // turn it into the valid target 0.
  if (!fActiveGroup || row < 0 || target < 0 || target >= int(fMemberRows.size())) return;
  TGlyphContainer* glyph = AsGlyphContainer(fActiveGroup->Glyph(row));
  // The target counts in the list without the glyph. In A B C, moving B down leaves A C, and
  // inserting at 2 gives A C B.
  fActiveGroup->DeleteGlyph(row);
  fActiveGroup->InsertGlyph(target, glyph);
  // Swapping gives the same order as deleting and inserting only for neighbours, so aDelta has to
  // be 1 or -1, as the two actions pass it. A longer step would need the rows in between shifted
  // too.
  std::swap(fMemberRows[size_t(row)], fMemberRows[size_t(target)]);
  lbGlyphsMembers->SetCount(int(fMemberRows.size()));
  SelectMemberRow(target);
  UpdateActions();
}

void TClassManagerForm::SortMembers() {
  if (!fActiveGroup || fMemberRows.empty()) return;
  // The glyphs are held in a vector of their own, because ClearGlyphs empties the class before
  // they are added back in the new order.
  std::vector<TGlyphContainer*> glyphs = AsGlyphContainers(fActiveGroup->Glyphs()).ToVector();
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const TGlyphContainer* a, const TGlyphContainer* b) {
    // Case counts, so "Zeta" comes before "alpha". The stable sort leaves members with equal names
    // in their former order.
    return QString::compare(a->Name(), b->Name(), Qt::CaseSensitive) < 0;
  });
  fActiveGroup->ClearGlyphs();
  for (TGlyphContainer* glyph : glyphs) fActiveGroup->AddGlyph(glyph);
  RefreshMembers(true);
}

void TClassManagerForm::SelectAll() {
  // The focus decides which list the shortcut means; if neither has it, nothing is selected.
  if (lbGlyphsMembers->hasFocus())
    lbGlyphsMembers->selectAll();
  else if (fTree->hasFocus())
    fTree->selectAll();
  UpdateActions();
}

}  // namespace qm
