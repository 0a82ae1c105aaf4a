/*
 * Shows an editor for variable-font definitions and the subsets inside each, working on a copy
 * that ExecuteSubsetsForm hands back only after OK. Selecting a row in the left tree sets
 * fSelectedVariableFont and refills the right tree, whose selected row sets fSelectedSubset. Edits
 * in the fields are written straight into those two objects, and RepaintRows then brings the row
 * texts up to date. fUpdating is the shared lock that keeps text set by the code from being taken
 * for user input. Code that adds, deletes or moves entries holds the lock while it changes the
 * list and refills the tree, then releases it and runs the matching update method.
 */
#include "panels/subsetsfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "document/fontcontainer.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/utils.numbers.h"
#include "platform/localization.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

using I = TVFSubsetInclude;

// "0.#####" with the user's decimal separator and no grouping, read back
// with the user's settings.
QString NumberText(double aValue) { return FloatToStrLocal(aValue, true); }

// False means the text is no number; ValueEdited takes that, an emptied field included, as "value
// not given".
bool ReadNumber(const QString& aText, double& aValue) { return TryStrToFloatLocal(aText, aValue); }

// The default is decoded as UTF-8 because some defaults hold a typographic apostrophe, which
// Latin-1 decoding would garble.
QString Text(const char* aKey, const char* aDefault) {
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey), QString::fromUtf8(aDefault));
}

// The button gets only its icon index here. The image list follows in ReinitDPIAwareness, so a
// change of scale swaps the list and leaves the index alone.
QToolButton* NewAction(QWidget* aParent, QHBoxLayout* aBar, const char* aName, const char* aCaption, const char* aHint,
                       TIconIndex aIcon) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->setText(QString::fromUtf8(aCaption));
  button->setToolTip(QString::fromUtf8(aHint));
  // The picture comes from the shared list of the form's scale (ReinitDPIAwareness).
  SetImageIndex(button, int(aIcon));
  aBar->addWidget(button);
  return button;
}

QTreeWidget* NewTree(QWidget* aParent, const char* aName, bool aMulti) {
  auto* tree = new QTreeWidget(aParent);
  tree->setObjectName(QString::fromLatin1(aName));
  tree->setRootIsDecorated(false);
  tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File name")});
  tree->setSelectionMode(aMulti ? QAbstractItemView::ExtendedSelection : QAbstractItemView::ExtendedSelection);
  return tree;
}

