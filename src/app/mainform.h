#pragma once
// The main window: toolbars, tool panels, the status bar and one tab per
// open font; the open-files queue fed by the command line, a later
// instance, drops and the last session; the recent-files menu; the actions
// with their states; the window placement and dock layout kept between runs.
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QKeySequence>
#include <QList>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/ipc.multiinstance.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.slotrelease.h"
#include "platform/memory.h"
#include "uicommon/mainwindow.calls.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QToolButton;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class QToolBar;

namespace qm {

class TBaseLayer;
class TbvcClipboardViewer;
class TDesktopThemeWatcher;
class TDockPanelFont;
class TFontMaster;
class TVarCoordinates;
class TVarInstance;
class TVariationBox;
class TFrameFont;
class TFrameGlyph;
class TGlyphFrameCommands;
struct TMenuState;

QM_DECLARE_EXCEPTION(EMainFormException, Exception)
class TGlyphPropertiesFrame;
class TTransformPanel;
class TFrameValidation;
class TFrameLayers;
struct TCommandState;
class TdmGlobal;
class TOpenTypeFeatureSet;
class TPreviewPane;
class TSearchPanel;
enum class TSearchPerformAction : uint8_t;
struct TScriptLanguageInfo;
class TTrueTypeFontManager;
class TWidgetUIService;

// One entry of the open-files queue: the path and the collection member
// kept apart, so a "?" inside a path stays part of it. A command entry runs
// a switch (only "/newproject").
struct TQueuedFile {
  QString Path;
  int32_t Index = -1;
  QString Command;
  bool operator==(const TQueuedFile&) const = default;
};

// "path?2" split at its last "?" when what follows is a number; else the
// whole text with index -1.
TQueuedFile ParseQueuedFile(const QString& aText);
// The last-session list as JSON objects {"path", "index"} and back; a
// damaged text gives an empty list.
QString SessionListToText(const std::vector<TQueuedFile>& aList);
std::vector<TQueuedFile> SessionListFromText(const QString& aText);
// A status-bar text on one line: trimmed, each line break one blank, then
// every two blanks one (a single pass).
QString CleanStatusText(const QString& aText);
// The template a new project of the style starts from ("UnicodeBold.ttf").
QString NewProjectTemplateName(TFontSubfamilyStyle aStyle);
// The Open dialog's "Text (patterns)|patterns|…" filter as Qt's name
// filters, the patterns blank-separated in the brackets.
QStringList OpenDialogNameFilters(const QString& aFilter);
// The folder a save dialog starts in: the file's when it exists, else the
// last folder saved into.
QString ProposeSaveFolder(const QString& aFileName);

class TMainFormQuillmark : public QMainWindow, public IMainWindowCalls {
 public:
  // aGlobal: the start-up module whose progress the status bar shows (none in some tests).
  explicit TMainFormQuillmark(const QStringList& aArguments, TdmGlobal* aGlobal = nullptr, QWidget* aParent = nullptr);
  ~TMainFormQuillmark() override;

  // ---- the open-files queue
  // Command-line and handed-over arguments: switches are taken here, the
  // rest queued; true when something was taken.
  bool ProcessArguments(const QStringList& aArguments, TCommandLineArgsSource aSource);
  void QueueFile(const TQueuedFile& aFile);
  const std::vector<TQueuedFile>& Queue() const { return fFilesToBeOpened; }
  // Opens what is queued unless a modal dialog or an opening is under way
  // (the timer calls it).
  void ProcessQueue();
  // The developer menu is shown ("devtools" or "l10nbench"); all its tools
  // only with "devtools".
  bool DevToolsEnabled() const { return fDevTools; }
  bool AllDeveloperToolsEnabled() const { return fAllDeveloperTools; }

