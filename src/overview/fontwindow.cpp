/*
 * Joins a category tree and a glyph grid into the window of one font and ties both to the font's
 * manager. A category chosen in the tree is executed into a result set that the grid shows; the
 * grid's selection is then copied into the manager, where commands, panels and the status bar find
 * it. Changes of the document come back through the event collector, which calls the refresh steps
 * between BeginRefresh and EndRefresh; while these run, fShowingSelection keeps the grid's own
 * selection events from writing to the manager. SetFontManager has to come before Initialize,
 * which makes the window available and fills the tree. The glyph edit windows opened here are
 * tracked by the window manager and closed before the font manager goes.
 */
#include "overview/fontwindow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/category.masters.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontoverviewfrm.windowmgr.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/mainwindow.calls.h"
#include "shaping/shaping.glyphrun.h"
#include "fontdata/fontdata.tuples.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

TFrameFont::TFrameFont(QWidget* aParent) : TBVBaseFrame(aParent) {
  setObjectName(QStringLiteral("FrameFont"));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fSplitter = new QSplitter(Qt::Horizontal, this);
  fSplitter->setObjectName(QStringLiteral("splCategory"));
  fSplitter->setChildrenCollapsible(true);
  fTree = new TFrameCategory(fSplitter);
  fTree->setObjectName(QStringLiteral("FrameCategory1"));
  fGrid = new TGlyphListView(fSplitter);
  fGrid->setObjectName(QStringLiteral("GlyphListView"));
  fSplitter->addWidget(fTree);
  fSplitter->addWidget(fGrid);
  fSplitter->setStretchFactor(0, 0);
  fSplitter->setStretchFactor(1, 1);
  layout->addWidget(fSplitter);

  fTree->SetGrid(fGrid);
  fGrid->setMouseTracking(true);
  fGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  fGrid->viewport()->setAcceptDrops(true);
  fGrid->viewport()->installEventFilter(this);
  fGrid->OnZoomChanged = [this](TGlyphListView*) { GlyphListZoomChanged(); };
  fGrid->OnSelectionsChanged = [this](TGlyphListView*) { GridSelectionChanged(); };
  // Focus moves inside a grid update are passed over; the selection is reported once the update is
  // through.
  fGrid->OnItemFocusChanged = [this](TGlyphListView* aGrid, int) {
    if (!aGrid->Updating()) GridSelectionChanged();
  };
  // A row without data or without a glyph opens nothing. The command runs under Guarded, so a
  // failure to open ends in a message and does not travel through Qt's event handling.
  fGrid->OnItemDblClick = [this](TGlyphListView*, int aItem) {
    Guarded([this, aItem] {
      TRow* row = fGrid->Item(aItem);
      if (row && row->RowData() && row->RowData()->GlyphContainer())
        OpenGlyphEditWindow(row->RowData()->GlyphContainer(), parentWidget(), 0);
    });
  };
  // The menu is prepared anew for each popup, before it is shown, so its items fit the selection
  // of that moment.
  connect(fGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    GlyphMenuPopup();
    fGlyphMenu->popup(fGrid->mapToGlobal(aPos));
  });
  fTree->OnCategoryChange = [this](TFrameCategory*, TAbstractCategory* aCategory) { ShowCategory(aCategory); };
  fTree->DragFontFiles = [this](QObject*, const QStringList& aFileNames) { DragFontFiles(aFileNames); };
  fTree->OnCategoryFailure = [this](TFrameCategory*, const QStringList& aFailures) { CategoryFailures(aFailures); };
  fTree->OnCategoryPopupInit = [this](TFrameCategory*, TAbstractCategory* aCategory, TCategoryPopupAction aAction,
                                      bool& aEnabled) { CategoryPopupInit(aCategory, aAction, aEnabled); };
  fTree->OnCategoryPopupClick = [this](TFrameCategory*, TAbstractCategory* aCategory, TCategoryPopupAction aAction) {
    Guarded([=, this] { CategoryPopupClick(aCategory, aAction); });
  };
  connect(fSplitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });

  // Must exist before the tree is initialized: a category change reported by the tree ends in
  // ShowCategory, which uses the collector before it tests anything else.
  fCollector = std::make_unique<TFontEventCollector>(*this);
  fWindowManager = std::make_unique<TFontOverviewWindowMgr>();
  fTree->Initialize();
  fSearchHelper = std::make_unique<TFontOverViewFrmSearchHelper>(*this);
  fSearchHelper->OnQueryChanged = [this](TFontOverViewFrmSearchHelper* aHelper) {
    if (fMainWindow)
      fMainWindow->SearchQueryChanged(aHelper->ActiveQuery(),
                                      aHelper->ActiveFlags().Contains(TSearchFlag::sflCaseSensitive));
  };
  CreateGlyphMenu();
  CreateWindowActions();
  ReinitDPIAwareness();
  // The focus entering the window anywhere activates it.
  fGrid->installEventFilter(this);
  fTree->Tree()->installEventFilter(this);
}

