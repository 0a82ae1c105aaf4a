/*
 * Builds the search and replace dialogs and keeps the histories of their text boxes. The widgets
 * hold the state themselves: the getters and setters read and write them directly, so a caller can
 * fill the dialog before showing it and read it after it closes. The replace dialog builds on the
 * search dialog and adds a second row to its form layout. On OK, done moves the entered texts to
 * the top of their lists, so a history should be read after that.
 */
#include "designer/textsearchfrms.h"
#include "foundation/gui/forms.buttonrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Limits what HistoryOf returns, not the list in the box, which can grow longer.
constexpr int kHistoryEntries = 10;

// Qt would otherwise add typed text to the list when Enter is pressed, in addition to what
// MoveTextToTop does.
QComboBox* MakeTextBox(QWidget* aOwner, const char* aName) {
  auto* box = new QComboBox(aOwner);
  box->setObjectName(QString::fromLatin1(aName));
  box->setEditable(true);
  // The dialog orders the list itself on OK.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(260);
  return box;
}

}  // namespace

TTextSearchDialog::TTextSearchDialog(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TTextSearchDialog"));
  setWindowTitle(QStringLiteral("Search Text"));
  SetupFormFontAndColor(this);
  cbSearchText = MakeTextBox(this, "cbSearchText");
  fTextRows = new QFormLayout();
  fTextRows->addRow(QStringLiteral("&Search for:"), cbSearchText);

  // The dialog is just the first parent: adding a box to the group's layout below makes the group
  // its parent.
  const auto check = [this](const char* aName, const char* aText) {
    auto* box = new QCheckBox(QString::fromLatin1(aText), this);
    box->setObjectName(QString::fromLatin1(aName));
    return box;
  };
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  options->setObjectName(QStringLiteral("gbSearchOptions"));
  cbSearchCaseSensitive = check("cbSearchCaseSensitive", "C&ase sensitivity");
  cbSearchWholeWords = check("cbSearchWholeWords", "&Whole words only");
  cbSearchFromCursor = check("cbSearchFromCursor", "Search from &caret");
  cbSearchSelectedOnly = check("cbSearchSelectedOnly", "&Selected text only");
  cbRegularExpression = check("cbRegularExpression", "&Regular expression");
  auto* optionRows = new QVBoxLayout(options);
  for (QCheckBox* box :
       {cbSearchCaseSensitive, cbSearchWholeWords, cbSearchFromCursor, cbSearchSelectedOnly, cbRegularExpression})
    optionRows->addWidget(box);

  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  direction->setObjectName(QStringLiteral("rgSearchDirection"));
  // Radio buttons with the same parent exclude each other, so both must be children of the
  // direction group for one choice to clear the other.
  rbForward = new QRadioButton(QStringLiteral("&Forward"), direction);
  rbForward->setObjectName(QStringLiteral("rbForward"));
  rbBackward = new QRadioButton(QStringLiteral("&Backward"), direction);
  rbBackward->setObjectName(QStringLiteral("rbBackward"));
  rbForward->setChecked(true);
  auto* directionRows = new QVBoxLayout(direction);
  directionRows->addWidget(rbForward);
  directionRows->addWidget(rbBackward);
  directionRows->addStretch(1);

  auto* groups = new QHBoxLayout();
  groups->addWidget(options, 1);
  groups->addWidget(direction, 1);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fTextRows);
  layout->addLayout(groups);
  layout->addWidget(row.Box);
  AfterConstruction();
}

