/*
 * Lists the anchors in effect for the tracked glyph and layer, and lets the user select, move, add
 * and delete them. SetData brings in the tracker and Rebuild fills fView with keys of class, mark
 * flag and component; the model turns a key into an anchor each time a cell is asked for.
 * Selection runs both ways, from the glyph through Reselect and from the tree through
 * TreeSelectionChanged, and a guard count stops one from setting off the other. fViewCounter
 * records which state of the tracker the rows belong to. A typed coordinate is parked in
 * fChangeAnchor and committed from the event loop.
 */
#include "panels/frames.anchormanager.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/icons.drawing.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "platform/localization.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/anchordialogs.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Raises the self-update guard for a scope.
class TUpdateGuard {
 public:
  // A count rather than a flag, so scopes can nest, and the destructor lowers it on early returns
  // and exceptions too. Copying is ruled out because a copy would lower the count twice.
  explicit TUpdateGuard(int& aCount) : fCount(aCount) { ++fCount; }
  ~TUpdateGuard() { --fCount; }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

 private:
  int& fCount;
};

// Name, Type, X and Y in that order, before SetColumnWidths scales them to the screen's density.
constexpr int kColumnWidths[4] = {125, 45, 55, 55};

// The five images of column 0: not authored here, then authored plain,
// referenced by lookups, attached automatically, both.
QIcon MakeAnchorIcon(int aState) {
  QPixmap base = dm().ilIcons16.Pixmap(iiAnchor);
  if (aState == 0) base = TImageList::DisabledImage(base);
  QPainter p(&base);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  if (aState == 2 || aState == 4) {  // referenced: a green dot at the lower right
    p.setBrush(QColor(0, 150, 0));
    // The dots are sized in fractions of the image: at 16 pixels this one starts at 8.8 and is 7.2
    // wide, ending exactly at the right and lower edge.
    p.drawEllipse(QRectF(base.width() * 0.55, base.height() * 0.55, base.width() * 0.45, base.height() * 0.45));
  }
  if (aState == 3 || aState == 4) {  // attached automatically: a blue dot at the upper right
    p.setBrush(QColor(0, 90, 200));
    p.drawEllipse(QRectF(base.width() * 0.55, 0, base.width() * 0.45, base.height() * 0.45));
  }
  // The painter has to let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(base);
}

}  // namespace

// The tree's rows over the frame's view entries; every cell asks the
// tracker first and looks its anchor up afresh.
class TAnchorViewModel : public QAbstractTableModel {
 public:
  explicit TAnchorViewModel(TAnchorManagerFrame& aFrame) : QAbstractTableModel(&aFrame), fFrame(aFrame) {}

  // Drops the cached anchors as well, so the next cell builds them again even if neither counter
  // has moved.
  void Reset() {
    beginResetModel();
    fCache.reset();
    endResetModel();
  }