TFrameFont::~TFrameFont() {
  TActiveFormInfo::Instance().Forget(this);
  fAvailable = false;
  // fListening records whether the collector is registered with the current manager's font, so it
  // is taken off exactly when it was put on. Doing this first keeps font events from reaching a
  // window that is half torn down.
  if (fManager && fListening) fManager->FontContainer().RemoveListener(fCollector.get());
  fListening = false;
  // No edit window outlives the font it edits.
  CloseAllGlyphWindows();
  // Nothing may reach the manager's glyphs once it is gone.
  fTree->OnCategoryChange = nullptr;
  fTree->OnCategoryPopupInit = nullptr;
  fTree->OnCategoryPopupClick = nullptr;
  fTree->OnCategoryFailure = nullptr;
  fGrid->OnSelectionsChanged = nullptr;
  fGrid->OnItemFocusChanged = nullptr;
  // The grid drops its rows before the font they refer to, and both while the manager is still
  // alive.
  fGrid->SetResultSet(nullptr);
  fGrid->AssignFont(nullptr);
  // The tree holds a plain pointer to the selection helper, so it has to let go of it before
  // fSelection is reset.
  fTree->SetDropCommands(nullptr);
  fPosition.reset();
  fSelection.reset();
  fSearchHelper.reset();
  if (fGlyphRun) TGarbageCollector::Collect(std::move(fGlyphRun));
}

// Swaps the manager in a fixed order: everything that refers to the old one (listener, result set,
// drop commands, both helpers) is released first, because the assignment to fManager destroys it.
// With null the window stays without a manager, and fSelection and fPosition stay null; that is
// why the public commands test them.
void TFrameFont::SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager) {
  if (fManager && fListening) fManager->FontContainer().RemoveListener(fCollector.get());
  fListening = false;
  fGrid->SetResultSet(nullptr);
  fTree->SetDropCommands(nullptr);
  fPosition.reset();
  fSelection.reset();
  fManager = std::move(aManager);
  fGrid->AssignFont(fManager ? &fManager->FontContainer() : nullptr);
  if (!fManager) return;
  fManager->FontContainer().AddListener(fCollector.get());
  fListening = true;
  // The helper keeps references to this manager and grid, so it is built anew for each manager and
  // may not outlive it.
  fSelection = std::make_unique<TFontOverViewFrmSelectionHelper>(fTree, *fManager, *fGrid);
  fPosition = std::make_unique<TFontOverViewFrmPositionHelper>(*fGrid);
  fTree->SetDropCommands(fSelection.get());
  fManager->UpdateFileName = [this](TTrueTypeFontManager*, const QString&) {
    InvalidateCaption();
    for (IGlyphEditWindow* window : fWindowManager->Values()) window->UpdateCaption();
  };
  // Clears the modified mark of the undo list only; a project that is itself dirty still makes
  // Modified() true.
  MarkSaved();
}

void TFrameFont::Initialize() {
  // The tree at least kMinCategoryWidth wide (logical pixels: Qt scales them).
  const int stored = int(AppSettings().OverviewCategoryWidth);
  const int width = stored < kMinCategoryWidth ? kMinCategoryWidth : stored;
  fSplitter->setSizes({width, std::max(1, fSplitter->width() - width)});
  ApplyOverviewSettings();
  // Set before InvalidateCaption, which does nothing while the window is unavailable.
  fAvailable = fManager != nullptr;
  InvalidateCaption();
  if (!fManager) return;
  fGrid->AssignFont(&fManager->FontContainer());
  fTree->RecalculateCategories(fManager->FontContainer(), true, &fManager->UI());
  CreateTagItems();
}

void TFrameFont::ApplyOverviewSettings() {
  const TAppSettings& settings = AppSettings();
  fGrid->BeginUpdate();
  fGrid->StyleChanged();
  fGrid->SetGridZoomFactor(settings.OverviewGridZoom);
  fGrid->SetFontZoomFactor(settings.OverviewFontZoom);
  fGrid->SetSampleFont(settings.OverviewSampleFont);
  fGrid->SetShowSamples(settings.OverviewShowSample);
  fGrid->SetAutoCaption(settings.GlyphCaptionAuto);
  fGrid->SetCaptionType(TGlyphCaptionType(settings.GlyphCaptionType));
  fGrid->SetGlyphDrawMode(TGlyphDrawMode(settings.GlyphDrawMode));
  fGrid->SetFilledOutlines(true);
  // Setting 0 selects the winding fill; each other value selects the alternate one.
  fGrid->SetGlyphOutlineMode(settings.GlyphOutlineFillMode == 0 ? TGlyphOutlineMode::gomWinding
                                                                : TGlyphOutlineMode::gomAlternate);
  if (fManager) fGrid->SetOpenContours(fManager->OpenContours());
  fGrid->UpdateCellSize();
  fGrid->EndUpdate();
}

void TFrameFont::UpdateTheOverview() {
  ApplyOverviewSettings();
  fTree->StyleChanged();
}

// Both factors are stored before the callback runs, because ApplyOverviewSettings takes the zoom
// from the settings: a window updated by the callback then gets the new values, not the old ones.
void TFrameFont::GlyphListZoomChanged() {
  AppSettings().OverviewGridZoom = fGrid->GridZoomFactor();
  AppSettings().OverviewFontZoom = fGrid->FontZoomFactor();
  if (fUpdateAllOverviewForms) fUpdateAllOverviewForms();
}

// The last argument ties the snapping to a third of the frame's width, in integer division: a
// frame of 1000 pixels gives 333.
int TFrameFont::SnapCategoryWidth(int aFrameWidth, int aWidth) {
  // Logical pixels: the dpi scaling is Qt's.
  return SnapScaledSize(96, aWidth, 100, aFrameWidth / 3);
}

