/*
 * Runs the window that steps through a shaping trace and paints the text as it stood at a chosen
 * point. A request starts in the tree, the actions or the space key and goes through
 * DoSetBreakPointAt to a callback; its owner answers with the two Update calls, which rebuild the
 * tree and redraw the preview. Glyphs picked in the preview become fFilterList, from which
 * DoFilter decides which rows show. The tree keeps raw pointers into the complete run's trace and
 * the filter into the break-point run, so each must be dropped or refilled when its run is shaped
 * again.
 */
#include "designer/designerproofingfrm.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "designer/referencetree.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.placement.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.paint.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The constructor restores the window's placement under this key and the destructor saves it
// there, so changing it loses the stored placements.
const QString kProofingPlacementKey = QStringLiteral("OTLP");
const QColor kProcessedColor(166, 202, 240);
constexpr TAlphaColor kSpecialMarkColor = 0x808DA0CBu;  // red 141, green 160, blue 203, alpha 128
constexpr TAlphaColor kSpecialBaseColor = 0x8066C2A5u;  // red 102, green 194, blue 165, alpha 128

using TProofingTreeNode = TReferenceTreeModel::TNode;

// The model keeps an untyped pointer. The static_cast holds because FillProofing adds nothing but
// TOTLFDebugBase pointers; a node of another type put into this model would break every caller.
TOTLFDebugBase* TraceNodeOf(const TProofingTreeNode* aNode) {
  return aNode ? static_cast<TOTLFDebugBase*>(aNode->Data) : nullptr;
}

// The number of subtables of the lookup a subtable node stands for; -1
// when the trace does not say.
int SubTableCountOf(const TOTLFDebugLookupSub& aNode) {
  // The subtable itself is asked first, through its parent lookup. When that link is missing, the
  // count comes from the lookup node above it in the trace.
  if (const auto* sub = dynamic_cast<const TAbstractFeatureSetLookupSub*>(aNode.LookupSub().Object))
    if (sub->Parent()) return sub->Parent()->SubTables().Count();
  if (const auto* lookupNode = dynamic_cast<const TOTLFDebugLookup*>(aNode.Parent()))
    if (const auto* lookup = dynamic_cast<const TAbstractFeatureSetLookup*>(lookupNode->Lookup().Object))
      return lookup->SubTables().Count();
  // No real count can be -1, so the test for exactly one subtable in Skipped fails and the node
  // stays in the tree.
  return -1;
}

// Left out of the tree, its children shown in its place.
bool Skipped(const TOTLFDebugBase* aNode, bool aCompact) {
  // A subtable node tells nothing more than its lookup when the lookup has a single subtable, so
  // it is left out even in the full tree. With two or more it shows, unless the tree is compact.
  if (const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(aNode)) return aCompact || SubTableCountOf(*sub) == 1;
  if (!aCompact) return false;
  if (dynamic_cast<const TOTLFDebugContextRule*>(aNode)) return true;
  // Compact mode drops plain information messages; messages of another type keep their rows.
  if (const auto* info = dynamic_cast<const TOTLFDebugInfo*>(aNode))
    return info->MessageType() == TOTLFDebugMessageType::dmtInfo;
  return false;
}

QAction* NewProofingAction(QWidget* aOwner, const char* aName, const QString& aText, int aImage,
                           bool aCheckable = false, const QString& aHint = QString()) {
  auto* action = new QAction(aText, aOwner);
  action->setObjectName(QString::fromLatin1(aName));
  action->setCheckable(aCheckable);
  // The hint replaces the text as tool tip only when one is given.
  action->setToolTip(aHint.isEmpty() ? aText : aHint);
  SetImageList(action, &dm().ilIcons16);
  SetImageIndex(action, aImage);
  // Adding the action to the widget, and not just parenting it, lets the widget list it among its
  // actions().
  aOwner->addAction(action);
  return action;
}

}  // namespace