// The rows selected, top to bottom.
std::vector<int> SelectedRows(QTreeWidget* aTree) {
  std::vector<int> rows;
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    if (aTree->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

// A row with no item, such as -1 or any row of an empty tree, just clears the selection. Changing
// the selection emits itemSelectionChanged, so the callers hold fUpdating around this call.
void SelectOnly(QTreeWidget* aTree, int aRow) {
  aTree->clearSelection();
  if (QTreeWidgetItem* item = aTree->topLevelItem(aRow)) {
    aTree->setCurrentItem(item);
    item->setSelected(true);
  }
}

}  // namespace

// A user value hides the limits: a subset with both a user value of 400 and a minimum of 100 reads
// "user=400". Without one, each included limit adds a part with a leading space, so minimum 100
// and maximum 700 give " min=100 max=700", and the trim drops the first space. A subset that
// includes nothing gives an empty text.
QString TSubsetsForm::SubsetValuesText(const TVFSubset& aSubset) {
  const TVFSubsetIncludes in = aSubset.Includes();
  if (in.Contains(I::siUserValue)) return QStringLiteral("user=") + NumberText(aSubset.UserValue());
  QString text;
  if (in.Contains(I::siUserMinimum)) text += QStringLiteral(" min=") + NumberText(aSubset.UserMinimum());
  if (in.Contains(I::siUserDefault)) text += QStringLiteral(" default=") + NumberText(aSubset.UserDefault());
  if (in.Contains(I::siUserMaximum)) text += QStringLiteral(" max=") + NumberText(aSubset.UserMaximum());
  return text.trimmed();
}

TSubsetsForm::TSubsetsForm(QWidget* aOwner) : TBVBaseForm(aOwner), fVariableFonts(std::make_unique<TVFVariableFonts>()) {
  setObjectName(QStringLiteral("TSubsetsForm"));
  setWindowTitle(QStringLiteral("Variable Font - Subsets"));
  setModal(true);
  SetupFormFontAndColor(this);

  auto* members = new QHBoxLayout();
  acAdd = NewAction(this, members, "acAdd", "Add...", "Add variable font", iiAdd);
  acDelete = NewAction(this, members, "acDelete", "Delete", "Delete the selected variable font", iiRemove);
  acMoveUp = NewAction(this, members, "acMoveUp", "Move &Up", "Move the selected variable font up", iiMoveUp);
  acMoveDown = NewAction(this, members, "acMoveDown", "Move &Down", "Move the selected variable font down", iiMoveDown);
  members->addStretch();
  vstVariableFonts = NewTree(this, "vstVariableFonts", true);
  edVFName = new QLineEdit(this);
  edVFName->setObjectName(QStringLiteral("edVFName"));
  edVFFileName = new QLineEdit(this);
  edVFFileName->setObjectName(QStringLiteral("edVFFileName"));
  edVFFileName->setPlaceholderText(QStringLiteral("(optional)"));
  auto* fontForm = new QFormLayout();
  fontForm->addRow(QStringLiteral("Name"), edVFName);
  fontForm->addRow(QStringLiteral("File Name"), edVFFileName);

  auto* subsets = new QHBoxLayout();
  acSubsetsAdd = NewAction(this, subsets, "acSubsetsAdd", "Add...", "Add subset", iiAdd);
  acSubsetsDelete = NewAction(this, subsets, "acSubsetsDelete", "Delete", "Delete the selected subset", iiRemove);
  acSubsetsMoveUp = NewAction(this, subsets, "acSubsetsMoveUp", "Move &Up", "Move the selected subset up", iiMoveUp);
  acSubsetsMoveDown = NewAction(this, subsets, "acSubsetsMoveDown", "Move &Down", "Move the selected subset down", iiMoveDown);
  subsets->addStretch();
  vstSubsets = NewTree(this, "vstSubsets", true);
  cbAxis = new QComboBox(this);
  cbAxis->setObjectName(QStringLiteral("cbAxis"));
  cbSingleValue = new QCheckBox(QStringLiteral("Single value (required with a discrete axis)"), this);
  cbSingleValue->setObjectName(QStringLiteral("cbSingleValue"));
  // The label starts without text because its wording depends on the single-value box;
  // UpdateSubsetControls sets it.
  lblAxisValueDefault = new QLabel(this);
  edAxisValueDefault = new QLineEdit(this);
  edAxisValueDefault->setObjectName(QStringLiteral("edAxisValueDefault"));
  edAxisValueMin = new QLineEdit(this);
  edAxisValueMin->setObjectName(QStringLiteral("edAxisValueMin"));
  edAxisValueMin->setPlaceholderText(QStringLiteral("(leave empty for axis\u2019s minimum)"));
  edAxisValueMax = new QLineEdit(this);
  edAxisValueMax->setObjectName(QStringLiteral("edAxisValueMax"));
  edAxisValueMax->setPlaceholderText(QStringLiteral("(leave empty for axis\u2019s maximum)"));
  auto* subsetForm = new QFormLayout();
  subsetForm->addRow(QStringLiteral("Axis"), cbAxis);
  subsetForm->addRow(cbSingleValue);
  subsetForm->addRow(lblAxisValueDefault, edAxisValueDefault);
  subsetForm->addRow(QStringLiteral("Min Value"), edAxisValueMin);
  subsetForm->addRow(QStringLiteral("Max Value"), edAxisValueMax);

  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; });
  auto* buttons = buttonRow.Box;
  btnOK = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;

  auto* left = new QVBoxLayout();
  left->addLayout(members);
  left->addWidget(vstVariableFonts, 1);
  left->addLayout(fontForm);
  auto* right = new QVBoxLayout();
  right->addLayout(subsets);
  right->addWidget(vstSubsets, 1);
  right->addLayout(subsetForm);
  auto* columns = new QHBoxLayout();
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addWidget(buttons);
  resize(ScaleByPPI(720, FormPPI(this)), ScaleByPPI(420, FormPPI(this)));
  // Has to come after the eight tool buttons are created, since it goes through them by their
  // member pointers.
  ReinitDPIAwareness();

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(acAdd, &QToolButton::clicked, this, [this] { acAddExecute(); });
  connect(acDelete, &QToolButton::clicked, this, [this] { acDeleteExecute(); });
  // The flag is the direction: false moves towards row 0, true towards the last row.
  connect(acMoveUp, &QToolButton::clicked, this, [this] { acMoveExecute(false); });
  connect(acMoveDown, &QToolButton::clicked, this, [this] { acMoveExecute(true); });
  connect(acSubsetsAdd, &QToolButton::clicked, this, [this] { acSubsetsAddExecute(); });
  connect(acSubsetsDelete, &QToolButton::clicked, this, [this] { acSubsetsDeleteExecute(); });
  connect(acSubsetsMoveUp, &QToolButton::clicked, this, [this] { acSubsetsMoveExecute(false); });
  connect(acSubsetsMoveDown, &QToolButton::clicked, this, [this] { acSubsetsMoveExecute(true); });
  // UpdateVariableFontControls returns at once while fUpdating is set, so refilling this tree
  // doesn't reload the fields halfway through.
  connect(vstVariableFonts, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateVariableFontControls(false); });
  // Unlike its counterpart for the left tree, UpdateSubsetControls also runs while fUpdating is
  // set, so it can be entered while FillSubsets is still rebuilding the rows.
  connect(vstSubsets, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSubsetControls(false); });
  // setText emits textChanged as well. Without the fUpdating test, loading a definition into the
  // fields would write back to the selected one, and the null test covers the state with no single
  // row selected.
  connect(edVFName, &QLineEdit::textChanged, this, [this](const QString& aText) {
    if (fUpdating || !fSelectedVariableFont) return;
    fSelectedVariableFont->SetName(aText);
    RepaintRows();
  });
  connect(edVFFileName, &QLineEdit::textChanged, this, [this](const QString& aText) {
    if (fUpdating || !fSelectedVariableFont) return;
    fSelectedVariableFont->SetFileName(aText);
    RepaintRows();
  });
  // Clearing or filling the combo box and setting its index also change the current text. Only a
  // change made outside fUpdating may rename the subset.
  connect(cbAxis, &QComboBox::currentTextChanged, this, [this](const QString& aText) {
    if (fUpdating || !fSelectedSubset) return;
    fSelectedSubset->SetName(aText);
    RepaintRows();
  });
  // The box switches only the siUserValue include, so limits entered earlier stay in the subset
  // and show again once the box is cleared. The update must be forced: the selected subset is
  // still the same object, and an unforced call would leave the label, hints and fields as they
  // were.
  connect(cbSingleValue, &QCheckBox::toggled, this, [this](bool aOn) {
    if (fUpdating || !fSelectedSubset) return;
    fSelectedSubset->SetIncludes(fSelectedSubset->Includes().Change(I::siUserValue, aOn));
    UpdateSubsetControls(true);
    RepaintRows();
  });
  // One handler serves the three number fields; the captured pointer tells ValueEdited which of
  // them changed.
  for (QLineEdit* edit : {edAxisValueDefault, edAxisValueMin, edAxisValueMax})
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { ValueEdited(edit); });
  AfterConstruction();
}