  // ---- fonts and tabs
  // Opens one file into new font windows: every member of a collection at
  // index -1, else the member at aIndex (ignored for other files). A file
  // (or member) open already is not opened again: its tab becomes the
  // current one (true). The recent lists follow the outcome; false when
  // nothing opened, also when called again while a file is being opened
  // (that call only beeps).
  bool LoadFontFile(const QString& aFileName, int32_t aFontIndex);
  // The font window that has aFileName open (by canonical path), at
  // aFontIndex when that is 0 or more; nullptr when none has.
  TDockPanelFont* OpenFontPanel(const QString& aFileName, int32_t aFontIndex) const;
  bool OpenFontFile(const QString& aPath, int32_t aIndex) { return LoadFontFile(aPath, aIndex); }
  bool WeAreOpeningAFontFile() const { return fWeAreOpeningAFontFile; }
  // True when aCount files may be opened: below 10 at once, or the warning
  // is off, or the user said Yes to it.
  bool ConfirmOpenFiles(int aCount);
  // The Open dialog; the chosen files are opened one after another.
  void OpenFontsDialog();
  // A new font from the template of that name: named "Font%d.ttf" by the
  // count of this run; nullptr (after the message) when it cannot be read.
  TTrueTypeFontManager* NewFontFromTemplate(const QString& aResourceName, TBezierCurve aConvertTo,
                                            bool aIncludeOutlines);
  TDockPanelFont* AddFontPanel(std::unique_ptr<TTrueTypeFontManager> aManager, bool aIsTemplate);
  int FontPanelCount() const { return static_cast<int>(fFontPanels.size()); }
  TDockPanelFont* FontPanel(int aIndex) const { return fFontPanels.at(static_cast<size_t>(aIndex)); }
  TDockPanelFont* ActiveFontPanel() const;
  QTabWidget& Tabs() const { return *fTabs; }
  // Accepts the close of a panel and frees it later; a panel is queued once.
  void QueueDockPanelClose(QWidget* aPanel) override;
  void DockAsTabbedDoc(QWidget* aPanel) override;
  void ModelChanged(TModelChanges aChanges) override;
  bool SaveToProject(TFrameFont* aFrame, bool aForceSaveAs) override;
  void FontWindowActivated(TFrameFont* aFrame) override;
  TOpenTypeFeatureTagRecList* PreviewFeatureTags() override;
  bool FrameFontImportFromFiles(TFrameFont* aFrame, const std::vector<int32_t>& aGlyphIndexes,
                                const QStringList& aFiles) override;
  void FrameFontPaste() override;
  // Runs the refresh for the set: menus always, the panels unless the set
  // is only {mcMenu}.
  void UpdateMenuAndToolWindows(TModelChanges aChanges);
  int RefreshCount() const { return fRefreshCount; }
  int PanelRefreshCount() const { return fPanelRefreshCount; }
  bool IsPendingClose(TDockPanelFont* aPanel) const;
  // Closes from the last tab to the first; stops at one that refuses.
  // Stores the closed ones as the last session when aStore.
  bool CloseAllFontPanels(bool aStore, bool aForce);
  void NewProject();
  // A new project from the new font dialog's answers.
  void NewProject(const QString& aFamily, TFontSubfamilyStyle aStyle, bool aCubic, bool aIncludeOutlines = true);
  // The "New" command: the new font dialog, then the project it describes.
  bool NewProjectFromDialog();

  // ---- actions and their states (mainform.states.cpp)
  QAction* Action(const QString& aName) const;
  const std::vector<QAction*>& Actions() const { return fActions; }
  // One pass over every action and button, from the state of the active
  // window: enabled, checked and text. Does nothing while it runs already; a
  // step that fails shows its message in the status bar and ends the pass.
  void UpdateMenuItems();
  // The state the pass decides from.
  TMenuState MenuState() const;
  // Run first in every pass (the tests make a step fail with it).
  std::function<void()> fBeforeMenuStates;
  // The clipboard changed: the paste commands are decided again at the next
  // idle moment.
  bool CheckPasteFromClipboardPending() const { return fCheckPasteFromClipboard; }
  // Every action's state as sorted lines "name|enabled|checked|text".
  QString DumpActionStates() const;

