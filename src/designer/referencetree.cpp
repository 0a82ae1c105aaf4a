/*
 * Keeps a tree of nodes pointing to outside objects and serves it to a Qt view as an item model.
 * BeginRebuild, the Add calls and EndRebuild form one model reset; Add itself tells the view
 * nothing, so it belongs between the other two. An index carries the address of its node, so
 * indexes and node pointers hold only until the tree is next emptied. The hidden state lives in
 * the node and is passed on to the view. The remaining functions give that view its icons, row
 * height and settings.
 */
#include "designer/referencetree.h"

#include <QTreeView>

#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.bvbase.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

TReferenceTreeModel::TReferenceTreeModel(TDataFunction aData, QObject* aParent)
    : QAbstractItemModel(aParent), fData(std::move(aData)) {}

void TReferenceTreeModel::BeginRebuild() {
  // A second call inside an open reset does nothing and keeps the nodes already added.
  if (fRebuilding) return;
  fRebuilding = true;
  beginResetModel();
  fRoot.Children.clear();
}

TReferenceTreeModel::TNode* TReferenceTreeModel::Add(TNode* aParent, void* aData) {
  TNode* parent = aParent ? aParent : &fRoot;
  auto node = std::make_unique<TNode>();
  node->Data = aData;
  node->Parent = parent;
  // Nodes are only appended and are removed all together, so Row stays equal to the position in
  // the parent's list.
  node->Row = int(parent->Children.size());
  parent->Children.push_back(std::move(node));
  // The list may move its smart pointers as it grows, but the node itself stays put, so this
  // pointer and the children's Parent pointers remain good.
  return parent->Children.back().get();
}

void TReferenceTreeModel::EndRebuild() {
  if (!fRebuilding) return;
  fRebuilding = false;
  endResetModel();
}

void TReferenceTreeModel::Clear() {
  // The reset is already open here and EndRebuild will close it, so only the nodes go.
  if (fRebuilding) {
    fRoot.Children.clear();
    return;
  }
  if (fRoot.Children.empty()) return;
  beginResetModel();
  fRoot.Children.clear();
  endResetModel();
}

std::vector<TReferenceTreeModel::TNode*> TReferenceTreeModel::AllNodes() const {
  std::vector<TNode*> nodes;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const TNode&)> walk = [&](const TNode& aNode) {
    for (const auto& child : aNode.Children) {
      nodes.push_back(child.get());
      walk(*child);
    }
  };
  walk(fRoot);
  return nodes;
}

TReferenceTreeModel::TNode* TReferenceTreeModel::NodeOf(const QModelIndex& aIndex) const {
  // The model check must come before the cast: another model's index may carry a pointer to
  // something else.
  if (!aIndex.isValid() || aIndex.model() != this) return nullptr;
  return static_cast<TNode*>(aIndex.internalPointer());
}

QModelIndex TReferenceTreeModel::IndexOf(const TNode* aNode) const {
  // The root is never a row of its own; it stands for Qt's invalid index, the parent of the top
  // level.
  if (!aNode || aNode == &fRoot) return {};
  return createIndex(aNode->Row, 0, const_cast<TNode*>(aNode));
}

bool TReferenceTreeModel::IsVisible(const TNode* aNode) {
  // The walk ends at the root, whose Parent is null. A null node counts as not visible.
  for (const TNode* node = aNode; node && node->Parent; node = node->Parent)
    if (node->Hidden) return false;
  return aNode != nullptr;
}

void TReferenceTreeModel::SetHidden(QTreeView& aView, TNode* aNode, bool aHidden) {
  // After a reset every row is shown, as every new node says: the view is
  // told of changes only.
  if (!aNode || aNode == &fRoot || aNode->Hidden == aHidden) return;
  aNode->Hidden = aHidden;
  // For a top-level node the parent is the root, which IndexOf turns into the invalid index the
  // view expects.
  aView.setRowHidden(aNode->Row, IndexOf(aNode->Parent), aHidden);
}

