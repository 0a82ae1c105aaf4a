/*
 * Runs a modal pick list over a category's missing glyphs. Initialize fills fItems once, and
 * Rebuild turns the items that pass the filter into tree rows, with fVisibleMap leading from a row
 * back to its item. Selection lives in the tree alone, so the count, the Add button and the final
 * result are all read from the rows. fRebuilding mutes the selection signal while rows change in
 * bulk, and each such change ends with one UpdateCount.
 */
#include "overview/missingglyphsfrm.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include "overview/categories/categories.framework.h"

namespace qm {

TFormMissingGlyphs::TFormMissingGlyphs(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormMissingGlyphs"));
  setWindowTitle(QStringLiteral("Missing Glyphs"));
  setMinimumSize(420, 300);
  resize(520, 420);
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  setFont(font);
  lblHeader = new QLabel(QStringLiteral("Missing"), this);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setPlaceholderText(QStringLiteral("Filter"));
  tvMembers = new QTreeWidget(this);
  tvMembers->setObjectName(QStringLiteral("tvMembers"));
  tvMembers->setColumnCount(3);
  tvMembers->setHeaderLabels({QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Details")});
  tvMembers->setColumnWidth(0, 40);
  tvMembers->setColumnWidth(1, 220);
  tvMembers->setColumnWidth(2, 220);
  tvMembers->header()->setStretchLastSection(true);
  tvMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tvMembers->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvMembers->setRootIsDecorated(false);
  tvMembers->setUniformRowHeights(true);
  lblWarning = new QLabel(this);
  lblWarning->setObjectName(QStringLiteral("lblWarning"));
  lblWarning->setWordWrap(true);
  // Hidden until Initialize has rejected members to name; a hidden widget takes no room in the
  // layout.
  lblWarning->hide();
  btnSelectAll = new QPushButton(QStringLiteral("Select All"), this);
  btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
  lblCount = new QLabel(QStringLiteral("0 of 0 selected"), this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  btnOK = new QPushButton(QStringLiteral("Add"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(lblHeader, 0, 0, 1, 5);
  layout->addWidget(edFilter, 1, 0, 1, 5);
  layout->addWidget(tvMembers, 2, 0, 1, 5);
  layout->addWidget(lblWarning, 3, 0, 1, 5);
  layout->addWidget(btnSelectAll, 4, 0);
  layout->addWidget(lblCount, 4, 1);
  // The empty column 2 takes the spare width, which keeps Select All and the count at the left and
  // the two dialog buttons at the right.
  layout->setColumnStretch(2, 1);
  layout->addWidget(btnOK, 4, 3);
  layout->addWidget(btnCancel, 4, 4);
  layout->setRowStretch(2, 1);

  connect(edFilter, &QLineEdit::textChanged, this, [this] { Rebuild(); });
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { SelectAllShown(); });
  // Without the fRebuilding test, selecting n rows one by one would count all the rows again for
  // each of them.
  connect(tvMembers, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!fRebuilding) UpdateCount();
  });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // No row exists yet, so this disables the Add button from the start.
  UpdateCount();
}

// Must run before the dialog is shown, as the constructor leaves the list empty. The number in the
// header counts the listed items, without the rejected ones.
void TFormMissingGlyphs::Initialize(const TAbstractCategory& aCategory, TFontContainer& aFontContainer) {
  QStringList rejected;
  BuildMissingGlyphItems(aCategory, aFontContainer, fItems, &rejected);
  lblHeader->setText(QStringLiteral("%1 - %2 missing").arg(aCategory.DisplayName()).arg(fItems.size()));
  if (!rejected.isEmpty()) {
    lblWarning->setText(QStringLiteral("Not listed, because they are no Unicode characters: %1")
                            .arg(rejected.join(QStringLiteral(", "))));
    lblWarning->show();
  }
  Rebuild();
}

// Selection is carried over by item index, because row numbers shift with the filter. An item that
// the filter hides loses its selection and doesn't get it back when the filter is cleared.
void TFormMissingGlyphs::Rebuild() {
  std::vector<bool> wasSelected(fItems.size(), false);
  // The old rows and the old fVisibleMap still belong together here; both have to be read before
  // they are cleared below.
  for (int row = 0; row < tvMembers->topLevelItemCount(); ++row)
    if (tvMembers->topLevelItem(row)->isSelected() && row < int(fVisibleMap.size()))
      wasSelected[size_t(fVisibleMap[size_t(row)])] = true;
  fRebuilding = true;
  tvMembers->setUpdatesEnabled(false);
  tvMembers->clear();
  fVisibleMap.clear();
  const QString filter = edFilter->text();
  QList<QTreeWidgetItem*> rows;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TMissingGlyphItem& item = fItems[i];
    if (!MissingGlyphItemMatches(item, filter)) continue;
    rows << new QTreeWidgetItem(QStringList{item.PreviewText, item.DisplayName, item.Detail});
    // Pushed in step with rows, so that entry n describes tree row n. If items 0 and 2 of three
    // match, the map is {0, 2} and row 1 stands for item 2.
    fVisibleMap.push_back(int(i));
  }
  tvMembers->addTopLevelItems(rows);
  // Selecting has to wait until the rows are in the tree: setSelected has no effect on an item
  // that belongs to no widget.
  for (int row = 0; row < int(fVisibleMap.size()); ++row)
    if (wasSelected[size_t(fVisibleMap[size_t(row)])]) tvMembers->topLevelItem(row)->setSelected(true);
  tvMembers->setUpdatesEnabled(true);
  fRebuilding = false;
  UpdateCount();
}

void TFormMissingGlyphs::SelectAllShown() {
  fRebuilding = true;
  for (int row = 0; row < tvMembers->topLevelItemCount(); ++row) tvMembers->topLevelItem(row)->setSelected(true);
  fRebuilding = false;
  UpdateCount();
}

void TFormMissingGlyphs::UpdateCount() {
  int selected = 0;
  for (int row = 0; row < tvMembers->topLevelItemCount(); ++row)
    if (tvMembers->topLevelItem(row)->isSelected()) ++selected;
  // The total includes items hidden by the filter: with 3 of 10 items shown and all of them
  // selected, the text is "3 of 10 selected".
  lblCount->setText(QStringLiteral("%1 of %2 selected").arg(selected).arg(fItems.size()));
  btnOK->setEnabled(selected > 0);
}

// Flags the items of the selected rows first and then walks fItems, so the result follows item
// order. Rows filtered out at the time of the call are not in the tree and so not in the result.
void TFormMissingGlyphs::GetCheckedMembers(TMissingMembers& aMembers) const {
  aMembers.clear();
  std::vector<bool> picked(fItems.size(), false);
  for (int row = 0; row < tvMembers->topLevelItemCount() && row < int(fVisibleMap.size()); ++row)
    if (tvMembers->topLevelItem(row)->isSelected()) picked[size_t(fVisibleMap[size_t(row)])] = true;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (picked[i]) aMembers.push_back(fItems[i].Member);
}

bool ShowMissingGlyphsDialog(QWidget* aOwner, const TAbstractCategory& aCategory, TFontContainer& aFontContainer,
                             TMissingMembers& aMembers) {
  // The unique_ptr owns the form even though aOwner is passed to it, so the dialog is gone when
  // this function returns.
  std::unique_ptr<TFormMissingGlyphs> form(TBVBaseForm::Make<TFormMissingGlyphs>(aOwner));
  form->Initialize(aCategory, aFontContainer);
  // On cancel aMembers keeps what the caller had in it; it is replaced just after a confirmation.
  if (form->exec() != QDialog::Accepted) return false;
  form->GetCheckedMembers(aMembers);
  return !aMembers.empty();
}

}  // namespace qm