namespace {

// The width the tree is restored to: kMinCategoryWidth, or what the tree
// needs when it needs more, as far as the grid leaves room for it.
int RestoredCategoryWidth(const QSplitter& aSplitter, const QWidget& aTree, const QWidget& aGrid) {
  const QList<int> sizes = aSplitter.sizes();
  // The two sizes are added up without the handle between them; before the splitter has two sizes
  // its whole width stands in.
  const int total = sizes.size() >= 2 ? sizes[0] + sizes[1] : aSplitter.width();
  const int wanted = std::max(TFrameFont::kMinCategoryWidth, aTree.minimumSizeHint().width());
  // The grid's minimum wins over the tree's wish. With 240 wanted, a total of 700 and a grid
  // minimum of 500, the tree gets 200; with a total of 400 the difference is negative and the tree
  // gets 0.
  return std::max(0, std::min(wanted, total - aGrid.minimumSizeHint().width()));
}

}  // namespace

void TFrameFont::RestoreSplitter() {
  const QList<int> sizes = fSplitter->sizes();
  const int total = sizes.size() >= 2 ? sizes[0] + sizes[1] : fSplitter->width();
  const int width = RestoredCategoryWidth(*fSplitter, *fTree, *fGrid);
  fSplitter->setSizes({width, std::max(1, total - width)});
  // Read back from the splitter, since Qt may fit the requested sizes to the minimum sizes of its
  // widgets; the setting holds the width really shown.
  AppSettings().OverviewCategoryWidth = fSplitter->sizes().first();
}

// One pixel of difference still counts as restored, which absorbs rounding when Qt distributes the
// sizes: for a computed width of 240, 239 to 241 all answer true.
bool TFrameFont::SplitterRestored() const {
  const QList<int> sizes = fSplitter->sizes();
  return !sizes.isEmpty() && std::abs(sizes.first() - RestoredCategoryWidth(*fSplitter, *fTree, *fGrid)) <= 1;
}

void TFrameFont::SplitterMoved() {
  const QList<int> sizes = fSplitter->sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  const int snapped = SnapCategoryWidth(width(), sizes[0]);
  if (snapped != sizes[0]) {
    // Holds back the splitter's signals while the sizes are corrected, so that the correction
    // cannot enter this handler again. The sum is kept: with a total of 1000, a width snapped to
    // 250 leaves 750 to the grid.
    const QSignalBlocker block(fSplitter);
    fSplitter->setSizes({snapped, std::max(0, total - snapped)});
  }
  AppSettings().OverviewCategoryWidth = fSplitter->sizes().first();
}

// ---- the category run and the selection flow

void TFrameFont::ShowCategory(TAbstractCategory* aCategory) {
  // The collector is told of the run even when nothing is executed, as for a null category or one
  // without cfExecutable.
  fCollector->CategoryRun();
  if (!fManager || !aCategory || !aCategory->Has(TCategoryFlag::cfExecutable)) return;
  fGrid->BeginUpdate();
  try {
    // The category fills a set of its own, which goes to the grid only when Execute has returned;
    // if it throws, the grid keeps the result set it had.
    auto set = std::make_unique<TResultSet>();
    aCategory->Execute(*set, fManager->FontContainer());
    fGrid->SetResultSet(std::move(set));
    // While the collector dispatches, this run belongs to a refresh: selection and layer stay
    // untouched here, since RestoreSelection puts the stored selection back. Only a run outside of
    // it selects the first glyph and, for a master category, announces its layer.
    if (!fCollector->InDispatch()) {
      fGrid->SelectFirst();
      if (auto* master = dynamic_cast<TMasterCategory*>(aCategory); master && fOnLayerChanged && master->FontMaster)
        fOnLayerChanged(master->FontMaster);
    }
  } catch (...) {
    // Each BeginUpdate needs its EndUpdate on the failure path as well, else the grid would stay
    // in its update and GridSelectionChanged would return early from then on.
    fGrid->EndUpdate();
    throw;
  }
  fGrid->EndUpdate();
}

void TFrameFont::GridSelectionChanged() {
  // Three cases return early: the selection is being written into the grid from outside, there is
  // no manager to receive it, or the grid is inside an update and its selection may be half done.
  if (fShowingSelection || !fManager || fGrid->Updating()) return;
  // The manager's list follows, so the status bar and the panels read it.
  fSelection->SyncNeeded();
  if (fGlyphSelectionChanged) fGlyphSelectionChanged();
  if (fUpdateStatusBar) fUpdateStatusBar();
}

// Carries the selection the other way, from the manager to the grid, through the helper's store.
// The flag silences GridSelectionChanged meanwhile, so a partly restored selection is not copied
// back over the manager's list.
void TFrameFont::ShowManagerSelection() {
  if (!fManager) return;
  fShowingSelection = true;
  fSelection->ReverseSync();
  fSelection->Restore();
  fShowingSelection = false;
  fGrid->viewport()->update();
}

void TFrameFont::SyncNeeded() {
  if (fSelection) fSelection->SyncNeeded();
}

void TFrameFont::PerformUndo(int32_t aCount) {
  if (fManager) fManager->PerformUndo(aCount);
}

void TFrameFont::PerformRedo(int32_t aCount) {
  if (fManager) fManager->PerformRedo(aCount);
}

