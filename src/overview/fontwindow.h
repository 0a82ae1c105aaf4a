#pragma once
// The font window: a panel holding the frame that shows one open font as the
// category tree beside the grid of the focused category's glyphs. The frame
// owns the font's manager, follows its document (every burst of document
// events is one refresh), runs the commands of its context menu, keys and
// drops on the selected glyphs through the manager, opens and tracks the
// glyph edit windows of the font and asks to save a modified font when it
// closes. The main window is reached through IMainWindowCalls.
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/gui/forms.bvbase.h"
#include "overview/categories/category.search.h"
#include "overview/categories/glyphlistview.sorting.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontwindow.events.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/glypheditwindow.h"

class QAction;
class QDropEvent;
class QMenu;
class QSplitter;

namespace qm {

class IMainWindowCalls;
class TAbstractCategory;
class TBaseLayer;
class TDockPanelFont;
class TFontOverViewFrmPositionHelper;
class TFontOverViewFrmSelectionHelper;
class TFontOverviewWindowMgr;
class TFrameCategory;
class TGlyphContainer;
class TGlyphListView;
class TGlyphRun;
class TTrueTypeFontManager;
class TVarTuple;

class TFrameFont : public TBVBaseFrame,
                   public IFontRefreshHost,
                   public ISearchHost,
                   public IGlyphEditWindowHost,
                   public IDocumentWindow {
 public:
  // At most this many glyph edit windows per font.
  static constexpr int kMaxEditWindows = 10;
  static constexpr int kMinCategoryWidth = 250;

  explicit TFrameFont(QWidget* aParent = nullptr);
  ~TFrameFont() override;

  // Takes the manager over and listens to its document.
  void SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager);
  TTrueTypeFontManager* FontManager() const { return fManager.get(); }
  void SetMainWindow(IMainWindowCalls* aMainWindow) { fMainWindow = aMainWindow; }
  IMainWindowCalls* MainWindow() const { return fMainWindow; }
  // The tree's width, the overview settings, the helpers, the first pass.
  void Initialize();
  bool Available() const { return fAvailable; }
  void MarkUnavailable() { fAvailable = false; }

  TGlyphListView& Grid() const { return *fGrid; }
  TFrameCategory& CategoryTree() const { return *fTree; }
  QSplitter& Splitter() const { return *fSplitter; }
  TFontOverViewFrmSelectionHelper& Selection() const { return *fSelection; }
  TFontOverViewFrmPositionHelper& Position() const { return *fPosition; }
  TFontOverViewFrmSearchHelper& SearchHelper() const { return *fSearchHelper; }
  TFontOverviewWindowMgr& WindowManager() const { return *fWindowManager; }
  const TFontEventCollector& Events() const { return *fCollector; }
  TGlyphRun* GlyphRun() const { return fGlyphRun.get(); }
  void RenewGlyphRun();
  bool IsTemplate() const { return fIsTemplate; }
  void SetIsTemplate(bool aValue) { fIsTemplate = aValue; }

  // ---- what the main window calls
  void SyncNeeded();
  void PerformUndo(int32_t aCount);
  void PerformRedo(int32_t aCount);
  // Each inside a grid bracket; the focused (or first) selected cell comes into view.
  void SetSortColumn(TSortColumn aColumn);
  void SetGroupColumn(TGroupColumn aGroup);
  void ReverseSorting();
  // The shown master or location of the document and the grid.
  void UpdateLayer(TBaseLayer* aLayer);
  void UpdateTupleEx(const TVarTuple& aTuple);
  void SelectGlyph(int32_t aGlyphIndex);
  void SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
  bool Find(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags, TSearchScope aScope,
            TSearchPerformAction aAction);
  bool AllowCutAndCopyToClipboard() const;
  bool AllowPasteFromClipboard() const;
  bool AllowPasteSpecialFromClipboard() const;
  bool AllowImportImage() const;
  // A glyph selected, and a layer the components go to: the one glyph's at
  // the grid's layer, or for several the grid's layer is a master.
  bool AllowAddCompositeGlyphMember() const;
  // The selection's commands of those names.
  void AddCompositeGlyphMember();
  void SaveSVG();
  // Whether the grid's first (last) item shows glyph aIndex; false for an empty grid.
  bool IsFirstGlyph(int32_t aIndex) const;
  bool IsLastGlyph(int32_t aIndex) const;
  TGlyphContainer* BestSelectedGlyph() const;
  TGlyphContainer* SingleSelectedGlyph() const;
  void InvalidateCaption() override;
  void InvalidateGlyphWindows();
  void UpdateTheOverview();
  void GlyphListZoomChanged();
  // Answers whether the window may close; asks to save a modified font.
  bool CheckFormClose(bool aForce);
  // The caption the frame, its tab and its panel show.
  QString Caption() const { return fCaption; }

