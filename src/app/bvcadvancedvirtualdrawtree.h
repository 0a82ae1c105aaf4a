#pragma once
// A tree view whose mouse presses can be vetoed before the tree handles them.
#include <QModelIndex>
#include <QTreeView>

#include <functional>

namespace qm {

class TAdvancedVirtualDrawTree : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;

  // Given the item under the press; clear aAllow to keep the press from the tree.
  std::function<void(TAdvancedVirtualDrawTree* aSender, const QModelIndex& aHit, QMouseEvent* aEvent, bool& aAllow)>
      OnHandleMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
};

}  // namespace qm