TSubsetsForm::~TSubsetsForm() = default;

// Called at construction, on each show and when the window changes screen. It only swaps the image
// list, so repeated calls do no harm.
void TSubsetsForm::ReinitDPIAwareness() {
  const TImageList* icons = dm().GetScaledIcons(ScaleByPPI(100, FormPPI(this)), true);
  for (QToolButton* button : {acAdd, acDelete, acMoveUp, acMoveDown, acSubsetsAdd, acSubsetsDelete, acSubsetsMoveUp,
                              acSubsetsMoveDown})
    SetImageList(button, icons);
}

// The connection is made here because windowHandle can still be null before the widget has a
// native window. A dialog may be shown more than once, and Qt::UniqueConnection then keeps a
// second connection from being added. That flag works with a pointer to a member function but not
// with a lambda.
void TSubsetsForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // A move to a screen of another density takes the icons of its size.
  if (QWindow* window = windowHandle())
    connect(window, &QWindow::screenChanged, this, &TSubsetsForm::ReinitDPIAwareness, Qt::UniqueConnection);
  ReinitDPIAwareness();
}

// Must run before the dialog is used, as it fills the working copy and the axis list. The axis
// names go in first because UpdateSubsetControls looks up the subset's name among them. The first
// definition is selected, or none when the list is empty.
void TSubsetsForm::Initialize(TFontContainer& aFontContainer) {
  fFontContainer = &aFontContainer;
  fUpdating = true;
  cbAxis->clear();
  TVariationAxes& axes = aFontContainer.VariationAxes();
  for (int i = 0; i < axes.Used(); ++i) cbAxis->addItem(axes[i]->Names.DefaultName());
  fUpdating = false;
  // From here on edits touch this copy, so the container's own definitions stay unchanged if the
  // user cancels.
  fVariableFonts->Assign(aFontContainer.VariableFonts());
  FillVariableFonts(fVariableFonts->Count() > 0 ? 0 : -1);
  UpdateVariableFontControls(true);
  UpdateSubsetControls(true);
}