  // Changed since it was opened or last saved.
  bool Modified() const;
  // After a save: the current state is the unmodified one.
  void MarkSaved();
  // The name the tab shows: the project's name, "*" after it while modified.
  QString TabCaption() const;
  // The font changed outside a document dispatch: captions and the main window.
  void FontChanged();
  // The grid shows the font manager's selection again.
  void ShowManagerSelection();

  // ---- glyph edit windows
  // For the first selected glyphs, without going above kMaxEditWindows.
  void OpenEditWindowsForSelection();
  IGlyphEditWindow* OpenGlyphEditWindow(TGlyphContainer* aGlyph, QWidget* aParentTab, int aIndex);
  // The glyph after (before) aIndex in the grid's order, skipping items of
  // the same glyph; a beep and aIndex at the end.
  int32_t GetPrevNextGlyph(int32_t aIndex, bool aNext) override;
  // The next (previous) master in the font's order, round at the end.
  void GlyphWindowLayerChange(IGlyphEditWindow* aWindow, TBaseLayer* aCurrent, bool aNext) override;
  // Passed on to fUpdateZoomFactor with the window's panel.
  void GlyphWindowZoomChanged(IGlyphEditWindow* aWindow, double aZoom) override;
  void CloseAllGlyphWindows();

  // ---- the context menu and the category commands
  QMenu* GlyphMenu() const { return fGlyphMenu; }
  // By its object name ("miGlyphEdit" ...).
  QAction* MenuItem(const QString& aName) const;
  QMenu* TagMenu() const { return fTagMenu; }
  QMenu* CaptionMenu() const { return fCaptionMenu; }
  // The enabling of the menu as it opens.
  void GlyphMenuPopup();
  void TagMenuPopup();
  void CaptionMenuPopup();
  // The window's own shortcuts: "acEdit", "acDelete", "acPreview",
  // "acPreviewAdd", "acTag0" .. "acTag4".
  QAction* WindowAction(const QString& aName) const;
  void CategoryPopupInit(TAbstractCategory* aCategory, TCategoryPopupAction aAction, bool& aEnabled);
  void CategoryPopupClick(TAbstractCategory* aCategory, TCategoryPopupAction aAction);

  // ---- drops of files (aOnGrid: the drop point is on the grid's viewport)
  void DropFiles(const QStringList& aFiles, bool aOnGrid, const QPoint& aViewportPos);

  // ---- events the main window sets
  std::function<void()> fGlyphSelectionChanged;
  std::function<void()> fElementSelectionChanged;
  std::function<void()> fOnFontChanged;
  std::function<void(TModelChanges)> fOnModelChanged;
  std::function<void()> fUpdateStatusBar;
  std::function<void()> fUpdateAllOverviewForms;
  std::function<void(TBaseLayer*)> fOnLayerChanged;
  // A glyph window of the font zoomed: its panel and the new zoom (1 = 100 %).
  std::function<void(QWidget* aSender, double aZoom)> fUpdateZoomFactor;
  std::function<void(const QString& aText, bool aAdd)> fSetPreviewText;
  // Font files dropped on the window, to be opened.
  std::function<void(const QStringList& aFileNames)> fOpenFontFiles;

  // ---- IDocumentWindow: the window as the active-window tracker reads it
  TActiveForm DocumentKind() const override { return TActiveForm::tafFont; }
  QWidget* DocumentFrame() override { return this; }
  IDocumentWindow* DocumentFontWindow() override { return this; }
  bool DocumentAvailable() const override { return Available(); }
  TTrueTypeFontManager* DocumentFontManager() const override { return FontManager(); }
  void SyncDocumentSelection() override { SyncNeeded(); }
  TGlyphContainer* DocumentGlyph() const override { return BestSelectedGlyph(); }
  TBaseLayerInstance* DocumentLayerInstance() const override;
  void UpdateDocumentLayer(TBaseLayer* aLayer) override { UpdateLayer(aLayer); }
  void RepaintOverview() override { UpdateTheOverview(); }

  // ---- IFontRefreshHost
  void TakeDocumentLayerInstance() override;
  void StoreSelection(TGlyphListEx& aGlyphs) override;
  void StoreEmptySelection() override;
  void ReverseSyncSelection() override;
  void StorePosition(bool aFocusSelection) override;
  void ReleaseGlyphRun() override;
  void CloseChangedGlyphWindows() override;
  // (also the IDocumentWindow's)
  void RepaintGlyphWindows() override;
  void GlyphSelectionChanged() override;
  void ElementSelectionChanged() override;
  void BeginRefresh() override;
  void StoreGridSelection() override;
  void RecalculateCategories(bool aFull) override;
  void RefreshSorter() override;
  void RebuildGrid() override;
  void RestoreSelection() override;
  void FontChanged(TModelChanges aChanges) override;
  void RestorePosition() override;
  void EndRefresh() override;

