/*
 * Previews new names for a set of glyphs and hands the changed ones to the caller. Initialize
 * binds the font and selection and picks the mode, and FillGlyphList turns the scope into fRows,
 * the list items and, in edit mode, the memo's lines. Each edit then runs UpdateNewNames, which
 * computes a name per row through NewNameOf, shows it and keeps it in fNewNames for NewGlyphNames.
 * Row numbers tie fRows, fNewNames, the list and the memo together, so the four have to be filled
 * in the same order. fUpdating silences the change signals while the form sets its own controls.
 */
#include "dialogs/glyphnamefrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/glyphindexdelegate.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.records.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

// Registered while the program's static objects are built, so the texts are known before a form
// asks for them. The %d places are filled by Format in UpdateNewNames: two numbers for the
// changing text, one for the editing text.
const bool kGlyphNameSnippets = RegisterSnippets({
    {QStringLiteral("FormGlyphNamesEdit"), QStringLiteral("Edit Glyph Names")},
    {QStringLiteral("FormGlyphNamesFindReplace"), QStringLiteral("Find and Replace Glyph Names")},
    {QStringLiteral("FormGlyphNamesEditing"), QStringLiteral("Editing %d glyph names")},
    {QStringLiteral("FormGlyphNamesChanging"), QStringLiteral("Changing %d out of %d")},
});

QString NamesText(const char* aKey) { return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey)); }

constexpr int kGlyphNameHistoryLimit = 15;

// One history entry per line.
QStringList HistoryLines(const QString& aText) {
  // Accepts both kinds of line break and drops blank entries: "a\r\n\r\nb" gives "a" and "b".
  QStringList lines = aText.split(QLatin1Char('\n'));
  QStringList out;
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.isEmpty()) out << line;
  }
  return out;
}

// The current text goes to the top of the list; the oldest beyond the limit drops.
QString UpdatedHistory(QComboBox* aBox) {
  // Taken before the list is touched, since removing or inserting items can change the text in the
  // edit.
  const QString text = aBox->currentText();
  if (!text.isEmpty()) {
    // Case counts here, so "Alt" and "alt" are two entries, while a repeated search moves its old
    // entry up instead of adding a second one.
    const int at = aBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) aBox->removeItem(at);
    aBox->insertItem(0, text);
    aBox->setCurrentIndex(0);
  }
  // A call adds at most one entry, so a full list of 15 grows to 16 here and loses index 15, the
  // one used longest ago.
  if (aBox->count() > kGlyphNameHistoryLimit) aBox->removeItem(kGlyphNameHistoryLimit);
  QStringList items;
  for (int i = 0; i < aBox->count(); ++i) items << aBox->itemText(i);
  return items.join(QLatin1Char('\n'));
}

// The memo's lines as a text editor counts them: none when empty, a final
// line break opens no line.
QStringList MemoLines(const QPlainTextEdit* aMemo) {
  // "a\nb\n" gives two lines, "a\n\n" gives "a" and an empty one, and a lone "\n" gives a single
  // empty line. NewNameOf matches these lines to rows by position, so the count matters.
  QString text = aMemo->toPlainText();
  if (text.isEmpty()) return {};
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.split(QLatin1Char('\n'));
}

}  // namespace

