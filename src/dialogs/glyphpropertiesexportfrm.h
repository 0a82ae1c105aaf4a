#pragma once
// The options of "Export Glyph Properties": which glyphs, a flat list or
// code-point ranges, the columns, the order, the separator and enclosure of
// the fields, and the clipboard or a file. The choices come from the
// application settings and go back there on OK; the groups that apply to
// the flat list only are disabled for ranges.
#include <functional>

#include "formats/glyphs/glyphproperties.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qm {

class TGlyphPropertiesExportForm : public TBVBaseForm {
 public:
  // Items of the separator choice.
  enum TSeparatorChoice : int { scComma, scSemicolon, scTab, scCustom };

  explicit TGlyphPropertiesExportForm(QWidget* aOwner);

  // The stored choices into the controls; the constructor calls it.
  void Initialize();
  // The choices into the settings; OK calls it.
  void Finalize();

  // The results; the output path only with "Save to file".
  TExportOptions Options() const;
  QChar Delimiter() const;

  // The save dialog as OK prepares it: the proposed file name and filter
  // follow the separator.
  void PrepareSaveDialog(QFileDialog& aDialog) const;
  // Shows the prepared save dialog; the chosen file, or a null string on
  // Cancel (tests replace it).
  std::function<QString(QFileDialog& aDialog)> RunSaveDialog;

  QRadioButton* rbScopeSelection = nullptr;
  QRadioButton* rbScopeEntireFont = nullptr;
  QRadioButton* rbScopeMarkedDesktop = nullptr;
  QRadioButton* rbScopeMarkedWeb = nullptr;
  QCheckBox* cbExcludeUnencodedGlyphs = nullptr;
  QCheckBox* cbExcludePUA = nullptr;
  QRadioButton* rbFlatList = nullptr;
  QRadioButton* rbRanges = nullptr;
  QGroupBox* gbColumns = nullptr;
  QListWidget* clbColumns = nullptr;
  QCheckBox* cbIncludeColumnNames = nullptr;
  QGroupBox* gbOrdering = nullptr;
  QRadioButton* rbOrderByCodePoint = nullptr;
  QRadioButton* rbOrderByGlyphOrder = nullptr;
  QGroupBox* gbFormatting = nullptr;
  QComboBox* cbSeparator = nullptr;
  QLineEdit* edCustomSep = nullptr;
  QComboBox* cbEnclosure = nullptr;
  QRadioButton* rbCopyClipboard = nullptr;
  QRadioButton* rbSave = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void UpdateControls();
  void btnOKClick();

  QString fSaveFileName;
};

}  // namespace qm
