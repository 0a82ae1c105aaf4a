#include "dialogs/glyphpropertiesexportfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

TGlyphPropertiesExportForm::TGlyphPropertiesExportForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("GlyphPropertiesExportForm"));
  setWindowTitle(QStringLiteral("Export Glyph Properties"));
  auto* layout = new QVBoxLayout(this);

  auto* scope = new QGroupBox(QStringLiteral("Glyphs"), this);
  auto* scopeLayout = new QVBoxLayout(scope);
  const char* const scopes[] = {"&Selection", "&Entire font", "Marked for &desktop export", "Marked for &web export"};
  for (int i = 0; i < 4; ++i) {
    fScope[i] = new QRadioButton(QString::fromLatin1(scopes[i]), scope);
    scopeLayout->addWidget(fScope[i]);
  }
  layout->addWidget(scope);

  auto* format = new QGroupBox(QStringLiteral("Format"), this);
  auto* formatLayout = new QFormLayout(format);
  fFlatList = new QRadioButton(QStringLiteral("&Table of glyphs"), format);
  fRanges = new QRadioButton(QStringLiteral("Code-point &ranges"), format);
  formatLayout->addRow(fFlatList);
  formatLayout->addRow(fRanges);
  fOrdering = new QComboBox(format);
  fOrdering->addItems({QStringLiteral("By code point"), QStringLiteral("By glyph order")});
  formatLayout->addRow(QStringLiteral("&Order:"), fOrdering);
  fDelimiter = new QLineEdit(format);
  fDelimiter->setMaxLength(1);
  formatLayout->addRow(QStringLiteral("Se&parator:"), fDelimiter);
  fEnclosure = new QComboBox(format);
  fEnclosure->addItems({QStringLiteral("None"), QStringLiteral("Double quotes"), QStringLiteral("Single quotes")});
  formatLayout->addRow(QStringLiteral("E&nclose fields in:"), fEnclosure);
  fColumnNames = new QCheckBox(QStringLiteral("Column &names in the first row"), format);
  formatLayout->addRow(fColumnNames);
  fExcludeUnencoded = new QCheckBox(QStringLiteral("Leave out glyphs without &code points"), format);
  formatLayout->addRow(fExcludeUnencoded);
  fExcludePUA = new QCheckBox(QStringLiteral("Leave out &private use code points"), format);
  formatLayout->addRow(fExcludePUA);
  layout->addWidget(format);

  auto* columns = new QGroupBox(QStringLiteral("Columns"), this);
  auto* columnLayout = new QGridLayout(columns);
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) {
    fColumns[c] = new QCheckBox(GlyphColumnName(TGlyphColumn(c)), columns);
    columnLayout->addWidget(fColumns[c], c / 3, c % 3);
  }
  layout->addWidget(columns);

  auto* target = new QGroupBox(QStringLiteral("Destination"), this);
  auto* targetLayout = new QVBoxLayout(target);
  fClipboard = new QRadioButton(QStringLiteral("C&lipboard"), target);
  fFile = new QRadioButton(QStringLiteral("&File:"), target);
  fPath = new QLineEdit(target);
  auto* fileRow = new QHBoxLayout();
  fileRow->addWidget(fFile);
  fileRow->addWidget(fPath, 1);
  targetLayout->addWidget(fClipboard);
  targetLayout->addLayout(fileRow);
  layout->addWidget(target);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  fOk = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QRadioButton* button : {fFlatList, fRanges, fClipboard, fFile})
    connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  connect(fPath, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(fDelimiter, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  for (QCheckBox* box : fColumns) connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  TExportOptions defaults;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) defaults.Columns.Include(TGlyphColumn(c));
  SetOptions(defaults);
}

void TGlyphPropertiesExportForm::SetOptions(const TExportOptions& aOptions) {
  fScope[size_t(aOptions.Scope)]->setChecked(true);
  (aOptions.FormatKind == TExportFormat::efCondensedRanges ? fRanges : fFlatList)->setChecked(true);
  fOrdering->setCurrentIndex(int(aOptions.Ordering));
  (aOptions.FileFormat == TExportFileFormat::ffFile ? fFile : fClipboard)->setChecked(true);
  fPath->setText(aOptions.OutputPath);
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) fColumns[c]->setChecked(aOptions.Columns.Contains(TGlyphColumn(c)));
  fExcludePUA->setChecked(aOptions.ExcludePUA);
  fExcludeUnencoded->setChecked(aOptions.ExcludeUnencoded);
  fColumnNames->setChecked(aOptions.IncludeColumnNames);
  fDelimiter->setText(aOptions.Delimiter == QLatin1Char('\t') ? QString() : QString(aOptions.Delimiter));
  fEnclosure->setCurrentIndex(int(aOptions.Enclosure));
  UpdateControls();
}

// An empty separator stands for the tab, which a line edit cannot show.
TExportOptions TGlyphPropertiesExportForm::Options() const {
  TExportOptions options;
  for (int i = 0; i < 4; ++i)
    if (fScope[i]->isChecked()) options.Scope = TExportScope(i);
  options.FormatKind = fRanges->isChecked() ? TExportFormat::efCondensedRanges : TExportFormat::efFlatList;
  options.Ordering = TExportOrdering(fOrdering->currentIndex());
  options.FileFormat = fFile->isChecked() ? TExportFileFormat::ffFile : TExportFileFormat::ffClipboard;
  options.OutputPath = fFile->isChecked() ? fPath->text().trimmed() : QString();
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c)
    if (fColumns[c]->isChecked()) options.Columns.Include(TGlyphColumn(c));
  options.ExcludePUA = fExcludePUA->isChecked();
  options.ExcludeUnencoded = fExcludeUnencoded->isChecked();
  options.IncludeColumnNames = fColumnNames->isChecked();
  options.Delimiter = fDelimiter->text().isEmpty() ? QLatin1Char('\t') : fDelimiter->text().at(0);
  options.Enclosure = TExportFieldEnclosure(fEnclosure->currentIndex());
  return options;
}

void TGlyphPropertiesExportForm::UpdateControls() {
  const bool flat = fFlatList->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{fOrdering, fDelimiter, fEnclosure, fColumnNames,
                                                         fExcludeUnencoded})
    widget->setEnabled(flat);
  bool anyColumn = false;
  for (QCheckBox* box : fColumns) {
    box->setEnabled(flat);
    anyColumn = anyColumn || box->isChecked();
  }
  fPath->setEnabled(fFile->isChecked());
  fOk->setEnabled((!fFile->isChecked() || !fPath->text().trimmed().isEmpty()) && (!flat || anyColumn));
}

}  // namespace qm
