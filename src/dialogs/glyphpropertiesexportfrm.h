#pragma once
// The options of "Export Glyph Properties": which glyphs, a flat list or
// code-point ranges, the order, the columns, the separator and enclosure of
// the fields, and the clipboard or a file. Controls that apply to the flat
// list only are disabled for ranges; OK needs a file name when a file is
// chosen.
#include "formats/glyphs/glyphproperties.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

class TGlyphPropertiesExportForm : public TBVBaseForm {
 public:
  explicit TGlyphPropertiesExportForm(QWidget* aOwner);

  void SetOptions(const TExportOptions& aOptions);
  TExportOptions Options() const;

  QRadioButton* ScopeButton(TExportScope aScope) const { return fScope[size_t(aScope)]; }
  QRadioButton* RangesButton() const { return fRanges; }
  QRadioButton* FlatListButton() const { return fFlatList; }
  QRadioButton* FileButton() const { return fFile; }
  QCheckBox* ColumnBox(TGlyphColumn aColumn) const { return fColumns[size_t(aColumn)]; }
  QLineEdit* PathEdit() const { return fPath; }
  QLineEdit* DelimiterEdit() const { return fDelimiter; }
  QComboBox* EnclosureBox() const { return fEnclosure; }
  QPushButton* OkButton() const { return fOk; }

 private:
  void UpdateControls();

  QRadioButton* fScope[4] = {};
  QRadioButton* fFlatList = nullptr;
  QRadioButton* fRanges = nullptr;
  QComboBox* fOrdering = nullptr;
  QRadioButton* fClipboard = nullptr;
  QRadioButton* fFile = nullptr;
  QLineEdit* fPath = nullptr;
  QCheckBox* fColumns[EnumCount<TGlyphColumn>] = {};
  QCheckBox* fExcludePUA = nullptr;
  QCheckBox* fExcludeUnencoded = nullptr;
  QCheckBox* fColumnNames = nullptr;
  QLineEdit* fDelimiter = nullptr;
  QComboBox* fEnclosure = nullptr;
  QPushButton* fOk = nullptr;
};

}  // namespace qm
