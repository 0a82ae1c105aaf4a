#pragma once
// The modal designer window on a working copy of one font's feature set:
// the feature tree on the left, the editor page of the selected lookup's
// kind on the right (with the lookup's subtables, flags and mark filtering
// set above it) and the preview panel below. Nothing touches the font's own
// set but Apply; the opener applies the copy after OK and drops it
// otherwise.
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

#include "designer/snappingsplitter.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/forms.bvbase.h"
#include "layout/featureset.selection.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPainter;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TActiveData;
class TActiveChainedContextData;
class TActiveGPOSMarkData;
class TActiveGPOSPairData;
class TActiveGPOSSingleData;
class TActiveGSUBReverseData;
class TActiveGSUBSimpleData;
class TChainedContextPage;
class TRevChainContextPage;
class TSimpleSubstPage;
class TBaseLayerInstance;
class TCodeEditorForm;
class TDesignerListMenu;
class TFeatureParamPages;
class TDesignerCanvas;
class TFeaturesFrame;
class IMainWindowCalls;
class TFontContainer;
class TGlyphClass;
class TMarkAttachmentPage;
class TGlyphRun;
class TOTLFDebugBase;
class TOTLFExplorerBase;
class TOpenTypeDesignerProofingForm;
class TOpenTypeDesignerSearchForm;
class TVarCoordinates;
class TOpenTypeFeatureSet;
class TPairAdjustmentPage;
class TSingleAdjustmentPage;
class TTrueTypeFontManager;
class TVariationBox;
struct TOpticalKerningSettings;

// Editor pages of pcEditor, in order.
enum TDesignerEditorPage : int { depNone, depSingle, depPair, depMarkToBase, depChainedContext, depSimple, depRevChainContext };

// Main pages of pcMain, in order.
enum TDesignerMainPage : int { dmpNone, dmpDesign, dmpFPSZ, dmpFPSS, dmpFPCV, dmpVariations };

// The editor page of a lookup kind (its internal type number).
int EditorPageOfLookupKind(int aKind);
// The Help button's topic: a feature-parameter page's, else the active
// lookup kind's (0: none), else the control's own.
int DesignerHelpContext(int aControlContext, int aLookupKind, bool aFeatureParamsPage);

// Entries of the preview's feature choice, in order.
enum TPreviewFeatureChoice : int { pfcCustom, pfcDefault, pfcKerning, pfcNone, pfcAllKnown };

// "1 subtable", "3 subtables": the count, a blank and the word, plural unless 1.
QString CountText(int aCount, const QString& aWord);
// The edit area's zoom on opening: the stored factor, or with none stored
// (0) half the area's height per em; rounded to two decimals.
double InitialZoomFactor(double aStored, int aEditAreaHeight, int aUnitsPerEm);
// The script and language the two boxes choose in aSet: empty on "Auto".
TScriptLanguageInfo ScriptLanguageFromCombos(const QComboBox* aScripts, const QComboBox* aLanguages,
                                             TOpenTypeFeatureSet& aSet);

class TDesignerPreviewBox;

class TOpenTypeDesignerForm : public TBVBaseForm {
  Q_OBJECT
  friend class TDesignerPreviewBox;
 public:
  static constexpr int HelpContext = 335;

