/*
 * Shows the outline problems of the active glyph layer as a tree, and offers fixes for them and a
 * way to save the findings as text. SetData or SetState brings in the manager, glyph, layer and
 * selection count; UpdateActions then decides whether to build, keep or clear the report and which
 * buttons are usable. Tree items carry plain addresses of report nodes, so the tree has to be
 * emptied before the report is. A double click on an item leads back from its node to the layer,
 * contour, point or coordinate in the glyph window.
 */
#include "panels/frames.validation.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/icons.drawing.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphtools/validation/problemreportunit.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineissues.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "platform/localization.h"
#include "uicommon/activeforminfo.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The registration runs as this constant is initialised. Each English text is repeated where
// ValidationText is called, so a change of key or wording has to be made in both places.
const bool cValidationTexts = RegisterSnippets({
    {QStringLiteral("Panels.ValidationAuto"), QStringLiteral("Auto Validation")},
    {QStringLiteral("Panels.ValidationManual"), QStringLiteral("Manual Validation")},
    {QStringLiteral("Panels.ValidationSkipped"), QStringLiteral("Validation Skipped (too complex)")},
    {QStringLiteral("Validation.NotValidated"), QStringLiteral("Click Auto or Refresh.")},
    {QStringLiteral("Validation.NoProblems"), QStringLiteral("No problems detected.")},
});

// The English text goes along with the key as the default. Both are read as Latin-1, so other
// characters would come out wrong.
QString ValidationText(const char* aKey, const char* aEnglish) {
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey), QString::fromLatin1(aEnglish));
}

// Reads back the address that FillItems stored. A null item, or one without that data, gives null.
// The address is good only as long as the report still holds the node.
const TRecurReportList* NodeOf(const QTreeWidgetItem* aItem) {
  return aItem != nullptr ? reinterpret_cast<const TRecurReportList*>(aItem->data(0, Qt::UserRole).value<quintptr>())
                          : nullptr;
}

// The tree draws the panel's hint over its empty area.
class TValidationTree : public QTreeWidget {
 public:
  // The hint comes from a callable instead of a stored string, so it is worked out afresh at each
  // paint. The callable must not be empty, since paintEvent calls it without a test.
  TValidationTree(QWidget* aParent, std::function<QString()> aText) : QTreeWidget(aParent), fText(std::move(aText)) {}

 protected:
  void paintEvent(QPaintEvent* aEvent) override {
    QTreeWidget::paintEvent(aEvent);
    const QString text = fText();
    if (text.isEmpty()) return;
    // A scroll area paints its content on the viewport, so the painter has to be opened there and
    // not on the tree itself. The rows are already drawn, which puts the hint on top of them.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // The band is one text line plus 4 pixels at the top edge: a font height of 16 gives a band 20
    // high across the full width.
    painter.drawText(QRect(0, 0, viewport()->width(), metrics.height() + 4), Qt::AlignHCenter | Qt::AlignTop, text);
  }

 private:
  std::function<QString()> fText;
};

// Walks the report depth first and appends one item per node, so the tree has the order and
// nesting of the report. A null aParent makes top-level items; the recursion passes the new item
// as parent.
void FillItems(const TRecurReportList& aNode, QTreeWidgetItem* aParent, QTreeWidget& aTree) {
  for (const auto& child : aNode.TheList) {
    auto* item = aParent != nullptr ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(&aTree);
    item->setText(0, child->DisplayString());
    // The item holds the node's address as an integer and has no share in its lifetime. NodeOf
    // must use the same role and type to read it back.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
    const int image = child->ImageIndex();
    // A negative index means the node has no picture.
    if (image >= 0) item->setIcon(0, dm().ilIcons16.Icon(image));
    FillItems(*child, item, aTree);
  }
}

// With GlyphCount this records the shape of the font a report was made for. No manager counts as
// 0.
int MasterCount(TTrueTypeFontManager* aManager) {
  return aManager != nullptr ? static_cast<int>(aManager->FontContainer().FontMasters().Count()) : 0;
}

int GlyphCount(TTrueTypeFontManager* aManager) {
  return aManager != nullptr ? static_cast<int>(aManager->FontContainer().Count()) : 0;
}

}  // namespace

