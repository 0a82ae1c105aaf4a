#include "app/toolpaneldock.h"

#include <QApplication>
#include <QMouseEvent>

namespace qm {

bool TToolPanelDock::OnTitle(const QPoint& aAt) const {
  // A title bar of its own takes its events itself; else the title is the
  // strip above the panel's content.
  if (titleBarWidget() != nullptr) return false;
  return widget() == nullptr || aAt.y() < widget()->geometry().top();
}

void TToolPanelDock::EndDrag() {
  fPressedAt.reset();
  if (!fDragging) return;
  fDragging = false;
  if (OnEndDock) OnEndDock();
}

bool TToolPanelDock::event(QEvent* aEvent) {
  switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(aEvent);
      if (e->button() == Qt::LeftButton && OnTitle(e->position().toPoint())) fPressedAt = e->position().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(aEvent);
      // The button let go where this panel did not hear it.
      if (!e->buttons().testFlag(Qt::LeftButton)) {
        EndDrag();
        break;
      }
      // The distance at which the dock widget starts its drag.
      if (fPressedAt && !fDragging &&
          (e->position().toPoint() - *fPressedAt).manhattanLength() > QApplication::startDragDistance()) {
        fDragging = true;
        if (OnStartDock) OnStartDock();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      // The drop first: the panel docks or floats, then the drag has ended.
      const bool handled = QDockWidget::event(aEvent);
      if (static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) EndDrag();
      return handled;
    }
    default: break;
  }
  return QDockWidget::event(aEvent);
}

}  // namespace qm