// The focused row is preferred, but only if it is selected. Otherwise the first selected row is
// shown, unless aFocusedOnly asks to leave the scroll position alone in that case.
void TFrameFont::ScrollSelectionIntoView(bool aFocusedOnly) {
  const int focused = fGrid->FocusedItem();
  if (focused >= 0 && fGrid->IsSelected(focused)) {
    fGrid->ScrollNodeIntoView(focused);
  } else if (!aFocusedOnly) {
    const std::vector<int> selected = fGrid->SelectedItems();
    if (!selected.empty()) fGrid->ScrollNodeIntoView(selected.front());
  }
}

void TFrameFont::SetSortColumn(TSortColumn aColumn) {
  fGrid->BeginUpdate();
  try {
    fGrid->Sorter().SetSortColumn(aColumn);
    fGrid->Rebuild();
  } catch (...) {
    fGrid->EndUpdate();
    throw;
  }
  fGrid->EndUpdate();
  ScrollSelectionIntoView(false);
}

void TFrameFont::SetGroupColumn(TGroupColumn aGroup) {
  if (!fSelection) return;
  fGrid->BeginUpdate();
  // Regrouping rebuilds the rows, so the selection is stored as glyphs beforehand, together with
  // the focused one, and applied to the new rows before the update ends.
  fSelection->Store(true);
  try {
    fGrid->Sorter().SetGroupColumn(aGroup);
    fGrid->Rebuild();
  } catch (...) {
    // Restored on failure too and still inside the update, so an exception does not leave the
    // selection sitting in the store.
    fSelection->Restore();
    fGrid->EndUpdate();
    throw;
  }
  fSelection->Restore();
  fGrid->EndUpdate();
  ScrollSelectionIntoView(false);
}

void TFrameFont::ReverseSorting() {
  TGlyphListViewSorter& sorter = fGrid->Sorter();
  fGrid->BeginUpdate();
  sorter.SetItemSortDirection(sorter.ItemSortDirection() == TSortDirection::sdAscending ? TSortDirection::sdDescending
                                                                                       : TSortDirection::sdAscending);
  fGrid->Rebuild();
  fGrid->EndUpdate();
  ScrollSelectionIntoView(true);
}

void TFrameFont::UpdateLayer(TBaseLayer* aLayer) {
  // The document's layer instance decides whether anything changes. The grid has an instance of
  // its own, so both are set together; the cells are then invalidated because they show outlines
  // of the former layer.
  if (!fManager || fManager->FontContainer().LayerInstance().Layer() == aLayer) return;
  fManager->FontContainer().LayerInstance().SetLayer(aLayer);
  fGrid->LayerInstance().SetLayer(aLayer);
  fGrid->InvalidateCells();
  fGrid->viewport()->update();
}

void TFrameFont::UpdateTupleEx(const TVarTuple& aTuple) {
  if (!fManager) return;
  TBaseLayerInstance& shown = fManager->FontContainer().LayerInstance();
  // The comparison needs a layer to take the tuple from. When the shown instance has none, the
  // tuple is applied each time, even if it is the same as before.
  if (shown.Layer() && shown.Layer()->GetTuple().Equals(aTuple)) return;
  shown.SetInstance(aTuple);
  fGrid->LayerInstance().SetInstance(aTuple);
  fGrid->InvalidateCells();
  fGrid->viewport()->update();
}

void TFrameFont::LanguageChanged(QObject* aSender) {
  TBVBaseFrame::LanguageChanged(aSender);
  fTree->Tree()->viewport()->update();
  TAbstractCategory* focused = fTree->GetFocusedCategory();
  // The result set's caption and the group captions are texts taken when the rows were built, so
  // they are renewed and the rows rebuilt; without a focused category or a result set there is
  // nothing to rename.
  if (focused && fGrid->ResultSet()) {
    fGrid->ResultSet()->SetCaption(focused->DisplayName());
    fGrid->Sorter().RefreshGroupCaptions();
    fGrid->Rebuild();
  }
}

void TFrameFont::ReinitDPIAwareness() {
  QFont font = this->font();
  SetSystemMessageFont(font, FormPPI(this));
  setFont(font);
  fTree->ReinitDPIAwareness(FormPPI(this));
}

// Goes through the global search instead of setting the grid's selection directly: glyph 12
// becomes the query "#12" on the glyph index field. Without a manager Find does nothing.
void TFrameFont::SelectGlyph(int32_t aGlyphIndex) {
  Find(QStringLiteral("#%1").arg(uint32_t(aGlyphIndex)), TSearchFields{TSearchField::sfiGlyphIndex},
       TSearchFlags{TSearchFlag::sflQueryChanged}, TSearchScope::sscGlobal, TSearchPerformAction::spaFindFirst);
}

// The layer is announced first, so that a sync set off by the new selection, which copies the
// shown layer into the manager, comes after the change of layer.
void TFrameFont::SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
  if (fOnLayerChanged) fOnLayerChanged(aLayer);
  if (fSelection) fSelection->SelectGlyph(aGlyph);
}

bool TFrameFont::Find(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags, TSearchScope aScope,
                      TSearchPerformAction aAction) {
  return fManager && fSearchHelper->Find(aQuery, aFields, aFlags, aScope, aAction);
}

bool TFrameFont::AllowCutAndCopyToClipboard() const { return fGrid->SelectedCount() > 0; }

