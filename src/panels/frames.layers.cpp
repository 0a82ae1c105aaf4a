/*
 * Runs a panel that lists a glyph's layers as a tree and keeps its selection in step with the
 * glyph editor. SetData takes the current glyph and font, derives a focus from the editor and
 * rebuilds the tree; the focus lives in the panel model, and ApplyFocusToTree turns it into
 * selected rows. A pick by the user goes the other way, through TreeSelectionChanged and
 * PushFocusToEditor. The flags fDerivingSelection, fSyncingFromPanel and fProgrammaticExpand keep
 * the two directions from answering each other. Rows point straight at model nodes, so a node
 * pointer must not be used after a rebuild, which fRebuilds counts.
 */
#include "panels/frames.layers.h"

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QToolButton>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/referenceartwork.h"
#include "fontdata/utils.colors.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/drawitdirect.h"
#include "outline/outlineelements.h"
#include "geometry/outlinecontours.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/colordialog.h"
#include "panels/palettepicker.h"
#include "platform/localization.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// PaintCell trims one pixel from this and the thumbnail drawers take off two more, so 23 gives a
// 22-pixel cell and a 20-pixel picture.
constexpr int kRowHeight = 23;
// In order: name with thumbnail, status text or palette swatch, eye, lock, layer colour. The item
// model's column count and the switches in MouseToggle and PaintCell rely on these same five
// positions.
constexpr int kLayerColumnWidths[5] = {327, 64, 20, 20, 20};

// Resets a guard on every way out.
class TGuard {
 public:
  // The old value is kept so that guards can nest: RebuildLayerTree holds both flags while it
  // calls ApplyFocusToTree, which guards them again. The inner guard then puts back true, not
  // false, and the outer one stays in force.
  explicit TGuard(bool& aFlag) : fFlag(aFlag), fOld(aFlag) { fFlag = true; }
  ~TGuard() { fFlag = fOld; }
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;

 private:
  bool& fFlag;
  bool fOld;
};

QColor OpaqueQColor(TAlphaColor aColor) { return QColor::fromRgb(Opaque(aColor)); }

void DrawSwatch(QPainter& aPainter, const QRect& aCell, TAlphaColor aColor) {
  // The circle is half as high as the cell, so 11 pixels in a 22-pixel cell. QRect::center() gives
  // whole pixels, hence the added half: a 19-pixel wide cell starting at 0 has centre 9, and 9.5
  // is its true middle. The circle then sits one pixel lower.
  const double d = aCell.height() / 2.0;
  const QRectF circle(aCell.center().x() + 0.5 - d / 2, aCell.center().y() + 0.5 - d / 2 + 1, d, d);
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing);
  aPainter.setPen(QPen(Qt::black, 1));
  aPainter.setBrush(OpaqueQColor(aColor));
  aPainter.drawEllipse(circle);
  aPainter.restore();
}

// The program's icons from the shared 16-pixel list: centred in the cell, or
// at its left for the warning sign, whose width is answered.
QRect IconBox(const QRect& aCell, bool aCentred) {
  // The vertical place is centred in both cases: a 16-pixel icon in a 22-pixel cell starts 3
  // pixels down.
  const int size = dm().ilIcons16.Size();
  const int left = aCentred ? aCell.left() + (aCell.width() - size) / 2 : aCell.left();
  return {left, aCell.top() + (aCell.height() - size) / 2, size, size};
}

void DrawListIcon(QPainter& aPainter, const QRect& aBox, int aIndex, QIcon::Mode aMode = QIcon::Normal) {
  dm().ilIcons16.Icon(aIndex).paint(&aPainter, aBox, Qt::AlignCenter, aMode);
}

// The eye, shut and greyed when the row is hidden.
void DrawEye(QPainter& aPainter, const QRect& aCell, bool aVisible) {
  DrawListIcon(aPainter, IconBox(aCell, true), aVisible ? iiEye : iiEyeClosed,
               aVisible ? QIcon::Normal : QIcon::Disabled);
}

void DrawLock(QPainter& aPainter, const QRect& aCell) { DrawListIcon(aPainter, IconBox(aCell, true), iiLock); }

// The answered width tells PaintCell how far to push the status text to the right.
int DrawWarning(QPainter& aPainter, const QRect& aCell) {
  const QRect box = IconBox(aCell, false);
  DrawListIcon(aPainter, box, iiValidationWarning);
  return box.width();
}

// Hands the painting of a cell to the frame without calling the base class, so Qt draws no text,
// selection or focus mark of its own here. The delegate is a child of the view, which is a child
// of the frame, so the reference stays good while the view lives.
class TLayersDelegate : public QStyledItemDelegate {
 public:
  TLayersDelegate(TFrameLayers& aFrame, QObject* aParent) : QStyledItemDelegate(aParent), fFrame(aFrame) {}
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    fFrame.PaintCell(*aPainter, aOption, aIndex);
  }
  // The fixed height is what makes setUniformRowHeights valid for this view: rows must not differ,
  // whatever their text or font.
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), kRowHeight};
  }

 private:
  TFrameLayers& fFrame;
};

}  // namespace

// ---- the item model

TLayersItemModel::TLayersItemModel(TLayersPanelModel& aModel, QObject* aParent)
    : QAbstractItemModel(aParent), fModel(aModel) {}

// The index carries a raw node pointer. It is good until the next BuildTree, so indexes and nodes
// must not be kept across a rebuild.
TLayerNode* TLayersItemModel::NodeOf(const QModelIndex& aIndex) const {
  return aIndex.isValid() ? static_cast<TLayerNode*>(aIndex.internalPointer()) : nullptr;
}

// An invalid parent stands for the hidden root and gives the top-level rows. By Qt's convention
// children hang on column 0, so a parent index in another column answers null, which callers read
// as no rows.
const TLayerNodeList* TLayersItemModel::ChildrenOf(const QModelIndex& aParent) const {
  if (!aParent.isValid()) return &fModel.RootChildren();
  if (aParent.column() != 0) return nullptr;
  TLayerNode* node = NodeOf(aParent);
  return node ? &node->Children() : nullptr;
}

// Builds an index from a node alone. A null node, or one that reports no row, gives an invalid
// index; parent() relies on the null case for top-level rows.
QModelIndex TLayersItemModel::IndexOf(const TLayerNode* aNode, int aColumn) const {
  if (aNode == nullptr) return {};
  const int row = aNode->RowIn(fModel.RootChildren());
  if (row < 0) return {};
  return createIndex(row, aColumn, const_cast<TLayerNode*>(aNode));
}

// Out-of-range rows and columns give an invalid index, as Qt expects, so the list is not read past
// its end.
QModelIndex TLayersItemModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  const TLayerNodeList* list = ChildrenOf(aParent);
  if (list == nullptr || aRow < 0 || aRow >= list->Count() || aColumn < 0 || aColumn >= 5) return {};
  return createIndex(aRow, aColumn, list->Items(aRow));
}