// The picture of the text at the break point, and the picking in it.
class TOpenTypeDesignerProofingForm::TPreview : public QWidget {
 public:
  explicit TPreview(TOpenTypeDesignerProofingForm& aForm) : QWidget(&aForm), fForm(aForm) {
    setObjectName(QStringLiteral("imPreview"));
    // Without tracking, move events arrive only while a button is held, and PreviewMouseMove could
    // not show glyph names and the hand cursor on plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(1);
  }
  // The rubber band, in widget pixels; empty when none.
  QRect Band;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The image carries its device pixel ratio, so drawing it at the origin fills the widget
    // although it may hold more pixels than the widget has units.
    if (!fForm.fPreviewImage.isNull()) painter.drawImage(0, 0, fForm.fPreviewImage);
    if (Band.isNull()) return;
    // With a black pen this mode inverts the pixels beneath, which keeps the band visible over
    // both glyphs and background.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A rectangle's outline takes one pixel more than the rectangle: the
    // frame runs from the press point to the pointer, both included.
    painter.drawRect(Band.adjusted(0, 0, -1, -1));
  }
  // The image is made in the widget's size, so a new size needs a new image and a new layout of
  // the run.
  void resizeEvent(QResizeEvent*) override { fForm.UpdatePreview(); }
  void mousePressEvent(QMouseEvent* aEvent) override {
    setFocus(Qt::MouseFocusReason);
    fForm.PreviewMouseDown(aEvent->button(), aEvent->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override {
    fForm.PreviewMouseMove(aEvent->buttons(), aEvent->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* aEvent) override {
    // On a release, buttons() holds the buttons still down, without the one let go. PreviewMouseUp
    // relies on this to tell whether the left button is still held.
    fForm.PreviewMouseUp(aEvent->buttons(), aEvent->modifiers(), aEvent->position().toPoint());
  }

 private:
  TOpenTypeDesignerProofingForm& fForm;
};

TOpenTypeDesignerProofingForm::TOpenTypeDesignerProofingForm(QWidget* aOwner, TTrueTypeFontManager& aFontManager,
                                                             TBaseLayerInstance* aBaseLayerInstance)
    : TBVBaseForm(aOwner), fFontManager(aFontManager), fBaseLayerInstance(aBaseLayerInstance) {
  setObjectName(QStringLiteral("OpenTypeDesignerProofingForm"));
  // A tool window: it stays above the designer and never blocks it.
  setWindowFlags(Qt::Tool);
  setModal(false);
  setWindowTitle(QStringLiteral("Proofing"));
  // The density must be known before the font setup and the first size, which are both scaled by
  // it.
  fPPI = FormPPI(this);
  SetupFormFontAndColor(this, fPPI);
  resize(ScaleByPPI(420, fPPI), ScaleByPPI(600, fPPI));
  BuildControls();
  // Restoring comes after the default size, so that a stored placement wins over it.
  RestoreFormPosition(this, PositionKeyPath(kProofingPlacementKey), false);
  ReadSettings();
  ScaleForPPI();
  // Ctrl and the wheel anywhere over the window size the text.
  qApp->installEventFilter(this);
  UpdateActions();
  // Until here UpdatePreview returns at once, so resizes and value changes during construction
  // draw nothing on a half-built form.
  fCreating = false;
  AfterConstruction();
}

TOpenTypeDesignerProofingForm::~TOpenTypeDesignerProofingForm() {
  // The filter sits on the application object and would otherwise still be called for events while
  // the form is being torn down.
  qApp->removeEventFilter(this);
  try {
    // A window that was never shown has no placement of its own worth saving; the stored one is
    // kept.
    if (fShownOnce) SaveFormPosition(this, PositionKeyPath(kProofingPlacementKey), false);
    WriteSettings();
  } catch (...) {
    // Nothing leaves a destructor; the placement and settings stay as they were.
  }
}

// Creates the actions first, since the toolbars take them, then the two splitter panels, and makes
// the connections last, when every control they touch exists.
void TOpenTypeDesignerProofingForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  acBreakpoint = NewProofingAction(this, "acBreakpoint", QStringLiteral("Selected"), iiPlay);
  acRestart = NewProofingAction(this, "acRestart", QStringLiteral("Restart"), iiFirst);
  acPreviousLookup = NewProofingAction(this, "acPreviousLookup", QStringLiteral("Lookup"), iiRewind);
  acPreviousMatch = NewProofingAction(this, "acPreviousMatch", QStringLiteral("Item"), iiPrevious);
  acNextMatch = NewProofingAction(this, "acNextMatch", QStringLiteral("Item"), iiNext);
  acNextLookup = NewProofingAction(this, "acNextLookup", QStringLiteral("Lookup"), iiFastForward);
  acComplete = NewProofingAction(this, "acComplete", QStringLiteral("Complete"), iiLast);
  acFilter = NewProofingAction(this, "acFilter", QStringLiteral("Filter"), iiFilter, true,
                               QStringLiteral("Filter based on preview selection"));
  acCompact = NewProofingAction(this, "acCompact", QStringLiteral("Compact"), iiTree, true);
  acSpecialFill = NewProofingAction(this, "acSpecialFill", QStringLiteral("Special Fill"), iiColorFill, true);

  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("tbProofing"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar->addActions(
      {acBreakpoint, acRestart, acPreviousLookup, acPreviousMatch, acNextMatch, acNextLookup, acComplete});
  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  toolbar->addActions({acFilter, acCompact});
  layout->addWidget(toolbar);

  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splitter"));
  splitter->setChildrenCollapsible(true);
  layout->addWidget(splitter, 1);

  vstProofing = new QTreeView(splitter);
  vstProofing->setObjectName(QStringLiteral("vstProofing"));
  // The model holds the structure and raw trace pointers; texts, icons and colours are asked from
  // TraceData whenever a row is painted, so a changed break point state needs a repaint and no
  // rebuild.
  fModel = new TReferenceTreeModel([this](void* aData, int aRole) { return TraceData(aData, aRole); }, this);
  // Must come before the connections to selectionModel() below: a Qt view gets a new selection
  // model when its model is set, and connections to the former one would stay silent.
  SetupReferenceTreeView(*vstProofing, *fModel);
  splitter->addWidget(vstProofing);

  pnlPreview = new QWidget(splitter);
  pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
  auto* preview = new QVBoxLayout(pnlPreview);
  preview->setContentsMargins(0, 0, 0, 0);
  preview->setSpacing(0);
  auto* previewBar = new QToolBar(pnlPreview);
  previewBar->setObjectName(QStringLiteral("tbPreview"));
  previewBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  seFontSize = new QSpinBox(previewBar);
  seFontSize->setObjectName(QStringLiteral("seFontSize"));
  // The range also clamps the stored size and the steps of the wheel, which are set without checks
  // of their own.
  seFontSize->setRange(4, 512);
  seFontSize->setValue(24);
  previewBar->addWidget(seFontSize);
  previewBar->addAction(acSpecialFill);
  preview->addWidget(previewBar);
  // Built with the form as parent, because it keeps a reference to the form, then moved into the
  // panel whose layout holds it.
  imPreview = new TPreview(*this);
  imPreview->setParent(pnlPreview);
  preview->addWidget(imPreview, 1);
  edPreviewOutput = new QLineEdit(pnlPreview);
  edPreviewOutput->setObjectName(QStringLiteral("edPreviewOutput"));
  edPreviewOutput->setReadOnly(true);
  preview->addWidget(edPreviewOutput);
  splitter->addWidget(pnlPreview);
  // Extra height goes to the tree when the window grows; the preview panel keeps its own.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);

  // With no row selected the node is null, which asks for the complete shaping.
  connect(acBreakpoint, &QAction::triggered, this, [this] { DoSetBreakPointAt(SelectedNode()); });
  connect(acRestart, &QAction::triggered, this, [this] {
    if (fModel->IsEmpty()) return;
    DoSetBreakPointAt(TraceNodeOf(fModel->AllNodes().front()));
  });
  connect(acPreviousLookup, &QAction::triggered, this, [this] { TreePrevious(&IsNodeOf<TOTLFDebugLookup>); });
  connect(acPreviousMatch, &QAction::triggered, this, [this] { TreePrevious(&IsNodeOf<TOTLFDebugActionBase>); });
  connect(acNextMatch, &QAction::triggered, this, [this] { TreeNext(&IsNodeOf<TOTLFDebugActionBase>); });
  connect(acNextLookup, &QAction::triggered, this, [this] { TreeNext(&IsNodeOf<TOTLFDebugLookup>); });
  connect(acComplete, &QAction::triggered, this, [this] { DoSetBreakPointAt(nullptr); });
  // The filter hides or shows existing rows, whereas the compact switch below changes which nodes
  // exist and therefore needs the tree built anew.
  connect(acFilter, &QAction::toggled, this, [this] { DoFilter(); });
  connect(acCompact, &QAction::toggled, this, [this] { FillProofing(); });
  connect(acSpecialFill, &QAction::toggled, this, [this] { UpdatePreview(); });
  connect(seFontSize, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  connect(vstProofing, &QTreeView::doubleClicked, this, [this] { DoSetBreakPointAt(SelectedNode()); });
  connect(vstProofing->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& aCurrent) { FocusChanged(aCurrent); });
  connect(vstProofing->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
}

void TOpenTypeDesignerProofingForm::ReadSettings() {
  const TAppSettings& settings = AppSettings();
  // The signals are blocked because toggled and valueChanged would start filtering, rebuilding and
  // drawing while the form is still under construction.
  const QSignalBlocker blockFilter(acFilter), blockCompact(acCompact), blockFill(acSpecialFill), blockSize(seFontSize);
  acFilter->setChecked(settings.OpenTypeProofingFilter);
  acCompact->setChecked(settings.OpenTypeProofingCompact);
  acSpecialFill->setChecked(settings.OpenTypeProofingSpecialFill);
  seFontSize->setValue(settings.OpenTypeProofingFontSize);
}

void TOpenTypeDesignerProofingForm::PlacePreviewPanel() {
  // At most half the window, just below the splitter.
  const int height = std::clamp(AppSettings().OpenTypeProofingPreviewHeight, 0, std::max(0, this->height() / 2));
  // The panel's height is taken from the tree's share. In a window 600 high a stored height of 400
  // is cut to 300; if the two panels share 540, the tree gets 240 and the preview 300.
  const QList<int> sizes = splitter->sizes();
  const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : splitter->height();
  splitter->setSizes({std::max(1, total - height), height});
}

// Also runs for a window that was created but never shown; the switches and the font size are
// valid then, as ReadSettings filled them.
void TOpenTypeDesignerProofingForm::WriteSettings() {
  TAppSettings& settings = AppSettings();
  settings.OpenTypeProofingFilter = acFilter->isChecked();
  settings.OpenTypeProofingCompact = acCompact->isChecked();
  settings.OpenTypeProofingSpecialFill = acSpecialFill->isChecked();
  settings.OpenTypeProofingFontSize = seFontSize->value();
  // The panel's height means something only once the window was laid out.
  if (fShownOnce) settings.OpenTypeProofingPreviewHeight = pnlPreview->height();
}

// Needs the controls to exist. It runs once in the constructor and again on a change of density,
// so everything here must be repeatable.
void TOpenTypeDesignerProofingForm::ScaleForPPI() {
  fPPI = FormPPI(this);
  fDragDist = ScaleByPPI(3, fPPI);
  seFontSize->setFixedWidth(ScaleByPPI(64, fPPI));
  const int scale = ScaleByPPI(100, fPPI);
  AssignFormImageLists(this, dm().GetScaledIcons(scale, true), dm().GetScaledIcons(scale, false));
}

bool TOpenTypeDesignerProofingForm::event(QEvent* aEvent) {
  // The base class handles the event first, so the density compared below is read after its
  // handling.
  const bool result = TBVBaseForm::event(aEvent);
  // Moved to a monitor of another density.
  if (aEvent->type() == QEvent::ScreenChangeInternal && FormPPI(this) != fPPI) {
    ScaleForPPI();
    UpdatePreview();
  }
  return result;
}

void TOpenTypeDesignerProofingForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  // Laid out now: the panel's height can be placed.
  if (!fShownOnce) PlacePreviewPanel();
  fShownOnce = true;
  // Runs on each showing, because a run handed over while the window was hidden has emptied the
  // tree.
  FillProofing();
}

// Installed on the application, it sees the events of all its objects, so each branch must check
// that the event belongs to this window before taking it.
bool TOpenTypeDesignerProofingForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(aEvent);
    auto* widget = qobject_cast<QWidget*>(aWatched);
    if (widget && widget->window() == this && (wheel->modifiers() & Qt::ControlModifier)) {
      // Swallowed at the first widget: no parent sees it again.
      seFontSize->setValue(seFontSize->value() + (wheel->angleDelta().y() > 0 ? 1 : -1));
      return true;
    }
  }
  // Taken before the tree sees the key, so the view's own handling of the space bar does not
  // change the selection.
  if (aWatched == vstProofing && aEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Space) {
    DoSetBreakPointAt(SelectedNode());
    return true;
  }
  return TBVBaseForm::eventFilter(aWatched, aEvent);
}