  int rowCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : int(fFrame.fView.size()); }
  int columnCount(const QModelIndex& aParent) const override { return aParent.isValid() ? 0 : 4; }

  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override {
    if (aOrientation != Qt::Horizontal) return {};
    if (aRole == Qt::TextAlignmentRole && aSection >= 2) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (aRole == Qt::DisplayRole && aSection >= 0 && aSection < 4) return fCaptions[aSection];
    return {};
  }

  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    if (!aIndex.isValid() || aIndex.row() >= int(fFrame.fView.size())) return {};
    // Alignment is answered before the lookup, as it does not depend on the anchor and need not
    // cause the anchors to be built.
    if (aRole == Qt::TextAlignmentRole && aIndex.column() >= 2) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (aRole != Qt::DisplayRole && aRole != Qt::EditRole && aRole != Qt::DecorationRole) return {};
    const TEffectiveAnchor* anchor = Find(aIndex.row());
    if (aRole == Qt::DecorationRole) {
      if (aIndex.column() != 0 || !Available()) return {};
      // An anchor that is not found or not editable gets the greyed image, while a tracker that is
      // not available gets none at all.
      if (anchor == nullptr || !anchor->Editable()) return Icon(0);
      // State 1 is the plain image, a reference adds 1 and automatic attachment adds 2. An anchor
      // with RefCount 3 that is also attached automatically gives 1 + 1 + 2 = 4, the image with
      // both dots.
      return Icon(1 + (anchor->RefCount > 0 ? 1 : 0) + (anchor->AutoAttach ? 2 : 0));
    }
    // The anchor may have gone since the rows were filled; its row then stays blank until the next
    // rebuild.
    if (anchor == nullptr) return {};
    switch (aIndex.column()) {
      case 0: {
        QString text = anchor->AnchorClass != nullptr ? anchor->AnchorClass->Name() : QString();
        // Component 0 adds no number. A class named "top" with component 2 reads "top 2", and "top
        // 2 (+)" when the anchor is interpolated.
        if (anchor->ComponentIndex > 0) text += QLatin1Char(' ') + QString::number(anchor->ComponentIndex);
        if (anchor->Origin == TAnchorOrigin::aoInterpolated) text += QStringLiteral(" (+)");
        return text;
      }
      case 1:
        return anchor->TypeName;
      case 2:
        // The edit role gets the same text as the display role, so the editor opens with the
        // current value.
        return QString::number(anchor->X);
      case 3:
        return QString::number(anchor->Y);
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& aIndex) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(aIndex);
    if (aIndex.isValid() && (aIndex.column() == 2 || aIndex.column() == 3)) {
      const TOTGPOSAnchor* authored = Authored(aIndex.row());
      // Only an anchor placed on the edit layer itself and not attached automatically can be typed
      // over; UpdateActions applies the same test to the Edit action.
      if (authored != nullptr && !authored->AutoAttach()) f |= Qt::ItemIsEditable;
    }
    return f;
  }

  // Checks and parks a typed coordinate; the document itself changes only in CommitChangeAnchor.
  // Until then the cells go on showing the old value, although true is returned.
  bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) override {
    if (aRole != Qt::EditRole || !aIndex.isValid() || (aIndex.column() != 2 && aIndex.column() != 3)) return false;
    const TOTGPOSAnchor* authored = Authored(aIndex.row());
    if (authored == nullptr) return false;
    // Both coordinates start from the stored anchor, so the one not edited is carried along:
    // typing 720 in the Y column of an anchor at (100, 700) commits (100, 720).
    int32_t x = authored->XCoord, y = authored->YCoord;
    int32_t typed = 0;
    // Text that is no integer keeps the old value.
    if (TryParseIntegerLiteral(Trim(aValue.toString()), typed)) (aIndex.column() == 2 ? x : y) = typed;
    // Covers an unchanged number as well as unreadable text; in both cases nothing is queued.
    if (x == authored->XCoord && y == authored->YCoord) return false;
    // The row is known to be in range here, since Authored returns null for any other.
    const TAnchorViewEntry& entry = fFrame.fView[size_t(aIndex.row())];
    // There is room for one pending edit. The glyph is stored with it so that the commit can tell
    // whether the frame still shows that glyph.
    fFrame.fChangeAnchor = {
        fFrame.fActiveFormInfo->SelectedGlyph(), entry.AnchorClassIndex, entry.Mark, entry.ComponentIndex, x, y};
    // Committed once the tree has finished its edit: the commit refills the list.
    QMetaObject::invokeMethod(
        &fFrame,
        [frame = QPointer<TAnchorManagerFrame>(&fFrame)] {
          // The frame may be destroyed before the event loop gets here; the QPointer is null then.
          if (frame) frame->CommitChangeAnchor();
        },
        Qt::QueuedConnection);
    return true;
  }

  // By class, then base (or exit) before mark (or entry), then component.
  void sort(int, Qt::SortOrder aOrder) override {
    // Only the keys in fView change places. Cells find their anchor by key and not by position, so
    // the cached anchors stay valid.
    emit layoutAboutToBeChanged();
    std::stable_sort(fFrame.fView.begin(), fFrame.fView.end(),
                     [](const TAnchorViewEntry& a, const TAnchorViewEntry& b) {
                       if (a.AnchorClassIndex != b.AnchorClassIndex) return a.AnchorClassIndex < b.AnchorClassIndex;
                       if (a.Mark != b.Mark) return !a.Mark;
                       return a.ComponentIndex < b.ComponentIndex;
                     });
    // Turns the whole order round, so within a class marks then come before bases and higher
    // components before lower ones.
    if (aOrder == Qt::DescendingOrder) std::reverse(fFrame.fView.begin(), fFrame.fView.end());
    emit layoutChanged();
  }

  void SetCaptions(const QStringList& aCaptions) {
    fCaptions = aCaptions;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
  }

 private:
  // Made on first use and kept with the model, so none outlives the application.
  const QIcon& Icon(int aState) const {
    // A null icon means not made yet. aState must be 0 to 4, as data() works it out.
    if (fIcons[aState].isNull()) fIcons[aState] = MakeAnchorIcon(aState);
    return fIcons[aState];
  }

  // Effective and Authored use the font manager and the glyph without further tests, so both are
  // checked here, after the tracker has confirmed that it still stands at the counter of these
  // rows.
  bool Available() const {
    return fFrame.fActiveFormInfo != nullptr && fFrame.fActiveFormInfo->IsAvailableAt(fFrame.fViewCounter) &&
           fFrame.fActiveFormInfo->FontManager() != nullptr && fFrame.fActiveFormInfo->SelectedGlyph() != nullptr;
  }

  // The effective anchors of the tracker's glyph and layer, built again
  // whenever the document changed since they were.
  const TEffectiveAnchors* Effective() const {
    if (!Available()) return nullptr;
    TActiveFormInfo& info = *fFrame.fActiveFormInfo;
    TFontContainer& font = info.FontManager()->FontContainer();
    // Three things make the cache stale: none has been built, the rows belong to another tracker
    // state, or the font's change serial has moved. A repaint of many cells therefore builds the
    // anchors once. The returned pointer holds only until the next rebuild or Reset.
    if (!fCache || fCacheCounter != fFrame.fViewCounter || fCacheSerial != font.ChangeSerial()) {
      fCache = std::make_unique<TEffectiveAnchors>(font.FeatureSet().Anchors(), info.SelectedGlyph(), info.EditLayer(),
                                                   info.BaseLayer());
      fCacheCounter = fFrame.fViewCounter;
      fCacheSerial = font.ChangeSerial();
    }
    return fCache.get();
  }

  // Null when the tracker is not available or the key no longer matches an anchor. The row is not
  // checked here, as data() has already done so.
  const TEffectiveAnchor* Find(int aRow) const {
    const TEffectiveAnchors* anchors = Effective();
    if (anchors == nullptr) return nullptr;
    const TAnchorViewEntry& e = fFrame.fView[size_t(aRow)];
    return anchors->Find(e.AnchorClassIndex, e.Mark, e.ComponentIndex);
  }

  // The anchor placed on the edit layer itself; null for inherited,
  // interpolated, missing or NULL ones.
  const TOTGPOSAnchor* Authored(int aRow) const {
    // Checks the row itself because flags() and setData() pass theirs on untested.
    if (!Available() || aRow < 0 || aRow >= int(fFrame.fView.size())) return nullptr;
    TActiveFormInfo& info = *fFrame.fActiveFormInfo;
    const TAnchorViewEntry& e = fFrame.fView[size_t(aRow)];
    const TOTGPOSAnchor* anchor = info.FontManager()->FontContainer().FeatureSet().Anchors().AuthoredAnchor(
        info.SelectedGlyph(), info.EditLayer(), e.AnchorClassIndex, e.Mark, e.ComponentIndex);
    return anchor != nullptr && !anchor->IsNULL ? anchor : nullptr;
  }

  TAnchorManagerFrame& fFrame;
  QStringList fCaptions{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("X"), QStringLiteral("Y")};
  mutable QIcon fIcons[5];
  mutable std::unique_ptr<TEffectiveAnchors> fCache;
  // Start values for the cache stamps; they do not matter until fCache is set, because an empty
  // cache is rebuilt anyway.
  mutable int fCacheCounter = -1;
  mutable int64_t fCacheSerial = -1;
};