// The parent index is made in column 0, the one column that ChildrenOf accepts as a parent.
QModelIndex TLayersItemModel::parent(const QModelIndex& aChild) const {
  const TLayerNode* node = NodeOf(aChild);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TLayersItemModel::rowCount(const QModelIndex& aParent) const {
  const TLayerNodeList* list = ChildrenOf(aParent);
  return list ? list->Count() : 0;
}

int TLayersItemModel::columnCount(const QModelIndex&) const { return 5; }

// PaintCell reads the nodes directly and does not go through here. The display text serves Qt's
// own uses, such as the width in sizeHint and keyboard search; the flat index is answered for
// whichever column is asked.
QVariant TLayersItemModel::data(const QModelIndex& aIndex, int aRole) const {
  const TLayerNode* node = NodeOf(aIndex);
  if (node == nullptr) return {};
  if (aRole == Qt::UserRole) return fModel.FlatIndexOf(node);
  if (aRole == Qt::DisplayRole && aIndex.column() == 0) return NameText ? NameText(*node) : node->DisplayName();
  return {};
}

// ---- the view

TLayersTreeView::TLayersTreeView(TFrameLayers& aFrame, QWidget* aParent) : QTreeView(aParent), fFrame(aFrame) {}

// A left press right of the name column is first offered to MouseToggle. When it is taken,
// QTreeView does not see the press, so clicking an eye or a lock leaves the selection as it was. A
// press that is not taken selects the row as usual.
void TLayersTreeView::mousePressEvent(QMouseEvent* aEvent) {
  const QModelIndex hit = indexAt(aEvent->position().toPoint());
  if (aEvent->button() == Qt::LeftButton && hit.isValid() && hit.column() >= 1 && fFrame.MouseToggle(hit)) {
    aEvent->accept();
    viewport()->update(visualRect(hit));
    return;
  }
  QTreeView::mousePressEvent(aEvent);
}

// ---- the frame

TFrameLayers::TFrameLayers(QWidget* aOwner) : TBVBaseFrame(aOwner), fModel(std::make_unique<TLayersPanelModel>()) {
  setObjectName(QStringLiteral("FrameLayers"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tbMasters = new QToolBar(this);
  tbMasters->setObjectName(QStringLiteral("tbMasters"));
  layout->addWidget(tbMasters);
  vstMasters = new TLayersTreeView(*this, this);
  vstMasters->setObjectName(QStringLiteral("vstMasters"));
  fItemModel = new TLayersItemModel(*fModel, this);
  // The model asks the frame for names so that the display text and the painted text come from the
  // same function.
  fItemModel->NameText = [this](const TLayerNode& aNode) { return NameText(aNode); };
  // The model must be set before the connections below, because setModel gives the view a new
  // selection model and connections to an earlier one would not follow.
  vstMasters->setModel(fItemModel);
  vstMasters->setItemDelegate(new TLayersDelegate(*this, vstMasters));
  vstMasters->setHeaderHidden(true);
  vstMasters->setUniformRowHeights(true);
  // Whole rows are selected, which ApplyFocusToTree matches by selecting columns 0 to 4, and which
  // selectedRows(0) needs to count a row.
  vstMasters->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstMasters->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vstMasters->setRootIsDecorated(true);
  vstMasters->setItemsExpandable(true);
  vstMasters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vstMasters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vstMasters->header()->setStretchLastSection(false);
  // Allows the 20-pixel columns to stay that narrow even where the style's own minimum section is
  // wider.
  vstMasters->header()->setMinimumSectionSize(1);
  for (int i = 0; i < 5; ++i) {
    vstMasters->header()->setSectionResizeMode(i, QHeaderView::Fixed);
    vstMasters->setColumnWidth(i, kLayerColumnWidths[i]);
  }
  layout->addWidget(vstMasters);
  connect(vstMasters->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFrameLayers::TreeSelectionChanged);
  connect(vstMasters->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateLayerActions(); });
  // These signals also come when code opens or closes rows; StoreExpansion tells the two apart by
  // fProgrammaticExpand.
  connect(vstMasters, &QTreeView::expanded, this, [this](const QModelIndex& aIndex) { StoreExpansion(aIndex, true); });
  connect(vstMasters, &QTreeView::collapsed, this,
          [this](const QModelIndex& aIndex) { StoreExpansion(aIndex, false); });
  // The order matters from here on: the actions are built on the commands, the toolbar and context
  // menu on both, and UpdateLayerActions needs miAddLayer, which BuildToolbar creates.
  fCommands = std::make_unique<TLayersPanelCommands>(*this);
  fActions = new TLayersPanelActions(this, *fCommands);
  BuildToolbar();
  BuildContextMenu();
  UpdateLayerActions();
}

// Gives the actions their icons and lays out the buttons. Icons go on first, so the buttons made
// from the actions show them from the start.
void TFrameLayers::BuildToolbar() {
  TLayersPanelActions& a = *fActions;
  // The toolbar's pictures from the shared 24-pixel list, by image name.
  const std::vector<std::pair<const char*, int>> images = {
      {"Plus", iiAdd},          {"Minus", iiRemove},    {"Share", iiShowLayers},
      {"Warn", iiValidationWarning}, {"Wizard", iiFixIssue}, {"Refresh", iiRefresh},
      {"Arrow-Up-Blue", iiMoveUp}, {"Arrow-Down-Blue", iiMoveDown}};
  // A name that is not in the table gets an empty icon, so the action falls back to its text. The
  // lambda refers to the local table and is used only inside this function.
  auto iconOf = [&images](const QString& aName) {
    for (const auto& [name, index] : images)
      if (aName == QLatin1String(name)) return dm().ilIcons24.Icon(index);
    return QIcon();
  };
  // The actions carry their picture as an "imageName" property; those without one keep whatever
  // icon they have.
  for (QAction* action : a.Actions()) {
    const QString image = action->property("imageName").toString();
    if (!image.isEmpty()) action->setIcon(iconOf(image));
  }
  tbMasters->setIconSize(QSize(24, 24));
  auto* add = new QMenu(QStringLiteral("Add"), this);
  add->setObjectName(QStringLiteral("miToolbarAdd"));
  miAddLayer = add->addMenu(QStringLiteral("Add Layer"));
  miAddLayer->setObjectName(QStringLiteral("miAddLayer"));
  miAddLayer->menuAction()->setToolTip(QStringLiteral("Add outline layer"));
  // The list of masters to offer changes with the glyph, so the submenu is filled as it opens and
  // not here.
  connect(miAddLayer, &QMenu::aboutToShow, this, [this] { FillAddLayerMenu(); });
  add->addSeparator();
  add->addAction(a.acAddRefArtworkFromFile);
  add->addAction(a.acAddRefArtworkFromClipboard);
  add->addAction(a.acAddHelperLayer);
  add->addSeparator();
  add->addAction(a.acAddColorMember);
  QAction* addItem = add->menuAction();
  addItem->setToolTip(QStringLiteral("Add item"));
  addItem->setStatusTip(QStringLiteral("Add item"));
  addItem->setProperty("imageName", QStringLiteral("Plus"));
  addItem->setIcon(iconOf(QStringLiteral("Plus")));
  tbMasters->addAction(addItem);
  // The Add entry has nothing to run by itself, so a click anywhere on the button opens its menu.
  // The button exists once the action has been added to the toolbar, which is why this comes after
  // addAction.
  if (auto* button = qobject_cast<QToolButton*>(tbMasters->widgetForAction(addItem)))
    button->setPopupMode(QToolButton::InstantPopup);
  tbMasters->addAction(a.acLayerDeleteLayer);
  tbMasters->addSeparator();
  tbMasters->addAction(a.acLayerEditAcrossLayers);
  // Split buttons: the action itself, with the related ones in the drop-down.
  auto split = [this](QAction* aMain, const QString& aName, std::initializer_list<QAction*> aItems) {
    // The menu belongs to the frame, since QToolButton::setMenu does not take ownership.
    auto* menu = new QMenu(this);
    for (QAction* item : aItems) menu->addAction(item);
    tbMasters->addAction(aMain);
    // Looks up the button that addAction has just made for the main action. Clicking it runs that
    // action, while its arrow opens the related ones.
    auto* button = qobject_cast<QToolButton*>(tbMasters->widgetForAction(aMain));
    if (button != nullptr) {
      button->setObjectName(aName);
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  };
  split(a.acLayerShowCompatibility, QStringLiteral("miLayerShowCompatibility"),
        {a.acLayerCompOffset, a.acLayerCompShowAllMasters, a.acLayerCompShowIncompatible,
         a.acLayerCompShowAllConnections});
  // The main action is repeated in its own drop-down, next to the kink fix, so the menu shows both
  // choices.
  split(a.acLayerMakeCompatible, QStringLiteral("miLayerMakeCompatible"), {a.acLayerMakeCompatible, a.acLayerFixKinks});
  miLayerMakeCompatible = a.acLayerMakeCompatible;
  tbMasters->addAction(a.acOrderBringForward);
  tbMasters->addAction(a.acOrderSendBackward);
  tbMasters->addAction(a.acLayerInterpolate);
}

// Rebuilds the submenu from scratch. The command state is refreshed first, because the list of
// masters is worked out from it.
void TFrameLayers::FillAddLayerMenu() {
  miAddLayer->clear();
  UpdateCommandState();
  for (TFontMaster* master : fCommands->AddLayerMasters()) {
    QAction* item = miAddLayer->addAction(TLayersPanelCommands::AddLayerCaption(*master));
    // The entry keeps a bare master pointer, which may be out of date by the time it is chosen. It
    // is therefore only compared with the masters of a fresh list, and used once it has been found
    // there.
    connect(item, &QAction::triggered, this, [this, master] {
      UpdateCommandState();
      // The list may have changed while the menu was open.
      const std::vector<TFontMaster*> masters = fCommands->AddLayerMasters();
      if (std::find(masters.begin(), masters.end(), master) != masters.end()) fCommands->AddLayer(master);
    });
  }
}

// Creates the menu entries once, matching command items to functions by name. Later openings
// change their text, visibility and enabled state through PrepareContextMenu, so entries are not
// made again.
void TFrameLayers::BuildContextMenu() {
  pmContextMenu = new QMenu(this);
  pmContextMenu->setObjectName(QStringLiteral("pmContextMenu"));
  vstMasters->setContextMenuPolicy(Qt::CustomContextMenu);
  UpdateCommandState();
  TLayersPanelActions& a = *fActions;
  TLayersPanelCommands& c = *fCommands;
  // The references a and c name objects that the frame holds, not locals, so the copies of these
  // functions kept by the connections still work after this call returns. Most entries go through
  // an action; the smart layer and SVG ones call the commands directly.
  const std::vector<std::pair<const char*, std::function<void()>>> runs = {
      {"miCtxCopyToBackground", [&a] { a.acCopyToBackground->trigger(); }},
      {"miCtxSwapWithBackground", [&a] { a.acSwapWithBackground->trigger(); }},
      {"miCtxClearBackground", [&a] { a.acClearBackground->trigger(); }},
      {"miCtxAddHelperLayer", [&a] { a.acAddHelperLayer->trigger(); }},
      {"miCtxAddColorMember", [&a] { a.acAddColorMember->trigger(); }},
      {"miCtxAddSmartAxis", [&c] { c.AddSmartAxis(); }},
      {"miCtxAddSmartLayer", [&c] { c.AddSmartLayer(); }},
      {"miCtxAddRefArtworkFromFile", [&a] { a.acAddRefArtworkFromFile->trigger(); }},
      {"miCtxAddRefArtworkFromClipboard", [&a] { a.acAddRefArtworkFromClipboard->trigger(); }},
      {"miCtxAddRefArtworkFromGlyph", [&a] { a.acAddRefArtworkFromGlyph->trigger(); }},
      {"miCtxConvertArtworkToContours", [&a] { a.acConvertArtworkToContours->trigger(); }},
      {"miCtxDuplicate", [&a] { a.acDuplicate->trigger(); }},
      {"miCtxDelete", [&a] { a.acLayerDeleteLayer->trigger(); }},
      {"miCtxBringToFront", [&a] { a.acOrderBringToFront->trigger(); }},
      {"miCtxBringForward", [&a] { a.acOrderBringForward->trigger(); }},
      {"miCtxSendBackward", [&a] { a.acOrderSendBackward->trigger(); }},
      {"miCtxSendToBack", [&a] { a.acOrderSendToBack->trigger(); }},
      {"miCtxArtworkProperties", [&a] { a.acArtworkProperties->trigger(); }},
      {"miCtxSVGAdd", [&c] { c.LoadSVG(); }},
      {"miCtxSVGEdit", [&c] { c.EditSVG(); }},
      {"miCtxSVGLoad", [&c] { c.LoadSVG(); }},
      {"miCtxSVGSave", [&c] { c.SaveSVG(); }},
      {"miCtxSVGConvertCOLR", [&c] { c.ConvertCOLRtoSVG(); }},
      {"miCtxSVGDelete", [&c] { c.DeleteSVG(); }},
  };
  for (const TLayersPanelMenuItem& item : fCommands->ContextMenu()) {
    QAction* entry = nullptr;
    // A caption of "-" marks a separator, which gets no function.
    if (item.Caption == QStringLiteral("-")) {
      entry = pmContextMenu->addSeparator();
    } else {
      entry = pmContextMenu->addAction(item.Caption);
      for (const auto& [name, run] : runs)
        if (item.Name == QLatin1String(name)) {
          // The function is copied into the connection, because the table it comes from ends with
          // this call.
          connect(entry, &QAction::triggered, this, [this, run = run] {
            // Entries may be triggered some time after the menu was prepared, so the state is
            // taken afresh just before the command runs.
            UpdateCommandState();
            run();
          });
        }
    }
    // The name is the key by which PrepareContextMenu finds the entry again. Separators get one
    // too, so that they can be hidden along with their group.
    entry->setObjectName(item.Name);
  }
  // The entries are brought up to date before the menu appears. The position comes in viewport
  // coordinates, so it is mapped from the viewport and not from the tree widget.
  connect(vstMasters, &QWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
    PrepareContextMenu();
    pmContextMenu->popup(vstMasters->viewport()->mapToGlobal(aPos));
  });
}

void TFrameLayers::PrepareContextMenu() {
  UpdateCommandState();
  for (const TLayersPanelMenuItem& item : fCommands->ContextMenu()) {
    // The entries are direct children of the menu, as QMenu creates them. One that is not found is
    // passed over and keeps its last state.
    QAction* entry = pmContextMenu->findChild<QAction*>(item.Name, Qt::FindDirectChildrenOnly);
    if (entry == nullptr) continue;
    if (!entry->isSeparator()) entry->setText(item.Caption);
    entry->setVisible(item.Visible);
    entry->setEnabled(item.Enabled);
  }
}

// Copies what the commands need from the panel into their state. The focused node and the glyph
// test are snapshots that go out of date with the next rebuild or change of window, so this is
// called before the commands are asked or run.
void TFrameLayers::UpdateCommandState() {
  TLayersPanelState& state = fCommands->State();
  state.FontManager = fFontManager;
  state.Model = fModel.get();
  state.FocusedNode = fItemModel->NodeOf(vstMasters->currentIndex());
  // Counts rows, not cells: a selected row has five selected indexes, and selectedRows(0) answers
  // one of them.
  state.SelectedRowCount = static_cast<int>(vstMasters->selectionModel()->selectedRows(0).size());
  // The glyph is asked for only once the form info is known to be there and available; the order
  // of the tests keeps that.
  state.TrackerHasGlyph = fActiveFormInfo != nullptr && fActiveFormInfo->IsAvailable() &&
                          fActiveFormInfo->SelectedGlyph() != nullptr;
  state.DialogParent = this;
}

void TFrameLayers::UpdateLayerActions() {
  // The currentChanged connection is made in the constructor before the commands exist, so this
  // may be reached without them.
  if (!fCommands) return;
  UpdateCommandState();
  fActions->Update();
  // The submenu's own action is not among the panel's actions, so its enabled state is set here by
  // hand.
  miAddLayer->menuAction()->setEnabled(fCommands->ActionStates().AddLayer);
}

// The tracker's glyph window, which the layers panel's commands work in.
TFrameGlyph* TFrameLayers::TrackedGlyphWindow() const {
  // Looked up anew on each call, unlike fFrameGlyph, which is the window as it was at the last
  // SetData. TreeSelectionChanged compares the two to notice a change of window.
  return fActiveFormInfo != nullptr ? AsFrameGlyph(fActiveFormInfo->GlyphWindow()) : nullptr;
}

void TFrameLayers::RepaintEditor() {
  if (TFrameGlyph* frame = TrackedGlyphWindow()) frame->PublicInvalidateGlyph();
}

// The whole list is repainted and the node ignored. update() merely schedules the paint, so
// several calls in a row cost one repaint.
void TFrameLayers::RepaintRow(TLayerNode* /*aNode*/) { vstMasters->viewport()->update(); }

void TFrameLayers::RepaintFontGlyphWindows() { RepaintGlyphForms(); }

void TFrameLayers::ClearAuxiliaryLayer() {
  if (TFrameGlyph* frame = TrackedGlyphWindow()) frame->ControllerGlyph().ClearAuxiliaryLayer();
}

bool TFrameLayers::HasGlyphWindow() const {
  return TrackedGlyphWindow() != nullptr;
}

// Null when no glyph window is tracked, as well as when the controller has no active layer.
TBaseGlyphLayer* TFrameLayers::ActiveLayer() const {
  return HasGlyphWindow() ? TrackedGlyphWindow()->ControllerGlyph().ActiveLayer() : nullptr;
}

// The owner switches the option first, so the repaint and the refreshed actions see the new
// setting.
void TFrameLayers::ToggleCompatibility(TCompatibilityOption aOption) {
  if (OnToggleCompatibility) OnToggleCompatibility(aOption);
  if (aOption == TCompatibilityOption::copVisible) vstMasters->viewport()->update();
  UpdateLayerActions();
}

void TFrameLayers::EditAcrossLayersChanged() {
  if (OnUpdateAllGlyphForms) OnUpdateAllGlyphForms();
  if (OnModelChanged) OnModelChanged({TModelChange::mcMaster});
}

void TFrameLayers::ImportFromBackground(const QImage& aImage, int aX, int aY) {
  if (HasGlyphWindow()) TrackedGlyphWindow()->Selection().ImportFromBackground(aImage, 1, TPoint{aX, aY});
}

void TFrameLayers::EditSVG() {
  if (HasGlyphWindow()) TGlyphFrameCommands(*TrackedGlyphWindow()).EditSVG();
}

void TFrameLayers::SyncGlyphWindow() {
  if (HasGlyphWindow()) TrackedGlyphWindow()->SyncNeeded();
}

// Passes the controller the container it already holds, so that its selection steps run again for
// the same glyph.
void TFrameLayers::ReselectGlyph() {
  if (!HasGlyphWindow()) return;
  TControllerGlyph& controller = TrackedGlyphWindow()->ControllerGlyph();
  controller.SelectGlyph(controller.GlyphContainer());
}

// Members are destroyed before the QWidget base deletes its child widgets. Without the detaching
// below, the view would for a while outlive the nodes its indexes point to.
TFrameLayers::~TFrameLayers() {
  // The view must not reach the nodes while the model goes.
  vstMasters->setModel(nullptr);
}

// Entry point for a new form, glyph or font. The fields are set before DeriveFocusFromEditor runs,
// because it reads them, and the rebuild comes last because it turns the derived focus into
// selected rows. A null argument leaves an empty, disabled panel.
void TFrameLayers::SetData(TActiveFormInfo* aActiveFormInfo) {
  fActiveFormInfo = aActiveFormInfo;
  fFrameGlyph = TrackedGlyphWindow();
  TGlyphContainer* glyph = aActiveFormInfo ? aActiveFormInfo->SelectedGlyph() : nullptr;
  // A different glyph makes the old focus and auxiliary layer meaningless, so both are dropped
  // before the new glyph is taken over.
  if (glyph != fGlyph) {
    fModel->ClearFocus();
    if (!fFrameGlyph.isNull()) {
      TControllerGlyph& controller = fFrameGlyph->ControllerGlyph();
      controller.QuietClearAuxiliaryLayer();
      // Colour layer editing needs members to edit. When the new glyph has none, or there is no
      // glyph, the editor goes back to element mode.
      if (fFrameGlyph->ControllerGlyph().SelectionMode() == TElementSelectionMode::smColorCOLR &&
          (glyph == nullptr || glyph->ColorGlyphs().Count() == 0))
        fFrameGlyph->ControllerGlyph().SetSelectionMode(TElementSelectionMode::smElement);
    }
  }
  fGlyph = glyph;
  fFontManager = aActiveFormInfo ? aActiveFormInfo->FontManager() : nullptr;
  // With another font, or none, the old nodes may refer to objects of the font that was left. The
  // tree is emptied first, so nothing reads them while the focus is derived.
  if (aActiveFormInfo == nullptr || !aActiveFormInfo->SameFont()) {
    ++fRebuilds;
    fItemModel->BeginRebuild();
    fModel->BuildTree(nullptr, nullptr, false);
    fItemModel->EndRebuild();
  }
  // DeriveFocusFromEditor returns without touching the focus when there is no glyph window, so it
  // has to start from a cleared one.
  fModel->ClearFocus();
  DeriveFocusFromEditor();
  RebuildLayerTree();
}

// Compares the document counter with the one the rows were built for. Within the same activation
// the nodes are kept and only repainted; after a change of activation the panel is filled anew
// through SetData.
void TFrameLayers::RefreshData() {
  if (fActiveFormInfo == nullptr || fActiveFormInfo->Counter() == fViewCounter) return;
  if (fActiveFormInfo->ActivationSerial() == fViewActivation) {
    // Must be taken before the repaint is carried out, since PaintCell draws nothing for rows
    // whose counter is out of date.
    fViewCounter = fActiveFormInfo->Counter();
    vstMasters->viewport()->update();
    // A step may have given or taken a master's layer.
    UpdateLayerActions();
  } else if (fActiveFormInfo->IsAvailable()) {
    SetData(fActiveFormInfo);
  }
}

// Called when the selection changes in the editor. It is ignored while the panel itself is the
// cause, otherwise a pick in the tree would come back and replace the user's selection.
void TFrameLayers::SyncSelection() {
  if (fDerivingSelection || fSyncingFromPanel) return;
  DeriveFocusFromEditor();
  ApplyFocusToTree();
  UpdateLayerActions();
}

void TFrameLayers::LayerChanged(TBaseLayer* aLayer) {
  if (fDerivingSelection || fSyncingFromPanel) return;
  // A focus on something finer, such as a contour or a helper layer, is left alone; a change of
  // layer moves the focus only when it is on a master or on nothing.
  const TLayerFocusKind kind = fModel->FocusState().Kind;
  if (kind != TLayerFocusKind::lfkNone && kind != TLayerFocusKind::lfkMaster) return;
  // A layer that is not a font master casts to null, and the focus is then set with no master.
  fModel->SetFocusToMaster(dynamic_cast<TFontMaster*>(aLayer));
  ApplyFocusToTree();
  UpdateLayerActions();
}

// Steps from the current row to the next or previous master and returns it, or null at either end,
// as there is no wrapping. The editor is not told from here, because ApplyFocusToTree keeps
// TreeSelectionChanged quiet; the caller gets the master to act on.
TFontMaster* TFrameLayers::LayerChange(TLayerChange aLayerChange) {
  const TLayerNode* node = fItemModel->NodeOf(vstMasters->currentIndex());
  if (node == nullptr) return nullptr;
  while (node->Parent() != nullptr) node = node->Parent();
  const TLayerNodeList& roots = fModel->RootChildren();
  const int step = aLayerChange == TLayerChange::lcNext ? 1 : -1;
  // The climb above has reached a top-level row, so from a contour the walk starts at its master.
  // Top-level rows that are not masters are stepped over.
  for (int row = node->RowIn(roots) + step; row >= 0 && row < roots.Count(); row += step) {
    if (auto* master = dynamic_cast<TLayerNodeMaster*>(roots.Items(row))) {
      fModel->SetFocusToMaster(master->FontMaster());
      ApplyFocusToTree();
      return master->FontMaster();
    }
  }
  return nullptr;
}

void TFrameLayers::StyleChanged() {
  tbMasters->setStyleSheet(QString());
  QPalette p = tbMasters->palette();
  // The colour comes from the application's palette, not the toolbar's own, which still holds the
  // one set at the last style change.
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  tbMasters->setPalette(p);
  tbMasters->setAutoFillBackground(true);
  vstMasters->viewport()->update();
}

void TFrameLayers::LanguageChanged(QObject* aSender) {
  TBVBaseFrame::LanguageChanged(aSender);
  // Rebuilding fetches the translated row texts again, and the user's open and closed rows are
  // restored by ExpandAsModel.
  if (fActiveFormInfo != nullptr && fActiveFormInfo->IsAvailable()) RebuildLayerTree();
}

// ---- texts

QString TFrameLayers::NameText(const TLayerNode& aNode) const {
  // A master's name gets a "(default)" mark only when the font has more than one master; with a
  // single one the mark would tell nothing.
  if (const auto* master = dynamic_cast<const TLayerNodeMaster*>(&aNode)) {
    QString text = master->FontMaster()->Name();
    const TFontContainer* font = fModel->FontContainer();
    if (font != nullptr && const_cast<TFontContainer*>(font)->FontMasters().Count() > 1 &&
        master->FontMaster()->IsDefault())
      text += QStringLiteral(" ") +
              TLocalizationManager::Instance().Text(QStringLiteral("Layers.Default"), QStringLiteral("(default)"));
    return text;
  }
  if (const auto* member = dynamic_cast<const TLayerNodeColorGlyph*>(&aNode)) return member->GlyphName();
  return aNode.DisplayName();
}

// Fills the second column for masters. One with an outline layer shows its compatibility text,
// which PaintCell pairs with a warning icon; one without shows "(+)" while a glyph window is
// active. Other rows stay empty.
QString TFrameLayers::StatusText(const TLayerNode& aNode) const {
  const auto* master = dynamic_cast<const TLayerNodeMaster*>(&aNode);
  if (master == nullptr) return {};
  if (master->OutlineLayer() != nullptr) return master->CompatibilityText();
  if (fActiveFormInfo != nullptr && fActiveFormInfo->ActiveKind() == TActiveForm::tafGlyph)
    return QStringLiteral("(+)");
  return {};
}

bool TFrameLayers::IsBoldRow(const TLayerNode& aNode) const {
  const auto* master = dynamic_cast<const TLayerNodeMaster*>(&aNode);
  return master != nullptr && master->FontMaster()->IsPrimary();
}

// ---- the tree and the focus

void TFrameLayers::RebuildLayerTree() {
  // Both flags hold for the whole rebuild: the selection and expansion signals it causes are the
  // panel's own doing and must not be taken for the user's.
  TGuard deriving(fDerivingSelection);
  TGuard expanding(fProgrammaticExpand);
  setEnabled(fActiveFormInfo != nullptr && fActiveFormInfo->ActiveKind() != TActiveForm::tafNone);
  // MouseToggle compares this count before and after a dialog to find out whether its node still
  // exists.
  ++fRebuilds;
  fItemModel->BeginRebuild();
  // A model reset that has begun must also be ended, or the view stays locked in it. So a failing
  // BuildTree closes the reset and then passes the exception on.
  try {
    if (fFontManager != nullptr)
      fModel->BuildTree(&fFontManager->FontContainer(), fGlyph,
                        fActiveFormInfo != nullptr && fActiveFormInfo->ActiveKind() == TActiveForm::tafFont);
    else
      fModel->BuildTree(nullptr, nullptr, false);
  } catch (...) {
    fItemModel->EndRebuild();
    throw;
  }
  fItemModel->EndRebuild();
  // A reset leaves the rows closed, so the stored state is put back first. The focus follows,
  // since it may open further parents and scrolls to a row whose place depends on what is open.
  ExpandAsModel(QModelIndex());
  ApplyFocusToTree();
  if (fActiveFormInfo != nullptr) {
    // Marks the rows as belonging to this state of the document. PaintCell and MouseToggle refuse
    // to work on rows whose counter has fallen behind.
    fViewCounter = fActiveFormInfo->Counter();
    fViewActivation = fActiveFormInfo->ActivationSerial();
  }
  UpdateLayerActions();
}

// Copies the expanded flag of each node with children to the view, parents before children.
// Children of a closed row are set as well, so they appear as left when it is opened later.
void TFrameLayers::ExpandAsModel(const QModelIndex& aParent) {
  for (int row = 0; row < fItemModel->rowCount(aParent); ++row) {
    const QModelIndex index = fItemModel->index(row, 0, aParent);
    const TLayerNode* node = fItemModel->NodeOf(index);
    if (node == nullptr || node->Children().Count() == 0) continue;
    vstMasters->setExpanded(index, node->Expanded());
    ExpandAsModel(index);
  }
}

// Selects the rows of the focused nodes, makes the first of them current and brings it into view.
// Without a focused node the selection ends up empty and the current row is not moved.
void TFrameLayers::ApplyFocusToTree() {
  TGuard deriving(fDerivingSelection);
  TGuard expanding(fProgrammaticExpand);
  QItemSelectionModel* selection = vstMasters->selectionModel();
  selection->clearSelection();
  QModelIndex first;
  QItemSelection rows;
  for (int i = 0; i < fModel->FlatCount(); ++i) {
    TLayerNode* node = fModel->NodeAtFlatIndex(i);
    if (!fModel->IsNodeFocused(node)) continue;
    const QModelIndex index = fItemModel->IndexOf(node);
    // Spans columns 0 to 4 of one row, as a click would with SelectRows.
    rows.select(index, fItemModel->IndexOf(node, 4));
    if (!first.isValid()) first = index;
  }
  // The rows are gathered and selected in one step, so the selection model reports a single
  // change.
  selection->select(rows, QItemSelectionModel::Select);
  if (first.isValid()) {
    // The parents are opened so the row can be seen. fProgrammaticExpand is set, so this is not
    // stored as the user's wish and the next rebuild starts from the stored state.
    for (QModelIndex p = first.parent(); p.isValid(); p = p.parent()) vstMasters->expand(p);
    // NoUpdate moves the current row without touching the selection; another flag could reduce
    // several focused rows to one.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    vstMasters->scrollTo(first);
  }
}

// Turns the editor's state into one focus, and the first test that fits wins: smart layer, colour
// editing, selected elements, artwork, auxiliary layer, master. The order runs from special to
// general, so a contour selected on a helper layer gives the contour, with the helper as its
// parent, and not the helper row.
void TFrameLayers::DeriveFocusFromEditor() {
  if (fFrameGlyph.isNull() || fActiveFormInfo == nullptr) return;
  TControllerGlyph& controller = fFrameGlyph->ControllerGlyph();
  auto* master = dynamic_cast<TFontMaster*>(fActiveFormInfo->BaseLayer());
  TBaseGlyphLayer* active = controller.ActiveLayer();
  TGlyphLayerNew* aux = controller.AuxiliaryLayer();
  auto* smart = dynamic_cast<TGlyphLayerSmart*>(aux);
  // A smart layer takes the focus only while no element is selected; with a selection the elements
  // are of more use and are handled further down.
  if (smart != nullptr && (active == nullptr || active->Selection().ElementSelection().IsEmpty())) {
    fModel->SetFocusToSmartLayer(master, smart);
    return;
  }
  if (fGlyph != nullptr && controller.InColorEditMode()) {
    if (fFrameGlyph->ControllerGlyph().SelectionMode() == TElementSelectionMode::smColorSVG) {
      fModel->SetFocusToSVG();
      return;
    }
    // Colour mode without selected members focuses the group row that holds them.
    if (active == nullptr || active->Selection().ColorGlyphSelection().IsEmpty()) {
      fModel->SetFocusToColorGroup();
      return;
    }
    const TElementSelection& members = active->Selection().ColorGlyphSelection();
    // The first member sets the focus afresh and the others are added to it, so members 2, 4 and 5
    // give one focus with three indexes.
    fModel->SetFocusToColorGlyph(members.Items(0).ElementIndex);
    for (int i = 1; i < members.Count(); ++i) fModel->AddFocusedColorIndex(members.Items(i).ElementIndex);
    return;
  }
  if (active != nullptr && !active->Selection().ElementSelection().IsEmpty()) {
    const TElementSelection& selected = active->Selection().ElementSelection();
    std::vector<int> indices;
    for (int i = 0; i < selected.Count(); ++i) indices.push_back(selected.Items(i).ElementIndex);
    TOutlineElements& elements = active->Outline().Elements();
    // The first selected element decides whether the focus counts as component or contour, even
    // when the selection is mixed. Its index is checked first, because a selection may name an
    // element the outline no longer has.
    const bool component = elements.ValidIndex(indices.front()) &&
                           elements.Items(indices.front())->ElementType() == TElementType::etComponent;
    fModel->SetFocusToElements(master, aux, indices,
                               component ? TLayerFocusKind::lfkComponent : TLayerFocusKind::lfkContour);
    return;
  }
  if (TReferenceArtworkItem* item = controller.SelectedArtworkItem()) {
    fModel->SetFocusToArtwork(master, item);
    return;
  }
  if (aux != nullptr) {
    fModel->SetFocusToHelperLayer(master, aux);
    return;
  }
  if (master != nullptr) {
    fModel->SetFocusToMaster(master);
    return;
  }
  fModel->ClearFocus();
}

// The counterpart of DeriveFocusFromEditor: carries the model's focus over to the auxiliary layer,
// the artwork selection and the element selection. What the focus does not name is cleared, so
// nothing of an earlier pick stays behind.
void TFrameLayers::PushFocusToEditor() {
  if (fFrameGlyph.isNull()) return;
  TControllerGlyph& controller = fFrameGlyph->ControllerGlyph();
  const TLayerFocusState& focus = fModel->FocusState();
  using K = TLayerFocusKind;
  // Stays null for a master, and for a contour or component directly under one, whose parent layer
  // is null. The auxiliary layer is then cleared and the master's own outline is worked on.
  TGlyphLayerNew* aux = nullptr;
  if (focus.Kind == K::lfkHelperLayer)
    aux = dynamic_cast<TGlyphLayerDesignHelper*>(focus.DataObject);
  else if (focus.Kind == K::lfkContour || focus.Kind == K::lfkComponent)
    aux = dynamic_cast<TGlyphLayerNew*>(focus.ParentLayerObject);
  else if (focus.Kind == K::lfkSmartLayer)
    aux = dynamic_cast<TGlyphLayerSmart*>(focus.DataObject);
  if (aux != nullptr)
    controller.SetAuxiliaryLayer(aux);
  else
    controller.ClearAuxiliaryLayer();
  if (auto* item = focus.Kind == K::lfkReferenceArtwork ? dynamic_cast<TReferenceArtworkItem*>(focus.DataObject)
                                                        : nullptr)
    controller.SelectArtworkItem(item);
  else
    controller.ClearArtworkSelection();
  if (TBaseGlyphLayer* active = controller.ActiveLayer()) {
    // Cleared before the focused elements are added, so the panel's choice replaces the editor's
    // selection and does not add to it.
    active->Selection().ClearElementSelection();
    if (focus.Kind == K::lfkContour || focus.Kind == K::lfkComponent)
      for (int index : fModel->SelectedElementIndices()) active->Selection().AddElementSelection(index);
    // Other kinds of focus leave the colour member selection as it is.
    if (focus.Kind == K::lfkColorGlyph && fGlyph != nullptr) {
      TElementSelection& members = active->Selection().ColorGlyphSelection();
      members.Clear();
      for (int index : fModel->SelectedColorIndices()) members.AddSelection(index);
    }
  }
  RepaintGlyphForms();
}

// Refills the editor's colour member selection from the rows selected in the view, in tree order.
// With no member row selected it ends up empty.
void TFrameLayers::PushColorMemberSelection() {
  if (fGlyph == nullptr || fFrameGlyph.isNull()) return;
  TBaseGlyphLayer* active = fFrameGlyph->ControllerGlyph().ActiveLayer();
  if (active == nullptr) return;
  TElementSelection& members = active->Selection().ColorGlyphSelection();
  members.Clear();
  for (int i = 0; i < fModel->FlatCount(); ++i) {
    const auto* node = dynamic_cast<const TLayerNodeColorGlyph*>(fModel->NodeAtFlatIndex(i));
    if (node != nullptr && vstMasters->selectionModel()->isSelected(fItemModel->IndexOf(node)))
      members.AddSelection(node->MemberIndex());
  }
}

// Walks up from the node, itself included, to the first master. Smart component rows do not lie
// under a master, so they count as the default master's. Null means the row belongs to no master,
// and TreeSelectionChanged then leaves the current layer alone.
TFontMaster* TFrameLayers::OwningMaster(const TLayerNode* aNode) const {
  for (const TLayerNode* n = aNode; n != nullptr; n = n->Parent()) {
    if (const auto* master = dynamic_cast<const TLayerNodeMaster*>(n)) return master->FontMaster();
    if (n->Kind() == TLayerNodeKind::lnkSmartGroup)
      return fFontManager ? fFontManager->FontContainer().FontMasters().DefaultMaster() : nullptr;
  }
  return nullptr;
}

// Looks at the direct parent alone. Null means that the element is part of a master's own outline;
// CollectSelectedElements uses this to keep elements of different layers apart.
TObjectEx* TFrameLayers::ElementParentLayer(const TLayerNode* aNode) {
  const TLayerNode* parent = aNode ? aNode->Parent() : nullptr;
  if (parent != nullptr &&
      (parent->Kind() == TLayerNodeKind::lnkHelperLayer || parent->Kind() == TLayerNodeKind::lnkSmartExtreme))
    return parent->DataObject();
  return nullptr;
}

// Gathers the selected contours and components that share the given master and parent layer, since
// element indexes mean something only within one outline. The clicked element comes first and is
// not repeated: with 5 clicked and rows 2 and 5 selected the result is 5, 2. A negative first
// index adds nothing.
std::vector<int> TFrameLayers::CollectSelectedElements(const TFontMaster* aMaster, const TObjectEx* aParentLayer,
                                                       int aFirstIndex) const {
  std::vector<int> out;
  if (aFirstIndex >= 0) out.push_back(aFirstIndex);
  for (int i = 0; i < fModel->FlatCount(); ++i) {
    const TLayerNode* node = fModel->NodeAtFlatIndex(i);
    // Stays at -1 for rows that are neither contour nor component, which the test below then
    // skips.
    int element = -1;
    if (const auto* c = dynamic_cast<const TLayerNodeContour*>(node)) element = c->ElementIndex();
    if (const auto* c = dynamic_cast<const TLayerNodeComponent*>(node)) element = c->ElementIndex();
    if (element < 0 || !vstMasters->selectionModel()->isSelected(fItemModel->IndexOf(node))) continue;
    if (OwningMaster(node) != aMaster || ElementParentLayer(node) != aParentLayer) continue;
    if (std::find(out.begin(), out.end(), element) == out.end()) out.push_back(element);
  }
  return out;
}

void TFrameLayers::TreeSelectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) {
  // Selections made by the panel's own code end here, as do those made while no document is
  // available.
  if (fDerivingSelection || fActiveFormInfo == nullptr || !fActiveFormInfo->IsAvailable()) return;
  // A glyph window closed or left since the last fill is not written to.
  if (fFrameGlyph != TrackedGlyphWindow()) return;
  // A newly selected row leads. When rows were only deselected, as by a Ctrl-click on a selected
  // one, the first deselected row is used, so that the editor learns of the smaller selection.
  const QModelIndexList picked = aSelected.indexes().isEmpty() ? aDeselected.indexes() : aSelected.indexes();
  if (picked.isEmpty()) return;
  const QModelIndex n = picked.front().siblingAtColumn(0);
  TLayerNode* node = fItemModel->NodeOf(n);
  if (node == nullptr) return;
  TModelChanges changes;
  // Taken from the node now, because the callbacks further down may lead to a rebuild. After the
  // move to another layer only this copy is read, not the node.
  TLayerNodeKind kind = node->Kind();
  {
    // While this holds, SyncSelection and LayerChanged ignore the editor's answers to what is
    // pushed below. The block ends before the actions are refreshed, so the flag is already down
    // by then.
    TGuard syncing(fSyncingFromPanel);
    TFontMaster* m = OwningMaster(node);
    using N = TLayerNodeKind;
    const bool element = kind == N::lnkContour || kind == N::lnkComponent;
    switch (kind) {
      case N::lnkMaster: fModel->SetFocusToMaster(static_cast<TLayerNodeMaster*>(node)->FontMaster()); break;
      case N::lnkReferenceArtwork: fModel->SetFocusToArtwork(m, node->DataObject()); break;
      case N::lnkHelperLayer: fModel->SetFocusToHelperLayer(m, node->DataObject()); break;
      case N::lnkContour:
      case N::lnkComponent: {
        TObjectEx* parent = ElementParentLayer(node);
        const int own = kind == N::lnkContour ? static_cast<TLayerNodeContour*>(node)->ElementIndex()
                                              : static_cast<TLayerNodeComponent*>(node)->ElementIndex();
        // When the row was just deselected its own element must not be counted, so -1 is passed
        // and only the rows still selected are gathered.
        const int first = vstMasters->selectionModel()->isSelected(n) ? own : -1;
        const std::vector<int> indices = CollectSelectedElements(m, parent, first);
        // After the last element is deselected nothing is left to focus, and the focus falls back
        // to the master that owned it.
        if (!indices.empty())
          fModel->SetFocusToElements(m, parent, indices,
                                     kind == N::lnkContour ? TLayerFocusKind::lfkContour : TLayerFocusKind::lfkComponent);
        else if (m != nullptr)
          fModel->SetFocusToMaster(m);
        break;
      }
      case N::lnkColorGroup:
        fModel->SetFocusToColorGroup();
        PushColorMemberSelection();
        break;
      case N::lnkColorGlyph:
        fModel->SetFocusToColorGlyph(static_cast<TLayerNodeColorGlyph*>(node)->MemberIndex());
        PushColorMemberSelection();
        break;
      case N::lnkSVG:
        fModel->SetFocusToSVG();
        PushColorMemberSelection();
        break;
      // These rows only group others and have no layer to edit, so picking one clears the focus.
      case N::lnkSmartGroup:
      case N::lnkSmartAxis:
      case N::lnkSmartLayerGroup: fModel->ClearFocus(); break;
      case N::lnkSmartExtreme:
        if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(node->DataObject())) fModel->SetFocusToSmartLayer(m, smart);
        break;
      default: break;
    }
    bool masterChanged = false;
    if (m != nullptr) {
      // Compared before the move, as the form info answers the new layer afterwards.
      masterChanged = m != fActiveFormInfo->BaseLayer();
      if (OnMoveToLayer)
        OnMoveToLayer(m);
      else
        fActiveFormInfo->UpdateLayer(m);
    }
    // Comes after the move to the master, so that elements are selected on the layer that is
    // active now and not on the one just left.
    PushFocusToEditor();
    // Listeners are told as little as will do: for contours and components just the element
    // selection, plus the master when that changed too; for other rows the master.
    if (!element)
      changes = {TModelChange::mcMaster};
    else if (masterChanged)
      changes = {TModelChange::mcMaster, TModelChange::mcElementSelection};
    else
      changes = {TModelChange::mcElementSelection};
    // Tested again because the callbacks above may have closed the glyph window.
    if (!fFrameGlyph.isNull()) {
      const TElementSelectionMode mode = fFrameGlyph->ControllerGlyph().SelectionMode();
      using M = TElementSelectionMode;
      // The editor's mode follows the kind of row: colour rows and the SVG row switch to their own
      // mode, and another row, say a contour, leaves a colour mode for element mode. The mode is
      // set only when it differs.
      if (kind == N::lnkColorGroup || kind == N::lnkColorGlyph) {
        if (mode != M::smColorCOLR) fFrameGlyph->ControllerGlyph().SetSelectionMode(M::smColorCOLR);
      } else if (kind == N::lnkSVG) {
        if (mode != M::smColorSVG) fFrameGlyph->ControllerGlyph().SetSelectionMode(M::smColorSVG);
      } else if (mode == M::smColorCOLR || mode == M::smColorSVG) {
        fFrameGlyph->ControllerGlyph().SetSelectionMode(M::smElement);
      }
    }
    if (OnModelChanged) OnModelChanged(changes);
  }
  UpdateLayerActions();
}

