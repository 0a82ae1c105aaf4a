#pragma once
// The designer's settings: the colours and guides of its visual glyph
// editors (page 0) and the feature code editor's options (page 1, an own
// copy of the code editor's settings). The caller opens it on one page,
// without tabs; nothing is stored before Finalize, so Cancel keeps every
// setting as it was.
#include <functional>
#include <memory>

#include "designer/codeeditorsettings.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qm {

class TSpTBXColorButton;

class TFormOpenTypeDesignerSettings : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 349;

  explicit TFormOpenTypeDesignerSettings(QWidget* aOwner = nullptr);
  ~TFormOpenTypeDesignerSettings() override;

  // aTabIndex 0 the visual editor, 1 the code editor.
  void Initialize(int aTabIndex);
  void Finalize();
  void PrepareScreenshot();
  const TOpenTypeFeatureEditorSettings& CodeSettings() const { return *fCodeSettings; }

  // The font dialog of "Select" (tests replace it): true with the chosen font.
  std::function<bool(QWidget* aParent, QFont& aFont)> ChooseFont;
  std::function<void(int aHelpContext)> OnHelp;

  QTabWidget* pcSettings = nullptr;
  // Visual editor.
  TSpTBXColorButton* btnGrid = nullptr;
  TSpTBXColorButton* btnBackground = nullptr;
  TSpTBXColorButton* btnBaseLine = nullptr;
  TSpTBXColorButton* btnGlyphFillColor = nullptr;
  TSpTBXColorButton* btnAnchorCloud = nullptr;
  QCheckBox* cbShowGrid = nullptr;
  QCheckBox* cbShowBearings = nullptr;
  QCheckBox* cbShowBaseline = nullptr;
  QCheckBox* cbFillGlyphOutlines = nullptr;
  QCheckBox* cbShowAnchorCloud = nullptr;
  // Code editor.
  QLabel* lblSelectedFont = nullptr;
  QPushButton* btnSelectFont = nullptr;
  QCheckBox* cbShowLineNumbers = nullptr;
  QCheckBox* cbUseLineWrapping = nullptr;
  QComboBox* cbQuickPick = nullptr;
  QComboBox* cbElement = nullptr;
  TSpTBXColorButton* btnForeGroundColor = nullptr;
  TSpTBXColorButton* btnBackgroundColor = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void FillCodePage();
  void LoadElementColors();
  void ElementColorChanged(bool aForeground);
  void QuickPickChanged();
  void SelectFont();

  std::unique_ptr<TOpenTypeFeatureEditorSettings> fCodeSettings;
  bool fChanging = false;
  bool fLoading = false;
};

}  // namespace qm
