#include "designer/classtree.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <unordered_set>

#include "document/glyphcontainer.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"

namespace qm {

namespace {

// Rows without the focus rectangle.
class TNoFocusDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    aOption->state &= ~QStyle::State_HasFocus;
  }
};

QString SourceText(TGlyphClassSource aSource) {
  switch (aSource) {
    case TGlyphClassSource::gcsAuto:
      return QStringLiteral("Auto");
    case TGlyphClassSource::gcsFont:
      return QStringLiteral("Font");
    case TGlyphClassSource::gcsUser:
      return QStringLiteral("User");
    case TGlyphClassSource::gcsSingle:
      return QStringLiteral("Single");
    default:
      return QStringLiteral("Unknown");
  }
}

constexpr int kHintGlyphs = 5;

}  // namespace

// ---- model

int TClassTreeModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : int(fNodes.size());
}

QVariant TClassTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid() || aIndex.row() >= int(fNodes.size())) return {};
  const TGlyphClass* glyphClass = fNodes[size_t(aIndex.row())]->GlyphClass();
  if (aRole == Qt::DisplayRole) return TKerningSetGroupTree::NodeText(glyphClass);
  if (aRole == Qt::ToolTipRole) return TKerningSetGroupTree::NodeHint(glyphClass);
  return {};
}

// ---- tree

TKerningSetGroupTree::TKerningSetGroupTree(QWidget* aOwner, TOpenTypeFeatureSet* aFeatureSet)
    : QTreeView(aOwner),
      fFeatureSet(aFeatureSet),
      fModel(new TClassTreeModel(this)),
      fStoredSelection(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)) {
  setObjectName(QStringLiteral("fTree"));
  setFrameShape(QFrame::NoFrame);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TNoFocusDelegate(this));
  setModel(fModel);
}

TKerningSetGroupTree::~TKerningSetGroupTree() = default;

QString TKerningSetGroupTree::NodeText(const TGlyphClass* aClass) {
  const QString text = QStringLiteral("%1 (%2)").arg(aClass->Name()).arg(aClass->GlyphCount());
  return aClass->RefCount() != 0 ? text : text + QStringLiteral(" <- not used!");
}

QString TKerningSetGroupTree::NodeHint(const TGlyphClass* aClass) {
  QString hint = QStringLiteral("Source: ") + SourceText(aClass->Source());
  const int count = aClass->GlyphCount();
  for (int i = 0; i < std::min(count, kHintGlyphs); ++i) hint += QStringLiteral("\r\n") + aClass->Glyph(i)->Name();
  if (count > kHintGlyphs) hint += QStringLiteral("\r\nAnd %1 more glyph(s)").arg(count - kHintGlyphs);
  return hint;
}

int TKerningSetGroupTree::CompareNodes(const TGlyphClass* aFirst, const TGlyphClass* aSecond) {
  return NaturalCompareStr(aFirst->Name(), aSecond->Name());
}

TClassNodeData* TKerningSetGroupTree::GetNodeData(int aRow) const {
  if (aRow < 0 || aRow >= NodeCount()) return nullptr;
  return fModel->fNodes[size_t(aRow)].get();
}

TGlyphClass* TKerningSetGroupTree::NodeClass(int aRow) const {
  TClassNodeData* data = GetNodeData(aRow);
  return data ? data->GlyphClass() : nullptr;
}

int TKerningSetGroupTree::RowOf(const TGlyphClass* aClass) const {
  for (int i = 0; i < NodeCount(); ++i)
    if (NodeClass(i) == aClass) return i;
  return -1;
}

QList<int> TKerningSetGroupTree::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TKerningSetGroupTree::GetSelection(TGlyphClassReferenceList& aSelection) const {
  for (int row : SelectedRows()) aSelection.Add(NodeClass(row));
}