void TFrameLayers::StoreExpansion(const QModelIndex& aIndex, bool aExpanded) {
  // Rows opened by ExpandAsModel or ApplyFocusToTree are not the user's choice and are not stored.
  if (fProgrammaticExpand) return;
  TLayerNode* node = fItemModel->NodeOf(aIndex);
  if (node == nullptr) return;
  // The node goes with the next rebuild, so the state is also written to what outlives it: the
  // font master, the helper layer, or the panel model for the colour and smart groups.
  node->SetExpanded(aExpanded);
  if (auto* master = dynamic_cast<TLayerNodeMaster*>(node)) master->FontMaster()->SetExpanded(aExpanded);
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(node->DataObject());
      helper != nullptr && node->Kind() == TLayerNodeKind::lnkHelperLayer)
    helper->SetExpanded(aExpanded);
  if (node->Kind() == TLayerNodeKind::lnkColorGroup) fModel->SetColorGroupExpanded(aExpanded);
  if (node->Kind() == TLayerNodeKind::lnkSmartGroup) fModel->SetSmartGroupExpanded(aExpanded);
}

// ---- mouse toggles

bool TFrameLayers::MouseToggle(const QModelIndex& aIndex) {
  // Rows that are not drawn (an older document state) take no clicks.
  if (fActiveFormInfo == nullptr || !fActiveFormInfo->IsAvailableAt(fViewCounter)) return false;
  // From here false means that the click was not used, and mousePressEvent hands it on to select
  // the row. True means it was dealt with, even when nothing changed.
  TLayerNode* node = fItemModel->NodeOf(aIndex);
  if (node == nullptr) return false;
  const TLayerNodeActions actions = node->AvailableActions();
  bool handled = false;
  bool changed = false;
  switch (aIndex.column()) {
    case 1:
      if (auto* member = dynamic_cast<TLayerNodeColorGlyph*>(node);
          member != nullptr && fFontManager != nullptr && fGlyph != nullptr &&
          fFontManager->FontContainer().Palettes().Count() > 0 &&
          fGlyph->ColorGlyphs().ValidIndex(member->MemberIndex())) {
        // What is stored for a member is an index into the palette, not a colour, so the first
        // palette serves for choosing it.
        const TFontPalette* palette = fFontManager->FontContainer().Palettes().Items(0);
        // Copied out of the node, because the picker runs its own event loop and the node may be
        // gone when it closes.
        const int memberIndex = member->MemberIndex();
        int index = fGlyph->ColorGlyphs().Items(memberIndex).fPaletteEntryIndex;
        const int rebuilds = fRebuilds;
        bool chosen = false;
        if (ChoosePaletteIndex) {
          chosen = ChoosePaletteIndex(palette, index);
        } else {
          const QPoint at = QCursor::pos();
          chosen = ExecutePalettePicker(palette, index, at.x(), at.y(), index);
        }
        // The document may have moved on while the picker was open.
        if (!chosen || fRebuilds != rebuilds) return false;
        TPaletteCommands(*fFontManager).ApplyColorPaletteIndex(fGlyph->GlyphIndex(), memberIndex, index);
        RebuildLayerTree();
        RepaintGlyphForms();
        return true;
      }
      break;
    case 2:
      if (actions.Contains(TLayerNodeAction::lnaToggleVisibility)) {
        // The node is flipped first, and its new value is then copied to the object behind it:
        // master, helper layer or artwork. The object keeps it when the nodes are rebuilt.
        node->SetVisible(!node->Visible());
        if (auto* master = dynamic_cast<TLayerNodeMaster*>(node)) master->FontMaster()->SetVisible(node->Visible());
        if (auto* helper = dynamic_cast<TLayerNodeHelperLayer*>(node))
          helper->HelperLayer()->SetLayerVisible(node->Visible());
        if (auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject());
            item != nullptr && node->Kind() == TLayerNodeKind::lnkReferenceArtwork)
          item->SetVisible(node->Visible());
        handled = changed = true;
      }
      break;
    case 3:
      if (actions.Contains(TLayerNodeAction::lnaToggleLock)) {
        // Works as for visibility: the node first, then the object behind it.
        node->SetLocked(!node->Locked());
        if (auto* master = dynamic_cast<TLayerNodeMaster*>(node)) master->FontMaster()->SetLocked(node->Locked());
        if (auto* helper = dynamic_cast<TLayerNodeHelperLayer*>(node))
          helper->HelperLayer()->SetLayerLocked(node->Locked());
        if (auto* item = dynamic_cast<TReferenceArtworkItem*>(node->DataObject());
            item != nullptr && node->Kind() == TLayerNodeKind::lnkReferenceArtwork)
          item->SetLocked(node->Locked());
        handled = changed = true;
      }
      break;
    case 4:
      if (node->HasSwatch()) {
        QColor color = OpaqueQColor(node->Color());
        // The count is noted before the dialog, which lets other events through while it is open.
        const int rebuilds = fRebuilds;
        bool ok = false;
        if (ChooseColor) {
          ok = ChooseColor(color);
        } else {
          QColorDialog dialog(this);
          ok = ExecuteColorDialog(dialog, color);
        }
        // The tree was rebuilt while the dialog was open: the node is gone.
        if (fRebuilds != rebuilds) return true;
        if (ok) {
          const TAlphaColor chosen = Opaque(color.rgb());
          if (auto* master = dynamic_cast<TLayerNodeMaster*>(node)) master->FontMaster()->SetColor(chosen);
          if (auto* helper = dynamic_cast<TLayerNodeHelperLayer*>(node)) helper->HelperLayer()->SetLayerColor(chosen);
          changed = true;
        }
        // A cancelled dialog counts as handled too, so the click does not go on to change the
        // selection; the document is then not marked as changed.
        handled = true;
      }
      break;
    default: break;
  }
  if (!handled) return false;
  // No undo step, but the document has changed.
  if (changed && fFontManager != nullptr) fFontManager->Project().FontDirtyChanged(true);
  RepaintGlyphForms();
  vstMasters->viewport()->update();
  return true;
}

