/*
 * Edits a list of coloured, named tags on a private copy, fTags, taken from the font container by
 * Initialize. Row n of the tree is tag n, and structural changes alter fTags first and then
 * rebuild all rows through FillRows. UpdateTagControls follows each rebuild, as it renews
 * fSelectedTag, the tag that the colour button and name box write to. fUpdating marks changes made
 * by code, so that the signals they cause do not edit a tag.
 */
#include "dialogs/tagsfrm.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "document/fontcontainer.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/ravl.system.h"

namespace qm {

namespace {

// Opaque navy in ARGB order, the same colour the button shows when no tag is selected.
constexpr TAlphaColor kNavyTag = 0xFF000080u;
// The item data role through which FillRows and SetButtonColor pass the colour to the delegate.
constexpr int kTagColorRole = Qt::UserRole + 1;

// Column 0: the tag's colour as a swatch with a black outline, as wide as
// the row is high and two thirds of that high, centred.
class TTagSwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    // The base class paints first, so the selection background lies under the swatch.
    QStyledItemDelegate::paint(aPainter, aOption, aIndex);
    if (aIndex.column() != 0) return;
    const QRect cell = aOption.rect;
    const int w = cell.height();
    const int h = cell.height() * 2 / 3;
    // In a cell 48 wide and 18 high the swatch is 18 by 12, placed 15 from the left and 3 from the
    // top.
    const QRect swatch(cell.left() + (cell.width() - w) / 2, cell.top() + (cell.height() - h) / 2, w, h);
    aPainter->save();
    aPainter->setPen(Qt::black);
    aPainter->setBrush(aIndex.data(kTagColorRole).value<QColor>());
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height, so both are reduced by one.
    aPainter->drawRect(swatch.adjusted(0, 0, -1, -1));
    aPainter->restore();
  }
};

}  // namespace

TTagsForm::TTagsForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TagsForm"));
  setWindowTitle(QStringLiteral("Tags Settings"));
  SetupFormFontAndColor(this);
  resize(380, 400);
  auto* root = new QVBoxLayout(this);
  tbMembers = new QToolBar(this);
  tbMembers->setObjectName(QStringLiteral("tbMembers"));
  tbMembers->setToolButtonStyle(Qt::ToolButtonTextOnly);
  acAdd = tbMembers->addAction(QStringLiteral("Add..."));
  acAdd->setToolTip(QStringLiteral("Add tag"));
  acDelete = tbMembers->addAction(QStringLiteral("Delete"));
  acDelete->setToolTip(QStringLiteral("Delete the selected tag"));
  acMoveUp = tbMembers->addAction(QStringLiteral("Move &Up"));
  acMoveUp->setToolTip(QStringLiteral("Move the selected tag up"));
  acMoveDown = tbMembers->addAction(QStringLiteral("Move &Down"));
  acMoveDown->setToolTip(QStringLiteral("Move the selected tag down"));
  acCleanup = new QAction(QStringLiteral("Cleanup"), this);
  acCleanup->setVisible(false);
  root->addWidget(tbMembers);
  vstTags = new QTreeWidget(this);
  vstTags->setObjectName(QStringLiteral("vstTags"));
  vstTags->setColumnCount(3);
  vstTags->setHeaderLabels({QStringLiteral("Color"), QStringLiteral("Name"), QStringLiteral("Count")});
  vstTags->setHeaderHidden(true);
  vstTags->setRootIsDecorated(false);
  vstTags->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The view does not take ownership of a delegate; the parent given here frees it.
  vstTags->setItemDelegateForColumn(0, new TTagSwatchDelegate(vstTags));
  vstTags->header()->resizeSection(0, 48);
  vstTags->header()->resizeSection(1, 220);
  root->addWidget(vstTags, 1);
  auto* edit = new QHBoxLayout;
  btnColor = new QPushButton(this);
  btnColor->setObjectName(QStringLiteral("btnColor"));
  btnColor->setFixedWidth(48);
  cbName = new QComboBox(this);
  cbName->setObjectName(QStringLiteral("cbName"));
  cbName->setEditable(true);
  // Pressing Enter must not add the typed name to the list of suggestions.
  cbName->setInsertPolicy(QComboBox::NoInsert);
  cbName->addItems({QStringLiteral("Important"), QStringLiteral("Incomplete"), QStringLiteral("Completed"),
                    QStringLiteral("Review"), QStringLiteral("Workspace")});
  edit->addWidget(btnColor);
  edit->addWidget(cbName, 1);
  root->addLayout(edit);
  const TDialogButtonRow row = AddDialogButtonRowWithHelp(this, &OnHelp, HelpContext, QStringLiteral("btnOk"));
  btnOk = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  root->addWidget(row.Box);

  // Changes the colour and returns true only when the dialog is accepted, so cancelling leaves the
  // caller's value as it was.
  ChooseColor = [this](QColor& aColor) {
    QColorDialog dialog(aColor, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    aColor = dialog.selectedColor();
    return true;
  };
  connect(acAdd, &QAction::triggered, this, [this] { Add(); });
  connect(acDelete, &QAction::triggered, this, [this] { Delete(); });
  connect(acMoveUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
  connect(acMoveDown, &QAction::triggered, this, [this] { MoveSelected(1); });
  connect(vstTags, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!fUpdating) UpdateTagControls();
  });
  connect(btnColor, &QPushButton::clicked, this, [this] {
    QColor color = fButtonColor;
    if (ChooseColor && ChooseColor(color)) SetButtonColor(color);
  });
  connect(cbName, &QComboBox::editTextChanged, this, [this](const QString& aText) {
    // setEditText in UpdateTagControls also fires this signal; without the check, showing a tag
    // would write to it.
    if (fUpdating || !fSelectedTag) return;
    fSelectedTag->SetTagDescription(aText);
    // Only the one cell is changed. A rebuild by FillRows would drop the selection after every key
    // press.
    if (QTreeWidgetItem* row = vstTags->topLevelItem(fTags.IndexOf(fSelectedTag))) row->setText(1, aText);
  });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  UpdateTagControls();
}