// Needs at least one selected glyph. Glyph or contour data then suffices, while pictures also need
// AllowImportImage, that is exactly one glyph having the shown layer: with two glyphs selected and
// only a bitmap on the clipboard the answer is false.
bool TFrameFont::AllowPasteFromClipboard() const {
  if (!fManager || fGrid->SelectedCount() == 0) return false;
  IUIService& ui = fManager->UI();
  return ui.ClipboardHasFormat(kClipboardGlyphData) || ui.ClipboardHasFormat(kClipboardContourData) ||
         (AllowImportImage() &&
          (ui.ClipboardHasBitmap() || ui.ClipboardHasSVG() || ui.ClipboardHasPDF() || ui.ClipboardHasEPS()));
}

bool TFrameFont::AllowPasteSpecialFromClipboard() const {
  return fManager && fManager->UI().ClipboardHasFormat(kClipboardGlyphData);
}

// False for no or several selected glyphs, for an instance shown without a layer, and for a glyph
// that has no outline layer matching the shown one.
bool TFrameFont::AllowImportImage() const {
  TGlyphContainer* glyph = SingleSelectedGlyph();
  return glyph && fGrid->LayerInstance().Layer() && glyph->Layers().FindByLayer(fGrid->LayerInstance().Layer());
}

// One glyph has to own the shown layer itself. For several, the glyphs are not looked at one by
// one; it is enough that the layer is found among the font's masters.
bool TFrameFont::AllowAddCompositeGlyphMember() const {
  const int count = fGrid->SelectedCount();
  TBaseLayer* layer = fGrid->LayerInstance().Layer();
  if (!fManager || count == 0 || layer == nullptr) return false;
  if (count == 1) {
    TGlyphContainer* glyph = SingleSelectedGlyph();
    return glyph != nullptr && glyph->Layers().FindByLayer(layer) != nullptr;
  }
  TFontMaster* master = nullptr;
  return fManager->FontContainer().FontMasters().FindByLayer(layer, master) && master != nullptr;
}

void TFrameFont::AddCompositeGlyphMember() {
  if (fSelection) fSelection->AddCompositeGlyphMember();
}

void TFrameFont::SaveSVG() {
  if (fSelection) fSelection->SaveSVG();
}

// First and last refer to the order of the rows as shown, so sorting or another category changes
// the answer for the same glyph index. An empty grid answers false to both.
bool TFrameFont::IsFirstGlyph(int32_t aIndex) const {
  return fGrid->ItemCount() > 0 && fGrid->Item(0)->GlyphIndex() == aIndex;
}

bool TFrameFont::IsLastGlyph(int32_t aIndex) const {
  return fGrid->ItemCount() > 0 && fGrid->Item(fGrid->ItemCount() - 1)->GlyphIndex() == aIndex;
}

// The focused row may be outside the selection, for instance after it was deselected; then the
// first selected row decides. Null when nothing is selected.
TGlyphContainer* TFrameFont::BestSelectedGlyph() const {
  if (fGrid->SelectedCount() == 0) return nullptr;
  int item = fGrid->FocusedItem();
  if (item < 0 || !fGrid->IsSelected(item)) item = fGrid->SelectedItems().front();
  return fGrid->Item(item)->RowData()->GlyphContainer();
}

TGlyphContainer* TFrameFont::SingleSelectedGlyph() const {
  if (fGrid->SelectedCount() != 1) return nullptr;
  return fGrid->Item(fGrid->SelectedItems().front())->RowData()->GlyphContainer();
}

// The window's own title joins project and font name, as in "Demo - Demo Sans", while the parent
// panel gets the project name alone. Before Initialize and after an accepted close this does
// nothing.
void TFrameFont::InvalidateCaption() {
  if (!fAvailable || !fManager) return;
  const QString project = fManager->Project().Name();
  fCaption = project + QStringLiteral(" - ") + fManager->FontContainer().GetDisplayName();
  setWindowTitle(fCaption);
  if (QWidget* panel = parentWidget()) panel->setWindowTitle(project);
  if (fOnFontChanged) fOnFontChanged();
}

void TFrameFont::InvalidateGlyphWindows() { fWindowManager->InvalidateAll(); }

// The former run is handed to the garbage collector instead of being destroyed on the spot, and
// the new one is bound to the current manager's font.
void TFrameFont::RenewGlyphRun() {
  if (fGlyphRun) TGarbageCollector::Collect(std::move(fGlyphRun));
  if (fManager) fGlyphRun = std::make_unique<TGlyphRun>(&fManager->FontContainer());
}

// Either source is enough: changes in the undo list since the last MarkSaved, or a project that
// reports itself dirty.
bool TFrameFont::Modified() const {
  return fManager && (fManager->UndoRedoRepeat().Modified() || fManager->Project().IsDirty());
}

void TFrameFont::MarkSaved() {
  if (fManager) fManager->UndoRedoRepeat().ClearModifiedProperty();
}

QString TFrameFont::TabCaption() const {
  if (!fManager) return {};
  QString caption = fManager->Project().Name();
  // A project without a name falls back on the file name less its last suffix: "demo.v2.ttf" gives
  // "demo.v2", and "demo.v2*" once modified.
  if (caption.isEmpty()) caption = QFileInfo(fManager->Filename()).completeBaseName();
  return Modified() ? caption + QLatin1Char('*') : caption;
}