void TFrameLayers::RepaintGlyphForms() {
  if (OnUpdateActiveGlyphForms) OnUpdateActiveGlyphForms();
}

// ---- drawing

QColor TFrameLayers::InkColor() const {
  // With the light glyph background forced on, the palette's text colour could be pale and hard to
  // see, so black is used instead.
  if (AppSettings().ForceLightGlyphBackground) return Qt::black;
  QColor ink = palette().color(QPalette::WindowText);
  ink.setAlpha(255);
  return ink;
}

// Paints one cell completely: selection background, then what the column calls for, then the text.
// Columns 0 and 1 have text; the other three draw icons or a swatch and leave at the empty text.
void TFrameLayers::PaintCell(QPainter& aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) {
  // Rows built from an older document state are never drawn.
  if (fActiveFormInfo == nullptr || !fActiveFormInfo->IsAvailableAt(fViewCounter)) return;
  const TLayerNode* node = fItemModel->NodeOf(aIndex);
  if (node == nullptr) return;
  const bool selected = aOption.state.testFlag(QStyle::State_Selected);
  // Kept for unselected rows too, although it is not filled in then: DrawElementThumbnail blends
  // its picture against this colour.
  QColor background = aOption.palette.color(QPalette::Base);
  if (selected) {
    // A list without the keyboard focus shows its selection in the inactive colours; the text
    // colour below follows the same test.
    background = aOption.palette.color(vstMasters->hasFocus() ? QPalette::Active : QPalette::Inactive,
                                       QPalette::Highlight);
    aPainter.fillRect(aOption.rect, background);
  }
  // Leaves one pixel free at the right and bottom, which makes a 23-pixel row a 22-pixel cell.
  const QRect cell = aOption.rect.adjusted(0, 0, -1, -1);
  QFont font = vstMasters->font();
  if (IsBoldRow(*node)) font.setBold(true);
  // Masters and groups stay upright; the items under them are in italics.
  if (node->Kind() != TLayerNodeKind::lnkMaster && !node->IsGroup()) font.setItalic(true);
  QRect textRect = cell;
  QString text;
  switch (aIndex.column()) {
    case 0: {
      if (fGlyph != nullptr) {
        const QRect square(cell.left(), cell.top(), cell.height(), cell.height());
        DrawThumbnail(aPainter, *node, square, background);
        // QRect::right() is the last pixel inside, so 1 steps out of the square and 2 is the gap.
        // For a 22-pixel square at 0 the text starts at 24.
        textRect.setLeft(square.right() + 1 + 2);
      }
      text = NameText(*node);
      break;
    }
    case 1: {
      text = StatusText(*node);
      const auto* master = dynamic_cast<const TLayerNodeMaster*>(node);
      // The icon accompanies a compatibility text only. The "(+)" of a master without an outline
      // layer is drawn without it.
      if (master != nullptr && master->OutlineLayer() != nullptr && !text.isEmpty()) {
        const int width = DrawWarning(aPainter, cell);
        // Half an icon's width is left as a gap: a 16-pixel icon puts the text 24 pixels in.
        textRect.setLeft(cell.left() + int(std::nearbyint(width * 1.5)));
      }
      if (const auto* member = dynamic_cast<const TLayerNodeColorGlyph*>(node))
        DrawSwatch(aPainter, cell, member->PaletteColor());
      break;
    }
    case 2:
      if (node->AvailableActions().Contains(TLayerNodeAction::lnaToggleVisibility))
        DrawEye(aPainter, cell, node->Visible());
      break;
    case 3:
      // Unlike the eye, which has a picture for both states, an open lock leaves the cell empty.
      if (node->AvailableActions().Contains(TLayerNodeAction::lnaToggleLock) && node->Locked())
        DrawLock(aPainter, cell);
      break;
    case 4:
      if (node->HasSwatch()) DrawSwatch(aPainter, cell, node->Color());
      break;
    default: break;
  }
  if (text.isEmpty()) return;
  aPainter.save();
  aPainter.setFont(font);
  QColor color = aOption.palette.color(QPalette::Text);
  if (selected)
    color = vstMasters->hasFocus() ? aOption.palette.color(QPalette::Active, QPalette::HighlightedText)
                                   : aOption.palette.color(QPalette::Inactive, QPalette::HighlightedText);
  aPainter.setPen(color);
  // Measured with the row's own font, since bold text is wider. The width is held at zero or more,
  // because a narrow cell may leave less than nothing after the thumbnail or icon.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, textRect.width()));
  aPainter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  aPainter.restore();
}