void TTagsForm::Initialize(TFontContainer& aFontContainer) {
  fFontContainer = &aFontContainer;
  fTags.Assign(aFontContainer.Tags());
  fTags.RebuildIds();
  FillRows();
  UpdateTagControls();
}

void TTagsForm::FillRows() {
  // The old value is restored instead of false, because Add calls this with the flag already up
  // and needs it to stay up.
  const bool was = fUpdating;
  fUpdating = true;
  // Deletes all items and with them the selection, so a caller that wants a row selected must
  // select it again.
  vstTags->clear();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < fTags.Count(); ++i) {
    auto* row = new QTreeWidgetItem({QString(), fTags.Items(i)->TagDescription(), QString()});
    row->setData(0, kTagColorRole, QColor::fromRgba(fTags.Items(i)->TagColor()));
    rows << row;
  }
  vstTags->addTopLevelItems(rows);
  fUpdating = was;
}

// Returns the rows in ascending order, so first() is the topmost selected one.
QList<int> TTagsForm::SelectedRows() const {
  QList<int> rows;
  for (int i = 0; i < vstTags->topLevelItemCount(); ++i)
    if (vstTags->topLevelItem(i)->isSelected()) rows << i;
  return rows;
}

// Changes only what the button shows; SetButtonColor also stores the colour in the selected tag.
void TTagsForm::ShowButtonColor(const QColor& aColor) {
  fButtonColor = aColor;
  QPixmap swatch(24, 12);
  swatch.fill(aColor);
  btnColor->setIcon(QIcon(swatch));
}

void TTagsForm::SetButtonColor(const QColor& aColor) {
  ShowButtonColor(aColor);
  if (fUpdating || !fSelectedTag) return;
  // Forces full opacity, so pure red is stored as 0xFFFF0000.
  fSelectedTag->SetTagColor(aColor.rgb() | 0xFF000000u);
  if (QTreeWidgetItem* row = vstTags->topLevelItem(fTags.IndexOf(fSelectedTag)))
    row->setData(0, kTagColorRole, QColor::fromRgba(fSelectedTag->TagColor()));
}

// Brings the controls in line with the selection. It must run after tags are deleted, since
// fSelectedTag could otherwise still point to a removed entry.
void TTagsForm::UpdateTagControls() {
  const bool was = fUpdating;
  fUpdating = true;
  const QList<int> rows = SelectedRows();
  // With several rows selected, the topmost tag is the one shown and edited.
  fSelectedTag = rows.isEmpty() || !fTags.ValidIndex(rows.first()) ? nullptr : fTags.Items(rows.first());
  btnColor->setEnabled(fSelectedTag != nullptr);
  cbName->setEnabled(fSelectedTag != nullptr);
  if (fSelectedTag) {
    ShowButtonColor(QColor::fromRgba(fSelectedTag->TagColor()));
    cbName->setEditText(fSelectedTag->TagDescription());
    acMoveUp->setEnabled(rows.size() == 1 && rows.first() > 0);
    // Moving needs exactly one selected row: of three tags, row 2 cannot go down, and row 0 cannot
    // go up.
    acMoveDown->setEnabled(rows.size() == 1 && rows.first() < fTags.Count() - 1);
  } else {
    ShowButtonColor(QColor(0, 0, 128));
    cbName->setEditText(QString());
    acMoveUp->setEnabled(false);
    acMoveDown->setEnabled(false);
  }
  acDelete->setEnabled(!rows.isEmpty());
  fUpdating = was;
}

void TTagsForm::Add() {
  // Held up until the new row is selected, so the controls are refreshed once, with the tree and
  // fTags in step.
  fUpdating = true;
  TTagEntry* entry = fTags.AddTag();
  entry->SetTagColor(kNavyTag);
  entry->SetTagDescription(QStringLiteral("Tag"));
  FillRows();
  QTreeWidgetItem* last = vstTags->topLevelItem(vstTags->topLevelItemCount() - 1);
  vstTags->setCurrentItem(last, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  fUpdating = false;
  UpdateTagControls();
}

void TTagsForm::Delete() {
  QList<int> rows = SelectedRows();
  // Deletes from the highest row down, so the remaining numbers stay valid. With rows 1 and 3
  // selected, deleting 1 first would shift the other tag to 2.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) fTags.Delete(row);
  FillRows();
  UpdateTagControls();
}

void TTagsForm::MoveSelected(int aBy) {
  const QList<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int to = rows.first() + aBy;
  // Stops a move past either end.
  if (!fTags.ValidIndex(to)) return;
  fTags.Move(rows.first(), to);
  FillRows();
  // The rebuild lost the selection, so the moved tag is selected at its new row and can be moved
  // again at once.
  vstTags->setCurrentItem(vstTags->topLevelItem(to), 0,
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  UpdateTagControls();
}

}  // namespace qm