void TFrameFont::FontChanged() {
  if (fOnFontChanged) fOnFontChanged();
}

// Returns whether the window may close. Yes closes only if the save succeeded, No closes at once,
// Cancel keeps the window. With aForce there is no Cancel button and the result is true whatever
// happened; unmodified windows are not asked about.
bool TFrameFont::CheckFormClose(bool aForce) {
  bool answer = true;
  if (fManager && Modified()) {
    const TQuillmarkProject& project = fManager->Project();
    // A project made from a font carries a file name, so the question leaves out its last suffix:
    // "Demo.ttf" is asked about as "Demo".
    QString name = project.State() == TQMProjectState::psProjectFromFont ? QFileInfo(project.Name()).completeBaseName()
                                                                          : project.Name();
    const QString question =
        SafeFormat(QString::fromUtf8("Do you want to save the changes you made to project \u201C%s\u201D?"), {name});
    const TMsgDlgButtons buttons = aForce ? Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                                          : Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    const TModalResult result = LocalizedMessageDlg(question, TMsgDlgType::mtConfirmation, buttons, 0);
    if (result == TModalResult::mrYes) {
      bool saved = false;
      try {
        // An exception from saving is shown and leaves saved false, so it counts as a failed save;
        // so does a window without a main window.
        saved = fMainWindow && fMainWindow->SaveToProject(this, false);
      } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
      }
      // Under force the window goes whatever happened: a failed save must
      // not pass unseen.
      if (!saved && aForce)
        ShowError(SafeFormat(QStringLiteral("The project \u201C%s\u201D could not be saved. Its changes are lost."),
                             {name}));
      if (saved) MarkSaved();
      answer = saved;
    } else {
      answer = result == TModalResult::mrNo;
    }
  }
  if (aForce) answer = true;
  // An accepted close makes the window unavailable already now, which stops later caption updates;
  // a refused one makes it available again.
  fAvailable = !answer;
  return answer;
}