void TFrameLayers::DrawThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare,
                                 const QColor& aBackground) {
  // The drawers below rely on these tests and use the font container and the glyph without
  // checking them again. Two pixels are taken off the height here as they do it.
  if (aSquare.height() - 2 <= 0 || fModel->FontContainer() == nullptr || fGlyph == nullptr) return;
  // Qt's event code does not support exceptions passing through a paint call, so they end here and
  // the rest of the row is still drawn.
  try {
    switch (aNode.Kind()) {
      case TLayerNodeKind::lnkMaster: {
        const auto& master = static_cast<const TLayerNodeMaster&>(aNode);
        // The instance is owned here and has to live until its layer has been drawn.
        std::unique_ptr<TLayerInstance> instance = fGlyph->Layers().InstanceNeededEx(master.FontMaster());
        if (instance) DrawLayerThumbnail(aPainter, instance->Layer(), aSquare);
        break;
      }
      case TLayerNodeKind::lnkHelperLayer:
      case TLayerNodeKind::lnkSmartExtreme:
        if (auto* layer = dynamic_cast<TGlyphLayerNew*>(aNode.DataObject())) DrawLayerThumbnail(aPainter, *layer, aSquare);
        break;
      case TLayerNodeKind::lnkReferenceArtwork: DrawArtworkThumbnail(aPainter, aNode, aSquare); break;
      case TLayerNodeKind::lnkColorGlyph: {
        const auto& member = static_cast<const TLayerNodeColorGlyph&>(aNode);
        const TColorGlyphs* stack = member.ColorGlyph();
        // The member index is checked against the stack before use, and the member may also lack a
        // glyph; both lead to a row without a picture.
        TGlyphContainer* glyph = stack && stack->ValidIndex(member.MemberIndex())
                                     ? stack->Items(member.MemberIndex()).fGlyph
                                     : nullptr;
        TFontMaster* master = fModel->FontContainer()->FontMasters().DefaultMaster();
        if (glyph == nullptr || master == nullptr) break;
        // A member is shown by its glyph's default-master layer, whichever master is being edited.
        if (TGlyphLayerMaster* layer = glyph->Layers().FindByMaster(master)) DrawLayerThumbnail(aPainter, *layer, aSquare);
        break;
      }
      case TLayerNodeKind::lnkContour:
      case TLayerNodeKind::lnkComponent: DrawElementThumbnail(aPainter, aNode, aSquare, aBackground); break;
      case TLayerNodeKind::lnkColorGroup: DrawColorGroupThumbnail(aPainter, aSquare); break;
      case TLayerNodeKind::lnkSVG: DrawSVGThumbnail(aPainter, aSquare); break;
      default: break;
    }
  } catch (const std::exception&) {
    // A row that cannot be drawn keeps no thumbnail.
  }
}