void TReferenceTreeModel::MakeFullyVisible(QTreeView& aView, TNode* aNode) {
  for (TNode* node = aNode; node && node != &fRoot; node = node->Parent)
    if (node->Hidden) SetHidden(aView, node, false);
}

QModelIndex TReferenceTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  // An index of another model gives no parent node and so no child.
  const TNode* parent = aParent.isValid() ? NodeOf(aParent) : &fRoot;
  if (!parent || aColumn != 0 || aRow < 0 || aRow >= int(parent->Children.size())) return {};
  return createIndex(aRow, 0, parent->Children[size_t(aRow)].get());
}

QModelIndex TReferenceTreeModel::parent(const QModelIndex& aChild) const {
  const TNode* node = NodeOf(aChild);
  return node ? IndexOf(node->Parent) : QModelIndex();
}

int TReferenceTreeModel::rowCount(const QModelIndex& aParent) const {
  // By Qt's convention only the first column has children.
  if (aParent.isValid() && aParent.column() != 0) return 0;
  const TNode* parent = aParent.isValid() ? NodeOf(aParent) : &fRoot;
  return parent ? int(parent->Children.size()) : 0;
}

int TReferenceTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TReferenceTreeModel::data(const QModelIndex& aIndex, int aRole) const {
  const TNode* node = NodeOf(aIndex);
  if (!node || !fData) return {};
  return fData(node->Data, aRole);
}

Qt::ItemFlags TReferenceTreeModel::flags(const QModelIndex& aIndex) const {
  if (!aIndex.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QSize TFixedRowHeightDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
  QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
  // Without a widget to ask, 96 is taken, the resolution in which fHeight is given.
  size.setHeight(ScaleByPPI(fHeight, aOption.widget ? FormPPI(aOption.widget) : 96));
  return size;
}

QIcon OpenTypeNodeIcon(int32_t aImageIndex) {
  // By the icon numbers of the lookup kinds (LookupTypeImageIndex) and the
  // script, language, feature and variation nodes.
  static constexpr TIconIndex kOpenTypeIcons[] = {iiScript,
                                                  iiLanguage,
                                                  iiFeature,
                                                  iiLookup,
                                                  iiLookupSinglePos,
                                                  iiLookupPairPos,
                                                  iiLookupMarkToBase,
                                                  iiLookupMarkToMark,
                                                  iiLookupMarkToLigature,
                                                  iiLookupCursive,
                                                  iiLookupChainContextPos,
                                                  iiLookupSingle,
                                                  iiLookupMultiple,
                                                  iiLookupAlternate,
                                                  iiLookupLigature,
                                                  iiLookupChainContext,
                                                  iiVariableFont};
  constexpr int32_t kWarningImage = 158;
  // Tested first, since this number lies outside the run of numbers the table covers.
  if (aImageIndex == kWarningImage) return dm().ilIcons16.Icon(iiValidationWarning);
  // The table is indexed by the distance from the first number, so its order must follow the
  // numbering: with 180 as the first, 183 gives 3, which is iiLookup.
  const int32_t number = aImageIndex - OpenTypeImageIndex(0);
  if (number < 0 || number >= int32_t(std::size(kOpenTypeIcons))) return QIcon();
  return dm().ilIcons16.Icon(kOpenTypeIcons[number]);
}

void SetupReferenceTreeView(QTreeView& aView, TReferenceTreeModel& aModel) {
  aView.setModel(&aModel);
  aView.setHeaderHidden(true);
  // Lets the view measure one row and use that height for the rest, which the fixed-height
  // delegate makes true.
  aView.setUniformRowHeights(true);
  aView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  aView.setSelectionMode(QAbstractItemView::SingleSelection);
  aView.setSelectionBehavior(QAbstractItemView::SelectRows);
  aView.setEditTriggers(QAbstractItemView::NoEditTriggers);
  aView.setExpandsOnDoubleClick(false);
  // A view does not take ownership of its delegate, so the view is made its parent and deletes it.
  aView.setItemDelegate(new TFixedRowHeightDelegate(17, &aView));
}

}  // namespace qm