// Returning an empty variant leaves that role to the view's default.
QVariant TOpenTypeDesignerProofingForm::TraceData(void* aData, int aRole) const {
  const auto* node = static_cast<const TOTLFDebugBase*>(aData);
  if (!node) return {};
  switch (aRole) {
    case Qt::DisplayRole:
      return node->DisplayName();
    case Qt::DecorationRole: {
      const QIcon icon = OpenTypeNodeIcon(node->GetIcon());
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::BackgroundRole:
      switch (node->BreakPointState()) {
        // Rows up to and including the break point get the same colour, so the coloured part of
        // the tree shows how far shaping went.
        case TBreakPointState::bpsProcessed:
        case TBreakPointState::bpsAtBreakPoint:
          return kProcessedColor;
        case TBreakPointState::bpsIgnored:
          return palette().color(QPalette::Base);
        case TBreakPointState::bpsNone:
          return {};
      }
      return {};
    default:
      return {};
  }
}

// ---- the runs

void TOpenTypeDesignerProofingForm::UpdateGlyphRunComplete(TGlyphRun* aGlyphRunComplete) {
  // Stored before FillProofing, which reads the tree's trace from this field. Null is allowed and
  // gives an empty tree.
  fGlyphRunComplete = aGlyphRunComplete;
  // The break-point run is shaped anew right after: its glyphs go.
  fFilterList = TGlyphPositioningList();
  FillProofing();
}

void TOpenTypeDesignerProofingForm::UpdateGlyphRunBreakPoint(TGlyphRun* aGlyphRunBreakpoint) {
  // The tree is not rebuilt here, since it shows the complete run; only the filter and the picture
  // depend on this one.
  fGlyphRunBreakpoint = aGlyphRunBreakpoint;
  fFilterList = TGlyphPositioningList();
  // The tree shows all again, as the emptied filter says, and the preview
  // is drawn.
  DoFilter();
}

void TOpenTypeDesignerProofingForm::FillProofing() {
  if (!isVisible()) {
    // The run's trace is about to be shaped anew: hold none of its nodes.
    fModel->Clear();
    // The steps that need a node are switched off now that the tree is empty.
    UpdateActions();
    return;
  }
  fModel->BeginRebuild();
  if (fGlyphRunComplete) {
    TOTLFDebugRoot& root = fGlyphRunComplete->DebugRoot();
    // Done before any node is added, because the model takes raw pointers into this trace.
    root.RemoveUnused();
    const bool compact = CompactOn();
    // Walks the trace depth first; a std::function lets the lambda call itself. A skipped node
    // passes its own parent on: for a lookup with a single subtable, the subtable gets no row and
    // its actions become direct children of the lookup's row.
    std::function<void(const TOTLFDebugActions&, TProofingTreeNode*)> add = [&](const TOTLFDebugActions& aParent,
                                                                                TProofingTreeNode* aUnder) {
      for (TOTLFDebugBase* child : aParent.Actions()) {
        TProofingTreeNode* under = aUnder;
        if (!Skipped(child, compact)) under = fModel->Add(aUnder, child);
        if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(child)) add(*actions, under);
      }
    };
    add(root, nullptr);
  }
  fModel->EndRebuild();
  vstProofing->expandAll();
  // Comes after the expanding, applies the filter to the new rows, and also refreshes the actions
  // and the preview, so callers need not.
  DoFilter();
}