TAnchorManagerFrame::TAnchorManagerFrame(QWidget* aOwner) : TBVBaseFrame(aOwner) {
  setObjectName(QStringLiteral("AnchorManagerFrame"));
  // The shared dialogs are only the starting value. The actions read AnchorDialogs each time, and
  // UpdateActions switches Add and Edit off when it is null.
  AnchorDialogs = &TAnchorDialogs::Instance();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tbMain = new QToolBar(this);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  layout->addWidget(tbMain);
  vstAnchors = new QTreeView(this);
  vstAnchors->setObjectName(QStringLiteral("vstAnchors"));
  vstAnchors->setRootIsDecorated(false);
  vstAnchors->setUniformRowHeights(true);
  vstAnchors->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vstAnchors->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstAnchors->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
  vstAnchors->setContextMenuPolicy(Qt::CustomContextMenu);
  fModel = new TAnchorViewModel(*this);
  // The view gets its selection model and the header its four sections from this call, so the
  // selection connections and SetColumnWidths have to come later.
  vstAnchors->setModel(fModel);
  vstAnchors->header()->setStretchLastSection(false);
  layout->addWidget(vstAnchors, 1);

  // The frame owns each action, which lets the toolbar and the popup menu share it. An empty hint
  // or a negative icon index leaves that property unset.
  auto make = [this](const char* aName, const QString& aCaption, const QString& aHint, int aIcon) {
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    if (!aHint.isEmpty()) action->setToolTip(aHint);
    if (aIcon >= 0) action->setIcon(dm().ilIcons16.Icon(aIcon));
    return action;
  };
  acAddAnchor = make("acAddAnchor", QStringLiteral("&Add"), QStringLiteral("Add anchor"), iiAnchor);
  acDeleteAnchor = make("acDeleteAnchor", QStringLiteral("&Delete"), QStringLiteral("Delete anchor"), iiDelete);
  acEdit = make("acEdit", QStringLiteral("&Edit"), QStringLiteral("Edit Anchor"), iiProperties);
  acAnchorManager =
      make("acAnchorManager", QStringLiteral("Anchor Manager"), QStringLiteral("Anchor manager"), iiAnchorClass);
  acAnchorsShow = make("acAnchorsShow", QStringLiteral("Show Anchors"), QStringLiteral("Show Anchors"), iiShowAnchors);
  acAnchorsLock = make("acAnchorsLock", QStringLiteral("Lock Anchors"), QStringLiteral("Lock Anchors"), iiLock);
  for (QAction* action : {acAddAnchor, acDeleteAnchor, acEdit, acAnchorManager, acAnchorsShow, acAnchorsLock})
    tbMain->addAction(action);
  pmPopupmenu = new QMenu(this);
  pmPopupmenu->setObjectName(QStringLiteral("pmPopupmenu"));
  pmPopupmenu->addAction(acAddAnchor);
  pmPopupmenu->addAction(acDeleteAnchor);
  pmPopupmenu->addSeparator();
  pmPopupmenu->addAction(acEdit);
  connect(vstAnchors, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aAt) { pmPopupmenu->popup(vstAnchors->viewport()->mapToGlobal(aAt)); });

  connect(acAddAnchor, &QAction::triggered, this, [this] {
    if (Updating() || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
    TAnchorCommands commands(*fActiveFormInfo->FontManager());
    commands.Dialogs = AnchorDialogs;
    // Adding works from the base layer, whereas deleting and editing use the edit layer. The new
    // anchor is proposed at the origin.
    commands.ShowAddAnchor(fActiveFormInfo->SelectedGlyph(), fActiveFormInfo->BaseLayer(), {0, 0});
    UpdateActions();
  });
  connect(acDeleteAnchor, &QAction::triggered, this, [this] {
    if (fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
    // Deletes what the glyph's own anchor selection holds. TreeSelectionChanged has copied the
    // chosen rows there, so the tree is not asked.
    TAnchorCommands(*fActiveFormInfo->FontManager())
        .DeleteSelectedAnchorsEx(fActiveFormInfo->SelectedGlyph(), fActiveFormInfo->EditLayer());
    UpdateActions();
  });
  connect(acEdit, &QAction::triggered, this, [this] { EditFocused(); });
  connect(acAnchorManager, &QAction::triggered, this, [this] {
    if (Updating() || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
    fActiveFormInfo->FontManager()->ShowAnchorManager();
  });
  connect(acAnchorsShow, &QAction::triggered, this, [this] {
    if (OnShowAnchors) OnShowAnchors();
  });
  connect(acAnchorsLock, &QAction::triggered, this, [this] {
    if (OnLockAnchors) OnLockAnchors();
  });
  connect(vstAnchors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { TreeSelectionChanged(); });
  connect(vstAnchors->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });

  SetColumnCaptions();
  SetColumnWidths();
  // There is no tracker yet, so this starts the frame off disabled.
  UpdateActions();
}

// The list's model reads this frame: it is taken off the list while the frame
// is whole, before the widget base closes a top-level frame and lays the list out.
TAnchorManagerFrame::~TAnchorManagerFrame() {
  if (vstAnchors != nullptr) vstAnchors->setModel(nullptr);
}

// Name and Type are looked up in the current language; X and Y read the same in all of them.
void TAnchorManagerFrame::SetColumnCaptions() {
  TLocalizationManager& texts = TLocalizationManager::Instance();
  fModel->SetCaptions({texts.Text(QStringLiteral("AnchorManager.ColumnName"), QStringLiteral("Name")),
                       texts.Text(QStringLiteral("AnchorManager.ColumnType"), QStringLiteral("Type")),
                       QStringLiteral("X"), QStringLiteral("Y")});
}

void TAnchorManagerFrame::SetColumnWidths() {
  const int ppi = FormPPI(this);
  for (int c = 0; c < 4; ++c) vstAnchors->header()->resizeSection(c, ScaleByPPI(kColumnWidths[c], ppi));
}

void TAnchorManagerFrame::LanguageChanged(QObject* aSender) {
  TBVBaseFrame::LanguageChanged(aSender);
  // The captions are set only once a model with all four columns is there to take them.
  if (fModel != nullptr && fModel->columnCount({}) > 3) SetColumnCaptions();
}

bool TAnchorManagerFrame::event(QEvent* aEvent) {
  // A new density: the columns keep their widths in points.
  if (aEvent->type() == QEvent::ScreenChangeInternal || aEvent->type() == QEvent::StyleChange) SetColumnWidths();
  return TBVBaseFrame::event(aEvent);
}

void TAnchorManagerFrame::StyleChanged() {
  QPalette palette = tbMain->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  tbMain->setPalette(palette);
  // Without this the toolbar would not paint the window colour just set in its palette.
  tbMain->setAutoFillBackground(true);
  // Sent directly to the frame, so event() sets the column widths before this method returns.
  QEvent change(QEvent::StyleChange);
  QApplication::sendEvent(this, &change);
}

// Takes the tracker and shows its state; null, or a tracker without a layer, empties the list. The
// pointer is stored first because Rebuild dereferences it without a test.
void TAnchorManagerFrame::SetData(TActiveFormInfo* aActiveFormInfo, bool aSelectionChangeOnly) {
  fActiveFormInfo = aActiveFormInfo;
  if (fActiveFormInfo != nullptr && fActiveFormInfo->Layer() != nullptr) {
    Rebuild(aSelectionChangeOnly);
  } else {
    // Emptying the rows also drops the tree's selection. The guard keeps that from being written
    // to the glyph as a choice of the user.
    TUpdateGuard guard(fAnchorUpdateCount);
    fView.clear();
    fModel->Reset();
    UpdateActions();
    fViewCounter = fActiveFormInfo != nullptr ? fActiveFormInfo->Counter() : -1;
  }
  // Also needed after Rebuild, which does not update the actions and may have returned at once.
  UpdateActions();
}

// Needs a tracker. While the frame is carrying out a change of its own it does nothing, so the
// rows stay in place under the code that is using them.
void TAnchorManagerFrame::Rebuild(bool aSelectionChangeOnly) {
  if (Updating()) return;
  TUpdateGuard guard(fAnchorUpdateCount);
  TActiveFormInfo& info = *fActiveFormInfo;
  TTrueTypeFontManager* manager = info.FontManager();
  TGlyphContainer* glyph = info.SelectedGlyph();
  // A selection-only change keeps the rows: they are reselected below.
  if (!aSelectionChangeOnly || fViewCounter != info.Counter()) {
    fView.clear();
    // Set before the model is reset, as the model compares this counter with the tracker before it
    // answers for a cell.
    fViewCounter = info.Counter();
    if (manager != nullptr && glyph != nullptr) {
      TFontContainer& font = manager->FontContainer();
      // Brings the reference counts up to date before the cells choose their images by RefCount.
      font.FeatureSet().UpdateReferenceAnchorCounters();
      // Serves only to collect the keys and is gone after this block; the model builds its own set
      // when the first cell asks.
      const TEffectiveAnchors anchors(font.FeatureSet().Anchors(), glyph, info.EditLayer(), info.BaseLayer());
      for (const auto& anchor : anchors) fView.push_back({anchor->ClassId, anchor->Mark, anchor->ComponentIndex});
    }
    fModel->Reset();
    // The rows start in ascending order after each refill, whichever order was chosen before.
    fModel->sort(0, Qt::AscendingOrder);
  }
  Reselect();
  // Taken again in case the calls above have moved the counter; the model would otherwise treat
  // the fresh rows as out of date.
  fViewCounter = info.Counter();
}

// Carries the glyph's anchor selection over to the tree. Rebuild calls it with the guard raised,
// so the change is not sent back to the glyph. A selected anchor without a row is passed over.
void TAnchorManagerFrame::Reselect() {
  TGlyphContainer* glyph = fActiveFormInfo != nullptr ? fActiveFormInfo->SelectedGlyph() : nullptr;
  QItemSelection selection;
  if (glyph != nullptr) {
    const TAnchorSelection& selected = glyph->Layers().AnchorSelection();
    for (int row = 0; row < int(fView.size()); ++row) {
      const TAnchorViewEntry& e = fView[size_t(row)];
      if (selected.AnchorSelectionExists(e.AnchorClassIndex, e.Mark, e.ComponentIndex))
        selection.select(fModel->index(row, 0), fModel->index(row, 3));
    }
  }
  // One call replaces the whole selection, and with no glyph or no match it clears it.
  vstAnchors->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Carries the tree's selection over to the glyph, the opposite way to Reselect.
void TAnchorManagerFrame::TreeSelectionChanged() {
  if (Updating()) return;
  UpdateActions();
  // Rows that belong to an earlier tracker state must not be written to the glyph shown now.
  if (fActiveFormInfo == nullptr || !fActiveFormInfo->IsAvailableAt(fViewCounter)) return;
  TTrueTypeFontManager* manager = fActiveFormInfo->FontManager();
  TGlyphContainer* glyph = fActiveFormInfo->SelectedGlyph();
  if (manager == nullptr || glyph == nullptr) return;
  // The notifications below may lead back to this frame; with the guard raised Rebuild returns and
  // leaves the rows alone.
  TUpdateGuard guard(fAnchorUpdateCount);
  TAnchorSelection chosen;
  for (const QModelIndex& row : vstAnchors->selectionModel()->selectedRows()) {
    const TAnchorViewEntry& e = fView[size_t(row.row())];
    chosen.AddSelection(e.AnchorClassIndex, e.Mark, e.ComponentIndex);
  }
  TAnchorSelection current;
  current.Assign(glyph->Layers().AnchorSelection());
  TAnchorSelection compared;
  compared.Assign(chosen);
  // The comparison works on copies, and an equal selection ends here, so the glyph and its
  // listeners are not disturbed for nothing.
  if (compared.EqualAnchorSelection(current)) return;
  TFontContainer& font = manager->FontContainer();
  // The assignment and its notification fall into one update of the font. Both calls are needed,
  // as the update stays open without EndUpdate.
  font.BeginUpdate();
  glyph->Layers().AnchorSelection().Assign(chosen);
  glyph->AnchorSelectionChanged();
  font.EndUpdate();
  // Delete and Edit depend on the glyph's selection, which was still the old one at the first call
  // above.
  UpdateActions();
}

// Opens the edit dialog for the row that has the focus, which is the tree's current index and not
// its selection.
void TAnchorManagerFrame::EditFocused() {
  if (Updating() || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
  const QModelIndex focused = vstAnchors->currentIndex();
  if (!focused.isValid() || focused.row() >= int(fView.size())) return;
  // A copy, not a reference: SetData can clear fView while the dialog is open.
  const TAnchorViewEntry e = fView[size_t(focused.row())];
  {
    TUpdateGuard guard(fAnchorUpdateCount);
    TAnchorCommands commands(*fActiveFormInfo->FontManager());
    commands.Dialogs = AnchorDialogs;
    commands.EditAnchorDialogEx(fActiveFormInfo->SelectedGlyph(), fActiveFormInfo->EditLayer(), e.AnchorClassIndex,
                                e.Mark, e.ComponentIndex);
  }
  // The guard has kept the rows from being refilled, so a repaint brings in the new values: the
  // cells look their anchors up again, and a moved change serial renews the cache.
  vstAnchors->viewport()->update();
}

void TAnchorManagerFrame::CommitChangeAnchor() {
  // Takes the pending edit and leaves an empty one. If two commits were queued, the second finds
  // no glyph and returns.
  const TChangeAnchor change = std::exchange(fChangeAnchor, TChangeAnchor{});
  if (change.Glyph == nullptr || fActiveFormInfo == nullptr) return;
  TTrueTypeFontManager* manager = fActiveFormInfo->FontManager();
  // The window may have moved to another glyph (or font) before the queued
  // commit: the edit belonged to the glyph shown then and is dropped.
  if (manager == nullptr || fActiveFormInfo->SelectedGlyph() != change.Glyph) return;
  try {
    // The edit layer is read now, at the commit, while class, mark and component come from the row
    // that was edited.
    TAnchorCommands(*manager).ModifyAnchorEx(change.Glyph, fActiveFormInfo->EditLayer(), change.AnchorClassIndex,
                                             change.Mark, change.ComponentIndex, change.X, change.Y);
  } catch (...) {
    // A refused edit leaves the anchor as it was; the list shows it so.
  }
}

// Works out the state of every action from the tracker and the glyph's anchor selection, so it has
// to run after either changes.
void TAnchorManagerFrame::UpdateActions() {
  TTrueTypeFontManager* manager = fActiveFormInfo != nullptr ? fActiveFormInfo->FontManager() : nullptr;
  // Without a font manager there is no glyph either, so the code below needs to test only the
  // glyph.
  TGlyphContainer* glyph = manager != nullptr ? fActiveFormInfo->SelectedGlyph() : nullptr;
  const bool on = glyph != nullptr;
  bool add = false, remove = false, edit = false;
  if (on) {
    TBaseLayer* base = fActiveFormInfo->BaseLayer();
    TGlyphLayerNew* layer = fActiveFormInfo->EditLayer();
    // An anchor can be added only when the base layer is a master.
    add = AnchorDialogs != nullptr && base != nullptr && base->IsMaster();
    remove = layer != nullptr && TAnchorCommands(*manager).CanDeleteSelectedAnchorsEx(glyph, layer);
    const TAnchorSelection& selected = glyph->Layers().AnchorSelection();
    // Edit needs exactly one selected anchor, and that one must be authored on the edit layer; an
    // inherited or interpolated one leaves it off.
    if (AnchorDialogs != nullptr && layer != nullptr && selected.Count() == 1) {
      const TAnchorSelectionItem item = selected[0];
      const TOTGPOSAnchor* anchor = manager->FontContainer().FeatureSet().Anchors().AuthoredAnchor(
          glyph, layer, item.AnchorClassIndex, item.Mark, item.ComponentIndex);
      edit = anchor != nullptr && !anchor->IsNULL && !anchor->AutoAttach();
    }
  }
  acAddAnchor->setEnabled(add);
  acDeleteAnchor->setEnabled(remove);
  acEdit->setEnabled(edit);
  acAnchorManager->setEnabled(on);
  // Show and Lock also need their handlers. A handler set later counts from the next call of this
  // method.
  acAnchorsShow->setEnabled(on && OnShowAnchors != nullptr);
  acAnchorsLock->setEnabled(on && OnLockAnchors != nullptr);
  // Without a glyph the whole frame is disabled, the tree included.
  setEnabled(on);
}

}  // namespace qm