  // ---- the active window and the commands on it (the mainform.*.cpp units)
  // The font panel of the current tab (a glyph window's font for a glyph
  // tab), and the window itself: exactly one of the two frames is set.
  struct TActiveWindow {
    TDockPanelFont* Panel = nullptr;
    TFrameFont* Font = nullptr;
    TFrameGlyph* Glyph = nullptr;
    TTrueTypeFontManager* Manager = nullptr;
  };
  TActiveWindow ActiveWindow() const;
  const TCommandState& CommandState() const { return *fCmd; }
  // Focus commit: the field that loses the focus (or takes Enter) sends its
  // value to the active font; Escape shows the stored one again.
  void ActiveControlChanged();
  void ProcessControl(bool aForce);
  void ForceProcessControl() { ProcessControl(true); }
  void SetAllGenericKeyPress(QWidget* aOwner);
  void UpdatePanels(TModelChanges aChanges);
  void UpdatePanelCaptions(const TActiveWindow& aWindow);
  // The anchors panel after a change of the document or of the selection.
  void UpdateAnchorsPanel(TModelChanges aChanges);
  // The Variations panel: the active window's location, or nothing without a font.
  void UpdateVariationsPanel();
  // Rows more than the panel ever showed make it grow, once, to show them all.
  void FitVariationsPanel();
  void UpdateTransformPanel();
  TGlyphPropertiesFrame& GlyphPropertiesFrame1() const;
  TTransformPanel& TransformPanel() const;
  TFrameValidation& ValidationFrame() const;
  TFrameLayers& LayersFrame() const;
  TVariationBox& VariationBox() const;
  // Edit, paste and drops.
  void SelectGlyph(int32_t aGlyphIndex);
  void FrameGlyphPaste();
  void QueueDraggedFontFiles(const QStringList& aFileNames);
  // Masters and layers.
  void FillAddMasterPopup(QMenu& aMenu);
  void FillAddOutlineLayerPopup(QMenu& aMenu);
  // Installs the question a project of a newer format asks (process-wide).
  static void InstallNewVersionPrompt();
  void SetMaster(TFontMaster* aMaster);
  // Moves the active window to an instance's coordinates: to the master there, else to the location.
  void SetVarInstance(TVarInstance* aInstance);
  // The same for design-space coordinates, one per used axis by location index.
  void SetVarCoordinates(const TVarCoordinates& aCoordinates);
  // The one selected component of the active glyph window's layer, when it is
  // a smart component, moves to aCoordinates on its glyph's smart axes.
  void SetSmartCoordinates(const TVarCoordinates& aCoordinates);
  void LayerChanged(TBaseLayer* aLayer);
  // The active glyph or font window shows aLayer; nothing is refreshed.
  void MoveActiveWindowToLayer(TBaseLayer* aLayer);
  void ToggleCompatibility(TCompatibilityOption aOption);
  // View options.
  void ToggleShowBackground();
  void ToggleShowBackgroundNodes();
  void SetDrawModeToColorIfAvailable() override;
  bool GlyphPropertiesVisible() const override;
  // Shows the panel when hidden, closes it when shown.
  void ShowGlyphProperties() override;
  void UpdateActiveGlyphForms();
  void UpdateAllGlyphForms();
  void UpdateAllOverviewForms();
  void RefreshAllWindows();
  QMenu* FillMenu() const;
  // Zoom and the drawing tools.
  void ZoomIn(bool aImmediate);
  void ZoomOut(bool aImmediate);
  void ShowZoomFactor(double aZoom);
  double ParseZoomFactor() const;
  void ResetToolButtons();
  // The edit commands enabled as the focused text field or the active window allows.
  void TextToolChanged();
  QComboBox& ZoomBox() const;
  QToolButton* ToolButton(const QString& aName) const;
  // Glyph and font tools.
  void CompleteComposites(TCompleteCompositesAction aKind);
  // The round-corners prompt on the settings, then the selection's corners.
  void RoundCorners();
  QString StatusText(int aPanel) const;
  // What a command did, or why it did nothing, over the status bar for a while.
  void ShowCommandStatus(const QString& aText) override;
  QString CommandStatus() const override;
  // Runs a command on the active font; when it changed nothing and put no
  // word of its own in the status bar, aWhy says why there.
  void RunOrSayWhy(const std::function<void()>& aRun, const QString& aWhy);
  // The undo and redo lists as their menus show them (newest first, at
  // most 20), and the caption when hovering item aIndex.
  QStringList UndoMenuItems(bool aRedo) const;
  static QString UndoHoverCaption(bool aRedo, int aIndex);
  // Runs aIndex + 1 undos (or redos) on the active font.
  void RunUndoMenuItem(bool aRedo, int aIndex);
  QMenu* UndoMenu() const { return fUndoMenu; }
  QMenu* RedoMenu() const { return fRedoMenu; }
  QMenu* ReopenMenu() const { return fReopenMenu; }
  // The recent lists (a project's index is always -1) and the "Reopen" menu.
  void AddToRecent(const QString& aFileName, int32_t aFontIndex, bool aIsProject);
  void RemoveFromRecent(const QString& aFileName, int32_t aFontIndex, bool aIsProject);
  void ClearRecent();
  void UpdateReopenMenu();

