#pragma once
// The "Font Properties" panel: the active font's font-wide data on four
// pages (Font, Axes, Masters, Instances) of collapsible sections. It shows
// what the tracker's document holds and turns an edited field into one
// property change (DetermineChangedFontData), which the main window commits
// when the field loses the focus, on Enter or before a command. Buttons and
// check boxes commit at once. Fills run inside the update guard, so the
// fields' own signals never commit what the panel just showed.
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.types.h"
#include "foundation/gui/forms.bvbase.h"

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QVBoxLayout;

namespace qm {

struct TChangedFontData;
struct TCombinedMasterProperties;
class TAddGaspForm;
class TAxisValueMultiForm;
class TAlignmentMetricForm;
class TStemForm;
class TStatAxisValue;
class TActiveFormInfo;
class TAxisLocationBox;
class TComboBoxAdv;
class TFontCommands;
class TFontContainer;
class TFontMaster;
class TVarInstance;
class TQuillmarkProject;
class TSingleNameList;
class TTrueTypeFontManager;

// A section of a page: a header with its toggle button and bold caption
// above the content.
struct TFontPropertiesSection {
  QWidget* Panel = nullptr;
  QWidget* Header = nullptr;
  QToolButton* Toggle = nullptr;
  QLabel* Caption = nullptr;
  QWidget* Content = nullptr;
  bool Collapsed = false;
};

class TFontPropertiesFrame : public TBVBaseFrame {
 public:
  // Row height of the axis and axis value lists.
  static constexpr int kAxisRowHeight = 23;

  explicit TFontPropertiesFrame(QWidget* aOwner = nullptr);
  ~TFontPropertiesFrame() override;

  void Initialize();
  void SetData(TActiveFormInfo* aActiveFormInfo);
  void RefreshData();
  void StyleChanged();
  bool DetermineChangedFontData(const QWidget* aControl, TChangedFontData& aChangedFontData);
  void LanguageChanged(QObject* aSender) override;

  // ---- what the main window gives
  // Runs the commit of the focused field now (the location boxes' Enter).
  std::function<void()> ForceProcessControl;
  // Redraws the active font's windows and refreshes every panel (a change
  // that records no undo step).
  std::function<void()> InvalidateActiveFont;

  // ---- the parts, for the main window and the tests
  QTabWidget* pcFontProperties = nullptr;
  QScrollArea* sbFont = nullptr;
  QScrollArea* sbAxes = nullptr;
  QScrollArea* sbMasters = nullptr;
  QScrollArea* sbInstances = nullptr;
  std::vector<TFontPropertiesSection*> Sections() const;
  TFontPropertiesSection& Section(const QString& aName);
  void ToggleSection(TFontPropertiesSection& aSection);
  // How often the pages were filled (UpdateAll).
  int FillCount() const { return fFillCount; }
  TAxisLocationBox& MastersAxisLocationBox() const { return *fMastersAxisLocationBox; }
  TAxisLocationBox& InstancesAxisLocationBox() const { return *fInstancesAxisLocationBox; }
  // The editor a name button opens: the property and the working copy; true
  // on OK. Tests replace it; the default shows the localized-name editor.
  std::function<bool(TUniversalFontProperty, TSingleNameList&)> ExecuteNameEditor;
  // The moment "Now" stores (tests fix it).
  std::function<QDateTime()> Clock;

