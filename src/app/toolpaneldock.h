#pragma once
// A tool panel's dock that tells when the user starts dragging it by its
// title and when that drag ends, docked or floating where it was let go:
// the main window keeps its field commits and queued files back meanwhile.
// Qt's dock widget signals neither; this reads the title's own mouse
// events, as the dock widget does to start its drag.
#include <QDockWidget>

#include <functional>
#include <optional>

namespace qm {

class TToolPanelDock : public QDockWidget {
 public:
  using QDockWidget::QDockWidget;

  std::function<void()> OnStartDock;
  std::function<void()> OnEndDock;
  bool Dragging() const { return fDragging; }

 protected:
  bool event(QEvent* aEvent) override;

 private:
  bool OnTitle(const QPoint& aAt) const;
  void EndDrag();

  std::optional<QPoint> fPressedAt;
  bool fDragging = false;
};

}  // namespace qm
