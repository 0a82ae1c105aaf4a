/*
 * Keeps one pane of a splitter within limits while its handle is dragged, and holds a pane size
 * that is set before the splitter has a size of its own. The handle turns the mouse position into
 * a pane size, has the splitter limit it, turns the result back into a handle position and moves
 * there. SetPaneSize applies a size at once after the first real resize; before that it stores the
 * size for resizeEvent to apply.
 */
#include "designer/snappingsplitter.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitterHandle>

#include <algorithm>

#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {

class TSnappingHandle : public QSplitterHandle {
 public:
  TSnappingHandle(Qt::Orientation aOrientation, TSnappingSplitter* aParent)
      : QSplitterHandle(aOrientation, aParent), fSplitter(aParent) {}

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override {
    // Where inside the handle the button went down; mouseMoveEvent subtracts it, so the handle
    // does not jump to the mouse when a drag starts.
    if (aEvent->button() == Qt::LeftButton) fOffset = Pick(aEvent->position().toPoint());
    QSplitterHandle::mousePressEvent(aEvent);
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override {
    if (!(aEvent->buttons() & Qt::LeftButton)) return;
    // The handle moves during the drag, so the position is taken in the splitter's coordinates,
    // which stay put.
    const int proposed = Pick(fSplitter->mapFromGlobal(aEvent->globalPosition().toPoint())) - fOffset;
    const int size = fSplitter->LimitPaneSize(fSplitter->PaneSizeAt(proposed));
    moveSplitter(fSplitter->PositionOfPaneSize(size));
  }
  void mouseReleaseEvent(QMouseEvent* aEvent) override {
    // The move already placed the handle; the release adds nothing.
    if (aEvent->button() != Qt::LeftButton) QSplitterHandle::mouseReleaseEvent(aEvent);
  }

 private:
  int Pick(const QPoint& aPoint) const { return orientation() == Qt::Horizontal ? aPoint.x() : aPoint.y(); }
  TSnappingSplitter* fSplitter;
  int fOffset = 0;
};

}  // namespace

TSnappingSplitter::TSnappingSplitter(Qt::Orientation aOrientation, QWidget* aParent) : QSplitter(aOrientation, aParent) {
  setOpaqueResize(true);
}

void TSnappingSplitter::SetSnap(int aPane, int aMinimum) {
  fPane = aPane;
  fMinimum = aMinimum;
}

int TSnappingSplitter::LimitPaneSize(int aProposed) const {
  return SnapScaledSize(FormPPI(this), aProposed, fMinimum, window()->width() / 3);
}

int TSnappingSplitter::PaneSizeAt(int aPosition) const {
  const int total = orientation() == Qt::Horizontal ? width() : height();
  // With a width of 1000 and a handle of 5, position 700 gives the second pane 295;
  // PositionOfPaneSize(295) leads back to 700.
  return fPane == 0 ? aPosition : total - aPosition - handleWidth();
}

int TSnappingSplitter::PositionOfPaneSize(int aSize) const {
  const int total = orientation() == Qt::Horizontal ? width() : height();
  return fPane == 0 ? aSize : total - aSize - handleWidth();
}

QSplitterHandle* TSnappingSplitter::createHandle() { return new TSnappingHandle(orientation(), this); }

void TSnappingSplitter::SetPaneSize(int aSize) {
  if (fLaidOut)
    ApplyPaneSize(aSize);
  else
    fPendingSize = std::max(0, aSize);
}

int TSnappingSplitter::PaneSize() const {
  if (fPendingSize >= 0) return fPendingSize;
  return sizes().value(fPane);
}

void TSnappingSplitter::ApplyPaneSize(int aSize) {
  const int total = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth();
  // The inner max keeps the upper bound from falling below 0, as std::clamp needs ordered bounds.
  // LimitPaneSize is not applied here.
  const int pane = std::clamp(aSize, 0, std::max(0, total));
  setSizes(fPane == 0 ? QList<int>{pane, total - pane} : QList<int>{total - pane, pane});
}

void TSnappingSplitter::resizeEvent(QResizeEvent* aEvent) {
  QSplitter::resizeEvent(aEvent);
  // Runs once, at the first resize that gives a positive extent; later resizes leave the panes to
  // QSplitter.
  if (fLaidOut || (orientation() == Qt::Horizontal ? width() : height()) <= 0) return;
  fLaidOut = true;
  if (fPendingSize >= 0) ApplyPaneSize(fPendingSize);
  fPendingSize = -1;
}

}  // namespace qm