  // General
  QLineEdit* edFontPreferredFamily = nullptr;
  QPushButton* btnFontPreferredFamily = nullptr;
  QLineEdit* edFontUnitsPerEm = nullptr;
  QLineEdit* edFontRevisionMajor = nullptr;
  QLineEdit* edFontRevisionMinor = nullptr;
  QDateEdit* dtFontCreatedDate = nullptr;
  QTimeEdit* dtFontCreatedTime = nullptr;
  QPushButton* btnFontCreatedNow = nullptr;
  QDateEdit* dtFontModifiedDate = nullptr;
  QTimeEdit* dtFontModifiedTime = nullptr;
  QPushButton* btnFontModifiedNow = nullptr;
  QCheckBox* cbAutoUpdateModifiedTimestamp = nullptr;
  // Legal
  QLineEdit* edFontNameCopyright = nullptr;
  QPushButton* btnFontNameCopyright = nullptr;
  QLineEdit* edFontTrademark = nullptr;
  QPushButton* btnFontTrademark = nullptr;
  QLineEdit* edFontDescription = nullptr;
  QPushButton* btnFontDescription = nullptr;
  QLineEdit* edFontLicenseAgreement = nullptr;
  QPushButton* btnFontLicenseAgreement = nullptr;
  QLineEdit* edFontLicenseAgreementLink = nullptr;
  QPushButton* btnFontLicenseAgreementLink = nullptr;
  QToolButton* btnFontLicenseAgreementLinkOpen = nullptr;
  QComboBox* cbFontEmbedding = nullptr;
  QCheckBox* cbFontEmbeddingBitmapOnly = nullptr;
  QCheckBox* cbFontEmbeddingNoSubsetting = nullptr;
  TComboBoxAdv* cbFontVendorID = nullptr;
  QLineEdit* edFontVendor = nullptr;
  QPushButton* btnFontVendor = nullptr;
  QLineEdit* edFontVendorLink = nullptr;
  QPushButton* btnFontVendorLink = nullptr;
  QToolButton* btnFontVendorLinkOpen = nullptr;
  QLineEdit* edFontDesigner = nullptr;
  QPushButton* btnFontDesigner = nullptr;
  QLineEdit* edFontDesignerLink = nullptr;
  QPushButton* btnFontDesignerLink = nullptr;
  QToolButton* btnFontDesignerLinkOpen = nullptr;
  QLineEdit* edFontSample = nullptr;
  QPushButton* btnFontSample = nullptr;
  QToolButton* btnFontSampleCheck = nullptr;
  QLineEdit* edFontVariationsPostScriptNamePrefix = nullptr;
  QPushButton* btnFontVariationsPostScriptNamePrefix = nullptr;
  // Coverage and the export options of the other pages
  QListWidget* lbUnicodeRanges = nullptr;
  QToolButton* btnCalculateUnicodeCharacterRanges = nullptr;
  QToolButton* btnUnicodeCRToggleSort = nullptr;
  QPushButton* btnEditUnicodeCharacterRanges = nullptr;
  QListWidget* lbCodePageRanges = nullptr;
  QToolButton* btnCalculateCodePageCharacterRanges = nullptr;
  QToolButton* btnCodePageCRToggleSort = nullptr;
  QPushButton* btnEditCodePageCharacterRanges = nullptr;
  QLineEdit* edDesignLanguages = nullptr;
  QLineEdit* edSupportedLanguages = nullptr;
  QCheckBox* cbFontLastResort = nullptr;
  QCheckBox* cbAutoUpdateCharacterRanges = nullptr;
  // Runs the Unicode or code-page range dialog; true on OK. Tests replace it.
  std::function<bool(QDialog&)> ExecuteRangeForm;
  QCheckBox* cbAutoUpdateAdditionalMetrics = nullptr;
  QCheckBox* cbAutoUpdateFontFamNames = nullptr;
  QCheckBox* cbAutoUpdateExtendedNaming = nullptr;
  // Axes page
  QTreeView* vstAxes = nullptr;
  QToolBar* tbAxes = nullptr;
  QToolButton* btnAxisAdd = nullptr;
  QMenu* mnuAxisAdd = nullptr;
  QMenu* mnuAxisAddUnofficial = nullptr;
  QAction* acAxisAdd[5] = {};  // wght, wdth, opsz, ital, slnt
  QAction* acAxisAddCustom = nullptr;
  QAction* acAxisAddGlobal = nullptr;
  QAction* acAxesDelete = nullptr;
  QAction* acAxisMoveUp = nullptr;
  QAction* acAxisMoveDown = nullptr;
  QComboBox* cbAxisTag = nullptr;
  QLineEdit* edAxisName = nullptr;
  QPushButton* btnAxisName = nullptr;
  QLineEdit* edAxisOrdering = nullptr;
  QCheckBox* cbAxisDiscrete = nullptr;
  QCheckBox* cbAxisHidden = nullptr;
  QLineEdit* edAxisMappings = nullptr;
  QLineEdit* edElidedFallbackName = nullptr;
  QPushButton* btnElidedFallbackName = nullptr;
  QTreeView* vstAxisValues = nullptr;
  QTreeView* vstAxisValuesMulti = nullptr;
  QToolBar* tbAxisValues = nullptr;
  QToolButton* btnAxisValuesAdd = nullptr;
  QAction* acAxisValuesAdd[4] = {};  // Value, Range, Linked, Multi-axis
  QAction* acAxisValuesDelete = nullptr;
  QToolButton* btnAxisValuesGenerate = nullptr;
  QAction* acAxisValuesGenerateFromAxes = nullptr;
  QAction* acAxisValuesGenerateFromInstances = nullptr;
  QComboBox* cbAxisValueFormat = nullptr;
  QLineEdit* edAxisValueName = nullptr;
  QPushButton* btnAxisValueName = nullptr;
  QWidget* cdAxisValuesCommon = nullptr;
  QWidget* cdAxisValuesMulti = nullptr;
  QComboBox* cbAxisValueAxis = nullptr;
  QPushButton* btnAxisValuesMultiAdd = nullptr;
  QPushButton* btnAxisValuesMultiModify = nullptr;
  QPushButton* btnAxisValuesMultiDelete = nullptr;
  QCheckBox* cbAxisValueElided = nullptr;
  QCheckBox* cbAxisValueOlderSiblingFont = nullptr;
  // Runs the axis value combination dialog; true on OK. Tests replace it.
  std::function<bool(TAxisValueMultiForm&)> ExecuteAxisValueMultiForm;
  QLineEdit* edAxisValueMin = nullptr;
  QLineEdit* edAxisValueDefault = nullptr;
  QLineEdit* edAxisValueMax = nullptr;
  QLineEdit* edAxisValueLinked = nullptr;
  // Masters page
  QTreeView* vstMasters = nullptr;
  QToolBar* tbMasters = nullptr;
  QToolBar* tbAlignment = nullptr;
  QToolBar* tbStems = nullptr;
  QToolBar* tbHinting = nullptr;
  // Alignment Metrics and Stems sections: the definitions with their values in
  // the target masters; every edit is one font-manager step.
  QTreeView* lvAlignmentMetrics = nullptr;
  QAction* acAlignmentAdd = nullptr;
  QAction* acAlignmentDelete = nullptr;
  QAction* acAlignmentModify = nullptr;
  QAction* acAlignmentMoveUp = nullptr;
  QAction* acAlignmentMoveDown = nullptr;
  QMenu* miAlignmentDetect = nullptr;
  QTreeView* lvStems = nullptr;
  QAction* acStemsAdd = nullptr;
  QAction* acStemsDelete = nullptr;
  QAction* acStemsModify = nullptr;
  QAction* acStemsMoveUp = nullptr;
  QAction* acStemsMoveDown = nullptr;
  QAction* acStemsSetStandard = nullptr;
  QMenu* miStemsDetect = nullptr;
  QAction* acStemsDetect = nullptr;
  QAction* acStemsDetectMissing = nullptr;
  // Shows the zone and stem dialogs (tests answer them); default: exec().
  std::function<bool(TAlignmentMetricForm&)> ExecuteAlignmentMetricForm;
  std::function<bool(TStemForm&)> ExecuteStemForm;
  // Keeps a detection report ("Quillmark-DetectStems-" ...) when the main
  // window's report switch is on; unset: no report is kept.
  std::function<void(const QString& aPrefix, const QStringList& aReport)> SaveDetectionReport;
  QPlainTextEdit* mmMasterNote = nullptr;
  QToolButton* btnMastersAdd = nullptr;
  QMenu* mnuMastersAdd = nullptr;
  QAction* acMastersDelete = nullptr;
  // Kept for menus that name it; hidden and never enabled: adding goes through the Add Master menu.
  QAction* acMastersAdd_NoMore = nullptr;
  QAction* acMastersSetAsDefault = nullptr;
  QLineEdit* edMasterName = nullptr;
  QCheckBox* cbMasterIncludeMetrics = nullptr;
  QLineEdit* edMasterItalicAngle = nullptr;
  QLineEdit* edMasterCaretSlope = nullptr;
  QLineEdit* edMasterVertCaretSlope = nullptr;
  QLabel* lblRiseRunItalic = nullptr;
  QLabel* lblRiseRunCaret = nullptr;
  QLabel* lblRiseRunVertCaret = nullptr;
  // The integer metric box of a master property (ufpMasterTypoAscender ...).
  QLineEdit* MasterMetricBox(TUniversalFontProperty aProperty) const;
  // Fills the Add Master menu as it opens (the main window's masters of all fonts).
  std::function<void(QMenu&)> FillAddMasterPopup;
  // Moves the active window to a master (a double click in the list).
  std::function<void(TFontMaster*)> SetMaster;
  // The font-wide switches and calculators of the metrics sections.
  QCheckBox* cbUseTypoMetrics = nullptr;
  QPushButton* btnCalculateMetrics = nullptr;
  QPushButton* btnCalculateAdditionalMetrics = nullptr;
  QCheckBox* cbIncludeVerticalMetrics = nullptr;
  QPushButton* btnCalculateRecommendedSizes = nullptr;
  // Hinting: the gasp ranges with their limits for the selected masters.
  QTreeWidget* lvGaspRanges = nullptr;
  QAction* acGaspAdd = nullptr;
  QAction* acGaspDelete = nullptr;
  QAction* acGaspModify = nullptr;
  QAction* acGaspDefault = nullptr;
  // Runs the gasp range dialog; true on OK. Tests replace it.
  std::function<bool(TAddGaspForm&)> ExecuteGaspForm;
  // Instances page
  QTreeView* vstInstances = nullptr;
  QToolBar* tbInstances = nullptr;
  QAction* acInstancesAdd = nullptr;
  QAction* acInstancesDelete = nullptr;
  QAction* acInstancesGenerate = nullptr;
  QLineEdit* edInstanceName = nullptr;
  QPushButton* btnInstanceName = nullptr;
  QCheckBox* cbInstanceInclude = nullptr;
  QComboBox* cbInstanceWeightClass = nullptr;
  QComboBox* cbInstanceWidthClass = nullptr;
  // Moves the active window to an instance's location (a double click in the list).
  std::function<void(TVarInstance*)> SetVarInstance;
  // The one selected instance, or null.
  TVarInstance* GetSelectedInstance();
  // Sorts the instance list by a column (-1: model order), as a header click does.
  void SortInstances(int aColumn, bool aAscending);
  // The instance of a list row.
  int InstanceOfRow(int aRow) const;
  // PANOSE and family class of the selected instances.
  QLabel* lblP[10] = {};
  QComboBox* cbPanose[10] = {};
  QLineEdit* edInstancePanose = nullptr;
  QCheckBox* cbHex = nullptr;
  QComboBox* cbFontFamilyClass = nullptr;
  QComboBox* cbFontFamilySubclass = nullptr;