TGlyphNameForm::TGlyphNameForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  (void)kGlyphNameSnippets;
  setObjectName(QStringLiteral("GlyphNameForm"));
  SetupFormFontAndColor(this);
  resize(720, 520);
  auto* root = new QVBoxLayout(this);

  pnlSearchReplace = new QWidget(this);
  auto* search = new QGridLayout(pnlSearchReplace);
  search->setContentsMargins(0, 0, 0, 0);
  cbSearchText = new QComboBox(pnlSearchReplace);
  cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
  cbSearchText->setEditable(true);
  // Enter must not add the text to the list; the histories change only in UpdatedHistory, when
  // Finalize runs.
  cbSearchText->setInsertPolicy(QComboBox::NoInsert);
  cbSearchText->lineEdit()->setMaxLength(2048);
  cbReplaceText = new QComboBox(pnlSearchReplace);
  cbReplaceText->setObjectName(QStringLiteral("cbReplaceText"));
  cbReplaceText->setEditable(true);
  cbReplaceText->setInsertPolicy(QComboBox::NoInsert);
  cbReplaceText->lineEdit()->setMaxLength(512);
  auto* findLabel = new QLabel(QStringLiteral("&Text to find:"), pnlSearchReplace);
  findLabel->setBuddy(cbSearchText);
  auto* replaceLabel = new QLabel(QStringLiteral("&Replace with:"), pnlSearchReplace);
  replaceLabel->setBuddy(cbReplaceText);
  btnAddRE = new QToolButton(pnlSearchReplace);
  btnAddRE->setObjectName(QStringLiteral("btnAddRE"));
  btnAddRE->setText(QStringLiteral("+"));
  btnAddRE->setPopupMode(QToolButton::InstantPopup);
  pmRegExp = new QMenu(btnAddRE);
  pmRegExp->setObjectName(QStringLiteral("pmRegExp"));
  btnAddRE->setMenu(pmRegExp);
  search->addWidget(findLabel, 0, 0);
  search->addWidget(cbSearchText, 0, 1);
  search->addWidget(btnAddRE, 0, 2);
  search->addWidget(replaceLabel, 1, 0);
  search->addWidget(cbReplaceText, 1, 1);
  auto* gbSearchOptions = new QGroupBox(QStringLiteral("Options"), pnlSearchReplace);
  auto* options = new QVBoxLayout(gbSearchOptions);
  cbSearchCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), gbSearchOptions);
  cbSearchCaseSensitive->setObjectName(QStringLiteral("cbSearchCaseSensitive"));
  cbRegularExpression = new QCheckBox(QStringLiteral("Regular e&xpressions"), gbSearchOptions);
  cbRegularExpression->setObjectName(QStringLiteral("cbRegularExpression"));
  options->addWidget(cbSearchCaseSensitive);
  options->addWidget(cbRegularExpression);
  auto* rgFindScope = new QGroupBox(QStringLiteral(" Scope "), pnlSearchReplace);
  rgFindScope->setObjectName(QStringLiteral("rgFindScope"));
  auto* scope = new QVBoxLayout(rgFindScope);
  rbScopeGlobal = new QRadioButton(QStringLiteral("&Global (all glyphs)"), rgFindScope);
  rbScopeSelected = new QRadioButton(QStringLiteral("&Selected glyphs"), rgFindScope);
  rbScopeGlobal->setChecked(true);
  scope->addWidget(rbScopeGlobal);
  scope->addWidget(rbScopeSelected);
  search->addWidget(gbSearchOptions, 2, 0, 1, 2);
  search->addWidget(rgFindScope, 2, 2);
  root->addWidget(pnlSearchReplace);

  auto* middle = new QHBoxLayout;
  pnlFreeEdit = new QWidget(this);
  auto* free = new QVBoxLayout(pnlFreeEdit);
  free->setContentsMargins(0, 0, 0, 0);
  mmFreeText = new TPlainTextBox(pnlFreeEdit);
  mmFreeText->setObjectName(QStringLiteral("mmFreeText"));
  // One name stays on one visual line, so the memo can be read against the rows of the list beside
  // it.
  mmFreeText->setLineWrapMode(QPlainTextEdit::NoWrap);
  free->addWidget(mmFreeText);
  middle->addWidget(pnlFreeEdit, 1);
  auto* pnlMainContent = new QWidget(this);
  auto* content = new QVBoxLayout(pnlMainContent);
  content->setContentsMargins(0, 0, 0, 0);
  pnlEdit = new QWidget(pnlMainContent);
  auto* edit = new QVBoxLayout(pnlEdit);
  edit->setContentsMargins(0, 0, 0, 0);
  lblInstructions = new QLabel(QStringLiteral("Use the left text area to edit glyph names. You can see the specific "
                                              "changes in the list view at the right side."),
                               pnlEdit);
  lblInstructions->setWordWrap(true);
  edit->addWidget(lblInstructions);
  content->addWidget(pnlEdit);
  vstGlyphNames = new QTreeWidget(pnlMainContent);
  vstGlyphNames->setObjectName(QStringLiteral("vstGlyphNames"));
  vstGlyphNames->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("Original"), QStringLiteral("New")});
  vstGlyphNames->setRootIsDecorated(false);
  vstGlyphNames->setUniformRowHeights(true);
  vstGlyphNames->setSelectionMode(QAbstractItemView::SingleSelection);
  content->addWidget(vstGlyphNames);
  middle->addWidget(pnlMainContent, 1);
  root->addLayout(middle, 1);

  auto* bottom = new QHBoxLayout;
  lblInfo = new QLabel(this);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  bottom->addWidget(lblInfo, 1);
  bottom->addWidget(btnHelp);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  root->addLayout(bottom);

  // The pattern fragments; "anything but" inserts its bracket as it stands.
  const std::pair<const char*, const char*> fragments[] = {{"start of line ^", "^"},
                                                           {"end of line $", "$"},
                                                           {"matches every vowel [aeiou]", "[aeiou]"},
                                                           {"anything but a,c,e and 0..9 [^ace0..9]", "[^aei0-9]"},
                                                           {"whitespace \\s", "\\s"},
                                                           {"dot \\.", "\\."}};
  for (const auto& fragment : fragments) {
    QAction* item = pmRegExp->addAction(QString::fromLatin1(fragment.first));
    // Converted to a string of its own and captured by value, because the menu action runs long
    // after this loop has ended.
    const QString append = QString::fromLatin1(fragment.second);
    connect(item, &QAction::triggered, this, [this, append] {
      // The fragment goes to the end of the pattern, wherever the cursor is: "^a" followed by the
      // end of line item becomes "^a$".
      cbSearchText->setEditText(cbSearchText->currentText() + append);
      SearchReplaceTextChange();
    });
  }

  connect(cbSearchText, &QComboBox::editTextChanged, this, [this] { SearchReplaceTextChange(); });
  connect(cbReplaceText, &QComboBox::editTextChanged, this, [this] { SearchReplaceTextChange(); });
  // clicked is sent for the user's action only, not for setChecked, so Initialize can load the
  // stored options without starting an update.
  connect(cbSearchCaseSensitive, &QCheckBox::clicked, this, [this] { SearchReplaceTextChange(); });
  connect(cbRegularExpression, &QCheckBox::clicked, this, [this] { SearchReplaceTextChange(); });
  // Filling the memo in FillGlyphList also sends textChanged; without the flag the names would be
  // computed from a half-filled form.
  connect(mmFreeText, &QPlainTextEdit::textChanged, this, [this] {
    if (!fUpdating) UpdateNewNames();
  });
  // A change of scope rebuilds the rows and computes the names afresh, with the search and replace
  // texts left as they are.
  connect(rbScopeGlobal, &QRadioButton::clicked, this, [this] { FillGlyphList(); });
  connect(rbScopeSelected, &QRadioButton::clicked, this, [this] { FillGlyphList(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpOrManual(OnHelp, HelpContext); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGlyphNameForm::Initialize(TFontContainer& aFontContainer, const TSelectedGlyphList& aGlyphList,
                                bool aUseFreeText) {
  // Both are kept as plain pointers and are read again when the scope changes, so the font and the
  // selection must stay alive for as long as the form is in use.
  fFontContainer = &aFontContainer;
  fSelectedGlyphList = &aGlyphList;
  fUseFreeText = aUseFreeText;
  const int rowHeight = ScaleByPPI(28, FormPPI(this));
  // A second Initialize replaces the painter of the first.
  delete vstGlyphNames->itemDelegateForColumn(0);
  vstGlyphNames->setItemDelegateForColumn(
      0, new TGlyphIndexDelegate(vstGlyphNames, rowHeight, aFontContainer.GlobalMetrics().fUnitsPerEm));
  vstGlyphNames->setUniformRowHeights(true);
  const TAppSettings& settings = AppSettings();
  // Adding items to an empty combo box selects the first one and so changes its edit text, which
  // would start an update on rows that are not filled yet.
  fUpdating = true;
  cbSearchText->clear();
  cbSearchText->addItems(HistoryLines(settings.GlyphNamesHistorySearch));
  cbReplaceText->clear();
  cbReplaceText->addItems(HistoryLines(settings.GlyphNamesHistoryReplace));
  // The lists offer the histories; the texts start empty, so that opening
  // the dialog renames nothing until the user types or picks a search.
  cbSearchText->setCurrentIndex(-1);
  cbReplaceText->setCurrentIndex(-1);
  cbSearchCaseSensitive->setChecked(settings.GlyphNamesOptionsCS);
  cbRegularExpression->setChecked(settings.GlyphNamesOptionsRE);
  fUpdating = false;
  pnlFreeEdit->setVisible(aUseFreeText);
  pnlEdit->setVisible(aUseFreeText);
  pnlSearchReplace->setVisible(!aUseFreeText);
  SetCaption(NamesText(aUseFreeText ? "FormGlyphNamesEdit" : "FormGlyphNamesFindReplace"));
  setWindowTitle(Caption());
  (aGlyphList.Count() > 1 ? rbScopeSelected : rbScopeGlobal)->setChecked(true);
  // Set by hand, since setChecked does not send the clicked signal that otherwise leads to
  // SearchReplaceTextChange.
  btnAddRE->setEnabled(cbRegularExpression->isChecked());
  // Has to come last: it depends on the mode, the scope button and the options set above, and it
  // ends with the first calculation of the names.
  FillGlyphList();
}

void TGlyphNameForm::FillGlyphList() {
  // The scope buttons are connected from construction on, so a click can arrive before Initialize
  // has set a font.
  if (!fFontContainer) return;
  fUpdating = true;
  vstGlyphNames->clear();
  mmFreeText->clear();
  // These pointers belong to the font. They are collected again on each fill, and a glyph must not
  // be deleted while its row is listed.
  fRows.clear();
  if (rbScopeSelected->isChecked()) {
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
      const int32_t index = fSelectedGlyphList->GetItems(i);
      // An index in the selection that the font does not have is skipped, so a row number is not a
      // position in the selection; the glyph's own index is read from the glyph.
      if (fFontContainer->ValidGlyphId(index)) fRows.push_back(fFontContainer->Items(index));
    }
  } else {
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) fRows.push_back(fFontContainer->Items(i));
  }
  // Sized together with fRows, because UpdateNewNames and NewGlyphNames index both with the same
  // row number.
  fNewNames.assign(fRows.size(), QString());
  QList<QTreeWidgetItem*> items;
  QStringList lines;
  for (TGlyphContainer* glyph : fRows) {
    auto* item = new QTreeWidgetItem({QString::number(glyph->GlyphIndex()), glyph->Name(), QString()});
    TGlyphIndexDelegate::SetGlyph(item, 0, glyph);
    items << item;
    if (fUseFreeText) lines << glyph->Name();
  }
  vstGlyphNames->addTopLevelItems(items);
  if (fUseFreeText) mmFreeText->setPlainText(lines.join(QLatin1Char('\n')));
  mmFreeText->moveCursor(QTextCursor::Start);
  if (!items.isEmpty()) vstGlyphNames->setCurrentItem(items.first());
  // Cleared before the call below, which then does in one pass the work that the silenced signals
  // would have repeated.
  fUpdating = false;
  UpdateNewNames();
}

void TGlyphNameForm::SearchReplaceTextChange() {
  // Reached from the two edits, the two option boxes and the fragment menu; the flag stops the
  // calls caused by Initialize and Finalize.
  if (fUpdating) return;
  btnAddRE->setEnabled(cbRegularExpression->isChecked());
  UpdateNewNames();
}

QString TGlyphNameForm::NewNameOf(int aRow, const QStringList& aLines, bool aPatternValid) const {
  const QString& current = fRows[size_t(aRow)]->Name();
  // Lines match rows by position, not by name. With names A, B, C and the second line deleted, row
  // 1 becomes C and row 2, now without a line, keeps C. Lines beyond the last row are ignored, and
  // an empty line gives an empty new name.
  if (fUseFreeText) return aRow < aLines.size() ? aLines[aRow] : current;
  const QString find = cbSearchText->currentText();
  // Replacing an empty string would insert the replacement around every character, so no search
  // text means no change.
  if (find.isEmpty()) return current;
  QString name = current;
  if (!cbRegularExpression->isChecked())
    return name.replace(find, cbReplaceText->currentText(),
                        cbSearchCaseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
  // While a pattern is being typed, such as "(a", it is often not valid yet; the names then show
  // as unchanged.
  if (!aPatternValid) return current;
  // The replacement can refer to captured groups: finding "(.*)\.alt" and replacing with "\1.ss01"
  // turns "a.alt" into "a.ss01".
  return name.replace(fRegex, cbReplaceText->currentText());
}

void TGlyphNameForm::UpdateNewNames() {
  if (!fFontContainer) return;
  bool valid = false;
  if (!fUseFreeText && cbRegularExpression->isChecked() && !cbSearchText->currentText().isEmpty()) {
    // Compiled once here and not per row, as a font can have thousands of glyphs.
    QRegularExpression pattern(cbSearchText->currentText(), cbSearchCaseSensitive->isChecked()
                                                                ? QRegularExpression::NoPatternOption
                                                                : QRegularExpression::CaseInsensitiveOption);
    if (pattern.isValid()) {
      // fRegex keeps an earlier pattern when this one does not compile, so NewNameOf may use it
      // only when valid is passed as true.
      fRegex = pattern;
      valid = true;
    }
  }
  const QStringList lines = fUseFreeText ? MemoLines(mmFreeText) : QStringList();
  int changed = 0;
  static const QColor kNavy(0, 0, 128);
  static const QColor kSilver(192, 192, 192);
  // Every row is computed again on each change, from the glyph's present name and not from the
  // last preview, so edits do not pile up: replacing "a" by "aa" gives the same result however
  // often this runs.
  for (int row = 0; row < int(fRows.size()); ++row) {
    fNewNames[size_t(row)] = NewNameOf(row, lines, valid);
    const bool differs = fNewNames[size_t(row)] != fRows[size_t(row)]->Name();
    if (differs) ++changed;
    if (QTreeWidgetItem* item = vstGlyphNames->topLevelItem(row)) {
      item->setText(2, fNewNames[size_t(row)]);
      // Navy marks a name that would change, silver one that stays as it is.
      item->setForeground(2, differs ? kNavy : kSilver);
    }
  }
  const int rows = int(fRows.size());
  // With 3 of 120 names different the label reads "Changing 3 out of 120", and with none different
  // "Editing 120 glyph names".
  lblInfo->setText(changed > 0 ? Format(NamesText("FormGlyphNamesChanging"), {changed, rows})
                               : Format(NamesText("FormGlyphNamesEditing"), {rows}));
}

std::vector<std::pair<int32_t, QString>> TGlyphNameForm::NewGlyphNames() const {
  std::vector<std::pair<int32_t, QString>> out;
  // The comparison is with the names the glyphs have now. Once the caller has renamed them the
  // rows no longer differ, so the result has to be fetched before it is applied.
  for (size_t row = 0; row < fRows.size(); ++row)
    if (fNewNames[row] != fRows[row]->Name()) out.emplace_back(fRows[row]->GlyphIndex(), fNewNames[row]);
  return out;
}

void TGlyphNameForm::Finalize() {
  TAppSettings& settings = AppSettings();
  // Moving the current text to the top of its list alters the combo boxes, which would otherwise
  // compute all names again.
  fUpdating = true;
  // Joined with line breaks, the form HistoryLines splits again in Initialize. In edit mode the
  // search texts normally stay empty, which leaves the order of the histories alone.
  settings.GlyphNamesHistorySearch = UpdatedHistory(cbSearchText);
  settings.GlyphNamesHistoryReplace = UpdatedHistory(cbReplaceText);
  fUpdating = false;
  settings.GlyphNamesOptionsCS = cbSearchCaseSensitive->isChecked();
  settings.GlyphNamesOptionsRE = cbRegularExpression->isChecked();
}

}  // namespace qm
