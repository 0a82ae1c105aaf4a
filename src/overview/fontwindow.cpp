#include "overview/fontwindow.h"

#include "overview/fontwindow.dropcommands.h"

#include <QFileInfo>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/utils.dialogs.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categorytree/categorytree.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

TFrameFont::TFrameFont(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("FrameFont"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fSplitter = new QSplitter(Qt::Horizontal, this);
  fTree = new TFrameCategory(fSplitter);
  fGrid = new TGlyphListView(fSplitter);
  fSplitter->addWidget(fTree);
  fSplitter->addWidget(fGrid);
  fSplitter->setStretchFactor(1, 1);
  const TAppSettings& settings = AppSettings();
  fSplitter->setSizes({std::max(120, std::abs(int(settings.OverviewCategoryWidth))), 800});
  layout->addWidget(fSplitter);
  fTree->SetGrid(fGrid);
  fGrid->SetGridZoomFactor(settings.OverviewGridZoom);
  fGrid->SetFontZoomFactor(settings.OverviewFontZoom);
  fGrid->UpdateCellSize();
  fGrid->SetSampleFont(settings.OverviewSampleFont);
  fGrid->SetShowSamples(settings.OverviewShowSample);
  fGrid->setMouseTracking(true);
  fGrid->OnZoomChanged = [](TGlyphListView* aGrid) {
    AppSettings().OverviewFontZoom = aGrid->FontZoomFactor();
    AppSettings().OverviewGridZoom = aGrid->GridZoomFactor();
  };
  fGrid->OnSelectionsChanged = [this](TGlyphListView*) { GridSelectionChanged(); };
  fTree->OnCategoryChange = [this](TFrameCategory*, TAbstractCategory* aCategory) { ShowCategory(aCategory); };
  fTree->DragFontFiles = [this](QObject*, const QStringList& aFileNames) {
    if (fOpenFontFiles) fOpenFontFiles(aFileNames);
  };
  connect(fSplitter, &QSplitter::splitterMoved, this, [this] {
    if (!fSplitter->sizes().isEmpty()) AppSettings().OverviewCategoryWidth = -fSplitter->sizes().first();
  });
  fTree->Initialize();
}

TFrameFont::~TFrameFont() {
  // Nothing may reach the manager's glyphs once it is gone.
  fTree->OnCategoryChange = nullptr;
  fGrid->OnSelectionsChanged = nullptr;
  fGrid->SetResultSet(nullptr);
  fGrid->AssignFont(nullptr);
  fTree->SetDropCommands(nullptr);
}

void TFrameFont::SetFontManager(std::unique_ptr<TTrueTypeFontManager> aManager) {
  fGrid->SetResultSet(nullptr);
  fTree->SetDropCommands(nullptr);
  fDropCommands.reset();
  fManager = std::move(aManager);
  if (fManager) fDropCommands = std::make_unique<TGridSelectionDropCommands>(*fGrid, *fManager);
  fTree->SetDropCommands(fDropCommands.get());
  fGrid->AssignFont(fManager ? &fManager->FontContainer() : nullptr);
  if (fManager) fTree->RecalculateCategories(fManager->FontContainer(), true);
  MarkSaved();
}

void TFrameFont::ShowCategory(TAbstractCategory* aCategory) {
  if (!fManager || !aCategory) return;
  auto set = std::make_unique<TResultSet>();
  aCategory->Execute(*set, fManager->FontContainer());
  // The new rows take the manager's selection; that is no change of it.
  fShowingSelection = true;
  fGrid->BeginUpdate();
  fGrid->SetResultSet(std::move(set));
  ShowManagerSelection();
  fShowingSelection = true;
  fGrid->EndUpdate();
  fShowingSelection = false;
}

void TFrameFont::ShowManagerSelection() {
  if (!fManager) return;
  TSelectedGlyphList& selection = fManager->SelectedGlyphList();
  fShowingSelection = true;
  fGrid->BeginUpdate();
  for (int i = 0; i < fGrid->ItemCount(); ++i) fGrid->SetSelected(i, selection.GetSelected(fGrid->Item(i)->GlyphIndex()));
  fGrid->EndUpdate();
  fShowingSelection = false;
  fGrid->viewport()->update();
}

void TFrameFont::GridSelectionChanged() {
  if (fShowingSelection || !fManager) return;
  // The grid's selection is the manager's: commands run on that one.
  TSelectedGlyphList& selection = fManager->SelectedGlyphList();
  selection.Clear();
  for (TRow* row : fGrid->SelectedRows())
    if (row->GlyphIndex() >= 0) selection.SetSelected(row->GlyphIndex(), true);
  if (fGlyphSelectionChanged) fGlyphSelectionChanged();
  if (fUpdateStatusBar) fUpdateStatusBar();
}

bool TFrameFont::Modified() const { return fManager && fManager->UndoRedoRepeat().Modified(); }

void TFrameFont::MarkSaved() {
  if (fManager) fManager->UndoRedoRepeat().ClearModifiedProperty();
}

QString TFrameFont::TabCaption() const {
  if (!fManager) return {};
  QString caption = fManager->Project().Name();
  if (caption.isEmpty()) caption = QFileInfo(fManager->Filename()).completeBaseName();
  return Modified() ? caption + QLatin1Char('*') : caption;
}

bool TFrameFont::CheckFormClose(bool aForce) {
  if (aForce || !Modified()) return true;
  const QString name = fManager->Project().Name();
  const TModalResult answer =
      LocalizedMessageDlg(QStringLiteral("Do you want to save the changes to %1?").arg(name),
                          TMsgDlgType::mtConfirmation,
                          Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), 0);
  if (answer == TModalResult::mrNo) return true;
  if (answer != TModalResult::mrYes) return false;
  if (!fManager->SaveFontToProject(false)) return false;
  MarkSaved();
  return true;
}

void TFrameFont::FontChanged() {
  // The categories count again and the focused one runs with fresh rows.
  if (fManager) fTree->RecalculateCategories(fManager->FontContainer(), false);
  fGrid->InvalidateCells();
  if (fOnFontChanged) fOnFontChanged();
}

TDockPanelFont::TDockPanelFont(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("DockPanelFont"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fFrame = new TFrameFont(this);
  layout->addWidget(fFrame);
}

}  // namespace qm