  // The texts the embedding box lists.
  static const QStringList& EmbeddingTexts();
  // The box index and the two check boxes of an OS/2 fsType value, and back.
  static int EmbeddingIndex(int32_t aValue);
  static int32_t EmbeddingValue(int aIndex, bool aNoSubsetting, bool aBitmapOnly);
  // The first ten distinct code points of aText the font does not map,
  // sorted; empty when it maps every one.
  static std::vector<int32_t> MissingSampleCharacters(TFontContainer& aFont, const QString& aText);
  // The slope entry of the italic angle and caret slope boxes: a slope
  // typed as "run/rise" stands for its angle. The value a box commits: that
  // angle, else its number; false when it holds neither.
  static bool SlopeBoxValue(const QLineEdit& aBox, double& aValue);
  // Evaluation: a typed slope becomes the angle it stands for.
  static void EvaluateSlopeText(QLineEdit& aBox);
  // While typing: the label beside the box shows a typed slope's angle, else
  // the slope pair of the box's angle at the font's em size.
  void ShowSlopeOfText(const QLineEdit& aBox, QLabel& aLabel);
  void ShowSlopeOfNumberBox(const QLineEdit& aBox, QLabel& aLabel);
  void ShowSlopePair(double aAngle, QLabel& aLabel);
  // The default-language names of the font's axes, in axis order.
  void FillAxisNames(QStringList& aNames);
  // A PANOSE digit in the display's notation ("a" or "10" for ten).
  static QString FormatPanoseDigit(int aValue, bool aHex);
  // The ten bytes of a typed PANOSE text; false for an empty text.
  static bool PanoseFromText(const QString& aText, bool aHex, TPanose& aPanose);
  // The subclass of a combo item: its position, "Miscellaneous" 15; and back.
  static int SubclassOfItem(const QComboBox& aBox, int aItem);
  void ShowPanose(const TCombinedPanose& aPanose);
  void ShowFamilyClass(const TCombinedPair& aFamilyClass);
  bool DisplayAsHex() const { return fDisplayAsHex; }
  // The two rendering columns of a gasp behaviour.
  static QString GaspStandardText(int32_t aBehavior);
  static QString GaspClearTypeText(int32_t aBehavior);
  // Fills the gasp list: the document's ranges with the limits of the
  // selected masters (the first ten ranges have per-master limits).
  void ShowGaspRanges(QTreeWidget* aList, const TCombinedMasterProperties& aProperties);

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  TFontContainer* GetFontContainer();
  TQuillmarkProject* GetProject();
  TTrueTypeFontManager* FontManager();
  void BeginUpdateUI() { ++fUpdateUICount; }
  void EndUpdateUI() { --fUpdateUICount; }
  bool IsUpdatingUI() const { return fUpdateUICount > 0; }
  void UpdateAll();
  void UpdateExportOptions();
  void UpdateFontPage();
  void ClearFontPage();
  void ShowNameList(QLineEdit* aEdit, QPushButton* aButton, const TSingleNameList& aList);
  void ClearNameList(QLineEdit* aEdit, QPushButton* aButton);
  void EditNameList(TUniversalFontProperty aFontProperty);
  void SetNow(TUniversalFontProperty aFontProperty);
  void OpenLink(const QLineEdit* aEdit);
  void CheckSample();
  void ExportOptionClicked(QCheckBox* aBox, const QString& aKey);
  void RepaintTrees();
  void ScrollPage(QScrollArea* aPage, int aDelta);
  void BuildHintingSection(QWidget* aContent);
  void BuildAxisProperties(QWidget* aContent);
  // Mode 1: the tree's selection into the axes' flags; 2: the flags into the tree.
  void UpdateAxes(int aMode);
  void UpdateAxesSelection(int aMode);
  void UpdateAxisAddMenu();
  void BuildMasterFields();
  void BuildInstanceFields();
  void UpdateInstances(int aMode);
  void UpdateInstancesSelection(int aMode);
  void UpdateMasters(int aMode);
  void UpdateMastersSelection(int aMode);
  TFontMaster* GetSelectedMaster();
  // The masters the zone and stem values apply to, read-only for one
  // intermediate master, and their names joined by ", ".
  std::vector<TFontMaster*> GetTargetMasters(bool& aReadOnly, QString& aNames);
  // The zone and stem sections: one section class over the kind.
  template <class K>
  class TDefinitionSection;
  struct TZoneSection;
  struct TStemSection;
  void BuildAlignmentAndStems();
  void FillAlignmentList();
  int SelectedRow(QTreeView* aList) const;
  void FillStemList();
  void BuildAxisValuesSections(QVBoxLayout* aPage);
  void UpdateAxisValues(int aMode);
  void UpdateAxisValuesSelection(int aMode);
  void UpdateAxisValuesMulti(int aMode);
  void UpdateAxisValuesMultiSelection(int aMode);
  // The one selected axis value of format 1 to 4, else null.
  TStatAxisValue* GetSelectedAxisValue();
  void EditAxisValueCombination(int aKind);
  void RunAxisCommand(const std::function<void(TFontCommands&)>& aRun);
  void BuildCoverageSection(QWidget* aContent);
  void ShowUnicodeRanges();
  void ShowCodePageRanges();
  void ChangeUnicodeRanges(uint32_t aRange1, uint32_t aRange2, uint32_t aRange3, uint32_t aRange4);
  void ChangeCodePageRanges(uint32_t aRange1, uint32_t aRange2);
  void EditUnicodeRanges();
  void EditCodePageRanges();
  void RunFontPropertyChange(const TChangedFontData& aData);
  void CalculateMasterMetrics(TCalcProperty aCalcProperty);
  void BuildPanoseSection(QWidget* aContent);
  void BuildFamilyClassSection(QWidget* aContent);
  void SetPanoseLabels(int aFamilyKind, bool aKnown);
  void FillPanoseItems(int aFamilyKind);
  void FillSubclassItems(int aClass);
  void ShowInstanceClassification();
  void UpdateGaspActions();
  int SelectedGaspRow() const;
  bool RunGaspForm(TAddGaspForm& aForm);
  void AddGaspRange();
  void ModifyGaspRange();
  void DeleteGaspRange();
  void GenerateGaspRanges();