TFrameValidation::TFrameValidation(QWidget* aOwner) : TBVBaseFrame(aOwner), fProblemReport(std::make_unique<TRecurReportList>()) {
  (void)cValidationTexts;
  setObjectName(QStringLiteral("FrameValidation"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tbValidation = new QToolBar(QStringLiteral("Validation"), this);
  tbValidation->setObjectName(QStringLiteral("tbValidation"));
  layout->addWidget(tbValidation);
  // Pictures only, the captions in the tooltips: in words the row is wider
  // than the window and would crowd out the glyph views beside the panel.
  tbValidation->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbValidation->setIconSize(QSize(24, 24));
  // The action's parent is the panel, and the order of the calls is the order on the toolbar. The
  // caption becomes the action's text, which the icon-only style hides; the hint goes to tooltip
  // and status bar.
  auto make = [this](const char* aName, const char* aCaption, const char* aHint, bool aCheckable, int aIcon) {
    auto* action = new QAction(QString::fromLatin1(aCaption), this);
    action->setObjectName(QString::fromLatin1(aName));
    action->setIcon(dm().ilIcons24.Icon(aIcon));
    action->setToolTip(QString::fromLatin1(aHint));
    action->setStatusTip(QString::fromLatin1(aHint));
    action->setCheckable(aCheckable);
    tbValidation->addAction(action);
    return action;
  };
  acRealTime = make("acRealTime", "Enable Real-Time", "Enable real-time glyph validation", true, iiPlay);
  acRefresh = make("acRefresh", "Refresh", "Revalidate", false, iiRefresh);
  acSave = make("acSave", "Save", "Save validation report", false, iiSave);
  tbValidation->addSeparator();
  acShowIntersecting = make("acShowIntersecting", "Show Intersecting", "Show intersecting components and contours", true,
                            iiIntersection);
  acShowWarningPoints = make("acShowWarningPoints", "Show Warning Points", "Show warning points", true, iiValidationWarning);
  tbValidation->addSeparator();
  acCorrectContourDirection = make("acCorrectContourDirection", "Correct Contour Directions", "Correct contour direction", false,
                                   iiCorrectDirection);
  acRemoveDuplicates = make("acRemoveDuplicates", "Remove Duplicate Components", "Remove duplicate components and contours",
                            false, iiDuplicate);
  acRemoveEmptyElements = make("acRemoveEmptyElements", "Remove Empty Elements",
                               "Remove empty components and contours with one and two points", false, iiRemove);
  acRemoveRedundantPoints = make("acRemoveRedundantPoints", "Remove Redundant Points", "Remove redundant points", false,
                                 iiDeletePoint);
  acAddOnCurveExtremes = make("acAddOnCurveExtremes", "Add On-Curve Extremes", "Add on-curve extremes", false, iiAddExtremes);
  acFixDuplicateKnots = make("acFixDuplicateKnots", "Fix Duplicate Knots", "Fix duplicate knots", false, iiFixIssue);

  // The lambda asks for the text while painting, so a change of layer or report shows up once the
  // viewport is repainted. UpdateActions requests that repaint.
  auto* tree = new TValidationTree(this, [this] { return EmptyTreeText(); });
  vstGlyphValidation = tree;
  tree->setObjectName(QStringLiteral("vstGlyphValidation"));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setIndentation(18);
  tree->setIconSize(QSize(16, 16));
  tree->setUniformRowHeights(true);
  tree->setStyleSheet(QStringLiteral("QTreeView { margin: 3px; } QTreeView::item { height: 19px; padding-left: 4px; }"));
  // A double click jumps to the problem through ShowItem; without this line it would also fold or
  // unfold the row.
  tree->setExpandsOnDoubleClick(false);
  layout->addWidget(tree, 1);

  // The signal triggered comes from the user's action and not from setChecked, so UpdateActions
  // can set the check marks without running these handlers again. The setting is written first
  // because UpdateActions reads it to choose the mode.
  connect(acRealTime, &QAction::triggered, this, [this] {
    AppSettings().EnableGlyphProblemDetection = acRealTime->isChecked();
    if (OnUpdateAllGlyphForms) OnUpdateAllGlyphForms();
    UpdateActions();
  });
  // Builds the report on request, even for a layer that UpdateActions passes over as too complex.
  // UpdateActions comes afterwards so that Save sees the new count; in manual mode it leaves the
  // report just built in place.
  connect(acRefresh, &QAction::triggered, this, [this] {
    if (fGlyph != nullptr) {
      SetCaption(ValidationText("Panels.ValidationManual", "Manual Validation"));
      BuildReport();
    } else {
      ClearReport();
    }
    UpdateActions();
  });
  connect(acSave, &QAction::triggered, this, [this] { Save(); });
  connect(acShowIntersecting, &QAction::triggered, this, [this] {
    AppSettings().ShowIntersections = acShowIntersecting->isChecked();
    if (OnUpdateAllGlyphForms) OnUpdateAllGlyphForms();
  });
  connect(acShowWarningPoints, &QAction::triggered, this, [this] {
    AppSettings().ShowWarningPoints = acShowWarningPoints->isChecked();
    if (OnUpdateAllGlyphForms) OnUpdateAllGlyphForms();
  });
  // Each fix gets its manager from RunFix at the moment of the click, so no handler holds on to
  // the manager of an earlier document.
  connect(acCorrectContourDirection, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineCorrectContourDirections(); }); });
  connect(acRemoveDuplicates, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineRemoveDuplicateElements(); }); });
  connect(acRemoveEmptyElements, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineRemoveMarginalElements(); }); });
  connect(acRemoveRedundantPoints, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineRemoveRedundantPoints(); }); });
  connect(acAddOnCurveExtremes, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineAddOnCurveExtremes(); }); });
  connect(acFixDuplicateKnots, &QAction::triggered, this,
          [this] { RunFix([](TTrueTypeFontManager& m) { TOutlineCommands(m).ActionOutlineFixDuplicateKnots(); }); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* aItem, int) { ShowItem(aItem); });
  UpdateActions();
}

