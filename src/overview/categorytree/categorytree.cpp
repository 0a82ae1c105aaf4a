/*
 * Shows the categories of a manager as a tree with counters and turns clicks, popup commands and
 * drops into callbacks. The model mirrors the category hierarchy in nodes that point into the
 * manager's categories, so it is built after them and cleared before them. A recalculation runs
 * here for a moment, moves to a worker if it takes longer, and then updates hidden rows and
 * settles which category has the focus. Selection and current index are handled apart: SelectNode
 * sets the first, and a change of the second leads to OnCategoryChange. The expansion state is
 * kept in the settings as a list of names.
 */
#include "overview/categorytree/categorytree.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "document/fontcontainer.h"
#include "fontdata/tagsettings.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.uiservice.h"
#include "overview/categories/categories.tree.h"
#include "overview/categories/category.glyphs.h"
#include "overview/glyphlistview/glyphlistview.h"

namespace qm {

namespace {

// The tree with its drag events handed to the frame's drop rules.
class TCategoryTreeView : public QTreeView {
 public:
  TCategoryTreeView(TFrameCategory& aFrame, QWidget* aParent) : QTreeView(aParent), fFrame(aFrame) {}

 protected:
  void dragEnterEvent(QDragEnterEvent* aEvent) override { Decide(aEvent); }
  void dragMoveEvent(QDragMoveEvent* aEvent) override { Decide(aEvent); }
  void dropEvent(QDropEvent* aEvent) override {
    // The drop rules run again here for the final position, which need not be the one the last
    // move event was decided on.
    const QModelIndex index = indexAt(aEvent->position().toPoint());
    if (fFrame.Drop(aEvent->mimeData(), aEvent->source(), index)) {
      // Reporting a copy keeps a source that deletes moved data from removing its own.
      aEvent->setDropAction(Qt::CopyAction);
      aEvent->accept();
    } else {
      aEvent->ignore();
    }
  }