  // ---- the theme (mainform.themes.cpp)
  // Applies the theme of the setting and the bars' and tabs' colours;
  // aDesktopChanged reads the desktop's colours again first.
  void ReapplyTheme(bool aDesktopChanged);
  void ApplyStyleColors();
  // How often a change of the desktop's colours applied the theme again.
  int ThemeReapplyCount() const;

  // The layout file and its contents.
  static QString LayoutFileName();
  bool LoadLayout();
  void SaveLayout();
  void ApplyDesignLayout();

  // The window's tool panels and toolbars, by object name.
  QDockWidget* Panel(const QString& aName) const;
  // The least height of a panel's content, 0 for an unknown name.
  static int PanelMinimumHeight(const QString& aName);
  QToolBar* ToolBar(const QString& aName) const;

  // ---- the busy bracket: no deferred field commit and no queued file runs
  // while a command is under way (pair them through TBusyBracket).
  void BeginBusy();
  void EndBusy();
  bool IsBusy() const { return fBusyDepth > 0; }
  bool CanOpenQueuedFiles() const;
  // Commits a pending field edit; run by the outermost BeginBusy.
  std::function<void()> fForceProcessControl;

  // ---- saving and exporting (mainform.save.cpp)
  bool SaveAllProjects();
  // aStyle 0 the desktop page, 1 the web page; false when not confirmed.
  bool ShowExportSettings(TFrameFont* aFrame, int aStyle);
  bool ExportDesktopFont(TFrameFont* aFrame, bool aShowSettings);
  bool ExportWebFont(TFrameFont* aFrame, bool aShowSettings);
  // Every open font in panel order, desktop and then web as asked.
  void ExportAllFonts(bool aDesktop, bool aWeb);
  // aKind 7 is a designspace; refuses a fonts folder until another folder
  // is chosen or the dialog is cancelled.
  bool ChooseExportTarget(TTrueTypeFontManager& aManager, QString& aFolder, QString& aName, int aKind, bool aAsk);
  bool ExportUFO(TFrameFont* aFrame);
  bool ExportDesignspace(TFrameFont* aFrame);
  bool ExportGlyphs(TFrameFont* aFrame);
  // The font window of the active tab, or of the active glyph window's font.
  TFrameFont* ActiveFrame() const;
  TDockPanelFont* ActiveDocumentPanel() const;

  // ---- the preview pane (mainform.previewdock.cpp)
  TPreviewPane& Preview() const { return *fPreview; }
  TScriptLanguageInfo GetScriptLanguageInfo(TOpenTypeFeatureSet& aFeatureSet) const;
  int AlternateIndex() const;
  void SetPreviewText(const QString& aText, bool aAppend);
  void RequestPreviewUpdate(TModelChanges aChanges);

  // ---- the Find panel (mainform.search.cpp)
  TSearchPanel& Search() const { return *fSearch; }
  bool PerformSearch(TSearchPerformAction aAction);
  void SearchQueryChanged(const QString& aQuery, bool aCaseSensitive) override;

  // ---- conversions, glyph names, anchors and the font window's other
  // commands (mainform.convert.cpp)
  // The glyph-properties panel's auto-complete buttons over its name and
  // code-point fields; the first may empty aCodePoints (glyph 0 ".notdef").
  void FramePropertiesGenerateCodePoint(const QString& aName, QString& aCodePoints);
  void FramePropertiesGenerateName(const QString& aName, const QString& aCodePoints);
  void RunSetAnchors(bool aRecalculate);
  // Where the last Set Anchors report and trace went (empty when none).
  QString LastSetAnchorsReport() const { return fLastSetAnchorsReport; }
  // A zone or stem detection report, kept under aPrefix and the time in the
  // per-user state folder while "Set Anchors report + trace" is checked.
  void SaveDetectionReport(const QString& aPrefix, const QStringList& aReport);

