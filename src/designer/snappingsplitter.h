#pragma once
// A splitter whose handle limits one pane while it is dragged: the pane is at
// most a third of the window's width; below its minimum it snaps to the
// minimum, below half the minimum it collapses (sizes at 96 PPI, scaled).
#include <QSplitter>

namespace qm {

class TSnappingSplitter : public QSplitter {
 public:
  TSnappingSplitter(Qt::Orientation aOrientation, QWidget* aParent);

  // aPane: the index of the pane limited; aMinimum in pixels at 96 PPI.
  void SetSnap(int aPane, int aMinimum);
  int SnapPane() const { return fPane; }
  // The size the pane gets for a proposed size.
  int LimitPaneSize(int aProposed) const;
  // The handle's position that gives the pane aSize (two panes).
  int PositionOfPaneSize(int aSize) const;
  int PaneSizeAt(int aPosition) const;
  // The limited pane's size. A splitter not laid out yet (its page never
  // shown) keeps the size and gives it when it first gets its own.
  void SetPaneSize(int aSize);
  int PaneSize() const;

 protected:
  QSplitterHandle* createHandle() override;
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void ApplyPaneSize(int aSize);
  int fPane = 0;
  int fMinimum = 0;
  int fPendingSize = -1;
  bool fLaidOut = false;
};

}  // namespace qm