// Rebuilds the rows in list order, so row i stands for definition i; the other methods use row
// numbers as list indexes. Pass -1 to select nothing. The earlier fUpdating value is put back
// rather than cleared, so a caller that already holds the lock keeps it.
void TSubsetsForm::FillVariableFonts(int aSelect) {
  const bool was = fUpdating;
  fUpdating = true;
  vstVariableFonts->clear();
  for (int i = 0; i < fVariableFonts->Count(); ++i)
    vstVariableFonts->addTopLevelItem(
        new QTreeWidgetItem({(*fVariableFonts)[i]->Name(), (*fVariableFonts)[i]->FileName()}));
  SelectOnly(vstVariableFonts, aSelect);
  fUpdating = was;
}

// Shows the subsets of fSelectedVariableFont, which must therefore be set before the call; with
// null the tree stays empty. fUpdating is restored as in FillVariableFonts.
void TSubsetsForm::FillSubsets(int aSelect) {
  const bool was = fUpdating;
  fUpdating = true;
  vstSubsets->clear();
  if (fSelectedVariableFont)
    for (int i = 0; i < fSelectedVariableFont->Count(); ++i)
      vstSubsets->addTopLevelItem(new QTreeWidgetItem(
          {(*fSelectedVariableFont)[i]->Name(), SubsetValuesText(*(*fSelectedVariableFont)[i])}));
  SelectOnly(vstSubsets, aSelect);
  fUpdating = was;
}

// Rewrites the texts in place instead of refilling the trees, which would drop the selection on
// each keystroke. Both loops stop at the shorter of tree and list, so a tree that is out of step
// with its list is not read past its end.
void TSubsetsForm::RepaintRows() {
  for (int i = 0; i < vstVariableFonts->topLevelItemCount() && i < fVariableFonts->Count(); ++i) {
    vstVariableFonts->topLevelItem(i)->setText(0, (*fVariableFonts)[i]->Name());
    vstVariableFonts->topLevelItem(i)->setText(1, (*fVariableFonts)[i]->FileName());
  }
  if (!fSelectedVariableFont) return;
  for (int i = 0; i < vstSubsets->topLevelItemCount() && i < fSelectedVariableFont->Count(); ++i) {
    vstSubsets->topLevelItem(i)->setText(0, (*fSelectedVariableFont)[i]->Name());
    vstSubsets->topLevelItem(i)->setText(1, SubsetValuesText(*(*fSelectedVariableFont)[i]));
  }
}

