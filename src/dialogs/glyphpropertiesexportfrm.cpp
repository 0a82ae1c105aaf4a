/*
 * Collects the options for exporting a table of glyph properties, and where needed the name of the
 * output file. Initialize loads the controls from the application settings, Options turns them
 * into a TExportOptions, and Finalize writes that back to the settings. OK asks for a file first
 * when saving is chosen, then stores the settings, then accepts, so a cancelled dialog leaves the
 * settings alone. The settings hold choices as plain numbers which Initialize uses as button or
 * list positions, so the order of the enums and the order of the controls have to agree.
 */
#include "dialogs/glyphpropertiesexportfrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.dialogs.h"

namespace qm {

namespace {

// Checks button aValue of the group; a value outside it checks none.
void CheckStored(std::initializer_list<QRadioButton*> aButtons, int aValue) {
  // The position in the list is the stored number: with four buttons, 2 checks the third, while -1
  // or 4 checks none.
  int i = 0;
  for (QRadioButton* button : aButtons) {
    if (i == aValue) {
      button->setChecked(true);
      return;
    }
    ++i;
  }
  // Radio buttons of one group cannot all be unchecked while exclusive.
  QButtonGroup* group = (*aButtons.begin())->group();
  // An exclusive group refuses to uncheck its checked button, so the rule is lifted for the loop
  // and put back afterwards. Clearing matters because a button may still be checked from the
  // constructor or an earlier Initialize.
  if (group) group->setExclusive(false);
  for (QRadioButton* button : aButtons) button->setChecked(false);
  if (group) group->setExclusive(true);
}

QRadioButton* Radio(const char* aName, const QString& aText, QWidget* aParent, QButtonGroup* aGroup) {
  auto* button = new QRadioButton(aText, aParent);
  button->setObjectName(QString::fromLatin1(aName));
  // Each box has a group of its own, which is what lets CheckStored reach all buttons of a choice
  // through the first one.
  aGroup->addButton(button);
  return button;
}

}  // namespace

TGlyphPropertiesExportForm::TGlyphPropertiesExportForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("GlyphPropertiesExportForm"));
  setWindowTitle(QStringLiteral("Export Glyph Properties"));
  auto* layout = new QGridLayout(this);

  auto* gbScope = new QGroupBox(QStringLiteral("Scope"), this);
  gbScope->setObjectName(QStringLiteral("gbScope"));
  auto* scopeLayout = new QVBoxLayout(gbScope);
  auto* scopes = new QButtonGroup(gbScope);
  rbScopeSelection = Radio("rbScopeSelection", QStringLiteral("Current selection"), gbScope, scopes);
  rbScopeEntireFont = Radio("rbScopeEntireFont", QStringLiteral("Entire font"), gbScope, scopes);
  rbScopeMarkedDesktop = Radio("rbScopeMarkedDesktop", QStringLiteral("Marked for Desktop export"), gbScope, scopes);
  rbScopeMarkedWeb = Radio("rbScopeMarkedWeb", QStringLiteral("Marked for Web export"), gbScope, scopes);
  cbExcludeUnencodedGlyphs = new QCheckBox(QStringLiteral("Exclude unencoded glyphs"), gbScope);
  cbExcludePUA = new QCheckBox(QStringLiteral("Exclude private use areas"), gbScope);
  for (QWidget* w : std::initializer_list<QWidget*>{rbScopeSelection, rbScopeEntireFont, rbScopeMarkedDesktop,
                                                    rbScopeMarkedWeb, cbExcludeUnencodedGlyphs, cbExcludePUA})
    scopeLayout->addWidget(w);
  layout->addWidget(gbScope, 0, 0);

  auto* gbFormat = new QGroupBox(QStringLiteral("Format"), this);
  gbFormat->setObjectName(QStringLiteral("gbFormat"));
  auto* formatLayout = new QVBoxLayout(gbFormat);
  auto* formats = new QButtonGroup(gbFormat);
  rbFlatList = Radio("rbFlatList", QStringLiteral("Flat list"), gbFormat, formats);
  rbRanges = Radio("rbRanges", QStringLiteral("Condensed code-point ranges"), gbFormat, formats);
  formatLayout->addWidget(rbFlatList);
  formatLayout->addWidget(rbRanges);
  formatLayout->addStretch(1);
  layout->addWidget(gbFormat, 0, 1);

  gbColumns = new QGroupBox(QStringLiteral("Columns"), this);
  gbColumns->setObjectName(QStringLiteral("gbColumns"));
  auto* columnLayout = new QVBoxLayout(gbColumns);
  clbColumns = new QListWidget(gbColumns);
  clbColumns->setObjectName(QStringLiteral("clbColumns"));
  // Items are added in the order of TGlyphColumn, so an item's row is the column's ordinal.
  // Initialize, Options and Finalize all rely on that.
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) {
    auto* item = new QListWidgetItem(GlyphColumnName(TGlyphColumn(c)), clbColumns);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // All nine columns in sight.
  clbColumns->setMinimumHeight(clbColumns->sizeHintForRow(0) * clbColumns->count() + 2 * clbColumns->frameWidth());
  cbIncludeColumnNames = new QCheckBox(QStringLiteral("Include column names"), gbColumns);
  columnLayout->addWidget(clbColumns);
  columnLayout->addWidget(cbIncludeColumnNames);
  // Spans two grid rows, to stand beside both Ordering and Formatting.
  layout->addWidget(gbColumns, 1, 0, 2, 1);

  gbOrdering = new QGroupBox(QStringLiteral("Ordering"), this);
  gbOrdering->setObjectName(QStringLiteral("gbOrdering"));
  auto* orderLayout = new QVBoxLayout(gbOrdering);
  auto* orders = new QButtonGroup(gbOrdering);
  rbOrderByCodePoint = Radio("rbOrderByCodePoint", QStringLiteral("By code point"), gbOrdering, orders);
  rbOrderByGlyphOrder = Radio("rbOrderByGlyphOrder", QStringLiteral("By glyph order"), gbOrdering, orders);
  orderLayout->addWidget(rbOrderByCodePoint);
  orderLayout->addWidget(rbOrderByGlyphOrder);
  layout->addWidget(gbOrdering, 1, 1);

  gbFormatting = new QGroupBox(QStringLiteral("Formatting"), this);
  gbFormatting->setObjectName(QStringLiteral("gbFormatting"));
  auto* formattingLayout = new QFormLayout(gbFormatting);
  cbSeparator = new QComboBox(gbFormatting);
  cbSeparator->setObjectName(QStringLiteral("cbSeparator"));
  // The order has to match the indexes scComma, scSemicolon, scTab and scCustom, by which the rest
  // of the form reads and sets the box.
  cbSeparator->addItems(
      {QStringLiteral("Comma"), QStringLiteral("Semicolon"), QStringLiteral("Tab"), QStringLiteral("Custom")});
  edCustomSep = new QLineEdit(QStringLiteral(","), gbFormatting);
  edCustomSep->setObjectName(QStringLiteral("edCustomSep"));
  // The delimiter is a single character in the options and in the settings, so the edit takes no
  // more.
  edCustomSep->setMaxLength(1);
  auto* separatorRow = new QHBoxLayout;
  separatorRow->addWidget(cbSeparator, 1);
  separatorRow->addWidget(edCustomSep);
  formattingLayout->addRow(QStringLiteral("Separator"), separatorRow);
  cbEnclosure = new QComboBox(gbFormatting);
  cbEnclosure->setObjectName(QStringLiteral("cbEnclosure"));
  cbEnclosure->addItems(
      {QStringLiteral("Nothing"), QStringLiteral("Double quote (\")"), QStringLiteral("Single quote (')")});
  formattingLayout->addRow(QStringLiteral("Columns enclosed with"), cbEnclosure);
  layout->addWidget(gbFormatting, 2, 1);

  auto* gbOutput = new QGroupBox(QStringLiteral("Output"), this);
  gbOutput->setObjectName(QStringLiteral("gbOutput"));
  auto* outputLayout = new QVBoxLayout(gbOutput);
  auto* outputs = new QButtonGroup(gbOutput);
  rbCopyClipboard = Radio("rbCopyClipboard", QStringLiteral("Copy to clipboard"), gbOutput, outputs);
  rbSave = Radio("rbSave", QStringLiteral("Save to file"), gbOutput, outputs);
  outputLayout->addWidget(rbCopyClipboard);
  outputLayout->addWidget(rbSave);
  layout->addWidget(gbOutput, 3, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons, 4, 0, 1, 2);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // toggled is also sent when setChecked changes a button, unlike clicked, so the enabled state
  // follows the values that code sets too.
  for (QRadioButton* button : {rbFlatList, rbRanges, rbCopyClipboard, rbSave})
    connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  connect(cbSeparator, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  // The dialog is run through a replaceable function. A null string means that nothing was chosen,
  // and btnOKClick tells that apart from an empty one.
  RunSaveDialog = [](QFileDialog& aDialog) {
    return aDialog.exec() == QDialog::Accepted && !aDialog.selectedFiles().isEmpty() ? aDialog.selectedFiles().first()
                                                                                     : QString();
  };

  // Starting values only: Initialize runs right after them and sets each of these controls from
  // the settings.
  rbFlatList->setChecked(true);
  rbOrderByCodePoint->setChecked(true);
  rbCopyClipboard->setChecked(true);
  cbSeparator->setCurrentIndex(scTab);
  Initialize();
}

void TGlyphPropertiesExportForm::Initialize() {
  const TAppSettings& s = AppSettings();
  CheckStored({rbScopeSelection, rbScopeEntireFont, rbScopeMarkedDesktop, rbScopeMarkedWeb},
              s.ExportGlyphPropertiesScope);
  CheckStored({rbFlatList, rbRanges}, s.ExportGlyphPropertiesExportFormat);
  CheckStored({rbOrderByCodePoint, rbOrderByGlyphOrder}, s.ExportGlyphPropertiesOrdering);
  CheckStored({rbCopyClipboard, rbSave}, s.ExportGlyphPropertiesFileFormat);
  // One bit for each column, the lowest for the first row: a stored 5 (binary 101) checks rows 0
  // and 2. The cast to unsigned keeps the shift free of sign bits.
  for (int c = 0; c < clbColumns->count(); ++c)
    clbColumns->item(c)->setCheckState((uint32_t(s.ExportGlyphPropertiesColumns) >> c) & 1 ? Qt::Checked
                                                                                           : Qt::Unchecked);
  cbIncludeColumnNames->setChecked(s.ExportGlyphPropertiesIncludeColumnNames);
  cbExcludeUnencodedGlyphs->setChecked(s.ExportGlyphPropertiesExcludeUnencoded);
  cbExcludePUA->setChecked(s.ExportGlyphPropertiesExcludePUA);
  const QChar delimiter = s.ExportGlyphPropertiesDelimiter;
  if (delimiter == QLatin1Char(','))
    cbSeparator->setCurrentIndex(scComma);
  else if (delimiter == QLatin1Char(';'))
    cbSeparator->setCurrentIndex(scSemicolon);
  else if (delimiter.unicode() > 31) {
    cbSeparator->setCurrentIndex(scCustom);
    edCustomSep->setText(QString(delimiter));
  } else
    cbSeparator->setCurrentIndex(scTab);
  const int enclosure = s.ExportGlyphPropertiesEnclosure;
  // The stored number is the list position: 0 nothing, 1 double quote, 2 single quote. Others
  // leave the box without a choice, which Options reads as no enclosure.
  cbEnclosure->setCurrentIndex(enclosure >= 0 && enclosure <= 2 ? enclosure : -1);
  // Called directly because the signals come only for values that really change; loading the same
  // settings again may send none.
  UpdateControls();
}

QChar TGlyphPropertiesExportForm::Delimiter() const {
  switch (cbSeparator->currentIndex()) {
    case scComma:
      return QLatin1Char(',');
    case scSemicolon:
      return QLatin1Char(';');
    case scTab:
      return QLatin1Char('\t');
    // The custom entry, and also a box with no choice. An empty edit counts as a comma, so the
    // result is always a real character.
    default:
      return edCustomSep->text().isEmpty() ? QLatin1Char(',') : edCustomSep->text().at(0);
  }
}

TExportOptions TGlyphPropertiesExportForm::Options() const {
  TExportOptions options;
  // When the stored scope matched no button none is checked, and the chain ends at the entire
  // font.
  options.Scope = rbScopeSelection->isChecked()       ? TExportScope::esSelection
                  : rbScopeMarkedDesktop->isChecked() ? TExportScope::esMarkedForExportDesktop
                  : rbScopeMarkedWeb->isChecked()     ? TExportScope::esMarkedForExportWeb
                                                      : TExportScope::esEntireFont;
  options.FormatKind = rbFlatList->isChecked() ? TExportFormat::efFlatList : TExportFormat::efCondensedRanges;
  options.Ordering = rbOrderByCodePoint->isChecked() ? TExportOrdering::eoByCodePoint : TExportOrdering::eoByGlyphOrder;
  options.FileFormat = rbCopyClipboard->isChecked() ? TExportFileFormat::ffClipboard : TExportFileFormat::ffFile;
  // Reads the boxes even when their group is disabled, so the chosen columns are still there after
  // a switch to condensed ranges and back.
  for (int c = 0; c < clbColumns->count() && c < EnumCount<TGlyphColumn>; ++c)
    if (clbColumns->item(c)->checkState() == Qt::Checked) options.Columns.Include(TGlyphColumn(c));
  options.IncludeColumnNames = cbIncludeColumnNames->isChecked();
  options.ExcludeUnencoded = cbExcludeUnencodedGlyphs->isChecked();
  options.ExcludePUA = cbExcludePUA->isChecked();
  options.Delimiter = Delimiter();
  options.Enclosure = cbEnclosure->currentIndex() == 1   ? TExportFieldEnclosure::feDoubleQuote
                      : cbEnclosure->currentIndex() == 2 ? TExportFieldEnclosure::feSingleQuote
                                                         : TExportFieldEnclosure::feNone;
  // The name comes from the last save dialog that was confirmed. For the clipboard the path stays
  // unset, even if a file was chosen earlier.
  if (options.FileFormat == TExportFileFormat::ffFile) options.OutputPath = fSaveFileName;
  return options;
}

void TGlyphPropertiesExportForm::Finalize() {
  // Going through Options stores the values as the export sees them: an empty custom separator is
  // saved as a comma, and a scope without a checked button as the entire font.
  const TExportOptions o = Options();
  TAppSettings& s = AppSettings();
  s.ExportGlyphPropertiesScope = int32_t(o.Scope);
  s.ExportGlyphPropertiesExportFormat = int32_t(o.FormatKind);
  s.ExportGlyphPropertiesOrdering = int32_t(o.Ordering);
  s.ExportGlyphPropertiesFileFormat = int32_t(o.FileFormat);
  // The reverse of the loop in Initialize: columns 0 and 2 give 1 + 4 = 5. The output path is not
  // among the stored values.
  int32_t bits = 0;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c)
    if (o.Columns.Contains(TGlyphColumn(c))) bits |= int32_t(1) << c;
  s.ExportGlyphPropertiesColumns = bits;
  s.ExportGlyphPropertiesIncludeColumnNames = o.IncludeColumnNames;
  s.ExportGlyphPropertiesExcludeUnencoded = o.ExcludeUnencoded;
  s.ExportGlyphPropertiesExcludePUA = o.ExcludePUA;
  s.ExportGlyphPropertiesDelimiter = o.Delimiter;
  s.ExportGlyphPropertiesEnclosure = int32_t(o.Enclosure);
}