  TFontPropertiesSection& AddSection(QVBoxLayout* aPage, const QString& aObjectName, const QString& aCaption,
                                     const QString& aHint);
  QScrollArea* AddPage(const QString& aObjectName, const QString& aCaption, QWidget* aAbove, QVBoxLayout*& aLayout);
  void BuildFontPage();
  void BuildAxesPage();
  void BuildMastersPage();
  void BuildInstancesPage();

  TActiveFormInfo* fActiveFormInfo = nullptr;
  int fViewCounter = -1;
  int fViewActivation = -1;
  TAxisLocationBox* fMastersAxisLocationBox = nullptr;
  TAxisLocationBox* fInstancesAxisLocationBox = nullptr;
  int fUpdateUICount = 0;
  int fFillCount = 0;
  bool fUnicodeRangesSort = false;
  bool fCodePageRangesSort = false;
  bool fDisplayAsHex = false;
  int fInstancesSortColumn = -1;
  bool fInstancesSortAscending = true;
  QString fInstancesSortColumnText;
  TCombinedPanose fCurrentPanose;
  // The family kind the PANOSE boxes were filled for (-1 before the first fill).
  int fPanoseItemsKind = -1;
  std::vector<std::pair<QString, TFontPropertiesSection*>> fSections;
  std::vector<QTreeView*> fTrees;
  // Name edits with their button and property.
  struct TNameField {
    QLineEdit* Edit;
    QPushButton* Button;
    TUniversalFontProperty Property;
  };
  std::vector<TNameField> fNameFields;
  struct TMetricField {
    QLineEdit* Box;
    TUniversalFontProperty Property;
    TCombinedInteger TCombinedMasterProperties::*Value;
  };
  std::vector<TMetricField> fMetricFields;
  // The additional naming fields of the Instances page.
  struct TInstanceNameField {
    QLineEdit* Edit;     // or
    QComboBox* Combo;    // for the style-map style name
    QPushButton* Button;
    TUniversalFontProperty Property;
    TCombinedName TCombinedInstanceProperties::*Value;
  };
  std::vector<TInstanceNameField> fInstanceNameFields;
 public:
  // The naming field of an instance property (ufpInstanceTypographicFamily ...): its edit or combo box.
  QWidget* InstanceNameField(TUniversalFontProperty aProperty) const;
 private:
};

}  // namespace qm