// Derives the current definition from the selection: exactly one selected row gives that
// definition, none or several give null. The fields and the subset tree are reloaded only if the
// definition changed or aForce is set. Force it after an add or delete, where comparing pointers
// alone doesn't tell whether the fields are still right.
void TSubsetsForm::UpdateVariableFontControls(bool aForce) {
  if (fUpdating) return;
  fUpdating = true;
  const std::vector<int> rows = SelectedRows(vstVariableFonts);
  TVFVariableFont* current = rows.size() == 1 ? (*fVariableFonts)[rows[0]] : nullptr;
  if (aForce || current != fSelectedVariableFont) {
    fSelectedVariableFont = current;
    edVFName->setEnabled(current);
    edVFFileName->setEnabled(current);
    edVFName->setText(current ? current->Name() : QString());
    edVFFileName->setText(current ? current->FileName() : QString());
    // fSelectedVariableFont was set above because FillSubsets reads it. The first subset is
    // selected if there is one.
    FillSubsets(current && current->Count() > 0 ? 0 : -1);
    vstSubsets->setEnabled(current);
  }
  acSubsetsAdd->setEnabled(fSelectedVariableFont);
  // Deleting works on several rows, so one selected row or more is enough, while moving needs
  // exactly one.
  acDelete->setEnabled(!rows.empty());
  // -1 stands for "no single row" and disables both moves. With three definitions, row 0 can only
  // go down, row 1 both ways and row 2 only up.
  const int at = rows.size() == 1 ? rows[0] : -1;
  acMoveUp->setEnabled(at > 0);
  acMoveDown->setEnabled(at >= 0 && at < fVariableFonts->Count() - 1);
  // Clearing the flag outright is right here, because the method returns early if it was set on
  // entry.
  fUpdating = false;
  // The right side always follows: its buttons depend on the definition chosen above, even when
  // the fields were not reloaded.
  UpdateSubsetControls(aForce);
}

