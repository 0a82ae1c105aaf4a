#pragma once
// The "New Font" dialog: family name, style, whether the template's outlines
// of common characters come along (remembered) and the outline format (not
// remembered). The caller makes the font from the results after OK.
#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

class TNewTrueTypeFontForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TNewTrueTypeFontForm(QWidget* aOwner = nullptr);

  static constexpr int HelpContext = 198;

  void Initialize();
  // Remembers the outline choice.
  void Finalize();
  // The chosen style, valid after OK; never fsfsVariable.
  TFontSubfamilyStyle FontSubfamily() const;
  // 1 "My Handwriting", 2 "My New Font", else the name stays; then OK has the focus.
  void PrepareScreenshot(int aIndex);

  void btnOKClick();
  void edFontFamilyNameChange();

  QString Generated_FontFamilyName;
  QString Generated_FontSubfamilyName;

  QLineEdit* edFontFamilyName = nullptr;
  QRadioButton* rbFontStyle0 = nullptr;
  QRadioButton* rbFontStyle1 = nullptr;
  QRadioButton* rbFontStyle2 = nullptr;
  QRadioButton* rbFontStyle3 = nullptr;
  QRadioButton* rbIncludeOutlines = nullptr;
  QRadioButton* rbDontIncludeOutlines = nullptr;
  QLabel* lblPredefinedHint = nullptr;
  QRadioButton* rbOutlineFormatQuadratic = nullptr;
  QRadioButton* rbOutlineFormatCubic = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;
};

}  // namespace qm
