#pragma once
// A one-column tree of references to objects it does not own (the nodes of
// a shaping trace or of the explorer's result tree), for a QTreeView: the
// owner fills it inside one reset, names what each reference shows through
// one data function, and hides rows; a hidden row hides its subtree with it.
#include <QAbstractItemModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTreeView;

namespace qm {

class TReferenceTreeModel : public QAbstractItemModel {
 public:
  struct TNode {
    void* Data = nullptr;  // not owned
    TNode* Parent = nullptr;
    int Row = 0;
    bool Hidden = false;
    std::vector<std::unique_ptr<TNode>> Children;
  };
  // What a reference shows in a role (display text, icon, background).
  using TDataFunction = std::function<QVariant(void* aData, int aRole)>;

  explicit TReferenceTreeModel(TDataFunction aData, QObject* aParent = nullptr);

  // Empties the tree and opens the reset that the filling runs in.
  void BeginRebuild();
  // A node under aParent (nil: at the top), last in its list.
  TNode* Add(TNode* aParent, void* aData);
  void EndRebuild();
  // Empties the tree at once: nothing refers to the old objects afterwards.
  void Clear();

  bool IsEmpty() const { return fRoot.Children.empty(); }
  // Every node, depth first, in the order the view lists them.
  std::vector<TNode*> AllNodes() const;
  TNode* NodeOf(const QModelIndex& aIndex) const;
  QModelIndex IndexOf(const TNode* aNode) const;
  // Not hidden, and no node above it hidden.
  static bool IsVisible(const TNode* aNode);
  // Hides or shows the node's row in the view.
  void SetHidden(QTreeView& aView, TNode* aNode, bool aHidden);
  // Shows the node and every node above it.
  void MakeFullyVisible(QTreeView& aView, TNode* aNode);

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

 private:
  TDataFunction fData;
  TNode fRoot;
  bool fRebuilding = false;
};

// Rows of one fixed height (in pixels at 96 dpi, scaled to the view's).
class TFixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  TFixedRowHeightDelegate(int aHeight, QObject* aParent) : QStyledItemDelegate(aParent), fHeight(aHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

 private:
  int fHeight;
};

// The picture of a layout model's or a trace's node: their image numbers
// (OpenTypeImageIndex, 180 and up, and 158 for a warning) as the program's
// own icons at 16 pixels; a null icon for -1 and numbers it does not know.
QIcon OpenTypeNodeIcon(int32_t aImageIndex);

// A one-column view for the model: no header, rows of 17 pixels, the
// vertical scroll bar always shown, one row selected at a time.
void SetupReferenceTreeView(QTreeView& aView, TReferenceTreeModel& aModel);

}  // namespace qm