// The report is a member and is destroyed before the QWidget base deletes the child tree, so the
// items have to go here.
TFrameValidation::~TFrameValidation() {
  // The tree's items point at the report's nodes.
  vstGlyphValidation->clear();
}

// Turns the active window into a selection count. A font window with three selected glyphs gives
// 3, a glyph window with a valid glyph gives 1, anything else 0. From 2 upwards UpdateActions
// offers the fixes without looking at the issues of the layer.
void TFrameValidation::SetData(TActiveFormInfo* aActiveFormInfo) {
  fTracker = aActiveFormInfo;
  if (aActiveFormInfo == nullptr || !aActiveFormInfo->IsAvailable()) {
    SetState(nullptr, nullptr, nullptr, nullptr, 0);
    return;
  }
  int count = 0;
  IDocumentWindow* window = nullptr;
  const TActiveForm kind = aActiveFormInfo->ActiveForm();
  if (kind == TActiveForm::tafFont && aActiveFormInfo->IfFont(window))
    count = AsFrameFont(window)->Selection().Count();
  else if (kind == TActiveForm::tafGlyph && aActiveFormInfo->IfGlyph(window) && AsFrameGlyph(window)->ValidGlyph())
    count = 1;
  SetState(aActiveFormInfo->FontManager(), AsFrameGlyph(aActiveFormInfo->GlyphWindow()),
           aActiveFormInfo->SelectedGlyph(), aActiveFormInfo->Layer(), count);
}

// The fields are set before the two calls because both read them: DropStaleReport compares the new
// manager with the report's, and UpdateActions may build a new report from the new glyph and
// layer.
void TFrameValidation::SetState(TTrueTypeFontManager* aFontManager, TFrameGlyph* aFrameGlyph, TGlyphContainer* aGlyph,
                                TGlyphLayerNew* aLayer, int aSelectionCount) {
  fSelectionCount = aSelectionCount;
  fFrameGlyph = aFrameGlyph;
  fFontManager = aFontManager;
  fGlyph = aGlyph;
  fLayer = aLayer;
  DropStaleReport();
  UpdateActions();
}

// Clears a report whose manager, glyph count or master count is no longer the one noted by
// BuildReport. A report made at 200 glyphs goes when the font has 199, since its nodes may refer
// to layers that ShowItemLayer would use. Moving to another glyph of the same font is no reason to
// drop it, so a manual report stays.
void TFrameValidation::DropStaleReport() {
  if (!fValidated) return;
  if (fFontManager != fReportManager || GlyphCount(fFontManager) != fReportGlyphCount ||
      MasterCount(fFontManager) != fReportMasterCount)
    ClearReport();
}

// The toolbar takes the panel's button colour as its background, which shows only with auto fill
// switched on. The tree is repainted because its hint is drawn in a palette colour.
void TFrameValidation::StyleChanged() {
  QPalette p = tbValidation->palette();
  p.setColor(QPalette::Window, palette().color(QPalette::Button));
  tbValidation->setPalette(p);
  tbValidation->setAutoFillBackground(true);
  vstGlyphValidation->viewport()->update();
}