bool TTextSearchDialog::SearchBackwards() const { return rbBackward->isChecked(); }
// Checks the wanted button instead of unchecking the other, since Qt ignores an attempt to uncheck
// the checked button of an exclusive pair.
void TTextSearchDialog::SetSearchBackwards(bool aValue) { (aValue ? rbBackward : rbForward)->setChecked(true); }
bool TTextSearchDialog::SearchCaseSensitive() const { return cbSearchCaseSensitive->isChecked(); }
void TTextSearchDialog::SetSearchCaseSensitive(bool aValue) { cbSearchCaseSensitive->setChecked(aValue); }
bool TTextSearchDialog::SearchFromCursor() const { return cbSearchFromCursor->isChecked(); }
void TTextSearchDialog::SetSearchFromCursor(bool aValue) { cbSearchFromCursor->setChecked(aValue); }
bool TTextSearchDialog::SearchInSelectionOnly() const { return cbSearchSelectedOnly->isChecked(); }
void TTextSearchDialog::SetSearchInSelectionOnly(bool aValue) { cbSearchSelectedOnly->setChecked(aValue); }
bool TTextSearchDialog::SearchWholeWords() const { return cbSearchWholeWords->isChecked(); }
void TTextSearchDialog::SetSearchWholeWords(bool aValue) { cbSearchWholeWords->setChecked(aValue); }
bool TTextSearchDialog::SearchRegularExpression() const { return cbRegularExpression->isChecked(); }
void TTextSearchDialog::SetSearchRegularExpression(bool aValue) { cbRegularExpression->setChecked(aValue); }
QString TTextSearchDialog::SearchText() const { return cbSearchText->currentText(); }
// Changes the edit field alone; the list stays as it is until OK.
void TTextSearchDialog::SetSearchText(const QString& aText) { cbSearchText->setEditText(aText); }
QString TTextSearchDialog::SearchTextHistory() const { return HistoryOf(cbSearchText); }
void TTextSearchDialog::SetSearchTextHistory(const QString& aHistory) { SetHistory(cbSearchText, aHistory); }

// Later entries are left out: a list of 12 returns its first 10, which are the most recently used
// when OK has ordered it. An empty list gives an empty string.
QString TTextSearchDialog::HistoryOf(const QComboBox* aBox) {
  QStringList entries;
  for (int i = 0; i < aBox->count() && i < kHistoryEntries; ++i) entries << aBox->itemText(i);
  return entries.join(QStringLiteral("\r\n"));
}

// Replaces the list and keeps what the user sees in the field. The text must be saved first, as
// clear() empties the field and adding entries to an empty box selects the first one. An empty
// history is not split, because the result would be one blank entry.
void TTextSearchDialog::SetHistory(QComboBox* aBox, const QString& aHistory) {
  const QString text = aBox->currentText();
  aBox->clear();
  if (!aHistory.isEmpty()) aBox->addItems(aHistory.split(QStringLiteral("\r\n")));
  aBox->setEditText(text);
}

// Works as a most-recently-used list: with a, b, c in the list and c entered, it becomes c, a, b.
// An unknown text is inserted without removing anything. The comparison is case-sensitive, so
// "Foo" and "foo" are separate entries.
void TTextSearchDialog::MoveTextToTop(QComboBox* aBox) {
  // Copied before the removal, which can change the field when the entry is the current one.
  const QString text = aBox->currentText();
  if (text.isEmpty()) return;
  const int at = aBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) aBox->removeItem(at);
  aBox->insertItem(0, text);
  aBox->setCurrentIndex(0);
}

// QDialog sends both accept and reject through done, so this one place covers every button; a
// cancelled dialog leaves the list untouched.
void TTextSearchDialog::done(int aResult) {
  if (aResult == QDialog::Accepted) MoveTextToTop(cbSearchText);
  TBVBaseForm::done(aResult);
}

// The search dialog's constructor has already run, so its widgets and fTextRows exist; the name
// and title it set are replaced here.
TTextReplaceDialog::TTextReplaceDialog(QWidget* aOwner) : TTextSearchDialog(aOwner) {
  setObjectName(QStringLiteral("TTextReplaceDialog"));
  setWindowTitle(QStringLiteral("Replace text"));
  cbReplaceText = MakeTextBox(this, "cbReplaceText");
  fTextRows->addRow(QStringLiteral("&Replace with:"), cbReplaceText);
}

QString TTextReplaceDialog::ReplaceText() const { return cbReplaceText->currentText(); }
void TTextReplaceDialog::SetReplaceText(const QString& aText) { cbReplaceText->setEditText(aText); }
QString TTextReplaceDialog::ReplaceTextHistory() const { return HistoryOf(cbReplaceText); }
void TTextReplaceDialog::SetReplaceTextHistory(const QString& aHistory) { SetHistory(cbReplaceText, aHistory); }

// Calls TBVBaseForm::done directly, passing over TTextSearchDialog::done, whose move of the search
// text is made here. An empty replacement is not entered in the history, but ReplaceText still
// returns it.
void TTextReplaceDialog::done(int aResult) {
  // The search text first, then the replace text.
  if (aResult == QDialog::Accepted) {
    MoveTextToTop(cbSearchText);
    MoveTextToTop(cbReplaceText);
  }
  TBVBaseForm::done(aResult);
}

}  // namespace qm