void TGlyphPropertiesExportForm::UpdateControls() {
  // Columns, ordering and formatting apply to the flat list only. Disabling a group keeps its
  // values, so they come back when the list is chosen again.
  const bool flat = rbFlatList->isChecked();
  gbColumns->setEnabled(flat);
  gbOrdering->setEnabled(flat);
  gbFormatting->setEnabled(flat);
  // The edit lies inside gbFormatting, so it stays disabled with that group even when the custom
  // entry is chosen.
  edCustomSep->setEnabled(cbSeparator->currentIndex() == scCustom);
}

void TGlyphPropertiesExportForm::PrepareSaveDialog(QFileDialog& aDialog) const {
  // Only the tab entry leads to TSV; a comma, a semicolon and a custom character all give CSV. A
  // tab typed as the custom character would count as CSV too.
  const bool tab = cbSeparator->currentIndex() == scTab;
  aDialog.setAcceptMode(QFileDialog::AcceptSave);
  // An existing folder is required; the dialog asks before replacing a file.
  aDialog.setFileMode(QFileDialog::AnyFile);
  aDialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  aDialog.setNameFilters({tab ? QStringLiteral("TSV files (*.tsv)") : QStringLiteral("CSV files (*.csv)"),
                          QStringLiteral("All files (*)")});
  // Added when the user types a name without an extension, so "glyphs" becomes "glyphs.tsv" or
  // "glyphs.csv".
  aDialog.setDefaultSuffix(tab ? QStringLiteral("tsv") : QStringLiteral("csv"));
  aDialog.selectFile(tab ? QStringLiteral("GlyphProperties.tsv") : QStringLiteral("GlyphProperties.csv"));
}

void TGlyphPropertiesExportForm::btnOKClick() {
  if (rbSave->isChecked()) {
    QFileDialog dialog(this, QStringLiteral("Export Glyph Properties"));
    PrepareSaveDialog(dialog);
    const QString chosen = RunSaveDialog ? RunSaveDialog(dialog) : QString();
    // Null stands for a cancelled save dialog, or for no function to run one. The form then stays
    // open, with nothing stored and the earlier file name kept.
    if (chosen.isNull()) return;
    fSaveFileName = chosen;
    // A string that is empty but not null is an answer without a name, so the user is told and can
    // choose again.
    if (fSaveFileName.isEmpty()) {
      LocalizedMessageDlg(QStringLiteral("Please choose an output file name, or select \"Copy to Clipboard\"."),
                          TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
      return;
    }
  }
  // Runs before accept, so the settings are already stored when the caller sees the dialog
  // accepted; the caller reads the file name through Options.
  Finalize();
  accept();
}

}  // namespace qm