// Keeps the caption without the glyph name; the listener gets the full text from PanelCaption.
void TFrameValidation::SetCaption(const QString& aCaption) {
  fCaption = aCaption;
  if (OnCaptionChanged) OnCaptionChanged(PanelCaption());
}

// "Auto Validation" with a glyph shown as "A" gives "Auto Validation (A)". Both parts go through
// one arg call, so a percent sign in either is not taken for a placeholder.
QString TFrameValidation::PanelCaption() const {
  const QString caption = fCaption.isEmpty() ? QStringLiteral("Validation") : fCaption;
  return fGlyph != nullptr ? QStringLiteral("%1 (%2)").arg(caption, fGlyph->DisplayName()) : caption;
}

// The order of the tests matters: without a layer there is nothing to validate, and an empty
// report means "no problems" only after a build. An empty result tells the tree to draw no hint.
QString TFrameValidation::EmptyTreeText() const {
  if (fLayer == nullptr) return QString();
  if (!fValidated) return ValidationText("Validation.NotValidated", "Click Auto or Refresh.");
  if (fProblemReport->Count() == 0) return ValidationText("Validation.NoProblems", "No problems detected.");
  return QString();
}

// Brings buttons, caption and report into line with the current state and settings. In real-time
// mode each call rebuilds the report of a layer that allows validation, so calls are not cheap.
// The fixes start disabled and are enabled by what is found: a single master with duplicate knots
// as its one issue gets Fix Duplicate Knots alone, while three selected glyphs get all six.
void TFrameValidation::UpdateActions() {
  TAppSettings& settings = AppSettings();
  const bool realTime = settings.EnableGlyphProblemDetection;
  acShowIntersecting->setEnabled(fLayer != nullptr);
  acShowWarningPoints->setEnabled(fLayer != nullptr);
  acRealTime->setChecked(realTime);
  acShowIntersecting->setChecked(settings.ShowIntersections);
  acShowWarningPoints->setChecked(settings.ShowWarningPoints);
  acRefresh->setEnabled(!realTime);
  QAction* const fixes[] = {acCorrectContourDirection, acRemoveDuplicates,      acRemoveEmptyElements,
                            acRemoveRedundantPoints,   acAddOnCurveExtremes,    acFixDuplicateKnots};
  for (QAction* fix : fixes) fix->setEnabled(false);
  // While a font-wide run changes layers nothing here reads them.
  const bool mutating = fFontManager != nullptr && fFontManager->FontContainer().IsMutating();
  // This chain is ordered by what may be touched: the null test comes before any use of fLayer,
  // and the mutating test before the outline is read. While layers are changing, the report and
  // caption stay as they were.
  if (fLayer == nullptr) {
    SetCaption(QStringLiteral("Validation"));
    ClearReport();
  } else if (mutating) {
    acRefresh->setEnabled(false);
  } else if (!fLayer->Outline().AllowValidation()) {
    // No report is built here, so Refresh is enabled even in real-time mode, where it is otherwise
    // off; it lets the user ask for the report anyway.
    SetCaption(ValidationText("Panels.ValidationSkipped", "Validation Skipped (too complex)"));
    acRefresh->setEnabled(true);
  } else if (realTime) {
    SetCaption(ValidationText("Panels.ValidationAuto", "Auto Validation"));
    BuildReport();
    // A helper layer sits on a master too, but the fixes are for masters.
    if (fLayer->IsMaster() && fLayer->LayerKind() == TGlyphLayerKind::glkMaster) {
      // Each button follows the issue lists its fix deals with. Two of them look at two lists, so
      // one duplicate component is enough to enable Remove Duplicates even without a duplicate
      // contour.
      TOutlineIssues& issues = fLayer->Issues();
      acAddOnCurveExtremes->setEnabled(!issues.OffCurveExtremePoints().IsEmpty());
      acRemoveDuplicates->setEnabled(!issues.DuplicateContours().IsEmpty() || !issues.DuplicateGlyphs().IsEmpty());
      acRemoveEmptyElements->setEnabled(!issues.OneAndTwoPointsContours().IsEmpty() ||
                                        !issues.EmptyComposites().IsEmpty());
      acRemoveRedundantPoints->setEnabled(!issues.RedundantPoints().IsEmpty());
      acFixDuplicateKnots->setEnabled(!issues.DuplicateKnots().IsEmpty());
      acCorrectContourDirection->setEnabled(!issues.ContoursWrongDirection().IsEmpty());
    }
  } else {
    SetCaption(ValidationText("Panels.ValidationManual", "Manual Validation"));
  }
  // The fixes run on the manager's selection, so they need a manager.
  if (fSelectionCount >= 2 && fFontManager != nullptr && !mutating)
    for (QAction* fix : fixes) fix->setEnabled(true);
  // Has to come after the enabling above, because the real-time branch looks at the layer's issues
  // without asking for a manager.
  if (fFontManager == nullptr)
    for (QAction* fix : fixes) fix->setEnabled(false);
  acRealTime->setEnabled(true);
  vstGlyphValidation->viewport()->update();
  // Read last, since the branches above may have cleared or rebuilt the report.
  acSave->setEnabled(fProblemReport->Count() > 0);
}