int TKerningSetGroupTree::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TKerningSetGroupTree::SelectRow(int aRow) {
  if (aRow < 0 || aRow >= NodeCount()) return;
  selectionModel()->setCurrentIndex(fModel->index(aRow), QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
}

void TKerningSetGroupTree::MoveNode(int aFrom, int aTo) {
  if (aFrom == aTo || aFrom < 0 || aTo < 0 || aFrom >= NodeCount() || aTo >= NodeCount()) return;
  // Qt's destination is the row before which the node lands.
  fModel->beginMoveRows(QModelIndex(), aFrom, aFrom, QModelIndex(), aTo > aFrom ? aTo + 1 : aTo);
  auto node = std::move(fModel->fNodes[size_t(aFrom)]);
  fModel->fNodes.erase(fModel->fNodes.begin() + aFrom);
  fModel->fNodes.insert(fModel->fNodes.begin() + aTo, std::move(node));
  fModel->endMoveRows();
}

void TKerningSetGroupTree::SetKeepSortedByName(bool aValue) {
  if (aValue == fKeepSortedByName) return;
  fKeepSortedByName = aValue;
  Rebuild(true, nullptr);
}

void TKerningSetGroupTree::Rebuild(bool aKeepSelection, TGlyphClass* aGlyphClass) {
  fRebuilding = true;
  setUpdatesEnabled(false);
  const QString filter = Trim(fFilter).toLower();
  // Nodes may name classes freed since the last rebuild: only those still
  // in the set are stored, but a selection of freed ones counts as one.
  bool stored = false;
  if (aKeepSelection) {
    const auto& list = fFeatureSet->GlyphClasses().List();
    const std::unordered_set<const TGlyphClass*> live(list.begin(), list.end());
    for (int row : SelectedRows()) {
      stored = true;
      if (live.count(NodeClass(row))) fStoredSelection->Add(NodeClass(row));
    }
    TGlyphClass* focused = NodeClass(FocusedRow());
    stored = stored || focused;
    fStoredFocus = live.count(focused) ? focused : nullptr;
  }

  std::vector<std::unique_ptr<TClassNodeData>> nodes;
  for (TGlyphClass* glyphClass : fFeatureSet->GlyphClasses()) {
    if (glyphClass->IsSingleClass()) continue;
    if (!filter.isEmpty() && !glyphClass->Name().toLower().contains(filter)) {
      const auto& glyphs = glyphClass->Glyphs();
      if (std::none_of(glyphs.begin(), glyphs.end(),
                       [&](const TGlyphCore* g) { return g->Name().toLower().contains(filter); }))
        continue;
    }
    nodes.push_back(std::make_unique<TClassNodeData>(glyphClass));
  }
  if (fKeepSortedByName)
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
      return CompareNodes(a->GlyphClass(), b->GlyphClass()) < 0;
    });

  fModel->beginResetModel();
  fModel->fNodes = std::move(nodes);
  fModel->endResetModel();

  const std::unordered_set<const TGlyphClass*> kept(fStoredSelection->begin(), fStoredSelection->end());
  QItemSelection selection;
  int focus = -1;
  for (int row = 0; row < NodeCount(); ++row) {
    TGlyphClass* glyphClass = NodeClass(row);
    bool select = false;
    if (aKeepSelection) {
      select = kept.count(glyphClass) > 0;
      if (glyphClass == fStoredFocus) focus = row;
    } else if (aGlyphClass && glyphClass->Name() == aGlyphClass->Name()) {
      select = true;
      focus = row;
    }
    // Runs of selected rows as one range each.
    if (select && !selection.isEmpty() && selection.last().bottom() == row - 1)
      selection.last() = QItemSelectionRange(selection.last().topLeft(), fModel->index(row));
    else if (select)
      selection.select(fModel->index(row), fModel->index(row));
  }
  if (aKeepSelection && stored && selection.isEmpty() && NodeCount() > 0) {
    selection.select(fModel->index(0), fModel->index(0));
    if (focus < 0) focus = 0;
  }
  if (focus >= 0) selectionModel()->setCurrentIndex(fModel->index(focus), QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (focus >= 0) scrollTo(fModel->index(focus));

  fStoredSelection->Clear();
  fStoredFocus = nullptr;
  setUpdatesEnabled(true);
  fRebuilding = false;
  Changed();
}

void TKerningSetGroupTree::DoGroupChange(TGlyphClass* aGroup) {
  if (OnGroupChange) OnGroupChange(this, aGroup);
}

void TKerningSetGroupTree::Changed() {
  const QList<int> rows = SelectedRows();
  fActiveGroup = rows.size() == 1 ? NodeClass(rows.first()) : nullptr;
  DoGroupChange(fActiveGroup);
}

void TKerningSetGroupTree::selectionChanged(const QItemSelection& aSelected, const QItemSelection& aDeselected) {
  QTreeView::selectionChanged(aSelected, aDeselected);
  if (!fRebuilding) Changed();
}

void TKerningSetGroupTree::mousePressEvent(QMouseEvent* aEvent) {
  // A right click selects the node under the pointer unless it is selected already.
  if (aEvent->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(aEvent->position().toPoint());
    if (index.isValid() && !selectionModel()->isSelected(index))
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return;
  }
  QTreeView::mousePressEvent(aEvent);
}

}  // namespace qm