  // ---- external tools and help (mainform.external.cpp)
  void UpdateExternalsMenu();
  // aTitle names the tool in the message when it cannot be started.
  void LaunchExternalTool(const QString& aPath, const QString& aTitle = QString());

  // ---- the developer menu (mainform.developer.cpp), with -devtools only
  QMenu* DeveloperMenu() const { return fDevMenu; }
  // The View menu's "Glyph Caption" and "Glyph Grouping" (mainform.overviewmenus.cpp).
  QMenu* CaptionMenu() const { return fCaptionMenu; }
  QMenu* GroupingMenu() const { return fGroupingMenu; }
  // Ends the process at once (tests replace it).
  std::function<void()> fTerminate;
  // Gives the heap's free pages back; run when a font's tab closes, once for
  // all the tabs that close together (tests replace it). The slot store's
  // wholly free batches first, so the heap can give their pages back too.
  std::function<void()> fReturnHeapPages = [] {
    ReleaseFreeSlotBatches();
    platform::ReturnFreeHeapPages();
  };
  // The corpus list the stems report reads.
  static QString StemsCorpusListFile();
  // Makes aRun the command aName's handler. A command has one: a second
  // install would replace the first unnoticed, so it throws instead, and the
  // main window fails to start.
  void InstallHandler(const QString& aName, std::function<void()> aRun);

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

 private:
  void CreateDocks();
  void CreateActions();
  // What the commands of the window's own menus do: one table, by action name.
  void InstallMainCommands();
  // Places the actions and submenus in the menus as the layout table says.
  void ArrangeMenus();
  // The actions' and toolbar buttons' icons; toolbars show icons only.
  void ApplyIcons();
  QAction* AddAction(const QString& aName, const QString& aCategory, const QString& aCaption,
                     const QList<QKeySequence>& aShortcuts, const QString& aHint);
  void ShowOrClosePanel(QDockWidget* aPanel, bool aForce);
  // Shows a hidden panel; docked, it gets the height its content asks for,
  // taken from the panels beside it, or where the column has no room left,
  // it becomes a tab beside the tallest of them.
  void ShowPanelWithRoom(QDockWidget* aPanel);
  // The height a docked panel needs to show its content, title bar and all.
  static int PanelLeastHeight(const QDockWidget& aPanel);
  // The panels docked in a column, a tab group as one entry; aAlso counts as
  // shown.
  QList<QList<QDockWidget*>> ColumnGroups(Qt::DockWidgetArea aArea, const QDockWidget* aAlso) const;
  // When the column's panels (aAlso among them) fit at their least heights,
  // each keeps its least height from now on; false when they do not fit.
  bool KeepColumnHeights(Qt::DockWidgetArea aArea, const QDockWidget* aAlso);
  // The height of a docked column as it stands: the central area's.
  int ColumnRoom() const;
  // aPanel, docked in a column, as tall as aHeight where the other panels
  // there can give the room.
  void GrowDockedPanel(QDockWidget* aPanel, int aHeight);
  void ApplyToolbarLock();
  void TabCloseRequested(int aIndex);
  void FreePanel(TDockPanelFont* aPanel);
  // After a font closed: its memory back to the system now, and again once
  // the deferred freeing is done with what it was handed.
  void ReturnHeapAfterClose();
  void CreateReopenSlots();
  void FontChanged(TDockPanelFont* aPanel);
  void RefreshCaptions();
  void UpdateStatusBar();
  // A glyph window's cursor and selection texts, cleaned, in the first two panels.
  void ShowGlyphStatus(const QString& aHint, const QString& aInfo);
  void ShowError(const QString& aText);
  void InstallSaveCommands();
  void CreatePreviewPane();
  void CreateSearchPanel();
  void InstallConvertCommands();
  void WireGlyphPropertyButtons();
  void InstallExternalCommands();
  void CreateDeveloperMenu();
  // The two reports of the developer menu: each tells where it wrote.
  void GlyphNameRoundTripReport();
  void DeformCorpusReport();
  void CreateOverviewMenus();
  void InstallFontPanelHooks(TFrameFont& aFrame);
  void AfterExportWritten(const QString& aPath);
  // The command units' parts of construction and of the state pass.
  void InstallCommandUnits();
  void InstallThemeCommands();
  void MarkThemeActions();
  void CreatePanelFrames();
  void InstallEditCommands();
  void InstallViewCommands();
  void InstallMasterCommands();
  void InstallZoomCommands();
  void InstallToolCommands();
  // What the edit commands can work on: a focused text field first, else
  // the active window.
  struct TEditStates {
    bool Cut = false, Copy = false, Paste = false, PasteSpecial = false, Delete = false, SelectAll = false;
    bool Field = false;
  };
  TEditStates EditStates(const TMenuState& aState) const;
  void ApplyEditStates(const TEditStates& aStates);
  void CheckPasteFromClipboard();
  void RunMenuStates();
  void RunOtherStates(const TMenuState& aState, TGlyphFrameCommands* aCommands);
  // By name; a missing one raises (the pass shows it).
  QAction& NamedAction(const char* aName) const;
  QToolButton& NamedButton(const char* aName) const;
  // The drawing toolbar's radio group and the zoom box, from the active window.
  void MarkToolButtons(const TMenuState& aState);
  void UpdateZoomBox(const TMenuState& aState);
  // The glyph window's calls to the main window, set once.
  void HookGlyphWindow(TFrameGlyph& aWindow);
  void ZoomFactorSelect();
  bool ZoomBoxKeyPress(QKeyEvent& aEvent);
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