// Loads the single selected subset into the fields, or empties and disables them when there is
// none. It takes the lock itself and restores the earlier value, because it can be called both
// with and without fUpdating set.
void TSubsetsForm::UpdateSubsetControls(bool aForce) {
  const bool was = fUpdating;
  fUpdating = true;
  const std::vector<int> rows = SelectedRows(vstSubsets);
  // The row is checked against the subset count because this can run while the tree still shows
  // rows that the list no longer has.
  TVFSubset* current =
      fSelectedVariableFont && rows.size() == 1 && rows[0] < fSelectedVariableFont->Count() ? (*fSelectedVariableFont)[rows[0]]
                                                                                            : nullptr;
  if (aForce || current != fSelectedSubset) {
    fSelectedSubset = current;
    for (QWidget* control : std::initializer_list<QWidget*>{cbAxis, cbSingleValue, edAxisValueDefault})
      control->setEnabled(current);
    if (current) {
      // findText gives -1 for a name that is not among the axes, such as the "New" of a fresh
      // subset in a font without an axis of that name. The box is then blank, and the subset keeps
      // its name until the user picks an axis.
      cbAxis->setCurrentIndex(cbAxis->findText(current->Name()));
      const TVFSubsetIncludes in = current->Includes();
      const bool single = in.Contains(I::siUserValue);
      cbSingleValue->setChecked(single);
      lblAxisValueDefault->setText(single ? Text("Subsets.UserValue", "User Value")
                                          : Text("Subsets.DefaultValue", "Default Value"));
      edAxisValueDefault->setPlaceholderText(single ? Text("Subsets.Required", "(required)")
                                                    : Text("Subsets.DefaultValueHint", "(leave empty for axis\u2019s default)"));
      // A pinned axis has no range, so the two limits are disabled and their fields emptied. Only
      // the display is emptied: fUpdating keeps ValueEdited from removing the stored limits.
      edAxisValueMin->setEnabled(!single);
      edAxisValueMax->setEnabled(!single);
      if (single) {
        edAxisValueDefault->setText(NumberText(current->UserValue()));
        edAxisValueMin->clear();
        edAxisValueMax->clear();
      } else {
        // An empty field stands for a limit that isn't included. Showing the stored number instead
        // would make an unset default look like one the user chose.
        edAxisValueDefault->setText(in.Contains(I::siUserDefault) ? NumberText(current->UserDefault()) : QString());
        edAxisValueMin->setText(in.Contains(I::siUserMinimum) ? NumberText(current->UserMinimum()) : QString());
        edAxisValueMax->setText(in.Contains(I::siUserMaximum) ? NumberText(current->UserMaximum()) : QString());
      }
    } else {
      cbAxis->setCurrentIndex(-1);
      cbSingleValue->setChecked(false);
      lblAxisValueDefault->setText(Text("Subsets.DefaultValue", "Default Value"));
      for (QLineEdit* edit : {edAxisValueDefault, edAxisValueMin, edAxisValueMax}) {
        edit->clear();
        edit->setEnabled(false);
      }
    }
  }
  acSubsetsDelete->setEnabled(!rows.empty());
  // Gives -1 unless a single subset is current, with the same bounds for the moves as in the left
  // tree.
  const int at = fSelectedSubset && rows.size() == 1 ? rows[0] : -1;
  acSubsetsMoveUp->setEnabled(at > 0);
  acSubsetsMoveDown->setEnabled(at >= 0 && fSelectedVariableFont && at < fSelectedVariableFont->Count() - 1);
  fUpdating = was;
}

// Stores one field's text in the selected subset as it is typed. A readable number sets the value
// and its include; an empty or unreadable text removes the include. Typing "300" in the minimum
// field passes through 3 and 30, and each step is stored and shown in the row.
void TSubsetsForm::ValueEdited(QLineEdit* aEdit) {
  if (fUpdating || !fSelectedSubset) return;
  TVFSubset& subset = *fSelectedSubset;
  double value = 0;
  const bool number = ReadNumber(aEdit->text(), value);
  // This copy is changed only when an include is removed. After a setter the set is read from the
  // subset again, so that the SetIncludes at the end doesn't undo what the setter did to it.
  TVFSubsetIncludes in = subset.Includes();
  // This field has two meanings: the user value when the single-value box is checked, otherwise
  // the axis default.
  if (aEdit == edAxisValueDefault) {
    if (number && cbSingleValue->isChecked()) {
      subset.SetUserValue(value);
      in = subset.Includes().Include(I::siUserValue);
    } else if (number) {
      subset.SetUserDefault(value);
      in = subset.Includes().Include(I::siUserDefault);
    } else {
      // Both includes go, since an empty field gives neither a user value nor a default.
      in.Exclude(I::siUserValue).Exclude(I::siUserDefault);
    }
  } else {
    const bool minimum = aEdit == edAxisValueMin;
    if (number) {
      minimum ? subset.SetUserMinimum(value) : subset.SetUserMaximum(value);
      in = subset.Includes();
    } else {
      in.Exclude(minimum ? I::siUserMinimum : I::siUserMaximum);
    }
  }
  subset.SetIncludes(in);
  RepaintRows();
}

// The new definition goes to the end of the list, so its row is Count() - 1. Its default name
// appears in the name field, ready to be changed.
void TSubsetsForm::acAddExecute() {
  fUpdating = true;
  fVariableFonts->Add(std::make_unique<TVFVariableFont>())->SetName(QStringLiteral("New"));
  FillVariableFonts(fVariableFonts->Count() - 1);
  fUpdating = false;
  UpdateVariableFontControls(true);
}

