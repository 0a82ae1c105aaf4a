#pragma once
// The "Options" dialog: the program-wide preferences of the application
// settings, the user's preview texts and the user-interface language, on
// eight pages. A language picked here applies at once and is taken back by
// RestoreSettings when the dialog ends without OK; nothing else reaches the
// settings before Finalize.
#include <QString>

#include <functional>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qm {

class TOptionsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TOptionsForm(QWidget* aOwner = nullptr);
  ~TOptionsForm() override;

  enum TPage { tsGeneral, tsView, tsPreview, tsFont, tsPersonalize, tsValidation, tsExchange, tsAdvanced };
  // The help topic of each page, in page order.
  static int HelpContextOfPage(int aPage);

  void Initialize();
  void Finalize();
  void RestoreSettings();

  // The update intervals of the list, in list order (days).
  static const std::vector<int>& UpdateIntervals();
  // Copies the reference data files into the user data folder, never over a
  // file already there; answers how many were copied.
  static int CopyDataFilesToUserFolder();

  void cbLanguageChange();
  void lbPreviewTextClick();
  void edPreviewTextChange();
  void btnAddPreviewTextClick();
  void btnPreviewsDeleteClick();
  void cbVendorClick();
  void UpdateNamingControls();
  void UpdateDistanceControls();

  // A naming field and its controls.
  struct TNamingRow {
    QCheckBox* Check = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* Button = nullptr;  // "..." or "Open link"
    bool Link = false;
  };
  std::vector<TNamingRow> NamingRows;  // copyright, trademark, vendor, vendor URL, designer, designer URL, licence, licence URL

  // The long-text editor of the "..." buttons: answers the edited text on OK
  // (the default is a plain text dialog; tests install their own).
  using TNamingEditor = std::function<bool(QWidget* aOwner, const QString& aCaption, QString& aText)>;
  static void SetNamingEditor(TNamingEditor aEditor);

  QTabWidget* PageControl1 = nullptr;
  // General
  QCheckBox* cbOnStartupShowWelcome = nullptr;
  QCheckBox* cbOnStartupOpenFonts = nullptr;
  QComboBox* cbUpdateCheckInterval = nullptr;
  QComboBox* cbLanguage = nullptr;
  QComboBox* cmbInterfaceFillMode = nullptr;
  QCheckBox* cbForceLightGlyphBackground = nullptr;
  QCheckBox* cbClassicArrowKeySteps = nullptr;
  // View
  QCheckBox* cbShowSample = nullptr;
  QComboBox* cbSamples = nullptr;
  QComboBox* cbHexPrefix = nullptr;
  // Preview
  QListWidget* lbPreviewText = nullptr;
  QLineEdit* edPreviewText = nullptr;
  QPushButton* btnAddPreviewText = nullptr;
  QPushButton* btnPreviewsDelete = nullptr;
  // Font
  QCheckBox* cbFontOpenFriendlyGlyphNames = nullptr;
  QCheckBox* cbFontExportExcludeLegacy = nullptr;
  QCheckBox* cbFontExportExcludeUnused = nullptr;
  QCheckBox* cbFontExportCompressOTLF = nullptr;
  QCheckBox* cbFontExportForceNotdef = nullptr;
  QCheckBox* cbFontExportFlattenComponents = nullptr;
  QCheckBox* cbFontExportCalcOverlap = nullptr;
  // Personalize
  QCheckBox* cbPersVendorID = nullptr;
  QComboBox* cbVendor = nullptr;
  QLineEdit* edPersVendor = nullptr;
  QComboBox* cbFontEmbedding = nullptr;
  // Validation
  QSpinBox* seDisableValidationMaxNumberOfPoints = nullptr;
  QSpinBox* seDisableValidationMaxNumberOfContours = nullptr;
  QSpinBox* seDisableValidationMaxNumberOfCompositeGlyphMembers = nullptr;
  QRadioButton* rbGlobalDetection = nullptr;
  QRadioButton* rbLocalDetection = nullptr;
  QCheckBox* cbMaxOnCurveDistance = nullptr;
  QDoubleSpinBox* edMaximumRedundantOnCurvePointsDistance = nullptr;
  QCheckBox* cbMaxOffCurveDistance = nullptr;
  QDoubleSpinBox* edMaximumRedundantOffCurvePointsDistance = nullptr;
  // Exchange
  QDoubleSpinBox* seEPSPixelsPerEm = nullptr;
  QDoubleSpinBox* seEPSOriginX = nullptr;
  QDoubleSpinBox* seEPSOriginY = nullptr;
  QCheckBox* cbImportForceRepositioning = nullptr;
  QCheckBox* cbImportReset = nullptr;
  QComboBox* cbExchangeOutlineFormat = nullptr;
  // Advanced
  QCheckBox* cbWarnWhenOpening10OrMoreFonts = nullptr;
  QCheckBox* cbAlwaysCreateBackupCopy = nullptr;
  QCheckBox* cbWarnBeforeCloseOpenTypeDesigner = nullptr;
  QCheckBox* cbWarnBeforeAnchorDelete = nullptr;
  QCheckBox* cbWarnImportSmallImage = nullptr;
  QPushButton* btnCopyDataFiles = nullptr;
  QPushButton* btnOpenUserDataFolder = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

  const QString& LangOrg() const { return fLangOrg; }
  const QString& LangNew() const { return fLangNew; }

 private:
  void BuildPages();
  void FillLanguages();
  void EditNamingField(const TNamingRow& aRow);

  QString fLangOrg;
  QString fLangNew;
  bool fUpdating = false;
};

// The main window's options command on the settings: Finalize and true on
// OK, RestoreSettings otherwise. aPage, when not negative, is shown first.
bool ExecuteOptionsForm(QWidget* aOwner, int aPage = -1);

}  // namespace qm
