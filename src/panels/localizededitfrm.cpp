/*
 * Edits a working copy of one name's texts, one tree row per entry, with row i standing for entry
 * i of SingleNameList. The caller sets the public fields and then calls Initialize, which fills
 * the rows and selects one. A selection change points fSingleName at the entry and loads it into
 * the editors; edits go straight back into that entry, and RefreshRow updates its row. Adding and
 * deleting rebuild the rows and select again. fUpdateUICount is above zero while the code itself
 * changes widgets, so that their signals are not taken for the user's edits.
 */
#include "panels/localizededitfrm.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.languages.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.help.h"
#include "platform/widgets/messagedialog.h"
#include "uicommon/advancededitfrm.h"
#include "uicommon/linebreakmemo.h"

namespace qm {

namespace {
constexpr int kLocalizedEditHelp = 287;

// The language column's text: empty below 1.
QString LanguageText(int32_t aLanguage) { return aLanguage < 1 ? QString() : LanguageNameFromLcid(aLanguage); }

}  // namespace

TLocalizedEditForm::TLocalizedEditForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("LocalizedEditForm"));
  setWindowTitle(QStringLiteral("Edit Localized Name Values"));
  resize(640, 460);
  auto* layout = new QVBoxLayout(this);
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("tbNames"));
  acAdd = toolbar->addAction(QStringLiteral("Add Localized Value"));
  acAdd->setObjectName(QStringLiteral("acAdd"));
  acDelete = toolbar->addAction(QStringLiteral("Delete Localized Values"));
  acDelete->setObjectName(QStringLiteral("acDelete"));
  layout->addWidget(toolbar);
  vstLocalizedNames = new QTreeWidget(this);
  vstLocalizedNames->setObjectName(QStringLiteral("vstLocalizedNames"));
  vstLocalizedNames->setHeaderLabels({QStringLiteral("Language"), QStringLiteral("Content")});
  vstLocalizedNames->setRootIsDecorated(false);
  vstLocalizedNames->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vstLocalizedNames->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstLocalizedNames->header()->resizeSection(0, 160);
  vstLocalizedNames->header()->resizeSection(1, 400);
  layout->addWidget(vstLocalizedNames, 1);

  auto* editRow = new QHBoxLayout();
  auto* grid = new QGridLayout();
  grid->addWidget(new QLabel(QStringLiteral("Language"), this), 0, 0);
  cbLanguageID = new QComboBox(this);
  cbLanguageID->setObjectName(QStringLiteral("cbLanguageID"));
  cbLanguageID->setEditable(true);
  // A typed number stays in the edit field alone; Enter does not add it to the language list.
  cbLanguageID->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(cbLanguageID, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Content"), this), 1, 0, Qt::AlignTop);
  edContent = new QLineEdit(this);
  edContent->setObjectName(QStringLiteral("edContent"));
  // QLineEdit stops at 32767 characters by default and would cut a longer value, which the next
  // edit would then write back.
  edContent->setMaxLength(std::numeric_limits<int>::max());
  grid->addWidget(edContent, 1, 1);
  mmContent = new TLineBreakMemo(this);
  mmContent->setObjectName(QStringLiteral("mmContent"));
  grid->addWidget(mmContent, 2, 1);
  editRow->addLayout(grid, 1);
  fButtonPanel = new QWidget(this);
  auto* buttons = new QVBoxLayout(fButtonPanel);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnFixLineBreaks = new QPushButton(QStringLiteral("Fix Line Breaks"), fButtonPanel);
  btnFixLineBreaks->setObjectName(QStringLiteral("btnFixLineBreaks"));
  btnLoad = new QPushButton(QStringLiteral("&Load..."), fButtonPanel);
  btnLoad->setObjectName(QStringLiteral("btnLoad"));
  btnSave = new QPushButton(QStringLiteral("&Save..."), fButtonPanel);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  buttons->addWidget(btnFixLineBreaks);
  buttons->addWidget(btnLoad);
  buttons->addWidget(btnSave);
  buttons->addStretch(1);
  editRow->addWidget(fButtonPanel);
  layout->addLayout(editRow);

  QDialogButtonBox* box = AddDialogButtonRow(this, kLocalizedEditHelp).Box;
  box->setObjectName(QStringLiteral("Buttons"));
  layout->addWidget(box);

  connect(acAdd, &QAction::triggered, this, [this] { AddEntry(); });
  connect(acDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(vstLocalizedNames, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(cbLanguageID, &QComboBox::currentTextChanged, this, [this] { LanguageIdChanged(); });
  // SelectionChanged fills both editors, but only the one that SingleLine shows may write to the
  // entry. The memo's handler also calls UpdateUI on every change, since an edit can create or
  // remove mixed line breaks.
  connect(edContent, &QLineEdit::textChanged, this, [this](const QString& aText) {
    if (SingleLine) ContentChanged(aText);
  });
  connect(mmContent, &QPlainTextEdit::textChanged, this, [this] {
    if (!SingleLine) ContentChanged(mmContent->RawText());
    UpdateUI();
  });
  connect(btnFixLineBreaks, &QPushButton::clicked, this, [this] { mmContent->FixLineBreaks(); });
  connect(btnLoad, &QPushButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), AppSettings().OpenDialogInitialDirNamingField,
                                     TAdvancedEditForm::DialogFilter(
                                         QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")));
    if (!name.isEmpty()) LoadFromFile(name);
  });
  connect(btnSave, &QPushButton::clicked, this, [this] {
    QString name = QFileDialog::getSaveFileName(
        this, QString(), QString(),
        TAdvancedEditForm::DialogFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")));
    if (name.isEmpty()) return;
    // The suffix is added only when the name has none: "names" becomes "names.txt", while
    // "names.dat" stays as it is.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    SaveToFile(name);
  });
}

TLocalizedEditForm::~TLocalizedEditForm() = default;

// The guard covers the filling of the language box, because adding the first item to an empty
// QComboBox makes it current and emits currentTextChanged. The layout is applied only here, so
// changing SingleLine later does not swap the editors.
void TLocalizedEditForm::Initialize() {
  BeginUpdate();
  cbLanguageID->clear();
  for (const TLocaleLanguageRecord& language : LocaleLanguageTable)
    cbLanguageID->addItem(QString::fromUtf8(language.LCStr), language.LCID);
  cbLanguageID->setCurrentIndex(-1);
  EndUpdate();
  FillRows();
  SelectEntry(SingleNameList.FindName(DefaultNameLanguage));
  ApplyLayout();
  UpdateUI();
}

void TLocalizedEditForm::ApplyLayout() {
  edContent->setVisible(SingleLine);
  mmContent->setVisible(!SingleLine);
  fButtonPanel->setVisible(!SingleLine);
}

// The tree items are made anew, so item pointers taken earlier are dangling afterwards and the
// selection is lost. Callers therefore go on to SelectEntry.
void TLocalizedEditForm::FillRows() {
  BeginUpdate();
  vstLocalizedNames->clear();
  for (int i = 0; i < SingleNameList.Count(); ++i) {
    vstLocalizedNames->addTopLevelItem(new QTreeWidgetItem());
    RefreshRow(i);
  }
  EndUpdate();
}

void TLocalizedEditForm::RefreshRow(int aRow) {
  QTreeWidgetItem* item = vstLocalizedNames->topLevelItem(aRow);
  // An index of -1 gives a null item, so callers can pass on the result of indexOfTopLevelItem
  // unchecked.
  if (item == nullptr || aRow >= SingleNameList.Count()) return;
  const TSingleName& name = *SingleNameList.Get(aRow);
  item->setText(0, LanguageText(name.Language));
  // Name variables are shown as they will be written.
  item->setText(1, FontContainer != nullptr ? FontContainer->GetSingleNameOutput(VarInstance, name) : name.Value);
}

// Finds the entry by address, not by language, so two entries of the same language stay distinct.
// A null or unknown entry selects the first row; with an empty list nothing is selected and the
// editors are cleared.
void TLocalizedEditForm::SelectEntry(const TSingleName* aWanted) {
  BeginUpdate();
  vstLocalizedNames->clearSelection();
  QTreeWidgetItem* wanted = nullptr;
  for (int i = 0; i < SingleNameList.Count(); ++i)
    if (SingleNameList.Get(i) == aWanted) wanted = vstLocalizedNames->topLevelItem(i);
  if (wanted == nullptr) wanted = vstLocalizedNames->topLevelItem(0);
  if (wanted != nullptr) {
    wanted->setSelected(true);
    // NoUpdate moves the current item, from which keyboard navigation starts, without touching the
    // selection just made.
    vstLocalizedNames->setCurrentItem(wanted, 0, QItemSelectionModel::NoUpdate);
  }
  EndUpdate();
  // Must come after EndUpdate, as SelectionChanged returns at once while the count is above zero.
  // Deselecting and selecting thus lead to this one call.
  SelectionChanged();
}

// With several rows selected fSingleName stays null and the editors are emptied and disabled,
// while Delete remains available. The editors are loaded under the guard; without it, loading the
// language box would already write to the entry.
void TLocalizedEditForm::SelectionChanged() {
  if (fUpdateUICount > 0) return;
  const QList<QTreeWidgetItem*> selected = vstLocalizedNames->selectedItems();
  acDelete->setEnabled(!selected.isEmpty());
  fSingleName = nullptr;
  BeginUpdate();
  if (selected.size() == 1) {
    const int row = vstLocalizedNames->indexOfTopLevelItem(selected.front());
    if (row >= 0 && row < SingleNameList.Count()) fSingleName = SingleNameList.Get(row);
  }
  if (fSingleName != nullptr) {
    cbLanguageID->setCurrentIndex(cbLanguageID->findData(fSingleName->Language));
    // findData gives -1 for a language outside the table; its name is then put in as free text, or
    // nothing for a value below 1.
    if (cbLanguageID->currentIndex() < 0) cbLanguageID->setEditText(LanguageText(fSingleName->Language));
    edContent->setText(fSingleName->Value);
    mmContent->SetRawText(fSingleName->Value);
  } else {
    cbLanguageID->setCurrentIndex(-1);
    cbLanguageID->setEditText(QString());
    edContent->clear();
    mmContent->SetRawText(QString());
  }
  EndUpdate();
  UpdateUI();
}

// Runs on each keystroke in the language box. A listed name wins; otherwise the text is read as a
// number, so "1031" gives 1031, while an unfinished name such as "Ger" gives -1, which the row
// shows as an empty language.
void TLocalizedEditForm::LanguageIdChanged() {
  if (fUpdateUICount > 0 || fSingleName == nullptr) return;
  const int index = cbLanguageID->findText(cbLanguageID->currentText());
  if (index >= 0) {
    fSingleName->Language = cbLanguageID->itemData(index).toInt();
  } else {
    bool ok = false;
    const int value = cbLanguageID->currentText().trimmed().toInt(&ok);
    fSingleName->Language = ok ? value : -1;
  }
  // Without a selection value(0) is null, which leads to row -1, and RefreshRow does nothing.
  RefreshRow(SingleNameList.Count() > 0 ? vstLocalizedNames->indexOfTopLevelItem(vstLocalizedNames->selectedItems().value(0)) : -1);
}

void TLocalizedEditForm::ContentChanged(const QString& aText) {
  if (fUpdateUICount > 0 || fSingleName == nullptr) return;
  fSingleName->Value = aText;
  const QList<QTreeWidgetItem*> selected = vstLocalizedNames->selectedItems();
  if (!selected.isEmpty()) RefreshRow(vstLocalizedNames->indexOfTopLevelItem(selected.front()));
}

// Delete is not set here, because it depends on there being a selection and not on a single entry;
// SelectionChanged sets it.
void TLocalizedEditForm::UpdateUI() {
  const bool single = fSingleName != nullptr;
  cbLanguageID->setEnabled(single);
  edContent->setEnabled(single);
  mmContent->setEnabled(single);
  btnLoad->setEnabled(single);
  btnSave->setEnabled(single);
  btnFixLineBreaks->setEnabled(single && mmContent->HasMixedLineBreaks());
}

// The new entry has language 0, shown as an empty cell until one is chosen. The guard nests:
// FillRows raises the count to 2 and lowers it to 1, so signals stay ignored until the outer
// EndUpdate.
void TLocalizedEditForm::AddEntry() {
  BeginUpdate();
  TSingleName* added = SingleNameList.AddName(0, QString());
  FillRows();
  EndUpdate();
  SelectEntry(added);
}

void TLocalizedEditForm::DeleteSelected() {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : vstLocalizedNames->selectedItems())
    rows.push_back(vstLocalizedNames->indexOfTopLevelItem(item));
  // selectedItems promises no row order, and the binary_search below needs sorted input.
  std::sort(rows.begin(), rows.end());
  // From the highest down, so the lower indexes stay right.
  TSingleNameList kept;
  // The remaining entries keep their order: with rows 1 and 3 of four selected, entries 0 and 2
  // are copied.
  for (int i = 0; i < SingleNameList.Count(); ++i)
    if (!std::binary_search(rows.begin(), rows.end(), i))
      kept.AddName(SingleNameList.Get(i)->Language, SingleNameList.Get(i)->Value);
  // Cleared before the list is replaced, since it points to an entry of the old contents.
  fSingleName = nullptr;
  SingleNameList = kept;
  FillRows();
  SelectEntry(nullptr);
}

bool TLocalizedEditForm::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(QStringLiteral("Could not read \"%1\".").arg(aFileName));
    return false;
  }
  // Remembered only once the file has opened, so a failed read leaves the start folder of the next
  // dialog alone.
  AppSettings().OpenDialogInitialDirNamingField = QFileInfo(aFileName).absolutePath();
  // Only the memo is changed here; the entry gets the text through the memo's textChanged handler,
  // and only while SingleLine is false.
  mmContent->SetRawText(TAdvancedEditForm::DecodeText(file.readAll()));
  return true;
}

// A temporary TAdvancedEditForm, not shown here, does the writing, so loading and saving both rely
// on that class for the text's encoding.
bool TLocalizedEditForm::SaveToFile(const QString& aFileName) {
  TAdvancedEditForm writer;
  writer.SetText(mmContent->RawText());
  if (writer.SaveToFile(aFileName)) return true;
  ShowErrorMessage(QStringLiteral("Could not write \"%1\".").arg(aFileName));
  return false;
}

}  // namespace qm