// Draws a whole layer in ink. The scale depends on the em and not on the glyph's own size, so
// thumbnails keep their relative sizes and share a baseline. An empty outline or an em of zero or
// less draws nothing, the latter also keeping the division valid.
void TFrameLayers::DrawLayerThumbnail(QPainter& aPainter, TGlyphLayerNew& aLayer, const QRect& aSquare) {
  TFontContainer& font = *fModel->FontContainer();
  const int s = aSquare.height() - 2;
  const int upm = font.GlobalMetrics().fUnitsPerEm;
  if (upm <= 0 || aLayer.Outline().Elements().IsEmpty()) return;
  TOutlineDrawOptions o;
  ThumbnailOptions(o);
  o.FillOutline = true;
  o.DrawLine = true;
  const QColor ink = InkColor();
  o.FillColor = ink.rgba();
  o.LineColor = ink.rgba();
  // The em takes up 70 percent of the square: 20 pixels and 1000 units per em give 0.014, so the
  // em is 14 pixels high.
  const double scale = s * 0.7 / upm;
  const TDoubleRect box = aLayer.Outline().BoundingBox();
  TOutlinePositionScaleTransformData d;
  d.Layer = aLayer.BaseLayer();
  d.Scale = scale;
  // Centres the outline's box sideways and puts the baseline at 70 percent of the height. With a
  // box from 50 to 550 at scale 0.014 the origin is 10 - 4.2 = 5.8 across and 14 down.
  d.Origin = TPointF{float(s / 2.0 - scale * (box.Left + box.Right) / 2), float(0.7 * s)};
  // Drawn on a transparent square of its own and laid over the row, whose
  // background (plain or selected) stays.
  QImage square(s, s, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  aLayer.DrawFlattenedAlpha(square, o, d);
  // One pixel down centres the picture in its cell, which is two pixels higher.
  aPainter.drawImage(QPoint(aSquare.left(), aSquare.top() + 1), square);
}

// The font's chosen palette, or the first one when the stored index is out of range. Null only
// when the font has no palettes; callers then use white for the background and black for the
// members.
const TFontPalette* TFrameLayers::ThumbnailPalette() const {
  TFontContainer& font = *fModel->FontContainer();
  if (font.Palettes().Count() == 0) return nullptr;
  const int index = font.ColorPaletteIndex();
  return font.Palettes().Items(index >= 0 && index < font.Palettes().Count() ? index : 0);
}

// The square of a colour thumbnail: the palette's background, opaque.
QImage TFrameLayers::ColorThumbnailSquare(int aSize) const {
  const TFontPalette* palette = ThumbnailPalette();
  QImage square(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
  square.fill(QColor::fromRgba(palette ? (palette->BackgroundColor() | 0xFF000000u) : 0xFFFFFFFFu));
  return square;
}

// Draws the colour members over one another in stack order, so later ones cover earlier ones. They
// share one scale and origin taken from their common box, which keeps them in place relative to
// each other.
void TFrameLayers::DrawColorGroupThumbnail(QPainter& aPainter, const QRect& aSquare) {
  TFontContainer& font = *fModel->FontContainer();
  const int s = aSquare.height() - 2;
  const int upm = font.GlobalMetrics().fUnitsPerEm;
  TFontMaster* master = font.FontMasters().DefaultMaster();
  if (upm < 1 || master == nullptr || fGlyph->ColorGlyphs().IsEmpty()) return;
  const TFontPalette* palette = ThumbnailPalette();
  // The members' default-master layers, framed on the union of their boxes.
  std::vector<std::pair<TGlyphLayerMaster*, int32_t>> layers;
  TDoubleRect box{};
  bool any = false;
  for (const TColorGlyph& member : fGlyph->ColorGlyphs()) {
    TGlyphLayerMaster* layer = member.fGlyph ? member.fGlyph->Layers().FindByMaster(master) : nullptr;
    // Empty members are left out, as their box would distort the common frame.
    if (layer == nullptr || layer->Outline().Elements().IsEmpty()) continue;
    const TDoubleRect b = layer->Outline().BoundingBox();
    // The first box is taken as it is; joining it with the zero box would pull the frame towards
    // the origin. Top grows upwards in font units, hence the maximum for Top and the minimum for
    // Bottom.
    if (!any) {
      box = b;
      any = true;
    } else {
      box.Left = std::min(box.Left, b.Left);
      box.Right = std::max(box.Right, b.Right);
      box.Top = std::max(box.Top, b.Top);
      box.Bottom = std::min(box.Bottom, b.Bottom);
    }
    layers.emplace_back(layer, member.fPaletteEntryIndex);
  }
  if (!any) return;
  const double scale = s * 0.7 / upm;
  QImage square = ColorThumbnailSquare(s);
  QPainter over(&square);
  for (const auto& [layer, entry] : layers) {
    TOutlineDrawOptions o;
    ThumbnailOptions(o);
    o.FillOutline = true;
    o.DrawLine = false;
    const TAlphaColor color = palette ? palette->GetColor(entry) : 0xFF000000u;
    o.FillColor = color;
    o.LineColor = color;
    TOutlinePositionScaleTransformData d;
    d.Layer = layer->BaseLayer();
    d.Scale = scale;
    // The frame is that of the union: boxes from 0 to 400 and from 300 to 900 join to 0 to 900, so
    // at scale 0.014 the origin lies at 10 - 6.3 = 3.7 for both.
    d.Origin = TPointF{float(s / 2.0 - scale * (box.Left + box.Right) / 2), float(0.7 * s)};
    // The renderer copies its square: each member on its own, laid over the others.
    QImage member(s, s, QImage::Format_ARGB32_Premultiplied);
    member.fill(Qt::transparent);
    layer->DrawFlattenedAlpha(member, o, d);
    over.drawImage(0, 0, member);
  }
  // The painter has to let go of the image before it is drawn onto the row.
  over.end();
  aPainter.drawImage(QPoint(aSquare.left(), aSquare.top() + 1), square);
}

// The glyph's SVG document as the SVG colour mode draws it, framed on the
// default master's outline, or on its advance when that is empty.
void TFrameLayers::DrawSVGThumbnail(QPainter& aPainter, const QRect& aSquare) {
  TFontContainer& font = *fModel->FontContainer();
  const int s = aSquare.height() - 2;
  const int upm = font.GlobalMetrics().fUnitsPerEm;
  TFontMaster* master = font.FontMasters().DefaultMaster();
  TGlyphLayerMaster* layer = master != nullptr ? fGlyph->Layers().FindByMaster(master) : nullptr;
  if (upm < 1 || layer == nullptr || !fGlyph->HasColorSVG()) return;
  // The advance width stands in when the default master has no outline, as with a glyph that
  // consists of its SVG document alone.
  double left = 0, right = layer->Metrics().IntValueAW();
  if (!layer->Outline().Elements().IsEmpty()) {
    const TDoubleRect box = layer->Outline().BoundingBox();
    left = box.Left;
    right = box.Right;
  }
  TOutlineDrawOptions o;
  ThumbnailOptions(o);
  // Must come after ThumbnailOptions, which sets up monochrome drawing.
  o.GlyphDrawMode = TGlyphDrawMode::gdmColorSVG;
  o.FillOutline = true;
  o.DrawLine = false;
  const double scale = s * 0.7 / upm;
  TOutlinePositionScaleTransformData d;
  d.Layer = layer->BaseLayer();
  d.Scale = scale;
  d.Origin = TPointF{float(s / 2.0 - scale * (left + right) / 2), float(0.7 * s)};
  QImage square = ColorThumbnailSquare(s);
  layer->DrawAlpha(square, o, d);
  aPainter.drawImage(QPoint(aSquare.left(), aSquare.top() + 1), square);
}

// Common start for the thumbnails; callers set fill, line and colours afterwards. The background
// is left unfilled so that whatever the square was filled with beforehand shows through.
void TFrameLayers::ThumbnailOptions(TOutlineDrawOptions& aOptions) const {
  fModel->FontContainer()->InitOutlineDrawOptions(aOptions, 96, TGlyphDrawMode::gdmMonochrome,
                                                  TGlyphOutlineMode::gomWinding, true, false);
  aOptions.ShowNodes = false;
  aOptions.FillBackground = false;
}

// Mixes 16 parts of ink with 84 of background, in whole numbers: black on white gives 84 * 255 /
// 100 = 214, a light grey.
QColor TFrameLayers::TintColor() const {
  const QColor ink = InkColor();
  const QColor back = AppSettings().ForceLightGlyphBackground ? QColor(Qt::white) : palette().color(QPalette::Window);
  auto mix = [](int aInk, int aBack) { return (16 * aInk + 84 * aBack) / 100; };
  return QColor(mix(ink.red(), back.red()), mix(ink.green(), back.green()), mix(ink.blue(), back.blue()), 255);
}

// The element alone, outlined in ink over its whole layer in the tint,
// framed as the layer so that it keeps its place; drawn at twice the size
// and brought back down, so thin outlines stay visible.
void TFrameLayers::DrawElementThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare,
                                        const QColor& aBackground) {
  TFontContainer& font = *fModel->FontContainer();
  const int s = aSquare.height() - 2;
  const int upm = font.GlobalMetrics().fUnitsPerEm;
  const TLayerNode* parent = aNode.Parent();
  if (upm <= 0 || parent == nullptr) return;
  // The layer that holds the element: the master's own outline, or the helper or smart layer
  // directly above the row.
  TGlyphLayerNew* source = nullptr;
  if (const auto* master = dynamic_cast<const TLayerNodeMaster*>(parent))
    source = master->OutlineLayer();
  else
    source = dynamic_cast<TGlyphLayerNew*>(ElementParentLayer(&aNode));
  if (source == nullptr) return;
  const TBaseLayer* base = source->BaseLayer();
  // Null when the layer belongs to something other than a font master. A layer with no base layer
  // at all borrows the default master for both values, and without that either nothing is drawn.
  TFontMaster* hint = const_cast<TFontMaster*>(dynamic_cast<const TFontMaster*>(base));
  if (base == nullptr) {
    hint = font.FontMasters().DefaultMaster();
    base = hint;
  }
  if (base == nullptr) return;
  TOutlineElements& elements = source->Outline().Elements();
  const int index = aNode.Kind() == TLayerNodeKind::lnkContour
                        ? static_cast<const TLayerNodeContour&>(aNode).ElementIndex()
                        : static_cast<const TLayerNodeComponent&>(aNode).ElementIndex();
  if (!elements.ValidIndex(index)) return;
  // A temporary layer receives a copy of the one element, so it can be drawn alone while the
  // glyph's own outline stays untouched.
  auto temp = std::make_unique<TGlyphLayerTemp>(&fGlyph->Layers(), base->GetTuple(), hint);
  TOutlineElement* element = elements.Items(index);
  // Whatever is not a component is treated as a path.
  if (element->ElementType() == TElementType::etComponent) {
    temp->Outline().Elements().AddComponent()->Component().AssignEx(element->AsComponent()->Component());
  } else {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->Assign(static_cast<TOutlinePath*>(element)->Contour());
    temp->Outline().Elements().AddPath(std::move(contour));
  }
  const int big = 2 * s;
  const double scale = big * 0.7 / upm;
  // The box is the whole layer's and not the element's; with the element's own box it would move
  // to the middle and no longer lie on the tinted shape.
  const TDoubleRect box = source->Outline().BoundingBox();
  TOutlinePositionScaleTransformData d;
  d.Layer = base;
  d.Scale = scale;
  d.Origin = TPointF{float(big / 2.0 - scale * (box.Left + box.Right) / 2), float(0.7 * big)};
  QImage large(big, big, QImage::Format_ARGB32_Premultiplied);
  // The resampling blends opaque pixels: both squares start as the row.
  large.fill(aBackground);
  TOutlineDrawOptions whole;
  ThumbnailOptions(whole);
  whole.FillOutline = true;
  whole.DrawLine = false;
  whole.FillColor = TintColor().rgba();
  // The tinted layer goes first, so that the element's outline lies on top of it.
  source->DrawFlattenedAlpha(large, whole, d);
  TOutlineDrawOptions alone;
  ThumbnailOptions(alone);
  alone.FillOutline = false;
  alone.DrawLine = true;
  // For a 20-pixel thumbnail and 1000 units per em, scale is 0.028 and the width becomes 2 /
  // 0.112, about 17.9. Widened by 0.112 that is 2 pixels in the large square and 1 in the finished
  // one. At scale 0.25 both branches give 2, so there is no jump.
  alone.LineColor = InkColor().rgba();
  // The renderer widens pens by 4 × scale at small scales.
  alone.PenWidth = scale < 0.25 ? float(2 / (4 * scale)) : 2.0f;
  temp->DrawFlattenedAlpha(large, alone, d);
  QImage small(s, s, QImage::Format_ARGB32_Premultiplied);
  small.fill(aBackground);
  ResampleBitmap(small, large);
  aPainter.drawImage(QPoint(aSquare.left(), aSquare.top() + 1), small);
}

// Shows the picture whole on a white square. SVG artwork, and items without an image, keep an
// empty thumbnail.
void TFrameLayers::DrawArtworkThumbnail(QPainter& aPainter, const TLayerNode& aNode, const QRect& aSquare) {
  const auto* artwork = dynamic_cast<const TLayerNodeReferenceArtwork*>(&aNode);
  const auto* item = dynamic_cast<const TReferenceArtworkItem*>(aNode.DataObject());
  if (artwork == nullptr || item == nullptr || !artwork->HasImage() ||
      item->Format() == TReferenceArtworkFormat::rafSVG)
    return;
  // The bytes, the buffer and the reader use one another in this order, so they must be declared
  // in it. The reader opens the buffer itself.
  QByteArray bytes = item->ImageData().Bytes();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QImage image = reader.read();
  // Data that cannot be read ends here, and the size test keeps the divisions below valid.
  if (image.isNull() || image.width() == 0 || image.height() == 0) return;
  const int s = aSquare.height() - 2;
  // The smaller ratio fits the picture in both directions: 400 by 200 in a 20-pixel square gives
  // 0.05, so 20 by 10 pixels with 5 free above and below. Pictures smaller than the square are
  // enlarged.
  const double k = std::min(double(s) / image.width(), double(s) / image.height());
  QImage square(s, s, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::white);
  {
    // The inner block ends this painter before the square is drawn onto the row.
    QPainter p(&square);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size(image.width() * k, image.height() * k);
    p.drawImage(QRectF(QPointF((s - size.width()) / 2, (s - size.height()) / 2), size), image);
  }
  aPainter.drawImage(QPoint(aSquare.left(), aSquare.top() + 1), square);
}

}  // namespace qm