  bool fAvailable = false;
  // Close All under way: the heap is given back once, after the last tab.
  bool fClosingAll = false;
  QPointer<QTimer> fHeapPoll;
  bool fNotFirstShow = false;
  bool fOpeningFontFiles = false;
  bool fWeAreOpeningAFontFile = false;
  int fTemplateCount = 0;
  bool fDevTools = false;
  bool fAllDeveloperTools = false;
  QString fCaptionBase;
  QTabWidget* fTabs = nullptr;
  std::vector<TDockPanelFont*> fFontPanels;
  std::vector<QPointer<TDockPanelFont>> fDockPanelsPendingClose;
  std::vector<TQueuedFile> fFilesToBeOpened;
  QTimer* fQueueTimer = nullptr;
  std::map<QString, QDockWidget*> fPanels;
  std::map<QString, QToolBar*> fToolBars;
  std::vector<QAction*> fActions;
  std::map<QString, QAction*> fActionByName;
  std::map<QString, QString> fActionCategory;
  // The commands built so far; an action without one stays disabled.
  std::map<QString, std::function<void()>> fHandlers;
  QMenu* fUndoMenu = nullptr;
  QMenu* fRedoMenu = nullptr;
  QMenu* fReopenMenu = nullptr;
  QLabel* fStatus[3] = {};
  QProgressBar* fProgressBar = nullptr;
  QRect fFindPlacement;
  TdmGlobal* fGlobal = nullptr;
  std::unique_ptr<TWidgetUIService> fUI;
  bool fSelectionUpdateRequired = false;
  TModelChanges fSelectionUpdateChanges;
  bool fInUpdateMenuItems = false;
  bool fCheckPasteFromClipboard = false;
  TbvcClipboardViewer* fClipboardViewer = nullptr;
  int fRefreshCount = 0;
  int fPanelRefreshCount = 0;
  int fBusyDepth = 0;
  TPreviewPane* fPreview = nullptr;
  TSearchPanel* fSearch = nullptr;
  QMenu* fDevMenu = nullptr;
  QMenu* fCaptionMenu = nullptr;
  QMenu* fGroupingMenu = nullptr;
  QString fLastSetAnchorsReport;
  // Run at the end of every UpdateMenuItems: the states the command units set.
  std::vector<std::function<void()>> fOnMenuStates;
  std::unique_ptr<TCommandState> fCmd;
  TDesktopThemeWatcher* fThemeWatcher = nullptr;
};

// BeginBusy on construction, EndBusy on destruction, also when a command throws.
class TBusyBracket {
 public:
  explicit TBusyBracket(TMainFormQuillmark& aForm) : fForm(aForm) { fForm.BeginBusy(); }
  ~TBusyBracket() { fForm.EndBusy(); }
  TBusyBracket(const TBusyBracket&) = delete;
  TBusyBracket& operator=(const TBusyBracket&) = delete;

 private:
  TMainFormQuillmark& fForm;
};

}  // namespace qm