 private:
  void Decide(QDragMoveEvent* aEvent) {
    const QModelIndex index = indexAt(aEvent->position().toPoint());
    if (fFrame.AcceptsDrop(aEvent->mimeData(), aEvent->source(), index)) {
      aEvent->setDropAction(Qt::CopyAction);
      aEvent->accept();
    } else {
      aEvent->ignore();
    }
  }
  TFrameCategory& fFrame;
};

// Links that are not local files are left out, so a drag of web addresses alone counts as no
// files. A null argument gives an empty list.
QStringList LocalFiles(const QMimeData* aMime) {
  QStringList files;
  if (!aMime || !aMime->hasUrls()) return files;
  for (const QUrl& url : aMime->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// Ties go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
int RoundHalfEven(double aValue) { return int(std::nearbyint(aValue)); }

}  // namespace

// ---- the model

TCategoryTreeModel::TCategoryTreeModel(QObject* aParent) : QAbstractItemModel(aParent) {}

TCategoryTreeModel::~TCategoryTreeModel() = default;

void TCategoryTreeModel::Clear() {
  // The view's indexes hold raw node pointers. The reset makes it drop them before the nodes are
  // destroyed.
  beginResetModel();
  fRoot.Children.clear();
  endResetModel();
}

// Appends the subcategories of aCategory below aNode, depth first, and returns the node of the
// first default category met, or null. A virtual category gets no node: its children are attached
// to aNode directly, and if it is the default one, aNode stands for it.
TCategoryTreeModel::TNode* TCategoryTreeModel::AddNodes(TAbstractCategory* aCategory, TNode* aNode) {
  TNode* defaultNode = aCategory->IsDefaultCategory() ? aNode : nullptr;
  for (const auto& owned : aCategory->SubCategories()) {
    TAbstractCategory* sub = owned.get();
    TNode* found = nullptr;
    if (sub->Has(TCategoryFlag::cfVirtual)) {
      found = AddNodes(sub, aNode);
    } else {
      auto node = std::make_unique<TNode>();
      node->Category = sub;
      node->Parent = aNode;
      // The position is fixed when the node is appended. IndexOf relies on it, which holds because
      // nodes are only added at the end and cleared all together.
      node->Row = static_cast<int>(aNode->Children.size());
      // The pointer outlives the move: when Children grows, it moves the owning pointers and not
      // the nodes themselves.
      TNode* raw = node.get();
      aNode->Children.push_back(std::move(node));
      found = AddNodes(sub, raw);
    }
    if (!defaultNode) defaultNode = found;
  }
  return defaultNode;
}

TCategoryTreeModel::TNode* TCategoryTreeModel::Build(TAbstractCategory* aRoot) {
  beginResetModel();
  fRoot.Children.clear();
  TNode* defaultNode = aRoot ? AddNodes(aRoot, &fRoot) : nullptr;
  endResetModel();
  // The hidden root has no index to select, so a default category that maps to it is reported as
  // none.
  return defaultNode == &fRoot ? nullptr : defaultNode;
}

QModelIndex TCategoryTreeModel::IndexOf(const TNode* aNode) const {
  // The hidden root is the invalid index, which is how Qt asks for the top level.
  if (!aNode || aNode == &fRoot) return {};
  return createIndex(aNode->Row, 0, const_cast<TNode*>(aNode));
}

TCategoryTreeModel::TNode* TCategoryTreeModel::NodeOf(const QModelIndex& aIndex) {
  return aIndex.isValid() ? static_cast<TNode*>(aIndex.internalPointer()) : nullptr;
}

TAbstractCategory* TCategoryTreeModel::CategoryOf(const QModelIndex& aIndex) {
  TNode* node = NodeOf(aIndex);
  return node ? node->Category : nullptr;
}

QModelIndex TCategoryTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  const TNode* parent = aParent.isValid() ? NodeOf(aParent) : &fRoot;
  // Rows out of range give an invalid index, so index(0, 0) may be asked of an empty model.
  if (aColumn != 0 || aRow < 0 || aRow >= int(parent->Children.size())) return {};
  return createIndex(aRow, 0, parent->Children[size_t(aRow)].get());
}

QModelIndex TCategoryTreeModel::parent(const QModelIndex& aChild) const {
  const TNode* node = NodeOf(aChild);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TCategoryTreeModel::rowCount(const QModelIndex& aParent) const {
  const TNode* parent = aParent.isValid() ? NodeOf(aParent) : &fRoot;
  return static_cast<int>(parent->Children.size());
}

int TCategoryTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TCategoryTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  TAbstractCategory* category = CategoryOf(aIndex);
  if (!category) return {};
  switch (aRole) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return category->DisplayName();
    case Qt::DecorationRole: {
      const int image = TFrameCategory::ImageIndexOf(category->ImageIndex());
      return dm().ilIcons16.Icon(image);
    }
    case CategoryRole: return QVariant::fromValue(static_cast<void*>(category));
    default: return {};
  }
}

Qt::ItemFlags TCategoryTreeModel::flags(const QModelIndex& aIndex) const {
  // The empty area below the nodes takes drops too, since font files are accepted anywhere on the
  // tree.
  if (!aIndex.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

void TCategoryTreeModel::Refresh() {
  // An empty model has no first and last row to announce.
  if (!fRoot.Children.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// ---- the frame

TFrameCategory::TFrameCategory(QWidget* aOwner)
    : TBVBaseFrame(aOwner), fCatMgr(std::make_unique<TCategoryManager>()) {
  setObjectName(QStringLiteral("FrameCategory"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fTree = new TCategoryTreeView(*this, this);
  fTree->setObjectName(QStringLiteral("vstTree"));
  fTree->setFrameShape(QFrame::NoFrame);
  fTree->setHeaderHidden(true);
  fTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fTree->setIndentation(18);
  fTree->setRootIsDecorated(true);
  fTree->setSelectionMode(QAbstractItemView::SingleSelection);
  fTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  fTree->setIconSize(QSize(16, 16));
  fTree->setAcceptDrops(true);
  // Drag events arrive at the viewport of a scrolling view, so it has to accept them as well as
  // the tree.
  fTree->viewport()->setAcceptDrops(true);
  fTree->setDropIndicatorShown(false);
  fTree->setDragDropMode(QAbstractItemView::DropOnly);
  fTree->setAutoExpandDelay(700);
  fTree->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(fTree);
  fModel = new TCategoryTreeModel(this);
  fTree->setModel(fModel);
  fTree->setItemDelegate(new TCategoryNodeDelegate(*this));

  fPopup = new QMenu(this);
  fPopup->setObjectName(QStringLiteral("TBpmCategory"));
  fAddCharacters = fPopup->addAction(QStringLiteral("&Add Character(s)..."));
  fCompleteCategory = fPopup->addAction(QStringLiteral("&Complete Category"));
  fMissingGlyphs = fPopup->addAction(QStringLiteral("&Missing Glyphs..."));
  auto click = [this](TCategoryPopupAction aAction) {
    // The category is looked up at the click, not when the menu opened, so an action without a
    // selection does nothing.
    TAbstractCategory* category = GetSelectedCategory();
    if (category && OnCategoryPopupClick) OnCategoryPopupClick(this, category, aAction);
  };
  connect(fAddCharacters, &QAction::triggered, this, [click] { click(TCategoryPopupAction::cpaAddCharacters); });
  connect(fCompleteCategory, &QAction::triggered, this, [click] { click(TCategoryPopupAction::cpaCompleteCategory); });
  connect(fMissingGlyphs, &QAction::triggered, this, [click] { click(TCategoryPopupAction::cpaMissingGlyphs); });
  connect(fPopup, &QMenu::aboutToShow, this, [this] { PopupInit(); });
  connect(fTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& aAt) {
    const QModelIndex index = fTree->indexAt(aAt);
    // The popup works on the selected category, so the node under the pointer is selected before
    // PopupInit asks for it.
    if (index.isValid()) SelectNode(index);
    fPopup->popup(fTree->viewport()->mapToGlobal(aAt));
  });

  connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& aCurrent, const QModelIndex&) {
            // A handler called earlier for the same signal may have moved the current index again;
            // an outdated signal is not passed on.
            if (aCurrent.isValid() && aCurrent == fTree->currentIndex()) FocusChanged(aCurrent);
          });
  connect(fTree, &QTreeView::expanded, this, [this](const QModelIndex&) { StoreColCat(); });
  connect(fTree, &QTreeView::collapsed, this, [this](const QModelIndex&) { StoreColCat(); });

  BuildCategoryTree(*fCatMgr);
  // Set after the categories are built, so an announcement made during the build does not reach
  // the tree. The nodes themselves come with Initialize.
  fCatMgr->OnChange = [this](TCategoryManager*, TAbstractCategory* aCategory) { CategoryAnnounced(aCategory); };
}

TFrameCategory::~TFrameCategory() {
  // The callback captures this frame, so it is cut before anything it uses goes away.
  fCatMgr->OnChange = nullptr;
  // The nodes point into the categories: drop them first.
  fTree->setModel(nullptr);
  fModel->Clear();
}

void TFrameCategory::Initialize() { BuildTreeView(); }

// Maps a category image to its place in the icon list: ciiNone has a fixed icon, the others follow
// their ordinal, so ordinal 3 gives 162.
int TFrameCategory::ImageIndexOf(TCategoryImageIndex aIndex) {
  return aIndex == TCategoryImageIndex::ciiNone ? 199 : 159 + int(aIndex);
}

// Splits a row between caption and counter. A content rectangle at x 20 with width 200 and a
// counter 30 wide has its right edge at 220: the counter spans x 182 to 217 and the caption is 162
// wide, ending at 181, just before it.
TCategoryNodeLayout TFrameCategory::LayoutNode(const QRect& aContent, int aCounterWidth) {
  TCategoryNodeLayout layout;
  layout.Caption = aContent;
  // The right edge as the rectangle's exclusive right.
  const int right = aContent.left() + aContent.width();
  // The test is on the right edge, not the width, so a deeply indented node keeps its counter as
  // long as its row reaches far enough. Otherwise the caption takes the whole width.
  if (right > 150) {
    layout.ShowCounter = true;
    layout.Counter = QRect(QPoint(right - aCounterWidth - 8, aContent.top()), QPoint(right - 2 - 1, aContent.bottom()));
    layout.Caption.setWidth(std::max(0, aContent.width() - aCounterWidth - 8));
  }
  return layout;
}

// Joins names with bars, in a form FromDelimitedText reads back unchanged. Names that are empty or
// contain a blank, control character, quote or bar are quoted, with inner quotes doubled: the
// names Latin and Old Italic become Latin|"Old Italic".
QString TFrameCategory::DelimitedText(const QStringList& aNames) {
  QStringList parts;
  for (const QString& name : aNames) {
    bool quote = name.isEmpty();
    for (QChar c : name)
      if (c.unicode() <= u' ' || c == QLatin1Char('"') || c == QLatin1Char('|')) quote = true;
    if (quote) {
      QString escaped = name;
      escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      parts << QLatin1Char('"') + escaped + QLatin1Char('"');
    } else {
      parts << name;
    }
  }
  return parts.join(QLatin1Char('|'));
}

// Reads names separated by bars or blanks: a b|c gives three names. Two bars in a row give an
// empty name between them, while a bar at the very end adds none. A quote that is never closed
// takes the rest of the text.
QStringList TFrameCategory::FromDelimitedText(const QString& aText) {
  QStringList names;
  int i = 0;
  const int n = int(aText.size());
  auto skipBlanks = [&] {
    while (i < n && aText.at(i).unicode() <= u' ') ++i;
  };
  skipBlanks();
  while (i < n) {
    QString name;
    if (aText.at(i) == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (aText.at(i) == QLatin1Char('"')) {
          // A doubled quote inside quotes is one literal quote; a single one ends the name.
          if (i + 1 < n && aText.at(i + 1) == QLatin1Char('"')) {
            name += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += aText.at(i++);
      }
    } else {
      while (i < n && aText.at(i).unicode() > u' ' && aText.at(i) != QLatin1Char('|')) name += aText.at(i++);
    }
    names << name;
    skipBlanks();
    if (i < n && aText.at(i) == QLatin1Char('|')) {
      ++i;
      skipBlanks();
    }
  }
  return names;
}

// Rebuilds the nodes and restores which of them are open. The model's reset has made the view
// forget hidden and expanded rows, so both are set anew from the categories and the settings.
void TFrameCategory::BuildTreeView() {
  QStringList names = FromDelimitedText(AppSettings().OverviewColCat);
  names.sort(Qt::CaseSensitive);
  names.removeDuplicates();
  fCollapsed = names;
  // Each setExpanded emits a signal that leads to StoreColCat. Without the flag the first one
  // would overwrite the stored list with a half-restored tree.
  fSkipStoreColCat = true;
  try {
    fDefaultCategoryNode = fModel->Build(fCatMgr->RootItem());
    UpdateTreeVisibility();
    std::function<void(const QModelIndex&)> expand = [&](const QModelIndex& aParent) {
      for (int row = 0; row < fModel->rowCount(aParent); ++row) {
        const QModelIndex index = fModel->index(row, 0, aParent);
        TAbstractCategory* category = TCategoryTreeModel::CategoryOf(index);
        if (fModel->rowCount(index) == 0) continue;
        const bool initiallyCollapsed = category->Has(TCategoryFlag::cfInitiallyCollapsed);
        const bool listed = fCollapsed.contains(category->DisplayName());
        // The list holds the nodes that differ from their default state. A normal category is open
        // unless listed; an initially collapsed one is closed unless listed.
        const bool expanded = initiallyCollapsed == listed;
        if (fTree->isExpanded(index) != expanded) fTree->setExpanded(index, expanded);
        expand(index);
      }
    };
    expand(QModelIndex());
  } catch (...) {
    // Left set, the flag would stop later expansions from ever being stored.
    fSkipStoreColCat = false;
    throw;
  }
  fSkipStoreColCat = false;
}

// Collects anew the nodes whose state differs from their default, the reverse of the test in
// BuildTreeView, and writes them to the settings. Nodes without children have no state to keep and
// are passed over.
void TFrameCategory::StoreColCat() {
  if (fSkipStoreColCat) return;
  QStringList names;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& aParent) {
    for (int row = 0; row < fModel->rowCount(aParent); ++row) {
      const QModelIndex index = fModel->index(row, 0, aParent);
      if (fModel->rowCount(index) == 0) continue;
      TAbstractCategory* category = TCategoryTreeModel::CategoryOf(index);
      if (fTree->isExpanded(index) == category->Has(TCategoryFlag::cfInitiallyCollapsed))
        names << category->DisplayName();
      walk(index);
    }
  };
  walk(QModelIndex());
  names.sort(Qt::CaseSensitive);
  names.removeDuplicates();
  fCollapsed = names;
  AppSettings().OverviewColCat = DelimitedText(fCollapsed);
}

void TFrameCategory::UpdateTreeVisibility() {
  // Hiding rows one by one would repaint for each; the tree is painted once, after the walk.
  fTree->setUpdatesEnabled(false);
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& aParent) {
    for (int row = 0; row < fModel->rowCount(aParent); ++row) {
      const QModelIndex index = fModel->index(row, 0, aParent);
      fTree->setRowHidden(row, aParent, !TCategoryTreeModel::CategoryOf(index)->Visible());
      // The walk also goes below hidden nodes, so their children have the right state when the
      // parent is shown again.
      walk(index);
    }
  };
  walk(QModelIndex());
  fTree->setUpdatesEnabled(true);
  fModel->Refresh();
}

// Looks at the node's own row only: a node below a collapsed or hidden parent still counts as
// visible.
bool TFrameCategory::IsNodeVisible(const TAbstractCategory* aCategory) const {
  const QModelIndex index = FindNodeByCategory(aCategory);
  return index.isValid() && !fTree->isRowHidden(index.row(), index.parent());
}

// Finds a node to show in place of aIndex, which is not tried itself: first the visible siblings
// after it, then those before it, nearest first. From row 2 of five the order is 3, 4, 1, 0. With
// none left it gives the default node, or an invalid index if there is none.
QModelIndex TFrameCategory::Fallback(const QModelIndex& aIndex) const {
  const QModelIndex parent = aIndex.parent();
  for (int row = aIndex.row() + 1; row < fModel->rowCount(parent); ++row)
    if (!fTree->isRowHidden(row, parent)) return fModel->index(row, 0, parent);
  for (int row = aIndex.row() - 1; row >= 0; --row)
    if (!fTree->isRowHidden(row, parent)) return fModel->index(row, 0, parent);
  return fModel->IndexOf(fDefaultCategoryNode);
}

// Changes the selection but not the current index, so it does not lead to FocusChanged by itself.
// Callers move the current index afterwards with NoUpdate, which leaves this selection alone.
void TFrameCategory::SelectNode(const QModelIndex& aIndex) {
  fTree->selectionModel()->select(aIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

namespace {

// Counts the category itself along with its descendants, so the result is at least 1; a category
// with two leaves gives 3.
int32_t CountCategories(const TAbstractCategory* aCategory) {
  int32_t count = 1;
  for (const auto& child : aCategory->SubCategories()) count += CountCategories(child.get());
  return count;
}

// One recalculation pass on the worker; the dialog's cancel stops it before
// the next category, and the bar moves with the categories visited.
class TCategoryPassThread final : public TProgressThreadEx {
 public:
  TCategoryPassThread(TCategoryManager& aManager, TFontContainer& aFont, bool aFull)
      : TProgressThreadEx(QStringLiteral("TCategoryPassThread")), fManager(aManager), fFont(aFont), fFull(aFull) {}

 protected:
  void ExecuteWork() override {
    const QString title = QStringLiteral("Updating categories");
    const int32_t total = CountCategories(fManager.RootItem());
    int32_t visited = 0;
    fManager.StopRequested = [&] {
      // With 20 categories the sixth call reports 5 * 100 / 20, or 25 percent. The product is
      // formed in 64 bits so that a large count cannot overflow it.
      UpdateProgress(title, int32_t(int64_t(visited++) * 100 / std::max(total, 1)));
      return Terminated();
    };
    struct TDisconnect {
      TCategoryManager& Manager;
      // The callback refers to locals of this method, so it must be gone however the method is
      // left, the abort below included.
      ~TDisconnect() { Manager.StopRequested = nullptr; }
    } disconnect{fManager};
    UpdateProgress(title, 0, true);
    fManager.RecalculateCategories(fFont, fFull);
    // A stopped pass returns like a finished one; raising here is what tells the two apart.
    if (fManager.LastPassStopped()) RaiseAborted();
  }

 private:
  TCategoryManager& fManager;
  TFontContainer& fFont;
  bool fFull;
};

}  // namespace

// Runs a pass and gathers the failures of single categories, so they are told in one list on the
// caller's thread rather than one by one from the worker.
void TFrameCategory::RecalculateCategories(TFontContainer& aFontContainer, bool aFull, IUIService* aUI) {
  // A count may raise on the worker's thread: the failures wait for the
  // pass's end to be told.
  std::mutex guard;
  QStringList failures;
  fCatMgr->OnFailure = [&](TAbstractCategory* aCategory, const QString& aMessage) {
    // The handler may run on the worker's thread, where appending without the lock would race.
    const std::lock_guard<std::mutex> lock(guard);
    failures << aCategory->Name() + QStringLiteral(": ") + aMessage;
  };
  struct TDisconnect {
    TCategoryManager& Manager;
    // The failure handler refers to the lock and list above, which end with this call.
    ~TDisconnect() { Manager.OnFailure = nullptr; }
  } disconnect{*fCatMgr};
  RecalculatePass(aFontContainer, aFull, aUI);
  if (!failures.isEmpty() && OnCategoryFailure) OnCategoryFailure(this, failures);
}

// Recalculates in up to two steps, then repairs the focus. Without a UI service, or with fewer
// than kLongPassGlyphs glyphs, the whole pass runs here. Otherwise it runs here for about
// kMomentMs, and only what is left goes to a worker with a progress dialog.
void TFrameCategory::RecalculatePass(TFontContainer& aFontContainer, bool aFull, IUIService* aUI) {
  bool rest = false;
  if (aUI && aFontContainer.Count() >= kLongPassGlyphs) {
    // Here while the pass is quick; a category counted here keeps its
    // fingerprint, so the worker's pass goes on where this one stopped.
    const std::function<int64_t()> clock = Clock ? Clock : [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
    const int64_t start = clock();
    // Asked between categories, so one slow category can carry the pass beyond the limit.
    fCatMgr->StopRequested = [&] { return clock() - start > kMomentMs; };
    struct TDisconnect {
      TCategoryManager& Manager;
      ~TDisconnect() { Manager.StopRequested = nullptr; }
    } disconnect{*fCatMgr};
    fCatMgr->RecalculateCategories(aFontContainer, aFull);
    // False when everything was counted within the moment; then no dialog appears.
    rest = fCatMgr->LastPassStopped();
  }
  if (rest) {
    // The categories announce themselves on the main thread, once the
    // worker is done.
    std::mutex guard;
    // Kept in the order of their first announcement, each category once.
    std::vector<TAbstractCategory*> announced;
    // The window's own handler and the tree's painting come back however
    // the pass ends.
    struct TDeferred {
      TCategoryManager& Manager;
      QTreeView* Tree;
      TCategoryChanged OnChange;
      bool Done = false;
      // Called directly after a normal pass and again by the destructor, which does the work when
      // an exception skips the direct call. Done keeps the second call from replacing the handler
      // with the one already moved away.
      void Restore() {
        if (Done) return;
        Done = true;
        Manager.OnChange = std::move(OnChange);
        Tree->setUpdatesEnabled(true);
      }
      ~TDeferred() { Restore(); }
    } deferred{*fCatMgr, fTree, std::move(fCatMgr->OnChange)};
    // Takes the place of the window's handler during the worker's pass and only notes the
    // category, because that handler touches widgets, which belong to the main thread.
    fCatMgr->OnChange = [&](TCategoryManager*, TAbstractCategory* aCategory) {
      const std::lock_guard<std::mutex> lock(guard);
      if (std::find(announced.begin(), announced.end(), aCategory) == announced.end()) announced.push_back(aCategory);
    };
    // Nor does the tree paint counts the worker is writing.
    fTree->setUpdatesEnabled(false);
    {
      // The thread object ends with this block, before the painting and the handler are restored.
      TCategoryPassThread thread(*fCatMgr, aFontContainer, aFull);
      aUI->RunWithProgress(thread, QStringLiteral("Updating categories"));
    }
    // Has to precede the loop: with the noting handler still in place, the announcements would not
    // reach the tree.
    deferred.Restore();
    for (TAbstractCategory* category : announced) fCatMgr->Changed(category);
  } else if (!aUI || aFontContainer.Count() < kLongPassGlyphs) {
    fCatMgr->RecalculateCategories(aFontContainer, aFull);
  }
  // Read after the pass, because an announcement during it may have moved the focus.
  const QModelIndex focused = fTree->currentIndex();
  UpdateTreeVisibility();
  QModelIndex show;
  if (!focused.isValid()) {
    show = Fallback(fModel->index(0, 0));
  } else if (fTree->isRowHidden(focused.row(), focused.parent())) {
    // A hidden row must not stay selected, or popup commands would still act on its category.
    fTree->selectionModel()->select(focused, QItemSelectionModel::Deselect);
    show = Fallback(focused);
  } else {
    show = focused;
  }
  if (!show.isValid()) return;
  SelectNode(show);
  // Setting the index that is already current emits no signal, yet its counts may have changed, so
  // the handler is called directly. Otherwise the signal does it.
  if (show == fTree->currentIndex())
    FocusChanged(show);
  else
    fTree->selectionModel()->setCurrentIndex(show, QItemSelectionModel::NoUpdate);
}

void TFrameCategory::FocusChanged(const QModelIndex& aIndex) {
  TAbstractCategory* category = TCategoryTreeModel::CategoryOf(aIndex);
  if (!category || !OnCategoryChange) return;
  // Runs from the tree's signals: nothing may leave it into the event loop.
  try {
    OnCategoryChange(this, category);
  } catch (const std::exception& e) {
    qWarning("Category %s could not be shown: %s", qUtf8Printable(category->Name()), e.what());
  }
}

// Brings an announced category into focus. Visibility is updated first, since the new count may be
// what makes its row appear. A category that is already current is shown again directly, because
// no signal would come.
void TFrameCategory::CategoryAnnounced(TAbstractCategory* aCategory) {
  UpdateTreeVisibility();
  const QModelIndex index = FindNodeByCategory(aCategory);
  if (!index.isValid()) return;
  if (index == fTree->currentIndex()) {
    FocusChanged(index);
    return;
  }
  SelectNode(index);
  fTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Moves selection and focus to the category. If it is already current, OnCategoryChange does not
// run again; a category without a node is ignored.
void TFrameCategory::FocusCategory(const TAbstractCategory* aCategory) {
  const QModelIndex index = FindNodeByCategory(aCategory);
  if (!index.isValid()) return;
  SelectNode(index);
  fTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

TAbstractCategory* TFrameCategory::GetFocusedCategory() const {
  return TCategoryTreeModel::CategoryOf(fTree->currentIndex());
}

// The selection can differ from the focused node, and the popup goes by the selection.
TAbstractCategory* TFrameCategory::GetSelectedCategory() const {
  const QModelIndexList selected = fTree->selectionModel()->selectedRows();
  return selected.isEmpty() ? nullptr : TCategoryTreeModel::CategoryOf(selected.first());
}

TAbstractCategory* TFrameCategory::GetGlyphsCategory() const {
  // Only the direct children of the root are searched, not the levels below.
  for (const auto& owned : fCatMgr->RootItem()->SubCategories())
    if (auto* glyphs = dynamic_cast<TAllGlyphCategory*>(owned.get())) return glyphs;
  return nullptr;
}

// Searches the nodes depth first, hidden ones included. A virtual category has no node and gives
// an invalid index, which callers treat as nothing to do.
QModelIndex TFrameCategory::FindNodeByCategory(const TAbstractCategory* aCategory) const {
  if (!aCategory) return {};
  std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& aParent) -> QModelIndex {
    for (int row = 0; row < fModel->rowCount(aParent); ++row) {
      const QModelIndex index = fModel->index(row, 0, aParent);
      if (TCategoryTreeModel::CategoryOf(index) == aCategory) return index;
      if (const QModelIndex found = walk(index); found.isValid()) return found;
    }
    return {};
  };
  return walk(QModelIndex());
}

void TFrameCategory::SetExpanded(const TAbstractCategory* aCategory, bool aValue) {
  const QModelIndex index = FindNodeByCategory(aCategory);
  // A change of state emits the tree's signal and so is stored in the settings like one made by
  // the user.
  if (index.isValid()) fTree->setExpanded(index, aValue);
}

bool TFrameCategory::IsExpanded(const TAbstractCategory* aCategory) const {
  const QModelIndex index = FindNodeByCategory(aCategory);
  return index.isValid() && fTree->isExpanded(index);
}

void TFrameCategory::ReinitDPIAwareness(int aCurrentPPI) {
  fNodeHeight = ScaleByPPI(16, aCurrentPPI) + 2;
  // The delegate takes row heights from fNodeHeight, so the tree has to ask for the size hints
  // again.
  fTree->doItemsLayout();
}

void TFrameCategory::StyleChanged() {
  QPalette palette = fTree->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
  // The delegate draws unselected captions in the Text colour, so they take on the window's text
  // colour here.
  palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::WindowText));
  fTree->setPalette(palette);
}

QAction* TFrameCategory::PopupAction(TCategoryPopupAction aAction) const {
  switch (aAction) {
    case TCategoryPopupAction::cpaAddCharacters: return fAddCharacters;
    case TCategoryPopupAction::cpaCompleteCategory: return fCompleteCategory;
    case TCategoryPopupAction::cpaMissingGlyphs: return fMissingGlyphs;
  }
  return nullptr;
}

// Asks the owner which commands suit the selected category, just before the menu shows. Without a
// selection or a handler the actions keep their last state.
void TFrameCategory::PopupInit() {
  TAbstractCategory* category = GetSelectedCategory();
  if (!category || !OnCategoryPopupInit) return;
  bool enabled = true;
  OnCategoryPopupInit(this, category, TCategoryPopupAction::cpaAddCharacters, enabled);
  // This command disappears when it does not apply, while the other two are only greyed.
  fAddCharacters->setVisible(enabled);
  // The handler answers through the reference, so each question starts again from true.
  enabled = true;
  OnCategoryPopupInit(this, category, TCategoryPopupAction::cpaCompleteCategory, enabled);
  fCompleteCategory->setEnabled(enabled);
  enabled = true;
  OnCategoryPopupInit(this, category, TCategoryPopupAction::cpaMissingGlyphs, enabled);
  fMissingGlyphs->setEnabled(enabled);
}

// ---- drops

namespace {

// A null category, as over the empty area, fails every cast and is no target.
bool IsGlyphDropTarget(const TAbstractCategory* aCategory) {
  return dynamic_cast<const TExportCategory*>(aCategory) || dynamic_cast<const TTagCategoryBase*>(aCategory) ||
         dynamic_cast<const TGlyphTypeCategory*>(aCategory);
}

}  // namespace

// Decides for both hovering and dropping. Local files are accepted anywhere on the tree; glyphs
// only while the grid is dragging them, and only over a category that can take them.
bool TFrameCategory::AcceptsDrop(const QMimeData* aMime, const QObject* aSource, const QModelIndex& aIndex) const {
  if (!aMime) return false;
  // Another control's drag is refused; the grid's drags of glyphs are not.
  if (aSource && aSource != fGrid) return false;
  if (!LocalFiles(aMime).isEmpty()) return true;
  return fGrid && fGrid->IsDragging() && aMime->hasFormat(QString::fromLatin1(kGlyphDragMimeType)) &&
         IsGlyphDropTarget(TCategoryTreeModel::CategoryOf(aIndex));
}

bool TFrameCategory::Drop(const QMimeData* aMime, const QObject* aSource, const QModelIndex& aIndex) {
  // Drop is public to the view's event and checks the rules itself instead of relying on an
  // earlier move event.
  if (!AcceptsDrop(aMime, aSource, aIndex)) return false;
  const QStringList files = LocalFiles(aMime);
  if (!files.isEmpty()) {
    if (DragFontFiles) DragFontFiles(this, files);
    return true;
  }
  TAbstractCategory* category = TCategoryTreeModel::CategoryOf(aIndex);
  // Without a command target a glyph drop is refused, and the view then ignores the event.
  if (!fDropCommands || !category) return false;
  if (auto* exports = dynamic_cast<TExportCategory*>(category)) {
    // Each branch that runs a command calls this first; the refusing branch does not.
    fDropCommands->SyncNeeded();
    fDropCommands->IncludeSelectionInExports(exports->GetExportTag());
  } else if (dynamic_cast<TTagCategoryNone*>(category)) {
    fDropCommands->SyncNeeded();
    // There is no tag index to take from this category, so -1 is passed where a tag category
    // passes its own.
    fDropCommands->TagSelection(-1, false, TSelectionTarget::stGlyphs);
  } else if (auto* tag = dynamic_cast<TTagCategory*>(category)) {
    fDropCommands->SyncNeeded();
    fDropCommands->TagSelection(tag->TagIndex(), false, TSelectionTarget::stGlyphs);
  } else if (auto* type = dynamic_cast<TGlyphTypeCategory*>(category)) {
    fDropCommands->SyncNeeded();
    fDropCommands->SetSelectionType(type->GetGlyphType());
  } else {
    return false;
  }
  return true;
}

// ---- the node delegate

QSize TCategoryNodeDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
  QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
  // The width stays the style's, while the height comes from the frame, so all rows follow its
  // scaling.
  size.setHeight(fFrame.DefaultNodeHeight());
  return size;
}

void TCategoryNodeDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                  const QModelIndex& aIndex) const {
  TAbstractCategory* category = TCategoryTreeModel::CategoryOf(aIndex);
  QStyleOptionViewItem option = aOption;
  initStyleOption(&option, aIndex);
  // With the text cleared the style draws background, selection and icon only. Caption and counter
  // are drawn below, since they share the row's width.
  option.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);
  if (!category) return;
  QRect content = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
  content.adjust(3, 0, -3, 0);
  const bool selected = option.state & QStyle::State_Selected;
  const bool focused = widget && widget->hasFocus();
  QColor text = option.palette.color(QPalette::Text);
  if (selected)
    text = option.palette.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
  // The view uses one painter for many rows, so pen, font and brush must be put back at the end.
  aPainter->save();
  aPainter->setPen(text);
  aPainter->setFont(option.font);
  const QFontMetrics metrics(option.font);
  const QString progress = category->DisplayProgress();
  // An empty counter is laid out with width 0, so on a wide enough row the caption still gives up
  // the 8 pixels of margin.
  const TCategoryNodeLayout layout =
      TFrameCategory::LayoutNode(content, progress.isEmpty() ? 0 : metrics.horizontalAdvance(progress));
  if (layout.ShowCounter && !progress.isEmpty())
    aPainter->drawText(layout.Counter, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       metrics.elidedText(progress, Qt::ElideRight, layout.Counter.width()));
  aPainter->drawText(layout.Caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(category->DisplayName(), Qt::ElideRight, layout.Caption.width()));
  // The tag flag in the picture area.
  if (auto* tag = dynamic_cast<TTagCategory*>(category); tag && tag->TagEntry()) {
    const int s = option.decorationSize.height();
    // For a 16 pixel icon g is 4, so the pennant is h = 8 high, the pole w = 2 wide and the gap m
    // = 1.
    const int g = RoundHalfEven((s + 4) * 0.22), h = 2 * g, w = RoundHalfEven((s + 24) / 20.0),
              m = RoundHalfEven(s / 16.0);
    // Centres the flag in the icon square: with the values above k is 5 and the pole starts at x0
    // + 16 - 5 - 8 - 2 - 1, which is x0 itself.
    const int k = (s - h + w + m) / 2;
    const int x0 = content.left() - s, y0 = content.center().y() - s / 2;
    const int left = x0 + s - k - h - w - m;
    // Built from two corners, which are both inside the rectangle, hence the -1. At 16 pixels the
    // pole covers y0 + 1 to y0 + 13.
    const QRect pole(QPoint(left, y0 + m), QPoint(left + w - 1, y0 + s - 2 * m - 1));
    aPainter->fillRect(pole, QColor(0x80, 0x80, 0x80));
    const TAlphaColor c = tag->TagEntry()->TagColor();
    aPainter->setPen(QColor(0x80, 0x80, 0x80));
    // The colour is packed as alpha, red, green, blue from the top byte down. 0xFF3366CC paints
    // red 0x33, green 0x66, blue 0xCC; the alpha is dropped, so the pennant is opaque.
    aPainter->setBrush(QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
    const int px = left + w + m, top = y0 + m;
    // A triangle pointing right, with its upright side along the pole. At 16 pixels its corners
    // are (x0 + 3, y0 + 1), (x0 + 3, y0 + 9) and (x0 + 11, y0 + 5).
    const QPoint points[3] = {QPoint(px, top), QPoint(px, top + h), QPoint(px + h, top + h / 2)};
    aPainter->drawPolygon(points, 3);
  }
  aPainter->restore();
}

}  // namespace qm