// Replaces the report with one for the current glyph and notes the manager and counts that
// DropStaleReport compares later. Without a layer, glyph or manager the report stays empty but
// still counts as validated.
void TFrameValidation::BuildReport() {
  fValidated = true;
  // The items go before the nodes they point to; in the other order the tree would hold dead
  // addresses until it is refilled.
  vstGlyphValidation->clear();
  fProblemReport->Clear();
  fFileName.clear();
  fReportManager = fFontManager;
  fReportGlyphCount = GlyphCount(fFontManager);
  fReportMasterCount = MasterCount(fFontManager);
  if (fLayer != nullptr && fGlyph != nullptr && fFontManager != nullptr) {
    TAppSettings& settings = AppSettings();
    TFontContainer& font = fFontManager->FontContainer();
    TProblemReportBuilder builder;
    builder.FontContainer = &font;
    // The limits are read from the settings at every build, so a changed setting takes effect with
    // the next report.
    builder.AllowOnCurveDiagonals = settings.DiagonalRedundantOnCurvePointsDetection;
    builder.AllowOffCurveDiagonals = settings.DiagonalRedundantOffCurvePointsDetection;
    builder.TheMaximumRedundantOnCurvePointDistance = settings.MaximumRedundantOnCurvePointsDistance;
    builder.TheMaximumRedundantOffCurvePointDistance = settings.MaximumRedundantOffCurvePointsDistance;
    try {
      // Across layers the glyph report goes straight under the root. Otherwise the root gets up to
      // three parts in this order: interpolation for variable fonts, smart component, and the
      // active layer.
      if (settings.EditAcrossLayers) {
        builder.AddGlyphReport(fGlyph, fProblemReport.get());
      } else {
        if (font.IsVariable()) {
          TRecurReportList* node =
              fProblemReport->Add(fGlyph->GlyphIndex(), QStringLiteral("Interpolation"), TValidationReportType::vrtNone);
          builder.AddGlyphInterpolationReport(fGlyph, node);
        }
        if (fGlyph->IsSmartComponent()) builder.AddSmartComponentReport(fGlyph, fProblemReport.get());
        const TBaseLayer* base = fLayer->BaseLayer();
        const QString caption = base != nullptr
                                    ? QStringLiteral("Active layer (%1)").arg(font.GetLayerName(base))
                                    : QStringLiteral("Active layer");
        // The heading is added first and the builder then hangs its findings below it. If the
        // builder throws, the heading and what it already holds remain.
        TRecurReportList* node = fProblemReport->Add(fGlyph->GlyphIndex(), caption, TValidationReportType::vrtNone);
        builder.AddLayerReport(fLayer, node);
      }
    } catch (const std::exception&) {
      // The report keeps what was added.
    }
    // Suggested name for Save: glyph index 36 gives "Validation_Report_GlyphIndex_36.txt". It is
    // also set after a caught exception, as the partial report can still be saved.
    fFileName = QStringLiteral("Validation_Report_GlyphIndex_%1.txt").arg(fGlyph->GlyphIndex());
  }
  FillTree();
}

// Returns to the state before any validation, so the hint asks for a refresh again. The noted
// counts can stay, because DropStaleReport does not look at them while fValidated is false.
void TFrameValidation::ClearReport() {
  fValidated = false;
  vstGlyphValidation->clear();
  fProblemReport->Clear();
  fReportManager = nullptr;
}

// Painting is held back while the items are added, so a long report is drawn once. Expanding comes
// after filling because it affects the items that exist at that time.
void TFrameValidation::FillTree() {
  vstGlyphValidation->setUpdatesEnabled(false);
  vstGlyphValidation->clear();
  FillItems(*fProblemReport, nullptr, *vstGlyphValidation);
  vstGlyphValidation->expandAll();
  vstGlyphValidation->setUpdatesEnabled(true);
}