  // Neither the manager nor the set is owned.
  // The main window, when given, lends its list of active preview features.
  TOpenTypeDesignerForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager, TOpenTypeFeatureSet* aFeatureSet,
                        IMainWindowCalls* aMainWindow = nullptr);
  ~TOpenTypeDesignerForm() override;

  void Initialize();
  void Finalize() {}

  bool StartAutoKern() const { return fStartAutoKern; }
  void SetStartAutoKern(bool aStart) { fStartAutoKern = aStart; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  // The editor of the page pcEditor shows; nil on the empty page.
  TActiveData* ActiveData() const;
  TAbstractFeatureSetLookup* ActiveLookup() const { return fActiveLookup; }
  TAbstractFeatureSetLookupSub* ActiveLookupSub() const { return fActiveLookupSub; }
  // True once the window has been shown and its deferred start ran.
  bool ReadyToRock() const { return fReadyToRock; }
  TFeaturesFrame* FeaturesFrame() const { return FeaturesFrame1; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  // The size, stylistic set, character variant and variation pages.
  TFeatureParamPages* ParamPages() const { return fParamPages; }
  // The context menu of the editor pages' lists.
  TDesignerListMenu* ListMenu() const { return fListMenu; }

  void RebuildTree(bool aStoreStates, bool aScrollIntoView);
  // The tree's selection notifications.
  void LookupChanged(QObject* aSender, TAbstractFeatureSetLookup* aLookup);
  void LookupSubChanged(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub);
  void SyncDesignPage();

  // The update protocol: the outermost end runs the view update.
  void BeginUpdate();
  void EndUpdate(bool aHasChanged);
  // Runs aBody inside BeginUpdate ... EndUpdate(aHasChanged), also when it throws.
  void InUpdate(bool aHasChanged, const std::function<void()>& aBody);
  void BeginLookupChange();
  void EndLookupChange();
  void BeginUpdateFeature();
  void EndUpdateFeature();
  bool IsUpdatingView() const { return fUpdatingViewCount > 0; }
  bool IsUpdating() const { return fIsUpdating; }
  bool IsUpdatingFeature() const { return fIsUpdatingFeature; }

  // True when the copy was edited since it was opened or last applied. The
  // tree orders the copy's scripts and lookups when it is built, so a copy
  // only looked at differs from the font without holding an edit.
  bool HasChanges();
  // The copy as it stands taken as applied (the font holds the same).
  void TakeCopyAsApplied();
  // Apply: the copy handed to the font as one step, the window stays.
  void ApplyChanges();
  // Whether a close without OK may go ahead (it asks when the copy differs).
  bool ConfirmClose();
  void ToggleTopSplitter();
  void ApplyLookupFlags();
  // The commands on the working copy as a whole (opentypedesignerfrm.commands.cpp).
  // "&Import...": asks before overwriting a copy that is not empty.
  void ImportScript();
  // The copy replaced by the script the code editor reads from the file.
  void OpenScriptInCodeEditor(const QString& aFileName);
  // A dropped file, opened by tmrOpenFiles once the drop is over.
  void OpenDroppedFile(const QString& aFileName);
  // "&Export": a VOLT project for ".vtp" in any case, else a feature file.
  void ExportScript();
  // False (the reason shown) when no file was written.
  bool ExportScriptToFile(const QString& aFileName);
  // "Clear": Yes also removes the anchors, No keeps them, Cancel does nothing.
  void ClearFeatureSet();
  // The code editor on the whole working copy; its set is merged in.
  void OpenCodeEditor();
  void GenerateAndUpdateFeatures();
  // The class manager on the copy, opened on aClass when given.
  void ShowClassManager(TGlyphClass* aClass);
  // The automatic kerning wizard for a new lookup "latn_kern".
  void ShowKernWizard();
  // True when the run succeeded and its lookup replaced any older "latn_kern".
  bool RunOpticalKerning(const TOpticalKerningSettings& aOptions);
  const QString& ExportFileName() const { return fExportFileName; }
  // What Help opens for the window as it stands.
  int CurrentHelpContext() const;

  // Refills the subtable box and makes the first subtable active (label
  // "N subtables"); the second keeps the active one ("1 subtable").
  void RebuildSubTables();
  void RebuildSubTableCombo();
  // The subtable manager on the active lookup.
  void ManageSubtables();
  // Runs the prepared subtable manager modally (tests replace it).
  std::function<void(QDialog& aForm)> RunSubtableManager;

  // ---- the live preview
  // The active preview features: the main window's list, else the window's own.
  TOpenTypeFeatureTagRecList& PreviewFeatureTags();
  // Shapes and draws the complete run and shapes the break-point run; an
  // error is reported, never passed on.
  void UpdatePreview(bool aComplete, bool aBreakpoint);
  void FillScripts(const QString& aScript, const QString& aLanguage);
  void FillLanguages(const QString& aLanguage);
  void FillPreviewFeatures();
  TGlyphRun& GlyphRunComplete() const { return *fGlyphRunComplete; }
  TGlyphRun& GlyphRunBreakpoint() const { return *fGlyphRunBreakpoint; }
  const QImage& PreviewPicture() const { return fPreviewPicture; }
  // The margins and scale of the last complete run drawn.
  int PreviewMarginX() const { return fPreviewMarginX; }
  int PreviewMarginY() const { return fPreviewMarginY; }
  // Runs on each run just shaped, inside the shaping's guard (tests make it fail).
  std::function<void(TGlyphRun&)> OnShaped;
  // The edit area's zoom.
  double ActualZoomFactor() const;
  void SetActualZoomFactor(double aZoom);

  // ---- the tree's commands on the working copy (opentypedesignerfrm.tree.cpp)
  // Every editor reads the copy again after it changed behind them.
  void ReinitActiveData();
  void TreeAutoClass(TAbstractFeatureSetLookup* aLookup);
  void TreeBreakClasses(TAbstractFeatureSetLookup* aLookup);
  void TreeClearLookup(TAbstractFeatureSetLookup* aLookup);
  void TreeAutoKern(TAbstractFeatureSetLookup* aLookup);
  void TreeOpenInCodeEditor(TAbstractFeatureSetLookup* aLookup) { OpenLookupInCodeEditor(aLookup, true); }
  // The code editor on one lookup with subtables; on OK the compiled lookup
  // takes its place everywhere and, with aSelectResult, is shown.
  void OpenLookupInCodeEditor(TAbstractFeatureSetLookup* aLookup, bool aSelectResult);
  void AutoKernExistingLookup(TAbstractFeatureSetLookup* aLookup, const TOpticalKerningSettings& aSettings);
  void ToggleProofing();
  void ToggleExplorer();
  // Both runs stop at the node's number, or at none (-1) for nil.
  void ProofingBreakPoint(TOTLFDebugBase* aNode);
  // The tree and the editor jump to what the trace node names.
  void GoToTraceAction(TOTLFDebugBase* aNode);
  void GoToExplorerItem(TOTLFExplorerBase* aNode);
  TOpenTypeDesignerProofingForm* ProofingForm() const { return fProofingForm.get(); }
  TOpenTypeDesignerSearchForm* SearchForm() const { return fSearchForm.get(); }

  // ---- masters and location (opentypedesignerfrm.masters.cpp)
  TBaseLayerInstance& BaseLayerInstance() const { return *fBaseLayerInstance; }
  // Selects the master at the current location, or none.
  void SelectMaster();
  // Hands the current layer to every editor.
  void UpdateLayerTuple();
  void VariationBoxChanged(const TVarCoordinates& aCoordinates);
  // The text of a cell of the masters list.
  QString MasterCellText(int aMasterIndex, int aColumn) const;

  // Runs the prepared code editor modally (tests replace it); true on OK.
  std::function<bool(TCodeEditorForm& aForm)> RunCodeEditor;
  // The file chosen to import from (given the initial folder) or export to
  // (given the proposed name); empty when cancelled. Tests replace them.
  std::function<QString(const QString& aFolder)> ChooseImportFile;
  std::function<QString(const QString& aProposed)> ChooseExportFile;
  QString FileToBeOpened;
  QTimer* tmrOpenFiles = nullptr;

  // Controls the logic relies on.
  TFeaturesFrame* FeaturesFrame1 = nullptr;
  TSnappingSplitter* splTop = nullptr;
  TSnappingSplitter* splContent = nullptr;
  QWidget* pnlLeft = nullptr;
  QWidget* pnlRight = nullptr;
  QFrame* pnlPreview = nullptr;
  QStackedWidget* pcMain = nullptr;
  QStackedWidget* pcEditor = nullptr;
  QWidget* pnlVisualDesignerTop = nullptr;
  // The edit area's tool bar, on the lookup bar.
  QToolBar* tbMain = nullptr;
  QLabel* lblSubtables = nullptr;
  QComboBox* cmbSubTable = nullptr;
  QToolButton* spbManageSubtables = nullptr;
  QPushButton* btnClearSubtable = nullptr;
  QCheckBox* cbRightToLeft = nullptr;
  QCheckBox* cbIgnoreBase = nullptr;
  QCheckBox* cbIgnoreLigatures = nullptr;
  QCheckBox* cbIgnoreMarks = nullptr;
  QComboBox* cbMarkFilter = nullptr;
  QLabel* lblMarkAttachNM = nullptr;
  QComboBox* cbMarkAttachNM = nullptr;
  QCheckBox* cbPairPosFormat1 = nullptr;
  // The one edit area; the shown page holds it in its visual area.
  TDesignerCanvas* EditArea() const { return Panel14; }
  TSingleAdjustmentPage* tsSingle = nullptr;
  TPairAdjustmentPage* tsPair = nullptr;
  TMarkAttachmentPage* tsMarkToBase = nullptr;
  // The mark page's labels and component index box.
  QLabel* lblMarkGroupFirst = nullptr;
  QLabel* lblMarkGroupSecond = nullptr;
  QLabel* lblMarkValuesFirst = nullptr;
  QLabel* lblMarkValuesSecond = nullptr;
  QLabel* lblMarkFirst = nullptr;
  QLabel* lblMarkSecond = nullptr;
  QLabel* lblCompIndex = nullptr;
  QComboBox* cmbMarkCompIndex = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnExport = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnCodeEditor = nullptr;
  QPushButton* btnKernWizard = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnApply = nullptr;
  QAction* acCodeEditor = nullptr;
  QAction* acClassManager = nullptr;
  // The rule-based pages.
  TChainedContextPage* tsChainedContext = nullptr;
  TRevChainContextPage* tsRevChainContext = nullptr;
  TSimpleSubstPage* tsSimple = nullptr;
  // The one edit area; the page shown hosts it.
  TDesignerCanvas* Panel14 = nullptr;
  // The preview panel.
  QWidget* pnlPreviewHeader = nullptr;
  QComboBox* cbOTLFScripts = nullptr;
  QComboBox* cbOTLFLanguages = nullptr;
  QComboBox* cbFeatures = nullptr;
  QComboBox* edPreviewText = nullptr;
  QSpinBox* seAlternates = nullptr;
  QSpinBox* sePreviewSize = nullptr;
  QToolButton* btnAddSelectionToPreview = nullptr;
  QWidget* pnlPreviewMain = nullptr;
  // Between the masters and sliders and the rest; hidden with them.
  QSplitter* SpTBXSplitter2 = nullptr;
  QListWidget* clbFeatures = nullptr;
  QWidget* pbPreview = nullptr;
  QScrollBar* sbPreview = nullptr;
  QLineEdit* edPreviewOutput = nullptr;
  QMenu* pmPreview = nullptr;
  QAction* miPreviewLayoutModeNone = nullptr;
  QAction* miPreviewLayoutModeBasic = nullptr;
  QAction* miPreviewLayoutModeShapingEngine = nullptr;
  // Masters and sliders; hidden for a font without variations.
  QWidget* pnlVariations = nullptr;
  QTreeWidget* vstMasters = nullptr;
  // "Add..." and "Delete": the shown master's values in the shown page's lookup.
  QToolBar* tbMasters = nullptr;
  QAction* acLayerAdd = nullptr;
  QAction* acLayerDelete = nullptr;
  QWidget* pnlSliders = nullptr;
  TVariationBox* fVariationBox = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  bool eventFilter(QObject* aObject, QEvent* aEvent) override;

 public:
  void reject() override;

 private:
  // The code editor on the whole copy, reading aFileName when given; its set
  // replaces the copy (aReplace) or is merged in.
  void EditWholeSetInCodeEditor(const QString& aFileName, bool aReplace);
  void BuildControls();
  QWidget* BuildLookupBar();
  void BuildToolBar();
  QWidget* BuildEditorPage(const QString& aName, const QString& aTitle);
  void SelectEditorPage();
  // Moves the edit area into the shown page and gives it the page's editor.
  void PlaceEditArea();
  void UpdateView(bool aHasChanged);
  void UpdateCommonView(TActiveData& aEditor);
  // The shown page's own part of the view update, with the edit area.
  void UpdatePage(TActiveData& aEditor);
  void RebuildMarkFilterCombo(TActiveData& aEditor);
  void ShowLookupFlags(uint16_t aFlags);
  void EnableLookupFlags(bool aEnable);
  void ClearSubtable();
  void DeferredStart();
  void OpenFilesTimer();
  QWidget* BuildPreviewPanel();
  void DoUpdatePreview(bool aComplete, bool aBreakpoint);
  // Positions, scrolls and draws the complete run just shaped.
  void DrawCompleteRun(int aSize);
  void ShapeRun(TGlyphRun& aRun, bool aEnableBreakPoint, const TScriptLanguageInfo& aInfo);
  void FeatureChoiceChanged(int aIndex);
  void FeatureItemChanged();
  void SetLayoutMode(bool aShapingEngine);
  void CopyInputAsText();
  void AddSelectionToPreview();
  void FitColumns();
  void PaintPreview(QPainter& aPainter);
  void PreviewMouseDown(Qt::MouseButton aButton, const QPoint& aPos);
  void PreviewMouseMove(const QPoint& aPos);
  void PreviewWheel(int aDelta);
  void HookTreeCommands();
  void CreateToolWindows();
  void BuildMasters();
  // The shown master's values added to (removed from) the shown page's editor.
  void ChangeShownMasterLayer(bool aAdd);
  void UpdateMasterActions();
  void MastersChanged();

  TTrueTypeFontManager* fFontManager;
  TFontContainer* fFontContainer;
  TOpenTypeFeatureSet* fFeatureSet;
  TFeatureParamPages* fParamPages = nullptr;  // owned by the window as its child
  TDesignerListMenu* fListMenu = nullptr;     // likewise
  std::unique_ptr<TBaseLayerInstance> fBaseLayerInstance;
  std::unique_ptr<TActiveGPOSSingleData> fActiveGPOSSingle;
  std::unique_ptr<TActiveGPOSPairData> fActiveGPOSPair;
  std::unique_ptr<TActiveGPOSMarkData> fActiveGPOSMark;
  std::unique_ptr<TActiveChainedContextData> fActiveChain;
  std::unique_ptr<TActiveGSUBSimpleData> fActiveGSUBSimple;
  std::unique_ptr<TActiveGSUBReverseData> fActiveReverse;
  TAbstractFeatureSetLookup* fActiveLookup = nullptr;        // not owned
  TAbstractFeatureSetLookupSub* fActiveLookupSub = nullptr;  // not owned
  int32_t fUpdateCount = 0;
  bool fIsUpdating = false;
  int32_t fLookupChangeCount = 0;
  bool fIsLookupChanging = false;
  int32_t fUpdateFeatureCount = 0;
  bool fIsUpdatingFeature = false;
  int32_t fUpdatingViewCount = 0;
  QString fCaptionOrg;
  bool fStartAutoKern = false;
  bool fReadyToRock = false;
  bool fShown = false;
  // The splitter sizes before Ctrl+L minimised the top.
  QList<int> fTopSizes;
  // The copy as opened (after the tree ordered it) or as last applied.
  QByteArray fBaseline;
  // The export dialog's file name, without folder.
  QString fExportFileName;
  IMainWindowCalls* fMainWindow;  // not owned
  // The preview features without a main window.
  TOpenTypeFeatureTagRecList fOwnFeatureTags;
  std::unique_ptr<TGlyphRun> fGlyphRunComplete;
  std::unique_ptr<TGlyphRun> fGlyphRunBreakpoint;
  QImage fPreviewPicture;
  int fPreviewMarginX = 0;
  int fPreviewMarginY = 0;
  bool fFillingPreview = false;
  bool fInPreviewUpdate = false;
  std::unique_ptr<TOpenTypeDesignerProofingForm> fProofingForm;
  std::unique_ptr<TOpenTypeDesignerSearchForm> fSearchForm;
  // While above zero the masters list's selection writes nothing back.
  int32_t fMastersUpdateCount = 0;
};

}  // namespace qm
