#pragma once
// The grid dialog of the glyph editor: whether the grid shows, its minimum
// spacing in units and pixels, line style, colour and slant. It edits a
// working copy and hands it to the project's settings only on OK.
#include <functional>
#include <initializer_list>
#include <utility>

#include "document/quillmarkprojectsettings.h"
#include "foundation/gui/forms.bvbase.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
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

// What the grid and metrics dialogs build alike: the framed options panel
// under their "Show" box, the colour group with its button, the line style
// group whose radio buttons take ids in order, and the form around them.
QFrame* NewLineOptionsPanel(QWidget* aForm, const char* aName);
QGroupBox* NewLineColorGroup(QWidget* aPanel, TGlyphEditColorButton*& aButton, const char* aButtonName,
                             TColor aDefault);
QGroupBox* NewLineStyleGroup(QWidget* aPanel, QButtonGroup*& aGroup,
                             std::initializer_list<std::pair<QRadioButton**, const char*>> aButtons);
// The check box, the panel and the OK, Cancel and Help row, one above the
// other at a fixed size; OK runs aOK and closes with accept.
void LayOutLineOptionsForm(TBVBaseForm* aForm, QCheckBox* aShow, QFrame* aPanel, int aHelpContext,
                           const std::function<void()>& aOK, QPushButton*& aBtnOK, QPushButton*& aBtnCancel,
                           QPushButton*& aBtnHelp);

// Runs the dialog on the settings; true when closed with OK.
bool ExecuteGridForm(QWidget* aOwner, TGridSettings& aSettings);

}  // namespace qm