QStringList TFrameValidation::ReportToStrings() const { return ValidationReportLines(*fProblemReport); }

bool TFrameValidation::SaveReportTo(const QString& aPath, QString& aError) const {
  return SaveValidationReport(*fProblemReport, aPath, aError);
}

// ChooseSaveFile, when set, takes the place of the dialog. An empty path means the user cancelled,
// and nothing is written.
void TFrameValidation::Save() {
  QString path;
  if (ChooseSaveFile) {
    path = ChooseSaveFile(fFileName);
  } else {
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "report" becomes "report.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("Text File (*.txt)"), QStringLiteral("All Files (*.*)")});
    dialog.selectFile(fFileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  QString error;
  if (SaveReportTo(path, error)) return;
  // A set OnError replaces the message box, so a failure can be reported without a modal window.
  if (OnError)
    OnError(error);
  else
    QMessageBox::warning(this, QStringLiteral("Save"), error);
}

// Runs one outline command on the current manager. The selection is synchronised first because the
// command works on the manager's selection, which might otherwise lag behind the window. A
// std::exception ends as a message and does not reach Qt's event loop.
void TFrameValidation::RunFix(const std::function<void(TTrueTypeFontManager&)>& aFix) {
  if (fFontManager == nullptr) return;
  if (fTracker != nullptr) fTracker->SyncActiveSelection();
  try {
    aFix(*fFontManager);
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    if (OnError)
      OnError(message);
    else
      QMessageBox::warning(this, QStringLiteral("Validation"), message);
  }
}

// Shows the design halfway between the node's two layers, where an interpolation problem can be
// seen. Axis values (0, 1) and (1, 0) give (0.5, 0.5). Tuples of different length cannot be
// paired, so the view stays as it is. The caller must have checked both layers and fFrameGlyph for
// null.
void TFrameValidation::ShowInterpolatedLayer(const TRecurReportList& aNode) {
  const TVarTuple& a = aNode.InterpolationLayer1->GetTuple();
  const TVarTuple& b = aNode.InterpolationLayer2->GetTuple();
  if (a.Count() != b.Count()) return;
  TVarTuple middle;
  for (int i = 0; i < a.Count(); ++i) middle.Add((a[i] + b[i]) * 0.5);
  TBaseLayerInstance instance;
  instance.SetInstance(middle);
  fFrameGlyph->UpdateLayer(instance.Layer());
}

// Two layers lead to their midpoint, the first alone to that layer itself, and without a first
// layer the view keeps what it shows. The cast is needed because the node holds its layers as
// const while UpdateLayer takes a mutable one.
void TFrameValidation::ShowItemLayer(const TRecurReportList& aNode) {
  if (aNode.InterpolationLayer1 != nullptr && aNode.InterpolationLayer2 != nullptr)
    ShowInterpolatedLayer(aNode);
  else if (aNode.InterpolationLayer1 != nullptr)
    fFrameGlyph->UpdateLayer(const_cast<TBaseLayer*>(aNode.InterpolationLayer1));
}

// Takes the glyph window to the place a node describes. The layer is switched first so that the
// node's contour and point indexes are applied to the layer they belong to. Without a glyph window
// a double click does nothing.
void TFrameValidation::ShowItem(QTreeWidgetItem* aItem) {
  const TRecurReportList* node = NodeOf(aItem);
  if (fFrameGlyph == nullptr || node == nullptr) return;
  ShowItemLayer(*node);
  TControllerGlyph& controller = fFrameGlyph->ControllerGlyph();
  // Despite its name this field is no flag: it tells which of the node's indexes or coordinates to
  // use. Nodes of other kinds, such as headings, do no more than the layer switch above.
  switch (node->HasValidData) {
    case TValidationDetailType::dtElement:
      controller.SelectAndCenterContour(node->ElementIndex);
      break;
    case TValidationDetailType::dtPoint:
      // The zoom is set before centring, so the point is centred at the final scale. A whole
      // contour, handled above, keeps the user's zoom.
      fFrameGlyph->SetActualZoomFactor(5, true);
      controller.SelectAndCenterPoint(node->ElementIndex, node->PointIndex);
      break;
    case TValidationDetailType::dtCoordinate:
      fFrameGlyph->SetActualZoomFactor(5, true);
      fFrameGlyph->CenterCoordinate(
          {static_cast<float>(node->Coordinate.X), static_cast<float>(node->Coordinate.Y)});
      break;
    default:
      break;
  }
}

}  // namespace qm
