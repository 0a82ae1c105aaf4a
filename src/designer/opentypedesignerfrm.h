#pragma once
// The modal designer window on a working copy of one font's feature set:
// the feature tree on the left, the editor page of the selected lookup's
// kind on the right (with the lookup's subtables, flags and mark filtering
// set above it) and the preview panel below. Nothing touches the font's own
// set but Apply; the opener applies the copy after OK and drops it
// otherwise.
#include <QPointer>

#include <memory>

#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;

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
class TBaseLayerInstance;
class TCodeEditorForm;
class TDesignerCanvas;
class TDesignerListMenu;
class TFeatureParamPages;
class TFeaturesFrame;
class TFontContainer;
class TMarkAttachmentPage;
class TOpenTypeFeatureSet;
class TPairAdjustmentPage;
class TSingleAdjustmentPage;
class TTrueTypeFontManager;

// Editor pages of pcEditor, in order.
enum TDesignerEditorPage : int { depNone, depSingle, depPair, depMarkToBase, depChainedContext, depSimple, depRevChainContext };

// Main pages of pcMain, in order.
enum TDesignerMainPage : int { dmpNone, dmpDesign, dmpFPSZ, dmpFPSS, dmpFPCV, dmpVariations };

// The editor page of a lookup kind (its internal type number).
int EditorPageOfLookupKind(int aKind);

class TOpenTypeDesignerForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 335;

  // Neither the manager nor the set is owned.
  TOpenTypeDesignerForm(QWidget* aOwner, TTrueTypeFontManager* aFontManager, TOpenTypeFeatureSet* aFeatureSet);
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
  // Apply: the copy handed to the font as one step, the window stays.
  void ApplyChanges();
  // Whether a close without OK may go ahead (it asks when the copy differs).
  bool ConfirmClose();
  void ToggleTopSplitter();
  void ApplyLookupFlags();
  // The code editor on the whole working copy.
  void OpenCodeEditor();

  // Runs the prepared code editor modally (tests replace it); true on OK.
  std::function<bool(TCodeEditorForm& aForm)> RunCodeEditor;

  // Controls the logic relies on.
  TFeaturesFrame* FeaturesFrame1 = nullptr;
  QSplitter* splTop = nullptr;
  QSplitter* splContent = nullptr;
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
  // The one edit area; the page shown hosts it.
  TDesignerCanvas* Panel14 = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

 public:
  void reject() override;

 private:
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
  void RebuildSubTables();
  void RebuildSubTableCombo();
  void ShowLookupFlags(uint16_t aFlags);
  void EnableLookupFlags(bool aEnable);
  void ClearSubtable();
  void DeferredStart();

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
};

}  // namespace qm
