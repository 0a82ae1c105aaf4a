#pragma once
// A panel with a size grip in its bottom-right corner: dragging the corner
// resizes the window the panel sits in.
#include <QWidget>

class QSizeGrip;

namespace qm {

class TSizeGripPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TSizeGripPanel(QWidget* aParent = nullptr);
  QSizeGrip* Grip() const { return fGrip; }

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  QSizeGrip* fGrip = nullptr;
};

}  // namespace qm