  // ---- ISearchHost
  TFontContainer* FontContainer() override;
  TCategoryManager& CategoryManager() override;
  TAbstractCategory* GlyphsCategory() override;
  TAbstractCategory* SelectedCategory() override;
  void ExecuteCategory(TAbstractCategory* aCategory) override;
  int CellCount() override;
  TGlyphContainer* CellGlyph(int aIndex) override;
  int FirstSelectedCell() override;
  void SelectOnly(int aIndex) override;
  IUIService& UI() override;

  // ---- IGlyphEditWindowHost
  void GlyphWindowDestroyed(IGlyphEditWindow* aWindow) override;
  void GlyphWindowSelectionChanged() override;
  void EditGlyph(IGlyphEditWindow* aFrom, TGlyphContainer* aGlyph) override;
  void UpdateAllGlyphForms() override;
  void DragFontFiles(const QStringList& aFileNames) override;
  void SetPreviewText(const QString& aText, bool aAdd) override;

  void LanguageChanged(QObject* aSender) override;
  // The frame's font and the tree's node height for the current density.
  void ReinitDPIAwareness();

  // The category width the splitter allows in a frame of aFrameWidth
  // (logical pixels): a third at most, 100 at least, 0 below half of that.
  static int SnapCategoryWidth(int aFrameWidth, int aWidth);
  // The category tree at its first width again (after it was dragged shut,
  // say), and whether it is there.
  void RestoreSplitter();
  bool SplitterRestored() const;

 protected:
  void focusInEvent(QFocusEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  // The active-window record takes the frame; the main window follows.
  void Activated();
  void ShowCategory(TAbstractCategory* aCategory);
  void ScrollSelectionIntoView(bool aFocusedOnly);
  void GridSelectionChanged();
  void ApplyOverviewSettings();
  void CreateGlyphMenu();
  void CreateWindowActions();
  void CreateTagItems();
  void SplitterMoved();
  void ImportIntoCells(const QStringList& aFiles, const QPoint& aViewportPos, bool& aImported);
  void ShowError(const QString& aText);
  void CategoryFailures(const QStringList& aFailures);
  // Runs a command of the menu or a key: nothing of it leaves into the event loop.
  void Guarded(const std::function<void()>& aCommand);
  // Why a command of the menu changed nothing, in the main window's status bar.
  void SayWhy(const QString& aWhy);
  // With aWhy, a run that took no step says it in the main window.
  QAction* AddItem(QMenu* aMenu, const char* aName, const QString& aCaption, std::function<void()> aRun,
                   const QString& aWhy = QString());

  std::unique_ptr<TTrueTypeFontManager> fManager;
  IMainWindowCalls* fMainWindow = nullptr;
  QSplitter* fSplitter = nullptr;
  TFrameCategory* fTree = nullptr;
  TGlyphListView* fGrid = nullptr;
  std::unique_ptr<TFontEventCollector> fCollector;
  std::unique_ptr<TFontOverViewFrmSelectionHelper> fSelection;
  std::unique_ptr<TFontOverViewFrmPositionHelper> fPosition;
  std::unique_ptr<TFontOverViewFrmSearchHelper> fSearchHelper;
  std::unique_ptr<TFontOverviewWindowMgr> fWindowManager;
  std::unique_ptr<TGlyphRun> fGlyphRun;
  bool fListening = false;
  bool fAvailable = false;
  bool fIsTemplate = false;
  bool fOpeningEditWindows = false;
  bool fShowingSelection = false;
  int fRefreshScrollOffset = 0;
  QString fCaption;
  QSet<QString> fCategoryFailuresShown;

  QMenu* fGlyphMenu = nullptr;
  QMenu* fTagMenu = nullptr;
  QMenu* fCaptionMenu = nullptr;
  std::map<QString, QAction*> fMenuItems;
  std::map<QString, QAction*> fWindowActions;
  std::vector<QAction*> fTagItems;
};

// The font window behind a tracked window (null for a glyph window).
TFrameFont* AsFrameFont(IDocumentWindow* aWindow);

// The panel the main window docks as a tab.
class TDockPanelFont : public QWidget {
 public:
  explicit TDockPanelFont(QWidget* aParent = nullptr);
  ~TDockPanelFont() override;
  TFrameFont& Frame() const { return *fFrame; }
  TFrameFont* FrameFont() const { return fFrame; }
  bool CanClose(bool aForce) { return fFrame->CheckFormClose(aForce); }
  std::function<void(TDockPanelFont*)> OnDestroy;

 private:
  TFrameFont* fFrame;
};

}  // namespace qm