void TSubsetsForm::acDeleteExecute() {
  const std::vector<int> rows = SelectedRows(vstVariableFonts);
  fUpdating = true;
  // Deletes from the bottom up so that the remaining row numbers stay valid. With rows 1 and 3
  // selected, removing 1 first would move the old row 3 to 2, and the second delete would hit the
  // wrong entry.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) fVariableFonts->Delete(*it);
  // Both pointers may refer to what was just deleted, so they are cleared before the trees are
  // rebuilt.
  fSelectedVariableFont = nullptr;
  fSelectedSubset = nullptr;
  FillVariableFonts(-1);
  fUpdating = false;
  UpdateVariableFontControls(true);
}

// Swaps the selected definition with its neighbour and lets the selection follow it, so repeated
// clicks carry the same entry along. A move past either end is ignored here too, as the method is
// public and can be called without the buttons.
void TSubsetsForm::acMoveExecute(bool aDown) {
  const std::vector<int> rows = SelectedRows(vstVariableFonts);
  if (rows.size() != 1) return;
  const int from = rows[0];
  const int to = aDown ? from + 1 : from - 1;
  if (to < 0 || to >= fVariableFonts->Count()) return;
  fVariableFonts->Exchange(from, to);
  fUpdating = true;
  FillVariableFonts(to);
  fUpdating = false;
  // Needs no force: if the row still gives the same object, its fields are already right and only
  // the buttons need a new state.
  UpdateVariableFontControls(false);
}

// The list of definitions isn't touched, so only the right tree is refilled. The forced update
// then loads the new subset into the fields.
void TSubsetsForm::acSubsetsAddExecute() {
  if (!fSelectedVariableFont) return;
  fUpdating = true;
  fSelectedSubset = fSelectedVariableFont->AddSubset();
  fSelectedSubset->SetName(QStringLiteral("New"));
  FillSubsets(fSelectedVariableFont->Count() - 1);
  fUpdating = false;
  UpdateSubsetControls(true);
}

void TSubsetsForm::acSubsetsDeleteExecute() {
  if (!fSelectedVariableFont) return;
  const std::vector<int> rows = SelectedRows(vstSubsets);
  fUpdating = true;
  // Goes from the bottom up for the same reason as in acDeleteExecute.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it < fSelectedVariableFont->Count()) fSelectedVariableFont->Delete(*it);
  // Cleared before the refill, because the tree's selection signal can reach UpdateSubsetControls
  // while FillSubsets runs.
  fSelectedSubset = nullptr;
  FillSubsets(-1);
  fUpdating = false;
  UpdateSubsetControls(true);
}

// Works like acMoveExecute, within the subsets of the selected definition.
void TSubsetsForm::acSubsetsMoveExecute(bool aDown) {
  if (!fSelectedVariableFont) return;
  const std::vector<int> rows = SelectedRows(vstSubsets);
  if (rows.size() != 1) return;
  const int from = rows[0];
  const int to = aDown ? from + 1 : from - 1;
  if (to < 0 || to >= fSelectedVariableFont->Count()) return;
  fSelectedVariableFont->Exchange(from, to);
  fUpdating = true;
  FillSubsets(to);
  fUpdating = false;
  UpdateSubsetControls(false);
}

// Anything but OK returns false before aResult is touched. After OK the definitions are copied out
// while the form still exists, since it owns the working copy and is destroyed on return.
bool ExecuteSubsetsForm(QWidget* aOwner, TFontContainer& aFont, TVFVariableFonts& aResult) {
  std::unique_ptr<TSubsetsForm> form(TBVBaseForm::Make<TSubsetsForm>(aOwner));
  form->Initialize(aFont);
  if (form->exec() != QDialog::Accepted) return false;
  form->Finalize();
  aResult.Assign(form->VariableFonts());
  return true;
}

}  // namespace qm