void TFrameFont::ShowError(const QString& aText) {
  LocalizedMessageDlg(aText, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
}

void TFrameFont::CategoryFailures(const QStringList& aFailures) {
  // A category that keeps failing fails in every pass: each failure is told
  // once in the window's life.
  QStringList fresh;
  for (const QString& failure : aFailures)
    if (!fCategoryFailuresShown.contains(failure)) {
      fCategoryFailuresShown.insert(failure);
      fresh << failure;
    }
  if (!fresh.isEmpty())
    ShowError(QStringLiteral("These categories could not be updated and show their earlier counts:\n\n") +
              fresh.join(QLatin1Char('\n')));
}

// Meant for commands started from Qt events, where an exception must not pass through the event
// loop. Exceptions not derived from std::exception are not caught here.
void TFrameFont::Guarded(const std::function<void()>& aCommand) {
  try {
    aCommand();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

void TFrameFont::focusInEvent(QFocusEvent* aEvent) {
  TBVBaseFrame::focusInEvent(aEvent);
  Activated();
}

void TFrameFont::Activated() {
  TActiveFormInfo::Instance().BeginActivate(this, TActiveForm::tafFont);
  if (fMainWindow) fMainWindow->FontWindowActivated(this);
}

// ---- the refresh of a dispatch

void TFrameFont::TakeDocumentLayerInstance() {
  // The document's instance is the source; the manager's selected instance and the grid's are made
  // equal to it, so that commands and cells work on the same layer.
  if (!fManager) return;
  const TBaseLayerInstance& shown = fManager->FontContainer().LayerInstance();
  fManager->SelectedLayerInstance().Assign(shown);
  fGrid->LayerInstance().Assign(shown);
  fGrid->InvalidateCells();
  fGrid->viewport()->update();
}

// This step and the store, sync and position steps around it use the helpers without a test, so
// they require a manager to be set.
void TFrameFont::StoreSelection(TGlyphListEx& aGlyphs) { fSelection->Store(aGlyphs); }

void TFrameFont::StoreEmptySelection() { fSelection->StoreEmpty(); }

void TFrameFont::ReverseSyncSelection() { fSelection->ReverseSync(); }

void TFrameFont::StorePosition(bool aFocusSelection) { fPosition->Store(aFocusSelection); }

void TFrameFont::ReleaseGlyphRun() {
  if (fGlyphRun) TGarbageCollector::Collect(std::move(fGlyphRun));
}

void TFrameFont::CloseChangedGlyphWindows() {
  if (fWindowManager->Count() == 0 || !fManager) return;
  TFontContainer& font = fManager->FontContainer();
  // The font's present glyphs, by address. A window's glyph is only looked up here, not followed,
  // so a pointer to a glyph that has left the font does no harm in this test. The windows are
  // walked on a copy of the list, because closing one may remove it from the list.
  std::unordered_set<const TGlyphContainer*> glyphs;
  for (int i = 0; i < font.Count(); ++i) glyphs.insert(font.Items(i));
  // The glyph editor's own pending events, or a glyph that left the font (a
  // window whose glyph went holds none).
  for (IGlyphEditWindow* window : std::vector<IGlyphEditWindow*>(fWindowManager->Values()))
    if (window->GlyphsChangePending() || !window->GlyphContainer() || !glyphs.count(window->GlyphContainer()))
      window->CloseDockPanel();
}

void TFrameFont::RepaintGlyphWindows() { InvalidateGlyphWindows(); }

TBaseLayerInstance* TFrameFont::DocumentLayerInstance() const { return &fManager->FontContainer().LayerInstance(); }

TFrameFont* AsFrameFont(IDocumentWindow* aWindow) { return dynamic_cast<TFrameFont*>(aWindow); }

void TFrameFont::GlyphSelectionChanged() {
  if (fGlyphSelectionChanged) fGlyphSelectionChanged();
}

void TFrameFont::ElementSelectionChanged() {
  if (fElementSelectionChanged) fElementSelectionChanged();
}

// Opens the refresh that EndRefresh closes. The scroll offset is taken before the grid changes,
// and RestoreSelection sets it again; from here on selection events of the grid are ignored.
void TFrameFont::BeginRefresh() {
  fRefreshScrollOffset = fGrid->ScrollOffset();
  fShowingSelection = true;
  fGrid->BeginUpdate();
}

void TFrameFont::StoreGridSelection() { fSelection->Store(true); }

void TFrameFont::RecalculateCategories(bool aFull) {
  if (fManager) fTree->RecalculateCategories(fManager->FontContainer(), aFull, &fManager->UI());
}

void TFrameFont::RefreshSorter() { fGrid->Sorter().Refresh(); }

void TFrameFont::RebuildGrid() {
  // The sorter orders its entries first, since the rebuild makes the rows from them.
  fGrid->Sorter().SortAll();
  fGrid->Rebuild();
}

void TFrameFont::RestoreSelection() {
  if (fSelection->IsStored()) fSelection->Restore();
  // Set after the selection, so a scroll caused by restoring it does not last. It also runs when
  // no selection was stored.
  fGrid->SetScrollOffset(fRefreshScrollOffset);
}

void TFrameFont::FontChanged(TModelChanges aChanges) {
  if (fOnModelChanged) fOnModelChanged(aChanges);
  if (fOnFontChanged) fOnFontChanged();
}

void TFrameFont::RestorePosition() { fPosition->Restore(); }

void TFrameFont::EndRefresh() {
  // A failing update is logged and goes no further, so the lines below still run: the flag is
  // cleared and the manager gets its selection even then.
  try {
    fGrid->EndUpdate();
  } catch (const std::exception& e) {
    qWarning("The glyph grid could not be updated: %s", e.what());
  }
  // Cleared only after EndUpdate, so that selection events sent from there are still ignored; the
  // single sync below replaces them.
  fShowingSelection = false;
  // The grid's selection came from the store: the manager's list follows.
  if (fSelection && fManager) fSelection->SyncNeeded();
  if (fUpdateStatusBar) fUpdateStatusBar();
}

// ---- the search

TFontContainer* TFrameFont::FontContainer() { return fManager ? &fManager->FontContainer() : nullptr; }

TCategoryManager& TFrameFont::CategoryManager() { return fTree->CategoryManager(); }

TAbstractCategory* TFrameFont::GlyphsCategory() { return fTree->GetGlyphsCategory(); }

TAbstractCategory* TFrameFont::SelectedCategory() { return fTree->GetSelectedCategory(); }

void TFrameFont::ExecuteCategory(TAbstractCategory* aCategory) {
  if (aCategory) aCategory->NeedExecute();
}

int TFrameFont::CellCount() { return fGrid->ItemCount(); }

TGlyphContainer* TFrameFont::CellGlyph(int aIndex) {
  TRow* row = fGrid->Item(aIndex);
  return row && row->RowData() ? row->RowData()->GlyphContainer() : nullptr;
}

int TFrameFont::FirstSelectedCell() {
  const std::vector<int> selected = fGrid->SelectedItems();
  return selected.empty() ? -1 : selected.front();
}

void TFrameFont::SelectOnly(int aIndex) {
  // Clearing and selecting form one update, so the empty selection in between is not reported.
  // Focus, anchor and scrolling follow after it, when the grid handles them at once.
  fGrid->BeginUpdate();
  fGrid->ClearSelection();
  fGrid->SetSelected(aIndex, true);
  fGrid->EndUpdate();
  fGrid->SetFocusedItem(aIndex);
  fGrid->SetAnchorItem(aIndex);
  fGrid->ScrollNodeIntoView(aIndex);
}

IUIService& TFrameFont::UI() { return fManager->UI(); }

// ---- glyph edit windows

void TFrameFont::OpenEditWindowsForSelection() {
  if (!fManager || fGrid->SelectedCount() == 0) return;
  // The indexes below come from the manager's list, which must match the grid first. They are
  // copied before a window opens, because opening one may change that list.
  SyncNeeded();
  std::vector<int32_t> indexes;
  const TSelectedGlyphList& list = fManager->SelectedGlyphList();
  for (int32_t i = 0; i < list.Count(); ++i) indexes.push_back(list.GetItems(i));
  const int room = kMaxEditWindows - fWindowManager->Count();
  // Opens as many as the limit leaves room for: with room for 3 and 5 glyphs selected, the first 3
  // get a window. At or above the limit n is 0 or less and the loop does not run.
  const int n = std::min<int>(int(indexes.size()), room);
  fOpeningEditWindows = true;
  try {
    for (int i = 0; i < n; ++i) {
      const int32_t index = indexes[size_t(i)];
      // An index outside the font opens nothing but still uses up one of the n places.
      if (index >= 0 && index < fManager->FontContainer().Count())
        OpenGlyphEditWindow(fManager->FontContainer().Items(index), parentWidget(), i);
    }
  } catch (...) {
    fOpeningEditWindows = false;
    throw;
  }
  fOpeningEditWindows = false;
}

// Returns null when there is no manager, glyph, registered factory or window made by it. The
// window is listed first, so that closing all windows reaches it, then gets its layer and glyph,
// and is docked before Initialize places it relative to aParentTab.
IGlyphEditWindow* TFrameFont::OpenGlyphEditWindow(TGlyphContainer* aGlyph, QWidget* aParentTab, int aIndex) {
  const TGlyphEditWindowFactory& factory = GlyphEditWindowFactory();
  if (!fManager || !aGlyph || !factory) return nullptr;
  IGlyphEditWindow* window = factory(this, *fManager, *this);
  if (!window) return nullptr;
  fWindowManager->Add(window);
  window->UpdateLayer(fManager->FontContainer().LayerInstance().Layer());
  window->SetGlyphContainer(aGlyph);
  if (fMainWindow) fMainWindow->DockAsTabbedDoc(window->Panel());
  window->Initialize(aParentTab, aIndex);
  window->Panel()->show();
  return window;
}

// Walks the rows as shown and skips further rows of the same glyph. For rows 5, 7, 7, 9, next from
// 7 starts at the first 7 and gives 9; previous starts at the last 7 and gives 5. At either end it
// beeps and returns aIndex.
int32_t TFrameFont::GetPrevNextGlyph(int32_t aIndex, bool aNext) {
  const int count = fGrid->ItemCount();
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i)
    if (fGrid->Item(aNext ? i : count - 1 - i)->GlyphIndex() == aIndex) found = aNext ? i : count - 1 - i;
  // A glyph not among the rows, as when another category is shown, simply gets the neighbouring
  // number: 12 gives 13 or 11. The result is not checked against the font's glyph count.
  if (found < 0) return aNext ? aIndex + 1 : aIndex - 1;
  for (int i = found + (aNext ? 1 : -1); i >= 0 && i < count; i += aNext ? 1 : -1) {
    const int32_t glyph = fGrid->Item(i)->GlyphIndex();
    if (glyph != aIndex) return glyph;
  }
  if (fManager) fManager->UI().Beep();
  return aIndex;
}

// When the masters have no further layer in that direction the search gives null and the window
// keeps its layer.
void TFrameFont::GlyphWindowLayerChange(IGlyphEditWindow* aWindow, TBaseLayer* aCurrent, bool aNext) {
  if (!fManager || !aWindow) return;
  TFontMasters& masters = fManager->FontContainer().FontMasters();
  if (TFontMaster* target = aNext ? masters.FindNextLayer(aCurrent) : masters.FindPreviousLayer(aCurrent))
    aWindow->UpdateLayer(target);
}

void TFrameFont::GlyphWindowZoomChanged(IGlyphEditWindow* aWindow, double aZoom) {
  if (fUpdateZoomFactor && aWindow) fUpdateZoomFactor(aWindow->Panel(), aZoom);
}

void TFrameFont::CloseAllGlyphWindows() { fWindowManager->CloseAll(); }

// The pointer is only compared and removed, not followed, since the window is going away. The main
// window is then told of a general model change so that it can update what it shows.
void TFrameFont::GlyphWindowDestroyed(IGlyphEditWindow* aWindow) {
  fWindowManager->Remove(aWindow);
  if (fMainWindow && aWindow) fMainWindow->ModelChanged({TModelChange::mcAny});
}

void TFrameFont::GlyphWindowSelectionChanged() {
  if (fGlyphSelectionChanged) fGlyphSelectionChanged();
}

// The new window is placed beside the one that asked for it, or beside the font window's panel
// when there is none. The opening flag is cleared on both paths, also when opening throws.
void TFrameFont::EditGlyph(IGlyphEditWindow* aFrom, TGlyphContainer* aGlyph) {
  fOpeningEditWindows = true;
  try {
    OpenGlyphEditWindow(aGlyph, aFrom ? aFrom->Panel() : parentWidget(), 0);
  } catch (...) {
    fOpeningEditWindows = false;
    throw;
  }
  fOpeningEditWindows = false;
}

void TFrameFont::UpdateAllGlyphForms() { InvalidateGlyphWindows(); }

void TFrameFont::DragFontFiles(const QStringList& aFileNames) {
  if (fOpenFontFiles) fOpenFontFiles(aFileNames);
}

void TFrameFont::SetPreviewText(const QString& aText, bool aAdd) {
  if (fSetPreviewText) fSetPreviewText(aText, aAdd);
}

// ---- the panel and the list of panels

TDockPanelFont::TDockPanelFont(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("DockPanelFont"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel is the frame's parent: it owns the frame, and InvalidateCaption finds it as
  // parentWidget() to set the title of the tab.
  fFrame = TBVBaseFrame::Make<TFrameFont>(this);
  layout->addWidget(fFrame);
}

// Runs while the frame still exists, as Qt deletes child widgets only in the base destructor. The
// frame is marked unavailable first, so whoever OnDestroy informs does not find it still
// available.
TDockPanelFont::~TDockPanelFont() {
  fFrame->MarkUnavailable();
  if (OnDestroy) OnDestroy(this);
}

}  // namespace qm