// Lays out the break-point run and paints it into fPreviewImage; paintEvent merely copies that
// image. The layout it leaves in the run is also what GlyphAt and the band picking search.
void TOpenTypeDesignerProofingForm::UpdatePreview() {
  // Hidden or half-built windows draw nothing; showEvent leads here again through FillProofing and
  // DoFilter.
  if (fCreating || !isVisible() || QCoreApplication::closingDown()) return;
  // The splitter can collapse the panel to nothing, and an image without pixels could not be
  // painted on.
  if (pnlPreview->height() <= 0 || imPreview->width() <= 0 || imPreview->height() <= 0) return;
  // Drawn in device pixels, as sharp as the screen shows it.
  const qreal ratio = imPreview->devicePixelRatioF();
  // Fonts are scaled by the device density: 96 at a ratio of 1.5 gives 144, and a widget of 300 by
  // 200 gets an image of 450 by 300.
  const int ppi = int(std::lround(fPPI * ratio));
  fPreviewImage = QImage((QSizeF(imPreview->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  fPreviewImage.fill(QColor(192, 192, 192));
  QString output;
  if (fGlyphRunBreakpoint) {
    TFontContainer& font = fFontManager.FontContainer();
    TOutlineDrawOptions options;
    fFontManager.InitOutlineDrawOptions(options, ppi, false);
    options.FillOutline = true;
    options.FillBackground = true;
    // The window colour: what views are filled with.
    options.BackgroundColor = palette().color(QPalette::Base).rgba();
    TGlyphRunColors colors;
    InitColorDefaults(colors);
    colors.KeepFillColor = false;
    colors.UseMarkColors = SpecialFillOn();
    colors.MarkColor = kSpecialMarkColor;
    colors.BaseColor = kSpecialBaseColor;
    // Special fill outlines the shapes in black, so that overlapping half-transparent marks and
    // bases can still be told apart.
    if (SpecialFillOn()) {
      options.DrawLine = true;
      options.LineColor = claOpaqueBlack;
      options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    } else {
      options.DrawLine = false;
    }
    const int inset = ScaleByPPI(10, ppi);
    // Inset at the left, top and right; the bottom runs to the image's edge.
    const TRect rect{inset, inset, fPreviewImage.width() - inset, fPreviewImage.height()};
    // Keeps the division below from failing on a font whose units per em are 0.
    const int upm = std::max(1, int(font.GlobalMetrics().fUnitsPerEm));
    // Points to device pixels per font unit. Size 24 with 1000 units per em at 96 ppi gives 24 *
    // 96 / 72000 = 0.032, so an em is 32 pixels; at 144 ppi it is 0.048, or 48 pixels.
    const double scale = std::nearbyint(double(seFontSize->value())) * 96 / (upm * 72.0) * ppi / 96;
    // The layer given to the constructor comes first, then the font's current one. With neither,
    // nothing is laid out or drawn, but the output text is still filled in.
    TBaseLayer* layer = fBaseLayerInstance ? fBaseLayerInstance->Layer() : nullptr;
    if (!layer) layer = font.LayerInstance().Layer();
    if (layer) {
      // Owned by this block, so the metrics stay alive through both the layout and the drawing.
      std::unique_ptr<TMetricsInstance> metrics = font.FontMasters().MetricsNeeded(*layer);
      fGlyphRunBreakpoint->CalcPositions(rect, scale, TPointF{float(inset), float(inset)}, false, true,
                                         TWritingMode::wmHorizontalTB, metrics->Metrics(), true, false,
                                         options.GlyphDrawMode);
      DrawGlyphRunOnBitmap(fPreviewImage, *fGlyphRunBreakpoint, &fFilterList, scale, options, colors);
    }
    output = GlyphRunOutputText(*fGlyphRunBreakpoint);
  }
  // Set after the drawing: until now a painter on the image works in raw pixels, matching the
  // device coordinates of the layout. From here on the image counts as being of widget size.
  fPreviewImage.setDevicePixelRatio(ratio);
  edPreviewOutput->setText(output);
  imPreview->update();
}

// ---- break points and steps

TOTLFDebugBase* TOpenTypeDesignerProofingForm::NodeAt(const QModelIndex& aIndex) const {
  return TraceNodeOf(fModel->NodeOf(aIndex));
}

std::vector<TOTLFDebugBase*> TOpenTypeDesignerProofingForm::VisibleNodes() const {
  std::vector<TOTLFDebugBase*> nodes;
  for (const TProofingTreeNode* node : fModel->AllNodes())
    if (TReferenceTreeModel::IsVisible(node)) nodes.push_back(TraceNodeOf(node));
  return nodes;
}

TOTLFDebugBase* TOpenTypeDesignerProofingForm::SelectedNode() const {
  // The selection model lists rows in no promised order, hence the search through the model's
  // nodes below.
  const QModelIndexList rows = vstProofing->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  // The first in the tree's order.
  const std::vector<TProofingTreeNode*> all = fModel->AllNodes();
  for (const TProofingTreeNode* node : all)
    for (const QModelIndex& row : rows)
      if (fModel->NodeOf(row) == node) return TraceNodeOf(node);
  return nullptr;
}

// All break point requests end here; null asks for the complete shaping. The callback may hand
// back new runs before it returns, which rebuilds the tree, so neither aNode nor a node list taken
// earlier may be used after it.
void TOpenTypeDesignerProofingForm::DoSetBreakPointAt(TOTLFDebugBase* aNode) {
  // Emptied before the callback, since shaping anew invalidates the glyphs it refers to.
  fFilterList = TGlyphPositioningList();
  if (!fDebugDataOnSetBreakPoint) return;
  fDebugDataOnSetBreakPoint(this, aNode);
  // The list is fetched after the callback, so it holds the nodes of the present tree. All rows
  // show again, as the filter is now empty.
  for (TProofingTreeNode* node : fModel->AllNodes()) fModel->SetHidden(*vstProofing, node, false);
  // The row colours follow the break point states, which the model does not announce as changed.
  vstProofing->viewport()->update();
  UpdateActions();
}

void TOpenTypeDesignerProofingForm::TreeNext(TDebugNodeTest aClass) { Step(aClass, true); }

void TOpenTypeDesignerProofingForm::TreePrevious(TDebugNodeTest aClass) { Step(aClass, false); }

// Looks for the node at the break point, then walks the flat list away from it to the first
// visible node of the wanted class.
void TOpenTypeDesignerProofingForm::Step(TDebugNodeTest aClass, bool aForward) {
  const std::vector<TProofingTreeNode*> all = fModel->AllNodes();
  const int count = int(all.size());
  int start = -1;
  for (int i = 0; i < count; ++i)
    if (const TOTLFDebugBase* trace = TraceNodeOf(all[size_t(i)]);
        trace && trace->BreakPointState() == TBreakPointState::bpsAtBreakPoint) {
      start = i;
      break;
    }
  // Without a break point the walk starts at the first or the last node,
  // which is never chosen itself.
  if (start < 0) start = aForward ? 0 : count - 1;
  // The start itself is never tried: with five nodes and the break point at 2, forward tries 3 and
  // 4, backward 1 and 0. In an empty tree the index begins at 1 or -2, so the loop does not run.
  for (int i = start + (aForward ? 1 : -1); i >= 0 && i < count; i += aForward ? 1 : -1) {
    TProofingTreeNode* node = all[size_t(i)];
    TOTLFDebugBase* trace = TraceNodeOf(node);
    if (!TReferenceTreeModel::IsVisible(node) || !aClass(trace)) continue;
    // The row is made current before the request, because the request may rebuild the tree and
    // leave node dangling. The return after it keeps the loop from touching the old list.
    vstProofing->setCurrentIndex(fModel->IndexOf(node));
    DoSetBreakPointAt(trace);
    return;
  }
  // Stepping past the last match means running to the end; stepping back before the first leaves
  // the break point where it is.
  if (aForward) DoSetBreakPointAt(nullptr);
}

void TOpenTypeDesignerProofingForm::FocusChanged(const QModelIndex& aCurrent) {
  TOTLFDebugBase* node = NodeAt(aCurrent);
  // Clearing the tree also changes the current row; without a node nothing is reported.
  if (node && fDebugDataOnSelectItem) fDebugDataOnSelectItem(this, node, aCurrent.column());
}

void TOpenTypeDesignerProofingForm::UpdateActions() {
  // The forward steps and "Selected" always ask for something (at the
  // least the complete shaping); the others need a node.
  const bool any = !fModel->IsEmpty();
  acRestart->setEnabled(any);
  acPreviousLookup->setEnabled(any);
  acPreviousMatch->setEnabled(any);
}

bool TOpenTypeDesignerProofingForm::FilterOn() const { return acFilter->isChecked(); }
bool TOpenTypeDesignerProofingForm::CompactOn() const { return acCompact->isChecked(); }
bool TOpenTypeDesignerProofingForm::SpecialFillOn() const { return acSpecialFill->isChecked(); }

// ---- the filter

void TOpenTypeDesignerProofingForm::DoFilter() {
  // Hiding and showing many rows one by one would repaint again and again; painting resumes once
  // all rows are settled.
  vstProofing->setUpdatesEnabled(false);
  const std::vector<TProofingTreeNode*> all = fModel->AllNodes();
  // An empty pick shows the whole tree even with the filter on, otherwise nothing would be left to
  // see.
  if (fFilterList.Count() > 0 && FilterOn()) {
    // All rows are hidden first, then those involving at least one picked glyph are brought back.
    // Parents were hidden as well, and a row under a hidden parent does not show, hence
    // MakeFullyVisible in place of SetHidden.
    for (TProofingTreeNode* node : all) fModel->SetHidden(*vstProofing, node, true);
    for (int32_t g = 0; g < fFilterList.Count(); ++g) {
      const TOTLFDebugActionList& actions = fFilterList.Items(g)->Actions();
      for (TProofingTreeNode* node : all)
        if (actions.Involve(TraceNodeOf(node))) fModel->MakeFullyVisible(*vstProofing, node);
    }
  } else {
    for (TProofingTreeNode* node : all) fModel->SetHidden(*vstProofing, node, false);
  }
  vstProofing->setUpdatesEnabled(true);
  UpdateActions();
  // The preview is drawn with the filter list, so it has to follow each change of it.
  UpdatePreview();
}

TGlyphPositioning* TOpenTypeDesignerProofingForm::GlyphAt(const QPoint& aPos) const {
  if (!fGlyphRunBreakpoint) return nullptr;
  // The mouse reports widget units while the run is laid out in device pixels: at a ratio of 1.5,
  // (100, 40) is looked up at (150, 60).
  const qreal ratio = imPreview->devicePixelRatioF();
  return fGlyphRunBreakpoint->GlyphAtPos(aPos.x() * ratio, aPos.y() * ratio, false);
}

void TOpenTypeDesignerProofingForm::PreviewMouseDown(Qt::MouseButton aButton, const QPoint& aPos) {
  // Picking serves the filter alone, so a press does nothing while the filter is off.
  if (aButton != Qt::LeftButton || !FilterOn()) return;
  fPickStarted = true;
  fPreviewRectStarted = false;
  fFilterPosStart = aPos;
  fFilterPosEnd = aPos;
  fPreviewRectStart = aPos;
}

void TOpenTypeDesignerProofingForm::PreviewMouseMove(Qt::MouseButtons aButtons, const QPoint& aPos) {
  auto* preview = static_cast<TPreview*>(imPreview);
  if (fPickStarted && (aButtons & Qt::LeftButton)) {
    // A press becomes a band once it moves more than fDragDist along either axis: with 3, a move
    // of 3 is still a click and 4 starts the band. It then stays a band even if the pointer
    // returns.
    if (!fPreviewRectStarted &&
        (std::abs(aPos.x() - fFilterPosStart.x()) > fDragDist || std::abs(aPos.y() - fFilterPosStart.y()) > fDragDist))
      fPreviewRectStarted = true;
    fFilterPosEnd = aPos;
    if (fPreviewRectStarted) {
      preview->Band = QRect(fFilterPosStart, fFilterPosEnd).normalized();
      preview->update();
    }
    return;
  }
  // The pick is still open but the left button is no longer reported; hints wait until
  // PreviewMouseUp has closed it.
  if (fPickStarted) return;
  TGlyphPositioning* glyph = GlyphAt(aPos);
  const QString hint = glyph ? glyph->GlyphName() : QString();
  // Changed only when the name differs, so moving within one glyph does not make the tip flicker.
  if (hint != preview->toolTip()) {
    QToolTip::hideText();
    preview->setToolTip(hint);
  }
  // The hand appears only over glyphs that some action touched, as the others have no rows to
  // filter for.
  preview->setCursor(glyph && glyph->LastAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TOpenTypeDesignerProofingForm::PreviewMouseUp(Qt::MouseButtons aButtons, Qt::KeyboardModifiers aModifiers,
                                                   const QPoint& aPos) {
  // Ignores releases without a pick begun here, and those of another button while the left one is
  // still down.
  if (!fPickStarted || (aButtons & Qt::LeftButton)) return;
  auto* preview = static_cast<TPreview*>(imPreview);
  fFilterPosEnd = aPos;
  TGlyphPositioningList taken;
  if (fGlyphRunBreakpoint) {
    if (fPreviewRectStarted) {
      // The run is laid out in device pixels.
      const qreal ratio = imPreview->devicePixelRatioF();
      // QRect counts both corners as inside. A drag from (10, 20) to (50, 60) at a ratio of 2
      // searches from (20, 40) to (100, 120).
      const QRect band = QRect(fFilterPosStart, fFilterPosEnd).normalized();
      auto device = [ratio](int aValue) { return int(std::lround(aValue * ratio)); };
      fGlyphRunBreakpoint->AddGlyphsInRect(
          TRect{device(band.left()), device(band.top()), device(band.right()), device(band.bottom())}, taken);
    } else if (TGlyphPositioning* glyph = GlyphAt(aPos)) {
      taken.Add(glyph);
    }
  }
  // Shift adds to the earlier pick, otherwise the new one replaces it. A plain click on empty
  // space thus empties the list and brings the whole tree back.
  if (!(aModifiers & Qt::ShiftModifier)) fFilterList = TGlyphPositioningList();
  fFilterList.Merge(taken);
  // The pick is closed and the band removed before DoFilter, whose redraw would otherwise still
  // paint the frame.
  fPickStarted = false;
  fPreviewRectStarted = false;
  preview->Band = QRect();
  DoFilter();
}

}  // namespace qm
