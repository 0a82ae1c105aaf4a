#pragma once
// The grid dialog of the glyph editor: whether the grid shows, its minimum
// spacing in units and pixels, line style, colour and slant. It edits a
// working copy and hands it to the project's settings only on OK.
#include <functional>

#include "document/quillmarkprojectsettings.h"
#include "foundation/gui/forms.bvbase.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qm {

class TGlyphEditColorButton;

class TGridForm : public TBVBaseForm {
  Q_OBJECT
 public:
  TGridForm(QWidget* aOwner, TGridSettings& aSettings);
  ~TGridForm() override;

  static constexpr int HelpContext = 189;
  static constexpr TColor DefaultLineColor = 0x00FFA5A6;  // RGB 166, 165, 255

  void Initialize();
  // The controls into the working copy, then the working copy into the caller's settings.
  void OKButtonClick();
  // The options panel follows "Show grid".
  void cbShowGridClick();

  QCheckBox* cbShowGrid = nullptr;
  QFrame* pnlGridOptions = nullptr;
  QSpinBox* edDistanceInUnits = nullptr;
  QSpinBox* edDistanceInPixels = nullptr;
  QRadioButton* rbSolid = nullptr;
  QRadioButton* rbDots = nullptr;
  TGlyphEditColorButton* btnColorGridLines = nullptr;
  QCheckBox* cbSlanted = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  TGridSettings& fSettings;
  TGridSettings fGuiSettings;
  QButtonGroup* fStyleGroup = nullptr;
};

// Checks the group's button whose id is aStyle, or none when no id matches.
void CheckStyleButton(QButtonGroup* aGroup, int aStyle);

// Runs the dialog on the settings; true when closed with OK.
bool ExecuteGridForm(QWidget* aOwner, TGridSettings& aSettings);

}  // namespace qm
