/*
 * Offers a mouse press to OnHandleMouseDown first; QTreeView gets it unless the handler clears the
 * flag.
 */
#include "app/bvcadvancedvirtualdrawtree.h"

#include <QMouseEvent>

namespace qm {

void TAdvancedVirtualDrawTree::mousePressEvent(QMouseEvent* aEvent) {
  bool allow = true;
  if (OnHandleMouseDown) OnHandleMouseDown(this, indexAt(aEvent->position().toPoint()), aEvent, allow);
  if (allow) QTreeView::mousePressEvent(aEvent);
}

}  // namespace qm
